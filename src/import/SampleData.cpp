/*
 * Carries raw audio between an mmio file and a project's samples, whose data lies in a list of
 * blocks, in memory or on disk. A format code picks the path: a plain block walk with an optional
 * byte conversion, the splitting or interleaving of two samples, or 20- and 24-bit values widened
 * to floats. Disk blocks pass through a page-sized work buffer. Each walk starts at the file's
 * current position, so the caller must have placed it at the audio. The WAVE writer puts chunk
 * headers around such a walk and closes the chunks from the inside out.
 */
#include "import/SampleData.h"

#include "audio/SamplePages.h"
#include "audio/WaveFile.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "core/ResourceString.h"
#include "core/SampleFormat.h"
#include "core/UiSink.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/RiffChunks.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kWorkCategory = 13; // "Buffer"

// A work buffer from the memory service, freed with its scope.
class WorkBuffer {
public:
    // The allocation may fail and leave the data null, so users test the object before calling
    // Data(). The size is kept because FreeMem is given the same size and category as AllocMem.
    explicit WorkBuffer(LONG size) : m_size(size), m_data(static_cast<BYTE*>(AllocMem(size, kWorkCategory))) {}
    ~WorkBuffer()
    {
        if (m_data)
            FreeMem(m_data, m_size, kWorkCategory);
    }
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
    BYTE* Data() const { return m_data; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    LONG m_size;
    BYTE* m_data;
};

// Ties the progress display to a scope: the destructor ends it on every return path, including
// failures in the middle of a walk. The total is the block count, with one Step for each finished
// block.
class Progress {
public:
    Progress(UINT textId, int steps)
    {
        UiProgress p;
        p.title = LoadStringChecked(textId);
        p.total = steps;
        GetUiSink().ProgressBegin(p);
    }
    ~Progress() { GetUiSink().ProgressEnd(); }
    void Step() { GetUiSink().ProgressStep(1); }
    bool Stopped() { return GetUiSink().ProgressCancelled(); }
};

// A sample with both flags set counts as being in memory, so its blocks are used directly and
// ReadPosition and WritePosition are not called.
bool IsOnDisk(const SampleInfo* s) { return (s->si_MediaFlags & MF_FILE) != 0 && !(s->si_MediaFlags & MF_MEMORY); }

int CountBlocks(SampleInfo* s)
{
    int n = 0;
    for (BlockEntry* b = FirstEntry<BlockEntry>(&s->si_Blocks); b; b = NextEntry(b))
        ++n;
    return n;
}

// Applying the same conversion twice restores the data, which WriteSampleData relies on. SDC_NONE
// falls through both tests and changes nothing. For 16-bit words an odd last byte is left alone: 5
// bytes swap as 4.
void Convert(BYTE* data, int bytes, int conversion)
{
    if (conversion == SDC_SIGN8)
        ToggleSign8(data, bytes);
    else if (conversion == SDC_SWAP16)
        SwapBytes16(data, bytes & ~1);
}

SampleInfo* FirstSample(ProjektInfo* p) { return p ? FirstEntry<SampleInfo>(&p->pi_SampleInfoList) : nullptr; }
SampleInfo* SecondSample(ProjektInfo* p)
{
    SampleInfo* first = FirstSample(p);
    return first ? NextEntry(first) : nullptr;
}

int CountSamples(ProjektInfo* p)
{
    int n = 0;
    for (SampleInfo* s = FirstSample(p); s; s = NextEntry(s))
        ++n;
    return n;
}

// Reads count bytes; a short read was reported by the file service and the
// rest of the buffer stays zero.
LONG ReadChecked(HMMIO file, BYTE* buffer, LONG count, const char* path)
{
    // With count 100 and 40 bytes read, bytes 40 to 99 are cleared. A negative result clears the
    // whole buffer and is returned as it is, so a caller's test against count catches it too.
    LONG got = ReadFromFile(file, buffer, count, path, true);
    if (got < count)
        std::memset(buffer + (got > 0 ? got : 0), 0, size_t(count - (got > 0 ? got : 0)));
    return got;
}

// Two samples interleaved into the file (conversion applied to the copy).
MMRESULT WriteInterleaved(SampleInfo* first, SampleInfo* second, HMMIO file, const char* path, int width,
                          int conversion)
{
    // The joined buffer holds two pages because each step puts one block of either channel into
    // it.
    WorkBuffer left(PAGE_SIZE), right(PAGE_SIZE), both(2 * PAGE_SIZE);
    if (!left || !right || !both)
        return MMIOERR_OUTOFMEMORY;
    Progress progress(1555, CountBlocks(first));
    int64_t offset = 0;
    BlockEntry* b2 = FirstEntry<BlockEntry>(&second->si_Blocks);
    for (BlockEntry* b1 = FirstEntry<BlockEntry>(&first->si_Blocks); b1 && b2; b1 = NextEntry(b1), b2 = NextEntry(b2)) {
        // The blocks are walked in pairs and only their common length is written; the loop ends
        // with the shorter list. The first sample's flags decide for both, so the two must be
        // stored the same way.
        int32_t length = std::min(b1->be_Length, b2->be_Length);
        const BYTE* l;
        const BYTE* r;
        if (IsOnDisk(first)) {
            ReadPosition(first, left.Data(), length, offset, true);
            ReadPosition(second, right.Data(), length, offset, true);
            l = left.Data();
            r = right.Data();
        } else {
            l = static_cast<const BYTE*>(b1->be_Data);
            r = static_cast<const BYTE*>(b2->be_Data);
        }
        // For 16-bit audio, value i of the left channel lands at byte 4 * i and that of the right
        // at 4 * i + 2: values 1 go to bytes 4 and 6.
        if (width == 2)
            for (int32_t i = 0; i < length / 2; ++i) {
                std::memcpy(both.Data() + 4 * i, l + 2 * i, 2);
                std::memcpy(both.Data() + 4 * i + 2, r + 2 * i, 2);
            }
        else
            InterleaveStereo8(l, r, both.Data(), length);
        // Twice the block length, as both channels are in the buffer. Only this copy is converted,
        // so unlike in WriteSampleData nothing has to be undone in the samples.
        Convert(both.Data(), 2 * length, conversion);
        if (WriteToFile(file, both.Data(), 2 * length, path, true) != 2 * length)
            return MMIOERR_CANNOTWRITE;
        offset += length;
        progress.Step();
    }
    return MMSYSERR_NOERROR;
}

// Codes 12 and 14: the file's interleaved stereo divided into two samples.
SampleRead ReadSplit(SampleInfo* first, SampleInfo* second, HMMIO file, const char* path, int formatCode)
{
    WorkBuffer both(2 * PAGE_SIZE), left(PAGE_SIZE), right(PAGE_SIZE);
    if (!both || !left || !right)
        return SampleRead::Failed;
    Progress progress(1554, CountBlocks(first));
    int64_t offset = 0;
    BlockEntry* b2 = FirstEntry<BlockEntry>(&second->si_Blocks);
    for (BlockEntry* b1 = FirstEntry<BlockEntry>(&first->si_Blocks); b1 && b2; b1 = NextEntry(b1), b2 = NextEntry(b2)) {
        // Limited to a page because the work buffers hold one page for each channel and two for
        // the interleaved input.
        int32_t length = std::min(std::min(b1->be_Length, b2->be_Length), PAGE_SIZE);
        LONG got = ReadChecked(file, both.Data(), 2 * length, path);
        // A short read ends only the big-endian case. Signed 8-bit audio goes on with the zeros
        // that ReadChecked filled in.
        if (formatCode == SDF_STEREO16_BE && got < 2 * length)
            return SampleRead::Failed;
        bool disk = IsOnDisk(first);
        BYTE* l = disk ? left.Data() : static_cast<BYTE*>(b1->be_Data);
        BYTE* r = disk ? right.Data() : static_cast<BYTE*>(b2->be_Data);
        if (formatCode == SDF_STEREO8_SIGNED)
            SplitStereo8(both.Data(), l, r, length);
        else
            SplitStereo16Swap(reinterpret_cast<const int16_t*>(both.Data()), reinterpret_cast<int16_t*>(l),
                              reinterpret_cast<int16_t*>(r), length);
        // Memory blocks were filled directly by the split; disk samples still need their halves
        // stored at the running offset.
        if (disk) {
            WritePosition(first, l, length, offset, false);
            WritePosition(second, r, length, offset, false);
        }
        offset += length;
        progress.Step();
        // Asked after the block has been stored, so a stopped read keeps all blocks up to and
        // including this one.
        if (progress.Stopped())
            return SampleRead::Stopped;
    }
    return SampleRead::Read;
}

} // namespace

float Sample24ToFloat(const BYTE* b)
{
    // The three bytes fill the low 24 bits, so the sign bit is bit 23 and has to be extended by
    // hand: FF FF FF is 16777215, less 16777216 gives -1. Dividing by 8388608 maps the range to
    // -1.0 up to just below 1.0; 00 00 40 becomes 0.5.
    int32_t v = int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16));
    if (v & 0x800000)
        v -= 0x1000000;
    return static_cast<float>(v) * (1.0f / 8388608.0f);
}

SampleRead ReadSampleData(SampleInfo* sample, HMMIO file, const char* path, int conversion)
{
    if (!sample)
        return SampleRead::Failed;
    bool disk = IsOnDisk(sample);
    // Memory samples do not use the page; one byte is allocated so that the same check serves both
    // cases.
    WorkBuffer page(disk ? PAGE_SIZE : 1);
    if (!page)
        return SampleRead::Failed;
    Progress progress(1554, CountBlocks(sample));
    int64_t offset = 0;
    for (BlockEntry* b = FirstEntry<BlockEntry>(&sample->si_Blocks); b; b = NextEntry(b)) {
        int32_t length = b->be_Length;
        if (disk) {
            length = std::min(length, PAGE_SIZE);
            // The count is not looked at: a short read leaves zeros in the block, which are then
            // converted like data, and the result is still Read.
            ReadChecked(file, page.Data(), length, path);
            Convert(page.Data(), length, conversion);
            WritePosition(sample, page.Data(), length, offset, false);
        } else if (b->be_Data) {
            ReadChecked(file, static_cast<BYTE*>(b->be_Data), length, path);
            Convert(static_cast<BYTE*>(b->be_Data), length, conversion);
        }
        offset += b->be_Length;
        progress.Step();
    }
    return SampleRead::Read;
}

MMRESULT WriteSampleData(SampleInfo* sample, HMMIO file, const char* path, int conversion)
{
    if (!sample)
        return MMSYSERR_INVALPARAM;
    bool disk = IsOnDisk(sample);
    WorkBuffer page(disk ? PAGE_SIZE : 1);
    if (!page)
        return MMIOERR_OUTOFMEMORY;
    Progress progress(1555, CountBlocks(sample));
    int64_t offset = 0;
    for (BlockEntry* b = FirstEntry<BlockEntry>(&sample->si_Blocks); b; b = NextEntry(b)) {
        int32_t length = b->be_Length;
        BYTE* data;
        if (disk) {
            length = std::min(length, PAGE_SIZE);
            ReadPosition(sample, page.Data(), length, offset, true);
            data = page.Data();
        } else {
            data = static_cast<BYTE*>(b->be_Data);
        }
        if (!data)
            return MMIOERR_CANNOTWRITE;
        // In memory the conversion is applied in place and undone afterwards.
        Convert(data, length, conversion);
        LONG written = WriteToFile(file, data, length, path, true);
        // Undone before the result is tested, so that a failed write also leaves the sample as it
        // was. A disk sample was converted only in the page copy.
        if (!disk)
            Convert(data, length, conversion);
        if (written != length)
            return MMIOERR_CANNOTWRITE;
        offset += b->be_Length;
        progress.Step();
    }
    return MMSYSERR_NOERROR;
}

SampleRead ReadSample24(SampleInfo* sample, HMMIO file, const char* path, int bits)
{
    if (!sample)
        return SampleRead::Failed;
    bool disk = IsOnDisk(sample);
    // Three packed bytes become one four-byte float, so three quarters of a page of input fills a
    // page of output.
    WorkBuffer packed(PAGE_SIZE / 4 * 3), page(PAGE_SIZE);
    if (!packed || !page)
        return SampleRead::Failed;
    Progress progress(1556, CountBlocks(sample));
    // The 20-bit values sit in the low bits of their containers, so they come out 16 times too
    // small: 262144 reads as 0.03125 and is scaled to 0.5.
    const float factor = bits == 20 ? 16.0f : 1.0f;
    SampleRead result = SampleRead::Read;
    int64_t offset = 0;
    for (BlockEntry* b = FirstEntry<BlockEntry>(&sample->si_Blocks); b; b = NextEntry(b)) {
        int32_t length = std::min(b->be_Length, PAGE_SIZE);
        int32_t values = length / 4;
        // A 4096-byte block holds 1024 floats and takes 3072 bytes from the file. The read comes
        // before the test for a target, so a block without data still uses up its share and later
        // blocks stay in step.
        if (ReadChecked(file, packed.Data(), values * 3, path) < values * 3)
            result = SampleRead::Failed; // the walk goes on
        float* out = disk ? reinterpret_cast<float*>(page.Data()) : static_cast<float*>(b->be_Data);
        if (out) {
            for (int32_t i = 0; i < values; ++i)
                out[i] = Sample24ToFloat(packed.Data() + 3 * i) * factor;
            if (disk)
                WritePosition(sample, page.Data(), length, offset, true);
        }
        offset += b->be_Length;
        progress.Step();
    }
    return result;
}

// Interleaved audio usually goes into the first sample as it stands, with one pass over its
// blocks. Only the split codes and SDF_CHANNELS_APART need a second sample.
SampleRead ReadSampleDataByFormat(ProjektInfo* project, HMMIO file, int formatCode, const char* path)
{
    SampleInfo* first = FirstSample(project);
    if (!first)
        return SampleRead::Failed;
    switch (formatCode) {
    case SDF_STORED_2:
    case SDF_STORED_6:
    case SDF_STEREO16:
    case SDF_MONO16:
    case SDF_STORED_13: return ReadSampleData(first, file, path, SDC_NONE);
    case SDF_CHANNELS_APART: {
        SampleInfo* second = SecondSample(project);
        // The second channel starts where this read leaves the file position, so the order is
        // fixed. A missing second sample is reported only after the first has been filled.
        const SampleRead read = ReadSampleData(first, file, path, SDC_NONE);
        if (read != SampleRead::Read)
            return read;
        return second ? ReadSampleData(second, file, path, SDC_NONE) : SampleRead::Failed;
    }
    case SDF_MONO16_BE: return ReadSampleData(first, file, path, SDC_SWAP16);
    case SDF_STEREO8_UNSIGNED:
    case SDF_MONO8_UNSIGNED: return ReadSampleData(first, file, path, SDC_SIGN8);
    case SDF_STEREO8_SIGNED:
    case SDF_STEREO16_BE: {
        SampleInfo* second = SecondSample(project);
        return second ? ReadSplit(first, second, file, path, formatCode) : SampleRead::Failed;
    }
    case SDF_STEREO24:
    case SDF_MONO24: return ReadSample24(first, file, path, 24);
    case SDF_STEREO20:
    case SDF_MONO20: return ReadSample24(first, file, path, 20);
    default: return SampleRead::Failed;
    }
}

// Here the interleaved stereo codes join two samples, whereas reading the same codes fills just
// one. When a needed sample is missing, nothing is written and the answer is still
// MMSYSERR_NOERROR.
MMRESULT WriteSampleDataByFormat(ProjektInfo* project, HMMIO file, int formatCode, const char* path)
{
    SampleInfo* first = FirstSample(project);
    SampleInfo* second = SecondSample(project);
    switch (formatCode) {
    case SDF_MONO16: return first ? WriteSampleData(first, file, path, SDC_NONE) : MMSYSERR_NOERROR;
    case SDF_CHANNELS_APART: {
        if (!first || !second)
            return MMSYSERR_NOERROR;
        const MMRESULT r = WriteSampleData(first, file, path, SDC_NONE);
        return r != MMSYSERR_NOERROR ? r : WriteSampleData(second, file, path, SDC_NONE);
    }
    case SDF_STEREO16:
        return first && second ? WriteInterleaved(first, second, file, path, 2, SDC_NONE) : MMSYSERR_NOERROR;
    case SDF_STEREO8_UNSIGNED:
        return first && second ? WriteInterleaved(first, second, file, path, 1, SDC_SIGN8) : MMSYSERR_NOERROR;
    case SDF_MONO8_UNSIGNED: return first ? WriteSampleData(first, file, path, SDC_SIGN8) : MMSYSERR_NOERROR;
    default:
        TracePrintf("%s(%d) WriteSampleDataByFormat ERROR: format code %d is not written\n", __FILE__, __LINE__,
                    formatCode);
        return MMSYSERR_NOERROR;
    }
}

MMRESULT WriteWaveFile(ProjektInfo* project, HMMIO file, const char* path)
{
    SampleInfo* first = FirstSample(project);
    if (!project || !file)
        return MMIOERR_CANNOTWRITE;
    MMCKINFO riff;
    MMRESULT r = BeginRiffForm(file, &riff, mmioFOURCC('W', 'A', 'V', 'E'));
    if (r != MMSYSERR_NOERROR)
        return r;
    // Code 0 means that no audio is written. It stays 0 for projects of another kind, for more
    // than two samples and for widths other than 1 or 2 bytes.
    int channels, bytes, bits, code = 0;
    bool wave = project->pi_Kind == PROJEKT_KIND_WAVE;
    if (wave && first) {
        int samples = CountSamples(project);
        channels = samples == 2 || (first->si_MediaFlags & MF_STEREO) ? 2 : 1;
        bytes = first->si_BytesPerSample;
        bits = first->si_Bits;
        // A single sample flagged as stereo gets 2 channels in the header but a mono code, because
        // its data goes out in one unbroken walk with nothing to interleave.
        if (samples == 1)
            code = bytes == 2 ? SDF_MONO16 : bytes == 1 ? SDF_MONO8_UNSIGNED : 0;
        else if (samples == 2)
            code = bytes == 2 ? SDF_STEREO16 : bytes == 1 ? SDF_STEREO8_UNSIGNED : 0;
    } else {
        channels = CountSamples(project) == 1 ? 1 : 2;
        bytes = 2;
        bits = 16;
    }
    BYTE format[16];
    {
        // The 16 bytes are the PCM format fields placed by offset: tag 1, channels, rate, bytes
        // per second, block size and bits. For 44100 Hz, 2 channels and 2 bytes the block size is
        // 4 and the byte rate 176400.
        const DWORD rate = DWORD(project->pi_Periods);
        const DWORD avg = rate * DWORD(channels) * DWORD(bytes);
        const WORD align = WORD(channels * bytes);
        const WORD values[] = {1, WORD(channels)};
        std::memcpy(format, values, 4);
        std::memcpy(format + 4, &rate, 4);
        std::memcpy(format + 8, &avg, 4);
        std::memcpy(format + 12, &align, 2);
        const WORD b = WORD(bits);
        std::memcpy(format + 14, &b, 2);
    }
    if ((r = WriteChunk(file, mmioFOURCC('f', 'm', 't', ' '), format, sizeof format)) != MMSYSERR_NOERROR)
        return r;
    MMCKINFO data;
    if ((r = BeginChunk(file, &data, mmioFOURCC('d', 'a', 't', 'a'))) != MMSYSERR_NOERROR)
        return r;
    // Without a code the user gets a message, and the file is still completed with an empty data
    // chunk.
    if (code)
        // A short write was reported by the file service; the ascend below
        // sizes the data chunk to what arrived.
        (void)WriteSampleDataByFormat(project, file, code, path);
    else
        ShowMessageId(291, MB_OK);
    // The data chunk must be closed before anything else is written, or the extra chunks would be
    // counted as audio. The RIFF chunk is closed last because its size covers them all.
    if ((r = mmioAscend(file, &data, 0)) != MMSYSERR_NOERROR)
        return r;
    if (wave) {
        if (WriteWaveExtraChunks(project, file, path, true) != MMSYSERR_NOERROR)
            return MMIOERR_CANNOTWRITE;
    }
    return mmioAscend(file, &riff, 0);
}

MMRESULT SaveProjectAsWave(const char* path, ProjektInfo* project)
{
    if (!path || !project)
        return MMSYSERR_INVALPARAM;
    WriteAllPagesForProject(project);
    HMMIO file = OpenFile(path, MMIO_CREATE | MMIO_READWRITE, true);
    if (!file)
        return MMIOERR_CANNOTOPEN;
    const MMRESULT r = WriteWaveFile(project, file, path);
    // Closed whether or not the writing succeeded; the result is kept and returned afterwards.
    CloseFile(file);
    return r;
}

int ExportWaveProjectAsWav(ProjektInfo* project, const char* path, DWORD, bool haveName)
{
    SampleInfo* first = FirstSample(project);
    // Tested before the name, so an unsuitable project answers 0 even when no name was given. Only
    // the first sample's bits are examined.
    if (!first || (first->si_Bits != 8 && first->si_Bits != 16)) {
        ShowMessageId(1483, MB_OK);
        return 0;
    }
    if (!haveName || !path || !*path)
        return 1;
    // The answer says only whether the project could be exported: a failed
    // write answers 1 as a cancelled requester does.
    (void)SaveProjectAsWave(path, project);
    return 1;
}
