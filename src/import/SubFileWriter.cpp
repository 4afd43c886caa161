#include "import/SubFileWriter.h"

#include "core/PathNames.h"
#include "import/AudioSaveFormats.h"
#include "platform/mmio/Files.h"
#include "platform/win32/Errors.h"

#include <algorithm>

CSubFileWriter::~CSubFileWriter()
{
    if (m_file != INVALID_HANDLE_VALUE)
        CloseHandle(m_file);
}

HRESULT CSubFileWriter::OpenSubFile(const char* path)
{
    if (m_file != INVALID_HANDLE_VALUE)
        CloseHandle(m_file);
    m_partial.clear();
    m_frames = 0;
    m_path = path ? SetFileExtensionString(path, ".H0") : std::string();
    m_file = m_path.empty() ? INVALID_HANDLE_VALUE
                            : CreateFile(m_path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                         CREATE_ALWAYS, 0, nullptr);
    return m_file != INVALID_HANDLE_VALUE ? S_OK : E_FAIL;
}

HRESULT CSubFileWriter::NotifyWaveFormatEx(const WAVEFORMATEX* format)
{
    if (!format || format->wFormatTag != WAVE_FORMAT_PCM || format->wBitsPerSample != 16 || format->nChannels < 1 ||
        format->nChannels > 8)
        return E_FAIL;
    m_channels = format->nChannels;
    m_partial.clear();
    return S_OK;
}

bool CSubFileWriter::WriteBlocks(const int16_t* frames, int64_t count)
{
    std::vector<int16_t> peaks;
    peaks.reserve(size_t((count + BLOCK_FRAMES - 1) / BLOCK_FRAMES) * size_t(m_channels));
    for (int64_t start = 0; start < count; start += BLOCK_FRAMES) {
        const int32_t n = int32_t(std::min<int64_t>(BLOCK_FRAMES, count - start));
        peaks.resize(peaks.size() + size_t(m_channels));
        ComputeChannelPeaks(frames + start * m_channels, n, m_channels, peaks.data() + peaks.size() - m_channels);
    }
    const DWORD bytes = DWORD(peaks.size() * sizeof(int16_t));
    DWORD done = 0;
    return WriteFile(m_file, peaks.data(), bytes, &done, nullptr) && done == bytes;
}

HRESULT CSubFileWriter::WriteSamples(const void* samples, int64_t bytes)
{
    if (!samples || bytes < 0 || m_file == INVALID_HANDLE_VALUE || m_channels == 0)
        return E_FAIL;
    const auto* in = static_cast<const int16_t*>(samples);
    int64_t frames = bytes / (2 * m_channels);
    m_frames += uint64_t(frames);
    // Fill the unfinished block first; whole blocks go straight out.
    if (!m_partial.empty()) {
        const int64_t take = std::min<int64_t>(frames, BLOCK_FRAMES - int64_t(m_partial.size()) / m_channels);
        m_partial.insert(m_partial.end(), in, in + take * m_channels);
        in += take * m_channels;
        frames -= take;
        if (int64_t(m_partial.size()) / m_channels < BLOCK_FRAMES)
            return S_OK;
        const bool ok = WriteBlocks(m_partial.data(), BLOCK_FRAMES);
        m_partial.clear();
        if (!ok)
            return E_FAIL;
    }
    const int64_t whole = frames / BLOCK_FRAMES * BLOCK_FRAMES;
    if (whole > 0 && !WriteBlocks(in, whole))
        return E_FAIL;
    m_partial.assign(in + whole * m_channels, in + frames * m_channels);
    return S_OK;
}

HRESULT CSubFileWriter::CloseSubFile(uint64_t lengthSamples)
{
    if (m_file == INVALID_HANDLE_VALUE)
        return E_FAIL;
    bool ok = true;
    if (!m_partial.empty())
        ok = WriteBlocks(m_partial.data(), int64_t(m_partial.size()) / m_channels);
    m_partial.clear();
    const uint64_t frames = lengthSamples == COUNTED_LENGTH ? m_frames : lengthSamples;
    const uint64_t blocks = (frames + BLOCK_FRAMES - 1) / BLOCK_FRAMES;
    LARGE_INTEGER end{};
    end.QuadPart = LONGLONG(blocks * uint64_t(m_channels) * 2);
    LARGE_INTEGER size{};
    // A length shorter than what was written cuts the overview back.
    if (ok && GetFileSizeEx(m_file, &size) && size.QuadPart > end.QuadPart)
        ok = SetFilePointerEx(m_file, end, nullptr, FILE_BEGIN) && SetEndOfFile(m_file);
    CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
    return ok ? S_OK : E_FAIL;
}
