/*
 * Releases the panel's temporary noise sample and scales the analysed noise spectrum into the
 * engine's working curve; m_pEngine must be set before the curve or dirty-state calls.
 */
#include "restoration/DenoiserPanel.h"

#include "model/Projekt.h"
#include "restoration/DspParameterSet.h"
#include "restoration/NoiseFrame.h"
#include "restoration/NoisePrintLearning.h"

#include <vector>

CDSP1::~CDSP1() { ReleaseTempNoiseSample(); }

void CDSP1::ReleaseTempNoiseSample()
{
    if (!m_pTempNoiseSample)
        return;
    RemoveSampleInfo(m_pTempNoiseSample);
    m_pTempNoiseSample = nullptr;
}

void CDSP1::ApplyAmpFaktorToCurve()
{
    CFFTMBFX& e = *m_pEngine;
    const int32_t N = e.m_pAnaParams->m_nFFTLen;
    const int32_t H = N / 2;
    const float* analysed = e.m_pParamSet->GetDenoiserBufferById(13, H);
    EngineArray& curve = e.m_pSpectrum->workingCurve;
    // Demands one value more than the loop writes: N = 4096 needs 2049, and the last keeps its
    // value through the scaling.
    if (!analysed || curve.count <= H)
        return;
    const float a = e.m_pParamSet->GetDenoiserParam("ampfaktor");
    for (int32_t i = 0; i < H; ++i)
        curve[i] = a * analysed[i];
    if (e.m_pCallInfo->m_nSmoothWidth > 0) {
        std::vector<float> scratch(static_cast<size_t>(H) + 1);
        SmoothCurve(e, curve.data, scratch.data(), N);
    }
}

void CDSP1::UpdatePanelDirty() { UpdateNoisePrintDirty(*m_pEngine); }
