/*
 * Turns interleaved 16-bit samples into RIFF wave files. PrepareSettings or SetStatus choose
 * channels and rate, InitWriter opens the files and writes their format chunks, WriteAudioBuffer
 * appends samples and CloseWriter completes the chunk sizes. m_files carries the session between
 * these calls: InitWriter refuses to start while it holds entries, and CloseWriter empties it. An
 * InitWriter that fails half way leaves its entries behind, so CloseWriter, which the destructor
 * also calls, is still needed then. Video frames are accepted and ignored.
 */
#include "export/WavExport.h"

#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "export/ExportUtilities.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "platform/mmio/RiffChunks.h"

#include <cstring>
#include <new>

namespace {

// Shared by all modules of this class. PrepareSettings reads the pair only when it is given a
// project record, so a change reaches later preparations and not a rate already taken.
bool s_overrideRate = false;
int32_t s_overrideRateValue = 44100;

constexpr uint32_t kBlobSize = 12;
constexpr uint32_t kMaxChannels = 8;

// The INT32_MAX test must precede the cast, since a larger rate would turn negative as int32_t. 0
// and 9 channels are refused here; InitWriter narrows the count further to 1, 2 or 6.
bool IsWritableFormat(uint32_t channels, uint32_t rate)
{
    return channels >= 1 && channels <= kMaxChannels && rate <= uint32_t(INT32_MAX) &&
           IsSupportedSampleRate(int32_t(rate));
}

// KSDATAFORMAT_SUBTYPE_PCM as it is stored in the extensible format.
constexpr BYTE kSubtypePcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                  0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint32_t kChannelMask51 = 0x3F; // FL FR FC LFE BL BR

// Stores the low 16 bits little endian, as RIFF needs them, at any alignment: 0x0102 becomes 02
// 01.
void PutU16(BYTE* p, uint32_t v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
void PutU32(BYTE* p, uint32_t v)
{
    PutU16(p, v & 0xFFFF);
    PutU16(p + 2, v >> 16);
}

// A file name with its ".wav" extension (any case) taken off, folders untouched.
std::string WithoutWavExtension(const std::string& path)
{
    return EndsWithExtension(path, ".wav") ? path.substr(0, path.size() - 4) : path;
}

} // namespace

IZQVideoExport* CreateWavExportModule() { return new (std::nothrow) CWAVExport(); }

void CWAVExport::SetSampleRateOverride(bool on, int32_t rate)
{
    s_overrideRate = on;
    s_overrideRateValue = rate;
}

CWAVExport::~CWAVExport() { (void)CloseWriter(); }

// The casts matter: each interface is a separate base with its own address inside the object, and
// a bare this passed through void* would carry the wrong one. QueryInterface adds the reference.
void* CWAVExport::FindInterface(REFIID iid)
{
    if (IsEqualIID(iid, IID_IZQStatus))
        return static_cast<IZQStatus*>(this);
    if (IsEqualIID(iid, IID_IZQExportSettings))
        return static_cast<IZQExportSettings*>(this);
    return nullptr;
}

// Without useGiven the current project supplies the rate. Otherwise the size of data alone tells a
// wave format from a project record, and the record must pass IsVIPInList before it is read. Input
// that is refused leaves channels and rate as they were.
HRESULT CWAVExport::PrepareSettings(const void* data, uint32_t dataSize, int32_t useGiven, uint32_t, FormatHeaderRef*)
{
    if (!useGiven) {
        ProjektInfo* current = HookCurrentProject();
        m_sampleRate = current ? current->pi_Periods : HookProjectSampleRate();
        m_channels = 2;
        return S_OK;
    }
    if (!data)
        return VID_E_EXP_RUNNING;
    if (dataSize == WAVEFORMATEX_BYTES) {
        const auto* format = static_cast<const WAVEFORMATEX*>(data);
        if (!IsWritableFormat(format->nChannels, format->nSamplesPerSec))
            return E_INVALIDARG;
        m_channels = format->nChannels;
        m_sampleRate = static_cast<int32_t>(format->nSamplesPerSec);
        return S_OK;
    }
    if (dataSize == PROJECT_RECORD_SIZE && IsVIPInList(static_cast<ProjektInfo*>(const_cast<void*>(data)))) {
        m_sampleRate = s_overrideRate ? s_overrideRateValue : static_cast<const ProjektInfo*>(data)->pi_Periods;
        m_channels = 2;
        return S_OK;
    }
    return VID_E_EXP_RUNNING;
}

HRESULT CWAVExport::SetAudioFormat(const WAVEFORMATEX*, uint32_t) { return E_FAIL; }

// Describes the whole stream even when one file per channel is written. Stereo at 44100 Hz gives a
// block of 4 bytes and 176400 bytes per second.
HRESULT CWAVExport::GetFormatInfo(FormatInfo* info, FormatHeaderRef*)
{
    if (!info)
        return E_FAIL;
    std::memset(info, 0, sizeof *info);
    info->vsi_Size = FORMAT_INFO_SIZE;
    info->vsi_ExportKind = EXPORT_KIND_WAV;
    info->vsi_Caps = VSI_CAP_AUDIO_ONLY;
    info->vsi_FrameRate = 25.0;
    std::strcpy(info->vsi_Description, "WAV Export");
    std::strcpy(info->vsi_Extension, "wav");
    info->vsi_wFormatTag = WAVE_FORMAT_PCM;
    info->vsi_nChannels = static_cast<WORD>(m_channels);
    info->vsi_nSamplesPerSec = static_cast<DWORD>(m_sampleRate);
    info->vsi_nAvgBytesPerSec = static_cast<DWORD>(m_sampleRate * m_channels * 2);
    info->vsi_nBlockAlign = static_cast<WORD>(m_channels * 16 / 8);
    info->vsi_wBitsPerSample = 16;
    info->vsi_Mask = 0x1CB;
    return S_OK;
}

// For "song_1.wav" the result is "song_1.HDP" when which is 0 and "song_1.H0" otherwise.
std::string CWAVExport::SideFileName(const std::string& path, int which)
{
    return WithoutWavExtension(path) + (which == 0 ? ".HDP" : ".H0");
}

HRESULT CWAVExport::OpenWaveFile(OutputFile& file, const WAVEFORMATEX& format)
{
    // Noted before the wave file is created, because CloseWriter uses the answer to tell the
    // user's companion files from those made during the export.
    for (int i = 0; i < 2; ++i)
        file.sideFilesExisted[i] = FileExists(SideFileName(file.path, i).c_str());
    // The handle goes into the entry at once, so that CloseWriter can close the file if a later
    // chunk fails.
    file.handle = OpenFile(file.path.c_str(), MMIO_CREATE | MMIO_READWRITE, true);
    if (!file.handle)
        return E_FAIL;
    if (BeginRiffForm(file.handle, &file.riff, mmioFOURCC('W', 'A', 'V', 'E')) != MMSYSERR_NOERROR)
        return E_FAIL;
    BYTE fmt[40] = {};
    LONG size = 16;
    const uint32_t rate = format.nSamplesPerSec;
    // Six interleaved channels take the extensible format, which has room for the speaker mask. A
    // block is 6 * 2 = 12 bytes, so 48000 Hz gives 576000 bytes per second.
    if (format.nChannels == 6 && !m_perChannel) {
        size = 40;
        PutU16(fmt, WAVE_FORMAT_EXTENSIBLE);
        PutU16(fmt + 2, 6);
        PutU32(fmt + 4, rate);
        PutU32(fmt + 8, rate * 12);
        PutU16(fmt + 12, 12);
        PutU16(fmt + 14, 16);
        // The extension length counts what follows the first 18 bytes of the format: 40 - 18 = 22.
        PutU16(fmt + 16, 22);
        PutU16(fmt + 18, 16);
        PutU32(fmt + 20, kChannelMask51);
        std::memcpy(fmt + 24, kSubtypePcm, 16);
    } else {
        const uint32_t channels = m_perChannel ? 1 : static_cast<uint32_t>(m_channels);
        PutU16(fmt, WAVE_FORMAT_PCM);
        PutU16(fmt + 2, channels);
        PutU32(fmt + 4, rate);
        PutU32(fmt + 8, rate * channels * 2);
        PutU16(fmt + 12, channels * 2);
        PutU16(fmt + 14, 16);
    }
    if (WriteChunk(file.handle, mmioFOURCC('f', 'm', 't', ' '), fmt, size) != MMSYSERR_NOERROR)
        return E_FAIL;
    // The data chunk stays open inside the RIFF form; its size is unknown until CloseWaveFile
    // ascends out of it.
    if (BeginChunk(file.handle, &file.data, mmioFOURCC('d', 'a', 't', 'a')) != MMSYSERR_NOERROR)
        return E_FAIL;
    return S_OK;
}

HRESULT CWAVExport::InitWriter(const char* path, const BITMAPINFOHEADER*, int64_t, const WAVEFORMATEX* audioFormat,
                               uint32_t flags)
{
    if (!audioFormat)
        return E_FAIL;
    if (audioFormat->wBitsPerSample != 16)
        return E_INVALIDARG;
    const int channels = audioFormat->nChannels;
    if (channels != 1 && channels != 2 && channels != 6)
        return E_INVALIDARG;
    // The format is judged before this exit, so a measuring pass learns of an unsupported one
    // without a path and without touching the disk.
    if (flags & WRITER_FLAG_MEASURING)
        return S_OK;
    if (!m_files.empty() || !path || !*path)
        return E_FAIL;
    // The header describes the module's channels: buffers of another layout
    // would make it lie about the data behind it.
    if (channels != m_channels)
        return E_INVALIDARG;
    m_dataBytes = 0;
    if (!m_perChannel) {
        m_files.push_back({path});
    } else {
        const std::string base = WithoutWavExtension(path);
        for (int n = 1; n <= channels; ++n)
            m_files.push_back({base + "_" + std::to_string(n) + ".wav"});
    }
    for (OutputFile& file : m_files)
        if (FAILED(OpenWaveFile(file, *audioFormat)))
            return E_FAIL; // what was written stays on disk
    return S_OK;
}

HRESULT CWAVExport::CloseWaveFile(OutputFile& file)
{
    if (!file.handle)
        return S_OK;
    // The data chunk lies inside the RIFF form and must be left first; each ascent writes the
    // final size into the chunk's header. On failure the handle stays set and CloseWriter closes
    // it.
    if (mmioAscend(file.handle, &file.data, 0) != MMSYSERR_NOERROR ||
        mmioAscend(file.handle, &file.riff, 0) != MMSYSERR_NOERROR)
        return E_FAIL;
    CloseFile(file.handle);
    file.handle = nullptr;
    return S_OK;
}

// Goes on to the remaining files after one fails and then answers E_FAIL. With no files it does
// nothing and returns S_OK, so a second call changes nothing.
HRESULT CWAVExport::CloseWriter()
{
    HRESULT result = S_OK;
    for (OutputFile& file : m_files) {
        if (FAILED(CloseWaveFile(file))) {
            CloseFile(file.handle);
            result = E_FAIL;
        }
        // Companion files the program made of a channel file while it was
        // written go; a sample project the user kept under that name stays.
        if (m_perChannel)
            for (int i = 0; i < 2; ++i)
                if (!file.sideFilesExisted[i])
                    RemoveFile(SideFileName(file.path, i).c_str(), false);
    }
    m_files.clear();
    return result;
}

HRESULT CWAVExport::WriteVideoFrame(uint32_t, int64_t, const BITMAPINFOHEADER*, uint32_t*, uint32_t) { return S_OK; }

// Samples are appended in the order of the calls; the time format and start position are ignored,
// so a gap between buffers is not filled with silence.
HRESULT CWAVExport::WriteAudioBuffer(uint32_t, int64_t, const void* samples, uint32_t sampleFrames, uint32_t* written,
                                     uint32_t flags)
{
    if (written)
        *written = 0;
    if (flags & WRITER_FLAG_MEASURING)
        return S_OK;
    if (m_files.empty() || !samples)
        return E_FAIL;
    // Bytes for one file: 1000 stereo frames make 4000 in the interleaved file but 2000 in each
    // mono file. The 64-bit factor keeps the product from wrapping.
    const uint64_t fileBytes = static_cast<uint64_t>(sampleFrames) * (m_perChannel ? 1 : m_channels) * 2;
    // The 32-bit RIFF size counts every byte after its own field: the header
    // up to the samples (longer with the extensible format chunk) and the
    // samples themselves.
    const OutputFile& first = m_files.front();
    // With the 16-byte format chunk the samples start at offset 44 and the form's data at 8, which
    // leaves 4294967295 - 36 = 4294967259 bytes. The first file stands for all, as they have equal
    // headers and lengths.
    if (m_dataBytes + fileBytes > 0xFFFFFFFFull - (first.data.dwDataOffset - first.riff.dwDataOffset)) {
        LogPrintf(1, "CWAVExport::WriteAudioBuffer: ERROR %s would pass the 4 GiB a wave file can hold",
                  m_files.front().path.c_str());
        return E_FAIL;
    }
    HRESULT result = S_OK;
    if (!m_perChannel) {
        OutputFile& file = m_files.front();
        if (WriteToFile(file.handle, samples, static_cast<LONG>(fileBytes), file.path.c_str(), true) !=
            static_cast<LONG>(fileBytes))
            result = E_FAIL;
    } else {
        m_scratch.resize(sampleFrames);
        const auto* in = static_cast<const int16_t*>(samples);
        for (size_t c = 0; c < m_files.size(); ++c) {
            // Picks one channel out of the interleaved buffer: with two files, frame 3 of the
            // second channel is in[3 * 2 + 1], that is in[7].
            for (uint32_t i = 0; i < sampleFrames; ++i)
                m_scratch[i] = in[static_cast<size_t>(i) * m_files.size() + c];
            OutputFile& file = m_files[c];
            if (WriteToFile(file.handle, m_scratch.data(), static_cast<LONG>(fileBytes), file.path.c_str(), true) !=
                static_cast<LONG>(fileBytes))
                result = E_FAIL;
        }
    }
    m_dataBytes += fileBytes;
    if (written)
        *written = static_cast<uint32_t>(fileBytes * (m_perChannel ? m_files.size() : 1));
    return result;
}

HRESULT CWAVExport::WriteProprietaryData(uint32_t, int64_t, const void*, uint32_t, uint32_t) { return E_NOTIMPL; }

HRESULT CWAVExport::PreviewFile() { return S_OK; }

HRESULT CWAVExport::GetStatus(void* buffer, uint64_t* size, int32_t)
{
    if (!size)
        return E_POINTER;
    if (!buffer) {
        *size = kBlobSize;
        return S_OK;
    }
    if (*size != kBlobSize)
        return E_INVALIDARG;
    const uint32_t blob[3] = {static_cast<uint32_t>(m_channels), static_cast<uint32_t>(m_sampleRate),
                              m_perChannel ? 1u : 0u};
    std::memcpy(buffer, blob, kBlobSize);
    return S_OK;
}

// The values are checked in a local copy, so a refused preset changes nothing. It belongs before
// InitWriter, since the open files are laid out by these members.
HRESULT CWAVExport::SetStatus(const void* buffer, uint64_t size, uint32_t)
{
    if (!buffer || size != kBlobSize)
        return E_FAIL;
    uint32_t blob[3];
    std::memcpy(blob, buffer, kBlobSize);
    // A stored preset is outside input: its format must be one this module writes.
    if (!IsWritableFormat(blob[0], blob[1]))
        return E_INVALIDARG;
    m_channels = static_cast<int32_t>(blob[0]);
    m_sampleRate = static_cast<int32_t>(blob[1]);
    m_perChannel = blob[2] != 0;
    return S_OK;
}

HRESULT CWAVExport::SetStatusContext(const StatusContext*) { return E_NOTIMPL; }
HRESULT CWAVExport::DoWithSettings(SettingValue*, uint32_t) { return E_NOTIMPL; }
HRESULT CWAVExport::ShowSettingsDialog(HWND, void*, uint32_t, uint32_t) { return E_NOTIMPL; }
