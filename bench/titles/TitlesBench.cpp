// Speed of title frames against references timed in the same run: the
// counter x_reference is the title code's time divided by the reference's.
// Targets: a decorated 1080p render at most 4 times the drawing layer
// drawing the same text into a DIB of the output size; removing the
// background at most 3 times a memcpy of the same bytes; a title frame
// fetched from the frame cache at most 1.2 times copying it.
#include "../BenchRatios.h"
#include "model/ObjectExtras.h"
#include "pictures/BitmapCache.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoTitleServices.h"
#include "platform/gdi/Gdi.h"
#include "titles/Premultiplication.h"
#include "titles/TitleRender.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTitleWidth = 1920, kTitleHeight = 1080;

const char* const kLines[] = {"The first line of a title", "and its second line"};

// The same two lines drawn by the drawing layer into a 1080p DIB section.
void DrawPlainText()
{
    BITMAPINFO info{};
    InitDibHeader(&info.bmiHeader, kTitleWidth, kTitleHeight, 24);
    void* pixels = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, section);
    HFONT font = CreateFont(-180, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                            "DejaVu Sans");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < 2; ++i)
        TextOut(dc, 0, i * 210, kLines[i], static_cast<int>(std::strlen(kLines[i])));
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
}

// The title's record with the two lines in red DejaVu Sans, 30 pixels of
// the 180-pixel reference box: 180 pixels at 1080 lines.
void GiveTwoLines(PlayListEntry* title)
{
    (void)CreateTitleData(title);
    const std::string text = std::string(kLines[0]) + "\n" + kLines[1];
    const std::string rich = "TEVRICH 1\nF 0 0 0 0 0 450 255 DejaVu Sans\nP 3\nP 3\nR 0 " +
                             std::to_string(text.size()) + "\n" + text + "\n";
    (void)SetTitleText(title, rich.data(), static_cast<int32_t>(rich.size()));
}

void BM_DecoratedTitleAt1080p(benchmark::State& state)
{
    SampleInfo sample{};
    sample.si_MediaFlags = MF_TITLE;
    PlayListEntry title{};
    title.ple_SI = &sample;
    GiveTwoLines(&title);
    TitleData* t = GetTitleData(&title);
    t->td_Flags = 0x100 | 0x200 | 0x400;
    t->td_OutlineWidth = 2;
    t->td_ShadowOffsetX = t->td_ShadowOffsetY = 4;
    t->td_3DWidth = t->td_3DHeight = 5;
    ReportInTurns(state, "x_reference", DrawPlainText, 4.0, [&] {
        IZQVideoFrame* frame = CreateBitmapFromRTF(&title, SIZE{kTitleWidth, kTitleHeight}, 16.0 / 9);
        if (frame)
            frame->Release();
    });
    FreeTitleData(&title);
}
BENCHMARK(BM_DecoratedTitleAt1080p)->Unit(benchmark::kMillisecond);

void BM_RemovePremultiplicationAt1080p(benchmark::State& state)
{
    BITMAPINFOHEADER* colour = AllocDib(kTitleWidth, kTitleHeight, 24);
    BITMAPINFOHEADER* alpha = AllocDib(kTitleWidth, kTitleHeight, 8);
    for (int32_t y = 0; y < kTitleHeight; ++y) {
        BYTE* a = DibRowAddress(alpha, DibBits(alpha), y);
        BYTE* c = DibRowAddress(colour, DibBits(colour), y);
        for (int32_t x = 0; x < kTitleWidth; ++x) {
            a[x] = static_cast<BYTE>(x ^ y);
            c[3 * x] = c[3 * x + 1] = c[3 * x + 2] = static_cast<BYTE>(x + y);
        }
    }
    std::vector<BYTE> copy(static_cast<size_t>(DibImageBytes(colour)));
    const auto copyOnce = [&] {
        std::memcpy(copy.data(), DibBits(colour), copy.size());
        benchmark::DoNotOptimize(copy.data());
    };
    ReportInTurns(state, "x_reference", copyOnce, 3.0,
                  [&] { (void)RemovePremultiplication(colour, DibBits(colour), alpha, DibBits(alpha), 0xFFFFFF); });
    FreeDib(colour);
    FreeDib(alpha);
}
BENCHMARK(BM_RemovePremultiplicationAt1080p)->Unit(benchmark::kMillisecond);

// The frame the video engine takes for a title already rendered at the
// request's size: the cache's picture wrapped as a frame, against copying
// its picture and alpha plane.
void BM_CachedTitleFrameAt1080p(benchmark::State& state)
{
    GetVideoTitleServices().CreateTitleFrame = &CreateBitmapFromRTF;
    FreeCachedBitmaps();
    ProjektInfo source{};
    source.pi_MediaFlags = MF_TITLE;
    source.pi_AspectRatio = 16.0 / 9;
    std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", "cached.ttl");
    SampleInfo sample{};
    sample.si_MediaFlags = MF_TITLE;
    PlayListEntry title{};
    title.ple_SI = &sample;
    title.ple_PI = &source;
    GiveTwoLines(&title);
    const std::shared_ptr<CachedPicture> rendered = GetTitleBitmapFromCache(&title, SIZE{kTitleWidth, kTitleHeight},
                                                                            16.0 / 9);
    if (!rendered || !rendered->decoded.picture || !rendered->decoded.alpha) {
        state.SkipWithError("no title frame");
    } else {
        BITMAPINFOHEADER* picture = AllocDibFromHeader(*rendered->decoded.picture);
        BITMAPINFOHEADER* alpha = AllocDibFromHeader(*rendered->decoded.alpha);
        const auto copy = [&] {
            (void)CopyBitmap(picture, DibBits(picture), nullptr, rendered->decoded.picture,
                             DibBits(rendered->decoded.picture), nullptr);
            (void)CopyBitmap(alpha, DibBits(alpha), nullptr, rendered->decoded.alpha, DibBits(rendered->decoded.alpha),
                             nullptr);
            benchmark::DoNotOptimize(DibBits(picture));
        };
        bool fetched = true;
        ReportInTurns(state, "x_reference", copy, 1.2, [&] {
            const std::shared_ptr<CachedPicture> cached = GetTitleBitmapFromCache(
                &title, SIZE{kTitleWidth, kTitleHeight}, 16.0 / 9);
            CZQVideoFrame* frame = cached ? CreateVideoFrameFromDib(cached->decoded.picture, cached->decoded.alpha,
                                                                    source.pi_AspectRatio, VFI_READ_ONLY, cached)
                                          : nullptr;
            fetched = fetched && frame && cached == rendered;
            if (frame)
                frame->Release();
        });
        if (!fetched)
            state.SkipWithError("the title was rendered again");
        FreeDib(picture);
        FreeDib(alpha);
    }
    FreeTitleData(&title);
    FreeCachedBitmaps();
    GetVideoTitleServices().CreateTitleFrame = nullptr;
}
BENCHMARK(BM_CachedTitleFrameAt1080p)->Unit(benchmark::kMicrosecond);

} // namespace
