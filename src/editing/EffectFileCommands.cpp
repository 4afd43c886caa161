/*
 * Carries out the commands that save and load audio effects, title presets, video effects, group
 * files and curves of objects, and the placing of an effect file on part of an object. A save
 * proposes a name, asks until it is free or may be overwritten, then creates, writes and closes
 * the file. A load asks until an existing file is chosen and then hands the path to the loader.
 * The audio effect folder kept here and the sample base's export folder carry the user's last
 * place from one command to the next. Title presets take their own way, because their text and
 * their group need care around the load.
 */
#include "editing/EffectFileCommands.h"

#include "editing/AddFile.h"
#include "editing/ButtonTexts.h"
#include "editing/EditingServices.h"
#include "editing/EffectFileLoading.h"

#include "import/FileKinds.h"
#include "projectfiles/CurveFiles.h"
#include "projectfiles/EffectFiles.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/VideoEffects.h"

#include "audiofx/AudioFXSlots.h"
#include "core/ConfigurationManager.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "audio/SampleBase.h"
#include "model/AudioLock.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/Groups.h"
#include "model/ModelServices.h"
#include "model/ObjectMoves.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "projectfiles/FileTypes.h"
#include "projectfiles/ObjectGroups.h"
#include "projectfiles/ProjectFilePeeks.h"
#include "editing/WaveProjektObjects.h"
#include "listeners/ViewServices.h"
#include "audio/RequesterServices.h"
#include "model/TitleServices.h"
#include "listeners/EffectPageServices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr UINT IDS_SAVE_AUDIO_EFFECTS = 2700;
constexpr UINT IDS_LOAD_AUDIO_EFFECTS = 2701;
constexpr UINT IDS_AUDIO_EFFECTS_FILTER = 2695;
constexpr UINT IDS_NO_AUDIO_EFFECTS = 417;
constexpr UINT IDS_SAVE_TITLE_PRESET = 144;
constexpr UINT IDS_LOAD_TITLE_PRESET = 145;
constexpr UINT IDS_TITLE_PRESET_FILTER = 146;
constexpr UINT IDS_SAVE_VIDEO_EFFECTS = 2702;
constexpr UINT IDS_LOAD_VIDEO_EFFECTS = 2703;
constexpr UINT IDS_VIDEO_EFFECTS_FILTER = 1537;
constexpr UINT IDS_GROUP_FILE_TITLE = 172;
constexpr UINT IDS_OVERWRITE = 1642;
constexpr UINT IDS_OVERWRITE_BUTTON = 1643;
constexpr UINT IDS_CANCEL = 1583;
constexpr UINT IDS_FILE_NOT_FOUND = 235;
constexpr UINT IDS_RETRY = 1581;
constexpr UINT IDS_SAVE_CURVE = 3607;
constexpr UINT IDS_CURVE_FILTER = 3645;
constexpr UINT IDS_LOAD_CURVE = 3646;
constexpr int kEffectFileType = 202;
constexpr uint32_t kEffectFileInsertFlags = 0x4080;
constexpr uint32_t kInsertMode = 2;
constexpr uint32_t kTitleMoveFlags = 20;

// The folder of the last audio effect file saved; the audio requesters
// start there.
char g_lastAudioEffectsFolder[MAX_PATH];

// Prefers the standard titles of the content folder and falls back to the program's own "Titles"
// folder. The subfolder is appended without a separator, so the content path has to end in one.
std::string TitlePresetsFolder()
{
    std::string folder;
    if (CConfigurationManager* manager = GetConfigurationManager())
        folder = manager->GetContentPath() + "Titles/standard/";
    // The name is still empty when there is no configuration manager.
    if (folder.empty() || !IsDirectory(folder.c_str())) {
        char own[MAX_PATH] = {};
        GetProgramFolderPath(own, "Titles", nullptr, false);
        folder = own;
    }
    return folder;
}

std::string VideoEffectsFolder()
{
    char folder[MAX_PATH] = {};
    GetStandardVideoEffectsFolder(folder, sizeof folder);
    return folder;
}

// A default name: the object's name with the command's extension, without
// characters a file name cannot hold.
std::string DefaultName(const char* folder, const PlayListEntry* object, const char* extension)
{
    char name[MAX_PATH] = {};
    // At most MAX_PATH - 8, so 252, characters are copied, which leaves room for an extension such
    // as ".afx" and the terminator. The zeroed buffer ends the string even when the name fills its
    // whole field.
    std::memcpy(name, object->ple_Name, std::min(sizeof object->ple_Name, sizeof name - 8));
    RemoveInvalidFileNameChars(name);
    SetFileExtension(name, extension, true);
    return JoinPathString(folder, name);
}

bool AskPath(UINT titleId, UINT filterId, const std::string& proposal, const char* extension, char* path)
{
    bool changed = false;
    if (!GetRequesterServices().AskFileName(titleId, filterId, proposal.c_str(), path, MAX_PATH, &changed))
        return false;
    // Set before the callers test for the file, so that they test the very name that will be
    // opened.
    SetFileExtension(path, extension, false);
    return true;
}

// The requester until the user takes a name that is free or may be
// overwritten; false when the requester was cancelled.
bool AskSavePath(UINT titleId, UINT filterId, const std::string& proposal, const char* extension, UINT secondButton,
                 char* path)
{
    // Each round starts again from the same proposal, not from the name just refused.
    while (AskPath(titleId, filterId, proposal, extension, path)) {
        if (!FileExists(path))
            return true;
        const std::string text = FormatProjectFileText(IDS_OVERWRITE, ShortenPathForDisplay(path, 40, false).c_str());
        // Only button 1 accepts the name. The second button, whatever its label, leads back to the
        // requester, and the save ends only when that one is cancelled.
        if (AskTwoButtons(text.c_str(), IDS_OVERWRITE_BUTTON, secondButton, MB_ICONEXCLAMATION) == 1)
            return true;
    }
    return false;
}

// AskSavePath with the requester's subject field (title and group files).
// Without a subject requester the plain one asks and the subject stays.
bool AskNameWithSubject(UINT titleId, UINT filterId, const std::string& proposal, std::string* subject, char* path)
{
    // The slot may be empty, so it is tested before the call.
    if (GetRequesterServices().AskFileNameWithSubject)
        return GetRequesterServices().AskFileNameWithSubject(titleId, filterId, proposal.c_str(), path, MAX_PATH,
                                                             subject);
    bool changed = false;
    return GetRequesterServices().AskFileName(titleId, filterId, proposal.c_str(), path, MAX_PATH, &changed);
}

bool AskSavePathWithSubject(UINT titleId, UINT filterId, const std::string& proposal, const char* extension,
                            std::string* subject, char* path)
{
    for (;;) {
        if (!AskNameWithSubject(titleId, filterId, proposal, subject, path))
            return false;
        // The extension is set here and not in AskNameWithSubject, so both kinds of requester are
        // covered by one line.
        SetFileExtension(path, extension, false);
        if (!FileExists(path))
            return true;
        const std::string text = FormatProjectFileText(IDS_OVERWRITE, ShortenPathForDisplay(path, 40, false).c_str());
        // Despite its label, the cancel button here only refuses the overwriting: the loop opens
        // the requester again, with the subject as the user last left it.
        if (AskTwoButtons(text.c_str(), IDS_OVERWRITE_BUTTON, IDS_CANCEL, MB_ICONEXCLAMATION) == 1)
            return true;
    }
}

// The requester until the user takes a file that exists or stops.
bool AskLoadPath(UINT titleId, UINT filterId, const std::string& proposal, const char* extension, char* path)
{
    while (AskPath(titleId, filterId, proposal, extension, path)) {
        if (FileExists(path))
            return true;
        // Button 1 asks for another file; any other answer ends the load as a cancel does.
        if (AskTwoButtonsId(IDS_FILE_NOT_FOUND, IDS_RETRY, IDS_CANCEL) != 1)
            return false;
    }
    return false;
}

// MMIO_CREATE empties a file that already exists, so this belongs after the save requester has
// settled the name. The true has a failed open reported.
HMMIO CreateForWriting(const char* path) { return OpenFile(path, MMIO_CREATE | MMIO_READWRITE, true); }

// Empty without a sample base; the requester then gets a proposal without a folder.
std::string ExportFolder() { return SampleBase ? SampleBase->ssb_ExportDirectory : ""; }

// The folder the user chose becomes the export folder.
void RememberExportFolder(const char* path)
{
    if (!SampleBase)
        return;
    const std::string folder = GetDirectoryString(path);
    // A folder longer than the field is cut to fit, always with a terminator.
    std::snprintf(SampleBase->ssb_ExportDirectory, sizeof SampleBase->ssb_ExportDirectory, "%s", folder.c_str());
}

// A title made from the default template at `start` on the file's default
// track below the object's, given the preset and [start, end); the title's
// group then moves as one block so that its top lies on that track. False
// when no title could be made.
bool InsertTitlePresetAt(ProjektInfo* arrangement, PlayListEntry* object, const char* path, int32_t start, int32_t end,
                         bool report)
{
    // The default track of the file counts from the object's own track: 1 for the file and an
    // object on track 2 give track 3.
    const int32_t target = GetDefaultTrackForFile(arrangement, path) + GetTrackIndexOfObject(arrangement, object);
    PlayListEntry* title = GetTitleServices().InsertTitleFromFile(arrangement, "title.tfx", target, start);
    if (!title)
        return false;
    // With the flag off, the load below takes the text from the preset. Left on, it would keep the
    // template's text as if the user had typed it.
    GetTitleServices().SetUserTitleTextFlag(title, false);
    // The offset is the distance from the title's present end to the wanted one: a title ending at
    // 500 with `end` at 300 gives -200.
    MoveObjectInTime(arrangement, end - title->ple_EndZeit, title, kTitleMoveFlags);
    // A preset whose group spans three tracks gives 2, a single title gives 0 and stays where it
    // is.
    const int32_t down = ReadGroupTrackCount(path) - 1;
    if (down > 0)
        MoveObject(arrangement, 0, down, title, kTitleMoveFlags);
    LoadTitleOrColorEffectFile(title, path, report, true, 0);
    // The group can be looked up only now, because loading the preset is what makes it. A preset
    // of one title has no group, so the title stands for itself.
    std::vector<PlayListEntry*> group = FindObjectGroup(title);
    if (group.empty())
        group.push_back(title);
    // The smallest track index among the members is the top of the block.
    int32_t top = INT32_MAX;
    for (PlayListEntry* o : group)
        top = std::min(top, GetTrackIndexOfObject(arrangement, o));
    // One shift for the whole block keeps the members' distances: with the target on track 3 and
    // the top on track 5, every member moves by -2.
    const int32_t shift = target - top;
    if (shift != 0)
        for (PlayListEntry* o : group)
            MoveObject(arrangement, 0, shift, o, kTitleMoveFlags);
    return true;
}

} // namespace

int SaveAudioEffectsCommand(PlayListEntry* object)
{
    if (!object)
        return 0;
    // Checked before the requester opens, so the user is not asked for a name when there is
    // nothing to write.
    if (CountObjectEffects(object) == 0) {
        GetRequesterServices().ShowMessageId(IDS_NO_AUDIO_EFFECTS);
        return 0;
    }
    char path[MAX_PATH] = {};
    if (!AskSavePath(IDS_SAVE_AUDIO_EFFECTS, IDS_AUDIO_EFFECTS_FILTER,
                     DefaultName(g_lastAudioEffectsFolder, object, ".afx"), ".afx", IDS_NO, path))
        return 0;
    // Remembered as soon as a name is chosen, before the file is written. Loading starts from this
    // folder but does not change it.
    std::snprintf(g_lastAudioEffectsFolder, sizeof g_lastAudioEffectsFolder, "%s", GetDirectoryString(path).c_str());
    return SaveObjectEffectFile(path, object) ? 1 : 0;
}

int LoadAudioEffectsCommand(PlayListEntry* object)
{
    if (!object)
        return 0;
    char path[MAX_PATH] = {};
    if (!AskLoadPath(IDS_LOAD_AUDIO_EFFECTS, IDS_AUDIO_EFFECTS_FILTER, g_lastAudioEffectsFolder, ".afx", path))
        return 0;
    // The loader's own code is returned to the caller, not reduced to 0 or 1 as in the save
    // commands.
    const int result = LoadEffectFileLocked(object, path, true);
    if (ProjektInfo* arrangement = FindVIPOfObject(object))
        CreateUndoProjekt(arrangement);
    return result;
}

// Returns 1 only when the file was written; 0 also stands for a cancelled requester and for an
// object that is no title.
int SaveTitleEffectFile(ProjektInfo* arrangement, PlayListEntry* object, std::string* pathOut, const char* subject)
{
    if (!arrangement || !object || !(ObjectMediaFlags(object) & MF_TITLE))
        return 0;
    char path[MAX_PATH] = {};
    std::string chosenSubject = subject ? subject : "";
    // Nothing in the object is touched before a name is chosen, so cancelling leaves the title in
    // its group. `chosenSubject` starts as the caller's text and comes back as the user edited it.
    if (!AskSavePathWithSubject(IDS_SAVE_TITLE_PRESET, IDS_TITLE_PRESET_FILTER,
                                DefaultName(TitlePresetsFolder().c_str(), object, ".tfx"), ".tfx", &chosenSubject,
                                path))
        return 0;
    // A preset is one title: it leaves any group it was part of.
    object->ple_ObjectGroupId = 0;
    object->ple_ObjectGroupLeader = 0;
    HMMIO file = CreateForWriting(path);
    if (!file)
        return 0;
    const bool ok = SaveObjectEffectsToFile(arrangement, FirstEntry<SampleInfo>(&arrangement->pi_SampleInfoList),
                                            object, path, file, CK_STFX, 0, chosenSubject.c_str());
    CloseFile(file);
    // `pathOut` is filled once the file has been created, so the return value has to be checked
    // before the path is used. It stays as it was when the requester is cancelled or the file
    // cannot be created.
    if (pathOut)
        *pathOut = path;
    return ok ? 1 : 0;
}

void LoadTitleOrColorEffectFile(PlayListEntry* object, const char* path, bool report, bool redraw, uint32_t mediaFlags)
{
    if (!object || !object->ple_SI || !path)
        return;
    // Opened before anything in the object changes: a file that cannot be opened leaves the title
    // as it was.
    HMMIO file = OpenFile(path, MMIO_READ, report);
    if (!file)
        return;
    TitleServices& titles = GetTitleServices();
    ProjektInfo* current = HookCurrentProject();
    {
        // The lock covers every change to the object, from the text flag to the source name; it
        // ends with this block, before the file is closed.
        AudioLockScope lock(__FILE__, __LINE__);
        const bool preset = HasExtension(path, ".tfx");
        // Three cases follow. A ".tfx" over text the user typed keeps that text; a ".tfx" over
        // other text takes the file's; a ".cfx" takes the file's text and leaves the flag alone.
        // Other extensions touch neither text nor flag.
        bool keptUserText = false;
        std::string text;
        bool haveText = false;
        if (preset && titles.HasUserTitleText(object)) {
            keptUserText = true;
        } else if (preset || HasExtension(path, ".cfx")) {
            haveText = titles.ReadTitleFileText(path, &text);
            if (preset)
                titles.SetUserTitleTextFlag(object, false);
        }
        // Has to come before the load, which fills the object with what the preset brings.
        if (preset)
            titles.MakeRoomForTitleFile(object, path, current);
        // The anti-cropping state belongs to the object, not to the preset.
        const bool antiCropping = SFXIsActive(object, RFX_ANTI_CROPPING);
        (void)LoadEffectFileIntoObject(path, file, object, false, redraw, mediaFlags);
        // Both branches are needed, since the file may switch the effect on as well as off.
        if (antiCropping)
            SFXSetActive(object, RFX_ANTI_CROPPING);
        else
            SFXSetPassive(object, RFX_ANTI_CROPPING);
        // The text is applied after the load so that the loaded effects cannot replace it. Text of
        // the user gets its flag set again for the same reason.
        if (haveText)
            titles.ApplyTitleText(object, text, current);
        else if (keptUserText)
            titles.SetUserTitleTextFlag(object, true);
        std::snprintf(object->ple_SourceFileName, sizeof object->ple_SourceFileName, "%s", path);
    }
    CloseFile(file);
}

int LoadTitleEffectCommand(PlayListEntry* object)
{
    if (!object || !(ObjectMediaFlags(object) & MF_TITLE))
        return 0;
    char path[MAX_PATH] = {};
    if (!AskLoadPath(IDS_LOAD_TITLE_PRESET, IDS_TITLE_PRESET_FILTER, TitlePresetsFolder(), ".tfx", path))
        return 0;
    // The loader gives no result, so the 1 returned below says that a file was chosen and handed
    // on.
    LoadTitleOrColorEffectFile(object, path, true, true, 0);
    if (ProjektInfo* arrangement = FindVIPOfObject(object))
        CreateUndoProjekt(arrangement);
    return 1;
}

int LoadEffectFileDefault(PlayListEntry* object, const char* path, bool report)
{
    return LoadEffectFileLockedEx(object, path, report, true, true);
}

namespace {

// The object's video effects as they are now written as an ".ifx" file in
// the folder, under the name the user gives; 1 when written.
int WriteImageEffectFile(ProjektInfo* arrangement, PlayListEntry* object, const std::string& folder)
{
    char path[MAX_PATH] = {};
    // The folder only forms the proposal; the user may save elsewhere. "No" to overwriting leads
    // back to the requester.
    if (!AskSavePath(IDS_SAVE_VIDEO_EFFECTS, IDS_VIDEO_EFFECTS_FILTER, DefaultName(folder.c_str(), object, ".ifx"),
                     ".ifx", IDS_NO, path))
        return 0;
    HMMIO file = CreateForWriting(path);
    if (!file)
        return 0;
    // The same writer as for title presets, but with the chunk id of video effects and without a
    // subject.
    const bool ok = SaveObjectEffectsToFile(arrangement, FirstEntry<SampleInfo>(&arrangement->pi_SampleInfoList),
                                            object, path, file, CK_SIFX, 0, nullptr);
    CloseFile(file);
    return ok ? 1 : 0;
}

} // namespace

int SaveImageEffectsCommand(ProjektInfo* arrangement, PlayListEntry* object)
{
    if (!arrangement || !object || !(ObjectMediaFlags(object) & MF_VISUAL_MASK))
        return 0;
    // The file carries the chosen effects; the object keeps all of its own,
    // however the save ends.
    int written = 0;
    // The lambda writes `written` by reference, and it stays 0 when the lambda is not run. The
    // saving has to happen inside it, because only there does the object hold just the chosen
    // effects.
    GetEffectPageServices().SaveWithSelectedEffects(object, [&] {
        written = WriteImageEffectFile(arrangement, object, VideoEffectsFolder());
        return written != 0;
    });
    return written;
}

// Unlike SaveImageEffectsCommand, this neither lets the user choose among the effects nor checks
// the kind of object: what the object has now is written.
int SaveImageEffectPreset(PlayListEntry* object, const char* folder)
{
    ProjektInfo* arrangement = object ? FindVIPOfObject(object) : nullptr;
    if (!arrangement || !folder)
        return 0;
    return WriteImageEffectFile(arrangement, object, folder);
}

int LoadImageEffectsCommand(PlayListEntry* object, bool allSelected)
{
    if (!object)
        return 0;
    char path[MAX_PATH] = {};
    if (!AskLoadPath(IDS_LOAD_VIDEO_EFFECTS, IDS_VIDEO_EFFECTS_FILTER, VideoEffectsFolder(), ".ifx", path))
        return 0;
    ProjektInfo* arrangement = FindVIPOfObject(object);
    int result = 0;
    // With `allSelected` the object passed in gets the effects only if it is selected itself.
    // Without an arrangement there is no selection to go through, and the object alone is loaded.
    if (allSelected && arrangement) {
        // The results are joined with |, so one object that loaded is enough for a result other
        // than 0: 0, 1 and 0 give 1. The file is chosen once and read anew for each object.
        for (SampleInfo* track : TracksOf(arrangement))
            for (PlayListEntry* o : ObjectsOf(track))
                if ((o->ple_Flags & PLE_SELECTED) && (ObjectMediaFlags(o) & MF_VIDEO_PICTURE_TITLE_MASK))
                    result |= LoadEffectFileDefault(o, path, true);
    } else {
        result = LoadEffectFileDefault(object, path, true);
    }
    // Redrawn once after the loop, not for each object.
    if (arrangement) {
        GetViewServices().RedrawArrangement(arrangement, 0);
        MarkProjektChanged(arrangement, __FILE__, __LINE__);
    }
    return result;
}

// Writes the arrangement's selected objects as one file; the caller decides its kind, extension
// and filter. A null folder means the title presets folder, a null subject an empty one.
int SaveGroupEffectFileCommand(ProjektInfo* arrangement, FOURCC kindId, const char* extension, UINT filterId,
                               const char* subject, const char* folder)
{
    if (!arrangement || !extension)
        return 0;
    char path[MAX_PATH] = {};
    std::string chosenSubject = subject ? subject : "";
    if (!AskSavePathWithSubject(IDS_GROUP_FILE_TITLE, filterId, folder ? folder : TitlePresetsFolder(), extension,
                                &chosenSubject, path))
        return 0;
    HMMIO file = CreateForWriting(path);
    if (!file)
        return 0;
    // The selection is read at this point, after the requester has closed.
    const bool ok = SaveSelectedObjectsAsFile(arrangement, path, file, kindId, 0, chosenSubject.c_str());
    CloseFile(file);
    return ok ? 1 : 0;
}

bool PlaceEffectFileAt(ProjektInfo* arrangement, PlayListEntry* object, const char* path, int32_t start, int32_t end,
                       bool report)
{
    // The range has to be non-empty and lie inside the object: for one from 100 to 500, 100 to 500
    // is accepted, while 400 to 600 and 200 to 200 are refused. The file type is looked up last,
    // only for a range that fits.
    if (!arrangement || !object || !path || !(start < end) || start < object->ple_StartZeit ||
        end > object->ple_EndZeit || GetImportFileType(path, __FILE__, __LINE__) != kEffectFileType)
        return false;
    // A title preset becomes an object of its own on another track, so it needs no pending range.
    if (HasExtension(path, ".tfx"))
        return InsertTitlePresetAt(arrangement, object, path, start, end, report);
    // AddFileToArrangement has no parameters for the range, so it is left pending for the object
    // before the call. The position passed there is the object's start, not `start`.
    SetPendingObjectRange(object, start, end);
    const int32_t track = GetTrackIndexOfObject(arrangement, object);
    (void)AddFileToArrangement(path, nullptr, track, object->ple_StartZeit, arrangement, kInsertMode, 0, 0,
                               kEffectFileInsertFlags, -1);
    // The range was for this insertion only: left behind, it would reach a
    // later load into the object, or into another one made at its address.
    SetPendingObjectRange(object, -1, -1);
    return true;
}

// Neither pointer is checked here; InsertEffectFileAt calls this only after PlaceEffectFileAt has
// refused null for both.
void FinishEffectFileInsert(ProjektInfo* arrangement, PlayListEntry* object, bool redraw)
{
    // Taken before the selection changes below, so the new selection comes after the snapshot.
    CreateUndoProjekt(arrangement);
    for (SampleInfo* t : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(t))
            o->ple_Flags &= ~PLE_SELECTED;
    // A group number of 0 means no group; the object is then selected alone, otherwise with all of
    // its group.
    if (object->ple_Group > 0)
        SelectObjectsOfGroup(arrangement, object->ple_Group);
    else
        object->ple_Flags |= PLE_SELECTED;
    if (redraw)
        GetViewServices().RedrawArrangement(arrangement, 0);
}

// A refused file or range leaves the undo list and the selection untouched, as the finishing step
// runs only after a placement.
void InsertEffectFileAt(ProjektInfo* arrangement, PlayListEntry* object, const char* path, int32_t start, int32_t end,
                        bool report, bool redraw)
{
    if (PlaceEffectFileAt(arrangement, object, path, start, end, report))
        FinishEffectFileInsert(arrangement, object, redraw);
}

int SaveCurveFileCommand(PlayListEntry* object, int32_t curveId)
{
    if (!object)
        return 0;
    char path[MAX_PATH] = {};
    if (!AskSavePath(IDS_SAVE_CURVE, IDS_CURVE_FILTER, DefaultName(ExportFolder().c_str(), object, ".MOK"), ".MOK",
                     IDS_CANCEL, path))
        return 0;
    RememberExportFolder(path);
    // A missing curve gives 0 without creating a file, though the folder chosen is remembered
    // already.
    const RubberCurve* curve = GetRubberCurve(object, curveId, false);
    return curve && SaveCurveFile(curve, path) ? 1 : 0;
}

int LoadCurveFileCommand(PlayListEntry* object, bool stretchFlag)
{
    if (!object)
        return 0;
    char path[MAX_PATH] = {};
    // The proposal is a pattern in the export folder, not a file name, as there is no single curve
    // file to suggest.
    if (!AskLoadPath(IDS_LOAD_CURVE, IDS_CURVE_FILTER, JoinPathString(ExportFolder().c_str(), "*.MOK"), ".MOK", path))
        return 0;
    RememberExportFolder(path);
    const int loaded = LoadCurveFile(object, path, stretchFlag, -1) ? 1 : 0;
    // The project is marked as changed only after a successful load and when the object's
    // arrangement is found.
    if (ProjektInfo* arrangement = loaded ? FindVIPOfObject(object) : nullptr)
        MarkProjektChanged(arrangement, __FILE__, __LINE__);
    return loaded;
}
