/*
 * Runs onset detection and tempo estimation over blocks of audio, then has the phase tracks place
 * beats. The offline runs read a project through a block reader. The live run works buffer by
 * buffer on its own copy of the frames, and the wizard calls build on the offline run. They share
 * one context, which holds the onset ring, the estimation, the locked track and the stop flag. The
 * ring and the phase tracks count frames from the start of the run, so results need that start
 * added to become source positions. A run needs its strict flag set before the reset and its stop
 * flag raised to 1 before the first block.
 */
#include "tempo/TempoAnalysis.h"

#include "audio/PlayUnit.h"
#include "audio/Playback.h"
#include "audio/VPointer.h"
#include "core/StringTable.h"
#include "model/Markers.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "platform/user/Input.h"
#include "platform/win32/Time.h"
#include "tempo/BeatMarkers.h"
#include "tempo/BeatRecords.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace {

// The number of blocks read ahead is this divided by the block size, rounded down: blocks of 4096
// frames would give 51 blocks, or 208896 frames.
constexpr int32_t kReadAhead = 210000; // frames read before the first tempo step
constexpr int32_t kFirstStepFrames = 45000;
constexpr int32_t kMusicSpan = 120000;
constexpr int32_t kMusicOnsets = 8;
// ResetAnalysisOnly sets this value; ResetAll replaces it afterwards with the general one, which
// the beat marker pass uses too.
constexpr float kAnalysisSensitivity = 48.0f;
constexpr float kGeneralSensitivity = 50.0f;
constexpr int32_t kLimitSeconds = 50;
constexpr float kNoTempoFallback = 120.0f;
constexpr int32_t kDisplayFrames = 20000;
// The phase tracks place beats where the tracks have followed the onsets:
// this far behind the analysed position.
constexpr int32_t kPhaseLag = 200000;
constexpr UINT kAnalysingText = 3495;
constexpr UINT kBeatPassText = 2122, kResamplingText = 1545;

// Escape stops a run while it is busy.
void NoticeEscape(TempoStretchContext& context)
{
    // The key is asked for its state at this moment, so Escape has to be down when a block ends.
    // Clearing the flag only requests the stop: the block loops test it, and the detector holds a
    // pointer to it.
    if (context.busy && (GetAsyncKeyState(VK_ESCAPE) & 0x8000))
        context.continueRun = 0;
}

// The source's frames [at, at + frames): where they lie in memory, else
// read into `buffer`.
const float* SourceFrames(const AnalysisSource& source, int32_t at, int32_t frames, std::vector<float>& buffer)
{
    // No copy is made here, so the pointer is good only as long as the source's own memory. The
    // cast makes the product 64 bits wide, where a long stereo source could overflow 32 bits.
    if (source.frames)
        return source.frames + static_cast<ptrdiff_t>(at) * source.channels;
    // Room for at least one frame keeps the buffer from being empty when no frames follow the last
    // block; the read itself is then skipped.
    buffer.resize(static_cast<size_t>(std::max(frames, 1)) * source.channels);
    if (frames > 0)
        source.read(at, frames, buffer.data());
    return buffer.data();
}

// One block through the detector, with the block after it for the
// searches that run past its end.
void DetectBlock(TempoStretchContext& context, const AnalysisSource& source, int32_t at, int32_t end, bool first)
{
    // With blocks of 4096 and an end at 14000, the block at 8192 has 4096 frames and 1712
    // following ones. The next, at 12288, has 1712 frames and none following.
    const int32_t frames = std::min(context.blockSize, end - at);
    OnsetBlock block;
    block.input = source.channels == 1 ? OnsetInput::kScaledMono : OnsetInput::kScaledStereo;
    block.floats = SourceFrames(source, at, frames, context.block);
    block.frames = frames;
    block.followingFrames = std::clamp(end - at - frames, 0, context.blockSize);
    // The following frames need a buffer of their own: the detector gets both pointers at once,
    // and one shared buffer would overwrite the block itself.
    block.followingFloats = SourceFrames(source, at + frames, block.followingFrames, context.followingBlock);
    block.onsets = context.onsetRing.data();
    block.firstBlock = first;
    block.keepGoing = &context.continueRun;
    context.detector.ProcessBlock(block);
}

// The display step: taps, tapped downbeat, status line and the locked track.
void DisplayStep(TempoStretchContext& context)
{
    // Taken before the status update is handed the tap state, so the downbeat used below is the
    // one that stood when this step began.
    const int32_t tapped = context.tap.newDownbeat;
    context.statusLine = UpdateTapAndStatus(context.tap, context.estimation, context.alternatives, &context.phases);
    // A tapped downbeat sets the bar phase once.
    if (tapped != TapState{}.newDownbeat) {
        context.phases.references.newReference = context.tap.previousDownbeat = tapped;
        // Back to the default value, which means no downbeat is waiting; otherwise every later
        // display step would set the bar phase again.
        context.tap.newDownbeat = TapState{}.newDownbeat;
    }
    ChooseLockedTrack(context.lock, context.estimation, context.tap.tapTempo, context.known);
    // A tapped anchor replaces the beat anchor only when one was chosen, so the anchor of a run
    // with a known tempo stays in force until then.
    if (context.tap.chosenAnchor != TapState{}.chosenAnchor)
        context.phases.beatAnchor = context.tap.chosenAnchor;
}

// The phase tracks place and emit their beats up to `upTo`; the chosen
// one clicks into `audio` (interleaved frames from the phase position on)
// when given.
void PlacePhaseTracks(TempoStretchContext& context, int32_t upTo, float* audio = nullptr, int32_t channels = 2)
{
    PhaseTracks& phases = context.phases;
    // Early in a run the lagged position is negative: 150000 analysed frames less the lag of
    // 200000 give -50000, and nothing is placed. The same test makes a repeated call for a range
    // already placed do nothing.
    if (upTo <= context.phasePosition)
        return;
    TempoEstimation& e = context.estimation;
    auto active = [&](int32_t track) { return e.tracks[static_cast<size_t>(track)].Active(); };
    for (int32_t track = PhaseTracks::kFirst; track < PhaseTracks::kFirst + PhaseTracks::kCount; ++track)
        if (active(track))
            phases.Update(e, context.detector, context.onsetRing, context.phasePosition, upTo, track);
    // Asked once, after the tracks are updated and before the first one emits, so that a single
    // track counts as chosen for the whole block.
    const int32_t chosen = ChosenPhaseTrack(context);
    const EmitBlock block{audio, channels, context.phasePosition, upTo};
    for (int32_t track = PhaseTracks::kFirst; track < PhaseTracks::kFirst + PhaseTracks::kCount; ++track)
        if (active(track))
            phases.Emit(e, block, track, track == chosen, context.tap.taps);
    // The next call starts exactly here, so successive ranges neither overlap nor leave a gap. The
    // early return above keeps the position from moving back.
    context.phasePosition = upTo;
}

} // namespace

// Advances the estimation by the given frames and refreshes the display after a full step, or once
// more than 20000 frames have gathered. With steps of 4096 frames that is the fifth, at 20480.
// Zero frames with force set re-evaluates the onsets already in the ring.
void TempoStep(TempoStretchContext& context, int32_t frames, bool force)
{
    const bool full = context.estimation.Step(context.detector, context.onsetRing, frames, force);
    context.sinceDisplay += frames;
    // A full step shows its result whenever it ran.
    if (full || context.sinceDisplay > kDisplayFrames) {
        DisplayStep(context);
        context.sinceDisplay = 0;
    }
}

TempoStretchContext& GetTempoStretchContext()
{
    static TempoStretchContext context;
    // The hook is installed once, for this one context. It looks up the alternatives when it is
    // called, so the tracks are seeded from those held at that moment, not from those of the first
    // call.
    static const bool seeded = [] {
        context.estimation.seedPhaseTracks = [](TempoEstimation& e) { PhaseTracks::Seed(e, context.alternatives); };
        return true;
    }();
    (void)seeded;
    return context;
}

// Guards the context between the playback's buffers and the dialog calls. It has to be recursive:
// OnLivePlayBuffer holds it while ProcessLiveBuffer takes it again, and so does
// StartOrStopLiveAnalysis around StartLiveAnalysis.
std::recursive_mutex& TempoDialogLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Finds the active track with exactly this anchor whose tempo fits. Exact matches get a pass of
// their own: for 120 BPM, with track 3 at 121.5 and track 9 at 120, track 9 is returned, while a
// single tolerant pass would stop at track 3.
int32_t FindMainTrack(const TempoEstimation& estimation, float tempo, int32_t anchor)
{
    const auto find = [&](auto&& tempoFits) {
        for (int32_t t = 0; t < TempoEstimation::kTracks; ++t) {
            const TempoTrack& track = estimation.tracks[static_cast<size_t>(t)];
            if (track.Active() && track.anchorPosition == anchor && tempoFits(track.currentTempo))
                return t;
        }
        return -1;
    };
    if (const int32_t exact = find([&](float current) { return current == tempo; }); exact >= 0)
        return exact;
    // The lowest track number within 2.5 BPM wins, not the closest tempo.
    if (const int32_t near = find([&](float current) { return std::abs(current - tempo) <= 2.5f; }); near >= 0)
        return near;
    // Nothing fits the anchor, so the estimation's own choice stands. Callers test the result for
    // being at least 0 before using it as an index.
    return estimation.result.chosenTrack;
}

// Picks the track whose beats are heard: the locked one, else the estimation's choice, else the
// phase track of the main alternative. Each has to be an active phase track, otherwise the next in
// line is tried.
int32_t ChosenPhaseTrack(const TempoStretchContext& context)
{
    // The range test has to come first, because the locked or chosen track can be a negative
    // "none" value, which must not reach the array.
    const auto seeded = [&](int32_t track) {
        return PhaseTracks::IsPhaseTrack(track) && context.estimation.tracks[static_cast<size_t>(track)].Active();
    };
    if (seeded(context.lock.locked))
        return context.lock.locked;
    if (seeded(context.estimation.result.chosenTrack))
        return context.estimation.result.chosenTrack;
    // This is computed even for a main index of -1, but the result is used only after the index
    // has been tested below.
    const int32_t main = PhaseTracks::TrackOf(0, context.alternatives.mainIndex + 1);
    return context.alternatives.mainIndex >= 0 && seeded(main) ? main : PhaseTracks::kNone;
}

// Clears what one run builds up: onsets, detector, estimation, phase tracks, lock and counters.
// The alternatives, taps, known tempo, reference position and run start survive, because a
// following run may need them. Set the strict flag before calling, since it is copied into the
// detector and the estimation here.
void ResetAnalysisOnly(TempoStretchContext& context, int32_t sampleRate)
{
    context.processType = 1;
    context.sensitivity = kAnalysisSensitivity;
    context.onsetRing.fill(0);
    context.detector.sensitivity = context.sensitivity;
    context.detector.strict = context.strict;
    context.detector.beatTable = nullptr;
    context.detector.Reset(context.processType);
    context.estimation.SetRate(sampleRate);
    context.estimation.ResetTempoResult();
    context.estimation.strict = context.strict;
    context.phases.Reset();
    context.lock = TrackLock{};
    context.statusLine.clear();
    context.sinceDisplay = context.phasePosition = 0;
}

void ResetAll(TempoStretchContext& context)
{
    context.strict = 0;
    context.alternatives = TempoAlternatives{};
    context.tap = TapState{};
    context.known = KnownTempo{};
    context.referencePosition = context.firstBeat = TempoStretchContext::kNoStart;
    context.runStart = 0;
    context.blockSize = TempoStretchContext::kBlockSize;
    context.phases.wizard = nullptr;
    context.phases.click = ClickSettings{};
    ResetAnalysisOnly(context, 44100);
    // Has to follow the reset above, which sets the analysis sensitivity of 48 in both the context
    // and the detector.
    context.sensitivity = kGeneralSensitivity;
    context.detector.sensitivity = context.sensitivity;
    context.detector.beatTableLength = TempoStretchContext::kGeneralBeatTable;
}

std::string AnalysisProgressText()
{
    const char* text = FindStringTableText(kAnalysingText);
    return text ? text : "Analysing...";
}

// Looks for the first ring slot whose onset has more than eight onsets, itself included, in the
// 120000 frames from it on, about 2.7 seconds at 44100 Hz. Slots holding 0 are empty. Slots are
// tried in stored order, and too few onsets give kNoStart.
int32_t FindMusicStart(std::span<const int32_t, OnsetDetector::kRing> ring)
{
    for (int32_t a : ring) {
        if (a == 0)
            continue;
        const auto following = std::ranges::count_if(
            ring, [a](int32_t o) { return o != 0 && o >= a && o <= a + kMusicSpan; });
        // An onset up to frame 100000 counts as music from the very start. A later one starts a
        // little early: nine onsets between 150000 and 230000 give 149000, so the first one lies
        // inside the analysed range.
        if (following > kMusicOnsets)
            return a <= 100000 ? 0 : a - 1000;
    }
    return TempoStretchContext::kNoStart;
}

// Reads ahead, makes a first step, then goes block by block until the range ends, music is found
// or the run is stopped. Only the music search can return a position; the main pass leaves its
// result in the context and returns kNoStart. The stop flag is not raised here: with it at 0 no
// block is read.
int32_t RunAnalysis(TempoStretchContext& context, const AnalysisSource& source, int32_t start, int32_t end,
                    AnalysisPass pass)
{
    const int32_t n = context.blockSize;
    end = std::min(end, source.length);
    if ((!source.frames && !source.read) || n <= 0 || end <= start)
        return TempoStretchContext::kNoStart;
    context.detector.beatTableLength = TempoStretchContext::kAnalysisBeatTable;
    context.busy = 1;
    // More than enough blocks for a partial last one: 10000 frames in blocks of 4096 give 5,
    // though 3 suffice. The loops end on the position; the count mainly scales the progress.
    const int32_t blocks = (end - start) / n + 3;
    int32_t at = start;
    int32_t block = 0;
    // Outside the wizard's analysis the phase tracks place the beats too.
    const bool placeBeats = pass == AnalysisPass::kMain && !context.strict;
    auto searchOrStep = [&](int32_t frames, bool force) {
        // The music search leaves the estimation alone and only inspects the ring after each
        // block.
        if (pass == AnalysisPass::kMusicStart)
            return FindMusicStart(context.onsetRing);
        TempoStep(context, frames, force);
        // Beats are held back by the lag, so a track is not asked to place beats where onsets are
        // still coming in.
        if (placeBeats)
            PlacePhaseTracks(context, context.estimation.analysedPosition - kPhaseLag);
        return TempoStretchContext::kNoStart;
    };
    int32_t found = TempoStretchContext::kNoStart;
    const AnalysisProgress& progress = context.progress;
    const bool shown = progress.Shown();
    if (shown)
        progress.start(blocks - 1, AnalysisProgressText());
    auto blockDone = [&] {
        // A progress display that returns false cancels the run just as Escape does.
        if (shown && !progress.step(block))
            context.continueRun = 0;
        NoticeEscape(context);
    };
    // Enough onsets for the first step, then one step per block.
    for (; block < std::min(blocks, kReadAhead / n) && at < end && context.continueRun; ++block, at += n) {
        DetectBlock(context, source, at, end, block == 0);
        blockDone();
    }
    // Made even when the range was shorter than the read-ahead. The loop below then has nothing
    // left to read, and this result stands.
    found = searchOrStep(kFirstStepFrames, true);
    for (bool first = true; found == TempoStretchContext::kNoStart && block < blocks && at < end && context.continueRun;
         ++block, at += n, first = false) {
        // The block number carries on from the read-ahead, so the test for a first block holds
        // here only if one block is larger than the whole read-ahead.
        DetectBlock(context, source, at, end, block == 0);
        found = searchOrStep(std::min(n, end - at), first);
        blockDone();
    }
    if (shown) {
        progress.text({});
        progress.step(0);
    }
    // The onsets of the last blocks count too.
    if (pass == AnalysisPass::kMain && context.continueRun) {
        TempoStep(context, 0, true);
        // Places the beats the lag held back, up to the end of the range; without this the last
        // 200000 frames would have none.
        if (placeBeats)
            PlacePhaseTracks(context, end - start);
    }
    // The stop flag is left as it is, so the caller can tell a cancelled run from a finished one.
    context.busy = 0;
    // The ring counts from the start of the run: music at 149000 in a run started at 500000 lies
    // at 649000 in the source.
    return found == TempoStretchContext::kNoStart ? found : found + start;
}

// Prepares the context for a run whose buffers are then handed to ProcessLiveBuffer. The detector
// and the live counters are reset once more with the first buffer, which the starting flag asks
// for. It does not store the frames: the caller does that.
void StartLiveAnalysis(TempoStretchContext& context, const AnalysisSource& source, int32_t reference,
                       int32_t clickFader)
{
    std::lock_guard lock(TempoDialogLock());
    context.strict = 0;
    ResetAnalysisOnly(context, source.sampleRate);
    context.live.starting = true;
    context.live.reference = std::clamp(reference, 0, source.length);
    context.runStart = context.live.reference;
    context.busy = 1;
    context.continueRun = 1;
    context.blockSize = TempoStretchContext::kBlockSize;
    context.phases.click.gain = ClickGainOf(clickFader);
    context.phases.click.musicGain = 0.5f;
}

// Fills one playback buffer: detects ahead, steps the estimation, copies the source, lets the
// chosen track click into the copy and converts it to 16 bits. The source has to lie in memory,
// since its read function is not used, and the buffer has to hold frames times channels values.
void ProcessLiveBuffer(TempoStretchContext& context, const AnalysisSource& source, int16_t* buffer, int32_t frames)
{
    std::lock_guard lock(TempoDialogLock());
    LiveAnalysis& live = context.live;
    if (live.starting) {
        context.detector.Reset(1);
        context.onsetRing.fill(0);
        // The phase position and the played position start together and both move to the end of
        // each buffer. The clicks depend on that, because the first frame of the buffer is taken
        // to be the phase position.
        live.played = live.detected = context.phasePosition = 0;
        live.stepped = false;
        live.firstBeat = LiveAnalysis{}.firstBeat;
        live.starting = false;
    }
    // The source from the play start on, as the analysis counts it.
    const int32_t length = source.length - live.reference;
    const AnalysisSource range{source.frames + static_cast<ptrdiff_t>(live.reference) * source.channels,
                               source.channels, length, source.sampleRate};
    // Stays at the length once the source has run out, so later calls detect and copy nothing.
    const int32_t playEnd = std::min(live.played + frames, length);
    // The analysis runs ahead of the playback by as much as the phase
    // tracks lag behind it.
    while (live.detected < std::min(playEnd + kPhaseLag, length)) {
        // The first buffer carries most of the work. With buffers and blocks of 4096 it detects 50
        // blocks to reach 204096; each later buffer needs about one block, until the source ends.
        const int32_t n = std::min(context.blockSize, length - live.detected);
        DetectBlock(context, range, live.detected, length, live.detected == 0);
        live.detected += n;
        // In that example the third buffer brings the 52nd block and 212992 frames, and with them
        // the first, forced step. A source shorter than the read-ahead gets its step once it is
        // detected completely.
        if (live.detected >= kReadAhead || live.detected == length) {
            TempoStep(context, live.stepped ? n : kFirstStepFrames, !live.stepped);
            live.stepped = true;
        }
    }
    std::vector<float>& block = live.block;
    // Starting from zeros makes the part of the buffer beyond the end of the source silent.
    block.assign(static_cast<size_t>(frames) * source.channels, 0.0f);
    if (playEnd > live.played) {
        const float* from = range.frames + static_cast<ptrdiff_t>(live.played) * source.channels;
        std::copy(from, from + static_cast<ptrdiff_t>(playEnd - live.played) * source.channels, block.begin());
        PlacePhaseTracks(context, playEnd, block.data(), source.channels);
        const BeatEvents& events = context.phases.events;
        // Remembered once per run, from the first event placed, and turned into a source position:
        // an event at 22050 after a reference of 100000 gives 122050.
        if (live.firstBeat == LiveAnalysis{}.firstBeat && events.kinds[0] != BeatEvents::kEmpty)
            live.firstBeat = live.reference + events.positions[0];
    }
    // Clicks added to loud music can exceed 16 bits, and converting a float outside that range is
    // undefined, so it is limited first.
    for (size_t i = 0; i < block.size(); ++i)
        buffer[i] = static_cast<int16_t>(std::clamp(block[i], -32768.0f, 32767.0f));
    live.played = playEnd;
}

// Estimates the tempo of a range in up to two passes: one finds where the music starts, the other
// analyses from there and builds the alternatives. With a reference position set the search is
// left out and the range starts where asked. The return value is the final tempo, 0 when stopped.
float AnalyseRangeTempo(TempoStretchContext& context, const AnalysisSource& source, int32_t start, int32_t end)
{
    context.continueRun = 1;
    context.strict = 1;
    context.known = KnownTempo{};
    ResetAnalysisOnly(context, source.sampleRate);
    int32_t from = start;
    if (context.referencePosition == TempoStretchContext::kNoStart) {
        const int32_t music = RunAnalysis(context, source, start, end, AnalysisPass::kMusicStart);
        if (music != TempoStretchContext::kNoStart) {
            from = music;
            if (context.progress.musicStart)
                context.progress.musicStart(music);
        }
        // The search filled the ring with onsets counted from the old start. The main pass counts
        // from the new one, so they have to go.
        ResetAnalysisOnly(context, source.sampleRate);
    }
    context.runStart = from;
    RunAnalysis(context, source, from, end, AnalysisPass::kMain);
    // A stop during the music search ends up here too: the main pass then reads no blocks.
    if (!context.continueRun)
        return 0;
    const TempoResult& r = context.estimation.result;
    const int32_t main = FindMainTrack(context.estimation, r.finalTempo, r.bestAnchor);
    const float score = main >= 0 ? context.estimation.tracks[static_cast<size_t>(main)].score : 0;
    // With a reference position the beats heard so far keep their phase.
    std::optional<AlternativeReference> reference;
    // Needs both a reference position and a locked track, whose anchor and beat counter describe
    // the beats heard. Otherwise the alternatives are built from the scores alone.
    if (const int32_t locked = context.lock.locked;
        context.referencePosition != TempoStretchContext::kNoStart && locked != TrackLock::kNone)
        reference = AlternativeReference{
            context.lock.anchor, context.estimation.tracks[static_cast<size_t>(locked)].beatCounter, context.firstBeat};
    BuildTempoAlternatives(context.alternatives, context.estimation, r.finalTempo, r.bestAnchor, score, main,
                           reference ? &*reference : nullptr);
    // Works on the slots just built, so it has to follow them.
    context.phases.MarkBestBarTracks(context.estimation, context.alternatives);
    return r.finalTempo;
}

// Reads a whole sample as floats. The source then points into the caller's vector, which has to
// outlive it and must not be resized meanwhile. A missing or empty sample, or one that cannot be
// opened, returns false and leaves both untouched.
bool ReadSampleFrames(SampleInfo* sample, int32_t rate, std::vector<float>& frames, AnalysisSource& source)
{
    if (!sample || sample->si_Size <= 0)
        return false;
    VPointer* reader = CreateVPointerForSample(sample, 0, VP_READ, __FILE__, __LINE__);
    if (!reader)
        return false;
    // Float samples hold -1..1; the analysis counts in 16-bit units.
    const float scale = reader->vp_SampleSize == 4 ? 32768.0f : 1.0f;
    frames.resize(static_cast<size_t>(sample->si_Size));
    for (float& v : frames)
        v = ReadSampleAsFloat(reader) * scale;
    FreeVPointer(reader, __FILE__, __LINE__);
    source.frames = frames.data();
    source.channels = sample->si_Channels == 2 ? 2 : 1;
    // The sample size counts values over its channels: 88200 values in stereo are 44100 frames.
    source.length = static_cast<int32_t>(sample->si_Size / source.channels);
    source.sampleRate = sample->si_Rate > 0 ? sample->si_Rate : (rate > 0 ? rate : 44100);
    return true;
}

namespace {

// The second sample of a split stereo project: a mono one after a mono first.
SampleInfo* SplitStereoRight(SampleInfo* first)
{
    SampleInfo* second = first ? NextEntry(first) : nullptr;
    return first && first->si_Channels != 2 && second && second->si_Channels != 2 ? second : nullptr;
}

} // namespace

bool ReadProjectFrames(ProjektInfo* project, std::vector<float>& frames, AnalysisSource& source)
{
    auto* first = project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
    if (!ReadSampleFrames(first, project ? project->pi_Periods : 0, frames, source))
        return false;
    std::vector<float> right;
    AnalysisSource second;
    // Without a separate right sample the first one is complete as read, be it mono or interleaved
    // stereo.
    if (!ReadSampleFrames(SplitStereoRight(first), source.sampleRate, right, second))
        return true;
    // The shorter side sets the length: 1000 left and 900 right frames make 900 stereo frames, or
    // 1800 values.
    std::vector<float> both(2 * static_cast<size_t>(std::min(source.length, second.length)));
    for (size_t i = 0; i < both.size() / 2; ++i) {
        both[2 * i] = frames[i];
        both[2 * i + 1] = right[i];
    }
    frames = std::move(both);
    // The old pointer went to the left sample's storage, which the move has replaced.
    source.frames = frames.data();
    source.channels = 2;
    source.length = static_cast<int32_t>(frames.size() / 2);
    return true;
}

// Opens the project's samples for reading block by block, without holding the whole audio in
// memory. If the first sample is missing, empty or cannot be opened, the read function stays
// unset.
ProjectBlockReader::ProjectBlockReader(ProjektInfo* project)
{
    auto* first = project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
    if (!first || first->si_Size <= 0)
        return;
    const std::array<SampleInfo*, 2> samples{first, SplitStereoRight(first)};
    for (size_t i = 0; i < samples.size(); ++i) {
        if (!samples[i] || samples[i]->si_Size <= 0)
            continue;
        Channel& c = m_channels[i];
        c.reader = CreateVPointerForSample(samples[i], 0, VP_READ, __FILE__, __LINE__);
        // Float samples hold -1..1; the analysis counts in 16-bit units.
        c.scale = c.reader && c.reader->vp_SampleSize == 4 ? 32768.0f : 1.0f;
        c.values = samples[i]->si_Channels == 2 ? 2 : 1;
    }
    if (!m_channels[0].reader)
        return;
    // A right sample that could not be opened leaves a mono source made of the left one.
    m_source.channels = m_channels[1].reader ? 2 : m_channels[0].values;
    int64_t length = first->si_Size / m_channels[0].values;
    if (m_channels[1].reader)
        length = std::min<int64_t>(length, samples[1]->si_Size);
    m_source.length = static_cast<int32_t>(length);
    m_source.sampleRate = first->si_Rate > 0 ? first->si_Rate : (project->pi_Periods > 0 ? project->pi_Periods : 44100);
    // The function keeps this object's address, so a copy of the source works only while the
    // reader lives at that address.
    m_source.read = [this](int32_t at, int32_t frames, float* out) { Read(at, frames, out); };
}

ProjectBlockReader::~ProjectBlockReader()
{
    for (Channel& c : m_channels)
        if (c.reader)
            FreeVPointer(c.reader, __FILE__, __LINE__);
}

// Writes interleaved frames to the output. It seeks on every call, so blocks may be read in any
// order; DetectBlock relies on this when it reads the following block early and then again as the
// current one. The caller keeps the range within the source's length.
void ProjectBlockReader::Read(int32_t at, int32_t frames, float* out)
{
    const int32_t channels = m_source.channels;
    for (size_t i = 0; i < m_channels.size(); ++i) {
        Channel& c = m_channels[i];
        if (!c.reader)
            continue;
        MovePointer(c.reader, static_cast<int64_t>(at) * c.values);
        // A split stereo sample is one channel of the frames; an interleaved
        // or mono one all of them.
        const int32_t values = c.values, step = channels;
        // Split samples interleave here: the left one fills values 0, 2, 4 and the right one 1, 3,
        // 5. An interleaved sample starts at 0 and writes both values of each frame.
        float* to = out + i;
        for (int32_t f = 0; f < frames; ++f, to += step)
            for (int32_t v = 0; v < values; ++v)
                to[v] = ReadSampleAsFloat(c.reader) * c.scale;
    }
}

namespace {

// The live run plays from its own copy of the source's frames.
void KeepLiveFrames(LiveAnalysis& live, std::vector<float>&& frames, const AnalysisSource& source)
{
    live.frames = std::move(frames);
    live.source = source;
    live.source.frames = live.frames.data();
}

} // namespace

// Gives the live run a project's frames without starting playback. Reading comes before the lock,
// so a long read does not hold up the playback's buffers. The starting flag makes the next buffer
// reset the detector and counters.
bool UseLiveSource(TempoStretchContext& context, ProjektInfo* project, int32_t reference)
{
    std::vector<float> frames;
    AnalysisSource source;
    if (!ReadProjectFrames(project, frames, source))
        return false;
    std::lock_guard lock(TempoDialogLock());
    LiveAnalysis& live = context.live;
    live = LiveAnalysis{};
    KeepLiveFrames(live, std::move(frames), source);
    live.starting = true;
    live.reference = context.runStart = std::clamp(reference, 0, source.length);
    return true;
}

// The heard track's current tempo goes before the estimation's final one if it is above 0, and a
// locked track's anchor replaces the best anchor. StartOrStopLiveAnalysis calls this with the lock
// held.
LiveOutcome GetLiveOutcome(const TempoStretchContext& context)
{
    const TempoResult& r = context.estimation.result;
    LiveOutcome outcome{r.finalTempo, r.bestAnchor, r.finalAnchor, context.live.firstBeat};
    const int32_t track = ChosenPhaseTrack(context);
    if (PhaseTracks::IsPhaseTrack(track) && context.estimation.tracks[static_cast<size_t>(track)].currentTempo > 0)
        outcome.tempo = context.estimation.tracks[static_cast<size_t>(track)].currentTempo;
    if (context.lock.locked != TrackLock::kNone)
        outcome.bestAnchor = context.lock.anchor;
    return outcome;
}

LiveCommand StartOrStopLiveAnalysis(TempoStretchContext& context, ProjektInfo* arrangement, int32_t clickFader,
                                    const std::function<void(const LiveOutcome&)>& stopped)
{
    if (IsPlaying(nullptr, 0)) {
        StopPlaybackNow();
        // Playback that will not stop may still ask for buffers, so the run is left as it is.
        if (IsPlaying(nullptr, 0))
            return LiveCommand::kNone;
        // The last played buffer may still be in the analysis.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Taken only after the wait: holding it while sleeping would block the very buffer being
        // waited for.
        std::lock_guard lock(TempoDialogLock());
        // The outcome has to be taken before the resets below clear it. The handler runs with the
        // lock held.
        if (stopped)
            stopped(GetLiveOutcome(context));
        const int32_t rate = context.live.source.sampleRate;
        context.live = LiveAnalysis{};
        ResetAnalysisOnly(context, rate);
        context.busy = 0;
        context.continueRun = 1;
        return LiveCommand::kStopped;
    }
    // The selected object's wave project plays over its marked range.
    PlayListEntry* object = arrangement ? FindFirstSelectedAudioObject(arrangement) : nullptr;
    ProjektInfo* wave = object ? object->ple_PI : nullptr;
    std::vector<float> frames;
    AnalysisSource source;
    if (!wave || !ReadProjectFrames(wave, frames, source))
        return LiveCommand::kNone;
    // The marked range includes its right end. In a source of 1500 frames, marks at 1000 and 1999
    // give 1000 to 1499, or 500 frames: 2000 bytes in 16-bit stereo. Marks beyond the end give a
    // last frame before the first, and nothing is played.
    const int32_t first = std::clamp(wave->RangeInfo.ri_Left, 0, source.length);
    const int32_t last = std::min(wave->RangeInfo.ri_Right, source.length - 1);
    if (last < first)
        return LiveCommand::kNone;
    {
        std::lock_guard lock(TempoDialogLock());
        context.referencePosition = first;
        StartLiveAnalysis(context, source, first, clickFader);
        KeepLiveFrames(context.live, std::move(frames), source);
    }
    // By now the frames are in place and the lock is released, so the first buffer can take the
    // lock and find a complete run.
    SetPlayingProject(wave);
    const int64_t bytes = static_cast<int64_t>(last - first + 1) * 2 * source.channels;
    if (StartPreviewPlayback(wave, PU_SOURCE_LIVE_TEMPO, source.channels, 16, nullptr, 0, source.sampleRate, bytes,
                             nullptr) == 1)
        return LiveCommand::kStarted;
    DetachPlayingProject();
    std::lock_guard lock(TempoDialogLock());
    // Playback did not start, so the copied frames and the starting flag are dropped again.
    context.live = LiveAnalysis{};
    context.busy = 0;
    return LiveCommand::kNone;
}

// Called for each playback buffer. Without live frames, or with another channel count, the buffer
// stays as it came.
void OnLivePlayBuffer(int16_t* buffer, int32_t frames, int32_t channels)
{
    TempoStretchContext& context = GetTempoStretchContext();
    std::lock_guard lock(TempoDialogLock());
    // The playback plays the source's channels; another layout is no live run.
    const AnalysisSource source = context.live.source;
    if (!source.frames || source.channels != channels)
        return;
    ProcessLiveBuffer(context, source, buffer, frames);
    // The end of the buffer just filled, in source frames; the tick count below tells when that
    // was.
    context.live.playPosition = context.live.reference + context.live.played;
    context.live.playedAtMs = GetTickCount();
}

namespace {

// The stretch pass: every onset of the range becomes a "Beat" marker of
// the target.
void BeatMarkerPass(TempoStretchContext& context, const AnalysisSource& source, ProjektInfo* target, int32_t start,
                    int32_t end)
{
    // Set directly on the detector: this pass uses the general sensitivity whatever the context
    // holds. ResetAnalysisOnly puts the analysis values back for the next tempo run.
    context.detector.sensitivity = kGeneralSensitivity;
    context.detector.strict = 0;
    context.detector.Reset(context.processType);
    context.onsetRing.fill(0);
    const int32_t n = context.blockSize;
    const int32_t blocks = (end - start) / n + 3;
    // With a tempo effect the pitch marks of the range become its beat records.
    BeatRecordWriter records(context.tempoEffect, source.sampleRate);
    std::unique_ptr<PitchMarkAnalysis> marks;
    if (context.tempoEffect)
        marks = std::make_unique<PitchMarkAnalysis>(OfflinePitchMarkSettings(false, source.sampleRate));
    StartGlobalProgressRes(0, blocks, FindStringTableText(kBeatPassText) ? kBeatPassText : kResamplingText, 0, 0, 0);
    for (int32_t block = 0, at = start; block < blocks && at < end && context.continueRun; ++block, at += n) {
        const int32_t frames = std::min(n, end - at);
        const float* audio = SourceFrames(source, at, frames, context.block);
        if (marks) {
            marks->Analyse({audio, static_cast<size_t>(frames) * source.channels}, frames, source.channels == 1, start);
            records.Append(marks->Marks());
        }
        OnsetBlock b;
        b.input = source.channels == 1 ? OnsetInput::kScaledMono : OnsetInput::kScaledStereo;
        b.floats = audio;
        b.frames = frames;
        b.followingFrames = std::clamp(end - at - b.frames, 0, n);
        // The audio pointer above may lie in the block buffer, so the following frames go into the
        // other one.
        b.followingFloats = SourceFrames(source, at + frames, b.followingFrames, context.followingBlock);
        b.onsets = context.onsetRing.data();
        b.firstBlock = block == 0;
        b.end = end - start;
        b.keepGoing = &context.continueRun;
        // The detector reports beats from the start of the range, the markers lie in the sample: a
        // beat at 5000 in a range from 44100 becomes a marker at 49100.
        b.addBeat = [&](int32_t p) { AddProjectBeatMarker(target, start + p, kBeatsInMarkerList); };
        if (context.detector.ProcessBlock(b))
            break;
        if (UpdateProgress(block, true))
            context.continueRun = 0;
        NoticeEscape(context);
    }
    EndProgress();
}

} // namespace

// Settles the range, then runs one of three jobs: beat markers, the tempo estimation when the
// strict flag is set, or beat placement for a known tempo. Returns false if the source cannot be
// opened or the run was stopped.
bool AnalyseRange(TempoStretchContext& context, ProjektInfo* source, ProjektInfo* target, AnalysisType type,
                  const int32_t* start, const int32_t* end, bool limit)
{
    const ProjectBlockReader reader(source);
    if (!reader.Open())
        return false;
    const AnalysisSource& audio = reader.Source();
    int32_t from = start ? std::max(*start, 0) : 0;
    int32_t to = end ? std::min(*end, audio.length) : audio.length;
    if (type == AnalysisType::kMarkedRange) {
        from = std::clamp(source->RangeInfo.ri_Left, 0, audio.length);
        // A right mark before the left one gives an empty range, which RunAnalysis declines. The
        // limit cuts longer ranges to 50 seconds: from 100000 at 44100 Hz, the end is at most
        // 2305000.
        to = std::clamp(source->RangeInfo.ri_Right, from, audio.length);
        if (limit)
            to = std::min(to, from + kLimitSeconds * audio.sampleRate);
    }
    // Clears the whole target first, even past the end of the audio, then goes on as a beat marker
    // run. Without a target the type stays, and the tempo branches below take it.
    if (type == AnalysisType::kWholeSample && target) {
        DeleteCursorEntriesInRange(target, 0, INT32_MAX, nullptr, true);
        type = AnalysisType::kBeatMarkers;
    }
    if (type == AnalysisType::kBeatMarkers && target) {
        // Old markers go before the two that bound the range are added, or those would be deleted
        // with them.
        DeleteCursorEntriesInRange(target, 0, audio.length, nullptr, true);
        AddProjectBeatMarker(target, from, kBeatsInMarkerList);
        AddProjectBeatMarker(target, to, kBeatsInMarkerList);
    }
    context.busy = 1;
    context.continueRun = 1;
    if (type == AnalysisType::kBeatMarkers) {
        if (target)
            BeatMarkerPass(context, audio, target, from, to);
    } else if (context.strict) {
        AnalyseRangeTempo(context, audio, from, to);
    } else {
        // The tempo is known: the beats are placed from where the analysis
        // that found it counted.
        if (context.runStart < from || context.runStart >= to)
            context.runStart = from;
        // With a range from 44100 to 500000, a run start of 149000 is kept, so the known anchors,
        // counted from it, still fit.
        RunAnalysis(context, audio, context.runStart, to, AnalysisPass::kMain);
    }
    // Read before the flag is raised again for the next run, which would hide the stop.
    const bool cancelled = !context.continueRun;
    context.busy = 0;
    context.continueRun = 1;
    if (target && !cancelled)
        target->pi_BeatMarkerCount = CountBeatMarkers(target, 0);
    context.block = {};
    context.followingBlock = {};
    return !cancelled;
}

// Estimates the tempo of at most 50 seconds of the marked range. The strict flag selects that
// branch of AnalyseRange and has to be set before the reset copies it. A stopped or failed run
// leaves the result untouched.
bool AnalyseForWizard(TempoStretchContext& context, ProjektInfo* project, float keptTempo, WizardAnalysis& result)
{
    context.strict = 1;
    context.firstBeat = result.firstBeat;
    ResetAnalysisOnly(context, project && project->pi_Periods > 0 ? project->pi_Periods : 44100);
    if (!AnalyseRange(context, project, project, AnalysisType::kMarkedRange, nullptr, nullptr, true))
        return false;
    TakeWizardResult(context, keptTempo, result);
    return true;
}

// Turns the state of the last analysis into the wizard's result and can be called again after the
// dialog chose another alternative. It changes the context too: the chosen alternative becomes the
// main one.
void TakeWizardResult(TempoStretchContext& context, float keptTempo, WizardAnalysis& result)
{
    const TempoEstimation& e = context.estimation;
    const TempoResult& r = e.result;
    // Saved first, because the result is cleared on the next line.
    const int32_t chosenAlternative = result.alternative;
    result = WizardAnalysis{.firstBeat = context.firstBeat};
    result.tempo = r.finalTempo;
    result.bestAnchor = r.bestAnchor;
    result.finalAnchor = r.finalAnchor;
    result.key = context.known.hint;
    const int32_t main = FindMainTrack(e, r.finalTempo, r.bestAnchor);
    if (result.tempo == 0) {
        // The kept tempo, from where the main track's beats and bars lie.
        result.status = WizardAnalysis::kKeptTempo;
        result.tempo = keptTempo;
        if (main >= 0) {
            result.bestAnchor = result.finalAnchor = e.tracks[static_cast<size_t>(main)].anchorPosition;
            if (PhaseTracks::IsPhaseTrack(main))
                result.barStart = context.phases[main].barShift;
        }
    }
    // Neither an estimated nor a kept tempo: the wizard gets 120 BPM and a status that says so.
    if (result.tempo == 0) {
        result.status = WizardAnalysis::kNoTempo;
        result.tempo = kNoTempoFallback;
    }
    // The alternatives of the tempo the wizard shows.
    if (result.tempo != r.finalTempo) {
        // The alternatives already built belong to the final tempo, so they are rebuilt only when
        // another is shown, such as a kept 96 BPM after an estimate of 0.
        const float score = main >= 0 ? e.tracks[static_cast<size_t>(main)].score : 0;
        BuildTempoAlternatives(context.alternatives, e, result.tempo, result.bestAnchor, score, main);
        context.phases.MarkBestBarTracks(e, context.alternatives);
    }
    // The alternative the dialog chose (else the main one) becomes the main
    // one; its chosen phase gives the anchors and the key.
    TempoAlternatives& a = context.alternatives;
    // An index outside the slots in use falls back to the main one: with two alternatives, 0 and 1
    // are accepted and 2 is not.
    const int32_t named = chosenAlternative >= 0 && chosenAlternative < a.count ? chosenAlternative : a.mainIndex;
    if (named >= 0) {
        a.mainIndex = named;
        const TempoAlternative& slot = a.slots[static_cast<size_t>(named)];
        result.chosenEntry = slot.chosenEntry;
        // Without a chosen entry the anchors and key set above stay.
        if (slot.chosenEntry >= 0) {
            const PhaseEntry& entry = slot.entries[static_cast<size_t>(slot.chosenEntry)];
            result.bestAnchor = entry.anchor;
            result.finalAnchor = entry.adjustedAnchor;
            result.key = entry.barHint;
        }
    }
}

// Places the beats of a tempo found before, over the whole marked range without the 50 second
// limit. With the strict flag at 0, AnalyseRange keeps the earlier run start and lets the phase
// tracks emit. Without a chosen phase it returns true with a status and runs nothing.
bool AnalyseWithKnownTempo(TempoStretchContext& context, ProjektInfo* project, WizardAnalysis& result,
                           WizardBeats* beats)
{
    context.strict = 0;
    ResetAnalysisOnly(context, project && project->pi_Periods > 0 ? project->pi_Periods : 44100);
    if (result.chosenEntry == TempoAlternative::kNone) {
        result.status = WizardAnalysis::kNoPhase;
        return true;
    }
    context.known = KnownTempo{result.tempo, result.bestAnchor, result.finalAnchor};
    // Set after the reset above, which also resets the phase tracks.
    context.phases.beatAnchor = context.phases.referencePosition = result.bestAnchor;
    context.phases.wizard = beats;
    const bool done = AnalyseRange(context, project, project, AnalysisType::kMarkedRange, nullptr, nullptr, false);
    // The beats belong to the caller, so the pointer is dropped after the run, finished or
    // stopped.
    context.phases.wizard = nullptr;
    return done;
}
