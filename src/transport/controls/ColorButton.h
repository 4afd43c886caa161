// Small window classes of the older, non-skinned dialogs: the owner-drawn
// colour button with 3D rings, the static frame drawn in three styles, and
// the drawing helpers they share with the transport's bitmap button.
#pragma once

#include "platform/mfc/StandardControls.h"

#include <string>

// Draws |depth| rings inside the rectangle (outermost first; negative depth
// sunken) and shrinks the rectangle by one pixel a ring.
void Draw3DRings(HDC dc, RECT& rect, int depth);
// The text word-wrapped and centred in the rectangle, on a transparent
// background.
void DrawCentredText(HDC dc, const RECT& rect, const std::string& text, COLORREF colour);
// Silver with every second pixel in the colour, shifted by one pixel from
// row to row.
void FillDottedFace(HDC dc, const RECT& rect, COLORREF colour);

class CColorButton : public CButton {
public:
    CColorButton() = default;
    // False when the dialog has no such control to take over.
    bool SubclassButton(UINT controlId, CWnd* parent, COLORREF face, COLORREF text, void* pointer, int frameDepth,
                        bool autoBitmaps);
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_faceColor = RGB(192, 192, 192);
    void* m_pointer = nullptr; // kept for derived buttons
    int32_t m_frameDepth = 0;
    int32_t m_commandId = -1; // sent to the parent on a double click
    BYTE m_autoBitmaps = 0;

protected:
    void OnLButtonDblClk(UINT flags, CPoint point);
    void LoadStateBitmaps(const std::string& name);

    DECLARE_MESSAGE_MAP()
};

// Styles of the coloured frame.
constexpr DWORD kFrameEtchedGroup = 1; // a white frame one pixel off, a near-black one
constexpr DWORD kFrameEtchedLine = 2;  // a line along the longer side
constexpr DWORD kFrameGroupBox = 4;    // silver, white/grey and silver/black frames

class CColoredFrame : public CStatic {
public:
    bool SubclassFrame(UINT controlId, CWnd* parent, DWORD style);

    CWnd* m_parentDialog = nullptr;
    DWORD m_frameStyle = 0;

protected:
    void OnPaint();

    DECLARE_MESSAGE_MAP()
};
