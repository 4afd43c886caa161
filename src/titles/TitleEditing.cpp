#include "titles/TitleEditing.h"

#include "core/SettingsServices.h"
#include "audio/SampleBase.h"
#include "editing/WaveProjektObjects.h"
#include "listeners/ModelServices.h"
#include "listeners/ViewServices.h"
#include "model/ObjectExtras.h"
#include "model/ObjectMoves.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "titles/TitleText.h"

namespace {

uint32_t TitleFlags(const PlayListEntry* object)
{
    const TitleData* t = IsTitleObject(object) ? GetTitleData(object) : nullptr;
    return t ? t->td_Flags : 0;
}

} // namespace

PlayListEntry* FindEditedTitleObject(ProjektInfo* project, PlayListEntry* object)
{
    if (!project || !object)
        return nullptr;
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
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (TitleFlags(o))
                GetTitleData(o)->td_Flags &= ~(TD_BEING_EDITED | TD_NOT_CONFIRMED);
}

void UpdateTitleObjectBitmap(PlayListEntry** object, ProjektInfo* project, bool keepObject)
{
    if (!object || !IsTitleObject(*object))
        return;
    if (!keepObject)
        if (PlayListEntry* edited = FindEditedTitleObject(project, *object))
            *object = edited;
    PlayListEntry* title = *object;
    if (!GetTitleData(title))
        return;
    ClearTitleEditMarks(project);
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
