/*
 * Draws a control into an off-screen 32-bit bitmap, copies or blends that onto a target, and
 * answers mouse hits from a one-bit mask. SetSize marks the buffer stale, BeginPaint notes the
 * reference DC, GetDC builds the bitmap when needed, EndPaint derives the mask from the drawn
 * alpha, and Blit shows the result. The bitmap is selected into the memory DC just for painting or
 * blitting; a set MemoryRCBuffer::previous tells that it is. In direct mode GetDC returns the
 * reference DC itself and Blit refuses.
 */
#include "gui/core/ControlRC.h"

#include "platform/gdi/Gdi.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// CreateBitmap expects one-bit rows padded to 16 bits, so mask rows use that stride: 16 stays 16,
// 17 becomes 32.
unsigned RoundTo16(unsigned w) { return (w + 15) / 16 * 16; }
} // namespace

// ---- visibility mask --------------------------------------------------------------------------

CVisibilityMask::~CVisibilityMask()
{
    std::free(m_bits);
    delete m_maskBitmap;
}

void CVisibilityMask::Allocate(unsigned stride, int rows)
{
    std::free(m_bits);
    // calloc starts with every pixel hidden. The size in bits is rounded up to bytes, plus one so
    // that an empty mask still asks for memory: 32 by 10 gives (320 + 7) / 8 + 1 = 41 bytes.
    m_bits = static_cast<BYTE*>(std::calloc(1, (size_t(stride) * size_t(rows) + 7) / 8 + 1));
    m_stride = m_bits ? stride : 0;
    m_rows = m_bits ? rows : 0;
}

bool CVisibilityMask::IsVisible(unsigned x, unsigned y) const
{
    if (x >= m_width || y >= m_height)
        return false;
    // After Reset the bits are gone: nothing counts as visible.
    if (!m_bits || !m_stride || !m_rows || y >= unsigned(m_rows) || x >= m_stride)
        return false;
    size_t bit = size_t(y) * m_stride + x;
    // Bits run from the high end of each byte, the order a one-bit GDI bitmap uses: x = 10 in row
    // 0 is byte 1, mask 0x80 >> 2 = 0x20.
    return (m_bits[bit / 8] & (0x80 >> (bit % 8))) != 0;
}

bool CVisibilityMask::BuildFromColor(const CZQ_DIBBase& dib, POINT keyPoint)
{
    std::free(m_bits);
    m_bits = nullptr;
    m_stride = 0;
    m_rows = 0;
    int w = std::max(0, dib.GetWidth()), h = std::max(0, dib.GetHeight());
    m_width = unsigned(w);
    m_height = unsigned(h);
    Allocate(RoundTo16(unsigned(w)), h);
    if (!m_bits)
        return false;
    COLORREF key = dib.GetPixelColor(keyPoint);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = dib.GetPixelColorAt(x, y);
            int dr = GetRValue(c) - GetRValue(key), dg = GetGValue(c) - GetGValue(key),
                db = GetBValue(c) - GetBValue(key);
            // Sets pixels whose colour lies less than 32 from the key, compared as squares.
            // Differences of 20, 20 and 10 give 900 and set the bit; 32, 0 and 0 give 1024 and do
            // not.
            if (dr * dr + dg * dg + db * db < 1024) {
                size_t bit = size_t(y) * m_stride + x;
                m_bits[bit / 8] |= BYTE(0x80 >> (bit % 8));
            }
        }
    return true;
}

bool CVisibilityMask::BuildFromBitmap(CBitmap* bitmap)
{
    if (!bitmap || !bitmap->GetSafeHandle())
        return false;
    BITMAP bm{};
    if (!bitmap->GetObject(sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return false;
    size_t rowBytes = size_t(((bm.bmWidth * bm.bmBitsPixel + 31) / 32) * 4);
    std::vector<BYTE> pixels(rowBytes * size_t(bm.bmHeight));
    if (GetBitmapBits(static_cast<HBITMAP>(bitmap->GetSafeHandle()), LONG(pixels.size()), pixels.data()) <= 0)
        return false;
    // The size members change after the pixels have been read, so a failure up to here leaves the
    // former mask in place.
    m_width = unsigned(bm.bmWidth);
    m_height = unsigned(bm.bmHeight);
    Allocate(RoundTo16(m_width), bm.bmHeight);
    if (!m_bits)
        return false;
    int bpp = std::max(1, bm.bmBitsPixel / 8);
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x) {
            // In a 32-bit pixel the fourth byte is alpha, and any value but 0 makes the pixel
            // visible, whatever its colour.
            size_t at = size_t(y) * rowBytes + size_t(x) * bpp + 3;
            if (at < pixels.size() && pixels[at]) {
                size_t bit = size_t(y) * m_stride + x;
                m_bits[bit / 8] |= BYTE(0x80 >> (bit % 8));
            }
        }
    return true;
}

bool CVisibilityMask::CreateMaskBitmap()
{
    if (m_maskBitmap)
        return false;
    auto* b = new CBitmap;
    // The bitmap is as wide as the stride, not the picture: a width of 17 gives 32 columns, the
    // last 15 clear.
    if (!b->CreateBitmap(int(m_stride), m_rows, 1, 1, m_bits)) {
        delete b;
        return false;
    }
    m_maskBitmap = b;
    return true;
}

void CVisibilityMask::Reset()
{
    // The width, the height and the mask bitmap are kept. The zero stride and row count make
    // IsBuilt false, which lets EndPaint build again.
    std::free(m_bits);
    m_bits = nullptr;
    m_stride = 0;
    m_rows = 0;
}

void CVisibilityMask::Rescale(int newWidth, int newHeight)
{
    if (!m_maskBitmap || newWidth <= 0 || newHeight == 0)
        return;
    int rows = std::abs(newHeight);
    unsigned stride = RoundTo16(unsigned(newWidth));
    BYTE* bits = static_cast<BYTE*>(std::calloc(1, (size_t(stride) * size_t(rows) + 7) / 8 + 1));
    if (!bits)
        return;
    // Nearest-neighbour sampling of the old mask, which IsVisible reads through the members, so
    // these must change after the loop. From 100 to 50 columns, x = 10 samples column 1000 / 50 =
    // 20. Padding columns from newWidth on map to m_width or beyond and stay clear.
    for (int y = 0; y < rows; ++y)
        for (unsigned x = 0; x < stride; ++x)
            if (IsVisible(x * m_width / unsigned(newWidth), unsigned(y) * m_height / unsigned(rows))) {
                size_t bit = size_t(y) * stride + x;
                bits[bit / 8] |= BYTE(0x80 >> (bit % 8));
            }
    auto* b = new CBitmap;
    if (b->CreateBitmap(int(stride), rows, 1, 1, bits)) {
        delete m_maskBitmap;
        m_maskBitmap = b;
    } else {
        delete b;
    }
    std::free(m_bits);
    m_bits = bits;
    m_width = unsigned(newWidth);
    m_height = unsigned(rows);
    m_stride = stride;
    m_rows = rows;
}

// ---- the render context --------------------------------------------------------------------------

MemoryRCBuffer::~MemoryRCBuffer()
{
    // GDI does not delete a bitmap that is selected into a DC, so the former object goes back in
    // before the members are destroyed.
    if (memoryDC && previous)
        memoryDC->SelectObject(previous);
    if (memoryDC)
        memoryDC->DeleteDC();
}

CZQControlRC::CZQControlRC()
    : Flags(&m_owner, &CZQControlRC::GetFlags, &CZQControlRC::SetFlags),
      Size(&m_owner, &CZQControlRC::GetSize, &CZQControlRC::SetSize),
      VisibilityMask(&m_owner, &CZQControlRC::GetVisibilityMask, &CZQControlRC::SetVisibilityMask),
      m_buffer(new MemoryRCBuffer)
{
    m_owner = this;
}

void CZQControlRC::BuildBuffer()
{
    MemoryRCBuffer& b = *m_buffer;
    if ((b.state & 1) || !b.width || !b.height)
        return;
    HDC compat = b.referenceDC ? b.referenceDC->GetSafeHdc() : nullptr;
    if (!b.memoryDC) {
        b.memoryDC = SmartPointer<CDC>(new CDC);
        b.memoryDC->Attach(CreateCompatibleDC(compat));
    }
    if (!b.bitmap)
        b.bitmap = SmartPointer<CBitmap>(new CBitmap);
    // The old bitmap must leave the DC before DeleteObject can free it.
    if (b.previous) {
        b.memoryDC->SelectObject(b.previous);
        b.previous = nullptr;
    }
    b.bitmap->DeleteObject();
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = b.width;
    // A negative height makes the section top-down, so row 0 is the top line.
    bi.bmiHeader.biHeight = -b.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HBITMAP section = CreateDIBSection(compat, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (section)
        b.bitmap->Attach(section);
    if (b.memoryDC->GetSafeHdc() && b.bitmap->GetSafeHandle())
        b.previous = b.memoryDC->SelectObject(b.bitmap->GetSafeHandle());
    b.state |= 1;
}

void CZQControlRC::BeginPaint(CDC* reference)
{
    if (!m_buffer)
        return;
    MemoryRCBuffer& b = *m_buffer;
    b.state |= 2;
    b.referenceDC = reference;
    // EndPaint and Blit leave the bitmap deselected, and GetDC does not select an existing one
    // again. Without this step a repaint at an unchanged size would miss the bitmap.
    if (b.memoryDC && b.bitmap && b.bitmap->GetSafeHandle() && !b.previous)
        b.previous = b.memoryDC->SelectObject(b.bitmap->GetSafeHandle());
}

void CZQControlRC::EndPaint()
{
    if (!m_buffer)
        return;
    MemoryRCBuffer& b = *m_buffer;
    if (b.previous) {
        b.memoryDC->SelectObject(b.previous);
        b.previous = nullptr;
    }
    b.referenceDC = nullptr;
    b.state &= ~2u;
    if (IsTransparent()) {
        // The mask is built once per size: later paints keep it until SetSize resets it or
        // SetVisibilityMask replaces it.
        if (!b.mask)
            b.mask = SmartPointer<CVisibilityMask>(new CVisibilityMask);
        if (!b.mask->IsBuilt() && b.bitmap && b.bitmap->GetSafeHandle())
            b.mask->BuildFromBitmap(b.bitmap.Get());
    }
}

CDC* CZQControlRC::GetDC()
{
    if (!m_buffer)
        return nullptr;
    if (m_buffer->flags & ZQMRC_DIRECT)
        return m_buffer->referenceDC;
    BuildBuffer();
    return m_buffer->memoryDC.Get();
}

bool CZQControlRC::IsBuffered() { return m_buffer && !(m_buffer->flags & ZQMRC_DIRECT); }

void CZQControlRC::SetTransparent(bool on)
{
    if (!m_buffer)
        return;
    if (on)
        m_buffer->flags |= ZQMRC_TRANSPARENT;
    else
        m_buffer->flags &= ~ZQMRC_TRANSPARENT;
}

bool CZQControlRC::IsTransparent() { return !m_buffer || (m_buffer->flags & ZQMRC_TRANSPARENT); }

void CZQControlRC::ClearTransparent()
{
    if (!m_buffer)
        return;
    // GDI fills write 0 to the alpha byte as well, so the picture becomes fully clear. The fill
    // reaches the bitmap only while it is selected, so it belongs after BeginPaint, or after the
    // GetDC that first builds the bitmap.
    if (m_buffer->memoryDC && m_buffer->memoryDC->GetSafeHdc())
        m_buffer->memoryDC->FillSolidRect(0, 0, m_buffer->width, m_buffer->height, RGB(0, 0, 0));
    SetTransparent(true);
}

bool CZQControlRC::Blit(CDC* target, const RECT* r, const MemoryRCBlitSpec* blit)
{
    if (!m_buffer || (m_buffer->flags & ZQMRC_DIRECT) || !blit || !r)
        return false;
    MemoryRCBuffer& b = *m_buffer;
    // Selects the bitmap if no paint is open. It is taken out again below even when one is, so
    // further drawing then needs another BeginPaint.
    if (b.memoryDC && b.bitmap && b.bitmap->GetSafeHandle() && !b.previous)
        b.previous = b.memoryDC->SelectObject(b.bitmap->GetSafeHandle());
    bool ok = false;
    if (target && b.memoryDC) {
        HDC t = target->GetSafeHdc(), m = b.memoryDC->GetSafeHdc();
        int w = r->right - r->left, h = r->bottom - r->top;
        // Mode 3 scales the whole buffer to the target rectangle and blends by pixel alpha times
        // blit->alpha, which needs colours premultiplied by alpha. The copy modes transfer pixel
        // for pixel, without scaling, and mode 4 leaves ok false.
        if (blit->mode == 3) {
            BLENDFUNCTION bf{AC_SRC_OVER, 0, blit->alpha, AC_SRC_ALPHA};
            ok = AlphaBlend(t, r->left, r->top, w, h, m, 0, 0, b.width, b.height, bf) == 1;
        } else if (blit->mode != 4) {
            ok = BitBlt(t, r->left, r->top, w, h, m, 0, 0, SRCCOPY) == 1;
        }
    }
    if (b.previous) {
        b.memoryDC->SelectObject(b.previous);
        b.previous = nullptr;
    }
    return ok;
}

bool CZQControlRC::Blit(CDC* target, const RECT* r, int mode)
{
    MemoryRCBlitSpec blit{mode, 255};
    return Blit(target, r, &blit);
}

void CZQControlRC::SetFlags(unsigned long flags)
{
    if (m_buffer)
        m_buffer->flags = flags;
}
unsigned long CZQControlRC::GetFlags() const { return m_buffer ? m_buffer->flags : 0; }

void CZQControlRC::SetSize(CZQSize<int> s)
{
    if (!m_buffer || (s.cx == m_buffer->width && s.cy == m_buffer->height))
        return;
    m_buffer->width = s.cx;
    m_buffer->height = s.cy;
    // The next GetDC rebuilds the bitmap; until then the old one stays. The reset mask answers
    // hidden everywhere, so hits fail until EndPaint has built it again.
    m_buffer->state &= ~1u;
    if (m_buffer->mask)
        m_buffer->mask->Reset();
}
CZQSize<int> CZQControlRC::GetSize() const
{
    return m_buffer ? CZQSize<int>(m_buffer->width, m_buffer->height) : CZQSize<int>();
}
SmartPointer<CVisibilityMask> CZQControlRC::GetVisibilityMask() const
{
    return m_buffer ? m_buffer->mask : SmartPointer<CVisibilityMask>();
}
void CZQControlRC::SetVisibilityMask(SmartPointer<CVisibilityMask> mask)
{
    if (m_buffer)
        m_buffer->mask = mask;
}

bool CZQControlRC::HitTest(int x, int y) const
{
    if (!m_buffer || !m_buffer->mask)
        return true;
    // A negative coordinate becomes a huge unsigned number, -1 turning into 4294967295, and fails
    // the width or height test.
    return m_buffer->mask->IsVisible(unsigned(x), unsigned(y));
}

// ---- bitmaps into render contexts -------------------------------------------------------------------

namespace {
HDC TargetOf(const CZQ_DIBBase& dib, IZQMemoryRC* rc)
{
    // Each draw sets the flag anew, so the picture drawn last decides whether the context counts
    // as transparent.
    rc->SetTransparent(dib.HasAlpha());
    CDC* dc = rc->GetDC();
    return dc ? dc->GetSafeHdc() : nullptr;
}
} // namespace

void DrawWholeToTarget(const CZQ_DIBBase& dib, IZQMemoryRC* rc, int x, int y, DWORD rop)
{
    if (rc)
        dib.Draw(TargetOf(dib, rc), x, y, rop);
}

void DrawToTarget(const CZQ_DIBBase& dib, IZQMemoryRC* rc, int x, int y, int width, int height, int sourceX,
                  int sourceY)
{
    if (rc)
        dib.DrawRect(TargetOf(dib, rc), x, y, width, height, sourceX, sourceY);
}

void StretchDrawToTarget(const CZQ_DIBBase& dib, IZQMemoryRC* rc, int x, int y, int width, int height, int sourceX,
                         int sourceY, int sourceWidth, int sourceHeight, DWORD rop)
{
    if (rc)
        dib.StretchDraw(TargetOf(dib, rc), x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, rop);
}

void DrawWithParamsToTarget(const CZQ_DIBBase& dib, IZQMemoryRC* rc, const RECT* targetRect,
                            const tagsZQGUIGenericOptions* params)
{
    if (rc)
        dib.DrawWithParams(TargetOf(dib, rc), targetRect, params);
}
