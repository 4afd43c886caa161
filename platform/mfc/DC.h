// Device-context wrappers: CDC over an HDC of the drawing layer, and the
// window DCs (paint, client, whole window) that give their DC back when
// they go.
#pragma once

#include "platform/mfc/GdiObject.h"
#include "platform/mfc/String.h"
#include "platform/user/UserTypes.h"

#include <cstddef>

// A forward declaration is enough here, as the header uses CWnd only through pointers.
class CWnd;

// Holds one HDC and treats it as its own: whatever handle is still attached at destruction is
// passed to DeleteDC. Code that borrows a handle, or must return it another way, has to call
// Detach before that point.
class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    CDC() = default;
    ~CDC() override;
    // Two copies would hold the same handle and both would delete it.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC dc);
    // Passes the handle and the duty to release it to the caller; the wrapper stays usable for
    // another Attach.
    HDC Detach();
    // A wrapper for a DC owned elsewhere (kept per thread, never deletes it).
    static CDC* FromHandle(HDC dc);
    // The wrapper FromHandle made for a DC that was given back, dropped:
    // every GetDC hands out a new DC, and its wrapper would stay for good.
    static void DeleteTempHandle(HDC dc);
    // How many wrappers FromHandle keeps on this thread.
    static size_t CountTempHandles();

    // A null dc is passed on as a null handle, which asks for a memory DC compatible with the
    // screen.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init);
    // Returns FALSE when no handle is attached.
    BOOL DeleteDC();
    int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes the number SaveDC returned, or a negative one counted back from the current state: -1
    // restores the latest save.
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    CWnd* GetWindow() const;

    // ---- objects (the previous object comes back as a temporary wrapper) ----
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    int SelectObject(CRgn* region);
    // Works on raw handles in both directions, so no temporary wrapper is created and there is no
    // null check before the call.
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    CGdiObject* SelectStockObject(int index);
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;
    CBrush* GetCurrentBrush() const;
    CPen* GetCurrentPen() const;

    // ---- state ----
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    // TRANSPARENT leaves the background behind text untouched; OPAQUE fills it with the colour
    // from SetBkColor.
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    int SetROP2(int rop) { return ::SetROP2(m_hDC, rop); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
    // Converts the points in place; the default count suits a single POINT passed by address.
    BOOL LPtoDP(POINT* points, int count = 1) const { return ::LPtoDP(m_hDC, points, count); }
    BOOL DPtoLP(POINT* points, int count = 1) const { return ::DPtoLP(m_hDC, points, count); }

    // ---- clipping ----
    int SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? HRGN(*region) : nullptr); }
    // Combines the region with the current clipping by mode. A null region is meaningful only with
    // RGN_COPY, where it removes the clipping region.
    int SelectClipRgn(CRgn* region, int mode)
    {
        return ::ExtSelectClipRgn(m_hDC, region ? HRGN(*region) : nullptr, mode);
    }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    // The rectangle is dereferenced unchecked, so it must not be null, as with the other overloads
    // here that unpack a RECT.
    int ExcludeClipRect(const RECT* r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(const RECT* r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int OffsetClipRgn(int dx, int dy) { return ::OffsetClipRgn(m_hDC, dx, dy); }
    int GetClipBox(RECT* r) const { return ::GetClipBox(m_hDC, r); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL RectVisible(const RECT* r) const { return ::RectVisible(m_hDC, r); }

    // ---- drawing ----
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    // Reports success instead of the colour actually set, which SetPixel returns.
    BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }
    void FillRect(const RECT* r, CBrush* brush) { ::FillRect(m_hDC, r, brush ? HBRUSH(*brush) : nullptr); }
    // A null rectangle draws nothing.
    void FillSolidRect(const RECT* r, COLORREF c);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
    void FrameRect(const RECT* r, CBrush* brush) { ::FrameRect(m_hDC, r, brush ? HBRUSH(*brush) : nullptr); }
    void Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    // Inverting the same rectangle twice restores the original pixels.
    void InvertRect(const RECT* r) { ::InvertRect(m_hDC, r); }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    // Returns the previous current position, or (0, 0) if the call fails without writing one.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // The end point itself is not drawn: from (0, 0) to (5, 0) covers pixels 0 to 4. The current
    // position still moves to the end point.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
    BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(const RECT* r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(const RECT* r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
    // The rectangle is not const because BF_ADJUST shrinks it to the area inside the edge.
    BOOL DrawEdge(RECT* r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
    // Drawn by XOR, so a second call with the same rectangle erases the first.
    void DrawFocusRect(const RECT* r) { ::DrawFocusRect(m_hDC, r); }
    // Both pointers are dereferenced, so neither may be null, unlike the brush in FillRect and
    // FrameRect.
    BOOL FillRgn(CRgn* region, CBrush* brush) { return ::FillRgn(m_hDC, *region, *brush); }
    BOOL FrameRgn(CRgn* region, CBrush* brush, int w, int h) { return ::FrameRgn(m_hDC, *region, *brush, w, h); }

    // ---- blits ----
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop)
    {
        // A null source becomes a null handle, which suits raster operations that read no source,
        // such as PATCOPY.
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
    }
    // Source and destination sizes are separate; when they differ, the mode set by
    // SetStretchBltMode decides how pixels are combined or dropped.
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop)
    {
        return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
    }
    // Source pixels of the colour key are left out of the copy.
    BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, UINT key)
    {
        return ::TransparentBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, key);
    }
    BOOL AlphaBlend(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, BLENDFUNCTION blend)
    {
        return ::AlphaBlend(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, blend);
    }

    // ---- text ----
    BOOL TextOut(int x, int y, LPCSTR text, int count) { return ::TextOut(m_hDC, x, y, text, count); }
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
    // dx gives the distance between neighbouring character cells; null uses the font's own
    // spacing.
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* r, LPCSTR text, UINT count, const INT* dx)
    {
        return ::ExtTextOut(m_hDC, x, y, options, r, text, count, dx);
    }
    // A count of -1 means the text is null-terminated. With DT_CALCRECT nothing is drawn and the
    // rectangle receives the measured size, so it must be writable.
    int DrawText(LPCSTR text, int count, RECT* r, UINT format) { return ::DrawText(m_hDC, text, count, r, format); }
    int DrawText(const CString& text, RECT* r, UINT format) { return DrawText(text, text.GetLength(), r, format); }
    CSize GetTextExtent(LPCSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    BOOL GetTextMetrics(TEXTMETRIC* out) const { return ::GetTextMetrics(m_hDC, out); }
    // size is the capacity of the face buffer in characters, including the terminating null.
    int GetTextFace(int size, char* face) const { return ::GetTextFace(m_hDC, size, face); }

    // Null means nothing is attached. The derived destructors test this to decide whether there is
    // a DC to give back.
    HDC m_hDC = nullptr;
};

// BeginPaint/EndPaint around its lifetime.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    // BeginPaint fills this and EndPaint needs the same data, so it must stay unchanged while the
    // object lives; rcPaint holds the area to redraw.
    PAINTSTRUCT m_ps{};

protected:
    // Kept because EndPaint must receive the window that BeginPaint was given.
    HWND m_hWnd = nullptr;
};

// GetDC/ReleaseDC around its lifetime (null window: the screen).
class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    // Remembered from construction, since ReleaseDC takes the window along with the DC.
    HWND m_hWnd = nullptr;
};

// GetWindowDC/ReleaseDC around its lifetime.
class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    // If no DC is obtained, m_hDC stays null and the destructor releases nothing.
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd = nullptr;
};

// Drawing off screen: a memory DC with a bitmap the size of the target's
// rectangle, with the same logical coordinates; the picture is copied to
// the target when the object goes (unless Discard was called).
class CMemDC : public CDC {
    DECLARE_DYNAMIC(CMemDC)
public:
    // Only the coordinates follow the target. The font, colours and other selected objects start
    // at the memory DC's defaults, so select them before drawing.
    CMemDC(CDC& target, const RECT& rect);
    ~CMemDC() override;
    CDC& GetDC() { return *this; }
    // Skips only the final copy; the old bitmap is still selected back and the DC still deleted.
    void Discard() { m_discard = true; }

private:
    // Held by reference and drawn to in the destructor, so the target must outlive this object.
    CDC& m_target;
    RECT m_rect;
    // Destroyed after the destructor body but before ~CDC deletes the memory DC, so the body must
    // select it out first.
    CBitmap m_bitmap;
    // The bitmap the memory DC started with, put back so that m_bitmap is no longer selected when
    // it is destroyed.
    HGDIOBJ m_oldBitmap = nullptr;
    bool m_discard = false;
};
