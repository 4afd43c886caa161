/*
 * Creates popup windows with the layered style and makes them transparent in one of two ways. The
 * constant-alpha classes pass one opacity and an optional colour key to SetLayeredWindowAttributes
 * and paint through ordinary messages. The per-pixel class composes its picture off screen from
 * listener callbacks and hands it to UpdateLayeredWindow after a position change; its message map
 * leads straight to CWnd, past the base's paint and erase handlers. The base constructor creates
 * the window and takes the system functions that both ways depend on.
 */
#include "gui/core/LayeredWindow.h"

#include "gui/core/DCLayer.h"
#include "gui/core/DIB.h"

IMPLEMENT_DYNAMIC(CZQ_LayeredWindow, CWnd)
IMPLEMENT_DYNAMIC(CZQ_ConstantAlphaWindow, CZQ_LayeredWindow)
IMPLEMENT_DYNAMIC(CZQ_DecorationWindow, CZQ_ConstantAlphaWindow)
IMPLEMENT_DYNAMIC(CZQ_PerPixelAlphaWindow, CZQ_LayeredWindow)

namespace {
// The window layer's functions are linked directly; this state keeps the
// "system without them" behaviour reachable and counts the windows that
// hold the user-interface module.
struct LayeredModule {
    int holders = 0;
    bool setAttributesMissing = false;
    bool updateMissing = false;
};
LayeredModule& Module()
{
    static LayeredModule m;
    return m;
}
} // namespace

// The switches are read only in the constructor, so windows that exist already keep the functions
// they took.
void CZQ_LayeredWindow::SetLayeredFunctionsMissingForTest(bool setAttributesMissing, bool updateMissing)
{
    Module().setAttributesMissing = setAttributesMissing;
    Module().updateMissing = updateMissing;
}

int CZQ_LayeredWindow::GetModuleHolderCount() { return Module().holders; }

// ---- the layered base -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CZQ_LayeredWindow, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CZQ_LayeredWindow::CZQ_LayeredWindow(CWnd* owner)
    : LayeredSupported(&m_propertyOwner, &CZQ_LayeredWindow::GetLayeredSupported),
      Position(&m_propertyOwner, &CZQ_LayeredWindow::GetPosition, &CZQ_LayeredWindow::SetPosition),
      Size(&m_propertyOwner, &CZQ_LayeredWindow::GetSize, &CZQ_LayeredWindow::SetSize),
      Alpha(&m_propertyOwner, &CZQ_LayeredWindow::GetAlpha, &CZQ_LayeredWindow::SetAlpha),
      ColorKey(&m_propertyOwner, &CZQ_LayeredWindow::GetColorKey, &CZQ_LayeredWindow::SetColorKey), m_owner(owner)
{
    // The properties were given the address of this pointer, not its value, so it must be set
    // before any of them is used.
    m_propertyOwner = this;
    LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW),
                                     static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), nullptr);
    BOOL created = CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW, cls, "ZQLayeredWindow", WS_POPUP | WS_VISIBLE, 0, 0, 1, 1,
                            owner ? owner->GetSafeHwnd() : nullptr, nullptr);
    if (!created)
        return;
    ++Module().holders;
    m_holdsModule = true;
    if (!Module().setAttributesMissing)
        m_setAttributes = &::SetLayeredWindowAttributes;
    if (!Module().updateMissing)
        m_update = &::UpdateLayeredWindow;
    // Tells only whether SetLayeredWindowAttributes is there; UpdateLayered tests m_update for
    // itself.
    m_layeredSupported = m_setAttributes != nullptr;
}

CZQ_LayeredWindow::~CZQ_LayeredWindow()
{
    // Listeners go first so that messages sent during DestroyWindow no longer reach them.
    CListenerAccu<IZQ_LayeredWindowListener>::RemoveAllListeners();
    if (m_holdsModule)
        --Module().holders;
    if (m_hWnd)
        DestroyWindow();
}

// SetWindowPos takes the window to insert after as its first argument, so a move also restacks
// this window relative to its owner. The getter answers the position last set here, not one read
// from the window.
void CZQ_LayeredWindow::SetPosition(CZQPoint<int> p)
{
    m_position = p;
    SetWindowPos(m_owner, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}
CZQPoint<int> CZQ_LayeredWindow::GetPosition() const { return m_position; }

void CZQ_LayeredWindow::SetSize(CZQSize<int> s)
{
    m_size = s;
    SetWindowPos(m_owner, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOACTIVATE);
}
CZQSize<int> CZQ_LayeredWindow::GetSize() const { return m_size; }
void CZQ_LayeredWindow::SetAlpha(short) {}
short CZQ_LayeredWindow::GetAlpha() const { return 255; }
void CZQ_LayeredWindow::SetColorKey(unsigned long) {}
unsigned long CZQ_LayeredWindow::GetColorKey() const { return 0; }

void CZQ_LayeredWindow::CopyWindowRegion(CWnd* source)
{
    if (!source || !source->GetSafeHwnd())
        return;
    // GetWindowRgn needs an existing region to overwrite, so the 10 by 10 size has no meaning.
    // SetWindowRgn hands the region to the system, which is why only the other branch deletes it.
    HRGN region = CreateRectRgn(0, 0, 10, 10);
    if (::GetWindowRgn(source->GetSafeHwnd(), region) != ERROR && ::IsWindow(m_hWnd))
        ::SetWindowRgn(m_hWnd, region, TRUE);
    else
        DeleteObject(region);
}

void CZQ_LayeredWindow::OnPaint()
{
    // Constructed even without listeners, because it validates the update area; otherwise the
    // paint message would keep coming back.
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    if (CListenerAccu<IZQ_LayeredWindowListener>::IsEmpty())
        return;
    CListenerAccu<IZQ_LayeredWindowListener>::Walk([&](IZQ_LayeredWindowListener* l) {
        l->OnLayeredWindowPaint(&dc, &client);
        return true;
    });
}

BOOL CZQ_LayeredWindow::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- constant alpha ----------------------------------------------------------------------------

CZQ_ConstantAlphaWindow::CZQ_ConstantAlphaWindow(CWnd* owner) : CZQ_LayeredWindow(owner) {}

// Key and alpha are stored only after the call has been made, so a refused request leaves both as
// they were. The key takes part only when useKey adds LWA_COLORKEY.
bool CZQ_ConstantAlphaWindow::Apply(BYTE alpha, COLORREF key, bool useKey)
{
    if (!LayeredSupported.Get() || !GetModuleHolderCount() || !m_setAttributes)
        return false;
    m_setAttributes(m_hWnd, key, alpha, LWA_ALPHA | (useKey ? LWA_COLORKEY : 0));
    m_colorKey = key;
    m_alpha = alpha;
    return true;
}

bool CZQ_ConstantAlphaWindow::ApplyLayeredAttributes(BYTE alpha, COLORREF key)
{
    m_colorKeySet = true;
    return Apply(alpha, key, true);
}

// Only the low byte counts: 255 is opaque, 256 becomes 0 and 300 becomes 44. A key set earlier is
// sent again with the new alpha.
void CZQ_ConstantAlphaWindow::SetAlpha(short alpha) { Apply(BYTE(alpha & 0xFF), m_colorKey, m_colorKeySet); }
short CZQ_ConstantAlphaWindow::GetAlpha() const { return m_alpha; }
// Only records the key; it reaches the window with the next SetAlpha.
void CZQ_ConstantAlphaWindow::SetColorKey(unsigned long key)
{
    m_colorKey = COLORREF(key);
    m_colorKeySet = true;
}
unsigned long CZQ_ConstantAlphaWindow::GetColorKey() const { return m_colorKey; }

// ---- decoration windows ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CZQ_DecorationWindow, CZQ_LayeredWindow)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CZQ_DecorationWindow::CZQ_DecorationWindow(CWnd* owner)
    : CZQ_ConstantAlphaWindow(owner),
      Color(&m_colorOwner, &CZQ_DecorationWindow::GetColor, &CZQ_DecorationWindow::SetColor)
{
    m_colorOwner = this;
    if (LayeredSupported.Get() && m_hWnd)
        ModifyStyleEx(0, WS_EX_TRANSPARENT, 0);
}

CZQ_DecorationWindow::~CZQ_DecorationWindow() = default;

void CZQ_DecorationWindow::SetColor(RGBAColor<short> color)
{
    m_color = color;
    // The colour is drawn in OnEraseBkgnd, so the invalidation must ask for an erase.
    if (m_hWnd)
        InvalidateRect(nullptr, TRUE);
}

RGBAColor<short> CZQ_DecorationWindow::GetColor() const { return m_color; }

BOOL CZQ_DecorationWindow::OnEraseBkgnd(CDC* dc)
{
    if (!dc)
        return TRUE;
    RECT client;
    GetClientRect(&client);
    // Red, green and blue are each cut to their low byte; opacity comes from the window's constant
    // alpha instead.
    dc->FillSolidRect(&client, RGB(BYTE(m_color.r & 0xFF), BYTE(m_color.g & 0xFF), BYTE(m_color.b & 0xFF)));
    return TRUE;
}

// ---- per-pixel alpha -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CZQ_PerPixelAlphaWindow, CWnd)
    ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CZQ_PerPixelAlphaWindow::CZQ_PerPixelAlphaWindow(CWnd* owner) : CZQ_LayeredWindow(owner) {}

// Alpha and key are only stored here and take effect at the next Redraw.
void CZQ_PerPixelAlphaWindow::SetAlpha(short alpha) { m_alpha = BYTE(alpha & 0xFF); }
short CZQ_PerPixelAlphaWindow::GetAlpha() const { return m_alpha; }
void CZQ_PerPixelAlphaWindow::SetColorKey(unsigned long key) { m_colorKey = COLORREF(key); }
unsigned long CZQ_PerPixelAlphaWindow::GetColorKey() const { return m_colorKey; }

// Without a blend, the stored alpha scales the whole picture on top of its per-pixel alpha, and
// AC_SRC_ALPHA expects colours already multiplied by alpha. ULW_ALPHA makes the system ignore the
// key passed along; the key does its work in Redraw.
BOOL CZQ_PerPixelAlphaWindow::UpdateLayered(CDC* dst, POINT* dstPos, SIZE* size, CDC* src, POINT* srcPos,
                                            BLENDFUNCTION* blend)
{
    if (!m_update || !dstPos || !size || !src || !srcPos)
        return FALSE;
    BLENDFUNCTION bf = blend ? *blend : BLENDFUNCTION{AC_SRC_OVER, 0, m_alpha, AC_SRC_ALPHA};
    if (!dst)
        return FALSE;
    return m_update(m_hWnd, dst->GetSafeHdc(), dstPos, size, src->GetSafeHdc(), srcPos, ColorKey.Get(), &bf, ULW_ALPHA);
}

void CZQ_PerPixelAlphaWindow::Redraw()
{
    RECT window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    HDC screen = ::GetDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = client.right - client.left;
    bi.bmiHeader.biHeight = client.bottom - client.top;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    {
        // The enclosing block ends the layer's life before the screen DC it was built on is
        // released.
        CZQDCLayer layer(screen, &bi);
        HDC ldc = layer.GetDC();
        if (ldc) {
            CDC* dc = CDC::FromHandle(ldc);
            bool applyColorKey = false;
            if (!PixelListeners::IsEmpty())
                PixelListeners::Walk([&](IZQ_PerPixelAlphaWindowListener* l) {
                    l->OnPaintContent(dc, &client, &applyColorKey);
                    return true;
                });
            if (applyColorKey) {
                CZQ_DIB picture;
                if (layer.ToDIB(picture, 32)) {
                    SetAlphaFromKey(&picture.GetHeader()->bmiHeader, picture.GetBits(), 0, m_colorKey, 255);
                    picture.Premultiply();
                    // The premultiplied picture is blended back as source + (1 - alpha) *
                    // background. Over black it arrives unchanged; without the fill, a pixel with
                    // alpha 0 would still show the old key colour.
                    dc->FillSolidRect(&client, RGB(0, 0, 0));
                    int w = client.right - client.left, h = client.bottom - client.top;
                    picture.AlphaBlendDraw(ldc, 0, 0, w, h, 0, 0, w, h, 255);
                }
            }
            // Overlays come after the keying, so their pixels stay visible even where their colour
            // equals the key.
            if (!PixelListeners::IsEmpty())
                PixelListeners::Walk([&](IZQ_PerPixelAlphaWindowListener* l) {
                    l->OnPaintOverlay(dc, &client);
                    return true;
                });
            POINT pos{window.left, window.top};
            SIZE size{window.right - window.left, window.bottom - window.top};
            POINT origin{0, 0};
            UpdateLayered(CDC::FromHandle(screen), &pos, &size, dc, &origin, nullptr);
        }
    }
    ::ReleaseDC(nullptr, screen);
}

void CZQ_PerPixelAlphaWindow::OnWindowPosChanged(WINDOWPOS* pos)
{
    // A hiding window is not redrawn; any other position message, even a plain move, rebuilds the
    // picture.
    if (pos && !(pos->flags & SWP_HIDEWINDOW))
        Redraw();
}
