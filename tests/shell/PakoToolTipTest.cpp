// The program's tooltip: colours of the selected skin first, the program's
// tooltip switch, the program's link message and the shared font.
#include "shell/PakoToolTip.h"

#include "TestSupport.h"
#include "gui/dialogs/SkinFiles.h"
#include "platform/mfc/GdiObject.h"
#include "shell/CommonSkin.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the program's tooltip class directly, without showing a window: colour and picture lookup
// for the active skin, the switch that allows tooltips, the mapping of the link message, the
// fallback colours and the shared font. The active skin number and the flags in SaveSampleBase are
// global, so the tests set them back when they are done.
TEST(PakoToolTip, SkinColourIsReadBeforeThePlainOne)
{
    tev::test::TempDir dir;
    const std::string ini = dir / "surface.ini";
    tev::test::WriteFileText(ini, "[Tip]\nTT_BORDERCOLOR=1,2,3\nTT_BORDERCOLOR_SKIN02=4,5,6\n");
    struct Case {
        int skin;
        COLORREF expected;
    } cases[] = {{0, RGB(1, 2, 3)}, {2, RGB(4, 5, 6)}, {3, RGB(1, 2, 3)}};
    CZQPako_ToolTip tip;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        SetActiveSkinNumber(c.skin);
        COLORREF colour = 0;
        EXPECT_TRUE(tip.ReadColor(ini.c_str(), "Tip", "TT_BORDERCOLOR", &colour));
        EXPECT_EQ(colour, c.expected);
    }
    SetActiveSkinNumber(2);
    // An empty file is enough, because only the path is adjusted and the picture is not loaded.
    tev::test::WriteFileText(dir / "LnkU_skin02.bmp", "");
    EXPECT_EQ(tip.AdjustBitmapPath(dir / "LnkU.bmp"), dir / "LnkU_skin02.bmp") << "the skin's own link picture";
    // There is no LnkH_skin02.bmp, so the path comes back unchanged.
    EXPECT_EQ(tip.AdjustBitmapPath(dir / "LnkH.bmp"), dir / "LnkH.bmp");
    // A key missing in both forms must return false and leave the caller's colour alone.
    COLORREF untouched = RGB(9, 9, 9);
    EXPECT_FALSE(tip.ReadColor(ini.c_str(), "Tip", "TT_MISSING", &untouched));
    EXPECT_EQ(untouched, RGB(9, 9, 9));
    SetActiveSkinNumber(0);
}

TEST(PakoToolTip, ShowsOnlyWithTheProgramsTooltipsOnAndPostsTheProgramsLinkMessage)
{
    CZQPako_ToolTip tip;
    const int32_t before = SaveSampleBase.Flags2;
    // Only the tooltip bit is changed; the other flags keep their values.
    SaveSampleBase.Flags2 = before & ~kTooltipsOnFlag;
    EXPECT_FALSE(tip.CanShow(false));
    SaveSampleBase.Flags2 = before | kTooltipsOnFlag;
    EXPECT_TRUE(tip.CanShow(false));
    SaveSampleBase.Flags2 = before;
    EXPECT_EQ(tip.MapNotifyMessage(kToolTipLinkMessage), WM_TOOLTIP_LINK);
    // A message other than the link message passes through unchanged.
    EXPECT_EQ(tip.MapNotifyMessage(0x9026), 0x9026u);
    // The second colour starts at 1 because black is 0: a function that wrote nothing would
    // otherwise pass.
    COLORREF first = 0, second = 1;
    tip.GetFallbackColors(&first, &second);
    EXPECT_EQ(first, RGB(240, 240, 255)) << "a pale blue where the library has light yellow";
    EXPECT_EQ(second, RGB(0, 0, 0));
}

TEST(PakoToolTip, EveryTooltipDrawsWithTheProgramsFont)
{
    CZQPako_ToolTip tip;
    LOGFONT font{};
    ASSERT_NE(CZQ_ToolTip::SharedFont(), nullptr);
    CZQ_ToolTip::SharedFont()->GetLogFont(&font);
    EXPECT_EQ(font.lfHeight, 14);
    EXPECT_EQ(font.lfWeight, FW_MEDIUM);
    EXPECT_EQ(font.lfQuality, GetFontQuality());
    EXPECT_STREQ(font.lfFaceName, GetDefaultFontName(0));
}

} // namespace
