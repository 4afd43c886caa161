/*
 * Shows the open arrangements as a strip of picture tiles and makes the chosen one the active
 * project window. The layout's designer calls back to create the list, set it up from a skin
 * template and collect the virtual buttons; PlaceList then fits it to its placeholder.
 * RebuildItems matches the tiles to the open arrangements, and ProjectOfItem repeats that before a
 * tile's project is used, because a project may have closed since. Painting, hovering and clicks
 * come from the list as listener calls. The free functions at the end pass project events on to
 * the selectors the layout manager holds.
 */
#include "views/windows/VipSelector.h"

#include "views/windows/DrawModeWindowBase.h"
#include "views/windows/ImportWindow.h"
#include "views/windows/MainScreenPanel.h"
#include "views/windows/RectSize.h"

#include "audio/EditingServices.h"
#include "core/MainFrameServices.h"
#include "core/ResourceString.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/controls/Static.h"
#include "gui/core/DialogMenuTemplates.h"
#include "gui/core/SkinIni.h"
#include "mainframe/LayoutWndManager.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/records/ModelRecords.h"
#include "pictures/PaintVideo.h"
#include "platform/gdi/Rect.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Menu.h"
#include "platform/user/Mdi.h"
#include "shell/PakoToolTip.h"
#include "shell/SaveSampleBase.h"
#include "video/ObjectGeometry.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace {

struct ControlName {
    const char* name;
    UINT id;
};
// These names are registered before the layout loads, so that the skin can refer to the controls
// by name.
constexpr ControlName kSelectorNames[] = {
    {"IDC_VS_ZQTLC_PLACE", IDC_VS_ZQTLC_PLACE}, {"ID_TITLE_EDITOR_VIP", ID_TITLE_EDITOR_VIP},
    {"ID_OBJECT_VOLUME", ID_OBJECT_VOLUME},     {"ID_MASTER_FX_MENU", ID_MASTER_FX_MENU},
    {"IDC_STC_VIP_NAME", IDC_STC_VIP_NAME},     {"ID_VIPSEL_SWITCH_TO_EDITTAB", ID_VIPSEL_SWITCH_TO_EDITTAB},
};

// The position in this table is the view mode's number: zqtlcVM_BigIcon, for instance, gives 4.
// Inserting or reordering a name changes the number handed to SetViewMode.
constexpr const char* kViewModeNames[] = {
    "zqtlcVM_ListFixed", "zqtlcVM_ListVariable", "zqtlcVM_DetailFixed", "zqtlcVM_DetailVariable",  "zqtlcVM_BigIcon",
    "zqtlcVM_Columns",   "zqtlcVM_BigIconStrip", "zqtlcVM_BarIcon",     "zqtlcVM_BarIconVariable",
};

// Extended flags the list always gets: no delete key, and bit 0x200 that
// the selector's skins have always set.
constexpr DWORD kVipListExtendedFlags = TLXS_NO_DELETE_KEY | 0x200;

// The tile's text places, by their layout keys.
constexpr const char* kNameKey = "itemRectNamePlacement";
constexpr const char* kTimeKey = "itemRectTimePlacement";
constexpr const char* kThumbKey = "itemRectThumbPlacement";

// A missing reader, a missing key and an empty value all give an empty string, so callers have a
// single case to test.
std::string IniText(CZQIniFileReader* reader, const char* section, const char* key)
{
    char value[256] = {};
    if (!reader || reader->GetString(section, key, "", value, static_cast<int>(sizeof(value))) <= 0)
        return {};
    return value;
}

bool IniRect(CZQIniFileReader* reader, const char* section, const char* key, RECT* out)
{
    // All four numbers are needed. "10, 20, 110, 95" gives left 10, top 20, right 110, bottom 95;
    // with only three numbers the result is false and *out keeps its old value.
    const std::string text = IniText(reader, section, key);
    RECT r{};
    if (std::sscanf(text.c_str(), "%d , %d , %d , %d", &r.left, &r.top, &r.right, &r.bottom) != 4)
        return false;
    *out = r;
    return true;
}

RECT Moved(RECT r, int dx, int dy)
{
    OffsetRect(&r, dx, dy);
    return r;
}

double AspectOf(const ProjektInfo* project)
{
    // A project without a positive ratio counts as 4:3, so the value is never zero for the code
    // that renders or fits with it.
    return project->pi_AspectRatio > 0 ? project->pi_AspectRatio : 4.0 / 3.0;
}

template <class Each>
void ForEachSelector(Each&& each)
{
    CLayoutWndManager* manager = GetLayoutManager();
    if (!manager)
        return;
    // A rebuild may not change the list of windows, but a copy costs little.
    const std::vector<CLayoutWnd*> windows = manager->Windows();
    // The id picks the candidates and the dynamic_cast confirms the type, so a window that shares
    // the id but is not a selector is passed over.
    for (CLayoutWnd* window : windows)
        if (window && window->GetLayoutWndID() == LAYOUT_WINDOW_VISIBLE_VIP_SELECT)
            if (auto* selector = dynamic_cast<CVipSelector*>(window))
                each(*selector);
}

} // namespace

IMPLEMENT_DYNAMIC(CVipSelector, CZQ_BeautyDialog)

int VipViewModeByName(const char* name, int keep)
{
    // Case does not matter. A null or unknown name leaves the mode at keep, so a skin that gives
    // no mode does not change the current one.
    for (int mode = 0; name && mode < static_cast<int>(std::size(kViewModeNames)); ++mode)
        if (strcasecmp(name, kViewModeNames[mode]) == 0)
            return mode;
    return keep;
}

const std::vector<uint8_t>& CVipItem::Thumbnail()
{
    // Rendering a frame is costly: once per project event, not once per paint.
    if (!m_thumbnailMade) {
        m_thumbnail = GetEditingServices().RenderProjectFrame(m_project, AspectOf(m_project));
        // The flag, not the vector's size, records the attempt: an empty result is kept too and is
        // not rendered again at each paint.
        m_thumbnailMade = true;
    }
    return m_thumbnail;
}

SIZE VipTileLayout::BitmapSize() const
{
    // A zero size means there is no usable bitmap; callers test cx before they set an item extent
    // from it.
    if (!normal || normal->GetWidth() <= 0)
        return SIZE{0, 0};
    return SIZE{normal->GetWidth(), normal->GetHeight()};
}

void CVipSelectorZQTLC::HandleSelectionChanged(int cause)
{
    const CZQ_Sender sender(this, IDC_VIP_ZQTLC_LIST);
    // Listeners hear of the change before the base class handles it, so CVipSelector can put the
    // focus back on a valid tile first.
    Fire(EVENT_SELECTION, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnSelectionChanged(sender, cause); });
    CZQ_ZQTLCBaseListbox::HandleSelectionChanged(cause);
}

CVipSelector::CVipSelector() : CZQPako_BeautyDialog(IDD_MAINSCREEN_PANEL, nullptr) {}

CVipSelector::~CVipSelector()
{
    // The list goes before the members it draws with.
    CZQ_Sender none;
    // A call from a destructor runs this class's own version. It leaves m_list empty, so a later
    // release finds nothing to do.
    OnReleaseUnknownControl(&none, kVipListEntry, RECT{}, false);
}

BOOL CVipSelector::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (SaveSampleBase.Flags2 & kTooltipsOnFlag)
        EnableToolTips(true);
    for (const ControlName& n : kSelectorNames)
        RegisterControlName(n.name, static_cast<int>(n.id), nullptr, nullptr);
    // The designer listener has to be in place before the layout loads, since the list and the
    // virtual buttons come into being only through its callbacks.
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    if (!LoadMainScreenPanelLayout(*this, "CVipSelector.ini"))
        return FALSE;
    // The buttons were collected while the layout loaded, so their real controls can be looked up
    // only now. A name without a control, or with one of another type, is passed over.
    for (CVirtButton& button : m_buttons)
        if (auto* control = dynamic_cast<CZQ_UniButton*>(RealControl(button)))
            control->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this));
    PlaceList();
    RebuildItems(GetMainFrameServices().GetCurrentProject());
    return TRUE;
}

// ---- the designer's custom controls ----

void CVipSelector::OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object)
{
    // One list per dialog: a repeated request is ignored. The dialog keeps ownership through
    // m_list, and the designer only gets a plain pointer.
    if (!object || name != kVipListEntry || m_list)
        return;
    m_list = std::make_unique<CVipSelectorZQTLC>();
    m_list->CZQ_ZQTLCBaseListboxListenerAccu::AddListener(static_cast<CZQ_ZQTLCBaseListboxListener*>(this), 0);
    *object = m_list.get();
}

void CVipSelector::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                         const RECT& rect, bool, HWND* window, int* id,
                                         CZQControlTemplateCacheEntry* templateFile)
{
    if (name == kVipListEntry) {
        // Create returns 0 on success. On failure neither id nor window is filled in.
        if (!m_list || !window || !id || m_list->Create(this, IDC_VIP_ZQTLC_LIST, rect) != 0)
            return;
        m_list->SetNotifyWindow(this);
        ApplyViewTemplate(templateFile, templateName.c_str());
        *id = IDC_VIP_ZQTLC_LIST;
        *window = m_list->GetSafeHwnd();
        return;
    }
    // Any other name is kept only if VirtualButtonBase finds a base name in it. The id of -1 marks
    // a control not yet looked up, which RealControl does later.
    const std::string base = VirtualButtonBase(name);
    if (!base.empty())
        m_buttons.push_back(CVirtButton{rect, -1, base, nullptr});
}

void CVipSelector::OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool)
{
    if (name != kVipListEntry || !m_list)
        return;
    // The items go first, then the window, then the object, because deleting items needs a working
    // list.
    m_list->DeleteAllItems();
    if (m_list->GetSafeHwnd())
        m_list->DestroyWindow();
    m_list.reset();
}

void CVipSelector::OnLayoutLoaded(CZQ_Sender*, CZQIniFileReader* reader)
{
    COLORREF colour = COLORREF(-1);
    const std::string name = IniText(reader, "initialization", "zqtlc_TextColorForItemName");
    // A colour that is missing or cannot be parsed leaves nameColour as it was; DrawTile takes -1
    // there to mean that the tile's normal text colour applies.
    if (!name.empty() && ParseColorString(name.c_str(), &colour))
        m_layout.nameColour = colour;
    if (reader)
        m_layout.itemTopOffset = reader->GetInt("initialization", "zqtlc_ItemTopOffset", -1);
}

// Reads the tile geometry from the skin section into m_layout, then passes the list settings to
// the control. The geometry is stored first, so a false result can still leave a changed m_layout
// behind.
bool CVipSelector::ApplyViewTemplate(CZQControlTemplateCacheEntry* file, const char* section)
{
    CZQIniFileReader* reader = file ? file->GetIniReader() : nullptr;
    if (!reader || !section || !*section)
        return false;
    VipTileLayout& t = m_layout;
    // The placement cuts the same area from both bitmaps, normal and selected. Without it the
    // earlier placement and bitmaps stay.
    if (IniRect(reader, section, "itemPlacement", &t.placement)) {
        t.normal = CutBitmap(file->GetNamedDib("dib1"), t.placement);
        t.selected = CutBitmap(file->GetNamedDib("dib2"), t.placement);
    }
    for (auto [place, has, key] : {std::tuple{&t.name, &t.hasName, kNameKey}, std::tuple{&t.time, &t.hasTime, kTimeKey},
                                   std::tuple{&t.thumb, &t.hasThumb, kThumbKey}}) {
        *has = IniRect(reader, section, key, place);
        // The skin gives the text places in the coordinates of the whole bitmap; here they become
        // relative to the tile. With a placement starting at 100, 50, a name at 110, 60, 190, 80
        // turns into 10, 10, 90, 30, which DrawTile then moves to each tile's box.
        if (*has)
            OffsetRect(place, -t.placement.left, -t.placement.top);
    }
    t.hFader = reader->GetInt(section, "zqtlcHFader", 0) != 0;
    t.vFader = reader->GetInt(section, "zqtlcVFader", 0) != 0;
    t.viewMode = VipViewModeByName(IniText(reader, section, "zqtlcViewMode").c_str(), t.viewMode);

    tagsZQTLCViewTemplate settings;
    if (!LoadTreeListViewTemplate(file, section, &settings))
        return false;
    // A scroll bar the skin does not ask for is removed explicitly, so its absence in the skin
    // wins over a flag the template may have set.
    if (!t.hFader)
        settings.treeFlagsToRemove |= TLS_HSCROLL;
    if (!t.vFader)
        settings.treeFlagsToRemove |= TLS_VSCROLL;
    settings.extendedFlagsToAdd |= kVipListExtendedFlags;
    settings.mask |= ZQTLC_MASK_EXTENDEDFLAGS;
    // The settings go in before the view mode and item extent, which are set on the view the list
    // returns afterwards.
    if (!m_list || !m_list->ApplyViewSettings(&settings))
        return false;
    CZQ_ZQTLCView* view = m_list->GetView();
    view->SetViewMode(t.viewMode);
    const SIZE bitmap = t.BitmapSize();
    if (bitmap.cx > 0)
        view->SetItemExtent(bitmap.cx, bitmap.cy);
    t.font = settings.font;
    // A colour the template does not give becomes 0, which is black.
    auto given = [](COLORREF c) { return c == tagsZQTLCViewTemplate::kNotGiven ? COLORREF(0) : c; };
    t.textColour = given(settings.textColor);
    t.selectedTextColour = given(settings.selectedTextColor);
    return true;
}

// ---- tiles ----

void CVipSelector::RebuildItems(ProjektInfo* project)
{
    // Brings the tiles in line with the open arrangements and, if a project is given, selects and
    // focuses its tile. With a null project the selection is not set here, which lets
    // ProjectOfItem use this purely as a clean-up. The casts to CVipItem hold because this method
    // adds no other kind of item.
    if (!m_list || !m_list->GetView())
        return;
    std::vector<ProjektInfo*> tiles;
    for (CZQ_ZQTLCViewItem* i = m_list->GetItemAt(0); i; i = m_list->GetNextItem(i))
        tiles.push_back(static_cast<CVipItem*>(i)->GetProject());
    const std::vector<ProjektInfo*> open = OpenArrangements();
    const std::vector<ProjektInfo*> wanted = RebuildVipTiles(tiles, open);
    // Tiles of closed arrangements go; the others keep their places.
    for (CZQ_ZQTLCViewItem* i = m_list->GetItemAt(0); i;) {
        // The successor is fetched first, since the item may be gone after DeleteItem.
        CZQ_ZQTLCViewItem* next = m_list->GetNextItem(i);
        if (std::find(wanted.begin(), wanted.end(), static_cast<CVipItem*>(i)->GetProject()) == wanted.end())
            m_list->DeleteItem(i); // the view deletes the item
        i = next;
    }
    for (size_t n = 0; n < wanted.size(); ++n) {
        if (FindItem(wanted[n]))
            continue;
        // A missing tile goes before the tile of its next neighbour in wanted, or to the end if
        // that neighbour has none. With tiles A and C and wanted A, B, C, B finds C and is
        // inserted before it.
        CVipItem* before = n + 1 < wanted.size() ? FindItem(wanted[n + 1]) : nullptr;
        auto* item = new CVipItem(wanted[n]);
        // The view takes over an item only if the insertion succeeds; otherwise it still belongs
        // to this loop and must be deleted here.
        if (before ? !m_list->InsertItem(item, nullptr, before) : !m_list->AddItem(item))
            delete item;
    }
    if (CVipItem* tile = project ? FindItem(project) : nullptr) {
        m_list->SelectItem(tile, true, false);
        m_list->SetFocusItem(tile);
    }
    if (m_list->GetView()->GetControl())
        m_list->GetView()->GetControl()->Invalidate(TRUE);
}

CVipItem* CVipSelector::FindItem(const ProjektInfo* project)
{
    // Projects are compared by address alone, so the pointer passed in is not read through.
    if (!m_list || !project)
        return nullptr;
    for (CZQ_ZQTLCViewItem* i = m_list->GetItemAt(0); i; i = m_list->GetNextItem(i))
        if (static_cast<CVipItem*>(i)->GetProject() == project)
            return static_cast<CVipItem*>(i);
    return nullptr;
}

ProjektInfo* CVipSelector::ProjectOfItem(CVipItem* item)
{
    // The rebuild may delete the very item that was passed in. The pointer is therefore only
    // compared with the items still in the list, and its project is read after a match; null tells
    // the caller that the tile is gone.
    RebuildItems(nullptr);
    if (!m_list || !item)
        return nullptr;
    for (CZQ_ZQTLCViewItem* i = m_list->GetItemAt(0); i; i = m_list->GetNextItem(i))
        if (i == item)
            return item->GetProject();
    return nullptr;
}

void CVipSelector::ActivateProject(CVipItem* item)
{
    // From here on the item is known to be in the list and its arrangement to be open. A project
    // without a frame window still gets its tile selected, but no window is activated.
    ProjektInfo* project = ProjectOfItem(item);
    if (!project)
        return;
    m_list->SelectItem(item, true, false);
    m_list->SetFocusItem(item);
    // The project window is a child of the MDI client.
    HWND child = project->pi_FrameWindow ? static_cast<CWnd*>(project->pi_FrameWindow)->GetSafeHwnd() : nullptr;
    // WM_MDIACTIVATE goes to the MDI client, not to the child; the child to activate travels in
    // wParam.
    if (HWND client = child ? ::GetParent(child) : nullptr)
        ::SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
}

void CVipSelector::MakeProjectVisible(ProjektInfo* project)
{
    CVipItem* tile = FindItem(project);
    CZQTreeListBaseV1_16* control = m_list && m_list->GetView() ? m_list->GetView()->GetControl() : nullptr;
    if (tile && control)
        control->EnsureVisible(tile->m_handle);
}

void CVipSelector::ForgetThumbnails()
{
    for (CZQ_ZQTLCViewItem* i = m_list ? m_list->GetItemAt(0) : nullptr; i; i = m_list->GetNextItem(i))
        static_cast<CVipItem*>(i)->ForgetThumbnail();
}

CVipItem* CVipSelector::FocusedTile() { return m_list ? static_cast<CVipItem*>(m_list->GetFocusItem()) : nullptr; }

RECT CVipSelector::TileBox(CVipItem* item)
{
    // Uses the same VipTileBox calculation as DrawTile, so the hover test for the virtual buttons
    // agrees with what is painted. Without an item or a view the box is empty.
    RECT cell{};
    if (!item || !m_list || !m_list->GetView() || !m_list->GetView()->GetItemRect(item, &cell))
        return cell;
    RECT client{};
    m_list->GetView()->GetControl()->GetClientRect(&client);
    return VipTileBox(cell, m_layout.BitmapSize(), m_layout.itemTopOffset, Height(client));
}

bool CVipSelector::OnDrawItem(const CZQ_Sender&, CDC* dc, const RECT& rect, DWORD, CZQ_ZQTLCViewItem* item)
{
    auto* tile = static_cast<CVipItem*>(item);
    // A paint can arrive after a project has closed but before the next rebuild has removed its
    // tile. The check keeps DrawTile from reading such a project.
    if (!dc || !tile || !IsValidProjekt(tile->GetProject()))
        return false;
    DrawTile(dc, rect, tile);
    return true;
}

void CVipSelector::DrawTile(CDC* dc, const RECT& item, CVipItem* tile)
{
    RECT client{};
    m_list->GetView()->GetControl()->GetClientRect(&client);
    const RECT box = VipTileBox(item, m_layout.BitmapSize(), m_layout.itemTopOffset, Height(client));
    const bool focused = tile == FocusedTile();
    // A skin without a selected bitmap shows the normal one for the focused tile too, so only the
    // text colour marks it.
    const CZQ_DIB* bitmap = focused && m_layout.selected ? m_layout.selected.get() : m_layout.normal.get();
    if (bitmap)
        bitmap->Draw(dc->GetSafeHdc(), box.left, box.top, SRCCOPY);

    ProjektInfo* project = tile->GetProject();
    CFont font;
    CFont* old = font.CreateFontIndirect(&m_layout.font) ? dc->SelectObject(&font) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    const COLORREF text = focused ? m_layout.selectedTextColour : m_layout.textColour;
    if (m_layout.hasName) {
        RECT r = Moved(m_layout.name, box.left, box.top);
        // A name colour from the layout overrides both the normal and the focused text colour; the
        // time below does not use it.
        dc->SetTextColor(m_layout.nameColour != COLORREF(-1) ? m_layout.nameColour : text);
        dc->DrawText(project->pi_FileName, -1, &r, format);
    }
    if (m_layout.hasTime) {
        char length[64] = {};
        FormatPositionByUnit(project, GetProjektEnd(project, false), length, 0, false);
        RECT r = Moved(m_layout.time, box.left, box.top);
        dc->SetTextColor(text);
        dc->DrawText(length, -1, &r, format);
    }
    // The old font is put back before the local CFont is destroyed, as GDI must not delete a font
    // that is still selected. The thumbnail needs no font.
    if (old)
        dc->SelectObject(old);
    if (m_layout.hasThumb) {
        const RECT frame = FitRectToAspect(Moved(m_layout.thumb, box.left, box.top), AspectOf(project), FIT_INSIDE);
        // The black ground is drawn first, so a project without a picture shows a plain black
        // frame.
        dc->FillSolidRect(&frame, RGB(0, 0, 0));
        const std::vector<uint8_t>& picture = tile->Thumbnail();
        // The picture is one block, a BITMAPINFOHEADER followed by the pixels. A block no longer
        // than the header holds no pixels and is not painted.
        if (picture.size() > sizeof(BITMAPINFOHEADER)) {
            const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
            PaintVideo(dc->GetSafeHdc(), frame, header, picture.data() + sizeof(BITMAPINFOHEADER), nullptr);
        }
    }
}

// ---- the list's events ----

bool CVipSelector::OnItemSelect(const CZQ_Sender&, CZQ_ZQTLCViewItem* item, bool select, bool)
{
    // Only a selection activates a project; a tile losing its selection is ignored.
    if (select && item)
        ActivateProject(static_cast<CVipItem*>(item));
    return false;
}

bool CVipSelector::OnSelectionChanged(const CZQ_Sender&, int)
{
    // If the focused tile still stands for an open arrangement, nothing changes. Otherwise, as
    // when the focus was lost or its tile has just been removed, the current project's tile is
    // selected again.
    if (!m_list || (m_list->GetFocusItem() && ProjectOfItem(FocusedTile())))
        return false;
    if (CVipItem* current = FindItem(GetMainFrameServices().GetCurrentProject())) {
        m_list->SelectItem(current, true, false);
        m_list->SetFocusItem(current);
    }
    return false;
}

bool CVipSelector::OnRButtonDown(const CZQ_Sender&, POINT client, CZQ_ZQTLCViewItem* item)
{
    if (!item)
        return false;
    // Activation comes before the menu, because the menu's commands go to the main window and
    // should meet the clicked movie as the active one.
    ActivateProject(static_cast<CVipItem*>(item));
    POINT screen = client;
    m_list->GetView()->ClientToScreen(&screen);
    TrackMovieMenu(screen, TPM_RIGHTBUTTON);
    return true;
}

void CVipSelector::TrackMovieMenu(POINT screen, UINT flags)
{
    // Its commands are the document's: the main window hears them.
    CMenu menu;
    HWND main = GetMainFrameServices().GetMainFrameHwnd();
    // TrackPopupMenu needs a popup, so the first submenu of the loaded menu is shown. Without a
    // main window the dialog itself becomes the owner.
    if (menu.LoadMenu(IDR_POPUPMENU_AVI_IMPORT))
        if (CMenu* popup = menu.GetSubMenu(0))
            popup->TrackPopupMenu(flags, screen.x, screen.y, main ? CWnd::FromHandle(main) : this);
}

bool CVipSelector::OnMouseOver(const CZQ_Sender&, POINT* screen)
{
    if (screen)
        UpdateVirtualButtons(*screen);
    return false;
}

CWnd* CVipSelector::RealControl(CVirtButton& button)
{
    // The id is cached once found; while it is -1 the lookup is repeated at each call.
    if (button.id == -1)
        button.id = GetControlId(button.name.c_str());
    return button.id == -1 ? nullptr : GetLayoutControl(*this, static_cast<UINT>(button.id));
}

void CVipSelector::UpdateVirtualButtons(POINT screen)
{
    // Moves the real control of the virtual button under the mouse to that place and hides the
    // others. Off the tiles there is no tile to match, so every visible one is hidden.
    CZQ_ZQTLCView* view = m_list ? m_list->GetView() : nullptr;
    if (!view || !view->GetControl())
        return;
    POINT client = screen;
    view->ScreenToClient(&client);
    auto* tile = static_cast<CVipItem*>(view->HitTestItem(client.x, client.y));
    const RECT box = TileBox(tile);
    bool shown = false;
    for (CVirtButton& button : m_buttons) {
        CWnd* control = RealControl(button);
        if (!control)
            continue;
        RECT place{};
        // Each button is tested as a list of one, so index 0 means a hit. Once shown is set the
        // test is skipped, so at most one button appears even where places overlap.
        if (!shown && tile && FindVirtualButton({VirtualButton{button.name, button.rect}}, box, client, &place) == 0) {
            // The list's client coordinates into the dialog's.
            view->GetControl()->ClientToScreen(&place);
            ScreenToClient(&place);
            control->SetWindowPos(nullptr, place.left, place.top, Width(place), Height(place),
                                  SWP_NOZORDER | SWP_NOACTIVATE);
            // The list is placed behind the button in the window order, or it would cover the
            // control just moved over it.
            view->GetControl()->SetWindowPos(control, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            control->ShowWindow(SW_SHOWNA);
            // Remembers the tile for the click, since the control itself does not know which tile
            // it lies over.
            button.shownOver = tile;
            shown = true;
        } else if (control->IsWindowVisible()) {
            control->ShowWindow(SW_HIDE);
            button.shownOver = nullptr;
        }
    }
}

void CVipSelector::OnButtonDown(const CZQ_Sender& sender, UINT, POINT*)
{
    // The remembered tile may have been deleted since the mouse moved. ActivateProject passes it
    // to ProjectOfItem, which looks for it in the list before reading it.
    for (CVirtButton& button : m_buttons)
        if (button.id == static_cast<int>(sender.m_nID) && button.shownOver)
            ActivateProject(button.shownOver);
}

// ---- messages ----

void CVipSelector::PlaceList()
{
    CWnd* place = GetLayoutControl(*this, IDC_VS_ZQTLC_PLACE);
    CZQ_ZQTLCView* view = m_list ? m_list->GetView() : nullptr;
    // A resize can arrive before the layout and the list exist; then there is nothing to place
    // yet.
    if (!place || !view || !view->GetControl())
        return;
    RECT r{};
    place->GetWindowRect(&r);
    ScreenToClient(&r);
    view->GetControl()->SetWindowPos(nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
    view->OnSize();
    const SIZE bitmap = m_layout.BitmapSize();
    // The tiles keep the bitmap's width but take the full height of the strip, in place of the
    // bitmap height set by ApplyViewTemplate. With a 120 by 90 bitmap and a strip 140 high, an
    // item is 120 by 140.
    if (bitmap.cx > 0)
        view->SetItemExtent(bitmap.cx, Height(r));
}

void CVipSelector::DrawName(CDC* dc)
{
    auto* name = dynamic_cast<CZQ_Static*>(GetLayoutControl(*this, IDC_STC_VIP_NAME));
    if (!name || !dc)
        return;
    RECT r{};
    name->GetWindowRect(&r);
    ScreenToClient(&r);
    // The static only gives its place, font and colour: it is not shown.
    LOGFONT look{};
    name->GetLogFont(&look, 1);
    CFont font;
    // An empty face name means the static has no font to give, and the text is drawn with the one
    // already selected in the DC.
    CFont* old = look.lfFaceName[0] && font.CreateFontIndirect(&look) ? dc->SelectObject(&font) : nullptr;
    const COLORREF colour = name->GetColor(1);
    dc->SetBkMode(TRANSPARENT);
    // A colour of -1 stands for none, and the tiles' text colour is used instead.
    dc->SetTextColor(colour == COLORREF(-1) ? m_layout.textColour : colour);
    dc->DrawText(LoadStringChecked(IDS_VIP_SELECTOR_NAME).c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (old)
        dc->SelectObject(old);
}

BOOL CVipSelector::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == IDC_VIP_ZQTLC_LIST && HIWORD(wParam) == ZQTLCLB_DBLCLK) {
        // A double click counts as handled even when no tile has the focus; it then changes
        // nothing.
        if (FocusedTile())
            GetMainFrameServices().SetMainScreenMode(1, 1);
        return TRUE;
    }
    switch (id) {
    case ID_VIPSEL_SWITCH_TO_EDITTAB: GetMainFrameServices().SetMainScreenMode(1, 1); return TRUE;
    case ID_OBJECT_VOLUME:
        // The volume of every audio object of the focused movie, at the button's top right.
        if (CVipItem* tile = FocusedTile()) {
            POINT at{};
            if (CWnd* button = GetLayoutControl(*this, ID_OBJECT_VOLUME)) {
                RECT r{};
                button->GetWindowRect(&r);
                // This dialog gets its position in client coordinates, unlike the menu below,
                // which needs screen coordinates. Without the button the position stays 0, 0.
                ScreenToClient(&r);
                at = POINT{r.right, r.top};
            }
            GetEditingServices().ShowObjectVolumeDialog(tile->GetProject(), nullptr, this, at.x, at.y, true);
        }
        return TRUE;
    case ID_MASTER_FX_MENU: {
        POINT at{};
        ::GetCursorPos(&at);
        // The menu opens at the button's lower left corner; the cursor position is only the
        // fallback for a layout without the button.
        if (CWnd* button = GetLayoutControl(*this, ID_MASTER_FX_MENU)) {
            RECT r{};
            button->GetWindowRect(&r);
            at = POINT{r.left, r.bottom};
        }
        TrackMovieMenu(at, TPM_LEFTALIGN);
        return TRUE;
    }
    default: break;
    }
    return CZQPako_BeautyDialog::OnCommand(wParam, lParam);
}

LRESULT CVipSelector::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        // The base class handles the new size first, because PlaceList takes the list's position
        // from the placeholder in the layout.
        const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
        PlaceList();
        return result;
    }
    case WM_ERASEBKGND: {
        // The base class paints the background first; the name would be painted over if it came
        // earlier. For this message wParam is the device context.
        const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
        DrawName(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        return result;
    }
    case WM_HELPHITTEST: return ViewHelpHitTest(m_hWnd, lParam);
    default: return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
    }
}

// ---- the layout window ----

int CVipSelectorLayoutWnd::CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char*)
{
    // Create needs the panel's dialog template, so it is registered here if that has not happened
    // yet. The result is 1 for a created window and 0 for a failed one.
    if (!FindDialogTemplate(IDD_MAINSCREEN_PANEL))
        RegisterMainScreenPanelTemplate();
    if (!Create(IDD_MAINSCREEN_PANEL, CWnd::FromHandle(parent)))
        return 0;
    // The template makes a popup; inside the parent's layout the window has to be a child that
    // clips its siblings and children.
    ModifyStyle(WS_POPUP, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    RegisterLayoutWindow("VipSelector", id, nullptr);
    return 1;
}

void RegisterVipSelectorLayoutWindow()
{
    auto& table = CLayoutWndManager::CreationTable();
    // A second call finds the id in the table and leaves it alone, so the selector has one
    // creation entry however often this runs.
    for (const _creationEntry& entry : table)
        if (entry.id == LAYOUT_WINDOW_VISIBLE_VIP_SELECT)
            return;
    table.push_back({[]() -> CLayoutWnd* { return new CVipSelectorLayoutWnd; }, LAYOUT_WINDOW_VISIBLE_VIP_SELECT, 0});
}

void NotifyVipSelectors(ProjektInfo* project)
{
    ForEachSelector([project](CVipSelector& selector) {
        // The pictures are dropped before the rebuild, whose repaint then renders them anew. A
        // null project refreshes the tiles without choosing one.
        selector.ForgetThumbnails();
        selector.RebuildItems(project);
    });
}

void ShowProjectInVipSelectors(ProjektInfo* project)
{
    // Only scrolls: selection and focus stay as they are, and a project without a tile has no
    // effect.
    ForEachSelector([project](CVipSelector& selector) { selector.MakeProjectVisible(project); });
}
