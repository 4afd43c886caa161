/*
 * Puts a project's beats into one of two lists, the marker list or the DSP marker list, and reads,
 * checks and moves them there. KeepsBeatsInMarkerList makes the choice from the caller's flags and
 * the project's own word; AddProjectBeatMarker, DeleteBeatMarkers and CopyBeatMarkers ask it. The
 * checks and the stretch functions work on a copy of the marker positions, so the list can be
 * emptied and refilled meanwhile. Loops that stop at the first position past a limit need the
 * lists in ascending order.
 */
#include "tempo/BeatMarkers.h"

#include "core/List.h"
#include "core/UsageCounterServices.h"
#include "model/Markers.h"
#include "model/SmallRecords.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>
#include <strings.h>

namespace {

constexpr uint32_t kDspStorage = 0x400; // of pako_TsAlgoInfo
constexpr uint32_t kDspFixedBit = 0x4;  // DSP markers that a stretch leaves in place
constexpr int32_t kLongestSource = 264600000;
constexpr int32_t kWidestGap = 50000;
constexpr int32_t kMarkerWindow = 100000;
constexpr int32_t kMostPerWindow = 15;
constexpr size_t kMostSaved = 100000;
constexpr size_t kMostForEngine = 15000;
constexpr int32_t kWidestUsableGap = 100000;
constexpr int32_t kInformationMarker = -2; // the second position of a marker the engine reads

// Takes every entry's start position whatever its name, in list order; as the result is a copy,
// callers may delete entries while they go through it.
std::vector<int32_t> MarkerPositions(ProjektInfo* project)
{
    std::vector<int32_t> positions;
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m))
        positions.push_back(m->mle_StartSample);
    return positions;
}

} // namespace

bool IsBeatMarkerName(const char* name) { return name && strcasecmp(name, "Beat") == 0; }

// The caller's bit 4 is not enough: with 0x400 in the project's word the beats go to the DSP list
// all the same. The project is dereferenced untested, so callers check it for null first.
bool KeepsBeatsInMarkerList(const ProjektInfo* project, uint32_t flags)
{
    return (flags & kBeatsInMarkerList) && !(project->pi_Pako.pako_TsAlgoInfo & kDspStorage);
}

bool AddNamedMarker(ProjektInfo* project, int32_t position, const char* name)
{
    if (!project)
        return false;
    MarkerPlacement placement;
    placement.mp_Position = placement.mp_Position2 = position;
    placement.mp_Name = name;
    return NewCursorEntry(project, MARKER_BEAT, &placement, nullptr) != nullptr;
}

bool AddProjectBeatMarker(ProjektInfo* project, int32_t position, uint32_t flags)
{
    if (!project)
        return false;
    if (KeepsBeatsInMarkerList(project, flags))
        return AddNamedMarker(project, position, "Beat");
    DspMarkerEntry* entry = CreateDspMarkerEntry(__FILE__, __LINE__);
    if (!entry)
        return false;
    // The status decides what happens to the entry later: bit 2 has it counted by
    // CountDspBeatMarkers, bit 4 keeps it in place in TransferBeatMarkersAfterStretch. Flags of 0
    // are stored as 4.
    entry->dm_Status = flags ? flags : kBeatsInMarkerList;
    entry->dm_Position = static_cast<uint32_t>(position);
    return InsertDspMarkerSorted(project, entry) != 0;
}

void DeleteBeatMarkers(ProjektInfo* project, int32_t from, int32_t to, bool byName, uint32_t flags)
{
    if (!project)
        return;
    if (byName && KeepsBeatsInMarkerList(project, flags)) {
        DeleteCursorEntriesInRange(project, from, to, "Beat", true);
        return;
    }
    for (auto* d = FirstEntry<DspMarkerEntry>(&project->pi_DspMarkerList); d;) {
        // Taken before the entry is freed, as its link is gone afterwards.
        DspMarkerEntry* next = NextEntry(d);
        const auto position = static_cast<int32_t>(d->dm_Position);
        if (position > to)
            break;
        // Flags of 0 share no bit with any status, so they delete nothing here.
        if (position >= from && (d->dm_Status & flags)) {
            RemoveNode(d, &project->pi_DspMarkerCount, 0);
            FreeDspMarkerEntry(d);
        }
        d = next;
    }
}

int32_t CountBeatMarkers(ProjektInfo* project, int mode)
{
    if (!project || mode == 1)
        return 0;
    int32_t n = 0;
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m))
        n += IsBeatMarkerName(m->mle_Name);
    return n;
}

bool HasBeatMarkers(ProjektInfo* project, int32_t n, int mode)
{
    // The mode is tested here too, since for n of 0 the count of 0 that mode 1 gives would pass.
    return mode != 1 && CountBeatMarkers(project, mode) >= n;
}

int32_t CountDspBeatMarkers(ProjektInfo* project)
{
    if (!project)
        return 0;
    int32_t n = 0;
    for (auto* d = FirstEntry<DspMarkerEntry>(&project->pi_DspMarkerList); d; d = NextEntry(d))
        n += (d->dm_Status & kDspBeatBit) != 0;
    return n;
}

bool HasDspBeatMarkers(ProjektInfo* project, int32_t n) { return CountDspBeatMarkers(project) >= n; }

// The reference returned points into the vector and is good only until the next marker is added.
StreamMarker& AddBeatMarker(std::vector<StreamMarker>& markers, int64_t position, const char* name, int32_t second,
                            bool& nameWasCut)
{
    StreamMarker& s = markers.emplace_back();
    s.position = position;
    const std::string_view text = name ? name : "Beat";
    // One byte is kept for the terminating zero, so a name of 35 characters keeps its first 29.
    const size_t kept = std::min(text.size(), sizeof s.name - 1);
    if (kept < text.size())
        nameWasCut = true;
    std::memcpy(s.name, text.data(), kept);
    s.name[kept] = 0;
    // Positions from 0 up and -2 pass unchanged; -5, say, becomes -1.
    s.value = second >= 0 || second == kInformationMarker ? second : -1;
    return s;
}

void CopyBeatMarkers(std::vector<StreamMarker>& markers, ProjektInfo* project, int64_t from, int64_t length,
                     int64_t offset, uint32_t flags)
{
    if (!project || !KeepsBeatsInMarkerList(project, flags))
        return;
    bool nameWasCut = false; // a project's marker names fit
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_StartSample >= from && m->mle_StartSample < from + length && IsBeatMarkerName(m->mle_Name))
            AddBeatMarker(markers, m->mle_StartSample - from + offset, m->mle_Name, -1, nameWasCut);
}

bool CheckRegularBeatMarkers(const ProjektInfo* source, ProjektInfo* target, bool strict)
{
    if (!source || !target || target->pi_CursorCount == 0 || source->pi_Size > kLongestSource)
        return false;
    const int32_t length = source->pi_Size;
    std::vector<int32_t> positions;
    int32_t previous = 0;
    for (int32_t p : MarkerPositions(target)) {
        if (p > length)
            break;
        // The first gap counts from frame 0, so a first marker at 50001 already fails.
        if (p - previous > kWidestGap)
            return false;
        positions.push_back(p);
        previous = p;
    }
    if (positions.empty())
        return false;
    const auto fewest = strict ? 2 : 1;
    // Windows lie end to end, and only those starting before length - 100000 are tested: for
    // 250000 frames they begin at 0 and 100000. A source of 100000 frames or fewer has no window
    // to pass.
    for (int32_t k = 0; k < length - kMarkerWindow; k += kMarkerWindow) {
        const auto inside = std::ranges::count_if(positions, [k](int32_t p) { return p > k && p < k + kMarkerWindow; });
        if (inside > kMostPerWindow || inside <= fewest)
            return false;
    }
    return true;
}

void TransferBeatMarkersAfterStretch(ProjektInfo* target, double factor, int32_t offset)
{
    GetUsageCounterServices().CountUse("TimeStretch&Pitch", "MODULES", 0, 1, 1);
    if (!target || offset > 0)
        return;
    const int32_t length = target->pi_Size;
    const std::vector<int32_t> positions = MarkerPositions(target);
    // Every marker taken is made again, those beyond the length too (a
    // delete up to the length alone would leave those doubled).
    DeleteCursorEntriesInRange(target, 0, INT32_MAX, nullptr, true);
    for (int32_t g : positions) {
        // The deletion began at 0, so negative positions are still in the list and adding them
        // would double them.
        if (g < 0)
            continue;
        // With factor 1.5 and offset -100 a marker at 2000 goes to 2900. One beyond the target's
        // size is only shifted, so with a size of 1500 it goes to 1900.
        const int32_t at = g > length ? g + offset : static_cast<int32_t>(g * factor + offset);
        MarkerPlacement placement;
        placement.mp_Position = placement.mp_Position2 = at;
        placement.mp_Name = "Beat";
        NewCursorEntry(target, MARKER_BEAT, &placement, nullptr);
    }
    // DSP markers are scaled without the offset, so a factor of 1 leaves nothing to do for them.
    if (std::fabs(factor - 1.0) <= 1e-6)
        return;
    for (auto* d = FirstEntry<DspMarkerEntry>(&target->pi_DspMarkerList); d; d = NextEntry(d))
        if (!(d->dm_Status & kDspFixedBit))
            d->dm_Position = static_cast<uint32_t>(d->dm_Position * factor);
}

bool SaveMarkerPositions(ProjektInfo* target, std::vector<int32_t>& saved)
{
    saved.clear();
    // A negative count turns into a huge one in the cast and is refused as well.
    if (!target || target->pi_CursorCount == 0 || static_cast<size_t>(target->pi_CursorCount) > kMostSaved)
        return false;
    saved = MarkerPositions(target);
    return true;
}

void RestoreBeatMarkers(ProjektInfo* target, int32_t sourceLength, const std::vector<int32_t>& saved)
{
    if (!target)
        return;
    DeleteCursorEntriesInRange(target, 0, sourceLength, nullptr, true);
    for (int32_t p : saved)
        AddProjectBeatMarker(target, p, kBeatsInMarkerList);
}

std::vector<int32_t> MarkerPositionsForEngine(ProjektInfo* target, int32_t sourceLength)
{
    std::vector<int32_t> positions;
    if (!target)
        return positions;
    for (int32_t p : MarkerPositions(target)) {
        if (p < 0)
            continue;
        if (p >= sourceLength || positions.size() == kMostForEngine)
            break;
        positions.push_back(p);
    }
    const size_t count = positions.size();
    positions.push_back(sourceLength);
    // For markers at 100 and 500 and a length of 1000 the result is 100, 500, 1000, 0, 0, 1000.
    // From 14998 markers on, the tail is left off and the list ends with the single length.
    if (count + 3 <= kMostForEngine) {
        positions.resize(count + 4, 0);
        positions[count + 3] = sourceLength;
    }
    return positions;
}

bool MarkersUsable(ProjektInfo* target, int32_t sourceLength, int32_t passKind)
{
    // These kinds pass before the target is looked at, so even a null target is accepted.
    if (passKind >= 1 && passKind <= 3)
        return true;
    if (!target)
        return false;
    int32_t previous = 0;
    bool inside = false;
    for (int32_t p : MarkerPositions(target)) {
        if (p <= 0 || p >= sourceLength)
            continue;
        if (p - previous > kWidestUsableGap)
            return false;
        inside = true;
        previous = p;
    }
    return inside;
}
