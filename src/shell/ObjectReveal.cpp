#include "shell/ObjectReveal.h"

#include "model/records/ModelRecords.h"
#include "listeners/ViewServices.h"
#include "listeners/VideoServices.h"
#include "listeners/TvRecorderServices.h"

bool IsEpgDialogOpen() { return GetTvRecorderServices().IsEpgDialogWindowOpen(); }

void ShowObjectStartFrame(PlayListEntry* object)
{
    if (object)
        GetVideoServices().DrawObjectVideoFrame(object, object->ple_StartZeit, kDrawFrameAtPosition);
}

void ScrollViewToObject(ProjektInfo* project, PlayListEntry* object)
{
    if (project && object)
        GetViewServices().ScrollViewToPosition(project, object->ple_StartZeit, kScrollAlignCentre);
}
