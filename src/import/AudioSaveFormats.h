// The audio file formats the program saves with their names and
// extensions, the streaming writer of 16-bit stereo sound into a WAVE file
// (or an export sink) with its peak file beside it, and the list of the
// folders the audio file choosers used last.
#pragma once

#include "platform/mmio/Mmio.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- formats ----

enum AudioFormatKind : int32_t {
    AUDIO_FORMAT_WAVE = 0,
    AUDIO_FORMAT_MP3 = 1,
    AUDIO_FORMAT_MPEG = 2,
    AUDIO_FORMAT_WMA = 3,
    AUDIO_FORMAT_REAL = 4,
    AUDIO_FORMAT_OGG = 6,
    AUDIO_FORMAT_AIFF = 8,
};

// Kinds outside the table are "Wave" with ".WAV".
const char* GetAudioFormatExtension(int32_t kind);
const char* GetAudioFormatName(int32_t kind);
// Wave and MP3 are described by their quality.
bool HasQualityDescription(int32_t kind);
// The save dialog's file-type index (1-based) as a format kind.
int32_t GetChosenAudioFormat(int fileTypeIndex);
// The format panel's information line: the name (or the encoder's display
// name when one is given and not empty), two blanks and the quality text.
std::string FormatAudioFormatInfo(int32_t kind, const char* encoderName);

// ---- the streaming wave writer ----

// Where the writer hands its frames instead of a WAVE file (an exporter).
class IAudioFrameSink {
public:
    virtual ~IAudioFrameSink() = default;
    // Writes `bytes` bytes of 4-byte frames at frame `position`; the bytes taken.
    virtual int64_t WriteAt(int64_t position, const void* data, int64_t bytes) = 0;
};

class CBaseWave {
public:
    virtual ~CBaseWave() = default;
    virtual void Write(int32_t frameCount, const int16_t* frames) = 0;
};

// Streams 16-bit stereo frames at 44100 Hz into a WAVE file (or the sink)
// through a 65536-byte buffer; with peaks, the ".H0" file beside it gets the
// left and right peak of every 128 frames. The sizes of the WAVE file are
// fixed when the writer goes. A writer that could not create a file or
// write a chunk says so in its status and writes nothing more.
class CFormatSave : public CBaseWave {
public:
    static constexpr uint32_t STATUS_OK = 0;
    static constexpr uint32_t STATUS_FAILED = 512;
    static constexpr int32_t BUFFER_FRAMES = 16384;
    static constexpr int32_t PEAK_BLOCK_FRAMES = 128;

    CFormatSave(IAudioFrameSink* sink, int reserved, const char* path, bool withPeaks);
    ~CFormatSave() override;
    CFormatSave(const CFormatSave&) = delete;
    CFormatSave& operator=(const CFormatSave&) = delete;

    void Write(int32_t frameCount, const int16_t* frames) override;

    uint32_t Status() const { return m_status; }
    int32_t BufferedFrames() const { return m_buffered; }
    uint32_t TotalFrames() const { return m_totalFrames; }
    uint32_t TotalBytes() const { return m_totalBytes; }

private:
    void Flush();
    void WritePeaks(const int16_t* frames, int32_t count);

    uint32_t m_status = STATUS_OK;
    IAudioFrameSink* m_sink;
    HMMIO m_file = nullptr;
    MMCKINFO m_riff{};
    MMCKINFO m_data{};
    bool m_dataOpen = false;
    HMMIO m_peaks = nullptr;
    int16_t* m_buffer = nullptr;
    int32_t m_buffered = 0;
    uint32_t m_totalFrames = 0;
    uint32_t m_totalBytes = 0;
};

// The two peaks of a block of 16-bit stereo frames, as an overview keeps
// them: the larger of the maximum and the negated minimum, -32768 counting
// as 32767.
void ComputeStereoPeaks(const int16_t* frames, int32_t count, int16_t peaks[2]);
// The same for interleaved frames of any channel count: one peak each.
void ComputeChannelPeaks(const int16_t* frames, int32_t count, int channels, int16_t* peaks);

// ---- recent folders ----

constexpr size_t RECENT_FOLDER_COUNT = 16;
// Puts the folder of `path` (a "db::" entry whole) at the front of the
// list, moving an entry that names it already (ignoring case).
void AddRecentFolder(const char* path);
const std::vector<std::string>& GetRecentFolders();
void ClearRecentFolders();
// Hands every non-empty entry with its list index to `add` (a combo box
// filler: the text and the item data).
void FillRecentFolderList(void (*add)(void* context, const char* folder, int index), void* context);
