// Starting other programs: a program with its arguments (no shell sees
// them), and a web address handed to the desktop's opener.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// Starts a program with its arguments, no shell and no descriptor beyond
// the standard three; false when it could not be started.
bool SpawnProgram(const std::vector<std::string>& args);
// The same; on failure *error receives the system's reason (an errno value).
bool SpawnProgram(const std::vector<std::string>& args, int* error);
// The same in a process group of its own, for a caller that waits for the
// program itself: its process id, or -1 (*error receives the reason).
pid_t StartProgramProcess(const std::vector<std::string>& args, int* error);

// An absolute path to a regular file that may be run.
bool IsProgramAtAbsolutePath(const std::string& path);

// Whether the text is an http or https address with a host and no blanks
// or control characters.
bool IsWebAddress(const char* text);
// Hands a web address to the desktop's opener; anything else is refused.
bool OpenWebAddress(const char* address);
