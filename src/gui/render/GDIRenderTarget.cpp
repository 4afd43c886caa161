#include "gui/render/GDIRenderTarget.h"

#include "platform/gdi/Gdi.h"

namespace {

COLORREF ToColorRef(ColorRGB c) { return RGB(c.red, c.green, c.blue); }

} // namespace

void GDIRenderTarget::FillRect(RECT rect, ColorRGB color)
{
    if (!m_dc)
        return;
    HBRUSH brush = CreateSolidBrush(ToColorRef(color));
    ::FillRect(m_dc, &rect, brush);
    DeleteObject(brush);
}

SIZE GDIRenderTarget::DrawText(const std::string& text, const TextStyle& style, const RECT& rect, int* descent,
                               UINT format)
{
    RECT r = rect;
    HFONT font = CreateFont(style.height, style.width, style.escapement, style.orientation, style.weight, style.italic,
                            style.underline, style.strikeOut, style.charSet, style.outPrecision, style.clipPrecision,
                            style.quality, style.pitchAndFamily, style.faceName.c_str());
    HGDIOBJ previous = SelectObject(m_dc, font);
    TEXTMETRIC metrics{};
    if (GetTextMetricsA(m_dc, &metrics) && descent)
        *descent = metrics.tmDescent;
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(m_dc, ToColorRef(style.color));
    // DT_NOPREFIX: an ampersand is text, not an accelerator mark.
    DrawTextA(m_dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_NOPREFIX);
    SelectObject(m_dc, previous);
    DeleteObject(font);
    return {r.right - r.left, r.bottom - r.top};
}
