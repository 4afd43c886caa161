// The tempo of click tracks that sox builds, found by the analysis run:
// onsets, interval histogram and tempo tracks. aubio's tempo of the same
// file is reported beside it.
#include "tempo/TempoAnalysis.h"

#include "TestSupport.h"
#include "model/Markers.h"
#include "tempo/BeatMarkers.h"
#include "WaveProject.h"
#include "audio/RequesterServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct ClickTrack {
    double bpm;
    int32_t rate = 44100;
    bool accents = false; // a louder first beat of each bar of four
    bool noise = false;
    double seconds = 30;
    double lead = 0; // seconds of silence before the first click
};

std::string Sox(std::vector<std::string> args)
{
    args.insert(args.begin(), "sox");
    const tev::test::CommandResult r = tev::test::RunCommand(args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

// A beat of `period` seconds: a 1 kHz click at `volume`, the rest silence.
std::string Beat(const tev::test::TempDir& dir, const ClickTrack& c, const std::string& name, double volume)
{
    const double period = 60.0 / c.bpm;
    const std::string click = dir / (name + "-click.wav"), beat = dir / (name + ".wav");
    Sox({"-n", "-r", std::to_string(c.rate), "-c", "1", "-b", "16", click, "synth", "0.02", "sine", "1000", "vol",
         std::to_string(volume), "fade", "q", "0.001", "0.02", "0.015"});
    Sox({click, beat, "pad", "0", std::to_string(period - 0.02)});
    return beat;
}

// The click track as a wave file.
std::string Build(const tev::test::TempDir& dir, const ClickTrack& c)
{
    const std::string plain = Beat(dir, c, "plain", 0.5);
    const std::string bar = dir / "bar.wav", track = dir / "track.wav", out = dir / "clicks.wav";
    Sox({c.accents ? Beat(dir, c, "loud", 0.95) : plain, plain, plain, plain, bar});
    const int bars = static_cast<int>(c.seconds * c.bpm / 60 / 4);
    Sox({bar, track, "repeat", std::to_string(bars - 1), "pad", std::to_string(c.lead), "0"});
    if (!c.noise)
        return track;
    const std::string noise = dir / "noise.wav";
    const std::string length = tev::test::RunCommand({"soxi", "-D", track}).output;
    Sox({"-R", "-n", "-r", std::to_string(c.rate), "-c", "1", "-b", "16", noise, "synth",
         length.substr(0, length.find('\n')), "whitenoise", "vol", "0.03"});
    Sox({"-m", track, noise, out});
    return out;
}

// The file's frames in 16-bit scale, mono.
std::vector<float> Frames(const tev::test::TempDir& dir, const std::string& wave)
{
    const std::string raw = dir / "frames.raw";
    Sox({wave, "-t", "raw", "-e", "floating-point", "-b", "32", raw});
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> v;
    for (float x; in.read(reinterpret_cast<char*>(&x), sizeof x);)
        v.push_back(x * 32768);
    return v;
}

std::string AubioTempo(const std::string& wave)
{
    if (!tev::test::OnPath("aubio"))
        return "(aubio missing)";
    const std::string out = tev::test::RunCommand({"aubio", "tempo", wave}).output;
    return out.substr(0, out.find('\n'));
}

float AnalysedTempo(const tev::test::TempDir& dir, const ClickTrack& c, const std::string& wave)
{
    const std::vector<float> frames = Frames(dir, wave);
    TempoStretchContext& context = GetTempoStretchContext();
    AnalysisSource source{frames.data(), 1, static_cast<int32_t>(frames.size()), c.rate};
    return AnalyseRangeTempo(context, source, 0, source.length);
}

} // namespace

TEST(TempoAnalysis, ClickTracksGiveTheirTempoWithinHalfABeatPerMinute)
{
    const ClickTrack cases[] = {
        {120},
        {60},
        {90},
        {128},
        {140},
        {174},
        // Clicks on the detector's 100-frame grid after a 1000-frame lead:
        // the track on the true period follows without any deviation.
        {140, 44100, false, false, 30, 1000.0 / 44100},
        {180, 44100, true, false, 30, 1000.0 / 44100},
        {96, 44100, true},
        {120, 48000},
        {137, 48000, true},
        {110, 44100, false, true},
    };
    for (const ClickTrack& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpm << " BPM at " << c.rate << (c.accents ? " accented" : "")
                                        << (c.noise ? " with noise" : ""));
        tev::test::TempDir dir;
        const std::string wave = Build(dir, c);
        const float tempo = AnalysedTempo(dir, c, wave);
        const TempoResult& r = GetTempoStretchContext().estimation.result;
        std::cout << c.bpm << " BPM at " << c.rate << ": analysed " << tempo << " (alternatives " << r.alternative1
                  << ", " << r.alternative2 << "), aubio " << AubioTempo(wave) << "\n";
        // Noise may put the clicks' tempo among the alternatives.
        if (c.noise)
            EXPECT_NEAR(std::min({std::fabs(tempo - c.bpm), std::fabs(r.alternative1 - c.bpm),
                                  std::fabs(r.alternative2 - c.bpm)}),
                        0, 0.5);
        else
            EXPECT_NEAR(tempo, c.bpm, 0.5);
    }
}

// Music after a silent lead-in: the start search finds the first click
// (the clicks come fast enough, nine within 120000 frames) and the main
// pass starts there.
TEST(TempoAnalysis, TheMusicStartIsFoundAfterSilence)
{
    const ClickTrack c{200, 44100, false, false, 20, 5};
    tev::test::TempDir dir;
    const std::vector<float> frames = Frames(dir, Build(dir, c));
    TempoStretchContext& context = GetTempoStretchContext();
    AnalysisSource source{frames.data(), 1, static_cast<int32_t>(frames.size()), c.rate};
    ResetAnalysisOnly(context, c.rate);
    const int32_t start = RunAnalysis(context, source, 0, source.length, AnalysisPass::kMusicStart);
    EXPECT_NEAR(start, 5 * 44100 - 1000, 100);
    AnalyseRangeTempo(context, source, 0, source.length);
    // The main pass's onsets lie just before the clicks, counted from the
    // start found. (The click 1000 frames in is closer to the run's start
    // than the onset spacing and is not taken.)
    const int32_t spacing = 13230, firstClick = 5 * 44100 - start;
    EXPECT_GT(context.detector.firstOnset, firstClick);
    EXPECT_LE((context.detector.firstOnset - firstClick + 150) % spacing, 150);
    // Silence has no music and no tempo.
    const std::vector<float> silence(44100 * 10);
    AnalysisSource quiet{silence.data(), 1, static_cast<int32_t>(silence.size()), 44100};
    ResetAnalysisOnly(context, 44100);
    EXPECT_EQ(RunAnalysis(context, quiet, 0, quiet.length, AnalysisPass::kMusicStart), TempoStretchContext::kNoStart);
    EXPECT_EQ(AnalyseRangeTempo(context, quiet, 0, quiet.length), 0.0f);
}

// An offline run drives the open dialog's progress display: (end - start) /
// 16000 + 2 steps under "Analisi", each block's step, then an empty text
// and step 0.
TEST(TempoAnalysis, AnOfflineRunShowsItsBlocksInTheProgressDisplay)
{
    const std::vector<float> silence(441000);
    AnalysisSource quiet{silence.data(), 1, static_cast<int32_t>(silence.size()), 44100};
    TempoStretchContext& context = GetTempoStretchContext();
    ResetAnalysisOnly(context, 44100);
    std::vector<std::string> shown;
    context.progress.start = [&](int32_t steps, const std::string& text) {
        shown.push_back("start " + std::to_string(steps) + " " + text);
    };
    int32_t cancelAt = -1;
    context.progress.step = [&](int32_t step) {
        shown.push_back(std::to_string(step));
        return step != cancelAt;
    };
    context.progress.text = [&](const std::string& text) { shown.push_back("text '" + text + "'"); };
    const auto expected = [](int32_t blocks) {
        std::vector<std::string> lines{"start 29 Analisi"};
        for (int32_t block = 0; block < blocks; ++block)
            lines.push_back(std::to_string(block));
        lines.insert(lines.end(), {"text ''", "0"});
        return lines;
    };
    RunAnalysis(context, quiet, 0, quiet.length, AnalysisPass::kMain);
    EXPECT_EQ(shown, expected(28));
    // A cancel in the display stops the run after that block.
    shown.clear();
    cancelAt = 15;
    RunAnalysis(context, quiet, 0, quiet.length, AnalysisPass::kMain);
    EXPECT_EQ(shown, expected(16));
    EXPECT_EQ(context.continueRun, 0);
    context.continueRun = 1;
    context.progress = AnalysisProgress{};
}

TEST(TempoAnalysis, TheMusicStartNeedsNineOnsetsWithin120000Frames)
{
    struct Case {
        int32_t first, spacing, count, start;
    } const cases[] = {
        {150000, 10000, 9, 149000}, {80000, 10000, 9, 0}, {150000, 10000, 8, -999}, {150000, 15001, 9, -999}};
    for (const Case& c : cases) {
        std::array<int32_t, OnsetDetector::kRing> ring{};
        for (int32_t i = 0; i < c.count; ++i)
            ring[static_cast<size_t>(i)] = c.first + i * c.spacing;
        EXPECT_EQ(FindMusicStart(ring), c.start) << c.first << " " << c.spacing << " " << c.count;
    }
}

namespace {

// The bins that hold votes, in order.
std::vector<int32_t> VotedBins(const TempoEstimation& e)
{
    std::vector<int32_t> bins;
    for (int32_t b = 0; b < TempoResult::kBins; ++b)
        if (e.result.histogram[static_cast<size_t>(b)] != 0)
            bins.push_back(b);
    return bins;
}

HistogramPeaks PeaksAt(std::initializer_list<std::pair<float, float>> tempiAndMasses)
{
    std::array<float, TempoResult::kBins> h{};
    for (auto [tempo, mass] : tempiAndMasses)
        h[static_cast<size_t>(std::lround(tempo * 10))] = mass;
    return PickPeaks(h);
}

} // namespace

TEST(TempoEstimation, SpansOfFourToNineteenOnsetsVoteAsBarsOfFourBeats)
{
    struct Case {
        int32_t rate, spacing;
        std::vector<int32_t> bins;
    } const cases[] = {{44100, 22050, {533, 600, 685, 800, 960, 1200}},
                       // The material's rate: half a second at 48 kHz is 120 BPM too.
                       {48000, 24000, {533, 600, 685, 800, 960, 1200}},
                       {44100, 11025, {505, 533, 564, 600, 640, 685, 738, 800, 872, 960, 1066, 1200, 1371, 1600}}};
    for (const Case& c : cases) {
        TempoEstimation e(c.rate);
        for (int32_t i = 0; i < 100; ++i)
            e.result.onsets[static_cast<size_t>(i)] = 1000 + i * c.spacing;
        e.VoteIntervals(0);
        EXPECT_EQ(VotedBins(e), c.bins) << c.rate << " " << c.spacing;
    }
    EXPECT_FLOAT_EQ(TempoEstimation(48000).TempoOf(24000), 120);
    EXPECT_EQ(TempoEstimation(48000).PeriodOf(120), 24000);
}

TEST(TempoEstimation, AFullHistogramLosesOneVotePerBin)
{
    for (float votes : {450.0f, 451.0f}) {
        std::array<float, TempoResult::kBins> h{};
        h[1200] = votes - 1;
        h[600] = 1;
        const HistogramPeaks peaks = PickPeaks(h);
        EXPECT_EQ(h[1200], votes > 450 ? votes - 2 : votes - 1) << votes;
        EXPECT_EQ(h[600], votes > 450 ? 0 : 1) << votes;
        EXPECT_FLOAT_EQ(peaks.tempi[0], 120) << votes;
    }
}

TEST(TempoEstimation, PeaksAreTheHeaviestClustersAtTheirCentroids)
{
    std::array<float, TempoResult::kBins> h{};
    h[1199] = 1;
    h[1200] = 2;
    h[1203] = 1; // within four bins: the same cluster
    h[600] = 3;
    h[900] = 1;
    const HistogramPeaks peaks = PickPeaks(h);
    EXPECT_FLOAT_EQ(peaks.tempi[0], (1199 + 2 * 1200 + 1203) / 4.0f * 0.1f);
    EXPECT_FLOAT_EQ(peaks.masses[0], 4);
    EXPECT_FLOAT_EQ(peaks.tempi[1], 60);
    EXPECT_FLOAT_EQ(peaks.tempi[2], 90);
    EXPECT_FLOAT_EQ(peaks.tempi[3], 0);
}

TEST(TempoEstimation, TheHarmonicCheckTakesTheFastestTempoTheOthersDivide)
{
    // 150 has one ratio (1.25) in the first pass and drops; 120 has 2.0.
    EXPECT_FLOAT_EQ(HarmonicTempo(PeaksAt({{60, 4}, {120, 3}, {90, 2}, {150, 1}})), 120);
    // 180 = 2 × 90 = 1.5 × 120.
    EXPECT_FLOAT_EQ(HarmonicTempo(PeaksAt({{90, 4}, {120, 3}, {180, 2}})), 180);
    EXPECT_FLOAT_EQ(HarmonicTempo(PeaksAt({{97, 4}, {131, 3}, {163, 2}})), 0);
    // The ratio bands are open: 124/100 is no hit, 125/100 is.
    EXPECT_FLOAT_EQ(HarmonicTempo(PeaksAt({{124, 4}, {100, 3}, {62, 2}})), 0);
    EXPECT_FLOAT_EQ(HarmonicTempo(PeaksAt({{125, 4}, {100, 3}, {62.5f, 2}})), 125);
}

TEST(TempoEstimation, WithoutTracksTheHistogramTempoStands)
{
    TempoEstimation e;
    e.result.mainTempo = 97;
    EXPECT_FLOAT_EQ(e.ChooseTrack(), 97);
    EXPECT_EQ(e.result.lock, 0);
}

// A track locks with more than 4 beats and a score above 12; a lock counts
// twice. The confidence steps with the chosen track's lead in choices over
// the next track, and a lead above 6 confirms its tempo.
TEST(TempoEstimation, TheLockAndTheConfidenceStepWithTheChosenTracksLead)
{
    struct Case {
        int32_t beats;
        float score;
        int32_t chosenBefore, othersChosen;
        int32_t lock;
        float confidence;
        bool confirmed;
    } const cases[] = {
        {5, 13, 19, 0, 1, 1.0f, true}, {5, 13, 18, 0, 1, 0.8f, true}, {5, 13, 9, 0, 1, 0.8f, true},
        {5, 13, 8, 0, 1, 0.7f, true},  {5, 13, 5, 0, 1, 0.7f, true},  {5, 13, 4, 0, 1, 0.6f, false},
        {5, 13, 3, 0, 1, 0.6f, false}, {5, 13, 2, 0, 1, 0.5f, false}, {5, 13, 1, 0, 1, 0.5f, false},
        {5, 13, 0, 0, 1, 0.0f, false}, {5, 13, 10, 5, 1, 0.7f, true}, {5, 13, 10, 6, 1, 0.6f, false},
        {4, 13, 5, 0, 0, 0.6f, false}, {5, 12, 6, 0, 0, 0.7f, true},
    };
    for (const Case& c : cases) {
        TempoEstimation e;
        e.result.mainTempo = 97;
        TempoTrack& t = e.tracks[3];
        t.active = 1;
        t.number = 3;
        t.seedTempo = t.currentTempo = 120;
        t.score = c.score;
        t.beatsFollowed = c.beats;
        t.timesChosen = c.chosenBefore;
        e.tracks[7].timesChosen = c.othersChosen; // inactive: never chosen
        const std::string at = std::to_string(c.beats) + " " + std::to_string(c.score) + " " +
                               std::to_string(c.chosenBefore) + " " + std::to_string(c.othersChosen);
        EXPECT_FLOAT_EQ(e.ChooseTrack(), c.lock ? 120 : 97) << at;
        EXPECT_EQ(e.result.lock, c.lock) << at;
        EXPECT_FLOAT_EQ(e.result.confidence, c.confidence) << at;
        EXPECT_FLOAT_EQ(e.result.confirmedTempo, c.confirmed ? 120 : 0) << at;
    }
}

TEST(TempoEstimation, TheScorePenalisesTempiOutsideTheUsualRange)
{
    auto scored = [](float seed, float tempo) {
        TempoTrack t;
        t.seedTempo = seed;
        t.currentTempo = tempo;
        t.beatsFollowed = 16;
        t.periodDrift = 100;
        t.tempoDeviation = 1;
        t.classSum = 48;
        t.classChanges = 4;
        t.levelSum = 32;
        return t.Score();
    };
    const float base = std::sqrt(16 / 150.0f) * (10 + (4 + 3) * 1.5f + 2 * 0.5f);
    EXPECT_FLOAT_EQ(scored(150, 150), base);
    EXPECT_FLOAT_EQ(scored(150, 151), std::sqrt(16 / 151.0f) * (10 + (4 + 3) * 1.5f + 2 * 0.5f - 4));
    EXPECT_FLOAT_EQ(scored(151, 150), std::sqrt(16 / 150.0f) * (10 + (4 + 3) * 1.5f + 2 * 0.5f - 3));
    EXPECT_FLOAT_EQ(scored(150, 0), 0);
}

// The tempi related to the clicks' that tracks follow are offered, each
// once.
TEST(TempoAnalysis, TheAlternativesAreTheRelatedTempiTracksFollow)
{
    const ClickTrack c{120};
    tev::test::TempDir dir;
    const std::vector<float> frames = Frames(dir, Build(dir, c));
    TempoStretchContext& context = GetTempoStretchContext();
    AnalysisSource source{frames.data(), 1, static_cast<int32_t>(frames.size()), c.rate};
    ASSERT_NEAR(AnalyseRangeTempo(context, source, 0, source.length), 120, 0.5);
    const TempoAlternatives& a = context.alternatives;
    ASSERT_GE(a.mainIndex, 0);
    EXPECT_NEAR(a.slots[static_cast<size_t>(a.mainIndex)].tempo, 120, 0.5);
    std::vector<float> tempi;
    for (int32_t i = 0; i < a.count; ++i) {
        const TempoAlternative& slot = a.slots[static_cast<size_t>(i)];
        EXPECT_EQ(slot.valid, 1);
        ASSERT_GE(slot.chosenEntry, 0);
        // Every tempo offered has a track that follows it.
        EXPECT_NEAR(slot.entries[static_cast<size_t>(slot.chosenEntry)].tempo, slot.tempo, 2.0f);
        tempi.push_back(slot.tempo);
    }
    for (float wanted : {60.0f, 80.0f})
        EXPECT_TRUE(std::ranges::any_of(tempi, [&](float t) { return std::fabs(t - wanted) < 0.5f; })) << wanted;
    EXPECT_FALSE(std::ranges::any_of(tempi, [](float t) { return std::fabs(t - 240) < 2.5f; }));
}

namespace {

std::vector<int16_t> Sixteen(const std::vector<float>& frames)
{
    std::vector<int16_t> v;
    for (float x : frames)
        v.push_back(static_cast<int16_t>(std::clamp(x, -32768.0f, 32767.0f)));
    return v;
}

std::vector<int32_t> MarkerPositions(ProjektInfo& project)
{
    std::vector<int32_t> v;
    for (auto* m = FirstEntry<MarkerListEntry>(&project.pi_CursorList); m; m = NextEntry(m))
        v.push_back(m->mle_StartSample);
    return v;
}

// Twenty seconds of clicks at 120 BPM as a wave project with its own
// marker list.
struct MarkedClicks {
    MarkedClicks() : wave(Sixteen(Frames(dir, Build(dir, ClickTrack{120, 44100, false, false, 20}))))
    {
        NewList(&wave.project.pi_CursorList, &wave.project.pi_CursorCount);
        wave.project.pi_Periods = 44100;
    }
    ~MarkedClicks() { FreeCursorList(&wave.project.pi_CursorList, &wave.project.pi_CursorCount); }
    MarkedClicks(const MarkedClicks&) = delete;
    MarkedClicks& operator=(const MarkedClicks&) = delete;
    tev::test::TempDir dir;
    WaveProject wave;
};

} // namespace

// The stretch pass writes a "Beat" marker just before every click, between
// markers at the range's ends, and they pass the regularity test.
TEST(TempoAnalysis, TheBeatMarkerPassMarksEveryClick)
{
    MarkedClicks clicks;
    WaveProject& wave = clicks.wave;
    MarkerPlacement old;
    old.mp_Position = 777;
    old.mp_Name = "old";
    ASSERT_TRUE(NewCursorEntry(&wave.project, MARKER_GENERAL, &old, nullptr));
    TempoStretchContext& context = GetTempoStretchContext();
    ASSERT_TRUE(
        AnalyseRange(context, &wave.project, &wave.project, AnalysisType::kWholeSample, nullptr, nullptr, false));
    const std::vector<int32_t> markers = MarkerPositions(wave.project);
    const int32_t length = wave.project.pi_Size;
    ASSERT_GE(markers.size(), 3u);
    EXPECT_EQ(markers.front(), 0);
    EXPECT_EQ(markers.back(), length);
    std::vector<int32_t> beats(markers.begin() + 1, markers.end() - 1);
    // The first click lies in the run's first window, reported at 460 and
    // moved back to a zero crossing of the click.
    EXPECT_LE(beats.front(), 460);
    EXPECT_GE(beats.front(), 460 - 250);
    beats.erase(beats.begin());
    ASSERT_EQ(static_cast<int32_t>(beats.size()), length / 22050 - 1);
    for (size_t k = 0; k < beats.size(); ++k) {
        const auto click = static_cast<int32_t>((k + 1) * 22050);
        EXPECT_LE(beats[k], click) << k;
        EXPECT_GE(beats[k], click - 150) << k;
    }
    EXPECT_EQ(CountBeatMarkers(&wave.project, 0), static_cast<int32_t>(markers.size()));
    EXPECT_EQ(wave.project.pi_BeatMarkerCount, static_cast<int32_t>(markers.size()))
        << "the count kept for the effects";
    EXPECT_TRUE(CheckRegularBeatMarkers(&wave.project, &wave.project, true));
}

TEST(TempoAnalysis, TheWizardAnalysisFallsBackToTheKeptTempoAndThenTo120)
{
    const ClickTrack c{128, 44100, false, false, 70};
    tev::test::TempDir dir;
    WaveProject clicks(Sixteen(Frames(dir, Build(dir, c))));
    clicks.project.pi_Periods = 44100;
    TempoStretchContext& context = GetTempoStretchContext();
    WizardAnalysis result;
    ASSERT_TRUE(AnalyseForWizard(context, &clicks.project, 0, result));
    EXPECT_EQ(result.status, WizardAnalysis::kFound);
    EXPECT_NEAR(result.tempo, 128, 0.5);
    // The limit: no more than the range's first 50 seconds.
    EXPECT_LE(context.detector.consumed, 50 * 44100);
    WaveProject silence(std::vector<int16_t>(44100 * 5, 0));
    silence.project.pi_Periods = 44100;
    ASSERT_TRUE(AnalyseForWizard(context, &silence.project, 97, result));
    EXPECT_EQ(result.status, WizardAnalysis::kKeptTempo);
    EXPECT_EQ(result.tempo, 97.0f);
    ASSERT_TRUE(AnalyseForWizard(context, &silence.project, 0, result));
    EXPECT_EQ(result.status, WizardAnalysis::kNoTempo);
    EXPECT_EQ(result.tempo, 120.0f);
}

// Every analysis starts afresh, and the main pass counts its positions
// from the range's start whether or not the start search found music.
TEST(TempoAnalysis, AnAnalysisKeepsNothingOfTheOneBefore)
{
    tev::test::TempDir dir;
    const std::vector<float> first = Frames(dir, Build(dir, ClickTrack{150}));
    const std::vector<float> second = Frames(dir, Build(dir, ClickTrack{90}));
    TempoStretchContext& context = GetTempoStretchContext();
    AnalysisSource a{first.data(), 1, static_cast<int32_t>(first.size()), 44100};
    AnalysisSource b{second.data(), 1, static_cast<int32_t>(second.size()), 44100};
    ASSERT_NEAR(AnalyseRangeTempo(context, a, 0, a.length), 150, 0.5);
    ASSERT_NEAR(AnalyseRangeTempo(context, b, 0, b.length), 90, 0.5);
    EXPECT_EQ(context.detector.consumed, b.length);
    const int32_t period = 29400, anchor = context.estimation.result.bestAnchor;
    EXPECT_LT(anchor, b.length);
    // Just before a click, or the first click's onset: the first window's,
    // at 460 moved back to a zero crossing.
    const int32_t off = anchor % period;
    EXPECT_TRUE(off <= 460 || off >= period - 150) << anchor;
}

namespace {

// The click of each beat the wizard's list holds, with its kind; beats
// further than 25 ms from a click fail.
std::vector<std::pair<int32_t, int32_t>> ClicksOfBeats(const WizardBeats& beats, int32_t origin, int32_t period)
{
    std::vector<std::pair<int32_t, int32_t>> v;
    for (size_t i = 0; i < beats.positions.size(); ++i) {
        const int32_t at = beats.positions[i] + origin;
        const auto click = static_cast<int32_t>(std::lround(static_cast<double>(at) / period));
        EXPECT_NEAR(at, click * period, 1102) << i;
        v.emplace_back(click, beats.kinds[i]);
    }
    return v;
}

} // namespace

// With the tempo the wizard found, the phase tracks place every beat of an
// accented click track, bar starts on the loud clicks; a downbeat tapped a
// beat later moves the bar starts onto it.
TEST(TempoAnalysis, TheKnownTempoPlacesEveryBeatWithTheBarStartsOnTheAccents)
{
    const ClickTrack c{120, 44100, true, false, 40};
    const int32_t period = 22050;
    tev::test::TempDir dir;
    WaveProject clicks(Sixteen(Frames(dir, Build(dir, c))));
    clicks.project.pi_Periods = 44100;
    TempoStretchContext& context = GetTempoStretchContext();
    ResetAll(context);
    WizardAnalysis result;
    ASSERT_TRUE(AnalyseForWizard(context, &clicks.project, 0, result));
    ASSERT_NEAR(result.tempo, 120, 0.5);
    ASSERT_NE(result.chosenEntry, TempoAlternative::kNone);
    const WizardAnalysis found = result;
    WizardBeats beats;
    ASSERT_TRUE(AnalyseWithKnownTempo(context, &clicks.project, result, &beats));
    const auto placed = ClicksOfBeats(beats, context.runStart, period);
    ASSERT_GE(placed.size(), 70u);
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].second, placed[i].first % 4 == 0 ? WizardBeats::kBarStart : WizardBeats::kBeat) << i;
        if (i > 0) {
            EXPECT_EQ(placed[i].first, placed[i - 1].first + 1) << i;
        }
    }

    const int32_t tapped = 41 * period - context.runStart;
    result = found;
    context.tap.newDownbeat = tapped;
    WizardBeats moved;
    ASSERT_TRUE(AnalyseWithKnownTempo(context, &clicks.project, result, &moved));
    int32_t after = 0;
    for (const auto& [click, kind] : ClicksOfBeats(moved, context.runStart, period))
        if (click > 41 + 4) {
            ++after;
            EXPECT_EQ(kind, click % 4 == 1 ? WizardBeats::kBarStart : WizardBeats::kBeat) << click;
        }
    EXPECT_GE(after, 20);
}

// Live analysis after the finder found the tempo: each played buffer comes
// from the source at half level with a click on every beat, one period
// apart, loud enough to stand out of the music.
TEST(TempoAnalysis, LiveAnalysisClicksEveryBeatIntoTheLoweredMusic)
{
    const ClickTrack c{120, 44100, true, false, 40};
    const int32_t period = 22050;
    tev::test::TempDir dir;
    const std::vector<float> frames = Frames(dir, Build(dir, c));
    WaveProject clicks(Sixteen(frames));
    clicks.project.pi_Periods = 44100;
    TempoStretchContext& context = GetTempoStretchContext();
    ResetAll(context);
    WizardAnalysis result;
    ASSERT_TRUE(AnalyseForWizard(context, &clicks.project, 0, result));
    ASSERT_NEAR(result.tempo, 120, 0.5);

    const AnalysisSource source{frames.data(), 1, static_cast<int32_t>(frames.size()), 44100};
    StartLiveAnalysis(context, source, 0, 100); // fader 100: click gain 1
    std::vector<int16_t> played;
    std::vector<int16_t> buffer(4096);
    for (int32_t at = 0; at + 4096 <= source.length; at += 4096) {
        ProcessLiveBuffer(context, source, buffer.data(), 4096);
        played.insert(played.end(), buffer.begin(), buffer.end());
    }
    // Until the chosen track has followed a beat the music plays as it is.
    size_t lowered = 0;
    while (lowered < played.size() && played[lowered] == static_cast<int16_t>(frames[lowered]))
        ++lowered;
    ASSERT_LT(lowered, static_cast<size_t>(10 * 44100));
    // The clicks: runs of samples above anything the lowered music holds.
    std::vector<int32_t> starts;
    for (size_t i = lowered; i < played.size(); ++i)
        if (std::abs(played[i]) > 17000 && (starts.empty() || static_cast<int32_t>(i) - starts.back() > 1000))
            starts.push_back(static_cast<int32_t>(i));
    ASSERT_GE(starts.size(), 40u);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i] - starts[i - 1], period, 300) << i;
    // Between the clicks the music plays at half its level.
    int32_t compared = 0;
    for (size_t i = lowered; i < played.size(); ++i) {
        const bool nearClick = std::ranges::any_of(
            starts, [&](int32_t s) { return static_cast<int32_t>(i) >= s - 300 && static_cast<int32_t>(i) < s + 300; });
        if (nearClick || frames[i] == 0)
            continue;
        ++compared;
        ASSERT_NEAR(played[i], frames[i] * 0.5f, 1.0f) << i;
    }
    EXPECT_GT(compared, 10000);
    context.busy = 0;
}

// While a reference position is set (the play start of a live run before)
// and the taps lock a track, every alternative keeps the locked track's
// phase entry as long as no first beat was found: the beats heard keep
// their place in the bar.
TEST(TempoAnalysis, WithAReferenceTheAlternativesKeepTheLockedPhase)
{
    const ClickTrack c{120, 44100, true};
    tev::test::TempDir dir;
    const std::vector<float> frames = Frames(dir, Build(dir, c));
    TempoStretchContext& context = GetTempoStretchContext();
    ResetAll(context);
    AnalysisSource source{frames.data(), 1, static_cast<int32_t>(frames.size()), c.rate};
    context.referencePosition = 0;
    context.tap.taps = 5;
    context.tap.spanMs = 2000; // 120 BPM
    ASSERT_NEAR(AnalyseRangeTempo(context, source, 0, source.length), 120, 0.5);
    ASSERT_NE(context.lock.locked, TrackLock::kNone);
    int kept = 0, offered = 0;
    for (int32_t i = 0; i < context.alternatives.count; ++i) {
        const TempoAlternative& slot = context.alternatives.slots[static_cast<size_t>(i)];
        const bool has = std::ranges::any_of(slot.entries.begin(), slot.entries.begin() + slot.entryCount,
                                             [&](const PhaseEntry& e) { return e.anchor == context.lock.anchor; });
        offered += has;
        kept += has && slot.entries[static_cast<size_t>(slot.chosenEntry)].anchor == context.lock.anchor;
    }
    EXPECT_GT(offered, 0);
    EXPECT_EQ(kept, offered);
    ResetAll(context);
}

// The blocks the analysis reads from a project's samples are the frames
// the whole sample gives, whatever the layout: mono, interleaved stereo,
// or split stereo, whose second mono sample is the right channel.
TEST(TempoAnalysis, BlocksReadFromTheSamplesAreTheirFramesInEveryLayout)
{
    std::vector<int16_t> left(40000), right(40000), interleaved(80000);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<int16_t>(i % 3001);
        right[i] = static_cast<int16_t>(-static_cast<int32_t>(i % 2003));
        interleaved[2 * i] = left[i], interleaved[2 * i + 1] = right[i];
    }
    WaveProject mono(left), stereo(interleaved, 2), split(left);
    split.AddSample(right);
    const struct {
        const char* name;
        ProjektInfo* project;
        int32_t channels;
    } cases[] = {{"mono", &mono.project, 1}, {"interleaved", &stereo.project, 2}, {"split", &split.project, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> whole;
        AnalysisSource all;
        ASSERT_TRUE(ReadProjectFrames(c.project, whole, all));
        const ProjectBlockReader reader(c.project);
        ASSERT_TRUE(reader.Open());
        const AnalysisSource& blocks = reader.Source();
        EXPECT_EQ(blocks.frames, nullptr);
        EXPECT_EQ(blocks.channels, c.channels);
        EXPECT_EQ(all.channels, c.channels);
        ASSERT_EQ(blocks.length, 40000);
        EXPECT_EQ(all.length, 40000);
        // Out of order, as the analysis reads a block and the one after it.
        for (const int32_t at : {16000, 0, 39990, 123}) {
            const int32_t frames = std::min(16000, blocks.length - at);
            std::vector<float> block(static_cast<size_t>(frames) * c.channels);
            blocks.read(at, frames, block.data());
            const auto from = whole.begin() + static_cast<ptrdiff_t>(at) * c.channels;
            EXPECT_TRUE(std::equal(block.begin(), block.end(), from)) << at;
        }
    }
    // A sample that names no rate has the project's.
    mono.sample->si_Rate = 0;
    mono.project.pi_Periods = 48000;
    EXPECT_EQ(ProjectBlockReader(&mono.project).Source().sampleRate, 48000);
    mono.sample->si_Rate = 32000;
    EXPECT_EQ(ProjectBlockReader(&mono.project).Source().sampleRate, 32000);
    WaveProject empty(std::vector<int16_t>{});
    EXPECT_FALSE(ProjectBlockReader(&empty.project).Open());
}

// A split stereo wave whose music is on the right channel only: the
// analysis hears it through the second sample.
TEST(TempoAnalysis, TheWizardHearsTheSecondChannelOfSplitStereo)
{
    const ClickTrack c{128, 44100, false, false, 40};
    tev::test::TempDir dir;
    const std::vector<int16_t> clicks = Sixteen(Frames(dir, Build(dir, c)));
    WaveProject split(std::vector<int16_t>(clicks.size(), 0));
    split.AddSample(clicks);
    split.project.pi_Periods = 44100;
    WizardAnalysis result;
    ASSERT_TRUE(AnalyseForWizard(GetTempoStretchContext(), &split.project, 0, result));
    EXPECT_EQ(result.status, WizardAnalysis::kFound);
    EXPECT_NEAR(result.tempo, 128, 0.5);
}

namespace {

// A context as an analysis leaves it: `tempo` found (0: none), the best
// anchor at 5000 and a phase track there.
TempoStretchContext& AnalysedContext(float tempo)
{
    TempoStretchContext& context = GetTempoStretchContext();
    ResetAll(context);
    TempoResult& r = context.estimation.result;
    r.finalTempo = tempo;
    r.bestAnchor = 5000;
    r.finalAnchor = 7000;
    r.chosenTrack = 87;
    TempoTrack& track = context.estimation.tracks[87];
    track.active = 1;
    track.anchorPosition = 4200;
    track.currentTempo = 99;
    track.score = 30;
    context.phases[87].barShift = 2;
    context.known.hint = 11;
    return context;
}

} // namespace

TEST(TempoAnalysis, TheMainTrackIsTheOneAtTheTempoFromTheBestAnchor)
{
    TempoEstimation e;
    auto track = [&](int32_t t, float tempo, int32_t anchor) {
        e.tracks[static_cast<size_t>(t)].active = 1;
        e.tracks[static_cast<size_t>(t)].currentTempo = tempo;
        e.tracks[static_cast<size_t>(t)].anchorPosition = anchor;
    };
    e.result.chosenTrack = 50;
    track(3, 121.0f, 800);  // near, another anchor
    track(10, 122.4f, 900); // near, from the anchor
    track(20, 120.0f, 900); // the tempo, from the anchor
    track(30, 120.0f, 700); // the tempo, another anchor
    track(40, 118.0f, 900); // 2 BPM off, from the anchor
    const struct {
        float tempo;
        int32_t anchor, main;
    } cases[] = {
        {120.0f, 900, 20},                    // the exact tempo wins over the first near one
        {120.0f, 700, 30}, {121.0f, 900, 10}, // the first within 2.5 BPM
        {124.9f, 900, 10}, {125.0f, 900, 50}, // 2.6 from 122.4, 5 from 120: none, the chosen track
        {120.0f, 600, 50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindMainTrack(e, c.tempo, c.anchor), c.main) << c.tempo << " " << c.anchor;
    e.tracks[20].active = 0;
    EXPECT_EQ(FindMainTrack(e, 120.0f, 900), 10) << "a track that does not run is none";
}

TEST(TempoAnalysis, TheKeptTempoTakesTheMainTracksAnchorAndBar)
{
    TempoStretchContext& context = AnalysedContext(0);
    WizardAnalysis result;
    TakeWizardResult(context, 99, result);
    EXPECT_EQ(result.status, WizardAnalysis::kKeptTempo);
    EXPECT_EQ(result.tempo, 99.0f);
    EXPECT_EQ(result.barStart, 2);
    EXPECT_EQ(result.bestAnchor, 4200);
    EXPECT_EQ(result.finalAnchor, 4200);
    // The alternatives are those of the kept tempo.
    ASSERT_GE(context.alternatives.mainIndex, 0);
    EXPECT_NEAR(context.alternatives.slots[static_cast<size_t>(context.alternatives.mainIndex)].tempo, 99, 2);

    TakeWizardResult(AnalysedContext(0), 0, result);
    EXPECT_EQ(result.status, WizardAnalysis::kNoTempo);
    EXPECT_EQ(result.tempo, 120.0f);
}

TEST(TempoAnalysis, TheChosenAlternativesPhaseGivesTheAnchorsAndBecomesTheMainOne)
{
    auto fill = [](TempoStretchContext& context) {
        TempoAlternatives& a = context.alternatives;
        a.count = 2;
        a.mainIndex = 0;
        for (int32_t s = 0; s < 2; ++s) {
            TempoAlternative& slot = a.slots[static_cast<size_t>(s)];
            slot.tempo = 120.0f * (s + 1);
            slot.chosenEntry = 1;
            slot.entryCount = 2;
            slot.entries[1] = PhaseEntry{100 + s, 200 + s, 87, 0, 1, slot.tempo, 1, 300 + s};
        }
    };
    const struct {
        int32_t alternative, main, bestAnchor, finalAnchor, key;
    } cases[] = {{-1, 0, 100, 200, 300}, {1, 1, 101, 201, 301}, {5, 0, 100, 200, 300}};
    for (const auto& c : cases) {
        TempoStretchContext& context = AnalysedContext(120);
        fill(context);
        WizardAnalysis result{.alternative = c.alternative};
        TakeWizardResult(context, 0, result);
        EXPECT_EQ(result.status, WizardAnalysis::kFound);
        EXPECT_EQ(result.chosenEntry, 1);
        EXPECT_EQ(context.alternatives.mainIndex, c.main) << c.alternative;
        EXPECT_EQ(result.bestAnchor, c.bestAnchor) << c.alternative;
        EXPECT_EQ(result.finalAnchor, c.finalAnchor) << c.alternative;
        EXPECT_EQ(result.key, c.key) << c.alternative;
    }
    // Without a chosen phase the analysis' own anchors and key stay.
    TempoStretchContext& context = AnalysedContext(120);
    fill(context);
    context.alternatives.slots[0].chosenEntry = TempoAlternative::kNone;
    WizardAnalysis result;
    TakeWizardResult(context, 0, result);
    EXPECT_EQ(result.bestAnchor, 5000);
    EXPECT_EQ(result.finalAnchor, 7000);
    EXPECT_EQ(result.key, 11);
}

TEST(TempoAnalysis, AGeneralResetGivesTheDetectorItsLongBeatTableAndAnAnalysisItsShortOne)
{
    TempoStretchContext& context = GetTempoStretchContext();
    context.detector.beatTableLength = 7;
    context.sensitivity = 12;
    ResetAll(context);
    EXPECT_EQ(context.detector.beatTableLength, 15000);
    EXPECT_EQ(context.sensitivity, 50.0f);
    EXPECT_EQ(context.blockSize, 16000);
    const std::vector<float> silence(20000, 0.0f);
    const AnalysisSource source{silence.data(), 1, 20000, 44100};
    RunAnalysis(context, source, 0, source.length, AnalysisPass::kMain);
    EXPECT_EQ(context.detector.beatTableLength, 100);
}

// The display step (taps, status line, lock) follows every 20000 frames,
// and every tempo step, which runs after more than 60000 frames.
TEST(TempoAnalysis, TheStatusLineFollowsEachTempoStepAndEvery20000Frames)
{
    TempoStretchContext& context = GetTempoStretchContext();
    ResetAll(context);
    TempoStep(context, 0, true);
    struct Step {
        int32_t frames;
        bool shown;
    } const steps[] = {
        {15000, false}, {15000, true}, // 30000 since the display
        {15000, false}, {15000, true}, // the tempo step's 60000 are not more than 60000
        {15000, true},                 // 75000: the tempo step shows its result
        {20000, false}, {1, true},     // 20001 since the display
    };
    int i = 0;
    for (const Step& s : steps) {
        context.statusLine.clear();
        TempoStep(context, s.frames, false);
        EXPECT_EQ(!context.statusLine.empty(), s.shown) << "step " << i++;
    }
}

// The stretch pass shows its blocks, (end - start) / 16000 + 3, in the
// program's progress display under "Ricampionamento in corso..."; a cancel
// there ends the pass after that block and the run counts as cancelled.
TEST(TempoAnalysis, TheBeatMarkerPassShowsItsBlocksAndACancelStopsIt)
{
    MarkedClicks clicks;
    WaveProject& wave = clicks.wave;
    static std::vector<std::string> texts;
    static int64_t steps = 0, cancelAt = -1, shown = 0;
    texts.clear();
    GetRequesterServices().ProgressOpen = [](const char* text, int) { texts.emplace_back(text ? text : ""); };
    GetRequesterServices().ProgressSetPos = [](int64_t position, int64_t, int64_t to) {
        steps = to;
        ++shown;
        return position == cancelAt ? 1 : 0;
    };
    TempoStretchContext& context = GetTempoStretchContext();
    ResetAll(context);
    ASSERT_TRUE(
        AnalyseRange(context, &wave.project, &wave.project, AnalysisType::kWholeSample, nullptr, nullptr, false));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Ricampionamento in corso...");
    EXPECT_EQ(steps, wave.project.pi_Size / 16000 + 3);
    const auto all = MarkerPositions(wave.project).size();
    cancelAt = 1;
    shown = 0;
    EXPECT_FALSE(
        AnalyseRange(context, &wave.project, &wave.project, AnalysisType::kWholeSample, nullptr, nullptr, false));
    EXPECT_EQ(shown, 2);
    // Two blocks of 16000 frames hold the clicks at 0 and 22050, with the
    // range's start and end markers.
    EXPECT_EQ(MarkerPositions(wave.project).size(), 4u);
    EXPECT_LT(4u, all);
    GetRequesterServices().ProgressOpen = nullptr;
    GetRequesterServices().ProgressSetPos = nullptr;
}
