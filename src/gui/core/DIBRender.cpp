/*
 * Draws a picture into a target rectangle as a nine-grid. The CZQ_DIBBase methods settle defaults
 * on a copy of the options and end in DrawWithParams, which either draws directly or puts the
 * picture into a 32-bit layer and hands that to RenderDibWithParams. From there control runs down
 * through RenderNineGrid, DrawRegion and DrawTiled. These share the current blit operation, a
 * state outside their parameters that RenderDibWithParams sets first; RenderNineGrid and DrawTiled
 * return false when none is set.
 */
#include "gui/core/DIBRender.h"

#include "gui/core/DCLayer.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>

namespace {
int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }

// Header of a 32-bit DIB section (zero-filled when made) of w x h.
BITMAPINFO Header32(int w, int h)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}
} // namespace

// ---- entry points on the bitmap ------------------------------------------------------------

void CZQ_DIBBase::DrawWithParams(HDC dc, const RECT* targetRect, const tagsZQGUIGenericOptions* params) const
{
    if (!dc || !targetRect || !params)
        return;
    tagsZQGUIGenericOptions p = *params;
    // An all-zero source stands for the whole picture, and a zero ROP for SRCCOPY. Both are filled
    // in on the copy, so the caller's options stay as they were.
    if (!p.source.left && !p.source.top && !p.source.right && !p.source.bottom)
        p.source = RECT{0, 0, GetWidth(), GetHeight()};
    if (!p.ROP)
        p.ROP = SRCCOPY;
    // At equal size with the source at the origin there is nothing to stretch or tile, so the
    // borders and modes are not consulted and no layer is made.
    if (W(*targetRect) == W(p.source) && H(*targetRect) == H(p.source) && p.source.left == 0 && p.source.top == 0) {
        if (p.flags & ZQDIB_IMG_FLAG_TRANSPARENT)
            DrawOpaque24(dc, targetRect->left, targetRect->top);
        else
            Draw(dc, targetRect->left, targetRect->top, SRCCOPY);
        return;
    }
    if (IsEmpty())
        return;
    BITMAPINFO bi = Header32(GetWidth(), GetHeight());
    CZQDCLayer layer(dc, &bi);
    if (!layer.GetDC())
        return;
    // The layer starts zero-filled, so blending over it leaves the picture's premultiplied colours
    // and alpha as they were, ready for the alpha operation to blend onto the target.
    if (HasAlpha())
        AlphaBlendDraw(layer.GetDC(), 0, 0, GetWidth(), GetHeight(), 0, 0, GetWidth(), GetHeight(), 255);
    else
        Draw(layer.GetDC(), 0, 0, SRCCOPY);
    RenderDibWithParams(dc, targetRect, layer.GetDC(), &p, HasAlpha());
}

void CZQ_DIBBase::DrawTransparentWithParams(HDC dc, const RECT* targetRect, const tagsZQGUIGenericOptions* params) const
{
    if (!params)
        return;
    tagsZQGUIGenericOptions p = *params;
    p.flags |= ZQDIB_IMG_FLAG_TRANSPARENT;
    DrawWithParams(dc, targetRect, &p);
}

// Packs loose arguments into an options record. sourceRect, borders and inner may be null and then
// keep what InitGenericOptions set. edgeModes is not a rectangle: its four members carry one mode
// per edge, and without it the edges take the centre's mode. A centerColor of 0xFFFFFFFF leaves
// the initial value.
void CZQ_DIBBase::DrawBordered(HDC dc, const RECT* targetRect, const RECT* sourceRect, const RECT* borders, int mode,
                               const RECT* edgeModes, const RECT* inner, COLORREF centerColor) const
{
    tagsZQGUIGenericOptions p;
    InitGenericOptions(&p);
    if (sourceRect)
        p.source = *sourceRect;
    if (borders)
        p.borders = *borders;
    if (inner)
        p.inner = *inner;
    p.center = WORD(mode);
    if (edgeModes) {
        p.left = edgeModes->left;
        p.top = edgeModes->top;
        p.right = edgeModes->right;
        p.bottom = edgeModes->bottom;
    } else {
        p.left = p.top = p.right = p.bottom = mode;
    }
    if (centerColor != 0xFFFFFFFF)
        p.centerColor = centerColor;
    DrawWithParams(dc, targetRect, &p);
}

// ---- the rendering steps ---------------------------------------------------------------------

bool RenderDibWithParams(HDC targetDC, const RECT* targetRect, HDC sourceDC, const tagsZQGUIGenericOptions* p,
                         bool alpha)
{
    if (!p || !targetRect || IsRectEmpty(&p->source))
        return false;
    // This is a reference, so assigning to it picks the operation that the later steps fetch for
    // themselves. Alpha wins over the transparent flag: with per-pixel alpha the colour key is not
    // used.
    ZQBltOperationPtr& current = GetCurrentBltOperation();
    if (alpha) {
        current = GetAlphaBlendOperation();
        return RenderNineGrid(targetDC, targetRect, sourceDC, p);
    }
    current = GetBitBltOperation();
    if (p->flags & ZQDIB_IMG_FLAG_TRANSPARENT)
        return RenderTransparent(targetDC, targetRect, sourceDC, p);
    return RenderNineGrid(targetDC, targetRect, sourceDC, p);
}

bool RenderNineGrid(HDC targetDC, const RECT* targetRect, HDC sourceDC, const tagsZQGUIGenericOptions* p)
{
    ZQBltOperationPtr op = GetCurrentBltOperation();
    if (!op || !targetDC || !sourceDC || !p || !targetRect)
        return false;
    const RECT& S = p->source;
    const RECT& I = p->inner;
    const RECT& T = *targetRect;
    int L = p->borders.left, Tp = p->borders.top, R = p->borders.right, B = p->borders.bottom;
    // With an inner part, each border is cut so that at least one source pixel stays between the
    // two. Source left 0, inner left 10 and a border of 12 give L = 10 - 0 - 1 = 9.
    if (I.left || I.top || I.right || I.bottom) {
        if (S.left + L >= I.left)
            L = I.left - S.left - 1;
        if (S.top + Tp >= I.top)
            Tp = I.top - S.top - 1;
        if (S.right - R <= I.right)
            R = S.right - I.right - 1;
        if (S.bottom - B <= I.bottom)
            B = S.bottom - I.bottom - 1;
    }
    bool innerEmpty = IsRectEmpty(&I);
    // Draws one edge strip. A zero border or the spare mode skips it, and mode 0 falls back to the
    // centre's mode. An empty inner rectangle is passed on as it is; otherwise the strip gets the
    // inner part's extent along its length and its own full thickness, so DrawRegion keeps that
    // middle piece unscaled.
    auto edge = [&](int border, LONG mode, RECT src, RECT dst, RECT inner) {
        if (!border || mode == ZQDIB_IMG_SPARE)
            return;
        int m = mode ? int(mode) : int(p->center);
        RECT in = innerEmpty ? I : inner;
        DrawRegion(targetDC, &dst, sourceDC, &src, &in, m, p);
    };
    edge(B, p->bottom, {S.left + L, S.bottom - B, S.right - R, S.bottom},
         {T.left + L, T.bottom - B, T.right - R, T.bottom}, {I.left, S.bottom - B, I.right, S.bottom});
    edge(R, p->right, {S.right - R, S.top + Tp, S.right, S.bottom - B},
         {T.right - R, T.top + Tp, T.right, T.bottom - B}, {S.right - R, I.top, S.right, I.bottom});
    edge(Tp, p->top, {S.left + L, S.top, S.right - R, S.top + Tp}, {T.left + L, T.top, T.right - R, T.top + Tp},
         {I.left, S.top, I.right, S.top + Tp});
    edge(L, p->left, {S.left, S.top + Tp, S.left + L, S.bottom - B}, {T.left, T.top + Tp, T.left + L, T.bottom - B},
         {S.left, I.top, S.left + L, I.bottom});
    // Corners are blitted at natural size whatever the modes say, and each needs both of its
    // borders to be non-zero.
    if (R && B)
        op->Blit(targetDC, T.right - R, T.bottom - B, R, B, sourceDC, S.right - R, S.bottom - B, p);
    if (L && B)
        op->Blit(targetDC, T.left, T.bottom - B, L, B, sourceDC, S.left, S.bottom - B, p);
    if (R && Tp)
        op->Blit(targetDC, T.right - R, T.top, R, Tp, sourceDC, S.right - R, S.top, p);
    if (L && Tp)
        op->Blit(targetDC, T.left, T.top, L, Tp, sourceDC, S.left, S.top, p);
    // A spare centre skips the colour fill below as well.
    if (p->center == ZQDIB_IMG_SPARE)
        return true;
    RECT centreT{T.left + L, T.top + Tp, T.right - R, T.bottom - B};
    if (p->centerColor != 0xFFFFFFFF) {
        COLORREF old = SetBkColor(targetDC, p->centerColor);
        // An empty string with ETO_OPAQUE just fills the rectangle with the background colour,
        // which is put back afterwards.
        ExtTextOut(targetDC, 0, 0, ETO_OPAQUE, &centreT, "", 0, nullptr);
        SetBkColor(targetDC, old);
    } else {
        RECT centreS{S.left + L, S.top + Tp, S.right - R, S.bottom - B};
        DrawRegion(targetDC, &centreT, sourceDC, &centreS, &I, p->center, p);
    }
    return true;
}

// Draws one piece of the grid. Without an inner part this is a single DrawTiled call; with one,
// the inner part is blitted at natural size and up to eight pieces around it fill the rest. A
// piece of zero width or height is normal: DrawTiled refuses it and its result is not looked at.
bool DrawRegion(HDC targetDC, const RECT* Tp, HDC sourceDC, const RECT* Sp, const RECT* Ip, int mode,
                const tagsZQGUIGenericOptions* p)
{
    const RECT& T = *Tp;
    const RECT& S = *Sp;
    const RECT& I = *Ip;
    int iw = W(I), ih = H(I);
    if (iw == 0 && ih == 0) {
        DrawTiled(targetDC, &T, sourceDC, &S, mode, p);
        return true;
    }
    // The middle of the inner part keeps its relative place. Source 0 to 100, inner 40 to 60 and
    // target 0 to 200 give (40 + 10) * 200 / 100 - 10 = 90, so it covers 90 to 110. When the inner
    // part spans the full source side, it starts at the target's edge instead.
    int offX = W(S) == iw ? 0 : ((I.left - S.left + iw / 2) * W(T)) / W(S) - iw / 2;
    int offY = H(S) == ih ? 0 : ((I.top - S.top + ih / 2) * H(T)) / H(S) - ih / 2;
    int X1 = T.left + offX, X2 = X1 + iw, Y1 = T.top + offY, Y2 = Y1 + ih;
    auto tile = [&](RECT s, RECT t) { DrawTiled(targetDC, &t, sourceDC, &s, mode, p); };
    tile({I.right, I.bottom, S.right, S.bottom}, {X2, Y2, T.right, T.bottom});
    tile({S.left, I.bottom, I.left, S.bottom}, {T.left, Y2, X1, T.bottom});
    tile({I.right, S.top, S.right, I.top}, {X2, T.top, T.right, Y1});
    tile({S.left, S.top, I.left, I.top}, {T.left, T.top, X1, Y1});
    if (iw) {
        tile({I.left, S.top, I.right, I.top}, {X1, T.top, X2, Y1});
        tile({I.left, I.bottom, I.right, S.bottom}, {X1, Y2, X2, T.bottom});
    }
    if (ih) {
        tile({S.left, I.top, I.left, I.bottom}, {T.left, Y1, X1, Y2});
        tile({I.right, I.top, S.right, I.bottom}, {X2, Y1, T.right, Y2});
    }
    if (iw && ih) {
        if (ZQBltOperationPtr op = GetCurrentBltOperation())
            op->Blit(targetDC, X1, Y1, iw, ih, sourceDC, I.left, I.top, p);
    }
    return true;
}

// Builds the filled piece in a layer and sends it to the target in one blit. mode is a set of
// bits, so tiling along one axis can go with stretching along the other.
bool DrawTiled(HDC targetDC, const RECT* Tp, HDC sourceDC, const RECT* Sp, int mode, const tagsZQGUIGenericOptions* p)
{
    ZQBltOperationPtr op = GetCurrentBltOperation();
    if (!op || !Tp || !Sp)
        return false;
    int sw = W(*Sp), sh = H(*Sp), tw = W(*Tp), th = H(*Tp);
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
        return false;
    // Taking the larger of both sizes leaves room for the whole source when it is shrunk and for
    // all tiles when it is repeated. The final tw x th blit never reads past the layer.
    BITMAPINFO bi = Header32(std::max(sw, tw), std::max(sh, th));
    CZQDCLayer layer(targetDC, &bi);
    bool ok = layer.GetDC() != nullptr;
    if (ok) {
        HDC l = layer.GetDC();
        op->Blit(l, 0, 0, sw, sh, sourceDC, Sp->left, Sp->top, p);
        int w = sw, h = sh;
        if (mode & ZQDIB_IMG_TILEX) {
            // Further copies come from the first tile in the layer. A source 10 wide and a target
            // 25 wide get copies at 10 and 20, the last one cut off at the layer's edge.
            for (int x = sw; x < tw; x += sw)
                op->Blit(l, x, 0, sw, sh, l, 0, 0, p);
            w = std::max(sw, tw);
        }
        if (mode & ZQDIB_IMG_TILEY) {
            // Repeats the finished row in its full width w, so tiling both ways needs only one
            // blit per row.
            for (int y = sh; y < th; y += sh)
                op->Blit(l, 0, y, w, sh, l, 0, 0, p);
            h = std::max(sh, th);
        }
        // On a tiled axis w or h is at least the target's size, so a source smaller than the
        // target is not enlarged along it.
        if (mode & ZQDIB_IMG_STRETCH)
            op->StretchBlit(targetDC, Tp->left, Tp->top, tw, th, l, 0, 0, w, h, p);
        else
            op->Blit(targetDC, Tp->left, Tp->top, tw, th, l, 0, 0, p);
    }
    return ok;
}

bool RenderTransparent(HDC targetDC, const RECT* Tp, HDC sourceDC, const tagsZQGUIGenericOptions* p)
{
    if (!Tp || !p)
        return false;
    // The grid is laid out from (0, 0) in a layer, and the colour key is applied once, to the
    // assembled picture, on the way to the target.
    RECT area{0, 0, W(*Tp), H(*Tp)};
    CZQDCLayer layer(targetDC, &area, false);
    if (!layer.GetDC())
        return false;
    if (!RenderNineGrid(layer.GetDC(), &area, sourceDC, p))
        return false;
    return TransparentBlitRect(targetDC, Tp, layer.GetDC(), &area, p->transparency);
}
