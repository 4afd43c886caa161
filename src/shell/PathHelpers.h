// Small services on paths and names shared by many parts of the program:
// project paths, extensions, media files with their companion files, DVD
// title file names and file ids, display names from "translation.ini".
#pragma once

#include "platform/win32/Types.h"

#include <string>

struct ProjektInfo;

// Appends '/' to a non-empty path that does not end in a separator.
void EnsureTrailingBackslash(std::string& path);
// The project file's folder and name joined; empty without project.
std::string GetProjektFullPath(const ProjektInfo* project);

// Adds the extension (with or without its '.') to the path in a buffer of
// `size` bytes. Nothing changes when the path has it already (any case).
// The old extension stays part of the name ("clip.avi.mpg") when the whole
// path stays shorter than size - 4, else the new one replaces it. E_FAIL
// for an empty path or extension, an extension longer than 256 characters
// or a result that does not fit the buffer.
HRESULT AppendFileExtension(char* path, int size, const char* extension);

// Equal without case, or equal past the first character with both on
// CD-ROM drives (the same disc in another drive).
bool IsSameMediaPath(const char* pathA, const char* pathB);

// Deletes the media file and, where they exist, its companions (".WAV",
// ".AVD", ".HDP", ".H0" in place of its extension). True when the file
// itself existed and was deleted.
bool DeleteMediaFileWithCompanions(const char* path);

// True when the project is a wave project and one of the first `count`
// wave projects of the program's list has its file name and folder (any
// case) and is played by the arrangement; false when count is not below
// the list's length.
bool IsSampleSharedWithEarlierProject(ProjektInfo* arrangement, ProjektInfo* project, int count);

// For an existing file or folder, its display name: the "name" key of the
// section named after it (without extension) in the "translation.ini" of
// its folder, the name itself when there is none; empty otherwise.
std::string GetTranslatedName(const char* path);

// A DVD title file "vts_TT_P" (any case, any extension, any folder): 1 and
// its title and part; 0 otherwise, also for a name that carries the id
// field of a hard-disk copy.
int ParseDvdTitleFileName(const char* path, long* title, long* part);
// "_%04lX%04lX": the low 16 bits of the file's creation time (as a file
// time), then bits 8 to 23 of its size; empty when the file cannot be read.
std::string MakeFileIdSuffix(const char* path);
