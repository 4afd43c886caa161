// The cleaning effects of one object as the video cleaning dialog shows
// them: each effect as a percent 0..100 with 50 as the neutral middle, the
// sharpness slider that drives blurring below the middle and sharpening
// above it, the preset rows of the dialog's lists, the snapshot of the
// switched-on effects kept for the bypass and the copy of the settings from
// one object to another. Every write holds the video-draw mutex so that a
// frame computed by a player's worker never mixes old and new values.
#pragma once

#include "model/EffectTable.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <span>

// Codes of the TV-cropping margins: not effects, the project's margins.
constexpr int32_t kCropMarginTop = RFX_X_POSITION, kCropMarginLeft = RFX_Y_POSITION, kCropMarginRight = RFX_WIDTH,
                  kCropMarginBottom = RFX_HEIGHT;
// The sharpness slider's stand-in id: blurring or sharpening as it leans.
constexpr int32_t kSharpnessChoice = RFX_BLUR;
// The value of the three automatic colour effects while they are on.
constexpr int32_t kAutoColorOn = 0x10002;
// The white reference of a white balance switched on without a colour.
constexpr int32_t kDefaultWhiteReference = 0xF0F0F0;
constexpr int kNeutralPercent = 50;
// The interpolation of an interlaced source (ple_FXFlags).
constexpr uint32_t kInterlaceInterpolation = 0x10;
// The object's quarter turns (ple_FXFlags): its own, never copied with its looks.
constexpr uint32_t kQuarterTurnBits = 0x3;

// The blur/sharpen choice before the first one is made.
constexpr int32_t kNoSharpnessChoice = 0;

// Percent 0..100 onto the effect's value and back; FX_SEL_BLUR depends on
// which of blurring and sharpening the object has on (else on the last
// choice of the slider).
int32_t PercentToEffectValue(const PlayListEntry* object, int percent, int32_t id, int32_t lastChoice);
int EffectValueToPercent(const PlayListEntry* object, int32_t value, int32_t id);

// The state rule of a control row: whether the effect is on at a percent.
bool IsActiveAtPercent(int32_t id, int percent);
// The effects a control switches rather than sets (the gamma kind, colour
// adaptation, red eye, the automatics, white balance): on for any value but 0.
bool IsSwitchEffect(int32_t id);

// A row of a preset list: the list, the entry's index, its text and the
// percent values of up to three effects in bytes 0, 1 and 2 (-1: nothing).
struct CleaningPreset {
    int listId;
    int index;
    unsigned textId;
    int32_t packed;
};
std::span<const CleaningPreset> CleaningPresets();
// The packed value of the list's entry at index; -1 when the list has no
// such row.
int32_t FindPresetValue(int listId, int index);
// The index of the list's row whose value is packed; 0 when none matches.
int FindPresetIndex(int listId, int32_t packed);
// The kind of gamma a gamma-kind list index stands for and back.
int GammaTypeListIndex(int32_t gammaType);

// The colour wheel's point (percent of its radius, -100..100) as the
// colour-tone angle and level, and back.
struct ColorToneValue {
    int32_t angle;
    int32_t level;
};
ColorToneValue WheelPointToColorTone(double x, double y);
void ColorToneToWheelPoint(int32_t angle, int32_t level, float* x, float* y);

// The switched-on state of the cleaning effects, kept while they are
// bypassed.
struct ActiveCleaningEffects {
    bool brightness = false, contrast = false, saturation = false, red = false, green = false, blue = false;
    bool blur = false, sharpen = false, threshold = false, gamma = false, toneAngle = false, toneLevel = false;
    bool autoExposure = false, autoColor = false, whiteBalance = false, redEye = false;
};
ActiveCleaningEffects ReadActiveCleaningEffects(const PlayListEntry* object);
// Switches on every effect that was on; never switches one off, except
// that the automatic exposure means the two colour automatics are off.
void RestoreActiveCleaningEffects(PlayListEntry* object, const ActiveCleaningEffects& active);
// Switches every cleaning effect off; the values stay.
void SuspendCleaningEffects(PlayListEntry* object);

// The cleaning settings of source onto target: values, states, the
// automatics, the white reference, the colour tone and the interlace
// interpolation.
void CopyCleaningSettings(PlayListEntry* target, const PlayListEntry* source);

// The effect side of the dialog's controls for the object shown: the
// percent of a control becomes the effect's value and state. Remembers the
// sharpness slider's last choice and the bypass snapshot.
class CCleaningEffects {
public:
    void SetObject(ProjektInfo* project, PlayListEntry* object);
    PlayListEntry* Object() const { return m_object; }
    ProjektInfo* Project() const { return m_project; }

    // Writes percent (for the automatics, the white balance and the red eye
    // the on state) into the effect and switches it as active says.
    void SetEffectState(int percent, int32_t id, bool active);
    // Switches an effect on or off as its check button says.
    void SetActive(int32_t id, bool active);
    // Stores a value unconverted, the state as it is.
    void SetRawValue(int32_t id, int32_t value);

    int32_t LastSharpnessChoice() const { return m_lastChoice; }
    void SetLastSharpnessChoice(int32_t choice) { m_lastChoice = choice; }

    void SaveActiveEffects();
    void RestoreActiveEffects(PlayListEntry* object) const;
    void Suspend();
    const ActiveCleaningEffects& Saved() const { return m_saved; }

private:
    ProjektInfo* m_project = nullptr;
    PlayListEntry* m_object = nullptr;
    int32_t m_lastChoice = kNoSharpnessChoice;
    ActiveCleaningEffects m_saved;
};
