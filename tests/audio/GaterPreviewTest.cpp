// The gater's preview buffers: the default settings play the object back
// with its end fades, each buffer takes one whole set of settings while
// the dialog changes them on another thread, and an unhooked dialog gives
// silence.
#include "audio/GaterPreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int64_t kSoundFrames = 32000;
constexpr int kPreviewBuffer = 1024;

class GaterPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sound.resize(kSoundFrames * 2);
        for (size_t i = 0; i < sound.size(); ++i)
            sound[i] = int16_t(8000.0 * std::sin(0.02 * double(i / 2)) + (i % 2 ? 3000 : -3000));
        ResetGaterSettings(source.settings);
        source.values = sound.data();
        source.count = int64_t(sound.size());
        PublishGaterPreview(source);
        StartGaterPreview(state);
    }
    void TearDown() override { UnhookGaterPreview(); }
    std::vector<int16_t> PlayAll()
    {
        std::vector<int16_t> out(sound.size() + kPreviewBuffer);
        for (size_t at = 0; at < sound.size(); at += kPreviewBuffer)
            FillGaterPreview(state, out.data() + at, kPreviewBuffer);
        out.resize(sound.size());
        return out;
    }

    std::vector<int16_t> sound;
    GaterPreviewSource source;
    GaterPreviewState state;
};

TEST_F(GaterPreviewTest, DefaultSettingsPlayTheObjectWithItsEndFades)
{
    const std::vector<int16_t> out = PlayAll();
    // The fade-out covers the last step's last 100 positions, up to its even end.
    for (size_t i = 100; i + 102 < sound.size(); ++i)
        ASSERT_EQ(out[i], sound[i]) << i;
    EXPECT_EQ(out[0], 0);
    EXPECT_NEAR(out[50], sound[50] * 0.5, 1.0);
    EXPECT_NEAR(out[sound.size() - 52], sound[sound.size() - 52] * 0.5, 1.0);
}

TEST_F(GaterPreviewTest, TheOutputShiftAttenuatesAndAFilterColumnNeedsNoFades)
{
    source.shift = 1;
    PublishGaterPreview(source);
    const std::vector<int16_t> halved = PlayAll();
    EXPECT_EQ(halved[5000], int16_t(sound[5000] >> 1));
    source.settings.filterMode = true;
    UpdateGaterColumns(source.settings);
    PublishGaterPreview(source);
    StartGaterPreview(state);
    const std::vector<int16_t> filtered = PlayAll();
    // Every column alike: one resonator a channel running through all the
    // steps, without fades, halved by the shift.
    Resonator resonator{};
    InitResonator(&resonator, source.sampleRate, source.settings.frequency[0], source.settings.bandwidth[0]);
    ResonatorChannelState channels[2] = {};
    int differing = 0;
    for (size_t i = 0; i + 1 < sound.size(); ++i) {
        const double y = RunResonator(resonator, channels[i % 2], sound[i]) * source.settings.level[0] / 100.0 / 2.0;
        differing += filtered[i] != int16_t(std::clamp(y, -32768.0, 32767.0));
    }
    EXPECT_EQ(differing, 0);
    EXPECT_NE(filtered[1], 0);
}

TEST_F(GaterPreviewTest, EachBufferTakesOneWholeSetOfSettings)
{
    GaterSettings half = source.settings;
    for (int k = 0; k < kGaterColumns; ++k)
        SetGaterFader(half, k, 50);
    std::atomic<bool> done{false};
    std::thread dialog([&] {
        GaterPreviewSource changed = source;
        for (int round = 0; !done; ++round) {
            changed.settings = round % 2 ? half : source.settings;
            PublishGaterPreview(changed);
        }
    });
    int mixed = 0;
    std::vector<int16_t> buffer(kPreviewBuffer);
    for (int n = 0; n < 400; ++n) {
        if (state.position + kPreviewBuffer >= int64_t(sound.size()))
            StartGaterPreview(state);
        const int64_t at = state.position;
        FillGaterPreview(state, buffer.data(), kPreviewBuffer);
        // Away from the steps' seams a buffer is either all full or all half level.
        int full = 0, halfLevel = 0;
        for (int i = 0; i < kPreviewBuffer; ++i) {
            const int64_t o = at + i;
            const int64_t inStep = o % (int64_t(sound.size()) / 16);
            if (inStep < 100 || inStep > int64_t(sound.size()) / 16 - 100 || sound[o] == 0)
                continue;
            const bool isFull = buffer[i] == sound[o];
            const bool isHalf = std::abs(buffer[i] - sound[o] * 0.5) <= 1.0;
            full += isFull && !isHalf;
            halfLevel += isHalf && !isFull;
        }
        mixed += full > 0 && halfLevel > 0;
    }
    done = true;
    dialog.join();
    EXPECT_EQ(mixed, 0);
}

TEST_F(GaterPreviewTest, AnUnhookedDialogGivesSilence)
{
    UnhookGaterPreview();
    std::vector<int16_t> buffer(kPreviewBuffer, 7);
    EXPECT_FALSE(FillGaterPreview(state, buffer.data(), kPreviewBuffer));
    EXPECT_EQ(buffer, std::vector<int16_t>(kPreviewBuffer, 0));
}

} // namespace
