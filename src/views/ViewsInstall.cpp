/*
 * Connects the functions of the views to shared service tables and disconnects them again.
 * InstallViewServices fills the table from GetViewServices, partly through helpers for snapping,
 * zooming, clip groups and takes; RemoveViewServices sets the entries back to null. Where an entry
 * and its function differ in signature, a lambda without captures fixes arguments, casts untyped
 * pointers or checks for null. Two entries lie elsewhere, one in the model services and one in the
 * object painters. An entry added to an install function needs its line in the matching remove
 * function, or the table keeps pointing at view code after removal.
 */
#include "views/ViewsInstall.h"
#include "views/TrackHeaders.h"
#include "views/TrackMuteSolo.h"
#include "views/ViewModes.h"

#include "views/ClipGroups.h"
#include "views/EditInfo.h"
#include "views/ClipTakes.h"

#include "views/ArrangementRedraw.h"
#include "views/CurveDrawing.h"
#include "views/CurveEditing.h"
#include "views/DialogStrips.h"
#include "views/DrawingContexts.h"
#include "views/DrawingDriver.h"
#include "views/MarkerDrawing.h"
#include "views/MarkerSkin.h"
#include "views/ObjectDrawing.h"
#include "views/PositionMapping.h"
#include "views/ProjectViewServices.h"
#include "views/PlayCursorLines.h"
#include "views/RangeCursor.h"
#include "views/RangeMouse.h"
#include "views/RedrawMarks.h"
#include "views/SelectionRedraw.h"
#include "views/ScrollGadgets.h"
#include "views/Snapping.h"
#include "views/TimeRuler.h"
#include "views/ViewNavigation.h"
#include "views/ViewState.h"
#include "views/ViewWindows.h"
#include "views/ViewZoom.h"
#include "views/TemporaryPlayback.h"
#include "views/TrackOverlaps.h"

#include "audio/Playback.h"
#include "listeners/ModelServices.h"
#include "model/Queries.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/ProjectAccessors.h"

namespace {

// Direction 0 rounds to the nearest point, 1 up and -1 down.
double RoundingOfDirection(int direction) { return direction > 0 ? 1.0 : direction < 0 ? 0.0 : 0.5; }

// The entries differ in who chooses the rounding: some take it from the caller as a number from
// 0.0 to 1.0, one as a direction, and SnapPositionForTrack fixes it.
void InstallSnappingServices(ViewServices& services)
{
    services.SnapPositionInCurrentView = [](ProjektInfo* project, int32_t position, double mode, int exclusion) {
        // The exclusion arrives as a signed int but is handed on as a set of bits, hence the cast.
        return SnapPositionInCurrentView(project, position, mode, static_cast<uint32_t>(exclusion));
    };
    services.SnapPosition = [](ProjektInfo* project, int32_t position, int direction) {
        // Only the sign of the direction counts: -5 rounds down like -1, with 0.0 as the mode. No
        // targets are excluded.
        return SnapPositionInCurrentView(project, position, RoundingOfDirection(direction), 0);
    };
    services.SnapPositionToTargets = [](ProjektInfo* project, int32_t position, double mode, uint32_t targets) {
        return SnapPositionWithTargets(project, nullptr, position, mode, targets);
    };
    services.SnapPositionForTrack = [](ProjektInfo* project, SampleInfo* track, int32_t position, uint32_t flags) {
        // Snapping for a track works on that track's record in the active view, with the rounding
        // fixed at 1.0, which is upwards.
        return SnapPositionForViewTrack(project, GetActiveViewRecordOfTrack(project, track), position, 1.0, flags);
    };
    services.GetSamplesPerFrameUnit = &GetSamplesPerFrameUnit;
    services.IsVideoModeActive = &ViewIsVideoModeActive;
    services.GetCurrentTrack = [](ProjektInfo* project) {
        // The inner GetCurrentTrack is the view function, not this entry, and gives an index; the
        // entry returns the track found there.
        return GetProjektTrackAt(project, GetCurrentTrack(project));
    };
    services.GetGridLengthInSamples = [](ProjektInfo* project) { return GetGridLengthInSamples(project, 0); };
}

void RemoveSnappingServices(ViewServices& services)
{
    services.SnapPositionInCurrentView = nullptr;
    services.SnapPosition = nullptr;
    services.SnapPositionToTargets = nullptr;
    services.SnapPositionForTrack = nullptr;
    services.GetSamplesPerFrameUnit = nullptr;
    services.IsVideoModeActive = nullptr;
    services.GetCurrentTrack = nullptr;
    services.GetGridLengthInSamples = nullptr;
}

// The number matters for three motions only: ZoomToTimeSpan takes it as whole seconds, and the two
// shifts take it as the step mode, where 1 is a single row and anything else a page.
void MoveView(ProjektInfo* project, ViewMotion motion, int32_t a)
{
    switch (motion) {
    // The zooms reached from here are asked to redraw at once, so a caller has no drawing of its
    // own to do afterwards.
    case ViewMotion::ZoomToProject: ZoomToProject(project, true); break;
    case ViewMotion::ZoomToCursorRange: ZoomToCursorRange(project, true); break;
    case ViewMotion::ZoomInAtCursor: ZoomInAtCursor(project, true); break;
    case ViewMotion::ZoomOutAtCenter: ZoomOutAtCenter(project, true); break;
    case ViewMotion::ZoomToTimeSpan: ZoomToSeconds(project, a, true); break;
    case ViewMotion::ScrollToStart: ScrollViewToStart(project); break;
    case ViewMotion::ScrollToEnd: ScrollViewToProjectEnd(project); break;
    case ViewMotion::ScrollPageLeft: ScrollViewPageBack(project); break;
    case ViewMotion::ScrollHalfPageLeft: ScrollViewHalfPageBack(project); break;
    case ViewMotion::ScrollHalfPageRight: ScrollViewHalfPageForward(project); break;
    case ViewMotion::ScrollPageRight: ScrollViewPageForward(project); break;
    case ViewMotion::ZoomToWholeMovie: ZoomToUsedLength(project, true); break;
    case ViewMotion::ZoomToPictureObject: ZoomToFirstPicture(project); break;
    // Despite their names, this motion and the next three serve arrangements too: the functions
    // called change the rows there and the value window in a wave project.
    case ViewMotion::ZoomWaveViewVerticallyIn: ZoomRowsIn(project); break;
    case ViewMotion::ZoomWaveViewVerticallyOut: ZoomRowsOut(project); break;
    case ViewMotion::ShiftWaveViewUp: ScrollRowsUp(project, a); break;
    case ViewMotion::ShiftWaveViewDown: ScrollRowsDown(project, a); break;
    default: break; // the other motions belong to the view host's commands
    }
}

void InstallZoomServices(ViewServices& services)
{
    // The entry's last number is dropped, as none of the motions handled here uses it.
    services.MoveView = [](ProjektInfo* project, ViewMotion motion, int32_t a, int32_t) {
        MoveView(project, motion, a);
    };
    services.ZoomToProject = [](ProjektInfo* project) { ZoomToProject(project, true); };
    // Takes fractions of a second, which the same zoom through MoveView cannot, since its number
    // is an integer.
    services.ZoomToTimeSpan = [](ProjektInfo* project, double seconds) { ZoomToSeconds(project, seconds, true); };
    // With equal ends this scrolls to the position and keeps the window's length instead of
    // zooming.
    services.ZoomViewToRange = &SetViewRange;
    services.ShowFromStartMarker = &ScrollViewToStartMarker;
    services.ShowToEndMarker = &ScrollViewToEndMarker;
    // The document's page, unit, object edge and marker steps (kinds 1 to 4).
    services.MoveCursorToEdge = [](ProjektInfo* project, int kind, int direction, int mask, int mask2) {
        // The range check makes the cast to StepMode valid; a kind outside it does nothing. It
        // relies on Page and Marker being the lowest and highest of the steps meant.
        if (kind >= static_cast<int>(StepMode::Page) && kind <= static_cast<int>(StepMode::Marker))
            StepRequest(project, static_cast<StepMode>(kind), direction, mask, mask2);
    };
    // A position already in sight leaves the view where it is.
    services.ScrollToPosition = [](ProjektInfo* project, int32_t position) {
        TrackViewRect* view = project ? FirstTrackView(project, CurrentViewIndex(project)) : nullptr;
        // Both edges count as in sight: with a window from 1000 to 2000, position 2000 does not
        // scroll and 2001 centres the view on it.
        if (view && (position < view->tv_FirstPos || position > view->tv_LastPos))
            ScrollViewToPosition(project, view, position, SCROLL_ALIGN_CENTRE, 0);
    };
    services.ScrollViewToPosition = [](ProjektInfo* project, int32_t position, int alignment) {
        // Unlike ScrollToPosition, this scrolls even when the position is in sight. A project
        // without tracks gives a null record, which the scroll function ignores.
        if (project)
            ScrollViewToPosition(project, FirstTrackView(project, CurrentViewIndex(project)), position, alignment, 0);
    };
    services.GetVisibleRange = [](ProjektInfo* project, int32_t* from, int32_t* to) {
        const TrackViewRect* view = project ? FirstTrackView(project, CurrentViewIndex(project)) : nullptr;
        // On false neither output is written, so the caller must not read them then.
        if (!view)
            return false;
        *from = view->tv_FirstPos;
        *to = view->tv_LastPos;
        return true;
    };
    services.SamplesPerPixel = [](ProjektInfo* project) {
        const TrackViewRect* view = project ? FirstTrackView(project, CurrentViewIndex(project)) : nullptr;
        // The length of a single pixel at the present zoom. It is 0 without a project or tracks,
        // so a caller that divides by it has to check first.
        return view ? PixelsToSampleLength(view, 1) : 0;
    };
    services.ResetViewScrollPositions = &ResetViewScrollPositions;
    services.SetViewTrackSelection = &SetViewTrackSelection;
    services.AutoScrollToMarker = &AutoScrollToMarker;
    // The ruler's own steps; another kind is unknown (0), and the caller takes its snap step.
    services.GetRulerStep = [](ProjektInfo* project, int kind) {
        return kind >= 3 && kind <= 5 ? GetTimeStepLength(project, kind) : 0.0;
    };
    services.GetPlayCursorPos = [](ProjektInfo* project) { return GetPlayCursorPos(project); };
    services.SetPlayCursorPos = [](ProjektInfo* project, int32_t position, int32_t margin, uint32_t flags) {
        SetPlayCursorPos(project, position, margin, flags);
    };
    services.DrawMarkersInViews = [](ProjektInfo* project) { DrawMarkersInViews(project, nullptr, -1, 1); };
    services.RedrawAllMarkers = [](ProjektInfo* project) {
        DrawMarkersInViews(project, nullptr, -1, 1);
        // The result is fixed at 1 and says nothing about whether a marker was drawn.
        return 1;
    };
    services.MoveViewCursors = &MovePlayLine;
    // The cursor moved by its start marker (the arrow keys, the transport):
    // the line goes from where the marker was to where it is.
    services.RedrawPlayCursor = [](ProjektInfo* project) {
        // The marker has to be moved before this is called, because both the new and the previous
        // position are read here. Without a start marker there is no previous position, and
        // nothing is drawn.
        const MarkerListEntry* start = project ? FindStartMarker(project) : nullptr;
        if (start)
            DrawPlayCursorInAllViews(project, GetPlayCursorPos(project), start->mle_PrevPosition);
    };
    services.MovePlayCursorTo = [](ProjektInfo* project, int32_t position) {
        // The cursor itself is excluded from the targets, or a position close to it could snap
        // back to where the cursor already stands. The mode 0.5 takes the nearest point.
        SetPlayCursorPos(project, SnapPositionInCurrentView(project, position, 0.5, SNAP_EXCLUDE_CURSOR), -1, 0);
    };
}

void RemoveZoomServices(ViewServices& services)
{
    services.MoveView = nullptr;
    services.ZoomToProject = nullptr;
    services.ZoomToTimeSpan = nullptr;
    services.ZoomViewToRange = nullptr;
    services.ShowFromStartMarker = nullptr;
    services.ShowToEndMarker = nullptr;
    services.MoveCursorToEdge = nullptr;
    services.ScrollToPosition = nullptr;
    services.ScrollViewToPosition = nullptr;
    services.GetVisibleRange = nullptr;
    services.SamplesPerPixel = nullptr;
    services.ResetViewScrollPositions = nullptr;
    services.SetViewTrackSelection = nullptr;
    services.AutoScrollToMarker = nullptr;
    services.GetRulerStep = nullptr;
    services.GetPlayCursorPos = nullptr;
    services.SetPlayCursorPos = nullptr;
    services.MovePlayCursorTo = nullptr;
    services.MoveViewCursors = nullptr;
    services.RedrawPlayCursor = nullptr;
    services.DrawMarkersInViews = nullptr;
    services.RedrawAllMarkers = nullptr;
    // The one step here that does more than clear a pointer. The two marker drawing entries are
    // already null, so no call through them can draw markers after the skin is freed.
    FreeMarkerSkin();
}

} // namespace

void InstallViewServices()
{
    // A reference to the shared table, so each assignment takes effect at once for whoever calls
    // through it.
    ViewServices& services = GetViewServices();
    services.UpdateTrackOverlaps = &UpdateTrackOverlaps;
    services.ShowDragInfo = [](ProjektInfo* project, PlayListEntry* object) {
        ShowDragInfo(project, object, false, 0);
    };
    services.MarkTrackForRedraw = &MarkTrackForRedraw;
    services.RedrawDirtyTracks = &RedrawDirtyTracks;
    services.RedrawArrangement = [](ProjektInfo* project, int flags) { RedrawArrangement(project, flags); };
    services.ResetTrackObjectStates = [](ProjektInfo* project) { ResetTrackObjectStates(project); };
    services.DeleteTempDC = [](void* dc, void* bitmap) {
        // Both pointers cross the table untyped and are cast back unchecked: the first must come
        // from a CDC pointer and the second from a CBitmap pointer.
        auto* memory = static_cast<CDC*>(dc);
        // The device context goes first, since Windows does not delete a bitmap that is still
        // selected into one. The call gets the address of the local pointer, so the caller's own
        // pointer keeps its old value and must not be used again.
        DeleteCDCObject(&memory);
        DeleteBitmap(static_cast<CBitmap*>(bitmap));
    };
    // The context leaves as void* and ReleaseViewDC casts it back to CDC, so that entry has to be
    // given a pointer obtained here, with the same project and view.
    services.GetViewDC = [](ProjektInfo* project, int view) -> void* { return GetViewDC(project, view); };
    services.ReleaseViewDC = [](ProjektInfo* project, int view, void* dc) {
        ReleaseViewDC(project, view, static_cast<CDC*>(dc));
    };
    services.RefreshProjectInfoTexts = &RefreshProjectInfo;
    // A track drawn again, its head with it, in every view that shows it.
    services.DrawTrackInViews = [](ProjektInfo* project, int32_t index) {
        // An index without a track gives null and draws nothing.
        if (SampleInfo* track = GetProjektTrackAt(project, index)) {
            // The header bit and the track mark have to be set before RedrawDirtyTracks runs. That
            // call takes the project, not the track, so tracks marked earlier may be drawn along
            // with this one.
            track->si_HeaderWord |= TRACK_HEADER_REDRAW;
            MarkTrackForRedraw(track, -1);
            RedrawDirtyTracks(project);
        }
    };
    services.SetTrackMute = &SetTrackMute;
    services.SetTrackSolo = &SetTrackSolo;
    services.UpdateProjectInfoTexts = [](ProjektInfo* project, int) { UpdateProjectInfoTexts(project); };
    InstallSnappingServices(services);
    InstallZoomServices(services);
    InstallClipGroupServices(services);
    InstallTakeServices(services);
    services.DrawWaveInDialogControl = [](ProjektInfo* project, void* dialog) {
        // The dialog must have been passed as a CWnd pointer, as the cast does not check it.
        DrawWaveProjectInControlBuffered(project, static_cast<CWnd*>(dialog), nullptr);
    };
    services.BeginMarkerDrag = [](ProjektInfo* project, int x, int y, UINT flags) {
        BeginMarkerDrag(project, x, y, flags, false);
    };
    services.TrackMarkerDrag = &TrackMarkerDrag;
    services.EndMarkerDrag = &EndMarkerDrag;
    services.HandleMarkerAreaClick = [](ProjektInfo* project, int x, int y) {
        // The function gives a pointer, of which the table passes on only whether it is null.
        return HandleMarkerAreaClick(project, x, y, true) != nullptr;
    };
    services.HitTestViewArea = &HitTestViewArea;
    services.IsMarkerDragActive = &IsMarkerDragActive;
    services.DrawWaveInDialogRect = [](ProjektInfo* project, int32_t start, int32_t end, void* dialog,
                                       const int32_t* rect, int32_t groups) {
        // `rect` must point to four values in the order of a RECT: left, top, right and bottom.
        // They are copied, so the array need not outlive the call.
        const RECT area{rect[0], rect[1], rect[2], rect[3]};
        DrawWaveProjectInRect({project, start, end}, static_cast<CWnd*>(dialog), area, groups);
    };
    services.HitTestKeyX = &HitTestKeyX;
    services.HideViewToolTip = &HideViewToolTip;
    services.IsStoryboardViewMode = [](ProjektInfo* project) { return IsProjectInSlideLayout(project); };
    // A stop ends a one-frame or scrub playback and gives its range back.
    GetModelServices().EndTemporaryPlayback = [] { EndTemporaryPlayback(GetPlayingProject()); };
    // The record comes by reference and its address is handed on, which is good only while the
    // call runs.
    GetObjectPainters().effectCurves = [](PlayListEntry* object, CDC* dc, const TrackViewRect& viewTrack,
                                          ProjektInfo* project) { DrawObjectCurves(object, dc, &viewTrack, project); };
}

void RemoveViewServices()
{
    ViewServices& services = GetViewServices();
    services.UpdateTrackOverlaps = nullptr;
    services.ShowDragInfo = nullptr;
    services.MarkTrackForRedraw = nullptr;
    services.RedrawDirtyTracks = nullptr;
    services.RedrawArrangement = nullptr;
    services.ResetTrackObjectStates = nullptr;
    services.DeleteTempDC = nullptr;
    services.GetViewDC = nullptr;
    services.ReleaseViewDC = nullptr;
    services.RefreshProjectInfoTexts = nullptr;
    services.DrawTrackInViews = nullptr;
    services.SetTrackMute = nullptr;
    services.SetTrackSolo = nullptr;
    services.UpdateProjectInfoTexts = nullptr;
    // These helpers undo the install helpers of the same groups. The zoom one also frees the
    // marker skin, so the order inside it matters more than in the plain assignments around it.
    RemoveSnappingServices(services);
    RemoveZoomServices(services);
    RemoveClipGroupServices(services);
    RemoveTakeServices(services);
    services.DrawWaveInDialogControl = nullptr;
    services.DrawWaveInDialogRect = nullptr;
    services.BeginMarkerDrag = nullptr;
    services.TrackMarkerDrag = nullptr;
    services.EndMarkerDrag = nullptr;
    services.HandleMarkerAreaClick = nullptr;
    services.HitTestViewArea = nullptr;
    services.IsMarkerDragActive = nullptr;
    services.HitTestKeyX = nullptr;
    services.HideViewToolTip = nullptr;
    services.IsStoryboardViewMode = nullptr;
    // These two lie outside the view table, so clearing that table alone would leave them pointing
    // at view code.
    GetModelServices().EndTemporaryPlayback = nullptr;
    GetObjectPainters().effectCurves = nullptr;
}
