// Wrappers of the drawing layer's objects. A wrapper owns its handle unless
// it was attached temporarily (FromHandle); DeleteObject or the destructor
// frees an owned handle.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Geometry.h"
#include "platform/object/Object.h"

// Nothing in the object marks a handle as borrowed. The temporary map detaches its wrappers before
// destroying them, while a wrapper made in another way frees whatever it still holds when it goes.
class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override { DeleteObject(); }
    // Two wrappers with the same handle would both free it, so copying is ruled out.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // Lends the handle to a drawing call; ownership stays with the wrapper. The derived classes
    // add conversions to their own handle types.
    operator HGDIOBJ() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    // Passes ownership to the caller, who must now free the handle. The wrapper is left empty and
    // can be used again.
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int size, void* out) const { return ::GetObject(m_hObject, size, out); }
    // An empty wrapper gives 0, which is no object type.
    UINT GetObjectType() const { return m_hObject ? ::GetObjectType(m_hObject) : 0; }
    // The stock handle is attached like an owned one. That does no harm, because the system
    // ignores the deletion of stock objects.
    BOOL CreateStockObject(int index) { return Attach(::GetStockObject(index)); }
    // A wrapper for a handle owned elsewhere, kept per thread; it never frees
    // the handle.
    static CGdiObject* FromHandle(HGDIOBJ object);

    // Null while the wrapper is empty. Writing to it directly skips Attach, so the object held
    // before would not be freed.
    HGDIOBJ m_hObject = nullptr;
};

// Copies a face name into a LOGFONT, shortened on a character boundary
// when it does not fit.
void SetLogFontFace(LOGFONT& font, const char* face);

// Temporary wrappers for handles owned elsewhere, one per handle and thread.
template <class W>
W* GdiTempObject(HGDIOBJ handle);
// Drops every temporary wrapper: the idle time does, as for windows.
void DeleteGdiTempObjects();
// Counts wrappers and not handles, for the calling thread only: one handle looked up as both
// CGdiObject and CPen counts as two.
size_t CountGdiTempObjects();

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    // A constructor cannot report failure; the handle is null if the pen could not be made.
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    // Like the other creation methods here, it makes the new object first and then attaches it. On
    // failure it returns FALSE and the wrapper keeps its old object.
    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
    BOOL CreatePenIndirect(const LOGPEN* pen) { return Attach(::CreatePenIndirect(pen)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    // The result belongs to the thread's map and must be neither deleted nor kept beyond the
    // current work, since idle time drops it.
    static CPen* FromHandle(HPEN pen) { return GdiTempObject<CPen>(pen); }
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    // Explicit because a colour is a plain number, which would otherwise turn into a brush
    // unnoticed wherever one is expected.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    BOOL CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
    // A null bitmap gives FALSE and leaves the present brush in place.
    BOOL CreatePatternBrush(class CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH brush) { return GdiTempObject<CBrush>(brush); }
};

// Starts without a font; one of the creation methods has to succeed before the handle is of use.
class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    BOOL CreateFontIndirect(const LOGFONT* font) { return Attach(::CreateFontIndirect(font)); }
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCSTR face)
    {
        return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                   charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
    }
    // pointSize in tenths of a point, at 96 pixels per inch.
    BOOL CreatePointFont(int pointSize, LPCSTR face);
    // Returns the number of bytes written, so 0 means that nothing was filled in.
    int GetLogFont(LOGFONT* out) const { return GetObject(sizeof(LOGFONT), out); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font) { return GdiTempObject<CFont>(font); }
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits)
    {
        return Attach(::CreateBitmap(width, height, planes, bitCount, bits));
    }
    BOOL CreateBitmapIndirect(const BITMAP* bitmap) { return Attach(::CreateBitmapIndirect(bitmap)); }
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
    // The size is in bytes, not pixels: a bitmap of 16 by 16 at 32 bits needs 16 * 16 * 4 = 1024.
    // The result is the number of bytes copied.
    DWORD GetBitmapBits(DWORD size, void* bits) const
    {
        return static_cast<DWORD>(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), static_cast<LONG>(size), bits));
    }
    DWORD SetBitmapBits(DWORD size, const void* bits)
    {
        return static_cast<DWORD>(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), size, bits));
    }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bitmap) { return GdiTempObject<CBitmap>(bitmap); }
};

// Rectangles leave out their right and bottom edges: a region from (0, 0) to (10, 10) contains the
// point (9, 9) but not (10, 10).
class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
    BOOL CreateRectRgnIndirect(const RECT* r) { return Attach(::CreateRectRgnIndirect(r)); }
    BOOL CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
    BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
    {
        return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
    }
    BOOL CreatePolygonRgn(const POINT* points, int count, int mode)
    {
        return Attach(::CreatePolygonRgn(points, count, mode));
    }
    // The result is written into the region this object already holds, so one must have been
    // created before. The second source may be null for RGN_COPY, which reads only the first.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode)
    {
        return ::CombineRgn(*this, a ? static_cast<HRGN>(a->m_hObject) : nullptr,
                            b ? static_cast<HRGN>(b->m_hObject) : nullptr, mode);
    }
    // Does not create a region: an empty wrapper needs something like CreateRectRgn(0, 0, 0, 0)
    // first.
    int CopyRgn(const CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }
    // Reshapes the present region and keeps its handle, whereas CreateRectRgn replaces the handle
    // and frees the old one.
    void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(*this, l, t, r, b); }
    void SetRectRgn(const RECT* r) { ::SetRectRgn(*this, r->left, r->top, r->right, r->bottom); }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
    int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(const RECT* r) const { return ::RectInRegion(*this, r); }
    int GetRgnBox(RECT* r) const { return ::GetRgnBox(*this, r); }
    // A null argument compares as unequal instead of being dereferenced.
    BOOL EqualRgn(const CRgn* other) const { return other && ::EqualRgn(*this, *other); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN region) { return GdiTempObject<CRgn>(region); }
};

class CPalette : public CGdiObject {
    DECLARE_DYNAMIC(CPalette)
public:
    BOOL CreatePalette(const LOGPALETTE* palette) { return Attach(::CreatePalette(palette)); }
    // The device context may be null, in which case a null handle is passed on.
    BOOL CreateHalftonePalette(class CDC* dc);
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    static CPalette* FromHandle(HPALETTE palette) { return GdiTempObject<CPalette>(palette); }
};
