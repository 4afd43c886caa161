/*
 * Keeps the in and out points of previewed projects and carries out the commands that set, visit,
 * play, save or insert the range between them. Points live in a map by project, with a second copy
 * by file path, so that a file loaded again gets its points back. The commands first have an armed
 * file loaded and then work on the monitor's project, reaching engine and monitor through the
 * shuttle environment. Taking a range translates it to positions in the source file, hands it on
 * and arms the preview again. A multi-step insert into the mix keeps its target and position in
 * one shared run.
 */
#include "transport/PreviewTakes.h"

#include "transport/PreviewStates.h"
#include "transport/ShuttleHandler.h"

#include "audio/Playback.h"
#include "core/PathNames.h"
#include "editing/InsertModes.h"
#include "editing/RecordingTakes.h"
#include "listeners/MixerServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/ViewServices.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "core/Rounding.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "platform/user/Input.h"
#include "platform/user/UserTypes.h"

#include <algorithm>
#include <list>
#include <strings.h>
#include <unordered_map>
#include <utility>

namespace {

struct InOutCacheEntry {
    std::string path;
    int32_t in = 0;
    int32_t out = 0;
    int32_t third = 0;
};

// Ordered by the last store, oldest first. No size limit is kept, so the list grows until
// ClearInOutPointCache.
std::list<InOutCacheEntry>& Cache()
{
    static std::list<InOutCacheEntry> cache;
    return cache;
}

struct PreviewPoints {
    int32_t in = 0;
    int32_t out = -1; // -1: the project's length
    int32_t position = 0;
    int32_t aux = 0;
};

// Keyed by the project's address: an entry must go with its project through ForgetPreviewPoints,
// or a later project at the same address would inherit its points.
std::unordered_map<const ProjektInfo*, PreviewPoints>& Points()
{
    static std::unordered_map<const ProjektInfo*, PreviewPoints> points;
    return points;
}

// The whole path compares, ignoring case: two long paths that differ only
// near their ends are two files.
std::list<InOutCacheEntry>::iterator FindEntry(const char* path)
{
    // The path must not be null; both callers test it first.
    return std::find_if(Cache().begin(), Cache().end(),
                        [path](const InOutCacheEntry& e) { return strcasecmp(e.path.c_str(), path) == 0; });
}

// True for the running states, false for armed and paused ones, whose position is the play cursor.
// The bare RUN class value is a target, not a state, and is left out.
bool EnginePlays(uint32_t state)
{
    return state == PREVIEW_STATE_ARRANGER_PLAYBACK || state == PREVIEW_STATE_PREVIEW_MONITOR_RUNNING ||
           (PreviewClass(state) == PREVIEW_STATECLASS_RUN && state != PREVIEW_STATECLASS_RUN);
}

// The prelude of every take command: the preview project, or null when no
// preview runs in the monitor.
ProjektInfo* PreviewProject()
{
    const ShuttleEnvironment& env = GetShuttleEnvironment();
    // An armed file has no project loaded yet, so it is resolved before the state is tested. The
    // mask then passes everything but PREVIEW_STATE_NONE, and the monitor's project may still be
    // null.
    env.resolvePendingPreview();
    if (!(env.previewState() & 0x140002u))
        return nullptr;
    return env.monitorProject();
}

int32_t CurrentPosition(ProjektInfo* project)
{
    const ShuttleEnvironment& env = GetShuttleEnvironment();
    return EnginePlays(env.previewState()) ? env.enginePosition(project) : env.playCursor(project);
}

void StoreCurrentPoints(ProjektInfo* project)
{
    const int32_t in = GetPreviewInPoint(project), out = GetPreviewOutPoint(project), third = 0;
    if (const char* file = GetCurrentPreviewFile())
        StoreInOutPointCacheEntry(file, &in, &out, &third);
}

bool GoToPoint(int32_t position)
{
    ProjektInfo* project = PreviewProject();
    if (!project)
        return false;
    // The position is noted for either kind of project. Only a VIP project also has its play
    // cursor moved; others just get the picture at that position.
    SetProjektPreviewPosition(project, position);
    const ShuttleEnvironment& env = GetShuttleEnvironment();
    if (project->pi_Kind == PROJEKT_KIND_VIP) {
        env.setPlayCursor(project, position);
        env.drawVideo(project, position, -1);
    } else {
        env.showPreviewPicture(project, position);
    }
    return true;
}

// Saves or inserts the preview's range, then arms the preview again with
// the cursor where it was.
template <class Action>
bool TakeRange(Action action)
{
    ProjektInfo* project = PreviewProject();
    if (!project)
        return false;
    CTransportShuttleButtons& handler = GetShuttleButtons();
    const double position = handler.CanShuttle() ? handler.GetStartPosition() : 0;
    TakeRecording record;
    // A range that cannot be filled in returns before the preview is touched. After this point
    // true is returned whatever the action achieved.
    if (!FillPreviewTakeRecord(&record, project))
        return false;
    action(project, record);
    const ShuttleEnvironment& env = GetShuttleEnvironment();
    env.requestPreviewState(PREVIEW_STATE_PREVIEW_PENDING);
    env.resolvePendingPreview();
    // Asked again because the preview has been armed and loaded anew since the position was read.
    // The shuttle is restarted, located with speed and offset at 0, given its speed back and
    // stopped.
    if (handler.CanShuttle()) {
        handler.EndCurrentAction();
        if (handler.Start(nullptr, 0)) {
            const double saved = handler.GetSpeed();
            handler.SetSpeed(0);
            handler.SetOffset(0);
            handler.Locate(position);
            handler.SetSpeed(saved);
            handler.Stop();
        }
    }
    return true;
}

uint32_t ModifierMask()
{
    const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    // Shift is 1, Ctrl 2 and Alt 4, so Ctrl with Alt gives 6.
    return (down(VK_SHIFT) ? 1u : 0u) | (down(VK_CONTROL) ? 2u : 0u) | (down(VK_MENU) ? 4u : 0u);
}

// The first object of the target's first track that starts at or after the position.
PlayListEntry* FollowingObject(ProjektInfo* target, int32_t position)
{
    SampleInfo* track = FirstEntry<SampleInfo>(&target->pi_SampleInfoList);
    for (PlayListEntry* o = track ? FirstEntry<PlayListEntry>(&track->si_PlayListEntryList) : nullptr; o;
         o = NextEntry(o))
        if (o->ple_StartZeit >= position)
            return o;
    return nullptr;
}

} // namespace

PreviewInsertRun& GetPreviewInsertRun()
{
    static PreviewInsertRun run;
    return run;
}

// The monitor is told only when a run was active, so a second call posts nothing and merely resets
// the run again.
void EndPreviewInsert()
{
    PreviewInsertRun& run = GetPreviewInsertRun();
    if (run.target)
        if (HWND monitor = GetMonitorServices().GetVideoMonitorWindow(nullptr))
            ::PostMessage(monitor, WM_COMMAND, ID_PREVIEW_INSERT_ENDED, 0);
    run = PreviewInsertRun{};
}

// True keeps InsertTakeIntoArrangement from its ordinary insert, false lets it go ahead. A run
// whose target is missing, lacks flag 0x200 or is no longer the mixer's project is ended here.
// When no adder can be created, true is returned and the run stays.
bool InsertPreviewRangeIntoMix(const AddFileInfo& range)
{
    PreviewInsertRun& run = GetPreviewInsertRun();
    ProjektInfo* target = run.target;
    if (!target || !(target->pi_Flags & 0x200) || target != GetMixerServices().GetMixerProject()) {
        EndPreviewInsert();
        return false;
    }
    IAddFileToArrangement* adder = nullptr;
    if (FAILED(CreateAddFileToArrangement(CLSID_AddFileInsert, &adder)) || !adder)
        return true;
    const bool storyboard = (GetViewServices().GetDrawModeFlags(std::clamp(target->pi_DrawMode, 0, 3)) & 0x100) != 0;
    const uint32_t flags = ModifierMask() | (storyboard ? 0x480u : 0x400u);
    bool done = false;
    CVirtClip clip;
    // The range is first loaded into a separate clip; only if that works, has a length and an
    // object follows the position is it added to the target.
    if (SUCCEEDED(clip.AddFile(range, run.position, 0, flags | 0x100))) {
        PlayListEntry* following = FollowingObject(target, run.position);
        if (following && clip.Length() > 0) {
            AddFileInfo fitted = range;
            // With the position at 44100 and the next object at 88200 there is room for 44100: a
            // range of 60000 is cut to 44100 and ends the run, one of 30000 fits whole and moves
            // the position to 74100.
            const int32_t room = following->ple_StartZeit - run.position;
            const int32_t length = range.End - range.Start;
            const bool shortened = room < length;
            if (shortened)
                fitted.End = fitted.Start + room;
            adder->Add(fitted, target, run.position, 0, flags);
            // Must come before EndPreviewInsert, which resets the run; afterwards it would leave
            // an old position in the fresh one. On a storyboard the step of 1 makes the next
            // search pass over an object starting at the old position.
            run.position += storyboard ? 1 : std::min(room, length);
            if (shortened)
                EndPreviewInsert();
            done = true;
        }
    }
    clip.Close();
    adder->Release();
    return done;
}

// Null outputs are skipped, and on a miss none of them is written.
bool FindInOutPointCacheEntry(const char* path, int32_t* in, int32_t* out, int32_t* third)
{
    if (!path)
        return false;
    const auto found = FindEntry(path);
    if (found == Cache().end())
        return false;
    if (in)
        *in = found->in;
    if (out)
        *out = found->out;
    if (third)
        *third = found->third;
    return true;
}

// A null value keeps what the entry had, or 0 in a new one: storing only out 800 over in 100 and
// out 900 leaves 100 and 800. The entry moves to the end of the list.
void StoreInOutPointCacheEntry(const char* path, const int32_t* in, const int32_t* out, const int32_t* third)
{
    if (!path)
        return;
    InOutCacheEntry entry{path};
    if (const auto found = FindEntry(path); found != Cache().end()) {
        entry = *found;
        Cache().erase(found);
    }
    if (in)
        entry.in = *in;
    if (out)
        entry.out = *out;
    if (third)
        entry.third = *third;
    Cache().push_back(std::move(entry));
}

void ClearInOutPointCache() { Cache().clear(); }

size_t GetInOutPointCacheSize() { return Cache().size(); }

int32_t GetPreviewInPoint(const ProjektInfo* project)
{
    const auto found = Points().find(project);
    return found == Points().end() ? 0 : found->second.in;
}

// Without a stored out point the project's length counts, and 0 when there is no project.
int32_t GetPreviewOutPoint(const ProjektInfo* project)
{
    const auto found = Points().find(project);
    if (found != Points().end() && found->second.out >= 0)
        return found->second.out;
    return project ? project->pi_Size : 0;
}

// Points lie on the project's video frames.
int32_t FramePoint(ProjektInfo* project, int32_t position)
{
    // The lower bound also keeps a stored out point from turning negative, which would read as not
    // set.
    return std::max(0, SnapToVideoFrame(project, position, ROUND_NEAREST));
}

int32_t SetPreviewInPoint(ProjektInfo* project, int32_t position)
{
    const int32_t old = GetPreviewInPoint(project);
    Points()[project].in = FramePoint(project, position);
    return old;
}

int32_t SetPreviewOutPoint(ProjektInfo* project, int32_t position)
{
    const int32_t old = GetPreviewOutPoint(project);
    Points()[project].out = FramePoint(project, position);
    return old;
}

int32_t GetProjektPreviewPosition(const ProjektInfo* project)
{
    const auto found = Points().find(project);
    return found == Points().end() ? 0 : found->second.position;
}

void SetProjektPreviewPosition(ProjektInfo* project, int32_t position) { Points()[project].position = position; }

void SetPreviewAuxValue(ProjektInfo* project, int32_t value) { Points()[project].aux = value; }

int32_t GetPreviewAuxValue(const ProjektInfo* project)
{
    const auto found = Points().find(project);
    return found == Points().end() ? 0 : found->second.aux;
}

void ForgetPreviewPoints(const ProjektInfo* project) { Points().erase(project); }

// The points go through the setters and are snapped to the frames of the project now in the
// monitor. False when there is no such project or nothing is cached for the path.
bool ApplyCachedPreviewPoints(const char* path, bool jump)
{
    int32_t in = 0, out = 0;
    ProjektInfo* project = GetShuttleEnvironment().monitorProject();
    if (!project || !FindInOutPointCacheEntry(path, &in, &out, nullptr))
        return false;
    SetPreviewInPoint(project, in);
    SetPreviewOutPoint(project, out);
    if (jump)
        GetShuttleEnvironment().setPlayCursor(project, in);
    return true;
}

// Swaps crossed points: in 5000 with out 2000 becomes in 2000 and out 5000. An out point not set
// counts as the project's length.
void NormalizePreviewInOut(ProjektInfo* project)
{
    const int32_t in = GetPreviewInPoint(project), out = GetPreviewOutPoint(project);
    if (out < in) {
        SetPreviewInPoint(project, out);
        SetPreviewOutPoint(project, in);
    }
}

bool SetPreviewInPointHere()
{
    ProjektInfo* project = PreviewProject();
    if (!project)
        return false;
    // The points are put in order before they are stored, so the cache receives an ordered pair
    // even when the new in point lies behind the out point.
    SetPreviewInPoint(project, CurrentPosition(project));
    NormalizePreviewInOut(project);
    StoreCurrentPoints(project);
    return true;
}

bool SetPreviewOutPointHere()
{
    ProjektInfo* project = PreviewProject();
    if (!project)
        return false;
    SetPreviewOutPoint(project, CurrentPosition(project));
    NormalizePreviewInOut(project);
    StoreCurrentPoints(project);
    return true;
}

bool GoToPreviewInPoint()
{
    ProjektInfo* project = PreviewProject();
    return project && GoToPoint(GetPreviewInPoint(project));
}

bool GoToPreviewOutPoint()
{
    ProjektInfo* project = PreviewProject();
    return project && GoToPoint(GetPreviewOutPoint(project));
}

bool PlayPreviewInOutRange()
{
    ProjektInfo* project = PreviewProject();
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP)
        return false;
    const int32_t in = GetPreviewInPoint(project), out = GetPreviewOutPoint(project);
    GetViewServices().SetStartAndEndMarkers(project, in, out);
    // The range is written before the call below, which plays what is marked in the project.
    project->RangeInfo.ri_Left = in;
    project->RangeInfo.ri_Right = out;
    PlayMarkedRange(project);
    return true;
}

// Only a question, so an armed file is not loaded; being armed is enough, because the take command
// loads it.
bool CanTakePreviewRange()
{
    const ShuttleEnvironment& env = GetShuttleEnvironment();
    const uint32_t state = env.previewState();
    return state == PREVIEW_STATE_PREVIEW_PENDING || ((state & 0x140002u) && env.monitorProject());
}

bool FillPreviewTakeRecord(TakeRecording* record, ProjektInfo* project)
{
    if (!record || !project)
        return false;
    InitTakeRecord(record, project);
    record->source = project;
    record->start = GetPreviewInPoint(project);
    record->end = GetPreviewOutPoint(project);
    if (project->pi_Kind == PROJEKT_KIND_VIP) {
        PlayListEntry* video = FindFirstVideoObject(project);
        if (!video || !video->ple_PI)
            return false;
        // Turns arrangement positions into source positions: an object at 10000 that begins with
        // source sample 50000 gives an offset of 40000, so an in point of 12000 becomes 52000.
        // Only the first video object is considered.
        const int32_t offset = video->ple_StartSample - video->ple_StartZeit;
        record->source = video->ple_PI;
        record->start += offset;
        record->end += offset;
    }
    return true;
}

// True tells that a range was found and handed on; the outcome of the saving itself is not
// reported.
bool SaveTake(const char* folder)
{
    return TakeRange(
        [folder](ProjektInfo* project, const TakeRecording& record) { ::SaveTake(project, record, folder); });
}

bool InsertTakeIntoArrangement()
{
    return TakeRange([](ProjektInfo*, const TakeRecording& record) {
        if (!record.source)
            return;
        AddFileInfo range;
        range.FileName = JoinPathString(record.source->pi_DirName, record.source->pi_FileName);
        range.Start = record.start;
        range.End = record.end;
        // A running insert into the mix has the first claim on the range; the arranger's own
        // insert follows only when it declines.
        if (InsertPreviewRangeIntoMix(range))
            return;
        if (IAddFileToArrangement* adder = GetArrangerInsertImplementation())
            adder->Add(range, ModifierMask());
    });
}
