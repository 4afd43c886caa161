// The full path of the running program, or the temporary folder when that
// cannot be had.
#pragma once

#include <string>

std::string GetProgramModulePath();
// The program path as read, when it fits the 259 characters callers keep;
// otherwise the temporary folder with its final "/".
std::string ProgramPathOrTemporaryFolder(const std::string& read);
