/*
 * Computes the rectangles of the transport band and its controls from the skin's rectangles and
 * the client area, and turns inset text into a RECT.
 */
#include "monitor/MonitorTransportBand.h"

#include "transport/TrakoSkin.h"

#include "views/windows/RectSize.h"

#include "platform/gdi/Rect.h"

TransportBandRects ComputeTransportBandRects(const TransportBandSkin& skin, const RECT& client, int bandHeight,
                                             int leftMargin, int rightMargin)
{
    if (!::IsRectEmpty(&skin.fixed))
        return TransportBandRects{skin.fixed, skin.fixed};
    const RECT& s = skin.skin;
    // With a skin 60 high, a margin of 40 and a client bottom of 600, the band starts as 540 to
    // 600 and then moves down by 10, which centres it on 580.
    RECT band{client.left, client.bottom - Height(s), client.right, client.bottom};
    ::OffsetRect(&band, 0, (Height(s) - bandHeight) / 2);
    if (skin.rectFixed) {
        ::OffsetRect(&band, (Width(client) - Width(s)) / 2, 0);
        band.right = band.left + Width(s);
        band.bottom = band.top + Height(s);
        // Deflating comes last because right and bottom are derived from the undeflated left and
        // top.
        band.left += skin.deflate.left, band.top += skin.deflate.top;
        band.right -= skin.deflate.right, band.bottom -= skin.deflate.bottom;
        return TransportBandRects{band, band};
    }
    RECT controls = band;
    if (Width(s) < Width(band)) {
        // Maps the skin's horizontal middle onto the band's.
        const LONG shift = (band.left + band.right) / 2 - (s.left + s.right) / 2;
        controls.left = shift + s.left;
        controls.right = shift + s.right;
    } else if (Width(s) > Width(band)) {
        controls.left += leftMargin;
        controls.right -= rightMargin;
    }
    return TransportBandRects{controls, band};
}

RECT ParseTransportSkinInsets(const std::string& text)
{
    int numbers[4] = {0, 0, 0, 0};
    ParseSkinNumbers(text, numbers, 4);
    return RECT{numbers[0], numbers[1], numbers[2], numbers[3]};
}
