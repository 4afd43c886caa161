#include "mixer/MixerMeters.h"

#include "mixer/MixerProjects.h"

#include "audio/MixerChannel.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/ListenerInterfaces.h"
#include "listeners/ProgramNotify.h"
#include "model/records/ModelRecords.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <unordered_map>
#include <mutex>
#include <vector>

namespace {

using MeterPair = std::array<LedMeter, 2>;

// The meters' box before a strip places them.
constexpr int32_t kMeterWidth = 5;
constexpr int32_t kMeterHeight = 160;

struct ProjectMeters {
    std::unordered_map<const SampleInfo*, MeterPair> tracks;
    MeterPair master;
    double heldPeak[2] = {kNoHeldPeak, kNoHeldPeak};
    bool peakShown[2] = {false, false};
};

std::unordered_map<const ProjektInfo*, ProjectMeters> g_meters;

MeterPair MadePair()
{
    MeterPair pair;
    for (LedMeter& meter : pair)
        InitLedMeter(&meter, 0, 0, kMeterWidth, kMeterHeight, kMeterFlagAltTopColour);
    return pair;
}

ProjectMeters& MetersOf(ProjektInfo* project)
{
    auto [at, made] = g_meters.try_emplace(project);
    if (made)
        at->second.master = MadePair();
    return at->second;
}

MeterPair* TrackPair(ProjektInfo* project, int32_t track)
{
    SampleInfo* t = GetArrangementTrack(project, track);
    if (!t)
        return nullptr;
    auto [at, made] = MetersOf(project).tracks.try_emplace(t);
    if (made)
        at->second = MadePair();
    return &at->second;
}

// Each meter of the project's tracks and its master; a walk of the track
// list, not a lookup per index.
template <typename Visit>
void ForEachMeter(ProjektInfo* project, Visit visit)
{
    if (GetArrangementTrack(project, 0)) {
        ProjectMeters& meters = MetersOf(project);
        for (ListNode* node = GetFirstNode(&project->pi_SampleInfoList); node; node = GetNextNode(node)) {
            auto [at, made] = meters.tracks.try_emplace(static_cast<SampleInfo*>(node));
            if (made)
                at->second = MadePair();
            for (LedMeter& meter : at->second)
                visit(meter);
        }
    }
    for (LedMeter& meter : MetersOf(project).master)
        visit(meter);
}

struct LevelRecord {
    int32_t position, track, left, right;
};

// Filled from the mixing code, emptied on the UI thread.
std::mutex g_queueLock;
std::deque<LevelRecord> g_queue;

struct BufferListener : IPlayPositionListener {
    void PlayPositionBufferPlayed(ProjektInfo* project, int32_t position) override
    {
        TakeQueuedLevels(project, position);
    }
} g_bufferListener;

} // namespace

LedMeter* GetTrackMeter(ProjektInfo* project, int32_t track, int channel)
{
    MeterPair* pair = channel == 0 || channel == 1 ? TrackPair(project, track) : nullptr;
    return pair ? &(*pair)[channel] : nullptr;
}

LedMeter* GetMasterMeter(ProjektInfo* project, int channel)
{
    if (!project || (channel != 0 && channel != 1))
        return nullptr;
    return &MetersOf(project).master[channel];
}

void ReleaseProjectMeters(ProjektInfo* project)
{
    g_meters.erase(project);
    std::lock_guard lock(g_queueLock);
    g_queue.clear();
}

bool IsTrackMetered(const SampleInfo* track, bool recording)
{
    if (!recording)
        return true;
    return track->si_Flags & (SI_TRACK_ARMED | SI_TRACK_SHOWS_INPUT);
}

bool MixerShowsTrack(SampleInfo* track)
{
    ProjektInfo* project = GetMixerProject();
    for (int32_t i = 0; SampleInfo* t = GetArrangementTrack(project, i); ++i)
        if (t == track)
            return true;
    return false;
}

void FeedTrackLevels(ProjektInfo* project, int32_t track, int32_t left, int32_t right)
{
    const uint32_t now = GetTickCount();
    if (track == kMasterMeterTrack) {
        if (!IsProjectMixingAllTracks(project))
            return;
        ProjectMeters& meters = MetersOf(project);
        const int32_t levels[2] = {left, right};
        for (int c = 0; c < 2; ++c) {
            FeedMeter(&meters.master[c], levels[c], now);
            // The displays hold the peak as fed, not as fallen back.
            if (levels[c] > 0) {
                meters.heldPeak[c] = std::max(meters.heldPeak[c], 20.0 * std::log10(levels[c] / 32768.0));
                meters.peakShown[c] = true;
            }
        }
        return;
    }
    SampleInfo* t = GetArrangementTrack(project, track);
    if (!t || !IsTrackMetered(t, false))
        return;
    MeterPair& pair = *TrackPair(project, track);
    if (t->si_Channels == 2) {
        FeedMeter(&pair[0], left, now);
        FeedMeter(&pair[1], right, now);
        return;
    }
    const MixTrack* mix = GetMixTrackPtr(project, track);
    const int32_t level = mix && (mix->mt_Flags & kTrackMixMeterRight) ? right : left;
    FeedMeter(&pair[0], level, now);
    FeedMeter(&pair[1], level, now);
}

void UpdateMeterDisplays(ProjektInfo* project)
{
    // Every track is metered in playback, and a track never fed has no
    // meters yet and nothing to fall: the meters made so far are all.
    ProjectMeters& meters = MetersOf(project);
    for (auto& [track, pair] : meters.tracks)
        for (LedMeter& meter : pair)
            FallMeter(&meter, -1);
    if (IsProjectMixingAllTracks(project))
        for (LedMeter& meter : meters.master)
            FallMeter(&meter, -1);
}

void ResetProjectMeters(ProjektInfo* project, bool full)
{
    {
        // What a play before this one queued would land at the wrong time.
        std::lock_guard lock(g_queueLock);
        g_queue.clear();
    }
    ForEachMeter(project, [full](LedMeter& meter) { ResetMeter(&meter, full); });
    ProjectMeters& meters = MetersOf(project);
    for (int c = 0; c < 2; ++c) {
        meters.heldPeak[c] = kNoHeldPeak;
        meters.peakShown[c] = false;
    }
}

double GetHeldMasterPeak(ProjektInfo* project, int channel)
{
    return channel == 0 || channel == 1 ? MetersOf(project).heldPeak[channel] : kNoHeldPeak;
}

void FormatHeldMasterPeak(ProjektInfo* project, int channel, char* text, size_t size)
{
    if (size == 0)
        return;
    text[0] = '\0';
    if ((channel == 0 || channel == 1) && MetersOf(project).peakShown[channel])
        FormatPeakText(MetersOf(project).heldPeak[channel], text, size);
}

void QueueMeterLevels(int32_t position, int32_t left, int32_t right, int32_t track)
{
    std::lock_guard lock(g_queueLock);
    g_queue.push_back({position, track, left, right});
}

int TakeQueuedLevels(ProjektInfo* project, int32_t playedPosition)
{
    // Each track queues its own run of positions, so the queue is not in
    // time order: every record whose time has come is taken.
    std::vector<LevelRecord> due;
    {
        std::lock_guard lock(g_queueLock);
        auto later = std::stable_partition(g_queue.begin(), g_queue.end(), [&](const LevelRecord& record) {
            return record.position <= playedPosition;
        });
        due.assign(g_queue.begin(), later);
        g_queue.erase(g_queue.begin(), later);
    }
    if (!project)
        return 0;
    for (const LevelRecord& record : due)
        FeedTrackLevels(project, record.track, record.left, record.right);
    UpdateMeterDisplays(project);
    return int(due.size());
}

void StartMeterFeed()
{
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->AddPlayPositionListener(&g_bufferListener);
}

void StopMeterFeed()
{
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->RemovePlayPositionListener(&g_bufferListener);
}
