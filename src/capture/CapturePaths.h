// Names of the capture dialog's recordings.
#pragma once

#include <filesystem>
#include <string>

// The path with its title made unique, keeping folder and extension: the
// title stays when (unless skipFirst) no open project has it (checkProjects)
// and no file of the folder begins with it (checkFiles); otherwise its
// trailing number (up to six digits, their width kept; "1" without one) is
// advanced until the title is free, at most 1000 times.
std::string MakeUniqueCapturePath(const std::string& path, bool checkProjects, bool checkFiles, bool skipFirst);
// Whether an open project's file bears the title (ignoring case).
bool IsOpenProjectTitle(const std::string& title);
// Whether a file of the folder begins with the title (ignoring case).
bool AnyFileBeginsWith(const std::filesystem::path& folder, const std::string& title);

// The title of a recording without a project name ("Registra").
std::string DefaultRecordTitle();
// A typed title as one file-name component: no separator, no "..", no
// leading dot; empty when nothing usable is left.
std::string SafeRecordTitle(const std::string& typed);
