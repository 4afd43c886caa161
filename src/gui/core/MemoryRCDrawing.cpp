#include "gui/core/MemoryRCDrawing.h"

#include "gui/core/ControlBase.h"

#include <algorithm>

RECT ControlRect(const CZQ_ControlBase* control)
{
    CZQPoint<int> p = control->GetPosition();
    CZQSize<int> s = control->GetSize();
    return {p.x, p.y, p.x + s.cx, p.y + s.cy};
}

// ---- the drawer ----

CZQMemoryRCDrawer::~CZQMemoryRCDrawer()
{
    Fire(IZQMemoryRCDrawerListener::EVENT_DESTROYED, EListenerRule::None, [&](IZQMemoryRCDrawerListener* l) {
        l->OnDrawerDestroyed(this);
        return false;
    });
    RemoveAllListeners();
}

CZQ_ControlBase* CZQMemoryRCDrawer::Control() { return dynamic_cast<CZQ_ControlBase*>(this); }

bool CZQMemoryRCDrawer::IsManaged()
{
    return Fire(IZQMemoryRCDrawerListener::EVENT_QUERY_MANAGED, EListenerRule::First,
                [&](IZQMemoryRCDrawerListener* l) { return l->QueryManaged(this); });
}

void CZQMemoryRCDrawer::Invalidate(bool on)
{
    m_invalidating = on;
    CZQ_ControlBase* control = Control();
    if (!on || !control)
        return;
    RECT rect = ControlRect(control);
    FireMoved(&rect);
    m_invalidating = false;
}

bool CZQMemoryRCDrawer::HitTest(const POINT* point)
{
    CZQ_ControlBase* control = Control();
    if (!point || !control)
        return false;
    RECT r = ControlRect(control);
    if (point->x < r.left || point->x >= r.right || point->y < r.top || point->y >= r.bottom)
        return false;
    return m_renderContext.HitTest(point->x - r.left, point->y - r.top);
}

void CZQMemoryRCDrawer::NotifyMouse(MemoryRCMouseEvent* event)
{
    CZQ_ControlBase* control = Control();
    if (!event || !control)
        return;
    CZQPoint<int> p = control->GetPosition();
    event->parentX = p.x + event->x;
    event->parentY = p.y + event->y;
    Fire(IZQMemoryRCDrawerListener::EVENT_MOUSE, EListenerRule::None, [&](IZQMemoryRCDrawerListener* l) {
        l->OnDrawerMouse(this, event);
        return false;
    });
}

void CZQMemoryRCDrawer::RequestBackground(CDC* dc)
{
    CZQ_ControlBase* control = Control();
    if (!control)
        return;
    RECT rect = ControlRect(control);
    Fire(IZQMemoryRCDrawerListener::EVENT_REQUEST_BACKGROUND, EListenerRule::None, [&](IZQMemoryRCDrawerListener* l) {
        l->OnDrawerRequestBackground(this, dc, &rect);
        return false;
    });
}

void CZQMemoryRCDrawer::FireMoving(const RECT* rect)
{
    Fire(IZQMemoryRCDrawerListener::EVENT_MOVING, EListenerRule::None, [&](IZQMemoryRCDrawerListener* l) {
        l->OnDrawerMoving(this, rect);
        return false;
    });
}

void CZQMemoryRCDrawer::FireMoved(const RECT* rect)
{
    Fire(IZQMemoryRCDrawerListener::EVENT_MOVED, EListenerRule::None, [&](IZQMemoryRCDrawerListener* l) {
        l->OnDrawerMoved(this, rect);
        return false;
    });
}

void CZQMemoryRCDrawer::FireShown(bool shown)
{
    Fire(IZQMemoryRCDrawerListener::EVENT_SHOWN, EListenerRule::None, [&](IZQMemoryRCDrawerListener* l) {
        l->OnDrawerShown(this, shown);
        return false;
    });
}

// ---- the manager ----

namespace {

CZQ_ControlBase* ControlOf(IZQMemoryRCDrawer* drawer) { return dynamic_cast<CZQ_ControlBase*>(drawer); }
// The drawer's own listener list (a control that is a drawer has a second
// list, its property listeners, so the list is reached through the drawer).
CZQ_ListenerAccu* ListenersOf(IZQMemoryRCDrawer* drawer)
{
    return static_cast<CZQ_ListenerAccu*>(dynamic_cast<CZQMemoryRCDrawer*>(drawer));
}

} // namespace

CZQMemoryRCDrawingManager::CZQMemoryRCDrawingManager(bool reverse) : m_reverse(reverse) {}

CZQMemoryRCDrawingManager::~CZQMemoryRCDrawingManager()
{
    for (const Entry& e : *m_entries)
        if (CZQ_ListenerAccu* listeners = ListenersOf(e.drawer))
            listeners->RemoveListener(this);
    RemoveAllListeners();
}

CZQMemoryRCDrawingManager::Entry* CZQMemoryRCDrawingManager::FindEntry(IZQMemoryRCDrawer* drawer)
{
    auto it = std::find_if(m_entries->begin(), m_entries->end(), [&](const Entry& e) { return e.drawer == drawer; });
    return it == m_entries->end() ? nullptr : &*it;
}

std::vector<CZQMemoryRCDrawingManager::Entry> CZQMemoryRCDrawingManager::DrawingOrder() const
{
    std::vector<Entry> order(*m_entries);
    if (m_reverse)
        std::reverse(order.begin(), order.end());
    return order;
}

bool CZQMemoryRCDrawingManager::RegisterDrawer(IZQMemoryRCDrawer* drawer)
{
    if (!drawer || FindEntry(drawer))
        return false;
    m_entries->push_back({drawer, {0, 0, 0, 0}});
    CZQ_ListenerAccu* listeners = ListenersOf(drawer);
    if (listeners)
        listeners->AddListener(this, 0);
    return listeners != nullptr;
}

bool CZQMemoryRCDrawingManager::UnregisterDrawer(IZQMemoryRCDrawer* drawer)
{
    auto it = std::find_if(m_entries->begin(), m_entries->end(), [&](const Entry& e) { return e.drawer == drawer; });
    if (!drawer || it == m_entries->end())
        return false;
    m_entries->erase(it);
    if (m_hover == drawer)
        m_hover = nullptr;
    return true;
}

IZQMemoryRCDrawer* CZQMemoryRCDrawingManager::FindDrawerAt(const POINT* point)
{
    IZQMemoryRCDrawer* topmost = nullptr;
    for (const Entry& e : DrawingOrder()) {
        CZQ_ControlBase* control = ControlOf(e.drawer);
        if (control && control->GetVisibility() == ZQ_VISIBLE && e.drawer->HitTest(point))
            topmost = e.drawer;
    }
    return topmost;
}

bool CZQMemoryRCDrawingManager::DrawAll(IZQMemoryRC* target, const RECT* clip, int)
{
    if (!target)
        return true;
    CDC* targetDC = target->GetDC();
    for (const Entry& e : DrawingOrder()) {
        CZQ_ControlBase* control = ControlOf(e.drawer);
        if (!control || control->GetVisibility() != ZQ_VISIBLE)
            continue;
        RECT rect = ControlRect(control);
        RECT overlap;
        if (clip && !IntersectRect(&overlap, &rect, clip))
            continue;
        IZQMemoryRC* picture = e.drawer->GetMemoryRC();
        if (!picture)
            continue;
        MemoryRCBlitSpec blit{picture->IsTransparent() ? 3 : 1, control->GetAlpha()};
        picture->Blit(targetDC, &rect, &blit);
    }
    m_dirty = false;
    return true;
}

void CZQMemoryRCDrawingManager::FireInvalidate(const RECT* rect)
{
    CZQ_Sender sender(this, 0);
    Dispatch<IZQMemoryRCDrawingManagerListener>(m_busy, IZQMemoryRCDrawingManagerListener::EVENT_INVALIDATE,
                                                IZQMemoryRCDrawingManagerListener::EVENT_INVALIDATE,
                                                EListenerRule::None, [&](IZQMemoryRCDrawingManagerListener* l) {
                                                    l->OnManagerInvalidate(&sender, rect);
                                                    return false;
                                                });
}

bool CZQMemoryRCDrawingManager::QueryManaged(IZQMemoryRCDrawer*)
{
    CZQ_Sender sender(this, 0);
    return Dispatch<IZQMemoryRCDrawingManagerListener>(
        m_busy, IZQMemoryRCDrawingManagerListener::EVENT_QUERY_BLITTING,
        IZQMemoryRCDrawingManagerListener::EVENT_QUERY_BLITTING, EListenerRule::First,
        [&](IZQMemoryRCDrawingManagerListener* l) { return l->QueryControlBlitting(&sender); });
}

void CZQMemoryRCDrawingManager::OnDrawerMoving(IZQMemoryRCDrawer* drawer, const RECT* currentRect)
{
    if (Entry* e = FindEntry(drawer); e && currentRect)
        e->rect = *currentRect;
}

void CZQMemoryRCDrawingManager::OnDrawerMoved(IZQMemoryRCDrawer* drawer, const RECT* rect)
{
    if (drawer)
        drawer->RenderContent(0);
    if (ControlOf(drawer)) {
        RECT area{0, 0, 0, 0};
        if (Entry* e = FindEntry(drawer); e && rect) {
            UnionRect(&area, &e->rect, rect);
            e->rect = *rect;
        }
        FireInvalidate(&area);
    }
    m_dirty = true;
}

void CZQMemoryRCDrawingManager::OnDrawerShown(IZQMemoryRCDrawer* drawer, bool)
{
    if (CZQ_ControlBase* control = ControlOf(drawer)) {
        RECT rect = ControlRect(control);
        FireInvalidate(&rect);
    }
}

void CZQMemoryRCDrawingManager::OnDrawerDestroyed(IZQMemoryRCDrawer* drawer) { UnregisterDrawer(drawer); }

void CZQMemoryRCDrawingManager::OnDrawerRequestBackground(IZQMemoryRCDrawer*, CDC* dc, const RECT* rect)
{
    CZQ_Sender sender(this, 0);
    Dispatch<IZQMemoryRCDrawingManagerListener>(m_busy, IZQMemoryRCDrawingManagerListener::EVENT_DRAW_BACKGROUND,
                                                IZQMemoryRCDrawingManagerListener::EVENT_DRAW_BACKGROUND,
                                                EListenerRule::None, [&](IZQMemoryRCDrawingManagerListener* l) {
                                                    l->OnManagerDrawBackground(&sender, dc, rect);
                                                    return false;
                                                });
}

void CZQMemoryRCDrawingManager::OnDrawerMouse(IZQMemoryRCDrawer*, MemoryRCMouseEvent* event)
{
    if (!event)
        return;
    POINT at{event->parentX, event->parentY};
    IZQMemoryRCDrawer* target = FindDrawerAt(&at);
    if (target)
        target->OnManagedMouse(event, true);
    if (m_hover && m_hover != target && event->kind == MemoryRCMouseEvent::Move) {
        event->kind = MemoryRCMouseEvent::Leave;
        m_hover->OnManagedMouse(event, true);
    }
    if (event->kind == MemoryRCMouseEvent::Move || event->kind == MemoryRCMouseEvent::Leave)
        m_hover = target;
}

// ---- the handler ----

CZQMemoryRCDrawingHandler::~CZQMemoryRCDrawingHandler()
{
    if (m_manager)
        m_manager->RemoveListener(static_cast<IZQMemoryRCDrawingManagerListener*>(this));
    m_manager.Release();
}

bool CZQMemoryRCDrawingHandler::CreateDrawingManager(const int* options)
{
    if (m_manager)
        return false;
    m_manager = SmartPointer<CZQMemoryRCDrawingManager>(new CZQMemoryRCDrawingManager(options && (*options & 1)));
    m_manager->AddListener(static_cast<IZQMemoryRCDrawingManagerListener*>(this), 0);
    return true;
}

bool CZQMemoryRCDrawingHandler::RegisterDrawer(IZQMemoryRCDrawer* drawer)
{
    return m_manager && m_manager->RegisterDrawer(drawer);
}

bool CZQMemoryRCDrawingHandler::UnregisterDrawer(IZQMemoryRCDrawer* drawer)
{
    return m_manager && m_manager->UnregisterDrawer(drawer);
}

bool CZQMemoryRCDrawingHandler::DrawAll(IZQMemoryRC* target, const RECT* clip, int pass)
{
    return m_manager && m_manager->DrawAll(target, clip, pass);
}

void CZQMemoryRCDrawingHandler::OnManagerInvalidate(const CZQ_Sender*, const RECT* rect)
{
    RECT copy = rect ? *rect : RECT{0, 0, 0, 0};
    OnInvalidateRect(&copy);
}

void CZQMemoryRCDrawingHandler::OnManagerDrawBackground(const CZQ_Sender*, CDC* dc, const RECT* rect)
{
    OnDrawBackground(dc, rect);
}

bool CZQMemoryRCDrawingHandler::QueryControlBlitting(const CZQ_Sender*) { return IsControlBlittingEnabled(); }
