/*
 * Lays a picture skin over the standard up-down control. Setup works through the record's options
 * in a fixed order: take over or create the window, move it, Init, then the state pictures. Init
 * splits the client area into m_up and m_down, which the picture scaling, the hit test and the
 * drawing all rely on, so it has to run on an existing window before pictures are set. When
 * owner-drawn, WindowProc keeps press and hover as bits in m_state and still passes the mouse
 * messages to the base class, which does the actual stepping.
 */
#include "gui/controls/SpinButtonCtrl.h"

#include "gui/core/DIB.h"
#include "platform/mfc/DC.h"
#include "platform/user/UpDown.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CZQ_SpinButtonCtrl, CSpinButtonCtrl)

CZQ_SpinButtonCtrl::CZQ_SpinButtonCtrl() = default;
CZQ_SpinButtonCtrl::~CZQ_SpinButtonCtrl() = default;

bool CZQ_SpinButtonCtrl::Setup(CWnd* parent, UINT id, const tagsZQSPDescription* record)
{
    if (!parent || !record)
        return false;
    const DWORD o = record->options;
    // The item is looked up first, so a missing id ends the set-up before anything is subclassed.
    if ((o & ZQSP_OPT_SUBCLASS) &&
        (!::GetDlgItem(parent->GetSafeHwnd(), static_cast<int>(id)) || !SubclassDlgItem(id, parent)))
        return false;
    if ((o & ZQSP_OPT_CREATE) && !Create(record->style, record->windowRect, parent, id))
        return false;
    // Moving comes before Init, which measures the client area.
    if (o & ZQSP_OPT_MOVEWINDOW) {
        const RECT& r = record->windowRect;
        SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (o & ZQSP_OPT_INIT)
        Init(record->flags, &record->correction);
    // Pictures come last because they are scaled to the parts that Init computes. A null picture
    // still stores its placement.
    if (o & ZQSP_OPT_SETDIBS)
        for (int i = 0; i < kPictureCount; ++i)
            SetStatePicture(i, record->dibs[i], &record->placements[i], &record->borders[i]);
    return true;
}

void CZQ_SpinButtonCtrl::Init(unsigned flags, const RECT* correction)
{
    // The flags are kept even without a window; the parts then stay empty until Init runs again
    // with one.
    m_spinFlags = flags;
    if (!GetSafeHwnd())
        return;
    if (correction && (correction->left || correction->top || correction->right || correction->bottom)) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        ::GetWindowPlacement(GetSafeHwnd(), &placement);
        // For a child window this rectangle is in the parent's coordinates, as SetWindowPos
        // expects. Positive corrections grow the control: 100 to 120 with left 2 and right 3
        // becomes 98 to 123. Negative ones shrink it.
        RECT r = placement.rcNormalPosition;
        r.left -= correction->left;
        r.top -= correction->top;
        r.right += correction->right;
        r.bottom += correction->bottom;
        SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Done after the correction, because the clipping depends on the control's final rectangle.
    if (flags & ZQSP_FLAG_NOOVERLAP)
        ClipBuddy();
    GetClientRect(&m_client);
    // An odd row goes to the lower part: a client height of 21 gives rows 0 to 9 to the up part
    // and 10 to 20 to the down part.
    const LONG middle = m_client.top + (m_client.bottom - m_client.top) / 2;
    m_up = {m_client.left, m_client.top, m_client.right, middle};
    m_down = {m_client.left, middle, m_client.right, m_client.bottom};
}

// Limits the buddy's window region to the columns beside the spin. Both rectangles are in screen
// coordinates and the region is relative to the buddy, hence the subtraction of theirs.left. A
// buddy from 10 to 110 with a right-aligned spin starting at 95 keeps columns 0 to 85.
void CZQ_SpinButtonCtrl::ClipBuddy()
{
    auto buddy = reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY));
    if (!buddy || !::IsWindow(buddy))
        return;
    RECT mine, theirs;
    GetWindowRect(&mine);
    ::GetWindowRect(buddy, &theirs);
    LONG left = theirs.left, right = theirs.right;
    const DWORD style = GetStyle();
    if (style & UDS_ALIGNRIGHT)
        right = std::min(theirs.right, mine.left);
    else if (style & UDS_ALIGNLEFT)
        left = std::max(theirs.left, mine.right);
    // std::max keeps the region from turning inside out when the spin covers the whole buddy; it
    // is then empty.
    HRGN visible = ::CreateRectRgn(left - theirs.left, 0, std::max(left, right) - theirs.left,
                                   theirs.bottom - theirs.top);
    // After a successful call the system owns the region, so it may be deleted only on failure.
    if (::SetWindowRgn(buddy, visible, FALSE) == 0)
        ::DeleteObject(visible);
}

int CZQ_SpinButtonCtrl::SetStatePicture(int index, const CZQ_DIB* source, const RECT* placement, const RECT* borders)
{
    if (index < 0 || index >= kPictureCount)
        return 1;
    // Kept so that a placement reaching outside the source can be undone below. With no source,
    // the new placement simply stays.
    const RECT previous = m_placements[index];
    if (placement)
        m_placements[index] = *placement;
    if (!source)
        return 1;
    const RECT& p = m_placements[index];
    if (p.left < 0 || p.top < 0 || p.right > source->GetWidth() || p.bottom > source->GetHeight()) {
        m_placements[index] = previous;
        return 0;
    }
    auto& picture = m_pictures[index];
    // An existing picture object is emptied and reused.
    if (picture)
        picture->Free();
    else
        picture = std::make_unique<CZQ_DIB>();
    // The index was checked above, so this pointer is not null. The picture takes the part's
    // present size and is not rescaled if the part changes later.
    const RECT& part = *GetPartRect(static_cast<unsigned>(index));
    const RECT noBorders{};
    return picture->CopyFromEx(*source, &p, borders ? borders : &noBorders, part.right - part.left,
                               part.bottom - part.top, 1, nullptr, 1) != 0
               ? 1
               : 0;
}

RECT* CZQ_SpinButtonCtrl::GetPartRect(unsigned index)
{
    if (index >= kPictureCount)
        return nullptr;
    return index % 2 == 0 ? &m_up : &m_down;
}

const CZQ_DIB* CZQ_SpinButtonCtrl::GetStatePicture(int index) const
{
    return index >= 0 && index < kPictureCount ? m_pictures[index].get() : nullptr;
}

int CZQ_SpinButtonCtrl::HitTest(const POINT* point) const
{
    POINT p{};
    if (point) {
        p = *point;
    } else {
        ::GetCursorPos(&p);
        ::ScreenToClient(GetSafeHwnd(), &p);
    }
    // PtInRect leaves out the right and bottom edges, so the row at the middle belongs to the down
    // part alone.
    if (::PtInRect(&m_up, p))
        return 1;
    if (::PtInRect(&m_down, p))
        return 2;
    return 0;
}

void CZQ_SpinButtonCtrl::DrawParts(CDC* dc) const
{
    if (!dc)
        return;
    // Later tests override earlier ones: pressed wins over highlighted, and highlighted over
    // normal.
    int up = kNormalUp, down = kNormalDown;
    if (m_state & kUpHover)
        up = kHighlightUp;
    if (m_state & kUpPressed)
        up = kPressedUp;
    if (m_state & kDownHover)
        down = kHighlightDown;
    if (m_state & kDownPressed)
        down = kPressedDown;
    // A state without a picture draws nothing for its half; there is no fallback to the normal
    // picture.
    if (const CZQ_DIB* picture = m_pictures[up].get(); picture && !picture->IsEmpty())
        picture->Draw(dc->GetSafeHdc(), m_up.left, m_up.top, SRCCOPY);
    if (const CZQ_DIB* picture = m_pictures[down].get(); picture && !picture->IsEmpty())
        picture->Draw(dc->GetSafeHdc(), m_down.left, m_down.top, SRCCOPY);
}

void CZQ_SpinButtonCtrl::Paint()
{
    // Constructed before anything can fail, so the update region is validated even on the early
    // return and WM_PAINT does not keep coming.
    CPaintDC paint(this);
    CDC memory;
    if (!memory.CreateCompatibleDC(&paint))
        return;
    const int width = m_client.right - m_client.left, height = m_client.bottom - m_client.top;
    // The minimum of 1 gives a usable bitmap while the client rectangle is still empty.
    HBITMAP bitmap = ::CreateCompatibleBitmap(paint.GetSafeHdc(), std::max(width, 1), std::max(height, 1));
    HGDIOBJ previous = ::SelectObject(memory.GetSafeHdc(), bitmap);
    DrawParts(&memory);
    ::BitBlt(paint.GetSafeHdc(), m_client.left, m_client.top, width, height, memory.GetSafeHdc(), 0, 0, SRCCOPY);
    ::SelectObject(memory.GetSafeHdc(), previous);
    ::DeleteObject(bitmap);
}

void CZQ_SpinButtonCtrl::Repaint() { InvalidateRect(nullptr, TRUE); }

bool CZQ_SpinButtonCtrl::Hover(unsigned bit)
{
    if (m_state & bit)
        return false;
    m_state = (m_state & ~(kUpHover | kDownHover)) | bit;
    return true;
}

void CZQ_SpinButtonCtrl::OnMouseMove(POINT point)
{
    // While the timer runs, OnHoverTick follows the cursor, so moves need no handling.
    if (m_hoverTimer)
        return;
    const int part = HitTest(&point);
    bool changed;
    if (part == 1)
        changed = Hover(kUpHover);
    else if (part == 2)
        changed = Hover(kDownHover);
    else {
        changed = (m_state & (kUpHover | kDownHover)) != 0;
        m_state &= ~(kUpHover | kDownHover);
    }
    if (!changed)
        return;
    Repaint();
    // No mouse move arrives once the cursor has left the window, so a timer has to notice that and
    // clear the highlight.
    if (part)
        m_hoverTimer = SetTimer(kHoverTimer, kHoverInterval, nullptr);
}

void CZQ_SpinButtonCtrl::OnHoverTick()
{
    const int part = HitTest(nullptr);
    if (part) {
        if (Hover(part == 1 ? kUpHover : kDownHover))
            Repaint();
        return;
    }
    m_state &= ~(kUpHover | kDownHover);
    KillTimer(m_hoverTimer);
    m_hoverTimer = 0;
    Repaint();
}

LRESULT CZQ_SpinButtonCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return 1;
    if (!(m_spinFlags & ZQSP_FLAG_OWNERDRAWN))
        return CSpinButtonCtrl::WindowProc(message, wParam, lParam);
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_LBUTTONDOWN: {
        const int part = HitTest(&point);
        if (part)
            m_state |= part == 1 ? kUpPressed : kDownPressed;
        // With the capture, the button's release arrives here even if the cursor has left the
        // control.
        SetCapture();
        Repaint();
        break;
    }
    case WM_LBUTTONUP:
        // Both bits are cleared, since the cursor may be over the other half by now.
        m_state &= ~(kUpPressed | kDownPressed);
        ReleaseCapture();
        Repaint();
        break;
    case WM_MOUSEMOVE: OnMouseMove(point); break;
    case WM_TIMER:
        // Other timers, such as the base control's own for repeated steps, must go on to the base
        // class.
        if (wParam == kHoverTimer) {
            OnHoverTick();
            return 0;
        }
        break;
    default: break;
    }
    return CSpinButtonCtrl::WindowProc(message, wParam, lParam);
}
