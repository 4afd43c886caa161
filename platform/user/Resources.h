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

// A bitmap resource, as a DIB section: of a resource module when `instance`
// is one, else of the program's resource folder; null when there is none
// or its bytes are not a usable BMP.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
// IMAGE_BITMAP only: a resource, or with LR_LOADFROMFILE the BMP file `name`.
// Sizes other than 0 are not supported (null).
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
// A module that holds only resources: a library of ours that lends its
// bitmaps through the entry kResourceModuleEntry. Loaded by absolute path
// only, never found through a search; the loader takes the module's own
// folder for what it needs (its run path), as LOAD_WITH_ALTERED_SEARCH_PATH
// asks. Null when it cannot be loaded.
constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x8;
HMODULE LoadLibraryEx(LPCSTR path, HANDLE file, DWORD flags);
BOOL FreeLibrary(HMODULE module);
// The entry of a resource module: the BMP file bytes of bitmap `id` and
// their count, null when it has no such bitmap.
constexpr const char* kResourceModuleEntry = "TevResourceBitmap";
using ResourceModuleEntry = const unsigned char* (*)(unsigned id, size_t* size);

// The bytes of a BMP file as a DIB section, the header checked against the
// size so a damaged file never reads past its end; null when unusable.
HBITMAP CreateBitmapFromBmpBytes(const std::vector<uint8_t>& file);
