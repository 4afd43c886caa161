// A style run over 60 clips with two music files (each run starting from
// the unstyled arrangement, as the wizard's next try does) against
// restoring the undo snapshot of the same arrangement, taken in turns.
// Target: at most 20 times. With TEV_BENCH_DUMP naming a file the bench
// writes there the arrangement after the first run and after the timed
// ones (object numbers left out), to compare two builds' results.
#include "../BenchRatios.h"
#include "ArrangementBuilder.h"
#include "TestSupport.h"

#include "audio/RequesterServices.h"
#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"
#include "editing/EditingInstall.h"
#include "import/FileInfoCache.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "model/ModelDump.h"
#include "model/Undo.h"
#include "projectfiles/ProjectFileServices.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/StyleRun.h"
#include "stylewizard/VideoStyles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr int32_t kRate = 8000;
constexpr int kClips = 60;

// Seconds of a 16-bit stereo sine at the arrangement's rate.
void WriteTone(const std::string& path, int seconds, double frequency)
{
    const uint32_t frames = uint32_t(seconds) * kRate, bytes = frames * 4;
    std::ofstream out(path, std::ios::binary);
    const auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32(kRate);
    put32(kRate * 4);
    put16(4);
    put16(16);
    out.write("data", 4);
    put32(bytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(12000 * std::sin(6.283185307 * frequency * i / kRate));
        put16(uint16_t(v));
        put16(uint16_t(v));
    }
}

// The arrangement as text without the object numbers, which count on
// from run to run, and the flag words the dump leaves out, track by track
// in list order.
std::string ArrangementText(ProjektInfo* project)
{
    std::istringstream lines(DumpProjekt(project, DUMP_CANONICAL | DUMP_NO_UNDO | DUMP_STATE));
    std::string text;
    for (std::string line; std::getline(lines, line);)
        if (line.find("ple_ID") == std::string::npos && line.find("ple_ObjectNumber") == std::string::npos)
            text += line + '\n';
    for (SampleInfo* track : ListWalk<SampleInfo>(&project->pi_SampleInfoList))
        for (PlayListEntry* o : ObjectsOf(track))
            text += std::to_string(o->ple_Flags5) + ' ' + std::to_string(o->ple_SelectFlags) + ' ' +
                    std::to_string(o->ple_StyleFlags) + '\n';
    return text;
}

VideoStyleEffectEntry* AddEntry(VideoStyleListEntry* style, int32_t type, int32_t frequency)
{
    auto e = std::make_unique<VideoStyleEffectEntry>();
    std::snprintf(e->vsee_Name, sizeof e->vsee_Name, "entry%zu", style->vsle_Effects.size() + 1);
    e->vsee_Type = type;
    e->vsee_Frequency = frequency;
    e->vsee_Flags = VSEE_ACTIVE;
    e->vsee_MinLength = e->vsee_MaxLength = -1;
    e->vsee_MinPos = e->vsee_MaxPos = -1;
    e->vsee_MaxVal = 100;
    style->vsle_Effects.push_back(std::move(e));
    return style->vsle_Effects.back().get();
}

void BM_StyleRunOverSixtyClips(benchmark::State& state)
{
    tev::test::TempDir dir;
    tev::test::IsolateUserFolders(dir.Path());
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    InstallModelServices();
    InstallAudioEngineLinks();
    if (InitAudioEngine() != 1 || !CreateImportController()) {
        state.SkipWithError("no audio engine or import controller");
        return;
    }
    InstallImportServices();
    InstallProjectFileServices();
    InstallEditingServices();
    ClearImportFileInfoCache();
    ClearFileInfoCache();
    const std::filesystem::path work = dir / "work";
    std::filesystem::create_directories(work);
    std::snprintf(SampleBase->ssb_HDDirectory, MODEL_NAME_LEN, "%s/", work.c_str());
    GetRequesterServices().AskTwoButtons = [](const char*, UINT, UINT) { return 1; };
    {
        // Pictures and videos of two to four seconds; the music, 100 and
        // 80 seconds, covers the three minutes only with its second file.
        auto arrangement = std::make_unique<ArrangementBuilder>(5);
        int32_t start = 0;
        for (int i = 0; i < kClips; ++i) {
            const int32_t length = (2 + i % 3) * kRate;
            PlayListEntry* o = arrangement->Add(0, start, start + length, i % 4 == 1 ? MF_PICTURE : MF_VIDEO);
            std::snprintf(o->ple_Name, sizeof o->ple_Name, "clip%d", i + 1);
            start += length;
        }
        const std::string one = (work / "one.wav").string(), two = (work / "two.wav").string();
        WriteTone(one, 100, 440);
        WriteTone(two, 80, 550);
        auto style = std::make_unique<VideoStyleListEntry>();
        std::strcpy(style->vsle_Name, "Bench");
        std::snprintf(style->vsle_Folder, sizeof style->vsle_Folder, "%s/", dir.Path().c_str());
        style->vsle_Intensity = 50;
        style->vsle_Crossfade = 2;
        VideoStyleListEntry* chosen = style.get();
        GetStyleList().push_back(std::move(style));
        AddEntry(chosen, STYLE_COMBI_EFFECT, 2);
        AddEntry(chosen, STYLE_INSERT_EFFECT, 3);
        AddEntry(chosen, STYLE_SHUFFLING, 1);
        StyleRunState run;
        run.vsw_Project = arrangement->vip;
        run.vsw_Project->pi_Periods = run.vsw_SampleRate = kRate;
        run.vsw_Mode = VSW_MODE_AUTOMATIC;
        run.vsw_Seed = 11;
        run.vsw_Intensity = 80;
        run.vsw_UseMusic = 1;
        run.vsw_MusicFiles = {one, two};
        ApplyStyle(run);
        if (!(run.vsw_RunFlags & VSW_RUN_FINISHED) || !run.vsw_UndoSnapshot) {
            state.SkipWithError("the style did not run");
        } else {
            const char* dumpPath = std::getenv("TEV_BENCH_DUMP");
            const std::string first = dumpPath ? ArrangementText(run.vsw_Project) : std::string();
            ReportInTurns(
                state, "x_reference", [&] { RevertToUndoProjekt(run.vsw_Project, run.vsw_UndoSnapshot); }, 20.0,
                [&] { ApplyStyle(run); });
            if (dumpPath)
                std::ofstream(dumpPath) << first << "----\n" << ArrangementText(run.vsw_Project);
        }
        FreeAllStyles();
    }
    GetRequesterServices().AskTwoButtons = nullptr;
    for (ListHeader* list : {&SampleBase->sb_PLProjektList, &SampleBase->sb_ProjektList})
        while (ProjektInfo* p = FirstEntry<ProjektInfo>(list))
            DeleteProjekt(p);
    DestroyImportController();
    ClearImportFileInfoCache();
    ClearFileInfoCache();
    RemoveEditingServices();
    ExitAudioEngine();
    RemoveAudioEngineLinks();
    RemoveProjectFileServices();
    RemoveImportServices();
    RemoveModelServices();
}
BENCHMARK(BM_StyleRunOverSixtyClips)->Unit(benchmark::kMillisecond);

} // namespace
