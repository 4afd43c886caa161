// The batch conversion command and the runs of the batch: every item through
// the export type switch, the results list and the usage statistics.
#include "export/BatchExporter.h"

#include "audio/SampleBase.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "export/ExportInterfaces.h"
#include "export/ExportTypeSwitch.h"
#include "export/ModuleHost.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "projectfiles/DiscProjectReader.h"
#include "projectfiles/ProjectReader.h"
#include "audio/ShellServices.h"
#include "model/ExplorerServices.h"
#include "audio/EditingServices.h"
#include "listeners/ExportServices.h"
#include "listeners/DiscServices.h"
#include "core/UsageCounterServices.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kFirstTrackBatchFlag = 0x20000;
constexpr uint32_t kDiscMovieLoadFlags = 0x20011;
constexpr uint32_t kMovieProjectLoadFlags = 0x11 | 0x100000;
constexpr int32_t kShutdownAsked = 3;
constexpr int32_t kResultsTimeoutBeforeShutdown = 15;

// A null project or one without a track counts as 0, so RunBatchConversion then skips the mode
// question and uses its default mode.
int32_t CountFirstTrackObjects(ProjektInfo* project)
{
    SampleInfo* track = project ? GetProjektTrackAt(project, 0) : nullptr;
    int32_t count = 0;
    for (PlayListEntry* object = track ? GetFirstTrackObject(track) : nullptr; object;
         object = GetNextTrackObject(object))
        ++count;
    return count;
}

ProjektInfo* CurrentDiscProject() { return GetDiscServices().GetCurrentDiscProject(); }

// The amount lets one call report several uses at once, as the number of exported items is.
void Count(const char* key, int32_t amount = 1)
{
    GetUsageCounterServices().CountUse(key, "EXPORT_TYPES_BATCH", 8u, amount, 1);
}

// Type 1: the range markers around the object at the item's position.
HRESULT PrepareObjectItem(SBatchConfig& item)
{
    ProjektInfo* project = item.bc_Job.ep_pProject;
    SampleInfo* track = project ? GetProjektTrackAt(project, 0) : nullptr;
    if (!track)
        return E_FAIL;
    track->si_Flags |= kFirstTrackBatchFlag;
    // Positions count from 1, as RunBatchConversion numbers the objects when it adds them: with
    // three objects the items carry 1, 2 and 3. Both walks start at the first object of the first
    // track and must keep the same order.
    int32_t position = 1;
    for (PlayListEntry* object = GetFirstTrackObject(track); object; object = GetNextTrackObject(object), ++position) {
        if (position != item.bc_lObjectIndex)
            continue;
        // Marker kind 1 goes to the object's start and kind 2 to its end; the marker range set
        // below then covers just this object.
        if (MarkerListEntry* start = FindCursorEntry(project, 1, nullptr))
            MoveCursorEntry(project, start, object->ple_StartZeit, 0, 0, nullptr);
        if (MarkerListEntry* end = FindCursorEntry(project, 2, nullptr))
            MoveCursorEntry(project, end, object->ple_EndZeit, 0, 0, nullptr);
        break;
    }
    item.bc_Job.ep_lRangeMode = EXPORT_RANGE_MARKERS;
    return S_OK;
}

// Type 3: the movie loaded in place of its placeholder, or the media file
// imported into the placeholder.
HRESULT PrepareFileItem(SBatchConfig& item)
{
    // A reference to the job's pointer, so the movie loaded below replaces the placeholder in the
    // job itself.
    ProjektInfo*& project = item.bc_Job.ep_pProject;
    // The placeholder must exist and hold no objects. A job whose project was freed after an
    // earlier run, or one that is already filled, is refused here.
    if (!project || CountObjects(project) != 0)
        return E_FAIL;
    if (!item.bc_bIsProject) {
        const bool imported = GetEditingServices().ImportFileIntoProject(item.bc_szInput, project);
        return imported ? S_OK : BATCH_IMPORT_FAILED;
    }
    // Only a placeholder owned by the batch is deleted. The pointer is cleared before the load, so
    // a failed load leaves null in the job and not the address of a deleted project.
    if (project->pi_Flags & PI_FLAG_BATCH_OWNED)
        DeleteProjekt(project);
    project = nullptr;
    // A movie inside a disc project is found by its number in the movie list; a movie project of
    // its own is loaded from the item's input path.
    if (item.bc_pDiscMovie)
        project = LoadDiscProjectMovieByIndex(item.bc_szDiscProject, item.bc_pDiscMovie->listNumber,
                                              kDiscMovieLoadFlags, DISC_LIST_MOVIES);
    else
        project = LoadRiffProjectFromPath(item.bc_szInput, kMovieProjectLoadFlags);
    if (!project)
        return E_FAIL;
    // The mark makes RunConfig delete the loaded movie once its export is done.
    project->pi_Flags |= PI_FLAG_BATCH_OWNED;
    return S_OK;
}

} // namespace

// Once a run has set m_hrResult, that result is returned in place of the dialog's answer.
// Otherwise OK gives S_OK, Cancel gives E_FAIL and any other answer BATCH_NOT_RUN.
// RunBatchConversion goes on only with S_OK.
int CBatchExporter::ShowConfigDialog()
{
    const int answer = GetExportServices().ShowConfigDialog(this);
    if (m_hrResult != BATCH_NOT_RUN)
        return m_hrResult;
    return answer == IDOK ? S_OK : answer == IDCANCEL ? E_FAIL : BATCH_NOT_RUN;
}

// Runs one item: its project is made ready by type, the forced properties are applied, the job is
// prepared for the export type and then exported. An open movie needs no preparation of its own. A
// failing step skips the later ones, and its code ends up in the item and in m_hrResult.
HRESULT CBatchExporter::RunConfig(SBatchConfig* item, int32_t index)
{
    if (!item)
        return E_POINTER;
    m_hrResult = S_OK;
    ExportParams& job = item->bc_Job;
    HRESULT result = S_OK;
    if (item->bc_lType == BATCH_OBJECT_OF_MOVIE)
        result = PrepareObjectItem(*item);
    else if (item->bc_lType == BATCH_FILE)
        result = PrepareFileItem(*item);

    if (SUCCEEDED(result) && job.ep_pProject) {
        (void)ApplyForcedProperties(item, job.ep_pProject);
        // The item's settings are handed over only after this has succeeded, and the two job flags
        // are set on the prepared job.
        result = PrepareExportParams(&job, item->bc_Encoder.enc_lExportType);
        if (SUCCEEDED(result)) {
            ApplyItemSettings(item);
            job.ep_ullFlags |= JOB_NO_PREVIEW | JOB_CONFIGURED;
            // The index counts from 1: with the fallback format the second of five items shows
            // "2/5".
            const char* format = FindStringTableText(8462);
            char progress[EXPORT_PATH_CHARS];
            std::snprintf(progress, sizeof progress, format ? format : "%d/%d", index,
                          static_cast<int>(m_Configs.size()));
            job.SetProgressText(progress);
            result = ExportByType(job.ep_pProject, item->bc_Encoder.enc_lExportType, &job);
            // The exporter reference is given up right after the export, and only when the job's
            // flags say that an exporter was given.
            if (job.ep_ullFlags & JOB_EXPORTER_GIVEN) {
                SafeRelease(job.ep_pExporter);
            }
            // Projects created or loaded by the batch end here, while the user's open movies stay
            // untouched. The pointer is cleared so that later cleanup of the item does not meet a
            // deleted project.
            if (job.ep_pProject && (job.ep_pProject->pi_Flags & PI_FLAG_BATCH_OWNED)) {
                DeleteProjekt(job.ep_pProject);
                job.ep_pProject = nullptr;
            }
        }
    }
    item->bc_hrResult = result;
    if (result != S_OK)
        m_hrResult = result;
    return result;
}

// A failed item does not stop the batch; a cancel by the user does, and the items after it are not
// run. The last executed item's result is returned, or E_FAIL when the list is empty.
HRESULT CBatchExporter::RunAll()
{
    HRESULT result = E_FAIL;
    int32_t index = 1;
    for (SBatchConfig& item : m_Configs) {
        result = RunConfig(&item, index++);
        if (result == BATCH_USER_CANCEL)
            break;
    }
    return result;
}

// Batches of fewer than two items are not counted. A batch that never started, was cancelled or
// failed adds to one counter and leaves; the breakdown by input, type and mode is made for S_OK
// alone.
void CBatchExporter::CountStatistics()
{
    if (m_nConfigs < 2)
        return;
    if (m_hrResult == BATCH_NOT_RUN) {
        Count("NofBatchRunsErrorNotStarted");
        return;
    }
    if (m_hrResult == BATCH_USER_CANCEL) {
        Count("NofBatchRunsFailUsercancel");
        return;
    }
    if (m_hrResult != S_OK) {
        Count("NofBatchRunsFailExporterror");
        return;
    }
    int32_t successes = 0, inputChanges = 0, typeChanges = 0, kindA = 0, kindB = 0, kindC = 0;
    const char* previousInput = nullptr;
    int32_t previousType = 0;
    for (const SBatchConfig& item : m_Configs) {
        successes += item.bc_hrResult == S_OK;
        // Movies of one disc project share its path here, so two of them in a row count as the
        // same input.
        const char* input = item.bc_szDiscProject[0] ? item.bc_szDiscProject : item.bc_szInput;
        // The first item counts as a change, so the sum is the number of stretches of equal
        // neighbours: inputs A, A, B give 2, A, B, A give 3, and 1 means that all items share one
        // input. The export types are counted the same way.
        inputChanges += !previousInput || std::strcmp(previousInput, input) != 0;
        typeChanges += !previousInput || previousType != item.bc_Encoder.enc_lExportType;
        previousInput = input;
        previousType = item.bc_Encoder.enc_lExportType;
        const char* dot = std::strrchr(input, '.');
        if (dot && std::strcmp(dot, ".MVM") == 0)
            ++kindA;
        else if (dot && strcasecmp(dot, ".MVM") == 0)
            ++kindB;
        else
            ++kindC;
    }
    if (inputChanges > 1 && typeChanges > 1)
        Count("NofBatchRunsInputDifferentOutputDifferent");
    if (kindA > 1)
        Count("NofBatchRunsInputZUR");
    if (kindB > 1)
        Count("NofBatchRunsInputMVP");
    if (kindC > 1)
        Count("NofBatchRunsInputMultimedia");
    if (inputChanges > 1 && typeChanges == 1)
        Count("NofBatchRunsInputDifferentOutputDifferent");
    if (kindA + kindB > 0 && typeChanges > 1)
        Count("NofBatchRunsInputMVPMVDOuttputDifferent");
    if (inputChanges == 1 && typeChanges > 1)
        Count("NofBatchRunsInputSameOutputDifferent");
    if (m_lShutdownMode != 0)
        Count("NofBatchRunsWithShutdown");
    if (successes > 0)
        Count("NofItemsSuccessfulExported", successes);
    const int32_t mode = GetMode();
    if (mode == BATCH_OBJECT_OF_MOVIE)
        Count("NofBatchRunsModeOpenVipObjects");
    else if (mode == BATCH_OPEN_MOVIE)
        Count("NofBatchRunsModeOpenVips");
    else if (mode == BATCH_FILE)
        Count("NofBatchRunsModeMultifile");
    Count("NofBatchRunsSuccessful");
}

// One usable file in the selection is enough. RunBatchConversion reads the same selection again
// when the command runs.
bool IsBatchConversionAvailable()
{
    std::vector<std::string> paths;
    GetExplorerServices().GetExplorerSelectedFilesForConversion(&paths);
    for (const std::string& path : paths)
        if (IsBatchInputFile(path.c_str()))
            return true;
    return false;
}

// Fills a batch from the open document or from the explorer's selection, lets the user configure
// it, runs it, shows the results, counts statistics and may shut down at the end. The batch lives
// on the stack, so its items go when the function returns.
void RunBatchConversion(bool fromDocument, ProjektInfo* project)
{
    if (fromDocument && !project)
        return;
    HRESULT local = BATCH_NOT_RUN;
    int followUp = 0;
    CBatchExporter batch;
    ProjektInfo* disc = CurrentDiscProject();
    // The disc project's change count is noted here and put back after the run, so that the batch
    // does not leave the project marked as changed.
    const int32_t changes = disc ? GetProjektChangeCount(disc) : 0;

    bool goOn = false;
    if (fromDocument) {
        // Mode 1 adds one item per object of the first track, mode 2 one per open movie. The user
        // is asked only when a single movie has a view and its first track holds at least two
        // objects; the answer 0 ends the command.
        int mode = 2;
        if (CountVIPsWithView() == 1 && CountFirstTrackObjects(project) >= 2) {
            mode = CheckBatchExportMode();
            if (mode == 0)
                return;
        }
        // The results are OR-ed together. A failure code has the sign bit set, so a single failed
        // AddInput turns the sum negative and the command ends before the dialog.
        HRESULT added = S_OK;
        if (mode == 1) {
            SampleInfo* track = GetProjektTrackAt(project, 0);
            if (track)
                track->si_Flags |= kFirstTrackBatchFlag;
            int32_t number = 1;
            for (PlayListEntry* object = track ? GetFirstTrackObject(track) : nullptr; object;
                 object = GetNextTrackObject(object))
                added |= batch.AddInput(BATCH_OBJECT_OF_MOVIE, project->pi_FileName, nullptr, nullptr, nullptr,
                                        BATCH_DEFAULT_EXPORT_TYPE, project, number++, nullptr);
        } else if (SampleBase) {
            // A node without a successor ends the walk and is not taken for a project.
            for (ListNode* node = SampleBase->sb_PLProjektList.head; node && node->succ; node = node->succ) {
                auto* movie = static_cast<ProjektInfo*>(node);
                // Projects without a view are not offered as open movies.
                if (HasProjektView(movie))
                    added |= batch.AddInput(BATCH_OPEN_MOVIE, movie->pi_FileName, nullptr, nullptr, nullptr,
                                            BATCH_DEFAULT_EXPORT_TYPE, movie, -1, nullptr);
            }
        }
        goOn = added >= 0;
    } else {
        std::vector<std::string> paths;
        GetExplorerServices().GetExplorerSelectedFilesForConversion(&paths);
        // With nothing selected the dialog still opens, on an empty batch.
        if (paths.empty()) {
            ShowMessageId(8411, MB_OK);
            goOn = true;
        }
        HRESULT last = S_OK;
        bool anyAdded = false;
        for (const std::string& path : paths) {
            last = batch.AddInput(BATCH_FILE, path.c_str(), nullptr, nullptr, nullptr, BATCH_DEFAULT_EXPORT_TYPE,
                                  nullptr, -1, nullptr);
            // Unlike the document branch, one file that can't be added does not end the command as
            // long as another one was added.
            anyAdded |= last == S_OK;
        }
        goOn = goOn || last >= 0 || anyAdded;
    }
    if (!goOn)
        return;

    if (batch.ShowConfigDialog() == S_OK) {
        (void)batch.RunAll();
        local = batch.m_hrResult;
        // 1 stands for a shutdown after full success, 2 for one after any other outcome; a
        // cancelled batch gets neither.
        if (local != BATCH_USER_CANCEL && batch.m_lShutdownMode == kShutdownAsked)
            followUp = local == S_OK ? 1 : 2;
        std::vector<std::string> lines;
        for (const SBatchConfig& item : batch.Configs())
            lines.push_back(batch.FormatConfigLine(&item, true, true));
        // A timeout is passed only when a shutdown is to follow, else 0.
        GetExportServices().ShowResultsList(lines, followUp ? kResultsTimeoutBeforeShutdown : 0);
    }
    if (disc && GetProjektChangeCount(disc) != changes)
        SetProjektChangeCount(disc, changes);
    // This also counts a batch whose dialog was cancelled: m_hrResult is then still BATCH_NOT_RUN.
    batch.CountStatistics();
    // The shutdown comes last, after the results were shown and the statistics counted.
    if (local != BATCH_USER_CANCEL && ((followUp == 1 && local >= 0) || (followUp == 2 && local < 0)))
        GetShellServices().RunAutoShutdown();
}
