// The capture presets of a controller: one recording format each (which
// writer records, the frame size and rate, the sound's rate), the ladders
// of formats offered for a device, the choice of the best one, and the
// registry keys under which the choice and each preset's writer settings
// are kept.
#pragma once

#include "platform/com/Com.h"

#include <cstdint>
#include <string>

class CDirectShowController;
class IZQVideoExport;

// Writer kinds of a preset.
constexpr int32_t PRESET_TYPE_ZQV = 0x400;
constexpr int32_t PRESET_TYPE_MPEG_MUX = 0x2000;
constexpr int32_t PRESET_TYPE_ANALOG_TO_MPEG = 0x10000;
constexpr int32_t PRESET_TYPE_CAPTURE_PROXY = 0x2000000;
// Preset numbers of note: the user-defined ZQV preset, the MPEG presets of an export module.
constexpr int32_t PRESET_USER_ZQV = 45;
constexpr int32_t PRESET_MPEG_DVD = 46, PRESET_MPEG_VCD = 47, PRESET_MPEG_SVCD = 48, PRESET_MPEG_USER = 49;
// The format record parts the controller asks of a writer.
constexpr uint32_t WRITER_FORMAT_MASK = 0x5D;

struct CCapturePresetData {
    int32_t type = 0;
    int32_t id = 0; // only the low byte numbers the preset
    std::string name;
    int32_t width = -1;
    int32_t height = -1;
    double frameRate = -1.0;
    int32_t sampleRate = -1;

    uint8_t Number() const { return uint8_t(id & 0xFF); }
};

// The ZQV ladder, numbers 34 to 45, of a device with that size and rate,
// named by the twelve string ids: the rungs the device delivers, a refused
// low rate tried once more at 15 or 30 frames, then the user-defined preset
// (its answer is the result).
int AddZqvLadder(CDirectShowController* controller, int32_t width, int32_t height, uint32_t numerator,
                 uint32_t denominator, const UINT (&nameIds)[12]);

// The index of the preset that fits the wanted format best, -1 when none scores.
int FindBestPreset(CDirectShowController* controller, int32_t type, uint32_t numerator, uint32_t denominator,
                   int32_t height, int32_t width);
bool AddZqvPresetIfSupported(CDirectShowController* controller, int32_t width, int32_t height, double frameRate,
                             int32_t number, UINT nameId);
bool AddUserZqvPreset(CDirectShowController* controller, int32_t width, int32_t height, double frameRate,
                      int32_t number, UINT nameId);
// Frames per second of a frame duration in 100-ns units, to 0.001.
double FrameRateFromDuration(int64_t duration);
// The module's built-in preset of that number, then size, rate and sound rate.
HRESULT ApplyPresetToExportModule(const CCapturePresetData& preset, IUnknown* module);

// "Software\<company>\<internal name>\Capture"; E_FAIL when a name is missing.
HRESULT GetCaptureSettingsKey(std::string* key);
// The capture key with "\ACapture", or "\VCREngine" for the recorder's controllers.
HRESULT GetPresetSettingsKey(std::string* key, bool forRecorder);
// The preset key with "\Preset%.8x" of the number's low byte.
HRESULT AppendPresetKey(const std::string& key, int32_t number, std::string* out);
HRESULT DeleteCaptureSettingsKey();

int32_t GetPresetNumberAt(CDirectShowController* controller, int index);
int32_t GetPresetTypeAt(CDirectShowController* controller, int index);
// The export module of cards with their own MPEG-2 encoder, or null.
IZQVideoExport* CreateHWEncoderExportModule();
