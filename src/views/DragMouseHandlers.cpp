/*
 * Follows a clip or a file dragged over the arranger, shows where it would land, and on a
 * storyboard track moves the dragged clips when the button goes up. The base handler keeps the
 * active flag and the pointer in view coordinates; the derived handlers call it first and then
 * work from m_point. Outside the storyboard the point becomes a track, a sample position and a
 * rectangle for the big cursor; in the storyboard it becomes a marker, from which the slot is
 * found. Handlers count their references, and the factories return them with one reference already
 * taken.
 */
#include "views/DragMouseHandlers.h"

#include "views/ClipGroups.h"
#include "views/DragDrawing.h"
#include "views/DrawingContexts.h"
#include "views/DrawingDriver.h"
#include "views/DropPositions.h"
#include "views/RangeCursor.h"
#include "views/RangeMouse.h"
#include "views/SkinPieces.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewHitTests.h"
#include "views/ViewModes.h"

#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/UsageCounterServices.h"
#include "editing/EditingServices.h"
#include "editing/WaveProjektObjects.h"
#include "import/FileKinds.h"
#include "import/VideoStream.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/VideoServices.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "pictures/DIB.h"
#include "pictures/MixLoops.h"
#include "platform/mfc/Wnd.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "projectfiles/FileTypes.h"

#include <algorithm>
#include <utility>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Cursor resources of a drop (images in resources/ui).
constexpr intptr_t kCursorEffectDrop = 1037;
constexpr intptr_t kCursorEffectRefused = 1036;
constexpr intptr_t kCursorAudioEffectOnObject = 1035;
constexpr intptr_t kCursorAudioEffectRefused = 1032;
constexpr intptr_t kCursorImageEffectOnObject = 1034;
constexpr intptr_t kCursorImageEffectRefused = 1033;
// The next two are no resource numbers but answers of DropCursorId: 0 asks for the standard arrow,
// -1 leaves the pointer as it is.
constexpr intptr_t kCursorArrow = 0;
constexpr intptr_t kCursorUnchanged = -1;
constexpr uint32_t kAudioObjectMask = 0x3;
constexpr uint32_t kPictureObjectMask = 0x12010;
// Bit 4 of the third object flag word marks the clip being dragged (the
// model's flag clearing works on that word).
constexpr uint32_t kDraggedMark = 0x4;
// An odd width leaves a middle column with 6 pixels on either side, which DropLine finds again
// from the marker's edges.
constexpr int32_t kMarkerWidth = 13;
// [Factors] Flags: a file dragged over the arranger shows its picture at the drop position.
constexpr uint32_t kPreviewWhileDragging = 0x2000000;
constexpr const char* kMouseHandlerSource = "MouseHandler";

HWND ViewWindowOf(const ProjektInfo* project)
{
    auto* view = project ? static_cast<CWnd*>(project->pi_View) : nullptr;
    return view ? view->m_hWnd : nullptr;
}

// The union of the strips in view 0. The flag is needed because a union with the zero rectangle
// would stretch the result to the corner (0, 0). With no visible track the result stays empty, and
// Inside is then false for every point.
RECT VisibleTracksRect(ProjektInfo* project)
{
    RECT all{0, 0, 0, 0};
    bool any = false;
    for (int32_t i = project->pi_FirstVisibleTrack[0]; i < project->pi_EndVisibleTrack[0]; ++i)
        if (SampleInfo* t = GetProjektTrackAt(project, i)) {
            const TrackViewRect& v = t->si_Views[0];
            const RECT r{v.tv_X, v.tv_Top, v.tv_X + v.tv_Width, v.tv_Top + v.tv_Height};
            all = any ? RECT{std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                             std::max(all.bottom, r.bottom)}
                      : r;
            any = true;
        }
    return all;
}

// The right and bottom edges lie outside, so a point on the border of two strips belongs to one of
// them only.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A media file on a disc in a CD-ROM drive counts under "MEDIA_POOL" as the
// disc's label and the file's folder on it.
void CountDiscMediaUse(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    bool media = false;
    for (const char* extension : {".ogg", ".mp3", ".wav", ".avi", ".zqv", ".wma", ".mpg"})
        media = media || (dot && strcasecmp(dot, extension) == 0);
    if (!media || GetDriveType(path) != DRIVE_CDROM)
        return;
    std::string folder = ToNativePath(path);
    // The closing slash stays. Without any slash, npos + 1 wraps to 0 and the whole string is
    // erased, which leaves an empty folder.
    folder.erase(folder.find_last_of('/') + 1);
    const std::string root = GetVolumeRoot(path);
    // The root is cut off only where the folder really starts with it: with the root "/cd/", the
    // folder "/cd/loops/" counts as "loops/".
    if (!root.empty() && folder.compare(0, root.size(), root) == 0)
        folder.erase(0, root.size());
    GetUsageCounterServices().CountUse((GetVolumeLabel(path) + ":" + folder).c_str(), "MEDIA_POOL", 0, 1, 1);
}

} // namespace

// ---- CMouseHandler ------------------------------------------------------------------------------

HRESULT CMouseHandler::QueryInterface(const IID& iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // The result is already null here, so a caller who is refused finds no stale pointer.
    if (iid != drop::IID_IMouseHandler && iid != IID_IUnknown)
        return E_NOINTERFACE;
    // This reference belongs to the caller, who has to release it.
    AddRef();
    *out = static_cast<drop::IMouseHandler*>(this);
    return S_OK;
}

ULONG CMouseHandler::AddRef() { return ++m_references; }

ULONG CMouseHandler::Release()
{
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

// Looks up once what the later moves need of the file: its import type and its media kind. A null
// or empty path clears what was kept of the last file and returns false.
bool CMouseHandler::SetDragSource(const char* path)
{
    if (!path || !*path) {
        m_path.clear();
        m_importType = 0;
        m_mediaKind = 0;
        m_importInfo = GUID{};
        return false;
    }
    m_path = path;
    m_importType = GetImportFileInfoAt(path, __FILE__, __LINE__, &m_importInfo);
    m_mediaKind = FileMediaKind(path);
    // Checked last, so that a take file counts as a take whatever type the lookup gave.
    if (CProjectFileName(path).IsTakeFile())
        m_importType = IMPORT_TYPE_TAKE;
    return true;
}

// Keeps the pointer in the coordinates of the project's view, as the hit tests expect it. A
// project without a view window leaves the last point as it was.
void CMouseHandler::StorePoint(ProjektInfo* project, HWND window, int x, int y)
{
    HWND view = ViewWindowOf(project);
    if (!view)
        return;
    POINT point{x, y};
    // A null window means that the point is already in view coordinates.
    if (window && window != view)
        ::MapWindowPoints(window, view, &point, 1);
    m_point = point;
}

bool CMouseHandler::OnButtonDown(ProjektInfo* project, PlayListEntry*, HWND window, uint32_t, int x, int y)
{
    // The state of the last drag goes first; the flag and the point set below belong to the new
    // one.
    Reset();
    m_active = true;
    StorePoint(project, window, x, y);
    return true;
}

// True only while a drag is active and the caller wants it reported; the derived handlers draw
// nothing on false. A move without a button down before it still stores its point.
bool CMouseHandler::OnMouseMove(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x, int y,
                                bool report)
{
    if (m_active && !(keys & MK_LBUTTON)) {
        // The button went up outside the window: the move ends the drag.
        OnButtonUp(project, object, window, keys, x, y);
        return false;
    }
    StorePoint(project, window, x, y);
    return m_active && report;
}

bool CMouseHandler::OnButtonUp(ProjektInfo* project, PlayListEntry*, HWND window, uint32_t, int x, int y)
{
    m_active = false;
    StorePoint(project, window, x, y);
    return true;
}

// ---- CBigCursorMouseHandler -----------------------------------------------------------------------

bool CBigCursorMouseHandler::OnButtonDown(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys,
                                          int x, int y)
{
    CMouseHandler::OnButtonDown(project, object, window, keys, x, y);
    m_project = project;
    m_playbackStopped = false;
    m_previewShown = false;
    return true;
}

bool CBigCursorMouseHandler::OnMouseMove(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x,
                                         int y, bool report)
{
    // False also covers a drag that has just ended because the button was found up, so the big
    // cursor must not stay on the screen.
    if (!CMouseHandler::OnMouseMove(project, object, window, keys, x, y, report)) {
        m_cursor.Hide(project);
        return false;
    }
    const intptr_t cursor = DropCursorId(project, m_point.x, m_point.y);
    if (cursor != kCursorUnchanged)
        ::SetCursor(::LoadCursor(nullptr, cursor == kCursorArrow ? IDC_ARROW : MAKEINTRESOURCE(cursor)));
    // Sets m_overTrack and m_dropPosition, which the preview below reads, so it has to run before
    // it.
    TrackDropTarget(project, m_point.x, m_point.y);
    if (ProgramFlagWord(PROGRAM_FLAGS_FIRST) & kPreviewWhileDragging) {
        // The first move only stops what plays; the picture follows from the next.
        if (!m_playbackStopped) {
            GetAudioEngineServices().StopPlaying();
            m_playbackStopped = true;
        } else if (m_overTrack) {
            GetVideoServices().ShowVideoFrameAt(project, m_dropPosition, true);
            // Remembered so that the button up knows the monitor shows the dragged file's preview
            // and has to be drawn again.
            m_previewShown = true;
        }
    }
    return true;
}

bool CBigCursorMouseHandler::OnButtonUp(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x,
                                        int y)
{
    CMouseHandler::OnButtonUp(project, object, window, keys, x, y);
    m_cursor.Hide(project);
    // The drop may leave the play cursor anywhere: the monitor shows its picture again.
    if (std::exchange(m_previewShown, false) && GetVideoServices().DrawVideoAtPlayCursor)
        GetVideoServices().DrawVideoAtPlayCursor(project);
    return true;
}

// The track for a file that has no pointer position to go by: the default of the layout, then
// shifted to suit the media kind. It uses the project stored at button down.
int32_t CBigCursorMouseHandler::GetTargetTrack()
{
    int32_t track = GetDefaultTrackForFileByLayout(m_project, m_path.c_str());
    AdjustTrackForMedia(m_project, &track, m_mediaKind, false);
    return track;
}

int32_t CBigCursorMouseHandler::GetDropPosition(ProjektInfo* project, const TrackViewRect* view, int x, bool noCentre)
{
    return DropPositionForFile(project, view, m_path.c_str(), x, noCentre);
}

// A negative m_length means not measured yet. The file is measured on the first call and the
// number kept, as the pointer asks for it at every move. A negative result is asked for again next
// time, and the callers raise it to 0 or 1.
int32_t CBigCursorMouseHandler::FileLength(ProjektInfo* project)
{
    if (m_length < 0)
        m_length = FileLengthInProject(project, m_path.c_str());
    return m_length;
}

bool CBigCursorMouseHandler::GetDropRect(ProjektInfo* project, const TrackViewRect* view, int32_t position, RECT* rect)
{
    if (!project || !view || !rect)
        return false;
    const int32_t length = std::max(0, FileLength(project));
    const int32_t left = SampleToViewX(position, *view, project);
    // The right edge is cut at two view widths from the left, so a long file does not give a huge
    // rectangle: with a width of 800, a left of 100 and a right of 5000 it ends at 1701. The added
    // pixel keeps a file of length 0 visible, from 100 to 101.
    const int32_t right = SampleToViewX(position + length, *view, project);
    *rect = {left, view->tv_Top, std::min(left + 2 * view->tv_Width, right) + 1, view->tv_Top + view->tv_Height};
    return true;
}

// Chooses the pointer from the import type. Some effects and a plug-in's clips need a free stretch
// of track, audio and image effects need a fitting object under the pointer, and other files show
// the arrow. Outside the visible tracks the pointer is left alone.
intptr_t CBigCursorMouseHandler::DropCursorId(ProjektInfo* project, int x, int y)
{
    if (!project || !Inside(VisibleTracksRect(project), x, y))
        return kCursorUnchanged;
    auto effectCursor = [&] {
        SampleInfo* track = nullptr;
        const TrackViewRect* view = HitTestObject(project, x, y, &track);
        if (!view)
            return kCursorEffectRefused;
        const int32_t position = DropPositionForFile(project, view, m_path.c_str(), x, false);
        // At least one sample is tested, so that a file without a length is still refused on an
        // occupied spot.
        const bool free = IsTrackRangeFree(project, GetProjektTrackIndex(project, track), position,
                                           std::max(1, FileLength(project)));
        return free ? kCursorEffectDrop : kCursorEffectRefused;
    };
    switch (m_importType) {
    case IFK_VIDEO_EFFECT:
    case IFK_TRANSITION:
    case IFK_3D_OBJECT:
    case IFK_3D_TITLE: return effectCursor();
    case IFK_AUDIO_EFFECT:
    case IFK_3D_EFFECT:
        // Here the track need not be free: the effect lands on an object, so only an object of a
        // kind in the mask under the pointer counts.
        return FindObjectAtPoint(project, x, y, kAudioObjectMask) ? kCursorAudioEffectOnObject
                                                                  : kCursorAudioEffectRefused;
    case IFK_IMAGE_EFFECT:
        return FindObjectAtPoint(project, x, y, kPictureObjectMask) ? kCursorImageEffectOnObject
                                                                    : kCursorImageEffectRefused;
    case IFK_ACCEPTED:
        // A plug-in's clip lands like an effect: from the program's plug-in
        // folder, or from a "Plugins" folder that holds video plug-ins.
        return IsPlugInContent(m_path.c_str()) || GetVideoServices().HasVfxPluginsFolder(m_path.c_str())
                   ? effectCursor()
                   : kCursorArrow;
    default: return kCursorArrow;
    }
}

// Finds the track and position under the pointer and moves the big cursor there. True means that
// the pointer is over a track, even when no track can take the file.
bool CBigCursorMouseHandler::TrackDropTarget(ProjektInfo* project, int x, int y)
{
    SampleInfo* track = nullptr;
    const TrackViewRect* view = HitTestObject(project, x, y, &track);
    if (!view) {
        m_overTrack = false;
        return false;
    }
    m_overTrack = true;
    const int32_t position = DropPositionForFile(project, view, m_path.c_str(), x, false);
    m_dropPosition = position;
    // The track under the pointer is only a first choice; the media kind may move it to another
    // one, so the cursor can appear on a track the pointer is not on.
    int32_t target = HitTestTrackIndex(project, x, y);
    AdjustTrackForMedia(project, &target, m_mediaKind, false);
    // The cursor is taken off the old track before the new one is noted, so that it is not left
    // standing there.
    if (target != m_targetTrack) {
        m_cursor.Hide(project);
        m_targetTrack = target;
    }
    // A negative index means no track for this file. Nothing is drawn, but the pointer still
    // counts as over a track and the drop position stays set.
    if (m_targetTrack < 0) {
        m_cursor.Hide(project);
        return true;
    }
    // The rectangles of all visible tracks are cleared first, so that among them at most the
    // target track holds one.
    for (int32_t i = project->pi_FirstVisibleTrack[0]; i < project->pi_EndVisibleTrack[0]; ++i)
        if (SampleInfo* t = GetProjektTrackAt(project, i))
            t->si_BigCursorRect = RECT{-1, -1, -1, -1};
    if (SampleInfo* targetTrack = GetProjektTrackAt(project, m_targetTrack))
        ShowDropRect(project, targetTrack, &targetTrack->si_Views[0], position);
    return true;
}

void CBigCursorMouseHandler::ShowDropRect(ProjektInfo* project, SampleInfo* track, const TrackViewRect* view,
                                          int32_t position)
{
    RECT rect{};
    if (!GetDropRect(project, view, position, &rect))
        return;
    track->si_BigCursorRect = rect;
    // A line position in the columns under the cursor is forgotten; -1 stands for no line.
    if (track->si_LastLineX >= rect.left && track->si_LastLineX < rect.right)
        track->si_LastLineX = -1;
    m_cursor.Draw(project, rect.left, rect.top, rect.right, rect.bottom, nullptr, nullptr);
}

// ---- CStoryBoardMouseHandler ----------------------------------------------------------------------

void CStoryBoardMouseHandler::Reset()
{
    CMouseHandler::Reset();
    m_project = nullptr;
    m_track = nullptr;
    m_clip = nullptr;
    m_marker = RECT{-1, -1, -1, -1};
    m_dragging = false;
    // Button down resets as well, so a mark left by a drag that never ended is gone before the
    // next one starts.
    ClearObjectFlagsInAllVIPs(kDraggedMark, true);
}

bool CStoryBoardMouseHandler::OnButtonDown(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys,
                                           int x, int y)
{
    // The base call has to come first: it resets the handler and fills m_point, which the hit test
    // reads.
    CMouseHandler::OnButtonDown(project, object, window, keys, x, y);
    SampleInfo* track = nullptr;
    HitTestObject(project, m_point.x, m_point.y, &track);
    m_dragging = false;
    m_project = project;
    m_track = track;
    m_clip = object;
    MarkLinkedObjects(project, false);
    // The clip and track are kept in any case; the result only tells whether the press fell on a
    // storyboard track.
    return track && IsObjectInStoryboardMode(track, project);
}

bool CStoryBoardMouseHandler::OnMouseMove(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys,
                                          int x, int y, bool report)
{
    if (!CMouseHandler::OnMouseMove(project, object, window, keys, x, y, report))
        return false;
    // A move changes no clip: the slides' places are reckoned once for it.
    const SlideAxisReuse reuse;
    // The nearest track is taken rather than the one hit, so that the drag goes on when the
    // pointer slips off the strip.
    SampleInfo* track = nullptr;
    FindNearestTrack(project, 0, m_point.x, m_point.y, &track, nullptr);
    if (!track || !IsObjectInStoryboardMode(track, project)) {
        m_cursor.Hide(project);
        EndRangeViewCapture();
        return false;
    }
    m_track = track;
    // From here on the button up is treated as a drop and no longer as a click.
    m_dragging = true;
    // BeginDrag gives 1 only when the cursor was already up. On the first move it has drawn the
    // marker itself, so a second update is not needed.
    if (BeginDrag(project, true, m_point.x, m_point.y) != 1)
        return true;
    UpdateDropCursor(project, m_point.x, m_point.y);
    return true;
}

// Picks the clip up on the first move and only reports on the later ones. The result is the state
// before the call: 0 on the move that shows the cursor, 1 afterwards.
int CStoryBoardMouseHandler::BeginDrag(ProjektInfo* project, bool active, int x, int y)
{
    if (!active)
        return 0;
    const bool shown = m_cursor.IsShown();
    if (!shown && m_track && m_clip && ViewWindowOf(project)) {
        TrackViewRect& record = m_track->si_Views[0];
        DrawOneCompleteView(nullptr, project, m_track, &record, true, 0, DRAW_MODE_NORMAL, __FILE__, __LINE__);
        // The drag image is taken from the clip's picture cache before DarkenObject fades those
        // same bytes; the other way round the dragged picture would be dark too. The second draw
        // then shows the darkened clip in its place.
        CreateDragImage(&m_cursor, m_clip);
        DarkenObject(m_clip);
        m_clip->ple_Flags3 |= kDraggedMark;
        DrawOneCompleteView(nullptr, project, m_track, &record, true, 0, DRAW_MODE_NORMAL, __FILE__, __LINE__);
        UpdateDropCursor(project, x, y);
    }
    return shown ? 1 : 0;
}

bool CStoryBoardMouseHandler::UpdateDropCursor(ProjektInfo* project, int x, int y)
{
    if (!m_track)
        return false;
    const TrackViewRect& record = m_track->si_Views[0];
    // The marker's middle stays within the track. The drag image hangs from
    // the marker's left edge, centred in the track's height, so that it
    // leaves the slot left of the pointer in sight.
    const int middle = std::clamp(x, record.tv_X, record.tv_X + record.tv_Width - 1);
    const int height = m_cursor.HasPicture() ? m_cursor.GetSize().cy : record.tv_Height;
    const int top = record.tv_Top + (record.tv_Height - height) / 2;
    // A middle of 200 gives 194 to 207, and (194 + 207) / 2 is 200 again, which is how the later
    // steps get the pointer's place back. In a strip from 40 to 140, a picture 60 high lies from
    // 60 to 120.
    m_marker = {middle - kMarkerWidth / 2, top, middle - kMarkerWidth / 2 + kMarkerWidth, top + height};
    (void)y;
    m_cursor.Draw(project, m_marker.left, m_marker.top, m_marker.right, m_marker.bottom, &DrawDropMarker, this,
                  &DropMarkerBounds);
    return true;
}

bool CStoryBoardMouseHandler::DropLine(RECT* line)
{
    const int middle = (m_marker.left + m_marker.right) / 2;
    int32_t slot = 0;
    // The slot is thrown away here; the button up reckons its own from the same marker middle.
    return GetDropSlotAndMarker(m_project, m_track, m_clip, middle, m_clip == nullptr, &slot, line);
}

// Tells the big cursor which area the marker will cover, before DrawDropMarker paints it. The line
// found here and the marker it belongs to are kept, so that the painting need not search again.
bool CStoryBoardMouseHandler::DropMarkerBounds(void* self, RECT* covered)
{
    auto* handler = static_cast<CStoryBoardMouseHandler*>(self);
    handler->m_lineFor = handler->m_marker;
    handler->m_lineFound = handler->DropLine(&handler->m_line);
    *covered = RECT{};
    // A line at x = 200 from 40 to 140 covers 193 to 208 and 39 to 142, which matches the size of
    // the marker picture, 15 by 103. Without a line the area stays empty.
    if (handler->m_lineFound) {
        // The shape's triangles reach six pixels either side of the line
        // and stand on its ends; one pixel more all round.
        const RECT& line = handler->m_line;
        *covered = RECT{line.left - 7, line.top - 1, line.left + 8, line.bottom + 2};
    }
    return true;
}

void CStoryBoardMouseHandler::DrawDropMarker(CDC* dc, void* self)
{
    auto* handler = static_cast<CStoryBoardMouseHandler*>(self);
    RECT marker{};
    // The line the bounds were just asked for, else found now.
    const bool asked = EqualRect(&handler->m_lineFor, &handler->m_marker);
    // The kept line serves one drawing only: the clips may have changed by the next one, so a draw
    // without a new bounds call searches again.
    handler->m_lineFor = RECT{-1, -1, -1, -1};
    if (asked ? !handler->m_lineFound : !handler->DropLine(&marker))
        return;
    if (asked)
        marker = handler->m_line;
    // The DC holds the track's strip from its own corner.
    const TrackViewRect& strip = handler->m_track->si_Views[0];
    OffsetRect(&marker, -strip.tv_X, -strip.tv_Top);
    // When the picture cannot be made, the shape is drawn straight into the strip.
    if (!handler->DrawMarkerPicture(dc, marker))
        DrawDropMarkerShape(dc, marker, RECT{}, false);
}

// Paints the marker from a picture kept between moves, made anew when the line's height or the
// marker colour changes. False means that nothing was painted and the caller has to draw the
// shape.
bool CStoryBoardMouseHandler::DrawMarkerPicture(CDC* dc, const RECT& line)
{
    // The shape reaches six pixels either side of the line and stands on
    // its ends; the picture leaves one pixel more all round.
    constexpr int kSide = 7;
    const COLORREF colour = DestinationMarkerColour();
    // The key must differ from the marker's own colour, or the copy would leave out the marker
    // with its background.
    const COLORREF key = colour == kSlideKeyColour ? RGB(0, 255, 0) : kSlideKeyColour;
    const int height = line.bottom - line.top;
    const int w = 2 * kSide + 1, h = height + 3;
    if (height < 0)
        return false;
    if (!m_markerPicture || m_markerHeight != height || m_markerColour != colour) {
        // The picture stays selected in its DC from one move to the next.
        m_markerPicture = std::make_unique<MarkerPicture>();
        // The bitmap is made to match the target DC, since a new memory DC holds a monochrome
        // bitmap and one made to match that would lose the colours.
        if (!m_markerPicture->dc.CreateCompatibleDC(dc) || !m_markerPicture->bitmap.CreateCompatibleBitmap(dc, w, h)) {
            // Dropped again, so that the next draw tries afresh and does not copy from a half-made
            // picture.
            m_markerPicture.reset();
            return false;
        }
        m_markerPicture->old = m_markerPicture->dc.SelectObject(m_markerPicture->bitmap.m_hObject);
        m_markerPicture->dc.FillSolidRect(0, 0, w, h, key);
        DrawDropMarkerShape(&m_markerPicture->dc, RECT{kSide, 1, kSide, 1 + height}, RECT{}, false);
        m_markerHeight = height;
        m_markerColour = colour;
    }
    dc->TransparentBlt(line.left - kSide, line.top - 1, w, h, &m_markerPicture->dc, 0, 0, w, h, key);
    return true;
}

bool CStoryBoardMouseHandler::OnButtonUp(ProjektInfo* project, PlayListEntry* clip, HWND window, uint32_t keys, int x,
                                         int y)
{
    CMouseHandler::OnButtonUp(project, clip, window, keys, x, y);
    ClearObjectFlagsInVIP(project, kDraggedMark, false);
    // A press without a move is a click: the play cursor goes to the start of the clip and no clip
    // is moved.
    if (!m_dragging) {
        if (clip && IsStoryboardLikeMode(project))
            SetPlayCursorPos(project, clip->ple_StartZeit, -1, 0);
        Reset();
        return false;
    }
    m_cursor.Hide(project);
    EndRangeViewCapture();
    // Without a clip there is nothing to move here, and the drag merely ends.
    if (m_clip) {
        // Asked before the move, because moving clips can change the project's end; afterwards it
        // could not be told whether the end marker had stood there.
        const bool endAtEnd = GetProjektEnd(project, true) == GetEndMarkerPosition(project);
        SampleInfo* track = nullptr;
        FindNearestTrack(project, 0, m_point.x, m_point.y, &track, nullptr);
        if (!track || !IsObjectInStoryboardMode(track, project)) {
            // Dropped away from a storyboard track, the clip stays where it is and is only drawn
            // again, without its dragged mark.
            m_clip->ple_Flags |= PLE_REDRAW;
            RedrawDirtyTracks(project);
            Reset();
            return false;
        }
        // This slot is counted with the dragged clip still in the track; the steps below turn it
        // into one that holds once the clip is out.
        int32_t slot = DropSlotIndex(project, track, nullptr, (m_marker.left + m_marker.right) / 2, false);
        const int32_t own = GetSlotIndexOfObject(track, m_clip);
        PlayListEntry* after = NextEntry(m_clip);
        PlayListEntry* before = PrevEntry(m_clip);
        // Taking the clip out moves the later slots down by one, and a parked object right behind
        // it takes one more: from slot 2 to marker slot 5 the target is 4, or 3 with the parked
        // object.
        if (own < slot) {
            --slot;
            if (after && IsParkedObject(after))
                --slot;
        }
        const bool placeholderBefore = before && IsParkedObject(before);
        // Nothing moves when the clip was not found in the track or would land where it is. With a
        // parked object in front, the slot just before the clip's own counts as the same place.
        if (own >= 0 && slot != own && !(placeholderBefore && slot == own - 1)) {
            ClipGroupList groups;
            BuildMoveGroupsForSelection(&groups, project, false);
            // The subtraction above allows only for the dragged clip and its parked follower; when
            // several groups move to the right, the other selected clips have to be reckoned with
            // too.
            if (own < slot && groups.size() > 1)
                CountSelectedBefore(track, m_clip, &slot);
            // The groups leave their tracks before they are put back, since the slot number counts
            // the track without them.
            RemoveMoveGroupsFromTracks(&groups);
            InsertMoveGroupsAt(&groups, project, track, &slot, false, false);
            FreeMoveGroups(&groups, false);
        }
        m_clip->ple_Flags |= PLE_REDRAW;
        if (IsStoryboardLikeMode(project))
            SetPlayCursorPos(project, m_clip->ple_StartZeit, -1, 0);
        // Runs after the insertion, so that an end marker that stood at the project's end follows
        // it to the new one.
        if (endAtEnd)
            MoveCursorEntry(project, FindEndMarker(project), GetProjektEnd(project, true), -1, 4, nullptr);
        RedrawDirtyTracks(project);
        MarkProjektChanged(project, __FILE__, __LINE__);
        CreateUndoProjekt(project);
    }
    // Comes last, because it clears the clip and the track that the steps above use.
    Reset();
    return true;
}

// The file's version has no clip to lift or darken. It also hides the marker when the pointer is
// above or below the strip, so a drag can begin several times as the pointer leaves and returns.
int CStoryBoardFileMouseHandler::BeginDrag(ProjektInfo* project, bool, int x, int y)
{
    if (!m_track)
        return 0;
    const TrackViewRect& record = m_track->si_Views[0];
    if (y < record.tv_Top || y >= record.tv_Top + record.tv_Height) {
        m_cursor.Hide(project);
        EndRangeViewCapture();
        return 0;
    }
    if (m_cursor.IsShown())
        return 1;
    // With no object, the image is the storyboard skin's empty slide.
    CreateDragImage(&m_cursor, nullptr);
    UpdateDropCursor(project, x, y);
    // The capture begun here is ended where the pointer leaves the strip or the storyboard, and at
    // button up.
    BeginRangeViewCapture(project, &m_track->si_Views[0], false);
    return 0;
}

// ---- CDrawModeWindowMouseHandler ----------------------------------------------------------------

bool CDrawModeWindowMouseHandler::OnMouseMove(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys,
                                              int x, int y, bool report)
{
    if (!CMouseHandler::OnMouseMove(project, object, window, keys, x, y, report))
        return false;
    // The query hands over a reference, so every way out after the null test has to pass the
    // Release below.
    IDrawModeWindowMouseHandler* hooks = QueryProjectViewMouseHandler(project);
    if (!hooks)
        return false;
    hooks->SetMouseHandler(keys);
    // The answer is taken before the Release, after which the hooks must not be touched.
    const bool taken = SUCCEEDED(hooks->ScrollByPoint(x, y, object ? 1 : 0));
    hooks->Release();
    return taken;
}

namespace {
// While this is null no project has hooks: the query gives null, and the factory falls back on the
// other handlers.
ViewMouseHandlerQuery g_viewMouseHandlerQuery = nullptr;
} // namespace

void SetProjectViewMouseHandlerQuery(ViewMouseHandlerQuery query) { g_viewMouseHandlerQuery = query; }

IDrawModeWindowMouseHandler* QueryProjectViewMouseHandler(ProjektInfo* project)
{
    return project && g_viewMouseHandlerQuery ? g_viewMouseHandlerQuery(project) : nullptr;
}

// ---- drag image ------------------------------------------------------------------------------

bool CreateDragImage(CBigCursor* cursor, PlayListEntry* object)
{
    CDC display;
    if (!cursor || !display.CreateDC("DISPLAY", nullptr, nullptr, nullptr))
        return false;
    CBitmap* image = nullptr;
    // The clip's own picture is preferred; a file, or a clip without a cached picture, gets the
    // skin's slide. With neither, image stays null and the function fails below.
    if (object && object->ple_PictureCache.pc_Bits)
        image = CreateBitmapFromBits(object->ple_PictureCache, &display);
    else if (const CDIB* slide = GetStoryboardSkin().slide) {
        image = CreateCompatibleBitmap(&display, slide->GetWidth(), slide->GetHeight());
        CDC paint;
        if (image && paint.CreateCompatibleDC(&display)) {
            CBitmap* old = paint.SelectObject(image);
            // The ground is filled with the key colour first, so the places the slide leaves open
            // hold the key and not chance pixels.
            paint.FillSolidRect(0, 0, slide->GetWidth(), slide->GetHeight(), kSlideKeyColour);
            slide->DrawTransparent(paint.GetSafeHdc(), 0, 0, 0, 0, -1, -1, kSlideKeyColour);
            paint.SelectObject(old);
        }
    }
    BITMAP size{};
    if (!image || !image->GetBitmap(&size))
        return false;
    CDC memory;
    bool ok = memory.CreateCompatibleDC(&display);
    if (ok) {
        CBitmap* old = memory.SelectObject(image);
        cursor->SetPicture(&memory, RECT{0, 0, size.bmWidth, size.bmHeight});
        // The image has to be out of the DC before it is deleted, as GDI does not delete a
        // selected bitmap. A failing step of this clean-up is traced and turns the result to
        // false, but the remaining steps still run.
        if (!memory.SelectObject(old)) {
            TracePrintf("%s, line %ld, Failed to select bitmap out of dc\n", kMouseHandlerSource,
                        static_cast<long>(__LINE__));
            ok = false;
        }
        if (!memory.DeleteDC()) {
            TracePrintf("%s, line %ld, Failed to delete dc\n", kMouseHandlerSource, static_cast<long>(__LINE__));
            ok = false;
        }
    }
    if (!DeleteBitmap(image)) {
        TracePrintf("%s, line %ld, Failed to delete bitmap\n", kMouseHandlerSource, static_cast<long>(__LINE__));
        ok = false;
    }
    return ok && cursor->HasPicture();
}

void DarkenObject(PlayListEntry* object)
{
    ObjectPictureCache* saved = object ? &object->ple_PictureCache : nullptr;
    // The cache holds a BITMAP header followed by the pixels, so a size no larger than the header
    // means there is nothing to fade.
    if (!saved || !saved->pc_Bits || saved->pc_Size <= static_cast<int32_t>(sizeof(BITMAP))) {
        TracePrintf("DarkenObject failed to save temp bitmap\n");
        return;
    }
    // The fade starts behind the header, whose sizes it would otherwise halve as if they were
    // colours. Where BITMAP takes 32 bytes, a cache of 1032 bytes has 1000 faded.
    VectorFade(static_cast<BYTE*>(saved->pc_Bits) + sizeof(BITMAP),
               saved->pc_Size - static_cast<int32_t>(sizeof(BITMAP)), kHalfBrightness, true);
    // The bytes were changed in place, so the cache has to be told.
    MarkSavedPictureChanged(saved);
}

// ---- factories -----------------------------------------------------------------------------------

CMouseHandler* CreateMouseHandlerForDrop(const char* path)
{
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    if (!project)
        return nullptr;
    CMouseHandler* handler = nullptr;
    if (DrawModeHas(project->pi_DrawMode, VM_WND_MLSTORYBOARD))
        if (IDrawModeWindowMouseHandler* hooks = QueryProjectViewMouseHandler(project)) {
            // The hooks were fetched only to see that the view has some; the handler asks for them
            // again at every move.
            hooks->Release();
            handler = new CDrawModeWindowMouseHandler;
        }
    // Also reached in the mode tested above when the view has no hooks.
    if (!handler)
        handler = IsStoryboardLikeMode(project) ? static_cast<CMouseHandler*>(new CStoryBoardFileMouseHandler)
                                                : new CBigCursorMouseHandler;
    // The reference is taken for the caller, who ends the handler with Release and not with
    // delete.
    handler->AddRef();
    handler->SetDragSource(path);
    if (path) {
        GetUsageCounterServices().CountUse(path, "DRAG_IMPORT_TYPES", 0, 1, 1);
        CountDiscMediaUse(path);
    }
    return handler;
}

CStoryBoardMouseHandler* CreateStoryboardMouseHandler(ProjektInfo* project)
{
    // Null outside the storyboard modes, so the caller has to test the result.
    if (!IsStoryboardLikeMode(project))
        return nullptr;
    auto* handler = new CStoryBoardMouseHandler;
    handler->AddRef();
    return handler;
}
