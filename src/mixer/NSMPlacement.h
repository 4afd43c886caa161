// Moving the mixer's controls: single controls and whole groups, the track
// strips as the user scrolls, the strip rows as they collapse and expand,
// and the sections, strip area and scroll bar as the window grows. The
// mixer is named by its root control, whose strip counts these read.
#pragma once

#include "mixer/NSMControl.h"

// NSMMoveControl's show: -1 keeps the visibility; with this bit a track
// strip leaves inner track strips to their own parent.
constexpr int kShowKeepInnerStrips = 0x10;

// Section and control ids the placement knows.
constexpr int32_t kHeadSection = 700;
constexpr int32_t kStripAreaId = 701;
constexpr int32_t kMasterSection = 702;
constexpr int32_t kTailSection = 703;
constexpr int32_t kFurtherSection = 705;
constexpr int32_t kStripScrollbar = 502;
constexpr int32_t kScrollLeftButton = 503;
constexpr int32_t kScrollRightButton = 504;

// NSMShowRow flags.
constexpr int kRowHide = 0x1;
constexpr int kRowSetHideBit = 0x2;

// Moves the control (when rowId is 0 or its row) and everything below it.
void NSMMoveControl(NSMControl* control, int dx, int dy, int show, int rowId);
// Clamps the first visible strip and shows, hides and moves the strips.
void NSMLayoutStrips(NSMControl* mixer, int stepX, int stepY);
// Hides what the collapsed rows hide; kind 1 mixers keep their head.
void NSMApplyRowVisibility(NSMControl* mixer, int selector, int mixerKind = 0);
void NSMRelayout(NSMControl* mixer, int stepX, int stepY);
void NSMResizeScrollbar(NSMControl* mixer, int dWidth, int dy, int show);
void NSMResizeStripArea(NSMControl* mixer, int dWidth, int dHeight);
void NSMMoveSection(NSMControl* mixer, int32_t id, int dx, int dHeight, int show);
void NSMGrowStripHeight(NSMControl* mixer, int dy);
void NSMShiftTailSections(NSMControl* mixer, int dx);
// Shows or hides a row; the change of height it makes.
int NSMShowRow(NSMControl* window, int rowId, int flags);
void NSMToggleRow(NSMControl* mixer, int rowId, int flags, int selector);
