#include "views/ViewsInstall.h"

#include "views/ArrangementRedraw.h"
#include "views/DrawingContexts.h"
#include "views/DrawingDriver.h"
#include "views/PositionMapping.h"
#include "views/RedrawMarks.h"
#include "views/SelectionRedraw.h"
#include "views/Snapping.h"
#include "views/TrackOverlaps.h"

#include "listeners/ViewServices.h"
#include "model/ProjectAccessors.h"

namespace {

// Direction 0 rounds to the nearest point, 1 up and -1 down.
double RoundingOfDirection(int direction) { return direction > 0 ? 1.0 : direction < 0 ? 0.0 : 0.5; }

void InstallSnappingServices(ViewServices& services)
{
    services.SnapPositionInCurrentView = [](ProjektInfo* project, int32_t position, double mode, int exclusion) {
        return SnapPositionInCurrentView(project, position, mode, static_cast<uint32_t>(exclusion));
    };
    services.SnapPosition = [](ProjektInfo* project, int32_t position, int direction) {
        return SnapPositionInCurrentView(project, position, RoundingOfDirection(direction), 0);
    };
    services.SnapPositionForTrack = [](ProjektInfo* project, SampleInfo* track, int32_t position, uint32_t flags) {
        return SnapPositionForViewTrack(project, GetActiveViewRecordOfTrack(project, track), position, 1.0, flags);
    };
    services.GetSamplesPerFrameUnit = &GetSamplesPerFrameUnit;
    services.GetGridLengthInSamples = [](ProjektInfo* project) { return GetGridLengthInSamples(project, 0); };
}

void RemoveSnappingServices(ViewServices& services)
{
    services.SnapPositionInCurrentView = nullptr;
    services.SnapPosition = nullptr;
    services.SnapPositionForTrack = nullptr;
    services.GetSamplesPerFrameUnit = nullptr;
    services.GetGridLengthInSamples = nullptr;
}

} // namespace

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
    InstallSnappingServices(services);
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
    RemoveSnappingServices(services);
}
