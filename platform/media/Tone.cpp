#include "platform/media/Tone.h"

#include "platform/media/WaveOut.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

constexpr DWORD kToneRate = 44100;
constexpr int16_t kToneLevel = 8192; // a quarter of full scale

struct ToneState {
    std::mutex mutex;
    std::condition_variable played;
    bool done = false;
};

void CALLBACK_ToneDone(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR)
{
    if (message != WOM_DONE)
        return;
    auto* state = reinterpret_cast<ToneState*>(instance);
    std::lock_guard lock(state->mutex);
    state->done = true;
    state->played.notify_all();
}

// Stereo frames, high for the first half of every period and low for the second.
std::vector<int16_t> SquareWave(DWORD frequency, DWORD duration)
{
    const uint64_t frames = uint64_t(kToneRate) * duration / 1000;
    std::vector<int16_t> samples(frames * 2);
    for (uint64_t frame = 0; frame < frames; ++frame) {
        const bool high = (frame * frequency * 2 / kToneRate) % 2 == 0;
        samples[frame * 2] = samples[frame * 2 + 1] = high ? kToneLevel : int16_t(-kToneLevel);
    }
    return samples;
}

} // namespace

BOOL Beep(DWORD frequency, DWORD duration)
{
    if (frequency < 37 || frequency > 32767)
        return FALSE;
    std::vector<int16_t> samples = SquareWave(frequency, duration);
    if (samples.empty())
        return TRUE;
    const WAVEFORMATEX format = PcmWaveFormat(2, kToneRate, 16);
    ToneState state;
    HWAVEOUT out = nullptr;
    if (waveOutOpen(&out, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&CALLBACK_ToneDone),
                    reinterpret_cast<DWORD_PTR>(&state), CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
        return FALSE;
    WAVEHDR header{};
    header.lpData = reinterpret_cast<LPSTR>(samples.data());
    header.dwBufferLength = DWORD(samples.size() * sizeof samples[0]);
    bool played = waveOutPrepareHeader(out, &header, sizeof header) == MMSYSERR_NOERROR &&
                  waveOutWrite(out, &header, sizeof header) == MMSYSERR_NOERROR;
    if (played) {
        std::unique_lock lock(state.mutex);
        played = state.played.wait_for(lock, std::chrono::milliseconds(duration + 1000),
                                       [&state] { return state.done; });
    }
    (void)waveOutReset(out);
    (void)waveOutUnprepareHeader(out, &header, sizeof header);
    (void)waveOutClose(out);
    return played ? TRUE : FALSE;
}
