/*
 * Answers single questions about project and object files, such as track count, sample rate,
 * source name or list of media files, without loading a project. Most functions open the path for
 * the length of the call, walk the top-level chunks of the form and stop once the answer is known;
 * a few work on a file the caller has open. Records are read over defaults, so fields a chunk does
 * not fill keep usable values. The title test for take files also remembers its last answer.
 */
#include "projectfiles/ProjectFilePeeks.h"

#include "core/File.h"
#include "core/PathNames.h"
#include "core/RecordFields.h"
#include "import/FileKinds.h"
#include "model/records/ModelRecords.h"
#include "projectfiles/CurveChunks.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectFinder.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/TransitionFiles.h"
#include "audio/TvCaptureServices.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

constexpr FOURCC CK_MAFX = mmioFOURCC('M', 'A', 'F', 'X');
// The ids accepted as a file's header chunk; the quick header readers take the first one in the
// file that is not empty.
constexpr FOURCC kHeaderIds[] = {CK_SOBJ, CK_SRAP, CK_SHDP, CK_SVIP, CK_S3FX, CK_MAFX,
                                 CK_SAFX, CK_SCFX, CK_SIFX, CK_STFX, CK_TRNS};
constexpr int16_t kTitleMediaKind = 5;

// The file opened for reading, closed when the scope ends.
class ReadFile {
public:
    // A null path or a failed open leaves a null handle. WalkProjectForm answers false for it, so
    // callers can go on without a test of their own.
    explicit ReadFile(const char* path) : m_file(path ? OpenFile(path, MMIO_READ, false) : nullptr) {}
    ~ReadFile()
    {
        if (m_file)
            CloseFile(m_file);
    }
    // A copy would close the same handle a second time.
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;
    HMMIO get() const { return m_file; }

private:
    HMMIO m_file;
};

// The SHDP header over the reader's defaults.
bool ReadSampleHeader(HMMIO file, const MMCKINFO& ck, uint8_t header[SAMPLE_HEADER_SIZE])
{
    // Sets the defaults that remain where the chunk brings no data: ReadProjectHeaderValue takes
    // the length from offset 0, here 44100, and the track count from offset 8, here 1.
    std::memset(header, 0, SAMPLE_HEADER_SIZE);
    PutI64(header, 0, 44100);
    PutI32(header, 8, 1);
    PutI32(header, 20, 9);
    PutI32(header, 24, 44100);
    return ReadChunkData(file, ck, header, SAMPLE_HEADER_SIZE) == MMSYSERR_NOERROR;
}

bool ReadHeaderRecord(HMMIO file, const MMCKINFO& ck, FileProjectInfo* header)
{
    // The caller must have initialised the header: its current values fill the buffer and come
    // back for the bytes the chunk leaves out. On a failed read the header stays unchanged.
    uint8_t bytes[FILE_PROJECT_INFO_SIZE];
    EncodeFileProjectInfo(*header, bytes);
    if (ReadChunkData(file, ck, bytes, sizeof bytes) != MMSYSERR_NOERROR)
        return false;
    DecodeFileProjectInfo(bytes, header);
    return true;
}

int32_t ReadGroupBlockTracks(const char* path, bool* found)
{
    ReadFile file(path);
    int32_t tracks = 0;
    *found = false;
    // The walk goes on after a hit, so with several SCOI chunks the last one read gives the count.
    // A file that cannot be opened leaves found false and the count 0.
    WalkProjectForm(file.get(), [&](const MMCKINFO& ck) {
        if (ck.ckid != CK_SCOI)
            return true;
        uint8_t bytes[OBJECT_GROUP_BLOCK_SIZE] = {};
        if (ReadChunkData(file.get(), ck, bytes, sizeof bytes) != MMSYSERR_NOERROR)
            return false;
        *found = true;
        tracks = GetI32(bytes, 4);
        return true;
    });
    return tracks;
}

} // namespace

bool IsGroupEffectFile(const char* path)
{
    bool found = false;
    ReadGroupBlockTracks(path, &found);
    return found;
}

int32_t ReadGroupTrackCount(const char* path)
{
    bool found = false;
    const int32_t tracks = ReadGroupBlockTracks(path, &found);
    return found ? tracks : 0;
}

bool ReadFileProjectInfoQuick(const char* path, FileProjectInfo* header)
{
    if (!header)
        return false;
    // Filled in before the file is opened, so the header holds defaults even when the function
    // returns false.
    InitFileProjectInfoDefaults(header, GetTvCaptureServices().IsNTSCCountry && GetTvCaptureServices().IsNTSCCountry());
    ReadFile file(path);
    bool read = false;
    WalkProjectForm(file.get(), [&](const MMCKINFO& ck) {
        // Empty header chunks are passed over; the first one with data decides, even if reading it
        // fails.
        if (ck.cksize == 0 || std::find(std::begin(kHeaderIds), std::end(kHeaderIds), ck.ckid) == std::end(kHeaderIds))
            return true;
        read = ReadHeaderRecord(file.get(), ck, header);
        return false;
    });
    return read;
}

uint32_t GetFirstHeaderChunkId(const char* path)
{
    // The id stays 0 for a file that cannot be opened, has no form or holds no header chunk with
    // data.
    ReadFile file(path);
    uint32_t id = 0;
    WalkProjectForm(file.get(), [&](const MMCKINFO& ck) {
        if (ck.cksize == 0 || std::find(std::begin(kHeaderIds), std::end(kHeaderIds), ck.ckid) == std::end(kHeaderIds))
            return true;
        id = ck.ckid;
        return false;
    });
    return id;
}

int32_t GetProjectFileSampleRate(const char* path)
{
    FileProjectInfo header;
    // -1 stands for a file without a readable header.
    return ReadFileProjectInfoQuick(path, &header) ? header.sampleRate : -1;
}

int64_t ReadProjectHeaderValue(HMMIO file, ProjectHeaderValue what)
{
    // Stays 0 when the file has neither header that could answer.
    int64_t value = 0;
    WalkProjectForm(file, [&](const MMCKINFO& ck) {
        if (ck.ckid == CK_SHDP) {
            uint8_t header[SAMPLE_HEADER_SIZE];
            // The track count is at offset 8. The word at offset 28 is read unsigned, so a value
            // from 2147483648 up does not turn negative in the 64-bit result.
            if (ReadSampleHeader(file, ck, header) && what != ProjectHeaderValue::Length)
                value = what == ProjectHeaderValue::TrackCount ? GetI32(header, 8) : GetU32(header, 28);
            else if (what == ProjectHeaderValue::Length)
                value = GetI64(header, 0);
            return false;
        }
        // This header answers the track count alone; for other values the walk goes on in search
        // of an SHDP chunk.
        if (ck.ckid == CK_SVIP && what == ProjectHeaderValue::TrackCount) {
            FileProjectInfo header;
            InitFileProjectInfoDefaults(&header, false);
            value = ReadHeaderRecord(file, ck, &header) ? header.trackCount : 0;
            return false;
        }
        return true;
    });
    return value;
}

bool ReadSampleProjectOriginalName(HMMIO file, std::string* name, uint32_t* flags)
{
    bool found = false;
    WalkProjectForm(file, [&](const MMCKINFO& ck) {
        // The flags are written only when a PROI chunk turns up, so the caller has to preset them.
        if (ck.ckid == CK_PROI && flags) {
            uint8_t bytes[PROJECT_INFO_CHUNK_SIZE] = {};
            *flags = ReadChunkData(file, ck, bytes, sizeof bytes) == MMSYSERR_NOERROR ? GetU32(bytes, 188) : 0;
        } else if (ck.ckid == CK_SHDP) {
            uint8_t header[SAMPLE_HEADER_SIZE];
            if (ReadSampleHeader(file, ck, header)) {
                std::string original = GetText(header, SHDP_ORIGINAL_NAME_OFFSET, MODEL_NAME_LEN);
                // The walk does not stop at a name, because PROI may follow and its flags are
                // wanted too. If several headers carry a name, the last one stays.
                if (!original.empty()) {
                    // The name may be null when the caller only asks whether there is one.
                    if (name)
                        *name = std::move(original);
                    found = true;
                }
            }
        }
        return true;
    });
    return found;
}

int ReadHdpSourceRecord(const char* path, HMMIO file, std::string* source, uint32_t* flags)
{
    // A handle passed in takes precedence over the path and is left open for its owner; a file
    // opened here by path is closed here as well.
    if (file)
        return ReadSampleProjectOriginalName(file, source, flags) ? 1 : 0;
    if (!path)
        return 0;
    MMIOINFO info{};
    HMMIO opened = mmioOpen(path, &info, MMIO_READ);
    if (!opened)
        return 0;
    const bool read = ReadSampleProjectOriginalName(opened, source, flags);
    mmioClose(opened, 0);
    return read ? 1 : 0;
}

bool ReadObjectFileFirstObject(const char* path, ObjectFileFirstObject* out)
{
    ReadFile file(path);
    if (!out || !file.get())
        return false;
    bool haveObject = false, haveMedia = false;
    WalkProjectForm(file.get(), [&](const MMCKINFO& top) {
        if (top.ckid != FOURCC_LIST)
            return true;
        // The flag is set only after a successful read, so a list without a readable object leaves
        // the next one its chance. The same holds for the media list.
        if (top.fccType == LIST_OBJS && !haveObject) {
            MMCKINFO ck;
            uint8_t record[FILE_OBJECT_SIZE];
            PrefillFileObject(record);
            if (FindChunk(file.get(), top, CK_OBJC, &ck) &&
                ReadChunkData(file.get(), ck, record, sizeof record) == MMSYSERR_NOERROR) {
                haveObject = true;
                out->startSample = GetI32(record, FILE_OBJECT_START_SAMPLE);
                out->endSample = GetI32(record, FILE_OBJECT_END_SAMPLE);
            }
        } else if (top.fccType == LIST_PHYS && !haveMedia) {
            MMCKINFO ck;
            PhysicalFileRecord record;
            if (FindChunk(file.get(), top, CK_FILE, &ck) && ReadPhysicalFileRecord(file.get(), ck, &record)) {
                haveMedia = true;
                out->mediaPath = JoinPathString(record.dirName, record.fileName);
            }
        }
        return !(haveObject && haveMedia);
    });
    // The object alone decides the result; without a readable media record the caller's mediaPath
    // stays as it was.
    return haveObject;
}

bool ReadObjectFilePhysicalList(const char* path, std::vector<PhysicalFileRecord>* records)
{
    if (!path || !records || std::strlen(path) >= MODEL_NAME_LEN)
        return false;
    ReadFile file(path);
    MMCKINFO form;
    if (!file.get() || IdentifyProjectFile(file.get(), path) != IFK_OBJECT_FILE ||
        !FindRiffForm(file.get(), FORM_QOWA, &form))
        return false;
    // Collected in a local list, so the caller's records stay untouched when reading fails.
    std::vector<PhysicalFileRecord> read;
    const bool ok = ReadPhysicalFileRecords(
        file.get(), form,
        [](const PhysicalFileRecord& r, void* list) {
            static_cast<std::vector<PhysicalFileRecord>*>(list)->push_back(r);
            return true;
        },
        &read);
    // An object file without media records counts as failed, so CountObjectFilePhysicalFiles gives
    // 0 for that and for an unreadable file alike.
    if (!ok || read.empty())
        return false;
    *records = std::move(read);
    return true;
}

int CountObjectFilePhysicalFiles(const char* path)
{
    std::vector<PhysicalFileRecord> records;
    return ReadObjectFilePhysicalList(path, &records) ? static_cast<int>(records.size()) : 0;
}

bool IsSingleAudioObjectFile(const char* path)
{
    std::vector<PhysicalFileRecord> records;
    if (!ReadObjectFilePhysicalList(path, &records) || records.size() != 1)
        return false;
    // Judged by the extension of the stored file name; the media file itself is not opened.
    const char* name = records[0].fileName;
    return HasExtension(name, ".HDP") || HasExtension(name, ".WAV") || HasExtension(name, ".SYN");
}

bool HasSingleAudioObject(ProjektInfo* movie)
{
    if (!movie)
        return false;
    int count = 0;
    bool audio = false;
    for (SampleInfo* track : TracksOf(movie))
        for (PlayListEntry* o : ObjectsOf(track)) {
            ++count;
            // Overwritten by each object, so it describes the last one; that is enough, since the
            // result also demands a count of exactly 1.
            audio = o->ple_PI && (o->ple_PI->pi_MediaFlags & MF_AUDIO_MASK);
        }
    return count == 1 && audio;
}

bool TakeFileHasTitle(const char* path)
{
    // Remembers the last path and its answer, so that repeated questions about one file do not
    // open it again. It is read anew only after another .TAK path was asked for.
    static std::string s_path;
    static bool s_answer = false;
    if (!path || !HasExtension(path, ".TAK"))
        return false;
    if (strcasecmp(s_path.c_str(), path) == 0)
        return s_answer;
    // Stored before the file is opened, so a file that cannot be read is remembered as having no
    // title.
    s_path = path;
    s_answer = false;
    ReadFile file(path);
    MMCKINFO form;
    if (!file.get() || !FindRiffForm(file.get(), FORM_QOWA, &form))
        return false;
    static_cast<void>(ReadPhysicalFileRecords(
        file.get(), form,
        [](const PhysicalFileRecord& r, void*) {
            if (r.mediaKind == kTitleMediaKind)
                s_answer = true;
            // Returning false ends the reading at the first title. The answer is carried by
            // s_answer, which is why the reader's own result is dropped.
            return !s_answer;
        },
        nullptr));
    return s_answer;
}
