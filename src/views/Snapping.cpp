/*
 * Moves a position to a nearby target by trying the play cursor, object edges and the grid in that
 * order, then rounding to video frames if they are on. Callers give either target bits or
 * exclusion bits; the latter are joined with the user's grid flags and turned into targets first.
 * Both ways end in one core routine, which masks the targets once more by time unit, settings and
 * view. The mode passed along sets the rounding direction, from 0.0 for down to 1.0 for up.
 */
#include "views/Snapping.h"

#include "views/PositionMapping.h"
#include "views/ViewModes.h"

#include "core/Logger.h"
#include "core/Rounding.h"
#include "model/ProjectAccessors.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "shell/SaveSampleBase.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr const char* kRangeViewSource = "RANGVIEW";

// These two units decide between frames and the grid: the masking never leaves both among the
// targets.
bool InFrameUnit(const ProjektInfo* project)
{
    return project->pi_TimeUnit == TIMEUNIT_SMPTE || project->pi_TimeUnit == TIMEUNIT_FRAMES;
}

uint32_t GridFlags() { return static_cast<uint32_t>(SaveSampleBase.GridFlags); }

// The nearest object edge within snap distance of the position.
bool SnapToObjectEdge(double* position, ProjektInfo* project, SampleInfo* track, const TrackViewRect* view,
                      uint32_t targets)
{
    // Selected objects are left out only when both object bits are set; SNAP_OBJECTS alone
    // searches them too.
    const uint32_t leftOut = (targets & SNAP_OBJECTS_ALL) && (targets & SNAP_OBJECTS) ? PLE_SELECTED : 0;
    // Held inside the view's range before the cast, since a double outside the range of int32_t
    // has no defined conversion.
    const auto at = static_cast<int32_t>(std::clamp(*position, 0.0, static_cast<double>(kMaxViewPosition)));
    const int32_t offset = track ? GetSnapDistanceOnTrack(project, track, at, INT_MAX, leftOut)
                                 : GetSnapDistance(project, at, leftOut);
    const auto edge = static_cast<int64_t>(std::trunc(*position + offset));
    // The search itself has no limit on distance, so closeness is judged here. The position is
    // written only on success, which lets the caller go on to the next target.
    if (!IsWithinSnapDistance(edge, static_cast<int64_t>(*position), view))
        return false;
    *position = static_cast<double>(edge);
    return true;
}

} // namespace

uint32_t SnapTargetsFromExclusion(ProjektInfo* project, uint32_t exclusion)
{
    uint32_t targets = SNAP_GRID_CLOSE;
    // In a frame unit this replaces the grid bit, so the targets start from frames or from
    // nothing.
    if (project && InFrameUnit(project))
        targets = SaveSampleBase.AlwaysSnapToFrames ? SNAP_FRAMES : 0;
    else if ((exclusion & (SNAP_EXCLUDE_CURSOR | SNAP_EXCLUDE_OBJECTS | SNAP_EXCLUDE_GRID)) ==
             (SNAP_EXCLUDE_CURSOR | SNAP_EXCLUDE_OBJECTS | SNAP_EXCLUDE_GRID))
        return SNAP_GRID_ALWAYS | SNAP_GRID_CLOSE;
    // An exact comparison: a further bit, such as one from the grid flags, lets the code run on to
    // the tests below.
    if (exclusion == SNAP_EXCLUDE_CURSOR_AND_OBJECTS)
        return targets;
    if (!(exclusion & SNAP_EXCLUDE_CURSOR))
        targets |= SNAP_CURSOR;
    if (!(exclusion & SNAP_EXCLUDE_RESERVED))
        targets |= SNAP_RESERVED;
    // Outside frame units an exclusion of 0 gives 0x1B, with SNAP_OBJECTS alone, while 0x1 gives
    // 0x1F, with both object bits.
    if (!(exclusion & SNAP_EXCLUDE_OBJECTS))
        targets |= exclusion & (SNAP_EXCLUDE_RESERVED | SNAP_EXCLUDE_ANCHOR) ? SNAP_OBJECTS_ALL | SNAP_OBJECTS
                                                                             : SNAP_OBJECTS;
    return targets;
}

// The project must not be null here; SnapPosition checks it before calling.
uint32_t MaskSnapTargets(ProjektInfo* project, const TrackViewRect* view, uint32_t targets)
{
    targets &= InFrameUnit(project) ? ~(SNAP_GRID_CLOSE | SNAP_GRID_ALWAYS) : ~SNAP_FRAMES;
    const uint32_t flags = GridFlags();
    if (flags & SNAP_EXCLUDE_CURSOR)
        targets &= ~SNAP_CURSOR;
    if (flags & SNAP_EXCLUDE_RESERVED)
        targets &= ~SNAP_RESERVED;
    if (flags & SNAP_EXCLUDE_OBJECTS)
        targets &= ~(SNAP_OBJECTS_ALL | SNAP_OBJECTS);
    // Slides leave only frames to snap to. Outside a frame unit that bit is already gone, so
    // nothing remains and SnapPosition returns its input.
    if (GetViewModeFlags(project) & VM_SLIDES)
        targets &= ~SNAP_BEFORE_FRAMES;
    // At a zoom where one frame is wide enough to aim at, frames are all that snaps.
    if ((targets & SNAP_FRAMES) && !IsWithinSnapDistance(0, SnapToVideoFrame(project, 10, 1.0), view))
        targets &= ~SNAP_BEFORE_FRAMES;
    return targets;
}

bool SnapToGrid(double* position, ProjektInfo* project, const TrackViewRect* view, double mode, uint32_t targets)
{
    switch (project->pi_RasterType) {
    case 1: return false;
    case 2:
    case 3:
    case 4: break;
    default:
        TracePrintf("%s(%ld) SnapToGrid ERROR - unknown RasterTyp: %ld\n", kRangeViewSource, 1160L,
                    static_cast<long>(project->pi_RasterType));
        return false;
    }
    const double length = project->pi_GridLength;
    const LONG n = RoundToLong((*position - project->pi_GridOrigin) / length, mode);
    const LONG grid = RoundToLong(n * length + project->pi_GridOrigin, 0.5);
    // SNAP_GRID_ALWAYS skips the distance test, so the grid line is taken at any zoom.
    if (!(targets & SNAP_GRID_ALWAYS) && !IsWithinSnapDistance(grid, static_cast<int64_t>(*position), view))
        return false;
    *position = grid;
    return true;
}

double SnapPosition(ProjektInfo* project, SampleInfo* track, const TrackViewRect* view, double position, double mode,
                    uint32_t targets, uint32_t* hit)
{
    uint32_t found = 0;
    // Cleared before the early returns, so that the caller reads 0 whenever nothing was tried.
    if (hit)
        *hit = 0;
    if (!project || !project->pi_RasterOn)
        return position;
    // The setting adds frames even if the caller left them out. This has to come before the
    // masking, whose zoom test looks at the frame bit.
    if (InFrameUnit(project) && SaveSampleBase.AlwaysSnapToFrames)
        targets |= SNAP_FRAMES;
    targets = MaskSnapTargets(project, view, targets);
    if (!targets)
        return position;
    if ((targets & SNAP_CURSOR) &&
        IsWithinSnapDistance(project->RangeInfo.ri_Left, static_cast<int64_t>(position), view)) {
        position = project->RangeInfo.ri_Left;
        found = SNAP_CURSOR;
    }
    // A target found earlier ends the search, so the cursor wins over an object edge even if the
    // edge is nearer.
    if (!found && (targets & (SNAP_OBJECTS_ALL | SNAP_OBJECTS)) &&
        SnapToObjectEdge(&position, project, track, view, targets))
        found = targets & (SNAP_OBJECTS_ALL | SNAP_OBJECTS);
    if (!found && (targets & (SNAP_GRID_CLOSE | SNAP_GRID_ALWAYS)) &&
        SnapToGrid(&position, project, view, mode, targets))
        found = targets & (SNAP_GRID_CLOSE | SNAP_GRID_ALWAYS);
    if (targets & SNAP_FRAMES) {
        // After a cursor hit the position rounds down, to the start of the frame the cursor is in,
        // whatever the mode.
        position = SnapToVideoFrameInProject(project, position, found == SNAP_CURSOR ? 0.0 : mode);
        // Added to the earlier hit, not put in its place: cursor and frames together report 0x41.
        // It is set even if the position was on a frame already.
        found |= SNAP_FRAMES;
    }
    if (hit)
        *hit = found;
    return position;
}

int32_t SnapPositionRounded(ProjektInfo* project, SampleInfo* track, const TrackViewRect* view, double position,
                            double mode, uint32_t targets, uint32_t* hit)
{
    // A fraction left by the snapping rounds up, so 1601.6 becomes 1602.
    return RoundToLong(SnapPosition(project, track, view, position, mode, targets, hit), 1.0);
}

int32_t SnapPositionWithTargets(ProjektInfo* project, const TrackViewRect* view, double position, double mode,
                                uint32_t targets)
{
    // Without a track, object edges are searched for in the whole project.
    return SnapPositionRounded(project, nullptr, view, position, mode, targets, nullptr);
}

double SnapPositionExcluding(ProjektInfo* project, const TrackViewRect* view, double position, double mode,
                             uint32_t exclusion)
{
    return SnapPosition(project, nullptr, view, position, mode,
                        SnapTargetsFromExclusion(project, exclusion | GridFlags()), nullptr);
}

int32_t SnapPositionForViewTrack(ProjektInfo* project, const TrackViewRect* view, int32_t position, double mode,
                                 uint32_t exclusion)
{
    if (!project || !project->pi_RasterOn)
        return position;
    // Rounding up starts from the sample before, so that a position already
    // on a frame keeps it; when nothing snaps the position stays itself.
    const bool fromBefore = project->pi_TimeUnit == TIMEUNIT_SMPTE && mode == 1.0 && position > 0 &&
                            project->pi_RasterType != 1;
    uint32_t hit = 0;
    const double snapped = SnapPosition(project, nullptr, view, fromBefore ? position - 1 : position, mode,
                                        SnapTargetsFromExclusion(project, exclusion | GridFlags()), &hit);
    // Without a hit the snapped value is just what was passed in, perhaps one sample early, so the
    // original position is returned instead.
    return hit ? RoundToLong(snapped, 1.0) : position;
}

int32_t SnapPositionInCurrentView(ProjektInfo* project, int32_t position, double mode, uint32_t exclusion)
{
    // A null view goes along with a null project only, and the callee returns before it uses
    // either.
    return SnapPositionForViewTrack(project, project ? GetCurrentTrackViewData(project) : nullptr, position, mode,
                                    exclusion);
}

int32_t SnapClampedPosition(ProjektInfo* project, const TrackViewRect* view, int32_t position, double mode)
{
    if (!project)
        return -1;
    // Rounding down from the end keeps the snap from landing beyond the project.
    if (position >= project->pi_Size) {
        position = project->pi_Size;
        mode = 0.0;
    }
    position = std::max(position, 0);
    return SnapPositionForViewTrack(project, view, position, mode, SNAP_EXCLUDE_CURSOR_AND_OBJECTS);
}

double GetSamplesPerFrameUnit(ProjektInfo* project)
{
    if (!project)
        return 1764;
    const int32_t unit = project->pi_TimeUnit;
    project->pi_TimeUnit = TIMEUNIT_SMPTE;
    // Sample 100 is rounded up to the next frame edge. As long as a frame is longer than that, the
    // edge is the end of the first frame and so equals one frame's length.
    const double length = SnapPosition(project, nullptr, GetCurrentTrackViewData(project), 100, 1.0,
                                       SnapTargetsFromExclusion(project, SNAP_EXCLUDE_CURSOR_AND_OBJECTS), nullptr);
    // The unit was switched on the project itself, so it must be put back before returning;
    // whatever runs in between sees SMPTE.
    project->pi_TimeUnit = unit;
    return length;
}
