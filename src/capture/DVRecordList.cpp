/*
 * Keeps a DV recording dialog's jobs in a list window and lets the start and end of a recording be
 * typed in a second dialog. A hidden list box owns one entry per row with a job reference and a
 * picture index, and a tree list in its place shows the rows. Both controls store the entry's list
 * node as item data, which is how a tree item finds its row. Draw and delete events of the tree
 * list are passed to the list box, and a delete counts as done only when the number of entries
 * drops. The time dialog keeps the start and end as track numbers and converts between them and
 * the time code fields, with a flag that stops its own writes from starting the change handlers
 * again.
 */
#include "capture/DVRecordList.h"

#include "capture/CaptureDlgControls.h"
#include "capture/DVRecordFields.h"
#include "capture/DVRecord.h"
#include "capture/DVRecordJobs.h"

#include "core/ResourceString.h"
#include "export/ExportOptions.h"
#include "gui/composite/TreeListBase.h"
#include "gui/composite/TreeListEvents.h"
#include "gui/core/ControlTemplate.h"
#include "gui/core/SkinIni.h"
#include "core/UiSink.h"
#include "import/ProgressCallback.h"
#include "model/Projekt.h"
#include "pictures/PaintVideo.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/ListBox.h"
#include "projectfiles/LoadedProjects.h"
#include "projectfiles/ProjectLoader.h"
#include "tvcapture/DShowHelpers.h"
#include "video/ReaderFrames.h"

#include <cstdio>
#include <filesystem>

namespace {

constexpr UINT kTextRecorded = 150, kTextScheduled = 149;
constexpr UINT kDvlKeyDelete = 0x2E, kDvlKeyUp = 0x26, kDvlKeyDown = 0x28;
// The transparent colour of the rows' pictures.
constexpr COLORREF kDvThumbnailMask = 0xFF00FF;
// The layout's control that shows the rows, its looks and the message of its events.
constexpr const char* kDvlTreeListName = "IDC_DV_RECLIST_LIST";
constexpr DWORD kDvlTreeListStyle = 0x809144, kDvlTreeListExStyle = 0x900000;
// Lies in the range from WM_USER up that Windows leaves to a window class, and must stay clear of
// the other private messages this dialog receives. WindowProc catches it and hands it to
// OnTreeListEvent.
constexpr UINT WM_DVL_TREELIST_EVENT = 0x707;
// The reader's time of a row's picture.
constexpr LONGLONG kDvThumbnailTime = 120;
// Where a row draws its title, its two time lines and its picture.
constexpr POINT kDvRowTitleAt{3, 3}, kDvRowStartAt{58, 21}, kDvRowStopAt{58, 36}, kDvRowPictureAt{3, 18};

// The drawn size of a frame of that aspect ratio: the picture's width or height, the other one at least as large.
SIZE ThumbnailDrawnSize(double aspect)
{
    // Catches a zero or negative ratio before the divisions below; such a frame simply fills the
    // 48x36 picture.
    if (aspect <= 0)
        return {kDvThumbnailWidth, kDvThumbnailHeight};
    // A ratio of 1 gives 48x48, taller than the picture, so the caller centres it and the bitmap
    // cuts off the overhang. A ratio of 2 gives 48 / 2 = 24, which is raised to 36 so that no
    // strip stays undrawn.
    if (aspect >= 1)
        return {kDvThumbnailWidth, std::max(LONG(kDvThumbnailWidth / aspect), LONG(kDvThumbnailHeight))};
    return {std::max(LONG(kDvThumbnailHeight / aspect), LONG(kDvThumbnailWidth)), kDvThumbnailHeight};
}

} // namespace

// The numbers are not padded with zeros: hour 0, minute 1, second 5, frame 12 reads "0 : 1 : 5 :
// 12". A label too long for the buffer is cut by snprintf, not written past its end.
std::string DvRecordTimeLine(const char* label, uint32_t atn, double frameRate)
{
    int h = 0, m = 0, s = 0, f = 0;
    TicksToTimecode(atn, frameRate, &h, &m, &s, &f);
    char text[96];
    std::snprintf(text, sizeof text, "%s: %d : %d : %d : %d", label, h, m, s, f);
    return text;
}

// The state is asked for at each drawing and not stored in the entry, so a repaint is enough to
// show that a job's answer has changed.
std::string DvRecordStateText(const RecordItem& job)
{
    return LoadStringChecked(CDVRecordJobList::IsJobRecorded(&job) ? kTextRecorded : kTextScheduled);
}

// The caller owns the returned bitmap and must free it with DeleteObject, as AddThumbnail does.
HBITMAP MakeDvThumbnail(const std::string& fileName)
{
    // A project of the program stays; one loaded here goes again.
    ProjektInfo* project = FindProjektByPath(fileName.c_str());
    // Remembers who opened the project, because deleting one that was already loaded would take it
    // away from its other users.
    const bool loadedHere = !project;
    if (loadedHere)
        project = LoadProject(fileName.c_str(), 5, nullptr, 0, 0, 0, 120.0f, nullptr);
    if (!project)
        return nullptr;
    LONGLONG time = kDvThumbnailTime;
    IZQVideoFrame* frame = nullptr;
    HBITMAP thumbnail = nullptr;
    // A successful call may still leave no frame, so both are tested before the frame is used.
    if (SUCCEEDED(ProjektReader_GetFrameRGB24(project, &time, &frame, 0, "DVRecord", __LINE__)) && frame) {
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        // Made from the screen DC on purpose: a new memory DC holds a monochrome 1x1 bitmap, and a
        // bitmap compatible with it would have no colours.
        thumbnail = CreateCompatibleBitmap(screen, kDvThumbnailWidth, kDvThumbnailHeight);
        HGDIOBJ old = SelectObject(memory, thumbnail);
        const SIZE drawn = ThumbnailDrawnSize(frame->GetAspectRatio());
        // Negative when the drawn size exceeds the picture: a height of 48 gives (36 - 48) / 2 =
        // -6, so 6 lines are lost at the top and 6 at the bottom.
        const LONG left = (kDvThumbnailWidth - drawn.cx) / 2, top = (kDvThumbnailHeight - drawn.cy) / 2;
        const RECT place{left, top, left + drawn.cx, top + drawn.cy};
        if (!DrawFrameToDC(memory, place, frame)) {
            // GDI does not delete a bitmap that is still selected into a DC, so the old object
            // goes back first. The branch that keeps the bitmap does the same, since an image list
            // cannot take a selected bitmap either.
            SelectObject(memory, old);
            DeleteObject(thumbnail);
            thumbnail = nullptr;
        } else {
            SelectObject(memory, old);
        }
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        // The frame came from the project's reader, so it is released before the project itself
        // may be deleted below.
        frame->Release();
    }
    if (loadedHere)
        DeleteProjekt(project);
    return thumbnail;
}

// ---- the rows ------------------------------------------------------------------------------

CJYDVListBox::CJYDVListBox()
    : m_thumbnails(ImageList_Create(kDvThumbnailWidth, kDvThumbnailHeight, ILC_COLOR24 | ILC_MASK, 0, 1))
{
}

CJYDVListBox::~CJYDVListBox()
{
    // The index -1 removes all images at once.
    ImageList_Remove(m_thumbnails, -1);
    ImageList_Destroy(m_thumbnails);
    // Each entry was allocated in AddRow and holds one job reference; both are given back here for
    // the rows that were never deleted.
    while (!m_entries.IsEmpty()) {
        VideoListEntry* entry = m_entries.RemoveHead();
        entry->job->Release();
        delete entry;
    }
}

void CJYDVListBox::SetOwner(IZQUserInterfaceCallback* callback, CDVRecord* dialog)
{
    m_callback = callback;
    m_dialog = dialog;
}

// Turns a row number into its entry through the row's item data, which is a position in m_entries
// and not the entry's address. A negative row, a list box without a window, LB_ERR and an empty
// item data all give null.
const VideoListEntry* CJYDVListBox::EntryOfRow(int row)
{
    const DWORD_PTR node = row >= 0 && GetSafeHwnd() ? GetItemData(row) : DWORD_PTR(LB_ERR);
    if (node == DWORD_PTR(LB_ERR) || !node)
        return nullptr;
    return m_entries.GetAt(reinterpret_cast<POSITION>(node));
}

int CJYDVListBox::AddThumbnail(const char* fileName)
{
    HBITMAP thumbnail = MakeDvThumbnail(fileName ? fileName : "");
    if (!thumbnail)
        return -1;
    // The image list copies the bitmap, so the original is deleted whether or not the adding
    // worked; a failure comes back as -1, the same value that stands for no picture.
    const int image = ImageList_AddMasked(m_thumbnails, thumbnail, kDvThumbnailMask);
    DeleteObject(thumbnail);
    return image;
}

// Shared end of both ways to add a row. The job and the window are checked first, so a refused
// call leaves no row, entry or reference behind.
int CJYDVListBox::AddRow(const char* fileName, RecordItem* job, int image)
{
    if (!job || !GetSafeHwnd())
        return -1;
    // Only the directory is dropped and the extension stays: "C:\tapes\one.avi" becomes "one.avi".
    const std::string title = std::filesystem::path(fileName ? fileName : "").filename().string();
    const int row = AddString(title.c_str());
    if (row < 0)
        return -1;
    // This reference belongs to the entry. It is given back in VKeyToItem when the row is deleted,
    // or in the destructor.
    job->AddRef();
    const POSITION node = m_entries.AddTail(new VideoListEntry{image, row, job});
    // The node's address stays the same while rows above it are deleted and row numbers shift,
    // which makes it a lasting key for the row. AddTreeRow later copies it into the tree item.
    SetItemData(row, reinterpret_cast<DWORD_PTR>(node));
    SendMessage(LB_SETCARETINDEX, WPARAM(row));
    return row;
}

int CJYDVListBox::AddRecordingWithThumbnail(const char* fileName, RecordItem* job)
{
    // The picture is made before the row, so a file without one adds nothing. A null job skips the
    // costly loading of the file.
    const int image = job ? AddThumbnail(fileName) : -1;
    return image < 0 ? -1 : AddRow(fileName, job, image);
}

int CJYDVListBox::AddRecordingRow(const char* fileName, RecordItem* job) { return AddRow(fileName, job, -1); }

int CJYDVListBox::UpdateThumbnail(const char* fileName, RecordItem* job)
{
    POSITION p = m_entries.GetHeadPosition();
    VideoListEntry* entry = nullptr;
    // GetNext moves p on before the comparison, so the match is kept in entry and p already points
    // past it. A null job matches nothing, because AddRow does not store one.
    while (p && !entry)
        if (VideoListEntry* e = m_entries.GetNext(p); e->job == job)
            entry = e;
    const int image = entry ? AddThumbnail(fileName) : -1;
    if (image < 0)
        return -1;
    // The index of the former picture is just replaced. Images are not taken out of the list one
    // by one, as that would shift the indices held by the other entries.
    entry->image = image;
    SendMessage(LB_SETCARETINDEX, WPARAM(entry->row));
    return entry->row;
}

// Also called directly by the dialog for its delete button and for the tree list's delete request,
// with a row in place of the caret. The result is the same for success and refusal, so those
// callers compare EntryCount before and after.
int CJYDVListBox::VKeyToItem(UINT key, int caretRow)
{
    if (key == kDvlKeyDelete && m_callback) {
        POSITION at = m_entries.GetHeadPosition();
        while (at && m_entries.GetAt(at)->row != caretRow)
            m_entries.GetNext(at);
        // The value -2 tells a list box that the key is fully handled and that it should do
        // nothing more itself.
        if (!at)
            return -2;
        VideoListEntry* entry = m_entries.GetAt(at);
        // The row goes only with its job: a job the dialog keeps keeps its row.
        DvRemoveNotice notice{1, entry->job};
        // The callback runs while the entry still holds its reference, so the job stays valid
        // during the call. Nothing in the list has changed yet, and a failure can return at once.
        if (FAILED(m_callback->SetMode(DV_MODE_REMOVE_JOB, &notice, sizeof notice)))
            return -2;
        DeleteString(UINT(caretRow));
        // Closes the gap in the stored row numbers: with rows 0 to 3 and row 1 deleted, the
        // entries at 2 and 3 become 1 and 2. Without this, a later delete would look up the wrong
        // entry.
        for (POSITION p = m_entries.GetHeadPosition(); p;)
            if (VideoListEntry* later = m_entries.GetNext(p); later->row > caretRow)
                --later->row;
        entry->job->Release();
        delete entry;
        m_entries.RemoveAt(at);
    } else if (key == kDvlKeyDown && caretRow + 1 < GetCount()) {
        SendMessage(LB_SETCARETINDEX, WPARAM(caretRow + 1));
    } else if (key == kDvlKeyUp && caretRow > 0) {
        SendMessage(LB_SETCARETINDEX, WPARAM(caretRow - 1));
    }
    return -2;
}

void CJYDVListBox::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    // The picture starts at 18 and is 36 high, so it ends at 54 and leaves 3 pixels below, as many
    // as on its left. The tree list is given the same height.
    if (item)
        item->itemHeight = kDvRowHeight;
}

// Draws for the hidden list box and for the tree list alike, since OnTreeListEvent fills the same
// structure with its own DC and rectangle. The item number must be a list-box row.
void CJYDVListBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item || item->itemID == UINT(-1) || !item->hDC)
        return;
    const int row = int(item->itemID);
    const VideoListEntry* entry = EntryOfRow(row);
    if (!entry || !entry->job)
        return;
    CString title;
    GetText(row, title);
    const HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    ::SetBkColor(dc, RGB(255, 255, 255));
    ::SetTextColor(dc, RGB(0, 0, 0));
    // Text leaves the background as it is, so the row picture that the tree list draws behind its
    // items is not covered by boxes.
    SetBkMode(dc, TRANSPARENT);
    if (item->itemAction & ODA_DRAWENTIRE) {
        const double rate = m_dialog ? m_dialog->GetFrameRate() : 25.0;
        const std::pair<POINT, std::string> lines[] = {
            {kDvRowTitleAt, std::string(title.GetString()) + DvRecordStateText(*entry->job)},
            {kDvRowStartAt, DvRecordTimeLine("Start Time", entry->job->start, rate)},
            {kDvRowStopAt, DvRecordTimeLine("Stop Time", entry->job->end, rate)}};
        for (const auto& [at, text] : lines)
            TextOut(dc, r.left + at.x, r.top + at.y, text.c_str(), int(text.size()));
    }
    // A whole row shows its selection; a change of selection turns it.
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    // Inverting twice restores the row. A selected row is inverted after a full drawing or when it
    // gains the selection; an unselected one only on a change, to undo the earlier inversion, and
    // not after a fresh drawing.
    if (item->itemAction & (selected ? ODA_DRAWENTIRE | ODA_SELECT : ODA_SELECT))
        InvertRect(dc, &r);
    // Drawn after the inversion, so the picture keeps its true colours in a selected row.
    if (entry->image != -1)
        ImageList_Draw(m_thumbnails, entry->image, dc, r.left + kDvRowPictureAt.x, r.top + kDvRowPictureAt.y,
                       ILD_NORMAL);
}

// ---- the record list ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDVRecordList, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_DVL_DELETE, DeleteSelected)
    TEV_MSG_ENTRY(WM_COMMAND, BN_CLICKED, IDC_DVL_CLOSE, IDC_DVL_CLOSE, self->SendMessage(WM_SYSCOMMAND, SC_CLOSE))
    TEV_MSG_ENTRY(WM_VKEYTOITEM, 0, 0, 0, (*r_ = self->ListBox().VKeyToItem(LOWORD(wParam), HIWORD(wParam))))
END_MESSAGE_MAP()

CDVRecordList::CDVRecordList(CWnd* owner, IZQUserInterfaceCallback* callback)
    : CZQPako_BeautyDialog(IDD_DV_RECORD_LIST, owner), m_owner(owner), m_callback(callback)
{
    // The cast gives null when the owner is not the recording dialog; the rows are then timed at
    // 25 frames per second.
    m_listBox.SetOwner(callback, dynamic_cast<CDVRecord*>(owner));
}

// The destructor's body runs before the members are destroyed, so the tree list goes while the two
// row pictures it was given still exist.
CDVRecordList::~CDVRecordList() { DestroyTreeList(); }

BOOL CDVRecordList::Create() { return CZQPako_BeautyDialog::Create(IDD_DV_RECORD_LIST, m_owner); }

BOOL CDVRecordList::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    // Subclassed before the layout is loaded, because CreateTreeList takes its size and place from
    // this list box. Hiding it does not change its rectangle.
    m_listBox.SubclassDlgItem(IDC_DVL_LIST, this);
    // The rows are seen through the tree list the layout makes in the list box's place.
    m_listBox.ShowWindow(SW_HIDE);
    // Registered before LoadDialogLayout, so that OnSetupUnknownControl is already reachable when
    // the layout comes to the tree list's control.
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    auto* dialog = dynamic_cast<CDVRecord*>(m_owner);
    const char* layout = dialog && dialog->LayoutFile() == "CDVRecord_HDV.ini" ? "CHDVRecordList.ini"
                                                                               : "CDVRecordList.ini";
    if (LoadDialogLayout(layout, false))
        SetCaptionTexFont("IDC_STATIC_TITLE_CAPTION", "zqgui4_0_caption", true, true);
    return TRUE;
}

void CDVRecordList::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                          const RECT&, bool, HWND* window, int* id, CZQControlTemplateCacheEntry* file)
{
    // Other unknown controls are left alone, and a second call for this name does not make a
    // second tree list.
    if (name != kDvlTreeListName || m_treeList)
        return;
    CreateTreeList(file, templateName);
    // Hands the new window and its id back, so that the layout can treat it as the control it
    // asked for. If creation failed, both outputs stay untouched.
    if (m_treeList && window && id) {
        *window = m_treeList->GetSafeHwnd();
        *id = m_treeList->GetDlgCtrlID();
    }
}

void CDVRecordList::CreateTreeList(CZQControlTemplateCacheEntry* file, const std::string& templateName)
{
    CZQIniFileReader* reader = file ? file->GetIniReader() : nullptr;
    CZQ_DIB* rows = file ? file->GetNamedDib("dibStandard") : nullptr;
    CZQ_DIB* selectedRows = file ? file->GetNamedDib("dibPressed") : nullptr;
    // Without the template's settings and both pictures no tree list is made. The rest of the
    // class allows for that by testing m_treeList, and the list box goes on keeping the entries.
    if (!reader || !rows || !selectedRows)
        return;
    const char* section = templateName.c_str();
    const RECT none{};
    RECT placement{}, borders{}, items{}, vscroll{}, up{}, down{};
    for (auto [key, rect] :
         {std::pair{"placement", &placement}, std::pair{"borders", &borders}, std::pair{"treelist", &items},
          std::pair{"vscroll", &vscroll}, std::pair{"faderUp", &up}, std::pair{"faderDown", &down}})
        ReadIniRect(reader, section, key, rect, &none);

    // Used when there is no list box to measure; otherwise its screen rectangle replaces this and
    // is turned into the dialog's client coordinates.
    RECT list{0, 0, 100, 100};
    if (m_listBox.GetSafeHwnd()) {
        m_listBox.GetWindowRect(&list);
        ScreenToClient(&list);
    }
    const int width = list.right - list.left, height = list.bottom - list.top;
    // Both pictures are brought to the list box's size here, one for normal rows (slot 0) and one
    // for selected rows (slot 1). They are members because the tree list is given pointers to
    // their headers and bits.
    m_rowsPicture.CopyFromEx(*rows, &placement, &borders, width, height, 6, nullptr, 1);
    m_selectedRowsPicture.CopyFromEx(*selectedRows, &placement, &borders, width, height, 6, nullptr, 1);
    m_treeList = CreateZQTreeListCtrl(this, list, nullptr, nullptr, 0xFFFFFFFF, 0, 0, 0);
    if (!m_treeList)
        return;
    m_treeList->SetStyle(kDvlTreeListStyle);
    if (auto* v15 = dynamic_cast<CZQTreeListBaseV1_5*>(m_treeList))
        v15->SetExStyle(kDvlTreeListExStyle);
    m_treeList->SetNotifyTarget(int(WM_DVL_TREELIST_EVENT), this);
    m_treeList->SetBackgroundPicture(&m_rowsPicture.GetHeader()->bmiHeader, m_rowsPicture.GetBits(), 0);
    m_treeList->SetBackgroundPicture(&m_selectedRowsPicture.GetHeader()->bmiHeader, m_selectedRowsPicture.GetBits(), 1);

    // The template's parts sit in its placement; the list box is wider and taller by dx, dy.
    const int dx = width - (placement.right - placement.left), dy = height - (placement.bottom - placement.top);
    // Moves a rectangle from the template's coordinates to the dialog's: with the placement at 10
    // and the list box at 30, a part at 15 lands at 35.
    const auto placed = [&](RECT r) {
        OffsetRect(&r, list.left - placement.left, list.top - placement.top);
        return r;
    };
    // With a template 200 wide and a list box 260 wide, dx is 60: the scroll bar and arrows move
    // right by 60 and keep their width, while the item area grows by 60. Height works alike: the
    // scroll bar and items grow by dy, and only the down arrow moves.
    const std::pair<int, RECT> parts[] = {
        {TLA_VSCROLL, placed({vscroll.left + dx, vscroll.top, vscroll.right + dx, vscroll.bottom + dy})},
        {TLA_UP_ARROW, placed({up.left + dx, up.top, up.right + dx, up.bottom})},
        {TLA_DOWN_ARROW, placed({down.left + dx, down.top + dy, down.right + dx, down.bottom + dy})},
        {TLA_APPLY | TLA_ITEMS, placed({items.left, items.top, items.right + dx, items.bottom + dy})}};
    m_treeList->SetArea(TLA_FRAME, &list);
    for (const auto& [code, rect] : parts)
        m_treeList->SetArea(code, &rect);
    m_treeList->SetItemHeight(short(kDvRowHeight));
}

// May be called twice, on WM_DESTROY and again from the destructor; clearing the pointer makes the
// second call do nothing.
void CDVRecordList::DestroyTreeList()
{
    if (m_treeList)
        DestroyZQTreeListCtrl(m_treeList);
    m_treeList = nullptr;
}

LRESULT CDVRecordList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DVL_TREELIST_EVENT: return OnTreeListEvent(wParam, lParam);
    case WM_NOTIFY: {
        // The list box's own notes of its hidden rows are not the dialog's.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == IDC_DVL_LIST && (header->code == 0xFF98 || header->code == 0xFF99))
            return 0;
        break;
    }
    // A parent gets WM_DESTROY before its child windows are destroyed, so the tree list is taken
    // down here while its window still exists.
    case WM_DESTROY: DestroyTreeList(); break;
    default: break;
    }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

int CDVRecordList::RowOfTreeItem(HTLITEM item)
{
    if (!m_treeList || !item)
        return -1;
    // Tree item and row carry the same node as data, so a match holds even after deletions have
    // shifted the row numbers. The search is linear, once per drawn item.
    const DWORD_PTR data = m_treeList->GetItemData(item);
    for (int row = 0; row < m_listBox.GetCount(); ++row)
        if (m_listBox.GetItemData(row) == data)
            return row;
    return -1;
}

LRESULT CDVRecordList::OnTreeListEvent(WPARAM code, LPARAM record)
{
    if (code == TLN_DELETE_REQUEST) {
        const int row = RowOfTreeItem(m_treeList ? m_treeList->GetSelectedItem() : nullptr);
        // VKeyToItem does not report success, so the count is compared afterwards. With no
        // matching row nothing is deleted, the count stays equal and the request is refused.
        const int before = m_listBox.EntryCount();
        if (row >= 0)
            m_listBox.VKeyToItem(kDvlKeyDelete, row);
        // The tree item goes with its job, and stays when the job stays.
        if (auto* selection = reinterpret_cast<TLCDragInfo*>(record); selection && m_listBox.EntryCount() == before)
            selection->flags |= TLCDI_REFUSE_DELETE;
    } else if (code == TLN_DRAW_ITEM && record) {
        const auto* info = reinterpret_cast<const TLCDrawInfo*>(record);
        const int row = RowOfTreeItem(info->item);
        const bool selected = (info->kind & TLDI_SELECTED) != 0;
        // Builds the request a list box would send for a full drawing of this row, aimed at the
        // tree list's DC. A selected row is thus inverted exactly once in DrawItem.
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.CtlID = IDC_DVL_LIST;
        item.itemID = UINT(row);
        item.itemAction = ODA_DRAWENTIRE | (selected ? ODA_SELECT : 0);
        item.itemState = selected ? ODS_SELECTED : 0;
        item.hwndItem = m_listBox.GetSafeHwnd();
        item.hDC = info->dc;
        item.rcItem = info->rect;
        if (row >= 0)
            m_listBox.DrawItem(&item);
    }
    return 1;
}

int CDVRecordList::AddRecording(const char* fileName, RecordItem* job, int mode)
{
    // Updates an existing row and adds no tree item. Success is answered with 0, not with the row
    // number.
    if (mode == 2) {
        const int row = m_listBox.UpdateThumbnail(fileName, job);
        RedrawRows();
        return row >= 0 ? 0 : -1;
    }
    const int row = mode == 1 ? m_listBox.AddRecordingRow(fileName, job)
                              : m_listBox.AddRecordingWithThumbnail(fileName, job);
    // The tree item comes second because it copies the item data that AddRow has just set on the
    // row.
    if (row >= 0)
        AddTreeRow(row, fileName);
    return row;
}

void CDVRecordList::AddTreeRow(int row, const char* fileName)
{
    if (!m_treeList)
        return;
    HTLITEM item = m_treeList->InsertItem(fileName ? fileName : "", m_listBox.GetItemData(row), TLI_ROOT, TLI_LAST);
    if (!item)
        return;
    m_treeList->EnsureVisible(item);
    m_treeList->SelectItem(item);
    m_treeList->Invalidate(TRUE);
}

void CDVRecordList::RedrawRows()
{
    if (m_listBox.GetSafeHwnd())
        m_listBox.Invalidate(TRUE);
    if (m_treeList)
        m_treeList->Invalidate(TRUE);
}

// Here the dialog removes the tree item itself, after the job is gone. For the tree list's own
// delete request, OnTreeListEvent only allows or refuses it.
void CDVRecordList::DeleteSelected()
{
    HTLITEM item = m_treeList ? m_treeList->GetSelectedItem() : nullptr;
    const int row = RowOfTreeItem(item);
    if (row < 0)
        return;
    const int before = m_listBox.EntryCount();
    m_listBox.VKeyToItem(kDvlKeyDelete, row);
    if (m_listBox.EntryCount() == before)
        return;
    m_treeList->DeleteItem(item);
    m_treeList->Invalidate(TRUE);
}

// On a screen 1920 wide, an owner at 1500 with width 400 and a list 300 wide would end at 2200.
// The owner moves to 1920 - 400 - 300 = 1220 and the list starts at 1620.
void CDVRecordList::PlaceBeside(CWnd& owner)
{
    RECT dialog{}, list{};
    owner.GetWindowRect(&dialog);
    GetWindowRect(&list);
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    const int width = dialog.right - dialog.left, listWidth = list.right - list.left;
    // When the two do not fit next to each other at all, both windows stay where they are.
    if (width + listWidth > screen)
        return;
    if (dialog.left + width + listWidth > screen) {
        const int left = screen - width - listWidth;
        owner.MoveWindow(left, dialog.top, width, dialog.bottom - dialog.top);
        // Read again because the list is placed at the owner's right edge, which has just moved.
        owner.GetWindowRect(&dialog);
    }
    MoveWindow(dialog.right, dialog.top, listWidth, list.bottom - list.top);
}

// ---- the start and end time dialog --------------------------------------------------------

namespace {

// These numbers are tied to the ranges in the message map below. The range 8551 to 8553 holds one
// start radio and both end radios, so a click there refreshes both sides.
constexpr int IDC_DVT_START_ATN_RADIO = 8551, IDC_DVT_START_TC_RADIO = 8557, IDC_DVT_START_ATN = 8528,
              IDC_DVT_END_KIND = 8534, IDC_DVT_END_ATN_RADIO = 8552, IDC_DVT_END_TC_RADIO = 8553,
              IDC_DVT_END_ATN = 8535;
// The order is hours, minutes, seconds, frames and must match kFieldKinds index by index. The ids
// do not run in sequence, so they cannot be computed from the first one.
constexpr int kStartFields[4] = {8530, 8538, 8539, 8531};
constexpr int kEndFields[4] = {8536, 8550, 8555, 8537};
constexpr DvTimeField kFieldKinds[4] = {DvTimeField::Hours, DvTimeField::Minutes, DvTimeField::Seconds,
                                        DvTimeField::Frames};

} // namespace

BEGIN_MESSAGE_MAP(CDVRecordTime, CZQPako_BeautyDialog)
    TEV_MSG_ENTRY(WM_COMMAND, EN_CHANGE, 8528, 8531, self->OnStartChanged())
    TEV_MSG_ENTRY(WM_COMMAND, EN_CHANGE, 8538, 8539, self->OnStartChanged())
    TEV_MSG_ENTRY(WM_COMMAND, EN_CHANGE, 8535, 8537, self->OnEndChanged())
    TEV_MSG_ENTRY(WM_COMMAND, EN_CHANGE, 8550, 8550, self->OnEndChanged())
    TEV_MSG_ENTRY(WM_COMMAND, EN_CHANGE, 8555, 8555, self->OnEndChanged())
    ON_CONTROL(CBN_SELCHANGE, IDC_DVT_END_KIND, OnEndKindChanged)
    TEV_MSG_ENTRY(WM_COMMAND, BN_CLICKED, 8551, 8553,
                  (self->OnRadioChanged(), self->OnStartChanged(), self->OnEndChanged()))
    TEV_MSG_ENTRY(WM_COMMAND, BN_CLICKED, 8557, 8557, (self->OnRadioChanged(), self->OnStartChanged()))
END_MESSAGE_MAP()

CDVRecordTime::CDVRecordTime(CWnd* parent) : CZQPako_BeautyDialog(IDD_DV_RECORD_TIME, parent) {}

BOOL CDVRecordTime::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (LoadDialogLayout("CDVRecordTime.ini", false))
        SetCaptionTexFont("IDC_STATIC_TITLE_CAPTION", "zqgui4_0_caption", true, true);
    // Hours take one digit and the other time code fields two. Ten digits are enough for any
    // non-negative 32-bit track number.
    const std::pair<int, int> limits[] = {{8528, 10}, {8535, 10}, {8530, 1}, {8536, 1}, {8538, 2},
                                          {8550, 2},  {8539, 2},  {8555, 2}, {8531, 2}, {8537, 2}};
    for (const auto& [id, limit] : limits)
        if (CWnd* edit = GetDlgItem(id))
            edit->SendMessage(EM_LIMITTEXT, WPARAM(limit));
    SetDlgItemChecked(this, IDC_DVT_START_ATN_RADIO, true);
    SetDlgItemChecked(this, IDC_DVT_END_ATN_RADIO, true);
    // Keeps the change handlers quiet until both track numbers are in place. The two calls after
    // it then fill the time code fields once, from the track numbers, because the radios checked
    // above choose that direction.
    m_updating = true;
    SetDlgItemText(IDC_DVT_START_ATN, std::to_string(m_start).c_str());
    SetDlgItemText(IDC_DVT_END_ATN, std::to_string(m_end).c_str());
    m_updating = false;
    OnStartChanged();
    OnEndChanged();
    // Entry 0 takes the end as a point on the tape, entry 1 as a length after the start.
    if (CWnd* kind = GetDlgItem(IDC_DVT_END_KIND)) {
        for (const char* text : {"Punti di fine del registrazione", "Lunghezza del registrazione"})
            kind->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        kind->SendMessage(CB_SETCURSEL, 0);
    }
    OnEndKindChanged();
    OnRadioChanged();
    return TRUE;
}

int CDVRecordTime::Field(int id)
{
    CString text;
    GetDlgItemText(id, text);
    return LeadingNumber(text.GetString());
}

void CDVRecordTime::ShowField(int id, int64_t value)
{
    CString shown;
    GetDlgItemText(id, shown);
    const std::string text = std::to_string(value);
    // Setting an edit's text puts its caret back to the start and sends EN_CHANGE, so equal text
    // is not written again.
    if (text != shown.GetString()) {
        // The former value is restored instead of false, so a call made while the flag is already
        // set does not clear it too early.
        const bool updating = m_updating;
        m_updating = true;
        SetDlgItemText(id, text.c_str());
        m_updating = updating;
    }
}

// The four fields clamped as typed; the ATN of their time code.
int CDVRecordTime::ClampedTimecode(const int (&ids)[4], int (&values)[4])
{
    for (int i = 0; i < 4; ++i) {
        CString text;
        GetDlgItemText(ids[i], text);
        values[i] = ClampDvTimeField(kFieldKinds[i], text.GetString(), m_frameRate);
        // Compares numbers and not text: a typed "05" that is clamped to 5 stays "05" under the
        // user's caret, whereas ShowField alone would rewrite it as "5".
        if (LeadingNumber(text.GetString()) != values[i])
            ShowField(ids[i], values[i]);
    }
    return int(TimecodeToTicks(values[0], values[1], values[2], values[3], m_frameRate));
}

void CDVRecordTime::OnStartChanged()
{
    if (m_updating)
        return;
    // The checked radio decides which side is the source. The other side is only written, never
    // read, so the two cannot drive each other in a circle.
    if (IsDlgItemChecked(this, IDC_DVT_START_ATN_RADIO)) {
        m_start = Field(IDC_DVT_START_ATN);
        int tc[4] = {};
        // The conversion takes an unsigned value, so a negative start is shown as 0; m_start
        // itself keeps the negative number.
        TicksToTimecode(uint32_t(std::max(m_start, 0)), m_frameRate, &tc[0], &tc[1], &tc[2], &tc[3]);
        for (int i = 0; i < 4; ++i)
            ShowField(kStartFields[i], tc[i]);
        return;
    }
    int values[4] = {};
    const int ticks = ClampedTimecode(kStartFields, values);
    if (ticks != m_start) {
        m_start = ticks;
        ShowField(IDC_DVT_START_ATN, m_start);
    }
}

void CDVRecordTime::OnEndChanged()
{
    if (m_updating)
        return;
    CWnd* kind = GetDlgItem(IDC_DVT_END_KIND);
    // No selection gives -1 and a missing combo box is tested first, so both cases count as a
    // point on the tape.
    if (kind && kind->SendMessage(CB_GETCURSEL) == 1)
        EndAsLength();
    else
        EndAsPosition();
}

void CDVRecordTime::EndAsPosition()
{
    // If the time code fields still show a length, they must not be read as a point. With start
    // 1000 and end 1500 they show 500, which would become the new end; the track number field
    // still holds 1500 and refills them.
    if (IsDlgItemChecked(this, IDC_DVT_END_ATN_RADIO) || m_endShowsLength) {
        m_end = Field(IDC_DVT_END_ATN);
        int tc[4] = {};
        TicksToTimecode(uint32_t(std::max(m_end, 0)), m_frameRate, &tc[0], &tc[1], &tc[2], &tc[3]);
        for (int i = 0; i < 4; ++i)
            ShowField(kEndFields[i], tc[i]);
    } else {
        int values[4] = {};
        const int ticks = ClampedTimecode(kEndFields, values);
        if (ticks != m_end) {
            m_end = ticks;
            ShowField(IDC_DVT_END_ATN, m_end);
        }
    }
    m_endShowsLength = false;
}

void CDVRecordTime::EndAsLength()
{
    // The first call after a switch turns the known end into a length; later calls read the fields
    // as typed and add them to the start. For a start of 1000 and a length of 500 the end becomes
    // 1500.
    if (m_endShowsLength) {
        // The length is taken as typed: a field out of range makes the end fall before the start.
        const int64_t length = TimecodeToTicks(Field(kEndFields[0]), Field(kEndFields[1]), Field(kEndFields[2]),
                                               Field(kEndFields[3]), m_frameRate);
        const int32_t end = int32_t(m_start + length);
        if (end != m_end) {
            m_end = end;
            ShowField(IDC_DVT_END_ATN, m_end);
        }
    } else {
        m_start = Field(IDC_DVT_START_ATN);
        m_end = Field(IDC_DVT_END_ATN);
        int tc[4] = {};
        // An end at or before the start leaves the zeros, since the unsigned difference would
        // otherwise wrap to a huge length.
        if (m_start < m_end)
            TicksToTimecode(uint32_t(m_end - m_start), m_frameRate, &tc[0], &tc[1], &tc[2], &tc[3]);
        for (int i = 0; i < 4; ++i)
            ShowField(kEndFields[i], tc[i]);
    }
    // Set only after the fields hold the length. ShowField suppresses the change messages, so no
    // handler runs in between with the old value.
    m_endShowsLength = true;
}

void CDVRecordTime::OnEndKindChanged()
{
    CWnd* kind = GetDlgItem(IDC_DVT_END_KIND);
    const bool length = kind && kind->SendMessage(CB_GETCURSEL) == 1;
    EnableDlgItems(this, {IDC_DVT_END_ATN_RADIO, IDC_DVT_END_TC_RADIO}, !length);
    // A length is typed only as a time code, so its four fields open whatever the end radios say,
    // and the end's track number becomes a display of the result.
    if (length) {
        EnableDlgItems(this, {IDC_DVT_END_ATN}, false);
        EnableDlgItems(this, {kEndFields[0], kEndFields[1], kEndFields[2], kEndFields[3]}, true);
    } else {
        OnRadioChanged();
    }
    // Converts the shown end to the new meaning at once, without waiting for the next key.
    OnEndChanged();
}

void CDVRecordTime::OnRadioChanged()
{
    const bool startAtn = IsDlgItemChecked(this, IDC_DVT_START_ATN_RADIO);
    EnableDlgItems(this, {IDC_DVT_START_ATN}, startAtn);
    EnableDlgItems(this, {kStartFields[0], kStartFields[1], kStartFields[2], kStartFields[3]}, !startAtn);
    CWnd* kind = GetDlgItem(IDC_DVT_END_KIND);
    // With a length chosen, OnEndKindChanged has already set the end fields; going on would let
    // the disabled end radios lock them again.
    if (kind && kind->SendMessage(CB_GETCURSEL) == 1)
        return;
    const bool endAtn = IsDlgItemChecked(this, IDC_DVT_END_ATN_RADIO);
    EnableDlgItems(this, {IDC_DVT_END_ATN}, endAtn);
    EnableDlgItems(this, {kEndFields[0], kEndFields[1], kEndFields[2], kEndFields[3]}, !endAtn);
}

void CDVRecordTime::OnOK()
{
    // Equal values are refused too, as the recording would be empty. The dialog then stays open
    // with the typed values, and the caller reads start and end only after IDOK.
    if (m_start < m_end) {
        EndDialog(IDOK);
        return;
    }
    ShowMessageId(DV_MSG_END_BEFORE_START, MB_OK);
}
