// Control blitting: skinned controls that draw into their own memory render
// contexts (drawers) are composed by one drawing manager per dialog onto the
// dialog's picture, and the manager routes the mouse to the topmost drawer
// visible at the point. The dialog is the drawing handler that owns the
// manager and turns its events into invalidation and background painting.
#pragma once

#include "gui/core/ControlRC.h"
#include "gui/core/ListenerAccu.h"

#include <memory>
#include <vector>

class CZQ_ControlBase;
class IZQMemoryRCDrawer;

struct MemoryRCMouseEvent {
    enum Kind { Move = 0, Leave = 1, ButtonDown = 3, ButtonUp = 4, DoubleClick = 5 };
    int kind = Move;
    int x = 0, y = 0;             // the control's client coordinates
    int parentX = 0, parentY = 0; // the parent's, filled by the drawer
    WPARAM keys = 0;
    int button = 0; // 1 left, 2 right
};

class IZQMemoryRCDrawerListener : public virtual CZQ_Listener {
public:
    static constexpr DWORD EVENT_MOVING = 0x01;
    static constexpr DWORD EVENT_MOVED = 0x02;
    static constexpr DWORD EVENT_SHOWN = 0x04;
    static constexpr DWORD EVENT_MOUSE = 0x08;
    static constexpr DWORD EVENT_DESTROYED = 0x10;
    static constexpr DWORD EVENT_QUERY_MANAGED = 0x20;
    static constexpr DWORD EVENT_REQUEST_BACKGROUND = 0x40;

    virtual bool QueryManaged(IZQMemoryRCDrawer* drawer) = 0;
    virtual void OnDrawerMoving(IZQMemoryRCDrawer* drawer, const RECT* currentRect) = 0;
    virtual void OnDrawerMoved(IZQMemoryRCDrawer* drawer, const RECT* rect) = 0;
    virtual void OnDrawerShown(IZQMemoryRCDrawer* drawer, bool shown) = 0;
    virtual void OnDrawerDestroyed(IZQMemoryRCDrawer* drawer) = 0;
    virtual void OnDrawerRequestBackground(IZQMemoryRCDrawer* drawer, CDC* dc, const RECT* rect) = 0;
    virtual void OnDrawerMouse(IZQMemoryRCDrawer* drawer, MemoryRCMouseEvent* event) = 0;
};

class IZQMemoryRCDrawer {
public:
    virtual ~IZQMemoryRCDrawer() = default;
    virtual void RenderContent(int pass) = 0;
    virtual bool IsManaged() = 0;
    virtual void Invalidate(bool on) = 0;
    virtual bool IsInvalidating() = 0;
    virtual void OnManagedMouse(MemoryRCMouseEvent* event, bool fromManager) = 0;
    virtual bool HitTest(const POINT* point) = 0; // parent coordinates
    virtual IZQMemoryRC* GetMemoryRC() = 0;
    virtual void NotifyMouse(MemoryRCMouseEvent* event) = 0;
    virtual void RequestBackground(CDC* dc) = 0;
};

// The drawer part of a skinned control (mixed into a class that also
// derives from CZQ_ControlBase); it fires the events the control reports.
class CZQMemoryRCDrawer : public IZQMemoryRCDrawer, public CZQ_ListenerAccu {
public:
    CZQMemoryRCDrawer() = default;
    ~CZQMemoryRCDrawer() override;

    bool IsManaged() override;
    void Invalidate(bool on) override;
    bool IsInvalidating() override { return m_invalidating; }
    bool HitTest(const POINT* point) override;
    IZQMemoryRC* GetMemoryRC() override { return &m_renderContext; }
    void NotifyMouse(MemoryRCMouseEvent* event) override;
    void RequestBackground(CDC* dc) override;

    void FireMoving(const RECT* rect);
    void FireMoved(const RECT* rect);
    void FireShown(bool shown);
    CZQControlRC& RenderContext() { return m_renderContext; }
    // The control this drawer is part of, null when none.
    CZQ_ControlBase* Control();

private:
    template <class Call>
    bool Fire(DWORD event, EListenerRule rule, Call&& call)
    {
        return Dispatch<IZQMemoryRCDrawerListener>(m_busy, event, event, rule, call);
    }

    CZQControlRC m_renderContext;
    bool m_invalidating = false;
    DWORD m_busy = 0;
};

// The rectangle of a control: its position and size.
RECT ControlRect(const CZQ_ControlBase* control);

class IZQMemoryRCDrawingManagerListener : public virtual CZQ_Listener {
public:
    static constexpr DWORD EVENT_INVALIDATE = 0x01;
    static constexpr DWORD EVENT_QUERY_BLITTING = 0x02;
    static constexpr DWORD EVENT_DRAW_BACKGROUND = 0x04;

    virtual void OnManagerInvalidate(const CZQ_Sender* sender, const RECT* rect) = 0;
    virtual void OnManagerDrawBackground(const CZQ_Sender* sender, CDC* dc, const RECT* rect) = 0;
    virtual bool QueryControlBlitting(const CZQ_Sender* sender) = 0;
};

class IZQMemoryRCDrawingManager : public IZQMemoryRCDrawerListener {
public:
    virtual bool RegisterDrawer(IZQMemoryRCDrawer* drawer) = 0;
    virtual bool UnregisterDrawer(IZQMemoryRCDrawer* drawer) = 0;
    virtual RECT GetBoundingRect() = 0;
    virtual IZQMemoryRCDrawer* FindDrawerAt(const POINT* point) = 0;
    virtual bool DrawAll(IZQMemoryRC* target, const RECT* clip, int pass) = 0;
};

class CZQMemoryRCDrawingManager : public IZQMemoryRCDrawingManager, public CZQ_ListenerAccu {
public:
    explicit CZQMemoryRCDrawingManager(bool reverse);
    ~CZQMemoryRCDrawingManager() override;

    bool RegisterDrawer(IZQMemoryRCDrawer* drawer) override;
    bool UnregisterDrawer(IZQMemoryRCDrawer* drawer) override;
    RECT GetBoundingRect() override { return {0, 0, 0, 0}; }
    IZQMemoryRCDrawer* FindDrawerAt(const POINT* point) override;
    bool DrawAll(IZQMemoryRC* target, const RECT* clip, int pass) override;

    bool QueryManaged(IZQMemoryRCDrawer* drawer) override;
    void OnDrawerMoving(IZQMemoryRCDrawer* drawer, const RECT* currentRect) override;
    void OnDrawerMoved(IZQMemoryRCDrawer* drawer, const RECT* rect) override;
    void OnDrawerShown(IZQMemoryRCDrawer* drawer, bool shown) override;
    void OnDrawerDestroyed(IZQMemoryRCDrawer* drawer) override;
    void OnDrawerRequestBackground(IZQMemoryRCDrawer* drawer, CDC* dc, const RECT* rect) override;
    void OnDrawerMouse(IZQMemoryRCDrawer* drawer, MemoryRCMouseEvent* event) override;

    bool IsDirty() const { return m_dirty; }
    int GetDrawerCount() const { return static_cast<int>(m_entries->size()); }

private:
    struct Entry {
        IZQMemoryRCDrawer* drawer;
        RECT rect;
    };
    Entry* FindEntry(IZQMemoryRCDrawer* drawer);
    // The entries in drawing order (reversed when the manager draws backwards).
    std::vector<Entry> DrawingOrder() const;
    void FireInvalidate(const RECT* rect);

    std::shared_ptr<std::vector<Entry>> m_entries = std::make_shared<std::vector<Entry>>();
    IZQMemoryRCDrawer* m_hover = nullptr;
    bool m_dirty = false;
    bool m_reverse;
    DWORD m_busy = 0;
};

class IZQMemoryRCDrawingHandler {
public:
    virtual ~IZQMemoryRCDrawingHandler() = default;
    virtual bool CreateDrawingManager(const int* options) = 0;
    virtual bool RegisterDrawer(IZQMemoryRCDrawer* drawer) = 0;
    virtual bool UnregisterDrawer(IZQMemoryRCDrawer* drawer) = 0;
    virtual bool IsControlBlittingEnabled() = 0;
    virtual bool DrawAll(IZQMemoryRC* target, const RECT* clip, int pass) = 0;
    virtual void OnInvalidateRect(const RECT* rect) = 0;
    virtual void InvalidateAll() = 0;
    virtual void OnDrawBackground(CDC* dc, const RECT* rect) = 0;
};

class CZQMemoryRCDrawingHandler : public IZQMemoryRCDrawingHandler, public IZQMemoryRCDrawingManagerListener {
public:
    CZQMemoryRCDrawingHandler() = default;
    ~CZQMemoryRCDrawingHandler() override;

    bool CreateDrawingManager(const int* options) override;
    bool RegisterDrawer(IZQMemoryRCDrawer* drawer) override;
    bool UnregisterDrawer(IZQMemoryRCDrawer* drawer) override;
    bool IsControlBlittingEnabled() override { return true; }
    bool DrawAll(IZQMemoryRC* target, const RECT* clip, int pass) override;
    void OnInvalidateRect(const RECT*) override {}
    void InvalidateAll() override {}
    void OnDrawBackground(CDC*, const RECT*) override {}

    void OnManagerInvalidate(const CZQ_Sender* sender, const RECT* rect) override;
    void OnManagerDrawBackground(const CZQ_Sender* sender, CDC* dc, const RECT* rect) override;
    bool QueryControlBlitting(const CZQ_Sender* sender) override;

    CZQMemoryRCDrawingManager* GetDrawingManager() const { return m_manager.Get(); }

private:
    SmartPointer<CZQMemoryRCDrawingManager> m_manager;
};
