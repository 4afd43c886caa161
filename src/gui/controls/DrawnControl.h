// A simple control that paints itself into its own render context: either
// straight onto its window, or, when its parent composes its controls
// through a memory render-context drawing manager, through that manager,
// which then also routes the mouse back to it. Buttons, statics and faders
// share this part; each supplies its drawing and its managed mouse handling.
#pragma once

#include "gui/controls/ControlGUIBase.h"
#include "gui/controls/SimpleControl.h"
#include "gui/core/MemoryRCDrawing.h"

class CZQ_DrawnControl : public CZQ_SimpleControl, public CZQMemoryRCDrawer {
public:
    // The drawing manager's mouse event made client-relative.
    struct MouseEvent {
        int kind = MemoryRCMouseEvent::Move;
        int button = 1;
        UINT keys = 0;
        POINT point{};
    };

    // Registers with an active drawing handler of the parent, sizes the
    // render context and draws once.
    void MarkSetUp() override;
    // Draws into the render context on `dc`; the controls supply it.
    virtual void DrawInto(CDC* dc) = 0;
    // Paints now into a client DC.
    void PaintNow();
    // Asks the managing drawing manager to compose the control again.
    void RequestRedraw();

    void RenderContent(int) override { PaintNow(); }
    void OnManagedMouse(MemoryRCMouseEvent* event, bool fromManager) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // A mouse event the manager routed back to the control.
    virtual void OnDrawerMouseEvent(const MouseEvent& event) = 0;
    // True while the control tracks a press (then the mouse is its own).
    virtual bool IsTrackingMouse() const { return false; }
    // Called after the render context followed a new size.
    virtual void OnRenderSizeChanged() {}
    // Called by MarkSetUp after the registration, before the first drawing.
    virtual void BeforeFirstDraw() {}
    // Hands a mouse message to the manager when one manages the control
    // and no press is tracked; false when the control handles it itself.
    bool RouteMouseToManager(int kind, int button, WPARAM keys, LPARAM point);
    RECT WindowRectInParent() const;
    // Draws through `renderer` into the render context on `dc` once set up:
    // the normal look, or the disabled one for a disabled control when
    // `showDisabled`.
    void DrawThrough(CZQ_ControlGUIBase* renderer, CDC* dc, bool showDisabled);

private:
    bool m_querying = false;
};
