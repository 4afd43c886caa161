/*
 * Turns a point of a view into a place for a drop, either a time on a track or a slot between
 * slides, and draws the marker there. DropSlotIndex first lets SlotInPlainRow reckon the slide and
 * walks the track's objects when that gives nothing; on both ways GroupSlot then moves the match
 * to an end of its group, unless the caller wants it exact. GetDropSlotAndMarker shares the
 * reckoned slide between slot and marker. StoryboardDropPosition turns the slot into a time when
 * the file belongs on another track. Marker colours stay in g_markerColours until
 * ForgetDestinationMarkerColours empties it.
 */
#include "views/DropPositions.h"

#include "views/SlideLayout.h"
#include "views/Snapping.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewHitTests.h"
#include "views/ViewModes.h"
#include "views/ViewWindows.h"

#include "core/SettingsServices.h"
#include "editing/WaveProjektObjects.h"
#include "import/FileKinds.h"
#include "import/WebStream.h"
#include "listeners/MusicServices.h"
#include "model/Queries.h"
#include "platform/mfc/DC.h"
#include "transport/controls/SkinValues.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kDropSnapTargets = SNAP_CURSOR | SNAP_RESERVED | SNAP_OBJECTS_ALL | SNAP_OBJECTS | SNAP_GRID_CLOSE |
                                      SNAP_FRAMES; // 95
// Sizes the colour cache and bounds the skin index: a skin index of 20 or more shares entry 19.
constexpr int kSkinCount = 20;
constexpr COLORREF kDefaultMarkerColour = RGB(255, 0, 0);

// An empty entry has not been read yet. The default colour is kept too, so a skin without the
// value is not looked up again on each drawing.
std::array<std::optional<COLORREF>, kSkinCount> g_markerColours;

// The object's rectangle in the first view; false when it has none there.
bool ShownRect(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, RECT* rect)
{
    TrackViewRect r{};
    if (!GetObjectViewRect(&r, track->si_Views[0], object, track, project, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW,
                           VIEW_RECT_FLAT))
        return false;
    *rect = {r.tv_X, r.tv_Top, r.tv_X + r.tv_Width, r.tv_Top + r.tv_Height};
    return true;
}

// A null on either side gives false, which is what ends the walks in GroupSlot at the ends of the
// track.
bool SameGroup(const PlayListEntry* a, const PlayListEntry* b) { return a && b && a->ple_Group == b->ple_Group; }

// The slot before or after the group of the matched clip, by which end x is
// nearer; a placeholder between two clips of the group is a slot of its own.
int32_t GroupSlot(PlayListEntry* matched, int32_t index, int32_t x, bool firstShown, ProjektInfo* project,
                  SampleInfo* track)
{
    // Group 0 means no group. Without this exit neighbouring ungrouped clips, which all carry 0,
    // would be taken for one group.
    if (matched->ple_Group == 0)
        return index;
    // Steps over a single placeholder and reports how many list places were passed, so that the
    // slot stays an index that counts placeholders.
    auto realNeighbour = [](PlayListEntry* object, bool forward, int32_t* steps) {
        PlayListEntry* next = forward ? NextEntry(object) : PrevEntry(object);
        *steps = 1;
        if (next && IsParkedObject(next)) {
            next = forward ? NextEntry(next) : PrevEntry(next);
            *steps = 2;
        }
        return next;
    };
    PlayListEntry* first = matched;
    int32_t firstSlot = index;
    int32_t steps = 0;
    // With clips of one group at 4 and 6 and a placeholder at 5, a match at 6 goes back two places
    // at once and firstSlot becomes 4.
    for (PlayListEntry* p = realNeighbour(first, false, &steps); SameGroup(p, matched);
         p = realNeighbour(first, false, &steps)) {
        first = p;
        firstSlot -= steps;
    }
    PlayListEntry* last = matched;
    int32_t lastSlot = index;
    for (PlayListEntry* p = realNeighbour(last, true, &steps); SameGroup(p, matched);
         p = realNeighbour(last, true, &steps)) {
        last = p;
        lastSlot += steps;
    }
    if (first == last)
        return index;
    // For the first shown object the distances to the group's ends are not compared: x of 0 or
    // more takes the slot before the group, a negative x the one after it.
    if (firstShown)
        return x >= 0 ? firstSlot : lastSlot + 1;
    // The ends of the group may lie outside the view, so both rectangles are asked for unclipped;
    // clipped edges would shift the middle between them.
    TrackViewRect left{};
    TrackViewRect right{};
    GetObjectViewRect(&left, track->si_Views[0], first, track, project, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW,
                      VIEW_RECT_FLAT | VIEW_RECT_UNCLIPPED);
    GetObjectViewRect(&right, track->si_Views[0], last, track, project, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW,
                      VIEW_RECT_FLAT | VIEW_RECT_UNCLIPPED);
    // For a group from 100 to 500, x = 250 is 150 from the left and 250 from the right and gives
    // the slot before; at the exact middle, 300, the slot after wins.
    return x - left.tv_X < right.tv_X + right.tv_Width - x ? firstSlot : lastSlot + 1;
}

// DropSlotIndex on the slides' row without a walk: the slide under x is
// reckoned from the row and checked against the pixels it shows and those
// of the slide before it, which stand for all before them (their ends come
// in order, and so do their right edges). Empty whenever the walk must tell.
std::optional<int32_t> SlotInPlainRow(ProjektInfo* project, SampleInfo* track, int32_t x, bool exact,
                                      PlainSlideSlot& found)
{
    if (!IsObjectInStoryboardMode(track, project) || track != FirstEntry<SampleInfo>(&project->pi_SampleInfoList))
        return std::nullopt;
    // The slide holds x from left up to but not including right, the same rule the walk applies to
    // its right edges.
    if (!FindPlainSlideSlot(x, track->si_Views[0], project, &found) || x < found.left || x >= found.right)
        return std::nullopt;
    // Whether a slide before this one is shown: none is when the one before
    // ends where the view starts or earlier, else that one is, left of x.
    bool first = true;
    // The walk takes the earliest object whose right edge lies beyond x. If x is left of
    // previousRight, an earlier slide could win, so the answer is left to the walk.
    if (found.previous && track->si_Views[0].tv_FirstPos < found.previousEnd) {
        if (!found.previousShown || x < found.previousRight)
            return std::nullopt;
        first = false;
    }
    auto* matched = const_cast<PlayListEntry*>(found.object);
    return exact ? found.index : GroupSlot(matched, found.index, x, first, project, track);
}

} // namespace

bool IsStoryboardLikeMode(const ProjektInfo* project)
{
    return project && DrawModeHas(project->pi_DrawMode, VM_STORYBOARD);
}

int32_t FileLengthInProject(ProjektInfo* project, const char* path)
{
    return path ? GetMusicServices().GetFileLengthInProject(project, path) : -1;
}

int32_t DropPositionForFile(ProjektInfo* project, const TrackViewRect* view, const char* path, int32_t x, bool noCentre)
{
    if (!project || !view)
        return 0;
    double position = ViewXToSampleClamped(x, *view, project);
    if (!noCentre) {
        const int32_t length = FileLengthInProject(project, path);
        const int32_t visible = view->tv_LastPos - view->tv_FirstPos;
        // Half of a 48000 sample file is 24000, but with 200000 samples visible the shift stops at
        // 10000. An unknown length (-1) leaves the time at x unshifted.
        if (length > 0)
            position -= std::min(length / 2, visible / 20);
    }
    // The shift can move the time before the project's start, hence the lower bound of 0.
    return std::max(0, SnapPositionWithTargets(project, view, position, 0.5, kDropSnapTargets));
}

PlayListEntry* FindObjectAtPoint(ProjektInfo* project, int32_t x, int32_t y, uint32_t mask)
{
    SampleInfo* track = nullptr;
    TrackViewRect* view = HitTestObject(project, x, y, &track);
    if (!view || !track)
        return nullptr;
    const int32_t time = ViewXToSample(x, *view, project);
    // Both comparisons are strict, so a time exactly on the joint of two objects finds neither of
    // them.
    for (PlayListEntry* object : ObjectsOf(track))
        if (object->ple_StartZeit < time && time < object->ple_EndZeit && object->ple_SI &&
            (object->ple_SI->si_MediaFlags & mask))
            return object;
    return nullptr;
}

int32_t DropSlotIndex(ProjektInfo* project, SampleInfo* track, PlayListEntry*, int32_t x, bool exact)
{
    if (!project)
        return 0;
    // Without a track the slot is looked for on the project's first one; the object parameter is
    // not used.
    if (!track)
        track = GetProjektTrackAt(project, 0);
    if (!track)
        return 0;
    // The model does not change while the slot is looked for.
    const SlideAxisReuse reuse;
    PlainSlideSlot found;
    if (const std::optional<int32_t> slot = SlotInPlainRow(project, track, x, exact, found))
        return *slot;
    // The first shown object that x does not lie beyond (nor, past the
    // first shown, before), with its index on the track (placeholders counted).
    int32_t index = 0;
    bool firstShown = true;
    for (PlayListEntry* object : ObjectsOf(track)) {
        RECT rect{};
        // Counted before the test for being shown, so objects without a rectangle in the view
        // still take up an index.
        const int32_t at = index++;
        if (!ShownRect(project, track, object, &rect))
            continue;
        const bool first = std::exchange(firstShown, false);
        // A point left of the first shown object still takes that object. An x equal to a right
        // edge already lies beyond the object.
        if (x >= rect.right || (!first && x < rect.left))
            continue;
        // For a match at 3 in a group that fills 2 to 4, exact gives 3, otherwise the result is 2
        // or 5.
        return exact ? at : GroupSlot(object, at, x, first, project, track);
    }
    return track->si_PlayListEntryCount;
}

bool GetDropMarkerRect(ProjektInfo* project, SampleInfo* track, PlayListEntry*, int32_t slot, RECT* marker)
{
    if (!project || !track || !marker)
        return false;
    const int32_t count = track->si_PlayListEntryCount;
    // An empty track has no object edge to stand at, so the line goes to time 0 over the height of
    // the content area.
    if (count == 0) {
        TrackViewRect area{};
        if (!GetObjectViewRect(&area, track->si_Views[0], nullptr, track, project, TV_LEVEL_CONTENT, TV_ORIGIN_VIEW, 0))
            return false;
        const int32_t x = SampleToViewX(0, area, project);
        *marker = {x, area.tv_Top, x, area.tv_Top + area.tv_Height};
        return true;
    }
    // The clamp also turns kNoDropSlot into the slot after the last object. With 5 objects, slot 5
    // picks the object at index 4 and later uses its right edge.
    slot = std::clamp(slot, 0, count);
    int32_t index = std::min(slot, count - 1);
    PlayListEntry* object = nullptr;
    for (PlayListEntry* o : ObjectsOf(track))
        if (index-- == 0) {
            object = o;
            break;
        }
    // A placeholder hands over to the next object, or to the one before when it ends the list. A
    // lone placeholder leaves none, and the marker gets no place.
    if (object && IsParkedObject(object))
        object = NextEntry(object) ? NextEntry(object) : PrevEntry(object);
    TrackViewRect rect{};
    if (!object || !GetObjectViewRect(&rect, track->si_Views[0], object, track, project, TV_LEVEL_OBJECT,
                                      TV_ORIGIN_VIEW, VIEW_RECT_FLAT | VIEW_RECT_UNCLIPPED))
        return false;
    const int32_t x = slot == count ? rect.tv_X + rect.tv_Width : rect.tv_X;
    *marker = {x, rect.tv_Top, x, rect.tv_Top + rect.tv_Height};
    return true;
}

bool GetDropSlotAndMarker(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, int32_t x, bool exact,
                          int32_t* slot, RECT* marker)
{
    if (!slot || !marker)
        return false;
    const SlideAxisReuse reuse;
    PlainSlideSlot found;
    // SlotInPlainRow reads project and track unchecked, so both are tested here. Without a track
    // DropSlotIndex still fills the slot from the first track, but GetDropMarkerRect then returns
    // false.
    const std::optional<int32_t> plain = project && track ? SlotInPlainRow(project, track, x, exact, found)
                                                          : std::nullopt;
    *slot = plain ? *plain : DropSlotIndex(project, track, object, x, exact);
    // At the slide under x of a plain row the marker stands at the slide's
    // left edge, as the object's unclipped rectangle has it.
    if (plain && *plain == found.index && found.wholeRight > found.wholeLeft) {
        *marker = {found.wholeLeft, found.top, found.wholeLeft, found.bottom};
        return true;
    }
    // Reached also when GroupSlot moved the slot off the reckoned slide, say from 3 to 5 behind
    // its group: the edges in found then belong to a different slide.
    return GetDropMarkerRect(project, track, object, *slot, marker);
}

void DrawDropMarkerShape(CDC* dc, const RECT& marker, const RECT& gap, bool noColour)
{
    if (!dc)
        return;
    const COLORREF colour = noColour ? RGB(0, 0, 0) : DestinationMarkerColour();
    const int x = marker.left;
    CPen pen(PS_SOLID, 1, colour);
    CBrush brush(colour);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // The triangles point at each other. For a marker from 10 to 110 their tips are at 16 and 103,
    // and the line from 13 to 107 starts and ends inside them.
    const POINT top[3] = {{x - 5, marker.top}, {x + 6, marker.top}, {x, marker.top + 6}};
    const POINT bottom[3] = {{x - 6, marker.bottom}, {x + 6, marker.bottom}, {x, marker.bottom - 7}};
    dc->Polygon(top, 3);
    dc->Polygon(bottom, 3);
    const int from = marker.top + 3;
    const int to = marker.bottom - 3;
    // A gap from 40 to 80 in that marker leaves the parts 13 to 40 and 80 to 107. The bounds keep
    // a gap that reaches past an end from drawing its part backwards.
    if (gap.bottom > gap.top) {
        dc->MoveTo(x, from);
        dc->LineTo(x, std::max(from, static_cast<int>(gap.top)));
        dc->MoveTo(x, std::min(to, static_cast<int>(gap.bottom)));
        dc->LineTo(x, to);
    } else {
        dc->MoveTo(x, from);
        dc->LineTo(x, to);
    }
    // The old pen and brush must be back in the DC before the local ones are destroyed, since GDI
    // does not delete an object that is still selected.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

COLORREF DestinationMarkerColour()
{
    // Keeps the index within the array even when the settings give a negative one.
    const int skin = std::clamp(GetSettingsServices().GetCurrentSkinIndex(), 0, kSkinCount - 1);
    std::optional<COLORREF>& kept = g_markerColours[skin];
    if (!kept) {
        char key[64] = "DESTINATION_MARKER_COLOR";
        // Skin 0 uses the bare key, skin 3 the key ending in "_Skin03".
        if (skin > 0)
            std::snprintf(key, sizeof key, "%s_Skin%02d", "DESTINATION_MARKER_COLOR", skin);
        RECT rgb{255, 0, 0, 0};
        // The rectangle carries a colour: left is red, top green and right blue.
        kept = GetSkinRectWithOffset("ARRANGER", key, &rgb) ? RGB(rgb.left, rgb.top, rgb.right) : kDefaultMarkerColour;
    }
    return *kept;
}

void ForgetDestinationMarkerColours() { g_markerColours.fill(std::nullopt); }

uint32_t FileMediaKind(const char* path)
{
    switch (path ? GetImportFileType(path, __FILE__, __LINE__) : IFK_NONE) {
    case IFK_ACCEPTED: return MF_VIDEO;
    case IFK_PICTURE: return MF_PICTURE;
    case IFK_WAVE:
    case IFK_AIFF:
    case IFK_OGG:
    case IFK_MULTI_AUDIO: return MF_STEREO;
    case IFK_MIDI: return MF_MIDI;
    case IFK_TITLE: return MF_TITLE;
    default: return 0;
    }
}

int32_t StoryboardTrackForFile(ProjektInfo* project, const char* path)
{
    // A negative default track becomes the first row before the media adjusts it.
    int32_t track = std::max(0, GetDefaultTrackForFile(project, path));
    AdjustTrackForMedia(project, &track, FileMediaKind(path), true);
    return track;
}

void StoryboardDropPosition(const char* path, int32_t importType, POINT point, ProjektInfo* project, int32_t* position,
                            int32_t* track)
{
    // A track other than 0 on entry leaves both results as the caller set them.
    if (!IsStoryboardLikeMode(project) || !position || !track || *track != 0)
        return;
    SampleInfo* first = GetProjektTrackAt(project, 0);
    // Only an accepted file that is not visual lands beside a whole group; others may go between
    // its clips.
    const bool exact = !(importType == IFK_ACCEPTED && !IsVisualFile(path));
    const int32_t slot = first ? DropSlotIndex(project, first, nullptr, point.x, exact) : kNoDropSlot;
    *track = StoryboardTrackForFile(project, path);
    *position = slot;
    // On track 0 the position stays a slot index, while below it becomes a time, so the caller
    // must look at the track to know which it got. Without a first track it stays kNoDropSlot.
    if (*track == 0 || !first)
        return;
    int32_t index = slot;
    if (slot >= first->si_PlayListEntryCount) {
        PlayListEntry* last = LastEntry<PlayListEntry>(&first->si_PlayListEntryList);
        *position = last ? last->ple_EndZeit : 0;
    } else {
        int32_t i = 0;
        *position = 0;
        // Placeholders are counted here as in DropSlotIndex, so the slot names the same object in
        // both.
        for (PlayListEntry* o : ObjectsOf(first))
            if (i++ == index) {
                *position = o->ple_StartZeit;
                break;
            }
    }
}
