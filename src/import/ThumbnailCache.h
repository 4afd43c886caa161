// The thumbnail cache: its settings, the records a thumbnail and its
// freshness stamp take in a media file's side-car cache, and the JPEG
// conversion of thumbnails.
//
// Stream 1 of a media file's cache entry holds the thumbnail: a 32-bit
// format (1 packed 24-bit bitmap, 2 JPEG stream) and the picture. A record
// counts only in the format the settings name, and only when its longer side
// equals the size setting and the other side is at most that.
// Stream 2 holds 32 bytes: two stamps (last-write time as a file time, or the
// creation time when that is 0, then the size; 64-bit each), the first of the
// media file, the second of its ".jpx" side-car; a missing file stamps zeros.
// The cached thumbnail is current while both stamps are unchanged.
//
// Settings (per user, the thumbnail cache key): "Enabled" (written as 1 when
// missing), and, read only when enabled and written with the default when
// missing, "Format" (2), "Size" (48, stored untyped) and "JpgQuality" (75).
#pragma once

#include "import/FileRelatedCache.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Memory accounting category of thumbnail pictures.
constexpr int THUMBNAIL_MEMORY_CATEGORY = 17;
constexpr DWORD THUMBNAIL_STREAM = 1;
constexpr DWORD THUMBNAIL_FILE_INFO_STREAM = 2;
constexpr int32_t THUMBNAIL_FORMAT_BITMAP = 1;
constexpr int32_t THUMBNAIL_FORMAT_JPEG = 2;
constexpr int32_t THUMBNAIL_FILE_INFO_SIZE = 32;

struct ThumbnailCacheSettings {
    int32_t enabled = 1;
    int32_t format = THUMBNAIL_FORMAT_JPEG;
    int32_t size = 48; // the longer side in pixels
    int32_t jpegQuality = 75;
};

// Reads the settings, writing the missing ones.
ThumbnailCacheSettings ReadThumbnailCacheSettings();
bool IsThumbnailCacheEnabled();
int32_t GetThumbnailCacheSize();

class CThumbnailCacheObjectBase {
public:
    CThumbnailCacheObjectBase() : m_settings(ReadThumbnailCacheSettings()) {}
    virtual ~CThumbnailCacheObjectBase() = default;

    const ThumbnailCacheSettings& Settings() const { return m_settings; }
    // One side equal to the size setting, the other at most that.
    bool IsAcceptedSize(int32_t width, int32_t height) const;

    // A JPEG stream of an accepted size as a 24-bit picture (AllocDib,
    // thumbnail category); false otherwise.
    bool JpegBufferToDib(const uint8_t* data, int64_t length, BITMAPINFOHEADER** dib) const;
    // A packed 24-bit picture as a JPEG stream at the quality setting.
    bool DibToJpegBuffer(const BITMAPINFOHEADER* dib, std::vector<uint8_t>* jpeg) const;

    // The picture of a stream-1 record in the current format; false for a
    // record of the other format, of another size or not well formed.
    bool DecodeThumbnailRecord(const uint8_t* record, int64_t length, BITMAPINFOHEADER** dib) const;
    // The stream-1 record of a picture; false when it cannot be made.
    bool EncodeThumbnailRecord(const BITMAPINFOHEADER* dib, std::vector<uint8_t>* record) const;

protected:
    ThumbnailCacheSettings m_settings;
};

struct FileDateSizeStamp {
    uint64_t time = 0; // file time (100 ns since 1601)
    uint64_t size = 0;
    bool operator==(const FileDateSizeStamp&) const = default;
};

// The freshness stamp of a cached thumbnail.
class CZqFileDateSizeInfoObject {
public:
    struct Info {
        FileDateSizeStamp media, sideCar;
        bool IsZero() const { return *this == Info{}; }
        bool operator==(const Info&) const = default;
    };

    // The stamps of a media file and its side-car; false when the media
    // file cannot be found.
    static bool ComputeInfo(const std::string& mediaPath, Info* info);
    static void EncodeInfo(const Info& info, uint8_t bytes[THUMBNAIL_FILE_INFO_SIZE]);
    static Info DecodeInfo(const uint8_t bytes[THUMBNAIL_FILE_INFO_SIZE]);
    // The side-car of a media file: its folder and name with ".jpx".
    static std::string SideCarPath(const std::string& mediaPath);

protected:
    Info m_stored;
};

// The thumbnail of one media file in its cache.
class CZqExtendedThumbnailInfoObject : public CThumbnailCacheObjectBase, public CZqFileDateSizeInfoObject {
public:
    explicit CZqExtendedThumbnailInfoObject(IFileRelatedCacheObject* cache) : m_cache(cache) {}

    // Opens the media file's cache entry; the cache's answer.
    bool OpenForFile(const char* path, const DWORD* discSerial);
    bool IsThumbnailUpToDate();
    // The cached picture (AllocDib, thumbnail category; the caller frees it
    // with FreeDib) and its bytes.
    bool ReadThumbnail(BITMAPINFOHEADER** dib, LONG* byteCount);
    // Stores the picture and the current stamps.
    bool WriteThumbnail(const BITMAPINFOHEADER* dib);

    IFileRelatedCacheObject* Cache() const { return m_cache; }
    const std::string& FilePath() const { return m_path; }

private:
    bool Ready() const;
    bool HaveCurrentInfo();

    IFileRelatedCacheObject* m_cache;
    std::string m_path;
    Info m_current;
};
