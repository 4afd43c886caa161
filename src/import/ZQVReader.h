// The internal reader of ZQV files ("Internal ZQV Import"): headers, the
// frame table (rebuilt and written back when a file lost it), PCM audio and
// the JPEG frames or field pairs decoded into RGB, YV12 or YUY2. A file that
// the capture is still writing is read through the writer's own file
// information, so new frames show up as they are appended.
#pragma once

#include "import/ImportInterfaces.h"

inline constexpr GUID CLSID_InternalZqvImport = {
    0x4D50CF6F, 0x1664, 0x46D9, {0xB3, 0xAB, 0xDC, 0x32, 0x67, 0xF3, 0xA0, 0x24}};

// A new reader (one reference).
IZQVideoImportPlugIn* CreateZqvReader();

// Init flags of InitVideoStream that shape the frames of a ZQV file.
constexpr DWORD ZQV_INIT_LINE_DOUBLE = 0x10;  // one field fills both rows of its pair
constexpr DWORD ZQV_INIT_HALF_FIELD = 0x20;   // one field as a half-height picture
constexpr DWORD ZQV_INIT_FIELD_FILTER = 0x40; // the other field rebuilt from the chosen one
constexpr DWORD ZQV_INIT_FIELD_B_FIXED = 0x80;
constexpr DWORD ZQV_INIT_FIELD_A_FIXED = 0x100;
// Field order overrides: field A on the even rows, on the odd rows, or the
// fields read as progressive frames.
constexpr DWORD ZQV_INTERLACE_A_EVEN = 0x200;
constexpr DWORD ZQV_INTERLACE_A_ODD = 0x400;
constexpr DWORD ZQV_INTERLACE_NONE = 0x8000;
