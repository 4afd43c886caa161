/*
 * Turns a device number into a name, a set of capabilities or a connection, and plays through SDL,
 * a bare system clock or a device stepped by hand. Number 0 goes to SDL and higher numbers to the
 * ALSA list, unless a virtual device is installed, which then answers for 0 and hides the rest.
 * Open stores the owner's pull, SetRunning(true) lets it be called and Close ends the calls. The
 * pull runs without the locks of these backends held, so it may stop its own device.
 */
#include "platform/media/AudioOutput.h"

#include "platform/media/AudioOutputInternal.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <thread>

namespace {

// Borrowed, not owned: the device must outlive its installation and every connection made to it,
// since a connection keeps its own pointer and touches the device again when it closes.
std::atomic<CVirtualAudioDevice*> g_virtualDevice{nullptr};

bool EnsureSdlAudioSubsystem()
{
    // Tried once per process: a failure is remembered, and later calls answer false without asking
    // SDL again.
    static const bool ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return ready;
}

// SDL2 audio: the callback runs on SDL's audio thread and pulls from the owner.
class CSdlAudioBackend final : public IAudioOutputBackend {
public:
    ~CSdlAudioBackend() override { Close(); }

    bool Open(const WAVEFORMATEX& format, AudioPull pull) override
    {
        if (!IsPlayableFormat(format) || !EnsureSdlAudioSubsystem())
            return false;
        pull_ = std::move(pull);
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(format.nSamplesPerSec);
        want.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(format.nChannels);
        want.samples = 1024;
        want.callback = &CSdlAudioBackend::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // With no changes allowed SDL converts to what the hardware takes, so the callback deals
        // in the caller's format and `have` needs no look. The device opens paused.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        return device_ != 0;
    }
    void SetRunning(bool running) override
    {
        if (device_)
            SDL_PauseAudioDevice(device_, running ? 0 : 1);
    }
    void Close() override
    {
        // The close returns only after a running callback has ended, so pull_ is not called
        // afterwards. The zeroed id makes a second Close, such as the destructor's, do nothing.
        if (device_)
            SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

private:
    static void Callback(void* self, Uint8* stream, int length)
    {
        static_cast<CSdlAudioBackend*>(self)->pull_(stream, static_cast<size_t>(length));
    }

    SDL_AudioDeviceID device_ = 0;
    AudioPull pull_;
};

class CClockAudioBackend final : public IAudioOutputBackend {
public:
    ~CClockAudioBackend() override { Close(); }

    bool Open(const WAVEFORMATEX& format, AudioPull pull) override
    {
        if (!IsPlayableFormat(format) || thread_.joinable())
            return false;
        pull_ = std::move(pull);
        rate_ = format.nSamplesPerSec;
        blockAlign_ = format.nBlockAlign;
        closing_ = false;
        thread_ = std::thread([this] { Run(); });
        return true;
    }
    void SetRunning(bool running) override
    {
        std::lock_guard lock(mutex_);
        // Only the step from stopped to running restarts the count; a repeated true leaves it
        // alone. Time spent stopped is therefore never owed.
        if (running && !running_) {
            startedAt_ = std::chrono::steady_clock::now();
            pulledSinceStart_ = 0;
        }
        running_ = running;
        wake_.notify_all();
    }
    void Close() override
    {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable())
                return;
            closing_ = true;
            running_ = false;
            wake_.notify_all();
        }
        // Joined after the lock is released, because Run needs the lock to wake up and leave. The
        // pull must not call Close, as the thread would then wait for itself.
        thread_.join();
    }

private:
    static constexpr auto kTick = std::chrono::milliseconds(10);

    void Run()
    {
        std::vector<uint8_t> chunk;
        std::unique_lock lock(mutex_);
        while (!closing_) {
            if (!running_) {
                wake_.wait(lock);
                continue;
            }
            wake_.wait_for(lock, kTick);
            if (closing_ || !running_)
                continue;
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - startedAt_);
            // At 48000 Hz, 10 ms give 10000 * 48000 / 1000000 = 480 frames, or 1920 bytes at 4
            // bytes a frame. Each round measures from the start again, so neither the fraction cut
            // off nor a late wake-up adds up to a drift.
            const uint64_t due = uint64_t(elapsed.count()) * rate_ / 1000000;
            if (due <= pulledSinceStart_)
                continue;
            chunk.resize(size_t(due - pulledSinceStart_) * size_t(blockAlign_));
            // Booked before the lock is dropped: a stop and restart during the pull sets the count
            // to 0, which a later update would spoil.
            pulledSinceStart_ = due;
            // The pull may finish buffers whose reports reach the owner: it
            // runs outside the lock.
            lock.unlock();
            pull_(chunk.data(), chunk.size());
            lock.lock();
        }
    }

    AudioPull pull_;
    uint64_t rate_ = 48000;
    int blockAlign_ = 4;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false, closing_ = false;
    std::chrono::steady_clock::time_point startedAt_;
    uint64_t pulledSinceStart_ = 0;
};

} // namespace

// Stands outside the unnamed namespace because the friend declaration in the header means the
// global class of this name.
class CVirtualAudioBackend final : public IAudioOutputBackend {
public:
    explicit CVirtualAudioBackend(CVirtualAudioDevice* device) : device_(device) {}
    ~CVirtualAudioBackend() override { Close(); }

    bool Open(const WAVEFORMATEX& format, AudioPull pull) override
    {
        std::lock_guard lock(device_->mutex_);
        if (device_->refuseOpen_ || !IsPlayableFormat(format))
            return false;
        device_->pull_ = std::move(pull);
        device_->blockAlign_ = format.nBlockAlign;
        device_->running_ = false;
        open_ = true;
        return true;
    }
    void SetRunning(bool running) override
    {
        std::lock_guard lock(device_->mutex_);
        if (open_)
            device_->running_ = running;
    }
    void Close() override
    {
        std::lock_guard lock(device_->mutex_);
        if (!open_)
            return;
        device_->pull_ = nullptr;
        device_->running_ = false;
        open_ = false;
    }

private:
    CVirtualAudioDevice* device_;
    bool open_ = false;
};

size_t CVirtualAudioDevice::Step(size_t frames)
{
    AudioPull pull;
    int align;
    {
        std::lock_guard lock(mutex_);
        if (!pull_ || !running_)
            return 0;
        // A copy keeps the function alive when the pull itself closes the device and so clears
        // pull_.
        pull = pull_;
        align = blockAlign_;
    }
    // The pull runs outside the lock: it may complete buffers whose callbacks
    // stop or close this device.
    std::vector<uint8_t> chunk(frames * static_cast<size_t>(align));
    pull(chunk.data(), chunk.size());
    played_.insert(played_.end(), chunk.begin(), chunk.end());
    return frames;
}

bool CVirtualAudioDevice::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return static_cast<bool>(pull_);
}

bool CVirtualAudioDevice::IsRunning() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

void UseVirtualAudioDevice(CVirtualAudioDevice* device) { g_virtualDevice = device; }

bool IsPlayableFormat(const WAVEFORMATEX& f)
{
    // The block size has to agree with the rest: 2 channels of 16 bits make 4, and another value
    // is refused, because the clock and virtual backends size their chunks by it.
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
           (f.nChannels == 1 || f.nChannels == 2) && f.nSamplesPerSec >= 8000 && f.nSamplesPerSec <= 192000 &&
           f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

bool HasAudioOutputSystem() { return g_virtualDevice || EnsureSdlAudioSubsystem(); }

namespace {

// The ALSA PCM behind a device after the default output; empty for none.
std::string AlsaPcmOfDevice(UINT device)
{
    if (device == 0 || g_virtualDevice)
        return {};
    const std::vector<std::string> pcms = ListAlsaPlaybackPcms();
    // Device 1 is pcms[0]; with three PCMs, device 3 is the last and 4 gives an empty name. The
    // list is read anew on each call.
    return device <= pcms.size() ? pcms[device - 1] : std::string();
}

} // namespace

bool CanOpenAudioOutput(UINT device) { return device == 0 ? HasAudioOutputSystem() : !AlsaPcmOfDevice(device).empty(); }

UINT GetAudioOutputDeviceCount() { return g_virtualDevice ? 1 : 1 + static_cast<UINT>(ListAlsaPlaybackPcms().size()); }

std::string GetAudioOutputDeviceName(UINT device)
{
    if (device == 0)
        return g_virtualDevice ? "Virtual output" : "Default output";
    return AlsaPcmOfDevice(device);
}

std::vector<std::string> GetAudioOutputDeviceNames()
{
    std::vector<std::string> names{GetAudioOutputDeviceName(0)};
    if (!g_virtualDevice) {
        std::vector<std::string> pcms = ListAlsaPlaybackPcms();
        names.insert(names.end(), std::make_move_iterator(pcms.begin()), std::make_move_iterator(pcms.end()));
    }
    return names;
}

AudioOutputCapabilities GetAudioOutputCapabilities(UINT device)
{
    if (CVirtualAudioDevice* v = g_virtualDevice)
        return device == 0 ? v->Capabilities() : AudioOutputCapabilities{0, 0};
    if (device == 0)
        return AudioOutputCapabilities{};
    const std::string pcm = AlsaPcmOfDevice(device);
    return AudioOutputCapabilities{pcm.empty() ? 0 : ProbeAlsaPcmFormats(pcm), 0};
}

std::unique_ptr<IAudioOutputBackend> OpenAudioOutputBackend(UINT device)
{
    if (device == 0) {
        if (CVirtualAudioDevice* v = g_virtualDevice)
            return std::make_unique<CVirtualAudioBackend>(v);
        return std::make_unique<CSdlAudioBackend>();
    }
    const std::string pcm = AlsaPcmOfDevice(device);
    // Null means there is no such device. A returned connection still has to be opened, and that
    // can fail.
    return pcm.empty() ? nullptr : OpenAlsaPcmBackend(pcm);
}

std::unique_ptr<IAudioOutputBackend> OpenClockAudioBackend() { return std::make_unique<CClockAudioBackend>(); }
