// The RIFF chunk walk and chunk writing that every reader and writer of
// RIFF files (project files, wave files, compressed audio) goes through.
// One result convention: writes and reads answer MMSYSERR_NOERROR or the
// failing MMIOERR code, as the mmio calls do; a walk answers how it ended.
#pragma once

#include "platform/mmio/Mmio.h"

#include <string>
#include <utility>

// ---- walking ----------------------------------------------------------------

enum class ChunkWalk {
    Done,    // every sub-chunk was visited
    Stopped, // the visitor asked to stop
    Damaged, // a chunk header could not be read or a chunk runs past its parent
};

// Whether a sub-chunk must lie inside its parent. Lenient still visits a
// chunk that claims more than its parent holds (wave files whose data chunk
// was cut short); the walk ends after it.
enum class ChunkBounds { Checked, Lenient };

// Where and why a walk found the file damaged, for the caller's report.
struct ChunkDamage {
    enum Fault { CannotSeek, BadHeader, RunsPastParent } fault = BadHeader;
    ULONGLONG position = 0; // of the chunk header
    FOURCC ckid = 0;        // of the chunk that runs past its parent
};

// Where the first sub-chunk of `parent` starts: behind the type of a RIFF or
// LIST chunk, at the data of any other.
ULONGLONG FirstSubChunkOffset(const MMCKINFO& parent);
// Where the chunk after `ck` starts: behind its data and pad byte.
ULONGLONG NextChunkOffset(const MMCKINFO& ck);

enum class ChunkStep { Entered, End, Damaged };
// Enters the chunk whose header is at `position` inside `parent`; the file is
// left at its data (behind the type of a RIFF or LIST).
ChunkStep EnterChunkAt(HMMIO file, const MMCKINFO& parent, ULONGLONG position, ChunkBounds bounds, MMCKINFO* ck,
                       ChunkDamage* damage);

// Calls visit(const MMCKINFO&) -> bool for each sub-chunk of `parent` in file
// order, the file at that chunk's data; the visitor may read or seek freely
// and returns false to stop. `damage` (optional) tells what ended a Damaged
// walk.
template <class Visit>
ChunkWalk WalkChunks(HMMIO file, const MMCKINFO& parent, Visit visit, ChunkBounds bounds = ChunkBounds::Checked,
                     ChunkDamage* damage = nullptr)
{
    for (ULONGLONG position = FirstSubChunkOffset(parent);;) {
        MMCKINFO ck{};
        switch (EnterChunkAt(file, parent, position, bounds, &ck, damage)) {
        case ChunkStep::End: return ChunkWalk::Done;
        case ChunkStep::Damaged: return ChunkWalk::Damaged;
        case ChunkStep::Entered: break;
        }
        if (!visit(std::as_const(ck)))
            return ChunkWalk::Stopped;
        position = NextChunkOffset(ck);
    }
}

// Finds the RIFF form of `type` at the start of the file. False when the
// file does not start with one.
[[nodiscard]] bool FindRiffForm(HMMIO file, FOURCC type, MMCKINFO* form);
// Finds the first sub-chunk `id` of `parent` whose header lies at or after
// `from` (0: from the first sub-chunk); the file is left at its data. As in a
// Lenient walk, a chunk that runs past its parent is still found.
[[nodiscard]] bool FindChunk(HMMIO file, const MMCKINFO& parent, FOURCC id, MMCKINFO* ck, ULONGLONG from = 0);

// ---- reading ----------------------------------------------------------------

// What a reader of one kind of chunk made of the chunk it was handed.
enum class ChunkRead {
    Applied, // the chunk was this reader's and was applied
    NotMine, // not this reader's kind: the caller handles or skips it
    Damaged, // a short or invalid read; the caller stops with failure
};

// Puts the file at the chunk's first data byte (for a RIFF or LIST, its type).
[[nodiscard]] bool SeekChunkData(HMMIO file, const MMCKINFO& ck);
// How many bytes a read of at most `size` bytes gets from the chunk's data.
LONG ChunkReadLength(const MMCKINFO& ck, LONG size);
// Reads min(chunk size, size) bytes from the start of the chunk's data over
// `bytes`, so a short chunk leaves the rest as the caller filled it.
[[nodiscard]] MMRESULT ReadChunkData(HMMIO file, const MMCKINFO& ck, void* bytes, LONG size);

// The chunk id as text for logs; bytes that are not printable show as '?'.
std::string FourCCText(FOURCC id);

// ---- writing ----------------------------------------------------------------

// Writes one whole chunk: header, `size` bytes of data, the pad byte when
// `size` is odd.
[[nodiscard]] MMRESULT WriteChunk(HMMIO file, FOURCC id, const void* data, LONG size);
// Writes a chunk holding `text` and its terminating zero; an empty or null
// text writes no chunk.
[[nodiscard]] MMRESULT WriteStringChunk(HMMIO file, FOURCC id, const char* text);
// Start a chunk whose data the caller writes next; mmioAscend finishes it
// with its true size and pad byte.
[[nodiscard]] MMRESULT BeginChunk(HMMIO file, MMCKINFO* ck, FOURCC id);
[[nodiscard]] MMRESULT BeginListChunk(HMMIO file, MMCKINFO* list, FOURCC type);
[[nodiscard]] MMRESULT BeginRiffForm(HMMIO file, MMCKINFO* form, FOURCC type);

// Writes body() -> MMRESULT inside a chunk begun by `begin` (a RIFF form or
// LIST of `type`) and closes it (its size fixed) when body succeeded; the
// first failing code otherwise.
template <class Body>
[[nodiscard]] MMRESULT InChunkScope(HMMIO file, MMRESULT (*begin)(HMMIO, MMCKINFO*, FOURCC), FOURCC type, Body body)
{
    MMCKINFO ck;
    MMRESULT rc = begin(file, &ck, type);
    if (!rc)
        rc = body();
    return rc ? rc : mmioAscend(file, &ck, 0);
}
template <class Body>
[[nodiscard]] MMRESULT InRiffForm(HMMIO file, FOURCC type, Body body)
{
    return InChunkScope(file, BeginRiffForm, type, body);
}
template <class Body>
[[nodiscard]] MMRESULT InListChunk(HMMIO file, FOURCC type, Body body)
{
    return InChunkScope(file, BeginListChunk, type, body);
}
