// The colour pass of the video effects: RGB shift, saturation, hue,
// emboss, solarize and posterize, colour correction and compression, the
// automatic corrections, white balance, gamma, brightness and contrast,
// and the colour mask that keeps the unprocessed colours where the
// object's colour table says so.
#include "video/VideoEffectGroups.h"

#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "pictures/ColorTables.h"
#include "pictures/DibToolkit.h"
#include "pictures/MixLoops.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Rounded to nearest (halves up) and clamped; inline, as it runs per channel.
BYTE ClampByte(double v)
{
    // Written as a negated test so that a NaN also ends here as 0, instead of reaching the cast.
    // At the other end 254.4 gives 254 and 254.5 gives 255.
    if (!(v > 0))
        return 0;
    return v >= 254.5 ? 255 : static_cast<BYTE>(v + 0.5);
}
BYTE ClampInt(int v) { return static_cast<BYTE>(std::clamp(v, 0, 255)); }

// Runs `per` over every pixel (blue, green, red) of the frame.
template <class Per>
void ForEachPixel(const FxFrame& f, Per per)
{
    for (int32_t y = 0; y < f.Height(); ++y) {
        // Each row starts at a multiple of the stride, so padding bytes at the row's end are never
        // passed to the callback.
        BYTE* p = f.bits + static_cast<ptrdiff_t>(y) * f.Stride();
        for (int32_t x = 0; x < f.Width(); ++x, p += 3)
            per(p, x);
    }
}

// A 16-bit effect value as a table parameter of -255..255.
int32_t ToTableRange(int32_t v) { return static_cast<int32_t>(std::lround(v * 255.0 / 32767.0)); }

// Saturation -1000..999 (per mille), keeping the luminance.
void Saturation(const FxFrame& f, int32_t w)
{
    // A w of -1000 gives a factor of 0 and plain grey, and 500 gives 1.5. Red 200, green 100, blue
    // 50 has luminance 124.2, so 1.5 yields 238, 88 and 13. The weights sum to 1, which keeps the
    // luminance until a channel clamps.
    const double k = 1.0 + w / 1000.0;
    ForEachPixel(f, [k](BYTE* p, int32_t) {
        const double y = 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
        for (int c = 0; c < 3; ++c)
            p[c] = ClampByte(y + (p[c] - y) * k);
    });
}

// Hue turned by degrees about the grey axis.
void HueRotate(const FxFrame& f, int32_t degrees)
{
    // The three factors sum to 1, so greys stay as they are. At 120 degrees m0 and m1 are 0 and m2
    // is 1: each channel takes over another's value whole, and pure red becomes pure green.
    const double a = degrees * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
    const double k = 1.0 / 3.0, r = std::sqrt(k);
    // Rotation about (1,1,1)/sqrt(3) (Rodrigues).
    const double m0 = c + (1 - c) * k, m1 = (1 - c) * k - r * s, m2 = (1 - c) * k + r * s;
    ForEachPixel(f, [&](BYTE* p, int32_t) {
        // The three inputs are copied out first, because each output needs all of them and the
        // writes go to the same bytes.
        const double R = p[2], G = p[1], B = p[0];
        p[2] = ClampByte(m0 * R + m1 * G + m2 * B);
        p[1] = ClampByte(m2 * R + m0 * G + m1 * B);
        p[0] = ClampByte(m1 * R + m2 * G + m0 * B);
    });
}

// Relief from the difference of the diagonal neighbours, depth 0..999.
void Emboss(const FxFrame& f, int32_t depth)
{
    // The neighbours are read from a copy, as the row above has already been overwritten by the
    // time it is needed.
    const std::vector<BYTE> copy(f.bits, f.bits + static_cast<size_t>(f.Stride()) * f.Height());
    const double k = depth / 100.0;
    for (int32_t y = 0; y < f.Height(); ++y) {
        // At the borders the missing neighbour is replaced by the nearest row or column inside the
        // picture, so no read leaves the copy.
        const int32_t up = std::max(0, y - 1), down = std::min(f.Height() - 1, y + 1);
        BYTE* out = f.bits + static_cast<ptrdiff_t>(y) * f.Stride();
        for (int32_t x = 0; x < f.Width(); ++x) {
            const BYTE* a = copy.data() + static_cast<ptrdiff_t>(up) * f.Stride() + std::max(0, x - 1) * 3;
            const BYTE* b = copy.data() + static_cast<ptrdiff_t>(down) * f.Stride() +
                            std::min(f.Width() - 1, x + 1) * 3;
            const double la = 0.299 * a[2] + 0.587 * a[1] + 0.114 * a[0];
            const double lb = 0.299 * b[2] + 0.587 * b[1] + 0.114 * b[0];
            // Flat areas give 128. At depth 500 the factor is 5, so an upper-left neighbour
            // brighter by 10 than the lower-right one gives 178.
            const BYTE v = ClampByte(128 + (la - lb) * k);
            out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = v;
        }
    }
}

// Colour bytes above the threshold are inverted.
void Solarize(const FxFrame& f, int32_t threshold)
{
    ForEachPixel(f, [threshold](BYTE* p, int32_t) {
        for (int c = 0; c < 3; ++c)
            if (p[c] > threshold)
                p[c] = static_cast<BYTE>(255 - p[c]);
    });
}

// Each channel reduced to `levels` evenly spaced values.
void Posterize(const FxFrame& f, int32_t levels)
{
    // At least two levels are needed, since the table divides by levels - 1. With 4 levels the
    // inputs 0..63 give 0, 64..127 give 85, 128..191 give 170 and the rest 255.
    levels = std::clamp(levels, 2, 256);
    BYTE table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = ClampByte(std::floor(i * levels / 256.0) * 255.0 / (levels - 1));
    ApplyColorTables24(f.header, f.bits, table, table, table);
}

} // namespace

// Shifts the balance between the channels while holding each pixel's luminance close to its old
// value. The shifts are centred first, then turned into a linear range per channel, and the
// luminance is corrected last.
void DoRGBShift(const FxFrame& f, const FxCall& call)
{
    double shift[3] = {0, 0, 0}; // red, green, blue
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        const int32_t id = RFX_RED + i;
        if (!call.Active(id))
            continue;
        any = true;
        double s = 0;
        if (call.SwitchedOn(id))
            s += call.StoredValue(id) / 32768.0;
        // The stored value was added above, so only the curve's difference from it is added here.
        // Stored 8192 and a combined value of 16384 give 0.25 + 0.25 = 0.5, not 0.75.
        if (call.CurveOn(id))
            s += (call.Value(id) - (call.SwitchedOn(id) ? call.StoredValue(id) : 0)) / 32768.0;
        shift[i] = std::clamp(s, -1.0, 1.0);
    }
    if (!any)
        return;
    // Only differences between the channels matter. Red 0.5 with the others 0 has its centre at
    // 0.25 and becomes 0.25, -0.25, -0.25; three equal shifts cancel out and the picture is left
    // alone.
    const double centre = (*std::min_element(shift, shift + 3) + *std::max_element(shift, shift + 3)) / 2;
    for (double& s : shift)
        s -= centre;
    if (shift[0] == 0 && shift[1] == 0 && shift[2] == 0)
        return;
    EffectTimerScope timer("DoRGBShift", call.requestFlags);
    int32_t range[3], base[3];
    for (int i = 0; i < 3; ++i) {
        // A shift of 0.25 shortens the range to 200. A raised channel then maps 0..255 to 55..255,
        // a lowered one to 0..200. The magnitude is at most 1 here, so at least 35 steps remain.
        range[i] = static_cast<int32_t>(255 - std::fabs(shift[i]) * 220);
        base[i] = shift[i] > 0 ? 255 - range[i] : 0;
    }
    const bool scaleLuma = call.object && (call.object->ple_VideoFXFlags[1] & 0x2000);
    ForEachPixel(f, [&](BYTE* p, int32_t) {
        const int r = p[2], g = p[1], b = p[0];
        int c[3] = {r, g, b};
        for (int i = 0; i < 3; ++i)
            if (shift[i] != 0)
                c[i] = base[i] + range[i] * c[i] / 255;
        const int y = static_cast<int>(0.587 * g + 0.299 * r + 0.114 * b);
        const int y2 = static_cast<int>(0.587 * c[1] + 0.299 * c[0] + 0.114 * c[2]);
        if (scaleLuma) {
            // Scales the three channels by old over new luminance. A new luminance of 0 gives
            // black, which also avoids dividing by zero.
            for (int& v : c)
                v = y2 == 0 ? 0 : v * y / y2;
        } else {
            c[2] += y - y2;
            c[0] += y - y2;
            c[2] = std::clamp(c[2], 0, 255);
            c[0] = std::clamp(c[0], 0, 255);
            // Green is solved from the luminance equation, the factor being 1 / 0.587. It must
            // come after red and blue are clamped, so that it makes up for what the clamping took
            // away.
            c[1] = static_cast<int>((y - 0.299 * c[0] - 0.114 * c[2]) * 1.7035775127768313);
        }
        p[2] = ClampInt(c[0]);
        p[1] = ClampInt(c[1]);
        p[0] = ClampInt(c[2]);
    });
}

// The stages run in a fixed order, each on the pixels left by the one before. The conversions
// truncate towards zero, and a stage whose result would change nothing is skipped.
void DoLeadColorFX(const FxFrame& f, const FxCall& call)
{
    if (call.Active(RFX_SATURATION)) {
        // The factor is 1000 / 32768, so 16384 gives 500. Values from -32 to 32 truncate to 0 and
        // cost no pass over the picture.
        if (const int32_t w = static_cast<int32_t>(call.Value(RFX_SATURATION) * 0.030517578125)) {
            EffectTimerScope timer("RFX_SATURATION", call.requestFlags);
            Saturation(f, w);
        }
    }
    if (call.Active(RFX_COLOR_ANGLE)) {
        // The factor is 180 / 32768: 16384 turns the hue by 90 degrees, and the angle moves in
        // whole degrees.
        if (const int32_t w = static_cast<int32_t>(call.Value(RFX_COLOR_ANGLE) * 0.0054931640625)) {
            EffectTimerScope timer("RFX_COLOR_ANGLE", call.requestFlags);
            HueRotate(f, w);
        }
    }
    if (call.Active(RFX_EMBOSS)) {
        // The value's range is moved to 0..999, so a value of 0 means depth 500 and only the
        // lowest end gives 0 and skips the effect.
        if (const int32_t w = static_cast<int32_t>(call.Value(RFX_EMBOSS) * 0.0152587890625 + 500)) {
            EffectTimerScope timer("RFX_EMBOSS", call.requestFlags);
            Emboss(f, w);
        }
    }
    if (call.Active(RFX_SOLARIZE)) {
        // The threshold falls as the value rises: 0 gives 127, 32767 gives 0, where all nonzero
        // bytes are inverted, and -32768 skips the effect.
        if (const int32_t w = static_cast<int32_t>(call.Value(RFX_SOLARIZE) * 255.0 / 65536.0 + 128)) {
            EffectTimerScope timer("RFX_SOLARIZE", call.requestFlags);
            Solarize(f, 255 - w);
        }
    }
    if (call.Active(RFX_POSTERIZE)) {
        // The lowest value, -32768, gives w = 1 and no effect. From there on a higher value leaves
        // fewer levels: 0 gives w = 32 and 34 levels, 32767 gives 62 and 4 levels.
        const int32_t w = static_cast<int32_t>(call.Value(RFX_POSTERIZE) * 31.0 / 32768.0 + 32);
        if (w != 1) {
            EffectTimerScope timer("RFX_POSTERIZE", call.requestFlags);
            Posterize(f, 66 - w);
        }
    }
}

void BuildColorCorrectionTables(int32_t level, int32_t angle, BYTE tables[3][256])
{
    // A tint towards the hue of the angle, as strong as the level.
    const double theta = angle / 32768.0 * 3.14159265358979323846, strength = (level + 32768) / 65535.0 * 64;
    // The three cosines lie 120 degrees apart and sum to zero, so the tint raises some channels
    // and lowers others. Level 32767 at angle 0 adds 64 through the third table and takes 32
    // through the other two; level -32768 leaves the tables neutral.
    const double offsets[3] = {strength * std::cos(theta + 2.0943951023931953),
                               strength * std::cos(theta - 2.0943951023931953), strength * std::cos(theta)};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            tables[c][i] = ClampByte(i + offsets[c]);
}

void BuildBrightGammaTable(CColorLookupTable* table, int32_t value, int32_t gammaType)
{
    // Gamma x 100 from 25 to 400 over the value range.
    const int32_t gamma = static_cast<int32_t>(std::lround(100.0 * std::pow(2.0, value / 16384.0)));
    switch (gammaType & 0x70) {
    case 0x10: table->Build(ColorTableType::GammaBright, gamma, 223, 48); break;
    case 0x20: table->Build(ColorTableType::GammaBright, gamma, 128, 32); break;
    case 0x30: table->Build(ColorTableType::GammaBright, gamma, 32, 48); break;
    default: table->Build(ColorTableType::Gamma, gamma); break;
    }
}

// Gives other files the same rounding as the passes here: 16384 becomes 128, and both ends of the
// 16-bit range land on 255 and -255.
int32_t EffectValueToTableRange(int32_t v) { return ToTableRange(v); }

void DoColorCorrectionFX(const FxFrame& f, const FxCall& call)
{
    PlayListEntry* o = call.object;
    if (o &&
        (SFXIsActive(o, RFX_CLRCORR_LEVEL, call.queryParam) || RubberIsActive(o, RFX_CLRCORR_LEVEL, call.queryParam))) {
        int32_t level = SFXIsActive(o, RFX_CLRCORR_LEVEL, call.queryParam) ? o->ple_FXValues[RFX_CLRCORR_LEVEL] : 0;
        int32_t angle = SFXIsActive(o, RFX_CLRCORR_LEVEL, call.queryParam) ? o->ple_FXValues[RFX_CLRCORR_ANGLE] : 0;
        // The curve adds to the stored value, which counts as 0 when the effect is not switched
        // on. The angle has no switch of its own here and follows that of the level.
        if (RubberIsActive(o, RFX_CLRCORR_LEVEL, call.queryParam)) {
            level += GetObjectCurveValueAt(o, call.position, RFX_CLRCORR_LEVEL);
            angle += GetObjectCurveValueAt(o, call.position, RFX_CLRCORR_ANGLE);
        }
        // The sum can leave the 16-bit range: 20000 stored plus 20000 from the curve becomes
        // 32767. This keeps the tint strength within 0..64.
        level = std::clamp(level, -32768, 32767);
        angle = std::clamp(angle, -32768, 32767);
        EffectTimerScope timer("RFX_CLRCORR_LEVEL", call.requestFlags);
        BYTE tables[3][256];
        BuildColorCorrectionTables(level, angle, tables);
        ApplyColorTables24(f.header, f.bits, tables[0], tables[1], tables[2]);
    }
    if (call.SwitchedOn(FX_COLOR_COMPRESSION)) {
        EffectTimerScope timer("FX_COLOR_COMPRESSION", call.requestFlags);
        // Squeezes the colours into the video range 16..235.
        CColorLookupTable table;
        table.Build(ColorTableType::Compression, 36);
        table.Apply(f.header, f.bits);
    }
}

void DoBrightContrastGammaFX(const FxFrame& f, const FxCall& call)
{
    PlayListEntry* o = call.object;
    if (!o)
        return;
    const uint32_t q = call.queryParam;
    if (SFXIsActive(o, FX_COLOR_RED_AUTO_EXPOSURE, q) || SFXIsActive(o, FX_COLOR_GREEN_AUTO_COLOR, q)) {
        const bool autoColor = SFXIsActive(o, FX_COLOR_GREEN_AUTO_COLOR, q);
        auto low = [o](int id) { return o->ple_FXValues[id] & 0xFFFF; };
        auto high = [o](int id) { return (o->ple_FXValues[id] >> 16) & 0xFFFF; };
        ChannelLevels levels{};
        // One value packs the low level in its lower 16 bits and the high level in its upper 16;
        // 0x00F00010 means 16 to 240. A high below its low marks levels that are not measured.
        // Both modes test the red slot for this.
        if (high(FX_COLOR_RED_AUTO_EXPOSURE) < low(FX_COLOR_RED_AUTO_EXPOSURE)) {
            // Not measured yet: measure once and keep the levels in the object.
            levels = AnalyzeHistogram(f.header, f.bits);
            // Exposure uses one range for the three channels, the lowest low and the highest high.
            // Lows 10, 20, 15 with highs 200, 230, 210 become 10 to 230. Auto colour keeps the
            // ranges apart and wins when both are active.
            if (!autoColor) {
                const BYTE lo = std::min({levels.low[0], levels.low[1], levels.low[2]});
                const BYTE hi = std::max({levels.high[0], levels.high[1], levels.high[2]});
                std::fill_n(levels.low, 3, lo);
                std::fill_n(levels.high, 3, hi);
            }
            // Red in 92, green in 93, blue in 94.
            const int channel[3] = {2, 1, 0};
            for (int i = 0; i < (autoColor ? 3 : 1); ++i)
                SFXSetValue(o, FX_COLOR_RED_AUTO_EXPOSURE + i,
                            levels.low[channel[i]] | (static_cast<int32_t>(levels.high[channel[i]]) << 16), false);
        } else {
            const int channel[3] = {2, 1, 0};
            for (int i = 0; i < 3; ++i) {
                // Exposure stored its common range in the red slot alone, so that slot is read for
                // the three channels.
                const int id = autoColor ? FX_COLOR_RED_AUTO_EXPOSURE + i : FX_COLOR_RED_AUTO_EXPOSURE;
                levels.low[channel[i]] = static_cast<BYTE>(low(id));
                levels.high[channel[i]] = static_cast<BYTE>(high(id));
            }
        }
        ApplyAutoCorrection(f.header, f.bits, !autoColor, autoColor, levels);
    }
    if (SFXIsActive(o, FX_WHITE_BALANCE, q))
        ApplyWhiteBalance(f.header, f.bits, static_cast<uint32_t>(o->ple_FXValues[FX_WHITE_BALANCE]));
    // One table object is rebuilt for each step and applied before the next is built. Gamma,
    // brightness and contrast thus work on each other's rounded output, and changing their order
    // changes the picture.
    CColorLookupTable table;
    if (call.Active(FX_BRIGHT_GAMMA)) {
        EffectTimerScope timer("FX_BRIGHT_GAMMA", call.requestFlags);
        BuildBrightGammaTable(&table, call.Value(FX_BRIGHT_GAMMA), o->ple_FXValues[FX_GAMMA_TYPE]);
        table.Apply(f.header, f.bits);
    }
    if (call.Active(RFX_BRIGHTNESS)) {
        EffectTimerScope timer("RFX_BRIGHTNESS", call.requestFlags);
        table.Build(ColorTableType::Brightness, ToTableRange(call.Value(RFX_BRIGHTNESS)));
        table.Apply(f.header, f.bits);
    }
    if (call.Active(RFX_CONTRAST)) {
        EffectTimerScope timer("RFX_CONTRAST", call.requestFlags);
        table.Build(ColorTableType::Contrast, ToTableRange(call.Value(RFX_CONTRAST)));
        table.Apply(f.header, f.bits);
    }
}

void DoColorPass(const FxFrame& f, const FxCall& call)
{
    const bool mask = call.SwitchedOn(RFX_COLOR_MASK) && call.object && call.object->ple_ColorTable;
    std::vector<BYTE> copy;
    if (mask) {
        EffectTimerScope timer("RFX_COLOR_MASK", call.requestFlags);
        // Taken before the first effect, because the passes below change the pixels in place and
        // the blend at the end needs the originals.
        copy.assign(f.bits, f.bits + static_cast<size_t>(f.Stride()) * f.Height());
    }
    DoRGBShift(f, call);
    DoLeadColorFX(f, call);
    DoColorCorrectionFX(f, call);
    DoBrightContrastGammaFX(f, call);
    if (!mask || copy.empty())
        return;
    EffectTimerScope timer("RFX_COLOR_MASK", call.requestFlags);
    bool otherColour = false;
    // Looks at the switches alone, so an effect driven only by its curve does not count here.
    for (int32_t id : {RFX_RED, RFX_GREEN, RFX_BLUE, RFX_COLOR_ANGLE, RFX_BRIGHTNESS, RFX_SATURATION, RFX_CONTRAST})
        otherColour = otherColour || call.SwitchedOn(id);
    if (!otherColour)
        ForEachPixel(f, [](BYTE* p, int32_t x) {
            // With none of those effects switched on, the processed picture becomes vertical
            // stripes of grey 100, 150 and 200, repeating every three pixels, which makes the mask
            // visible in the blended result.
            static const BYTE grey[3] = {100, 150, 200};
            p[0] = p[1] = p[2] = grey[x % 3];
        });
    // The table's red, green and blue thirds say how much of each colour to keep unprocessed.
    const BYTE* red = call.object->ple_ColorTable;
    // The thirds are 256 bytes each, so the object's table must hold 768 bytes.
    const BYTE* green = red + 256;
    const BYTE* blue = red + 512;
    std::vector<BYTE> alpha(static_cast<size_t>(f.Width()));
    for (int32_t y = 0; y < f.Height(); ++y) {
        BYTE* out = f.bits + static_cast<ptrdiff_t>(y) * f.Stride();
        const BYTE* in = copy.data() + static_cast<ptrdiff_t>(y) * f.Stride();
        // The lookup uses the original colours, not the processed ones. The smallest of the three
        // entries decides: 255, 200 and 255 give an alpha of 55, so a single low entry is enough
        // to raise it.
        for (int32_t x = 0; x < f.Width(); ++x)
            alpha[x] = static_cast<BYTE>(255 - std::min({red[in[x * 3 + 2]], green[in[x * 3 + 1]], blue[in[x * 3]]}));
        ScalarAlphaBlend24(out, in, alpha.data(), f.Width(), 256);
    }
}
