// The real-time stretch of the tempo and pitch effect, for the effect that
// owns the control record. The tempo library fills the table at start-up;
// while it is empty the effect's blocks pass unchanged.
#pragma once

#include "core/ServiceCall.h"

#include <cstdint>

class CTempoPitchEff;
struct StretchControl;

struct TempoEngineServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"TempoEngineServices", 22, "tempo, beat detection and time-stretch"};

    // Stretches the record's block in place; the samples processed.
    // Empty: no engine, nothing was done (0), and the block keeps its audio.
    SERVICE(ProcessTempoPitchBlock, int32_t(StretchControl* control, CTempoPitchEff* effect), 0);
    // Frees the record's engine and ring. Empty: nothing was made, so nothing to free.
    SERVICE(DestroyStretchEngine, void(StretchControl* control));
};

inline TempoEngineServices& GetTempoEngineServices() { return ServiceTable<TempoEngineServices>(); }
