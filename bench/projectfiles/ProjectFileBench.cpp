// Project files at scale: a movie of many short objects (a slideshow) saved,
// loaded and closed at 1,000, 10,000 and 30,000 objects. The figures are
// per object (items_per_second), so a load or close that grows faster than
// its size shows as a falling rate; the save's bytes per second stand next
// to a plain copy of the file it wrote (cp).
#include "tests/support/TestSupport.h"
#include "KeptServiceTables.h"

#include "import/FileInfoCache.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "projectfiles/ProjectFileServices.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"

#include "audio/SampleBase.h"
#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "model/ProjectFileServices.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kTracks = 8;
constexpr int32_t kObjectFrames = kRate / 2;

// A second of 16-bit stereo silence, the one medium every object plays.
void WriteSilence(const std::string& path)
{
    const uint32_t data = 4u * kRate;
    std::string bytes = "RIFF....WAVEfmt ";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        bytes.push_back(static_cast<char>(v));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    put32(16);
    put16(1);
    put16(2);
    put32(kRate);
    put32(4u * kRate);
    put16(4);
    put16(16);
    bytes += "data";
    put32(data);
    bytes.append(data, '\0');
    const uint32_t riff = static_cast<uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<char>(riff >> (8 * i));
    tev::test::WriteFileText(path, bytes);
}

// The engine, the import controller and the services of the model, media
// import and project files, as the program installs them; user folders and
// the hard-disk work folder in a private temp folder.
class ProgramSetting {
public:
    ProgramSetting()
    {
        tev::test::IsolateUserFolders(dir.Path());
        InstallModelServices();
        InstallAudioEngineLinks();
        ready = InitAudioEngine() == 1 && CreateImportController() != nullptr;
        InstallImportServices();
        InstallProjectFileServices();
        const std::string work = dir / "work";
        std::filesystem::create_directories(work);
        std::snprintf(SampleBase->ssb_HDDirectory, MODEL_NAME_LEN, "%s/", work.c_str());
        media = dir / "slide.wav";
        WriteSilence(media);
    }
    ~ProgramSetting()
    {
        for (ListHeader* list : {&SampleBase->sb_PLProjektList, &SampleBase->sb_ProjektList})
            while (ProjektInfo* p = FirstEntry<ProjektInfo>(list))
                DeleteProjekt(p);
        DestroyImportController();
        ClearImportFileInfoCache();
        ExitAudioEngine();
        RemoveAudioEngineLinks();
        RemoveProjectFileServices();
        RemoveImportServices();
        RemoveModelServices();
    }
    ProgramSetting(const ProgramSetting&) = delete;
    ProgramSetting& operator=(const ProgramSetting&) = delete;

    // A movie of `objects` objects of half a second, end to end over the tracks.
    ProjektInfo* Slideshow(int32_t objects)
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_VIP;
        params.npp_Name = "Slideshow.MVM";
        const std::string folder = dir / "";
        params.npp_Folder = folder.c_str();
        params.npp_SampleRate = kRate;
        params.npp_TrackCount = kTracks;
        ProjektInfo* movie = CreateProjekt(&params, 0);
        if (!movie || (!wave && !ImportMedium(movie)))
            return nullptr;
        SampleInfo* track = FirstEntry<SampleInfo>(&movie->pi_SampleInfoList);
        for (int32_t i = 0; i < objects; ++i, track = NextEntry(track) ? NextEntry(track) : FirstTrack(movie)) {
            PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
            o->ple_PI = wave;
            o->ple_SI = FirstEntry<SampleInfo>(&wave->pi_SampleInfoList);
            LockSample(o->ple_SI);
            o->ple_StartZeit = (i / kTracks) * kObjectFrames;
            o->ple_EndZeit = o->ple_StartZeit + kObjectFrames;
            o->ple_TempEndZeit = o->ple_EndZeit;
            o->ple_EndSample = kObjectFrames;
            o->ple_OrigEndSample = kObjectFrames;
            AddTailNode(&track->si_PlayListEntryList, o, &track->si_PlayListEntryCount, 0);
        }
        return movie;
    }
    // The medium is imported once, with the first movie; later loads find it
    // among the open projects by name, as the program does for media already
    // open, so the figures are those of the movie's own chunks and objects.
    bool ImportMedium(ProjektInfo* movie)
    {
        if (LoadProjectEx(&wave, media.c_str(), LOAD_MODE_EDIT, movie, 0, 0, -1, 120.0f, nullptr) != S_OK)
            return false;
        GetProjectFileServices().LoadPhysicalFiles = [](ProjektInfo*, std::vector<PhysicalFileRecord>& records,
                                                        const char*, void*, uint32_t) {
            for (size_t i = 0; i < records.size(); ++i)
                for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
                    if (!strcasecmp(p->pi_FileName, records[i].fileName))
                        p->pi_MediaFileIndex = static_cast<int32_t>(i);
            return MediaLoad::Loaded;
        };
        return true;
    }
    SampleInfo* FirstTrack(ProjektInfo* movie) { return FirstEntry<SampleInfo>(&movie->pi_SampleInfoList); }

    tev::test::TempDir dir;
    HeadlessUiSink sink;
    UiSinkScope sinkScope{sink};
    std::string media;
    ProjektInfo* wave = nullptr;
    KeptServiceTables keptTables;
    bool ready = false;
};

// The movie of state.range(0) objects saved, or empty (and the benchmark
// skipped) when that failed.
std::string SavedMovie(ProgramSetting& s, benchmark::State& state)
{
    const auto objects = static_cast<int32_t>(state.range(0));
    const std::string path = s.dir / ("Slideshow" + std::to_string(objects) + ".MVM");
    ProjektInfo* movie = s.ready ? s.Slideshow(objects) : nullptr;
    if (!movie || !SaveProjectFile(movie, path.c_str(), true, 0)) {
        state.SkipWithError("no movie saved");
        return {};
    }
    DeleteProjekt(movie);
    return path;
}

// Loads and closes the saved movie again and again, timing the load or the close.
void LoadAndClose(benchmark::State& state, bool timeTheLoad)
{
    ProgramSetting s;
    const std::string path = SavedMovie(s, state);
    if (path.empty())
        return;
    for (auto _ : state) {
        if (!timeTheLoad)
            state.PauseTiming();
        ProjektInfo* loaded = LoadRiffProjectFromPath(path.c_str(), LOAD_DIRECT_CREATION);
        if (timeTheLoad)
            state.PauseTiming();
        else
            state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError("load failed");
            break;
        }
        DeleteProjekt(loaded);
        if (timeTheLoad)
            state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_LoadMovie(benchmark::State& state) { LoadAndClose(state, true); }
BENCHMARK(BM_LoadMovie)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_CloseMovie(benchmark::State& state) { LoadAndClose(state, false); }
BENCHMARK(BM_CloseMovie)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_SaveMovie(benchmark::State& state)
{
    ProgramSetting s;
    const int32_t objects = static_cast<int32_t>(state.range(0));
    ProjektInfo* movie = s.ready ? s.Slideshow(objects) : nullptr;
    if (!movie) {
        state.SkipWithError("no movie");
        return;
    }
    const std::string path = s.dir / "Saved.MVM";
    for (auto _ : state)
        if (!SaveProjectFile(movie, path.c_str(), true, 0)) {
            state.SkipWithError("save failed");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
    state.SetItemsProcessed(int64_t(state.iterations()) * objects);
}
BENCHMARK(BM_SaveMovie)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

// The yardstick of the save: cp of the file the save wrote, a new file each time.
void BM_CopyWrittenFile(benchmark::State& state)
{
    ProgramSetting s;
    const std::string path = SavedMovie(s, state);
    if (path.empty())
        return;
    const std::string copy = s.dir / "Copy.MVM";
    for (auto _ : state)
        if (tev::test::RunCommand({"cp", path, copy}).exitCode != 0) {
            state.SkipWithError("cp failed");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_CopyWrittenFile)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

} // namespace
