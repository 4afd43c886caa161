// Services of the arranger and storyboard views (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once
#include <cstdint>

#include "core/ServiceCall.h"
#include "listeners/ListenerEvents.h"
#include "model/records/ModelRecords.h"

struct RubberPoint;
struct RubberCurve;

// Zoom and scroll steps of a project's current view; what `a` and `b` mean
// is said beside each.
enum class ViewMotion {
    ZoomToProject,
    ZoomToCursorRange,
    ZoomInAtCursor,
    ZoomOutAtCenter,
    ZoomToWholeMovie,
    ZoomToTimeSpan, // a: seconds
    ZoomToPictureObject,
    ZoomWaveViewVerticallyIn,
    ZoomWaveViewVerticallyOut,
    ShiftWaveViewUp,
    ShiftWaveViewDown,
    ScrollToStart,
    ScrollToEnd,
    ScrollPageLeft,
    ScrollHalfPageLeft,
    ScrollHalfPageRight,
    ScrollPageRight,
    FitViewEndToProject,
    ScrollBy,   // a, b: the view's scroll codes
    ShiftRange, // a, b: the view's shift codes
};

constexpr uint64_t kViewDisplayEmotionGenerator = 1ull << 8;

struct ViewServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"ViewServices", 17, "arranger and storyboard views"};

    // Empty: The objects' overlap and crossfade times are not recomputed.
    SERVICE(UpdateTrackOverlaps, void(ProjektInfo* project, SampleInfo* track));

    // The edited positions of an object and its frame at the edited edge.
    // Empty: No edit info and no frame preview.
    SERVICE(ShowDragInfo, void(ProjektInfo* project, PlayListEntry* object));

    // Empty: No view to resize.
    SERVICE(ProjektViewSizeChanged, void(ProjektInfo* project, int32_t from, int32_t to, int mode));

    // Empty: No view, so no storyboard is shown.
    SERVICE(IsStoryboardViewMode, bool(ProjektInfo* project), false);

    // Draw mode of a new arrangement: with the multi-track layout the view's
    // choice (time unit 6), otherwise the first storyboard mode (unit 3).
    // Empty: No view: a new arrangement takes the first storyboard draw mode.
    SERVICE(IsMultiTrackLayoutActive, bool(), false);

    // Empty: No view to choose: draw mode 0.
    SERVICE(ChooseViewMode, int32_t(ProjektInfo* project), 0);

    // Empty: No draw-mode table: draw mode 0.
    SERVICE(FirstStoryboardDrawMode, int32_t(), 0);

    // Empty: No draw-mode table: no mode counts as storyboard, the model handles block and scene edits itself.
    SERVICE(IsStoryboardDrawMode, bool(int32_t drawMode), false);

    // The four draw modes of the views with their flags words; all 0 when empty.
    // The flag word of a draw mode 0..3
    // Empty: No views: no draw mode carries any flag.
    SERVICE(GetDrawModeFlags, uint64_t(int32_t drawMode), uint64_t{0});

    // The display options of the project's view mode, a word apart from its
    // flags; kViewDisplayEmotionGenerator is set while the emotion generator
    // works on the project.
    // Empty: No views: no display options.
    SERVICE(GetViewDisplayOptions, uint64_t(const ProjektInfo* project), uint64_t{0});
    // Empty: No views: the options are not kept.
    SERVICE(SetViewDisplayOptions, void(const ProjektInfo* project, uint64_t options));

    // The current view mode's own handling of a block edit (old length, a,
    // b, the BlockEditKind number, factor); false when the mode has none or
    // did not handle it, so that the model keeps its views in step itself.
    // Empty: No view mode took the edit, so the model keeps its views in step itself.
    SERVICE(ViewModeHandlesBlockEdit,
            bool(ProjektInfo* project, int32_t oldLength, int32_t a, int32_t b, int kind, double factor), false);

    // Empty: No indicator to switch.
    SERVICE(SetStoryboardIndicator, void(bool on));

    // Empty: No storyboard to refresh.
    SERVICE(RefreshStoryboard, void(ProjektInfo* project));
    // The heights of the project's track rows worked out anew (recompute 1:
    // also the band of tracks shown).
    SERVICE(UpdateTrackLayoutHeights, void(ProjektInfo* project, int recompute));

    // Empty: No view to draw markers in; 1 tells the caller the markers are taken as shown.
    SERVICE(RedrawAllMarkers, int(ProjektInfo* project), 1);

    // Empty: No views: nothing to redraw.
    SERVICE(RedrawArrangement, void(ProjektInfo* project, int flags));

    // Empty: No view holds redraw marks.
    SERVICE(MarkTrackForRedraw, void(SampleInfo* track, int view));

    // Pi_Periods / pi_FrameRate (25 fps without one)
    // Empty: No view raster: one video frame at the project's rates (25 fps without one).
    SERVICE(GetSamplesPerFrameUnit, double(ProjektInfo* project), [](ProjektInfo* project) {
        return project && project->pi_Periods > 0
                   ? project->pi_Periods / (project->pi_FrameRate > 0 ? project->pi_FrameRate : 25.0)
                   : 1.0;
    });

    // Empty: No view grid: the grid length already stored stays.
    SERVICE(GetGridLengthInSamples, double(ProjektInfo* project),
            [](ProjektInfo* project) { return project ? project->pi_SamplesPerUnit : 1.0; });

    // Empty: No view, so no tooltip or drawing handles to free.
    SERVICE(ReleaseProjektView, void(ProjektInfo* project));

    // Empty: No view made drawing surfaces, nothing to free.
    SERVICE(DeleteTempDC, void(void* dc, void* bitmap));

    // Draws a wave project's tracks into the tempo dialog's wave view control (dialog is a CWnd*).
    // Empty: No view; the dialog's wave view stays as it is.
    SERVICE(DrawWaveInDialogControl, void(ProjektInfo* project, void* dialog));

    // The marker drag over a wave project's strips drawn in a dialog (the
    // loop finder), in the dialog's client coordinates; flags as the mouse
    // messages give them (0x4 Shift). The release says how long the button
    // was held.
    // Empty: No view: the markers stay where they are.
    SERVICE(BeginMarkerDrag, void(ProjektInfo* project, int x, int y, UINT flags));
    // Empty: No view: the markers stay where they are.
    SERVICE(TrackMarkerDrag, void(ProjektInfo* project, int x, int y, UINT flags));
    // Empty: No view: nothing to end.
    SERVICE(EndMarkerDrag, void(ProjektInfo* project, int x, int y, UINT flags, DWORD heldMilliseconds));
    // A right click in the marker strip: true when a strip holds the point.
    // Empty: No view: no strip holds it.
    SERVICE(HandleMarkerAreaClick, bool(ProjektInfo* project, int x, int y), false);
    // Which scroll gadget of a view holds the point: 0..2 the first area
    // (vertical) of views 0..2, 3..5 the second (horizontal); -1 none.
    // Empty: No view: no gadget holds it.
    SERVICE(HitTestViewArea, int32_t(ProjektInfo* project, int x, int y), -1);
    // Whether a marker or range drag of the views runs (it holds the sizing cursor).
    // Empty: No view: no drag runs.
    SERVICE(IsMarkerDragActive, bool(), false);

    // The gater's waveform: the wave project's samples [start, end) over a
    // level scale of `groups` groups in the rectangle (left, top, right,
    // bottom) of the dialog (a CWnd*).
    // Empty: No view; the area keeps its background.
    SERVICE(DrawWaveInDialogRect,
            void(ProjektInfo* project, int32_t start, int32_t end, void* dialog, const int32_t* rect, int32_t groups));

    // Empty: No view; the play cursor marker is not moved.
    SERVICE(SetPlayCursorPos, void(ProjektInfo* project, int32_t position, int32_t margin, uint32_t flags));

    // The position snapped to the raster of the active view (mode 6 and the
    // rounding argument as the caller gives); the position itself when empty.
    // Empty: No view raster, so nothing snaps.
    SERVICE(SnapPositionInCurrentView, int32_t(ProjektInfo* project, int32_t position, double rounding, int mode),
            [](ProjektInfo*, int32_t position, double, int) { return position; });

    // Empty: No view to rescale.
    SERVICE(ScaleCurrentTrackView, void(ProjektInfo* project, double factor));

    // The displayed extent of an object; [start, end) when empty.
    // Empty: No view; the caller's [start, end) stays in the out values.
    SERVICE(GetObjectDisplayExtent, void(ProjektInfo* project, PlayListEntry* object, int32_t* from, int32_t* to));

    // Empty: No view to draw the track in.
    SERVICE(DrawTrackInViews, void(ProjektInfo* project, int32_t trackIndex));

    // The arranger's mute and solo of a track (on -1 toggles; exclusive
    // clears the other tracks first): the switches the project file keeps,
    // the mixer's bits and the play flags, and the project counts a change.
    // Empty: No arranger, the track keeps its mute and solo.
    SERVICE(SetTrackMute, void(ProjektInfo* project, int32_t trackIndex, bool exclusive, int on, bool undo));
    // Empty: No arranger, the track keeps its mute and solo.
    SERVICE(SetTrackSolo, void(ProjektInfo* project, int32_t trackIndex, bool exclusive, int on, bool undo));

    // Empty: No view shows the information texts.
    SERVICE(RefreshProjectInfoTexts, void(ProjektInfo* project));

    // Arranger edit state: insert ripple, the edit mode.
    // Empty: No arranger, so no ripple insert: markers stop playback and set the range as usual.
    SERVICE(IsArrangerInsertRipple, bool(), false);

    // Empty: No arranger ripple cursor to move.
    SERVICE(SetRippleCursorPosition, void(ProjektInfo* project, int32_t position));

    // Empty: No arranger: the plain edit mode 0.
    SERVICE(GetArrangerEditMode, int32_t(), 0);

    // Snaps a position with the active view's snapping: direction 0 to the
    // nearest point, 1 upward, -1 downward. The position itself when empty.
    // Empty: No view raster, so nothing snaps.
    SERVICE(SnapPosition, int32_t(ProjektInfo* project, int32_t position, int direction),
            [](ProjektInfo*, int32_t position, int) { return position; });

    // Snaps a position to the given snap targets (the view's target bits,
    // 0x40 video frames) without a view track, rounding with mode.
    // Empty: No view raster, so nothing snaps.
    SERVICE(SnapPositionToTargets, int32_t(ProjektInfo* project, int32_t position, double mode, uint32_t targets),
            [](ProjektInfo*, int32_t position, double, uint32_t) { return position; });

    // The point of a curve under x on a key bar (the horizontal distance
    // alone, within the hit radius); the curve holds arrangement positions
    // when asked (the key collections), else stored positions.
    // Empty: No view maps the key bar to pixels, so no key is hit.
    SERVICE(HitTestKeyX,
            RubberPoint*(ProjektInfo* project, const TrackViewRect* keyBar, PlayListEntry* object, int32_t x,
                         RubberCurve* curve, bool arrangementPositions),
            nullptr);

    // Ruler steps of the active view (kind 3..6 as GetMarkerStep); 0 unknown.
    // Empty: No view ruler: 0 means unknown and GetMarkerStep falls back to the snap step.
    SERVICE(GetRulerStep, double(ProjektInfo* project, int kind), 0.0);

    // The visible span of the active view; false without a view.
    // Empty: No view, so no visible span.
    SERVICE(GetVisibleRange, bool(ProjektInfo* project, int32_t* from, int32_t* to), false);

    // Scrolls the active view so that a marker moving from `old` to
    // `position` stays inside the margin (percent of the width; 0: only when
    // it left the view). True when the view scrolled; false when empty.
    // Empty: No view to scroll.
    SERVICE(AutoScrollToMarker, bool(ProjektInfo* project, int32_t position, int32_t old, int32_t margin), false);

    // Empty: No view to scroll.
    SERVICE(ScrollToPosition, void(ProjektInfo* project, int32_t position));

    // The drawing context of one of the project's views, given back with
    // ReleaseViewDC.
    // Empty: No view window, so no drawing context.
    SERVICE(GetViewDC, void*(ProjektInfo* project, int view), nullptr);

    // Empty: No view took a drawing context.
    SERVICE(ReleaseViewDC, void(ProjektInfo* project, int ignored, void* context));

    // Empty: No view shows a play cursor.
    SERVICE(RedrawPlayCursor, void(ProjektInfo* project));

    // Empty: No view shows selection states.
    SERVICE(ResetTrackObjectStates, void(ProjektInfo* project));

    // Empty: No view to zoom.
    SERVICE(ZoomToProject, void(ProjektInfo* project));

    // The title bound to an object by the views; null when none.
    // Empty: No view bound a title to the object.
    SERVICE(FindTitleBoundToObject, PlayListEntry*(ProjektInfo* project, PlayListEntry* object), nullptr);

    // Empty: No arrangement-selector window to tell. The project's tile is
    // selected (none: the selection stays).
    SERVICE(NotifyVipSelectors, void(ProjektInfo* project));

    // Empty: No arrangement-selector window to scroll.
    SERVICE(ShowProjectInVipSelectors, void(ProjektInfo* project));

    // Empty: Without views the play cursor stands on the start marker.
    SERVICE(GetPlayCursorPos, int32_t(ProjektInfo* project),
            [](ProjektInfo* project) { return project ? project->RangeInfo.ri_Left : 0; });

    // Empty: No view, so no current track.
    SERVICE(GetCurrentTrack, SampleInfo*(ProjektInfo* project), nullptr);

    // A position snapped for a track's view (rounding up with the flags).
    // Empty: No view exists, so nothing snaps: the position stays as given.
    SERVICE(SnapPositionForTrack, int32_t(ProjektInfo* project, SampleInfo* track, int32_t position, uint32_t flags),
            [](ProjektInfo*, SampleInfo*, int32_t position, uint32_t) { return position; });

    // Empty: No views to reset or redraw.
    SERVICE(ResetAndRefreshViews, void(ProjektInfo* project));

    // Empty: No view to zoom.
    SERVICE(ZoomViewToRange, void(ProjektInfo* project, int32_t from, int32_t to));

    // Unknown, no zoom
    // Empty: No view, so the zoom is unknown and no reveal zoom happens.
    SERVICE(SamplesPerPixel, int32_t(ProjektInfo* project), 0);

    // The first view slot's band of shown tracks moved so that the track is
    // its last one, and the views reset.
    // Empty: No storyboard to scroll.
    SERVICE(ScrollStoryboardToObject, void(ProjektInfo* project, PlayListEntry* object));

    // A project file opened into a window of its own (views); first: the
    // first of a dropped list.
    // Empty: No views, so dropped project files are not opened.
    SERVICE(OpenProjectFromFile, void(const char* path, bool first));

    // The storyboard's own delete of the selected objects.
    // Empty: No views: no storyboard selection to delete.
    SERVICE(StoryboardDeleteSelection, void(ProjektInfo* project));

    // A new movie's document: the program-wide view flag follows its draw
    // mode; the shown documents are tiled and the window layout applied
    // again; the disc maker takes the movie; the mixer switch and the tempo
    // display follow it.
    // Empty: No views, the program-wide view flag is left alone.
    SERVICE(FollowDrawMode, void(int32_t drawMode));

    // Empty: No tempo display.
    SERVICE(UpdateTempoDisplay, void(ProjektInfo* project));

    // Empty: No views, so no window belongs to one.
    SERVICE(IsWindowOfView, bool(void* view, void* window), false);

    // Empty: No views: no marked track to redraw.
    SERVICE(RedrawDirtyTracks, void(ProjektInfo* project));

    // The per-buffer cursor update of the views, the disc maker and the
    // project's view (the display update's first step).
    // Empty: No view cursor moves.
    SERVICE(MoveViewCursors, void(ProjektInfo* project, int32_t position));

    // Moves the play-cursor marker to the position snapped for the current view.
    // Empty: The play-cursor marker stays where it is.
    SERVICE(MovePlayCursorTo, void(ProjektInfo* project, int32_t position));

    // True in video mode; otherwise the user is told and the export refused.
    // Empty: Only an arrangement is in video mode; without views the refusal message is not shown.
    SERVICE(IsVideoModeActive, bool(ProjektInfo* project),
            [](ProjektInfo* project) { return project && project->pi_Kind == PROJEKT_KIND_VIP; });

    // Empty: No preference, so the first 0x2000 draw mode is taken.
    SERVICE(GetViewPreference, uint32_t(), 0u);

    // Program-wide view flag 0x1000000
    // Empty: Program-wide view flag 0x1000000 left alone.
    SERVICE(SetMovieViewFlag, void(bool on));

    // The views of a new or freshly read project: track selection and
    // scroll positions.
    // Empty: No views to set up.
    SERVICE(SetupProjectViews, void(ProjektInfo* project));

    // Empty: No view to focus.
    SERVICE(FocusProjectView, void(ProjektInfo* project));

    // The project's current view, scrolled with the view data of its
    // current track.
    // Empty: The view is not scrolled.
    SERVICE(ScrollViewToPosition, void(ProjektInfo* project, int32_t position, int alignment));

    // A movie or other project opened through the views' loader; none.
    // Empty: Without the views' loader nothing is opened, so nothing is renamed or deleted.
    SERVICE(OpenProjectInteractive, ProjektInfo*(const char* path), nullptr);

    // The program's open command (flags of the views' interactive open):
    // the file requester asks for a movie; none when cancelled or failed.
    // Empty: Without the views' loader no movie is opened.
    SERVICE(OpenProjectCommand, ProjektInfo*(uint32_t flags), nullptr);

    // Empty: The view does not move.
    SERVICE(MoveView, void(ProjektInfo* project, ViewMotion motion, int32_t a, int32_t b));

    // Empty: No view marks its tracks.
    SERVICE(SetViewTrackSelection, void(ProjektInfo* project));

    // Empty: No view positions to reset.
    SERVICE(ResetViewScrollPositions, void(ProjektInfo* project));

    // Empty: No information texts to format.
    SERVICE(UpdateProjectInfoTexts, void(ProjektInfo* project, int mode));

    // Empty: No view to tell of the activation.
    SERVICE(SetViewActive, void(ProjektInfo* project, bool active));

    // Empty: No tool windows to update.
    SERVICE(UpdateToolWindows, void(ProjektInfo* project));

    // Empty: The view's display flags stay as they are.
    SERVICE(UpdateProjectModeFlag, void(ProjektInfo* project));

    // Empty: No views: nothing to redraw.
    SERVICE(RefreshProjectViews, void(ProjektInfo* project, int mode));

    // The window of the current view mode repainted whole when it is an
    // arranger window.
    // Empty: No arranger window to repaint.
    SERVICE(RepaintArrangerWindow, void(ProjektInfo* project));

    // Empty: No view draws markers.
    SERVICE(DrawMarkersInViews, void(ProjektInfo* project));

    // Moves the start and end markers to the range and redraws them.
    // Empty: The markers are not moved or redrawn.
    SERVICE(SetStartAndEndMarkers, void(ProjektInfo* project, int32_t left, int32_t right));

    // Empty: The view mode stays.
    SERVICE(SwitchViewMode, void(ProjektInfo* project, int32_t drawMode, int redraw));

    // Every shown arrangement redrawn while a storyboard shows, else the current one.
    // Empty: No arrangement is redrawn.
    SERVICE(RefreshArrangerDisplayMode, void());

    // Switches to the other principal arranger mode; the current project
    // follows unless it shows a storyboard.
    // Empty: The arranger mode choice stays.
    SERVICE(ToggleViewModeOption, void(ProjektInfo* current));

    // The zoom commands go first to the window of the project's draw mode;
    // true when it zoomed its own way.
    // Empty: No view windows: the document zooms the time line.
    SERVICE(ZoomDrawModeWindow, bool(ProjektInfo* project, bool in), false);

    // Empty: The view width stays.
    SERVICE(ZoomToTimeSpan, void(ProjektInfo* project, double seconds));

    // What the frame zoom measures in the current view: the widest picture
    // thumbnail of the objects at their track heights, the first track's
    // visible area (pixels and samples) and a text's width in the view's
    // font; 0 (nothing visible) without a view.
    // Empty: No view: nothing visible to measure.
    SERVICE(GetWidestThumbnailWidth, int(ProjektInfo* project), 0);

    // Empty: No view: no visible area, so the frame zoom stops.
    SERVICE(GetVisibleTrackArea, bool(ProjektInfo* project, int* pixels, int32_t* first, int32_t* last), false);

    // Empty: No view font: the text takes no width.
    SERVICE(MeasureViewText, int(ProjektInfo* project, const char* text), 0);

    // The select-all of the current view mode: true lets the model select.
    // Empty: No view mode of its own: the model selects all.
    SERVICE(SelectAllInViewMode, bool(ProjektInfo* project), true);

    // Empty: No view window to focus.
    SERVICE(FocusViewWindow, void(ProjektInfo* project));

    // The storyboard's own clipboard.
    // Empty: No storyboard: its clipboard is empty, so paste is disabled.
    SERVICE(StoryboardClipboardHasObjects, bool(), false);

    // Empty: Nothing is cut.
    SERVICE(StoryboardCut, void(ProjektInfo* project));

    // Empty: Nothing is copied.
    SERVICE(StoryboardCopy, void(ProjektInfo* project));

    // Empty: Nothing is pasted.
    SERVICE(StoryboardPaste, void(ProjektInfo* project));

    // Empty: No movie is loaded.
    SERVICE(LoadMovieIntoProject, void(ProjektInfo* project));

    // Empty: The objects keep their choice.
    SERVICE(ApplyObjectChoice, void(ProjektInfo* project, int choice));

    // Empty: The current object keeps its choice.
    SERVICE(StepObjectChoice, void(ProjektInfo* project, int step));

    // Empty: No view: no numbered choices, so the step commands are disabled.
    SERVICE(HasObjectChoices, bool(ProjektInfo* project), false);

    // Empty: No storyboard join.
    SERVICE(StoryboardJoinWithNext, void(ProjektInfo* project));

    // Empty: The view stays.
    SERVICE(ShowFromStartMarker, void(ProjektInfo* project));

    // Empty: The view stays.
    SERVICE(ShowToEndMarker, void(ProjektInfo* project));

    // To the next (1) or previous (2) edge of a kind, with two media masks.
    // Empty: The cursor stays.
    SERVICE(MoveCursorToEdge, void(ProjektInfo* project, int kind, int direction, int mask, int mask2));

    // Empty: The object display stays.
    SERVICE(ToggleObjectDisplay, void(ProjektInfo* project));

    // The whole movie drawn into the video monitor, one band per track,
    // with the part the arranger shows framed; nothing without a monitor.
    // Empty: Nothing is drawn into the monitor.
    SERVICE(DrawMovieOverview, void(ProjektInfo* project));

    // The view's second interface
    // Empty: No view hears the play state.
    SERVICE(ViewPlayState, void(ProjektInfo* project, PlayStateEvent event, int32_t value));

    // Bit 0 of the global view flags: the arrangement is redrawn when playback stops.
    // Empty: No view asks for a redraw after the stop.
    SERVICE(RedrawArrangementAfterStop, bool(), false);

    // Empty: No project view: no tooltip of it to hide.
    SERVICE(HideViewToolTip, void(ProjektInfo* project));

    // The view's tool tip hidden and deleted; the view makes a new one when
    // it lays out its views again.
    // Empty: No project view: no tooltip of it to remove.
    SERVICE(RemoveViewToolTip, void(ProjektInfo* project));

    // The object menu (a menu resource) at a point of the project's view,
    // built for the object (null: the current one).
    // Empty: No view window, so no menu opens.
    SERVICE(ShowContextMenu, void(ProjektInfo* project, int x, int y, UINT menu, PlayListEntry* object));

    // The first popup of a named menu resource, skinned, at a screen point
    // (x < 0: the cursor), owned by the window (a CWnd*; null: the main
    // frame); 0 when the resources hold no such menu.
    // Empty: No view windows, so no menu opens.
    SERVICE(ShowPopupMenu, int(const char* name, int x, int y, UINT flags, void* owner), 0);
};

inline ViewServices& GetViewServices() { return ServiceTable<ViewServices>(); }
