/*
 * Converts stream frames to a target bitmap format and supplies the pixel and field routines for
 * it. Convert compares the incoming headers with the remembered ones and has Prepare check the
 * pair and allocate again when either differs. The buffer holds a header followed by its pixels
 * and is reused while the formats stay the same. The pixels are converted from YUY2, copied or
 * stretched into it, and a requested field operation then works in place on the result. A
 * converted picture therefore lasts only until the next Convert or Reset.
 */
#include "pictures/VideoStreamFrameConverter.h"

#include "core/Memory.h"
#include "pictures/DibToolkit.h"
#include "platform/dshow/DvInterfaces.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int kMemoryCategory = 10;

bool IsRgb(const BITMAPINFOHEADER* h) { return h->biCompression == BI_RGB; }

// The pixels behind a packed DIB's header and its masks or colour table.
const BYTE* PixelsOf(const BITMAPINFOHEADER* h)
{
    // BI_BITFIELDS puts three 4-byte masks behind the header; otherwise biClrUsed entries of 4
    // bytes each are skipped.
    const size_t table = h->biCompression == BI_BITFIELDS ? 12 : 4 * static_cast<size_t>(h->biClrUsed);
    return reinterpret_cast<const BYTE*>(h) + h->biSize + table;
}

BYTE Clamp(int v) { return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// A 24- or 32-bit RGB frame as a packed DIB of the other of the two depths
// (the fourth byte 0); false for any other pair of depths.
bool RepackRgb(const BITMAPINFOHEADER* frame, WORD bits, std::vector<BYTE>* out)
{
    const auto isRgbDepth = [](WORD b) { return b == 24 || b == 32; };
    if (!isRgbDepth(frame->biBitCount) || !isRgbDepth(bits))
        return false;
    BITMAPINFOHEADER h = *frame;
    h.biSize = sizeof h;
    h.biBitCount = bits;
    h.biClrUsed = 0;
    // Each depth needs its own row length because DIB rows are padded to 4 bytes: 3 pixels take 12
    // bytes at 24 bits (9 plus 3 of padding) and 12 at 32 bits without padding.
    const int32_t height = DibHeight(frame), from = DibRowBytes(frame), to = DibRowBytes(&h);
    h.biSizeImage = static_cast<DWORD>(to) * static_cast<DWORD>(height);
    out->assign(sizeof h + h.biSizeImage, 0);
    std::memcpy(out->data(), &h, sizeof h);
    const int inStep = frame->biBitCount / 8, outStep = bits / 8;
    for (int32_t y = 0; y < height; ++y) {
        const BYTE* in = PixelsOf(frame) + static_cast<ptrdiff_t>(y) * from;
        BYTE* row = out->data() + sizeof h + static_cast<ptrdiff_t>(y) * to;
        // Copies just the three colour bytes. From 24 to 32 bits, pixel 2 is read at offset 6 and
        // written at offset 8, and the zero fill above supplies its fourth byte.
        for (int32_t x = 0; x < frame->biWidth; ++x)
            std::memcpy(row + x * outStep, in + x * inStep, 3);
    }
    return true;
}

// The BT.601 terms of one byte value in 16.16 fixed point, computed once.
struct Yuv601Tables {
    std::array<int32_t, 256> y{}, vr{}, ug{}, vg{}, ub{};
    Yuv601Tables()
    {
        for (int i = 0; i < 256; ++i) {
            // Luma starts at 16 and chroma is centred on 128, so these offsets make black and
            // neutral colour come out as zero. The factor 65536 lets the pixel loop work with
            // integer additions and one shift.
            y[i] = static_cast<int32_t>(1.164 * (i - 16) * 65536.0);
            vr[i] = static_cast<int32_t>(1.596 * (i - 128) * 65536.0);
            ug[i] = static_cast<int32_t>(-0.391 * (i - 128) * 65536.0);
            vg[i] = static_cast<int32_t>(-0.813 * (i - 128) * 65536.0);
            ub[i] = static_cast<int32_t>(2.018 * (i - 128) * 65536.0);
        }
    }
};

const Yuv601Tables& Tables()
{
    static const Yuv601Tables tables;
    return tables;
}

} // namespace

void VideoStreamFrameConverter::Init()
{
    // Reset frees a non-null buffer, so the pointer must be cleared before it runs on fresh
    // storage. Use Init for a new object and Reset for one that may already hold a buffer.
    m_target = nullptr;
    m_targetSize = 0;
    Reset();
}

void VideoStreamFrameConverter::Reset()
{
    m_passthrough = true;
    std::memset(&m_source, 0, sizeof m_source);
    // The size has to equal the one given to AllocMem in Prepare, header included, so m_targetSize
    // may only be cleared after this call.
    if (m_target)
        FreeMem(m_target, static_cast<LONG>(m_targetSize + sizeof(BITMAPINFOHEADER)), kMemoryCategory);
    m_target = nullptr;
    m_targetSize = 0;
}

HRESULT VideoStreamFrameConverter::ResetAndSucceed()
{
    Reset();
    return S_OK;
}

HRESULT VideoStreamFrameConverter::Prepare(const BITMAPINFOHEADER* source, const BITMAPINFOHEADER* target,
                                           uint32_t flags)
{
    if (!source || !target)
        return E_POINTER;
    const bool sameSize = source->biWidth == target->biWidth && DibHeight(source) == DibHeight(target);
    // Only the path between two BI_RGB pictures can stretch; YUY2 to RGB and plain copies need
    // equal sizes.
    const bool sizeOk = sameSize || (IsRgb(source) && IsRgb(target));
    const bool formatOk = source->biCompression == target->biCompression ||
                          (IsRgb(target) && (IsRgb(source) || source->biCompression == FOURCC_YUY2));
    // The low six bits of the flags request field operations, which are accepted for an RGB target
    // only.
    const bool fieldsOk = (flags & 0x3F) == 0 || IsRgb(target);
    // Runs before the checks are acted on, so a refused pair leaves the converter empty and the
    // old buffer is not used for the new formats.
    Reset();
    if (!sizeOk || !formatOk || !fieldsOk)
        return E_FAIL;
    // BI_RGB headers may state an image size of 0, so the larger of the stated and computed sizes
    // is taken: 4x2 at 24 bits with 0 stated gives 24 bytes.
    const uint32_t size = static_cast<uint32_t>(
        std::max<int32_t>(static_cast<int32_t>(target->biSizeImage), DibImageBytes(target)));
    m_target = static_cast<BYTE*>(AllocMem(static_cast<LONG>(size + sizeof(BITMAPINFOHEADER)), kMemoryCategory));
    if (!m_target)
        return E_FAIL;
    m_source = *source;
    m_targetSize = size;
    std::memcpy(m_target, target, sizeof(BITMAPINFOHEADER));
    // Cleared last, once buffer, header and size agree, because Convert reads m_target whenever
    // this is false.
    m_passthrough = false;
    return S_OK;
}

HRESULT VideoStreamFrameConverter::Convert(const BITMAPINFOHEADER* frame, const BITMAPINFOHEADER* target,
                                           const BITMAPINFOHEADER** out, uint32_t flags)
{
    if (!frame || !target || !out)
        return E_POINTER;
    const BITMAPINFOHEADER* current = m_passthrough ? frame : reinterpret_cast<const BITMAPINFOHEADER*>(m_target);
    // The headers are compared byte for byte, so a change in any field, even just biSizeImage,
    // causes a new preparation.
    if (std::memcmp(frame, &m_source, sizeof m_source) != 0 ||
        std::memcmp(target, current, sizeof(BITMAPINFOHEADER)) != 0) {
        (void)ResetAndSucceed();
        if (const HRESULT prepared = Prepare(frame, target, flags); FAILED(prepared))
            return prepared;
    }
    const BITMAPINFOHEADER* result = frame;
    if (!m_passthrough) {
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(m_target);
        BYTE* bits = m_target + sizeof(BITMAPINFOHEADER);
        // RGB of another depth is brought to the target's first: bytes of
        // one depth read as the other would shear the picture.
        std::vector<BYTE> repacked;
        if (IsRgb(frame) && IsRgb(header) && frame->biBitCount != header->biBitCount) {
            if (!RepackRgb(frame, header->biBitCount, &repacked))
                return E_FAIL;
            // From here on the frame points into the vector, which is declared outside this block
            // so that it outlives the copies below.
            frame = reinterpret_cast<const BITMAPINFOHEADER*>(repacked.data());
        }
        if (frame->biCompression == FOURCC_YUY2 && IsRgb(header)) {
            const int32_t h = DibHeight(frame), row = DibRowBytes(header);
            const int32_t pairs = frame->biWidth / 2;
            // YUY2 rows run from the top down and the RGB rows from the bottom up, so writing
            // starts at the last row in memory with a negative stride. The final argument is what
            // remains of a source row after its pairs: a width of 5 has 12-byte rows, 2 pairs use
            // 8, and 4 are skipped.
            ConvertYUY2ToRGB24(bits + static_cast<ptrdiff_t>(h - 1) * row, PixelsOf(frame), pairs, h, -row,
                               ((frame->biWidth * 2 + 3) & ~3) - pairs * 4);
        } else if (frame->biWidth == header->biWidth && DibHeight(frame) == DibHeight(header)) {
            // The smaller size limits the copy, so neither the buffer nor the frame's own image is
            // overrun.
            std::memcpy(bits, PixelsOf(frame), std::min<size_t>(m_targetSize, DibImageBytes(frame)));
        } else {
            const RECT from{0, 0, frame->biWidth, DibHeight(frame)}, to{0, 0, header->biWidth, DibHeight(header)};
            StretchCopyBitmap(header, bits, &to, frame, PixelsOf(frame), &from);
        }
        result = header;
    }
    if ((flags & 0x3F) && IsRgb(result) && result->biBitCount == 24)
        ApplyFieldOperation(result, const_cast<BYTE*>(PixelsOf(result)), flags);
    *out = result;
    return S_OK;
}

void CopyFieldLines(const BITMAPINFOHEADER* header, void* destination, const void* source, bool secondField)
{
    if (!header || !destination || !source)
        return;
    const int32_t row = DibRowBytes(header);
    for (int32_t y = secondField ? 1 : 0; y < DibHeight(header); y += 2)
        std::memcpy(static_cast<BYTE*>(destination) + static_cast<size_t>(y) * row,
                    static_cast<const BYTE*>(source) + static_cast<size_t>(y) * row, static_cast<size_t>(row));
}

void LineDoubleField(const BITMAPINFOHEADER* header, BYTE* bits, int field)
{
    if (!header || !bits || header->biWidth <= 0 || DibHeight(header) <= 0)
        return;
    const int32_t h = DibHeight(header);
    const size_t row = static_cast<size_t>(DibRowBytes(header));
    for (int32_t y = field ? 0 : 1; y < h; y += 2) { // y: picture rows of the other field
        // Each replaced row takes the one above it; row 0 has none and takes row 1. With field 1
        // kept, rows 0 and 2 both become copies of row 1, and a picture of a single row stays as
        // it is.
        const int32_t from = y > 0 ? y - 1 : y + 1;
        if (from < h)
            std::memcpy(DibRowAddress(header, bits, y), DibRowAddress(header, bits, from), row);
    }
}

void ApplyFieldOperation(const BITMAPINFOHEADER* header, BYTE* bits, uint32_t flags)
{
    if (!header || !bits)
        return;
    const int32_t row = DibRowBytes(header), h = DibHeight(header);
    // Doubling takes precedence over rebuilding, and within each pair the flag tested first wins
    // when both are set.
    if (flags & (FIELD_DOUBLE_0 | FIELD_DOUBLE_1)) {
        LineDoubleField(header, bits, (flags & FIELD_DOUBLE_0) ? 0 : 1);
    } else if (flags & (FIELD_REBUILD_1 | FIELD_REBUILD_0)) {
        auto line = [&](int32_t y) { return DibRowAddress(header, bits, y); };
        // The rows read belong to the other field and are not written, so working in place is
        // possible. At an edge the one existing neighbour serves as both: in a picture of 4 rows,
        // row 3 is averaged from row 2 twice and so copies it.
        for (int32_t y = (flags & FIELD_REBUILD_1) ? 1 : 0; y < h; y += 2) {
            const BYTE* above = line(y > 0 ? y - 1 : y + 1);
            const BYTE* below = line(y + 1 < h ? y + 1 : y - 1);
            BYTE* d = line(y);
            if (!above || !below)
                continue;
            // Averages byte by byte, with halves rounded up: 10 and 11 give 11.
            for (int32_t i = 0; i < row; ++i)
                d[i] = static_cast<BYTE>((above[i] + below[i] + 1) / 2);
        }
    }
}

int32_t GetImageSizeForFormat(DWORD compression, int32_t width, int32_t height, bool aligned)
{
    if (width <= 0 || height <= 0)
        return 0;
    const int32_t n = width * height;
    // RGB is aligned per row: 5x2 gives 32 bytes, or 30 unaligned. YV12 and YUY2 are aligned on
    // pixel totals instead: 6x2 in YV12 gives 12 + 2 * 4 = 20 bytes, or 18 unaligned.
    auto up4 = [](int32_t v) { return (v + 3) & ~3; };
    switch (compression) {
    case BI_RGB: return aligned ? up4(width * 3) * height : width * 3 * height;
    case FOURCC_YV12: return aligned ? up4(n) + 2 * up4(n / 4) : n + 2 * (n / 4);
    case FOURCC_YUY2: return 2 * (aligned ? up4(n) : n);
    default: return 0;
    }
}

void ConvertYUY2ToRGB24(BYTE* dst, const BYTE* src, int32_t pairs, int32_t rows, ptrdiff_t dstStride, int32_t srcPad)
{
    const Yuv601Tables& t = Tables();
    // The two steps differ in meaning: dstStride spans a whole row and may be negative, while
    // srcPad is only the remainder, since the inner loop has already moved src past the pairs.
    for (int32_t r = 0; r < rows; ++r, dst += dstStride, src += srcPad) {
        BYTE* d = dst;
        for (int32_t p = 0; p < pairs; ++p, src += 4) {
            // The bytes of a pair are Y0, U, Y1, V. The chroma terms are worked out once and
            // shared by both pixels.
            const int32_t red = t.vr[src[3]], green = t.ug[src[1]] + t.vg[src[3]], blue = t.ub[src[1]];
            for (int i = 0; i < 2; ++i, d += 3) {
                // 32768 is one half in 16.16, so the shift rounds to nearest: luma 235 with
                // neutral chroma gives 254.92 and becomes 255, not 254.
                const int32_t luma = t.y[src[2 * i]] + 32768;
                d[0] = Clamp((luma + blue) >> 16);
                d[1] = Clamp((luma + green) >> 16);
                d[2] = Clamp((luma + red) >> 16);
            }
        }
    }
}

void ConvertYV12ToYUY2(BYTE* dst, const BYTE* y, const BYTE* u, const BYTE* v, int32_t width, int32_t height,
                       int32_t yStride, int32_t cStride, int32_t dstStride)
{
    for (int32_t r = 0; r < height; ++r) {
        const BYTE* ys = y + static_cast<ptrdiff_t>(r) * yStride;
        // Chroma has half the resolution in both directions, so picture rows 0 and 1 both read
        // chroma row 0.
        const BYTE* us = u + static_cast<ptrdiff_t>(r / 2) * cStride;
        const BYTE* vs = v + static_cast<ptrdiff_t>(r / 2) * cStride;
        BYTE* d = dst + static_cast<ptrdiff_t>(r) * dstStride;
        for (int32_t x = 0; x < width; x += 2, d += 4) {
            d[0] = ys[x];
            d[1] = us[x / 2];
            // An odd width repeats its last pixel to complete the pair. A width of 5 thus writes
            // 12 bytes per row, which dstStride has to leave room for.
            d[2] = x + 1 < width ? ys[x + 1] : ys[x];
            d[3] = vs[x / 2];
        }
    }
}

HRESULT SetDVDecoderResolution(IBaseFilter* filter, int scale)
{
    IIPDVDec* decoder = nullptr;
    if (!filter)
        return E_POINTER;
    const HRESULT hr = filter->QueryInterface(IID_IIPDVDec, reinterpret_cast<void**>(&decoder));
    if (FAILED(hr))
        return hr;
    // Any scale other than 2, 4 or 8 selects full resolution.
    const int resolution = scale == 2   ? DVRESOLUTION_HALF
                           : scale == 4 ? DVRESOLUTION_QUARTER
                           : scale == 8 ? DVRESOLUTION_DC
                                        : DVRESOLUTION_FULL;
    // The result is kept so that the reference from QueryInterface is released whether or not the
    // decoder accepts the setting.
    const HRESULT set = decoder->put_IPDisplay(resolution);
    decoder->Release();
    return set;
}
