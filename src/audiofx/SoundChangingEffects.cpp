/*
 * Searches the object's effect chains in slot order and stops at the first effect that counts as a
 * change. A null object, an empty slot and an inactive chain all count as no change.
 */
#include "audiofx/SoundChangingEffects.h"

#include "audiofx/AudioEffChain.h"
#include "audiofx/AudioFXSlots.h"
#include "model/records/ModelRecords.h"

namespace {

constexpr int32_t kAnyEffectType = 4;
constexpr int32_t kShortFloatConverter = 15;
constexpr int32_t kResampler = 156;
constexpr uint32_t kSwitchedOn = AFX_FIND_ONLY_ON | AFX_FIND_NO_CREATE;

} // namespace

bool HasSoundChangingEffect(PlayListEntry* object, bool sameRate)
{
    for (int32_t i = 0; object && i < object->ple_AudioFXCount; ++i) {
        CAudioEffChain* chain = GetObjectChain(object, i);
        if (!chain || !chain->IsActive(0))
            continue;
        for (CAudioEffect* e = chain->FindFirstEff(kAnyEffectType, kSwitchedOn); e;
             e = chain->FindNextEff(kAnyEffectType, kSwitchedOn)) {
            const int32_t type = e->GetEffectType();
            // At equal rates a resampler is passed over and the search goes on; at different rates
            // it alone makes the result true.
            if (type != kShortFloatConverter && !(type == kResampler && sameRate))
                return true;
        }
    }
    return false;
}
