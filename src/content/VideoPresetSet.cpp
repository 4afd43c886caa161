/*
 * Saves effects as effect files by way of a real object: the preview clip is added to a scratch
 * arrangement, a callback sets the effects on it, the effect file writer stores them, and the
 * object is removed. The automatic colour, automatic exposure and rotation presets differ just in
 * their callback and path. The video styles use the same route for their effect.
 */
#include "content/VideoPresetSet.h"

#include "content/ContentSession.h"
#include "content/PreviewFiles.h"
#include "core/TextFormat.h"
#include "editing/AddFile.h"
#include "core/File.h"
#include "projectfiles/EffectFiles.h"
#include "projectfiles/ProjectReader.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "video/Quadrangles.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// The value the automatic colour effects hold while on.
constexpr int32_t kAutomaticOn = 0x10002;

} // namespace

// The callback runs once, with the object already on the track and before the file is opened. If
// the clip can't be added, it isn't called and no file is made.
bool WriteEffectFileOfClip(ProjektInfo* arrangement, const std::string& clip, const std::string& path, FOURCC kind,
                           const std::function<void(PlayListEntry*)>& effects)
{
    PlayListEntry* object = AddFileToArrangement(clip.c_str(), nullptr, 0, 0, arrangement, 2, 1, 0, kInsertFlags, -1);
    if (!object || !object->ple_PI)
        return false;
    effects(object);
    SampleInfo* track = GetProjektTrackAt(arrangement, 0);
    bool written = false;
    if (HMMIO file = OpenFile(path.c_str(), MMIO_CREATE | MMIO_READWRITE, true)) {
        FolderlessSource media(object->ple_PI);
        written = SaveObjectEffectsToFile(arrangement, track, object, path.c_str(), file, kind, 0, nullptr);
        // CloseFile stands before the && so that the file is closed even when the save failed; the
        // other way round it would stay open.
        written = CloseFile(file) == MMSYSERR_NOERROR && written;
    }
    RemovePlayListEntry(track, object);
    return written;
}

namespace {

// With colour true, the three effects are switched on. With false just the exposure is on, and the
// two colour effects are set to 0 and not activated.
void Automatic(PlayListEntry* object, bool colour)
{
    for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR}) {
        const bool on = colour || id == FX_COLOR_RED_AUTO_EXPOSURE;
        SFXSetValue(object, id, on ? kAutomaticOn : 0, false);
        if (on)
            SFXSetActive(object, id);
    }
}

} // namespace

bool WriteVideoPresets(ContentSession& session, const std::string& defaultFolder)
{
    if (!session.Ready())
        return false;
    const fs::path folder = fs::path(defaultFolder) / kVideoPresetFolder, rotations = folder / kRotationPresetFolder;
    std::error_code error;
    // Creating the inner folder creates the preset folder above it as well.
    fs::create_directories(rotations, error);
    ProjektInfo* arrangement = session.ScratchArrangement("presets.mvm");
    if (!arrangement)
        return false;
    const std::string clip = (fs::path(defaultFolder) / kVideoPreview).string();
    bool written = WriteEffectFileOfClip(arrangement, clip, (folder / kAutoColorPresetFile).string(), CK_SIFX,
                                         [](PlayListEntry* o) { Automatic(o, true); }) &&
                   WriteEffectFileOfClip(arrangement, clip, (folder / kAutoExposurePresetFile).string(), CK_SIFX,
                                         [](PlayListEntry* o) { Automatic(o, false); });
    std::ofstream names(rotations / "translation.ini", std::ios::binary);
    for (const RotationPresetLook& look : kShippedRotationPresets) {
        // Axes at 0 degrees are left alone, so "prospettiva" sets nothing but 35 degrees about y.
        // Holding look by reference is fine, as the callback is used within the same pass.
        const auto turn = [&look](PlayListEntry* o) {
            for (const auto& [id, degrees] :
                 {std::pair{FX_ROTATION_X, look.x}, {FX_ROTATION_Y, look.y}, {RFX_ROTATION_Z, look.z}})
                if (degrees != 0)
                    SetObjectRotationDegrees(o, -1, id, degrees);
        };
        written = written &&
                  WriteEffectFileOfClip(arrangement, clip, (rotations / (std::string(look.stem) + ".ifx")).string(),
                                        CK_SIFX, turn);
        names << "[" << look.stem << "]\nname=" << look.name << "\n\n";
    }
    DeleteProjekt(arrangement);
    // Flushed before the check, so that a write error still in the buffer counts.
    return written && bool(names.flush());
}
