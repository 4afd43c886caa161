/*
 * Writes RIFF files of the form QOWA for the selected objects, for one object with its effects, or
 * for the master effects. The group writer collects the selected objects, puts them under one
 * group id and then writes header, subject, group block, media list and objects in that order. The
 * single-object writer hands a grouped object over to it by way of the selection flags, unless the
 * kind is CK_SIFX. Inside a form the error code of a chunk is carried along, so later steps are
 * skipped. The entry points that take only a path create the file, run one of these writers and
 * close it.
 */
#include "projectfiles/EffectFiles.h"

#include "core/File.h"
#include "core/Logger.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ObjectGroups.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "audio/ShellServices.h"

#include <algorithm>
#include <climits>

namespace {

constexpr FOURCC CK_ISBJ = mmioFOURCC('I', 'S', 'B', 'J');

struct PlacedObject {
    SampleInfo* track;
    PlayListEntry* object;
};

// The result runs in track order, and in list order within a track. WriteGroupBlock relies on this
// when it takes the track range from the first and last entry.
std::vector<PlacedObject> SelectedObjects(ProjektInfo* project)
{
    std::vector<PlacedObject> selected;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (o->ple_Flags & PLE_SELECTED)
                selected.push_back({track, o});
    return selected;
}

// The list must not be empty: front() and back() are read, and the time range starts out inverted
// until an object narrows it.
MMRESULT WriteGroupBlock(HMMIO file, const std::vector<PlacedObject>& objects, int32_t groupId)
{
    int32_t earliest = INT32_MAX, latest = INT32_MIN;
    for (const PlacedObject& p : objects) {
        earliest = std::min(earliest, p.object->ple_StartZeit);
        latest = std::max(latest, p.object->ple_EndZeit);
    }
    const int32_t first = objects.front().track->si_TrackNumber;
    // Objects on tracks 2 and 4 give 2 and 3 as the first two words: the first track and the
    // number of tracks spanned, with track 3 counted even if it holds no selected object.
    const int32_t words[5] = {first, objects.back().track->si_TrackNumber - first + 1, earliest, latest, groupId};
    return WriteChunk(file, CK_SCOI, words, sizeof words);
}

} // namespace

MMRESULT SavePhysicalFilesForObjects(const std::vector<PlayListEntry*>& objects, const char*, HMMIO file)
{
    return InListChunk(file, LIST_PHYS, [&]() -> MMRESULT {
        for (size_t i = 0; i < objects.size(); ++i) {
            ProjektInfo* media = objects[i] ? objects[i]->ple_PI : nullptr;
            if (!media || (media->pi_MediaFlags & MF_MIDI))
                continue;
            if (media->pi_MediaFlags & MF_FILE)
                media->pi_Flags |= PI_FLAG_KEEP_FILES;
            PhysicalFileRecord record;
            FillPhysicalFileRecord(media, 0, &record);
            uint8_t bytes[PHYSICAL_FILE_RECORD_SIZE];
            EncodePhysicalFileRecord(record, bytes);
            // The index is the position in the object array. When two objects share a media
            // project, two records are written and the later index stays in the project.
            media->pi_MediaFileIndex = static_cast<int32_t>(i);
            if (MMRESULT rc = WriteChunk(file, CK_FILE, bytes, sizeof bytes))
                return rc;
        }
        return MMSYSERR_NOERROR;
    });
}

bool SaveSelectedObjectsAsFile(ProjektInfo* project, const char* path, HMMIO file, FOURCC headerId, uint32_t saveFlags,
                               const char* subject)
{
    if (!project || !file)
        return false;
    const std::vector<PlacedObject> selected = SelectedObjects(project);
    // This test also keeps the empty list away from WriteGroupBlock.
    if (selected.empty())
        return false;
    std::vector<PlayListEntry*> objects;
    for (const PlacedObject& p : selected)
        objects.push_back(p.object);
    // Grouping changes the objects themselves, before anything is written, and the leader mark
    // read in the loop below depends on it.
    const int32_t groupId = GroupObjects(objects.data(), static_cast<int32_t>(objects.size()),
                                         FindCurrentObject(project, nullptr));
    if (groupId == 0)
        return false;
    const MMRESULT rc = InRiffForm(file, FORM_QOWA, [&]() -> MMRESULT {
        MMRESULT r = WriteFileProjectInfoChunk(file, project, headerId);
        if (!r)
            r = WriteStringChunk(file, CK_ISBJ, subject);
        if (!r)
            r = WriteGroupBlock(file, selected, groupId);
        // The media list comes before the objects because it sets pi_MediaFileIndex in their media
        // projects, so the indexes are in place when the objects are written.
        if (!r)
            r = SavePhysicalFilesForObjects(objects, path, file);
        for (const PlacedObject& p : selected) {
            // Only the group leader can carry SAVE_DROP_MIX_MODES; the bit is masked out for the
            // other objects of the group.
            const uint32_t flags = p.object->ple_ObjectGroupLeader == 1 ? saveFlags : saveFlags & ~SAVE_DROP_MIX_MODES;
            if (!r)
                r = SaveObjectInFile(project, p.track, p.object, path, file, flags);
        }
        return r;
    });
    if (rc)
        GetMmioErrorText(rc);
    return rc == MMSYSERR_NOERROR;
}

bool SaveObjectEffectsToFile(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, const char* path,
                             HMMIO file, FOURCC kindId, uint32_t objectFlags, const char* subject)
{
    if (!project || !track || !object || !path || !file)
        return false;
    if (object->ple_ObjectGroupId != 0 && kindId != CK_SIFX) {
        // Every grouped object goes into the file; afterwards the object's own group is selected.
        const std::vector<PlayListEntry*> group = FindObjectsInGroup(project, object->ple_ObjectGroupId);
        // Ungrouped objects lose the flag here, since the writer called next takes whatever is
        // selected.
        for (SampleInfo* t : TracksOf(project))
            for (PlayListEntry* o : ObjectsOf(t))
                o->ple_Flags = o->ple_ObjectGroupId != 0 ? o->ple_Flags | PLE_SELECTED : o->ple_Flags & ~PLE_SELECTED;
        const bool ok = SaveSelectedObjectsAsFile(project, path, file, kindId, objectFlags, subject);
        for (SampleInfo* t : TracksOf(project))
            for (PlayListEntry* o : ObjectsOf(t))
                o->ple_Flags &= ~PLE_SELECTED;
        for (PlayListEntry* o : group)
            o->ple_Flags |= PLE_SELECTED;
        return ok;
    }
    const MMRESULT rc = InRiffForm(file, FORM_QOWA, [&]() -> MMRESULT {
        MMRESULT r = WriteFileProjectInfoChunk(file, project, kindId);
        if (!r)
            r = WriteStringChunk(file, CK_ISBJ, subject);
        // A failed media list is only traced: r stays zero, so the object is still written and the
        // file can count as saved.
        if (!r && SavePhysicalFilesForObjects({object}, path, file) != MMSYSERR_NOERROR)
            TracePrintf("SaveObjectEffectsToFile: media list of %s not written\n", path);
        if (!r)
            r = SaveObjectInFile(project, track, object, path, file, objectFlags | EFFECT_FILE_OBJECT_FLAG);
        return r;
    });
    if (rc)
        GetMmioErrorText(rc);
    return rc == MMSYSERR_NOERROR;
}

bool SaveMasterEffectsIntoFile(ProjektInfo* project, const char*, HMMIO file)
{
    if (!file)
        return false;
    const MMRESULT rc = InRiffForm(file, FORM_QOWA, [&]() -> MMRESULT {
        MMRESULT r = WriteChunk(file, CK_MAFX, nullptr, 0);
        // The writer is a hook that may be absent. Without it, without a project or when it
        // reports an error, the form keeps its MAFX chunk and the result is still success.
        const auto writeMaster = GetShellServices().WriteMasterAudioEffects;
        if (!r && project && writeMaster && writeMaster(file, project) != 0)
            TracePrintf("SaveMasterEffectsIntoFile: error while writing audio fx chunk\n");
        return r;
    });
    if (rc)
        GetMmioErrorText(rc);
    return rc == MMSYSERR_NOERROR;
}

namespace {

// The file created, handed to `write`, and closed again.
template <class Write>
bool WriteNewFile(const char* path, Write write)
{
    HMMIO file = path ? OpenFile(path, MMIO_CREATE | MMIO_READWRITE, true) : nullptr;
    if (!file)
        return false;
    const bool written = write(file);
    // Closed whether or not the writing succeeded; the result of `write` is what the caller gets.
    CloseFile(file);
    return written;
}

} // namespace

bool SaveMasterEffectFile(const char* path, ProjektInfo* project)
{
    // The project is tested first, so a null project creates no file.
    return project && WriteNewFile(path, [&](HMMIO file) { return SaveMasterEffectsIntoFile(project, path, file); });
}

bool SaveObjectEffectFile(const char* path, PlayListEntry* object)
{
    ProjektInfo* project = object ? FindVIPOfObject(object) : nullptr;
    // An object outside any project, or a project without tracks, ends the call before a file is
    // created.
    SampleInfo* track = project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
    // 52 is 0x34 and so contains the bit 0x4 of EFFECT_FILE_OBJECT_FLAG. The group branch of
    // SaveObjectEffectsToFile does not add that bit itself and gets it from here.
    constexpr uint32_t kEffectFileSaveFlags = 52;
    return track && WriteNewFile(path, [&](HMMIO file) {
               return SaveObjectEffectsToFile(project, track, object, path, file, CK_SAFX, kEffectFileSaveFlags,
                                              nullptr);
           });
}
