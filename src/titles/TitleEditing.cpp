/*
 * Keeps track of which title is being edited and finds the media whose details a title can show.
 * While a title is edited, marks in its flags identify it; ending the edit looks it up by them,
 * clears them across the whole project and, if the title is flagged for deletion, removes it and
 * creates an undo step. The information half tests objects that overlap a title in time for audio
 * texts or programme guide data, filling in an object's audio texts on first request. Helpers at
 * the top accept objects that are not titles by treating their flags as 0.
 */
#include "titles/TitleEditing.h"

#include "core/SettingsServices.h"
#include "audio/SampleBase.h"
#include "editing/ExplorerFiles.h"
#include "editing/WaveProjektObjects.h"
#include "listeners/ModelServices.h"
#include "listeners/ViewServices.h"
#include "model/ObjectExtras.h"
#include "model/ObjectMoves.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "model/ObjectAudioInfo.h"
#include "model/ProjectFileServices.h"
#include "model/Undo.h"
#include "listeners/TvRecorderServices.h"
#include "projectfiles/VideoDescription.h"
#include "titles/TitleText.h"
#include "titles/TitleValues.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

uint32_t TitleFlags(const PlayListEntry* object)
{
    const TitleData* t = IsTitleObject(object) ? GetTitleData(object) : nullptr;
    return t ? t->td_Flags : 0;
}

// The order of an object's media texts (editing/ExplorerFiles.h).
constexpr int kMediaTextAlbum = 0, kMediaTextArtist = 1, kMediaTextName = 2;
// The partner search that finds the first half of a split stereo pair.
constexpr uint32_t kSplitPairSearch = 7;
constexpr int32_t kSeriesLeader = 1; // ple_LinkMaster of the title that leads a linked series
constexpr int32_t kMaxSeriesObjects = 4096;

uint32_t MediaFlagsOf(const PlayListEntry* object) { return object->ple_SI ? object->ple_SI->si_MediaFlags : 0; }

// Under the title in time, on another track and not linked to it.
bool LiesUnderTitle(ProjektInfo* project, PlayListEntry* object, PlayListEntry* title)
{
    // Touching ends do not overlap: for a title over 100..200, an object starting at 200 is not
    // under it. LinkId 0 means unlinked, so two objects that both have 0 still qualify.
    return object != title &&
           FindTrackOfObjectInProjekt(project, object) != FindTrackOfObjectInProjekt(project, title) &&
           object->ple_StartZeit < title->ple_EndZeit && title->ple_StartZeit < object->ple_EndZeit &&
           (object->ple_LinkId == 0 || object->ple_LinkId != title->ple_LinkId);
}

} // namespace

PlayListEntry* FindEditedTitleObject(ProjektInfo* project, PlayListEntry* object)
{
    if (!project || !object)
        return nullptr;
    // Under a track layout the title track comes from the layout, so the object passed in may lie
    // on a different track from the one searched.
    const int32_t index = IsTrackLayoutType(GetSettingsServices().GetTrackLayoutType())
                              ? GetDefaultTrackForFileByLayout(project, "title.tfx")
                              : GetTrackIndexOfObject(project, object);
    SampleInfo* track = GetProjektTrackAt(project, index);
    if (!track)
        return nullptr;
    for (PlayListEntry* o : ObjectsOf(track))
        if (TitleFlags(o) & TD_BEING_EDITED)
            return o;
    return nullptr;
}

void ClearTitleEditMarks(ProjektInfo* project)
{
    if (!project)
        return;
    // Nonzero flags also prove that the object is a title with data, so the pointer needs no check
    // of its own.
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (TitleFlags(o))
                GetTitleData(o)->td_Flags &= ~(TD_BEING_EDITED | TD_NOT_CONFIRMED);
}

// On return *object may be another title than the one passed in, or null once the title was
// removed, so callers must read it again.
void UpdateTitleObjectBitmap(PlayListEntry** object, ProjektInfo* project, bool keepObject)
{
    if (!object || !IsTitleObject(*object))
        return;
    // This search relies on the TD_BEING_EDITED mark and so has to come before the marks are
    // cleared below.
    if (!keepObject)
        if (PlayListEntry* edited = FindEditedTitleObject(project, *object))
            *object = edited;
    PlayListEntry* title = *object;
    if (!GetTitleData(title))
        return;
    ClearTitleEditMarks(project);
    // A title that stays ends here, without a redraw, a change mark or an undo step.
    if (!(TitleFlags(title) & (TD_TO_DELETE | TD_TO_DELETE_TOO)))
        return;
    GetModelServices().SyncLinkedObjects(project, title);
    if (SampleInfo* track = FindTrackOfObjectInProjekt(project, title))
        RemovePlayListEntry(track, title);
    GetViewServices().RedrawArrangement(project, 0);
    *object = nullptr;
    MarkProjektChanged(project, __FILE__, __LINE__);
    (void)CreateUndoProjekt(project);
}

const ObjectAudioInfo* AudioInfoOf(PlayListEntry* object)
{
    // Existing info wins and is never rebuilt; a null object or one without audio gets what the
    // lookup gave.
    if (const ObjectAudioInfo* info = GetObjectAudioInfo(object);
        info || !object || !(MediaFlagsOf(object) & kAudioMedia))
        return info;
    ObjectAudioInfo found;
    // The object's own media texts take precedence; the source project's fields are used only
    // without them, and then the album stays empty.
    if (const char* const* texts = GetObjectMediaTexts(object)) {
        const auto text = [&](int i) { return std::string(texts[i] ? texts[i] : ""); };
        found = {text(kMediaTextName), text(kMediaTextAlbum), text(kMediaTextArtist)};
    } else if (const ProjektInfo* source = object->ple_PI) {
        found.ai_Title = source->pi_InfoName ? source->pi_InfoName : "";
        found.ai_Artist = source->pi_InfoArtist ? source->pi_InfoArtist : "";
    }
    SetObjectAudioInfo(object, found);
    return GetObjectAudioInfo(object);
}

// Not a pure query: the first call may store audio info on the object. With forTitle set, title
// must not be null.
bool HasAudioInfo(ProjektInfo* project, PlayListEntry* object, PlayListEntry* title, bool forTitle)
{
    if (!project || !object || !(MediaFlagsOf(object) & kAudioMedia) ||
        (forTitle && !LiesUnderTitle(project, object, title)))
        return false;
    const ObjectAudioInfo* info = AudioInfoOf(object);
    SampleInfo* track = FindTrackOfObjectInProjekt(project, object);
    // An object with a split-pair partner on the previous track is refused, so a stereo pair
    // answers once, through its first half.
    return info && !info->IsEmpty() && track && !FindObjectOnPrevTrack(object, track, kSplitPairSearch, -1);
}

bool HasEpgInfo(ProjektInfo* project, PlayListEntry* object, PlayListEntry* title, bool forTitle)
{
    if (!project || !object || !(MediaFlagsOf(object) & MF_VIDEO) || !object->ple_PI ||
        (forTitle && !LiesUnderTitle(project, object, title)))
        return false;
    const ProgramGuideRecord* guide = GetTvRecorderServices().GetProjektEpgInfo(object->ple_PI);
    // Its ten texts and the episode number (the first value) count.
    return guide && (guide->values[0] > 0 || std::any_of(std::begin(guide->texts), std::end(guide->texts),
                                                         [](const std::string& text) { return !text.empty(); }));
}

// The first match in track order wins, not the earliest in time, and the result does not tell
// which of the two tests it passed.
PlayListEntry* FindObjectForFileInfo(ProjektInfo* project, PlayListEntry* title)
{
    if (!project || !title)
        return nullptr;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (HasAudioInfo(project, o, title, true) || HasEpgInfo(project, o, title, true))
                return o;
    return nullptr;
}

std::vector<PlayListEntry*> LinkedTitleSeries(ProjektInfo* project, PlayListEntry* title)
{
    if (!project || !title || !title->ple_Link || title->ple_LinkMaster != kSeriesLeader)
        return {};
    // The array is allocated at full capacity for the search to fill, then cut to the count
    // returned; a negative count such as -1 becomes 0 and gives an empty series.
    std::vector<PlayListEntry*> series(kMaxSeriesObjects);
    series.resize(static_cast<size_t>(
        std::max(0, GetProjectFileServices().FindObjectsWithEffect(project, title, series.data(), kMaxSeriesObjects))));
    return series;
}
