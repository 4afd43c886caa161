/*
 * Computes the brightness of a star pixel by pixel and writes it into a 24-bit image. Render
 * stores the shape and three curves, then asks IntensityAt for each pixel of the square around the
 * centre. IntensityAt turns the offset into radius and angle, and IntensityPolar combines the
 * curves as glow + ray * falloff. The curves take distances divided by the star's size, so one set
 * of parameters fits every size.
 */
#include "gui/core/SternPrimitive.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr float kTwoPi = 6.283185307179586f;
}

CGuiFunction::CGuiFunction()
{
    SetParams(nullptr);
    m_params.count = 8;
}

// The result only tells whether the type is 1; a block of another type is copied all the same.
bool CGuiFunction::SetParams(const sGuiFunctionParams* params)
{
    if (params) {
        m_params = *params;
        return m_params.type == 1;
    }
    std::memset(&m_params, 0, sizeof(m_params));
    m_params.type = 3;
    m_params.count = 6;
    const float defaults[6] = {1.0f, 0.2f, 1.0f, 0.8f, 0.0f, 0.0f};
    std::memcpy(m_params.p, defaults, sizeof(defaults));
    return false;
}

// The type selects the formula and with it the meaning of p. The curves are meant for x from 0 to
// 1, and outside that range they hold a fixed end value.
float CGuiFunction::Evaluate(float x) const
{
    const float* p = m_params.p;
    switch (m_params.type) {
    case 1:
        if (x < 0)
            return 1;
        if (x > 1)
            return 0;
        // A cubic Bezier polynomial with end values 1 and 0 and p[0], p[1] as the inner control
        // values. With 1 and 0, x = 0.5 gives 0.125 + 0.375 = 0.5.
        return (1 - x) * (1 - x) * (1 - x) + 3 * x * (1 - x) * (1 - x) * p[0] + 3 * x * x * (1 - x) * p[1];
    case 2:
        if (x <= 0)
            return 1;
        if (x > 1)
            return 0;
        if (x >= p[0])
            return (x - p[0]) / (1 - p[0]) * p[1];
        return 1 - x * (1 - p[1]) / p[0];
    case 3: {
        if (x > 1)
            return 0;
        if (x < 0)
            return 1;
        // Here x is itself a Bezier curve of t with controls 0, p[1], p[3], 1, so t has to be
        // searched before the height (controls p[0], p[2], p[4], p[5]) can be computed. With the
        // defaults, x = 0.5 is met at t = 0.5 and gives 0.5.
        auto X = [&](float t) { return 3 * t * (1 - t) * (1 - t) * p[1] + 3 * t * t * (1 - t) * p[3] + t * t * t; };
        float t = x, step = 0.1f;
        // Step search with reversal and shrinking on overshoot; bounded so a
        // non-monotonic curve cannot spin forever.
        for (int i = 0; i < 10000 && std::fabs(X(t) - x) > 0.001f; ++i) {
            float v = X(t);
            if ((step > 0 && v > x) || (step < 0 && v < x))
                step *= -0.2f;
            t = std::min(1.0f, std::max(0.0f, t + step));
        }
        float u = 1 - t;
        return u * u * u * p[0] + 3 * t * u * u * p[2] + 3 * t * t * u * p[4] + t * t * t * p[5];
    }
    // Straight lines through (0, p[0]), (p[1], p[2]), (p[3], p[4]) and (1, p[5]). The strict
    // comparisons skip a segment of zero width, so its division is never reached.
    case 4:
        if (x < 0)
            return p[0];
        if (x < p[1])
            return p[0] + (p[2] - p[0]) * (x / p[1]);
        if (x < p[3])
            return p[2] + (p[4] - p[2]) * ((x - p[1]) / (p[3] - p[1]));
        if (x < 1)
            return p[4] + (p[5] - p[4]) * ((x - p[3]) / (1 - p[3]));
        return p[5];
    case 5: return p[0];
    default: return 0;
    }
}

void CGuiSternPrimitive::SetShape(int size, int rays, float phase)
{
    m_size = size;
    m_rays = rays;
    m_phase = phase;
}

void CGuiSternPrimitive::SetFunctions(const sGuiFunctionParams* falloff, const sGuiFunctionParams* ray,
                                      const sGuiFunctionParams* glow)
{
    m_falloff.SetParams(falloff);
    m_ray.SetParams(ray);
    m_glow.SetParams(glow);
}

int CGuiSternPrimitive::IntensityPolar(float r, float theta) const
{
    float spacing = m_rays > 0 ? kTwoPi / m_rays : kTwoPi;
    float b = m_phase;
    // Finds the first ray beyond theta; the one before it lies a spacing back. The search only
    // goes up, so the phase should not exceed one spacing. With 5 rays, phase 0 and theta 2.0, b
    // ends at 2.513 and the distances are 0.513 and 0.743.
    while (b <= theta)
        b += spacing;
    float size = float(m_size);
    float falloff = m_falloff.Evaluate(r / size);
    // Radius times angle is an arc length, so a ray keeps its width in pixels instead of widening
    // outwards.
    float ray = m_ray.Evaluate(r * (b - theta) / size) + m_ray.Evaluate(r * (theta - b + spacing) / size);
    float e = m_glow.Evaluate(r / size) + ray * falloff;
    if (e < 0)
        return 0;
    if (e > 1)
        return 255;
    return std::min(255, int(e * 256));
}

int CGuiSternPrimitive::IntensityAt(float dx, float dy) const
{
    float r = std::sqrt(dx * dx + dy * dy);
    if (r < 0.1f)
        return 255;
    float theta = std::atan2(dy, dx);
    // atan2 gives -pi to pi; the ray search needs an angle from 0 up.
    if (theta < 0)
        theta += kTwoPi;
    return IntensityPolar(r, theta);
}

void CGuiSternPrimitive::Render(BYTE* pixels, int width, int height, int cx, int cy, int size, int rays, float phase,
                                bool additive)
{
    m_additive = additive;
    SetShape(size, rays, phase);
    sGuiFunctionParams falloff{1, 8, {1.0f, 0, 0, 0, 0, 0, 0, 0}};
    sGuiFunctionParams ray{4, 8, {1.0f, 0.1f, 0.1f, 0.9f, 0.01f, 0, 0, 0}};
    sGuiFunctionParams glow{4, 8, {0.7f, 0.2f, 0.1f, 0.4f, 0, 0, 0, 0}};
    SetFunctions(&falloff, &ray, &glow);
    if (!pixels || width <= 0 || height <= 0)
        return;
    // Pads rows to a multiple of 4 bytes: 3 * width + width % 4 makes 16 bytes for width 5 and 20
    // for width 6.
    size_t stride = size_t(width) * 3 + size_t(width % 4);
    for (int dy = -size; dy < size; ++dy) {
        int y = cy + dy;
        if (y < 0 || y >= height)
            continue;
        for (int dx = -size; dx < size; ++dx) {
            int x = cx + dx;
            if (x < 0 || x >= width)
                continue;
            int v = IntensityAt(float(dx), float(dy));
            BYTE* p = pixels + size_t(y) * stride + size_t(x) * 3;
            for (int c = 0; c < 3; ++c)
                p[c] = additive ? BYTE(std::min(255, p[c] + v)) : BYTE(v);
        }
    }
}
