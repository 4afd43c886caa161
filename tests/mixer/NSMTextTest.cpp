// The mixer's fonts by zoom, label colours, shadowed labels and value texts.
#include "MixerSkinFixture.h"

#include "mixer/NSMText.h"

#include <cstring>

namespace {

// The root window is initialised after the base fixture is set up and freed before the base is
// torn down, so the controls a test hangs on it live inside that span.
class MixerTexts : public MixerSkinFixture {
protected:
    void SetUp() override
    {
        MixerSkinFixture::SetUp();
        NSMInitControl(&window, kControlWindow, 0, 0, 200, 100);
    }
    void TearDown() override
    {
        NSMFreeControl(&window);
        MixerSkinFixture::TearDown();
    }
    // Reads a slot's font back from its handle. A null handle is a non-fatal failure here and
    // leaves the LOGFONT zeroed, so the caller's comparisons go on with defined values.
    LOGFONT FontOf(int slot)
    {
        LOGFONT font{};
        EXPECT_NE(GetMixerState().fonts[slot], nullptr) << slot;
        GetObject(GetMixerState().fonts[slot], sizeof font, &font);
        return font;
    }
    NSMControl window{};
};

struct FontCase {
    double zoom;
    int slot;
    const char* face;
    LONG height;
    // Zero means the weight is not compared.
    LONG weight;
};

TEST_F(MixerTexts, ScaledSlotsFollowTheZoomAndSmallOnesUseTheSmallFace)
{
    // Heights scale from the value at zoom 1.0 and lose their fraction: slot 14 is 14 high, and at
    // 0.8 the 11.2 becomes 11. Slot 0 changes its face as well, from the small one at height 10 to
    // Arial at 13.
    const FontCase cases[] = {
        {1.0, 0, "SMALL FONTS", 10, FW_NORMAL}, {1.3, 0, "ARIAL", 13, FW_NORMAL},   {1.3, 1, "ARIAL", 13, FW_NORMAL},
        {1.0, 3, "ARIAL", 13, FW_NORMAL},       {1.0, 12, "IMPACT", 18, FW_NORMAL}, {0.5, 12, "IMPACT", 9, 0},
        {1.0, 13, "IMPACT", 18, FW_NORMAL},     {1.0, 14, "ARIAL", 14, FW_BOLD},    {0.8, 14, "ARIAL", 11, FW_BOLD},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " slot " << c.slot);
        // The fonts are made again for each case, so the slot has to be read after this call and
        // before the next one.
        NSMMakeFonts(c.zoom);
        const LOGFONT font = FontOf(c.slot);
        EXPECT_STREQ(font.lfFaceName, c.face);
        EXPECT_EQ(font.lfHeight, c.height);
        if (c.weight) {
            EXPECT_EQ(font.lfWeight, c.weight);
        }
    }
    // The scale is kept in thousandths and belongs to the last case, zoom 0.8.
    EXPECT_EQ(GetMixerState().fontScale, 800);
    for (int slot = 4; slot < 12; ++slot)
        EXPECT_EQ(GetMixerState().fonts[slot], nullptr);
}

TEST_F(MixerTexts, FixedSlotsAreMadeOnceAndTheBoldDialogSlotIsBold)
{
    NSMMakeFonts(1.0);
    HFONT fixed = GetMixerState().fonts[3];
    HFONT bold = GetMixerState().fonts[2];
    NSMMakeFonts(1.3);
    // Handles are compared, not font contents: a slot made again at 1.3 could look the same and
    // still break whoever holds the old handle.
    EXPECT_EQ(GetMixerState().fonts[3], fixed);
    EXPECT_EQ(GetMixerState().fonts[2], bold);
    const LOGFONT font = FontOf(2);
    // In a LOGFONT a negative height asks for the character height, a positive one for the cell
    // height.
    EXPECT_EQ(font.lfHeight, -16);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    // The key is rounded, not cut: 1299.6 gives 1300, where truncation would give 1299.
    EXPECT_EQ(NSMFontZoomKey(1.2996), 1300);
}

TEST_F(MixerTexts, TheLabelColourComesFromTheStateTheControlAndTheWindow)
{
    NSMControl* button = NSMCreateControl(&window, kControlButton, 0, 0, 10, 10);
    MixerCanvas canvas(10, 10);
    // Each step below leaves the earlier ones in force, so each check also proves the precedence:
    // window colour, then the control's own, then the snapshot state, then disabled.
    window.root.textColour = 0x112233;
    NSMSetLabelColour(canvas.dc, button);
    EXPECT_EQ(GetTextColor(canvas.dc), 0x112233u);
    button->textColour = 0x445566;
    NSMSetLabelColour(canvas.dc, button);
    EXPECT_EQ(GetTextColor(canvas.dc), 0x445566u);
    button->state |= kStateSnapshotText;
    NSMSetLabelColour(canvas.dc, button);
    EXPECT_EQ(GetTextColor(canvas.dc), GetMixerState().colours.activeSnapshotText);
    button->style |= kStyleDisabled;
    NSMSetLabelColour(canvas.dc, button);
    EXPECT_EQ(GetTextColor(canvas.dc), 0x969696u);
}

int CountColour(const MixerCanvas& canvas, COLORREF colour)
{
    int count = 0;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            count += canvas.At(x, y) == colour;
    return count;
}

TEST_F(MixerTexts, AShadowedLabelLosesItsShadowAtSmallZoom)
{
    NSMControl* button = NSMCreateControl(&window, kControlButton, 0, 0, 120, 30);
    NSMSetControlText(button, "Mute", 0, 0);
    button->style |= kStyleLabelShadow | kStyleLabelCentred;
    button->textColour = 0x0000FF;
    for (const auto& [zoom, shadow] : {std::pair{1.0, true}, {0.75, false}}) {
        SCOPED_TRACE(zoom);
        NSMMakeFonts(zoom);
        SetZoom(zoom, zoom);
        MixerCanvas canvas(120, 30);
        // The label is drawn into the root's paint DC, so it must point at this pass's canvas
        // before the call.
        window.root.paintDC = canvas.dc;
        const RECT box{0, 0, 120, 30};
        NSMDrawLabel(button, &box);
        EXPECT_GT(CountColour(canvas, 0x0000FF), 0);
        // White pixels stand for the shadow; the red text itself must be there at both zooms.
        EXPECT_EQ(CountColour(canvas, 0xFFFFFF) > 0, shadow);
    }
    // The canvases are gone by now, so the root must not keep their DC.
    window.root.paintDC = nullptr;
}

// A centred label wider than its button ends in "..." (it lost both ends
// before: the middle of the text showed) and is marked cut, for the tip to
// show it whole; one that fits is drawn as it is. Either way the button
// shows every glyph of what a left-aligned label with an ellipsis shows.
TEST_F(MixerTexts, ACentredLabelTooWideForItsButtonEndsInAnEllipsis)
{
    NSMMakeFonts(1.0);
    SetZoom(1.0, 1.0);
    const RECT box{0, 0, 30, 12};
    for (const auto& [text, cut] : {std::pair{"nessun effetto", true}, {"off", false}}) {
        SCOPED_TRACE(text);
        NSMControl* button = NSMCreateControl(&window, kControlButton, 0, 0, box.right, box.bottom);
        NSMSetControlText(button, text, 0, 0);
        button->style |= kStyleLabelCentred | kStyleSmallFont;
        button->textColour = 0x0000FF;
        MixerCanvas canvas(box.right, box.bottom), reference(box.right, box.bottom);
        window.root.paintDC = canvas.dc;
        NSMDrawLabel(button, &box);
        window.root.paintDC = nullptr;
        EXPECT_EQ(button->textCut, cut);
        // The reference uses the label's own font, as another font would give other pixel counts.
        SelectObject(reference.dc, NSMLabelFont(button));
        SetTextColor(reference.dc, 0x0000FF);
        SetBkMode(reference.dc, TRANSPARENT);
        RECT left = box;
        DrawText(reference.dc, text, -1, &left, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        EXPECT_GT(CountColour(canvas, 0x0000FF), 0);
        // Counts are compared rather than positions, because one text is centred and the other
        // starts at the left edge.
        EXPECT_EQ(CountColour(canvas, 0x0000FF), CountColour(reference, 0x0000FF));
    }
}

// Stores the value directly and formats it. The text buffer stays in the control between calls, so
// a refused value shows up as the previous text.
std::string Format(NSMControl* control, double value)
{
    control->fader.values.value = value;
    NSMFormatValueText(control);
    return control->fader.values.valueText;
}

void Decibels(NSMControl*, char* text, size_t size) { std::snprintf(text, size, "-6 dB"); }

TEST_F(MixerTexts, TheValueTextShowsAValueInRangeOnly)
{
    NSMControl* knob = NSMCreateControl(&window, kControlKnob, 0, 0, 32, 32);
    EXPECT_EQ(Format(knob, 0.5), "0.50");
    // The order matters: the two values out of range must leave the "0.50" written by the call
    // before them.
    EXPECT_EQ(Format(knob, 1.5), "0.50");
    EXPECT_EQ(Format(knob, -0.1), "0.50");
    knob->fader.values.formatText = Decibels;
    EXPECT_EQ(Format(knob, 1.0), "-6 dB");
}

} // namespace
