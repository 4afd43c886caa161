/*
 * Builds, rebuilds and frees the control tree that hangs on an arrangement's pi_Mixer, and hands
 * the single mixer window from one project's tree to another. A change of tracks passes through
 * MixerRefreshTracks and then MixerLoadProjectSettings, while the TrackStrip records in the map
 * carry the links across. The window handle is held by the mixer state, the console entry and the
 * shown root, so code that opens, closes or switches has to keep these in step. Closing saves the
 * position in SaveSampleBase and in the project's placement, and opening reads it back from there.
 */
#include "mixer/ProjectMixer.h"

#include "mixer/MixerControlTables.h"
#include "mixer/MixerLayout.h"
#include "mixer/MixerProjects.h"
#include "mixer/MixerScrolling.h"
#include "mixer/MixerSkinFile.h"
#include "mixer/MixerSkinFolder.h"
#include "mixer/MixerState.h"
#include "mixer/MixerStrips.h"
#include "mixer/MixerWindow.h"
#include "mixer/MixerWindowEntry.h"
#include "mixer/MixerWorkArea.h"
#include "mixer/NSMPlacement.h"
#include "mixer/NSMValue.h"

#include "core/MainFrameServices.h"
#include "core/TextFormat.h"
#include "core/UsageCounterServices.h"
#include "model/records/ModelRecords.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "shell/SaveSampleBase.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

constexpr uint32_t kSkinRead = 0x20;
constexpr uint32_t kRootViewBits = 0x100;
constexpr int32_t kRootBackgroundParts = 4;
constexpr POINT kRootPosition{10, 10};
constexpr int32_t kTitleBarRoom = 25;
// The rows collapsed, in this order, while the mixer is taller than the screen.
constexpr int kCollapsedFirst[] = {9, 8, 7, 1};

// A project stands in this list from CreateProjectMixer until DeleteProjectMixer, the same span in
// which its pi_Mixer is set here. Both places have to change together.
std::vector<ProjektInfo*>& Projects()
{
    static std::vector<ProjektInfo*> projects;
    return projects;
}

// The two parts are joined as they are, so skinFolder has to end with its path separator.
std::string SkinFilePath() { return std::string(GetMixerConsoleEntry().skinFolder) + kMixerSkinFile; }

bool SkinFileExists() { return std::filesystem::is_regular_file(SkinFilePath()); }

const MixerStripRow* RowOf(int id)
{
    // The row table ends with an entry whose name is null, and an id that is not in it gives null,
    // which callers have to test.
    for (const MixerStripRow* row = GetMixerStripRows(); row->name; ++row)
        if (row->id == id)
            return row;
    return nullptr;
}

// Calls visit with index and track from 0 up to the first null track, so an arrangement without
// tracks gets no call. The visitor must not add or remove tracks, because the indexes would shift
// under the loop.
template <typename Visit>
void ForEachTrack(ProjektInfo* project, Visit visit)
{
    for (int32_t i = 0; SampleInfo* track = GetArrangementTrack(project, i); ++i)
        visit(i, track);
}

void FillRoot(ProjectMixer* mixer, ProjektInfo* project)
{
    const MixerLayout& layout = GetMixerLayout();
    NSMControl* root = &mixer->root;
    NSMInitControl(root, kControlWindow, 0, 0, layout.mixerWidth, layout.mixerHeight);
    NSMSetControlId(root, kMixerRootId, kNoTrack, 0);
    NSMWindowPart& part = root->root;
    // ownerKind says what owner points to. GetMixerGroupRecord casts owner back to a ProjektInfo
    // only for this kind, so the two belong together.
    part.ownerKind = kOwnerRootProject;
    part.owner = project;
    part.windowKey = kMixerConsoleKey;
    part.position = kRootPosition;
    part.zoomMode = 0;
    part.windowStyle = 0;
    part.backgroundMode = kRootBackgroundParts;
    part.viewBits = kRootViewBits;
    part.layoutWidth = layout.mixerWidth;
    part.layoutHeight = layout.mixerHeight;
    NSMInitBitmapList(&part.bitmaps, GetMixerConsoleEntry().skinFolder);
}

void BuildStrips(ProjektInfo* project, NSMControl* root)
{
    ForEachTrack(project, [&](int32_t i, SampleInfo* track) {
        // The track takes its position as its number before its strip is built, so after a reorder
        // track and strip get the same new index.
        track->si_TrackNumber = i;
        BuildTrackStrip(root, GetTrackStripRoot(project, track, true), i);
    });
}

// The root counts as being deleted meanwhile, so that nothing paints or
// finds the strips half freed.
void FreeStrips(NSMControl* root)
{
    // Without a strip area there is nothing to free, and the being-deleted bit is left as it was.
    NSMControl* area = NSMFindControl(root, kStripAreaId, -1, -1);
    if (!area)
        return;
    root->root.windowStyle |= kRootBeingDeleted;
    // Each strip leaves the list before it is freed, so the list never leads to a freed control.
    // The memory belongs to the TrackStrip records in the map, which stay and keep their links.
    while (ListNode* node = RemoveHeadNode(&area->strips, &area->stripCount, 0))
        NSMFreeControl(static_cast<NSMControl*>(node));
    root->root.windowStyle &= ~kRootBeingDeleted;
}

void ForgetWindow(NSMControl* root)
{
    MixerWindowEntry& console = GetMixerConsoleEntry();
    root->root.window = nullptr;
    // The console entry is cleared only while it shows this root; otherwise its handle belongs to
    // another mixer.
    if (console.root == root)
        console.window = nullptr;
}

void CloseWindow(HWND window)
{
    // SendMessage returns once WM_CLOSE has been handled, so state.window is still set during the
    // closing and is cleared only afterwards.
    if (window)
        SendMessage(window, WM_CLOSE, 0, 0);
    GetMixerState().window = nullptr;
}

} // namespace

void RememberMixerPlacement(MixerWindowEntry* entry)
{
    MixerState& state = GetMixerState();
    if (HWND window = entry->window ? entry->window : state.window) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        // rcNormalPosition is the restored rectangle, so a mixer closed while maximised or
        // minimised still leaves a usable position for PlaceNewWindow.
        if (GetWindowPlacement(window, &placement))
            SaveSampleBase.SmallMixerWindow = placement.rcNormalPosition;
    }
    if (ProjektInfo* shown = GetMixerProject()) {
        // This has to come before ForgetWindow: StoreMixerPlacement reads the window through the
        // root's handle and would skip the window part once that is null.
        StoreMixerPlacement(shown, 0);
        if (NSMControl* root = GetProjectMixerRoot(shown, kAnyMixerKey))
            ForgetWindow(root);
    }
    entry->window = nullptr;
    state.window = nullptr;
}

void ResizeMixerConsole(MixerWindowEntry*, int32_t width, int32_t height)
{
    ResizeMixerToWindow(GetMixerProject(), width, height);
}

namespace {

void SetTitle(HWND window, const ProjektInfo* project)
{
    char title[300];
    // A long file name is cut to fit the buffer, with the terminating zero kept.
    std::snprintf(title, sizeof title, "%s - %s", "Mixer", project->pi_FileName);
    SetWindowText(window, title);
}

// Rows collapse until the mixer fits the screen's height.
void CollapseToScreen(NSMControl* root)
{
    const MixerLayout& layout = GetMixerLayout();
    int32_t height = root->height;
    const int32_t available = GetSystemMetrics(SM_CYVIRTUALSCREEN) - kTitleBarRoom;
    for (const int id : kCollapsedFirst) {
        if (available >= height + kTitleBarRoom)
            break;
        const MixerStripRow* row = RowOf(id);
        // A row whose hide bit is already set is passed over, so its height is not taken off a
        // second time.
        if (!row || (root->root.viewBits & row->hideBit))
            continue;
        NSMToggleRow(root, id, kRowHide | kRowSetHideBit, -1);
        // Puts the row's toggle control at 1.0, in agreement with the row that was just hidden.
        NSMSetWindowValueById(root, row->toggleControl, -1, -1, 1.0, 0);
        // The next pass tests the reduced value. With row 9 at 60, a height of 1200 becomes 1140
        // before row 8 is considered, and bottom is kept at top plus height.
        height -= layout.rowHeights[id];
        root->height -= layout.rowHeights[id];
        root->bottom = root->top + root->height;
    }
}

void PlaceNewWindow(ProjektInfo* project, ProjectMixer* mixer, HWND window)
{
    // This is a reference into the settings, so the top computed below is stored there as well. A
    // value of -1 means that the coordinate was not set.
    RECT& remembered = SaveSampleBase.SmallMixerWindow;
    if (remembered.left == -1 && remembered.top == -1)
        if (HWND main = GetMainFrameServices().GetMainFrameHwnd()) {
            WINDOWPLACEMENT placement{};
            placement.length = sizeof placement;
            GetWindowPlacement(main, &placement);
            // Reached only when both coordinates are unset. With the main frame's normal bottom at
            // 1000 the mixer's top becomes 565, while left stays -1 and is taken as 0 further
            // down.
            remembered.top = placement.rcNormalPosition.bottom - 435;
        }
    // The order matters: collapsing changes the root's height, the layout follows it, and the
    // window is fitted before its rectangle is read for the move.
    CollapseToScreen(&mixer->root);
    LayOutMixerStrips(&mixer->root);
    FitMixerWindow(project, 0, 0, false);
    RECT rect{};
    GetWindowRect(window, &rect);
    const int32_t left = remembered.left == -1 ? 0 : remembered.left;
    const int32_t top = remembered.top == -1 ? 0 : remembered.top;
    // Moves the rectangle without changing its size. From (26, 26, 826, 626) with a remembered
    // 200, 100 the offsets are 174 and 74, which gives (200, 100, 1000, 700).
    OffsetRect(&rect, left - rect.left, top - rect.top);
    // A remembered position that is no longer visible, for example after a monitor was removed, is
    // replaced by the origin.
    if (!IsMixerRectVisible(rect))
        OffsetRect(&rect, -rect.left, -rect.top);
    SetWindowPos(window, nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

ProjectMixer* GetProjectMixer(const ProjektInfo* project)
{
    return IsArrangement(project) ? static_cast<ProjectMixer*>(project->pi_Mixer) : nullptr;
}

NSMControl* GetProjectMixerRoot(const ProjektInfo* project, int32_t key)
{
    // Other keys give null even when the project has a mixer, so a lookup through
    // NSMFindWindowControl with such a selector finds nothing.
    ProjectMixer* mixer = (key == kAnyMixerKey || key == kMixerConsoleKey) ? GetProjectMixer(project) : nullptr;
    return mixer ? &mixer->root : nullptr;
}

HWND GetMixerWindow(const ProjektInfo* project)
{
    if (!project)
        return GetMixerState().window;
    NSMControl* root = GetProjectMixerRoot(project, kAnyMixerKey);
    return root ? root->root.window : nullptr;
}

TrackStrip* GetTrackStrip(ProjektInfo* project, const SampleInfo* track, bool create)
{
    ProjectMixer* mixer = GetProjectMixer(project);
    if (!mixer || !track)
        return nullptr;
    // The track's address is the key. A TrackStrip keeps its own address until its map entry is
    // erased, so the control tree may point into it.
    if (auto found = mixer->strips.find(track); found != mixer->strips.end())
        return found->second.get();
    return create ? (mixer->strips[track] = std::make_unique<TrackStrip>()).get() : nullptr;
}

NSMControl* GetTrackStripRoot(ProjektInfo* project, const SampleInfo* track, bool create)
{
    TrackStrip* kept = GetTrackStrip(project, track, create);
    return kept ? &kept->strip : nullptr;
}

bool IsTrackStripVisible(ProjektInfo* project, const SampleInfo* track)
{
    // Looks up without creating, so asking about a track never adds a strip to the map.
    const NSMControl* strip = GetTrackStripRoot(project, track, false);
    return strip && strip->type == kControlTrackStrip && (strip->state & kStateVisible);
}

ProjektInfo* GetControlProject(const NSMControl* control)
{
    return control ? static_cast<ProjektInfo*>(NSMControlOwner(control)) : nullptr;
}

NSMControl* NSMFindWindowControl(const ProjektInfo* project, int32_t id, int32_t track, int32_t subIndex,
                                 int32_t selector)
{
    NSMControl* root = GetProjectMixerRoot(project, selector);
    return root ? NSMFindControl(root, id, track, subIndex) : nullptr;
}

NSMControl* GetMixerGroupRecord(const NSMControl* control, int32_t groupId)
{
    if (!control || !control->window || control->window->root.ownerKind != kOwnerRootProject)
        return nullptr;
    // Only the ids from head to tail are groups: 701 is searched for, while 704 gives null without
    // a search.
    if (groupId < kHeadSection || groupId > kTailSection)
        return nullptr;
    const auto* project = static_cast<const ProjektInfo*>(control->window->root.owner);
    return NSMFindWindowControl(project, groupId, -1, -1, kAnyMixerKey);
}

NSMControl* FindMixerRootOfWindow(HWND window)
{
    if (!window)
        return nullptr;
    if (NSMControl* shown = GetProjectMixerRoot(GetMixerProject(), kAnyMixerKey);
        shown && (shown->root.window == window || shown->root.entryWindow == window))
        return shown;
    // The console entry is left out because its root is a project's mixer, and the shown project
    // was already compared above.
    const MixerWindowEntry* entry = FindMixerWindowEntry(window);
    return entry && entry->key != kMixerConsoleKey ? entry->root : nullptr;
}

NSMControl* CreateProjectMixer(ProjektInfo* project, int32_t key)
{
    // Calling this again for the same project returns the existing root, and a project that is not
    // an arrangement gets null.
    if (!IsArrangement(project) || project->pi_Mixer)
        return GetProjectMixerRoot(project, kAnyMixerKey);
    auto* mixer = new ProjectMixer;
    // Set before the tree is built, because BuildStrips and ApplyMixerSkin find the mixer through
    // the project and would get nothing without it.
    project->pi_Mixer = mixer;
    Projects().push_back(project);
    MixerLayout& layout = GetMixerLayout();
    const bool skinned = SkinFileExists();
    if (skinned) {
        // The layout has to be read before FillRoot, which copies the mixer's width and height
        // from it.
        ReadMixerLayoutFile(SkinFilePath().c_str(), layout, GetMixerState().rememberedStripCount);
        UpdateMixerWidths(layout);
    }
    FillRoot(mixer, project);
    NSMControl* root = &mixer->root;
    BuildMixerHead(root);
    BuildMixerStripArea(root);
    BuildStrips(project, root);
    BuildMixerMaster(root);
    BuildMixerScrollControls(root);
    BuildMixerDragBar(root);
    if (skinned) {
        root->root.windowStyle |= kSkinRead;
        // The skin's values go into controls that already exist, so this follows the building of
        // the whole tree.
        ApplyMixerSkin(project, nullptr, key);
    }
    FitVisibleStrips(project);
    LayOutMixerStrips(root);
    MixerRebuildProject(project);
    std::fill(std::begin(mixer->scratch), std::end(mixer->scratch), 0);
    ScrollMixerToStrip(project, 0, false);
    return root;
}

void DeleteProjectMixer(ProjektInfo* project, bool clearShown)
{
    ProjectMixer* mixer = GetProjectMixer(project);
    if (!mixer)
        return;
    MixerState& state = GetMixerState();
    NSMControl* root = &mixer->root;
    // The window is closed while the mixer still exists, since the closing may store its placement
    // there. The settings flag records whether it was open at this moment.
    if (GetMixerProject() == project || Projects().size() == 1) {
        const bool open = state.window != nullptr;
        SaveSampleBase.Flags = open ? SaveSampleBase.Flags | kMixerWasOpenFlag
                                    : SaveSampleBase.Flags & ~kMixerWasOpenFlag;
        if (open)
            CloseWindow(state.window);
    }
    root->root.windowStyle |= kRootBeingDeleted;
    // Root and strips lie inside the ProjectMixer, so the tree is taken apart before the mixer is
    // deleted. The being-deleted bit stays set this time, as the root does not come back.
    NSMFreeControl(root);
    NSMFreeBitmapList(&root->root.bitmaps);
    // The active root and the console entry may point at this root and would dangle after the
    // delete.
    if (state.activeRoot == root)
        state.activeRoot = nullptr;
    if (GetMixerConsoleEntry().root == root)
        GetMixerConsoleEntry().root = nullptr;
    std::erase(Projects(), project);
    project->pi_Mixer = nullptr;
    delete mixer;
    // Only the project's address is compared here. ReloadMixerSkin passes false and resets the
    // shown project itself after its rebuild.
    if (clearShown && GetMixerProject() == project)
        SetMixerProject(nullptr);
}

void ApplyMixerSkin(ProjektInfo* project, SampleInfo* track, int32_t)
{
    ProjectMixer* mixer = GetProjectMixer(project);
    if (!mixer)
        return;
    const std::string path = SkinFilePath();
    if (track) {
        // A track without a kept strip is left alone; the skin does not create one.
        if (TrackStrip* kept = GetTrackStrip(project, track, false))
            ReadMixerControlsFile(path.c_str(), &kept->strip, TrackControlTable, kSkinPairs);
        return;
    }
    ReadMixerControlsFile(path.c_str(), &mixer->root, MasterControlTable, kSkinPairs);
    ForEachTrack(project, [&](int32_t, SampleInfo* each) { ApplyMixerSkin(project, each, kAnyMixerKey); });
}

void MixerRefreshTracks(ProjektInfo* project)
{
    ProjectMixer* mixer = GetProjectMixer(project);
    if (!mixer)
        return;
    NSMControl* root = &mixer->root;
    // The links are saved from the strips, so this has to run before FreeStrips.
    ForEachTrack(project, [&](int32_t, SampleInfo* track) { SaveTrackLinks(project, track); });
    FreeStrips(root);
    // RebuildProjectMixer compares this count with pi_SampleInfoCount, so it must not keep the
    // number of the freed strips.
    root->root.stripCount = 0;
    // Hidden rows start again from their full height.
    for (const MixerStripRow* row = GetMixerStripRows(); row->name; ++row)
        if (row->hideBit && (root->root.viewBits & row->hideBit))
            NSMToggleRow(root, row->id, 0, -1);
}

void MixerLoadProjectSettings(ProjektInfo* project)
{
    ProjectMixer* mixer = GetProjectMixer(project);
    if (!mixer)
        return;
    NSMControl* root = &mixer->root;
    // Tracks that went away leave their strips behind.
    std::erase_if(mixer->strips, [&](const auto& kept) {
        // Keys are compared by address only, so a track that was deleted is not read. Erasing an
        // entry destroys its control, which is why MixerRefreshTracks has to have emptied the
        // strip area first.
        for (int32_t i = 0; const SampleInfo* track = GetArrangementTrack(project, i); ++i)
            if (track == kept.first)
                return false;
        return true;
    });
    BuildStrips(project, root);
    if (SkinFileExists())
        ForEachTrack(project, [&](int32_t, SampleInfo* track) { ApplyMixerSkin(project, track, kAnyMixerKey); });
    MixerRebuildProject(project);
    ForEachTrack(project, [&](int32_t, SampleInfo* track) { RestoreTrackLinks(project, track); });
    // The hide bits in viewBits tell which rows to collapse again, after MixerRefreshTracks opened
    // them, so they must survive between the two calls.
    for (const MixerStripRow* row = GetMixerStripRows(); row->name; ++row)
        if (row->hideBit && (root->root.viewBits & row->hideBit))
            NSMToggleRow(root, row->id, kRowHide, -1);
    FitVisibleStrips(project);
    LayOutMixerStrips(root);
    NSMRedrawControl(root);
    FitMixerWindow(project, 0, 0, false);
}

void RebuildProjectMixer(ProjektInfo* project)
{
    ProjectMixer* mixer = GetProjectMixer(project);
    if (!mixer)
        return;
    // An equal count is not enough. After tracks 0 and 1 swap places the count still fits, but the
    // strip kept for the track now at index 0 says 1, so the strips are rebuilt.
    bool matching = mixer->root.root.stripCount == project->pi_SampleInfoCount;
    ForEachTrack(project, [&](int32_t i, SampleInfo* track) {
        const TrackStrip* kept = GetTrackStrip(project, track, false);
        matching = matching && kept && kept->strip.type == kControlTrackStrip && kept->strip.track == i;
    });
    if (!matching) {
        MixerRefreshTracks(project);
        MixerLoadProjectSettings(project);
        return;
    }
    MixerRebuildProject(project);
}

void OpenMixerWindow(ProjektInfo* project)
{
    MixerState& state = GetMixerState();
    if (!IsArrangement(project))
        return;
    if (state.window) {
        CloseWindow(state.window);
        return;
    }
    // No window is open at this point, so this only chooses the project and sets the root
    // pointers; nothing is moved or redrawn.
    if (GetMixerProject() != project)
        MakeProjectMixerCurrent(project);
    ProjectMixer* mixer = GetProjectMixer(project);
    if (!mixer)
        return;
    MixerWindowEntry& console = GetMixerConsoleEntry();
    // Set here as well, because MakeProjectMixerCurrent is skipped when the project is already the
    // shown one.
    console.root = &mixer->root;
    char title[300];
    std::snprintf(title, sizeof title, "%s - %s", "Mixer", project->pi_FileName);
    HWND window = CreateMixerWindow(&mixer->root, false, false, title, nullptr);
    // On failure the window handles keep their null values, so the next call tries to open again.
    if (!window)
        return;
    state.window = window;
    console.window = window;
    const MixerPlacement& placement = mixer->placement;
    bool maximised = false;
    if (placement.valid && placement.hasWindowPlacement) {
        SetWindowPlacement(window, &placement.window);
        maximised = placement.window.showCmd == SW_SHOWMAXIMIZED;
    } else {
        PlaceNewWindow(project, mixer, window);
    }
    // Only the maximised state is taken over from the stored placement; a mixer stored as
    // minimised opens at its normal size.
    ShowWindow(window, maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    GetUsageCounterServices().CountUse("Mixer", "MODULES", 0, 1, 1);
}

int CloseMixerWindow(ProjektInfo* project, int32_t key)
{
    NSMControl* root = GetProjectMixerRoot(project, key);
    if (!root || !root->root.window)
        return 0;
    CloseWindow(root->root.window);
    // Clears the root's own handle, which CloseWindow does not touch; it resets only the mixer
    // state.
    ForgetWindow(root);
    return 1;
}

void MakeProjectMixerCurrent(ProjektInfo* project)
{
    // Null is let through and means that no project is shown; a project that is not an arrangement
    // changes nothing.
    if (project && !IsArrangement(project))
        return;
    MixerState& state = GetMixerState();
    ProjektInfo* previous = GetMixerProject();
    // The old root gives up the window before the console entry gets its new root, because
    // ForgetWindow clears the entry's handle only while the entry still points at the old one.
    if (NSMControl* old = GetProjectMixerRoot(previous, kAnyMixerKey); old && previous != project)
        ForgetWindow(old);
    SetMixerProject(project);
    NSMControl* root = GetProjectMixerRoot(project, kAnyMixerKey);
    if (!root || previous == project)
        return;
    GetMixerConsoleEntry().root = root;
    state.activeRoot = root;
    HWND window = state.window;
    if (!window)
        return;
    // The open window is kept and changes its tree: root and console entry take the handle, then
    // position, title and contents follow.
    root->root.window = window;
    GetMixerConsoleEntry().window = window;
    const MixerPlacement& placement = GetProjectMixer(project)->placement;
    if (placement.valid && placement.hasWindowPlacement)
        SetWindowPlacement(window, &placement.window);
    else if (!IsZoomed(window))
        FitMixerWindow(project, 0, 0, false);
    SetTitle(window, project);
    // The window still shows the previous project's picture, so everything is painted anew.
    root->root.fullRepaint = 1;
    NSMRedrawControl(root);
}

void StoreMixerPlacement(ProjektInfo* project, int)
{
    ProjectMixer* mixer = GetProjectMixer(project);
    if (!mixer)
        return;
    const NSMWindowPart& part = mixer->root.root;
    MixerPlacement& placement = mixer->placement;
    placement.firstVisibleStrip = part.firstVisibleStrip;
    // Stored one higher than the count, so 8 visible strips become 9.
    placement.visibleStripsPlusOne = part.visibleStrips + 1;
    placement.windowOptions = part.windowStyle;
    placement.mixerHeight = mixer->root.height;
    placement.zoomY = static_cast<float>(part.zoomY);
    // Without a window the placement stored earlier is kept, while the strip, height and zoom
    // values are renewed.
    if (part.window) {
        placement.window.length = sizeof placement.window;
        placement.hasWindowPlacement = GetWindowPlacement(part.window, &placement.window) != 0;
    }
    placement.valid = true;
}

void ReloadMixerSkin(int mode)
{
    MixerState& state = GetMixerState();
    struct Kept {
        int32_t visible, first;
        uint32_t rows;
    };
    Kept kept{};
    // Read before the mixers are deleted, as the new roots start with the skin's own values.
    if (NSMControl* shown = GetProjectMixerRoot(GetMixerProject(), kAnyMixerKey))
        kept = {shown->root.visibleStrips, shown->root.firstVisibleStrip, shown->root.viewBits};
    const bool wasOpen = state.window != nullptr;
    if (wasOpen)
        CloseWindow(state.window);
    ProjektInfo* shownProject = GetMixerProject();
    // A copy, because DeleteProjectMixer takes each project out of the list that Projects returns.
    const std::vector<ProjektInfo*> projects = Projects();
    // The kept strips hold the track links across the rebuild.
    std::map<ProjektInfo*, ProjectLinkBuffer> projectLinks;
    std::map<ProjektInfo*, std::map<const SampleInfo*, TrackLinkBuffer>> trackLinks;
    for (ProjektInfo* project : projects) {
        SaveProjectLinks(project);
        ForEachTrack(project, [&](int32_t, SampleInfo* track) {
            SaveTrackLinks(project, track);
            if (const TrackStrip* strip = GetTrackStrip(project, track, false))
                trackLinks[project][track] = strip->links;
        });
        // Moved out because the mixer that holds these links is deleted on the next line.
        projectLinks[project] = std::move(GetProjectMixer(project)->projectLinks);
        DeleteProjectMixer(project, false);
    }
    MixerWindowEntry& console = GetMixerConsoleEntry();
    // The bitmaps of the old folder go before the folder name changes, and the new name has to
    // stand before CreateProjectMixer, which reads the skin file from it.
    NSMFreeBitmapList(&GetSkinBitmapList());
    StrCopySafe(console.skinFolder, GetMixerSkinFolder(SaveSampleBase.MixerSkin).c_str(), sizeof console.skinFolder);
    NSMInitBitmapList(&GetSkinBitmapList(), console.skinFolder);
    for (ProjektInfo* project : projects) {
        CreateProjectMixer(project, kAnyMixerKey);
        GetProjectMixer(project)->projectLinks = std::move(projectLinks[project]);
        ForEachTrack(project, [&](int32_t, SampleInfo* track) {
            // A track for which nothing was saved gets an empty link buffer from the map.
            GetTrackStrip(project, track, true)->links = trackLinks[project][track];
            RestoreTrackLinks(project, track);
        });
        RestoreProjectLinks(project);
    }
    // Without this reset MakeProjectMixerCurrent would see the same project as before and return
    // early, and the console entry and active root would stay null after the deletion.
    SetMixerProject(nullptr);
    MakeProjectMixerCurrent(shownProject);
    NSMControl* root = GetProjectMixerRoot(shownProject, kAnyMixerKey);
    if (mode == kReloadKeepStrips && root) {
        // Only rows that were hidden before and are visible in the new root are collapsed, so a
        // row is not toggled twice.
        for (const MixerStripRow* row = GetMixerStripRows(); row->name; ++row)
            if (row->hideBit && (kept.rows & row->hideBit) && !(root->root.viewBits & row->hideBit)) {
                NSMToggleRow(root, row->id, kRowHide | kRowSetHideBit, -1);
                NSMSetWindowValueById(root, row->toggleControl, -1, -1, 1.0, 0);
            }
        // FitVisibleStrips follows with the earlier strip count in place, and the scroll position
        // is restored last, once the strips are laid out.
        GetMixerLayout().initVisibleStrips = kept.visible;
        FitVisibleStrips(shownProject);
        LayOutMixerStrips(root);
        ScrollMixerToStrip(shownProject, kept.first, false);
    }
    // The new mixers have no stored placement, so the window opens through PlaceNewWindow at the
    // position saved when it was closed.
    if (wasOpen)
        OpenMixerWindow(shownProject);
}

bool HasMixerSkinFile() { return MixerSkinExists(SaveSampleBase.MixerSkin) != 0; }

const std::vector<ProjektInfo*>& GetMixerProjects() { return Projects(); }
