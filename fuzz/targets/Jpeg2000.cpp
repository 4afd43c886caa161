// JPEG-2000 pictures (JP2 files and bare code streams) through the picture
// unit's decoder: the header, the layout, texts and resolutions, then the
// whole picture.
#include "pictures/DibToolkit.h"
#include "pictures/Jpeg2000.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Jpeg2000Info info;
    if (ReadJpeg2000Info(data, size, &info) != PictureRead::Decoded)
        return 0;
    Jpeg2000Details details;
    static_cast<void>(ReadJpeg2000Details(data, size, &details));
    // Large pictures decode within the reader's bound, but too slowly under
    // the sanitizers for the fuzzer's time-out.
    if (int64_t(info.Width()) * info.Height() * info.components > (int64_t(1) << 16))
        return 0;
    DecodedPicture picture;
    if (DecodeJpeg2000(data, size, &picture) == PictureRead::Decoded) {
        FreeDib(picture.picture);
        FreeDib(picture.alpha);
    }
    return 0;
}
