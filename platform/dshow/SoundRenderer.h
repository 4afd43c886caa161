// The sound renderer: plays the PCM it receives on the system's default
// sound output, the device the editor plays into. The device opens when the
// graph leaves the stopped state, runs while the graph runs and closes when
// it stops. What arrives faster than the device plays is kept up to a
// bound and the rest dropped, so that a live source cannot let the sound
// lag ever further behind the picture; a device that runs dry plays silence.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/BdaPins.h"
#include "platform/media/AudioOutput.h"

#include <deque>
#include <memory>
#include <mutex>

// clang-format off
inline constexpr CLSID CLSID_DSoundRender = {0x79376820, 0x07D0, 0x11CF, {0xA2, 0x4D, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};
// clang-format on

class CSoundRenderer final : public CBaseFilter {
public:
    // At most this much sound waits for the device.
    static constexpr DWORD kQueuedMs = 500;

    CSoundRenderer();
    ~CSoundRenderer() override;

    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_input : nullptr; }

protected:
    void OnStateChanged(FILTER_STATE state) override;

private:
    HRESULT Take(const BYTE* data, LONG size);
    void Pull(uint8_t* target, size_t bytes);
    void CloseDevice();

    bda::CCallbackInputPin m_input;
    std::unique_ptr<IAudioOutputBackend> m_device;
    std::mutex m_queueLock; // the device's thread pulls under it
    std::deque<uint8_t> m_queue;
    size_t m_blockAlign = 0; // 0 while no device plays
    size_t m_queueLimit = 0;
};

// Enters the renderer under its class id.
void RegisterSoundRendererClass();
