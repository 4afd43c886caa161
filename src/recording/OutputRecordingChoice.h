// What becomes of the recording of the play output once playback ends: the
// user deletes it, keeps it under a wave name of their choice, or keeps it
// and loads it into the current arrangement as a new object.
#pragma once

struct ProjektInfo;

// `path` is the closed recording; `project` the one that was played (the
// parent of the loaded file; may be null, then nothing is loaded).
void KeepOutputRecording(const char* path, ProjektInfo* project);
