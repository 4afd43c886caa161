#include "model/records/ModelRecords.h"
#include "KeptServiceTables.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/ProgramNotify.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ModelServices.h"
#include "listeners/PictureServices.h"
#include "listeners/DiscServices.h"
#include "listeners/ViewServices.h"
#include "listeners/MusicServices.h"
#include "listeners/ExportServices.h"
#include "listeners/TransportServices.h"
#include "listeners/MixerServices.h"
#include "listeners/VideoServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/EffectPageServices.h"
#include "listeners/TvRecorderServices.h"
#include "core/DiagnosticsServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;

struct Recorder : IObjectListener, IProjectListener, IPlayStateListener, IMarkerListener, IApplicationStateListener {
    std::string name;
    explicit Recorder(std::string n) : name(std::move(n)) {}
    void Log(const char* what) { g_calls.push_back(name + ":" + what); }
    void ObjectRemoved(ProjektInfo*, PlayListEntry*) override { Log("removed"); }
    void ObjectChanged(ProjektInfo*, PlayListEntry*) override { Log("changed"); }
    void ObjectMidiDataDuplicated(ProjektInfo*, PlayListEntry*) override { Log("midi"); }
    void ObjectEffectValueSet(ProjektInfo*, PlayListEntry*, int32_t v) override
    {
        Log(("fx" + std::to_string(v)).c_str());
    }
    void ProjectOpened(ProjektInfo*) override { Log("opened"); }
    void ProjectWindowActivated(ProjektInfo*) override { Log("activated"); }
    void PlaybackStarted(ProjektInfo*) override { Log("start"); }
    void PlaybackStopped(ProjektInfo*) override { Log("stop"); }
    void MarkerMoving(ProjektInfo*, MarkerListEntry*) override { Log("moving"); }
    void OnApplicationState() override { Log("showall"); }
};

CGeneralProgramListenerAccu* g_registry = nullptr;
ProjektInfo* g_liveProject = nullptr;
std::vector<std::string> g_followUps;

class ListenerRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_followUps.clear();
        g_registry = &registry;
        GetAudioEngineServices().GetRegistry = [] { return g_registry; };
        ModelServices& model = GetModelServices();
        GetModelServices().FindVIPOfObject = nullptr;
        GetModelServices().IsVIPInList = nullptr;
        GetModelServices().IsWaveProjektInList = nullptr;
        GetModelServices().HasProjektView = nullptr;
        GetModelServices().LockSample = nullptr;
        GetModelServices().CreateUndoProjekt = nullptr;
        model.IsVIPInList = [](ProjektInfo* p) { return p && p == g_liveProject; };
        model.IsWaveProjektInList = [](ProjektInfo*) { return false; };
        GetEffectPageServices().CloseDynamicFxDialogFor = nullptr;
        GetAudioEngineServices().ForgetRecordingObject = nullptr;
        GetPictureServices().DropObjectFromFrameCache = nullptr;
        GetMainFrameServices().GetCurrentProject = nullptr;
        GetMusicServices().DuplicateMidiProject = nullptr;
        GetEffectPageServices().ReopenDynamicFxDialogFor = nullptr;
        GetDiagnosticsServices().IsObjectsListWindowOpen = nullptr;
        GetDiagnosticsServices().RefreshObjectsListObject = nullptr;
        GetDiagnosticsServices().RefreshObjectsListMarker = nullptr;
        GetDiscServices().MarkCurrentDiscProjektChanged = nullptr;
        GetMusicServices().CopyMidiProjectsForRange = nullptr;
        GetMonitorServices().ApplyOutputFormatToVideoMode = nullptr;
        GetViewServices().RefreshProjectViews = nullptr;
        GetViewServices().NotifyVipSelectors = nullptr;
        GetMusicServices().SyncSmartPreviewProject = nullptr;
        GetMixerServices().MixerUpdateMasterFaders = nullptr;
        GetMonitorServices().NotifyVideoOutputPlayState = nullptr;
        GetViewServices().ViewPlayState = nullptr;
        GetTvRecorderServices().NotifyRecorderBarPlayStart = nullptr;
        GetTvRecorderServices().NotifyRecorderBarPlayStop = nullptr;
        GetTransportServices().UpdateTransportShuttleState = nullptr;
        GetMusicServices().SongWizardShowPlaying = nullptr;
        GetMusicServices().SongWizardShowStopped = nullptr;
        GetMusicServices().SetSmartPreviewActive = nullptr;
        GetPictureServices().SetFrameCachePlayMode = nullptr;
        GetAudioEngineServices().RefreshPlayCursorAndMixer = nullptr;
        GetModelServices().EndTemporaryPlayback = nullptr;
        GetVideoServices().EndVideoEffectPreview = nullptr;
        GetExportServices().NotifyExportSwitch = nullptr;
        GetViewServices().RedrawArrangementAfterStop = nullptr;
        GetViewServices().RedrawArrangement = nullptr;
        GetPictureServices().RefreshAllFrameCaches = nullptr;
        GetPictureServices().ResetPictureCacheFlags = nullptr;
        GetAudioEngineServices().IsStoppingPlayback = nullptr;
        GetDiscServices().NotifyDiscMakerExport = nullptr;
        GetMainFrameServices().PostToMainFrame = nullptr;
        GetDiscServices().NotifyDiscMakerExport = [](ProjektInfo*, PlayStateEvent e) {
            g_followUps.push_back("disc" + std::to_string(static_cast<int32_t>(e)));
        };
        GetMainFrameServices().PostToMainFrame = [](uint32_t m, uintptr_t, intptr_t) {
            g_followUps.push_back("post" + std::to_string(m));
        };
        GetPictureServices().DropObjectFromFrameCache = [](int cache, PlayListEntry*) {
            g_followUps.push_back("drop" + std::to_string(cache));
        };
        GetAudioEngineServices().IsStoppingPlayback = [] { return stopping; };
        std::memset(&project, 0, sizeof project);
        project.pi_Kind = PROJEKT_KIND_VIP;
        g_liveProject = &project;
    }
    void TearDown() override
    {
        g_registry = nullptr;
        g_liveProject = nullptr;
    }

    CGeneralProgramListenerAccu registry;
    KeptServiceTables keptTables;
    ProjektInfo project;
    static inline bool stopping = false;
};

TEST_F(ListenerRegistryTest, AddTwiceNotifiesOnceAndSecondRemoveFails)
{
    Recorder a("a");
    EXPECT_TRUE(registry.AddObjectListener(&a));
    EXPECT_TRUE(registry.AddObjectListener(&a));
    NotifyObjectEvent(&project, nullptr, ObjectEvent::Changed);
    EXPECT_EQ(g_calls, std::vector<std::string>{"a:changed"});
    EXPECT_TRUE(registry.RemoveObjectListener(&a));
    EXPECT_FALSE(registry.RemoveObjectListener(&a));
    g_calls.clear();
    NotifyObjectEvent(&project, nullptr, ObjectEvent::Changed);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ListenerRegistryTest, RemovedListenersOfEveryFamilyHearNothing)
{
    Recorder a("a");
    ASSERT_TRUE(registry.AddProjectListener(&a));
    ASSERT_TRUE(registry.AddPlayStateListener(&a));
    ASSERT_TRUE(registry.AddMarkerListener(&a));
    ASSERT_TRUE(registry.AddApplicationStateListener(&a));
    auto dispatchAll = [&] {
        registry.DispatchProjectEvent(ProjectEvent::Opened, 0, &project);
        registry.DispatchPlayStateEvent(PlayStateEvent::Started, &project);
        registry.DispatchMarkerEvent(MarkerEvent::Moving, &project, nullptr);
        registry.DispatchApplicationStateEvent(ApplicationStateEvent::ShowAllMessagesAgain);
    };
    dispatchAll();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:opened", "a:start", "a:moving", "a:showall"}));

    EXPECT_TRUE(registry.RemoveProjectListener(&a));
    EXPECT_TRUE(registry.RemovePlayStateListener(&a));
    EXPECT_TRUE(registry.RemoveMarkerListener(&a));
    EXPECT_TRUE(registry.RemoveApplicationStateListener(&a));
    EXPECT_FALSE(registry.RemoveMarkerListener(&a));
    g_calls.clear();
    dispatchAll();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ListenerRegistryTest, ListenersAreCalledInAddressOrder)
{
    Recorder pair[2] = {Recorder("low"), Recorder("high")};
    registry.AddProjectListener(&pair[1]);
    registry.AddProjectListener(&pair[0]);
    NotifyProjectEvent(&project, nullptr, ProjectEvent::Opened, 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"low:opened", "high:opened"}));
}

TEST_F(ListenerRegistryTest, EventsWithoutSlotCallNobodyButFollowUpsRun)
{
    Recorder a("a");
    registry.AddObjectListener(&a);
    registry.AddPlayStateListener(&a);
    registry.AddApplicationStateListener(&a);
    registry.AddProjectListener(&a);
    const auto unheard = static_cast<ApplicationStateEvent>(50); // no operation, no sender
    NotifyObjectEvent(&project, nullptr, ObjectEvent::Added);
    NotifyProjectEvent(&project, nullptr, ProjectEvent::ViewStateRecomputed, 0);
    NotifyApplicationStateEvent(unheard);
    NotifyPlayStateEvent(&project, PlayStateEvent::Playing);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(g_followUps, (std::vector<std::string>{"disc7", "post1171"}));
}

TEST_F(ListenerRegistryTest, EventsReachTheirOperations)
{
    Recorder a("a");
    registry.AddObjectListener(&a);
    registry.AddApplicationStateListener(&a);
    registry.AddMarkerListener(&a);
    NotifyObjectValueEvent(&project, nullptr, ObjectEvent::EffectValueSet, 7);
    NotifyApplicationStateEvent(ApplicationStateEvent::ShowAllMessagesAgain);
    registry.DispatchMarkerEvent(MarkerEvent::Moving, &project, nullptr);
    NotifyObjectEvent(&project, nullptr, ObjectEvent::Removed);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:fx7", "a:showall", "a:moving", "a:removed"}));
    EXPECT_EQ(g_followUps, (std::vector<std::string>{"drop0", "drop1"}));
}

TEST_F(ListenerRegistryTest, ProjectEventChecksProjects)
{
    Recorder a("a");
    registry.AddProjectListener(&a);
    NotifyProjectEvent(nullptr, nullptr, ProjectEvent::WindowActivated, 0); // no active project: nothing
    ProjektInfo stale{};
    NotifyProjectEvent(&stale, nullptr, ProjectEvent::Opened, 0);           // not a live project
    NotifyProjectEvent(&project, &stale, ProjectEvent::Opened, 0);          // other project not live
    NotifyProjectEvent(nullptr, nullptr, ProjectEvent::OpeningFromFile, 0); // reaches dispatch, no slot
    EXPECT_TRUE(g_calls.empty());
    NotifyProjectEvent(&project, nullptr, ProjectEvent::WindowActivated, 0);
    EXPECT_EQ(g_calls, std::vector<std::string>{"a:activated"});
}

TEST_F(ListenerRegistryTest, PlayStateStaleProjectDoesNothingAndStopSkipsDiscStepWhileEngineStops)
{
    Recorder a("a");
    registry.AddPlayStateListener(&a);
    ProjektInfo stale{};
    NotifyPlayStateEvent(&stale, PlayStateEvent::Started);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(g_followUps.empty());

    stopping = true;
    NotifyPlayStateEvent(&project, PlayStateEvent::Stopped);
    stopping = false;
    EXPECT_EQ(g_calls, std::vector<std::string>{"a:stop"});
    EXPECT_EQ(g_followUps, std::vector<std::string>{"post1171"});
}

TEST_F(ListenerRegistryTest, WithoutRegistryFollowUpsStillRun)
{
    g_registry = nullptr;
    NotifyObjectEvent(&project, nullptr, ObjectEvent::Removed);
    EXPECT_EQ(g_followUps, (std::vector<std::string>{"drop0", "drop1"}));
}

TEST_F(ListenerRegistryTest, ListenerMayRemoveAnotherDuringNotification)
{
    struct Remover : IObjectListener {
        CGeneralProgramListenerAccu* reg;
        IObjectListener* victim;
        void ObjectChanged(ProjektInfo*, PlayListEntry*) override
        {
            g_calls.push_back("remover");
            reg->RemoveObjectListener(victim);
        }
    };
    // Members lie at rising addresses, so the remover is called first.
    struct Both {
        Remover r;
        Recorder victim{"victim"};
    } both;
    Remover& r = both.r;
    Recorder* victim = &both.victim;
    r.reg = &registry;
    r.victim = victim;
    registry.AddObjectListener(&r);
    registry.AddObjectListener(victim);
    NotifyObjectEvent(&project, nullptr, ObjectEvent::Changed);
    EXPECT_EQ(g_calls, std::vector<std::string>{"remover"});
}

TEST_F(ListenerRegistryTest, MidiDuplicationWalksSelectedObjectsOnly)
{
    Recorder a("a");
    registry.AddObjectListener(&a);
    ProjektInfo p{};
    NewList(&p.pi_SampleInfoList, &p.pi_SampleInfoCount);
    NotifyMidiObjectsDuplicated(&p); // no tracks: nothing
    SampleInfo track{};
    NewList(&track.si_PlayListEntryList, &track.si_PlayListEntryCount);
    AddTailNode(&p.pi_SampleInfoList, &track, &p.pi_SampleInfoCount, 0);
    PlayListEntry o1{}, o2{};
    o1.ple_Flags = PLE_SELECTED;
    AddTailNode(&track.si_PlayListEntryList, &o1, &track.si_PlayListEntryCount, 0);
    AddTailNode(&track.si_PlayListEntryList, &o2, &track.si_PlayListEntryCount, 0);
    NotifyMidiObjectsDuplicated(&p);
    EXPECT_EQ(g_calls, std::vector<std::string>{"a:midi"});
}

} // namespace
