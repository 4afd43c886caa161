// When the main frame's idle step may run: only while the program is quiet,
// so that file checks never slow down playing, recording, exporting, disc
// writing or a held arrow key's repeated cursor moves.
#pragma once

#include "platform/win32/Types.h"

struct IdleState {
    bool playing = false;
    bool recording = false;
    bool exporting = false;
    bool discBusy = false;
    bool arrowKeyHeld = false; // left or right
    bool recorderMode = false; // the TV recorder is the main window
    LONG idleCount = 0;        // 0: the first idle call after a message
};

inline bool MainFrameIdleWorkDue(const IdleState& s)
{
    return !s.playing && !s.recording && !s.exporting && !s.discBusy && !s.arrowKeyHeld && !s.recorderMode &&
           s.idleCount == 0;
}
