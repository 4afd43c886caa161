// The automatic picture correction: a brightness and a contrast correction
// worked out from the luma histogram of an RGB 24-bit picture. The program
// keeps one table object; a new analysis starts from a reset.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <array>
#include <cstdint>

// The brightness and contrast already applied to a picture, which an
// automatic colour balance takes into account: a brightness mode 1 or 2
// shifts every level, mode 6 only the levels within width of centre; a
// contrast mode 5 stretches the levels about the middle grey.
struct ColorToneRecord {
    bool brightnessActive = false;
    bool contrastActive = false;
    int32_t brightnessMode = 0;
    int32_t brightness = 0;
    int32_t centre = 0;
    int32_t width = 0;
    int32_t contrastMode = 0;
    int32_t contrast = 0;
};

class CColorCorrection {
public:
    void Reset();
    // Two corrections in -32768..32767, 0 leaving the picture as it is:
    // the first lifts (positive) or lowers the mean luma towards the middle
    // grey, the second widens (positive) or narrows the tonal range towards
    // the full range. False (both 0) without bits or for an empty size.
    // `bits` are bottom-up rows of 24-bit pixels, padded to four bytes.
    bool ComputeAutoBrightnessContrast(int32_t& brightness, int32_t& contrast, const uint8_t* bits, int32_t width,
                                       int32_t height);

    // Three corrections in -32768..32767 whose sum is 0: each channel's
    // mean (after the tone record) against the mean of the three; a
    // channel above the others gets a negative correction. False (all 0)
    // without bits or for an empty size.
    bool ComputeAutoColorBalance(int32_t& red, int32_t& green, int32_t& blue, const uint8_t* bits, int32_t width,
                                 int32_t height, const ColorToneRecord* tone);

    const std::array<uint32_t, 256>& Histogram() const { return m_luma; }

private:
    std::array<uint32_t, 256> m_luma{};
    int32_t m_brightness = 0;
    int32_t m_contrast = 0;
};

CColorCorrection& GetColorCorrection();

// The pixels of a packed bitmap: behind the header (a size of 0 counts as
// the plain 40 bytes) and behind the three colour masks of a bit-field
// bitmap or the used palette entries of any other.
const uint8_t* PackedDibPixels(const BITMAPINFOHEADER* header);
