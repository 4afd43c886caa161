// The 40-segment LED level meter of a track or the master: the engine feeds
// it peaks while it plays, every display update lets it fall back by a fixed
// factor, it holds the highest segment reached and marks clipping.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <algorithm>
#include <cstdint>

constexpr int kLedSegments = 40;
constexpr int32_t kMeterFullScale = 32767;
constexpr double kMeterFallFactor = 0.9;

// LedSegment::state bits.
constexpr uint32_t kSegmentLit = 0x4;
constexpr uint32_t kSegmentDark = 0x8;
// LedMeter::flags bits.
constexpr uint32_t kMeterFlagAltTopColour = 0x10;
constexpr uint32_t kMeterFlagClipped = 0x40;

struct LedSegment {
    int32_t left, top, right, bottom;
    COLORREF onColour, offColour;
    uint32_t state;
    int32_t threshold;
};

struct LedMeter {
    LedSegment segments[kLedSegments]; // 0 at the bottom
    int32_t count;
    int32_t x, width, top, height;
    uint32_t flags;
    int32_t peak;      // the highest threshold reached since the last full reset
    int32_t level;     // 0 … 32767 for full scale, more for overs
    uint32_t peakTime; // ms
    double fallFactor;
};

// Lays out the segments in the box (flags: kMeterFlagAltTopColour);
// altOutput is the engine's output mode 2, which gives the top segment
// the alternative colour when the flag asks for it.
void InitLedMeter(LedMeter* meter, int32_t x, int32_t top, int32_t width, int32_t height, uint32_t flags,
                  bool altOutput = false);
void FeedMeter(LedMeter* meter, int32_t level, uint32_t time);
// Level −1 lets the meter fall by its factor. Inline: the meters of every
// track fall on each played buffer.
inline void FallMeter(LedMeter* meter, int32_t level)
{
    // The level only falls here, so the peak, raised when it was fed, stays.
    if (level <= meter->level)
        meter->level = int32_t(std::max(meter->level * meter->fallFactor, double(level)));
}
void ResetMeter(LedMeter* meter, bool full);
// The index of the highest segment at or below the level, −1 for none.
int HighestLitSegment(const LedMeter* meter);
// Draws, with the brush selected into the DC, the segments of first … last
// whose state must change towards lit (or dark) and flips their state.
void DrawMeterSegments(LedMeter* meter, HDC dc, int first, int last, bool lit);
void FillMeterRect(HDC dc, const RECT* rect, COLORREF colour);
// Draws the whole meter, range by range with one brush each.
void DrawLedMeter(LedMeter* meter, HDC dc);
// The text of a held master peak in dB: "%.1f" from −9.9, "%.0f" down to
// −70 and "-99" below.
void FormatPeakText(double peakDb, char* text, size_t size);
