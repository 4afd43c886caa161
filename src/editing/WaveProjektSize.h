// Room on disk before sample data is written: the bytes a wave project
// needs, the free-space check for a sample about to be created, and saving
// a wave project under another path (a new project there, every object
// switched to it, the old one closed).
#pragma once

#include <cstdint>
#include <string>

struct ProjektInfo;
struct NewProjektParams;

int64_t GetWaveProjektFileSize(ProjektInfo* project);
// 1 when there is room or the user goes on, 0 otherwise.
int CheckDiskSpaceForSample(ProjektInfo* project, const NewProjektParams* params);
// 1 when done (out: the new project), 0 otherwise.
int SaveWaveProjektCopyAs(ProjektInfo* project, const char* path, ProjektInfo** out);
