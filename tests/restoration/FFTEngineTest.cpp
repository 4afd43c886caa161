/*
 * Pins down the engine's set-up rules: which window mode a quality selects and the latency that
 * follows, which blocks an engine type receives, and how channel pointers are bound. It also
 * covers the window shapes of the segment engine, the rate tag in file names, and the copy of
 * filter settings into the FFT parameters. Engines are held by EnginePtr, and a refused creation
 * shows as an empty pointer.
 */
#include "restoration/FFTEngine.h"

#include "OwnedEngines.h"
#include "restoration/DspParameterSet.h"
#include "restoration/SegmentEngine.h"

#include <gtest/gtest.h>

#include <memory>

// Quality and window mode are separate number ranges: quality 1 selects mode 8, for example.
// Qualities 0 and 5 fall back to mode 3 and its latency of 2000 + 4096 + 2048 = 8144. For modes 3,
// 7 and 8 the middle term is twice the window length L expected in WindowShapesOfEachMode, such as
// 2 * 4096 = 8192 for mode 8.
TEST(FFTEngine, LatencyOfEachQuality)
{
    struct Case {
        int32_t quality;
        uint32_t mode;
        int32_t latency;
    };
    const Case cases[] = {{1, 8, 3000 + 8192 + 2048},
                          {2, 3, 2000 + 4096 + 2048},
                          {3, 7, 3000 + 16384 + 2048},
                          {4, 4, 2000 + 4092 + 2048},
                          {6, 6, 8140},
                          {8, 9, 8140},
                          {11, 11, 8140},
                          {5, 3, 8144},
                          {0, 3, 8144}};
    for (const Case& c : cases) {
        EXPECT_EQ(QualityToWindowMode(c.quality), c.mode) << c.quality;
        EXPECT_EQ(GetLatency(c.quality, 2048), c.latency) << c.quality;
    }
    EXPECT_EQ(GetLatency(2, 2048), 8144);
    EXPECT_EQ(GetLatency(1, 2048), 13240);
    WindowDelays d;
    // Mode 5 has no delays of its own. The quality 5 above does not run into this, because it was
    // mapped to mode 3 first.
    EXPECT_FALSE(WindowModeDelays(5, 2048, &d));
}

TEST(FFTEngine, SetQualityChangesTheModeOnlyForKnownSettings)
{
    EnginePtr e(CFFTMBFX_Create(kEngineFX, 1, 0, 2048));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->m_pFFTParams->m_nWindowMode, 3u);
    // The result tells whether the mode changed, not whether the quality is known: quality 2 means
    // mode 3, which a new engine already has.
    EXPECT_FALSE(SetQuality(*e, 2));
    EXPECT_FALSE(SetQuality(*e, 5));
    EXPECT_EQ(e->m_pFFTParams->m_nWindowMode, 3u);
    EXPECT_TRUE(SetQuality(*e, 1));
    EXPECT_EQ(e->m_pFFTParams->m_nWindowMode, 8u);
}

TEST(FFTEngine, RefusesFFTLengthsBeyondItsTables)
{
    for (int32_t n : {8192, 32768, 0})
        EXPECT_FALSE(EnginePtr(CFFTMBFX_Create(kEngineFX, 1, 0, n))) << n;
    EXPECT_TRUE(EnginePtr(CFFTMBFX_Create(kEngineFX, 1, 0, 4096)));
}

TEST(FFTEngine, EachTypeGetsItsBlocks)
{
    EnginePtr fx(CFFTMBFX_Create(kEngineFX, 1, 0, 2048));
    EnginePtr declip(CFFTMBFX_Create(kEngineDeclip, 1, 0, 2048));
    EXPECT_TRUE(fx->m_pFFTParams && fx->wo2 && fx->m_pNBQArrays && fx->m_pDenoiserParams && fx->m_pStream);
    EXPECT_EQ(fx->m_pKind[1], kEngineFX);
    EXPECT_EQ(fx->m_pStatus->bReinit, 1);
    EXPECT_EQ(fx->m_pStream->initState, 1);
    EXPECT_EQ(fx->m_pStream->outputMode, 1);
    EXPECT_EQ(fx->m_pSpectrum->lastGain, 1.0f);
    EXPECT_EQ(fx->m_pParamSet->OwnerEffect(), nullptr);
    // Joined by ||, so a single one of these blocks in a declip engine fails the check. Code that
    // also handles this type has to expect null here.
    EXPECT_FALSE(declip->m_pFFTParams || declip->wo2 || declip->m_pNBQArrays);
    EXPECT_TRUE(declip->m_pStream && declip->m_pStatus && declip->m_pParamSet && declip->m_pSpectrumRange);
}

// The engine was created for one channel, so a request for two is refused before a pointer is
// written. With the flag true the float table is filled, with false the 16-bit table; the single
// buffer serves float channels and the list serves 16-bit ones.
TEST(FFTEngine, BindChannelBuffersRefusesAnotherChannelCount)
{
    EnginePtr e(CFFTMBFX_Create(kEngineFX, 1, 0, 2048));
    float* floats[2] = {};
    int16_t* shorts[2] = {};
    float buffer[4] = {};
    EXPECT_FALSE(BindChannelBuffers(*e, floats, shorts, 2, true, buffer, nullptr, nullptr));
    EXPECT_EQ(floats[0], nullptr);
    EXPECT_FALSE(BindChannelBuffers(*e, nullptr, shorts, 1, true, buffer, nullptr, nullptr));
    EXPECT_TRUE(BindChannelBuffers(*e, floats, shorts, 1, true, buffer, nullptr, nullptr));
    EXPECT_EQ(floats[0], buffer);
    int16_t samples[4] = {};
    void* list[1] = {samples};
    EXPECT_TRUE(BindChannelBuffers(*e, floats, shorts, 1, false, nullptr, list, nullptr));
    EXPECT_EQ(shorts[0], samples);
    EXPECT_FALSE(BindChannelBuffers(*e, floats, shorts, 1, false, nullptr, nullptr, nullptr));
    // A pointer array binds float channels and wins over the channel list;
    // 16-bit channels get nothing from it.
    float other[4] = {};
    void* pointers[1] = {other};
    EXPECT_TRUE(BindChannelBuffers(*e, floats, shorts, 1, true, buffer, list, pointers));
    EXPECT_EQ(floats[0], other);
    EXPECT_FALSE(BindChannelBuffers(*e, floats, shorts, 1, false, nullptr, list, pointers));
    // This entry held samples after the list was bound. A refused call must not leave such an old
    // pointer behind, since a caller could go on reading from it.
    EXPECT_EQ(shorts[0], nullptr);
}

// A tag is '#', one to three digits and "kHz" in the file name itself; a tag in a folder name does
// not count. What stands between the tag and the extension goes with it, so "Hiss#44kHz copy.wav"
// becomes "Hiss.wav".
TEST(FFTEngine, StripRateTag)
{
    struct Case {
        const char* path;
        bool found;
        const char* stripped;
    };
    const Case cases[] = {
        {"/work/prints/Hiss#44kHz.wav", true, "/work/prints/Hiss.wav"},
        {"/work/prints/Hiss#8kHz.wav", true, "/work/prints/Hiss.wav"},
        {"/work/prints/Hiss#192kHz.hdp", true, "/work/prints/Hiss.hdp"},
        {"/work/prints/Hiss#44kHz copy.wav", true, "/work/prints/Hiss.wav"},
        {"/work/prints/Hiss#1234kHz.wav", false, "/work/prints/Hiss#1234kHz.wav"},
        {"/work/prints/Hiss#12345kHz.wav", false, "/work/prints/Hiss#12345kHz.wav"},
        {"/work/prints/Hiss#kHz.wav", false, "/work/prints/Hiss#kHz.wav"},
        {"/work/prints/Hiss.wav", false, "/work/prints/Hiss.wav"},
        {"/work/a#44kHz/Hiss.wav", false, "/work/a#44kHz/Hiss.wav"},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        std::string tested = c.path;
        // With true the call only tests and leaves the string alone, hence a second copy of the
        // path for the call that strips.
        EXPECT_EQ(StripRateTag(tested, true), c.found) << c.path;
        EXPECT_EQ(tested, c.path);
        EXPECT_EQ(StripRateTag(path, false), c.found) << c.path;
        EXPECT_EQ(path, c.stripped);
    }
}

TEST(SegmentEngine, WindowShapesOfEachMode)
{
    struct Case {
        uint32_t mode;
        int32_t L, hop, R;
    };
    // The hops agree with a whole fraction of L, rounded to nearest: 2048 / 3 = 682.67 gives 683,
    // and 2047 / 6 = 341.17 gives 341.
    const Case cases[] = {{3, 2048, 683, 8},  {4, 2047, 512, 4}, {6, 2047, 341, 4}, {7, 8192, 1024, 16},
                          {8, 4096, 1024, 8}, {9, 2047, 256, 4}, {11, 2048, 512, 4}};
    for (const Case& c : cases) {
        WindowShape s;
        // ASSERT rather than EXPECT, because the fields of s are read next and mean nothing if the
        // mode was refused.
        ASSERT_TRUE(GetWindowShape(c.mode, 2048, &s));
        EXPECT_EQ(s.L, c.L) << c.mode;
        EXPECT_EQ(s.hop, c.hop) << c.mode;
        EXPECT_EQ(s.R, c.R) << c.mode;
    }
    WindowShape s;
    ASSERT_TRUE(GetWindowShape(3, 2048, &s));
    // 69 is the smallest count that covers the length: 68 * 683 + 2048 = 48492 reaches 48000,
    // while one segment fewer ends at 47809.
    EXPECT_EQ(SegmentCount(s, 48000), 69);
    EXPECT_FALSE(GetWindowShape(5, 2048, &s));
}

TEST(FFTEngine, LoadFFTParamsCopiesTheFiltersViewOnlyInFilterMode)
{
    EnginePtr e(CFFTMBFX_Create(kEngineFX, 1, 0, 2048));
    CDspParameterSet& set = *e->m_pParamSet;
    set.SetFilterParamById(7, -12, false);
    set.SetFilterParamById(19, 30, false);
    set.SetFilterParamById(23, 2, false);
    FFTParams params;
    LoadFFTParams(*e, params);
    // Outside filter mode the load leaves the level at 0 although -12 is already stored. The same
    // params object is loaded again below, so only the mode flag makes the difference.
    EXPECT_EQ(params.m_fLevelDb, 0);
    e->m_pStatus->bFilterMode = 1;
    LoadFFTParams(*e, params);
    EXPECT_EQ(params.m_fLevelDb, -12);
    EXPECT_EQ(params.m_nZoomX, 30);
    EXPECT_EQ(params.m_nDbLinLog, 2);
}
