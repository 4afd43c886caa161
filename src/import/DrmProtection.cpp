#include "import/DrmProtection.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kGuidSize = 16;
// An ASF object: its GUID and its 64-bit size, which counts this head.
constexpr size_t kObjectHeadSize = kGuidSize + 8;
// The header object's head, its object count and two reserved bytes.
constexpr size_t kHeaderHeadSize = kObjectHeadSize + 4 + 2;
// A header larger than this is not looked through.
constexpr uint64_t kLargestHeader = 16u << 20;

// GUIDs as they lie in the file (the first three fields little-endian).
constexpr unsigned char kHeaderObject[kGuidSize] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                    0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr unsigned char kContentEncryption[kGuidSize] = {0xFB, 0xB3, 0x11, 0x22, 0x23, 0xBD, 0xD2, 0x11,
                                                         0xB4, 0xB7, 0x00, 0xA0, 0xC9, 0x55, 0xFC, 0x6E};
constexpr unsigned char kExtendedContentEncryption[kGuidSize] = {0x14, 0xE6, 0x8A, 0x29, 0x22, 0x26, 0x17, 0x4C,
                                                                 0xB9, 0x35, 0xDA, 0xE0, 0x7E, 0xE9, 0x28, 0x9C};

uint64_t ReadLittle64(const unsigned char* p)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

} // namespace

bool IsWmDrmError(int32_t code)
{
    static constexpr uint32_t kRanges[][2] = {
        {0xC00D1B8F, 0xC00D1B8F}, {0xC00D1B93, 0xC00D1B93}, {0xC00D2711, 0xC00D2719},
        {0xC00D271B, 0xC00D2744}, {0xC00D2748, 0xC00D2765}, {0xC00D27D8, 0xC00D27E1},
        {0xC00D280A, 0xC00D280D}, {0xC00D283D, 0xC00D283F}, {0xC00D2840, 0xC00D2846}};
    const auto value = static_cast<uint32_t>(code);
    for (const auto& r : kRanges)
        if (value >= r[0] && value <= r[1])
            return true;
    return false;
}

bool IsDrmProtectedWindowsMediaFile(const char* path)
{
    if (!path)
        return false;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    bool protectedFile = false;
    unsigned char head[kHeaderHeadSize];
    if (std::fread(head, 1, sizeof head, file) == sizeof head && std::memcmp(head, kHeaderObject, kGuidSize) == 0) {
        const uint64_t headerSize = ReadLittle64(head + kGuidSize);
        uint64_t at = kHeaderHeadSize;
        unsigned char object[kObjectHeadSize];
        // The header's objects follow one another up to its end.
        while (!protectedFile && headerSize <= kLargestHeader && at + kObjectHeadSize <= headerSize &&
               std::fseek(file, long(at), SEEK_SET) == 0 &&
               std::fread(object, 1, sizeof object, file) == sizeof object) {
            protectedFile = std::memcmp(object, kContentEncryption, kGuidSize) == 0 ||
                            std::memcmp(object, kExtendedContentEncryption, kGuidSize) == 0;
            const uint64_t size = ReadLittle64(object + kGuidSize);
            if (size < kObjectHeadSize)
                break;
            at += size;
        }
    }
    std::fclose(file);
    return protectedFile;
}
