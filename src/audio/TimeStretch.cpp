/*
 * Audio passes through two stages: Write queues input, RunSegments cuts it into crossfaded
 * segments at a changed speed, and Resample reads the result at the pitch step into the output
 * that Read drains. The segment stage moves by tempo / pitch and the pitch stage by pitch, so
 * together they use tempo input frames per output frame. While that first ratio is 1 and no
 * segment has run, Write goes straight to Resample. Positions, the last segment's tail and unread
 * frames carry over between calls, so block sizes are free; Flush pushes out what is held and
 * Reset clears it.
 */
#include "audio/TimeStretch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Fractions are cut off: 15 ms at 44100 Hz is 661 frames. The floor of 8 keeps the segment and
// search lengths above zero, so RunSegments has a hop to move by.
int32_t MsToFrames(double ms, int32_t sampleRate)
{
    return std::max(8, static_cast<int32_t>(ms * sampleRate / 1000.0));
}

// Frames of the search window, summed over the channels.
void MonoSum(const float* frames, int32_t count, int channels, float* mono)
{
    for (int32_t i = 0; i < count; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            sum += frames[static_cast<size_t>(i) * channels + c];
        mono[i] = sum;
    }
}

// The tail's correlation with the window at `x`, over the window's energy.
// Eight partial sums, so that the loop runs on vector registers.
double Similarity(const float* tail, const float* x, int32_t n)
{
    float correlation[8] = {}, energy[8] = {};
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k) {
            correlation[k] += tail[i + k] * x[i + k];
            energy[k] += x[i + k] * x[i + k];
        }
    // The small start value keeps silence from dividing by zero; it then scores 0. The tail's own
    // energy is left out because it is the same for every offset and cannot change which one wins.
    double c = 0.0, e = 1e-9;
    for (int k = 0; k < 8; ++k) {
        c += correlation[k];
        e += energy[k];
    }
    for (; i < n; ++i) {
        c += tail[i] * x[i];
        e += x[i] * x[i];
    }
    return c / std::sqrt(e);
}

} // namespace

// The overlap is at most half a segment, so a hop always covers the crossfade. It reads segment_,
// which must therefore stay declared before it.
CTimeStretch::CTimeStretch(int channels, int32_t sampleRate, const TimeStretchSegments& segments)
    : channels_(std::clamp(channels, 1, 2)), segment_(MsToFrames(segments.segmentMs, sampleRate)),
      search_(MsToFrames(segments.searchMs, sampleRate)),
      overlap_(std::min(MsToFrames(segments.overlapMs, sampleRate), segment_ / 2))
{
    fade_.resize(static_cast<size_t>(overlap_));
    for (int32_t i = 0; i < overlap_; ++i)
        fade_[i] = (static_cast<float>(i) + 0.5f) / static_cast<float>(overlap_);
}

void CTimeStretch::SetFactors(double tempo, double pitch)
{
    // Written as negated comparisons so that NaN is refused too; the old factors then stay.
    if (!(tempo > 0.0) || !(pitch > 0.0))
        return;
    pitch_ = pitch;
    ratio_ = tempo / pitch;
    // Snapped to exactly 1 because Write and Neutral compare with ==.
    if (std::fabs(ratio_ - 1.0) < 1e-9)
        ratio_ = 1.0;
}

void CTimeStretch::Reset()
{
    in_.clear();
    inStart_ = 0;
    nominal_ = 0.0;
    tail_.clear();
    first_ = true;
    flushed_ = false;
    stretched_.clear();
    position_ = 0.0;
    out_.clear();
    outStart_ = 0;
}

void CTimeStretch::Append(std::vector<float>& to, const float* frames, int32_t count) const
{
    to.insert(to.end(), frames, frames + static_cast<size_t>(count) * channels_);
}

// A fast tempo may skip past the frames held: the start then stays ahead.
void CTimeStretch::Compact(std::vector<float>& buffer, int32_t& start, int channels)
{
    // Erasing moves all that remains, so it waits for 8192 used frames that make up at least half
    // the buffer. With start 10000 and 9000 frames held, 9000 go and start becomes 1000, still
    // owed by later input.
    const size_t used = std::min(static_cast<size_t>(start) * channels, buffer.size());
    if (start < 8192 || used < buffer.size() / 2)
        return;
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
    start -= static_cast<int32_t>(used / channels);
}

void CTimeStretch::Write(const float* frames, int32_t count)
{
    if (count <= 0)
        return;
    // Once the segments run they go on, so that a change back to the
    // original tempo keeps the stream continuous.
    if (ratio_ == 1.0 && first_) {
        // Equal tempo and pitch, such as 2 and 2, need rate conversion only.
        Resample(frames, count);
        return;
    }
    Append(in_, frames, count);
    RunSegments();
}

void CTimeStretch::Flush()
{
    if (flushed_)
        return;
    flushed_ = true;
    if (!first_ || !in_.empty()) {
        // As much silence as one pass of RunSegments requires, so its loop goes on until the next
        // start lies past the last real frame.
        const std::vector<float> silence(static_cast<size_t>(search_ + segment_ + 1) * channels_, 0.0f);
        Append(in_, silence.data(), search_ + segment_ + 1);
        RunSegments();
    }
    // The interpolation's last frames.
    if (!stretched_.empty()) {
        const std::vector<float> silence(static_cast<size_t>(4) * channels_, 0.0f);
        Resample(silence.data(), 4);
    }
}

int32_t CTimeStretch::BestOffset(const float* input) const
{
    const int32_t window = search_ + overlap_;
    std::vector<float> mono(static_cast<size_t>(window)), tail(static_cast<size_t>(overlap_));
    MonoSum(input, window, channels_, mono.data());
    MonoSum(tail_.data(), overlap_, channels_, tail.data());
    // A coarse pass over every fourth offset, then the neighbours of the best.
    int32_t best = 0;
    double bestScore = -1e300;
    auto consider = [&](int32_t offset) {
        const double score = Similarity(tail.data(), mono.data() + offset, overlap_);
        // Strictly greater, so equal scores keep the offset tried first; in silence that is 0.
        if (score > bestScore) {
            bestScore = score;
            best = offset;
        }
    };
    for (int32_t offset = 0; offset < search_; offset += 4)
        consider(offset);
    const int32_t coarse = best;
    for (int32_t offset = std::max(0, coarse - 3); offset <= std::min(search_ - 1, coarse + 3); ++offset)
        if (offset != coarse)
            consider(offset);
    return best;
}

void CTimeStretch::RunSegments()
{
    const int32_t hop = segment_ - overlap_;
    std::vector<float> segment(static_cast<size_t>(hop) * channels_);
    // The last offset, search_ - 1, still needs a whole segment behind it, tail included.
    while (HeldFrames() >= search_ + segment_ + 1) {
        const float* start = in_.data() + (static_cast<size_t>(inStart_) + static_cast<size_t>(nominal_)) * channels_;
        if (first_) {
            std::memcpy(segment.data(), start, segment.size() * sizeof(float));
            first_ = false;
        } else {
            start += static_cast<size_t>(BestOffset(start)) * channels_;
            for (int32_t i = 0; i < overlap_; ++i)
                for (int c = 0; c < channels_; ++c) {
                    const size_t k = static_cast<size_t>(i) * channels_ + c;
                    segment[k] = tail_[k] + fade_[i] * (start[k] - tail_[k]);
                }
            std::memcpy(segment.data() + static_cast<size_t>(overlap_) * channels_,
                        start + static_cast<size_t>(overlap_) * channels_,
                        static_cast<size_t>(hop - overlap_) * channels_ * sizeof(float));
        }
        // The tail is the input that follows the frames just sent on, so fading from it into the
        // next segment continues the waveform without a jump.
        tail_.assign(start + static_cast<size_t>(hop) * channels_, start + static_cast<size_t>(segment_) * channels_);
        Resample(segment.data(), hop);
        // Counted from the nominal start, not the matched one, so search offsets do not add up to
        // a tempo error. The fraction is kept: a hop of 2205 at ratio 0.5 moves 1102 frames and
        // carries 0.5.
        nominal_ += ratio_ * hop;
        const auto whole = static_cast<int32_t>(nominal_);
        inStart_ += whole;
        nominal_ -= whole;
    }
    Compact(in_, inStart_, channels_);
}

void CTimeStretch::Resample(const float* frames, int32_t count)
{
    // A plain copy is right only with nothing held. After a pitch change back to 1 the held frames
    // must come out first, at their fractional position.
    if (pitch_ == 1.0 && stretched_.empty() && position_ == 0.0) {
        Append(out_, frames, count);
        return;
    }
    Append(stretched_, frames, count);
    const auto held = static_cast<int32_t>(stretched_.size() / channels_);
    const float* s = stretched_.data();
    const int ch = channels_;
    // Four-point cubic (Catmull-Rom) between frames i and i + 1.
    for (auto i = static_cast<int32_t>(position_); i + 2 < held; i = static_cast<int32_t>(position_)) {
        const auto t = static_cast<float>(position_ - i);
        const int32_t before = i > 0 ? i - 1 : 0;
        for (int c = 0; c < ch; ++c) {
            const float y0 = s[before * ch + c], y1 = s[i * ch + c], y2 = s[(i + 1) * ch + c], y3 = s[(i + 2) * ch + c];
            const float a = -0.5f * y0 + 1.5f * y1 - 1.5f * y2 + 0.5f * y3;
            const float b = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
            const float d = -0.5f * y0 + 0.5f * y2;
            // At t = 0 this is exactly y1.
            out_.push_back(((a * t + b) * t + d) * t + y1);
        }
        position_ += pitch_;
    }
    // Keep the frame before the next position for its interpolation.
    const int32_t drop = std::max(0, static_cast<int32_t>(position_) - 1);
    if (drop > 0) {
        stretched_.erase(stretched_.begin(), stretched_.begin() + static_cast<std::ptrdiff_t>(drop) * ch);
        position_ -= drop;
    }
}

int32_t CTimeStretch::Read(float* frames, int32_t count)
{
    const int32_t given = std::min(count, Available());
    const size_t values = static_cast<size_t>(given) * channels_;
    std::memcpy(frames, out_.data() + static_cast<size_t>(outStart_) * channels_, values * sizeof(float));
    outStart_ += given;
    Compact(out_, outStart_, channels_);
    if (!flushed_ || given == count)
        return given;
    // After Flush the count returned is always the full one, so the end of the real audio shows in
    // Available, not here.
    std::fill(frames + values, frames + static_cast<size_t>(count) * channels_, 0.0f);
    return count;
}

int32_t CTimeStretch::InputNeeded(int32_t count) const
{
    // The product is the tempo: 1000 frames at tempo 2 ask for 2000, raised to the hop of 2205
    // with default segments at 44100 Hz.
    const auto input = static_cast<int32_t>(std::ceil(count * ratio_ * pitch_));
    // The segments come a hop at a time.
    const int32_t least = Neutral() && first_ ? 1 : segment_ - overlap_;
    return std::max(input, least);
}
