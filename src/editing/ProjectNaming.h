// Names of new movies (".MVM") and disc projects (".MFI"): numbered names
// ("Trip - 02" up to "- 99") kept unique against the files of a folder and
// the loaded projects, the default disc project name, and the default track
// layout of a new movie.
#pragma once

#include "model/records/ModelRecords.h"

#include <string>

// The two-digit number after " - " at the end of a name; -1 without one.
int ParseNameNumberSuffix(const std::string& name);
// The name with the number 1..99 (other numbers leave it as it is); without
// withSeparator a smaller number at its end is raised, a larger one kept.
std::string ComposeNumberedName(const std::string& name, long number, bool withSeparator);
// Whether a loaded movie has the title (any movie, or only those shown that
// are alone or hold objects or changes).
bool IsVipTitleInUse(const std::string& title, bool anyVip);
// The name numbered until folder + name + extension names no file; with
// folderFollows the folder (which carries the name) is renamed along.
std::string MakeUniqueFileName(bool folderFollows, std::string name, std::string& folder, const char* extension);
std::string MakeUniqueMovieName(const std::string& name, bool checkLoaded, bool anyVip, std::string& folder);
std::string MakeUniqueDiscProjectName(const std::string& name, std::string& folder);
// "Disco" and the title, or today's date without one, made unique.
std::string MakeDefaultDiscProjectName(const std::string& title, std::string& folder);

// The name of a new movie: the current disc project's name (numbered after
// the highest number among the shown movies that carry it, when one of them
// already has it), else the program's default movie name. exclude is left
// out of the comparison.
std::string MakeNewVipName(ProjektInfo* exclude);
// The movie file name (with ".MVM") numbered until no loaded movie of the
// folder other than exclude (and not being replaced) has it.
std::string MakeFreeMovieName(const std::string& folder, const std::string& name, ProjektInfo* exclude);
// A disc project not named by the user takes the name of its only shown movie.
void SyncDiscProjectNameWithMovie(ProjektInfo* discProject, ProjektInfo* movie);
// The file name and folder of a movie made for the current disc project:
// the disc project's folder, and its name and the movie's joined and made
// unique. False (nothing written) for other movies or without a disc project.
bool MakeDiscMovieFileName(ProjektInfo* movie, std::string* name, std::string* folder);
// The file name the save requester proposes for a movie: a movie made for
// the disc project is named as MakeDiscMovieFileName says, any other keeps
// its own.
std::string ProposeMovieFileName(ProjektInfo* movie);

// Track modes from the "TrackNumber" setting and their track counts.
int32_t GetDefaultTrackMode();
int32_t GetDefaultTrackCount(int32_t mode);
// Arms the first track of a new movie, or every track in the modes whose
// tracks are all recorded at once.
void SetTrackFlagsForLayout(ProjektInfo* vip, int32_t trackMode);
// The video format of one project given to another.
void CopyVideoSettings(ProjektInfo* target, const ProjektInfo* source);
// The first draw mode offered for new movies (flag 0x10000 without 0x100),
// else the last that is not hidden (0x100); 0 when none fits.
int32_t GetFirstSelectableDrawMode();
