// BMP files through the picture loaders.
#include "PictureWork.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return tev::fuzz::FuzzPictureFile("picture.bmp", data, size);
}
