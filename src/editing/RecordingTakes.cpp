/*
 * Saves the recorded range of a project as a take file. SaveTake settles the path, then hands
 * WriteFileReplacing a callback that runs SaveRecordingAsTake on the open file. That in turn
 * places the range in a temporary clip and passes the clip's first video object to
 * SaveObjectWithPreviewFrame.
 */
#include "editing/RecordingTakes.h"

#include "editing/EditingServices.h"
#include "editing/VirtClip.h"

#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/ProjectWriter.h"
#include "projectfiles/TakeFiles.h"

#include "audio/SampleBase.h"
#include "core/PathNames.h"
#include "model/Queries.h"
#include "listeners/MusicServices.h"

#include <string>

namespace {

// Carries the arguments through the callback's void pointer, as the lambda captures nothing. It
// holds pointers, so what they point at has to outlive the write.
struct RecordingToWrite {
    ProjektInfo* project;
    const TakeRecording* recording;
    const char* path;
};

// The source of a take: the project, or for the smart preview the source
// of its first object.
ProjektInfo* TakeSource(ProjektInfo* project)
{
    if (project && project == GetMusicServices().GetSmartPreviewProject())
        if (PlayListEntry* first = GetFirstObjectAnyTrack(project, nullptr); first && first->ple_PI)
            return first->ple_PI;
    return project;
}

} // namespace

void InitTakeRecord(TakeRecording* record, const ProjektInfo* project)
{
    if (!record)
        return;
    *record = TakeRecording{};
    record->name = "Take";
    record->colour = 0x323232;
    if (project)
        record->length = record->end = project->pi_Size;
}

int SaveRecordingAsTake(ProjektInfo* project, const TakeRecording& recording, const char* path, HMMIO file)
{
    if (!recording.source)
        return 0;
    AddFileInfo info;
    info.FileName = JoinPathString(recording.source->pi_DirName, recording.source->pi_FileName);
    info.Start = recording.start;
    info.End = recording.end;
    CVirtClip clip;
    if (FAILED(clip.AddFile(info, 0, 0, 0)))
        return 0;
    ProjektInfo* placed = clip.GetProjekt();
    PlayListEntry* object = FindFirstVideoObject(placed);
    const int written = object ? SaveObjectWithPreviewFrame(project, FindTrackOfObjectInProjekt(placed, object), object,
                                                            path, file)
                               : 0;
    // The placed project and its object are reached through the clip, so it is closed after the
    // object has been written.
    clip.Close();
    return written;
}

int SaveTake(ProjektInfo* project, const TakeRecording& recording, const char* folder)
{
    const ProjektInfo* source = TakeSource(project);
    // Null and an empty string both mean that no folder was given; SampleBase's take directory is
    // then the starting point.
    const std::string takeFolder = folder && *folder ? folder : (SampleBase ? SampleBase->ssb_TakeDirectory : "");
    std::string path;
    if (!MakeNumberedTakeName(&path, JoinPathString(takeFolder.c_str(), source ? source->pi_FileName : "").c_str()))
        return 0;
    // With a given folder no question is asked and the numbered name is final. Otherwise the user
    // may change it or cancel, which ends in 0.
    if (!(folder && *folder) && !AskTakeName(path, &path))
        return 0;
    RecordingToWrite take{project, &recording, path.c_str()};
    // Whatever the writer says, a take whose file could be made counts.
    const MMRESULT rc = WriteFileReplacing(
        path.c_str(),
        [](HMMIO file, void* context) -> MMRESULT {
            const auto* t = static_cast<const RecordingToWrite*>(context);
            (void)SaveRecordingAsTake(t->project, *t->recording, t->path, file);
            return MMSYSERR_NOERROR;
        },
        &take);
    return rc == MMSYSERR_NOERROR ? 1 : 0;
}
