// A tree of every control type painted with the test skin at zoom 1.0, 0.8
// and 1.3, compared pixel for pixel with one reviewed golden per zoom
// (TEV_UPDATE_GOLDENS=1 writes them anew).
#include "MixerSkinFixture.h"

#include "mixer/MixerLayout.h"
#include "mixer/NSMPaint.h"

#include <cstdlib>
#include "TestSupport.h"

namespace {

// Builds one window with controls in fixed states, paints it at a given zoom and lets a Python
// script judge the picture. SetUp prepares the shared layout, the window and its bitmap list
// before Build adds the controls, and TearDown undoes this in reverse. Compare then sets the zoom,
// paints, saves a BMP and passes it on with the golden's path. All three tests share Build, so a
// change there affects every golden.
class GoldenTree : public MixerSkinFixture {
protected:
    void SetUp() override
    {
        MixerSkinFixture::SetUp();
        // The layout is shared beyond this fixture, so it is reset here and again in TearDown to
        // keep tests from influencing each other.
        ResetMixerLayout(GetMixerLayout(), 4);
        NSMInitControl(&window, kControlWindow, 0, 0, 300, 200);
        // Needed before the first Attach, which names a bitmap only by its file.
        NSMInitBitmapList(&window.root.bitmaps, Folder().c_str());
        window.root.backgroundMode = 1;
        Attach(&window, 0, "strip_bg.bmp");
        Build();
    }
    void TearDown() override
    {
        // The controls go before the bitmap list they draw from. The list sits inside the window
        // member, whose storage lasts as long as the fixture.
        NSMFreeControl(&window);
        NSMFreeBitmapList(&window.root.bitmaps);
        ResetMixerLayout(GetMixerLayout(), 4);
        MixerSkinFixture::TearDown();
    }
    // Without a part the slot gets an all-zero rectangle, as used here for bitmaps attached whole.
    static void Attach(NSMControl* control, int slot, const char* file, RECT part = {})
    {
        NSMSetControlBitmap(control, slot, file);
        control->parts[slot] = part;
    }
    void Build()
    {
        // Both buttons share one bitmap, with the left 16 columns in slot 1 and the right 16 in
        // slot 2, and differ in state and 3D bit.
        NSMControl* off = NSMCreateControl(&window, kControlButton, 10, 10, 16, 16);
        Attach(off, 1, "button.bmp", RECT{0, 0, 16, 16});
        Attach(off, 2, "button.bmp", RECT{16, 0, 32, 16});
        NSMControl* on = NSMCreateControl(&window, kControlButton, 30, 10, 16, 16);
        Attach(on, 1, "button.bmp", RECT{0, 0, 16, 16});
        Attach(on, 2, "button.bmp", RECT{16, 0, 32, 16});
        on->stateValue = 1;
        on->button.behaviour |= kButton3D;
        NSMControl* fader = NSMCreateControl(&window, kControlFader, 10, 40, 24, 139);
        fader->backgroundMode = 0;
        // The background part is only 30 high in a fader of 139, so the picture also covers how
        // the rest is filled.
        Attach(fader, 0, "strip_bg.bmp", RECT{0, 0, 24, 30});
        Attach(fader, 1, "Fader_Thumb.bmp");
        fader->fader.values.value = 0.3;
        NSMControl* bar = NSMCreateControl(&window, kControlHFader, 50, 40, 60, 10);
        bar->colours[1] = 0x3080F0;
        bar->fader.values.value = 0.7;
        // The same size as the bar above but without its colour, so the two horizontal faders
        // cover separate cases.
        NSMControl* line = NSMCreateControl(&window, kControlHFader, 50, 55, 60, 10);
        line->fader.values.value = 0.25;
        NSMControl* knob = NSMCreateControl(&window, kControlKnob, 120, 40, 32, 32);
        Attach(knob, 1, "knob_pan.bmp", RECT{16, 0, 32, 16});
        // Centres the 16 x 16 frame in the 32 x 32 knob: (32 - 16) / 2 = 8.
        knob->fader.geometry.thumbX = 8;
        knob->fader.geometry.thumbY = 8;
        knob->fader.values.value = 0.8;
        knob->fader.values.secondValue = 0.2;
        NSMCreateControl(&window, kControlScrollbar, 50, 185, 200, 12);
        // The scroll state lives in the window, not in the scroll bar: strips 4..7 of 12 are
        // visible, the middle third.
        window.root.stripCount = 12;
        window.root.visibleStrips = 4;
        window.root.firstVisibleStrip = 4;
        NSMControl* meter = NSMCreateControl(&window, kControlMeter, 170, 40, 8, 100);
        Attach(meter, 0, "meter_off.bmp");
        Attach(meter, 1, "meter_on.bmp");
        meter->meter.bits = kMeterFromBitmaps;
        // Level and peak differ so that each leaves its own mark in the picture.
        meter->meter.level = 0.6;
        meter->meter.peak = 0.9;
        NSMControl* surround = NSMCreateControl(&window, kControlSurroundPan, 190, 40, 40, 40);
        surround->surround.x2 = 0.9;
        surround->surround.y2 = 0.2;
        surround->style |= kStyleFrame;
        NSMControl* picture = NSMCreateControl(&window, kControlPicture, 50, 80, 64, 16);
        Attach(picture, 0, "knob_pan.bmp");
        NSMSetBitmapsTransparent(picture, true, false, false);
        // The same bitmap as the picture above, now disabled and framed, to set both looks side by
        // side.
        NSMControl* grey = NSMCreateControl(&window, kControlPicture, 50, 100, 64, 16);
        Attach(grey, 0, "knob_pan.bmp");
        grey->style |= kStyleDisabled | kStyleFrame3D;
        // One unit high, an edge case for scaling: at zoom 0.8 it is less than a pixel.
        NSMControl* lineControl = NSMCreateControl(&window, kControlPicture, 10, 182, 280, 1);
        lineControl->style |= kStyleFrame;
    }
    void Compare(double zoom, const char* name)
    {
        // The canvas matches the scaled window exactly: 240 x 160 at 0.8 and 390 x 260 at 1.3.
        const int width = static_cast<int>(300 * zoom), height = static_cast<int>(200 * zoom);
        MixerCanvas canvas(width, height);
        window.root.zoomX = window.root.zoomY = zoom;
        NSMPaintWindow(&window, canvas.dc);
        const std::string painted = skin / (std::string(name) + ".bmp");
        tev::test::WriteBmp(painted, width, height, [&](int x, int y) { return canvas.At(x, y); });
        std::vector<std::string> args{painted, tev::test::SourceDir() + "/tests/mixer/golden/" + name + ".png"};
        // Only the variable's presence counts, so setting it to 0 updates the goldens too.
        if (std::getenv("TEV_UPDATE_GOLDENS"))
            args.push_back("--update");
        const tev::test::CommandResult compared = tev::test::RunPythonScript("mixer/compare_golden.py", args);
        // The script's output goes into the failure message, as the exit code alone does not tell
        // what differed.
        EXPECT_EQ(compared.exitCode, 0) << compared.output;
    }
    NSMControl window{};
};

// Each test gets a fresh fixture, so no zoom or control state carries over from one to the next.
TEST_F(GoldenTree, AtZoomOne) { Compare(1.0, "tree-100"); }
TEST_F(GoldenTree, AtZoomPointEight) { Compare(0.8, "tree-080"); }
TEST_F(GoldenTree, AtZoomOnePointThree) { Compare(1.3, "tree-130"); }

} // namespace
