/*
 * Renders the audio of wave projects offline to a new length, pitch or rate by pulling tracks
 * through the tempo effects. Both entry points share one path: source tracks are read into float
 * frames, a callback renders them, the result goes to the target track at the same index, and
 * FinishTarget then brings length, markers, rate and tempo into line. StretchSampleToTempo chooses
 * a method per 16-bit sample through StretchJob and may cut the audio at markers, while
 * RenderTempoPitch sends whole tracks through one container effect. Slicing reads the target's
 * markers at their source positions, so markers must not be scaled before the rendering is done.
 */
#include "audiofx/TempoRendering.h"

#include "audio/SamplePages.h"
#include "audio/VPointer.h"
#include "audio/WaveFile.h"
#include "audiofx/Converters.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/TempoSettings.h"
#include "audiofx/WaveProcessing.h"
#include "core/Logger.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <strings.h>
#include <vector>

namespace {

// Absolute tolerance shared by the two ratios and the semitones: a tempo of 1.0000005 counts as
// unchanged.
constexpr double kNear = 1e-6;
// Above this a stretch is not attempted.
constexpr double kLargestStretch = 250.0;

bool IsNear(double value, double to) { return std::fabs(value - to) <= kNear; }

// A sample's values as floats in its own scale.
struct Frames {
    // 1 or 2 after ReadFrames. Count divides by it, so it must not become 0.
    int channels = 2;
    // Interleaved, so the size is frames times channels.
    std::vector<float> values;
    int64_t Count() const { return static_cast<int64_t>(values.size()) / channels; }
};

// si_Size counts single values over the channels, not frames, so one read per value fills the
// interleaved buffer. An empty sample succeeds with no values and so keeps its place in the track
// order.
bool ReadFrames(SampleInfo* sample, Frames& frames)
{
    // A channel count other than 1 is taken as stereo, the same choice FinishTarget makes when it
    // turns si_Size into frames.
    frames.channels = sample->si_Channels == 1 ? 1 : 2;
    frames.values.resize(static_cast<size_t>(std::max<int64_t>(0, sample->si_Size)));
    if (frames.values.empty())
        return true;
    VPointer* reader = CreateVPointerForSample(sample, 0, VP_READ, __FILE__, __LINE__);
    if (!reader)
        return false;
    for (float& v : frames.values)
        v = ReadSampleAsFloat(reader);
    FreeVPointer(reader, __FILE__, __LINE__);
    return true;
}

// The sample takes the values' length; its overview follows the writing.
bool WriteFrames(ProjektInfo* project, SampleInfo* sample, const std::vector<float>& values)
{
    // Resized before the writer is opened, because the loop below writes exactly values.size()
    // values from position 0.
    if (!SetSampleSize(project, sample, static_cast<int64_t>(values.size())))
        return false;
    if (values.empty())
        return true;
    VPointer* writer = CreateVPointerForSample(sample, 0, VP_WRITE | VP_OVERVIEW, __FILE__, __LINE__);
    if (!writer)
        return false;
    for (float v : values)
        WriteSampleFromFloatRounded(writer, v);
    FreeVPointer(writer, __FILE__, __LINE__);
    return true;
}

// Start and end markers only frame the sample, so they neither cut it nor move when markers are
// scaled. A beat is recognised by its name and not by its type, and case is ignored.
bool IsSliceMarker(const MarkerListEntry* marker, bool beatsOnly)
{
    if (marker->mle_Type == MARKER_START || marker->mle_Type == MARKER_END)
        return false;
    return !beatsOnly || strcasecmp(marker->mle_Name, "Beat") == 0;
}

// The marker positions strictly inside the sample, ascending.
std::vector<int64_t> SlicePoints(ProjektInfo* project, int64_t frames, bool beatsOnly)
{
    // The set sorts the positions and merges markers that share one, which would otherwise give
    // slices of zero length. Position 0 and the end are left out because RenderSliced adds those
    // edges itself.
    std::set<int64_t> points;
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m))
        if (IsSliceMarker(m, beatsOnly) && m->mle_StartSample > 0 && m->mle_StartSample < frames)
            points.insert(m->mle_StartSample);
    return {points.begin(), points.end()};
}

// The source frames a rendering effect pulls: [next, end) of the input,
// silence after it.
struct PulledFrames {
    // Not owned: the frames must stay alive for as long as the effect pulls.
    const Frames* in;
    int64_t next = 0;
    int64_t end = 0;
};

// Writes length / 8 stereo frames, 8 bytes being two floats, and moves next on so that the
// following call carries on there. A request beyond end gets zeros and not the audio of the
// neighbouring slice.
int FillFromFrames(AEOwnerDataHolder* holder)
{
    auto* pulled = static_cast<PulledFrames*>(holder->ownerData->data);
    auto* out = static_cast<float*>(holder->target);
    const Frames& in = *pulled->in;
    // A mono input feeds both sides: for c = 1 the channel index is min(1, 0) = 0.
    for (int32_t i = 0; i < holder->length / 8; ++i, ++pulled->next)
        for (int c = 0; c < 2; ++c)
            out[2 * i + c] =
                pulled->next < pulled->end
                    ? in.values[static_cast<size_t>(pulled->next * in.channels + std::min(c, in.channels - 1))]
                    : 0.0f;
    return 1;
}

// The effect over frames [from, to) of the input into `count` frames of the
// input's channels, appended to `out`.
bool RenderThroughEffect(CAudioEffect* effect, const AFXPlaySpec& playSpec, const Frames& in, int64_t from, int64_t to,
                         int64_t count, std::vector<float>& out)
{
    // Both properties get stereo float, even for mono input: the fill callback writes two floats
    // per frame and the block below is read the same way.
    effect->SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
    effect->SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
    // The effect reaches this and the owner record through the pointer handed over below, so both
    // must stay alive until the last block is pulled.
    PulledFrames pulled{&in, from, to};
    AEOwnerData owner;
    owner.data = &pulled;
    // The input is attached before the first block is asked for. If one of these steps fails, out
    // has not been touched yet.
    if (effect->GlobalPlayStart(&playSpec) < 0 || effect->SetAsynchronFillFunction(&owner, 0, &FillFromFrames) != 0 ||
        effect->LocalPlayStart(0) < 0)
        return false;
    constexpr int32_t kBlock = 4096;
    std::vector<float> block(2 * kBlock);
    const size_t start = out.size();
    // Sized by the wanted count up front, so the appended length is exact and frames that a failed
    // block leaves unwritten stay zero.
    out.resize(start + static_cast<size_t>(std::max<int64_t>(0, count)) * in.channels);
    bool ok = true;
    for (int64_t at = 0; ok && at < count; at += kBlock) {
        // The last block may be shorter: a count of 10000 runs as 4096, 4096 and 1808 frames. The
        // effect is given the size in bytes, 8 per stereo frame.
        const auto n = static_cast<int32_t>(std::min<int64_t>(kBlock, count - at));
        ok = effect->DoAsynchronEffect(block.data(), n * 8) >= 0;
        // The block is stereo in either case; for a mono input just the left float of each pair is
        // kept.
        for (int32_t i = 0; ok && i < n; ++i)
            for (int c = 0; c < in.channels; ++c)
                out[start + static_cast<size_t>((at + i) * in.channels + c)] = block[2 * static_cast<size_t>(i) + c];
    }
    effect->LocalPlayStop();
    effect->GlobalPlayStop();
    return ok;
}

// Frames [from, to) of the input to `count` frames through the stretch
// engine: stretched with the pitch kept or, for a rate conversion, resampled.
bool Render(const Frames& in, int64_t from, int64_t to, int64_t count, bool resample, int32_t rate,
            std::vector<float>& out)
{
    // Nothing to make is a success. It must also be caught here because the tempo below divides by
    // count.
    if (count <= 0)
        return true;
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(rate);
    CTempoPitchEff* effect = resample ? new CResampleEff(&playSpec, 149) : new CTempoPitchEff(&playSpec);
    // Tempo is input length over output length: 48000 frames rendered to 96000 give 0.5, half
    // speed. The effect then uses up the range just as the output is full.
    effect->SetParameterValueById(CTempoPitchEff::kTempo,
                                  static_cast<float>(static_cast<double>(to - from) / static_cast<double>(count)));
    effect->SetParameterValueById(CTempoPitchEff::kMode, 1.0f);
    effect->SwitchOn(true);
    const bool ok = RenderThroughEffect(effect, playSpec, in, from, to, count, out);
    effect->Release();
    return ok;
}

// A sample in slices between the points: each slice stretched on its own,
// so that every point lands at its position times the factor.
std::vector<float> RenderSliced(const Frames& in, double factor, const std::vector<int64_t>& points, int32_t rate)
{
    // Points 1000 and 3000 in 5000 frames give the edges 0, 1000, 3000, 5000 and so three slices.
    std::vector<int64_t> edges{0};
    edges.insert(edges.end(), points.begin(), points.end());
    edges.push_back(in.Count());
    std::vector<float> out;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        // The edges are rounded, not the slice lengths, so rounding errors do not add up. Edges 0,
        // 333 and 667 at a factor of 1.5 land on 0, 500 and 1001, which makes slices of 500 and
        // 501 frames.
        const auto from = std::llround(edges[i] * factor), to = std::llround(edges[i + 1] * factor);
        Render(in, edges[i], edges[i + 1], to - from, false, rate, out);
    }
    return out;
}

// The first frame of the window that reaches half of its loudest.
int32_t OnsetIn(const Frames& in, int64_t from, int32_t window)
{
    // The window must lie wholly inside the frames; FindBeats ensures this by measuring full
    // windows.
    auto level = [&](int64_t frame) {
        float sum = 0.0f;
        for (int c = 0; c < in.channels; ++c)
            sum += std::fabs(in.values[static_cast<size_t>(frame * in.channels + c)]);
        return sum;
    };
    float loudest = 0.0f;
    for (int64_t f = from; f < from + window; ++f)
        loudest = std::max(loudest, level(f));
    // The search ends on the window's last frame at the latest. In a silent window loudest is 0,
    // no level lies below it, and the first frame is taken.
    int64_t f = from;
    while (f + 1 < from + window && level(f) < loudest / 2)
        ++f;
    return static_cast<int32_t>(f);
}

// Onsets of the summed channels, as "Beat" markers of the target: a 10 ms
// window whose energy is more than twice that of the 80 ms before it, at
// least 100 ms after the last onset.
void FindBeats(const Frames& in, ProjektInfo* target, int32_t rate)
{
    // 441 frames at 44100 Hz. The lower limit of 1 keeps the loop below moving for very low rates.
    const int32_t window = std::max(1, rate / 100);
    std::vector<double> energy;
    for (int64_t at = 0; at + window <= in.Count(); at += window) {
        double sum = 0.0;
        for (int64_t i = at * in.channels; i < (at + window) * in.channels; ++i)
            sum += static_cast<double>(in.values[static_cast<size_t>(i)]) * in.values[static_cast<size_t>(i)];
        energy.push_back(sum / window);
    }
    constexpr size_t kHistory = 8;
    // 0 stands for no onset yet. It cannot be mistaken for a window, since the search starts at
    // window 8.
    size_t last = 0;
    for (size_t w = kHistory; w < energy.size(); ++w) {
        double before = 0.0;
        for (size_t k = w - kHistory; k < w; ++k)
            before += energy[k];
        before /= kHistory;
        // After digital silence before is 0, and the fixed 1e-3 is the bar that remains. Ten
        // windows of 10 ms keep onsets apart: after one in window 20 the next can come in window
        // 30.
        if (energy[w] > 2.0 * before + 1e-3 && (last == 0 || w - last >= 10)) {
            MarkerPlacement placement;
            placement.mp_Position = placement.mp_Position2 = OnsetIn(in, static_cast<int64_t>(w) * window, window);
            placement.mp_Name = "Beat";
            NewCursorEntry(target, MARKER_BEAT, &placement, nullptr);
            last = w;
        }
    }
}

// One sample through the method choice of a time-stretch; 0 when no method
// applies (the caller then stretches plainly).
class StretchJob {
public:
    StretchJob(ProjektInfo* source, ProjektInfo* target, const Frames& in, double factor)
        : source_(source), target_(target), in_(in), factor_(factor)
    {
    }

    // Try gives 0 when the markers do not allow a method, and Run then moves to the next.
    // Preferences 0 and 1 want slices: first by the markers present, then by beats found in the
    // audio. The standard stretch needs no markers and closes the sequence, so a result is there
    // at the end.
    int Run()
    {
        const int preferred = source_->pi_Pako.pako_TsAlgoInfo & 0xFF;
        const bool beatBit = (source_->pi_Pako.pako_TsAlgoInfo & 0x200) != 0;
        int made = 0;
        std::vector<MarkerListEntry*> saved;
        const bool sliced = preferred == 0 || preferred == 1;
        if (sliced && !beatBit) {
            // Taken before the beat finder can add markers, since RestoreMarkers deletes whatever
            // is not in this list.
            saved = Markers();
            made = Try(preferred == 0 ? STRETCH_BEATS : STRETCH_MARKER_SLICES);
        } else if (sliced) {
            // With the 0x200 bit set the outcome is stored in the source: 5 for beats, 2 for
            // standard. A later track of the same source then starts from that preference.
            if ((made = Try(STRETCH_BEATS)) != 0)
                SetPreferred(5);
            else if ((made = Try(STRETCH_STANDARD)) != 0)
                SetPreferred(2);
        }
        if (!made && sliced) {
            // Two beat points are the least a beat stretch accepts, so existing ones are used when
            // there are enough.
            if (SlicePoints(target_, in_.Count(), true).size() < 2)
                FindBeats(in_, target_, source_->pi_Periods);
            made = Try(STRETCH_BEATS);
        }
        // The slice points have been read by now. The temporary markers must go before
        // FinishTarget scales and saves the target's markers.
        if (sliced && !beatBit)
            RestoreMarkers(saved);
        if (!made) {
            // Looked up for 2 to 5 alone, so the first two entries just keep the index straight: a
            // preference of 4 gives STRETCH_SMOOTH.
            static constexpr int kOfPreferred[] = {
                0, 0, STRETCH_STANDARD, STRETCH_SPEECH, STRETCH_SMOOTH, STRETCH_BEATS};
            const int method = preferred >= 2 && preferred <= 5 ? kOfPreferred[preferred] : 0;
            // So close to the original tempo the methods are not used.
            const bool nearOne = factor_ > 0.9963 && factor_ <= 1.0042;
            // A factor of 1.002 lies in the band and goes to the standard stretch, as does a beat
            // stretch with fewer than two beat markers.
            if (method && !nearOne)
                made = Try(method);
            if (!made)
                made = Try(STRETCH_STANDARD);
        }
        return made;
    }

    std::vector<float> result;

private:
    int Try(int method)
    {
        const bool beats = method == STRETCH_BEATS;
        if (beats || method == STRETCH_MARKER_SLICES) {
            // Target markers cut the source frames. That fits because they stay at source
            // positions until FinishTarget moves them.
            const std::vector<int64_t> points = SlicePoints(target_, in_.Count(), beats);
            // The markers allow a sliced stretch when they cut the sample.
            if (points.size() < (beats ? 2u : 1u))
                return 0;
            result = RenderSliced(in_, factor_, points, source_->pi_Periods);
            return method;
        }
        result.clear();
        Render(in_, 0, in_.Count(), std::llround(in_.Count() * factor_), false, source_->pi_Periods, result);
        return method;
    }
    std::vector<MarkerListEntry*> Markers() const
    {
        std::vector<MarkerListEntry*> all;
        for (auto* m = FirstEntry<MarkerListEntry>(&target_->pi_CursorList); m; m = NextEntry(m))
            all.push_back(m);
        return all;
    }
    // Markers the beat finder added go again.
    void RestoreMarkers(const std::vector<MarkerListEntry*>& saved)
    {
        // Markers() returns a copied list of pointers, so deleting entries does not disturb this
        // walk. The comparison is by address, so a "Beat" marker that was there before stays.
        for (MarkerListEntry* m : Markers())
            if (std::find(saved.begin(), saved.end(), m) == saved.end())
                DeleteCursorEntry(target_, m);
    }
    void SetPreferred(int method)
    {
        // Replaces the low byte and keeps the higher bits, the 0x200 bit among them.
        source_->pi_Pako.pako_TsAlgoInfo = (source_->pi_Pako.pako_TsAlgoInfo & ~0xFF) | method;
    }

    ProjektInfo* source_;
    ProjektInfo* target_;
    // A reference: the job must not outlive the frames it was made with.
    const Frames& in_;
    double factor_;
};

// Rounds just as RenderSliced rounds its edges, so a marker used as a slice point lands on the
// first frame of its slice.
void ScaleMarkers(ProjektInfo* project, double factor)
{
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m))
        if (IsSliceMarker(m, false))
            m->mle_StartSample = static_cast<int32_t>(std::lround(m->mle_StartSample * factor));
}

// Start and end markers do not count, so a target that has just those still receives the source's
// markers.
bool HasMarkers(ProjektInfo* project)
{
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m))
        if (IsSliceMarker(m, false))
            return true;
    return false;
}

// The target's markers, rate and tempo after a rendering of the factor.
void FinishTarget(ProjektInfo* source, ProjektInfo* target, double factor, bool rate, bool tempo)
{
    int64_t longest = 0;
    for (SampleInfo* s : TracksOf(target))
        longest = std::max<int64_t>(longest, s->si_Size / (s->si_Channels == 1 ? 1 : 2));
    target->pi_Size = static_cast<int32_t>(longest);
    if (factor != 1.0)
        ScaleMarkers(target, factor);
    // The factor is new rate over old rate here: 44100 at a factor of 0.5 becomes 22050.
    if (rate)
        target->pi_Periods = static_cast<int32_t>(std::lround(source->pi_Periods * factor));
    // Only a target without an initial tempo gets one, from its own sample tempo first and then
    // the source's. A 125 BPM sample stretched by 1.25 is stored as 100: longer means slower.
    if (tempo && target->pi_BPMInitial < 2.0) {
        const double t = SampleTempoOf(target) >= 2.0 ? SampleTempoOf(target) : SampleTempoOf(source);
        if (t >= 2.0)
            target->pi_BPMInitial = t / factor;
    }
    MarkProjektChanged(target, __FILE__, __LINE__);
    target->pi_ChangeCount = source->pi_ChangeCount + 1;
    WriteAllPagesForProject(target);
    SaveWaveProjektHeader(target);
}

// Each source sample with the target sample at its place, read before any
// is written (source and target may be one project).
template <typename RenderOne>
bool RenderSamples(ProjektInfo* source, ProjektInfo* target, RenderOne renderOne)
{
    std::vector<Frames> inputs;
    for (SampleInfo* s : TracksOf(source)) {
        inputs.emplace_back();
        if (!ReadFrames(s, inputs.back()))
            return false;
    }
    // Tracks are paired by order and surplus ones on either side are left alone. When a later
    // track fails, the earlier ones have already been rewritten.
    size_t i = 0;
    bool any = false;
    for (SampleInfo* t : TracksOf(target)) {
        if (i >= inputs.size())
            break;
        std::vector<float> out;
        if (!renderOne(inputs[i++], t, out) || !WriteFrames(target, t, out))
            return false;
        any = true;
    }
    return any;
}

} // namespace

namespace {

// Indexed by code 1 to 8, with a filler at 0. The values differ from one another, so
// StretchMethodOfModeValue can search the table backwards.
constexpr int kModeValues[] = {-1, 2, 1, 5, 4, 3, 6, 8, 9};

} // namespace

// Code 1 gives mode 2 and code 3 gives mode 5.
int MapStretchAlgorithm(int code) { return code >= 1 && code <= 8 ? kModeValues[code] : -1; }

int StretchMethodOfModeValue(int value)
{
    for (int code = 1; code <= 8; ++code)
        if (kModeValues[code] == value)
            return code;
    return STRETCH_STANDARD;
}

bool StretchSampleToTempo(ProjektInfo* source, ProjektInfo* target, StretchRequest* request, bool setRate)
{
    if (!IsWaveProject(source) || !IsWaveProject(target) || !request)
        return false;
    // Copied first, because slicing takes its points from the target. Markers already there are
    // taken to sit at source positions.
    if (source != target && !HasMarkers(target))
        CopyMarkersShifted(source, target, 0, 0);
    double factor = request->factor;
    request->status = 0;
    const bool stretch = request->command == COMMAND_TIME_STRETCH;
    if (request->command != COMMAND_RESAMPLE && SampleTempoOf(source) < 2.0)
        factor = 1.0;
    // Written as a negated comparison so that NaN is refused too. The upper limit applies to
    // stretches but not to rate conversions.
    if (!(factor > 0.0) || (stretch && factor > kLargestStretch))
        return false;
    // A request refused by the factor check keeps 0. From here the status is 2, and the return
    // value tells whether the rendering worked.
    request->status = 2;
    request->method = STRETCH_PLAIN;
    const bool ok = RenderSamples(source, target, [&](const Frames& in, SampleInfo* t, std::vector<float>& out) {
        // With several tracks, request->method ends as the method of the last one that went
        // through a job.
        if (stretch && t->si_BytesPerSample == 2) {
            StretchJob job(source, target, in, factor);
            if (const int method = job.Run()) {
                request->method = method;
                out = std::move(job.result);
                return true;
            }
        }
        // Rate conversion, 8-bit data: track by track.
        return Render(in, 0, in.Count(), std::llround(in.Count() * factor), !stretch, source->pi_Periods, out);
    });
    if (!ok)
        return false;
    FinishTarget(source, target, factor, !stretch && setRate, stretch);
    return true;
}

bool RenderTempoPitch(ProjektInfo* source, ProjektInfo* target, double tempo, double pitch, double resample)
{
    if (!IsWaveProject(source) || !IsWaveProject(target))
        return false;
    // T, P and R tell which changes are really asked for. For both ratios 0 as well as 1 means
    // none, so a caller can pass 0 for the one it does not use.
    const bool T = !IsNear(tempo, 0.0) && !IsNear(tempo, 1.0), P = !IsNear(pitch, 0.0),
               R = !IsNear(resample, 0.0) && !IsNear(resample, 1.0);
    if ((!T && !P && !R) || (R && (T || P)))
        return false;
    // A rate ratio of 2 makes twice as many frames, so the speed is 0.5. A pitch change with tempo
    // 0 runs at speed 1 and keeps the length.
    const double speed = R ? 1.0 / resample : (IsNear(tempo, 0.0) ? 1.0 : tempo);
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(source->pi_Periods);
    auto* container = dynamic_cast<CTspsResContainer*>(CreateAudioEffect(150, &playSpec, 0, nullptr));
    if (!container)
        return false;
    TempoPitchResampleSwitch stages(container);
    stages.SetStageParameter(TempoPitchResampleSwitch::kTimeStretch, CTempoPitchEff::kMode, 1.0f,
                             TempoPitchResampleSwitch::kEnsureOn, 1);
    if (R)
        stages.SelectResample();
    else
        stages.SelectTempoPitch();
    CAudioEffect* member = stages.GetActiveStage();
    if (!member) {
        container->Release();
        return false;
    }
    stages.SetStageParameter(TempoPitchResampleSwitch::kActive, CTempoPitchEff::kPitch,
                             R ? 0.0f : static_cast<float>(pitch), 0, 1);
    stages.SetStageFactor(TempoPitchResampleSwitch::kActive, 1.0 / speed, 0);
    if (!R) {
        // A low byte of 0 leaves the mode alone; a code the table does not know gives mode 1.
        if (const int preferred = source->pi_Pako.pako_TsAlgoInfo & 0xFF) {
            const int value = MapStretchAlgorithm(preferred);
            member->SetParameterValueById(CTempoPitchEff::kMode, static_cast<float>(value < 0 ? 1 : value));
        }
        // Just the number of beats matters here, so INT32_MAX stands in for the length. Beats at
        // the same position count once.
        const bool beats = SlicePoints(target, INT32_MAX, true).size() >= 3;
        member->SetParameterValueById(CTempoPitchEff::kUseBeatMarkers, beats ? 1.0f : 0.0f);
    }
    // One container serves the tracks in turn, with playback started and stopped for each. At
    // tempo 2 a track of 48000 frames becomes 24000.
    const bool ok = RenderSamples(source, target, [&](const Frames& in, SampleInfo*, std::vector<float>& out) {
        return RenderThroughEffect(container, playSpec, in, 0, in.Count(), std::llround(in.Count() / speed), out);
    });
    container->Release();
    if (!ok) {
        TracePrintf("RenderTempoPitch: the rendering failed\n");
        return false;
    }
    // For a pitch change at tempo 0 or 1 the factor is exactly 1.0, so the markers stay where they
    // are.
    FinishTarget(source, target, 1.0 / speed, R, T);
    return true;
}
