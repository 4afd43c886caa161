// Picture files (JPEG, PNG, BMP by their content) through the picture
// loader of the video engine, and written back as PNG.
#include "FuzzInput.h"

#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodedPicture decoded;
    if (LoadPictureFile(tev::fuzz::WriteScratchFile("picture", data, size), &decoded) != PictureRead::Decoded)
        return 0;
    // Writing a huge picture back proves nothing more than a small one and
    // outlasts the run's time limit under the sanitisers.
    constexpr int64_t kMostWrittenPixels = int64_t(1) << 22;
    if (int64_t(decoded.picture->biWidth) * DibHeight(decoded.picture) <= kMostWrittenPixels)
        (void)WritePngFile((tev::fuzz::Scratch() / "written.png").string(), decoded.picture, DibBits(decoded.picture),
                           decoded.alpha, decoded.alpha ? DibBits(decoded.alpha) : nullptr);
    FreeDib(decoded.picture);
    FreeDib(decoded.alpha);
    return 0;
}
