// Closing the main frame: a close while playing only stops; otherwise every
// question is asked first (editing on a disc, the disc project, each
// movie's save question), and the program's shared state goes only when
// all of them agreed, so a refused close leaves the program as it was.
#include "mainframe/MainFrame.h"

#include "audio/SampleBase.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/DiscServices.h"
#include "listeners/MusicServices.h"
#include "listeners/TvRecorderServices.h"
#include "model/Projekt.h"
#include "platform/mfc/WinApp.h"
#include "shell/NewProjectDocument.h"
#include "shell/Tev4Doc.h"

namespace {

// Every document's save question; the changes the user chose not to save
// are dropped afterwards, so closing the movies asks nothing again.
bool AskEveryDocumentToSave()
{
    CWinApp* app = AfxGetApp();
    if (app && !app->SaveAllModified())
        return false;
    if (CDocTemplate* projects = GetProjectDocTemplate())
        for (POSITION p = projects->GetFirstDocPosition(); p;) {
            auto* document = static_cast<CTev4Doc*>(projects->GetNextDoc(p));
            document->SetModifiedFlag(FALSE);
            if (ProjektInfo* project = document->GetProject())
                SetProjektChangeCount(project, 0);
        }
    return true;
}

} // namespace

bool CMainFrame::MayClose()
{
    DiscServices& disc = GetDiscServices();
    if (disc.QueryCloseOnDiscEditing() != 0)
        return false;
    // Started as the recorder or the media centre, the user never edited
    // the disc project: it goes without a save question.
    if (SampleBase && (SampleBase->sb_Flags & (SB_FLAG_STARTED_FOR_RECORDER | SB_FLAG_STARTED_FOR_MEDIA_CENTER))) {
        if (ProjektInfo* project = disc.GetCurrentDiscProject())
            SetProjektChangeCount(project, 0);
    } else if (disc.QueryCloseDiscProject() == 0) {
        return false;
    }
    return disc.TakeOverDiscProjectChanges() && AskEveryDocumentToSave();
}

void CMainFrame::OnClose()
{
    AudioEngineServices& engine = GetAudioEngineServices();
    if (engine.IsPlaying()) {
        engine.StopPlaying();
        return;
    }
    if (!MayClose())
        return;
    SaveOpenProjectList("LastOpenProjects");
    const bool allClosed = CloseAllVIPs();
    GetTvRecorderServices().StartRecorderTrayServer();
    if (!allClosed)
        return;
    engine.CloseRecordWindowFor(nullptr);
    GetMusicServices().EndSmartPreview();
    GetDiscServices().DestroyDiscMakerWindow();
    KillTimer(kFrameTimer);
    CMDIFrameWnd::OnClose();
}
