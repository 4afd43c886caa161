// The timing analysis of the capture-to-exporter proxy: it times the video
// frames and audio buffers as they arrive on the performance counter,
// measures both rates, the start offset between the two streams and their
// drift, and recommends how many video frames to repeat or drop so that the
// written file keeps lip sync.
#pragma once

#include <cstdint>

class CCaptureTimer {
public:
    static constexpr int32_t kModeOff = 0, kModeNormal = 1, kModeStartOffset = 3;

    virtual ~CCaptureTimer() = default;

    void SetTraceLevel(int32_t level, int32_t offset)
    {
        m_traceLevel = level;
        m_traceOffset = offset;
    }
    void Init(double frameRate, int32_t sampleRate, int32_t thresholdFrames, int32_t mode);
    void OnVideoFrame(int64_t frame);
    void OnAudioBuffer(int64_t position, int32_t count);

    // The measured rate when there is one, else the nominal one.
    double GetFrameRate() const;
    double GetSampleRate() const;
    double GetStretchFactor() const;

    void AddInsertedFrames(int64_t frames);
    int64_t GetCorrectionFrames() const;
    int64_t GetStartOffsetFrames() const;
    // Frames to insert (positive) or drop (negative) now; lastAudioSample is
    // the last sample received.
    int32_t RecommendVideoCorrection(uint32_t lastAudioSample);
    // How far the video, played at its nominal rate, runs ahead of the
    // audio, in audio samples.
    int32_t CalcTimerAsync(uint32_t lastAudioSample, double* seconds = nullptr) const;

    int64_t VideoFramesCounted() const { return m_videoFramesCounted; }
    int32_t VideoCorrection() const { return m_videoCorrection; }

private:
    void CalcStartOffset();
    static int64_t Now();

    int32_t m_traceLevel = 0, m_traceOffset = -1;
    int32_t m_mode = kModeOff;
    int32_t m_videoCorrection = 0;
    int32_t m_startOffsetCorrection = 0;
    int32_t m_startCorrectionApplied = 0; // the part of the video correction from the start offset

    int64_t m_frequency = 0;

    int64_t m_oneMinuteVideo = 0;
    int32_t m_videoStarted = 0; // frames up to the one last timed after a gap
    int64_t m_firstVideoTime = 0, m_currentVideoTime = 0, m_previousVideoTime = 0;
    int64_t m_lastVideoFrame = -1;
    int64_t m_videoFramesCounted = 0;
    int64_t m_videoTicks = 0, m_videoIntervals = 0;

    int64_t m_oneMinuteAudio = 0;
    int32_t m_firstAudioCount = 0;
    int64_t m_firstAudioTime = 0, m_currentAudioTime = 0, m_previousAudioTime = 0;
    int64_t m_lastAudioSample = -1;
    int64_t m_audioSamplesReceived = 0;
    int64_t m_audioTicks = 0, m_audioSamplesTimed = 0;

    double m_nominalFrameRate = 0;
    int32_t m_nominalSampleRate = 0;
    double m_samplesPerFrame = 0;
    int32_t m_driftThreshold = 0;
    double m_measuredFrameRate = -1.0, m_measuredSampleRate = -1.0;
};
