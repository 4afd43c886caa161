// Path texts shortened to the width of a narrow window: the middle folders
// give way to "..." until the text fits.
#pragma once

#include "platform/win32/Types.h"

#include <string>

struct HDC__;
using HDC = HDC__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HWND__;
using HWND = HWND__*;

// Shortens the path in place so that its width in the font plus the margin
// fits the width. One trailing separator goes first; then, as long as the
// text is too wide and separators are left, more and more of the middle
// folders become "...". A path with a single separator stays as it is.
void CompactPathText(HDC dc, HFONT font, int width, std::string& path, int margin);
// The same with the window's font and client width.
void CompactPathToWindow(HWND window, std::string& path, int margin);
// The same on a zero-ended buffer of `size` bytes.
void CompactPathToWindowStr(HWND window, char* path, int size, int margin);
