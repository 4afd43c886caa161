/*
 * Checks the conversion between sample positions and display text in both directions, together
 * with the small unit conversions around it. Expected values come either from hand-computed tables
 * or from an independent count of drop-frame labels, so formatter and parser are not merely
 * compared with each other. Most tests build a small project with a sample rate, a frame rate and
 * a time unit, format a position through one of two helpers, and compare or parse back the text.
 * The time-code standard and offset are global settings, so tests that change them set their
 * starting values and put them back to 25 frames and no offset.
 */
#include "model/TimeFormats.h"

#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Sets a 4/4 bar but no tempo and no ticks per beat. Tests that work in bars must fill pi_BPM and
// pi_TicksPerBeat themselves.
std::unique_ptr<ProjektInfo> MakeProject(int32_t rate, double fps, int32_t unit)
{
    auto p = std::make_unique<ProjektInfo>();
    p->pi_Periods = rate;
    p->pi_FrameRate = fps;
    p->pi_TimeUnit = unit;
    p->pi_BarMeasures[0] = 4;
    p->pi_BarMeasures[1] = 4;
    return p;
}

// The unit comes from the project's pi_TimeUnit, so changing that field between calls changes the
// result.
std::string Format(ProjektInfo* p, int32_t samples, uint32_t flags = 0)
{
    char text[TIME_TEXT_LEN];
    FormatPositionByUnit(p, samples, text, flags, false);
    return text;
}

// Takes the unit as an argument and leaves the project's own unit out of it. The rate of 0 at the
// end means no override, so pi_Periods applies.
std::string FormatIn(int32_t unit, ProjektInfo* p, int32_t samples, uint32_t flags = 0)
{
    char text[TIME_TEXT_LEN];
    FormatPositionByUnitWithRate(unit, p, samples, text, flags, false, 0);
    return text;
}

} // namespace

TEST(TimeFormats, TimeCodeFieldLayouts)
{
    auto p = MakeProject(48000, 25.0, TIMEUNIT_SMPTE);
    // 3661 seconds are 1:01:01, and 23040 samples are 12 frames of 1920 samples (48000 / 25).
    const int32_t pos = 48000 * 3661 + 23040;
    EXPECT_EQ(Format(p.get(), pos), "1:01:01:12");
    EXPECT_EQ(Format(p.get(), pos, TCF_TWO_DIGIT_HOURS), "01:01:01:12");
    // Zero hours are dropped without a flag; this flag drops zero minutes as well, leaving seconds
    // and frames.
    EXPECT_EQ(Format(p.get(), 23040, TCF_NO_ZERO_MINUTES), "00:12");
    EXPECT_EQ(Format(p.get(), 23040), "00:00:12");
    EXPECT_EQ(Format(p.get(), 48000 * 3600 * 12), "12:00:00:00");
    // 72000 samples are 1.5 seconds, so the last field reads 500 in milliseconds and 50 in
    // hundredths.
    EXPECT_EQ(FormatIn(TIMEUNIT_SMPTE_MS, p.get(), 72000, TCF_TWO_DIGIT_HOURS), "00:00:01:500");
    EXPECT_EQ(FormatIn(TIMEUNIT_HUNDREDTHS, p.get(), 72000, TCF_TWO_DIGIT_HOURS), "00:00:01:50");
    EXPECT_EQ(Format(p.get(), 48000 * 3725, TCF_HMS), "01:02:05");

    // With a sample rate of 0 there is nothing to divide by; the text is all zeros.
    auto none = MakeProject(0, 25.0, TIMEUNIT_SMPTE);
    EXPECT_EQ(Format(none.get(), 1000), "00:00:00:00");
}

TEST(TimeFormats, NonDropClockRunsSlow)
{
    auto p = MakeProject(48000, 30000.0 / 1001.0, TIMEUNIT_SMPTE29ND);
    // Non-drop labels count thirty frames to a second, but one real second holds only 29.97 of
    // them. Frame 29 is the last one begun, so the label has not reached 00:01:00 yet. The plain
    // SMPTE unit below shows the full second for the same position and frame rate.
    EXPECT_EQ(Format(p.get(), 48000), "00:00:29");
    p->pi_TimeUnit = TIMEUNIT_SMPTE;
    EXPECT_EQ(Format(p.get(), 48000), "00:01:00");
}

TEST(TimeFormats, DropFrameKnownValues)
{
    // A ten-minute block holds 10 * 1800 - 9 * 2 = 17982 frames, and an hour six blocks, 107892.
    // Frame 1800 is the first of minute one and takes label 02, while frame 17982 opens minute
    // ten, where no labels are skipped.
    struct Case {
        double frame;
        int h, m, s, f;
    } cases[] = {
        {0, 0, 0, 0, 0},      {1799, 0, 0, 59, 29},        {1800, 0, 1, 0, 2},
        {3597, 0, 1, 59, 29}, {3598, 0, 2, 0, 2},          {17981, 0, 9, 59, 29},
        {17982, 0, 10, 0, 0}, {17982 + 1800, 0, 11, 0, 2}, {107892, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SmpteTime t;
        MsToSmpteFrames(&t, c.frame * 1000.0 / 29.97, 3, false);
        EXPECT_EQ(t.hours, c.h) << c.frame;
        EXPECT_EQ(t.minutes, c.m) << c.frame;
        EXPECT_EQ(t.seconds, c.s) << c.frame;
        EXPECT_EQ(t.frames, c.f) << c.frame;
    }
}

// Every frame of two hours against the counting rule of drop-frame labels:
// two labels skipped at the start of each minute except every tenth.
TEST(TimeFormats, DropFrameMatchesLabelCountingRule)
{
    for (long frame = 0; frame < 2 * 107892; ++frame) {
        const long block = frame / 17982, inBlock = frame % 17982;
        // The first minute of a block has 1800 frames and the other nine 1798. Taking off 2 puts
        // the minute changes on multiples of 1798: frame 1799 gives 0 skipped labels, frame 1800
        // gives 2 and frame 3598 gives 4.
        const long skipped = 18 * block + (inBlock >= 2 ? 2 * ((inBlock - 2) / 1798) : 0);
        const long label = frame + skipped;
        SmpteTime t;
        MsToSmpteFrames(&t, frame * 1000.0 / 29.97, 3, false);
        // Folds the four fields into one label number at thirty per second, so a wrong carry in
        // any field shows as a different number.
        const long got = ((t.hours * 60L + t.minutes) * 60 + t.seconds) * 30 + t.frames;
        ASSERT_EQ(got, label) << "frame " << frame;
    }
}

TEST(TimeFormats, DropFrameUnitFormatsLabels)
{
    // 600 seconds hold 17982 frames. Counted without dropped labels they would read 00:09:59:12.
    auto p = MakeProject(48000, 30000.0 / 1001.0, TIMEUNIT_SMPTE29D);
    // Ten minutes of 29.97 material: 600 s of samples.
    EXPECT_EQ(Format(p.get(), 48000 * 600, TCF_TWO_DIGIT_HOURS), "00:10:00:00");
}

// A drop-frame label typed back names its frame exactly: for frames all
// over twelve hours, at two sample rates, the label from the counting rule
// parses to the first position the formatter shows it at, and that
// position formats back to the label.
TEST(TimeFormats, DropFrameLabelsParseToTheirFrame)
{
    // A frame lasts about 1601.6 samples at 48000 and 1471.5 at 44100. Neither is whole, so frame
    // starts fall between samples and rounding matters at both rates.
    for (int32_t rate : {48000, 44100}) {
        auto p = MakeProject(rate, 30000.0 / 1001.0, TIMEUNIT_SMPTE29D);
        std::vector<long> frames;
        for (long frame = 0; frame < 40000; ++frame) // the first 22 minutes, every frame
            frames.push_back(frame);
        // Twelve hours at 48000 are 2073600000 samples, which still fits int32_t; thirteen hours
        // would not. The step is prime, so the sweep keeps meeting different second and frame
        // fields.
        for (long frame = 40000; frame < 12 * 107892; frame += 997) // then a sweep
            frames.push_back(frame);
        // Starts at block 1 because block 0 would give negative frames for d below 0.
        for (long block = 1; block < 70; ++block) // both sides of ten-minute blocks
            for (long d = -3; d <= 3; ++d)
                frames.push_back(block * 17982 + d);
        for (long frame : frames) {
            const long block = frame / 17982, inBlock = frame % 17982;
            const long label = frame + 18 * block + (inBlock >= 2 ? 2 * ((inBlock - 2) / 1798) : 0);
            char want[TIME_TEXT_LEN];
            // 108000 labels make an hour and 1800 a minute, since labels run at thirty per second
            // whatever was skipped.
            std::snprintf(want, sizeof want, "%02ld:%02ld:%02ld:%02ld", label / 108000, (label / 1800) % 60,
                          (label / 30) % 60, label % 30);
            const int32_t position = ParsePositionByUnit(TIMEUNIT_SMPTE29D, p.get(), want, 0, 0);
            ASSERT_EQ(Format(p.get(), position, TCF_TWO_DIGIT_HOURS), want) << rate << " frame " << frame;
            // The sample before must show another label, which proves that the parser returned the
            // first sample of the frame. Position 0 has no sample before it.
            if (position > 0) {
                ASSERT_NE(Format(p.get(), position - 1, TCF_TWO_DIGIT_HOURS), want) << rate << " frame " << frame;
            }
            // Seven samples further on is still the same frame, so its text must parse back to the
            // frame's start and not to position + 7.
            ASSERT_EQ(ParsePositionByUnit(TIMEUNIT_SMPTE29D, p.get(),
                                          Format(p.get(), position + 7, TCF_TWO_DIGIT_HOURS).c_str(), 0, 0),
                      position)
                << rate << " frame " << frame;
        }
    }
    // A label that drop frame skips reads as the first frame of its minute.
    auto p = MakeProject(48000, 30000.0 / 1001.0, TIMEUNIT_SMPTE29D);
    EXPECT_EQ(ParsePositionByUnit(TIMEUNIT_SMPTE29D, p.get(), "00:01:00:00", 0, 0),
              ParsePositionByUnit(TIMEUNIT_SMPTE29D, p.get(), "00:01:00:02", 0, 0));
}

TEST(TimeFormats, NonDropLabelsReadBackAsTheFirstPositionThatShowsThem)
{
    for (int32_t rate : {48000, 44100}) {
        auto p = MakeProject(rate, 29.97, TIMEUNIT_SMPTE29ND);
        // The step is 6870 samples at 48000 and 6313 at 44100, a little over four frames, so the
        // positions fall at changing places inside their frames over fifteen minutes.
        for (int32_t position = 0; position < rate * 900; position += rate / 7 + 13) {
            const std::string text = Format(p.get(), position, TCF_TWO_DIGIT_HOURS);
            const int32_t read = ParsePositionByUnit(TIMEUNIT_SMPTE29ND, p.get(), text.c_str(), 0, 0);
            ASSERT_EQ(Format(p.get(), read, TCF_TWO_DIGIT_HOURS), text) << rate << " at " << position;
            // The first position that shows a text can't lie behind another position that shows
            // it; a parser that rounds up too far fails here.
            ASSERT_LE(read, position) << text;
            if (read > 0) {
                ASSERT_NE(Format(p.get(), read - 1, TCF_TWO_DIGIT_HOURS), text) << rate << " at " << position;
            }
        }
    }
}

TEST(TimeFormats, MusicalPositions)
{
    auto p = MakeProject(44100, 25.0, TIMEUNIT_BARS);
    // At 120 beats per minute a beat is 22050 samples and a 4/4 bar 88200. Bars and beats count
    // from 1, ticks from 0.
    p->pi_BPM = 120.0;
    p->pi_TicksPerBeat = 384;
    EXPECT_EQ(Format(p.get(), 0), "001:01:000");
    EXPECT_EQ(Format(p.get(), 22050), "001:02:000");
    // The sign goes in front of the label of the absolute position; bars are not counted down
    // through zero.
    EXPECT_EQ(Format(p.get(), -22050), "-001:02:000");
    EXPECT_EQ(Format(p.get(), 88200), "002:01:000");
    // With flag 1 bars and beats count from 0 instead of 1.
    EXPECT_EQ(Format(p.get(), 0, 1), "000:00:000");

    // A 3/4 project still shows four beats per bar but parses three.
    p->pi_BarMeasures[0] = 3;
    // Bar 2 beat 1 lies one bar in: three beats of 22050 samples.
    EXPECT_EQ(ParsePositionByUnit(TIMEUNIT_BARS, p.get(), "002:01:000", 0, 0), 66150);
    // With true the fields are amounts and nothing is taken off: one bar of three beats plus one
    // beat makes four beats.
    EXPECT_EQ(ParseMusicalPosition(p.get(), "001:01:000", true, 0), 22050 * 4);
    EXPECT_EQ(ParseMusicalPosition(p.get(), "000:00:000", false, 0), 0); // negative gives 0
}

TEST(TimeFormats, OtherTexts)
{
    auto p = MakeProject(48000, 25.0, TIMEUNIT_FEET16);
    // Both feet units run at 15 frames per second whatever the project's 25. This one has 40
    // frames to the foot, FEET35 has 16: two seconds are 30 frames, or 1 foot and 14.
    EXPECT_EQ(Format(p.get(), 48000), "0+15");
    EXPECT_EQ(FormatIn(TIMEUNIT_FEET35, p.get(), 48000 * 2), "1+14");
    // 1000 feet of 40 frames at 15 frames per second.
    EXPECT_EQ(Format(p.get(), static_cast<int32_t>(40000.0 / 15 * 48000)), "1.000+00");
    EXPECT_EQ(FormatIn(TIMEUNIT_SAMPLES, p.get(), 1234567), "1.234.567");
    // The dot groups thousands and is no decimal point: 2000 milliseconds.
    EXPECT_EQ(FormatIn(TIMEUNIT_MS, p.get(), 48000 * 2), "2.000");
    char text[TIME_TEXT_LEN];
    FormatMilliseconds(p.get(), 480, text, true);
    EXPECT_STREQ(text, "10 ms");
    // CD time has 75 frames per second, 640 samples each at 48000.
    EXPECT_EQ(FormatIn(TIMEUNIT_CD, p.get(), 48000 * 61 + 640), "01:01:01");
    EXPECT_EQ(FormatIn(TIMEUNIT_FRAMES, p.get(), 48000 * 2), "50");
    // An unknown unit gives an empty text.
    EXPECT_EQ(FormatIn(99, p.get(), 48000), "");

    std::string hms;
    FormatSecondsHMS(hms, 3725, false);
    EXPECT_EQ(hms, "01:02:05");
    FormatSecondsHMS(hms, 59, false);
    EXPECT_EQ(hms, "00:59");
    // 90000 seconds are 25 hours; the hours wrap after a day.
    FormatSecondsHMS(hms, 90000, false);
    EXPECT_EQ(hms, "01:00:00");
}

// Format, parse back: the frame-, ms- and sample-exact formats return the
// position they were given (positions chosen on each format's grid).
TEST(TimeFormats, RoundTripTable)
{
    // The factors are the grid steps: 1920 and 1764 samples for a 25 fps frame, 588 for a CD
    // frame, 3200 for a feet frame. In the second bars row 5 * 2205 is half a beat, a whole 192
    // ticks.
    struct Case {
        int32_t unit;
        double fps;
        int32_t rate;
        int32_t position;
    };
    // clang-format off
    const Case cases[] = {
        {TIMEUNIT_SAMPLES, 25, 48000, 0},          {TIMEUNIT_SAMPLES, 25, 48000, 1234567},
        {TIMEUNIT_MS, 25, 48000, 48000 * 7 + 48},  {TIMEUNIT_SMPTE, 25, 48000, 1920 * 12345},
        {TIMEUNIT_SMPTE24, 24, 48000, 2000 * 987}, {TIMEUNIT_SMPTE25, 25, 44100, 1764 * 4321},
        {TIMEUNIT_SMPTE30, 30, 48000, 1600 * 99999},
        {TIMEUNIT_SMPTE_MS, 25, 48000, 48 * 3723456},
        {TIMEUNIT_HUNDREDTHS, 25, 48000, 480 * 36001}, {TIMEUNIT_HMS, 25, 48000, 48000 * 7384},
        {TIMEUNIT_BARS, 25, 44100, 22050 * 37},     {TIMEUNIT_BARS, 25, 44100, 22050 * 37 + 5 * 2205},
        {TIMEUNIT_CD, 25, 44100, 588 * 4567},       {TIMEUNIT_FEET16, 25, 48000, 3200 * 777},
        {TIMEUNIT_FEET35, 25, 48000, 3200 * 12345}, {TIMEUNIT_SMPTE29ND, 30000.0 / 1001, 48000, 0},
        {TIMEUNIT_SMPTE29D, 30000.0 / 1001, 48000, 1600 * 1700}, // inside the first minute
    };
    // clang-format on
    for (const Case& c : cases) {
        auto p = MakeProject(c.rate, c.fps, c.unit);
        p->pi_BPM = 120.0;
        p->pi_TicksPerBeat = 384;
        char text[TIME_TEXT_LEN];
        FormatPositionByUnitWithRate(c.unit, p.get(), c.position, text, TCF_TWO_DIGIT_HOURS, false, 0);
        int32_t back = ParsePositionByUnit(c.unit, p.get(), text, 0, 0);
        EXPECT_NEAR(back, c.position, c.unit == TIMEUNIT_SMPTE29D ? 0 : 1) << "unit " << c.unit << " text " << text;
    }
}

TEST(TimeFormats, ParsersReadFieldsFromTheRight)
{
    auto p = MakeProject(48000, 25.0, TIMEUNIT_SMPTE);
    // Characters that are no digits are skipped, which is how grouped thousands can be read back.
    EXPECT_EQ(ParseDigits("12a3"), 123);
    EXPECT_EQ(ParseDigits("1.234.567"), 1234567);
    EXPECT_EQ(ParseTimeCodeByUnit(p.get(), "1:00", 0, 0), 48000 + 0); // seconds:frames
    EXPECT_EQ(ParseTimeCodeByUnit(p.get(), "10", 0, 0), 19200);       // frames only
    // With TCF_HMS the rightmost field is seconds instead of frames.
    EXPECT_EQ(ParseTimeCodeByUnit(p.get(), "1:02:03", TCF_HMS, 0), 48000 * 3723);
    EXPECT_EQ(ParseCdTime(p.get(), "01:00:00"), 48000 * 60);
    // 2 feet of 40 frames plus 20 make 100 frames at 15 per second.
    EXPECT_EQ(ParseFeet(p.get(), "2+20", false), 48000 * 100 / 15);
    EXPECT_NEAR(ParseFeet(p.get(), "1.000+00", false), 40000.0 / 15 * 48000, 1);
    EXPECT_EQ(ParsePositionByUnit(99, p.get(), "12", 0, 0), 0);
    // A rate override applies during the call only.
    EXPECT_EQ(ParsePositionByUnit(TIMEUNIT_MS, p.get(), "1000", 0, 44100), 44100);
    EXPECT_EQ(p->pi_Periods, 48000);
}

TEST(TimeFormats, RecordTimeCodeAndSplit)
{
    // Standard and offset are global, so both are set before the first check.
    SetTimeCodeStandard(TC_STANDARD_25);
    SetTimeCodeOffset(0);
    char text[TIME_TEXT_LEN];
    FormatRecordTimeCode(0, 100, text, false);
    EXPECT_STREQ(text, "00:00:00:00");
    // 24000 samples are 12.5 frames; the half frame is cut off. Parsing the text below therefore
    // gives 23040, the start of frame 12.
    FormatRecordTimeCode(48000, 48000 * 3661 + 24000, text, true);
    EXPECT_STREQ(text, "01:01:01:12");
    EXPECT_EQ(ParseTimeCodeText(48000, "01:01:01:12", 0), 48000 * 3661 + 23040);
    // The offset is in milliseconds. Formatting adds it and parsing takes it off again, so
    // position 0 survives the round trip.
    SetTimeCodeOffset(1000);
    FormatRecordTimeCode(48000, 0, text, false);
    EXPECT_STREQ(text, "00:00:01:00");
    EXPECT_EQ(ParseTimeCodeText(48000, "00:00:01:00", 0), 0);
    SetTimeCodeOffset(0);

    auto p = MakeProject(48000, 25.0, TIMEUNIT_SMPTE);
    int32_t h, m, s, f;
    SplitSmpteTime(p.get(), 48000 * 3661 + 23040, &h, &m, &s, &f);
    EXPECT_EQ(h * 1000000 + m * 10000 + s * 100 + f, 1010112);
    // Without a project the outputs are set to -1, which no real time field can be.
    SplitSmpteTime(nullptr, 0, &h, &m, &s, &f);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(f, -1);
}

TEST(TimeFormats, ConversionsAndSettings)
{
    // A sample rate of 0 gives fixed results, 1 sample and 0 milliseconds, instead of a division
    // by zero.
    EXPECT_EQ(MillisecondsToSamples(0, 500), 1.0);
    EXPECT_EQ(SamplesToMilliseconds(0, 500), 0.0);
    EXPECT_DOUBLE_EQ(MillisecondsToSamples(48000, 500), 24000.0);
    EXPECT_EQ(FrameDurationMs(0), 40.0);
    // A tempo of 0 falls back to 120 beats per minute: four beats of half a second. The Default
    // variant below also replaces a rate of 0 by 44100.
    EXPECT_DOUBLE_EQ(BarsToSamples(1, 0, 44100, 0), 88200.0);
    EXPECT_DOUBLE_EQ(BarsToSamplesDefault(1, 0, 0, 0), 88200.0);
    EXPECT_DOUBLE_EQ(BeatsToSeconds(0, 2), 1.0);
    auto p = MakeProject(48000, 25.0, TIMEUNIT_BARS);
    EXPECT_DOUBLE_EQ(FramesToSamples(p.get(), 25), 48000.0);
    // 1921 samples are just over one frame; a rounding value of 1.0 takes any started frame as a
    // full one, while 0.5 rounds to the nearest.
    EXPECT_EQ(SamplesToFramesRounded(p.get(), 1921, 1.0), 2);
    EXPECT_EQ(SnapToVideoFrame(p.get(), 1000, 0.5), 1920);
    EXPECT_EQ(SnapToVideoFrame(p.get(), 1920, 1.0), 1920); // mode 1 snaps position - 1

    SetTimeCodeStandard(TC_STANDARD_2997);
    SetProjektTimeUnitFromMode(p.get(), TIMEUNIT_SMPTE);
    EXPECT_EQ(p->pi_TimeUnit, TIMEUNIT_SMPTE29ND);
    // After an unknown standard the plain SMPTE request still ends in the 29ND unit set before.
    SetTimeCodeStandard(7);
    SetProjektTimeUnitFromMode(p.get(), TIMEUNIT_SMPTE);
    EXPECT_EQ(p->pi_TimeUnit, TIMEUNIT_SMPTE29ND);
    SetProjektTimeUnitFromMode(p.get(), TIMEUNIT_CD);
    EXPECT_EQ(p->pi_TimeUnit, TIMEUNIT_CD);
    // Puts the global standard back for the tests that follow.
    SetTimeCodeStandard(TC_STANDARD_25);
    EXPECT_STREQ(GetTimeUnitLabel(14), "{SMPTE29D}");
    EXPECT_STREQ(GetTimeUnitLabel(42), "{Sample}");
}

TEST(TimeFormatsTest, AProjectsFrameNumbersRoundToTheNearestFrameAndStartWhereFramesSnap)
{
    ProjektInfo project{};
    project.pi_Periods = 48000;
    project.pi_FrameRate = 29.97;
    // A frame is about 1601.6 samples, so half a frame is about 800.8, between the two offsets 700
    // and 900 used below.
    for (int frame : {0, 1, 2, 29, 30, 1000}) {
        const int32_t start = ProjectFramePosition(&project, frame);
        EXPECT_EQ(ProjectFrameNumber(&project, start), frame);
        EXPECT_EQ(ProjectFrameNumber(&project, start + 700), frame) << "less than half a frame in";
        EXPECT_EQ(ProjectFrameNumber(&project, start + 900), frame + 1) << "more than half a frame in";
    }
    project.pi_FrameRate = 0;
    // Without a frame rate there is no frame number, and -1 can't be mistaken for frame 0.
    EXPECT_EQ(ProjectFrameNumber(&project, 100), -1);
}
