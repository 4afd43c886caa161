// JPEG streams from memory, as the frames of a ZQV file reach the codec:
// into RGB at every scale and a larger picture, and into the YUV layouts.
#include "import/MemJpeg.h"
#include "platform/mmio/Mmio.h"

#include <cstdint>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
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
