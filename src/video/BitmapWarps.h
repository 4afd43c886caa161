// Moves, stretches, turns and warps a 24-bit picture and its optional
// 8-bit alpha plane into a destination frame. Colour and alpha travel as
// pairs; alpha is processed only when both planes are given. Source
// rectangles are whole source pixels, destination rectangles sub-pixel
// output coordinates; angles are radians, positive clockwise on screen.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Geometry.h"
#include "video/Quadrangles.h"

#include <cstdint>

// plMoveStretchFlags: the quality of a move, stretch or turn (in and out).
constexpr uint32_t MSF_NO_SUBPIXEL = 0x2;
constexpr uint32_t MSF_HORIZONTAL = 0x4 | 0x10;
constexpr uint32_t MSF_NO_LOSSLESS_QUARTER = 0x40;
constexpr uint32_t MSF_AFFINE = 0x100;
constexpr uint32_t MSF_SUBPIXEL_SAME_SIZE = 0x200;
constexpr uint32_t MSF_HIGH_QUALITY = 0x400;
// The scale-quality hints a list entry chooses for its placement.
constexpr uint32_t MSF_QUALITY_HINTS = MSF_AFFINE | MSF_SUBPIXEL_SAME_SIZE | MSF_HIGH_QUALITY;
constexpr uint32_t MSF_PREMULTIPLIED = 0x80000000u;

// A picture and its alpha plane (either pointer of the plane may be null).
struct PictureBuffers {
    const BITMAPINFOHEADER* header = nullptr;
    BYTE* bits = nullptr;
    const BITMAPINFOHEADER* alphaHeader = nullptr;
    BYTE* alphaBits = nullptr;
    bool HasAlpha() const { return alphaHeader && alphaBits; }
};

// The entry: turns the destination rectangle about its centre when the
// angle is not 0. Without flags the library road runs (with a warning).
void MoveStretchRotateBuffers(const PictureBuffers& destination, const PictureBuffers& source, double aspect,
                              SIZE frame, const DoubleRect& destinationRect, const RECT& sourceRect, double angle,
                              uint32_t* flags, RECT* bounds, bool* coversFrame);
// Turns the source into a scratch picture first (lossless for quarter
// turns), then moves and stretches it; E_INVALIDARG, E_OUTOFMEMORY or 0.
HRESULT MoveStretchRotateBuffers_HQ(const PictureBuffers& destination, const PictureBuffers& source, double aspect,
                                    const DoubleRect& destinationRect, const RECT& sourceRect, uint32_t flags,
                                    double angle, int32_t fillColour);
// One affine map from the source rectangle onto the turned destination rectangle.
void MoveStretchRotateBuffersIpl(const PictureBuffers& destination, const PictureBuffers& source, double aspect,
                                 double angle, const DoubleRect& destinationRect, const RECT& sourceRect);
// No rotation: sub-pixel move, high-quality stretch, affine stretch or a
// plain copy/stretch by the flags, which it updates.
void MoveStretchBuffers(const PictureBuffers& destination, const RECT& destinationInt,
                        const DoubleRect& destinationRect, const PictureBuffers& source, const RECT& sourceRect,
                        uint32_t* flags);
RECT GetWarpedDestRect(SIZE frame, double angle, double aspect, const DoubleRect& destinationRect, bool* coversFrame);
// Maps the source rectangle onto the quadrangle; E_FAIL for a concave or
// empty one.
HRESULT WarpPerspective(const PictureBuffers& destination, const Quad& quad, RECT* bounds, const PictureBuffers& source,
                        const RECT& sourceRect);
// The colour that a keyed object's empty surroundings are filled with, so
// that its key removes them; level 0..256 scales it.
uint32_t GetObjectFillColour(const PlayListEntry* object, uint32_t level);
bool DoesRectCoverFrame(SIZE frame, const DoubleRect& destination, const RECT& sourceDerived, uint32_t flags);

// A lossless quarter turn (code 1 = 90 degrees clockwise) of a rectangle of
// a 24-bit or 8-bit picture into the top-left corner of the destination,
// which must hold the turned size. False on a bad argument.
bool RotateBitmapQuarter(const BITMAPINFOHEADER* destination, BYTE* destinationBits, const BITMAPINFOHEADER* source,
                         const BYTE* sourceBits, const RECT& sourceRect, int code, POINT at = {0, 0});

// The affine and perspective maps the warps use, from destination pixel
// centres to source coordinates (top-down, continuous): u = (m0 x + m1 y +
// m2) / w, v = (m3 x + m4 y + m5) / w, w = m6 x + m7 y + m8.
struct PixelMap {
    double m[9];
};
// The homography that sends the source rectangle's corners onto the quad's;
// false when the quadrangle is degenerate.
bool QuadToRectMap(const Quad& quad, const RECT& sourceRect, PixelMap* map);
// Bilinear resampling of source (and alpha) through the map into the
// destination's pixels inside `clip`; pixels whose source falls outside the
// source rectangle stay. With smooth edges a pixel the picture's edge
// crosses takes the covered share (in its alpha, else in its colour).
void WarpThroughMap(const PictureBuffers& destination, const PictureBuffers& source, const RECT& sourceRect,
                    const PixelMap& map, const RECT& clip, bool smoothEdges = false);
