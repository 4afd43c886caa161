#include "projectfiles/Thumbnails.h"

#include "core/RecordFields.h"
#include "pictures/DibToolkit.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectReader.h"

#include <cstring>

uint64_t ThumbnailPixelBytes(const uint8_t* header)
{
    const int32_t width = GetI32(header, 4);
    const int32_t height = GetI32(header, 8);
    const int32_t bitCount = GetU16(header, 14);
    const uint32_t compression = GetU32(header, 16);
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || bitCount > 64)
        return 0;
    const uint64_t size = GetU32(header, 20);
    if (size == 0 && compression == 0)
        return uint64_t(height) * (((uint64_t(width) * uint64_t(bitCount) + 31) / 32) * 4);
    return size;
}

MMRESULT WriteThumbnailChunks(HMMIO file, const std::vector<uint8_t>& picture)
{
    if (picture.size() < size_t(THUMBNAIL_HEADER_SIZE))
        return MMIOERR_CANNOTWRITE;
    const uint64_t size = ThumbnailPixelBytes(picture.data());
    if (size == 0 || picture.size() < THUMBNAIL_HEADER_SIZE + size)
        return MMIOERR_CANNOTWRITE;
    if (MMRESULT rc = WriteChunk(file, CK_TMBI, picture.data(), THUMBNAIL_HEADER_SIZE))
        return rc;
    return WriteChunk(file, CK_TMBD, picture.data() + THUMBNAIL_HEADER_SIZE, static_cast<LONG>(size));
}

MMRESULT WriteThumbnail(HMMIO file, const std::vector<uint8_t>& picture, int32_t width, int32_t height)
{
    if (picture.size() < size_t(THUMBNAIL_HEADER_SIZE) || ThumbnailPixelBytes(picture.data()) == 0)
        return MMIOERR_CANNOTWRITE;
    const auto* source = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
    if (source->biWidth == width && source->biHeight == height)
        return WriteThumbnailChunks(file, picture);
    if (source->biBitCount != 24 || source->biCompression != 0 ||
        picture.size() < THUMBNAIL_HEADER_SIZE + ThumbnailPixelBytes(picture.data()))
        return MMIOERR_CANNOTWRITE;
    BITMAPINFOHEADER* small = AllocDib(width, height, 24);
    if (!small)
        return MMIOERR_OUTOFMEMORY;
    const RECT to{0, 0, width, height}, from{0, 0, source->biWidth, source->biHeight};
    MMRESULT rc = MMIOERR_CANNOTWRITE;
    if (StretchCopyBitmap(small, DibBits(small), &to, source, picture.data() + THUMBNAIL_HEADER_SIZE, &from)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(small);
        rc = WriteThumbnailChunks(file, std::vector<uint8_t>(bytes, bytes + PackedDibSize(small)));
    }
    FreeDib(small);
    return rc;
}

bool ReadThumbnailPicture(HMMIO file, const MMCKINFO& chunk, const uint8_t* header, std::vector<uint8_t>* picture)
{
    const uint64_t size = ThumbnailPixelBytes(header);
    if (size == 0 || size > chunk.cksize)
        return false;
    std::vector<uint8_t> bytes(THUMBNAIL_HEADER_SIZE + size);
    std::memcpy(bytes.data(), header, THUMBNAIL_HEADER_SIZE);
    if (!SeekChunkData(file, chunk) ||
        mmioRead(file, bytes.data() + THUMBNAIL_HEADER_SIZE, static_cast<LONG>(size)) != static_cast<LONG>(size))
        return false;
    PutI32(bytes.data(), 20, static_cast<int32_t>(size));
    *picture = std::move(bytes);
    return true;
}

bool ReadThumbnailFromFile(HMMIO file, std::vector<uint8_t>* picture)
{
    MMCKINFO form;
    if (!file || !FindRiffForm(file, FORM_QOWA, &form))
        return false;
    uint8_t header[THUMBNAIL_HEADER_SIZE] = {};
    bool haveHeader = false, found = false;
    WalkChunks(file, form, [&](const MMCKINFO& ck) {
        if (ck.ckid == CK_TMBI) {
            std::memset(header, 0, sizeof header);
            haveHeader = ReadChunkData(file, ck, header, sizeof header) == MMSYSERR_NOERROR;
        } else if (ck.ckid == CK_TMBD && haveHeader) {
            found = ReadThumbnailPicture(file, ck, header, picture);
        }
        return !found;
    });
    return found;
}
