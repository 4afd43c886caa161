#include "views/ArrangerMouse.h"

#include "audio/EmptyObjects.h"
#include "core/Logger.h"
#include "audio/MixerChannel.h"
#include "audio/MouseModes.h"
#include "audio/Playback.h"
#include "audiofx/TempoSettings.h"
#include "model/StretchPositions.h"
#include "listeners/ProgramNotify.h"
#include "listeners/MusicServices.h"
#include "listeners/ViewServices.h"
#include "listeners/EffectPageServices.h"
#include "views/RangeCursor.h"
#include "shell/SaveSampleBase.h"
#include "model/ObjectNumbers.h"
#include "listeners/VideoServices.h"
#include "listeners/TvRecorderServices.h"
#include "model/DragModes.h"
#include "shell/RestorationServices.h"
#include "model/TitleServices.h"
#include "model/ExplorerServices.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/ObjectCopy.h"
#include "model/Projekt.h"
#include "model/ProjectAccessors.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "editing/SceneCuts.h"
#include "views/ArrangerHitTests.h"
#include "views/CurveEditing.h"
#include "views/DragMouseHandlers.h"
#include "views/DragSnapping.h"
#include "views/EditInfo.h"
#include "views/DrawingContexts.h"
#include "views/DrawingDriver.h"
#include "views/ObjectHandles.h"
#include "views/PositionMapping.h"
#include "views/RedrawMarks.h"
#include "views/SkinPieces.h"
#include "views/Snapping.h"
#include "views/TemporaryPlayback.h"
#include "views/TimeRuler.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewHitTests.h"
#include "views/ViewWindows.h"
#include "views/ViewZoom.h"
#include "views/ViewCursors.h"
#include "views/PlayCursorLines.h"
#include "views/ProjectViewServices.h"
#include "video/ObjectVideoCommands.h"
#include "video/FxHostRecord.h"
#include "projectfiles/TakeFiles.h"
#include "platform/mfc/Wnd.h"
#include "video/SettingsDialogServices.h"
#include "audio/EditingServices.h"
#include "audio/RequesterServices.h"
#include "core/MainFrameServices.h"
#include "model/ProjectAccessors.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kObjectEditing = 0x2;
constexpr uint32_t kScrubMode = 0x8000;
constexpr uint32_t kStretchMode = 0x4000;
constexpr uint32_t kAudioMedia = MF_AUDIO_MASK;
constexpr int kExplorerEffectPage = 1394;

enum class Lasso { None = 0, Active = 2 };

// The one drag of the arranger.
struct DragState {
    PlayListEntry* grabbed = nullptr;
    int32_t grabbedTrack = -1;
    bool active = false;
    bool moved = false;
    ProjektInfo* project = nullptr;
    ProjektInfo* startProject = nullptr; // where the press was: a drag may cross into another arrangement
    int32_t reference = 0;
    int32_t pressPosition = 0;
    POINT pressPoint{};
    bool wasSelected = false;
    bool copyDone = false;
    TrackViewRect* volumeViewTrack = nullptr;
    IMouseHandler* activeHandler = nullptr;
    // The view's own handler that took the press: in the storyboard it moves
    // the dragged clips between the slides.
    drop::IMouseHandler* viewHandler = nullptr;
    DragMode mode = DragMode::Move;
};

struct LassoState {
    Lasso state = Lasso::None;
    ProjektInfo* project = nullptr;
    int32_t startSample = 0, currentSample = 0;
    int32_t startTrack = -1, currentTrack = -1;
    POINT start{}, current{};
    int32_t pressOffset = 0;
};

// The audition of the Preview mode: the pressed object and its channel
// partner play alone until the release.
struct Audition {
    bool active = false;
    int32_t savedPlayMode = 0;
};
Audition g_Audition;
constexpr uint32_t kPreviewMode = 0x2000;
// Mouse modes no named mode carries: a click splits the selection under
// it at the release, a press deletes the selection.
constexpr uint32_t kSplitOnClickMode = 0x800;
constexpr uint32_t kDeleteOnPressMode = 0x1000;
constexpr int32_t kAuditionPlayMode = 136; // the solo objects, from the range start

DragState g_Drag;
LassoState g_Lasso;
// x of a press on a ruler label while the ruler scrolls the view, else -1.
int32_t g_RulerX = -1;
constexpr int32_t kRulerLabels = 30;
constexpr int32_t kRulerLabelPixels = 5;

bool IsStoryboard(ProjektInfo* p) { return GetViewServices().IsStoryboardViewMode(p); }

void EndDrag()
{
    g_Drag.active = false;
    g_Drag.grabbed = nullptr;
    g_Drag.volumeViewTrack = nullptr;
    g_Drag.mode = DragMode::Move;
}

void ReleaseActiveHandler()
{
    if (g_Drag.activeHandler)
        g_Drag.activeHandler->Release();
    g_Drag.activeHandler = nullptr;
    if (g_Drag.viewHandler)
        g_Drag.viewHandler->Release();
    g_Drag.viewHandler = nullptr;
}

// The storyboard's handler gets the press with the object under it and keeps
// the gesture when it takes it.
bool PressViewHandler(ProjektInfo* p, PlayListEntry* o, int32_t x, int32_t y, uint32_t keys)
{
    CStoryBoardMouseHandler* handler = CreateStoryboardMouseHandler(p);
    if (!handler)
        return false;
    if (!handler->OnButtonDown(p, o, nullptr, keys | MK_LBUTTON, x, y)) {
        handler->Release();
        return false;
    }
    g_Drag.viewHandler = handler;
    return true;
}

// The handle under the point, in the strip's co-ordinates.
bool OnHandle(const ObjectHandles& handles, ObjectHandle h, const TrackViewRect* strip, int32_t x, int32_t y)
{
    return handles.Has(h) && PtInRectInclusive(handles.rects[h], x - strip->tv_X, y - strip->tv_Top);
}

// The storyboard's slot before the track's first slide: the transition area
// after the slide, one slot further left, where the intro's tile is drawn.
bool OnFrontSlot(const ObjectHandles& handles, PlayListEntry* o, ProjektInfo* p, const TrackViewRect* strip, int32_t x,
                 int32_t y)
{
    if (!IsStoryboard(p) || GetPrevTrackObject(o) || !handles.Has(HANDLE_TRANSITION_LEFT))
        return false;
    RECT r = handles.rects[HANDLE_TRANSITION_LEFT];
    OffsetRect(&r, -GetStoryboardSlideWidth(true), 0);
    return PtInRectInclusive(r, x - strip->tv_X, y - strip->tv_Top);
}

// The curve handler takes a press on a point of an object's edited curve and
// stays active until the release.
bool PressCurveHandler(ProjektInfo* p, int32_t x, int32_t y, uint32_t keys)
{
    IMouseHandler* curves = GetObjectCurveMouseHandler();
    if (!curves || !curves->IsEnabled() || !curves->OnButtonDown(p, x, y, keys))
        return false;
    curves->AddRef();
    g_Drag.activeHandler = curves;
    return true;
}

// The curve mode: the first press on a sound object shows its volume curve
// for editing; once the object has an edited curve, a press on its line sets
// a point there and grabs it, and a press on a point grabs that point, so a
// click, or a click and a drag, is one undo step.
bool PressInCurveMode(ProjektInfo* p, TrackViewRect* strip, SampleInfo* track, int32_t x, int32_t y, uint32_t keys)
{
    PlayListEntry* o = FindObjectAtPoint(p, x, y);
    if (!o || !(ObjectMediaFlags(o) & kAudioMedia))
        return false;
    if (!GetEditedCurve(o)) {
        // The open dynamic-effects dialog chooses the curve itself.
        if (GetEffectPageServices().IsDynamicFxDialogIdle(nullptr))
            return false;
        RubberSetActive(o, RFX_VOLUME);
        ShowCurveForEditing(o, RFX_VOLUME);
        MarkObjectForRedraw(o, p);
        return false;
    }
    AddPointOnCurveLine(p, track, strip, o, x, y);
    return PressCurveHandler(p, x, y, keys);
}

// What a press on the object's areas asks for besides a drag.
enum class PressAction { Drag, Menu, EditTitle, LengthDialog, Taken };

struct Press {
    DragMode mode = DragMode::Move;
    PressAction action = PressAction::Drag;
    UINT menu = 0;
    bool selectedAlone = false; // a transition area selected the object without its group
    bool preview = true;        // the edit info shows the frame at the edited position
};

// The menus of the object's areas.
constexpr UINT IDR_MENU_TRANSITIONS = 987;
constexpr UINT IDR_MENU_TRANSITIONS_INTRO = 1009;
constexpr UINT IDR_MENU_TRANSITIONS_END = 1010;
constexpr UINT IDR_MENU_TRANSITIONS_ARR = 4397;
constexpr UINT IDR_POPUPMENU_AVI_DISC = 1011;
constexpr UINT IDR_AUDIO_OBJECT_MENU = 1013;
constexpr UINT IDR_OBJECT_SETTINGS_MENU = 920;
// The storyboard's sound button: no sound under the slide, or none at all.
constexpr UINT IDS_SOUND_AT_START_MARKER = 3336;
constexpr UINT IDS_NO_SOUND_UNDER_SLIDE = 5133;

} // namespace

void MarkObjectAndPrevForRedraw(ProjektInfo* p, PlayListEntry* o)
{
    if (!o || IsStoryboard(p))
        return;
    o->ple_Flags |= PLE_REDRAW;
    if (PlayListEntry* previous = GetPrevTrackObject(o))
        previous->ple_Flags |= PLE_REDRAW;
}

namespace {

// A transition area selects the object alone and names the menu of the
// transition before it (the intro before a track's first object) or after
// it (after the track's last object). The menu's commands read the marks
// to know where the transition goes.
UINT PressTransitionArea(ProjektInfo* p, SampleInfo* track, PlayListEntry* o, bool afterObject, bool frontSlot)
{
    ClearSelectionGetLastSelected(p, o);
    o->ple_Flags3 &= ~PLE3_INTRO_TRANSITION;
    o->ple_Flags4 &= ~PLE4_END_TRANSITION;
    const bool storyboard = IsStoryboard(p);
    if (frontSlot) {
        o->ple_Flags3 |= PLE3_INTRO_TRANSITION;
        return IDR_MENU_TRANSITIONS_INTRO;
    }
    if (afterObject && !GetNextTrackObject(o)) {
        if (!storyboard)
            o->ple_Flags4 |= PLE4_END_TRANSITION;
        return IDR_MENU_TRANSITIONS_END;
    }
    if (GetPrevTrackObject(o) || storyboard) {
        MarkObjectAndPrevForRedraw(p, o);
        return storyboard || !track->si_TransitionFlag ? IDR_MENU_TRANSITIONS : IDR_MENU_TRANSITIONS_ARR;
    }
    o->ple_Flags3 |= PLE3_INTRO_TRANSITION;
    return IDR_MENU_TRANSITIONS_INTRO;
}

void MovePlayCursorToObjectInStoryboard(ProjektInfo* p, PlayListEntry* o)
{
    if (IsStoryboard(p))
        SetPlayCursorPos(p, GetObjectStartPos(o), -1, 0);
}

// The menu button's menu, by the source.
UINT ObjectMenuOf(const PlayListEntry* o)
{
    const uint32_t media = ObjectMediaFlags(o);
    if (media & MF_EFFECT)
        return IDR_OBJECT_SETTINGS_MENU;
    return media & MF_VISUAL_MASK ? IDR_POPUPMENU_AVI_DISC : IDR_AUDIO_OBJECT_MENU;
}

// The effect icon of a generated or transition object turns its play
// direction; true when the frame at the play cursor, inside the object, was
// shown for it.
bool ToggleObjectDirection(ProjektInfo* p, PlayListEntry* o)
{
    const bool reversed = GetObjectPlayDirection(o) == 1;
    SetObjectPlayDirection(o, reversed ? 2 : 1);
    o->ple_Flags = (o->ple_Flags & ~PLE_REVERSED) | PLE_USER_DIRECTION | PLE_REDRAW | (reversed ? 0 : PLE_REVERSED);
    MarkProjektChanged(p, __FILE__, __LINE__);
    RedrawDirtyTracks(p);
    const int32_t cursor = GetPlayCursorPos(p);
    if (cursor < o->ple_StartZeit || cursor >= o->ple_EndZeit)
        return false;
    GetVideoServices().ShowVideoFrameAt(p, cursor, false);
    return true;
}

// What a press on the object's areas starts, in the order the areas are
// asked: transitions, the slide's buttons, the level handles, the curves,
// the edges, the menu button, else the body.
Press PressObjectArea(ProjektInfo* p, PlayListEntry* o, TrackViewRect* strip, SampleInfo* track, int32_t x, int32_t y,
                      uint32_t keys, bool rightClick)
{
    Press press;
    ObjectHandles handles{};
    ComputeObjectHandles(&handles, o, *strip, track, p);
    const uint32_t media = ObjectMediaFlags(o);
    const bool generated = media & MF_EFFECT, picture = media & MF_PICTURE;
    const bool before = OnHandle(handles, HANDLE_TRANSITION_LEFT, strip, x, y);
    const bool front = !before && OnFrontSlot(handles, o, p, strip, x, y);
    if (before || front || OnHandle(handles, HANDLE_TRANSITION_RIGHT, strip, x, y)) {
        // The slide has one transition area, the one after it.
        press.menu = PressTransitionArea(p, track, o, IsStoryboard(p) ? before : !before, front);
        press.action = PressAction::Menu;
        press.selectedAlone = true;
    } else if (picture && OnHandle(handles, HANDLE_SLIDE_ROTATE, strip, x, y)) {
        RotateObjectPicture(o, p, 1);
    } else if (!picture && OnHandle(handles, HANDLE_SLIDE_AUDIO, strip, x, y)) {
        MovePlayCursorToObjectInStoryboard(p, o);
        press.menu = IDR_AUDIO_OBJECT_MENU;
        press.action = PressAction::Menu;
    } else if (picture && OnHandle(handles, HANDLE_SLIDE_TIME, strip, x, y)) {
        if (IsStoryboard(p)) {
            MovePlayCursorToObjectInStoryboard(p, o);
            MarkAllTracksForRedraw(p, -1);
        }
        press.action = PressAction::LengthDialog;
    } else if (OnHandle(handles, HANDLE_SLIDE_TITLE, strip, x, y)) {
        MovePlayCursorToObjectInStoryboard(p, o);
        press.action = PressAction::EditTitle;
    } else if ((generated || (o->ple_Flags5 & PLE5_TRANSITION_VIDEO)) &&
               OnHandle(handles, HANDLE_EFFECT_ICON, strip, x, y)) {
        press.preview = !ToggleObjectDirection(p, o);
    } else if (OnHandle(handles, HANDLE_FADE_IN, strip, x, y) && !generated) {
        press.mode = DragMode::FadeIn;
    } else if (OnHandle(handles, HANDLE_FADE_OUT, strip, x, y) && !generated) {
        press.mode = DragMode::FadeOut;
    } else if (OnHandle(handles, HANDLE_VOLUME, strip, x, y) && !generated) {
        g_Drag.volumeViewTrack = strip;
        press.mode = DragMode::Volume;
    } else if (PressCurveHandler(p, x, y, keys)) {
        // The object's curves take the press first.
        press.action = PressAction::Taken;
    } else if (OnHandle(handles, HANDLE_START_TRIM, strip, x, y) || OnHandle(handles, HANDLE_START_EDGE, strip, x, y)) {
        press.mode = DragMode::TrimStart;
    } else if (OnHandle(handles, HANDLE_END_TRIM, strip, x, y) || OnHandle(handles, HANDLE_END_EDGE, strip, x, y)) {
        press.mode = DragMode::TrimEnd;
    } else if (!rightClick && OnHandle(handles, HANDLE_DROP_DOWN, strip, x, y)) {
        MovePlayCursorToObjectInStoryboard(p, o);
        if (media & MF_TITLE) {
            // A title's button opens its editor, as a double click does.
            OnObjectDoubleClick(p, x, y, keys);
            press.action = PressAction::Taken;
        } else {
            press.menu = ObjectMenuOf(o);
            press.action = PressAction::Menu;
        }
    } else if (!IsMouseModeFlagSet(kSplitOnClickMode, p)) {
        ::SetCursor(::LoadCursor(nullptr, MAKEINTRESOURCE(IDC_VIEW_OBJECT_HELD)));
    }
    return press;
}

// The storyboard's sound button opens the volume of the sound under the
// slide; without one the user is told why nothing opens.
void OpenVolumeOfSoundUnderSlide(ProjektInfo* p, PlayListEntry* o, SampleInfo* track, int32_t x, int32_t y)
{
    if (PlayListEntry* sound = FindNextOverlappingObjectOnTrack(o, track)) {
        GetEditingServices().ShowObjectVolumeDialog(p, sound, nullptr, x, y, true);
        return;
    }
    const int32_t start = GetStartMarkerPosition(p);
    bool soundAtStart = false;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* other : ObjectsOf(t))
            soundAtStart |= (ObjectMediaFlags(other) & kAudioMedia) && other->ple_StartZeit <= start &&
                            start < other->ple_EndZeit;
    GetRequesterServices().ShowMessageId(soundAtStart ? IDS_SOUND_AT_START_MARKER : IDS_NO_SOUND_UNDER_SLIDE);
}

// A menu or a dialog of the press ends the drag.
void RunPressAction(ProjektInfo* p, PlayListEntry* o, SampleInfo* track, const Press& press, int32_t x, int32_t y)
{
    g_Drag.active = false;
    switch (press.action) {
    case PressAction::EditTitle: GetTitleServices().EditObjectTitle(o, p); return;
    case PressAction::LengthDialog:
        GetSettingsDialogServices().ShowObjectLengthDialog(p, o);
        GetMainFrameServices().UpdateDiscFillLevel();
        return;
    case PressAction::Menu: break;
    case PressAction::Drag:
    case PressAction::Taken: return;
    }
    if (IsStoryboard(p) && press.menu == IDR_AUDIO_OBJECT_MENU && (ObjectMediaFlags(o) & (MF_MEMORY | MF_FILE))) {
        OpenVolumeOfSoundUnderSlide(p, o, track, x, y);
        return;
    }
    SetCurrentTrack(p, g_Drag.grabbedTrack);
    if (!IsStoryboard(p))
        EndDragSelection(p, true);
    GetViewServices().ShowContextMenu(p, x, y, press.menu, o);
}

int32_t ReferenceOf(PlayListEntry* o, DragMode mode)
{
    switch (mode) {
    case DragMode::FadeIn: return GetFadeInHandlePos(o);
    case DragMode::FadeOut: return GetFadeOutHandlePos(o);
    case DragMode::TrimEnd: return o->ple_EndZeit;
    default: return o->ple_StartZeit;
    }
}

void StartLasso(ProjektInfo* p, const TrackViewRect* strip, int32_t x, int32_t y)
{
    g_Lasso.project = p;
    g_Lasso.startSample = g_Lasso.currentSample = ViewXToSample(x, *strip, p);
    g_Lasso.state = Lasso::Active;
    g_Lasso.start = g_Lasso.current = POINT{x, y};
    g_Lasso.startTrack = g_Lasso.currentTrack = g_Drag.grabbedTrack;
    g_Lasso.pressOffset = y - strip->tv_Top;
    DrawLasso(p);
}

// The press lies within a few pixels of one of the first ruler labels of
// the active view.
bool IsOnRulerLabel(CDC* dc, ProjektInfo* p, int32_t x, int32_t y)
{
    const TrackViewRect* strip = FirstTrackView(p, p->pi_ActiveView);
    if (!strip || !PtInRectInclusive(GetRulerRect(p, *strip, 0), x, y))
        return false;
    const RulerStep labels = CalcRulerLabelStep(dc, p, *strip, 0);
    if (labels.step <= 0)
        return false;
    for (int32_t i = 0; i < kRulerLabels; ++i) {
        const double position = labels.first + i * labels.step;
        if (position > strip->tv_LastPos)
            break;
        if (std::abs(SampleToViewX(static_cast<int32_t>(position), *strip, p) - x) <= kRulerLabelPixels)
            return true;
    }
    return false;
}

// The ruler drags the view's window by the mouse's way, inside the project.
void ScrollByRuler(ProjektInfo* p, int32_t x)
{
    const TrackViewRect* strip = FirstTrackView(p, p->pi_ActiveView);
    if (!strip || x == g_RulerX)
        return;
    const int64_t length = int64_t{strip->tv_LastPos} - strip->tv_FirstPos;
    int64_t from = int64_t{strip->tv_FirstPos} + ViewXToSample(g_RulerX, *strip, p) - ViewXToSample(x, *strip, p);
    from = std::clamp<int64_t>(from, 0, std::max<int64_t>(0, int64_t{p->pi_Size} - length));
    SetViewRange(p, static_cast<int32_t>(from), static_cast<int32_t>(from + length));
    g_RulerX = x;
}

// The selected objects of the unlocked tracks go, with one undo step (the
// press cannot be taken back otherwise).
void DeleteSelectedObjects(ProjektInfo* p)
{
    for (SampleInfo* t : TracksOf(p))
        if (!(t->si_Flags & SI_LOCKED))
            TrackObjectOp(p, t, 0, p->pi_Size, TOP_REMOVE_SELECTED);
    UpdateProjektEndAndRange(p, false, true, true);
    RedrawDirtyTracks(p);
    MarkProjektChanged(p, __FILE__, __LINE__);
    CreateUndoProjekt(p);
}

// A release on a selected object cuts the selection at the snapped point.
void SplitSelectionAtPoint(ProjektInfo* p, int32_t x, int32_t y)
{
    PlayListEntry* under = FindObjectAtPoint(p, x, y);
    TrackViewRect* strip = HitTestObject(p, x, y, nullptr);
    if (!under || !strip || !(under->ple_Flags & PLE_SELECTED))
        return;
    SplitSelectedObjectsAt(
        p, SnapPositionForViewTrack(p, strip, ViewXToSample(x, *strip, p), 0.5, SNAP_EXCLUDE_CURSOR_AND_OBJECTS));
    RenumberCollidingGroups(p);
    DeselectObjectsInRange(p, 0, p->pi_Size);
    GetViewServices().RedrawArrangement(p, 0);
    CreateUndoProjekt(p);
}

void PressOnObject(ProjektInfo* p, PlayListEntry* o, TrackViewRect* strip, SampleInfo* track, int32_t x, int32_t y,
                   uint32_t keys, bool rightClick)
{
    const int32_t position = ViewXToSample(x, *strip, p);
    SetCurrentObject(p, o, false);
    NotifyObjectEvent(p, o, ObjectEvent::CurrentChanged);
    ResetDragModes();
    const Press press = PressObjectArea(p, o, strip, track, x, y, keys, rightClick);
    if (press.action == PressAction::Taken)
        return;
    DragMode mode = press.mode;
    if (SamplesToPixelLength(strip, int64_t{o->ple_TempEndZeit} - o->ple_StartZeit) < kMinimumTrimWidthPixels)
        mode = DragMode::Move;
    SetDragMode(mode);
    const bool selected = o->ple_Flags & PLE_SELECTED;
    const int32_t trackIndex = g_Drag.grabbedTrack;
    if ((keys & MOUSE_KEY_SHIFT) && !selected)
        SelectObjectRange(p, o, trackIndex);
    else if (!(keys & (MOUSE_KEY_SHIFT | MOUSE_KEY_CONTROL)) && !selected)
        DeselectObjectsInRange(p, 0, p->pi_Size);
    SetSourceRangeFromObject(o->ple_PI, o);
    g_Drag.wasSelected = selected;
    o->ple_Flags = (o->ple_Flags | PLE_SELECTED | PLE_REDRAW) & ~PLE_SELECTED2;
    if (o->ple_Group && !press.selectedAlone)
        SelectObjectsOfGroup(p, o->ple_Group);
    if (!IsStoryboard(p))
        PrepareDragSelection(p, o, position, trackIndex, keys);
    MarkCrossfadeOffsets(p);
    GetViewServices().ResetTrackObjectStates(p);
    // Stretching a MIDI object's end gives every MIDI object its own data.
    if (mode == DragMode::TrimEnd && IsCurrentMouseModeCommand(MOUSE_MODE_STRETCH, p))
        NotifyMidiObjectsDuplicated(p);
    g_Drag.grabbed = o;
    g_Drag.mode = mode;
    if (press.preview)
        ShowDragInfo(p, o, true, 0);
    g_Drag.reference = ReferenceOf(o, mode);
    g_Drag.pressPosition = position;
    g_Drag.active = true;
    g_Drag.project = g_Drag.startProject = p;
    g_Lasso.project = p;
    MarkTracksWithSelection(p);
    if (press.action != PressAction::Drag) {
        RunPressAction(p, o, track, press, x, y);
        return;
    }
    if (IsMouseModeFlagSet(kDeleteOnPressMode | kSplitOnClickMode, p)) {
        g_Drag.active = false;
        if (!IsStoryboard(p))
            EndDragSelection(p, true);
        if (IsMouseModeFlagSet(kDeleteOnPressMode, p)) {
            g_Drag.grabbed = nullptr;
            DeleteSelectedObjects(p);
        }
        return;
    }
    if (IsMouseModeFlagSet(kPreviewMode, p)) {
        g_Drag.active = false;
        g_Audition.savedPlayMode = p->pi_PlayMode;
        g_Audition.active = true;
        if (ObjectMediaFlags(o) & (MF_MEMORY | MF_FILE)) {
            p->pi_PlayMode = kAuditionPlayMode;
            if (ProjectMixState* mix = GetProjectMixState(p)) {
                mix->soloObjects[0] = o;
                mix->soloObjects[1] = FindSelectedChannelPartner(p, o);
            }
            TogglePlayback(p, 0);
        }
    }
}

// The selection is duplicated behind itself; the copies take the selection
// and the drag, the grabbed object becomes its copy.
void CopySelection(ProjektInfo* p)
{
    std::vector<std::pair<SampleInfo*, PlayListEntry*>> selected;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Flags & PLE_SELECTED)
                selected.emplace_back(t, o);
    for (auto& [track, o] : selected) {
        const uint32_t member = o->ple_Flags & PLE_RIPPLE_MARK;
        if (DuplicateObjectInPlace(track, o) && NextEntry(o))
            NextEntry(o)->ple_Flags |= member | PLE_SELECTED;
    }
    g_Drag.grabbed = NextEntry(g_Drag.grabbed);
    g_Drag.copyDone = true;
}

PlayListEntry* FirstObjectOf(ProjektInfo* p)
{
    for (SampleInfo* t : TracksOf(p))
        if (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList))
            return o;
    return nullptr;
}

int32_t TrackCount(ProjektInfo* p)
{
    int32_t n = 0;
    for (SampleInfo* t : TracksOf(p)) {
        (void)t;
        ++n;
    }
    return n;
}

void DragStep(const ArrangerMouseEvent& e)
{
    ProjektInfo* p = e.project;
    const DragMode mode = g_Drag.mode;
    SampleInfo* track = nullptr;
    TrackViewRect* strip = HitTestObject(p, e.x, e.y, &track);
    int32_t index = HitTestTrackIndex(p, e.x, e.y);
    // The volume follows the mouse above and below the tracks too.
    if ((!strip || index < 0) && mode == DragMode::Volume && g_Drag.volumeViewTrack && p == g_Drag.project) {
        strip = g_Drag.volumeViewTrack;
        index = g_Drag.grabbedTrack;
    }
    if (!strip || index < 0)
        return;
    int32_t trackDelta = mode == DragMode::Move && !IsStoryboard(p) ? index - g_Drag.grabbedTrack : 0;
    ProjektInfo* from = g_Drag.project;
    const bool intoOther = from != p;
    FindSelectedTrackRange(from);
    const int32_t first = from->RangeInfo.ri_FirstTrack, last = from->RangeInfo.ri_LastTrack;
    if (first >= 0)
        trackDelta = std::clamp(trackDelta, -first, TrackCount(p) - 1 - last);

    if ((e.keyFlags & MOUSE_KEY_CONTROL) && !g_Drag.copyDone) {
        if (mode != DragMode::Move)
            return;
        if (std::abs(e.x - g_Drag.pressPoint.x) <= kCopyThresholdPixels &&
            std::abs(e.y - g_Drag.pressPoint.y) <= kCopyThresholdPixels)
            return;
        if (!(g_Drag.grabbed->ple_Flags & PLE_SELECTED)) {
            g_Drag.grabbed->ple_Flags |= PLE_SELECTED;
            return;
        }
        CopySelection(from);
    }
    // A move that stays on the same position changes nothing (snapping it
    // would pull the objects onto the grid by a mere press).
    const int32_t u = ViewXToSample(e.x, *strip, p);
    if (u == g_Drag.pressPosition && trackDelta == 0 && mode != DragMode::Volume && !intoOther)
        return;
    const bool shiftsContent = (e.keyFlags & MOUSE_KEY_ALT) && mode == DragMode::Move && !IsStoryboard(p);
    const int32_t remembered = g_Drag.reference;
    int32_t handle = 0;
    if (shiftsContent) {
        SetDragMode(DragMode::ShiftContent);
        g_Drag.reference = g_Drag.pressPosition;
        handle = SnapPositionInCurrentView(p, g_Drag.pressPosition, 0, 6);
        trackDelta = 0;
    }
    if (IsMouseModeFlagSet(0x200, p))
        trackDelta = 0;
    PlayListEntry* grabbed = g_Drag.grabbed;
    g_Drag.reference += u - g_Drag.pressPosition;
    const int32_t target = g_Drag.reference;
    SampleInfo* grabbedTrack = FindTrackOfObjectInProjekt(from, grabbed);
    const int32_t snapped = SnapDragTarget(p, grabbedTrack, strip, target);
    int32_t delta = 0;
    if (mode == DragMode::Volume && ShowsPitchHandle(grabbed, p)) {
        // The stretch handle: the height is a pitch of up to 7 semitones
        // either way.
        const TrackViewRect* volumeStrip = g_Drag.volumeViewTrack ? g_Drag.volumeViewTrack : strip;
        double pitch = std::clamp(PixelToValue(volumeStrip, e.y) * 7.0 / 32768, -7.0, 7.0);
        if (std::fabs(pitch) < 0.05)
            pitch = 0;
        SetPlayListEntryTSPSResParams(
            grabbed, 1.0, pitch, TSPS_RES_FLAG_UPDATE | TSPS_RES_FLAG_KEEP_TEMPO | TSPS_RES_FLAG_USER_DEFINED_EFFECT,
            p);
        grabbed->ple_Flags |= PLE_REDRAW;
    } else if (mode == DragMode::Volume) {
        TrackViewRect body{};
        const TrackViewRect* volumeStrip = g_Drag.volumeViewTrack ? g_Drag.volumeViewTrack : strip;
        if (GetObjectViewRect(&body, *volumeStrip, grabbed, grabbedTrack, p, TV_LEVEL_BODY, TV_ORIGIN_VIEW,
                              VIEW_RECT_FLAT) &&
            body.tv_Height > 0) {
            grabbed->ple_Volume = VolumeFromLineY(body, grabbed, e.y);
            grabbed->ple_Flags |= PLE_REDRAW;
            if (PlayListEntry* next = FindNextOverlappingObjectOnTrack(grabbed, grabbedTrack))
                next->ple_Flags |= PLE_REDRAW;
        }
    } else if (shiftsContent) {
        delta = snapped - handle;
        g_Drag.reference = remembered;
    } else {
        switch (mode) {
        case DragMode::FadeIn: delta = target - GetFadeInHandlePos(grabbed); break;
        case DragMode::FadeOut: delta = target - GetFadeOutHandlePos(grabbed); break;
        case DragMode::TrimEnd: delta = snapped - grabbed->ple_EndZeit; break;
        default: delta = snapped - grabbed->ple_StartZeit; break;
        }
    }
    if (e.keyFlags & MOUSE_KEY_SHIFT)
        delta = 0;
    // A step that goes nowhere leaves the objects where they are (the drag
    // engine would round them to the frame grid).
    if (delta == 0 && trackDelta == 0 && mode != DragMode::Volume && !intoOther) {
        if (shiftsContent)
            SetDragMode(mode);
        return;
    }
    if (intoOther) {
        DeselectObjectsInRange(p, 0, p->pi_Size);
        GetViewServices().ResetTrackObjectStates(p);
    }
    MoveSelectedObjects(from, p, &delta, &trackDelta, grabbed, 0, 0);
    g_Drag.grabbedTrack += trackDelta;
    g_Drag.moved = true;
    g_Drag.pressPosition = u;
    g_Drag.project = p;
    if (!IsStoryboard(p)) {
        FindSelectedTrackRange(p);
        RedrawChangedTracks(p);
        if (intoOther)
            RedrawChangedTracks(from);
    }
    ShowDragInfo(p, grabbed, false, kEditInfoAfterMove);
    if (shiftsContent)
        SetDragMode(mode);
}

// The arrangement the objects were dragged out of keeps an undo step of its
// own (undoing the drop alone would lose them); the one they went into
// becomes the current one.
void CommitDragLeftArrangement(ProjektInfo* left, ProjektInfo* into)
{
    CommitTemporaryOverlaps(left);
    UpdateProjektEndAndRange(left, false, false, true);
    MarkProjektChanged(left, __FILE__, __LINE__);
    CreateUndoProjekt(left);
    GetViewServices().RedrawArrangement(left, 0);
    GetViewServices().RedrawArrangement(into, 0);
    GetViewServices().FocusProjectView(into);
}

void CommitDrag(ProjektInfo* p, int32_t x, int32_t y, uint32_t keys)
{
    PlayListEntry* grabbed = g_Drag.grabbed;
    if (!IsStoryboard(p))
        EndDragSelection(p, true);
    // An object the smart preview laid in keeps the preview at its new place.
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if ((o->ple_Flags & (PLE_SELECTED | PLE_HIDDEN)) == (PLE_SELECTED | PLE_HIDDEN))
                GetMusicServices().RefreshSmartPreviewObject(o);
    // The explorer takes note of a move dropped over it (takes are listed there).
    if (g_Drag.mode == DragMode::Move && IsPointOverExplorer(p, x, y))
        (void)QueryExplorerStateForProject(p);
    if (g_Drag.moved) {
        int32_t end = 0;
        for (SampleInfo* t : TracksOf(p))
            for (PlayListEntry* o : ObjectsOf(t)) {
                end = std::max(end, o->ple_EndZeit);
                if (o->ple_Flags & PLE_SELECTED)
                    t->si_RedrawAll = 1;
            }
        CommitTemporaryOverlaps(p);
        // A movie that grew (or changed its length) is drawn whole.
        const int32_t length = p->pi_Size;
        const bool grows = length < end;
        UpdateProjektEndAndRange(p, false, grows, true);
        if (grows || p->pi_Size != length) {
            GetViewServices().RedrawArrangement(p, 0);
        } else {
            RedrawChangedTracks(p);
            // The whole redraw refreshes the monitor; drawing the tracks alone leaves it on the old mix.
            if (GetVideoServices().DrawVideoAtPlayCursor)
                GetVideoServices().DrawVideoAtPlayCursor(p);
        }
        ClearTrackRedrawFlags(p);
        MarkProjektChanged(p, __FILE__, __LINE__);
        RemoveEmptyObjects(p);
        CreateUndoProjekt(p);
        if (g_Drag.startProject && g_Drag.startProject != p)
            CommitDragLeftArrangement(g_Drag.startProject, p);
    } else if (grabbed) {
        if ((keys & MOUSE_KEY_CONTROL) && g_Drag.wasSelected) {
            ClearGroupFlags(p, grabbed, PLE_SELECTED, true);
            grabbed->ple_Flags &= ~PLE_SELECTED;
        } else if (!(keys & (MOUSE_KEY_SHIFT | MOUSE_KEY_CONTROL | MOUSE_KEY_RIGHT))) {
            DeselectObjectsInRange(p, 0, p->pi_Size);
            SetGroupFlags(p, grabbed, PLE_SELECTED | PLE_REDRAW);
        }
        GetViewServices().ResetTrackObjectStates(p);
    }
    ObjectEvent event = ObjectEvent::Released;
    if (g_Drag.moved)
        event = ObjectEvent::Changed;
    else if (g_Drag.mode == DragMode::TrimStart)
        event = ObjectEvent::StartTrimmed;
    else if (g_Drag.mode == DragMode::TrimEnd)
        event = ObjectEvent::EndTrimmed;
    if (grabbed)
        NotifyObjectEvent(p, grabbed, event);
    ResetDragModes();
    EndDrag();
}

} // namespace

// ---- state ---------------------------------------------------------------------------

namespace {
bool g_ObjectEditing = true;
} // namespace

bool IsObjectEditingOn() { return g_ObjectEditing; }

void SetObjectEditing(bool on) { g_ObjectEditing = on; }

PlayListEntry* GetGrabbedObject() { return g_Drag.active ? g_Drag.grabbed : nullptr; }

bool IsLassoActive() { return g_Lasso.state == Lasso::Active; }

bool IsRulerScrollActive() { return g_RulerX >= 0; }

IMouseHandler* GetObjectCurveMouseHandler()
{
    static IMouseHandler* handler = CreateObjectRubberMouseHandler();
    return handler;
}

// ---- hit tests and selections ---------------------------------------------------------

namespace {

// A transition of a generated source lying over the position.
bool IsGeneratedTransitionOver(const PlayListEntry* o, int32_t position)
{
    return o && IsTransitionObject(o) && (ObjectMediaFlags(o) & MF_EFFECT) && o->ple_StartZeit <= position &&
           position < o->ple_EndZeit;
}

} // namespace

bool IsPointOnObject(PlayListEntry* o, const TrackViewRect* strip, ProjektInfo* p, SampleInfo* track, int32_t x,
                     int32_t y, bool forDoubleClick)
{
    if (!o || !strip)
        return false;
    if (IsTransitionObject(o) && IsStoryboard(p))
        return false;
    const int32_t position = ViewXToSample(x, *strip, p);
    int32_t from = o->ple_StartZeit, to = o->ple_TempEndZeit;
    GetViewServices().GetObjectDisplayExtent(p, o, &from, &to);
    if (from < position && position < to && y >= strip->tv_Top && y <= strip->tv_Top + strip->tv_Height)
        return !forDoubleClick || !IsGeneratedTransitionOver(PrevEntry(o), position);
    if (forDoubleClick && IsGeneratedTransitionOver(o, position))
        return true;
    if (!IsStoryboard(p) || !track)
        return false;
    // A slide's transition tile reaches into the next slot, and the first
    // slide's area reaches into the slot before it.
    ObjectHandles handles{};
    ComputeObjectHandles(&handles, o, *strip, track, p);
    return OnHandle(handles, HANDLE_TRANSITION_LEFT, strip, x, y) || OnFrontSlot(handles, o, p, strip, x, y);
}

bool IsPointOverExplorer(ProjektInfo* p, int32_t x, int32_t y)
{
    POINT screen{x, y};
    if (auto* view = p ? static_cast<CWnd*>(p->pi_View) : nullptr)
        view->ClientToScreen(&screen);
    else if (auto* frame = p ? static_cast<CWnd*>(p->pi_FrameWindow) : nullptr)
        frame->ClientToScreen(&screen);
    return GetExplorerServices().IsScreenPointOverExplorer(screen.x, screen.y);
}

PlayListEntry* FindPressedObject(ProjektInfo* p, int32_t x, int32_t y, bool forDoubleClick)
{
    SampleInfo* track = nullptr;
    TrackViewRect* strip = p ? HitTestObject(p, x, y, &track) : nullptr;
    if (!strip || !track)
        return nullptr;
    for (auto* o = LastEntry<PlayListEntry>(&track->si_PlayListEntryList); o; o = PrevEntry(o))
        if (IsPointOnObject(o, strip, p, track, x, y, forDoubleClick))
            return o;
    return nullptr;
}

void SelectObjectRange(ProjektInfo* p, PlayListEntry* clicked, int32_t trackIndex)
{
    if (!p || !clicked)
        return;
    int32_t from = clicked->ple_StartZeit, to = clicked->ple_EndZeit;
    int32_t firstTrack = trackIndex, lastTrack = trackIndex, index = 0;
    for (SampleInfo* t : TracksOf(p)) {
        GetViewServices().UpdateTrackOverlaps(p, t);
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Flags & PLE_SELECTED) {
                from = std::min(from, o->ple_StartZeit);
                to = std::max(to, o->ple_EndZeit);
                firstTrack = std::min(firstTrack, index);
                lastTrack = std::max(lastTrack, index);
            }
        ++index;
    }
    index = 0;
    for (SampleInfo* t : TracksOf(p)) {
        if (index >= firstTrack && index <= lastTrack)
            for (PlayListEntry* o : ObjectsOf(t))
                if (o->ple_StartZeit >= from && o->ple_EndZeit <= to)
                    o->ple_Flags |= PLE_SELECTED | PLE_REDRAW;
        ++index;
    }
    GetViewServices().ResetTrackObjectStates(p);
}

void MarkTracksWithSelection(ProjektInfo* p)
{
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Flags & PLE_SELECTED) {
                t->si_RedrawTrack = 1;
                break;
            }
}

void RedrawChangedTracks(ProjektInfo* p)
{
    for (SampleInfo* t : TracksOf(p))
        if (t->si_RedrawTrack || t->si_RedrawAll)
            MarkTrackForRedraw(t, -1);
    RedrawDirtyTracks(p);
}

// ---- the lasso ---------------------------------------------------------------------

void DrawLasso(ProjektInfo* p)
{
    CDC* dc = GetViewDC(p, p ? p->pi_ActiveView : 0);
    if (!dc) {
        TracePrintf("Kein pDc in DrawLasso\n");
        return;
    }
    CPen pen;
    pen.CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    const int oldMode = dc->SetROP2(R2_NOTXORPEN);
    const LONG left = std::min(g_Lasso.start.x, g_Lasso.current.x),
               right = std::max(g_Lasso.start.x, g_Lasso.current.x);
    const LONG top = std::min(g_Lasso.start.y, g_Lasso.current.y),
               bottom = std::max(g_Lasso.start.y, g_Lasso.current.y);
    dc->MoveTo(left, top);
    dc->LineTo(right, top);
    dc->LineTo(right, bottom);
    dc->LineTo(left, bottom);
    dc->LineTo(left, top);
    dc->SetROP2(oldMode);
    dc->SelectObject(old);
    ReleaseViewDC(p, p->pi_ActiveView, dc);
}

void SelectObjectsInLasso(ProjektInfo* p)
{
    const int32_t lo = std::min(g_Lasso.startSample, g_Lasso.currentSample);
    const int32_t hi = std::max(g_Lasso.startSample, g_Lasso.currentSample);
    const int32_t first = std::min(g_Lasso.startTrack, g_Lasso.currentTrack);
    const int32_t last = std::max(g_Lasso.startTrack, g_Lasso.currentTrack);
    int32_t index = 0;
    for (SampleInfo* t : TracksOf(p)) {
        if (index >= first && index <= last)
            for (PlayListEntry* o : ObjectsOf(t))
                if (o->ple_StartZeit < hi && o->ple_EndZeit > lo) {
                    o->ple_Flags |= PLE_SELECTED | PLE_REDRAW;
                    if (o->ple_Group)
                        SelectObjectsOfGroup(p, o->ple_Group);
                }
        ++index;
    }
    g_Lasso.startSample = g_Lasso.currentSample = 0;
}

// ---- press, move, release ---------------------------------------------------------------

void OnArrangerMouseDown(CDC* dc, ProjektInfo* p, int32_t x, int32_t y, uint32_t keys, bool rightClick)
{
    if (!p)
        return;
    SampleInfo* track = nullptr;
    TrackViewRect* strip = HitTestObject(p, x, y, &track);
    ReleaseActiveHandler();
    EndDrag();
    g_Drag.copyDone = false;
    g_Drag.moved = false;
    g_Drag.pressPoint = POINT{x, y};
    ClearTrackRedrawFlags(p);
    g_Drag.grabbedTrack = HitTestTrackIndex(p, x, y);
    g_RulerX = -1;
    if (!strip || !track) {
        GetViewServices().ResetTrackObjectStates(p);
        if (dc && !IsStoryboard(p) && IsOnRulerLabel(dc, p, x, y))
            g_RulerX = x;
        return;
    }
    if (IsMouseModeFlagSet(kScrubMode, p)) {
        if (!IsPlaying(p, 0) && !rightClick)
            StartTemporaryPlayback(p, kScrubLength, ViewXToSample(x, *strip, p));
        return;
    }
    PlayListEntry* found = nullptr;
    if (IsCurrentMouseModeCommand(MOUSE_MODE_RUBBER, p) && PressInCurveMode(p, strip, track, x, y, keys)) {
        NotifyObjectEvent(p, nullptr, ObjectEvent::CurrentChanged);
        return;
    }
    const uint32_t word = GetMouseModeWord();
    if ((word && !(word & kObjectEditing)) || g_Lasso.state == Lasso::Active) {
        NotifyObjectEvent(p, nullptr, ObjectEvent::CurrentChanged);
    } else {
        found = FindPressedObject(p, x, y);
        if (!found)
            NotifyObjectEvent(p, nullptr, ObjectEvent::CurrentChanged);
    }
    if (found) {
        PressOnObject(p, found, strip, track, x, y, keys, rightClick);
        // Menus, dialogs and the modes that do not drag have ended the press.
        if (g_Drag.active && !rightClick)
            PressViewHandler(p, found, x, y, keys);
        return;
    }
    if (!rightClick && PressViewHandler(p, nullptr, x, y, keys))
        return;
    if (dc && !IsStoryboard(p)) {
        if (!(keys & MOUSE_KEY_SHIFT)) {
            DeselectObjectsInRange(p, 0, p->pi_Size);
            GetViewServices().ResetTrackObjectStates(p);
        }
        StartLasso(p, strip, x, y);
    }
}

void OnArrangerMouseMove(const ArrangerMouseEvent& e)
{
    ProjektInfo* p = e.project;
    if (!p || p->pi_Kind != PROJEKT_KIND_VIP)
        return;
    if (g_RulerX >= 0) {
        ScrollByRuler(p, e.x);
        return;
    }
    if (IsMouseModeFlagSet(kScrubMode, p) && IsTemporaryPlaybackActive()) {
        if (TrackViewRect* strip = HitTestObject(p, e.x, e.y, nullptr))
            UpdateTemporaryPlayback(p, ViewXToSample(e.x, *strip, p));
        return;
    }
    if (g_Lasso.state == Lasso::Active && g_Lasso.project == p) {
        DrawLasso(p);
        g_Lasso.current = POINT{e.x, e.y};
        SampleInfo* track = nullptr;
        if (TrackViewRect* strip = HitTestObject(p, e.x, e.y, &track)) {
            g_Lasso.currentSample = ViewXToSample(e.x, *strip, p);
            g_Lasso.currentTrack = HitTestTrackIndex(p, e.x, e.y);
            // The start corner follows a scrolled view; both stay inside it.
            const LONG right = strip->tv_X + strip->tv_Width;
            g_Lasso.start.x = std::min<LONG>(SampleToViewX(g_Lasso.startSample, *strip, p), right);
            g_Lasso.current.x = std::clamp<LONG>(g_Lasso.current.x, strip->tv_X + strip->tv_HeaderWidth, right);
        }
        DrawLasso(p);
        return;
    }
    if (g_Drag.activeHandler && g_Drag.activeHandler->OnMouseMove(p, e.keyFlags, e.x, e.y))
        return;
    if (g_Drag.viewHandler &&
        g_Drag.viewHandler->OnMouseMove(p, g_Drag.grabbed, nullptr, e.keyFlags | (e.leftDown ? MK_LBUTTON : 0u), e.x,
                                        e.y, true))
        return;
    if (!g_Drag.active || g_Drag.grabbedTrack < 0 || !(e.leftDown || e.rightDown) || !g_Drag.grabbed)
        return;
    DragStep(e);
}

void OnArrangerMouseUp(const ArrangerMouseEvent& e)
{
    ProjektInfo* p = e.project;
    if (!p)
        return;
    // The edit's position lines go with the gesture.
    DrawEditPositionLines(nullptr, -1, -1);
    if (g_RulerX >= 0) {
        g_RulerX = -1;
        return;
    }
    if (IsMouseModeFlagSet(kScrubMode, p)) {
        EndTemporaryPlayback(p);
        return;
    }
    if (g_Audition.active) {
        g_Audition.active = false;
        if (IsPlaying(p, 0))
            TogglePlayback(p, 0);
        p->pi_PlayMode = g_Audition.savedPlayMode;
        if (ProjectMixState* mix = GetProjectMixState(p))
            mix->soloObjects[0] = mix->soloObjects[1] = nullptr;
        EndDrag();
        return;
    }
    if (g_Lasso.state == Lasso::Active) {
        if (g_Lasso.startSample != g_Lasso.currentSample) {
            DrawLasso(p);
            if (!(e.keyFlags & MOUSE_KEY_CONTROL))
                SelectObjectsInLasso(p);
            GetViewServices().ResetTrackObjectStates(p);
            // The current object follows the selection.
            PlayListEntry* current = FindCurrentObject(p, nullptr);
            if (current && !(current->ple_Flags & PLE_SELECTED)) {
                PlayListEntry* under = FindObjectAtPoint(p, e.x, e.y);
                SetCurrentObject(p, under ? under : FirstObjectOf(p), true);
            }
        }
        g_Lasso.state = Lasso::None;
        return;
    }
    if (IsMouseModeFlagSet(kSplitOnClickMode, p))
        SplitSelectionAtPoint(p, e.x, e.y);
    if (g_Drag.activeHandler) {
        g_Drag.activeHandler->OnButtonUp(p, e.keyFlags);
        ReleaseActiveHandler();
        return;
    }
    if (g_Drag.viewHandler) {
        // A move with the button up may have ended the handler's drag already.
        if (g_Drag.viewHandler->IsDragActive())
            g_Drag.viewHandler->OnButtonUp(p, g_Drag.grabbed, nullptr, e.keyFlags, e.x, e.y);
        ReleaseActiveHandler();
        if (GetVideoServices().DrawVideoAtPlayCursor)
            GetVideoServices().DrawVideoAtPlayCursor(p);
        EndDrag();
        return;
    }
    if (g_Drag.active)
        CommitDrag(g_Drag.project ? g_Drag.project : p, e.x, e.y, e.keyFlags);
}

namespace {

// The editor a double click on the object's body opens, by its source: the
// audio cleaning of sound, the title editor of a title, the settings of a
// generated source, the explorer's effect page of video and pictures (a
// picture's rotate button turns it instead).
bool OpenObjectEditor(ProjektInfo* p, PlayListEntry* o, bool onRotateButton)
{
    const uint32_t media = ObjectMediaFlags(o);
    if (media & (MF_MEMORY | MF_FILE)) {
        GetRestorationServices().OpenAudioCleaningDialog(p);
    } else if (media & MF_TITLE) {
        GetTitleServices().EditObjectTitle(o, p);
        GetTitleServices().UpdateTitleObjectBitmap(o, p, 1);
    } else if (media & MF_EFFECT) {
        return OpenObjectSourceEditor(o);
    } else if ((media & MF_PICTURE) && onRotateButton) {
        RotateObjectPicture(o, p, 1);
    } else if (media & MF_VISUAL_MASK) {
        GetExplorerServices().ActivateExplorerTab(kExplorerEffectPage);
    } else {
        return false;
    }
    return true;
}

} // namespace

void ResetObjectTempo(PlayListEntry* o, bool redraw)
{
    if (!o)
        return;
    ProjektInfo* arrangement = FindVIPOfObject(o);
    double tempo = 1.0, pitch = 0.0;
    GetPlayListEntryTSPSResParams(o, &tempo, &pitch, TSPS_RES_FLAG_USER_DEFINED_EFFECT, arrangement);
    SetPlayListEntryTSPSResParams(o, 1.0, pitch,
                                  TSPS_RES_FLAG_UPDATE | TSPS_RES_FLAG_KEEP_PITCH | TSPS_RES_FLAG_USER_DEFINED_EFFECT,
                                  arrangement);
    o->ple_Flags |= PLE_REDRAW;
    CreateUndoProjekt(arrangement);
    if (redraw && arrangement)
        RedrawDirtyTracks(arrangement);
}

namespace {

// A stretched object gets its own tempo back, keeping its pitch: a sound
// the tempo the arrangement gives it, anything else the unit factor.
void ResetStretchedTempo(ProjektInfo* p, PlayListEntry* o)
{
    double tempo = 1.0, pitch = 0.0;
    GetPlayListEntryTSPSResParams(o, &tempo, &pitch, TSPS_RES_FLAG_USER_DEFINED_EFFECT, p);
    double target = 1.0;
    if (ObjectMediaFlags(o) & MF_AUDIO_MASK) {
        const double ratio = GetProjektTempoFactor(nullptr, o);
        if (std::fabs(ratio) >= 1e-6)
            target = ratio;
    }
    SetPlayListEntryTSPSResParams(o, target, pitch, TSPS_RES_FLAG_UPDATE | TSPS_RES_FLAG_USER_DEFINED_EFFECT, p);
    ApplyObjectTimeFactor(p, o, false);
    o->ple_Flags |= PLE_REDRAW;
    RedrawDirtyTracks(p);
    CreateUndoProjekt(p);
}

} // namespace

namespace {

// What a double click on the object's areas does; whether it did anything.
bool DoubleClickObjectArea(ProjektInfo* p, PlayListEntry* o, TrackViewRect* strip, SampleInfo* track, int32_t x,
                           int32_t y)
{
    ObjectHandles handles{};
    ComputeObjectHandles(&handles, o, *strip, track, p);
    if (OnHandle(handles, HANDLE_VOLUME, strip, x, y) && ShowsPitchHandle(o, p)) {
        ResetObjectTempo(o, true);
        return true;
    }
    if (OnHandle(handles, HANDLE_VOLUME, strip, x, y)) {
        o->ple_Volume = static_cast<int32_t>(kUnityVolume);
        SetMoveStateSwitch(MOVE_VOLUME);
        ShowDragInfo(p, o, true, 0);
        ResetDragModes();
    } else if (OnHandle(handles, HANDLE_FADE_IN, strip, x, y)) {
        o->ple_StartOffset = 0;
    } else if (OnHandle(handles, HANDLE_FADE_OUT, strip, x, y)) {
        o->ple_EndOffset = 0;
    } else if (IsMouseModeFlagSet(kStretchMode, p) &&
               (OnHandle(handles, HANDLE_START_TRIM, strip, x, y) || OnHandle(handles, HANDLE_END_TRIM, strip, x, y))) {
        ResetStretchedTempo(p, o);
        return true;
    } else {
        return OpenObjectEditor(p, o, OnHandle(handles, HANDLE_SLIDE_ROTATE, strip, x, y));
    }
    o->ple_Flags |= PLE_REDRAW;
    MarkObjectForRedraw(o, p);
    CreateUndoProjekt(p);
    return true;
}

} // namespace

bool OnObjectDoubleClick(ProjektInfo* p, int32_t x, int32_t y, uint32_t)
{
    if (!p || IsCurrentMouseModeCommand(MOUSE_MODE_CONTEXT, p) || !(GetMouseModeWord() & kObjectEditing))
        return false;
    SampleInfo* track = nullptr;
    TrackViewRect* strip = HitTestObject(p, x, y, &track);
    if (!strip || !track)
        return false;
    PlayListEntry* o = FindPressedObject(p, x, y, true);
    EndDrag();
    ResetDragModes();
    if (!o)
        return false;
    if (ResetPointAtMouse(p, track, strip, o, x, y))
        return true;
    const bool done = DoubleClickObjectArea(p, o, strip, track, x, y);
    // The arrangement's object dialog, when open, comes back on top of what
    // the double click opened.
    GetEffectPageServices().RaiseObjectDialogOf(p);
    return done;
}
