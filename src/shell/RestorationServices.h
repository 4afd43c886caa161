// Services of the audio restoration's dialogs for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"

struct RestorationServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"RestorationServices", 21, "audio restoration"};

    // The freehand filter's settings; false: cancelled.
    // Empty: No filter dialog: counts as cancelled, so the block command does not run.
    SERVICE(AskFreehandFilter, bool(ProjektInfo* project), false);

    // Empty: No cleaning dialog opens.
    SERVICE(OpenAudioCleaningDialog, void(ProjektInfo* project));
};

inline RestorationServices& GetRestorationServices() { return ServiceTable<RestorationServices>(); }
