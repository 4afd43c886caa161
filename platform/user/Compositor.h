// Layered windows and the compositor that builds the in-memory screen from
// the top-level windows in z-order.
#pragma once

#include "platform/user/UserTypes.h"

#include <cstdint>
#include <vector>

constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;
constexpr DWORD ULW_COLORKEY = 0x00000001;
constexpr DWORD ULW_ALPHA = 0x00000002;
constexpr DWORD ULW_OPAQUE = 0x00000004;

// For WS_EX_LAYERED windows. A layered window shows nothing until one of
// these is first called. SetLayeredWindowAttributes applies a constant alpha
// and/or a colour key to what the window paints into its backing store.
// UpdateLayeredWindow replaces the content by a copy of `src` (32-bit,
// premultiplied when ULW_ALPHA with AC_SRC_ALPHA) and may move and resize the
// window; from then on the window's painting is not shown.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
BOOL UpdateLayeredWindow(HWND hwnd, HDC dstDC, POINT* dstPos, SIZE* size, HDC srcDC, POINT* srcPos, COLORREF key,
                         BLENDFUNCTION* blend, DWORD flags);

// ---- the virtual screen ------------------------------------------------------------------
// Size of the screen (default 1280 x 800); changing it redraws everything
// and maximised top-level windows fill it again.
void SetVirtualScreenSize(int width, int height);
SIZE GetVirtualScreenSize();
void SetDesktopColor(COLORREF color); // what shows where no window is (default RGB(58, 110, 165))

// The composed screen: B, G, R, A bytes (alpha 255), top-down, width * 4
// per row.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB words
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
    COLORREF ColorAt(int x, int y) const
    {
        uint32_t p = At(x, y);
        return RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p));
    }
};
// Recomposes what changed since the last call and returns the screen.
// `changed` (optional) receives the bounding box of what changed (empty when
// nothing did). Safe to call from any thread.
const ScreenImage& ComposeScreen(RECT* changed = nullptr);
// A counter raised by every change that can alter the screen.
DWORD GetScreenChangeCount();
// Tells the compositor that a window's backing store was drawn into.
void MarkWindowDirty(HWND hwnd);
