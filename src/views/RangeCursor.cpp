/*
 * Computes new ends for a project's cursor range and stores them in its RangeInfo. The two move
 * functions work in 64 bits, so adding an amount cannot overflow before the result is limited, and
 * both finish in StoreCommandRange. Unless a range drag is running, that leads to SetCursorRange,
 * which stores, broadcasts, requests a stop and saves, in that order. Saving fills one slot shared
 * by all projects, which RestoreSavedCursorRange reads back.
 */
#include "views/RangeCursor.h"

#include "views/RangeMouse.h"

#include "listeners/AudioEngineServices.h"
#include "listeners/TransportServices.h"
#include "model/Markers.h"

#include <algorithm>

namespace {

struct SavedRange {
    const ProjektInfo* project = nullptr;
    RangeInfoRecord range{};
};

// Holds one range only: saving for another project replaces it, and the pointer is just compared,
// never followed.
SavedRange g_savedRange;

// A cursor range command takes effect unless the mouse is selecting a range,
// which keeps the range it draws; the gesture's start range follows either way.
void StoreCommandRange(ProjektInfo* project, int64_t left, int64_t right)
{
    if (IsRangeDragActive())
        SaveCursorRange(project);
    else
        SetCursorRange(project, static_cast<int32_t>(left), static_cast<int32_t>(right));
}

} // namespace

int32_t GetPlayCursorPos(const ProjektInfo* project) { return project ? project->RangeInfo.ri_Left : 0; }

void SetPlayCursorPos(ProjektInfo* project, int32_t position, int32_t margin, uint32_t moveFlags)
{
    if (!project)
        return;
    if (MarkerListEntry* start = FindStartMarker(project))
        MoveCursorEntry(project, start, position, margin, moveFlags, nullptr);
    else
        project->RangeInfo.ri_Left = position;
}

// Needs a project, and stores the ends unordered and unclamped. Starting from a copy of the record
// keeps ri_Top and ri_Bottom.
void SetCursorRange(ProjektInfo* project, int32_t left, int32_t right)
{
    RangeInfoRecord range = project->RangeInfo;
    range.ri_Left = left;
    range.ri_Right = right;
    project->RangeInfo = range;
    GetTransportServices().BroadcastPlayPosition(project, left, false);
    GetAudioEngineServices().RequestStopIfPlaying(project, -1, true);
    SaveCursorRange(project);
}

void SaveCursorRange(const ProjektInfo* project)
{
    if (project)
        g_savedRange = {project, project->RangeInfo};
}

bool RestoreSavedCursorRange(ProjektInfo* project)
{
    if (!project || g_savedRange.project != project)
        return false;
    const RangeInfoRecord saved = g_savedRange.range;
    // Only the two ends come back; ri_Top and ri_Bottom stay as they are now.
    SetCursorRange(project, saved.ri_Left, saved.ri_Right);
    return true;
}

// The amount is added, so a move to the left takes a negative one.
void MoveCursorRangeBackward(ProjektInfo* project, RangeMove kind, int32_t amount)
{
    if (!project || project->pi_Size == 0)
        return;
    int64_t left = project->RangeInfo.ri_Left, right = project->RangeInfo.ri_Right;
    const auto floor = [](int64_t v) { return std::max<int64_t>(v, 0); };
    switch (kind) {
    // Each end stops at 0 by itself, so the range can shrink: 100 to 300 moved by -200 becomes 0
    // to 100.
    case RangeMove::BothBy:
        left = floor(left + amount);
        right = floor(right + amount);
        break;
    case RangeMove::LeftBy: left = floor(left + amount); break;
    case RangeMove::RightBy:
        right = floor(right + amount);
        left = std::min(left, right);
        break;
    case RangeMove::LeftTo: left = floor(amount); break;
    case RangeMove::Collapse: right = left; break;
    case RangeMove::ByLength:
        // All or nothing: 1000 to 1500 becomes 500 to 1000, but 300 to 800 stays.
        if (left - (right - left) >= 0) {
            const int64_t length = right - left;
            left -= length;
            right -= length;
        }
        break;
    case RangeMove::BothToEnd: left = right = 0; break;
    case RangeMove::ToProjectEnd: left = 0; break;
    default: return;
    }
    StoreCommandRange(project, left, right);
}

void MoveCursorRangeForward(ProjektInfo* project, RangeMove kind, int32_t amount)
{
    if (!project || project->pi_Size == 0)
        return;
    const int64_t size = project->pi_Size;
    int64_t left = project->RangeInfo.ri_Left, right = project->RangeInfo.ri_Right;
    const auto ceiling = [size](int64_t v) { return std::min(v, size); };
    switch (kind) {
    case RangeMove::BothBy:
        left = ceiling(left + amount);
        right = ceiling(right + amount);
        break;
    case RangeMove::RightBy: right = ceiling(right + amount); break;
    case RangeMove::ToProjectEnd: right = size; break;
    case RangeMove::LeftBy:
        left = ceiling(left + amount);
        // The left end pushes the right one along: 400 to 600 with 300 gives 700 to 700.
        right = std::max(right, left);
        break;
    case RangeMove::Collapse: left = right; break;
    case RangeMove::ByLength:
        if (right + (right - left) <= size) {
            const int64_t length = right - left;
            left += length;
            right += length;
        }
        break;
    case RangeMove::BothToEnd: left = right = size; break;
    case RangeMove::WholeProject:
        left = 0;
        right = size;
        break;
    // A kind this direction lacks, such as LeftTo, leaves the range and the saved slot untouched.
    default: return;
    }
    StoreCommandRange(project, left, right);
}
