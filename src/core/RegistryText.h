// Text values of registry keys, read in one call: open, query, close.
#pragma once

#include "platform/registry/Registry.h"

#include <cstddef>
#include <string>

// The string value (null or "" names the key's default value) read into at
// most `capacity` bytes with its terminator; ERROR_SUCCESS, else the error
// of opening the key or reading the value (out is then empty). A value that
// is not a string counts as missing.
LSTATUS ReadRegistryText(HKEY root, const char* subKey, const char* valueName, size_t capacity, std::string& out);
