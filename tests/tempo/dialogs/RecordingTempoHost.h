// A tempo dialog as the shared state sees it: a window with a status
// display, a wave project, and counters of the redraws and refreshes asked of it.
#pragma once

#include "tempo/dialogs/TempoDialogState.h"
#include "tempo/dialogs/YJ_Status.h"

#include "platform/mfc/Wnd.h"

struct RecordingTempoHost : TempoDialogHost {
    CWnd& DialogWindow() override { return window; }
    YJ_Status* StatusDisplay() override { return status.GetSafeHwnd() ? &status : nullptr; }
    ProjektInfo* WaveProject() override { return wave; }
    SampleInfo* ViewRecord() override { return view; }
    bool RedrawWave() override
    {
        ++redraws;
        return redrawAnswer;
    }
    void RefreshTempoDisplay() override { ++tempoRefreshes; }
    void ShowClickState() override { ++clickShows; }

    CWnd window;
    YJ_Status status;
    ProjektInfo* wave = nullptr;
    SampleInfo* view = nullptr;
    bool redrawAnswer = true;
    int redraws = 0, tempoRefreshes = 0, clickShows = 0;
};
