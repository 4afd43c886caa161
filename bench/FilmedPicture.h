// The picture the export benchmarks feed their encoders: gradients under a
// little noise, as an encoder meets in filmed pictures rather than in a flat
// colour. The engine gets it as its video frames; ffmpeg, its peer, reads the
// same picture as raw 24-bit frames. The audio engine runs with the build's
// export modules.
#pragma once

#include "TestSupport.h"

#include "audio/MixKernels.h"
#include "audio/PlayUnit.h"
#include "audio/SampleBase.h"
#include "export/ModuleHost.h"
#include "model/ModelServices.h"
#include "pictures/DibToolkit.h"
#include "pictures/FrameCache.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Byte i of picture row y.
inline BYTE FilmedPictureByte(int32_t i, int32_t y)
{
    const uint32_t noise = (static_cast<uint32_t>(i) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u);
    return static_cast<BYTE>(i / 3 + y / 2 + ((noise >> 13) & 0x1F));
}

// A video frame of the picture in the format asked, as the engine's reader
// of a physical file would hand it (GetVideoFrameFromPhysicalPI). The
// picture is made once per frame format; each frame is a copy.
inline IZQVideoFrame* FilmedPictureFrame(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted, uint32_t,
                                         PlayListEntry*, IZQVideoAllocator* allocator)
{
    IZQVideoFrame* frame = nullptr;
    if (!wanted || FAILED(allocator->AllocVideoFrame(&frame, wanted, VFA_REUSABLE, __FILE__, __LINE__)))
        return nullptr;
    const BITMAPINFOHEADER* format = frame->GetFormat();
    const int32_t rowBytes = DibRowBytes(format), rows = std::abs(format->biHeight);
    static std::vector<BYTE> picture;
    static int32_t pictureBits = 0;
    if (picture.size() != static_cast<size_t>(rowBytes) * rows || pictureBits != format->biBitCount) {
        picture.resize(static_cast<size_t>(rowBytes) * rows);
        pictureBits = format->biBitCount;
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t i = 0; i < rowBytes; ++i)
                picture[static_cast<size_t>(y) * rowBytes + i] = pictureBits == 32 && i % 4 == 3
                                                                     ? 0xFF
                                                                     : FilmedPictureByte(i, y);
    }
    std::memcpy(frame->GetBits(), picture.data(), picture.size());
    return frame;
}

// One frame of the picture, width x height, as raw 24-bit bytes into path.
inline void WriteFilmedPicture(const std::string& path, int32_t width, int32_t height)
{
    std::string bytes(static_cast<size_t>(width) * 3 * height, '\0');
    for (int32_t y = 0; y < height; ++y)
        for (int32_t i = 0; i < width * 3; ++i)
            bytes[static_cast<size_t>(y) * width * 3 + i] = static_cast<char>(FilmedPictureByte(i, y));
    tev::test::WriteFileText(path, bytes);
}

// The audio engine started once, with the export modules of the build
// (`binaryDir`/RegModule); false when it did not start.
inline bool AudioEngineStartedForExports(const char* binaryDir)
{
    static const bool started = [binaryDir] {
        InstallModelServices();
        InstallAudioEngineLinks();
        SetModuleLibraryFolder((std::string(binaryDir) + "/RegModule").c_str());
        return InitAudioEngine() == 1;
    }();
    return started;
}
