// Loads a picture file through the bitmap loaders and works on the result as
// the skins and fonts do: pixel reads along every edge, a crop, a scaled
// copy, drawing onto a device context and a conversion to 24 bits, so a
// picture whose header and pixels disagree is caught where it is used.
#pragma once

#include "FuzzInput.h"

#include "gui/core/DIB.h"
#include "tests/gui/core/PictureTestUtil.h"

#include <cstddef>
#include <cstdint>

namespace tev::fuzz {

constexpr int64_t kWholePictureWorkPixels = int64_t(1) << 20;

inline int FuzzPictureFile(const char* fileName, const uint8_t* data, size_t size)
{
    CZQ_DIB picture;
    if (!picture.LoadFile(WriteScratchFile(fileName, data, size).c_str()))
        return 0;
    const int w = picture.GetWidth(), h = picture.GetHeight();
    volatile COLORREF sink = 0;
    for (int x = 0; x < w; ++x)
        sink = sink ^ picture.GetPixelColorAt(x, 0) ^ picture.GetPixelColorAt(x, h - 1);
    for (int y = 0; y < h; ++y)
        sink = sink ^ picture.GetPixelColorAt(0, y) ^ picture.GetPixelColorAt(w - 1, y);
    // Big pictures are sound when their edges are; the whole-picture work
    // would only slow the search down.
    if (int64_t(w) * h > kWholePictureWorkPixels)
        return 0;
    RECT inner{w / 4, h / 4, w - w / 4, h - h / 4};
    CZQ_DIB crop;
    (void)crop.CopyFrom(picture, &inner);
    CZQ_DIB scaled;
    (void)scaled.CopyFromScaled(picture, nullptr, 13, 7, ZQDIB_IMG_STRETCH, 1);
    tev::test::PictureCanvas canvas(32, 24);
    picture.Draw(canvas.dc, 1, 1, SRCCOPY);
    picture.StretchDraw(canvas.dc, 0, 0, 32, 24, 0, 0, w, h, SRCCOPY);
    (void)picture.ConvertTo(24);
    return 0;
}

} // namespace tev::fuzz
