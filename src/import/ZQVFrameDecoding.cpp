#include "core/Logger.h"
#include "import/MediaFileReader.h"
#include "import/MemJpeg.h"
#include "import/ZQVFileInfo.h"
#include "import/ZQVFrameTable.h"
#include "import/ZQVReaderInternal.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrameInfo.h"
#include "platform/mmio/Files.h"
#include "platform/win32/Errors.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int kVideoMemoryCategory = 18;
constexpr int kChunkHeader = 16;

bool IsPlanarFormat(DWORD f)
{
    return f == mmioFOURCC('I', '4', '2', '0') || f == mmioFOURCC('I', 'Y', 'U', 'V') ||
           f == mmioFOURCC('Y', '4', '1', '1') || f == FOURCC_YV12;
}

// The FOURCC a colour subtype stands for; 0 for RGB24.
DWORD FourccOf(const GUID& subtype) { return IsEqualGUID(subtype, MEDIASUBTYPE_RGB24) ? 0 : subtype.Data1; }

BITMAPINFOHEADER* AllocVideoDib(int32_t width, int32_t height, int32_t bitCount, DWORD compression)
{
    // A picture larger than any frame we read comes from a damaged header.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxReaderFrameBytes / 3)
        return nullptr;
    BITMAPINFOHEADER h;
    InitDibHeader(&h, width, height, bitCount);
    h.biCompression = compression;
    h.biSizeImage = DWORD(DibRowBytes(width, bitCount)) * DWORD(height);
    return AllocDibFromHeader(h, kVideoMemoryCategory);
}

uint32_t ReadU32(const BYTE* p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// Rows p, p + 2, ... of a frame (counted from the top picture row) from the
// rows of a field; with line doubling each also fills its neighbour of the
// other parity.
bool FieldToFrame(BITMAPINFOHEADER* frame, const BITMAPINFOHEADER* field, int parity, bool doubling)
{
    if (!frame || !field || DibRowBytes(frame) != DibRowBytes(field))
        return false;
    const int32_t h = DibHeight(frame);
    if (DibHeight(field) < (parity == 0 ? (h + 1) / 2 : h / 2))
        return false;
    const size_t row = size_t(DibRowBytes(frame));
    BYTE* frameBits = DibBits(frame);
    const BYTE* fieldBits = DibBits(field);
    for (int32_t y = parity, n = 0; y < h; y += 2, ++n) {
        const BYTE* from = DibRowAddress(field, fieldBits, n);
        BYTE* to = DibRowAddress(frame, frameBits, y);
        std::memcpy(to, from, row);
        if (doubling) {
            BYTE* other = DibRowAddress(frame, frameBits, parity == 0 ? y + 1 : y - 1);
            if (other)
                std::memcpy(other, from, row);
        }
    }
    // The odd rows cannot cover the last even row of an odd height.
    if (doubling && parity == 1 && h % 2 == 1 && h > 1)
        std::memcpy(DibRowAddress(frame, frameBits, h - 1), DibRowAddress(frame, frameBits, h - 2), row);
    return true;
}

ZqvStepTrace::Site g_frameSite{"ZQVR get video frame"};
ZqvStepTrace::Site g_readSite{"  ZQVR read frame"};
ZqvStepTrace::Site g_decompressSite{"  ZQVR decompress frame"};
ZqvStepTrace::Site g_fieldSite{"  ZQVR field to frame"};
ZqvStepTrace::Site g_yuy2Site{"  ConvertYV12ToYUY2"};

} // namespace

HRESULT CJpegVideoStream::BeginFrameRead(DWORD, DWORD, DWORD)
{
    m_requestedSubtype = MEDIASUBTYPE_RGB24;
    m_requestedPitch = -1;
    if (++m_numVideoReaders > 1) {
        TracePrintf(
            "%s(%ld) CJpegVideoStream::BeginFrameRead:  WARNING BeginFrameRead has already been called.  Are you "
            "sure you know what you are doing?  Video reader is not thread safe and multiple readers is less "
            "efficient.\n",
            __FILE__, long(__LINE__));
        return S_OK;
    }
    bool ok = SUCCEEDED(ReadFrameTable()) && (m_codec || CreateJpegCodec(&m_codec));
    LARGE_INTEGER fileSize{};
    ok = ok && m_header.jpgvh_ulMaxVideoFrameSize != 0 && GetFileSizeEx(m_fileInfo->Handle(), &fileSize);
    if (ok) {
        // A frame never holds more than the file: a damaged header does not
        // make the buffer larger than that.
        const uint64_t size = std::min<uint64_t>(uint64_t(m_header.jpgvh_ulMaxVideoFrameSize) + kChunkHeader,
                                                 uint64_t(fileSize.QuadPart));
        m_frameBuffer.clear();
        m_frameBuffer.resize(size_t(size));
        m_framePos = m_frameSize = -1;
        const int32_t w = int32_t(m_header.jpgvh_ulWidth), h = int32_t(m_header.jpgvh_ulHeight);
        FreeDib(m_fieldFrame);
        FreeDib(m_yuy2);
        m_fieldFrame = m_yuy2 = nullptr;
        if (StoresFields())
            ok = (m_fieldFrame = AllocVideoDib(w, h, 24, BI_RGB)) != nullptr;
        else
            ok = (m_yuy2 = AllocVideoDib(w, h, 16, FOURCC_YUY2)) != nullptr;
    }
    if (!ok) {
        EndFrameRead();
        m_numVideoReaders = 0;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CJpegVideoStream::EndFrameRead()
{
    if (m_numVideoReaders <= 0)
        return S_OK;
    if (--m_numVideoReaders == 0)
        FreeVideoState();
    return S_OK;
}

void CJpegVideoStream::FreeVideoState()
{
    DeleteJpegCodec(&m_codec);
    m_frameBuffer.clear();
    m_frameBuffer.shrink_to_fit();
    m_framePos = m_frameSize = -1;
    FreeDib(m_fieldFrame);
    FreeDib(m_yuy2);
    m_fieldFrame = m_yuy2 = nullptr;
}

HRESULT CJpegVideoStream::SetColorFormat(GUID subtype, LONG pitch, DWORD mode)
{
    if (!m_hasHeader || !m_fileInfo || m_fileInfo->Handle() == INVALID_HANDLE_VALUE || !m_fileInfo->Table())
        return OLE_E_ADVF;
    if (!IsEqualGUID(subtype, MEDIASUBTYPE_RGB24) && !IsEqualGUID(subtype, MEDIASUBTYPE_YV12) &&
        !IsEqualGUID(subtype, MEDIASUBTYPE_YUY2))
        return 1;
    if (mode & COLOR_FORMAT_SELECT)
        m_requestedSubtype = subtype;
    if (mode & 0x8)
        m_requestedPitch = pitch;
    return S_OK;
}

DWORD CJpegVideoStream::GetColorFormat()
{
    if (!m_decodedAny)
        TracePrintf(
            "%s(%ld) CJpegVideoStream::GetColorFormat:  WARNING no video frame has been read so color format not "
            "guaranteed to be correct\n",
            __FILE__, long(__LINE__));
    return m_hasHeader ? m_header.jpgvh_ulCompression : 0;
}

int64_t CJpegVideoStream::TimeToFrame(LONGLONG ms)
{
    const int64_t frame = SaturatedInt64(FramesPerSecond() * double(ms) * 0.001);
    if (frame == NumVideoFrames()) {
        LONGLONG end = 0;
        if (GetStreamTime(2, ZQ_TIME_FORMAT_MILLISECONDS, &end) == S_OK && end == ms)
            return frame - 1;
    }
    return frame;
}

int CJpegVideoStream::FieldParity(LONGLONG ms) const
{
    return int(SaturatedInt64(FramesPerSecond() * double(ms) * 2 * 0.001) % 2 != 0);
}

bool CJpegVideoStream::CanDecodeAs(DWORD format) const
{
    if (EffectiveInterlace() & (ZQV_INTERLACE_A_EVEN | ZQV_INTERLACE_A_ODD))
        return false;
    if (IsPlanarFormat(format))
        return m_planarMark != 0;
    if (IsPackedYuvFormat(format))
        return m_packedMark != 0;
    return false;
}

HRESULT CJpegVideoStream::GetVideoFrame(DWORD timeFormat, LONGLONG* time, LONGLONG* duration, BITMAPINFOHEADER** frame,
                                        DWORD, DWORD)
{
    if (!frame || !time)
        return E_POINTER;
    *frame = nullptr;
    if (!m_hasHeader || !m_fileInfo || m_fileInfo->Handle() == INVALID_HANDLE_VALUE || !m_fileInfo->Table() || !m_codec)
        return OLE_E_ADVF;
    if (timeFormat != ZQ_TIME_FORMAT_MILLISECONDS)
        return ZQ_E_TIME_FORMAT;

    const DWORD requested = FourccOf(m_requestedSubtype);
    const int32_t width = int32_t(m_header.jpgvh_ulWidth);
    DWORD format = 0;
    int minWidth = 0;
    if (m_requestedPitch >= 0 && m_requestedPitch < width) {
        format = 0;
    } else if (requested != 0 && CanDecodeAs(requested)) {
        format = requested;
        minWidth = std::max<LONG>(m_requestedPitch, 0);
    }
    // 4:2:0 material asked for YUY2 is decoded to YV12 and converted, which
    // is faster than decoding into the packed layout; stored 4:2:2 streams
    // decode into it directly.
    bool toYuy2 = false;
    if (format == FOURCC_YUY2 && CanDecodeAs(FOURCC_YV12) && m_header.jpgvh_ulCompression != FOURCC_YUY2) {
        format = FOURCC_YV12;
        minWidth = 0;
        toYuy2 = true;
    }

    const int64_t index = TimeToFrame(*time);
    char detail[32];
    std::snprintf(detail, sizeof detail, " %9lld", (long long)index);
    BITMAPINFOHEADER* result = nullptr;
    HRESULT hr = S_OK;
    {
        ZqvStepTrace trace(g_frameSite, detail);
        bool read = false;
        {
            ZqvStepTrace step(g_readSite);
            read = ReadVideoFrame(index);
        }
        if (!read)
            return E_FAIL;
        const BYTE* data = m_frameBuffer.data() + kChunkHeader;
        const uint32_t size = uint32_t(m_frameData);
        if (!StoresFields()) {
            BITMAPINFOHEADER* dib = DecompressFrame(data, size, format, minWidth);
            if (!dib)
                hr = E_FAIL;
            else
                result = IsPlanarFormat(dib->biCompression) ? dib : PostProcessFrame(dib, *time);
        } else if (const DWORD fieldFlags = m_initFlags & 0x1F0; fieldFlags != 0) {
            const DWORD interlace = EffectiveInterlace();
            int field = FieldParity(*time);
            if (fieldFlags & ZQV_INIT_FIELD_B_FIXED)
                field = (interlace & ZQV_INTERLACE_A_EVEN) ? 1 : 0;
            else if (fieldFlags & ZQV_INIT_FIELD_A_FIXED)
                field = (interlace & ZQV_INTERLACE_A_EVEN) ? 0 : 1;
            result = GetVideoField(m_fieldFrame, field, fieldFlags);
        } else if (GetVideoField(m_fieldFrame, 0, 0) && GetVideoField(m_fieldFrame, 1, 0)) {
            result = PostProcessFrame(m_fieldFrame, *time);
        } else {
            hr = OLE_E_ADVF;
        }
        if (!result && SUCCEEDED(hr))
            hr = E_FAIL;
    }
    if (SUCCEEDED(hr) && toYuy2 && result->biCompression == FOURCC_YV12)
        result = ConvertToYuy2(result);
    if (SUCCEEDED(hr)) {
        *frame = result;
        if (duration && FramesPerSecond() > 0)
            *duration = SaturatedInt64(1000.0 / FramesPerSecond());
    }
    return hr;
}

bool CJpegVideoStream::ReadVideoFrame(int64_t index)
{
    vfte entry{~uint64_t(0), ~0u};
    {
        m_fileInfo->Lock();
        if (const CZQVFrameTable* table = m_fileInfo->Table(); table && index >= 0)
            entry = table->VideoFrameTableEntry(uint64_t(index));
        m_fileInfo->Unlock();
    }
    LARGE_INTEGER fileSize{};
    if (entry.ui64Pos == 0 || entry.ui64Pos == ~uint64_t(0) || entry.sztSize <= kChunkHeader || entry.sztSize == ~0u ||
        !GetFileSizeEx(m_fileInfo->Handle(), &fileSize) ||
        entry.ui64Pos + entry.sztSize > uint64_t(fileSize.QuadPart)) {
        TracePrintf("%s(%ld) CJpegVideoStream::ReadVideoFrame:  ERROR can't find valid frame\n", __FILE__,
                    long(__LINE__));
        return false;
    }
    if (m_framePos == int64_t(entry.ui64Pos) && m_frameSize == int64_t(entry.sztSize))
        return true;
    if (entry.sztSize > uint64_t(m_header.jpgvh_ulMaxVideoFrameSize) + kChunkHeader) {
        TracePrintf(
            "%s(%ld) CJpegVideoStream::GetVideoFrameBuffer:  WARNING video frame size (%ld) larger than "
            "jpgvh_ulMaxVideoFrameSize (%ld)\n",
            __FILE__, long(__LINE__), long(entry.sztSize), long(m_header.jpgvh_ulMaxVideoFrameSize));
        m_header.jpgvh_ulMaxVideoFrameSize = entry.sztSize - kChunkHeader;
    }
    if (m_frameBuffer.size() < entry.sztSize)
        m_frameBuffer.resize(entry.sztSize);
    m_framePos = m_frameSize = -1;
    if (!ReadFile(m_frameBuffer.data(), entry.ui64Pos, entry.sztSize) ||
        std::memcmp(m_frameBuffer.data(), "ZQJVVF64", 8) != 0) {
        TracePrintf("%s(%ld) CJpegVideoStream::ReadVideoFrame:  ERROR video frame %lld has not been read correctly\n",
                    __FILE__, long(__LINE__), (long long)index);
        return false;
    }
    uint64_t chunkSize = 0;
    std::memcpy(&chunkSize, m_frameBuffer.data() + 8, 8);
    if (chunkSize > entry.sztSize - kChunkHeader) {
        TracePrintf(
            "%s(%ld) CJpegVideoStream::ReadVideoFrame:  ERROR frame table frame size too small for video frame %lld "
            "-> only part of the video frame has been read (vfte.sztSize = %ld, sizeof(R64Chunk) + "
            "pR64Chunk->rc_ui64Size = %llu ( %ld + %llu ) )\n",
            __FILE__, long(__LINE__), (long long)index, long(entry.sztSize),
            (unsigned long long)(chunkSize + kChunkHeader), long(kChunkHeader), (unsigned long long)chunkSize);
        return false;
    }
    if (chunkSize + kChunkHeader < entry.sztSize)
        TracePrintf(
            "%s(%ld) CJpegVideoStream::ReadVideoFrame:  WARNING riff chunk and frame table have different frame "
            "sizes for video frame %lld (vfte.sztSize = %ld, sizeof(R64Chunk) + pR64Chunk->rc_ui64Size = %llu ( %ld "
            "+ %llu ) )\n",
            __FILE__, long(__LINE__), (long long)index, long(entry.sztSize),
            (unsigned long long)(chunkSize + kChunkHeader), long(kChunkHeader), (unsigned long long)chunkSize);
    m_framePos = int64_t(entry.ui64Pos);
    m_frameSize = int64_t(entry.sztSize);
    m_frameData = chunkSize;
    DescrambleFrame();
    return true;
}

void CJpegVideoStream::DescrambleFrame()
{
    if (!m_hasScramble)
        return;
    const uint32_t word = ReadU32(m_scrambleRecord.data() + 16);
    if (word == 0)
        return;
    const uint32_t words = uint32_t(m_frameData) / 4;
    BYTE* data = m_frameBuffer.data() + kChunkHeader;
    for (uint32_t i = 0; i < words; ++i) {
        const uint32_t plain = ReadU32(data + size_t(i) * 4) ^ word;
        std::memcpy(data + size_t(i) * 4, &plain, 4);
    }
}

BITMAPINFOHEADER* CJpegVideoStream::DecompressFrame(const BYTE* data, uint32_t size, DWORD format, int minWidth)
{
    ZqvStepTrace trace(g_decompressSite);
    const int bytes = int(std::min<uint32_t>(size, INT_MAX));
    BITMAPINFOHEADER* dib = nullptr;
    int ok = CopyJpegBuffToDib(m_codec, data, bytes, &dib, format, minWidth, 0);
    const int32_t source = m_codec->sourceColorFormat;
    if (source == 0 || source == int32_t(FOURCC_YV12) || source == int32_t(FOURCC_YUY2))
        m_header.jpgvh_ulCompression = uint32_t(source);
    if (format != 0) {
        int& mark = IsPlanarFormat(format) ? m_planarMark : m_packedMark;
        if (ok) {
            mark = 1;
        } else if ((ok = CopyJpegBuffToDib(m_codec, data, bytes, &dib, 0, 0, 0)) != 0) {
            mark = 0; // that layout is not to be had from these streams
        }
    }
    m_decodedAny = m_decodedAny || ok;
    return ok ? dib : nullptr;
}

BITMAPINFOHEADER* CJpegVideoStream::GetVideoField(BITMAPINFOHEADER* frame, int field, DWORD flags)
{
    const BYTE* data = m_frameBuffer.data() + kChunkHeader;
    const uint64_t size = m_frameData;
    // Each length is checked against the chunk before the bytes behind it
    // are touched.
    const uint32_t a = size >= 8 ? ReadU32(data + 4) : 0;
    if (size < 8 || std::memcmp(data, "FLDA", 4) != 0 || a == 0 || a > size - 8) {
        TracePrintf("%s(%ld) CJpegVideoStream::GetVideoField:  ERROR field A not found\n", __FILE__, long(__LINE__));
        return nullptr;
    }
    const uint64_t bAt = 8 + uint64_t(a);
    const uint32_t b = size - bAt >= 8 ? ReadU32(data + bAt + 4) : 0;
    if (size - bAt < 8 || std::memcmp(data + bAt, "FLDB", 4) != 0 || b == 0 || b > size - bAt - 8) {
        TracePrintf("%s(%ld) CJpegVideoStream::GetVideoField:  ERROR field B not found\n", __FILE__, long(__LINE__));
        return nullptr;
    }
    BITMAPINFOHEADER* picture = field == 0 ? DecompressFrame(data + 8, a, 0, 0)
                                           : DecompressFrame(data + bAt + 8, b, 0, 0);
    if (!picture || (flags & ZQV_INIT_HALF_FIELD))
        return picture;
    const DWORD interlace = EffectiveInterlace();
    const int parity = field == 0 ? ((interlace & ZQV_INTERLACE_A_ODD) ? 1 : 0)
                                  : ((interlace & ZQV_INTERLACE_A_EVEN) ? 1 : 0);
    {
        ZqvStepTrace trace(g_fieldSite);
        if (!FieldToFrame(frame, picture, parity, (flags & ZQV_INIT_LINE_DOUBLE) != 0))
            return nullptr;
    }
    if (!(flags & (ZQV_INIT_FIELD_FILTER | ZQV_INIT_FIELD_B_FIXED | ZQV_INIT_FIELD_A_FIXED)))
        return frame;
    uint32_t filter = FIELD_REBUILD_1;
    if (flags & ZQV_INIT_FIELD_FILTER)
        filter = parity == 1 ? FIELD_REBUILD_0 : FIELD_REBUILD_1;
    else if (flags & ZQV_INIT_FIELD_B_FIXED)
        filter = FIELD_REBUILD_0;
    const BITMAPINFOHEADER* out = nullptr;
    return SUCCEEDED(m_converter.Convert(frame, frame, &out, filter)) ? const_cast<BITMAPINFOHEADER*>(out) : nullptr;
}

BITMAPINFOHEADER* CJpegVideoStream::PostProcessFrame(BITMAPINFOHEADER* dib, LONGLONG time)
{
    const HRESULT flags = GetFieldFilterFlags(m_initFlags | EffectiveInterlace(), ZQ_TIME_FORMAT_MILLISECONDS, time,
                                              FramesPerSecond());
    const BITMAPINFOHEADER* out = nullptr;
    if (FAILED(m_converter.Convert(dib, dib, &out, FAILED(flags) ? 0 : uint32_t(flags))))
        return dib;
    return const_cast<BITMAPINFOHEADER*>(out);
}

BITMAPINFOHEADER* CJpegVideoStream::ConvertToYuy2(BITMAPINFOHEADER* yv12)
{
    const int32_t w = yv12->biWidth, h = DibHeight(yv12);
    // The codec's chroma planes cover whole pixel pairs only.
    if (w % 2 != 0 || h % 2 != 0)
        return yv12;
    const int32_t width = std::max<int32_t>(w, m_requestedPitch);
    if (!m_yuy2 || m_yuy2->biWidth != width || DibHeight(m_yuy2) != h) {
        if (!m_yuy2)
            TracePrintf(
                "%s(%ld) CJpegVideoStream::GetVideoFrame: Warning, no buffer for YV12 to YUY2 conversion, creating "
                "... \n",
                __FILE__, long(__LINE__));
        else if (m_requestedPitch >= 0 && m_yuy2->biWidth != m_requestedPitch)
            TracePrintf(
                "%s(%ld) CJpegVideoStream::GetVideoFrame: Warning, conversion buffer has bad size, resizing "
                "...\n",
                __FILE__, long(__LINE__));
        FreeDib(m_yuy2);
        m_yuy2 = AllocVideoDib(width, h, 16, FOURCC_YUY2);
        if (!m_yuy2) {
            TracePrintf(
                "%s(%ld) CJpegVideoStream::GetVideoFrame: Error, no buffer for YV12 to YUY2 conversion available\n",
                __FILE__, long(__LINE__));
            return yv12;
        }
    }
    ZqvStepTrace trace(g_yuy2Site);
    const BYTE* y = DibBits(yv12);
    const BYTE* v = y + size_t(w) * size_t(h);
    const BYTE* u = v + size_t(w / 2) * size_t(h / 2);
    ConvertYV12ToYUY2(DibBits(m_yuy2), y, u, v, w, h, w, w / 2, DibRowBytes(m_yuy2));
    return m_yuy2;
}
