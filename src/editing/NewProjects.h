// What a new movie starts from and what it gets once its document exists:
// the parameters of a new movie (the program's defaults or a copy of an
// existing project), its default name, its view, display and snap options,
// and its markers, master track and first undo copy.
#pragma once

#include "model/records/ModelRecords.h"

#include <string>

// New-project parameters with the texts they point at.
struct NewMovieParams {
    NewProjektParams params;
    std::string name;
    std::string folder;
    int32_t trackMode = 0; // the layout the tracks are made for
};

// FinishNewProject flags.
constexpr uint32_t FNP_NO_MARKERS = 0x1;
constexpr uint32_t FNP_ADD_TO_DISC = 0x4;

// The defaults: the movie folder, a free default name, the default track
// layout, 16 bits at the program's rate, eight seconds long.
void InitNewProjektParamsForVip(NewMovieParams& out);
// A new project like the given one (its length, tracks, rate and names; a
// wave project's first sample and its file).
void NewProjektParamsFromProject(NewMovieParams& out, ProjektInfo* project);
// The name of the next new movie (without extension).
std::string GetDefaultVipName();

// A movie just made for a new document: one view in the current project's
// draw mode, unnamed, snap on over a sixteenth of its length, tracks armed
// for its layout, then FinishNewProject.
void SetUpNewMovie(ProjektInfo* vip, ProjektInfo* current, int32_t trackMode, uint32_t flags);
// Start and end markers around the movie, the windows laid out, the movie
// added to the disc (FNP_ADD_TO_DISC), mixer switch and first undo copy (the
// master track is made with the movie).
void FinishNewProject(ProjektInfo* vip, uint32_t flags);
// The new-project option word ([Project] NewProjDlgFlags) applied to a movie.
void ApplyNewProjectDisplayOptions(ProjektInfo* vip);
