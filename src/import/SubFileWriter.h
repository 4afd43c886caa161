// The overview file (".H0") beside a wave file being recorded: for every
// complete block of 128 sample frames one 16-bit peak per channel, the
// layout of a wave sample's peak file, so that the recording's waveform can
// be drawn at once. It also reports each block's levels to a status sink
// for the level meters. The capture graph's audio filter and the ZQV
// writer feed it 16-bit audio; it lives inside its owner.
#pragma once

#include "platform/dshow/MediaTypes.h"
#include "platform/media/WaveFormat.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <cstdio>
#include <string>

class IZQUserInterfaceCallback;

// The levels of one block as the status sink receives them.
struct SubFileLevels {
    int32_t size = 12;
    int32_t left = 0;
    int32_t right = 0; // the left peak again for mono
};
static_assert(sizeof(SubFileLevels) == 12);

class CSubFileWriter {
public:
    static constexpr int32_t BLOCK_FRAMES = 128;
    // The sink's notification code of a block's levels.
    static constexpr uint32_t LEVELS_NOTIFICATION = 1019;
    // CloseSubFile: take the length from the wave file beside the overview.
    static constexpr int64_t LENGTH_FROM_WAVE = -1;

    CSubFileWriter() { Reset(); }
    ~CSubFileWriter();
    CSubFileWriter(const CSubFileWriter&) = delete;
    CSubFileWriter& operator=(const CSubFileWriter&) = delete;

    // Creates the overview file for `path` (its extension replaced by
    // ".H0"); a file still open is closed without correcting its length.
    // A file that cannot be created leaves the writer without one (levels
    // are still reported). Always S_OK.
    HRESULT OpenSubFile(const char* path);
    // Cuts or grows the file to the complete blocks of `lengthSamples`
    // frames (LENGTH_FROM_WAVE: the wave file's length; when that is not
    // known the file stays as written). Always S_OK.
    HRESULT CloseSubFile(int64_t lengthSamples);
    // Interleaved 16-bit samples; a partial block waits for the next
    // buffer. E_POINTER for no data, E_INVALIDARG for a negative length.
    HRESULT ProcessSamples(int16_t* samples, int64_t bytes);
    HRESULT SetStatusSink(IZQUserInterfaceCallback* sink);
    // An audio type with a wave format sets the channel count.
    HRESULT SetMediaType(const AM_MEDIA_TYPE* type);
    HRESULT SetWaveFormat(const WAVEFORMATEX* format);
    // Buffers are zeroed after their peaks are taken (the recording keeps
    // silence while the meters still move).
    void SetSilence(bool silence) { m_silence = silence; }
    // The sample frames of the ".WAV" beside the overview file; false when
    // it is not a PCM or float wave or its channels differ from ours.
    bool GetFileLengthSamples(int64_t* frames) const;
    void Reset();

    const std::string& Path() const { return m_path; }
    int32_t Channels() const { return m_channels; }

private:
    void CloseBlock();

    FILE* m_file;
    std::string m_path;
    int32_t m_channels;
    int32_t m_count;
    int16_t m_maxLeft, m_maxRight;
    int16_t m_minLeft, m_minRight;
    IZQUserInterfaceCallback* m_sink;
    bool m_silence;
};
