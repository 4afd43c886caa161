// The program's control factory on legacy skin files: style values from
// the section, the program's fallback section or the built-in defaults,
// the bitmap set with its required and optional pictures, and the
// descriptions handed out per control class and kind.
#include "shell/PakoCreateCtrl.h"

#include "TestSupport.h"
#include "gui/core/DIBList.h"
#include "gui/core/GuiLibrary.h"
#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using tev::test::TempDir;

// Writes a small skin folder with pictures and a style.ini, loads it through the control factory
// and checks the values, bitmaps and control descriptions that come out. SetUp supplies the
// pictures, each test writes its own style text, and Load must succeed before values can be looked
// up. The pictures differ in width, so a test can tell from GetWidth which file a bitmap slot was
// filled from.
class PakoCreateCtrl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Joining with an empty name leaves a separator at the end of the folder text.
        folder = (dir.Path() / "").string();
        const char* buttons[] = {"default", "default_down", "default_dis", "default_high"};
        std::filesystem::create_directories(dir.Path() / "zqgui.4.0" / "vcr");
        for (int i = 0; i < 4; ++i)
            Picture(std::string("zqgui.4.0/vcr/zqgui4_0_") + buttons[i] + "_vcr.bmp", 200, 380);
        Picture("dialog.bmp", 64, 48);
        Picture("own_button.bmp", 30, 20);
    }
    // The pictures are plain grey, because the tests look only at their size.
    void Picture(const std::string& name, int width, int height)
    {
        tev::test::WriteBmp(dir.Path() / name, width, height, [](int, int) { return 0x808080u; });
    }
    void Style(const std::string& text) { tev::test::WriteFileText(dir.Path() / "style.ini", text); }
    // Returns 1 when the style was loaded and 0 when it was refused. The three empty names at the
    // end are bitmaps without a default picture.
    int Load(CZQPako_CreateCtrl& factory, const char* section, const char* dialogDefault = "dialog.bmp")
    {
        return factory.LoadStyle(section, &owner, 0, "style.ini", folder.c_str(), dialogDefault, "", "", "");
    }

    TempDir dir;
    std::string folder;
    CWnd owner; // the factory only needs to know for whom it works
};

TEST_F(PakoCreateCtrl, StyleValuesComeFromTheSectionThenTheProgramsDefaultSectionThenBuiltIn)
{
    // dialog_bkgcolor stands in both sections with different values, which shows that the section
    // wins; frame_client_color stands only in the default section. The numbers are separated by
    // commas in one line and by blanks in the others, and both forms must be read. [Plain] is left
    // empty for the second factory.
    Style(
        "[Storyboard]\n"
        "dialog_bkgcolor=1, 2, 3\n"
        "button_play_placement=5 6 7 8\n"
        "edit_default_font=Verdana\n"
        "edit_default_fontstyle=12 700 1 0\n"
        "bitmap_default=own_button.bmp\n"
        "[Pako-StyleDefault]\n"
        "dialog_bkgcolor=9 9 9\n"
        "frame_client_color=10 20 30\n"
        "[Plain]\n");
    CZQPako_CreateCtrl factory;
    EXPECT_FALSE(factory.IsStyleLoaded());
    ASSERT_EQ(Load(factory, "Storyboard"), 1);

    struct ColourCase {
        const char* key;
        COLORREF expected;
    } colours[] = {
        {"dialog_bkgcolor", RGB(1, 2, 3)},                // the section's own
        {"frame_client_color", RGB(10, 20, 30)},          // the program's default section
        {"static_default_textcolor", RGB(105, 115, 145)}, // built in
        {"combo_default_menucolorselected", RGB(222, 225, 230)},
    };
    for (const ColourCase& c : colours) {
        SCOPED_TRACE(c.key);
        const ZQLegacyStyleValue* value = factory.FindStyleValue(c.key);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->color, c.expected);
    }
    // The four numbers are taken as left, top, right and bottom, not as a position with width and
    // height: 5 6 7 8 gives right 7, not 12.
    const RECT play = factory.FindStyleValue("button_play_placement")->rect;
    EXPECT_TRUE(play.left == 5 && play.top == 6 && play.right == 7 && play.bottom == 8);
    // No section names this key, so the built-in rectangle is expected: 37 wide (237 - 200) and 37
    // high (289 - 252).
    const RECT knob = factory.FindStyleValue("knob_default_placement")->rect;
    EXPECT_TRUE(knob.left == 200 && knob.top == 252 && knob.right == 237 && knob.bottom == 289);
    const RECT correction = factory.FindStyleValue("spin_edit_correction")->rect;
    EXPECT_TRUE(correction.left == 0 && correction.bottom == 1);
    // From "12 700 1 0" the first number becomes the height and the third the italic flag.
    const LOGFONT& edit = factory.FindStyleValue("edit_default_font")->font;
    EXPECT_STREQ(edit.lfFaceName, "Verdana");
    EXPECT_EQ(edit.lfHeight, 12);
    EXPECT_EQ(edit.lfItalic, 1);
    // The style text has no frame font, so height 14 and weight 700 are the built-in ones.
    const LOGFONT& frame = factory.FindStyleValue("frame_default_font")->font;
    EXPECT_EQ(frame.lfHeight, 14);
    EXPECT_EQ(frame.lfWeight, 700);
    // 30 is the width of own_button.bmp, which bitmap_default names; the pressed picture has no
    // key and falls back to the 200 wide picture from the vcr folder.
    EXPECT_EQ(factory.GetBitmap(ZQLB_DEFAULT).GetWidth(), 30) << "the style's own button bitmap";
    EXPECT_EQ(factory.GetBitmap(ZQLB_PRESSED).GetWidth(), 200) << "the program's standard one";
    EXPECT_EQ(factory.GetBitmap(ZQLB_DIALOG_DEFAULT).GetWidth(), 64);
    EXPECT_TRUE(factory.GetBitmap(ZQLB_DIALOG_PRESSED).IsEmpty()) << "a bitmap without default name is optional";

    CZQPako_CreateCtrl plain;
    ASSERT_EQ(Load(plain, "Plain"), 1);
    // The empty section has no colour of its own, so 9 9 9 comes from [Pako-StyleDefault].
    EXPECT_EQ(plain.FindStyleValue("dialog_bkgcolor")->color, RGB(9, 9, 9));
    std::filesystem::remove(dir.Path() / "style.ini");
    CZQPako_CreateCtrl fileless;
    // A missing style file is no error: the load still answers 1 and each value falls through to
    // the built-in one.
    ASSERT_EQ(Load(fileless, "Plain"), 1);
    EXPECT_EQ(fileless.FindStyleValue("dialog_bkgcolor")->color, RGB(217, 220, 224));
}

TEST_F(PakoCreateCtrl, AMissingRequiredBitmapLoadsNoStyleAndReleasesNothingItKeeps)
{
    // A picture that the style names but that does not exist fails the load; the standard pressed
    // picture does not step in for it.
    Style("[Storyboard]\nbitmap_pressed=gone.bmp\n");
    // The count is taken before the block, since the picture list is shared by the whole program.
    const int before = GetDIBList()->GetCount();
    {
        CZQPako_CreateCtrl factory;
        EXPECT_EQ(Load(factory, "Storyboard"), 0);
        EXPECT_FALSE(factory.IsStyleLoaded());
        // Without a loaded style even a key with a built-in default gives null, so callers must
        // check the pointer.
        EXPECT_EQ(factory.FindStyleValue("dialog_bkgcolor"), nullptr);
        CZQPako_CreateCtrl noDialog;
        // Here the style names nothing wrong; the default dialog picture passed by the caller is
        // the one that is missing.
        EXPECT_EQ(Load(noDialog, "Other", "missing_dialog.bmp"), 0);
        CZQPako_CreateCtrl noOwner;
        EXPECT_EQ(noOwner.LoadStyle("Other", nullptr, 0, "style.ini", folder.c_str(), "dialog.bmp", "", "", ""), 0);
    }
    // Checked after the closing brace, when the destructors of all three factories have run.
    EXPECT_EQ(GetDIBList()->GetCount(), before) << "every picture taken was given back";
}

TEST_F(PakoCreateCtrl, DescriptionsHandOutTheirGroupForTheKindsTheyAnswer)
{
    Style("[Storyboard]\n");
    CZQPako_CreateCtrl factory;
    ASSERT_EQ(Load(factory, "Storyboard"), 1);
    using Request = int (CZQPako_CreateCtrl::*)(int, ZQLegacyControlDescription*);
    // One row for each request. A refused kind has answer 0, no key and a count of 0. The same
    // number may be answered by one request and refused by another: 1005 belongs to static and not
    // to button, 1007 to fader and not to button.
    struct Case {
        const char* name;
        Request request;
        int kind;
        int answer;
        const char* holds; // a key the record must hold
        size_t count;      // how many values it holds
    } cases[] = {
        {"dialog", &CZQPako_CreateCtrl::DescribeDialog, 1001, 1, "dialog_bkgcolor", 1},
        {"dialog", &CZQPako_CreateCtrl::DescribeDialog, 1, 0, nullptr, 0},
        {"frame", &CZQPako_CreateCtrl::DescribeFrame, 1, 1, "frame_default_font", 4},
        {"static", &CZQPako_CreateCtrl::DescribeStatic, 1005, 1, "static_step4_placement", 20},
        {"static", &CZQPako_CreateCtrl::DescribeStatic, 1010, 0, nullptr, 0},
        {"button", &CZQPako_CreateCtrl::DescribeButton, 6, 1, "button_scrolldown_placement", 59},
        {"button", &CZQPako_CreateCtrl::DescribeButton, 1033, 1, "button_subline_font", 59},
        {"button", &CZQPako_CreateCtrl::DescribeButton, 1005, 0, nullptr, 0},
        {"button", &CZQPako_CreateCtrl::DescribeButton, 1007, 0, nullptr, 0},
        {"fader", &CZQPako_CreateCtrl::DescribeFader, 1007, 1, "fader_scrollvert_thumbmargins", 26},
        {"fader", &CZQPako_CreateCtrl::DescribeFader, 1008, 0, nullptr, 0},
        {"edit", &CZQPako_CreateCtrl::DescribeEdit, 1, 1, "dialog_bkgcolor", 6},
        {"combo", &CZQPako_CreateCtrl::DescribeComboBox, 1, 1, "combo_default_buttonplacement", 8},
        {"peak", &CZQPako_CreateCtrl::DescribePeakMeter, 1001, 1, "peak_default_margins", 1},
        {"knob", &CZQPako_CreateCtrl::DescribeKnob, 1001, 0, nullptr, 0},
        {"spin", &CZQPako_CreateCtrl::DescribeSpinButtons, 1002, 1, "spin_edit_correction", 7},
        {"spin", &CZQPako_CreateCtrl::DescribeSpinButtons, 1003, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.kind));
        // A new record for each row, so that a refused request must leave it empty rather than
        // keep the values of the row before.
        ZQLegacyControlDescription record;
        EXPECT_EQ((factory.*c.request)(c.kind, &record), c.answer);
        EXPECT_EQ(record.values.size(), c.count);
        // A null record is answered with 0 even for a kind that the request knows.
        EXPECT_EQ((factory.*c.request)(c.kind, nullptr), 0);
        if (!c.holds)
            continue;
        EXPECT_NE(record.Find(c.holds), nullptr);
        EXPECT_EQ(record.kind, c.kind);
        // The record points at the factory's own bitmaps and holds no copies, so the factory must
        // live as long as the record is used.
        EXPECT_EQ(record.bitmaps[ZQLB_PRESSED], &factory.GetBitmap(ZQLB_PRESSED));
        EXPECT_EQ(record.bitmaps[ZQLB_DIALOG_DEFAULT]->GetWidth(), 64);
    }
}

} // namespace
