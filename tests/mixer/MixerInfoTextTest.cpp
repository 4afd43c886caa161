// The information line of a hovered mixer control: type names, the track
// and value parts, instance suffixes, and placeholders filled one by one so
// that a translated text with a stray "%" reads as it stands.
#include "MixerSkinFixture.h"
#include "PlainWindowClass.h"
#include "ToneArrangement.h"

#include "mixer/MixerFaderCurve.h"
#include "mixer/MixerInfoText.h"
#include "mixer/MixerProjects.h"
#include "mixer/MixerTrackControls.h"
#include "mixer/MixerWindowEntry.h"
#include "mixer/NSMControl.h"

#include <cstring>
#include <string>

namespace {

// Builds single mixer controls under a bare window control and compares the Italian line composed
// for each with the expected text. Describe calls the composer directly, while the last test goes
// through BuildControlInfoText, which finds the control by way of the registered window entry, its
// root's hover pointer and the project currently set. That test therefore changes state that
// outlives the fixture and has to put it back. Track and instance numbers are zero-based in the
// calls and count from 1 in the text.
class InfoText : public MixerSkinFixture {
protected:
    void SetUp() override
    {
        MixerSkinFixture::SetUp();
        NSMInitControl(&window, kControlWindow, 0, 0, 400, 300);
        std::strcpy(tones.tracks[2]->si_Name, "Chitarra");
    }
    void TearDown() override
    {
        NSMFreeControl(&window);
        MixerSkinFixture::TearDown();
    }
    NSMControl* Make(int32_t type, int32_t id, int32_t track, int32_t subIndex)
    {
        return MakeMixerControl(&window, type, id, track, subIndex);
    }
    std::string Describe(NSMControl* control) { return DescribeMixerControl(control, &tones.project); }

    ToneArrangement tones{3, 48000, 48000};
    NSMControl window{};
};

TEST_F(InfoText, ControlsAreNamedWithTheirTrackValueAndInstance)
{
    // No setup call has run for this knob, so its plain value of 0.5 appears with three decimals;
    // sub-index 1 selects the band name in brackets.
    NSMControl* eq = Make(kControlKnob, 203, 2, 1);
    eq->fader.values.value = 0.5;
    EXPECT_EQ(Describe(eq), "Traccia 3 Equalizzatore: 0.500 dB (Middle)");

    NSMControl* fader = Make(kControlFader, kVolumeFaderId, 0, 0);
    // After the setup the text shows the level in dB that the position stands for, not the
    // position itself.
    SetupVolumeFader(fader);
    fader->fader.values.value = FaderDbToPosition(-6.0);
    EXPECT_EQ(Describe(fader), "Traccia 1 Volume: -6.000 dB");

    // With kNoTrack the line has no track part.
    EXPECT_EQ(Describe(Make(kControlScrollbar, 502, kNoTrack, 0)), "Scrollbar");
    EXPECT_EQ(Describe(Make(kControlButton, 329, kNoTrack, 4)), "Slot effetto master (5)");
    EXPECT_EQ(Describe(Make(kControlButton, 301, 1, 0)), "Muto traccia 2");
    EXPECT_EQ(Describe(Make(kControlButton, 302, 1, 0)), "Solo traccia 2");
    EXPECT_EQ(Describe(Make(kControlButton, 279, 0, 0)), "Ingresso traccia 1");
    // The aux sends carry no instance suffix; other multiples count from 1.
    EXPECT_EQ(Describe(Make(kControlKnob, 202, 0, 1)).find(" ("), std::string::npos);
    // A type without a name is described only for a few ids.
    EXPECT_EQ(Describe(Make(kControlMeter, 220, 0, 0)), "");
    // An id without a text of its own falls back to the name of the control's type.
    EXPECT_EQ(Describe(Make(kControlButton, 9999, 0, 0)), "Button");
}

TEST_F(InfoText, TheTrackInfoButtonNamesItsTrack)
{
    const std::string text = Describe(Make(kControlButton, 304, 2, 0));
    // The last occurrence must start exactly one name length before the end, which means the line
    // ends with the track's name.
    EXPECT_EQ(text.rfind("Chitarra"), text.size() - std::strlen("Chitarra")) << text;
    EXPECT_EQ(text.find("Traccia 3 "), 0u) << text;
}

TEST(InfoPlaceholders, OnlyTheFirstPlaceholderIsFilled)
{
    // The text is searched and not used as a printf format, so the lone percent sign after 100
    // survives.
    EXPECT_EQ(ReplaceFirst("Volume 100% %s", "%s", ": 1.000 dB"), "Volume 100% : 1.000 dB");
    EXPECT_EQ(ReplaceFirst("%s e %s %d", "%s", "a"), "a e %s %d");
    EXPECT_EQ(ReplaceFirst("senza", "%s", "a"), "senza");
}

TEST_F(InfoText, TheHoveredControlOfTheShownProjectIsDescribed)
{
    MixerWindowEntry& entry = GetMixerConsoleEntry();
    InitMixerWindowEntry(&entry, kMixerConsoleKey);
    // The entry is shared and reached by its key; the hover pointer is read from this root.
    entry.root = &window;
    RegisterMixerWindowEntry(&entry);
    EXPECT_EQ(BuildControlInfoText(nullptr, kMixerConsoleKey, 0), 0); // no project shown
    SetMixerProject(&tones.project);
    EXPECT_EQ(BuildControlInfoText(nullptr, kMixerConsoleKey, 0), 0); // nothing hovered
    window.root.hover = Make(kControlButton, 301, 0, 0);
    EXPECT_EQ(BuildControlInfoText(nullptr, kMixerConsoleKey, 0), 1);
    // With a last argument of 1 the call only answers whether the hovered control carries a value:
    // a mute button does not, the knob below does.
    EXPECT_EQ(BuildControlInfoText(nullptr, kMixerConsoleKey, 1), 0); // info only: not a value control
    window.root.hover = Make(kControlKnob, 201, 0, 0);
    EXPECT_EQ(BuildControlInfoText(nullptr, kMixerConsoleKey, 1), 1);
    // A text window takes the line, unless only the answer was asked for.
    HWND field = CreateWindowEx(0, tev::test::PlainWindowClass(), "before", WS_POPUP, 0, 0, 200, 20, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    const auto fieldText = [field] {
        char text[256] = {};
        GetWindowText(field, text, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ(BuildControlInfoText(field, kMixerConsoleKey, 1), 1);
    EXPECT_EQ(fieldText(), "before");
    EXPECT_EQ(BuildControlInfoText(field, kMixerConsoleKey, 0), 1);
    EXPECT_EQ(fieldText(), Describe(window.root.hover));
    EXPECT_NE(fieldText().find("Traccia 1 "), std::string::npos) << fieldText();
    DestroyWindow(field);
    // Window and project die with the fixture, so the hover, the shown project and the entry's
    // root are cleared before that.
    window.root.hover = nullptr;
    SetMixerProject(nullptr);
    UnregisterMixerWindowEntry(&entry);
    entry.root = nullptr;
}

} // namespace
