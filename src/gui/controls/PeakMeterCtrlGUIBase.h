// The level meter renderer: it owns what a level meter draws (the bar
// positions in pixels, the layout of up to fourteen bars across the meter,
// the peak-mark colours, the separation colour and the two skin pictures of
// the whole meter, unlit and lit) and turns a level into a bar length on a
// linear, logarithmic or three-segment decibel scale. A bar is drawn by
// copying its lit part from the lit picture and the rest from the unlit
// one, so any segmented look comes from the skin.
#pragma once

#include "gui/controls/ControlGUIBase.h"
#include "gui/core/DIB.h"

#include <vector>

constexpr int ZQP_MAX_BARS = 14;

// The drawing record of one bar.
struct tagsZQPMBARDrawing {
    int position = 0; // lit pixels from the bar's base
    int offset = 0;   // pixels from the meter's edge across the bars
    int thickness = 0;
    RGBAColor<short> colour{0, 0, 0, 0}; // drawn when there is no lit picture
};

// A colour of the peak mark from a position on.
struct tagsZQPMMaxColor {
    COLORREF colour = 0;
    int threshold = 0;
};

struct PeakMeterDrawing;

class CZQ_PeakMeterCtrlGUIBase : public CZQ_ControlGUIBase, public CZQPropertyChangedListener {
public:
    using DibPtr = SmartPointer<CZQ_DIB>;
    using OptionsPtr = SmartPointer<tagsZQGUIGenericOptions>;

    CZQ_PeakMeterCtrlGUIBase();
    ~CZQ_PeakMeterCtrlGUIBase() override;

    // Recomputes the bar length from the control's size and rescales the
    // bar positions to it.
    void Invalidate(CZQ_ControlBase* control) override;
    bool IsUpToDate() const override;
    void DrawNormal(IZQMemoryRC* rc, CZQ_ControlBase* control) override { DrawMeter(rc, control); }
    void DrawDisabled(IZQMemoryRC* rc, CZQ_ControlBase* control) override { DrawMeter(rc, control); }
    void DrawHighlighted(IZQMemoryRC* rc, CZQ_ControlBase* control) override { DrawMeter(rc, control); }
    void DrawPressed(IZQMemoryRC* rc, CZQ_ControlBase* control) override { DrawMeter(rc, control); }
    unsigned char GetAlpha() const override;
    void SetAlpha(unsigned char value) override;
    // A meter draws no text.
    Color GetTextColor() const override { return {0, 0, 0, 0}; }
    void SetTextColor(Color) override {}
    CZQIntRect GetTextOffset() const override { return {}; }
    void SetTextOffset(CZQIntRect) override {}
    unsigned int GetTextFormat() const override { return 0; }
    void SetTextFormat(unsigned int) override {}

    virtual void MarkOutOfDate();
    virtual void MarkUpToDate();
    virtual Color GetSeparationColor() const;
    virtual void SetSeparationColor(Color colour);
    virtual DibPtr GetUnlitPicture() const;
    virtual void SetUnlitPicture(DibPtr picture);
    virtual DibPtr GetLitPicture() const;
    virtual void SetLitPicture(DibPtr picture);
    virtual OptionsPtr GetGenericOptions() const;
    virtual void SetGenericOptions(OptionsPtr options);
    virtual int GetLength() const;
    virtual void SetLength(int length);
    virtual int GetHeadBuffer() const;
    virtual void SetHeadBuffer(int pixels);
    virtual int GetHighPosition() const;
    virtual void SetHighPosition(int pixels);
    virtual int GetLowPosition() const;
    virtual void SetLowPosition(int pixels);
    // Left, top, right and bottom insets as a margin rectangle.
    virtual CZQIntRect GetPeakInsets() const;
    virtual void SetPeakInsets(CZQIntRect insets);
    virtual const tagsZQPMBARDrawing* GetBarDrawing() const;

    // Builds the unlit (0) or lit (1) picture from a rectangle of a skin
    // picture; false only for a rectangle that is empty or outside it.
    BOOL SetBitmap(int index, CZQ_DIB* source, const RECT* rect, CZQ_ControlBase* control);
    void SetBarGeometry(int bar, int thickness, int gap, int startOffset, CZQ_ControlBase* control);
    void SetBarThicknessPercent(int bar, float percent, int count, CZQ_ControlBase* control);
    void SetMaxColor(Color colour, short thickness, short inset, CZQ_ControlBase* control);
    void SetMaxColors(const tagsZQPMMaxColor* colours, int count, CZQ_ControlBase* control);
    tagsZQPMMaxColor FindMaxColor(int position) const;
    int LevelToPixel(float level, CZQ_ControlBase* control) const;
    int GetBarPosition(int bar, CZQ_ControlBase* control) const;
    void SetBarPosition(int bar, int position, CZQ_ControlBase* control);
    void GetBarChangeRect(int bar, int newPosition, int oldPosition, RECT* rect, CZQ_ControlBase* control) const;
    void DrawMeter(IZQMemoryRC* rc, CZQ_ControlBase* control);

    short GetPeakThickness() const;

private:
    void ReplacePicture(DibPtr& slot, DibPtr picture);
    bool BuildGenericPicture(CZQ_DIB* picture, const CZQ_DIB* source, const RECT& rect, CZQ_ControlBase* control);
    void DrawBar(HDC dc, int bar, const RECT& clip, CZQ_ControlBase* control);

    CZQ_PeakMeterCtrlGUIBase* m_meterOwner = nullptr;
    SmartPointer<PeakMeterDrawing> m_data;

public:
    conceptual::Property<CZQ_PeakMeterCtrlGUIBase, Color, 3> SeparationColor;
    conceptual::Property<CZQ_PeakMeterCtrlGUIBase, DibPtr, 3> UnlitPicture;
    conceptual::Property<CZQ_PeakMeterCtrlGUIBase, DibPtr, 3> LitPicture;
    conceptual::Property<CZQ_PeakMeterCtrlGUIBase, OptionsPtr, 3> GenericOptions;
    conceptual::Property<CZQ_PeakMeterCtrlGUIBase, int, 3> Length;
    conceptual::Property<CZQ_PeakMeterCtrlGUIBase, int, 3> HeadBuffer;
    conceptual::Property<CZQ_PeakMeterCtrlGUIBase, int, 3> HighPosition;
    conceptual::Property<CZQ_PeakMeterCtrlGUIBase, int, 3> LowPosition;
    conceptual::Property<CZQ_PeakMeterCtrlGUIBase, CZQIntRect, 3> PeakInsets;
    conceptual::Property<CZQ_PeakMeterCtrlGUIBase, const tagsZQPMBARDrawing*, 1> BarDrawing;
};
