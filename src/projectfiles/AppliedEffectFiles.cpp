/*
 * Keeps, for each of an object's two slots, a record of the effect file applied there, and saves
 * and loads these records as RIFF lists. SetAppliedEffectFile stores the file's effects beside the
 * object's current ones; RemoveAppliedEffectFile hands both to UndoOnPLE to take the file back.
 * The object's slot owns the record, and the record owns its two effect sets through plain
 * pointers, so records are released through FreeRecord. On disk a list holds the name record first
 * and then the sets, and the reader depends on that order.
 */
#include "projectfiles/AppliedEffectFiles.h"

#include "projectfiles/CurveChunks.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/VideoEffects.h"

#include "audio/MixHooks.h"
#include "core/RecordFields.h"
#include "model/ModelServices.h"
#include "model/Queries.h"
#include "platform/mmio/RiffChunks.h"
#include "model/ProjectFileServices.h"
#include "listeners/ModelServices.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <strings.h>
#include <utility>

namespace {

constexpr FOURCC CK_CFXS = mmioFOURCC('c', 'f', 'x', 's');
constexpr FOURCC CK_IFXS = mmioFOURCC('i', 'f', 'x', 's');
constexpr FOURCC CK_VDSI = mmioFOURCC('v', 'd', 's', 'i');
// Written at the start of both record kinds; the readers here do not test it.
constexpr int32_t RECORD_VERSION = 1;
// With the 4 bytes of the version in front, the field fills the name record exactly: 4 + 260 =
// 264.
constexpr int NAME_FIELD = 260;

// vdsi offsets.
constexpr int AT_CURVES = 4, AT_FLAGS = 8, AT_OBJECT_FLAGS = 20, AT_PICTURE = 24, AT_FADE_IN = 28, AT_FADE_OUT = 32,
              AT_SPARE = 36, AT_SPEED = 40, AT_PARAMETERS = 44, AT_STATIC = 120, AT_DYNAMIC = 136, AT_VALUES = 152;

// One shared record stands in for every empty slot, so the getters can return a reference. Its
// effect sets are null, and callers have to allow for that.
const AppliedEffectFile& EmptyRecord()
{
    static const AppliedEffectFile empty;
    return empty;
}

// Only bit 0 of the slot number counts, so the index stays within the two slots. The reference
// lets callers exchange the pointer in place.
AppliedEffectFile*& Slot(PlayListEntry* o, int slot) { return o->ple_AppliedEffectFiles[slot & 1]; }

// Deletes the two sets along with the record; deleting the record alone would leak them, as its
// members are plain pointers. Null is accepted.
void FreeRecord(AppliedEffectFile* r)
{
    if (!r)
        return;
    delete r->fileEffects;
    delete r->previousEffects;
    delete r;
}

} // namespace

bool SetAppliedEffectFile(PlayListEntry* o, const CVideoEffects& fileEffects, const char* path, int slot)
{
    // An occupied slot is refused rather than replaced, since its record holds the effects needed
    // to take the earlier file back.
    if (!o || Slot(o, slot))
        return false;
    auto record = std::unique_ptr<AppliedEffectFile>(new (std::nothrow) AppliedEffectFile);
    if (!record)
        return false;
    record->fileEffects = new (std::nothrow) CVideoEffects(fileEffects);
    record->previousEffects = new (std::nothrow) CVideoEffects;
    if (!record->fileEffects || !record->previousEffects) {
        // The unique_ptr would delete only the record, so it is released to FreeRecord, which also
        // frees whichever set was allocated.
        FreeRecord(record.release());
        return false;
    }
    // Reads the object as it stands now, so the call has to come before the file's effects are put
    // on the object; otherwise the undo would have the new effects as the earlier ones.
    record->previousEffects->ReadFromPLE(o, 0);
    record->fileName = path ? path : "";
    // The slot is filled last, so a failed allocation leaves the object without a half-made
    // record.
    Slot(o, slot) = record.release();
    return true;
}

void RemoveAppliedEffectFile(PlayListEntry* o, int slot)
{
    if (!o)
        return;
    // The slot is emptied before the undo runs, so the object no longer refers to the record while
    // its effects change.
    AppliedEffectFile* r = std::exchange(Slot(o, slot), nullptr);
    if (!r)
        return;
    // The undo compares two sets and is left out if either is missing; the record is freed in both
    // cases.
    if (r->fileEffects && r->previousEffects) {
        r->fileName.clear();
        CVideoEffects::UndoOnPLE(o, *r->fileEffects, *r->previousEffects);
    }
    FreeRecord(r);
}

void RemoveAppliedClipEffectFile(PlayListEntry* o)
{
    RemoveAppliedEffectFile(o, APPLIED_CLIP_EFFECT);
    // Comes after the undo, so that linked objects are matched to the restored effects. It also
    // runs when the slot was already empty.
    if (ProjektInfo* arrangement = FindVIPOfObject(o))
        GetModelServices().SyncLinkedObjects(arrangement, o);
}

void RemoveAppliedImageEffectFile(PlayListEntry* o) { RemoveAppliedEffectFile(o, APPLIED_IMAGE_EFFECT); }

const AppliedEffectFile& GetAppliedClipEffectFile(const PlayListEntry* o)
{
    // The reference into a slot goes stale as soon as that record is freed or replaced.
    return o && o->ple_AppliedEffectFiles[APPLIED_CLIP_EFFECT] ? *o->ple_AppliedEffectFiles[APPLIED_CLIP_EFFECT]
                                                               : EmptyRecord();
}

const AppliedEffectFile& GetAppliedImageEffectFile(const PlayListEntry* o)
{
    return o && o->ple_AppliedEffectFiles[APPLIED_IMAGE_EFFECT] ? *o->ple_AppliedEffectFiles[APPLIED_IMAGE_EFFECT]
                                                                : EmptyRecord();
}

bool CopyAppliedEffectFile(PlayListEntry* target, const PlayListEntry* source, int slot)
{
    if (!target || !source)
        return false;
    // An empty source slot returns false and leaves the target's record as it was; it does not
    // clear it.
    const AppliedEffectFile* from = source->ple_AppliedEffectFiles[slot & 1];
    if (!from)
        return false;
    auto* copy = new (std::nothrow) AppliedEffectFile;
    if (!copy)
        return false;
    copy->fileName = from->fileName;
    if (from->fileEffects)
        copy->fileEffects = new (std::nothrow) CVideoEffects(*from->fileEffects);
    if (from->previousEffects)
        copy->previousEffects = new (std::nothrow) CVideoEffects(*from->previousEffects);
    // A set missing in the source is simply missing in the copy. Only a set that exists and could
    // not be duplicated counts as a failure.
    if ((from->fileEffects && !copy->fileEffects) || (from->previousEffects && !copy->previousEffects)) {
        FreeRecord(copy);
        return false;
    }
    // The old record goes only once the copy is complete, so a failure keeps it, and copying an
    // object onto itself works.
    FreeRecord(std::exchange(Slot(target, slot), copy));
    return true;
}

void FreeAppliedEffectFile(PlayListEntry* o, int slot)
{
    // The slot is null before the record is freed, so a second call does nothing.
    if (o)
        FreeRecord(std::exchange(Slot(o, slot), nullptr));
}

bool IsClipEffectFileName(const char* path)
{
    // Only the last dot counts, in either case of letters: "a.b.CFX" matches, while
    // "set.cfx/title" does not, as the text from its dot is ".cfx/title".
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    return dot && strcasecmp(dot, ".cfx") == 0;
}

MMRESULT WriteEffectSetChunk(const CVideoEffects* set, const char*, HMMIO file)
{
    if (!set)
        return MMSYSERR_INVALPARAM;
    return InListChunk(file, LIST_VDFX, [&]() -> MMRESULT {
        // The layout sets limits on the counts written below: bytes 44 to 120 hold at most 19 mix
        // parameters, and bytes 152 to 628 at most 119 effect values. A larger count would overrun
        // its area.
        uint8_t r[EFFECT_SET_RECORD_SIZE] = {};
        PutI32(r, 0, RECORD_VERSION);
        PutI32(r, AT_CURVES, set->curveCount);
        PutU32(r, AT_FLAGS, set->flags);
        PutU32(r, AT_FLAGS + 4, set->flags2);
        PutU32(r, AT_FLAGS + 8, set->flags3);
        PutU32(r, AT_OBJECT_FLAGS, set->flagsF);
        // The top four bits are dropped on writing: 0xF0000001 is stored as 0x00000001.
        PutU32(r, AT_PICTURE, set->mixWord & 0x0FFFFFFFu);
        PutI32(r, AT_FADE_IN, set->fadeIn);
        PutI32(r, AT_FADE_OUT, set->fadeOut);
        PutI32(r, AT_SPARE, -1);
        PutFloat(r, AT_SPEED, set->playSpeed);
        for (int i = 0; i < VFX_MIX_PARAMETER_COUNT; ++i)
            PutI32(r, AT_PARAMETERS + 4 * i, set->mixParameters[i]);
        for (int w = 0; w < 4; ++w) {
            PutU32(r, AT_STATIC + 4 * w, set->sfxSet.words[w]);
            PutU32(r, AT_DYNAMIC + 4 * w, set->rfxSet.words[w]);
        }
        for (int id = 0; id < OBJECT_EFFECT_COUNT; ++id)
            PutI32(r, AT_VALUES + 4 * id, set->values[id]);
        if (const MMRESULT rc = WriteChunk(file, CK_VDSI, r, EFFECT_SET_RECORD_SIZE))
            return rc;
        // Curves follow the fixed record as chunks of their own, in list order.
        for (auto* c = FirstEntry<RubberCurve>(const_cast<ListHeader*>(&set->curves)); c; c = NextEntry(c))
            if (!WriteCurveChunks(c, "", file))
                return MMIOERR_CANNOTWRITE;
        return MMSYSERR_NOERROR;
    });
}

bool ReadEffectSetChunk(CVideoEffects* set, const MMCKINFO& list, const char* path, HMMIO file)
{
    if (!set)
        return false;
    const CurveReadContext context;
    // The curves are read as being of the current project version; no version is taken from the
    // list.
    const VideoEffectsVersionBlock version{PROJECT_FILE_VERSION};
    bool ok = true;
    const ChunkWalk walked = WalkChunks(file, list, [&](const MMCKINFO& ck) {
        if (ck.ckid == CK_VDSI && ck.cksize > 0) {
            // Bytes the read does not fill keep these presets: zero, apart from the version and
            // the spare field.
            uint8_t r[EFFECT_SET_RECORD_SIZE] = {};
            PutI32(r, 0, RECORD_VERSION);
            PutI32(r, AT_SPARE, -1);
            // The failure is noted in ok as well as returned to the walk, so the final result does
            // not hang on how the walk reports a stop.
            if (ReadChunkData(file, ck, r, EFFECT_SET_RECORD_SIZE) != MMSYSERR_NOERROR)
                return ok = false;
            // The stored curve count is not taken over from the record; the set's own count is
            // passed to the point reader below.
            set->flags = GetU32(r, AT_FLAGS);
            set->flags2 = GetU32(r, AT_FLAGS + 4);
            set->flags3 = GetU32(r, AT_FLAGS + 8);
            set->flagsF = GetU32(r, AT_OBJECT_FLAGS);
            set->mixWord = GetU32(r, AT_PICTURE);
            set->fadeIn = GetI32(r, AT_FADE_IN);
            set->fadeOut = GetI32(r, AT_FADE_OUT);
            set->playSpeed = GetFloat(r, AT_SPEED);
            set->resample = 1.0f; // not stored
            for (int i = 0; i < VFX_MIX_PARAMETER_COUNT; ++i)
                set->mixParameters[i] = GetI32(r, AT_PARAMETERS + 4 * i);
            set->sfxSet = CEffFlags::FromWords(GetU32(r, AT_STATIC), GetU32(r, AT_STATIC + 4), GetU32(r, AT_STATIC + 8),
                                               GetU32(r, AT_STATIC + 12));
            set->rfxSet = CEffFlags::FromWords(GetU32(r, AT_DYNAMIC), GetU32(r, AT_DYNAMIC + 4),
                                               GetU32(r, AT_DYNAMIC + 8), GetU32(r, AT_DYNAMIC + 12));
            for (int id = 0; id < OBJECT_EFFECT_COUNT; ++id)
                set->values[id] = GetI32(r, AT_VALUES + 4 * id);
        } else if (ck.ckid == CK_ORUL) {
            RubberCurve* curve = ReadCurveHeader(ck, path, file, context);
            if (!curve || !set->ReadRubberBand(curve, &version))
                return ok = false;
        } else if (ck.ckid == CK_ORUP) {
            if (!ReadSetCurvePoint(&set->curves, &set->curveCount, ck, path, file, context))
                return ok = false;
        }
        return true;
    });
    // On false the set may be partly filled, so the caller should discard it, as
    // ReadAppliedEffectFileChunk does.
    return ok && walked == ChunkWalk::Done;
}

MMRESULT WriteAppliedEffectFileChunk(PlayListEntry* o, const char* path, HMMIO file, int slot)
{
    const AppliedEffectFile* r = o ? o->ple_AppliedEffectFiles[slot & 1] : nullptr;
    if (!r)
        return MMSYSERR_NOERROR;
    const bool image = slot & 1;
    return InListChunk(file, image ? LIST_IFXU : LIST_CFXU, [&]() -> MMRESULT {
        uint8_t name[APPLIED_NAME_RECORD_SIZE] = {};
        PutI32(name, 0, RECORD_VERSION);
        // At most 259 bytes are copied, which leaves a closing zero in the cleared field: a path
        // of 300 bytes keeps its first 259.
        std::memcpy(name + 4, r->fileName.c_str(), std::min<size_t>(r->fileName.size(), NAME_FIELD - 1));
        if (const MMRESULT rc = WriteChunk(file, image ? CK_IFXS : CK_CFXS, name, APPLIED_NAME_RECORD_SIZE))
            return rc;
        // The order matters: the lists carry no mark of their role, and the reader takes the first
        // as the file's effects and the second as the previous ones.
        for (const CVideoEffects* set : {r->fileEffects, r->previousEffects})
            if (set)
                if (const MMRESULT rc = WriteEffectSetChunk(set, path, file))
                    return rc;
        return MMSYSERR_NOERROR;
    });
}

bool ReadAppliedEffectFileChunk(PlayListEntry* o, const MMCKINFO& list, const char* path, HMMIO file, int slot)
{
    if (!o)
        return false;
    int setsRead = 0;
    bool ok = true;
    const ChunkWalk walked = WalkChunks(file, list, [&](const MMCKINFO& ck) {
        if ((ck.ckid == CK_CFXS || ck.ckid == CK_IFXS) && ck.cksize > 0) {
            uint8_t name[APPLIED_NAME_RECORD_SIZE] = {};
            PutI32(name, 0, RECORD_VERSION);
            if (ReadChunkData(file, ck, name, APPLIED_NAME_RECORD_SIZE) != MMSYSERR_NOERROR)
                return ok = false;
            // The chunk's tag decides which slot gets the name, while the sets below go to the
            // slot the caller gave.
            const int into = ck.ckid == CK_IFXS ? APPLIED_IMAGE_EFFECT : APPLIED_CLIP_EFFECT;
            auto* record = new (std::nothrow) AppliedEffectFile;
            if (!record)
                return ok = false;
            // The name ends inside its field whatever the file holds.
            record->fileName.assign(reinterpret_cast<const char*>(name + 4),
                                    strnlen(reinterpret_cast<const char*>(name + 4), NAME_FIELD));
            // A record already in the slot is freed and replaced, with both sets still null. The
            // count starts again only if the new record is in the slot that receives the sets.
            FreeRecord(std::exchange(Slot(o, into), record));
            if (into == (slot & 1))
                setsRead = 0;
        } else if (ck.ckid == FOURCC_LIST && ck.fccType == LIST_VDFX) {
            AppliedEffectFile* record = Slot(o, slot);
            // A set that comes before any record exists, or after the second one, is skipped
            // without an error.
            if (!record || setsRead >= 2)
                return true;
            auto* set = new (std::nothrow) CVideoEffects;
            if (!set)
                return ok = false;
            if (!ReadEffectSetChunk(set, ck, path, file)) {
                delete set;
                return ok = false;
            }
            // With setsRead at 0 the set becomes fileEffects, at 1 previousEffects. The exchange
            // hands back the set held before, which is deleted.
            delete std::exchange(setsRead++ == 0 ? record->fileEffects : record->previousEffects, set);
        }
        return true;
    });
    // Missing sets are filled with default ones in both slots, even after a failed read, because
    // RemoveAppliedEffectFile only undoes a record that has both.
    for (AppliedEffectFile* record : o->ple_AppliedEffectFiles)
        if (record)
            for (CVideoEffects** set : {&record->fileEffects, &record->previousEffects})
                if (!*set)
                    *set = new (std::nothrow) CVideoEffects;
    if (!ok || walked != ChunkWalk::Done) {
        GetMmioErrorText(MMIOERR_CANNOTREAD);
        // What was read up to the failure stays in the object's slots.
        return false;
    }
    return true;
}

void InstallAppliedEffectFileHooks()
{
    ProjectFileServices& s = GetProjectFileServices();
    s.FreeAppliedEffectFiles = [](PlayListEntry* o) {
        FreeAppliedEffectFile(o, APPLIED_CLIP_EFFECT);
        FreeAppliedEffectFile(o, APPLIED_IMAGE_EFFECT);
    };
    // The results are dropped; false also stands for an empty source slot, so it does not by
    // itself mean a failure.
    s.CopyAppliedEffectFiles = [](PlayListEntry* target, const PlayListEntry* source) {
        CopyAppliedEffectFile(target, source, APPLIED_CLIP_EFFECT);
        CopyAppliedEffectFile(target, source, APPLIED_IMAGE_EFFECT);
    };
}
