// The per-object effect ids 0..118 and the one table that says, for each,
// its name, value range, neutral value, curve colour, display scale and the
// media it applies to. Id 109 (the general video plug-in effect) is answered
// from the per-plug-in parameter map instead, keyed by the plug-in's class
// id and the parameter id; every other id ignores those two.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/com/Com.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

constexpr int32_t EFFECT_NO_DEFAULT = static_cast<int32_t>(0x80000000u);
constexpr uint32_t EFFECT_MEDIA_AUDIO = 0x2B;

// clang-format off
enum EffectId : int32_t {
    RFX_VOLUME = 0, RFX_FILTER_SOFT = 1, RFX_FILTER_HARD = 2, RFX_DISTORTION = 3, RFX_AUX1 = 4, RFX_AUX2 = 5,
    RFX_X_POSITION = 6, RFX_Y_POSITION = 7, RFX_Z_POSITION = 8, RFX_WIDTH = 9, RFX_HEIGHT = 10,
    RFX_ROTATION_Z = 11, RFX_BRIGHTNESS = 12, RFX_SATURATION = 13, RFX_COLOR_ANGLE = 14, RFX_CONTRAST = 15,
    RFX_WHIRLPOOL = 16, RFX_FISHEYE = 17, RFX_LENSE = 18, RFX_BLUR = 19, RFX_SAND = 20, RFX_ERODE = 21,
    RFX_DILATE = 22, RFX_EMBOSS = 23, RFX_MOSAIK = 24, RFX_SOLARIZE = 25, RFX_SHARPEN = 26, RFX_POSTERIZE = 27,
    RFX_BLEND = 28, FX_INVERSE = 29, RFX_PANORAMA = 30, FX_DIGITIZE2 = 31, FX_DIGITIZE3 = 32, FX_FALSE_COL1 = 33,
    FX_FALSE_COL2 = 34, FX_FALSE_COL3 = 35, FX_DIGITIZE1 = 36, FX_SYM_VERT = 42, FX_SYM_HORIZ = 43,
    FX_SYM_BOTH = 44, FX_MIRROR_VERT = 45, FX_MIRROR_HORIZ = 46, RFX_VIDEO_LEVEL = 47, FX_CONTOUR_3X3 = 48,
    FX_CONTOUR_5X5 = 49, FX_CONTOUR_HORIZ = 50, FX_CONTOUR_VERT = 51, FX_STROP_FOUR = 52, FX_STROP_TWO = 53,
    FX_STROP_ONE = 54, FX_STROP_HALF = 55, FX_SPEED_HALF = 56, FX_SPEED_DOUBLE = 57, FX_REVERSE = 58,
    FX_ECHO = 59, FX_PALETTE = 62, FX_MOTIONDETECT = 64, RFX_RED = 65, RFX_GREEN = 66, RFX_BLUE = 67,
    RFX_COLOR_MASK = 68, FX_3D_XPOSITION = 69, FX_3D_YPOSITION = 70, FX_3D_ZPOSITION = 71, FX_SEL_BLUR = 74,
    FX_GAMMA_TYPE = 75, FX_BRIGHT_GAMMA = 76, FX_ANTIFLIMMER = 77, RFX_CLRCORR_ANGLE = 78, RFX_CLRCORR_LEVEL = 79,
    RFX_NO_WAGGLE_X = 80, RFX_NO_WAGGLE_Y = 81, RFX_NO_WAGGLE_WIDTH = 82, RFX_NO_WAGGLE_HEIGHT = 83,
    RFX_ANTI_CROPPING = 84, FX_COLOR_COMPRESSION = 85, FX_CROP = 86, FX_CROP_TOP = 87, FX_CROP_RIGHT = 88,
    FX_CROP_BOTTOM = 89, FX_RED_EYE_FILTER = 90, RFX_PLANE_PROJECTION = 91, FX_COLOR_RED_AUTO_EXPOSURE = 92,
    FX_COLOR_GREEN_AUTO_COLOR = 93, FX_COLOR_BLUE_AUTO_COLOR = 94, FX_WHITE_BALANCE = 95, RFX_PITCH = 96,
    RFX_PITCH2 = 97, RFX_PITCH_HARM_1 = 98, RFX_PITCH_HARM_2 = 99, RFX_PITCH_HARM_3 = 100, FX_3D_VIDEO_LEFT = 101,
    FX_3D_VIDEO_TOP = 102, FX_3D_VIDEO_RIGHT = 103, FX_3D_VIDEO_BOT = 104, FX_ROTATION_X = 105,
    FX_ROTATION_Y = 106, FX_COLOR_BACKGROUND = 107, FX_COLOR_BORDER = 108, FX_GENERAL_VFX_PLUGIN_EFFECT = 109,
    FX_SHADOW_ANGLE = 110, FX_SHADOW_POWER = 111, FX_SHADOW_LUMA = 112, FX_MID_ANGLE = 113, FX_MID_POWER = 114,
    FX_MID_LUMA = 115, FX_LIGHTS_ANGLE = 116, FX_LIGHTS_POWER = 117, FX_LIGHTS_LUMA = 118,
};
// clang-format on

inline bool IsValidEffectId(int32_t id) { return id >= 0 && id < OBJECT_EFFECT_COUNT; }

struct EffectParameter {
    int32_t nameStringId; // 0 or -1: no name
    COLORREF curveColour; // 0xFFFFFFFF: no colour of its own
    int32_t defaultValue; // the neutral value
    int32_t minimumValue;
    int32_t maximumValue;
    uint8_t curveCapable;
    uint8_t listed; // shown in the text summary of an object's effects
    double displayMinimum;
    double displayMaximum;
    uint32_t mediaMask; // 0x2B audio kinds, 0x12010 video and picture kinds
    uint32_t reserved;
};

// Adds or replaces a plug-in parameter row (the map starts empty; plug-in
// hosts register their parameters here).
void RegisterPluginEffectParameter(const GUID& pluginClass, const GUID& parameter, const EffectParameter& row);
void ClearPluginEffectParameters();

const char* GetEffectIdName(int32_t id);
int32_t GetEffectDefaultValue(int32_t id, int32_t fallback, const GUID* pluginClass = nullptr,
                              const GUID* parameter = nullptr);
int32_t GetEffectMinimum(int32_t id, const GUID* pluginClass = nullptr, const GUID* parameter = nullptr);
int32_t GetEffectMaximum(int32_t id, const GUID* pluginClass = nullptr, const GUID* parameter = nullptr);
int32_t GetEffectNameStringId(int32_t id, const GUID* pluginClass = nullptr, const GUID* parameter = nullptr);
std::string GetEffectDisplayName(int32_t id, const GUID* pluginClass = nullptr, const GUID* parameter = nullptr);
std::string LoadStringOrEmpty(int32_t stringId);
int32_t FindEffectIdByDisplayName(const char* name);
COLORREF GetEffectCurveColour(int32_t id, const GUID* pluginClass = nullptr, const GUID* parameter = nullptr);
bool SetEffectCurveColour(int32_t id, COLORREF colour, const GUID* pluginClass = nullptr,
                          const GUID* parameter = nullptr);
bool IsEffectCurveCapable(int32_t id, const GUID* pluginClass = nullptr, const GUID* parameter = nullptr);
bool IsEffectListed(int32_t id, const GUID* pluginClass = nullptr, const GUID* parameter = nullptr);
uint32_t GetEffectMediaMask(int32_t id, const GUID* pluginClass = nullptr, const GUID* parameter = nullptr);
// A copy of the row; false for an invalid id, for 109 and without `row`.
bool GetEffectParameter(int32_t id, EffectParameter* row);
double EffectValueToDisplay(int32_t id, int32_t value, const GUID* pluginClass = nullptr,
                            const GUID* parameter = nullptr);
int32_t EffectDisplayToValue(int32_t id, double display, const GUID* pluginClass = nullptr,
                             const GUID* parameter = nullptr);
