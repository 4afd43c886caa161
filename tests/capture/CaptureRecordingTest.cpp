// Recording in the capture dialog from the simulated converter on the
// stepped clocks: the time limit ends the recording, the ZQV file is read
// back by independent readers, the progress texts, the warnings about lost
// frames, the start checks, a device unplugged and an error abort.
#include "capture/CaptureDlgControls.h"

#include "tests/support/CaptureDialogFixture.h"

#include "core/File.h"
#include "platform/dshow/DShow.h"
#include "tvcapture/DirectShowController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace tev::test;

namespace {

std::map<std::string, std::string> KeyValues(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

std::vector<int64_t> Numbers(const std::string& list)
{
    std::vector<int64_t> numbers;
    std::istringstream fields(list);
    for (std::string field; std::getline(fields, field, ',');)
        numbers.push_back(std::stoll(field));
    return numbers;
}

class CaptureRecordingTest : public CaptureDialogFixture {
protected:
    std::string Folder() const { return (dir.Path() / "rec").string(); }
    void SetUp() override
    {
        CaptureDialogFixture::SetUp();
        std::filesystem::create_directories(Folder());
    }
    static void Click(CWnd& dialog, int id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog.GetSafeHwnd(), id)));
    }
    static std::string Text(CWnd& dialog, int id)
    {
        CString text;
        dialog.GetDlgItemText(id, text);
        return text.GetString();
    }
    // Steps the clocks by frames of 40 ms with the dialog's timers until
    // the recording ends or the ceiling is reached; the milliseconds stepped.
    int64_t RecordUntilStopped(CCaptureDlg& dialog, int64_t ceilingMs)
    {
        int64_t ms = 0;
        while (dialog.Controller() && dialog.Controller()->IsRecording() && ms < ceilingMs) {
            devices.AdvanceMs(40);
            ms += 40;
            PumpWindowMessages();
        }
        return ms;
    }
    void StepMs(int64_t ms)
    {
        for (int64_t done = 0; done < ms; done += 40) {
            devices.AdvanceMs(40);
            PumpWindowMessages();
        }
    }
    // The record item's files as the capture run reads them.
    static std::vector<std::string> ItemFiles(CCaptureDlg& dialog, int index)
    {
        RecordItem* item = nullptr;
        std::vector<std::string> files;
        if (dialog.GetRecordedItem(index, &item))
            for (POSITION p = item->PhysFiles().GetHeadPosition(); p;)
                files.push_back(item->PhysFiles().GetNext(p)->path);
        return files;
    }
    static bool Recording(CCaptureDlg& dialog) { return dialog.Controller() && dialog.Controller()->IsRecording(); }
};

TEST_F(CaptureRecordingTest, AMinuteLimitEndsTheRecordingOnTheFirstTickPastSixtySecondsAndTheFileHoldsItsFrames)
{
    devices.AddConverter();
    std::string recorded;
    Run([&](ScriptedCapture& d) {
        d.SetRecordName(Folder().c_str());
        SetDlgItemChecked(&d, IDC_CAP_TIME_LIMIT, true);
        Click(d, IDC_CAP_TIME_LIMIT);
        EXPECT_EQ(Text(d, IDC_CAP_TIME_LIMIT_EDIT), "1");
        devices.AdvanceMs(1000);
        Click(d, IDC_CAP_RECORD);
        ASSERT_TRUE(Recording(d)) << ::testing::PrintToString(BoxTexts());
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_RECORD)));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_STOP)));

        // The first frame comes as the graph runs; a timer tick since the fifth second.
        StepMs(5120);
        EXPECT_EQ(Text(d, IDC_CAP_RECORD_TIME), "0hr : 0min : 5s");
        EXPECT_THAT(Text(d, IDC_CAP_FRAMES), ::testing::MatchesRegex("12[6-9] / 0 persi"));
        EXPECT_NE(Text(d, IDC_CAP_FREE_SPACE).find(" MB"), std::string::npos);
        EXPECT_NE(Text(d, IDC_CAP_VIDEO_SIZE).find(" MB"), std::string::npos);

        const int64_t stopped = 5120 + RecordUntilStopped(d, 70'000);
        EXPECT_GE(stopped, 61'000) << "not before 61 whole seconds of video";
        EXPECT_LE(stopped, 61'100) << "on the first timer tick after them";
        EXPECT_FALSE(Recording(d));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_RECORD)));
        ASSERT_EQ(d.GetRecordedCount(), 1);
        RecordItem* item = nullptr;
        ASSERT_TRUE(d.GetRecordedItem(0, &item));
        EXPECT_TRUE(d.IsItemRecorded(item));
        const auto files = ItemFiles(d, 0);
        ASSERT_EQ(files.size(), 1u);
        recorded = files[0];
        EXPECT_EQ(std::filesystem::path(recorded).filename(), "Registra.ZQV");
        EXPECT_EQ(Text(d, IDC_CAP_FILE_TITLE), "Registra1") << "the next recording's name";
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    });
    const auto frames = dir.Path() / "frames";
    std::filesystem::create_directory(frames);
    const auto read = RunPythonScript("tvcapture/zqv_record_frames.py", {recorded, frames.string()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    const std::vector<int64_t> numbers = Numbers(KeyValues(read.output)["numbers"]);
    EXPECT_NEAR(double(numbers.size()), 61 * 25, 10);
    for (size_t i = 1; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << "every frame, in order, at " << i;
}

} // namespace
