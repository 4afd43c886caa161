/*
 * Writes sample, range and disc projects as chunks inside a RIFF form of type QOWA, and chooses
 * the layout from the project's kind and media flags. SaveProjectChecked and SaveWaveProjectFile
 * work out a path and hand over to SaveProjectFile; from there, and from SaveDiscProjectFile, the
 * layouts written here run through WriteFileReplacing, which calls them back with an open
 * temporary file. A layout stops at its first failing chunk, except that an unreadable checksum
 * source, a missing entry picture or one failing movie of a disc does not end the save. Movies and
 * menus of a disc are taken from the global SampleBase list, not from the disc project. The
 * temporary-name counter and the fixed save time are shared by the whole process.
 */
#include "projectfiles/ProjectWriter.h"

#include "projectfiles/Thumbnails.h"

#include "audio/SampleBase.h"
#include "audio/SamplePages.h"
#include "audio/WaveFile.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "import/FileKinds.h"
#include "import/SampleData.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "projectfiles/FileChecksum.h"
#include "projectfiles/PluginChainChunks.h"
#include "projectfiles/ProjectReader.h"
#include "core/RecordFields.h"
#include "audio/ImportServices.h"
#include "listeners/MusicServices.h"
#include "listeners/DiscServices.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace {

// Atomic, so that two saves running at once draw different numbers and never share a temporary
// name.
std::atomic<unsigned> g_tempCounter{0};
std::atomic<int32_t> g_fixedSaveTime{0};

// Message numbers for ShowProjectFileMessage: a target on a CD-ROM path, a project that is not a
// movie, and media that cannot be saved.
constexpr UINT kCdromNotWritable = 1645;
constexpr UINT kOnlyRealProjects = 1488;
constexpr UINT kMediaNotSavable = 1500;
constexpr FOURCC kSourceChecksumId = mmioFOURCC('m', 'c', 's', 'o');
constexpr FOURCC kOriginalChecksumId = mmioFOURCC('m', 'c', 'a', 'o');
constexpr FOURCC kSampleDataId = mmioFOURCC('d', 'a', 't', 'a');

bool IsPreviewPath(const char* path)
{
    // The text from the last dot on is compared ignoring case, so "mix.prv" matches while
    // "mix.prv.bak" and a name without a dot do not. A null path gives false.
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    return dot && strcasecmp(dot, ".PRV") == 0;
}

SampleInfo* FirstSample(ProjektInfo* p) { return FirstEntry<SampleInfo>(&p->pi_SampleInfoList); }

// Runs `write` (the open file, a result of 0 meaning success) through the
// temporary-file writer.
template <class Write>
MMRESULT WriteReplacing(const char* path, Write write)
{
    // The lambda captures nothing, so it converts to the plain function pointer WriteFileReplacing
    // takes, and the callable travels as the context pointer. That pointer refers to this
    // function's own parameter, which is enough because the callback runs before
    // WriteFileReplacing returns.
    return WriteFileReplacing(
        path, [](HMMIO file, void* context) { return (*static_cast<Write*>(context))(file); }, &write);
}

// A layout written inside a RIFF form of type QOWA.
template <class Body>
MMRESULT InForm(HMMIO file, Body body)
{
    return InRiffForm(file, FORM_QOWA, body);
}

// Writes a layout through the temporary-file writer. The layout has shown
// its own failure to the user; the writer logs any failure as a failed write.
template <class Layout>
bool WriteLayoutReplacing(const char* path, Layout layout)
{
    // Each layout failure becomes MMIOERR_CANNOTWRITE, so the log line does not tell which chunk
    // failed. Callers get a bool and lose nothing by it.
    return WriteReplacing(path, [&](HMMIO file) -> MMRESULT {
               return layout(file) == MMSYSERR_NOERROR ? MMSYSERR_NOERROR : MMIOERR_CANNOTWRITE;
           }) == MMSYSERR_NOERROR;
}

} // namespace

bool IsBuiltInPicture(const ProjektInfo* media)
{
    return media && strcasecmp(media->pi_FileName, "Z14EA941-A4B1.bmp") == 0;
}

void ResetMediaFileNumbers()
{
    // Without a sample base there is no project list to walk, and the call does nothing.
    if (!SampleBase)
        return;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
        p->pi_MediaFileIndex = IsBuiltInPicture(p) ? ENDLESS : -1;
}

// ---- chunk writers ----------------------------------------------------------

MMRESULT SaveBranchesInFile(HMMIO file, ProjektInfo* project)
{
    MMCKINFO list;
    // An rc from opening the list also keeps the loop from starting, since the loop tests it
    // before each entry. The closing ascend runs only when every entry was written; an empty range
    // list still gives an empty LIST.
    MMRESULT rc = BeginListChunk(file, &list, LIST_BRCS);
    for (auto* e = FirstEntry<RangeListEntry>(&project->pi_RangeList); e && !rc; e = NextEntry(e)) {
        RangeRecord record;
        FillRangeRecord(e, &record);
        uint8_t bytes[RANGE_RECORD_SIZE];
        EncodeRangeRecord(record, bytes);
        rc = WriteChunk(file, CK_BRCH, bytes, RANGE_RECORD_SIZE);
    }
    return rc ? rc : mmioAscend(file, &list, 0);
}

MMRESULT SaveCursorsInFile(HMMIO file, ProjektInfo* project, const MovieFrameWriters* writers)
{
    // Static and empty, so a null `writers` can be treated like a table whose services are all
    // unset, and the code below needs no second path.
    static const MovieFrameWriters kNone;
    const MovieFrameWriters& w = writers ? *writers : kNone;
    MMCKINFO list;
    MMRESULT rc = BeginListChunk(file, &list, LIST_CRSS);
    if (rc)
        return rc;
    for (auto* e = FirstEntry<MarkerListEntry>(&project->pi_CursorList); e; e = NextEntry(e)) {
        MarkerRecord record;
        FillMarkerRecord(e, &record);
        uint8_t bytes[MARKER_RECORD_SIZE];
        EncodeMarkerRecord(record, bytes);
        if ((rc = WriteChunk(file, CK_CRSR, bytes, MARKER_RECORD_SIZE)))
            return rc;
        // The chapter chunk follows the CRSR record of its own marker, and the link chunk comes
        // after both. The position in the list is what ties them to the marker, as neither chunk
        // is given a marker number here.
        if (Call(w.HasChapterData, false, e, w.context)) {
            // The chapter data is written by the disc module; without it
            // the save fails rather than dropping the chapters.
            MMCKINFO ck;
            if ((rc = BeginChunk(file, &ck, CK_MCIN)))
                return rc;
            if (!w.WriteChapterData || w.WriteChapterData(file, e, w.context) != MMSYSERR_NOERROR)
                return MMIOERR_CANNOTWRITE;
            if ((rc = mmioAscend(file, &ck, 0)))
                return rc;
        }
        // The marker's stored links are the starting values; the GetMarkerLinks service receives
        // the array and may replace them.
        int32_t links[2] = {e->mle_Links[0], e->mle_Links[1]};
        Call(w.GetMarkerLinks, e, links, w.context);
        // The first word alone decides: links of 0 and 7 write nothing, links of 7 and 0 write the
        // eight-byte chunk.
        if (links[0] != 0) {
            uint8_t words[8];
            PutI32(words, 0, links[0]);
            PutI32(words, 4, links[1]);
            if ((rc = WriteChunk(file, CK_HCIN, words, sizeof words)))
                return rc;
        }
    }
    return mmioAscend(file, &list, 0);
}

MMRESULT SaveProjectDateChunk(HMMIO file, const ProjektInfo* project)
{
    const ProjectDateInfo& date = project->pi_ProjectDate;
    // A date record counts as empty only when date, text and flags are all unset. It then has no
    // chunk at all, and leaving it out is a success.
    if (date.HasNoDate() && !date.text[0] && !date.flags)
        return MMSYSERR_NOERROR;
    uint8_t record[PROJECT_DATE_CHUNK_SIZE];
    EncodeProjectDate(date, record);
    return WriteChunk(file, CK_PDAT, record, sizeof record);
}

MMRESULT SaveProjectInfoInFile(HMMIO file, ProjektInfo* project, int32_t saveTime)
{
    MMRESULT rc;
    {
        ProjectInfoChunk settings;
        FillProjectInfoChunk(project, &settings, saveTime);
        uint8_t bytes[PROJECT_INFO_CHUNK_SIZE];
        EncodeProjectInfoChunk(settings, bytes);
        if ((rc = WriteChunk(file, CK_PROI, bytes, PROJECT_INFO_CHUNK_SIZE)))
            return rc;
    }
    if (project->pi_Kind == PROJEKT_KIND_WAVE) {
        char name[MODEL_NAME_LEN];
        // Copied into a local buffer of the full field size, because the chunk has a fixed length
        // whatever the length of the name.
        CopyTextField(name, sizeof name, project->pi_BaseFileName);
        if ((rc = WriteChunk(file, CK_OFNM, name, MODEL_NAME_LEN)))
            return rc;
    }
    for (int slot = 0; slot < PI_AUX_SLOTS; ++slot) {
        // Bit n of pi_AuxRecordsUsed marks slot n as filled: a mask of 5 writes slots 0 and 2 and
        // skips the rest.
        if (!(project->pi_AuxRecordsUsed & (1u << slot)))
            continue;
        uint8_t record[PI_AUX_RECORD_SIZE];
        std::memcpy(record, project->pi_AuxRecords[slot], sizeof record);
        // The slot number is put into the copy at byte 4, over whatever the stored record holds
        // there. Since unused slots are skipped, the order of the chunks alone would not give the
        // slot; the project's own record stays unchanged.
        PutI32(record, 4, slot);
        if ((rc = WriteChunk(file, CK_MPRI, record, PI_AUX_RECORD_SIZE)))
            return rc;
    }
    uint8_t words[4 * PI_ATCR_WORDS];
    // The words are encoded one by one with PutI32 like the other records, not copied from memory
    // as a block.
    for (int i = 0; i < PI_ATCR_WORDS; ++i)
        PutI32(words, 4 * i, project->pi_AtcrWords[i]);
    if ((rc = WriteChunk(file, CK_ATCR, words, sizeof words)))
        return rc;
    if ((rc = SaveProjectDateChunk(file, project)))
        return rc;
    uint8_t backup[4];
    PutI32(backup, 0, project->pi_BackupWord);
    return WriteChunk(file, CK_BAUP, backup, 4);
}

MMRESULT SaveMasterChainInFile(HMMIO file, ProjektInfo* project)
{
    MMRESULT rc = MMSYSERR_NOERROR;
    // One byte block holds the whole chain: the equalizer entries from offset 0, the parametric
    // entries from MASTER_PARAMETRIC_OFFSET and the compressor from MASTER_COMPRESSOR_OFFSET. Band
    // 2 of the first group, for example, starts at 2 * MASTER_EQ_ENTRY_SIZE. The sizes and offsets
    // must match the layout of pi_MasterEffects, because nothing here checks them.
    const uint8_t* block = project->pi_MasterEffects;
    for (int band = 0; band < MASTER_EQ_BANDS && !rc; ++band)
        rc = WriteChunk(file, TeqChunkId(band), block + MASTER_EQ_ENTRY_SIZE * band, MASTER_EQ_ENTRY_SIZE);
    for (int band = 0; band < MASTER_EQ_BANDS && !rc; ++band)
        rc = WriteChunk(file, TpqChunkId(band), block + MASTER_PARAMETRIC_OFFSET + MASTER_PARAMETRIC_ENTRY_SIZE * band,
                        MASTER_PARAMETRIC_ENTRY_SIZE);
    if (!rc)
        rc = WriteChunk(file, CK_COMP, block + MASTER_COMPRESSOR_OFFSET, MASTER_COMPRESSOR_SIZE);
    return rc ? rc : SaveMasterChainChunks(file, project);
}

void SetFixedSaveTime(int32_t seconds) { g_fixedSaveTime = seconds; }

int32_t SaveTimeNow()
{
    // Read once into a local, so the test and the returned value agree even if another thread
    // changes the fixed time in between. Zero means the clock and therefore cannot serve as a
    // fixed time.
    const int32_t fixed = g_fixedSaveTime;
    return fixed ? fixed : static_cast<int32_t>(std::time(nullptr));
}

bool HasFixedSaveTime() { return g_fixedSaveTime != 0; }

// ---- whole files -----------------------------------------------------------

std::string TemporaryPathBeside(const std::string& path)
{
    char suffix[48];
    // The process id keeps two running programs apart, the counter two saves of one program:
    // "/p/a.MVM" may become "/p/a.MVM.saving-4711-0". The longest suffix is 8 characters, 20 for
    // the id, a dash and 10 for the counter, 40 bytes with the terminator, so 48 are enough.
    std::snprintf(suffix, sizeof suffix, ".saving-%ld-%u", static_cast<long>(getpid()), g_tempCounter++);
    return path + suffix;
}

MMRESULT WriteFileReplacing(const char* path, MMRESULT (*write)(HMMIO file, void* context), void* context)
{
    if (!path || !*path || !write)
        return MMIOERR_CANNOTOPEN;
    // The temporary name is built from the converted path, so both names of the later rename lie
    // in the same folder and use the same separators.
    const std::string target = ForwardSlashes(path);
    const std::string temp = TemporaryPathBeside(target);
    MMIOINFO info{};
    // Buffered: a chunk header, record or size fix-up is no system call of its own.
    HMMIO file = mmioOpen(temp.c_str(), &info, MMIO_CREATE | MMIO_READWRITE | MMIO_ALLOCBUF);
    if (!file)
        return info.wErrorRet ? info.wErrorRet : MMIOERR_CANNOTOPEN;
    // The file is closed even when the callback failed, as the handle belongs to this function; a
    // callback must not close it.
    MMRESULT rc = write(file, context);
    const MMRESULT closed = mmioClose(file, 0);
    // With a buffered file the last bytes may not reach the disk before the close, so a failing
    // close counts as a failed save. An earlier error from the callback takes precedence.
    if (!rc)
        rc = closed;
    // Reached after the close, and done only when everything before succeeded. Until this point
    // the old file has not been touched.
    if (!rc && std::rename(temp.c_str(), target.c_str()) != 0)
        rc = MMIOERR_CANNOTWRITE;
    if (rc) {
        std::remove(temp.c_str());
        LogPrintf(2, "%s(%ld) SaveProjectFile - ERROR %s, %s kept as it was\n", __FILE__, static_cast<long>(__LINE__),
                  MmioErrorText(rc), target.c_str());
    }
    return rc;
}

bool SaveProjectFile(ProjektInfo* project, const char* path, bool force, uint32_t flags,
                     const MovieFrameWriters* writers)
{
    if (!project || !path)
        return false;
    // Answered before every other test, so a preview path reports success even for a project kind
    // that has no layout here.
    if (IsPreviewPath(path))
        return true;
    // A project flagged MF_NO_OWN_FILE has to be written even when it is unchanged, so `force` is
    // raised for it. Otherwise an unchanged sample project returns true without a write, and as
    // this comes before the CD-ROM test, such a project on a CD-ROM path shows no message.
    if ((project->pi_MediaFlags & MF_NO_OWN_FILE) && !IsCdromPath(path))
        force = true;
    else if (!force && (project->pi_MediaFlags & MF_FILE) && (project->pi_Flags & PI_FLAG_UNCHANGED))
        return true;
    if (IsCdromPath(path)) {
        ShowProjectFileMessage(kCdromNotWritable, path);
        return false;
    }

    bool ok = false;
    if (project->pi_Kind == PROJEKT_KIND_VIP) {
        ok = SaveMovieFrameToFile(path, project, flags, writers) == MMSYSERR_NOERROR;
    } else if (project->pi_Kind == PROJEKT_KIND_WAVE && (project->pi_MediaFlags & MF_FILE)) {
        // Runs before the temporary file is opened, ahead of the layout that refers to the
        // project's audio.
        WriteAllPagesForProject(project);
        ok = WriteLayoutReplacing(path,
                                  [&](HMMIO file) { return SaveSampleProjectToRiffFile(project, path, file, force); });
    } else if (project->pi_Kind == PROJEKT_KIND_WAVE && (project->pi_MediaFlags & MF_MIDI)) {
        // A tempo of 0 is replaced by 120 in the project itself, so the value remains after the
        // export.
        if (project->pi_BPM == 0)
            project->pi_BPM = 120.0;
        ok = GetMusicServices().ExportMidi(path, project, project->pi_BPM, 1);
    } else if (project->pi_Kind == PROJEKT_KIND_WAVE) {
        ok = WriteLayoutReplacing(path, [&](HMMIO file) { return SaveRangeProjectToRiffFile(project, path, file); });
    } else {
        return false; // disc projects are written by SaveDiscProjectFile
    }
    if (!ok)
        return false;
    // Reached after a real write only; the early returns above leave the project's named state
    // alone.
    SetProjectNamed(project, 1);
    return true;
}

// ---- sample and range projects --------------------------------------------

void FillSampleProjectHeader(ProjektInfo* p, bool rangeHeader, uint8_t* b)
{
    // Clearing first gives defined values to the bytes no field covers, such as 20 to 23 and 36 to
    // 39, and to the name fields a range header leaves out.
    std::memset(b, 0, SAMPLE_HEADER_SIZE);
    PutI64(b, 0, p->pi_Size);
    SampleInfo* first = FirstSample(p);
    PutI32(b, 8, p->pi_SampleInfoCount);
    // Bit depth and bytes per sample come from the first sample and stand for the whole project. A
    // project without samples stores 0 for them.
    PutI32(b, 12, first ? first->si_Bits : 0);
    PutI32(b, 16, first ? first->si_BytesPerSample : 0);
    PutI32(b, 24, p->pi_Periods);
    // Works on a copy, so the reader bit goes into the file without being set on the project.
    uint32_t media = p->pi_MediaFlags;
    if (!rangeHeader && GetImportServices().UsesCompressedAudioReader(p))
        media |= SHDP_COMPRESSED_READER;
    PutI32(b, 28, static_cast<int32_t>(media));
    PutI32(b, 32, first ? first->si_Bits : 0);
    if (rangeHeader)
        return;
    if (first && first->si_Extension)
        PutText(b, 40, MODEL_NAME_LEN, first->si_Extension->fsi_Name);
    PutText(b, 300, MODEL_NAME_LEN, p->pi_OriginalFileNameForHDP);
    PutText(b, 560, MODEL_NAME_LEN, p->pi_SourceFileName);
}

MMRESULT SaveChecksumChunks(HMMIO file, const char* sourceName, const char* originalName)
{
    // A file that cannot be read gets no checksum chunk; only a failed write fails.
    const auto saveChecksum = [file](const char* name, FOURCC id) -> MMRESULT {
        CFileChecksum sum;
        // Returning success here lets the second name still be tried: if the source has been
        // deleted, the original can still get its chunk.
        if (FAILED(sum.Compute(name, nullptr)))
            return MMSYSERR_NOERROR;
        uint8_t bytes[16];
        for (int i = 0; i < 4; ++i)
            PutI32(bytes, 4 * i, static_cast<int32_t>(sum.m_Words[i]));
        return WriteChunk(file, id, bytes, sizeof bytes);
    };
    const bool haveSource = sourceName && *sourceName;
    const bool haveOriginal = originalName && *originalName;
    // With "a.wav" and "b.wav" the source goes under mcso and the original under mcao; with
    // "a.wav" and "A.WAV" there is just mcso. With an empty source the original moves to mcso, and
    // mcao is not written because haveSource is false.
    const char* first = haveSource ? sourceName : (haveOriginal ? originalName : nullptr);
    if (first)
        if (const MMRESULT rc = saveChecksum(first, kSourceChecksumId))
            return rc;
    if (haveSource && haveOriginal && strcasecmp(sourceName, originalName) != 0)
        return saveChecksum(originalName, kOriginalChecksumId);
    return MMSYSERR_NOERROR;
}

MMRESULT SaveSampleProjectToRiffFile(ProjektInfo* p, const char* path, HMMIO file, bool force)
{
    if (!p || !file)
        return MMSYSERR_INVALPARAM;
    // Returns success with nothing written into `file`. SaveProjectFile tests the same flags
    // before it opens its temporary file, because an empty result would otherwise be renamed over
    // the good project; another caller with a replacing writer needs the same test.
    if (!force && !(p->pi_MediaFlags & MF_NO_OWN_FILE) && (p->pi_MediaFlags & MF_FILE) &&
        (p->pi_Flags & PI_FLAG_UNCHANGED))
        return MMSYSERR_NOERROR;
    const MMRESULT rc = InForm(file, [&]() -> MMRESULT {
        uint8_t header[SAMPLE_HEADER_SIZE];
        FillSampleProjectHeader(p, false, header);
        MMRESULT r = WriteChunk(file, CK_SHDP, header, SAMPLE_HEADER_SIZE);
        // The compressed-audio chunk is written only when that reader is in use and a writer for
        // it is set. This is the same question that sets SHDP_COMPRESSED_READER in the header
        // written just before.
        if (!r && GetImportServices().UsesCompressedAudioReader(p) && GetImportServices().WriteCompressedAudioChunk &&
            GetImportServices().WriteCompressedAudioChunk(file, p) != 0)
            r = MMIOERR_CANNOTWRITE;
        if (!r)
            r = SaveBranchesInFile(file, p);
        if (!r)
            r = SaveCursorsInFile(file, p, nullptr);
        if (!r)
            r = SaveProjectInfoInFile(file, p, SaveTimeNow());
        if (!r && WriteWaveExtraChunks(p, file, path, true) != MMSYSERR_NOERROR)
            r = MMIOERR_CANNOTWRITE;
        // The chunk is as long as the path plus its terminator: "a.avi" takes 6 bytes. The limit
        // on strnlen keeps the length within MODEL_NAME_LEN even if the field has no terminator.
        if (!r && (p->pi_Flags & PI_FLAG_PARENT_VIDEO) && p->pi_ParentVideoFilePath[0])
            r = WriteChunk(file, CK_HOVN, p->pi_ParentVideoFilePath,
                           static_cast<LONG>(strnlen(p->pi_ParentVideoFilePath, MODEL_NAME_LEN - 1) + 1));
        if (!r && SaveChecksumChunks(file, p->pi_SourceFileName, p->pi_OriginalFileNameForHDP) != MMSYSERR_NOERROR)
            r = MMIOERR_CANNOTWRITE;
        return r;
    });
    // Called for showing the error; its return value is not used, and the original code goes back
    // to the caller.
    if (rc)
        GetMmioErrorText(rc);
    return rc;
}

MMRESULT SaveRangeProjectToRiffFile(ProjektInfo* p, const char* path, HMMIO file)
{
    if (!p || !file)
        return MMSYSERR_INVALPARAM;
    const MMRESULT rc = InForm(file, [&]() -> MMRESULT {
        uint8_t header[SAMPLE_HEADER_SIZE];
        FillSampleProjectHeader(p, true, header);
        MMRESULT r = WriteChunk(file, CK_SRAP, header, SAMPLE_HEADER_SIZE);
        if (r)
            return r;
        MMCKINFO data;
        // One data chunk takes the samples one after another, in list order and with no header
        // between them. It has to be closed before the lists below begin, or they would end up
        // inside it.
        if ((r = BeginChunk(file, &data, kSampleDataId)))
            return r;
        // A project size of 48000 with a two-channel sample asks for 96000; a channel count of 0
        // is treated as 1. The size is set on the sample in memory, not on a copy, so saving can
        // change the loaded project.
        for (SampleInfo* s = FirstSample(p); s; s = NextEntry(s)) {
            // Every sample is stored at the project's length.
            if (!SetSampleSize(p, s, static_cast<int64_t>(p->pi_Size) * std::max(1, s->si_Channels)))
                return MMIOERR_CANNOTWRITE;
            if (WriteSampleData(s, file, path, SDC_NONE) != MMSYSERR_NOERROR)
                return MMIOERR_CANNOTWRITE;
        }
        if ((r = mmioAscend(file, &data, 0)))
            return r;
        if ((r = SaveBranchesInFile(file, p)) || (r = SaveCursorsInFile(file, p, nullptr)))
            return r;
        return SaveProjectInfoInFile(file, p, SaveTimeNow());
    });
    if (rc)
        GetMmioErrorText(rc);
    return rc;
}

// ---- disc projects ---------------------------------------------------------

namespace {

bool IsDiscMenu(const ProjektInfo* p) { return (p->pi_StateFlags & PI_STATE_DISC_MENU) != 0; }

// The count in SaveDiscProjectToRiffFile, the movie loop and the entry fallback all use this one
// test. They have to agree, since the count decides whether a lone movie is renamed and whether
// DPIN is written.
bool IsDiscMovie(ProjektInfo* p)
{
    return HasProjektView(p) && !IsDiscMenu(p) && !(p->pi_ExtraFlags & PI_EXTRA_NOT_ON_DISC);
}

} // namespace

MMRESULT SaveDiscHeaderChunk(const char* name, HMMIO file, ProjektInfo* disc)
{
    if (!name || !file || !disc)
        return MMSYSERR_INVALPARAM;
    // The first four bytes stay 0; the state flags sit at offset 4.
    uint8_t bytes[8] = {};
    PutI32(bytes, 4, static_cast<int32_t>(disc->pi_StateFlags));
    return WriteChunk(file, CK_MVPH, bytes, sizeof bytes);
}

MMRESULT SaveDiscMovieList(const char* name, HMMIO file, ProjektInfo* disc, uint32_t flags, int, int32_t viewCount,
                           const MovieFrameWriters* writers)
{
    if (!name || !file || !disc || !SampleBase)
        return MMSYSERR_INVALPARAM;
    MMCKINFO list;
    if (MMRESULT rc = BeginListChunk(file, &list, LIST_MVPL))
        return rc;
    // Two passes over the same list: the movies come first, then the menus, whatever their order
    // in memory.
    ListHeader* movies = &SampleBase->sb_PLProjektList;
    for (auto* movie = FirstEntry<ProjektInfo>(movies); movie; movie = NextEntry(movie)) {
        if (!IsDiscMovie(movie))
            continue;
        // Applies when the movie has no name of its own and the disc does not ask to keep it.
        // Saving as "Trip" names the disc "Trip" and the movie "Trip.MVM". Both renames happen
        // before the movie is written, and they are not taken back if a later step fails.
        if (viewCount == 1 && !IsProjectNamed(movie) && !(disc->pi_StateFlags & PI_STATE_KEEP_MOVIE_NAME)) {
            // The only movie of an unnamed disc project is named after it.
            const std::string discName = GetFileNameString(name);
            RenameProjekt(disc, discName.c_str());
            RenameProjekt(movie, (NameWithoutExtension(discName) + ".MVM").c_str());
        }
        MMCKINFO movieList;
        if (MMRESULT rc = BeginListChunk(file, &movieList, LIST_VIPL))
            return rc;
        // A movie that cannot be written does not stop the disc project.
        const MMRESULT written = SaveVIPInFile(file, movie, flags, writers);
        // The list is closed before the movie's own result is looked at, so that the next movie
        // starts beside this one and not inside it. A failure to close is an error of the disc
        // file and ends the save.
        if (MMRESULT rc = mmioAscend(file, &movieList, 0))
            return rc;
        if (written == MMSYSERR_NOERROR) {
            SetProjektChangeCount(movie, 0);
            SetProjectNamed(movie, 1);
        } else {
            LogPrintf(2, "%s(%ld) SaveDiscMovieList - ERROR %s while writing %s\n", __FILE__,
                      static_cast<long>(__LINE__), MmioErrorText(written), movie->pi_FileName);
        }
    }
    for (auto* menu = FirstEntry<ProjektInfo>(movies); menu; menu = NextEntry(menu)) {
        // A menu is written when it is flagged to stay open or has a name; others are passed over
        // without a message.
        if (!IsDiscMenu(menu) || !((menu->pi_StateFlags & PI_STATE_KEEP_OPEN) || IsProjectNamed(menu)))
            continue;
        MMCKINFO menuList;
        if (MMRESULT rc = BeginListChunk(file, &menuList, LIST_MENL))
            return rc;
        // The flag is taken off while the menu is written and put back right after, so
        // SaveVIPInFile sees the menu without it. The restore comes before the first possible
        // return; keep it there, or a failing ascend would lose the flag.
        const uint32_t kept = menu->pi_StateFlags & PI_STATE_KEEP_OPEN;
        menu->pi_StateFlags &= ~PI_STATE_KEEP_OPEN;
        const MMRESULT written = SaveVIPInFile(file, menu, flags, writers);
        menu->pi_StateFlags |= kept;
        if (MMRESULT rc = mmioAscend(file, &menuList, 0))
            return rc;
        if (written == MMSYSERR_NOERROR)
            SetProjectNamed(menu, 1);
    }
    return mmioAscend(file, &list, 0);
}

MMRESULT SaveDiscDataList(const char* name, HMMIO file, ProjektInfo* disc, int32_t viewCount, int option)
{
    if (!name || !file || !disc)
        return MMSYSERR_INVALPARAM;
    MMCKINFO list;
    if (MMRESULT rc = BeginListChunk(file, &list, LIST_SDIP))
        return rc;
    // With no movie in a view the DPIN chunk is left out, but the surrounding list is still
    // written. When there is one, an unset SaveVideoDiscToChunk service fails the save, so the
    // disc layout is not dropped silently.
    if (viewCount > 0) {
        MMCKINFO ck;
        if (MMRESULT rc = BeginChunk(file, &ck, CK_DPIN))
            return rc;
        if (!GetDiscServices().SaveVideoDiscToChunk || GetDiscServices().SaveVideoDiscToChunk(file, disc, option) != 0)
            return MMIOERR_CANNOTWRITE;
        if (MMRESULT rc = mmioAscend(file, &ck, 0))
            return rc;
    }
    GetDiscServices().SaveEncoderSettingsChunks(file, disc);
    return mmioAscend(file, &list, 0);
}

MMRESULT SaveDiscEntryChunk(const char* name, HMMIO file, ProjektInfo* disc)
{
    if (!name || !file || !disc)
        return MMSYSERR_INVALPARAM;
    ProjektInfo* movie = GetDiscServices().GetActiveDiscMovie(disc);
    // The scan for the first movie in a view runs only when no GetActiveDiscMovie service is set.
    // A service that answers null is believed, and the record gets its defaults.
    if (!movie && !GetDiscServices().GetActiveDiscMovie && SampleBase)
        for (auto* m = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); m && !movie; m = NextEntry(m))
            if (IsDiscMovie(m))
                movie = m;
    // Without a movie the record holds -1, -1, an empty text and 0. The fields end at byte 140,
    // and the last four of the 144 bytes stay 0.
    uint8_t bytes[DISC_ENTRY_RECORD_SIZE] = {};
    PutI32(bytes, 0, movie ? movie->pi_DiscEntry.value1 : -1);
    PutI32(bytes, 4, movie ? movie->pi_DiscEntry.value2 : -1);
    // The sizeof looks at the type alone and does not read through the pointer, so it also works
    // when `movie` is null.
    PutText(bytes, 8, sizeof movie->pi_DiscEntry.text, movie ? movie->pi_DiscEntry.text : "");
    PutI32(bytes, 136, movie ? movie->pi_DiscEntry.value3 : 0);
    if (MMRESULT rc = WriteChunk(file, CK_DTIO, bytes, sizeof bytes))
        return rc;
    // The entry picture; a disc project without a movie in a view has none.
    (void)SaveDiscEntryThumbnail(disc, name, file);
    return MMSYSERR_NOERROR;
}

MMRESULT SaveDiscProjectToRiffFile(ProjektInfo* disc, const char* path, HMMIO file, uint32_t flags, int option,
                                   const MovieFrameWriters* writers)
{
    if (!disc || !path || !file)
        return MMSYSERR_INVALPARAM;
    // Counted before anything is written, because the movie list needs the total when it reaches
    // its first movie. Menus do not count.
    int32_t viewCount = 0;
    if (SampleBase)
        for (auto* m = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); m; m = NextEntry(m))
            viewCount += IsDiscMovie(m) ? 1 : 0;
    MMCKINFO riff;
    MMRESULT rc = BeginRiffForm(file, &riff, FORM_QOWA);
    if (!rc)
        rc = SaveDiscHeaderChunk(path, file, disc);
    // The rc tests keep the chunk order fixed and skip everything after the first failure,
    // including the ascend that completes the form.
    if (!rc)
        rc = SaveDiscMovieList(path, file, disc, flags, 0, viewCount, writers);
    if (!rc)
        rc = SaveDiscDataList(path, file, disc, viewCount, option);
    if (!rc)
        rc = SaveDiscEntryChunk(path, file, disc);
    if (!rc)
        rc = SaveProjectDateChunk(file, disc);
    if (!rc)
        rc = mmioAscend(file, &riff, 0);
    if (rc) {
        GetMmioErrorText(rc);
        return rc;
    }
    SetProjektChangeCount(disc, 0);
    return MMSYSERR_NOERROR;
}

bool SaveDiscProjectFile(ProjektInfo* disc, const char* path, uint32_t flags, int option,
                         const MovieFrameWriters* writers)
{
    if (!disc || !path)
        return false;
    if (IsCdromPath(path)) {
        ShowProjectFileMessage(kCdromNotWritable, path);
        return false;
    }
    // The layout captures its arguments by reference, which holds because it runs inside this
    // call.
    return WriteLayoutReplacing(
        path, [&](HMMIO file) { return SaveDiscProjectToRiffFile(disc, path, file, flags, option, writers); });
}

namespace {

// A file the wave project reads its sound or picture from.
bool NamesMediaOf(ProjektInfo* project, const char* path)
{
    // Unset paths are skipped. The second loop covers files named by the samples themselves, which
    // may differ from the four project fields.
    for (const char* media : {project->pi_SourceFileName, project->pi_OriginalFileNameForHDP,
                              project->pi_ParentVideoFilePath, project->pi_RecordedAudioFilePath})
        if (*media && SamePath(media, path))
            return true;
    for (SampleInfo* s = FirstEntry<SampleInfo>(&project->pi_SampleInfoList); s; s = NextEntry(s))
        if (s->si_Extension && *s->si_Extension->fsi_Name && SamePath(s->si_Extension->fsi_Name, path))
            return true;
    return false;
}

} // namespace

bool SaveWaveProjectFile(ProjektInfo* project)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_WAVE)
        return false;
    std::string path = JoinPathString(project->pi_DirName, project->pi_FileName);
    if (project->pi_MediaFlags & MF_FILE) {
        // A sound "take.wav" gets its project file as "take.HDP" in the same folder. A project
        // without MF_FILE keeps its own name, because no separate media file has to be spared.
        path = SetFileExtensionString(path.c_str(), ".HDP");
        // Changing the extension does not help when the sound's own file already ends in ".HDP",
        // so the finished path is compared with each media file the project names.
        if (NamesMediaOf(project, path.c_str())) {
            LogPrintf(2, "%s(%ld) SaveWaveProjectFile - ERROR %s is a media file of the project\n", __FILE__,
                      static_cast<long>(__LINE__), path.c_str());
            return false;
        }
    }
    // `force` is false, so an unchanged sample project reports success without being written
    // again.
    return SaveProjectFile(project, path.c_str(), false, 0);
}

// ---- saving a movie with its media ----------------------------------------

bool CheckTrackMediaSavable(SampleInfo* track)
{
    if (!track)
        return true;
    // Stops at the first object that fails, so the user sees one message per attempt. Objects
    // without a media project have nothing to save and pass.
    for (PlayListEntry* o : ObjectsOf(track)) {
        ProjektInfo* media = o->ple_PI;
        if (!media)
            continue;
        // Both flags are needed for the exception: a MIDI project without the snapshot state must
        // have a name like other media.
        const bool keptMidi = (media->pi_MediaFlags & MF_MIDI) && (media->pi_StateFlags & PI_STATE_DIALOG_SNAPSHOT);
        if (!keptMidi && !IsProjectNamed(media)) {
            ShowProjectFileMessage(kMediaNotSavable, media->pi_FileName);
            return false;
        }
    }
    return true;
}

bool SaveProjectChecked(ProjektInfo* project, uint32_t flags, const MovieFrameWriters* writers)
{
    if (!project)
        return false;
    const std::string target = JoinPathString(project->pi_DirName, project->pi_FileName);
    if (IsCdromPath(target.c_str())) {
        ShowProjectFileMessage(kCdromNotWritable, target.c_str());
        return false;
    }
    if (project->pi_Kind != PROJEKT_KIND_VIP) {
        ShowProjectFileMessage(kOnlyRealProjects, nullptr);
        return false;
    }
    // Cleared before the media and the movie are written, so it stays cleared when one of those
    // steps fails.
    project->pi_ExtraFlags &= ~PI_EXTRA_SAVE_PENDING;
    if (!(flags & SAVE_NO_MEDIA_LIST) && SampleBase) {
        // Media recorded or edited in memory go to disk first, so that the
        // movie can refer to them.
        for (auto* media = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); media; media = NextEntry(media)) {
            // Picks media that live in memory, have changes and are used by this movie. The use
            // test stands last and runs only for media that pass the two flag and counter tests.
            if (!(media->pi_MediaFlags & MF_MEMORY) || GetProjektChangeCount(media) == 0 ||
                !ProjectUsesSample(project, media))
                continue;
            const std::string wave = JoinPathString(media->pi_DirName, media->pi_FileName);
            // A failure ends the whole save before the movie is touched. Media already written in
            // earlier rounds stay on disk and stay named.
            if (SaveProjectAsWave(wave.c_str(), media) != MMSYSERR_NOERROR)
                return false;
            SetProjectNamed(media, 1);
        }
    }
    // Must follow the loop above: media saved there are marked as named, and this check refuses
    // media without a name. With SAVE_NO_MEDIA_LIST the loop is skipped, so unnamed recordings are
    // refused here.
    for (SampleInfo* t : TracksOf(project))
        if (!CheckTrackMediaSavable(t))
            return false;
    return SaveProjectFile(project, target.c_str(), false, flags, writers);
}
