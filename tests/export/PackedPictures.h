// Packed bottom-up 24-bit pictures as the tests hand them to a writer or
// get them from a reader, and the colours they are painted in.
#pragma once

#include "pictures/DibToolkit.h"

#include <array>
#include <vector>

using Rgb = std::array<int, 3>; // red, green, blue

constexpr Rgb kRed{220, 30, 30}, kGreen{40, 200, 60}, kBlue{30, 30, 220}, kWhite{235, 235, 235}, kGrey{128, 128, 128};

// Even picture rows one colour, odd rows another (as two fields of an
// interlaced frame would be).
inline std::vector<BYTE> Picture(int w, int h, Rgb even, Rgb odd)
{
    const int stride = DibRowBytes(w, 24);
    std::vector<BYTE> bytes(sizeof(BITMAPINFOHEADER) + size_t(stride) * size_t(h));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes.data());
    InitDibHeader(header, w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb& c = y % 2 == 0 ? even : odd;
            BYTE* px = DibRowAddress(header, bytes.data() + sizeof *header, y) + size_t(x) * 3;
            px[0] = BYTE(c[2]);
            px[1] = BYTE(c[1]);
            px[2] = BYTE(c[0]);
        }
    return bytes;
}

inline const BITMAPINFOHEADER* Header(const std::vector<BYTE>& picture)
{
    return reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
}
