#include "mixer/MixerMeters.h"

#include "mixer/MixerProjects.h"
#include "mixer/MixerState.h"
#include "mixer/MixerStrips.h"
#include "mixer/NSMControl.h"
#include "mixer/ProjectMixer.h"

#include "audio/MixerChannel.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/ListenerInterfaces.h"
#include "listeners/ProgramNotify.h"
#include "model/records/ModelRecords.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Paint.h"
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
    // The project's tracks in their order with their meters (null for a
    // track never fed), as the last update walked them; a track's meters
    // are looked up again when its place changed or meters were made since.
    std::vector<std::pair<const SampleInfo*, MeterPair*>> walked;
    uint32_t pairsMade = 0, pairsWalked = 0;
    MeterPair master;
    double heldPeak[2] = {kNoHeldPeak, kNoHeldPeak};
    bool peakShown[2] = {false, false};
};

std::unordered_map<const ProjektInfo*, ProjectMeters> g_meters;
// The project last looked up, as meters are fed and updated for one
// project at a time; the map's entries stay where they are until erased.
const ProjektInfo* g_lastProject = nullptr;
ProjectMeters* g_lastMeters = nullptr;

MeterPair MadePair()
{
    MeterPair pair;
    for (LedMeter& meter : pair)
        InitLedMeter(&meter, 0, 0, kMeterWidth, kMeterHeight, kMeterFlagAltTopColour);
    return pair;
}

ProjectMeters& MetersOf(ProjektInfo* project)
{
    if (project == g_lastProject && g_lastMeters)
        return *g_lastMeters;
    auto [at, made] = g_meters.try_emplace(project);
    if (made)
        at->second.master = MadePair();
    g_lastProject = project;
    g_lastMeters = &at->second;
    return at->second;
}

MeterPair& PairOf(ProjectMeters& meters, const SampleInfo* track)
{
    auto [at, made] = meters.tracks.try_emplace(track);
    if (made) {
        at->second = MadePair();
        ++meters.pairsMade;
    }
    return at->second;
}

// The meters of the track at an index: those the last update found there
// if it is the same track.
MeterPair& PairAt(ProjectMeters& meters, int32_t index, const SampleInfo* track)
{
    if (index >= 0 && size_t(index) < meters.walked.size()) {
        const auto& [known, pair] = meters.walked[size_t(index)];
        if (known == track && pair)
            return *pair;
    }
    return PairOf(meters, track);
}

MeterPair* TrackPair(ProjektInfo* project, int32_t track)
{
    SampleInfo* t = GetArrangementTrack(project, track);
    return t ? &PairOf(MetersOf(project), t) : nullptr;
}

// Each meter of the project's tracks and its master; a walk of the track
// list, not a lookup per index.
template <typename Visit>
void ForEachMeter(ProjektInfo* project, Visit visit)
{
    if (GetArrangementTrack(project, 0)) {
        ProjectMeters& meters = MetersOf(project);
        for (ListNode* node = GetFirstNode(&project->pi_SampleInfoList); node; node = GetNextNode(node))
            for (LedMeter& meter : PairOf(meters, static_cast<SampleInfo*>(node)))
                visit(meter);
    }
    for (LedMeter& meter : MetersOf(project).master)
        visit(meter);
}

bool AnyTrackSoloed(ProjektInfo* project)
{
    if (!GetArrangementTrack(project, 0))
        return false;
    for (const SampleInfo* track : TracksOf(project))
        if (track->si_Flags & SI_TRACK_SOLO)
            return true;
    return false;
}

bool ListensToInput(const SampleInfo* track) { return track->si_Flags & (SI_TRACK_ARMED | SI_TRACK_SHOWS_INPUT); }

void FallPair(MeterPair& pair)
{
    for (LedMeter& meter : pair)
        FallMeter(&meter, -1);
}

// One walk of the project's tracks finds their meters (kept in track order
// for the displays) and whether a track is soloed, and lets the meters of
// tracks that are metered whatever is soloed fall on the way; those that
// listen to their input fall after it, unless a track is soloed. Only
// tracks still in the project are looked at: the meters of a track that
// went stay unread.
void FallTrackMeters(ProjektInfo* project, ProjectMeters& meters)
{
    auto& walked = meters.walked;
    const bool fresh = meters.pairsWalked == meters.pairsMade;
    bool solo = false, listening = false;
    size_t n = 0;
    if (GetArrangementTrack(project, 0))
        for (const SampleInfo* track : TracksOf(project)) {
            solo = solo || (track->si_Flags & SI_TRACK_SOLO);
            if (n == walked.size())
                walked.emplace_back(nullptr, nullptr);
            auto& [known, pair] = walked[n++];
            if (known != track || !fresh) {
                const auto found = meters.tracks.find(track);
                known = track;
                pair = found != meters.tracks.end() ? &found->second : nullptr;
            }
            if (!pair)
                continue;
            if (!ListensToInput(track))
                FallPair(*pair);
            else
                listening = true;
        }
    walked.resize(n);
    meters.pairsWalked = meters.pairsMade;
    if (listening && !solo)
        for (const auto& [track, pair] : walked)
            if (pair && ListensToInput(track))
                FallPair(*pair);
}

// A meter shown on its control: the lit segments' share of the scale, the
// held maximum, the clip mark once and the recording state.
void ShowOnControl(const LedMeter& meter, NSMControl* control, bool recording)
{
    if (!control)
        return;
    NSMMeterPart& part = control->meter;
    const int lit = HighestLitSegment(&meter);
    const int top = meter.count - 3;
    const double value = lit > top ? 1.0 : std::max(0, lit) / double(top);
    const uint32_t bits = part.bits;
    const double before = part.level;
    part.level = value;
    part.peak = std::max(part.peak, value);
    if (meter.flags & kMeterFlagClipped)
        part.bits |= kMeterClipMarked;
    part.bits = recording ? part.bits | kMeterRecording : part.bits & ~kMeterRecording;
    if (part.level != before || part.bits != bits)
        NSMRedrawControl(control);
}

// The mixer's controls are shown at the full scale only; smaller, the
// window is drawn through its meters straight.
bool ShownOnControls(const NSMControl* root) { return root->root.zoomMode != 3 || root->root.zoomY > 0.99; }

// The meter laid out afresh in the control's box: every segment is drawn,
// lit or dark (all dark after a reset).
void DrawMeterOfControl(NSMControl* control, HDC dc, double scaleX, double scaleY, bool dark = false)
{
    ProjektInfo* project = GetControlProject(control);
    const LedMeter* meter = control->id == kMasterPeakmeterId
                                ? GetMasterMeter(project, control->subIndex)
                                : GetTrackMeter(project, control->track, control->subIndex);
    const auto x = static_cast<int32_t>(control->left * scaleX);
    const auto top = static_cast<int32_t>(control->top * scaleY);
    LedMeter shown;
    InitLedMeter(&shown, x, top, static_cast<int32_t>(control->right * scaleX) - x,
                 static_cast<int32_t>(control->bottom * scaleY) - top, kMeterFlagAltTopColour);
    if (dark) {
        shown.level = shown.peak = -1; // below every segment's threshold
    } else if (meter) {
        shown.level = meter->level;
        shown.peak = meter->peak;
    }
    DrawLedMeter(&shown, dc);
}

// Below full size the meters go straight into the window.
void DrawMetersInWindow(ProjektInfo* project, NSMControl* root, bool dark = false)
{
    HWND window = root->root.window;
    HDC dc = window ? GetDC(window) : nullptr;
    if (!dc)
        return;
    const double scaleX = root->root.zoomX > 0 ? root->root.zoomX : 1.0;
    const double scaleY = root->root.zoomY > 0 ? root->root.zoomY : 1.0;
    auto draw = [&](NSMControl* control) {
        if (control && (control->state & kStateVisible))
            DrawMeterOfControl(control, dc, scaleX, scaleY, dark);
    };
    for (int32_t i = 0; GetArrangementTrack(project, i); ++i)
        for (int c = 0; c < 2; ++c)
            draw(NSMFindControl(root, kTrackPeakmeterId, i, c));
    for (int c = 0; c < 2; ++c)
        draw(NSMFindControl(root, kMasterPeakmeterId, kNoTrack, c));
    ReleaseDC(window, dc);
}

void ShowHeldPeaks(ProjektInfo* project, NSMControl* root)
{
    for (int c = 0; c < 2; ++c)
        if (NSMControl* display = NSMFindControl(root, kPeakDisplayId, kNoTrack, c)) {
            char text[16];
            FormatHeldMasterPeak(project, c, text, sizeof text);
            NSMUpdateControlText(display, text, -1);
        }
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
    if (project == g_lastProject)
        g_lastMeters = nullptr;
    g_meters.erase(project);
    std::lock_guard lock(g_queueLock);
    g_queue.clear();
}

bool IsTrackMetered(const SampleInfo* track, bool recording, bool soloActive)
{
    const bool listens = ListensToInput(track);
    if (recording)
        return listens;
    return !soloActive || !listens;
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
    // Whether a track is soloed matters only to a track that listens to
    // its input.
    SampleInfo* t = GetArrangementTrack(project, track);
    if (!t || (ListensToInput(t) && !IsTrackMetered(t, false, AnyTrackSoloed(project))))
        return;
    MeterPair& pair = PairAt(MetersOf(project), track, t);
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
    // meters yet and nothing to fall.
    ProjectMeters& meters = MetersOf(project);
    FallTrackMeters(project, meters);
    if (IsProjectMixingAllTracks(project))
        for (LedMeter& meter : meters.master)
            FallMeter(&meter, -1);
    NSMControl* root = GetProjectMixerRoot(project, kAnyMixerKey);
    if (!root)
        return;
    if (!ShownOnControls(root)) {
        DrawMetersInWindow(project, root);
        ShowHeldPeaks(project, root);
        return;
    }
    int32_t i = 0;
    for (const auto& [track, pair] : meters.walked) {
        if (pair)
            for (int c = 0; c < 2; ++c)
                ShowOnControl((*pair)[c], NSMFindControl(root, kTrackPeakmeterId, i, c),
                              track->si_Flags & kTrackRecordingFlag);
        ++i;
    }
    for (int c = 0; c < 2; ++c)
        ShowOnControl(meters.master[c], NSMFindControl(root, kMasterPeakmeterId, kNoTrack, c), false);
    ShowHeldPeaks(project, root);
}

void PaintMeterControl(NSMControl* control)
{
    if (HDC dc = control && control->window ? control->window->root.paintDC : nullptr)
        DrawMeterOfControl(control, dc, GetMixerState().drawScaleX, GetMixerState().drawScaleY);
}

void ClearTrackClip(ProjektInfo* project, int32_t track)
{
    NSMControl* root = GetProjectMixerRoot(project, kAnyMixerKey);
    for (int c = 0; c < 2; ++c) {
        if (LedMeter* meter = GetTrackMeter(project, track, c)) {
            meter->peak = 0;
            meter->flags &= ~kMeterFlagClipped;
        }
        if (NSMControl* control = root ? NSMFindControl(root, kTrackPeakmeterId, track, c) : nullptr) {
            control->meter.peak = 0;
            control->meter.bits &= ~kMeterClipMarked;
            NSMRedrawControl(control);
        }
    }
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
    NSMControl* root = GetProjectMixerRoot(project, kAnyMixerKey);
    if (!root)
        return;
    auto reset = [full](NSMControl* control) {
        if (!control)
            return;
        control->meter.peak = 0;
        if (full)
            control->meter.bits &= ~kMeterClipMarked;
        NSMRedrawControl(control);
    };
    for (int32_t i = 0; GetArrangementTrack(project, i); ++i)
        for (int c = 0; c < 2; ++c)
            reset(NSMFindControl(root, kTrackPeakmeterId, i, c));
    for (int c = 0; c < 2; ++c)
        reset(NSMFindControl(root, kMasterPeakmeterId, kNoTrack, c));
    if (!ShownOnControls(root))
        DrawMetersInWindow(project, root, true);
    ShowHeldPeaks(project, root);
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
