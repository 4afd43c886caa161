// Arrangements exported to wave files and read back by python's wave
// module, soxi and ffprobe; the WAV module's formats, per-channel files and
// the rules of its interfaces.
#include "ExportFixture.h"

#include "core/File.h"

#include <gtest/gtest.h>

#include <array>

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

std::string Tool(const std::vector<std::string>& argv)
{
    const auto r = tev::test::RunCommand(argv);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

class WavExportTest : public ExportFixture {};

TEST_F(WavExportTest, TonesAndSilencesLandWhereTheArrangementHasThem)
{
    // Silence, a 440 Hz tone on track 0, silence, a 1 kHz tone on track 1.
    ToneArrangement a(2, 48000, 96000);
    a.AddTone(0, 12000, 24000, 440.0);
    a.AddTone(1, 48000, 60000, 1000.0);
    IZQVideoExport* module = WavModule(2, 48000);
    const std::string path = temp / "mix.wav";
    ExportParams p = Job(&a.project, module, path);
    CExport front;
    ASSERT_EQ(front.Export(&p), S_OK);
    module->Release();

    int32_t count = 0;
    ASSERT_EQ(front.GetOutputFileCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    int64_t start = -1, length = -1;
    ASSERT_EQ(front.GetExportRange(&start, &length), S_OK);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 60000); // the last object's end

    const WaveReport w = ReadWave(path);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.rate, 48000);
    EXPECT_EQ(w.frames, 60000); // to the sample
    ASSERT_EQ(w.first.size(), 2u);
    EXPECT_NEAR(w.first[0], 12000, 3);
    EXPECT_NEAR(w.first[1], 12000, 3);
    const std::vector<long> runs = JsonList(tev::test::RunPythonScript("export/wavcheck.py", {path}).output, "runs");
    ASSERT_EQ(runs.size(), 4u); // two stretches of sound
    EXPECT_NEAR(runs[0], 12000, 3);
    EXPECT_NEAR(runs[1], 24000, 40);
    EXPECT_NEAR(runs[2], 48000, 3);
    EXPECT_NEAR(runs[3], 60000, 40);
    EXPECT_NEAR(w.peak[0], 15000, 60); // the master's -6 dB

    const auto fmt = tev::test::RunPythonScript("export/fmtcheck.py", {path});
    EXPECT_EQ(fmt.output, "fmt 16 1 2 48000 192000 4 16\ndata 240000\n");
    EXPECT_EQ(Tool({"soxi", "-c", path}), "2\n");
    EXPECT_EQ(Tool({"soxi", "-r", path}), "48000\n");
    EXPECT_EQ(Tool({"soxi", "-s", path}), "60000\n");
    EXPECT_EQ(Tool({"ffprobe", "-v", "error", "-show_entries", "stream=channels,sample_rate,duration_ts", "-of",
                    "csv=p=0", path}),
              "48000,2,60000\n");
}

TEST_F(WavExportTest, AProjectAt44100ExportedAt48000KeepsLengthAndPitch)
{
    ToneArrangement a(1, 44100, 44100);
    a.AddTone(0, 0, 44100, 1000.0);
    IZQVideoExport* module = WavModule(2, 48000);
    const std::string path = temp / "resampled.wav";
    ExportParams p = Job(&a.project, module, path);
    CExport front;
    ASSERT_EQ(front.Export(&p), S_OK);
    module->Release();

    const WaveReport w = ReadWave(path);
    EXPECT_EQ(w.rate, 48000);
    EXPECT_EQ(w.frames, 48000); // one second at the export rate, exactly
    EXPECT_NEAR(w.crossings, 1000, 1);
}

TEST_F(WavExportTest, OneChannelTakesTheMeanOrTheChosenSide)
{
    // A tone on the left only.
    ToneArrangement a(1, 48000, 48000);
    a.AddTone(0, 0, 24000, 500.0, 30000.0, 0.0);
    struct Case {
        uint64_t side;
        long peak; // the master's -6 dB, and the mean halves again
    };
    for (const Case& c : {Case{0, 7500}, Case{JOB_MONO_LEFT, 15000}, Case{JOB_MONO_RIGHT, 0}}) {
        SCOPED_TRACE(c.side);
        const std::string path = temp / "mono.wav";
        IZQVideoExport* module = WavModule(1, 48000);
        ExportParams p = Job(&a.project, module, path);
        p.ep_ullFlags |= c.side;
        CExport front;
        ASSERT_EQ(front.Export(&p), S_OK);
        module->Release();
        const WaveReport w = ReadWave(path);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.frames, 24000);
        EXPECT_NEAR(w.peak[0], c.peak, 60);
    }
}

TEST_F(WavExportTest, SixChannelsWriteOneExtensibleFivePointOneFile)
{
    const std::string path = temp / "surround.wav";
    IZQVideoExport* module = WavModule(6, 48000);
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 6, 48000, 48000 * 12, 12, 16, 0};
    ASSERT_EQ(module->InitWriter(path.c_str(), nullptr, 0, &format, 0), S_OK);
    std::vector<int16_t> frames(6 * 4800);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<int16_t>(1000 * (i % 6 + 1));
    uint32_t written = 0;
    ASSERT_EQ(module->WriteAudioBuffer(TIME_FORMAT_SAMPLES, 0, frames.data(), 4800, &written, 0), S_OK);
    EXPECT_EQ(written, 4800u * 12);
    ASSERT_EQ(module->CloseWriter(), S_OK);
    module->Release();

    const auto fmt = tev::test::RunPythonScript("export/fmtcheck.py", {path});
    ASSERT_EQ(fmt.exitCode, 0) << fmt.output;
    EXPECT_EQ(fmt.output,
              "fmt 40 65534 6 48000 576000 12 16\n"
              "ext 16 0x3f 0100000000001000800000aa00389b71\n"
              "data 57600\n");
    EXPECT_EQ(Tool({"ffprobe", "-v", "error", "-show_entries", "stream=channels,channel_layout,duration_ts", "-of",
                    "csv=p=0", path}),
              "6,5.1,4800\n");
}

TEST_F(WavExportTest, AFileNear4GiBTakesTheLastFrameItsHeaderCanCount)
{
    // The RIFF size counts the header after its own field (36 bytes with the
    // PCM format chunk, 60 with the extensible one) and the samples. Nearly
    // 4 GiB go to a sink that keeps nothing, from pages never touched.
    constexpr size_t kBuffer = 0x7FFFFFF8; // the most one write can take
    void* pages = mmap(nullptr, kBuffer, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    const struct {
        WORD channels;
        uint64_t header;
    } rows[] = {{2, 36}, {6, 60}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.channels);
        IZQVideoExport* module = WavModule(row.channels, 48000);
        const WORD block = static_cast<WORD>(row.channels * 2);
        const WAVEFORMATEX format{WAVE_FORMAT_PCM, row.channels, 48000, 48000u * block, block, 16, 0};
        ASSERT_EQ(module->InitWriter("/dev/null", nullptr, 0, &format, 0), S_OK);
        uint64_t left = (0xFFFFFFFFull - row.header) / block;
        while (left > 0) {
            const auto frames = static_cast<uint32_t>(std::min<uint64_t>(left, kBuffer / block));
            ASSERT_EQ(module->WriteAudioBuffer(TIME_FORMAT_SAMPLES, 0, pages, frames, nullptr, 0), S_OK);
            left -= frames;
        }
        EXPECT_EQ(module->WriteAudioBuffer(TIME_FORMAT_SAMPLES, 0, pages, 1, nullptr, 0), E_FAIL)
            << "one frame more than the RIFF size can count";
        EXPECT_EQ(module->CloseWriter(), S_OK) << "both sizes fit their 32 bits";
        module->Release();
    }
    munmap(pages, kBuffer);
}

TEST_F(WavExportTest, PerChannelFilesAreMonoAndNamedByTheirExtensionOnly)
{
    // The folder's name ends in ".wav" too: only the file's extension goes.
    const std::filesystem::path folder = temp.Path() / "takes.wav";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "mix.WAV").string();
    // A sample project the user keeps beside the second channel's name.
    const std::string kept = (folder / "mix_2.HDP").string();
    std::ofstream(kept) << "user project";

    IZQVideoExport* module = WavModule(6, 48000, 1);
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 6, 48000, 48000 * 12, 12, 16, 0};
    std::vector<int16_t> frames(6 * 1000);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<int16_t>(1000 * (i % 6 + 1));
    for (int run = 0; run < 2; ++run) { // the second export through the same module works too
        SCOPED_TRACE(run);
        ASSERT_EQ(module->InitWriter(path.c_str(), nullptr, 0, &format, 0), S_OK);
        // A companion file made of a channel file while it was written.
        const std::string made = (folder / "mix_3.H0").string();
        std::ofstream(made) << "overview";
        uint32_t written = 0;
        ASSERT_EQ(module->WriteAudioBuffer(TIME_FORMAT_SAMPLES, 0, frames.data(), 1000, &written, 0), S_OK);
        EXPECT_EQ(written, 6u * 2000);
        ASSERT_EQ(module->CloseWriter(), S_OK);
        EXPECT_FALSE(std::filesystem::exists(made));
        EXPECT_TRUE(std::filesystem::exists(kept));
        for (int c = 1; c <= 6; ++c) {
            const WaveReport w = ReadWave((folder / ("mix_" + std::to_string(c) + ".wav")).string());
            EXPECT_EQ(w.channels, 1);
            EXPECT_EQ(w.frames, 1000);
            EXPECT_EQ(w.peak[0], 1000 * c);
            EXPECT_EQ(tev::test::RunPythonScript("export/fmtcheck.py",
                                                 {(folder / ("mix_" + std::to_string(c) + ".wav")).string()})
                          .output,
                      "fmt 16 1 1 48000 96000 2 16\ndata 2000\n");
        }
    }
    module->Release();
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "takes_1.wav"));
}

TEST_F(WavExportTest, ModuleRules)
{
    IZQVideoExport* module = WavModule(2, 44100);
    const std::string path = temp / "rules.wav";
    const WAVEFORMATEX stereo{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};

    // Interfaces: exactly the module, its state, its settings and IUnknown.
    void* found = nullptr;
    for (const IID* iid : {&IID_IUnknown, &IID_IZQVideoExport, &IID_IZQStatus, &IID_IZQExportSettings}) {
        EXPECT_EQ(module->QueryInterface(*iid, &found), S_OK);
        static_cast<IUnknown*>(found)->Release();
    }
    EXPECT_EQ(module->QueryInterface(IID_IZQExportFileSplitter, &found), E_NOINTERFACE);
    EXPECT_EQ(found, nullptr);

    // The state blob.
    IZQStatus* status = nullptr;
    ASSERT_EQ(module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status)), S_OK);
    uint64_t size = 0;
    EXPECT_EQ(status->GetStatus(nullptr, nullptr, 0), E_POINTER);
    EXPECT_EQ(status->GetStatus(nullptr, &size, 0), S_OK);
    EXPECT_EQ(size, 12u);
    const uint32_t blob[3] = {6, 48000, 1};
    ASSERT_EQ(status->SetStatus(blob, 12, 0), S_OK);
    uint32_t back[3] = {};
    EXPECT_EQ(status->GetStatus(back, &size, 0), S_OK);
    EXPECT_EQ(std::memcmp(back, blob, 12), 0);
    size = 11;
    EXPECT_EQ(status->GetStatus(back, &size, 0), E_INVALIDARG);
    EXPECT_EQ(status->SetStatus(nullptr, 12, STATUS_FLAG_RESET), E_FAIL);
    EXPECT_EQ(status->SetStatusContext(nullptr), E_NOTIMPL);
    // A preset from a file is held to what the module writes; the state
    // stays as it was (the 20-byte preset that overflowed GetFormatInfo).
    for (const auto& damaged : {std::array<uint32_t, 3>{0x7FFFFFFF, 0x7FFFFFFF, 0},
                                std::array<uint32_t, 3>{0, 48000, 0}, std::array<uint32_t, 3>{9, 48000, 0},
                                std::array<uint32_t, 3>{2, 0xFFFFFFFF, 0}, std::array<uint32_t, 3>{2, 999, 0}}) {
        EXPECT_EQ(status->SetStatus(damaged.data(), 12, 0), E_INVALIDARG) << damaged[0] << " " << damaged[1];
        EXPECT_EQ(status->GetStatus(back, &(size = 12), 0), S_OK);
        EXPECT_EQ(std::memcmp(back, blob, 12), 0);
    }
    const uint32_t two[3] = {2, 44100, 0};
    ASSERT_EQ(status->SetStatus(two, 12, 0), S_OK);
    status->Release();

    FormatInfo info = MakeFormatInfo(1);
    ASSERT_EQ(module->GetFormatInfo(&info, nullptr), S_OK);
    EXPECT_EQ(info.vsi_Mask, 0x1CBu); // whatever was asked
    EXPECT_EQ(info.vsi_ExportKind, EXPORT_KIND_WAV);
    EXPECT_EQ(info.vsi_Caps, VSI_CAP_AUDIO_ONLY);
    EXPECT_STREQ(info.vsi_Description, "WAV Export");
    EXPECT_STREQ(info.vsi_Extension, "wav");
    EXPECT_EQ(info.vsi_nAvgBytesPerSec, 176400u);

    // Formats the module refuses.
    struct Refused {
        WAVEFORMATEX format;
        HRESULT result;
    };
    const Refused refused[] = {
        {{WAVE_FORMAT_PCM, 2, 44100, 88200, 2, 8, 0}, E_INVALIDARG},   // 8 bits
        {{WAVE_FORMAT_PCM, 2, 44100, 264600, 6, 24, 0}, E_INVALIDARG}, // 24 bits
        {{WAVE_FORMAT_PCM, 3, 44100, 264600, 6, 16, 0}, E_INVALIDARG}, // three channels
        {{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0}, E_INVALIDARG},  // not the module's channels
    };
    for (const Refused& r : refused)
        EXPECT_EQ(module->InitWriter(path.c_str(), nullptr, 0, &r.format, 0), r.result);
    EXPECT_EQ(module->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(path));

    // The measuring pass writes nothing.
    int16_t samples[8] = {};
    ASSERT_EQ(module->InitWriter(path.c_str(), nullptr, 0, &stereo, WRITER_FLAG_MEASURING), S_OK);
    EXPECT_EQ(module->WriteAudioBuffer(TIME_FORMAT_SAMPLES, 0, samples, 4, nullptr, WRITER_FLAG_MEASURING), S_OK);
    EXPECT_FALSE(std::filesystem::exists(path));

    // An open output refuses a second open; a write that would pass the
    // 32-bit sizes of the header is refused before anything is written.
    ASSERT_EQ(module->InitWriter(path.c_str(), nullptr, 0, &stereo, 0), S_OK);
    EXPECT_EQ(module->InitWriter(path.c_str(), nullptr, 0, &stereo, 0), E_FAIL);
    EXPECT_EQ(module->WriteAudioBuffer(TIME_FORMAT_SAMPLES, 0, samples, 0x40000000u, nullptr, 0), E_FAIL);
    EXPECT_EQ(module->WriteAudioBuffer(TIME_FORMAT_SAMPLES, 0, samples, 4, nullptr, 0), S_OK);
    EXPECT_EQ(module->WriteProprietaryData(0, 0, nullptr, 0, 0), E_NOTIMPL);
    EXPECT_EQ(module->SetAudioFormat(&stereo, 0), E_FAIL);
    ASSERT_EQ(module->CloseWriter(), S_OK);
    EXPECT_EQ(ReadWave(path).frames, 4);
    module->Release();
}

} // namespace
