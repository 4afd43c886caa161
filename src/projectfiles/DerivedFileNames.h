// Names the project files derive from other names: free numbered names
// (takes, copies, restores) and the companion files kept beside a media
// file: its sample project (.HDP), peak file (.H0), audio (.WAV) and video
// description (.AVD).
#pragma once

#include <string>
#include <vector>

// A free path made of the folder and title of `source` and `extension`
// (null: the source's own): the title itself unless numberFirst, then the
// title with "%03ld" of 1..999 appended (numberFirst starts at 000). False
// when none of the candidates is free or an argument is null.
bool MakeNumberedFileName(std::string* out, const char* source, const char* extension, bool numberFirst);
// The same with ".tak".
bool MakeNumberedTakeName(std::string* out, const char* source);

// The companion of `path` with `extension`: in mode 1 "title + extension"
// when that file exists; otherwise the old extension joins the title as
// "_" and its lower-cased rest (clip.MPG gives clip_mpg.AVD). Empty for a
// null path.
std::string MakeDerivedMediaFileName(const char* path, const char* extension, int mode);
// A ".WAV" gets ".HDP" in place of its extension; other media the derived name.
std::string MakeSampleFileName(const char* path, int mode);
std::string MakeH0FileName(const char* path, int mode);
std::string MakeAvdFileName(const char* path, int mode);
std::string MakeWavFileName(const char* path, int mode);

// Appends the companion files of a media or sample file: .HDP gives .WAV
// and .H0, .WAV gives .HDP and .H0, a file a reader module handles its
// description file; others nothing.
void CollectMediaFileVariants(const char* path, std::vector<std::string>* list);
