/*
 * Offers recording devices behind one backend interface, fed either by SDL capture or by bytes
 * that a CVirtualAudioInput hands out on request. While UseVirtualAudioInput has set an input, it
 * replaces the system's devices in the listing and opening functions. OpenAudioInputBackend just
 * creates a backend; its Open checks the format and takes the push callback, and SetRunning(true)
 * starts the flow. SDL then pushes from its audio thread, the virtual input on the thread that
 * calls Step.
 */
#include "platform/media/AudioInput.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <string_view>

namespace {

// Not owned. The input must outlive the backends made for it, since they lock its mutex even when
// destroyed.
std::atomic<CVirtualAudioInput*> g_virtualInput{nullptr};

bool IsCapturableFormat(const WAVEFORMATEX& f)
{
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
           (f.nChannels == 1 || f.nChannels == 2) && f.nSamplesPerSec >= 4000 && f.nSamplesPerSec <= 192000 &&
           f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

bool EnsureAudioSubsystem()
{
    // Runs once and keeps its result, so a failed start is not tried again.
    static const bool ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return ready;
}

// SDL2 audio capture: the callback runs on SDL's audio thread and pushes to
// the owner. Device 0 is SDL's default capture device; device n names SDL's
// capture device n - 1.
class CSdlCaptureBackend final : public IAudioInputBackend {
public:
    explicit CSdlCaptureBackend(UINT device) : device_(device) {}
    ~CSdlCaptureBackend() override { Close(); }

    bool Open(const WAVEFORMATEX& format, AudioPush push) override
    {
        if (!IsCapturableFormat(format) || !EnsureAudioSubsystem())
            return false;
        push_ = std::move(push);
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(format.nSamplesPerSec);
        want.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(format.nChannels);
        want.samples = 1024;
        want.callback = &CSdlCaptureBackend::Callback;
        want.userdata = this;
        const char* name = device_ == 0 ? nullptr : SDL_GetAudioDeviceName(static_cast<int>(device_) - 1, 1);
        SDL_AudioSpec have{};
        // The last argument allows SDL no deviation, so it converts to the requested format and
        // have needs no check. The device opens paused: no callback comes before SetRunning(true).
        id_ = SDL_OpenAudioDevice(name, 1, &want, &have, 0);
        return id_ != 0;
    }
    void SetRunning(bool running) override
    {
        if (id_)
            SDL_PauseAudioDevice(id_, running ? 0 : 1);
    }
    void Close() override
    {
        if (id_)
            SDL_CloseAudioDevice(id_);
        id_ = 0;
    }

private:
    static void Callback(void* self, Uint8* stream, int length)
    {
        static_cast<CSdlCaptureBackend*>(self)->push_(stream, static_cast<size_t>(length));
    }

    UINT device_;
    SDL_AudioDeviceID id_ = 0;
    AudioPush push_;
};

} // namespace

// Keeps the push and running state in the CVirtualAudioInput, under that object's mutex, where
// Step finds them.
class CVirtualInputBackend final : public IAudioInputBackend {
public:
    explicit CVirtualInputBackend(CVirtualAudioInput* input) : input_(input) {}
    ~CVirtualInputBackend() override { Close(); }

    bool Open(const WAVEFORMATEX& format, AudioPush push) override
    {
        std::lock_guard lock(input_->mutex_);
        if (input_->refuseOpen_ || !IsCapturableFormat(format))
            return false;
        input_->push_ = std::move(push);
        input_->blockAlign_ = format.nBlockAlign;
        input_->running_ = false;
        open_ = true;
        return true;
    }
    void SetRunning(bool running) override
    {
        std::lock_guard lock(input_->mutex_);
        if (open_)
            input_->running_ = running;
    }
    void Close() override
    {
        std::lock_guard lock(input_->mutex_);
        // A backend whose Open was refused must not clear the push of another one that is open.
        if (!open_)
            return;
        input_->push_ = nullptr;
        input_->running_ = false;
        open_ = false;
    }

private:
    CVirtualAudioInput* input_;
    bool open_ = false;
};

// The bytes go out as they are, so they must already be in the format the backend is opened with.
void CVirtualAudioInput::SetSource(std::vector<uint8_t> frames, bool loop)
{
    std::lock_guard lock(mutex_);
    source_ = std::move(frames);
    offset_ = 0;
    loop_ = loop;
}

// Returns the frames delivered. With 4-byte frames and a 40-byte source at its start, Step(16)
// with loop pushes 40 + 24 = 64 bytes and returns 16, leaving offset_ at 24; without loop it
// pushes 40 and returns 10, and the next call returns 0.
size_t CVirtualAudioInput::Step(size_t frames)
{
    AudioPush push;
    std::vector<uint8_t> chunk;
    {
        std::lock_guard lock(mutex_);
        // An empty source has to stop here: with loop set, the copy loop below would take 0 bytes
        // forever.
        if (!push_ || !running_ || source_.empty())
            return 0;
        push = push_;
        const size_t align = static_cast<size_t>(blockAlign_);
        size_t wanted = frames * align;
        while (wanted > 0) {
            if (offset_ >= source_.size()) {
                if (!loop_)
                    break;
                offset_ = 0;
            }
            const size_t n = std::min(wanted, source_.size() - offset_);
            chunk.insert(chunk.end(), source_.begin() + static_cast<std::ptrdiff_t>(offset_),
                         source_.begin() + static_cast<std::ptrdiff_t>(offset_ + n));
            offset_ += n;
            wanted -= n;
        }
    }
    // The push runs outside the lock: it may fill buffers whose handling
    // stops or closes this device.
    if (!chunk.empty())
        push(chunk.data(), chunk.size());
    return chunk.size() / static_cast<size_t>(blockAlign_);
}

bool CVirtualAudioInput::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return static_cast<bool>(push_);
}

bool CVirtualAudioInput::IsRunning() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

void UseVirtualAudioInput(CVirtualAudioInput* input) { g_virtualInput = input; }

UINT GetAudioInputDeviceCount()
{
    if (g_virtualInput)
        return 1;
    // SDL gives a negative count when it can't list devices; the default entry still counts then.
    const int listed = EnsureAudioSubsystem() ? SDL_GetNumAudioDevices(1) : 0;
    return 1 + static_cast<UINT>(std::max(listed, 0));
}

std::string GetAudioInputDeviceName(UINT device)
{
    if (g_virtualInput)
        return device == 0 ? "Virtual input" : "";
    if (device == 0)
        return "Default input";
    const char* name = EnsureAudioSubsystem() ? SDL_GetAudioDeviceName(static_cast<int>(device) - 1, 1) : nullptr;
    return name ? name : "";
}

bool IsAudioInputDeviceListed(UINT device)
{
    if (g_virtualInput)
        return device == 0;
    // SDL's driver for machines without sound offers a capture device of
    // silence: no input of the system.
    const char* driver = EnsureAudioSubsystem() ? SDL_GetCurrentAudioDriver() : nullptr;
    if (!driver || std::string_view(driver) == "dummy")
        return false;
    // The default entry is counted even if SDL lists nothing, so a count of 1 means no capture
    // device was found and device 0 is refused. With two capture devices the count is 3 and
    // devices 0 to 2 are listed.
    const UINT count = GetAudioInputDeviceCount();
    return device < count && count > 1;
}

uint32_t GetAudioInputDeviceFormats(UINT)
{
    // Read once, so that a change between the test and the call can't turn the pointer null.
    CVirtualAudioInput* v = g_virtualInput;
    return v ? v->Formats() : 0xFFF;
}

std::unique_ptr<IAudioInputBackend> OpenAudioInputBackend(UINT device)
{
    if (CVirtualAudioInput* v = g_virtualInput)
        return device == 0 ? std::make_unique<CVirtualInputBackend>(v) : nullptr;
    if (device >= GetAudioInputDeviceCount())
        return nullptr;
    return std::make_unique<CSdlCaptureBackend>(device);
}
