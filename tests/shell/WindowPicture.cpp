/*
 * Pumps the waiting messages, composes the screen and copies one window's rectangle in a single
 * pass, top-down as whole words for checks and bottom-up as 24-bit rows for the PNG writer.
 */
#include "WindowPicture.h"

#include "pictures/PictureFiles.h"
#include "platform/user/Compositor.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

bool WriteWindowPng(HWND window, const std::string& path, std::vector<uint32_t>* pixels, SIZE* size)
{
    PumpPendingMessages();
    const ScreenImage& screen = ComposeScreen();
    RECT r{};
    ::GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Refused before either output is touched, so the caller's pixels and size stay as they were.
    if (w <= 0 || h <= 0 || r.left < 0 || r.top < 0 || r.right > screen.width || r.bottom > screen.height)
        return false;
    // DIB rows end on a four-byte boundary: a width of 5 needs 15 bytes and takes 16.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    std::vector<BYTE> bits(stride * h, 0);
    pixels->assign(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = screen.At(r.left + x, r.top + y);
            (*pixels)[size_t(y) * w + x] = p;
            // A positive biHeight puts the bottom row first, so the window's row 0 lands in row h
            // - 1.
            BYTE* out = &bits[size_t(h - 1 - y) * stride + size_t(x) * 3];
            out[0] = BYTE(p), out[1] = BYTE(p >> 8), out[2] = BYTE(p >> 16);
        }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    *size = {w, h};
    return WritePngFile(path, &header, bits.data());
}
