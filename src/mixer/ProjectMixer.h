// The mixer every arrangement owns: its control tree with the root, the
// head, one strip per track, the master and the tail, made and freed with
// the project, dressed by the skin and rebuilt when the tracks change; and
// the one mixer window that shows the project SetMixerProject chose.
#pragma once

#include "mixer/MixerLinks.h"
#include "mixer/NSMControl.h"

#include "platform/user/UserTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct MixerWindowEntry;
struct ProjektInfo;
struct SampleInfo;

constexpr int32_t kMixerRootId = 708;
constexpr int32_t kAnyMixerKey = -1;
// ReloadMixerSkin's mode that keeps the strip count and the scroll position.
constexpr int kReloadKeepStrips = 7;
// The window-state flag of the application's settings: the mixer was open
// when its project went away.
constexpr uint32_t kMixerWasOpenFlag = 0x4000000;
constexpr const char* kMixerSkinFile = "mixer.ini";

// Where the window stood and what it showed when it was last stored.
struct MixerPlacement {
    bool valid;
    int32_t firstVisibleStrip;
    int32_t visibleStripsPlusOne;
    int32_t libraryCountPlusOne;
    uint32_t windowOptions;
    int32_t mixerHeight;
    float zoomY;
    bool hasWindowPlacement;
    WINDOWPLACEMENT window;
};

// What the mixer keeps of one track: its strip and the link settings that
// outlive a rebuild of the strips.
struct TrackStrip {
    NSMControl strip{};
    TrackLinkBuffer links{};
};

struct ProjectMixer {
    NSMControl root{};
    MixerPlacement placement{};
    ProjectLinkBuffer projectLinks; // made on first use
    std::map<const SampleInfo*, std::unique_ptr<TrackStrip>> strips;
    int32_t scratch[4]{};
    int32_t stripsBeforeHiding = 0; // the visible count while the tracks are hidden
    int32_t lastResizeWidth = -1;   // the client width the strips were last fitted to
};

ProjectMixer* GetProjectMixer(const ProjektInfo* project);
// For arrangements and the keys -1 and 1 only.
NSMControl* GetProjectMixerRoot(const ProjektInfo* project, int32_t key);
// The mixer window for null, else the window of that project's root.
HWND GetMixerWindow(const ProjektInfo* project);
// The strip kept for a track of the project; with `create` made when missing.
TrackStrip* GetTrackStrip(ProjektInfo* project, const SampleInfo* track, bool create);
// The strip group of that track; null while none was made and `create` is false.
NSMControl* GetTrackStripRoot(ProjektInfo* project, const SampleInfo* track, bool create);
bool IsTrackStripVisible(ProjektInfo* project, const SampleInfo* track);
// The project a control edits, by its root's owner kind.
ProjektInfo* GetControlProject(const NSMControl* control);
// A control of the project's mixer root, for the selectors -1 and 1 only.
NSMControl* NSMFindWindowControl(const ProjektInfo* project, int32_t id, int32_t track, int32_t subIndex,
                                 int32_t selector);
// The head (700), tracks (701), master (702) or tail (703) group of the
// mixer whose root holds the control, when a project owns that root.
NSMControl* GetMixerGroupRecord(const NSMControl* control, int32_t groupId);
// The root that owns a window: the shown project's (its window or its value
// entry), else that of a registered window other than the console.
NSMControl* FindMixerRootOfWindow(HWND window);

// With the project made and deleted (arrangements only).
NSMControl* CreateProjectMixer(ProjektInfo* project, int32_t key);
void DeleteProjectMixer(ProjektInfo* project, bool clearShown);
// mixer.ini into one track's strip, or into the root and then every strip.
void ApplyMixerSkin(ProjektInfo* project, SampleInfo* track, int32_t key);
// Before the tracks change: saves the strips' links and frees the strips.
void MixerRefreshTracks(ProjektInfo* project);
// After they changed: a strip per track again, values, links and layout.
void MixerLoadProjectSettings(ProjektInfo* project);
// The values again from the project; tracks that came or went without the
// two calls above (a project read from its file) get their strips first.
void RebuildProjectMixer(ProjektInfo* project);
// Opens the window on the project, or closes it when it is open.
void OpenMixerWindow(ProjektInfo* project);
// 1 when the project's window was asked to close.
int CloseMixerWindow(ProjektInfo* project, int32_t key);
void MakeProjectMixerCurrent(ProjektInfo* project);
void StoreMixerPlacement(ProjektInfo* project, int slot);
void ReloadMixerSkin(int mode);
// The skin of the program settings has a mixer.ini.
bool HasMixerSkinFile();
// The console entry's destroy callback: where the window stood, into the
// program settings and the shown project.
void RememberMixerPlacement(MixerWindowEntry* entry);
// The console entry's size callback.
void ResizeMixerConsole(MixerWindowEntry* entry, int32_t width, int32_t height);
// The projects that have a mixer, in the order they were made.
const std::vector<ProjektInfo*>& GetMixerProjects();
