/*
 * Decodes JPEG streams in memory to DIBs and encodes DIBs back to JPEG with libjpeg, either as
 * 24-bit BGR or as raw YUV samples that skip colour conversion. A MemJpegCodec owns the RGB output
 * DIB and a source and a destination object with their buffers, which later calls reuse; a DIB or
 * stream handed out therefore lasts until the next call that fills the same buffer, or until
 * ClearJpegCodec. Each libjpeg run follows one order: error handler and setjmp, create, attach the
 * memory manager, set parameters, start, move rows, finish, destroy. Errors inside libjpeg jump
 * back to the setjmp branch, which destroys the libjpeg object and reports failure.
 */
#include "import/MemJpeg.h"

#include "core/Logger.h"
#include "core/Memory.h"
#include "import/MediaFileReader.h"
#include "pictures/DibToolkit.h"
#include "platform/gdi/JpegErrors.h"
#include "platform/mmio/FileSystem.h"
#include "platform/mmio/Mmio.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
// jpeglib.h first: jerror.h needs its types.
#include <jerror.h>

namespace {

// AllocMem and FreeMem are given the same category for the RGB DIB.
constexpr int kCodecMemoryCategory = 18;
constexpr int kBlock = 16; // luma lines of one 4:2:0 block row

// The group decides the whole YUV path: Planar means 12 bits a pixel with chroma halved both ways
// and 16-line block rows, Packed means 16 bits with chroma halved across and 8-line block rows.
// None is refused by the YUV decoder, and by the encoder unless the DIB is 24-bit RGB.
enum class YuvGroup { None, Planar, Packed };

YuvGroup GroupOf(DWORD format)
{
    switch (format) {
    case mmioFOURCC('I', '4', '2', '0'):
    case mmioFOURCC('I', 'Y', 'U', 'V'):
    case mmioFOURCC('Y', '4', '1', '1'):
    case mmioFOURCC('Y', 'V', '1', '2'): return YuvGroup::Planar;
    case mmioFOURCC('Y', 'U', 'Y', '2'):
    case mmioFOURCC('Y', 'U', 'Y', 'V'):
    case mmioFOURCC('Y', 'U', 'N', 'V'):
    case mmioFOURCC('V', '4', '2', '2'): return YuvGroup::Packed;
    default: return YuvGroup::None;
    }
}

// YV12 keeps Cr before Cb; the other planar layouts Cb before Cr.
bool CrFirst(DWORD format) { return format == mmioFOURCC('Y', 'V', '1', '2'); }

// For non-negative v: 1080 to a multiple of 16 is 1095 / 16 = 68, times 16 = 1088, while 1088
// stays 1088.
int RoundUp(int v, int to) { return (v + to - 1) / to * to; }

// A picture of more bytes than a video frame may hold is no frame of ours;
// refusing it keeps a damaged stream from allocating gigabytes.
bool SizeAcceptable(int64_t width, int64_t height)
{
    // The 64-bit parameters matter: 65535 by 65535 at three bytes is about 12.9 billion, which
    // would wrap in 32 bits and could pass the limit. YUV pictures are measured at three bytes a
    // pixel too.
    return width > 0 && height > 0 && width * height * 3 <= kMaxReaderFrameBytes;
}

void ReportLibraryExit() { TracePrintf("IJG Library Exited\n"); }

// Names the layout the stream's samples already have, judged by the sampling factors: chroma 1x1
// with luma 2x2 is YV12, with luma 2x1 YUY2. Everything else, such as grey or 4:4:4 with luma 1x1,
// gives 0.
int32_t SourceFormatOf(const jpeg_decompress_struct& c)
{
    if (c.jpeg_color_space != JCS_YCbCr || c.num_components != 3)
        return 0;
    const jpeg_component_info* k = c.comp_info;
    for (int i = 1; i < 3; ++i)
        if (k[i].h_samp_factor != 1 || k[i].v_samp_factor != 1)
            return 0;
    if (k[0].h_samp_factor == 2 && k[0].v_samp_factor == 2)
        return int32_t(FOURCC_YV12);
    if (k[0].h_samp_factor == 2 && k[0].v_samp_factor == 1)
        return int32_t(FOURCC_YUY2);
    return 0;
}

} // namespace

// ---- the memory source and destination

struct MemJpegSource {
    jpeg_source_mgr mgr; // first: the callbacks find the object through it
    // The caller's bytes, not a copy: they must stay in place until the decoding call returns.
    const JOCTET* data = nullptr;
    size_t size = 0;
    size_t start = 0;
    size_t skipped = 0;
    std::vector<BYTE> dib;      // header and pixels of the YUV output
    std::vector<BYTE> spareRow; // a decoded row that is not kept whole
    int width = 0;
    int height = 0;
    bool hasData = false;
    // A stream that ends early is fed end-of-image markers, so what it holds
    // still decodes; a decoder that keeps asking after that many is stuck in
    // a damaged stream and is stopped.
    const JOCTET endOfImage[2] = {0xFF, 0xD9};
    int endMarkersFed = 0;
    static constexpr int kMaxEndMarkers = 4096;

    // Valid once PrepareYuvDib has sized the vector; a later resize may move the bytes, so the
    // pointer must be fetched again.
    BITMAPINFOHEADER* Header() { return reinterpret_cast<BITMAPINFOHEADER*>(dib.data()); }
};

struct MemJpegDest {
    jpeg_destination_mgr mgr; // first, as above
    std::vector<BYTE> buffer;
    // Counted from the start of the buffer, reserve included: a reserve of 100 and a stream of
    // 5000 bytes make 5100.
    size_t produced = 0;
    // Bytes left free at the front of the buffer for the caller, ahead of the JPEG stream.
    size_t reserve = 0;
    // Per component: row pointers and block-padded sample rows, kept for the
    // next frame.
    std::vector<JSAMPROW> rows[MAX_COMPONENTS];
    std::vector<JSAMPLE> padded[MAX_COMPONENTS];
    std::vector<JSAMPLE> split; // a packed block row as Y, Cb and Cr rows
    // The size the padded buffer was last allocated for. The width is also its row stride, so it
    // may exceed the current picture's padded width.
    int paddedRows[MAX_COMPONENTS] = {};
    int paddedWidth[MAX_COMPONENTS] = {};
};

namespace {

MemJpegSource* SourceOf(j_decompress_ptr c) { return reinterpret_cast<MemJpegSource*>(c->src); }

// The codec's source and destination objects, made on first use.
MemJpegSource* SourceOf(MemJpegCodec* codec)
{
    if (!codec->source)
        codec->source = new MemJpegSource{};
    return codec->source;
}

MemJpegDest* DestOf(MemJpegCodec* codec)
{
    if (!codec->dest)
        codec->dest = new MemJpegDest{};
    return codec->dest;
}

MemJpegDest* DestOf(j_compress_ptr c) { return reinterpret_cast<MemJpegDest*>(c->dest); }

// Must run after jpeg_create_decompress, which zeroes the struct and would wipe the src pointer.
// Nothing is read here; libjpeg calls init_source once it starts on the header.
void AttachSource(j_decompress_ptr c, MemJpegSource* source, const void* data, size_t size)
{
    source->data = static_cast<const JOCTET*>(data);
    source->size = size;
    source->start = 0;
    source->mgr.init_source = [](j_decompress_ptr c) {
        MemJpegSource* s = SourceOf(c);
        s->mgr.next_input_byte = s->data + s->start;
        s->mgr.bytes_in_buffer = s->size - s->start;
        s->skipped = 0;
        s->endMarkersFed = 0;
    };
    source->mgr.fill_input_buffer = [](j_decompress_ptr c) -> boolean {
        MemJpegSource* s = SourceOf(c);
        if (!s)
            return FALSE;
        // The whole stream was handed over at the start; libjpeg asks again
        // only when its own copy of the count ran out (ours may be stale).
        if (++s->endMarkersFed > MemJpegSource::kMaxEndMarkers)
            ERREXIT(c, JERR_INPUT_EOF);
        // The two marker bytes are handed out afresh at each request, so a decoder short of data
        // sees the image end instead of running past the caller's buffer.
        s->mgr.next_input_byte = s->endOfImage;
        s->mgr.bytes_in_buffer = sizeof s->endOfImage;
        return TRUE;
    };
    source->mgr.skip_input_data = [](j_decompress_ptr c, long count) {
        MemJpegSource* s = SourceOf(c);
        if (count <= 0)
            return;
        // A damaged segment length can reach past the end. With 10 bytes left and 50 to skip, the
        // step is 10 and the buffer is empty, so the next read goes to fill_input_buffer; skipped
        // still counts the 50.
        const size_t step = std::min(size_t(count), s->mgr.bytes_in_buffer);
        s->mgr.next_input_byte += step;
        s->mgr.bytes_in_buffer -= step;
        s->skipped += size_t(count);
    };
    source->mgr.resync_to_restart = jpeg_resync_to_restart;
    // jpeg_finish_decompress runs this, a bare destroy does not; after a broken-off decode the
    // fields keep their values until the next AttachSource sets them.
    source->mgr.term_source = [](j_decompress_ptr c) {
        MemJpegSource* s = SourceOf(c);
        s->data = nullptr;
        s->size = 0;
        s->skipped = 0;
    };
    c->src = &source->mgr;
}

// Like AttachSource, to be called after the create call, which zeroes the struct.
void AttachDest(j_compress_ptr c, MemJpegDest* dest, size_t reserve)
{
    dest->reserve = reserve;
    dest->mgr.init_destination = [](j_compress_ptr c) {
        MemJpegDest* d = DestOf(c);
        // Three bytes a pixel plus the reserve: 640 by 480 with a reserve of 40 makes 921640
        // bytes. The buffer does not shrink, so frames of equal size allocate once.
        const size_t needed = size_t(c->image_width) * c->image_height * 3 + d->reserve;
        if (d->buffer.size() < needed)
            d->buffer.resize(needed); // the reserve's bytes survive the growth
        d->mgr.next_output_byte = d->buffer.data() + d->reserve;
        d->mgr.free_in_buffer = d->buffer.size() - d->reserve;
        d->produced = 0;
    };
    // Only very small pictures, whose headers alone outgrow three bytes a
    // pixel, fill the buffer: it grows.
    dest->mgr.empty_output_buffer = [](j_compress_ptr c) -> boolean {
        MemJpegDest* d = DestOf(c);
        // libjpeg calls this when the buffer is full and expects all of it to be taken as used,
        // whatever the manager's pointer and count say. Growing keeps the bytes already written
        // but may move them, so the write position is derived again from data(): 1000 used bytes
        // grow to 6096 and writing goes on at offset 1000.
        const size_t used = d->buffer.size();
        d->buffer.resize(used * 2 + 4096);
        d->mgr.next_output_byte = d->buffer.data() + used;
        d->mgr.free_in_buffer = d->buffer.size() - used;
        return TRUE;
    };
    dest->mgr.term_destination = [](j_compress_ptr c) {
        MemJpegDest* d = DestOf(c);
        d->produced = size_t(d->mgr.next_output_byte - d->buffer.data());
    };
    c->dest = &dest->mgr;
}

// Rows for one component of a block row: straight from the picture when its
// rows are as wide as the block-padded width and all lie inside it, else
// copies in the component's cached buffer with the last sample and the last
// row repeated to the padded size.
JSAMPARRAY ComponentRows(MemJpegDest* d, int component, int rowCount, int paddedWidth, int firstRow, int pictureRows,
                         int rowWidth, const JSAMPLE* (*rowAt)(const void*, int), const void* plane)
{
    std::vector<JSAMPROW>& rows = d->rows[component];
    rows.resize(size_t(rowCount));
    // For a 1920 by 1080 planar picture the luma rows are as wide as their blocks, so block rows
    // go out directly until the last one: 1072 + 16 is 1088, beyond 1080, and that one is copied.
    const bool direct = rowWidth == paddedWidth && firstRow + rowCount <= pictureRows;
    if (!direct) {
        std::vector<JSAMPLE>& buf = d->padded[component];
        // Grown when either measure is too small; otherwise the buffer of an earlier, perhaps
        // larger, picture serves again.
        if (d->paddedRows[component] < rowCount || d->paddedWidth[component] < paddedWidth) {
            buf.assign(size_t(rowCount) * size_t(paddedWidth), 0);
            d->paddedRows[component] = rowCount;
            d->paddedWidth[component] = paddedWidth;
        }
        const int stride = d->paddedWidth[component];
        for (int r = 0; r < rowCount; ++r) {
            JSAMPLE* out = buf.data() + size_t(r) * size_t(stride);
            // Rows below the picture repeat its last row, as the fill below repeats the last
            // sample. Zeros there would put a hard edge inside the block, and its compression
            // error would spread into visible samples.
            const JSAMPLE* in = rowAt(plane, std::min(firstRow + r, pictureRows - 1));
            std::memcpy(out, in, size_t(rowWidth));
            std::fill(out + rowWidth, out + paddedWidth, in[rowWidth - 1]);
            rows[size_t(r)] = out;
        }
    } else {
        // The row type of libjpeg is not const, but the compressor only reads these rows.
        for (int r = 0; r < rowCount; ++r)
            rows[size_t(r)] = const_cast<JSAMPROW>(rowAt(plane, firstRow + r));
    }
    return rows.data();
}

// One plane of a YUV picture: rows of `width` samples `stride` bytes apart.
struct Plane {
    const JSAMPLE* base;
    int stride;
};

const JSAMPLE* PlaneRow(const void* plane, int row)
{
    const auto* p = static_cast<const Plane*>(plane);
    return p->base + size_t(row) * size_t(p->stride);
}

void SetSampling(j_compress_ptr c, int lumaVertical)
{
    // Sets default sampling factors along with the colour space, so it has to come before the
    // factors below. Luma 2x2 against chroma 1x1 is 4:2:0, luma 2x1 is 4:2:2.
    jpeg_set_colorspace(c, JCS_YCbCr);
    c->comp_info[0].h_samp_factor = 2;
    c->comp_info[0].v_samp_factor = lumaVertical;
    for (int i = 1; i < 3; ++i)
        c->comp_info[i].h_samp_factor = c->comp_info[i].v_samp_factor = 1;
}

void WritePlanar(j_compress_ptr c, MemJpegDest* d, const BITMAPINFOHEADER* dib, const BYTE* bits)
{
    const int w = dib->biWidth, h = DibHeight(dib);
    // The planes follow each other without row padding. At 640 by 480 the first chroma plane
    // starts at 307200 and the second 76800 bytes later, at 384000.
    const BYTE* chromaA = bits + size_t(w) * size_t(h);
    const BYTE* chromaB = chromaA + size_t(w / 2) * size_t(h / 2);
    const bool crFirst = CrFirst(dib->biCompression);
    // Component 1 must be Cb and component 2 Cr for libjpeg, so the two planes trade places for
    // YV12.
    const Plane planes[3] = {{bits, w}, {crFirst ? chromaB : chromaA, w / 2}, {crFirst ? chromaA : chromaB, w / 2}};
    const int widths[3] = {w, w / 2, w / 2}, heights[3] = {h, h / 2, h / 2};
    JSAMPARRAY blockRows[3];
    for (int first = 0; first < h; first += kBlock) {
        for (int k = 0; k < 3; ++k) {
            const int lines = k == 0 ? kBlock : kBlock / 2;
            const int firstRow = k == 0 ? first : first / 2;
            // An odd height has fewer chroma rows than its blocks ask for. With 17 lines there are
            // 8 chroma rows, so the second block row starts at chroma row 8 and ComponentRows
            // repeats row 7 throughout.
            blockRows[k] = ComponentRows(d, k, lines, int(c->comp_info[k].width_in_blocks) * DCTSIZE, firstRow,
                                         std::max(1, heights[k]), std::max(1, widths[k]), PlaneRow, &planes[k]);
        }
        // Raw data is taken in whole block rows, here 16 luma lines with 8 of each chroma, even
        // where the picture ends inside one.
        jpeg_write_raw_data(c, blockRows, kBlock);
    }
}

void WritePacked(j_compress_ptr c, MemJpegDest* d, const BITMAPINFOHEADER* dib, const BYTE* bits)
{
    const int w = dib->biWidth, h = DibHeight(dib), stride = DibRowBytes(w, 16);
    // Rounded up, so an odd last column still has its chroma pair. With w = 5 the third pair sits
    // at bytes 9 and 11, inside the row's 12 bytes.
    const int half = (w + 1) / 2;
    // Each block row of 8 lines is split into Y, Cb and Cr rows first.
    std::vector<JSAMPLE>& split = d->split;
    split.resize(size_t(DCTSIZE) * size_t(w + 2 * half));
    JSAMPARRAY blockRows[3];
    for (int first = 0; first < h; first += DCTSIZE) {
        const int lines = std::min(DCTSIZE, h - first);
        JSAMPLE* y = split.data();
        JSAMPLE* cb = y + size_t(DCTSIZE) * size_t(w);
        JSAMPLE* cr = cb + size_t(DCTSIZE) * size_t(half);
        for (int r = 0; r < lines; ++r) {
            const BYTE* row = bits + size_t(first + r) * size_t(stride);
            // Two pixels share four bytes in the order Y, Cb, Y, Cr, so luma is each even byte.
            for (int x = 0; x < w; ++x)
                y[r * w + x] = row[2 * x];
            for (int x = 0; x < half; ++x) {
                cb[r * half + x] = row[4 * x + 1];
                cr[r * half + x] = row[4 * x + 3];
            }
        }
        const Plane planes[3] = {{y, w}, {cb, half}, {cr, half}};
        const int widths[3] = {w, half, half};
        for (int k = 0; k < 3; ++k)
            blockRows[k] = ComponentRows(d, k, DCTSIZE, int(c->comp_info[k].width_in_blocks) * DCTSIZE, 0, lines,
                                         widths[k], PlaneRow, &planes[k]);
        // Eight lines a call, not 16, as luma has a vertical sampling factor of 1 here.
        jpeg_write_raw_data(c, blockRows, DCTSIZE);
    }
}

void WriteRgb(j_compress_ptr c, MemJpegDest* d, const BITMAPINFOHEADER* dib, const BYTE* bits)
{
    const int h = DibHeight(dib), stride = DibRowBytes(dib->biWidth, 24);
    std::vector<JSAMPROW>& rows = d->rows[0];
    rows.resize(size_t(h));
    // Bottom-up rows: picture row i is memory row h - 1 - i.
    for (int i = 0; i < h; ++i)
        rows[size_t(i)] = const_cast<JSAMPROW>(bits + size_t(dib->biHeight > 0 ? h - 1 - i : i) * size_t(stride));
    // jpeg_write_scanlines may take fewer rows than offered, so each round continues from
    // next_scanline.
    while (c->next_scanline < c->image_height)
        jpeg_write_scanlines(c, rows.data() + c->next_scanline, c->image_height - c->next_scanline);
}

} // namespace

// ---- the codec

bool CreateJpegCodec(MemJpegCodec** codec)
{
    if (!codec)
        return false;
    if (!*codec)
        *codec = new MemJpegCodec;
    InitJpegCodec(*codec);
    return true;
}

void InitJpegCodec(MemJpegCodec* codec)
{
    // Resets the fields without freeing what they point to; ClearJpegCodec frees first and calls
    // this last.
    if (codec)
        *codec = MemJpegCodec{};
}

void ClearJpegCodec(MemJpegCodec* codec)
{
    if (!codec)
        return;
    // FreeMem gets the allocated capacity, which can be larger than the DIB's current size needs.
    if (codec->rgbDib)
        FreeMem(codec->rgbDib, codec->rgbDibCapacity, kCodecMemoryCategory);
    delete codec->dest;
    delete codec->source;
    InitJpegCodec(codec);
}

void DeleteJpegCodec(MemJpegCodec** codec)
{
    if (!codec || !*codec)
        return;
    ClearJpegCodec(*codec);
    delete *codec;
    *codec = nullptr;
}

int CopyJpegBuffToDib(MemJpegCodec* codec, const void* data, int size, BITMAPINFOHEADER** dib, DWORD colorFormat,
                      int minWidth, int minHeight)
{
    // Format 0 asks for the RGB path, any other value for the YUV path, which itself refuses codes
    // outside its two groups.
    if (colorFormat == 0)
        return CopyJpegBuffToDib_IJL(codec, data, size, 1, dib, colorFormat, minWidth, minHeight);
    return CopyJpegBuffToDib_IJG(codec, data, size, 1, dib, colorFormat, minWidth, minHeight);
}

namespace {

bool DecodeArgumentsValid(MemJpegCodec* codec, const void* data, int size, int scale, BITMAPINFOHEADER** dib)
{
    return codec && data && size > 0 && dib && (scale == 1 || scale == 2 || scale == 4 || scale == 8);
}

// Called behind the caller's setjmp: the decompressor made and the stream's
// header read from memory; on failure nothing is left to destroy.
bool ReadHeaderFromMemory(jpeg_decompress_struct* c, MemJpegSource* source, const void* data, int size)
{
    // Creation zeroes the struct apart from the error handler, so the source is attached after it.
    jpeg_create_decompress(c);
    AttachSource(c, source, data, size_t(size));
    if (jpeg_read_header(c, TRUE) == JPEG_HEADER_OK)
        return true;
    jpeg_destroy_decompress(c);
    return false;
}

// The RGB output DIB of the codec, sized for width x height and reused when
// it already has that size.
BITMAPINFOHEADER* PrepareRgbDib(MemJpegCodec* codec, int width, int height)
{
    const int stride = DibRowBytes(width, 24);
    BITMAPINFOHEADER* h = codec->rgbDib;
    if (!h || h->biWidth != width || h->biHeight != height) {
        // Callers have checked the size with SizeAcceptable, so the sum fits a LONG. For 100 by
        // 100 it is 40 + 100 * 300 = 30040.
        const LONG needed = LONG(sizeof(BITMAPINFOHEADER)) + LONG(height) * stride;
        if (codec->rgbDibCapacity < needed) {
            if (codec->rgbDib)
                FreeMem(codec->rgbDib, codec->rgbDibCapacity, kCodecMemoryCategory);
            // Zeroed before the allocation, so that a failure leaves a null DIB with no capacity
            // and a later call simply tries again.
            codec->rgbDibCapacity = 0;
            codec->rgbDib = static_cast<BITMAPINFOHEADER*>(AllocMem(needed, kCodecMemoryCategory));
            if (!codec->rgbDib) {
                TracePrintf("%s(%ld) CopyJpegBuffToDib_IJL:  ERROR unable to allocate dest dib\n", __FILE__,
                            long(__LINE__));
                return nullptr;
            }
            FillBitmapInfoHeader(codec->rgbDib, width, height, 24, 0, 0, 0, 0, 0, 0);
            codec->rgbDibCapacity = needed;
        }
        // A large enough block is kept and only its header changes, so a smaller picture after a
        // large one allocates nothing.
        h = codec->rgbDib;
        h->biWidth = width;
        h->biHeight = height;
        h->biSizeImage = DWORD(height) * DWORD(stride);
    }
    h->biBitCount = 24;
    h->biCompression = 0;
    return h;
}

} // namespace

bool GetJpegBuffSize(MemJpegCodec* codec, const void* data, int size, int* width, int* height)
{
    if (!codec || !data || size <= 0 || !width || !height)
        return false;
    // Zeroed because the setjmp branch may destroy this object before creation has completed;
    // jpeg_destroy skips one without a memory manager.
    jpeg_decompress_struct cinfo{};
    JpegErrorJump failure;
    cinfo.err = SetUpJpegErrors(&failure);
    // The jump target must be in a function still running during the libjpeg calls, so this cannot
    // move into a helper. The jump runs no destructors, and the vectors used behind it belong to
    // the codec's objects, not to the stack.
    if (setjmp(failure.jump)) {
        jpeg_destroy(reinterpret_cast<j_common_ptr>(&cinfo));
        ReportLibraryExit();
        return false;
    }
    if (!ReadHeaderFromMemory(&cinfo, SourceOf(codec), data, size))
        return false;
    *width = int(cinfo.image_width);
    *height = int(cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

int CopyJpegBuffToDib_IJL(MemJpegCodec* codec, const void* data, int size, int scale, BITMAPINFOHEADER** dib,
                          DWORD colorFormat, int minWidth, int minHeight)
{
    if (!DecodeArgumentsValid(codec, data, size, scale, dib))
        return 0;
    jpeg_decompress_struct cinfo{};
    JpegErrorJump failure;
    cinfo.err = SetUpJpegErrors(&failure);
    if (setjmp(failure.jump)) {
        jpeg_destroy(reinterpret_cast<j_common_ptr>(&cinfo));
        ReportLibraryExit();
        return 0;
    }
    MemJpegSource* source = SourceOf(codec);
    if (!ReadHeaderFromMemory(&cinfo, source, data, size))
        return 0;
    // Set as soon as the header is known, so it tells the stream's layout even when the decode is
    // refused further down.
    codec->sourceColorFormat = SourceFormatOf(cinfo);
    if (colorFormat != 0) {
        TracePrintf("%s(%ld) CopyJpegBuffToDib_IJL:  ERROR invalid color format %ld\n", __FILE__, long(__LINE__),
                    long(colorFormat));
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    const int pictureWidth = int(cinfo.image_width) / scale, pictureHeight = int(cinfo.image_height) / scale;
    // The minimum sizes enlarge the DIB, not the picture, which keeps its own size inside it.
    const int width = std::max(pictureWidth, minWidth), height = std::max(pictureHeight, minHeight);
    BITMAPINFOHEADER* out = nullptr;
    // A side shorter than the scale divides to 0, such as 7 pixels at scale 8, and is refused. The
    // size check stands before PrepareRgbDib so that nothing is allocated for a refused picture.
    if (pictureWidth < 1 || pictureHeight < 1 || !SizeAcceptable(width, height) ||
        !(out = PrepareRgbDib(codec, width, height))) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    // The byte order of a 24-bit DIB, so rows can be decoded in place. Reading the header sets
    // default output parameters, so these assignments belong between it and the start.
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(scale);
    jpeg_start_decompress(&cinfo);
    // The picture fills the first rows of memory bottom-up: picture row y is
    // memory row pictureHeight - 1 - y. libjpeg rounds a scaled size up, the
    // picture size here rounds down: the extra column or row is dropped.
    const int stride = DibRowBytes(width, 24);
    BYTE* bits = DibBits(out);
    // A picture 101 by 51 at scale 2 counts as 50 by 25 here, while libjpeg delivers 51 by 26:
    // each row goes through the spare row and 150 bytes of it are kept.
    const bool direct = int(cinfo.output_width) == pictureWidth;
    source->spareRow.resize(size_t(cinfo.output_width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        // Row 25 of that example has no target but is read all the same, since
        // jpeg_finish_decompress raises an error while scanlines are outstanding.
        BYTE* target = y < pictureHeight ? bits + size_t(pictureHeight - 1 - y) * size_t(stride) : nullptr;
        JSAMPROW row = direct && target ? target : source->spareRow.data();
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (target && row != target)
            std::memcpy(target, row, size_t(pictureWidth) * 3);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    *dib = out;
    return 1;
}

namespace {

// The YUV output DIB of the source object: width x height of the layout,
// with room for whole 16-line blocks so that aligned pictures decode in
// place.
BITMAPINFOHEADER* PrepareYuvDib(MemJpegSource* s, int width, int height, DWORD format, int bitCount)
{
    // At 1920 by 1080 with 12 bits this is 40 + 1920 * 1088 * 12 / 8 = 3133480 bytes, so the room
    // covers the padding lines of the last block row.
    const size_t needed = sizeof(BITMAPINFOHEADER) +
                          size_t(RoundUp(height, kBlock)) * size_t(RoundUp(width, kBlock)) * size_t(bitCount) / 8;
    if (s->dib.size() < needed)
        s->dib.resize(needed);
    // Fetched after the resize, which may have moved the bytes.
    BITMAPINFOHEADER* h = s->Header();
    // The 12-bit planes have no row padding; packed rows are padded as in any DIB.
    const int stride = bitCount == 12 ? width : DibRowBytes(width, bitCount);
    FillBitmapInfoHeader(h, width, height, bitCount, format, 0, 0, 0, 0, 0);
    h->biSizeImage = bitCount == 12 ? DWORD(width) * DWORD(height) * 3 / 2 : DWORD(height) * DWORD(stride);
    s->width = width;
    s->height = height;
    return h;
}

// A decoder's block rows into planes: straight into the DIB's planes when
// they have the decoder's padded sizes, else through `scratch` with only the
// rows and columns that lie in both copied.
struct RawPlanes {
    BYTE* plane[3];
    int width[3];  // of the DIB's planes
    int height[3]; // rows to fill (the picture's, within the DIB)
    int padded[3]; // decoder row width
    int lines[3];  // per block row
};

void ReadPlanar(j_decompress_ptr c, const RawPlanes& p, std::vector<BYTE>& scratch, bool direct)
{
    JSAMPROW rowPointers[3][kBlock];
    JSAMPARRAY rows[3] = {rowPointers[0], rowPointers[1], rowPointers[2]};
    // Room for one block row: 16 luma rows, followed by 8 rows each of the two chroma components.
    scratch.resize(size_t(p.padded[0]) * kBlock + size_t(p.padded[1] + p.padded[2]) * (kBlock / 2));
    BYTE* bases[3] = {scratch.data(), scratch.data() + size_t(p.padded[0]) * kBlock, nullptr};
    bases[2] = bases[1] + size_t(p.padded[1]) * (kBlock / 2);
    for (int block = 0; c->output_scanline < c->output_height; ++block) {
        // In direct mode the pointers move down the DIB's planes with each block row; otherwise
        // they name the same scratch rows each time.
        for (int k = 0; k < 3; ++k)
            for (int r = 0; r < p.lines[k]; ++r)
                rowPointers[k][r] = direct ? p.plane[k] + size_t(block * p.lines[k] + r) * size_t(p.width[k])
                                           : bases[k] + size_t(r) * size_t(p.padded[k]);
        // A call that delivers no rows does not advance output_scanline either, so without this
        // exit the loop would not end.
        if (jpeg_read_raw_data(c, rows, JDIMENSION(kBlock)) == 0)
            break;
        if (direct)
            continue;
        for (int k = 0; k < 3; ++k)
            for (int r = 0; r < p.lines[k]; ++r) {
                const int y = block * p.lines[k] + r;
                // Drops the decoder's padding lines. In a 1080-line picture block 67 covers luma
                // rows 1072 to 1087, and those from 1080 on are not copied.
                if (y < p.height[k])
                    std::memcpy(p.plane[k] + size_t(y) * size_t(p.width[k]), rowPointers[k][r],
                                size_t(std::min(p.width[k], p.padded[k])));
            }
    }
}

void ReadPacked(j_decompress_ptr c, BITMAPINFOHEADER* dib, int pictureHeight, std::vector<BYTE>& scratch)
{
    const int padded[3] = {int(c->comp_info[0].width_in_blocks) * DCTSIZE,
                           int(c->comp_info[1].width_in_blocks) * DCTSIZE,
                           int(c->comp_info[2].width_in_blocks) * DCTSIZE};
    scratch.resize(size_t(padded[0] + padded[1] + padded[2]) * DCTSIZE);
    JSAMPROW rowPointers[3][DCTSIZE];
    JSAMPARRAY rows[3] = {rowPointers[0], rowPointers[1], rowPointers[2]};
    BYTE* base = scratch.data();
    // Set once, as each block row is decoded into the same scratch and interleaved before the next
    // one.
    for (int k = 0; k < 3; ++k) {
        for (int r = 0; r < DCTSIZE; ++r)
            rowPointers[k][r] = base + size_t(r) * size_t(padded[k]);
        base += size_t(padded[k]) * DCTSIZE;
    }
    const int stride = DibRowBytes(dib->biWidth, 16);
    // Bounded by the DIB and by each decoded component, so a DIB enlarged by the minimum width
    // does not read past the decoded rows.
    const int pairs = std::min({dib->biWidth / 2, padded[0] / 2, padded[1], padded[2]});
    const int lastRow = std::min(pictureHeight, dib->biHeight);
    BYTE* bits = DibBits(dib);
    for (int block = 0; c->output_scanline < c->output_height; ++block) {
        if (jpeg_read_raw_data(c, rows, DCTSIZE) == 0)
            break;
        for (int r = 0; r < DCTSIZE; ++r) {
            const int y = block * DCTSIZE + r;
            if (y >= lastRow)
                break;
            // Picture row 0 goes to memory row 0: YUV pictures are kept top-down, unlike the
            // bottom-up RGB output.
            BYTE* out = bits + size_t(y) * size_t(stride);
            for (int i = 0; i < pairs; ++i) {
                // The same Y, Cb, Y, Cr order that WritePacked takes apart.
                out[4 * i] = rowPointers[0][r][2 * i];
                out[4 * i + 1] = rowPointers[1][r][i];
                out[4 * i + 2] = rowPointers[0][r][2 * i + 1];
                out[4 * i + 3] = rowPointers[2][r][i];
            }
        }
    }
}

// Raw output is neither resampled nor colour converted, so the stream must already have the wanted
// layout: 4:2:0 for planar output, 4:2:2 for packed. A 4:4:4 or grey stream fails here and the
// caller gets 0.
bool SampledAs(const jpeg_decompress_struct& c, int lumaVertical)
{
    return c.jpeg_color_space == JCS_YCbCr && c.num_components == 3 && c.comp_info[0].h_samp_factor == 2 &&
           c.comp_info[0].v_samp_factor == lumaVertical && c.comp_info[1].h_samp_factor == 1 &&
           c.comp_info[1].v_samp_factor == 1 && c.comp_info[2].h_samp_factor == 1 && c.comp_info[2].v_samp_factor == 1;
}

} // namespace

int CopyJpegBuffToDib_IJG(MemJpegCodec* codec, const void* data, int size, int scale, BITMAPINFOHEADER** dib,
                          DWORD colorFormat, int minWidth, int minHeight)
{
    if (!DecodeArgumentsValid(codec, data, size, scale, dib) || GroupOf(colorFormat) == YuvGroup::None)
        return 0;
    *dib = nullptr;
    jpeg_decompress_struct cinfo{};
    JpegErrorJump failure;
    cinfo.err = SetUpJpegErrors(&failure);
    if (setjmp(failure.jump)) {
        jpeg_destroy(reinterpret_cast<j_common_ptr>(&cinfo));
        ReportLibraryExit();
        *dib = nullptr;
        return 0;
    }
    const YuvGroup group = GroupOf(colorFormat);
    MemJpegSource* source = SourceOf(codec);
    if (!ReadHeaderFromMemory(&cinfo, source, data, size))
        return 0;
    const int pictureWidth = int(cinfo.image_width), pictureHeight = int(cinfo.image_height);
    const int width = std::max(pictureWidth, minWidth), height = std::max(pictureHeight, minHeight);
    codec->sourceColorFormat = SourceFormatOf(cinfo);
    const bool planar = group == YuvGroup::Planar;
    if (!SampledAs(cinfo, planar ? 2 : 1) || !SizeAcceptable(width, height)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    BITMAPINFOHEADER* out = PrepareYuvDib(source, width, height, colorFormat, planar ? 12 : 16);
    // Makes libjpeg hand over the component samples before upsampling and colour conversion. It
    // has to be set before the start call, and rows are then fetched with jpeg_read_raw_data
    // instead of as scanlines.
    cinfo.raw_data_out = TRUE;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    if (planar) {
        BYTE* y = DibBits(out);
        // The plane offsets follow the DIB's size, which the minimums may have made larger than
        // the picture's.
        BYTE* chromaA = y + size_t(width) * size_t(height);
        BYTE* chromaB = chromaA + size_t(width / 2) * size_t(height / 2);
        const bool crFirst = CrFirst(colorFormat);
        RawPlanes p{};
        p.plane[0] = y;
        p.plane[1] = crFirst ? chromaB : chromaA;
        p.plane[2] = crFirst ? chromaA : chromaB;
        p.width[0] = width;
        p.width[1] = p.width[2] = width / 2;
        p.height[0] = std::min(pictureHeight, height);
        // Both bounds are needed: 1079 picture lines carry 540 chroma rows, but a DIB of 1079
        // lines has room for 539.
        p.height[1] = p.height[2] = std::min((pictureHeight + 1) / 2, height / 2);
        for (int k = 0; k < 3; ++k) {
            p.padded[k] = int(cinfo.comp_info[k].width_in_blocks) * DCTSIZE;
            p.lines[k] = k == 0 ? kBlock : kBlock / 2;
        }
        const int paddedRows = int(cinfo.total_iMCU_rows) * kBlock;
        // In-place decoding writes whole block rows, so each measure must match exactly. A 1920 by
        // 1088 DIB qualifies; with 1080 lines the padded 1088 differ, and the last luma rows would
        // run into the chroma plane.
        const bool direct = p.padded[0] == width && p.padded[1] == width / 2 && p.padded[2] == width / 2 &&
                            paddedRows == height;
        ReadPlanar(&cinfo, p, source->spareRow, direct);
    } else {
        ReadPacked(&cinfo, out, pictureHeight, source->spareRow);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    source->hasData = true;
    *dib = out;
    return 1;
}

int CopyDibToJpegBuff(MemJpegCodec* codec, void** out, int* size, const BITMAPINFOHEADER* dib, const void* bits,
                      int quality)
{
    // The one engine here serves RGB and YUV pictures alike.
    return dib ? CopyDibToJpegBuff_IJG(codec, out, size, dib, bits, quality) : 0;
}

namespace {

bool IsRgb24(const BITMAPINFOHEADER* dib) { return dib->biCompression == 0 && dib->biBitCount == 24; }

} // namespace

int CopyDibToJpegBuff_IJG(MemJpegCodec* codec, void** out, int* size, const BITMAPINFOHEADER* dib, const void* bits,
                          int quality)
{
    // On entry *size is the number of bytes to leave free ahead of the stream, so it must be set
    // and not negative; on success it becomes the reserve and the stream together.
    if (!codec || !out || !size || *size < 0 || !dib || !bits || dib->biWidth <= 0 || dib->biHeight == 0)
        return 0;
    if ((!IsRgb24(dib) && GroupOf(dib->biCompression) == YuvGroup::None) ||
        !SizeAcceptable(dib->biWidth, DibHeight(dib)))
        return 0;
    if (GroupOf(dib->biCompression) == YuvGroup::Planar && (dib->biWidth < 2 || DibHeight(dib) < 2))
        return 0; // no chroma sample to take
    MemJpegDest* dest = DestOf(codec);
    jpeg_compress_struct cinfo{};
    JpegErrorJump failure;
    cinfo.err = SetUpJpegErrors(&failure);
    if (setjmp(failure.jump)) {
        jpeg_destroy(reinterpret_cast<j_common_ptr>(&cinfo));
        ReportLibraryExit();
        return 0;
    }
    // Nothing computed before the setjmp is used after it.
    const bool rgb = IsRgb24(dib);
    const YuvGroup group = GroupOf(dib->biCompression);
    jpeg_create_compress(&cinfo);
    AttachDest(&cinfo, dest, size_t(*size));
    cinfo.image_width = JDIMENSION(dib->biWidth);
    cinfo.image_height = JDIMENSION(DibHeight(dib));
    cinfo.input_components = 3;
    // Set before jpeg_set_defaults, which chooses its settings from the input colour space.
    cinfo.in_color_space = rgb ? JCS_EXT_BGR : JCS_YCbCr;
    jpeg_set_defaults(&cinfo);
    // RGB pictures have group None and so get 4:2:0 as well; libjpeg converts and subsamples them
    // itself.
    SetSampling(&cinfo, group == YuvGroup::Packed ? 1 : 2);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // YUV pictures bypass conversion and downsampling and must be supplied by jpeg_write_raw_data,
    // RGB ones by scanlines.
    cinfo.raw_data_in = rgb ? FALSE : TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    const auto* pixels = static_cast<const BYTE*>(bits);
    if (rgb)
        WriteRgb(&cinfo, dest, dib, pixels);
    else if (group == YuvGroup::Planar)
        WritePlanar(&cinfo, dest, dib, pixels);
    else
        WritePacked(&cinfo, dest, dib, pixels);
    // Flushes the last bytes and runs term_destination, which sets produced; the sizes below are
    // meaningful only after it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const size_t stream = dest->produced - dest->reserve;
    *out = dest->buffer.data();
    *size = int(dest->produced);
    return stream > 0 ? 1 : 0;
}

bool IsPackedYuvFormat(DWORD format) { return GroupOf(format) == YuvGroup::Packed; }

int WriteDibToJpegFile(const BITMAPINFOHEADER* dib, void*, const char* path, int quality)
{
    if (!dib || !path)
        return 0;
    MemJpegCodec* codec = nullptr;
    CreateJpegCodec(&codec);
    void* stream = nullptr;
    int size = 0;
    int written = 0;
    // The pixels are expected directly behind the header. With size 0 there is no reserve, so the
    // file starts with the JPEG stream itself.
    if (CopyDibToJpegBuff(codec, &stream, &size, dib, reinterpret_cast<const BYTE*>(dib) + sizeof *dib, quality)) {
        if (FILE* f = std::fopen(ToNativePath(path).c_str(), "wb+")) {
            written = std::fwrite(stream, 1, size_t(size), f) == size_t(size) ? 1 : 0;
            // Buffered bytes may reach the disk only on closing, so a full disk can show up here
            // after a complete fwrite.
            if (std::fclose(f) != 0)
                written = 0;
        }
    }
    // Freed after the writing, because stream points into the codec's own buffer.
    DeleteJpegCodec(&codec);
    return written;
}
