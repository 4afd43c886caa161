// Mixdowns through the play engine into wave files, read back by python's
// wave module and soxi; the numbered mixdown names and the mute and solo
// states saved and brought back.
#include "ModelFixture.h"
#include "TestSupport.h"
#include "ToneArrangement.h"
#include "audio/MixKernels.h"
#include "audio/Mixdown.h"
#include "audio/OutputRecording.h"
#include "audio/PlayUnit.h"
#include "audio/SampleBase.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "audio/RequesterServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class MixdownTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        BuildDitherTable(1, 0.0);
    }
    tev::test::TempDir temp;
};

std::string Field(const std::string& json, const std::string& key)
{
    const size_t at = json.find("\"" + key + "\": ");
    return at == std::string::npos
               ? ""
               : json.substr(at + key.size() + 4, json.find_first_of(",}", at) - at - key.size() - 4);
}

TEST_F(MixdownTest, AnArrangementRendersIntoAWaveFileInStereoOrMono)
{
    // Silence, then a 440 Hz tone from 0.25 s to 0.5 s of one second (at the
    // master's -6 dB); the tone's first value is its zero crossing.
    ToneArrangement a(2, 48000, 48000);
    a.AddTone(0, 12000, 24000, 440.0);
    const std::string path = temp / "mix.wav";
    ASSERT_EQ(MixdownToWaveFile(&a.project, path.c_str(), 48000, false, -1), 1);
    const std::string report = tev::test::RunPythonScript("export/wavcheck.py", {path}).output;
    EXPECT_EQ(Field(report, "channels"), "2") << report;
    EXPECT_EQ(Field(report, "frames"), "48000") << report;
    EXPECT_NE(report.find("\"peak\": [15000, 15000], \"runs\": [12001, 23999]"), std::string::npos) << report;
    EXPECT_EQ(tev::test::RunCommand({"soxi", "-s", path}).output, "48000\n");

    // From a start and in mono: the left channel of the same mix.
    const std::string mono = temp / "mono.wav";
    ASSERT_EQ(MixdownToWaveFile(&a.project, mono.c_str(), 24000, true, 6000), 1);
    const std::string monoReport = tev::test::RunPythonScript("export/wavcheck.py", {mono}).output;
    EXPECT_EQ(Field(monoReport, "channels"), "1") << monoReport;
    EXPECT_EQ(Field(monoReport, "frames"), "24000") << monoReport;
    EXPECT_NE(monoReport.find("\"peak\": [15000], \"runs\": [6001, 17999]"), std::string::npos) << monoReport;
    // The range and play mode come back.
    EXPECT_EQ(a.project.RangeInfo.ri_Left, 0);
    EXPECT_EQ(a.project.RangeInfo.ri_Right, 0);
    EXPECT_EQ(a.project.pi_PlayMode, 0);
    // Without a frame rate nothing is rendered.
    a.project.pi_FrameRate = 0.0;
    EXPECT_EQ(MixToOpenWaveFile(&a.project, reinterpret_cast<HMMIO>(1), "", 100, false, -1), 0);
}

// A mixdown cancelled half way holds less than was asked for: it is no
// mixdown, and the caller must not take the cut file for one.
TEST_F(MixdownTest, ACancelledRenderFailsTheMixdown)
{
    ToneArrangement a(2, 48000, 48000);
    a.AddTone(0, 0, 48000, 440.0);
    const std::string path = temp / "cut.wav";
    const auto saved = GetRequesterServices().ProgressSetPos;
    GetRequesterServices().ProgressSetPos = [](int64_t position, int64_t, int64_t) { return position >= 3 ? 1 : 0; };
    const int result = MixdownToWaveFile(&a.project, path.c_str(), 48000, false, -1);
    GetRequesterServices().ProgressSetPos = saved;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(a.project.RangeInfo.ri_Right, 0) << "the range comes back also after a cancel";
}

TEST_F(MixdownTest, MixNamesAreNumberedPastTheTakenOnes)
{
    tev::test::WriteFileText(temp.Path() / "S0.HDP", "");
    tev::test::WriteFileText(temp.Path() / "S1.HDP", "");
    char name[64] = "S.HDP";
    ASSERT_TRUE(MakeUniqueMixName(name, sizeof name, temp.Path().c_str()));
    EXPECT_STREQ(name, "S2.HDP");
}

TEST_F(MixdownTest, MuteAndSoloAreSavedForcedAndBroughtBack)
{
    ToneArrangement a(3, 48000, 1000);
    SampleInfo* t0 = a.tracks[0].get();
    SampleInfo* t1 = a.tracks[1].get();
    t0->si_Flags |= SI_TRACK_SOLO;
    t1->si_Flags |= SI_MUTED;
    SaveTrackMuteSolo(&a.project);
    MuteAllTracks(&a.project);
    ClearAllSolo(&a.project);
    for (const auto& t : a.tracks)
        EXPECT_EQ(t->si_Flags & (SI_MUTED | SI_TRACK_SOLO), SI_MUTED);
    RestoreTrackMuteSolo(&a.project, true);
    EXPECT_EQ(t0->si_Flags & (SI_MUTED | SI_TRACK_SOLO), SI_TRACK_SOLO);
    EXPECT_EQ(t1->si_Flags & (SI_MUTED | SI_TRACK_SOLO), SI_MUTED);
    EXPECT_EQ(a.tracks[2]->si_Flags & (SI_MUTED | SI_TRACK_SOLO), 0u);
    EXPECT_EQ(t0->si_OverviewState & 0x16, 0); // forgotten
}

// The play output appended to "MixToFile.wv": only for a project that asks
// for it, never on a nearly full drive, closed into a wave file that soxi
// reads and handed to the host.
TEST_F(MixdownTest, ThePlayOutputIsRecordedWhileTheProjectAsksForIt)
{
    std::snprintf(SampleBase->ssb_HDDirectory, sizeof SampleBase->ssb_HDDirectory, "%s", temp.Path().c_str());
    ProjektInfo project{};
    project.pi_Periods = 44100;
    PlayUnit unit{};
    unit.pu_Project = &project;
    unit.pu_Channels = 2;
    unit.pu_SampleRate = 44100;
    static int64_t s_free;
    s_free = 1 << 30;
    SetOutputRecordingFreeSpace([](const char*) { return s_free; });
    static std::string s_kept;
    static ProjektInfo* s_keptProject;
    s_kept.clear();
    s_keptProject = nullptr;
    GetAudioEngineServices().KeepOutputRecording = [](const char* path, ProjektInfo* played) {
        s_kept = path;
        s_keptProject = played;
    };

    ASSERT_EQ(StartOutputRecording(&project, &unit, false), 0);
    EXPECT_TRUE(IsOutputRecording());
    const std::vector<int16_t> buffer(2 * 1000, 1234);
    const auto bytes = static_cast<int32_t>(buffer.size() * 2);
    WriteOutputRecording(&unit, buffer.data(), bytes); // the project does not ask
    project.pi_Flags |= PI_FLAG_OUTPUT_RECORDING;
    WriteOutputRecording(&unit, buffer.data(), bytes);
    s_free = bytes + OUTPUT_RECORDING_RESERVE; // no room beyond the reserve
    WriteOutputRecording(&unit, buffer.data(), bytes);
    s_free = bytes + OUTPUT_RECORDING_RESERVE + 1;
    WriteOutputRecording(&unit, buffer.data(), bytes);
    FinishOutputRecording();
    EXPECT_FALSE(IsOutputRecording());
    const std::string path = (temp.Path() / "MixToFile.wv").string();
    EXPECT_EQ(s_kept, path);
    EXPECT_EQ(s_keptProject, &project);
    // soxi takes the type from the name.
    const std::string wave = temp / "recording.wav";
    std::filesystem::copy_file(path, wave);
    EXPECT_EQ(tev::test::RunCommand({"soxi", "-s", wave}).output, "2000\n");
    EXPECT_EQ(tev::test::RunCommand({"soxi", "-r", wave}).output, "44100\n");

    // A folder that cannot take the file: refused, nothing open.
    std::snprintf(SampleBase->ssb_HDDirectory, sizeof SampleBase->ssb_HDDirectory, "%s",
                  (temp.Path() / "missing").c_str());
    EXPECT_EQ(StartOutputRecording(&project, &unit, false), -1);
    EXPECT_FALSE(IsOutputRecording());
    GetAudioEngineServices().KeepOutputRecording = nullptr;
    SetOutputRecordingFreeSpace(nullptr);
}

} // namespace
