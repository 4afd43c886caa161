// Reading and writing pixel spans of every DIB depth (1, 4, 8, 16, 24, 32
// bits, colour tables and bit-field masks) as 0xAARRGGBB words.
#include "platform/gdi/GdiInternal.h"
#include "platform/win32/Vectorise.h"

#include "platform/win32/Vectorise.h"

#include <climits>

#if defined(TEV_AVX2_DISPATCH)
#include <immintrin.h>
#endif

namespace tev::gdi {

namespace {

#if defined(TEV_AVX2_DISPATCH)
// 24-bit pixels into 32-bit words (alpha 0), four at a time with one byte
// shuffle of a 16-byte load; the loads stay inside the span's 3 * n bytes.
// Answers how many pixels it converted.
__attribute__((target("ssse3"))) int ReadPixels24Ssse3(const BYTE* p, int n, uint32_t* out)
{
    // Each -1 has its high bit set, which makes the shuffle write a zero byte. Source bytes 0, 1,
    // 2 (blue, green, red) thus become one little-endian 0x00RRGGBB word.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int i = 0;
    // The second load starts 12 bytes in and reads 16, so a round touches 28 bytes. Nine pixels
    // hold only 27, hence the test for ten although a round converts eight. With n = 17 one round
    // runs and nine pixels are left to the caller.
    for (; i + 10 <= n; i += 8, p += 24) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(a, spread));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_shuffle_epi8(b, spread));
    }
    return i;
}
#endif

// Counts the zero bits below the lowest set bit. A zero mask answers 0; without the test on m the
// loop would never end.
int MaskShift(DWORD m)
{
    int s = 0;
    while (m && !(m & 1)) {
        m >>= 1;
        ++s;
    }
    return s;
}

// Length of the run of ones that starts at the lowest set bit; 0x07E0 gives 6 and a zero mask
// gives 0.
int MaskBits(DWORD m)
{
    m >>= MaskShift(m);
    int n = 0;
    while (m & 1) {
        m >>= 1;
        ++n;
    }
    return n;
}

// Brings one masked channel to 0..255. Channels of eight bits or more drop their low bits;
// narrower ones are scaled with rounding, so full intensity reaches 255. For five bits, 16 becomes
// (16 * 255 + 15) / 31 = 132.
inline uint32_t Expand(uint32_t v, DWORD mask)
{
    if (!mask)
        return 0;
    int bits = MaskBits(mask);
    uint32_t f = (v & mask) >> MaskShift(mask);
    if (bits >= 8)
        return f >> (bits - 8);
    uint32_t max = (1u << bits) - 1;
    return (f * 255 + max / 2) / max;
}

// Counterpart of Expand: scales an 8-bit channel to the width of the mask and moves it into place.
// For five bits, 132 becomes (132 * 31 + 127) / 255 = 16, the value Expand started from. An absent
// channel adds no bits.
inline uint32_t Pack(uint32_t c8, DWORD mask)
{
    if (!mask)
        return 0;
    int bits = MaskBits(mask);
    uint32_t f = bits >= 8 ? c8 << (bits - 8) : (c8 * ((1u << bits) - 1) + 127) / 255;
    return (f << MaskShift(mask)) & mask;
}

inline uint32_t QuadToPixel(const RGBQUAD& q)
{
    return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
}

// 24-bit pixels as words with a zero top byte: four pixels from three
// little-endian words at a time, then one by one.
void Words24Scalar(const BYTE* p, int n, uint32_t* out)
{
    int i = 0;
    for (; i + 4 <= n; i += 4, p += 12) {
        // In memory order the three words hold B0 G0 R0 B1, G1 R1 B2 G2 and R2 B3 G3 R3, so the
        // two middle pixels are each joined from two words. They are loaded with memcpy because p
        // need not be aligned to four bytes.
        uint32_t a, b, c;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + 4, 4);
        std::memcpy(&c, p + 8, 4);
        out[i] = a & 0xFFFFFF;
        out[i + 1] = (a >> 24) | ((b & 0xFFFF) << 8);
        out[i + 2] = (b >> 16) | ((c & 0xFF) << 16);
        out[i + 3] = c >> 8;
    }
    for (; i < n; ++i, p += 3)
        out[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

#if defined(TEV_AVX2_DISPATCH)
// Sixteen pixels per byte permute: a masked load reads exactly their 48
// bytes, so nothing past the span is touched.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void Words24Wide(const BYTE* p, int n, uint32_t* out)
{
    alignas(64) static constexpr BYTE kIndex[64] = {0,  1,  2,  0, 3,  4,  5,  0, 6,  7,  8,  0, 9,  10, 11, 0,
                                                    12, 13, 14, 0, 15, 16, 17, 0, 18, 19, 20, 0, 21, 22, 23, 0,
                                                    24, 25, 26, 0, 27, 28, 29, 0, 30, 31, 32, 0, 33, 34, 35, 0,
                                                    36, 37, 38, 0, 39, 40, 41, 0, 42, 43, 44, 0, 45, 46, 47, 0};
    const __m512i index = _mm512_load_si512(kIndex);
    // The fourth index of each word is a mere filler 0: this mask clears that byte whatever the
    // permute picks.
    constexpr __mmask64 kColours = 0x7777777777777777ull; // every byte but each word's top one
    constexpr __mmask64 kBytes = (__mmask64{1} << 48) - 1;
    int i = 0;
    for (; i + 16 <= n; i += 16, p += 48) {
        const __m512i bytes = _mm512_maskz_loadu_epi8(kBytes, p);
        _mm512_storeu_si512(out + i, _mm512_maskz_permutexvar_epi8(kColours, index, bytes));
    }
    // Up to 15 pixels remain here, and p has already moved past the converted ones.
    Words24Scalar(p, n - i, out + i);
}

bool HasWideWords24()
{
    // The byte permute needs avx512vbmi and the masked byte load avx512bw, so both must be
    // present. The static keeps the answer after the first call.
    static const bool wide = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return wide;
}
#endif

// Picks the widest method the processor supports. All of them give the same words, so the choice
// affects speed alone.
void Words24(const BYTE* p, int n, uint32_t* out)
{
#if defined(TEV_AVX2_DISPATCH)
    if (HasWideWords24()) {
        Words24Wide(p, n, out);
        return;
    }
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        // The shuffle loop stops early to stay within the span, so the scalar loop takes over at
        // the pixel it reached.
        const int done = ReadPixels24Ssse3(p, n, out);
        Words24Scalar(p + size_t(done) * 3, n - done, out + done);
        return;
    }
#endif
    Words24Scalar(p, n, out);
}

} // namespace

// Bytes per row, rounded up to a multiple of four. Five pixels of 24 bits are 120 bits: (120 + 31)
// / 32 = 4 words, so 16 bytes. The product is formed in ptrdiff_t rather than int.
ptrdiff_t DibStride(int width, int bpp) { return ((ptrdiff_t(width) * bpp + 31) / 32) * 4; }

// Unpacks palette indices to one byte per pixel. The span must lie inside the row, as nothing is
// clipped here. Depths without a palette give zeros.
void Surface::ReadIndices(int x, int y, int n, uint8_t* out) const
{
    const BYTE* r = Row(y);
    switch (bpp) {
    case 1:
        for (int i = 0; i < n; ++i) {
            int px = x + i;
            // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted down by 7 - 2
            // = 5.
            out[i] = (r[px >> 3] >> (7 - (px & 7))) & 1;
        }
        break;
    case 4:
        for (int i = 0; i < n; ++i) {
            int px = x + i;
            // An even pixel sits in the high half of its byte, an odd one in the low half.
            out[i] = (px & 1) ? (r[px >> 1] & 0x0F) : (r[px >> 1] >> 4);
        }
        break;
    case 8: std::memcpy(out, r + x, size_t(n)); break;
    default: std::memset(out, 0, size_t(n));
    }
}

void Surface::ReadSpan(int x, int y, int n, uint32_t* out) const
{
    const BYTE* r = Row(y);
    switch (bpp) {
    case 32:
        // A zero first mask stands for the default layout, here and in the 16-bit case. This path
        // copies the top byte along, while the masked path below leaves it zero.
        if (masks[0] == 0) {
            std::memcpy(out, r + size_t(x) * 4, size_t(n) * 4);
        } else {
            const uint32_t* p = reinterpret_cast<const uint32_t*>(r) + x;
            for (int i = 0; i < n; ++i) {
                uint32_t v;
                std::memcpy(&v, p + i, 4);
                out[i] = (Expand(v, masks[0]) << 16) | (Expand(v, masks[1]) << 8) | Expand(v, masks[2]);
            }
        }
        break;
    case 24: Words24(r + size_t(x) * 3, n, out); break;
    case 16: {
        // The first mask decides for all three channels: either the surface's own masks are used
        // together, or the 5-5-5 defaults.
        DWORD rm = masks[0] ? masks[0] : 0x7C00, gm = masks[0] ? masks[1] : 0x03E0, bm = masks[0] ? masks[2] : 0x001F;
        const BYTE* p = r + size_t(x) * 2;
        for (int i = 0; i < n; ++i, p += 2) {
            uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
            out[i] = (Expand(v, rm) << 16) | (Expand(v, gm) << 8) | Expand(v, bm);
        }
        break;
    }
    case 1:
    case 4:
    case 8: {
        // Indices pass through a fixed buffer in chunks, so a span may have any length: 600 pixels
        // go as 256, 256 and 88.
        uint8_t idx[256];
        for (int done = 0; done < n;) {
            int k = std::min(n - done, 256);
            ReadIndices(x + done, y, k, idx);
            // The palette can be shorter than the depth allows, so an index beyond its end reads
            // as black.
            for (int i = 0; i < k; ++i)
                out[done + i] = idx[i] < palette.size() ? QuadToPixel(palette[idx[i]]) : 0;
            done += k;
        }
        break;
    }
    default: std::memset(out, 0, size_t(n) * 4);
    }
}

// Finds the palette entry with the smallest squared RGB distance; on a tie the lower index wins,
// and an empty palette gives 0. The last answer is remembered because neighbouring pixels often
// repeat, and it holds only for the palette it was computed with.
uint8_t Surface::Nearest(uint32_t pixel)
{
    // The top byte must go before the comparison, so that pixels differing only in alpha share the
    // remembered answer.
    pixel &= 0xFFFFFF;
    if (pixel == m_lastPixel)
        return m_lastIndex;
    int best = 0;
    long bestD = LONG_MAX;
    int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    for (size_t i = 0; i < palette.size(); ++i) {
        const RGBQUAD& q = palette[i];
        long d = long(q.rgbRed - r) * (q.rgbRed - r) + long(q.rgbGreen - g) * (q.rgbGreen - g) +
                 long(q.rgbBlue - b) * (q.rgbBlue - b);
        if (d < bestD) {
            bestD = d;
            best = int(i);
            if (d == 0)
                break;
        }
    }
    m_lastPixel = pixel;
    m_lastIndex = uint8_t(best);
    return m_lastIndex;
}

// Mirror of ReadSpan, with the same rule for masks and the same need for a span inside the row.
// Only the plain 32-bit copy stores the top byte; the other depths drop it.
void Surface::WriteSpan(int x, int y, int n, const uint32_t* in)
{
    BYTE* r = Row(y);
    switch (bpp) {
    case 32:
        if (masks[0] == 0) {
            std::memcpy(r + size_t(x) * 4, in, size_t(n) * 4);
        } else {
            uint32_t* p = reinterpret_cast<uint32_t*>(r) + x;
            for (int i = 0; i < n; ++i) {
                uint32_t v = Pack((in[i] >> 16) & 0xFF, masks[0]) | Pack((in[i] >> 8) & 0xFF, masks[1]) |
                             Pack(in[i] & 0xFF, masks[2]);
                std::memcpy(p + i, &v, 4);
            }
        }
        break;
    case 24: {
        BYTE* p = r + size_t(x) * 3;
        for (int i = 0; i < n; ++i, p += 3) {
            p[0] = BYTE(in[i]);
            p[1] = BYTE(in[i] >> 8);
            p[2] = BYTE(in[i] >> 16);
        }
        break;
    }
    case 16: {
        DWORD rm = masks[0] ? masks[0] : 0x7C00, gm = masks[0] ? masks[1] : 0x03E0, bm = masks[0] ? masks[2] : 0x001F;
        BYTE* p = r + size_t(x) * 2;
        for (int i = 0; i < n; ++i, p += 2) {
            uint32_t v = Pack((in[i] >> 16) & 0xFF, rm) | Pack((in[i] >> 8) & 0xFF, gm) | Pack(in[i] & 0xFF, bm);
            p[0] = BYTE(v);
            p[1] = BYTE(v >> 8);
        }
        break;
    }
    case 1:
        for (int i = 0; i < n; ++i) {
            int px = x + i;
            BYTE bit = BYTE(0x80 >> (px & 7));
            // Any index but 0 sets the bit. Eight pixels share the byte, so it is changed in place
            // to keep the neighbours.
            if (Nearest(in[i]))
                r[px >> 3] |= bit;
            else
                r[px >> 3] &= BYTE(~bit);
        }
        break;
    case 4:
        for (int i = 0; i < n; ++i) {
            int px = x + i;
            uint8_t v = Nearest(in[i]) & 0x0F;
            BYTE& b = r[px >> 1];
            // Replaces one half of the byte and keeps the other, which belongs to the adjacent
            // pixel.
            b = (px & 1) ? BYTE((b & 0xF0) | v) : BYTE((b & 0x0F) | (v << 4));
        }
        break;
    case 8:
        for (int i = 0; i < n; ++i)
            r[x + i] = Nearest(in[i]);
        break;
    default: break;
    }
}

// Answers 0 when pixman has no format chosen here for the layout, which covers palette depths and
// unusual masks. MakePixmanImage turns that into a null image.
pixman_format_code_t Surface::PixmanFormat() const
{
    switch (bpp) {
    case 32: return masks[0] == 0 ? PIXMAN_a8r8g8b8 : pixman_format_code_t(0);
    case 24: return PIXMAN_r8g8b8;
    case 16:
        if (masks[0] == 0 || (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F))
            return PIXMAN_x1r5g5b5;
        if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F)
            return PIXMAN_r5g6b5;
        return pixman_format_code_t(0);
    default: return pixman_format_code_t(0);
    }
}

pixman_image_t* Surface::MakePixmanImage() const
{
    pixman_format_code_t f = PixmanFormat();
    // Pixman addresses rows as 32-bit words, so the start and the pitch must both be multiples of
    // four. Callers have to handle the null result.
    if (!f || !top || (reinterpret_cast<uintptr_t>(top) & 3) || (pitch & 3))
        return nullptr;
    // The image refers to the surface's own memory, which must outlive it. A negative pitch works,
    // since top is the first visible row.
    return pixman_image_create_bits(f, width, height, reinterpret_cast<uint32_t*>(top), int(pitch));
}

// Makes a surface that points into the caller's bits without copying them, so they must stay alive
// as long as it is used. The palette and masks are copied. On failure out is left as it was.
bool SurfaceFromDib(const BITMAPINFO* info, const void* bits, Surface& out)
{
    if (!info || !bits)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The height is bounded on both sides before it is negated below, so that negation can't
    // overflow.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 1 << 16 ||
        h.biHeight > 1 << 16 || h.biHeight < -(1 << 16))
        return false;
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    if (!(h.biCompression == BI_RGB || (h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))))
        return false;
    out = Surface{};
    out.width = h.biWidth;
    out.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    out.bpp = bpp;
    ptrdiff_t stride = DibStride(out.width, bpp);
    BYTE* b = static_cast<BYTE*>(const_cast<void*>(bits));
    // A positive height means the bottom row comes first in memory. With three rows of 8 bytes,
    // top is b + 16 and the pitch -8, so stepping by the pitch still goes down the picture.
    if (h.biHeight > 0) {
        out.top = b + stride * (out.height - 1);
        out.pitch = -stride;
    } else {
        out.top = b;
        out.pitch = stride;
    }
    const BYTE* after = reinterpret_cast<const BYTE*>(info) + h.biSize;
    if (bpp <= 8) {
        // A biClrUsed of 0 means a full table, and larger counts are cut to what the depth can
        // index: at most 16 entries for 4 bits.
        size_t n = h.biClrUsed ? std::min<size_t>(h.biClrUsed, size_t(1) << bpp) : size_t(1) << bpp;
        out.palette.resize(n);
        std::memcpy(out.palette.data(), after, n * sizeof(RGBQUAD));
    } else if (h.biCompression == BI_BITFIELDS) {
        std::memcpy(out.masks, after, sizeof out.masks);
        // Masks that spell out the default layout are reduced to zero, so ReadSpan and WriteSpan
        // take the plain copy and PixmanFormat recognises the surface.
        if (bpp == 32 && out.masks[0] == 0xFF0000 && out.masks[1] == 0xFF00 && out.masks[2] == 0xFF)
            out.masks[0] = out.masks[1] = out.masks[2] = 0;
        if (bpp == 16 && out.masks[0] == 0x7C00 && out.masks[1] == 0x03E0 && out.masks[2] == 0x1F)
            out.masks[0] = out.masks[1] = out.masks[2] = 0;
    }
    return true;
}

} // namespace tev::gdi
