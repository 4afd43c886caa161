/*
 * Runs the declipper block by block. ReadChunk takes the effect's input into each channel's first
 * work buffer, writes it to the input ring and lets DeclipChannelBlock fill the output ring;
 * ProcessDeclipBlock then reads both rings and sends the block out. Samples travel in 16-bit
 * units, whatever the outer format. PrepareDeclipBuffers must come before processing, and the
 * first block after it needs reset, because the ring positions are null until ResetRing sets them.
 */
#include "restoration/DeclipBlock.h"

#include "audio/Playback.h"
#include "audiofx/AudioEffect.h"
#include "audiofx/VirtualAudioEffect.h"
#include "core/Logger.h"
#include "restoration/DeclipRing.h"
#include "restoration/DspParameterSet.h"
#include "restoration/FFTEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kFullScale = 32768.0f;

// A ring's storage, as the engine's arrays are kept.
bool AllocRing(SampleRing& ring)
{
    EngineArray storage;
    const bool made = AllocArray(storage, ring.allocLength);
    ring.base = storage.data;
    return made;
}

void FreeRing(SampleRing& ring)
{
    // Rebuilds the array that AllocRing made from pointer and count, so allocLength must not
    // change while the ring has storage.
    EngineArray storage{ring.base, ring.allocLength};
    FreeArray(storage);
    ring.base = nullptr;
}

// The limiter follows the playing project's rate.
int32_t LimiterRate()
{
    ProjektInfo* playing = GetPlayingProject();
    return playing ? GetProjectPeriods(playing) : 44100;
}

// The first channel's peak as the last measurement; float data may carry
// peaks above full scale.
float MeasureInto(DeclipLevelRecord& level, const EngineArray& values, int32_t n, bool isFloat)
{
    const float* buffers[] = {values.data};
    return MeasurePeakLevels(nullptr, n, 0x50 | (isFloat ? 0 : 1), 1.0f, 1, buffers, &level.levels);
}

// The effect's input, in 16-bit units, into each channel's first work
// buffer: the effect hands one stream per channel buffer.
void GetInputFromAECUni(DeclipContext& c, int32_t frames, bool isFloat, bool reset)
{
    const int32_t n = FrameValues(frames, c.mono);
    const int32_t valueBytes = isFloat ? 4 : 2;
    CAEMultiChannelBuffer& input = c.buffers->input;
    input.ResetChannels();
    for (int ch = 0; ch < c.channels; ++ch)
        input.SetChannel(ch, nullptr, n * valueBytes);
    const bool read = c.effect->ReadProcessedData(n * valueBytes, reset, &input) != nullptr;
    if (input.CountChannels() != c.channels) {
        TracePrintf(isFloat ? "#### CFFTMBFX::GetInputFromAECUni - Float: Number of buffers not equal\n"
                            : "#### CFFTMBFX::GetInputFromAECUni - Short: Number of buffers not equal\n");
        return;
    }
    for (int ch = 0; ch < c.channels; ++ch) {
        float* target = c.buffers->channels[ch].work[0].data;
        const auto* data = static_cast<const uint8_t*>(input.GetChannel(ch, 0));
        // A failed read becomes silence, so the rings still advance by a whole chunk and the delay
        // stays constant.
        if (!read) {
            std::fill(target, target + n, 0.0f);
            continue;
        }
        for (int32_t i = 0; i < n; ++i) {
            if (isFloat) {
                float v;
                std::memcpy(&v, data + 4 * i, 4);
                target[i] = v * kFullScale;
            } else {
                int16_t v;
                std::memcpy(&v, data + 2 * i, 2);
                target[i] = v;
            }
        }
    }
}

// Undoes the input scaling. Float output is not clamped, so 40000 leaves as about 1.22, while
// 16-bit output is rounded and held within 32767 on both sides.
void WriteChannelOutput(const DeclipContext& c, const float* values, int32_t frames, bool isFloat, int channel)
{
    void* output = c.outputs[channel];
    if (!output)
        return;
    const int32_t n = FrameValues(frames, c.mono);
    if (isFloat) {
        auto* out = static_cast<float*>(output);
        for (int32_t i = 0; i < n; ++i)
            out[i] = values[i] / kFullScale;
    } else {
        auto* out = static_cast<int16_t*>(output);
        for (int32_t i = 0; i < n; ++i)
            out[i] = static_cast<int16_t>(std::clamp(std::lround(values[i]), -32767L, 32767L));
    }
}

// Reads the parameters of the effect into the state; the output gain.
float ReadParameters(DeclipState& st, CAudioEffect& effect, bool& difference)
{
    st.outputLevelDb = effect.GetParameterValueById(DECLIP_OUTPUT_LEVEL);
    st.clipLevelDb = effect.GetParameterValueById(DECLIP_CLIPPING_LEVEL);
    st.limiterOn = static_cast<int32_t>(effect.GetParameterValueById(DECLIP_LIMITER));
    st.minRun = static_cast<int32_t>(effect.GetParameterValueById(DECLIP_MIN_RUN));
    st.detectMode = static_cast<int32_t>(effect.GetParameterValueById(DECLIP_DETECT_MODE));
    st.smoothWindow = std::clamp(static_cast<int32_t>(effect.GetParameterValueById(DECLIP_SMOOTH_WINDOW)), 1,
                                 kDeclipMaxWindow);
    st.limiterLookAhead = kDeclipLimiterLookAhead;
    st.delayLength = kDeclipDelayLength;
    // Decibels become a linear threshold on the 16-bit scale: -20 dB gives 0.1 * 32768 = 3276.8.
    st.clipLevel = static_cast<float>(std::pow(10.0, 0.05 * st.clipLevelDb) * kFullScale);
    difference = effect.GetParameterValueById(DECLIP_DIFFERENCE) > 0.5f;
    // The limiter takes the repaired values from the output ring, so its result would replace the
    // difference in the work buffer.
    if (difference)
        st.limiterOn = 0;
    return static_cast<float>(std::pow(10.0, 0.05 * st.outputLevelDb));
}

// Reads L frames of input into the delay line and runs the trackers over them.
void ReadChunk(DeclipContext& c, bool isFloat, bool reset, int32_t frames, float gain)
{
    // During a reset just the first chunk passes reset on, so the stream and the trackers start
    // over once. The rings are not restarted here; ProcessDeclipBlock has already done that.
    GetInputFromAECUni(c, frames, isFloat, reset);
    for (int ch = 0; ch < c.channels; ++ch) {
        WriteRing(c.rings->input[ch], frames, c.buffers->channels[ch].work[0].data, 0, false, c.mono);
        DeclipChannelBlock(c.rings->input[ch], c.rings->output[ch], frames, *c.state, reset, c.mono, gain);
    }
}

// Feeds the limiter straight from the output ring. ReadRing must have run for this block: it
// leaves readStart at the block's first value, while readPos is already past it. The result goes
// to the first work buffer.
void Limit(DeclipContext& c, int ch, int32_t frames)
{
    SampleRing& ring = c.rings->output[ch];
    DelayLine line{};
    line.base[0] = ring.base;
    line.current[0] = ring.readStart;
    line.length = ring.length;
    line.delay = ring.delay;
    float* outputs[] = {c.buffers->channels[ch].work[0].data};
    float* ceilings[] = {c.buffers->channels[ch].channel.data};
    DynamicsProcess(c.state->limiter, outputs, FrameValues(frames, c.mono), 1, c.state->limiterLookAhead, c.mono, line,
                    ceilings, LimiterRate());
}

} // namespace

void MakeDeclipBlocks(CFFTMBFX& e)
{
    e.m_pDeclipState = new DeclipState{};
    e.m_pDeclipBuffers = new DeclipBuffers{};
    e.m_pDeclipRings = new DeclipRings{};
    e.m_pLevelRecord = new DeclipLevelRecord{};
}

// Releases the arrays while the structs that point to them still exist. Building the context asks
// the parameter set for its effect, so that set must outlive the buffers.
void FreeDeclipBlocks(CFFTMBFX& e)
{
    if (e.m_pDeclipBuffers) {
        DeclipContext context = DeclipContextOf(e, nullptr);
        ReleaseDeclipBuffers(context);
    }
    delete e.m_pDeclipState;
    delete e.m_pDeclipBuffers;
    delete e.m_pDeclipRings;
    delete e.m_pLevelRecord;
    e.m_pDeclipState = nullptr;
    e.m_pDeclipBuffers = nullptr;
    e.m_pDeclipRings = nullptr;
    e.m_pLevelRecord = nullptr;
}

DeclipContext DeclipContextOf(CFFTMBFX& e, void* const* outputs)
{
    return {e.m_pDeclipState, e.m_pDeclipBuffers,           e.m_pDeclipRings, e.m_pLevelRecord, e.m_nChannels,
            e.m_bMono != 0,   e.m_pParamSet->OwnerEffect(), outputs};
}

bool PrepareDeclipBuffers(DeclipContext& c, int32_t frames, int32_t previewLength)
{
    // Comes first because each ring is freed by its old base and allocLength, which the loop below
    // clears.
    ReleaseDeclipBuffers(c);
    DeclipBuffers& b = *c.buffers;
    b.workLength = c.mono ? 2054 : 4102;
    b.room = std::max({(c.mono ? 1 : 2) * GetAudioMixBufferSamples(), b.workLength, FrameValues(frames, c.mono)});
    // The addition is 11048 frames in either layout. A reset writes 2022 frames of delay plus one
    // block before reading; the block fits in room, so the writer does not run over unread values.
    const int32_t length = b.room + (c.mono ? 11048 : 22096);
    bool complete = true;
    for (int ch = 0; ch < c.channels; ++ch) {
        DeclipChannelBuffers& buffers = b.channels[ch];
        // The call stands left of && so that it runs even after an earlier failure; a partial set
        // is released below.
        complete = AllocArray(buffers.channel, b.workLength + 4) && complete;
        for (EngineArray& work : buffers.work)
            complete = AllocArray(work, b.room) && complete;
        for (SampleRing* ring : {&c.rings->input[ch], &c.rings->output[ch]}) {
            *ring = {};
            ring->length = length;
            ring->allocLength = length + 4;
            ring->delay = previewLength;
            complete = AllocRing(*ring) && complete;
        }
    }
    c.state->previewLength = previewLength;
    if (!complete)
        ReleaseDeclipBuffers(c);
    return complete;
}

void ReleaseDeclipBuffers(DeclipContext& c)
{
    for (int ch = 0; ch < kDeclipMaxChannels; ++ch) {
        DeclipChannelBuffers& buffers = c.buffers->channels[ch];
        FreeArray(buffers.channel);
        for (EngineArray& work : buffers.work)
            FreeArray(work);
        FreeRing(c.rings->input[ch]);
        FreeRing(c.rings->output[ch]);
    }
    c.buffers->input.ResetChannels();
    c.buffers->input.FreeOwnedChannels();
}

bool DeclipBuffersHold(const DeclipContext& c, int32_t frames)
{
    return c.buffers->channels[0].work[0] && FrameValues(frames, c.mono) <= c.buffers->room;
}

// Without an effect the outputs stay untouched. The block must fit the prepared room, and a reset
// needs at least one frame, as it divides by the count.
void ProcessDeclipBlock(DeclipContext& c, bool isFloat, bool reset, int32_t frames)
{
    if (!c.effect)
        return;
    DeclipState& st = *c.state;
    bool difference = false;
    const float gain = ReadParameters(st, *c.effect, difference);

    if (reset) {
        ConfigureDeclipLimiter(st.limiter, LimiterRate());
        for (int ch = 0; ch < c.channels; ++ch) {
            // This leaves the delayed position alone; the reset passed to ReadRingDelayed below
            // rewinds it.
            ResetRing(c.rings->input[ch]);
            ResetRing(c.rings->output[ch]);
        }
        // Fill the delay line: the delay and this block, in chunks of at
        // most a block, the first one taking the remainder.
        const int32_t total = st.delayLength + st.limiterLookAhead + frames;
        // With 512 frames, total is 1422 + 600 + 512 = 2534, so the first chunk is 2534 - 4 * 512
        // = 486 and four full blocks follow. Once this block is read, 2022 frames stay behind in
        // the ring.
        int32_t chunk = total - (total - 1) / frames * frames;
        for (int32_t done = 0; done < total; done += chunk, chunk = frames)
            ReadChunk(c, isFloat, done == 0, chunk, gain);
    } else {
        ReadChunk(c, isFloat, false, frames, gain);
    }

    DeclipLevelRecord& level = *c.level;
    const bool metering = level.levels.enabled != 0;
    const int32_t n = FrameValues(frames, c.mono);
    // Has to precede the loop, while the first work buffer still holds the newest input; the ring
    // read or the limiter overwrites it.
    if (metering)
        level.input = MeasureInto(level, c.buffers->channels[0].work[0], n, isFloat);
    const bool bypassed = c.effect->IsBypassed();
    for (int ch = 0; ch < c.channels; ++ch) {
        float* output = c.buffers->channels[ch].work[0].data;
        float* delayed = c.buffers->channels[ch].work[1].data;
        // The delayed input is heard when bypassed, and makes the
        // difference and the removed part's meter; the limiter reads the
        // repaired values from the ring itself.
        const bool delayedUsed = bypassed || difference || (metering && ch == 0);
        const bool limited = !bypassed && st.limiterOn == 1;
        // Both positions move on even without a target, which keeps the rings in step and sets
        // readStart for the limiter.
        ReadRing(c.rings->output[ch], frames, limited && !delayedUsed ? nullptr : output, reset, c.mono);
        ReadRingDelayed(c.rings->input[ch], frames, delayedUsed ? delayed : nullptr, reset, c.mono);
        if (bypassed) {
            WriteChannelOutput(c, delayed, frames, isFloat, ch);
            continue;
        }
        // The ring values carry the output gain, so it is divided out first: with gain 0.5, input
        // 1000 and ring value 600, the result is 1000 - 1200 = -200.
        if (difference)
            for (int32_t i = 0; i < n; ++i)
                output[i] = delayed[i] - output[i] / gain;
        // Runs before the limiter replaces the output values, and reuses the delayed buffer, which
        // this channel no longer needs.
        if (metering && ch == 0) {
            for (int32_t i = 0; i < n; ++i)
                delayed[i] = 0.25f * (difference ? output[i] / gain : delayed[i] - output[i] / gain);
            level.clipping = MeasureInto(level, c.buffers->channels[0].work[1], n, isFloat);
        }
        if (limited)
            Limit(c, ch, frames);
        WriteChannelOutput(c, output, frames, isFloat, ch);
    }
    // Measured last, so that level.levels is left describing the signal sent out.
    if (metering)
        MeasureInto(level, c.buffers->channels[0].work[bypassed ? 1 : 0], n, isFloat);
}
