// The video style folders as the style wizard scans them on opening: the
// input is a "style.ini", then after "--translation--\n" the
// "translation.ini" of a folder of effect files. Three styles lie in the
// style root, the fuzzed one between two sound ones; the scan must keep the
// sound ones whatever the fuzzed one holds. An effect file of the fuzzed
// style and one of the translated folder are then dropped on an object of
// an arrangement, whose length their limits clamp, and the fuzzed style is
// run on a movie of three pictures as the wizard runs it in its automatic
// mode, with the style's own music, then reverted.
#include "FuzzInput.h"
#include "ProgramSetting.h"

#include "model/Undo.h"
#include "shell/SaveSampleBase.h"
#include "stylewizard/StyleFiles.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/StyleRun.h"
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/AutomaticStyleRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSoundStyle = "[Style]\nname=Sound\n[1]\nname=e\ntype=5\nminlength=2\nfile1=fx.cfx\n";

const fs::path& StyleRoot()
{
    static const fs::path root = tev::fuzz::Scratch() / "styles";
    return root;
}

constexpr int32_t kRate = 48000;
constexpr int32_t kPictureSamples = 5 * kRate;

// The style of folder B chosen; null when the scan refused it.
VideoStyleListEntry* ChooseFuzzedStyle()
{
    ClearStyleFlags(VSLE_CURRENT);
    for (const auto& s : GetStyleList())
        if (fs::path(s->vsle_Folder).parent_path().filename() == "B") {
            s->vsle_Flags |= VSLE_CURRENT;
            return s.get();
        }
    return nullptr;
}

void RunAutomatically(VideoStyleListEntry* style)
{
    ArrangementBuilder movie(6);
    movie.vip->pi_Periods = kRate;
    movie.vip->pi_FrameRate = 25;
    for (int i = 0; i < 3; ++i)
        (void)movie.Add(0, i * kPictureSamples, (i + 1) * kPictureSamples, MF_PICTURE);
    (void)CreateUndoProjekt(movie.vip);
    StyleRunState run = AutomaticStyleRun(movie.vip, kRate, style);
    ApplyStyle(run);
    RevertStyleRuns(run);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::StartProgram();
    std::snprintf(SaveSampleBase.StyleDirectory, MAX_PATH, "%s/", StyleRoot().c_str());
    for (const char* style : {"A", "B", "C"})
        fs::create_directories(StyleRoot() / style);
    fs::create_directories(tev::fuzz::Scratch() / "effects");
    tev::fuzz::WriteFileBytes(StyleRoot() / "A" / "style.ini", kSoundStyle);
    tev::fuzz::WriteFileBytes(StyleRoot() / "C" / "style.ini", kSoundStyle);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto [style, translation] = tev::fuzz::SplitInput(data, size, "--translation--\n");
    tev::fuzz::WriteFileBytes(StyleRoot() / "B" / "style.ini", style);
    const fs::path effects = tev::fuzz::Scratch() / "effects";
    tev::fuzz::WriteFileBytes(effects / "translation.ini", translation);

    {
        ArrangementBuilder arrangement(1);
        FreeAllStyles();
        (void)ScanStyleFolders(arrangement.vip, StyleRoot().c_str(), 0);
        int sound = 0;
        for (const auto& s : GetStyleList())
            sound += fs::path(s->vsle_Folder).parent_path().filename() != "B";
        if (sound != 2)
            std::abort(); // a damaged style took a sound one with it

        // A picture object of 2 s, clamped by each limit.
        PlayListEntry* picture = arrangement.Add(0, 0, 2 * arrangement.vip->pi_Periods, MF_PICTURE);
        for (const fs::path& file : {StyleRoot() / "B" / "fx.cfx", effects / "fx.cfx"})
            ClampObjectLengthToStyle(arrangement.vip, picture, file.c_str());
    }
    if (VideoStyleListEntry* fuzzed = ChooseFuzzedStyle())
        RunAutomatically(fuzzed);
    // After the movie: the music it laid is closed.
    tev::fuzz::CloseRoad();
    FreeAllStyles();
    return 0;
}
