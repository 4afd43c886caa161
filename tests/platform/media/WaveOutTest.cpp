// Wave-out on the virtual device (headers play in order, come back done
// through the callback, reset returns the queue), once on SDL's dummy
// driver and once on a system without sound, where only the clock plays;
// the ring-buffer output's regions and cursor.
#include "platform/media/AudioOutput.h"
#include "platform/media/RingBufferOutput.h"
#include "platform/media/Tone.h"
#include "platform/media/WaveOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// Checks wave-out, Beep and the ring-buffer output by what reaches the device and what comes back
// to the caller. The fixture puts a virtual device in place that plays only as many frames as a
// test steps it, so byte counts, positions and finished headers can be compared exactly. The two
// tests outside the fixture remove that device and wait in real time, with a deadline. In both
// cases a callback records finished headers in a shared list and count, which must be cleared
// before a device is opened. The usual format has four bytes to a frame, so 100 frames are 400
// bytes.
WAVEFORMATEX Stereo16(DWORD rate = 44100) { return PcmWaveFormat(2, rate, 16); }

// Headers in the order they were finished. The vector has no lock: a test that plays in real time
// may read it only after g_doneCount shows that the entries are there.
std::vector<WAVEHDR*> g_done;
std::atomic<int> g_doneCount{0};

// Passed to waveOutOpen as a DWORD_PTR together with CALLBACK_FUNCTION. For WOM_DONE the first
// message parameter is the address of the finished WAVEHDR; other messages are ignored.
void CALLBACK_Done(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR header, DWORD_PTR)
{
    if (message == WOM_DONE) {
        // The entry goes in before the count rises, so a thread that sees a count of 2 also finds
        // both headers in the list.
        g_done.push_back(reinterpret_cast<WAVEHDR*>(header));
        ++g_doneCount;
    }
}

class WaveOutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_done.clear();
        g_doneCount = 0;
        UseVirtualAudioDevice(&device);
    }
    // The device is a member of the fixture and dies after this call, so the pointer to it must be
    // withdrawn here.
    void TearDown() override { UseVirtualAudioDevice(nullptr); }

    // Opens device 0 with the recording callback. It returns a value, which rules out the ASSERT
    // macros, so a failed open is reported and the test goes on with whatever handle was set.
    HWAVEOUT Open()
    {
        const WAVEFORMATEX f = Stereo16();
        HWAVEOUT out = nullptr;
        EXPECT_EQ(waveOutOpen(&out, 0, &f, reinterpret_cast<DWORD_PTR>(&CALLBACK_Done), 0, CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
        return out;
    }
    // The header only points into the vector: the data must outlive playback and must not be
    // resized while queued. The address to queue is that of the caller's WAVEHDR, which is also
    // what g_done receives.
    static WAVEHDR Header(std::vector<uint8_t>& data)
    {
        WAVEHDR h{};
        h.lpData = reinterpret_cast<LPSTR>(data.data());
        h.dwBufferLength = static_cast<DWORD>(data.size());
        return h;
    }

    CVirtualAudioDevice device;
};

TEST_F(WaveOutTest, HeadersPlayInOrderAndComeBackDone)
{
    HWAVEOUT out = Open();
    std::vector<uint8_t> a(400), b(400);
    std::iota(a.begin(), a.end(), 0);
    // Values wrap at 256, so b runs 100 to 255 and then on from 0. The different starts make a and
    // b distinguishable in the played bytes.
    std::iota(b.begin(), b.end(), 100);
    WAVEHDR ha = Header(a), hb = Header(b);
    for (WAVEHDR* h : {&ha, &hb}) {
        ASSERT_EQ(waveOutPrepareHeader(out, h, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(out, h, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    // A header that is still queued cannot be unprepared.
    EXPECT_EQ(waveOutUnprepareHeader(out, &ha, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(device.Step(150), 150u); // 600 bytes: a, then half of b
    ASSERT_EQ(g_done.size(), 1u);
    EXPECT_EQ(g_done[0], &ha);
    EXPECT_TRUE(ha.dwFlags & WHDR_DONE);
    EXPECT_FALSE(hb.dwFlags & WHDR_DONE);
    device.Step(100); // the rest of b, then 200 bytes of silence
    ASSERT_EQ(g_done.size(), 2u);
    const std::vector<uint8_t>& played = device.Played();
    // 150 and 100 frames at four bytes each.
    ASSERT_EQ(played.size(), 1000u);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), played.begin()));
    EXPECT_TRUE(std::equal(b.begin(), b.end(), played.begin() + 400));
    EXPECT_TRUE(std::all_of(played.begin() + 800, played.end(), [](uint8_t v) { return v == 0; }));
    MMTIME t{};
    t.wType = TIME_SAMPLES;
    ASSERT_EQ(waveOutGetPosition(out, &t, sizeof t), MMSYSERR_NOERROR);
    // The position counts the silence too: 200 frames of headers and 50 after them.
    EXPECT_EQ(t.u.sample, 250u);
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
}

TEST_F(WaveOutTest, PauseHoldsTheQueueAndResetReturnsIt)
{
    HWAVEOUT out = Open();
    std::vector<uint8_t> a(400, 7);
    WAVEHDR ha = Header(a);
    // Pausing comes before the write, so nothing of the header can have played when the device is
    // stepped.
    ASSERT_EQ(waveOutPause(out), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutPrepareHeader(out, &ha, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(out, &ha, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(device.Step(100), 0u);
    // Closing is refused while a header is queued. Reset hands it back through the callback,
    // marked done although none of it was played, and only then do unprepare and close succeed.
    EXPECT_EQ(waveOutClose(out), WAVERR_STILLPLAYING);
    ASSERT_EQ(waveOutReset(out), MMSYSERR_NOERROR);
    ASSERT_EQ(g_done.size(), 1u);
    EXPECT_TRUE(ha.dwFlags & WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(out, &ha, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
    EXPECT_FALSE(device.IsOpen());
}

// A beep is a square wave of its pitch for its length: 100 Hz for 50 ms
// are five periods in 2205 frames at 44.1 kHz, after which the device is
// let go. Pitches outside 37 to 32767 Hz play nothing and give FALSE, as
// does a device that will not open.
TEST_F(WaveOutTest, ABeepIsASquareWaveOfItsPitchForItsLength)
{
    // Beep returns only when its tone has played, so another thread has to step the device
    // meanwhile, 10 ms (441 frames) at a time. It yields when the device takes nothing.
    std::atomic<bool> over{false};
    std::thread clock([&] {
        while (!over)
            if (device.Step(441) == 0)
                std::this_thread::yield();
    });
    const BOOL beeped = Beep(100, 50);
    const BOOL low = Beep(36, 50), high = Beep(32768, 50);
    // The ends of the range play, 441 frames each.
    const BOOL lowest = Beep(37, 10), highest = Beep(32767, 10);
    // The clock must run until the last Beep has returned, and must be joined before Played() is
    // read, since stepping adds to it.
    over = true;
    clock.join();
    EXPECT_TRUE(beeped);
    EXPECT_FALSE(low);
    EXPECT_FALSE(high);
    EXPECT_TRUE(lowest);
    EXPECT_TRUE(highest);
    EXPECT_FALSE(device.IsOpen());
    std::vector<int16_t> left;
    const std::vector<uint8_t>& played = device.Played();
    // Both channels must carry the same sample. Frames of zero are silence around the beeps and
    // are dropped; the square wave itself has no zero samples.
    for (size_t i = 0; i + 3 < played.size(); i += 4) {
        int16_t l = 0, r = 0;
        std::memcpy(&l, &played[i], 2);
        std::memcpy(&r, &played[i + 2], 2);
        EXPECT_EQ(l, r);
        if (l != 0)
            left.push_back(l);
    }
    // 50 ms and twice 10 ms at 44.1 kHz. A refused pitch that played after all would show up as
    // extra samples.
    ASSERT_EQ(left.size(), 2205u + 441u + 441u);
    left.resize(2205);
    // A wave that starts high has no rising edge for its first period, so that one is counted
    // here; the loop counts the rest.
    int periods = left[0] > 0 ? 1 : 0;
    for (size_t i = 1; i < left.size(); ++i)
        periods += left[i - 1] < 0 && left[i] > 0;
    EXPECT_EQ(periods, 5);
    // A period is 441 samples, an odd number, so 221 are high and 220 low: 5 * 221 = 1105.
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](int16_t v) { return v > 0; }), 1105);
    device.SetRefuseOpen(true);
    EXPECT_FALSE(Beep(440, 50));
}

TEST_F(WaveOutTest, RefusesWhatNoDeviceOffers)
{
    WAVEFORMATEX f = Stereo16();
    f.wBitsPerSample = 24;
    // The block size is changed along with the sample size, 2 * 3 bytes, so the two agree with
    // each other.
    f.nBlockAlign = 6;
    EXPECT_EQ(waveOutOpen(nullptr, 0, &f, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
    f = Stereo16();
    // A query opens nothing and so needs no place for a handle.
    EXPECT_EQ(waveOutOpen(nullptr, 0, &f, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutOpen(nullptr, 5, &f, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_BADDEVICEID);
    device.SetRefuseOpen(true);
    HWAVEOUT out = nullptr;
    EXPECT_EQ(waveOutOpen(&out, 0, &f, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
}

TEST_F(WaveOutTest, RingHandsOutTwoRegionsAcrossTheEndAndPlaysFromTheCursor)
{
    auto ring = CRingBufferOutput::Create(0, Stereo16(), 32768);
    ASSERT_TRUE(ring);
    void *first, *second;
    DWORD n1, n2;
    // Only 32768 - 28672 = 4096 bytes are left before the end; the other 4096 come from the start
    // of the ring.
    ASSERT_TRUE(ring->Lock(28672, 8192, &first, &n1, &second, &n2));
    EXPECT_EQ(n1, 4096u);
    EXPECT_EQ(n2, 4096u);
    std::memset(first, 1, n1);
    std::memset(second, 2, n2);
    ring->Play();
    device.Step(8192); // the whole ring, from offset 0
    device.Step(1024);
    // 8192 frames are 32768 bytes and bring the cursor back to 0; 1024 more frames move it to
    // 4096.
    EXPECT_EQ(ring->GetPlayCursor(), 4096u);
    const std::vector<uint8_t>& played = device.Played();
    // Offset 0 belongs to the second region, hence the 2 first, the 1 at 28672, and the 2 again
    // once the ring wraps.
    EXPECT_EQ(played[0], 2);
    EXPECT_EQ(played[28672], 1);
    EXPECT_EQ(played[32768], 2);
    ring->Stop();
    EXPECT_EQ(device.Step(100), 0u);
    EXPECT_EQ(ring->GetPlayCursor(), 4096u);
}

// The real backend, once: SDL's dummy driver takes the bytes in real time.
TEST(WaveOutSdl, DummyDriverPlaysAndReturnsTheBuffers)
{
    UseVirtualAudioDevice(nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    g_done.clear();
    g_doneCount = 0;
    const WAVEFORMATEX f = Stereo16(48000);
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, 0, &f, reinterpret_cast<DWORD_PTR>(&CALLBACK_Done), 0, CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    std::vector<uint8_t> a(4800 * 4, 1), b(4800 * 4, 2); // 0.1 s each
    WAVEHDR ha{}, hb{};
    ha.lpData = reinterpret_cast<LPSTR>(a.data());
    ha.dwBufferLength = static_cast<DWORD>(a.size());
    hb.lpData = reinterpret_cast<LPSTR>(b.data());
    hb.dwBufferLength = static_cast<DWORD>(b.size());
    for (WAVEHDR* h : {&ha, &hb}) {
        ASSERT_EQ(waveOutPrepareHeader(out, h, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(out, h, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    // The deadline turns a callback that never comes into a failed check instead of a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (g_doneCount < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g_doneCount.load(), 2);
    MMTIME t{};
    t.wType = TIME_SAMPLES;
    waveOutGetPosition(out, &t, sizeof t);
    // Two headers of 4800 frames, and possibly silence after them, so only the lower bound is
    // certain.
    EXPECT_GE(t.u.sample, 9600u);
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
}

// No driver SDL knows: every device answers that there is no sound, and
// the clock takes the buffers in real time.
TEST(WaveOutWithoutSound, OnlyTheClockPlays)
{
    UseVirtualAudioDevice(nullptr);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    g_done.clear();
    g_doneCount = 0;
    const WAVEFORMATEX f = Stereo16(48000);
    HWAVEOUT out = nullptr;
    EXPECT_EQ(waveOutOpen(nullptr, 0, &f, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NODRIVER);
    EXPECT_EQ(waveOutOpen(&out, 0, &f, reinterpret_cast<DWORD_PTR>(&CALLBACK_Done), 0, CALLBACK_FUNCTION),
              MMSYSERR_NODRIVER);
    // The clock device opens with the same format and callback although device 0 has just been
    // refused.
    ASSERT_EQ(
        waveOutOpen(&out, WAVE_CLOCK_DEVICE, &f, reinterpret_cast<DWORD_PTR>(&CALLBACK_Done), 0, CALLBACK_FUNCTION),
        MMSYSERR_NOERROR);
    std::vector<uint8_t> a(4800 * 4, 1), b(4800 * 4, 2); // 0.1 s each
    WAVEHDR ha{}, hb{};
    ha.lpData = reinterpret_cast<LPSTR>(a.data());
    ha.dwBufferLength = static_cast<DWORD>(a.size());
    hb.lpData = reinterpret_cast<LPSTR>(b.data());
    hb.dwBufferLength = static_cast<DWORD>(b.size());
    for (WAVEHDR* h : {&ha, &hb}) {
        ASSERT_EQ(waveOutPrepareHeader(out, h, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(out, h, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_doneCount < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // This has to stop the test on failure: front() on an empty list is undefined.
    ASSERT_EQ(g_doneCount.load(), 2);
    EXPECT_EQ(g_done.front(), &ha);
    MMTIME t{};
    t.wType = TIME_SAMPLES;
    waveOutGetPosition(out, &t, sizeof t);
    EXPECT_GE(t.u.sample, 9600u);
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
}

} // namespace
