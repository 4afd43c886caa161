/*
 * Carries an explorer pane's state between runs in a record, and keeps dead locations out of its
 * path box. BindViewState() supplies the record, RestoreUserButtons() passes its user buttons
 * through AddUserButton() into the button table, and StoreViewState() writes the table, folder
 * looks, active button and folder, and tool bar state back. The record is borrowed and the
 * destructor may write to it, so a bound record must outlive the pane. Opening the path box runs
 * the free functions that turn its items into locations and drop those that cannot be shown.
 */
#include "explorer/pane/ExplorerConfigEasy.h"

#include "explorer/library/MainWindow.h"
#include "explorer/library/DatabaseTree.h"
#include "explorer/library/OnlineAlbum.h"
#include "explorer/library/SearchResults.h"
#include "explorer/pane/ExplorerLocationBar.h"
#include "explorer/library/ViewHandler.h"
#include "gui/controls/ComboBox.h"
#include "gui/composite/ToolBar.h"
#include "gui/core/SkinIni.h"
#include "gui/core/Timers.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"

#include "core/PathNames.h"
#include "core/SpecialFolders.h"

#include <unistd.h>

#include <algorithm>
#include <tuple>

namespace {

// The user buttons get their numbers from here down when they are stored.
constexpr int kFirstStoredUserButton = 100;
constexpr const char* kAlbumPrefix = "oa::";

} // namespace

std::string ExplorerWorkFolder(int kind)
{
    std::string folder;
    return SUCCEEDED(GetPathSettingStr(kind, nullptr, &folder, 0)) ? folder : std::string();
}

std::vector<ExplorerContentFolder> ExplorerContentFolders()
{
    return {
        {"View for AFX Directory", SaveSampleBase.AFXDirectory},
        {"View for Slides Directory", SaveSampleBase.SlideDirectory},
        {"View for Takes Directory", ExplorerWorkFolder(kWorkFolderTakes)},
        {"View for Titles Directory", SaveSampleBase.TitleDirectory},
        {"View for IFX Directory", SaveSampleBase.IFXDirectory},
        {"View for Visuals Directory", SaveSampleBase.VisualsDirectory},
        {"View for My Audio Directory", GetMyAudioDirectory()},
        {"View for My Videos Directory", GetMyVideoDirectory()},
        {"View for My Pictures Directory", GetMyPictureDirectory()},
        {"View for PlayList Directory", ExplorerWorkFolder(kWorkFolderProjects)},
        {"View for Capture Directory", ExplorerWorkFolder(kWorkFolderCapture)},
        {"View for Styles Directory", SaveSampleBase.StyleDirectory},
        {"View for OverlayFX / Deko Directory", SaveSampleBase.OverlayFXDirectory},
        {"View for Episodes Directory", SaveSampleBase.EpisodesDirectory},
    };
}

bool ExplorerPathExists(const char* location)
{
    switch (location ? PathKindOf(location) : NoPathKind) {
    // The path proper starts after a four-character kind prefix, which access() must not see.
    case FileSystemPath: return access(location + 4, R_OK) == 0;
    case DatabasePath:
    case AlbumPath:
    case CameraPath:
    case VideoDiscPath: return true;
    default: return false;
    }
}

std::string PathBoxItemLocation(CComboBox* box, int item, const std::vector<std::string>& locations)
{
    // The enabled mark shares the item data with the index, so it is masked off first; an index
    // past the end of the table means the item's own text is its location.
    const DWORD_PTR index = box->GetItemData(item) & ~ZQCB_DATA_ENABLE;
    if (index < locations.size())
        return locations[index];
    CString text;
    box->GetLBText(item, text);
    return text.GetString();
}

void PruneMissingLocations(CComboBox* box, const std::vector<std::string>& locations)
{
    if (!box)
        return;
    // Deleting an item moves the later ones down, so the walk runs backwards: after item 2 of 5
    // goes, old items 3 and 4 become 2 and 3, and item 1 is still next. The table itself stays
    // whole, which keeps the indexes in the remaining items right.
    for (int i = box->GetCount() - 1; i >= 0; --i)
        if (!ExplorerPathExists(ConvertLocationDisplay(PathBoxItemLocation(box, i, locations), true).c_str()))
            box->DeleteString(UINT(i));
}

CExplorerConfigEasy::CExplorerConfigEasy() = default;

CExplorerConfigEasy::~CExplorerConfigEasy()
{
    // Virtual calls from a destructor reach this class's versions, so GetPaneToolBar() gives null
    // here and the record's button order and scroll position stay as last stored.
    if (m_viewStatePending)
        StoreViewState(true);
    m_viewStatePending = false;
    if (CZQTimerObject* timers = CZQTimerObject::GetInstance(); timers && m_albumReturnTimerId != -1)
        (void)timers->RemoveTimer(static_cast<unsigned>(m_albumReturnTimerId));
    CloseOnlineAlbum();
    // The search scanner and then the category tree are released before the database login is
    // given up.
    m_lastSearch.reset();
    m_databaseTree.reset();
    (void)LogoutDatabase();
}

void CExplorerConfigEasy::BindViewState(ExplorerViewState* record, bool saved)
{
    // Null is allowed: storing and restoring then do nothing.
    m_viewState = record;
    if (record && saved)
        record->inUse = true;
}

void CExplorerConfigEasy::StoreViewState(bool full)
{
    if (!m_viewState)
        return;
    ExplorerViewState& record = *m_viewState;
    if (full) {
        // Every user button, each tool bar's in the order they were made:
        // their ids count down from 6666. Those without one (read from the
        // record and not made since) come last, in the order they had.
        using Named = std::pair<const std::string*, const ExplorerUserButtonEntry*>;
        // Holds pointers into m_buttons, so the table must not change until the loop below has
        // copied the entries.
        std::vector<Named> buttons;
        for (const auto& [name, button] : m_buttons)
            if (IsUserButtonName(name))
                buttons.emplace_back(&name, &button);
        // The ids are swapped between the two sides to sort them downwards within a tool bar: 6666
        // comes before 6665, and an id of 0 after both. Equal ids fall back to the name.
        std::ranges::sort(buttons, [](const Named& a, const Named& b) {
            return std::tie(a.second->toolbar, b.second->id, *b.first) <
                   std::tie(b.second->toolbar, a.second->id, *a.first);
        });
        // The stored buttons are replaced as a whole, so a full store made before
        // RestoreUserButtons() would lose those the table does not hold yet.
        record.userButtons.clear();
        // Three buttons get the numbers 100, 99 and 98. The map sorts its keys upwards, which is
        // why the restore walks it from the end.
        int number = kFirstStoredUserButton;
        for (const Named& button : buttons)
            record.userButtons[kUserButtonPrefix + FormatPaddedNumber('0', 5, number--)] = *button.second;
    }
    // Without a view handler, or for a folder with no location, the look already in the record is
    // kept.
    if (CZQExplorerViewHandler* views = GetViewHandler())
        for (const ExplorerContentFolder& folder : ExplorerContentFolders())
            if (!folder.location.empty())
                record.directoryViews[folder.viewKey] = views->GetViewForPath(
                    NormalisedExplorerPath(ForwardSlashes(folder.location)));
    // A button whose folder the user has left is no longer the active one.
    const auto active = m_buttons.find(m_activeButton);
    const bool onItsFolder = active != m_buttons.end() && active->second.location == m_currentFolder;
    // The drives button counts as active wherever the pane is; any other must still open exactly
    // the current folder, else an empty name is stored.
    record.lastActiveTab = m_activeButton == kDrivesButton || onItsFolder ? m_activeButton : std::string();
    // An album folder may be gone by the next start.
    if (m_currentFolder.rfind(kAlbumPrefix, 0) != 0)
        record.lastActiveDirectory = m_currentFolder;
    // With the store switched off or no tool bar, the recorded order and scroll position are left
    // alone.
    CZQ_ToolBar* toolBar = IsViewStateStoreOn() ? GetPaneToolBar() : nullptr;
    if (toolBar) {
        StoreToolBarOrder(toolBar, record.align, "align");
        SCROLLINFO scroll{};
        const CZQ_ScrollBar* bar = toolBar->GetScrollBar();
        record.lastScrollPos = bar && bar->GetScrollInfo(&scroll, SIF_POS) ? scroll.nPos : 0;
    }
    record.lastViewTree = m_treeShown;
}

bool CExplorerConfigEasy::RestoreUserButtons()
{
    if (!m_viewState)
        return true;
    // The store numbers them down from the first shown: made from the
    // highest number, they show in the order they had.
    for (auto button = m_viewState->userButtons.rbegin(); button != m_viewState->userButtons.rend(); ++button) {
        // The result is ignored, so the count follows the record's entries, whether or not a
        // button was made for each.
        AddUserButton(button->first, button->second);
        ++m_userButtonCount;
    }
    return true;
}

void CExplorerConfigEasy::OnDropDown(const CZQ_Sender& sender)
{
    CZQExplorerMainWindow* window = GetMainWindow();
    auto* pathBox = window ? dynamic_cast<CZQ_ComboBox*>(window->GetControlWindow("IDC_CBB_EXPPATH")) : nullptr;
    // The box's item data index the recent locations, so the same list has to be passed here.
    if (pathBox && sender.m_pSender == static_cast<void*>(pathBox))
        PruneMissingLocations(pathBox, RecentExplorerLocations());
}

std::string CExplorerConfigEasy::GetButtonFolder(const std::string& name) const
{
    const auto button = m_buttons.find(name);
    return button == m_buttons.end() ? std::string() : button->second.location;
}

void CExplorerConfigEasy::StoreToolBarOrder(CZQ_ToolBar* toolBar, std::map<std::string, std::string>& map,
                                            const char* keyBase)
{
    if (!toolBar)
        return;
    map.clear();
    // Counts the stored items, not the positions: with names at positions 0 and 2 only, the keys
    // end in 000 and 001.
    int stored = 0;
    for (int i = 0; i < toolBar->GetControlDescCount(); ++i) {
        tagsZQBDDControlDesc item;
        if (toolBar->GetControlDesc(i, &item) && !item.name.empty())
            map[keyBase + FormatPaddedNumber('0', 3, stored++)] = item.name;
    }
}

bool CExplorerConfigEasy::GetThumbnailSize(SIZE* size, bool large)
{
    if (size)
        *size = large ? SIZE{48, 36} : SIZE{16, 16};
    return true;
}

bool CExplorerConfigEasy::AddUserButton(const std::string& name, const ExplorerUserButtonEntry& entry)
{
    // Kept in the table, so that a button no variant shows yet is not lost
    // when the state is stored.
    m_buttons.emplace(name, entry);
    // An entry already in the table under this name is kept, since emplace() does not overwrite;
    // the result is false either way because no button is made here.
    return false;
}
