/*
 * Converts envelope curves, link records and media-file records between model objects and
 * fixed-size chunks, and translates flag words through bit tables. A curve is written as a head
 * chunk followed by its points, and each point repeats the effect id, which on reading decides the
 * curve it may join. Curve reading runs from bytes to a plain record, where ids of old files are
 * mapped, and then through a range check to the model object. Read buffers are pre-filled, so
 * fields that a shorter chunk does not reach keep their defaults.
 */
#include "projectfiles/CurveChunks.h"

#include "platform/mmio/RiffChunks.h"

#include "audio/LinkRecords.h"
#include "projectfiles/MovieProject.h"
#include "core/RecordFields.h"

#include <iterator>

namespace {

// Heads and points are both mapped under this test. If they disagreed, the points of an old file
// would no longer match their curve's id.
bool IsOldTransitionVersion(int32_t version) { return version == 2 || version == 3 || version == 11; }

// One whole chunk; a failure shows the mmio error.
bool WriteWholeChunk(HMMIO file, FOURCC id, const uint8_t* data, LONG size)
{
    if (MMRESULT rc = WriteChunk(file, id, data, size)) {
        GetMmioErrorText(rc);
        return false;
    }
    return true;
}

// Reads at most `size` bytes of the chunk over the pre-filled bytes; a
// short read shows the mmio error.
bool ReadAtMost(HMMIO file, const MMCKINFO& chunk, uint8_t* bytes, LONG size)
{
    if (ReadChunkData(file, chunk, bytes, size) != MMSYSERR_NOERROR) {
        GetMmioErrorText(MMIOERR_CANNOTREAD);
        return false;
    }
    return true;
}

// Also turns away -1, which stands for an unknown old type and for a head chunk too short to hold
// an id.
bool IsObjectEffectId(int32_t id) { return id >= 0 && id < OBJECT_EFFECT_COUNT; }

} // namespace

int32_t TransitionEffectForType(int32_t type)
{
    switch (type) {
    case 2: return 69;
    case 3: return 70;
    case 4: return 71;
    // Fails IsObjectEffectId later, so a curve or point of any other old type is dropped.
    default: return -1;
    }
}

bool WriteCurveChunks(const RubberCurve* curve, const char*, HMMIO file)
{
    if (!curve || !file)
        return false;
    // The zeroed buffer matters: only the first 12 of the 48 bytes are set below, and the rest
    // goes to the file as zeros.
    uint8_t head[CURVE_RECORD_SIZE] = {};
    PutU32(head, 0, static_cast<uint32_t>(curve->rb_EffectId));
    PutU32(head, 4, 0xFFFFFFFFu);
    PutU32(head, 8, curve->rb_Flags);
    if (!WriteWholeChunk(file, CK_ORUL, head, sizeof head))
        return false;
    // The cast only serves the list helpers; the loop does not change the curve.
    auto* list = const_cast<ListHeader*>(&curve->rb_Points);
    for (auto* p = FirstEntry<RubberPoint>(list); p; p = NextEntry(p)) {
        uint8_t point[POINT_RECORD_SIZE] = {};
        // Offsets must agree with ReadPointRecord. The position fills bytes 0 to 7, bytes 20 to 23
        // stay zero, and the double at 24 ends the record at 32.
        PutI64(point, 0, p->rp_Position);
        PutU32(point, 8, static_cast<uint32_t>(p->rp_Value));
        PutU32(point, 12, p->rp_Flags);
        PutU32(point, 16, static_cast<uint32_t>(curve->rb_EffectId));
        PutDouble(point, 24, p->rp_RelPosition);
        // The head and earlier points are already in the file at this point, so a caller that gets
        // false holds an incomplete curve.
        if (!WriteWholeChunk(file, CK_ORUP, point, sizeof point))
            return false;
    }
    return true;
}

bool ReadCurveRecord(CurveRecord* record, const MMCKINFO& chunk, const char*, HMMIO file,
                     const CurveReadContext& context)
{
    uint8_t bytes[CURVE_RECORD_SIZE] = {};
    // With zeros here, a chunk too short to hold an id would pass as effect 0; -1 is refused by
    // MakeCurveFromRecord.
    PutU32(bytes, 0, 0xFFFFFFFFu);
    PutU32(bytes, 4, 0xFFFFFFFFu);
    if (!record || !ReadAtMost(file, chunk, bytes, sizeof bytes))
        return false;
    record->effectId = GetI32(bytes, 0);
    record->word = GetI32(bytes, 4);
    record->flags = GetU32(bytes, 8);
    // In old files this field holds a transition type: 3 becomes effect 70, 5 becomes -1.
    if (IsOldTransitionVersion(context.fileVersion))
        record->effectId = TransitionEffectForType(record->effectId);
    return true;
}

// The new curve belongs to the caller. The record's `word` is not carried over, and the writer
// puts -1 there again.
RubberCurve* MakeCurveFromRecord(const CurveRecord& record)
{
    if (!IsObjectEffectId(record.effectId))
        return nullptr;
    RubberCurve* curve = AllocRubberCurve(record.effectId);
    if (curve)
        curve->rb_Flags = record.flags;
    return curve;
}

RubberCurve* ReadCurveHeader(const MMCKINFO& chunk, const char* path, HMMIO file, const CurveReadContext& context)
{
    CurveRecord record{};
    if (!ReadCurveRecord(&record, chunk, path, file, context))
        return nullptr;
    return MakeCurveFromRecord(record);
}

bool ReadObjectCurve(PlayListEntry* object, const MMCKINFO& chunk, const char* path, HMMIO file,
                     const CurveReadContext& context)
{
    if (!object)
        return false;
    RubberCurve* curve = ReadCurveHeader(chunk, path, file, context);
    if (!curve)
        return false;
    // Copied first, so that the curve need not be touched once it has been handed to the object.
    const int32_t id = curve->rb_EffectId;
    AddCurveToObjectReplacing(object, curve);
    // The range is what TransitionEffectForType yields, so the transition curve of an old file is
    // switched on as soon as it is attached.
    if (IsOldTransitionVersion(context.fileVersion) && id >= 69 && id <= 71)
        RubberSetActive(object, id);
    return true;
}

bool ReadPointRecord(PointRecord* record, const MMCKINFO& chunk, const char*, HMMIO file,
                     const CurveReadContext& context)
{
    uint8_t bytes[POINT_RECORD_SIZE] = {};
    if (!record || !ReadAtMost(file, chunk, bytes, sizeof bytes))
        return false;
    // The 32-bit value is sign-extended into the 64-bit field, so a position of -1 stays -1.
    record->position = GetI32(bytes, 0); // only the low word counts
    record->value = GetI32(bytes, 8);
    record->flags = GetU32(bytes, 12);
    record->effectId = GetI32(bytes, 16);
    record->relPosition = GetDouble(bytes, 24);
    if (IsOldTransitionVersion(context.fileVersion))
        record->effectId = TransitionEffectForType(record->effectId);
    return true;
}

RubberPoint* AddPointFromRecord(RubberCurve* curve, const PointRecord& record)
{
    // A point never joins a curve of another effect: id 69 offered to a curve of id 70 gives null
    // and leaves the curve as it is.
    if (!curve || !IsObjectEffectId(record.effectId) || record.effectId != curve->rb_EffectId)
        return nullptr;
    return AppendCurvePoint(curve, static_cast<int32_t>(record.position), record.value, record.flags,
                            record.relPosition);
}

RubberPoint* ReadSetCurvePoint(ListHeader* curves, int32_t* count, const MMCKINFO& chunk, const char* path, HMMIO file,
                               const CurveReadContext& context)
{
    PointRecord record{};
    // The id is tested before the lookup below, which may add a curve; a bad record must not leave
    // an empty curve in the list.
    if (!curves || !ReadPointRecord(&record, chunk, path, file, context) || !IsObjectEffectId(record.effectId))
        return nullptr;
    RubberCurve* curve = FindOrAddCurveInList(curves, count, record.effectId, true);
    return AddPointFromRecord(curve, record);
}

bool ReadObjectCurvePoint(PlayListEntry* object, const MMCKINFO& chunk, const char* path, HMMIO file,
                          const CurveReadContext& context)
{
    if (!object)
        return false;
    RubberPoint* point = ReadSetCurvePoint(&object->ple_RubberList, &object->ple_RubberCount, chunk, path, file,
                                           context);
    if (!point)
        return false;
    // A negative value means not computed. The conversion needs the object's time factor, so it is
    // done here and not in ReadSetCurvePoint, which knows only the list.
    if (point->rp_RelPosition < 0)
        UpdatePointRelPosition(point, object, GetCurveTimeFactor(object));
    object->ple_Flags |= PLE_REDRAW;
    return true;
}

bool WriteRecsChunks(PlayListEntry* object, const char*, HMMIO file)
{
    if (!object || !file)
        return false;
    for (auto* r = FirstEntry<LinkRecord>(&object->ple_LinkList); r; r = NextEntry(r)) {
        // Needs no clearing: eight values of four bytes fill all 32 bytes.
        uint8_t bytes[LINK_RECORD_SIZE];
        for (int i = 0; i < 8; ++i)
            PutU32(bytes, 4 * i, static_cast<uint32_t>(r->lr_Values[i]));
        if (!WriteWholeChunk(file, CK_RECS, bytes, sizeof bytes))
            return false;
    }
    return true;
}

bool ReadRecsChunk(PlayListEntry* object, const MMCKINFO& chunk, const char*, HMMIO file)
{
    // Values the chunk does not reach are appended as 0.
    uint8_t bytes[LINK_RECORD_SIZE] = {};
    if (!object || !ReadAtMost(file, chunk, bytes, sizeof bytes))
        return false;
    int32_t values[8];
    for (int i = 0; i < 8; ++i)
        values[i] = GetI32(bytes, 4 * i);
    return AppendLinkRecord(object, values);
}

// The three name pairs are treated separately and a long name already present is kept, so a second
// call changes nothing.
void CompleteFileRecordNames(PhysicalFileRecord* r)
{
    if (!r)
        return;
    // The short fields are terminated inside their own size by the decoder.
    if (!r->dirName[0] && r->shortFolder[0])
        CopyTextField(r->dirName, sizeof r->dirName, r->shortFolder);
    if (!r->fileName[0] && r->shortName[0])
        CopyTextField(r->fileName, sizeof r->fileName, r->shortName);
    if (!r->volumeName[0] && r->shortVolume[0])
        CopyTextField(r->volumeName, sizeof r->volumeName, r->shortVolume);
}

bool ReadPhysicalFileRecord(HMMIO file, const MMCKINFO& chunk, PhysicalFileRecord* record)
{
    uint8_t bytes[PHYSICAL_FILE_RECORD_SIZE] = {};
    // A record that ends before byte 1216 thus decodes this double as -1.0 and not as 0.0.
    PutDouble(bytes, 1208, -1.0);
    // Unlike ReadAtMost this shows no message; the caller learns of the failure only from the
    // result.
    if (ReadChunkData(file, chunk, bytes, sizeof bytes) != MMSYSERR_NOERROR)
        return false;
    DecodePhysicalFileRecord(bytes, record);
    CompleteFileRecordNames(record);
    // A mark stored in the file is dropped, so every record starts as not loaded.
    record->loadedMark = 0;
    return true;
}

bool ReadPhysicalFileRecords(HMMIO file, const MMCKINFO& form, bool (*visit)(const PhysicalFileRecord&, void*),
                             void* context)
{
    bool ok = true;
    WalkChunks(file, form, [&](const MMCKINFO& top) {
        // Answering true means "go on": chunks other than the wanted lists are stepped over.
        if (top.ckid != FOURCC_LIST || top.fccType != LIST_PHYS)
            return true;
        bool more = true;
        WalkChunks(file, top, [&](const MMCKINFO& ck) {
            if (ck.ckid != CK_FILE)
                return true;
            PhysicalFileRecord record;
            // The assignment records the failure and also stops the inner walk; the test of `ok`
            // after it stops the outer one.
            if (!ReadPhysicalFileRecord(file, ck, &record))
                return ok = false;
            // A visitor that answers false ends both walks, but `ok` stays true, so an early stop
            // is not a failure. The record lives only for this call, and a visitor must copy what
            // it wants to keep.
            return more = visit(record, context);
        });
        return ok && more;
    });
    return ok;
}

namespace {

struct BitMap {
    uint32_t from;
    uint32_t to;
};

// Bits without a table entry are dropped. With the reader's flag table 0x5 gives 0x1 | 0x2000000 =
// 0x2000001.
uint32_t MapBits(uint32_t source, const BitMap* table, size_t n)
{
    uint32_t out = 0;
    for (size_t i = 0; i < n; ++i)
        if (source & table[i].from)
            out |= table[i].to;
    return out;
}

} // namespace

LoadFlagWords ReaderFlagsToLoadFlags(uint32_t f)
{
    static const BitMap kFlags[] = {{0x1, 0x1},   {0x4, 0x2000000}, {0x8, 0x10000},
                                    {0x10, 0x10}, {0x40, 0x100},    {0x80, 0x200}};
    static const BitMap kOptions[] = {{0x100, 0x1000}, {0x200, 0x2000}, {0x400, 0x8000}};
    LoadFlagWords w{MapBits(f, kFlags, std::size(kFlags)), MapBits(f, kOptions, std::size(kOptions))};
    // This bit is inverted: 0x20 clear sets 0x8, so a zero word gives flags 0x8. For 0x125 the
    // flags are 0x2000001 and the options 0x1000.
    if (!(f & 0x20))
        w.flags |= 0x8;
    return w;
}

uint32_t ImportFlagsToLoadFlags(uint32_t f)
{
    static const BitMap kFlags[] = {{0x1, 0x1000000}, {0x2, 0x4000000}, {0x4, 0x2000000}, {0x10000, 0x20}};
    uint32_t out = MapBits(f, kFlags, std::size(kFlags));
    // Inverted in the same way, here by 0x20000: 0x10001 gives 0x1000000 | 0x20 | 0x8 = 0x1000028.
    if (!(f & 0x20000))
        out |= 0x8;
    return out;
}

uint32_t LoadFlagsToReaderFlags(uint32_t flags, uint32_t options)
{
    // Not an exact mirror of ReaderFlagsToLoadFlags: load flag 0x100 has no entry, and the last
    // three options are mapped in this direction only.
    static const BitMap kFlags[] = {{0x1, 0x1}, {0x2000000, 0x4}, {0x10000, 0x8}, {0x10, 0x10}, {0x200, 0x80}};
    static const BitMap kOptions[] = {{0x1000, 0x100},   {0x2000, 0x200},   {0x8000, 0x400},
                                      {0x10000, 0x1000}, {0x20000, 0x2000}, {0x100000, 0x20000}};
    uint32_t out = MapBits(flags, kFlags, std::size(kFlags)) | MapBits(options, kOptions, std::size(kOptions));
    // The counterpart of the inversion on reading: flags 0x9 with options 0x1000 give 0x101, while
    // without 0x8 the result would be 0x121.
    if (!(flags & 0x8))
        out |= 0x20;
    return out;
}
