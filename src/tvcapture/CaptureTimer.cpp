/*
 * Measures how fast video frames and audio buffers arrive on the performance counter and turns the
 * result into a number of frames to repeat or drop. Init has to run first, as it reads the counter
 * frequency and clears all counts. OnVideoFrame and OnAudioBuffer then add up counts and ticks,
 * and after a gap they take a new start time and recalculate the start offset.
 * RecommendVideoCorrection compares the received totals first and the measured rates second.
 * Frames reported through AddInsertedFrames enter the same totals, so a correction already made is
 * not recommended again.
 */
#include "tvcapture/CaptureTimer.h"

#include "core/Logger.h"
#include "platform/win32/Time.h"

#include <cmath>
#include <cstdlib>

namespace {

// The tick difference of two counter readings as the counter's low words give it.
int64_t LowWordTicks(int64_t current, int64_t previous)
{
    // The unsigned subtraction survives a wrap of the low word: from 0xFFFFFFF0 to 0x00000010 it
    // gives 0x20. It holds for gaps shorter than 2^32 ticks.
    return int64_t(uint32_t(uint32_t(current) - uint32_t(previous)));
}

// The rate of count units over ticks, or -1 while one of them is missing.
double RateOver(int64_t count, int64_t ticks, int64_t frequency)
{
    if (count < 1 || ticks < 1 || frequency < 1)
        return -1.0;
    // 25 intervals over 10,000,000 ticks at 10,000,000 ticks per second give 25.0.
    return double(count) / double(ticks) * double(frequency);
}

} // namespace

int64_t CCaptureTimer::Now()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

void CCaptureTimer::Init(double frameRate, int32_t sampleRate, int32_t thresholdFrames, int32_t mode)
{
    LARGE_INTEGER frequency{};
    // A frequency of 0 switches the measuring off: RateOver then answers -1 and CalcStartOffset
    // returns early.
    m_frequency = QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
    m_videoStarted = 0;
    m_firstVideoTime = m_currentVideoTime = m_previousVideoTime = 0;
    // -1 sends the first frame into the restart branch of OnVideoFrame, even when its number is 0.
    m_lastVideoFrame = -1;
    m_videoFramesCounted = m_videoTicks = m_videoIntervals = 0;
    m_firstAudioCount = 0;
    m_firstAudioTime = m_currentAudioTime = m_previousAudioTime = 0;
    m_lastAudioSample = -1;
    m_audioSamplesReceived = m_audioTicks = m_audioSamplesTimed = 0;
    m_measuredFrameRate = m_measuredSampleRate = -1.0;
    m_nominalFrameRate = frameRate;
    m_nominalSampleRate = sampleRate;
    m_samplesPerFrame = frameRate > 0 ? sampleRate / frameRate : 0;
    // At 48000 samples and 25 frames per second a frame lasts 1920 samples, so a threshold of 2
    // frames becomes 3840 samples. The sign of the threshold does not matter.
    m_driftThreshold = int32_t(m_samplesPerFrame * std::abs(thresholdFrames));
    m_oneMinuteVideo = int64_t(frameRate * 60.0);
    m_oneMinuteAudio = int64_t(sampleRate) * 60;
    m_mode = (mode == kModeNormal || mode == kModeStartOffset) ? mode : kModeOff;
    // Without both nominal rates there is no valid frame length in samples to divide by, so
    // RecommendVideoCorrection must stay off.
    if (frameRate <= 0 || sampleRate <= 0)
        m_mode = kModeOff;
    m_videoCorrection = m_startOffsetCorrection = m_startCorrectionApplied = 0;
}

void CCaptureTimer::OnVideoFrame(int64_t frame)
{
    // Only a direct successor adds an interval. A gap counted as one interval would make the
    // measured rate too low.
    if (m_lastVideoFrame >= 0 && frame == m_lastVideoFrame + 1) {
        m_currentVideoTime = Now();
        m_videoTicks += LowWordTicks(m_currentVideoTime, m_previousVideoTime);
        ++m_videoIntervals;
        m_previousVideoTime = m_currentVideoTime;
        m_measuredFrameRate = RateOver(m_videoIntervals, m_videoTicks, m_frequency);
    } else {
        // The frames since the stream began end now: a frame after a gap
        // tells the same start as the first one did.
        m_firstVideoTime = m_previousVideoTime = Now();
        m_videoStarted = int32_t(frame + 1);
        CalcStartOffset();
    }
    m_lastVideoFrame = frame;
    ++m_videoFramesCounted;
}

void CCaptureTimer::OnAudioBuffer(int64_t position, int32_t count)
{
    if (m_lastAudioSample >= 0 && position == m_lastAudioSample + 1) {
        m_currentAudioTime = Now();
        m_audioTicks += LowWordTicks(m_currentAudioTime, m_previousAudioTime);
        // The whole buffer is credited to the time since the previous one, the time in which its
        // samples came in.
        m_audioSamplesTimed += count;
        m_previousAudioTime = m_currentAudioTime;
        m_measuredSampleRate = RateOver(m_audioSamplesTimed, m_audioTicks, m_frequency);
    } else {
        m_firstAudioTime = m_previousAudioTime = Now();
        m_firstAudioCount = int32_t(position + count); // likewise the samples since the stream began
        CalcStartOffset();
    }
    m_lastAudioSample = position + count - 1;
    m_audioSamplesReceived += count;
}

void CCaptureTimer::CalcStartOffset()
{
    // Either stream may start first. The call made by the earlier one ends here, and the other
    // one's call does the calculation.
    if (m_firstAudioCount < 1 || m_videoStarted < 1 || m_frequency < 1)
        return;
    const double frequency = double(m_frequency);
    // The start of the first video frame minus the start of the first audio buffer.
    const double offset = (m_firstVideoTime / frequency - m_videoStarted / m_nominalFrameRate) -
                          (m_firstAudioTime / frequency - double(m_firstAudioCount) / m_nominalSampleRate);
    // Video that starts 0.04 s after the audio gives -1920 samples at 48000. In start-offset mode
    // this is kept apart as +1920, which GetStartOffsetFrames reports as 1 frame at 25 frames per
    // second.
    const auto correction = int32_t(-(m_nominalSampleRate * offset));
    if (m_traceOffset >= 0)
        LogPrintf(m_traceLevel, "Calc start offset: video-audio=%.4fvf, correction=%das", offset, correction);
    if (m_mode == kModeStartOffset) {
        m_startOffsetCorrection = -correction;
    } else {
        // A new measurement replaces the last one rather than adding to it.
        m_videoCorrection += correction - m_startCorrectionApplied;
        m_startCorrectionApplied = correction;
    }
}

double CCaptureTimer::GetFrameRate() const
{
    return m_measuredFrameRate > 0 ? m_measuredFrameRate : m_nominalFrameRate;
}

double CCaptureTimer::GetSampleRate() const
{
    return m_measuredSampleRate > 0 ? m_measuredSampleRate : double(m_nominalSampleRate);
}

double CCaptureTimer::GetStretchFactor() const
{
    return m_nominalSampleRate > 0 ? m_measuredSampleRate / m_nominalSampleRate : 1.0;
}

void CCaptureTimer::AddInsertedFrames(int64_t frames)
{
    // Two frames of 1920 samples add 3840 to the correction and 2 to the frame count; a negative
    // number takes both back.
    m_videoCorrection = int32_t(double(frames) * m_samplesPerFrame + m_videoCorrection);
    m_videoFramesCounted += frames;
}

int64_t CCaptureTimer::GetCorrectionFrames() const
{
    return m_samplesPerFrame > 0 ? int64_t(m_videoCorrection / m_samplesPerFrame) : 0;
}

int64_t CCaptureTimer::GetStartOffsetFrames() const
{
    return m_samplesPerFrame > 0 ? int64_t(m_startOffsetCorrection / m_samplesPerFrame) : 0;
}

int32_t CCaptureTimer::RecommendVideoCorrection(uint32_t lastAudioSample)
{
    if (m_mode != kModeNormal && m_mode != kModeStartOffset)
        return 0;
    const double diff = double(int32_t(uint32_t(m_audioSamplesReceived))) -
                        double(m_videoFramesCounted) * m_samplesPerFrame;
    // Surplus audio asks for more video. With 100 frames counted and 196000 samples received, the
    // surplus over 100 * 1920 is 4000, which passes a threshold of 3840 and recommends 2 frames.
    if (std::abs(int64_t(diff)) > m_driftThreshold) {
        const auto result = int32_t(diff / m_samplesPerFrame);
        if (m_traceOffset >= 0)
            LogPrintf(m_traceLevel, "VideoCorr: (buffer) audio in=%.2f, video in=%d, diff=%.2f -> recommend corr=%d",
                      double(m_audioSamplesReceived) / m_samplesPerFrame, int(m_videoFramesCounted), diff, result);
        return result;
    }
    // The measured rates are used only after a minute's worth of frame intervals, 1500 at 25
    // frames per second.
    if (m_videoIntervals < m_oneMinuteVideo)
        return 0;
    double seconds = 0;
    const int32_t async = CalcTimerAsync(lastAudioSample, &seconds);
    // The sign turns round here: video that runs ahead must lose frames.
    const double frames = -async / m_samplesPerFrame;
    int32_t result = 0;
    // The 0.2 is taken off towards zero before truncation, so a drift of 1.1 frames recommends
    // nothing and one of 1.3 recommends 1.
    if (frames < 0)
        result = int32_t(frames + 0.2);
    else if (frames > 0)
        result = int32_t(frames - 0.2);
    if (result != 0 && m_traceOffset >= 0)
        LogPrintf(m_traceLevel,
                  "VideoCorr: (timer) t=%.4fs, fr=%.4f, sr=%.4f, corr=%d, async=%d, vsync=%.3f -> recommend corr=%d",
                  seconds, m_measuredFrameRate, m_measuredSampleRate, m_videoCorrection, async, frames, result);
    return result;
}

int32_t CCaptureTimer::CalcTimerAsync(uint32_t lastAudioSample, double* seconds) const
{
    if (m_nominalFrameRate <= 0 || m_nominalSampleRate <= 0 || m_measuredFrameRate <= 0 || m_measuredSampleRate <= 0)
        return 0;
    const double audioSeconds = lastAudioSample / m_measuredSampleRate;
    if (seconds)
        *seconds = audioSeconds;
    // 480000 samples at a measured 48000 last 10 s. At 25.025 measured against 25 nominal frames
    // per second, the video then spans 480480 samples and is 480 ahead, before the correction is
    // added.
    return int32_t(int64_t(audioSeconds * m_measuredFrameRate / m_nominalFrameRate * m_nominalSampleRate) +
                   m_videoCorrection - int64_t(lastAudioSample));
}
