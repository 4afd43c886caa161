// Project documents on the offscreen display: the model, engine, media
// import and project files of the loader tests, an application object with
// an MDI main frame, the registered project template and the document links
// of the model. Tables of subsystems that are not built yet are filled by
// the tests that need them and emptied afterwards.
#pragma once

#include "tests/support/LoaderFixture.h"
#include "tests/support/WindowScreenshot.h"

#include "shell/DocTemplate.h"
#include "shell/DocumentHostServices.h"
#include "shell/DocumentLinks.h"
#include "shell/NewProjectDocument.h"
#include "shell/ProgramIni.h"
#include "shell/RequesterUiSink.h"
#include "shell/Tev4Doc.h"

#include "model/Projekt.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Compositor.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ExportServices.h"
#include "listeners/TransportServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "listeners/MixerServices.h"
#include "listeners/ModelServices.h"
#include "listeners/DiscServices.h"
#include "core/UsageCounterServices.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The view of the project windows where the views are not linked: it marks
// its project shown, as a view does, and draws nothing.
class ShownProjectView : public CView {
    DECLARE_DYNCREATE(ShownProjectView)
public:
    void OnInitialUpdate() override
    {
        CDocument* document = GetDocument();
        ProjektInfo* project = document && document->IsKindOf(RUNTIME_CLASS(CTev4Doc))
                                   ? static_cast<CTev4Doc*>(document)->GetProject()
                                   : nullptr;
        if (project && !project->pi_View)
            project->pi_View = this;
        CView::OnInitialUpdate();
    }
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(ShownProjectView, CView)

} // namespace

// The application object with its program ini, where remembered answers live.
struct DocumentApp : CWinApp, CProgramIni {
    DocumentApp() : CWinApp("tev4 documents") {}
    // The commands handed to the application itself, in order.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override
    {
        if (code == CN_COMMAND)
            commands.push_back(id);
        return CWinApp::OnCmdMsg(id, code, extra, handlerInfo);
    }
    std::vector<UINT> commands;
};

class DocumentTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        loader::LoaderTest::SetUp();
        InstallDocumentLinks();
        screenBefore = GetVirtualScreenSize();
        SetVirtualScreenSize(1024, 768);
        app = std::make_unique<DocumentApp>();
        app->SetProgramIniPath((dir / "tev4.ini").c_str());
        // Requesters are answered from the sink's script.
        requestersBefore = SetRequesterAnswers(&requesterAnswers);
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->LoadFrame(0));
        app->m_pMainWnd = main;
        // A suite that links the views has set their view class already.
        if (!GetProjectViewClass()) {
            SetProjectViewClass(RUNTIME_CLASS(ShownProjectView));
            ownViewClass = true;
        }
        ASSERT_NE(RegisterProjectDocTemplate(app.get()), nullptr);
    }
    void TearDown() override
    {
        if (CDocTemplate* projects = GetProjectDocTemplate())
            projects->CloseAllDocuments(TRUE);
        // No longer the main window, so its end posts no quit message that a
        // later modal loop of the same process would take as its own end.
        app->m_pMainWnd = nullptr;
        main->DestroyWindow();
        app.reset();
        SetRequesterAnswers(requestersBefore);
        ForgetProjectDocTemplate();
        if (ownViewClass)
            SetProjectViewClass(nullptr);
        GetViewServices().MoveView = nullptr;
        GetViewServices().SetViewTrackSelection = nullptr;
        GetViewServices().ResetViewScrollPositions = nullptr;
        GetViewServices().UpdateProjectInfoTexts = nullptr;
        GetViewServices().GetDrawModeFlags = nullptr;
        GetViewServices().IsVideoModeActive = nullptr;
        GetViewServices().SetViewActive = nullptr;
        GetViewServices().UpdateToolWindows = nullptr;
        GetViewServices().UpdateProjectModeFlag = nullptr;
        GetViewServices().RedrawDirtyTracks = nullptr;
        GetViewServices().RefreshProjectViews = nullptr;
        GetViewServices().RepaintArrangerWindow = nullptr;
        GetViewServices().DrawMarkersInViews = nullptr;
        GetViewServices().SetStartAndEndMarkers = nullptr;
        GetViewServices().SwitchViewMode = nullptr;
        GetViewServices().ZoomToTimeSpan = nullptr;
        GetViewServices().GetWidestThumbnailWidth = nullptr;
        GetViewServices().GetVisibleTrackArea = nullptr;
        GetViewServices().MeasureViewText = nullptr;
        GetViewServices().SelectAllInViewMode = nullptr;
        GetViewServices().FocusViewWindow = nullptr;
        GetViewServices().StoryboardClipboardHasObjects = nullptr;
        GetViewServices().StoryboardCut = nullptr;
        GetViewServices().StoryboardCopy = nullptr;
        GetViewServices().StoryboardPaste = nullptr;
        GetViewServices().StoryboardDeleteSelection = nullptr;
        GetShellServices().FocusMainFrame = nullptr;
        GetMainFrameServices().UpdateDiscFillLevel = nullptr;
        GetMainFrameServices().GetMainScreenMode = nullptr;
        GetMainFrameServices().UpdateSceneCountDisplay = nullptr;
        GetMainFrameServices().RegisterArrangerFrame = nullptr;
        GetEditingServices().HandleExplorerFileAction = nullptr;
        GetAudioEngineServices().CloseRecordWindowFor = nullptr;
        GetMixerServices().SetMixerProject = nullptr;
        GetAudioEngineServices().SetPlayingProject = nullptr;
        GetAudioEngineServices().DetachPlayingProject = nullptr;
        GetModelServices().ReleaseOtherProjectsObjectData = nullptr;
        GetDiscServices().GetOpenMovieProject = nullptr;
        GetDiscServices().DiscMakerRemoveMovie = nullptr;
        GetDiscServices().ReplaceDiscWorkingMovie = nullptr;
        GetDiscServices().IsBurnerInstalled = nullptr;
        GetSettingsServices().GetWord = nullptr;
        GetSettingsServices().SetWord = nullptr;
        GetSettingsServices().GetAudioFolder = nullptr;
        GetRequesterServices().AskNumberValue = nullptr;
        GetUsageCounterServices().CountUse = nullptr;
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
        RemoveDocumentLinks();
        // Later tests of the same process draw on the screen they started with.
        SetVirtualScreenSize(screenBefore.cx, screenBefore.cy);
        loader::LoaderTest::TearDown();
        // The wake-up messages that the dialogs' loops left in the queue go
        // with this test; the next one's loop starts on an empty queue.
        PumpWindowMessages();
    }

    std::vector<CTev4Doc*> Documents() const
    {
        std::vector<CTev4Doc*> out;
        CDocTemplate* projects = GetProjectDocTemplate();
        for (POSITION p = projects->GetFirstDocPosition(); p;)
            out.push_back(static_cast<CTev4Doc*>(projects->GetNextDoc(p)));
        return out;
    }
    bool ShowedBoxContaining(const std::string& part) const
    {
        for (const UiEvent& e : sink.Events(UiEventKind::Box))
            if (e.text.find(part) != std::string::npos)
                return true;
        return false;
    }
    static CFrameWnd* FrameOf(const ProjektInfo* project)
    {
        return static_cast<CFrameWnd*>(static_cast<CWnd*>(project->pi_FrameWindow));
    }

    std::unique_ptr<DocumentApp> app;
    CMDIFrameWnd* main = nullptr;
    CSinkRequesterAnswers requesterAnswers{sink};
    IRequesterAnswers* requestersBefore = nullptr;
    SIZE screenBefore{};
    bool ownViewClass = false;
};
