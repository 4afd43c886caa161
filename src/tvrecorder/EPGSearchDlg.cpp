/*
 * Searches the programme guide by time window, flags and text, and lists the hits as rows with
 * channel, title, date, time and duration. Each search clears the list, hands its criteria to the
 * guide together with a plain callback, and the callback reaches the running panel through a
 * file-wide pointer to add one row per hit. Afterwards the rows are sorted and the first selected,
 * or one message row is put in. The list control itself is created, set up and released through
 * the layout designer's listener calls, so much of the code has to cope with a list that does not
 * exist yet.
 */
#include "tvrecorder/EPGSearchDlg.h"

#include "ResourceIds.h"
#include "shell/RemoteControlNavigation.h"
#include "core/StringTable.h"
#include "gui/composite/TreeListView.h"
#include "platform/user/Edit.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "shell/LocalTimeTexts.h"
#include "tvcapture/ChannelListStore.h"
#include "tvcapture/ProgrammeGuideEvent.h"
#include "tvrecorder/EPGDlg.h"
#include "tvrecorder/ProgrammeGuideData.h"
#include "tvrecorder/Recorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kResultListName = "IDC_EPG_SEARCH_RESULTS";
constexpr const char* kSearchLayout = "vcr\\CEPGOverViewSearch.ini";
constexpr UINT IDS_SEARCH_PLACEHOLDER = 2612, IDS_SEARCH_NO_RESULT = 5878, IDS_SEARCH_COLUMNS = 6000;
// The view mode of the list's columns.
constexpr int kColumnViewMode = 2;

// The panel that receives hits. The callback's signature has no context argument, so this pointer
// is its way to the object.
CEPGSearchDlg* g_pEPGSearchDlg = nullptr;

void AddSearchResultCallback(EventListEntry* entry, int channelKey)
{
    if (g_pEPGSearchDlg)
        g_pEPGSearchDlg->AddResult(entry, channelKey);
}

// Gives -1, 0 or 1 by comparing; a subtraction narrowed to int could lose the sign for differences
// beyond 32 bits.
int Order(int64_t a, int64_t b) { return (a > b) - (a < b); }

} // namespace

// ---- the rows and the list ----------------------------------------------------------------------------

CEPGSearchDlgZQTLCItem::CEPGSearchDlgZQTLCItem(EventListEntry* entry, int32_t channelKey,
                                               const std::string& channelName)
    : CZQ_ZQTLCViewItem(channelName.c_str()), m_entry(entry), m_channelKey(channelKey), m_channelName(channelName)
{
}

// Column keys: 1 title, 2 channel, 3 start time, 4 date, 5 duration; other keys give an empty
// text. Key 2 is tested first because it needs no event, which lets the "no result" row show its
// message there while its other columns stay blank.
bool CEPGSearchDlgZQTLCItem::GetColumnText(int key, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return false;
    const TZQEvent* event = m_entry ? m_entry->pEvent.get() : nullptr;
    std::string text;
    if (key == 2 || (!event && key != 0))
        text = key == 2 ? m_channelName : "";
    else if (key == 1)
        text = event->Text(2);
    else if (key == 3)
        text = FormatLocalTime(time_t(event->tStart.GetTime()), TIME_NOSECONDS);
    else if (key == 4)
        text = FormatShortDate(time_t(event->tStart.GetTime()));
    else if (key == 5)
        text = std::to_string((event->tEnd - event->tStart).GetTotalSeconds() / 60) + " Min.";
    // Cuts a text that is too long to the buffer and still terminates it. Durations were rounded
    // down to whole minutes before: 5399 seconds read "89 Min.".
    std::snprintf(buffer, size_t(size), "%s", text.c_str());
    return true;
}

int CEPGSearchDlgZQTLC::CompareItems(CZQ_ZQTLCViewItem* a, CZQ_ZQTLCViewItem* b, int key, bool descending)
{
    auto* rowA = dynamic_cast<CEPGSearchDlgZQTLCItem*>(a);
    auto* rowB = dynamic_cast<CEPGSearchDlgZQTLCItem*>(b);
    const TZQEvent* ea = rowA && rowA->Entry() ? rowA->Entry()->pEvent.get() : nullptr;
    const TZQEvent* eb = rowB && rowB->Entry() ? rowB->Entry()->pEvent.get() : nullptr;
    // A row without an event, or a key outside 1 to 5, is left to the base class, so below this
    // point both events can be dereferenced.
    if (!ea || !eb || key < 1 || key > 5)
        return CZQ_ZQTLCBaseListbox::CompareItems(a, b, key, descending);
    int order = 0;
    if (key == 1 || key == 2) {
        char ta[512], tb[512];
        rowA->GetColumnText(key, ta, sizeof ta);
        rowB->GetColumnText(key, tb, sizeof tb);
        const int c = strcasecmp(ta, tb);
        order = (c > 0) - (c < 0);
    } else if (key == 5) {
        order = Order((ea->tEnd - ea->tStart).GetTotalSeconds(), (eb->tEnd - eb->tStart).GetTotalSeconds());
    } else {
        // Keys 3 and 4 share the full start time. Sorting by the time column therefore puts 23:00
        // today before 01:00 tomorrow, which the displayed texts would not.
        order = Order(ea->tStart.GetTime(), eb->tStart.GetTime());
    }
    return descending ? -order : order;
}

void CEPGSearchDlgZQTLC::SortByEx(int key, bool descending, bool once)
{
    // The list skips a sort that repeats its last one: a new search forgets it.
    if (sorting)
        CZQ_ZQTLCBaseListbox::SortByEx(-1, descending, false);
    CZQ_ZQTLCBaseListbox::SortByEx(key, descending, once);
}

SearchColumns SearchResultColumns(int width)
{
    // One column gets a third of the width and the other four a quarter of the rest each; column 0
    // is hidden with width 0. For 800 pixels that is 266 and four times 133, together 798, the
    // division remainders staying unused.
    const int c = width / 3, d = (width - c) / 4;
    char order[64], widths[96];
    std::snprintf(order, sizeof order, "%d,%d,%d,%d,%d,%d", 0, 2, 1, 4, 3, 5);
    std::snprintf(widths, sizeof widths, "0,%d,%d,%d,%d,%d", d, c, d, d, d);
    std::string headers = "\"\"";
    const std::string names = StringTableText(IDS_SEARCH_COLUMNS);
    // Splits the names at the commas, drops leading blanks and quotes each one. At the last name
    // start becomes size + 1, which ends the loop; the <= means that an empty text or a trailing
    // comma still yields an empty header.
    for (size_t start = 0; start <= names.size();) {
        size_t comma = names.find(',', start);
        if (comma == std::string::npos)
            comma = names.size();
        std::string name = names.substr(start, comma - start);
        name.erase(0, name.find_first_not_of(' '));
        headers += ",\"" + name + "\"";
        start = comma + 1;
    }
    return {order, widths, headers};
}

// ---- the panel ------------------------------------------------------------------------------------------

CEPGSearchDlg::CEPGSearchDlg(CZQEPG* guide, CWnd* owner, int searchFlags)
    : CRemoteControlSubDialog<CZQPako_BeautyDialog>(UINT(IDD_EPG_SEARCH), owner), m_guide(guide),
      m_nSearchFlags(searchFlags)
{
    // Without a recorder window there is no channel store, and AddResult then shows "..." as the
    // channel.
    if (CRecorder* recorder = GetRecorderWindow())
        m_store = &recorder->ChannelStore();
    g_pEPGSearchDlg = this;
}

CEPGSearchDlg::~CEPGSearchDlg()
{
    if (m_hWnd)
        DestroyWindow();
    // Releases the list by the same path the designer uses. If destroying the window has already
    // led to that call, m_results is empty and this one returns at once.
    CZQ_Sender none;
    OnReleaseUnknownControl(&none, kResultListName, RECT{}, false);
    // Another panel may have taken the pointer over since; it is cleared only while it still
    // refers to this one.
    if (g_pEPGSearchDlg == this)
        g_pEPGSearchDlg = nullptr;
}

// Just stores the window; rows already listed stay until the next Search reads it.
void CEPGSearchDlg::SetTimeWindow(const CTime& start, const CTime& end)
{
    m_windowStart = start;
    m_windowEnd = end;
}

void CEPGSearchDlg::RegisterResultList()
{
    // The owner keeps a raw pointer, so UnregisterResultList has to run before the list object
    // goes. Registering twice would enter it twice; std::erase there removes every copy.
    if (m_remoteOwner && m_results)
        m_remoteOwner->m_RemoteTreeLists.push_back(m_results.get());
}

void CEPGSearchDlg::UnregisterResultList()
{
    if (m_remoteOwner && m_results)
        std::erase(m_remoteOwner->m_RemoteTreeLists, static_cast<CWnd*>(m_results.get()));
}

BOOL CEPGSearchDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterControlName(kResultListName, IDC_EPG_SEARCH_RESULTS, nullptr, nullptr);
    RegisterControlName("IDOK", IDOK, nullptr, nullptr);
    // Listening starts before the layout is loaded, so that the calls that create and set up the
    // result list can arrive during loading. LayoutResults and the first search below depend on
    // that list.
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    if (!LoadDialogLayout(kSearchLayout, false))
        return TRUE;
    SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    SetDlgItemText(IDC_EPG_SEARCH_NAME, StringTableText(IDS_SEARCH_PLACEHOLDER).c_str());
    LayoutResults();
    if (m_guide) {
        RunWindowSearch();
        UpdateInfoButton();
        m_pRemoteOwner = GetParent();
    }
    return TRUE;
}

void CEPGSearchDlg::OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object)
{
    // A second request while a list exists is ignored. The panel keeps ownership through
    // m_results; the caller gets a borrowed pointer.
    if (!object || name != kResultListName || m_results)
        return;
    m_results = std::make_unique<CEPGSearchDlgZQTLC>();
    m_results->CZQ_ZQTLCBaseListboxListenerAccu::AddListener(static_cast<CZQ_ZQTLCBaseListboxListener*>(this), 0);
    *object = m_results.get();
}

void CEPGSearchDlg::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                          const RECT& rect, bool, HWND* window, int* id,
                                          CZQControlTemplateCacheEntry* templateFile)
{
    // Create reports success with 0. On any failure the window and id of the caller are left
    // untouched.
    if (name != kResultListName || !m_results || !window || !id ||
        m_results->Create(this, UINT(IDC_EPG_SEARCH_RESULTS), rect) != 0)
        return;
    m_results->SetNotifyWindow(this);
    tagsZQTLCViewTemplate settings;
    if (templateFile && LoadTreeListViewTemplate(templateFile, templateName.c_str(), &settings))
        m_results->ApplyViewSettings(&settings);
    // Set after the template's settings, so that the column mode is applied last.
    if (CZQ_ZQTLCView* view = m_results->GetView())
        view->SetViewMode(kColumnViewMode);
    *id = IDC_EPG_SEARCH_RESULTS;
    *window = m_results->GetSafeHwnd();
}

void CEPGSearchDlg::OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool)
{
    if (name != kResultListName || !m_results)
        return;
    // The order matters: the owner's raw pointer goes first, then the rows, the window and finally
    // the object.
    UnregisterResultList();
    m_results->DeleteAllItems();
    if (m_results->GetSafeHwnd())
        m_results->DestroyWindow();
    m_results.reset();
}

void CEPGSearchDlg::LayoutResults()
{
    if (!m_results || !m_results->GetSafeHwnd())
        return;
    // The placeholder control marks where the list belongs. Its screen rectangle is mapped as two
    // points into client coordinates; without a placeholder the list keeps its place and only the
    // column widths are fitted.
    RECT area{};
    if (HWND placeholder = ::GetDlgItem(m_hWnd, IDC_EPGS_AREA)) {
        ::GetWindowRect(placeholder, &area);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
        m_results->MoveWindow(&area);
    } else {
        ::GetClientRect(m_results->GetSafeHwnd(), &area);
    }
    if (CZQ_ZQTLCView* view = m_results->GetView()) {
        const SearchColumns columns = SearchResultColumns(area.right - area.left);
        view->SetColumns(columns.order.c_str(), columns.widths.c_str(), columns.headers.c_str());
        // The hits are one flat list: no expand buttons or tree lines.
        view->SetExpandIcons(false, nullptr);
    }
}

// ---- searching ----------------------------------------------------------------------------------------------

void CEPGSearchDlg::ClearResults()
{
    // The controls stay disabled until ShowResults enables them again, so the two calls belong
    // together around a search.
    EnableSearchControls(false);
    if (m_results)
        m_results->DeleteAllItems();
}

void CEPGSearchDlg::Search(int flags, const std::string& text)
{
    if (!m_guide || !m_results)
        return;
    ClearResults();
    GuideSearch criteria;
    criteria.flags = flags;
    criteria.text = text;
    criteria.windowStart = m_windowStart;
    criteria.windowEnd = m_windowEnd;
    criteria.hit = AddSearchResultCallback;
    // Directs the hits to this panel for the length of the search and restores the previous
    // receiver afterwards, in case another panel held the pointer.
    CEPGSearchDlg* kept = g_pEPGSearchDlg;
    g_pEPGSearchDlg = this;
    m_guide->Search(criteria);
    g_pEPGSearchDlg = kept;
    ShowResults();
}

void CEPGSearchDlg::RunWindowSearch() { Search(m_nSearchFlags, ""); }

void CEPGSearchDlg::RunTextSearch()
{
    if (!m_hWnd)
        return;
    char field[512] = {};
    ::GetDlgItemText(m_hWnd, IDC_EPG_SEARCH_NAME, field, sizeof field);
    const std::string text = (m_bHasSearchText & 1) ? field : "";
    // The text flag is added when there is a text, or when no other flag would be left. With flags
    // set and an empty text the search equals RunWindowSearch.
    const int flags = m_nSearchFlags | (!text.empty() || m_nSearchFlags == 0 ? EPG_SEARCH_TEXT : 0);
    Search(flags, text);
}

void CEPGSearchDlg::AddResult(EventListEntry* entry, int32_t channelKey)
{
    if (!m_results || !entry || !entry->pEvent || !m_guide)
        return;
    // Stays as the channel text when there is no store, the key is 0 or the lookup fails.
    std::string name = "...";
    if (m_store && channelKey) {
        // The top byte tells the two kinds of key apart: with the table mark, the lower 24 bits
        // are the number of a channel table; otherwise the whole key is looked up in the store.
        if ((uint32_t(channelKey) & 0xFF000000) == kChannelTableKey) {
            char table[256] = {};
            if (m_guide->GetChannelTableName(table, int(channelKey & 0xFFFFFF)))
                name = table;
        } else if (const CHANNEL_LIST_ENTRY* channel = m_store->FindChannelById(channelKey, 0)) {
            name = channel->name;
        }
    }
    auto item = std::make_unique<CEPGSearchDlgZQTLCItem>(entry, channelKey, name);
    // The list owns the row once AddItem succeeds; after a failure the unique_ptr still holds it
    // and frees it.
    if (m_results->AddItem(item.get()))
        item.release();
}

void CEPGSearchDlg::ShowResults()
{
    if (!m_results)
        return;
    if (m_results->GetCount() > 0) {
        // The flag makes SortByEx forget the last sort, since sorting by channel again after a new
        // search would otherwise be skipped and leave the new rows unsorted.
        m_results->sorting = true;
        m_results->SortBy(2, false);
        m_results->sorting = false;
        if (CZQ_ZQTLCViewItem* first = m_results->GetItemAt(0))
            m_results->SelectItem(first, true, false);
    } else {
        // The message row has no entry, so the info button stays disabled for it and
        // ShowResultInfo ignores it.
        auto none = std::make_unique<CEPGSearchDlgZQTLCItem>(nullptr, 0, StringTableText(IDS_SEARCH_NO_RESULT));
        if (m_results->AddItem(none.get()))
            none.release();
    }
    EnableSearchControls(true);
    UpdateInfoButton();
}

CEPGSearchDlgZQTLCItem* CEPGSearchDlg::SelectedResult() const
{
    return m_results ? dynamic_cast<CEPGSearchDlgZQTLCItem*>(m_results->GetFirstSelectedItem()) : nullptr;
}

void CEPGSearchDlg::EnableSearchControls(bool on)
{
    if (!m_hWnd)
        return;
    for (int id : {int(IDOK), 57670, int(IDC_EPGS_START), int(IDC_EPG_SEARCH_NAME)})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
    // Discards the remote control's navigation items, which were built for the earlier enabled
    // states, and marks them as not built.
    if (m_remoteOwner) {
        m_remoteOwner->FreeNavItems();
        m_remoteOwner->m_bNavBuilt = false;
    }
}

void CEPGSearchDlg::UpdateInfoButton()
{
    if (!m_hWnd)
        return;
    CEPGSearchDlgZQTLCItem* selected = SelectedResult();
    if (CWnd* info = GetDlgItem(IDC_EPGS_INFO))
        info->EnableWindow(selected && selected->Entry());
    if (m_remoteOwner) {
        m_remoteOwner->FreeNavItems();
        m_remoteOwner->m_bNavBuilt = false;
    }
}

void CEPGSearchDlg::ShowResultInfo(CEPGSearchDlgZQTLCItem* item)
{
    if (item && item->Entry())
        ShowProgrammeInfo(this, m_guide, item->ChannelKey(), item->Entry(), 0);
}

void CEPGSearchDlg::OnSearchFieldFocus(bool focused)
{
    char field[512] = {};
    ::GetDlgItemText(m_hWnd, IDC_EPG_SEARCH_NAME, field, sizeof field);
    // m_bHasSearchText tells the user's own text from the placeholder. It is renewed when the
    // focus leaves: an empty field gets the placeholder back and counts as no text. On entry the
    // placeholder is removed, while a text of the user stays.
    if (!focused) {
        m_bHasSearchText = std::strlen(field) > 0 ? 1 : 0;
        if (!m_bHasSearchText)
            SetDlgItemText(IDC_EPG_SEARCH_NAME, StringTableText(IDS_SEARCH_PLACEHOLDER).c_str());
    } else if (!m_bHasSearchText) {
        SetDlgItemText(IDC_EPG_SEARCH_NAME, "");
    }
}

bool CEPGSearchDlg::OnSelectionChanged(const CZQ_Sender&, int)
{
    UpdateInfoButton();
    return false;
}

bool CEPGSearchDlg::OnDoubleClick(const CZQ_Sender&, CZQ_ZQTLCViewItem* item, POINT)
{
    ShowResultInfo(dynamic_cast<CEPGSearchDlgZQTLCItem*>(item));
    return true;
}

void CEPGSearchDlg::OnOK()
{
    // Enter in the name field also arrives as OK; there it starts a search and the panel stays
    // open.
    if (::GetFocus() == ::GetDlgItem(m_hWnd, IDC_EPG_SEARCH_NAME)) {
        RunTextSearch();
        return;
    }
    // Back to the grid: the overview's own command of this panel.
    if (CWnd* owner = GetParent())
        owner->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(m_hWnd));
}

void CEPGSearchDlg::ActivateResultList(CWnd* list)
{
    // Posted rather than called, so the info opens from the message loop after the caller has
    // returned. WindowProc then takes the row selected at that moment.
    if (list && list == m_results.get())
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_EPGS_INFO, BN_CLICKED));
}

BOOL CEPGSearchDlg::PreTranslateMessage(MSG* msg)
{
    // Catches Return in the list or its child windows before the dialog handling turns it into OK,
    // which would lead back to the grid instead of opening the info.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_results &&
        (msg->hwnd == m_results->GetSafeHwnd() || ::IsChild(m_results->GetSafeHwnd(), msg->hwnd))) {
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_EPGS_INFO, BN_CLICKED));
        return TRUE;
    }
    return CRemoteControlSubDialog<CZQPako_BeautyDialog>::PreTranslateMessage(msg);
}

LRESULT CEPGSearchDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == UINT(IDC_EPGS_START) && code == BN_CLICKED) {
            RunTextSearch();
            return 0;
        }
        if (id == UINT(IDC_EPGS_INFO) && code == BN_CLICKED) {
            ShowResultInfo(SelectedResult());
            return 0;
        }
        // The focus messages are not consumed; they go on to the base class.
        if (id == UINT(IDC_EPG_SEARCH_NAME) && (code == EN_SETFOCUS || code == EN_KILLFOCUS))
            OnSearchFieldFocus(code == EN_SETFOCUS);
    }
    const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
    // Runs after the base class has handled the new size, so that the placeholder is measured
    // where that handling left it.
    if (message == WM_SIZE)
        LayoutResults();
    return result;
}
