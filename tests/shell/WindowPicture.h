// A window of the composed screen as a PNG file (to look at) and as pixels
// (to check).
#pragma once

#include "platform/user/UserTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// pixels: 0xAARRGGBB words, top-down; false when the window is not wholly
// on the screen or the file cannot be written.
bool WriteWindowPng(HWND window, const std::string& path, std::vector<uint32_t>* pixels, SIZE* size);
