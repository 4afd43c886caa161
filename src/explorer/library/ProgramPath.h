// The full path of the running program, or the temporary folder when that
// cannot be had.
#pragma once

#include <string>

std::string GetProgramModulePath();
// The running program's path as the system tells it, of any length; empty
// when it cannot be read. Files loaded from beside the program take their
// folder from here: the temporary folder is no place to load code from.
std::string ReadProgramPath();
// The program path as read, when it fits the 259 characters callers keep;
// otherwise the temporary folder with its final "/".
std::string ProgramPathOrTemporaryFolder(const std::string& read);
