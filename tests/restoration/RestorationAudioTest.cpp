// The compound's engine on real files: sox makes and converts the WAVs, the
// engine runs them buffer by buffer, numpy checks what came out.
#include "CompoundStage.h"
#include "TestSupport.h"
#include "dsp/RealFft.h"
#include "restoration/SegmentEngine.h"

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

// The noise print of one signal: the mean magnitude of the lead's segments,
// folded with the engine's own analysis window, as a learned print holds it.
void LearnPrintFromLead(CompoundStage& stage, const std::vector<float>& lead, float* print)
{
    const SegState& s = *stage.Engine().wo2;
    const int32_t N = s.N, h = s.halfAnalysis;
    std::vector<double> sum(static_cast<size_t>(N / 2));
    std::vector<float> buffer(static_cast<size_t>(N) + 2);
    int segments = 0;
    for (int32_t c = h; c + h < static_cast<int32_t>(lead.size()); c += s.hop, ++segments) {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        for (int32_t k = 0; k <= 2 * h; ++k)
            buffer[static_cast<size_t>((c - h + k) % N)] += s.analysisWindow[k] * lead[static_cast<size_t>(c - h + k)];
        RealFftInPlace(buffer, N);
        for (int32_t i = 0; i < N / 2; ++i)
            sum[static_cast<size_t>(i)] += std::hypot(buffer[static_cast<size_t>(2 * i)],
                                                      buffer[static_cast<size_t>(2 * i + 1)]);
    }
    for (int32_t i = 0; i < N / 2; ++i)
        print[i] = static_cast<float>(sum[static_cast<size_t>(i)] / segments);
}

// The print of a mono file's first second, for a stage that then starts
// its stream again: a first buffer sets the engine up, so the print uses
// its windows.
void LearnPrintOfLead(CompoundStage& stage, const std::string& wav, const tev::test::TempDir& dir)
{
    std::vector<int16_t> warm(4096, 0);
    stage.Process(warm.data(), 4096, WavFormat{false, 1}.Flags());
    ASSERT_EQ(
        RunCommand({"sox", wav, "-t", "raw", "-e", "floating-point", "-b", "32", dir / "lead.raw", "trim", "0", "1"})
            .exitCode,
        0);
    std::vector<float> lead = ReadRaw<float>(dir / "lead.raw");
    for (float& v : lead)
        v *= 32768.0f;
    LearnPrintFromLead(stage, lead, stage.Engine().m_pNoisePrint->m_afReference);
    stage.fx.ResetDenoiserPasses();
}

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

// Harmonic bursts under white and pink noise: against a print of the noise
// lead the denoiser lowers the floor in the gaps about as far as sox's
// noise reduction does, and keeps the bursts at least as well.
TEST(RestorationAudio, DenoiserCleansAboutAsFarAsSox)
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
    stage.Denoiser()->SetParameterValueById(0, 40); // strength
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

// A print of hum (50 Hz and its harmonics) at mix 40: the hum lines drop by
// 20 dB and more and a tone beside them stays. (The camcorder shaping keeps
// only the print's peak bins at full weight, and a print of mean magnitudes
// spreads each line over its neighbours: with it the lines drop by 1 dB.)
TEST(RestorationAudio, DenoiserRemovesHumLines)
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
