/*
 * Draws a control into its own render context and shows it either on the control's window or
 * through the parent's drawing manager. MarkSetUp registers with such a manager if the parent
 * offers one, and afterwards IsManaged picks the path: a managed control reports moves, visibility
 * and mouse input to the manager, an unmanaged one draws and blits itself in WM_PAINT. DrawThrough
 * is the shared bridge from a control's DrawInto to its renderer.
 */
#include "gui/controls/DrawnControl.h"

void CZQ_DrawnControl::MarkSetUp()
{
    CZQ_SimpleControl::MarkSetUp();
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    // The cast gives null for a missing parent as well as for one that is no drawing handler, so
    // both cases leave the control unregistered.
    if (auto* handler = dynamic_cast<IZQMemoryRCDrawingHandler*>(parent);
        handler && handler->IsControlBlittingEnabled())
        handler->RegisterDrawer(this);
    // The context gets its size before anything is drawn into it, and BeforeFirstDraw is a
    // control's last chance to prepare.
    RenderContext().SetSize(GetSize());
    BeforeFirstDraw();
    PaintNow();
}

void CZQ_DrawnControl::PaintNow()
{
    if (!GetSafeHwnd())
        return;
    RECT client;
    GetClientRect(&client);
    StoreClientRect(client);
    CClientDC dc(this);
    DrawInto(&dc);
}

void CZQ_DrawnControl::RequestRedraw()
{
    if (IsManaged())
        CZQMemoryRCDrawer::Invalidate(true);
}

RECT CZQ_DrawnControl::WindowRectInParent() const
{
    RECT r{};
    if (GetSafeHwnd()) {
        GetWindowRect(&r);
        MapScreenRectToParent(const_cast<CZQ_DrawnControl*>(this), &r);
    }
    return r;
}

void CZQ_DrawnControl::DrawThrough(CZQ_ControlGUIBase* renderer, CDC* dc, bool showDisabled)
{
    if (!renderer || !IsSetUp())
        return;
    IZQMemoryRC* rc = GetMemoryRC();
    rc->BeginPaint(dc);
    // Bit 0 of the state clear counts as disabled; without showDisabled such a control keeps its
    // normal look.
    if (showDisabled && !(GetState() & 1u))
        renderer->DrawDisabled(rc, this);
    else
        renderer->DrawNormal(rc, this);
    rc->EndPaint();
}

bool CZQ_DrawnControl::RouteMouseToManager(int kind, int button, WPARAM keys, LPARAM point)
{
    // The flag makes a call that arrives while IsManaged is still running answer false at once, so
    // the query cannot recurse.
    if (m_querying || IsTrackingMouse())
        return false;
    m_querying = true;
    bool managed = IsManaged();
    m_querying = false;
    if (!managed)
        return false;
    MemoryRCMouseEvent event;
    event.kind = kind;
    // The casts through short keep the sign: a low word of 0xFFFE is x = -2, not 65534.
    event.x = static_cast<short>(LOWORD(point));
    event.y = static_cast<short>(HIWORD(point));
    event.keys = keys;
    event.button = button;
    NotifyMouse(&event);
    return true;
}

void CZQ_DrawnControl::OnManagedMouse(MemoryRCMouseEvent* event, bool)
{
    if (!event)
        return;
    // The event's point is relative to the parent: with the control at (100, 20), the point (110,
    // 25) becomes (10, 5).
    CZQPoint<int> at = GetPosition();
    OnDrawerMouseEvent(
        {event->kind, event->button, static_cast<UINT>(event->keys), {event->parentX - at.x, event->parentY - at.y}});
}

LRESULT CZQ_DrawnControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        CPaintDC dc(this);
        RECT client = GetClientRectangle();
        if (IsManaged()) {
            // The manager composes the control into its parent, unless the
            // parent leaves its children out of its own painting.
            CWnd* parent = GetParentWindow();
            if (parent && parent->GetSafeHwnd() && (parent->GetStyle() & WS_CLIPCHILDREN))
                RenderContext().Blit(&dc, &client, 0);
        } else {
            GetClientRect(&client);
            StoreClientRect(client);
            DrawInto(&dc);
            RenderContext().Blit(&dc, &client, 0);
        }
        return 0;
    }
    case WM_SIZE: {
        LRESULT result = CZQ_SimpleControl::WindowProc(message, wParam, lParam);
        RenderContext().SetSize(GetSize());
        OnRenderSizeChanged();
        return result;
    }
    case WM_MOVE:
        if (IsManaged()) {
            RECT r = WindowRectInParent();
            FireMoved(&r);
        }
        return CZQ_SimpleControl::WindowProc(message, wParam, lParam);
    case WM_SHOWWINDOW:
        if (IsManaged())
            FireShown(wParam == 1);
        return CZQ_SimpleControl::WindowProc(message, wParam, lParam);
    case WM_WINDOWPOSCHANGING: {
        LRESULT result = CZQ_SimpleControl::WindowProc(message, wParam, lParam);
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (pos && (pos->flags & (SWP_NOSIZE | SWP_NOMOVE))) {
            RECT r = WindowRectInParent();
            FireMoving(&r);
        }
        return result;
    }
    default: return CZQ_SimpleControl::WindowProc(message, wParam, lParam);
    }
}
