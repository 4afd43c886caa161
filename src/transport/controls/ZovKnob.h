// The rotary knob of the owner-drawn set: a value 0..maximum shown by a
// pointer line over a face bitmap or by one frame of a frame-strip picture.
// The mouse turns it by the angle around its centre (300 degrees with a gap
// at the bottom, or a full turn that wraps), a click beside the centre steps
// it by one, the forwarded wheel by 10 (1 with Shift), and a double click
// toggles between the default and the last value. Every change goes to the
// notify window as message 1247.
#pragma once

#include "pictures/DIB.h"
#include "platform/mfc/StandardControls.h"

#include <cstdint>
#include <memory>

// Set-up flags of CZovKnob.
constexpr DWORD ZOVK_TRANSPARENT = 0x1; // the face leaves out magenta pixels
constexpr DWORD ZOVK_FULL_TURN = 0x2;   // 360 degrees and wrapping; else 300
constexpr DWORD ZOVK_REDRAW_NOW = 0x4;  // dragging repaints at once
constexpr DWORD ZOVK_ALWAYS = 0x10;     // added to every knob's flags
constexpr DWORD ZOVK_POINTER_SHORTER_6 = 0x20;
constexpr DWORD ZOVK_POINTER_SHORTER_3 = 0x40;
constexpr DWORD ZOVK_SNAP_WHEEL = 0x100; // wheel steps snap to multiples of the step
constexpr DWORD ZOVK_FRAME_STRIP = 0x200;

// To the notify window: wParam the id, lParam the value.
constexpr UINT ZOVK_MSG_VALUE = 1247;
// The skinned dialogs' forwarded mouse wheel: wParam the signed 16-bit delta.
constexpr UINT ZOVK_FORWARDED_WHEEL = 1248;

constexpr COLORREF ZOVK_KEY_COLOUR = RGB(255, 0, 255);
constexpr COLORREF ZOVK_POINTER_COLOUR = RGB(255, 255, 255);
constexpr COLORREF ZOVK_POINTER_AT_DEFAULT = RGB(160, 160, 160);

class CZovKnob : public CStatic {
public:
    CZovKnob();
    ~CZovKnob() override;

    // The picture named by the file from the program's Bitmaps\Default
    // folder, frames = columns x rows squares; non-zero when it loaded.
    virtual int SetFrameStrip(int id, int maximum, int defaultValue, const char* fileName, int value,
                              CWnd* notifyWindow, DWORD flags, int columns, int rows);
    // The face cut from the picture (the whole picture for an empty rectangle).
    virtual int SetBitmaps(int id, int maximum, int defaultValue, const CDIB* picture, int value, CWnd* notifyWindow,
                           DWORD flags, int left, int top, int right, int bottom);
    virtual void Init(int id, int maximum, int defaultValue, COLORREF keyColour, int value, CWnd* notifyWindow,
                      DWORD flags);

    void StepBy(int delta);
    int GetValue() const { return m_value; }
    int GetRememberedValue() const { return m_rememberedValue; }
    DWORD GetFlags() const { return m_flags; }
    // The end of the pointer line in client pixels.
    POINT PointerEnd() const;

protected:
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    LRESULT OnForwardedWheel(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void DrawKnob(CDC& dc);
    int ClientWidth() const;
    double AngleOfValue(int value) const;
    int Clamped(int value) const;
    void NotifyValue() const;
    void Repaint();
    void PostToParent(UINT message, UINT flags, CPoint point);

    int16_t m_id = 0;
    int16_t m_maximum = 0;
    int16_t m_value = 0;
    int16_t m_defaultValue = 0;
    int16_t m_rememberedValue = 0;
    COLORREF m_keyColour = 0;
    CWnd* m_notifyWindow = nullptr;
    bool m_transparent = false;
    bool m_fullTurn = false;
    DWORD m_flags = 0;
    bool m_frameStrip = false;
    int m_frames = 0, m_columns = 0, m_rows = 0;
    // 1 after a press, 2 after the cursor was placed, 0 while turning.
    int m_mousePhase = 0;
    CDIB m_face;
    std::unique_ptr<CDIB> m_frameStripPicture;
    COLORREF m_pointerColour = ZOVK_POINTER_COLOUR;
    COLORREF m_pointerAtDefault = ZOVK_POINTER_AT_DEFAULT;
};
