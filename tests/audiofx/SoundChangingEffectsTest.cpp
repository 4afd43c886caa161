// Which audio effects of an object keep an export from copying its sound.
#include "AudioObjectFixture.h"

#include "audiofx/AudioEffChain.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/SoundChangingEffects.h"

#include <gtest/gtest.h>

namespace {

class SoundChangingEffectsTest : public AudioObjectFixture {};

// Each case gives the object a chain set with one effect type, asks for the verdict, then switches
// the effects off and asks again.
TEST_F(SoundChangingEffectsTest, OnlyTheConverterAndASameRateResamplerLetTheSoundPass)
{
    EXPECT_FALSE(HasSoundChangingEffect(object, false)) << "no chains";
    // (An idle resampler leaves its chain inactive whatever the rates.)
    const struct {
        int32_t type;
        // sameRate is handed to the query as its second argument; changes is the answer expected
        // before switching off.
        bool sameRate, changes;
    } cases[] = {
        {15, false, false},
        {156, true, false},
        {22, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        InitObjectAudioFX(vip, object, &c.type, 1);
        // The single requested type is looked up in slot 1, not slot 0.
        CAudioEffChain* chain = GetObjectChain(object, 1);
        ASSERT_NE(chain, nullptr);
        ASSERT_NE(chain->GetEffectAt(0), nullptr);
        EXPECT_EQ(chain->GetEffectAt(0)->GetEffectType(), c.type);
        EXPECT_EQ(HasSoundChangingEffect(object, c.sameRate), c.changes);
        // Slot 0 is switched off too, so no slot's first effect can affect the next answer. Only
        // type 22 goes from true to false here.
        for (int32_t slot = 0; slot < object->ple_AudioFXCount; ++slot)
            GetObjectChain(object, slot)->GetEffectAt(0)->SwitchOn(false);
        EXPECT_FALSE(HasSoundChangingEffect(object, c.sameRate)) << "switched off";
        // The next case builds its chains anew on the same object.
        FreeObjectAudioChain(object);
    }
}

} // namespace
