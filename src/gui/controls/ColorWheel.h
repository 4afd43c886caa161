// The colour wheel: a hue/saturation disc at one value (the L value) with a
// reticle picture the user drags over it. The reticle's angle about the
// centre is the hue (0 at the top, growing counter-clockwise), its distance
// the saturation. The disc is rendered once into a bitmap of its own and
// composed with reticle and guide line on every paint.
#pragma once

#include "gui/controls/DrawnControl.h"
#include "gui/core/CompositeControlTemplates.h"

constexpr DWORD ZQCW_OPT_CREATE = 0x1;
constexpr DWORD ZQCW_OPT_SUBCLASS = 0x2;
constexpr DWORD ZQCW_OPT_MOVEWINDOW = 0x8;

constexpr unsigned ZQCW_FLG_MOUSE_WHEEL_Y_INCREASE = 0x1;
constexpr unsigned ZQCW_FLG_MOUSE_WHEEL_LINEAR_VALUE_ADAPTION = 0x2;
constexpr unsigned ZQCW_FLG_ANTIALIASED_BACKGROUND = 0x4;
constexpr unsigned ZQCW_FLG_MOUSE_WHEEL_HUE_VALUE_ADAPTION = 0x8;
constexpr unsigned ZQCW_FLG_MARK_FUNDAMENTAL_COLORS = 0x10;

// The template's record plus the window fields the template has no keys for.
struct tagsZQCWDescription : tagsZQColorWheelTemplate {
    RECT windowRect{};
    DWORD style = WS_CHILD | WS_VISIBLE;
};

class CZQ_ColorWheelListener : public virtual CZQ_Listener {
public:
    virtual void OnColorChanged(CZQ_Sender*) {}
    virtual void OnColorPicked(CZQ_Sender*) {}
    virtual void OnZoomChanged(CZQ_Sender*) {}
};

// One running bit per event, equal to its mask bit.
class CZQ_ColorWheelListenerAccu : public CZQ_ListenerAccu {
public:
    enum Event : DWORD { kColorPicked = 0x2, kColorChanged = 0x4, kZoomChanged = 0x8 };
    void FireColorChanged(CZQ_Sender* sender) { Fire(kColorChanged, &CZQ_ColorWheelListener::OnColorChanged, sender); }
    void FireColorPicked(CZQ_Sender* sender) { Fire(kColorPicked, &CZQ_ColorWheelListener::OnColorPicked, sender); }
    void FireZoomChanged(CZQ_Sender* sender) { Fire(kZoomChanged, &CZQ_ColorWheelListener::OnZoomChanged, sender); }

private:
    void Fire(Event event, void (CZQ_ColorWheelListener::*operation)(CZQ_Sender*), CZQ_Sender* sender)
    {
        Dispatch<CZQ_ColorWheelListener>(m_busy, event, event, EListenerRule::None, [&](CZQ_ColorWheelListener* l) {
            (l->*operation)(sender);
            return true;
        });
    }
    DWORD m_busy = 0;
};

struct ColorWheelData;

class CZQ_ColorWheel : public CZQ_DrawnControl, public CZQ_ColorWheelListenerAccu {
    DECLARE_DYNAMIC(CZQ_ColorWheel)
public:
    CZQ_ColorWheel();
    ~CZQ_ColorWheel() override;

    bool Setup(CWnd* parent, int id, const tagsZQCWDescription* description);
    bool SetReticleGraphic(int index, CZQ_DIB* source, const RECT* placement);
    // 1 the background colour, 2 the line colour.
    bool SetWheelColor(int which, const COLORREF* colour);
    // The reticle centre in percent of the radius, x to the right, y up.
    void GetReticlePercent(float* x, float* y) const;
    bool SetReticlePercent(float x, float y);
    bool GetHueSat(float* hue, float* saturation) const;
    bool SetHueSat(float hue, float saturation);
    void Refresh(bool erase);
    float GetZoom() const;
    // The disc bitmap's size (0 before the first paint).
    CZQSize<int> GetWheelBitmapSize() const;
    CZQSize<int> GetWheelSize() const;

    void MarkSetUp() override;
    void DrawInto(CDC* dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnDrawerMouseEvent(const MouseEvent& event) override;
    bool IsTrackingMouse() const override { return (GetState() & 0x8) != 0; }
    void OnRenderSizeChanged() override;

private:
    void ScreenToWheel(int x, int y, float* u, float* v) const;
    void ReticleCentre(float* u, float* v) const;
    void MoveReticleTo(float u, float v);
    void ResetHome();
    void UpdateDirection();
    void RenderBackground(CDC* dc);
    void MarkFundamentalColors(HDC dc) const;
    void DrawReticle(HDC dc) const;
    void DrawReticleLine(HDC dc) const;
    void Notify(void (CZQ_ColorWheelListenerAccu::*fire)(CZQ_Sender*));
    void ButtonDown(int x, int y);
    void DragTo(int x, int y);
    void ButtonUp();
    void ToggleHome();
    void Wheel(int delta, UINT keys);

    ColorWheelData* m_data;
};
