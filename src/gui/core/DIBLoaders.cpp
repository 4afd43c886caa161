/*
 * Builds pictures as a header block and a pixel block from plain dimensions, a GDI bitmap, another
 * picture or a BMP, PNG or JPEG file, and writes them to a GDI bitmap or a JPEG file. A Load marks
 * the result as owned, checks the claimed size before it allocates pixels, and on success leaves
 * both blocks to the caller. Failure paths release what was allocated so far. Cropping builds on
 * the loader for plain dimensions, scaling falls back to cropping when the size stays the same,
 * and nine-grid drawing falls back to scaling when there are no borders.
 */
#include "gui/core/DIBLoaders.h"

#include "core/PngChunks.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/JpegErrors.h"
#include "platform/user/Paint.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A malloc'ed header of `bytes` (at least 40), zero-filled.
BITMAPINFO* AllocHeader(size_t bytes)
{
    return static_cast<BITMAPINFO*>(std::calloc(1, std::max<size_t>(bytes, sizeof(BITMAPINFOHEADER))));
}

// The pointers must be null or come from malloc or calloc, so a record has to start out with
// nulls. Resetting them makes a second call harmless and leaves the caller no half-built result.
void FreeResult(sZQDIBLoadResult* r)
{
    std::free(r->header);
    std::free(r->bits);
    r->header = nullptr;
    r->bits = nullptr;
    r->flags = 0;
}

// Lets the many early returns in the file loaders close the file without a call of their own.
struct FileCloser {
    void operator()(FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

} // namespace

namespace zqlibs::graphics {

// ---- from parameters --------------------------------------------------------------------

bool CZQ_DIBLoaderFromParams::Load(sZQDIBLoadResult* r)
{
    r->flags = ZQDIB_LOAD_OWNED;
    // A zero width or height skips the size check and gives a valid, empty picture; negative
    // values are refused.
    if (m_height < 0 || m_width < 0 || m_colourCount < 0 ||
        (m_width && m_height && !CheckedDibImageBytes(m_width, m_height, m_bitCount)))
        return false;
    // Room for 256 colours is reserved at any bit depth. Crop relies on this when it copies up to
    // 256 palette entries into a header made here.
    BITMAPINFO* h = AllocHeader(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    if (!h)
        return false;
    // Rows are padded to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    int stride = ((m_width * m_bitCount + 31) / 32) * 4;
    h->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    h->bmiHeader.biWidth = m_width;
    h->bmiHeader.biHeight = m_height;
    h->bmiHeader.biPlanes = 1;
    h->bmiHeader.biBitCount = WORD(m_bitCount);
    h->bmiHeader.biCompression = BI_RGB;
    h->bmiHeader.biSizeImage = DWORD(stride * m_height);
    h->bmiHeader.biClrUsed = DWORD(m_colourCount);
    // The default palette is a grey ramp, so an 8-bit value shows as its own brightness until
    // other colours are stored.
    for (int i = 0; i < 256; ++i)
        h->bmiColors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    // The constant 44 keeps the request above zero bytes even for an empty picture, so a null from
    // calloc means that memory ran out.
    size_t bytes = size_t(stride) * m_height + size_t(m_colourCount) * 4 + 44;
    BYTE* bits = static_cast<BYTE*>(std::calloc(1, bytes));
    if (!bits) {
        std::free(h);
        return false;
    }
    r->header = h;
    r->bits = bits;
    return true;
}

// ---- from a GDI bitmap -------------------------------------------------------------------

bool CZQ_DIBLoaderFromBitmap::Load(sZQDIBLoadResult* r)
{
    r->flags = ZQDIB_LOAD_OWNED;
    if (!m_bitmap)
        return false;
    HDC screen = GetDC(nullptr);
    BITMAPINFOHEADER probe{};
    probe.biSize = sizeof(BITMAPINFOHEADER);
    bool ok = false;
    // With a zero bit count and no buffer, GetDIBits only fills in the header. The real depth
    // decides how much room the colour table needs before the second call.
    if (GetDIBits(screen, m_bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&probe), DIB_RGB_COLORS)) {
        int entries = 0;
        if (probe.biBitCount == 1)
            entries = 2;
        else if (probe.biBitCount == 4)
            entries = 16;
        else if (probe.biBitCount == 8)
            entries = 256;
        else if ((probe.biBitCount == 16 || probe.biBitCount == 32) && probe.biCompression == BI_BITFIELDS)
            entries = 3;
        r->header = AllocHeader(sizeof(BITMAPINFOHEADER) + size_t(entries) * sizeof(RGBQUAD));
        int height = std::abs(probe.biHeight);
        size_t bytes = size_t(GetDibStride(&probe)) * height;
        // At least one byte is requested, because calloc may return null for a size of zero and
        // that would count as a failure.
        r->bits = static_cast<BYTE*>(std::calloc(1, std::max<size_t>(bytes, 1)));
        if (r->header && r->bits) {
            r->header->bmiHeader = probe;
            // This call writes the pixels and also the colour table or masks behind the header, so
            // the header block must already have its full size.
            ok = GetDIBits(screen, m_bitmap, 0, UINT(height), r->bits, r->header, DIB_RGB_COLORS) != 0;
            if (probe.biBitCount == 1)
                r->header->bmiHeader.biClrUsed = 2;
        }
    }
    ReleaseDC(nullptr, screen);
    if (!ok)
        FreeResult(r);
    return ok;
}

// ---- from another picture ----------------------------------------------------------------

CZQ_DIBLoaderFromDIB::CZQ_DIBLoaderFromDIB(const CZQ_DIBBase* source, const RECT* sourceRect, int width, int height,
                                           int modeFlags, const RECT* edgeModes, const RECT* borders, int interpolation)
    : m_source(source), m_hasSourceRect(sourceRect != nullptr), m_width(width), m_height(height),
      m_modeFlags(modeFlags), m_hasEdgeModes(edgeModes != nullptr), m_hasBorders(borders != nullptr),
      m_interpolation(interpolation)
{
    // The rectangles are copied and may end after construction. The source picture is held by
    // pointer only and must live until Load has run.
    if (sourceRect)
        m_sourceRect = *sourceRect;
    if (edgeModes)
        m_edgeModes = *edgeModes;
    if (borders)
        m_borders = *borders;
}

bool CZQ_DIBLoaderFromDIB::Load(sZQDIBLoadResult* r)
{
    r->flags = ZQDIB_LOAD_OWNED;
    if (!m_source || m_source->IsEmpty())
        return false;
    RECT sr = m_hasSourceRect ? m_sourceRect : RECT{0, 0, m_source->GetWidth(), m_source->GetHeight()};
    // Both target dimensions must be nonzero to scale. If either is zero the other is ignored and
    // the source area is copied at its own size.
    if (m_width && m_height && !m_hasBorders)
        return Scale(r, sr);
    if (m_width && m_height && m_hasBorders)
        return NineGrid(r);
    return Crop(r, sr);
}

bool CZQ_DIBLoaderFromDIB::Crop(sZQDIBLoadResult* r, const RECT& R)
{
    const CZQ_DIBBase& s = *m_source;
    int bc = s.GetBitCount();
    // The area must lie wholly inside the source and not be empty. Only depths of whole bytes per
    // pixel pass, since the row copy below works with byte offsets.
    if (R.left < 0 || R.top < 0 || R.right > s.GetWidth() || R.bottom > s.GetHeight() || R.left >= R.right ||
        R.top >= R.bottom || (bc != 8 && bc != 24 && bc != 32))
        return false;
    if (s.HasAlpha())
        r->flags |= ZQDIB_LOAD_ALPHA;
    int w = R.right - R.left, h = R.bottom - R.top;
    CZQ_DIBLoaderFromParams made(w, h, bc, 0);
    sZQDIBLoadResult m;
    if (!made.Load(&m)) {
        FreeResult(&m);
        return false;
    }
    const BITMAPINFOHEADER* sh = &s.GetHeader()->bmiHeader;
    // Takes over depth, compression and colour count from the source, plus the first colour entry.
    // Width, height and image size are then replaced, because they still describe the whole
    // source.
    std::memcpy(m.header, s.GetHeader(), 44);
    // The limit matches the 256 colour slots allocated for the new header.
    int entries = std::min(GetColorTableSize(sh), 256);
    std::memcpy(m.header->bmiColors, s.GetHeader()->bmiColors, size_t(entries) * sizeof(RGBQUAD));
    m.header->bmiHeader.biWidth = w;
    m.header->bmiHeader.biHeight = h;
    m.header->bmiHeader.biSizeImage = DWORD(GetDibImageSize(&m.header->bmiHeader));
    int bpp = bc / 8;
    // Rows are copied one by one because the two strides differ: a crop 5 pixels wide at 24 bits
    // has 16-byte rows, whatever the source has.
    for (int y = 0; y < h; ++y) {
        const BYTE* src = s.GetRowAddress(R.top + y) + size_t(R.left) * bpp;
        BYTE* dst = GetDibRowAddress(&m.header->bmiHeader, m.bits, y);
        std::memcpy(dst, src, size_t(w) * bpp);
    }
    // Ownership of both blocks passes to the caller's record. The flags of the inner record are
    // dropped, since r already has its own.
    r->header = m.header;
    r->bits = m.bits;
    return true;
}

bool CZQ_DIBLoaderFromDIB::Scale(sZQDIBLoadResult* r, const RECT& R)
{
    const CZQ_DIBBase& s = *m_source;
    int W = m_width, H = m_height;
    // An unchanged size needs no resampling, and a target that is not positive also means a plain
    // copy.
    if (W <= 0 || H <= 0 || (W == R.right - R.left && H == R.bottom - R.top))
        return Crop(r, R);
    bool alpha = s.HasAlpha();
    CZQ_DIB result;
    if (!result.Create(W, H, s.GetBitCount(), 0))
        return false;
    CZQ_DIB work;
    if (!work.CopyFrom(s, &R))
        return false;
    // Read before tiling, because work is replaced by the tiled picture and the steps below need
    // the size of a single tile.
    int sw = work.GetWidth(), sh = work.GetHeight();
    if (m_modeFlags & ZQDIB_IMG_TILEX) {
        CZQ_DIB across;
        if (!across.Create(W, sh, s.GetBitCount(), 0))
            return false;
        // Copies start at each multiple of the tile width: for W = 100 and sw = 30 at 0, 30, 60
        // and 90, where the last has room for 10 columns.
        for (int x = 0; x < W; x += sw)
            work.CopyInto(across, x, 0);
        across.MoveTo(work);
    }
    // Runs on the result of the horizontal pass, so with both flags set a full-width strip is
    // repeated downwards.
    if (m_modeFlags & ZQDIB_IMG_TILEY) {
        CZQ_DIB down;
        if (!down.Create(work.GetWidth(), H, s.GetBitCount(), 0))
            return false;
        for (int y = 0; y < H; y += sh)
            work.CopyInto(down, 0, y);
        down.MoveTo(work);
    }
    // Stretching comes last and brings the direction that was not tiled to its final size. Without
    // it the picture is put unscaled in the top left corner of the result.
    if (m_modeFlags & ZQDIB_IMG_STRETCH)
        work.ResizeInto(result, m_interpolation);
    else
        work.CopyInto(result, 0, 0);
    // Hands the blocks over before result goes out of scope, so its destructor does not release
    // them.
    result.Detach(&r->header, &r->bits);
    if (alpha)
        r->flags |= ZQDIB_LOAD_ALPHA;
    return true;
}

bool CZQ_DIBLoaderFromDIB::NineGrid(sZQDIBLoadResult* r)
{
    const CZQ_DIBBase& s = *m_source;
    if (s.HasAlpha())
        r->flags |= ZQDIB_LOAD_ALPHA;
    const RECT& B = m_borders;
    int W = m_width, H = m_height;
    RECT R = m_hasSourceRect ? m_sourceRect : RECT{0, 0, 0, 0};
    // Without any border there is nothing to hold fixed, so the whole area is scaled as one piece.
    if (W <= 0 || H <= 0 || (!B.left && !B.top && !B.right && !B.bottom)) {
        RECT whole = m_hasSourceRect ? m_sourceRect : RECT{0, 0, s.GetWidth(), s.GetHeight()};
        return Scale(r, whole);
    }
    int M = m_modeFlags & 0xFFFF;
    // This RECT carries a drawing mode for each side, not coordinates. Without separate edge modes
    // the sides use the mode of the centre, the low 16 bits of the flags.
    RECT E = m_hasEdgeModes ? m_edgeModes : RECT{M, M, M, M};
    CZQ_DIB result;
    if (!result.Create(W, H, s.GetBitCount(), 0))
        return false;
    // Pieces that are empty on either side are skipped. With a target 20 wide and side borders of
    // 12 each, the centre would run from 12 to 8 and is left out.
    auto piece = [&](RECT src, RECT dst, int mode) {
        if (src.right > src.left && src.bottom > src.top && dst.right > dst.left && dst.bottom > dst.top)
            result.CopyRectFrom(s, &src, &dst, mode, m_interpolation);
    };
    // The centre takes up the change in both directions. With a 30 x 30 source area at the origin,
    // borders of 10 and a 100 x 50 target, (10,10)-(20,20) goes to (10,10)-(90,40).
    piece({R.left + B.left, R.top + B.top, R.right - B.right, R.bottom - B.bottom},
          {B.left, B.top, W - B.right, H - B.bottom}, M);
    // Side pieces keep their thickness and change only along their length.
    if (B.left)
        piece({R.left, R.top + B.top, R.left + B.left, R.bottom - B.bottom}, {0, B.top, B.left, H - B.bottom}, E.left);
    if (B.top)
        piece({R.left + B.left, R.top, R.right - B.right, R.top + B.top}, {B.left, 0, W - B.right, B.top}, E.top);
    if (B.right)
        piece({R.right - B.right, R.top + B.top, R.right, R.bottom - B.bottom}, {W - B.right, B.top, W, H - B.bottom},
              E.right);
    if (B.bottom)
        piece({R.left + B.left, R.bottom - B.bottom, R.right - B.right, R.bottom},
              {B.left, H - B.bottom, W - B.right, H}, E.bottom);
    // Corners have the same size in source and target, so they are copied with mode 0 and never
    // scaled.
    if (B.left && B.top)
        piece({R.left, R.top, R.left + B.left, R.top + B.top}, {0, 0, B.left, B.top}, 0);
    if (B.right && B.top)
        piece({R.right - B.right, R.top, R.right, R.top + B.top}, {W - B.right, 0, W, B.top}, 0);
    if (B.right && B.bottom)
        piece({R.right - B.right, R.bottom - B.bottom, R.right, R.bottom}, {W - B.right, H - B.bottom, W, H}, 0);
    if (B.left && B.bottom)
        piece({R.left, R.bottom - B.bottom, R.left + B.left, R.bottom}, {0, H - B.bottom, B.left, H}, 0);
    result.Detach(&r->header, &r->bits);
    return true;
}

// ---- BMP files ----------------------------------------------------------------------------

static bool ReadExact(FILE* f, void* buffer, size_t bytes) { return std::fread(buffer, 1, bytes, f) == bytes; }

bool CZQ_DIBLoaderFromBMP::Load(sZQDIBLoadResult* r)
{
    r->flags = ZQDIB_LOAD_OWNED;
    if (m_path.empty())
        return false;
    FilePtr f(std::fopen(m_path.c_str(), "rb"));
    if (!f)
        return false;
    long start = std::ftell(f.get());
    BITMAPFILEHEADER fh;
    // The 14 bytes are read raw and picked apart by offset, so the result does not depend on how
    // the compiler pads the structure.
    BYTE raw[14];
    if (!ReadExact(f.get(), raw, 14))
        return false;
    fh.bfType = WORD(raw[0] | (raw[1] << 8));
    std::memcpy(&fh.bfSize, raw + 2, 4);
    std::memcpy(&fh.bfOffBits, raw + 10, 4);
    // The first two bytes must be the letters B and M; with the low byte first they form this
    // value.
    if (fh.bfType != 0x4D42)
        return false;
    BITMAPINFOHEADER ih{};
    BYTE info[40];
    // Reads enough for the longer header. A short read is no error yet, as a file with the 12-byte
    // header can end sooner.
    size_t got = std::fread(info, 1, 40, f.get());
    DWORD size = got >= 4 ? DWORD(info[0] | (info[1] << 8) | (info[2] << 16) | (DWORD(info[3]) << 24)) : 0;
    bool core = false;
    if (size == 40 && got == 40) {
        std::memcpy(&ih, info, 40);
    } else if (size == 12 && got >= 12) {
        core = true;
        WORD w, h, planes, bits;
        std::memcpy(&w, info + 4, 2);
        std::memcpy(&h, info + 6, 2);
        std::memcpy(&planes, info + 8, 2);
        std::memcpy(&bits, info + 10, 2);
        ih.biSize = 40;
        ih.biWidth = w;
        // The 16-bit height is read as signed, so a negative one keeps its meaning of rows stored
        // top-down.
        ih.biHeight = SHORT(h);
        ih.biPlanes = planes;
        ih.biBitCount = bits;
        // The 40-byte read went past the short header, so the position returns to byte 26, where
        // its colour table begins.
        if (std::fseek(f.get(), start + 14 + 12, SEEK_SET))
            return false;
    } else {
        return false;
    }
    // Only uncompressed rows (with bit-field masks at 16 and 32 bits) are
    // drawn; the size is checked against the limit before the file's length.
    const bool bitFields = ih.biCompression == BI_BITFIELDS && (ih.biBitCount == 16 || ih.biBitCount == 32);
    // The height is widened before abs, because the smallest 32-bit value has no positive
    // counterpart in 32 bits. A result of zero means the size is refused.
    const uint64_t need = CheckedDibImageBytes(ih.biWidth, std::abs(int64_t(ih.biHeight)), ih.biBitCount);
    if ((ih.biCompression != BI_RGB && !bitFields) || ih.biPlanes != 1 || !need)
        return false;
    // A stored count of zero stands for the full palette of the depth. Counts too large for int
    // turn negative here and are refused by the range check below.
    int n = int(ih.biClrUsed);
    if (!n)
        n = ih.biBitCount == 1 ? 2 : ih.biBitCount == 4 ? 16 : ih.biBitCount == 8 ? 256 : 0;
    if (n < 0 || n > 65536)
        return false;
    // Bit-field masks follow a Windows header of 16/32-bit pictures.
    int extra = (!core && bitFields) ? 3 : 0;
    // At least 256 slots are reserved and zero-filled. In an 8-bit picture that lists 16 colours,
    // a pixel value of 200 then finds black inside the block instead of reading past its end.
    r->header = AllocHeader(sizeof(BITMAPINFOHEADER) + size_t(std::max(n, 256) + extra) * sizeof(RGBQUAD));
    if (!r->header)
        return false;
    r->header->bmiHeader = ih;
    if (core) {
        // The short header goes with three-byte colours in blue, green, red order, which are
        // widened here to four-byte entries.
        for (int i = 0; i < n; ++i) {
            BYTE e[3];
            if (!ReadExact(f.get(), e, 3)) {
                FreeResult(r);
                return false;
            }
            r->header->bmiColors[i] = RGBQUAD{e[0], e[1], e[2], 0};
        }
    } else if (n + extra > 0 && !ReadExact(f.get(), r->header->bmiColors, size_t(n + extra) * 4)) {
        FreeResult(r);
        return false;
    }
    // Stores the count actually read, so later users need not work out what zero stood for.
    r->header->bmiHeader.biClrUsed = DWORD(n);
    // The pixels must be in the file, after the headers, in full.
    if (fh.bfSize < fh.bfOffBits || std::fseek(f.get(), 0, SEEK_END) ||
        std::ftell(f.get()) < start + long(fh.bfOffBits) ||
        uint64_t(std::ftell(f.get()) - start - long(fh.bfOffBits)) < need) {
        FreeResult(r);
        return false;
    }
    // Allocated only after the file proved long enough, so a damaged header cannot cause a large
    // useless allocation. The seek is needed because the pixels may start at a distance from the
    // colour table.
    r->bits = static_cast<BYTE*>(std::malloc(need));
    if (!r->bits || std::fseek(f.get(), start + long(fh.bfOffBits), SEEK_SET) || !ReadExact(f.get(), r->bits, need)) {
        FreeResult(r);
        return false;
    }
    return true;
}

// ---- PNG files ------------------------------------------------------------------------------

bool CZQ_DIBLoaderFromGDIPlus::Load(sZQDIBLoadResult* r)
{
    r->flags = ZQDIB_LOAD_OWNED;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    // From here until the read has finished, libpng holds state for the image, so each early exit
    // has to call png_image_free.
    if (!PngChunksFitFile(m_path.c_str()) || !png_image_begin_read_from_file(&image, m_path.c_str()))
        return false;
    // Formats 2 to 6 give 32 bits per pixel, and all others give 24.
    bool alpha32 = m_format >= 2 && m_format <= 6;
    if (!CheckedDibImageBytes(image.width, image.height, alpha32 ? 32 : 24)) {
        png_image_free(&image);
        return false;
    }
    // The blue-first orders match the byte order of DIB pixels, so no channels need swapping
    // afterwards.
    image.format = alpha32 ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    r->header = AllocHeader(44);
    if (!r->header) {
        png_image_free(&image);
        return false;
    }
    InitDibHeaderForFormat(&r->header->bmiHeader, int(image.width), int(image.height), alpha32 ? m_format : 0);
    // Formats 3 to 5 have no layout of their own here and get the header of format 2.
    if (alpha32 && m_format != 6)
        InitDibHeaderForFormat(&r->header->bmiHeader, int(image.width), int(image.height), 2);
    int stride = GetDibStride(&r->header->bmiHeader);
    r->bits = static_cast<BYTE*>(std::calloc(1, size_t(GetDibImageSize(&r->header->bmiHeader))));
    if (!r->bits) {
        png_image_free(&image);
        FreeResult(r);
        return false;
    }
    // A negative row stride makes libpng store the rows bottom-up.
    png_color black{0, 0, 0};
    // The 24-bit output has no alpha channel, so libpng blends transparent parts onto black. The
    // 32-bit output keeps its alpha and needs no background.
    if (!png_image_finish_read(&image, alpha32 ? nullptr : &black, r->bits, -stride, nullptr)) {
        png_image_free(&image);
        FreeResult(r);
        return false;
    }
    if (m_format == 6) {
        PremultiplyAlpha(&r->header->bmiHeader, r->bits);
        r->flags |= ZQDIB_LOAD_ALPHA;
    } else if (alpha32) {
        // Other 32-bit formats are made fully opaque. Alpha is the fourth byte of a pixel, at
        // offsets 3, 7, 11 and so on; 32-bit rows have no padding, so one loop covers the block.
        for (size_t i = 3; i < size_t(GetDibImageSize(&r->header->bmiHeader)); i += 4)
            r->bits[i] = 255;
    }
    return true;
}

// ---- writer to a GDI bitmap ------------------------------------------------------------------

bool CZQ_DIBWriterToBitmap::Write(const sZQDIBWriteSource* s)
{
    if (!s || !s->header || !s->bits || !m_target)
        return false;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    int sw = s->header->bmiHeader.biWidth, sh = std::abs(s->header->bmiHeader.biHeight);
    int W = m_width < 0 ? sw : m_width;
    int H = m_height < 0 ? sh : m_height;
    int dw = W, dh = H;
    if (sw > 0 && sh > 0) {
        // Compares the proportions by cross-multiplying in 64 bits and enlarges one side so that
        // the target is covered. A 200 x 100 source on 100 x 100 gives 10000 < 20000, so dw = 200
        // and the right half falls outside.
        if (LONGLONG(W) * sh > LONGLONG(H) * sw)
            dh = int(LONGLONG(W) * sh / sw);
        else if (LONGLONG(W) * sh < LONGLONG(H) * sw)
            dw = int(LONGLONG(H) * sw / sh);
    }
    // The handle must be null or a valid bitmap on entry. The old bitmap is gone even if creating
    // the new one fails, and *m_target is then null.
    if (*m_target)
        DeleteObject(*m_target);
    *m_target = CreateCompatibleBitmap(screen, W, H);
    int lines = 0;
    if (*m_target) {
        HGDIOBJ old = SelectObject(mem, *m_target);
        int oldMode = SetStretchBltMode(mem, HALFTONE);
        POINT oldOrg;
        // GDI requires the brush origin to be set again after choosing HALFTONE, or the brush
        // pattern may be misaligned.
        SetBrushOrgEx(mem, 0, 0, &oldOrg);
        if (dw != W || dh != H) {
            HBRUSH b = CreateSolidBrush(m_background);
            RECT all{0, 0, W, H};
            FillRect(mem, &all, b);
            DeleteObject(b);
        }
        // A copy of the 40-byte header with the colour table behind it.
        std::vector<BYTE> hdr(GetDibHeaderSize(&s->header->bmiHeader));
        std::memcpy(hdr.data(), s->header, hdr.size());
        lines = StretchDIBits(mem, 0, 0, dw, dh, 0, 0, sw, sh, s->bits, reinterpret_cast<BITMAPINFO*>(hdr.data()),
                              DIB_RGB_COLORS, SRCCOPY);
        SetStretchBltMode(mem, oldMode);
        SetBrushOrgEx(mem, oldOrg.x, oldOrg.y, nullptr);
        // The bitmap must leave the memory DC before it is handed out, as a bitmap can be selected
        // into only one DC at a time.
        SelectObject(mem, old);
    }
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return lines > 0;
}

} // namespace zqlibs::graphics

// ---- JPEG -----------------------------------------------------------------------------------

namespace {
// Warnings are not shown; a file that ends before its last row is damaged
// (decoding on would fill the rest of a picture of any claimed size).
void JpegWarning(j_common_ptr info, int level)
{
    // Negative levels are warnings. Only the premature end of data is turned into an error, which
    // jumps back to the setjmp in Load; other warnings let decoding go on.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        JpegJumpOut(info);
}
void JpegQuiet(j_common_ptr, int) {}
} // namespace

bool CZQ_DIBLoaderFromJPG::Load(sZQDIBLoadResult* r)
{
    r->flags = ZQDIB_LOAD_OWNED;
    FilePtr f(std::fopen(m_path.c_str(), "rb"));
    if (!f)
        return false;
    jpeg_decompress_struct info;
    JpegErrorJump err;
    info.err = SetUpJpegErrors(&err);
    err.mgr.emit_message = JpegWarning;
    // Library errors return here by longjmp, so this must precede the first jpeg call. The blocks
    // are kept in the caller's record rather than in locals, whose changed values would be
    // unreliable after the jump. The file was opened earlier and closes on return.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        FreeResult(r);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f.get());
    jpeg_read_header(&info, TRUE);
    // Must follow jpeg_read_header, which sets its own default output format.
    info.out_color_space = JCS_EXT_BGR;
    if (!CheckedDibImageBytes(info.image_width, info.image_height, 24)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    int w = int(info.output_width), h = int(info.output_height);
    // Adding w % 4 pads a 24-bit row to a multiple of four: w = 5 gives 15 + 1 = 16, and w = 7
    // gives 21 + 3 = 24.
    size_t stride = size_t(w) * 3 + size_t(w % 4);
    r->bits = static_cast<BYTE*>(std::calloc(1, std::max<size_t>(stride * h, 1)));
    r->header = AllocHeader(44);
    if (!r->bits || !r->header) {
        jpeg_destroy_decompress(&info);
        FreeResult(r);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        // JPEG delivers the top row first while the picture is stored bottom-up, so scanline 0
        // goes to row h - 1.
        JSAMPROW row = r->bits + (size_t(h) - 1 - info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    BITMAPINFOHEADER& bh = r->header->bmiHeader;
    bh.biSize = 40;
    bh.biWidth = w;
    bh.biHeight = h;
    bh.biPlanes = 1;
    bh.biBitCount = 24;
    bh.biCompression = BI_RGB;
    return true;
}

int CZQ_DIBWriterToJPG::CodecQuality(float q)
{
    // Clamps first, then rounds to the nearest whole number: 0.856 gives 86, and 1.7 gives 100.
    q = std::min(1.0f, std::max(0.0f, q));
    return int(q * 100 + 0.5);
}

bool CZQ_DIBWriterToJPG::Write(const sZQDIBWriteSource* s)
{
    if (!s || !s->header || !s->bits)
        return false;
    const BITMAPINFOHEADER& bh = s->header->bmiHeader;
    // Checked before the file is opened, since opening for writing would empty an existing file
    // even for a picture that cannot be written.
    if (bh.biBitCount != 24 || bh.biWidth < 1 || bh.biHeight == 0)
        return false;
    FilePtr f(std::fopen(m_path.c_str(), "wb"));
    if (!f)
        return false;
    jpeg_compress_struct info;
    JpegErrorJump err;
    info.err = SetUpJpegErrors(&err);
    err.mgr.emit_message = JpegQuiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f.get());
    info.image_width = JDIMENSION(bh.biWidth);
    info.image_height = JDIMENSION(std::abs(bh.biHeight));
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    // The defaults depend on the input colour space, so that has to be set first.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, JCS_YCbCr);
    // Chroma at half resolution both ways.
    info.comp_info[0].h_samp_factor = 2;
    // Set after the two calls above, which reset the sampling factors. Brightness gets 2 x 2
    // samples for each single chroma sample.
    info.comp_info[0].v_samp_factor = 2;
    jpeg_set_quality(&info, CodecQuality(m_quality), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The cast is needed because libjpeg takes non-const rows, though compression only reads
        // them.
        JSAMPROW row = const_cast<BYTE*>(GetDibRowAddress(&bh, const_cast<BYTE*>(s->bits), int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffered data may fail to reach the disk only now. The closing in FilePtr ignores its
    // result, so this flush is what reports such an error.
    return std::fflush(f.get()) == 0;
}
