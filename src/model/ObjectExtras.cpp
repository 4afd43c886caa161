/*
 * Manages the separately allocated data that hangs off a PlayListEntry: text notes, special
 * position, title, effect block, DX chain stream and red-eye regions. Title memory comes from
 * AllocMem and goes back through FreeMem with its size, while the other blocks made here use
 * malloc and free, so the two must not be mixed. Setters that take bytes or text copy the input
 * before they free the old data, so a failed allocation leaves the object as it was.
 * FreeObjectExtras and CopyObjectExtras treat the whole set at once, and a new kind of extra needs
 * a place in both.
 */
#include "model/ObjectExtras.h"

#include "core/Memory.h"
#include "core/RecordFields.h"
#include "model/ModelServices.h"
#include "model/ObjectAudioInfo.h"
#include "model/ProjectFileServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/VideoServices.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

uint8_t* CopyBytes(const void* bytes, size_t size)
{
    // At least one byte is requested, so that a null result means a failed allocation even for
    // size 0.
    auto* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (copy && size)
        std::memcpy(copy, bytes, size);
    return copy;
}

char* CopyText(const char* text, size_t length)
{
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy) {
        std::memcpy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

void FreeTitleText(TitleData* t)
{
    // FreeMem is given the size the text was allocated with, so td_RTFLength must match td_pRTF
    // for as long as the text is held.
    if (t->td_pRTF)
        FreeMem(t->td_pRTF, t->td_RTFLength > 0 ? t->td_RTFLength : 1, CAT_TITLE);
    t->td_pRTF = nullptr;
    t->td_RTFLength = 0;
}

TitleData* CloneTitleData(const TitleData* source)
{
    auto* t = static_cast<TitleData*>(AllocMem(sizeof(TitleData), CAT_TITLE));
    if (!t)
        return nullptr;
    std::memcpy(t, source, sizeof *t);
    // The flat copy has brought over the source's text pointer; it is dropped before the clone
    // gets its own text, or both titles would free the same memory.
    t->td_pRTF = nullptr;
    if (source->td_pRTF && source->td_RTFLength > 0) {
        t->td_pRTF = static_cast<char*>(AllocMem(source->td_RTFLength, CAT_TITLE));
        if (t->td_pRTF)
            std::memcpy(t->td_pRTF, source->td_pRTF, static_cast<size_t>(source->td_RTFLength));
    }
    // A source without text, or a failed text allocation, gives a clone with length 0 rather than
    // a length with nothing behind it.
    if (!t->td_pRTF)
        t->td_RTFLength = 0;
    return t;
}

// The text pointer must begin right after the stored bytes, so that copying TITLE_RECORD_SIZE
// bytes never touches it.
static_assert(offsetof(TitleData, td_pRTF) == TITLE_RECORD_SIZE);

} // namespace

bool SetObjectTextNote(PlayListEntry* o, int index, const char* text, int32_t length)
{
    if (!o || index < 0 || index >= OBJECT_TEXT_NOTES)
        return false;
    // The note ends at the first zero byte or at length, whichever comes first: "ab", a zero and
    // "cd" with length 5 give n = 2. With n = 0 the old note is removed and the call still
    // succeeds.
    size_t n = 0;
    if (text && length > 0) {
        const void* zero = std::memchr(text, 0, static_cast<size_t>(length));
        n = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : static_cast<size_t>(length);
    }
    char* copy = nullptr;
    if (n && !(copy = CopyText(text, n)))
        return false;
    // Freed only after the copy exists, so text may point into the note being replaced.
    std::free(o->ple_TextNotes[index]);
    o->ple_TextNotes[index] = copy;
    return true;
}

const char* GetObjectTextNote(const PlayListEntry* o, int index)
{
    return o && index >= 0 && index < OBJECT_TEXT_NOTES ? o->ple_TextNotes[index] : nullptr;
}

uint8_t* GetObjectSpecialPosition(PlayListEntry* o, bool create)
{
    if (!o)
        return nullptr;
    // The block starts zeroed. Null comes back when there is none and create is false, or when the
    // allocation fails.
    if (!o->ple_SpecialPosition && create)
        o->ple_SpecialPosition = static_cast<uint8_t*>(std::calloc(1, SPECIAL_POSITION_SIZE));
    return o->ple_SpecialPosition;
}

void FreeObjectSpecialPosition(PlayListEntry* o)
{
    if (o) {
        std::free(o->ple_SpecialPosition);
        o->ple_SpecialPosition = nullptr;
    }
}

int CreateTitleData(PlayListEntry* o)
{
    if (!o)
        return 0;
    // An existing title goes first, so if the allocation below fails the object is left without
    // one.
    FreeTitleData(o);
    auto* t = static_cast<TitleData*>(AllocMem(sizeof(TitleData), CAT_TITLE));
    if (!t)
        return 0;
    std::memset(t, 0, sizeof *t);
    // The size of the stored part, not of the struct, which also holds the text pointer.
    t->td_Size = TITLE_RECORD_SIZE;
    // The picture the title is laid out on: 0 without a video monitor.
    MonitorServices& monitor = GetMonitorServices();
    t->td_MonitorHeight = monitor.GetVideoMonitorHeight();
    t->td_MonitorWidth = monitor.GetVideoMonitorWidth();
    t->td_PosX = 0.5f;
    t->td_PosY = 0.5f;
    o->ple_pTitleData = t;
    return 1;
}

void FreeTitleData(PlayListEntry* o)
{
    if (!o || !o->ple_pTitleData)
        return;
    auto* t = static_cast<TitleData*>(o->ple_pTitleData);
    FreeTitleText(t);
    FreeMem(t, sizeof(TitleData), CAT_TITLE);
    o->ple_pTitleData = nullptr;
}

TitleData* GetTitleData(const PlayListEntry* o) { return o ? static_cast<TitleData*>(o->ple_pTitleData) : nullptr; }

const char* GetTitleText(const PlayListEntry* o, int32_t* length)
{
    const TitleData* t = GetTitleData(o);
    const bool has = t && t->td_pRTF && t->td_RTFLength > 0;
    if (length)
        *length = has ? t->td_RTFLength : 0;
    return has ? t->td_pRTF : nullptr;
}

// Needs a title made by CreateTitleData before. Null text or a length of 0 or less empties the
// title. No terminating zero is added, so readers must use the length GetTitleText reports.
bool SetTitleText(PlayListEntry* o, const void* text, int32_t length)
{
    TitleData* t = GetTitleData(o);
    if (!t)
        return false;
    char* copy = nullptr;
    if (text && length > 0) {
        copy = static_cast<char*>(AllocMem(length, CAT_TITLE));
        if (!copy)
            return false;
        std::memcpy(copy, text, static_cast<size_t>(length));
    }
    FreeTitleText(t);
    t->td_pRTF = copy;
    t->td_RTFLength = copy ? length : 0;
    return true;
}

void EncodeTitleRecord(const TitleData& record, uint8_t out[TITLE_RECORD_SIZE])
{
    uint8_t raw[TITLE_RECORD_SIZE];
    std::memcpy(raw, &record, TITLE_RECORD_SIZE);
    // Goes in whole 32-bit words, so TITLE_RECORD_SIZE must be a multiple of 4.
    for (int i = 0; i < TITLE_RECORD_SIZE; i += 4) {
        uint32_t word;
        std::memcpy(&word, raw + i, 4);
        PutU32(out, i, word);
    }
    // The word at offset 4 is written as 0 whatever the record holds there.
    PutU32(out, 4, 0);
}

void DecodeTitleRecord(const uint8_t* bytes, int32_t size, TitleData* record)
{
    if (!bytes || !record)
        return;
    uint8_t stored[TITLE_RECORD_SIZE];
    // The buffer is filled with the record's present values first, so a short input keeps the
    // fields it doesn't reach: with size 8 the first two words are replaced and the rest stay. A
    // longer input is cut at TITLE_RECORD_SIZE, and a negative size counts as 0.
    EncodeTitleRecord(*record, stored);
    const int32_t n = size < TITLE_RECORD_SIZE ? (size > 0 ? size : 0) : TITLE_RECORD_SIZE;
    std::memcpy(stored, bytes, static_cast<size_t>(n));
    char* const text = record->td_pRTF;
    const int32_t textLength = record->td_RTFLength;
    uint8_t host[TITLE_RECORD_SIZE];
    for (int i = 0; i < TITLE_RECORD_SIZE; i += 4) {
        const uint32_t word = GetU32(stored, i);
        std::memcpy(host + i, &word, 4);
    }
    std::memcpy(static_cast<void*>(record), host, TITLE_RECORD_SIZE);
    record->td_pRTF = text;
    // FreeTitleText needs the length of the text in memory, so the decoded one must not replace
    // it. Without held text the decoded length stays, and GetTitleText still answers null and 0.
    if (text)
        record->td_RTFLength = textLength; // the held text keeps its own length
}

void* NewEffectDataBlock(const void* bytes, int32_t size)
{
    // The first four bytes hold the block's own size, so a smaller block can't exist.
    if (size < 4)
        return nullptr;
    uint8_t* block = CopyBytes(bytes, static_cast<size_t>(size));
    if (block && !bytes)
        std::memset(block, 0, static_cast<size_t>(size));
    // Written over the copied bytes, so GetEffectDataBlockSize returns the allocated size whatever
    // the input held there.
    if (block)
        PutU32(static_cast<uint8_t*>(block), 0, static_cast<uint32_t>(size));
    return block;
}

int32_t GetEffectDataBlockSize(const void* block)
{
    return block ? static_cast<int32_t>(GetU32(static_cast<const uint8_t*>(block), 0)) : 0;
}

void FreeEffectDataBlock(void* block) { std::free(block); }

void FreeObjectEffectData(PlayListEntry* o)
{
    if (!o)
        return;
    FreeEffectDataBlock(o->ple_pEffectData);
    o->ple_pEffectData = nullptr;
}

void CopyObjectEffectData(PlayListEntry* target, const PlayListEntry* source)
{
    // The target's old pointer is overwritten, not freed, since after a flat copy of the object it
    // may still be the source's block.
    if (target && source)
        target->ple_pEffectData = source->ple_pEffectData
                                      ? NewEffectDataBlock(source->ple_pEffectData,
                                                           GetEffectDataBlockSize(source->ple_pEffectData))
                                      : nullptr;
}

bool SetObjectDxChainStream(PlayListEntry* o, const void* bytes, int32_t size)
{
    if (!o)
        return false;
    uint8_t* copy = nullptr;
    // Null bytes or a size of 0 or less skip the copy, which clears the stream and returns true.
    if (bytes && size > 0 && !(copy = CopyBytes(bytes, static_cast<size_t>(size))))
        return false;
    FreeObjectDxChainStream(o);
    o->ple_DxChainStream = copy;
    o->ple_DxChainStreamSize = copy ? size : 0;
    return true;
}

void FreeObjectDxChainStream(PlayListEntry* o)
{
    if (o) {
        std::free(o->ple_DxChainStream);
        o->ple_DxChainStream = nullptr;
        o->ple_DxChainStreamSize = 0;
    }
}

void FreeObjectExtras(PlayListEntry* o)
{
    if (!o)
        return;
    for (char*& note : o->ple_TextNotes) {
        std::free(note);
        // Pointers are set to null as they are freed, so that a later free or copy does not meet a
        // stale one.
        note = nullptr;
    }
    FreeObjectSpecialPosition(o);
    FreeObjectDxChainStream(o);
    FreeObjectAudioInfo(o);
    std::free(o->ple_RedEyeRegions);
    o->ple_RedEyeRegions = nullptr;
    o->ple_RedEyeCount = 0;
    FreeTitleData(o);
    GetProjectFileServices().FreeAppliedEffectFiles(o);
    // With a release service set, the effect data is left alone here and ple_pEffectData keeps its
    // value.
    if (!GetVideoServices().ReleaseObjectVideoEffect)
        FreeObjectEffectData(o);
}

// Expects a target that owns none of these extras yet, though its pointers may be flat copies of
// the source's. Most of them are therefore overwritten without being freed; freeing them would
// destroy the source's data.
void CopyObjectExtras(PlayListEntry* target, const PlayListEntry* source)
{
    if (!target || !source || target == source)
        return;
    for (int i = 0; i < OBJECT_TEXT_NOTES; ++i) {
        const char* note = source->ple_TextNotes[i];
        target->ple_TextNotes[i] = note ? CopyText(note, std::strlen(note)) : nullptr;
    }
    target->ple_SpecialPosition = source->ple_SpecialPosition
                                      ? CopyBytes(source->ple_SpecialPosition, SPECIAL_POSITION_SIZE)
                                      : nullptr;
    target->ple_RedEyeRegions = nullptr;
    target->ple_RedEyeCount = 0;
    if (source->ple_RedEyeRegions && source->ple_RedEyeCount > 0) {
        // A region is four doubles, so 3 regions take 3 * 32 = 96 bytes.
        const size_t bytes = sizeof(*source->ple_RedEyeRegions) * static_cast<size_t>(source->ple_RedEyeCount);
        target->ple_RedEyeRegions = reinterpret_cast<double(*)[4]>(CopyBytes(source->ple_RedEyeRegions, bytes));
        // The count follows the pointer: a failed copy leaves 0 regions.
        target->ple_RedEyeCount = target->ple_RedEyeRegions ? source->ple_RedEyeCount : 0;
    }
    CopyObjectAudioInfo(target, source);
    // Must be cleared before SetObjectDxChainStream, which frees what the target holds and would
    // otherwise free the source's stream through a copied pointer.
    target->ple_DxChainStream = nullptr;
    target->ple_DxChainStreamSize = 0;
    if (source->ple_DxChainStream && source->ple_DxChainStreamSize > 0)
        SetObjectDxChainStream(target, source->ple_DxChainStream, source->ple_DxChainStreamSize);
    target->ple_AppliedEffectFiles[0] = target->ple_AppliedEffectFiles[1] = nullptr;
    GetProjectFileServices().CopyAppliedEffectFiles(target, source);
    // Equal pointers mean the title is still shared after a flat copy, so the target gets a clone;
    // a target with a different title, or none, keeps what it has.
    if (target->ple_pTitleData && target->ple_pTitleData == source->ple_pTitleData)
        target->ple_pTitleData = CloneTitleData(static_cast<const TitleData*>(source->ple_pTitleData));
    // Mirrors the test in FreeObjectExtras: with a clone service set, the effect data is not
    // copied here.
    if (!GetVideoServices().CloneObjectVideoEffect)
        CopyObjectEffectData(target, source);
}
