// The plain colour frame renderer: a filled interior, a one-pixel border and
// an etched separator line, drawn with colours only. Fourteen colour slots
// hold what the frame's skin sets; the extended renderer (ColorFrameExtended.h)
// adds a graphic and a caption.
#pragma once

#include "gui/controls/ControlGUIBase.h"
#include "gui/core/DIB.h"

#include <array>

constexpr int ZQCOLF_COLOR_SLOTS = 14;
// Slots the drawing reads.
constexpr int ZQCOLF_COLOR_BORDER = 0;
constexpr int ZQCOLF_COLOR_LIGHTLINE = 3;
constexpr int ZQCOLF_COLOR_DARKLINE = 4;
constexpr int ZQCOLF_COLOR_BACKGROUND = 11;

struct ColorFrameDrawData {
    DWORD flags = 0; // bit 0: the drawing is up to date
    RECT frameMargins{};
    std::array<RGBAColor<short>, ZQCOLF_COLOR_SLOTS> colours{};
};

class CZQ_ColorFrameGUIBase : public CZQ_ControlGUIBase, public CZQPropertyChangedListener {
public:
    using DibPtr = SmartPointer<CZQ_DIB>;
    using FontPtr = SmartPointer<LOGFONT>;
    using OptionsPtr = SmartPointer<tagsZQGUIGenericOptions>;

    CZQ_ColorFrameGUIBase();
    ~CZQ_ColorFrameGUIBase() override;

    void Invalidate(CZQ_ControlBase* control) override;
    bool IsUpToDate() const override;
    void DrawNormal(IZQMemoryRC* rc, CZQ_ControlBase* control) override { DrawFrame(rc, control); }
    void DrawDisabled(IZQMemoryRC* rc, CZQ_ControlBase* control) override { DrawFrame(rc, control); }
    void DrawHighlighted(IZQMemoryRC* rc, CZQ_ControlBase* control) override { DrawFrame(rc, control); }
    void DrawPressed(IZQMemoryRC* rc, CZQ_ControlBase* control) override { DrawFrame(rc, control); }
    // The plain renderer keeps no alpha and no caption values.
    unsigned char GetAlpha() const override { return 0; }
    void SetAlpha(unsigned char) override {}
    Color GetTextColor() const override { return {0, 0, 0, 0}; }
    void SetTextColor(Color) override {}
    CZQIntRect GetTextOffset() const override { return {}; }
    void SetTextOffset(CZQIntRect) override {}
    unsigned int GetTextFormat() const override { return 0; }
    void SetTextFormat(unsigned int) override {}

    virtual bool SetGraphic(int index, CZQ_DIB* bitmap, const RECT* placement, CZQ_ControlBase* control);
    // Left, top, right and bottom widths of the border, as margins.
    virtual CZQIntRect GetFrameMargins() const;
    virtual void SetFrameMargins(CZQIntRect margins);
    virtual int GetCaptionHeight() const { return 0; }
    virtual void SetCaptionHeight(int) {}
    virtual FontPtr GetCaptionFont() const { return {}; }
    virtual void SetCaptionFont(FontPtr) {}
    virtual OptionsPtr GetGenericOptions() const { return {}; }
    virtual void SetGenericOptions(OptionsPtr) {}
    virtual Color GetTransparencyColor() const { return {0, 0, 0, 255}; }
    virtual void SetTransparencyColor(Color) {}

    // Slots above 13 are ignored.
    void SetColorSlot(int index, Color colour);
    Color GetColorSlot(int index) const;

protected:
    virtual void DrawFrame(IZQMemoryRC* rc, CZQ_ControlBase* control);
    // The etched separator: horizontal when wider than high.
    void DrawEtchedLine(CDC* dc, const RECT& rect, CZQ_ControlBase* control) const;
    ColorFrameDrawData* Plain() const { return m_data.Get(); }

private:
    CZQ_ColorFrameGUIBase* m_frameOwner = nullptr;
    SmartPointer<ColorFrameDrawData> m_data;

public:
    conceptual::Property<CZQ_ColorFrameGUIBase, CZQIntRect, 3> FrameMargins;
    conceptual::Property<CZQ_ColorFrameGUIBase, OptionsPtr, 3> GenericOptions;
    conceptual::Property<CZQ_ColorFrameGUIBase, FontPtr, 3> CaptionFont;
    conceptual::Property<CZQ_ColorFrameGUIBase, int, 3> CaptionHeight;
    conceptual::Property<CZQ_ColorFrameGUIBase, Color, 3> TransparencyColor;
};

// The frame's own control check, shared by both renderers.
class CZQ_ColorFrame;
CZQ_ColorFrame* ColorFrameOf(CZQ_ControlBase* control);
