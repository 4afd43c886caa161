/*
 * Brings titles into the arrangement and keeps them intact when layered effects are reapplied.
 * Both public insertions run through InsertTitle, which resolves a template file, settles the
 * track, adds the file and restores the project's change count on failure. The track searches
 * return -1 when they find nothing, and InsertTitle reads a negative track as the file's default
 * one. Layered effect files take tracks above their object, so room is made by moving the object
 * down. TitleDataKeeper saves such a title's data at construction and hands it back after
 * SetLength has reloaded the effect file. Track indices count from zero at the top, and times are
 * sample positions.
 */
#include "titles/TitleInsertion.h"

#include "audio/RequesterServices.h"
#include "audio/SampleBase.h"
#include "core/ConfigurationManager.h"
#include "core/File.h"
#include "core/MainFrameServices.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "editing/AddFile.h"
#include "editing/EffectFileCommands.h"
#include "editing/WaveProjektObjects.h"
#include "listeners/ModelServices.h"
#include "model/Groups.h"
#include "model/ObjectMoves.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "projectfiles/ProjectFilePeeks.h"
#include "projectfiles/ProjectLoader.h"
#include "titles/TitleEditing.h"
#include "titles/TitleEditor.h"
#include "titles/TitlePreview.h"
#include "titles/TitleText.h"
#include "titles/TitleValues.h"
#include "video/ObjectGeometry.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Size of the buffer FindTitleTemplate writes to, so callers must offer at least this many bytes.
constexpr int kPathSize = 260;
constexpr int32_t kInsertMode = 2;
constexpr UINT IDS_OPEN_TITLE_FILE = 278;
constexpr UINT IDS_TITLE_FILE_EXTENSION = 280;
constexpr UINT IDS_TITLE_FILE_FILTER = 283;
constexpr UINT IDS_TITLE_TRACK_OCCUPIED = 4960;
constexpr UINT IDS_EDITOR_TRACK_OCCUPIED = 3971;
constexpr UINT IDS_SUBTITLES_ONLY_FOR_PICTURES = 138;
// Used twice in MovingTitleEnd, as the lower limit and as the factor of the scroll time.
constexpr int32_t kMinimumCaptionSeconds = 4;
// The tracks below an object on which its title is looked for.
constexpr int32_t kTitleTracksBelow = 6;

std::string TitleDirectory() { return GetTitleDirectory(); }

// Cuts the text to fit, terminator included. The result is true in every case so that callers can
// return it directly as their own success.
bool Copy(char* out, int size, const std::string& text)
{
    std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
    return true;
}

// The folder's file of that name, or its first file (by name) with the
// extension when `name` starts with "*".
std::string FindInFolder(const std::string& folder, const char* name)
{
    namespace fs = std::filesystem;
    if (folder.empty())
        return {};
    // A plain name has to exist in the folder under exactly that name; "*.tfx" goes on to the scan
    // below, where `name + 1` is the extension ".tfx".
    if (name[0] != '*') {
        const std::string path = JoinPathString(folder.c_str(), name);
        return FileExists(path.c_str()) ? path : std::string();
    }
    // With the error code a folder that cannot be opened gives an empty range instead of an
    // exception.
    std::error_code error;
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && HasExtension(entry.path().c_str(), name + 1))
            found.push_back(entry.path().string());
    // Directory iteration has no guaranteed order, so sorting makes the choice repeatable.
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
}

bool AskForTitleFile(char* found)
{
    char path[MAX_PATH] = {};
    bool changed = false;
    if (!GetRequesterServices().AskFileName(IDS_OPEN_TITLE_FILE, IDS_TITLE_FILE_FILTER, TitleDirectory().c_str(), path,
                                            sizeof path, &changed))
        return false;
    // The extension is checked after the dialog as well, since the requester's answer need not
    // match the filter. `found` is written only on success.
    if (!HasExtension(path, ".tfx") && !HasExtension(path, ".rtf")) {
        ShowMessageText(LoadResString(IDS_TITLE_FILE_EXTENSION), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return Copy(found, kPathSize, path);
}

// Any object on the track at or after the position is in a title's way.
bool IsObjectInTheWay(ProjektInfo* project, int32_t track, int32_t position)
{
    SampleInfo* t = GetProjektTrackAt(project, track);
    if (!t)
        return false;
    // An object that ends exactly at the position is not in the way: one running from 0 to 48,000
    // leaves 48,000 free. One that starts later does block, because its end lies beyond the
    // position too.
    for (PlayListEntry* o : ObjectsOf(t))
        if (o->ple_EndZeit > position)
            return true;
    return false;
}

void ShowTrackMessage(UINT id, int32_t track)
{
    char text[512] = {};
    // The resource string serves as the format and receives the track number counted from one.
    std::snprintf(text, sizeof text, LoadResString(id), track + 1);
    ShowMessageText(text, MB_OK | MB_ICONEXCLAMATION);
}

// The choices in which the public insertions differ. Callers fill it by position in a brace list,
// so the order of the fields must not change without them. A negative `track` asks for the file's
// default track, and `occupiedMessage` matters only with `checkTrack`.
struct TitleInsert {
    const char* name;
    bool checkTrack;
    int32_t track;
    UINT occupiedMessage;
    uint32_t insertFlags;
    bool keepObject;
    bool fromFile;
};

PlayListEntry* InsertTitle(ProjektInfo* project, int32_t position, const TitleInsert& how)
{
    if (!project)
        project = GetMainFrameServices().GetCurrentProject();
    char path[kPathSize] = {};
    // The template search stands last because it may open a file dialog, which should not appear
    // when the project or the name is missing.
    if (!how.name || !*how.name || !project || !FindTitleTemplate(path, how.name))
        return nullptr;
    int32_t track = how.track < 0 ? GetDefaultTrackForFile(project, path) : how.track;
    // A track past the end becomes the last one: in a project of 4 tracks, index 7 turns into 3.
    // The occupied check therefore has to follow.
    track = std::min(track, project->pi_SampleInfoCount - 1);
    if (how.checkTrack && IsObjectInTheWay(project, track, position)) {
        ShowTrackMessage(how.occupiedMessage, track);
        return nullptr;
    }
    // A title previewed on the monitor stops before the arrangement changes.
    StopTitlePreview();
    // Read before anything is added, so a failed or cancelled insertion can put the count back.
    const int32_t changes = GetProjektChangeCount(project);
    // The editor the insertion opens takes the look of the last title
    // confirmed, and a cancel there removes the title again.
    TitleEditorModule& editor = GetTitleEditorModule();
    editor.newTitleInserted = editor.applyLastTitleSettings = true;
    PlayListEntry* title = AddFileToArrangement(path, nullptr, track, position, project, kInsertMode, 1, 0,
                                                SeriesInsertFlags(how.insertFlags), -1);
    // Both switches belong to the shared editor module, so they are cleared right after the call,
    // whether or not it produced a title. Left on, they would apply to later uses of the editor.
    editor.newTitleInserted = editor.applyLastTitleSettings = false;
    // The pointer is passed by address and may be changed by the call, so the null test has to
    // come after it.
    UpdateTitleObjectBitmap(&title, project, how.keepObject);
    if (!title) {
        SetProjektChangeCount(project, changes);
        return nullptr;
    }
    if (how.fromFile)
        if (TitleData* t = GetTitleData(title))
            t->td_Flags |= TD_TEXT_FROM_USER;
    return title;
}

// The tracks a layered effect file needs above the object's track that are
// still taken: by the first track up holding an unlinked object over the
// object's time.
int32_t LayersInTheWay(ProjektInfo* project, PlayListEntry* object, int32_t layers)
{
    const int32_t own = GetTrackIndexOfObject(project, object);
    // Walks upwards from the nearest track, where a blocker costs the largest shift, so the first
    // hit decides. With 3 layers and the object on track 5, a blocker on track 4 gives 2 and one
    // on track 3 gives 1.
    for (int32_t i = 0; i < layers - 1; ++i) {
        SampleInfo* t = GetProjektTrackAt(project, own - 1 - i);
        // Running out of tracks above does not count as a blocker.
        if (!t)
            break;
        for (PlayListEntry* o : ObjectsOf(t)) {
            // Link id 0 means unlinked; without that test two unlinked objects would compare as
            // linked.
            const bool linked = object->ple_LinkId != 0 && o->ple_LinkId == object->ple_LinkId;
            // Objects that merely touch at an end do not overlap.
            if (!linked && o->ple_StartZeit < object->ple_EndZeit && o->ple_EndZeit > object->ple_StartZeit)
                return layers - i - 1;
        }
    }
    return 0;
}

// The caption title's end: long enough for a moving title to cross the
// picture, at least four seconds.
int32_t MovingTitleEnd(PlayListEntry* picture, PlayListEntry* title)
{
    const TitleData* t = GetTitleData(title);
    const bool across = (title->ple_TitleMotion & 0x10) != 0;
    // The 0x10 bit decides whether the horizontal rate is paired with the picture's width or the
    // vertical rate with its height.
    const int32_t rate = t ? (across ? t->td_ScrollRateX : t->td_ScrollRateY) : 1;
    const RECT shown = GetObjectDestRect(
        picture, 0, SwapSizeForRotation(GetSourceVideoSize(picture), picture->ple_PictureFlags), 1);
    const int32_t extent = across ? shown.right - shown.left : shown.bottom - shown.top;
    // A width of 720 at a rate of 320 gives 4 * 720 / 320 = 9 seconds; at a rate of 1000 the
    // division yields 2 and the minimum of 4 applies. Rates below 1 count as 1, which also avoids
    // dividing by zero.
    const int32_t seconds = std::max(kMinimumCaptionSeconds, kMinimumCaptionSeconds * extent / std::max(1, rate));
    const int32_t samplesPerSecond = title->ple_PI ? title->ple_PI->pi_Periods : 0;
    return title->ple_StartZeit + seconds * samplesPerSecond;
}

} // namespace

void GetStandardTitleFolder(char* buffer, int size)
{
    std::string folder;
    if (CConfigurationManager* manager = GetConfigurationManager())
        folder = manager->GetContentPath() + "Titles/standard/";
    // Also covers a missing configuration manager, which leaves the folder empty.
    if (folder.empty() || !IsDirectory(folder.c_str()))
        folder = TitleDirectory();
    (void)Copy(buffer, size, folder);
}

bool FindTitleTemplate(char* found, const char* name)
{
    char standard[kPathSize] = {};
    GetStandardTitleFolder(standard, sizeof standard);
    const std::string own = TitleDirectory();
    // The order is the priority: the exact name in either folder wins over any other template.
    // When the standard folder is missing both entries name the same directory, and the repeated
    // tries change nothing.
    const std::pair<std::string, const char*> tries[] = {
        {standard, name}, {own, name}, {standard, "*.tfx"}, {own, "*.tfx"}, {own, "*.rtf"}};
    for (const auto& [folder, pattern] : tries)
        if (const std::string path = FindInFolder(folder, pattern); !path.empty())
            return Copy(found, kPathSize, path);
    // The user is asked only after every folder try has failed.
    return AskForTitleFile(found);
}

PlayListEntry* InsertTitleFromFile(ProjektInfo* project, int32_t position, const char* name, bool checkTrack,
                                   int32_t track)
{
    return InsertTitle(project, position, {name, checkTrack, track, IDS_TITLE_TRACK_OCCUPIED, 0x1103, true, true});
}

PlayListEntry* InsertDefaultTitle(ProjektInfo* project, int32_t position, int32_t track)
{
    return InsertTitle(project, position, {"title.tfx", true, track, IDS_EDITOR_TRACK_OCCUPIED, 0x1003, false, false});
}

namespace {

// The first track below `own` free from the position on, within reach.
int32_t FreeTrackBelow(ProjektInfo* project, int32_t own, int32_t position)
{
    // Without a reference track the search would start at track 0, so a negative index is refused.
    if (own < 0)
        return -1;
    // With the object on track 2 of 12 the search covers tracks 3 to 8; with only 5 tracks it
    // covers 3 and 4.
    const int32_t last = std::min(project->pi_SampleInfoCount - 1, own + kTitleTracksBelow);
    for (int32_t track = own + 1; track <= last; ++track)
        if (!IsObjectInTheWay(project, track, position))
            return track;
    return -1;
}

} // namespace

int32_t TitleTrackFor(ProjektInfo* project, PlayListEntry* object)
{
    if (!project || !object || IsTrackLayoutType(GetTrackLayoutType()))
        return -1;
    return FreeTrackBelow(project, GetTrackIndexOfObject(project, object), object->ple_StartZeit);
}

int32_t TitleTrackAt(ProjektInfo* project, int32_t position)
{
    // The first picture or video found from the bottom settles the answer, even when
    // FreeTrackBelow then finds no free track and returns -1; pictures higher up are not tried.
    if (!project || IsTrackLayoutType(GetTrackLayoutType()))
        return -1;
    // The picture on the lowest track is the one seen there.
    for (int32_t track = project->pi_SampleInfoCount - 1; track >= 0; --track)
        if (SampleInfo* t = GetProjektTrackAt(project, track))
            for (PlayListEntry* o : ObjectsOf(t))
                if (o->ple_StartZeit <= position && position < o->ple_EndZeit &&
                    (ObjectMediaFlags(o) & (MF_VIDEO | MF_PICTURE)))
                    return FreeTrackBelow(project, track, position);
    return -1;
}

void MakeRoomForLayeredEffect(ProjektInfo* project, PlayListEntry* object, const char* path)
{
    if (!project || !object || !path || !IsGroupEffectFile(path))
        return;
    const int32_t layers = ReadGroupTrackCount(path);
    if (layers < 2)
        return;
    // With a track layout the object must end on the default track plus layers - 1. For 3 layers,
    // default track 2 and the object on track 2, the shift is 3 + 2 - 2 - 1 = 2, which leaves
    // tracks 2 to 4 for the layers. Otherwise only the blocked tracks count.
    const int32_t shift = IsTrackLayoutType(GetTrackLayoutType()) ? layers + GetDefaultTrackForFile(project, path) -
                                                                        GetTrackIndexOfObject(project, object) - 1
                                                                  : LayersInTheWay(project, object, layers);
    // The object moves only downwards; a zero or negative shift means it is already low enough.
    if (shift > 0)
        (void)MoveObject(project, 0, shift, object, kMoveFlags);
}

TitleDataKeeper::TitleDataKeeper(ProjektInfo* project, PlayListEntry* title) : m_project(project), m_title(title)
{
    const TitleData* from = title ? GetTitleData(title) : nullptr;
    // For a title that is not from a layered effect file `m_kept` stays null, and SetLength then
    // changes only the length.
    if (!project || !from || !IsGroupEffectFile(title->ple_SourceFileName))
        return;
    m_kept = std::make_unique<PlayListEntry>();
    if (!CreateTitleData(m_kept.get())) {
        m_kept.reset();
        return;
    }
    TitleData* to = GetTitleData(m_kept.get());
    // Only the fields listed here survive the reload in SetLength, so a new look field in
    // TitleData has to be added to this list.
    to->td_Reserved2[0] = from->td_Reserved2[0];
    to->td_Reserved2[1] = from->td_Reserved2[1];
    to->td_MonitorHeight = from->td_MonitorHeight;
    to->td_MonitorWidth = from->td_MonitorWidth;
    to->td_Flags = from->td_Flags;
    to->td_PosX = from->td_PosX;
    to->td_PosY = from->td_PosY;
    to->td_ShadowColor = from->td_ShadowColor;
    to->td_ShadowOffsetX = from->td_ShadowOffsetX;
    to->td_ShadowOffsetY = from->td_ShadowOffsetY;
    to->td_OutlineColor = from->td_OutlineColor;
    to->td_OutlineWidth = from->td_OutlineWidth;
    to->td_OutlineFilled = from->td_OutlineFilled;
    to->td_3DColor = from->td_3DColor;
    to->td_3DHeight = from->td_3DHeight;
    to->td_3DWidth = from->td_3DWidth;
    int32_t length = 0;
    const char* text = GetTitleText(title, &length);
    (void)SetTitleText(m_kept.get(), text, length);
}

TitleDataKeeper::~TitleDataKeeper()
{
    // Runs only when SetLength did not hand the data over; after a handover `m_kept` is null and
    // the title owns the record.
    if (m_kept)
        FreeTitleData(m_kept.get());
}

void TitleDataKeeper::SetLength(int32_t length)
{
    if (!m_project || !m_title || length <= 0)
        return;
    const int32_t current = m_title->ple_EndZeit - m_title->ple_StartZeit;
    // An unchanged length keeps the saved data, so a later call can still use it.
    if (current == length)
        return;
    (void)MoveObjectInTime(m_project, length - current, m_title, kMoveFlags);
    // The saved data serves one reload. After that, further calls end here and only change the
    // length.
    if (!m_kept)
        return;
    const char* path = m_title->ple_SourceFileName;
    // The title returns to the file's default track before the effect file is loaded again,
    // undoing any downward shift.
    const int32_t track = GetDefaultTrackForFile(m_project, path);
    const int32_t own = GetTrackIndexOfObject(m_project, m_title);
    if (track != own) {
        GetModelServices().SyncLinkedObjects(m_project, m_title);
        (void)MoveObject(m_project, 0, track - own, m_title, kMoveFlags);
    }
    // `path` points into the title, which the load below works on; the copy keeps the name
    // independent of what happens to that field.
    const std::string file = path;
    LoadTitleOrColorEffectFile(m_title, file.c_str(), false, false, 0);
    // The order keeps one owner for each record: the data from the reload is freed, the saved
    // record moves to the title, and the holder's pointer is cleared before the holder goes.
    FreeTitleData(m_title);
    m_title->ple_pTitleData = m_kept->ple_pTitleData;
    m_kept->ple_pTitleData = nullptr;
    m_kept.reset();
}

int AddFontExampleTitle(ProjektInfo* project)
{
    if (!project || !IsVIPInList(project))
        return 0;
    SampleInfo* track = nullptr;
    PlayListEntry* picture = FindCurrentObject(project, &track);
    if (!picture)
        picture = GetFirstObjectAnyTrack(project, &track);
    // The media flags must equal MF_PICTURE exactly, so an object carrying any further media flag
    // is refused. The object must also be selected, even when it was found by the fallback search.
    if (!picture || !(picture->ple_Flags & PLE_SELECTED) || ObjectMediaFlags(picture) != MF_PICTURE) {
        ShowMessageText(LoadResString(IDS_SUBTITLES_ONLY_FOR_PICTURES), MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    const std::string path = JoinPathString(TitleDirectory().c_str(), "font example.tfx");
    ProjektInfo* file = LoadProject(path.c_str(), 1, project, 0, 0, -1, 120.0f, nullptr);
    if (!file)
        return 0;
    PlayListEntry* title = AddFileToProjekt(file, GetProjektTrackIndex(project, track), picture->ple_StartZeit, project,
                                            kInsertMode, 0, SeriesInsertFlags(0x1000));
    if (!title)
        return 0;
    // A still title ends with the picture, while a moving one gets the time its motion needs.
    const int32_t end = title->ple_TitleMotion ? MovingTitleEnd(picture, title) : picture->ple_EndZeit;
    (void)MoveObjectInTime(project, end - title->ple_EndZeit, title, kMoveFlags);
    // The picture is only ever lengthened: one ending at 240,000 grows by 192,000 for an end of
    // 432,000, and a longer one keeps its length.
    if (picture->ple_EndZeit < end)
        (void)MoveObjectInTime(project, end - picture->ple_EndZeit, picture, kMoveFlags);
    (void)DeselectObjectsInRange(project, 0, INT32_MAX);
    // BuildGroup receives only the project, so the selection tells it what to group. Everything
    // else was deselected just before to keep other objects out.
    picture->ple_Flags |= PLE_SELECTED;
    title->ple_Flags |= PLE_SELECTED;
    return BuildGroup(project) ? 1 : 0;
}
