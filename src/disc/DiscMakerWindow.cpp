/*
 * Shows and hides the disc module's edit tab inside the burn layout's window and readies the open
 * movies for it. Both ways of showing the tab meet in ShowEditTab, which settles flags, pending
 * changes, temp folder and disc name before it calls the module; HideDiscMakerEditTab is the way
 * back and takes over what the module reports. Module entries are looked up by name at the time of
 * use, and a step whose entry is missing gives up quietly. The rest of the program comes in
 * through the DiscServices table, which InstallDiscMakerWindow fills and RemoveDiscMakerWindow
 * clears.
 */
#include "disc/DiscMakerWindow.h"

#include "disc/DiscConversion.h"
#include "disc/ChapterMarkerGenerator.h"
#include "disc/DiscMakerCallbacks.h"
#include "disc/DiscMakerEditTab.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscMovies.h"
#include "disc/DiscPreview.h"
#include "disc/DiscProject.h"
#include "editing/DiscBackup.h"

#include "audio/RequesterServices.h"
#include "audio/SampleBase.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/SettingsServices.h"
#include "listeners/DiscServices.h"
#include "listeners/MixerServices.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Window.h"
#include "shell/WorkFolders.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>

namespace {

// The extended edit tab runs (low word of the base export flags).
constexpr uint32_t kExtendedEditTabRuns = 0x40;
constexpr uint32_t kTabFlagsMovieMark = 0x40000, kTabFlagsSimpleMode = 0x4000000;
constexpr uint32_t kProjectFlag2Mark = 0x40;
constexpr uint32_t kSetPropName = 0x31;
constexpr UINT kApplyChanges = 4252, kCancel = 1583, kCloseWithoutSaving = 8457, kWorkingCopyQuestion = 8456;

// The window corner last told to the module, in screen pixels; NotifyDiscMakerMoved takes its
// distances from it.
struct DiscMakerWindowState {
    int32_t lastLeft = -1, lastTop = -1;
};

DiscMakerWindowState& WindowState()
{
    static DiscMakerWindowState state;
    return state;
}

// Calls the visitor for open projects of the VIP kind until it returns false. The next entry is
// fetched before the visit because a visitor may close its project, as EnterBurnMode does, and the
// entry could then no longer be followed.
template <class Visit>
void ForEachOpenMovie(Visit visit)
{
    if (!SampleBase)
        return;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p;) {
        auto* next = NextEntry(p);
        if (p->pi_Kind == PROJEKT_KIND_VIP && !visit(p))
            return;
        p = next;
    }
}

// Makes the burn layout active; the layout manager makes the window the
// first time.
HWND ActivateBurnLayout()
{
    GetMainFrameServices().SetCurrentLayout(kBurnLayout);
    return GetDiscMakerWindow();
}

// The disc's record with the disc project's name, given back to the module.
void PushDiscName()
{
    ProjektInfo* disc = GetCurrentDiscProject();
    auto get = DiscMakerEntry<GetVideoDiscPropFn>("GetVideoDiscProp");
    auto set = DiscMakerEntry<SetVideoDiscPropFn>("SetVideoDiscProp");
    TVideoDiscProp prop = MakeVideoDiscProp();
    if (!disc || !get || !set || get(GetDiscProjectVideoDisc(disc), &prop) != 0)
        return;
    // The stem drops the extension, so "Holiday.abc" gives the disc name "Holiday".
    const std::string name = std::filesystem::path(disc->pi_FileName).stem().string();
    // Names that differ in case alone count as equal, and the module keeps its own spelling.
    if (strncasecmp(name.c_str(), prop.name, sizeof prop.name) != 0) {
        std::snprintf(prop.name, sizeof prop.name, "%s", name.c_str());
        (void)set(GetDiscProjectVideoDisc(disc), &prop, kSetPropName);
    }
}

// The main screen's simple mode (the program option flags' bit).
constexpr uint32_t kSimpleModeOption = 0x200;

// The steps the two ways of showing the edit tab share; the module's answer.
int ShowEditTab(int mode, bool extended, uint32_t flags, uint32_t extra)
{
    ConversionFlags& base = BaseExportFlags();
    // These are the shared export flags, so the bit is cleared again when the tab is shown the
    // plain way and does not linger from an extended run.
    base.low = extended ? base.low | kExtendedEditTabRuns : base.low & ~kExtendedEditTabRuns;
    ProjektInfo* disc = GetCurrentDiscProject();
    if (!disc)
        return -1;
    SendPendingMovieChanges();
    (void)ApplyDiscMakerSkin(mode, IsSimpleMode());
    std::string temp;
    // When the path cannot be read, the module's temp folder is left as it is.
    if (SUCCEEDED(GetPathSettingStr(5, nullptr, &temp, 0)))
        (void)SetDiscMakerTempDir(temp.c_str());
    PushDiscName();
    auto show = DiscMakerEntry<ShowEditTabExtForModeFn>("ShowEditTabExtForMode");
    if (!show)
        return -1;
    ProjektInfo* movie = GetOpenMovieProject(0);
    // The extended tab takes the caller's low four bits and the mark of the disc project; the
    // plain one takes the mark of the first open movie, which may be null. With flags 0x1B and a
    // marked disc the extended value is 0xB | 0x40000 = 0x4000B.
    uint32_t tabFlags = extended ? (flags & 0xF) | ((disc->pi_Flags2 & kProjectFlag2Mark) ? kTabFlagsMovieMark : 0)
                                 : (movie && (movie->pi_Flags2 & kProjectFlag2Mark) ? kTabFlagsMovieMark : 0);
    if (IsSimpleMode())
        tabFlags |= kTabFlagsSimpleMode;
    HWND window = GetDiscMakerWindow();
    // Without a layout window the module is still called, with a null surface.
    HWND surface = window ? ShowDiscMakerTabSurface(window) : nullptr;
    TEditTabTarget target{GetDiscProjectVideoDisc(disc), movie, -1};
    return show(surface, GetDiscProjectVideoDisc(disc), 0, &target, tabFlags, extended ? extra : 0);
}

// A working copy of a movie with changes: 1 to go on, 0 when the user stops.
int AskAboutWorkingCopy(ProjektInfo* movie)
{
    // A movie without changes is closed with no question asked.
    if (GetProjektChangeCount(movie) != 0) {
        const std::string apply = LoadResString(kApplyChanges), close = LoadResString(kCloseWithoutSaving);
        char text[1024];
        // The question's resource text is itself the format string and takes the two button
        // captions, so a translation must keep both placeholders.
        std::snprintf(text, sizeof text, LoadResString(kWorkingCopyQuestion), apply.c_str(), close.c_str());
        // The answer counts the buttons in the order given: 1 saves the disc project, 2 stops, and
        // the remaining one closes the movie without its changes.
        const int answer = GetRequesterServices().AskThreeButtons(text, kApplyChanges, kCancel, kCloseWithoutSaving);
        if (answer == 2)
            return 0;
        // A failed save counts as a stop, so the movie stays open with its changes.
        if (answer == 1 && !SaveProject(GetCurrentDiscProject(), 0, nullptr, 0, nullptr, 0))
            return 0;
    }
    // From here on the movie pointer is dead; a caller may touch the movie again after an answer
    // of 0, not after 1.
    CloseProjekt(movie);
    return 1;
}

void NotifyMovedForService() { NotifyDiscMakerMoved(); }

// The table's second argument travels on as the mode flags, so a value with bit 8 set also asks
// for generated chapters.
void ShowDiscMakerForService(ProjektInfo* movie, int add)
{
    (void)ShowDiscMaker(movie, 0, static_cast<uint32_t>(add), 0);
}

} // namespace

bool IsSimpleMode() { return GetSettingsServices().GetProgramOptionFlags() & kSimpleModeOption; }

void SetSimpleMode(bool on)
{
    SettingsServices& settings = GetSettingsServices();
    // The bit shares its word with other options, so the word is read first and the other bits are
    // written back unchanged.
    const uint32_t flags = settings.GetWord(SettingWord::FactorsFlags);
    settings.SetWord(SettingWord::FactorsFlags, on ? flags | kSimpleModeOption : flags & ~kSimpleModeOption);
    // The module reads the mode when its tab shows.
    if (GetMainFrameServices().GetMainScreenMode() == kBurnScreen) {
        (void)HideDiscMakerEditTab();
        (void)SetDiscMakerEditMode(0);
    }
}

HWND GetDiscMakerWindow() { return GetMainFrameServices().GetLayoutWindowHandle(kDiscMakerLayoutWindow); }

int PrepareMoviesForDisc(bool generateChapters)
{
    int prepared = 1;
    ForEachOpenMovie([&](ProjektInfo* movie) {
        // Only a movie restored from a disc's backup has its chapters follow
        // its objects: elsewhere that would take the user's free chapter
        // markers away.
        if (generateChapters || movie->pi_BackupWord)
            (void)UpdateDiscChapterMarkers(movie, generateChapters);
        // The markers are walked after the chapter update, so those it has just made get their
        // data too.
        for (auto* m = FirstEntry<MarkerListEntry>(&movie->pi_CursorList); m; m = NextEntry(m))
            if (!CreateChapterDataForMarker(m)) {
                prepared = 0;
                // Ends the marker loop and the walk over the movies at once; movies later in the
                // list stay unprepared.
                return false;
            }
        return true;
    });
    return prepared;
}

int ShowDiscMaker(ProjektInfo*, int noWindow, uint32_t modeFlags, uint32_t extra)
{
    // Bit 8 asks for generated chapters. It also lies within the four bits that ShowEditTab hands
    // to the module.
    if (!IsDiscMakerLoaded() || !PrepareMoviesForDisc(modeFlags & 8))
        return 0;
    // Without a window the call is complete once the movies are prepared.
    if (noWindow)
        return 1;
    if (!ActivateBurnLayout())
        return 0;
    return SUCCEEDED(ShowDiscMakerEditTab(0, modeFlags, extra)) ? 1 : 0;
}

// Whether a movie restored from a disc's backup holds restored material.
static bool HoldsRestoredMaterial(ProjektInfo* movie)
{
    if (!movie->pi_BackupWord)
        return false;
    // One marked object is enough, so the search ends at the first.
    for (SampleInfo* track : TracksOf(movie))
        for (PlayListEntry* o : ObjectsOf(track))
            if (HasChapterFlag(o))
                return true;
    return false;
}

int EnterBurnMode(int noWindow)
{
    int goOn = 1;
    bool restoredMaterial = false;
    // A working copy of a disc movie (its second flag word's disc-movie
    // mark) is closed before the burn screen shows the disc.
    ForEachOpenMovie([&](ProjektInfo* movie) {
        // This has to be judged before the movie may be closed below. Once one movie has said yes,
        // the later ones are not searched.
        restoredMaterial = restoredMaterial || HoldsRestoredMaterial(movie);
        if (!movie->pi_View || !(movie->pi_Flags2 & PI_FLAG2_DISC_MOVIE))
            return true;
        // The mark comes off before the question, so the save and the close within it see the
        // movie without it. When the user stops, the movie is still open and gets the mark back.
        movie->pi_Flags2 &= ~PI_FLAG2_DISC_MOVIE;
        goOn = AskAboutWorkingCopy(movie);
        if (!goOn)
            movie->pi_Flags2 |= PI_FLAG2_DISC_MOVIE;
        // A stop ends the walk; working copies closed before it stay closed.
        return goOn != 0;
    });
    if (!goOn || !IsDiscMakerLoaded() || !PrepareMoviesForDisc(false))
        return 0;
    if (!noWindow && ActivateBurnLayout())
        (void)SetDiscMakerEditMode(0);
    // The module picks the disc's restored material up.
    if (restoredMaterial)
        if (auto call = DiscMakerEntry<CallFunctionFn>("CallFunction"))
            (void)call(0, nullptr);
    return 1;
}

int SetDiscMakerEditMode(int mode)
{
    (void)ShowEditTab(mode, false, 0, 0);
    return 0;
}

HRESULT ShowDiscMakerEditTab(int mode, uint32_t flags, uint32_t extra)
{
    // Both a missing disc or module entry (-1) and a nonzero answer of the module end as E_FAIL.
    return ShowEditTab(mode, true, flags, extra) == 0 ? S_OK : E_FAIL;
}

int HideDiscMakerEditTab()
{
    // Preview and surface go before the module is asked, and they go even when it has no such
    // entry.
    DeleteDiscMakerPreview();
    HideDiscMakerTabSurface();
    auto hide = DiscMakerEntry<HideEditTabFn>("HideEditTab");
    if (!hide)
        return 0;
    TEditTabResult result{};
    result.cbSize = sizeof result;
    const int answer = hide(&result);
    // A change count of 1 marks the disc project as changed.
    if (result.discChanged)
        if (ProjektInfo* disc = GetCurrentDiscProject())
            SetProjektChangeCount(disc, 1);
    // The movie the module hands back is where the user goes on working.
    if (auto* movie = static_cast<ProjektInfo*>(result.movie); IsOpenArrangement(movie) && movie->pi_FrameWindow) {
        // The pointer comes back from the module, so the condition above looks it up among the
        // open arrangements before it reads a field of it.
        GetMixerServices().SetMixerProject(movie);
        ActivateProjektWindow(movie);
        auto* frame = static_cast<CWnd*>(movie->pi_FrameWindow);
        BringWindowToTop(frame->m_hWnd);
        ShowWindow(frame->m_hWnd, SW_SHOW);
    }
    return answer;
}

void HideDiscMaker(bool destroy)
{
    HWND window = GetDiscMakerWindow();
    if (!IsDiscMakerLoaded() || !window)
        return;
    (void)HideDiscMakerEditTab();
    ShowWindow(window, SW_HIDE);
    if (destroy) {
        // The tab is already hidden at this point; its surface is destroyed ahead of the window it
        // was shown in.
        DestroyDiscMakerTabSurface();
        DestroyWindow(window);
    }
}

void CloseDiscMakerWindow() { HideDiscMaker(true); }

void NotifyDiscMakerMoved()
{
    HWND window = GetDiscMakerWindow();
    auto notify = DiscMakerEntry<DMDLLNotificationFn>("DMDLLNotification");
    if (!window || !notify)
        return;
    // Client position 0,0 turned into screen coordinates: the corner of the area inside the
    // window's border, not of its frame.
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    DiscMakerWindowState& s = WindowState();
    // Position first, then the distance from the last call: from 100,80 to 130,75 gives 30 and -5.
    // The first call measures from -1,-1.
    TWindowMoveInfo info{sizeof info, corner.x, corner.y, corner.x - s.lastLeft, corner.y - s.lastTop};
    (void)notify(1, &info);
    // Kept after the module has been told. A call that returned early leaves the old corner, so
    // the next distance covers both moves.
    s.lastLeft = corner.x;
    s.lastTop = corner.y;
}

bool IsDiscMakerVisible()
{
    HWND window = GetDiscMakerWindow();
    return window && IsWindowVisible(window);
}

void InstallDiscMakerWindow()
{
    // The lambdas capture nothing and drop the answers of the functions they wrap.
    DiscServices& disc = GetDiscServices();
    disc.ShowDiscMaker = &ShowDiscMakerForService;
    disc.EnterBurnMode = &EnterBurnMode;
    disc.HideDiscMakerEditTab = [] { (void)HideDiscMakerEditTab(); };
    disc.SetDiscMakerEditMode = [](int mode) { (void)SetDiscMakerEditMode(mode); };
    disc.DestroyDiscMakerWindow = &CloseDiscMakerWindow;
    disc.IsDiscMakerVisible = &IsDiscMakerVisible;
    disc.NotifyDiscMakerMoved = &NotifyMovedForService;
    disc.SetDiscMakerSimpleMode = &SetSimpleMode;
    // A project opened on the burn screen: the edit tab goes for the
    // opening and shows the new state afterwards.
    disc.PrepareDiscMakerForOpen = [] { (void)HideDiscMakerEditTab(); };
    disc.FinishDiscMakerAfterOpen = [] { (void)SetDiscMakerEditMode(0); };
}

void RemoveDiscMakerWindow()
{
    // Mirrors InstallDiscMakerWindow entry by entry; an entry added there needs its line here, or
    // the table keeps pointing into this code.
    DiscServices& disc = GetDiscServices();
    disc.ShowDiscMaker = nullptr;
    disc.EnterBurnMode = nullptr;
    disc.HideDiscMakerEditTab = nullptr;
    disc.SetDiscMakerEditMode = nullptr;
    disc.DestroyDiscMakerWindow = nullptr;
    disc.IsDiscMakerVisible = nullptr;
    disc.NotifyDiscMakerMoved = nullptr;
    disc.SetDiscMakerSimpleMode = nullptr;
    disc.PrepareDiscMakerForOpen = nullptr;
    disc.FinishDiscMakerAfterOpen = nullptr;
    DestroyDiscMakerTabSurface();
}
