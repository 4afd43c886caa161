#include "stylewizard/CompanionFiles.h"

#include "core/PathNames.h"
#include "core/UiSink.h"
#include "editing/EffectFileCommands.h"
#include "model/Curves.h"
#include "model/ObjectMoves.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "shell/SaveSampleBase.h"
#include "stylewizard/StyleFiles.h"
#include "stylewizard/VideoStyles.h"
#include "video/TransitionInfo.h"

#include "platform/user/Window.h"

#include <filesystem>
#include <string>
#include <strings.h>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kEffectExtension = ".cfx";
constexpr const char* kVideoExtension = ".zqv";
constexpr uint32_t kInStyleRun = STYLE_MARK_STYLED | STYLE_MARK_INSERT;
constexpr UINT kNeedsTwoObjectsText = 3823;
constexpr int32_t kCurveIdCount = 119;
// Behind the project end without the group and ripple rules.
constexpr uint32_t kParkMove = MOA_OBJECT_MODE | MOA_NO_GROUP;

HWND& WizardWindow()
{
    static HWND window = nullptr;
    return window;
}

bool HasExtension(const fs::path& path, const char* extension)
{
    return strcasecmp(path.extension().string().c_str(), extension) == 0;
}

bool InTransitionsFolder(const std::string& path)
{
    return ContainsNoCase(ForwardSlashes(path.c_str()), FolderSetting(SaveSampleBase.SlideDirectory));
}

std::string WithExtension(const char* path, const char* extension)
{
    fs::path file(ForwardSlashes(path));
    file.replace_extension(extension);
    return file.string();
}

bool IsCompanionTransition(const CTransitionInfo& transition)
{
    return !transition.file.empty() && HasCompanionFile(transition.file.c_str(), false);
}

PlayListEntry* CompanionCarrier(PlayListEntry* object)
{
    return (object->ple_TransitionFlags & PLE_TRANSITION_INTO) ? object : GetNextTrackObject(object);
}

// A transition video standing in front of the object.
bool IsTransitionVideo(const PlayListEntry* object)
{
    return object && IsTransitionObject(object) && (ObjectMediaFlags(object) & (MF_VIDEO | MF_PICTURE)) &&
           (object->ple_Flags5 & PLE5_TRANSITION_VIDEO);
}

bool IsLinkedChild(const PlayListEntry* object) { return object->ple_Link && object->ple_LinkMaster == 0; }

void DeactivateAllRubberCurves(PlayListEntry* object)
{
    for (int32_t id = 0; id < kCurveIdCount; ++id)
        if (object->ple_RubberActive.IsSet(id))
            RubberSetPassive(object, id);
}

void GiveCurvesToCarrier(PlayListEntry* source, PlayListEntry* carrier)
{
    carrier->ple_FXActive = source->ple_FXActive;
    for (RubberCurve* curve = FirstEntry<RubberCurve>(&source->ple_RubberList); curve; curve = NextEntry(curve))
        if (RubberCurve* own = GetRubberCurve(carrier, curve->rb_EffectId, false)) {
            CopyCurveContent(own, curve);
            own->rb_Flags |= RBF_REL_STYLE_LENGTH; // stretched to the transition, as it was made for it
        }
}

} // namespace

bool HasCompanionFile(const char* path, bool isEffectFile)
{
    if (!path || !*path)
        return false;
    const fs::path file(ForwardSlashes(path));
    if (!InTransitionsFolder(file.parent_path().string() + "/") ||
        !HasExtension(file, isEffectFile ? kEffectExtension : kVideoExtension))
        return false;
    fs::path companion = file;
    companion.replace_extension(isEffectFile ? kVideoExtension : kEffectExtension);
    std::error_code error;
    return fs::is_regular_file(companion, error);
}

bool FolderHasCompanionTransitions(const char* folder)
{
    if (!folder || !*folder || !InTransitionsFolder(WithTrailingSlash(ForwardSlashes(folder))))
        return false;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(ForwardSlashes(folder), error))
        if (!entry.is_directory(error) && HasExtension(entry.path(), kEffectExtension) &&
            HasCompanionFile(entry.path().c_str(), true))
            return true;
    return false;
}

bool IsStyleCfxFile(const char* path)
{
    if (!path || !HasExtension(fs::path(path), kEffectExtension))
        return false;
    const std::string file = ForwardSlashes(path);
    const bool inEffects = ContainsNoCase(file, FolderSetting(SaveSampleBase.IFXDirectory)) ||
                           ContainsNoCase(file, FolderSetting(SaveSampleBase.OverlayFXDirectory));
    return inEffects && !IsInStyleFolder(path);
}

int32_t GetCompanionTransitionLength(PlayListEntry* object)
{
    if (!object || !IsTransitionVideo(PrevEntry(object)))
        return 0;
    CTransitionInfo transition;
    PlayListEntry* previous = GetPrevTrackObject(object);
    if (!previous || !transition.ReadFromObject(previous) || !IsCompanionTransition(transition))
        return 0;
    if (transition.length != CTransitionInfo::kUnsetLength)
        return transition.length;
    return CTransitionInfo::GetDefaultLength(FindVIPOfObject(object));
}

void RefreshTransitionCompanion(PlayListEntry* object)
{
    CTransitionInfo transition;
    if (!object || !transition.ReadFromObject(object) || !IsCompanionTransition(transition))
        return;
    if (PlayListEntry* carrier = CompanionCarrier(object))
        DeactivateAllRubberCurves(carrier);
}

void RefitCompanionObject(ProjektInfo* project, PlayListEntry* object, const CTransitionInfo& transition, bool before)
{
    if (!project || !object || !IsCompanionTransition(transition))
        return;
    if (PlayListEntry* beside = before ? PrevEntry(object) : NextEntry(object); IsTransitionObject(beside))
        CorrectStartAndEndSample(project, beside);
    if (PlayListEntry* carrier = before ? object : GetNextTrackObject(object))
        StretchRubberCurves(carrier, STRETCH_STYLE_LENGTH);
}

void LoadCompanionEffect(PlayListEntry* object, const char* zqvFile)
{
    if (!object || !HasCompanionFile(zqvFile, false))
        return;
    LoadTitleOrColorEffectFile(object, WithExtension(zqvFile, kEffectExtension).c_str(), false, true, 0);
}

void TransferCompanionCurves(ProjektInfo* project, PlayListEntry* target, PlayListEntry* const* objects, int32_t count)
{
    if (!project || !target || !objects)
        return;
    std::vector<PlayListEntry*> own;
    for (int32_t i = 0; i < count; ++i)
        if (objects[i] && !IsLinkedChild(objects[i]))
            own.push_back(objects[i]);
    for (PlayListEntry* o : own)
        MoveObject(project, project->pi_Size - o->ple_StartZeit, 0, o, kParkMove);
    PlayListEntry* carrier = CompanionCarrier(target);
    if (!carrier)
        return;
    for (PlayListEntry* o : own)
        if (ObjectMediaFlags(o) & MF_PICTURE)
            GiveCurvesToCarrier(o, carrier);
}

bool InsertPictureInsertEffect(PlayListEntry* object, const char* effectFile)
{
    if (!object || !GetNextTrackObject(object)) {
        ShowMessageId(kNeedsTwoObjectsText, 0);
        return false;
    }
    if (!effectFile)
        return false;
    const std::string video = WithExtension(effectFile, kVideoExtension);
    std::error_code error;
    if (!fs::is_regular_file(video, error))
        return false;
    CTransitionInfo transition;
    transition.SetType(CTransitionInfo::kAlphaFile, video.c_str());
    return transition.ApplyToObject(object, -1);
}

void SetStyleWizardWindow(HWND window) { WizardWindow() = window; }

bool IsTimeCodeWindowVisible() { return WizardWindow() && ::IsWindowVisible(WizardWindow()); }

bool IsObjectInStyleScope(const PlayListEntry* object)
{
    if (!IsTimeCodeWindowVisible())
        return true;
    return object && (object->ple_StyleFlags & kInStyleRun) != 0;
}

bool SetRectValues(RECT* rect, LONG left, LONG top, LONG right, LONG bottom)
{
    if (!rect)
        return false;
    *rect = RECT{left, top, right, bottom};
    return true;
}
