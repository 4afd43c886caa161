/*
 * Moves pictures between files and packed DIBs. Loading clears the result, picks a decoder by the
 * file's first bytes and lets it fill in DIBs from AllocDib; dimensions are checked before the
 * picture is allocated. The PNG and JPEG writers fetch rows in image order through DibRowAddress,
 * while the BMP writer puts out the pixel memory as it lies. Errors inside libjpeg come back by a
 * long jump, so both JPEG functions clean up at their setjmp.
 */
#include "pictures/PictureFiles.h"

#include "core/PngChunks.h"
#include "pictures/DibToolkit.h"
#include "platform/gdi/DibBytes.h"
#include "platform/gdi/JpegErrors.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

enum class Kind { Unknown, Jpeg, Png, Bmp };

// A file that cannot be opened reads 0 bytes and ends as Unknown. JPEG and BMP are told by two
// bytes, PNG by its full eight-byte signature, so a shorter file is never taken for PNG.
Kind SniffKind(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char m[8] = {};
    in.read(reinterpret_cast<char*>(m), sizeof m);
    if (in.gcount() < 2)
        return Kind::Unknown;
    if (m[0] == 0xFF && m[1] == 0xD8)
        return Kind::Jpeg;
    if (in.gcount() == 8 && std::memcmp(m, "\x89PNG\r\n\x1a\n", 8) == 0)
        return Kind::Png;
    if (m[0] == 'B' && m[1] == 'M')
        return Kind::Bmp;
    return Kind::Unknown;
}

// Either pointer may still be null here. Emptying the struct keeps the caller from seeing freed
// DIBs after a failed load.
void FreeResult(DecodedPicture* r)
{
    FreeDib(r->picture);
    FreeDib(r->alpha);
    *r = DecodedPicture{};
}

PictureRead LoadPng(const std::string& path, DecodedPicture* r)
{
    png_image image;
    // libpng's simplified interface wants the struct zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!PngChunksFitFile(path.c_str()) || !png_image_begin_read_from_file(&image, path.c_str()))
        return PictureRead::Damaged;
    // Read before the next line overwrites format with the layout wanted for the output.
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;
    // Checked at 32 bits because the intermediate buffer holds four bytes a pixel, more than the
    // 24-bit result. It comes before the casts to int32_t and the buffer's allocation, which rely
    // on it.
    if (!CheckedDibImageBytes(image.width, image.height, 32)) {
        png_image_free(&image);
        return PictureRead::Damaged;
    }
    const int32_t w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    std::vector<BYTE> rgba(static_cast<size_t>(w) * h * 4);
    // Negative stride: the last row first, as bottom-up pictures are stored.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), -w * 4, nullptr)) {
        png_image_free(&image);
        return PictureRead::Damaged;
    }
    r->picture = AllocDib(w, h, 24);
    r->alpha = alpha ? AllocDib(w, h, 8) : nullptr;
    // A missing alpha plane is a failure only when the file has transparency; otherwise r->alpha
    // stays null on purpose.
    if (!r->picture || (alpha && !r->alpha)) {
        FreeResult(r);
        return PictureRead::NoMemory;
    }
    // Buffer rows are tight but DIB rows end on four-byte boundaries: 5 pixels take 20 bytes in
    // the buffer, 16 in the picture and 8 in the alpha plane. So each side steps by its own row
    // size.
    const int32_t rowBytes = DibRowBytes(r->picture), alphaRow = alpha ? DibRowBytes(r->alpha) : 0;
    for (int32_t y = 0; y < h; ++y) {
        const BYTE* s = rgba.data() + static_cast<size_t>(y) * w * 4;
        BYTE* d = DibBits(r->picture) + static_cast<size_t>(y) * rowBytes;
        for (int32_t x = 0; x < w; ++x)
            d[3 * x] = s[4 * x], d[3 * x + 1] = s[4 * x + 1], d[3 * x + 2] = s[4 * x + 2];
        if (alpha) {
            BYTE* a = DibBits(r->alpha) + static_cast<size_t>(y) * alphaRow;
            for (int32_t x = 0; x < w; ++x)
                a[x] = s[4 * x + 3];
        }
    }
    return PictureRead::Decoded;
}

// The largest of libjpeg's reductions 1/8, 1/4, 1/2 that keeps the longer
// side at `longerSide` pixels or more (its sides round up); 1 for none.
unsigned JpegReduction(JDIMENSION width, JDIMENSION height, int longerSide)
{
    // For 4000 x 3000 and longerSide 900, 1/8 gives 500, too small, and 1/4 gives 1000, so the
    // result is 4. A longerSide of 0 or less gives 1.
    const JDIMENSION longer = std::max(width, height);
    for (unsigned denominator : {8u, 4u, 2u})
        if (longerSide > 0 && (longer + denominator - 1) / denominator >= JDIMENSION(longerSide))
            return denominator;
    return 1;
}

PictureRead LoadJpeg(const std::string& path, DecodedPicture* r, int longerSide)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        return PictureRead::NotAPicture;
    jpeg_decompress_struct info;
    JpegErrorJump err;
    info.err = SetUpJpegErrors(&err);
    // A libjpeg error lands here a second time. The picture is reached through r, not held in a
    // local changed after setjmp, so its pointer is still valid to free; the file closes on
    // return.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        FreeResult(r);
        return PictureRead::Damaged;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f.get());
    jpeg_read_header(&info, TRUE);
    // This libjpeg-turbo colour space matches the DIB's byte order, so scanlines decode straight
    // into the picture without a swap.
    info.out_color_space = JCS_EXT_BGR;
    info.scale_num = 1;
    // The reduction needs the size from jpeg_read_header and must be set before
    // jpeg_start_decompress, which works out output_width and output_height from it.
    info.scale_denom = JpegReduction(info.image_width, info.image_height, longerSide);
    // Tests the unreduced size, so a file too large at full scale is refused even if its reduced
    // picture would fit.
    if (!CheckedDibImageBytes(info.image_width, info.image_height, 24)) {
        jpeg_destroy_decompress(&info);
        return PictureRead::Damaged;
    }
    jpeg_start_decompress(&info);
    r->picture = AllocDib(static_cast<int32_t>(info.output_width), static_cast<int32_t>(info.output_height), 24);
    if (!r->picture) {
        jpeg_destroy_decompress(&info);
        return PictureRead::NoMemory;
    }
    while (info.output_scanline < info.output_height) {
        // Scanlines arrive from the top of the image; DibRowAddress finds each one's place in the
        // bottom-up memory. libjpeg advances output_scanline itself, which ends the loop.
        BYTE* row = DibRowAddress(r->picture, DibBits(r->picture), static_cast<int32_t>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return PictureRead::Decoded;
}

// Little-endian reads that need no alignment. The top byte is cast first, as 0x80 or more shifted
// by 24 would not fit a signed int.
uint32_t U32(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const BYTE* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Uncompressed 8-, 24- and 32-bit BMP files.
PictureRead LoadBmp(const std::string& path, DecodedPicture* r)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 bytes are the 14-byte file header and the 40-byte info header; the fixed offsets read
    // below end at byte 49.
    if (file.size() < 54)
        return PictureRead::Damaged;
    const uint32_t offset = U32(&file[10]), headerSize = U32(&file[14]);
    const int32_t w = static_cast<int32_t>(U32(&file[18])), hs = static_cast<int32_t>(U32(&file[22]));
    const uint16_t bits = U16(&file[28]);
    const uint32_t compression = U32(&file[30]);
    // In 64 bits: the most negative height has no positive counterpart in 32.
    const int64_t h = hs < 0 ? -int64_t(hs) : int64_t(hs);
    // BI_BITFIELDS passes only at 32 bits, and such pixels are read as blue, green, red and a
    // fourth byte left out.
    if (w < 1 || h < 1 || w > 65535 || h > 65535 || (bits != 8 && bits != 24 && bits != 32) ||
        (compression != BI_RGB && !(bits == 32 && compression == BI_BITFIELDS)))
        return PictureRead::Damaged;
    const size_t stride = static_cast<size_t>(DibRowBytes(w, bits));
    // The offset is compared first, because the unsigned difference after it would wrap for an
    // offset past the end.
    if (offset > file.size() || file.size() - offset < stride * h || 14 + headerSize > file.size())
        return PictureRead::Damaged;
    uint32_t colours = U32(&file[46]);
    // A count of 0 stands for the full table of 256 entries.
    if (bits == 8 && (colours == 0 || colours > 256))
        colours = 256;
    if (bits == 8 && 14 + headerSize + colours * 4 > file.size())
        return PictureRead::Damaged;
    const BYTE* palette = &file[14 + headerSize];
    r->picture = AllocDib(w, h, 24);
    if (!r->picture)
        return PictureRead::NoMemory;
    for (int32_t y = 0; y < h; ++y) {
        // Memory row y of a bottom-up file is image row h - 1 - y.
        const BYTE* s = &file[offset + stride * y];
        BYTE* d = DibRowAddress(r->picture, DibBits(r->picture), hs > 0 ? h - 1 - y : y);
        for (int32_t x = 0; x < w; ++x) {
            // Indexes past the table take its last entry: with 16 colours, pixel value 200 reads
            // entry 15. Palette entries are four bytes, blue first, like 32-bit pixels, so one
            // copy serves all depths.
            const BYTE* p = bits == 8 ? palette + 4 * std::min<uint32_t>(s[x], colours - 1) : s + x * (bits / 8);
            d[3 * x] = p[0], d[3 * x + 1] = p[1], d[3 * x + 2] = p[2];
        }
    }
    return PictureRead::Decoded;
}

} // namespace

PictureRead LoadPictureFile(const std::string& path, DecodedPicture* result, int longerSide)
{
    if (!result)
        return PictureRead::NotAPicture;
    *result = DecodedPicture{};
    switch (SniffKind(path)) {
    case Kind::Jpeg: return LoadJpeg(path, result, longerSide);
    case Kind::Png: return LoadPng(path, result);
    case Kind::Bmp: return LoadBmp(path, result);
    default: return PictureRead::NotAPicture;
    }
}

bool IsPictureFileType(const std::string& path) { return SniffKind(path) != Kind::Unknown; }

bool IsJpegPictureFile(const std::string& path) { return SniffKind(path) == Kind::Jpeg; }

bool WritePngFile(const std::string& path, const BITMAPINFOHEADER* picture, const BYTE* bits,
                  const BITMAPINFOHEADER* alpha, const BYTE* alphaBits)
{
    if (!picture || !bits || picture->biBitCount != 24)
        return false;
    const int32_t w = picture->biWidth, h = DibHeight(picture);
    // An alpha plane of another size is not an error: it is ignored and the file is written
    // opaque.
    const bool withAlpha = alpha && alphaBits && alpha->biWidth == w && DibHeight(alpha) == h;
    std::vector<BYTE> rgba(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y) {
        // Fetching by image row puts the top row first whatever the DIB's orientation, so the
        // stride below is positive. The copy also swaps blue and red, since the PNG is written as
        // RGB.
        const BYTE* s = DibRowAddress(picture, bits, y);
        const BYTE* a = withAlpha ? DibRowAddress(alpha, alphaBits, y) : nullptr;
        BYTE* d = rgba.data() + static_cast<size_t>(y) * w * 4;
        for (int32_t x = 0; x < w; ++x)
            d[4 * x] = s[3 * x + 2], d[4 * x + 1] = s[3 * x + 1], d[4 * x + 2] = s[3 * x],
                  d[4 * x + 3] = a ? a[x] : 255;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Packs four bytes a pixel into three within the same buffer. Going forward is required: j
    // never passes i, so no pixel is overwritten before it is read. Pixel 1 moves from bytes 4-6
    // to 3-5.
    if (!withAlpha) {
        for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3)
            rgba[j] = rgba[i], rgba[j + 1] = rgba[i + 1], rgba[j + 2] = rgba[i + 2];
    }
    const int stride = w * (withAlpha ? 4 : 3);
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), stride, nullptr) != 0;
}

bool SaveDibAsBmp(const std::string& path, const BITMAPINFOHEADER* header, const BYTE* bits)
{
    if (!header || !bits || header->biSize < sizeof(BITMAPINFOHEADER) || header->biWidth <= 0 || header->biHeight == 0)
        return false;
    // Compression 3 is BI_BITFIELDS, whose three 4-byte colour masks stand where a colour table
    // would. Table entries take four bytes each.
    const auto tableBytes = static_cast<uint32_t>(
        header->biCompression == 3 ? 12 : (header->biBitCount <= 8 ? DibColorCount(header) * 4 : 0));
    const auto imageBytes = static_cast<uint32_t>(DibRowBytes(header)) * static_cast<uint32_t>(DibHeight(header));
    // A 24-bit picture's pixels start at 54, those of an 8-bit one with 256 colours at 54 + 1024 =
    // 1078.
    const uint32_t offset = 14 + 40 + tableBytes;
    BYTE fileHeader[14] = {'B', 'M'};
    auto put32 = [](BYTE* p, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<BYTE>(v >> (8 * i));
    };
    put32(fileHeader + 2, offset + imageBytes);
    put32(fileHeader + 10, offset);
    BITMAPINFOHEADER info = *header;
    // The file gets a 40-byte header even if the source's is longer; the table is still read from
    // behind the source's own biSize.
    info.biSize = 40;
    info.biSizeImage = imageBytes;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(fileHeader), sizeof fileHeader);
    out.write(reinterpret_cast<const char*>(&info), 40);
    out.write(reinterpret_cast<const char*>(header) + header->biSize, tableBytes);
    out.write(reinterpret_cast<const char*>(bits), imageBytes);
    // Stream errors stick, so this one test covers the opening and all writes; the flush brings
    // out errors still held in the buffer.
    return static_cast<bool>(out.flush());
}

bool SaveDibAsJpeg(const std::string& path, const BITMAPINFOHEADER* header, const BYTE* bits, int quality)
{
    if (!header || !bits || header->biBitCount != 24 || header->biCompression != 0 || header->biWidth <= 0 ||
        header->biHeight == 0)
        return false;
    // Opened only after the arguments pass, because "wb" empties an existing file.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f)
        return false;
    jpeg_compress_struct info;
    JpegErrorJump err;
    info.err = SetUpJpegErrors(&err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f.get());
    info.image_width = static_cast<JDIMENSION>(header->biWidth);
    info.image_height = static_cast<JDIMENSION>(DibHeight(header));
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    // Needs in_color_space set first, and must precede jpeg_set_quality, whose tables it would
    // otherwise replace with the defaults.
    jpeg_set_defaults(&info);
    if (quality >= 0)
        jpeg_set_quality(&info, quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, but compression only reads the rows.
        auto* row = const_cast<BYTE*>(DibRowAddress(header, bits, static_cast<int32_t>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The deleter drops fclose's result, so a late write error has to be caught by this flush.
    return std::fflush(f.get()) == 0;
}
