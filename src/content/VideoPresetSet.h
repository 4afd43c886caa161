// The presets the video effect pages read from the default-files folder:
// the picture optimisation page's automatic colour and automatic exposure
// and the rotation page's presets, each an image effect file written by the
// program's own preset writer from the shipped preview clip carrying the
// effects, the rotation presets named in their folder's `translation.ini`.
#pragma once

#include "platform/mmio/Mmio.h"

#include <functional>
#include <string>

class ContentSession;
struct PlayListEntry;
struct ProjektInfo;

// Below the default-files folder "Default".
constexpr const char* kVideoPresetFolder = "Talewright";
constexpr const char* kAutoColorPresetFile = "autofarbe.ifx";
constexpr const char* kAutoExposurePresetFile = "autobelichtung.ifx";
constexpr const char* kRotationPresetFolder = "RotationPresets";

struct RotationPresetLook {
    const char* stem;
    const char* name;
    double x, y, z; // degrees about each axis
};

inline constexpr RotationPresetLook kShippedRotationPresets[] = {
    {"ruota_destra", "Ruota a destra", 0, 0, 90},
    {"ruota_sinistra", "Ruota a sinistra", 0, 0, -90},
    {"capovolgi", "Capovolgi", 0, 0, 180},
    {"inclina", "Inclina leggermente", 0, 0, 8},
    {"prospettiva", "Prospettiva laterale", 0, 35, 0},
    {"ribalta", "Ribalta in avanti", 40, 0, 0},
};

// The shipped preview clip placed on the arrangement's first track with the
// effects the function sets, saved by the effect file writer as a file of
// `kind` (CK_SIFX: an image effect file, FILE_KIND_SCFX: a clip effect file)
// and taken off again. The file names the clip without its folder: the
// folder it was made in means nothing where the program is installed, and
// applying such a file takes only its effects.
[[nodiscard]] bool WriteEffectFileOfClip(ProjektInfo* arrangement, const std::string& clip, const std::string& path,
                                         FOURCC kind, const std::function<void(PlayListEntry*)>& effects);

// Writes the presets into `defaultFolder`/Talewright; the folder's video
// preview must be there.
[[nodiscard]] bool WriteVideoPresets(ContentSession& session, const std::string& defaultFolder);
