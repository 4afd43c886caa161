// Internals shared by the drawing layer's sources: the object table, pixel
// surfaces of every DIB depth, device-context state and clipping.
#pragma once

#include "platform/gdi/Gdi.h"

#include <pixman.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tev::gdi {

enum class Kind { Bitmap = 1, Brush, Pen, Font, Region, Dc, Palette };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
};

// Colours as stored in 32-bit pixels: 0xAARRGGBB words (bytes B, G, R, A).
inline uint32_t ColorToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF PixelToColor(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }

// A view of pixel rows of any DIB depth. Row y (0 = top) starts at
// top + y * pitch. Spans are read and written as 0xAARRGGBB words; depths
// without alpha read alpha 0.
struct Surface {
    int width = 0;
    int height = 0;
    int bpp = 32;
    BYTE* top = nullptr;
    ptrdiff_t pitch = 0;
    std::vector<RGBQUAD> palette; // depths <= 8
    DWORD masks[3] = {0, 0, 0};   // red, green, blue for 16 and 32 bits (0 = default)
    bool mono = false;            // device monochrome bitmap: converts by the DC's text/background colours

    BYTE* Row(int y) const { return top + y * pitch; }
    void ReadSpan(int x, int y, int n, uint32_t* out) const;
    void WriteSpan(int x, int y, int n, const uint32_t* in);
    // Raw palette indices (depths <= 8).
    void ReadIndices(int x, int y, int n, uint8_t* out) const;
    bool Is32() const { return bpp == 32 && masks[0] == 0; }
    // pixman format when the depth maps to one directly, else 0.
    pixman_format_code_t PixmanFormat() const;
    pixman_image_t* MakePixmanImage() const; // null when not directly possible

private:
    uint8_t Nearest(uint32_t pixel);
    uint32_t m_lastPixel = 0xFFFFFFFF;
    uint8_t m_lastIndex = 0;
};

// Builds a view of a packed DIB (header, colour table or masks, bits).
bool SurfaceFromDib(const BITMAPINFO* info, const void* bits, Surface& out);
ptrdiff_t DibStride(int width, int bpp);

// Pixel memory that reads as zero until something draws on it. A new block
// comes from calloc, which takes large ones as fresh pages from the kernel
// instead of clearing them: the pages nothing draws on are never touched.
// A block taken over from another bitmap is cleared.
class PixelStorage {
public:
    PixelStorage() = default;
    PixelStorage(PixelStorage&& other) noexcept
        : m_block(std::move(other.m_block)), m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    PixelStorage& operator=(PixelStorage&& other) noexcept
    {
        m_block = std::move(other.m_block);
        m_capacity = std::exchange(other.m_capacity, 0);
        return *this;
    }
    // Holds `bytes` zero bytes, in the block of `recycled` when that is large
    // enough and not more than twice as large; false when memory ran out.
    [[nodiscard]] bool Zeroed(size_t bytes, PixelStorage* recycled);
    BYTE* data() const { return m_block.get(); }

private:
    struct Free {
        void operator()(BYTE* block) const { std::free(block); }
    };
    std::unique_ptr<BYTE, Free> m_block;
    size_t m_capacity = 0;
};

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    Surface surface;
    PixelStorage storage;     // the pixels (DIB sections and device bitmaps alike)
    BYTE* viewBits = nullptr; // instead, the caller's pixels (GdiCreateDibView)
    bool dibSection = false;
    bool topDown = true;
    BITMAPINFOHEADER header{};
    std::atomic<int> selected{0};
    std::atomic<DWORD> generation{0};
    BYTE* base() { return viewBits ? viewBits : storage.data(); }
    // Raises the generation and records what changed: `part` (bitmap
    // coordinates), or everything without one.
    void MarkChanged(const RECT* part = nullptr);
    // What changed since the last call (everything for a new bitmap); empty
    // when nothing did.
    RECT TakeChanges();

private:
    std::mutex changesLock;
    RECT changed{};
    bool changedWhole = true;
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    Surface pattern; // BS_PATTERN: a 32-bit copy, or the mono bits
    std::vector<BYTE> patternStorage;
    bool dcBrush = false; // DC_BRUSH: the colour comes from the DC
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    bool dcPen = false;
};

struct Palette : Object {
    Palette() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

struct FontFace;
struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONT log{};
    std::shared_ptr<FontFace> face; // realised on first use
};

struct Region : Object {
    Region() : Object(Kind::Region) { pixman_region32_init(&rgn); }
    ~Region() override { pixman_region32_fini(&rgn); }
    pixman_region32_t rgn;
};

// A region value that can be copied (the clip saved by SaveDC).
struct RegionValue {
    RegionValue() { pixman_region32_init(&rgn); }
    RegionValue(const RegionValue& o)
    {
        pixman_region32_init(&rgn);
        pixman_region32_copy(&rgn, const_cast<pixman_region32_t*>(&o.rgn));
    }
    RegionValue& operator=(const RegionValue& o)
    {
        if (this != &o)
            pixman_region32_copy(&rgn, const_cast<pixman_region32_t*>(&o.rgn));
        return *this;
    }
    ~RegionValue() { pixman_region32_fini(&rgn); }
    pixman_region32_t rgn;
};

struct DcState {
    std::shared_ptr<Bitmap> bitmap;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Font> font;
    HGDIOBJ bitmapHandle = nullptr, brushHandle = nullptr, penHandle = nullptr, fontHandle = nullptr;
    HPALETTE palette = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    COLORREF dcBrushColor = 0xFFFFFF;
    COLORREF dcPenColor = 0;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    UINT textAlign = 0;
    int charExtra = 0;
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    POINT brushOrg{0, 0};
    POINT position{0, 0};
    bool hasClip = false;
    RegionValue clip; // device units relative to the DC origin
};

enum class DcKind { Memory, Surface, Display, Info };

struct Dc : Object {
    Dc() : Object(Kind::Dc) {}
    ~Dc() override;
    DcKind dcKind = DcKind::Memory;
    DcState s;
    std::vector<DcState> saved;
    POINT origin{0, 0}; // DC origin inside the bitmap
    bool hasVisible = false;
    RegionValue visible; // bitmap coordinates
    bool clipDirty = true;
    RegionValue effective; // bitmap coordinates: bounds & visible & clip
    HBITMAP boundBitmap = nullptr;
    // The text coverage plane (GdiSetTextCoveragePlane): rows from its top,
    // in bitmap coordinates of a bitmap of its size.
    struct CoveragePlane {
        BYTE* top = nullptr;
        ptrdiff_t pitch = 0;
        int width = 0, height = 0;
    } coverage;

    // Logical to bitmap coordinates.
    int OffX() const { return s.viewportOrg.x - s.windowOrg.x + origin.x; }
    int OffY() const { return s.viewportOrg.y - s.windowOrg.y + origin.y; }
    pixman_region32_t* Clip();
    void InvalidateClip() { clipDirty = true; }
    Surface* Target() { return s.bitmap ? &s.bitmap->surface : nullptr; }
    // Before drawing: no drawing reaches past the clip.
    void Touch()
    {
        if (!s.bitmap)
            return;
        const pixman_box32_t* e = pixman_region32_extents(Clip());
        const RECT part{e->x1, e->y1, e->x2, e->y2};
        s.bitmap->MarkChanged(&part);
    }
};

// ---- the object table ----
HGDIOBJ Register(std::shared_ptr<Object> object);
std::shared_ptr<Object> Lookup(HGDIOBJ handle);
template <typename T>
std::shared_ptr<T> LookupAs(HGDIOBJ handle, Kind kind)
{
    auto o = Lookup(handle);
    if (!o || o->kind != kind)
        return nullptr;
    return std::static_pointer_cast<T>(std::move(o)); // a move costs no count of owners
}
inline std::shared_ptr<Dc> GetDcObj(HDC dc) { return LookupAs<Dc>(dc, Kind::Dc); }
inline std::shared_ptr<Bitmap> GetBitmapObj(HGDIOBJ h) { return LookupAs<Bitmap>(h, Kind::Bitmap); }
inline std::shared_ptr<Region> GetRegionObj(HGDIOBJ h) { return LookupAs<Region>(h, Kind::Region); }
inline std::shared_ptr<Brush> GetBrushObj(HGDIOBJ h) { return LookupAs<Brush>(h, Kind::Brush); }

// ---- bitmaps ----
// Zero-filled; `recycled` (optional) is pixel storage the new bitmap may
// take over instead of allocating its own.
std::shared_ptr<Bitmap> NewBitmap(int width, int height, int bpp, bool topDown, const RGBQUAD* palette, int paletteSize,
                                  const DWORD* masks, PixelStorage* recycled = nullptr);
std::shared_ptr<Bitmap> StockMonoBitmap();
HGDIOBJ StockMonoBitmapHandle();

// ---- raster operations ----
// Applies a ternary raster operation (its index byte) to one word.
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d);
uint8_t Rop2ToRop3(int rop2);

// The pattern of a brush realised for one DC: solid or a tiled array of
// words with an optional "leave the destination" mask (transparent hatches).
struct Pattern {
    bool none = false; // null brush
    bool solid = true;
    uint32_t color = 0;
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> skip;
    int orgX = 0, orgY = 0; // brush origin in bitmap coordinates
    uint32_t At(int x, int y) const
    {
        if (solid)
            return color;
        int px = ((x - orgX) % w + w) % w, py = ((y - orgY) % h + h) % h;
        return pixels[size_t(py) * w + px];
    }
    bool Skip(int x, int y) const
    {
        if (solid || skip.empty())
            return false;
        int px = ((x - orgX) % w + w) % w, py = ((y - orgY) % h + h) % h;
        return skip[size_t(py) * w + px] != 0;
    }
};
Pattern RealizeBrush(Dc& dc, const Brush* brush);
Pattern SolidPattern(uint32_t pixel);

// Applies rop with the pattern (and an optional source span) to the span
// [x, x + n) of row y of the target, already clipped.
void RopSpan(Surface& dst, int x, int y, int n, const uint32_t* src, const Pattern& pat, uint8_t rop,
             bool keepSourceAlpha);

// Runs fn(rect) for every piece of r (bitmap coordinates) inside the clip.
template <typename Fn>
void ForEachClipped(pixman_region32_t* clip, const RECT& r, Fn&& fn)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    int n = 0;
    pixman_box32_t* boxes = pixman_region32_rectangles(clip, &n);
    for (int i = 0; i < n; ++i) {
        const pixman_box32_t& b = boxes[i];
        if (b.y2 <= r.top)
            continue;
        if (b.y1 >= r.bottom)
            break;
        RECT c{std::max<LONG>(b.x1, r.left), std::max<LONG>(b.y1, r.top), std::min<LONG>(b.x2, r.right),
               std::min<LONG>(b.y2, r.bottom)};
        if (c.left < c.right && c.top < c.bottom)
            fn(c);
    }
}

// Fills a rectangle (bitmap coordinates) with the pattern and rop.
void FillBitmapRect(Dc& dc, const RECT& r, const Pattern& pat, uint8_t rop);

// Region helpers
void RegionFromSpans(pixman_region32_t* out, const std::vector<pixman_box32_t>& spans);
int RegionKind(pixman_region32_t* r);
// Row y of a rounded rectangle (an ellipse when the corner ellipse is the
// whole size): its extent [x0, x1); false when the row is empty.
bool RoundRectRow(const RECT& r, int ellipseWidth, int ellipseHeight, int y, int& x0, int& x1);
// Span generators produce rows in [rowMin, rowMax) only (the clip's extent when drawing).
void RoundRectSpans(const RECT& r, int ellipseWidth, int ellipseHeight, std::vector<pixman_box32_t>& out,
                    int rowMin = INT32_MIN, int rowMax = INT32_MAX);
// Where a polygon's spans test each pixel. A filled polygon or a polygon
// region takes the pixel at its own point (x, y), with the points on a left
// or top edge inside and those on a right or bottom edge outside, so that a
// one-pixel outline meets the fill without a gap; a wide pen's quad, built
// around pixel centres, tests at (x + 0.5, y + 0.5).
enum class PolygonSampling { PixelPoints, PixelCentres };
// Spans of polygons with the fill mode.
void PolygonSpans(const POINT* points, const INT* counts, int polygons, int fillMode, PolygonSampling sampling,
                  std::vector<pixman_box32_t>& out, int rowMin = INT32_MIN, int rowMax = INT32_MAX);

// Text (Text.cpp)
void ReleaseFontCache();

} // namespace tev::gdi
