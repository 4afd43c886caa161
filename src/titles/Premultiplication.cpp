#include "titles/Premultiplication.h"

#include "core/Logger.h"
#include "core/Memory.h"
#include "model/ObjectExtras.h"
#include "pictures/DibToolkit.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

const char* const kSource = "Ttl/Premultiplication.cpp";

// Pixels above which building a table for another grey costs less than
// dividing in every pixel.
constexpr int64_t kGreyTablePixels = 65536;

bool Usable(const BITMAPINFOHEADER* colour, const BYTE* colourBits, const BITMAPINFOHEADER* alpha,
            const BYTE* alphaBits)
{
    return colour && colourBits && alpha && alphaBits && colour->biBitCount == 24 && alpha->biBitCount == 8 &&
           colour->biCompression == BI_RGB && alpha->biCompression == BI_RGB && colour->biWidth > 0 &&
           colour->biWidth == alpha->biWidth && DibHeight(colour) > 0 && DibHeight(colour) == DibHeight(alpha);
}

// Calls each(colour pixel, alpha byte) for every pixel of the pair.
template <class Each>
void EachPixel(const BITMAPINFOHEADER* colour, BYTE* colourBits, const BITMAPINFOHEADER* alpha, const BYTE* alphaBits,
               Each each)
{
    for (int32_t y = 0; y < DibHeight(colour); ++y) {
        BYTE* c = DibRowAddress(colour, colourBits, y);
        const BYTE* a = DibRowAddress(alpha, alphaBits, y);
        for (int32_t x = 0; x < colour->biWidth; ++x, c += 3)
            each(c, a[x]);
    }
}

struct Tables {
    std::mutex lock; // the grey table is rebuilt in place for another level
    UnpremultiplyTableHolder black, white, grey;
    COLORREF greyKey = 0;
    bool blackBuilt = false, whiteBuilt = false, greyBuilt = false;
};

Tables& GetTables()
{
    static Tables tables;
    return tables;
}

BYTE Component(COLORREF colour, int byteIndex) { return static_cast<BYTE>(colour >> (8 * (2 - byteIndex))); }

} // namespace

UnpremultiplyTableHolder::~UnpremultiplyTableHolder()
{
    if (buffer)
        FreeMem(buffer, size, CAT_TITLE);
}

BYTE* BuildUnpremultiplyTable(int level, UnpremultiplyTableHolder* holder)
{
    if (!holder)
        return nullptr;
    if (holder->size < kUnpremultiplyTableSize) {
        if (holder->buffer)
            FreeMem(holder->buffer, holder->size, CAT_TITLE);
        holder->buffer = static_cast<BYTE*>(AllocMem(kUnpremultiplyTableSize, CAT_TITLE));
        holder->size = holder->buffer ? kUnpremultiplyTableSize : 0;
        if (!holder->buffer)
            return nullptr;
    }
    BYTE* table = holder->buffer;
    for (int c = 0; c < 256; ++c) {
        table[c * 256] = 0;
        for (int a = 1; a < 256; ++a) {
            const double t = (255.0 * c - level * (255.0 - a)) / a + 0.5;
            table[c * 256 + a] = static_cast<BYTE>(std::clamp(std::trunc(t), 0.0, 255.0));
        }
    }
    return table;
}

bool RemovePremultiplicationSlow(const BITMAPINFOHEADER* colour, BYTE* colourBits, const BITMAPINFOHEADER* alpha,
                                 const BYTE* alphaBits, COLORREF background)
{
    const bool black = (background & 0xFFFFFF) == 0;
    EachPixel(colour, colourBits, alpha, alphaBits, [&](BYTE* c, BYTE a) {
        if (a == 0 || a == 255)
            return;
        for (int i = 0; i < 3; ++i) {
            int v;
            if (black) {
                v = c[i] * 255 / a;
            } else {
                const int k = Component(background, i);
                v = static_cast<int>(std::trunc((c[i] * 255.0 - k * (255.0 - a)) / a + 0.5));
                if (v < 0) {
                    TracePrintf("%s(%ld) RemovePremuliplication underflow\n", kSource, 0L + __LINE__);
                    v = 0;
                }
            }
            if (v > 255) {
                TracePrintf("%s(%ld) RemovePremuliplication overflow\n", kSource, 0L + __LINE__);
                v = 255;
            }
            c[i] = static_cast<BYTE>(v);
        }
    });
    return true;
}

int RemovePremultiplication(const BITMAPINFOHEADER* colour, BYTE* colourBits, const BITMAPINFOHEADER* alpha,
                            const BYTE* alphaBits, COLORREF background)
{
    if (!Usable(colour, colourBits, alpha, alphaBits))
        return 0;
    background &= 0xFFFFFF;
    const BYTE r = Component(background, 2), g = Component(background, 1), b = Component(background, 0);
    if (r != g || g != b) {
        TracePrintf(
            "%s(%ld) RemovePremultiplication WARNING SLOW - look up table not implimented for color backgrounds\n",
            kSource, 0L + __LINE__);
        return RemovePremultiplicationSlow(colour, colourBits, alpha, alphaBits, background) ? 1 : 0;
    }
    Tables& tables = GetTables();
    std::lock_guard<std::mutex> guard(tables.lock);
    const BYTE* table = nullptr;
    auto built = [](UnpremultiplyTableHolder& holder, bool& isBuilt, int level) -> const BYTE* {
        if (!isBuilt)
            isBuilt = BuildUnpremultiplyTable(level, &holder) != nullptr;
        return isBuilt ? holder.buffer : nullptr;
    };
    if (r == 0) {
        table = built(tables.black, tables.blackBuilt, 0);
    } else if (r == 255) {
        table = built(tables.white, tables.whiteBuilt, 255);
    } else if (tables.greyBuilt && tables.greyKey == background) {
        table = tables.grey.buffer;
    } else if (int64_t{colour->biWidth} * DibHeight(colour) > kGreyTablePixels) {
        tables.greyBuilt = BuildUnpremultiplyTable(r, &tables.grey) != nullptr;
        tables.greyKey = background;
        table = tables.greyBuilt ? tables.grey.buffer : nullptr;
    }
    if (!table)
        return RemovePremultiplicationSlow(colour, colourBits, alpha, alphaBits, background) ? 1 : 0;
    // A plain loop: the table gives 0 for no alpha and the colour itself for
    // full alpha, which need no look-up.
    for (int32_t y = 0; y < DibHeight(colour); ++y) {
        BYTE* c = DibRowAddress(colour, colourBits, y);
        const BYTE* a = DibRowAddress(alpha, alphaBits, y);
        const BYTE* const end = a + colour->biWidth;
        for (; a < end; ++a, c += 3) {
            const unsigned coverage = *a;
            if (coverage == 255)
                continue;
            if (coverage == 0) {
                c[0] = c[1] = c[2] = 0;
                continue;
            }
            c[0] = table[c[0] * 256u + coverage];
            c[1] = table[c[1] * 256u + coverage];
            c[2] = table[c[2] * 256u + coverage];
        }
    }
    return 1;
}
