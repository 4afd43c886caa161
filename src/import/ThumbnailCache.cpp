/*
 * Packs thumbnail pictures into cache records, unpacks them again and judges whether a stored one
 * still matches its media file. Each cache object takes a copy of the settings when it is built,
 * and every size, format and quality decision it makes uses that copy. OpenForFile comes first,
 * since the other operations on a file refuse to work until the cache is open. Writing encodes the
 * picture, stores it in stream 1 and then puts the file stamps in stream 2; reading goes the
 * opposite way. Freshness is a separate question that ReadThumbnail does not ask.
 */
#include "import/ThumbnailCache.h"

#include "import/MemJpeg.h"
#include "pictures/DibToolkit.h"

#include "core/Logger.h"
#include "core/RecordFields.h"
#include "platform/win32/Time.h"

#include <cstring>
#include <filesystem>
#include <memory>

#include <sys/stat.h>

namespace {

// A record of this size or more is no thumbnail.
constexpr int64_t kMaxRecordBytes = int64_t(1) << 31;
constexpr int32_t kHeaderBytes = int32_t(sizeof(BITMAPINFOHEADER));

// A value of the settings key: read, or written with its default when
// missing. The type is not checked, only the size.
int32_t SettingValue(HKEY key, const char* name, DWORD type, int32_t fallback)
{
    DWORD value = 0, stored = 0, size = sizeof value;
    // The size goes in as the room in value and comes back as the stored length, so a value of any
    // other length is replaced by the fallback as well.
    if (RegQueryValueEx(key, name, nullptr, &stored, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        size == sizeof value)
        return int32_t(value);
    value = DWORD(fallback);
    RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(&value), sizeof value);
    return fallback;
}

// DeleteJpegCodec wants the address of the pointer; it gets that of the by-value parameter, not of
// the pointer inside the unique_ptr.
struct CodecDeleter {
    void operator()(MemJpegCodec* codec) const { DeleteJpegCodec(&codec); }
};
using OwnedCodec = std::unique_ptr<MemJpegCodec, CodecDeleter>;

OwnedCodec MakeCodec()
{
    MemJpegCodec* codec = nullptr;
    if (!CreateJpegCodec(&codec)) {
        TracePrintf("Cannot initialize Intel JPEG library\n");
        return nullptr;
    }
    return OwnedCodec(codec);
}

// A copy of a 24-bit picture in the thumbnail category.
BITMAPINFOHEADER* CopyPicture(int32_t width, int32_t height, const BYTE* bits)
{
    BITMAPINFOHEADER* dib = AllocDib(width, height, 24, THUMBNAIL_MEMORY_CATEGORY);
    if (!dib) {
        TracePrintf("Cannot allocate memory for image\n");
        return nullptr;
    }
    // DIB rows are padded to four bytes: 47 pixels of 24 bits take 144 bytes, not 141. The source
    // must be padded alike and the height positive, as it is cast to an unsigned size.
    std::memcpy(DibBits(dib), bits, size_t(height) * size_t(DibRowBytes(width, 24)));
    return dib;
}

// A path that stat cannot examine gives a zero stamp. A side-car that stays missing therefore
// compares equal, and one that appears later makes the thumbnail outdated.
FileDateSizeStamp FileStampOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    // The change time stands in for a creation time this system does not keep.
    const struct timespec& time = (st.st_mtim.tv_sec || st.st_mtim.tv_nsec) ? st.st_mtim : st.st_ctim;
    return {UnixTimeToFileTimeTicks(time.tv_sec, uint32_t(time.tv_nsec)), uint64_t(st.st_size)};
}

} // namespace

ThumbnailCacheSettings ReadThumbnailCacheSettings()
{
    ThumbnailCacheSettings settings;
    HKEY key = OpenThumbnailCacheKey();
    // Without the key the defaults of the struct stand, so the cache counts as enabled.
    if (!key)
        return settings;
    settings.enabled = SettingValue(key, "Enabled", REG_DWORD, 1);
    if (settings.enabled) {
        settings.format = SettingValue(key, "Format", REG_DWORD, settings.format);
        settings.size = SettingValue(key, "Size", REG_NONE, settings.size);
        settings.jpegQuality = SettingValue(key, "JpgQuality", REG_DWORD, settings.jpegQuality);
    }
    RegCloseKey(key);
    return settings;
}

// Reads the key anew on each call, so the answer can differ from the copy an existing cache object
// holds.
bool IsThumbnailCacheEnabled() { return ReadThumbnailCacheSettings().enabled != 0; }

int32_t GetThumbnailCacheSize() { return ReadThumbnailCacheSettings().size; }

// ---- the base: size rule, JPEG, records ---------------------------------------------------

bool CThumbnailCacheObjectBase::IsAcceptedSize(int32_t width, int32_t height) const
{
    const int32_t size = m_settings.size;
    // With size 48, pictures of 48x36 and 27x48 pass; 40x30 fails because no side reaches 48, and
    // 64x48 because one side exceeds it.
    return width > 0 && height > 0 && ((width == size && height <= size) || (height == size && width <= size));
}

bool CThumbnailCacheObjectBase::JpegBufferToDib(const uint8_t* data, int64_t length, BITMAPINFOHEADER** dib) const
{
    *dib = nullptr;
    // The upper limit keeps the casts of length to int below within range.
    if (!data || length <= 0 || length >= kMaxRecordBytes)
        return false;
    OwnedCodec codec = MakeCodec();
    if (!codec)
        return false;
    int width = 0, height = 0;
    if (!GetJpegBuffSize(codec.get(), data, int(length), &width, &height)) {
        TracePrintf("Cannot read JPEG header! : COnlineContentLibToZqtlc::JpgBufferToCBitmap \n");
        return false;
    }
    // The size comes from the JPEG header alone, so a picture of the wrong size is turned away
    // before it is decoded.
    if (!IsAcceptedSize(width, height))
        return false;
    BITMAPINFOHEADER* decoded = nullptr;
    if (!CopyJpegBuffToDib_IJL(codec.get(), data, int(length), 1, &decoded, 0, 0, 0) || !decoded) {
        TracePrintf("Cannot read image data from %s file\n", "");
        return false;
    }
    *dib = CopyPicture(decoded->biWidth, decoded->biHeight, DibBits(decoded));
    return *dib != nullptr;
}

bool CThumbnailCacheObjectBase::DibToJpegBuffer(const BITMAPINFOHEADER* dib, std::vector<uint8_t>* jpeg) const
{
    jpeg->clear();
    // Only a height of zero is refused, so a top-down picture with a negative height goes on to
    // the codec.
    if (!dib || dib->biWidth <= 0 || dib->biHeight == 0)
        return false;
    OwnedCodec codec = MakeCodec();
    if (!codec)
        return false;
    void* out = nullptr;
    int size = 0;
    if (!CopyDibToJpegBuff(codec.get(), &out, &size, dib, DibBits(dib), m_settings.jpegQuality) || size <= 0) {
        TracePrintf("Cannot write to Jpg Buffer CThumbnailCacheObjectBase::CreateJpgBufferFromBitmap\n");
        return false;
    }
    // The caller gets its own copy of the bytes, made while the codec still exists; the codec is
    // destroyed on return.
    const auto* bytes = static_cast<const uint8_t*>(out);
    jpeg->assign(bytes, bytes + size);
    return true;
}

bool CThumbnailCacheObjectBase::DecodeThumbnailRecord(const uint8_t* record, int64_t length,
                                                      BITMAPINFOHEADER** dib) const
{
    *dib = nullptr;
    // Five bytes are the 32-bit format and at least one byte of picture. A record whose format
    // differs from the setting is refused, not converted, so changing "Format" makes earlier
    // records unreadable.
    if (!record || length < 5 || length >= kMaxRecordBytes || GetI32(record, 0) != m_settings.format)
        return false;
    const uint8_t* payload = record + 4;
    const int64_t bytes = length - 4;
    if (m_settings.format == THUMBNAIL_FORMAT_JPEG)
        return JpegBufferToDib(payload, bytes, dib);
    if (m_settings.format != THUMBNAIL_FORMAT_BITMAP || bytes < kHeaderBytes)
        return false;
    // Only the layout this cache writes: 24-bit, bottom-up, uncompressed.
    const uint32_t headerSize = GetU32(payload, 0);
    const int32_t width = GetI32(payload, 4), height = GetI32(payload, 8);
    // A header size of 0 passes like the real 40. IsAcceptedSize also rejects negative heights,
    // and it has to stand before the product, which relies on positive sides. For 48x36 the test
    // asks for 36 * 144 = 5184 bytes after the header.
    if ((headerSize != 0 && headerSize != uint32_t(kHeaderBytes)) || GetU16(payload, 14) != 24 ||
        GetU32(payload, 16) != 0 || !IsAcceptedSize(width, height) ||
        int64_t(height) * DibRowBytes(width, 24) > bytes - kHeaderBytes)
        return false;
    *dib = CopyPicture(width, height, payload + kHeaderBytes);
    return *dib != nullptr;
}

// The size rule is not applied here. The caller has to pass a picture that IsAcceptedSize takes,
// or DecodeThumbnailRecord will refuse the record later.
bool CThumbnailCacheObjectBase::EncodeThumbnailRecord(const BITMAPINFOHEADER* dib, std::vector<uint8_t>* record) const
{
    record->clear();
    if (!dib || dib->biWidth <= 0 || dib->biHeight == 0)
        return false;
    std::vector<uint8_t> picture;
    if (m_settings.format == THUMBNAIL_FORMAT_JPEG) {
        if (!DibToJpegBuffer(dib, &picture))
            return false;
    } else if (m_settings.format == THUMBNAIL_FORMAT_BITMAP) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(dib);
        picture.assign(bytes, bytes + PackedDibSize(dib));
    } else {
        return false;
    }
    record->resize(4);
    PutI32(record->data(), 0, m_settings.format);
    record->insert(record->end(), picture.begin(), picture.end());
    return true;
}

// ---- stamps ---------------------------------------------------------------------------------

bool CZqFileDateSizeInfoObject::ComputeInfo(const std::string& mediaPath, Info* info)
{
    *info = Info{};
    if (!std::filesystem::exists(mediaPath))
        return false;
    // The media file alone decides the result; a missing side-car is an ordinary case and leaves
    // zeros in its half.
    info->media = FileStampOf(mediaPath);
    info->sideCar = FileStampOf(SideCarPath(mediaPath));
    return true;
}

// The four values lie at offsets 0, 8, 16 and 24 and fill the 32 bytes. DecodeInfo reads the same
// places, so the two must change together.
void CZqFileDateSizeInfoObject::EncodeInfo(const Info& info, uint8_t bytes[THUMBNAIL_FILE_INFO_SIZE])
{
    PutU64(bytes, 0, info.media.time);
    PutU64(bytes, 8, info.media.size);
    PutU64(bytes, 16, info.sideCar.time);
    PutU64(bytes, 24, info.sideCar.size);
}

CZqFileDateSizeInfoObject::Info CZqFileDateSizeInfoObject::DecodeInfo(const uint8_t bytes[THUMBNAIL_FILE_INFO_SIZE])
{
    return {{GetU64(bytes, 0), GetU64(bytes, 8)}, {GetU64(bytes, 16), GetU64(bytes, 24)}};
}

std::string CZqFileDateSizeInfoObject::SideCarPath(const std::string& mediaPath)
{
    // Only the last extension is exchanged: "a.b.mp4" gives "a.b.jpx".
    return std::filesystem::path(mediaPath).replace_extension(".jpx").string();
}

// ---- one media file's thumbnail -----------------------------------------------------------

bool CZqExtendedThumbnailInfoObject::OpenForFile(const char* path, const DWORD* discSerial)
{
    // Both stamps are loaded on demand while they are zero, so they must be cleared here or the
    // new file would be judged by those of the previous one.
    m_stored = m_current = Info{};
    m_path = path ? path : "";
    return m_cache && !m_path.empty() && m_cache->Open(m_path.c_str(), discSerial);
}

bool CZqExtendedThumbnailInfoObject::Ready() const
{
    return m_settings.enabled && m_cache && !m_path.empty() && m_cache->IsOpen();
}

bool CZqExtendedThumbnailInfoObject::HaveCurrentInfo()
{
    // The stamps are computed once per opened file; a later change of the media file shows only
    // after another OpenForFile.
    return !m_current.IsZero() || ComputeInfo(m_path, &m_current);
}

bool CZqExtendedThumbnailInfoObject::IsThumbnailUpToDate()
{
    if (!Ready())
        return false;
    if (m_stored.IsZero()) {
        uint8_t bytes[THUMBNAIL_FILE_INFO_SIZE];
        // The stream must hold exactly 32 bytes. An absent or differently sized one means "not
        // current", and the next call tries again because m_stored is still zero.
        if (m_cache->GetObjectSize(THUMBNAIL_FILE_INFO_STREAM) != THUMBNAIL_FILE_INFO_SIZE ||
            !m_cache->ReadObject(THUMBNAIL_FILE_INFO_STREAM, bytes, THUMBNAIL_FILE_INFO_SIZE, 0))
            return false;
        m_stored = DecodeInfo(bytes);
    }
    return HaveCurrentInfo() && m_stored == m_current;
}

bool CZqExtendedThumbnailInfoObject::ReadThumbnail(BITMAPINFOHEADER** dib, LONG* byteCount)
{
    *dib = nullptr;
    if (byteCount)
        *byteCount = 0;
    if (!Ready())
        return false;
    const int32_t total = m_cache->GetObjectSize(THUMBNAIL_STREAM);
    if (total < 5)
        return false;
    std::vector<uint8_t> record(static_cast<size_t>(total));
    if (!m_cache->ReadObject(THUMBNAIL_STREAM, record.data(), total, 0) ||
        !DecodeThumbnailRecord(record.data(), total, dib))
        return false;
    if (byteCount)
        *byteCount = PackedDibSize(*dib);
    return true;
}

bool CZqExtendedThumbnailInfoObject::WriteThumbnail(const BITMAPINFOHEADER* dib)
{
    std::vector<uint8_t> record;
    // The limit on the record size keeps the conversion to int32_t below in range.
    if (!Ready() || !EncodeThumbnailRecord(dib, &record) || record.size() >= size_t(kMaxRecordBytes))
        return false;
    const int32_t length = int32_t(record.size());
    // The picture is stored before its stamps, so when this write fails, stream 2 is not renewed
    // for a picture that did not arrive.
    if (!m_cache->WriteObject(THUMBNAIL_STREAM, record.data(), length, 0, length) || !HaveCurrentInfo())
        return false;
    m_stored = m_current;
    uint8_t bytes[THUMBNAIL_FILE_INFO_SIZE];
    EncodeInfo(m_stored, bytes);
    return m_cache->WriteObject(THUMBNAIL_FILE_INFO_STREAM, bytes, THUMBNAIL_FILE_INFO_SIZE, 0,
                                THUMBNAIL_FILE_INFO_SIZE);
}
