/*
 * Translates between the percentages shown by controls and the values stored in an object's
 * effects, and switches those effects on and off. CCleaningEffects::SetEffectState is the main
 * path: it settles which effect is meant, converts the percentage, writes state and value under
 * the video draw lock and then remembers which effects are active. Suspend uses the same memory to
 * switch the effects off for a bypass, and RestoreActiveEffects switches them on again. The
 * presets and the colour wheel conversions are pure lookups and arithmetic that touch no object.
 */
#include "effectpages/CleaningEffects.h"

#include "effectpages/SharpenPage.h"
#include "model/EffectValues.h"
#include "video/VideoOutput.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

using Real = long double;

// Effect values span the signed 16-bit range: 0 % is -32768 and 100 % is 32767.
constexpr int32_t kValueMinimum = -32768, kValueMaximum = 32767;
// The threshold bends here: its lower part covers the surfaces only.
constexpr int kThresholdBlurBend = 40, kThresholdSharpenBend = 90;
// Both threshold curves bend at this value, at 40 % for blur and at 90 % for sharpen.
constexpr int32_t kThresholdValueBend = -7068;
// The level of the colour wheel's rim.
constexpr int32_t kToneLevelMaximum = 32640;
// The steps are the double constants widened, not long double literals:
// 100 x 655.35 must reach 32767.
constexpr Real kPercentStep = 655.35;
// 1 / 653.35: every percent converted to a value converts back to itself.
constexpr Real kValueToPercent = 0.001530573199663274;
// Twice the percent step, because blur and sharpen each have only half the slider: 50 steps of
// 1310.7 cover the whole range of 65535.
constexpr Real kSharpnessStep = 1310.7;

// The user entry "I miei progetti" of a list: it applies nothing.
constexpr unsigned kUserEntryText = 2945;
// FindPresetValue also returns -1 when no row matches, so a caller cannot tell that from the user
// entry.
constexpr int32_t kUserEntry = -1;

// One byte for each part, the first lowest: Pack(55, 50) is 55 + 50 * 256 = 12855. The parts are
// not masked, so each must lie within 0 to 255.
constexpr int32_t Pack(int first, int second = 0, int third = 0) { return first | second << 8 | third << 16; }

// A row holds the list id, the index in the list, the text id and the packed values. Within a list
// each packed value occurs once, which lets FindPresetIndex go back from values to an index; a
// duplicate would always resolve to its first row.
constexpr CleaningPreset kPresets[] = {
    {1091, 0, kUserEntryText, kUserEntry},
    {1091, 1, 2112, Pack(30)},
    {1091, 2, 2111, Pack(45)},
    {1091, 3, 2110, Pack(55)},
    {1091, 4, 2109, Pack(70)},
    {1239, 0, 3272, Pack(55, 2)},
    {1239, 1, 3273, Pack(55, 50)},
    {1239, 2, 3274, Pack(55, 34)},
    {1239, 3, 3275, Pack(55, 18)},
    {1092, 0, kUserEntryText, kUserEntry},
    {1092, 1, 2097, Pack(30)},
    {1092, 2, 2098, Pack(45)},
    {1092, 3, 2099, Pack(55)},
    {1092, 4, 2113, Pack(70)},
    {1093, 0, kUserEntryText, kUserEntry},
    {1093, 1, 2100, Pack(0)},
    {1093, 2, 2101, Pack(45)},
    {1093, 3, 2102, Pack(55)},
    {1093, 4, 2116, Pack(70)},
    {1094, 0, kUserEntryText, kUserEntry},
    {1094, 1, 2103, Pack(70, 50, 50)},
    {1094, 2, 2104, Pack(40, 50, 50)},
    {1094, 3, 2105, Pack(50, 70, 50)},
    {1094, 4, 2114, Pack(50, 40, 50)},
    {1094, 5, 2115, Pack(50, 50, 70)},
    {1094, 6, 2768, Pack(50, 50, 40)},
    {1195, 0, kUserEntryText, kUserEntry},
    {1195, 1, 2106, Pack(40, 10)},
    {1195, 2, 2108, Pack(40, 50)},
    {1195, 3, 2119, Pack(30, 10)},
    {1195, 4, 2769, Pack(30, 50)},
    {1195, 5, 2107, Pack(70, 50)},
    {1195, 6, 2117, Pack(70, 60)},
    {1195, 7, 2120, Pack(90, 50)},
    {1195, 8, 2121, Pack(90, 60)},
};

bool IsCropMargin(int32_t id)
{
    return id == kCropMarginTop || id == kCropMarginLeft || id == kCropMarginRight || id == kCropMarginBottom;
}

// The project's margin (left, top, right, bottom) of a margin code.
int32_t* CropMargin(ProjektInfo* project, int32_t id)
{
    // The default case stands for the bottom margin, so an id must pass IsCropMargin first; any
    // other id would land on that margin too.
    switch (id) {
    case kCropMarginLeft: return &project->pi_SafeAreaMargins[0];
    case kCropMarginTop: return &project->pi_SafeAreaMargins[1];
    case kCropMarginRight: return &project->pi_SafeAreaMargins[2];
    default: return &project->pi_SafeAreaMargins[3];
    }
}

// The meaning of a percentage depends on which of blur and sharpen is active on the object, so
// their states must be set before this is called. Blur uses the range from 0 to neutral and stays
// at the maximum above it; sharpen uses neutral to 100 and stays at the minimum below it. If both
// are active, blur decides.
int32_t ThresholdToValue(const PlayListEntry* object, int percent, int32_t lastChoice)
{
    if (SFXIsActive(object, RFX_BLUR)) {
        if (percent <= kThresholdBlurBend)
            return MapRange(0, kThresholdBlurBend, kValueMinimum, kThresholdValueBend, percent);
        if (percent <= kNeutralPercent)
            return MapRange(kThresholdBlurBend, kNeutralPercent, kThresholdValueBend, kValueMaximum, percent);
        return kValueMaximum;
    }
    if (SFXIsActive(object, RFX_SHARPEN)) {
        if (percent <= kNeutralPercent)
            return kValueMinimum;
        if (percent <= kThresholdSharpenBend)
            return MapRange(kNeutralPercent, kThresholdSharpenBend, kValueMinimum, kThresholdValueBend, percent);
        return MapRange(kThresholdSharpenBend, 100, kThresholdValueBend, kValueMaximum, percent);
    }
    // With neither effect active the last choice picks the end of the range: 32767 after blur,
    // otherwise -32767.
    return lastChoice == RFX_BLUR ? kValueMaximum : -kValueMaximum;
}

// The inverse of ThresholdToValue, under the same active effect. Percentages on the flat part of a
// curve come back as neutral, and so does any value when neither effect is active.
int ThresholdToPercent(const PlayListEntry* object, int32_t value)
{
    if (SFXIsActive(object, RFX_BLUR))
        return value <= kThresholdValueBend
                   ? MapRange(kValueMinimum, kThresholdValueBend, 0, kThresholdBlurBend, value)
                   : MapRange(kThresholdValueBend, kValueMaximum, kThresholdBlurBend, kNeutralPercent, value);
    if (SFXIsActive(object, RFX_SHARPEN))
        return value <= kThresholdValueBend
                   ? MapRange(kValueMinimum, kThresholdValueBend, kNeutralPercent, kThresholdSharpenBend, value)
                   : MapRange(kThresholdValueBend, kValueMaximum, kThresholdSharpenBend, 100, value);
    return kNeutralPercent;
}

void SetSwitch(PlayListEntry* object, int32_t id, bool on)
{
    if (on)
        SFXSetActive(object, id);
    else
        SFXSetPassive(object, id);
}

// The automatics keep their on-value beside their state.
void SetAutomatic(PlayListEntry* object, int32_t id, bool on)
{
    SetSwitch(object, id, on);
    SFXSetValue(object, id, on ? kAutoColorOn : 0, false);
}

bool IsActive(const PlayListEntry* object, int32_t id) { return SFXIsActive(object, id); }

// The effects the bypass switches off, in its order.
constexpr int32_t kBypassed[] = {RFX_BRIGHTNESS,
                                 RFX_CONTRAST,
                                 RFX_SATURATION,
                                 RFX_RED,
                                 RFX_GREEN,
                                 RFX_BLUE,
                                 RFX_BLUR,
                                 RFX_SHARPEN,
                                 FX_SEL_BLUR,
                                 FX_BRIGHT_GAMMA,
                                 RFX_CLRCORR_ANGLE,
                                 RFX_CLRCORR_LEVEL,
                                 FX_COLOR_RED_AUTO_EXPOSURE,
                                 FX_COLOR_GREEN_AUTO_COLOR,
                                 FX_COLOR_BLUE_AUTO_COLOR,
                                 FX_RED_EYE_FILTER,
                                 FX_WHITE_BALANCE};

using DrawLock = std::lock_guard<VideoDrawMutexType>;

} // namespace

// The casts cut off the fraction. By default 50 % gives 32767.5 - 32768 = -0.5 and so 0. For
// sharpen, 10 points above neutral give 13107 - 32767.5, stored as -19660, and blur gives the same
// for 10 points below. A gamma type is not a percentage and passes through unchanged.
int32_t PercentToEffectValue(const PlayListEntry* object, int percent, int32_t id, int32_t lastChoice)
{
    switch (id) {
    case RFX_BLUR: return static_cast<int32_t>((kNeutralPercent - percent) * kSharpnessStep - 32767.5L);
    case RFX_SHARPEN: return static_cast<int32_t>((percent - kNeutralPercent) * kSharpnessStep - 32767.5L);
    case FX_SEL_BLUR: return ThresholdToValue(object, percent, lastChoice);
    case FX_GAMMA_TYPE: return percent;
    default: return static_cast<int32_t>(percent * kPercentStep - 32768.0L);
    }
}

int EffectValueToPercent(const PlayListEntry* object, int32_t value, int32_t id)
{
    switch (id) {
    // The extra half turns the cut of the cast into rounding: -19660 is 13108 / 1310.7, about
    // 10.001, and 50.5 less that gives 40 again.
    case RFX_BLUR: return static_cast<int>(50.5L - (value + 32768) / kSharpnessStep);
    case RFX_SHARPEN: return static_cast<int>((value + 32768) / kSharpnessStep + 50.5L);
    case FX_SEL_BLUR: return ThresholdToPercent(object, value);
    case FX_GAMMA_TYPE: return value;
    default: return static_cast<int>((value + 32768) * kValueToPercent);
    }
}

// For these effects 0 means off, instead of the neutral middle of a slider.
bool IsSwitchEffect(int32_t id)
{
    switch (id) {
    case FX_GAMMA_TYPE:
    case FX_COLOR_COMPRESSION:
    case FX_RED_EYE_FILTER:
    case FX_COLOR_RED_AUTO_EXPOSURE:
    case FX_COLOR_GREEN_AUTO_COLOR:
    case FX_COLOR_BLUE_AUTO_COLOR:
    case FX_WHITE_BALANCE: return true;
    default: return false;
    }
}

// A slider at neutral has no effect to apply and counts as off, while 0 % brightness is active.
// For switches and crop margins it is 0 that counts as off.
bool IsActiveAtPercent(int32_t id, int percent)
{
    return IsSwitchEffect(id) || IsCropMargin(id) ? percent != 0 : percent != kNeutralPercent;
}

std::span<const CleaningPreset> CleaningPresets() { return kPresets; }

int32_t FindPresetValue(int listId, int index)
{
    for (const CleaningPreset& row : kPresets)
        if (row.listId == listId && row.index == index)
            return row.packed;
    return -1;
}

int FindPresetIndex(int listId, int32_t packed)
{
    for (const CleaningPreset& row : kPresets)
        if (row.listId == listId && row.packed == packed)
            return row.index;
    // Values that match no preset select index 0. This is the user entry in the lists that begin
    // with one; in list 1239 it is an ordinary preset.
    return 0;
}

// Matches the second byte of the presets in list 1239; its type 2 reaches index 0 through the
// default.
int GammaTypeListIndex(int32_t gammaType)
{
    switch (gammaType) {
    case 18: return 3;
    case 34: return 2;
    case 50: return 1;
    default: return 0;
    }
}

ColorToneValue WheelPointToColorTone(double x, double y)
{
    const double pi = std::numbers::pi;
    // With x as the first argument the angle is measured from the positive y axis towards positive
    // x: the point (100, 0) gives a quarter turn, 16384. The centre gives angle 0 and level 0.
    int32_t angle = static_cast<int32_t>(std::atan2(x, y) * 32768.0 / pi);
    // Straight below the centre is half a turn: the same direction as -32768.
    if (angle > kValueMaximum)
        angle = kValueMinimum;
    // Distance 100 is the rim and reaches the full level 32640; points further out, such as the
    // corner (100, 100), are cut to it.
    const double level = std::sqrt(x * x + y * y) * 0.01 * kToneLevelMaximum;
    return {angle, static_cast<int32_t>(std::min(level, static_cast<double>(kToneLevelMaximum)))};
}

void ColorToneToWheelPoint(int32_t angle, int32_t level, float* x, float* y)
{
    // The point is built in whole numbers: angle 16384 at level 32640 gives 32640 / 128 = 255 and
    // then x = 100, while half that level gives 127 and x = 49. A point converted to a tone and
    // back can therefore move slightly. Both pointers are written without a check.
    const double a = angle * std::numbers::pi / 32768.0;
    *x = static_cast<float>(static_cast<int32_t>(level * std::sin(a) / 128.0) * 100 / 255);
    *y = static_cast<float>(static_cast<int32_t>(level * std::cos(a) / 128.0) * 100 / 255);
}

ActiveCleaningEffects ReadActiveCleaningEffects(const PlayListEntry* o)
{
    ActiveCleaningEffects a;
    if (!o)
        return a;
    a.brightness = IsActive(o, RFX_BRIGHTNESS);
    a.contrast = IsActive(o, RFX_CONTRAST);
    a.saturation = IsActive(o, RFX_SATURATION);
    a.red = IsActive(o, RFX_RED);
    a.green = IsActive(o, RFX_GREEN);
    a.blue = IsActive(o, RFX_BLUE);
    a.blur = IsActive(o, RFX_BLUR);
    a.sharpen = IsActive(o, RFX_SHARPEN);
    a.threshold = IsActive(o, FX_SEL_BLUR);
    a.gamma = IsActive(o, FX_BRIGHT_GAMMA);
    a.toneAngle = IsActive(o, RFX_CLRCORR_ANGLE);
    a.toneLevel = IsActive(o, RFX_CLRCORR_LEVEL);
    // The red flag is shared by two functions: alone it means automatic exposure, together with
    // green and blue automatic colour. Any other mix of the three counts as neither.
    const bool exposure = IsActive(o, FX_COLOR_RED_AUTO_EXPOSURE);
    const bool green = IsActive(o, FX_COLOR_GREEN_AUTO_COLOR), blue = IsActive(o, FX_COLOR_BLUE_AUTO_COLOR);
    a.autoExposure = exposure && !green && !blue;
    a.autoColor = exposure && green && blue;
    a.whiteBalance = IsActive(o, FX_WHITE_BALANCE);
    a.redEye = IsActive(o, FX_RED_EYE_FILTER);
    return a;
}

// Only switches effects on; whatever is already active on the object stays so, apart from green
// and blue, which automatic exposure must clear to be read back as exposure.
void RestoreActiveCleaningEffects(PlayListEntry* object, const ActiveCleaningEffects& a)
{
    if (!object)
        return;
    DrawLock hold(VideoDrawMutex());
    const std::pair<bool, int32_t> plain[] = {
        {a.brightness, RFX_BRIGHTNESS},
        {a.contrast, RFX_CONTRAST},
        {a.saturation, RFX_SATURATION},
        {a.red, RFX_RED},
        {a.green, RFX_GREEN},
        {a.blue, RFX_BLUE},
        {a.blur, RFX_BLUR},
        {a.sharpen, RFX_SHARPEN},
        {a.threshold, FX_SEL_BLUR},
        {a.gamma, FX_BRIGHT_GAMMA},
        {a.toneAngle, RFX_CLRCORR_ANGLE},
        {a.toneLevel, RFX_CLRCORR_LEVEL},
        {a.whiteBalance, FX_WHITE_BALANCE},
        {a.redEye, FX_RED_EYE_FILTER},
    };
    for (const auto& [on, id] : plain)
        if (on)
            SFXSetActive(object, id);
    if (a.autoExposure) {
        SFXSetActive(object, FX_COLOR_RED_AUTO_EXPOSURE);
        SFXSetPassive(object, FX_COLOR_GREEN_AUTO_COLOR);
        SFXSetPassive(object, FX_COLOR_BLUE_AUTO_COLOR);
    }
    if (a.autoColor)
        for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR})
            SFXSetActive(object, id);
}

// Each effect in kBypassed also has to be covered by ActiveCleaningEffects, or its state would be
// lost over a bypass. No values are written here, so the settings are still there when the states
// return.
void SuspendCleaningEffects(PlayListEntry* object)
{
    if (!object)
        return;
    DrawLock hold(VideoDrawMutex());
    for (int32_t id : kBypassed)
        SFXSetPassive(object, id);
}

void CopyCleaningSettings(PlayListEntry* target, const PlayListEntry* source)
{
    if (!target || !source || target == source)
        return;
    DrawLock hold(VideoDrawMutex());
    constexpr int32_t kValues[] = {RFX_SATURATION, RFX_BRIGHTNESS, FX_GAMMA_TYPE, FX_BRIGHT_GAMMA,
                                   RFX_CONTRAST,   RFX_RED,        RFX_GREEN,     RFX_BLUE,
                                   RFX_BLUR,       RFX_SHARPEN,    FX_SEL_BLUR};
    for (int32_t id : kValues)
        SFXSetValue(target, id, SFXGetValue(source, id), false);
    // The states follow in a second pass after all values, so the source's state has the last word
    // for each effect.
    for (int32_t id : kValues)
        SetSwitch(target, id, IsActive(source, id));
    SetSwitch(target, FX_ANTIFLIMMER, IsActive(source, FX_ANTIFLIMMER));
    SetSwitch(target, RFX_ANTI_CROPPING, IsActive(source, RFX_ANTI_CROPPING));
    for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR})
        SetAutomatic(target, id, IsActive(source, id));
    const bool white = IsActive(source, FX_WHITE_BALANCE);
    SetSwitch(target, FX_WHITE_BALANCE, white);
    // An inactive white balance is copied as 0, which SetEffectState takes as no reference and
    // replaces with the default when it is next switched on.
    SFXSetValue(target, FX_WHITE_BALANCE, white ? source->ple_FXValues[FX_WHITE_BALANCE] : 0, false);
    SFXSetValue(target, RFX_CLRCORR_LEVEL, SFXGetValue(source, RFX_CLRCORR_LEVEL), false);
    SFXSetValue(target, RFX_CLRCORR_ANGLE, SFXGetValue(source, RFX_CLRCORR_ANGLE), false);
    SetSwitch(target, RFX_CLRCORR_LEVEL, IsActive(source, RFX_CLRCORR_LEVEL));
    // Flags are only added, so those the target already had remain. The source's quarter-turn bits
    // are masked out to leave the target's rotation alone.
    target->ple_FXFlags |= source->ple_FXFlags & ~kQuarterTurnBits;
}

// Only the pointers change: the last sharpness choice and the saved states carry over from the
// object before.
void CCleaningEffects::SetObject(ProjektInfo* project, PlayListEntry* object)
{
    m_project = project;
    m_object = object;
}

void CCleaningEffects::SetEffectState(int percent, int32_t id, bool active)
{
    if (!m_object || id < 0)
        return;
    DrawLock hold(VideoDrawMutex());
    int threshold = kNeutralPercent;
    bool choiceChanged = false;
    if (id == kSharpnessChoice) {
        // One slider serves two effects: below neutral it means blur, above it sharpen, and
        // exactly neutral keeps the last choice.
        const int32_t choice = percent < kNeutralPercent ? RFX_BLUR
                                                         : (percent > kNeutralPercent ? RFX_SHARPEN : m_lastChoice);
        choiceChanged = choice != m_lastChoice;
        // The threshold's percentage has to be read while the old effect is still active, since
        // the same stored value means another percentage under the new one: -7068 is 40 % for blur
        // and 90 % for sharpen.
        if (choiceChanged)
            threshold = EffectValueToPercent(m_object, m_object->ple_FXValues[FX_SEL_BLUR], FX_SEL_BLUR);
        m_lastChoice = choice;
        // Both go off before the chosen one may be switched on further down, so they are never
        // left active together here.
        SFXSetPassive(m_object, RFX_BLUR);
        SFXSetPassive(m_object, RFX_SHARPEN);
        // Before the first choice the neutral middle is neither effect.
        if (choice == kNoSharpnessChoice)
            return;
        id = choice;
    }
    const int32_t value = PercentToEffectValue(m_object, percent, id, m_lastChoice);
    // Margins belong to the project and hold the percentage itself; `active` and the converted
    // value play no part.
    if (IsCropMargin(id)) {
        if (m_project)
            *CropMargin(m_project, id) = percent;
        return;
    }
    // Pure switches leave before the general write below, so their percentage never ends up as a
    // value.
    switch (id) {
    case FX_COLOR_COMPRESSION:
    case FX_RED_EYE_FILTER: SetSwitch(m_object, id, active); return;
    case FX_COLOR_RED_AUTO_EXPOSURE:
    case FX_COLOR_GREEN_AUTO_COLOR:
    case FX_COLOR_BLUE_AUTO_COLOR: SetAutomatic(m_object, id, active); return;
    case FX_WHITE_BALANCE:
        SetSwitch(m_object, id, active);
        // A reference already stored survives switching off and on; only 0 is replaced by the
        // default.
        if (active && m_object->ple_FXValues[FX_WHITE_BALANCE] == 0)
            SFXSetValue(m_object, FX_WHITE_BALANCE, kDefaultWhiteReference, false);
        return;
    default: break;
    }
    SetSwitch(m_object, id, active);
    // A result above the range, such as 33422 for 101 %, changes the state but keeps the old
    // value.
    if (value <= kValueMaximum)
        SFXSetValue(m_object, id, value, false);
    // This has to follow SetSwitch, because the conversion looks at the effect that is now active.
    // It keeps the threshold at the percentage it showed before the change between blur and
    // sharpen.
    if (choiceChanged)
        SFXSetValue(m_object, FX_SEL_BLUR, PercentToEffectValue(m_object, threshold, FX_SEL_BLUR, m_lastChoice), false);
    SaveActiveEffects();
}

void CCleaningEffects::SetActive(int32_t id, bool active)
{
    if (!m_object)
        return;
    DrawLock hold(VideoDrawMutex());
    SetSwitch(m_object, id, active);
}

// Stores the value without conversion, and neither switches the effect nor updates the saved
// states.
void CCleaningEffects::SetRawValue(int32_t id, int32_t value)
{
    if (!m_object)
        return;
    DrawLock hold(VideoDrawMutex());
    SFXSetValue(m_object, id, value, false);
}

void CCleaningEffects::SaveActiveEffects() { m_saved = ReadActiveCleaningEffects(m_object); }

void CCleaningEffects::RestoreActiveEffects(PlayListEntry* object) const
{
    RestoreActiveCleaningEffects(object, m_saved);
}

void CCleaningEffects::Suspend()
{
    // The states must be saved before they are switched off. A second call without a restore in
    // between would save the switched-off states over the useful ones.
    SaveActiveEffects();
    SuspendCleaningEffects(m_object);
}
