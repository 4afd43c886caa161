// The skin bitmaps of the mixer's control library: Windows bitmap files read
// into device-independent bitmaps, kept in named lists so that each file is
// read once, and off-screen device bitmaps the painters use as caches.
#pragma once

#include "core/List.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win32/GlobalMemory.h"

#include <cstdint>

// NSMBitmap::kind
constexpr int32_t kBitmapEmpty = 0;       // empty or failed
constexpr int32_t kBitmapFile = 1;        // a DIB read from a file
constexpr int32_t kBitmapTransparent = 2; // a DIB drawn without its key colour
constexpr int32_t kBitmapOffscreen = 3;   // an off-screen device bitmap
constexpr int32_t kBitmapStretchAnd = 4;  // a DIB drawn stretched and combined by SRCAND

constexpr COLORREF kDefaultKeyColour = 0xFF00FF;

struct NSMBitmap : ListNode {
    int32_t kind;
    int32_t tag;    // the caller's value at the first request (the knob bitmaps: 1 to 6)
    char name[260]; // as requested, without folder; empty for off-screen bitmaps
    HPALETTE palette;
    HGLOBAL dib; // info header, colour table and pixel rows in one block
    HBITMAP deviceBitmap;
    HGLOBAL header;       // info header and colour table as read first
    HBITMAP unscaledCopy; // the DIB as a 32-bit bitmap, made at its first unscaled opaque drawing
    HBITMAP keyedCopy;    // the same with the key colour's pixels at alpha 0, for transparent drawing
    COLORREF keyedColour; // the key colour the keyed copy was made for
    int16_t backgroundMode;
    int32_t width, height;
    COLORREF keyColour;
};

struct NSMBitmapList {
    ListHeader list;
    LONG count;
    char searchPath[260]; // folders separated by ';'
};

void NSMInitBitmapList(NSMBitmapList* list, const char* searchPath);
// The record of that exact name, else the file of the first folder of the
// search path that holds it, loaded into a new record (kept even when the
// load fails); null when no folder holds it.
NSMBitmap* NSMFindOrLoadBitmap(NSMBitmapList* list, const char* name, int32_t tag);
// The knob bitmaps and the other skin files of the console.
NSMBitmapList& GetSkinBitmapList();
NSMBitmap* NSMGetSkinBitmap(const char* name, int32_t tag);

// kBitmapFile, or kBitmapEmpty when the file is not a DIB this reads.
int32_t NSMLoadBitmapFile(NSMBitmap* bitmap, const char* path);
void NSMFreeBitmap(NSMBitmap* bitmap);
void NSMDeleteBitmap(NSMBitmapList* list, NSMBitmap* bitmap);
void NSMFreeBitmapList(NSMBitmapList* list);
NSMBitmap* NSMCreateOffscreenBitmap(NSMBitmapList* list, HDC dc, int32_t width, int32_t height);
// A file bitmap becomes transparent; a key colour of -1 keeps the old one.
void NSMSetBitmapTransparency(NSMBitmap* bitmap, COLORREF keyColour);

// A 24-bit header for the size and its pixel memory (DebugAlloc); null when
// the size is not positive.
void* NSMInitDIB24(BITMAPINFOHEADER* header, int32_t width, int32_t height);
void NSMInitDIB24HeaderForRect(const RECT* rect, BITMAPINFOHEADER* header);
// ((bit count x width + 31) / 32) x 4
int64_t NSMDIBRowSize(const BITMAPINFOHEADER* header);

// The colour-table entries of an info or core header.
uint32_t NSMDIBNumColors(const void* header);
uint32_t NSMDIBColorTableSize(const void* header);
// The info header of a block, with its image size and colour count filled.
void NSMGetDIBInfo(HGLOBAL block, BITMAPINFOHEADER* header);
HPALETTE NSMCreateDIBPalette(const BITMAPINFO* info);
HPALETTE NSMCreateDIBBlockPalette(HGLOBAL block);
// The header block of a file (info header and colour table); null when the
// file holds no DIB whose sizes fit in it.
HGLOBAL NSMReadDIBHeaderOfFile(const char* path);
// The whole DIB of a file in one block; null on any failure.
HGLOBAL NSMReadDIBFile(const char* path);
