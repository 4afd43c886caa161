// Owners that hand an effect or a restoration engine back to its own free.
#pragma once

#include "audiofx/AudioEffect.h"
#include "restoration/FFTEngine.h"

#include <memory>

struct EffectDeleter {
    void operator()(CAudioEffect* e) const { e->Release(); }
};
using EffectPtr = std::unique_ptr<CAudioEffect, EffectDeleter>;

struct EngineFree {
    void operator()(CFFTMBFX* e) const { CFFTMBFX_Free(e); }
};
using EnginePtr = std::unique_ptr<CFFTMBFX, EngineFree>;
