// The control tree of a project's mixer built from code: the head, one strip
// per track, the master section, the scroll controls and the drag bar. The
// skin file then places and dresses what these made; it cannot add controls.
// And the rebuild of every control's value from the project.
#pragma once

#include <cstddef>
#include <cstdint>

struct NSMControl;
struct ProjektInfo;

// A chain button shows this many characters of its chain's first plug-in's name.
constexpr size_t kChainCaptionNameLength = 10;

// Controls of the head, the strips and the master that the builders make.
constexpr int32_t kShowAuxFxButtonId = 427;
constexpr int32_t kShowTracksButtonId = 428;
constexpr int32_t kOsciButtonId = 411;
constexpr int32_t kLoadSetupButtonId = 407;
constexpr int32_t kSaveSetupButtonId = 408;
constexpr int32_t kHelpButtonId = 413;
constexpr int32_t kTrackPeakmeterId = 220;
constexpr int32_t kPeakmeterTypeButtonId = 225;
constexpr int32_t kClipButtonId = 307;
constexpr int32_t kDirxButtonId = 303;
constexpr int32_t kDirxSelButtonId = 306;
constexpr int32_t kTrackInfoButtonId = 304;
constexpr int32_t kTrackInfo2ButtonId = 277;
constexpr int32_t kTrackLinkButtonId = 300;
constexpr int32_t kTrackPluginSlotId = 283;
constexpr int32_t kTrackPluginSlotMenuId = 284;
constexpr int32_t kMasterAuxDirxButtonId = 316;
constexpr int32_t kMasterAuxDirxSelButtonId = 323;
constexpr int32_t kMasterAuxExtButtonId = 317; // on while the bus goes to an outside device
constexpr int32_t kAudioFxPageId = 416;
constexpr int32_t kAudioFxPage2Id = 437;
constexpr int32_t kMasterPeakmeterId = 221;
constexpr int32_t kPeakDisplayId = 223;
constexpr int32_t kMasterDirxButtonId = 311;
constexpr int32_t kMasterDirxSelButtonId = 321;
constexpr int32_t kMasterInfoButtonId = 315;
constexpr int32_t kMasterPluginSlotId = 329;
constexpr int32_t kMasterPluginSlotMenuId = 336;
constexpr int32_t kCloseButtonId = 605;
constexpr int32_t kDragBarId = 604;
// Indicators of the whole project's mix that no skin section names: the
// master EQ on, the shift mode (three instances), any track soloed, any
// track muted, and a fader moved on an automated track.
constexpr int32_t kEqOnIndicatorId = 320;
constexpr int32_t kShiftModeIndicatorId = 412;
constexpr int32_t kAnySoloIndicatorId = 418;
constexpr int32_t kAnyMuteIndicatorId = 419;
constexpr int32_t kAutomationMovedIndicatorId = 426;

// Strip rows the builders give their controls (a skin's visualgroup replaces them).
constexpr int kRowFx = 2;
constexpr int kRowMain = 3;
constexpr int kRowPan = 4;
constexpr int kRowAux = 1;

// MixerUpdateTrack's flags.
constexpr uint32_t kUpdateTrackNumber = 0x1;
constexpr uint32_t kUpdateAuxSends = 0x10;
constexpr uint32_t kUpdateVolume = 0x20;
constexpr uint32_t kUpdatePan = 0x40;
constexpr uint32_t kUpdateGain = 0x80;
constexpr uint32_t kUpdateEqGains = 0x100;
constexpr uint32_t kUpdatePluginSlots = 0x400;
constexpr uint32_t kUpdateLinkButton = 0x10000;
constexpr uint32_t kUpdateEverything = 0xFFFFFFFF;

void BuildMixerHead(NSMControl* root);
// The strip area with no strips yet.
NSMControl* BuildMixerStripArea(NSMControl* root);
// The strip of track `track`, embedded in its keeper, counted and enabled.
void BuildTrackStrip(NSMControl* root, NSMControl* strip, int32_t track);
void BuildMixerMaster(NSMControl* root);
void BuildMixerScrollControls(NSMControl* root);
void BuildMixerDragBar(NSMControl* root);

// Reads the track's values into its strip for the flags.
void MixerUpdateTrack(ProjektInfo* project, int32_t track, int32_t key, uint32_t flags);
// The audible bits from mute and solo, the master chains' marks, and the
// buttons that show them.
void MixerRefreshStates(ProjektInfo* project);
// Every value from the project; never counts as a change.
void MixerRebuildProject(ProjektInfo* project);
