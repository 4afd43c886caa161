// The programme grid's panel: layout, the channel list and the two combo
// boxes, the grid control and its skin geometry, the channel menu and its
// commands, and the channel table file.
#include "tvrecorder/EPGProgrammDlg.h"

#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListView.h"
#include "gui/core/ControlTemplate.h"
#include "gui/core/DialogMenuTemplates.h"
#include "gui/core/SkinIni.h"
#include "platform/mfc/CommonControls.h"
#include "platform/profile/Profile.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Menu.h"
#include "shell/LocalTimeTexts.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/ChannelListStore.h"
#include "tvrecorder/EPGProgrammGridTimes.h"
#include "tvrecorder/ProgrammeGuideData.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <strings.h>

// Builds the panel from its skin layout, whose designer callbacks read the skin, create the
// channel list and create the grid. Initialisation then fills the day and time selectors, and the
// first paint fills the day itself. The column order is read into m_channels by the constructor
// and written back by the destructor. Commands act on m_nMenuChannel and m_nMenuElement, so both
// must be set before the menu opens or a programme command is posted. The owner is looked up at
// each use and may be absent, and the list and grid pointers are null until the layout has made
// their controls.
CZQTreeListBase* CreateZQTreeListCtrl_ID(CWnd* parent, const RECT& rect, UINT id);
int DestroyZQTreeListCtrl(CZQTreeListBase* control);

namespace {

// The designer callbacks compare these two names exactly to tell which control they are asked
// about, so they must agree with the names in the layout file.
constexpr const char* kChannelListName = "IDC_EPG_CHANNELLIST";
constexpr const char* kGridPlaceName = "IDC_EPG_PROGRAMM_PLACEHOLDER";
constexpr const char* kLayoutFile = "vcr\\CEPGOverViewProgramm.ini";
constexpr const char* kChannelTableFile = "EPGChannelTable.ini";
constexpr int kChannelItemHeight = 60;

// The result is in the panel's client coordinates; the two corners are mapped from the screen as
// two points. An absent control gives an all-zero rectangle.
RECT ItemRectIn(const CWnd* panel, int id)
{
    RECT r{};
    if (HWND control = ::GetDlgItem(panel->GetSafeHwnd(), int(id))) {
        ::GetWindowRect(control, &r);
        ::MapWindowPoints(nullptr, panel->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

} // namespace

std::string CEPGProgrammDlg::ChannelTablePath()
{
    return JoinPathString(CZQEPG::GuideFolder().c_str(), kChannelTableFile);
}

CEPGProgrammDlg::CEPGProgrammDlg(CZQEPG* epg, CWnd* owner) : CZQPako_BeautyDialog(IDD_EPG_PROGRAMM, owner), m_pEPG(epg)
{
    // The owner is taken from the parameter because Owner() goes through GetParent(), which needs
    // a window that does not exist yet. The store must be set before the table is read, since
    // looking up "..." names depends on it.
    if (auto* gridOwner = dynamic_cast<IProgrammeGridOwner*>(owner))
        m_pChannelStore = gridOwner->ChannelStore();
    ReadChannelTable();
}

CEPGProgrammDlg::~CEPGProgrammDlg()
{
    // The window goes first, while this class still receives its messages: WM_DESTROY reaches
    // WindowProc, which releases the grid. After this destructor has run, the override would no
    // longer be called.
    if (m_hWnd)
        DestroyWindow();
    // The table is written at each destruction, whether or not the order was changed.
    WriteChannelTable();
    // The pointer may already be null here, because OnReleaseUnknownControl deletes the list and
    // clears it too.
    delete m_pChannelList;
    m_pChannelList = nullptr;
    m_elements.clear();
}

void CEPGProgrammDlg::ReadChannelTable()
{
    const std::string path = ChannelTablePath();
    // Without a file or entry the count is 0, and the panel starts with no channels.
    const int n = int(GetPrivateProfileInt("Base", "NumOfEntries", 0, path.c_str()));
    for (int i = 0; i < n; ++i) {
        char section[32];
        snprintf(section, sizeof section, "Entry%d", i);
        char name[260] = {};
        GetPrivateProfileString(section, "Name", "", name, sizeof name, path.c_str());
        const auto key = int32_t(GetPrivateProfileInt(section, "DWID", 0, path.c_str()));
        // Incomplete entries are dropped, so column numbers can differ from the file's: if Entry1
        // of three has no DWID, Entry0 and Entry2 become columns 0 and 1.
        if (!*name || key == 0)
            continue;
        // Without a channel store the "..." stays as the name and is written back that way, so a
        // later run can still look it up.
        std::string text = name;
        if (m_pChannelStore && text == "...")
            text = LookUpName(key);
        m_channels.push_back(CHANNEL_ID{text, key, 0});
    }
}

// The table goes to a new file beside the old one, which it replaces only
// when written whole: a failed write keeps the user's column order.
bool CEPGProgrammDlg::WriteChannelTable() const
{
    const std::string path = ChannelTablePath();
    const std::string temporary = path + ".new";
    std::error_code error;
    // A leftover from an interrupted write has to go first: profile writes add to an existing
    // file, so old Entry sections would survive into the new table.
    std::filesystem::remove(temporary, error);
    bool written = WritePrivateProfileString("Base", "NumOfEntries", std::to_string(m_channels.size()).c_str(),
                                             temporary.c_str()) != FALSE;
    // The first failed write ends the loop through its condition, which leaves the table in place
    // untouched.
    for (size_t j = 0; written && j < m_channels.size(); ++j) {
        char section[32];
        snprintf(section, sizeof section, "Entry%d", int(j));
        written = WritePrivateProfileString(section, "Name", m_channels[j].strName.c_str(), temporary.c_str()) &&
                  WritePrivateProfileString(section, "DWID", std::to_string(m_channels[j].nKey).c_str(),
                                            temporary.c_str());
    }
    if (written) {
        // The rename replaces an existing table in one step; its error counts as a failed write,
        // and the new file is then removed below.
        std::filesystem::rename(temporary, path, error);
        written = !error;
    }
    if (!written)
        std::filesystem::remove(temporary, error);
    return written;
}

// Gives null when the parent does not implement the interface, so callers test the result before
// using it.
IProgrammeGridOwner* CEPGProgrammDlg::Owner() const { return dynamic_cast<IProgrammeGridOwner*>(GetParent()); }

int CEPGProgrammDlg::RepresentingFlags() const { return SaveSampleBase.RepresentingFlags; }

// Names, combo boxes and listeners are registered before LoadDialogLayout, because loading binds
// the controls by name and reports to the designer listener. On false, OnInitDialog leaves the
// selectors and the day unfilled.
bool CEPGProgrammDlg::LoadLayout()
{
    RegisterControlName(kChannelListName, IDC_EPG_CHANNELLIST, nullptr, nullptr);
    RegisterControlName(kGridPlaceName, IDC_EPG_PROGRAMM_PLACE, nullptr, nullptr);
    RegisterControlName("IDC_EPG_DAYS", IDC_EPG_DAYS, &m_comboDays, this);
    RegisterControlName("IDC_EPG_DAY_TIMES", IDC_EPG_DAY_TIMES, &m_comboDayTimes, this);
    m_comboDays.CZQ_ComboBoxListenerAccu::AddListener(static_cast<CZQ_ComboBoxListener*>(this), 0);
    m_comboDayTimes.CZQ_ComboBoxListenerAccu::AddListener(static_cast<CZQ_ComboBoxListener*>(this), 0);
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    if (!LoadDialogLayout(kLayoutFile, true, "Bitmaps\\zqgui.4.0\\", false))
        return false;
    return SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", true, true);
}

void CEPGProgrammDlg::OnTemplateFileLoaded(CZQ_Sender*, CZQIniFileReader*, CZQControlTemplateCacheEntry* shared,
                                           CZQControlTemplateCacheEntry* own)
{
    // The shared template is read before the panel's own, so where both set a value the own one
    // remains. Either may be null.
    for (CZQControlTemplateCacheEntry* templ : {shared, own}) {
        if (!templ)
            continue;
        LoadProgramItemSkin(templ);
        LoadChannelItemSkin(templ);
        LoadTimelineSkin(templ);
        LoadHeaderSkin(templ);
        LoadColorsAndFonts(templ);
    }
}

void CEPGProgrammDlg::OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object)
{
    // For other names, the grid's placeholder among them, *object stays untouched; the grid is
    // made later, in OnSetupUnknownControl.
    if (!object || name != kChannelListName)
        return;
    // A repeated request replaces the earlier list instead of leaking it. The new object has no
    // window until OnSetupUnknownControl creates one.
    delete m_pChannelList;
    m_pChannelList = new CZQ_ZQTLCBaseListbox;
    m_pChannelList->CZQ_ZQTLCBaseListboxListenerAccu::AddListener(static_cast<CZQ_ZQTLCBaseListboxListener*>(this), 0);
    *object = m_pChannelList;
}

void CEPGProgrammDlg::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                            const RECT&, bool, HWND* window, int* id,
                                            CZQControlTemplateCacheEntry* templateFile)
{
    if (name == kChannelListName && m_pChannelList) {
        // The list is created even if the caller passed no place for the window or the id; the two
        // outputs are filled together or not at all.
        if (CreateChannelList(templateFile, templateName) && window && id) {
            *id = IDC_EPG_CHANNELLIST;
            // The view's inner control is the window reported to the designer where there is one,
            // otherwise the list's own window.
            CZQ_ZQTLCView* view = m_pChannelList->GetView();
            *window = view && view->GetControl() ? view->GetControl()->GetSafeHwnd() : m_pChannelList->GetSafeHwnd();
        }
    } else if (name == kGridPlaceName) {
        CreateGrid(templateFile, templateName);
    }
}

void CEPGProgrammDlg::OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool)
{
    if (name != kChannelListName || !m_pChannelList)
        return;
    // The pointer is cleared after the delete so that neither the destructor nor a later callback
    // touches the list again.
    delete m_pChannelList;
    m_pChannelList = nullptr;
}

bool CEPGProgrammDlg::CreateChannelList(CZQControlTemplateCacheEntry* templateFile, const std::string& templateName)
{
    if (!templateFile || templateName.empty() || !m_pChannelList)
        return false;
    // Create answers 0 on success, so any other value is the failure.
    if (m_pChannelList->Create(this, IDC_EPG_CHANNELLIST, ItemRectIn(this, IDC_EPG_CHANNELLIST_PLACE)) != 0)
        return false;
    m_pChannelList->SetNotifyWindow(this);
    tagsZQTLCViewTemplate settings;
    // The view settings are optional: when the template has none, the list keeps its defaults and
    // still counts as created.
    if (LoadTreeListViewTemplate(templateFile, templateName.c_str(), &settings)) {
        settings.treeFlagsToAdd |= 0x1201;
        m_pChannelList->ApplyViewSettings(&settings);
    }
    if (CZQ_ZQTLCView* view = m_pChannelList->GetView()) {
        view->SetViewMode(1);
        RECT client{};
        if (view->GetControl())
            ::GetClientRect(view->GetControl()->GetSafeHwnd(), &client);
        // OnMeasureItem hands this width to the list for its entries; it stays 0 when the view has
        // no inner control.
        m_nChannelItemWidth = client.right - client.left;
    }
    return true;
}

// Reads the skin rectangles, cuts out the two background pictures, and creates or restyles the
// grid. False means that there was no template to read.
bool CEPGProgrammDlg::CreateGrid(CZQControlTemplateCacheEntry* templateFile, const std::string& templateName)
{
    CZQIniFileReader* reader = templateFile ? templateFile->GetIniReader() : nullptr;
    if (!reader)
        return false;
    const char* section = templateName.c_str();
    const std::pair<const char*, RECT*> parts[] = {
        {"placement", &m_rcPlacement}, {"borders", &m_rcBorders},     {"treelist", &m_rcTreeList},
        {"vscroll", &m_rcVScroll},     {"faderup", &m_rcFaderUp},     {"faderdown", &m_rcFaderDown},
        {"hscroll", &m_rcHScroll},     {"faderleft", &m_rcFaderLeft}, {"faderright", &m_rcFaderRight},
        {"header", &m_rcHeader},
    };
    // A rectangle that cannot be read ends the setup before the grid is made; on a first call
    // m_pGrid then stays null, which its users check for.
    for (auto [key, rect] : parts)
        if (!ReadIniRect(reader, section, key, rect, nullptr))
            return true;
    CZQ_DIB* standard = templateFile->GetStateDib(ZQ_STATE_STANDARD);
    CZQ_DIB* pressed = templateFile->GetStateDib(ZQ_STATE_PRESSED);
    // Both pictures are needed: LayoutGrid does nothing while either bitmap is empty.
    if (standard && pressed) {
        m_dibNormal.CopyFrom(*standard, &m_rcPlacement);
        m_dibPressed.CopyFrom(*pressed, &m_rcPlacement);
    }
    // The grid window is created once; a further call keeps it and applies pictures, style and
    // areas again.
    if (!m_pGrid)
        m_pGrid = dynamic_cast<CZQTreeListCtrl*>(CreateZQTreeListCtrl_ID(this, m_rcPlacement, IDC_EPG_PROGRAMM_GRID));
    if (m_pGrid) {
        m_pGrid->SetStyle(TLS_OWNER_ITEMS | TLS_NO_DRAGDROP | TLS_VSCROLL | TLS_HSCROLL | TLS_HEADER | TLS_KEY_EVENTS |
                          TLS_OWNER_MEASURE);
        m_pGrid->SetExStyle(TLXS_FREE_VSCROLL | TLXS_FREE_HSCROLL);
        m_pGrid->SetBkColor(BackgroundColor());
        m_pGrid->EnableCheckToggle(0);
        m_pGrid->EnableDragMove(1);
        // The grid reports to this window with WM_EPG_GRID_NOTIFY, which WindowProc passes on to
        // OnGridNotify.
        m_pGrid->SetNotifyTarget(int(WM_EPG_GRID_NOTIFY), this);
        // Has to follow the copying of the pictures, whose sizes the layout is computed from.
        LayoutGrid();
        TLCLook look;
        look.mask = 7;
        look.headerLine = 0xFFFFFF;
        look.headerText = 0xFFFFFF;
        m_pGrid->SetLook(&look);
    }
    return true;
}

// Fits the grid to its placeholder: the background is stretched between its fixed borders, and
// each skin rectangle is moved from template to panel coordinates, growing or shifting with the
// difference in size.
void CEPGProgrammDlg::LayoutGrid()
{
    if (!m_pGrid || m_dibNormal.IsEmpty() || m_dibPressed.IsEmpty())
        return;
    RECT r = ItemRectIn(this, IDC_EPG_PROGRAMM_PLACE);
    // The box must be larger than its two borders, so that a middle part is left to stretch. With
    // borders of 20 and 30 and a width of 40, the box becomes 55 wide, with 5 for the middle.
    if (m_rcBorders.left + m_rcBorders.right >= r.right - r.left)
        r.right = r.left + m_rcBorders.left + m_rcBorders.right + 5;
    if (m_rcBorders.top + m_rcBorders.bottom >= r.bottom - r.top)
        r.bottom = r.top + m_rcBorders.top + m_rcBorders.bottom + 5;
    const int width = r.right - r.left, height = r.bottom - r.top;
    int index = 0;
    for (CZQ_DIB* source : {&m_dibNormal, &m_dibPressed}) {
        CZQ_DIB sized;
        const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
        if (sized.CopyFromEx(*source, &whole, &m_rcBorders, width, height, 6, nullptr, 1))
            m_pGrid->SetBackgroundPicture(&sized.GetHeader()->bmiHeader, sized.GetBits(), index);
        // The index advances even when a copy fails, so the normal picture keeps 0 and the pressed
        // one 1.
        ++index;
    }
    m_rcGridWindow = r;
    m_pGrid->SetArea(TLA_FRAME, &r);
    const int w = width - m_dibNormal.GetWidth(), h = std::abs(height - m_dibNormal.GetHeight());
    // The skin rectangles share the coordinates of m_rcPlacement, so its offset to the real box
    // moves them all. With placement.left 10 and r.left 50, dx is 40.
    const int dx = r.left - m_rcPlacement.left, dy = r.top - m_rcPlacement.top;
    // The four numbers are added to the edges one by one, before the move. With w = 300 and dx =
    // 40, a header from 20 to 380 becomes 60 to 720, while a vertical scroll bar from 380 to 400
    // becomes 720 to 740 and keeps its width.
    const auto place = [&](int code, const RECT& part, int l, int t, int rr, int b) {
        RECT moved = OffsetBox(RECT{part.left + l, part.top + t, part.right + rr, part.bottom + b}, dx, dy);
        m_pGrid->SetArea(code, &moved);
        return moved;
    };
    place(TLA_HEADER, m_rcHeader, 0, 0, w, 0);
    place(TLA_VSCROLL, m_rcVScroll, w, 0, w, h);
    place(TLA_UP_ARROW, m_rcFaderUp, w, 0, w, 0);
    place(TLA_DOWN_ARROW, m_rcFaderDown, w, h, w, h);
    place(TLA_HSCROLL, m_rcHScroll, 0, h, w, h);
    place(TLA_LEFT_ARROW, m_rcFaderLeft, 0, h, 0, h);
    place(TLA_RIGHT_ARROW, m_rcFaderRight, w, h, w, h);
    // The items area comes last because its code carries TLA_APPLY, when the other areas are
    // already set. Its box is kept in m_rcGridArea.
    m_rcGridArea = place(TLA_ITEMS | TLA_APPLY, m_rcTreeList, 0, 0, w, h);
}

BOOL CEPGProgrammDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (!LoadLayout() || !m_pEPG)
        return TRUE;
    // Seconds from local midnight, in ascending order: 5 * 3600 = 18000 is 05:00, and 24 * 3600 =
    // 86400 is the end of the calendar day.
    m_bandStarts = {5 * 3600, 8 * 3600, 12 * 3600, 16 * 3600, 20 * 3600, 24 * 3600};
    FillSelectors(0);
    // Filling the day is left to the first WM_PAINT, so that the panel is on screen before that
    // work begins.
    m_bFirstPaint = 1;
    return TRUE;
}

void CEPGProgrammDlg::OnPaintFirst()
{
    if (!m_bFirstPaint)
        return;
    // Cleared before the filling, so that a paint arriving during FillDay does not start it a
    // second time.
    m_bFirstPaint = 0;
    FillDay(0);
    EnterGrid(true);
}

void CEPGProgrammDlg::OnRequestStarted()
{
    // The elements only borrow their TZQEvent pointers from the data manager, so the grid is
    // emptied before the update changes the data.
    ClearGrid();
    if (m_pChannelList)
        m_pChannelList->DeleteAllItems();
    // With both boxes disabled, the user cannot choose a day or time while the guide is being
    // updated.
    m_comboDays.EnableWindow(FALSE);
    m_comboDayTimes.EnableWindow(FALSE);
}

void CEPGProgrammDlg::OnRequestFinished()
{
    // Shows the first day again, whatever was chosen before the update; the boxes open for input
    // after the day is filled.
    FillDay(0);
    m_comboDays.EnableWindow(TRUE);
    m_comboDayTimes.EnableWindow(TRUE);
}

// Counterpart of OnDropDown: takes back the flag that makes Exit close the open list before the
// guide.
void CEPGProgrammDlg::ClearOwnerMenuFlag(int, int)
{
    if (IProgrammeGridOwner* owner = Owner())
        owner->SetMenuOpen(false);
}

void CEPGProgrammDlg::OnDropDown(const CZQ_Sender&)
{
    if (IProgrammeGridOwner* owner = Owner())
        owner->SetMenuOpen(true);
}

// Rebuilds both combo boxes and the channel list, selects the given day and keeps the chosen time
// of day. Does nothing until both combo boxes have windows.
void CEPGProgrammDlg::FillSelectors(int day)
{
    if (!m_comboDays.GetSafeHwnd() || !m_comboDayTimes.GetSafeHwnd())
        return;
    // Read before ResetContent, which drops the selection. With nothing selected, GetCurSel gives
    // -1 and entry 0 is used.
    const int kept = std::max(0, m_comboDayTimes.GetCurSel());
    m_comboDays.ResetContent();
    m_comboDayTimes.ResetContent();
    if (m_pChannelList)
        m_pChannelList->DeleteAllItems();
    int64_t base = CTime::GetCurrentTime().GetTime();
    {
        const time_t now = time_t(base);
        tm local{};
        localtime_r(&now, &local);
        // A guide day runs past midnight until 05:00, so at 02:30 on a Tuesday the first day
        // offered is still Monday.
        if (local.tm_hour < 5)
            base -= 86400;
    }
    base = GuideDayTimes::LocalMidnight(base);
    m_comboDayTimes.AddString(LoadStringChecked(7214).c_str());
    // Each time entry carries its hour as item data, which spares reading it back from the
    // localised text; the first entry carries 0.
    m_comboDayTimes.SetItemData(0, 0);
    for (int hour : {6, 12, 18, 20}) {
        const int at = m_comboDayTimes.AddString(FormatShortTime(time_t(base + hour * 3600), TIME_NOSECONDS).c_str());
        m_comboDayTimes.SetItemData(at, DWORD_PTR(hour));
    }
    for (int i = 0; i < m_nDays; ++i) {
        const int64_t d = GuideDayTimes::Corrected(base, base + int64_t(i) * 86400);
        const std::string text = LocaleDayNameOf(time_t(d), false) + ", " + FormatShortDate(time_t(d));
        m_comboDays.AddString(text.c_str());
    }
    if (m_pChannelList) {
        // The sorting works on a copy, because the order of m_channels is the user's column order
        // and must not change.
        std::vector<CHANNEL_ID> sorted;
        for (const CHANNEL_ID& entry : m_channels) {
            auto at = std::find_if(sorted.begin(), sorted.end(), [&](const CHANNEL_ID& other) {
                return strcasecmp(other.strName.c_str(), entry.strName.c_str()) >= 0;
            });
            // Equal names, compared without regard to case, are all kept; a new one goes directly
            // behind the first of its equals.
            if (at != sorted.end() && strcasecmp(at->strName.c_str(), entry.strName.c_str()) == 0)
                ++at;
            sorted.insert(at, entry);
        }
        // The entry carries the channel key because its place in the sorted list says nothing
        // about the channel's column.
        for (const CHANNEL_ID& entry : sorted)
            m_pChannelList->AddItem(new CZQ_ZQTLCViewItemEx(entry.strName.c_str(), entry.nKey));
    }
    m_comboDays.EnableWindow(m_nDays > 0);
    m_comboDayTimes.EnableWindow(m_nDays > 0);
    if (CWnd* list = GetDlgItem(IDC_EPG_CHANNELLIST))
        list->EnableWindow(FALSE);
    m_comboDays.SetCurSel(day);
    m_comboDayTimes.SetCurSel(kept);
    // SetCurSel sends no CBN_SELCHANGE, so the handler is called directly to apply the kept time.
    OnSelchangeDayTimes();
}

// Switches the day while keeping the selected channel and the horizontal position, both of which
// are read before FillDay rebuilds the contents.
void CEPGProgrammDlg::OnSelchangeDays()
{
    if (!m_pGrid)
        return;
    const POINT scroll = m_pGrid->GetScrollPosition();
    int selected = -1;
    if (m_pChannelList)
        if (CZQ_ZQTLCViewItem* item = m_pChannelList->GetFirstSelectedItem())
            selected = m_pChannelList->FindItemIndex(item);
    const int day = std::max(0, m_comboDays.GetCurSel());
    FillDay(day);
    // The selection is restored by position in the list. Selecting can scroll the grid through
    // OnSelectionChanged, so the scroll position is put back afterwards.
    if (m_pChannelList && selected >= 0)
        if (CZQ_ZQTLCViewItem* item = m_pChannelList->GetItemAt(selected))
            m_pChannelList->SelectAndNotify(item->m_handle, true, false);
    POINT now = m_pGrid->GetScrollPosition();
    // Just the horizontal part is restored, as it stands for the channel columns; the vertical
    // part stays where filling the new day left it.
    now.x = scroll.x;
    m_pGrid->SetScrollPosition(now, 1);
    if (IProgrammeGridOwner* owner = Owner())
        owner->SetSelectedDay(day);
}

bool CEPGProgrammDlg::OnMeasureItem(const CZQ_Sender&, TLCMeasureInfo* info)
{
    if (!info)
        return false;
    info->width = m_nChannelItemWidth;
    info->height = kChannelItemHeight;
    return true;
}

bool CEPGProgrammDlg::OnDrawItem(const CZQ_Sender&, CDC* dc, const RECT& rect, DWORD state, CZQ_ZQTLCViewItem* item)
{
    if (!dc || !item)
        return false;
    RECT r = rect;
    if (m_pChannelList && m_pChannelList->GetView() && m_pChannelList->GetView()->GetControl()) {
        RECT client{};
        ::GetClientRect(m_pChannelList->GetView()->GetControl()->GetSafeHwnd(), &client);
        // The entry is cut to the visible client area, so the skin is not drawn beyond the edge of
        // the list.
        IntersectRect(&r, &r, &client);
    }
    PaintChannelItem(dc->GetSafeHdc(), (state & 2) ? EPG_ITEM_SELECTED : EPG_ITEM_NORMAL, r, item->GetText());
    return true;
}

bool CEPGProgrammDlg::OnSelectionChanged(const CZQ_Sender&, int)
{
    ScrollToSelectedChannel();
    return false;
}

bool CEPGProgrammDlg::OnKey(const CZQ_Sender&, TLCKeyInfo* info)
{
    // Return scrolls to the channel that is already selected, which no selection change would
    // report, for instance after the grid was scrolled away from it.
    if (info && (info->flags & TLKI_DOWN) && info->key == VK_RETURN)
        ScrollToSelectedChannel();
    return false;
}

// Shows the menu for m_nMenuChannel and m_nMenuElement, which the caller must have set. The choice
// comes back as WM_COMMAND, so both must keep their values after the menu has closed.
void CEPGProgrammDlg::ShowChannelMenu(int x, int y, const std::string& name)
{
    HMENU bar = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDM_EPG_CHANNEL_MENU));
    // The submenu is detached from the bar before the bar is destroyed, because DestroyMenu also
    // destroys the submenus still attached.
    HMENU menu = bar ? ::GetSubMenu(bar, 0) : nullptr;
    if (!menu) {
        if (bar)
            ::DestroyMenu(bar);
        return;
    }
    ::RemoveMenu(bar, 0, MF_BYPOSITION);
    ::DestroyMenu(bar);
    char format[128] = {};
    ::GetMenuString(menu, 0, format, sizeof format, MF_BYPOSITION);
    char text[400] = {};
    // The text of entry 0 serves as a printf format and must take exactly one string, the
    // channel's name. A result over 399 characters is cut.
    snprintf(text, sizeof text, format, name.c_str());
    ::ModifyMenu(menu, 0, MF_BYPOSITION | MF_STRING, ID_EPG_SHOW_CHANNEL, text);
    // Entries are removed from the highest position down, 7 to 2, because each removal shifts
    // those behind it. With five channels, column 4 loses entry 7 and column 0 loses entry 6; a
    // single channel loses both.
    if (m_nMenuChannel == int(m_channels.size()) - 1)
        ::RemoveMenu(menu, 7, MF_BYPOSITION);
    if (m_nMenuChannel == 0)
        ::RemoveMenu(menu, 6, MF_BYPOSITION);
    // The mask leaves the top byte of the key: 0x12000034 becomes 0x12000000 before the
    // comparison. The cast to unsigned keeps keys with the high bit set comparable.
    if (m_pChannelStore && ValidChannel(m_nMenuChannel) &&
        (uint32_t(m_channels[size_t(m_nMenuChannel)].nKey) & 0xFF000000) == kChannelTableKey)
        ::RemoveMenu(menu, 5, MF_BYPOSITION);
    // An element of -1 means that the menu was opened away from any programme, so the entries that
    // need one are taken out.
    if (m_nMenuElement == -1)
        for (int position : {4, 3, 2})
            ::RemoveMenu(menu, UINT(position), MF_BYPOSITION);
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, x, y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

void CEPGProgrammDlg::OnCommandId(UINT id)
{
    IProgrammeGridOwner* owner = Owner();
    switch (id) {
    case ID_EPG_SHOW_CHANNEL:
        if (owner && ValidChannel(m_nMenuChannel))
            owner->CloseWithChannel(m_channels[size_t(m_nMenuChannel)].nKey);
        break;
    case ID_EPG_UPDATE_CHANNELS:
        if (owner && ValidChannel(m_nMenuChannel))
            owner->UpdateChannel(m_channels[size_t(m_nMenuChannel)]);
        break;
    case ID_EPG_MOVE_CHANNEL_LEFT: SwapChannels(m_nMenuChannel - 1, m_nMenuChannel); break;
    case ID_EPG_MOVE_CHANNEL_RIGHT: SwapChannels(m_nMenuChannel, m_nMenuChannel + 1); break;
    case ID_EPG_PROGRAMME_INFO:
    case ID_EPG_RECORD_PROGRAMME:
        // Both indexes are checked again, because the command arrives as a message and the
        // elements may have been rebuilt since they were set.
        if (ValidElement(m_nMenuElement) && ValidChannel(m_nMenuChannel)) {
            TZQEvent* event = m_elements[size_t(m_nMenuElement)].pEvent;
            if (owner && event)
                owner->ShowProgrammeInfo(this, m_channels[size_t(m_nMenuChannel)].nKey, event,
                                         id == ID_EPG_RECORD_PROGRAMME);
            HighlightElement(m_nMenuElement);
        }
        break;
    default: break;
    }
}

LRESULT CEPGProgrammDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_EPG_GRID_NOTIFY: return OnGridNotify(wParam, lParam);
    case WM_COMMAND:
        if (HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == IDC_EPG_DAYS) {
            OnSelchangeDays();
            return 0;
        }
        if (HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == IDC_EPG_DAY_TIMES) {
            OnSelchangeDayTimes();
            return 0;
        }
        // The range test needs the menu's command ids to lie between these two; an id in between
        // without a case of its own is ignored by OnCommandId.
        if (LOWORD(wParam) >= ID_EPG_SHOW_CHANNEL && LOWORD(wParam) <= ID_EPG_RECORD_PROGRAMME) {
            OnCommandId(LOWORD(wParam));
            return 0;
        }
        break;
    case WM_PAINT: {
        // The base class paints first, so the empty panel is visible while OnPaintFirst fills the
        // day.
        const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
        OnPaintFirst();
        return result;
    }
    case WM_SIZE: {
        // The base class handles the new size first, because the layout below reads the rectangles
        // of the placeholder controls.
        const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
        LayoutGrid();
        if (m_pChannelList && m_pChannelList->GetView() && m_pChannelList->GetView()->GetControl()) {
            const RECT r = ItemRectIn(this, IDC_EPG_CHANNELLIST_PLACE);
            ::SetWindowPos(m_pChannelList->GetView()->GetControl()->GetSafeHwnd(), nullptr, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return result;
    }
    case WM_DESTROY:
        if (m_pGrid) {
            // The grid is released while its parent window still exists, and the pointer is
            // cleared so that later messages find no grid.
            DestroyZQTreeListCtrl(m_pGrid);
            m_pGrid = nullptr;
        }
        break;
    default: break;
    }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

// ---- remote control ----

int CEPGProgrammDlg::CanEnterList(CWnd* list)
{
    // The test for null matters: m_pChannelList and m_pGrid can be null themselves, and a null
    // argument would otherwise match them.
    if (list && list == m_pChannelList)
        return m_pChannelList->GetCount() > 0;
    if (list && list == m_pGrid)
        return m_elements.size() > 1;
    return 0;
}

int CEPGProgrammDlg::ActivateList(CWnd* list)
{
    if (list && list == m_pChannelList) {
        ScrollToSelectedChannel();
        return 1;
    }
    if (list && list == m_pGrid && ValidElement(m_nHighlight)) {
        const SUB_ELEMENT& e = m_elements[size_t(m_nHighlight)];
        // An empty cell has the programme type too, but no event, and so cannot be activated.
        if (e.nType == EPG_ELEMENT_PROGRAMME && e.pEvent) {
            m_nMenuElement = m_nHighlight;
            m_nMenuChannel = e.nChannel;
            // Takes the same path as the menu's details command. Posting lets the remote-control
            // call return before the details open.
            PostMessage(WM_COMMAND, ID_EPG_PROGRAMME_INFO, 0);
            return 1;
        }
    }
    return 0;
}

namespace {

// Selects one entry and answers 1, or 0 without a change if the index has no entry. The flag
// behind selecting is 1 just during the call, so that code run by the notification can tell where
// the selection came from.
int SelectListEntry(CZQ_ZQTLCBaseListbox* list, int index, int* selecting)
{
    CZQ_ZQTLCViewItem* item = list->GetItemAt(index);
    if (!item)
        return 0;
    *selecting = 1;
    list->SelectAndNotify(item->m_handle, true, false);
    *selecting = 0;
    return 1;
}

int SelectedEntry(CZQ_ZQTLCBaseListbox* list)
{
    CZQ_ZQTLCViewItem* item = list->GetFirstSelectedItem();
    return item ? list->FindItemIndex(item) : -1;
}

} // namespace

int CEPGProgrammDlg::StepListDown(CWnd* list)
{
    if (list && list == m_pChannelList) {
        // With nothing selected, SelectedEntry gives -1 and the step lands on entry 0. On the last
        // of five, next is 5 and the answer 0 says that there was no step.
        const int next = SelectedEntry(m_pChannelList) + 1;
        return next < m_pChannelList->GetCount() ? SelectListEntry(m_pChannelList, next, &m_bSelectingChannel) : 0;
    }
    return list && list == m_pGrid ? MoveHighlight(EPG_DIRECTION_DOWN) : 0;
}

int CEPGProgrammDlg::StepListUp(CWnd* list)
{
    if (list && list == m_pChannelList) {
        const int selected = SelectedEntry(m_pChannelList);
        // Both entry 0 and no selection (-1) fail this test, so the step up is refused.
        return selected > 0 ? SelectListEntry(m_pChannelList, selected - 1, &m_bSelectingChannel) : 0;
    }
    return list && list == m_pGrid ? MoveHighlight(EPG_DIRECTION_UP) : 0;
}

int CEPGProgrammDlg::StepListLeft(CWnd* list)
{
    // The channel list has no sideways steps, so it gets 0 here and in StepListRight.
    return list && list == m_pGrid ? MoveHighlight(EPG_DIRECTION_LEFT) : 0;
}

int CEPGProgrammDlg::StepListRight(CWnd* list)
{
    return list && list == m_pGrid ? MoveHighlight(EPG_DIRECTION_RIGHT) : 0;
}

int CEPGProgrammDlg::EnterListDown(CWnd* list)
{
    if (list && list == m_pChannelList) {
        // Entering from above starts at the first entry, whatever was selected before; the focus
        // then goes to the view's inner control.
        SelectListEntry(m_pChannelList, 0, &m_bSelectingChannel);
        if (m_pChannelList->GetView() && m_pChannelList->GetView()->GetControl())
            m_pChannelList->GetView()->GetControl()->SetFocus();
        return 1;
    }
    return list && list == m_pGrid ? EnterGrid(true) : 0;
}

int CEPGProgrammDlg::EnterListUp(CWnd* list)
{
    if (list && list == m_pChannelList) {
        const int count = m_pChannelList->GetCount();
        if (count <= 0)
            return 0;
        // Entering from below starts at the last entry, and the count test above keeps the index
        // from becoming -1.
        SelectListEntry(m_pChannelList, count - 1, &m_bSelectingChannel);
        if (m_pChannelList->GetView() && m_pChannelList->GetView()->GetControl())
            m_pChannelList->GetView()->GetControl()->SetFocus();
        return 1;
    }
    return list && list == m_pGrid ? EnterGrid(false) : 0;
}

int CEPGProgrammDlg::EnterListLeft(CWnd* list)
{
    if (list && list == m_pChannelList)
        return EnterListDown(list);
    return list && list == m_pGrid ? EnterGrid(false) : 0;
}

// Adds the two lists together or not at all. Nothing checks for earlier entries, so each call
// needs its UnregisterRemoteLists before the next.
void CEPGProgrammDlg::RegisterRemoteLists()
{
    IProgrammeGridOwner* owner = Owner();
    std::vector<CWnd*>* lists = owner ? owner->RemoteTreeLists() : nullptr;
    if (!GetSafeHwnd() || !lists || !m_pChannelList || !m_pGrid)
        return;
    lists->push_back(m_pChannelList);
    lists->push_back(m_pGrid);
}

// Must run while the window, the list and the grid still exist: once WM_DESTROY has cleared
// m_pGrid, the test below returns early and the owner's entries stay.
void CEPGProgrammDlg::UnregisterRemoteLists()
{
    IProgrammeGridOwner* owner = Owner();
    std::vector<CWnd*>* lists = owner ? owner->RemoteTreeLists() : nullptr;
    if (!GetSafeHwnd() || !lists || !m_pChannelList || !m_pGrid)
        return;
    // Removes every occurrence, so calling it without a registration does no harm. The cast gives
    // the pointer the type that the vector holds.
    std::erase(*lists, static_cast<CWnd*>(m_pChannelList));
    std::erase(*lists, static_cast<CWnd*>(m_pGrid));
}
