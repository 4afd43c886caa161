// Multimedia file I/O with the Windows call forms: open, read, write and seek
// on a file handle, and the RIFF chunk walk (descend, ascend, create chunk).
// Positions are 64-bit inside; RIFF sizes are 32-bit. A handle opened with
// MMIO_ALLOCBUF buffers a window of 64 KiB of the file, as the Windows handles
// do: a write reaches the file when the window moves on, on mmioFlush or on
// mmioClose, and a refusal of the file (a full disk) is answered there
// (MMIOERR_CANNOTWRITE). Without it a write is in the file (the page cache)
// when the call returns.
#pragma once

#include "platform/win32/Types.h"

#include <cstdio> // SEEK_SET, SEEK_CUR, SEEK_END

struct MmioHandle;
using HMMIO = MmioHandle*;
using FOURCC = DWORD;
using MMRESULT = UINT;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d)
{
    return static_cast<FOURCC>(static_cast<BYTE>(a)) | (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) | (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24);
}

constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');

// mmioOpen flags. Share modes are accepted for the call form; POSIX files
// are not locked against other openers.
constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_WRITE = 0x00000001;
constexpr DWORD MMIO_READWRITE = 0x00000002;
constexpr DWORD MMIO_COMPAT = 0x00000000;
constexpr DWORD MMIO_EXCLUSIVE = 0x00000010;
constexpr DWORD MMIO_DENYWRITE = 0x00000020;
constexpr DWORD MMIO_DENYREAD = 0x00000030;
constexpr DWORD MMIO_DENYNONE = 0x00000040;
constexpr DWORD MMIO_CREATE = 0x00001000;
constexpr DWORD MMIO_PARSE = 0x00000100;
constexpr DWORD MMIO_DELETE = 0x00000200;
constexpr DWORD MMIO_EXIST = 0x00004000;
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;
constexpr DWORD MMIO_GETTEMP = 0x00020000;

// Chunk flags (mmioDescend, mmioCreateChunk) and the dirty mark of MMCKINFO.
constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;
constexpr UINT MMIO_CREATERIFF = 0x0020;
constexpr UINT MMIO_CREATELIST = 0x0040;
constexpr DWORD MMIO_DIRTY = 0x10000000;

constexpr UINT MMIO_FHOPEN = 0x0010; // mmioClose: keep the file descriptor open
constexpr UINT MMIO_EMPTYBUF = 0x0010;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMIOERR_BASE = 256;
constexpr MMRESULT MMIOERR_FILENOTFOUND = 257;
constexpr MMRESULT MMIOERR_OUTOFMEMORY = 258;
constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
constexpr MMRESULT MMIOERR_CANNOTCLOSE = 260;
constexpr MMRESULT MMIOERR_CANNOTREAD = 261;
constexpr MMRESULT MMIOERR_CANNOTWRITE = 262;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
constexpr MMRESULT MMIOERR_CANNOTEXPAND = 264;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;
constexpr MMRESULT MMIOERR_UNBUFFERED = 266;
constexpr MMRESULT MMIOERR_PATHNOTFOUND = 267;
constexpr MMRESULT MMIOERR_ACCESSDENIED = 268;
constexpr MMRESULT MMIOERR_SHARINGVIOLATION = 269;
constexpr MMRESULT MMIOERR_NETWORKERROR = 270;
constexpr MMRESULT MMIOERR_TOOMANYOPENFILES = 271;
constexpr MMRESULT MMIOERR_INVALIDFILE = 272;

// Only the fields this layer fills: the error of a failed open and the
// handle of a successful one.
struct MMIOINFO {
    DWORD dwFlags;
    FOURCC fccIOProc;
    UINT wErrorRet;
    HMMIO hmmio;
};
using LPMMIOINFO = MMIOINFO*;

// dwDataOffset is 64-bit so that chunks beyond 4 GB still ascend to the
// right place; cksize keeps the 32 bits of the file format.
struct MMCKINFO {
    FOURCC ckid;
    DWORD cksize;
    FOURCC fccType;
    ULONGLONG dwDataOffset;
    DWORD dwFlags;
};
using LPMMCKINFO = MMCKINFO*;

// Paths may use `\` or `/` and a drive letter of the drive map.
// MMIO_EXIST and MMIO_DELETE return a non-null value (not a handle) on
// success. On failure the result is null, info->wErrorRet holds an MMIOERR
// code and GetLastError() the Windows error.
HMMIO mmioOpen(const char* path, LPMMIOINFO info, DWORD flags);
inline HMMIO mmioOpenA(const char* path, LPMMIOINFO info, DWORD flags) { return mmioOpen(path, info, flags); }
MMRESULT mmioClose(HMMIO h, UINT flags);

// Bytes transferred (fewer at the end of the file), or -1 on an error. A
// partial write counts the bytes that reached the file, or the window of a
// buffered handle (a write larger than the window goes straight to the file).
LONG mmioRead(HMMIO h, void* buffer, LONG count);
LONG mmioWrite(HMMIO h, const void* buffer, LONG count);

// The new position, or -1. mmioSeek fails for positions beyond 32 bits;
// mmioSeek64 reaches the whole file.
LONG mmioSeek(HMMIO h, LONG offset, int origin);
LONGLONG mmioSeek64(HMMIO h, LONGLONG offset, int origin);

MMRESULT mmioFlush(HMMIO h, UINT flags);

// Descends into the next chunk (inside parent when given) or, with a FIND
// flag, into the first one matching ck->ckid / ck->fccType.
MMRESULT mmioDescend(HMMIO h, LPMMCKINFO ck, const MMCKINFO* parent, UINT flags);
// Leaves a chunk: a chunk made by mmioCreateChunk gets its true size written
// and a zero pad byte when that size is odd; the position moves past it.
MMRESULT mmioAscend(HMMIO h, LPMMCKINFO ck, UINT flags);
// Writes a chunk header at the current position (RIFF/LIST with
// MMIO_CREATERIFF/MMIO_CREATELIST, followed by ck->fccType).
MMRESULT mmioCreateChunk(HMMIO h, LPMMCKINFO ck, UINT flags);
