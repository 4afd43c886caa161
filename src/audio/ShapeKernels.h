// The gain laws an object region goes through on its way into the track
// buffer (volume curve ramp or level, fade, fixed gain, balance) and the
// fused pass that applies them all while widening 16-bit stereo source
// data: one read of the source and one write of the target per value
// instead of a pass per law.
//
// Every law gives exactly the value, bit for bit, that the separate
// in-place kernels (ApplyGainRamp, the quadratic fade, ApplyGain,
// AddStereoFloat) give: the fused pass may stand in for them.
#pragma once

#include <cstdint>

// ApplyGainRamp's gains: value i of a ramp of `elements` values is scaled
// by about g + step i. Through the whole chunks of 64 values from the ramp's
// start, eight gains g + step c + step l (c the chunk's first value,
// l = 0..7) are stepped together by 8 step, one add per eight values, and
// set again at the next chunk so that rounding does not build up; the
// values after the last whole chunk take g + step i. Every vector width
// makes those same adds, so all give the same numbers.
struct GainRampLaw {
    float g = 0.0f;
    float step = 0.0f;
    int32_t elements = 0;
};
GainRampLaw MakeGainRampLaw(int32_t elements, float levelFrom, float levelTo, float multiplier);
// One value's gain, the adds made one at a time.
float RampGainAt(const GainRampLaw& law, int32_t i);
// Scales values 0..law.elements of p by the ramp (ApplyGainRamp's loop).
void ScaleByGainRamp(float* p, const GainRampLaw& law);

// The quadratic fade: value x of the faded block is scaled by
// gain + x step + halfL x (x - 1).
struct QuadraticFadeLaw {
    float gain = 0.0f;
    float step = 0.0f;
    float halfL = 0.0f;
};
QuadraticFadeLaw MakeQuadraticFadeLaw(float a, float b, int shape, int32_t fadeElements, int32_t e);
inline float QuadraticFadeAt(const QuadraticFadeLaw& law, float x)
{
    return law.gain + x * law.step + law.halfL * x * (x - 1.0f);
}
// Scales values 0..elements of p by the fade (the quadratic fade's loop).
void ScaleByQuadraticFade(float* p, int32_t elements, const QuadraticFadeLaw& law);

// ApplyGain's factor on the scale 0..65535 as a multiplier (65535: none).
inline bool GainFactorActs(float factor) { return factor != 65535.0f; }
inline float GainOfFactor(float factor) { return factor * 1.5259022e-05f; }

// The laws of one stretch of a region. Element indices count values from
// the region's first value (even: left, odd: right).
struct RegionGainLaws {
    enum class Volume { None, Level, Ramp };
    Volume volume = Volume::None;
    float level = 1.0f;     // Volume::Level
    GainRampLaw ramp;       // Volume::Ramp
    int32_t rampOrigin = 0; // element of the ramp's value 0
    bool fade = false;
    QuadraticFadeLaw fadeLaw;
    int32_t fadeOrigin = 0; // element of the fade's value 0
    bool fixed = false;     // a fixed gain after the fade
    float fixedGain = 1.0f;
    bool store = false; // overwrite the target, else add to it
    // Left and right weighed last, frame k from weighOrigin by
    // left + leftStep k and right + rightStep k: a fixed balance (steps 0)
    // or a stretch of the pan curve (PanRampAdd's line).
    bool weighed = false;
    float left = 1.0f, leftStep = 0.0f;
    float right = 1.0f, rightStep = 0.0f;
    int32_t weighOrigin = 0; // element of frame 0, even
};

// True where the fused pass runs vectorised on this processor.
bool FusedShapingAvailable();
// Widens count values of 16-bit stereo source (source[k] is element
// first + k) and stores or adds them, shaped by the laws, into target[k].
// Source and target do not overlap.
void ShapeStereo16Into(const int16_t* source, float* target, int32_t first, int32_t count, const RegionGainLaws& laws);
