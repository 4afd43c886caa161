// Wave projects rendered anew at another tempo, pitch or sample rate: the
// sample data of a source project stretched or resampled into a target
// project, by the stretching method its music information prefers, with its
// markers moved along.
#pragma once

#include <cstdint>

struct ProjektInfo;

// The commands of a stretch request.
constexpr int32_t COMMAND_RESAMPLE = 33150;
constexpr int32_t COMMAND_TIME_STRETCH = 33151;

// The stretching methods of a sample stretch: standard, for speech and for
// smooth sound, the beats or markers as slice points, and the plain
// track-by-track stretch.
enum StretchMethod : int32_t {
    STRETCH_PLAIN = 0,
    STRETCH_STANDARD = 1,
    STRETCH_SPEECH = 2,
    STRETCH_SLICED = 3, // the method inside the slices of 5 and 6
    STRETCH_SMOOTH = 4,
    STRETCH_BEATS = 5,
    STRETCH_MARKER_SLICES = 6,
};

struct StretchRequest {
    int32_t command = COMMAND_TIME_STRETCH;
    // Target length over source length (for a rate conversion the new rate
    // over the old one).
    double factor = 1.0;
    int32_t status = 0;
    // Out: the method that made the result.
    int32_t method = -1;
};

// The time-stretch method of a sample's music information (the low byte of
// its algorithm word) as the tempo-pitch effect's mode value; -1 for none.
int MapStretchAlgorithm(int code);
// The other way: the method a mode value stands for (standard for none).
int StretchMethodOfModeValue(int value);

// Stretches or resamples every sample of `source` into the sample of
// `target` at the same place (they may be one project), resizing it to the
// source length times the factor. A stretch of a sample without a valid
// tempo keeps its length. False when nothing was rendered.
bool StretchSampleToTempo(ProjektInfo* source, ProjektInfo* target, StretchRequest* request, bool setRate);

// Renders the source through a tempo-pitch effect into the target: `tempo`
// as the effect's speed (2 is half as long), `pitch` in semitones, or
// `resample` as new rate over old rate (not together with tempo or pitch).
bool RenderTempoPitch(ProjektInfo* source, ProjektInfo* target, double tempo, double pitch, double resample);
