// The controls of a track strip and what they write into the track: the
// volume fader, the pan and aux knobs, mute and solo. Each type has a set-up
// routine that installs its callbacks and conversions, a change callback
// that writes the track, and an update that reads the track back into the
// strip's controls without calling them.
#pragma once

#include <cstddef>
#include <cstdint>

struct NSMControl;
struct ProjektInfo;

// Strip control ids.
constexpr int32_t kVolumeFaderId = 200;
constexpr int32_t kPanKnobId = 201;
constexpr int32_t kAuxKnobId = 202;
constexpr int32_t kEqKnobId = 203;
constexpr int32_t kMuteButtonId = 301;
constexpr int32_t kSoloButtonId = 302;

// The mixer's flags of a track (MixTrack::mt_Flags).
constexpr uint32_t kTrackMixLinked = 0x1;
constexpr uint32_t kTrackMixMuted = 0x2;
constexpr uint32_t kTrackMixSoloed = 0x4;
constexpr uint32_t kTrackMixAudible = 0x40;
constexpr uint32_t kTrackMixAutomated = 0x100; // volume and pan follow curves

// The value conversions and texts of the volume faders and the aux knobs
// (the master's ones too).
double VolumeFaderConvert(NSMControl* control, float value, int direction);
void VolumeFaderText(NSMControl* control, char* text, size_t size);
double AuxKnobConvert(NSMControl* control, float value, int direction);
void AuxKnobText(NSMControl* control, char* text, size_t size);

void SetupVolumeFader(NSMControl* fader);
void SetupPanKnob(NSMControl* knob);
void SetupAuxKnob(NSMControl* knob);
void SetupMuteButton(NSMControl* button);
void SetupSoloButton(NSMControl* button);

// The change callbacks (owner: the project).
int VolumeFaderChanged(NSMControl* control, void* owner, int32_t track, int32_t subIndex, float value);
int PanKnobChanged(NSMControl* control, void* owner, int32_t track, int32_t subIndex, float value);
int AuxKnobChanged(NSMControl* control, void* owner, int32_t track, int32_t subIndex, float value);
int MuteButtonChanged(NSMControl* control, void* owner, int32_t track, int32_t subIndex, float value);
int SoloButtonChanged(NSMControl* control, void* owner, int32_t track, int32_t subIndex, float value);

// Reads the track's volume, pan, sends, mute and solo into the strip's
// controls under `root`.
void MixerUpdateTrackControls(ProjektInfo* project, int32_t track, NSMControl* root);

// Sets or clears mute (kTrackMixMuted) or solo (kTrackMixSoloed) of a track;
// exclusive first clears it on every track. The engine's flags follow; with
// `undo` an undo copy of the project is made.
void SetTrackMixBit(ProjektInfo* project, int32_t track, uint32_t bit, bool on, bool exclusive, bool undo = false);

// The link group of the track's control of the type (0: none); -1 for a
// control that keeps out of groups (link flag 0x10) unless `any`. `inverted`
// receives whether the control moves against its group.
int32_t GetStripControlLink(ProjektInfo* project, int32_t track, int32_t type, bool any, bool* inverted);
// An aux bus counts as used while its return is up and a track sends to it
// or an object's aux curve is on; where that differs from the bus chain's
// state, the master's chain button is switched with notification.
bool IsAuxBusUsed(ProjektInfo* project, int bus);
void MixerCheckAuxReturns(ProjektInfo* project, NSMControl* root);
// Clears the bits (mute and solo for 0) on every track.
void ResetTrackMixBits(ProjektInfo* project, uint32_t bits);
// Clears the mute and solo bits of every track, with the arranger's switches
// that the project file keeps, and recomputes the audible tracks.
void ClearMuteSoloBits(ProjektInfo* project, uint32_t bits);
// The audible bit of every track from mute and solo, and the engine's mute
// and solo-mute flags to match.
void MixerRefreshAudibleStates(ProjektInfo* project);
