// The arrangement frames of playback: the main frame's tick loads the frames
// ahead of the play position into the frame cache (LoadCacheFrameAt), and
// the display update shows them (ShowCachedFrameAt). A mode with the
// extension interface that reports ready takes the frame straight from the
// cache; any other output draws the video at the position, which takes the
// loaded frame too when it was computed there in the output's size, so each
// frame is computed once.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/user/Messages.h"

#include <cstdint>

class CDynamicFrameCache;

// The program's frame cache; made with the program ini's settings when
// there is none yet. Its worker reads the frames without the object, which
// may be deleted while a request waits. Releasing deletes the cache made
// here while it is still the program's.
CDynamicFrameCache* ProgramFrameCache();
void ReleaseProgramFrameCache();

// Whether the active video mode offers the extension interface, and with it
// whether the mode reports ready.
bool VideoModeHasExtension(bool* ready);
// The dynamic frame cache is on and the mode, when it has the extension
// interface, reports ready.
bool IsFrameCacheInUse();

// The notice the main window gets when playback first misses a frame in the
// cache (the cache then counts as overloaded); the main window takes no
// action on it.
constexpr UINT WM_FRAME_CACHE_OVERLOADED = WM_APP + 0x10;

// Computes the arrangement frame of the position (its
// frame's start) in the output's size into the frame cache; 0. Other
// projects have no arrangement frames to load.
int LoadCacheFrameAt(ProjektInfo* project, int32_t position);
void ShowCachedFrameAt(ProjektInfo* project, int32_t position);
// False for a project that is no valid one or has no tracks; else the
// pictures ahead of the position are preloaded.
bool SetVideoEnginePlayPosition(ProjektInfo* project, int32_t position);

void InstallPlaybackFrameServices();
void RemovePlaybackFrameServices();
