// The skinned rotary knob: a whole-number value between 0 and a maximum,
// with a default and a remembered value, turned with the mouse (linearly
// or following the cursor's angle) and the wheel. It paints through a plain
// or an extended renderer and reports changes to its notify window with
// ZQK_MSG_VALUE and to its property-changed listeners.
#pragma once

#include "gui/controls/DrawnControl.h"
#include "gui/controls/KnobGUIExtended.h"
#include "gui/core/CompositeControlTemplates.h"

constexpr unsigned ZQK_FLG_NONE = 0x0;
constexpr unsigned ZQK_TRANSPARENT = 0x1;
constexpr unsigned ZQK_360DEGREES = 0x2;
constexpr unsigned ZQK_MOUSEROTATE = 0x10;
constexpr unsigned ZQK_BITMAPSIZE = 0x20;
constexpr unsigned ZQK_EXTENDEDDESIGN = 0x40;

constexpr DWORD ZQK_OPT_SUBCLASS = 0x1;
constexpr DWORD ZQK_OPT_CREATE = 0x2;
constexpr DWORD ZQK_OPT_MOVEWINDOW = 0x4;

// To the notify window: wParam the control id, lParam the value.
constexpr UINT ZQK_MSG_VALUE = 0x9004;

constexpr int ZQPROP_KNOB_VALUE = 18;
constexpr int ZQPROP_KNOB_DEFAULT = 19;
constexpr int ZQPROP_KNOB_MAXIMUM = 21;
constexpr unsigned ZQK_STATE_DRAGGING = 0x8;

// The template's record: maximum, value and default are initValues[0..2],
// the picture is backgroundDib.
using tagsZQKDescription = tagsZQKnobTemplate;

class CZQ_Knob : public CZQ_DrawnControl {
    DECLARE_DYNAMIC(CZQ_Knob)
public:
    CZQ_Knob();
    ~CZQ_Knob() override;

    conceptual::Property<CZQ_Knob, long, 3> Value;
    conceptual::Property<CZQ_Knob, long, 3> Default;
    conceptual::Property<CZQ_Knob, long, 1> RememberedValue;
    conceptual::Property<CZQ_Knob, long, 3> Maximum;

    void CreateRenderer(UINT flags);
    void DestroyRenderer();
    CZQ_KnobGUIBase* GetRenderer() const { return m_renderer; }

    // ---- set-up ----
    BOOL Setup(CWnd* parent, UINT id, const tagsZQKDescription* description);
    void Init(UINT id, long maximum, long defaultValue, CZQ_DIB* picture, long value, CWnd* parent, UINT flags,
              RECT placement, BOOL markSetUp);
    void InitValues(UINT id, long maximum, long defaultValue, long value, UINT flags, CWnd* parent);
    void SetBitmap(int index, CZQ_DIB* picture, const RECT* placement);
    void SetPivot(POINT pivot);
    void SetColors(COLORREF pen, COLORREF defaultColour);
    int SetNeedleReduction(int reduction);

    // ---- values ----
    void SetValue(long value, BOOL force);
    void Update(BOOL erase);
    void StepValue(long delta);
    void DragTo(int x, int y, RECT client);
    static double AngleToFraction(double dx, double dy, BOOL fullCircle);

    virtual BOOL CanRotate() const { return TRUE; }
    virtual long GetValue() const { return m_value; }
    virtual void StoreValue(long value);
    virtual long GetDefaultValue() const { return m_default; }
    virtual void StoreDefaultValue(long value);
    virtual long GetRememberedValue() const { return m_remembered; }
    virtual long GetMaximum() const { return m_maximum; }
    virtual void StoreMaximum(long value);

    void MarkSetUp() override;
    void DrawInto(CDC* dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnDrawerMouseEvent(const MouseEvent&) override {}
    void OnRenderSizeChanged() override { Update(TRUE); }

private:
    void Report(int propertyId);
    void PostValue(long value);
    void ButtonDown(int x, int y);
    void DoubleClick(int x, int y);

    CZQ_Knob* m_owner = nullptr;
    CWnd* m_notify = nullptr;
    long m_maximum = 0;
    long m_value = 0;
    long m_default = 0;
    long m_remembered = 0;
    POINT m_last{};
    int m_rotary = 0;
    CZQ_KnobGUIBase* m_renderer = nullptr;
};
