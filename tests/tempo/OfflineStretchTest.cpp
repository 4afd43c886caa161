#include "tempo/OfflineStretch.h"

#include "SpectrumPeaks.h"
#include "TestSupport.h"
#include "WaveProject.h"
#include "audio/RequesterServices.h"
#include "model/Markers.h"
#include "tempo/BeatMarkers.h"
#include "tempo/BeatRegions.h"
#include "tempo/BeatSlicing.h"
#include "tempo/GrainEngine.h"
#include "tempo/PhaseVocoder.h"
#include "tempo/ProcessSlots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

std::vector<int16_t> Tone(int32_t frames, double hz)
{
    std::vector<int16_t> v(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        v[static_cast<size_t>(i)] = static_cast<int16_t>(12000 * std::sin(2 * std::numbers::pi * hz * i / 44100));
    return v;
}

// Rising zero crossings per second over the middle half.
double Frequency(const std::vector<int16_t>& v)
{
    const size_t from = v.size() / 4, to = 3 * v.size() / 4;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        crossings += v[i - 1] < 0 && v[i] >= 0;
    return crossings * 44100.0 / static_cast<double>(to - from);
}

// The loudest partial over the middle half.
double MeasuredFrequency(const std::vector<int16_t>& v)
{
    const std::vector<double> peaks = SpectrumPeaks(v, 1, 20, 20000);
    return peaks.empty() ? 0 : peaks.front();
}

} // namespace

// Every stretch type gives the asked length and keeps a tone's pitch; the
// types whose own modes are not built run as grain splicing.
TEST(OfflineStretch, EveryTypeGivesTheLengthAndKeepsThePitch)
{
    constexpr int32_t kFrames = 3 * 44100;
    for (int32_t type = 1; type <= 6; ++type)
        for (double factor : {0.8, 1.5}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " factor " << factor);
            WaveProject source(Tone(kFrames, 440));
            WaveProject target(std::vector<int16_t>(10, 0));
            source.project.pi_Periods = target.project.pi_Periods = 44100;
            source.project.pi_ChangeCount = 6;
            StretchFrontEnd front;
            SetStretchParameters(front, &source.project, factor, static_cast<StretchType>(type));
            ASSERT_EQ(RunStretch(front, &source.project, &target.project, static_cast<StretchType>(type)), 1);
            const auto length = static_cast<int64_t>(std::llround(kFrames * factor));
            ASSERT_EQ(target.project.pi_Size, length);
            EXPECT_EQ(target.project.pi_ChangeCount, 7);
            EXPECT_NEAR(MeasuredFrequency(Values(target.sample, length)), 440, 440 * 0.001);
        }
}

// The beat stretch slices at the target's beat markers; markers further
// apart than 100000 frames are not usable, and nothing is written.
TEST(OfflineStretch, TheBeatStretchNeedsMarkersAtMost100000FramesApart)
{
    constexpr int32_t kFrames = 4 * 44100;
    for (int32_t spacing : {22050, 120000}) {
        SCOPED_TRACE(spacing);
        WaveProject source(Tone(kFrames, 440));
        WaveProject target(std::vector<int16_t>(10, 0));
        source.project.pi_Periods = target.project.pi_Periods = 44100;
        NewList(&target.project.pi_CursorList, &target.project.pi_CursorCount);
        for (int32_t at = spacing; at < kFrames; at += spacing)
            ASSERT_TRUE(AddProjectBeatMarker(&target.project, at, kBeatsInMarkerList));
        StretchFrontEnd front;
        SetStretchParameters(front, &source.project, 1.25, StretchType::kBeatSlices);
        const int32_t done = RunBeatStretch(front, &source.project, &target.project);
        EXPECT_EQ(done, spacing == 22050 ? 1 : 0);
        EXPECT_EQ(target.project.pi_Size, spacing == 22050 ? std::llround(kFrames * 1.25) : 10);
        FreeCursorList(&target.project.pi_CursorList, &target.project.pi_CursorCount);
    }
}

// The target takes the source's length times the factor and keeps its pitch.
TEST(OfflineStretch, AToneTakesTheLengthOfTheFactorAndKeepsItsPitch)
{
    constexpr int32_t kFrames = 3 * 44100;
    for (double factor : {0.5, 0.8, 1.5, 2.0}) {
        SCOPED_TRACE(factor);
        WaveProject source(Tone(kFrames, 440));
        WaveProject target(std::vector<int16_t>(10, 0));
        source.project.pi_Periods = target.project.pi_Periods = 44100;
        ASSERT_TRUE(StretchWaveProject(&source.project, &target.project, factor));
        const auto length = static_cast<int64_t>(std::llround(kFrames * factor));
        EXPECT_EQ(target.project.pi_Size, length);
        EXPECT_EQ(target.sample->si_Size, length);
        const std::vector<int16_t> out = Values(target.sample, length);
        EXPECT_NEAR(Frequency(out), 440, 440 * 0.01);
        int16_t peak = 0;
        for (size_t i = out.size() / 4; i < 3 * out.size() / 4; ++i)
            peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(out[i])));
        EXPECT_NEAR(peak, 12000, 12000 * 0.05);
    }
}

// Preview samples: clipped to 16 bits, truncated, a mono source's left
// sample on both sides.
TEST(OfflineStretch, PreviewSamplesAreClippedAndMonoGoesToBothSides)
{
    constexpr float k = 1.0f / 32768;
    const float stereo[] = {40000 * k, -40000 * k, 100.7f * k, -100.7f * k, 0.5f, -0.25f};
    int16_t out[6] = {};
    WritePreviewFrames(stereo, 3, false, out);
    EXPECT_EQ(std::vector<int16_t>(out, out + 6), (std::vector<int16_t>{32767, -32768, 100, -100, 16384, -8192}));
    WritePreviewFrames(stereo, 3, true, out);
    EXPECT_EQ(std::vector<int16_t>(out, out + 6), (std::vector<int16_t>{32767, 32767, 100, 100, 16384, 16384}));
}

// In preview use one block goes into the buffer and no target is needed.
TEST(OfflineStretch, APreviewRunFillsOneBlockOfTheBuffer)
{
    WaveProject source(Tone(2 * 44100, 440));
    source.project.pi_Periods = 44100;
    const int32_t frames = PreviewBlockFrames();
    std::vector<int16_t> preview(2 * static_cast<size_t>(frames) + 2, 1234);
    StretchFrontEnd front;
    SetStretchParameters(front, &source.project, 1.5, StretchType::kSplicing);
    front.previewOutput = preview.data();
    ASSERT_EQ(RunStretch(front, &source.project, nullptr, StretchType::kSplicing), 1);
    int16_t peak = 0;
    for (int32_t f = 0; f < frames; ++f) {
        EXPECT_EQ(preview[2 * static_cast<size_t>(f)], preview[2 * static_cast<size_t>(f) + 1]) << f;
        peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(preview[2 * static_cast<size_t>(f)])));
    }
    EXPECT_NEAR(peak, 12000, 12000 * 0.1) << "the tone";
    EXPECT_EQ(preview[2 * static_cast<size_t>(frames)], 1234) << "nothing past the block";
}

// Clicks land near their positions times the factor: grain splicing moves
// a click by up to a grain's hop (about 25 ms at these factors).
TEST(OfflineStretch, ClicksLandAtTheirStretchedPositions)
{
    constexpr int32_t kFrames = 4 * 44100, kSpacing = 22050;
    std::vector<int16_t> clicks(static_cast<size_t>(kFrames), 0);
    for (int32_t c = kSpacing; c < kFrames; c += kSpacing)
        for (int32_t i = 0; i < 600; ++i)
            clicks[static_cast<size_t>(c + i)] = static_cast<int16_t>(
                20000 * std::exp(-i / 150.0) * std::sin(2 * std::numbers::pi * 1000 * i / 44100));
    for (double factor : {0.5, 1.5, 2.0}) {
        SCOPED_TRACE(factor);
        WaveProject source(clicks);
        WaveProject target(std::vector<int16_t>(10, 0));
        source.project.pi_Periods = target.project.pi_Periods = 44100;
        ASSERT_TRUE(StretchWaveProject(&source.project, &target.project, factor));
        const std::vector<int16_t> out = Values(target.sample, target.project.pi_Size);
        // The first loud frame after each quiet stretch.
        std::vector<int64_t> found;
        int64_t quietSince = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            if (std::abs(out[i]) < 2000)
                continue;
            if (static_cast<int64_t>(i) - quietSince > 3000)
                found.push_back(static_cast<int64_t>(i));
            quietSince = static_cast<int64_t>(i);
        }
        ASSERT_EQ(found.size(), static_cast<size_t>(kFrames / kSpacing - 1));
        for (size_t k = 0; k < found.size(); ++k)
            EXPECT_NEAR(static_cast<double>(found[k]), (k + 1) * kSpacing * factor, 1100) << k;
    }
}

namespace {

// The source stretched by beat slicing at the beat markers `beats`.
std::vector<int16_t> Sliced(const std::vector<int16_t>& in, const std::vector<int32_t>& beats, double factor)
{
    WaveProject source(in);
    WaveProject target(std::vector<int16_t>(10, 0));
    source.project.pi_Periods = target.project.pi_Periods = 44100;
    NewList(&target.project.pi_CursorList, &target.project.pi_CursorCount);
    for (int32_t at : beats)
        EXPECT_TRUE(AddProjectBeatMarker(&target.project, at, kBeatsInMarkerList));
    StretchFrontEnd front;
    SetStretchParameters(front, &source.project, factor, StretchType::kBeatSlices);
    EXPECT_EQ(RunStretch(front, &source.project, &target.project, StretchType::kBeatSlices), 1);
    std::vector<int16_t> out = Values(target.sample, target.project.pi_Size);
    FreeCursorList(&target.project.pi_CursorList, &target.project.pi_CursorCount);
    return out;
}

std::vector<int32_t> Every(int32_t spacing, int32_t frames)
{
    std::vector<int32_t> v;
    for (int32_t at = spacing; at < frames; at += spacing)
        v.push_back(at);
    return v;
}

} // namespace

// Slices from beat to beat keep their sound and move with the tempo: at
// tempo 1.25 a click on every beat lands exactly 17640 frames after the
// one before; at tempo 0.8 a tone's slices leave 5512 frames of silence.
TEST(BeatSlicing, SlicesMoveWithTheTempoAndKeepTheirSound)
{
    constexpr int32_t kFrames = 8 * 22050;
    std::vector<int16_t> clicks(kFrames, 0);
    for (int32_t c = 0; c < kFrames; c += 22050)
        for (int32_t i = 0; i < 300; ++i)
            clicks[static_cast<size_t>(c + i)] = static_cast<int16_t>(20000 * std::sin(0.3 * i));
    const std::vector<int16_t> faster = Sliced(clicks, Every(22050, kFrames), 0.8);
    ASSERT_EQ(faster.size(), static_cast<size_t>(kFrames * 0.8));
    for (int32_t k = 0; k < 8; ++k)
        for (int32_t i : {30, 100, 200})
            EXPECT_NEAR(faster[static_cast<size_t>(k * 17640 + i)], clicks[static_cast<size_t>(i)], 2) << k << " " << i;

    const std::vector<int16_t> tone = Tone(kFrames, 440);
    const std::vector<int16_t> slower = Sliced(tone, Every(22050, kFrames), 1.25);
    ASSERT_EQ(slower.size(), static_cast<size_t>(kFrames * 1.25));
    for (int32_t k = 0; k < 7; ++k) {
        const auto start = static_cast<size_t>(k * 27562.5);
        int16_t gap = 0, slice = 0;
        for (size_t i = start + 22050 + 10; i < start + 27562 - 10; ++i)
            gap = std::max<int16_t>(gap, static_cast<int16_t>(std::abs(slower[i])));
        for (size_t i = start + 1000; i < start + 21000; ++i)
            slice = std::max<int16_t>(slice, static_cast<int16_t>(std::abs(slower[i])));
        EXPECT_EQ(gap, 0) << k;
        EXPECT_NEAR(slice, 12000, 50) << k;
    }
}

// A slice of 40000 frames goes down in pieces of 15000 that cross-fade
// over 900 frames: at the tempo it came in, the tone comes out unchanged
// across the joins.
TEST(BeatSlicing, ALongSliceIsJoinedFromPiecesWithoutASeam)
{
    constexpr int32_t kFrames = 70000;
    const std::vector<int16_t> tone = Tone(kFrames, 440);
    const std::vector<int16_t> out = Sliced(tone, {10000, 50000}, 1.0);
    ASSERT_EQ(out.size(), tone.size());
    for (size_t i = 11000; i < 49000; ++i)
        ASSERT_NEAR(out[i], tone[i], 2) << i;
}

// Regions run from beat to beat; with no beat ahead fixed regions of 8000
// frames follow, until a beat comes again.
TEST(BeatSlicing, RegionsRunFromBeatToBeatOrInFixedSteps)
{
    ProcessSlot slot;
    const std::vector<int32_t> beats{22050, 44100, 0};
    struct Step {
        int32_t inPos, start, end;
        SliceRegion::Type type;
    } const steps[] = {
        {0, 0, 22050, SliceRegion::kBeatToBeat},
        {22050, 22050, 44100, SliceRegion::kBeatToBeat},
        {44100, 44100, 52100, SliceRegion::kFixedFromBeat},
        {52100, 52100, 60100, SliceRegion::kFixedOn},
    };
    for (const Step& s : steps) {
        slot.inPos = s.inPos;
        const SliceRegion r = NextRegion(slot, beats);
        EXPECT_EQ(r.start, s.start) << s.inPos;
        EXPECT_EQ(r.end, s.end) << s.inPos;
        EXPECT_EQ(r.type, s.type) << s.inPos;
    }
    const std::vector<int32_t> later{22050, 44100, 63000};
    const SliceRegion r = NextRegion(slot, later);
    EXPECT_EQ(r.type, SliceRegion::kFixedToBeat);
    EXPECT_EQ(r.start, 60100);
    EXPECT_EQ(r.end, 63000);
    // The slot's end stands in for a beat within 200000 frames.
    slot.end = 70000;
    slot.inPos = 63000;
    EXPECT_EQ(NextRegion(slot, later).end, 70000);
}

namespace {

// Frequency and level (dB) of the strongest partial near each of `near`
// over the middle half, from numpy's spectrum with the peak interpolated.
std::vector<std::pair<double, double>> Partials(const std::vector<int16_t>& v, const std::vector<double>& near)
{
    const tev::test::TempDir dir;
    const std::string path = dir / "chord.raw";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(2 * v.size()));
    const char* script = R"(
import sys, numpy as np
x = np.fromfile(sys.argv[1], dtype=np.int16).astype(float)
m = x[len(x) // 4: 3 * len(x) // 4]
w = np.hanning(len(m))
a = np.abs(np.fft.rfft(m * w)) * 2 / w.sum()
s = np.log(a + 1e-9)
for f in map(float, sys.argv[2:]):
    lo, hi = int(f * 0.97 * len(m) / 44100), int(f * 1.03 * len(m) / 44100)
    k = lo + int(np.argmax(a[lo:hi]))
    d = 0.5 * (s[k - 1] - s[k + 1]) / (s[k - 1] - 2 * s[k] + s[k + 1])
    level = s[k] - 0.25 * (s[k - 1] - s[k + 1]) * d
    print((k + d) * 44100 / len(m), 20 * level / np.log(10))
)";
    std::vector<std::string> args{"/usr/bin/python3", "-c", script, path};
    for (double f : near)
        args.push_back(std::to_string(f));
    std::istringstream out(tev::test::RunCommand(args).output);
    std::vector<std::pair<double, double>> partials;
    for (double f, db; out >> f >> db;)
        partials.emplace_back(f, db);
    return partials;
}

} // namespace

// The phase vocoder stretches a chord with its partials at their
// frequencies and levels, and to the asked length.
TEST(PhaseVocoder, AChordKeepsItsPartialsAtTheirFrequenciesAndLevels)
{
    constexpr int32_t kFrames = 4 * 44100;
    // An A major chord spread over two octaves, its partials bins apart.
    const std::vector<double> chord{220.0, 554.37, 659.26};
    const double amplitudes[] = {6000, 4500, 3000};
    std::vector<int16_t> in(kFrames);
    for (int32_t i = 0; i < kFrames; ++i) {
        double v = 0;
        for (size_t p = 0; p < chord.size(); ++p)
            v += amplitudes[p] * std::sin(2 * std::numbers::pi * chord[p] * i / 44100 + p);
        in[static_cast<size_t>(i)] = static_cast<int16_t>(v);
    }
    const auto before = Partials(in, chord);
    ASSERT_EQ(before.size(), chord.size());
    for (double factor : {0.5, 0.8, 1.25, 2.0}) {
        SCOPED_TRACE(factor);
        WaveProject source(in);
        WaveProject target(std::vector<int16_t>(10, 0));
        source.project.pi_Periods = target.project.pi_Periods = 44100;
        StretchFrontEnd front;
        SetStretchParameters(front, &source.project, factor, StretchType::kVocoder);
        ASSERT_EQ(RunStretch(front, &source.project, &target.project, StretchType::kVocoder), 1);
        ASSERT_EQ(target.project.pi_Size, std::llround(kFrames * factor));
        const auto after = Partials(Values(target.sample, target.project.pi_Size), chord);
        ASSERT_EQ(after.size(), chord.size());
        for (size_t p = 0; p < chord.size(); ++p) {
            EXPECT_NEAR(after[p].first, chord[p], chord[p] * 0.005) << chord[p];
            EXPECT_NEAR(after[p].second, before[p].second, 1.0) << chord[p];
        }
    }
}

// Quality 3 at q = 2: N 1024, overlap 6, W 2047, Ha 170, Hs 341; at q = 0.5
// Ha is 682; a huge factor keeps Ha at 1.
TEST(PhaseVocoder, TheHopsFollowTheQualityAndTheFactor)
{
    const VocoderGeometry g = VocoderGeometryOf(3, 2.0);
    EXPECT_EQ(g.n, 1024);
    EXPECT_EQ(g.overlap, 6);
    EXPECT_EQ(g.window, 2047);
    EXPECT_EQ(g.analysisHop, 170);
    EXPECT_EQ(g.synthesisHop, 341);
    EXPECT_EQ(VocoderGeometryOf(3, 0.5).analysisHop, 682);
    EXPECT_EQ(VocoderGeometryOf(3, 1e6).analysisHop, 1);
    EXPECT_EQ(VocoderGeometryOf(5, 1.0).n, 4096);
    EXPECT_EQ(VocoderGeometryOf(9, 1.0).n, 1024); // unknown: the default

    // A stretch followed under automation changes only the analysis hop.
    VocoderState state;
    state.Build(g);
    state.builtQuality = 3;
    const std::vector<float> window = state.analysisWindow;
    state.FollowFactor(0.5);
    EXPECT_EQ(state.geometry.analysisHop, 682);
    EXPECT_EQ(state.geometry.synthesisHop, 341);
    EXPECT_EQ(state.builtFactor, 0.5);
    EXPECT_EQ(state.analysisWindow, window);
}

namespace {

// The first loud frame after each quiet stretch of at least 3000 frames.
std::vector<int64_t> Onsets(const std::vector<int16_t>& v)
{
    std::vector<int64_t> found;
    int64_t quietSince = -100000;
    for (size_t i = 0; i < v.size(); ++i) {
        if (std::abs(v[i]) < 2000)
            continue;
        if (static_cast<int64_t>(i) - quietSince > 3000)
            found.push_back(static_cast<int64_t>(i));
        quietSince = static_cast<int64_t>(i);
    }
    return found;
}

} // namespace

// Beat regions stretch the audio between the beat markers on their own:
// over 100 beats every beat lands at its position times the factor, with
// no drift, and the click 400 frames after it keeps its place in the
// region's first grain; grain splicing alone strays by a grain's hop.
TEST(BeatRegions, EveryBeatLandsAtItsStretchedPosition)
{
    constexpr int32_t kSpacing = 13230, kBeats = 100, kFrames = kBeats * kSpacing;
    std::vector<int16_t> clicks(kFrames, 0);
    for (int32_t c = 0; c < kFrames; c += kSpacing)
        for (int32_t i = 0; i < 600; ++i)
            clicks[static_cast<size_t>(c + 400 + i)] = static_cast<int16_t>(
                20000 * std::exp(-i / 150.0) * std::sin(2 * std::numbers::pi * 1000 * i / 44100));
    for (double factor : {0.8, 1.25}) {
        SCOPED_TRACE(factor);
        WaveProject source(clicks);
        WaveProject target(std::vector<int16_t>(10, 0));
        source.project.pi_Periods = target.project.pi_Periods = 44100;
        NewList(&target.project.pi_CursorList, &target.project.pi_CursorCount);
        for (int32_t at = kSpacing; at < kFrames; at += kSpacing)
            ASSERT_TRUE(AddProjectBeatMarker(&target.project, at, kBeatsInMarkerList));
        StretchFrontEnd front;
        SetStretchParameters(front, &source.project, factor, StretchType::kMixed);
        ASSERT_EQ(RunStretch(front, &source.project, &target.project, StretchType::kMixed), 1);
        const std::vector<int64_t> found = Onsets(Values(target.sample, target.project.pi_Size));
        FreeCursorList(&target.project.pi_CursorList, &target.project.pi_CursorCount);
        ASSERT_EQ(found.size(), static_cast<size_t>(kBeats));
        for (size_t k = 0; k < found.size(); ++k)
            EXPECT_NEAR(static_cast<double>(found[k]), k * kSpacing * factor + 400, 45) << k;
    }
}

// At 120 beats per minute an onset at 11100 frames fits the half beat, one
// at 5600 the quarter, one at 8000 nothing; at 48 kHz the grid follows.
TEST(BeatRegions, TheGridFilterKeepsOnsetsOnBeatsAndTheirParts)
{
    GridFilter grid;
    grid.tempo = 120;
    EXPECT_TRUE(grid.FitsGrid(22050 * 3 + 800));
    EXPECT_TRUE(grid.FitsGrid(11100));
    EXPECT_TRUE(grid.FitsGrid(5600));
    EXPECT_FALSE(grid.FitsGrid(8000));
    grid.sampleRate = 48000;
    EXPECT_FALSE(grid.FitsGrid(11100 + 24000 * 4)); // 11025 is no half beat at 48 kHz
    EXPECT_TRUE(grid.FitsGrid(12000 + 24000 * 4));

    GridFilter filter;
    filter.tempo = 120;
    const std::vector<int32_t> onsets{8000, 14000, 16600, 22050, 31000, 44100, 46000};
    const std::vector<int32_t> strengths{0, 0, 0, 0, 0, 0, 5000};
    filter.Filter(onsets, strengths, {});
    // The first is taken; 14000 and 31000 fit nothing; 46000, just after
    // 44100 and stronger, takes its place.
    EXPECT_EQ(std::vector<int32_t>(filter.filtered.begin() + 1, filter.filtered.begin() + 5),
              (std::vector<int32_t>{8000, 16600, 22050, 46000}));
    EXPECT_EQ(filter.writeAt, 4);

    // Lengths of a million frames or more are left unfiltered.
    for (int32_t limit : {999999, 1000000}) {
        GridFilter limited;
        limited.tempo = 120;
        limited.lengthLimit = limit;
        limited.Filter(onsets, strengths, {});
        EXPECT_EQ(limited.accepted, limit < 1000000 ? 5 : 0) << limit;
    }
}

// With all 40 slots busy the next region waits: the master stays where it
// is until a slot is free.
TEST(BeatRegions, ARegionWaitsForAFreeSlot)
{
    GrainEngine engine;
    ProcessSlotTable slots;
    for (int32_t i = 0; i < ProcessSlotTable::kSlots; ++i)
        slots.Start(i, ProcessSlot{});
    engine.slots = &slots;
    ProcessSlot& master = slots[3];
    FactorSet factors;
    factors.reference = factors.stretchFactor = 1.25;
    const std::vector<int32_t> beats{1000, 2000};
    ASSERT_TRUE(RegionSchedule(engine, master, factors, 0, 8000, beats, true));
    EXPECT_EQ(master.inPos, 0);
    EXPECT_EQ(master.outPos, 0);
    EXPECT_EQ(master.fixedPending, 0);
}

TEST(OfflineStretch, TheMultiVoiceTypePreparesItsPitchMarkAnalysisAtTheSourceRate)
{
    WaveProject source(std::vector<int16_t>(1000, 0));
    StretchFrontEnd front;
    for (const auto& [rate, band] : {std::pair{44100, 4096}, std::pair{22050, 2048}}) {
        source.project.pi_Periods = rate;
        SetStretchParameters(front, &source.project, 1.25, StretchType::kVoices);
        const PitchMarkAnalysis* marks = front.engine->pitchMarks.get();
        ASSERT_NE(marks, nullptr) << rate;
        EXPECT_EQ(marks->bandFrame(), band);
        EXPECT_EQ(marks->analysisFrame(), band / 4) << "mode 1: reduced frames";
    }
    // The fine mode analyses at full rate; without pitch marks nothing is prepared.
    front.engine->SetSpectralAnalysisMode(true, 44100);
    EXPECT_EQ(front.engine->pitchMarks->analysisFrame(), 4096);
    SetStretchParameters(front, &source.project, 1.25, StretchType::kSplicing);
    front.engine->SetSpectralAnalysisMode(true, 44100);
    EXPECT_EQ(front.engine->pitchMarks, nullptr);
}

// The run shows its blocks in the progress display, trunc(length x factor
// / 8000) + 4 of them; a cancel there ends it after the block it came in,
// and the target keeps what was made.
TEST(OfflineStretch, ACancelInTheProgressKeepsThePartMade)
{
    constexpr int32_t kFrames = 441000;
    static int64_t steps = 0, shown = 0;
    for (int64_t cancelAt : {int64_t{-1}, int64_t{3}}) {
        SCOPED_TRACE(cancelAt);
        WaveProject source(Tone(kFrames, 440));
        WaveProject target(std::vector<int16_t>(10, 0));
        source.project.pi_Periods = target.project.pi_Periods = 44100;
        shown = 0;
        static int64_t cancel;
        cancel = cancelAt;
        GetRequesterServices().ProgressSetPos = [](int64_t position, int64_t, int64_t to) {
            steps = to;
            ++shown;
            return position == cancel ? 1 : 0;
        };
        ASSERT_TRUE(StretchWaveProject(&source.project, &target.project, 2.0));
        GetRequesterServices().ProgressSetPos = nullptr;
        EXPECT_EQ(steps, 882000 / 8000 + 4);
        if (cancelAt < 0) {
            EXPECT_EQ(target.project.pi_Size, 2 * kFrames);
        } else {
            EXPECT_EQ(shown, cancelAt + 1);
            EXPECT_EQ(target.project.pi_Size, (cancelAt + 1) * 8000) << "the block the cancel came in is kept";
        }
    }
}

// A split stereo project (two mono samples) is stretched as one stereo
// pair and each channel goes back into its own sample.
TEST(OfflineStretch, SplitStereoKeepsEachChannelInItsOwnSample)
{
    constexpr int32_t kFrames = 2 * 44100;
    WaveProject source(Tone(kFrames, 440));
    source.AddSample(Tone(kFrames, 660));
    WaveProject target(std::vector<int16_t>(10, 0));
    SampleInfo* right = target.AddSample(std::vector<int16_t>(10, 0));
    source.project.pi_Periods = target.project.pi_Periods = 44100;
    ASSERT_TRUE(StretchWaveProject(&source.project, &target.project, 1.5));
    const int64_t length = std::llround(kFrames * 1.5);
    EXPECT_EQ(target.project.pi_Size, length);
    EXPECT_EQ(target.sample->si_Size, length);
    EXPECT_EQ(right->si_Size, length);
    EXPECT_NEAR(Frequency(Values(target.sample, length)), 440, 440 * 0.01);
    EXPECT_NEAR(Frequency(Values(right, length)), 660, 660 * 0.01);
    // A target without a sample takes nothing.
    WaveProject empty(std::vector<int16_t>(10, 0));
    RemoveNode(empty.sample, &empty.project.pi_SampleInfoCount, 0);
    EXPECT_FALSE(StretchWaveProject(&source.project, &empty.project, 1.5));
    AddTailNode(&empty.project.pi_SampleInfoList, empty.sample, &empty.project.pi_SampleInfoCount, 0);
}
