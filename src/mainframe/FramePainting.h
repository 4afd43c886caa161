// The skinned frame: the caption strip with the program's title and its
// three buttons, the window border from the caption and arranger edges, the
// MDI client's backdrop and 2-pixel border.
#pragma once

#include "mainframe/MainFrameSkin.h"

#include "platform/mfc/Wnd.h"

#include <string>

// Caption height c, menu height and frame-border width d, refreshed from
// the system's metrics (a 0 answer keeps the old value).
struct FrameMetrics {
    int caption = 18;
    int menu = 24;
    int border = 4;
    void Refresh();
};
FrameMetrics& GetFrameMetrics();

// A rectangle as (x, y, width, height); source y from the piece's top row.
struct PieceRect {
    int x, y, width, height;
};
// Stretches the source part of a piece over the destination (copy mode).
void StretchPiece(HDC dc, const CZQ_DIB& piece, PieceRect to, PieceRect from);

// The caption's text: the first " & " doubled for the text drawing, every
// "ORVEX " dropped, then " - " and the document's title with " *" when it
// has unsaved changes.
std::string BuildCaptionText(const std::string& frameTitle, const char* documentTitle, bool modified);

// The caption buttons, id 1 close, 2 minimise, 3 maximise or restore, in
// window coordinates (x from the window's left edge).
RECT FrameCaptionButtonRect(const MainFramePieces& pieces, int id, int windowWidth);
// The id of the button under the point (window coordinates), 0 for none.
int FrameCaptionButtonAt(const MainFramePieces& pieces, POINT point, int windowWidth);
// The three buttons, the pushed picture for the pressed id; shifted by
// (dx, dy) from window coordinates.
void DrawFrameCaptionButtons(HDC dc, const MainFramePieces& pieces, int pressed, int windowWidth, int dx, int dy);

// The frame's border, painted over the default frame: the caption piece's
// top and sides, the menu-bar strip, the arranger edges' outer columns.
void PaintFrameBorder(HDC dc, const MainFramePieces& frame, const ArrangerPieces& arranger, int width, int height,
                      bool embedded);
// With border pieces, pieces 0 to 3 stretched over the four sides instead.
void PaintBorderPieces(HDC dc, const MainFramePieces& frame, int width, int height, int borderX, int borderY);
// Whether the active layout embeds its windows (not without a layout).
bool ActiveLayoutIsEmbedded();
// The size the active layout gives the video monitor (none without the
// monitor or its rectangle), and whether that layout embeds its windows.
SIZE ActiveLayoutMonitorSize(bool* embedded);
// Whether the shown video monitor overlaps the window on the screen.
bool MonitorStandsIn(HWND window);
// The MDI client's 2-pixel border from the edges and the video monitor's
// background (monitor: the size the layout gives the video monitor).
void PaintClientBorder(HDC dc, const MainFramePieces& frame, const ArrangerPieces& arranger, int width, int height,
                       SIZE monitor, bool embedded);

// The frame's MDI client: the skin's backdrop tiled, its 2-pixel border.
class CMDIClientWnd : public CWnd {
public:
    CMDIClientWnd() = default;

protected:
    LRESULT OnEraseBackground(WPARAM dc, LPARAM);
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};
