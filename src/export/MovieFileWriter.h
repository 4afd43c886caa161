// Writes a movie file through FFmpeg: packed 24-bit DIB frames and
// interleaved 16-bit audio in, encoded and multiplexed into a container
// out. Compressed frames that need no re-encoding (DV smart copy) go into
// the video stream as they are. The export modules of the program and of
// its module libraries write through it. Frames are converted on the
// caller's thread and encoded on the writer's own, in the order given, so
// the caller renders the next frame meanwhile; a failure there is answered
// by a later call or by Close.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/media/WaveFormat.h"
#include "platform/win32/Errors.h"

#include <cstdint>
#include <memory>
#include <string>

struct MovieFormat {
    const char* container = nullptr;  // libavformat muxer name ("avi", "dvd", "mp4" ...)
    const char* videoCodec = nullptr; // encoder name, null: no video stream
    const char* audioCodec = nullptr; // encoder name, null: no audio stream
    int32_t width = 0;
    int32_t height = 0;
    int32_t rateNumerator = 25; // frames per second as a fraction
    int32_t rateDenominator = 1;
    double aspectRatio = 4.0 / 3.0; // of the picture
    int64_t videoBitRate = 0;       // bits per second, 0: the encoder's default
    int64_t audioBitRate = 0;
    int64_t videoMaxRate = 0;    // bits per second, 0: none
    int64_t videoMinRate = 0;    // bits per second, 0: none
    int32_t videoBufferBits = 0; // the decoder's buffer, 0: the encoder's default
    int32_t videoQuantiser = 0;  // a fixed quantiser (2 finest to 31), 0: by the bit rate
    int64_t muxRate = 0;         // of a program stream, 0: the muxer's default
    int32_t muxPacketSize = 0;   // 0: the muxer's default
    int32_t gopSize = 0;         // 0: the encoder's default
    int32_t maxBFrames = -1;     // -1: the encoder's default
    // Every picture group decodes on its own, so a frame made a key frame
    // starts one that shows from that very frame.
    bool closedGops = false;
    bool interlacedBottomFirst = false;
    // Threads of the video encoder, 0: one per core. Encoders whose frames
    // are independent (DV) write the same bytes with any count.
    int32_t encoderThreads = 1;
};

class CMovieFileWriter {
public:
    CMovieFileWriter();
    ~CMovieFileWriter();
    CMovieFileWriter(const CMovieFileWriter&) = delete;
    CMovieFileWriter& operator=(const CMovieFileWriter&) = delete;

    // True when this FFmpeg has an encoder of that name.
    static bool HasEncoder(const char* name);

    // Opens the file: VID_E_EXP_VIDEO_CODEC or VID_E_EXP_AUDIO_CODEC when an
    // encoder is missing or refuses the format, E_FAIL for the file.
    HRESULT Open(const char* path, const MovieFormat& format, const WAVEFORMATEX* audio);
    bool IsOpen() const;
    // One frame: a packed DIB of 24 bits (bottom-up or top-down).
    // keyFrame: the frame is coded on its own and starts a picture group.
    HRESULT WriteFrame(const BITMAPINFOHEADER* frame, bool keyFrame = false);
    // One already compressed frame of the video stream (copied unchanged).
    HRESULT WriteCompressedFrame(const void* data, size_t size);
    // Interleaved 16-bit sample frames in the format given to Open.
    HRESULT WriteAudio(const void* samples, uint32_t sampleFrames);
    // Flushes the encoders and writes the trailer; never fails twice.
    HRESULT Close();

    int64_t FramesWritten() const;
    // Bytes the container has put out so far.
    int64_t BytesWritten() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
