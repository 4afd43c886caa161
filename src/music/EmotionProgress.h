// The progress of a generation as the emotion dialog's bar shows it: the
// engine reports ranges and the patterns inside a range, the bar shows a
// fraction of the whole. The open dialog listens; without one nothing is
// shown.
#pragma once

#include <functional>

// step/total: ranges; subStep/subTotal: patterns of the range. Total -3
// starts a run, -2 ends it.
void EmotionDialogSetProgress(int step, int total, int subStep, int subTotal);
// The bar's value, 0..1, after the calls so far.
double EmotionProgressValue();
// The dialog's bar takes each value in percent; null when it closes.
void SetEmotionProgressListener(std::function<void(int percent)> listener);
