/*
 * Checks how the DV recording dialogs turn numbers into text and typed text back into tape
 * positions. Plain functions are called directly with values on either side of a limit, while the
 * time dialog runs modally with a script that types into its fields and reads the outcome.
 * Positions count 12 units per frame, so at 25 frames a second 300 units make one second. Message
 * boxes go to a sink, which lets a test count the refusals.
 */
#include "capture/DVRecord.h"
#include "capture/DVRecordFields.h"
#include "capture/DVRecordJobs.h"
#include "capture/DVRecordList.h"

#include "DialogScripts.h"
#include "InstalledSkin.h"
#include "TestSupport.h"

#include "core/HeadlessUiSink.h"
#include "core/ResourceString.h"

#include <gtest/gtest.h>

namespace {

TEST(DVRecordFieldsTest, RecordingTimeAndFreeSpaceLimit)
{
    // The time comes in units of 100 ns, 10,000,000 to the second. The extra 9,999,999 is one unit
    // short of another second and must be cut off, not rounded up to 6s.
    EXPECT_EQ(FormatDvRecordingTime(uint64_t(3 * 3600 + 2 * 60 + 5) * 10'000'000 + 9'999'999), "3hr : 2min : 5s");
    // 125 * 1024 * 1024 is 131,072,000 bytes; the comparison is strict, so one byte less is the
    // first value that stops.
    EXPECT_FALSE(DvFreeSpaceStops(131'072'000)) << "exactly 125 MiB goes on";
    EXPECT_TRUE(DvFreeSpaceStops(131'071'999));
}

TEST(DVRecordFieldsTest, TheDeviceLimitStopsAfterOneHundredFiftyFrames)
{
    EXPECT_FALSE(DvLimitStopsRecording(150, true, false, false));
    EXPECT_TRUE(DvLimitStopsRecording(151, true, false, false));
    EXPECT_FALSE(DvLimitStopsRecording(151, false, false, false));
    EXPECT_FALSE(DvLimitStopsRecording(151, true, true, false)) << "the stop button already stops it";
    EXPECT_FALSE(DvLimitStopsRecording(151, true, false, true)) << "the batch stops its own jobs";
}

TEST(DVRecordFieldsTest, TypedTimeCodeFieldsAreClamped)
{
    struct Case {
        DvTimeField field;
        const char* text;
        double rate;
        int value;
    };
    // The highest frame number follows from the rate: 25 gives 24, and 29.97 gives 28 because the
    // fraction is cut. Text that is no number counts as 0.
    const Case cases[] = {
        {DvTimeField::Hours, "7", 25, 4},       {DvTimeField::Hours, "9", 25, 4},
        {DvTimeField::Hours, "3", 25, 3},       {DvTimeField::Minutes, "75", 25, 59},
        {DvTimeField::Seconds, "60", 25, 59},   {DvTimeField::Seconds, "59", 25, 59},
        {DvTimeField::Frames, "30", 25, 24},    {DvTimeField::Frames, "24", 25, 24},
        {DvTimeField::Frames, "30", 29.97, 28}, {DvTimeField::Minutes, "x", 25, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampDvTimeField(c.field, c.text, c.rate), c.value) << c.text;
}

TEST(DVRecordFieldsTest, RowsNameTheJobsState)
{
    auto* job = new RecordItem();
    // At 25 frames a second, 300 / 12 is 25 frames, shown as 0 : 0 : 1 : 0, and 600 / 12 is 50
    // frames, shown as two seconds.
    job->start = 300;
    job->end = 600;
    job->flags = DV_JOB_COMPLETE;
    EXPECT_EQ(DvRecordStateText(*job), LoadStringChecked(149));
    EXPECT_EQ(DvRecordTimeLine("Start Time", job->start, 25), "Start Time: 0 : 0 : 1 : 0");
    EXPECT_EQ(DvRecordTimeLine("Stop Time", job->end, 25), "Stop Time: 0 : 0 : 2 : 0");
    job->AddPhysFile("/x/Registra.AVI", 0);
    job->UpdateFileFlag();
    EXPECT_EQ(DvRecordStateText(*job), "(pronto)(pronto)");
    job->Release();
}

// A title is taken while one of its lettered variants A to X exists; the
// letter Y and the title itself leave it free.
TEST(DVRecordFieldsTest, ATitleIsTakenByItsLetteredVariantsAToX)
{
    tev::test::TempDir dir;
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    CDVRecord dialog(IDD_DV_RECORD, nullptr, 0, nullptr, nullptr);
    const std::string video = (dir.Path() / "clip.AVI").string();
    for (const char* name : {"clip.AVI", "clipY.AVI"})
        tev::test::WriteFileText(dir.Path() / name, "");
    // Both files on disk are ones that do not count, so the title is free and no box appears.
    EXPECT_FALSE(dialog.FileNameTaken(video.c_str()));
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
    tev::test::WriteFileText(dir.Path() / "clipX.AVI", "");
    EXPECT_TRUE(dialog.FileNameTaken(video.c_str()));
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
}

using ScriptedTime = tev::test::Scripted<CDVRecordTime>;

// The time dialog with the program's skin; its messages are recorded.
class DVRecordTimeTest : public ::testing::Test {
protected:
    // The order of these members matters: the skin is installed into the directory and the scope
    // refers to the sink, so each must be built after, and destroyed before, what it uses.
    tev::test::TempDir m_dir;
    InstalledSkin m_skin{m_dir.Path()};
    HeadlessUiSink m_sink;
    UiSinkScope m_scope{m_sink};
};

std::string Text(CWnd& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return text.GetString();
}

// Pumps after setting the text, so that messages the change leaves in the queue are handled before
// a test reads the clamped value.
void Type(CWnd& dialog, int id, const char* text)
{
    dialog.SetDlgItemText(id, text);
    tev::test::Pump();
}

TEST_F(DVRecordTimeTest, TimeCodeFramesAreClampedAndGiveTheStart)
{
    ScriptedTime dialog(nullptr);
    dialog.SetStart(300);
    dialog.SetEnd(600);
    dialog.SetFrameRate(25.0);
    dialog.script = [](ScriptedTime& d) {
        EXPECT_TRUE(d.GetDlgItem(8535)->IsWindowEnabled()) << "the end as an ATN";
        EXPECT_FALSE(d.GetDlgItem(8536)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(8530)->IsWindowEnabled());
        EXPECT_EQ((std::vector<std::string>{Text(d, 8530), Text(d, 8538), Text(d, 8539), Text(d, 8531)}),
                  (std::vector<std::string>{"0", "0", "1", "0"}));
        // Setting the buttons from code sends no click notification, so the handler is called by
        // hand to switch the editable fields.
        d.CheckDlgButton(8551, BST_UNCHECKED);
        d.CheckDlgButton(8557, BST_CHECKED);
        d.OnRadioChanged();
        Type(d, 8531, "30");
        EXPECT_EQ(Text(d, 8531), "24");
        // The fields now read 0:0:1:24, which is 25 + 24 = 49 frames, or 588 units.
        EXPECT_EQ(d.GetStart(), 12 * (25 * 1 + 24));
        EXPECT_EQ(Text(d, 8528), std::to_string(12 * (25 * 1 + 24)));
        Type(d, 8530, "9");
        EXPECT_EQ(Text(d, 8530), "4");
        d.EndDialog(IDCANCEL);
    };
    dialog.DoModal();
    EXPECT_TRUE(m_sink.Events(UiEventKind::Box).empty());
}

TEST_F(DVRecordTimeTest, LengthModeShowsTheLengthAndRefusesAnEndBeforeTheStart)
{
    ScriptedTime dialog(nullptr);
    dialog.SetStart(3000);
    dialog.SetEnd(2000);
    dialog.SetFrameRate(25.0);
    INT_PTR result = 0;
    dialog.script = [](ScriptedTime& d) {
        CWnd* kind = d.GetDlgItem(8534);
        // CB_SETCURSEL does not notify the parent, hence the direct call of the handler. With the
        // end before the start there is no length to show, and the four fields read zero.
        kind->SendMessage(CB_SETCURSEL, 1);
        d.OnEndKindChanged();
        EXPECT_EQ((std::vector<std::string>{Text(d, 8536), Text(d, 8550), Text(d, 8555), Text(d, 8537)}),
                  (std::vector<std::string>{"0", "0", "0", "0"}));
        // A length of nothing ends at the start: refused.
        Type(d, 8537, "0");
        EXPECT_EQ(d.GetEnd(), 3000);
        d.OnOK();
        EXPECT_TRUE(d.GetSafeHwnd()) << "an end at the start refused";
        // A length of 1:00:75 is not clamped: the end falls before the start.
        Type(d, 8550, "1");
        Type(d, 8555, "75");
        // An invalid length is stored as the start less one, 3000 - 1, so the check for an end
        // before the start also catches a bad field.
        EXPECT_EQ(d.GetEnd(), 2999);
        d.OnOK();
        EXPECT_TRUE(d.GetSafeHwnd()) << "OK refused";
        Type(d, 8555, "5");
        // One minute and five seconds are 65 * 25 = 1625 frames, 19,500 units after the start, so
        // this OK is accepted.
        EXPECT_EQ(d.GetEnd(), 3000 + 12 * 25 * 65);
        d.OnOK();
    };
    result = dialog.DoModal();
    EXPECT_EQ(result, IDOK);
    const auto boxes = m_sink.Events(UiEventKind::Box);
    // One box for the zero length and one for the 75 seconds.
    ASSERT_EQ(boxes.size(), 2u);
    for (const UiEvent& box : boxes)
        EXPECT_EQ(box.text, LoadStringChecked(DV_MSG_END_BEFORE_START));
}

} // namespace
