// The sound output devices behind wave-out and the ring-buffer output: each
// device pulls the bytes it plays from its owner, on its own thread and at
// its own pace. Device 0 is the system's default output (SDL2 audio; the
// SDL_AUDIODRIVER variable chooses the driver, "dummy" plays into nothing in
// real time); the devices after it are the ALSA PCMs that offer playback, by
// their configuration names (ALSA_CONFIG_PATH chooses the configuration). A
// test installs a virtual device in place of them all, whose clock it steps
// by hand and which records every byte it played.
#pragma once

#include "platform/media/WaveFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Fills `bytes` bytes of `target` with the next output; called on the
// device's thread while the device runs.
using AudioPull = std::function<void(uint8_t* target, size_t bytes)>;

class IAudioOutputBackend {
public:
    virtual ~IAudioOutputBackend() = default;
    // 16-bit PCM only; false when the device cannot play the format.
    virtual bool Open(const WAVEFORMATEX& format, AudioPull pull) = 0;
    // A stopped device keeps its place and pulls nothing.
    virtual void SetRunning(bool running) = 0;
    virtual void Close() = 0;
};

// Formats every device accepts: PCM, 8 or 16 bits, 1 or 2 channels, 8 kHz to 192 kHz.
bool IsPlayableFormat(const WAVEFORMATEX& format);

// Whether the system's default output works (an installed virtual device
// counts); without it the default output does not open.
bool HasAudioOutputSystem();
// Whether a device is there to be opened: the default output when the
// system offers it, an ALSA device while the configuration names it.
bool CanOpenAudioOutput(UINT device);

// What a device declares it plays: the classic wave-out format bits (11.025,
// 22.05 and 44.1 kHz, each 8-bit mono, 8-bit stereo, 16-bit mono, 16-bit
// stereo) and its support bits (pitch, rate, volume, separate volume,
// synchronous).
struct AudioOutputCapabilities {
    DWORD formats = 0xFFF;
    DWORD support = 0;
};

// The output devices: their count, names, capabilities and a new connection to one.
UINT GetAudioOutputDeviceCount();
std::string GetAudioOutputDeviceName(UINT device);
// The names of all devices, the default output first, from one look at the
// system's list: a caller naming every device asks the system once, not
// once per device.
std::vector<std::string> GetAudioOutputDeviceNames();
AudioOutputCapabilities GetAudioOutputCapabilities(UINT device);
std::unique_ptr<IAudioOutputBackend> OpenAudioOutputBackend(UINT device);
// A device that plays into nothing on the system clock: while it runs, its
// own thread pulls as many frames as the format's rate has played since.
std::unique_ptr<IAudioOutputBackend> OpenClockAudioBackend();

// A device whose clock the caller steps: Step(frames) pulls that many frames
// (when running) and keeps them. Installed with UseVirtualAudioDevice, it
// replaces every device until UseVirtualAudioDevice(nullptr).
class CVirtualAudioDevice {
public:
    // Pulls `frames` frames when the device is open and running; returns the
    // frames pulled.
    size_t Step(size_t frames);
    bool IsOpen() const;
    bool IsRunning() const;
    const std::vector<uint8_t>& Played() const { return played_; }
    void ClearPlayed() { played_.clear(); }
    int BlockAlign() const { return blockAlign_; }
    // Refuses the next opens (a device that is busy elsewhere).
    void SetRefuseOpen(bool refuse) { refuseOpen_ = refuse; }
    void DeclareCapabilities(const AudioOutputCapabilities& capabilities) { capabilities_ = capabilities; }
    const AudioOutputCapabilities& Capabilities() const { return capabilities_; }

private:
    friend class CVirtualAudioBackend;
    mutable std::mutex mutex_;
    AudioPull pull_;
    bool running_ = false;
    bool refuseOpen_ = false;
    AudioOutputCapabilities capabilities_;
    int blockAlign_ = 4;
    std::vector<uint8_t> played_;
};

void UseVirtualAudioDevice(CVirtualAudioDevice* device);
