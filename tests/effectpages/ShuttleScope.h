// The program's shuttle handler over one arrangement, on the steppable
// clock, with a transport that only keeps the play cursor.
#pragma once

#include "platform/user/Timer.h"
#include "transport/ShuttleHandler.h"

struct ProjektInfo;

// Replaces the shuttle handler's environment for the life of the object: time moves only when the
// test steps it, playback calls do nothing, and every project asked for is the given arrangement.
// The state is shared by the process, so only one scope may exist at a time.
class ShuttleScope {
public:
    explicit ShuttleScope(ProjektInfo* arrangement)
    {
        UseManualUserClock(100000);
        Current() = arrangement;
        // The callbacks capture nothing and reach the arrangement and the cursor through the
        // static functions below.
        ShuttleEnvironment& env = GetShuttleEnvironment();
        env.previewState = [] { return 0u; };
        env.resolvePendingPreview = [] { return true; };
        env.requestPreviewState = [](uint32_t) {};
        env.playbackProject = [] { return Current(); };
        env.currentProject = [] { return Current(); };
        env.monitorProject = [] { return Current(); };
        env.enginePosition = [](ProjektInfo*) { return 0; };
        env.playCursor = [](const ProjektInfo*) { return Cursor(); };
        env.setPlayCursor = [](ProjektInfo*, int32_t position) { Cursor() = position; };
        env.startPlayback = [](ProjektInfo*, int32_t) {};
        env.stopPlaying = [] {};
        env.masterTempo = [](ProjektInfo*) { return 0.0; };
        env.setMasterTempo = [](ProjektInfo*, double) {};
        env.drawVideo = [](ProjektInfo*, int32_t, int32_t) {};
        env.idle = [] {};
        env.keyRepeatInterval = [] { return 35u; };
    }
    // The shuttle is stopped while the replaced environment still answers its calls; only then do
    // the real environment and clock return.
    ~ShuttleScope()
    {
        CTransportShuttleButtons& shared = GetShuttleButtons();
        shared.SetButtonAction(SHUTTLE_ACTION_NONE);
        shared.Stop();
        ResetShuttleEnvironment();
        UseRealUserClock();
        Current() = nullptr;
    }
    // A copy's destructor would reset the shared environment while the first scope still needs it.
    ShuttleScope(const ShuttleScope&) = delete;
    ShuttleScope& operator=(const ShuttleScope&) = delete;

private:
    static ProjektInfo*& Current()
    {
        static ProjektInfo* current = nullptr;
        return current;
    }
    static int32_t& Cursor()
    {
        static int32_t cursor = 0;
        return cursor;
    }
};
