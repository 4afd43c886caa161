/*
 * Draws through GDI memory contexts: a layer pairs a memory DC with the bitmap selected into it,
 * and the free functions copy between DCs by colour key, by alpha or as text with soft edges. The
 * layer constructors and Recreate or AssignPicture end in MakeContext, which fills the shared
 * State; Release empties it again. Keyed and blended copies first ask the library binding for a
 * function pointer and must cope with null. The blit operation objects wrap the same calls behind
 * one interface and live in function-local statics that callers receive by reference. Magenta,
 * 0xFF00FF, is the default key throughout.
 */
#include "gui/core/DCLayer.h"

#include "platform/gdi/Gdi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// What a layer owns between MakeContext and Release. While valid is true, bitmap is selected into
// dc and previous holds the object it displaced, which has to go back before either handle is
// deleted.
struct CZQDCLayer::State {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    // Strength used when this layer is the source of BlendLayer; 255 means a plain copy.
    BYTE alpha = 255;
    // The bitmap spans from the origin to right and bottom, so those two act as its size even if
    // left or top is not zero.
    RECT rect{0, 0, 0, 0};
    bool valid = false;
    // Where this layer lands in the target when it is the source of BlendLayer.
    int offsetX = 0;
    int offsetY = 0;
};

CZQDCLayer::CZQDCLayer() : m_state(new State) {}

CZQDCLayer::CZQDCLayer(const CZQDCLayer& other) : m_state(new State)
{
    const State& o = *other.m_state;
    // An empty or released source gives a new layer that is itself invalid, so callers check
    // IsValid afterwards.
    if (!o.valid || !o.dc || o.rect.right <= 0 || o.rect.bottom <= 0)
        return;
    // Made compatible with the source's memory DC while its bitmap is selected there, so the copy
    // gets a matching colour format.
    HBITMAP bmp = CreateCompatibleBitmap(o.dc, o.rect.right, o.rect.bottom);
    if (!MakeContext(o.dc, bmp))
        return;
    BitBlt(m_state->dc, 0, 0, o.rect.right, o.rect.bottom, o.dc, 0, 0, SRCCOPY);
    // These come after MakeContext because it resets alpha to 255. Offsets are not carried over;
    // the copy starts at 0, 0.
    m_state->alpha = o.alpha;
    m_state->rect = o.rect;
}

CZQDCLayer::CZQDCLayer(HDC dc, const CZQ_DIBBase* picture) : m_state(new State) { InitPicture(dc, picture); }

CZQDCLayer::CZQDCLayer(HDC dc, const BITMAPINFO* header) : m_state(new State)
{
    if (!header)
        return;
    // GDI owns the memory behind bits and frees it with the bitmap, so the pointer need not be
    // kept.
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, header, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!MakeContext(dc, bmp))
        return;
    m_state->rect = RECT{0, 0, header->bmiHeader.biWidth, header->bmiHeader.biHeight};
}

// The type of the third argument decides its meaning: a bool says whether to copy the pixels of
// dc, whereas a BYTE picks the next constructor, where it is the alpha and the copy is always
// requested.
CZQDCLayer::CZQDCLayer(HDC dc, const RECT* rect, bool copy) : m_state(new State) { InitRect(dc, rect, 255, copy); }

CZQDCLayer::CZQDCLayer(HDC dc, const RECT* rect, BYTE alpha) : m_state(new State) { InitRect(dc, rect, alpha, true); }

CZQDCLayer::~CZQDCLayer()
{
    if (m_state->valid)
        Release();
    if (m_owned)
        delete m_state;
}

// Takes ownership of bitmap, deleting it if no memory DC can be made. It overwrites the handles in
// State without freeing them, so a layer in use must go through Release first, as Recreate and
// AssignPicture do. The caller sets rect afterwards.
bool CZQDCLayer::MakeContext(HDC dc, HBITMAP bitmap)
{
    if (!bitmap)
        return false;
    HDC mem = CreateCompatibleDC(dc);
    if (!mem) {
        DeleteObject(bitmap);
        return false;
    }
    SetStretchBltMode(mem, HALFTONE);
    // GDI asks for the brush origin to be set again after switching to HALFTONE, otherwise the
    // halftone brush can be misaligned.
    SetBrushOrgEx(mem, 0, 0, nullptr);
    m_state->dc = mem;
    m_state->bitmap = bitmap;
    // Keeping the displaced object lets Release deselect the bitmap, since a bitmap still selected
    // into a DC cannot be deleted.
    m_state->previous = SelectObject(mem, bitmap);
    m_state->alpha = 255;
    m_state->offsetX = m_state->offsetY = 0;
    m_state->valid = true;
    return true;
}

bool CZQDCLayer::InitPicture(HDC dc, const CZQ_DIBBase* picture)
{
    if (!dc || !picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return false;
    int w = picture->GetWidth(), h = picture->GetHeight();
    if (!MakeContext(dc, CreateCompatibleBitmap(dc, w, h)))
        return false;
    // With the library present, magenta pixels of a 24-bit picture are left out; without it the
    // whole picture is copied, key colour included.
    if (GetTransparentBltProc())
        picture->DrawColorKeyed(m_state->dc, 0, 0, 0xFF00FF, 0, false);
    else
        picture->Draw(m_state->dc, 0, 0, SRCCOPY);
    m_state->rect = RECT{0, 0, w, h};
    return true;
}

// Sizes the bitmap by right and bottom, not by width and height, so layer coordinates equal those
// of dc. A rect of {10, 20, 110, 70} gives a 110 x 70 bitmap, and the pixel at (10, 20) in dc is
// at (10, 20) in the layer. BlitTo relies on this.
bool CZQDCLayer::InitRect(HDC dc, const RECT* rect, BYTE alpha, bool copy)
{
    if (!rect || rect->right <= 0 || rect->bottom <= 0)
        return false;
    if (!MakeContext(dc, CreateCompatibleBitmap(dc, rect->right, rect->bottom)))
        return false;
    if (copy && dc)
        BitBlt(m_state->dc, 0, 0, rect->right, rect->bottom, dc, 0, 0, SRCCOPY);
    // Has to follow MakeContext, which sets alpha back to 255.
    m_state->alpha = alpha;
    m_state->rect = *rect;
    return true;
}

bool CZQDCLayer::Recreate(HDC dc, const RECT* rect, BYTE alpha, bool copy)
{
    // The old contents go before the new arguments are checked, so a failed call leaves the layer
    // invalid rather than unchanged.
    Release();
    return InitRect(dc, rect, alpha, copy);
}

bool CZQDCLayer::AssignPicture(HDC dc, const CZQ_DIBBase* picture)
{
    Release();
    return InitPicture(dc, picture);
}

// Can be called repeatedly, because the handles are nulled after the first pass. The rect, alpha
// and offsets stay in State, but GetRect hides the rect once valid is false.
bool CZQDCLayer::Release()
{
    State& s = *m_state;
    if (s.dc) {
        // Order matters: deselect the bitmap, delete the DC, then delete the bitmap.
        if (s.previous)
            SelectObject(s.dc, s.previous);
        DeleteDC(s.dc);
    }
    if (s.bitmap)
        DeleteObject(s.bitmap);
    s.dc = nullptr;
    s.bitmap = nullptr;
    s.previous = nullptr;
    s.valid = false;
    return true;
}

bool CZQDCLayer::IsValid() const { return m_state->valid; }
// The pointer leads into the layer's own State, so its contents change with Recreate and it must
// not outlive the layer.
const RECT* CZQDCLayer::GetRect() const { return m_state->valid ? &m_state->rect : nullptr; }
HDC CZQDCLayer::GetDC() const { return m_state->dc; }
HBITMAP CZQDCLayer::GetBitmap() const { return m_state->bitmap; }
BYTE CZQDCLayer::GetAlpha() const { return m_state->alpha; }
void CZQDCLayer::SetAlpha(BYTE alpha) { m_state->alpha = alpha; }
// MakeContext zeroes the offsets, so set them after Recreate or AssignPicture, not before.
void CZQDCLayer::SetOffset(int x, int y)
{
    m_state->offsetX = x;
    m_state->offsetY = y;
}

bool CZQDCLayer::BlitTo(HDC targetDC, const RECT* rect) const
{
    if (!m_state->valid || !rect)
        return false;
    // The same left and top serve as source and target position, so the layer must share the
    // coordinate system of targetDC.
    return BitBlt(targetDC, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, m_state->dc,
                  rect->left, rect->top, SRCCOPY) != FALSE;
}

// Puts other on top of this layer. Equal rects without offsets take the direct route; otherwise
// other is placed at its own offset, and a partly transparent one is keyed on magenta before it is
// faded in. Failures along the way return silently and leave this layer's pixels as they were.
void CZQDCLayer::BlendLayer(const CZQDCLayer& other)
{
    State& t = *m_state;
    const State& o = *other.m_state;
    if (!t.valid || !o.valid)
        return;
    if (EqualRect(&t.rect, &o.rect) && !t.offsetX && !t.offsetY && !o.offsetX && !o.offsetY) {
        if (o.alpha == 255) {
            BitBlt(t.dc, 0, 0, o.rect.right, o.rect.bottom, o.dc, 0, 0, SRCCOPY);
        } else if (t.alpha == 0) {
            return;
        } else if (ZQAlphaBlendProc blend = GetAlphaBlendProc()) {
            // The last field is 0, so per-pixel alpha is ignored and o.alpha alone sets the mix.
            BLENDFUNCTION bf{AC_SRC_OVER, 0, o.alpha, 0};
            blend(t.dc, 0, 0, t.rect.right, t.rect.bottom, o.dc, 0, 0, o.rect.right, o.rect.bottom, bf);
        } else {
            // Without the blend function the mix is done by hand on 4 bytes per pixel. Bitmaps of
            // another depth return a different byte count and are left alone by the check below.
            LONG size = o.rect.right * o.rect.bottom * 4;
            std::vector<BYTE> a(size_t(std::max<LONG>(size, 0))), b(a.size());
            if (GetBitmapBits(o.bitmap, size, a.data()) != size || GetBitmapBits(t.bitmap, size, b.data()) != size)
                return;
            float f = o.alpha * (1.0f / 255);
            // Linear mix per byte, cut down to a whole number: with o.alpha 128, f is about 0.502,
            // so source 200 over target 100 gives 150.
            for (size_t i = 0; i < a.size(); ++i)
                b[i] = BYTE(f * a[i] + (1 - f) * b[i]);
            SetBitmapBits(t.bitmap, DWORD(size), b.data());
        }
        return;
    }
    if (EqualRect(&t.rect, &o.rect) || o.offsetX >= t.rect.right || o.offsetY >= t.rect.bottom)
        return;
    int w = o.rect.right - o.rect.left, h = o.rect.bottom - o.rect.top;
    if (o.alpha == 255) {
        BitBlt(t.dc, o.offsetX, o.offsetY, w, h, o.dc, 0, 0, SRCCOPY);
        return;
    }
    ZQAlphaBlendProc blend = GetAlphaBlendProc();
    ZQTransparentBltProc transparent = GetTransparentBltProc();
    if (!blend || !transparent)
        return;
    RECT area{0, 0, o.rect.right, o.rect.bottom};
    // Two scratch layers the size of other, created without copying because both are filled
    // completely below.
    CZQDCLayer first(t.dc, &area, false);
    CZQDCLayer second(t.dc, &area, false);
    if (!first.IsValid() || !second.IsValid())
        return;
    // first gets the background under other, and second gets the same background with the
    // non-magenta pixels of other on top. Blending second over first then fades just those pixels:
    // where the key was, both hold the same colour and the mix changes nothing. With background
    // 100, pixel 200 and alpha 128 the result is about 150, while a key pixel stays 100.
    BitBlt(first.GetDC(), 0, 0, o.rect.right, o.rect.bottom, t.dc, o.offsetX, o.offsetY, SRCCOPY);
    BitBlt(second.GetDC(), 0, 0, o.rect.right, o.rect.bottom, first.GetDC(), 0, 0, SRCCOPY);
    transparent(second.GetDC(), 0, 0, o.rect.right, o.rect.bottom, o.dc, 0, 0, o.rect.right, o.rect.bottom, 0xFF00FF);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, o.alpha, 0};
    blend(first.GetDC(), 0, 0, o.rect.right, o.rect.bottom, second.GetDC(), 0, 0, o.rect.right, o.rect.bottom, bf);
    BitBlt(t.dc, o.offsetX, o.offsetY, w, h, first.GetDC(), 0, 0, SRCCOPY);
}

bool CZQDCLayer::CopyTransparentFrom(const CZQDCLayer& other)
{
    if (!m_state->valid || !other.m_state->valid)
        return false;
    // One rect serves as source and target, so nothing is scaled. The alpha and offsets of other
    // play no part here.
    RECT r{0, 0, other.m_state->rect.right, other.m_state->rect.bottom};
    return TransparentBlitRect(m_state->dc, &r, other.m_state->dc, &r, 0xFF00FF);
}

bool CZQDCLayer::ToDIB(CZQ_DIBBase& picture, int bitCount) const
{
    if (!m_state->valid)
        return false;
    BITMAP bm{};
    if (!GetObject(m_state->bitmap, sizeof(bm), &bm))
        return false;
    // Create gives the picture its own storage first, because GetDIBits writes straight into
    // GetBits. The call counts as successful when every scan line was copied.
    if (!picture.Create(bm.bmWidth, bm.bmHeight, bitCount, 0))
        return false;
    // A bitmap selected into a DC can still be read through GetDIBits.
    return GetDIBits(m_state->dc, m_state->bitmap, 0, UINT(bm.bmHeight), picture.GetBits(), picture.GetHeader(),
                     DIB_RGB_COLORS) == bm.bmHeight;
}

// ---- blit operations -------------------------------------------------------------------------

bool CZQGenericBltOperationBitBlt::Blit(HDC t, int x, int y, int w, int h, HDC s, int sx, int sy,
                                        const tagsZQGUIGenericOptions* p)
{
    // This operation needs the options for their ROP and fails without them; the transparent and
    // alpha versions below fall back to magenta and 255 instead.
    if (!p)
        return false;
    return BitBlt(t, x, y, w, h, s, sx, sy, p->ROP) == 1;
}

bool CZQGenericBltOperationBitBlt::StretchBlit(HDC t, int x, int y, int w, int h, HDC s, int sx, int sy, int sw, int sh,
                                               const tagsZQGUIGenericOptions* p)
{
    if (!p)
        return false;
    SetStretchBltMode(t, HALFTONE);
    return StretchBlt(t, x, y, w, h, s, sx, sy, sw, sh, p->ROP) == 1;
}

bool CZQGenericBltOperationTransparentBlt::Blit(HDC t, int x, int y, int w, int h, HDC s, int sx, int sy,
                                                const tagsZQGUIGenericOptions* p)
{
    // An unscaled blit is a stretch whose source size equals its target size, so the library check
    // and key handling stay in one place.
    return StretchBlit(t, x, y, w, h, s, sx, sy, w, h, p);
}

bool CZQGenericBltOperationTransparentBlt::StretchBlit(HDC t, int x, int y, int w, int h, HDC s, int sx, int sy, int sw,
                                                       int sh, const tagsZQGUIGenericOptions* p)
{
    ZQTransparentBltProc proc = GetTransparentBltProc();
    if (!proc)
        return false;
    return proc(t, x, y, w, h, s, sx, sy, sw, sh, p ? p->transparency : 0xFF00FF) == 1;
}

bool CZQGenericBltOperationAlphaBlend::Blit(HDC t, int x, int y, int w, int h, HDC s, int sx, int sy,
                                            const tagsZQGUIGenericOptions* p)
{
    return StretchBlit(t, x, y, w, h, s, sx, sy, w, h, p);
}

bool CZQGenericBltOperationAlphaBlend::StretchBlit(HDC t, int x, int y, int w, int h, HDC s, int sx, int sy, int sw,
                                                   int sh, const tagsZQGUIGenericOptions* p)
{
    ZQAlphaBlendProc proc = GetAlphaBlendProc();
    if (!proc)
        return false;
    // AC_SRC_ALPHA makes GDI use each pixel's alpha as well, which requires a 32-bit source with
    // colours already multiplied by it. The constant alpha then scales the whole result.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, BYTE(p ? p->alpha : 255), AC_SRC_ALPHA};
    return proc(t, x, y, w, h, s, sx, sy, sw, sh, bf) != FALSE;
}

// Returns a reference to the shared pointer itself, so a caller can replace or clear the operation
// for everyone. That is why users of these getters test for null.
ZQBltOperationPtr& GetBitBltOperation()
{
    static ZQBltOperationPtr op = std::make_shared<CZQGenericBltOperationBitBlt>();
    return op;
}
ZQBltOperationPtr& GetTransparentBltOperation()
{
    static ZQBltOperationPtr op = std::make_shared<CZQGenericBltOperationTransparentBlt>();
    return op;
}
ZQBltOperationPtr& GetAlphaBlendOperation()
{
    static ZQBltOperationPtr op = std::make_shared<CZQGenericBltOperationAlphaBlend>();
    return op;
}
ZQBltOperationPtr& GetCurrentBltOperation()
{
    // Starts empty, unlike the three above, and stays so until somebody assigns an operation.
    static ZQBltOperationPtr op;
    return op;
}

// ---- image library binding -------------------------------------------------------------------
// The blits live in our own drawing layer; the binding keeps the "may the
// library be missing" states so callers' fallbacks stay reachable in tests.
namespace {
// Binding state shared by both getters. A successful attempt sets loaded and a failed one sets
// state to -1; either stops further attempts, so attempts reaches at most 1 until the test switch
// resets the structure.
struct ImageLibrary {
    int state = 1; // 1 may load, -1 missing
    bool loaded = false;
    bool missingForTest = false;
    int attempts = 0;
    ZQTransparentBltProc transparent = nullptr;
    ZQAlphaBlendProc alpha = nullptr;
};
ImageLibrary& Library()
{
    static ImageLibrary lib;
    return lib;
}
void BindImageLibrary()
{
    ImageLibrary& lib = Library();
    if (lib.state > 0 && !lib.loaded) {
        ++lib.attempts;
        if (lib.missingForTest) {
            lib.transparent = nullptr;
            lib.alpha = nullptr;
            lib.state = -1;
            return;
        }
        lib.loaded = true;
        lib.transparent = &TransparentBlt;
        lib.alpha = &AlphaBlend;
    }
}
} // namespace

ZQTransparentBltProc GetTransparentBltProc()
{
    // Binding happens on first use, so each caller goes through here instead of keeping its own
    // pointer, and a reset by the test switch takes effect at the next call.
    BindImageLibrary();
    return Library().state > 0 ? Library().transparent : nullptr;
}

ZQAlphaBlendProc GetAlphaBlendProc()
{
    BindImageLibrary();
    return Library().state > 0 ? Library().alpha : nullptr;
}

void SetImageLibraryMissingForTest(bool missing)
{
    ImageLibrary& lib = Library();
    // Resets everything, the attempt count included, before the flag is set; the next getter call
    // then tries the binding again.
    lib = ImageLibrary{};
    lib.missingForTest = missing;
}

int GetImageLibraryLoadAttempts() { return Library().attempts; }

// ---- version classes ---------------------------------------------------------------------------
int ClassifyWindowsVersion(bool known, DWORD major, DWORD minor)
{
    if (!known || (major == 4 && (minor == 0 || minor == 10 || minor == 90)) || major == 4)
        return 0;
    if (major == 5 && minor == 0)
        return 2;
    if (major == 6 && minor == 0)
        return 3;
    return 1;
}

int GetWindowsVersionClass()
{
    // What this platform reports, 6.1: a modern non-Vista class.
    static const int versionClass = ClassifyWindowsVersion(true, 6, 1);
    return versionClass;
}

bool IsWindows9xClass() { return GetWindowsVersionClass() == 0; }

// ---- copies between device contexts ----------------------------------------------------------

bool TransparentBlitRect(HDC targetDC, const RECT* targetRect, HDC sourceDC, const RECT* sourceRect, COLORREF key)
{
    if (!targetDC || !sourceDC || !targetRect || !sourceRect)
        return false;
    if (IsWindows9xClass())
        return TransparentBlit9x(targetDC, targetRect->left, targetRect->top, sourceDC,
                                 sourceRect->right - sourceRect->left, sourceRect->bottom - sourceRect->top, key);
    // A copy of the shared pointer, which keeps the operation alive during the call even if the
    // module-wide one is replaced meanwhile.
    ZQBltOperationPtr op = GetTransparentBltOperation();
    if (!op)
        return false;
    tagsZQGUIGenericOptions p;
    InitGenericOptions(&p);
    p.transparency = key;
    return op->StretchBlit(targetDC, targetRect->left, targetRect->top, targetRect->right - targetRect->left,
                           targetRect->bottom - targetRect->top, sourceDC, sourceRect->left, sourceRect->top,
                           sourceRect->right - sourceRect->left, sourceRect->bottom - sourceRect->top, &p);
}

// Keyed copy built from monochrome masks and raster operations, without the library function. It
// reads the source from 0, 0, does not scale, and changes sourceDC on the way, so the source must
// be writable; its pixels are put back at the end.
bool TransparentBlit9x(HDC targetDC, int x, int y, HDC sourceDC, int width, int height, COLORREF key)
{
    HDC save = CreateCompatibleDC(targetDC), mask = CreateCompatibleDC(targetDC);
    HDC inverse = CreateCompatibleDC(targetDC), back = CreateCompatibleDC(targetDC);
    HBITMAP saveBmp = CreateCompatibleBitmap(targetDC, width, height);
    HBITMAP maskBmp = CreateBitmap(width, height, 1, 1, nullptr);
    HBITMAP inverseBmp = CreateBitmap(width, height, 1, 1, nullptr);
    HBITMAP backBmp = CreateCompatibleBitmap(targetDC, width, height);
    HGDIOBJ o1 = SelectObject(save, saveBmp), o2 = SelectObject(mask, maskBmp);
    HGDIOBJ o3 = SelectObject(inverse, inverseBmp), o4 = SelectObject(back, backBmp);
    SetMapMode(sourceDC, GetMapMode(targetDC));
    // Saves the source pixels, because the AND below blacks out the key areas in sourceDC itself.
    BitBlt(save, 0, 0, width, height, sourceDC, 0, 0, SRCCOPY);
    // When colour is copied to a monochrome bitmap, pixels equal to the source's background colour
    // become 1 and all others 0. Setting it to the key therefore yields the mask. It is restored
    // before the monochrome masks are used, as the reverse conversion reads the colours of the
    // destination DC.
    COLORREF oldBk = SetBkColor(sourceDC, key);
    BitBlt(mask, 0, 0, width, height, sourceDC, 0, 0, SRCCOPY);
    SetBkColor(sourceDC, oldBk);
    BitBlt(inverse, 0, 0, width, height, mask, 0, 0, NOTSRCCOPY);
    BitBlt(back, 0, 0, width, height, targetDC, x, y, SRCCOPY);
    // AND with the mask keeps the background under key pixels and blacks out the rest; the next
    // AND does the opposite to the source. OR then joins them: a key pixel becomes background OR
    // 0, any other 0 OR source.
    BitBlt(back, 0, 0, width, height, mask, 0, 0, SRCAND);
    BitBlt(sourceDC, 0, 0, width, height, inverse, 0, 0, SRCAND);
    BitBlt(back, 0, 0, width, height, sourceDC, 0, 0, SRCPAINT);
    // The target is written once, from the finished picture, so no half-done stage shows on
    // screen.
    BitBlt(targetDC, x, y, width, height, back, 0, 0, SRCCOPY);
    BitBlt(sourceDC, 0, 0, width, height, save, 0, 0, SRCCOPY);
    SelectObject(save, o1);
    SelectObject(mask, o2);
    SelectObject(inverse, o3);
    SelectObject(back, o4);
    DeleteObject(saveBmp);
    DeleteObject(maskBmp);
    DeleteObject(inverseBmp);
    DeleteObject(backBmp);
    DeleteDC(save);
    DeleteDC(mask);
    DeleteDC(inverse);
    DeleteDC(back);
    return true;
}

bool AlphaBlitRect(HDC targetDC, const RECT* targetRect, HDC sourceDC, POINT sourcePoint, BYTE alpha)
{
    ZQBltOperationPtr& op = GetAlphaBlendOperation();
    // op is a reference to the module-wide pointer, so an operation created here also serves later
    // callers.
    if (!op)
        op = std::make_shared<CZQGenericBltOperationAlphaBlend>();
    if (!targetRect)
        return false;
    tagsZQGUIGenericOptions p;
    InitGenericOptions(&p);
    p.alpha = alpha;
    return op->Blit(targetDC, targetRect->left, targetRect->top, targetRect->right - targetRect->left,
                    targetRect->bottom - targetRect->top, sourceDC, sourcePoint.x, sourcePoint.y, &p);
}

// Gives text soft edges on any background: white text on black is drawn off screen, its brightness
// becomes the alpha, and the result is blended in the wanted colour. The unnamed integer is
// ignored.
bool DrawTextLayered(HDC targetDC, const char* text, const RECT* rect, int, HFONT font, UINT format, COLORREF color)
{
    if (!targetDC || !text || !*text || IsRectEmpty(rect) || !font)
        return false;
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    CZQDCLayer layer(targetDC, &bi);
    HDC dc = layer.GetDC();
    if (!dc)
        return false;
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // White on black makes brightness equal to glyph coverage: 255 inside a stroke, 0 outside,
    // values between on a smoothed edge.
    SetTextColor(dc, 0xFFFFFF);
    DrawText(dc, text, -1, &all, format);
    // The font belongs to the caller, so it is taken out of the layer's DC before the layer goes
    // away.
    SelectObject(dc, oldFont);
    CZQ_DIB picture;
    if (!layer.ToDIB(picture, 32))
        return false;
    // These steps depend on each other: alpha comes from the brightness first, Premultiply then
    // scales the colour and sets the alpha flag, and AlphaBlendDraw refuses a picture without that
    // flag. For pure red at coverage 128 the pixel ends as red 128, alpha 128.
    MakeAlphaFromLuminance(&picture.GetHeader()->bmiHeader, picture.GetBits(), color);
    picture.Premultiply();
    picture.AlphaBlendDraw(targetDC, rect->left, rect->top, w, h, 0, 0, w, h, 255);
    return true;
}

// ---- colour-keyed drawing of a bitmap -----------------------------------------------------------

void CZQ_DIBBase::DrawColorKeyed(HDC dc, int x, int y, COLORREF key, int tolerance, bool perPixel) const
{
    if (!dc || IsEmpty())
        return;
    // Keying works on 3-byte pixels; other depths are drawn whole and the key is ignored.
    if (GetBitCount() != 24) {
        StretchDraw(dc, x, y, GetWidth(), GetHeight(), 0, 0, GetWidth(), GetHeight(), SRCCOPY);
        return;
    }
    int kr = GetRValue(key), kg = GetGValue(key), kb = GetBValue(key);
    // Squared distance in colour space, so tolerance is a squared value too. A pixel 5 off in red
    // and 5 off in green has distance 50 and falls within a tolerance of 100.
    auto distance = [&](const BYTE* p) {
        int dr = p[2] - kr, dg = p[1] - kg, db = p[0] - kb;
        return dr * dr + dg * dg + db * db;
    };
    ZQTransparentBltProc proc = GetTransparentBltProc();
    // The slow route sets pixels one at a time and needs no library function.
    if (!proc || perPixel) {
        for (int i = 0; i < GetHeight(); ++i) {
            const BYTE* p = GetRowAddress(i);
            for (int j = 0; j < GetWidth(); ++j, p += 3)
                if (distance(p) > tolerance)
                    SetPixelV(dc, x + j, y + i, RGB(p[2], p[1], p[0]));
        }
        return;
    }
    // Near-key pixels become the exact key on a private copy: the picture
    // itself is usually shared through the bitmap cache.
    const CZQ_DIBBase* source = this;
    CZQ_DIB keyed;
    if (tolerance > 0) {
        RECT whole{0, 0, GetWidth(), GetHeight()};
        if (!keyed.CopyFrom(*this, &whole))
            return;
        for (int i = 0; i < keyed.GetHeight(); ++i) {
            BYTE* p = keyed.GetRowAddress(i);
            for (int j = 0; j < keyed.GetWidth(); ++j, p += 3)
                if (distance(p) < tolerance) {
                    p[0] = BYTE(kb);
                    p[1] = BYTE(kg);
                    p[2] = BYTE(kr);
                }
        }
        source = &keyed;
    }
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, GetWidth(), GetHeight());
    if (mem && bmp) {
        HGDIOBJ old = SelectObject(mem, bmp);
        source->StretchDraw(mem, 0, 0, GetWidth(), GetHeight(), 0, 0, GetWidth(), GetHeight(), SRCCOPY);
        proc(dc, x, y, GetWidth(), GetHeight(), mem, 0, 0, GetWidth(), GetHeight(), key);
        // Deselected first, because the bitmap is deleted before its DC below.
        SelectObject(mem, old);
    }
    if (bmp)
        DeleteObject(bmp);
    if (mem)
        DeleteDC(mem);
}

// ---- geometry --------------------------------------------------------------------------------------

void Matrix3x3::Identity()
{
    std::memset(m, 0, sizeof(m));
    m[0][0] = m[1][1] = m[2][2] = 1;
}

// The product is built in r because each output element still needs the old values of this matrix.
void Matrix3x3::Matrix3x3Multiply(const Matrix3x3& o)
{
    Matrix3x3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float s = 0;
            for (int k = 0; k < 3; ++k)
                s += o.m[i][k] * m[k][j];
            r.m[i][j] = s;
        }
    *this = r;
}

// Turns p about c by a, in radians, through one combined matrix. With c = (1, 1), p = (2, 1) and a
// quarter turn, the difference (1, 0) becomes (0, 1) and the result is (1, 2).
void RotatePointAround(sZQPointF* result, sZQPointF c, sZQPointF p, float a)
{
    if (!result)
        return;
    // Row vectors: p' = p x T(-c) x R(a) x T(c).
    Matrix3x3 t;
    t.Identity();
    t.m[2][0] = -c.x;
    t.m[2][1] = -c.y;
    Matrix3x3 rb;
    rb.Identity();
    float cs = std::cos(a), sn = std::sin(a);
    rb.m[0][0] = cs;
    rb.m[0][1] = sn;
    rb.m[1][0] = -sn;
    rb.m[1][1] = cs;
    // The third row moves the centre back, so rb already holds R(a) x T(c) and a single
    // multiplication completes the chain.
    rb.m[2][0] = c.x;
    rb.m[2][1] = c.y;
    // this = other x this with this = rb gives t x rb.
    rb.Matrix3x3Multiply(t);
    result->x = p.x * rb.m[0][0] + p.y * rb.m[1][0] + rb.m[2][0];
    result->y = p.x * rb.m[0][1] + p.y * rb.m[1][1] + rb.m[2][1];
}
