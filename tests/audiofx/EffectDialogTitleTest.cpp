// The title of an effect dialog: the caption after the window's own title,
// with the holding object or the mixer track.
#include "AudioObjectFixture.h"

#include "audio/MixHooks.h"
#include "audiofx/EffectDialogTitle.h"
#include "model/ModelServices.h"
#include "platform/user/Window.h"
#include "core/MainFrameServices.h"
#include "listeners/MixerServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Each test starts with an object named "Drums" holding a single effect of type 22. The expected
// titles depend on that name, and the table's "Reverb" captions are passed in by hand.
class EffectDialogTitleTest : public AudioObjectFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines below already use its object and
        // vip.
        AudioObjectFixture::SetUp();
        std::snprintf(object->ple_Name, sizeof object->ple_Name, "%s", "Drums");
        const int32_t reverb[] = {22};
        InitObjectAudioFX(vip, object, reverb, 1);
        reverbEffect = GetObjectChain(object, 1)->GetEffectAt(0);
        s_vip = vip;
        // The hook's lambda captures nothing and so can only reach the project through a static
        // member, which is why s_vip is filled just before.
        GetMainFrameServices().GetCurrentProject = [] { return s_vip; };
    }
    void TearDown() override
    {
        // Both hooks are global and outlive the test, so they are cleared before the base takes
        // the project down. Otherwise a later test could still get this one's project or its
        // "Bass" track.
        GetMainFrameServices().GetCurrentProject = nullptr;
        GetMixerServices().GetMixerTrack = nullptr;
        AudioObjectFixture::TearDown();
    }
    static inline ProjektInfo* s_vip = nullptr;
    CAudioEffect* reverbEffect = nullptr;
};

TEST_F(EffectDialogTitleTest, CaptionFollowsTheTitleWithItsContext)
{
    struct Case {
        const char* current;
        int kind;
        int32_t track;
        bool withEffect;
        const char* caption;
        const char* expected;
    };
    // Track indices count from 0 and are shown from 1, so 2 reads "EQ 3", while -1 adds no number.
    // An object's name appears only when the effect is passed too. Kind 1 ignores the track it is
    // given.
    const Case cases[] = {
        {"Reverb", EFFECT_CONTEXT_OBJECT, -1, true, "", "Reverb"},
        {"Effects", EFFECT_CONTEXT_CAPTION_ONLY, 3, true, "Echo", "Echo"},
        {"Effects", EFFECT_CONTEXT_OBJECT, -1, true, "Reverb", "Effects - Reverb \"Drums\""},
        // Set again for the same caption, the title does not grow.
        {"Effects - Reverb \"Drums\"", EFFECT_CONTEXT_OBJECT, -1, true, "Reverb", "Effects - Reverb \"Drums\""},
        {"Effects", EFFECT_CONTEXT_OBJECT, -1, false, "Reverb", "Effects - Reverb"},
        {"Mixer", EFFECT_CONTEXT_TRACK, 2, false, "EQ", "Mixer - EQ 3"},
        {"Mixer", EFFECT_CONTEXT_TRACK, -1, false, "EQ", "Mixer - EQ"},
        {"Mixer", EFFECT_CONTEXT_SIDE_CHAIN, 0, false, "Comp", "Mixer - Comp 1  Side Chain"},
        {"Mixer", 1, 2, false, "EQ", "Mixer - EQ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            ComposeEffectDialogTitle(c.current, c.kind, c.track, c.withEffect ? reverbEffect : nullptr, c.caption),
            c.expected)
            << c.current << " / " << c.caption << " / " << c.kind;

    // A track the mixer knows is named by the mixer's number and name.
    GetMixerServices().GetMixerTrack = [](int32_t index, int32_t* number, char* name, int size) {
        // Only index 2 is known here. Its number 4 is shown as 5, so the mixer's number also
        // counts from 0, and it replaces the index. For index 1 the false return leaves the plain
        // index plus one, "EQ 2".
        if (index != 2)
            return false;
        *number = 4;
        std::snprintf(name, static_cast<size_t>(size), "%s", "Bass");
        return true;
    };
    EXPECT_EQ(ComposeEffectDialogTitle("Mixer", EFFECT_CONTEXT_TRACK, 2, nullptr, "EQ"), "Mixer - EQ 5 \"Bass\"");
    EXPECT_EQ(ComposeEffectDialogTitle("Mixer", EFFECT_CONTEXT_TRACK, 1, nullptr, "EQ"), "Mixer - EQ 2");
}

TEST_F(EffectDialogTitleTest, TheWindowTakesTheTitle)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TevEffectTitleTest";
    RegisterClass(&wc);
    // Without WS_VISIBLE the window stays hidden, yet it still holds a title that can be set and
    // read back.
    HWND window = CreateWindowEx(0, "TevEffectTitleTest", "Effects", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(window);
    // The second call starts from the title the first one left, so the text must not gain a second
    // suffix.
    SetEffectDialogTitle(window, EFFECT_CONTEXT_OBJECT, -1, reverbEffect, "Reverb");
    SetEffectDialogTitle(window, EFFECT_CONTEXT_OBJECT, -1, reverbEffect, "Reverb");
    char text[128] = {};
    GetWindowText(window, text, sizeof text);
    EXPECT_STREQ(text, "Effects - Reverb \"Drums\"");
    DestroyWindow(window);
}

} // namespace
