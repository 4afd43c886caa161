// The main window's skinned bars: the picture cut into bands and stretched
// over the bar, the status line (work display) with its triangle and text,
// and the dragging of the main window by the bar.
#pragma once

#include "mainframe/WorkDisplay.h"

#include "platform/mfc/Wnd.h"

#include <memory>
#include <string>
#include <vector>

class CZQ_DIBBase;
class CZQDCLayer;

// Setup flags of CToolDialogBar::SetupSkin.
constexpr DWORD TDB_TOP_BOTTOM_BANDS = 0x1;
constexpr DWORD TDB_SIDE_BANDS = 0x2;
constexpr DWORD TDB_SOFT_STRETCH = 0x4;
constexpr DWORD TDB_DRAGS_WINDOW = 0x8;
constexpr DWORD TDB_TRANSPARENT = 0x10;
// With side bands only: drawn through a fresh window DC, the picture's
// columns taken 4 pixels further in.
constexpr DWORD TDB_SIDE_BANDS_WINDOW_DC = 0x20;

// The bands a picture is cut into: top and bottom rows of height top,
// left and right columns; 0 for bands that are off or do not fit.
struct BarBands {
    int top = 0;
    int left = 0;
    int right = 0;
};
BarBands FitBarBands(SIZE picture, DWORD flags, int top, int left, int right);

// One piece of the picture and where it goes on the bar (x, y, width, height).
struct BarSlice {
    RECT source;
    RECT target;
};
// With inset (side bands only) the columns come from 4 pixels further in.
std::vector<BarSlice> SliceBarPicture(SIZE picture, SIZE bar, const BarBands& bands, bool inset = false);

// A rectangle of the skin picture on a bar scaled by (sx, sy): the bands keep
// their size, the middle grows; with sameSize only the corner moves.
RECT ScaleSkinRect(const RECT& rect, SIZE picture, const BarBands& bands, double sx, double sy, bool sameSize);

// The skin section of the status area's STATUSBAR rectangle for a
// screen-layout value (1: the 800 x 600 layouts, 2: the 1280 x 1024 ones).
const char* StatusBarSkinSection(int screenLayout);
// The horizontal scale of controls for a screen-layout value.
float ControlScaleForLayout(int screenLayout);

// The top tool bar's layout ini of a main screen mode, the skin's variant
// when it exists.
std::string GetTopToolbarSkinFile(int mode);

// The four lines of the work display's triangle: x, first y and length.
struct TriangleLine {
    int x;
    int y;
    int length;
};
std::vector<TriangleLine> WorkDisplayTriangle(const RECT& display);
// The work display's triangle and text in the skin's colours, the text
// bottom-aligned bottomInset above the display's bottom; nothing for an
// empty text.
void DrawWorkDisplayText(HDC dc, const RECT& display, const std::string& text, int fontHeight, int bottomInset);
// The one-pixel frame around the work display, in the skin's colour.
void DrawWorkDisplayFrame(HDC dc, const RECT& display);

class CToolDialogBar : public CWnd, public COldWorkDisplay {
public:
    CToolDialogBar();
    ~CToolDialogBar() override;

    // The picture stays the caller's. A bar with a status area (set before)
    // takes it from the skin's STATUSBAR rectangle.
    void SetupSkin(const CZQ_DIBBase* picture, DWORD flags, int top, int left, int right);
    void SetHasStatusArea(bool has) { m_hasStatusArea = has; }
    const RECT& GetStatusSkinRect() const { return m_statusSkinRect; }
    // Moves the control horizontally by as much as the screen layout's
    // scale moves the reference control's right edge, keeping its size.
    void ShiftControlForScale(int id, int referenceId);
    const BarBands& GetBands() const { return m_bands; }
    // The status line's rectangle in bar coordinates; empty: the bar has none.
    void SetStatusRect(const RECT& rect) { m_statusRect = rect; }
    const std::string& GetStatusText() const { return m_text; }

    // A text drawn on the bar in the status line's style, or with a level
    // (0 to 1000, more when overfull) a meter; fields are found by id.
    void SetField(int id, const RECT& rect, const std::string& text, int level = -1);
    const std::string* GetFieldText(int id) const;

    void ShowStatusText(const char* text, bool frame) override;
    RECT GetProgressRect() override { return m_statusRect; }
    void ClearProgress() override;
    HDC GetProgressDC() override;
    void ReleaseProgressDC(HDC dc, bool coloured) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DrawBackground(HDC dc);
    LRESULT EraseThroughParent(HDC dc);
    bool OnToolTipNeedText(NMHDR* header);
    void DrawWorkText(HDC dc);
    // The status line drawn at once, over its own background.
    void RedrawWorkDisplay(bool frame);
    void DrawWorkBackground(HDC dc, bool frame);
    void DrawFields(HDC dc);
    bool HasStatusArea() const { return m_statusRect.right > m_statusRect.left; }

    const CZQ_DIBBase* m_picture = nullptr;
    DWORD m_flags = 0;
    BarBands m_bands;
    RECT m_statusRect{};
    std::string m_text;
    struct Field {
        int id;
        RECT rect;
        std::string text;
        int level;
    };
    std::vector<Field> m_fields;
    bool m_dragging = false;
    POINT m_dragStart{};
    bool m_hasStatusArea = false;
    RECT m_statusSkinRect{};
    // The status line shows a text a tool tip put there.
    bool m_statusFromTip = false;
    // The progress bar is drawn here, then copied to the status line.
    std::unique_ptr<CZQDCLayer> m_workLayer;
    RECT m_workLayerClient{};
};
