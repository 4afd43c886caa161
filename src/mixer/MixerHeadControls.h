// The head's buttons that fold the mixer: the effects row and the track
// strips; and the buttons of the strips that reset their meters.
#pragma once

#include <cstdint>

struct NSMControl;

constexpr uint32_t kRootFxHidden = 0x1; // the root's row flag while the effects row is folded
constexpr int32_t kMaxShownStrips = 8;  // shown again when none were remembered

void SetupShowAuxFxButton(NSMControl* button);
void SetupShowTracksButton(NSMControl* button);
// The master's close button closes the mixer window; the head's load
// button marks the project changed.
void SetupCloseButton(NSMControl* button);
void SetupLoadSetupButton(NSMControl* button);
// The track's peak meters, the peak-meter type button: a press resets the meters.
void SetupPeakResetControl(NSMControl* control);
// A track's or the master's meter control: a press resets the peaks, and
// it shows its LED meter.
void SetupMeterControl(NSMControl* meter);
// The clip button: a change clears the track's clip mark and peak.
void SetupClipButton(NSMControl* button);
