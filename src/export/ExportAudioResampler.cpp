/*
 * Turns blocks of 16-bit input at the source rate into frames of output at the export rate.
 * Interpolated samples collect in one buffer, and a frame is complete once the filled count
 * reaches the size planned for it. The working order is Init, then AddInput until it returns 0,
 * then reading the frame, then NextFrame. NextFrame moves the surplus to the front, and that
 * surplus can already complete the following frame, so the frame size has to be checked before
 * more input is added.
 */
#include "export/ExportAudioResampler.h"

#include "core/Logger.h"
#include "core/Memory.h"

#include <cstring>

namespace {

constexpr int kMemoryCategory = 32;

// Plans a frame as the rounded ideal end position minus what was already handed out, so rounding
// errors do not add up. At 48000 Hz and 29.97 frames per second the ideal is 1601.6 samples, and
// the sizes run 1602, 1601, 1602, 1601.
int32_t NextFrameSize(int32_t frames, double samplesPerFrame, int32_t total)
{
    return static_cast<int32_t>((frames + 1) * samplesPerFrame - total + 0.5);
}

} // namespace

void CExportAudioResampler::Clear()
{
    // FreeMem is told the block's size, so the buffer has to go before m_bufferBytes is zeroed
    // below.
    if (m_buffer)
        FreeMem(m_buffer, static_cast<LONG>(m_bufferBytes), kMemoryCategory);
    m_buffer = nullptr;
    m_sourceRate = m_exportRate = 0;
    m_frameRate = 0.0;
    m_bits = 16;
    m_channels = 2;
    m_ratio = m_samplesPerFrame = 0.0;
    m_step = m_total = m_frames = m_filled = m_frameSize = 0;
    m_bufferBytes = 0;
    std::memset(m_pairs, 0, sizeof m_pairs);
}

HRESULT CExportAudioResampler::Init(int32_t sourceRate, int32_t exportRate, double frameRate, int32_t bits,
                                    int32_t channels, uint32_t logLevel)
{
    LogPrintf(static_cast<int>(logLevel),
              "Video export resampling init: lSrcSampleRate=%d, lExportSampleRate=%d, double dExportFrameRate=%.3f, "
              "iSampleSize=%d, iChannels=%d",
              sourceRate, exportRate, frameRate, bits, channels);
    // Clearing before the checks means rejected parameters leave no old buffer behind, and
    // AddInput then fails.
    Clear();
    m_logLevel = logLevel;
    if (bits != 16 || (channels != 2 && channels != 6) || sourceRate <= 0 || frameRate <= 0.0 || exportRate <= 0)
        return E_FAIL;
    m_sourceRate = sourceRate;
    m_exportRate = exportRate;
    m_frameRate = frameRate;
    m_bits = bits;
    m_channels = channels;
    m_ratio = static_cast<double>(exportRate) / sourceRate;
    // Source samples to advance per output sample, in 16.16. From 48000 to 44100 the ratio is
    // 0.91875 and the step 71331, about 1.088 source samples.
    m_step = static_cast<int32_t>(65536.0 / m_ratio);
    m_samplesPerFrame = exportRate / frameRate;
    // Eight bytes per channel value hold four frames of 16-bit samples. With 1920 samples per
    // frame and two channels this is 1921 * 2 * 8 = 30736 bytes.
    m_bufferBytes = static_cast<uint32_t>(channels * static_cast<int32_t>(m_samplesPerFrame + 1)) << 3;
    m_buffer = static_cast<int16_t*>(AllocMem(static_cast<LONG>(m_bufferBytes), kMemoryCategory));
    if (!m_buffer || m_ratio <= 0.0 || m_samplesPerFrame <= 0.0)
        return E_FAIL;
    std::memset(m_buffer, 0, m_bufferBytes);
    m_frameSize = NextFrameSize(0, m_samplesPerFrame, 0);
    // A full unit of position makes the first Interpolate call load a sample into previous before
    // it outputs anything.
    for (PairState& p : m_pairs)
        p.position = 0x10000;
    return S_OK;
}

// Outputs values between previous and the current input sample, with position as the fraction. The
// state survives the call, so the last sample of one block is blended with the first of the next.
// With step 71331 the first output equals sample 0; the second starts from sample 1 with fraction
// 71331 - 65536 = 5795.
int32_t CExportAudioResampler::Interpolate(PairState& state, const int16_t* input, int32_t inputFrames, int16_t* output,
                                           int32_t strideValues)
{
    int32_t produced = 0;
    int32_t consumed = 0;
    // Output never runs past the buffer: a frame holds at most its size
    // plus the excess of one input buffer, which the buffer's 8x room covers.
    const int32_t room = static_cast<int32_t>(m_bufferBytes / 2) / m_channels;
    for (;;) {
        while (state.position >= 0x10000) {
            state.position -= 0x10000;
            if (consumed == inputFrames) {
                state.position += 0x10000;
                return produced;
            }
            state.previous[0] = input[0];
            state.previous[1] = input[1];
            input += strideValues;
            ++consumed;
            if (consumed == inputFrames)
                return produced; // the next output needs the next input
        }
        if (m_filled + produced >= room)
            return produced;
        for (int c = 0; c < 2; ++c) {
            // 64 bits are needed: a difference of up to 65535 times a fraction of up to 65535 does
            // not fit in 32.
            const int64_t difference = static_cast<int64_t>(input[c]) - state.previous[c];
            output[c] = static_cast<int16_t>(state.previous[c] + ((difference * state.position) >> 16));
        }
        output += strideValues;
        ++produced;
        state.position += m_step;
    }
}

HRESULT CExportAudioResampler::AddInput(const int16_t* input, int32_t bytes)
{
    // A completed frame blocks further input until NextFrame has taken it away.
    if (!input || bytes <= 0 || !m_buffer || m_ratio <= 0.0 || m_samplesPerFrame <= 0.0 || m_filled >= m_frameSize)
        return E_FAIL;
    const int32_t frames = bytes / (m_bits * m_channels / 8);
    int16_t* out = m_buffer + static_cast<ptrdiff_t>(m_filled) * m_channels;
    int32_t produced = 0;
    if (m_channels == 2) {
        produced = Interpolate(m_pairs[0], input, frames, out, 2);
    } else {
        // The three channel pairs are interleaved into cleared frames: only
        // the frames the buffer still holds (a fast source brings more input
        // frames than there is room for).
        const int32_t room = static_cast<int32_t>(m_bufferBytes / 2) / m_channels - m_filled;
        std::memset(out, 0, static_cast<size_t>(std::max(0, std::min(frames, room))) * 12);
        produced = Interpolate(m_pairs[0], input, frames, out, 6);
        // The pairs share step, start position and m_filled, so each produces the same count and
        // the first result stands for all three. For the same reason m_filled may grow only after
        // the last pair.
        Interpolate(m_pairs[1], input + 2, frames, out + 2, 6);
        Interpolate(m_pairs[2], input + 4, frames, out + 4, 6);
    }
    if (produced - m_frameSize > 3 || m_frameSize - produced > 3) {
        LogPrintf(static_cast<int>(m_logLevel),
                  "Strange size at resampling: m_lNextFrameSize=%d, lSize=%d, time=%.3fmin", m_frameSize, produced,
                  m_total / static_cast<double>(m_exportRate) / 60.0);
        const PairState& p = m_pairs[0];
        LogPrintf(static_cast<int>(m_logLevel),
                  "Strange size at resampling: Resam: rest=%d; last_sample_l=%d; last_sample_r=%d last_sample_al=%d "
                  "last_sample_ar=%d; lNofSamples=%d; m_lResampleFactor=%d",
                  p.position, p.previous[0], p.previous[1], p.extra[0], p.extra[1], frames, m_step);
    }
    // All that was produced is kept, also more than the frame's size (the
    // log above notes it): the rest begins the next frame.
    m_filled += produced;
    return m_filled < m_frameSize ? 1 : 0;
}

const int16_t* CExportAudioResampler::GetFrameBuffer() const
{
    // The pointer leads into the resampler's own buffer, and NextFrame, Init and Clear change or
    // free what it shows.
    return m_buffer && m_filled >= m_frameSize ? m_buffer : nullptr;
}

int32_t CExportAudioResampler::GetFrameSize() const { return m_filled >= m_frameSize ? m_frameSize : 0; }

void CExportAudioResampler::NextFrame()
{
    if (m_filled > m_frameSize) {
        // The ranges overlap when the surplus is longer than the frame, hence memmove. With 1610
        // samples filled and a frame of 1602, 8 move to the front.
        std::memmove(m_buffer, m_buffer + static_cast<ptrdiff_t>(m_frameSize) * m_channels,
                     static_cast<size_t>(m_filled - m_frameSize) * m_channels * 2);
        m_filled -= m_frameSize;
    } else {
        m_filled = 0;
    }
    ++m_frames;
    m_total += m_frameSize;
    // Both counters must already include the finished frame, because the new size is the distance
    // from m_total to the next ideal end.
    m_frameSize = NextFrameSize(m_frames, m_samplesPerFrame, m_total);
}
