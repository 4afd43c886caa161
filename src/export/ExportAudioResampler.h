// Converts the export's 16-bit stereo or six-channel audio from the project
// rate to the export rate by linear interpolation (16.16 fixed point) and
// cuts the output into per-frame portions whose sizes add up exactly to the
// export rate over time.
#pragma once

#include "platform/win32/Errors.h"
#include "platform/win32/Types.h"

#include <cstdint>

class CExportAudioResampler {
public:
    CExportAudioResampler() = default;
    ~CExportAudioResampler() { Clear(); }
    CExportAudioResampler(const CExportAudioResampler&) = delete;
    CExportAudioResampler& operator=(const CExportAudioResampler&) = delete;

    // 0, or E_FAIL unless 16 bits, 2 or 6 channels and positive rates.
    HRESULT Init(int32_t sourceRate, int32_t exportRate, double frameRate, int32_t bits, int32_t channels,
                 uint32_t logLevel);
    // 0 when the current frame is complete, 1 when more input is needed.
    HRESULT AddInput(const int16_t* input, int32_t bytes);
    // The frame's samples once it is complete, else null / 0.
    const int16_t* GetFrameBuffer() const;
    int32_t GetFrameSize() const;
    void NextFrame();
    double GetRatio() const { return m_ratio; }
    int32_t GetTotal() const { return m_total; }
    int32_t GetStep() const { return m_step; }
    void Clear();

private:
    // One pair of channels: where the interpolation stands between calls.
    struct PairState {
        int32_t position; // 16.16, 0x10000 at the start
        int16_t previous[2];
        int16_t extra[2]; // only logged
    };
    int32_t Interpolate(PairState& state, const int16_t* input, int32_t inputFrames, int16_t* output,
                        int32_t strideValues);

    int32_t m_sourceRate = 0;
    int32_t m_exportRate = 0;
    double m_frameRate = 0.0;
    int32_t m_bits = 16;
    int32_t m_channels = 2;
    double m_ratio = 0.0;
    int32_t m_step = 0;
    double m_samplesPerFrame = 0.0;
    int32_t m_total = 0;
    int32_t m_frames = 0;
    int16_t* m_buffer = nullptr;
    int32_t m_filled = 0;
    int32_t m_frameSize = 0;
    uint32_t m_bufferBytes = 0;
    PairState m_pairs[3] = {};
    uint32_t m_logLevel = 0;
};
