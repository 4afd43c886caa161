#include "pictures/ColorTables.h"

#include "pictures/DibToolkit.h"

#include <algorithm>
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
    for (int32_t y = 0; y < DibHeight(header); ++y) {
        BYTE* p = DibRowAddress(header, bits, y);
        if (!p)
            return;
        for (int32_t x = 0; x < header->biWidth; ++x, p += 3)
            p[0] = blue[p[0]], p[1] = green[p[1]], p[2] = red[p[2]];
    }
}
