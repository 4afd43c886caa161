// The star sparkle of skinned buttons: a glow with rays that fade with
// distance, shaped by three curve functions on normalised distances and
// rendered into 24-bit pixels (replacing or adding with saturation).
#pragma once

#include "platform/win32/Types.h"

struct sGuiFunctionParams {
    int type;
    int count;
    float p[8];
};

class CGuiFunction {
public:
    CGuiFunction();
    virtual ~CGuiFunction() = default;
    // Copies the block (true when its type is 1) or sets the defaults (false).
    bool SetParams(const sGuiFunctionParams* params);
    float Evaluate(float x) const;
    const sGuiFunctionParams& GetParams() const { return m_params; }

private:
    sGuiFunctionParams m_params;
};

class CGuiSternPrimitive {
public:
    CGuiSternPrimitive() = default;
    virtual ~CGuiSternPrimitive() = default;
    void SetShape(int size, int rays, float phase);
    void SetFunctions(const sGuiFunctionParams* falloff, const sGuiFunctionParams* ray, const sGuiFunctionParams* glow);
    int IntensityAt(float dx, float dy) const;
    void Render(BYTE* pixels, int width, int height, int centreX, int centreY, int size, int rays, float phase,
                bool additive);

private:
    int IntensityPolar(float r, float theta) const;
    bool m_additive = true;
    int m_size = 20;
    int m_rays = 5;
    float m_phase = 0;
    CGuiFunction m_falloff, m_ray, m_glow;
};
