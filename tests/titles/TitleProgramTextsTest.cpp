// What program code reads from and does with titles beside the editor: a
// title's look for the online album, the extent of a control's characters,
// and a title moved onto the object under it.
#include "ModelFixture.h"
#include "TitleObject.h"
#include "tests/support/ArrangementBuilder.h"

#include "platform/user/Edit.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "titles/TitleDecorations.h"
#include "titles/TitlePlacement.h"
#include "titles/TitleText.h"
#include "titles/TitleTextLines.h"

#include <gtest/gtest.h>

namespace {

TEST(TitleProgramTexts, StyleInfoGivesTheTextAndLookOfATitle)
{
    TitleObject title;
    SetText(&title.object, "Hello", 30, 0x00FF00);
    TitleData* t = title.Record();
    t->td_Flags |= TD_SHADOW_ON;
    t->td_ShadowColor = 0x111111;
    t->td_ShadowOffsetX = 3;
    t->td_ShadowOffsetY = 4;
    t->td_OutlineColor = 0x222222;
    t->td_OutlineWidth = 2;
    t->td_OutlineFilled = 1;
    t->td_3DColor = 0x333333;
    t->td_3DWidth = 5;
    t->td_3DHeight = 6;
    TitleStyleInfo info;
    ASSERT_EQ(GetTitleStyleInfo(&title.object, &info), 1);
    EXPECT_EQ(info.text, "Hello");
    EXPECT_EQ(info.face, "DejaVu Sans");
    EXPECT_EQ(info.height, 30 * 15 / 10);
    EXPECT_EQ(info.weight, "NORMAL");
    EXPECT_EQ(info.shadow, "TRUE");
    EXPECT_EQ(info.textColor, 0x00FF00u);
    EXPECT_EQ(info.shadowColor, 0x111111u);
    EXPECT_EQ(info.shadowX, 3);
    EXPECT_EQ(info.shadowY, 4);
    EXPECT_EQ(info.outlineColor, 0x222222u);
    EXPECT_EQ(info.outlineWidth, 2);
    EXPECT_EQ(info.outlineFilled, 1);
    EXPECT_EQ(info.threeDColor, 0x333333u);
    EXPECT_EQ(info.threeDWidth, 5);
    EXPECT_EQ(info.threeDHeight, 6);
    t->td_Flags &= ~TD_SHADOW_ON;
    ASSERT_EQ(GetTitleStyleInfo(&title.object, &info), 1);
    EXPECT_EQ(info.shadow, "FALSE");

    HWND control = GetTitleRichEdit(&title.object);
    CHARRANGE all{0, -1};
    SendMessage(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    CHARFORMAT2 bold{};
    bold.cbSize = sizeof bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    SendMessage(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&bold));
    ASSERT_GT(StoreTitleTextFromRichEdit(&title.object, control), 0);
    ASSERT_EQ(GetTitleStyleInfo(&title.object, &info), 1);
    EXPECT_EQ(info.weight, "BOLD");

    PlayListEntry plain{};
    EXPECT_EQ(GetTitleStyleInfo(&plain, &info), 0);
    EXPECT_EQ(GetTitleStyleInfo(nullptr, &info), 0);
    DestroyTitleRichEdit();
}

TEST(TitleProgramTexts, ExtentHoldsEveryCharactersTopLeft)
{
    TitleObject title;
    SetText(&title.object, "Wide line", 30, 0);
    HWND control = GetTitleRichEdit(&title.object);
    const RECT one = GetRichEditTextExtent(control);
    EXPECT_EQ(one.left, 0);
    EXPECT_EQ(one.top, 0);
    EXPECT_GT(one.right, 0);
    EXPECT_EQ(one.bottom, 0) << "one line: every top at 0";
    SetWindowText(control, "Wide line\r\nsecond");
    const RECT two = GetRichEditTextExtent(control);
    EXPECT_GT(two.bottom, 0);
    const RECT none = GetRichEditTextExtent(nullptr);
    EXPECT_EQ(none.right, 0);
    DestroyTitleRichEdit();
}

class TitleAlignment : public ModelFixture {};

TEST_F(TitleAlignment, TitleMovesToTheObjectsStartAndFitsItsRoom)
{
    ArrangementBuilder arrangement(2);
    PlayListEntry* video = arrangement.Add(0, 1000, 3000, MF_VIDEO);
    PlayListEntry* title = arrangement.Add(1, 1500, 5000, MF_TITLE);
    AlignTitleToObject(arrangement.vip, video);
    EXPECT_EQ(title->ple_StartZeit, 1000);
    EXPECT_EQ(title->ple_EndZeit, 3000);

    PlayListEntry* picture = arrangement.Add(0, 6000, 10000, MF_PICTURE);
    arrangement.Add(0, 8000, 9000, MF_PICTURE);
    PlayListEntry* short_title = arrangement.Add(1, 6500, 7500, MF_TITLE);
    AlignTitleToObject(arrangement.vip, picture);
    EXPECT_EQ(short_title->ple_StartZeit, 6000);
    EXPECT_EQ(short_title->ple_EndZeit, 7000) << "a title that fits keeps its length";

    PlayListEntry* sound = arrangement.Add(0, 12000, 13000, MF_WAVEFILE);
    PlayListEntry* over = arrangement.Add(1, 12500, 13000, MF_TITLE);
    AlignTitleToObject(arrangement.vip, sound);
    EXPECT_EQ(over->ple_StartZeit, 12500) << "only visual objects take titles";
}

} // namespace
