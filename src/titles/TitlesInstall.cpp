/*
 * Connects the title functions to the service tables through which other parts of the program call
 * them. Functions whose arguments or results do not fit a slot get a small adapter here; the
 * others are entered directly. Installing also records the calling thread as the one for title
 * questions, so it has to run on the window thread. Removal clears the same entries and destroys
 * the shared title control last, so a new entry needs a line in both functions.
 */
#include "titles/TitlesInstall.h"

#include "model/TitleServices.h"
#include "pictures/VideoTitleServices.h"
#include "model/Queries.h"
#include "titles/TitleEditing.h"
#include "titles/TitleEditor.h"
#include "titles/TitleEditorDialog.h"
#include "titles/TitleFiles.h"
#include "titles/TitleInsertion.h"
#include "titles/TitlePreview.h"
#include "titles/TitleRender.h"
#include "titles/TitlePlacement.h"
#include "titles/TitleSettings.h"
#include "titles/TitleText.h"
#include "titles/TitleTextLines.h"
#include "platform/win32/Sync.h"

namespace {

void RescaleOldTitleFonts(PlayListEntry* title, ProjektInfo*) { ScaleTitleFontsForDpi(title); }

ProjektInfo* LoadTitleProjekt(const char* path, ProjektInfo* parent, double)
{
    return CreateTitleProjekt(path, parent);
}

PlayListEntry* InsertTitleOnTrack(ProjektInfo* project, const char* path, int32_t track, int32_t start)
{
    // The slot takes track before start, while InsertTitleFromFile wants the start early and the
    // track last. Both are int32_t, so the compiler would not notice a swap.
    return InsertTitleFromFile(project, start, path, false, track);
}

void InsertDefaultTitleAt(ProjektInfo* project, int position) { (void)InsertDefaultTitle(project, position); }

void FinishTitleEdit(PlayListEntry* object, ProjektInfo* project, int keepObject)
{
    // The address is that of this function's own copy of the pointer, so an object put in its
    // place is not reported to the caller.
    UpdateTitleObjectBitmap(&object, project, keepObject != 0);
}

// False when the editor removed the object or left another in its place
// (a cancel restores the arrangement from its undo copy).
bool EditInsertedTitle(ProjektInfo* project, PlayListEntry* title)
{
    // The editor may change `edited`. The old pointer is then only compared, not followed, so the
    // test holds even if the object is gone.
    PlayListEntry* edited = title;
    (void)OpenTitleEditor(&edited, project);
    return edited && edited == title;
}

void CreateSlideshowSubtitles(ProjektInfo* project) { (void)AddFontExampleTitle(project); }

void MakeRoomForTitleFile(PlayListEntry* object, const char* path, ProjektInfo* current)
{
    // The project that holds the object comes before the current one, which may be a different
    // one; `current` serves only when no owner is found.
    ProjektInfo* project = FindVIPOfObject(object);
    MakeRoomForLayeredEffect(project ? project : current, object, path);
}

// The file's display text takes the place of the title's lines, each
// line keeping its format.
void ApplyTitleText(PlayListEntry* title, const std::string& text, ProjektInfo* current)
{
    ProjektInfo* project = FindVIPOfObject(title);
    SetTitleTextLines(project ? project : current, title, text);
}

} // namespace

void InstallTitleServices()
{
    TitleServices& titles = GetTitleServices();
    titles.RescaleOldTitleFonts = &RescaleOldTitleFonts;
    titles.LoadTitleProjekt = &LoadTitleProjekt;
    // The slot knows only success or failure, so every outcome other than Loaded becomes false.
    titles.LoadTitleFromFile = [](PlayListEntry* object) { return LoadTitleFromFile(object) == TitleLoad::Loaded; };
    titles.InsertTitleFromFile = &InsertTitleOnTrack;
    titles.InsertDefaultTitle = &InsertDefaultTitleAt;
    titles.UpdateTitleObjectBitmap = &FinishTitleEdit;
    titles.MakeRoomForTitleFile = &MakeRoomForTitleFile;
    // The function behind this slot has a different name: a search for the slot's name does not
    // lead to it.
    titles.RefreshLoadedTitleObject = &ApplyPresetTranslation;
    titles.ReadTitleFileText = &ReadTitleFileText;
    titles.ApplyTitleText = &ApplyTitleText;
    titles.HasUserTitleText = &HasUserTitleText;
    titles.SetUserTitleTextFlag = &SetUserTitleTextFlag;
    titles.TakeTitleLook = &TakeTitleLook;
    titles.CreateSlideshowSubtitles = &CreateSlideshowSubtitles;
    titles.EditObjectTitle = &EditObjectTitle;
    titles.OpenTitleEditor = &EditInsertedTitle;
    titles.GetTitleAlignment = &TTL_GetAlignment;
    titles.SetTitleDataFromRecord = [](PlayListEntry* object, const TitleData& record, bool withText) {
        SetTitleDataFromRecord(object, record, withText);
        // Success is judged by the object having a record afterwards, which is also the case when
        // it had one before the call.
        return GetTitleData(object) != nullptr;
    };
    titles.LeftAlignTickerTitle = &LeftAlignTickerTitle;
    titles.StopTitlePreview = &StopTitlePreview;
    titles.ToggleTitlePreview = &ToggleTitlePreview;
    SetTitleEditorWindow(&RunTitleEditorDialog);
    GetVideoTitleServices().CreateTitleFrame = &CreateBitmapFromRTF;
    GetVideoTitleServices().KeepTitleInFrame = &KeepTitleInFrame;
    // Takes the id of whichever thread runs this function.
    SetTitleQuestionThread(GetCurrentThreadId()); // the program's window thread
}

void RemoveTitleServices()
{
    // Takes back the thread id set at installation before the entries go.
    SetTitleQuestionThread(0);
    TitleServices& titles = GetTitleServices();
    // From here on a caller that does not test its entry for null would call through an empty one.
    titles.RescaleOldTitleFonts = nullptr;
    titles.LoadTitleProjekt = nullptr;
    titles.LoadTitleFromFile = nullptr;
    titles.InsertTitleFromFile = nullptr;
    titles.InsertDefaultTitle = nullptr;
    titles.UpdateTitleObjectBitmap = nullptr;
    titles.MakeRoomForTitleFile = nullptr;
    titles.RefreshLoadedTitleObject = nullptr;
    titles.ReadTitleFileText = nullptr;
    titles.ApplyTitleText = nullptr;
    titles.HasUserTitleText = nullptr;
    titles.SetUserTitleTextFlag = nullptr;
    titles.TakeTitleLook = nullptr;
    titles.CreateSlideshowSubtitles = nullptr;
    titles.EditObjectTitle = nullptr;
    titles.OpenTitleEditor = nullptr;
    titles.GetTitleAlignment = nullptr;
    titles.SetTitleDataFromRecord = nullptr;
    titles.LeftAlignTickerTitle = nullptr;
    titles.StopTitlePreview = nullptr;
    titles.ToggleTitlePreview = nullptr;
    SetTitleEditorWindow(nullptr);
    GetVideoTitleServices().CreateTitleFrame = nullptr;
    GetVideoTitleServices().KeepTitleInFrame = nullptr;
    // Comes after the entries are cleared: a title function still reachable through them could
    // create the control again on its next use.
    DestroyTitleRichEdit();
}
