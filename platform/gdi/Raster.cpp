// Raster operations: ROP evaluation, fills, pixels, BitBlt/StretchBlt,
// TransparentBlt, AlphaBlend (pixman), DIB blits and gradients.
#include "platform/gdi/GdiInternal.h"
#include "platform/win32/Vectorise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
#include <memory>

#if defined(TEV_AVX2_DISPATCH)
#include <immintrin.h>
#endif

namespace tev::gdi {

namespace {

// Calls each(op) with the operation of a code that combines the source and
// the destination alone, op(source, destination); false for other codes.
template <class Each>
bool WithSourceRop(uint8_t code, Each each)
{
    // Generic, so that the same operation runs on words and on vectors of them.
    switch (code) {
    case 0x66: each([](auto s, auto d) { return s ^ d; }); return true;
    case 0x88: each([](auto s, auto d) { return s & d; }); return true;
    case 0xEE: each([](auto s, auto d) { return s | d; }); return true;
    case 0x33: each([](auto s, auto) { return ~s; }); return true;
    case 0x44: each([](auto s, auto d) { return s & ~d; }); return true;
    case 0x11: each([](auto s, auto d) { return ~(s | d); }); return true;
    case 0xBB: each([](auto s, auto d) { return ~s | d; }); return true;
    case 0x22: each([](auto s, auto d) { return ~s & d; }); return true;
    default: return false;
    }
}

} // namespace

uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    uint32_t combined = 0;
    if (WithSourceRop(code, [&](auto op) { combined = uint32_t(op(s, d)); }))
        return combined;
    switch (code) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    case 0x55: return ~d;
    case 0x5A: return p ^ d;
    case 0xC0: return p & s;
    case 0xFB: return p | ~s | d;
    case 0xB8: return ((p ^ d) & s) ^ p; // PSDPxax: pattern where the source is 0, destination elsewhere
    case 0xE2: return ((p ^ d) & s) ^ d; // DSPDxax: pattern where the source is 1
    default: break;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (code & (1 << i))
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

uint8_t Rop2ToRop3(int rop2)
{
    int t = (rop2 - 1) & 0x0F; // bit (P << 1 | D) of the binary truth table
    uint8_t code = 0;
    for (int i = 0; i < 8; ++i) {
        int p = (i >> 2) & 1, d = i & 1;
        if (t & (1 << ((p << 1) | d)))
            code |= uint8_t(1 << i);
    }
    return code;
}

static bool UsesDest(uint8_t c) { return ((c ^ (c >> 1)) & 0x55) != 0; }
static bool UsesSource(uint8_t c) { return ((c ^ (c >> 2)) & 0x33) != 0; }
static bool UsesPattern(uint8_t c) { return ((c ^ (c >> 4)) & 0x0F) != 0; }

namespace {

// n pixels of a 24-bit row from p in one colour: sixteen pixels made once,
// then copied.
void FillRow24(BYTE* p, int n, uint32_t colour)
{
    constexpr int kBlock = 16;
    BYTE block[3 * kBlock];
    for (int i = 0; i < kBlock; ++i) {
        block[3 * i] = BYTE(colour);
        block[3 * i + 1] = BYTE(colour >> 8);
        block[3 * i + 2] = BYTE(colour >> 16);
    }
    for (; n >= kBlock; n -= kBlock, p += sizeof block)
        std::memcpy(p, block, sizeof block);
    std::memcpy(p, block, size_t(n) * 3);
}

} // namespace

void RopSpan(Surface& dst, int x, int y, int n, const uint32_t* src, const Pattern& pat, uint8_t rop,
             bool keepSourceAlpha)
{
    if (n <= 0)
        return;
    bool hasSkip = !pat.solid && !pat.skip.empty();
    if (dst.Is32() && !hasSkip) {
        uint32_t* d = reinterpret_cast<uint32_t*>(dst.Row(y)) + x;
        if (rop == 0xCC && src) {
            if (keepSourceAlpha) {
                std::memcpy(d, src, size_t(n) * 4);
            } else {
                for (int i = 0; i < n; ++i)
                    d[i] = src[i] & 0xFFFFFF;
            }
            return;
        }
        if (rop == 0xF0 && pat.solid) {
            uint32_t c = pat.color & 0xFFFFFF;
            for (int i = 0; i < n; ++i)
                d[i] = c;
            return;
        }
        // The mask blits' operations run as one loop each.
        if (src && WithSourceRop(rop, [&](auto op) {
                for (int i = 0; i < n; ++i)
                    d[i] = op(src[i], d[i]) & 0xFFFFFF;
            }))
            return;
        for (int i = 0; i < n; ++i) {
            uint32_t p = pat.solid ? pat.color : pat.At(x + i, y);
            d[i] = Rop3(rop, p, src ? src[i] : 0, d[i]) & 0xFFFFFF;
        }
        return;
    }
    if (dst.bpp == 24 && rop == 0xF0 && pat.solid) {
        FillRow24(dst.Row(y) + ptrdiff_t(x) * 3, n, pat.color);
        return;
    }
    uint32_t buf[512];
    for (int done = 0; done < n;) {
        int k = std::min(n - done, 512);
        if (UsesDest(rop) || hasSkip)
            dst.ReadSpan(x + done, y, k, buf);
        for (int i = 0; i < k; ++i) {
            int px = x + done + i;
            if (hasSkip && pat.Skip(px, y))
                continue;
            uint32_t p = pat.solid ? pat.color : pat.At(px, y);
            uint32_t s = src ? src[done + i] : 0;
            uint32_t r = Rop3(rop, p, s, buf[i]);
            buf[i] = (rop == 0xCC && keepSourceAlpha) ? r : (r & 0xFFFFFF);
        }
        dst.WriteSpan(x + done, y, k, buf);
        done += k;
    }
}

void FillBitmapRect(Dc& dc, const RECT& r, const Pattern& pat, uint8_t rop)
{
    Surface* t = dc.Target();
    if (!t || pat.none)
        return;
    dc.Touch();
    bool solidFill = rop == 0xF0 && pat.solid && t->Is32() && (t->pitch % 4) == 0;
    const uint32_t colour = pat.color & 0xFFFFFF;
    ForEachClipped(dc.Clip(), r, [&](const RECT& c) {
        // Plain colour fills of 32-bit bitmaps go row by row through the C
        // library's 32-bit fill (wide stores, faster than pixman's fill); a
        // narrow one (a clip region's gaps between pictures) costs a call per
        // row more than a plain loop takes.
        constexpr LONG kNarrowFill = 16;
        if (solidFill && c.right - c.left <= kNarrowFill) {
            for (int y = c.top; y < c.bottom; ++y)
                std::fill_n(reinterpret_cast<uint32_t*>(t->Row(y)) + c.left, c.right - c.left, colour);
            return;
        }
        if (solidFill) {
            static_assert(sizeof(wchar_t) == sizeof(uint32_t));
            for (int y = c.top; y < c.bottom; ++y)
                std::wmemset(reinterpret_cast<wchar_t*>(t->Row(y)) + c.left, wchar_t(colour), size_t(c.right - c.left));
            return;
        }
        for (int y = c.top; y < c.bottom; ++y)
            RopSpan(*t, c.left, y, c.right - c.left, nullptr, pat, rop, false);
    });
}

} // namespace tev::gdi

using namespace tev::gdi;

// ---- fills and pixels ----

int FillRect(HDC hdc, const RECT* rc, HBRUSH brush)
{
    auto dc = GetDcObj(hdc);
    auto b = GetBrushObj(brush);
    if (!dc || !rc || !b)
        return 0;
    Pattern pat = RealizeBrush(*dc, b.get());
    FillBitmapRect(*dc,
                   RECT{rc->left + dc->OffX(), rc->top + dc->OffY(), rc->right + dc->OffX(), rc->bottom + dc->OffY()},
                   pat, 0xF0);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush)
{
    auto dc = GetDcObj(hdc);
    auto b = GetBrushObj(brush);
    if (!dc || !rc || !b)
        return 0;
    if (IsRectEmpty(rc))
        return 1;
    Pattern pat = RealizeBrush(*dc, b.get());
    int ox = dc->OffX(), oy = dc->OffY();
    RECT r{rc->left + ox, rc->top + oy, rc->right + ox, rc->bottom + oy};
    FillBitmapRect(*dc, RECT{r.left, r.top, r.right, r.top + 1}, pat, 0xF0);
    FillBitmapRect(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, pat, 0xF0);
    FillBitmapRect(*dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, pat, 0xF0);
    FillBitmapRect(*dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, pat, 0xF0);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rc)
{
    if (!rc)
        return FALSE;
    return PatBlt(hdc, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, DSTINVERT);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !dc->Target())
        return CLR_INVALID;
    int bx = x + dc->OffX(), by = y + dc->OffY();
    if (!pixman_region32_contains_point(dc->Clip(), bx, by, nullptr))
        return CLR_INVALID;
    dc->Touch();
    uint32_t v = ColorToPixel(color);
    Surface& s = *dc->Target();
    s.WriteSpan(bx, by, 1, &v);
    s.ReadSpan(bx, by, 1, &v);
    return PixelToColor(v);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !dc->Target())
        return CLR_INVALID;
    int bx = x + dc->OffX(), by = y + dc->OffY();
    if (!pixman_region32_contains_point(dc->Clip(), bx, by, nullptr))
        return CLR_INVALID;
    uint32_t v;
    dc->Target()->ReadSpan(bx, by, 1, &v);
    return PixelToColor(v);
}

// ---- blits ----

namespace {

struct Source {
    const Surface* surface = nullptr;
    COLORREF bkColor = 0xFFFFFF; // the source DC's background colour (colour to mono)
    const Bitmap* bitmap = nullptr;
};

bool IsMonoDest(const Surface& s) { return s.bpp == 1; }

// Reads a source span converted for the destination: mono device bitmaps
// take the destination DC's text (0) and background (1) colours; colour
// sources going to a monochrome destination become white where they equal
// the source DC's background colour and black elsewhere.
void ReadSource(const Source& src, Dc& dst, int x, int y, int n, uint32_t* out)
{
    const Surface& s = *src.surface;
    bool dstMono = IsMonoDest(*dst.Target());
    if (s.mono && !dstMono) {
        uint8_t idx[512];
        uint32_t fg = ColorToPixel(dst.s.textColor), bg = ColorToPixel(dst.s.bkColor);
        for (int done = 0; done < n;) {
            int k = std::min(n - done, 512);
            s.ReadIndices(x + done, y, k, idx);
            for (int i = 0; i < k; ++i)
                out[done + i] = idx[i] ? bg : fg;
            done += k;
        }
        return;
    }
    s.ReadSpan(x, y, n, out);
    if (dstMono && s.bpp != 1) {
        uint32_t key = ColorToPixel(src.bkColor);
        for (int i = 0; i < n; ++i)
            out[i] = (out[i] & 0xFFFFFF) == key ? 0xFFFFFF : 0;
    }
}

// Whether a colour source copied to the destination makes its bits by the
// source's background colour alone: a black and white bitmap, whose
// nearest entry to white is 1 and to black 0.
bool CopiesKeyToBits(const Source& src, const Surface& dst)
{
    return IsMonoDest(dst) && !src.surface->mono && src.surface->bpp != 1 && dst.palette.size() == 2 &&
           dst.palette[0].rgbRed == 0 && dst.palette[0].rgbGreen == 0 && dst.palette[0].rgbBlue == 0 &&
           dst.palette[1].rgbRed == 255 && dst.palette[1].rgbGreen == 255 && dst.palette[1].rgbBlue == 255;
}

// Such a copy of n source words to the bits from x of a row: 1 where a
// word has the key colour, a byte at a time.
void CopyKeyToBits(const uint32_t* words, int n, uint32_t key, BYTE* row, int x)
{
    for (int i = 0; i < n;) {
        const int px = x + i, first = px & 7, count = std::min(8 - first, n - i);
        unsigned bits = 0;
        if (count == 8) {
            // Each lane that has the key keeps its bit's weight.
            const VectorWords4 high = VectorWords4((LoadVector<VectorWords4>(words + i) & 0xFFFFFF) == key) &
                                      VectorWords4{128, 64, 32, 16};
            const VectorWords4 low = VectorWords4((LoadVector<VectorWords4>(words + i + 4) & 0xFFFFFF) == key) &
                                     VectorWords4{8, 4, 2, 1};
            const VectorWords4 both = high | low;
            bits = both[0] | both[1] | both[2] | both[3];
        } else {
            for (int k = 0; k < count; ++k)
                bits |= unsigned((words[i + k] & 0xFFFFFF) == key) << (7 - first - k);
        }
        const unsigned keep = ~((0xFFu >> first) & (0xFFu << (8 - first - count))) & 0xFF;
        row[px >> 3] = BYTE((row[px >> 3] & keep) | bits);
        i += count;
    }
}

// A monochrome bitmap combined with a 32-bit destination by a source
// operation reads its bits as the destination DC's text (0) and background
// (1) colours: each byte of bits takes its eight words from a table of the
// 256 patterns. Worth its filling from this many pixels on.
constexpr int64_t kMaskTablePixels = 4096;

class MaskWords {
public:
    MaskWords(uint32_t zero, uint32_t one)
    {
        for (unsigned byte = 0; byte < 256; ++byte)
            for (unsigned k = 0; k < 8; ++k)
                m_words[byte * 8 + k] = ((byte >> (7 - k)) & 1) ? one : zero;
    }
    const uint32_t* Of(unsigned byte) const { return &m_words[byte * 8]; }

private:
    std::array<uint32_t, 2048> m_words;
};

// n pixels of a row of bits from x combined into the words d.
template <class Op>
void CombineMaskRow(const BYTE* bits, int x, uint32_t* d, int n, const MaskWords& words, Op op)
{
    for (int i = 0; i < n;) {
        const int px = x + i, first = px & 7, count = std::min(8 - first, n - i);
        const uint32_t* w = words.Of(bits[px >> 3]) + first;
        if (count == 8) {
            StoreVector(d + i, op(LoadVector<VectorWords4>(w), LoadVector<VectorWords4>(d + i)) & 0xFFFFFF);
            StoreVector(d + i + 4, op(LoadVector<VectorWords4>(w + 4), LoadVector<VectorWords4>(d + i + 4)) & 0xFFFFFF);
        } else {
            for (int k = 0; k < count; ++k)
                d[i + k] = op(w[k], d[i + k]) & 0xFFFFFF;
        }
        i += count;
    }
}

// A buffer of at least `count` words kept from blit to blit on this thread:
// a video shown in a window is scaled every frame, and fresh pages of a
// frame's size cost more than the scaling.
uint32_t* ScratchWords(size_t slot, size_t count)
{
    thread_local std::array<std::vector<uint32_t>, 2> buffers;
    std::vector<uint32_t>& words = buffers.at(slot);
    if (words.size() < count)
        words.resize(count);
    return words.data();
}

// The source rectangle converted to 32-bit words into `out` (sw * sh words),
// edges replicated where it leaves the source.
void StageSourceInto(const Source& src, Dc& dst, int sx, int sy, int sw, int sh, uint32_t* out)
{
    const Surface& s = *src.surface;
    std::vector<uint32_t> row(static_cast<size_t>(s.width));
    for (int j = 0; j < sh; ++j) {
        int yy = std::clamp(sy + j, 0, s.height - 1);
        int x0 = std::clamp(sx, 0, s.width - 1), x1 = std::clamp(sx + sw, 1, s.width);
        if (x1 <= x0)
            x1 = x0 + 1;
        ReadSource(src, dst, x0, yy, x1 - x0, row.data());
        uint32_t* o = &out[size_t(j) * sw];
        for (int i = 0; i < sw; ++i)
            o[i] = row[size_t(std::clamp(sx + i, x0, x1 - 1) - x0)];
    }
}

std::vector<uint32_t> StageSource(const Source& src, Dc& dst, int sx, int sy, int sw, int sh)
{
    std::vector<uint32_t> out(size_t(sw) * sh);
    StageSourceInto(src, dst, sx, sy, sw, sh, out.data());
    return out;
}

pixman_image_t* WrapWords(const uint32_t* words, int w, int h, pixman_format_code_t f = PIXMAN_a8r8g8b8)
{
    return pixman_image_create_bits(f, w, h, const_cast<uint32_t*>(words), w * 4);
}

// Sets a filter on a scaled source: bilinear when enlarging, a box
// convolution when shrinking (bilinear alone would skip pixels).
void SetScaleFilter(pixman_image_t* img, double scaleX, double scaleY)
{
    // Up to halving, bilinear sampling still reads every source pixel.
    if (scaleX <= 2.0 && scaleY <= 2.0) {
        pixman_image_set_filter(img, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        return;
    }
    int n = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(std::max(scaleX, 1.0)), pixman_double_to_fixed(std::max(scaleY, 1.0)),
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 2, 2);
    pixman_image_set_filter(img, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    free(params);
}

void SetScale(pixman_image_t* img, int sw, int sh, int w, int h)
{
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(sw) / w), pixman_double_to_fixed(double(sh) / h));
    pixman_image_set_transform(img, &t);
    pixman_image_set_repeat(img, PIXMAN_REPEAT_PAD);
}

// The part `vis` (bitmap coordinates) of a destination rectangle (x, y, w, h)
// that shows the source rectangle (sx, sy, sw, sh) scaled, mirrored by
// fx / fy; sizes positive. Only the source pixels inside the source bitmap
// are read (edges repeat beyond it) and only the visible part is made, into
// this thread's scratch words, which the next scaling reuses.
const uint32_t* ScaleVisible(const Source& src, Dc& dst, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                             bool fx, bool fy, int mode, const RECT& vis)
{
    const Surface& s = *src.surface;
    int qx0 = std::clamp(sx, 0, s.width - 1), qy0 = std::clamp(sy, 0, s.height - 1);
    int qx1 = std::clamp(sx + sw, qx0 + 1, s.width), qy1 = std::clamp(sy + sh, qy0 + 1, s.height);
    int qw = qx1 - qx0, qh = qy1 - qy0;
    uint32_t* staged = ScratchWords(0, size_t(qw) * qh);
    StageSourceInto(src, dst, qx0, qy0, qw, qh, staged);
    int vw = vis.right - vis.left, vh = vis.bottom - vis.top;
    uint32_t* out = ScratchWords(1, size_t(vw) * vh);
    if (mode == HALFTONE) {
        pixman_image_t* simg = WrapWords(staged, qw, qh);
        pixman_image_t* dimg = WrapWords(out, vw, vh);
        // Destination point u (relative to x) samples source sx + u * sw / w, mirrored when asked.
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        double kx = double(sw) / w, ky = double(sh) / h;
        t.matrix[0][0] = pixman_double_to_fixed(fx ? -kx : kx);
        t.matrix[0][2] = pixman_double_to_fixed((sx - qx0) + (fx ? sw : 0));
        t.matrix[1][1] = pixman_double_to_fixed(fy ? -ky : ky);
        t.matrix[1][2] = pixman_double_to_fixed((sy - qy0) + (fy ? sh : 0));
        pixman_image_set_transform(simg, &t);
        pixman_image_set_repeat(simg, PIXMAN_REPEAT_PAD);
        SetScaleFilter(simg, kx, ky);
        pixman_image_composite32(PIXMAN_OP_SRC, simg, nullptr, dimg, vis.left - x, vis.top - y, 0, 0, 0, 0, vw, vh);
        pixman_image_unref(simg);
        pixman_image_unref(dimg);
        return out;
    }
    // Without smoothing each destination pixel takes the source pixel under
    // its centre; when shrinking, BLACKONWHITE and WHITEONBLACK combine all
    // the source pixels it covers with AND and OR instead (so thin black or
    // white lines of masks survive).
    auto ranges = [](int n, int sn, int start, int origin, int limit, bool flip, int offset, std::vector<int>& lo,
                     std::vector<int>& hi, bool combine) {
        for (int i = 0; i < n; ++i) {
            int u = offset + i;
            if (flip)
                u = origin - 1 - u;
            int a, b;
            if (combine) {
                a = int((int64_t(u) * sn) / origin);
                b = std::max(a + 1, int((int64_t(u + 1) * sn) / origin));
            } else {
                a = int((int64_t(2 * u + 1) * sn) / (2 * int64_t(origin)));
                b = a + 1;
            }
            lo[size_t(i)] = std::clamp(start + a, 0, limit - 1);
            hi[size_t(i)] = std::clamp(start + b, lo[size_t(i)] + 1, limit);
        }
    };
    bool combineX = mode != COLORONCOLOR && sw > w, combineY = mode != COLORONCOLOR && sh > h;
    bool useAnd = mode == BLACKONWHITE;
    std::vector<int> x0(static_cast<size_t>(vw)), x1(static_cast<size_t>(vw)), y0(static_cast<size_t>(vh)),
        y1(static_cast<size_t>(vh));
    ranges(vw, sw, sx - qx0, w, qw, fx, vis.left - x, x0, x1, combineX);
    ranges(vh, sh, sy - qy0, h, qh, fy, vis.top - y, y0, y1, combineY);
    // One source pixel for each destination pixel: a video shown in a
    // window takes this road for every frame.
    if (!combineX && !combineY) {
        for (int j = 0; j < vh; ++j) {
            const uint32_t* row = &staged[size_t(y0[size_t(j)]) * qw];
            uint32_t* o = &out[size_t(j) * vw];
            for (int i = 0; i < vw; ++i)
                o[i] = row[x0[size_t(i)]];
        }
        return out;
    }
    for (int j = 0; j < vh; ++j) {
        uint32_t* o = &out[size_t(j) * vw];
        for (int i = 0; i < vw; ++i) {
            uint32_t v = staged[size_t(y0[size_t(j)]) * qw + size_t(x0[size_t(i)])];
            for (int yy = y0[size_t(j)]; yy < y1[size_t(j)]; ++yy)
                for (int xx = x0[size_t(i)]; xx < x1[size_t(i)]; ++xx) {
                    uint32_t p = staged[size_t(yy) * qw + size_t(xx)];
                    v = useAnd ? (v & p) : (v | p);
                }
            o[i] = v;
        }
    }
    return out;
}

// The destination rectangle inside the DC's clip extents (empty when none).
RECT VisiblePart(Dc& dst, int x, int y, int w, int h)
{
    pixman_box32_t* e = pixman_region32_extents(dst.Clip());
    RECT r{std::max<LONG>(x, e->x1), std::max<LONG>(y, e->y1), std::min<LONG>(x + w, e->x2),
           std::min<LONG>(y + h, e->y2)};
    if (r.right <= r.left || r.bottom <= r.top)
        return RECT{0, 0, 0, 0};
    return r;
}

// Applies rop with staged words (w x h, placed at bitmap x, y) to the
// destination inside its clip.
void RopFromWords(Dc& dst, int x, int y, int w, int h, const uint32_t* words, uint8_t rop, bool keepAlpha,
                  const Pattern& pat)
{
    dst.Touch();
    Surface& t = *dst.Target();
    ForEachClipped(dst.Clip(), RECT{x, y, x + w, y + h}, [&](const RECT& c) {
        for (int yy = c.top; yy < c.bottom; ++yy)
            RopSpan(t, c.left, yy, c.right - c.left, words + size_t(yy - y) * w + (c.left - x), pat, rop, keepAlpha);
    });
}

// Makes a negative size positive by moving the start; true when it was negative.
bool Normalize(int& pos, int& size)
{
    if (size >= 0)
        return false;
    pos += size;
    size = -size;
    return true;
}

// The shared body of BitBlt, StretchBlt and the DIB blits; coordinates are
// bitmap coordinates of the destination and of the source surface.
BOOL BlitCore(Dc& dst, int x, int y, int w, int h, const Source* src, int sx, int sy, int sw, int sh, DWORD rop)
{
    Surface* t = dst.Target();
    if (!t)
        return FALSE;
    uint8_t code = uint8_t(rop >> 16);
    bool useSrc = UsesSource(code);
    if (useSrc && (!src || !src->surface))
        return FALSE;
    Pattern pat = UsesPattern(code) ? RealizeBrush(dst, dst.s.brush.get()) : SolidPattern(0);
    if (pat.none) {
        if (!useSrc)
            return TRUE; // a null brush paints nothing
        pat = SolidPattern(0);
    }
    if (!useSrc) {
        Normalize(x, w);
        Normalize(y, h);
        FillBitmapRect(dst, RECT{x, y, x + w, y + h}, pat, code);
        return TRUE;
    }
    const Surface& s = *src->surface;
    bool keepAlpha = s.Is32();
    // A negative size on either side mirrors; two cancel out.
    bool fx = Normalize(x, w) != Normalize(sx, sw);
    bool fy = Normalize(y, h) != Normalize(sy, sh);
    if (w == 0 || h == 0 || sw == 0 || sh == 0)
        return TRUE;
    dst.Touch();
    if (w == sw && h == sh && !fx && !fy) {
        // Unscaled: clip the source to its bitmap, then copy row by row.
        int cx0 = std::max(sx, 0), cy0 = std::max(sy, 0);
        int cx1 = std::min(sx + sw, s.width), cy1 = std::min(sy + sh, s.height);
        if (cx1 <= cx0 || cy1 <= cy0)
            return TRUE;
        x += cx0 - sx;
        y += cy0 - sy;
        sx = cx0;
        sy = cy0;
        w = cx1 - cx0;
        h = cy1 - cy0;
        bool same = src->bitmap && dst.s.bitmap.get() == src->bitmap;
        if (same && code == 0xCC && s.Is32() && !s.mono && t->Is32() && pixman_region32_n_rects(dst.Clip()) <= 1) {
            // A plain move inside one 32-bit bitmap through a rectangular
            // clip (a scroll): rows in the order that reads each source row
            // before it is overwritten.
            const pixman_box32_t* b = pixman_region32_extents(dst.Clip());
            RECT c{std::max<LONG>(b->x1, x), std::max<LONG>(b->y1, y), std::min<LONG>(b->x2, x + w),
                   std::min<LONG>(b->y2, y + h)};
            if (c.left >= c.right || c.top >= c.bottom)
                return TRUE;
            const size_t bytes = size_t(c.right - c.left) * 4;
            const int srcX = sx + (c.left - x);
            const bool down = sy < y;
            for (int i = 0, rows = c.bottom - c.top; i < rows; ++i) {
                const int yy = down ? c.bottom - 1 - i : c.top + i;
                std::memmove(t->Row(yy) + ptrdiff_t(c.left) * 4, s.Row(sy + (yy - y)) + ptrdiff_t(srcX) * 4, bytes);
            }
            return TRUE;
        }
        if (same) {
            // Overlapping copy inside one bitmap: stage the source first.
            auto words = StageSource(*src, dst, sx, sy, w, h);
            RopFromWords(dst, x, y, w, h, words.data(), code, keepAlpha, pat);
            return TRUE;
        }
        std::vector<uint32_t> row;
        bool direct = s.Is32() && !s.mono && !IsMonoDest(*t);
        const bool keyToBits = code == 0xCC && CopiesKeyToBits(*src, *t);
        const uint32_t key = ColorToPixel(src->bkColor);
        // The table is 8 KiB: made only for a blit that uses it, not cleared on the stack for every one.
        std::unique_ptr<MaskWords> maskWords;
        if (s.mono && s.bpp == 1 && t->Is32() && int64_t{w} * h >= kMaskTablePixels && WithSourceRop(code, [](auto) {}))
            maskWords = std::make_unique<MaskWords>(ColorToPixel(dst.s.textColor), ColorToPixel(dst.s.bkColor));
        // A plain copy of 24-bit pixels into 32 bits converts straight into the destination row.
        const bool convertInPlace = code == 0xCC && s.bpp == 24 && s.masks[0] == 0 && t->Is32();
        // A plain copy between 32-bit surfaces copies whole rows.
        const bool copyRows = direct && code == 0xCC && keepAlpha && t->Is32();
        ForEachClipped(dst.Clip(), RECT{x, y, x + w, y + h}, [&](const RECT& c) {
            int n = c.right - c.left;
            if (copyRows) {
                BYTE* to = t->Row(c.top) + ptrdiff_t(c.left) * 4;
                const BYTE* from = s.Row(sy + (c.top - y)) + ptrdiff_t(sx + (c.left - x)) * 4;
                for (int yy = c.top; yy < c.bottom; ++yy, to += t->pitch, from += s.pitch)
                    std::memcpy(to, from, size_t(n) * 4);
                return;
            }
            if (!direct && int(row.size()) < n)
                row.resize(size_t(n));
            for (int yy = c.top; yy < c.bottom; ++yy) {
                int srcY = sy + (yy - y), srcX = sx + (c.left - x);
                if (keyToBits) {
                    const uint32_t* words = reinterpret_cast<const uint32_t*>(s.Row(srcY)) + srcX;
                    if (!s.Is32()) {
                        s.ReadSpan(srcX, srcY, n, row.data());
                        words = row.data();
                    }
                    CopyKeyToBits(words, n, key, t->Row(yy), c.left);
                    continue;
                }
                if (convertInPlace) {
                    s.ReadSpan(srcX, srcY, n, reinterpret_cast<uint32_t*>(t->Row(yy)) + c.left);
                    continue;
                }
                if (maskWords) {
                    uint32_t* d = reinterpret_cast<uint32_t*>(t->Row(yy)) + c.left;
                    WithSourceRop(code, [&](auto op) { CombineMaskRow(s.Row(srcY), srcX, d, n, *maskWords, op); });
                    continue;
                }
                const uint32_t* sp;
                if (direct) {
                    sp = reinterpret_cast<const uint32_t*>(s.Row(srcY)) + srcX;
                } else {
                    ReadSource(*src, dst, srcX, srcY, n, row.data());
                    sp = row.data();
                }
                RopSpan(*t, c.left, yy, n, sp, pat, code, keepAlpha);
            }
        });
        return TRUE;
    }
    bool smooth = dst.s.stretchMode == HALFTONE && !IsMonoDest(*t) && !s.mono;
    if (smooth && code == 0xCC && !fx && !fy && s.Is32() && sx >= 0 && sy >= 0 && sx + sw <= s.width &&
        sy + sh <= s.height && (!src->bitmap || src->bitmap != dst.s.bitmap.get())) {
        // The common smooth copy: let pixman scale straight into the destination.
        if (pixman_image_t* dimg = t->MakePixmanImage()) {
            pixman_image_t* simg = pixman_image_create_bits(
                PIXMAN_a8r8g8b8, sw, sh, reinterpret_cast<uint32_t*>(s.Row(sy) + ptrdiff_t(sx) * 4), int(s.pitch));
            SetScale(simg, sw, sh, w, h);
            SetScaleFilter(simg, double(sw) / w, double(sh) / h);
            pixman_image_set_clip_region32(dimg, dst.Clip());
            pixman_image_composite32(PIXMAN_OP_SRC, simg, nullptr, dimg, 0, 0, 0, 0, x, y, w, h);
            pixman_image_unref(simg);
            pixman_image_unref(dimg);
            return TRUE;
        }
    }
    // Scaled or mirrored: scale the visible part, then apply the raster operation.
    RECT vis = VisiblePart(dst, x, y, w, h);
    if (IsRectEmpty(&vis))
        return TRUE;
    int mode = smooth ? HALFTONE : dst.s.stretchMode == HALFTONE ? COLORONCOLOR : dst.s.stretchMode;
    const uint32_t* scaled = ScaleVisible(*src, dst, x, y, w, h, sx, sy, sw, sh, fx, fy, mode, vis);
    RopFromWords(dst, vis.left, vis.top, vis.right - vis.left, vis.bottom - vis.top, scaled, code, keepAlpha, pat);
    return TRUE;
}

// n words copied from `from` except those whose colour is the key.
void CopyWithoutKeyScalar(const uint32_t* from, uint32_t* to, int n, uint32_t key)
{
    for (int i = 0; i < n; ++i)
        if ((from[i] & 0xFFFFFF) != key)
            to[i] = from[i];
}

#if defined(TEV_AVX2_DISPATCH)
// Sixteen words a step, stored under the mask of those without the key:
// the destination is never read.
__attribute__((target("avx512f"))) void CopyWithoutKeyWide(const uint32_t* from, uint32_t* to, int n, uint32_t key)
{
    const __m512i colour = _mm512_set1_epi32(0xFFFFFF), wanted = _mm512_set1_epi32(int(key));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i words = _mm512_loadu_si512(from + i);
        _mm512_mask_storeu_epi32(to + i, _mm512_mask_cmpneq_epi32_mask(~0, _mm512_and_si512(words, colour), wanted),
                                 words);
    }
    CopyWithoutKeyScalar(from + i, to + i, n - i, key);
}
#endif

#if defined(TEV_AVX2_DISPATCH)
// Eight words a step: a vector without the key is stored whole, one all of
// the key is passed over, and only a mixed one takes the destination's words
// for its keyed ones. A row of eight words or more with a rest ends on its
// last eight, read before the row is written: the words it takes again come
// out as they did, and no read waits for the stores before it (a masked
// store costs more here).
__attribute__((target("avx2"))) inline __m256i LoadEight(const uint32_t* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("avx2"))) inline void StoreWithoutKey(uint32_t* to, __m256i words, __m256i under, __m256i colour,
                                                            __m256i wanted)
{
    const __m256i keyed = _mm256_cmpeq_epi32(_mm256_and_si256(words, colour), wanted);
    const int lanes = _mm256_movemask_epi8(keyed);
    if (lanes == 0)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), words);
    else if (lanes != -1)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_blendv_epi8(words, under, keyed));
}

__attribute__((target("avx2"))) void CopyWithoutKeyAvx2(const uint32_t* from, uint32_t* to, int n, uint32_t key)
{
    if (n < 8) {
        CopyWithoutKeyScalar(from, to, n, key);
        return;
    }
    const __m256i colour = _mm256_set1_epi32(0xFFFFFF), wanted = _mm256_set1_epi32(int(key));
    const bool rest = n % 8 != 0;
    const __m256i lastWords = rest ? LoadEight(from + n - 8) : colour,
                  lastUnder = rest ? LoadEight(to + n - 8) : colour;
    for (int i = 0; i + 8 <= n; i += 8) {
        const __m256i words = LoadEight(from + i);
        const __m256i keyed = _mm256_cmpeq_epi32(_mm256_and_si256(words, colour), wanted);
        const int lanes = _mm256_movemask_epi8(keyed);
        if (lanes == 0)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), words);
        else if (lanes != -1)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i),
                                _mm256_blendv_epi8(words, LoadEight(to + i), keyed));
    }
    if (rest)
        StoreWithoutKey(to + n - 8, lastWords, lastUnder, colour, wanted);
}
#endif

void CopyWithoutKey(const uint32_t* from, uint32_t* to, int n, uint32_t key)
{
#if defined(TEV_AVX2_DISPATCH)
    static const bool wide = __builtin_cpu_supports("avx512f");
    if (wide) {
        CopyWithoutKeyWide(from, to, n, key);
        return;
    }
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        CopyWithoutKeyAvx2(from, to, n, key);
        return;
    }
#endif
    CopyWithoutKeyScalar(from, to, n, key);
}

Source SourceOf(Dc& dc)
{
    Source s;
    s.surface = dc.Target();
    s.bkColor = dc.s.bkColor;
    s.bitmap = dc.s.bitmap.get();
    return s;
}

} // namespace

BOOL StretchBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop)
{
    auto dst = GetDcObj(hdst);
    if (!dst)
        return FALSE;
    auto src = GetDcObj(hsrc);
    Source s;
    if (src)
        s = SourceOf(*src);
    int sox = src ? src->OffX() : 0, soy = src ? src->OffY() : 0;
    return BlitCore(*dst, x + dst->OffX(), y + dst->OffY(), width, height, src ? &s : nullptr, srcX + sox, srcY + soy,
                    srcWidth, srcHeight, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    auto dc = GetDcObj(hdc);
    if (!dc || UsesSource(uint8_t(rop >> 16)))
        return FALSE;
    return BlitCore(*dc, x + dc->OffX(), y + dc->OffY(), width, height, nullptr, 0, 0, 0, 0, rop);
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
    return StretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL TransparentBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT key)
{
    auto dst = GetDcObj(hdst);
    auto src = GetDcObj(hsrc);
    if (!dst || !src || !dst->Target() || !src->Target() || width <= 0 || height <= 0 || srcWidth <= 0 ||
        srcHeight <= 0)
        return FALSE;
    Source s = SourceOf(*src);
    int sx = srcX + src->OffX(), sy = srcY + src->OffY();
    const Surface& ss = *s.surface;
    if (sx < 0 || sy < 0 || sx + srcWidth > ss.width || sy + srcHeight > ss.height)
        return FALSE;
    int bx = x + dst->OffX(), by = y + dst->OffY();
    RECT vis = VisiblePart(*dst, bx, by, width, height);
    if (IsRectEmpty(&vis))
        return TRUE;
    const uint32_t k = ColorToPixel(key);
    Surface& t = *dst->Target();
    const bool keepAlpha = ss.Is32();
    if (width == srcWidth && height == srcHeight && keepAlpha && t.Is32() && s.bitmap != dst->s.bitmap.get()) {
        // Unscaled between two 32-bit bitmaps: one pass straight from the source rows.
        dst->Touch();
        ForEachClipped(dst->Clip(), vis, [&](const RECT& c) {
            for (int yy = c.top; yy < c.bottom; ++yy)
                CopyWithoutKey(reinterpret_cast<const uint32_t*>(ss.Row(sy + yy - by)) + sx + (c.left - bx),
                               reinterpret_cast<uint32_t*>(t.Row(yy)) + c.left, c.right - c.left, k);
        });
        return TRUE;
    }
    int vw = vis.right - vis.left;
    const uint32_t* scaled = ScaleVisible(s, *dst, bx, by, width, height, sx, sy, srcWidth, srcHeight, false, false,
                                          COLORONCOLOR, vis);
    dst->Touch();
    std::vector<uint32_t> row;
    ForEachClipped(dst->Clip(), vis, [&](const RECT& c) {
        int n = c.right - c.left;
        row.resize(size_t(n));
        for (int yy = c.top; yy < c.bottom; ++yy) {
            const uint32_t* sp = &scaled[size_t(yy - vis.top) * vw + (c.left - vis.left)];
            t.ReadSpan(c.left, yy, n, row.data());
            for (int i = 0; i < n; ++i)
                if ((sp[i] & 0xFFFFFF) != k)
                    row[size_t(i)] = keepAlpha ? sp[i] : (sp[i] & 0xFFFFFF);
            t.WriteSpan(c.left, yy, n, row.data());
        }
    });
    return TRUE;
}

BOOL GdiTransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, UINT key)
{
    return TransparentBlt(dst, x, y, w, h, src, sx, sy, sw, sh, key);
}

BOOL AlphaBlend(HDC hdst, int x, int y, int width, int height, HDC hsrc, int srcX, int srcY, int srcWidth,
                int srcHeight, BLENDFUNCTION blend)
{
    auto dst = GetDcObj(hdst);
    auto src = GetDcObj(hsrc);
    if (!dst || !src || !dst->Target() || !src->Target() || blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 ||
        srcWidth < 0 || srcHeight < 0)
        return FALSE;
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return TRUE;
    const Surface& ss = *src->Target();
    int sx = srcX + src->OffX(), sy = srcY + src->OffY();
    if (sx < 0 || sy < 0 || sx + srcWidth > ss.width || sy + srcHeight > ss.height)
        return FALSE; // as on Windows: the source must lie inside its bitmap
    bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    if (perPixel && ss.bpp != 32)
        return FALSE;
    BYTE sca = blend.SourceConstantAlpha;
    if (sca == 0 && !perPixel)
        return TRUE;

    // Source images cover exactly the source rectangle (so edge filtering stays inside it).
    std::vector<uint32_t> staged;
    bool sameBitmap = src->s.bitmap == dst->s.bitmap;
    pixman_format_code_t sfmt = perPixel ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8;
    bool direct = ss.Is32() && !sameBitmap && (reinterpret_cast<uintptr_t>(ss.top) & 3) == 0;
    if (!direct) {
        Source s = SourceOf(*src);
        staged = StageSource(s, *dst, sx, sy, srcWidth, srcHeight);
    }
    bool scaled = srcWidth != width || srcHeight != height;
    auto makeSource = [&] {
        pixman_image_t* img = direct ? pixman_image_create_bits(
                                           sfmt, srcWidth, srcHeight,
                                           reinterpret_cast<uint32_t*>(ss.Row(sy) + ptrdiff_t(sx) * 4), int(ss.pitch))
                                     : WrapWords(staged.data(), srcWidth, srcHeight, sfmt);
        if (scaled) {
            SetScale(img, srcWidth, srcHeight, width, height);
            SetScaleFilter(img, double(srcWidth) / width, double(srcHeight) / height);
        }
        return img;
    };
    auto makeMask = [&]() -> pixman_image_t* {
        if (sca == 255)
            return nullptr;
        pixman_color_t c{0, 0, 0, uint16_t(sca * 257)};
        return pixman_image_create_solid_fill(&c);
    };
    pixman_op_t op = (!perPixel && sca == 255) ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    // Composes the part (u, v, w, h) of the blit (relative to its top-left) at (tx, ty) of target.
    // (Single-threaded on purpose: exports keep every core busy.)
    auto compose = [&](pixman_image_t* target, int u, int v, int tx, int ty, int w, int h) {
        pixman_image_t* simg = makeSource();
        pixman_image_t* mask = makeMask();
        pixman_image_composite32(op, simg, mask, target, u, v, 0, 0, tx, ty, w, h);
        if (mask)
            pixman_image_unref(mask);
        pixman_image_unref(simg);
    };

    Surface& t = *dst->Target();
    int bx = x + dst->OffX(), by = y + dst->OffY();
    dst->Touch();
    pixman_region32_t* clip = dst->Clip();
    if (t.PixmanFormat()) {
        pixman_image_t* dimg = t.MakePixmanImage();
        pixman_image_set_clip_region32(dimg, clip);
        compose(dimg, 0, 0, bx, by, width, height);
        pixman_image_unref(dimg);
    } else {
        // Depths pixman cannot address: compose the visible part in 32 bits and write it back.
        RECT vis = VisiblePart(*dst, bx, by, width, height);
        if (IsRectEmpty(&vis))
            return TRUE;
        int vw = vis.right - vis.left, vh = vis.bottom - vis.top;
        std::vector<uint32_t> tmp(size_t(vw) * vh);
        for (int j = 0; j < vh; ++j)
            t.ReadSpan(vis.left, vis.top + j, vw, &tmp[size_t(j) * vw]);
        pixman_image_t* timg = WrapWords(tmp.data(), vw, vh);
        compose(timg, vis.left - bx, vis.top - by, 0, 0, vw, vh);
        pixman_image_unref(timg);
        ForEachClipped(clip, vis, [&](const RECT& c) {
            for (int yy = c.top; yy < c.bottom; ++yy)
                t.WriteSpan(c.left, yy, c.right - c.left, &tmp[size_t(yy - vis.top) * vw + (c.left - vis.left)]);
        });
    }
    return TRUE;
}

BOOL GdiAlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION b)
{
    return AlphaBlend(dst, x, y, w, h, src, sx, sy, sw, sh, b);
}

BOOL GdiFlush() { return TRUE; }

// ---- DIB blits ----

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    auto dc = GetDcObj(hdc);
    Surface view;
    if (!dc || usage != DIB_RGB_COLORS || !SurfaceFromDib(info, bits, view))
        return 0;
    // For bottom-up DIBs the source y counts from the bottom row.
    int sy = info->bmiHeader.biHeight > 0 ? view.height - srcY - srcHeight : srcY;
    Source s;
    s.surface = &view;
    s.bkColor = dc->s.bkColor;
    if (!BlitCore(*dc, x + dc->OffX(), y + dc->OffY(), width, height, &s, srcX, sy, srcWidth, srcHeight, rop))
        return 0;
    return srcHeight < 0 ? -srcHeight : srcHeight;
}

BOOL GdiWritePixels(HDC hdc, const RECT* area, GdiRowWriter write, void* context)
{
    auto dc = GetDcObj(hdc);
    Surface* t = dc ? dc->Target() : nullptr;
    if (!t || !t->Is32() || !area || !write)
        return FALSE;
    const int dx = dc->OffX(), dy = dc->OffY();
    dc->Touch();
    ForEachClipped(
        dc->Clip(), RECT{area->left + dx, area->top + dy, area->right + dx, area->bottom + dy}, [&](const RECT& c) {
            for (int y = c.top; y < c.bottom; ++y)
                write(context, reinterpret_cast<uint32_t*>(t->Row(y)) + c.left, c.left - dx, y - dy, c.right - c.left);
        });
    return TRUE;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !info || !bits || usage != DIB_RGB_COLORS || lines == 0)
        return 0;
    // The buffer holds `lines` scan lines starting at startScan. The copy of
    // the header that says so stays on the stack for the usual header sizes:
    // the arranger calls this once for every object it draws.
    constexpr size_t kUsualHeader = 124; // the largest header version
    const size_t headerSize = info->bmiHeader.biSize + 256 * sizeof(RGBQUAD);
    alignas(BITMAPINFO) BYTE onStack[kUsualHeader + 256 * sizeof(RGBQUAD)] = {};
    std::vector<BYTE> onHeap(headerSize > sizeof onStack ? headerSize : 0);
    BYTE* header = onHeap.empty() ? onStack : onHeap.data();
    std::memcpy(
        header, info,
        std::min<size_t>(headerSize,
                         info->bmiHeader.biSize +
                             (info->bmiHeader.biBitCount <= 8 ? (size_t(1) << info->bmiHeader.biBitCount) * 4 : 12)));
    auto* part = reinterpret_cast<BITMAPINFO*>(header);
    bool bottomUp = info->bmiHeader.biHeight > 0;
    part->bmiHeader.biHeight = bottomUp ? LONG(lines) : -LONG(lines);
    Surface view;
    if (!SurfaceFromDib(part, bits, view))
        return 0;
    int sy;
    if (bottomUp)
        sy = view.height - (srcY - int(startScan)) - int(height);
    else
        sy = srcY - int(startScan);
    Source s;
    s.surface = &view;
    s.bkColor = dc->s.bkColor;
    BlitCore(*dc, x + dc->OffX(), y + dc->OffY(), int(width), int(height), &s, srcX, sy, int(width), int(height),
             SRCCOPY);
    return int(lines);
}

BOOL GradientFill(HDC hdc, const TRIVERTEX* v, ULONG nv, void* mesh, ULONG nm, ULONG mode)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !v || !mesh || !dc->Target() || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V))
        return FALSE;
    auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    Surface& t = *dc->Target();
    dc->Touch();
    for (ULONG m = 0; m < nm; ++m) {
        if (rects[m].UpperLeft >= nv || rects[m].LowerRight >= nv)
            return FALSE;
        TRIVERTEX a = v[rects[m].UpperLeft], b = v[rects[m].LowerRight];
        if (a.x > b.x)
            std::swap(a.x, b.x);
        if (a.y > b.y)
            std::swap(a.y, b.y);
        RECT r{a.x + dc->OffX(), a.y + dc->OffY(), b.x + dc->OffX(), b.y + dc->OffY()};
        bool horiz = mode == GRADIENT_FILL_RECT_H;
        int span = horiz ? r.right - r.left : r.bottom - r.top;
        if (span <= 0)
            continue;
        // Colours along the gradient, from the first vertex to the second.
        const TRIVERTEX& c0 = v[rects[m].UpperLeft];
        const TRIVERTEX& c1 = v[rects[m].LowerRight];
        auto at = [&](int i) {
            auto mix = [&](COLOR16 p, COLOR16 q) {
                return uint32_t((int64_t(p) * (span - i) + int64_t(q) * i) / span) >> 8;
            };
            return (mix(c0.Alpha, c1.Alpha) << 24) | (mix(c0.Red, c1.Red) << 16) | (mix(c0.Green, c1.Green) << 8) |
                   mix(c0.Blue, c1.Blue);
        };
        std::vector<uint32_t> row;
        ForEachClipped(dc->Clip(), r, [&](const RECT& c) {
            int n = c.right - c.left;
            row.resize(size_t(n));
            for (int yy = c.top; yy < c.bottom; ++yy) {
                if (horiz) {
                    for (int i = 0; i < n; ++i)
                        row[size_t(i)] = at(c.left + i - r.left);
                } else {
                    std::fill(row.begin(), row.end(), at(yy - r.top));
                }
                t.WriteSpan(c.left, yy, n, row.data());
            }
        });
    }
    return TRUE;
}
