#include "content/VideoPresetSet.h"

#include "content/ContentSession.h"
#include "content/PreviewFiles.h"
#include "core/TextFormat.h"
#include "editing/AddFile.h"
#include "editing/EffectFileCommands.h"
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
constexpr uint32_t kInsertFlags = ADD_NO_REDRAW | ADD_NO_CURSOR | ADD_NO_REVEAL | ADD_NO_EXPLORER_MARKS;

// The shipped preview clip, placed anew with the effects the function sets
// and saved as a preset. The preset names its clip by the name alone: the
// folder it was made in means nothing where the program is installed, and
// applying a preset takes only its effects.
bool WritePreset(ProjektInfo* arrangement, const std::string& clip, const fs::path& path,
                 const std::function<void(PlayListEntry*)>& effects)
{
    PlayListEntry* object = AddFileToArrangement(clip.c_str(), nullptr, 0, 0, arrangement, 2, 1, 0, kInsertFlags, -1);
    if (!object || !object->ple_PI)
        return false;
    effects(object);
    ProjektInfo* media = object->ple_PI;
    const std::string folder = media->pi_DirName, source = media->pi_SourceFileName;
    media->pi_DirName[0] = '\0';
    StrCopySafe(media->pi_SourceFileName, fs::path(source).filename().c_str(), MODEL_NAME_LEN);
    ContentSession::AnswerRequesterWith(path.string());
    const bool written = SaveImageEffectPreset(object, path.parent_path().c_str()) == 1;
    ContentSession::AnswerRequesterWith("");
    StrCopySafe(media->pi_DirName, folder.c_str(), MODEL_NAME_LEN);
    StrCopySafe(media->pi_SourceFileName, source.c_str(), MODEL_NAME_LEN);
    RemovePlayListEntry(GetProjektTrackAt(arrangement, 0), object);
    return written;
}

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
    fs::create_directories(rotations, error);
    ProjektInfo* arrangement = session.ScratchArrangement("presets.mvm");
    if (!arrangement)
        return false;
    const std::string clip = (fs::path(defaultFolder) / kVideoPreview).string();
    bool written = WritePreset(arrangement, clip, folder / kAutoColorPresetFile,
                               [](PlayListEntry* o) { Automatic(o, true); }) &&
                   WritePreset(arrangement, clip, folder / kAutoExposurePresetFile,
                               [](PlayListEntry* o) { Automatic(o, false); });
    std::ofstream names(rotations / "translation.ini", std::ios::binary);
    for (const RotationPresetLook& look : kShippedRotationPresets) {
        const auto turn = [&look](PlayListEntry* o) {
            for (const auto& [id, degrees] :
                 {std::pair{FX_ROTATION_X, look.x}, {FX_ROTATION_Y, look.y}, {RFX_ROTATION_Z, look.z}})
                if (degrees != 0)
                    SetObjectRotationDegrees(o, -1, id, degrees);
        };
        written = written && WritePreset(arrangement, clip, rotations / (std::string(look.stem) + ".ifx"), turn);
        names << "[" << look.stem << "]\nname=" << look.name << "\n\n";
    }
    DeleteProjekt(arrangement);
    return written && bool(names.flush());
}
