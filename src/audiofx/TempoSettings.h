// Tempo, pitch and resample settings of objects and the master. For audio
// material they live in slot 0's chain: the user's setting in the
// tempo-pitch/resample container (150, members 148 and 149), the adaption of
// a source's sample rate in the invisible resample effect (156). MIDI objects
// keep their tempo and transposition in the object record, other objects a
// stored time factor (ple_Tsps). The object setters keep ple_Tsps in step
// with the effects, since the mixer and the positions read it. Also: the
// stretching algorithm, the mode chosen at playback start, the speed an
// object's source is adapted by in real time, the tempo factor an
// arrangement's tempo gives an object, the block size a time-stretching
// effect works in, and musical key names and intervals.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstddef>
#include <cstdint>

class CAudioEffect;

// The flag word of every operation here.
constexpr uint32_t TSPS_RES_FLAG_UPDATE = 0x1;         // switch the target to match its settings; create slots
constexpr uint32_t TSPS_RES_FLAG_KEEP_TEMPO = 0x2;     // setters: leave the tempo factor alone
constexpr uint32_t TSPS_RES_FLAG_KEEP_PITCH = 0x4;     // setters: leave the pitch alone
constexpr uint32_t TSPS_RES_FLAG_RESAMPLE = 0x8;       // setters: the container's resample member
constexpr uint32_t TSPS_RES_FLAG_TEMPO_PITCH = 0x30;   // setters: the container's tempo-pitch member
constexpr uint32_t TSPS_RES_FLAG_READ_BYPASSED = 0x40; // readers: bypassed effects too
constexpr uint32_t TSPS_RES_FLAG_TOTAL_FACTORS = 0x100;
constexpr uint32_t TSPS_RES_FLAG_USER_DEFINED_EFFECT = 0x200;
constexpr uint32_t TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION = 0x400;

// Chains. The reader is true when an effect it read is on and not bypassed;
// the setters edit slot 0's chain through a kept backup and are true when
// something changed.
bool GetAFXChainTSPSResParams(CAudioEffect* chain, double* tempo, double* pitch, uint32_t flags);
bool SetAFXChainTSPSResParams(void** slots, double tempo, double pitch, uint32_t flags);
// The stretching algorithm as a code (0, 1, 4, 8, 16, 32, 512, 2048, 4096
// read back; 256, 2, 128 and 1024 may also be set).
uint32_t GetAFXChainTSPSResAlgorithm(CAudioEffect* chain);
bool SetAFXChainTSPSResAlgorithm(void** slots, uint32_t code, uint32_t flags);

// Objects. The project defaults to the object's arrangement.
bool GetPlayListEntryTSPSResParams(PlayListEntry* object, double* tempo, double* pitch, uint32_t flags,
                                   ProjektInfo* project);
double GetPlayListEntryTimeFactor(PlayListEntry* object, uint32_t flags, ProjektInfo* project);
double GetPlayListEntryPitchFactor(PlayListEntry* object, uint32_t flags);
bool SetPlayListEntryTSPSResParams(PlayListEntry* object, double tempo, double pitch, uint32_t flags,
                                   ProjektInfo* project);
bool SetPlayListEntryTimeFactor(PlayListEntry* object, double factor, uint32_t flags, ProjektInfo* project);
uint32_t GetObjectTempoState(PlayListEntry* object, uint32_t flags);
bool SetObjectTempoAlgorithm(PlayListEntry* object, int32_t code, uint32_t flags);
// After an object is read from a file: the factors it was saved with at
// its stored sample rate become the adaption and user's factors here.
void RestoreObjectTimeFactors(PlayListEntry* object, int32_t storedSampleRate, double storedFactor);

// The master (slot 0 of the master slots).
bool GetMasterTSPSResParams(ProjektInfo* project, double* tempo, double* pitch, uint32_t flags);
double GetMasterTempoFactor(ProjektInfo* project, uint32_t flags);
double GetMasterPitchFactor(ProjektInfo* project, uint32_t flags);
uint32_t GetMasterTempoState(ProjektInfo* project, uint32_t flags);
bool SetMasterTempoPitch(ProjektInfo* project, double tempo, double pitch, uint32_t flags);
// Old master tempo-pitch modes (2 and 4) become 3 and 1; the count converted.
int ConvertMasterTempoModes(ProjektInfo* project);

// Chooses the tempo-pitch member's mode before playback (no object: the
// master); true when it chose one.
bool PrepareTempoPitchMode(void** slots, PlayListEntry* object, int mode);

// Null-safe forms of the effect's backup operations.
CAudioEffect* BackupAtLocation(void** location, bool keep);
CAudioEffect* BackupInChain(CAudioEffect* effect, CAudioEffect* chain);
CAudioEffect* RestoreAudioEffectBackup(void** location);
bool DropBackup(CAudioEffect* effect);

// A new temporary file "PAK*.tmp" in the system's temporary folder.
bool MakeTempFileName(char* buffer, size_t size);

// The real-time adaption of the object's source: its adapted tempo over
// its sample's tempo (1.0 for MIDI, without a source or valid tempos).
double GetObjectSpeedFactor(PlayListEntry* object);
// The arrangement's tempo over the object's reference tempo (1.0 when
// either is unknown). The project defaults to the object's arrangement.
double GetProjektTempoFactor(ProjektInfo* project, PlayListEntry* object);
// The tempo of a project's sample (type 0 of its music information); below 2: none.
double SampleTempoOf(const ProjektInfo* project);
double GetObjectTotalSpeedFactor(PlayListEntry* object, ProjektInfo* project);

// A stretching effect's block for a tempo factor: blockSize / factor, at
// least `minimum`, at most 32768 unless large blocks are allowed. A factor
// of 0 leaves the block size as it is.
int32_t ScaleBlockSizeForTempo(int32_t* blockSize, int32_t minimum, double factor, bool allowLarge);

// Rewrites a key name ("C", "#C", ..., "B", "H") by whole semitones
// (-12..12); a fractional shift empties it; an unknown name stays.
void TransposeKeyName(char* keyName, double semitones);
// The shorter way from one key to another in semitones (downwards
// negative; a tritone goes upwards); false when either is not a key.
bool GetKeyInterval(const char* fromKey, const char* toKey, int32_t* semitones);
