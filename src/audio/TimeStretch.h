// The time-stretch engine: changes the tempo of float audio without
// changing its pitch, and its pitch without changing its tempo, as a stream.
// The tempo stage overlaps segments of the input at the offset that matches
// the previous segment's tail best (waveform-similarity overlap-add); the
// pitch stage resamples the stretched audio by cubic interpolation. Rate
// conversion alone is the pitch stage with a tempo of the same factor.
#pragma once

#include <cstdint>
#include <vector>

struct TimeStretchSegments {
    double segmentMs = 60.0; // length of one copied segment
    double searchMs = 15.0;  // window searched for the best overlap
    double overlapMs = 10.0; // crossfade between segments
};

class CTimeStretch {
public:
    CTimeStretch(int channels, int32_t sampleRate, const TimeStretchSegments& segments = {});

    // `tempo` input frames make one output frame (2 plays twice as fast);
    // `pitch` is the frequency ratio (2 an octave up). Both above 0. Takes
    // effect at the next segment; Reset starts a new stream.
    void SetFactors(double tempo, double pitch);
    void Reset();

    void Write(const float* frames, int32_t count);
    // The end of the input: everything held is given out, followed by
    // silence for as long as it is read.
    void Flush();
    int32_t Available() const { return static_cast<int32_t>(out_.size() / channels_) - outStart_; }
    // Up to `count` frames; the number given.
    int32_t Read(float* frames, int32_t count);
    // A number of input frames that brings at least `count` more output
    // frames closer; never 0.
    int32_t InputNeeded(int32_t count) const;

    int Channels() const { return channels_; }

private:
    bool Neutral() const { return ratio_ == 1.0 && pitch_ == 1.0; }
    int32_t HeldFrames() const { return static_cast<int32_t>(in_.size() / channels_) - inStart_; }
    void RunSegments();
    int32_t BestOffset(const float* input) const;
    void Resample(const float* frames, int32_t count);
    void Append(std::vector<float>& to, const float* frames, int32_t count) const;
    static void Compact(std::vector<float>& buffer, int32_t& start, int channels);

    int channels_;
    int32_t segment_, search_, overlap_;
    double ratio_ = 1.0; // input frames per stretched frame: tempo / pitch
    double pitch_ = 1.0;
    // The tempo stage.
    std::vector<float> in_;
    int32_t inStart_ = 0;
    double nominal_ = 0.0; // where the next segment should start, from inStart_
    std::vector<float> tail_;
    bool first_ = true;
    bool flushed_ = false;
    std::vector<float> fade_;
    // The pitch stage: the stretched frames still needed for interpolation.
    std::vector<float> stretched_;
    double position_ = 0.0;
    // The output.
    std::vector<float> out_;
    int32_t outStart_ = 0;
};
