#include "audio/FusedRegion.h"

#include "audio/MixHooks.h"
#include "audio/Mixer.h"
#include "audio/MixerChannel.h"
#include "audio/ObjectCurves.h"
#include "audio/ObjectReader.h"
#include "audio/PlayUnit.h"
#include "audio/SamplePages.h"
#include "audio/EffectServices.h"
#include "listeners/ModelServices.h"

#include <algorithm>
#include <vector>

// Memory-resident 16-bit stereo read straight, with nothing between the
// read and the add but the volume curve, the quadratic fades and the gains.
// Anything else (chains, loops, muting, balance, effect curves, paged or
// other formats) takes the kernels one by one.
bool CanFuseObject(PlayState* playState, PlayListEntry* object)
{
    if (!FusedShapingAvailable() || !playState->project)
        return false;
    const SampleInfo* sample = object->ple_SI;
    if (!sample || sample->si_BytesPerSample != 2 || sample->si_Channels != 2 || IsPagedSample(sample))
        return false;
    if (object->ple_DxChain || (object->ple_PlayFlags & PLE_PLAY_SILENT) ||
        (object->ple_Flags & (PLE_MUTED | PLE_LOOP_INIT)))
        return false;
    if (object->ple_Balance != 0.0f)
        return false;
    const EffectServices& effects = GetEffectServices();
    for (int32_t slot = 0; slot < std::min(object->ple_AudioFXCount, 2); ++slot)
        if (object->ple_AudioFX && object->ple_AudioFX[slot] &&
            (slot == 0 ? effects.ReadThroughSourceChain != nullptr : effects.RunObjectOutputChain != nullptr))
            return false;
    const auto& activeCurve = GetModelServices().GetActiveCurve;
    if (!activeCurve)
        return true;
    thread_local std::vector<MixCurvePoint> points; // reused: no allocation per block
    for (int32_t type = CURVE_FILTER_WIDE; type <= CURVE_SEND1; ++type) {
        const bool send = type == CURVE_SEND0 || type == CURVE_SEND1;
        if (send && !GetBusBuffer(type - CURVE_SEND0))
            continue;
        points.clear();
        if (activeCurve(object, type, points) && !points.empty())
            return false;
    }
    return true;
}

namespace {

// The volume curve over a region as stretches of one law each, in order.
struct VolumeStretch {
    int32_t first; // element within the region
    int32_t count;
    RegionGainLaws::Volume volume;
    float level;
    GainRampLaw ramp;
};
constexpr int kMaxVolumeStretches = 16;

// The stretches ApplyObjectCurves would give the volume curve over a region
// of `frames` frames from curve position c0; false when they do not fit the
// plain form (more of them than kept, or out of order).
bool CollectVolumeStretches(PlayListEntry* object, SampleInfo* track, int32_t c0, int32_t frames, float m,
                            VolumeStretch* out, int& count, bool& found)
{
    count = 0;
    bool plain = true;
    int32_t end = 0;
    found = WalkCurveSegments(
        object, track, CURVE_VOLUME, c0, c0 + frames, [&](int32_t start, int32_t stop, int32_t vs, int32_t ve) {
            const int32_t first = (start - c0) * 2;
            const int32_t n = std::min((stop - start) * 2, 2 * frames - first);
            if (n <= 0)
                return;
            if (count == kMaxVolumeStretches || first < end) {
                plain = false;
                return;
            }
            const float qs = (vs + 32768) * 0.25f;
            const float qe = (ve + 32768) * 0.25f;
            VolumeStretch& v = out[count++];
            v.first = first;
            v.count = n;
            v.level = 1.0f;
            if (qs != qe) {
                v.volume = RegionGainLaws::Volume::Ramp;
                v.ramp = MakeGainRampLaw(n, qs, qe, m);
            } else {
                const float factor = m * qs * (1.0f / 16384.0f);
                v.volume = GainFactorActs(factor) ? RegionGainLaws::Volume::Level : RegionGainLaws::Volume::None;
                v.level = GainOfFactor(factor);
            }
            end = first + n;
        });
    return plain;
}

// The pan curve over a region as the stretches ApplyPanCurveAndAdd weighs
// it by, in order; false when they do not fit the plain form.
struct WeighStretch {
    int32_t first; // element within the region
    int32_t count;
    float left, leftStep, right, rightStep;
};
constexpr int kMaxWeighStretches = 16;

bool CollectPanStretches(PlayListEntry* object, SampleInfo* track, int32_t c0, int32_t frames, WeighStretch* out,
                         int& count)
{
    count = 0;
    bool plain = true;
    int32_t end = 0;
    auto ramp = [&](int32_t first, int32_t n, int channel, float g0, float g1) {
        if (n <= 0)
            return;
        if (count == kMaxWeighStretches || 2 * first < end || first + n > frames) {
            plain = false;
            return;
        }
        const float step = (g1 - g0) / static_cast<float>(n);
        WeighStretch& w = out[count++];
        w.first = 2 * first;
        w.count = 2 * n;
        w.left = channel == 0 ? g0 : 1.0f;
        w.leftStep = channel == 0 ? step : 0.0f;
        w.right = channel == 1 ? g0 : 1.0f;
        w.rightStep = channel == 1 ? step : 0.0f;
        end = w.first + w.count;
    };
    ForEachPanRamp(object, track, c0, c0 + frames, ramp);
    return plain;
}

} // namespace

FusedResult ShapeRegionFused(PlayListEntry* object, SampleInfo* track, float* target, int32_t frames, int64_t position,
                             bool curves, bool pan, int32_t c0, float m, RegionGainLaws laws)
{
    VolumeStretch stretches[kMaxVolumeStretches];
    int count = 0;
    bool volumeCurve = false;
    if (curves && !CollectVolumeStretches(object, track, c0, frames, m, stretches, count, volumeCurve))
        return FusedResult::NotPlain;
    WeighStretch weighs[kMaxWeighStretches];
    int weighCount = 0;
    if (pan && !CollectPanStretches(object, track, c0, frames, weighs, weighCount))
        return FusedResult::NotPlain;
    if (volumeCurve)
        laws.fixed = false; // the curve stands in for the fixed gain
    SampleInfo* sample = object->ple_SI;
    const int64_t sp = static_cast<int64_t>(object->ple_StartSample) - object->ple_StartZeit + position;
    int32_t done = 0; // elements of the region read so far
    int k = 0;        // the volume stretch at or after the current piece
    int w = 0;        // the pan stretch at or after it
    const bool ok = ForEachBlockRun(sample, 2 * sp, 2 * frames, [&](const uint8_t* data, int32_t n) {
        const auto* source = reinterpret_cast<const int16_t*>(data);
        const int32_t runEnd = done + n;
        // Walks the run in pieces of one volume law and one weighing each.
        int32_t at = done;
        while (at < runEnd) {
            while (k < count && stretches[k].first + stretches[k].count <= at)
                ++k;
            RegionGainLaws piece = laws;
            int32_t pieceEnd = runEnd;
            if (k < count && stretches[k].first <= at) {
                const VolumeStretch& v = stretches[k];
                piece.volume = v.volume;
                piece.level = v.level;
                piece.ramp = v.ramp;
                piece.rampOrigin = v.first;
                pieceEnd = std::min(pieceEnd, v.first + v.count);
            } else {
                piece.volume = RegionGainLaws::Volume::None;
                if (k < count)
                    pieceEnd = std::min(pieceEnd, stretches[k].first);
            }
            if (pan) {
                while (w < weighCount && weighs[w].first + weighs[w].count <= at)
                    ++w;
                if (w < weighCount && weighs[w].first <= at) {
                    const WeighStretch& p = weighs[w];
                    piece.weighed = true;
                    piece.left = p.left;
                    piece.leftStep = p.leftStep;
                    piece.right = p.right;
                    piece.rightStep = p.rightStep;
                    piece.weighOrigin = p.first;
                    pieceEnd = std::min(pieceEnd, p.first + p.count);
                } else { // outside the pan stretches nothing reaches the track
                    at = std::min(pieceEnd, w < weighCount ? weighs[w].first : runEnd);
                    continue;
                }
            }
            ShapeStereo16Into(source + (at - done), target + at, at, pieceEnd - at, piece);
            at = pieceEnd;
        }
        done = runEnd;
    });
    return ok ? FusedResult::Done : FusedResult::Failed;
}
