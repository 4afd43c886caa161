/*
 * Wraps device context handles in objects that own them. A plain CDC deletes its DC on
 * destruction, while the paint, client and window variants give theirs back and empty the wrapper
 * first, so the base destructor finds nothing left to delete. Handles owned elsewhere get wrappers
 * from a per-thread table, detached before destruction for the same reason. The off-screen DC
 * draws into its own bitmap and copies that to the target as it is destroyed.
 */
#include "platform/mfc/DC.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/Paint.h"

#include <memory>
#include <unordered_map>

IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)
IMPLEMENT_DYNAMIC(CMemDC, CDC)

namespace {

struct TempDCs {
    std::unordered_map<HDC, std::unique_ptr<CDC>> dcs;
    // Each wrapper is emptied before the map destroys it; otherwise ~CDC would call DeleteDC on
    // handles this table does not own.
    ~TempDCs()
    {
        for (auto& entry : dcs)
            entry.second->Detach();
    }
};

TempDCs& ThreadTempDCs()
{
    thread_local TempDCs temps;
    return temps;
}

} // namespace

CDC::~CDC() { DeleteDC(); }

CDC* CDC::FromHandle(HDC dc)
{
    if (!dc)
        return nullptr;
    // operator[] adds an empty slot for a new handle, filled just below, so repeated calls with
    // one handle return the same wrapper. The CDC lives on the heap, so its address survives a
    // rehash of the map.
    auto& slot = ThreadTempDCs().dcs[dc];
    if (!slot) {
        slot = std::make_unique<CDC>();
        slot->m_hDC = dc;
    }
    return slot.get();
}

size_t CDC::CountTempHandles() { return ThreadTempDCs().dcs.size(); }

void CDC::DeleteTempHandle(HDC dc)
{
    auto& dcs = ThreadTempDCs().dcs;
    // find, unlike operator[], adds no entry when the handle is unknown.
    const auto found = dcs.find(dc);
    if (found == dcs.end())
        return;
    found->second->Detach();
    dcs.erase(found);
}

// Null is refused and leaves the current handle as it was, which turns a failed creation call into
// FALSE. A handle already held is overwritten, not released, so the wrapper should be empty
// beforehand.
BOOL CDC::Attach(HDC dc)
{
    if (!dc)
        return FALSE;
    m_hDC = dc;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC dc = m_hDC;
    m_hDC = nullptr;
    return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init)
{
    return Attach(::CreateDC(driver, device, output, init));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detach clears m_hDC before the DC is deleted, so a second DeleteDC, or the destructor, stops
    // at the check above.
    return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

CPen* CDC::SelectObject(CPen* pen)
{
    return pen ? CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject))) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return brush ? CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject))) : nullptr;
}

CFont* CDC::SelectObject(CFont* font)
{
    return font ? CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject))) : nullptr;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return bitmap ? CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject))) : nullptr;
}

int CDC::SelectObject(CRgn* region)
{
    // For a region the call returns a complexity code rather than a handle, hence the cast through
    // intptr_t.
    return region ? static_cast<int>(reinterpret_cast<intptr_t>(::SelectObject(m_hDC, region->m_hObject))) : ERROR;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

CBrush* CDC::GetCurrentBrush() const
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}

CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }

CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT old{};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    POINT old{};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return old;
}

CPoint CDC::GetViewportOrg() const
{
    POINT p{};
    ::GetViewportOrgEx(m_hDC, &p);
    return p;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old{};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    POINT old{};
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old{};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}

void CDC::FillSolidRect(const RECT* r, COLORREF c)
{
    if (r)
        ::GdiFillSolidRect(m_hDC, r, c);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c)
{
    // Width and height become exclusive edges: (10, 20, 30, 5) gives {10, 20, 40, 25}.
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, c);
}

void CDC::Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r)
        Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // The top and left strips stop one pixel short, which leaves the top right and bottom left
    // corners to bottomRight.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    // The negative width reaches back from the right edge: x=10, y=20, cx=30, cy=40 gives {40, 20,
    // 39, 60}, which is column 39.
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

CSize CDC::GetTextExtent(LPCSTR text, int count) const
{
    SIZE s{};
    ::GetTextExtentPoint32(m_hDC, text, count, &s);
    return s;
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC()
{
    if (m_hDC) {
        ::EndPaint(m_hWnd, &m_ps);
        // EndPaint has already finished with the DC, so ~CDC must not see the handle.
        Detach();
    }
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

CMemDC::CMemDC(CDC& target, const RECT& rect) : m_target(target), m_rect(rect)
{
    CreateCompatibleDC(&target);
    // The bitmap is made compatible with the target, because a fresh memory DC holds a monochrome
    // bitmap and would yield another one.
    m_bitmap.CreateCompatibleBitmap(&target, rect.right - rect.left, rect.bottom - rect.top);
    m_oldBitmap = ::SelectObject(m_hDC, m_bitmap.m_hObject);
    // Callers keep using target coordinates: with rect starting at (100, 50), logical (100, 50)
    // lands on bitmap pixel (0, 0).
    SetWindowOrg(rect.left, rect.top);
}

CMemDC::~CMemDC()
{
    if (!m_discard) {
        // Resets the origin so that source (0, 0) in the copy below is the bitmap's top left
        // corner again.
        SetWindowOrg(0, 0);
        m_target.BitBlt(m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, this, 0, 0,
                        SRCCOPY);
    }
    ::SelectObject(m_hDC, m_oldBitmap);
}
