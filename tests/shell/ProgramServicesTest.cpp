// The program's start-up wiring: after InstallProgramServices the subsystems
// reach each other through their tables: a wave project is made, an
// arrangement plays it with a volume curve drawn through the model, the mix
// follows the curve, and both projects are saved.
#include "TestSupport.h"

#include "audio/MixHooks.h"
#include "audio/Mixer.h"
#include "audio/MixerChannel.h"
#include "audio/PlayUnit.h"
#include "audio/SampleBase.h"
#include "audio/SamplePages.h"
#include "audio/VPointer.h"
#include "audiofx/AudioFXSlots.h"
#include "core/HeadlessUiSink.h"
#include "core/ConfigurationManager.h"
#include "core/Memory.h"
#include "core/PathNames.h"
#include "core/ProgramOptions.h"
#include "core/SpecialFolders.h"
#include "core/SystemQueries.h"
#include "core/TextFormat.h"
#include "editing/EditingServices.h"
#include "editing/ProjectNaming.h"
#include "import/ImportController.h"
#include "model/Curves.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ObjectExtraChunks.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "shell/ProgramServices.h"
#include "shell/SaveSampleBase.h"
#include "video/DrawingWorker.h"
#include "video/SettingsDialogServices.h"
#include "video/VideoAllocator.h"
#include "video/VideoOutput.h"
#include "shell/WorkFolders.h"
#include "listeners/ProgramNotify.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "listeners/ViewServices.h"
#include "audio/ImportServices.h"
#include "model/DocumentServices.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "model/ProjectFileServices.h"
#include "listeners/MixerServices.h"
#include "audio/EffectServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ModelServices.h"
#include "audio/TempoServices.h"
#include "listeners/DiscServices.h"
#include "audio/EditingServices.h"
#include "listeners/ExportServices.h"
#include "core/UsageCounterServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int32_t kFrames = 48000;

ProjektInfo* MakeWaveProject(const std::string& folder)
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_SampleRate = 48000;
    params.nsp_MediaFlags = MF_FILE | MF_WAVEFILE | MF_STEREO;
    params.nsp_Bits = 16;
    params.nsp_Length = kFrames;
    params.npp_Name = "tone.wav";
    params.npp_Folder = folder.c_str();
    ProjektInfo* wave = CreateProjekt(&params, 0);
    if (!wave)
        return nullptr;
    SampleInfo* s = FirstEntry<SampleInfo>(&wave->pi_SampleInfoList);
    VPointer* w = CreateShortPointer(s, 0, VP_WRITE, __FILE__, __LINE__);
    if (!w)
        return wave;
    // A 440 Hz tone at half scale on both channels.
    for (int64_t i = 0; i < s->si_Size; ++i)
        WriteSampleFromFloat(w, static_cast<float>(16384.0 * std::sin(2 * M_PI * 440.0 * (i / 2) / 48000.0)));
    FreeVPointer(w, __FILE__, __LINE__);
    WriteAllPagesForProject(wave);
    return wave;
}

// A program started in its own user folders, whose services go again when
// the test ends, however it ends.
struct StartedProgram {
    tev::test::TempDir dir;
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    bool started = false;

    StartedProgram()
    {
        tev::test::IsolateUserFolders(dir.Path());
        started = InstallProgramServices() == 1;
    }
    ~StartedProgram() { RemoveProgramServices(); }
};

TEST(ProgramServices, StartedProgramMixesACurvedArrangementAndSavesIt)
{
    tev::test::TempDir dir;
    tev::test::IsolateUserFolders(dir.Path());
    HeadlessUiSink sink;
    UiSinkScope scope(sink);

    ASSERT_EQ(InstallProgramServices(), 1);
    EXPECT_TRUE(ProgramServicesInstalled());
    EXPECT_EQ(InstallProgramServices(), 1); // a second call changes nothing
    ASSERT_NE(SampleBase, nullptr);
    EXPECT_NE(GetImportController(), nullptr);
    EXPECT_NE(GetModelServices().GetActiveCurve, nullptr);
    EXPECT_NE(GetModelServices().GetTimeFactor, nullptr);
    EXPECT_NE(GetImportServices().ReadCompressedAudio, nullptr);
    EXPECT_NE(GetShellServices().ReleaseProjektResources, nullptr);
    EXPECT_NE(GetAudioEngineServices().GetRegistry, nullptr);

    const std::string folder = dir.Path().string() + "/";
    ProjektInfo* wave = MakeWaveProject(folder);
    ASSERT_NE(wave, nullptr);
    SampleInfo* tone = FirstEntry<SampleInfo>(&wave->pi_SampleInfoList);

    NewProjektParams params;
    params.Init();
    params.npp_TrackCount = 2;
    params.npp_Name = "arrangement.mvm";
    params.npp_Folder = folder.c_str();
    ProjektInfo* vip = CreateProjekt(&params, 0);
    ASSERT_NE(vip, nullptr);
    SampleInfo* track = FirstEntry<SampleInfo>(&vip->pi_SampleInfoList);
    ASSERT_NE(track, nullptr);
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
    ASSERT_NE(o, nullptr);
    o->ple_SI = tone;
    o->ple_PI = wave;
    LockSample(tone);
    o->ple_StartZeit = 0;
    o->ple_EndZeit = o->ple_TempEndZeit = kFrames;
    o->ple_EndSample = o->ple_OrigEndSample = kFrames;
    o->ple_Volume = 65535;
    ASSERT_GE(InsertObjectSorted(o, track, true), 0);
    // Silent at the start, full after half a second.
    ASSERT_NE(AddCurvePointById(o, RFX_VOLUME, 0, -32768, 0, -1.0, true), nullptr);
    ASSERT_NE(AddCurvePointById(o, RFX_VOLUME, kFrames / 2, 32767, 0, -1.0, true), nullptr);
    RubberSetActive(o, RFX_VOLUME);

    // The peak of each tenth of a second of the left channel.
    PlayUnit unit{};
    ASSERT_TRUE(AllocatePlayUnitBuffers(&unit, 4800, 1, 2));
    unit.pu_Project = vip;
    unit.pu_IsMainUnit = true;
    PlayState ps{};
    ps.project = vip;
    ps.speed = 1.0;
    double peaks[10] = {};
    for (int b = 0; b < 10; ++b) {
        std::fill(unit.pu_MixBuffer, unit.pu_MixBuffer + 2 * 4800, 0.0f);
        ASSERT_EQ(MixAllTracks(&unit, &ps, unit.pu_MixBuffer, unit.pu_TrackBuffers[0], unit.pu_ObjectBuffers[0],
                               b * 4800, 4800, 0, -1),
                  1);
        for (int k = 0; k < 4800; ++k)
            peaks[b] = std::max(peaks[b], std::fabs(static_cast<double>(unit.pu_MixBuffer[2 * k])));
    }
    FreePlayUnitBuffers(&unit);
    for (int b = 0; b < 5; ++b) // the ramp: the block's last frame sets its peak
        EXPECT_NEAR(peaks[b], 0.5 * (b + 1) / 5.0, 0.02) << "block " << b;
    for (int b = 5; b < 10; ++b)
        EXPECT_NEAR(peaks[b], 0.5, 0.01) << "block " << b;

    // Saving: the arrangement as a project file, the tone in its wave file.
    // The object's and the master's effect slots go with the arrangement.
    InitObjectAudioFX(vip, o, nullptr, -1);
    GetObjectChain(o, 1)->FindFirstEff(24, AFX_FIND_NO_CREATE)->SetParameterValueById(2, 0.4f);
    int32_t masterSlots = 0;
    ASSERT_NE(GetMasterSlots(vip, &masterSlots), nullptr);
    const std::string path = dir / "arrangement.mvm";
    EXPECT_TRUE(SaveProjectFile(vip, path.c_str(), true, 0));
    EXPECT_EQ(tev::test::ReadFileText(path).substr(0, 4), "RIFF");
    const tev::test::CommandResult dump = tev::test::RunPythonScript("audiofx/dump_effect_chunks.py", {path});
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    EXPECT_NE(dump.output.find("effect type=102 "), std::string::npos) << dump.output; // the master's
    EXPECT_NE(dump.output.find("param id=2 name=Wet min=0 max=1 default=0 value=0.4"), std::string::npos)
        << dump.output;
    if (ProjektInfo* again = LoadRiffProjectFromPath(path.c_str(), 0)) {
        SampleInfo* t = FirstEntry<SampleInfo>(&again->pi_SampleInfoList);
        PlayListEntry* read = t ? FirstEntry<PlayListEntry>(&t->si_PlayListEntryList) : nullptr;
        ASSERT_NE(read, nullptr);
        CAudioEffChain* chain = GetObjectChain(read, 1);
        ASSERT_NE(chain, nullptr);
        EXPECT_FLOAT_EQ(chain->FindFirstEff(24, AFX_FIND_NO_CREATE)->GetParameterValueById(2), 0.4f);
        EXPECT_NE(GetMasterSlots(again, &masterSlots), nullptr);
        DeleteProjekt(again);
    } else {
        ADD_FAILURE() << "the saved arrangement does not load";
    }
    EXPECT_TRUE(SaveWaveProjektHeader(wave));
    std::string wavePath;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        if (e.path().filename().string().rfind("tone.", 0) == 0 && e.path().extension() != ".H0" &&
            e.path().extension() != ".HDP")
            wavePath = e.path().string();
    auto stat = tev::test::RunCommand({"sox", wavePath, "-n", "stat"});
    ASSERT_EQ(stat.exitCode, 0) << stat.output;
    EXPECT_NE(stat.output.find("Length (seconds):      1.000000"), std::string::npos) << stat.output;
    const size_t at = stat.output.find("Maximum amplitude:");
    ASSERT_NE(at, std::string::npos) << stat.output;
    EXPECT_NEAR(std::stod(stat.output.substr(at + 18)), 0.5, 0.001);

    DeleteProjekt(vip);
    DeleteProjekt(wave);
    RemoveProgramServices();
    EXPECT_FALSE(ProgramServicesInstalled());
    EXPECT_EQ(SampleBase, nullptr);
    EXPECT_EQ(GetImportController(), nullptr);
    EXPECT_EQ(GetModelServices().GetActiveCurve, nullptr);
}

// No entry of the table is filled.
bool IsEmpty(const ServiceTableBase& table)
{
    for (const ServiceEntry* entry : table.Entries())
        if (entry->IsFilled())
            return false;
    return true;
}

// Every pointer of a plain record of writers still null.
template <typename Record>
bool AllNull(const Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    const Record empty{};
    return std::memcmp(&record, &empty, sizeof record) == 0;
}

// Start-up fills the tables of the layers below; the shut-down leaves none
// of them pointing into a subsystem that has gone, so a second start begins
// from the same state as the first.
TEST(ProgramServices, RemovingTheProgramServicesEmptiesEveryTableStartUpFilled)
{
    tev::test::TempDir dir;
    tev::test::IsolateUserFolders(dir.Path());
    HeadlessUiSink sink;
    UiSinkScope scope(sink);

    ASSERT_EQ(InstallProgramServices(), 1);
    // The providers that are part of the program fill their tables.
    const std::pair<const char*, bool> filled[] = {
        {"model", IsEmpty(GetModelServices())},
        {"editing", IsEmpty(GetEditingServices())},
        {"project files", IsEmpty(GetProjectFileServices())},
        {"engine", IsEmpty(GetAudioEngineServices())},
        {"effects", IsEmpty(GetEffectServices())},
        {"video", IsEmpty(GetVideoServices())},
        {"import", IsEmpty(GetImportServices())},
        {"export", IsEmpty(GetExportServices())},
        {"shell", IsEmpty(GetShellServices())},
        {"documents", IsEmpty(GetDocumentServices())},
        {"requesters", IsEmpty(GetRequesterServices())},
        {"settings", IsEmpty(GetSettingsServices())},
        {"usage counters", IsEmpty(GetUsageCounterServices())},
    };
    for (const auto& [name, empty] : filled)
        EXPECT_FALSE(empty) << name;
    EXPECT_FALSE(AllNull(GetDefaultMovieFrameWriters()));
    RemoveProgramServices();

    std::vector<std::string> left;
    for (const UnwiredService& wired : ListWiredServices())
        left.push_back(std::string(wired.provider->table) + "." + wired.entry);
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
    EXPECT_TRUE(AllNull(GetDefaultMovieFrameWriters()));
}

// A new arrangement gets the mixer's defaults, a track its own settings, and
// a track about to be deleted gives its state up.
TEST(ProgramServices, TheMixStatesOfAnArrangementAndItsTracksComeAndGoWithThem)
{
    StartedProgram program;
    ASSERT_TRUE(program.started);
    NewProjektParams params;
    params.Init();
    params.npp_TrackCount = 2;
    params.npp_Name = "mix.mvm";
    const std::string folder = program.dir.Path().string() + "/";
    params.npp_Folder = folder.c_str();
    ProjektInfo* vip = CreateProjekt(&params, 0);
    ASSERT_NE(vip, nullptr);
    ASSERT_NE(vip->pi_MixState, nullptr);
    EXPECT_EQ(GetMixSettingsOf(vip, 0)->reverb.roomSize, 20.0f);

    SampleInfo* track = FirstEntry<SampleInfo>(&vip->pi_SampleInfoList);
    ASSERT_NE(track, nullptr);
    track->si_Channels = 2;
    MixTrack* settings = GetMixTrackPtr(vip, 0);
    ASSERT_NE(track->si_MixState, nullptr);
    settings->mt_Volume = 5;
    settings->mt_Pan = 7;
    GetAudioEngineServices().ResetProjectAudioSettings(vip, track);
    EXPECT_EQ(settings->mt_Volume, 32767);
    EXPECT_EQ(settings->mt_Pan, 0); // stereo: the middle
    GetAudioEngineServices().FreeProjectAudioBuffers(track);
    EXPECT_EQ(track->si_MixState, nullptr);
    DeleteProjekt(vip);
}

// The option word, the work folders and the settings record in force are
// the live settings record's, for every layer below.
TEST(ProgramServices, TheLiveSettingsReachTheLayersBelow)
{
    StartedProgram program;
    ASSERT_TRUE(program.started);
    const int32_t saved = SaveSampleBase.Flags;
    for (const uint32_t word : {0x0u, 0x8008u, 0x1000u}) {
        SaveSampleBase.Flags = static_cast<int32_t>(word);
        EXPECT_EQ(ProgramOptionFlags(), word);
        EXPECT_EQ(GetSettingsServices().IsTempoMatchingOff(), (word & 0x8000u) != 0);
    }
    // The placement's program flag words are [Factors] Flags and Flags2.
    const int32_t saved2 = SaveSampleBase.Flags2;
    const int32_t saved3 = SaveSampleBase.Flags3;
    SaveSampleBase.Flags = 0x200000;
    SaveSampleBase.Flags2 = 0x800;
    SaveSampleBase.Flags3 = 0x40;
    EXPECT_EQ(ProgramFlagWord(PROGRAM_FLAGS_FIRST), 0x200000u);
    EXPECT_EQ(ProgramFlagWord(PROGRAM_FLAGS_SECOND), 0x800u);
    EXPECT_EQ(ProgramFlagWord(2), 0x40u);
    EXPECT_EQ(ProgramFlagWord(3), 0u);
    SaveSampleBase.Flags = saved;
    SaveSampleBase.Flags2 = saved2;
    SaveSampleBase.Flags3 = saved3;
    // A new movie is called by the string table's name of a film.
    char name[16] = "stale";
    GetSettingsServices().GetDefaultProjectName(name, sizeof name);
    EXPECT_STREQ(name, "Film");
    EXPECT_EQ(GetEffectiveSystemSettings(), static_cast<void*>(&SaveSampleBase));
    // While the settings dialog is open its working copy is in force: a
    // hidden-handles option there hides them before OK.
    static SaveSampleBaseInfo workingCopy;
    workingCopy.Flags = 1 << 24;
    GetSettingsDialogServices().GetSystemSettingsWorkingCopy = [] { return static_cast<void*>(&workingCopy); };
    EXPECT_EQ(GetEffectiveSystemSettings(), static_cast<void*>(&workingCopy));
    EXPECT_TRUE(AreObjectHandlesHidden());
    GetSettingsDialogServices().GetSystemSettingsWorkingCopy = nullptr;
    EXPECT_FALSE(AreObjectHandlesHidden()) << "the program's own record again";
    // The program's track layout type is the one SampleBase keeps.
    ASSERT_NE(SampleBase, nullptr);
    SampleBase->sb_TrackLayoutType = 4;
    EXPECT_EQ(GetSettingsServices().GetTrackLayoutType(), 4);
    EXPECT_EQ(GetDefaultTrackCount(12), 8) << "a template layout has its eight tracks";
    SampleBase->sb_TrackLayoutType = 0;
    const std::string movies = (program.dir.Path() / "Filme/").string();
    const WorkFolderScope projects(kWorkFolderProjects, movies.c_str());
    char folder[MAX_PATH] = "stale";
    GetSettingsServices().GetWorkFolder(kWorkFolderProjects, folder, sizeof folder);
    EXPECT_EQ(folder, movies);
    // A folder that does not fit is no folder (a cut path could name another one).
    char small[8] = "stale";
    GetSettingsServices().GetWorkFolder(kWorkFolderProjects, small, sizeof small);
    EXPECT_STREQ(small, "");
}

// The memory report's video row shows the bytes of all video frames and of
// those handed out.
TEST(ProgramServices, TheMemoryReportCountsTheVideoFrames)
{
    StartedProgram program;
    ASSERT_TRUE(program.started);
    CZQVideoAllocator* allocator = CZQVideoAllocator::Create("Report");
    VideoFrameInfo info;
    info.Clear();
    info.Set(MEDIASUBTYPE_RGB24, SIZE{64, 32}, -1.0, 0);
    IZQVideoFrame* frame = nullptr;
    ASSERT_EQ(allocator->AllocVideoFrame(&frame, &info, VFA_REUSABLE, __FILE__, __LINE__), S_OK);
    ASSERT_GE(GetVideoFrameBytesInUse(), 64 * 32 * 3);
    char total[32], inUse[32];
    FormatThousands64(GetVideoFrameBytesTotal(), total);
    FormatThousands64(GetVideoFrameBytesInUse(), inUse);
    LONG length = 0;
    GetMemoryStatisticsText(nullptr, &length, MEMSTAT_NAMES | MEMSTAT_VALUES);
    std::string report(size_t(length), '\0');
    GetMemoryStatisticsText(report.data(), &length, MEMSTAT_NAMES | MEMSTAT_VALUES);
    EXPECT_NE(report.find(std::string("(") + total + "/" + inUse + ")\r\n"), std::string::npos) << report;
    frame->Release();
    allocator->Release();
}

// A frame the drawing worker is still drawing when a menu command comes in.
std::atomic<bool> g_frameDone{false};
HRESULT SlowFrame(ProjektInfo*, int32_t, uint32_t)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    g_frameDone = true;
    return S_OK;
}

TEST(ProgramServices, AMenuCommandWaitsForTheFrameTheDrawingWorkerDraws)
{
    StartedProgram program;
    ASSERT_TRUE(program.started);
    NewProjektParams params;
    params.Init();
    params.npp_TrackCount = 1;
    params.npp_Name = "drawn.mvm";
    params.npp_Folder = program.dir.Path().c_str();
    ProjektInfo* vip = CreateProjekt(&params, 0);
    ASSERT_NE(vip, nullptr);
    HWND window = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    CThreadedDRBAA& worker = CThreadedDRBAA::Instance();
    worker.draw = &SlowFrame;
    g_frameDone = false;
    ASSERT_TRUE(worker.Request(vip, 100, 0, 0, nullptr));
    for (int i = 0; i < 400 && !worker.IsBusy(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(worker.IsBusy());
    SendMessage(window, WM_COMMAND, 1000, 0); // a menu command
    EXPECT_TRUE(g_frameDone) << "the command came while the frame was drawn";

    DestroyWindow(window);
    DeleteProjekt(vip);
    EXPECT_TRUE(worker.IsRunning()) << "it idles until the exit";
    RemoveProgramServices();
    EXPECT_FALSE(worker.IsRunning());
    worker.draw = &DrawVideoAtPosition;
}

// Escape cancels long work only while the program is in front: one of its
// windows is the active one.
TEST(ProgramServices, TheProgramIsInFrontWhileOneOfItsWindowsIsActive)
{
    StartedProgram program;
    ASSERT_TRUE(program.started);
    SetActiveWindow(nullptr);
    EXPECT_FALSE(IsAppInForeground());
    HWND window = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetActiveWindow(window);
    EXPECT_TRUE(IsAppInForeground());
    RemoveProgramServices();
    EXPECT_FALSE(IsAppInForeground()) << "without the window layer's answer";
    DestroyWindow(window);
}

// The engine's start reads the two work folders of the program ini below
// the per-user data folder and creates them; they are the folders the
// settings and the engine use from then on.
TEST(ProgramServices, TheEngineStartsInTheWorkFoldersOfTheProgramIni)
{
    tev::test::TempDir dir;
    tev::test::IsolateUserFolders(dir.Path());
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    const std::string ini = (dir.Path() / "program.ini").string();
    const std::string movies = (dir.Path() / "home/Filme").string() + "/";
    std::ofstream(ini) << "[Paths]\nVipDirectory=" << movies << "\n";
    CProfileProgramIni access(ini);
    SetProgramIniAccess(&access);
    ASSERT_EQ(InstallProgramServices(), 1);
    const std::string audioTemp = WithTrailingSlash(GetConfigurationManager()->GetUserDataPath()) + "AudioTemp/";
    EXPECT_STREQ(SampleBase->ssb_PlayListDirectory, movies.c_str());
    EXPECT_STREQ(SampleBase->ssb_HDDirectory, audioTemp.c_str());
    EXPECT_STREQ(GetVipDirectory(), movies.c_str());
    EXPECT_STREQ(GetHDDirectory(), audioTemp.c_str());
    EXPECT_TRUE(std::filesystem::is_directory(movies));
    EXPECT_TRUE(std::filesystem::is_directory(audioTemp));
    RemoveProgramServices();
    SetProgramIniAccess(nullptr);
}

} // namespace
