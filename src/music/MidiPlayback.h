// The program's side of the MIDI engine: MIDI objects of a movie turned
// into timed jobs buffer by buffer (channel mapping, transposition,
// velocity scaling, fades, chased controller state), sounding notes kept
// per track so that they can be ended, and the stop.
#pragma once

#include "model/records/ModelRecords.h"

struct PlayUnit;
#include "platform/media/MidiEngine.h"

#include <array>
#include <cstdint>

constexpr int kMidiJobBatch = 1024;
constexpr int kMidiNoDevice = -2;
constexpr int kMidiMaxNotesPerKey = 64;
// Flags of an object's MIDI settings (MidiChannelRecord::mc_Bytes[0]).
constexpr uint8_t MIDI_SET_GROOVE_FROM_SOURCE = 0x01;
constexpr uint8_t MIDI_SET_ALL_CHANNELS = 0x02;
constexpr uint8_t MIDI_SET_NO_CONTROLLERS = 0x04;
constexpr uint8_t MIDI_SET_NOTES_SOUNDING = 0x10;
constexpr uint8_t MIDI_SET_FIRST_BUFFER = 0x20;
constexpr uint8_t MIDI_SET_NO_CHASE = 0x40;
constexpr uint8_t MIDI_SET_START_STATE = 0x80;

// The chased state of 16 channels: controllers, program and pressure
// (255 unknown), pitch bend (-1 unknown), each with the time it was set.
struct MidiChannelStatus {
    std::array<uint8_t, 128> controllers;
    uint8_t program, pressure;
    int32_t bend;
    std::array<double, 131> times; // controllers, then program, pressure, bend
};
struct MidiDeviceStatus {
    std::array<MidiChannelStatus, 16> channels;
    void Reset();
};

// A track's MIDI settings and its playing state.
struct MidiTrackState {
    uint8_t forcedChannel = 255;
    int16_t forcedProgram = -1, forcedBankMsb = -1, forcedBankLsb = -1;
    int16_t volume = 0x7FFF; // unchanged
    bool deviceOpened = false;
    int64_t chasePosition = -1;
    bool midiStopped = false; // its objects send nothing until playback is prepared again
    bool chaseDone = false;
    uint16_t sustain = 0; // per channel
    uint16_t touched = 0;
    std::array<std::array<uint8_t, 128>, 16> sounding{};
    // How far the groove moved each sounding note's start (ms): its end
    // moves as far.
    std::array<std::array<float, 128>, 16> grooveShift{};
    MidiDeviceStatus status;
};
MidiTrackState& GetMidiTrackState(SampleInfo* track);
void ClearMidiTrackStates();

void InitMidi();
int CountSiblingInstances();
int GetMidiOutDevice();
// The message that the device (its name in it) is not available; nothing
// for a number beyond the devices.
constexpr int kMidiDeviceMessageLength = 256;
void ShowMidiDeviceMessage(int device);
void SetMidiOutDevice(int device);
bool IsMidiRunning();
bool HasMidiObjects(ProjektInfo* movie, bool onlyInRange);
int PrepareMidiPlayback(ProjektInfo* project, bool noDevice);
int OpenMidiDevice(ProjektInfo* project, int device, bool first, int prepareOnly);
void StartMidiClock();
// Playback moved: the MIDI start position jumps and every track chases again.
void LocateMidi(ProjektInfo* project, int64_t position);
void AdvanceMidiClock(ProjektInfo* project, int32_t samples);
// The MIDI of one object for the device buffer of `samples` samples at the
// MIDI start position; the samples handled (0 while playback has no
// output). The note-on velocities feed the unit's level display.
int ScheduleMidiObject(ProjektInfo* project, PlayUnit* unit, SampleInfo* track, PlayListEntry* object, int32_t samples);
// Note-offs for the notes the track sounds on the channels of the mask (0:
// the touched ones) at the engine time; the messages sent.
int AllNotesOff(SampleInfo* track, uint32_t engineMs, int device, uint16_t mask);
void StopMidiPlayback(ProjektInfo* project);
// Plays one MIDI project from the start position (its samples) on the
// device (-1: the configured one): the state chased up to the start first,
// then every event from there. False when the device is missing or does
// not open.
bool PlayMidiProject(ProjektInfo* midi, int64_t start, int device);
bool IsMidiPreviewRunning();
// Ends the notes every track of the movie sounds, now.
void NotesOffAllTracks(ProjektInfo* movie);
void MarkTrackChannels(SampleInfo* track, uint16_t mask);
// 255 marks every channel.
void MarkTrackChannel(SampleInfo* track, int channel);
