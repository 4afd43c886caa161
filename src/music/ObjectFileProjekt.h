// An object file opened as a movie of its own: the movie carries the file's
// folder and name and the tempo the objects were saved in, and its objects
// stand where the file's group block puts
// them, so that the file can be played or its objects moved elsewhere.
#pragma once

struct ProjektInfo;

// The movie made from the object file (set up like `parent`, the current
// project when null); null when the file cannot be read or holds no object.
ProjektInfo* LoadObjectFileProjekt(const char* path, ProjektInfo* parent, int option);
