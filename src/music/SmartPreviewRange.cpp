/*
 * Turns a keypad digit into moves of the start and end markers. HandleKey remembers the project,
 * works out both positions on the bar grid and passes them to Place, which moves a marker at once
 * or stores a pending position. Update, fed with the play position, carries out stored moves and
 * drops everything once another project is current. An accepted key leaves project_ set, and
 * without it Update does nothing. The key and update functions at the end do nothing while the
 * global object does not exist.
 */
#include "music/SmartPreviewRange.h"

#include "audio/Playback.h"
#include "core/MainFrameServices.h"
#include "model/Markers.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "platform/user/Input.h"
#include "views/PositionMapping.h"

#include <cmath>
#include <memory>

namespace {

constexpr int32_t kDefaultBar = 88200;
constexpr int32_t kNudge = 100; // samples a range keeps from collapsing
constexpr uint32_t kEndMoveFlags = 0x63;
constexpr uint32_t kEndMoveFlagsEmpty = 0x67;

enum class Snap { Nearest, Down, Up };

// On the bar grid the views draw and snap to.
int32_t SnapToBar(ProjektInfo* project, double position, Snap snap)
{
    const double mode = snap == Snap::Down ? 0.0 : snap == Snap::Up ? 1.0 : 0.5;
    return SnapToBars(static_cast<int32_t>(std::lround(position)), project, mode);
}

// A missing marker gives -1, so the callers that move a marker look it up first.
int32_t MarkerAt(ProjektInfo* project, bool start)
{
    const MarkerListEntry* marker = start ? FindStartMarker(project) : FindEndMarker(project);
    return marker ? marker->mle_StartSample : -1;
}

std::unique_ptr<CSmartPreviewRange> g_range;

} // namespace

// 44100 periods at 120 BPM give 44100 * 60 / 120 * 4 = 88200, the same as the default; the check
// also keeps a zero tempo out of the division.
double BarLengthOf(const ProjektInfo* project)
{
    if (!project || project->pi_BPM <= 0 || project->pi_Periods <= 0)
        return kDefaultBar;
    return project->pi_Periods * 60.0 / project->pi_BPM * 4;
}

int32_t CSmartPreviewRange::MovedStart(int bars) const
{
    const int32_t base = pendingStart_ > 0 ? pendingStart_ : MarkerAt(project_, true);
    int32_t position = SnapToBar(project_, base + bars * BarLengthOf(project_), Snap::Nearest);
    // A start that falls on the end would leave an empty range, so it drops to the bar before:
    // with bars of 88200, 176400 becomes 176300 and snaps down to 88200.
    if (position == MovedEnd(0))
        position = SnapToBar(project_, position - kNudge, Snap::Down);
    return position < 0 ? 0 : position;
}

int32_t CSmartPreviewRange::MovedEnd(int bars) const
{
    const int32_t base = pendingEnd_ > 0 ? pendingEnd_ : MarkerAt(project_, false);
    const int32_t position = SnapToBar(project_, base + bars * BarLengthOf(project_), Snap::Nearest);
    // An end at 0 would leave no range either; it goes up to the first bar line after 0.
    return position == 0 ? SnapToBar(project_, kNudge, Snap::Up) : position;
}

void CSmartPreviewRange::SetRangeStart(int bars)
{
    MarkerListEntry* marker = FindStartMarker(project_);
    if (!marker)
        return;
    const int32_t start = MovedStart(bars);
    // The marker is already there, so a move still waiting is dropped as well.
    if (start == marker->mle_StartSample) {
        pendingStart_ = -1;
        return;
    }
    // Earlier is harmless to the playback; later waits until it was passed.
    Place(marker, start, 0, pendingStart_, start < marker->mle_StartSample && pendingStart_ < 0);
}

void CSmartPreviewRange::Place(MarkerListEntry* marker, int32_t position, uint32_t flags, int32_t& pending,
                               bool nowWhilePlaying)
{
    if (IsPlaying(project_, 0)) {
        std::lock_guard guard(lock_);
        if (!nowWhilePlaying) {
            pending = position;
            return;
        }
    }
    MoveCursorEntry(project_, marker, position, 0, flags, nullptr);
}

void CSmartPreviewRange::SetRangeEnd(int bars)
{
    MarkerListEntry* marker = FindEndMarker(project_);
    if (!marker)
        return;
    const int32_t end = MovedEnd(bars);
    if (end == marker->mle_StartSample) {
        pendingEnd_ = -1;
        return;
    }
    if (end <= MarkerAt(project_, true))
        return;
    Place(marker, end, EndMoveFlags(), pendingEnd_, pendingEnd_ < 0);
}

uint32_t CSmartPreviewRange::EndMoveFlags() const
{
    return CountObjects(project_) > 0 ? kEndMoveFlags : kEndMoveFlagsEmpty;
}

bool CSmartPreviewRange::HandleKey(unsigned key, ProjektInfo* project)
{
    project = project ? project : GetMainFrameServices().GetCurrentProject();
    if (!project)
        return false;
    // MovedStart, MovedEnd and the setters work on this member, so it is set before the key is
    // checked.
    project_ = project;
    const bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
    if (!ctrl || key < VK_NUMPAD0 + 1 || key > VK_NUMPAD9) {
        project_ = nullptr;
        return false;
    }
    const int n = static_cast<int>(key - VK_NUMPAD0);
    if (!FindStartMarker(project) || !FindEndMarker(project))
        return true;
    const double bar = BarLengthOf(project);
    const int32_t s = MovedStart(0);
    const int f = static_cast<int>(std::lround((MarkerAt(project, false) - s) / bar));
    // With start 88200, end 264600, bars of 88200 and key 4, f is 2, the trial end is 441000 and g
    // is 4. The setter then gets 8 - 2 - 4 = 2 bars; a trial one bar short would get 3.
    const int g = static_cast<int>(std::lround((MovedEnd(n - f) - s) / bar));
    SetRangeStart(0);
    SetRangeEnd(2 * n - f - g);
    EnsureCursorEntryGroup(FindStartMarker(project), FindEndMarker(project));
    return true;
}

void CSmartPreviewRange::Update(int32_t playPosition)
{
    if (!project_)
        return;
    // Reset locks lock_ itself, so this comes before the guard below: a std::mutex must not be
    // locked twice by one thread.
    if (GetMainFrameServices().GetCurrentProject() != project_) {
        Reset();
        return;
    }
    std::lock_guard guard(lock_);
    // A start waiting at 88200 moves only from play position 88201 on.
    if (pendingStart_ >= 0 && playPosition > pendingStart_) {
        if (MarkerListEntry* marker = FindStartMarker(project_))
            MoveCursorEntry(project_, marker, pendingStart_, 0, 0, nullptr);
        pendingStart_ = -1;
    }
    if (pendingEnd_ >= 0 && pendingEnd_ > playPosition) {
        if (MarkerListEntry* marker = FindEndMarker(project_))
            MoveCursorEntry(project_, marker, pendingEnd_, 0, EndMoveFlags(), nullptr);
        pendingEnd_ = -1;
    }
}

void CSmartPreviewRange::Reset()
{
    std::lock_guard guard(lock_);
    project_ = nullptr;
    pendingStart_ = pendingEnd_ = -1;
}

void CreateSmartPreviewRange() { g_range = std::make_unique<CSmartPreviewRange>(); }

void DeleteSmartPreviewRange() { g_range.reset(); }

CSmartPreviewRange* GetSmartPreviewRange() { return g_range.get(); }

bool HandleSmartPreviewRangeKey(unsigned key, ProjektInfo* project)
{
    return g_range && g_range->HandleKey(key, project);
}

void UpdateSmartPreviewRange(int32_t playPosition)
{
    if (g_range)
        g_range->Update(playPosition);
}
