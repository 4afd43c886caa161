/*
 * Walks the chunks of an open RIFF file by absolute 64-bit offsets and writes new chunks.
 * EnterChunkAt is the single step behind FindChunk and the header's WalkChunks: it seeks, reads a
 * header and checks the bounds, and NextChunkOffset then gives the next position, so it does not
 * matter where a caller left the file. On the writing side CreateChunk puts down a header, and
 * mmioAscend completes it after the data, given the same MMCKINFO.
 */
#include "platform/mmio/RiffChunks.h"

#include <algorithm>
#include <cstring>

namespace {

bool HasType(const MMCKINFO& ck) { return ck.ckid == FOURCC_RIFF || ck.ckid == FOURCC_LIST; }

ChunkStep Damaged(ChunkDamage* damage, ChunkDamage::Fault fault, ULONGLONG position, FOURCC ckid = 0)
{
    if (damage)
        *damage = ChunkDamage{fault, position, ckid};
    return ChunkStep::Damaged;
}

MMRESULT CreateChunk(HMMIO file, MMCKINFO* ck, FOURCC id, FOURCC type, UINT flags)
{
    *ck = MMCKINFO{};
    ck->ckid = id;
    ck->fccType = type;
    return mmioCreateChunk(file, ck, flags);
}

} // namespace

ULONGLONG FirstSubChunkOffset(const MMCKINFO& parent) { return parent.dwDataOffset + (HasType(parent) ? 4 : 0); }

// The sum is 64-bit, so a large cksize does not wrap it. Data at 20 with cksize 5 gives 26: five
// bytes and one pad byte.
ULONGLONG NextChunkOffset(const MMCKINFO& ck) { return ck.dwDataOffset + ck.cksize + (ck.cksize & 1); }

ChunkStep EnterChunkAt(HMMIO file, const MMCKINFO& parent, ULONGLONG position, ChunkBounds bounds, MMCKINFO* ck,
                       ChunkDamage* damage)
{
    const ULONGLONG end = parent.dwDataOffset + parent.cksize;
    // A header takes 8 bytes, so a shorter remainder is the end and not damage. With the parent's
    // data at 8 and cksize 100 the end is 108: a header at 100 still fits, one at 101 does not.
    if (position + 8 > end)
        return ChunkStep::End;
    if (mmioSeek64(file, static_cast<LONGLONG>(position), SEEK_SET) != static_cast<LONGLONG>(position))
        return Damaged(damage, ChunkDamage::CannotSeek, position);
    *ck = MMCKINFO{};
    if (mmioDescend(file, ck, &parent, 0) != MMSYSERR_NOERROR)
        return Damaged(damage, ChunkDamage::BadHeader, position);
    if (bounds == ChunkBounds::Checked && ck->dwDataOffset + ck->cksize > end)
        return Damaged(damage, ChunkDamage::RunsPastParent, position, ck->ckid);
    return ChunkStep::Entered;
}

bool FindRiffForm(HMMIO file, FOURCC type, MMCKINFO* form)
{
    if (mmioSeek64(file, 0, SEEK_SET) != 0)
        return false;
    *form = MMCKINFO{};
    form->fccType = type;
    return mmioDescend(file, form, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR;
}

bool FindChunk(HMMIO file, const MMCKINFO& parent, FOURCC id, MMCKINFO* ck, ULONGLONG from)
{
    for (ULONGLONG position = std::max(from, FirstSubChunkOffset(parent));;) {
        if (EnterChunkAt(file, parent, position, ChunkBounds::Lenient, ck, nullptr) != ChunkStep::Entered)
            return false;
        if (ck->ckid == id)
            return true;
        // After a chunk that overruns its parent this position lies beyond the end, so the next
        // step answers End and the search fails.
        position = NextChunkOffset(*ck);
    }
}

bool SeekChunkData(HMMIO file, const MMCKINFO& ck)
{
    return mmioSeek64(file, static_cast<LONGLONG>(ck.dwDataOffset), SEEK_SET) == static_cast<LONGLONG>(ck.dwDataOffset);
}

LONG ChunkReadLength(const MMCKINFO& ck, LONG size)
{
    return static_cast<LONG>(std::min<ULONGLONG>(ck.cksize, static_cast<ULONGLONG>(std::max<LONG>(size, 0))));
}

MMRESULT ReadChunkData(HMMIO file, const MMCKINFO& ck, void* bytes, LONG size)
{
    if (!SeekChunkData(file, ck))
        return MMIOERR_CANNOTSEEK;
    const LONG n = ChunkReadLength(ck, size);
    return mmioRead(file, bytes, n) == n ? MMSYSERR_NOERROR : MMIOERR_CANNOTREAD;
}

std::string FourCCText(FOURCC id)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        // The first character sits in the lowest byte. Bytes from 128 up become '?' whether char
        // is signed or not.
        const char c = static_cast<char>(id >> (8 * i));
        text[i] = c >= 32 && c < 127 ? c : '?';
    }
    return text;
}

MMRESULT WriteChunk(HMMIO file, FOURCC id, const void* data, LONG size)
{
    MMCKINFO ck;
    if (MMRESULT rc = CreateChunk(file, &ck, id, 0, 0))
        return rc;
    // With size 0 the data pointer is not used and the chunk has no data bytes.
    if (size > 0 && mmioWrite(file, data, size) != size)
        return MMIOERR_CANNOTWRITE;
    return mmioAscend(file, &ck, 0);
}

MMRESULT WriteStringChunk(HMMIO file, FOURCC id, const char* text)
{
    if (!text || !*text)
        return MMSYSERR_NOERROR;
    return WriteChunk(file, id, text, static_cast<LONG>(std::strlen(text) + 1));
}

MMRESULT BeginChunk(HMMIO file, MMCKINFO* ck, FOURCC id) { return CreateChunk(file, ck, id, 0, 0); }

MMRESULT BeginListChunk(HMMIO file, MMCKINFO* list, FOURCC type)
{
    // The id is passed as 0 because the flag makes mmioCreateChunk write a LIST header; only the
    // type is the caller's.
    return CreateChunk(file, list, 0, type, MMIO_CREATELIST);
}

MMRESULT BeginRiffForm(HMMIO file, MMCKINFO* form, FOURCC type)
{
    return CreateChunk(file, form, 0, type, MMIO_CREATERIFF);
}
