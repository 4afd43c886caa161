/*
 * Creates, opens, resizes and deletes samples whose values lie either in memory blocks or in a
 * file reached through pages. CreateSample sets up the record and hands it to one of three
 * builders by storage kind; each splits the data into blocks, and the file builders also fill the
 * file extension. Sizes count values over all channels, and a value can be wider in memory than in
 * the file, so the two widths are kept apart. A wave file gets a provisional header first and its
 * final one in FinishWaveFile, which has to run before the file is closed. Two smaller overview
 * samples hang off a sample and follow its size.
 */
#include "model/Sample.h"

#include "audio/SampleBase.h"
#include "audio/SamplePages.h"
#include "audio/VPointer.h"
#include "audio/WaveFile.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/RecordFields.h"
#include "core/TextFormat.h"
#include "model/ModelServices.h"
#include "model/SmallRecords.h"
#include "platform/media/WaveFormat.h"
#include "platform/mmio/RiffChunks.h"
#include "listeners/ViewServices.h"
#include "audio/ImportServices.h"
#include "listeners/VideoServices.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

constexpr const char* INTERN_SI = "Intern_SI";
// Each category number has to be the same in the AllocMem call and in the FreeMem call for that
// memory.
constexpr int CAT_SI = 8;
constexpr int CAT_FSI = 9;
constexpr int CAT_BLOCKS = 11;
// These bits describe layout and format. CreateSample strips them so that its switch sees just the
// storage kind.
constexpr uint32_t KIND_MASK_OUT = MF_WAVEFILE | MF_MONO | MF_STEREO | MF_TRACK_M | MF_TRACK_L | MF_TRACK_R |
                                   MF_NO_OWN_FILE;
constexpr const char* DEGREE = "\xC2\xB0"; // the degree sign of the older file names

int32_t ChannelsOf(uint32_t mediaFlags) { return (mediaFlags & MF_STEREO) ? 2 : 1; }

void ShowStringMessage(UINT id) { ShowMessage(LoadResString(id)); }

void ReportMmioError(MMRESULT code) { ShowMessage(MmioErrorName(code)); }

FileSampleExtension* NewExtension(const char* name)
{
    auto* ext = static_cast<FileSampleExtension*>(AllocMem(sizeof(FileSampleExtension), CAT_FSI));
    if (!ext)
        return nullptr;
    // The zeros matter: a null fsi_File stands for no open file and a zero fsi_Opened for a file
    // that was not opened as an existing wave.
    std::memset(ext, 0, sizeof *ext);
    StrCopySafe(ext->fsi_Name, name, sizeof ext->fsi_Name);
    return ext;
}

// A sample without a file of its own keeps the creation record's reference.
void TakeReference(SampleInfo* sample, const NewSampleParams* record)
{
    sample->si_Flags |= SI_NOT_WRITABLE;
    if (record) {
        sample->si_Extension->fsi_Reference = record->nsp_Reference;
        sample->si_Extension->fsi_ReferenceKind = record->nsp_ReferenceKind;
    }
}

// Closes the file together with the extension, so a header that is still to be written must be
// written before this call. A sample without an extension is left alone.
void FreeExtension(SampleInfo* sample)
{
    if (!sample->si_Extension)
        return;
    if (sample->si_Extension->fsi_File)
        CloseFile(sample->si_Extension->fsi_File);
    FreeMem(sample->si_Extension, sizeof(FileSampleExtension), CAT_FSI);
    sample->si_Extension = nullptr;
}

// Closes the file but keeps the extension. OwnsFile is false from then on, so FinishWaveFile
// leaves the file untouched when the sample is freed.
void LetGoOfFile(SampleInfo* sample)
{
    if (sample->si_Extension && sample->si_Extension->fsi_File) {
        CloseFile(sample->si_Extension->fsi_File);
        sample->si_Extension->fsi_File = nullptr;
    }
}

bool OwnsFile(const SampleInfo* s)
{
    return s->si_Extension && s->si_Extension->fsi_File && !(s->si_MediaFlags & MF_NO_OWN_FILE);
}

bool SetFileTo(SampleInfo* s, int64_t values)
{
    FileSampleExtension* ext = s->si_Extension;
    // Counts with the width in the file, not the one in memory: 1000 values of 3 bytes behind a
    // data offset of 44 give a length of 3044, even though they take 4000 bytes in memory.
    const int64_t length = ext->fsi_DataOffset + values * s->si_FileBytesPerSample;
    return SetFileLength(ext->fsi_File, length, ext->fsi_Name) == length;
}

void FreeBlockData(BlockEntry* b)
{
    // Blocks without BE_MEMORY get their data through pages and have nothing to free here.
    // Clearing be_Data makes a second call on the same block do nothing.
    if ((b->be_Flags & BE_MEMORY) && b->be_Data) {
        FreeMem(b->be_Data, b->be_Length, CAT_BLOCKS);
        b->be_Data = nullptr;
    }
}

// Gives every block of a freshly split sample its own memory.
bool GiveBlocksMemory(SampleInfo* sample)
{
    for (BlockEntry* b = FirstEntry<BlockEntry>(&sample->si_Blocks); b; b = NextEntry(b)) {
        b->be_Flags = BE_MEMORY;
        b->be_Data = AllocMem(b->be_Length, CAT_BLOCKS);
        // The blocks filled so far stay allocated; AllocSampleMem answers the failure with
        // FreeAllBlocks, which passes over a block whose data is null.
        if (!b->be_Data)
            return false;
        std::memset(b->be_Data, 0, static_cast<size_t>(b->be_Length));
    }
    return true;
}

void FreeAllBlocks(SampleInfo* sample)
{
    // The data has to go before the list, since the entries hold the only pointers to it.
    for (BlockEntry* b = FirstEntry<BlockEntry>(&sample->si_Blocks); b; b = NextEntry(b))
        FreeBlockData(b);
    FreeBlockList(&sample->si_Blocks, &sample->si_BlockCount);
    sample->si_Size = 0;
}

// Fills a wave format record from the sample.
void FillFormat(const SampleInfo* s, BYTE fmt[16])
{
    // Tag 3 is IEEE float and 1 is PCM, which matches the rule that 32-bit samples are held as
    // floats.
    const uint16_t tag = s->si_Bits == 32 ? 3 : 1;
    const uint16_t channels = static_cast<uint16_t>(s->si_Channels);
    const uint32_t rate = static_cast<uint32_t>(s->si_Rate);
    // One frame in the file: stereo at 24 bits gives 2 * 3 = 6 bytes, not the 8 it takes in
    // memory. Stereo at 16 bits and 44100 Hz gives 4 bytes a frame and 176400 a second.
    const uint16_t align = static_cast<uint16_t>(s->si_Channels * s->si_FileBytesPerSample);
    const uint32_t perSecond = rate * align;
    const uint16_t bits = static_cast<uint16_t>(s->si_Bits);
    PutU16(fmt, 0, tag);
    PutU16(fmt, 2, channels);
    PutU32(fmt, 4, rate);
    PutU32(fmt, 8, perSecond);
    PutU16(fmt, 12, align);
    PutU16(fmt, 14, bits);
}

// Walks a sample once with an overview-keeping pointer, so that each of its
// blocks refreshes the next level.
bool BuildLevelFrom(SampleInfo* sample)
{
    // A sample without a next level or without values counts as done, so callers need not test for
    // it.
    if (!sample || !sample->si_Overview || sample->si_Size <= 0)
        return true;
    VPointer* p = CreateVPointerForSample(sample, 0, VP_READ | VP_OVERVIEW, INTERN_SI, __LINE__);
    if (!p)
        return false;
    // The loop has no body because moving from page to page is the work itself; it ends when there
    // is no further page.
    while (NextPage(p)) {}
    p->vp_Overruns = 0; // stopping at the end is the walk's purpose
    FreeVPointer(p, INTERN_SI, __LINE__);
    return true;
}

std::string Hex(int32_t index)
{
    char b[16];
    std::snprintf(b, sizeof b, "%lx", static_cast<unsigned long>(index));
    return b;
}

// Atomic, so the options can be set on one thread and read on another without a lock.
std::atomic<uint32_t> g_drawModeOptions{0};

} // namespace

void SetArrangerDrawModeOptions(uint32_t options) { g_drawModeOptions = options; }
uint32_t GetArrangerDrawModeOptions() { return g_drawModeOptions; }

void SetSampleFormat(SampleInfo* sample, int32_t bits, int32_t bytesPerValue)
{
    sample->si_Bits = bits;
    sample->si_BytesPerSample = bytesPerValue;
    sample->si_FileBytesPerSample = bytesPerValue;
    // Values of 32 bits get the range of 24-bit ones. Below that the range follows the width: 16
    // bits give -32768 to 32767. The separate branch also keeps a shift by 31 out of the signed
    // arithmetic.
    if (bits >= 32) {
        sample->si_MinValue = -8388608;
        sample->si_MaxValue = 8388607;
    } else {
        sample->si_MinValue = -(1 << (bits - 1));
        sample->si_MaxValue = (1 << (bits - 1)) - 1;
    }
    // Widths of 17 to 24 bits take 3 bytes in the file but 4 in memory, whatever width the caller
    // passed. Code that turns a size into bytes must therefore choose the field for the side it
    // works on.
    if (bits > 16 && bits <= 24) {
        sample->si_BytesPerSample = 4;
        sample->si_FileBytesPerSample = 3;
    }
}

SampleInfo* CreateSample(ProjektInfo* project, NewSampleParams* record, const char* fileName, bool createFiles)
{
    auto* s = static_cast<SampleInfo*>(AllocMem(sizeof(SampleInfo), CAT_SI));
    if (!s) {
        ShowInternalError("No SI in CreateSample", INTERN_SI, __LINE__);
        return nullptr;
    }
    // The record starts as zeros, and the lines below set only the fields whose starting value is
    // something else. The four lists need NewList before anything walks or frees them.
    std::memset(s, 0, sizeof *s);
    std::memset(s->si_TrackSettings.ts_Colors, 255, sizeof s->si_TrackSettings.ts_Colors);
    s->si_TrackSettings.ts_Level = 0x7fff;
    s->si_TrackSettings.ts_EffectIndex = -1;
    s->si_TrackSettings.ts_Word = 4;
    s->si_TrackLevel = 32767;
    s->si_BigCursorRect = RECT{-1, -1, -1, -1};
    s->si_LastLineX = -1;
    NewList(&s->si_Blocks, &s->si_BlockCount);
    NewList(&s->si_PlayListEntryList, &s->si_PlayListEntryCount);
    NewList(&s->si_ParkedList, &s->si_ParkedCount);
    NewList(&s->si_VPointerList, &s->si_VPointerCount);
    s->si_Flags = SI_NEW;

    const uint32_t flags = record ? record->nsp_MediaFlags : MF_MEMORY;
    const int32_t bits = record ? record->nsp_Bits : 16;
    int64_t length = record ? record->nsp_Length : 0;
    // The record gives its length per channel, while si_Size counts values: 500 stereo frames
    // become 1000.
    if (flags & MF_STEREO)
        length *= 2;
    const char* name = fileName && *fileName ? fileName : (record ? record->nsp_FileName : "");
    // A starting value only; OpenWaveSample replaces it with the rate from the file's header when
    // that is not zero.
    if (project)
        s->si_Rate = project->pi_Periods;

    bool ok = true;
    switch (flags & ~KIND_MASK_OUT) {
    case MF_MEMORY: ok = AllocSampleMem(project, s, length, bits, name, flags); break;
    case MF_FILE: ok = FileSampleInfo(project, s, length, bits, name, flags, record); break;
    case MF_FILE | MF_EXISTS: ok = OpenWaveSample(s, length, bits, name, flags, createFiles, record); break;
    // Any other kind gets its format and size but no blocks, no extension and no file. An unknown
    // bit width falls back to 2 bytes.
    default: {
        s->si_MediaFlags = flags & ~MF_EXISTS;
        s->si_Channels = ChannelsOf(flags);
        const int32_t bytes = BytesPerSampleFromBits(bits);
        SetSampleFormat(s, bits, bytes ? bytes : 2);
        s->si_Size = length;
        return s;
    }
    }
    if (!ok) {
        // An existing file that could not be opened as a sample stays as the
        // user left it: freeing the sample must not finish it as a wave file.
        if ((flags & ~KIND_MASK_OUT) == (MF_FILE | MF_EXISTS))
            LetGoOfFile(s);
        // Works for whatever stage the builder reached, since a missing extension and an empty
        // block list are both accepted. The record itself goes last because the calls before it
        // still read it.
        FreeSampleMemory(project, s);
        FreeMem(s, sizeof(SampleInfo), CAT_SI);
        return nullptr;
    }
    return s;
}

bool AllocSampleMem(ProjektInfo*, SampleInfo* sample, int64_t length, int32_t bits, const char*, uint32_t mediaFlags)
{
    sample->si_MediaFlags = mediaFlags & ~MF_EXISTS;
    sample->si_Channels = ChannelsOf(mediaFlags);
    const int32_t bytes = BytesPerSampleFromBits(bits);
    // A memory sample insists on a known bit width, unlike the file kinds, which fall back to 2
    // bytes.
    if (!bytes)
        return false;
    SetSampleFormat(sample, bits, bytes);
    // Undoes the split into 4 and 3 bytes that SetSampleFormat makes for 17 to 24 bits. A memory
    // sample has no file side, so both widths are the same here.
    sample->si_BytesPerSample = bytes;
    sample->si_FileBytesPerSample = bytes;
    if (!SplitSampleDataIntoBlocks(sample, bytes, length)) {
        ShowInternalError("No BE in AllocSampleMem", INTERN_SI, __LINE__);
        FreeAllBlocks(sample);
        return false;
    }
    if (!GiveBlocksMemory(sample)) {
        FreeAllBlocks(sample);
        return false;
    }
    return true;
}

bool FileSampleInfo(ProjektInfo*, SampleInfo* sample, int64_t length, int32_t bits, const char* name,
                    uint32_t mediaFlags, NewSampleParams* record)
{
    FileSampleExtension* ext = NewExtension(name);
    if (!ext) {
        ShowInternalError("Error in FileSampleInfo", INTERN_SI, __LINE__);
        return false;
    }
    sample->si_Extension = ext;
    // A sample without its own file opens nothing. Its fsi_File stays null, and the header and
    // length steps further down are skipped for it.
    if (mediaFlags & MF_NO_OWN_FILE)
        TakeReference(sample, record);
    else {
        // An existing wave is opened for reading and writing, with its modification time noted
        // before the open; otherwise the file is created anew.
        if ((mediaFlags & MF_OPEN_WAVE) && (mediaFlags & MF_WAVEFILE)) {
            struct stat st {};
            if (::stat(ext->fsi_Name, &st) == 0)
                ext->fsi_LastWriteTime = static_cast<int64_t>(st.st_mtime);
            ext->fsi_File = OpenFile(ext->fsi_Name, MMIO_READWRITE, false);
        } else
            ext->fsi_File = OpenFile(ext->fsi_Name, MMIO_CREATE | MMIO_READWRITE, false);
        if (!ext->fsi_File) {
            // Dropping the extension here also closes the file, so the clean-up in CreateSample
            // finds no file to finish. The failure paths below do the same.
            FreeExtension(sample);
            return false;
        }
    }
    sample->si_MediaFlags = mediaFlags & ~MF_EXISTS;
    sample->si_Channels = ChannelsOf(mediaFlags);
    const int32_t bytes = BytesPerSampleFromBits(bits);
    SetSampleFormat(sample, bits, bytes ? bytes : 2);
    // Blocks are measured with the width in memory, because that is the form in which their data
    // is used.
    if (!SplitSampleDataIntoBlocks(sample, sample->si_BytesPerSample, length)) {
        FreeExtension(sample);
        return false;
    }
    ext->fsi_DataOffset = 0;
    if ((mediaFlags & MF_WAVEFILE) && ext->fsi_File) {
        // The header comes first since it sets fsi_DataOffset, which SetFileTo adds to the data
        // length. The file gets its full length at once, so a lack of disk space can show here and
        // not in the middle of a recording.
        if (WriteWaveHeader(sample, ext->fsi_File, ext->fsi_Name) != MMSYSERR_NOERROR ||
            !SetFileTo(sample, sample->si_Size)) {
            FreeExtension(sample);
            return false;
        }
    } else if (ext->fsi_File && !SetFileTo(sample, sample->si_Size)) {
        // A file without a header keeps data offset 0, so its length is just the size of the
        // values.
        FreeExtension(sample);
        return false;
    }
    return true;
}

bool OpenWaveSample(SampleInfo* sample, int64_t length, int32_t bits, const char* name, uint32_t mediaFlags, bool,
                    NewSampleParams* record)
{
    FileSampleExtension* ext = NewExtension(name);
    if (!ext) {
        ShowInternalError("No SI->si_Extension", INTERN_SI, __LINE__);
        return false;
    }
    // Attached to the sample at once, so the failure returns below can leave the freeing to
    // CreateSample.
    sample->si_Extension = ext;
    sample->si_MediaFlags = mediaFlags & ~MF_EXISTS;
    sample->si_Channels = ChannelsOf(mediaFlags);
    if (mediaFlags & MF_NO_OWN_FILE)
        TakeReference(sample, record);
    else {
        // A device or pipe named as a sample's file would be read forever.
        if (!IsRegularFile(ext->fsi_Name))
            return false;
        ext->fsi_File = OpenFile(ext->fsi_Name, MMIO_READWRITE, false);
        if (!ext->fsi_File)
            return false;
    }
    if ((mediaFlags & MF_WAVEFILE) && ext->fsi_File) {
        HMMIO f = ext->fsi_File;
        if (!FindRiffForm(f, mmioFOURCC('W', 'A', 'V', 'E'), &ext->fsi_RiffChunk)) {
            ReportMmioError(MMIOERR_CHUNKNOTFOUND);
            return false;
        }
        if (!FindChunk(f, ext->fsi_RiffChunk, mmioFOURCC('f', 'm', 't', ' '), &ext->fsi_FmtChunk)) {
            ShowStringMessage(1493);
            return false;
        }
        // The fixed part, and an extensible format's whole record.
        BYTE fmt[WAVEFORMATEXTENSIBLE_BYTES] = {};
        const LONG want = ext->fsi_FmtChunk.cksize < sizeof fmt ? static_cast<LONG>(ext->fsi_FmtChunk.cksize)
                                                                : LONG(sizeof fmt);
        // The fixed part of the format takes 16 bytes. A chunk of 18 bytes is read whole, one of
        // 12 is refused, and a chunk longer than the buffer is read only as far as the buffer
        // goes.
        if (want < 16 || mmioRead(f, fmt, want) != want) {
            ShowStringMessage(1602);
            return false;
        }
        // Takes the number of bytes read as well, because the tag of an extensible format lies
        // behind the fixed part.
        const uint16_t tag = StoredWaveTag(fmt, size_t(want));
        const uint16_t fileBits = static_cast<uint16_t>(fmt[14] | fmt[15] << 8);
        // Samples of 32 bits are held as floats: 32-bit integers would be
        // read as noise.
        if ((tag != WAVE_FORMAT_PCM && tag != WAVE_FORMAT_IEEE_FLOAT) || (tag == WAVE_FORMAT_PCM && fileBits == 32)) {
            ShowStringMessage(1552);
            return false;
        }
        // The fields are put together byte by byte, lowest first, which is the byte order of a
        // RIFF file on any machine.
        ext->fsi_Format.wFormatTag = tag;
        ext->fsi_Format.nChannels = static_cast<uint16_t>(fmt[2] | fmt[3] << 8);
        ext->fsi_Format.nSamplesPerSec = static_cast<uint32_t>(fmt[4] | fmt[5] << 8 | fmt[6] << 16 | fmt[7] << 24);
        ext->fsi_Format.nAvgBytesPerSec = static_cast<uint32_t>(fmt[8] | fmt[9] << 8 | fmt[10] << 16 | fmt[11] << 24);
        ext->fsi_Format.nBlockAlign = static_cast<uint16_t>(fmt[12] | fmt[13] << 8);
        ext->fsi_Format.wBitsPerSample = fileBits;
        // The search begins behind the format chunk, so other chunks between it and the data are
        // passed over.
        if (!FindChunk(f, ext->fsi_RiffChunk, mmioFOURCC('d', 'a', 't', 'a'), &ext->fsi_DataChunk,
                       NextChunkOffset(ext->fsi_FmtChunk))) {
            ShowStringMessage(1601);
            return false;
        }
        if (ext->fsi_DataChunk.cksize == 0) {
            ShowStringMessage(1553);
            return false;
        }
        ext->fsi_DataOffset = static_cast<int64_t>(ext->fsi_DataChunk.dwDataOffset);
        // FinishWaveFile compares these two with the data at the end to tell whether the header
        // still fits. For a cut file the claimed size differs from the data found, and the header
        // is then written again.
        ext->fsi_Opened = 1;
        ext->fsi_OpenedDataBytes = ext->fsi_DataChunk.cksize;
        // The file's own format holds where the creation record gives none.
        if (bits <= 0)
            bits = ext->fsi_Format.wBitsPerSample;
        // The channel count of the file wins over a mono request. The media flag is changed along
        // with si_Channels, since other code reads the layout from the flag.
        if (ext->fsi_Format.nChannels == 2 && !(mediaFlags & MF_STEREO)) {
            sample->si_Channels = 2;
            sample->si_MediaFlags |= MF_STEREO;
        }
        if (ext->fsi_Format.nSamplesPerSec)
            sample->si_Rate = static_cast<int32_t>(ext->fsi_Format.nSamplesPerSec);
    }
    const int32_t bytes = BytesPerSampleFromBits(bits);
    SetSampleFormat(sample, bits, bytes ? bytes : 2);
    // Only when the caller gives no length is it taken from the file. The result counts values,
    // and a partial one at the end is dropped: 6001 data bytes at 3 bytes each give 2000 values.
    if (length <= 0 && ext->fsi_File) {
        const int64_t fileBytes = GetFileSize64(ext->fsi_Name);
        int64_t dataBytes = fileBytes;
        if (mediaFlags & MF_WAVEFILE) {
            // A data chunk that claims more than the file holds (a cut
            // recording, a damaged header) holds only what is there.
            const int64_t held = std::max<int64_t>(0, fileBytes - ext->fsi_DataOffset);
            dataBytes = std::min<int64_t>(ext->fsi_DataChunk.cksize, held);
        }
        length = dataBytes / sample->si_FileBytesPerSample;
    }
    if (!SplitSampleDataIntoBlocks(sample, sample->si_BytesPerSample, length))
        return false;
    return true;
}

MMRESULT WriteWaveHeader(SampleInfo* sample, HMMIO file, const char*)
{
    FileSampleExtension* ext = sample->si_Extension;
    // The RIFF header has to stand at the very start of the file.
    SeekFile(file, 0, 1);
    // The format chunk is written again with the final format when the file
    // is finished (FinishWaveFile).
    BYTE fmt[16];
    FillFormat(sample, fmt);
    MMRESULT r = BeginRiffForm(file, &ext->fsi_RiffChunk, mmioFOURCC('W', 'A', 'V', 'E'));
    if (r == MMSYSERR_NOERROR)
        r = BeginChunk(file, &ext->fsi_FmtChunk, mmioFOURCC('f', 'm', 't', ' '));
    if (r == MMSYSERR_NOERROR && mmioWrite(file, fmt, 16) != 16)
        r = MMIOERR_CANNOTWRITE;
    // Leaving the format chunk closes it before the data chunk begins; otherwise the data would be
    // nested in it.
    if (r == MMSYSERR_NOERROR)
        r = mmioAscend(file, &ext->fsi_FmtChunk, 0);
    if (r == MMSYSERR_NOERROR)
        r = BeginChunk(file, &ext->fsi_DataChunk, mmioFOURCC('d', 'a', 't', 'a'));
    if (r != MMSYSERR_NOERROR) {
        ReportMmioError(r);
        return r;
    }
    // The data chunk is left open on purpose, as its size is not known yet. FinishWaveFile leaves
    // it, and the RIFF form around it, once the data is complete.
    ext->fsi_DataOffset = static_cast<int64_t>(ext->fsi_DataChunk.dwDataOffset);
    return MMSYSERR_NOERROR;
}

MMRESULT FinishWaveFile(ProjektInfo* project, SampleInfo* sample, int64_t length)
{
    // Both tests below report success, so callers need not know whether a sample has a header to
    // write.
    if (project && (project->pi_StateFlags & PI_STATE_NO_HEADER_WRITE))
        return MMSYSERR_NOERROR;
    if (!sample || !(sample->si_MediaFlags & MF_WAVEFILE) || !OwnsFile(sample))
        return MMSYSERR_NOERROR;
    FileSampleExtension* ext = sample->si_Extension;
    HMMIO f = ext->fsi_File;
    // Measured with the width in the file, so that it can be compared with the chunk size read at
    // open.
    const int64_t dataBytes = sample->si_Size * sample->si_FileBytesPerSample;
    // An opened file whose data has the length its header gives keeps its
    // header and the chunks behind its data as they are.
    if (ext->fsi_Opened && dataBytes == ext->fsi_OpenedDataBytes && length < 0)
        return MMSYSERR_NOERROR;
    // A length in bytes can shorten the data but not extend it. With 8000 data bytes, 6000 ends
    // the chunk after 6000, while 9000 or -1 ends it after 8000.
    const int64_t end = ext->fsi_DataOffset + (length >= 0 && length < dataBytes ? length : dataBytes);
    if (SeekFile(f, end, 1) != end) {
        ShowMessage("Seek error");
        return MMIOERR_CANNOTSEEK;
    }
    // mmioAscend corrects a chunk's size in the file only when this flag is set, and a chunk that
    // was opened for reading does not carry it.
    ext->fsi_DataChunk.dwFlags |= MMIO_DIRTY;
    MMRESULT r = mmioAscend(f, &ext->fsi_DataChunk, 0);
    // The extra chunks belong between leaving the data chunk and leaving the RIFF form: behind the
    // data, but counted in the size of the form.
    if (r == MMSYSERR_NOERROR && project) {
        if (MMRESULT extra = WriteWaveExtraChunks(project, f, ext->fsi_Name, true))
            return extra;
    }
    if (r == MMSYSERR_NOERROR && ext->fsi_ExtraData && ext->fsi_ExtraSize > 0 &&
        mmioWrite(f, ext->fsi_ExtraData, static_cast<LONG>(ext->fsi_ExtraSize)) !=
            static_cast<LONG>(ext->fsi_ExtraSize))
        r = MMIOERR_CANNOTWRITE;
    ext->fsi_RiffChunk.dwFlags |= MMIO_DIRTY;
    if (r == MMSYSERR_NOERROR)
        r = mmioAscend(f, &ext->fsi_RiffChunk, 0);
    BYTE fmt[16];
    FillFormat(sample, fmt);
    // Written last because it moves the file position, which the chunk calls above depend on. Only
    // the fixed 16 bytes are replaced, so a longer format chunk keeps its remainder.
    const auto fmtAt = static_cast<LONGLONG>(ext->fsi_FmtChunk.dwDataOffset);
    if (r == MMSYSERR_NOERROR && (SeekFile(f, fmtAt, 1) != fmtAt || mmioWrite(f, fmt, 16) != 16))
        r = MMIOERR_CANNOTWRITE;
    if (r != MMSYSERR_NOERROR) {
        ReportMmioError(r);
        return r;
    }
    // The header now gives this length: an edit back to the length at open
    // must write it again.
    ext->fsi_OpenedDataBytes = ext->fsi_DataChunk.cksize;
    // Cuts a file created here to the end of its RIFF form, including the padding byte of an odd
    // size: data starting at 8 with a size of 1037 gives 8 + 1037 + 1 = 1046. A file that was
    // opened keeps its length.
    if (!ext->fsi_Opened)
        SetFileLength(ext->fsi_File,
                      static_cast<LONGLONG>(ext->fsi_RiffChunk.dwDataOffset) + ext->fsi_RiffChunk.cksize +
                          (ext->fsi_RiffChunk.cksize & 1),
                      ext->fsi_Name);
    return MMSYSERR_NOERROR;
}

MMRESULT UpdateSampleFileHeader(ProjektInfo* project, SampleInfo* sample)
{
    if (!sample || (sample->si_MediaFlags & MF_NO_OWN_FILE))
        return MMSYSERR_NOERROR;
    // The -1 stands for all of the data, and it also allows an opened file with unchanged data to
    // keep its header.
    return FinishWaveFile(project, sample, -1);
}

void FreeSampleMemory(ProjektInfo* project, SampleInfo* sample)
{
    if (!sample)
        return;
    if (IsPagedSample(sample)) {
        // A failed header write was reported; the memory is freed anyway.
        (void)FinishWaveFile(project, sample, -1);
        GetImportServices().ReleaseCompressedAudioReader(sample);
    }
    FreeExtension(sample);
    FreeAllBlocks(sample);
}

bool SetSampleSize(ProjektInfo* project, SampleInfo* sample, int64_t size)
{
    if (!sample)
        return false;
    if (size < 0) {
        ShowInternalError("NewSize<0 in SetSampleSize", INTERN_SI, __LINE__);
        return false;
    }
    bool ok = true;
    // Samples without audio have no blocks to adjust, so their size is only a number.
    if (sample->si_MediaFlags & MF_AUDIO_MASK) {
        if (size < sample->si_Size)
            ok = SetSampleSizeSub(sample, size);
        else if (size > sample->si_Size)
            ok = SetSampleSizeAdd(project, sample, size);
    } else
        sample->si_Size = size;
    // The call repeats itself down the chain, so level 1 gets the size divided by the factor and
    // level 2 that result divided again. A failure at the upper level stops it.
    if (ok && sample->si_Overview)
        ok = SetSampleSize(project, sample->si_Overview, size / OVERVIEW_FACTOR);
    return ok;
}

bool SetSampleSizeAdd(ProjektInfo*, SampleInfo* sample, int64_t size)
{
    const int32_t bpv = sample->si_BytesPerSample;
    const int64_t oldSize = sample->si_Size;
    // Counted in bytes as held in memory; from here on it is what still has to be placed.
    int64_t toAdd = bpv * (size - oldSize);
    const bool paged = IsPagedSample(sample);
    int64_t running = oldSize;
    BlockEntry* last = FindLastBlockEntry(sample);
    if (!last)
        TracePrintf("Kein LastBlockEntry in SetSampleSizeAdd\n");
    else if (last->be_Length >= MEM_BLOCK_SIZE)
        TracePrintf("LastBlockEntry ==MemBlockSize\n");
    else {
        // The last block is topped up to the full block size first, and only the remainder goes
        // into new blocks.
        const int32_t grow = static_cast<int32_t>(std::min<int64_t>(MEM_BLOCK_SIZE - last->be_Length, toAdd));
        bool grown = true;
        if (paged) {
            if (PageEntry* page = FindPageOfBlock(sample, last)) {
                if (page->pe_Users > 0)
                    ShowInternalError("Page used in SetSampleSizeAdd", INTERN_SI, __LINE__);
                if (page->pe_Flags & PAGE_DIRTY) {
                    // The page was loaded for the old block length, so it is written and then
                    // detached from the block. If it is still dirty after writing, the growth
                    // stops here, because detaching it would lose its changes.
                    WritePageRun(page);
                    if (page->pe_Flags & PAGE_DIRTY) {
                        ShowInternalError("Page not written in SetSampleSizeAdd", INTERN_SI, __LINE__);
                        return false;
                    }
                }
                page->pe_SampleInfo = nullptr;
                page->pe_BlockEntry = nullptr;
                page->pe_Users = 0;
                page->pe_Flags = 0;
            }
        } else {
            void* bigger = AllocMem(last->be_Length + grow, CAT_BLOCKS);
            if (!bigger) {
                TracePrintf("KopierSpeicher fehlt, gebe Rest nicht frei\n");
                // Without memory for the larger copy the last block stays as it is, and the whole
                // growth goes into new blocks that start at the old size.
                grown = false;
            } else {
                std::memcpy(bigger, last->be_Data, static_cast<size_t>(last->be_Length));
                std::memset(static_cast<uint8_t*>(bigger) + last->be_Length, 0, static_cast<size_t>(grow));
                FreeMem(last->be_Data, last->be_Length, CAT_BLOCKS);
                last->be_Data = bigger;
            }
        }
        // The block's length, end and physical end move together. With 2 bytes per value, 400
        // added bytes move the end by 200 values, and the new blocks continue from there.
        if (grown) {
            last->be_Length += grow;
            last->be_EndSample += grow / bpv;
            last->be_PhysEnd += grow;
            toAdd -= grow;
            running = last->be_EndSample;
        }
    }
    while (toAdd > 0) {
        BlockEntry* b = CreateBlockEntry();
        if (!b) {
            ShowInternalError("No BE in SetSampleSizeAdd", INTERN_SI, __LINE__);
            FreeSampleMemory(nullptr, sample);
            return false;
        }
        const auto bytes = static_cast<int32_t>(std::min<int64_t>(MEM_BLOCK_SIZE, toAdd));
        b->be_Length = bytes;
        b->be_FirstSample = static_cast<int32_t>(running);
        b->be_EndSample = static_cast<int32_t>(running + bytes / bpv);
        b->be_PhysStart = running * bpv;
        b->be_PhysEnd = b->be_PhysStart + bytes;
        // A paged block gets no memory of its own; the file is lengthened for it after the loop.
        if (!paged) {
            b->be_Flags = BE_MEMORY;
            b->be_Data = AllocMem(bytes, CAT_BLOCKS);
            if (!b->be_Data) {
                FreeBlockEntry(b);
                ShowInternalError("Not enough memory in SetSampleSizeAdd", INTERN_SI, __LINE__);
                // The failed entry is not in the list yet and is freed alone. si_Size is first set
                // to what the linked blocks cover, and then the added blocks are cut off again.
                sample->si_Size = running;
                SetSampleSizeSub(sample, oldSize);
                return false;
            }
            std::memset(b->be_Data, 0, static_cast<size_t>(bytes));
        }
        AddTailNode(&sample->si_Blocks, b, &sample->si_BlockCount, 0);
        running = b->be_EndSample;
        toAdd -= bytes;
    }
    // The blocks count in memory bytes, but SetFileTo takes values and uses the width in the file.
    if (paged && OwnsFile(sample) && !SetFileTo(sample, size))
        return false;
    sample->si_Size = size;
    return true;
}

bool SetSampleSizeSub(SampleInfo* sample, int64_t size)
{
    BlockEntry* b = FindBlockEntry(sample, size);
    if (!b) {
        ShowInternalError("No FindBlockEntry in SetSampleSizeSub", INTERN_SI, __LINE__);
        return false;
    }
    const int32_t bpv = sample->si_BytesPerSample;
    BlockEntry* firstGone = b;
    // A cut inside a block shortens it; a cut exactly at its start removes it whole. For a block
    // from 1000 to 2000 at 2 bytes per value, a size of 1500 leaves 1000 bytes, and a size of 1000
    // leaves nothing of it.
    if (size > b->be_FirstSample) {
        const auto newLength = static_cast<int32_t>((size - b->be_FirstSample) * bpv);
        if (b->be_Flags & BE_MEMORY) {
            void* smaller = AllocMem(newLength, CAT_BLOCKS);
            if (smaller) {
                std::memcpy(smaller, b->be_Data, static_cast<size_t>(newLength));
                FreeMem(b->be_Data, b->be_Length, CAT_BLOCKS);
                b->be_Data = smaller;
            }
        } else if (PageEntry* page = FindPageOfBlock(sample, b)) {
            // A page that holds this block gets the same new end, so that the two agree on the
            // range.
            page->pe_EndSample = static_cast<int32_t>(size);
            page->pe_PhysEnd = page->pe_PhysStart + newLength;
        }
        b->be_Length = newLength;
        b->be_EndSample = static_cast<int32_t>(size);
        b->be_PhysEnd = b->be_PhysStart + newLength;
        firstGone = NextEntry(b);
    }
    while (firstGone) {
        // The next entry is fetched before this one is unlinked and freed.
        BlockEntry* next = NextEntry(firstGone);
        if (firstGone->be_Flags & BE_MEMORY)
            FreeBlockData(firstGone);
        else if (PageEntry* page = FindPageOfBlock(sample, firstGone)) {
            // The data is being discarded, so the page must no longer count as having something to
            // write. Clearing its links keeps it from pointing at the freed block.
            page->pe_Flags &= ~PAGE_DIRTY;
            page->pe_SampleInfo = nullptr;
            page->pe_BlockEntry = nullptr;
        }
        RemoveNode(firstGone, &sample->si_BlockCount, 0);
        FreeBlockEntry(firstGone);
        firstGone = next;
    }
    if (IsPagedSample(sample) && OwnsFile(sample) && !SetFileTo(sample, size))
        return false;
    sample->si_Size = size;
    return true;
}

void SetWaveProjektLength(ProjektInfo* project, int64_t length)
{
    if (!project)
        return;
    project->pi_Size = static_cast<int32_t>(length);
    // The length is per channel, but a sample's size counts values, so 1000 makes 2000 on a stereo
    // track and 1000 on a mono one.
    for (SampleInfo* s : TracksOf(project))
        SetSampleSize(project, s, length * s->si_Channels);
}

void DeleteSample(ProjektInfo* project, SampleInfo* sample)
{
    if (!sample) {
        ShowInternalError("No SampleInfo in DeleteSample", INTERN_SI, __LINE__);
        return;
    }
    // Changed pages are written while the file is still open and the blocks still exist, and then
    // given up. A sample without its own file skips the writing, and its pages are just freed.
    if (IsPagedSample(sample)) {
        if (!(sample->si_MediaFlags & MF_NO_OWN_FILE))
            WriteAllPagesForSI(project, sample);
        FreeAllPagesForSI(sample);
    }
    FreeObjectList(&sample->si_PlayListEntryList, &sample->si_PlayListEntryCount);
    FreeObjectList(&sample->si_ParkedList, &sample->si_ParkedCount);
    if (sample->si_EffectCallRecord)
        GetVideoServices().ReleaseTrackVideoPlugin(sample);
    // DeleteTempDC is a replaceable service that can be unset, so it is tested first. The context
    // and each bitmap are handed over in separate calls, with null for the other argument.
    if (GetViewServices().DeleteTempDC &&
        (sample->si_TempDC || sample->si_TempBitmap[0] || sample->si_TempBitmap[1] || sample->si_TempBitmap[2])) {
        GetViewServices().DeleteTempDC(sample->si_TempDC, nullptr);
        for (void*& bitmap : sample->si_TempBitmap)
            if (bitmap)
                GetViewServices().DeleteTempDC(nullptr, bitmap);
    }
    sample->si_TempDC = nullptr;
    if (sample->si_OwnedBuffer)
        std::free(sample->si_OwnedBuffer);
    // Runs after the pages are written, since this is where the header is finished and the file
    // closed. Overview samples are not followed here; DeleteOneSample takes care of them.
    FreeSampleMemory(project, sample);
    FreeMem(sample, sizeof(SampleInfo), CAT_SI);
}

void DeleteOneSample(ProjektInfo* project, SampleInfo* sample)
{
    if (!sample) {
        ShowInternalError("List Error in DeleteOneSample", INTERN_SI, __LINE__);
        return;
    }
    if (project) {
        // The lock lives until the end of this block, so it covers the unlinking but not the
        // deleting below.
        CListAccess lock;
        for (SampleInfo* s : TracksOf(project))
            if (s == sample) {
                // The sample can be in the track list or the master track list, each with its own
                // count. The loop must end here, because the entry it stands on has just been
                // taken out.
                RemoveNode(sample, &project->pi_SampleInfoCount, -2);
                break;
            }
        for (SampleInfo* s = FirstEntry<SampleInfo>(&project->pi_MasterTrackList); s; s = NextEntry(s))
            if (s == sample) {
                RemoveNode(sample, &project->pi_MasterTrackCount, -2);
                break;
            }
    }
    // Both levels are looked up before anything is freed, as each pointer lives in the sample
    // above it. A sample found in neither list is still deleted.
    SampleInfo* level1 = sample->si_Overview;
    SampleInfo* level2 = level1 ? level1->si_Overview : nullptr;
    if (level2)
        DeleteSample(project, level2);
    if (level1)
        DeleteSample(project, level1);
    DeleteSample(project, sample);
}

void LockSample(SampleInfo* sample)
{
    if (sample)
        ++sample->si_Users;
}

void UnLockSample(SampleInfo* sample)
{
    if (!sample)
        return;
    // The count drops first, so one unlock too many is reported when it reaches -1.
    if (--sample->si_Users < 0)
        ShowInternalError("Negative SI->si_Users in UnLockSample", INTERN_SI, __LINE__);
}

bool CheckSampleFileLength(SampleInfo* sample, const char* headerFile, uint32_t flags)
{
    // The lowest bit turns the check off, and the file counts as matching.
    if (flags & 1)
        return true;
    if (!sample || !headerFile)
        return false;
    // Opened only to find out whether the file can be read; the length is asked for by name.
    HMMIO f = OpenFile(headerFile, MMIO_READ, false);
    if (!f)
        return false;
    CloseFile(f);
    const int64_t bytes = GetFileSize64(headerFile);
    const int32_t channels = sample->si_Channels > 0 ? sample->si_Channels : 1;
    const int32_t fileBytes = sample->si_FileBytesPerSample > 0 ? sample->si_FileBytesPerSample : 1;
    // Compares frames with frames. A stereo file of 4000 bytes at 2 bytes per value holds 4000 / 2
    // / 2 = 1000 frames, and it matches when the sample's frames divided by the overview factor
    // are 1000 too.
    return bytes / fileBytes / channels == sample->si_Size / channels / OVERVIEW_FACTOR;
}

bool BuildSampleOverviews(SampleInfo* sample)
{
    if (!sample || !sample->si_Overview)
        return true;
    // The order matters: the second walk reads the level that the first one has just filled.
    return BuildLevelFrom(sample) && BuildLevelFrom(sample->si_Overview);
}

bool CreateOverviewSamples(ProjektInfo* project, SampleInfo* sample, NewSampleParams* record, const char* headerFile,
                           uint32_t flags, uint32_t buildFlags)
{
    if (!sample || !record)
        return false;
    const uint32_t kind = record->nsp_MediaFlags & 0x07;
    if (kind == 0)
        return true;
    if (flags & OVERVIEW_CHECK_HEADER) {
        // A header file that does not fit is not an error here. The sample is marked as still
        // needing its overview, and the call succeeds without making one.
        if (!((kind & MF_FILE) && CheckSampleFileLength(sample, headerFile, 0))) {
            sample->si_Overview = nullptr;
            sample->si_OverviewState |= SI_OVERVIEW_TO_BUILD;
            return true;
        }
    } else
        sample->si_OverviewState &= static_cast<uint8_t>(~SI_OVERVIEW_TO_BUILD);

    NewSampleParams level{};
    level.Init();
    level.nsp_Bits = record->nsp_Bits;
    // The level 1 data carries no wave header and has storage of its own, even when the sample
    // itself refers to another file.
    level.nsp_MediaFlags = record->nsp_MediaFlags & ~(MF_WAVEFILE | MF_NO_OWN_FILE);
    level.nsp_Length = record->nsp_Length / OVERVIEW_FACTOR;
    NewSampleParams level2 = level;
    // Level 2 is held in memory whatever the kind of the sample, so it has to be filled anew each
    // time.
    level2.nsp_MediaFlags = (level.nsp_MediaFlags & ~0x07u) | MF_MEMORY;
    level2.nsp_Length = level.nsp_Length / OVERVIEW_FACTOR;

    SampleInfo* one = nullptr;
    bool build = (buildFlags & (OVERVIEW_BUILD | OVERVIEW_BUILD_QUIET)) != 0;
    if (kind == 1 || kind == 2) {
        one = CreateSample(project, &level, kind == 2 ? headerFile : nullptr, true);
    } else if (kind == (MF_FILE | MF_EXISTS)) {
        // An existing header file is used only if its length fits. If it does not fit or cannot be
        // opened, it is created again, and the overview then has to be built even if the caller
        // did not ask for it.
        if (CheckSampleFileLength(sample, headerFile, 0))
            one = CreateSample(project, &level, headerFile, false);
        if (!one) {
            level.nsp_MediaFlags = (level.nsp_MediaFlags & ~MF_EXISTS);
            one = CreateSample(project, &level, headerFile, true);
            build = true;
        }
    }
    if (!one)
        return false;
    SampleInfo* two = CreateSample(project, &level2, nullptr, true);
    if (!two) {
        // Level 1 is not linked to the sample yet, so nobody else would free it.
        DeleteSample(project, one);
        return false;
    }
    sample->si_OverviewLevel = 0;
    one->si_OverviewLevel = 1;
    two->si_OverviewLevel = 2;
    one->si_Rate = two->si_Rate = sample->si_Rate;
    // Linked only after both levels exist, so a failed call leaves no half-finished chain.
    // Building comes after this, since the walk follows si_Overview.
    sample->si_Overview = one;
    one->si_Overview = two;
    if (build) {
        BuildSampleOverviews(sample);
        // The header file is trusted by its length the next time; it must
        // hold the peaks, not the zeros it was created with.
        if (!(one->si_MediaFlags & MF_MEMORY))
            WriteAllPagesForSI(project, one);
    } else if (kind == (MF_FILE | MF_EXISTS))
        BuildLevelFrom(one); // level 2 always comes from level 1
    return true;
}

bool CreateOverviewForSample(ProjektInfo* project, SampleInfo* sample)
{
    if (!project || !sample)
        return false;
    NewSampleParams record{};
    record.Init();
    // Divided by the channels because CreateSample multiplies a stereo length by two again.
    record.nsp_Length = static_cast<int32_t>(sample->si_Size / (sample->si_Channels > 0 ? sample->si_Channels : 1));
    record.nsp_Bits = sample->si_Bits;
    record.nsp_MediaFlags = sample->si_MediaFlags | MF_EXISTS;
    char header[MODEL_NAME_LEN * 2];
    BuildHeaderFilePath(project->pi_DirName, project->pi_FileName, 0, header, false);
    return CreateOverviewSamples(project, sample, &record, header, 0, OVERVIEW_BUILD);
}

bool CreateAllMissingOverviews(ProjektInfo* arrangement)
{
    if (!arrangement || !arrangement->pi_View)
        return true;
    for (SampleInfo* t : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_SI && (o->ple_SI->si_MediaFlags & MF_AUDIO_MASK) && !o->ple_SI->si_Overview &&
                !CreateOverviewForSample(o->ple_PI, o->ple_SI))
                return false;
    return true;
}

void BuildSampleFileName(const char* path, int32_t index, char* out, uint32_t mediaFlags, int32_t count)
{
    // Appended piece by piece: GCC 12 misreads chained operator+ here (-Wrestrict).
    std::string name = PathWithoutExtension(path ? path : "");
    name += '.';
    // The index is written in hexadecimal. For a path "song", index 26 without a wave file gives
    // "song.S1a" and the degree sign; index 10 of several wave files gives "song.WAa", and a
    // single one "song.WAV".
    if (!(mediaFlags & MF_WAVEFILE))
        name.append("S").append(Hex(index)).append(DEGREE);
    else if (count > 1)
        name.append("WA").append(Hex(index));
    else
        name += "WAV";
    StrCopySafe(out, name.c_str(), MODEL_NAME_LEN);
}

void BuildSampleFileNameIn(const char* folder, const char* projectName, int32_t index, char* out, uint32_t mediaFlags,
                           int32_t count, const char* extension, const char* fullName)
{
    // A full name overrides everything else, then an extension overrides the numbered form, and
    // only without both does the index count.
    if (fullName && *fullName) {
        StrCopySafe(out, fullName, MODEL_NAME_LEN);
        return;
    }
    std::string base = folder ? folder : "";
    // Either kind of slash is accepted as an ending, and an empty folder gets none, so the name
    // stays relative.
    if (!base.empty() && base.back() != '/' && base.back() != '\\')
        base += '/';
    base += projectName ? projectName : "";
    if (extension && *extension)
        StrCopySafe(out, (PathWithoutExtension(base) + "." + extension).c_str(), MODEL_NAME_LEN);
    else
        BuildSampleFileName(base.c_str(), index, out, mediaFlags, count);
}

void BuildHeaderFilePath(const char* folder, const char* projectName, int32_t index, char* out, bool degree)
{
    std::string base = folder ? folder : "";
    if (!base.empty() && base.back() != '/' && base.back() != '\\')
        base += '/';
    base += PathWithoutExtension(projectName ? projectName : "");
    // Folder "takes", project "mix" and index 17 give "takes/mix.H11", with the degree sign behind
    // it on request.
    StrCopySafe(out, (base + ".H" + Hex(index) + (degree ? DEGREE : "")).c_str(), MODEL_NAME_LEN);
}

void BuildHeaderFileName(const char* path, int32_t index, char* out, bool degree)
{
    // Gives the same ending as BuildHeaderFilePath, but starts from one complete path and not from
    // a folder and a name.
    StrCopySafe(out, (PathWithoutExtension(path ? path : "") + ".H" + Hex(index) + (degree ? DEGREE : "")).c_str(),
                MODEL_NAME_LEN);
}

void* GetTrackMixRecord(SampleInfo* track, bool)
{
    if (!track)
        return nullptr;
    // Asking for the record also stores its address in ts_MixRecordSelf, so the call changes the
    // track.
    track->si_TrackSettings.ts_MixRecordSelf = track->si_TrackSettings.ts_MixRecord;
    return track->si_TrackSettings.ts_MixRecord;
}
