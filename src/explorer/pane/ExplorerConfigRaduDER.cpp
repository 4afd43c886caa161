/*
 * Runs the media explorer inside the recorder: it fills a table of buttons with their locations,
 * hosts two tool bars that take turns in one place, and turns a button press into a navigation of
 * the active list. Create fills the table, then makes the window, whose layout calls back here to
 * build the tool bars, and then restores the last session. Button name, current folder, current
 * tool bar and sheet scroll position are shared state that presses, layout and the view-state
 * record work on. The destructor writes that state back while the tool bars still exist.
 */
#include "explorer/pane/ExplorerConfigRaduDER.h"

#include "explorer/library/FileEntry.h"
#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "explorer/library/Scanner.h"
#include "explorer/pane/ExplorerEntryImages.h"
#include "explorer/pane/ExplorerToolBarSheet.h"

#include "core/ProgramOptions.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "gui/composite/ToolBar.h"
#include "gui/controls/ScrollBar.h"
#include "gui/controls/UniButton.h"
#include "gui/core/ControlTemplate.h"
#include "gui/core/LayoutManager.h"
#include "gui/dialogs/SkinFiles.h"
#include "shell/SaveSampleBase.h"
#include "shell/UsageCounters.h"
#include "shell/WorkFolders.h"
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RemoteControlResources.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <utility>

namespace {

// The section of the skin's settings that OnTemplateFileLoaded reads its keys from.
constexpr const char* kSkinSettings = "initialization";
constexpr const char* kDerDirectoriesButton = "IDC_BTN_EXPDIRECTORIES";
constexpr const char* kDirectoryList = "IDC_ZQTLC1";
constexpr const char* kDerDatabaseButton = "IDC_BUTTON_DATABASE";
// The button RestoreLastTab falls back to when the remembered folder is empty or gone.
constexpr const char* kDerDefaultButton = "IDC_BUTTON_MYOWN";
// The scroll buttons move the sheet by a button and this gap.
constexpr int kScrollButtonGap = 3;
// The width zqtbCalcButtonArea takes off the button area when the tool bar has no scroll bar
// window to measure.
constexpr int kNoScrollBarWidth = 3;
// The length of a kind prefix such as "db::", which the hover text cuts off.
constexpr size_t kSchemeLength = 4;
// The name column takes what these leave of the list's width.
constexpr int kOtherColumnsWidth = 49 + 140 + 208;
// String table ids of the titles for the four columns after the first one, whose title stays
// blank.
constexpr UINT kRecorderColumnTitles[] = {1770, 1771, 1772, 1773};

// "fs::" before a location without a kind prefix, an empty one too (the drives).
std::string SchemedFolder(const std::string& location)
{
    // A plain "C:\Music" becomes "fs::C:\Music", "db::" locations pass unchanged, and an empty
    // string becomes the bare "fs::".
    return PathKindOf(location.c_str()) == NoPathKind ? PathKindPrefix(FileSystemPath) + location : location;
}

// Numbers apart by commas or blanks, missing ones 0; the values unchanged
// without the key.
template <size_t N>
bool ReadNumbers(CZQIniFileReader& settings, const char* key, int (&numbers)[N])
{
    // The buffer holds 127 characters and the closing zero. An absent or empty value returns
    // before the array is touched, so callers keep what they had.
    char text[128] = {};
    if (settings.GetString(kSkinSettings, key, "", text, sizeof text) <= 0)
        return false;
    std::string spaced = text;
    // Runs of separators count as one: "5,,10" becomes "5  10" and is read as 5, 10, with the
    // remaining numbers 0. An empty place in the list therefore does not stand for a 0.
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    // Zeroed ahead of the reading because the loop stops at the first item that is no number and
    // leaves the later ones as they are.
    std::fill(std::begin(numbers), std::end(numbers), 0);
    std::istringstream in(spaced);
    for (int& number : numbers)
        if (!(in >> number))
            break;
    return true;
}

// String table ids for the two texts that make up one top view of the database.
struct TopViewText {
    UINT mode, grouping;
};
constexpr TopViewText kTopViews[] = {
    {6277, 6268}, {6277, 6271}, {6277, 7206}, {6278, 6268}, {6278, 6271}, {6278, 7208},
    {6273, 6275}, {6273, 6279}, {6273, 6271}, {6273, 6274}, {6273, 7209},
};

} // namespace

// The list is built on the first call and lives until the program ends, so the pointers
// ToolBarFileOf hands out into it stay valid.
const std::vector<RecorderToolBarFile>& RecorderToolBarFiles()
{
    static const std::vector<RecorderToolBarFile> files{
        {kRecorderImportToolBar, "IDC_TOOLBAR_IMPORT", "ToolBarImport.ini"},
        {kRecorderEffectsToolBar, "IDC_TOOLBAR_EFFECTS", "ToolBarEffects.ini"},
    };
    return files;
}

namespace {

// Null tells the two control callbacks that the name is not one of the recorder's tool bars, and
// they pass the control on to the base class.
const RecorderToolBarFile* ToolBarFileOf(const std::string& name)
{
    for (const RecorderToolBarFile& file : RecorderToolBarFiles())
        if (name == file.controlName)
            return &file;
    return nullptr;
}

} // namespace

const std::vector<std::string>& RecorderTopDatabaseViews()
{
    // Built once, on the first call, so the string table must be loaded by then; the texts keep
    // the wording they got at that moment. An entry reads "db::", a line break, the mode, a line
    // break and the grouping, which IsAtTopDatabaseView compares as a whole.
    static const std::vector<std::string> views = [] {
        std::vector<std::string> texts;
        for (const TopViewText& view : kTopViews)
            texts.push_back("db::\n" + StringTableText(view.mode) + "\n" + StringTableText(view.grouping));
        return texts;
    }();
    return views;
}

// Five widths for the five columns SetupRecorderDetailColumns sets. The second column gets the
// rest: a client 800 wide gives 800 - 397 = 403, hence "0,403,49,140,208".
std::string RecorderDetailColumnWidths(int clientWidth, int clientHeight)
{
    // A view without an area yet gives nothing to compute from, so it gets fixed widths.
    if (clientWidth == 0 || clientHeight == 0)
        return "0,200,50,100,200";
    return "0," + std::to_string(clientWidth - kOtherColumnsWidth) + ",49,140,208";
}

// Turns a button's location into the text for the user: "fs::C:\Music" shows as "C:\Music". An
// empty location becomes "fs::" and then an empty text, and so does a bare prefix such as that of
// the drives.
std::string RecorderButtonHoverText(const std::string& location)
{
    const std::string prefixed = SchemedFolder(location);
    // The length is tested first because substr throws when its start lies beyond the end of the
    // string.
    return prefixed.size() >= kSchemeLength ? prefixed.substr(kSchemeLength) : std::string();
}

CExplorerConfigRaduDER::CExplorerConfigRaduDER(CRecorder* recorder) : m_recorder(recorder)
{
    SetLayoutFile(ProgramFilePath(kRecorderExplorerSkinFolder).c_str(), kRecorderExplorerSkin);
    // The first tab's record: read at start, written back only when the
    // tabbed pane uses it too.
    BindViewState(&ExplorerViewStates()[0], false);
}

// Stores the session and then drops the tool bars. This happens in the destructor's body, so the
// base class and its main window still exist while the bars are destroyed.
CExplorerConfigRaduDER::~CExplorerConfigRaduDER()
{
    // The member is cleared at once, while the local pointer keeps the bar reachable for its
    // scroll offset further down.
    CZQ_ToolBar* shown = std::exchange(m_currentToolBar, nullptr);
    // Needs a pending store, a bound record and tool bars. If the window never got its bars, the
    // orders kept in the record stay as they were.
    if (m_viewStatePending && m_viewState && !m_toolBars.empty()) {
        StoreViewState(true);
        if (CZQ_ToolBar* import = GetToolBar(kRecorderImportToolBar))
            StoreToolBarOrder(import, m_viewState->align, "align");
        if (CZQ_ToolBar* effects = GetToolBar(kRecorderEffectsToolBar))
            StoreToolBarOrder(effects, m_viewState->secondalign, "secondalign");
        // The record has one scroll position for both tool bars, and it is that of the bar that
        // was current.
        if (shown)
            m_viewState->lastScrollPos = shown->GetScrollOffset(true);
        m_viewStatePending = false;
    }
    // Must come after the storing above, which reads button order and scroll offset from the live
    // bars.
    m_toolBars.clear();
}

// Writes the built-in buttons by name and then the user's buttons from the record. Assignment by
// key makes a second call refresh entries instead of doubling them, and lets a user's entry
// replace a built-in one of the same name.
void CExplorerConfigRaduDER::FillButtonTable()
{
    const auto entry = [this](const char* key, UINT caption, const std::string& location) {
        m_buttons[key] = {StringTableText(caption), location, "", -1};
    };
    // For plain paths: the prefix is added here, while the entries for the drives, the database
    // and the album are given as bare prefixes.
    const auto folder = [&entry](const char* key, UINT caption, const std::string& path) {
        entry(key, caption, SchemedFolder(path));
    };
    entry(kDrivesButton, 2132, PathKindPrefix(FileSystemPath));
    folder("IDC_BUTTON_MYOWN", 2600, ExplorerWorkFolder(kWorkFolderProjects));
    folder("IDC_RECORDS", 2602, ExplorerWorkFolder(kWorkFolderCapture));
    folder("IDC_BUTTON_TAKES", 1792, ExplorerWorkFolder(kWorkFolderTakes));
    folder("IDC_TITLE", 1759, SaveSampleBase.TitleDirectory);
    folder("IDC_BUTTON_TRANSITION", 1760, SaveSampleBase.SlideDirectory);
    folder("IDC_VIDEOFX", 1793, SaveSampleBase.IFXDirectory);
    folder("IDC_STYLEFX", 3669, SaveSampleBase.StyleDirectory);
    folder("IDC_AUDIOFX", 1794, SaveSampleBase.AFXDirectory);
    folder("IDC_BUTTON_SYNTHESIZER", 2754, SaveSampleBase.SynthDirectory);
    folder("IDC_VISUALS", 2543, SaveSampleBase.VisualsDirectory);
    folder("IDC_BUTTON_FRAMES", 1795, SaveSampleBase.BorderDirectory);
    folder("IDC_BUTTON_OWN_MUSIC", 2609, GetMyAudioDirectory());
    folder("IDC_BUTTON_OWN_VIDEOS", 2610, GetMyVideoDirectory());
    folder("IDC_BUTTON_OWN_PICTURES", 2608, GetMyPictureDirectory());
    entry("IDC_BUTTON_DATABASE", 6269, PathKindPrefix(DatabasePath));
    folder("IDC_BUTTON_DOWNLOADS", 6443, GetDownloadDirectory());
    entry("IDC_BUTTON_ONLINE_ALBUM", 6779, PathKindPrefix(AlbumPath));
    if (m_viewState)
        for (auto& [key, user] : m_viewState->userButtons) {
            // The loop holds a reference, so the prefix is also written into the record itself. On
            // a later pass the location already has its prefix and stays the same.
            user.location = SchemedFolder(user.location);
            m_buttons[key] = user;
        }
}

void CExplorerConfigRaduDER::OnTemplateFileLoaded(CZQ_Sender*, CZQIniFileReader*, CZQControlTemplateCacheEntry* shared,
                                                  CZQControlTemplateCacheEntry*)
{
    // The values come from the shared template entry; the layout reader passed in is not used.
    // Without that entry the present values remain.
    CZQIniFileReader* settings = shared ? shared->GetIniReader() : nullptr;
    if (!settings)
        return;
    // The present value is passed as the default, so a missing key changes nothing.
    m_browseControlsDistance = settings->GetInt(kSkinSettings, "browseControlsDistance", m_browseControlsDistance);
    // The order is left, top, right, bottom. A shorter list sets the missing sides to 0 instead of
    // keeping them: "4" gives 4, 0, 0, 0.
    int margins[4] = {};
    if (ReadNumbers(*settings, "toolbarMargins", margins))
        m_toolbarMargins = RECT{margins[0], margins[1], margins[2], margins[3]};
    int expansion[2] = {};
    if (ReadNumbers(*settings, "iconExpansion", expansion))
        m_iconExpansion = SIZE{expansion[0], expansion[1]};
}

// Fixed sizes take the place of the base's: 152 by 114, a 4:3 picture, for large and 70 by 70 for
// small. AddRemoteControlImageLists makes its image lists in these sizes, so the two must agree.
bool CExplorerConfigRaduDER::GetThumbnailSize(SIZE* size, bool large)
{
    if (!size)
        return CExplorerConfigEasy::GetThumbnailSize(size, large);
    *size = large ? SIZE{152, 114} : SIZE{70, 70};
    return true;
}

void CExplorerConfigRaduDER::zqtbToolTipNeeded(const CZQ_Sender&, int, const std::string& name)
{
    // Uses find and not the index operator, so that hovering over a button without an entry does
    // not add an empty one to the table. Such a button clears both the tip and the status line.
    const auto found = m_buttons.find(name);
    const std::string folder = found == m_buttons.end() ? std::string()
                                                        : RecorderButtonHoverText(found->second.location);
    ShowFolderHelpTip(folder, std::string());
    ShowFolderStatusText(folder, -1);
}

// False when the window cannot be made. On success the window, its tool bars and the restored
// location are in place.
bool CExplorerConfigRaduDER::Create(CWnd* recorder)
{
    // The table comes first because making the window also makes the tool bars, which take their
    // captions as they are set up.
    FillButtonTable();
    if (!CreateMainWindow(recorder, kRecorderExplorerWindowId, true))
        return false;
    // A provisional choice so that one tool bar shows; InitExplorerContent may change it when it
    // restores the last button.
    m_currentToolBar = GetButtonToolBar(m_activeButton);
    if (!m_currentToolBar)
        m_currentToolBar = GetToolBar(kRecorderImportToolBar);
    // The tool bars share their place in the window: the current one alone shows.
    (void)ShowTabToolBar(0);
    InitExplorerContent();
    // Made visible, the window was shown before its tool bars stood.
    if (CZQExplorerMainWindow* window = GetMainWindow(); window && window->IsWindowVisible())
        OnMainWindowShown();
    return true;
}

void CExplorerConfigRaduDER::InitExplorerContent()
{
    CExplorerConfigEasy::InitExplorerContent();
    // Comes before the refresh, because the restored rules can change the height of a sheet and
    // the scroll bars have to fit the result.
    RestoreLastTab();
    RefreshToolBars();
    m_stateFlags |= kStretchedImages;
}

// First half of making a tool bar: only the object is created here, and OnSetupUnknownControl
// gives it its window. The map owns the object, and the layout gets a plain pointer to it.
void CExplorerConfigRaduDER::OnCreateUnknownControl(CZQ_Sender* sender, const std::string& name, const RECT& rect,
                                                    bool visible, CWnd** object)
{
    const RecorderToolBarFile* file = ToolBarFileOf(name);
    if (!file) {
        CExplorerConfigEasy::OnCreateUnknownControl(sender, name, rect, visible, object);
        return;
    }
    // The index operator leaves an empty slot behind when no object is made, which is why loops
    // over the map test the pointer before using it.
    std::unique_ptr<CZQ_ToolBar>& bar = m_toolBars[file->id];
    if (!bar && object) {
        bar = std::make_unique<CZQ_ToolBar>();
        *object = bar.get();
    }
}

// Second half of making a tool bar: its window, captions and listener, with window handle and id
// handed back to the layout.
void CExplorerConfigRaduDER::OnSetupUnknownControl(CZQ_Sender* sender, const std::string& name,
                                                   const std::string& templateName, const RECT& rect, bool visible,
                                                   HWND* window, int* id, CZQControlTemplateCacheEntry* entry)
{
    const RecorderToolBarFile* file = ToolBarFileOf(name);
    if (!file) {
        CExplorerConfigEasy::OnSetupUnknownControl(sender, name, templateName, rect, visible, window, id, entry);
        return;
    }
    CZQ_ToolBar* bar = GetToolBar(file->id);
    CWnd* parent = GetMainWindow();
    // A bar that already has its window is left alone, so a repeated call for the same control
    // does not create it twice.
    if (!bar || bar->GetSafeHwnd() || !parent || !window || !id)
        return;
    const std::string mapped = GetSkinFilePath(std::string(GetLayoutFolder()) + file->layoutFile);
    // Splits at the last slash: "skin/rec/ToolBarImport.ini" gives "skin/rec/" and
    // "ToolBarImport.ini". Without a slash, npos + 1 wraps to 0, the folder is empty and the whole
    // text is the file name.
    const std::string folder = mapped.substr(0, mapped.find_last_of('/') + 1);
    if (!bar->Create(folder.c_str(), mapped.substr(folder.size()).c_str(), parent)) {
        // A bar without a window is dropped, so GetToolBar answers null for it and callers need no
        // further state to check.
        m_toolBars.erase(file->id);
        return;
    }
    bar->SetStyleFlags(ZQTB_STYLE_SHEET);
    ApplyButtonCaptions(*bar);
    // From here on the bar's presses, tips and scroll events reach the zqtb methods of this class.
    bar->CZQ_ToolBarListenerAccu::AddListener(static_cast<CZQ_ToolBarListener*>(this), 0);
    bar->MoveWindow(&rect);
    *window = bar->GetSafeHwnd();
    *id = bar->GetDlgCtrlID();
}

void CExplorerConfigRaduDER::OnFileListCreated(const std::string* name, CZQExplorerZqtlcFileList* list)
{
    // The tree and the file list are tied together first; the ids follow. A window that already
    // has a positive id keeps it, and the counter moves on only when an id is given, so the first
    // list gets the base id and the second the base id plus 1.
    LinkTreeAndFileList(name, list);
    // The remote control's navigation finds the list's window by its id, one of each list's own.
    if (CWnd* window = TreeListWindow(list);
        window && window != list && window->GetSafeHwnd() && window->GetDlgCtrlID() <= 0)
        window->SetDlgCtrlID(int(kRecorderListWindowId) + m_listWindowIds++);
}

// Null for an id without a bar. It looks up with find, so asking does not add a slot.
CZQ_ToolBar* CExplorerConfigRaduDER::GetToolBar(int id) const
{
    const auto found = m_toolBars.find(id);
    return found == m_toolBars.end() ? nullptr : found->second.get();
}

// Searches the bars in the order of their ids and answers with the first that lists the name; null
// when none does. OnToolbarButtonPressed ignores a press for which this is null.
CZQ_ToolBar* CExplorerConfigRaduDER::GetButtonToolBar(const std::string& name)
{
    for (const auto& [id, bar] : m_toolBars)
        if (bar && bar->FindControlDesc(name.c_str(), nullptr) >= 0)
            return bar.get();
    return nullptr;
}

std::string CExplorerConfigRaduDER::GetToolBarName(CZQ_ToolBar* toolBar) const
{
    // The null test matters: GetToolBar is null for a missing bar too, so a null argument would
    // otherwise match that bar and get its name.
    for (const RecorderToolBarFile& file : RecorderToolBarFiles())
        if (toolBar && GetToolBar(file.id) == toolBar)
            return file.controlName;
    return std::string();
}

// Recognises the sender by its address. Null for a foreign sender.
CZQ_ToolBar* CExplorerConfigRaduDER::ToolBarOf(const CZQ_Sender& sender) const
{
    for (const auto& [id, bar] : m_toolBars)
        if (bar && sender.m_pSender == static_cast<void*>(bar.get()))
            return bar.get();
    return nullptr;
}

// Shows either the folder list or the current tool bar in the column left of the lists. The ids 0
// and -1 keep the current bar and just apply the visibility again, as OnDirectoriesButton needs;
// an id without a bar leaves none current.
bool CExplorerConfigRaduDER::ShowTabToolBar(int toolBarId)
{
    if (toolBarId != 0 && toolBarId != -1)
        m_currentToolBar = GetToolBar(toolBarId);
    CZQExplorerZqtlcFileList* directories = GetFileList(kDirectoryList);
    CWnd* directoryWindow = directories && directories->GetView() ? directories->GetView()->GetControl() : nullptr;
    if (directoryWindow && directoryWindow->GetSafeHwnd())
        directoryWindow->ShowWindow(m_showDirectoryList ? SW_SHOW : SW_HIDE);
    if (!m_showDirectoryList && m_currentToolBar && m_currentToolBar->GetSafeHwnd())
        m_currentToolBar->ShowWindow(SW_SHOW);
    // While the folder list shows, this hides the current bar as well; otherwise it hides the
    // other one.
    for (const auto& [id, bar] : m_toolBars)
        if (bar && bar->GetSafeHwnd() && (bar.get() != m_currentToolBar || m_showDirectoryList))
            bar->ShowWindow(SW_HIDE);
    // The lists move right when something occupies the column, and back to the edge when neither a
    // folder list nor a tool bar does.
    return UpdateAlignmentHelper(m_showDirectoryList || m_currentToolBar);
}

bool CExplorerConfigRaduDER::UpdateAlignmentHelper(bool shifted)
{
    // The lists stand right of the folder list or of the tool bars' column.
    CWnd* beside = nullptr;
    if (m_showDirectoryList) {
        CZQExplorerZqtlcFileList* directories = GetFileList(kDirectoryList);
        beside = directories && directories->GetView() ? directories->GetView()->GetControl() : nullptr;
    } else {
        // The import bar is measured even when the effects bar is current, since both have the
        // same place.
        beside = GetToolBar(kRecorderImportToolBar);
    }
    RECT besideRect{};
    if (beside && beside->GetSafeHwnd())
        beside->GetWindowRect(&besideRect);
    // A column 120 wide with a distance of 5 shifts the lists by 125. If there is no window to
    // measure, the width is 0 and the distance alone remains.
    const int shift = shifted ? int(besideRect.right - besideRect.left) + m_browseControlsDistance : 0;
    return ShiftAlignmentHelper(GetMainWindow(), shift);
}

void CExplorerConfigRaduDER::zqtbButtonPressed(const CZQ_Sender& sender, const std::string& name, UINT, POINT)
{
    // The sender's id is passed along so that a user's press can be told from one the program
    // makes with kSyntheticPressId.
    OnToolbarButtonPressed(name, int(sender.m_nID));
}

// Makes the button the active one and opens its location. A name no bar lists and a failed album
// login both return before any state changes, so the earlier button stays active.
void CExplorerConfigRaduDER::OnToolbarButtonPressed(const std::string& name, int id)
{
    CZQ_ToolBar* toolBar = GetButtonToolBar(name);
    if (!toolBar)
        return;
    if (!PassAlbumLogin(name))
        return;
    // Pressing the active button again does nothing, which keeps the list where the user has
    // browsed to. The program's own press gets through, since RestoreLastTab has already set the
    // name by then.
    if (name == m_activeButton && id != kSyntheticPressId)
        return;
    const std::string location = m_buttons[name].location;
    m_activeButton = name;
    auto* button = dynamic_cast<CZQ_UniButton*>(toolBar->FindControlByName(name.c_str()));
    // Both bars get the call, not just the one pressed, because they share a single active button.
    for (const auto& [barId, bar] : m_toolBars)
        if (bar && bar->GetSafeHwnd())
            (void)bar->SelectButton(button);
    // A button without a location still becomes the active one, but the list and the current
    // folder stay as they are.
    if (location.empty())
        return;
    m_currentFolder = location;
    OpenLocation(location);
    if (name == kDerDatabaseButton)
        (void)CCRMSession::CountUse("DB_Explorer", "DATABASE", 0, 1, 1);
}

// Takes button, folder and tree state from the record and presses the button again. When the
// button exists, its own location is opened; the remembered folder itself is opened only if no bar
// has the button.
void CExplorerConfigRaduDER::RestoreLastTab()
{
    if (m_viewState) {
        m_activeButton = m_viewState->lastActiveTab;
        m_currentFolder = m_viewState->lastActiveDirectory;
        m_treeShown = m_viewState->lastViewTree;
    }
    // A folder that is empty or no longer there, such as one on a removed drive, leads to the
    // default button.
    if (m_currentFolder.empty() || !ExplorerPathExists(m_currentFolder.c_str()))
        m_activeButton = kDerDefaultButton;
    CZQ_ToolBar* toolBar = GetButtonToolBar(m_activeButton);
    auto* button = toolBar ? dynamic_cast<CZQ_UniButton*>(toolBar->FindControlByName(m_activeButton.c_str())) : nullptr;
    if (button) {
        // Finds the bar's id so that its bar becomes the current one before the press.
        for (const auto& [id, bar] : m_toolBars)
            if (bar.get() == toolBar)
                (void)ShowTabToolBar(id);
        // m_activeButton already holds this name, so a press with an ordinary id would return
        // without opening anything.
        OnToolbarButtonPressed(m_activeButton, kSyntheticPressId);
    } else {
        (void)ShowTabToolBar(kRecorderImportToolBar);
        OpenLocation(m_currentFolder);
    }
    // Done after the bar has been chosen, because only the current bar passes its scroll position
    // on to m_toolBarScrollPos; the other one gets null.
    if (m_viewState)
        for (const auto& [id, order] : {std::pair{kRecorderImportToolBar, &m_viewState->align},
                                        std::pair{kRecorderEffectsToolBar, &m_viewState->secondalign}})
            if (CZQ_ToolBar* bar = GetToolBar(id); bar && bar->GetSafeHwnd())
                RestoreToolBarRules(bar, *order, m_viewState->lastScrollPos,
                                    bar == m_currentToolBar ? &m_toolBarScrollPos : nullptr);
}

namespace {

// The vertical distance between chained buttons. It goes into the anchor rules with a negative
// sign.
constexpr int kUserButtonGap = 6;

// The tool bar's buttons as its layout chains them, top to bottom: the
// topmost window, then each one anchored below the one before.
std::vector<CWnd*> ButtonChain(CZQLayoutManager& layout)
{
    std::vector<CWnd*> chain;
    // The walk ends at the window with nothing anchored below it. The search in the chain also
    // ends it when the rules lead back to a window already visited, which would otherwise loop for
    // ever.
    for (CWnd* window = layout.FindOutermostWindow(ZQGUI_TOP, false);
         window && std::ranges::find(chain, window) == chain.end();
         window = layout.FindAttachedWindow(window, ZQGUI_BOTTOM))
        chain.push_back(window);
    return chain;
}

// Aligns the window with the left edge of the one above it and puts it below that one's bottom
// edge, the same placing AddUserButton gives a new button.
AnchorRule BelowRule(CWnd* window, CWnd* above)
{
    AnchorRule rule;
    rule.window = window;
    rule.reference = above;
    rule.anchors = CZQLayoutManager::PackAnchors(ZQGUI_LEFT, ZQGUI_BOTTOM, 0, 0);
    rule.values[1] = -kUserButtonGap;
    return rule;
}

// The index of the rule placing `window` by `reference`; -1 without one.
int RuleIndex(CZQLayoutManager& layout, CWnd* window, CWnd* reference)
{
    int position = 0;
    return layout.FindRule(window, reference, &position) ? position : -1;
}

void LayOutAgain(CZQ_ToolBar& toolBar)
{
    // The present client size is applied again, so changed rules take effect without the tool bar
    // being resized.
    RECT client{};
    toolBar.GetClientRect(&client);
    (void)toolBar.ApplyLayout(client.right, client.bottom);
    (void)toolBar.LayoutSheet();
}

} // namespace

// Appends the button below the last one of the named tool bar. It returns false when the bar or
// its layout is missing or the bar does not take the button, and the table is written only after
// that.
bool CExplorerConfigRaduDER::AddUserButton(const std::string& name, const ExplorerUserButtonEntry& entry)
{
    CZQExplorerMainWindow* window = GetMainWindow();
    auto* toolBar = window ? dynamic_cast<CZQ_ToolBar*>(window->GetControlWindow(entry.toolbar.c_str())) : nullptr;
    CZQLayoutManager* layout = toolBar ? toolBar->GetLayoutManager() : nullptr;
    if (!layout)
        return false;
    CZQ_UniButton* button = toolBar->AddButton(entry.caption.c_str(), name.c_str(), nullptr);
    if (!button)
        return false;
    // The sheet goes back to its top first, so that the new button is placed from an unscrolled
    // position.
    toolBar->ScrollSheet(0, -toolBar->GetScrollOffset(false));
    (void)UpdateToolBarScrollBar(toolBar, true);
    // The first button on an empty bar has nothing to follow and gets no rule and no size from
    // here.
    if (const std::vector<CWnd*> chain = ButtonChain(*layout); !chain.empty()) {
        // The new button takes the size of the one it follows.
        RECT size{};
        chain.back()->GetWindowRect(&size);
        button->SetWindowPos(nullptr, 0, 0, size.right - size.left, size.bottom - size.top,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        (void)layout->AddAnchorRule(0, chain.back(), button, ZQGUI_LEFT, ZQGUI_BOTTOM, 0, 0, 0, 0, -kUserButtonGap, 0,
                                    0);
        LayOutAgain(*toolBar);
    }
    // Must precede the numbering, which finds the user's buttons through this table.
    m_buttons[name] = entry;
    NumberUserButtons(toolBar);
    (void)UpdateToolBarScrollBar(toolBar, false);
    return true;
}

// Takes a user's button out of the current bar's chain, closes the gap and removes it from the
// table. Built-in names and buttons of the other bar are ignored.
void CExplorerConfigRaduDER::RemoveUserButton(const std::string& name)
{
    CZQ_ToolBar* toolBar = m_currentToolBar;
    if (!IsUserButtonName(name) || !toolBar || toolBar->FindControlDesc(name.c_str(), nullptr) < 0)
        return;
    toolBar->ScrollSheet(0, -toolBar->GetScrollOffset(false));
    (void)UpdateToolBarScrollBar(toolBar, true);
    // The rules are mended while the button's window still exists, because they are looked up by
    // that window; the button itself is removed afterwards.
    if (CZQLayoutManager* layout = toolBar->GetLayoutManager()) {
        CWnd* button = toolBar->FindControlByName(name.c_str());
        CWnd* after = layout->FindAttachedWindow(button, ZQGUI_BOTTOM);
        CWnd* before = layout->FindAttachedWindow(button, ZQGUI_TOP);
        // Looked up before any rule changes, since the branches below replace or remove the rule
        // at this position.
        const int toBefore = before ? RuleIndex(*layout, button, before) : -1;
        // With A, B, C in a column and B going, the rule "B below A" is overwritten with "C below
        // A", and then the old "C below B" is removed. If B is last, dropping its own rule is
        // enough.
        if (after && before) {
            (void)layout->ReplaceRule(toBefore, BelowRule(after, before));
            (void)layout->RemoveRule(RuleIndex(*layout, after, button));
        } else if (before) {
            (void)layout->RemoveRule(toBefore);
        } else if (after) {
            // The window after it starts the chain in its place.
            const int toButton = RuleIndex(*layout, after, button);
            AnchorRule first;
            if (layout->GetRule(layout->GetCurrentSet(), toButton, &first)) {
                // A rule without a reference window anchors to the sheet itself, here at its top
                // left. With B, C and B going, C thus becomes the head of the chain.
                first.reference = nullptr;
                first.anchors = CZQLayoutManager::PackAnchors(ZQGUI_LEFT, ZQGUI_TOP, 0, 0);
                (void)layout->ReplaceRule(toButton, first);
            }
            // The leaving button was the head, so it may have a rule without a reference of its
            // own, which has to go too.
            if (const int own = RuleIndex(*layout, button, nullptr); own >= 0)
                (void)layout->RemoveRule(own);
        }
        LayOutAgain(*toolBar);
    }
    (void)toolBar->RemoveButton(name.c_str(), false);
    // Erased before the numbering, so the removed button no longer takes part in it.
    m_buttons.erase(name);
    NumberUserButtons(toolBar);
    // The sheet goes back near where the user had scrolled it.
    const int scrolled = m_toolBarScrollPos;
    (void)UpdateToolBarScrollBar(toolBar, true);
    toolBar->ScrollSheet(0, -scrolled);
}

// Trades places with the neighbour in the chain by swapping the two windows in the layout's rules.
// False at the ends of the chain, for an unknown button or without a tool bar.
bool CExplorerConfigRaduDER::MoveUserButton(const std::string& name, bool up)
{
    CZQ_ToolBar* toolBar = m_currentToolBar;
    CWnd* button = toolBar ? toolBar->FindControlByName(name.c_str()) : nullptr;
    CZQLayoutManager* layout = toolBar ? toolBar->GetLayoutManager() : nullptr;
    if (!button || !layout)
        return false;
    const std::vector<CWnd*> chain = ButtonChain(*layout);
    const auto at = std::ranges::find(chain, button);
    // This test also guards the indexing below: at[-1] is valid only past the first element, and
    // at[1] only before the last.
    if (at == chain.end() || (up ? at == chain.begin() : at + 1 == chain.end()))
        return false;
    CWnd* neighbour = up ? at[-1] : at[1];
    if (!layout->SwapWindows(neighbour, button))
        return false;
    // The layout redraws the windows it places.
    LayOutAgain(*toolBar);
    NumberUserButtons(toolBar);
    return true;
}

void CExplorerConfigRaduDER::NumberUserButtons(CZQ_ToolBar* toolBar)
{
    CZQLayoutManager* layout = toolBar ? toolBar->GetLayoutManager() : nullptr;
    if (!layout)
        return;
    // Collects the names in the order shown, not in the table's alphabetical order: with "b" above
    // "a" on the sheet, the result is "b", "a". The base class then numbers them under the bar's
    // name.
    std::vector<std::string> order;
    for (CWnd* window : ButtonChain(*layout))
        for (const auto& [name, entry] : m_buttons)
            if (IsUserButtonName(name) && toolBar->FindControlByName(name.c_str()) == window)
                order.push_back(name);
    CExplorerConfigEasy::NumberUserButtons(GetToolBarName(toolBar), order);
}

void CExplorerConfigRaduDER::OnDirectoriesButton()
{
    CZQExplorerMainWindow* window = GetMainWindow();
    auto* button = window ? dynamic_cast<CZQ_UniButton*>(window->GetControlWindow(kDerDirectoriesButton)) : nullptr;
    if (!button)
        return;
    // The switch has already changed its state when the click arrives, so its check mark is read
    // and not toggled here.
    m_showDirectoryList = button->GetCheck() != 0;
    (void)ShowTabToolBar(0);
}

// Makes the large and the small image list from the remote control's resources, in the sizes of
// GetThumbnailSize. Does nothing once the first list exists.
void CExplorerConfigRaduDER::AddRemoteControlImageLists()
{
    // The base's lists from the skin's strips would then not be made.
    if (m_imageLists.List(0))
        return;
    (void)SwitchToRemoteControlResources(true);
    // The program's own resources come back whatever the lists do.
    struct OwnResourcesBack {
        // As a destructor it runs on leaving the function by whatever way, including an exception
        // from making a list.
        ~OwnResourcesBack() { (void)SwitchToRemoteControlResources(false); }
    } back;
    for (bool large : {true, false}) {
        SIZE size{};
        (void)GetThumbnailSize(&size, large);
        (void)m_imageLists.AddImageList(GetMainWindow(), GetIconImageListId(large), size.cx, size.cy, kImageMaskColour);
    }
}

bool CExplorerConfigRaduDER::OnMainWindowCreated()
{
    // Comes before the base class's part, so that the lists from the remote control's resources
    // are the first to be made.
    AddRemoteControlImageLists();
    CZQExplorerMainWindow* window = GetMainWindow();
    if (auto* toggle = window ? dynamic_cast<CZQ_UniButton*>(window->GetControlWindow(kDerDirectoriesButton)) : nullptr)
        toggle->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this), 0);
    return CExplorerConfigEasy::OnMainWindowCreated();
}

// The database button acts as it goes down and is not passed on to the base class; OnClicked then
// skips the click that follows.
void CExplorerConfigRaduDER::OnButtonDown(const CZQ_Sender& sender, UINT keys, POINT* point)
{
    if (m_databaseButton && sender.m_pSender == static_cast<void*>(m_databaseButton)) {
        (void)OpenDatabase();
        return;
    }
    CExplorerConfigEasy::OnButtonDown(sender, keys, point);
}

void CExplorerConfigRaduDER::OnMainWindowShown()
{
    for (const auto& [id, bar] : m_toolBars)
        if (bar && bar->GetSafeHwnd())
            (void)bar->LayoutSheet();
    CZQ_ToolBar* import = GetToolBar(kRecorderImportToolBar);
    auto* database = import && import->GetSafeHwnd()
                         ? dynamic_cast<CZQ_UniButton*>(import->FindControlByName(kDerDatabaseButton))
                         : nullptr;
    // The window can be shown many times, and Create calls this once more itself. The comparison
    // adds the listener once per button; added twice, one press would open the database twice.
    if (database && database != m_databaseButton) {
        database->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this), 0);
        m_databaseButton = database;
    }
}

void CExplorerConfigRaduDER::OnClicked(const CZQ_Sender& sender, UINT keys, POINT* point)
{
    // The database button did its part as it went down.
    if (m_databaseButton && sender.m_pSender == static_cast<void*>(m_databaseButton))
        return;
    if (ControlName(sender) == kDerDirectoriesButton)
        OnDirectoriesButton();
    else
        CExplorerConfigEasy::OnClicked(sender, keys, point);
}

// Both tool bars work on the same m_toolBarScrollPos, which the scrolling handlers below pass
// along too.
bool CExplorerConfigRaduDER::UpdateToolBarScrollBar(CZQ_ToolBar* toolBar, bool toTop)
{
    return UpdateToolBarScrollRange(toolBar, toTop, m_toolBarScrollPos);
}

// Fits the scroll bars to the sheets without sending them to the top, and sets the sheets' tips as
// the program's option says.
void CExplorerConfigRaduDER::RefreshToolBars()
{
    for (const auto& [id, bar] : m_toolBars)
        if (bar && bar->GetSafeHwnd()) {
            (void)UpdateToolBarScrollBar(bar.get(), false);
            bar->EnableSheetToolTips(ProgramToolTipsOn());
        }
}

void CExplorerConfigRaduDER::zqtbScrollBarButtonPressed(const CZQ_Sender& sender, bool less)
{
    ScrollToolBarByButton(ToolBarOf(sender), less, kScrollButtonGap, m_toolBarScrollPos);
}

void CExplorerConfigRaduDER::zqtbScrollInfoChanged(const CZQ_Sender& sender, const SCROLLINFO* info)
{
    FollowToolBarScrollBar(ToolBarOf(sender), info, m_toolBarScrollPos);
}

// Receives the space for the buttons and narrows it in place by margins and scroll bar. With an
// area of 200 by 300, margins 0, 5, 0, 5 and a bar 16 wide, the buttons get x 0 to 184 and y 5 to
// 295.
bool CExplorerConfigRaduDER::zqtbCalcButtonArea(const CZQ_Sender& sender, RECT* area)
{
    CZQ_ToolBar* toolBar = ToolBarOf(sender);
    if (!toolBar || !area)
        return false;
    const RECT sheet = toolBar->GetSheetRect();
    int barWidth = kNoScrollBarWidth;
    if (CZQ_ScrollBar* bar = toolBar->GetScrollBar(); bar && bar->GetSafeHwnd()) {
        RECT place{};
        bar->GetWindowRect(&place);
        // The bar's rectangle comes in screen coordinates, while MoveWindow on a child needs those
        // of its parent.
        toolBar->ScreenToClient(&place);
        barWidth = place.right - place.left;
        const int height = area->bottom - area->top;
        // Compared with the full height, before the margins come off. A sheet exactly as high as
        // the area needs no bar; one pixel more shows it.
        if (height < sheet.bottom - sheet.top) {
            bar->MoveWindow(place.left, place.top, barWidth, height);
            (void)bar->ShowScrollBar(SW_SHOW);
        } else {
            (void)bar->ShowScrollBar(SW_HIDE);
        }
    }
    area->left += m_toolbarMargins.left;
    area->top += m_toolbarMargins.top;
    // The bar's width comes off even while it is hidden, so the buttons keep their width when it
    // appears.
    area->right -= m_toolbarMargins.right + barWidth;
    area->bottom -= m_toolbarMargins.bottom;
    (void)UpdateToolBarScrollBar(toolBar, false);
    return true;
}

// Takes its own copy of the text, so a caller may pass m_currentFolder even if that member changes
// during the navigation. An empty location opens the drives.
void CExplorerConfigRaduDER::OpenLocation(std::string location)
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    if (!list)
        return;
    // As the user opens it: the location goes into the list's history, which
    // names the current location and steps back and forward.
    const std::string prefixed = SchemedFolder(location);
    list->Navigate(prefixed.c_str());
}

void CExplorerConfigRaduDER::BrowseTo(const char* path, CWnd* listWindow)
{
    // Browses first and then moves the focus into the list, so that keys go to the new content. A
    // window that is no file list is browsed without a change of focus.
    CExplorerConfigEasy::BrowseTo(path, listWindow);
    auto* list = dynamic_cast<CZQExplorerZqtlcFileList*>(listWindow);
    CWnd* window = list ? TreeListWindow(list) : nullptr;
    if (window && window->GetSafeHwnd() && ::GetFocus() != window->GetSafeHwnd())
        window->SetFocus();
}

void CExplorerConfigRaduDER::SetKeyNavigation(bool on)
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    if (!list)
        return;
    // Icons for key navigation, details otherwise. Navigate chooses its way of stepping by the
    // flag set below, so view and flag change together, and neither does without a list.
    SetListViewMode(list, on ? IconsMode : DetailsMode);
    m_keyNavigation = on;
}

// The location in its form for display; empty without a list or a history entry. Comparisons use
// the full path, as IsAtTopDatabaseView does.
std::string CExplorerConfigRaduDER::GetCurrentLocation()
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    CZQExplorerFileEntry* shown = list ? GetCurrentHistoryEntry(list) : nullptr;
    return shown ? std::string(shown->GetDisplayPath()) : std::string();
}

bool CExplorerConfigRaduDER::IsAtTopDatabaseView()
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    CZQExplorerFileEntry* shown = list ? GetCurrentHistoryEntry(list) : nullptr;
    // With nothing shown there is no level above, so this counts as the top.
    if (!shown)
        return true;
    const std::string location(shown->GetFullPath());
    const std::vector<std::string>& views = RecorderTopDatabaseViews();
    return std::find(views.begin(), views.end(), location) != views.end();
}

void CExplorerConfigRaduDER::GoUpOneLevel()
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    CZQExplorerFileEntry* shown = active ? GetCurrentHistoryEntry(active) : nullptr;
    CString parent;
    // An entry without a parent leaves the list where it is.
    if (shown && shown->GetParentPath(&parent))
        active->Navigate(parent);
}

bool CExplorerConfigRaduDER::CanStepHistory(bool forward)
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    CZQExplorerPathHistory* history = list ? list->GetPathHistory() : nullptr;
    return history && history->CanStep(forward);
}

// The path plays no part once the recorder's controls exist: music browsing gets details and the
// other modes icons. Before that the base class decides by the path.
int CExplorerConfigRaduDER::SelectViewForPath(std::string path)
{
    if (!m_recorder || !m_recorder->ControlsContainer())
        return CExplorerConfigEasy::SelectViewForPath(std::move(path));
    return m_recorder->BrowseMode() == ID_RECORDER_BROWSE_MUSIC ? int(DetailsMode) : int(IconsMode);
}

// Moves the selection by one entry. The result depends on the caller: for the remote control 1
// means that the selection changed and 0 that it did not; otherwise it is what SelectItem returns,
// or 1 when there is no neighbour to go to. Without a list it is 0.
int CExplorerConfigRaduDER::Navigate(bool next, bool fromRemote, UINT key)
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    if (!list)
        return 0;
    const auto selectedIndex = [list] {
        CZQ_ZQTLCViewItem* selected = list->GetFirstSelectedItem();
        return selected ? list->GetItemIndex(selected) : -1;
    };
    // Steps from the focused item, not the selected one; null at either end of the list or without
    // a focus.
    const auto step = [list, next]() -> CZQ_ZQTLCViewItem* {
        CZQ_ZQTLCViewItem* current = list->GetFocusItem();
        if (!current)
            return nullptr;
        return next ? list->GetNextItem(current) : list->GetPrevItem(current);
    };
    const auto select = [list](CZQ_ZQTLCViewItem* item) {
        if (CZQ_ZQTLCView* view = list->GetView())
            view->EnsureItemVisible(item);
        return list->SelectItem(item, true, false);
    };
    if (!fromRemote) {
        CZQ_ZQTLCViewItem* target = step();
        return target ? select(target) : 1;
    }
    const int before = selectedIndex();
    // In key navigation the list's window handles the key itself, so the arrows can follow the
    // icon rows. SendMessage returns after the key has been handled; a posted message would leave
    // the index below unchanged and report 0.
    if (m_keyNavigation)
        TreeListWindow(list)->SendMessage(WM_KEYDOWN, key, 0);
    else if (CZQ_ZQTLCViewItem* target = step())
        (void)select(target);
    // Going from index 4 to 5 gives 1; a step at the last entry stays at 4 and gives 0. No
    // selection counts as -1, so the first selection is a change too.
    return selectedIndex() != before ? 1 : 0;
}

void CExplorerConfigRaduDER::SetupRecorderDetailColumns()
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    CZQ_ZQTLCView* view = list ? list->GetView() : nullptr;
    if (!view)
        return;
    // Starts with the blank title of the first column; the four from the string table make five,
    // matching the five column ids and widths passed to SetColumns.
    std::string titles = "\"\"";
    for (UINT id : kRecorderColumnTitles) {
        const char* title = FindStringTableText(id);
        // One missing title is enough to use the default columns, since a shorter list would no
        // longer line up with the ids.
        if (!title) {
            SetDefaultColumns(*view);
            return;
        }
        titles += std::string(",\"") + title + "\"";
    }
    // The view's own area, inside its scroll bars.
    RECT client{};
    view->GetClientArea(&client);
    const std::string widths = RecorderDetailColumnWidths(client.right - client.left, client.bottom - client.top);
    view->SetColumns("0,4,2,5,6", widths.c_str(), titles.c_str());
}

// Registers the function that makes this explorer, so the recorder can get its media browser
// through the interface alone. It has to run before the recorder asks for one.
void InstallRecorderExplorer()
{
    SetRecorderMediaBrowserMaker([](CRecorder* recorder) -> std::unique_ptr<IRecorderMediaBrowser> {
        return std::make_unique<CExplorerConfigRaduDER>(recorder);
    });
}
