// The tool chooser's button pictures, read from BMP files.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <string>

// A picture file named with either separator; null when it cannot be read.
HBITMAP LoadToolPicture(std::string path);
