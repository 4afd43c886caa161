#include "model/ObjectCopy.h"

#include "core/List.h"
#include "model/PlayListEntry.h"
#include "model/Sample.h"
#include "model/TrackOperations.h"

namespace {
const char* const OBJCOPY = "ObjCopy";
} // namespace

PlayListEntry* CopyObjectIntoTrack(SampleInfo* track, const PlayListEntry* source, PlayListEntry* after, uint32_t mode)
{
    if (!track || !source)
        return nullptr;
    PlayListEntry* copy = CreatePlayListEntry(OBJCOPY, __LINE__);
    if (!copy)
        return nullptr;
    CopyPlayListEntry(copy, source, mode);
    copy->succ = copy->pred = nullptr;
    InsertNode(&track->si_PlayListEntryList, copy, after, &track->si_PlayListEntryCount);
    LockSample(copy->ple_SI);
    return copy;
}

int DuplicateObjectInPlace(SampleInfo* track, PlayListEntry* o)
{
    if (!track || !o)
        return 0;
    PlayListEntry* copy = CopyObjectIntoTrack(track, o, o, OBJECT_COPY_WHOLE);
    if (!copy)
        return 0;
    // The copy takes over the selection. Its duplicate mark is dropped as
    // well: the copy is the result of the request, and a second run over
    // the marks must not copy it again.
    copy->ple_Flags = (copy->ple_Flags & ~(PLE_AUDIO_MARK | PLE_RIPPLE_MARK)) | PLE_GROUP_MOVED | PLE_DESELECTED;
    copy->ple_ObjectNumber = FindUnusedObjectId();
    o->ple_Flags = (o->ple_Flags & ~(PLE_SELECTED | PLE_RIPPLE_MARK)) | PLE_DESELECTED;
    return 1;
}
