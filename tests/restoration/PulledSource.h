// Interleaved samples an effect pulls through its fill function, float or
// 16-bit, then silence or the same again.
#pragma once

#include "audiofx/AudioEffect.h"

#include <cstdint>
#include <cstring>
#include <vector>

struct PulledSource {
    std::vector<float> values; // in 16-bit units
    bool isFloat = true;
    bool loop = false;
    size_t read = 0;
};

inline int FillFromSource(AEOwnerDataHolder* holder)
{
    auto* source = static_cast<PulledSource*>(holder->ownerData->data);
    const int bytes = source->isFloat ? 4 : 2;
    for (int32_t i = 0; i < holder->length / bytes; ++i, ++source->read) {
        const size_t n = source->values.size();
        const float v = source->loop       ? source->values[source->read % n]
                        : source->read < n ? source->values[source->read]
                                           : 0.0f;
        if (source->isFloat) {
            const float f = v / 32768;
            std::memcpy(static_cast<char*>(holder->target) + 4 * i, &f, 4);
        } else {
            const auto s = static_cast<int16_t>(v);
            std::memcpy(static_cast<char*>(holder->target) + 2 * i, &s, 2);
        }
    }
    return 1;
}
