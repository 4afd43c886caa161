// The per-file cache of file information records (IFI): what the importers
// learnt about a media file (format, channels, length, rate), kept by path
// so that a file is examined once while it is loaded.
#pragma once

#include "import/FileKinds.h"

// The stored record of a file; false when none is known.
bool GetIFI(const char* path, MediaFileInfo* ifi);
void SetIFI(const char* path, const MediaFileInfo* ifi);
void ForgetIFI(const char* path);
void ClearIFICache();
// The record of a file, examined when not yet known (WAVE files are read
// here; other media must have been prepared by their reader first).
bool GetFileInfo(const char* path, MediaFileInfo* ifi);
// The length in sample frames: data bytes for the PCM format codes
// (10 to 40), else the stored length.
int32_t GetIFILenSamples(const MediaFileInfo& ifi);
// The channel count of a file, 0 when unknown.
int GetFileChannelCount(const char* path);
