// The raw frames of a DV file (an AVI file or a plain DV stream) for
// playout: each DV frame as it is stored and the file's 16-bit stereo
// sound as bytes, both by time, read forward and seeking only where the
// caller jumps. The video and the sound have a reader each, so reading
// one does not disturb the other. The probing of the file is bounded.
#pragma once

#include "platform/dshow/DShow.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDvAviReader {
public:
    CDvAviReader();
    ~CDvAviReader();
    CDvAviReader(const CDvAviReader&) = delete;
    CDvAviReader& operator=(const CDvAviReader&) = delete;

    // False when the file cannot be read; a file without DV video or
    // without 16-bit stereo sound still opens, without that stream.
    bool Open(const char* path);
    void Close();

    bool HasVideo() const;
    bool HasSound() const;
    double FrameDurationMs() const { return m_frameDurationMs; }
    int SampleRate() const { return m_sampleRate; }
    // The stored size of the first frame; 0 without video.
    LONG VideoFrameBytes() const { return m_frameBytes; }
    // Of the longer stream.
    double LengthMs() const { return m_lengthMs; }

    // The frame shown at that time; false past the end or when nothing is read.
    bool ReadFrame(double ms, std::vector<BYTE>& frame);
    // `bytes` of sound from that sample frame on; false when none was read.
    // A shorter answer is padded with silence.
    bool ReadSound(int64_t sampleFrame, size_t bytes, std::vector<BYTE>& sound);

private:
    struct Lane;
    std::unique_ptr<Lane> m_video, m_sound;
    double m_frameDurationMs = 40.0;
    int m_sampleRate = 48000;
    LONG m_frameBytes = 0;
    double m_lengthMs = 0;
};
