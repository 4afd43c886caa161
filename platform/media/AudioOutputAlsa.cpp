// The ALSA playback devices beside the system's default output: the PCMs the
// configuration offers for playback, in the order of its hints, what each
// accepts of the classic formats (probed through its hardware parameters)
// and a connection that plays into one. libasound is loaded when a caller
// first asks, so the program runs on a machine without it.
#include "platform/media/AudioOutputInternal.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace {

#define TEV_ALSA_PCM_FUNCTIONS(X)                                                                                      \
    X(snd_device_name_hint)                                                                                            \
    X(snd_device_name_get_hint)                                                                                        \
    X(snd_device_name_free_hint)                                                                                       \
    X(snd_pcm_open)                                                                                                    \
    X(snd_pcm_close)                                                                                                   \
    X(snd_pcm_hw_params_malloc)                                                                                        \
    X(snd_pcm_hw_params_free)                                                                                          \
    X(snd_pcm_hw_params_any)                                                                                           \
    X(snd_pcm_hw_params_copy)                                                                                          \
    X(snd_pcm_hw_params_set_access)                                                                                    \
    X(snd_pcm_hw_params_set_format)                                                                                    \
    X(snd_pcm_hw_params_set_channels)                                                                                  \
    X(snd_pcm_hw_params_test_rate)                                                                                     \
    X(snd_pcm_set_params)                                                                                              \
    X(snd_pcm_writei)                                                                                                  \
    X(snd_pcm_recover)                                                                                                 \
    X(snd_pcm_pause)                                                                                                   \
    X(snd_pcm_drop)

struct AlsaPcmLibrary {
#define TEV_ALSA_PCM_POINTER(name) decltype(&::name) name = nullptr;
    TEV_ALSA_PCM_FUNCTIONS(TEV_ALSA_PCM_POINTER)
#undef TEV_ALSA_PCM_POINTER
    bool loaded = false;
};

const AlsaPcmLibrary& AlsaPcm()
{
    static const AlsaPcmLibrary library = [] {
        AlsaPcmLibrary lib;
        void* handle = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return lib;
        bool complete = true;
#define TEV_ALSA_PCM_RESOLVE(name)                                                                                     \
    lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                                            \
    complete = complete && lib.name;
        TEV_ALSA_PCM_FUNCTIONS(TEV_ALSA_PCM_RESOLVE)
#undef TEV_ALSA_PCM_RESOLVE
        lib.loaded = complete;
        return lib;
    }();
    return library;
}

std::string TakeAlsaHint(void* hint, const char* id)
{
    char* value = AlsaPcm().snd_device_name_get_hint(hint, id);
    std::string text = value ? value : "";
    std::free(value);
    return text;
}

struct ClassicFormat {
    unsigned rate;
    snd_pcm_format_t format;
    unsigned channels;
};

// The format bits in their order: each rate with 8-bit mono, 8-bit stereo,
// 16-bit mono and 16-bit stereo.
constexpr ClassicFormat kClassicFormats[] = {
    {11025, SND_PCM_FORMAT_U8, 1},     {11025, SND_PCM_FORMAT_U8, 2},     {11025, SND_PCM_FORMAT_S16_LE, 1},
    {11025, SND_PCM_FORMAT_S16_LE, 2}, {22050, SND_PCM_FORMAT_U8, 1},     {22050, SND_PCM_FORMAT_U8, 2},
    {22050, SND_PCM_FORMAT_S16_LE, 1}, {22050, SND_PCM_FORMAT_S16_LE, 2}, {44100, SND_PCM_FORMAT_U8, 1},
    {44100, SND_PCM_FORMAT_U8, 2},     {44100, SND_PCM_FORMAT_S16_LE, 1}, {44100, SND_PCM_FORMAT_S16_LE, 2},
};

bool AcceptsClassicFormat(snd_pcm_t* pcm, const snd_pcm_hw_params_t* any, snd_pcm_hw_params_t* trial,
                          const ClassicFormat& f)
{
    const AlsaPcmLibrary& alsa = AlsaPcm();
    alsa.snd_pcm_hw_params_copy(trial, any);
    return alsa.snd_pcm_hw_params_set_access(pcm, trial, SND_PCM_ACCESS_RW_INTERLEAVED) == 0 &&
           alsa.snd_pcm_hw_params_set_format(pcm, trial, f.format) == 0 &&
           alsa.snd_pcm_hw_params_set_channels(pcm, trial, f.channels) == 0 &&
           alsa.snd_pcm_hw_params_test_rate(pcm, trial, f.rate, 0) == 0;
}

// Plays into one PCM from a thread of its own. A PCM that takes samples
// faster than they play (a null or file device) is held to the clock, so the
// owner's buffers come back at the pace of a real device.
class CAlsaPcmBackend final : public IAudioOutputBackend {
public:
    explicit CAlsaPcmBackend(std::string name) : name_(std::move(name)) {}
    ~CAlsaPcmBackend() override { Close(); }

    bool Open(const WAVEFORMATEX& format, AudioPull pull) override
    {
        const AlsaPcmLibrary& alsa = AlsaPcm();
        if (!IsPlayableFormat(format) || !alsa.loaded || pcm_)
            return false;
        if (alsa.snd_pcm_open(&pcm_, name_.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
            pcm_ = nullptr;
            return false;
        }
        if (alsa.snd_pcm_set_params(pcm_, format.wBitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE,
                                    SND_PCM_ACCESS_RW_INTERLEAVED, format.nChannels, format.nSamplesPerSec, 1,
                                    kLatencyMicroseconds) < 0) {
            alsa.snd_pcm_close(pcm_);
            pcm_ = nullptr;
            return false;
        }
        pull_ = std::move(pull);
        rate_ = format.nSamplesPerSec;
        blockAlign_ = format.nBlockAlign;
        closing_ = false;
        running_ = false;
        thread_ = std::thread([this] { Run(); });
        return true;
    }
    void SetRunning(bool running) override
    {
        std::lock_guard lock(mutex_);
        running_ = running;
        wake_.notify_all();
    }
    void Close() override
    {
        if (!pcm_)
            return;
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            wake_.notify_all();
        }
        thread_.join();
        AlsaPcm().snd_pcm_drop(pcm_);
        AlsaPcm().snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }

private:
    static constexpr unsigned kLatencyMicroseconds = 100000;

    void Run()
    {
        const AlsaPcmLibrary& alsa = AlsaPcm();
        const size_t period = std::max<size_t>(rate_ / 50, 1); // 20 ms
        std::vector<uint8_t> chunk(period * size_t(blockAlign_));
        bool devicePaused = false, clockRunning = false;
        std::unique_lock lock(mutex_);
        while (!closing_) {
            if (!running_) {
                // Where the device cannot pause, what it holds plays out.
                if (clockRunning && !devicePaused)
                    devicePaused = alsa.snd_pcm_pause(pcm_, 1) == 0;
                clockRunning = false;
                wake_.wait(lock, [this] { return running_ || closing_; });
                continue;
            }
            if (devicePaused) {
                alsa.snd_pcm_pause(pcm_, 0);
                devicePaused = false;
            }
            if (!clockRunning) {
                clockStart_ = std::chrono::steady_clock::now();
                framesSinceClockStart_ = 0;
                clockRunning = true;
            }
            if (!WaitForClock(lock, period))
                continue;
            // The pull may finish buffers whose reports reach the owner: it
            // runs outside the lock, as does the write that may block.
            lock.unlock();
            pull_(chunk.data(), chunk.size());
            Write(chunk.data(), period);
            lock.lock();
            framesSinceClockStart_ += period;
        }
    }

    // Waits while the next frames would run further ahead of the clock than
    // twice the device's buffer; false when stopped or closed meanwhile.
    bool WaitForClock(std::unique_lock<std::mutex>& lock, size_t period)
    {
        const uint64_t allowed = uint64_t(rate_) * 2 * kLatencyMicroseconds / 1000000;
        const uint64_t wanted = framesSinceClockStart_ + period;
        if (wanted > allowed) {
            const auto due = clockStart_ + std::chrono::microseconds((wanted - allowed) * 1000000 / rate_);
            wake_.wait_until(lock, due, [this] { return closing_ || !running_; });
        }
        return !closing_ && running_;
    }

    void Write(const uint8_t* data, size_t frames)
    {
        const AlsaPcmLibrary& alsa = AlsaPcm();
        while (frames > 0) {
            const snd_pcm_sframes_t n = alsa.snd_pcm_writei(pcm_, data, frames);
            if (n < 0) {
                if (alsa.snd_pcm_recover(pcm_, int(n), 1) < 0)
                    return; // the device is gone: the bytes are dropped and the clock of the owner runs on
                continue;
            }
            frames -= size_t(n);
            data += size_t(n) * size_t(blockAlign_);
        }
    }

    std::string name_;
    snd_pcm_t* pcm_ = nullptr;
    AudioPull pull_;
    unsigned rate_ = 48000;
    int blockAlign_ = 4;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false, closing_ = false;
    uint64_t framesSinceClockStart_ = 0;
    std::chrono::steady_clock::time_point clockStart_;
};

} // namespace

std::vector<std::string> ListAlsaPlaybackPcms()
{
    const AlsaPcmLibrary& alsa = AlsaPcm();
    std::vector<std::string> names;
    void** hints = nullptr;
    if (!alsa.loaded || alsa.snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints)
        return names;
    for (void** hint = hints; *hint; ++hint) {
        std::string name = TakeAlsaHint(*hint, "NAME");
        // A PCM without direction serves both; one for recording only is no output.
        if (!name.empty() && TakeAlsaHint(*hint, "IOID") != "Input")
            names.push_back(std::move(name));
    }
    alsa.snd_device_name_free_hint(hints);
    return names;
}

DWORD ProbeAlsaPcmFormats(const std::string& name)
{
    const AlsaPcmLibrary& alsa = AlsaPcm();
    snd_pcm_t* pcm = nullptr;
    // A device busy elsewhere answers at once rather than waiting for it.
    if (!alsa.loaded || alsa.snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return 0;
    snd_pcm_hw_params_t *any = nullptr, *trial = nullptr;
    DWORD formats = 0;
    if (alsa.snd_pcm_hw_params_malloc(&any) == 0 && alsa.snd_pcm_hw_params_malloc(&trial) == 0 &&
        alsa.snd_pcm_hw_params_any(pcm, any) >= 0)
        for (size_t bit = 0; bit < std::size(kClassicFormats); ++bit)
            if (AcceptsClassicFormat(pcm, any, trial, kClassicFormats[bit]))
                formats |= DWORD(1) << bit;
    if (trial)
        alsa.snd_pcm_hw_params_free(trial);
    if (any)
        alsa.snd_pcm_hw_params_free(any);
    alsa.snd_pcm_close(pcm);
    return formats;
}

std::unique_ptr<IAudioOutputBackend> OpenAlsaPcmBackend(const std::string& name)
{
    return std::make_unique<CAlsaPcmBackend>(name);
}
