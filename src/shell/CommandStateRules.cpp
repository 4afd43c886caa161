/*
 * Answers whether a command may run by turning a condition number into a yes or no for one
 * project. EnableByCondition sorts the number into one of two groups, conditions on the selected
 * current object or on the project as a whole, and each group has its own switch. The same call
 * works as a menu update, when it gets a CCmdUI, and as a guard at the start of a command handler,
 * when it gets none. Only the guard use touches the pending help flag, which all projects share.
 */
#include "shell/CommandStateRules.h"

#include "shell/DocumentHostServices.h"
#include "shell/Tev4Doc.h"

#include "editing/ObjectClipboard.h"
#include "import/FileKinds.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/CmdTarget.h"
#include "listeners/ViewServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/DiscServices.h"

namespace {

bool g_helpCommandPending = false;

constexpr int kDrawModeCount = 4;
constexpr uint64_t kDrawModeStoryboard = 0x100;
constexpr uint32_t kEditingGate = 0x80; // [Factors] Flags

constexpr uint32_t kAudioOrMidi = 0x2b;
constexpr uint32_t kPicture = MF_PICTURE;

// One matching bit is enough, so a combined mask means "any of these kinds". A null object has no
// kind.
bool Has(const PlayListEntry* object, uint32_t mask) { return object && (ObjectMediaFlags(object) & mask); }

// The conditions on the selected current object.
bool ObjectCondition(int condition, const PlayListEntry* selected, ProjektInfo* project)
{
    switch (condition) {
    case COND_SELECTED_OBJECT:
    case COND_SELECTED_OBJECT_2: return selected != nullptr;
    case COND_SELECTED_TITLE: return Has(selected, MF_TITLE);
    case COND_SELECTED_AUDIO_OR_MIDI: return Has(selected, kAudioOrMidi);
    case COND_SELECTED_PAGED_AUDIO:
    case COND_SELECTED_PAGED_AUDIO_2: return Has(selected, MF_AUDIO_MASK);
    case COND_SELECTED_MIDI: return Has(selected, MF_MIDI);
    // The null test is needed here: Has is false for null, so its negation alone would accept a
    // missing object.
    case COND_SELECTED_NOT_MIDI: return selected && !Has(selected, MF_MIDI);
    case COND_SELECTED_PICTURE: return Has(selected, kPicture);
    case COND_SELECTED_AT_PLAY_CURSOR: {
        if (!selected)
            return false;
        const int32_t cursor = GetSnappedPlayCursor(project);
        // The end is exclusive: an object from 100 to 200 matches cursor positions 100 to 199, so
        // of two adjoining objects just one matches.
        return selected->ple_StartZeit <= cursor && selected->ple_EndZeit > cursor;
    }
    case COND_SELECTED_HAS_TRANSITION: return selected && selected->ple_StartOffset > 0;
    case COND_SELECTED_PICTURE_OR_VIDEO: return Has(selected, kPicture | MF_VIDEO);
    default: return false;
    }
}

bool UsesSelectedObject(int condition)
{
    // An object condition must be listed here as well as in ObjectCondition. Otherwise it goes to
    // ProjectCondition, whose default answers true.
    return (condition >= COND_SELECTED_OBJECT && condition <= COND_SELECTED_PICTURE) ||
           condition == COND_SELECTED_AT_PLAY_CURSOR || condition == COND_SELECTED_HAS_TRANSITION ||
           condition == COND_SELECTED_PICTURE_OR_VIDEO;
}

bool ProjectCondition(int condition, ProjektInfo* project)
{
    switch (condition) {
    // The index counts steps back from the newest state. With a count of 3, index 0 allows undo
    // but no redo, and index 2 allows redo but no undo, since 2 + 1 is not below 3.
    case COND_CAN_REDO: return project->pi_UndoIndex > 0;
    case COND_CAN_UNDO: return project->pi_UndoIndex + 1 < project->pi_UndoPICount;
    case COND_CLIPBOARD_OF_KIND: return GetClipboardProject(project->pi_Kind) != nullptr;
    // This one looks up the object itself, so EnableByCondition leaves its object output null.
    case COND_CURRENT_SELECTED_VIDEO: return Has(GetSelectedCurrentObject(project), MF_VIDEO);
    case COND_STOPPED_OBJECT_AT_CURSOR:
        return !GetAudioEngineServices().IsPlaying() &&
               CountObjectsAt(project, GetViewServices().GetPlayCursorPos(project)) > 0;
    case COND_HAS_OBJECTS: return CountObjects(project) > 0;
    case COND_HAS_OBJECTS_AND_BURNER: return CountObjects(project) > 0 && GetDiscServices().IsBurnerInstalled();
    default: return true; // numbers outside the table
    }
}

} // namespace

PlayListEntry* GetCurrentOrFirstObject(ProjektInfo* project)
{
    if (!project)
        return nullptr;
    if (PlayListEntry* current = FindCurrentObject(project, nullptr))
        return current;
    return GetFirstObjectAnyTrack(project, nullptr);
}

PlayListEntry* GetSelectedCurrentObject(ProjektInfo* project)
{
    PlayListEntry* object = GetCurrentOrFirstObject(project);
    // Just this one object is tested: if it is not selected, the answer is null even when others
    // are.
    return object && (object->ple_Flags & PLE_SELECTED) ? object : nullptr;
}

int EnableByCondition(CCmdUI* state, int condition, ProjektInfo* project, unsigned, PlayListEntry** object)
{
    // Cleared before the help exit, so the caller never reads a stale pointer.
    if (object)
        *object = nullptr;
    // The state is tested first so that menu updates do not use up the flag before the handler
    // sees it.
    if (!state && ConsumeHelpCommandFlag())
        return 0;
    bool result = false;
    PlayListEntry* candidate = nullptr;
    // Membership in the list is checked before the conditions read any field of the project.
    if (project && IsVIPInList(project)) {
        if (UsesSelectedObject(condition)) {
            candidate = GetSelectedCurrentObject(project);
            result = ObjectCondition(condition, candidate, project);
        } else {
            result = ProjectCondition(condition, project);
        }
    }
    // The object is handed out even when the condition fails: a selected object without MF_MIDI
    // gives 0 for condition 7 but is still returned.
    if (object)
        *object = candidate;
    if (state)
        state->Enable(result);
    return result ? 1 : 0;
}

int CTev4Doc::EnableByCondition(CCmdUI* state, int condition, ProjektInfo* project, UINT id, PlayListEntry** object)
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::EnableByCondition(state, condition, project, id, object);
}

void SetHelpCommandFlag() { g_helpCommandPending = true; }

bool ConsumeHelpCommandFlag()
{
    const bool pending = g_helpCommandPending;
    g_helpCommandPending = false;
    return pending;
}

bool IsStoryboardDrawMode(const ProjektInfo* project)
{
    if (!project || project->pi_DrawMode < 0 || project->pi_DrawMode >= kDrawModeCount)
        return false;
    return (GetViewServices().GetDrawModeFlags(project->pi_DrawMode) & kDrawModeStoryboard) != 0;
}

int32_t FindDrawModeWithFlag(uint64_t flag)
{
    // The lowest mode wins, and for a flag of several bits one of them is enough.
    for (int32_t mode = 0; mode < kDrawModeCount; ++mode)
        if (GetViewServices().GetDrawModeFlags(mode) & flag)
            return mode;
    return -1;
}

bool IsVideoModeActive(ProjektInfo* project)
{
    // The service entry may be unset; then the kind of the project decides.
    const auto& entry = GetViewServices().IsVideoModeActive;
    return project && (entry ? entry(project) : project->pi_Kind == PROJEKT_KIND_VIP);
}

bool IsEditingGateOpen() { return IsSettingBitSet(SettingWord::FactorsFlags, kEditingGate); }
