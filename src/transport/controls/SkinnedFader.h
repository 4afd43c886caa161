// The owner-drawn slider of the control set: a static control painted from
// skin pictures (background, thumb in three looks, marked area, value fill)
// or in the classic system-colour look. It follows the mouse, steps on
// clicks beside the thumb and on the forwarded wheel, jumps to its default
// on a double click and reports every change to its notify window.
#pragma once

#include "pictures/DIB.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/StandardControls.h"
#include "transport/controls/OwnerDrawnButtons.h"

#include <cstdint>
#include <memory>

class CZQ_DIB;

// Set-up flags of ZJ_Fader.
constexpr DWORD ZJF_HORIZONTAL = 0x1;
constexpr DWORD ZJF_BORDER = 0x4;          // background one pixel larger than its bitmap
constexpr DWORD ZJF_STRETCH_THUMB = 0x8;   // one thumb of the background's size
constexpr DWORD ZJF_REDRAW_NOW = 0x10;     // repaint at once instead of invalidating
constexpr DWORD ZJF_STEP_NOTIFY = 0x20;    // one message per unit of change
constexpr DWORD ZJF_THREE_PART = 0x40;     // a stretched thumb in three parts: 4-pixel ends, stretched middle
constexpr DWORD ZJF_NO_DBLCLK = 0x80;      // no double-click reset
constexpr DWORD ZJF_DRAG_ANYWHERE = 0x100; // also: vertical moves drive a horizontal fader, flat bar
constexpr DWORD ZJF_RED_AT_ZERO = 0x200;   // flat bar border red at the start
constexpr DWORD ZJF_HIGH_QUALITY = 0x2000;
constexpr DWORD ZJF_CLASSIC = 0x4000;
constexpr DWORD ZJF_DEFAULT_MARKER = 0x8000;
constexpr DWORD ZJF_REPORT_VERTICAL = 0x10000; // a horizontal fader reports like a vertical one

// Messages to the notify window; wParam is the fader's id.
enum ZJFaderMessage : UINT {
    ZJF_MSG_HORIZONTAL_VALUE = 1230, // lParam the new value
    ZJF_MSG_VERTICAL_VALUE = 1231,
    ZJF_MSG_DRAG_START = 1232,
    ZJF_MSG_DRAG_END = 1233,    // lParam the value
    ZJF_MSG_STEPS_START = 1234, // lParam the number of units changed
    ZJF_MSG_STEPS_END = 1235,
};
// The skinned dialogs' forwarded mouse wheel: wParam the signed 16-bit delta.
constexpr UINT WM_FORWARDED_WHEEL = 1248;
// A thumb position from another thread (a player's worker): wParam the
// value, shown as SetThumbPos(value, FALSE, FALSE) on the fader's own thread.
constexpr UINT WM_FADER_SHOW_POSITION = 1249;

class ZJ_Fader : public CStatic {
public:
    ZJ_Fader();
    ~ZJ_Fader() override;

    void SetBitmaps(int id, int rangeMax, int defaultValue, int initialValue, CWnd* notifyWindow,
                    const CDIB* backgroundPicture, const CDIB* thumbPicture, DWORD flags, int left, int top, int right,
                    int bottom, int thumbWidth, int thumbHeight);
    void SetBackgroundBitmap(int id, int rangeMax, int defaultValue, int initialValue, CWnd* notifyWindow,
                             const CDIB* backgroundPicture, DWORD flags, int left, int top, int right, int bottom);
    void SetBitmapsEx(int id, int rangeMax, int defaultValue, int initialValue, CWnd* notifyWindow,
                      const CDIB* backgroundPicture, DWORD flags, int left, int top, int right, int bottom,
                      const RECT* borderRect);
    void SetThumbBitmaps(const CDIB* picture, const RECT& thumbRect, const RECT& defaultThumbRect);
    void SetAreaBackgroundBitmap(const CDIB* picture, int left, int top, int right, int bottom);
    void SetArea(int start, int end, BOOL repaint);
    void SetFillBitmap(const CDIB* picture, const RECT* rect);

    void SetThumbPos(int value, BOOL notify, BOOL force);
    void SetValue(int value);
    int GetValue() const { return m_value; }
    int GetRangeMax() const { return m_rangeMax; }
    int GetRangeMin() const { return m_rangeMin; }
    void SetRange(int minimum, int maximum);
    void SetDefaultValue(int value) { m_defaultValue = value; }
    void SetThumbSize(int width, int height);
    void StepBy(int delta);
    void SetEnabled(BOOL enabled);
    BOOL IsDragging() const { return m_dragging; }
    const RECT& GetThumbRect() const { return m_thumbRect; }
    int GetThumbPixel() const { return m_thumbPixel; }

    virtual BOOL HitTestThumb(int x, int y);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CControlInfoText m_statusText;
    COLORREF m_areaColor = 0;
    COLORREF m_colorAtDefault = static_cast<COLORREF>(-1);
    int32_t m_fillCap = 0;
    int32_t m_fillMiddle = 0;
    int32_t m_pageStep = 0;
    BOOL m_hideThumb = FALSE;
    BOOL m_valueFill = FALSE;
    BYTE m_keepWindowEnabled = 0;
    BOOL m_snap = FALSE;
    int32_t m_snapGrid = 0;
    int32_t m_snapTolerance = 0;

protected:
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    LRESULT OnForwardedWheel(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowPosition(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    bool Horizontal() const { return m_horizontal; }
    // Whether the fader reports through WM_HSCROLL and 1230.
    bool ReportsHorizontally() const { return m_horizontal && !(m_flags & ZJF_REPORT_VERTICAL); }
    HWND NotifyTarget() const;
    void Notify(UINT message, WPARAM wParam, LPARAM lParam) const;
    void NotifyScroll(int value, int code) const;
    // The pixel range of the thumb centre and the thumb rectangle, from the
    // client rectangle.
    void UpdateGeometry();
    int PixelOfValue(int value) const;
    int ValueOfPixel(int pixel) const;
    void Repaint();
    void PageStep(CPoint point);
    void DrawFader(CDC& dc);
    void DrawClassic(CDC& dc, const RECT& area);
    void DrawBackground(CDC& dc, const RECT& area, int sourceWidth, int sourceHeight);
    void DrawBackgroundPart(CDC& dc, const RECT& destination, const RECT& source);
    void DrawValueFill(CDC& dc);
    void DrawFlatBar(CDC& dc, int defaultPixel);
    void DrawThumb(CDC& dc);
    bool EnsureSurface(CDC* windowDC);
    void ReleaseSurface();

    int32_t m_defaultValue = 0;
    int32_t m_rememberedValue = 0;
    int32_t m_id = 0;
    CWnd* m_notifyWindow = nullptr;
    DWORD m_flags = 0;
    int32_t m_thumbHeight = 0;
    int32_t m_thumbWidth = 0;
    RECT m_client{0, 0, 0, 0};
    RECT m_thumbRect{0, 0, 0, 0};
    CPoint m_lastMouse{0, 0};
    int32_t m_dragPixel = 0;
    BOOL m_dragging = FALSE;
    bool m_horizontal = true;
    CDC m_memoryDC;
    CBitmap m_memoryBitmap;
    HGDIOBJ m_previousBitmap = nullptr;
    CDIB m_background, m_fill, m_thumb, m_defaultThumb, m_flashThumb, m_markedArea;
    std::unique_ptr<CZQ_DIB> m_borderedBackground;
    RECT m_border{0, 0, 0, 0};
    int32_t m_areaStart = 0;
    int32_t m_areaEnd = 0;
    int32_t m_value = 0;
    int32_t m_thumbPixel = 0;
    int32_t m_maxPixel = 0;
    int32_t m_minPixel = 0;
    int32_t m_rangeMax = 0;
    int32_t m_rangeMin = 0;
    BOOL m_flash = FALSE;
    BYTE m_enabled = 1;
};
