// The effect groups of the video effect dispatcher (video/VideoEffects.h)
// and what they share: the reading of an effect's state and value for one
// call, and the lock around effects with process-wide state.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Errors.h"

#include <cstdint>
#include <mutex>

class CColorLookupTable;
class CPerfTimer;

// One call's view of an object's effects.
struct FxCall {
    PlayListEntry* object;
    const SampleInfo* track;
    int32_t position;
    CEffFlags excluded;
    uint32_t requestFlags;
    uint32_t queryParam;

    bool SwitchedOn(int32_t id) const; // static switch on and not excluded
    bool CurveOn(int32_t id) const;    // curve on and not excluded
    bool Active(int32_t id) const { return SwitchedOn(id) || CurveOn(id); }
    // Static value (when switched on) plus the curve's (when on), clamped to 16 bits.
    int32_t Value(int32_t id) const;
    int32_t StoredValue(int32_t id) const; // the static value alone, clamped
};

// Starts the named timer for the scope unless request flag 8 is set.
class EffectTimerScope {
public:
    EffectTimerScope(const char* name, uint32_t requestFlags);
    ~EffectTimerScope();
    EffectTimerScope(const EffectTimerScope&) = delete;
    EffectTimerScope& operator=(const EffectTimerScope&) = delete;

private:
    CPerfTimer* m_timer = nullptr;
};

// The lock around effects with process-wide state.
std::recursive_mutex& VideoEffectLock();

// The 24-bit frame and its optional alpha plane of one call.
struct FxFrame {
    const BITMAPINFOHEADER* header;
    BYTE* bits;
    const BITMAPINFOHEADER* alphaHeader;
    BYTE* alphaBits;
    int32_t Width() const { return header->biWidth; }
    int32_t Height() const;
    int32_t Stride() const;
};

// Pixel-moving and filter effects.
void DoMirrorSymmetryFX(const FxFrame& frame, const FxCall& call, const RECT* objectRect);
void DoBlurSharpenFX(const FxFrame& frame, const FxCall& call);
void DoIntelGeomFX(const FxFrame& frame, const FxCall& call);
void DoLeadGeomFX(const FxFrame& frame, const FxCall& call);
void DoIntelColorFX(const FxFrame& frame, const FxCall& call);
// The blur kernel of a value: size 3, 5 or 7, the weight of its outer
// ring and of the inner square.
struct BlurKernel {
    int32_t size;
    float edge, inner;
};
BlurKernel GetBlurKernel(int32_t value);

// Colour effects.
void DoColorPass(const FxFrame& frame, const FxCall& call);
void DoRGBShift(const FxFrame& frame, const FxCall& call);
void DoLeadColorFX(const FxFrame& frame, const FxCall& call);
void DoColorCorrectionFX(const FxFrame& frame, const FxCall& call);
void DoBrightContrastGammaFX(const FxFrame& frame, const FxCall& call);
// The tables these effects use, also handed to an output device: the
// colour correction's blue, green and red tables, the gamma table of
// FX_BRIGHT_GAMMA with its type (FX_GAMMA_TYPE), and a 16-bit value as the
// -255..255 parameter of the brightness and contrast tables.
void BuildColorCorrectionTables(int32_t level, int32_t angle, BYTE tables[3][256]);
void BuildBrightGammaTable(CColorLookupTable* table, int32_t value, int32_t gammaType);
int32_t EffectValueToTableRange(int32_t value);

// Stylising and temporal effects.
void DoEchoFX(const FxFrame& frame, const FxCall& call);
void DoMotionDetectFX(const FxFrame& frame, const FxCall& call);
void DoPaletteFX(const FxFrame& frame, const FxCall& call);
void DoColorShiftFX(const FxFrame& frame, const FxCall& call);
void DoColorQuantizeFX(const FxFrame& frame, const FxCall& call);
// Frees the echo and motion memories (at exit, and for tests).
void ResetVideoFrameMemories();
