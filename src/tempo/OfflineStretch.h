// The offline stretch of a wave project: the source's sample fed to a
// stretch engine block by block, the engine kept 35000 frames of input
// ahead of its synthesis, and the result written into the target's sample
// at the source's length times the factor. Six stretch types choose the
// engine's modes; the beat-based ones take their beats from the target's
// markers.
#pragma once

#include "tempo/StretchEngine.h"

#include <cstdint>
#include <memory>

struct ProjektInfo;

// The engine mode fields a stretch type sets.
struct StretchModes {
    int32_t analysisKind = 0;
    int32_t grainMode = 0;
    int32_t beatSource = 0; // 1: beats found in the input, 0: the beat markers
    int32_t passKind = 0;
    int32_t onsetMode = 0;
    bool operator==(const StretchModes&) const = default;
};

enum class StretchType : int32_t {
    kSplicing = 1,
    kVocoder = 2,
    kBeatSlices = 3,
    kVoices = 4,
    kMixed = 5,
    kSplicingSix = 6,
};
// The modes a run sets for a type; unknown types run as type 1.
StretchModes RunModesOf(StretchType type);
// The modes the parameters set for a type; type 1 leaves them cleared.
StretchModes ParameterModesOf(StretchType type);

struct StretchFrontEnd {
    static constexpr double kGrainReferenceSeconds = 0.020408163265306124; // 900 frames at 44100

    EngineSettings settings;
    StretchModes modes;
    StretchType type = StretchType::kSplicing;
    double factor = 1.0; // target length over source length
    int32_t sourceRate = 44100;
    int32_t grainReference = 900;
    std::unique_ptr<StretchEngine> engine;
    // Preview use: one block of the host mix buffer's length goes into this
    // buffer as 16-bit stereo pairs, and no target is written.
    int16_t* previewOutput = nullptr;
};

// The frames of a preview block: the host mix buffer's length, at most a
// block of the offline run. The preview buffer holds twice as many values.
int32_t PreviewBlockFrames();
// Stereo frames in -1..1 as 16-bit pairs, clipped to -32768..32767 and
// truncated; for a mono source each frame's left sample goes to both sides.
void WritePreviewFrames(const float* stereo, int32_t frames, bool mono, int16_t* target);

// The engine made ready to stretch by `factor` with the type's parameters.
void SetStretchParameters(StretchFrontEnd& front, ProjektInfo* source, double factor, StretchType type);
// Stretches the source into the target with the type's modes: 1 when the
// target (or the preview buffer) holds the result, 0 when nothing was
// written. The target's change
// count follows the source's, and it is no longer named.
int32_t RunStretch(StretchFrontEnd& front, ProjektInfo* source, ProjektInfo* target, StretchType type);
// The beat-slicing run over the target's beat markers, when they are
// usable for it; 0 at once when not, for the caller to take another type.
int32_t RunBeatStretch(StretchFrontEnd& front, ProjektInfo* source, ProjektInfo* target);

// Grain splicing with onsets found in the input (type 1); `factor` is the
// target length over the source length. False when nothing was written.
bool StretchWaveProject(ProjektInfo* source, ProjektInfo* target, double factor);
