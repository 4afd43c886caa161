// Renaming the files of a project after the project got a new name: the
// paged sample files of its tracks, their peak files and the project's
// header file, and for a movie saved the first time the wave projects it
// recorded under its default name. All of it or nothing: when one rename
// fails, the renames already done are undone and the project file on disk
// names the files that are there.
#pragma once

struct ProjektInfo;

// The files of every track (and its peak file) follow the new project path;
// for a movie still named "NEW.MVM" its recorded wave projects follow too.
// True when every file could be renamed.
bool RenameProjektFiles(ProjektInfo* project, const char* newPath);
// The same for a project that has only its header (the song wizard's): every
// track's file and its peak file take header file names; the project's file
// name becomes the new path.
bool RenameProjectFilesTo(ProjektInfo* project, const char* newPath);
