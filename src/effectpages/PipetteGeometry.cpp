/*
 * Maps points and rectangles on the monitor to source pixels and reads a pixel from a bitmap,
 * without keeping any state. Both mappings turn the object's placement by its quarter turns about
 * the monitor's centre and take the bounding box. They turn the point or drawn rectangle by both
 * angles, then scale its offset in the box by source size over box size.
 */
#include "effectpages/PipetteGeometry.h"

#include "platform/mmio/Mmio.h"
#include "video/Quadrangles.h"

#include <algorithm>
#include <cmath>

namespace {

// In radians. Smaller turns are skipped, so an unturned rectangle keeps its exact whole-number
// edges.
constexpr double kNoTurn = 1e-6;

bool HasRowLayout(DWORD compression)
{
    return compression == BI_RGB || compression == BI_BITFIELDS || compression == mmioFOURCC('V', '4', '2', '2') ||
           compression == mmioFOURCC('Y', 'U', 'Y', '2') || compression == mmioFOURCC('R', 'G', 'B', 'A') ||
           compression == mmioFOURCC('Y', 'U', 'N', 'V') || compression == mmioFOURCC('Y', 'U', 'Y', 'V');
}

// The bounding box of the rectangle turned about the centre, truncated.
RECT TurnedBounds(RECT r, double turn, DPoint centre)
{
    if (std::fabs(turn) < kNoTurn)
        return r;
    const Quad turned = RotateQuad(QuadOfRect({static_cast<double>(r.left), static_cast<double>(r.top),
                                               static_cast<double>(r.right), static_cast<double>(r.bottom)}),
                                   turn, centre);
    const DoubleRect b = GetQuadBounds(turned);
    return {static_cast<LONG>(b.left), static_cast<LONG>(b.top), static_cast<LONG>(b.right),
            static_cast<LONG>(b.bottom)};
}

} // namespace

std::optional<RECT> RedEyeSourceRect(RECT drawn, RECT placement, SIZE monitor, SIZE source, double pictureTurn,
                                     double freeTurn)
{
    const DPoint centre{static_cast<double>(monitor.cx / 2), static_cast<double>(monitor.cy / 2)};
    const RECT d = TurnedBounds(placement, pictureTurn, centre);
    const RECT r = TurnedBounds(drawn, pictureTurn + freeTurn, centre);
    // Edges that merely touch count as a miss, because right and bottom are exclusive here.
    if (r.right <= d.left || r.bottom <= d.top || r.left >= d.right || r.top >= d.bottom)
        return std::nullopt;
    const LONG w = d.right - d.left, h = d.bottom - d.top;
    // With a box 640 wide starting at 100 and a source 1920 wide, a drawn edge at 164 lands on
    // 1920 * 64 / 640 = 192.
    LONG left = source.cx * (r.left - d.left) / w, right = source.cx * (r.right - d.left) / w;
    LONG top = source.cy * (r.top - d.top) / h, bottom = source.cy * (r.bottom - d.top) / h;
    // The far edges are limited to the last pixel first, then the near edges to 0 and the far
    // ones. In this order the result cannot end up inverted: a right edge of 2000 on a 1920 wide
    // source becomes 1919, and left can be at most that.
    bottom = std::min(std::max(bottom, top), source.cy - 1);
    right = std::min(std::max(right, left), source.cx - 1);
    left = std::min(std::max(left, LONG{0}), right);
    top = std::min(std::max(top, LONG{0}), bottom);
    return RECT{left, top, right, bottom};
}

int32_t PipetteRowLength(const BITMAPINFOHEADER& header)
{
    if (!HasRowLayout(header.biCompression) || header.biWidth < 0)
        return 0;
    // A 24-bit row of 5 pixels has 120 bits: (120 + 31) / 8 = 18, and clearing the low two bits
    // gives 16, the 15 bytes rounded up to a multiple of four.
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
    // Steps three bytes per pixel whatever biBitCount says, hence the 24-bit precondition. In a
    // bottom-up bitmap of 5 by 4 pixels, x 2 and y 0 give row 3 and offset 3 * 16 + 6 = 54.
    const uint8_t* pixel = bits + static_cast<size_t>(row) * PipetteRowLength(*header) + static_cast<size_t>(x) * 3;
    return RGB(pixel[2], pixel[1], pixel[0]);
}

std::optional<POINT> PipetteSourcePixel(POINT point, RECT placement, SIZE monitor, SIZE source, double pictureTurn,
                                        double freeTurn)
{
    const DPoint centre{static_cast<double>(monitor.cx / 2), static_cast<double>(monitor.cy / 2)};
    RECT dest = placement;
    // A quarter turn swaps the box's sides: a placement filling a 720 by 576 monitor becomes
    // 72..648 across and -72..648 down. The bounds are rounded because the turned corners carry
    // tiny floating-point errors, and truncating 71.9999 would shift the box by a pixel.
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
    // The right and bottom edges still count as hits. A point exactly on the right edge maps to x
    // = source.cx, one past the last column, which ReadPipettePixel answers with PIPETTE_OUTSIDE.
    if (x < dest.left || y < dest.top || x > dest.right || y > dest.bottom)
        return std::nullopt;
    const LONG w = dest.right - dest.left, h = dest.bottom - dest.top;
    // A box without width or height can still be hit by a point lying exactly on it; this keeps
    // the division below from dividing by zero.
    if (w == 0 || h == 0)
        return POINT{0, 0};
    return POINT{(x - dest.left) * source.cx / w, (y - dest.top) * source.cy / h};
}
