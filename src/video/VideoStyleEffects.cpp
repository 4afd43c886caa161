// Stylising and temporal effects: the echo and the motion detection, which
// remember earlier frames of the same object, and the palette, colour
// shift and colour quantize, which restyle a frame's colours.
#include "video/VideoEffectGroups.h"

#include "core/Logger.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "pictures/DibToolkit.h"
#include "video/VideoObjects.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <vector>

namespace {

// Buffers of earlier frames by key (an object, or an object plus one),
// valid for one frame size; a new size frees them all.
class CVideoFrameMemory {
public:
    // Entries live in a list, so a pointer handed out stays valid while others are added;
    // DoMotionDetectFX holds two at once.
    struct Entry {
        const void* key;
        std::vector<BYTE> buffer;
    };
    // Finds the buffer for a key or adds one filled with zeros. isNew is written just on a size
    // change, so the caller sets it to false first. A known key gets its buffer back without a
    // look at bytes, which is why callers compare the buffer's size themselves.
    Entry* GetFrameMemory(const void* key, int32_t width, int32_t height, size_t bytes, bool* isNew)
    {
        if (width != m_width || height != m_height) {
            m_entries.clear();
            m_width = width;
            m_height = height;
            *isNew = true;
        }
        for (Entry& e : m_entries)
            if (e.key == key)
                return &e;
        m_entries.push_back(Entry{key, {}});
        try {
            m_entries.back().buffer.assign(bytes, 0);
        } catch (const std::bad_alloc&) {
            // The entry stays with an empty buffer, so the callers' size test fails and the effect
            // leaves its frames alone until the memory is cleared or the frame size changes.
            TracePrintf("Out of Memory for VideoEcho ...\n");
        }
        return &m_entries.back();
    }
    void Clear()
    {
        m_entries.clear();
        // No frame has this size, so the next request counts as a size change.
        m_width = m_height = -1;
    }

private:
    std::list<Entry> m_entries;
    int32_t m_width = -1, m_height = -1;
};

CVideoFrameMemory& EchoMemory()
{
    static CVideoFrameMemory memory;
    return memory;
}

// The motion and palette object: its memory, the palette's colour ramp and
// the motion settings.
struct MotionPalette {
    CVideoFrameMemory memory;
    // Cap of the stored motion. It lies above the ramp's 767, so a highlight outlasts the motion:
    // at threshold 100 a still pixel falls from 1000 to 900, 800 and 700 and is back on the ramp
    // with the third frame.
    int32_t maximumLevel = 1000;
    int32_t threshold = 300;
    int32_t shift = 5;
    bool keepColour = false;
    BYTE highlight[3] = {255, 255, 255}; // blue, green, red
};
MotionPalette& Motion()
{
    static MotionPalette motion;
    return motion;
}

// The ramp colour of a motion value: black through blue and red to yellow,
// reached sooner for a lower threshold.
void RampColour(int32_t threshold, int32_t o, BYTE* out)
{
    const double t = std::clamp(o * (260.0 - threshold) / (160.0 * 767.0), 0.0, 1.0);
    const double r = std::clamp(t * 3.0 - 1.0, 0.0, 1.0), g = std::clamp(t * 3.0 - 2.0, 0.0, 1.0);
    // The ramp has three equal parts: blue rises up to t = 1/3, then falls while red rises up to
    // 2/3, then green joins red to make yellow.
    const double b = t < 1.0 / 3 ? t * 3.0 : std::max(0.0, 1.0 - (t - 1.0 / 3) * 3.0);
    out[0] = static_cast<BYTE>(std::lround(b * 255));
    out[1] = static_cast<BYTE>(std::lround(g * 255));
    out[2] = static_cast<BYTE>(std::lround(r * 255));
}

// Runs `per` over every pixel (blue, green, red) of the frame with its byte offset in the bits.
template <class Per>
void ForEachPixelAtOffset(const FxFrame& f, Per per)
{
    for (int32_t y = 0; y < f.Height(); ++y) {
        BYTE* p = f.bits + static_cast<ptrdiff_t>(y) * f.Stride();
        for (int32_t x = 0; x < f.Width(); ++x, p += 3)
            per(p, static_cast<size_t>(p - f.bits));
    }
}

template <class Per>
void ForEachColourByte(const FxFrame& f, Per per)
{
    ForEachPixelAtOffset(f, [&](BYTE* p, size_t) {
        p[0] = per(p[0]);
        p[1] = per(p[1]);
        p[2] = per(p[2]);
    });
}

} // namespace

void ResetVideoFrameMemories()
{
    EchoMemory().Clear();
    Motion().memory.Clear();
}

void DoEchoFX(const FxFrame& f, const FxCall& call)
{
    if (!call.object || !call.SwitchedOn(FX_ECHO))
        return;
    EffectTimerScope timer("FX_ECHO", call.requestFlags);
    const int32_t strength = (call.StoredValue(FX_ECHO) + 32768) / 2;
    const size_t bytes = static_cast<size_t>(f.Stride()) * f.Height();
    bool reset = false;
    CVideoFrameMemory::Entry* e = EchoMemory().GetFrameMemory(call.object, f.Width(), f.Height(), bytes, &reset);
    if (!e || e->buffer.size() != bytes)
        return;
    if (reset) {
        // After a size change the memory holds zeros, which would darken the picture, so the frame
        // is just remembered and shown unchanged.
        std::copy(f.bits, f.bits + bytes, e->buffer.begin());
        return;
    }
    // Blue follows the input fastest, red slowest.
    const double factor[3] = {0.9, 0.7, 0.2};
    double x[3];
    // The new frame's share: a stored -32768 gives blue about 0.45 and red 0.1, 32767 gives 0.9
    // and 0.2. A higher value therefore means a shorter echo.
    for (int c = 0; c < 3; ++c)
        x[c] = (strength + 32767) / 65536.0 * factor[c];
    ForEachPixelAtOffset(f, [&](BYTE* p, size_t offset) {
        BYTE* previous = e->buffer.data() + offset;
        const BYTE current[3] = {p[0], p[1], p[2]};
        // A black pixel takes the remembered colour without decay, so a trail over black stands
        // until something brighter passes.
        if (current[0] + current[1] + current[2] > 1) {
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<BYTE>(current[c] * x[c] + previous[c] * (1 - x[c]));
        } else {
            for (int c = 0; c < 3; ++c)
                p[c] = previous[c];
        }
        // The result is stored, not the input, so older frames live on in ever smaller shares.
        for (int c = 0; c < 3; ++c)
            previous[c] = p[c];
    });
}

void DoMotionDetectFX(const FxFrame& f, const FxCall& call)
{
    if (!call.object || !call.SwitchedOn(FX_MOTIONDETECT))
        return;
    EffectTimerScope timer("FX_MOTIONDETECT", call.requestFlags);
    MotionPalette& m = Motion();
    // Stored values from -32768 to 32767 give thresholds from 100 to 181; 160 and up select the
    // direct mode, which colours the plain frame difference and keeps no levels.
    const int32_t threshold = (call.StoredValue(FX_MOTIONDETECT) + 32768) / 800 + 100;
    const size_t bytes = static_cast<size_t>(f.Stride()) * f.Height();
    bool reset = false;
    CVideoFrameMemory::Entry* previous = m.memory.GetFrameMemory(call.object, f.Width(), f.Height(), bytes, &reset);
    if (!previous || previous->buffer.size() != bytes)
        return;
    m.threshold = threshold;
    const bool direct = threshold >= 160;
    m.shift = direct ? 5 : 0;
    CVideoFrameMemory::Entry* levels = nullptr;
    if (!direct) {
        // The address one byte into the object serves as a second key and isn't read through. The
        // size is the same as in the first request, so this call frees nothing and previous stays
        // valid.
        levels = m.memory.GetFrameMemory(static_cast<const BYTE*>(static_cast<const void*>(call.object)) + 1, f.Width(),
                                         f.Height(), bytes * 2, &reset);
        if (!levels || levels->buffer.size() != bytes * 2)
            return;
    }
    ForEachPixelAtOffset(f, [&](BYTE* p, size_t offset) {
        BYTE* old = previous->buffer.data() + offset;
        const int32_t d = std::abs(p[0] - old[0]) + std::abs(p[1] - old[1]) + std::abs(p[2] - old[2]);
        // The input has to be remembered before p is painted over, or the next frame would be
        // compared with ramp colours.
        old[0] = p[0], old[1] = p[1], old[2] = p[2];
        if (direct) {
            RampColour(threshold, d, p);
            return;
        }
        auto* level = reinterpret_cast<uint16_t*>(levels->buffer.data()) + offset;
        // The level gathers differences and leaks the threshold on each frame: at threshold 100 a
        // steady difference of 150 adds 50 a frame and passes 767 on the sixteenth, while a still
        // pixel sinks back to 0.
        int32_t o = std::max(0, d + *level - threshold);
        if (o <= 767) {
            RampColour(threshold, o, p);
            *level = static_cast<uint16_t>(o);
            return;
        }
        o = std::min(o, m.maximumLevel);
        *level = static_cast<uint16_t>(o);
        if (!m.keepColour)
            p[0] = m.highlight[0], p[1] = m.highlight[1], p[2] = m.highlight[2];
    });
}

void DoPaletteFX(const FxFrame& f, const FxCall& call)
{
    if (call.SwitchedOn(FX_PALETTE)) {
        EffectTimerScope timer("FX_PALETTE", call.requestFlags);
        const int32_t level = static_cast<int32_t>((call.StoredValue(FX_PALETTE) + 32768) * 0.002426184481574731);
        // The palette maps brightness onto a colour ring turned by the level.
        BYTE palette[256][3];
        // Entry 0 at level 0 has hue 0 and v 0.25, which makes it (64, 0, 0), a dark blue: black
        // input doesn't stay black.
        for (int i = 0; i < 256; ++i) {
            const double hue = (i / 255.0 + level / 160.0) * 6.0;
            const double v = 0.25 + 0.75 * i / 255.0;
            for (int c = 0; c < 3; ++c) {
                const double h = std::fmod(hue + c * 2.0, 6.0);
                const double k = std::clamp(std::fabs(h - 3.0) - 1.0, 0.0, 1.0);
                palette[i][c] = static_cast<BYTE>(std::lround(k * v * 255));
            }
        }
        ForEachPixelAtOffset(f, [&](BYTE* p, size_t) {
            // The weights add up to 256, so white gives 255 and the index stays inside the table.
            const int y = (p[2] * 77 + p[1] * 150 + p[0] * 29) >> 8;
            p[0] = palette[y][0], p[1] = palette[y][1], p[2] = palette[y][2];
        });
    }
    // This stands outside the switch test: it works without the palette and, with it, turns the
    // palette's colours grey.
    if (call.object && (ObjectMixFlags(call.object) & 0x8000))
        ForEachPixelAtOffset(f,
                             [](BYTE* p, size_t) { p[0] = p[1] = p[2] = static_cast<BYTE>((p[0] + p[1] + p[2]) / 3); });
}

void DoColorShiftFX(const FxFrame& f, const FxCall& call)
{
    const bool inverse = call.SwitchedOn(FX_INVERSE), one = call.SwitchedOn(FX_FALSE_COL1);
    const bool two = call.SwitchedOn(FX_FALSE_COL2), three = call.SwitchedOn(FX_FALSE_COL3);
    if (!inverse && !one && !two && !three)
        return;
    EffectTimerScope timer("DoColorShiftFX", call.requestFlags);
    if (inverse)
        for (BYTE *p = f.bits, *end = f.bits + static_cast<size_t>(f.Stride()) * f.Height(); p < end; ++p)
            *p = static_cast<BYTE>(255 - *p);
    // The changes stack in this order. The two rotations are opposite, so both together restore
    // the colours: (b, g, r) becomes (g, r, b) and then (b, g, r) again.
    if (one)
        ForEachPixelAtOffset(f, [](BYTE* p, size_t) {
            const BYTE b = p[0], g = p[1], r = p[2];
            p[0] = g, p[1] = r, p[2] = b;
        });
    if (two)
        ForEachPixelAtOffset(f, [](BYTE* p, size_t) {
            const BYTE b = p[0], g = p[1], r = p[2];
            p[0] = r, p[1] = b, p[2] = g;
        });
    if (three)
        ForEachPixelAtOffset(f, [](BYTE* p, size_t) {
            // Blue and green lose their top bit: a grey of 200 becomes 64, 64 and 192.
            p[0] &= 0x70;
            p[1] &= 0x70;
            p[2] &= 0xE0;
        });
}

void DoColorQuantizeFX(const FxFrame& f, const FxCall& call)
{
    const bool d1 = call.SwitchedOn(FX_DIGITIZE1), d2 = call.SwitchedOn(FX_DIGITIZE2);
    const bool d3 = call.SwitchedOn(FX_DIGITIZE3);
    if (!d1 && !d2 && !d3)
        return;
    EffectTimerScope timer("DoColorQuantizeFX", call.requestFlags);
    // The low bits are filled with ones, so the top step reaches 255: 200 becomes 223 here and 255
    // in the next mode. Each coarser step reads just high bits that the finer one kept, so with
    // several switched on the coarsest decides.
    if (d1)
        ForEachColourByte(f, [](BYTE x) { return static_cast<BYTE>((x & 0xE0) + 31); });
    if (d2)
        ForEachColourByte(f, [](BYTE x) { return static_cast<BYTE>((x & 0xC0) + 63); });
    if (d3)
        ForEachColourByte(f, [](BYTE x) { return static_cast<BYTE>(x < 128 ? 0 : 255); });
}
