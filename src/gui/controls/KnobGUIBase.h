// The plain knob renderer: a background (a solid colour, or a skin picture
// when the colour is magenta) and a needle, a two-pixel line from the pivot
// towards the value's angle, drawn in the default colour while the value
// equals the default and only in the normal look. Angles are degrees
// clockwise on the screen from straight down: a full-circle knob runs from
// 0 to 360, an arc knob from 30 (lower left) to 330 (lower right).
#pragma once

#include "gui/controls/ControlGUIBase.h"
#include "gui/core/DIB.h"

struct tagsZQKDrawing {
    unsigned char alpha = 255;
    DWORD flags = 0; // 0x1 the drawing is current; 0x2 normal look
    RGBAColor<short> textColor{0, 0, 0, 255};
    RGBAColor<short> background{100, 100, 100, 255};
    RGBAColor<short> pen{255, 255, 255, 255};
    RGBAColor<short> defaultColor{160, 160, 160, 255};
    int needleReduction = 6;
    unsigned textFormat = 0;
    CZQIntRect textOffset;
    SmartPointer<CZQ_DIB> backgroundPicture;
    CZQPoint<int> pivot;
};

constexpr DWORD ZQK_DRAWING_CURRENT = 0x1;
constexpr DWORD ZQK_DRAWING_NORMAL = 0x2;

class CZQ_KnobGUIBase : public CZQ_ControlGUIBase, public CZQPropertyChangedListener {
public:
    using DibPtr = SmartPointer<CZQ_DIB>;

    CZQ_KnobGUIBase();
    ~CZQ_KnobGUIBase() override;

    void Invalidate(CZQ_ControlBase* control) override;
    bool IsUpToDate() const override;
    void DrawNormal(IZQMemoryRC* rc, CZQ_ControlBase* control) override;
    void DrawDisabled(IZQMemoryRC* rc, CZQ_ControlBase* control) override;
    void DrawHighlighted(IZQMemoryRC* rc, CZQ_ControlBase* control) override { Draw(rc, control); }
    void DrawPressed(IZQMemoryRC* rc, CZQ_ControlBase* control) override { Draw(rc, control); }
    unsigned char GetAlpha() const override;
    void SetAlpha(unsigned char value) override;
    Color GetTextColor() const override;
    void SetTextColor(Color value) override;
    CZQIntRect GetTextOffset() const override;
    void SetTextOffset(CZQIntRect value) override;
    unsigned int GetTextFormat() const override;
    void SetTextFormat(unsigned int value) override;

    // 0 the background; the extended renderer adds 1 the indicator and 2
    // the knob. False for an empty placement, one outside the picture, an
    // unknown index or a failed copy.
    virtual BOOL SetBitmap(int index, CZQ_DIB* picture, const RECT* placement, CZQ_ControlBase* control);
    virtual DibPtr GetBackgroundPicture() const;
    virtual void SetBackgroundPicture(DibPtr picture);
    virtual Color GetBackgroundColor() const;
    virtual void SetBackgroundColor(Color colour);
    virtual Color GetPenColor() const;
    virtual void SetPenColor(Color colour);
    virtual Color GetDefaultColor() const;
    virtual void SetDefaultColor(Color colour);
    virtual int GetNeedleReduction() const;
    virtual void SetNeedleReduction(int pixels);
    virtual CZQPoint<int> GetPivot() const;
    virtual void SetPivot(int x, int y);
    void SetPivotPoint(CZQPoint<int> pivot) { SetPivot(pivot.x, pivot.y); }

    void OnPropertyChanged(CZQ_Sender* sender, int propertyId) override;

    // The value's angle in degrees (0 for a control that is not a knob).
    static float ValueToAngle(CZQ_ControlBase* control);

protected:
    // A copy of the placement's rectangle of `picture`; null when either is
    // missing or the copy fails.
    static DibPtr BuildPicture(CZQ_DIB* picture, const RECT* placement, CZQ_ControlBase* control);
    // False for an empty placement or one that does not lie in the picture.
    static bool PlacementFits(CZQ_DIB* picture, const RECT* placement);
    tagsZQKDrawing* Record() const { return m_data.Get(); }

private:
    void Draw(IZQMemoryRC* rc, CZQ_ControlBase* control);
    void DrawBackground(CDC* dc, CZQ_ControlBase* control);
    void DrawNeedle(CDC* dc, CZQ_ControlBase* control, POINT start, POINT end);
    void MarkStale();
    // Stores a drawn value and marks the drawing out of date.
    template <class T>
    void Store(T tagsZQKDrawing::*field, T value)
    {
        if (m_data) {
            m_data.Get()->*field = value;
            MarkStale();
        }
    }

    CZQ_KnobGUIBase* m_knobOwner = nullptr;
    SmartPointer<tagsZQKDrawing> m_data;

public:
    conceptual::Property<CZQ_KnobGUIBase, DibPtr, 3> BackgroundPicture;
    conceptual::Property<CZQ_KnobGUIBase, Color, 3> BackgroundColor;
    conceptual::Property<CZQ_KnobGUIBase, Color, 3> PenColor;
    conceptual::Property<CZQ_KnobGUIBase, Color, 3> DefaultColor;
    conceptual::Property<CZQ_KnobGUIBase, int, 3> NeedleReduction;
    conceptual::Property<CZQ_KnobGUIBase, CZQPoint<int>, 3> Pivot;
};
