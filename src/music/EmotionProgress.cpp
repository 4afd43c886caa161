/*
 * Keeps one program-wide count of ranges and patterns, turns it into a fraction and hands that to
 * the listener on each call. Arguments of zero leave the stored counts alone.
 */
#include "music/EmotionProgress.h"

#include <cmath>

namespace {

struct Progress {
    int total = 0, step = 0, subTotal = 0, subStep = 0;
    double value = 0.0;
};

Progress g_progress;
std::function<void(int)> g_listener;

} // namespace

void EmotionDialogSetProgress(int step, int total, int subStep, int subTotal)
{
    Progress& p = g_progress;
    if (total > 0)
        p = {total, 0, 0, 0, p.value};
    else if (total == -2)
        p = {0, 0, 0, 0, p.value};
    if (step > 0) {
        p.step = step;
        p.subStep = p.subTotal = 0;
    }
    if (subTotal > 0)
        p.subTotal = subTotal;
    if (subStep > 0)
        p.subStep = subStep;
    // With 4 ranges, step 1 and pattern 1 of 2, f is 1/4 + 1/8 = 0.375; the value becomes 0.1 +
    // 0.9 * 0.375 = 0.4375, reported as 44.
    const double f = p.total > 0 && p.subTotal > 0
                         ? double(p.step) / p.total + double(p.subStep) / (double(p.subTotal) * p.total)
                         : 0.0;
    p.value = total == -3 ? 0.1 : total == -2 ? f : 0.1 + 0.9 * f;
    if (g_listener)
        g_listener(static_cast<int>(std::lround(p.value * 100.0)));
}

double EmotionProgressValue() { return g_progress.value; }

void SetEmotionProgressListener(std::function<void(int)> listener) { g_listener = std::move(listener); }
