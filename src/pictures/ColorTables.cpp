#include "pictures/ColorTables.h"

#include "pictures/DibToolkit.h"

#include <algorithm>
#include <cstring>
#include <cmath>

namespace {
BYTE Clamp(double v) { return static_cast<BYTE>(std::clamp(std::lround(v), 0L, 255L)); }
} // namespace

void CColorLookupTable::Build(ColorTableType type, int32_t value, int32_t parameter1, int32_t parameter2)
{
    const int32_t key[4] = {static_cast<int32_t>(type), value, parameter1, parameter2};
    if (std::equal(key, key + 4, m_key))
        return;
    std::copy(key, key + 4, m_key);
    for (int i = 0; i < 256; ++i) {
        double v = i;
        switch (type) {
        case ColorTableType::Brightness: v = i + value; break;
        case ColorTableType::Gamma:
        case ColorTableType::GammaBright: v = 255.0 * std::pow(i / 255.0, 100.0 / std::max(1, value)); break;
        case ColorTableType::Compression: v = 128 + (i - 128) * (255 - std::clamp(value, 0, 255)) / 255.0; break;
        case ColorTableType::Contrast: v = 128 + (i - 128) * (256.0 + value) / 256.0; break;
        }
        m_table[i] = Clamp(v);
    }
}

void CColorLookupTable::Apply(const BITMAPINFOHEADER* header, BYTE* bits) const
{
    ApplyColorTables24(header, bits, m_table, m_table, m_table);
}

void ApplyColorTables24(const BITMAPINFOHEADER* header, BYTE* bits, const BYTE* blue, const BYTE* green,
                        const BYTE* red)
{
    if (!header || !bits || header->biBitCount != 24)
        return;
    // Own copies: the compiler need not reread a table after each write.
    BYTE b[256], g[256], r[256];
    std::memcpy(b, blue, 256);
    std::memcpy(g, green, 256);
    std::memcpy(r, red, 256);
    for (int32_t y = 0; y < DibHeight(header); ++y) {
        BYTE* p = DibRowAddress(header, bits, y);
        if (!p)
            return;
        for (int32_t x = 0; x < header->biWidth; ++x, p += 3) {
            const BYTE p0 = b[p[0]], p1 = g[p[1]], p2 = r[p[2]];
            p[0] = p0, p[1] = p1, p[2] = p2;
        }
    }
}

ChannelLevels AnalyzeHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, int32_t clip)
{
    ChannelLevels levels{{0, 0, 0}, {255, 255, 255}};
    if (!header || !bits || header->biBitCount != 24)
        return levels;
    uint32_t histogram[3][256] = {};
    for (int32_t y = 0; y < DibHeight(header); ++y) {
        const BYTE* p = DibRowAddress(header, bits, y);
        for (int32_t x = 0; x < header->biWidth; ++x, p += 3)
            ++histogram[0][p[0]], ++histogram[1][p[1]], ++histogram[2][p[2]];
    }
    const uint64_t pixels = static_cast<uint64_t>(header->biWidth) * DibHeight(header);
    const uint64_t cut = pixels * static_cast<uint64_t>(std::clamp(clip, 0, 499)) / 1000;
    for (int c = 0; c < 3; ++c) {
        uint64_t seen = 0;
        int low = 0, high = 255;
        while (low < 255 && (seen += histogram[c][low]) <= cut)
            ++low;
        seen = 0;
        while (high > 0 && (seen += histogram[c][high]) <= cut)
            --high;
        levels.low[c] = static_cast<BYTE>(low);
        levels.high[c] = static_cast<BYTE>(std::max(low, high));
    }
    return levels;
}

namespace {
void StretchTable(BYTE* table, int low, int high)
{
    for (int i = 0; i < 256; ++i)
        table[i] = high > low ? Clamp((i - low) * 255.0 / (high - low)) : static_cast<BYTE>(i);
}
} // namespace

void ApplyAutoCorrection(const BITMAPINFOHEADER* header, BYTE* bits, bool autoExposure, bool autoColor,
                         const ChannelLevels& levels)
{
    if (!autoExposure && !autoColor)
        return;
    BYTE tables[3][256];
    const int low = std::min({levels.low[0], levels.low[1], levels.low[2]});
    const int high = std::max({levels.high[0], levels.high[1], levels.high[2]});
    for (int c = 0; c < 3; ++c)
        StretchTable(tables[c], autoColor ? levels.low[c] : low, autoColor ? levels.high[c] : high);
    ApplyColorTables24(header, bits, tables[0], tables[1], tables[2]);
}

void ApplyWhiteBalance(const BITMAPINFOHEADER* header, BYTE* bits, int32_t value)
{
    const double shift = std::clamp(value, -255, 255) / 255.0 * 0.25;
    BYTE blue[256], green[256], red[256];
    for (int i = 0; i < 256; ++i) {
        blue[i] = Clamp(i * (1.0 - shift));
        green[i] = static_cast<BYTE>(i);
        red[i] = Clamp(i * (1.0 + shift));
    }
    ApplyColorTables24(header, bits, blue, green, red);
}
