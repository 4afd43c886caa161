// Walks the chunk headers of a PNG file without reading their data.
#include "core/PngChunks.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

bool PngChunksFitFile(const char* path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file.get());
    static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::array<unsigned char, 8> bytes{};
    if (size < 8 || std::fseek(file.get(), 0, SEEK_SET) != 0 || std::fread(bytes.data(), 1, 8, file.get()) != 8 ||
        bytes != kSignature)
        return false;
    // Each chunk: a big-endian length, the type, the data and a CRC.
    for (long at = 8; at < size;) {
        if (size - at < 12 || std::fseek(file.get(), at, SEEK_SET) != 0 ||
            std::fread(bytes.data(), 1, 8, file.get()) != 8)
            return false;
        const uint32_t length = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
                                bytes[3];
        if (length > uint64_t(size - at - 12))
            return false;
        if (std::memcmp(bytes.data() + 4, "IEND", 4) == 0)
            return true;
        at += 12 + long(length);
    }
    return true;
}
