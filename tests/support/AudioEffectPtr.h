// An audio effect a test holds: released when the pointer goes.
#pragma once

#include "audiofx/AudioEffect.h"

#include <memory>

struct EffectDeleter {
    void operator()(CAudioEffect* e) const { e->Release(); }
};
using EffectPtr = std::unique_ptr<CAudioEffect, EffectDeleter>;
