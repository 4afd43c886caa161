// The transport panel's two drag controls drawn from a picture band: the
// shuttle, a spring-loaded lever whose deflection sets a shuttle speed that
// grows exponentially, and the jog, a drum that moves the position by a few
// frames. A drag across the control's width changes the deflection by 2.
#pragma once

#include "gui/core/DIB.h"
#include "platform/mfc/StandardControls.h"

#include <string>

// WM_COMMAND notification codes (high word) the controls send themselves.
constexpr WORD SHUTTLE_CODE_DOWN = 0x1501;
constexpr WORD SHUTTLE_CODE_UP = 0x1502;
constexpr WORD SHUTTLE_CODE_CHANGED = 0x1503;

constexpr const char* kShuttleBandFile = "Bitmaps/newtrako/shuttle-band.jpg";
constexpr const char* kJogBandFile = "Bitmaps/newtrako/jog-band.jpg";

class CShuttleControl_CButton : public CButton {
    DECLARE_DYNAMIC(CShuttleControl_CButton)
public:
    CShuttleControl_CButton();
    ~CShuttleControl_CButton() override;

    // Clears the button styles and loads the band.
    BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetBand(const char* file, bool drum);
    // The control's frame is the skin's part under `rect`; the band goes inside `inner`.
    void SetFrame(const RECT& inner, const RECT& rect, const CZQ_DIBBase* skin);

    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    bool IsBandLoaded() const { return !m_band.IsEmpty(); }

    virtual double GetDragSensitivity(UINT mouseFlags);
    // The window that receives the notifications.
    virtual CWnd* GetParentWnd();
    virtual void Redraw();
    virtual bool LoadBand();

    // The band distorted by the value into a 24-bit picture of width x height.
    bool RenderBand(CZQ_DIB& out, int width, int height) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void Notify(WORD code);
    void Paint(HDC dc);
    RECT BandArea() const;

    double m_value = 0;
    int m_lastX = 0, m_lastY = 0;
    double m_previousValue = 0;
    std::string m_bandFile = kShuttleBandFile;
    bool m_drum = true;
    CZQ_DIB m_band;
    CZQ_DIB* m_frame = nullptr;
    RECT m_controlRect{0, 0, 0, 0};
    RECT m_innerRect{0, 0, 0, 0};
};

// The shuttle's speed for a deflection: 10^v - 1 up to 2 (99 beyond),
// mirrored for the other side.
double ShuttleSpeedForDeflection(double value);

// Drives the shuttle handler at the speed of the deflection.
class CTrakoShuttleControl_CButton : public CShuttleControl_CButton {
public:
    CTrakoShuttleControl_CButton() { m_drum = false; }
    CWnd* GetParentWnd() override { return this; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ApplySpeed();
};

// Jogs the position: a deflection of 1 is 15 frames; five times as fine a drag with Shift.
class CTrakoJogControl_CButton : public CShuttleControl_CButton {
public:
    CTrakoJogControl_CButton() { m_bandFile = kJogBandFile; }
    double GetDragSensitivity(UINT mouseFlags) override;
    CWnd* GetParentWnd() override { return this; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    double OffsetFactor() const;
};
