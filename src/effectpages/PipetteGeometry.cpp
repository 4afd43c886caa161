#include "effectpages/PipetteGeometry.h"

#include "platform/mmio/Mmio.h"
#include "video/Quadrangles.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNoTurn = 1e-6;

bool HasRowLayout(DWORD compression)
{
    return compression == BI_RGB || compression == BI_BITFIELDS || compression == mmioFOURCC('V', '4', '2', '2') ||
           compression == mmioFOURCC('Y', 'U', 'Y', '2') || compression == mmioFOURCC('R', 'G', 'B', 'A') ||
           compression == mmioFOURCC('Y', 'U', 'N', 'V') || compression == mmioFOURCC('Y', 'U', 'Y', 'V');
}

} // namespace

int32_t PipetteRowLength(const BITMAPINFOHEADER& header)
{
    if (!HasRowLayout(header.biCompression) || header.biWidth < 0)
        return 0;
    return ((header.biWidth * header.biBitCount + 31) / 8) & ~3;
}

COLORREF ReadPipettePixel(const BITMAPINFOHEADER* header, const uint8_t* bits, int32_t x, int32_t y)
{
    if (!header || !bits)
        return PIPETTE_OUTSIDE;
    const int32_t width = header->biWidth, height = std::abs(header->biHeight);
    if (x < 0 || y < 0 || x >= width || y >= height)
        return PIPETTE_OUTSIDE;
    // Bottom-up: the top row is the last one (height - 1 - y, not height - y).
    const int32_t row = header->biHeight > 0 ? height - 1 - y : y;
    const uint8_t* pixel = bits + static_cast<size_t>(row) * PipetteRowLength(*header) + static_cast<size_t>(x) * 3;
    return RGB(pixel[2], pixel[1], pixel[0]);
}

std::optional<POINT> PipetteSourcePixel(POINT point, RECT placement, SIZE monitor, SIZE source, double pictureTurn,
                                        double freeTurn)
{
    const DPoint centre{static_cast<double>(monitor.cx / 2), static_cast<double>(monitor.cy / 2)};
    RECT dest = placement;
    if (std::fabs(pictureTurn) >= kNoTurn) {
        const Quad turned = RotateQuad(QuadOfRect({static_cast<double>(dest.left), static_cast<double>(dest.top),
                                                   static_cast<double>(dest.right), static_cast<double>(dest.bottom)}),
                                       pictureTurn, centre);
        const DoubleRect bounds = GetQuadBounds(turned);
        dest = {static_cast<LONG>(std::lround(bounds.left)), static_cast<LONG>(std::lround(bounds.top)),
                static_cast<LONG>(std::lround(bounds.right)), static_cast<LONG>(std::lround(bounds.bottom))};
    }
    DPoint p{static_cast<double>(point.x), static_cast<double>(point.y)};
    if (const double turn = freeTurn + pictureTurn; std::fabs(turn) >= kNoTurn)
        p = RotatePoint(p, turn, centre);
    const auto x = static_cast<LONG>(std::lround(p.x)), y = static_cast<LONG>(std::lround(p.y));
    if (x < dest.left || y < dest.top || x > dest.right || y > dest.bottom)
        return std::nullopt;
    const LONG w = dest.right - dest.left, h = dest.bottom - dest.top;
    if (w == 0 || h == 0)
        return POINT{0, 0};
    return POINT{(x - dest.left) * source.cx / w, (y - dest.top) * source.cy / h};
}
