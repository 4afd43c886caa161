// Cached thumbnails: a record read as a bitmap and as a JPEG thumbnail, and
// the whole input as a folder's cache file read through the locked,
// write-through file with the thumbnail of one media file in it.
#include "FuzzInput.h"

#include "import/LockedWriteThroughCacheFile.h"
#include "import/ThumbnailCache.h"
#include "pictures/DibToolkit.h"

#include <fstream>

namespace {

struct RecordReader : CThumbnailCacheObjectBase {
    explicit RecordReader(int32_t format) { m_settings.format = format; }
};

void Decode(const CThumbnailCacheObjectBase& reader, const uint8_t* data, size_t size)
{
    BITMAPINFOHEADER* dib = nullptr;
    if (reader.DecodeThumbnailRecord(data, int64_t(size), &dib))
        FreeDib(dib);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const RecordReader bitmaps(THUMBNAIL_FORMAT_BITMAP), jpegs(THUMBNAIL_FORMAT_JPEG);
    Decode(bitmaps, data, size);
    Decode(jpegs, data, size);

    const std::filesystem::path folder = tev::fuzz::Scratch() / "thumbs";
    std::filesystem::create_directories(folder);
    tev::fuzz::WriteScratchFile("thumbs/ZQFileRelatedCache.ZQC2", data, size);
    const std::string media = (folder / "a.png").string();
    std::ofstream(media) << "media";
    CFileRelatedCacheObject cache(GetLockedWriteThroughCacheFileFactory());
    CZqExtendedThumbnailInfoObject thumbnail(&cache);
    BITMAPINFOHEADER* dib = nullptr;
    if (thumbnail.OpenForFile(media.c_str(), nullptr)) {
        thumbnail.IsThumbnailUpToDate(); // the stamps cannot match: read all the same
        if (thumbnail.ReadThumbnail(&dib, nullptr))
            FreeDib(dib);
    }
    return 0;
}
