// The notes of a MIDI object as a small piano roll: one bar per note,
// placed by key and time, coloured by velocity.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/gdi/Gdi.h"

#include <cstdint>

constexpr int kMidiMutedSkinColor = 50;

// Where the timeline wants the object drawn: the pixel rectangle and the
// visible source samples of the MIDI project; the drawn range is handed
// back.
struct MidiDrawRecord {
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t firstSample = 0, lastSample = 0;
    int32_t drawnFirst = 0, drawnLast = 0;
    // The 128 velocity colours of the skin (the main frame's table).
    const COLORREF* velocityColors = nullptr;
};

struct MidiKeyRange {
    int lowest;
    int count;
};
// The keys an object of this height in pixels shows.
MidiKeyRange MidiKeyRangeForHeight(int32_t height);

void DrawMidiObject(HDC dc, ProjektInfo* midi, MidiDrawRecord* record, PlayListEntry* object);
void DrawMidiNotes(ProjektInfo* midi, PlayListEntry* object, MidiDrawRecord* record, HDC dc, uint16_t channelMask);

// The timeline draws MIDI objects through this painter while it is installed.
void InstallMidiObjectPainter();
void RemoveMidiObjectPainter();
