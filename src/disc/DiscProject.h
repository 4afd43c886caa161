// The disc project: the one project record of kind 4 that groups the movies
// of the disc being authored, from start-up to the exit. Creating, opening,
// importing, saving and closing replace its content, never the record; the
// questions asked on the way, and the two files it is kept in (the
// program's own .MFI, written by the project writer, and the module's .DIP).
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

struct ProjektInfo;

ProjektInfo* GetCurrentDiscProject();
int SetCurrentDiscProject(ProjektInfo* project);
// The program's disc project record, made on first use (not an open movie),
// and freed at the exit.
ProjektInfo* DiscProjectRecord();
void ReleaseDiscProjectRecord();

// The current disc project when it is named and lies at the path.
ProjektInfo* FindDiscProjectByPath(const char* path);
// Changed itself, or a movie shown in a view is.
bool IsDiscProjectModified(ProjektInfo* project);

// Flags of OpenDiscProject and its helpers.
constexpr DWORD kOpenForAppending = 0x4;
constexpr DWORD kOpenIntoCurrentDisc = 0x8;
constexpr DWORD kOpenWithoutQuestion = 0x10;
constexpr DWORD kOpenBackupCopies = 0x20;

// 1 to go on, 0 when the user stopped.
int AskSaveDiscProject(ProjektInfo* project, char* pathOut);
int CloseDiscProject(char* pathOut);
int QueryCloseDiscProject();
ProjektInfo* CreateDiscProject(int withNewMovie, const char* name, char* pathOut);
int NewDiscProject(bool askDefaults);
ProjektInfo* OpenDiscProject(int ask, const char* path, DWORD flags);
int AskDiscProjectFile(int ask, const char* path, char* pathOut, int size, DWORD flags);
ProjektInfo* LoadModuleDiscProject(int ask, const char* path, DWORD flags, char* closeArg);
void AppendDiscProjectMovies(const char* path);

// Writes the program's disc project file (.MFI): non-zero on success. A
// failed write leaves an existing file as it was.
int SaveProject(ProjektInfo* project, int askName, char* pathOut, uint32_t writerArg, const char* targetPath,
                int writerFlags);
// Lets the module write its .DIP file: 1 on success.
int SaveDiscProjectThroughModule(ProjektInfo* project, int askName, char* pathOut);

// Automatic saving (before the system ends the program): an unnamed disc
// project takes a time stamp as its name and is saved, as is a changed one;
// else every changed movie shown is saved, unnamed ones under a time stamp.
// The path of the last file saved, empty when none was.
std::string SaveProjectsWithAutoName(ProjektInfo* project);

// The movie shown alone in a view that the disc maker may take over; with
// warn, one with material only when the user lets it close.
ProjektInfo* GetOpenMovieProject(int warn);
// Every open document lets the main frame close.
bool QueryCloseDocuments();
ProjektInfo* FindFirstEmptyMovie();

// The main frame's caption text of the disc project.
std::string GetDiscProjectTitle();

// The disc project's commands of the main frame's menus.
void InstallDiscProject();
void RemoveDiscProject();
