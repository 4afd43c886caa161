/*
 * Keeps what is known about a recorded media file in a description file named after it: checksum,
 * recorded audio, markers, frame analysis, programme guide data with its picture, and the reader's
 * own record. Writing runs all chunks through one callback that stops at the first error. Loading
 * reads the guide and its picture in passes of their own, then walks the form once more and
 * applies each chunk to the project, or to a bare reader record when there is no project. A chunk
 * that cannot be read, or a checksum that no longer fits the media, ends that walk as rejected.
 * The last function is separate and collects the media names listed in a project file.
 */
#include "projectfiles/VideoDescription.h"

#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/RecordFields.h"
#include "import/ReaderFrameBuffer.h"
#include "model/Markers.h"
#include "model/records/ModelRecords.h"
#include "projectfiles/CurveChunks.h"
#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/FileChecksum.h"
#include "projectfiles/LoadedProjects.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectWriter.h"
#include "projectfiles/Thumbnails.h"
#include "listeners/TvRecorderServices.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <strings.h>

namespace {

constexpr FOURCC CK_FAIO = mmioFOURCC('f', 'a', 'i', 'o');
constexpr FOURCC CK_FAFC = mmioFOURCC('f', 'a', 'f', 'c');
constexpr FOURCC CK_FABF = mmioFOURCC('f', 'a', 'b', 'f');
constexpr FOURCC CK_EIDT = mmioFOURCC('e', 'i', 'd', 't');
// The position in this table is the index into the guide's texts for both saving and loading, so a
// reordered entry would put texts into the wrong fields.
constexpr FOURCC kProgramTextIds[PROGRAM_GUIDE_TEXT_COUNT] = {
    mmioFOURCC('E', 'I', 'T', 'I'), mmioFOURCC('E', 'I', 'S', 'T'), mmioFOURCC('E', 'I', 'C', 'O'),
    mmioFOURCC('E', 'I', 'T', 'H'), mmioFOURCC('E', 'I', 'C', 'G'), mmioFOURCC('E', 'I', 'C', 'Y'),
    mmioFOURCC('E', 'I', 'A', 'C'), mmioFOURCC('E', 'I', 'R', 'E'), mmioFOURCC('E', 'I', 'M', 'O'),
    mmioFOURCC('E', 'I', 'S', 'G'), mmioFOURCC('E', 'I', 'C', 'H'),
};

// A path from 0, then two 64-bit range values at 264 and 272, which end at 280.
constexpr int32_t kRecordedAudioSize = 280;
// The reader data record: version, size, the reader's class and field
// order, and at 1456 the size of the private data whose pointer (1464) is
// never stored. vdpr holds its first 1472 bytes.
constexpr int32_t kReaderRecordSize = 2240;
// The head ends directly behind the 8-byte pointer slot at 1464, which is also where the third
// text begins.
constexpr int32_t kReaderRecordHead = 1472;
// Written into vdp2 only; the head in vdpr gets version 0 and size 0.
constexpr int32_t kReaderRecordVersion = 3;
constexpr int kPrivateSizeAt = 1456;
constexpr int kPrivatePointerAt = 1464;

// A recording's description behind the field mode: its words from 32, then
// its texts, the last two behind the private data's fields (vdp2 only).
constexpr int kRecordingAt = 32;
constexpr int kRecordingValueAt = 1340;

// Templated on the description so that the encoder can pass a const one and the decoder a writable
// one. Both then share these offsets and cannot drift apart.
template <typename Description, typename Visit>
void ForEachRecordingText(Description& d, Visit visit)
{
    visit(56, d.videoPath, int32_t(sizeof d.videoPath));
    visit(316, d.tapeLabel, int32_t(sizeof d.tapeLabel));
    visit(572, d.title, int32_t(sizeof d.title));
    visit(828, d.text2, int32_t(sizeof d.text2));
    visit(1472, d.text3, int32_t(sizeof d.text3));
    visit(1728, d.text4, int32_t(sizeof d.text4));
}

void EncodeRecording(const RecordingDescription& d, uint8_t* out)
{
    // The order must match the pointer list in DecodeRecording. Word 3, captureFlags, lands at 32
    // + 12 = 44, and the sixth ends at 56, where the first text starts.
    const uint32_t words[] = {d.flags, d.marks[0], d.marks[1], d.captureFlags, d.start, d.end};
    for (size_t i = 0; i < std::size(words); ++i)
        PutU32(out, kRecordingAt + int(4 * i), words[i]);
    ForEachRecordingText(d, [&](int at, const char* text, int32_t size) { PutText(out, at, size, text); });
    PutU16(out, kRecordingValueAt, d.value);
}

void DecodeRecording(const uint8_t* in, RecordingDescription* d)
{
    uint32_t* words[] = {&d->flags, &d->marks[0], &d->marks[1], &d->captureFlags, &d->start, &d->end};
    for (size_t i = 0; i < std::size(words); ++i)
        *words[i] = GetU32(in, kRecordingAt + int(4 * i));
    // Each text is copied with the size of its own field, so a stored text cannot run past the
    // array that receives it.
    ForEachRecordingText(
        *d, [&](int at, char* text, int32_t size) { CopyTextField(text, size, GetText(in, at, size).c_str()); });
    d->value = GetU16(in, kRecordingValueAt);
}

void EncodeReaderRecord(const ReaderFrameBuffer& r, int32_t version, int32_t size, uint8_t out[kReaderRecordSize])
{
    // Clears the gaps between the fields, so that no stack contents reach the file.
    std::memset(out, 0, kReaderRecordSize);
    PutI32(out, 0, version);
    PutI32(out, 4, size);
    std::memcpy(out + 8, &r.rfb_ClassId, sizeof r.rfb_ClassId);
    PutU32(out, 24, r.rfb_FieldOrder);
    PutU32(out, 28, r.rfb_FieldMode);
    EncodeRecording(r.rfb_Recording, out);
    // A size without a blob is written as 0, so the record does not announce private data that
    // will not follow.
    PutU64(out, kPrivateSizeAt, r.rfb_Blob ? r.rfb_BlobSize : 0);
    PutU64(out, kPrivatePointerAt, 0);
}

// Expects the full 2240 bytes with the unread part zeroed. The blob size is taken over without a
// blob: it is the length still expected, and ReadPrivateData uses it as a limit. The stored
// version and pointer are not taken over.
void DecodeReaderRecord(const uint8_t in[kReaderRecordSize], ReaderFrameBuffer* r)
{
    r->rfb_Size = static_cast<DWORD>(GetI32(in, 4));
    std::memcpy(&r->rfb_ClassId, in + 8, sizeof r->rfb_ClassId);
    r->rfb_FieldOrder = GetU32(in, 24);
    r->rfb_FieldMode = GetU32(in, 28);
    DecodeRecording(in, &r->rfb_Recording);
    r->rfb_BlobSize = GetU64(in, kPrivateSizeAt);
}

// Both tests are needed, because a freshly decoded record can have a size while its blob has not
// been read yet.
bool HasPrivateData(const ReaderFrameBuffer& r) { return r.rfb_Blob && r.rfb_BlobSize > 0; }

// Stores the record twice: as vdpr, a head with the private data behind it, and as the full vdp2
// followed by vpsd. With 100 private bytes, vdpr is 1572 bytes long. The order matters on loading,
// where a later record replaces the earlier one and vpsd fills the record that is current at that
// moment, so vpsd has to stay behind vdp2.
MMRESULT WriteReaderRecord(HMMIO file, const ReaderFrameBuffer& r)
{
    const LONG privateBytes = HasPrivateData(r) ? static_cast<LONG>(r.rfb_BlobSize) : 0;
    uint8_t bytes[kReaderRecordSize];
    EncodeReaderRecord(r, 0, 0, bytes);
    MMCKINFO ck;
    MMRESULT rc = BeginChunk(file, &ck, CK_VDPR);
    if (!rc && mmioWrite(file, bytes, kReaderRecordHead) != kReaderRecordHead)
        rc = MMIOERR_CANNOTWRITE;
    if (!rc && privateBytes > 0 && mmioWrite(file, r.rfb_Blob, privateBytes) != privateBytes)
        rc = MMIOERR_CANNOTWRITE;
    // Ascending closes the chunk and lets mmio put the real length into its header; after a failed
    // write it is skipped and the error is passed on.
    if (!rc)
        rc = mmioAscend(file, &ck, 0);
    EncodeReaderRecord(r, kReaderRecordVersion, kReaderRecordSize, bytes);
    if (!rc)
        rc = WriteChunk(file, CK_VDP2, bytes, kReaderRecordSize);
    // Written even without private data, as an empty chunk, which a reader takes as nothing to
    // load.
    if (!rc)
        rc = WriteChunk(file, CK_VPSD, privateBytes > 0 ? r.rfb_Blob : nullptr, privateBytes);
    return rc;
}

MMRESULT WriteRecordedAudio(HMMIO file, const ProjektInfo* p)
{
    uint8_t bytes[kRecordedAudioSize] = {};
    // Must mirror RecordedAudio in the reader. The range values take 64 bits in the file but are
    // narrowed to 32 on the way back.
    PutText(bytes, 0, MODEL_NAME_LEN, p->pi_RecordedAudioFilePath);
    PutI64(bytes, 264, p->pi_RecordedAudioRange[0]);
    PutI64(bytes, 272, p->pi_RecordedAudioRange[1]);
    return WriteChunk(file, CK_HOAN, bytes, sizeof bytes);
}

std::string MediaPathOf(ProjektInfo* project, const char* path)
{
    // A project takes precedence, and the path is then ignored; without either the result is an
    // empty string.
    return project ? JoinPathString(project->pi_DirName, project->pi_FileName) : std::string(path ? path : "");
}

// Reads at most `size` bytes of private data behind `skip` bytes of the
// chunk into a new blob of the record (an empty read clears it).
bool ReadPrivateData(HMMIO file, const MMCKINFO& ck, LONG skip, ReaderFrameBuffer* record)
{
    DeleteReaderFrameBufferBlob(record);
    // The comparison keeps the unsigned subtraction from wrapping when the chunk is shorter than
    // the part to skip. A chunk of 1572 bytes with 1472 skipped leaves 100, and if the record's
    // blob size is 80 at this point, only 80 are read.
    uint64_t length = ck.cksize > DWORD(skip) ? ck.cksize - DWORD(skip) : 0;
    if (record->rfb_BlobSize > 0 && record->rfb_BlobSize < length)
        length = record->rfb_BlobSize;
    if (length == 0)
        return true;
    void* block = std::malloc(length);
    // The seek is absolute from the chunk's data, so it does not matter where the previous read
    // left the file.
    if (!block || mmioSeek64(file, LONGLONG(ck.dwDataOffset) + skip, SEEK_SET) < 0 ||
        mmioRead(file, block, static_cast<LONG>(length)) != static_cast<LONG>(length)) {
        // The record receives the block only after a complete read; until then it is owned here
        // and has to be freed here.
        std::free(block);
        return false;
    }
    record->rfb_Blob = block;
    record->rfb_BlobSize = length;
    return true;
}

// Applies the chunks of one description form to a project or, without one, to the record passed
// in. It lives for a single Read call and owns none of the pointers it is given. Nothing is undone
// on a rejection: what earlier chunks set stays set.
class DescriptionReader {
public:
    DescriptionReader(ProjektInfo* project, ReaderFrameBuffer* record, HMMIO file, std::string mediaPath)
        : m_project(project), m_record(record), m_file(file), m_mediaPath(std::move(mediaPath))
    {
    }

    DescriptionLoad Read(const MMCKINFO& form)
    {
        const ChunkWalk walk = WalkChunks(m_file, form, [this](const MMCKINFO& ck) { return Chunk(ck); });
        // The flag covers chunks this class refused, the walk result a damaged structure; either
        // one rejects the description.
        if (m_rejected || walk == ChunkWalk::Damaged)
            return DescriptionLoad::Rejected;
        return DescriptionLoad::Loaded;
    }

private:
    // Returns false so that it can end a condition: in `Read(...) || Reject()` a success continues
    // the walk, and a failure sets the flag and stops it.
    bool Reject()
    {
        m_rejected = true;
        return false;
    }

    bool Chunk(const MMCKINFO& ck)
    {
        // Lists hold data that only a project can take, so they are passed over when a bare record
        // is being filled.
        if (ck.ckid == FOURCC_LIST) {
            if (!m_project)
                return true;
            if (ck.fccType == LIST_FRAN) {
                FrameAnalysis* analysis = GetTvRecorderServices().GetFrameAnalysis
                                              ? GetTvRecorderServices().GetFrameAnalysis(m_project)
                                              : nullptr;
                // Takes the data when no analysis object is available. The list is still parsed,
                // so a damaged one rejects the description either way.
                FrameAnalysis dropped;
                return LoadFrameAnalysisList(analysis ? analysis : &dropped, "", m_file, ck) == ChunkRead::Applied ||
                       Reject();
            }
            if (ck.fccType == LIST_CRSS)
                return Markers(ck) || Reject();
            return true;
        }
        switch (ck.ckid) {
        case CK_VDP2:
        case CK_VDPR: return ReaderRecord(ck) || Reject();
        // Without a reader record there is nothing to attach the data to, and the chunk is
        // skipped. This happens when a project has none yet and no vdp2 or vdpr came before.
        case CK_VPSD: return !ReaderTarget() || ReadPrivateData(m_file, ck, 0, ReaderTarget()) || Reject();
        case CK_HOAN: return !m_project || RecordedAudio(ck) || Reject();
        // Calls Reject itself where needed, so its result is returned as it is.
        case CK_MCSO: return Checksum(ck);
        default: return true;
        }
    }

    // Looks the pointer up on each call instead of keeping it, because ReaderRecord replaces the
    // project's record during the walk.
    ReaderFrameBuffer* ReaderTarget() const
    {
        return m_project ? static_cast<ReaderFrameBuffer*>(m_project->pi_ReaderFrameBuffer) : m_record;
    }

    // The record of vdp2 (as long as its size word says) or the head of
    // vdpr replaces the one kept; behind vdpr's head, unless the record is
    // of version 2, follows its private data.
    bool ReaderRecord(const MMCKINFO& ck)
    {
        ReaderFrameBuffer* record = m_record;
        if (m_project) {
            auto** kept = reinterpret_cast<ReaderFrameBuffer**>(&m_project->pi_ReaderFrameBuffer);
            DeleteReaderFrameBuffer(kept);
            *kept = new ReaderFrameBuffer{};
            record = *kept;
        } else {
            // The blob has to go before the record is overwritten, as the assignment would lose
            // the only pointer to it.
            DeleteReaderFrameBufferBlob(record);
            *record = ReaderFrameBuffer{};
        }
        // Zeroed because vdpr fills only the first 1472 bytes; the last two texts lie behind them
        // and then decode as empty.
        uint8_t bytes[kReaderRecordSize] = {};
        LONG length = kReaderRecordHead;
        if (ck.ckid == CK_VDP2) {
            // The first 8 bytes hold the version and the size word, which decides how much of the
            // record is read next.
            if (ReadChunkData(m_file, ck, bytes, 8) != MMSYSERR_NOERROR)
                return false;
            // The clamp keeps the read inside the buffer: a size word of 5000 becomes 2240 and a
            // negative one 0. A smaller record leaves the remaining fields zero.
            length = std::clamp<LONG>(GetI32(bytes, 4), 0, kReaderRecordSize);
        }
        if (ReadChunkData(m_file, ck, bytes, length) != MMSYSERR_NOERROR)
            return false;
        DecodeReaderRecord(bytes, record);
        // The private data follows in a chunk of its own, and the blob size just decoded stays in
        // the record to limit it.
        if (ck.ckid == CK_VDP2)
            return true;
        // The size word in a vdpr head is written as 0, so the length really read is entered
        // instead.
        record->rfb_Size = kReaderRecordHead;
        if (ck.cksize > DWORD(kReaderRecordHead) && GetI32(bytes, 0) != 2)
            return ReadPrivateData(m_file, ck, kReaderRecordHead, record);
        // No private data was read, so the size taken from the head is cleared to match the
        // missing blob.
        record->rfb_BlobSize = 0;
        return true;
    }

    bool RecordedAudio(const MMCKINFO& ck)
    {
        uint8_t bytes[kRecordedAudioSize] = {};
        if (ReadChunkData(m_file, ck, bytes, sizeof bytes) != MMSYSERR_NOERROR)
            return false;
        CopyTextField(m_project->pi_RecordedAudioFilePath, MODEL_NAME_LEN, GetText(bytes, 0, MODEL_NAME_LEN).c_str());
        m_project->pi_RecordedAudioRange[0] = static_cast<int32_t>(GetI64(bytes, 264));
        m_project->pi_RecordedAudioRange[1] = static_cast<int32_t>(GetI64(bytes, 272));
        // Set only after the chunk was read in full; the writer stores the recorded audio only for
        // projects with this flag.
        m_project->pi_Flags |= PI_FLAG_RECORDED_AUDIO;
        return true;
    }

    // The markers as recorded, without the project reader's renumbering of types.
    bool Markers(const MMCKINFO& list)
    {
        return WalkChunks(m_file, list, [this](const MMCKINFO& ck) {
                   if (ck.ckid != CK_CRSR)
                       return true;
                   uint8_t bytes[MARKER_RECORD_SIZE] = {};
                   // A marker that cannot be read ends the walk early, which Markers reports as
                   // false, and the whole description is rejected.
                   if (ReadChunkData(m_file, ck, bytes, sizeof bytes) != MMSYSERR_NOERROR)
                       return false;
                   MarkerRecord r;
                   DecodeMarkerRecord(bytes, &r);
                   MarkerPlacement placement;
                   placement.mp_Position = static_cast<int32_t>(r.position);
                   placement.mp_Name = r.name;
                   MarkerListEntry* marker = NewCursorEntry(m_project, r.type, &placement, nullptr);
                   // When no entry is created, this marker is left out and the remaining ones are
                   // still loaded.
                   if (!marker)
                       return true;
                   // These values are not part of the placement, so they are set on the finished
                   // entry.
                   marker->mle_Word1 = r.word1;
                   marker->mle_Group = r.group;
                   std::memcpy(marker->mle_Parameters, r.parameters, sizeof marker->mle_Parameters);
                   if (r.secondText[0]) {
                       // The entry's present text is released before its pointer is replaced by
                       // the new copy.
                       std::free(marker->mle_Texts[0]);
                       marker->mle_Texts[0] = strdup(r.secondText);
                   }
                   // The project range follows the start and end markers and takes the sample the
                   // entry holds, not the raw position of the record.
                   if (r.type == MARKER_START)
                       m_project->RangeInfo.ri_Left = marker->mle_StartSample;
                   else if (r.type == MARKER_END)
                       m_project->RangeInfo.ri_Right = marker->mle_StartSample;
                   return true;
               }) == ChunkWalk::Done;
    }

    // A description made for another version of the media file is refused;
    // one whose media cannot be summed is taken on trust.
    bool Checksum(const MMCKINFO& ck)
    {
        // During a time-shift recording no comparison is made and the chunk is accepted unread.
        if (GetTvRecorderServices().IsRecordingTimeShift && GetTvRecorderServices().IsRecordingTimeShift())
            return true;
        CFileChecksum now;
        // Tested before the stored sum is read, so when no current sum can be formed, the chunk's
        // contents do not matter.
        if (FAILED(now.Compute(m_mediaPath.c_str(), FindProjektByPath(m_mediaPath.c_str()))))
            return true;
        uint8_t bytes[16] = {};
        // A sum is exactly four 32-bit words; any other chunk length rejects the description.
        if (ck.cksize != sizeof bytes || ReadChunkData(m_file, ck, bytes, sizeof bytes) != MMSYSERR_NOERROR)
            return Reject();
        CFileChecksum stored;
        for (int i = 0; i < 4; ++i)
            stored.m_Words[i] = GetU32(bytes, 4 * i);
        return now.IsEqual(stored) || Reject();
    }

    ProjektInfo* m_project;
    // Used only when there is no project; otherwise the project's own record is replaced.
    ReaderFrameBuffer* m_record;
    HMMIO m_file;
    std::string m_mediaPath;
    bool m_rejected = false;
};

} // namespace

MMRESULT SaveFrameAnalysisList(const FrameAnalysis& analysis, const char*, HMMIO file)
{
    return InListChunk(file, LIST_FRAN, [&]() -> MMRESULT {
        uint8_t head[16];
        // The file order is rotated: words 1, 2 and 3 come first and word 0 last.
        // LoadFrameAnalysisList undoes exactly this.
        PutI32(head, 0, analysis.words[1]);
        PutI32(head, 4, analysis.words[2]);
        PutI32(head, 8, analysis.words[3]);
        PutI32(head, 12, analysis.words[0]);
        MMRESULT rc = WriteChunk(file, CK_FAIO, head, sizeof head);
        for (const auto& pair : analysis.pairs) {
            uint8_t bytes[8];
            PutI32(bytes, 0, pair[0]);
            PutI32(bytes, 4, pair[1]);
            // After a failure the loops run on without writing, so rc keeps the first error.
            if (!rc)
                rc = WriteChunk(file, CK_FAFC, bytes, sizeof bytes);
        }
        for (const auto& [key, value] : analysis.keyed) {
            uint8_t bytes[12];
            PutI32(bytes, 0, key.first);
            PutI32(bytes, 4, key.second);
            PutI32(bytes, 8, value);
            if (!rc)
                rc = WriteChunk(file, CK_FABF, bytes, sizeof bytes);
        }
        return rc;
    });
}

// Adds to what the analysis already holds: pairs are appended, while a repeated key overwrites its
// value. The analysis must not be null. Unknown chunks are passed over, and a failed read makes
// the whole list count as damaged.
ChunkRead LoadFrameAnalysisList(FrameAnalysis* analysis, const char*, HMMIO file, const MMCKINFO& list)
{
    const ChunkWalk walk = WalkChunks(file, list, [&](const MMCKINFO& ck) {
        uint8_t bytes[16] = {};
        switch (ck.ckid) {
        case CK_FAIO:
            if (ReadChunkData(file, ck, bytes, 16) != MMSYSERR_NOERROR)
                return false;
            analysis->words[1] = GetI32(bytes, 0);
            analysis->words[2] = GetI32(bytes, 4);
            analysis->words[3] = GetI32(bytes, 8);
            analysis->words[0] = GetI32(bytes, 12);
            return true;
        case CK_FAFC:
            if (ReadChunkData(file, ck, bytes, 8) != MMSYSERR_NOERROR)
                return false;
            analysis->pairs.push_back({GetI32(bytes, 0), GetI32(bytes, 4)});
            return true;
        case CK_FABF:
            if (ReadChunkData(file, ck, bytes, 12) != MMSYSERR_NOERROR)
                return false;
            analysis->keyed[{GetI32(bytes, 0), GetI32(bytes, 4)}] = GetI32(bytes, 8);
            return true;
        default: return true;
        }
    });
    return walk == ChunkWalk::Done ? ChunkRead::Applied : ChunkRead::Damaged;
}

MMRESULT SaveProgramInfoList(const ProgramGuideRecord& record, const char*, HMMIO file)
{
    return InListChunk(file, LIST_EPGI, [&]() -> MMRESULT {
        // Every text gets its chunk, even an empty one, and the first failed write ends the list.
        for (int i = 0; i < PROGRAM_GUIDE_TEXT_COUNT; ++i)
            if (MMRESULT rc = WriteStringChunk(file, kProgramTextIds[i], record.texts[i].c_str()))
                return rc;
        uint8_t values[24];
        for (int i = 0; i < 6; ++i)
            PutI32(values, 4 * i, record.values[i]);
        return WriteChunk(file, CK_EIDT, values, sizeof values);
    });
}

// Finds the form itself, so it does not depend on an earlier walk. A file without a guide list
// also gives true, with the record unchanged; false means missing arguments, no form or a chunk
// that could not be read.
bool LoadProgramInfoList(ProgramGuideRecord* record, const char*, HMMIO file)
{
    MMCKINFO form;
    if (!record || !file || !FindRiffForm(file, FORM_QOWA, &form))
        return false;
    const auto readText = [&](const MMCKINFO& ck) {
        // The length comes from the file and is limited before memory is allocated for it. This
        // applies to unknown chunks in the list as well, since they are read before their id is
        // compared.
        if (ck.cksize > DWORD(PROGRAM_GUIDE_TEXT_MAX))
            return false;
        std::string text(ck.cksize, '\0');
        if (ReadChunkData(file, ck, text.data(), static_cast<LONG>(text.size())) != MMSYSERR_NOERROR)
            return false;
        // Cuts the text at its first zero, which drops a stored terminator and anything behind it.
        text.resize(std::strlen(text.c_str()));
        for (int i = 0; i < PROGRAM_GUIDE_TEXT_COUNT; ++i)
            if (ck.ckid == kProgramTextIds[i])
                record->texts[i] = text;
        return true;
    };
    const auto readList = [&](const MMCKINFO& list) {
        return WalkChunks(file, list, [&](const MMCKINFO& ck) {
                   if (ck.ckid != CK_EIDT)
                       return readText(ck);
                   uint8_t values[24] = {};
                   if (ReadChunkData(file, ck, values, sizeof values) != MMSYSERR_NOERROR)
                       return false;
                   for (int i = 0; i < 6; ++i)
                       record->values[i] = GetI32(values, 4 * i);
                   return true;
               }) == ChunkWalk::Done;
    };
    return WalkChunks(file, form, [&](const MMCKINFO& ck) {
               // Only the guide list is entered; every other top-level chunk counts as handled.
               return !(ck.ckid == FOURCC_LIST && ck.fccType == LIST_EPGI) || readList(ck);
           }) == ChunkWalk::Done;
}

MMRESULT WriteVideoDescriptionFile(ProjektInfo* project, const char* path, ReaderFrameBuffer* record)
{
    // Without a project both a path and a record are needed. A missing path counts as nothing to
    // do and gives no error, while a path without a record is an invalid call.
    if (!project && (!path || !record))
        return path ? MMSYSERR_INVALPARAM : MMSYSERR_NOERROR;
    const std::string media = MediaPathOf(project, path);
    ReaderFrameBuffer* reader = project ? static_cast<ReaderFrameBuffer*>(project->pi_ReaderFrameBuffer) : record;
    // The callback captures nothing and gets its data through one untyped pointer. The struct
    // refers to the local media string, so both must exist until WriteFileReplacing returns.
    struct Context {
        ProjektInfo* project;
        ReaderFrameBuffer* reader;
        const std::string& media;
    } context{project, reader, media};
    return WriteFileReplacing(
        MakeAvdFileName(media.c_str(), 1).c_str(),
        [](HMMIO file, void* data) -> MMRESULT {
            const Context& c = *static_cast<Context*>(data);
            return InRiffForm(file, FORM_QOWA, [&]() -> MMRESULT {
                ProjektInfo* p = c.project;
                // The checksum goes first, so that on loading a mismatch stops the walk before the
                // later chunks are applied.
                MMRESULT rc = SaveChecksumChunks(file, c.media.c_str(), p ? p->pi_RecordedAudioFilePath : nullptr);
                if (!rc && p && (p->pi_Flags & PI_FLAG_RECORDED_AUDIO))
                    rc = WriteRecordedAudio(file, p);
                if (!rc && p)
                    rc = SaveCursorsInFile(file, p, nullptr);
                if (!rc && p) {
                    const FrameAnalysis* analysis = GetTvRecorderServices().GetFrameAnalysis
                                                        ? GetTvRecorderServices().GetFrameAnalysis(p)
                                                        : nullptr;
                    // Without an analysis an empty one is written, so the list is present for
                    // every project.
                    rc = SaveFrameAnalysisList(analysis ? *analysis : FrameAnalysis{}, c.media.c_str(), file);
                }
                const ProgramGuideRecord* guide = p && GetTvRecorderServices().GetProjektEpgInfo
                                                      ? GetTvRecorderServices().GetProjektEpgInfo(p)
                                                      : nullptr;
                if (!rc && guide)
                    rc = SaveProgramInfoList(*guide, c.media.c_str(), file);
                // The picture goes behind the guide list at the top level of the form, which is
                // where ReadThumbnailFromFile looks for it.
                if (!rc && guide && !guide->picture.empty())
                    rc = WriteThumbnailChunks(file, guide->picture);
                if (!rc && c.reader)
                    rc = WriteReaderRecord(file, *c.reader);
                return rc;
            });
        },
        &context);
}

DescriptionLoad LoadVideoDescriptionFile(ProjektInfo* project, const char* path, ReaderFrameBuffer* record)
{
    TracePrintf("LoadVideoDescriptionFile\n");
    if (!project && (!path || !record))
        return DescriptionLoad::Missing;
    // The record is emptied before the file is opened, so it holds no old data even when the
    // description turns out to be missing. With a project the record passed in is not touched.
    if (!project) {
        DeleteReaderFrameBufferBlob(record);
        *record = ReaderFrameBuffer{};
    }
    const std::string media = MediaPathOf(project, path);
    HMMIO file = OpenFile(MakeAvdFileName(media.c_str(), 1).c_str(), MMIO_READ | MMIO_ALLOCBUF, false);
    if (!file)
        return DescriptionLoad::Missing;
    ProgramGuideRecord* guide = project && GetTvRecorderServices().GetProjektEpgInfo
                                    ? GetTvRecorderServices().GetProjektEpgInfo(project)
                                    : nullptr;
    if (guide) {
        // Both results are dropped on purpose: a description without guide data or picture is
        // still loaded. Each call looks for the form again.
        static_cast<void>(LoadProgramInfoList(guide, media.c_str(), file));
        static_cast<void>(ReadThumbnailFromFile(file, &guide->picture));
    }
    DescriptionLoad result = DescriptionLoad::Loaded;
    MMCKINFO form;
    // A file that opens but has no such form applies nothing here and is reported as loaded.
    if (FindRiffForm(file, FORM_QOWA, &form))
        result = DescriptionReader(project, record, file, media).Read(form);
    CloseFile(file);
    return result;
}

bool ListMediaFilesOfProjectFile(const char*, HMMIO file, std::vector<std::string>* list)
{
    MMCKINFO form;
    // Missing arguments or another kind of file count as nothing to list, which is a success.
    if (!file || !list || !FindRiffForm(file, FORM_QOWA, &form))
        return true;
    return ReadPhysicalFileRecords(
        file, form,
        [](const PhysicalFileRecord& record, void* context) {
            auto* names = static_cast<std::vector<std::string>*>(context);
            std::string name = JoinPathString(record.dirName, record.fileName);
            // Keeps the list sorted without regard to case, so names already in it must be in that
            // order. "B.avi" goes between "a.avi" and "C.avi"; a name that is already there is
            // inserted again, in front of its equal.
            const auto at = std::lower_bound(
                names->begin(), names->end(), name,
                [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
            names->insert(at, std::move(name));
            return true;
        },
        list);
}
