// The 64-bit RIFF chunk layer under the ZQV container: chunks whose sizes
// are 64 bits wide, so that one file may exceed 4 GB, on a file handle.
//
// Three kinds of chunk, told apart by the id alone: lists ("ZQRIFF64",
// "ZQLIST64", "ZQLIST32"; 24-byte header with an 8-character type), plain
// chunks (any other 8-character id; 16-byte header) and short chunks
// (4-character id and 32-bit size; 8-byte header; only inside "ZQLIST32").
// Sizes count the bytes behind the header; there is no padding. The layer
// keeps no state: every call works on the handle's file pointer and on a
// descriptor the caller owns.
#pragma once

#include "platform/win32/Types.h"

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "chunk headers are written straight from descriptors");

constexpr int R64_CHUNK_HEADER = 16;
constexpr int R64_LIST_HEADER = 24;
constexpr int R32_CHUNK_HEADER = 8;

// Each begins with its on-disk header, so headers are read into and written
// from the descriptor directly.
struct R64ChunkDesc {
    char id[8];
    uint64_t size;
    int64_t offset; // of the header in the file
};

struct R64ListDesc {
    char id[8];
    uint64_t size;
    char type[8]; // zero for a plain chunk
    int64_t offset;
};

struct R32ChunkDesc {
    char id[4];
    uint32_t size;
    BYTE firstData[4]; // read by R32Descend; unused when writing
    int64_t offset;
};

// True for the three list ids.
bool R64IsListId(const char* id);

// ---- writing

// Writes a plain chunk's header (size 0) at the file pointer. Uses *desc when
// set, else a new descriptor, which is stored in *desc only on success.
bool R64CreateChunk(HANDLE file, R64ChunkDesc** desc, const char* id);
// Patches the size of a chunk whose data ends at the file pointer; false
// (and nothing written) when no data follows the header.
bool R64CloseChunk(HANDLE file, R64ChunkDesc* desc);
bool R64CreateList(HANDLE file, R64ListDesc** desc, const char* id, const char* type);
bool R64CloseList(HANDLE file, R64ListDesc* desc);
// A short chunk's header carries its final size; exactly `size` bytes
// follow it.
bool R32CreateChunk(HANDLE file, R32ChunkDesc** desc, const char* id, uint32_t size);

bool R64InitChunkDesc(R64ChunkDesc* desc, const char* id, uint64_t size, int64_t offset);
bool R64InitListDesc(R64ListDesc* desc, const char* id, uint64_t size, const char* type, int64_t offset);
bool R32InitChunkDesc(R32ChunkDesc* desc, const char* id, uint32_t size, int64_t offset);

template <class Desc>
void R64FreeDesc(Desc** desc)
{
    delete *desc;
    *desc = nullptr;
}

// ---- reading

// Reads the next header: the file's first chunk without a parent, the
// parent's first child for a fresh descriptor (offset 0), else the sibling
// behind `chunk`. Leaves the file pointer at a list's first child or a plain
// chunk's first data byte. False at the parent's end or the file's end.
bool R64Descend(HANDLE file, R64ListDesc* chunk, const R64ListDesc* parent);
// Moves to the chunk's end; past the file's end it stops there with
// ERROR_HANDLE_EOF and fails.
bool R64Ascend(HANDLE file, const R64ListDesc* chunk);

// The root list at offset 0 when it is "ZQRIFF64" of `type`; the caller
// deletes the result.
R64ListDesc* R64FindRiff(HANDLE file, const char* type);
// The first child list of `parent` behind `startAfter` (null: from the
// first child) with this id and type.
R64ListDesc* R64FindList(HANDLE file, const R64ListDesc* parent, const R64ListDesc* startAfter, const char* id,
                         const char* type);
R64ListDesc* R64FindList64(HANDLE file, const R64ListDesc* parent, const char* type);
R64ListDesc* R64FindList32(HANDLE file, const R64ListDesc* parent, const char* type);
// The first child chunk behind `startAfter` with this id; the file pointer
// is then at its first data byte.
R64ChunkDesc* R64FindChunkAfter(HANDLE file, const R64ListDesc* parent, const R64ChunkDesc* startAfter, const char* id);
R64ChunkDesc* R64FindChunk(HANDLE file, const R64ListDesc* parent, const char* id);

bool R32Descend(HANDLE file, R32ChunkDesc* chunk, const R64ListDesc* parent);
bool R32Ascend(HANDLE file, const R32ChunkDesc* chunk);

// The new position, or -1.
int64_t R64Seek(HANDLE file, int64_t position, DWORD method);
// The size of a file by name, or -1.
int64_t R64GetFileSize(const char* path);
// True when all n bytes were written.
bool WriteAll(HANDLE file, const void* data, DWORD n);
