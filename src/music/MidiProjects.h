// MIDI projects: sample projects (kind 1) that hold one time-ordered array
// of MidiEventEntry records instead of samples. A movie keeps those its
// objects play in pi_MidiProjects; the helpers here copy, count, share,
// clean up and re-time them.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstddef>
#include <cstdint>

constexpr uint16_t kMidiAllChannels = 0xFFFF;
constexpr int kMidiAllTracks = -1;

// Whether the object plays a MIDI project.
inline bool PlaysMidi(const PlayListEntry* object)
{
    return object->ple_SI && (object->ple_SI->si_MediaFlags & MF_MIDI) && object->ple_PI;
}

// DuplicateMidiProject flags.
constexpr uint32_t kMidiDuplicateEvenEmpty = 0x1;
constexpr uint32_t kMidiDuplicateNoSystem = 0x2;
constexpr uint32_t kMidiDuplicateNoSysEx = 0x4;
// The block commands handled for MIDI objects.
constexpr int32_t kMidiTransposeCommand = 33153;
constexpr int32_t kMidiAdaptCommand = 33155;

// The fields of an event entry.
// (Inline: playback reads them for every event of every buffer.)
inline uint8_t MidiEventStatus(const MidiEventEntry& e) { return static_cast<uint8_t>(e.me_Words[2]); }
inline uint8_t MidiEventTrack(const MidiEventEntry& e)
{
    return static_cast<uint8_t>(static_cast<uint32_t>(e.me_Words[1]) >> 16);
}
inline uint8_t MidiEventData(const MidiEventEntry& e, int index) // 1..3
{
    return static_cast<uint8_t>(static_cast<uint32_t>(e.me_Words[2]) >> (8 * index));
}
// Seconds × 1000 + milliseconds.
inline int32_t MidiEventMilliseconds(const MidiEventEntry& e)
{
    return (e.me_Words[0] & 0xFFFF) * 1000 + (e.me_Words[1] & 0xFFFF);
}
void SetMidiEventMilliseconds(MidiEventEntry* e, int64_t total);
inline void SetMidiEventMessage(MidiEventEntry* e, uint8_t track, uint8_t status, uint8_t data1, uint8_t data2,
                                uint8_t data3)
{
    e->me_Words[1] = (e->me_Words[1] & 0xFFFF) | static_cast<int32_t>(static_cast<uint32_t>(track) << 16);
    e->me_Words[2] = static_cast<int32_t>(status | data1 << 8 | data2 << 16 | static_cast<uint32_t>(data3) << 24);
}

// The groove of an object's MIDI settings: note starts moved to the nearest
// line of a grid of `steps` lines per bar. A grid of 0 moves nothing.
struct MidiGroove {
    double grid = 0, origin = 0; // milliseconds

    double Snap(double ms) const;
};
// The grid of a bar of `beatsPerBar` beats (4 below 1) at the tempo, lines
// counted from the origin.
MidiGroove MakeMidiGroove(int beatsPerBar, double tempo, int steps, double origin);

MidiEventEntry* MidiEvents(ProjektInfo* project);
size_t MidiEventCount(const ProjektInfo* project);

ProjektInfo* DuplicateMidiProject(ProjektInfo* movie, ProjektInfo* source, int track, uint16_t channelMask,
                                  uint32_t flags);
void RecountMidiProject(ProjektInfo* project);
// Marks the movie's MIDI projects that no object (or only `object`'s)
// plays; returns how many are in use.
int MarkUsedMidiProjects(ProjektInfo* movie, PlayListEntry* object, bool includeUndoCopies);
// Deletes the MIDI projects found unused on three passes in a row.
bool PurgeUnusedMidiProjects(ProjektInfo* movie);
// Deletes every MIDI project of the movie but the last; how many went.
int KeepLastMidiProject(ProjektInfo* movie);
bool MidiArraysDiffer(const ProjektInfo* a, const ProjektInfo* b);
ProjektInfo* FindMovieMidiCopy(ProjektInfo* movie, ProjektInfo* midiProject);
// Objects of `movie` that play MIDI projects of `other` get copies of their own.
void AdoptMidiProjects(ProjektInfo* movie, ProjektInfo* other);
void AdoptMidiProjectOfObject(ProjektInfo* movie, ProjektInfo* other, PlayListEntry* object);
void SetMidiObjectSource(PlayListEntry* object, ProjektInfo* midiProject);
bool SetMidiObjectTempo(PlayListEntry* object, double tempo);
void AdaptMidiObjectToProject(PlayListEntry* object, ProjektInfo* project);

struct MidiBlockCommand {
    int32_t command;
    int32_t value;        // the transpose of kMidiTransposeCommand
    ProjektInfo* project; // the project of kMidiAdaptCommand
};
void ApplyBlockCommandToMidiObject(ProjektInfo* movie, PlayListEntry* object, const MidiBlockCommand& command);

void SetMidiProjectFlag(ProjektInfo* project);
bool IsMidiProjectFlagged(const ProjektInfo* project);
// 1 when an imported MIDI project stays in a movie target, 2 otherwise.
int MidiProjectKeepDecision(const ProjektInfo* project, const ProjektInfo* target);
void RescaleMidiTimes(MidiEventEntry* events, size_t count, double oldTempo, double newTempo);
