// Global memory blocks: the handles clipboard data and drag data travel in.
// A block is a byte buffer behind a handle; GlobalLock gives its address
// (stable until it is freed or reallocated) and counts the locks.
#pragma once

#include "platform/win32/Types.h"

struct HGLOBAL__ {
    int unused;
};
using HGLOBAL = HGLOBAL__*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Blocks are always zero-filled; a size of 0 makes an empty block.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Keeps the contents up to the smaller size; null when locked or unknown.
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
void* GlobalLock(HGLOBAL block);   // null for an unknown handle
BOOL GlobalUnlock(HGLOBAL block);  // FALSE once no lock is left
SIZE_T GlobalSize(HGLOBAL block);  // 0 for an unknown handle
HGLOBAL GlobalFree(HGLOBAL block); // null on success, the handle when it is unknown
