/*
 * Stores, loads, scales and draws a project file's preview picture, which is held in memory as one
 * byte vector with the rows directly behind a 40-byte bitmap header. Reading and writing both take
 * the row size from ThumbnailPixelBytes, where 0 means that the header is refused. The header
 * chunk is written before the row chunk, and reading depends on that order, because rows are
 * looked at only once a header has been read. Scaling works through temporary 24-bit bitmaps of
 * the DIB toolkit, which are freed before the result is returned as a vector.
 */
#include "projectfiles/Thumbnails.h"

#include "core/Logger.h"
#include "core/RecordFields.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"
#include "pictures/DibToolkit.h"
#include "pictures/PaintVideo.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectReader.h"
#include "audio/EditingServices.h"

#include <cmath>
#include <cstring>

namespace {

// The layouts whose missing image size is computed from rows: uncompressed
// and the packed YUV formats (the planar ones by their mean bit count).
bool HasRowSizedImage(uint32_t compression)
{
    // For any other code the bytes cannot be derived from width and bit count, so a header of that
    // kind with size 0 ends as size 0 and is refused.
    switch (compression) {
    case BI_RGB:
    case mmioFOURCC('R', 'G', 'B', 'A'):
    case mmioFOURCC('Y', 'U', 'Y', '2'):
    case mmioFOURCC('Y', 'U', 'Y', 'V'):
    case mmioFOURCC('Y', 'U', 'N', 'V'):
    case mmioFOURCC('V', '4', '2', '2'):
    case mmioFOURCC('Y', 'V', '1', '2'):
    case mmioFOURCC('I', '4', '2', '0'):
    case mmioFOURCC('I', 'Y', 'U', 'V'):
    case mmioFOURCC('Y', '4', '1', '1'): return true;
    default: return false;
    }
}

// A picture stretched to width x height (24-bit unless it already has that
// size; other depths are made 24-bit first); empty when it cannot be.
std::vector<uint8_t> StretchedPicture(const std::vector<uint8_t>& picture, int32_t width, int32_t height)
{
    // The caller must pass at least a whole header, because its fields are read before any length
    // is tested.
    const auto* source = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
    if (source->biWidth == width && source->biHeight == height)
        return picture;
    // From here on the rows are read, so a vector shorter than its header promises is given up
    // first.
    if (picture.size() < THUMBNAIL_HEADER_SIZE + ThumbnailPixelBytes(picture.data()))
        return {};
    const BYTE* sourceBits = picture.data() + THUMBNAIL_HEADER_SIZE;
    // Owns the RGB copy when one is needed. Source and sourceBits then point into it, so it has to
    // live until the stretch is done.
    BITMAPINFOHEADER* converted = nullptr;
    if (source->biBitCount != 24 || source->biCompression != BI_RGB) {
        converted = CopyDibAsRgb24(source, sourceBits);
        if (!converted)
            return {};
        source = converted;
        sourceBits = DibBits(converted);
    }
    BITMAPINFOHEADER* small = AllocDib(width, height, 24);
    const RECT to{0, 0, width, height}, from{0, 0, source->biWidth, source->biHeight};
    std::vector<uint8_t> result;
    if (small && StretchCopyBitmap(small, DibBits(small), &to, source, sourceBits, &from)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(small);
        // The rows are copied out of the bitmap, so both bitmaps can be freed below whether or not
        // the stretch worked.
        result.assign(bytes, bytes + PackedDibSize(small));
    }
    FreeDib(small);
    FreeDib(converted);
    return result;
}

// The largest rectangle of the aspect ratio centred in `area`; the area
// itself for a ratio that is not positive.
RECT FitInside(const RECT& area, double aspect)
{
    const double w = area.right - area.left, h = area.bottom - area.top;
    // The ratio test is written as a negation so that a NaN also falls back to the whole area.
    if (!(aspect > 0.0) || w <= 0 || h <= 0)
        return area;
    // Full width is tried first. In 400 x 300, a ratio of 16:9 gives 400 x 225 with its top at 38;
    // a ratio of 1 would need a height of 400, so it becomes 300 x 300 with its left at 50.
    double fw = w, fh = w / aspect;
    if (fh > h) {
        fh = h;
        fw = h * aspect;
    }
    const LONG left = area.left + LONG(std::lround((w - fw) / 2)), top = area.top + LONG(std::lround((h - fh) / 2));
    return RECT{left, top, left + LONG(std::lround(fw)), top + LONG(std::lround(fh))};
}

} // namespace

uint64_t ThumbnailPixelBytes(const uint8_t* header)
{
    const int32_t width = GetI32(header, 4);
    const int32_t height = GetI32(header, 8);
    const int32_t bitCount = GetU16(header, 14);
    const uint32_t compression = GetU32(header, 16);
    // Negative sides fail as well, so a top-down bitmap, whose height is negative in the header,
    // yields 0.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || bitCount > 64)
        return 0;
    const uint64_t size = GetU32(header, 20);
    // Rows are rounded up to 32 bits: 5 pixels at 24 bits are 120 bits, so 4 words or 16 bytes. A
    // planar 48 x 36 picture at 12 bits gets 72 x 36 = 2592 bytes. The product is formed in 64
    // bits because the largest sides allowed would overflow 32.
    if (size == 0 && HasRowSizedImage(compression))
        return uint64_t(height) * (((uint64_t(width) * uint64_t(bitCount) + 31) / 32) * 4);
    return size;
}

MMRESULT WriteThumbnailChunks(HMMIO file, const std::vector<uint8_t>& picture)
{
    if (picture.size() < size_t(THUMBNAIL_HEADER_SIZE))
        return MMIOERR_CANNOTWRITE;
    const uint64_t size = ThumbnailPixelBytes(picture.data());
    // The vector may be longer than the picture; what lies behind the described rows is not
    // written.
    if (size == 0 || picture.size() < THUMBNAIL_HEADER_SIZE + size)
        return MMIOERR_CANNOTWRITE;
    if (MMRESULT rc = WriteChunk(file, CK_TMBI, picture.data(), THUMBNAIL_HEADER_SIZE))
        return rc;
    return WriteChunk(file, CK_TMBD, picture.data() + THUMBNAIL_HEADER_SIZE, static_cast<LONG>(size));
}

MMRESULT WriteThumbnail(HMMIO file, const std::vector<uint8_t>& picture, int32_t width, int32_t height)
{
    // This test has to come before StretchedPicture, which reads the header without checking that
    // it is there.
    if (picture.size() < size_t(THUMBNAIL_HEADER_SIZE) || ThumbnailPixelBytes(picture.data()) == 0)
        return MMIOERR_CANNOTWRITE;
    const std::vector<uint8_t> sized = StretchedPicture(picture, width, height);
    return sized.empty() ? MMIOERR_CANNOTWRITE : WriteThumbnailChunks(file, sized);
}

bool ReadThumbnailBitmap(HMMIO file, const MMCKINFO& chunk, const uint8_t* header, std::vector<uint8_t>* picture,
                         int32_t width, int32_t height)
{
    // The largest stored picture is a frame of a 4K movie at 32 bits; a file
    // that claims more is damaged and is not given the memory.
    constexpr uint64_t kMaxPictureBytes = uint64_t(64) << 20;
    const uint64_t size = ThumbnailPixelBytes(header);
    // The chunk may be longer than the picture but not shorter. The upper limit also keeps the
    // size within the LONG that mmioRead takes.
    if (size == 0 || size > chunk.cksize || size > kMaxPictureBytes)
        return false;
    std::vector<uint8_t> bytes(THUMBNAIL_HEADER_SIZE + size);
    std::memcpy(bytes.data(), header, THUMBNAIL_HEADER_SIZE);
    if (!SeekChunkData(file, chunk) ||
        mmioRead(file, bytes.data() + THUMBNAIL_HEADER_SIZE, static_cast<LONG>(size)) != static_cast<LONG>(size))
        return false;
    // Where the file stored 0, the computed size is entered, so later users of the picture find
    // the row bytes in the header itself.
    PutI32(bytes.data(), 20, static_cast<int32_t>(size));
    // Everything up to here works on a local vector; the caller's picture is replaced only after
    // the last step that can fail.
    if (width > 0 && height > 0) {
        bytes = StretchedPicture(bytes, width, height);
        if (bytes.empty())
            return false;
    }
    *picture = std::move(bytes);
    return true;
}

bool ReadThumbnailFromFile(HMMIO file, std::vector<uint8_t>* picture, int32_t width, int32_t height)
{
    MMCKINFO form;
    if (!file || !FindRiffForm(file, FORM_QOWA, &form))
        return false;
    uint8_t header[THUMBNAIL_HEADER_SIZE] = {};
    bool haveHeader = false, found = false;
    WalkChunks(file, form, [&](const MMCKINFO& ck) {
        if (ck.ckid == CK_TMBI) {
            // A later header replaces the earlier one completely, and one that fails to read makes
            // the row chunks behind it be skipped until another header follows.
            std::memset(header, 0, sizeof header);
            haveHeader = ReadChunkData(file, ck, header, sizeof header) == MMSYSERR_NOERROR;
        } else if (ck.ckid == CK_TMBD && haveHeader) {
            found = ReadThumbnailBitmap(file, ck, header, picture, width, height);
        }
        // The walk ends at the first picture that could be read; one that could not is passed over
        // and the search goes on.
        return !found;
    });
    return found;
}

int SaveThumbnail(const char* fileName, HMMIO file, ProjektInfo* project, const MoviePreviewSettings* record,
                  const std::vector<uint8_t>& picture)
{
    if (!fileName || !file || !project || !record)
        return 0;
    // The array starts zeroed, so the four bytes between the position at 0 and the mode at 8 are
    // written as zeros.
    uint8_t position[THUMBNAIL_POSITION_SIZE] = {};
    PutI32(position, 0, record->pt_Position);
    PutI64(position, 8, record->pt_Mode);
    PutText(position, 16, sizeof record->pt_FileName, record->pt_FileName);
    if (WriteChunk(file, CK_TMPD, position, sizeof position) != MMSYSERR_NOERROR)
        return 0;
    std::vector<uint8_t> frame = picture;
    // A picture given by the caller wins; rendering is only tried without one and needs the
    // service to be installed.
    if (frame.empty() && GetEditingServices().RenderProjectFrame) {
        const double aspect = GetProjektAspectRatio(project);
        TracePrintf("MediaCenter (): SaveThumbnail -> GetVideoFrameFromVIP (AR = %f)\n", aspect);
        frame = GetEditingServices().RenderProjectFrame(project, aspect);
        TracePrintf("MediaCenter (): SaveThumbnail -> after GetVideoFrameFromVIP (AR = %f)\n", aspect);
    }
    if (frame.empty())
        return 1;
    return WriteThumbnailChunks(file, frame) == MMSYSERR_NOERROR ? 1 : 0;
}

int SaveDiscEntryThumbnail(ProjektInfo* disc, const char* fileName, HMMIO file)
{
    if (!disc || !fileName || !file)
        return 0;
    // The frame comes from this movie but the position record from the disc project. The empty
    // picture passed below is what makes SaveThumbnail render the frame.
    ProjektInfo* movie = FindFirstVIPWithView();
    if (!movie)
        return 0;
    (void)SaveThumbnail(fileName, file, movie, &disc->pi_Thumbnail, {});
    return 1;
}

bool HasThumbnailArguments(const ProjektInfo* project, const char* fileName, HMMIO file)
{
    return project && fileName && file;
}

int DrawFileThumbnail(const char* fileName, HMMIO file, HDC dc, int32_t width, int32_t height)
{
    std::vector<uint8_t> picture;
    if (!fileName || !file || !dc || !ReadThumbnailFromFile(file, &picture))
        return 0;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
    // The -1.0 makes FitInside return the whole target area, so the division is never done with a
    // side of 0.
    const double aspect = header->biWidth > 0 && header->biHeight > 0
                              ? double(header->biWidth) / double(header->biHeight)
                              : -1.0;
    const RECT area = FitInside(RECT{0, 0, width, height}, aspect);
    (void)PaintVideo(dc, area, header, picture.data() + THUMBNAIL_HEADER_SIZE, nullptr);
    return 1;
}
