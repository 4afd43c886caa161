// Helpers around loop files: the glob match of instrument lists, list
// splitting, pitched file names ("Bass3.wav"), the root of a path, the
// section names of the user's harmony store and unique range names.
#pragma once

#include <string>
#include <vector>

struct ProjektInfo;

void MakeLowerInPlace(std::string& text);
// A lower-case copy.
inline std::string Lower(std::string text)
{
    MakeLowerInPlace(text);
    return text;
}

// Letters compared without case.
bool SameText(const std::string& a, const std::string& b);
bool ContainsText(const std::string& text, const std::string& part);
// Every run of c reduced to one c; c = 0 leaves the text as it is.
std::string CollapseRepeats(const std::string& text, char c);
// "*" is the only wildcard; a pattern without one matches every text that
// begins with it.
bool GlobMatch(const std::string& pattern, const std::string& text, bool caseSensitive);
// Appends the pieces between separators (the last one only when it has two
// characters or more; each at most 60); whether anything was appended.
bool SplitList(const std::string& text, char separator, std::vector<std::string>* pieces);

// A title ending in "1" … "7" after a non-digit: its folder (with the
// separator), the title before the digit, the digit and the extension.
bool SplitPitchedFileName(std::string* folder, std::string* base, int* digit, std::string* extension,
                          const std::string& path);
std::string MakePitchedFileName(const std::string& folder, const std::string& base, int n,
                                const std::string& extension);
// The path's pitch digit or -1; highest: the highest n from 7 down to 0 whose
// file exists (-1 for none).
int GetHighestPitchVariant(const std::string& path, int* highest);

// "/" for a native path; "X:/" for a drive path; "//server/share/" for a
// share; empty for short texts and "ftp://" addresses.
std::string GetRootOfPath(const std::string& path);

// The section of a style in the user's harmony store: "label\style", with
// the characters that would start a section or a line in the label and the
// folder name replaced by "_".
std::string MakeHarmonySectionName(const std::string& label, const std::string& style);
