// Recording in the capture dialog from the simulated converter on the
// stepped clocks: the time limit ends the recording, the ZQV file is read
// back by independent readers, the progress texts, the warnings about lost
// frames, the start checks, a device unplugged and an error abort.
#include "capture/CaptureDlgControls.h"

#include "audio/RequesterServices.h"
#include "tests/support/CaptureDialogFixture.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/PropertyPageControls.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/WindowScreenshot.h"

#include "core/File.h"
#include "export/ModuleHost.h"
#include "platform/dshow/DShow.h"
#include "platform/user/DateTimePicker.h"
#include "platform/win32/Time.h"
#include "tvcapture/DirectShowController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tev::test;

namespace {

// Turns the key=value output of the checking scripts into a map. A line is split at its first '=',
// so "numbers=1,2,3" gives the key "numbers" and the value "1,2,3", and a value may itself hold
// '='. Lines without '=' are passed over, and a key printed twice keeps its last value.
std::map<std::string, std::string> KeyValues(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

// Splits a comma-separated list such as "7,8,9" into its numbers. An empty string gives an empty
// vector, because the first getline already fails. A field that does not start with a number makes
// std::stoll throw, which fails the test instead of being read as zero.
std::vector<int64_t> Numbers(const std::string& list)
{
    std::vector<int64_t> numbers;
    std::istringstream fields(list);
    for (std::string field; std::getline(fields, field, ',');)
        numbers.push_back(std::stoll(field));
    return numbers;
}

// The black and the grey (disabled) text pixels of a list's field, left of its arrow.
std::pair<int, int> FieldInk(HWND list)
{
    RECT box{};
    ::GetWindowRect(list, &box);
    // The 24 pixels taken off the right keep the arrow, which has dark pixels of its own, out of
    // the count. The height is capped at 20 so that only the top strip of the window is looked at.
    const int width = box.right - box.left - 24, height = std::min<int>(box.bottom - box.top, 20);
    const std::vector<BYTE> rgb = WindowRgb24(list, width, height);
    int black = 0, grey = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        // Three bytes make one pixel, and a comparison adds 1 or 0. Only exact black and exact
        // 0x80 grey count, so blended shades at the edges of letters fall into neither number.
        black += rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 0;
        grey += rgb[i] == 0x80 && rgb[i + 1] == 0x80 && rgb[i + 2] == 0x80;
    }
    return {black, grey};
}

// Shared ground for the recording tests. A test passes a lambda to Run, works the dialog through
// its command messages, moves the simulated time forward and copies what it needs, such as file
// paths, into locals outside the lambda. The finished files are then examined after Run has
// returned.
class CaptureRecordingTest : public CaptureDialogFixture {
protected:
    std::string Folder() const { return (dir.Path() / "rec").string(); }
    void SetUp() override
    {
        // The base set-up comes first because Folder() is built on the fixture's directory.
        CaptureDialogFixture::SetUp();
        std::filesystem::create_directories(Folder());
    }
    // Sends the click notification straight to the dialog, so the control itself is never pressed.
    // A check box therefore does not change its tick by this call: tests set the tick with
    // SetDlgItemChecked first and then call Click to let the dialog react. A disabled button would
    // not hold the message back either, which is why the tests check the enabled state separately.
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
    // Moves on in steps of 40 ms and handles the window messages after each one, so the dialog's
    // timers get their turn between frames. A time that is no multiple of 40 is rounded up: 200 ms
    // are five steps, 100 ms would be three, or 120 ms.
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
    // Reads as false when the dialog has no controller, so it can be asked at any point of a test.
    static bool Recording(CCaptureDlg& dialog) { return dialog.Controller() && dialog.Controller()->IsRecording(); }
};

TEST_F(CaptureRecordingTest, AMinuteLimitEndsTheRecordingOnTheFirstTickPastSixtySecondsAndTheFileHoldsItsFrames)
{
    // The limit shown is one minute, yet the stop is expected in the 61st second: the range from
    // 61,000 to 61,100 ms admits the steps at 61,000, 61,040 and 61,080. The 5120 ms stepped
    // before the loop are added to its result to get the whole time.
    devices.AddConverter();
    std::string recorded, audioDevice;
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

        // The 70 second ceiling lies well past the expected stop, so a limit that is ignored shows
        // up as a failed upper bound.
        const int64_t stopped = 5120 + RecordUntilStopped(d, 70'000);
        EXPECT_GE(stopped, 61'000) << "not before 61 whole seconds of video";
        EXPECT_LE(stopped, 61'100) << "on the first timer tick after them";
        EXPECT_FALSE(Recording(d));
        // At two bytes a sample, 61 seconds of stereo at 48,048 Hz are about 11.7 million bytes,
        // or 11.2 MB of 1,048,576 bytes, shown without the fraction.
        EXPECT_EQ(Text(d, IDC_CAP_AUDIO_SIZE), "11 MB") << "a minute of 48 kHz stereo sound";
        // The sound is asked for at 48,000 Hz but arrives at 48,048, one part in a thousand
        // faster. The dialog, the stored section of the device and the file's header are each
        // checked for this measured rate.
        EXPECT_EQ(Text(d, IDC_CAP_FINAL_RATE_VALUE), "48048") << "the rate the sound really had";
        EXPECT_EQ(Text(d, IDC_CAP_FINAL_FRAME_RATE_VALUE), "25.00");
        audioDevice = d.Controller()->AudioDeviceName();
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
    EXPECT_NEAR(std::stod(Section(audioDevice + " | 48000")["CorrectSampleRate"]), 48048, 1)
        << "the measured rate is kept for the device";
    auto facts = KeyValues(read.output);
    EXPECT_NEAR(std::stoi(facts["sample_rate"]), 48048, 1) << "the rate the sound really had";
    const std::vector<int64_t> numbers = Numbers(facts["numbers"]);
    // 61 seconds at 25 frames are 1525 pictures, give or take 10 for the start and the stop. The
    // count alone would not notice a lost picture balanced by a repeated one, so the loop below
    // also asks that each number follows the one before.
    EXPECT_NEAR(double(numbers.size()), 61 * 25, 10);
    for (size_t i = 1; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << "every frame, in order, at " << i;
}

// "Registra audio" records the sound; "Anteprima audio" only lets it be
// heard: with it alone the file has no sound.
// The Grabby's own record button starts and stops the recording, and its
// light is on while it records.
TEST_F(CaptureRecordingTest, TheGrabbysRecordButtonStartsAndStopsTheRecordingAndItsLightShowsIt)
{
    // The reference is kept so that the test can press the button on the device and read its light
    // from there, without touching the dialog's own controls.
    CSimulatedAnalogDevice& grabby = devices.AddConverter({}, {}, "Grabby", "VID_0CCD&PID_0096");
    std::vector<std::pair<bool, bool>> recordingAndLight;
    Run([&](ScriptedCapture& d) {
        d.SetRecordName(Folder().c_str());
        devices.AdvanceMs(1000);
        for (int press = 0; press < 2; ++press) {
            grabby.PressRecordButton();
            // The press is acted on while the messages are handled, so a second is stepped before
            // state and light are read. The first pass expects both on, the second both off, which
            // shows that one button does both jobs.
            StepMs(1000);
            recordingAndLight.emplace_back(Recording(d), grabby.RecordLightOn());
        }
    });
    EXPECT_EQ(recordingAndLight, (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}}));
}

TEST_F(CaptureRecordingTest, TheSoundIsRecordedWithRecordAudioCheckedNotWithOnlyTheAudioPreview)
{
    devices.AddConverter();
    // The middle case is the telling one: preview alone must leave no device sound in the file.
    // The third shows that having the preview on does not take the sound away again.
    struct Case {
        bool recordAudio, audioPreview, recorded;
    } const cases[] = {{true, false, true}, {false, true, false}, {true, true, true}};
    std::vector<std::string> recorded;
    Run([&](ScriptedCapture& d) {
        d.SetRecordName(Folder().c_str());
        for (const Case& c : cases) {
            SetDlgItemChecked(&d, IDC_CAP_AUDIO_PREVIEW, c.audioPreview);
            Click(d, IDC_CAP_AUDIO_PREVIEW);
            SetDlgItemChecked(&d, IDC_CAP_RECORD_AUDIO, c.recordAudio);
            Click(d, IDC_CAP_RECORD_AUDIO);
            devices.AdvanceMs(1000);
            Click(d, IDC_CAP_RECORD);
            ASSERT_TRUE(Recording(d)) << ::testing::PrintToString(BoxTexts());
            StepMs(2000);
            Click(d, IDC_CAP_STOP);
            // Each earlier case added one item and one file, so the number of paths collected so
            // far plus this recording is the count expected here.
            ASSERT_EQ(d.GetRecordedCount(), int(recorded.size() + 1));
            for (int item = 0; item < d.GetRecordedCount(); ++item)
                for (const std::string& file : ItemFiles(d, item))
                    if (std::find(recorded.begin(), recorded.end(), file) == recorded.end())
                        recorded.push_back(file);
        }
    });
    ASSERT_EQ(recorded.size(), std::size(cases));
    // The writer keeps the sound's place with silence; the device's clicks
    // show whether its sound was recorded.
    for (size_t i = 0; i < recorded.size(); ++i) {
        const auto frames = dir.Path() / ("frames" + std::to_string(i));
        std::filesystem::create_directory(frames);
        const auto read = RunPythonScript("tvcapture/zqv_record_frames.py", {recorded[i], frames.string()});
        ASSERT_EQ(read.exitCode, 0) << read.output;
        auto facts = KeyValues(read.output);
        EXPECT_GT(std::stoi(facts["frames"]), 40) << i;
        // A file without clicks has an empty value under this key. The frame count above, over 40
        // of the 50 that two seconds hold, makes sure that silence is not just the sign of a
        // nearly empty recording.
        EXPECT_EQ(!facts["clicks"].empty(), cases[i].recorded) << i << ": clicks at " << facts["clicks"];
    }
}

// "Avanzate...", then "Formato...": YUY2 at 352 x 288 chosen on the capture
// pin's page with OK. The dialog's presets do not put the old size back
// (the user preset takes the chosen one), the lists are drawn as lists to
// choose from, and the next recording has the size in its header and its
// pictures (read by the independent reader and ffprobe).
TEST_F(CaptureRecordingTest, TheFormatChosenUnderTheAdvancedSettingsIsTheRecordedSize)
{
    devices.AddConverter();
    int framesOpened = 0;
    // The two windows are nested: the click on the format button inside the outer step opens the
    // pages that the inner step answers. The inner steps must exist before that click, and their
    // counter is copied out because they end with the block.
    DialogSteps advanced("Impostazioni avanzate", {[&](HWND dialog) {
                             {
                                 DialogSteps frame(CaptureDevices::kConverterName, {[&](HWND pages) {
                                                       ChoosePageLine(pages, 80, "YUY2");
                                                       ChoosePageLine(pages, 81, "352 x 288");
                                                       ClickDlgItem(pages, IDOK);
                                                   }});
                                 ClickDlgItem(dialog, IDC_ADV_FORMAT);
                                 framesOpened = frame.opened;
                             }
                             ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
                         }});
    std::string recorded;
    Run([&](ScriptedCapture& d) {
        d.SetRecordName(Folder().c_str());
        Click(d, IDC_CAP_ADVANCED);
        ASSERT_EQ(advanced.opened, 1);
        ASSERT_EQ(framesOpened, 1);
        // Handles the messages left behind by the closed windows before the pixels of the lists
        // are read.
        PumpWindowMessages();
        for (int id : {IDC_CAP_VIDEO_DEVICE, IDC_CAP_AUDIO_DEVICE, IDC_CAP_PRESET}) {
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), id))) << id << " usable again";
            // Being enabled and being drawn as enabled are checked apart, since a list can be
            // switched on and still show its old grey text. More than 20 black pixels stand for a
            // readable entry, and one grey pixel already fails.
            const auto [black, grey] = FieldInk(::GetDlgItem(d.GetSafeHwnd(), id));
            EXPECT_GT(black, 20) << id << ": the chosen entry drawn as one that can be chosen";
            EXPECT_EQ(grey, 0) << id << ": nothing drawn greyed out";
        }
        VideoFormatRecord format{};
        d.Controller()->GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
        EXPECT_EQ(format.info.bmiHeader.biWidth, 352) << "the preview runs at the chosen size";
        devices.AdvanceMs(1000);
        Click(d, IDC_CAP_RECORD);
        ASSERT_TRUE(Recording(d)) << ::testing::PrintToString(BoxTexts());
        StepMs(2000);
        Click(d, IDC_CAP_STOP);
        EXPECT_FALSE(Recording(d));
        const auto files = ItemFiles(d, 0);
        ASSERT_EQ(files.size(), 1u);
        recorded = files[0];
    });
    const auto pictures = dir.Path() / "pictures";
    std::filesystem::create_directory(pictures);
    const auto checked = RunPythonScript("export/zqv_check.py", {recorded, pictures.string()});
    ASSERT_EQ(checked.exitCode, 0) << checked.output;
    auto facts = KeyValues(checked.output);
    // The size is checked twice, here from what the script reads out of the recording and then
    // with ffprobe on the first extracted picture, so a header that disagrees with its pictures is
    // found.
    EXPECT_EQ(facts["width"] + " x " + facts["height"], "352 x 288");
    const auto probed = RunCommand({"ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0",
                                    (pictures / "0.jpg").string()});
    ASSERT_EQ(probed.exitCode, 0) << probed.output;
    // The text "352,288" is seven characters long; cutting there drops the line end that ffprobe
    // prints after it.
    EXPECT_EQ(probed.output.substr(0, 7), "352,288");
}

// A device that loses one frame in twenty: the writer repeats a picture in
// each gap to keep the clock, and the stop says that many frames were lost
// and that many were put in. One in two hundred lost says neither.
TEST_F(CaptureRecordingTest, FramesTheDeviceLostAreToldAsLostAndInsertedAtTheStop)
{
    for (const auto& [every, warned] : {std::pair{20u, true}, std::pair{200u, false}}) {
        SCOPED_TRACE(every);
        // Both rounds share one sink, so without clearing it the warnings of the first round would
        // be counted again in the second, which expects none.
        sink.Clear();
        CaptureDevices lossy;
        SimulatedAnalogSetup setup;
        setup.dropEvery = every;
        lossy.AddConverter(setup);
        int64_t lost = 0, inserted = 0;
        Run([&](ScriptedCapture& d) {
            d.SetRecordName(Folder().c_str());
            // A title of its own for each round keeps the second recording from meeting the first
            // one's file, which would bring up the question about replacing it.
            d.SetDlgItemText(IDC_CAP_FILE_TITLE, every == 20 ? "Lossy" : "Steady");
            devices.AdvanceMs(1000);
            Click(d, IDC_CAP_RECORD);
            ASSERT_TRUE(Recording(d)) << ::testing::PrintToString(BoxTexts());
            StepMs(8000);
            lost = d.Controller()->GetSyncDroppedFrames();
            inserted = d.Controller()->GetSyncInsertedFrames();
            Click(d, IDC_CAP_STOP);
            EXPECT_FALSE(Recording(d));
        });
        // 8000 ms hold 200 frames, so one in 20 loses about 10 and one in 200 about 1. The margin
        // of 1.5 allows for where the recording starts within the device's count.
        EXPECT_NEAR(double(lost), 200.0 / every, 1.5);
        EXPECT_EQ(inserted, lost) << "each lost picture is repeated in its place";
        size_t told = 0;
        // A box adds at most 1 even if it held both phrases, so the expected 2 means two separate
        // messages, one for lost and one for inserted frames.
        for (const std::string& text : BoxTexts())
            told += text.find("andati persi molti fotogrammi") != std::string::npos ||
                    text.find("sono stati inseriti molti fotogrammi") != std::string::npos;
        EXPECT_EQ(told, warned ? 2u : 0u) << ::testing::PrintToString(BoxTexts());
    }
}

TEST_F(CaptureRecordingTest, TheStartChecksStopAtABadFolderAndAskBeforeReplacingAFile)
{
    devices.AddConverter();
    std::filesystem::create_directory(dir.Path() / "locked");
    Run([&](ScriptedCapture& d) {
        d.SetRecordName((dir.Path() / "missing").string().c_str());
        Click(d, IDC_CAP_RECORD);
        EXPECT_FALSE(Recording(d));
        // The folder is set while it can still be written to, and the permission is taken away
        // afterwards, so it is the click on Record that meets the lock.
        d.SetRecordName((dir.Path() / "locked").string().c_str());
        std::filesystem::permissions(dir.Path() / "locked",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        Click(d, IDC_CAP_RECORD);
        EXPECT_FALSE(Recording(d));
        std::filesystem::permissions(dir.Path() / "locked", std::filesystem::perms::owner_all);

        // A file of the recording's name from before: No keeps it, Yes replaces it.
        d.SetRecordName(Folder().c_str());
        const std::string title = Text(d, IDC_CAP_FILE_TITLE);
        const auto old = std::filesystem::path(Folder()) / (title + ".ZQV");
        WriteFileText(old, "an older recording");
        // The answer has to be queued before the click, because the question is asked and answered
        // while the click is being handled.
        sink.QueueAnswer(IDNO);
        Click(d, IDC_CAP_RECORD);
        EXPECT_FALSE(Recording(d));
        // The old text is 18 characters long, so the same size after No means the file was left
        // alone, and a larger one after Yes means it was written anew.
        EXPECT_EQ(std::filesystem::file_size(old), 18u);
        sink.QueueAnswer(IDYES);
        Click(d, IDC_CAP_RECORD);
        EXPECT_TRUE(Recording(d));
        StepMs(2000);
        Click(d, IDC_CAP_STOP);
        EXPECT_GT(std::filesystem::file_size(old), 18u) << "the new recording in its place";
    });
    const auto texts = BoxTexts();
    // Two refused folders and two questions make four boxes; the recording that follows the Yes
    // must add none.
    ASSERT_EQ(texts.size(), 4u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0], "Path non valido");
    EXPECT_EQ(texts[1], "La directory prescelta è protetta da scrittura.\nImpossibile salvare dati.");
    EXPECT_THAT(texts[2], ::testing::MatchesRegex("il file \n'.*/rec/Registra\\.ZQV' \nesiste già! Sovrascrivere\\?"));
    EXPECT_EQ(texts[3], texts[2]);
}

TEST_F(CaptureRecordingTest, TheEndOfARecordingTouchesOnlyTheFilesItsWriterMade)
{
    devices.AddConverter();
    // Lettered parts of the record name from before: a small one and a large one.
    const auto small = std::filesystem::path(Folder()) / "TakeA.ZQV",
               large = std::filesystem::path(Folder()) / "TakeB.ZQV";
    // The two names look like parts A and B of a recording called "Take", which is the title used
    // below. Two sizes far apart catch a clean-up that goes by size as well as one that goes by
    // name. If either file were gone, file_size would throw and fail the test.
    WriteFileText(small, std::string(100, 's'));
    WriteFileText(large, std::string(5000, 'l'));
    std::vector<std::string> files;
    Run([&](ScriptedCapture& d) {
        d.SetRecordName(Folder().c_str());
        d.SetDlgItemText(IDC_CAP_FILE_TITLE, "Take");
        devices.AdvanceMs(1000);
        Click(d, IDC_CAP_RECORD);
        ASSERT_TRUE(Recording(d));
        StepMs(1000);
        Click(d, IDC_CAP_STOP);
        files = ItemFiles(d, 0);
    });
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(std::filesystem::path(files[0]).filename(), "Take.ZQV");
    EXPECT_EQ(std::filesystem::file_size(small), 100u) << "not deleted";
    EXPECT_EQ(std::filesystem::file_size(large), 5000u);
}

TEST_F(CaptureRecordingTest, ARecordingThroughTheMpegWriterIsHandedOnWithItsFile)
{
    // The folder is set before the dialog opens and put back after Run. A failed ASSERT inside the
    // lambda leaves only the lambda, so the line that puts it back is still reached.
    SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
    devices.AddConverter();
    std::vector<std::string> files;
    Run([&](ScriptedCapture& d) {
        d.SetRecordName(Folder().c_str());
        d.SetDlgItemText(IDC_CAP_FILE_TITLE, "Take");
        const std::vector<std::string> presets = ListTexts(d, IDC_CAP_PRESET);
        // The DVD preset records the device's 48 kHz sound (the VCD one asks for 44.1 kHz).
        const auto mpeg = std::find(presets.begin(), presets.end(), "MPEG-2 (DVD)");
        ASSERT_NE(mpeg, presets.end());
        ::SendMessage(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_PRESET), CB_SETCURSEL, WPARAM(mpeg - presets.begin()), 0);
        // CB_SETCURSEL changes the selection without notifying the parent, so the test sends
        // CBN_SELCHANGE itself; otherwise the dialog would not learn of the new preset.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CAP_PRESET, CBN_SELCHANGE),
                      LPARAM(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_PRESET)));
        devices.AdvanceMs(1000);
        Click(d, IDC_CAP_RECORD);
        ASSERT_TRUE(Recording(d));
        StepMs(1000);
        Click(d, IDC_CAP_STOP);
        files = ItemFiles(d, 0);
    });
    SetModuleLibraryFolder(nullptr);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(std::filesystem::path(files[0]).filename(), "Take.MPG");
    EXPECT_GT(std::filesystem::file_size(files[0]), 0u);
}

// Four hours do not fit a DVD at the encoder's rate: setting the limit asks,
// and so does "Configurazione...", which chooses the preset again with the
// encoder's own rates, for the same limit.
TEST_F(CaptureRecordingTest, ConfiguringTheDiscPresetAsksAgainWhetherTheTimeLimitFits)
{
    SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
    devices.AddConverter();
    // Static, because a lambda stored as a plain function pointer cannot capture a local. It
    // outlives the test, so it is emptied before use in case the test runs more than once in one
    // process.
    static std::vector<std::string> asked;
    asked.clear();
    GetRequesterServices().ShowFlexRequester = [](FlexRequest* request) {
        asked.push_back(request->key ? request->key : "");
        return 2; // "Ignora"
    };
    size_t afterLimit = 0;
    Run([&](ScriptedCapture& d) {
        const std::vector<std::string> presets = ListTexts(d, IDC_CAP_PRESET);
        const auto dvd = std::find(presets.begin(), presets.end(), "MPEG-2 (DVD)");
        ASSERT_NE(dvd, presets.end()) << ::testing::PrintToString(presets);
        HWND list = ::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_PRESET);
        ::SendMessage(list, CB_SETCURSEL, WPARAM(dvd - presets.begin()), 0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CAP_PRESET, CBN_SELCHANGE), LPARAM(list));
        SetDlgItemChecked(&d, IDC_CAP_TIME_LIMIT, true);
        Click(d, IDC_CAP_TIME_LIMIT);
        d.SetDlgItemText(IDC_CAP_TIME_LIMIT_EDIT, "240");
        // Setting the text does not move the focus, so the notification that ends an edit is sent
        // by hand; this is where the 240 minutes are taken in.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CAP_TIME_LIMIT_EDIT, EN_KILLFOCUS),
                      LPARAM(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_TIME_LIMIT_EDIT)));
        // Splits the questions into those asked up to the limit and those from the configuration.
        // One here and two at the end mean that each step asked once, and the equal keys show it
        // was the same question.
        afterLimit = asked.size();
        Click(d, IDC_CAP_CONFIGURE);
    });
    GetRequesterServices().ShowFlexRequester = nullptr;
    SetModuleLibraryFolder(nullptr);
    EXPECT_EQ(afterLimit, 1u) << "four hours asked about, one minute not";
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], asked[0]);
    // Searching backwards from position 0 can only match at the start, so this tests the beginning
    // of the key and leaves its ending open.
    EXPECT_EQ(asked[0].rfind("DONT_SHOW_AGAIN_IDS_CAPTBR_WARN__", 0), 0u) << asked[0];
}

TEST_F(CaptureRecordingTest, AnUnpluggedDeviceEndsTheRecordingWithItsFilesAndTheListIsFilledAgain)
{
    CSimulatedAnalogDevice& converter = devices.AddConverter();
    std::vector<std::string> files;
    Run([&](ScriptedCapture& d) {
        d.SetRecordName(Folder().c_str());
        devices.AdvanceMs(1000);
        Click(d, IDC_CAP_RECORD);
        ASSERT_TRUE(Recording(d));
        StepMs(3000);
        converter.Unplug();
        // Five steps give the dialog time to hear of the loss and act on it before its state is
        // read.
        StepMs(200);
        EXPECT_FALSE(Recording(d));
        files = ItemFiles(d, 0);
        // The converter was the one device added, so nothing is left to list.
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_CAP_VIDEO_DEVICE))->GetCount(), 0)
            << "the list holds what is plugged in now";
    });
    EXPECT_EQ(BoxTexts().front(), "Nessun dispositivo di acquisizione rilevato.\nControlla i collegamenti!");
    ASSERT_EQ(files.size(), 1u);
    // A script that reads the file without error shows that it was properly closed, although the
    // source vanished in the middle of the recording.
    const auto checked = RunPythonScript("export/zqv_check.py", {files[0]});
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
}

TEST_F(CaptureRecordingTest, AnErrorThatStopsTheGraphEndsTheRecordingAndKeepsItsFile)
{
    devices.AddConverter();
    std::vector<std::string> files;
    Run([&](ScriptedCapture& d) {
        d.SetRecordName(Folder().c_str());
        devices.AdvanceMs(1000);
        Click(d, IDC_CAP_RECORD);
        ASSERT_TRUE(Recording(d));
        StepMs(3000);
        IMediaEventSink* events = nullptr;
        ASSERT_EQ(d.Controller()->Graph()->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&events)),
                  S_OK);
        // The event is put in by hand as a failing filter would do it. QueryInterface handed out a
        // reference, so it is released straight after, and the steps that follow let the dialog
        // take the event up.
        events->Notify(EC_ERRORABORT, E_FAIL, 0);
        events->Release();
        StepMs(200);
        EXPECT_FALSE(Recording(d));
        EXPECT_EQ(d.GetRecordedCount(), 1) << "the recording stays offered";
        files = ItemFiles(d, 0);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_RECORD)));
    });
    ASSERT_EQ(files.size(), 1u);
    const auto frames = dir.Path() / "frames";
    std::filesystem::create_directory(frames);
    const auto read = RunPythonScript("tvcapture/zqv_record_frames.py", {files[0], frames.string()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    // 3000 ms at 40 ms a frame are 75 pictures.
    EXPECT_NEAR(double(Numbers(KeyValues(read.output)["numbers"]).size()), 75, 5) << "three seconds of frames";
}

TEST_F(CaptureRecordingTest, ATimeLimitBeyondWhatThePresetsDataRateAllowsIsRefused)
{
    devices.AddConverter();
    int largest = 0;
    Run([&](ScriptedCapture& d) {
        d.SetRecordName(Folder().c_str());
        CapturePresetDescription preset{};
        preset.size = kPresetDescriptionSize;
        preset.index = -1;
        ASSERT_EQ(d.Controller()->GetPresetInfo(&preset), S_OK);
        // The bound is worked out from the preset's own data rate with the dialog's function, so
        // the test follows the preset and needs no fixed number of minutes.
        largest = MaxTimeLimitMinutes(int32_t(preset.dataRate));
        ASSERT_LT(largest, 999) << "a preset whose rate bounds the limit";
        SetDlgItemChecked(&d, IDC_CAP_TIME_LIMIT, true);
        Click(d, IDC_CAP_TIME_LIMIT);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_TIME_LIMIT_EDIT)));
        // One minute more than allowed is the smallest wrong value. Together with the largest
        // allowed one tried below, it pins the bound from both sides.
        d.SetDlgItemText(IDC_CAP_TIME_LIMIT_EDIT, std::to_string(largest + 1).c_str());
        Click(d, IDC_CAP_RECORD);
        EXPECT_FALSE(Recording(d));
        EXPECT_FALSE(IsDlgItemChecked(&d, IDC_CAP_TIME_LIMIT)) << "the limit is switched off";
        // The refusal took the tick away, so the limit has to be switched on again before the
        // second try; without this the recording would start with no limit and prove nothing.
        SetDlgItemChecked(&d, IDC_CAP_TIME_LIMIT, true);
        Click(d, IDC_CAP_TIME_LIMIT);
        d.SetDlgItemText(IDC_CAP_TIME_LIMIT_EDIT, std::to_string(largest).c_str());
        Click(d, IDC_CAP_RECORD);
        EXPECT_TRUE(Recording(d)) << "the largest itself is allowed";
        Click(d, IDC_CAP_STOP);
    });
    const auto texts = BoxTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0],
              "Limite di tempo della registrazione non valido!\nInserisci un numero di minuti compreso tra 1 e " +
                  std::to_string(largest) + "!");
}

TEST_F(CaptureRecordingTest, AWriterThatReportsAFailureEndsTheRecordingWithWhatItWrote)
{
    devices.AddConverter();
    Run([&](ScriptedCapture& d) {
        d.SetRecordName(Folder().c_str());
        devices.AdvanceMs(1000);
        Click(d, IDC_CAP_RECORD);
        ASSERT_TRUE(Recording(d));
        StepMs(1000);
        int32_t fine = 0;
        // Zero leaves the recording running and -1 ends it, although both go through the same
        // call. The end is looked for after some steps, not right after the call. A null pointer
        // is answered with E_POINTER.
        d.SetMode(1020, &fine, 4);
        StepMs(200);
        EXPECT_TRUE(Recording(d)) << "a report without a failure";
        int32_t failed = -1;
        EXPECT_EQ(d.SetMode(1020, &failed, 4), S_OK);
        StepMs(200);
        EXPECT_FALSE(Recording(d));
        EXPECT_EQ(ItemFiles(d, 0).size(), 1u);
        EXPECT_EQ(d.SetMode(1020, nullptr, 4), E_POINTER);
    });
}

// A time zone in which the local clock shows the time of day when the
// second after next begins.
std::string ZoneShowingSoon(int hour, int minute, int second)
{
    // At 12:00:00 UTC with 20:15:00 wanted, the target is 72,900 and the second after next 43,202,
    // so the offset is 29,698 seconds, written as "ZZZ-08:14:58". Adding a day before the
    // remainder keeps it from going negative when the target is earlier in the day than now.
    const long target = hour * 3600L + minute * 60L + second;
    long offset = (target - long((std::time(nullptr) + 2) % 86400) + 86400) % 86400;
    // Offsets past twelve hours are taken the other way round. At 02:00:00 UTC the sum gives
    // 65,698, which becomes -20,702 and the zone "ZZZ+05:45:02"; the local date is then the day
    // before, while the time of day still fits.
    if (offset > 43200)
        offset -= 86400;
    const long magnitude = offset < 0 ? -offset : offset;
    char zone[64];
    // POSIX names the offset west of UTC: "-" is east, ahead of UTC.
    std::snprintf(zone, sizeof zone, "ZZZ%c%02ld:%02ld:%02ld", offset < 0 ? '+' : '-', magnitude / 3600,
                  magnitude / 60 % 60, magnitude % 60);
    return zone;
}

TEST_F(CaptureRecordingTest, ATimedStartBeginsWhenTheClockShowsItsTimeOfDayWhateverTheDate)
{
    devices.AddConverter();
    Run([&](ScriptedCapture& d) {
        d.SetRecordName(Folder().c_str());
        SetDlgItemChecked(&d, IDC_CAP_TIMED_START, true);
        Click(d, IDC_CAP_TIMED_START);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_START_TIME)));
        // A date long past shows that the date in the picker plays no part: a start that compared
        // it as well would never fire or fire at once.
        SYSTEMTIME chosen{};
        chosen.wYear = 2001, chosen.wMonth = 2, chosen.wDay = 3;
        chosen.wHour = 20, chosen.wMinute = 15, chosen.wSecond = 0;
        ::SendMessage(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_START_TIME), DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&chosen));
        // The zone is made last, since its two seconds run on the real clock and would be used up
        // by the set-up above. It stays in force to the end of the lambda, so GetLocalTime below
        // reads the same shifted clock.
        const ScopedTimeZone zone(ZoneShowingSoon(20, 15, 0));
        StepMs(200);
        EXPECT_FALSE(Recording(d)) << "20:14:58 or 59 still";
        ASSERT_TRUE(WaitUntil([&] {
            StepMs(40);
            return Recording(d);
        }));
        SYSTEMTIME now{};
        GetLocalTime(&now);
        // The comparison is exact, so the recording must have begun, and been noticed, within the
        // very second that the picker showed.
        EXPECT_EQ(now.wHour * 3600 + now.wMinute * 60 + now.wSecond, 20 * 3600 + 15 * 60) << "started on time";
        EXPECT_FALSE(IsDlgItemChecked(&d, IDC_CAP_TIMED_START)) << "a timed start fires once";
        Click(d, IDC_CAP_STOP);
    });
}

TEST_F(CaptureRecordingTest, ARecordingGoesOnWithThirtyMegabytesLeftAndStopsWithTwentyFour)
{
    devices.AddConverter();
    constexpr uint64_t kMiB = 1 << 20;
    // The code inside reports through its returned text, and an empty one means success. The
    // comparison at the end turns it into the test's result, with the reason as its message.
    const std::string failure = InPrivateMounts([&]() -> std::string {
        // A small volume of its own is mounted over the recording folder, so its free space can be
        // set without filling the real disk. This has to happen before the dialog is given the
        // folder.
        if (mount("none", Folder().c_str(), "tmpfs", 0, "size=96m") != 0)
            return "no tmpfs";
        if (!LeaveFreeOnVolume(Folder(), 30 * kMiB))
            return "could not fill the volume";
        std::string found;
        Run([&](ScriptedCapture& d) {
            d.SetRecordName(Folder().c_str());
            devices.AdvanceMs(1000);
            Click(d, IDC_CAP_RECORD);
            // Each check stores its reason and leaves the lambda in one statement, so the first
            // thing to go wrong is the one reported.
            if (!Recording(d))
                return void(found = "no recording");
            StepMs(1000);
            if (!Recording(d))
                return void(found = "stopped with 30 MiB left");
            // Takes away a further 6 MiB or so while the recording runs, so the shortage has to be
            // noticed by the running check and not by the one at the start.
            if (!LeaveFreeOnVolume(Folder(), 24 * kMiB))
                return void(found = "could not fill the volume further");
            StepMs(200);
            if (Recording(d) || ::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_STOP)))
                return void(found = "still recording with 24 MiB left");
            if (ItemFiles(d, 0).size() != 1)
                return void(found = "the recording so far is not kept");
        });
        const auto texts = BoxTexts();
        // The message is looked at only if nothing failed before, so that an earlier reason is not
        // overwritten. The last box is compared, as the interruption must be the latest thing
        // told.
        if (found.empty() &&
            (texts.empty() || texts.back() != "Spazio su hard disk insufficiente! Registrazione interrotta!\n"))
            found = "no disk-full message";
        return found;
    });
    EXPECT_EQ(failure, "");
}

} // namespace
