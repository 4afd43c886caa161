#include "shell/ObjectReveal.h"

#include "model/records/ModelRecords.h"

bool IsEpgDialogOpen() { return Call(GetObjectRevealLinks().IsEpgDialogWindowOpen, false); }

void ShowObjectStartFrame(PlayListEntry* object)
{
    if (object)
        Call(GetObjectRevealLinks().DrawObjectVideoFrame, object, object->ple_StartZeit, kDrawFrameAtPosition);
}

void ScrollViewToObject(ProjektInfo* project, PlayListEntry* object)
{
    if (project && object)
        Call(GetObjectRevealLinks().ScrollViewToPosition, project, object->ple_StartZeit, kScrollAlignCentre);
}
