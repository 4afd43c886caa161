// Finding the project of a media file before a new one is made: loaded
// projects by name and folder, by the source file a wave project records,
// by numbered names, and the sample project (".HDP") of a media file with
// its fallbacks. Also the two tests whether a wave project found under a
// media file's name belongs to another, same-named file. And the sound of a
// loaded video extracted into a wave file of a chosen name.
#pragma once

#include "projectfiles/LoadedProjects.h"

#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

struct ProjektInfo;

// Lists of FindProjektByName.
constexpr int FIND_IN_WAVE_PROJECTS = 0x01;
constexpr int FIND_IN_ARRANGEMENTS = 0x02;
// The ask flag of FindOrLoadProjektForFile: look in the sample-project
// folder only for a path on a CD-ROM.
constexpr int ASK_WHEN_ON_CDROM = -1;
// Mode of FindProjektByNumberedName that also takes preview projects.
constexpr int NUMBERED_WITH_PREVIEWS = 3;

ProjektInfo* FindProjektByName(const char* name, const char* folder, int lists, ProjectFilter filter);
ProjektInfo* FindOrLoadProjektForFile(const char* path, const char* name, const char* folder, int ask,
                                      ProjectFilter filter, int count, int mode);
ProjektInfo* FindWaveProjektBySourceName(const char* path, ProjectFilter filter);
ProjektInfo* FindProjektByNumberedName(const char* path, ProjectFilter filter, int count, int mode);
// The sample project of a media file; `out` (260, may be null) receives a
// name for a new one when a project of the file's name belongs to another
// file.
ProjektInfo* FindHdpProjectForMediaFile(const char* media, const char* volume, char* out, bool vob);
ProjektInfo* FindHdpProjectOfProjekt(ProjektInfo* project);
ProjektInfo* FindOrCreateHdpForDataFile(const char* media, int32_t length, char* out);

// The sample-project name the program derives for a media file: the title
// with the extension folded in, ".HDP", in the sample-project folder.
std::string DeriveSampleProjectName(const char* media);
// The file name of a media file's sample data: the same with ".WAV".
std::string SampleFileNameOf(const char* media);

// 1 when the wave project found under the media file's name holds the
// sound of another loaded, same-named file.
int IsWaveProjectOfOtherLoadedFile(const char* media, ProjektInfo* wave);
// 1 when the wave project was made from a file of the same title but
// another extension that is not the media file's parent video.
int IsWaveProjectOfNamesakeFile(const char* media, ProjektInfo* wave);

// The sound of the loaded project of `source` extracted into a wave file at
// `target` (a buffer of `size`), which is placed into the work folder of
// kind 6 when its folder does not exist. The video project records the wave
// file and its description file is written; the wave project keeps its
// files and is closed. 1 with the wave file's full path in target, else 0.
int ExtractAudioToFile(char* target, int size, const char* source, DWORD flags);
