/*
 * Finds the cursor by asking in a fixed order, where the first answer wins: a running marker drag,
 * the scroll gadgets, the link mode, the objects under the point and last the ruler labels. Within
 * an object the mouse modes come before the handles, and the handles before the body. Object
 * rectangles are relative to their strip, so the point is moved into the strip before the tests
 * and the tip's rectangle is moved back after them.
 */
#include "views/ViewCursors.h"

#include "views/DrawingContexts.h"
#include "views/ObjectHandles.h"
#include "views/RangeMouse.h"
#include "views/RulerLabels.h"
#include "views/ScrollGadgets.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewHitTests.h"
#include "views/ViewModes.h"

#include "audio/MouseModes.h"
#include "platform/user/Input.h"

namespace {

constexpr uint32_t MOUSE_MODE_OBJECTS = 0x2;
constexpr uint32_t MOUSE_MODE_LINKS = 0x4;
constexpr uint32_t MOUSE_MODE_RUBBER = 0x200;
constexpr uint32_t MOUSE_MODE_PASS_ON = 0x400;
constexpr uint32_t SOURCE_FIXED = 0x4000;
constexpr uint32_t OBJECT_LOCKED = 0x40000000;
constexpr uint32_t TRACK_LINKED = 0x4000;
constexpr int32_t kRulerLabelCursorPixels = 4;

uintptr_t Standard(LPCSTR id) { return reinterpret_cast<uintptr_t>(id); }

// PtInRect leaves out the right and bottom edges, so a point on the border of two adjoining
// handles belongs to one of them.
bool In(const ObjectHandles& handles, ObjectHandle which, POINT point)
{
    return handles.Has(which) && ::PtInRect(&handles.rects[which], point);
}

// The cursor over the object, 0 to keep the cursor, -1 to go on with the object before.
// Over the transition button its rectangle (in the strip) goes to transition.
intptr_t ObjectCursor(ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip, PlayListEntry* object,
                      POINT inStrip, bool leftDown, RECT* transition)
{
    TrackViewRect rect{};
    if (!GetObjectViewRect(&rect, strip, object, track, project, TV_LEVEL_OBJECT, TV_ORIGIN_STRIP, 0))
        return -1;
    const RECT area{rect.tv_X, rect.tv_Top, rect.tv_X + rect.tv_Width, rect.tv_Top + rect.tv_Height};
    if (!::PtInRect(&area, inStrip))
        return -1;
    // These modes are tested before the handles, so their cursor covers the object's whole
    // rectangle. If several are set, the first in this list wins.
    for (const auto& [flag, cursor] : {std::pair{0x1000u, IDC_VIEW_MODE_4096}, std::pair{0x800u, IDC_VIEW_MODE_2048},
                                       std::pair{0x2000u, IDC_VIEW_MODE_8192}, std::pair{0x8000u, IDC_VIEW_MODE_8000}})
        if (IsMouseModeFlagSet(flag, project))
            return static_cast<intptr_t>(cursor);
    ObjectHandles handles{};
    ComputeObjectHandles(&handles, object, strip, track, project);
    // An object without a source counts as not fixed.
    const uint32_t source = object->ple_SI ? object->ple_SI->si_MediaFlags : 0;
    // Only the left transition button reports its rectangle for the tip; the right one just shows
    // the hand.
    if (In(handles, HANDLE_TRANSITION_LEFT, inStrip)) {
        *transition = handles.rects[HANDLE_TRANSITION_LEFT];
        return static_cast<intptr_t>(IDC_VIEW_HAND);
    }
    if (In(handles, HANDLE_TRANSITION_RIGHT, inStrip))
        return static_cast<intptr_t>(IDC_VIEW_HAND);
    if (In(handles, HANDLE_FADE_IN, inStrip) || In(handles, HANDLE_FADE_OUT, inStrip)) {
        // On a fixed source the fade handles let the search go on to the object before, while the
        // volume handle below ends it and keeps the cursor.
        if (source & SOURCE_FIXED)
            return -1;
        return static_cast<intptr_t>(Standard(In(handles, HANDLE_FADE_IN, inStrip) ? IDC_SIZENWSE : IDC_SIZENESW));
    }
    if (In(handles, HANDLE_VOLUME, inStrip))
        return (source & SOURCE_FIXED) ? 0 : static_cast<intptr_t>(Standard(IDC_SIZENS));
    for (ObjectHandle edge : {HANDLE_START_TRIM, HANDLE_END_TRIM, HANDLE_START_EDGE, HANDLE_END_EDGE})
        if (In(handles, edge, inStrip))
            return static_cast<intptr_t>(Standard(IDC_SIZEWE));
    if (In(handles, HANDLE_EFFECT_ICON, inStrip) || In(handles, HANDLE_DROP_DOWN, inStrip))
        return static_cast<intptr_t>(IDC_VIEW_HAND);
    // The body keeps the cursor its handler set, unless the object cannot be changed.
    TrackViewRect body{};
    if (GetObjectViewRect(&body, strip, object, track, project, TV_LEVEL_BODY, TV_ORIGIN_STRIP, 0)) {
        const RECT bodyArea{body.tv_X, body.tv_Top, body.tv_X + body.tv_Width, body.tv_Top + body.tv_Height};
        if (::PtInRect(&bodyArea, inStrip))
            return (source & SOURCE_FIXED) || (object->ple_Flags & OBJECT_LOCKED)
                       ? static_cast<intptr_t>(IDC_VIEW_LOCKED_OBJECT)
                       : 0;
    }
    // Reached inside the object's rectangle but outside its handles and body.
    if (IsMouseModeFlagSet(MOUSE_MODE_RUBBER, project))
        return static_cast<intptr_t>(IDC_VIEW_MODE_512);
    if (IsMouseModeFlagSet(MOUSE_MODE_PASS_ON, project))
        return -1;
    return static_cast<intptr_t>(leftDown ? IDC_VIEW_OBJECT_HELD : IDC_VIEW_OBJECT);
}

} // namespace

uintptr_t ViewCursorAt(ProjektInfo* project, int x, int y, bool leftButtonDown, RECT* transitionTip)
{
    // Emptied ahead of every return, so the caller never sees the rectangle of an earlier call.
    if (transitionTip)
        ::SetRectEmpty(transitionTip);
    if (!project)
        return Standard(IDC_ARROW);
    if (IsMarkerDragActive())
        return Standard(IDC_SIZEWE);
    SampleInfo* track = nullptr;
    TrackViewRect* strip = HitTestObject(project, x, y, &track);
    const bool storyboard = DrawModeHas(project->pi_DrawMode, VM_STORYBOARD);
    // Gadgets are settled before the objects; the storyboard leaves their cursor alone.
    if (const int32_t gadget = HitTestViewArea(project, x, y); gadget >= 3) {
        if (storyboard)
            return 0;
        return Standard(IsOnScrollKnobEdge(project, gadget, x) ? IDC_SIZEWE : IDC_ARROW);
    }
    if (IsMouseModeFlagSet(MOUSE_MODE_LINKS, project) && strip && track && (track->si_Flags & TRACK_LINKED))
        return IDC_VIEW_HAND;
    if (strip && track && project->pi_Kind == PROJEKT_KIND_VIP && IsMouseModeFlagSet(MOUSE_MODE_OBJECTS, project)) {
        // A view x of 250 over a strip at 100 becomes 150, the origin that TV_ORIGIN_STRIP gives
        // the object rectangles.
        const POINT inStrip{x - strip->tv_X, y - strip->tv_Top};
        // Goes from the end of the list to its start, so where objects overlap the later one
        // answers first.
        for (PlayListEntry* object = LastEntry<PlayListEntry>(&track->si_PlayListEntryList); object;
             object = PrevEntry(object)) {
            RECT transition{};
            const intptr_t cursor = ObjectCursor(project, track, *strip, object, inStrip, leftButtonDown, &transition);
            // Only a negative result goes on to the next object; 0 is an answer too and must end
            // the loop.
            if (cursor < 0)
                continue;
            if (transitionTip && !::IsRectEmpty(&transition)) {
                *transitionTip = transition;
                ::OffsetRect(transitionTip, strip->tv_X, strip->tv_Top);
            }
            return static_cast<uintptr_t>(cursor);
        }
    }
    // Also reached when each object passed the point on. The DC is needed just for the label test
    // and goes back before either return.
    if (!storyboard) {
        CDC* dc = GetViewDC(project, project->pi_ActiveView);
        const bool onLabel = IsNearRulerLabel(dc, project, x, y, kRulerLabelCursorPixels);
        ReleaseViewDC(project, project->pi_ActiveView, dc);
        if (onLabel)
            return IDC_VIEW_RULER_LABEL;
    }
    return Standard(IDC_ARROW);
}
