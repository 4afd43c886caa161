// What plug-ins tell the frame about the objects of one effect host record.
#include "mainframe/MainFrame.h"

#include "audio/SampleBase.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/EffectValues.h"
#include "model/records/ModelRecords.h"

namespace {

// Every object of every arrangement whose host record is the one lParam points at.
template <class Visit>
void ForObjectsOfHostRecord(LPARAM hostRecord, Visit visit)
{
    const auto* reference = reinterpret_cast<void* const*>(hostRecord);
    if (!SampleBase || !reference)
        return;
    for (ProjektInfo* project : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList)) {
        for (SampleInfo* track : TracksOf(project))
            for (PlayListEntry* object : ObjectsOf(track))
                if (object->ple_FxHostRecord && object->ple_FxHostRecord == *reference)
                    visit(project, object);
    }
}

} // namespace

LRESULT CMainFrame::OnObjectFileChanged(WPARAM, LPARAM hostRecord)
{
    VideoServices& video = GetVideoServices();
    ForObjectsOfHostRecord(hostRecord, [&](ProjektInfo*, PlayListEntry* object) {
        object->ple_Flags |= PLE_REDRAW;
        if (video.Is3DTransitionObject(object))
            video.TakeThreeDSettingsFileName(object);
    });
    if (SampleBase)
        for (ProjektInfo* project : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
            GetViewServices().RedrawDirtyTracks(project);
    return 0;
}

LRESULT CMainFrame::OnObjectPluginChanged(WPARAM, LPARAM hostRecord)
{
    ForObjectsOfHostRecord(hostRecord, [](ProjektInfo* project, PlayListEntry* object) {
        if (GetObjectSourceMediaFlags(object) & MF_EFFECT)
            GetVideoServices().EnterTransitionPreviewMode(object, project);
    });
    return 0;
}
