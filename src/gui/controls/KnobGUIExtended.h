// The extended knob renderer: the background picture, then the part of a
// position-indicator picture inside the sector from a start point to the
// value's angle (a lit scale), then a knob picture turned by that angle.
#pragma once

#include "gui/controls/KnobGUIBase.h"

struct tagsZQKExtendedDrawing {
    unsigned char alpha = 255;
    DWORD flags = 0; // 0x1 the drawing is current; 0x2 normal look (kept, not drawn with)
    RGBAColor<short> textColor{0, 0, 0, 255};
    unsigned textFormat = 0;
    CZQIntRect textOffset;
    SmartPointer<CZQ_DIB> indicator;
    SmartPointer<CZQ_DIB> knob;
    CZQPoint<int> start; // end of the sector's first edge; x 0: none
};

class CZQ_KnobGUIExtended : public CZQ_KnobGUIBase {
public:
    CZQ_KnobGUIExtended();
    ~CZQ_KnobGUIExtended() override;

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
    BOOL SetBitmap(int index, CZQ_DIB* picture, const RECT* placement, CZQ_ControlBase* control) override;
    void OnPropertyChanged(CZQ_Sender* sender, int propertyId) override;

    // Turns the point straight below the centre by `radians` clockwise: the
    // start of the lit sector.
    void SetStartAngle(float radians);
    CZQPoint<int> GetStartPoint() const { return m_ext ? m_ext->start : CZQPoint<int>{}; }
    virtual DibPtr GetIndicatorPicture() const;
    virtual void SetIndicatorPicture(DibPtr picture);
    virtual DibPtr GetKnobPicture() const;
    virtual void SetKnobPicture(DibPtr picture);

private:
    void Draw(IZQMemoryRC* rc, CZQ_ControlBase* control);
    void DrawIndicator(CDC* dc, CZQ_ControlBase* control, float angle);
    void DrawKnob(CDC* dc, float angle);
    void MarkStale();

    CZQ_KnobGUIExtended* m_extOwner = nullptr;
    SmartPointer<tagsZQKExtendedDrawing> m_ext;

public:
    conceptual::Property<CZQ_KnobGUIExtended, DibPtr, 3> IndicatorPicture;
    conceptual::Property<CZQ_KnobGUIExtended, DibPtr, 3> KnobPicture;
};
