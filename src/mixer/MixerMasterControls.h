// The master section's faders, their link, the aux returns and the reset of
// the whole mix after a question.
#pragma once

#include <cstdint>

struct NSMControl;
struct ProjektInfo;

constexpr int32_t kMasterFaderId = 210;
constexpr int32_t kMasterAuxKnobId = 211;
constexpr int32_t kMasterLinkButtonId = 310;
constexpr int32_t kStereoResetButtonId = 405;
constexpr int32_t kMasterLinkGroup = 64000;
constexpr double kMasterDefaultDb = -6.0;

void SetupMasterFader(NSMControl* fader);
void SetupMasterLinkButton(NSMControl* button);
void SetupMasterAuxKnob(NSMControl* knob);
void SetupStereoResetButton(NSMControl* button);
// The aux bus chain's button: on, the bus's return plays.
void SetupMasterAuxChainButton(NSMControl* button);

int MasterFaderChanged(NSMControl* control, void* owner, int32_t track, int32_t subIndex, float value);
int MasterLinkChanged(NSMControl* control, void* owner, int32_t track, int32_t subIndex, float value);
int MasterAuxKnobChanged(NSMControl* control, void* owner, int32_t track, int32_t subIndex, float value);
int MasterAuxChainChanged(NSMControl* control, void* owner, int32_t track, int32_t subIndex, float value);
int StereoResetPressed(NSMControl* control, void* owner, int32_t track, int32_t subIndex, float value);

// Reads the master gains, the link and the aux returns into the controls
// under the root.
void MixerUpdateMasterControls(ProjektInfo* project, NSMControl* root);
// The smart preview takes the project's master volumes, then the master
// controls of the project's mixer show them.
void MixerUpdateMasterFaders(ProjektInfo* project);
// Asks first; on yes every track goes to 0 dB, unmuted and unsoloed with its
// default pan, the master faders to −6 dB and linked, the returns to 1.0.
// Answers whether the mix was reset.
bool ResetWholeMix(ProjektInfo* project, NSMControl* root);
