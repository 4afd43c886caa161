// Layered-window attributes and the compositor that builds the virtual
// screen from the top-level windows, bottom to top.
#include "platform/user/Compositor.h"

#include "platform/user/UserInternal.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Vectorise.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <pixman.h>
#include <span>

namespace tev::user {

namespace {

struct CompositorState {
    ScreenImage image;
    DWORD lastChanges = 0;
    struct Seen {
        DWORD generation = 0;
        DWORD content = 0;
        RECT rect{};
        HBITMAP backing = nullptr;
    };
    std::map<HWND, Seen> seen;
    HBITMAP display = nullptr; // what CreateDC("DISPLAY") and GetDC(null) draw on
    // The part of the display bitmap behind the composed screen: brought up
    // to date while a DC holds the bitmap and before a new display DC takes
    // it, not on every composition.
    RECT displayStale{};
};

CompositorState& C()
{
    static CompositorState* c = new CompositorState();
    return *c;
}

inline uint32_t Div255(uint32_t v) { return (v + 127) / 255; }

// src * a + dst * (255 - a), rounded to nearest per channel. Red and blue
// are worked in two 16-bit lanes of one word; the division by 255 is the
// exact (t + (t >> 8)) >> 8 form.
inline uint32_t Lerp(uint32_t src, uint32_t dst, uint32_t a)
{
    const uint32_t na = 255 - a;
    uint32_t rb = (src & 0x00FF00FF) * a + (dst & 0x00FF00FF) * na + 0x00800080;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    uint32_t g = ((src >> 8) & 0xFF) * a + ((dst >> 8) & 0xFF) * na + 0x80;
    g = ((g + (g >> 8)) >> 8) & 0xFF;
    return 0xFF000000 | rb | (g << 8);
}

// Source over with premultiplied colour, scaled by a constant alpha.
inline uint32_t OverPremultiplied(uint32_t src, uint32_t dst, uint32_t constant)
{
    uint32_t sa = Div255((src >> 24) * constant);
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t s = Div255(((src >> shift) & 0xFF) * constant), d = (dst >> shift) & 0xFF;
        out |= std::min<uint32_t>(255, s + Div255(d * (255 - sa))) << shift;
    }
    return out;
}

inline COLORREF PixelColor(uint32_t p) { return RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p)); }

// Lock held.
void BringDisplayUpToDate(CompositorState& c)
{
    const ScreenImage& img = c.image;
    RECT& stale = c.displayStale;
    GdiPixelBuffer pb{};
    if (IsRectEmpty(&stale) || !c.display || !GdiGetBitmapPixels(c.display, &pb) || pb.width != img.width ||
        pb.height != img.height)
        return;
    const RECT all{0, 0, img.width, img.height};
    IntersectRect(&stale, &stale, &all);
    for (int y = stale.top; y < stale.bottom; ++y)
        std::memcpy(pb.rows + y * pb.pitch + stale.left * 4, img.pixels.data() + size_t(y) * img.width + stale.left,
                    size_t(stale.right - stale.left) * 4);
    stale = RECT{};
}

void RefreshDisplay()
{
    Lock lock(S().mutex);
    BringDisplayUpToDate(C());
}

void EnsureDisplay(State& s)
{
    CompositorState& c = C();
    if (c.display) {
        BITMAP bm{};
        if (GetObject(c.display, sizeof bm, &bm) && bm.bmWidth == s.screenWidth && bm.bmHeight == s.screenHeight)
            return;
        GdiSetDisplayBitmap(nullptr);
        DeleteObject(c.display);
    }
    GdiPixelBuffer pb;
    c.display = GdiCreateBitmap32(s.screenWidth, s.screenHeight, &pb);
    c.displayStale = RECT{0, 0, s.screenWidth, s.screenHeight};
    GdiSetDisplayBitmap(c.display);
    GdiSetDisplayRefresh(&RefreshDisplay);
}

// The parts of the window on screen: its rectangle cut by its region.
std::vector<RECT> WindowPieces(const Window* w, const RECT& wr)
{
    std::vector<RECT> pieces;
    if (!w->region) {
        pieces.push_back(wr);
        return pieces;
    }
    DWORD size = GetRegionData(w->region, 0, nullptr);
    if (!size)
        return pieces;
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (!GetRegionData(w->region, size, data))
        return pieces;
    const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
    for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        RECT r = rects[i];
        OffsetRect(&r, wr.left, wr.top);
        RECT clipped;
        if (IntersectRect(&clipped, &r, &wr))
            pieces.push_back(clipped);
    }
    return pieces;
}

// How a window's pixels land on the screen, chosen once per window so the
// per-pixel loops stay branch-free in the common cases.
struct RowBlend {
    enum Kind { Copy, Lerp, Over } kind = Copy;
    uint32_t alpha = 255;
    bool keyed = false;
    COLORREF key = 0;

    // Hides everything below it.
    bool Opaque() const { return kind == Copy && !keyed; }
};

// Colour-keyed rows: one pixel at a time.
void BlendKeyedRow(uint32_t* dst, const uint32_t* src, int count, const RowBlend& b)
{
    for (int i = 0; i < count; ++i) {
        uint32_t p = src[i];
        if (PixelColor(p) == b.key)
            continue;
        switch (b.kind) {
        case RowBlend::Copy: dst[i] = p | 0xFF000000; break;
        case RowBlend::Lerp: dst[i] = Lerp(p, dst[i], b.alpha); break;
        case RowBlend::Over: dst[i] = OverPremultiplied(p, dst[i], b.alpha); break;
        }
    }
}

// A constant-alpha row, Lerp pixel by pixel: the compiler widens the loop to
// eight or sixteen pixels a step.
TEV_VECTOR_CLONES
void LerpRow(uint32_t* __restrict dst, const uint32_t* __restrict src, int count, uint32_t alpha)
{
    for (int i = 0; i < count; ++i)
        dst[i] = Lerp(src[i], dst[i], alpha);
}

RowBlend BlendOf(const Window* w)
{
    RowBlend b;
    if (w->ulw) {
        b.keyed = (w->ulwFlags & ULW_COLORKEY) != 0;
        b.key = w->ulwKey;
        b.alpha = w->ulwAlpha;
        if (!(w->ulwFlags & ULW_OPAQUE))
            b.kind = w->ulwPerPixel ? RowBlend::Over : RowBlend::Lerp;
    } else if (w->exStyle & WS_EX_LAYERED) {
        b.keyed = (w->lwaFlags & LWA_COLORKEY) != 0;
        b.key = w->lwaKey;
        b.alpha = w->lwaAlpha;
        if (w->lwaFlags & LWA_ALPHA)
            b.kind = RowBlend::Lerp;
    }
    return b;
}

// A pixman region of screen pixels, released with its scope.
struct ScreenRegion {
    ScreenRegion() { pixman_region32_init(&region); }
    explicit ScreenRegion(const RECT& r)
    {
        pixman_region32_init_rect(&region, r.left, r.top, unsigned(std::max<LONG>(0, r.right - r.left)),
                                  unsigned(std::max<LONG>(0, r.bottom - r.top)));
    }
    explicit ScreenRegion(const std::vector<pixman_box32_t>& boxes) // in any order, overlapping or not
    {
        pixman_region32_init_rects(&region, boxes.data(), int(boxes.size()));
    }
    ScreenRegion(ScreenRegion&& other) noexcept : region(other.region) { pixman_region32_init(&other.region); }
    ScreenRegion(const ScreenRegion&) = delete;
    ScreenRegion& operator=(const ScreenRegion&) = delete;
    ~ScreenRegion() { pixman_region32_fini(&region); }

    bool Empty() const { return !pixman_region32_not_empty(&region); }
    std::span<const pixman_box32_t> Boxes() const
    {
        int count = 0;
        const pixman_box32_t* boxes = pixman_region32_rectangles(&region, &count);
        return {boxes, size_t(count)};
    }

    pixman_region32_t region;
};

// The window's pixels: its UpdateLayeredWindow content or its backing store.
struct WindowPixels {
    uint8_t* rows = nullptr;
    ptrdiff_t pitch = 0;
    int width = 0;
    int height = 0;
};

bool PixelsOf(Window* w, WindowPixels& px)
{
    if (w->ulw) {
        px = {reinterpret_cast<uint8_t*>(w->ulwPixels.data()), ptrdiff_t(w->ulwWidth) * 4, w->ulwWidth, w->ulwHeight};
        return true;
    }
    EnsureBacking(w);
    GdiPixelBuffer pb{};
    if (!w->backing || !GdiGetBitmapPixels(w->backing, &pb))
        return false;
    px = {pb.rows, pb.pitch, pb.width, pb.height};
    return true;
}

// The screen pixels a window paints within `area`: the parts of its
// rectangle its region keeps, as far as its pixels reach.
ScreenRegion WindowArea(const Window* w, const RECT& wr, const WindowPixels& px, const RECT& area)
{
    RECT reach{wr.left, wr.top, std::min<LONG>(wr.right, wr.left + px.width),
               std::min<LONG>(wr.bottom, wr.top + px.height)};
    IntersectRect(&reach, &reach, &area);
    ScreenRegion result(reach);
    if (!w->region)
        return result;
    std::vector<pixman_box32_t> boxes;
    for (const RECT& piece : WindowPieces(w, wr))
        boxes.push_back({piece.left, piece.top, piece.right, piece.bottom});
    ScreenRegion pieces(boxes);
    pixman_region32_intersect(&result.region, &result.region, &pieces.region);
    return result;
}

// One window as it is drawn this time: what of it shows, and how.
struct Layer {
    Window* window;
    RECT rect;
    WindowPixels pixels;
    RowBlend blend;
    ScreenRegion shown; // not hidden by an opaque window above
};

// Opaque copies and premultiplied blends are pixman's SRC and OVER (with the
// constant alpha as a solid mask), which round as the one-pixel forms above;
// the constant-alpha mix rounds once for both terms, where pixman's OVER
// would round each, so it has its own loop.
void DrawLayer(const Layer& l, ScreenImage& img, pixman_image_t* screen)
{
    const RowBlend& b = l.blend;
    if (b.keyed || b.kind == RowBlend::Lerp) {
        for (const pixman_box32_t& box : l.shown.Boxes())
            for (int y = box.y1; y < box.y2; ++y) {
                const auto* src = reinterpret_cast<const uint32_t*>(l.pixels.rows + (y - l.rect.top) * l.pixels.pitch) +
                                  (box.x1 - l.rect.left);
                uint32_t* dst = img.pixels.data() + size_t(y) * img.width + box.x1;
                if (b.keyed)
                    BlendKeyedRow(dst, src, box.x2 - box.x1, b);
                else
                    LerpRow(dst, src, box.x2 - box.x1, b.alpha);
            }
        return;
    }
    const bool over = b.kind == RowBlend::Over;
    pixman_image_t* src = pixman_image_create_bits(over ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, l.pixels.width,
                                                   l.pixels.height, reinterpret_cast<uint32_t*>(l.pixels.rows),
                                                   int(l.pixels.pitch));
    pixman_image_t* mask = nullptr;
    if (over && b.alpha != 255) {
        const pixman_color_t constant{0, 0, 0, uint16_t(b.alpha * 0x101)};
        mask = pixman_image_create_solid_fill(&constant);
    }
    for (const pixman_box32_t& box : l.shown.Boxes())
        pixman_image_composite32(over ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, src, mask, screen, box.x1 - l.rect.left,
                                 box.y1 - l.rect.top, 0, 0, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1);
    if (mask)
        pixman_image_unref(mask);
    pixman_image_unref(src);
}

// Draws `damage` bottom to top, each window only where no opaque window
// above it covers it, and the desktop only where no opaque window does.
void DrawScreen(const std::vector<Window*>& order, const RECT& damage, uint32_t desktop, ScreenImage& img)
{
    std::vector<Layer> layers; // top first
    ScreenRegion covered;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Window* w = *it;
        RECT wr = ScreenWindowRect(w), r;
        WindowPixels px;
        if (!IntersectRect(&r, &wr, &damage) || ((w->exStyle & WS_EX_LAYERED) && !w->layeredShown) || !PixelsOf(w, px))
            continue;
        ScreenRegion area = WindowArea(w, wr, px, damage);
        Layer layer{w, wr, px, BlendOf(w), ScreenRegion()};
        pixman_region32_subtract(&layer.shown.region, &area.region, &covered.region);
        if (layer.blend.Opaque())
            pixman_region32_union(&covered.region, &covered.region, &area.region);
        if (!layer.shown.Empty())
            layers.push_back(std::move(layer));
    }
    ScreenRegion bare(damage);
    pixman_region32_subtract(&bare.region, &bare.region, &covered.region);
    for (const pixman_box32_t& box : bare.Boxes())
        for (int y = box.y1; y < box.y2; ++y)
            std::fill_n(img.pixels.data() + size_t(y) * img.width + box.x1, box.x2 - box.x1, desktop);
    pixman_image_t* screen = pixman_image_create_bits(PIXMAN_a8r8g8b8, img.width, img.height, img.pixels.data(),
                                                      img.width * 4);
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        DrawLayer(*it, img, screen);
    pixman_image_unref(screen);
}

bool Shown(const Window* w) { return (w->style & WS_VISIBLE) != 0; }

} // namespace

} // namespace tev::user

using namespace tev::user;

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags)
{
    State& s = S();
    Lock lock(s.mutex);
    Window* w = Find(hwnd);
    if (!w || !(w->exStyle & WS_EX_LAYERED)) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->ulw) { // a window fed by UpdateLayeredWindow keeps that way
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w->lwaFlags = flags & (LWA_ALPHA | LWA_COLORKEY);
    w->lwaAlpha = alpha;
    w->lwaKey = key & 0xFFFFFF;
    w->layeredShown = true;
    w->contentCount++;
    NotifyScreenChanged();
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || !(w->exStyle & WS_EX_LAYERED) || w->ulw || !w->layeredShown)
        return FALSE;
    if (key)
        *key = w->lwaKey;
    if (alpha)
        *alpha = w->lwaAlpha;
    if (flags)
        *flags = w->lwaFlags;
    return TRUE;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT* dstPos, SIZE* size, HDC srcDC, POINT* srcPos, COLORREF key,
                         BLENDFUNCTION* blend, DWORD flags)
{
    State& s = S();
    RECT current;
    {
        Lock lock(s.mutex);
        Window* w = Find(hwnd);
        if (!w || !(w->exStyle & WS_EX_LAYERED) || (w->layeredShown && !w->ulw) || ((flags & ULW_ALPHA) && !blend)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        current = w->rect;
    }
    int width = size ? size->cx : current.right - current.left;
    int height = size ? size->cy : current.bottom - current.top;
    std::vector<uint32_t> pixels;
    if (srcDC) {
        if (width <= 0 || height <= 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        GdiPixelBuffer pb{};
        HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(srcDC, OBJ_BITMAP));
        POINT org{};
        GetViewportOrgEx(srcDC, &org);
        int sx0 = (srcPos ? srcPos->x : 0) + org.x, sy0 = (srcPos ? srcPos->y : 0) + org.y;
        if (!bitmap || !GdiGetBitmapPixels(bitmap, &pb) || pb.bitCount != 32 || sx0 < 0 || sy0 < 0 ||
            sx0 + width > pb.width || sy0 + height > pb.height) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        pixels.resize(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels.data() + size_t(y) * width, pb.rows + (sy0 + y) * pb.pitch + sx0 * 4, size_t(width) * 4);
    }
    bool moved = dstPos && (dstPos->x != current.left || dstPos->y != current.top);
    bool resized = width != current.right - current.left || height != current.bottom - current.top;
    if (moved || resized) {
        // The window moves to where its content goes (as a top-level window
        // its rectangle is in screen coordinates).
        SetWindowPos(hwnd, nullptr, dstPos ? dstPos->x : current.left, dstPos ? dstPos->y : current.top, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE | (moved ? 0 : SWP_NOMOVE) | (resized ? 0 : SWP_NOSIZE));
    }
    Lock lock(s.mutex);
    Window* w = Find(hwnd);
    if (!w)
        return FALSE;
    if (srcDC) {
        w->ulwPixels = std::move(pixels);
        w->ulwWidth = width;
        w->ulwHeight = height;
    }
    w->ulw = true;
    w->layeredShown = true;
    w->ulwFlags = flags;
    w->ulwKey = key & 0xFFFFFF;
    w->ulwAlpha = (flags & ULW_ALPHA) ? blend->SourceConstantAlpha : 255;
    w->ulwPerPixel = (flags & ULW_ALPHA) && (blend->AlphaFormat & AC_SRC_ALPHA);
    w->contentCount++;
    NotifyScreenChanged();
    return TRUE;
}

void SetVirtualScreenSize(int width, int height)
{
    State& s = S();
    Lock lock(s.mutex);
    s.monitors.clear();
    s.screenWidth = std::max(1, width);
    s.screenHeight = std::max(1, height);
    s.desktop->rect = s.desktop->client = RECT{0, 0, s.screenWidth, s.screenHeight};
    NotifyScreenChanged();
    std::vector<HWND> maximized;
    for (Window* t : s.desktop->children)
        if ((t->style & (WS_MAXIMIZE | WS_VISIBLE)) == (WS_MAXIMIZE | WS_VISIBLE))
            maximized.push_back(t->handle);
    lock.unlock();
    // Maximised windows fill the screen at its new size, as they do on a
    // work area that changes.
    for (HWND hwnd : maximized)
        ShowWindow(hwnd, SW_MAXIMIZE);
}

SIZE GetVirtualScreenSize()
{
    State& s = S();
    Lock lock(s.mutex);
    return SIZE{s.screenWidth, s.screenHeight};
}

void SetDesktopColor(COLORREF color)
{
    State& s = S();
    Lock lock(s.mutex);
    s.desktopColor = color & 0xFFFFFF;
    NotifyScreenChanged();
}

DWORD GetScreenChangeCount()
{
    Lock lock(S().mutex);
    return S().screenChanges;
}

void MarkWindowDirty(HWND hwnd)
{
    Lock lock(S().mutex);
    if (Window* w = Find(hwnd))
        TopLevelOf(w)->contentCount++;
}

const ScreenImage& ComposeScreen(RECT* changed)
{
    State& s = S();
    Lock lock(s.mutex);
    CompositorState& c = C();
    ScreenImage& img = c.image;
    EnsureDisplay(s);
    RECT screen{0, 0, s.screenWidth, s.screenHeight};
    bool full = img.width != s.screenWidth || img.height != s.screenHeight || c.lastChanges != s.screenChanges;

    // Bottom to top; hidden and message-only windows take no part (a
    // minimised one is its caption bar along the bottom of the screen).
    std::vector<Window*> order;
    for (auto it = s.desktop->children.rbegin(); it != s.desktop->children.rend(); ++it)
        if (Shown(*it))
            order.push_back(*it);

    RECT damage{};
    std::map<HWND, CompositorState::Seen> now;
    for (Window* w : order) {
        CompositorState::Seen seen{w->backing ? GdiGetBitmapGeneration(w->backing) : 0, w->contentCount,
                                   ScreenWindowRect(w), w->backing};
        // Taken on every composition, so that it counts from the last one.
        RECT drawn = w->backing ? GdiTakeBitmapChanges(w->backing) : RECT{0, 0, 0, 0};
        auto old = c.seen.find(w->handle);
        const bool known = !full && old != c.seen.end();
        if (known && old->second.content == seen.content && EqualRect(&old->second.rect, &seen.rect) &&
            old->second.backing == seen.backing) {
            // Only drawn on: the part drawn, as it lies on the screen.
            if (old->second.generation != seen.generation) {
                OffsetRect(&drawn, seen.rect.left, seen.rect.top);
                UnionRect(&damage, &damage, &drawn);
            }
        } else if (!full) {
            UnionRect(&damage, &damage, &seen.rect);
            if (known)
                UnionRect(&damage, &damage, &old->second.rect);
        }
        now[w->handle] = seen;
    }
    if (!full)
        for (auto& [hwnd, seen] : c.seen)
            if (!now.count(hwnd)) // gone since the last composition
                UnionRect(&damage, &damage, &seen.rect);
    if (full) {
        // Drawing the whole screen writes every pixel: only a new size
        // needs a new image.
        if (img.width != s.screenWidth || img.height != s.screenHeight) {
            img.width = s.screenWidth;
            img.height = s.screenHeight;
            img.pixels.assign(size_t(img.width) * img.height, 0);
        }
        damage = screen;
    }
    IntersectRect(&damage, &damage, &screen);
    c.seen = std::move(now);
    c.lastChanges = s.screenChanges;
    if (changed)
        *changed = damage;
    if (IsRectEmpty(&damage))
        return img;

    uint32_t desktop = 0xFF000000 | (GetRValue(s.desktopColor) << 16) | (GetGValue(s.desktopColor) << 8) |
                       GetBValue(s.desktopColor);
    DrawScreen(order, damage, desktop, img);
    // The display bitmap (the screen DC's surface) follows when a DC may
    // read it.
    UnionRect(&c.displayStale, &c.displayStale, &damage);
    if (GdiIsBitmapSelected(c.display))
        BringDisplayUpToDate(c);
    return img;
}
