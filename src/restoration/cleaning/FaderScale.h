// The common fader scale of the cleaning pages: 0..240 positions spread
// linearly over a parameter's range (the declipper's clipping level runs
// the other way), and the preset an effect's values match.
#pragma once

#include <cstdint>
#include <initializer_list>

class CAudioEffect;

constexpr long kFaderSteps = 240;

// Nothing without the parameter.
void SetParameterFromFader(CAudioEffect* effect, int32_t id, long position);
// The position of the value, rounded half up; a value outside the range is
// pulled into it first (and written back). -1 without the parameter.
long GetFaderFromParameter(CAudioEffect* effect, int32_t id);
// The position of the parameter's default, -1 without the parameter.
long GetFaderDefault(CAudioEffect* effect, int32_t id);
// The first preset of the effect's list whose values match its current
// ones, the listed parameters left out; -1 when none.
int GetCurrentPresetIndex(CAudioEffect* effect, std::initializer_list<int32_t> excluded = {});
