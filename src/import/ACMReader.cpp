/*
 * Decodes the data chunk of a WAVE file to PCM through a compression manager stream, starting at
 * whatever frame the caller asks for. ParseFile fills in the source format, length and data
 * position; CheckFile stops there with a query, while InitAudioStream goes on to open the stream
 * and measure its block sizes. GetAudioBuffer works only after a successful InitAudioStream: it
 * reads source bytes into one shared buffer, converts them into another and copies out what was
 * asked. Converted bytes nobody asked for yet stay in a slot keyed by the frame that follows, so
 * several sequential reads can alternate on one reader without decoding again.
 */
#include "import/ACMReader.h"

#include "core/File.h"
#include "core/Logger.h"
#include "platform/mmio/RiffChunks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <strings.h>

namespace {
constexpr ULONGLONG kMostFramesPerByte = 64;

constexpr DWORD kSharedBufferSize = 65536;
// Output asked of one conversion, 1024 bytes less than the destination buffer holds; a longer read
// takes several rounds of the loop in GetAudioBuffer.
constexpr DWORD kMaxRequest = 64512;
constexpr DWORD kMaxGranule = 2048;

// The source and destination buffers are shared by every reader, so every
// conversion runs under one lock.
std::mutex g_readLock;
// Both buffers outlive the reader that allocated them: ExitAudioStream leaves them alone because
// the headers of other readers may point at them.
BYTE* g_sourceBuffer = nullptr;
BYTE* g_destinationBuffer = nullptr;

// Allocates only what is still missing, so after a failure of one allocation the next call keeps
// the other buffer and retries.
bool AllocateSharedBuffers()
{
    std::lock_guard<std::mutex> lock(g_readLock);
    if (!g_sourceBuffer)
        g_sourceBuffer = static_cast<BYTE*>(std::malloc(kSharedBufferSize));
    if (!g_destinationBuffer)
        g_destinationBuffer = static_cast<BYTE*>(std::malloc(kSharedBufferSize));
    return g_sourceBuffer && g_destinationBuffer;
}

} // namespace

CACMReader* CreateACMReader() { return new (std::nothrow) CACMReader; }

CACMReader::CACMReader() = default;

CACMReader::~CACMReader() { ExitAudioStream(); }

// The parsed format and length stay, so GetAudioInfo still answers after CheckFile has closed the
// file.
void CACMReader::CloseFileOnly()
{
    if (m_file) {
        CloseFile(m_file);
        m_file = nullptr;
    }
}

// For these formats InitAudioStream leaves m_samplesPerBlock at 0, and GetAudioBuffer then finds
// its place by proportion instead of by block.
bool CACMReader::IsMpegSource() const
{
    WORD tag = m_source.GetFormatTag();
    return tag == WAVE_FORMAT_MPEG || tag == WAVE_FORMAT_MPEGLAYER3;
}

bool CACMReader::ParseFile(const char* fileName)
{
    CloseFileOnly();
    if (!fileName)
        return false;
    m_file = OpenFile(fileName, MMIO_READ, false);
    if (!m_file)
        return false;
    auto fail = [this] {
        CloseFileOnly();
        return false;
    };
    LONGLONG fileSize = mmioSeek64(m_file, 0, SEEK_END);
    if (fileSize < 0 || mmioSeek64(m_file, 0, SEEK_SET) != 0)
        return fail();
    MMCKINFO riff, fmt;
    if (!FindRiffForm(m_file, mmioFOURCC('W', 'A', 'V', 'E'), &riff) ||
        !FindChunk(m_file, riff, mmioFOURCC('f', 'm', 't', ' '), &fmt))
        return fail();
    // The format must fit the holder: a size read from the file never
    // decides how much memory is touched.
    if (fmt.cksize > DWORD(m_source.Capacity()) || fmt.cksize < 14)
        return fail();
    if (!m_source.Reserve(m_source.Capacity(), 0))
        return fail();
    if (mmioRead(m_file, m_source.Bytes(), LONG(fmt.cksize)) != LONG(fmt.cksize))
        return fail();
    WAVEFORMATEX* f = m_source.Format();
    // A format shorter than 18 bytes has no extra bytes, and the extra size
    // never claims more than the chunk holds.
    DWORD extraInChunk = fmt.cksize > DWORD(WAVEFORMATEX_BYTES) ? fmt.cksize - WAVEFORMATEX_BYTES : 0;
    // A 50-byte chunk has 50 - 18 = 32 extra bytes, so a claimed 40 becomes 32. SourceTag relies
    // on this limit before it reads the sub-format.
    if (f->cbSize > extraInChunk)
        f->cbSize = static_cast<WORD>(extraInChunk);

    // fact and data are looked for behind the format, data behind fact.
    ULONGLONG searchFrom = NextChunkOffset(fmt);
    MMCKINFO fact;
    bool haveFact = false;
    if (FindChunk(m_file, riff, mmioFOURCC('f', 'a', 'c', 't'), &fact, searchFrom)) {
        BYTE b[4] = {};
        if (fact.cksize >= 4 && mmioRead(m_file, b, 4) == 4) {
            // Put together as little-endian whatever the host's byte order: 44 AC 00 00 gives
            // 44100.
            m_length = DWORD(b[0]) | (DWORD(b[1]) << 8) | (DWORD(b[2]) << 16) | (DWORD(b[3]) << 24);
            haveFact = true;
        }
        searchFrom = NextChunkOffset(fact);
    } else {
        m_length = 0;
    }
    MMCKINFO data;
    if (!FindChunk(m_file, riff, mmioFOURCC('d', 'a', 't', 'a'), &data, searchFrom))
        return fail();
    m_dataOffset = static_cast<DWORD>(data.dwDataOffset);
    m_dataSize = data.cksize;
    // A data size beyond the end of the file (a cut-off recording) is
    // limited to what the file holds.
    if (LONGLONG(m_dataOffset) + m_dataSize > fileSize)
        m_dataSize = static_cast<DWORD>(std::max<LONGLONG>(0, fileSize - m_dataOffset));
    // The byte rate divides the data size below when there is no fact count, so a zero has to be
    // refused before that.
    if (f->nChannels == 0 || f->nSamplesPerSec == 0 || f->nAvgBytesPerSec == 0 || f->nBlockAlign == 0)
        return fail();
    // Stays set when the file is closed; GetAudioInfo and GetAudioFileInfo depend on it, not on an
    // open file.
    m_parsed = true;
    m_source.MakePCMFormat(&m_destination);
    // No codec read here packs more than 64 frames into a byte: a fact count
    // (or a byte rate) beyond that is damaged and would have the length built
    // over frames the data cannot hold.
    const ULONGLONG mostFrames = std::min<ULONGLONG>(ULONGLONG(m_dataSize) * kMostFramesPerByte, 0xFFFFFFFFu);
    if (!haveFact) {
        // Estimated from the byte rate, bounded before it becomes a count.
        const double estimate = double(m_dataSize) / double(f->nAvgBytesPerSec) * m_destination.nSamplesPerSec;
        // 32000 data bytes at 16000 bytes a second last 2 seconds, which at 44100 Hz makes 88200
        // frames.
        m_length = static_cast<DWORD>(std::min(estimate, double(mostFrames)));
    }
    // A fact count of 1000000 over 1000 data bytes comes down to 64000.
    m_length = static_cast<DWORD>(std::min<ULONGLONG>(m_length, mostFrames));
    return true;
}

// E_FAIL means the file could not be parsed, S_FALSE that it was parsed but the manager offers no
// conversion. ParseFile closes the file already open, so a reader in use needs InitAudioStream
// again after this call.
HRESULT CACMReader::CheckFile(const char* fileName)
{
    if (!ParseFile(fileName))
        return E_FAIL;
    MMRESULT r = acmStreamOpen(nullptr, nullptr, m_source.Format(), &m_destination, nullptr, 0, 0,
                               ACM_STREAMOPENF_QUERY);
    CloseFileOnly();
    return r == MMSYSERR_NOERROR ? S_OK : S_FALSE;
}

HRESULT CACMReader::InitAudioStream(const char* fileName, const AudioOpenData*, DWORD, IUnknown*)
{
    if (!AllocateSharedBuffers())
        return E_OUTOFMEMORY;
    // The old stream and slots belong to the previous file and its formats, so they go before
    // ParseFile overwrites those.
    ExitAudioStream();
    if (!ParseFile(fileName)) {
        ExitAudioStream();
        return E_FAIL;
    }
    // The first attempt keeps the rate chosen by MakePCMFormat; if no codec accepts it, 44100 Hz
    // is tried. The byte rate has to follow the new rate: 4-byte frames give 176400.
    if (acmStreamOpen(&m_stream, nullptr, m_source.Format(), &m_destination, nullptr, 0, 0, 0) != MMSYSERR_NOERROR) {
        m_destination.nSamplesPerSec = 44100;
        m_destination.nAvgBytesPerSec = 44100u * m_destination.nBlockAlign;
        if (acmStreamOpen(&m_stream, nullptr, m_source.Format(), &m_destination, nullptr, 0, 0, 0) !=
            MMSYSERR_NOERROR) {
            // Keeps ExitAudioStream from unpreparing and closing a stream that never opened.
            m_stream = nullptr;
            ExitAudioStream();
            return E_FAIL;
        }
    }
    m_header = ACMSTREAMHEADER{};
    m_header.cbStruct = sizeof m_header;
    m_header.pbSrc = g_sourceBuffer;
    m_header.cbSrcLength = kSharedBufferSize;
    m_header.pbDst = g_destinationBuffer;
    m_header.cbDstLength = kSharedBufferSize;
    // Prepared once over the full shared buffers; GetAudioBuffer later sets the lengths for each
    // conversion and leaves the pointers as they are.
    acmStreamPrepareHeader(m_stream, &m_header, 0);
    // The smallest useful read: a whole source block, but at least 256 bytes. A block of 1 byte
    // gives 256, one of 1024 gives 1024.
    m_granule = std::max<DWORD>(256, m_source.GetBlockAlign());
    DWORD converted = 0;
    acmStreamSize(m_stream, m_granule + 16, &converted, ACM_STREAMSIZEF_SOURCE);
    // Starting capacity of a slot's buffer, which GetAudioBuffer enlarges when more output is left
    // over.
    m_granuleConverted = converted;
    // Block formats decode to a fixed number of frames per block; reads that
    // start inside a block skip its earlier frames.
    m_samplesPerBlock = 0;
    if (!IsMpegSource()) {
        DWORD perBlock = 0;
        acmStreamSize(m_stream, m_source.GetBlockAlign(), &perBlock, ACM_STREAMSIZEF_SOURCE);
        // A block that decodes to 4048 bytes of 4-byte frames holds 1012 frames. If the size query
        // leaves 0, seeking goes by proportion.
        m_samplesPerBlock = perBlock / m_destination.nBlockAlign;
    }
    return S_OK;
}

void CACMReader::FreeSlots()
{
    for (Slot& s : m_slots) {
        std::free(s.buffer);
        s = Slot{};
    }
    m_slotCount = 0;
}

// Can be called in any state and repeatedly, since each step checks what it releases. The header
// must be unprepared while the stream is still open.
HRESULT CACMReader::ExitAudioStream()
{
    CloseFileOnly();
    if (m_stream) {
        acmStreamUnprepareHeader(m_stream, &m_header, 0);
        acmStreamClose(m_stream, 0);
        m_stream = nullptr;
    }
    FreeSlots();
    return S_OK;
}

WORD CACMReader::SourceTag() const
{
    // An extensible format is named after the tag in its sub-format.
    const WAVEFORMATEX* f = m_source.Format();
    if (f->wFormatTag == WAVE_FORMAT_EXTENSIBLE && f->cbSize >= 22) {
        const BYTE* extra = m_source.Bytes() + WAVEFORMATEX_BYTES;
        // The extra bytes are 2 for the valid bits, 4 for the channel mask and 16 for the
        // sub-format, 22 in all. The sub-format starts at 6 with the tag, low byte first.
        return static_cast<WORD>(extra[6] | (extra[7] << 8));
    }
    return f->wFormatTag;
}

// Float is looked up under the PCM tag, and a tag the manager does not know gives an empty name.
void CACMReader::FormatTagName(WORD tag, char* name, int size) const
{
    ACMFORMATTAGDETAILS d{};
    d.cbStruct = sizeof d;
    d.dwFormatTag = tag == WAVE_FORMAT_IEEE_FLOAT ? WAVE_FORMAT_PCM : tag;
    if (acmFormatTagDetails(nullptr, &d, ACM_FORMATTAGDETAILSF_FORMATTAG) == MMSYSERR_NOERROR)
        std::snprintf(name, size, "%s", d.szFormatTag);
    else
        std::snprintf(name, size, "%s", "");
}

void CACMReader::FormatDescription(char* text, int size) const
{
    char name[64];
    FormatTagName(SourceTag(), name, sizeof name);
    // A name with this beginning is cut after its 11th character and closed with a full stop.
    if (strncasecmp(name, "Lernout & H", 11) == 0)
        std::snprintf(name + 11, sizeof name - 11, ".");
    // Whole kilobits, rounded down: 176400 bytes a second give 1411.
    int kbs = static_cast<int>(m_source.GetAvgBytesPerSec() * 8 / 1000);
    char full[128];
    std::snprintf(full, sizeof full, "%s  %dkbs", name, kbs);
    std::snprintf(text, size, "%.63s", full);
}

HRESULT CACMReader::GetAudioInfo(AudioStreamInfo* info, DWORD)
{
    if (!info)
        return E_POINTER;
    if (!m_parsed)
        return E_FAIL;
    info->asi_Mask = 63;
    info->asi_Kind = ASI_KIND_ACM;
    info->asi_StateFlags = 0;
    info->asi_Reserved16 = 0;
    info->asi_Length = m_length;
    info->asi_Format = m_destination;
    FormatDescription(info->asi_Description, sizeof info->asi_Description);
    return S_OK;
}

HRESULT CACMReader::GetAudioFileInfo(void* block)
{
    if (!block)
        return E_INVALIDARG;
    DWORD capacity;
    // The caller states the size of its block in the first four bytes. They must be read before
    // the answer is copied over the block.
    std::memcpy(&capacity, block, 4);
    if (capacity == 0)
        return E_INVALIDARG;
    if (!m_parsed)
        return E_FAIL;
    AudioFileInfo r{};
    r.afi_Length = m_length;
    r.afi_DataEnd = LONGLONG(m_dataOffset) + m_dataSize;
    std::snprintf(r.afi_FileKind, sizeof r.afi_FileKind, "%s", "Microsoft Wave");
    FormatTagName(SourceTag(), r.afi_FormatName, sizeof r.afi_FormatName);
    std::memcpy(r.afi_Format, m_source.Bytes(), std::min<int>(20, m_source.Capacity()));
    // A smaller block receives only the leading part of the record.
    std::memcpy(block, &r, std::min<DWORD>(capacity, AUDIO_FILE_INFO_SIZE));
    return S_OK;
}

// `start` counts frames, `count` bytes. A read that continues an earlier one takes up its slot;
// any other works out a source position and drops the output before `start`.
HRESULT CACMReader::GetAudioBuffer(LONGLONG start, void* buffer, DWORD count, DWORD*)
{
    if (!g_sourceBuffer || !g_destinationBuffer || !m_file || !m_stream || !buffer)
        return E_FAIL;
    std::lock_guard<std::mutex> lock(g_readLock);
    // Each call ages the slots, and a use sets the age to twice the number of slots. With 3 in use
    // that is 6, so a slot left unused for six calls is freed at the start of the seventh.
    for (Slot& s : m_slots) {
        if (s.used && --s.age < 0) {
            std::free(s.buffer);
            s = Slot{};
            --m_slotCount;
        }
    }
    BYTE* out = static_cast<BYTE*>(buffer);
    DWORD wanted = count;
    const DWORD frameBytes = m_destination.nBlockAlign;
    const DWORD blockAlign = std::max<DWORD>(1, m_source.GetBlockAlign());
    Slot* slot = nullptr;
    for (Slot& s : m_slots) {
        if (s.used && DWORD(s.key) == DWORD(start)) {
            slot = &s;
            break;
        }
    }
    DWORD sourceOffset = 0;
    DWORD skip = 0; // converted bytes before the wanted start
    if (slot) {
        slot->age = m_slotCount * 2;
        // This offset already lies behind the source of the leftover bytes, so converting resumes
        // there once they are used up.
        sourceOffset = slot->sourceOffset;
        DWORD n = std::min(slot->leftOver, wanted);
        std::memcpy(out, slot->buffer, n);
        std::memmove(slot->buffer, slot->buffer + n, slot->leftOver - n);
        slot->leftOver -= n;
        out += n;
        wanted -= n;
    } else {
        // When all slots are taken or memory runs out, `slot` stays null. The read still succeeds,
        // but its surplus is dropped and the next read has to seek.
        for (Slot& s : m_slots) {
            if (!s.used) {
                BYTE* b = static_cast<BYTE*>(std::malloc(std::max<DWORD>(1, m_granuleConverted)));
                if (!b)
                    break;
                s = Slot{};
                s.used = true;
                s.buffer = b;
                s.capacity = std::max<DWORD>(1, m_granuleConverted);
                ++m_slotCount;
                s.age = m_slotCount * 2;
                slot = &s;
                break;
            }
        }
        if (start < 0)
            start = 0;
        // With 1012 frames in a block of 1024 bytes, start 2500 falls in block 2: reading begins
        // at byte 2048 and skips 2500 - 2024 = 476 frames, or 1904 bytes of 4-byte frames. A start
        // far past the end is held one block behind the data, where the loop finds nothing to
        // read.
        if (m_samplesPerBlock > 0) {
            ULONGLONG block = ULONGLONG(start) / m_samplesPerBlock;
            ULONGLONG offset = block * blockAlign;
            sourceOffset = static_cast<DWORD>(std::min<ULONGLONG>(offset, m_dataSize + ULONGLONG(blockAlign)));
            skip = static_cast<DWORD>((ULONGLONG(start) - block * m_samplesPerBlock) * frameBytes);
        } else {
            // Output per block varies here, so the place is an estimate: frame 250000 of 1000000
            // in 400000 data bytes gives byte 100000, rounded down to a whole block.
            ULONGLONG offset = m_length ? ULONGLONG(m_dataSize) * ULONGLONG(start) / m_length : 0;
            offset -= offset % blockAlign;
            sourceOffset = static_cast<DWORD>(std::min<ULONGLONG>(offset, m_dataSize + ULONGLONG(blockAlign)));
        }
    }
    while (wanted > 0) {
        DWORD request = std::min(wanted + skip, kMaxRequest);
        DWORD needed = 0;
        acmStreamSize(m_stream, request, &needed, ACM_STREAMSIZEF_DESTINATION);
        DWORD readSize;
        // An unknown need is tried with one granule. Below the cap, one granule more than needed
        // is read, and its surplus output goes to the slot.
        if (needed > kSharedBufferSize)
            readSize = kSharedBufferSize;
        else if (needed == 0)
            readSize = m_granule;
        else if (request < kMaxRequest)
            readSize = needed + m_granule;
        else
            readSize = needed;
        readSize = std::min(readSize, kSharedBufferSize);
        DWORD bytesRead = 0;
        for (;;) {
            // Reads stay inside the data chunk: what follows it (tags, lists)
            // is not audio.
            DWORD available = sourceOffset < m_dataSize ? m_dataSize - sourceOffset : 0;
            DWORD toRead = std::min(readSize, available);
            bytesRead = 0;
            if (toRead > 0 && mmioSeek(m_file, LONG(m_dataOffset + sourceOffset), SEEK_SET) >= 0) {
                LONG got = mmioRead(m_file, g_sourceBuffer, LONG(toRead));
                bytesRead = got > 0 ? DWORD(got) : 0;
            }
            m_header.cbSrcLength = bytesRead;
            m_header.cbDstLength = kSharedBufferSize;
            // Without source bytes the conversion is skipped, and counts left from the previous
            // round would pass for new output.
            m_header.cbSrcLengthUsed = m_header.cbDstLengthUsed = 0;
            if (bytesRead > 0)
                acmStreamConvert(m_stream, &m_header, ACM_STREAMCONVERTF_BLOCKALIGN);
            // A full granule that yields nothing may be too short for the codec, so the same
            // offset is read again with 256 bytes more, up to 2048. The larger granule is kept for
            // later reads.
            if (m_header.cbDstLengthUsed == 0 && bytesRead == m_granule && bytesRead > 0) {
                if (m_granule + 256 <= kMaxGranule) {
                    m_granule += 256;
                    readSize = m_granule;
                    continue;
                }
                m_granule = kMaxGranule;
            }
            break;
        }
        DWORD produced = m_header.cbDstLengthUsed;
        // End of data, a failed read and undecodable input all end here: the rest becomes silence
        // and the call still returns S_OK, so the end of the sound has to be taken from the
        // length.
        if (produced == 0) {
            std::memset(out, 0, wanted);
            out += wanted;
            wanted = 0;
            break;
        }
        // Only what the codec consumed counts; an incomplete block at the end of the buffer is
        // read again in the next round.
        sourceOffset += m_header.cbSrcLengthUsed;
        const BYTE* src = g_destinationBuffer;
        // With 1904 bytes to skip and 4048 produced, 2144 remain. If less is produced than must be
        // skipped, the next round drops the remainder.
        DWORD dropped = std::min(skip, produced);
        skip -= dropped;
        src += dropped;
        produced -= dropped;
        DWORD n = std::min(produced, wanted);
        std::memcpy(out, src, n);
        out += n;
        wanted -= n;
        DWORD rest = produced - n;
        // Bytes are left over only when the request is filled, so this is the last round. The
        // slot's old leftover is used up by now, as the loop runs only when it was too short.
        if (slot && rest > 0) {
            if (slot->capacity < rest) {
                BYTE* grown = static_cast<BYTE*>(std::realloc(slot->buffer, rest));
                if (!grown) {
                    slot->leftOver = 0;
                    break;
                }
                slot->buffer = grown;
                slot->capacity = rest;
            }
            std::memcpy(slot->buffer, src + n, rest);
            slot->leftOver = rest;
        } else if (slot) {
            slot->leftOver = 0;
        }
    }
    if (slot) {
        // The frame where a continuing read will start: 4096 bytes of 4-byte frames from 1000 give
        // 2024.
        slot->key = start + (frameBytes ? count / frameBytes : 0);
        slot->sourceOffset = sourceOffset;
    }
    return S_OK;
}
