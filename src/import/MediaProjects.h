// Video and picture files as wave projects of one sample: a video project
// keeps its open reader and lasts as long as its picture stream; a picture
// project is one free-length picture sample whose bitmap the bitmap cache
// decodes when it is shown.
#pragma once

#include "model/records/ModelRecords.h"

struct GUID;

// A wave project for the video file read through the import module; null
// when the module cannot open the file or it has no picture stream.
ProjektInfo* CreateVideoProjectForFile(const char* path, ProjektInfo* parent, const GUID& module);

// A wave project of the picture file; null when it is no picture the
// loaders read.
ProjektInfo* CreatePictureProjectForFile(const char* path, ProjektInfo* parent);

// Releases the reader a video project keeps.
void ReleaseProjectVideoReader(ProjektInfo* project);
