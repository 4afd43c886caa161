// The program's resources. There is no resource section in a Linux program
// file: resources are files below the resource folder (the source tree's
// resources/ unless TEV4_RESOURCES or SetResourceFolder says otherwise),
// bitmaps as bitmaps/<id>.bmp or bitmaps/<name>.bmp.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/user/UserTypes.h"

#include <cstdint>
#include <string>
#include <vector>

void SetResourceFolder(const char* folder); // null or empty: back to the default
std::string GetResourceFolder();

constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

// A bitmap resource (`instance` is ignored: the program has one module), as
// a DIB section; null when there is none or the file is not a usable BMP.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
// IMAGE_BITMAP only: a resource, or with LR_LOADFROMFILE the BMP file `name`.
// Sizes other than 0 are not supported (null).
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
// The bytes of a BMP file as a DIB section, the header checked against the
// size so a damaged file never reads past its end; null when unusable.
HBITMAP CreateBitmapFromBmpBytes(const std::vector<uint8_t>& file);
