// The mixer's skin bitmaps: a file loaded as a skin bitmap, then drawn whole,
// in parts, transparent, grey and scaled, as the mixer's painters draw it.
#include "FuzzInput.h"

#include "mixer/MixerState.h"
#include "mixer/NSMBitmap.h"
#include "mixer/NSMDraw.h"
#include "platform/gdi/Gdi.h"

namespace {

void DrawEveryWay(NSMBitmap* bitmap, HDC dc)
{
    MixerState& state = GetMixerState();
    for (const double zoom : {1.0, 0.8, 1.3}) {
        state.drawScaleX = state.drawScaleY = zoom;
        for (const int flags : {0, kDrawUnscaled, kDrawTransparent, kDrawGrey})
            NSMDrawBitmap(bitmap, dc, 1, 1, nullptr, flags);
        RECT part{1, 1, 7, 9};
        NSMDrawBitmapPart(bitmap, dc, 2, 2, &part, 0);
        NSMDrawBitmapColumns(bitmap, dc, 0, 0, 0, 20, 1, 5);
        NSMTileBitmap(bitmap, dc, 0, 40, 3, nullptr);
    }
    state.drawScaleX = state.drawScaleY = 1.0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::Scratch();
    InitMixerState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("skin.bmp", data, size);
    NSMBitmap bitmap{};
    bitmap.keyColour = kDefaultKeyColour;
    // Pixel-by-pixel drawing of larger bitmaps only costs time.
    if (NSMLoadBitmapFile(&bitmap, path.c_str()) == kBitmapFile && bitmap.width <= 512 && bitmap.height <= 512) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP target = CreateCompatibleBitmap(dc, 48, 48);
        HGDIOBJ old = SelectObject(dc, target);
        DrawEveryWay(&bitmap, dc);
        NSMSetBitmapTransparency(&bitmap, static_cast<COLORREF>(-1));
        DrawEveryWay(&bitmap, dc);
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
    }
    NSMFreeBitmap(&bitmap);
    return 0;
}
