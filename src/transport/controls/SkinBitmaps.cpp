/*
 * Copies a rectangle out of one bitmap into a fresh one of the same depth: bounds first, then the
 * colour table, then the pixels row by row.
 */
#include "transport/controls/SkinBitmaps.h"

#include "pictures/DIB.h"
#include "pictures/DibToolkit.h"

#include <cstring>

int BlitDibSection(CDIB* target, const CDIB* source, int left, int top, int right, int bottom)
{
    if (!target || !source || !source->GetHeader())
        return 0;
    if (right < left || bottom < top || left < 0 || top < 0 || right > source->GetWidth() ||
        bottom > source->GetHeight())
        return 0;
    // An empty rectangle succeeds but leaves the target without a header, so a caller that needs
    // pixels must test the header as well as the result.
    if (right == left || bottom == top) {
        target->Free();
        return 1;
    }
    if (!target->CreateFromRect(RECT{left, top, right, bottom}, source->GetBitCount(), 0))
        return 0;
    // The whole colour table comes along, so that palette pictures keep
    // their colours.
    BITMAPINFOHEADER* header = target->GetHeader();
    // What the header block holds beyond the info header is the colour table; its size is zero
    // when there is none.
    const int tableBytes = target->GetHeaderBlockSize() - static_cast<int>(header->biSize);
    if (tableBytes > 0)
        std::memcpy(reinterpret_cast<BYTE*>(header) + header->biSize,
                    reinterpret_cast<const BYTE*>(source->GetHeader()) + source->GetHeader()->biSize,
                    static_cast<size_t>(tableBytes));
    // At 24 bits, columns 10 to 30 give 60 bytes a row, starting 30 bytes in.
    const int rowBytes = (right - left) * source->GetBitCount() / 8;
    const int offset = left * source->GetBitCount() / 8;
    for (int row = 0; row < bottom - top; ++row)
        std::memcpy(DibRowAddress(header, target->GetBits(), row),
                    DibRowAddress(source->GetHeader(), source->GetBits(), top + row) + offset,
                    static_cast<size_t>(rowBytes));
    return 1;
}

int CutSkinBitmap(CDIB* target, const CDIB* picture, const RECT& rect)
{
    return BlitDibSection(target, picture, rect.left, rect.top, rect.right, rect.bottom);
}
