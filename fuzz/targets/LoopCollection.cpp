// The loop collection walked whole, as the song wizard and the explorer's
// loop pages walk it: the input is a style folder's "BPM.inf" (tempo,
// harmony table and instrument lists), then after "--files--\n" the loop
// files of the collection, a path below its root on each line (a folder
// ends in "/"; the shipped style's layout without any). Each file is a
// short wave; each "BPM.inf" named holds the input's. Every collection,
// style, substyle, loop and variant is asked for, each loop found back
// from its path, laid in the harmony of a movie, and its tempo read.
#include "FuzzInput.h"
#include "LoaderSetting.h"
#include "ProgramSetting.h"

#include "music/CDTarniskInfo.h"
#include "music/FileInfo.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr size_t kMostFiles = 64;
constexpr int kDeepest = 5;
constexpr const char* kShippedLayout =
    "Bass/Bass1.wav\nBass/Bass4.wav\nBass/Bass5.wav\nDrums/Groove1.wav\n"
    "Drums/Break1.wav\nHarmony/Chords1.wav\nHarmony/Chords4.wav\n"
    "Harmony/Chords5.wav\nMelody/Hook1.wav\nMelody/Lead1.wav\n";

const fs::path& Collection()
{
    static const fs::path root = tev::fuzz::Scratch() / "loops";
    return root;
}

// 100 ms of 8-bit mono silence at 8 kHz.
std::string ShortWave()
{
    const uint32_t samples = 800;
    std::string wave = "RIFF____WAVEfmt ";
    const auto put = [&wave](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wave += char((value >> (8 * i)) & 0xFF);
    };
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(8000, 4);
    put(8000, 4);
    put(1, 2);
    put(8, 2);
    wave += "data";
    put(samples, 4);
    wave.append(samples, char(0x80));
    const uint32_t riff = uint32_t(wave.size() - 8);
    for (int i = 0; i < 4; ++i)
        wave[size_t(4 + i)] = char((riff >> (8 * i)) & 0xFF);
    return wave;
}

void LayOut(const fs::path& style, std::string_view bpm, std::string_view files)
{
    std::error_code ec;
    fs::create_directories(style, ec);
    tev::fuzz::WriteFileBytes(style / "BPM.inf", bpm);
    static const std::string wave = ShortWave();
    tev::fuzz::LayOutListing(
        style, files.empty() ? std::string_view(kShippedLayout) : files, kMostFiles, kDeepest,
        [&](const fs::path& file) { return file.filename() == "BPM.inf" ? bpm : std::string_view(wave); });
}

void WalkLoop(CCDTarniskInfo& info, ProjektInfo* movie, int style, int substyle, int loop)
{
    std::string path;
    (void)info.GetLoopName(style, substyle, loop, &path);
    for (int v = 0; v < info.GetVariantCount(style, substyle, loop); ++v) {
        WIN32_FIND_DATA* entry = nullptr;
        (void)info.GetVariantFileName(style, substyle, loop, v, &entry);
        (void)info.GetVariantName(style, substyle, loop, v);
    }
    for (int p = 0; p < info.GetPitchVariantCount(style, substyle, loop, false); ++p)
        (void)info.GetVariantPitch(style, substyle, loop, p);
    (void)info.GetLoopFileCount(style, substyle, loop);
    WIN32_FIND_DATA* entry = nullptr;
    std::string file = info.GetLoopFilePath(style, substyle, loop, 0, &entry);
    if (file.empty())
        return;
    int s = 0, ss = 0, l = 0, v = 0;
    (void)info.FindLoopOfFile(file, &s, &ss, &l, &v);
    (void)info.IsHarmonyFile(file);
    (void)info.AdaptFileToHarmony(movie, 0, file);
    (void)GetFileTempoFactor(movie, GetFileTempo(file.c_str()));
}

void WalkSubStyle(CCDTarniskInfo& info, ProjektInfo* movie, int style, int substyle)
{
    (void)info.GetSubStyleName(style, substyle);
    const std::string path = info.GetSubStylePath(style, substyle);
    (void)info.LoadSubStyle(style, substyle);
    (void)info.HasHarmonies(style, substyle);
    for (int n = 0; n < info.GetIntroCount(style, substyle); ++n)
        (void)info.GetIntroFile(style, substyle, n);
    for (int n = 0; n < info.GetEndCount(style, substyle); ++n)
        (void)info.GetEndFile(style, substyle, n);
    for (int n = 0; n < info.GetFileCount(style, substyle); ++n)
        (void)info.GetFileName(style, substyle, n);
    for (int l = 0; l < info.GetLoopCount(style, substyle); ++l)
        WalkLoop(info, movie, style, substyle, l);
    int s = 0, ss = 0;
    (void)info.FindStyleOfFolder(path, &s, &ss);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::StartProgram();
    SetCollectionPlaces({"", Collection().string() + "/"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto [bpm, files] = tev::fuzz::SplitInput(data, size, "--files--\n");
    std::error_code ec;
    fs::remove_all(Collection(), ec);
    // Two names in turn: the tempo reader remembers the last file it read.
    static int turn = 0;
    LayOut(Collection() / ((turn++ % 2) ? "Fuzzed A" : "Fuzzed B"), bpm, files);

    ProjektInfo* movie = tev::fuzz::NewArrangement();
    {
        CCDTarniskInfo info;
        for (int c = 0; c < info.GetCollectionCount(true); ++c) {
            if (!info.SelectCollection(c))
                continue;
            (void)info.LoadCollection();
            for (int style = 0; style < info.GetStyleCount(); ++style) {
                (void)info.GetStyleName(style);
                (void)info.GetStylePath(style);
                for (int substyle = 0; substyle < info.GetSubStyleCount(style); ++substyle)
                    WalkSubStyle(info, movie, style, substyle);
            }
        }
    }
    tev::fuzz::CloseAllProjects();
    return 0;
}
