/*
 * Draws text by way of a GDI bitmap: the caller's pixels are copied into a DIB section, the text
 * is put on top there, and the result is copied back.
 */
#include "pictures/DibText.h"

#include "pictures/DibToolkit.h"
#include "platform/gdi/Gdi.h"

#include <cstring>

bool DrawTextOnDib(const BITMAPINFOHEADER* header, BYTE* bits, const char* text, int x, int y, int height,
                   COLORREF color, const char* face, COLORREF background)
{
    if (!header || !bits || !text || header->biBitCount != 24 || header->biCompression != BI_RGB || height <= 0)
        return false;
    // A DIB section of the same layout takes the pixels, the text and gives them back.
    BITMAPINFO info{};
    // biHeight keeps its sign, so the section stores its rows in the same order and one memcpy in
    // either direction suffices.
    info.bmiHeader = *header;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    void* sectionBits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &sectionBits, nullptr, 0);
    if (!section || !sectionBits)
        return false;
    const size_t bytes = static_cast<size_t>(DibImageBytes(header));
    std::memcpy(sectionBits, bits, bytes);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, section);
    HFONT font = CreateFont(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, face);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, background == DIBTEXT_TRANSPARENT ? TRANSPARENT : OPAQUE);
    if (background != DIBTEXT_TRANSPARENT)
        SetBkColor(dc, background);
    SetTextColor(dc, color);
    if (x == DIBTEXT_CENTRED) {
        SIZE extent{};
        GetTextExtentPoint32(dc, text, int(std::strlen(text)), &extent);
        // In a picture 640 wide, text 200 wide starts at 220; text wider than the picture gets a
        // negative x.
        x = (int(header->biWidth) - int(extent.cx)) / 2;
    }
    const BOOL drawn = TextOut(dc, x, y, text, -1);
    // Font and bitmap must be out of the device context before they can be deleted.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteDC(dc);
    // When drawing fails the caller's pixels stay as they were.
    if (drawn)
        std::memcpy(bits, sectionBits, bytes);
    DeleteObject(section);
    return drawn != FALSE;
}
