// Reading DIBs from bitmap files. Every size a file gives (header, colour
// table, pixel rows) is checked against the file's length before anything
// is allocated for it, so a damaged or hostile skin file is refused instead
// of being read past its end.
#include "mixer/NSMBitmap.h"

#include "platform/gdi/Gdi.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr WORD kBitmapFileType = 0x4D42; // "BM"
constexpr DWORD kCoreHeaderSize = 12;
constexpr DWORD kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr DWORD kFileHeaderSize = sizeof(BITMAPFILEHEADER);
// The drawing layer reads three colour masks after a header without a
// colour table; a small DIB's block keeps room for them.
constexpr size_t kMaskSlack = 3 * sizeof(RGBQUAD);
constexpr LONG kLargestSide = 1 << 16; // the drawing layer takes no larger bitmap

// An open bitmap file with its length; reads at positions never pass it.
class DibFile {
public:
    explicit DibFile(const char* path)
    {
        struct stat status {};
        if (stat(path, &status) != 0 || !S_ISREG(status.st_mode))
            return;
        m_file = std::fopen(path, "rb");
        m_length = status.st_size;
    }
    ~DibFile()
    {
        if (m_file)
            std::fclose(m_file);
    }
    DibFile(const DibFile&) = delete;
    DibFile& operator=(const DibFile&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    int64_t Length() const { return m_length; }
    bool Fits(int64_t position, int64_t count) const
    {
        return position >= 0 && count >= 0 && position <= m_length && count <= m_length - position;
    }
    bool ReadAt(int64_t position, void* buffer, int64_t count)
    {
        if (!Fits(position, count))
            return false;
        if (count == 0)
            return true;
        return std::fseek(m_file, static_cast<long>(position), SEEK_SET) == 0 &&
               std::fread(buffer, 1, static_cast<size_t>(count), m_file) == static_cast<size_t>(count);
    }

private:
    std::FILE* m_file = nullptr;
    int64_t m_length = 0;
};

// The header block with where the pixel rows of the file begin.
struct DibHeaderRead {
    HGLOBAL block = nullptr;
    int64_t bitsPosition = 0;
};

uint32_t ColoursOfBitCount(uint32_t bitCount)
{
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// The info header in the block, for reading and filling.
BITMAPINFOHEADER* LockedHeader(HGLOBAL block) { return static_cast<BITMAPINFOHEADER*>(GlobalLock(block)); }

// The 14-byte file header; the caller tells by its type whether the file
// has one or starts with its info header.
BITMAPFILEHEADER NSMReadBitmapFileHeader(DibFile& file)
{
    BITMAPFILEHEADER fileHeader{};
    if (!file.ReadAt(0, &fileHeader, kFileHeaderSize))
        fileHeader = BITMAPFILEHEADER{};
    return fileHeader;
}

DibHeaderRead NSMReadDIBHeader(DibFile& file)
{
    DibHeaderRead result;
    int64_t position = 0;
    int64_t bitsOffset = 0;
    if (const BITMAPFILEHEADER fileHeader = NSMReadBitmapFileHeader(file); fileHeader.bfType == kBitmapFileType) {
        bitsOffset = fileHeader.bfOffBits;
        position = kFileHeaderSize;
    }
    BITMAPINFOHEADER header{};
    if (!file.ReadAt(position, &header, kInfoHeaderSize))
        return result;
    int64_t tablePosition = position + header.biSize;
    uint32_t entrySize = sizeof(RGBQUAD);
    if (header.biSize == kCoreHeaderSize) {
        // An OS/2 core header: 16-bit sizes, then planes and bit count.
        DWORD words[3];
        std::memcpy(words, &header, sizeof words);
        const WORD planes = words[2] & 0xFFFF;
        const WORD bitCount = words[2] >> 16;
        header = BITMAPINFOHEADER{};
        header.biSize = kInfoHeaderSize;
        header.biWidth = words[1] & 0xFFFF;
        header.biHeight = words[1] >> 16;
        header.biPlanes = planes;
        header.biBitCount = bitCount;
        header.biClrUsed = ColoursOfBitCount(bitCount);
        entrySize = 3;
    } else if (header.biSize != kInfoHeaderSize) {
        return result;
    }
    // Rows are bottom-up: a top-down or empty bitmap is not one the
    // painters can draw, nor one beyond the drawing layer's largest.
    if (header.biWidth <= 0 || header.biHeight <= 0 || header.biWidth > kLargestSide || header.biHeight > kLargestSide)
        return result;
    if (header.biSizeImage == 0) {
        const int64_t imageSize = NSMDIBRowSize(&header) * header.biHeight;
        if (!file.Fits(0, imageSize))
            return result;
        header.biSizeImage = static_cast<DWORD>(imageSize);
    }
    if (header.biClrUsed == 0)
        header.biClrUsed = NSMDIBNumColors(&header);
    const int64_t tableBytes = int64_t{header.biClrUsed} * entrySize;
    if (!file.Fits(tablePosition, tableBytes))
        return result;

    std::vector<BYTE> table(static_cast<size_t>(tableBytes));
    if (!file.ReadAt(tablePosition, table.data(), tableBytes))
        return result;
    result.block = GlobalAlloc(GHND, kInfoHeaderSize + size_t{header.biClrUsed} * sizeof(RGBQUAD) + kMaskSlack);
    auto* bytes = reinterpret_cast<BYTE*>(LockedHeader(result.block));
    std::memcpy(bytes, &header, kInfoHeaderSize);
    auto* quads = reinterpret_cast<RGBQUAD*>(bytes + kInfoHeaderSize);
    for (uint32_t i = 0; i < header.biClrUsed; ++i)
        std::memcpy(&quads[i], &table[size_t{i} * entrySize], 3);
    GlobalUnlock(result.block);
    result.bitsPosition = bitsOffset ? bitsOffset : tablePosition + tableBytes;
    return result;
}

} // namespace

int64_t NSMDIBRowSize(const BITMAPINFOHEADER* header)
{
    return ((int64_t{header->biBitCount} * header->biWidth + 31) / 32) * 4;
}

uint32_t NSMDIBNumColors(const void* header)
{
    DWORD size;
    std::memcpy(&size, header, sizeof size);
    if (size == kCoreHeaderSize) {
        WORD bitCount;
        std::memcpy(&bitCount, static_cast<const BYTE*>(header) + 10, sizeof bitCount);
        return ColoursOfBitCount(bitCount);
    }
    const auto* info = static_cast<const BITMAPINFOHEADER*>(header);
    return info->biClrUsed ? info->biClrUsed : ColoursOfBitCount(info->biBitCount);
}

uint32_t NSMDIBColorTableSize(const void* header)
{
    DWORD size;
    std::memcpy(&size, header, sizeof size);
    return NSMDIBNumColors(header) * (size == kCoreHeaderSize ? 3 : 4);
}

void NSMGetDIBInfo(HGLOBAL block, BITMAPINFOHEADER* header)
{
    *header = BITMAPINFOHEADER{};
    const BITMAPINFOHEADER* locked = LockedHeader(block);
    if (!locked)
        return;
    *header = *locked;
    GlobalUnlock(block);
    if (header->biSize != kInfoHeaderSize)
        return;
    if (header->biSizeImage == 0)
        header->biSizeImage = static_cast<DWORD>(NSMDIBRowSize(header) * header->biHeight);
    if (header->biClrUsed == 0)
        header->biClrUsed = NSMDIBNumColors(header);
}

HPALETTE NSMCreateDIBPalette(const BITMAPINFO* info)
{
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize != kInfoHeaderSize)
        return nullptr;
    const uint32_t colours = NSMDIBNumColors(&header);
    if (colours > 0xFFFF)
        return nullptr;
    const uint32_t entries = colours ? colours : (header.biBitCount == 24 ? 256 : 0);
    if (entries == 0)
        return nullptr;
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(entries);
    for (uint32_t i = 0; i < entries; ++i) {
        PALETTEENTRY& entry = palette->palPalEntry[i];
        if (colours) {
            entry = {info->bmiColors[i].rgbRed, info->bmiColors[i].rgbGreen, info->bmiColors[i].rgbBlue, 0};
        } else {
            // A spread of colours for a true-colour DIB.
            entry = {static_cast<BYTE>(32 * (i % 8)), static_cast<BYTE>(32 * ((i / 8) % 8)),
                     static_cast<BYTE>(64 * (i / 64)), 0};
        }
    }
    return CreatePalette(palette);
}

HPALETTE NSMCreateDIBBlockPalette(HGLOBAL block)
{
    const auto* info = reinterpret_cast<const BITMAPINFO*>(GlobalLock(block));
    if (!info)
        return nullptr;
    HPALETTE palette = NSMCreateDIBPalette(info);
    GlobalUnlock(block);
    return palette;
}

HGLOBAL NSMReadDIBHeaderOfFile(const char* path)
{
    DibFile file(path);
    return file.IsOpen() ? NSMReadDIBHeader(file).block : nullptr;
}

HGLOBAL NSMReadDIBFile(const char* path)
{
    DibFile file(path);
    if (!file.IsOpen())
        return nullptr;
    DibHeaderRead read = NSMReadDIBHeader(file);
    if (!read.block)
        return nullptr;
    const BITMAPINFOHEADER header = *LockedHeader(read.block);
    GlobalUnlock(read.block);
    const size_t tableBytes = size_t{header.biClrUsed} * sizeof(RGBQUAD);
    // Uncompressed rows must all be there, since the painters walk them.
    const bool rowsMissing = header.biCompression == BI_RGB &&
                             header.biSizeImage < NSMDIBRowSize(&header) * header.biHeight;
    HGLOBAL block = nullptr;
    if (!rowsMissing && file.Fits(read.bitsPosition, header.biSizeImage))
        block = GlobalReAlloc(read.block, kInfoHeaderSize + tableBytes + header.biSizeImage + kMaskSlack, GHND);
    if (!block) {
        GlobalFree(read.block);
        return nullptr;
    }
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    const bool rowsRead = file.ReadAt(read.bitsPosition, bytes + kInfoHeaderSize + tableBytes, header.biSizeImage);
    GlobalUnlock(block);
    if (!rowsRead) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}
