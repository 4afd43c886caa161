/*
 * Saves a transition between two objects as a small RIFF file and loads it back. Both directions
 * use one fixed 304-byte layout, so the encoder and the decoder must agree on every offset.
 * Loading works on a local record and hands it to the caller only after the chunk was read and its
 * lengths were found in range.
 */
#include "projectfiles/TransitionFiles.h"

#include "projectfiles/MovieProject.h"
#include "projectfiles/ObjectExtraChunks.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectFileRecords.h"

#include "core/File.h"
#include "core/Logger.h"
#include "core/RecordFields.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/RiffChunks.h"

#include <climits>

namespace {

// The file name fills 24 to 283, so the object code follows at 284, and the last double ends at
// 304, the record size. The word at 4 only aligns the first double and is set to 0 to give it a
// defined value.
void EncodeRecord(const TransitionFileRecord& r, uint8_t* b)
{
    PutI32(b, 0, r.type);
    PutI32(b, 4, 0);
    PutDouble(b, 8, r.length);
    PutDouble(b, 16, r.alphaLength);
    PutText(b, 24, TRANSITION_FILE_PATH_SIZE, r.file.c_str());
    PutI32(b, 284, r.objectCode);
    PutDouble(b, 288, r.secondOverlap);
    PutDouble(b, 296, r.firstOverlap);
}

void DecodeRecord(const uint8_t* b, TransitionFileRecord* r)
{
    r->type = GetI32(b, 0);
    r->length = GetDouble(b, 8);
    r->alphaLength = GetDouble(b, 16);
    r->file = GetText(b, 24, TRANSITION_FILE_PATH_SIZE);
    r->objectCode = GetI32(b, 284);
    r->secondOverlap = GetDouble(b, 288);
    r->firstOverlap = GetDouble(b, 296);
}

bool CarriesPluginData(int32_t type) { return type == 5 || type == 7; }

// The longest a transition or its overlaps may last: in samples at the
// highest project rate it still fits a position.
constexpr double kLongestMilliseconds = 1000.0 * (INT32_MAX / kMaxProjectSampleRate);

// The first length out of its range, or null; a length the file did not
// give counts as in range.
const char* LengthOutOfRange(const TransitionFileRecord& r)
{
    // The unread mark must be tested first, since DBL_MAX would fail the upper limit. A NaN fails
    // every comparison and so counts as out of range.
    const auto inRange = [](double ms) {
        return ms == TRANSITION_LENGTH_UNREAD || (ms >= 0 && ms <= kLongestMilliseconds);
    };
    return !inRange(r.length)          ? "length"
           : !inRange(r.alphaLength)   ? "alpha length"
           : !inRange(r.secondOverlap) ? "second overlap"
           : !inRange(r.firstOverlap)  ? "first overlap"
                                       : nullptr;
}

} // namespace

bool WriteTransitionFile(ProjektInfo* arrangement, const TransitionFileRecord& record, PlayListEntry* transitionObject,
                         const char* path)
{
    if (!arrangement || !path)
        return false;
    HMMIO file = OpenFile(path, MMIO_CREATE | MMIO_READWRITE, true);
    if (!file)
        return false;
    const MMRESULT rc = InRiffForm(file, FORM_QOWA, [&]() -> MMRESULT {
        uint8_t bytes[TRANSITION_RECORD_SIZE];
        EncodeRecord(record, bytes);
        MMRESULT r = WriteFileProjectInfoChunk(file, arrangement, CK_TRNS);
        if (!r)
            r = WriteChunk(file, CK_TRNI, bytes, sizeof bytes);
        // Plug-in data goes in only when the type carries it and an object was given; otherwise
        // the file ends with the record.
        if (!r && transitionObject && CarriesPluginData(record.type))
            r = SaveVfxDataChunk(file, transitionObject, 0);
        return r;
    });
    // Reached on success and failure alike, so the handle is closed before the error is reported.
    CloseFile(file);
    if (rc)
        GetMmioErrorText(rc);
    return rc == MMSYSERR_NOERROR;
}

bool ReadTransitionFile(const char* path, TransitionFileRecord* record)
{
    HMMIO file = path && record ? OpenFile(path, MMIO_READ, false) : nullptr;
    if (!file)
        return false;
    TransitionFileRecord read;
    bool found = false;
    WalkProjectForm(file, [&](const MMCKINFO& ck) {
        if (ck.ckid != CK_TRNI)
            return true;
        uint8_t bytes[TRANSITION_RECORD_SIZE];
        // The buffer starts as the encoded defaults, so bytes the read does not fill decode to
        // type 9 and unread lengths instead of random values.
        EncodeRecord(read, bytes);
        found = ReadChunkData(file, ck, bytes, sizeof bytes) == MMSYSERR_NOERROR;
        DecodeRecord(bytes, &read);
        // A record that reads lets the walk go on, so a later one would take its place; one that
        // fails ends the walk with found false.
        return found;
    });
    CloseFile(file);
    // The lengths are judged only when a record was found, and a refusal leaves the caller's
    // record as it was.
    if (const char* damaged = found ? LengthOutOfRange(read) : nullptr) {
        TracePrintf("%s: the transition's %s is out of range, the file is not used\n", path, damaged);
        return false;
    }
    if (found)
        *record = read;
    return found;
}
