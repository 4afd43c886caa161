/*
 * Turns a rectangle drawn by the user into a new project view or into an object's size and
 * position, and answers questions about an object's zoom. SetObjectTool resets the object, then
 * sets a fixed zoom or arms a rectangle tool in g_toolMode. ApplyMonitorRectangle converts a
 * rectangle to project pixels and ZoomObjectToRect places the object by it. The IsObject functions
 * read the effect values back, so the tool shown as checked follows from the object and not from
 * g_toolMode.
 */
#include "monitor/PictureTools.h"

#include "core/Rounding.h"
#include "effectpages/EffectPageMessagingCenter.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/PlayListEntry.h"
#include "model/ProjectAccessors.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "monitor/Graphics.h"
#include "video/ObjectGeometry.h"
#include "views/ViewModes.h"
#include "views/ViewNavigation.h"
#include "views/ViewZoom.h"

#include <algorithm>

#include <cmath>

namespace {

int g_toolMode = MONITOR_TOOL_NONE;

// Object flags (ple_Flags) that a plain object has: the audio part of a
// sample without titles, or one of the picture parts of a title.
constexpr uint32_t kPlainFlagMask = 0x62007C00, kPlainAudio = 0x400, kTitlePartA = 0x4000, kTitlePartB = 0x2000;
constexpr uint32_t kObjectChanged = 0x8000, kTitleObject = 0x80000000u;
constexpr uint32_t kObjectFlags2Changed = 0x2000, kObjectFlags3Changed = 0x3000;
constexpr uint32_t kUserTimeFactor = 512;

// An inactive effect counts as 0, whatever value it still holds.
int32_t ActiveValue(const PlayListEntry* object, int32_t id)
{
    return SFXIsActive(object, id) ? SFXGetValue(object, id) : 0;
}

bool IsVisualObject(const PlayListEntry* object) { return (ObjectMediaFlags(object) & MF_VISUAL_MASK) != 0; }

bool IsAspectUsable(double aspect) { return aspect >= 0.1 && aspect <= 10.0; }

bool IsEmptySet(const CEffFlags& set) { return !(set.words[0] | set.words[1] | set.words[2] | set.words[3]); }

} // namespace

int GetMonitorToolMode() { return g_toolMode; }
void SetMonitorToolMode(int mode) { g_toolMode = mode; }

void NavigateOverview(ProjektInfo* project, RECT r)
{
    if (!project)
        return;
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    const int32_t mode = project->pi_DrawMode;
    ViewModeEntry* entry = GetViewModeEntry(mode);
    // The entry is changed in place below, so a copy is kept to restore it once the view has
    // moved.
    const ViewModeEntry kept = entry ? *entry : ViewModeEntry{};
    if (entry && (DrawModeBits(mode) & VM_STORYBOARD)) {
        entry->flags = (entry->flags & ~uint32_t(VM_STORYBOARD)) | uint32_t(VM_ARRANGER_ALT);
        // Moves the visible tracks to start at 0 with their number unchanged; the end has to be
        // adjusted while the first track is still known.
        project->pi_EndVisibleTrack[1] -= project->pi_FirstVisibleTrack[1];
        project->pi_FirstVisibleTrack[1] = 0;
        // The flat rectangle this leaves is less than 3 high, so the view is then centred and not
        // zoomed.
        if (const TrackViewRect* row = GetTrackViewData(project, 1))
            r.top = r.bottom = row->tv_Top;
    }
    if (r.right - r.left < 3 || r.bottom - r.top < 3)
        CentreViewOnPoint({project, 0, POINT{r.left, r.top}, 1});
    else
        ZoomViewToRect(project, 0, r, 1);
    project->pi_Flags2 &= ~PI_FLAG2_MOVIE_OVERVIEW;
    if (entry)
        *entry = kept;
}

void SetEffectPagesActive(bool active)
{
    EffectPageMessagingCenter* hub = EffectPageMessagingCenter::Get();
    for (IEffectPage* page = hub ? hub->GetFirstPage() : nullptr; page; page = hub->GetNextPage(page))
        page->SetActiveExternally(active);
}

bool IsObjectZoomedIn(const PlayListEntry* object)
{
    return object && SFXIsActive(object, RFX_HEIGHT) && SFXIsActive(object, RFX_WIDTH) &&
           SFXGetValue(object, RFX_HEIGHT) > 0 && SFXGetValue(object, RFX_WIDTH) > 0;
}

bool IsObjectCentred(const PlayListEntry* object)
{
    return object && !ActiveValue(object, RFX_X_POSITION) && !ActiveValue(object, RFX_Y_POSITION);
}

bool IsObjectZoomUniform(const PlayListEntry* object)
{
    return IsObjectZoomedIn(object) && SFXGetValue(object, RFX_WIDTH) == SFXGetValue(object, RFX_HEIGHT);
}

bool IsObjectZoomNonUniform(const PlayListEntry* object)
{
    return IsObjectZoomedIn(object) && !IsObjectZoomUniform(object);
}

// The result is -1 when the object is off centre, not zoomed, or zoomed differently in width and
// height.
double GetObjectUniformZoom(const PlayListEntry* object)
{
    if (!IsObjectZoomUniform(object) || !IsObjectCentred(object))
        return -1.0;
    return EffectValueToFactor(SFXGetValue(object, RFX_WIDTH));
}

void ResetObjectSizePos(PlayListEntry* object)
{
    if (object)
        ResetObjectSizePosEffects(object);
}

void SetObjectZoom(PlayListEntry* object, double zoom)
{
    if (!object)
        return;
    ResetObjectSizePos(object);
    // The reset alone gives a factor of 1, so no effect is switched on for it.
    if (std::fabs(zoom - 1.0) < 1e-6)
        return;
    const int32_t value = EffectValueToPoint(zoom);
    SFXSetValue(object, RFX_WIDTH, value, false);
    SFXSetValue(object, RFX_HEIGHT, value, false);
    // IsObjectZoomedIn accepts only active effects above 0, so a value of 0 is left passive.
    for (const int32_t id : {RFX_WIDTH, RFX_HEIGHT})
        value ? SFXSetActive(object, id) : SFXSetPassive(object, id);
}

// Crop, size and position go passive before a tool is applied, so tools replace each other and do
// not add up. An unlisted tool only resets. A null object changes nothing, not even the tool mode.
void SetObjectTool(PlayListEntry* object, ProjektInfo* project, int tool)
{
    if (!object)
        return;
    for (const int32_t id : {FX_CROP, RFX_WIDTH, RFX_HEIGHT, RFX_X_POSITION, RFX_Y_POSITION, RFX_Z_POSITION})
        SFXSetPassive(object, id);
    // The tool replaces the size and position curves; the object's other
    // curves (its volume among them) stay.
    for (const int32_t id : {RFX_X_POSITION, RFX_Y_POSITION, RFX_Z_POSITION, RFX_WIDTH, RFX_HEIGHT})
        RubberSetPassive(object, id);
    CGraphics* monitor = GetVideoMonitor();
    switch (tool) {
    case OBJECT_TOOL_ZOOM2:
        SetMonitorToolMode(MONITOR_TOOL_NONE);
        SetObjectZoom(object, 2.0);
        break;
    case OBJECT_TOOL_ZOOM3:
        SetMonitorToolMode(MONITOR_TOOL_NONE);
        SetObjectZoom(object, 3.0);
        break;
    case OBJECT_TOOL_FREE_RECT:
        SetMonitorToolMode(MONITOR_TOOL_FREE_RECT);
        ResetObjectSizePos(object);
        if (monitor)
            monitor->SetTrackerAspectRatio(-1.0);
        break;
    case OBJECT_TOOL_ASPECT_RECT:
        SetMonitorToolMode(MONITOR_TOOL_ASPECT_RECT);
        ResetObjectSizePos(object);
        if (monitor)
            monitor->SetTrackerAspectRatio(GetProjektAspectRatio(project));
        break;
    default:
        SetMonitorToolMode(MONITOR_TOOL_NONE);
        ResetObjectSizePos(object);
        break;
    }
    // An armed rectangle tool sets the effect pages inactive; choosing another tool here does not
    // activate them again.
    if (GetMonitorToolMode() != MONITOR_TOOL_NONE)
        SetEffectPagesActive(false);
}

// A centred uniform zoom of 2 or 3 checks its own entry, and a factor of 1 checks none. The same
// factor 2 off centre gives -1 from GetObjectUniformZoom, so it shows as the aspect rectangle
// instead.
bool IsObjectToolChecked(const PlayListEntry* object, int tool)
{
    const double zoom = GetObjectUniformZoom(object);
    int whole = -1;
    for (const int candidate : {1, 2, 3})
        if (std::fabs(zoom - candidate) < 0.001) {
            whole = candidate;
            break;
        }
    switch (tool) {
    case OBJECT_TOOL_ZOOM2: return whole == 2;
    case OBJECT_TOOL_ZOOM3: return whole == 3;
    case OBJECT_TOOL_FREE_RECT: return whole == -1 && IsObjectZoomNonUniform(object);
    case OBJECT_TOOL_ASPECT_RECT: return whole == -1 && IsObjectZoomUniform(object);
    default: return false;
    }
}

bool IsObjectModified(PlayListEntry* object)
{
    if (!object)
        return false;
    const bool title = (ObjectMediaFlags(object) & MF_TITLE) != 0;
    const uint32_t flags = object->ple_Flags;
    if ((flags & kObjectChanged) || ((flags & kTitleObject) != 0) != title)
        return true;
    if ((object->ple_Flags2 & kObjectFlags2Changed) || !IsEmptySet(object->ple_FXActive) ||
        (object->ple_Flags3 & kObjectFlags3Changed))
        return true;
    const uint32_t plain = flags & kPlainFlagMask;
    // A title must have exactly one of its two part bits, another object just the audio bit: 0xC00
    // on a sample differs from 0x400 and so means modified.
    if (title ? plain != kTitlePartA && plain != kTitlePartB : plain != kPlainAudio)
        return true;
    if (object->ple_Volume != 0xFFFF)
        return true;
    return std::fabs(GetPlayListEntryTimeFactor(object, kUserTimeFactor) - 1.0) >= 1e-6;
}

// Scales and moves the object so that s, given in output pixels, fills the output. An empty s or
// source rectangle leaves the object as it was.
void ZoomObjectToRect(PlayListEntry* object, ProjektInfo* project, int32_t width, int32_t height, double aspect,
                      const RECT& s)
{
    const SIZE output{width, height};
    double x0 = 0, y0 = 0, w0 = width, h0 = height;
    GetObjectSourceRect(object, project, object->ple_StartZeit, output, aspect, &x0, &y0, &w0, &h0, nullptr, 0, 0);
    const LONG sw = s.right - s.left, sh = s.bottom - s.top;
    if (sw <= 0 || sh <= 0 || w0 <= 0 || h0 <= 0)
        return;
    // With an output 720 wide, an object covering it and s from 180 to 540, sx is 720 / 360 * 720
    // = 1440 and px is -(180 / 720) * 1440 = -360. The left edge of s then lands at 0 and the
    // right one at 720.
    const double sx = double(width) / sw * w0, sy = double(height) / sh * h0;
    const double px = -(s.left - x0) / w0 * sx, py = -(s.top - y0) / h0 * sy;
    SetObjectSizePosFromScale(object, project, object->ple_StartZeit, output, aspect, px, py, sx, sy);
}

void ApplyMonitorRectangle(PlayListEntry* object, ProjektInfo* project, const RECT& p, RECT s, int mode)
{
    if (!object || !project)
        return;
    // Dropped only when both sides are under 4, so a thin but long rectangle still counts.
    if (s.right - s.left < 4 && s.bottom - s.top < 4)
        return;
    if (p.right <= p.left || p.bottom <= p.top || !IsVisualObject(object))
        return;
    const double aspect = GetProjektAspectRatio(project);
    const int32_t W = project->pi_Res[0], H = project->pi_Res[1];
    if (W < 1 || H < 1 || !IsAspectUsable(aspect))
        return;
    RECT clipped;
    if (!::IntersectRect(&clipped, &s, &p))
        return;
    s = clipped;
    if (mode == MONITOR_TOOL_ASPECT_RECT)
        s = FitRectToAspect(s, aspect, FIT_FILL | 0x10 | 0x40);
    const double pw = p.right - p.left, ph = p.bottom - p.top;
    // Offsets within the picture become project pixels: with p from 100 to 460 and W at 720, a
    // left edge of 190 gives 720 * 90 / 360 = 180.
    const RECT projectRect{RoundToLong(W * (s.left - p.left) / pw, ROUND_NEAREST),
                           RoundToLong(H * (s.top - p.top) / ph, ROUND_NEAREST),
                           RoundToLong(W * (s.right - p.left) / pw, ROUND_NEAREST),
                           RoundToLong(H * (s.bottom - p.top) / ph, ROUND_NEAREST)};
    ZoomObjectToRect(object, project, W, H, aspect, projectRect);
    // IsObjectZoomUniform compares the two values exactly, so the height takes the width's value;
    // this must come after ZoomObjectToRect has placed the object.
    if (mode == MONITOR_TOOL_ASPECT_RECT)
        SFXSetValue(object, RFX_HEIGHT, SFXGetValue(object, RFX_WIDTH), false);
}
