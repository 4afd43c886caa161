// Bitmaps: device bitmaps, DIB sections with the exact Windows row layout,
// and moving pixels in and out in DIB form.
#include "platform/gdi/GdiInternal.h"

#include <algorithm>

namespace tev::gdi {

namespace {

// One GiB. Sides of 65536 pass the limit in NewBitmap, but at 32 bits they would take 16 GiB and
// are refused by this one; 16384 x 16384 just fits.
constexpr size_t kMaxBitmapBytes = size_t(1) << 30;

// The 16-colour and 256-colour tables given to indexed bitmaps that have none.
std::vector<RGBQUAD> DefaultPalette(int bpp)
{
    std::vector<RGBQUAD> p;
    if (bpp == 1) {
        p = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else if (bpp == 4) {
        // Listed as red, green, blue while RGBQUAD starts with blue, hence the reversed indices
        // below: {128, 0, 0} is stored as blue 0, green 0, red 128.
        static const BYTE vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                        {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                        {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                        {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (auto& c : vga)
            p.push_back(RGBQUAD{c[2], c[1], c[0], 0});
    } else if (bpp == 8) {
        // A cube of six levels per colour, 51 apart, takes entries 0 to 215. The index is 36 * r +
        // 6 * g + b, so full red is entry 180.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p.push_back(RGBQUAD{BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0});
        // Forty greys fill entries 216 to 255, running evenly from black to white: i = 1 gives 6,
        // i = 39 gives 255.
        for (int i = 0; i < 40; ++i) {
            BYTE v = BYTE((i * 255) / 39);
            p.push_back(RGBQUAD{v, v, v, 0});
        }
    }
    // Empty for depths above 8, which have no colour table.
    return p;
}

} // namespace

// Takes over the recycled block if it is large enough and at most about twice the need: for 1000
// bytes, capacities from 1000 to 2001 are accepted. Otherwise the block stays with `recycled` and
// fresh memory is allocated.
bool PixelStorage::Zeroed(size_t bytes, PixelStorage* recycled)
{
    // Storage much larger than needed is given back rather than kept.
    if (recycled && recycled->m_block && recycled->m_capacity >= bytes && recycled->m_capacity / 2 <= bytes) {
        *this = std::move(*recycled);
        // The block still holds the old picture, and callers count on zeroed pixels. Only the
        // bytes asked for are cleared, not the spare capacity behind them.
        std::memset(m_block.get(), 0, bytes);
        return true;
    }
    m_block.reset(static_cast<BYTE*>(std::calloc(bytes, 1)));
    // A failed allocation records no capacity, so this storage cannot later pass for a reusable
    // block.
    m_capacity = m_block ? bytes : 0;
    return m_block != nullptr;
}

// Builds the bitmap without a handle; the callers set flags such as dibSection or mono and then
// register it. `bpp` is not checked here, so it must already be one of the supported depths.
// Returns null for a bad size or when memory runs out.
std::shared_ptr<Bitmap> NewBitmap(int width, int height, int bpp, bool topDown, const RGBQUAD* palette, int paletteSize,
                                  const DWORD* masks, PixelStorage* recycled)
{
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536)
        return nullptr;
    ptrdiff_t stride = DibStride(width, bpp);
    size_t bytes = size_t(stride) * size_t(height);
    if (bytes > kMaxBitmapBytes)
        return nullptr;
    auto b = std::make_shared<Bitmap>();
    if (!b->storage.Zeroed(bytes, recycled))
        return nullptr;
    b->topDown = topDown;
    Surface& s = b->surface;
    s.width = width;
    s.height = height;
    s.bpp = bpp;
    if (topDown) {
        s.top = b->storage.data();
        s.pitch = stride;
    } else {
        // For bottom-up storage `top` is the last stored row and the pitch is negative, so walking
        // down the picture works alike for both orders. At 5 x 4 and 24 bits the stride is 16,
        // `top` lies 48 bytes in and the pitch is -16.
        s.top = b->storage.data() + stride * (height - 1);
        s.pitch = -stride;
    }
    if (bpp <= 8) {
        // A longer table than the depth can index is cut, to 16 entries at 4 bits for instance. A
        // shorter one is kept short, and biClrUsed below records its length.
        if (palette && paletteSize > 0)
            s.palette.assign(palette, palette + std::min(paletteSize, 1 << bpp));
        else
            s.palette = DefaultPalette(bpp);
    }
    if (masks && (bpp == 16 || bpp == 32)) {
        // The usual layouts leave the surface's masks unset, so nonzero masks always mean an
        // unusual layout, such as 5-6-5 with 0xF800 for red. GetDIBits relies on this when it
        // describes a bitmap.
        bool standard = (bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF) ||
                        (bpp == 16 && masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x1F);
        if (!standard)
            std::memcpy(s.masks, masks, sizeof s.masks);
    }
    BITMAPINFOHEADER& h = b->header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    // The sign repeats the storage order for whoever reads the header later: negative for
    // top-down.
    h.biHeight = topDown ? -height : height;
    h.biPlanes = 1;
    h.biBitCount = WORD(bpp);
    h.biCompression = (masks && (bpp == 16 || bpp == 32)) ? BI_BITFIELDS : BI_RGB;
    h.biSizeImage = DWORD(bytes);
    h.biClrUsed = bpp <= 8 ? DWORD(s.palette.size()) : 0;
    return b;
}

} // namespace tev::gdi

using namespace tev::gdi;

namespace {

// Device bitmap rows are 2-byte aligned in GetBitmapBits/SetBitmapBits/CreateBitmap.
ptrdiff_t DdbStride(int width, int bpp) { return ((ptrdiff_t(width) * bpp + 15) / 16) * 2; }

// Device bitmaps are stored from the top down and start out zeroed. The null from a refused size
// goes straight to the caller.
HBITMAP MakeDeviceBitmap(int width, int height, int bpp)
{
    auto b = NewBitmap(width, height, bpp, true, nullptr, 0, nullptr);
    if (!b)
        return nullptr;
    // Set for one-bit device bitmaps and not for one-bit DIB sections, which go by their colour
    // table. TransferLines tells the two apart by it.
    b->surface.mono = bpp == 1;
    return static_cast<HBITMAP>(Register(b));
}

} // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits)
{
    if (planes != 1 || width < 0 || height < 0)
        return nullptr;
    // An empty size yields the shared stock bitmap and not a failure, as on Windows.
    if (width == 0 || height == 0)
        return static_cast<HBITMAP>(StockMonoBitmapHandle());
    int bpp = int(bitCount);
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    HBITMAP h = MakeDeviceBitmap(width, height, bpp);
    // The caller's rows are padded to 2 bytes, not 4: a one-bit row of 10 pixels takes 2 bytes
    // here but 4 in the bitmap's storage.
    if (h && bits)
        SetBitmapBits(h, DWORD(DdbStride(width, bpp) * height), bits);
    return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm)
{
    if (!bm)
        return nullptr;
    // The bits are held back here because CreateBitmap would assume its own row width for them,
    // while the record gives one in bmWidthBytes.
    HBITMAP h = CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, nullptr);
    if (h && bm->bmBits) {
        // The record's own row width may be larger than ours.
        auto b = GetBitmapObj(h);
        // Copies the shorter of the two rows. At 10 one-bit pixels and 2 bytes per record row, 2
        // bytes are copied and the other 2 of the stored row stay zero.
        ptrdiff_t rowBytes = DibStride(b->surface.width, b->surface.bpp);
        for (int y = 0; y < b->surface.height; ++y)
            std::memcpy(b->surface.Row(y), static_cast<const BYTE*>(bm->bmBits) + ptrdiff_t(y) * bm->bmWidthBytes,
                        size_t(std::min<ptrdiff_t>(rowBytes, bm->bmWidthBytes)));
    }
    return h;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    auto dc = GetDcObj(hdc); // null: the screen
    // A handle that names no DC fails, while a null handle means the screen and gives 32 bits.
    if ((hdc && !dc) || width < 0 || height < 0)
        return nullptr;
    if (width == 0 || height == 0)
        return static_cast<HBITMAP>(StockMonoBitmapHandle());
    // Anything but a one-bit memory DC gets 32 bits, even a memory DC that holds an 8-bit or
    // 24-bit bitmap.
    int bpp = 32;
    if (dc && dc->dcKind == DcKind::Memory && dc->s.bitmap && dc->s.bitmap->surface.bpp == 1)
        bpp = 1; // a fresh memory DC is monochrome, as on Windows
    return MakeDeviceBitmap(width, height, bpp);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Cleared before the checks, so the caller reads null after any failure.
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The older, shorter core header is turned away by its size. Unlike a device bitmap, an empty
    // DIB section is an error and not the stock bitmap.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biWidth <= 0 || h.biHeight == 0)
        return nullptr;
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    if (!(h.biCompression == BI_RGB || (h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))))
        return nullptr;
    const BYTE* after = reinterpret_cast<const BYTE*>(info) + h.biSize;
    int colours = 0;
    const RGBQUAD* table = nullptr;
    const DWORD* masks = nullptr;
    if (bpp <= 8) {
        // Zero means a full table, 256 colours at 8 bits. A larger count than the depth allows is
        // capped, so no more than that is read from the caller's memory.
        colours = h.biClrUsed ? int(std::min<DWORD>(h.biClrUsed, 1u << bpp)) : 1 << bpp;
        table = reinterpret_cast<const RGBQUAD*>(after);
    } else if (h.biCompression == BI_BITFIELDS) {
        masks = reinterpret_cast<const DWORD*>(after);
    }
    bool topDown = h.biHeight < 0;
    int height = topDown ? -h.biHeight : h.biHeight;
    auto b = NewBitmap(h.biWidth, height, bpp, topDown, table, colours, masks);
    if (!b)
        return nullptr;
    b->dibSection = true;
    b->header.biXPelsPerMeter = h.biXPelsPerMeter;
    b->header.biYPelsPerMeter = h.biYPelsPerMeter;
    if (bits)
        *bits = b->base();
    return static_cast<HBITMAP>(Register(b));
}

// Wraps pixels the caller already has: nothing is allocated or copied, so the memory must outlive
// the bitmap and drawing writes straight into it.
HBITMAP GdiCreateDibView(const BITMAPINFO* info, void* bits)
{
    auto b = std::make_shared<Bitmap>();
    if (!SurfaceFromDib(info, bits, b->surface))
        return nullptr;
    const Surface& s = b->surface;
    b->viewBits = static_cast<BYTE*>(bits);
    b->dibSection = true;
    b->topDown = info->bmiHeader.biHeight < 0;
    BITMAPINFOHEADER& h = b->header;
    h = info->bmiHeader;
    // Only the basic header is kept, so the size must say so even if the caller's header was a
    // longer one. The image size and colour count are likewise worked out anew from the surface.
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biSizeImage = DWORD(DibStride(s.width, s.bpp) * s.height);
    h.biClrUsed = s.bpp <= 8 ? DWORD(s.palette.size()) : 0;
    return static_cast<HBITMAP>(Register(b));
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage)
{
    if (!header)
        return nullptr;
    int w = header->biWidth, h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    HBITMAP bm = nullptr;
    // One bit is kept only without a DC. Any other case makes a 32-bit bitmap whatever depth the
    // header names, and SetDIBits converts the pixels.
    if (header->biBitCount == 1 && hdc == nullptr)
        bm = CreateBitmap(w, h, 1, 1, nullptr);
    else
        bm = MakeDeviceBitmap(w, h, 32);
    // The size comes from `header`, but the layout of the bits from `info`. Without CBM_INIT the
    // pixels stay zero.
    if (bm && (init & CBM_INIT) && bits && info)
        SetDIBits(hdc, bm, 0, UINT(h), bits, info, usage);
    return bm;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits)
{
    auto b = GetBitmapObj(bitmap);
    if (!b)
        return 0;
    const Surface& s = b->surface;
    ptrdiff_t stride = DdbStride(s.width, s.bpp);
    LONG total = LONG(stride * s.height);
    // A null buffer asks for the number of bytes needed.
    if (!bits)
        return total;
    // Only whole rows are copied. Two 24-bit pixels make a row of 6 bytes, so a 20-byte buffer
    // receives 3 rows and the result is 18.
    LONG rows = std::min<LONG>(s.height, size > 0 ? LONG(size / stride) : 0);
    ptrdiff_t rowBytes = std::min<ptrdiff_t>(stride, DibStride(s.width, s.bpp));
    for (int y = 0; y < rows; ++y) {
        BYTE* out = static_cast<BYTE*>(bits) + ptrdiff_t(y) * stride;
        std::memcpy(out, s.Row(y), size_t(rowBytes));
        if (rowBytes < stride)
            std::memset(out + rowBytes, 0, size_t(stride - rowBytes));
    }
    return LONG(rows * stride);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits)
{
    auto b = GetBitmapObj(bitmap);
    if (!b || !bits)
        return 0;
    Surface& s = b->surface;
    ptrdiff_t stride = DdbStride(s.width, s.bpp);
    // Bytes beyond the last whole row are ignored, and so are rows beyond the bitmap's height. The
    // result counts the bytes used.
    LONG rows = std::min<LONG>(s.height, LONG(size / DWORD(stride)));
    for (int y = 0; y < rows; ++y)
        std::memcpy(s.Row(y), static_cast<const BYTE*>(bits) + ptrdiff_t(y) * stride, size_t(stride));
    // Given no rectangle, it marks the whole bitmap as changed, even when a few rows were written.
    b->MarkChanged();
    return LONG(rows * stride);
}

BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size)
{
    // This is the optional physical size a program can attach to a bitmap, not its size in pixels.
    // None is kept, so a valid bitmap reports zero.
    if (!GetBitmapObj(bitmap) || !size)
        return FALSE;
    *size = SIZE{0, 0};
    return TRUE;
}

namespace {

// Copies scan lines between a bitmap and a packed DIB buffer holding
// `lines` rows. Scan lines count from the bottom for bottom-up DIBs and from
// the top for top-down ones, as on Windows.
int TransferLines(Bitmap& b, UINT start, UINT lines, BYTE* bits, const BITMAPINFO* info, bool toDib)
{
    // Stands for one line of the DIB, with its depth and colours taken from `info`. The loop moves
    // its `top` from line to line, so row 0 is the only one addressed and the pitch can be zero.
    Surface row;
    if (!SurfaceFromDib(info, bits, row))
        return 0;
    Surface& s = b.surface;
    bool bottomUp = info->bmiHeader.biHeight > 0;
    ptrdiff_t stride = DibStride(row.width, row.bpp);
    // The narrower side decides; pixels to the right of it are left alone.
    int w = std::min(row.width, s.width);
    std::vector<uint32_t> px(static_cast<size_t>(w));
    std::vector<uint8_t> idx(static_cast<size_t>(w));
    row.pitch = 0;
    int done = 0;
    for (UINT i = 0; i < lines; ++i) {
        UINT scan = start + i;
        // Ends early at the bitmap's edge: with 10 rows, start 8 and 5 lines, 2 are copied and 2
        // is returned.
        if (scan >= UINT(s.height))
            break;
        int bmpRow = bottomUp ? s.height - 1 - int(scan) : int(scan);
        row.top = bits + ptrdiff_t(i) * stride;
        if (toDib) {
            s.ReadSpan(0, bmpRow, w, px.data());
            row.WriteSpan(0, 0, w, px.data());
        } else {
            // Between one-bit formats the bits count and not the colours: a set bit becomes white
            // even if the DIB's colour table says otherwise, so masks and patterns arrive
            // unaltered.
            if (s.mono && row.bpp == 1) {
                row.ReadIndices(0, 0, w, idx.data());
                for (int x = 0; x < w; ++x)
                    px[size_t(x)] = idx[size_t(x)] ? 0xFFFFFF : 0;
            } else {
                row.ReadSpan(0, 0, w, px.data());
            }
            s.WriteSpan(0, bmpRow, w, px.data());
        }
        ++done;
    }
    // Reading leaves the bitmap as it was, so only the writing direction is recorded.
    if (!toDib)
        b.MarkChanged();
    return done;
}

// Completes a header, keeping a depth the caller has chosen. `info` may therefore describe a
// conversion and not the bitmap's own format.
void FillInfoFor(const Bitmap& b, BITMAPINFO* info)
{
    BITMAPINFOHEADER& h = info->bmiHeader;
    int bpp = h.biBitCount ? h.biBitCount : b.surface.bpp;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = b.surface.width;
    // The caller's height, and with it the row order, survives only if a depth was given too.
    // Device bitmaps are stored top-down but still report a positive height; only a top-down DIB
    // section reports a negative one.
    if (h.biHeight == 0 || h.biBitCount == 0)
        h.biHeight = b.topDown && b.dibSection ? -b.surface.height : b.surface.height;
    h.biPlanes = 1;
    h.biBitCount = WORD(bpp);
    // Masks make sense only at 16 and 32 bits; any other compression is turned into plain RGB.
    if (h.biCompression != BI_BITFIELDS || (bpp != 16 && bpp != 32))
        h.biCompression = BI_RGB;
    int absH = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    h.biSizeImage = DWORD(DibStride(h.biWidth, bpp) * absH);
}

} // namespace

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage)
{
    auto b = GetBitmapObj(bitmap);
    if (!b || !info || usage != DIB_RGB_COLORS || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits) {
        // Query: describe the bitmap (or complete the caller's format).
        bool query = h.biBitCount == 0;
        // With no depth given, the other fields may hold anything, so they are cleared before
        // being filled in.
        if (query)
            h = BITMAPINFOHEADER{};
        h.biSize = sizeof(BITMAPINFOHEADER);
        FillInfoFor(*b, info);
        if (query) {
            // The surface has masks only when its layout is unusual, so the standard layouts are
            // described as plain RGB.
            h.biCompression = b->surface.masks[0] ? BI_BITFIELDS : BI_RGB;
            h.biClrUsed = 0;
        }
    }
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return 0;
    if (h.biSizeImage == 0)
        h.biSizeImage = DWORD(DibStride(h.biWidth, bpp) * (h.biHeight < 0 ? -h.biHeight : h.biHeight));
    BYTE* after = reinterpret_cast<BYTE*>(info) + h.biSize;
    if (bpp <= 8) {
        // The colour table: the bitmap's own when the depth matches, else a default one.
        std::vector<RGBQUAD> table = (b->surface.bpp == bpp && !b->surface.palette.empty()) ? b->surface.palette
                                                                                            : DefaultPalette(bpp);
        // A full table is written whatever the bitmap's own length, with zeros in the missing
        // entries. The caller needs room for it behind the header, 1024 bytes at 8 bits, also when
        // asking without a buffer.
        table.resize(size_t(1) << bpp);
        std::memcpy(after, table.data(), table.size() * sizeof(RGBQUAD));
        h.biClrUsed = 0;
    } else if (h.biCompression == BI_BITFIELDS) {
        // Written before the transfer, because TransferLines builds its line surface from `info`.
        DWORD* m = reinterpret_cast<DWORD*>(after);
        if (bpp == 16) {
            m[0] = 0x7C00;
            m[1] = 0x03E0;
            m[2] = 0x001F;
        } else {
            m[0] = 0xFF0000;
            m[1] = 0x00FF00;
            m[2] = 0x0000FF;
        }
    }
    // Without a buffer the call ends here, with `info` filled in and the height as its result.
    if (!bits)
        return int(b->surface.height);
    // Widths must agree, because the caller's width sets the row stride in the buffer.
    if (h.biWidth != b->surface.width)
        return 0;
    return TransferLines(*b, start, lines, static_cast<BYTE*>(bits), info, true);
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    auto b = GetBitmapObj(bitmap);
    if (!b || !info || !bits || usage != DIB_RGB_COLORS)
        return 0;
    // Dropping const is harmless: in this direction TransferLines only reads the buffer.
    return TransferLines(*b, start, lines, static_cast<BYTE*>(const_cast<void*>(bits)), info, false);
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors)
{
    auto dc = GetDcObj(hdc);
    // Works on the bitmap selected into the DC, and only on DIB sections with a colour table.
    // GetDIBColorTable is less strict and also reads the table of a device bitmap.
    if (!dc || !dc->s.bitmap || !colors || dc->s.bitmap->surface.bpp > 8 || !dc->s.bitmap->dibSection)
        return 0;
    auto& pal = dc->s.bitmap->surface.palette;
    UINT n = 0;
    // Stops at the end of the table: start 250 with count 10 in a table of 256 sets 6 entries and
    // returns 6.
    for (; n < count && start + n < pal.size(); ++n)
        pal[start + n] = colors[n];
    return n;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !dc->s.bitmap || !colors || dc->s.bitmap->surface.bpp > 8)
        return 0;
    auto& pal = dc->s.bitmap->surface.palette;
    UINT n = 0;
    for (; n < count && start + n < pal.size(); ++n)
        colors[n] = pal[start + n];
    return n;
}

BOOL GdiGetBitmapPixels(HBITMAP bitmap, GdiPixelBuffer* out)
{
    auto b = GetBitmapObj(bitmap);
    if (!b || !out)
        return FALSE;
    // Points at the picture's top row, so the pitch is negative for a bottom-up bitmap. No
    // reference is kept, so the pointer is good only while the bitmap lives, and writing through
    // it records no change.
    out->rows = b->surface.top;
    out->pitch = b->surface.pitch;
    out->width = b->surface.width;
    out->height = b->surface.height;
    out->bitCount = b->surface.bpp;
    return TRUE;
}

namespace {

// `out` is filled only on success. The rows run from the top down, so its pitch is positive and
// `rows` is also the lowest address.
HBITMAP MakeBitmap32(int width, int height, PixelStorage* recycled, GdiPixelBuffer* out)
{
    auto b = NewBitmap(width, height, 32, true, nullptr, 0, nullptr, recycled);
    if (!b)
        return nullptr;
    b->dibSection = true;
    HBITMAP h = static_cast<HBITMAP>(Register(b));
    if (h && out)
        GdiGetBitmapPixels(h, out);
    return h;
}

} // namespace

HBITMAP GdiCreateBitmap32(int width, int height, GdiPixelBuffer* out)
{
    return MakeBitmap32(width, height, nullptr, out);
}

// The old handle is given up before the new bitmap is made, so `previous` must not be used again
// even if the result is null. No picture is carried over; reused memory is zeroed like new.
HBITMAP GdiResizeBitmap32(HBITMAP previous, int width, int height, GdiPixelBuffer* out)
{
    // The order of the tests below matters: `old` takes its reference first, DeleteObject then
    // drops the handle's, and only after that does a count of 1 show that nobody else holds the
    // bitmap. If a test fails, this stays empty and new memory is allocated.
    PixelStorage storage;
    // Once its handle is gone and no DC holds it, nothing else can reach the
    // old bitmap's pixels.
    if (auto old = GetBitmapObj(previous); old && DeleteObject(previous) && old.use_count() == 1)
        storage = std::move(old->storage);
    return MakeBitmap32(width, height, &storage, out);
}

// Each MarkChanged adds to this number, so a caller can compare it with the last one it saw to
// learn whether the bitmap was altered. An invalid handle gives 0.
DWORD GdiGetBitmapGeneration(HBITMAP bitmap)
{
    auto b = GetBitmapObj(bitmap);
    return b ? b->generation.load() : 0;
}

// Taking the changes also forgets them, so two readers of one bitmap would steal them from each
// other.
RECT GdiTakeBitmapChanges(HBITMAP bitmap)
{
    auto b = GetBitmapObj(bitmap);
    return b ? b->TakeChanges() : RECT{0, 0, 0, 0};
}

// Gathers changes into one enclosing rectangle: {0, 0, 10, 10} and {20, 5, 30, 15} become {0, 0,
// 30, 15}, gap included. A null part marks the whole bitmap until the next TakeChanges. An empty
// part adds no area but still raises the generation.
void Bitmap::MarkChanged(const RECT* part)
{
    {
        std::lock_guard hold(changesLock);
        if (!part)
            changedWhole = true;
        else if (part->right > part->left && part->bottom > part->top)
            changed = changed.right > changed.left
                          ? RECT{std::min(changed.left, part->left), std::min(changed.top, part->top),
                                 std::max(changed.right, part->right), std::max(changed.bottom, part->bottom)}
                          : *part;
    }
    // Relaxed order is enough for a bare count; it gives a reader no promise about the pixels
    // themselves.
    generation.fetch_add(1, std::memory_order_relaxed);
}

RECT Bitmap::TakeChanges()
{
    std::lock_guard hold(changesLock);
    // Read and reset under one lock, so a change marked meanwhile is either in this result or kept
    // for the next call.
    const RECT taken = changedWhole ? RECT{0, 0, surface.width, surface.height} : changed;
    changed = RECT{0, 0, 0, 0};
    changedWhole = false;
    return taken;
}
