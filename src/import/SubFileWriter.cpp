/*
 * Folds incoming samples into a running maximum and minimum per channel and, at each 128th frame,
 * turns them into peaks that go to the file and to the status sink. The block state lives in
 * members, so a block may span several buffers. Opening and closing both end in Reset, which also
 * drops the sink, the channel count and the silence flag, so these have to be set after
 * OpenSubFile and before the first samples. Closing reopens the finished file by its path to fit
 * its length to the recording.
 */
#include "import/SubFileWriter.h"

#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "import/ProgressCallback.h"
#include "platform/mmio/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr GUID kSubFileAudioMajor = {0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID kSubFileWaveFormatType = {0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};

// The absolute peak of a block whose maximum is >= 0 and minimum <= 0;
// -32768 counts as 32767 so that every peak fits 16 bits.
int16_t SubFileBlockPeak(int16_t maximum, int16_t minimum)
{
    // Adding 1 before negating keeps the result in range: -32768 gives 32767, and a maximum of 3
    // with a minimum of -5 gives 4. A minimum of 0 gives -1, which the maximum, at least 0, always
    // beats.
    return std::max<int16_t>(maximum, int16_t(-(minimum + 1)));
}

} // namespace

CSubFileWriter::~CSubFileWriter()
{
    if (m_file) {
        TracePrintf(
            "%s(%ld) CSubFileWriter::~CSubFileWriter:  ERROR destroying subfile writer while %s still open - "
            "closing %s without length correction\n",
            __FILE__, long(__LINE__), m_path.c_str(), m_path.c_str());
        std::fclose(m_file);
    }
}

// Only forgets the file and does not close it: the constructor calls this while m_file is still
// uninitialised. Callers close an open file first.
void CSubFileWriter::Reset()
{
    m_file = nullptr;
    m_path.clear();
    m_channels = 2;
    m_count = 0;
    m_maxLeft = m_maxRight = m_minLeft = m_minRight = 0;
    m_sink = nullptr;
    m_silence = false;
}

HRESULT CSubFileWriter::OpenSubFile(const char* path)
{
    if (m_file) {
        TracePrintf(
            "%s(%ld) CSubFileWriter::OpenSubFile:  ERROR opening %s while %s still open - closing %s without "
            "length correction\n",
            __FILE__, long(__LINE__), path ? path : "", m_path.c_str(), m_path.c_str());
        std::fclose(m_file);
    }
    Reset();
    if (path) {
        m_path = SetFileExtensionString(path, ".H0");
        m_file = std::fopen(ToNativePath(m_path.c_str()).c_str(), "wb");
    }
    return S_OK;
}

// The sink is kept as a plain pointer and not owned, so it must stay valid until Reset drops it.
// Null is refused and leaves the current sink in place.
HRESULT CSubFileWriter::SetStatusSink(IZQUserInterfaceCallback* sink)
{
    if (!sink)
        return E_POINTER;
    m_sink = sink;
    return S_OK;
}

HRESULT CSubFileWriter::SetMediaType(const AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    // The size is checked before the format bytes are read. Any other type is accepted too, but
    // leaves the channel count as it was.
    if (type->majortype == kSubFileAudioMajor && type->formattype == kSubFileWaveFormatType && type->pbFormat &&
        type->cbFormat >= WAVEFORMATEX_BYTES) {
        WAVEFORMATEX format{};
        ReadWaveFormatBytes(type->pbFormat, &format);
        m_channels = format.nChannels;
    }
    return S_OK;
}

HRESULT CSubFileWriter::SetWaveFormat(const WAVEFORMATEX* format)
{
    if (!format)
        return E_POINTER;
    // The audio type the capture filter would announce for this format.
    BYTE block[WAVEFORMATEX_BYTES];
    WriteWaveFormatBytes(*format, block);
    AM_MEDIA_TYPE type;
    type.majortype = kSubFileAudioMajor;
    type.subtype = {format->wFormatTag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    type.lSampleSize = format->nBlockAlign;
    type.formattype = kSubFileWaveFormatType;
    type.cbFormat = sizeof(block);
    // Pointing at a local block is enough, because SetMediaType reads it during the call and keeps
    // no pointer to it.
    type.pbFormat = block;
    return SetMediaType(&type);
}

void CSubFileWriter::CloseBlock()
{
    SubFileLevels levels;
    levels.left = SubFileBlockPeak(m_maxLeft, m_minLeft);
    levels.right = m_channels == 2 ? SubFileBlockPeak(m_maxRight, m_minRight) : levels.left;
    if (m_file) {
        const int16_t peaks[2] = {int16_t(levels.left), int16_t(levels.right)};
        std::fwrite(peaks, sizeof(int16_t), m_channels == 2 ? 2 : 1, m_file);
    }
    if (m_sink)
        m_sink->SetMode(LEVELS_NOTIFICATION, &levels, sizeof(levels));
    // Starting from 0 rather than from the first sample gives SubFileBlockPeak the signs it relies
    // on.
    m_maxLeft = m_maxRight = m_minLeft = m_minRight = 0;
    m_count = 0;
}

HRESULT CSubFileWriter::ProcessSamples(int16_t* samples, int64_t bytes)
{
    if (!samples)
        return E_POINTER;
    if (bytes < 0)
        return E_INVALIDARG;
    const bool stereo = m_channels == 2;
    // Bytes beyond the last whole frame are not measured: 1026 stereo bytes give 513, then 256
    // frames, which is two blocks. A channel count of 0 gives no frames instead of a division by
    // zero.
    const int64_t frames = m_channels > 0 && bytes / m_channels >= 2 ? bytes / m_channels / 2 : 0;
    const int16_t* at = samples;
    for (int64_t i = 0; i < frames; ++i) {
        const int16_t left = *at++;
        const int16_t right = stereo ? *at++ : 0;
        m_maxLeft = std::max(m_maxLeft, left);
        m_minLeft = std::min(m_minLeft, left);
        m_maxRight = std::max(m_maxRight, right);
        m_minRight = std::min(m_minRight, right);
        if (++m_count == BLOCK_FRAMES)
            CloseBlock();
    }
    // Runs after the loop, since the peaks need the original samples, and clears the caller's own
    // buffer.
    if (m_silence)
        std::memset(samples, 0, size_t(bytes));
    return S_OK;
}

bool CSubFileWriter::GetFileLengthSamples(int64_t* frames) const
{
    const std::string wave = SetFileExtensionString(m_path.c_str(), ".WAV");
    HMMIO file = OpenFile(wave.c_str(), MMIO_READ, false);
    if (!file)
        return false;
    bool known = false;
    MMCKINFO riff{}, chunk{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR) {
        chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
        std::vector<BYTE> fmt;
        if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR && chunk.cksize >= 16 &&
            chunk.cksize <= 4096) {
            // A 16-byte format chunk is shorter than the structure, so the buffer is padded with
            // zeros for ReadWaveFormatBytes.
            fmt.resize(std::max<size_t>(chunk.cksize, WAVEFORMATEX_BYTES));
            if (mmioRead(file, fmt.data(), LONG(chunk.cksize)) != LONG(chunk.cksize))
                fmt.clear();
            // Leaves the format chunk so that the search for the data chunk starts behind it.
            mmioAscend(file, &chunk, 0);
        }
        WAVEFORMATEX format{};
        if (!fmt.empty())
            ReadWaveFormatBytes(fmt.data(), &format);
        const WORD tag = fmt.empty() ? WAVE_FORMAT_UNKNOWN : StoredWaveTag(fmt.data(), fmt.size());
        chunk = MMCKINFO{};
        chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
        // At least 8 bits keeps the bytes per sample above 0 in the division below. With 16-bit
        // stereo, 176400 data bytes make 44100 frames.
        if ((tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT) && format.wBitsPerSample >= 8 &&
            format.nChannels > 0 && mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR &&
            chunk.cksize > 0) {
            if (format.nChannels != m_channels) {
                TracePrintf(
                    "%s(%ld) CSubFileWriter::GetFileLengthSamples:  ERROR wave file and subfile num channels "
                    "different (num channels wave = %ld, num channels subfile = %ld)\n",
                    __FILE__, long(__LINE__), long(format.nChannels), long(m_channels));
            } else {
                *frames = int64_t(chunk.cksize) / (format.wBitsPerSample / 8) / format.nChannels;
                known = true;
            }
        }
    }
    CloseFile(file);
    return known;
}

HRESULT CSubFileWriter::CloseSubFile(int64_t lengthSamples)
{
    if (!m_file) {
        Reset();
        return S_OK;
    }
    // Closing flushes the buffered peaks before the file is opened again to set its length.
    std::fclose(m_file);
    m_file = nullptr;
    int64_t frames = lengthSamples;
    // Needs m_path for the wave file's name, so Reset has to wait until the end.
    const bool known = lengthSamples != LENGTH_FROM_WAVE || GetFileLengthSamples(&frames);
    if (known && frames >= 0) {
        // For 1000 stereo frames this is 7 blocks of 2 peaks of 2 bytes, 28 bytes; the last 104
        // frames get no peak.
        const LONGLONG size = LONGLONG(frames / BLOCK_FRAMES) * m_channels * 2;
        if (HMMIO file = OpenFile(m_path.c_str(), MMIO_READWRITE, false)) {
            SetFileLength(file, size, m_path.c_str());
            if (file)
                CloseFile(file);
        }
    }
    Reset();
    return S_OK;
}
