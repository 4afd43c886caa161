/*
 * Puts one effect file, or a set of effects taken from an object, onto several objects of an
 * arrangement. File names are sorted by extension into video or audio effects, and an object
 * qualifies by the media flags of its sample info. The file path goes through AddFileToArrangement
 * with a track and a position for each target, while the settings commands copy a CVideoEffects
 * set straight into the objects. The copied set lives in SampleBase between commands, so copy and
 * paste work only while SampleBase exists. A result of 0 from the file functions means nothing was
 * applied and the caller may handle the file itself.
 */
#include "editing/EffectsOntoObjects.h"

#include "editing/AddFile.h"
#include "editing/EditingServices.h"
#include "editing/ProjectLookups.h"
#include "editing/Questions.h"

#include "projectfiles/VideoEffects.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "listeners/ProgramNotify.h"
#include "model/Groups.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "model/ExplorerServices.h"
#include "listeners/EffectPageServices.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The effect clipboard is kept in SampleBase, whose end destroys it.
CVideoEffects* Clipboard() { return SampleBase ? static_cast<CVideoEffects*>(SampleBase->sb_VideoEffects) : nullptr; }

// Takes ownership of the set. The old clipboard is deleted before the new pointer is stored, and a
// null set just empties the clipboard. Without SampleBase there is no place to keep the set, so
// the unique_ptr frees it on return.
void SetClipboard(std::unique_ptr<CVideoEffects> set)
{
    if (!SampleBase)
        return;
    delete Clipboard();
    SampleBase->sb_VideoEffects = set.release();
}

enum class EffectKind { None, Video, Audio };

EffectKind KindOfFile(const char* path)
{
    if (IsVideoEffectFileName(path))
        return EffectKind::Video;
    return IsAudioEffectFileName(path) ? EffectKind::Audio : EffectKind::None;
}

// A null object or one without sample info yields 0, so the mask tests built on this fail for it
// without a null check of their own.
uint32_t MediaOf(const PlayListEntry* o) { return o && o->ple_SI ? o->ple_SI->si_MediaFlags : 0; }

bool TakesVisualEffects(const PlayListEntry* o) { return MediaOf(o) & MF_VIDEO_PICTURE_TITLE_MASK; }

bool TakesEffect(const PlayListEntry* o, EffectKind kind)
{
    // A style wizard companion is refused for video effects only; the audio test looks at nothing
    // but the media flags.
    if (kind == EffectKind::Video)
        return TakesVisualEffects(o) && !IsStyleWizardCompanion(o);
    return kind == EffectKind::Audio && (MediaOf(o) & MF_AUDIO_MASK);
}

// The effects the user picks of an object; without the selection dialog
// every effect of the object is taken.
bool ChooseEffects(PlayListEntry* o, CVideoEffects* chosen)
{
    if (GetEffectPageServices().SelectObjectEffects)
        return GetEffectPageServices().SelectObjectEffects(o, chosen);
    chosen->ReadFromPLE(o, 0);
    return true;
}

void UpdateAndNotify(ProjektInfo* p)
{
    MarkProjektChanged(p, __FILE__, __LINE__);
    GetViewServices().RedrawArrangement(p, 0);
    NotifyObjectEvent(p, nullptr, ObjectEvent::Changed);
}

// The set chosen for the current (or first selected) visual object, added
// to every visual object the filter accepts; one undo snapshot.
template <class Filter>
void ApplyChosenEffects(ProjektInfo* p, Filter accepts)
{
    // The filter runs only after these checks have passed and a current visual object has been
    // found. Filters may therefore rely on the arrangement and that object not being null.
    if (!p || !IsVIPInList(p))
        return;
    PlayListEntry* current = GetCurrentOrFirstSelectedObject(p);
    if (!current || !TakesVisualEffects(current))
        return;
    CVideoEffects chosen;
    if (!ChooseEffects(current, &chosen))
        return;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if (TakesVisualEffects(o) && accepts(t, o)) {
                // Each target gets a fresh copy, so the chosen set itself is never handed to
                // AddToPLEVideoEffects and every object starts from the same effects.
                CVideoEffects copy;
                copy.Assign(chosen);
                copy.AddToPLEVideoEffects(o);
                o->ple_Flags |= PLE_REDRAW;
            }
    CreateUndoProjekt(p);
}

} // namespace

bool IsVideoEffectFileName(const char* path)
{
    return path && (HasExtension(path, ".IFX") || HasExtension(path, ".CFX"));
}

bool IsAudioEffectFileName(const char* path)
{
    return path && (HasExtension(path, ".AFX") || HasExtension(path, ".3FX"));
}

// Clips the object's range at the end of the previous entry and the start of the next one, then
// takes the middle. An object from 1000 to 5000 whose neighbours end at 2000 and start at 4000
// gives 2000 + (4000 - 2000) / 2 = 3000. The object must not be null.
int32_t EffectDropPosition(const PlayListEntry* o)
{
    int32_t from = o->ple_StartZeit, to = o->ple_EndZeit;
    if (const PlayListEntry* before = PrevEntry(const_cast<PlayListEntry*>(o)))
        from = std::max(from, before->ple_EndZeit);
    if (const PlayListEntry* after = NextEntry(const_cast<PlayListEntry*>(o)))
        to = std::min(to, after->ple_StartZeit);
    return from + (to - from) / 2;
}

int ApplyEffectFileToSelection(const char* path, bool ask)
{
    const EffectKind kind = KindOfFile(path);
    ProjektInfo* p = CurrentArrangement();
    if (kind == EffectKind::None || !FileExists(path) || !p)
        return 0;
    std::vector<std::pair<int32_t, PlayListEntry*>> candidates;
    int32_t trackIndex = 0;
    for (SampleInfo* t : TracksOf(p)) {
        for (PlayListEntry* o : ObjectsOf(t))
            if ((o->ple_Flags & PLE_SELECTED) && TakesEffect(o, kind))
                candidates.emplace_back(trackIndex, o);
        // Counts tracks without candidates too, because the index is later passed on as the
        // track's place in the arrangement.
        ++trackIndex;
    }
    // With fewer than two candidates the question is not shown and the file is left to the caller.
    if (candidates.size() < 2)
        return 0;
    if (ask) {
        const std::string selected = LoadResString(4266), current = LoadResString(4267);
        char text[1024];
        std::snprintf(text, sizeof text, LoadResString(8243), selected.c_str(), current.c_str());
        if (AskYesNoRemembered("HandleMultiselectionDialogForDragDrop", text, 4266, 4267, false) != 1)
            return 0;
    }
    // Positions first: an import may change the objects' neighbours.
    std::vector<std::pair<int32_t, int32_t>> drops;
    for (const auto& [track, o] : candidates)
        drops.emplace_back(track, EffectDropPosition(o));
    for (const auto& [track, position] : drops)
        AddFileToArrangement(path, path, track, position, p, 2, 1, 0, 0x4021, -1);
    UpdateAndNotify(p);
    GetExplorerServices().RefreshExplorerUsedFiles();
    return 1;
}

// Asks before applying to the whole selection; the object at the drop point only decides whether
// the selection is meant.
int DropEffectFileOnObject(const char* path, int32_t position, int32_t trackIndex)
{
    const EffectKind kind = KindOfFile(path);
    ProjektInfo* p = CurrentArrangement();
    if (kind == EffectKind::None || !FileExists(path) || !p)
        return 0;
    PlayListEntry* o = FindObjectForEffectDrop(p, position, trackIndex, nullptr, 0);
    if (!o || !(o->ple_Flags & PLE_SELECTED) || !TakesEffect(o, kind))
        return 0;
    return ApplyEffectFileToSelection(path, true);
}

void CopyObjectEffects(PlayListEntry* o)
{
    if (!o || !(MediaOf(o) & MF_VISUAL_MASK))
        return;
    auto chosen = std::make_unique<CVideoEffects>();
    // When the user cancels the choice, the previous clipboard stays in place.
    if (ChooseEffects(o, chosen.get()))
        SetClipboard(std::move(chosen));
}

void PasteObjectEffects(ProjektInfo* p)
{
    const CVideoEffects* clipboard = Clipboard();
    if (!p || !clipboard)
        return;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if ((o->ple_Flags & PLE_SELECTED) && (MediaOf(o) & MF_VISUAL_MASK)) {
                CVideoEffects copy;
                copy.Assign(*clipboard);
                copy.AddToPLEVideoEffects(o);
                o->ple_Flags |= PLE_REDRAW;
            }
    UpdateAndNotify(p);
}

void ApplyEffectsToAll(ProjektInfo* p)
{
    ApplyChosenEffects(p, [](SampleInfo*, PlayListEntry*) { return true; });
}

void ApplyEffectsToFollowing(ProjektInfo* p)
{
    PlayListEntry* current = p ? GetCurrentOrFirstSelectedObject(p) : nullptr;
    ApplyChosenEffects(p, [&](SampleInfo*, PlayListEntry* o) {
        // Walks the entries behind the current object until it meets o. The current object itself
        // is not matched, so its own effects are not added to it a second time.
        for (PlayListEntry* x = NextEntry(current); x; x = NextEntry(x))
            if (x == o)
                return true;
        return false;
    });
}

bool HasEffectClipboard() { return Clipboard() != nullptr; }
void ClearEffectClipboard() { SetClipboard(nullptr); }
void DestroyEffectClipboard(void* set) { delete static_cast<CVideoEffects*>(set); }
