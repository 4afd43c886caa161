// A title's text streamed between its record and a rich edit.
#include "TitleObject.h"

#include "listeners/MonitorServices.h"
#include "model/ObjectExtras.h"
#include "platform/user/Edit.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "model/TitleServices.h"
#include "titles/TitleText.h"
#include "titles/TitlesInstall.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Reads the control's text without its RTF markup. GetWindowText cuts at 255 characters plus the
// terminator, which is enough for the short texts used here, and the zeroed buffer turns a failed
// read into an empty string.
std::string PlainText(HWND control)
{
    char buffer[256] = {};
    GetWindowText(control, buffer, sizeof buffer);
    return buffer;
}

// The title control outlives the title object it was asked for with, so it is destroyed after each
// test; the next test then gets a fresh control with no text left over from this one.
class TitleTextTest : public ::testing::Test {
protected:
    void TearDown() override { DestroyTitleRichEdit(); }
};

TEST_F(TitleTextTest, StoredTextLoadsBackIntoAnotherControlAndLoadsTwiceAlike)
{
    TitleObject title;
    HWND control = GetTitleRichEdit(&title.object);
    SetWindowText(control, "Hello\nworld");
    const int written = StoreTitleTextFromRichEdit(&title.object, control);
    const std::string stored = TextOf(&title.object);
    EXPECT_EQ(written, static_cast<int>(stored.size()));
    EXPECT_GT(written, 0);

    // The control gets another text first, so that the comparison after the load can succeed only
    // through what the record holds.
    SetWindowText(control, "something else");
    LoadTitleTextIntoRichEdit(&title.object, control);
    EXPECT_EQ(PlainText(control), "Hello\nworld");
    LoadTitleTextIntoRichEdit(&title.object, control);
    EXPECT_EQ(PlainText(control), "Hello\nworld") << "each load reads from the start";
    // Storing again after two loads must give the same length and the same bytes: the store
    // replaces the record's text and does not append to it.
    EXPECT_EQ(StoreTitleTextFromRichEdit(&title.object, control), written);
    EXPECT_EQ(TextOf(&title.object), stored);
}

TEST_F(TitleTextTest, AnEmptyControlStillStoresADocumentAndAnEmptyRecordEmptiesTheControl)
{
    TitleObject title;
    HWND control = GetTitleRichEdit(&title.object);
    EXPECT_GT(StoreTitleTextFromRichEdit(&title.object, control), 0);
    EXPECT_FALSE(TextOf(&title.object).empty());

    // This title's record has no text, so the load has nothing to stream and must still clear what
    // the control showed.
    TitleObject empty;
    SetWindowText(control, "left over");
    LoadTitleTextIntoRichEdit(&empty.object, control);
    EXPECT_EQ(PlainText(control), "");
}

TEST_F(TitleTextTest, StoringCreatesAMissingRecordAndNullArgumentsDoNothing)
{
    TitleObject title;
    // With the record freed, the store has to create one before it can stream. The 0.5 checked
    // below shows that the new record was given its defaults and not just zeroed.
    FreeTitleData(&title.object);
    HWND control = GetTitleRichEdit(&title.object);
    SetWindowText(control, "new");
    EXPECT_GT(StoreTitleTextFromRichEdit(&title.object, control), 0);
    ASSERT_NE(title.Record(), nullptr);
    EXPECT_EQ(title.Record()->td_PosX, 0.5f);

    EXPECT_EQ(StoreTitleTextFromRichEdit(nullptr, control), 0);
    EXPECT_EQ(StoreTitleTextFromRichEdit(&title.object, nullptr), 0);
    // The loads return nothing to compare; the test passes when both come back without touching a
    // null pointer.
    LoadTitleTextIntoRichEdit(nullptr, control);
    LoadTitleTextIntoRichEdit(&title.object, nullptr);
}

TEST_F(TitleTextTest, ANewRecordTakesTheMonitorsPictureSizeAndReplacesTheOldOne)
{
    TitleObject title;
    ASSERT_TRUE(SetTitleText(&title.object, "old", 3));
    EXPECT_EQ(title.Record()->td_MonitorWidth, 0) << "no video monitor";
    GetMonitorServices().GetVideoMonitorWidth = [] { return 720; };
    GetMonitorServices().GetVideoMonitorHeight = [] { return 576; };
    // Creating on a title that already has a record starts anew: the width goes from 0 to the 720
    // the service now reports, and the text "old" is gone.
    EXPECT_EQ(CreateTitleData(&title.object), 1);
    // The service table outlives the test and the fixture does not restore it, so both entries are
    // cleared by hand.
    GetMonitorServices().GetVideoMonitorWidth = nullptr;
    GetMonitorServices().GetVideoMonitorHeight = nullptr;
    EXPECT_EQ(title.Record()->td_MonitorWidth, 720);
    EXPECT_EQ(title.Record()->td_MonitorHeight, 576);
    EXPECT_EQ(TextOf(&title.object), "") << "the old text went with the old record";
    EXPECT_EQ(title.Record()->td_Size, 136);
    EXPECT_EQ(CreateTitleData(nullptr), 0);
}

TEST_F(TitleTextTest, ATextThatCannotGrowStopsTheStreamAndKeepsTheRecord)
{
    TitleObject title;
    TitleData* t = title.Record();
    t->td_RTFLength = INT_MAX - 4; // no text behind it: the grown size is refused before any copy
    BYTE block[8] = {};
    // Starts at -1 so that the 0 expected below must have been written by the callback.
    LONG done = -1;
    // INT_MAX - 4 plus the 8 bytes of the block passes INT_MAX by 4. A nonzero result tells the
    // rich edit to stop streaming, and zero to go on.
    EXPECT_NE(TitleTextStreamOut(reinterpret_cast<DWORD_PTR>(&title.object), block, 8, &done), 0u);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(t->td_RTFLength, INT_MAX - 4);
    EXPECT_EQ(t->td_pRTF, nullptr);
    // A length of 0 agrees with the null text pointer again, so the same block is now accepted and
    // the length becomes 0 + 8 = 8.
    t->td_RTFLength = 0;

    EXPECT_EQ(TitleTextStreamOut(reinterpret_cast<DWORD_PTR>(&title.object), block, 8, &done), 0u);
    EXPECT_EQ(done, 8);
    EXPECT_EQ(t->td_RTFLength, 8);
}

TEST_F(TitleTextTest, TheTitleFlagOfTheSampleMakesATitle)
{
    TitleObject title;
    EXPECT_TRUE(IsTitleObject(&title.object));
    title.sample.si_MediaFlags = MF_PICTURE;
    EXPECT_FALSE(IsTitleObject(&title.object));
    EXPECT_FALSE(IsTitleObject(nullptr));
}

TEST_F(TitleTextTest, OldTitleFontsShrinkToTheSmallerReferenceBoxThroughTheServiceTable)
{
    TitleObject title;
    HWND control = GetTitleRichEdit(&title.object);
    SetWindowText(control, "ab");
    // CFM_SIZE limits the change to the height, which is given in twips, twentieths of a point:
    // 432 is 21.6 points.
    CHARFORMAT format{sizeof format, CFM_SIZE, 0, 432, 0, 0, 0, 0, {}};
    SendMessage(control, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
    // The end of a CHARRANGE is exclusive, so 1 to 2 selects just the "b" and leaves the "a" at
    // 432.
    CHARRANGE second{1, 2};
    SendMessage(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&second));
    format.yHeight = 217;
    SendMessage(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    ASSERT_GT(StoreTitleTextFromRichEdit(&title.object, control), 0);

    InstallTitleServices();
    GetTitleServices().RescaleOldTitleFonts(&title.object, nullptr);
    RemoveTitleServices();
    EXPECT_FALSE(GetTitleServices().RescaleOldTitleFonts);
    EXPECT_FALSE(IsWindow(control)) << "the title control goes with the titles";
    // The old control is destroyed, so a new one is asked for; it shows the title's stored text
    // without an explicit load. The heights read below therefore come from the record.
    control = GetTitleRichEdit(&title.object);
    EXPECT_EQ(PlainText(control), "ab");
    auto heightAt = [&](LONG at) {
        // One character is selected at a time, because a selection with mixed heights has no
        // single height to report.
        CHARRANGE one{at, at + 1};
        SendMessage(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&one));
        CHARFORMAT read{sizeof read, 0, 0, 0, 0, 0, 0, 0, {}};
        SendMessage(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&read));
        return read.yHeight;
    };
    EXPECT_EQ(heightAt(0), 360); // 432 x 180 / 216
    EXPECT_EQ(heightAt(1), 180); // 217 x 180 / 216, cut
    title.sample.si_MediaFlags = MF_PICTURE;
    const std::string before = TextOf(&title.object);
    ScaleTitleFontsForDpi(&title.object);
    EXPECT_EQ(TextOf(&title.object), before) << "only titles";
}

} // namespace
