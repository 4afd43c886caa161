// Which track strips the mixer shows between the head and the master: how
// many, which comes first, the scroll bar and buttons that move them (Shift
// on the buttons changes the count), and the window's resize that changes it.
#pragma once

#include <cstdint>

struct NSMControl;
struct ProjektInfo;

// A track index rather than a strip position.
constexpr bool kScrollByTrack = true;

void ScrollMixerToStrip(ProjektInfo* project, int32_t index, bool byTrack);
// The visible count lowered to the tracks there are and to the initial count.
void FitVisibleStrips(ProjektInfo* project);
void ResizeMixerToWindow(ProjektInfo* project, int32_t clientWidth, int32_t clientHeight);
// The window sized to the root (width and height 0: the root's zoomed size);
// with `anchor` it keeps its right and bottom edges where that stays on the screen.
void FitMixerWindow(ProjektInfo* project, int32_t width, int32_t height, bool anchor);
// Shows `count` strips: the strip area, the scroll bar and the root follow
// the change of columns and the master and tail move with it.
void SetVisibleStripCount(NSMControl* root, int32_t count);
// The visible strips placed column by column after the scroll position or
// the count changed.
void LayOutMixerStrips(NSMControl* root);

void InitScrollLeftButton(NSMControl* button, int32_t instance);
void InitScrollRightButton(NSMControl* button, int32_t instance);
void InitScrollBar(NSMControl* bar);
