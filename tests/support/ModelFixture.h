// A running engine with an empty model and its services, a private temp
// folder and a headless sink that records every message box.
#pragma once

#include "audio/SampleBase.h"
#include "core/HeadlessUiSink.h"
#include "model/ModelServices.h"
#include "tests/support/TestSupport.h"
#include "listeners/ViewServices.h"
#include "audio/ImportServices.h"
#include "model/DocumentServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "audio/ShellServices.h"
#include "model/ExplorerServices.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ExportServices.h"
#include "listeners/TransportServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "model/ProjectFileServices.h"
#include "listeners/MixerServices.h"
#include "audio/EffectServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ModelServices.h"
#include "audio/TempoServices.h"
#include "listeners/PictureServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"
#include "listeners/DiscServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Brings the audio engine up before a test body and takes it down afterwards, with the user
// folders pointed into a temp folder that belongs to the one test. GoogleTest builds a new fixture
// object per test, so the members exist before SetUp runs and outlive TearDown. Boxes recorded by
// the sink during that time are read back through BoxTexts, on which ShowedBoxContaining builds.
// The service tables are reached through global accessors and not held by the fixture, so
// ClearModelCallTables changes state that other code in the process shares.
class ModelFixture : public ::testing::Test {
protected:
    // The steps depend on their order: folders first, then services and links, and the engine
    // last. A derived fixture that overrides this has to call ModelFixture::SetUp before it uses
    // the model or the engine.
    void SetUp() override
    {
        // Comes before the installs and the engine start, so that any user folder they look up
        // already lies under the temp folder and not in the home of whoever runs the tests.
        tev::test::IsolateUserFolders(temp.Path());
        InstallModelServices();
        // Has to precede InitAudioEngine, so that the engine finds its links in place while it
        // starts.
        InstallAudioEngineLinks();
        // Only the value 1 counts as started. On any other value the assertion returns from SetUp
        // and GoogleTest skips the test body, but it still calls TearDown, so the calls there are
        // also reached after a failed start.
        ASSERT_EQ(InitAudioEngine(), 1);
    }
    // Undoes SetUp in reverse order. The redirected user folders are not restored here; the next
    // test that uses this fixture points them at its own temp folder. An override in a derived
    // fixture should do its own cleanup first and call this one last.
    void TearDown() override
    {
        // The engine goes first, while its links and the model services are still installed, so
        // that its shutdown can still call through them.
        ExitAudioEngine();
        RemoveAudioEngineLinks();
        RemoveModelServices();
    }

    // Empties every table the model calls up through, as a test that filled
    // entries of several providers leaves them.
    static void ClearModelCallTables()
    {
        // Each assignment writes null straight into the shared table. The former pointer is not
        // kept, so a test that needs an entry again has to fill it anew. Neither SetUp nor
        // TearDown runs this list; a test that wants the entries empty calls the method itself.
        GetViewServices().UpdateTrackOverlaps = nullptr;
        GetViewServices().ProjektViewSizeChanged = nullptr;
        GetViewServices().IsStoryboardViewMode = nullptr;
        GetViewServices().IsMultiTrackLayoutActive = nullptr;
        GetViewServices().ChooseViewMode = nullptr;
        GetViewServices().FirstStoryboardDrawMode = nullptr;
        GetViewServices().IsStoryboardDrawMode = nullptr;
        GetViewServices().GetDrawModeFlags = nullptr;
        GetViewServices().ViewModeHandlesBlockEdit = nullptr;
        GetViewServices().SetStoryboardIndicator = nullptr;
        GetViewServices().RefreshStoryboard = nullptr;
        GetViewServices().RedrawAllMarkers = nullptr;
        GetViewServices().RedrawArrangement = nullptr;
        GetViewServices().MarkTrackForRedraw = nullptr;
        GetViewServices().GetSamplesPerFrameUnit = nullptr;
        GetViewServices().GetGridLengthInSamples = nullptr;
        GetViewServices().ReleaseProjektView = nullptr;
        GetViewServices().DeleteTempDC = nullptr;
        GetViewServices().SetPlayCursorPos = nullptr;
        GetViewServices().SnapPositionInCurrentView = nullptr;
        GetViewServices().ScaleCurrentTrackView = nullptr;
        GetViewServices().GetObjectDisplayExtent = nullptr;
        GetViewServices().DrawTrackInViews = nullptr;
        // The tables are mixed from here on, as the list is not sorted by provider. The order has
        // no effect, because each line touches one entry and reads none.
        GetImportServices().RefreshProjectsUsingSample = nullptr;
        GetViewServices().RefreshProjectInfoTexts = nullptr;
        GetViewServices().IsArrangerInsertRipple = nullptr;
        GetViewServices().SetRippleCursorPosition = nullptr;
        GetViewServices().GetArrangerEditMode = nullptr;
        GetViewServices().SnapPosition = nullptr;
        GetViewServices().GetRulerStep = nullptr;
        GetViewServices().GetVisibleRange = nullptr;
        GetViewServices().AutoScrollToMarker = nullptr;
        GetViewServices().ScrollToPosition = nullptr;
        GetViewServices().RedrawPlayCursor = nullptr;
        GetViewServices().ResetTrackObjectStates = nullptr;
        GetViewServices().ZoomToProject = nullptr;
        GetViewServices().FindTitleBoundToObject = nullptr;
        GetDocumentServices().GetActiveDocumentProjekt = nullptr;
        GetMainFrameServices().GetCurrentProject = nullptr;
        GetDocumentServices().GetProjectFrameRate = nullptr;
        GetDocumentServices().GetProjectSampleRate = nullptr;
        GetDocumentServices().UpdateProjektTitleWindows = nullptr;
        GetDocumentServices().ShowProjectTitle = nullptr;
        GetMainFrameServices().RefreshMainFrame = nullptr;
        GetDocumentServices().CloseFrameWindow = nullptr;
        GetMusicServices().EndSmartPreview = nullptr;
        GetDocumentServices().ActivateMdiWindow = nullptr;
        GetDocumentServices().SetDocumentPath = nullptr;
        GetShellServices().AddToRecentFileList = nullptr;
        GetViewServices().NotifyVipSelectors = nullptr;
        GetExplorerServices().RefreshExplorerUsedFiles = nullptr;
        GetMainFrameServices().UpdateCaptionTexts = nullptr;
        GetDocumentServices().SendMainWindowCommand = nullptr;
        GetEditingServices().RunBlockCommand = nullptr;
        GetAudioEngineServices().IsPlaying = nullptr;
        GetAudioEngineServices().GetPlayingProject = nullptr;
        GetAudioEngineServices().StopPlaying = nullptr;
        GetExportServices().IsExportRunning = nullptr;
        GetViewServices().GetPlayCursorPos = nullptr;
        GetAudioEngineServices().RequestStopIfPlaying = nullptr;
        GetAudioEngineServices().LocatePlayback = nullptr;
        GetTransportServices().BroadcastPlayPosition = nullptr;
        GetRequesterServices().AskFileName = nullptr;
        GetRequesterServices().AskText = nullptr;
        GetRequesterServices().AskTwoButtons = nullptr;
        GetRequesterServices().ShowMessageId = nullptr;
        GetRequesterServices().ConfirmOverwrite = nullptr;
        GetRequesterServices().ChooseColor = nullptr;
        GetRequesterServices().AskDirectory = nullptr;
        // Entries are cleared by name and not by resetting a whole table, so an entry added to one
        // of these service structs keeps its pointer until it gets a line of its own here.
        GetSettingsServices().GetProgramSetting = nullptr;
        GetSettingsServices().SetProgramSettingString = nullptr;
        GetSettingsServices().GetWorkFolder = nullptr;
        GetEditingServices().GetDefaultTrackCount = nullptr;
        GetSettingsServices().IsTempoMatchingOff = nullptr;
        GetSettingsServices().GetTrackLayoutType = nullptr;
        GetSettingsServices().GetEffectiveSystemSettings = nullptr;
        GetProjectFileServices().SaveWaveProjektHeaderFile = nullptr;
        GetProjectFileServices().SaveProjectChecked = nullptr;
        GetEditingServices().SaveWaveProjektCopyAs = nullptr;
        GetProjectFileServices().DeleteSampleFiles = nullptr;
        GetProjectFileServices().LoadVideoDescriptionFile = nullptr;
        GetEditingServices().CheckDiskSpaceForNewSample = nullptr;
        GetEditingServices().ProposeArrangementName = nullptr;
        GetProjectFileServices().FindObjectsWithEffect = nullptr;
        GetEditingServices().RemoveObjectWithPlaceHolder = nullptr;
        GetProjectFileServices().FreeAppliedEffectFiles = nullptr;
        GetProjectFileServices().CopyAppliedEffectFiles = nullptr;
        GetImportServices().ReleaseCompressedAudioReader = nullptr;
        GetImportServices().DeleteReaderFrameBuffer = nullptr;
        GetAudioEngineServices().InitProjectAudio = nullptr;
        GetMixerServices().PrepareMixerTracks = nullptr;
        GetMixerServices().MixerRefreshTracks = nullptr;
        GetMixerServices().MixerLoadProjectSettings = nullptr;
        GetAudioEngineServices().ResetProjectAudioSettings = nullptr;
        GetAudioEngineServices().FreeProjectAudioBuffers = nullptr;
        GetViewServices().GetCurrentTrack = nullptr;
        GetShellServices().ReleaseProjektResources = nullptr;
        GetEffectServices().InitMasterAudioFX = nullptr;
        GetEffectServices().InitObjectEffectDefaults = nullptr;
        GetVideoServices().ReleaseObjectVideoEffect = nullptr;
        GetVideoServices().CloneObjectVideoEffect = nullptr;
        GetEffectServices().BackupObjectEffects = nullptr;
        GetEffectServices().FreeObjectAudioChain = nullptr;
        GetEffectServices().CloneAudioEffectArray = nullptr;
        GetEffectServices().Switch3dAudioModule = nullptr;
        GetEffectServices().GetPlayListEntryTimeFactor = nullptr;
        GetEffectServices().RecomputeTimeFactor = nullptr;
        GetAudioEngineServices().GetSampleTempo = nullptr;
        GetEffectServices().SetPlayListEntryTSPSResParams = nullptr;
        GetEffectServices().SetPlayListEntryTSPSResParams = nullptr;
        GetEffectServices().GetObjectBeatMarkerInfo = nullptr;
        GetMusicServices().SetMidiObjectTempo = nullptr;
        GetModelServices().LimitObjectDelta = nullptr;
        GetModelServices().MoveObjectContent = nullptr;
        GetTempoServices().IsTempoFinderOpen = nullptr;
        GetPictureServices().InvalidateObjectFrameCache = nullptr;
        GetVideoServices().SetRelativeSourceRecord = nullptr;
        GetMonitorServices().ResetVideoMonitor = nullptr;
        GetTitleServices().GetPrecedingTransitionLength = nullptr;
        GetTitleServices().RefreshTransitionCompanion = nullptr;
        GetVideoServices().GetObjectTransition = nullptr;
        GetVideoServices().ShowVideoFrameAt = nullptr;
        GetVideoServices().ReleaseTrackVideoPlugin = nullptr;
        GetVideoServices().ReleaseObjectVfxPlugin = nullptr;
        GetVideoServices().CopyObjectVfxPlugin = nullptr;
        GetVideoServices().ReleaseProjectVfxPlugin = nullptr;
        GetVideoServices().ReleaseJpxSession = nullptr;
        GetPictureServices().FlushVideoFrameCache = nullptr;
        GetVideoServices().ComputeObjectPlacement = nullptr;
        GetVideoServices().GetObjectBaseRect = nullptr;
        GetVideoServices().GetObjectDestQuad = nullptr;
        GetVideoServices().SetObjectSizePosFromScale = nullptr;
        GetVideoServices().SetObjectSizePosFromRect = nullptr;
        GetVideoServices().GetSourceVideoSize = nullptr;
        GetTransportServices().ReadSkinColor = nullptr;
        GetTransportServices().GetSkinRect = nullptr;
        GetSettingsServices().GetCurrentSkinIndex = nullptr;
        GetDiscServices().ReleaseChapterData = nullptr;
        GetDiscServices().CopyChapterData = nullptr;
        GetMusicServices().ResetTrackMidiState = nullptr;
        GetMusicServices().AgeMidiProjects = nullptr;
    }

    // Texts of the boxes shown so far (internal errors and messages).
    std::vector<std::string> BoxTexts() const
    {
        // Filled with copies, so the result stays valid and unchanged when further boxes are
        // recorded after the call.
        std::vector<std::string> texts;
        // Asks for the Box kind alone, so other kinds of recorded events never reach the text
        // checks.
        for (const UiEvent& e : sink.Events(UiEventKind::Box))
            texts.push_back(e.text);
        return texts;
    }
    // Plain, case-sensitive substring search, one box at a time. With a single box "Cannot open
    // a.wav", the part "open" is found at position 7 and gives true, while "Open" gives false. An
    // empty part matches any text, so it only tells whether some box was shown. A part split over
    // two boxes is not found.
    bool ShowedBoxContaining(const std::string& part) const
    {
        // The list is fetched anew on each call, so a check made later in a test also sees the
        // boxes shown since the previous one.
        for (const std::string& t : BoxTexts())
            if (t.find(part) != std::string::npos)
                return true;
        // Also reached when no box was shown at all, so a false result does not prove that some
        // other box came up.
        return false;
    }

    // Declared first and therefore destroyed last: the folder object outlives the sink, and its
    // path stays usable throughout TearDown.
    tev::test::TempDir temp;
    // Must stay above sinkScope, which is initialised with it. Being new for each test, it does
    // not carry over boxes from an earlier one.
    HeadlessUiSink sink;
    // Constructed before SetUp and destroyed after TearDown, so the scope also spans engine start
    // and shutdown. As the last member it is destroyed first, while the sink it refers to still
    // exists; swapping the two declarations would break both ends.
    UiSinkScope sinkScope{sink};
};
