// The controls of the dynamic effects editor: the category tree, the effect
// list and the list of active effects (both with check boxes, the editor
// decides what a press on them does), and the vertical value slider.
#pragma once

#include "platform/mfc/CommonControls.h"

class CDynamicFXDlg;

class CRFXTreeCtrl : public CTreeCtrl {
public:
    CDynamicFXDlg* m_editor = nullptr;

protected:
    void OnSelChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};

// The press on a row of a list: the row (-1 for none) and whether it hit
// the row's check box.
struct ListPress {
    int item = -1;
    bool onCheckBox = false;
};
ListPress HitTestListPress(const CListCtrl& list, POINT point);

class CRFXListCtrl : public CListCtrl {
public:
    CDynamicFXDlg* m_editor = nullptr;

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnKeyDown(UINT, UINT, UINT) {}
    DECLARE_MESSAGE_MAP()
};

class CRFXActiveListCtrl : public CListCtrl {
public:
    CDynamicFXDlg* m_editor = nullptr;

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT, CPoint) {}
    void OnKeyDown(UINT, UINT, UINT) {}
    DECLARE_MESSAGE_MAP()
};

// A vertical slider drawn by itself over the template's place holder: the
// minimum at the top, a drag moves the thumb by the mouse's way.
class CRFXSliderCtrl : public CWnd {
public:
    CDynamicFXDlg* m_editor = nullptr;

    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    int GetRangeMax() const { return m_max; }
    void SetPos(int position);
    int GetPos() const { return m_pos; }
    // The thumb's way in client pixels.
    void GetChannelRect(RECT* rect) const;
    // The position at a client height on the channel.
    int PositionAtHeight(int y) const;

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    bool m_dragging = false;
    int m_pressY = 0;
    int m_pressPos = 0;
};
