/*
 * Reads and writes a tree of chunks: 64-bit chunks and lists with eight-byte ids, and 32-bit
 * chunks with four-byte ids. A 64-bit header is first written with size zero; closing it measures
 * the payload from the file position and rewrites the header in place. Reading descends to put the
 * position behind a chunk's header and ascends to skip its payload, and the find functions loop
 * over that pair. The handle's file position is shared by all of these calls, while each
 * descriptor keeps the absolute offset of its own header. Descriptors that the find functions
 * return are allocated with new and belong to the caller.
 */
#include "import/Riff64.h"

#include "core/Logger.h"
#include "platform/mmio/Files.h"
#include "platform/win32/Errors.h"

#include <cstring>
#include <limits>

namespace {

// Larger than any file size, so SeekWithinFile and SeekExactly both refuse it as a target.
constexpr uint64_t kBeyond = std::numeric_limits<uint64_t>::max();

bool SameId(const char* a, const char* b, size_t n) { return std::memcmp(a, b, n) == 0; }

int HeaderSizeOf(const char* id) { return R64IsListId(id) ? R64_LIST_HEADER : R64_CHUNK_HEADER; }

// offset + header + size, or kBeyond when a crafted size would wrap: a walk
// then meets the file's end instead of going backwards or round in a loop.
uint64_t EndOf(int64_t offset, int header, uint64_t size)
{
    if (offset < 0)
        return kBeyond;
    const uint64_t start = uint64_t(offset) + uint64_t(header);
    // Compares by subtraction because the sum itself could wrap. With start 124 and size 2^64 -
    // 100, only 2^64 - 125 is left, so the result is kBeyond and not 24.
    return size > kBeyond - start ? kBeyond : start + size;
}

// The stored size leaves out the header, and a list's header also holds its type, so the id
// decides how much to add.
uint64_t EndOf(const R64ListDesc& chunk) { return EndOf(chunk.offset, HeaderSizeOf(chunk.id), chunk.size); }

int64_t Position(HANDLE file) { return R64Seek(file, 0, FILE_CURRENT); }

bool SeekExactly(HANDLE file, uint64_t target)
{
    // The range check comes before the cast, since a larger value would turn into a negative
    // offset.
    return target <= uint64_t(std::numeric_limits<int64_t>::max()) &&
           R64Seek(file, int64_t(target), FILE_BEGIN) == int64_t(target);
}

// Seeks to a target inside the file; a target beyond its end (a truncated
// or still growing file) stops at the end with ERROR_HANDLE_EOF.
bool SeekWithinFile(HANDLE file, uint64_t target)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size))
        return false;
    // A target exactly at the end is accepted; the next header read then fails for lack of bytes.
    if (target > uint64_t(size.QuadPart)) {
        SetLastError(ERROR_HANDLE_EOF);
        R64Seek(file, 0, FILE_END);
        return false;
    }
    return SeekExactly(file, target);
}

bool ReadExactly(HANDLE file, void* into, DWORD count)
{
    DWORD done = 0;
    // ReadFile reports success at the end of the file with fewer bytes or none, so the count must
    // be compared too.
    return ReadFile(file, into, count, &done, nullptr) && done == count;
}

bool WriteExactly(HANDLE file, const void* from, DWORD count)
{
    DWORD done = 0;
    return WriteFile(file, from, count, &done, nullptr) && done == count;
}

// Fills a descriptor for the current position and writes its first headerSize bytes as the header,
// so the structure's leading fields must match the file layout. A null *desc asks for a new
// descriptor, which is handed over only on success; one supplied by the caller is never freed
// here.
template <class Desc, class Init>
bool CreateWithHeader(HANDLE file, Desc** desc, int headerSize, Init init)
{
    if (!desc)
        return false;
    const bool own = *desc == nullptr;
    Desc* d = own ? new Desc{} : *desc;
    init(d, Position(file));
    if (d->offset < 0 || !WriteExactly(file, d, DWORD(headerSize))) {
        if (own)
            delete d;
        return false;
    }
    *desc = d;
    return true;
}

// Expects the file position at the end of the payload, as that is what the size is measured from.
template <class Desc>
bool CloseWithHeader(HANDLE file, Desc* desc, int headerSize)
{
    if (!desc)
        return false;
    const int64_t end = Position(file);
    // An empty payload returns false too, and the header in the file stays as it was created.
    if (end <= desc->offset + headerSize)
        return false;
    desc->size = uint64_t(end - desc->offset - headerSize);
    // Goes back to the end after rewriting the header, so that the next chunk is appended and an
    // enclosing list can be measured in turn.
    return SeekExactly(file, uint64_t(desc->offset)) && WriteExactly(file, desc, DWORD(headerSize)) &&
           SeekExactly(file, uint64_t(end));
}

} // namespace

bool R64IsListId(const char* id)
{
    return SameId(id, "ZQRIFF64", 8) || SameId(id, "ZQLIST64", 8) || SameId(id, "ZQLIST32", 8);
}

bool R64InitChunkDesc(R64ChunkDesc* desc, const char* id, uint64_t size, int64_t offset)
{
    if (!desc)
        return false;
    std::memcpy(desc->id, id, 8);
    desc->size = size;
    desc->offset = offset;
    return true;
}

bool R64InitListDesc(R64ListDesc* desc, const char* id, uint64_t size, const char* type, int64_t offset)
{
    if (!desc)
        return false;
    *desc = R64ListDesc{};
    std::memcpy(desc->id, id, 8);
    desc->size = size;
    // Without a type the field stays zero from the reset above.
    if (type)
        std::memcpy(desc->type, type, 8);
    desc->offset = offset;
    return true;
}

bool R32InitChunkDesc(R32ChunkDesc* desc, const char* id, uint32_t size, int64_t offset)
{
    if (!desc)
        return false;
    *desc = R32ChunkDesc{};
    std::memcpy(desc->id, id, 4);
    desc->size = size;
    desc->offset = offset;
    return true;
}

bool R64CreateChunk(HANDLE file, R64ChunkDesc** desc, const char* id)
{
    return CreateWithHeader(file, desc, R64_CHUNK_HEADER,
                            [&](R64ChunkDesc* d, int64_t at) { R64InitChunkDesc(d, id, 0, at); });
}

bool R64CloseChunk(HANDLE file, R64ChunkDesc* desc) { return CloseWithHeader(file, desc, R64_CHUNK_HEADER); }

bool R64CreateList(HANDLE file, R64ListDesc** desc, const char* id, const char* type)
{
    return CreateWithHeader(file, desc, R64_LIST_HEADER,
                            [&](R64ListDesc* d, int64_t at) { R64InitListDesc(d, id, 0, type, at); });
}

bool R64CloseList(HANDLE file, R64ListDesc* desc) { return CloseWithHeader(file, desc, R64_LIST_HEADER); }

// The size goes into the header right away and no closing step rewrites it, so the caller must
// know it beforehand.
bool R32CreateChunk(HANDLE file, R32ChunkDesc** desc, const char* id, uint32_t size)
{
    return CreateWithHeader(file, desc, R32_CHUNK_HEADER,
                            [&](R32ChunkDesc* d, int64_t at) { R32InitChunkDesc(d, id, size, at); });
}

// Without a parent this reads the header at the file start. With one, a chunk whose offset is 0
// means the first child, and any other offset means the sibling behind that chunk. Zero can serve
// as the mark because a child always lies behind its parent's header.
bool R64Descend(HANDLE file, R64ListDesc* chunk, const R64ListDesc* parent)
{
    if (!chunk)
        return false;
    if (!parent) {
        if (R64Seek(file, 0, FILE_BEGIN) != 0)
            return false;
    } else {
        uint64_t target = EndOf(parent->offset, 0, R64_LIST_HEADER);
        if (chunk->offset != 0) {
            target = EndOf(*chunk);
            // No sibling is left once the chunk ends at or behind its parent's end; sizes that
            // overflow to kBeyond stop here as well.
            if (target >= EndOf(*parent))
                return false;
        }
        if (!SeekWithinFile(file, target))
            return false;
    }
    chunk->offset = Position(file);
    // Reads the longer list header before the id is known. The offset is stored first, as the
    // header bytes overwrite the start of the descriptor.
    if (chunk->offset < 0 || !ReadExactly(file, chunk, R64_LIST_HEADER)) {
        TracePrintf("%s(%ld) R64Descend:  ERROR failed to read riff chunk (GetLastError() = %u)\n", __FILE__,
                    long(__LINE__), unsigned(GetLastError()));
        return false;
    }
    if (R64IsListId(chunk->id))
        return true;
    // For a plain chunk the bytes read as a type are already payload, so they are cleared and the
    // position steps back to the payload's start.
    std::memset(chunk->type, 0, sizeof chunk->type);
    return R64Seek(file, -(R64_LIST_HEADER - R64_CHUNK_HEADER), FILE_CURRENT) >= 0;
}

// Works from the descriptor alone, so the caller may have read any part of the payload before.
bool R64Ascend(HANDLE file, const R64ListDesc* chunk) { return chunk && SeekWithinFile(file, EndOf(*chunk)); }

R64ListDesc* R64FindRiff(HANDLE file, const char* type)
{
    if (!file || file == INVALID_HANDLE_VALUE)
        return nullptr;
    auto* root = new R64ListDesc{};
    if (R64Descend(file, root, nullptr) && SameId(root->id, "ZQRIFF64", 8) && SameId(root->type, type, 8))
        return root;
    delete root;
    return nullptr;
}

namespace {

// Walks the children of `parent` behind the chunk in `walk` (a fresh one:
// from the first child) until `matches` holds.
template <class Matches>
bool FindChild(HANDLE file, const R64ListDesc* parent, R64ListDesc* walk, Matches matches)
{
    if (!file || file == INVALID_HANDLE_VALUE || !parent)
        return false;
    // Each round moves on by at least a header, even for size zero, so the walk ends. On a match
    // the position is left behind the header of the found chunk.
    while (R64Descend(file, walk, parent)) {
        if (matches(*walk))
            return true;
        // Descend finds the next sibling by itself; this seek ends the walk at a chunk that
        // reaches beyond the file.
        if (!R64Ascend(file, walk))
            return false;
    }
    return false;
}

} // namespace

R64ListDesc* R64FindList(HANDLE file, const R64ListDesc* parent, const R64ListDesc* startAfter, const char* id,
                         const char* type)
{
    // Walks on a copy, so the caller's startAfter stays unchanged; it must be a child of the same
    // parent.
    R64ListDesc walk = startAfter ? *startAfter : R64ListDesc{};
    if (!FindChild(file, parent, &walk,
                   [&](const R64ListDesc& c) { return SameId(c.id, id, 8) && SameId(c.type, type, 8); }))
        return nullptr;
    return new R64ListDesc(walk);
}

R64ListDesc* R64FindList64(HANDLE file, const R64ListDesc* parent, const char* type)
{
    return R64FindList(file, parent, nullptr, "ZQLIST64", type);
}

R64ListDesc* R64FindList32(HANDLE file, const R64ListDesc* parent, const char* type)
{
    return R64FindList(file, parent, nullptr, "ZQLIST32", type);
}

R64ChunkDesc* R64FindChunkAfter(HANDLE file, const R64ListDesc* parent, const R64ChunkDesc* startAfter, const char* id)
{
    // The walk needs a list descriptor, so the chunk is widened to one here and narrowed again for
    // the result.
    R64ListDesc walk{};
    if (startAfter)
        R64InitListDesc(&walk, startAfter->id, startAfter->size, nullptr, startAfter->offset);
    if (!FindChild(file, parent, &walk, [&](const R64ListDesc& c) { return SameId(c.id, id, 8); }))
        return nullptr;
    auto* found = new R64ChunkDesc{};
    R64InitChunkDesc(found, walk.id, walk.size, walk.offset);
    return found;
}

R64ChunkDesc* R64FindChunk(HANDLE file, const R64ListDesc* parent, const char* id)
{
    return R64FindChunkAfter(file, parent, nullptr, id);
}

// Steps through 32-bit chunks inside a 64-bit list, by the same offset rule as R64Descend. Without
// a parent it reads at the file start, whatever the chunk holds.
bool R32Descend(HANDLE file, R32ChunkDesc* chunk, const R64ListDesc* parent)
{
    if (!chunk)
        return false;
    uint64_t target = 0;
    if (parent) {
        target = EndOf(parent->offset, 0, R64_LIST_HEADER);
        if (chunk->offset != 0) {
            target = EndOf(chunk->offset, R32_CHUNK_HEADER, chunk->size);
            if (target >= EndOf(*parent))
                return false;
        }
    }
    if (!SeekWithinFile(file, target))
        return false;
    chunk->offset = Position(file);
    // Reads the first payload bytes along with the header as a preview, then steps back so that
    // the payload can still be read whole.
    constexpr DWORD kRead = R32_CHUNK_HEADER + sizeof chunk->firstData;
    return chunk->offset >= 0 && ReadExactly(file, chunk, kRead) &&
           R64Seek(file, -int64_t(sizeof chunk->firstData), FILE_CURRENT) >= 0;
}

bool R32Ascend(HANDLE file, const R32ChunkDesc* chunk)
{
    return chunk && SeekWithinFile(file, EndOf(chunk->offset, R32_CHUNK_HEADER, chunk->size));
}

// Returns the new absolute position, or -1 on failure, which the callers detect as a negative
// offset.
int64_t R64Seek(HANDLE file, int64_t position, DWORD method)
{
    LARGE_INTEGER distance{}, now{};
    distance.QuadPart = position;
    return SetFilePointerEx(file, distance, &now, method) ? now.QuadPart : -1;
}

// Returns -1 when the file can't be opened, which includes a file another handle has open for
// writing; an empty file gives 0.
int64_t R64GetFileSize(const char* path)
{
    HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    LARGE_INTEGER size{};
    const bool known = GetFileSizeEx(file, &size);
    CloseHandle(file);
    return known ? size.QuadPart : -1;
}

bool WriteAll(HANDLE file, const void* data, DWORD n)
{
    DWORD done = 0;
    return WriteFile(file, data, n, &done, nullptr) && done == n;
}
