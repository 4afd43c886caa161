// A recording kept as a take file: its range placed in a clip of its own,
// whose video object the take writer saves.
#pragma once

#include "platform/mmio/Mmio.h"

#include <cstdint>
#include <string>

struct ProjektInfo;

// What a recording leaves behind: the project it was written into and the
// recorded range of it, in samples.
struct TakeRecording {
    ProjektInfo* source = nullptr;
    int32_t start = -1;
    int32_t end = -1;
    std::string name;
    uint32_t colour = 0; // 0x00BBGGRR
    int32_t length = 0;
};

// A fresh record for a take of the project: named "Take", dark grey, and
// covering the whole project until the caller narrows it.
void InitTakeRecord(TakeRecording* record, const ProjektInfo* project);

// The recorded range placed in a clip of its own and its video object
// written as a take into the open file; 0 when nothing could be placed.
int SaveRecordingAsTake(ProjektInfo* project, const TakeRecording& recording, const char* path, HMMIO file);
// A take file of the recording in `folder`, or, without a folder, where the
// user chooses. 1 when the file was written, 0 when cancelled or no free
// name or file could be had.
int SaveTake(ProjektInfo* project, const TakeRecording& recording, const char* folder);
