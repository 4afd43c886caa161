/*
 * Fonts live in one slot table in the shared mixer state, which NSMMakeFonts fills for a given
 * zoom. A label's style picks an entry in its window's fontSlots, and that entry is the index into
 * the shared table. NSMDrawLabel needs root.paintDC to be set; it leaves the label's font selected
 * there and keeps the font it replaced in root.restoreFont. The value text of a fader or knob is
 * only formatted here, into the control's own buffer.
 */
#include "mixer/NSMText.h"

#include "mixer/MixerState.h"

#include "core/TextFormat.h"
#include "gui/core/ProgramFont.h"
#include "platform/gdi/Gdi.h"

#include <cstdio>
#include <cstring>

namespace {

// The table height of this slot gives no size: its sign only decides whether the font is made and
// whether each call remakes it.
constexpr int kBoldDialogSlot = 2;
constexpr COLORREF kShadowColour = 0xFFFFFF;

HFONT MakeFont(const char* face, int32_t height, LONG weight)
{
    // Only the face, the height and the weight are ever set.
    LOGFONT font{};
    StrCopySafe(font.lfFaceName, face, sizeof font.lfFaceName);
    font.lfHeight = height;
    font.lfWeight = weight;
    return CreateFontIndirect(&font);
}

HFONT MakeBoldDialogFont()
{
    // A negative height asks GDI for a character height, a positive one for a cell height.
    HFONT font = CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            GetFontQuality(), FF_SWISS, GetDefaultFontName(0));
    return font ? font : MakeFont("SMALL FONTS", -16, FW_NORMAL);
}

// The root's font slot for a label style.
int RootFontSlot(const NSMControl* control)
{
    // The tests run in order of priority, so a style with both kStyleFontSlot14 and kStyleBoldFont
    // gives 5.
    const uint32_t style = control->style;
    if (style & kStyleFontSlot14)
        return 5;
    if (style & kStyleFontSlot12)
        return 4;
    if (style & kStyleBoldFont)
        return 2;
    if (style & kStyleSmallFont)
        return 1;
    return 0;
}

// True when the text is wider than the box in the DC's font.
bool TextWiderThan(HDC dc, const char* text, const RECT& box)
{
    // A text that can't be measured counts as fitting, and so does one exactly as wide as the box.
    SIZE size{};
    return GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size) && size.cx > box.right - box.left;
}

void DrawShadowedText(HDC dc, const char* text, RECT box, UINT format, bool shadow)
{
    if (shadow) {
        // The shadow goes down first so that the text covers it; the label's colour is kept and
        // put back in between.
        const COLORREF colour = SetTextColor(dc, kShadowColour);
        RECT shifted = box;
        OffsetRect(&shifted, 1, 1);
        DrawText(dc, text, -1, &shifted, format);
        SetTextColor(dc, colour);
    }
    DrawText(dc, text, -1, &box, format);
}

// A centred label too wide for its button ends in "..." rather than losing
// both its ends; the tip then shows it whole.
UINT CentredOrLeft(bool centred)
{
    // DT_VCENTER works only together with DT_SINGLELINE.
    return centred ? DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX
                   : DT_LEFT | DT_TOP | DT_SINGLELINE;
}

} // namespace

// The cast truncates, so adding 0.5 rounds a positive zoom to the nearest thousandth: 0.6667 gives
// 667.
int32_t NSMFontZoomKey(double zoomY) { return static_cast<int32_t>(zoomY * 1000 + 0.5); }

void NSMMakeFonts(double zoomY)
{
    MixerState& state = GetMixerState();
    for (int slot = 0; slot < kMixerFontSlots; ++slot) {
        LONG weight = FW_NORMAL;
        // The sign chooses the treatment: zero skips the slot, a negative height follows the zoom,
        // a positive one is fixed.
        int32_t height = state.fontHeights[slot];
        if (height == 0)
            continue;
        HFONT& font = state.fonts[slot];
        if (height < 0) {
            // A scaled font is destroyed on each call, so a handle taken earlier from NSMLabelFont
            // must not be kept across it.
            if (font)
                DeleteObject(font);
            font = nullptr;
            // The result is positive and truncated: -11 at zoom 1.5 gives 16.
            height = static_cast<int32_t>(-(height * zoomY));
        } else if (font) {
            continue;
        }
        if (slot == kBoldDialogSlot) {
            font = MakeBoldDialogFont();
            continue;
        }
        // The face is chosen after scaling, so a slot can change face with the zoom: -10 gives
        // SMALL FONTS at 1.0 but ARIAL at 1.5, where the height is 15.
        const char* face = height < 12 ? "SMALL FONTS" : "ARIAL";
        if (slot == 12 || slot == 13) {
            face = "IMPACT";
        } else if (slot == 14) {
            face = "ARIAL";
            weight = FW_BOLD;
        }
        font = MakeFont(face, height, weight);
    }
    state.fontScale = NSMFontZoomKey(zoomY);
}

HFONT NSMLabelFont(const NSMControl* control)
{
    // Null means that the control has no window, its slot is out of range, or that slot has no
    // font.
    const NSMControl* window = control->window;
    if (!window)
        return nullptr;
    const int32_t slot = window->root.fontSlots[RootFontSlot(control)];
    return slot >= 0 && slot < kMixerFontSlots ? GetMixerState().fonts[slot] : nullptr;
}

void NSMSetLabelColour(HDC dc, const NSMControl* control)
{
    // The window is read unchecked, so the control must have one. Disabled outranks the snapshot
    // colour, which outranks the control's own; a textColour of -1 falls back to the root's.
    const NSMWindowPart& root = control->window->root;
    if (control->style & kStyleDisabled)
        SetTextColor(dc, root.inactiveTextColour);
    else if (control->state & kStateSnapshotText)
        SetTextColor(dc, GetMixerState().colours.activeSnapshotText);
    else
        SetTextColor(dc, control->textColour != static_cast<COLORREF>(-1) ? control->textColour : root.textColour);
}

void NSMDrawLabel(NSMControl* control, const RECT* rect)
{
    if (!control->text[0] || !control->window)
        return;
    NSMWindowPart& root = control->window->root;
    HDC dc = root.paintDC;
    if (HFONT font = NSMLabelFont(control)) {
        HGDIOBJ replaced = SelectObject(dc, font);
        // Only the first replaced font is kept; a later label would replace one of the mixer's
        // fonts, not the one the DC came with.
        if (!root.restoreFont)
            root.restoreFont = replaced;
    }
    NSMSetLabelColour(dc, control);
    SetBkMode(dc, TRANSPARENT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    const uint32_t style = control->style;
    const bool centred = style & kStyleLabelCentred;
    const bool shadowed = style & kStyleLabelShadow;
    // Right alignment wins over centring and is drawn without a shadow.
    if (style & kStyleLabelRight) {
        RECT box = *rect;
        DrawText(dc, control->text, -1, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    } else if (root.zoomMode == 3) {
        // The shadow only where the text is large enough to carry it.
        const bool shadow = shadowed && GetMixerState().drawScaleY > 0.8;
        const MixerState& state = GetMixerState();
        RECT box = *rect;
        // Control positions are unscaled here while rect is in device units: left 100 plus textX 4
        // at scale 1.5 starts the text at 156. A centred label uses rect as it is.
        if (!centred) {
            box.left = static_cast<LONG>((control->left + control->textX) * state.drawScaleX);
            box.top = static_cast<LONG>((control->top + control->textY) * state.drawScaleY);
        }
        control->textCut = centred && TextWiderThan(dc, control->text, box);
        DrawShadowedText(dc, control->text, box, CentredOrLeft(centred), shadow);
    } else {
        RECT box{control->left + control->textX, control->top + control->textY, rect->right, rect->bottom};
        control->textCut = centred && TextWiderThan(dc, control->text, box);
        DrawShadowedText(dc, control->text, box, CentredOrLeft(centred), shadowed);
    }
    root.currentPen = nullptr;
}

void NSMFormatValueText(NSMControl* control)
{
    if (!IsFaderType(control->type))
        return;
    NSMFaderValues& values = control->fader.values;
    // A value outside 0..1 leaves the previous text standing.
    if (values.value < 0.0 || values.value > 1.0)
        return;
    if (values.formatText)
        values.formatText(control, values.valueText, sizeof values.valueText);
    else
        std::snprintf(values.valueText, sizeof values.valueText, "%4.2f", values.value);
}
