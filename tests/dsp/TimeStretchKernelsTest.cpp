#include "dsp/TimeStretchKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

TEST(TimeStretchKernels, SemitonesBecomeFactors)
{
    EXPECT_EQ(SemitonesToFactor(0), 1.0);
    EXPECT_EQ(SemitonesToFactor(12), 0.5);
    EXPECT_EQ(SemitonesToFactor(-12), 2.0);
    EXPECT_NEAR(SemitonesToFactor(7), 0.667420, 1e-6);
}

TEST(TimeStretchKernels, CrossfadeAddsTheFadesAndCopiesTheMiddle)
{
    std::vector<float> src(2 * 20), dst(2 * 20, 1.0f);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = 10.0f + static_cast<float>(i);
    SegmentCopy copy;
    copy.srcLength = 20;
    copy.srcStart = 2;
    copy.segmentLength = 8;
    copy.fadeIn = 2;
    copy.fadeOut = 2;
    copy.dstStart = 1;
    CrossfadeSegmentFloat(src.data(), dst.data(), copy);
    EXPECT_EQ(dst[2], 1.0f);                   // fade-in weight 0
    EXPECT_EQ(dst[4], 1.0f + 0.5f * src[6]);   // weight 1/2
    EXPECT_EQ(dst[6], src[8]);                 // the middle is a copy
    EXPECT_EQ(dst[14], 1.0f + 1.0f * src[16]); // fade-out weight 2/2
    EXPECT_EQ(dst[16], 1.0f + 0.5f * src[18]);
    EXPECT_EQ(dst[18], 1.0f); // after the segment

    // Fades longer than the segment: the whole segment is copied.
    std::vector<int16_t> src16(2 * 20, 300), dst16(2 * 20, 7);
    copy.fadeIn = 6;
    copy.fadeOut = 6;
    CrossfadeSegment16(src16.data(), dst16.data(), copy);
    for (int i = 2; i < 18; ++i)
        EXPECT_EQ(dst16[static_cast<size_t>(i)], 300) << i;
    EXPECT_EQ(dst16[18], 7);
}

TEST(TimeStretchKernels, IdenticalSegmentsOverlapAtLagZero)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1000, 1000);
    std::vector<float> src(2 * 6000);
    for (size_t i = 0; i < 2 * 3000; ++i)
        src[i] = src[i + 2 * 3000] = value(random);
    double similarity = -1;
    OverlapSearch search;
    search.srcFloat = src.data();
    search.srcLength = 6000;
    search.posA = 100;
    search.posB = 3100;
    search.copyLengthA = search.copyLengthB = 1024;
    search.n = 2048;
    search.lastBin = 1024;
    search.length = 1024;
    search.similarity = &similarity;
    EXPECT_EQ(FindBestOverlap(search), 0);
    EXPECT_NEAR(similarity, 0.0, 1e-6);

    // B starts 37 frames further into the same material: the lag finds it.
    search.posB = 3100 + 37;
    EXPECT_EQ(FindBestOverlap(search), 37);

    // Too near the end of the source: refused, the similarity left alone.
    similarity = 5;
    search.posA = 6000 - 1000;
    EXPECT_EQ(FindBestOverlap(search), 0);
    EXPECT_EQ(similarity, 5);
}

TEST(TimeStretchKernels, TransientEdges)
{
    std::vector<float> frames(4000, 0.0f);
    int32_t before = -1, after = -1;
    FindTransientEdges(frames.data(), 1000, 1000, 2000, false, &before, &after);
    EXPECT_EQ(before, 0); // the last block before the position is silent
    EXPECT_EQ(after, 0);

    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = i % 2 ? 100.0f : -100.0f;
    frames[2000 + 3 * 200 + 17] = 2000.0f; // the fourth block after the position
    FindTransientEdges(frames.data(), 1000, 1000, 2000, false, &before, &after);
    EXPECT_EQ(after, 300);

    // A silence edge three blocks before the position.
    for (size_t i = 6 * 200; i < 7 * 200; ++i)
        frames[i] = 1.0f;
    FindTransientEdges(frames.data(), 1000, 1000, 2000, false, &before, &after);
    EXPECT_EQ(before, 300);

    // No silence and no quiet block: the edge is where the crossings stop,
    // the one nearest the position (blocks 7 to 9 cross, 3 to 6 do not, 0 to
    // 2 cross again), one block after the change.
    for (size_t i = 0; i < frames.size(); ++i) {
        const size_t block = i / 200;
        const bool crossing = i < 2000 && (block <= 2 || block >= 7);
        frames[i] = crossing && i % 2 == 0 ? -50.0f : 50.0f;
    }
    FindTransientEdges(frames.data(), 1000, 1000, 2000, false, &before, &after);
    EXPECT_EQ(before, 100);
    EXPECT_EQ(after, 0);

    // A first half of nine and a half blocks is measured in nine: the last
    // block, not measured, is the silence edge before the quiet fourth one.
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = i / 200 == 3 ? 0.0f : i % 2 ? 100.0f : -100.0f;
    FindTransientEdges(frames.data(), 950, 950, 1950, false, &before, &after);
    EXPECT_EQ(before, 0);
}

TEST(TimeStretchKernels, PhaseVocoderFirstFrameReturnsItsInput)
{
    const int32_t n = 256;
    std::vector<float> in(n + 2), out(n + 2), phaseSum(n / 2 + 1), lastPhase(n / 2 + 1);
    std::vector<float> original(n);
    for (int32_t i = 0; i < n; ++i)
        original[static_cast<size_t>(i)] = in[static_cast<size_t>(i)] = std::sin(0.3f * i) + 0.2f * std::cos(1.1f * i);
    VocoderFrame frame;
    frame.n = n;
    frame.lastAnalysisBin = frame.lastSynthesisBin = n / 2;
    frame.outFloats = n;
    PhaseVocoderFrame(in.data(), out.data(), phaseSum.data(), lastPhase.data(), frame);
    for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(out[static_cast<size_t>(i)], original[static_cast<size_t>(i)], 1e-4) << i;

    // With the gain switch the frame is scaled, and nothing past it is written.
    std::vector<float> again(n + 2), scaled(n + 3, -9.0f), sums(n / 2 + 1), phases(n / 2 + 1);
    std::copy(original.begin(), original.end(), again.begin());
    frame.gain = 2;
    frame.gainSwitch = 0;
    PhaseVocoderFrame(again.data(), scaled.data(), sums.data(), phases.data(), frame);
    for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(scaled[static_cast<size_t>(i)], 2 * original[static_cast<size_t>(i)], 2e-4) << i;
    EXPECT_EQ(scaled[n + 2], -9.0f);
}

TEST(TimeStretchKernels, ClipsSegmentsToTheRectangle)
{
    struct Case {
        float x1, y1, x2, y2;
        int result;
        ClipPoint p1, p2;
    };
    const ClipRect rect{0, 0, 10, 10};
    const Case cases[] = {
        {2, 3, 5, 6, 1, {2, 3}, {5, 6}},         // inside
        {-5, -5, 15, 15, 1, {0, 0}, {10, 10}},   // a diagonal through two corners: two points, not three
        {5, 5, 20, 5, 1, {5, 5}, {10, 5}},       // one end inside, horizontal
        {5, 5, 5, 20, 1, {5, 5}, {5, 10}},       // one end inside, vertical
        {-5, 20, 15, 30, 0, {-5, 20}, {15, 30}}, // both below
        {8, 5, 2, 5, 1, {8, 5}, {2, 5}},         // both inside: backwards is fine
        {15, 5, 5, 5, 0, {15, 5}, {5, 5}},       // backwards with one end outside
        // One end inside, leaving through the bottom or the top edge before
        // the side: the end is pulled back along the segment onto that edge.
        {5, 5, 7, 20, 1, {5, 5}, {5, 10}},
        {5, 5, 7, -10, 1, {5, 5}, {5, 0}},
        {3, -10, 5, 5, 1, {4, 0}, {5, 5}},
    };
    for (const Case& c : cases) {
        ClipPoint p1{}, p2{};
        EXPECT_EQ(ClipSegmentToRect(rect, c.x1, c.y1, c.x2, c.y2, &p1, &p2), c.result) << c.x1 << "," << c.y1;
        EXPECT_EQ(p1.x, c.p1.x);
        EXPECT_EQ(p1.y, c.p1.y);
        EXPECT_EQ(p2.x, c.p2.x);
        EXPECT_EQ(p2.y, c.p2.y);
    }
}
