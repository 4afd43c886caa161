// The arrangement the effect page benchmarks draw: a video below, a page's
// picture (a 1920 x 1080 PNG file shown at 80 per cent) in the middle, a
// placed video on top, and its 1920 x 1080 frame computed at the cursor.
#pragma once

#include "ArrangementBuilder.h"
#include "StandInVideoSources.h"
#include "listeners/VideoServices.h"
#include "model/EffectValues.h"
#include "pictures/BitmapCache.h"
#include "pictures/FrameCacheLevels.h"
#include "pictures/PictureFiles.h"
#include "pictures/PictureInstall.h"
#include "video/ObjectGeometry.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

constexpr int kBenchWidth = 1920, kBenchHeight = 1080;
constexpr int32_t kBenchCursor = 15000;

class PagePictureArrangement {
public:
    PagePictureArrangement() : builder(3, false)
    {
        InstallPictureServices();
        GetVideoServices().GetVideoFrameFromPhysicalPI = &ReadStandInFrame;
        Video(0, CheckerPixels(kBenchWidth, kBenchHeight, 32, 200, 40));
        picture = PictureLayer();
        PlayListEntry* placed = Video(2, CheckerPixels(kBenchWidth, kBenchHeight, 8, 255, 0));
        // Half size in both directions leaves the layers below partly visible, so they still count
        // in the frame.
        for (int32_t id : {RFX_WIDTH, RFX_HEIGHT}) {
            SFXSetActive(placed, id);
            placed->ple_FXValues[id] = EffectValueToPoint(0.5);
        }
        allocator = CZQVideoAllocator::Create("Bench");
    }
    ~PagePictureArrangement()
    {
        allocator->Release();
        SetObjectFrameCacheLevel(picture, FRAME_CACHE_LEVEL_NONE);
        // The entry points at the member source, which is destroyed before builder because it is
        // declared later; clearing the pointer keeps the builder's entry from outliving its
        // target.
        picture->ple_PI = nullptr;
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        StandInSources().clear();
        FreeCachedBitmaps();
        RemovePictureServices();
        std::filesystem::remove(path);
    }
    // A copy would release the same allocator twice and share the entry that points into the first
    // object.
    PagePictureArrangement(const PagePictureArrangement&) = delete;
    PagePictureArrangement& operator=(const PagePictureArrangement&) = delete;

    void DrawFrame()
    {
        VideoFrameInfo request;
        request.Clear();
        request.Set(MEDIASUBTYPE_RGB24, SIZE{kBenchWidth, kBenchHeight}, -1.0, 0);
        IZQVideoFrame* frame = GetVideoFrameFromVIP(builder.vip, kBenchCursor, &request, 0, allocator);
        benchmark::DoNotOptimize(frame);
        drawn = frame != nullptr;
        if (frame)
            frame->Release();
    }

    ArrangementBuilder builder;
    PlayListEntry* picture = nullptr;
    bool drawn = false;

private:
    PlayListEntry* Video(int track, std::vector<BYTE> pixels)
    {
        PlayListEntry* o = builder.Add(track, 0, 40000, MF_VIDEO);
        o->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
        // The pixels are filed under the entry's address, so the entry has to be added first.
        StandInSources()[o] = std::move(pixels);
        return o;
    }
    PlayListEntry* PictureLayer()
    {
        BITMAPINFOHEADER* bitmap = AllocDib(kBenchWidth, kBenchHeight, 24);
        for (int y = 0; y < kBenchHeight; ++y)
            for (int x = 0; x < kBenchWidth; ++x) {
                // Rows are found by their DIB row size, which is padded to four bytes, not by
                // width times three.
                BYTE* pixel = DibBits(bitmap) + static_cast<size_t>(y) * DibRowBytes(kBenchWidth, 24) + 3 * x;
                // Blue rises across and green down, while red changes from pixel to pixel: at x
                // 960, y 540 the bytes are 127, 127 and 220.
                pixel[0] = static_cast<BYTE>(x * 255 / kBenchWidth);
                pixel[1] = static_cast<BYTE>(y * 255 / kBenchHeight);
                pixel[2] = static_cast<BYTE>((x ^ y) & 0xFF);
            }
        path = (std::filesystem::temp_directory_path() / "tev4-bench-effectpages.png").string();
        // When writing fails the path becomes empty, and the source below then carries an empty
        // file name.
        if (!WritePngFile(path, bitmap, DibBits(bitmap), nullptr, nullptr))
            path.clear();
        // The bitmap was needed only for writing; from here on the picture is known by its file
        // name.
        FreeDib(bitmap);
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", path.c_str());
        source.pi_Res[0] = kBenchWidth;
        source.pi_Res[1] = kBenchHeight;
        PlayListEntry* o = builder.Add(1, 0, 40000, MF_PICTURE);
        o->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
        o->ple_PI = &source;
        for (int32_t id : {RFX_WIDTH, RFX_HEIGHT}) {
            SFXSetActive(o, id);
            o->ple_FXValues[id] = EffectValueToPoint(0.8);
        }
        return o;
    }

    ProjektInfo source{};
    std::string path;
    IZQVideoAllocator* allocator = nullptr;
};
