/*
 * Checks the arithmetic behind still pictures: how many sound samples a picture or an interval
 * lasts, on which ticks an interval takes a picture, what the frame length list offers, and how a
 * fader position becomes two quality values. The functions are called directly with tables of
 * values; only the tick counter carries state from one call to the next.
 */
#include "capture/StillPictures.h"

#include "tvcapture/CountryLookup.h"

#include <gtest/gtest.h>

namespace {

TEST(StillPictures, APictureLastsItsFramesAtTheProgramsOrElseTheProjectsRate)
{
    const struct {
        int32_t sampleRate;
        uint32_t programFlags;
        double projectFrameRate;
        int frames;
        uint32_t samples;
    } cases[] = {
        {48000, PROGRAM_FLAG_PAL, 30, 4, 7680},    // 48000 x 0.04 x 4
        {48000, PROGRAM_FLAG_NTSC, 25, 1, 1601},   // 48000 x 0.0333667
        {44100, PROGRAM_FLAG_NTSC, 25, 16, 23543}, // truncated
        {48000, 0, 25, 4, 7680},                   // neither flag: the project's 25 fps
        {48000, 0, 50, 2, 1920},
        {44100, 0, 0, 1, 1764}, // no project rate: PAL
    };
    // Fractions are cut, not rounded: 44100 x 16 x 0.0333667 is about 23543.5 and gives 23543.
    for (const auto& c : cases) {
        const double frameTime = PictureFrameTime(c.programFlags, c.projectFrameRate);
        EXPECT_EQ(PictureLengthSamples(c.sampleRate, frameTime, c.frames), c.samples)
            << c.sampleRate << " flags " << c.programFlags << " frames " << c.frames;
    }
    EXPECT_EQ(IntervalLengthSamples(44100, 5), 220500u);
    EXPECT_EQ(IntervalLengthSamples(48000, 999), 47952000u);
}

TEST(StillPictures, TheIntervalTakesAPictureEveryLengthPlusOneTicks)
{
    // The counter belongs to the caller and must survive between calls.
    uint16_t ticks = 0;
    std::vector<int> pictures;
    for (int tick = 1; tick <= 12; ++tick)
        if (IntervalTickTakesPicture(ticks, 3))
            pictures.push_back(tick);
    EXPECT_EQ(pictures, (std::vector<int>{4, 8, 12})) << "the counter passes 0, 1, 2 and 3 first";
}

TEST(StillPictures, TheFrameLengthListOffersPowersOfTwoAndTheInterval)
{
    const auto entries = FrameLengthEntries();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].text, "1 Frame");
    EXPECT_EQ(entries[4].text, "16 Frame");
    EXPECT_EQ(entries[4].framesPerPicture, 16);
    EXPECT_EQ(entries[5].text, "Intervallo");
    EXPECT_EQ(entries[5].framesPerPicture, kIntervalPicture);
    EXPECT_EQ(entries[kDefaultFrameLengthIndex].framesPerPicture, 2);
}

TEST(StillPictures, TheQualityFaderMapsOntoTheStoredAndThePictureQuality)
{
    const struct {
        int position, stored, picture;
    } cases[] = {{0, 10, 40}, {50, 55, 70}, {73, 75, 83}, {100, 100, 100}, {1, 10, 40}};
    // The results match 10 + 0.9 x position and 40 + 0.6 x position, cut to whole numbers: 73
    // gives 75.7 and 83.8, so 75 and 83.
    for (const auto& c : cases) {
        EXPECT_EQ(StoredStillQuality(c.position), c.stored) << c.position;
        EXPECT_EQ(PictureQuality(c.position), c.picture) << c.position;
    }
}

} // namespace
