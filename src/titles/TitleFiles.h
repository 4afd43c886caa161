// Title files: the default title length, the
// one-object project a title file becomes, and the translated names, texts
// and minimum lengths that preset folders keep beside their files.
#pragma once

#include <cstdint>
#include <string>

struct ProjektInfo;
struct PlayListEntry;

// Five seconds in samples at the project's rate (the current project's
// without one, 48,000 Hz without either).
int32_t GetDefaultTitleLength(ProjektInfo* project);

// A one-track wave project of title material of that name, folder, rate
// and length; null when it cannot be made.
ProjektInfo* NewTitleProjekt(const char* name, const char* folder, int32_t rate, int32_t length);
// A one-track wave project of title material for the file (or, without a
// path, in the project's folder); null when it cannot be made.
ProjektInfo* CreateTitleProjekt(const char* path, ProjektInfo* project);

// From "translation.ini" in the path's folder: `text` (textKey) or `name`
// of the section named by the file's title, or of "category" for the
// folder itself; empty when missing.
std::string GetPresetTranslation(const char* path, bool textKey, bool category);
// `minlength` (seconds) of the file's title in "presetinfo.ini" in the
// path's folder; -1 when the path or the key is missing or the value is out
// of range.
int32_t GetPresetMinLength(const char* path);

// The translated `text` of a title or clip-effect file, the text a title
// made from it shows; false when its folder's translation gives none.
bool ReadTitleFileText(const char* path, std::string* text);

// Whether the user gave the title its text: the user-text flag is set and
// the title's text is not empty.
bool HasUserTitleText(PlayListEntry* title);
void SetUserTitleTextFlag(PlayListEntry* title, bool on);

// A title still showing its file's own text (or any object with a link id)
// takes the translated `text` of its file's folder, when there is one.
void ApplyPresetTranslation(ProjektInfo* project, PlayListEntry* object, const char* path);
