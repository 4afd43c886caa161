// The video monitor as a window of the main screen's layout: the layout
// manager places and docks it, and its request to float the monitor is
// answered by the full-screen layout. CTheNewTrakoGraphics, the monitor the
// program makes, sizes its bottom margin for the transport band of the
// monitor's skin ("NEWTRAKO:CGRAPH" of surface.ini) and docks the
// transport panel in that band.
#pragma once

#include "mainframe/LayoutWnd.h"
#include "monitor/Graphics.h"
#include "transport/TransportPanel.h"

// The name string of the monitor's layout window.
constexpr UINT IDS_VIDEO_MONITOR_LAYOUT = 8601;
// The start-up step of the monitor's creation.
constexpr UINT IDS_VIDEO_SYSTEM_STARTING = 7917;
// Late creation of the transport band.
constexpr UINT WM_CREATE_TRANSPORT_BAND = 2313;

class CGraphicsLayoutWindowBase : public CLayoutWndHandleCloseAndChangeStyle {};

class CGraphicsLayoutWnd : public CLayoutWndTmpl<CGraphics, CGraphicsLayoutWindowBase> {
public:
    // Makes the skinned dialog a child of the parent and registers it as "Graphics".
    int CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char* title) override;
    // In full screen the layout leaves the monitor alone.
    bool OnLayoutChanged(_tLayoutWndID windows, DWORD options) override;
    // Detached is full screen.
    bool IsMaximized() const override { return IsFullScreen(); }
    bool SetMaximized(bool detach, bool force) override;
    int GetMaximizedShowCommand() const override { return SW_SHOWNOACTIVATE; }
    // Layout rectangles are picture rectangles.
    void ToLayoutRect(RECT& rect) override { GetPictureRect(&rect, &rect); }
    void FromLayoutRect(RECT& rect) override { PictureToClientRect(&rect); }
    // Snaps a pane to the size table: direction 0 next smaller, 1 next larger, 2 largest.
    bool AdjustRect(RECT& rect, int direction) override;
    // A monitor not yet shown in this layout starts in full screen only
    // when its layout rectangle lies off its owner's display.
    bool MayStayMaximized(bool notYetShown) override { return IsOffOwnerDisplay(notYetShown); }
    // True unless asked to check and the layout's rectangle is known and
    // lies on the display of the owner (or parent) window.
    bool IsOffOwnerDisplay(bool check) const;
    // A layout forgets the full screen of a monitor on its owner's display.
    void OnWindowInfoFinal(CLayout* layout, _tLayoutWindowInfo& info) override { AdjustPlacementRecord(layout, info); }
    void AdjustPlacementRecord(CLayout* layout, _tLayoutWindowInfo& info) const;

    // The layout switches full screen: it detaches or attaches the window.
    int SetFullScreen(bool on) override;
    // The full-screen rectangles are not the layout's: the window reports
    // none while it takes them, and reports again afterwards.
    void ShowFullScreen() override;
};

// The transport panel's child id in the monitor.
constexpr UINT IDC_MONITOR_TRANSPORT = 52400;

// The monitor's transport panel: it lies in the band at the bottom, and
// its controls are scaled into the rectangle the monitor computes for them.
class CMonitorTransportPanel : public CTransportPanel {
public:
    using CTransportPanel::CTransportPanel;
    void GetLayoutRects(RECT* scale, RECT* align) override;
    // The controls are about to be made: the band takes its height.
    void PrepareControls() override;
};

class CTheNewTrakoGraphics : public CGraphicsLayoutWnd {
public:
    CTheNewTrakoGraphics();
    // The monitor, then its transport panel in the band (one message later
    // with the skin's "late_creation").
    int CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char* title) override;
    // The band height from the transport skin, the current bottom margin when fixed.
    int GetTransportHeight() const;
    int GetTransportBandHeight() const override { return GetTransportHeight(); }
    // The rectangle the controls are scaled into; the band they are
    // aligned in goes to *band (client coordinates).
    RECT GetTransportRect(RECT* band = nullptr) const;
    // The band's height may have changed: the picture keeps its size.
    void OnTransportHeightChanged();
    // A pass that changed the window set gives the band its height again
    // and lays the transport out anew.
    void OnBeforeShow(DWORD applyFlags, bool maximized) override;
    CTransportPanel& Transport() { return m_transport; }
    CNewTrakoWindowBase* GetTransportPart() override { return &m_transport; }
    // The skin the band is read from ("NEWTRAKO:CGRAPH" of surface.ini).
    CTrakoSkinReader& BandSkin() const { return m_bandSkin; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool CreateTransport();
    // The panel's window covers the bottom margin; its controls scale to the band.
    void PlaceTransport();

    mutable CTrakoSkinReader m_bandSkin;
    CMonitorTransportPanel m_transport{kTransportSkinFile, kTransportSkinSection};
};

// Enters the monitor into the layout manager's table of on-demand windows.
void RegisterVideoMonitorLayoutWindow();
