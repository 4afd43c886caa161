/*
 * Applies an object's curves to one stretch of its stereo block and feeds the two effect buses.
 * ApplyObjectCurves takes the curve types in ascending order, and WalkCurveSegments hands it the
 * clipped segments with the values at both ends. Volume, filters and drive rewrite the buffer in
 * place, so a later stage hears the earlier ones and the sends take the finished signal. The
 * filters keep their history in the track's mix state, which joins successive segments and blocks.
 */
#include "audio/ObjectCurves.h"

#include "audio/Mixer.h"
#include "audio/MixHooks.h"
#include "audio/MixerChannel.h"
#include "audio/ShapeKernels.h"
#include "platform/win32/Vectorise.h"
#include "listeners/ModelServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Points must come in ascending position, since each closes the segment its predecessor opened.
// With points (0, 0) and (1000, 1000), a time factor of 1 and the window 250 to 500, the visitor
// gets one call: 250, 500, 250, 500. True means that a curve exists, even if no segment was
// visited.
bool WalkCurveSegments(PlayListEntry* object, SampleInfo* track, int32_t type, int32_t from, int32_t to,
                       CurveSegmentVisitor segment)
{
    // Reused between calls: the mixer asks for every curve type of every
    // object in every block, and an allocation each time shows in the mix.
    thread_local std::vector<MixCurvePoint> points;
    // The list is shared by the whole thread, so the visitor must not start another walk: that
    // would clear the points under this one.
    points.clear();
    if (!GetModelServices().GetActiveCurve(object, type, points) || points.empty())
        return false;
    const double f = MixHookTimeFactor(object, 0x200);
    int32_t minValue = track ? track->si_MinValue : 0;
    int32_t maxValue = track ? track->si_MaxValue : 0;
    if (minValue >= maxValue) {
        minValue = -32768;
        maxValue = 32767;
    }
    auto scaled = [&](const MixCurvePoint& p) { return f > 0.0 ? static_cast<int32_t>(p.position / f) : p.position; };
    auto clamp = [&](int32_t v) { return std::clamp(v, minValue, maxValue); };
    // The running value: the point at or before `from` (the first point before all of them).
    int32_t running = clamp(points.front().value);
    for (const MixCurvePoint& p : points)
        if (scaled(p) <= from)
            running = clamp(p.value);
    int64_t w = 0;
    // The product needs 64 bits: a value span of 65535 over 40000 positions already passes the
    // 32-bit range.
    auto interp = [](int64_t x0, int64_t v0, int64_t x1, int64_t v1, int64_t x) {
        return x1 == x0 ? v1 : v0 + (v1 - v0) * (x - x0) / (x1 - x0);
    };
    // The extra round past the last point holds its value up to the window's end.
    for (size_t i = 0; i <= points.size(); ++i) {
        if (w >= to)
            break;
        const bool last = i == points.size();
        const int64_t h = last ? to : scaled(points[i]);
        const int32_t v = last ? running : clamp(points[i].value);
        // Two points at the same position give no segment, only a new running value, so the curve
        // jumps there.
        if (h >= from && h != w) {
            const int64_t start = std::max<int64_t>(w, from);
            const int64_t end = std::min<int64_t>(h, to);
            const int32_t vs = w < from ? static_cast<int32_t>(interp(w, running, h, v, from)) : running;
            const int32_t ve = h > to ? static_cast<int32_t>(interp(w, running, h, v, to)) : v;
            if (end > start)
                segment(static_cast<int32_t>(start), static_cast<int32_t>(end), vs, ve);
        }
        w = h;
        running = v;
    }
    return true;
}

void ApplyGainRamp(float* buffer, int32_t elementIndex, int32_t elements, float levelFrom, float levelTo,
                   float multiplier)
{
    if (elements > 0)
        ScaleByGainRamp(buffer + elementIndex, MakeGainRampLaw(elements, levelFrom, levelTo, multiplier));
}

TEV_VECTOR_CLONES
void AddScaledToBus(float* bus, const float* block, int32_t frames, float factor)
{
    for (int32_t i = 0; i < 2 * frames; ++i)
        bus[i] += block[i] * factor;
}

void AddRampedToBus(SampleInfo* track, float* bus, const float* block, int32_t frames, float qs, float qe)
{
    if (frames <= 0)
        return;
    // The division turns levels into gains from 0 to just under 1. The last frame stops one step
    // short of qe, so a following segment that starts at qe does not repeat it.
    float g = qs * (1.0f / 16384.0f);
    const float step = (qe - qs) * (1.0f / 16384.0f) / static_cast<float>(frames);
    if (track && track->si_Channels == 1) {
        // A mono track's frames carry its one value in both channels (the
        // reader widens it); the value goes into the bus weighed by the track's
        // balance, as the track stage would place it.
        const int32_t p = GetTrackMixState(track)->mixTrack->mt_Pan;
        // The balance only lowers the side turned away from: p = 16384 gives left about 0.5 and
        // right 1, p = -16384 gives left 1 and right 0.5.
        const float gl = p >= 0 ? static_cast<float>(32767 - p) * (1.0f / 32768.0f) : 1.0f;
        const float gr = p >= 0 ? 1.0f : static_cast<float>(p + 32768) * (1.0f / 32768.0f);
        for (int32_t i = 0; i < frames; ++i, g += step) {
            bus[2 * i] += block[2 * i] * gl * g;
            bus[2 * i + 1] += block[2 * i] * gr * g;
        }
        return;
    }
    for (int32_t i = 0; i < frames; ++i, g += step) {
        bus[2 * i] += block[2 * i] * g;
        bus[2 * i + 1] += block[2 * i + 1] * g;
    }
}

void InitResonator(ResonatorState* s, int32_t sampleRate, int32_t frequency, int32_t bandwidth)
{
    // Two-pole resonator: poles at radius r and the centre frequency; the
    // input scale keeps the peak gain near 1.
    const double rate = sampleRate > 0 ? sampleRate : 44100;
    const double r = std::exp(-M_PI * bandwidth / rate);
    // y1 and y2 stay untouched, so the coefficients can change in mid-signal without cutting the
    // filter's history.
    s->frequency = frequency;
    s->bandwidth = bandwidth;
    s->c1 = -2.0 * r * std::cos(2.0 * M_PI * frequency / rate);
    s->c2 = r * r;
    s->scale = 1.0 - r;
}

void RampResonator(ResonatorState* state, float* buffer, int32_t frames, float qs, float qe, int divisor, int stride)
{
    ProjektInfo* playing = MixHookPlayingProject();
    if (frames <= 0 || !playing)
        return;
    const int32_t rate = playing->pi_Periods;
    double e = qs / 16384.0;
    const int32_t hundreds = frames / 100;
    // The frequency moves once per 100 frames: 250 frames make two steps and the last 50 run at
    // qe, while 100 or fewer stay at the start frequency.
    const double de = hundreds > 0 ? (qe / 16384.0 - e) / hundreds : 0.0;
    int32_t remaining = frames;
    for (;;) {
        // Levels 0, 0.5 and 1 give 100, 1000 and 10000 Hz. At 1000 Hz a divisor of 2 makes the
        // bandwidth 500 Hz, and 8 makes it 125 Hz.
        const double f = std::pow(10.0, 2.0 * e + 2.0);
        InitResonator(state, rate, static_cast<int32_t>(f), static_cast<int32_t>(f / divisor));
        const int32_t n = remaining <= 100 ? remaining : 100;
        for (int32_t i = 0; i < n; ++i) {
            float& x = buffer[static_cast<int64_t>(i) * stride];
            const double y = state->scale * x - state->c1 * state->y1 - state->c2 * state->y2;
            state->y2 = state->y1;
            state->y1 = y;
            x = static_cast<float>(y);
        }
        if (remaining <= 100)
            break;
        buffer += 100 * stride;
        remaining -= 100;
        e += de;
    }
}

void RampDrive(float* buffer, int32_t frames, float qs, float qe, int stride)
{
    if (frames <= 0)
        return;
    double a = qs / 16384.0;
    const double step = (qe - qs) / 16384.0 / (frames * 0.01);
    const double threshold = std::pow(10.0, -10.0 * 0.05);
    int32_t remaining = frames;
    while (remaining > 0) {
        // The drive moves on before each block: 400 frames from level 0 to 8192 use 0.125, 0.25,
        // 0.375 and 0.5. At 0 or below the block passes unchanged.
        a += step;
        const int32_t n = remaining <= 100 ? remaining : 100;
        if (a > 0.0) {
            const double g = std::pow(10.0, a);
            const double h = threshold / g;
            for (int32_t i = 0; i < n; ++i) {
                float& x = buffer[static_cast<int64_t>(i) * stride];
                const double s = x > 0 ? 1.0 : -1.0;
                const double l = std::fabs(x);
                // Both branches give the threshold (about 0.316) at the knee h, because sqrt(0.01)
                // - 0.1 is 0. With a = 0.5, g is about 3.16 and h is 0.1: an input of 0.05 becomes
                // 0.158, while 1.0 becomes about 1.216.
                if (l >= h)
                    x = static_cast<float>(s * (a * 0.01 * (std::sqrt((l - h) / (1.0 - h) + 0.01) - 0.1) + threshold +
                                                (100.0 - a) * 0.01 * (l - h)));
                else
                    x = static_cast<float>(s * g * l);
            }
        }
        buffer += 100 * stride;
        remaining -= n;
    }
}

bool ApplyObjectCurves(float* objectBuffer, int32_t elementIndex, int32_t blockFrames, int32_t curveFrom,
                       int32_t curveTo, SampleInfo* track, PlayListEntry* object, bool fadeActive)
{
    const float m = fadeActive ? 65535.0f : static_cast<float>(object->ple_Volume);
    // The object buffer holds stereo frames on every track (a mono track's
    // value in both channels), so the effects and the fused pass see one layout.
    constexpr int u = 2;
    bool volume = false;
    TrackMixState* ts = GetTrackMixState(track);
    for (int32_t type = CURVE_VOLUME; type <= CURVE_SEND1; ++type) {
        float* bus = nullptr;
        if (type == CURVE_SEND0 || type == CURVE_SEND1) {
            bus = GetBusBuffer(type - CURVE_SEND0);
            if (!bus)
                continue;
        }
        const bool found = WalkCurveSegments(
            object, track, type, curveFrom, curveTo, [&](int32_t start, int32_t end, int32_t vs, int32_t ve) {
                // Curve positions count frames, the buffer counts floats: with elementIndex 64,
                // curveFrom 1000 and start 1100, first is 264. The sends use the same index into
                // the bus, so both buffers must share one layout.
                const int32_t first = elementIndex + (start - curveFrom) * u;
                int32_t count = (end - start) * u;
                count = std::min(count, elementIndex + blockFrames * u - first);
                if (count <= 0)
                    return;
                // Curve values -32768, 0 and 32767 become levels 0, 8192 and 16383.75, which are
                // gains of 0, 0.5 and almost 1 once divided by 16384.
                const float qs = (vs + 32768) * 0.25f;
                const float qe = (ve + 32768) * 0.25f;
                const int32_t frames = count / u;
                switch (type) {
                case CURVE_VOLUME:
                    if (qs != qe)
                        ApplyGainRamp(objectBuffer, first, count, qs, qe, m);
                    else
                        ApplyGain(objectBuffer, first, count, m * qs * (1.0f / 16384.0f));
                    break;
                case CURVE_SEND0:
                case CURVE_SEND1:
                    if (qs != qe)
                        AddRampedToBus(track, bus + first, objectBuffer + first, frames, qs, qe);
                    else
                        AddScaledToBus(bus + first, objectBuffer + first, frames, qs * (1.0f / 16384.0f));
                    break;
                case CURVE_FILTER_WIDE:
                case CURVE_FILTER_NARROW:
                    for (int ch = 0; ch < 2; ++ch)
                        RampResonator(&ts->resonators[type - 1][ch], objectBuffer + first + ch, frames, qs, qe,
                                      type == CURVE_FILTER_WIDE ? 2 : 8, u);
                    break;
                case CURVE_DRIVE:
                    for (int ch = 0; ch < 2; ++ch)
                        RampDrive(objectBuffer + first + ch, frames, qs, qe, u);
                    break;
                default: break;
                }
            });
        // On a false return neither a volume curve nor m has been applied to the buffer.
        if (found && type == CURVE_VOLUME)
            volume = true;
    }
    return volume;
}
