#include "TestSupport.h"

#include "import/CdTrackCopy.h"

#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"
#include "platform/cdda/CdAudio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using tev::test::RunCommand;
using tev::test::RunPythonScript;

// A BIN/CUE image stands in for the drive: two audio tracks of sox tones,
// each padded to whole sectors; the raw PCM of track 2 is kept to compare.
class CdTrackCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tev::test::IsolateUserFolders(temp.Path());
        previousSink = SetUiSink(&sink);
        std::vector<std::vector<char>> tracks;
        for (const auto& [name, seconds, frequency] :
             {std::tuple{"one.raw", "0.5", "440"}, {"two.raw", "1.2", "997"}}) {
            const std::string raw = temp / name;
            EXPECT_EQ(RunCommand({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed", "-t", "raw", raw,
                                  "synth", seconds, "sine", frequency})
                          .exitCode,
                      0);
            std::ifstream in(raw, std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            bytes.resize((bytes.size() + CD_AUDIO_SECTOR_BYTES - 1) / CD_AUDIO_SECTOR_BYTES * CD_AUDIO_SECTOR_BYTES);
            std::ofstream(raw, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
            tracks.push_back(bytes);
        }
        std::ofstream bin(temp / "disc.bin", std::ios::binary);
        for (const auto& t : tracks)
            bin.write(t.data(), std::streamsize(t.size()));
        const size_t secondStart = tracks[0].size() / CD_AUDIO_SECTOR_BYTES;
        char index[40];
        std::snprintf(index, sizeof index, "%02zu:%02zu:%02zu", secondStart / 75 / 60, secondStart / 75 % 60,
                      secondStart % 75);
        std::ofstream(temp / "disc.cue") << "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                         << "  TRACK 02 AUDIO\n    INDEX 01 " << index << "\n";
        SetCdDriveSource('E', (temp / "disc.cue").c_str());
        SetCDCopyView(nullptr);
    }
    void TearDown() override
    {
        SetCdDriveSource('E', nullptr);
        SetCDCopyView(nullptr);
        SetUiSink(previousSink);
    }
    int32_t CopyTrack(int32_t track, const std::string& wav)
    {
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
    EXPECT_EQ(RunPythonScript("import/compare_wave_pcm.py", {wav, temp / "two.raw", "2", "0"}).output,
              "channels=2 rate=44100 frames=52920 reference=52920 equal=1\n");
    EXPECT_EQ(view.events, (std::vector<std::string>{"show Copia della traccia del CD Nr. 2", "hide"}));
    EXPECT_EQ(view.lastPercent, "100.0 %");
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
    EXPECT_EQ(view.events.back(), "hide");
    ShowCDCopyError(result);
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Azione interrotta dall'utente!");
}

TEST_F(CdTrackCopyTest, MissingDrivesTracksAndDiscsGiveTheirCodes)
{
    EXPECT_EQ(CopyCDTrack('Q' - 'A', 1, nullptr, 0), DAC_ERR_NOT_READY); // no such drive
    EXPECT_EQ(CopyTrack(9, temp / "none.wav"), DAC_ERR_SECTOR_NOT_FOUND);
    SetCdDriveSource('E', (temp / "gone.cue").c_str());
    EXPECT_EQ(CopyTrack(1, temp / "none.wav"), DAC_ERR_NO_CD);
    ShowCDCopyError(DAC_ERR_NOT_READY);
    ShowCDCopyError(99); // no text: nothing shown
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Errore DAC: Unità non pronta!");
}

} // namespace
