/*
 * Handles files that reach the program from its explorer or by a drop, from sorting them by type
 * to placing them in the current arrangement. A drop is expanded into two parallel lists, paths
 * and type codes, which are counted and then thinned out so that disc projects, projects and other
 * files do not mix freely; each list function needs both lists to have the same length. A
 * double-clicked file takes its own route: projects are opened, effect files may go to the
 * selection, and the rest becomes an object that is then given texts, loop data and marks before
 * the undo snapshot. The remaining functions look up projects, windows and views through the
 * project list in SampleBase.
 */
#include "editing/ExplorerFiles.h"

#include "editing/AddFile.h"
#include "editing/EditingServices.h"
#include "editing/EffectsOntoObjects.h"
#include "editing/ObjectColors.h"
#include "editing/ProjectLookups.h"
#include "editing/TemplateSlots.h"
#include "editing/WaveProjektObjects.h"

#include "projectfiles/FileTypes.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectLoader.h"

#include "import/FileKinds.h"
#include "import/ID3Tags.h"
#include "import/OggComments.h"

#include "audio/SampleBase.h"
#include "core/ConfigurationManager.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "listeners/ProgramNotify.h"
#include "model/ModelServices.h"
#include "model/ObjectExtras.h"
#include "model/ObjectMoves.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/StretchPositions.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "platform/mmio/Mmio.h"
#include "platform/user/Input.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "audio/ShellServices.h"
#include "model/ExplorerServices.h"
#include "listeners/AudioEngineServices.h"
#include "core/SettingsServices.h"
#include "listeners/VideoServices.h"
#include "core/UsageCounterServices.h"
#include "editing/ExplorerLibraryServices.h"
#include "editing/MaintenanceServices.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <strings.h>

namespace {

// The explorer's file kinds 104 are transitions.
constexpr int32_t kTransition = IFK_VIDEO_EFFECT;
// Bit of the action flags that keeps a disc project opened by a double click out of the usage
// count.
constexpr uint32_t kExplorerNoCount = 0x80000;
constexpr uint32_t kLoopSeries = PLE2_HARMONY_LOOP;
// Indexes of the object's text notes, as written by SetObjectMediaTexts.
constexpr int32_t kTextAlbum = 0, kTextArtist = 1, kTextName = 2;

int32_t TypeOf(const char* path) { return CFileType(path).m_TypeCode; }

bool IsProjectType(int32_t type) { return type == DROP_PROJECT || type == DROP_PROJECT_OTHER; }
bool IsDiscProjectType(int32_t type) { return type == DROP_DISC_PROJECT || type == DROP_DISC_PROJECT_FILE; }

// Paths and types belong together by index, so lists of different length are refused before
// anything reads or erases in them.
HRESULT CheckLists(const std::vector<std::string>* paths, const std::vector<int32_t>* types)
{
    if (!paths || !types)
        return E_POINTER;
    return paths->size() == types->size() ? S_OK : E_FAIL;
}

// A text the import layer handed out, copied and freed.
std::string Taken(char* text)
{
    std::string s = text ? text : "";
    // The text must come from malloc. Null is allowed: it becomes an empty string and free ignores
    // it.
    std::free(text);
    return s;
}

// Only the first disc project of a list is loaded.
bool LoadFirstDiscProject(const std::vector<std::string>& paths, const std::vector<int32_t>& types,
                          const char* counterKey)
{
    for (size_t i = 0; i < paths.size(); ++i)
        if (IsDiscProjectType(types[i])) {
            // True means that a disc project was found, even if it failed to load. Only a
            // successful load sends the Opened event and counts the use.
            if (!LoadProjectDefault(paths[i].c_str(), nullptr, 0, 0))
                return true;
            NotifyProjectEvent(CurrentArrangement(), nullptr, ProjectEvent::Opened, 0);
            if (counterKey)
                GetUsageCounterServices().CountUse(counterKey, "DIP_ACTIONS", 0, 1, 1);
            return true;
        }
    return false;
}

bool OpenProjects(const std::vector<std::string>& paths, const std::vector<int32_t>& types)
{
    // Opens every project of the list. Only the first call gets true as its second argument, and
    // the result tells whether there was a project at all.
    bool first = true, any = false;
    for (size_t i = 0; i < paths.size(); ++i)
        if (IsProjectType(types[i])) {
            GetViewServices().OpenProjectFromFile(paths[i].c_str(), first);
            first = false;
            any = true;
        }
    return any;
}

// Files that the explorer leaves alone: slides and video plug-ins, and
// transitions.
bool IsSlideOrPluginOrTransition(const char* path, int32_t type)
{
    if (type == kTransition)
        return true;
    if (type != IFK_ACCEPTED)
        return false;
    const char* slides = GetSettingsServices().GetSlideFolder();
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The slide folder is compared only when one is set. For plug-ins just the last folder name
    // counts, in any case of letters, and only if a plug-in folder exists.
    if (slides[0] && SamePath(folder.c_str(), WithoutTrailingSeparators(slides).c_str()))
        return true;
    return GetVideoServices().HasAnyVfxPluginsFolder() &&
           strcasecmp(GetFileNameString(folder.c_str()).c_str(), "Plugins") == 0;
}

// A loop of a collection becomes the file of the variant that fits where
// it will be placed (the append position when the loop has none). An
// explorer that places its loops itself gives the position and the track.
std::string ResolveLoopCollectionFile(ProjektInfo* vip, const char* path, int32_t& trackIndex)
{
    const MusicServices& s = GetMusicServices();
    int32_t position = -1;
    // A file that is not claimed as a loop collection keeps its path, and trackIndex is left
    // alone.
    if (!s.ClaimLoopCollectionFile(path, &position))
        return path;
    const ExplorerServices& explorer = GetExplorerServices();
    if (explorer.IsExplorerTarniskMode()) {
        int dropPosition = position, dropTrack = trackIndex;
        explorer.GetExplorerDropInsertInfo(&dropPosition, &dropTrack);
        position = dropPosition;
        // A track outside the arrangement is ignored, so the caller's valid index survives. The
        // position is taken over in either case and may still be negative.
        if (dropTrack >= 0 && dropTrack < vip->pi_SampleInfoCount)
            trackIndex = dropTrack;
    }
    if (position < 0) {
        position = ENDLESS;
        GetAppendPosition(vip, &position, &trackIndex, nullptr, 1, nullptr, 0);
    }
    std::string variant;
    // If no variant is picked, or an empty one comes back, the collection's own path is used.
    return s.PickLoopVariant(path, position, &variant) && !variant.empty() ? variant : path;
}

// Material the smart preview may take: sound-pool audio.
bool IsSoundPoolMaterial(const char* path, int32_t type)
{
    // An MP3 name counts only together with the type IFK_AIFF, while .TAK is accepted by its
    // ending alone.
    return type == IFK_WAVE || type == IFK_OGG || HasExtension(path, ".TAK") ||
           (type == IFK_AIFF && HasExtension(path, ".MP3"));
}

bool IsUnderFolder(const std::string& folder, const std::string& root)
{
    // Compares the two folders for being the same, so a subfolder of the root does not count. An
    // empty root matches nothing.
    return !root.empty() && SamePath(folder.c_str(), WithoutTrailingSeparators(root).c_str());
}

// A file of a numbered loop series ("Bass1", "Bass2", "Bass3" ... up to 7)
// in the sound pool or the current hard-disk folder: the explorer's folder
// holds the numbers 1 to 3 of its stem and no other ending of it.
bool IsNumberedLoopSeries(const char* path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    std::string hardDisk;
    GetSettingsServices().GetHardDiskFolder(&hardDisk);
    if (!(GetMusicServices().IsSoundPoolFolder(folder.c_str()) || IsUnderFolder(folder, hardDisk)) ||
        GetMusicServices().IsExcludedSoundPoolFolder(folder.c_str()))
        return false;
    const std::string title = NameWithoutExtension(GetFileNameString(path));
    // At least one character must remain as the stem once the last one is cut off.
    if (title.size() < 2)
        return false;
    const std::string stem = title.substr(0, title.size() - 1);
    std::vector<std::string> files;
    GetExplorerLibraryServices().GetExplorerFolderFiles(&files);
    bool numbers[8] = {};
    for (const std::string& file : files) {
        const std::string other = NameWithoutExtension(GetFileNameString(file.c_str()));
        // Only names of the same length with the same stem belong to the series. For "Bass1" the
        // stem is "Bass": "bass2" is compared further, while "Bass10" is one character longer and
        // is passed over.
        if (other.size() != title.size() || strncasecmp(other.c_str(), stem.c_str(), stem.size()) != 0)
            continue;
        const char last = other.back();
        // One other ending spoils the whole series: "Bass8" or "BassX" beside "Bass1" to "Bass3"
        // gives false. The check also keeps the index into numbers between 1 and 7.
        if (last < '1' || last > '7')
            return false;
        numbers[last - '0'] = true;
    }
    return numbers[1] && numbers[2] && numbers[3];
}

} // namespace

void LoopAquariumObject(PlayListEntry* o)
{
    // An object that already has PLE_LOOP_INIT is left alone, so a second call cannot overwrite
    // its loop range.
    if (!o || !o->ple_PI || (o->ple_Flags & PLE_LOOP_INIT))
        return;
    CConfigurationManager* config = GetConfigurationManager();
    if (!config)
        return;
    const std::string aquarium = config->GetProgramFolder() + "Vu Dezor Eduzu/Video-Loops/aquarium/";
    // A prefix test that ignores case, so files in subfolders of this folder match too.
    if (strncasecmp(o->ple_PI->pi_SourceFileName, aquarium.c_str(), aquarium.size()) != 0)
        return;
    o->ple_Flags |= PLE_LOOP_INIT;
    // The loop spans exactly the part of the sample the object uses now, in both the original and
    // the current sample positions.
    o->ple_OrigLoopStart = o->ple_OrigStartSample;
    o->ple_OrigLoopEnd = o->ple_OrigEndSample;
    o->ple_LoopStart = o->ple_StartSample;
    o->ple_LoopEnd = o->ple_EndSample;
}

bool IsDefaultFolderFileType(int32_t type) { return type == DROP_DEFAULT_KIND; }

// Takes the files directly inside the folder and does not descend into subfolders. A folder that
// cannot be opened gives no entries. The results are appended, so earlier contents of both lists
// stay.
void CollectFolderFiles(std::vector<std::string>& paths, std::vector<int32_t>& types, DropFilter filter, DropCounters*,
                        int32_t depth, const std::string& folder, int32_t* deepest)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        // When file_size fails it returns the largest value, which passes the test for empty
        // files; the error code has to be checked as well.
        if (entry.is_directory(ignored) || (entry.file_size(ignored) & 0xFFFFFFFFu) == 0 || ignored)
            continue;
        names.push_back(entry.path().filename().string());
    }
    // The directory's own order is unspecified, so sorting makes the insert order repeatable. It
    // compares characters, not numbers: "10.wav" comes before "2.wav".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = JoinPathString(folder.c_str(), name.c_str());
        const int32_t type = TypeOf(path.c_str());
        if (!filter(type))
            continue;
        paths.push_back(path);
        types.push_back(type);
        if (deepest)
            *deepest = std::max(*deepest, depth + 1);
    }
}

// The filter applies only to files found in dropped folders. Files dropped directly are kept
// whatever their type, and CountFilesByType sorts them later.
HRESULT ExpandDroppedFiles(std::vector<std::string>& paths, std::vector<int32_t>& types, DropCounters* counters,
                           const std::vector<std::string>& dropped, DropFilter filter)
{
    if (!filter)
        filter = IsDefaultFolderFileType;
    GetShellServices().SetWaitCursor(true);
    int32_t deepest = 0;
    for (const std::string& path : dropped) {
        if (std::filesystem::is_directory(path)) {
            CollectFolderFiles(paths, types, filter, counters, 0, path, &deepest);
        } else {
            paths.push_back(path);
            types.push_back(TypeOf(path.c_str()));
        }
    }
    GetShellServices().SetWaitCursor(false);
    HRESULT result = S_OK;
    if (counters) {
        result = CountFilesByType(counters, paths, types);
        // Has to come after the counting, which resets the whole structure.
        if (result == S_OK)
            counters->deepestLevel = deepest;
    }
    // An empty drop always gives E_DROP_NOTHING_USABLE. A dropped folder without accepted files
    // leads to E_DROP_EMPTY_LIST instead, but only if counters were passed and the lists were
    // empty before.
    return dropped.empty() ? E_DROP_NOTHING_USABLE : result;
}

// On an error the counters keep their old values, since they are reset only after all checks.
HRESULT CountFilesByType(DropCounters* counters, const std::vector<std::string>& paths,
                         const std::vector<int32_t>& types)
{
    if (!counters)
        return E_POINTER;
    if (const HRESULT r = CheckLists(&paths, &types); r != S_OK)
        return r;
    if (paths.empty())
        return E_DROP_EMPTY_LIST;
    *counters = DropCounters{};
    for (int32_t type : types) {
        if (type == DROP_PROJECT)
            ++counters->projects;
        else if (type == DROP_DISC_PROJECT)
            ++counters->discProjects;
        else if (type == DROP_DISC_PROJECT_FILE)
            ++counters->discProjectFiles;
        else
            ++counters->others;
        // Counted in addition to the groups above, so defaultKind is not a further share of the
        // total.
        if (type == DROP_DEFAULT_KIND)
            ++counters->defaultKind;
    }
    return S_OK;
}

HRESULT RemoveFilesOfType(std::vector<std::string>& paths, std::vector<int32_t>& types, int32_t* removed, int32_t type)
{
    if (const HRESULT r = CheckLists(&paths, &types); r != S_OK)
        return r;
    int32_t count = 0;
    // Runs from the back so that an erase moves only entries already checked. Both lists lose the
    // same index and stay in step.
    for (size_t i = paths.size(); i-- > 0;)
        if (types[i] == type) {
            paths.erase(paths.begin() + std::ptrdiff_t(i));
            types.erase(types.begin() + std::ptrdiff_t(i));
            ++count;
        }
    if (removed)
        *removed = count;
    return S_OK;
}

HRESULT KeepFirstFileOfType(std::vector<std::string>& paths, std::vector<int32_t>& types, int32_t type)
{
    if (const HRESULT r = CheckLists(&paths, &types); r != S_OK)
        return r;
    const auto first = std::find(types.begin(), types.end(), type);
    // A list without the type is an error here, unlike in RemoveFilesOfType, where removing
    // nothing succeeds.
    if (first == types.end())
        return E_FAIL;
    // Stops just behind the first match: with matches at 0 and 2 in a list of three, i takes 2 and
    // 1, and index 0 stays. Erasing only behind first also keeps that iterator valid for the
    // condition, which reads it again on each pass.
    for (size_t i = paths.size(); i-- > size_t(first - types.begin()) + 1;)
        if (types[i] == type) {
            paths.erase(paths.begin() + std::ptrdiff_t(i));
            types.erase(types.begin() + std::ptrdiff_t(i));
        }
    return S_OK;
}

// The counters must come from CountFilesByType for these same lists; they are not recounted here.
// Unknown files go first, then disc projects are settled, then projects that stand beside other
// files.
HRESULT ReduceDroppedFileList(const DropCounters& counters, std::vector<std::string>& paths,
                              std::vector<int32_t>& types)
{
    int32_t others = counters.others;
    const int32_t projects = counters.projects;
    HRESULT result = S_OK;
    bool unknownRemoved = false;
    auto failed = [](HRESULT r) { return r != S_OK && r != E_DROP_NOTHING_USABLE; };
    if (others >= 2) {
        int32_t removed = 0;
        result = RemoveFilesOfType(paths, types, &removed, DROP_UNKNOWN);
        if (failed(result))
            return result;
        // The lowered count decides about disc projects below. Two unknown files beside one disc
        // project bring others from 2 to 0, so the disc project now stands alone and is kept. A
        // single unknown file is not removed and makes the disc project go.
        others -= removed;
        unknownRemoved = true;
    }
    // Disc projects stand only alone: beside other files they are dropped.
    auto discProjects = [&](int32_t type, int32_t count) -> std::pair<bool, HRESULT> {
        if (projects != 0 || others != 0)
            return {false, RemoveFilesOfType(paths, types, nullptr, type)};
        return {true, count >= 2 ? KeepFirstFileOfType(paths, types, type) : S_OK};
    };
    if (counters.discProjectFiles > 0 || counters.discProjects > 0) {
        if (counters.discProjectFiles > 0) {
            // DROP_DISC_PROJECT_FILE has priority: the other kind is removed first, so only one
            // kind of disc project is left to decide about.
            result = RemoveFilesOfType(paths, types, nullptr, DROP_DISC_PROJECT);
            if (failed(result))
                return result;
        }
        const int32_t type = counters.discProjectFiles > 0 ? DROP_DISC_PROJECT_FILE : DROP_DISC_PROJECT;
        const auto [alone, r] = discProjects(type, counters.discProjectFiles > 0 ? counters.discProjectFiles
                                                                                 : counters.discProjects);
        if (failed(r))
            return r;
        // A disc project that stands alone is the complete result. Otherwise the disc projects are
        // gone and the remaining projects and other files are weighed below.
        if (alone)
            return r;
    } else if (unknownRemoved) {
        return result;
    }
    if (projects > 0 && others > 0)
        return RemoveFilesOfType(paths, types, nullptr, DROP_PROJECT);
    return projects > 0 || others > 0 ? S_OK : E_DROP_NOTHING_USABLE;
}

HRESULT RemoveProjectFilesFromList(std::vector<std::string>* paths)
{
    if (!paths)
        return E_POINTER;
    // Decides by the file name's kind alone and keeps the order of the remaining paths.
    std::erase_if(*paths, [](const std::string& path) {
        const CProjectFileName name(path.c_str());
        const bool remove = name.IsProjectFile() || name.IsMidiFile() || name.IsEffectFile() ||
                            name.IsAnyDiscProjectFile();
        if (remove)
            TracePrintf("File '%s' removed from insert list.\n", path.c_str());
        return remove;
    });
    return S_OK;
}

HRESULT HandleExplorerDragDrop(const std::vector<std::string>& paths, const std::vector<int32_t>& types)
{
    if (const HRESULT r = CheckLists(&paths, &types); r != S_OK)
        return r;
    // Both steps run whatever the first one finds, so a list may open its projects and also load
    // one disc project. A disc project that was found but failed to load still gives S_OK.
    const bool projects = OpenProjects(paths, types);
    const bool disc = LoadFirstDiscProject(paths, types, "ExplorerDragDrop");
    return projects || disc ? S_OK : E_DROP_NOTHING_USABLE;
}

void HandleExplorerFileAction(const char* chosen, uint32_t actionFlags, int32_t trackIndex)
{
    if (!chosen)
        return;
    int32_t type = TypeOf(chosen);
    // path points into this copy, so the steps below do not depend on the caller's buffer staying
    // unchanged.
    const std::string chosenPath = chosen;
    const char* path = chosenPath.c_str();
    const std::vector<std::string> one{path};
    const std::vector<int32_t> oneType{type};
    if (IsProjectType(type)) {
        OpenProjects(one, oneType);
        return;
    }
    if (IsDiscProjectType(type)) {
        LoadFirstDiscProject(one, oneType, (actionFlags & kExplorerNoCount) ? nullptr : "ExplorerDoubleClick");
        return;
    }
    ProjektInfo* vip = CurrentArrangement();
    if (IsSlideOrPluginOrTransition(path, type) || !vip)
        return;
    GetAudioEngineServices().StopPlaying();
    // Takes over only if at least two selected objects accept the effect and the user agrees;
    // otherwise the file goes on as a normal insert.
    if (ApplyEffectFileToSelection(path, true))
        return;
    // Must come before the loop variant is chosen, because ResolveLoopCollectionFile works with
    // this track and may replace it.
    if (trackIndex < 0 || trackIndex >= vip->pi_SampleInfoCount)
        trackIndex = GetDefaultTrackForFile(vip, path);
    const std::string resolved = ResolveLoopCollectionFile(vip, path, trackIndex);
    // Compares the text, not the pointers. The type is worked out again because the variant may be
    // another kind of file; resolved has to outlive path from here on.
    if (resolved != path) {
        path = resolved.c_str();
        type = TypeOf(path);
    }
    PlayListEntry* o = nullptr;
    const MusicServices& s = GetMusicServices();
    // The smart preview has the first chance. Only if it gives no object is the file put into a
    // template or, failing that, added to the track.
    if (IsSoundPoolMaterial(path, type) && s.IsSmartPreviewOn())
        o = s.PreviewFileAsObject(path);
    if (!o && !CountSiblingEditorImport(path)) {
        if ((type == DROP_DEFAULT_KIND || type == IFK_ACCEPTED) &&
            InsertFilesIntoTemplate(vip, std::vector<std::string>{path}, true))
            o = FindFirstSelectedObject(vip);
        else
            o = AddFileToArrangement(path, path, trackIndex, ENDLESS, vip, 2, 1, 0,
                                     actionFlags | GetStyleFileInsertFlags(path) | 0x20001000, -1);
    }
    if (o) {
        SetObjectMediaTexts(o, path, LoadResString(3613), LoadResString(3613));
        LoopAquariumObject(o);
        MarkInsertedObject(o, path);
        if (type == IFK_OBJECT_FILE)
            CopyTextField(o->ple_SourceFileName, MODEL_NAME_LEN, GetFileNameString(path).c_str());
    }
    MarkChangedTracksForRedraw(vip);
    // Comes after the texts, loop range and marks are set, so that the undo snapshot includes
    // them.
    CreateUndoProjekt(vip);
    if (type == IFK_IMAGE_EFFECT || GetStyleFileInsertFlags(path) != 0x20)
        if (PlayListEntry* selected = FindFirstSelectedObject(vip))
            GetVideoServices().ShowVideoFrameAt(vip, selected->ple_StartZeit, false);
    GetExplorerServices().RefreshExplorerUsedFiles();
}

void SetObjectMediaTexts(PlayListEntry* o, const char* path, const char* defaultAlbum, const char* defaultArtist,
                         const char* name)
{
    if (!o || !path)
        return;
    std::string shown = name ? name : path;
    const int32_t type = TypeOf(path);
    if (type == IFK_ACCEPTED)
        return;
    std::string album, artist, title;
    bool untagged = false;
    // Ogg comments are used for Ogg files. Other files are asked for an ID3 tag, and the ID3V1 tag
    // is read only when GetID3TagVersion reports none.
    if (type == IFK_OGG) {
        album = Taken(GetOggAlbum(path));
        title = Taken(GetOggTitle(path));
        artist = Taken(GetOggArtist(path));
    } else if (GetID3TagVersion(path)) {
        album = Taken(GetID3Album(path));
        title = Taken(GetID3Title(path));
        artist = Taken(GetID3Artist(path));
    } else {
        // Stays true even if the ID3V1 tag supplies texts; the comparison further down then
        // decides whether there is something worth storing.
        untagged = true;
        ID3V1Texts v1;
        if (ReadID3V1Tag(path, &v1)) {
            album = v1.album;
            title = v1.title;
            artist = v1.artist;
        }
    }
    // An album alone, with neither title nor artist, is not enough, and the object's notes stay as
    // they are.
    if (!album.empty() && title.empty() && artist.empty())
        return;
    if (!title.empty())
        shown = title;
    if (album.empty())
        album = defaultAlbum ? defaultAlbum : "";
    if (artist.empty())
        artist = defaultArtist ? defaultArtist : "";
    shown = GetFileNameString(shown.c_str());
    // Nothing is written if the texts would only repeat the defaults and the file name. "Song.mp3"
    // without tags and without a name of its own gets no notes, but a different name passed in is
    // stored along with the defaults.
    if (untagged && album == (defaultAlbum ? defaultAlbum : "") && artist == (defaultArtist ? defaultArtist : "") &&
        shown == GetFileNameString(path))
        return;
    SetObjectTextNote(o, kTextAlbum, album.c_str(), int32_t(album.size()));
    SetObjectTextNote(o, kTextArtist, artist.c_str(), int32_t(artist.size()));
    SetObjectTextNote(o, kTextName, shown.c_str(), int32_t(shown.size()));
}

// Returns the object's own array as soon as one note is set. Single entries can still be null, and
// the pointer is valid only as long as the object.
const char* const* GetObjectMediaTexts(const PlayListEntry* o)
{
    if (!o)
        return nullptr;
    for (int i = 0; i < OBJECT_TEXT_NOTES; ++i)
        if (o->ple_TextNotes[i])
            return o->ple_TextNotes;
    return nullptr;
}

void MarkInsertedObject(PlayListEntry* o, const char* name)
{
    if (!o || !name)
        return;
    ApplyOverlayKindFromFileName(o);
    if (IsNumberedLoopSeries(name)) {
        GetMusicServices().RecordLoopSeriesObject(o);
        o->ple_Flags2 |= kLoopSeries;
    }
    GetMusicServices().MarkHarmonyObject(o);
}

// Only counts the use. The result is false in either case, so HandleExplorerFileAction goes on to
// insert the file.
bool CountSiblingEditorImport(const char* path)
{
    const char* extension = GetMaintenanceServices().GetSiblingEditorExtension();
    if (path && extension[0] && FileExists(SetFileExtensionString(path, extension).c_str()))
        GetUsageCounterServices().CountUse("TevFileImport", "MODULES", 0, 1, 1);
    return false;
}

ProjektInfo* FindVIPOfWindow(void* window)
{
    // A null window is refused first, since it would otherwise equal the null view or frame of a
    // project that has none.
    for (auto* p = SampleBase && window ? FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList) : nullptr; p;
         p = NextEntry(p))
        if (p->pi_View == window || p->pi_FrameWindow == window ||
            (p->pi_View && GetViewServices().IsWindowOfView(p->pi_View, window)))
            return p;
    return nullptr;
}

bool IsProjektUsedByObjects(ProjektInfo* wave, ProjektInfo* vip)
{
    if (!wave || !vip)
        return false;
    for (SampleInfo* t : TracksOf(vip))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_PI == wave)
                return true;
    return false;
}

bool HdpHasExistingOriginalVideo(const char* path)
{
    // The file is opened for reading without denying access to others, and is closed again before
    // the answer is returned. A null path or a failed open counts as no.
    HMMIO file = path ? mmioOpen(const_cast<char*>(path), nullptr, MMIO_READ | MMIO_DENYNONE) : nullptr;
    if (!file)
        return false;
    const bool answer = IsSampleProjectWithSource(path, file);
    mmioClose(file, 0);
    return answer;
}

// Without a filter each project with a view counts. out may be null if only the number is wanted;
// otherwise the projects are appended to what it holds.
int32_t CollectVIPsWithViews(TemplateFilter filter, std::vector<ProjektInfo*>* out)
{
    int32_t count = 0;
    for (auto* p = SampleBase ? FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList) : nullptr; p; p = NextEntry(p))
        if (HasProjektView(p) && (!filter || filter(p))) {
            ++count;
            if (out)
                out->push_back(p);
        }
    return count;
}

// The high bit tells whether the key is down right now. The mask drops the low bit, which can
// report an earlier press.
bool IsEscapePressed() { return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0; }
