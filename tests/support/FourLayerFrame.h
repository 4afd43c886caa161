// The four-layer arrangement the engine's speed is measured on, and the
// same picture made by ffmpeg's filter graph: a cross-fade on the bottom
// layer, a half-transparent picture over it, an additive layer with a
// colour effect and a video placed into the middle three quarters of the
// frame. ffmpeg makes the same bytes, so it checks the engine's frame and
// is the peer its speed is compared with.
#pragma once

#include "ArrangementBuilder.h"
#include "StandInVideoSources.h"
#include "TestSupport.h"
#include "model/EffectValues.h"
#include "pictures/BitmapCache.h"
#include "pictures/PictureFiles.h"
#include "video/ObjectGeometry.h"
#include "video/VideoEngine.h"
#include "listeners/VideoServices.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class FourLayerArrangement {
public:
    FourLayerArrangement(int w, int h) : builder(4), width(w), height(h)
    {
        GetVideoServices().GetVideoFrameFromPhysicalPI = &ReadStandInFrame;
        left = Video(0, 0, 20000, MIX_PLAIN_ALPHA, CheckerPixels(w, h, 32, 200, 40));
        right = Video(0, 10000, 40000, MIX_PLAIN_ALPHA, CheckerPixels(w, h, 48, 90, 160));
        left->ple_Flags |= PLE_CROSSFADE_NEXT;
        right->ple_Flags |= PLE_CROSSFADE_PREV;
        left->ple_EndOffset = right->ple_StartOffset = 10000;
        PictureLayer(w, h);
        bright = Video(2, 0, 40000, 0, CheckerPixels(w, h, 16, 30, 10));
        SFXSetActive(bright, RFX_BRIGHTNESS);
        SFXSetValue(bright, RFX_BRIGHTNESS, 2560, false);
        // The top video fills the middle three quarters of the frame.
        placed = Video(3, 0, 40000, MIX_PLAIN_ALPHA, CheckerPixels(w, h, 8, 255, 0));
        for (int32_t id : {RFX_WIDTH, RFX_HEIGHT}) {
            SFXSetActive(placed, id);
            placed->ple_FXValues[id] = EffectValueToPoint(0.75);
        }
    }
    ~FourLayerArrangement()
    {
        for (PlayListEntry* o : ObjectsOf(builder.Track(1)))
            o->ple_PI = nullptr;
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        StandInSources().clear();
        FreeCachedBitmaps();
        std::filesystem::remove(picturePath);
    }
    IZQVideoFrame* Compute(IZQVideoAllocator* allocator)
    {
        VideoFrameInfo request;
        request.Clear();
        request.Set(MEDIASUBTYPE_RGB24, SIZE{width, height}, -1.0, 0);
        return GetVideoFrameFromVIP(builder.vip, 15000, &request, 0, allocator);
    }
    // The pixels of the videos, bottom to top: the cross-fade's two, the
    // additive one (brightened by 20) and the placed one.
    std::vector<const std::vector<BYTE>*> VideoPixels() const
    {
        return {&StandInSources()[left], &StandInSources()[right], &StandInSources()[bright],
                &StandInSources()[placed]};
    }
    // The picture layer: colour 0x3070E0 at alpha 128.
    static constexpr COLORREF kPictureColor = 0x3070E0;
    static constexpr BYTE kPictureAlpha = 128;

private:
    PlayListEntry* Video(int track, int start, int end, uint32_t mix, std::vector<BYTE> pixels)
    {
        PlayListEntry* o = builder.Add(track, start, end, MF_VIDEO);
        o->ple_VideoFXFlags[0] = mix;
        StandInSources()[o] = std::move(pixels);
        return o;
    }
    void PictureLayer(int w, int h)
    {
        BITMAPINFOHEADER* picture = AllocDib(w, h, 24);
        BITMAPINFOHEADER* alpha = AllocDib(w, h, 8);
        FillDibRectColor(picture, DibBits(picture), kPictureColor, nullptr);
        FillDibBytes(alpha, DibBits(alpha), kPictureAlpha, nullptr);
        picturePath = (std::filesystem::temp_directory_path() / ("tev4-bench-" + std::to_string(w) + ".png")).string();
        if (!WritePngFile(picturePath, picture, DibBits(picture), alpha, DibBits(alpha)))
            picturePath.clear();
        FreeDib(picture);
        FreeDib(alpha);
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", picturePath.c_str());
        PlayListEntry* o = builder.Add(1, 0, 40000, MF_PICTURE);
        o->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
        o->ple_PI = &source;
    }
    ArrangementBuilder builder;
    PlayListEntry *left, *right, *bright, *placed;
    ProjektInfo source{};
    std::string picturePath;
    int width, height;
};

// The peer: ffmpeg's filter graph making the same picture from the same
// layers on one thread. Its inputs are planar RGB, the format its blend
// filters work in, so that it converts nothing; the still picture is read
// once and repeated, as the engine keeps it decoded.
class FfmpegFourLayers {
public:
    FfmpegFourLayers(const FourLayerArrangement& arrangement, int w, int h) : width(w), height(h)
    {
        const char* names[] = {"left.gbrp", "right.gbrp", "bright.gbrp", "placed.gbrp"};
        const auto videos = arrangement.VideoPixels();
        for (size_t i = 0; i < videos.size(); ++i)
            WritePlanes(dir / names[i], *videos[i], false);
        std::vector<BYTE> picture(static_cast<size_t>(DibRowBytes(w, 24)) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* p = &picture[static_cast<size_t>(y) * DibRowBytes(w, 24) + 3 * x];
                p[0] = GetBValue(FourLayerArrangement::kPictureColor);
                p[1] = GetGValue(FourLayerArrangement::kPictureColor);
                p[2] = GetRValue(FourLayerArrangement::kPictureColor);
            }
        WritePlanes(dir / "picture.gbrap", picture, true);
    }
    // CPU seconds of one more frame: two runs of different lengths, so that
    // the start-up cancels out.
    double SecondsPerFrame()
    {
        const double few = RunSeconds(5, {"-f", "null", "-"});
        const double many = RunSeconds(45, {"-f", "null", "-"});
        return (many - few) / 40.0;
    }
    // ffmpeg's frame as bottom-up BGR rows like the engine's; empty when
    // it fails.
    std::vector<BYTE> Frame()
    {
        if (RunSeconds(1, {"-f", "rawvideo", dir / "out.gbrp"}) < 0)
            return {};
        std::ifstream in(dir / "out.gbrp", std::ios::binary);
        const std::vector<BYTE> planes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t plane = static_cast<size_t>(width) * height;
        if (planes.size() != 3 * plane)
            return {};
        std::vector<BYTE> bgr(static_cast<size_t>(DibRowBytes(width, 24)) * height);
        for (int y = 0; y < height; ++y) {
            BYTE* row = bgr.data() + static_cast<size_t>(height - 1 - y) * DibRowBytes(width, 24);
            for (int x = 0; x < width; ++x) {
                const size_t at = static_cast<size_t>(y) * width + x;
                row[3 * x] = planes[plane + at];
                row[3 * x + 1] = planes[at];
                row[3 * x + 2] = planes[2 * plane + at];
            }
        }
        return bgr;
    }

private:
    // Bottom-up BGR rows as top-down G, B and R planes (and an alpha plane).
    void WritePlanes(const std::string& path, const std::vector<BYTE>& bgr, bool withAlpha) const
    {
        const size_t plane = static_cast<size_t>(width) * height;
        std::vector<BYTE> planes((withAlpha ? 4 : 3) * plane, FourLayerArrangement::kPictureAlpha);
        for (int y = 0; y < height; ++y) {
            const BYTE* row = bgr.data() + static_cast<size_t>(height - 1 - y) * DibRowBytes(width, 24);
            for (int x = 0; x < width; ++x) {
                const size_t at = static_cast<size_t>(y) * width + x;
                planes[at] = row[3 * x + 1];
                planes[plane + at] = row[3 * x];
                planes[2 * plane + at] = row[3 * x + 2];
            }
        }
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(planes.data()), static_cast<std::streamsize>(planes.size()));
    }
    // CPU seconds of a run making `frames` frames; negative when it fails.
    double RunSeconds(int frames, const std::vector<std::string>& output)
    {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        std::vector<std::string> argv = {
            "ffmpeg", "-v", "error", "-y", "-threads", "1", "-filter_threads", "1", "-filter_complex_threads", "1"};
        for (const char* input : {"left.gbrp", "right.gbrp", "picture.gbrap", "bright.gbrp", "placed.gbrp"}) {
            const bool still = std::strcmp(input, "picture.gbrap") == 0;
            argv.insert(argv.end(), {"-f", "rawvideo", "-pix_fmt", still ? "gbrap" : "gbrp", "-s", size, "-r", "25"});
            if (!still)
                argv.insert(argv.end(), {"-stream_loop", "-1"});
            argv.insert(argv.end(), {"-i", dir / input});
        }
        const std::string placedSize = std::to_string(width * 3 / 4) + ":" + std::to_string(height * 3 / 4);
        const std::string placedAt = std::to_string(width / 8) + ":" + std::to_string(height / 8);
        argv.insert(argv.end(),
                    {"-filter_complex",
                     "[0][1]blend=all_mode=normal:all_opacity=0.5[fade];[2]loop=loop=-1:size=1[picture];"
                     "[fade][picture]overlay=format=gbrp[over];[3]lutrgb=r=val+20:g=val+20:b=val+20[bright];"
                     "[over][bright]blend=all_mode=addition[added];[4]scale=" +
                         placedSize + ":flags=neighbor[placed];[added][placed]overlay=" + placedAt + ":format=gbrp",
                     "-frames:v", std::to_string(frames)});
        argv.insert(argv.end(), output.begin(), output.end());
        const double t0 = ChildrenSeconds();
        if (tev::test::RunCommand(argv).exitCode != 0)
            return -1;
        return ChildrenSeconds() - t0;
    }
    static double ChildrenSeconds()
    {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    tev::test::TempDir dir;
    int width, height;
};
