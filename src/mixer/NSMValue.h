// Control values: every change of a button's state, a fader's value or a
// scroll bar's code goes through here. It clamps, calls the control's
// callbacks so that the mixer applies the change, passes it on to the link
// group or the selection (relative to reference values, so members keep
// their offsets and clamp on their own), and repaints. It also keeps the
// selection set.
#pragma once

#include "mixer/NSMControl.h"

// Notification flags.
constexpr uint32_t kNotifyValue = 0x1;     // call the value callback
constexpr uint32_t kNotifyPropagate = 0x2; // pass the change on
constexpr uint32_t kNotifySelection = 0x4; // a relative move of the selected controls
constexpr uint32_t kNotifyRelease = 0x10;  // end of a drag: the release callback too
constexpr uint32_t kNotifyValueText = 0x20;
constexpr uint32_t kNotifyStepUp = 0x100;
constexpr uint32_t kNotifyStepDown = 0x200;
constexpr uint32_t kNotifyFine = 0x400;   // x 0.1; a scroll bar's line instead of page
constexpr uint32_t kNotifyCoarse = 0x800; // x 10, display units only
constexpr uint32_t kNotifyDisplayStep = 0x1000;
constexpr uint32_t kNotifyHeld = 0x20000;
constexpr uint32_t kNotifyFromLinkGroup = 0x40000;
constexpr uint32_t kNotifyDisplayValue = 0x80000;

// Scroll bar codes.
constexpr int32_t kScrollPageBack = 16;
constexpr int32_t kScrollPageForward = 17;
constexpr int32_t kScrollLineBack = 18;
constexpr int32_t kScrollLineForward = 19;

// NSMSelectByGroup operations.
constexpr int kSelectGroup = 1;
constexpr int kDeselectGroup = 2;
constexpr int kSelectIdRange = 3;

void NSMSetValue(NSMControl* control, double value, uint32_t flags);
// 1 when at least one control of the tree was set.
int NSMSetValueById(NSMControl* root, int32_t id, int32_t track, int32_t subIndex, int32_t linkGroup, double value,
                    NSMControl* source, uint32_t flags);
// A value for the controls of a mixer window that match the id, track and
// sub-index, as the project has it: no link group, no source.
int NSMSetWindowValueById(NSMControl* mixer, int32_t id, int32_t track, int32_t subIndex, double value, uint32_t flags);
void NSMPropagateToLinkGroup(NSMControl* control, uint32_t flags);
// The stepped value, not stored.
double NSMStepValue(NSMControl* control, uint32_t flags);
void NSMNotifyChange(NSMControl* control, uint32_t flags);
void NSMSetLinkGroup(NSMControl* control, int32_t group, uint32_t linkFlags);
void NSMSetSelected(NSMControl* control, bool selected);
void NSMSelectByGroup(NSMControl* root, int32_t group, int operation, int32_t trackLow, int32_t trackHigh,
                      int32_t subLow, int32_t subHigh);
// Selected faders (group 0), the group's faders, or every fader with `all`.
void NSMTakeReferenceValues(NSMControl* root, int32_t group, bool all);
// The value in the link domain.
double NSMLinkDomainValue(NSMControl* fader);
// What the callbacks receive as the owner: the project the control edits.
void* NSMControlOwner(const NSMControl* control);
