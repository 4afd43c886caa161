// The compound's engine on real files: sox makes and converts the WAVs, the
// engine runs them buffer by buffer, numpy checks what came out.
#include "CompoundStage.h"
#include "KeptServiceTables.h"
#include "ModelFixture.h"
#include "TestSupport.h"
#include "WaveProject.h"
#include "restoration/DspDynamicsOld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

using tev::test::RunCommand;
using tev::test::RunPythonScript;

namespace {

struct WavFormat {
    bool isFloat;
    int channels;
    std::vector<std::string> SoxArgs() const
    {
        return {"-r", "44100",
                "-c", std::to_string(channels),
                "-e", isFloat ? "floating-point" : "signed-integer",
                "-b", isFloat ? "32" : "16"};
    }
    int Flags() const { return 4 | (channels == 2 ? 2 : 0) | (isFloat ? 1 : 0); }
};

template <typename Sample>
std::vector<Sample> ReadRaw(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Sample> values(bytes.size() / sizeof(Sample));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(Sample));
    return values;
}

template <typename Sample>
void WriteRaw(const std::string& path, const std::vector<Sample>& values)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(values.data()),
               static_cast<std::streamsize>(values.size() * sizeof(Sample)));
}

// Runs a WAV through a compound stage in buffers of 4096 frames.
template <typename Sample>
void RunFile(CompoundStage& stage, const WavFormat& f, const std::string& in, const std::string& out,
             const tev::test::TempDir& dir)
{
    std::vector<std::string> toRaw = {"sox", in, "-t", "raw"};
    for (const std::string& a : f.SoxArgs())
        toRaw.push_back(a);
    toRaw.push_back(dir / "in.raw");
    ASSERT_EQ(RunCommand(toRaw).exitCode, 0);
    std::vector<Sample> values = ReadRaw<Sample>(dir / "in.raw");
    const size_t chunk = 4096 * static_cast<size_t>(f.channels);
    for (size_t at = 0; at < values.size(); at += chunk)
        stage.Process(values.data() + at, static_cast<int32_t>(std::min(chunk, values.size() - at)), f.Flags());
    WriteRaw(dir / "out.raw", values);
    std::vector<std::string> toWav = {"sox", "-t", "raw"};
    for (const std::string& a : f.SoxArgs())
        toWav.push_back(a);
    toWav.push_back(dir / "out.raw");
    toWav.push_back(out);
    ASSERT_EQ(RunCommand(toWav).exitCode, 0);
}

void ProcessFile(CompoundStage& stage, const WavFormat& f, const std::string& in, const std::string& out,
                 const tev::test::TempDir& dir)
{
    if (f.isFloat)
        RunFile<float>(stage, f, in, out, dir);
    else
        RunFile<int16_t>(stage, f, in, out, dir);
}

std::string MakeWav(const tev::test::TempDir& dir, const WavFormat& f, const std::vector<std::string>& synth)
{
    const std::string path = dir / "source.wav";
    std::vector<std::string> argv = {"sox", "-R", "-n"};
    for (const std::string& a : f.SoxArgs())
        argv.push_back(a);
    argv.push_back(path);
    argv.insert(argv.end(), synth.begin(), synth.end());
    return RunCommand(argv).exitCode == 0 ? path : std::string();
}

// Learns the print of a mono file's first second through the analysis
// engine of the stage's denoiser, as the noise prints do. The learning
// fills the denoiser's channel prints; a mono stream's pass reads the
// engine's own reference curve, so that takes the first channel's print.
void LearnPrintOfLead(CompoundStage& stage, const std::string& wav, const tev::test::TempDir& dir)
{
    ASSERT_EQ(
        RunCommand({"sox", wav, "-t", "raw", "-e", "signed-integer", "-b", "16", dir / "lead.raw", "trim", "0", "1"})
            .exitCode,
        0);
    WaveProject lead(ReadRaw<int16_t>(dir / "lead.raw"));
    {
        CDspDynamicsOld analysis(stage.Denoiser());
        analysis.StartAnalysis();
        analysis.AnalyseSample(&lead.project, 0, 2048);
    }
    std::copy_n(stage.Parameters().GetDenoiserBuffer("NBQKanal1"), 1024, stage.Engine().m_pNoisePrint->m_afReference);
    stage.fx.ResetDenoiserPasses();
}

// The denoiser's tests learn their print from a wave project in the model.
struct LearnedPrintTest : ModelFixture {
    KeptServiceTables kept;
};

bool ToolsPresent() { return tev::test::OnPath("sox"); }

} // namespace

// sox-made tones under noise in every format, through a neutral stage
// (the members off, or the denoiser at mix 0): the output is the input
// delayed by the latency, within one 16-bit step.
TEST(RestorationAudio, NeutralStageDelaysFilesByTheLatency)
{
    if (!ToolsPresent())
        GTEST_SKIP() << "sox is needed";
    struct Case {
        WavFormat format;
        int32_t quality;
        bool denoiserAtMixZero;
    };
    const Case cases[] = {
        {{false, 1}, 2, false}, {{false, 2}, 2, false}, {{true, 1}, 2, false}, {{true, 2}, 2, true},
        {{false, 2}, 4, true},  {{true, 1}, 6, false},  {{false, 1}, 8, true}, {{false, 2}, 2, true},
    };
    for (const Case& c : cases) {
        tev::test::TempDir dir;
        const std::string in = MakeWav(dir, c.format, {"synth", "3", "sine", "440", "whitenoise", "gain", "-6"});
        ASSERT_FALSE(in.empty());
        CompoundStage stage(c.quality);
        if (c.denoiserAtMixZero) {
            stage.Denoiser()->SwitchOn(true);
            stage.Denoiser()->SetParameterValueById(1, 0);
            std::vector<float> print(1024, 3000.0f);
            std::copy(print.begin(), print.end(), stage.Parameters().GetDenoiserBuffer("NBQKanal1"));
            std::copy(print.begin(), print.end(), stage.Parameters().GetDenoiserBuffer("NBQKanal2"));
            std::copy(print.begin(), print.end(), stage.Engine().m_pNoisePrint->m_afReference);
        }
        ProcessFile(stage, c.format, in, dir / "out.wav", dir);
        const auto r = RunPythonScript("restoration/check_restoration.py",
                                       {"unity", in, dir / "out.wav", std::to_string(GetLatency(c.quality, 2048))});
        EXPECT_EQ(r.exitCode, 0) << "quality " << c.quality << ", float " << c.format.isFloat << ", channels "
                                 << c.format.channels << "\n"
                                 << r.output;
    }
}

// Harmonic bursts under white and pink noise: against the print learned
// from the noise lead the denoiser lowers the floor in the gaps about as far
// as sox's noise reduction does, and keeps the bursts at least as well.
TEST_F(LearnedPrintTest, DenoiserCleansAboutAsFarAsSox)
{
    if (!ToolsPresent())
        GTEST_SKIP() << "sox is needed";
    tev::test::TempDir dir;
    ASSERT_EQ(
        RunPythonScript("restoration/check_restoration.py", {"make", dir / "clean.wav", dir / "noisy.wav"}).exitCode,
        0);
    const WavFormat mono16{false, 1};
    CompoundStage stage;
    LearnPrintOfLead(stage, dir / "noisy.wav", dir);
    stage.Denoiser()->SwitchOn(true);
    stage.Denoiser()->SetParameterValueById(0, 50); // strength, the default
    stage.Denoiser()->SetParameterValueById(1, 40); // no dry share
    // Harmonic tones and broadband noise: neither the speech smoothing nor
    // the camcorder hum shaping.
    stage.Denoiser()->SetParameterValueById(27, 0);
    stage.Denoiser()->SetParameterValueById(26, 0); // broadband noise, no camcorder hum
    ProcessFile(stage, mono16, dir / "noisy.wav", dir / "ours.wav", dir);
    // Beside sox's noise reduction with its own profile of the lead.
    ASSERT_EQ(RunCommand({"sox", dir / "noisy.wav", "-n", "trim", "0", "1", "noiseprof", dir / "noise.prof"}).exitCode,
              0);
    ASSERT_EQ(RunCommand({"sox", dir / "noisy.wav", dir / "sox.wav", "noisered", dir / "noise.prof", "0.21"}).exitCode,
              0);
    const auto r = RunPythonScript("restoration/check_restoration.py",
                                   {"denoise", dir / "clean.wav", dir / "noisy.wav", dir / "ours.wav", dir / "sox.wav",
                                    "44100", std::to_string(GetLatency(2, 2048))});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::cout << r.output;
}

// A print of hum (50 Hz and its harmonics) learned from its lead, at mix
// 40: the hum lines drop by 20 dB and more and a tone beside them stays.
// (With the camcorder shaping on, which keeps only the print's peak bins at
// full weight, the lines of this print drop by less than 2 dB.)
TEST_F(LearnedPrintTest, DenoiserRemovesHumLines)
{
    if (!ToolsPresent())
        GTEST_SKIP() << "sox is needed";
    tev::test::TempDir dir;
    ASSERT_EQ(RunPythonScript("restoration/check_restoration.py", {"make_hum", dir / "hum.wav"}).exitCode, 0);
    const WavFormat mono16{false, 1};
    CompoundStage stage;
    LearnPrintOfLead(stage, dir / "hum.wav", dir);
    stage.Denoiser()->SwitchOn(true);
    stage.Denoiser()->SetParameterValueById(1, 40);
    stage.Denoiser()->SetParameterValueById(27, 0); // a tone: no speech smoothing
    stage.Denoiser()->SetParameterValueById(26, 0);
    ProcessFile(stage, mono16, dir / "hum.wav", dir / "out.wav", dir);
    const auto r = RunPythonScript("restoration/check_restoration.py",
                                   {"hum", dir / "hum.wav", dir / "out.wav", std::to_string(GetLatency(2, 2048))});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::cout << r.output;
}

// Hiss at -50 dBFS under a tone: the dehisser takes the hiss above 5 kHz
// down and leaves the tone's level.
TEST(RestorationAudio, DehisserLowersTheHissAndKeepsTheTone)
{
    if (!ToolsPresent())
        GTEST_SKIP() << "sox is needed";
    tev::test::TempDir dir;
    const WavFormat mono16{false, 1};
    // A tone at -12 dBFS and hiss at about -50 dBFS, mixed to one channel.
    const std::string in = dir / "source.wav";
    ASSERT_EQ(RunCommand({"sox", "-R", "-r", "44100", "-c", "2", "-n", "-c", "1", "-b", "16", in, "synth", "4", "sine",
                          "1000", "whitenoise", "remix", "1v0.25,2v0.0055"})
                  .exitCode,
              0);
    ASSERT_FALSE(in.empty());
    CompoundStage stage;
    stage.Dehisser()->SwitchOn(true);
    stage.Dehisser()->SetParameterValueById(0, 50); // strength
    stage.Dehisser()->SetParameterValueById(1, 30); // the least dry share
    ProcessFile(stage, mono16, in, dir / "out.wav", dir);
    const auto r = RunPythonScript("restoration/check_restoration.py",
                                   {"dehiss", in, dir / "out.wav", std::to_string(GetLatency(2, 2048)), "1000"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::cout << r.output;
}
