// Markers that travel with the input: every chunk pulled from upstream
// arrives with the markers inside it, which become the engine's beat and
// quarter tables, the material's data end and the tempo and length hints
// carried in marker names.
#pragma once

#include "tempo/AccountedArray.h"

#include <cstdint>
#include <string>
#include <vector>

struct InputRing;

struct StretchMarker {
    // Flag of a marker whose name carries parameters ("BPM", "LEN").
    static constexpr uint32_t kNameCarriesParameters = 0x4000;

    int32_t position = 0; // frames from the start of its chunk
    std::string name;
    uint32_t flags = 0;
    int32_t absolute = -1; // absolute input position when the host gives one
};

// The tables and hints the markers feed.
struct StreamBeatTables {
    static constexpr int32_t kDefaultLength = 100;
    static constexpr int category = 37;

    // Both tables hold `length` + 10 entries.
    [[nodiscard]] bool Alloc();

    AccountedArray<int32_t> beats;
    AccountedArray<int32_t> quarters;
    int32_t length = kDefaultLength;
    int32_t beatWrite = 0;
    int32_t beatWriteStart = 0;
    int32_t quarterWrite = 0;
    int32_t hostBeatCount = 0; // beat markers the host reports for the material
    int32_t expectedChunkStart = 0;
    float tempoHint = 0;    // beats per minute
    int32_t tempoHintW = 0; // the "W" and "A" flags of the tempo hint
    int32_t tempoHintA = 0;
    int32_t lengthHint = 0;
};

// Where "Data end" and "Loop end" lie in a chunk's markers (-1 when absent).
struct EndMarkers {
    bool found = false;
    int32_t dataEnd = -1;
    int32_t loopEnd = -1;
    int32_t dataEndAbsolute = -1;
};

// The first "Data end" or "Loop end" of the list ends the walk.
EndMarkers FindEndMarkers(const std::vector<StretchMarker>& markers);

// Takes one chunk's markers right after the chunk went into the ring.
void CollectStreamMarkers(InputRing& ring, const std::vector<StretchMarker>& markers, StreamBeatTables& tables,
                          int32_t chunkStart, int32_t chunkLength);
