// The library's process-wide objects, its bitmap rectangle helpers, and the
// option constants of the template records against the flag-name table.
#include "gui/core/DIBList.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/StringAndIntTable.h"
#include "gui/core/TextControlTemplates.h"
#include "gui/core/Timers.h"

#include <gtest/gtest.h>

namespace {

TEST(GuiLibraryObjects, LiveFromStartUpAndGoTogether)
{
    EXPECT_NE(GetStringAndIntTable(), nullptr);
    EXPECT_NE(GetDIBList(), nullptr);
    EXPECT_NE(CZQTimerObject::GetInstance(), nullptr);
    EXPECT_EQ(GetIniCacheLimit(), 0x80000u);
    ReleaseGuiLibraryObjects();
    EXPECT_EQ(GetStringAndIntTable(), nullptr);
    EXPECT_EQ(GetDIBList(), nullptr);
    EXPECT_EQ(CZQTimerObject::GetInstance(), nullptr);
    EXPECT_EQ(GetControlTemplate("/tmp/", "anything.ini"), nullptr) << "no template list after shutdown";
    CreateGuiLibraryObjects();
    EXPECT_NE(GetStringAndIntTable(), nullptr);
    EXPECT_NE(CZQTimerObject::GetInstance(), nullptr);
}

TEST(GuiLibraryObjects, RectanglesInsideABitmap)
{
    CZQ_DIB dib;
    dib.Create(10, 8, 24, 0);
    struct Case {
        RECT r;
        bool inside;
    } cases[] = {{{0, 0, 10, 8}, true},  {{2, 2, 3, 3}, true},   {{-1, 0, 5, 5}, false},
                 {{0, 0, 11, 8}, false}, {{0, 0, 10, 9}, false}, {{5, 5, 5, 6}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsRectInsideDib(&dib, &c.r), c.inside) << c.r.left << "," << c.r.top << "," << c.r.right;
    EXPECT_FALSE(IsRectInsideDib(nullptr, &cases[0].r));
    RECT dst{1, 1, 1, 1};
    EXPECT_FALSE(FitRectToDib(&dst, &dib, &cases[2].r));
    EXPECT_EQ(dst.right, 1) << "unchanged";
    EXPECT_TRUE(FitRectToDib(&dst, &dib, &cases[1].r));
    EXPECT_EQ(dst.right, 3);
}

TEST(GuiLibraryObjects, RecordOptionConstantsMatchTheFlagNames)
{
    const CZQStringAndIntTable* table = GetStringAndIntTable();
    ASSERT_NE(table, nullptr);
    struct Row {
        const char* name;
        DWORD value;
    } rows[] = {
        {"ZQB_OPT_TEXTCOLOR", ZQB_OPT_TEXTCOLOR},
        {"ZQB_OPT_MOUSEOVERDIBS", ZQB_OPT_MOUSEOVERDIBS},
        {"ZQB_OPT_MARKUPTEXTFORMAT", ZQB_OPT_MARKUPTEXTFORMAT},
        {"ZQS_OPT_SETDRAWTEXTFLAGS", ZQS_OPT_SETDRAWTEXTFLAGS},
        {"ZQCOLF_OPT_GENERICOPTIONS", ZQCOLF_OPT_GENERICOPTIONS},
        {"ZQCOLF_FLG_GRAPHIC", ZQCOLF_FLG_GRAPHIC},
        {"ZQE_OPT_BACKGROUND", ZQE_OPT_BACKGROUND},
        {"ZQCB_OPT_MENUPROPS", ZQCB_OPT_MENUPROPS},
        {"ZQL_FLG_ZQ_HSCROLLBAR", ZQL_FLG_ZQ_HSCROLLBAR},
        {"ZQF_OPT_MINTHUMBSIZE", ZQF_OPT_MINTHUMBSIZE},
        {"ZQPM_OPT_RECOILPARAMETERS", ZQPM_OPT_RECOILPARAMETERS},
        {"ZQK_OPT_PIVOTPOINT", ZQK_OPT_PIVOTPOINT},
        {"ZQCW_OPT_SET_L_VALUE", ZQCW_OPT_SET_L_VALUE},
        {"ZQSP_OPT_SETDIBS", ZQSP_OPT_SETDIBS},
        {"ZQSB_OPT_STATICMORE", ZQSB_OPT_STATICMORE},
        {"ZQSB_FLAG_VERTICAL", ZQSB_FLAG_VERTICAL},
        {"ZQRE_OPT_BACKGROUNDCOLOR", ZQRE_OPT_BACKGROUNDCOLOR},
        {"ZQDTC_OPTION_NONCLIENTEDGE", ZQDTC_OPTION_NONCLIENTEDGE},
        {"ZQFTC_OPTION_INIT", ZQFTC_OPTION_INIT},
        {"ZQBDLG_OPT_DARKEN_SURFACE", ZQBDLG_OPT_DARKEN_SURFACE},
        {"ZQM_FLG_CUSTOMBKGND", ZQM_FLG_CUSTOMBKGND},
        {"ZQTV_DYNAMIC_WINCONTROLS", ZQTV_DYNAMIC_WINCONTROLS},
        {"ZQTVX_CUSTOM_WINCONTROLS", ZQTVX_CUSTOM_WINCONTROLS},
    };
    for (const Row& row : rows) {
        int parsed = 0;
        table->ParseFlags(row.name, &parsed);
        EXPECT_EQ(static_cast<DWORD>(parsed), row.value) << row.name;
    }
}

} // namespace
