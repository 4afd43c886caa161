/*
 * Shows the pictures and videos of a project's first track as a grid of items in a tree-list
 * control and takes selection, drag moves and delete requests from that grid back to the project.
 * An item that stands for an object owns a heap record of what it shows; SyncItems compares these
 * records with the track and changes the control where they differ. Drawing a video item looks in
 * the frame cache and, on a miss, queues a request whose callback notes the arrival in a list
 * shared with the window. A posted message then brings the window to redraw the items concerned.
 * OnInitDialog has to make the control first, and on destruction the list is detached before the
 * records and the control go.
 */
#include "views/windows/FotoOverView.h"
#include "views/windows/RectSize.h"
#include "views/windows/ViewContextMenus.h"

#include "views/ObjectDrawing.h"
#include "views/DropPositions.h"
#include "views/ViewModes.h"

#include "core/MainFrameServices.h"
#include "mainframe/ExternalPrograms.h"
#include "core/ResourceString.h"
#include "core/TextFormat.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/controls/Fader.h"
#include "import/ImportInterfaces.h"
#include "listeners/ViewServices.h"
#include "model/ExplorerServices.h"
#include "model/ObjectNumbers.h"
#include "model/TrackObjects.h"
#include "model/records/ModelRecords.h"
#include "pictures/DibToolkit.h"
#include "pictures/PaintVideo.h"
#include "platform/mfc/DC.h"
#include "platform/user/ComboBox.h"
#include "video/SourceFrames.h"
#include "video/VideoEffects.h"
#include "video/VideoOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Third flag word of an object that the overview leaves out.
constexpr uint32_t PLE3_NOT_IN_OVERVIEW = 0x40000000;
constexpr DWORD kOverviewStyle = 0x881147;
constexpr DWORD kOverviewFlagWord = 0x100000;
constexpr DWORD kOverviewExStyle = 0x20400;
// The zoom combo box's entries "50%" to "175%": levels base - 2 to base + 3.
constexpr UINT kZoomStepTexts[] = {3486, 3496, 3487, 3497, 3488, 3498};
// Index of the entry that stands for the base level. A chosen index becomes level base - 2 +
// index, so with a base of 4 the first entry gives 2 and the last gives 7. A text added ahead of
// this entry would need this number raised as well.
constexpr int kZoomStepAtBase = 2;

// The explorer's tab of pictures, shown with a photo on the output.
constexpr int kPictureExplorerTab = 1394;

// The object's drawing-state word and its bit for the item under the pointer.
constexpr int kObjectDrawStateWord = 2;
constexpr int32_t kObjectHovered = 2;

// A null project gives a null track, so callers can pass GetProject() straight in and test the
// result alone.
SampleInfo* FirstTrack(ProjektInfo* project)
{
    return project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
}

// An object without material counts as having no flags, so it fails the video and picture tests in
// Shown and DrawThumbnail without a null check there.
uint32_t MediaFlagsOf(const PlayListEntry* object) { return object->ple_SI ? object->ple_SI->si_MediaFlags : 0; }

// Arial of 8 points on the screen.
LOGFONT OverviewFont()
{
    LOGFONT font{};
    HDC screen = ::GetDC(nullptr);
    // Adding 36, half of 72, rounds to the nearest pixel: at 96 dpi (768 + 36) / 72 gives 11,
    // where plain division would give 10. The minus sign makes Windows take the value as character
    // height, not cell height.
    font.lfHeight = -((8 * ::GetDeviceCaps(screen, LOGPIXELSY) + 36) / 72);
    ::ReleaseDC(nullptr, screen);
    std::snprintf(font.lfFaceName, sizeof(font.lfFaceName), "%s", "Arial");
    return font;
}

// The object's effects on a copy of a cached frame, drawn under the
// video-draw mutex; the cache's frame stays as it was read.
void DrawFrameWithEffects(CDC* dc, const RECT& thumbnail, IZQVideoFrame* frame, PlayListEntry* object,
                          SampleInfo* track)
{
    const BITMAPINFOHEADER* format = frame->GetFormat();
    const BYTE* bits = frame->GetBits();
    const int32_t size = format ? DibImageBytes(format) : 0;
    // A missing format has already set size to 0, so this one test covers that case, an absent
    // buffer and a size that can't be copied. Nothing is drawn then.
    if (!bits || size <= 0)
        return;
    // The effects get writable pointers to header and pixels, so both are copied; working on the
    // frame's own bits would apply the effects again at the next draw from the cache.
    BITMAPINFOHEADER header = *format;
    std::vector<BYTE> copy(bits, bits + size);
    const RECT picture = frame->GetRect();
    std::lock_guard hold(VideoDrawMutex());
    // The effect routine takes 24-bit pixels, so a frame of another depth is painted as it was
    // read. The lock above stays held through PaintVideo.
    if (header.biBitCount == 24)
        DoVideoFX24(&header, copy.data(), nullptr, nullptr, nullptr, object, track, object->ple_StartZeit, 0,
                    CEffFlags(), 0, 0);
    PaintVideo(dc->GetSafeHdc(), thumbnail, &header, copy.data(), &picture);
}

} // namespace

// ---- item records --------------------------------------------------------------------------------

bool _tOverviewItemData::operator==(const _tOverviewItemData& o) const
{
    // The object's address counts too, so the records of two objects with the same name, source
    // and times still differ.
    return object == o.object && std::strcmp(name, o.name) == 0 && startSample == o.startSample && source == o.source &&
           mediaFlags == o.mediaFlags && start == o.start && end == o.end;
}

namespace {

// strncmp(a, b, n) == 0, inline: it runs for every item before every paint.
bool SameText(const char* a, const char* b, size_t n)
{
    // Ends at the first difference, at a terminator both texts share, or after n characters, which
    // count as equal: "abcd" and "abce" match for n = 3. Nothing past a shared terminator is read.
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
        if (!a[i])
            return true;
    }
    return true;
}

// The sync's per-object steps live here, where its walk inlines them: the
// program's functions of the same tests (below) are calls it would make.

// The first node after the last is the list's tail sentinel, whose own
// successor is null.
inline void PrefetchAhead(const PlayListEntry* object)
{
    // With A and B in the list, the call for B stops here, as its successor is the sentinel. The
    // call for A goes on: its successor B is a real object, so the cast to PlayListEntry further
    // down holds.
    const ListNode* next = static_cast<const ListNode*>(object)->succ;
    if (!next || !next->succ)
        return;
    // The field addresses in the later node are worked out from the distances within this object.
    // Reading the later node itself would cause the very wait that the prefetch is there to avoid.
    const char* here = reinterpret_cast<const char*>(object);
    const char* later = reinterpret_cast<const char*>(next->succ);
    __builtin_prefetch(later);
    __builtin_prefetch(later + (reinterpret_cast<const char*>(object->ple_Name) - here));
    __builtin_prefetch(later + (reinterpret_cast<const char*>(&object->ple_Flags2) - here));
    if (const SampleInfo* material = static_cast<const PlayListEntry*>(next)->ple_SI)
        __builtin_prefetch(&material->si_MediaFlags);
}

// The fields tested here must be the ones MakeOverviewItemData fills. One missing here would let a
// change go unnoticed; one tested here but not filled there could differ for good, and SyncItems
// would then rewrite the item's text before every paint.
inline bool Shows(const _tOverviewItemData& d, const PlayListEntry* object)
{
    // The record holds the name's first 29 bytes: equal up to there is equal.
    return d.object == object && d.startSample == object->ple_StartSample && d.source == object->ple_PI &&
           d.mediaFlags == MediaFlagsOf(object) && d.start == object->ple_StartZeit && d.end == object->ple_EndZeit &&
           SameText(d.name, object->ple_Name, sizeof(d.name) - 1);
}

// An object needs video or picture material and must be free of three marks: parked, effect, and
// left out of the overview. Material flagged both video and effect is therefore not shown.
inline bool Shown(const PlayListEntry* object)
{
    if (!object || (object->ple_Flags2 & PLE2_PARKED))
        return false;
    const uint32_t media = MediaFlagsOf(object);
    if (!(media & (MF_VIDEO | MF_PICTURE)) || (media & MF_EFFECT))
        return false;
    return (object->ple_Flags3 & PLE3_NOT_IN_OVERVIEW) == 0;
}

} // namespace

bool ShowsObject(const _tOverviewItemData& d, const PlayListEntry* object) { return Shows(d, object); }

// The record borrows the object and source pointers and owns neither. A null object gives the
// default record.
_tOverviewItemData MakeOverviewItemData(PlayListEntry* object)
{
    _tOverviewItemData data;
    if (!object)
        return data;
    data.object = object;
    // The copy is limited to the record's field, so a longer name is cut. Shows compares up to
    // sizeof(name) - 1 characters for that reason; comparing the full name would make every long
    // name look changed.
    StrCopySafe(data.name, object->ple_Name, sizeof(data.name));
    data.startSample = object->ple_StartSample;
    data.source = object->ple_PI;
    data.mediaFlags = MediaFlagsOf(object);
    data.start = object->ple_StartZeit;
    data.end = object->ple_EndZeit;
    return data;
}

bool IsShownInOverview(const PlayListEntry* object) { return Shown(object); }

// DrawThumbnail asks for a frame with this time and OnFramesArrived looks for objects by it with
// an exact comparison. Both must go through this function, or an arrived frame would find no item
// to redraw.
int64_t OverviewFrameTime(const PlayListEntry* object)
{
    return SamplesToMilliSecondsForGetVideoFrame(object, CalcLocalPosition(object, object->ple_StartZeit));
}

// ---- frame arrivals ----------------------------------------------------------------------------

bool OverviewFrameArrivals::Add(ProjektInfo* source, int64_t time)
{
    std::lock_guard hold(m_lock);
    if (!m_window)
        return false;
    // One message stands for everything that gathers until it is handled: if three frames arrive
    // before the window gets to it, one message is posted and Take returns all three. PostMessage
    // doesn't wait for the window's thread, so it can be called with the lock held.
    const bool first = m_arrived.empty();
    m_arrived.emplace_back(source, time);
    if (first)
        ::PostMessage(m_window, WM_FOV_FRAMES_ARRIVED, 0, 0);
    return true;
}

std::vector<std::pair<ProjektInfo*, int64_t>> OverviewFrameArrivals::Take()
{
    std::lock_guard hold(m_lock);
    // Leaves the list empty, which is what makes the next Add post a message again.
    return std::exchange(m_arrived, {});
}

// Add tests the window under the same lock, so once this returns no further message is posted to
// the window. A second call changes nothing.
void OverviewFrameArrivals::Detach()
{
    std::lock_guard hold(m_lock);
    m_window = nullptr;
    m_arrived.clear();
}

bool OverviewFrameArrivals::IsAttached() const
{
    std::lock_guard hold(m_lock);
    return m_window != nullptr;
}

// The callback shares ownership of the arrival list, so the list outlives the window for as long
// as a request still holds the callback.
CThreadeGetFrameDrawItemCB::CThreadeGetFrameDrawItemCB(ProjektInfo* project,
                                                       std::shared_ptr<OverviewFrameArrivals> arrivals)
    : m_project(project), m_arrivals(std::move(arrivals))
{
}

void CThreadeGetFrameDrawItemCB::FrameReady(ProjektInfo* source, int64_t mediaTime, IZQVideoFrame* frame)
{
    OnFrame(source, mediaTime, frame);
}

// Notes the source and time and keeps no hold on the frame. A detached list refuses the entry,
// which comes back as E_INVALIDARG, the same code as for a missing project, source or list.
HRESULT CThreadeGetFrameDrawItemCB::OnFrame(ProjektInfo* source, int64_t mediaTime, IZQVideoFrame* frame)
{
    if (!frame)
        return E_POINTER;
    if (!m_project || !source || !m_arrivals)
        return E_INVALIDARG;
    // The frame stays in the cache; the window's thread draws it from there.
    return m_arrivals->Add(source, mediaTime) ? S_OK : E_INVALIDARG;
}

// ---- the window --------------------------------------------------------------------------------

CFotoOverViewBase::CFotoOverViewBase(UINT templateId, CWnd* parent, ProjektInfo* project)
    : CZQPako_BeautyDialog(templateId, parent), m_project(project)
{
}

// Requests still waiting may keep the arrival list alive after this object, so it must lose the
// window handle here if WM_DESTROY hasn't done that already. The list is null if OnInitDialog was
// never reached.
CFotoOverViewBase::~CFotoOverViewBase()
{
    if (m_arrivals)
        m_arrivals->Detach();
}

BOOL CFotoOverViewBase::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (HWND combo = ::GetDlgItem(m_hWnd, static_cast<int>(IDC_FOV_ZOOM_COMBO))) {
        for (UINT id : kZoomStepTexts)
            ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadStringChecked(id).c_str()));
        ::SendMessage(combo, CB_SETCURSEL, kZoomStepAtBase, 0);
    }
    LoadSkin();
    // Needs the window handle, which exists by now, and must come before the first drawing:
    // DrawThumbnail makes no request without this list.
    m_arrivals = std::make_shared<OverviewFrameArrivals>(m_hWnd);
    const RECT start{0, 0, 100, 100};
    CZQTreeListBase* made = CreateZQTreeListCtrl(this, start, nullptr, nullptr, 0xFFFFFFFF, 0, 0, 0);
    // A control without the needed interface is given back at once. The dialog then stays open
    // without a list, which is why the methods that can run in that state test m_control first.
    m_control = dynamic_cast<CZQTreeListBaseV1_16*>(made);
    if (!m_control) {
        if (made)
            DestroyZQTreeListCtrl(made);
        return TRUE;
    }
    m_control->SetStyle(kOverviewStyle);
    m_control->SetScrollerOptions(0, 0, kOverviewFlagWord, 0);
    // The background covers what it is given and keeps still under whole-row
    // scrolls (a plain fill, the storyboard's grid at the cell pitch).
    m_control->SetExStyle(dynamic_cast<CZQTreeListBaseV1_17*>(made) ? kOverviewExStyle | TLXS_OWNER_BACKGROUND_COVERS
                                                                    : kOverviewExStyle);
    m_control->SetTextColor(m_textColour);
    m_control->SetBkColor(m_backgroundColour);
    m_control->SetViewMode(TLVM_ICONS);
    TLCLook look;
    look.mask = TLLK_DROP_MARKER;
    look.dropMarker = DestinationMarkerColour();
    m_control->SetLook(&look);
    // Sets the areas and the item size, so it comes before Refresh, which inserts items and may
    // scroll to one.
    Layout();
    const LOGFONT font = OverviewFont();
    m_control->SetFontIndirect(&font);
    // From here the control reports to WindowProc with this message, the event code in wParam and
    // the event's record in lParam, and OnTreeListEvent answers.
    m_control->SetNotifyTarget(static_cast<int>(WM_FOV_TREELIST_EVENT), this);
    DeleteAllItems();
    Refresh(4);
    return TRUE;
}

LRESULT CFotoOverViewBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        // The base class deals with the resize first; Layout then measures the window and its
        // content control as they are left.
        const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
        Layout();
        return result;
    }
    // Done ahead of the base class. Windows sends WM_DESTROY to a parent before its children are
    // destroyed, so the control can still hand out its items' records.
    case WM_DESTROY: OnDestroyWindow(); break;
    case WM_MOUSEWHEEL:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        // A click beside the list leaves the keys with the list.
        const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
        if (m_control)
            m_control->SetFocus();
        return result;
    }
    case WM_FOV_TREELIST_EVENT: return OnTreeListEvent(static_cast<int>(wParam), lParam);
    case WM_FOV_FRAMES_ARRIVED: OnFramesArrived(); return 0;
    case WM_ACTIVATE:
        // Pictures changed by their editor outside come back in.
        if (LOWORD(wParam) != WA_INACTIVE) {
            CheckExternallyEditedFiles();
            if (m_control)
                m_control->Invalidate(TRUE);
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_FOV_ZOOM_COMBO && HIWORD(wParam) == CBN_SELCHANGE) {
            // CB_GETCURSEL gives -1 when nothing is selected, hence the test below. SetZoomLevel
            // itself turns down a level outside its range, so the sum needs no check here, and
            // false leaves the fader alone.
            const auto step = static_cast<int>(::SendMessage(reinterpret_cast<HWND>(lParam), CB_GETCURSEL, 0, 0));
            if (step >= 0)
                SetZoomLevel(m_zoom.base - kZoomStepAtBase + step, false);
            return 0;
        }
        break;
    default: break;
    }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

void CFotoOverViewBase::OnDestroyWindow()
{
    // Frames still queued for this window now find it detached.
    if (m_arrivals)
        m_arrivals->Detach();
    // The records are reached through the control's items, so they are freed before the control is
    // destroyed; the other way round they would leak. The null pointer afterwards makes later
    // calls such as Layout or Refresh return at once.
    m_asked.clear();
    DeleteAllItems();
    if (m_control) {
        DestroyZQTreeListCtrl(m_control);
        m_control = nullptr;
    }
}

void CFotoOverViewBase::Layout()
{
    if (!m_control)
        return;
    // The list covers the dialog's content control, converted from screen to client coordinates,
    // or the whole client area if there is no such control.
    RECT place{};
    if (CWnd* content = GetDlgItem(static_cast<int>(IDC_FOV_CONTENT))) {
        content->GetWindowRect(&place);
        ScreenToClient(&place);
    } else {
        GetClientRect(&place);
    }
    m_control->MoveWindow(&place, TRUE);
    // Counted from the list's own corner, not the dialog's. It has to be set before
    // ComputeItemSize, which fits the item width to it.
    m_itemArea = RECT{0, 0, Width(place), Height(place)};
    m_control->SetArea(TLA_FRAME, &m_itemArea);
    m_control->SetArea(TLA_ITEMS, &m_itemArea);
    CalcBaseItemSize();
    ComputeItemSize();
    // The cell is one pixel larger each way than the picture: an item of 100 by 80 gets a cell of
    // 101 by 81.
    m_control->SetItemSizeBySize(SIZE{m_itemSize.cx + 1, m_itemSize.cy + 1});
    m_control->SetIconSize(1, m_itemSize.cx, m_itemSize.cy);
}

// Zoom scales the base size, AdjustItemSize corrects it, and last the width alone is fitted to the
// columns of the item area. The fit is left out without a control or with no height.
void CFotoOverViewBase::ComputeItemSize()
{
    const SIZE scaled = ScaleBaseItemSize(m_baseItemSize, m_zoom);
    SIZE size = AdjustItemSize(scaled.cx, scaled.cy);
    if (m_control && size.cy > 0)
        size.cx = FitItemWidthToColumns(size.cx, Width(m_itemArea));
    m_itemSize = size;
}

void CFotoOverViewBase::SetZoomLevel(int level, bool updateFader)
{
    // Accepts levels from 1 to highest. An unchanged level returns early too, which spares a
    // rebuild and ends the matter if setting the fader leads back here with the same level.
    if (level == m_zoom.level || level <= 0 || level > m_zoom.highest)
        return;
    m_zoom.level = level;
    // The level is stored even without a control. With one, the items are removed, the new size is
    // set and the items are made again; their selection survives because InsertItem reads it from
    // the objects.
    if (m_control) {
        DeleteAllItems();
        Layout();
        Refresh(0);
    }
    if (updateFader)
        if (CWnd* fader = GetDlgItem(static_cast<int>(IDC_ZOOM_ARRANGEMENT)))
            fader->SendMessage(TBM_SETPOS, TRUE, level);
}

// ---- items ---------------------------------------------------------------------------------------

HTLITEM CFotoOverViewBase::InsertItem(PlayListEntry* object, int position)
{
    if (!m_control || !object)
        return nullptr;
    // Position is the zero-based place of the new item: 0 puts it first, 3 after the third item.
    // If the walk runs out of items the new one goes last.
    HTLITEM after = TLI_FIRST;
    if (position > 0) {
        after = m_control->GetChildItem(TLI_ROOT);
        for (int k = 1; after && k < position; ++k)
            after = m_control->GetNextItem(after, TLGN_NEXT);
        if (!after)
            after = TLI_LAST;
    }
    // The item owns this record through its data value, which the control sees as a plain number.
    // It is freed in DeleteAllItems, at the end of SyncItems, or here if the insertion fails; code
    // that removes an item by another route has to free it too.
    auto* data = new _tOverviewItemData(MakeOverviewItemData(object));
    const DWORD state = kOverviewItemState | ((object->ple_Flags & PLE_SELECTED) ? TLIS_SELECTED : 0);
    HTLITEM item = m_control->InsertItemWithState(object->ple_Name, reinterpret_cast<DWORD_PTR>(data), state, TLI_ROOT,
                                                  after);
    if (!item)
        delete data;
    return item;
}

void CFotoOverViewBase::DeleteAllItems()
{
    if (!m_control)
        return;
    // The records go first, while the items can still be walked. Hint items hold null, which
    // delete accepts.
    for (HTLITEM item = m_control->GetChildItem(TLI_ROOT); item; item = m_control->GetNextItem(item, TLGN_NEXT))
        delete ItemDataOf(item);
    m_control->DeleteAllItems();
}

// No control, no item and a hint item without a record all give null, so one test by the caller
// covers the three.
_tOverviewItemData* CFotoOverViewBase::ItemDataOf(HTLITEM item)
{
    return m_control && item ? reinterpret_cast<_tOverviewItemData*>(m_control->GetItemData(item)) : nullptr;
}

PlayListEntry* CFotoOverViewBase::ObjectOfItem(HTLITEM item)
{
    _tOverviewItemData* data = ItemDataOf(item);
    return data ? data->object : nullptr;
}

bool CFotoOverViewBase::IsHintItem(HTLITEM item) { return item && !ItemDataOf(item); }

// Adds items without removing old ones, so a list that isn't empty must go through DeleteAllItems
// first or its objects appear twice. Bit 2 scrolls to the remembered first visible item, or to the
// first selected one if there is none; bit 4 brings the first selected item into view.
void CFotoOverViewBase::Refresh(int flags)
{
    SampleInfo* track = FirstTrack(GetProject());
    if (!m_control || !track)
        return;
    HTLITEM remembered = nullptr;
    // shown counts items, index counts all objects of the track. With A, a hidden B and C, C has
    // shown 1 and index 2; InsertItem then finds a single item, runs past it and appends C, so the
    // order still holds.
    int shown = 0, index = 0;
    for (PlayListEntry* object : ObjectsOf(track)) {
        if (IsShownInOverview(object)) {
            HTLITEM item = InsertItem(object, index);
            if (shown++ == m_firstVisibleIndex)
                remembered = item;
        }
        ++index;
    }
    HTLITEM firstSelected = m_control->GetNextItem(nullptr, TLGN_FIRSTSELECTED);
    if (flags & 2) {
        if (HTLITEM first = remembered ? remembered : firstSelected)
            m_control->ScrollToItem(first);
    }
    if ((flags & 4) && firstSelected)
        m_control->EnsureVisible(firstSelected);
    m_control->Invalidate(TRUE);
}

// Walks the track and the items side by side and gives each item the next shown object. If B
// leaves A, B, C, the second item is rewritten to show C and the third is removed at the end;
// items are not searched for or moved.
void CFotoOverViewBase::SyncItems(bool dropHints)
{
    if (!m_control)
        return;
    SampleInfo* track = FirstTrack(GetProject());
    // Runs before every paint over every item, so it reads the items' nodes
    // itself: a handle from the control is a real item, and so is each
    // sibling after it. Every change still goes through the control.
    _tOverviewItemData* data = nullptr;
    // Finds the next item with a record from the given one on and leaves that record in data, so
    // data belongs to the item returned and means nothing when the result is null. Hint items are
    // passed over, or deleted if dropHints is set.
    auto itemWithDataFrom = [&](HTLITEM item) {
        while (item && !(data = reinterpret_cast<_tOverviewItemData*>(item->data))) {
            // Read before the deletion, after which the item's links are gone.
            HTLITEM next = item->NextSibling();
            if (dropHints)
                m_control->DeleteItem(item);
            item = next;
        }
        return item;
    };
    HTLITEM item = itemWithDataFrom(m_control->GetChildItem(TLI_ROOT));
    if (track) {
        for (PlayListEntry* object : ObjectsOf(track)) {
            // The walk waits on memory: the lines it reads of the object
            // after next, and the next one's material record, are asked for
            // while this one is compared.
            PrefetchAhead(object);
            if (!Shown(object))
                continue;
            if (!item) {
                // The items have run out, so this object and the later shown ones are appended in
                // track order.
                InsertItem(object, m_control->GetCount());
                continue;
            }
            // Compared in place, copied only when it differs.
            if (!Shows(*data, object)) {
                *data = MakeOverviewItemData(object);
                // The control keeps its own text, so the new record alone would not change it.
                m_control->SetItemText(item, object->ple_Name);
            }
            // Only real changes: every change repaints, and a paint syncs again.
            const bool selected = (object->ple_Flags & PLE_SELECTED) != 0;
            if (selected != ((item->state & TLIS_SELECTED) != 0))
                m_control->ModifyItemState(item, selected ? TLIS_SELECTED : 0, selected ? 0 : TLIS_SELECTED);
            item = itemWithDataFrom(item->NextSibling());
        }
    }
    // Items left over have no object any more. The lambda sets data afresh for the following item,
    // so each round frees the record of the item it deletes.
    while (item) {
        HTLITEM next = item->NextSibling();
        delete data;
        m_control->DeleteItem(item);
        item = itemWithDataFrom(next);
    }
}

int CFotoOverViewBase::ApplySelectionToProject()
{
    ProjektInfo* project = GetProject();
    if (!m_control || !project)
        return 0;
    // Clears all tracks, not just the one shown, so that afterwards exactly the objects of the
    // selected items are selected in the project.
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track))
            object->ple_Flags &= ~PLE_SELECTED;
    int count = 0;
    for (HTLITEM item = m_control->GetNextItem(nullptr, TLGN_FIRSTSELECTED); item;
         item = m_control->GetNextSelectedItem(item)) {
        if (PlayListEntry* object = ObjectOfItem(item)) {
            if (count == 0)
                SetCurrentObject(project, object, false);
            object->ple_Flags |= PLE_SELECTED;
        }
        ++count;
    }
    return count;
}

void CFotoOverViewBase::MoveDroppedObjects(LPARAM record)
{
    // One moved item comes as a notification record, several as the drag's
    // snapshot; the control has put them before the target already.
    std::vector<HTLITEM> dropped;
    // The size field is read through TLCDragInfo for both kinds of record, so the test relies on a
    // notification record holding a different value there. A null item array leaves the list
    // empty, and the method returns below.
    if (reinterpret_cast<const TLCDragInfo*>(record)->size == TLCDragInfo{}.size) {
        const auto* drag = reinterpret_cast<const TLCDragInfo*>(record);
        dropped.assign(drag->items, drag->items + (drag->items ? drag->count : 0));
    } else {
        const auto* info = reinterpret_cast<const TLCNotifyInfo*>(record);
        dropped.assign(info->items, info->items + (info->items ? info->count : 0));
    }
    ProjektInfo* project = GetProject();
    SampleInfo* track = FirstTrack(project);
    if (dropped.empty() || !track)
        return;
    // The insertion point: the object of the item after the last dropped one; none is the track's end.
    HTLITEM after = m_control->GetNextItem(dropped.back(), TLGN_NEXT);
    // Other dropped items can follow the last one in the list. With the items now A, B, D, C and
    // the drop listed as D, B, the walk starts after B, passes D and stops at C.
    while (after && std::find(dropped.begin(), dropped.end(), after) != dropped.end())
        after = m_control->GetNextItem(after, TLGN_NEXT);
    PlayListEntry* before = after ? ObjectOfItem(after) : nullptr;
    for (PlayListEntry* object : ObjectsOf(track))
        object->ple_Flags &= ~PLE_SELECTED;
    bool moving = false;
    // The project's selection flags tell the cut what to take. Hint items have no object, and the
    // target must stay in the track because the paste is placed by it.
    for (HTLITEM item : dropped)
        if (PlayListEntry* object = ObjectOfItem(item); object && object != before) {
            object->ple_Flags |= PLE_SELECTED;
            moving = true;
        }
    if (!moving)
        return;
    GetViewServices().StoryboardCut(project);
    for (PlayListEntry* object : ObjectsOf(track))
        object->ple_Flags &= ~PLE_SELECTED;
    // Now the same flag marks the insertion point for the paste. The moved objects were unmarked
    // above, so the target is the one object selected on this track.
    if (before)
        before->ple_Flags |= PLE_SELECTED;
    GetViewServices().StoryboardPaste(project);
    // The records were made before the cut and paste, so the items are built again from the track
    // in its new order. Bit 2 then restores the scroll position.
    DeleteAllItems();
    Refresh(2);
}

void CFotoOverViewBase::ShowHover(POINT screen)
{
    POINT client = screen;
    m_control->ScreenToClient(&client);
    HTLITEM under = m_control->HitTest(client.x, client.y, 0);
    CDC* dc = m_control->GetDC();
    if (!dc)
        return;
    for (HTLITEM item = m_control->GetChildItem(TLI_ROOT); item; item = m_control->GetNextItem(item, TLGN_NEXT)) {
        PlayListEntry* object = ObjectOfItem(item);
        if (!object)
            continue;
        // The hover bit lives in the object and so lasts from one call to the next. When the
        // pointer goes from item 3 to item 5, item 3's frame is painted over in the background
        // colour, item 5 gets the hover frame, and the others are left alone.
        int32_t& state = object->ple_StateWords[kObjectDrawStateWord];
        const bool hovered = item == under;
        if (hovered == ((state & kObjectHovered) != 0))
            continue;
        RECT cell{}, frame{};
        if (m_control->GetItemRect(item, &cell, 0) &&
            GetItemRects(item, cell, &frame, nullptr, nullptr, nullptr, nullptr)) {
            CBrush brush(hovered ? m_hoverFrameColour : m_backgroundColour);
            dc->FrameRect(&frame, &brush);
        }
        // Updated even if no rectangle could be had, so the bit follows the pointer and not what
        // was drawn.
        state = hovered ? state | kObjectHovered : state & ~kObjectHovered;
    }
    m_control->ReleaseDC(dc);
}

void CFotoOverViewBase::ShowObjectMenuAt(UINT menu, POINT screen)
{
    if (!GetMainFrameServices().GetMainFrameHwnd())
        return;
    // The control reports screen coordinates; the menu is given this window's client coordinates.
    ScreenToClient(&screen);
    ShowObjectContextMenu(this, screen.x, screen.y, menu, nullptr);
}

// Clears both sides, the control's items and the objects on all tracks. DrawItem writes the flag
// back for an item drawn as selected, so clearing the objects alone would not last.
void CFotoOverViewBase::ClearSelection()
{
    for (HTLITEM item = m_control->GetChildItem(TLI_ROOT); item; item = m_control->GetNextItem(item, TLGN_NEXT))
        m_control->ModifyItemState(item, 0, TLIS_SELECTED);
    if (ProjektInfo* project = GetProject())
        for (SampleInfo* track : TracksOf(project))
            for (PlayListEntry* object : ObjectsOf(track))
                object->ple_Flags &= ~PLE_SELECTED;
    OnSelectionChanged(nullptr, 0);
}

PlayListEntry* CFotoOverViewBase::ObjectFromPoint(POINT screen)
{
    if (!m_control)
        return nullptr;
    // Changes the method's own copy of the point, so the caller's screen coordinates stay as they
    // were. Empty space and hint items give null.
    m_control->ScreenToClient(&screen);
    return ObjectOfItem(m_control->HitTest(screen.x, screen.y, 0));
}

// Takes screen coordinates and counts all objects of the track, including those the overview
// leaves out. A point on no object gives the number of objects, the place after the last one: 5 in
// a track of five.
int CFotoOverViewBase::IndexFromPoint(int x, int y)
{
    SampleInfo* track = FirstTrack(GetProject());
    if (!track)
        return 0;
    PlayListEntry* target = ObjectFromPoint(POINT{x, y});
    int index = 0;
    for (PlayListEntry* object : ObjectsOf(track)) {
        if (object == target)
            return index;
        ++index;
    }
    return index;
}

// ---- drawing -------------------------------------------------------------------------------------

bool CFotoOverViewBase::GetItemRects(HTLITEM item, const RECT& cell, RECT* frame, RECT* inner, RECT* thumbnail,
                                     RECT* text, RECT* fullThumbnail)
{
    if (!item || !m_control)
        return false;
    // The parts nest inwards: a cell of 0, 0, 100, 80 gives a frame to 99, 79, an inner part of 2,
    // 2, 97, 77, a thumbnail of 3, 3, 96, 62 and a label of 3, 62, 96, 76. An output the caller
    // doesn't need may be null.
    RECT f{cell.left, cell.top, cell.right - 1, cell.bottom - 1};
    RECT in = f;
    InflateRect(&in, -2, -2);
    RECT thumb = in;
    InflateRect(&thumb, -1, -1);
    const int textHeight = 14;
    RECT label{thumb.left, thumb.bottom - textHeight, thumb.right, thumb.bottom};
    thumb.bottom = label.top;
    if (frame)
        *frame = f;
    if (inner)
        *inner = in;
    if (fullThumbnail)
        *fullThumbnail = thumb;
    if (thumbnail)
        *thumbnail = thumb;
    if (text)
        *text = label;
    return true;
}

void CFotoOverViewBase::DrawItem(TLCDrawInfo* info)
{
    PlayListEntry* object = ObjectOfItem(info->item);
    CDC* dc = CDC::FromHandle(info->dc);
    RECT frame{}, inner{}, thumb{}, text{}, full{};
    if (!object || !dc || !GetItemRects(info->item, info->rect, &frame, &inner, &thumb, &text, &full))
        return;
    DrawThumbnail(dc, thumb, full, object);
    const bool selected = (info->kind & TLDI_SELECTED) != 0;
    CBrush pen(selected ? m_selectedFrameColour : m_placeholderFrameColour);
    if (selected) {
        dc->FrameRect(&frame, &pen);
        // Painting a selected item also marks its object and reports the selection. An unselected
        // item leaves the object's flag untouched here.
        object->ple_Flags |= PLE_SELECTED;
        OnSelectionChanged(object, m_control->GetSelectedCount());
        dc->SetBkMode(OPAQUE);
        dc->SetBkColor(m_selectedBackgroundColour);
    } else {
        dc->SetBkMode(TRANSPARENT);
    }
    dc->SetTextColor(selected ? m_selectedTextColour : m_textColour);
    dc->DrawText(object->ple_Name, -1, &text, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_END_ELLIPSIS);
}

void CFotoOverViewBase::DrawBackground(TLCDrawInfo* info)
{
    // FromHandle gives a temporary wrapper, so there is nothing to free. The fill covers the part
    // being painted, not the whole list.
    if (CDC* dc = CDC::FromHandle(info->dc))
        dc->FillSolidRect(&info->paint, m_backgroundColour);
}

void CFotoOverViewBase::DrawThumbnail(CDC* dc, const RECT& thumbnail, const RECT& frame, PlayListEntry* object)
{
    if (!GetProject() || !object || !dc || IsRectEmpty(&thumbnail))
        return;
    ProjektInfo* source = object->ple_PI;
    // Pictures are drawn directly, without the frame cache; video goes on below. An object with
    // neither kind of material draws nothing.
    if (!(MediaFlagsOf(object) & MF_VIDEO)) {
        // A picture fills the frame as the time line draws its content.
        if (MediaFlagsOf(object) & MF_PICTURE) {
            TrackViewRect body{};
            body.tv_X = frame.left;
            body.tv_Top = frame.top;
            body.tv_Width = Width(frame);
            body.tv_Height = Height(frame);
            DrawObjectContent(dc, source, object->ple_SI, body, object, nullptr, RGB(0, 0, 0), VM_CONTENTS,
                              ContentPlace{});
        }
        return;
    }
    if (!source)
        return;
    VideoStreamInfo stream{};
    stream.vsi_Size = sizeof(stream);
    CDynamicFrameCache* cache = GetVideoFrameCache();
    if (!cache || !ReadStreamInfo(source, &stream))
        return;
    const int64_t time = OverviewFrameTime(object);
    const SIZE size{Width(thumbnail), Height(thumbnail)};
    // The size is part of the lookup, so a frame is asked for as large as it will be drawn. The
    // frame found carries a reference that has to be released after use.
    if (IZQVideoFrame* frame = cache->PeekFrame(source, time, size)) {
        DrawFrameWithEffects(dc, thumbnail, frame, object, FirstTrack(GetProject()));
        frame->Release();
        return;
    }
    // One request per frame until it arrives.
    if (!m_asked.insert({source, time}).second || !m_arrivals)
        return;
    // The source and time are now in m_asked, and repaints in the meantime stop above until
    // OnFramesArrived takes the pair out. The pair has no size: if the zoom changes while the
    // request waits, the redraw on arrival looks for the new size and asks again if the cache
    // lacks it.
    DynamicFrameCacheRequest request{};
    request.source = source;
    request.mediaTime = time;
    request.mode = FRAME_CACHE_REQUEST;
    request.callback = new CThreadeGetFrameDrawItemCB(GetProject(), m_arrivals);
    request.width = size.cx;
    request.height = size.cy;
    request.object = object;
    cache->Request(request, nullptr);
    request.callback->Release(); // the cache holds it while the request waits
}

void CFotoOverViewBase::OnFramesArrived()
{
    if (!m_arrivals)
        return;
    // Taken before the project is checked. If the method returned with the list still full, Add
    // would see earlier entries and post no further message.
    const auto arrived = m_arrivals->Take();
    ProjektInfo* project = GetProject();
    if (!project || project != GetMainFrameServices().GetCurrentProject())
        return;
    for (const auto& [source, time] : arrived) {
        // Taken out before the redraw, so that DrawThumbnail can ask again if the cache no longer
        // has the frame.
        m_asked.erase({source, time});
        for (SampleInfo* track : TracksOf(project))
            for (PlayListEntry* object : ObjectsOf(track))
                if (object->ple_PI == source && (MediaFlagsOf(object) & MF_VIDEO) && OverviewFrameTime(object) == time)
                    RedrawObject(object);
    }
}

// Draws the thumbnail straight into the list without invalidating it, so frame and label are not
// repainted and no sync is set off by the arrival.
void CFotoOverViewBase::RedrawObject(PlayListEntry* object)
{
    if (!m_control || !object)
        return;
    RECT client{};
    m_control->GetClientRect(&client);
    CClientDC dc(m_control);
    for (HTLITEM item = m_control->GetChildItem(TLI_ROOT); item; item = m_control->GetNextItem(item, TLGN_NEXT)) {
        if (ObjectOfItem(item) != object)
            continue;
        RECT picture{}, thumb{}, full{};
        if (!GetItemPicture(item, &picture) || !GetItemRects(item, picture, nullptr, nullptr, &thumb, nullptr, &full))
            continue;
        RECT inside{};
        // A thumbnail that the edge of the list cuts, or that is scrolled out of sight, is
        // skipped: one from 3 to 96 in a client area 90 wide meets it from 3 to 90 and is not
        // equal. It gets its frame when DrawItem next paints it.
        if (IntersectRect(&inside, &thumb, &client) && EqualRect(&inside, &thumb))
            DrawThumbnail(&dc, thumb, full, object);
    }
}

// Used outside a paint, where the control hands over no drawing rectangle. In a cell from 0 to 120
// an item 100 wide lies from 10 to 110; its top is the top of the cell.
bool CFotoOverViewBase::GetItemPicture(HTLITEM item, RECT* picture)
{
    RECT cell{};
    if (!m_control || !item || !m_control->GetItemRect(item, &cell, 0))
        return false;
    // The icon cell's picture: the item size centred in the cell.
    *picture = RECT{cell.left + (Width(cell) - m_itemSize.cx) / 2, cell.top,
                    cell.left + (Width(cell) + m_itemSize.cx) / 2, cell.top + m_itemSize.cy};
    return true;
}

// Returns the item if it was framed and null otherwise. A caller that has the picture's rectangle
// passes it as cell; without one it is worked out from the item.
HTLITEM CFotoOverViewBase::DrawPlayCursorInItem(CDC* dc, int32_t position, COLORREF colour, HTLITEM item,
                                                const RECT* cell)
{
    PlayListEntry* object = ObjectOfItem(item);
    RECT picture = cell ? *cell : RECT{}, frame{};
    // After a predecessor the object counts from where it is drawn from (the
    // end of a cross-fade), so only one item is framed at a time.
    const int32_t start = object && PrevEntry(object) ? GetObjectStartPos(object) : object ? object->ple_StartZeit : 0;
    // The start counts as inside and the end as outside: where one object ends at 1000 and the
    // next is drawn from 1000, position 1000 frames the second one.
    if (!dc || !object || position < start || position >= object->ple_EndZeit ||
        (!cell && !GetItemPicture(item, &picture)) ||
        !GetItemRects(item, picture, &frame, nullptr, nullptr, nullptr, nullptr))
        return nullptr;
    CBrush brush(colour);
    dc->FrameRect(&frame, &brush);
    return item;
}

// ---- events --------------------------------------------------------------------------------------

LRESULT CFotoOverViewBase::OnTreeListEvent(int code, LPARAM record)
{
    switch (code) {
    // Holds back ShowHover until the button is released or the items have been moved.
    case TLN_LBUTTONDOWN: m_dragging = true; return 1;
    case TLN_LBUTTONUP: {
        m_dragging = false;
        const auto* info = reinterpret_cast<const TLCNotifyInfo*>(record);
        // A click that hit no item clears the selection, but only if there is one, which saves the
        // walk over all items and tracks.
        if (info && info->count == 0 && m_control && m_control->GetSelectedCount() > 0)
            ClearSelection();
        return 1;
    }
    case TLN_RBUTTONUP: {
        const auto* info = reinterpret_cast<const TLCNotifyInfo*>(record);
        if (!info)
            return 1;
        // A right click beside the items clears the selection and opens no menu.
        if (info->count == 0) {
            ClearSelection();
            return 1;
        }
        if (SampleInfo* track = FirstTrack(GetProject()))
            for (PlayListEntry* object : ObjectsOf(track))
                object->ple_Flags3 &= ~PLE3_CURRENT;
        ShowObjectMenuAt(IDR_POPUP_PANORAMICAFOTO, info->point);
        return 1;
    }
    case TLN_LBUTTONDBLCLK: {
        // A double click on the first selected photo shows it on the output.
        const auto* info = reinterpret_cast<const TLCNotifyInfo*>(record);
        HTLITEM first = m_control ? m_control->GetNextItem(nullptr, TLGN_FIRSTSELECTED) : nullptr;
        PlayListEntry* object = first ? ObjectOfItem(first) : nullptr;
        // The pointer must be on the first selected item's object; a double click on another
        // selected item does nothing.
        if (info && object && ObjectFromPoint(info->point) == object) {
            DrawObjectVideoFrame(object, object->ple_StartZeit, 0);
            GetExplorerServices().ActivateExplorerTab(kPictureExplorerTab);
        }
        return 1;
    }
    case TLN_ITEMS_MOVED:
        m_dragging = false;
        if (record)
            MoveDroppedObjects(record);
        return 1;
    case TLN_QUERY_CURSOR:
        if (record && !m_dragging)
            ShowHover(*reinterpret_cast<const POINT*>(record));
        return 0;
    case TLN_SELECTION_CHANGED: ApplySelectionToProject(); return 1;
    case TLN_DELETE_REQUEST:
        // The deletion works on the project's flags, so the control's selection is written there
        // first; otherwise an older selection could be deleted.
        ApplySelectionToProject();
        GetViewServices().StoryboardDeleteSelection(GetProject());
        return 1;
    case TLN_ERASE_BACKGROUND:
        if (record)
            DrawBackground(reinterpret_cast<TLCDrawInfo*>(record));
        return 1;
    case TLN_DRAW_ITEM:
        if (record)
            DrawItem(reinterpret_cast<TLCDrawInfo*>(record));
        return 1;
    default: return 1;
    }
}
