// Effect preset files: the folder tree "fx-preset/" in the content folder,
// one sub-folder per effect, and the names they show. A preset file's name
// is language-neutral; the text shown comes from a "translation.ini" beside
// the presets (or at the root of the tree): one section per preset file
// name with its key "name".
#pragma once

#include <string>

// The content folder's "fx-preset/<sub>/" (with a trailing separator).
std::string GetFxPresetFolder(const char* effectFolder);
// Appends "fx-preset/<sub>/" to a folder path.
void AppendFxPresetFolder(std::string& folder, const char* effectFolder);
// The shown name of a preset file (the default text when none is found); only
// presets in the program's, the content or the user data folder are looked up.
std::string GetPresetFileDisplayName(const char* presetPath, const char* defaultText, bool useFileName);
// The name of an effect's preset: the file is taken from the effect's preset
// folder when asked or when the path has no folder; without a name, "None"
// (noneText) or the user's own presets' text.
std::string GetEffectPresetName(const char* presetPath, const char* effectFolder, bool noneText, bool defaultFolder);
