// The overview file (".H0") beside a file being recorded: for every block
// of 128 sample frames one 16-bit peak per channel, the layout of a wave
// file's peak file, so that the recording's waveform can be drawn at once.
#pragma once

#include "platform/media/WaveFormat.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

class CSubFileWriter {
public:
    static constexpr int32_t BLOCK_FRAMES = 128;
    static constexpr uint64_t COUNTED_LENGTH = ~uint64_t(0);

    CSubFileWriter() = default;
    ~CSubFileWriter();
    CSubFileWriter(const CSubFileWriter&) = delete;
    CSubFileWriter& operator=(const CSubFileWriter&) = delete;

    // Opens the overview file for `path` (its extension replaced by ".H0"),
    // closing one still open without correcting its length. 0, or E_FAIL.
    HRESULT OpenSubFile(const char* path);
    // 16-bit PCM of 1 to 8 channels; below 0 for anything else.
    HRESULT NotifyWaveFormatEx(const WAVEFORMATEX* format);
    // Interleaved 16-bit samples; below 0 for no data, a negative count, no
    // open file or a failed write.
    HRESULT WriteSamples(const void* samples, int64_t bytes);
    // Writes the partial last block and cuts the file to the blocks of
    // `lengthSamples` frames (COUNTED_LENGTH: the frames written).
    HRESULT CloseSubFile(uint64_t lengthSamples = COUNTED_LENGTH);

    const std::string& Path() const { return m_path; }

private:
    bool WriteBlocks(const int16_t* frames, int64_t count);

    HANDLE m_file = INVALID_HANDLE_VALUE;
    std::string m_path;
    int m_channels = 0;
    std::vector<int16_t> m_partial; // frames of an unfinished block
    uint64_t m_frames = 0;
};
