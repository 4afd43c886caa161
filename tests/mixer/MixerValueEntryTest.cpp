// Typing into a fader's value field of a mixer window on a real
// arrangement: Enter takes the value in dB, values above the top hold the
// top, Esc and a lost focus leave the value, a second entry drops the first.
#include "MixerSkinFixture.h"
#include "ToneArrangement.h"

#include "mixer/MixerFaderCurve.h"
#include "mixer/MixerTrackControls.h"
#include "mixer/MixerValueEntry.h"
#include "mixer/MixerWindow.h"
#include "mixer/MixerWindowEntry.h"
#include "mixer/NSMControl.h"

#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

#include <cstdlib>
#include <string>

namespace {

class ValueEntry : public MixerSkinFixture {
protected:
    void SetUp() override
    {
        MixerSkinFixture::SetUp();
        RegisterMixerWindowClass(false);
        ASSERT_TRUE(RegisterMixerEditClass() || GetClassInfo(nullptr, "MixerEdit", &probe));
        NSMInitControl(&root, kControlWindow, 0, 0, 300, 200);
        root.root.ownerKind = 1;
        root.root.owner = &tones.project;
        root.root.windowKey = 9;
        for (int32_t track = 0; track < 2; ++track) {
            faders[track] = NSMCreateControl(&root, kControlFader, 20 + 40 * track, 20, 24, 139);
            faders[track]->id = kVolumeFaderId;
            faders[track]->track = track;
            SetupVolumeFader(faders[track]);
        }
        InitMixerWindowEntry(&entry, 9);
        entry.root = &root;
        RegisterMixerWindowEntry(&entry);
        window = CreateMixerWindow(&root, false, false, "Mixer", nullptr);
        ASSERT_NE(window, nullptr);
        root.root.window = window;
        ShowWindow(window, SW_SHOWNOACTIVATE);
    }
    void TearDown() override
    {
        DestroyWindow(window);
        UnregisterMixerWindowEntry(&entry);
        NSMFreeControl(&root);
        MixerSkinFixture::TearDown();
    }
    HWND Type(NSMControl* fader, const char* text)
    {
        BeginValueEntry(fader);
        HWND edit = root.root.entryWindow;
        EXPECT_NE(edit, nullptr);
        if (edit)
            SetWindowText(edit, text);
        return edit;
    }
    double Shown(int track) { return FaderPositionToDb(faders[track]->fader.values.value); }

    ToneArrangement tones{2, 48000, 48000};
    NSMControl root{};
    NSMControl* faders[2] = {};
    MixerWindowEntry entry{};
    HWND window = nullptr;
    WNDCLASS probe{};
};

TEST_F(ValueEntry, EnterTakesTheTypedDecibelsAndTheTopHoldsAboveIt)
{
    BeginValueEntry(faders[0]);
    char shown[32] = {};
    GetWindowText(root.root.entryWindow, shown, sizeof shown);
    EXPECT_STREQ(shown, "0.0");
    EXPECT_EQ(root.root.edited, faders[0]);

    SetWindowText(root.root.entryWindow, "-3");
    SendMessage(root.root.entryWindow, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(root.root.entryWindow, nullptr);
    EXPECT_NEAR(Shown(0), -3.0, 1e-4);
    EXPECT_NEAR(VolumeWordToDb(GetMixTrackPtr(&tones.project, 0)->mt_Volume), -3.0, 0.01);

    SendMessage(Type(faders[0], "12"), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_NEAR(Shown(0), kFaderTopDb, 1e-9);
    SendMessage(Type(faders[0], "abc"), WM_KEYDOWN, VK_RETURN, 0); // no number: dropped
    EXPECT_NEAR(Shown(0), kFaderTopDb, 1e-9);
}

TEST_F(ValueEntry, EscapeALostFocusAndASecondEntryLeaveTheValue)
{
    SendMessage(Type(faders[0], "-20"), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(root.root.entryWindow, nullptr);
    EXPECT_NEAR(Shown(0), 0.0, 1e-4);

    HWND edit = Type(faders[0], "-20");
    SendMessage(edit, WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_NEAR(Shown(0), 0.0, 1e-4);

    Type(faders[0], "-20");
    HWND second = Type(faders[1], "-10");
    EXPECT_EQ(root.root.edited, faders[1]);
    SendMessage(second, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_NEAR(Shown(0), 0.0, 1e-4);
    EXPECT_NEAR(Shown(1), -10.0, 1e-4);
    EXPECT_EQ(GetMixTrackPtr(&tones.project, 0)->mt_Volume, kVolumeUnity);
}

// A control freed while its field is open takes the field with it: nothing
// is left typed into a control that is gone, and the next entry opens alone.
TEST_F(ValueEntry, FreeingTheEditedControlClosesItsField)
{
    HWND edit = Type(faders[0], "-20");
    NSMFreeControl(faders[0]);
    faders[0] = nullptr;
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(root.root.entryWindow, nullptr);
    EXPECT_EQ(root.root.edited, nullptr);
    EXPECT_EQ(GetMixTrackPtr(&tones.project, 0)->mt_Volume, kVolumeUnity); // the typed -20 is dropped
    HWND next = Type(faders[1], "-10");
    SendMessage(next, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_NEAR(Shown(1), -10.0, 1e-4);
}

// A fader whose value is kept in display units opens with that value, not
// with the one its position converts to; opening activates the mixer window.
TEST_F(ValueEntry, AControlKeepingItsDisplayValueShowsItAndTheWindowIsActivated)
{
    ASSERT_NE(GetActiveWindow(), window);
    NSMFaderValues& values = faders[1]->fader.values;
    values.displayValueCallback = [](NSMControl*, double) { return 0; };
    values.displayValue = -12.34;
    BeginValueEntry(faders[1]);
    char shown[32] = {};
    GetWindowText(root.root.entryWindow, shown, sizeof shown);
    EXPECT_NEAR(std::atof(shown), -12.3, 1e-9) << shown; // one decimal, then the spin edit's format
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetFocus(), root.root.entryWindow);
    SendMessage(root.root.entryWindow, WM_KEYDOWN, VK_ESCAPE, 0);
}

// The two typed texts: a value control with a text callback keeps the whole
// typed text (up to 50 characters) and hears it; a label control takes the
// text as its caption and tells its change callback 1000. A label control
// with its own text callback keeps its caption.
TEST_F(ValueEntry, TypedTextsGoToTheValueTextOrTheCaption)
{
    static std::string heard;
    static float changed;
    heard.clear();
    changed = 0.0f;
    const std::string fifty(50, 'x');
    faders[0]->onTextEntry = [](NSMControl*, const char* text) { heard = text; };
    SendMessage(Type(faders[0], (fifty + "yz").c_str()), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(std::string(faders[0]->fader.values.valueText), fifty);
    EXPECT_EQ(heard, fifty + "yz");
    EXPECT_NEAR(Shown(0), 0.0, 1e-4); // the value itself stays

    NSMControl* label = NSMCreateControl(&root, kControlButton, 100, 20, 60, 14);
    label->style |= kStyleDoubleClickEntry;
    NSMSetControlText(label, "Track 1", -1, -1);
    label->onValue = [](NSMControl*, void*, int32_t, int32_t, float value) {
        changed = value;
        return 0;
    };
    BeginValueEntry(label);
    char shown[64] = {};
    GetWindowText(root.root.entryWindow, shown, sizeof shown);
    EXPECT_STREQ(shown, "Track 1");
    SetWindowText(root.root.entryWindow, "Vocals");
    SendMessage(root.root.entryWindow, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_STREQ(label->text, "Vocals");
    EXPECT_FLOAT_EQ(changed, 1000.0f);

    changed = 0.0f;
    label->onTextEntry = [](NSMControl*, const char* text) { heard = text; };
    heard.clear();
    BeginValueEntry(label);
    SetWindowText(root.root.entryWindow, "Drums");
    SendMessage(root.root.entryWindow, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_STREQ(label->text, "Vocals");
    EXPECT_TRUE(heard.empty());
    EXPECT_FLOAT_EQ(changed, 0.0f);

    NSMControl* plain = NSMCreateControl(&root, kControlButton, 100, 40, 60, 14); // no entry style
    BeginValueEntry(plain);
    EXPECT_EQ(root.root.entryWindow, nullptr);
}

} // namespace
