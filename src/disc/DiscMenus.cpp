/*
 * Creates, describes, changes and closes the menu projects of the disc maker, and keeps track of
 * the one being edited. Callbacks that receive a project pointer check it through ListedMenu and
 * answer 0 for success, otherwise 1 or a mapped exception result. Track marks decide which tracks
 * are emptied or carried to another project, while two state flags identify the working menu. When
 * a movie takes over that role, ReplaceDiscWorkingMovie leaves it in ReplacedMenuReference, where
 * CBGetMenuEditInfo picks it up once.
 */
#include "disc/DiscMenus.h"

#include "disc/DiscMakerModule.h"
#include "disc/DiscTypes.h"

#include "audio/SampleBase.h"
#include "core/InfoException.h"
#include "core/UiSink.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "editing/ObjectClipboard.h"
#include "editing/ProjectLookups.h"
#include "editing/ProjectNaming.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/ProjectSampleLength.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "shell/WorkFolders.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr int32_t kMenuTrackCount = 16;
constexpr int32_t kNewMenuLength = 1'323'000;
constexpr uint32_t kNewMenuMediaFlags = 0x8000000;
constexpr uint32_t kCreateAsModule = 4;
constexpr int32_t kDefaultMenuSeconds = 8;
constexpr UINT kMenuNameText = 7581;
// A menu of the disc maker that the user edits in the program's editor.
constexpr uint32_t kWorkingMenuFlags = PI_STATE_DISC_MENU | PI_STATE_KEEP_OPEN;

// A vector, because CopyMarkedTracks needs the track count and access by index.
std::vector<SampleInfo*> TracksOfMenu(ProjektInfo* project)
{
    std::vector<SampleInfo*> tracks;
    for (SampleInfo* track : TracksOf(project))
        tracks.push_back(track);
    return tracks;
}

// The name is compared without regard to case. The loop runs on after a match, so with several
// such markers the last in the list wins.
MarkerListEntry* FindMenuLoopMarker(ProjektInfo* project)
{
    MarkerListEntry* found = nullptr;
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == MARKER_POSITION && strcasecmp(m->mle_Name, kMenuLoopMarker) == 0)
            found = m;
    return found;
}

} // namespace

// Callbacks get untyped pointers that may belong to a project closed in the meantime, so
// membership in the list decides whether one is used.
ProjektInfo* ListedMenu(void* project)
{
    auto* p = static_cast<ProjektInfo*>(project);
    return p && IsVIPInList(p) ? p : nullptr;
}

int MenuCallbackFailed(const CInfoException& e, const char* name)
{
    LogPrintf(DiscMakerLogLevel(), "%s%s failed", kDiskMakerPrefix, name);
    e.Trace(DiscMakerLogLevel());
    return MapModuleResult(e.GetResult());
}

std::string DiscMenuFolder()
{
    ProjektInfo* disc = CurrentDiscProject();
    // A disc project without a folder has an empty pi_DirName and falls through to the work
    // folder.
    if (disc && disc->pi_DirName[0])
        return disc->pi_DirName;
    std::string folder;
    (void)GetPathSettingStr(kWorkFolderProjects, nullptr, &folder, 0);
    return folder;
}

namespace {

// The number of tracks marked `marks` in the source; the target needs as
// many free ones after its last used track, and gets them in order.
int CopyMarkedTracks(ProjektInfo* source, ProjektInfo* target, uint32_t marks)
{
    // Collected before anything is copied, so that a target with too few free tracks is refused
    // unchanged.
    std::vector<SampleInfo*> marked;
    for (SampleInfo* track : TracksOf(source))
        if (GetTrackMarks(track) & marks)
            marked.push_back(track);
    const std::vector<SampleInfo*> targets = TracksOfMenu(target);
    // Only tracks behind the last used one count as free; gaps between used tracks do not. With 16
    // tracks and last used index 3, 16 - 3 - 1 = 12 are free; in an empty target the index is -1
    // and all 16 are.
    const auto free = static_cast<int32_t>(targets.size()) - GetLastUsedTrackIndex(target) - 1;
    if (free < static_cast<int32_t>(marked.size()))
        return 1;
    // The copies take the very last tracks, not the first free ones: two marked tracks in a target
    // of 16 go to indexes 14 and 15, in source order.
    size_t next = targets.size() - marked.size();
    for (SampleInfo* track : marked) {
        SampleInfo* copy = targets[next++];
        if (!CopyTrackRange(track, copy, 0, 0x7fffffff, 0))
            return 1;
        // The overlay keeps its lock and the rest of its attributes.
        copy->si_Flags = track->si_Flags;
        // The marks live in a word apart from si_Flags. Without them ClearMarkedTracks would not
        // find the copy later.
        SetTrackMarks(copy, GetTrackMarks(track));
    }
    return 0;
}

int ClearMarkedMenuTracks(void* menu, uint32_t marks)
{
    // Turns the count into a callback result: no matching track is still success (0), and only the
    // -1 for an unlisted project becomes 1.
    return ClearMarkedTracks(static_cast<ProjektInfo*>(menu), marks) < 0 ? 1 : 0;
}

} // namespace

// The marks are the track's third flag word, which nothing else of the
// program uses: they go with the track and are saved with a stored menu.
uint32_t GetTrackMarks(const SampleInfo* track) { return track ? track->si_TrackFlags3 : 0; }

// Replaces the whole word. To change single marks, a caller has to merge them with GetTrackMarks
// first, as ClearMarkedTracks does.
void SetTrackMarks(SampleInfo* track, uint32_t marks)
{
    if (track)
        track->si_TrackFlags3 = marks;
}

int32_t ClearMarkedTracks(ProjektInfo* project, uint32_t marks)
{
    if (!ListedMenu(project))
        return -1;
    int32_t cleared = 0;
    for (SampleInfo* track : TracksOf(project)) {
        const uint32_t had = GetTrackMarks(track);
        // One common bit is enough, so a track with several marks is emptied as soon as one of
        // them is asked for.
        if (!(had & marks))
            continue;
        track->si_Flags &= ~SI_LOCKED;
        // Fetches the first entry anew each time, so the loop never steps on from an entry that
        // was just removed.
        while (auto* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList))
            RemovePlayListEntry(track, o);
        // Marks that were not asked for survive: 0xA cleared with 0x8 leaves 0x2.
        SetTrackMarks(track, had & ~marks);
        ++cleared;
    }
    return cleared;
}

// Counts from 0 and looks at all tracks, so with objects on tracks 0 and 5 the answer is 5,
// whatever lies between.
int32_t GetLastUsedTrackIndex(ProjektInfo* project)
{
    if (!project)
        return -1;
    int32_t index = 0, last = -1;
    for (SampleInfo* track : TracksOf(project)) {
        if (FirstEntry<PlayListEntry>(&track->si_PlayListEntryList))
            last = index;
        ++index;
    }
    return last;
}

ProjektInfo* FindWorkingMenu()
{
    if (!SampleBase)
        return nullptr;
    // The first match is enough, since MakeWorkingMenu takes the flag from the previous working
    // menu before it sets a new one.
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (IsWorkingMenu(p))
            return p;
    return nullptr;
}

bool IsWorkingMenu(const ProjektInfo* project)
{
    // Both bits must be set. A menu that lost PI_STATE_KEEP_OPEN is still a disc menu, but no
    // longer the working one.
    return project && (project->pi_StateFlags & kWorkingMenuFlags) == kWorkingMenuFlags;
}

bool MakeWorkingMenu(ProjektInfo* menu)
{
    if (!ListedMenu(menu) || !(menu->pi_StateFlags & PI_STATE_DISC_MENU))
        return false;
    // The former working menu loses just the flag for being edited and stays a disc menu. Calling
    // this again for the same menu changes nothing.
    if (ProjektInfo* other = FindWorkingMenu(); other && other != menu)
        other->pi_StateFlags &= ~PI_STATE_KEEP_OPEN;
    menu->pi_StateFlags |= kWorkingMenuFlags;
    return true;
}

// Returns a reference to the static itself, so callers set and clear the pointer through the call.
// It does not own the project, which is why CBCloseMenu resets it before closing that project.
ProjektInfo*& ReplacedMenuReference()
{
    static ProjektInfo* replaced = nullptr;
    return replaced;
}

int ReplaceDiscWorkingMovie(ProjektInfo* movie)
{
    ProjektInfo* working = FindWorkingMenu();
    // With no working menu, or when the movie already is that menu, nothing is replaced and both
    // projects stay open.
    if (!working || movie == working || !ListedMenu(working) || !ListedMenu(movie))
        return 0;
    (void)ClearMarkedTracks(movie, kMenuPictureTracks);
    if (CopyMarkedTracks(working, movie, kMenuPictureTracks) != 0) {
        // CopyMarkedTracks reports only success or failure, so the number for the message is
        // counted here.
        int32_t marked = 0;
        for (SampleInfo* track : TracksOf(working))
            marked += (GetTrackMarks(track) & kMenuPictureTracks) ? 1 : 0;
        char text[256];
        std::snprintf(text, sizeof text,
                      LoadResStringDefault(7731,
                                           "Il menu usa %d tracce sopra il filmato: il filmato non ne ha "
                                           "abbastanza libere."),
                      marked);
        ShowMessageText(text, MB_OK);
        // The movie that cannot take the picture is closed, and the working menu keeps its flags
        // and its role.
        CloseProjekt(movie);
        return 0;
    }
    // The old menu is closed only after its picture was copied, and gives up its flag before the
    // movie gets it, so two working menus never exist side by side.
    working->pi_StateFlags &= ~PI_STATE_KEEP_OPEN;
    CloseProjekt(working);
    // Sets both flags directly: MakeWorkingMenu would refuse a movie that is not yet marked as a
    // disc menu.
    movie->pi_StateFlags |= kWorkingMenuFlags;
    ReplacedMenuReference() = movie;
    return 1;
}

extern "C" void* CBNewMenu()
{
    NewProjektParams params;
    params.Init();
    params.npp_TrackCount = kMenuTrackCount;
    params.npp_Kind = PROJEKT_KIND_VIP;
    params.nsp_Length = kNewMenuLength;
    params.nsp_Bits = 16;
    params.nsp_MediaFlags = kNewMenuMediaFlags;
    std::string folder = DiscMenuFolder();
    const std::string name = MakeUniqueMovieName(LoadResStringDefault(kMenuNameText, "Menu"), true, true, folder);
    // The parameters hold bare pointers into these two strings, so both must live until
    // CreateProjekt returns.
    params.npp_Name = name.c_str();
    params.npp_Folder = folder.c_str();
    ProjektInfo* menu = CreateProjekt(&params, kCreateAsModule);
    // A new menu is a disc menu but not yet the working one. If creation fails, the null pointer
    // goes back to the module.
    if (menu)
        menu->pi_StateFlags |= PI_STATE_DISC_MENU;
    return menu;
}

extern "C" int CBCloseMenu(void* project)
{
    ProjektInfo* menu = ListedMenu(project);
    if (!menu)
        return 1;
    menu->pi_StateFlags &= ~PI_STATE_KEEP_OPEN;
    // The change count is reset before closing, so the project goes as an unchanged one.
    SetProjektChangeCount(menu, 0);
    if (ReplacedMenuReference() == menu)
        ReplacedMenuReference() = nullptr;
    CloseProjekt(menu);
    // Comes after the menu is closed, when its tracks no longer count as users of any wave
    // project.
    CloseUnusedWaveProjekte();
    return 0;
}

extern "C" int CBGetMenuInfo(void* project, TDiscMenuInfo* info)
{
    try {
        ProjektInfo* menu = ListedMenu(project);
        if (!menu || !info)
            return 1;
        // Works on a local copy that is written back at the end, so a failure on the way leaves
        // the module's record as it was.
        TDiscMenuInfo local = CheckedMenuRecord(info, "wrong TDiscMenuInfo::cbSize");
        local.length = PositionToDiscTime(GetProjektEnd(menu, true), menu);
        local.frameRate = static_cast<float>(menu->pi_FrameRate);
        const MarkerListEntry* loop = FindMenuLoopMarker(menu);
        // A menu without a loop marker loops from position 0.
        local.loopStart = PositionToDiscTime(loop ? loop->mle_StartSample : 0, menu);
        local.width = menu->pi_Res[0];
        local.height = menu->pi_Res[1];
        local.aspect = static_cast<float>(menu->pi_AspectRatio);
        // An unnamed menu has no path to report; the module's buffer is then left untouched and
        // the call still succeeds.
        if (local.saveFileName && local.fileNameLen && IsProjectNamed(menu)) {
            const std::string path = JoinPathString(menu->pi_DirName, menu->pi_FileName);
            // The terminating zero needs room too: a path of 20 bytes requires a fileNameLen of at
            // least 21.
            if (path.size() + 1 > local.fileNameLen)
                THROW_INFO_EXCEPTION_TEXT(E_FAIL, "wrong TDiscMenuInfo::saveFileName or fileNameLen");
            std::memcpy(local.saveFileName, path.c_str(), path.size() + 1);
        }
        // Copies just the size known here, so a longer record of the module keeps its remaining
        // bytes.
        std::memcpy(info, &local, sizeof local);
        return 0;
    } catch (const CInfoException& e) {
        return MenuCallbackFailed(e, "CBGetMenuInfo");
    }
}

extern "C" int CBClearMenuVisuals(void* menu) { return ClearMarkedMenuTracks(menu, kMenuVisualTracks); }
extern "C" int CBClearMenuBackground(void* menu) { return ClearMarkedMenuTracks(menu, kMenuBackgroundTracks); }
extern "C" int CBClearMenuPicture(void* menu) { return ClearMarkedMenuTracks(menu, kMenuPictureTracks); }
extern "C" int CBUnusedMenuWord(void*, void*, void*) { return 1; }

extern "C" int CBSetMenuCommon(void* project, const TMenuCommon* common)
{
    try {
        ProjektInfo* menu = ListedMenu(project);
        if (!menu || !common)
            return 1;
        const TMenuCommon local = CheckedMenuRecord(common, "wrong TMenuCommon::cbSize");
        const double aspect = menu->pi_AspectRatio;
        menu->pi_AspectRatio = local.aspect;
        // A negative length keeps the menu's; one past the positions (a
        // sample count wrapping round) or the project's memory is refused,
        // and the menu keeps its aspect too.
        if (local.length.value >= 0) {
            // A length of 0 selects the default: with pi_Periods at 44100 that is 44100 * 8 =
            // 352800. The product is formed in 64 bits so that it cannot overflow.
            const int64_t length = local.length.value > 0 ? DiscTimeToPosition(local.length, menu)
                                                          : int64_t(menu->pi_Periods) * kDefaultMenuSeconds;
            if (length < 0 || !SetProjectSampleLength(menu, length)) {
                menu->pi_AspectRatio = aspect;
                return 1;
            }
        }
        // A negative loop start leaves the marker as it is, whereas 0 is a real position and sets
        // it.
        if (local.loopStart.value >= 0) {
            const int32_t position = DiscTimeToPosition(local.loopStart, menu);
            // An existing marker is moved instead of adding a second one of the same name, which
            // would make FindMenuLoopMarker depend on list order.
            if (MarkerListEntry* loop = FindMenuLoopMarker(menu))
                MoveCursorEntry(menu, loop, position, 0, MCE_NO_REDRAW, nullptr);
            else
                (void)SetCursorEntry(menu, kMenuLoopMarker, MARKER_POSITION, position, 0);
        }
        return 0;
    } catch (const CInfoException& e) {
        return MenuCallbackFailed(e, "CBSetMenuCommon");
    }
}

extern "C" int CBCopyMenuOverlays(void* source, void* target)
{
    ProjektInfo* from = ListedMenu(source);
    ProjektInfo* to = ListedMenu(target);
    if (!from || !to)
        return 1;
    // Unlike ReplaceDiscWorkingMovie, this does not clear the target's own picture tracks first,
    // so they count as used when free tracks are sought.
    return CopyMarkedTracks(from, to, kMenuPictureTracks);
}

extern "C" int CBGetMenuEditInfo(void* project, TMenuEditInfo* info)
{
    try {
        // Only a null pointer is refused here. A pointer to a menu that is no longer listed is a
        // valid question, answered by the branches below.
        if (!project || !info)
            return 1;
        TMenuEditInfo local = CheckedMenuRecord(info, "wrong TMenuEditInfo::cbSize");
        ProjektInfo*& replaced = ReplacedMenuReference();
        if (ProjektInfo* menu = ListedMenu(project)) {
            local.modified = GetProjektChangeCount(menu) != 0 ? 1 : 0;
            local.project = menu;
        } else if (ListedMenu(replaced)) {
            // The asked menu is gone but a movie took its place: the module gets that movie's
            // pointer and is told of a modification, whatever its change count.
            local.modified = 1;
            local.project = replaced;
        } else {
            local.modified = 0;
            local.project = nullptr;
        }
        // The replacement is reported once. Any call that gets this far clears it, so asking again
        // with the old pointer yields a null project.
        replaced = nullptr;
        std::memcpy(info, &local, sizeof local);
        return 0;
    } catch (const CInfoException& e) {
        return MenuCallbackFailed(e, "CBGetMenuEditInfo");
    }
}
