// Rectangles, offsets and colours of the skin surface file: every value is
// a list of up to four comma-separated decimal numbers, read anew at each
// call (callers read their layout once, when a window is built).
#pragma once

#include "platform/win32/Geometry.h"
#include "platform/win32/Types.h"

struct NumberQuad {
    int32_t values[4] = {0, 0, 0, 0};
};

// 0 when the key has no value (the quad unchanged); else 1, missing numbers
// 0 (a value of commas only gives four zeros).
int ReadIniNumberQuad(const char* file, const char* section, const char* key, NumberQuad* out);
// From the skin surface file; a missing key gives (0, 0, 1, 1) and 0.
int ReadSkinQuad(const char* section, const char* key, NumberQuad* out, int unused = 0);
// The rectangle of the key, moved by the section's "SectionOffset" with
// applyOffset (unless its bottom is 0 or less).
int GetSkinRectWithOffset(const char* section, const char* key, RECT* out, int unused = 0, int applyOffset = 0);
// Taken only when the first three numbers lie in 0..255 and the fourth is 0;
// the result is that of the read either way.
int ReadSkinColor(const char* section, const char* key, COLORREF* out, int unused = 0);

// Fills the model's skin table from the surface file.
void InstallSkinServices();
void RemoveSkinServices();
