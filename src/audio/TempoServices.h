// Services of the tempo, beat detection and time-stretch (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "audio/MixHooks.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <vector>

struct TempoServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"TempoServices", 22, "tempo, beat detection and time-stretch"};

    // Empty: No tempo finder window is open.
    SERVICE(IsTempoFinderOpen, bool(), false);

    // The beat markers of a source project in [from, to) (source frames),
    // appended at outputPosition + (marker - from).
    // Empty: No beat markers are handed on with the data.
    SERVICE(CopySourceBeatMarkers, void(ProjektInfo* source, int64_t from, int64_t to, int64_t outputPosition,
                                        std::vector<StreamMarker>& markers));

    // Empty: No tempo finder dialog opens.
    SERVICE(RunBpmFinderDialog, void(ProjektInfo* arrangement));

    // Empty: No tempo wizard: no tempo found (0 BPM), nothing is applied.
    SERVICE(OpenBpmWizard, void(PlayListEntry*, ProjektInfo*, int mode));
};

inline TempoServices& GetTempoServices() { return ServiceTable<TempoServices>(); }
