// The selected skin: a program-wide number (0: none) and the skin variants
// of files. A file "name.ext" of skin 2 is "name_skin02.ext" beside it.
#pragma once

#include <string>

void SetSelectedSkinNumber(int number);
int GetSelectedSkinNumber();
// The skin's variant of the file when a skin is selected and the variant
// exists; otherwise the path as given.
std::string GetSkinFilePath(const std::string& path);
