#include "views/ViewsInstall.h"

#include "views/ArrangementRedraw.h"
#include "views/DialogStrips.h"
#include "views/DrawingContexts.h"
#include "views/DrawingDriver.h"
#include "views/RedrawMarks.h"
#include "views/SelectionRedraw.h"
#include "views/TrackOverlaps.h"

#include "listeners/ViewServices.h"

void InstallViewServices()
{
    ViewServices& services = GetViewServices();
    services.UpdateTrackOverlaps = &UpdateTrackOverlaps;
    services.MarkTrackForRedraw = &MarkTrackForRedraw;
    services.RedrawDirtyTracks = &RedrawDirtyTracks;
    services.RedrawArrangement = [](ProjektInfo* project, int flags) { RedrawArrangement(project, flags); };
    services.ResetTrackObjectStates = [](ProjektInfo* project) { ResetTrackObjectStates(project); };
    services.DeleteTempDC = [](void* dc, void* bitmap) {
        auto* memory = static_cast<CDC*>(dc);
        DeleteCDCObject(&memory);
        DeleteBitmap(static_cast<CBitmap*>(bitmap));
    };
    services.GetViewDC = [](ProjektInfo* project, int view) -> void* { return GetViewDC(project, view); };
    services.ReleaseViewDC = [](ProjektInfo* project, int view, void* dc) {
        ReleaseViewDC(project, view, static_cast<CDC*>(dc));
    };
    services.RefreshProjectInfoTexts = &RefreshProjectInfo;
    services.UpdateProjectInfoTexts = [](ProjektInfo* project, int) { UpdateProjectInfoTexts(project); };
    services.DrawWaveInDialogControl = [](ProjektInfo* project, void* dialog) {
        DrawWaveProjectInControlBuffered(project, static_cast<CWnd*>(dialog), nullptr);
    };
}

void RemoveViewServices()
{
    ViewServices& services = GetViewServices();
    services.UpdateTrackOverlaps = nullptr;
    services.MarkTrackForRedraw = nullptr;
    services.RedrawDirtyTracks = nullptr;
    services.RedrawArrangement = nullptr;
    services.ResetTrackObjectStates = nullptr;
    services.DeleteTempDC = nullptr;
    services.GetViewDC = nullptr;
    services.ReleaseViewDC = nullptr;
    services.RefreshProjectInfoTexts = nullptr;
    services.UpdateProjectInfoTexts = nullptr;
    services.DrawWaveInDialogControl = nullptr;
}
