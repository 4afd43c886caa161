// The machine's sound inputs as capture devices: each input of the platform
// audio layer (ALSA capture devices and the system's default input, through
// SDL) is listed among the audio inputs under its name. Its filter has one
// capture pin of 16-bit PCM; the input is opened only while the filter
// runs, and the bytes it captures go downstream in blocks of 40 ms, stamped
// by the frames captured since the start.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/CaptureOutputPin.h"
#include "platform/media/AudioInput.h"
#include "platform/media/WaveFormat.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// clang-format off
inline constexpr CLSID CLSID_SoundInputSource = {0x5E2C7A14, 0x3B8D, 0x4F61, {0xA9, 0x0E, 0x6C, 0x21, 0xD4, 0x7B, 0x88, 0x3F}};
// clang-format on

class CSoundInputSource final : public CBaseFilter {
public:
    explicit CSoundInputSource(UINT device);
    ~CSoundInputSource() override;

    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run() override;

    WAVEFORMATEX Format() const;
    // 16-bit PCM of one or two channels at 8000 to 96000 Hz.
    static bool IsOfferedFormat(const WAVEFORMATEX& format);
    static constexpr int kBlockMilliseconds = 40;

private:
    class OutputPin;
    void Close();
    void Take(const uint8_t* data, size_t bytes);

    UINT m_device;
    std::unique_ptr<OutputPin> m_pin;
    WAVEFORMATEX m_format;
    // The open input and what it captured towards the next block.
    std::mutex m_inputLock;
    std::unique_ptr<IAudioInputBackend> m_input;
    std::vector<uint8_t> m_pending;
    uint64_t m_frames = 0;
};

// Enters the sound inputs the platform audio layer lists, each under its
// name (none when the system lists no capture device); their ids for
// UnregisterCaptureDevice.
std::vector<int> RegisterSoundInputDevices();
