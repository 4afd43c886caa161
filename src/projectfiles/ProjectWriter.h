// Saving a project under a path. The file is written beside the old one
// under a temporary name and renamed over it only when the whole file is
// written, so a failing save keeps the last good project.
#pragma once

#include "model/records/ModelRecords.h"
#include "projectfiles/MovieProject.h"

// Saves a movie under `path` (a .PRV path is not written: true). Track,
// place-holder and chapter data come from `writers` (null: none). False on
// any failure; the file at `path` is then as it was.
bool SaveProjectFile(ProjektInfo* project, const char* path, bool force, uint32_t flags,
                     const MovieFrameWriters* writers = nullptr);

// Writes a whole RIFF file through `write` into a temporary file in the
// folder of `path` and moves it over `path` when `write` returned 0; the
// temporary file is removed otherwise. The result is write's, or the mmio
// code of the open, close or rename that failed.
MMRESULT WriteFileReplacing(const char* path, MMRESULT (*write)(HMMIO file, void* context), void* context);
