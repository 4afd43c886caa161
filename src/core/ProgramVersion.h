// The running program file and the values of its version block: product
// name and version, language, and version-number texts.
#pragma once

#include "platform/win32/Types.h"

#include <string>

// Version block values of a file: the running program's block for the
// program file, nothing for other files.
std::string GetFileVersionValue(const char* filePath, const char* valueName);
std::string GetVersionString(const char* valueName);
std::string GetProductVersion(); // "4.0.0.1"
std::string GetProductName();
LANGID GetVersionLanguage();
std::string GetVersionLanguageCode(); // "I" for Italian...
bool ParseVersionNumbers(int* major, int* minor, int* release, int* build, const char* text);
// The running program file.
std::string GetProgramFilePath();
