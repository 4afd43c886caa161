// Switching objects to another wave project: every object of a source
// (block paste, saving a wave project elsewhere), one object (the project
// loader), and the processed copies that destructive audio commands work on
// instead of the shared source of the selected objects.
#pragma once

#include <cstdint>
#include <string>

struct ProjektInfo;
struct PlayListEntry;

// Every object of every arrangement that plays `old` plays the sample at
// the same index of `replacement`, its source positions moved by offset.
void ReplaceSourceProjekt(ProjektInfo* old, ProjektInfo* replacement, int32_t offset);
// 1 when the object now plays the sample at the same index of the new
// project.
int SwitchObjectSourceProjekt(PlayListEntry* object, ProjektInfo* replacement);

// Commands whose processing runs on a private copy of the source.
constexpr int32_t PROCESS_RENDER_EFFECTS = 32817;
constexpr int32_t PROCESS_REVERSE = 33132;
constexpr int32_t PROCESS_GATE = 33147;
constexpr int32_t PROCESS_NORMALIZE = 33148;
constexpr int32_t PROCESS_RESAMPLE = 33150;
constexpr int32_t PROCESS_TIMESTRETCH = 33151;
constexpr int32_t PROCESS_PITCHSHIFT = 33152;
constexpr int32_t PROCESS_PRIVATE_COPY = 34201;
// Processing bits: the copy is one bar longer (room for an effect tail).
constexpr uint32_t PROCESS_TAIL_BAR = 0x100;

struct ProcessRequest {
    ProjektInfo* project = nullptr;
    int32_t command = 0;
    float factor = 1.0f;
    int32_t words[3] = {};
    int32_t rate = 0;
};

// Processes the sound of every selected object of the arrangement on a
// copy of its source, shared by the selected objects of one source.
int ProcessSelectedObjectsAudio(ProcessRequest& request, bool redraw);
ProjektInfo* CreateProcessedCopy(ProjektInfo* source, const ProcessRequest& request, uint32_t bits,
                                 PlayListEntry* object);
// A free "<title>NNN.hdp|wav" in the folder: 1, or 0 after 1000 taken names.
int MakeUniqueWaveName(uint32_t mediaFlags, const char* path, const char* folder, std::string& name);
int SwitchObjectToProcessedCopy(PlayListEntry* object, ProjektInfo* copy, const ProcessRequest* request, uint32_t bits);
