/*
 * Reads MP3 files as PCM through a utility library. Opening either adopts a frame table the caller
 * hands back or has the library scan the file for one; the table holds each frame's file offset
 * plus an end entry, and GetAudioBuffer uses it to find the compressed bytes for a sample
 * position. ScanMpegAudioHeader works without that library and estimates from the first header it
 * finds. InitAudioStream must succeed before audio can be read, and Reset closes the reader again.
 * A separate loader registers an MP3 codec with the audio compression manager.
 */
#include "import/MP3Reader.h"

#include "import/ID3Tags.h"

#include "core/Logger.h"
#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "platform/media/MpegAudio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Every call into the utility library runs under this lock; the table scan
// holds it throughout because its read callback works on the state below.
std::recursive_mutex g_libraryLock;
// The library's read callback gets no context pointer, so the file, buffer and position of the
// running scan live here. InitAudioStream fills them in, and they mean something only while it
// holds the lock.
std::FILE* g_scanFile = nullptr;
BYTE* g_scanBuffer = nullptr;
DWORD g_scanFill = 0, g_scanPos = 0;
LONGLONG g_scanFileSize = 0;
bool g_scanProgress = false;
std::atomic<int> g_tableScans{0};

constexpr DWORD kScanBufferSize = 32768;
constexpr DWORD kHeaderScanBytes = 102400;

LONG ScanRead(void* destination, LONG count)
{
    BYTE* out = static_cast<BYTE*>(destination);
    LONG done = 0;
    while (done < count && g_scanBuffer) {
        if (g_scanPos >= g_scanFill) {
            g_scanFill = static_cast<DWORD>(std::fread(g_scanBuffer, 1, kScanBufferSize, g_scanFile));
            g_scanPos = 0;
            if (g_scanProgress && g_scanFileSize > 0)
                GetUiSink().ProgressSetPercent(int(std::ftell(g_scanFile) * 100 / g_scanFileSize));
            if (g_scanFill == 0)
                break;
        }
        DWORD n = std::min<DWORD>(g_scanFill - g_scanPos, DWORD(count - done));
        std::memcpy(out + done, g_scanBuffer + g_scanPos, n);
        g_scanPos += n;
        done += LONG(n);
    }
    // A short result means the file has ended or failed. Freeing the buffer makes later calls
    // return 0 without touching the file; InitAudioStream then frees a null pointer, which does
    // nothing.
    if (done < count) {
        std::free(g_scanBuffer);
        g_scanBuffer = nullptr;
    }
    return done;
}

bool GrowBuffer(BYTE*& buffer, DWORD& capacity, DWORD size)
{
    if (size <= capacity)
        return true;
    // realloc leaves the old block alive on failure, so buffer and capacity change only once it
    // has succeeded.
    BYTE* grown = static_cast<BYTE*>(std::realloc(buffer, size));
    if (!grown)
        return false;
    buffer = grown;
    capacity = size;
    return true;
}

} // namespace

int ScanMpegAudioHeader(const char* fileName, LONGLONG* length, WAVEFORMATEX* format, DWORD* bitRate)
{
    std::FILE* f = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!f)
        return 0;
    ID3V2Tags tags(fileName);
    LONGLONG start = tags.HasTag() ? LONGLONG(tags.GetTagSize()) : 0;
    std::fseek(f, 0, SEEK_END);
    LONGLONG fileSize = std::ftell(f);
    // A tag said to reach the file's end or beyond makes this zero or negative, and the file then
    // counts as having no header.
    LONGLONG want = std::min<LONGLONG>(kHeaderScanBytes, fileSize - start);
    std::vector<BYTE> block(want > 0 ? size_t(want) : 0);
    bool ok = want > 0 && std::fseek(f, long(start), SEEK_SET) == 0 &&
              std::fread(block.data(), 1, block.size(), f) == block.size();
    std::fclose(f);
    if (!ok)
        return 0;
    for (size_t p = 0; p + 4 <= block.size(); ++p) {
        MpegAudioHeader h;
        // The second byte must have its top four bits set, a cheap test ahead of the full parse.
        // MPEG 2.5 headers, whose second byte begins with 0xE, are passed over by it.
        if (block[p + 1] < 0xF0 || !ParseMpegAudioHeader(block.data() + p, &h))
            continue;
        if (format) {
            *format = WAVEFORMATEX{};
            format->wFormatTag = WAVE_FORMAT_PCM;
            format->nChannels = static_cast<WORD>(h.channels);
            format->nSamplesPerSec = static_cast<DWORD>(h.sampleRate);
            format->wBitsPerSample = 16;
            format->nBlockAlign = static_cast<WORD>(2 * h.channels);
            format->nAvgBytesPerSec = 2u * h.channels * h.sampleRate;
        }
        // Worked out in whole seconds first, then in samples per channel: 4,000,000 bytes at 128
        // kBit/s give 250 seconds, which at 44100 Hz is 11,025,000. A fraction of a second is
        // dropped, and a varying bit rate makes the figure rougher.
        if (length)
            *length = (fileSize - LONGLONG(p)) * 8 / (LONGLONG(h.bitRate) * 1000) * h.sampleRate;
        if (bitRate)
            *bitRate = static_cast<DWORD>(h.bitRate);
        return 1;
    }
    return 0;
}

DWORD GetMP3Info(const char* fileName, DWORD* rate)
{
    LONGLONG length = 0;
    WAVEFORMATEX format{};
    if (!ScanMpegAudioHeader(fileName, &length, &format, nullptr))
        return 0;
    if (rate)
        *rate = format.nSamplesPerSec;
    return static_cast<DWORD>(length);
}

CMP3Reader* CreateMP3Reader() { return new (std::nothrow) CMP3Reader; }

CMP3Reader::CMP3Reader() = default;

CMP3Reader::~CMP3Reader() { Reset(); }

int CMP3Reader::TableScans() { return g_tableScans.load(); }

void CMP3Reader::Reset()
{
    // The table goes back to whoever allocated it: the library for a scanned one, free for the
    // copy made by AdoptTable. This has to happen before m_library and m_tableFromLibrary are
    // cleared.
    if (m_table) {
        if (m_tableFromLibrary && m_library)
            m_library->FreeFrameTable(m_table);
        else
            std::free(m_table);
    }
    m_table = nullptr;
    m_frameCount = 0;
    m_tableFromLibrary = false;
    m_library = nullptr;
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    std::free(m_compressed);
    m_compressed = nullptr;
    m_compressedCapacity = 0;
    std::free(m_pcm);
    m_pcm = nullptr;
    m_pcmCapacity = 0;
    m_fileName.clear();
    m_fileSize = 0;
    m_frameSize = 0;
    // The format, bit rate and estimated length are kept, so GetAudioInfo can still describe the
    // file after closing.
    m_open = false;
}

HRESULT CMP3Reader::CheckFile(const char* fileName)
{
    LONGLONG length = 0;
    WAVEFORMATEX format{};
    DWORD bitRate = 0;
    // S_FALSE passes the SUCCEEDED test, so a caller must compare with S_OK to learn that a header
    // was found.
    if (!ScanMpegAudioHeader(fileName, &length, &format, &bitRate))
        return S_FALSE;
    m_estimatedLength = length;
    m_format = format;
    m_bitRate = bitRate;
    return S_OK;
}

bool CMP3Reader::AdoptTable(const DWORD* table, DWORD entries)
{
    // A table handed back from an earlier open (possibly stored in a
    // project file) is used only when it still fits the file.
    if (!table || entries < 4)
        return false;
    for (DWORD i = 1; i < entries; ++i)
        if (table[i] <= table[i - 1] || table[i] - table[i - 1] > MP3_MAX_FRAME_GAP)
            return false;
    if (LONGLONG(table[entries - 1]) > m_fileSize)
        return false;
    // The first frames and the last one must start with a frame header.
    for (DWORD i = 0; i + 1 < entries; i = (i < 8 ? i + 1 : std::max(i + 1, entries - 2))) {
        // With 1000 entries the loop visits 0 to 8 and then jumps to 998, the last frame; entry
        // 999 is the end offset and needs no header.
        BYTE header[4];
        MpegAudioHeader h;
        if (!m_file || std::fseek(m_file, long(table[i]), SEEK_SET) != 0 || std::fread(header, 1, 4, m_file) != 4 ||
            !ParseMpegAudioHeader(header, &h))
            return false;
    }
    m_table = static_cast<DWORD*>(std::malloc(size_t(entries) * sizeof(DWORD)));
    if (!m_table)
        return false;
    std::memcpy(m_table, table, size_t(entries) * sizeof(DWORD));
    m_frameCount = LONG(entries - 1);
    m_tableFromLibrary = false;
    return true;
}

HRESULT CMP3Reader::InitAudioStream(const char* fileName, const AudioOpenData* data, DWORD, IUnknown* context)
{
    if (m_open)
        return E_FAIL;
    m_library = LoadMp3UtilLibrary();
    if (!m_library || !fileName)
        return E_FAIL;
    m_fileName = fileName;
    m_file = std::fopen(fileName, "rb");
    if (!m_file) {
        Reset();
        return E_FAIL;
    }
    std::fseek(m_file, 0, SEEK_END);
    m_fileSize = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_SET);
    bool adopted = data && data->aod_Kind == 1 && data->aod_Data &&
                   AdoptTable(static_cast<const DWORD*>(data->aod_Data), data->aod_Size / 4);
    if (!adopted) {
        bool progress = context != nullptr;
        if (progress) {
            UiProgress p;
            p.title = LoadStringChecked(1961);
            p.cancellable = false;
            GetUiSink().ProgressBegin(p);
        }
        {
            std::lock_guard<std::recursive_mutex> lock(g_libraryLock);
            g_scanFile = m_file;
            g_scanBuffer = static_cast<BYTE*>(std::malloc(kScanBufferSize));
            g_scanFill = g_scanPos = 0;
            g_scanFileSize = m_fileSize;
            g_scanProgress = progress;
            // AdoptTable may have moved the file position while testing headers, so the scan
            // starts again from the front.
            std::rewind(m_file);
            DWORD* table = nullptr;
            m_frameCount = g_scanBuffer ? m_library->CreateFrameTable(ScanRead, &table, 0) : 0;
            m_table = table;
            m_tableFromLibrary = true;
            std::free(g_scanBuffer);
            g_scanBuffer = nullptr;
            g_scanFile = nullptr;
            ++g_tableScans;
        }
        if (progress)
            GetUiSink().ProgressEnd();
    }
    if (m_frameCount <= 2 || !m_table) {
        Reset();
        return E_FAIL;
    }
    // The end entry makes m_table[m_frameCount] valid, so a file of fewer than eight frames can
    // still be measured to its end.
    LONG last = std::min<LONG>(8, m_frameCount);
    LONGLONG firstBytes = LONGLONG(m_table[last]) - m_table[0];
    std::vector<BYTE> head;
    if (firstBytes > 0)
        head.resize(size_t(firstBytes));
    if (firstBytes <= 0 || std::fseek(m_file, long(m_table[0]), SEEK_SET) != 0 ||
        std::fread(head.data(), 1, head.size(), m_file) != head.size()) {
        Reset();
        return E_FAIL;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(g_libraryLock);
        WAVEFORMATEX format{};
        if (m_library->GetAudioFormat(head.data(), DWORD(head.size()), &format))
            m_format = format;
        m_frameSize = m_library->GetFrameSize(head.data(), DWORD(head.size()));
    }
    if (m_frameSize == 0) {
        Reset();
        return E_FAIL;
    }
    WAVEFORMATEX scanned{};
    LONGLONG estimate = 0;
    // Only the estimate and the bit rate are taken from this scan; m_format is left alone, and a
    // failure here does not stop the open.
    if (ScanMpegAudioHeader(fileName, &estimate, &scanned, &m_bitRate))
        m_estimatedLength = estimate;
    m_open = true;
    return S_OK;
}

HRESULT CMP3Reader::ExitAudioStream()
{
    Reset();
    return S_OK;
}

HRESULT CMP3Reader::GetAudioInfo(AudioStreamInfo* info, DWORD)
{
    if (!info)
        return E_POINTER;
    info->asi_Kind = ASI_KIND_MP3;
    info->asi_StateFlags = 0;
    info->asi_Format = m_format;
    info->asi_BitRate = m_bitRate;
    std::snprintf(info->asi_Description, sizeof info->asi_Description, "%d Hz, %s, %d kBit/s",
                  int(m_format.nSamplesPerSec), m_format.nChannels == 1 ? "Mono" : "Stereo", int(m_bitRate));
    if (m_open && m_format.nBlockAlign) {
        info->asi_Mask = 251;
        info->asi_Reserved16 = 0;
        // Decoded bytes divided by the bytes of one sample position: 1000 frames of 4608 bytes at
        // 4 bytes each make 1,152,000.
        info->asi_Length = LONGLONG(m_frameSize) * m_frameCount / m_format.nBlockAlign;
        // The table goes out with its end entry, so that handing it back on
        // the next open gives the same frames.
        info->asi_HasExtra = 1;
        info->asi_ExtraSize = DWORD(m_frameCount + 1) * 4;
        // This is the reader's own table: the pointer is valid until Reset, and the receiver must
        // not free it.
        info->asi_Extra = m_table;
    } else {
        info->asi_Mask = 179;
        info->asi_Length = m_estimatedLength;
    }
    return S_OK;
}

HRESULT CMP3Reader::GetAudioBuffer(LONGLONG start, void* buffer, DWORD count, DWORD*)
{
    if (!m_file || !buffer || count == 0 || m_frameSize == 0 || !m_open || !m_table)
        return E_FAIL;
    if (start < 0)
        start = 0;
    const LONGLONG block = m_format.nBlockAlign;
    // Decoding begins six frames early, since an MP3 frame can draw on data stored in the ones
    // before it. With 4 bytes per position and 4608 per frame, start 11520 lies at byte 46080, in
    // frame 10, so f becomes 4.
    LONGLONG f = start * block / m_frameSize - 6;
    if (f < 0)
        f = 0;
    if (f >= m_frameCount)
        return E_FAIL;
    // A count of 9216 bytes is two frames, so n is 12: six of lead-in, the two wanted and four to
    // spare, which cover a request that begins or ends inside a frame.
    LONGLONG n = count / m_frameSize + 10;
    if (f + n > m_frameCount)
        n = m_frameCount - f;
    DWORD compressedSize = m_table[f + n] - m_table[f];
    if (!GrowBuffer(m_compressed, m_compressedCapacity, std::max<DWORD>(1, compressedSize)))
        return E_FAIL;
    std::memset(m_compressed, 0, compressedSize);
    std::fseek(m_file, long(m_table[f]), SEEK_SET);
    size_t got = std::fread(m_compressed, 1, compressedSize, m_file);
    (void)got; // a short read decodes as silence
    if (!GrowBuffer(m_pcm, m_pcmCapacity, DWORD(n * m_frameSize * 2)))
        return E_FAIL;
    LONG decoded;
    {
        std::lock_guard<std::recursive_mutex> lock(g_libraryLock);
        decoded = m_library->DecompressData(m_pcm, m_compressed, compressedSize, LONG(n));
    }
    std::memset(buffer, 0, count);
    // Skips the lead-in: 46080 - 4 * 4608 = 27648 bytes, six frames. When the decoder gives no
    // more than that, available is not positive and the caller keeps the zeros written above.
    LONGLONG offset = start * block - f * m_frameSize;
    LONGLONG available = LONGLONG(decoded) * m_frameSize - offset;
    if (available > 0)
        std::memcpy(buffer, m_pcm + offset, size_t(std::min<LONGLONG>(available, count)));
    return S_OK;
}

// ---- codec registration -----------------------------------------------------

CL3CodecPLoader::CL3CodecPLoader() { Load(); }

CL3CodecPLoader::~CL3CodecPLoader() { Unload(); }

bool CL3CodecPLoader::Load()
{
    // A repeated Load first drops the earlier registration, so that its handles are not lost.
    Unload();
    m_module = AcmLoadCodecModule("l3codecp.acm");
    if (!m_module)
        return false;
    ACMDRIVERPROC proc = AcmGetDriverProc(m_module);
    MMRESULT r = acmDriverAdd(&m_driver, m_module, proc, 0, ACM_DRIVERADDF_FUNCTION | ACM_DRIVERADDF_GLOBAL);
    if (r != MMSYSERR_NOERROR) {
        switch (r) {
        case MMSYSERR_NOTENABLED: TracePrintf("The driver is not enabled.\n"); break;
        case MMSYSERR_INVALHANDLE: TracePrintf("The specified handle is invalid.\n"); break;
        case MMSYSERR_NOMEM: TracePrintf("The system is unable to allocate resources.\n"); break;
        case MMSYSERR_INVALFLAG: TracePrintf("At least one flag is invalid.\n"); break;
        case MMSYSERR_INVALPARAM: TracePrintf("At least one parameter is invalid.\n"); break;
        default: break;
        }
        m_driver = nullptr;
        AcmFreeCodecModule(m_module);
        m_module = nullptr;
        return false;
    }
    return true;
}

void CL3CodecPLoader::Unload()
{
    // The driver goes before its module, because the registered procedure lies in the module's
    // code.
    if (m_driver)
        acmDriverRemove(m_driver, 0);
    m_driver = nullptr;
    if (m_module)
        AcmFreeCodecModule(m_module);
    m_module = nullptr;
}
