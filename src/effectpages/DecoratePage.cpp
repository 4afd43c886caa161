/*
 * Lets the user choose a decoration from tabs and pages of buttons, set its range in a timeline
 * and place it on the video monitor. A click goes through OnContentCommand to Insert, which
 * replaces the present decoration, binds m_geometry to the member holding the position and takes
 * over the monitor's tracker. Tracker drags come back through QuadrangleTracking, and
 * QuadrangleChanged commits them. m_selection, m_currentTab and m_pageOffset decide what the
 * buttons show, and UpdateControls brings the display in line with them.
 */
#include "effectpages/DecoratePage.h"

#include "gui/core/QuadrangleTracker.h"

#include "audio/RequesterServices.h"
#include "core/IniFileReader.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "effectpages/NonModalObjectDialog.h"
#include "core/SpecialFolders.h"
#include "effectpages/Decorations.h"
#include "effectpages/RangeObjects.h"
#include "effectpages/TrackerQuads.h"
#include "gui/core/DIB.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/QuadrangleTracker.h"
#include "gui/core/SkinIni.h"
#include "listeners/ViewServices.h"
#include "model/ObjectMoves.h"
#include "model/ObjectNumbers.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackOperations.h"
#include "views/RangeCursor.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* kDecorateLayoutFile = "CEasyFx_DecorateSubPage.ini";
constexpr const char* kEasyfxIni = "Bitmaps/zqgui.4.0/mainscreen/easyfx/easyfx.ini";
constexpr const char* kTimeLineName = "IDC_EASYFX_FUN_CONTENT_TIMELINE";
constexpr const char* kQuickTitleName = "IDC_EASYFX_QUICK_TITLE";
constexpr const char* kEasyfxSection = "easyfx";
// The timeline shows the decoration's range without key-frame buttons; a
// click on a handle leaves the play cursor where it is.
constexpr uint32_t DECORATION_TIMELINE_STYLE = TLC_STRIP_A | TLC_RANGE_BACKGROUND | TLC_MARKER_CLICK_KEEPS_CURSOR;
constexpr int FRAME_CACHE_LEVEL_DECORATIONS = 5;
constexpr int CONTENT_SERVICE_DECORATIONS = 16;
constexpr UINT CLICKED = 0;
constexpr UINT DOUBLE_CLICKED = 5;
constexpr uint32_t DECORATABLE_MEDIA = MF_VIDEO | MF_PICTURE;
constexpr int32_t FALLBACK_RATE = 44100;
constexpr UINT IDS_FIRST_TRACK_ONLY = 8523;
constexpr UINT IDS_OBJECT_TOO_SHORT = 5923;
constexpr int32_t kYesButton = 1638;
constexpr int32_t kNoButton = 1940;
constexpr const char* kTooShortKey = "TEXT_DONT_SHOW_MSGBOX_EASYFX_WARNING_PLE_TOO_SHORT";
constexpr int32_t IDS_TITLE_TRACK_TAKEN = 5753;
constexpr int32_t IDS_DELETE_TITLE = 5754;
constexpr int32_t IDS_KEEP_TITLE = 5755;
// A title decoration's title goes to this track.
constexpr int32_t TITLE_TRACK = 2;
// The layout's own controls report this id for their holders.
constexpr int LAYOUT_OWN_CONTROL = -666;

constexpr UINT kTabIds[DECORATION_TAB_COUNT] = {IDC_EASYFX_FUN_CONTENT_TAB_1, IDC_EASYFX_FUN_CONTENT_TAB_2,
                                                IDC_EASYFX_FUN_CONTENT_TAB_3, IDC_EASYFX_FUN_CONTENT_TAB_4,
                                                IDC_EASYFX_FUN_CONTENT_TAB_5, IDC_EASYFX_FUN_CONTENT_TAB_6,
                                                IDC_EASYFX_FUN_CONTENT_TAB_7, IDC_EASYFX_FUN_CONTENT_TAB_8};

int TabOf(UINT id)
{
    for (int i = 0; i < DECORATION_TAB_COUNT; ++i)
        if (kTabIds[i] == id)
            return i;
    return -1;
}

// Relies on the content buttons having consecutive ids, as CreatePageControls registers them: the
// id three above the first gives index 3, and an id outside the page gives -1.
int ContentButtonOf(UINT id)
{
    const int j = int(id) - int(IDC_EASYFX_FUN_CONTENT_BUTTON_1);
    return j >= 0 && j < DECORATION_PAGE_SIZE ? j : -1;
}

// UpdateControls runs after most actions, so this helper and the next leave a control alone when
// its state already matches. Controls without a window are skipped.
void SetCheckIfChanged(CZQ_UniButton& button, bool on)
{
    if (button.m_hWnd && button.GetCheck() != int(on))
        button.SetCheck(on ? 1 : 0, true);
}

void EnableIfChanged(CWnd& control, bool on)
{
    if (control.m_hWnd && bool(control.IsWindowEnabled()) != on)
        control.EnableWindow(on);
}

// The error code overload makes an unreadable path count as missing instead of throwing, and a
// folder does not count as a file.
bool FileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(ForwardSlashes(path), error);
}

} // namespace

CEasyFx_DecorateSubPage::CEasyFx_DecorateSubPage() : CEasyFx_Base_VideoFx(IDD_EASYFX_DECORATE)
{
    SetFrameCacheLevel(FRAME_CACHE_LEVEL_DECORATIONS);
    m_rangeData = std::make_shared<CTimeLineDecoObjectRangeData>();
    m_geometry.SetObject(nullptr, nullptr, nullptr, -1);
}

// Ties the page to one tab of the catalogue: the tab buttons are hidden, tab clicks are refused,
// and SetObject does not switch away from this tab.
CEasyFx_DecorateSubPage::CEasyFx_DecorateSubPage(int singleTab) : CEasyFx_DecorateSubPage()
{
    m_singleKind = true;
    m_currentTab = singleTab;
}

// The page leaves the tracker owner's listeners first, so no monitor event can reach it half
// destroyed. The holders' windows go before the controls they enclose are released.
CEasyFx_DecorateSubPage::~CEasyFx_DecorateSubPage()
{
    DetachFromMonitor();
    for (const auto& holder : {m_quickTitleHolder, m_timeLineHolder})
        if (holder && holder->m_hWnd)
            holder->DestroyWindow();
    m_quickTitle.reset();
    m_timeLine.reset();
}

std::string CEasyFx_DecorateSubPage::EasyfxIniPath() { return ProgramFilePath(kEasyfxIni); }

// ---- the layout ----

bool CEasyFx_DecorateSubPage::CreatePageControls()
{
    CEasyFx_Base_VideoFx::CreatePageControls();
    // The names are registered before the layout is loaded, so that it can match them to these ids
    // and button members.
    for (int i = 0; i < DECORATION_TAB_COUNT; ++i)
        RegisterControlName(("IDC_EASYFX_FUN_CONTENT_TAB_" + std::to_string(i + 1)).c_str(), int(kTabIds[i]),
                            &m_tabButtons[size_t(i)], nullptr);
    for (int j = 0; j < DECORATION_PAGE_SIZE; ++j)
        RegisterControlName(("IDC_EASYFX_FUN_CONTENT_BUTTON_" + std::to_string(j + 1)).c_str(),
                            int(IDC_EASYFX_FUN_CONTENT_BUTTON_1) + j, &m_contentButtons[size_t(j)], nullptr);
    RegisterControlName("IDC_EASYFX_FUN_CONTENT_RESET", IDC_EASYFX_FUN_CONTENT_RESET, &m_resetButton, nullptr);
    RegisterControlName("IDC_EASYFX_FUN_CONTENT_BACK", IDC_EASYFX_FUN_CONTENT_BACK, &m_backButton, nullptr);
    RegisterControlName("IDC_EASYFX_FUN_CONTENT_NEXT", IDC_EASYFX_FUN_CONTENT_NEXT, &m_nextButton, nullptr);
    return LoadPageLayout(kDecorateLayoutFile);
}

void CEasyFx_DecorateSubPage::OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT& rect, bool,
                                                     CWnd**)
{
    // The null checks keep a repeated call from building a second control; a creation that failed
    // has reset its pointer and may be tried again.
    if (name == kTimeLineName && !m_timeLine)
        CreateTimeLine(rect);
    else if (name == kQuickTitleName && !m_quickTitle)
        CreateQuickTitle(rect);
}

// Gives a hosted control a holder that is a child of this page, under a control id still free
// here. Returns null when the holder cannot be created; the hosted control stays with the caller.
CRefCountPtr<CWndEnclosingCWnd> CEasyFx_DecorateSubPage::Enclose(CWnd* hosted, const RECT& rect)
{
    auto holder = std::make_shared<CWndEnclosingCWnd>();
    if (!holder->Create(hosted, this, UINT(GetFreeControlId(m_hWnd))))
        return nullptr;
    holder->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    return holder;
}

void CEasyFx_DecorateSubPage::CreateTimeLine(const RECT& rect)
{
    m_timeLine = std::make_shared<CTimeLineCtrl>();
    m_timeLine->SetStyle(DECORATION_TIMELINE_STYLE);
    if (!m_timeLine->Create(IDD_TIMELINE_CTRL, this)) {
        m_timeLine.reset();
        return;
    }
    m_timeLineHolder = Enclose(m_timeLine.get(), rect);
    if (!m_timeLineHolder)
        return;
    m_timeLineHolder->ShowWindow(SW_SHOW);
    // The row works on the page's own range data, through which UpdateControls later sets the
    // shortest range a drag may leave.
    m_timeLine->AddRow(m_rangeData, 0);
}

// The quick title works with this page: it activates with the page's tab
// and shows and hides with the page.
void CEasyFx_DecorateSubPage::CreateQuickTitle(const RECT& rect)
{
    m_quickTitle = std::make_shared<CEasyFx_QuickTitleDialog>();
    m_quickTitle->SetExplorerTabId(EXPLORER_TAB_EFFECTS);
    if (!m_quickTitle->CreatePage(this)) {
        m_quickTitle.reset();
        return;
    }
    // Unlike the timeline's holder, this one is not shown here: WindowProc passes the page's own
    // show state on to it.
    m_quickTitleHolder = Enclose(m_quickTitle.get(), rect);
}

// The layout receives the holder's window rather than the hosted control's, because the holder is
// the page's direct child. For other names, or when the holder could not be made, the outputs stay
// as they were.
void CEasyFx_DecorateSubPage::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string&,
                                                    const RECT&, bool, HWND* window, int* id,
                                                    CZQControlTemplateCacheEntry*)
{
    CWndEnclosingCWnd* holder = name == kTimeLineName     ? m_timeLineHolder.get()
                                : name == kQuickTitleName ? m_quickTitleHolder.get()
                                                          : nullptr;
    if (!holder || !holder->m_hWnd)
        return;
    if (window)
        *window = holder->m_hWnd;
    if (id)
        *id = LAYOUT_OWN_CONTROL;
    RegisterControlName(name.c_str(), holder->GetDlgCtrlID(), nullptr, nullptr);
}

BOOL CEasyFx_DecorateSubPage::OnInitDialog()
{
    CEasyFx_Base_VideoFx::OnInitDialog();
    if (m_timeLineHolder)
        m_timeLineHolder->ShowWindow(SW_SHOW);
    // Must follow the base initialisation, because the tab captions are read from the button
    // windows. UpdateControls comes last, as it needs both the lists and the icon settings.
    LoadContentLists();
    if (m_timeLine) {
        m_timeLine->SetControlsHidden(false);
        m_timeLine->AddListener(this);
    }
    ReadIconSettings();
    if (m_singleKind)
        for (CZQ_UniButton& tab : m_tabButtons)
            if (tab.m_hWnd)
                tab.ShowWindow(SW_HIDE);
    UpdateControls();
    return TRUE;
}

// If the file cannot be opened, the members keep their values. An empty icon size is valid and
// makes SetButtonIcon use the whole picture.
void CEasyFx_DecorateSubPage::ReadIconSettings()
{
    CZQIniFileReader ini;
    if (!ini.Open(EasyfxIniPath().c_str()))
        return;
    char file[260] = {};
    ini.GetString(kEasyfxSection, "fun_content.standardfile", "", file, sizeof file);
    m_standardIconFile = file;
    const RECT none{};
    ReadIniRect(&ini, kEasyfxSection, "fun_content.icon_offset", &m_iconOffset, &none);
    ReadIniRect(&ini, kEasyfxSection, "fun_content.icon_size", &m_iconSize, &none);
}

// Replaces the catalogue, so pointers obtained from CurrentTab before this call are no longer
// valid. A single-tab page passes its tab to the catalogue, others pass -1.
void CEasyFx_DecorateSubPage::LoadContentLists()
{
    m_catalogue = std::make_unique<DecorationCatalogue>(EasyfxIniPath(), m_singleKind ? m_currentTab : -1);
    std::string linkCaption;
    if (CWnd* link = GetDlgItem(IDC_EASYFX_FUN_CONTENT_LINK)) {
        CString text;
        link->GetWindowText(text);
        linkCaption = static_cast<const char*>(text);
    }
    m_tabCaptions.assign(DECORATION_TAB_COUNT, std::string());
    for (int i = 0; i < DECORATION_TAB_COUNT; ++i)
        if (m_tabButtons[size_t(i)].m_hWnd) {
            CString text;
            m_tabButtons[size_t(i)].GetWindowText(text);
            m_tabCaptions[size_t(i)] = static_cast<const char*>(text);
        }
    // The captions go in as the buttons show them and are written back afterwards, so changes made
    // during the load reach the buttons. The loop below also checks the vector's size in case it
    // came back shorter.
    m_catalogue->LoadContentLists(m_tabCaptions, linkCaption);
    for (int i = 0; i < DECORATION_TAB_COUNT && size_t(i) < m_tabCaptions.size(); ++i)
        if (m_tabButtons[size_t(i)].m_hWnd)
            m_tabButtons[size_t(i)].SetCaption(m_tabCaptions[size_t(i)].c_str());
}

// The lists are read again because a visit to the content service may have changed which
// decorations are there.
void CEasyFx_DecorateSubPage::OnContentServiceClosed()
{
    if (m_catalogue)
        m_catalogue->Clear();
    LoadContentLists();
}

void CEasyFx_DecorateSubPage::GetToolTipText(CString& text, int controlId)
{
    if (TabOf(UINT(controlId)) >= 0)
        return;
    // The content buttons share the tooltip of the first one; for tabs the text is left as it
    // came.
    ControlIdToolTip(text, ContentButtonOf(UINT(controlId)) >= 0 ? IDC_EASYFX_FUN_CONTENT_BUTTON_1 : controlId);
}

// ---- the controls ----

const std::vector<DecorationContentItem>* CEasyFx_DecorateSubPage::CurrentTab() const
{
    // Null stands for no catalogue or an index outside its tabs; callers treat it as a tab without
    // entries.
    if (!m_catalogue || m_currentTab < 0 || size_t(m_currentTab) >= m_catalogue->Tabs().size())
        return nullptr;
    return &m_catalogue->Tabs()[size_t(m_currentTab)];
}

bool CEasyFx_DecorateSubPage::IsUsable() const
{
    const uint32_t media = ObjectMediaFlags(m_object);
    // A title object is refused even when its flags also include video or picture.
    return m_project && m_object && (media & DECORATABLE_MEDIA) && !(media & MF_TITLE);
}

bool CEasyFx_DecorateSubPage::IsDecorated() const
{
    return IsUsable() && (HasDecoration(m_object, m_project) || HasTitleDecoration(m_object, m_project));
}

void CEasyFx_DecorateSubPage::UpdateControls()
{
    if (!m_hWnd)
        return;
    const bool usable = IsUsable();
    for (int i = 0; i < DECORATION_TAB_COUNT; ++i) {
        EnableIfChanged(m_tabButtons[size_t(i)], true);
        SetCheckIfChanged(m_tabButtons[size_t(i)], i == m_currentTab);
    }
    const auto* tab = CurrentTab();
    if (m_catalogue && !m_catalogue->Tabs().empty())
        for (int j = 0; j < DECORATION_PAGE_SIZE; ++j) {
            // If a page had 10 buttons, an offset of 10 in a tab of 13 entries would fill buttons
            // 0 to 2 with entries 10 to 12; the other seven would get null and be hidden.
            const size_t d = size_t(m_pageOffset + j);
            UpdateContentButton(j, tab && d < tab->size() ? &(*tab)[d] : nullptr, usable);
        }
    const size_t entries = tab ? tab->size() : 0;
    EnableIfChanged(m_backButton, m_pageOffset != 0);
    EnableIfChanged(m_nextButton, size_t(m_pageOffset + DECORATION_PAGE_SIZE) < entries);
    const bool decorated = IsDecorated();
    // The entry's minimum is in milliseconds and the drag limit in samples. An undecorated object
    // needs no update here, since the range data refuses drags without a decoration.
    if (decorated && m_timeLine)
        m_rangeData->SetMinimumLength(
            int32_t(ProjektMillisecondsToSamples(m_project, m_selection.minimumDecorationLength)));
    if (m_timeLine && m_timeLine->m_hWnd) {
        m_timeLine->ShowWindow(SW_SHOW);
        m_timeLine->UpdateFromObject();
        m_timeLine->Refresh();
    }
    if (CWnd* follow = GetDlgItem(IDC_EASYFX_FUN_CONTENT_FOLLOW))
        follow->ShowWindow(SW_HIDE);
    EnableIfChanged(m_resetButton, decorated);
    UpdateTrackerQuad();
    CEasyFx_Base_VideoFx::UpdateControls();
}

// Fills one button from its entry, or blanks and hides it when the page has no entry for it. An
// entry's caption and icon are set even while the object is unusable, when the button stays
// hidden.
void CEasyFx_DecorateSubPage::UpdateContentButton(int j, const DecorationContentItem* entry, bool usable)
{
    CZQ_UniButton& button = m_contentButtons[size_t(j)];
    if (!button.m_hWnd)
        return;
    const std::string caption = entry ? entry->name : std::string();
    CString now;
    button.GetWindowText(now);
    if (caption != static_cast<const char*>(now))
        button.SetCaption(caption.c_str());
    const bool shown = entry && usable;
    button.ShowWindow(shown ? SW_SHOW : SW_HIDE);
    // The check mark follows the name rather than the button index, so it moves correctly when the
    // page or tab changes.
    SetCheckIfChanged(button, shown && entry->name == m_selection.name);
    if (entry)
        SetButtonIcon(button, *entry);
}

// Falls back to the standard icon when the entry has none of its own. If that is missing too or
// does not load, the button keeps the icon it had.
void CEasyFx_DecorateSubPage::SetButtonIcon(CZQ_UniButton& button, const DecorationContentItem& entry)
{
    std::string path = m_catalogue->GetContentIconPath(entry, m_currentTab);
    if (!FileExists(path)) {
        char bitmaps[4096] = {};
        GetProgramFolderPath(bitmaps, "Bitmaps", nullptr, false);
        path = JoinPathString(bitmaps, m_standardIconFile.c_str());
    }
    CZQ_DIB picture;
    if (!FileExists(path) || !picture.LoadFile(path.c_str()))
        return;
    RECT part = m_iconSize;
    // A bitmap stored top-down can report a negative height, hence the absolute value.
    if (IsRectEmpty(&part))
        part = RECT{0, 0, picture.GetWidth(), std::abs(picture.GetHeight())};
    button.SetIconDib(&picture, &part, 1, ZQICON_FLG_DRAW_PERPIXELALPHA);
    button.SetIconPlacement(m_iconOffset);
    static_cast<CWnd&>(button).Invalidate(FALSE);
}

// ---- commands ----

BOOL CEasyFx_DecorateSubPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // Tabs and content buttons go first. A false result, as after a declined warning about a short
    // object, lets the command run on to the switch and the base class.
    if (OnContentCommand(id, code))
        return TRUE;
    switch (id) {
    case IDC_EASYFX_FUN_CONTENT_BACK: OnBack(); return TRUE;
    case IDC_EASYFX_FUN_CONTENT_NEXT: OnNext(); return TRUE;
    case IDC_EASYFX_FUN_CONTENT_RESET: OnReset(); return TRUE;
    // The command is swallowed; UpdateControls keeps this control hidden.
    case IDC_EASYFX_FUN_CONTENT_FOLLOW: return TRUE;
    default: return CEasyFx_Base_VideoFx::OnCommand(wParam, lParam);
    }
}

LRESULT CEasyFx_DecorateSubPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CEasyFx_Base_VideoFx::WindowProc(message, wParam, lParam);
    // wParam is nonzero when the page is being shown. The quick title follows after the base has
    // handled the message.
    if (message == WM_SHOWWINDOW && m_quickTitleHolder && m_quickTitleHolder->m_hWnd)
        m_quickTitleHolder->ShowWindow(wParam ? SW_SHOW : SW_HIDE);
    return result;
}

bool CEasyFx_DecorateSubPage::OnContentCommand(UINT id, UINT code)
{
    // A quick second click on a button arrives as a double click, so both codes are treated alike
    // and fast paging through tabs or entries loses no click.
    if (code != CLICKED && code != DOUBLE_CLICKED)
        return false;
    if (const int tab = TabOf(id); tab >= 0) {
        if (m_singleKind)
            return false;
        m_currentTab = tab;
        // The offset belongs to the tab that was shown; kept, it could point past the end of a
        // shorter one.
        m_pageOffset = 0;
        UpdateControls();
        return true;
    }
    const int j = ContentButtonOf(id);
    const auto* tab = CurrentTab();
    if (j < 0 || !tab || size_t(m_pageOffset + j) >= tab->size())
        return false;
    // Copied, because a reference into the tab would dangle if the catalogue were reloaded while
    // the command is still running.
    const DecorationContentItem entry = (*tab)[size_t(m_pageOffset + j)];
    m_selection = entry;
    if (entry.path == DECORATION_LINK_PATH) {
        // The link entry is no decoration, so the selection is emptied and the link never appears
        // as the applied one.
        m_selection = DecorationContentItem();
        OpenContentService(CONTENT_SERVICE_DECORATIONS);
        return true;
    }
    if (m_project && m_object && !(ObjectMediaFlags(m_object) & MF_TITLE)) {
        // Decorations are accepted on the track with index 0 only. The message counts as handling
        // the click, so the command goes no further.
        if (GetTrackIndexOfObject(m_project, m_object) != 0) {
            GetRequesterServices().ShowMessageId(IDS_FIRST_TRACK_ONLY);
            return true;
        }
        if (!AcceptObjectLength(entry))
            return false;
        // Only title decorations need the title track. Answer 0 means it is free and insertion
        // goes on; keeping the title, answer 1, ends the command as handled.
        if (IsTfxFile(entry.path))
            if (const int answer = FreeTitleTrack(); answer != 0)
                return answer == 1;
        Insert(entry);
    }
    UpdateControls();
    return true;
}

// Compares whole seconds: 200000 samples at a rate of 44100 count as 4, so a minimum of 4 passes
// and a minimum of 5 asks the user. Answer 0 is the yes button. An entry without a positive
// minimum passes unasked.
bool CEasyFx_DecorateSubPage::AcceptObjectLength(const DecorationContentItem& entry) const
{
    if (entry.minimumObjectLength <= 0)
        return true;
    // A project rate below 1 would make the division fail or turn the length negative.
    const int32_t rate = m_project->pi_Periods < 1 ? FALLBACK_RATE : m_project->pi_Periods;
    if ((m_object->ple_EndZeit - m_object->ple_StartZeit) / rate >= entry.minimumObjectLength)
        return true;
    const int32_t buttons[2] = {kYesButton, kNoButton};
    return GetRequesterServices().AskMessage(int32_t(IDS_OBJECT_TOO_SHORT), buttons, 2, kTooShortKey) == 0;
}

// Looks only at the quick title's own object. Returns 0 when that is absent or on another track,
// and also after the user chose to delete it, so the caller can read 0 as a free track.
int CEasyFx_DecorateSubPage::FreeTitleTrack()
{
    PlayListEntry* title = m_quickTitle ? m_quickTitle->GetTitleObject() : nullptr;
    if (!title || GetTrackIndexOfObject(m_project, title) != TITLE_TRACK)
        return 0;
    const int32_t buttons[2] = {IDS_DELETE_TITLE, IDS_KEEP_TITLE};
    const int answer = GetRequesterServices().AskMessage(IDS_TITLE_TRACK_TAKEN, buttons, 2, nullptr);
    if (answer == 0)
        RemovePlayListEntry(FindTrackOfObjectInProjekt(m_project, title), title);
    return answer;
}

void CEasyFx_DecorateSubPage::RemovePresentDecoration()
{
    // The title kind is tried first; the other removal runs only when that returns false.
    if (!RemoveTitleDecoration(m_object, m_project))
        RemoveDecoration(m_object, m_project, true);
}

void CEasyFx_DecorateSubPage::Insert(const DecorationContentItem& entry)
{
    const bool title = IsTfxFile(entry.path);
    // Unknown file types are turned away before anything is removed, so the present decoration
    // survives them.
    if (!title && !IsCfxFile(entry.path))
        return;
    RemovePresentDecoration();
    if (title)
        InsertTitleDecoration(m_object, m_project, entry.path, -1, -1, true);
    else
        InsertDecoration(m_object, m_project, entry.path, -1, -1, true);
    // A refused insertion leaves the object undecorated: nothing shows as applied.
    if (!HasDecoration(m_object, m_project) && !HasTitleDecoration(m_object, m_project))
        m_selection = DecorationContentItem();
    // The member bound before may have gone with the old decoration, so the new one is bound
    // before the monitor is taken and its quadrangle drawn.
    BindGeometry(title ? FindTitlePositionMember(m_object, m_project)
                       : FindDecorationPositionMember(m_object, m_project));
    TakeMonitor();
    if (title && m_quickTitle)
        m_quickTitle->UpdateControls();
}

void CEasyFx_DecorateSubPage::OnBack()
{
    if (m_pageOffset == 0)
        return;
    // Paging steps by whole pages and SetObject rounds down to a page start, so the offset stays a
    // multiple of the page size and cannot drop below 0 here.
    m_pageOffset -= DECORATION_PAGE_SIZE;
    UpdateControls();
}

void CEasyFx_DecorateSubPage::OnNext()
{
    const auto* tab = CurrentTab();
    // Stops on the last page, even when it is only partly filled.
    if (!tab || size_t(m_pageOffset + DECORATION_PAGE_SIZE) >= tab->size())
        return;
    m_pageOffset += DECORATION_PAGE_SIZE;
    UpdateControls();
}

void CEasyFx_DecorateSubPage::OnReset()
{
    if (!m_object)
        return;
    RemovePresentDecoration();
    m_selection = DecorationContentItem();
    // The views of the current project are refreshed; the page's own project stands in when the
    // service offers no such function.
    ProjektInfo* active = GetMainFrameServices().GetCurrentProject ? GetMainFrameServices().GetCurrentProject()
                                                                   : m_project;
    GetViewServices().RefreshProjectViews(active, 0);
    GetViewServices().RedrawArrangement(active, 0);
    GiveMonitorBack();
    // The position member went with the decoration, so the geometry lets go of it before
    // CommitChange runs.
    BindGeometry(nullptr);
    CommitChange(true);
}

// ---- the object ----

void CEasyFx_DecorateSubPage::SetObject(ProjektInfo* project, PlayListEntry* object, int flag)
{
    // Without both a project and an object the timeline gets no range object, which clears the one
    // it had.
    if (m_timeLine)
        m_timeLine->SetRangeObject(project && object ? std::make_unique<PLERangeObject>(object, project) : nullptr);
    CEasyFx_Base_VideoFx::SetObject(project, object, flag);
    if (m_project && m_object && m_catalogue) {
        std::string path = GetDecorationFile(m_object, m_project);
        if (path.empty())
            path = GetTitleDecorationFile(m_object, m_project);
        m_selection.path = path;
        m_selection.name = path.empty() ? std::string() : GetTranslatedName(path);
        // Finds the decoration's file in the catalogue so that its tab and page open with the
        // button checked. The first tab holding the path wins; a file found in none leaves the tab
        // and page as they are.
        if (!m_selection.name.empty())
            for (size_t t = 0; t < m_catalogue->Tabs().size(); ++t) {
                const auto& entries = m_catalogue->Tabs()[t];
                const auto found = std::find_if(entries.begin(), entries.end(),
                                                [&](const DecorationContentItem& e) { return e.path == path; });
                if (found == entries.end())
                    continue;
                m_selection = *found;
                const int k = int(found - entries.begin());
                if (!m_singleKind)
                    m_currentTab = int(t);
                // Rounds down to the page's first entry: with pages of 10, entry 13 gives offset
                // 10. A single-tab page turns only if the entry is in its own tab.
                if (!m_singleKind || int(t) == m_currentTab)
                    m_pageOffset = k - k % DECORATION_PAGE_SIZE;
                break;
            }
    }
    if (m_hWnd)
        UpdateControls();
}

void CEasyFx_DecorateSubPage::OnObjectChanged(ProjektInfo* project, PlayListEntry* object)
{
    CEasyFx_Base_VideoFx::OnObjectChanged(project, object);
    // The members belong to the object that was: never edit them further.
    BindGeometry(nullptr);
    if (!m_trackerOwner)
        return;
    // Without a decoration there is nothing to place, so the tracker returns to its earlier mode.
    if (!HasDecoration(m_object, m_project) && !HasTitleDecoration(m_object, m_project)) {
        GiveMonitorBack();
        return;
    }
    PlayListEntry* member = FindDecorationPositionMember(m_object, m_project);
    BindGeometry(member ? member : FindTitlePositionMember(m_object, m_project));
    TakeMonitor();
}

void CEasyFx_DecorateSubPage::ObjectRemoved(ProjektInfo* project, PlayListEntry* object)
{
    // Let go before the base class handles the removal, so that the geometry does not hold a
    // pointer to an object that is going away.
    if (object && object == m_editedMember)
        BindGeometry(nullptr);
    CEasyFx_Base_VideoFx::ObjectRemoved(project, object);
}

void CEasyFx_DecorateSubPage::ProjectRestoredFromUndo(ProjektInfo* project)
{
    CEasyFx_Base_VideoFx::ProjectRestoredFromUndo(project);
    // An undo can leave the old member pointer stale, so the member is looked up again from the
    // object once the base class has done its part.
    if (m_project && m_object)
        RebindPositionMember();
}

void CEasyFx_DecorateSubPage::RebindPositionMember()
{
    PlayListEntry* member = FindDecorationPositionMember(m_object, m_project);
    BindGeometry(member ? member : FindTitlePositionMember(m_object, m_project));
    UpdateControls();
}

// Sets the member whose position is edited, or clears it with null. The arrangement and track are
// found from the member itself, since it need not lie directly in m_project. The id is kept beside
// the pointer for LiveEditedMember.
void CEasyFx_DecorateSubPage::BindGeometry(PlayListEntry* member)
{
    m_editedMember = member;
    m_editedMemberId = member ? member->ple_ID : 0;
    ProjektInfo* arrangement = member ? FindVIPOfObject(member) : nullptr;
    m_geometry.SetObject(member, arrangement, member ? FindTrackOfObjectInProjekt(arrangement, member) : nullptr,
                         member ? member->ple_StartZeit : -1);
}

// Checks that the remembered id still leads to the same object, without reading through the stored
// pointer, which may be dangling. On a mismatch the binding is cleared and null returned, so
// callers must use the result and not m_editedMember.
PlayListEntry* CEasyFx_DecorateSubPage::LiveEditedMember()
{
    if (m_editedMember && FindObjectById(m_project, m_editedMemberId) != m_editedMember)
        BindGeometry(nullptr);
    return m_editedMember;
}

void CEasyFx_DecorateSubPage::RefreshObject(bool take)
{
    CEasyFx_Base_VideoFx::RefreshObject(take);
    if (m_quickTitle)
        m_quickTitle->RefreshSubWindow(take);
}

// Puts the cursor where the decoration can be seen: the middle of the decoration, else that of the
// title, else the object's start. A negative middle means there is none.
int32_t CEasyFx_DecorateSubPage::GetPreferredCursorPos()
{
    if (const int32_t middle = GetDecorationPositionMiddle(m_object, m_project); middle >= 0)
        return middle;
    if (const int32_t middle = GetTitlePositionMiddle(m_object, m_project); middle >= 0)
        return middle;
    return GetObjectStartPos(m_object);
}

// ---- the monitor ----

void CEasyFx_DecorateSubPage::SetActive(bool active)
{
    CEasyFx_Base_VideoFx::SetActive(active);
    if (active) {
        // Attaching comes first because TakeMonitor does nothing without a tracker owner.
        AttachToMonitor();
        if (m_trackerOwner && IsDecorated()) {
            TakeMonitor();
            UpdateTrackerQuad();
        }
    } else if (m_trackerOwner) {
        // The mode must be restored while the owner is still known; detaching first would leave
        // the monitor in decoration mode.
        GiveMonitorBack();
        DetachFromMonitor();
    }
}

void CEasyFx_DecorateSubPage::AttachToMonitor()
{
    // Detaching first keeps the page from being registered twice and drops an owner that has since
    // been replaced.
    DetachFromMonitor();
    m_trackerOwner = GetVideoMonitorTrackerOwner();
    if (m_trackerOwner)
        m_trackerOwner->AddListener(this);
}

void CEasyFx_DecorateSubPage::DetachFromMonitor()
{
    if (m_trackerOwner)
        m_trackerOwner->RemoveListener(this);
    m_trackerOwner = nullptr;
}

void CEasyFx_DecorateSubPage::TakeMonitor()
{
    if (!m_trackerOwner)
        return;
    RECT monitor{};
    // The geometry needs the monitor's rectangle to convert positions into monitor units. When it
    // is not available, the previous rectangle stays in use.
    if (m_trackerOwner->GetTrackerMonitorRect(&monitor))
        m_geometry.SetPreviewRect(monitor);
    const int previous = m_trackerOwner->SetTrackerMode(TRACKER_MODE_DECORATION);
    // Later takeovers can find decoration mode already set; saving that would lose the mode to go
    // back to. A negative value means nothing has been saved yet.
    if (m_savedTrackerMode < 0)
        m_savedTrackerMode = previous;
}

// The mode found at the first takeover is the one every hand-back restores.
void CEasyFx_DecorateSubPage::GiveMonitorBack()
{
    if (m_trackerOwner && m_savedTrackerMode >= 0)
        m_trackerOwner->SetTrackerMode(m_savedTrackerMode);
}

void CEasyFx_DecorateSubPage::UpdateTrackerQuad()
{
    // Without a live member there is no quadrangle to draw. This check also stops drawing for a
    // member that has since been removed.
    if (!m_project || !m_object || !LiveEditedMember())
        return;
    if (!m_trackerOwner)
        AttachToMonitor();
    if (m_trackerOwner)
        m_trackerOwner->SetTrackerQuad(ToTracker(m_geometry.GetDstQuadInUnits(SIZEPOS_MONITOR)), true);
}

void CEasyFx_DecorateSubPage::QuadrangleChanged(CTrackerOwnerListenerAccu*, const TrackerQuad&, const TrackerQuad&, int)
{
    // The quadrangles are not needed here: the drag steps have already gone into m_geometry
    // through QuadrangleTracking, so only the commit is left.
    if (m_project && m_object && m_trackerOwner)
        CommitChange(true);
}

bool CEasyFx_DecorateSubPage::QuadrangleTracking(CTrackerOwnerListenerAccu*, int handle, const TrackerQuad& old,
                                                 TrackerQuad* now)
{
    // Accepts the corner, edge and move handles, and -1 for no handle, which is translated to
    // TRACKER_NO_HANDLE below.
    if (handle < -1 || handle > HANDLE_MOVE)
        return false;
    // Without a quadrangle to adjust, the call merely answers that this handle may be used.
    if (!now)
        return true;
    // The drag steps come in the tracker's own quadrangles, a pixel inside.
    IntQuad after = FromTracker(InflateQuadrangle(*now, 1, 1));
    // For a move, the old quadrangle is enlarged by the same pixel as the new one; otherwise the
    // difference between them would include that pixel.
    if (handle == HANDLE_MOVE)
        after = MovedKeepingShape(FromTracker(InflateQuadrangle(old, 1, 1)), after);
    IntQuad result{};
    if (m_project && m_object && LiveEditedMember()) {
        m_geometry.KeepAspect = true;
        m_geometry.AspectDirty = true;
        m_geometry.SetDstQuad(after, SIZEPOS_MONITOR,
                              m_geometry.GetTrackerHandleCode(handle < 0 ? TRACKER_NO_HANDLE : handle, false));
        // Read back rather than reusing the dragged shape, because keeping the aspect ratio can
        // alter it. The tracker then shows what the geometry holds.
        result = m_geometry.GetDstQuadInUnits(SIZEPOS_MONITOR);
    }
    *now = DeflateQuadrangle(ToTracker(result), 1, 1);
    return true;
}

void CEasyFx_DecorateSubPage::MonitorResized(CTrackerOwnerListenerAccu*, int cx, int cy)
{
    if (!m_trackerOwner)
        AttachToMonitor();
    if (!m_project || !m_object || !m_trackerOwner)
        return;
    // The new size must be set before the quadrangle is recalculated, or it would be drawn to the
    // scale of the old monitor.
    m_geometry.SetPreviewRect(RECT{0, 0, cx, cy});
    UpdateTrackerQuad();
}

void CEasyFx_DecorateSubPage::ClickBesideQuadrangle(CTrackerOwnerListenerAccu*, POINT point, const RECT& client)
{
    if (!m_project)
        return;
    // Shifts the click to the preview's own origin: with client.left 10, point.x 200 and a preview
    // starting at 30, the result is 180.
    const POINT p{client.left + point.x - m_geometry.PreviewRect.left,
                  client.top + point.y - m_geometry.PreviewRect.top};
    PlayListEntry* hit = m_geometry.GetObjectAtPoint(p, GetPlayCursorPos(m_project), SIZEPOS_MONITOR);
    if (!hit || hit == m_object)
        return;
    // Only the object being placed changes; m_object, and with it the decoration shown in the
    // page, stays the same. Clicks on empty space or on m_object itself are ignored above.
    BindGeometry(hit);
    UpdateTrackerQuad();
}
