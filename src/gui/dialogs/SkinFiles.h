// The selected skin: a program-wide number (0: none) and the skin variants
// of files. A file "name.ext" of skin 2 is "name_skin02.ext" beside it.
#pragma once

#include <string>

void SetActiveSkinNumber(int number);
int GetActiveSkinNumber();
// The skin's variant of the file when a skin is selected and the variant
// exists; otherwise the path as given.
std::string GetSkinFilePath(const std::string& path);

// The skin's name of a file: "name_skinNN.ext" beside "name.ext" while a
// skin (neither 0 nor -1) is active. With useProgramFolder a name without a
// drive is taken below the program's folder (in any case). True, or with
// mustExist true only when the file built exists.
bool BuildSkinFilePath(std::string& out, const char* name, bool useProgramFolder, bool mustExist);
// Bitmaps/MainFrameBkg.BMP (skin 0) or Bitmaps/MainFrameBkg_SkinNN.BMP below
// the program's folder exists.
bool SkinBackgroundExists(int number);
// The skins 0 to 19 whose background exists, counted once per run.
int CountSkins();
// The count is taken again at the next CountSkins (tests).
void ForgetSkinCount();
