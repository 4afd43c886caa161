// Entries let go over a movie's view: an effect file goes onto the object
// under the point, a template movie places the files in its slots, content
// packages install, and every other file becomes an object, one after
// another from the point on the track under it.
#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "views/ClipGroups.h"
#include "views/DrawingDriver.h"
#include "views/DropPositions.h"
#include "views/ViewHitTests.h"
#include "views/ViewZoom.h"

#include "audio/VPointer.h"
#include "core/Logger.h"
#include "core/StringTable.h"
#include "editing/AddFile.h"
#include "editing/EditingServices.h"
#include "editing/EffectsOntoObjects.h"
#include "editing/ExplorerFiles.h"
#include "editing/InsertModes.h"
#include "editing/TemplateSlots.h"
#include "editing/VirtClip.h"
#include "import/FileKinds.h"
#include "import/VideoStream.h"
#include "listeners/MusicServices.h"
#include "model/ExplorerServices.h"
#include "model/Groups.h"
#include "model/MultiSelection.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TitleServices.h"
#include "model/Undo.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Input.h"
#include "platform/user/Window.h"
#include "shell/OnlineServices.h"
#include "shell/ProjectViewLayout.h"
#include "video/VideoOutput.h"

#include <climits>
#include <cstring>
#include <strings.h>

namespace {

// The value is kPictureRunFlags and kOneByOneFlag together (0x20000000 | 0x1000). An ordinary file
// therefore carries the 0x1000 bit, and a picture of a run goes without it.
constexpr uint32_t kMovieDropFlags = 0x20001000;
constexpr uint32_t kOrdinaryFileFlag = 0x20;
constexpr uint32_t kStyleFileFlag = 0x80;
constexpr uint32_t kOneByOneFlag = 0x1000;
constexpr uint32_t kPictureRunFlags = 0x20000000;
// First program word: a video comes without its sound.
constexpr uint32_t kVideoWithoutSoundOption = 0x10000000;
constexpr uint32_t kVideoWithoutSoundFlag = 0x8000;
// Second program word: a drop of pictures alone makes a run of short ones.
constexpr uint32_t kPictureRunOption = 0x2000000;
constexpr uint32_t kTemplateDropFlags = 0x1400;
// Has the same value as kStyleFileFlag, but the two do not meet: this one goes to the template
// adder's Add, the other to AddFileToArrangement.
constexpr uint32_t kTemplateStoryboardFlag = 0x80;
constexpr UINT kImportProgressText = 1556; // "Importazione in corso..."
constexpr UINT kUnknownMediaText = 3613;   // "sconosciuto"
constexpr int32_t kPictureRunLength = 100;
constexpr int32_t kEndOfTrack = INT_MAX;
constexpr int32_t kVideoEffectFileType = 201;
constexpr int32_t kPluginClipType = 45;

// Decides whether a drop on a template movie is offered to the slots; one file of these types
// among many is enough. Type 45 is listed here as well, so IsPluginDrop has to look into such a
// file first.
bool IsTemplateMaterialType(int32_t type)
{
    for (int32_t material : {40, 43, 45, 48, 49, 50, 51, 105, 117, 124, 125})
        if (type == material)
            return true;
    return false;
}

// One file of the video-effect plug-ins' own material, which a template
// movie leaves to the ordinary placement.
bool IsPluginDrop(const std::vector<std::string>& files, const std::vector<int32_t>& types)
{
    // The types run parallel to the files, so types[0] belongs to the one file. Two plug-in files
    // dropped together do not count as a plug-in drop.
    if (files.size() != 1)
        return false;
    switch (types[0]) {
    case 104:
    case 204:
    case 206:
    case 207: return true;
    case kPluginClipType: return IsPlugInContent(files[0].c_str());
    default: return false;
    }
}

// Compares from the last dot on and without regard to case: "song.1.TAK" matches, "take" has no
// dot and does not.
bool HasTakeExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && strcasecmp(path.c_str() + dot, ".tak") == 0;
}

// GetKeyState gives a negative value while a key is down. Shift and Alt together make 0x1 | 0x4 =
// 0x5.
uint32_t KeysHeldForTemplate()
{
    return (::GetKeyState(VK_SHIFT) < 0 ? 0x1u : 0u) | (::GetKeyState(VK_CONTROL) < 0 ? 0x2u : 0u) |
           (::GetKeyState(VK_MENU) < 0 ? 0x4u : 0u);
}

// The template adder's answer: 0 placed, E_NO_PLACE_HOLDER for the
// ordinary placement, anything else is the drop's end.
HRESULT AddToTemplateMovie(ProjektInfo* movie, const std::vector<std::string>& files, int32_t position, int32_t track,
                           bool storyboard)
{
    IAddFileToArrangement* adder = nullptr;
    // Without an adder the answer is the same as for a missing slot, so the files still become
    // ordinary objects.
    if (FAILED(CreateAddFileToArrangement(CLSID_AddFileTemplate, &adder)) || !adder)
        return E_NO_PLACE_HOLDER;
    // With Ctrl held in the storyboard this makes 0x2 | 0x1400 | 0x80 = 0x1482.
    const uint32_t flags = KeysHeldForTemplate() | kTemplateDropFlags | (storyboard ? kTemplateStoryboardFlag : 0u);
    const HRESULT result = adder->Add(files, movie, position, track, flags);
    adder->Release();
    return result;
}

// A picture of a run lasts a moment, its end on a frame; it joins the run's group.
void MakePictureOfRun(ProjektInfo* movie, PlayListEntry* picture, int32_t group)
{
    // Works on an object that AddFileToArrangement has already placed. DropOnMovie takes the new
    // ple_EndZeit as the start of the next picture, so a run from 5000 on has its pictures near
    // 5000, 5100 and 5200, apart from the rounding to frames.
    const int32_t length = SnapToVideoFrame(movie, kPictureRunLength, 1.0);
    picture->ple_EndSample = length;
    picture->ple_EndZeit = SnapToVideoFrame(movie, picture->ple_StartZeit + length, 0.5);
    picture->ple_TempEndZeit = picture->ple_EndZeit;
    // The old group must be saved before the run's number overwrites it.
    picture->ple_PrevGroup = picture->ple_Group;
    picture->ple_Group = group;
}

} // namespace

// Reads the option at each call, so a changed setting counts from the next file on. The answer is
// 0x8000 or 0, ready to be or-ed into the flags for AddFileToArrangement.
uint32_t WithoutVideoSoundFlag()
{
    return (ProgramFlagWord(PROGRAM_FLAGS_FIRST) & kVideoWithoutSoundOption) ? kVideoWithoutSoundFlag : 0u;
}

// Expects at least one file and a type for each, in the same order: files[0] and types[0] are read
// without a test. The special cases come before the general placement, and a case that takes the
// drop returns at once. True does not promise a new object: Esc before the first file gives true
// as well.
bool CExplorerConfigEasyKRVT::DropOnMovie(ProjektInfo* movie, const std::vector<std::string>& files,
                                          const std::vector<int32_t>& types, bool sameKind, POINT screen)
{
    GetMusicServices().EndSmartPreview();
    HWND view = static_cast<CWnd*>(movie->pi_View)->GetSafeHwnd();
    POINT point = screen;
    ::ScreenToClient(view, &point);
    // A negative answer of the hit test becomes track 0.
    int32_t track = std::max(0, HitTestTrackIndex(movie, point.x, point.y));
    const TrackViewRect* strip = HitTestObject(movie, point.x, point.y, nullptr);
    int32_t position = DropPositionForFile(movie, strip, files[0].c_str(), point.x, true);
    // In the storyboard, position counts slots on track 0; elsewhere it is a time on the track.
    // The loop below moves it on accordingly.
    const bool storyboard = IsStoryboardLikeMode(movie);
    if (storyboard)
        StoryboardDropPosition(files[0].c_str(), types[0], point, movie, &position, &track);

    // The first file alone decides here. Once an object is found for it, the drop ends and the
    // other files are left out.
    if (IsVideoEffectFileName(files[0].c_str()) || IsAudioEffectFileName(files[0].c_str())) {
        bool afterLast = false;
        // With afterLast set the file is not treated as an effect for an object; it goes on to the
        // steps below and can become an object of its own.
        if (FindObjectForEffectDrop(movie, position, track, &afterLast, 0) && !afterLast) {
            if (DropEffectFileOnObject(files[0].c_str(), position, track) == 0)
                (void)AddFileToArrangement(files[0].c_str(), files[0].c_str(), track, position, movie, 2, 1, 0,
                                           kMovieDropFlags, -1);
            return true;
        }
    }
    if (!IsPluginDrop(files, types) && IsTemplateArrangement(movie) &&
        std::ranges::any_of(types, IsTemplateMaterialType)) {
        const HRESULT placed = AddToTemplateMovie(movie, files, position, track, storyboard);
        if (placed == S_OK)
            GetExplorerServices().RefreshExplorerUsedFiles();
        // The user chooses the parts of a video too long for the slot in
        // the monitor; the run fits them into the gap they go to.
        if (placed == E_SELECT_PARTS)
            return SUCCEEDED(PreviewEffectOnObject(movie, position, 0, files[0]));
        // Success and failure both end the drop here. E_NO_PLACE_HOLDER alone lets the files go on
        // to the ordinary placement.
        if (placed != E_NO_PLACE_HOLDER)
            return SUCCEEDED(placed);
    }
    bool installed = false;
    for (const std::string& file : files)
        if (GetOnlineServices().IsContentPackageFile(file.c_str()))
            installed = GetOnlineServices().InstallContentPackage(file.c_str());
    if (installed)
        return true;

    // Taken once before the loop, so that the pictures of a run share one number.
    const int32_t group = FindFreeGroupNumber();
    const int32_t count = static_cast<int32_t>(files.size());
    // UpdateProgress and EndProgress test the same flag, so a started display is ended even when
    // the loop breaks off.
    if (sameKind)
        StartGlobalProgressRes(0, count, kImportProgressText, 0, 0, 0);
    ClearGlobalMultiSelection();
    const bool dvdSelection = count > 1 && GetExplorerServices().IsExplorerInDvdMode();
    const bool pictureRun = sameKind && (ProgramFlagWord(PROGRAM_FLAGS_SECOND) & kPictureRunOption);
    const std::string unknown = StringTableText(kUnknownMediaText);
    bool placedAny = false;
    for (int32_t i = 0; i < count; ++i) {
        // Esc works between two files. What is already placed stays, and the steps after the loop
        // still run for it.
        if (IsEscapePressed())
            break;
        if (dvdSelection)
            MarkDvdSelectionFile(i);
        if (sameKind)
            (void)UpdateProgress(i, true);
        const char* file = files[i].c_str();
        const int insertable = IsInsertableFileType(types[i]);
        const int32_t target = storyboard && track == 0 ? StoryboardTrackForFile(movie, file) : track;
        PlayListEntry* object = nullptr;
        const bool styleEffect = GetTitleServices().IsStyleEffectFile(file, 1);
        if (pictureRun) {
            object = AddFileToArrangement(file, file, target, position, movie, 2, insertable, 0, kPictureRunFlags, -1);
            if (object)
                MakePictureOfRun(movie, object, group);
        } else {
            // With no option set and no style or companion file the call gets 0x20001020. The
            // option for videos without sound makes it 0x20009020, and a style file on top
            // 0x200090A0.
            uint32_t flags = kMovieDropFlags | kOrdinaryFileFlag | WithoutVideoSoundFlag();
            if (styleEffect || GetTitleServices().HasCompanionFile(file, true))
                flags |= kStyleFileFlag;
            // Such a file is placed with INT_MAX as its position. On a time track the end of the
            // new object then replaces that value for the next file.
            if (GetTitleServices().IsStyleEffectFile(file, 2))
                position = kEndOfTrack;
            (void)CountSiblingEditorImport(file);
            object = AddFileToArrangement(file, file, target, position, movie, 2, insertable, 0, flags | kOneByOneFlag,
                                          -1);
        }
        // A file that yields no object ends the loop; the files behind it are not tried.
        if (!object)
            break;
        placedAny = true;
        LogPrintfAlways("%s placed in \"%s\" from %d to %d", object->ple_SourceFileName, movie->pi_FileName,
                        object->ple_StartZeit, object->ple_EndZeit);
        SetObjectMediaTexts(object, file, unknown.c_str(), unknown.c_str());
        LoopAquariumObject(object);
        (void)SetObjectComment(object, "");
        // Three clips let go at slot 2 go to slots 2, 3 and 4. On a time track the next file
        // starts where this object ends, which in a picture run is the shortened end.
        if (storyboard && track == 0) {
            // The placement appends; the clip and what came with it go to the slot.
            InsertClipAtSlot(object, nullptr, movie, FindTrackOfObjectInProjekt(movie, object), position, 1);
            ++position;
        } else
            position = object->ple_EndZeit;
        if (HasTakeExtension(files[i]))
            std::snprintf(object->ple_TakeName, sizeof object->ple_TakeName, "%s", file);
        if (types[i] == kVideoEffectFileType || styleEffect)
            (void)DrawVideoAtPosition(movie, GetFirstObjectStart(movie), 0);
    }
    if (sameKind)
        EndProgress();
    // The view takes in the longer movie.
    if (placedAny)
        SetViewRange(movie, 0, ShownProjectEnd(movie));
    RedrawDirtyTracks(movie);
    // Stands behind the loop, so that one undo state covers all the files of the drop.
    CreateUndoProjekt(movie);
    GetExplorerServices().RefreshExplorerUsedFiles();
    ClearGlobalMultiSelection();
    ::SetFocus(view);
    return true;
}
