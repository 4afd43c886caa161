// The program's mixer skin drawn by make_mixer_skin.py into a scratch folder, and
// a 32-bit canvas to draw on and sample.
#pragma once

#include "ModelFixture.h"
#include "TestSupport.h"

#include "mixer/MixerState.h"
#include "mixer/MixerTrackControls.h"
#include "mixer/NSMBitmap.h"
#include "mixer/NSMControl.h"
#include "shell/SaveSampleBase.h"
#include "views/TrackMuteSolo.h"
#include "listeners/MixerServices.h"
#include "listeners/ViewServices.h"
#include "core/Memory.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <string>

// A control of the window with the id, track and sub-index the mixer's
// callbacks are handed.
inline NSMControl* MakeMixerControl(NSMControl* window, int32_t type, int32_t id, int32_t track, int32_t subIndex)
{
    // The control is created first and gets its id, track and sub-index only afterwards, so a
    // setup routine that depends on them has to be run on the returned control.
    NSMControl* control = NSMCreateControl(window, type, 0, 0, 20, 100);
    control->id = id;
    control->track = track;
    control->subIndex = subIndex;
    return control;
}

// Owns a DIB section and the memory DC it is selected into for its whole life. The members are
// public, so a test can hand dc straight to the drawing code and then sample the result with At.
class MixerCanvas {
public:
    MixerCanvas(int width, int height, COLORREF fill = kFill) : width(width), height(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the DIB top-down, so y = 0 is the top row.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        // A new memory DC holds a 1 by 1 monochrome bitmap. That one is kept in old, because it
        // has to go back before the DC is deleted.
        old = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(fill);
        const RECT all{0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~MixerCanvas()
    {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one is put
        // back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // A copy would hold the same handles and its destructor would free them a second time.
    MixerCanvas(const MixerCanvas&) = delete;
    MixerCanvas& operator=(const MixerCanvas&) = delete;

    // A COLORREF keeps red in the low byte. Outside the canvas GetPixel returns CLR_INVALID, which
    // the mask turns into 0xFFFFFF, the same value as white.
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }

    static constexpr COLORREF kFill = 0x101010;
    int width, height;
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
};

class MixerSkinFixture : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        SaveSampleBase.MixerVisibleStrips = 0; // no strip count chosen yet
        InitMixerState();
        const tev::test::CommandResult made = tev::test::RunCommand(
            {tev::test::PythonInterpreter(), tev::test::SourceDir() + "/resources/skin/make_mixer_skin.py", Folder()});
        // A failure here leaves SetUp before the list is initialised and the services are set. The
        // test body is then skipped, but TearDown still runs.
        ASSERT_EQ(made.exitCode, 0) << made.output;
        NSMInitBitmapList(&list, Folder().c_str());
        // The program's chain of mute and solo: the strip's button, the
        // arranger's routine, the mixer's bit.
        GetViewServices().SetTrackMute = &SetTrackMute;
        GetViewServices().SetTrackSolo = &SetTrackSolo;
        GetMixerServices().SetTrackMixBit = &SetTrackMixBit;
    }
    void TearDown() override
    {
        // The service tables outlive the test, so the routines are taken out again.
        GetViewServices().SetTrackMute = nullptr;
        GetViewServices().SetTrackSolo = nullptr;
        GetMixerServices().SetTrackMixBit = nullptr;
        NSMFreeBitmapList(&list);
        FreeMixerState();
        ModelFixture::TearDown();
    }
    std::string Folder() const { return skin.Path().string(); }
    std::string File(const std::string& name) const { return skin / name; }
    NSMBitmap* Load(const char* name) { return NSMFindOrLoadBitmap(&list, name, 0); }
    void SetZoom(double x, double y)
    {
        GetMixerState().drawScaleX = x;
        GetMixerState().drawScaleY = y;
    }

    tev::test::TempDir skin;
    NSMBitmapList list{};
};

// The skin's formulas (make_mixer_skin.py).
inline COLORREF GradientAt(int x, int y) { return RGB(x * 6 % 256, y * 8 % 256, 100); }
// Red and blue are equal, so the value reads the same in RGB and in COLORREF byte order.
constexpr COLORREF kMagenta = 0xFF00FF;
