/*
 * Checks how an engine's working memory is made, kept and given back: the denoiser arrays, the
 * stream buffers, and the pass and run states. Set-up calls mark their block as ready, and the
 * tests read these marks together with the allocated sizes. Byte totals are taken as differences,
 * because the category counter is global.
 */
#include "restoration/EngineBuffers.h"

#include "audio/SampleBase.h"
#include "OwnedEngines.h"
#include "core/Memory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The engine's category, as the memory report counts it.
LONG EngineBytes() { return g_AllocCategoryBytes[37].load(); }

} // namespace

TEST(EngineBuffers, DenoiserArraysFollowTheEngineType)
{
    const LONG before = EngineBytes();
    {
        EnginePtr fx(CFFTMBFX_Create(kEngineFX, 1, 0, 2048));
        EnginePtr analysis(CFFTMBFX_Create(kEngineAnalysis, 1, 0, 2048));
        for (CFFTMBFX* e : {fx.get(), analysis.get()})
            AllocDenoiserArrays(*e);
        for (const EngineArray& a : fx->m_pNBQArrays->arrays)
            EXPECT_EQ(MyGetMemSize(a), 2050 * 4);
        for (const EngineArray& a : analysis->m_pNBQArrays->arrays)
            EXPECT_EQ(MyGetMemSize(a), 9192 * 4);
        EXPECT_EQ(fx->m_pViewFlags->m_bBuffersReady, 1);
        EXPECT_EQ(fx->m_pViewFlags->m_bLearnPending, 0);
        // Creating the engines adds nothing to this category, so the difference is 13 arrays for
        // each engine: 13 * 11242 * 4 = 584584 bytes.
        EXPECT_EQ(EngineBytes() - before, 13 * (2050 + 9192) * 4);
        FreeDenoiserArrays(*fx);
        EXPECT_FALSE(fx->m_pNBQArrays->arrays[0]);
        EXPECT_EQ(EngineBytes() - before, 13 * 9192 * 4);
    }
    // The record's end gives back every byte it took.
    EXPECT_EQ(EngineBytes(), before);
}

// A fresh engine still carries the learn mark, and freeing does nothing while it stands.
// AllocDenoiserArrays clears it, which is why the free in the test above takes effect.
TEST(EngineBuffers, FreeDenoiserArraysWaitsUntilASetUpClearedTheLearnMark)
{
    EnginePtr e(CFFTMBFX_Create(kEngineAnalysis, 1, 0, 2048));
    e->m_pViewFlags->m_bBuffersReady = 1; // as if made, but the learn mark still stands
    FreeDenoiserArrays(*e);
    EXPECT_EQ(e->m_pViewFlags->m_bBuffersReady, 1);
}

TEST(EngineBuffers, StreamRingFollowsTheMixingBufferAndTheChannels)
{
    SampleBaseInfo base{};
    base.sb_StudioBuffer = 2048; // a 4096-sample mixing buffer
    SampleBaseInfo* saved = SampleBase;
    // The global points at a local from here on. The checks below are all EXPECTs, which carry on
    // after a failure, so the line that restores the pointer is still reached.
    SampleBase = &base;
    for (const auto& [mono, length] : {std::pair{0u, 32576}, {1u, 17288}}) {
        EnginePtr e(CFFTMBFX_Create(kEngineFX, 1, mono, 2048));
        AllocStreamBuffers(*e);
        EXPECT_EQ(e->m_pStream->outputRingLength, length);
        EXPECT_EQ(e->m_pSpectrum->m_nCurvesReady, 1);
        EXPECT_EQ(MyGetMemSize(e->m_pSpectrum->workingCurve), 2048 * 4);
        // A second set-up keeps what it has.
        e->m_pSpectrum->workingCurve[7] = 3.5f;
        // The same address shows that the second call did not allocate again, and the kept 3.5
        // that it did not clear the curve either.
        float* curve = e->m_pSpectrum->workingCurve.data;
        AllocStreamBuffers(*e);
        EXPECT_EQ(e->m_pSpectrum->workingCurve.data, curve);
        EXPECT_EQ(e->m_pSpectrum->workingCurve[7], 3.5f);
        ReleaseStreamBuffers(*e);
        EXPECT_FALSE(e->m_pSpectrum->workingCurve);
        EXPECT_EQ(e->m_pSpectrum->m_nCurvesReady, 0);
    }
    SampleBase = saved;
}

TEST(EngineBuffers, ResizePassStateMakesArraysOnlyForAChangedSize)
{
    PassState state;
    // No array appears here, so a fresh state already passes for one of length 2048. A repeated
    // size still clears the counters.
    ResizePassState(state, 2048);
    EXPECT_EQ(state.fftLength, 2048);
    EXPECT_FALSE(state.channels[0]);
    state.counters[1] = 9;
    ResizePassState(state, 2048);
    EXPECT_FALSE(state.channels[0]);
    EXPECT_EQ(state.counters[1], 0);
    ResizePassState(state, 1024);
    for (EngineArray& a : state.channels) {
        EXPECT_EQ(MyGetMemSize(a), (1024 + 12) * 4);
        FreeArray(a);
    }
}

TEST(EngineBuffers, ResetRunStateRestartsTheHistory)
{
    RunState state;
    state.history[3][5] = 2;
    state.counters[0] = 4;
    ResetRunState(state);
    EXPECT_EQ(state.history[3][5], 0);
    EXPECT_EQ(state.counters[0], 0);
    EXPECT_EQ(state.startMark, 1);
    EXPECT_EQ(state.gain, 1.0f);
}
