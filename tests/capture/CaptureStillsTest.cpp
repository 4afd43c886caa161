// Still pictures from the capture dialog's preview of the simulated
// converter: "Snapshot!" in the video kind, and the single-frame kind's
// pictures with their lengths, the interval and the set's limit. A grab
// waits for the device's next frame, so a second thread steps the clocks
// while the dialog waits.
#include "capture/CaptureDlgControls.h"
#include "capture/StillPictures.h"

#include "tests/support/CaptureDialogFixture.h"

#include "core/SettingsServices.h"
#include "model/DocumentServices.h"
#include "tvcapture/CountryLookup.h"
#include "tvcapture/DirectShowController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

using namespace tev::test;

namespace {

// The defaults remain when nothing could be read, and the empty format then fails a comparison
// with "JPEG".
struct StillFacts {
    std::string format;
    int width = 0, height = 0;
    uint32_t frame = 0;
};

StillFacts ReadStill(const std::string& path)
{
    // The script prints four words: format, width, height and the number of the simulated frame
    // the picture shows. That number lets a test tell when the picture was taken.
    const auto read = RunPythonScript("tvcapture/still_frame_number.py", {path});
    StillFacts facts;
    std::istringstream(read.output) >> facts.format >> facts.width >> facts.height >> facts.frame;
    return facts;
}

class CaptureStillsTest : public CaptureDialogFixture {
protected:
    std::string Folder() const { return (dir.Path() / "rec").string(); }
    void SetUp() override
    {
        CaptureDialogFixture::SetUp();
        std::filesystem::create_directories(Folder());
    }
    static void Click(CWnd& dialog, int id)
    {
        // The message goes straight to the dialog and returns once its handler has finished. It
        // does not pass through the button, so a disabled or hidden button would not hold it back;
        // the tests check those states separately.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog.GetSafeHwnd(), id)));
    }
    // The action on this thread while another one steps the clocks by frames.
    void WhileStepping(const std::function<void()>& action)
    {
        // Shared by both threads, hence atomic: the stepper reads it while this thread writes it.
        std::atomic<bool> done{false};
        std::thread stepper([&] {
            while (!done) {
                // One frame at 25 a second lasts 40 ms. How many steps fall within an action
                // depends on the scheduler, so tests can give a lower bound for a frame number but
                // not an exact value.
                devices.AdvanceMs(40);
                std::this_thread::yield();
            }
        });
        action();
        // Must come before the join, which would otherwise wait for a loop that does not end.
        done = true;
        stepper.join();
    }
    // The record item's one file and its end word.
    static std::pair<std::string, uint32_t> Picture(CCaptureDlg& dialog, int index)
    {
        RecordItem* item = nullptr;
        // A missing item, or one with no file or several, gives an empty path and zero, which then
        // fails the caller's comparison.
        if (!dialog.GetRecordedItem(index, &item) || item->PhysFiles().GetCount() != 1)
            return {};
        return {item->PhysFiles().GetHead()->path, item->end};
    }
    static void SelectFrameLength(CCaptureDlg& dialog, int framesPerPicture)
    {
        auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_CAP_FRAME_LENGTH));
        // The entry is found by its item data, not by its text. If no entry matches, the selection
        // stays as it was.
        for (int i = 0; i < list->GetCount(); ++i)
            if (int(list->GetItemData(i)) == framesPerPicture)
                list->SetCurSel(i);
    }
};

TEST_F(CaptureStillsTest, SnapshotWritesAJpegOfTheFrameShownAndAddsItAsAPicture)
{
    devices.AddConverter();
    Run([&](ScriptedCapture& d) {
        d.SetRecordName(Folder().c_str());
        devices.AdvanceMs(2000);
        ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_SNAPSHOT)));
        WhileStepping([&] { Click(d, IDC_CAP_SNAPSHOT); });
        ASSERT_EQ(d.GetRecordedCount(), 1) << ::testing::PrintToString(BoxTexts());
        RecordItem* item = nullptr;
        ASSERT_TRUE(d.GetRecordedItem(0, &item));
        EXPECT_TRUE(d.IsItemRecorded(item));
        const auto [path, end] = Picture(d, 0);
        EXPECT_EQ(std::filesystem::path(path).filename(), "Registra.jpg");
        const StillFacts facts = ReadStill(path);
        EXPECT_EQ(facts.format, "JPEG");
        // The 2000 ms before the press are 50 frames of 40 ms, so a lower number would mean an old
        // picture.
        EXPECT_GE(facts.frame, 50u) << "not a frame from before the press";
        CString title;
        d.GetDlgItemText(IDC_CAP_FILE_TITLE, title);
        EXPECT_STREQ(title.GetString(), "Registra1") << "the next picture's name";
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_RECORD))) << "idle again";
    });
}

TEST_F(CaptureStillsTest, TheConvertersRecordButtonTakesAStillOncePerPressWhileNothingRecords)
{
    // Only the ORVEX converters have the remote-control module.
    for (const auto& [ids, served] : {std::pair{CaptureDevices::kConverterIds, true},
                                      std::pair{"VID_1B80&PID_E34B", true}, std::pair{"VID_0CCD&PID_0096", false}}) {
        SCOPED_TRACE(ids);
        CSimulatedAnalogDevice& device = devices.AddConverter({}, {}, CaptureDevices::kConverterName, ids);
        // This press must not produce a picture: the first poll below is made without a new press
        // and is expected to count 0.
        device.PressRecordButton(); // before the preview: no press since the last poll
        std::vector<int> counts;
        Run([&](ScriptedCapture& d) {
            d.SetRecordName(Folder().c_str());
            devices.AdvanceMs(1000);
            // With a served converter the six polls give 0, 1, 1, 2, 3, 3: a press counts once, a
            // poll without one adds nothing, and two presses in a row give two pictures.
            for (bool press : {false, true, false, true, true, false}) {
                if (press)
                    device.PressRecordButton();
                // The poll is sent by hand instead of waiting for the timer. The clocks must run
                // meanwhile, as a poll that finds a press waits for a frame.
                WhileStepping([&] { d.SendMessage(WM_TIMER, CAPTURE_TIMER_METERS); });
                counts.push_back(d.GetRecordedCount());
            }
        });
        const std::vector<int> expected = served ? std::vector<int>{0, 1, 1, 2, 3, 3} : std::vector<int>(6, 0);
        EXPECT_EQ(counts, expected);
        device.Unplug();
    }
}

TEST_F(CaptureStillsTest, APictureLastsItsFramesAtTheProgramsRateOrWithoutAFlagAtTheProjects)
{
    devices.AddConverter();
    // Static, so that the lambda can read it without a capture and the value outlives this test
    // body along with the installed service.
    static uint32_t s_flags = 0;
    GetSettingsServices().GetWord = [](SettingWord word) { return word == SettingWord::FactorsFlags ? s_flags : 0u; };
    GetDocumentServices().GetProjectFrameRate = [] { return 30.0; };
    GetDocumentServices().GetProjectSampleRate = [] { return int32_t(48000); };
    // The length is cut to whole samples only after multiplying: for NTSC 48000 x 0.0333667 x 4 =
    // 6406.4 gives 6406, whereas cutting per frame would give 1601 x 4 = 6404.
    const struct {
        uint32_t flags;
        int frames;
        uint32_t samples;
    } cases[] = {
        {PROGRAM_FLAG_PAL, 4, 7680},  // 48000 x 0.04 x 4
        {PROGRAM_FLAG_NTSC, 4, 6406}, // 48000 x 0.0333667 x 4
        {0, 4, 6400},                 // the project's 30 frames a second
        {PROGRAM_FLAG_PAL, 16, 30720},
    };
    Run(
        [&](ScriptedCapture& d) {
            d.SetRecordName(Folder().c_str());
            devices.AdvanceMs(1000);
            int index = 0;
            for (const auto& c : cases) {
                s_flags = c.flags;
                SelectFrameLength(d, c.frames);
                WhileStepping([&] { Click(d, IDC_CAP_CAPTURE_FRAME); });
                ASSERT_EQ(d.GetRecordedCount(), ++index) << ::testing::PrintToString(BoxTexts());
                // Index 0 is the newest picture, so each round looks at the one it has just taken.
                EXPECT_EQ(Picture(d, 0).second, c.samples) << "flags " << c.flags << ", " << c.frames << " frames";
            }
        },
        CAPTURE_KIND_SINGLE_FRAME);
}

TEST_F(CaptureStillsTest, TheIntervalTakesAPictureAtThePressAndTheNextAfterFourTicks)
{
    devices.AddConverter();
    GetDocumentServices().GetProjectSampleRate = [] { return int32_t(44100); };
    std::vector<std::pair<std::string, uint32_t>> pictures;
    Run(
        [&](ScriptedCapture& d) {
            d.SetRecordName(Folder().c_str());
            devices.AdvanceMs(1000);
            SelectFrameLength(d, kIntervalPicture);
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_CAPTURE_FRAME)));
            // The box is ticked by hand first, because the message sent by Click does not toggle
            // it; the handler then finds it ticked.
            SetDlgItemChecked(&d, IDC_CAP_TIME_LIMIT, true);
            Click(d, IDC_CAP_TIME_LIMIT);
            d.SetDlgItemText(IDC_CAP_TIME_LIMIT_EDIT, "3");
            WhileStepping([&] { Click(d, IDC_CAP_INTERVAL); });
            EXPECT_EQ(d.GetRecordedCount(), 1) << "the first picture at the press";
            EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_INTERVAL))) << "running";
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_TIME_LIMIT)))
                << "the interval can be left";
            EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_CAPTURE_FRAME))) << "its stop button";
            std::vector<int> counts;
            for (int tick = 0; tick < 8; ++tick) {
                // Ticks are sent one by one, so the result does not depend on real time. The
                // picture at the press is followed by the next ones on ticks 4 and 8.
                WhileStepping([&] { d.SendMessage(WM_TIMER, CAPTURE_TIMER_INTERVAL); });
                counts.push_back(d.GetRecordedCount());
            }
            EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 2, 2, 2, 2, 3})) << "a picture on every fourth tick";
            // The button that takes single pictures in the other lengths ends the interval here.
            Click(d, IDC_CAP_CAPTURE_FRAME);
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_INTERVAL))) << "stopped";
            // Runs from the highest index down, which is from the oldest picture to the newest.
            for (int i = d.GetRecordedCount() - 1; i >= 0; --i)
                pictures.push_back(Picture(d, i));
        },
        CAPTURE_KIND_SINGLE_FRAME);
    ASSERT_EQ(pictures.size(), 3u);
    // The length comes from the typed seconds and the project's rate, 3 x 44100 = 132300, and not
    // from a number of frames.
    for (const auto& picture : pictures)
        EXPECT_EQ(picture.second, 132300u) << "three seconds at 44100 Hz";
}

TEST_F(CaptureStillsTest, ASetTakesPicturesUpToOneThousandAndOneAndRefusesTheNext)
{
    devices.AddConverter();
    Run(
        [&](ScriptedCapture& d) {
            d.SetRecordName(Folder().c_str());
            devices.AdvanceMs(1000);
            while (d.GetRecordedCount() < kMaxPicturesPerSet) {
                // Empty items are enough, since the limit counts entries and not files; this
                // avoids a thousand real grabs.
                auto* earlier = new RecordItem;
                d.RecordItems().AddItem(earlier);
                earlier->Release();
            }
            WhileStepping([&] { Click(d, IDC_CAP_CAPTURE_FRAME); });
            // With the list exactly at the constant one more picture is still accepted; only a
            // count above it is refused.
            EXPECT_EQ(d.GetRecordedCount(), kMaxPicturesPerSet + 1);
            EXPECT_TRUE(BoxTexts().empty());
            // The clocks run here too, so that a picture taken by mistake would show up as a wrong
            // count instead of leaving the dialog waiting for a frame.
            WhileStepping([&] { Click(d, IDC_CAP_CAPTURE_FRAME); });
            EXPECT_EQ(d.GetRecordedCount(), kMaxPicturesPerSet + 1);
        },
        CAPTURE_KIND_SINGLE_FRAME);
    const auto texts = BoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0],
              "Hai raggiunto il numero massimo di immagini per un set!\n"
              "Chiudi questa finestra per importare le immagini nell'arrangiamento.\n"
              "Per altre immagini apri ancora la finestra di dialogo!");
}

TEST_F(CaptureStillsTest, AnIntervalOutsideOneTo999SecondsIsRefusedAndSwitchedOff)
{
    devices.AddConverter();
    Run(
        [&](ScriptedCapture& d) {
            d.SetRecordName(Folder().c_str());
            // The values next to the allowed range on both sides, and an empty field.
            for (const char* typed : {"0", "1000", ""}) {
                // Ticked again in each round, because the refusal before has switched it off.
                SetDlgItemChecked(&d, IDC_CAP_TIME_LIMIT, true);
                Click(d, IDC_CAP_TIME_LIMIT);
                d.SetDlgItemText(IDC_CAP_TIME_LIMIT_EDIT, typed);
                // No clocks are stepped: the refusal comes before any frame is asked for, so
                // nothing has to wait.
                Click(d, IDC_CAP_INTERVAL);
                EXPECT_FALSE(IsDlgItemChecked(&d, IDC_CAP_TIME_LIMIT)) << typed;
                EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_TIME_LIMIT_EDIT))) << typed;
            }
            EXPECT_EQ(d.GetRecordedCount(), 0);
        },
        CAPTURE_KIND_SINGLE_FRAME);
    const auto texts = BoxTexts();
    // One message for each of the three refused entries.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0],
              "Intervallo di registrazione non valido!\nInserisci un numero di secondi compreso tra 1 e 999!");
}

} // namespace
