// The signal processing behind the mixer console: the master and track
// settings, the track stage (phase, plug-ins, three-band equaliser), the two
// effect buses with their sends and returns (plug-ins or the bus reverb), the
// master strip (plug-ins, volume, five-band equaliser), level meters with a
// peak-hold in decibels, and the equaliser sections themselves.
#pragma once

#include "audio/BusReverb.h"
#include "audio/RecordUnit.h"
#include "model/records/ModelRecords.h"

#include <cstdint>

struct PlayUnit;
struct PlayState;

constexpr int MIX_UNIT_SLOTS = 10;
constexpr int32_t METER_CLIP_MARK = 66000;

// MixSettings flags.
constexpr uint32_t MIX_MASTER_FADERS_LINKED = 0x1; // the mixer moves both master faders together
constexpr uint32_t MIX_MASTER_MUTED = 0x2;
constexpr uint32_t MIX_SENDS_OFF = 0x10;
constexpr uint32_t MIX_STAGES_BYPASSED = 0x20;
constexpr uint32_t MIX_SEND0_ON = 0x200;
constexpr uint32_t MIX_SEND1_ON = 0x400;
constexpr uint32_t MIX_MASTER_PLUGINS_ON = 0x800;
constexpr uint32_t MIX_RETURN0_ON = 0x1000;
constexpr uint32_t MIX_RETURN1_ON = 0x2000;
constexpr uint32_t MIX_AUX0_EXTERNAL = 0x4000; // the bus goes to an outside device
constexpr uint32_t MIX_AUX1_EXTERNAL = 0x8000;
constexpr uint32_t MIX_EQ_BYPASSED = 0x400000;
constexpr uint32_t MIX_BUS0_REVERB = 0x2000000;
constexpr uint32_t MIX_BUS1_REVERB = 0x4000000;
constexpr uint32_t MIX_BUS0_REVERB_HELD = 0x8000000;
constexpr uint32_t MIX_BUS1_REVERB_HELD = 0x10000000;
// MixTrack flags.
constexpr uint32_t MIX_TRACK_PLUGINS_ON = 0x800;

struct EqBand {
    float gain; // 0: band off
    float frequency;
    float q;
    int32_t type; // 0 peaking, 1 low shelf, 2 high shelf, 4 and 5 second-order sections
};

// Word 0 the input gain, 1..5 coefficients, then the history of both channels.
struct SectionState {
    float w[15];
};

struct MixSettings {
    uint32_t flags;
    float masterVolume[2];
    float returnLevel[2];
    EqBand bands[5];
    SectionState sections[5];
    int32_t meterLeft[MIX_UNIT_SLOTS];
    int32_t meterRight[MIX_UNIT_SLOTS];
    void* masterChain;
    void* busChain[2];
    BusReverb reverb;
};

struct MixTrack {
    uint32_t mt_Flags; // 0x40 default, 0x800 track plug-in chain on
    void* mt_Chain;
    int32_t mt_Pan; // -32768..32767, 0 centre
    EqBand mt_Bands[4];
    SectionState mt_Sections[3];
    int32_t mt_Volume; // -32768..32767; gain (volume + 32768) / 65535
};

// The resonator of the filter curves (one per track, filter type and channel).
struct ResonatorState {
    double frequency, bandwidth, scale, c1, c2, y1, y2;
};

// The input of an armed track while playback runs during a recording: the
// record buffers' second data blocks in the order they came in, and the one
// the current device buffer mixes (null while the ring is empty).
struct TrackInputRing {
    void* blocks[RECORD_MAX_BUFFERS];
    int32_t read;
    int32_t write;
    void* current;
};

// What a track keeps for the mixer (si_MixState).
struct TrackMixState {
    const SampleInfo* owner;
    MixTrack* mixTrack;   // in the track's settings (ts_MixRecord), so undo copies carry it
    int32_t sendLevel[2]; // 0..32767
    int32_t meterLeft[MIX_UNIT_SLOTS];
    int32_t meterRight[MIX_UNIT_SLOTS];
    ResonatorState resonators[2][2]; // [curve type 1 or 2][channel]
    TrackInputRing input;
};

// What a project keeps for the mixer (pi_MixState).
struct ProjectMixState {
    const ProjektInfo* owner;
    MixSettings settings;
    int32_t freshStart;    // start of the last fresh-start block; -1 after a start or a loop wrap
    int32_t outputRouting; // 1: every track plays through the one output
    bool soloObjectMode;   // only the two solo objects play
    PlayListEntry* soloObjects[2];
};

// The states of a project and of a track, created with their defaults on
// first use and released by ReleaseProjectMixing (ReleaseTrackMixing).
ProjectMixState* GetProjectMixState(ProjektInfo* project);
TrackMixState* GetTrackMixState(SampleInfo* track);

MixSettings* GetMixSettingsOf(ProjektInfo* project, int index);
MixTrack* GetMixTrackPtr(ProjektInfo* project, int trackIndex);
void ResetMixChannelState(MixSettings* settings);
// The two master volumes every new project starts with, put into the settings.
void ApplyDefaultMasterVolumes(MixSettings* settings);
void InitTrackMixTemplate();
void InitEqBands(EqBand* bands, int count);
void ResetProjectAudioSettings(SampleInfo* track);
void ResetProjectMixSettings(ProjektInfo* project);
void ReleaseProjectMixing(ProjektInfo* project);
// Takes the next block of the track's input ring as its current input block
// (none when the ring is empty); the read index wraps at the number of
// record buffers.
void AdvanceTrackInputRing(SampleInfo* track);
// Drops the mixer state of one track (a track removed from its arrangement).
void ReleaseTrackMixing(SampleInfo* track);
// The mix settings the mixer console works on: the playing project's, or the
// engine's fallback record.
extern MixSettings* g_CurrentMixSettings;
void FreeProjectAudioBuffers(SampleInfo* track);

// Effect buses: two stereo float buffers of at least `frames` frames.
void EnsureBusBuffers(int32_t frames);
float* GetBusBuffer(int index);
int32_t GetBusBufferFrames();
void ClearEffectBuses(ProjektInfo* project, int32_t frames);
void SendTrackToBuses(ProjektInfo* project, SampleInfo* track, const float* trackBlock, int32_t frames,
                      int32_t frameOffset);

void TrackStage(ProjektInfo* project, int trackIndex, int channels, SampleInfo* track, float* trackBuffer,
                int32_t frames, int32_t frameOffset);
void MasterStage(PlayUnit* unit, PlayState* playState, float* mix, int32_t frames, int32_t frameOffset, int unitIndex,
                 uint32_t flags);
void MasterStrip(ProjektInfo* project, float* block, int32_t frames, uint32_t flags);
// The same with the bus frames taken at busOffset (the block's frame offset).
void MasterStrip(ProjektInfo* project, float* block, int32_t frames, uint32_t flags, int32_t busOffset);
void MeasureBlockLevels(PlayUnit* unit, const float* buffer, int32_t frameOffset, int32_t frames, int32_t* leftPeak,
                        int32_t* rightPeak, int trackIndex, int32_t startOffset, SampleInfo* track);
void PostPeakPosition(PlayUnit* unit, int32_t position, int32_t left, int32_t right, int trackIndex);
extern float g_MasterPeakHoldDb[2];

// Multiplies every stride-th float; limited samples count in the scratch counter.
void ScaleSamples(float* buffer, int32_t count, float factor, int stride);
void InvertLeftChannel(float* buffer, int32_t frameOffset, int32_t frames);

void PeakingSection(SectionState* state, float* buffer, int32_t frames, int channels, int stride);
void LowShelfSection(SectionState* state, float* buffer, int32_t frames, int channels, int stride);
void HighShelfSection(SectionState* state, float* buffer, int32_t frames, int channels, int stride);
void BiquadSection(SectionState* state, float* buffer, int32_t frames, int channels, int stride);
void ProcessEqChain(SectionState* states, const EqBand* bands, int count, float* buffer, int32_t frames, int channels,
                    double outputGainDb, int stride);
void ResetFilterState(SectionState* states, int count, uint32_t mask);
bool FilterStateInvalid(const SectionState* states, int count);

// Zeroes NaNs and denormal-range samples; returns zeros + replaced (see the
// device-buffer code for the rules).
int32_t CheckSilenceAndSetZeroQuick(float* buffer, int32_t count, int stride);

// Called by the transport at play start and by project activation (not built yet).
void ActivateProjectForPlayback(ProjektInfo* project);
bool IsStereoOutput(ProjektInfo* project);
void PrepareBusReverb(ProjektInfo* project);
