// Looking up loaded projects by the file they were loaded from.
#pragma once

struct ProjektInfo;

using ProjectFilter = bool (*)(ProjektInfo*);

// The loaded project of a path: the project whose folder and file name make
// it, else a wave project made from the file (its source name, a numbered
// sample project; for a CD-ROM path also in the sample-project folder);
// null when none. The disk is not touched.
ProjektInfo* FindProjektByPath(const char* path);
// A loaded project of the media file: its own file, or a wave project made
// from it (pi_SourceFileName, pi_OriginalFileNameForHDP). The filter (may
// be null) must accept it; with parts above 1 only the first part counts.
ProjektInfo* FindLoadedProjectOfFile(const char* path, ProjectFilter filter, int parts);
