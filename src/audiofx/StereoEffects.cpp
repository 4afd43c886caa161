/*
 * Changes stereo blocks through their mid (half the sum) and side (half the difference) and
 * measures the result for a live display. Each Process alters the samples first and then calls
 * Publish, which puts four peaks into the context data; DrawContextData later paints them from the
 * data it is handed. Mono blocks pass unchanged and publish nothing.
 */
#include "audiofx/StereoEffects.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>

int CStereoDisplayEffect::AttachKind(uint32_t kind)
{
    if (!(kind & AFX_INTERFACE_GRAPHIC_CONTEXT))
        return -1;
    return SetContextData(kPeaks, 0, 4 * sizeof(float));
}

void CStereoDisplayEffect::Publish(const float* s, int32_t frames)
{
    // Without a ready display buffer the block is not measured at all.
    if (!IsContextDataReady(kPeaks))
        return;
    int32_t size = 0;
    auto* peaks = static_cast<float*>(GetContextDataBuffer(kPeaks, &size));
    if (!peaks || size < static_cast<int32_t>(4 * sizeof(float)))
        return;
    // The peaks start from zero in each block, so nothing is held over from earlier ones. They are
    // gathered locally and copied out once at the end.
    float p[4] = {};
    for (int32_t i = 0; i < frames; ++i) {
        const float l = s[2 * i], r = s[2 * i + 1];
        p[0] = std::max(p[0], std::fabs(l));
        p[1] = std::max(p[1], std::fabs(r));
        p[2] = std::max(p[2], std::fabs(0.5f * (l + r)));
        p[3] = std::max(p[3], std::fabs(0.5f * (l - r)));
    }
    std::copy(p, p + 4, peaks);
}

int CStereoDisplayEffect::DrawContextData(uint32_t key, HDC dc, const RECT* rect, const void* data, int32_t size)
{
    if (key != kPeaks || !data || size < static_cast<int32_t>(4 * sizeof(float)))
        return CSampleEffect::DrawContextData(key, dc, rect, data, size);
    // Checked before the brushes are created, so this return has none to delete.
    if (!dc || !rect)
        return -3;
    // Four bars side by side on black, each as high as its peak (full scale: the whole height).
    HBRUSH background = CreateSolidBrush(RGB(0, 0, 0));
    HBRUSH bar = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(dc, rect, background);
    const int32_t width = (rect->right - rect->left) / 4;
    const int32_t height = rect->bottom - rect->top;
    const auto* peaks = static_cast<const float*>(data);
    for (int i = 0; i < 4; ++i) {
        // Clamping keeps an overloaded peak inside the rectangle: at a height of 100, a peak of
        // 0.25 gives 25 and one of 1.5 gives 100.
        const auto h = static_cast<int32_t>(std::lround(std::clamp(peaks[i], 0.0f, 1.0f) * static_cast<float>(height)));
        // One pixel is left free on both sides of a bar: in a rectangle from 0 to 200 the first
        // runs from 1 to 49, the second from 51 to 99.
        const RECT r{rect->left + i * width + 1, rect->bottom - h, rect->left + (i + 1) * width - 1, rect->bottom};
        if (h > 0)
            FillRect(dc, &r, bar);
    }
    DeleteObject(background);
    DeleteObject(bar);
    return 0;
}

CEnhancer::CEnhancer(const AFXPlaySpec* playSpec) : CStereoDisplayEffect(171, playSpec)
{
    AddParameter(kWidth, "Width", 0.0f, 3.0f, 1.0f);
    AddPreset(0, "neutral", {1.0f});
    AddPreset(0, "wide", {1.6f});
    AddPreset(0, "narrow", {0.5f});
}

bool CEnhancer::IsActive(uint32_t) { return Param(kWidth) != 1.0f; }

void CEnhancer::Process(float* s, int32_t frames, int channels)
{
    if (channels != 2)
        return;
    const float width = Param(kWidth);
    for (int32_t i = 0; i < frames; ++i) {
        const float mid = 0.5f * (s[2 * i] + s[2 * i + 1]);
        // Width 0 leaves only the mid on both sides. With left 0.8 and right 0.4, mid is 0.6 and
        // side 0.2; width 2 doubles the side and gives 1.0 and 0.2.
        const float side = 0.5f * (s[2 * i] - s[2 * i + 1]) * width;
        s[2 * i] = mid + side;
        s[2 * i + 1] = mid - side;
    }
    Publish(s, frames);
}

CKaraoke::CKaraoke(const AFXPlaySpec* playSpec) : CStereoDisplayEffect(172, playSpec)
{
    AddParameter(kAmount, "Voice removal", 0.0f, 1.0f, 0.0f);
    AddPreset(0, "off", {0.0f});
    AddPreset(0, "karaoke", {1.0f});
}

bool CKaraoke::IsActive(uint32_t) { return Param(kAmount) != 0.0f; }

void CKaraoke::Process(float* s, int32_t frames, int channels)
{
    if (channels != 2)
        return;
    const float amount = Param(kAmount);
    for (int32_t i = 0; i < frames; ++i) {
        // Taken before either sample is written, as both subtractions need the same mid. At amount
        // 1, left 0.8 and right 0.4 become 0.2 and -0.2: only the side is left.
        const float mid = 0.5f * (s[2 * i] + s[2 * i + 1]);
        s[2 * i] -= amount * mid;
        s[2 * i + 1] -= amount * mid;
    }
    Publish(s, frames);
}
