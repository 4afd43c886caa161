// The sound input devices behind wave-in: each device pushes the bytes it
// captures to its owner, on its own thread and at its own pace. Device 0 is
// the system's default capture device (SDL2 audio capture; SDL_AUDIODRIVER
// chooses the driver, ALSA among them); further devices are the capture
// devices SDL lists by name. A test installs a virtual input in their place,
// fed with the frames of a known sound and stepped by hand.
#pragma once

#include "platform/media/WaveFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Takes `bytes` captured bytes; called on the device's thread while it runs.
using AudioPush = std::function<void(const uint8_t* data, size_t bytes)>;

class IAudioInputBackend {
public:
    virtual ~IAudioInputBackend() = default;
    // 16-bit (or 8-bit) PCM only; false when the device cannot capture it.
    virtual bool Open(const WAVEFORMATEX& format, AudioPush push) = 0;
    // A stopped device captures nothing.
    virtual void SetRunning(bool running) = 0;
    virtual void Close() = 0;
};

UINT GetAudioInputDeviceCount();
std::string GetAudioInputDeviceName(UINT device);
// Whether the system lists the device: the default input only when it lists
// some capture device (a machine without any has none to default to), and
// nothing under SDL's driver for machines without sound.
bool IsAudioInputDeviceListed(UINT device);
// The classic wave-in format bits of the device: every PCM rate, width and
// channel count, unless a virtual input declares fewer.
uint32_t GetAudioInputDeviceFormats(UINT device);
std::unique_ptr<IAudioInputBackend> OpenAudioInputBackend(UINT device);

// An input whose clock the caller steps: Step(frames) pushes the next frames
// of its source (when open and running) and answers how many it pushed; the
// source runs out, or starts again from the beginning with looping on.
// Installed with UseVirtualAudioInput, it is the only input device until
// UseVirtualAudioInput(nullptr).
class CVirtualAudioInput {
public:
    // Raw frames in the format the device will be opened with.
    void SetSource(std::vector<uint8_t> frames, bool loop);
    size_t Step(size_t frames);
    bool IsOpen() const;
    bool IsRunning() const;
    // Refuses the next opens (a device that is busy elsewhere).
    void SetRefuseOpen(bool refuse) { refuseOpen_ = refuse; }
    // The classic wave-in format bits the device reports (all by default).
    void SetFormats(uint32_t formats) { formats_ = formats; }
    uint32_t Formats() const { return formats_; }

private:
    friend class CVirtualInputBackend;
    mutable std::mutex mutex_;
    AudioPush push_;
    std::vector<uint8_t> source_;
    size_t offset_ = 0;
    bool loop_ = false;
    bool running_ = false;
    bool refuseOpen_ = false;
    uint32_t formats_ = 0xFFF;
    int blockAlign_ = 4;
};

void UseVirtualAudioInput(CVirtualAudioInput* input);
