// JPEG streams from memory, as the frames of a ZQV file reach the codec:
// into RGB at every scale and a larger picture, and into the YUV layouts.
#include "import/MemJpeg.h"
#include "platform/mmio/Mmio.h"

#include <cstdint>
#include <initializer_list>

namespace {

// Width times height of the first frame header (SOF0 to SOF15 but DHT, JPG
// and DAC) found in the bytes; 0 when there is none.
int64_t DeclaredPixels(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 8 < size; ++i) {
        const uint8_t m = data[i + 1];
        if (data[i] == 0xFF && m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC)
            return int64_t(data[i + 5] << 8 | data[i + 6]) * int64_t(data[i + 7] << 8 | data[i + 8]);
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // A stream that declares a large picture decodes within the codec's
    // bound, but too slowly under the sanitizers for the fuzzer's time-out:
    // only pictures up to four million pixels are decoded.
    if (DeclaredPixels(data, size) > (int64_t(1) << 22))
        return 0;
    MemJpegCodec* codec = nullptr;
    CreateJpegCodec(&codec);
    BITMAPINFOHEADER* dib = nullptr;
    // The first byte picks a scale; all of the input is the stream.
    const int scale = 1 << (data[0] & 3);
    CopyJpegBuffToDib_IJL(codec, data, int(size), scale, &dib, 0, 0, 0);
    CopyJpegBuffToDib(codec, data, int(size), &dib, 0, 96, 72);
    for (DWORD format :
         {mmioFOURCC('Y', 'V', '1', '2'), mmioFOURCC('I', '4', '2', '0'), mmioFOURCC('Y', 'U', 'Y', '2')})
        CopyJpegBuffToDib(codec, data, int(size), &dib, format, 40, 24);
    DeleteJpegCodec(&codec);
    return 0;
}
