// The extended colour frame renderer: a graphic cut out of a skin bitmap
// (stretched, drawn with a colour key or with the generic drawing options)
// and a caption with its own font, colour, height, offset and format.
#pragma once

#include "gui/controls/ColorFrameGUIBase.h"

struct ColorFrameExtendedData {
    unsigned char alpha = 0;
    DWORD flags = 0; // bit 0: the drawing is up to date
    RECT frameMargins{};
    unsigned textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    RECT textOffset{};
    RGBAColor<short> captionColour{0, 0, 0, 0};
    SmartPointer<LOGFONT> captionFont;
    int captionHeight = 0;
    SmartPointer<CZQ_DIB> graphic;
    RGBAColor<short> transparency{0, 0, 0, 255};
    SmartPointer<tagsZQGUIGenericOptions> options;
};

class CZQ_ColorFrameExtended : public CZQ_ColorFrameGUIBase {
public:
    CZQ_ColorFrameExtended();
    ~CZQ_ColorFrameExtended() override;

    void Invalidate(CZQ_ControlBase* control) override;
    bool IsUpToDate() const override;
    unsigned char GetAlpha() const override;
    void SetAlpha(unsigned char value) override;
    Color GetTextColor() const override;
    void SetTextColor(Color value) override;
    CZQIntRect GetTextOffset() const override;
    void SetTextOffset(CZQIntRect value) override;
    unsigned int GetTextFormat() const override;
    void SetTextFormat(unsigned int value) override;

    // Cuts the graphic (index 0) out of `bitmap`; false for missing
    // arguments, a placement that is empty or outside the bitmap, another
    // index or a failed copy (the previous graphic stays).
    bool SetGraphic(int index, CZQ_DIB* bitmap, const RECT* placement, CZQ_ControlBase* control) override;
    CZQIntRect GetFrameMargins() const override;
    void SetFrameMargins(CZQIntRect margins) override;
    int GetCaptionHeight() const override;
    void SetCaptionHeight(int height) override;
    FontPtr GetCaptionFont() const override;
    void SetCaptionFont(FontPtr font) override;
    OptionsPtr GetGenericOptions() const override;
    void SetGenericOptions(OptionsPtr options) override;
    Color GetTransparencyColor() const override;
    void SetTransparencyColor(Color colour) override;
    virtual DibPtr GetGraphic() const;

    // The caption box for a text offset (see DrawCaptionInOffsetRect).
    static RECT CaptionBoxForOffset(const RECT& rect, const RECT& offset);

protected:
    void DrawFrame(IZQMemoryRC* rc, CZQ_ControlBase* control) override;

private:
    bool GraphicLoaded() const;
    void Stale();
    void DrawCaptionText(HDC dc, const char* text, RECT box, unsigned format) const;

    CZQ_ColorFrameExtended* m_extOwner = nullptr;
    SmartPointer<ColorFrameExtendedData> m_ext;

public:
    conceptual::Property<CZQ_ColorFrameExtended, DibPtr, 1> Graphic;
};
