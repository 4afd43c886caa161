// The colour table: a two-dimensional picker drawn as a skin picture with a
// small black cross-hair. A click or drag turns the cross-hair position into
// a pair of values (one per axis, each over its own range; y grows upwards)
// and posts every change of the pair to the parent; a double click returns
// to the default pair.
#pragma once

#include "gui/controls/SimpleControl.h"
#include "gui/core/CompositeControlTemplates.h"

constexpr DWORD ZQFTC_OPTION_NONE = 0x0;
constexpr DWORD ZQFTC_OPTION_CREATE = 0x1;
constexpr DWORD ZQFTC_OPTION_SUBCLASS = 0x2;
constexpr DWORD ZQFTC_OPTION_MOVEWINDOW = 0x4;
constexpr unsigned ZQFTC_FLAG_NONE = 0x0;
constexpr unsigned ZQFTC_FLAG_BITMAPSIZE = 0x1;

// To the parent: wParam the control, lParam 0; the parent reads the values.
constexpr UINT ZQFTC_MSG_CHANGED = 0x9022;

// The template's record plus the style fields the template has no keys for.
struct tagsZQFTCDescription : tagsZQFarbTafelTemplate {
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD styleEx = 0;
};

class CZQ_FarbTafelCtrl : public CZQ_SimpleControl {
    DECLARE_DYNAMIC(CZQ_FarbTafelCtrl)
public:
    struct AxisRange {
        int minimum = 0, maximum = 0, defaultValue = 0;
    };

    CZQ_FarbTafelCtrl();
    ~CZQ_FarbTafelCtrl() override;

    bool Setup(const tagsZQFTCDescription* description);
    void Init(CZQ_DIB* source, RECT placement, unsigned flags);
    bool SetBitmap(CZQ_DIB* source, const RECT* placement);
    void SizeToBitmap();

    // The owner sets the ranges; the values follow the cross-hair.
    void SetRanges(AxisRange x, AxisRange y);
    int GetXValue() const { return m_x; }
    int GetYValue() const { return m_y; }
    POINT GetCrossHair() const { return m_cross; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PositionToValues();
    void ValuesToPosition();
    void Paint();
    void CreatePen();
    void PostChange();

    AxisRange m_xRange, m_yRange;
    int m_x = 0, m_y = 0;
    bool m_dragging = false;
    HPEN m_pen = nullptr;
    RECT m_area{};
    POINT m_cross{};
    CZQ_DIB m_bitmap;
    unsigned m_flags = 0;
};
