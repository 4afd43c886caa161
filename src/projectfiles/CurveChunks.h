// An object's envelope curves in a file (orul, then one orup per point),
// its link records (recs), the completion of old media-file records and
// the conversions between the reader's, the loader's and the import
// routine's flag words.
#pragma once

#include "model/Curves.h"
#include "platform/mmio/Mmio.h"
#include "projectfiles/ProjectFileRecords.h"

#include <cstdint>

constexpr FOURCC CK_ORUL = mmioFOURCC('o', 'r', 'u', 'l');
constexpr FOURCC CK_ORUP = mmioFOURCC('o', 'r', 'u', 'p');
constexpr FOURCC CK_RECS = mmioFOURCC('r', 'e', 'c', 's');
constexpr int32_t CURVE_RECORD_SIZE = 48;
constexpr int32_t POINT_RECORD_SIZE = 32;
constexpr int32_t LINK_RECORD_SIZE = 32;

struct CurveRecord {
    int32_t effectId;
    int32_t word; // -1
    uint32_t flags;
};

struct PointRecord {
    int64_t position;
    int32_t value;
    uint32_t flags;
    int32_t effectId;
    double relPosition; // -1.0 when not computed
};

// What the curve readers need of the file being read: its version (2, 3
// and 11 carry old transition types as effect ids).
// The writers and the readers of single records answer true when the
// chunk was written or read and applied.
struct CurveReadContext {
    int32_t fileVersion = PROJECT_FILE_VERSION;
};

[[nodiscard]] bool WriteCurveChunks(const RubberCurve* curve, const char* path, HMMIO file);
[[nodiscard]] bool ReadCurveRecord(CurveRecord* record, const MMCKINFO& chunk, const char* path, HMMIO file,
                                   const CurveReadContext& context);
RubberCurve* MakeCurveFromRecord(const CurveRecord& record);
RubberCurve* ReadCurveHeader(const MMCKINFO& chunk, const char* path, HMMIO file, const CurveReadContext& context);
[[nodiscard]] bool ReadObjectCurve(PlayListEntry* object, const MMCKINFO& chunk, const char* path, HMMIO file,
                                   const CurveReadContext& context);
[[nodiscard]] bool ReadPointRecord(PointRecord* record, const MMCKINFO& chunk, const char* path, HMMIO file,
                                   const CurveReadContext& context);
RubberPoint* AddPointFromRecord(RubberCurve* curve, const PointRecord& record);
RubberPoint* ReadSetCurvePoint(ListHeader* curves, int32_t* count, const MMCKINFO& chunk, const char* path, HMMIO file,
                               const CurveReadContext& context);
[[nodiscard]] bool ReadObjectCurvePoint(PlayListEntry* object, const MMCKINFO& chunk, const char* path, HMMIO file,
                                        const CurveReadContext& context);
// Old transition types as effect ids: 2, 3, 4 are 69, 70, 71; others -1.
int32_t TransitionEffectForType(int32_t type);

[[nodiscard]] bool WriteRecsChunks(PlayListEntry* object, const char* path, HMMIO file);
// Reads one recs chunk and appends it to the object's link records.
[[nodiscard]] bool ReadRecsChunk(PlayListEntry* object, const MMCKINFO& chunk, const char* path, HMMIO file);

// Empty long name fields of a media-file record take their old short forms.
void CompleteFileRecordNames(PhysicalFileRecord* record);
// Reads one media-file record (the video value pre-set to -1.0), completes
// its names and clears its loaded mark. False on a short read.
[[nodiscard]] bool ReadPhysicalFileRecord(HMMIO file, const MMCKINFO& chunk, PhysicalFileRecord* record);
// Hands every media-file record of every LIST phys among the form's
// chunks to visit, in file order, until it answers false. False on a
// short read.
[[nodiscard]] bool ReadPhysicalFileRecords(HMMIO file, const MMCKINFO& form,
                                           bool (*visit)(const PhysicalFileRecord& record, void* context),
                                           void* context);

// The flag words of the project reader, the loader (flags and options) and
// the import routine.
struct LoadFlagWords {
    uint32_t flags;
    uint32_t options;
};
LoadFlagWords ReaderFlagsToLoadFlags(uint32_t readerFlags);
uint32_t ImportFlagsToLoadFlags(uint32_t importFlags);
uint32_t LoadFlagsToReaderFlags(uint32_t loadFlags, uint32_t loadOptions);
