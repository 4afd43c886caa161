// The program-wide stream player of the plain file preview: the sound of a
// compressed or streamed file decoded by the import's media reader straight into
// the audio engine's preview unit, and the filler that unit calls for it
// and for the Ogg preview. Also the tests that send a file this way.
#pragma once

#include "platform/com/Com.h"
#include "platform/media/WaveFormat.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

struct IZQBasicAudioReader;

// The extensions whose sound the system's decoders are asked for.
inline constexpr const char* DIRECTSHOW_AUDIO_EXTENSIONS = "MP3|WMA|WMV|ASF|MPG|MPA|M2A|M1A|WAV|AVI|QMP|MP2|AC3";

// ".mpg", ".asf", ".avi" or ".wmv", without case.
bool IsDirectShowVideoFile(const char* path);
// ".MP3", without case.
bool IsMp3File(const char* path);
// One whole entry of the decoders' audio list. A ".wma" file only when a
// decoder of its sound is at hand; otherwise the user is told (1728).
bool IsDirectShowAudioFile(const char* path);
// A file that opens and passes the video or the audio test.
bool IsDirectShowMediaFile(const char* path);
// The MP4 family, camcorder transport streams and AAC sound.
bool IsMp4FamilyFile(const char* path);

// Positions of the audio reader counted in sample frames (its only time format).
inline constexpr GUID TIME_FORMAT_SAMPLE_FRAMES = {
    0x7B785574, 0x8C82, 0x11CF, {0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6}};

// What the audio reader tells of its stream.
struct StreamInformation {
    WAVEFORMATEX format{};
    bool seekable = false;
    int64_t duration = 0; // in the time format in force; 0 when unknown
};

// The player's audio reader: a file's first sound stream decoded to PCM by
// the import's media decoders, read buffer by buffer into a sample buffer
// the caller owns.
class MultimediaStream {
public:
    MultimediaStream() = default;
    ~MultimediaStream();
    MultimediaStream(const MultimediaStream&) = delete;
    MultimediaStream& operator=(const MultimediaStream&) = delete;

    // Opens the stream anew (what was open goes). E_POINTER without a
    // path; E_FAIL when no decoder reads its sound.
    HRESULT BuildAudioStream(const char* path);
    // The stream built, its positions in the finest time format it has.
    HRESULT Open(const char* path);
    // 0 when the positions count in the format now; 1 when nothing is open
    // or the stream cannot count in it.
    int SetTimeFormat(const GUID& format);
    // False when nothing is open.
    bool GetStreamInfo(StreamInformation* out) const;
    // The buffer (size bytes, the caller's) that the next reads fill, in the
    // format given: 1 without a stream, without a buffer or for another
    // format than the stream's.
    int CreateAudioSample(DWORD size, void* buffer, const WAVEFORMATEX& format);
    // Decodes the next whole frames into the sample buffer and zeroes the
    // rest of it; *bytes the bytes decoded. 0, or 1 with *bytes 0 at the end
    // of the stream or when it cannot be read.
    int ReadSample(DWORD* bytes);
    // The next frame to read.
    int64_t Position() const { return m_position; }

private:
    void Release();

    IZQBasicAudioReader* m_reader = nullptr;
    WAVEFORMATEX m_format{};
    int64_t m_duration = 0; // frames
    bool m_seekable = false;
    bool m_unknownDuration = false;
    GUID m_timeFormat = TIME_FORMAT_SAMPLE_FRAMES;
    BYTE* m_buffer = nullptr;
    DWORD m_bufferSize = 0;
    int64_t m_position = 0;
};

// Closes the player before; opening the file that plays stops it and opens
// nothing. Otherwise opens the file and starts its sound, sending the
// play-state start; a video file's pictures go to the video monitor (it
// plays as sound when they cannot be read, and as pictures alone without
// sound). False when neither its sound (16-bit mono or stereo) nor its
// pictures can be read, or the output does not start.
bool OpenVideoStreamPlayer(const char* path);
// The transport's timer: a video's picture at the time its sound (or, without
// sound, the clock) has reached; past its last picture the player ends.
void VideoStreamTick();
// Stops the player's sound when it still plays (sending the play-state
// stop) and deletes the player.
void CloseVideoStreamPlayer();
// A player that plays; its sound running out ends it.
bool IsVideoStreamPlayerOpen();
// The file of the playing player, empty when none.
std::string GetVideoStreamPlayerPath();

// The filler of the preview units that play from a reader: kind 41 the Ogg
// preview's decoder, kind 42 the stream player, kind 104 the CD preview.
// The bytes decoded.
int32_t FillPreviewFromReader(int32_t kind, void* reader, void* buffer, int32_t bytes);
// The stream player's part of that: its sound's next bytes into the
// playback's buffer (the rest zeroed); at the end of its sound the player
// stops. The bytes decoded.
int32_t FillPlayerAudioBuffer(void* player, void* buffer, int32_t bytes);
