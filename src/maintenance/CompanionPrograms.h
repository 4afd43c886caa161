// Companion programs of the same maker installed beside the editor: the
// photo editor (or the newer photo designer), the photo and album manager,
// the music organiser, the media catalogue and the media scanners of the
// shared media database, found through the maker's keys of the machine
// registry and the installation settings, and started as programs with
// their arguments (never through a shell).
#pragma once

#include "platform/win32/Types.h"

#include <string>

// 1 when a is newer, -1 when b is, 0 when equal or undecidable. Program
// files of this system carry no version block, so two given files are
// undecidable; with one path null the other one's existence decides.
int CompareFileVersions(const char* a, const char* b);
// Dotted version texts compared part by part: 1, 0 or -1.
int CompareVersionStrings(const std::string& a, const std::string& b);
// The version code of a key's Version text ("4.5" 45, "5" 60, "5.0" 50).
int PhotoEditorVersionCode(const std::string& version);

// The photo editor's version code (0 when none is found); the photo editor
// path setting names the program found. The version words are set only for
// a program whose version can be read.
int FindPhotoEditor(DWORD* mostSignificant, DWORD* leastSignificant);
std::string GetPhotoDesignerPath();
std::string GetPhotoEditorPath();
int LaunchPhotoDesigner();
std::string FindNewestMakerProgram(const char* namePart);
int SelectPhotoManager();
void SelectCompanionPrograms();
// 0 and the catalogue program's path, else the registry's error (1 for a
// null out).
LONG FindMediaCatalogPath(std::string* path);
bool LaunchMediaScanner(bool audio);
int LaunchCompanionMediaProgram();
int LaunchCompanionPhotoProgram();
