/*
 * Shows the video frames held by the bitmap cache and the video allocators in a tree, and draws
 * the selected one in a small monitor. Refill collects the frames, and each tree item points to
 * its frame while m_frames holds the reference that keeps it alive. The monitor composes picture
 * and alpha plane side by side in a back buffer, from which painting copies. It remembers the
 * shown frame by address only, so it has to be blanked before the frames are released.
 */
#include "diagnostics/VideoAllocatorDebugDialog.h"

#include "audio/SampleBase.h"
#include "core/Memory.h"
#include "core/PathNames.h"
#include "pictures/BitmapCache.h"
#include "pictures/DibToolkit.h"
#include "pictures/PaintVideo.h"
#include "pictures/VideoFrame.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/TreeView.h"
#include "platform/user/Window.h"
#include "video/ObjectGeometry.h"
#include "video/VideoAllocator.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <set>

namespace {

CVideoAllocatorDebugDlg* g_allocatorDialog = nullptr;

constexpr int kMonitorCategory = 52;
constexpr int kBitmapCacheCategory = 17;

// Text beyond 511 characters is cut off.
std::string Printf(const char* format, auto... values)
{
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// The pictures used by objects of undo copies of the arrangements.
std::set<const ProjektInfo*> ProjectsOfUndoCopies()
{
    std::set<const ProjektInfo*> used;
    if (!SampleBase)
        return used;
    // Goes through every arrangement, its undo copies, their tracks and their objects. The set
    // keeps plain addresses, which serve only to recognise the project of a cache entry.
    for (auto* arrangement = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); arrangement;
         arrangement = NextEntry(arrangement))
        for (auto* copy = FirstEntry<ProjektInfo>(&arrangement->pi_UndoPIList); copy; copy = NextEntry(copy))
            for (SampleInfo* track : TracksOf(copy))
                for (PlayListEntry* o : ObjectsOf(track))
                    used.insert(o->ple_PI);
    return used;
}

std::string FileNameOf(const std::string& path)
{
    // Both kinds of slash count: "C:\media/clip.bmp" gives "clip.bmp", and a name without a slash
    // is returned unchanged.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A frame over a cached picture, sharing it.
IZQVideoFrame* FrameOfCachedPicture(const BitmapCacheEntryView& entry)
{
    const DecodedPicture& d = entry.picture->decoded;
    if (!d.picture)
        return nullptr;
    // The frame takes a share in the cached picture, so the picture stays valid for the tree even
    // if the cache drops its entry.
    return CreateVideoFrameFromDib(d.picture, d.alpha, -1.0, 0, std::shared_ptr<void>(entry.picture));
}

} // namespace

// ---- labels ------------------------------------------------------------------

std::string VideoFrameFormatCode(IZQVideoFrame* frame)
{
    // Each fixed code has four characters, "RGB " with its trailing blank included, so the labels
    // stay aligned. A missing frame or format gives "EROR".
    const BITMAPINFOHEADER* h = frame ? frame->GetFormat() : nullptr;
    if (!h)
        return "EROR";
    switch (h->biCompression) {
    case BI_RGB:
        if (h->biBitCount == 8)
            return "RGB8";
        // A hidden alpha plane counts as one here.
        return frame->GetAlphaFormat() || (frame->GetFlags() & VFI_ALPHA_HIDDEN) ? "RGBA" : "RGB ";
    case 1: return "RLE8";
    case 2: return "RLE4";
    case 3: return "BFLD";
    default: {
        // Other values are read as four characters, lowest byte first: 0x32595559 gives "YUY2". A
        // zero byte ends the code early.
        const DWORD c = h->biCompression;
        const char code[5] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF),
                              static_cast<char>(c >> 16 & 0xFF), static_cast<char>(c >> 24 & 0xFF), 0};
        return code;
    }
    }
}

std::string FormatVideoFrameLabel(const char* name, IZQVideoFrame* frame)
{
    std::string size;
    long bytes = 0;
    if (frame) {
        const SIZE s = frame->GetFrameSize();
        const long buffer = frame->GetBufferWidth();
        // The buffer width appears only when it exceeds the picture's, as in "736(720)x576"
        // against "720x576".
        size = buffer > s.cx ? Printf("%ld(%ld)x%ld", buffer, static_cast<long>(s.cx), static_cast<long>(s.cy))
                             : Printf("%ldx%ld", static_cast<long>(s.cx), static_cast<long>(s.cy));
        bytes = frame->GetImageSize();
    }
    const bool hidden = frame && (frame->GetFlags() & VFI_ALPHA_HIDDEN);
    // A plain 24-bit frame reads like "pvf(0x0012ab40) RGB  720x576(1244160)". A null frame still
    // gives a label, with address 0, no size and 0 bytes.
    return Printf("%s(0x%08lx) %.4s%s %s(%ld)", name, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(frame)),
                  VideoFrameFormatCode(frame).c_str(), hidden ? "(alpha hidden)" : "", size.c_str(), bytes);
}

// ---- drawing into frames ----------------------------------------------------------

HRESULT DrawFrameIntoFrame(IZQVideoFrame* target, const RECT& rect, const BITMAPINFOHEADER* header, const BYTE* bits)
{
    // The target has to be an uncompressed 24-bit frame, and the rectangle must not be empty.
    BITMAPINFOHEADER* t = target ? target->GetFormat() : nullptr;
    if (!t || t->biBitCount != 24 || t->biCompression != BI_RGB || !header || !bits || rect.right <= rect.left ||
        rect.bottom <= rect.top)
        return E_INVALIDARG;
    const RECT whole{0, 0, header->biWidth, DibHeight(header)};
    if (header->biBitCount == 24 && header->biCompression == BI_RGB)
        return StretchCopyBitmap(t, target->GetBits(), &rect, header, bits, &whole) ? S_OK : E_FAIL;
    // Other depths are first made a 24-bit picture of their size.
    BITMAPINFOHEADER* converted = header->biCompression == BI_RGB &&
                                          (header->biBitCount == 8 || header->biBitCount == 32)
                                      ? AllocDib(header->biWidth, DibHeight(header), 24, kMonitorCategory)
                                      : nullptr;
    // The pointer is null both for a source format that can't be converted and for a failed
    // allocation; the same error stands for both.
    if (!converted)
        return E_OUTOFMEMORY;
    if (header->biBitCount == 8) {
        // An 8-bit source, such as an alpha plane, becomes a grey picture.
        AlphaToGray24(header, bits, converted, DibBits(converted));
    } else {
        for (int32_t y = 0; y < DibHeight(header); ++y) {
            // Row addresses are asked for on each side, because the two bitmaps have different row
            // lengths. Pixel 2 moves from bytes 8 to 10 to bytes 6 to 8, and the fourth byte of
            // the source is dropped.
            const BYTE* s = DibRowAddress(header, bits, y);
            BYTE* d = DibRowAddress(converted, DibBits(converted), y);
            for (int32_t x = 0; x < header->biWidth; ++x)
                d[3 * x] = s[4 * x], d[3 * x + 1] = s[4 * x + 1], d[3 * x + 2] = s[4 * x + 2];
        }
    }
    const bool drawn = StretchCopyBitmap(t, target->GetBits(), &rect, converted, DibBits(converted), &whole);
    // The converted copy is freed whether or not the drawing worked.
    FreeDib(converted);
    return drawn ? S_OK : E_FAIL;
}

// ---- monitor --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSimpleVideoMonitor, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CSimpleVideoMonitor::~CSimpleVideoMonitor()
{
    if (m_backBuffer)
        m_backBuffer->Release();
}

// Answers a 24-bit frame of the control's client size, made anew when that size has changed. The
// monitor keeps the reference, so callers don't release it. It is called with m_mutex held, since
// it may replace the buffer that Paint reads, and it can return null when no frame could be
// created.
IZQVideoFrame* CSimpleVideoMonitor::BackBuffer()
{
    CRect client;
    GetClientRect(&client);
    // At least one pixel each way, so a collapsed control still gets a valid buffer.
    const SIZE size{std::max<LONG>(client.Width(), 1), std::max<LONG>(client.Height(), 1)};
    if (m_backBuffer && (m_backBuffer->GetFrameSize().cx != size.cx || m_backBuffer->GetFrameSize().cy != size.cy)) {
        m_backBuffer->Release();
        m_backBuffer = nullptr;
    }
    if (!m_backBuffer) {
        VideoFrameInfo info;
        info.Set(MEDIASUBTYPE_RGB24, size, -1.0, 0);
        m_backBuffer = CreateVideoFrame(info, 0, kMonitorCategory, __FILE__, __LINE__);
    }
    return m_backBuffer;
}

void CSimpleVideoMonitor::ShowFrame(IZQVideoFrame* frame)
{
    // Frames are compared by address alone, and the old one is never read again. A new frame at
    // the address of a released one would look unchanged, so callers show null before releasing.
    // The flag lets the very first call through even when it passes null.
    if (m_showedAny && frame == m_shown)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        IZQVideoFrame* back = BackBuffer();
        if (!back)
            return;
        const DWORD face = GetSysColor(COLOR_BTNFACE);
        FillVideoFrame(back, face);
        if (frame && frame->GetFormat()) {
            const SIZE out = back->GetFrameSize();
            const SIZE in = frame->GetFrameSize();
            // A frame without height counts as square, which avoids a division by zero.
            const double aspect = in.cy > 0 ? static_cast<double>(in.cx) / in.cy : 1.0;
            // The picture gets the left half and the alpha plane the right one. In a control of
            // 400x150 each half is 200x150, which a 4:3 picture fills exactly.
            const RECT left = FitRectToAspect(RECT{0, 0, out.cx / 2, out.cy}, aspect, FIT_INSIDE);
            DrawFrameIntoFrame(back, left, frame->GetFormat(), frame->GetBits());
            // A hidden alpha plane is shown too: unhide it for the drawing.
            const DWORD flags = frame->GetFlags();
            const bool hidden = (flags & VFI_ALPHA_HIDDEN) != 0;
            if (hidden)
                frame->SetFlags(flags & ~VFI_ALPHA_HIDDEN);
            if (frame->GetAlphaFormat()) {
                const RECT right = FitRectToAspect(RECT{out.cx / 2, 0, out.cx, out.cy}, aspect, FIT_INSIDE);
                DrawFrameIntoFrame(back, right, frame->GetAlphaFormat(), frame->GetAlphaBits());
            }
            // The frame belongs to others, so its flags go back to what they were.
            if (hidden)
                frame->SetFlags(flags);
        }
        m_shown = frame;
        m_showedAny = true;
        ++m_redraws;
    }
    // This must stay outside the locked block: UpdateWindow calls the paint handler directly, and
    // Paint takes the same mutex, which isn't recursive.
    if (m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CSimpleVideoMonitor::Paint(HDC dc)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CRect client;
    GetClientRect(&client);
    // Nothing is painted until ShowFrame has made the buffer.
    if (client.IsRectEmpty() || !m_backBuffer)
        return;
    DrawFrameToDC(dc, client, m_backBuffer);
}

void CSimpleVideoMonitor::OnPaint()
{
    CPaintDC dc(this);
    Paint(dc.GetSafeHdc());
}

// ---- dialog ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVideoAllocatorDebugDlg, CZQ_DebugDialog)
    ON_BN_CLICKED(IDC_VAD_UPDATE, OnUpdate)
    ON_NOTIFY(TVN_SELCHANGED, IDC_VAD_TREE, OnSelectionChanged)
END_MESSAGE_MAP()

CVideoAllocatorDebugDlg::CVideoAllocatorDebugDlg()
    : CZQ_DebugDialog(IDD_VIDEO_ALLOCATOR_DEBUG, nullptr, 0, "CVideoAllocatorDebugDlg.ini")
{
}

CVideoAllocatorDebugDlg::~CVideoAllocatorDebugDlg()
{
    // The references taken by Refill are given back when the dialog object goes.
    ReleaseFrames();
    if (g_allocatorDialog == this)
        g_allocatorDialog = nullptr;
}

BOOL CVideoAllocatorDebugDlg::OnInitDialog()
{
    CZQ_DebugDialog::OnInitDialog();
    // Both controls must be attached before Refill, which fills one and blanks the other.
    m_tree.SubclassDlgItem(IDC_VAD_TREE, this);
    m_monitor.SubclassDlgItem(IDC_VAD_MONITOR, this);
    Refill();
    return TRUE;
}

// Call it only when no tree item or monitor will use the frames again; the items hold bare
// addresses.
void CVideoAllocatorDebugDlg::ReleaseFrames()
{
    for (IZQVideoFrame* f : m_frames)
        f->Release();
    m_frames.clear();
}

// Takes over the caller's reference to the frame, which ReleaseFrames gives back later. The caller
// must not release it as well.
HTREEITEM CVideoAllocatorDebugDlg::AddFrame(const std::string& label, IZQVideoFrame* frame, HTREEITEM parent)
{
    HTREEITEM item = m_tree.InsertItem(label.c_str(), parent);
    m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(frame));
    m_frames.push_back(frame); // the item's reference
    return item;
}

IZQVideoFrame* CVideoAllocatorDebugDlg::FrameOf(HTREEITEM item) const
{
    // Group items carry no data, so selecting one gives null and blanks the monitor.
    return item ? reinterpret_cast<IZQVideoFrame*>(m_tree.GetItemData(item)) : nullptr;
}

void CVideoAllocatorDebugDlg::Refill()
{
    // The order matters: the monitor forgets its frame and the items go first, and only then are
    // the frames released that both refer to.
    m_monitor.ShowFrame(nullptr);
    m_tree.DeleteAllItems();
    ReleaseFrames();

    // Bitmap caches: frames of pictures that undo copies use go to a group of
    // their own; each group's children sorted by their labels.
    const std::set<const ProjektInfo*> undo = ProjectsOfUndoCopies();
    std::vector<std::pair<std::string, IZQVideoFrame*>> live, old;
    long undoBytes = 0;
    for (const BitmapCacheEntryView& entry : ListBitmapCache()) {
        IZQVideoFrame* frame = FrameOfCachedPicture(entry);
        if (!frame)
            continue;
        const std::string name = entry.path.empty() ? "pvf" : FileNameOf(entry.path);
        // An entry counts as undo as soon as an undo copy uses its project, even if a live
        // arrangement uses it too.
        const bool fromUndo = undo.count(entry.project) != 0;
        if (fromUndo)
            undoBytes += frame->GetImageSize();
        (fromUndo ? old : live).emplace_back(FormatVideoFrameLabel(name.c_str(), frame), frame);
    }
    if (!live.empty() || !old.empty()) {
        HTREEITEM cache = m_tree.InsertItem(
            Printf("Bitmap Cache (%ld)", static_cast<long>(g_AllocCategoryBytes[kBitmapCacheCategory].load())).c_str());
        // The provisional caption would sort behind the frame labels in a tree that sorts on
        // insertion; the real one is set once the group is filled. Without undo pictures there is
        // no group, and the loop below has nothing to put in it.
        HTREEITEM undoItem = old.empty() ? nullptr : m_tree.InsertItem("ZZZZZZZ Undo Bitmap Cache", cache);
        for (auto* group : {&live, &old}) {
            // Pairs compare by label first and by address when the labels are equal.
            std::sort(group->begin(), group->end());
            for (auto& [label, frame] : *group)
                AddFrame(label, frame, group == &live ? cache : undoItem);
        }
        if (undoItem) {
            TVITEM text{};
            text.mask = TVIF_TEXT;
            text.hItem = undoItem;
            std::string caption = Printf("Undo Bitmap Cache (%ld)", undoBytes);
            // The structure wants a writable pointer, so the text lives in a string that outlasts
            // the SetItem call.
            text.pszText = caption.data();
            m_tree.SetItem(&text);
        }
    }

    // Allocators with frames, "Default" first.
    for (VideoAllocatorView& view : ViewVideoAllocators()) {
        // An allocator without any frames gets no item.
        if (view.inUse.empty() && view.free.empty())
            continue;
        HTREEITEM top = m_tree.InsertItem(
            Printf("Video Allocator - %s (%ld)", view.name.c_str(), static_cast<long>(view.totalBytes)).c_str());
        HTREEITEM allocated = m_tree.InsertItem(Printf("Allocated (%ld)", static_cast<long>(view.inUseBytes)).c_str(),
                                                top);
        for (IZQVideoFrame*& frame : view.inUse) {
            AddFrame(FormatVideoFrameLabel("pvf", frame), frame, allocated);
            // The reference has passed to the tree, so the view's pointer is cleared and the view
            // no longer holds the frame.
            frame = nullptr;
        }
        HTREEITEM free = m_tree.InsertItem(Printf("Free (%ld)", static_cast<long>(view.freeBytes)).c_str(), top);
        for (IZQVideoFrame*& frame : view.free) {
            AddFrame(FormatVideoFrameLabel("pvf", frame), frame, free);
            frame = nullptr;
        }
        std::erase(view.inUse, nullptr);
        std::erase(view.free, nullptr);
    }
    // Filling the tree may have changed the selection and drawn a frame, so the monitor is blanked
    // once more.
    m_monitor.ShowFrame(nullptr);
}

void CVideoAllocatorDebugDlg::OnUpdate() { Refill(); }

void CVideoAllocatorDebugDlg::OnSelectionChanged(NMHDR*, LRESULT* result)
{
    // The item's frame is still held by m_frames, so the monitor can draw from it directly.
    m_monitor.ShowFrame(FrameOf(m_tree.GetSelectedItem()));
    if (result)
        *result = 0;
}

BOOL CVideoAllocatorDebugDlg::PreTranslateMessage(MSG* message)
{
    // Space belongs to the main window (play and stop), not to the tree.
    if (message->message == WM_KEYDOWN && message->wParam == VK_SPACE) {
        // Without another main window the key takes the normal way through the base class.
        if (CWnd* main = AfxGetMainWnd(); main && main != this) {
            main->PostMessage(message->message, message->wParam, message->lParam);
            return TRUE;
        }
    }
    return CZQ_DebugDialog::PreTranslateMessage(message);
}

// The dialog is made with new and ends with its window; the destructor then clears the global
// pointer.
void CVideoAllocatorDebugDlg::PostNcDestroy() { delete this; }

void ShowVideoAllocatorDebugDialog()
{
    if (!g_allocatorDialog) {
        auto* dialog = new CVideoAllocatorDebugDlg;
        if (!dialog->CreateModeless(nullptr)) { // its first list is made on creation
            delete dialog;
            return;
        }
        g_allocatorDialog = dialog;
    } else {
        // An open window is filled anew, so calling this again also serves as an update.
        g_allocatorDialog->Refill();
    }
    g_allocatorDialog->ShowWindow(SW_SHOW);
}

CVideoAllocatorDebugDlg* GetVideoAllocatorDebugDialog() { return g_allocatorDialog; }
