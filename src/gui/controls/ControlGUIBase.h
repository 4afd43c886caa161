// The renderer base: a renderer paints one self-painting control into the
// control's off-screen render context in one of four states. It holds the
// control's skin values as observable properties bound to its own virtual
// accessors, and keeps a flag saying whether the drawing in the render
// context is current.
#pragma once

#include "gui/core/ControlBase.h"
#include "gui/core/ControlRC.h"

#include <string>

class CZQ_ControlGUIBase {
public:
    using Self = CZQ_ControlGUIBase;
    using Color = RGBAColor<short>;

    CZQ_ControlGUIBase();
    virtual ~CZQ_ControlGUIBase() = default;
    CZQ_ControlGUIBase(const CZQ_ControlGUIBase&) = delete;
    CZQ_ControlGUIBase& operator=(const CZQ_ControlGUIBase&) = delete;

    virtual void Invalidate(CZQ_ControlBase* control) = 0;
    virtual bool IsUpToDate() const = 0;
    virtual void DrawNormal(IZQMemoryRC* rc, CZQ_ControlBase* control) = 0;
    virtual void DrawDisabled(IZQMemoryRC* rc, CZQ_ControlBase* control) = 0;
    virtual void DrawHighlighted(IZQMemoryRC* rc, CZQ_ControlBase* control) = 0;
    virtual void DrawPressed(IZQMemoryRC* rc, CZQ_ControlBase* control) = 0;
    virtual unsigned char GetAlpha() const = 0;
    virtual void SetAlpha(unsigned char value) = 0;
    virtual Color GetTextColor() const = 0;
    virtual void SetTextColor(Color value) = 0;
    virtual CZQIntRect GetTextOffset() const = 0;
    virtual void SetTextOffset(CZQIntRect value) = 0;
    virtual unsigned int GetTextFormat() const = 0;
    virtual void SetTextFormat(unsigned int value) = 0;

    // Properties are declared after the owner cell so the cell exists when
    // they bind to it; it is filled last in the constructor.
private:
    Self* m_owner = nullptr;

public:
    conceptual::Property<Self, unsigned char, 3> Alpha;
    conceptual::Property<Self, Color, 3> TextColor;
    conceptual::Property<Self, CZQIntRect, 3> TextOffset;
    conceptual::Property<Self, unsigned int, 3> TextFormat;

protected:
    // Derived renderers bind their own properties to a cell of their own;
    // this one is filled when the base is complete.
    void CompleteBase() { m_owner = this; }
};

// The text offset as four margins: left, top, right, bottom.
inline RECT MarginsOf(const CZQIntRect& r) { return {r.position.x, r.position.y, r.size.cx, r.size.cy}; }
inline CZQIntRect OffsetFromMargins(const RECT& r) { return {{r.left, r.top}, {r.right, r.bottom}}; }
inline COLORREF ToColorRef(const RGBAColor<short>& c)
{
    return RGB(static_cast<BYTE>(c.r), static_cast<BYTE>(c.g), static_cast<BYTE>(c.b));
}
inline RGBAColor<short> FromColorRef(COLORREF c)
{
    return {static_cast<short>(GetRValue(c)), static_cast<short>(GetGValue(c)), static_cast<short>(GetBValue(c)), 255};
}

// The generic drawing options a renderer starts with: `type`, borders
// (10, 0, 10, 0), edge modes (4, 2, 4, 2), centre mode 1, quality 1 and the
// record's defaults for the rest.
SmartPointer<tagsZQGUIGenericOptions> NewRendererOptions(WORD type);

// The longest piece of `text` between any of `separators` (empty pieces
// skipped; of equally long pieces the first): the line or word a caption's
// width is measured by.
std::string LongestPiece(const std::string& text, const char* separators);
