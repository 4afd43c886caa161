/*
 * Converts between fader positions and parameter values in both directions and finds the preset
 * that fits an effect's values. The conversions ask the effect for the parameter's range at each
 * call, so they keep no state and follow a changed range. Both directions mirror the position for
 * the one reversed parameter, which keeps them inverse to each other.
 */
#include "restoration/cleaning/FaderScale.h"

#include "audiofx/AudioEffect.h"
#include "audiofx/VirtualAudioEffect.h"

#include <algorithm>
#include <cmath>

namespace {

// The declipper's clipping level: its fader's top is the lowest level.
bool Reversed(CAudioEffect* effect, int32_t id)
{
    return effect->GetEffectType() == 193 && id == DECLIP_CLIPPING_LEVEL;
}

} // namespace

void SetParameterFromFader(CAudioEffect* effect, int32_t id, long position)
{
    float minimum = 0, maximum = 0;
    if (!effect || !effect->GetParameterRangeById(id, &minimum, &maximum, nullptr))
        return;
    // The position is mirrored before scaling: 60 becomes 180, so the value lies three quarters up
    // the range.
    if (Reversed(effect, id))
        position = kFaderSteps - position;
    effect->SetParameterValueById(id, minimum + (maximum - minimum) * static_cast<float>(position) / kFaderSteps);
}

namespace {

long PositionOf(CAudioEffect* effect, int32_t id, float value, float minimum, float maximum)
{
    // In a range of 0 to 100 the value 33 lies at 79.2 and gives position 79. A range without
    // width gives 0 instead of a division by zero.
    const long position = maximum > minimum ? static_cast<long>(std::floor(
                                                  (value - minimum) / (maximum - minimum) * kFaderSteps + 0.5))
                                            : 0;
    return Reversed(effect, id) ? kFaderSteps - position : position;
}

} // namespace

long GetFaderFromParameter(CAudioEffect* effect, int32_t id)
{
    float minimum = 0, maximum = 0;
    if (!effect || !effect->GetParameterRangeById(id, &minimum, &maximum, nullptr))
        return -1;
    const float value = effect->GetParameterValueById(id);
    const float inside = std::clamp(value, minimum, maximum);
    if (inside != value)
        effect->SetParameterValueById(id, inside);
    return PositionOf(effect, id, inside, minimum, maximum);
}

long GetFaderDefault(CAudioEffect* effect, int32_t id)
{
    float minimum = 0, maximum = 0, defaultValue = 0;
    if (!effect || !effect->GetParameterRangeById(id, &minimum, &maximum, &defaultValue))
        return -1;
    return PositionOf(effect, id, defaultValue, minimum, maximum);
}

int GetCurrentPresetIndex(CAudioEffect* effect, std::initializer_list<int32_t> excluded)
{
    if (!effect)
        return -1;
    // An id that the effect does not have is compared as 0.
    return effect->Presets().FindMatching(
        [effect](int32_t id) { return effect->IndexOfParameter(id) >= 0 ? effect->GetParameterValueById(id) : 0.0f; },
        0, CPresetGroups::Compare::Excluding, excluded.begin(), static_cast<int32_t>(excluded.size()));
}
