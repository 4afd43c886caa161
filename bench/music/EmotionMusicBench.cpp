// Emotion music for a 3-minute arrangement with two marked ranges, from a
// style of three 4-beat loops, against the WAV export of a 3-minute
// arrangement of the same loops in the same run. The counter vs_export is
// the music's time divided by the export's (the generation renders every
// pattern and then the emotions, so it is a few exports' work).
#include "EmotionStyleFiles.h"
#include "TestSupport.h"

#include "bench/BenchClock.h"
#include "music/ECAEngine.h"
#include "music/ECAWrapper.h"
#include "music/EmotionRandom.h"

#include "audio/SampleBase.h"
#include "editing/WaveProjektObjects.h"
#include "editing/AddFile.h"
#include "editing/EditingInstall.h"
#include "export/Export.h"
#include "export/WavExport.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "model/ModelServices.h"
#include "model/Undo.h"
#include "projectfiles/ProjectFileServices.h"
#include "shell/WorkFolders.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>

namespace {

using emotionstyle::kBeat;
using emotionstyle::kRate;
// Times two jobs in each iteration: generating emotion music for one arrangement, and exporting a
// second arrangement with the same loops to WAV. The setup runs once per process, then the loops,
// a style project and both arrangements are made before the timed loop. Inside it the engine is
// attached to the user's arrangement, given the style and run, then finished and deleted before
// the export starts. The two times are summed separately, and the ratio of the sums is the result.
constexpr int32_t kLength = 180 * kRate;

// Makes an empty six-track arrangement at the loops' sample rate; the caller deletes it.
ProjektInfo* Arrangement(const std::string& folder, const char* name)
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_VIP;
    params.npp_Name = name;
    params.npp_Folder = folder.c_str();
    params.npp_SampleRate = kRate;
    params.npp_TrackCount = 6;
    return CreateProjekt(&params, 0);
}

// Both positions of the placement are the same, so the marker is a point. The flags are added to
// those the new entry already has, and nothing happens if no entry was made.
void Mark(ProjektInfo* arrangement, int32_t position, const char* name, uint32_t flags)
{
    MarkerPlacement placement;
    placement.mp_Position = placement.mp_Position2 = position;
    placement.mp_Name = name;
    if (MarkerListEntry* m = NewCursorEntry(arrangement, MARKER_EMOTION, &placement, nullptr))
        m->mle_Flags |= flags;
}

// Runs silently and without a progress display, so that no window adds to the time. The module is
// released whether or not the export succeeded.
bool Export(ProjektInfo* project, const std::string& file)
{
    IZQVideoExport* module = CreateWavExportModule();
    IZQStatus* status = nullptr;
    // The query hands out a reference of its own, released separately from the module's. If the
    // module lacks this interface, the export goes ahead with its default settings.
    if (SUCCEEDED(module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status)))) {
        const uint32_t blob[3] = {2, kRate, 0};
        (void)status->SetStatus(blob, sizeof blob, 0);
        status->Release();
    }
    ExportParams p;
    p.Clear();
    p.ep_pProject = project;
    p.ep_pExporter = module;
    p.SetFileName(file.c_str());
    p.ep_ullFlags = JOB_CONFIGURED | JOB_SILENT | JOB_NO_PROGRESS;
    CExport front;
    const bool done = SUCCEEDED(front.Export(&p));
    module->Release();
    return done;
}

void BM_EmotionMusicAgainstExport(benchmark::State& state)
{
    static tev::test::TempDir dir;
    // A static initialiser runs once, so later calls of this function reuse the services and also
    // remember a failed start. The folder above must be declared first, because the lambda uses
    // it.
    static const bool started = [] {
        tev::test::IsolateUserFolders(dir.Path());
        InstallModelServices();
        InstallAudioEngineLinks();
        // The import controller is created only once the engine is up; the installs below are
        // skipped if either fails.
        if (InitAudioEngine() != 1 || !CreateImportController())
            return false;
        InstallImportServices();
        InstallProjectFileServices();
        InstallEditingServices();
        return true;
    }();
    if (!started) {
        state.SkipWithError("the audio engine did not start");
        return;
    }
    const std::string work = dir / "work", styleFolder = dir / "style";
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(styleFolder);
    std::snprintf(SampleBase->ssb_HDDirectory, MODEL_NAME_LEN, "%s/", work.c_str());
    SetPathSetting(kWorkFolderHardDisk, nullptr, work.c_str(), 0);
    const std::string loops[3] = {emotionstyle::MakeLoop(styleFolder, "a", 110, 4),
                                  emotionstyle::MakeLoop(styleFolder, "b", 220, 4),
                                  emotionstyle::MakeLoop(styleFolder, "c", 330, 4)};
    // The three loops of four beats lie end to end from beats 0, 4 and 8, so the last ends at beat
    // 12, where the closing marker stands. The emotion's name in the markers is the one offered to
    // the engine below.
    const std::string vip = emotionstyle::MakeStyleVip(styleFolder + "/", {"SO_Bass"},
                                                       {{0, 0, loops[0]}, {0, 4, loops[1]}, {0, 8, loops[2]}},
                                                       {{0, "e{Calm 4 512}"}, {4, "A"}, {8, "B"}, {12, "e{Calm}"}});
    if (vip.empty()) {
        state.SkipWithError("the style was not made");
        return;
    }
    // Both arrangements hold the loops one after the other for 3 minutes;
    // the user's also has the two marked ranges.
    ProjektInfo* user = Arrangement(work, "User.VIP");
    ProjektInfo* reference = Arrangement(work, "Loops.VIP");
    // Loop i starts at beat 4 * i and uses file i % 3, so beat 12 brings the first loop again.
    // Only the start is checked against kLength; the last loop may reach past it.
    for (ProjektInfo* arrangement : {user, reference})
        for (int32_t beat = 0, i = 0; beat * kBeat < kLength; beat += 4, ++i)
            AddFileToArrangement(loops[i % 3].c_str(), loops[i % 3].c_str(), 0, beat * kBeat, arrangement,
                                 INSERT_OPTION_UPDATE_END, 1, 0, 0, -1);
    // Marks at 0, 90 and 180 seconds bound the two ranges of 90 seconds each.
    Mark(user, 0, "0", 1);
    Mark(user, kLength / 2, "0", 1);
    Mark(user, kLength, "-1", 3);
    CreateUndoProjekt(user);

    double musicSeconds = 0, exportSeconds = 0;
    for (auto _ : state) {
        // The same seed before each iteration starts the random numbers at the same point, so that
        // the runs can be compared.
        SeedEmotionRandom(1);
        auto t0 = std::chrono::steady_clock::now();
        {
            CECAWrapper wrapper(user);
            CECAEngine* engine = GetEngine();
            engine->Attach(&wrapper, &wrapper);
            SECAStyle offered;
            offered.tempo = 120.0f;
            std::strcpy(offered.name, "Demo");
            auto* calm = new SECAEmotion;
            std::strcpy(calm->name, "Calm");
            offered.emotions.AddTail(calm);
            engine->UseStyle(&offered, vip.c_str());
            offered.emotions.RemoveAll();
            // A failure only marks the benchmark as skipped; the rest of the iteration still runs,
            // so the engine is cleaned up as usual.
            if (!engine->Generate())
                state.SkipWithError("the generation failed");
            // The clock is read before the cleanup, so finishing and deleting are not counted as
            // generation.
            musicSeconds += SecondsSince(t0);
            wrapper.Finish(false);
            // The engine was attached to the wrapper, so it is deleted while the wrapper still
            // exists.
            DeleteEngine();
        }
        t0 = std::chrono::steady_clock::now();
        if (!Export(reference, dir / "loops.wav"))
            state.SkipWithError("the export failed");
        exportSeconds += SecondsSince(t0);
    }
    DeleteProjekt(reference);
    DeleteProjekt(user);
    state.counters["music_s"] = musicSeconds / static_cast<double>(state.iterations());
    state.counters["export_s"] = exportSeconds / static_cast<double>(state.iterations());
    state.counters["vs_export"] = musicSeconds / exportSeconds;
}
BENCHMARK(BM_EmotionMusicAgainstExport)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
