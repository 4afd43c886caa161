// Device contexts: creation, attribute state, origins, SaveDC/RestoreDC and
// clipping.
#include "platform/gdi/GdiInternal.h"

#include <mutex>

namespace tev::gdi {

namespace {

std::mutex g_displayLock;
HBITMAP g_display = nullptr;
void (*g_displayRefresh)() = nullptr;

void InitDefaults(Dc& dc)
{
    DcState& s = dc.s;
    s.brushHandle = GetStockObject(WHITE_BRUSH);
    s.brush = GetBrushObj(s.brushHandle);
    s.penHandle = GetStockObject(BLACK_PEN);
    s.pen = LookupAs<Pen>(s.penHandle, Kind::Pen);
    s.fontHandle = GetStockObject(SYSTEM_FONT);
    s.font = LookupAs<Font>(s.fontHandle, Kind::Font);
}

void BindBitmap(Dc& dc, HGDIOBJ handle, std::shared_ptr<Bitmap> b)
{
    if (b)
        b->selected.fetch_add(1);
    if (dc.s.bitmap)
        dc.s.bitmap->selected.fetch_sub(1);
    dc.s.bitmap = std::move(b);
    dc.s.bitmapHandle = handle;
    dc.InvalidateClip();
}

} // namespace

pixman_region32_t* Dc::Clip()
{
    if (!clipDirty)
        return &effective.rgn;
    clipDirty = false;
    pixman_region32_fini(&effective.rgn);
    if (!s.bitmap) {
        pixman_region32_init(&effective.rgn);
        return &effective.rgn;
    }
    pixman_region32_init_rect(&effective.rgn, 0, 0, unsigned(s.bitmap->surface.width),
                              unsigned(s.bitmap->surface.height));
    if (hasVisible)
        pixman_region32_intersect(&effective.rgn, &effective.rgn, &visible.rgn);
    if (s.hasClip) {
        pixman_region32_t c;
        pixman_region32_init(&c);
        pixman_region32_copy(&c, &s.clip.rgn);
        pixman_region32_translate(&c, origin.x, origin.y);
        pixman_region32_intersect(&effective.rgn, &effective.rgn, &c);
        pixman_region32_fini(&c);
    }
    return &effective.rgn;
}

} // namespace tev::gdi

using namespace tev::gdi;

HDC CreateCompatibleDC(HDC)
{
    auto dc = std::make_shared<Dc>();
    dc->dcKind = DcKind::Memory;
    InitDefaults(*dc);
    BindBitmap(*dc, StockMonoBitmapHandle(), StockMonoBitmap());
    return static_cast<HDC>(Register(dc));
}

static HDC MakeDisplayDc(DcKind kind)
{
    auto dc = std::make_shared<Dc>();
    dc->dcKind = kind;
    InitDefaults(*dc);
    HBITMAP screen;
    void (*refresh)();
    {
        std::lock_guard<std::mutex> g(g_displayLock);
        refresh = g_displayRefresh;
    }
    if (kind == DcKind::Display && refresh)
        refresh();
    {
        std::lock_guard<std::mutex> g(g_displayLock);
        screen = g_display;
    }
    if (kind == DcKind::Display)
        if (auto b = GetBitmapObj(screen))
            BindBitmap(*dc, screen, b);
    return static_cast<HDC>(Register(dc));
}

HDC CreateDC(LPCSTR driver, LPCSTR, LPCSTR, const void*)
{
    if (!driver || std::strcmp(driver, "DISPLAY") != 0)
        return nullptr;
    return MakeDisplayDc(DcKind::Display);
}

HDC CreateIC(LPCSTR driver, LPCSTR, LPCSTR, const void*)
{
    if (!driver || std::strcmp(driver, "DISPLAY") != 0)
        return nullptr;
    return MakeDisplayDc(DcKind::Info);
}

void GdiSetDisplayBitmap(HBITMAP screen)
{
    std::lock_guard<std::mutex> g(g_displayLock);
    g_display = screen;
}

void GdiSetDisplayRefresh(void (*refresh)())
{
    std::lock_guard<std::mutex> g(g_displayLock);
    g_displayRefresh = refresh;
}

BOOL GdiIsBitmapSelected(HBITMAP bitmap)
{
    auto b = GetBitmapObj(bitmap);
    return b && b->selected.load() > 0;
}

HDC GdiCreateSurfaceDC(HBITMAP target, int originX, int originY, HRGN visible)
{
    auto b = GetBitmapObj(target);
    if (!b)
        return nullptr;
    auto dc = std::make_shared<Dc>();
    dc->dcKind = DcKind::Surface;
    InitDefaults(*dc);
    BindBitmap(*dc, target, b);
    dc->boundBitmap = target;
    dc->origin = POINT{originX, originY};
    HDC h = static_cast<HDC>(Register(dc));
    if (visible)
        GdiSetSurfaceVisibleRgn(h, visible);
    return h;
}

BOOL GdiSetSurfaceOrigin(HDC hdc, int originX, int originY)
{
    auto dc = GetDcObj(hdc);
    if (!dc)
        return FALSE;
    dc->origin = POINT{originX, originY};
    dc->InvalidateClip();
    return TRUE;
}

BOOL GdiSetSurfaceVisibleRgn(HDC hdc, HRGN visible)
{
    auto dc = GetDcObj(hdc);
    if (!dc)
        return FALSE;
    if (!visible) {
        dc->hasVisible = false;
    } else {
        auto r = GetRegionObj(visible);
        if (!r)
            return FALSE;
        pixman_region32_copy(&dc->visible.rgn, &r->rgn);
        dc->hasVisible = true;
    }
    dc->InvalidateClip();
    return TRUE;
}

BOOL GetDCOrgEx(HDC hdc, POINT* origin)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !origin)
        return FALSE;
    *origin = dc->origin;
    return TRUE;
}

int SaveDC(HDC hdc)
{
    auto dc = GetDcObj(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->s);
    if (dc->s.bitmap)
        dc->s.bitmap->selected.fetch_add(1);
    return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved)
{
    auto dc = GetDcObj(hdc);
    if (!dc)
        return FALSE;
    int n = int(dc->saved.size());
    int target = saved < 0 ? n + saved + 1 : saved; // 1-based level to return to
    if (target < 1 || target > n)
        return FALSE;
    while (int(dc->saved.size()) > target) {
        if (dc->saved.back().bitmap)
            dc->saved.back().bitmap->selected.fetch_sub(1);
        dc->saved.pop_back();
    }
    if (dc->s.bitmap)
        dc->s.bitmap->selected.fetch_sub(1);
    dc->s = std::move(dc->saved.back()); // the saved level's reference moves into the live state
    dc->saved.pop_back();
    dc->InvalidateClip();
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    auto dc = GetDcObj(hdc);
    if (!dc)
        return 0;
    int bpp = dc->s.bitmap ? dc->s.bitmap->surface.bpp : 32;
    if (dc->dcKind != DcKind::Memory)
        bpp = 32;
    switch (index) {
    case BITSPIXEL: return bpp;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case NUMCOLORS: return -1;
    case SIZEPALETTE: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | RC_STRETCHDIB;
    case HORZRES: {
        HBITMAP screen;
        {
            std::lock_guard<std::mutex> g(g_displayLock);
            screen = g_display;
        }
        auto b = GetBitmapObj(screen);
        return b ? b->surface.width : 1920;
    }
    case VERTRES: {
        HBITMAP screen;
        {
            std::lock_guard<std::mutex> g(g_displayLock);
            screen = g_display;
        }
        auto b = GetBitmapObj(screen);
        return b ? b->surface.height : 1080;
    }
    default: return 0;
    }
}

int SetMapMode(HDC hdc, int mode)
{
    auto dc = GetDcObj(hdc);
    if (!dc || mode != MM_TEXT)
        return 0;
    return MM_TEXT;
}

int GetMapMode(HDC hdc) { return GetDcObj(hdc) ? MM_TEXT : 0; }

#define TEV_DC_POINT_SETTER(Name, field, expr)                                                                         \
    BOOL Name(HDC hdc, int x, int y, POINT* previous)                                                                  \
    {                                                                                                                  \
        auto dc = GetDcObj(hdc);                                                                                       \
        if (!dc)                                                                                                       \
            return FALSE;                                                                                              \
        if (previous)                                                                                                  \
            *previous = dc->s.field;                                                                                   \
        POINT& p = dc->s.field;                                                                                        \
        expr;                                                                                                          \
        return TRUE;                                                                                                   \
    }

TEV_DC_POINT_SETTER(SetViewportOrgEx, viewportOrg, (p = POINT{x, y}))
TEV_DC_POINT_SETTER(OffsetViewportOrgEx, viewportOrg, (p.x += x, p.y += y))
TEV_DC_POINT_SETTER(SetWindowOrgEx, windowOrg, (p = POINT{x, y}))
TEV_DC_POINT_SETTER(OffsetWindowOrgEx, windowOrg, (p.x += x, p.y += y))
TEV_DC_POINT_SETTER(SetBrushOrgEx, brushOrg, (p = POINT{x, y}))
TEV_DC_POINT_SETTER(MoveToEx, position, (p = POINT{x, y}))
#undef TEV_DC_POINT_SETTER

#define TEV_DC_POINT_GETTER(Name, field)                                                                               \
    BOOL Name(HDC hdc, POINT* out)                                                                                     \
    {                                                                                                                  \
        auto dc = GetDcObj(hdc);                                                                                       \
        if (!dc || !out)                                                                                               \
            return FALSE;                                                                                              \
        *out = dc->s.field;                                                                                            \
        return TRUE;                                                                                                   \
    }

TEV_DC_POINT_GETTER(GetViewportOrgEx, viewportOrg)
TEV_DC_POINT_GETTER(GetWindowOrgEx, windowOrg)
TEV_DC_POINT_GETTER(GetBrushOrgEx, brushOrg)
TEV_DC_POINT_GETTER(GetCurrentPositionEx, position)
#undef TEV_DC_POINT_GETTER

BOOL LPtoDP(HDC hdc, POINT* points, int count)
{
    auto dc = GetDcObj(hdc);
    if (!dc || (!points && count))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        points[i].x += dc->s.viewportOrg.x - dc->s.windowOrg.x;
        points[i].y += dc->s.viewportOrg.y - dc->s.windowOrg.y;
    }
    return TRUE;
}

BOOL DPtoLP(HDC hdc, POINT* points, int count)
{
    auto dc = GetDcObj(hdc);
    if (!dc || (!points && count))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        points[i].x -= dc->s.viewportOrg.x - dc->s.windowOrg.x;
        points[i].y -= dc->s.viewportOrg.y - dc->s.windowOrg.y;
    }
    return TRUE;
}

#define TEV_DC_VALUE(Set, Get, Type, field, invalid, check)                                                            \
    Type Set(HDC hdc, Type value)                                                                                      \
    {                                                                                                                  \
        auto dc = GetDcObj(hdc);                                                                                       \
        if (!dc || !(check))                                                                                           \
            return invalid;                                                                                            \
        Type prev = Type(dc->s.field);                                                                                 \
        dc->s.field = value;                                                                                           \
        return prev;                                                                                                   \
    }                                                                                                                  \
    Type Get(HDC hdc)                                                                                                  \
    {                                                                                                                  \
        auto dc = GetDcObj(hdc);                                                                                       \
        return dc ? Type(dc->s.field) : invalid;                                                                       \
    }

TEV_DC_VALUE(SetTextColor, GetTextColor, COLORREF, textColor, CLR_INVALID, true)
TEV_DC_VALUE(SetBkColor, GetBkColor, COLORREF, bkColor, CLR_INVALID, true)
TEV_DC_VALUE(SetBkMode, GetBkMode, int, bkMode, 0, (value == TRANSPARENT || value == OPAQUE))
TEV_DC_VALUE(SetROP2, GetROP2, int, rop2, 0, (value >= R2_BLACK && value <= R2_WHITE))
TEV_DC_VALUE(SetStretchBltMode, GetStretchBltMode, int, stretchMode, 0, (value >= BLACKONWHITE && value <= HALFTONE))
TEV_DC_VALUE(SetPolyFillMode, GetPolyFillMode, int, polyFillMode, 0, (value == ALTERNATE || value == WINDING))
TEV_DC_VALUE(SetTextAlign, GetTextAlign, UINT, textAlign, GDI_ERROR, true)
TEV_DC_VALUE(SetTextCharacterExtra, GetTextCharacterExtra, int, charExtra, int(0x80000000), true)
#undef TEV_DC_VALUE

// ---- clipping ----

namespace {

int ClipResult(Dc& dc) { return RegionKind(dc.Clip()); }

// The current clip in device units relative to the DC origin, made explicit
// (no clip = everything).
void EnsureClip(Dc& dc)
{
    if (dc.s.hasClip)
        return;
    pixman_region32_fini(&dc.s.clip.rgn);
    pixman_region32_init_rect(&dc.s.clip.rgn, -(1 << 28), -(1 << 28), 1u << 29, 1u << 29);
    dc.s.hasClip = true;
}

} // namespace

int ExtSelectClipRgn(HDC hdc, HRGN region, int mode)
{
    auto dc = GetDcObj(hdc);
    if (!dc)
        return ERROR;
    if (!region) {
        if (mode != RGN_COPY)
            return ERROR;
        dc->s.hasClip = false;
        dc->InvalidateClip();
        return ClipResult(*dc);
    }
    auto r = GetRegionObj(region);
    if (!r)
        return ERROR;
    if (mode == RGN_COPY) {
        pixman_region32_copy(&dc->s.clip.rgn, &r->rgn);
        dc->s.hasClip = true;
    } else {
        if (!dc->s.hasClip && (mode == RGN_AND || mode == RGN_OR))
            EnsureClip(*dc);
        if (!dc->s.hasClip) {
            if (mode == RGN_DIFF || mode == RGN_XOR)
                EnsureClip(*dc);
        }
        pixman_region32_t* c = &dc->s.clip.rgn;
        switch (mode) {
        case RGN_AND: pixman_region32_intersect(c, c, &r->rgn); break;
        case RGN_OR: pixman_region32_union(c, c, &r->rgn); break;
        case RGN_DIFF: pixman_region32_subtract(c, c, &r->rgn); break;
        case RGN_XOR: {
            pixman_region32_t a, b;
            pixman_region32_init(&a);
            pixman_region32_init(&b);
            pixman_region32_subtract(&a, c, &r->rgn);
            pixman_region32_subtract(&b, &r->rgn, c);
            pixman_region32_union(c, &a, &b);
            pixman_region32_fini(&a);
            pixman_region32_fini(&b);
            break;
        }
        default: return ERROR;
        }
    }
    dc->InvalidateClip();
    return ClipResult(*dc);
}

int SelectClipRgn(HDC hdc, HRGN region) { return ExtSelectClipRgn(hdc, region, RGN_COPY); }

static int ClipRect(HDC hdc, int left, int top, int right, int bottom, bool exclude)
{
    auto dc = GetDcObj(hdc);
    if (!dc)
        return ERROR;
    // Logical to device units relative to the DC origin.
    int dx = dc->s.viewportOrg.x - dc->s.windowOrg.x, dy = dc->s.viewportOrg.y - dc->s.windowOrg.y;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    pixman_region32_t r;
    pixman_region32_init_rect(&r, left + dx, top + dy, unsigned(right - left), unsigned(bottom - top));
    EnsureClip(*dc);
    if (exclude)
        pixman_region32_subtract(&dc->s.clip.rgn, &dc->s.clip.rgn, &r);
    else
        pixman_region32_intersect(&dc->s.clip.rgn, &dc->s.clip.rgn, &r);
    pixman_region32_fini(&r);
    dc->InvalidateClip();
    return ClipResult(*dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return ClipRect(hdc, left, top, right, bottom, false);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return ClipRect(hdc, left, top, right, bottom, true);
}

int OffsetClipRgn(HDC hdc, int dx, int dy)
{
    auto dc = GetDcObj(hdc);
    if (!dc)
        return ERROR;
    if (dc->s.hasClip) {
        pixman_region32_translate(&dc->s.clip.rgn, dx, dy);
        dc->InvalidateClip();
    }
    return ClipResult(*dc);
}

int GetClipBox(HDC hdc, RECT* rect)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !rect)
        return ERROR;
    pixman_region32_t* c = dc->Clip();
    int kind = RegionKind(c);
    if (kind == NULLREGION) {
        SetRectEmpty(rect);
        return kind;
    }
    pixman_box32_t* e = pixman_region32_extents(c);
    *rect = RECT{e->x1 - dc->OffX(), e->y1 - dc->OffY(), e->x2 - dc->OffX(), e->y2 - dc->OffY()};
    return kind;
}

int GetClipRgn(HDC hdc, HRGN region)
{
    auto dc = GetDcObj(hdc);
    auto r = GetRegionObj(region);
    if (!dc || !r)
        return -1;
    if (!dc->s.hasClip)
        return 0;
    pixman_region32_copy(&r->rgn, &dc->s.clip.rgn);
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    auto dc = GetDcObj(hdc);
    if (!dc)
        return FALSE;
    return pixman_region32_contains_point(dc->Clip(), x + dc->OffX(), y + dc->OffY(), nullptr) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rect)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !rect)
        return FALSE;
    pixman_box32_t b{rect->left + dc->OffX(), rect->top + dc->OffY(), rect->right + dc->OffX(),
                     rect->bottom + dc->OffY()};
    return pixman_region32_contains_rectangle(dc->Clip(), &b) != PIXMAN_REGION_OUT ? TRUE : FALSE;
}
