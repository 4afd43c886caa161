// The converter each video reader embeds to deliver its decoded frames in
// the format and size its caller asks for, with the field operations the
// readers apply (line doubling of one field, rebuilding a field from its
// neighbours), and the pixel-format conversions readers use on their own.
#pragma once

#include "pictures/DibToolkit.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Errors.h"

#include <cstdint>

// Field operations of Convert (the low six bits of its flags). Fields count
// from the top picture row: field 0 holds rows 0, 2, 4 ... from the top.
constexpr uint32_t FIELD_DOUBLE_0 = 0x10; // field 0 line-doubled over field 1
constexpr uint32_t FIELD_DOUBLE_1 = 0x20;
constexpr uint32_t FIELD_KEEP_0 = 0x11; // the same, as the export host names them
constexpr uint32_t FIELD_KEEP_1 = 0x22;
constexpr uint32_t FIELD_REBUILD_1 = 0x04; // field 1 rebuilt as the mean of field 0's rows around it
constexpr uint32_t FIELD_REBUILD_0 = 0x08;

class VideoStreamFrameConverter {
public:
    VideoStreamFrameConverter() { Init(); }
    ~VideoStreamFrameConverter() { Reset(); }
    VideoStreamFrameConverter(const VideoStreamFrameConverter&) = delete;
    VideoStreamFrameConverter& operator=(const VideoStreamFrameConverter&) = delete;

    void Init();
    void Reset();
    HRESULT ResetAndSucceed();
    // Accepts same-size frames (or RGB to RGB), equal compressions or RGB
    // from RGB or YUY2, and field operations only into RGB.
    HRESULT Prepare(const BITMAPINFOHEADER* source, const BITMAPINFOHEADER* target, uint32_t flags);
    // *out: the frame itself (passthrough) or the converted frame, valid
    // until the next call. Field operations change the frame in place when
    // it passes through.
    HRESULT Convert(const BITMAPINFOHEADER* frame, const BITMAPINFOHEADER* target, const BITMAPINFOHEADER** out,
                    uint32_t flags);
    bool IsPassthrough() const { return m_passthrough; }

private:
    BITMAPINFOHEADER m_source{};
    BYTE* m_target = nullptr; // packed DIB: header and pixels
    uint32_t m_targetSize = 0;
    bool m_passthrough = true;
};

// Copies one line of every pair (the chosen field) from source to destination.
void CopyFieldLines(const BITMAPINFOHEADER* header, void* destination, const void* source, bool secondField);
// One of the field operations above on a 24-bit picture.
void ApplyFieldOperation(const BITMAPINFOHEADER* header, BYTE* bits, uint32_t flags);
// Keeps the rows of one field and copies each over the row of the other
// field below it in the picture (the top row, when it is not kept, takes
// the row under it).
void LineDoubleField(const BITMAPINFOHEADER* header, BYTE* bits, int field);
int32_t GetImageSizeForFormat(DWORD compression, int32_t width, int32_t height, bool aligned);

// Packed YUY2 (Y0 U Y1 V) into 24-bit BGR, BT.601 studio range, each value
// clamped: `pairs` pixel pairs per row, `rows` rows; the destination stride
// may be negative (bottom-up output), the source rows are 4 * pairs bytes
// and srcPad more.
void ConvertYUY2ToRGB24(BYTE* dst, const BYTE* src, int32_t pairs, int32_t rows, ptrdiff_t dstStride, int32_t srcPad);
// Planar 4:2:0 (a Y plane of `yStride` bytes per row, U and V planes of
// `cStride`) into packed YUY2 rows of `dstStride` bytes; odd widths and
// heights keep their last column and row.
void ConvertYV12ToYUY2(BYTE* dst, const BYTE* y, const BYTE* u, const BYTE* v, int32_t width, int32_t height,
                       int32_t yStride, int32_t cStride, int32_t dstStride);

class IBaseFilter;
// Sets the picture size of a DV decoder filter: scale 2 half, 4 a quarter,
// 8 the DC coefficients alone, any other the full frame; the decoder's
// answer, E_NOINTERFACE for a filter that is no DV decoder.
HRESULT SetDVDecoderResolution(IBaseFilter* filter, int scale);
