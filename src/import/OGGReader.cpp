/*
 * Decodes Ogg Vorbis files to interleaved 16-bit PCM through the vorbisfile library, along two
 * paths. A COGGReader has a decoder of its own: InitAudioStream opens it and caches format, length
 * and bit rate, GetAudioInfo reports these, and GetAudioBuffer delivers samples by position. The
 * preview path shares one global decoder, whose open flag changes only under a mutex.
 * PlayOggPreview opens that decoder and hands it to the engine's callback, and
 * FillOggPreviewBuffer decodes into a ring of buffers until the stream ends.
 */
#include "import/OGGReader.h"

#include "core/Logger.h"
#include "core/ServiceCall.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <strings.h>

const char* VorbisErrorName(int code)
{
    switch (code) {
    case 0: return "success";
    case OV_FALSE: return "OV_FALSE";
    case OV_EOF: return "OV_EOF";
    case OV_HOLE: return "interruption in the data";
    case OV_EREAD: return "read error";
    case OV_EFAULT: return "internal logic fault";
    case OV_EIMPL: return "OV_EIMPL";
    case OV_EINVAL: return "OV_EINVAL";
    case OV_ENOTVORBIS: return "bitstream is not vorbis data";
    case OV_EBADHEADER: return "invalid vorbis bitstream header";
    case OV_EVERSION: return "vorbis version mismatch";
    case OV_ENOTAUDIO: return "OV_ENOTAUDIO";
    case OV_EBADPACKET: return "OV_EBADPACKET";
    case OV_EBADLINK: return "invalid stream section supplied or link corrupt";
    case OV_ENOSEEK: return "OV_ENOSEEK";
    default: return "unknown error code from vorbis library";
    }
}

// Returns 0 or a negative OV_ code; a null name or a file that can't be opened gives OV_EREAD. On
// success the decoder owns the FILE, so ov_clear closes it and the caller must not. On failure *vf
// is left zeroed.
int OpenOggFile(const char* fileName, OggVorbis_File* vf)
{
    std::memset(vf, 0, sizeof *vf);
    FILE* f = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!f)
        return OV_EREAD;
    std::fseek(f, 0, SEEK_END);
    std::fseek(f, 0, SEEK_SET);
    int r = ov_open(f, vf, nullptr, 0);
    if (r != 0) {
        TracePrintf("ov_open() failed:\t%s\n", VorbisErrorName(r));
        // ov_open takes over the file only when it succeeds, so here it is still ours to close.
        std::fclose(f);
        std::memset(vf, 0, sizeof *vf);
    }
    return r;
}

int IsOggFileName(const char* fileName)
{
    if (!fileName)
        return 0;
    size_t n = std::strlen(fileName);
    // The length test keeps the pointer from landing before the start of a name shorter than four
    // characters. Case is ignored, so "a.ogg" matches.
    return n >= 4 && strcasecmp(fileName + n - 4, ".OGG") == 0 ? OGG_FILE_KIND : 0;
}

// The length is in sample frames, not bytes: ten seconds at 44100 Hz give 441000, mono or stereo.
// If the file can't be opened the result is 0 and *rate is not written.
DWORD GetOggLength(const char* fileName, DWORD* rate)
{
    OggVorbis_File vf;
    if (OpenOggFile(fileName, &vf) != 0)
        return 0;
    if (rate) {
        vorbis_info* vi = ov_info(&vf, -1);
        *rate = vi ? static_cast<DWORD>(vi->rate) : 0;
    }
    // Link -1 asks for the total over all chained streams; an error is negative and becomes 0
    // below.
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    ov_clear(&vf);
    return total > 0 ? static_cast<DWORD>(total) : 0;
}

COGGReader* CreateOGGReader() { return new (std::nothrow) COGGReader; }

COGGReader::COGGReader() : m_live(true) {}

COGGReader::~COGGReader()
{
    // Must come before m_live is cleared, because ExitAudioStream does nothing once that flag is
    // down.
    ExitAudioStream();
    m_live = false;
}

bool COGGReader::Open(const char* fileName)
{
    if (OpenOggFile(fileName, &m_file) != 0)
        return false;
    m_position = 0;
    m_info = ov_info(&m_file, -1);
    if (!m_info || m_info->channels <= 0 || m_info->rate <= 0) {
        ExitAudioStream();
        return false;
    }
    m_format = WAVEFORMATEX{};
    m_format.wFormatTag = WAVE_FORMAT_PCM;
    m_format.nChannels = static_cast<WORD>(m_info->channels);
    m_format.nSamplesPerSec = static_cast<DWORD>(m_info->rate);
    m_format.wBitsPerSample = 16;
    // Two bytes per sample: stereo at 44100 Hz gives a block of 4 and 176400 bytes per second.
    m_format.nBlockAlign = static_cast<WORD>(m_info->channels * 2);
    m_format.nAvgBytesPerSec = m_format.nBlockAlign * m_format.nSamplesPerSec;
    m_length = ov_pcm_total(&m_file, -1);
    if (m_length < 0)
        m_length = 0;
    m_bitRate = ov_bitrate(&m_file, -1);
    if (m_bitRate < 0)
        m_bitRate = 0;
    vorbis_comment* vc = ov_comment(&m_file, -1);
    // A shallow copy: the strings still belong to m_file and are gone after ov_clear.
    m_comment = vc ? *vc : vorbis_comment{};
    return true;
}

// S_FALSE passes the SUCCEEDED test, so callers have to compare the result with S_OK.
HRESULT COGGReader::CheckFile(const char* fileName)
{
    OggVorbis_File vf;
    if (OpenOggFile(fileName, &vf) != 0)
        return S_FALSE;
    ov_clear(&vf);
    return S_OK;
}

HRESULT COGGReader::InitAudioStream(const char* fileName, const AudioOpenData*, DWORD, IUnknown*)
{
    ExitAudioStream();
    return Open(fileName) ? S_OK : E_FAIL;
}

HRESULT COGGReader::ExitAudioStream()
{
    if (m_live && IsOpen()) {
        ov_clear(&m_file);
        std::memset(&m_file, 0, sizeof m_file);
        // m_info and the pointers in m_comment refer to memory that ov_clear has just freed, so
        // both are dropped with it.
        m_info = nullptr;
        m_comment = vorbis_comment{};
    }
    return S_OK;
}

HRESULT COGGReader::GetAudioInfo(AudioStreamInfo* info, DWORD)
{
    if (!info)
        return E_POINTER;
    std::memset(info, 0, sizeof *info);
    info->asi_Size = AUDIO_STREAM_INFO_SIZE;
    info->asi_Mask = 243;
    info->asi_Kind = ASI_KIND_OGG;
    info->asi_StateFlags = 0;
    info->asi_Length = m_length;
    int kbit = static_cast<int>(m_bitRate / 1000);
    info->asi_BitRate = static_cast<DWORD>(kbit);
    info->asi_Format = m_format;
    info->asi_Format.nBlockAlign = static_cast<WORD>(m_format.nChannels * m_format.wBitsPerSample / 8);
    info->asi_Format.nAvgBytesPerSec = info->asi_Format.nBlockAlign * m_format.nSamplesPerSec;
    info->asi_HasExtra = 1;
    info->asi_ExtraSize = WAVEFORMATEX_BYTES;
    // Points into this reader, so it must not be used after the reader is deleted, and its
    // contents change with the next open.
    info->asi_Extra = &m_format;
    std::snprintf(info->asi_Description, sizeof info->asi_Description, "%d Hz, %s, %d kBit/s",
                  int(m_format.nSamplesPerSec), m_format.nChannels == 1 ? "Mono" : "Stereo", kbit);
    return S_OK;
}

// start counts sample frames while count is in bytes. Consecutive reads find start equal to
// m_position and skip the seek.
HRESULT COGGReader::GetAudioBuffer(LONGLONG start, void* buffer, DWORD count, DWORD*)
{
    if (!m_live || !IsOpen() || !buffer || count == 0)
        return E_FAIL;
    if (start != m_position) {
        ++m_seeks;
        int r = ov_pcm_seek(&m_file, start);
        if (r != 0) {
            TracePrintf("seek failed: %s\n", VorbisErrorName(r));
            return S_OK;
        }
        m_position = start;
    }
    char* out = static_cast<char*>(buffer);
    DWORD done = 0;
    // ov_read usually returns far less than asked for, so it is called until the buffer is full or
    // it reports end or error.
    while (done < count) {
        int section = 0;
        DWORD want = count - done;
        long got = ov_read(&m_file, out + done, want > 0x7FFFFFFF ? 0x7FFFFFFF : int(want), 0, 2, 1, &section);
        if (got < 1)
            break;
        done += static_cast<DWORD>(got);
    }
    // Converts bytes to frames: 4096 bytes of stereo advance the position by 1024. Counting only
    // what was decoded keeps the next comparison with start correct after a short read.
    m_position += done / m_format.nChannels / 2;
    return S_OK;
}

// ---- preview ----------------------------------------------------------------

namespace {
std::mutex g_previewLock;
OggVorbis_File g_preview{};
bool g_previewOpen = false;
OggPreviewEngine g_engine;
} // namespace

void SetOggPreviewEngine(const OggPreviewEngine& engine)
{
    std::lock_guard<std::mutex> lock(g_previewLock);
    g_engine = engine;
}

// The preview's decoder may already be cleared at the end of its file:
// clearing a cleared decoder does nothing.
void CloseOggFile(OggVorbis_File* vf)
{
    if (!vf)
        return;
    std::lock_guard<std::mutex> lock(g_previewLock);
    ov_clear(vf);
    // Other decoders may be closed here too; only the shared one affects the flag.
    if (vf == &g_preview)
        g_previewOpen = false;
}

bool IsOggPreviewOpen()
{
    std::lock_guard<std::mutex> lock(g_previewLock);
    return g_previewOpen;
}

void PlayOggPreview(const char* fileName, LONGLONG* length, DWORD* rate)
{
    FILE* f = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!f)
        return;
    OggPreviewEngine engine;
    {
        std::lock_guard<std::mutex> lock(g_previewLock);
        if (g_previewOpen) {
            TracePrintf("HEY!!! Hier spielt doch noch OGG-Preview!\n");
            // Frees the earlier preview and closes its file before the memset below would wipe the
            // only handle to them.
            ov_clear(&g_preview);
            g_previewOpen = false;
        }
        std::memset(&g_preview, 0, sizeof g_preview);
        if (ov_open(f, &g_preview, nullptr, 0) != 0) {
            std::fclose(f);
            std::memset(&g_preview, 0, sizeof g_preview);
            return;
        }
        g_previewOpen = true;
        // The copy lets the callback run after the lock is released. The mutex isn't recursive, so
        // a callback that called CloseOggFile under it would deadlock.
        engine = g_engine;
    }
    vorbis_info* vi = ov_info(&g_preview, -1);
    if (!vi)
        return;
    ogg_int64_t total = ov_pcm_total(&g_preview, -1);
    if (length)
        *length = total;
    if (rate)
        *rate = static_cast<DWORD>(vi->rate);
    if (engine.StartPreviewPlayback)
        engine.StartPreviewPlayback(0, OGG_PREVIEW_KIND, vi->channels, 16, static_cast<int>(vi->rate),
                                    static_cast<DWORD>(total), &g_preview);
}

int FillOggPreviewBuffer(OggPreviewUnit* unit)
{
    if (!unit)
        return 0;
    if (unit->pu_BufferCount <= 0 || !unit->pu_Buffers)
        return 1;
    // Steps to the next buffer before filling it, wrapping round: with four buffers, index 3 is
    // followed by 0.
    unit->pu_BufferIndex = (unit->pu_BufferIndex + 1) % unit->pu_BufferCount;
    auto* vf = static_cast<OggVorbis_File*>(unit->pu_Caller);
    char* out = reinterpret_cast<char*>(unit->pu_Buffers[unit->pu_BufferIndex]);
    DWORD filled = 0;
    bool ended = false;
    while (vf && out && filled < unit->pu_BufferSize) {
        int section = 0;
        long got = ov_read(vf, out + filled, int(unit->pu_BufferSize - filled), 0, 2, 1, &section);
        // Zero is the end of the file; errors are negative and leave ended false.
        if (got == 0)
            ended = true;
        if (got <= 0)
            break;
        filled += static_cast<DWORD>(got);
    }
    if (ended) {
        OggPreviewEngine engine;
        {
            std::lock_guard<std::mutex> lock(g_previewLock);
            engine = g_engine;
            // Reading a cleared decoder yields an error, not zero, so a later fill does not signal
            // the end again.
            ov_clear(vf);
            if (vf == &g_preview)
                g_previewOpen = false;
        }
        Call(engine.SetPlayStopState, 1);
    }
    unit->pu_PlayedBytes += filled;
    return 1;
}
