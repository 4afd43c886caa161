// The entry to the tempo and bar wizard: the object's material checked
// for its length, a stretched object played unstretched while the wizard
// runs, and afterwards what was changed for it restored.
#pragma once

#include <cstdint>

struct ProjektInfo;
struct TempoStretchContext;

// The material may last from 15 seconds to 10 minutes.
constexpr int32_t kWizardShortestSeconds = 15, kWizardLongestSeconds = 600;

// The tempo found when the user applied, else 0.
float OpenBPMWizzard(TempoStretchContext& context, ProjektInfo* wave, ProjektInfo* arrangement, bool startWithBeats,
                     int options);
