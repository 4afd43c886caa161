// CDSP1: the denoiser panel of an engine. It never opens a window: it lives
// with its engine and keeps the panel state the noise-print operations
// work on (the list of noise prints, the projects of the print in use) and
// turns an analysed noise spectrum into the engine's working curve.
#pragma once

#include "restoration/ComboBoxList.h"

#include <cstdint>

struct CFFTMBFX;
struct ProjektInfo;

class CDSP1 {
public:
    CDSP1() = default;
    virtual ~CDSP1();
    CDSP1(const CDSP1&) = delete;
    CDSP1& operator=(const CDSP1&) = delete;

    // Frees the temporary noise-sample project with its samples, once.
    void ReleaseTempNoiseSample();
    // The working curve becomes "ampfaktor" times "Analysebuffer", smoothed
    // by the denoiser's smoothing width; nothing without the buffer.
    void ApplyAmpFaktorToCurve();
    void UpdatePanelDirty();

    int32_t m_nNoisePrintSel = 0;
    CFFTMBFX* m_pEngine = nullptr;
    ProjektInfo* m_pProject = nullptr;
    ProjektInfo* m_pNoiseSample = nullptr;     // owned by the program's project lists
    ProjektInfo* m_pTempNoiseSample = nullptr; // owned by the panel
    CComboBoxList m_NoisePrintList;
};
