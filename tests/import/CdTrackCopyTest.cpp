/*
 * These tests copy a track from a disc image on drive E: into a wave file and check samples,
 * progress reports, cancelling and error codes. One group calls CopyCDTrack, mostly with a view
 * that records what it is told. The other runs the copy on the real progress window and looks at
 * its pixels during the job. Both build the image with MakeDiscImage, which also leaves the raw
 * samples to compare with. The view is a global setting, so each fixture starts by clearing it.
 */
#include "ConfigTestFixture.h"
#include "DialogScripts.h"
#include "TestSupport.h"

#include "import/CdTrackCopy.h"
#include "import/CopyDlg.h"

#include "core/HeadlessUiSink.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "core/UiSink.h"
#include "platform/cdda/CdAudio.h"
#include "platform/user/Compositor.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using tev::test::RunCommand;
using tev::test::RunPythonScript;

// A BIN/CUE image in `temp` stands in for drive E: two audio tracks of
// sox tones, each padded to whole sectors; the raw PCM of track 2 stays as
// two.raw to compare.
void MakeDiscImage(const tev::test::TempDir& temp)
{
    std::vector<std::vector<char>> tracks;
    for (const auto& [name, seconds, frequency] : {std::tuple{"one.raw", "0.5", "440"}, {"two.raw", "1.2", "997"}}) {
        const std::string raw = temp / name;
        EXPECT_EQ(RunCommand({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed", "-t", "raw", raw,
                              "synth", seconds, "sine", frequency})
                      .exitCode,
                  0);
        std::ifstream in(raw, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Rounds up to whole sectors with silence. Half a second is 88200 bytes, or 37.5 sectors
        // of 2352, and becomes 38; 1.2 seconds are exactly 90.
        bytes.resize((bytes.size() + CD_AUDIO_SECTOR_BYTES - 1) / CD_AUDIO_SECTOR_BYTES * CD_AUDIO_SECTOR_BYTES);
        // The padded bytes replace the raw file, so that it equals what a copy of the whole track
        // gives.
        std::ofstream(raw, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        tracks.push_back(bytes);
    }
    std::ofstream bin(temp / "disc.bin", std::ios::binary);
    for (const auto& t : tracks)
        bin.write(t.data(), std::streamsize(t.size()));
    // Track 2 begins where track 1 ends, at sector 38, written as 00:00:38 with 75 sectors to a
    // second.
    const size_t secondStart = tracks[0].size() / CD_AUDIO_SECTOR_BYTES;
    char index[40];
    std::snprintf(index, sizeof index, "%02zu:%02zu:%02zu", secondStart / 75 / 60, secondStart / 75 % 60,
                  secondStart % 75);
    std::ofstream(temp / "disc.cue") << "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                     << "  TRACK 02 AUDIO\n    INDEX 01 " << index << "\n";
    SetCdDriveSource('E', (temp / "disc.cue").c_str());
}

class CdTrackCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tev::test::IsolateUserFolders(temp.Path());
        previousSink = SetUiSink(&sink);
        MakeDiscImage(temp);
        SetCDCopyView(nullptr);
    }
    void TearDown() override
    {
        SetCdDriveSource('E', nullptr);
        SetCDCopyView(nullptr);
        // The sink is a member and goes with the fixture, so the earlier one must be back before
        // that.
        SetUiSink(previousSink);
    }
    int32_t CopyTrack(int32_t track, const std::string& wav)
    {
        // The writer ends with this function, so the wave file is finished before a test reads it.
        CFormatSave writer(nullptr, 0, wav.c_str(), false);
        return CopyCDTrack('E' - 'A', track, &writer, 0);
    }

    tev::test::TempDir temp;
    HeadlessUiSink sink;
    IUiSink* previousSink = nullptr;
};

// Records what the copy shows; cancels at the given progress step.
struct RecordingView : ICDCopyView {
    void Show(const char* caption) override { events.push_back(std::string("show ") + caption); }
    void Hide() override { events.push_back("hide"); }
    void SetProgress(int32_t, const char* text) override
    {
        lastPercent = text;
        // Steps count from 1, so the default -1 is never reached and the copy runs to its end.
        if (++steps == cancelAt)
            cancelled = true;
    }
    void SetIndicator(int indicator, bool on) override
    {
        if (on)
            indicators |= 1 << indicator;
    }
    void AddLine(const char*) override {}
    void PumpMessage() override { ++pumped; }
    bool IsCancelled() const override { return cancelled; }

    std::vector<std::string> events;
    std::string lastPercent;
    int steps = 0, cancelAt = -1, indicators = 0, pumped = 0;
    bool cancelled = false;
};

TEST_F(CdTrackCopyTest, ACopiedTrackHoldsTheImagesPcm)
{
    RecordingView view;
    SetCDCopyView(&view);
    SetCDCopyCaption("Copia della traccia del CD Nr. 2");
    const std::string wav = temp / "track2.wav";
    ASSERT_EQ(CopyTrack(2, wav), 0);
    // 90 sectors of 588 frames are 52920.
    EXPECT_EQ(RunPythonScript("import/compare_wave_pcm.py", {wav, temp / "two.raw", "2", "0"}).output,
              "channels=2 rate=44100 frames=52920 reference=52920 equal=1\n");
    EXPECT_EQ(view.events, (std::vector<std::string>{"show Copia della traccia del CD Nr. 2", "hide"}));
    EXPECT_EQ(view.lastPercent, "100.0 %");
    // The value 7 means that indicators 0, 1 and 2 were each lit at least once.
    EXPECT_EQ(view.indicators, 7);
    EXPECT_GT(view.pumped, 10);
}

TEST_F(CdTrackCopyTest, CancelStopsTheCopyWithTheUserAbortMessage)
{
    RecordingView view;
    view.cancelAt = 2;
    SetCDCopyView(&view);
    const int32_t result = CopyTrack(2, temp / "cancelled.wav");
    EXPECT_EQ(result, DAC_ERR_USER_ABORT);
    // The view has to be hidden on a cancelled copy too, not just on a finished one.
    EXPECT_EQ(view.events.back(), "hide");
    ShowCDCopyError(result);
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Azione interrotta dall'utente!");
}

TEST_F(CdTrackCopyTest, MissingDrivesTracksAndDiscsGiveTheirCodes)
{
    // The null writer shows that the drive is looked up before the writer is needed.
    EXPECT_EQ(CopyCDTrack('Q' - 'A', 1, nullptr, 0), DAC_ERR_NOT_READY); // no such drive
    EXPECT_EQ(CopyTrack(9, temp / "none.wav"), DAC_ERR_SECTOR_NOT_FOUND);
    // The drive is still declared, but its image is missing: that counts as a drive without a
    // disc, not as a missing drive.
    SetCdDriveSource('E', (temp / "gone.cue").c_str());
    EXPECT_EQ(CopyTrack(1, temp / "none.wav"), DAC_ERR_NO_CD);
    ShowCDCopyError(DAC_ERR_NOT_READY);
    ShowCDCopyError(99); // no text: nothing shown
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Errore DAC: Unità non pronta!");
}

// The progress window, with the program's skin.
class CopyDialogTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        // The skin has to be in the program's folder before the control classes that draw with it
        // are registered.
        std::filesystem::create_directory_symlink(tev::test::SourceDir() + "/resources/skin", m_dir / "prog/Bitmaps");
        RegisterSkinnedControlClasses();
        MakeDiscImage(m_dir);
        SetCDCopyView(nullptr);
    }
    void TearDown() override
    {
        SetCdDriveSource('E', nullptr);
        InstalledProgramTest::TearDown();
    }
};

COLORREF ScreenAt(CWnd* control, int x, int y)
{
    RECT r;
    control->GetWindowRect(&r);
    // A negative x counts from the right edge, so -4 is four pixels inside it whatever the
    // control's width. The colour comes from the composed screen, so it is what a user would see
    // there.
    return ComposeScreen().ColorAt(r.left + (x < 0 ? r.right - r.left + x : x), r.top + y);
}

// The program's copy job on its progress window; in the second block's
// write step it looks at the window and then presses Annulla, which a
// later message step of the job delivers.
class PressingCancel : public CMyDAC {
public:
    PressingCancel(CBaseCD* cd, CBaseWave* wave, const TTrackList& track, CCopyDlg* dialog)
        : CMyDAC(cd, wave, CCDAdress{track.startAddress}, CCDAdress{track.length}, dialog), m_dialog(dialog)
    {
    }
    COLORREF barLit = 0, barUnlit = 0, writeLamp = 0, readLamp = 0;
    std::string percent, caption;

protected:
    void OnWriteStart() override
    {
        CMyDAC::OnWriteStart();
        // At the second write one block is done, so the bar is partly lit and the percentage is no
        // longer zero.
        if (++m_writes != 2)
            return;
        // Delivers waiting paint messages; without this the pixels could show an earlier state of
        // the window.
        tev::test::Pump();
        CWnd* bar = m_dialog->GetDlgItem(IDC_PGCOUNTER);
        // At 30 percent the bar's left end is lit and its right end is not, so one probe at each
        // end tells the two colours.
        barLit = ScreenAt(bar, 4, 6);
        barUnlit = ScreenAt(bar, -4, 6);
        writeLamp = ScreenAt(m_dialog->GetDlgItem(IDC_CBWRITE), 3, 3);
        readLamp = ScreenAt(m_dialog->GetDlgItem(IDC_CBREAD), 3, 3);
        CString text;
        m_dialog->GetDlgItemText(IDC_STPERCENT, text);
        percent = text.GetString();
        m_dialog->GetWindowText(text);
        caption = text.GetString();
        tev::test::Screenshot(m_dialog->m_hWnd, "cd-copy");
        // Posted and not sent: the click waits in the queue until the job handles messages, as a
        // user's click would, and does not cancel inside this write step.
        m_dialog->GetDlgItem(IDCANCEL)->PostMessage(BM_CLICK);
    }

private:
    CCopyDlg* m_dialog;
    int m_writes = 0;
};

TEST_F(CopyDialogTest, TheWindowShowsTheCopyAndAnnullaStopsIt)
{
    CMapDrive map(1);
    TDriveInfo info;
    ASSERT_TRUE(map.GetInfo(FindCDDriveEntry(map, 'E' - 'A', 0), &info));
    CSCSICD drive(info);
    TTrackList track;
    // The number must be set before ReadTrackInfo, which looks the track up by it and fills in the
    // start and length that the job takes below.
    track.trackNumber = 2;
    ASSERT_TRUE(drive.ReadTrackInfo(track));
    CFormatSave writer(nullptr, 0, (m_dir / "cancelled.wav").c_str(), false);
    CCopyDlg dialog;
    SetCDCopyCaption("Copia della traccia del CD Nr. 2");
    PressingCancel job(&drive, &writer, track, &dialog);
    job.Copy();

    EXPECT_EQ(job.Lasterror, DAC_ERR_USER_ABORT);
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_EQ(job.caption, "Copia della traccia del CD Nr. 2");
    EXPECT_EQ(job.percent, "30.0 %") << "one block of 27 sectors of 90 copied";
    EXPECT_EQ(job.barLit, RGB(64, 132, 214)) << "the bar lit from the left";
    EXPECT_EQ(job.barUnlit, RGB(44, 52, 68));
    EXPECT_EQ(job.writeLamp, RGB(236, 176, 48)) << "writing";
    EXPECT_EQ(job.readLamp, RGB(190, 194, 204)) << "not reading";
    ASSERT_TRUE(dialog.GetSafeHwnd());
    // The window is hidden but not destroyed, so its cancelled state can still be asked for after
    // the job.
    EXPECT_FALSE(dialog.IsWindowVisible()) << "hidden at the copy's end";
}

TEST_F(CopyDialogTest, ACopyWithoutAViewRunsOnTheWindow)
{
    const std::string wav = m_dir / "track2.wav";
    {
        CFormatSave writer(nullptr, 0, wav.c_str(), false);
        // SetUp left no view set, so CopyCDTrack has to bring up its own progress window.
        ASSERT_EQ(CopyCDTrack('E' - 'A', 2, &writer, 0), 0);
    }
    EXPECT_EQ(RunPythonScript("import/compare_wave_pcm.py", {wav, m_dir / "two.raw", "2", "0"}).output,
              "channels=2 rate=44100 frames=52920 reference=52920 equal=1\n");
}

} // namespace
