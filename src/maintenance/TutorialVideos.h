// The tutorial and advertising videos the installation names: found beside
// the program or on an optical drive, and played by the player the machine
// registers for AVI files, else in the program's own video monitor.
#pragma once

#include <string>
#include <vector>

// Whether [WEB] TutorialVideo_<n> names a file (given in *name).
bool GetTutorialVideoName(int number, std::string* name);
// The file of tutorial video n beside the program (a relative name) or as
// named, else below the root of the first optical drive that holds it.
bool FindTutorialVideo(std::string* path, int number);
// Advertising video n beside the program; a named but missing file empties
// *path.
bool GetCommercialVideoPath(std::string* path, int number);
bool HasCreationLogo();
// The path ("X:\..." form) with its drive letter replaced by that of the
// first optical drive (C: to Z:) where the file exists; the letter stays in
// the path.
bool FindOnCdromDrive(std::string& path);

// The registered player's command with "%L" for the file, as a program and
// its arguments: the program is the text before the first blank followed by
// "/" (its first option), "/close" and the character after it are dropped so
// the player stays open, and "%L" (quoted or not) becomes the one argument
// path. Empty when the command has no program or no option.
std::vector<std::string> SplitPlayCommand(const std::string& command, const std::string& path);
// false only when asked to search the optical drives and the file is on none.
bool PlayVideoFile(std::string path, bool searchCdrom);
