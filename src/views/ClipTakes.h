// Takes of a clip: files whose name ends in a take number 1..7 after a
// character that is not a digit ("voice3.wav"). A clip switches to another
// take of its file, or steps through them, by having its media replaced.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>

constexpr int32_t kHighestTakeNumber = 7;

struct TakeName {
    std::string stem;      // the path up to the take number
    int32_t number = 0;    // 0: not a take
    std::string extension; // with its dot
};
TakeName ParseTakeFileName(const std::string& path);
std::string MakeTakePath(const TakeName& name, int32_t number);
// The take number of the file (0 for none) and the highest take that exists.
int32_t FindTakes(const char* path, int32_t* highest);

ProjektInfo* LoadProjectForReplace(const char* path, ProjektInfo* project);
// The file becomes the object's source: a media file directly, an
// arrangement through its first object (whose attributes come along).
bool ReplaceObjectMedia(PlayListEntry* object, const char* path, ProjektInfo* project, bool resetEffects, bool redraw,
                        bool copyName);

bool SwitchObjectTake(PlayListEntry* object, ProjektInfo* project, int32_t take);
// Every selected object; when any switched, the project is marked changed
// with an undo copy.
bool SwitchSelectedObjectsToTake(ProjektInfo* project, int32_t take);
// From the current object's take by step, wrapping past 1 and the highest.
void StepSelectedTakes(ProjektInfo* project, int32_t step);
bool HasTakes(ProjektInfo* project);

struct ViewServices;
void InstallTakeServices(ViewServices& services);
void RemoveTakeServices(ViewServices& services);
