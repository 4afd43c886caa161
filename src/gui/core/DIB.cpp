/*
 * Holds device-independent bitmaps in memory and creates, copies, converts, resamples and draws
 * them. A picture is a header block, a pixel block and flags for ownership and alpha; loaders hand
 * over new blocks through Load and Attach, and Free or MoveTo ends their ownership. Row access
 * goes mostly through GetDibRowAddress, which hides whether rows are stored bottom-up or top-down,
 * though some routines walk stored rows directly. Drawing uses plain GDI until the alpha flag is
 * set, after which StretchDraw switches to alpha blending and expects premultiplied 32-bit pixels.
 * Scaling and rotation run on pixman views of the same memory.
 */
#include "gui/core/DIB.h"

#include "platform/mfc/WinApp.h"
#include "platform/user/Resources.h"

#include "gui/core/DIBLoaders.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Paint.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

IMPLEMENT_DYNCREATE(CZQ_DIBBase, CObject)
IMPLEMENT_DYNCREATE(CZQ_DIB, CZQ_DIBBase)
IMPLEMENT_DYNCREATE(CZQ_AlphaDIB, CZQ_DIB)

void InitGenericOptions(tagsZQGUIGenericOptions* o)
{
    if (!o)
        return;
    // Fields not listed below stay zero. The defaults describe an opaque plain copy, so a caller
    // changes just what it needs, as TransparentBlitRect does with the key.
    std::memset(o, 0, sizeof(*o));
    o->quality = 1;
    o->ROP = SRCCOPY;
    o->transparency = 0xFF00FF;
    o->centerColor = 0xFFFFFFFF;
    o->alpha = 255;
}

// ---- per-pixel helpers --------------------------------------------------------------

void InitDibHeaderForFormat(BITMAPINFOHEADER* h, int width, int height, int format)
{
    if (!h)
        return;
    std::memset(h, 0, sizeof(*h));
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biBitCount = (format >= 2 && format <= 6) ? 32 : 24;
    if (format == 0 || format == 2 || format == 4 || format == 6) {
        h->biWidth = width;
        h->biHeight = height;
        h->biPlanes = 1;
        h->biCompression = BI_RGB;
    }
}

// Rows are padded to a multiple of 4 bytes. Five pixels at 24 bits are 120 bits; (120 + 31) / 32
// is 4 in whole numbers, so the stride is 16 bytes although 15 carry pixels.
int GetDibStride(const BITMAPINFOHEADER* h) { return ((h->biWidth * h->biBitCount + 31) / 32) * 4; }
// The height is negative for top-down bitmaps, so its absolute value counts the rows.
int GetDibImageSize(const BITMAPINFOHEADER* h) { return GetDibStride(h) * std::abs(h->biHeight); }

// Row 0 is the top line of the picture whichever way it is stored. In a bottom-up bitmap of 10
// rows, row 0 lies 9 strides into the buffer; with negative height it lies at the start. A row out
// of range gives null.
BYTE* GetDibRowAddress(const BITMAPINFOHEADER* h, BYTE* bits, int row)
{
    if (!h || !bits || row < 0 || row >= std::abs(h->biHeight))
        return nullptr;
    size_t stride = size_t(GetDibStride(h));
    if (h->biHeight > 0)
        return bits + size_t(h->biHeight - row - 1) * stride;
    return bits + size_t(row) * stride;
}

int GetColorTableSize(const BITMAPINFOHEADER* h)
{
    // Zero in biClrUsed means a full palette for the depth, which is none above 8 bits.
    if (h->biClrUsed)
        return int(h->biClrUsed);
    switch (h->biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

size_t GetDibHeaderSize(const BITMAPINFOHEADER* h)
{
    size_t entries = size_t(GetColorTableSize(h));
    // BI_BITFIELDS stores three DWORD colour masks where the palette would start, each the size of
    // one palette entry. A 16-bit header without palette thus takes 40 + 12 = 52 bytes.
    if (h->biCompression == BI_BITFIELDS && (h->biBitCount == 16 || h->biBitCount == 32))
        entries = std::max<size_t>(entries, 3);
    return sizeof(BITMAPINFOHEADER) + entries * sizeof(RGBQUAD);
}

// Calls f with the address of each 4-byte pixel, top row first. Anything below 32 bits is refused,
// as f reads and writes the alpha in p[3].
template <class F>
static BOOL ForEachPixel32(const BITMAPINFOHEADER* h, BYTE* bits, F f)
{
    if (!h || !bits || h->biBitCount < 32)
        return FALSE;
    int height = std::abs(h->biHeight);
    for (int y = 0; y < height; ++y) {
        BYTE* p = GetDibRowAddress(h, bits, y);
        for (int x = 0; x < h->biWidth; ++x, p += 4)
            f(p);
    }
    return TRUE;
}

// Scales each colour by its alpha, rounding down: 200 at alpha 128 becomes 100. A second pass
// would darken the pixels again, which is why the Premultiply method checks the alpha flag first.
BOOL PremultiplyAlpha(const BITMAPINFOHEADER* h, BYTE* bits)
{
    return ForEachPixel32(h, bits, [](BYTE* p) {
        for (int c = 0; c < 3; ++c)
            p[c] = BYTE(p[c] * p[3] / 255);
    });
}

BOOL SetAlphaFromKey(const BITMAPINFOHEADER* h, BYTE* bits, BYTE alphaForKey, COLORREF key, BYTE alphaOther)
{
    return ForEachPixel32(h, bits, [&](BYTE* p) {
        // Bytes are stored blue, green, red, and RGB leaves the top byte zero, so a key with
        // anything in its top byte matches no pixel.
        COLORREF c = RGB(p[2], p[1], p[0]);
        p[3] = c == key ? alphaForKey : alphaOther;
    });
}

BOOL MakeAlphaFromLuminance(const BITMAPINFOHEADER* h, BYTE* bits, COLORREF color)
{
    return ForEachPixel32(h, bits, [&](BYTE* p) {
        // The alpha has to be computed before the next three lines overwrite the brightness it
        // comes from. Colours are left unmultiplied; the caller still has to premultiply.
        p[3] = BYTE((p[0] + p[1] + p[2]) / 3);
        p[0] = GetBValue(color);
        p[1] = GetGValue(color);
        p[2] = GetRValue(color);
    });
}

// ---- lifecycle -----------------------------------------------------------------------

CZQ_DIBBase::CZQ_DIBBase(const CZQ_DIBBase& other) : CObject()
{
    RECT whole{0, 0, other.GetWidth(), other.GetHeight()};
    CopyFrom(other, &whole);
}

CZQ_DIBBase::~CZQ_DIBBase() { Free(); }

// Frees the current blocks before storing the new ones, so never pass this picture its own
// pointers without Detach. Blocks given with owned set must come from malloc, because Free
// releases them with std::free.
void CZQ_DIBBase::Attach(BITMAPINFO* header, BYTE* bits, bool owned, bool alpha)
{
    Free();
    m_header = header;
    m_bits = bits;
    m_flags = (owned ? FLAG_OWNED : 0) | (alpha ? FLAG_ALPHA : 0);
}

// Wraps memory that stays the caller's; it has to outlive the picture or its next Attach, Free or
// Detach.
int CZQ_DIBBase::AttachNotOwned(BITMAPINFO* header, BYTE* bits)
{
    if (!header || !bits)
        return 0;
    Attach(header, bits, false, false);
    return 1;
}

// Clearing the pointers and flags makes a second call harmless, and the destructor depends on that
// after an explicit Free. Blocks that are not owned are just forgotten.
void CZQ_DIBBase::Free()
{
    if (m_flags & FLAG_OWNED) {
        std::free(m_header);
        std::free(m_bits);
    }
    m_header = nullptr;
    m_bits = nullptr;
    m_flags = 0;
}

// Gives up both blocks without freeing them. Ownership is lost with the flags, so a caller that
// needs to know it reads the flags first, as MoveTo does.
void CZQ_DIBBase::Detach(BITMAPINFO** header, BYTE** bits)
{
    if (header)
        *header = m_header;
    if (bits)
        *bits = m_bits;
    m_header = nullptr;
    m_bits = nullptr;
    m_flags = 0;
}

void CZQ_DIBBase::MoveTo(CZQ_DIBBase& target)
{
    if (&target == this)
        return;
    // Saved first because Detach clears the flags. The target frees its old blocks in Attach, and
    // this picture ends up empty; name and rect are not moved.
    DWORD flags = m_flags;
    BITMAPINFO* h;
    BYTE* b;
    Detach(&h, &b);
    target.Attach(h, b, (flags & FLAG_OWNED) != 0, (flags & FLAG_ALPHA) != 0);
}

// Common end of all the loading and copying methods. The old picture is replaced after the loader
// has succeeded, so a failed load leaves it as it was.
int CZQ_DIBBase::Load(IZQ_DIBLoader& loader)
{
    sZQDIBLoadResult r;
    if (loader.Load(&r)) {
        Attach(r.header, r.bits, (r.flags & ZQDIB_LOAD_OWNED) != 0, (r.flags & ZQDIB_LOAD_ALPHA) != 0);
        return 1;
    }
    // A loader that fails may still have allocated blocks; the owned flag tells that they are to
    // be freed here.
    if (r.flags & ZQDIB_LOAD_OWNED) {
        std::free(r.header);
        std::free(r.bits);
    }
    return 0;
}

int CZQ_DIBBase::Write(IZQ_DIBWriter& writer) const
{
    // The writer gets the live pointers, not a copy, so it has to finish with them before the
    // picture changes.
    sZQDIBWriteSource s{m_header, m_bits};
    return writer.Write(&s) ? 1 : 0;
}

void CZQ_DIBBase::SetAlphaFlag(bool alpha)
{
    if (alpha)
        m_flags |= FLAG_ALPHA;
    else
        m_flags &= ~FLAG_ALPHA;
}

// ---- creation and loading ------------------------------------------------------------

int CZQ_DIBBase::Create(int width, int height, int bitCount, int colourCount)
{
    // Checked before the loader runs, so a refused height leaves the existing picture untouched.
    if (height <= 0)
        return 0;
    zqlibs::graphics::CZQ_DIBLoaderFromParams l(width, height, bitCount, colourCount);
    return Load(l);
}

int CZQ_DIBBase::LoadFromHBITMAP(HBITMAP bitmap)
{
    zqlibs::graphics::CZQ_DIBLoaderFromBitmap l(bitmap);
    return Load(l);
}

int CZQ_DIBBase::LoadFromResource(WORD id)
{
    HBITMAP bitmap = LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
    if (!bitmap)
        return 0;
    int result = LoadFromHBITMAP(bitmap);
    // This method owns the handle and deletes it whether or not the load worked.
    DeleteObject(bitmap);
    return result;
}

int CZQ_DIBBase::LoadBMP(const char* path)
{
    zqlibs::graphics::CZQ_DIBLoaderFromBMP l(path ? path : "");
    return Load(l);
}

int CZQ_DIBBase::LoadJPG(const char* path)
{
    CZQ_DIBLoaderFromJPG l(path ? path : "");
    return Load(l);
}

int CZQ_DIBBase::LoadPNG(const char* path)
{
    zqlibs::graphics::CZQ_DIBLoaderFromGDIPlus l(path ? path : "", 6);
    return Load(l);
}

int CZQ_DIBBase::SaveJPG(const char* path, float quality) const
{
    CZQ_DIBWriterToJPG w(path ? path : "", quality);
    return Write(w);
}

int CZQ_DIBBase::ToBitmap(HBITMAP* bitmap, int width, int height, COLORREF background) const
{
    zqlibs::graphics::CZQ_DIBWriterToBitmap w(bitmap, width, height, background);
    return Write(w);
}

// Chooses the loader by file extension, ignoring case. With an unknown or missing extension
// nothing is loaded and the result is 0.
int CZQ_DIB::LoadFile(const char* path)
{
    if (!path)
        return 0;
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::max(std::strrchr(path, '/'), std::strrchr(path, '\\'));
    // A dot before the last slash belongs to a folder: in pics.v2/logo the file has no extension.
    if (dot && slash && dot < slash)
        dot = nullptr;
    int result = 0;
    if (dot && (!strcasecmp(dot, ".jpg") || !strcasecmp(dot, ".jpeg")))
        result = LoadJPG(path);
    else if (dot && !strcasecmp(dot, ".bmp"))
        result = LoadBMP(path);
    else if (dot && !strcasecmp(dot, ".png"))
        result = LoadPNG(path);
    // Name and rect are set even if loading failed, so the return value is what tells success, not
    // m_name.
    m_name = path;
    m_rect = RECT{0, 0, GetWidth(), GetHeight()};
    return result;
}

// ---- copies ------------------------------------------------------------------------------

int CZQ_DIBBase::CopyThrough(const CZQ_DIBBase& source, const RECT* sourceRect, int width, int height, int modeFlags,
                             const RECT* edgeModes, const RECT* borders, int interpolation)
{
    // All the copy variants end here. A failed load returns before name and rect change, and
    // without a source rect m_rect keeps its earlier value.
    zqlibs::graphics::CZQ_DIBLoaderFromDIB l(&source, sourceRect, width, height, modeFlags, edgeModes, borders,
                                             interpolation);
    if (!Load(l))
        return 0;
    m_name = source.m_name;
    if (sourceRect)
        m_rect = *sourceRect;
    return 1;
}

int CZQ_DIBBase::CopyFromScaled(const CZQ_DIBBase& source, const RECT* sourceRect, int width, int height, int modeFlags,
                                int interpolation)
{
    return CopyThrough(source, sourceRect, width, height, modeFlags, nullptr, nullptr, interpolation);
}

int CZQ_DIBBase::CopyFrom(const CZQ_DIBBase& source, const RECT* sourceRect)
{
    return CopyFromScaled(source, sourceRect, 0, 0, 0, 1);
}

int CZQ_DIBBase::CopyFromEx(const CZQ_DIBBase& source, const RECT* sourceRect, const RECT* borders, int width,
                            int height, int modeFlags, const RECT* edgeModes, int interpolation)
{
    // The edge modes matter just for copies with borders, so they are dropped on this route.
    if (!borders)
        return CopyFromScaled(source, sourceRect, width, height, modeFlags, interpolation);
    return CopyThrough(source, sourceRect, width, height, modeFlags, edgeModes, borders, interpolation);
}

int CZQ_DIBBase::CreateFromPackedDIB(BITMAPINFO* header, BYTE* bits)
{
    // A temporary view that does not own the caller's memory: CopyFrom reads through it, and its
    // destructor frees nothing.
    CZQ_DIBBase temp;
    if (!temp.AttachNotOwned(header, bits))
        return 0;
    RECT whole{0, 0, temp.GetWidth(), temp.GetHeight()};
    return CopyFrom(temp, &whole);
}

int CZQ_DIBBase::CopyRectFrom(const CZQ_DIBBase& source, const RECT* sourceRect, const RECT* targetRect, int modeFlags,
                              int interpolation)
{
    if (!targetRect)
        return 0;
    // Scaling happens in a temporary of the target rect's size, then the result is pasted. A
    // target of {10, 5, 50, 25} makes a 40 x 20 copy placed at (10, 5).
    CZQ_DIB temp;
    if (!temp.CopyFromScaled(source, sourceRect, targetRect->right - targetRect->left,
                             targetRect->bottom - targetRect->top, modeFlags, interpolation))
        return 0;
    temp.CopyInto(*this, targetRect->left, targetRect->top);
    return 1;
}

// Pastes this picture into the pixels of target at (x, y), converting the colour depth first if
// the two differ. Pixels are overwritten, not blended.
void CZQ_DIB::CopyInto(CZQ_DIBBase& target, int x, int y) const
{
    if (IsEmpty() || target.IsEmpty())
        return;
    const BITMAPINFOHEADER* th = &target.GetHeader()->bmiHeader;
    const BITMAPINFOHEADER* sh = &m_header->bmiHeader;
    BYTE* sbits = m_bits;
    std::vector<BYTE> convertedHeader;
    HBITMAP section = nullptr;
    HDC ic = nullptr;
    if (sh->biBitCount != th->biBitCount) {
        // Bring the pixels into the target's format through the drawing layer.
        convertedHeader.assign(GetDibHeaderSize(th), 0);
        // The target's header comes with its palette or masks, so the converted pixels follow its
        // format; width and height are then replaced by those of the source.
        std::memcpy(convertedHeader.data(), target.GetHeader(), convertedHeader.size());
        auto* ch = reinterpret_cast<BITMAPINFOHEADER*>(convertedHeader.data());
        ch->biWidth = sh->biWidth;
        ch->biHeight = sh->biHeight;
        ch->biSizeImage = 0;
        void* p = nullptr;
        // An information context is enough here, as it supplies device data for the conversion and
        // nothing is drawn to it.
        ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        section = CreateDIBSection(ic, reinterpret_cast<BITMAPINFO*>(ch), DIB_RGB_COLORS, &p, nullptr, 0);
        if (!section || !p) {
            if (section)
                DeleteObject(section);
            DeleteDC(ic);
            return;
        }
        SetDIBits(ic, section, 0, UINT(std::abs(sh->biHeight)), m_bits, m_header, DIB_RGB_COLORS);
        // From here on the loop reads the converted section, whose memory p points into. It
        // therefore has to stay alive until the copying is done.
        sh = ch;
        sbits = static_cast<BYTE*>(p);
    }
    int tw = th->biWidth, thh = std::abs(th->biHeight);
    // The start position wraps into the target, also from negative values: with a width of 10, x =
    // -3 gives ((-3 % 10) + 10) % 10 = 7. The picture itself does not wrap, so in this case at
    // most 3 columns are copied.
    x = tw ? ((x % tw) + tw) % tw : 0;
    y = thh ? ((y % thh) + thh) % thh : 0;
    int rows = std::min<int>(std::abs(sh->biHeight), thh - y);
    int cols = std::min<int>(sh->biWidth, tw - x);
    int bc = sh->biBitCount;
    int bpp = bc == 8 ? 1 : (bc == 15 || bc == 16) ? 2 : bc == 24 ? 3 : bc == 32 ? 4 : 0;
    for (int r = 0; r < rows; ++r) {
        // Both rows are looked up by their position from the top, so source and target may be
        // stored in opposite directions.
        BYTE* s = GetDibRowAddress(sh, sbits, r);
        BYTE* t = GetDibRowAddress(th, target.GetBits(), y + r);
        if (s && t)
            std::memmove(t + size_t(x) * bpp, s, size_t(cols) * bc / 8);
    }
    // The flag is passed on but not cleared; pasting an opaque picture leaves the target's flag as
    // it was.
    if (HasAlpha())
        target.SetAlphaFlag(true);
    if (section) {
        DeleteObject(section);
        DeleteDC(ic);
    }
}

// ---- queries ---------------------------------------------------------------------------------

int CZQ_DIBBase::GetBitCount() const { return m_header ? m_header->bmiHeader.biBitCount : 24; }
// Without a header both width and height are -1, so loops over them run zero times.
int CZQ_DIBBase::GetWidth() const { return m_header ? m_header->bmiHeader.biWidth : -1; }
int CZQ_DIBBase::GetHeight() const { return m_header ? std::abs(m_header->bmiHeader.biHeight) : -1; }
int CZQ_DIBBase::GetStride() const { return m_header ? GetDibStride(&m_header->bmiHeader) : 0; }
BYTE* CZQ_DIBBase::GetRowAddress(int row) const
{
    return m_header ? GetDibRowAddress(&m_header->bmiHeader, m_bits, row) : nullptr;
}

// Limits r to the picture using the signed height. For a top-down bitmap of 50 rows the vertical
// range is -50 to 0, so a top of -80 becomes -50 and one of 10 becomes 0; the helper sorts its
// limits for this reason.
RECT CZQ_DIBBase::ClampRect(RECT r) const
{
    int w = std::max(0, GetWidth());
    int h = m_header ? m_header->bmiHeader.biHeight : 0;
    auto clamp = [](LONG v, int lo, int hi) {
        return LONG(std::min(std::max<int>(v, std::min(lo, hi)), std::max(lo, hi)));
    };
    r.left = clamp(r.left, 0, w);
    r.right = clamp(r.right, 0, w);
    r.top = clamp(r.top, 0, h);
    r.bottom = clamp(r.bottom, 0, h);
    return r;
}

COLORREF CZQ_DIBBase::GetPixelColorAt(int x, int y) const
{
    // Magenta stands for "no pixel here": an empty picture, a position outside it, or a depth that
    // does not fill whole bytes.
    if (IsEmpty() || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight() || GetBitCount() % 8)
        return 0xFF00FF;
    const BYTE* p = GetRowAddress(y) + size_t(x) * (GetBitCount() / 8);
    // An 8-bit picture gives the raw byte, which is the palette index and not a colour.
    if (GetBitCount() < 24)
        return p[0];
    return RGB(p[2], p[1], p[0]);
}

void CZQ_DIBBase::Fill24(COLORREF color)
{
    if (IsEmpty() || GetBitCount() != 24)
        return;
    BYTE r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    int h = GetHeight(), w = GetWidth();
    // With equal channels every byte is the same, so one memset covers the buffer, row padding
    // included.
    if (r == g && g == b) {
        std::memset(m_bits, r, size_t(GetStride()) * h);
        return;
    }
    // Sixteen pixels of 3 bytes, copied in blocks. A row of 37 pixels takes two blocks and then 5
    // single pixels, so the copy stays off the row padding.
    BYTE pattern[48];
    for (int i = 0; i < 16; ++i) {
        pattern[i * 3] = b;
        pattern[i * 3 + 1] = g;
        pattern[i * 3 + 2] = r;
    }
    for (int y = 0; y < h; ++y) {
        BYTE* p = GetRowAddress(y);
        int x = 0;
        for (; x + 16 <= w; x += 16, p += 48)
            std::memcpy(p, pattern, 48);
        for (; x < w; ++x, p += 3)
            std::memcpy(p, pattern, 3);
    }
}

bool CZQ_DIBBase::Premultiply()
{
    // The alpha flag also records that the colours are already multiplied, so a second call
    // changes nothing and returns false.
    if (HasAlpha() || IsEmpty() || GetBitCount() != 32)
        return false;
    PremultiplyAlpha(&m_header->bmiHeader, m_bits);
    m_flags |= FLAG_ALPHA;
    return true;
}

// A masked channel brought to 8 bits: the mask's highest bit becomes bit 7
// (for 8-bit fields of 32-bit pixels this takes the top 8 bits).
static BYTE MaskedChannel(DWORD value, DWORD mask)
{
    if (!mask)
        return 0;
    int high = 31;
    while (!(mask & (1u << high)))
        --high;
    DWORD v = value & mask;
    // Positive means the channel sits above the low byte. With the 16-bit red mask 0x7C00 the
    // highest bit is 14, so full red is shifted right by 7 and gives 248; with the blue mask
    // 0x001F the shift is 3 to the left, also giving 248.
    int shift = high - 7;
    return BYTE(shift >= 0 ? v >> shift : v << -shift);
}

// Rebuilds the picture at 24 bits, or as 8-bit grey levels by way of 24 bits. It takes owned,
// bottom-up pictures, and the new blocks replace the old ones once all pixels are converted.
int CZQ_DIBBase::ConvertTo(int bitCount)
{
    if (!IsOwned() || IsEmpty() || m_header->bmiHeader.biHeight < 0)
        return 0;
    const BITMAPINFOHEADER* h = &m_header->bmiHeader;
    // Copied now because the nested ConvertTo(24) frees the old header, after which h must not be
    // used.
    int w = h->biWidth, height = h->biHeight;
    if (bitCount == 8) {
        if (GetBitCount() != 24 && !ConvertTo(24))
            return 0;
        CZQ_DIBBase grey;
        if (!grey.Create(w, height, 8, 256))
            return 0;
        for (int y = 0; y < height; ++y) {
            const BYTE* s = GetRowAddress(y);
            BYTE* t = grey.GetRowAddress(y);
            for (int x = 0; x < w; ++x, s += 3)
                t[x] = BYTE((s[0] + s[1] + s[2]) / 3);
        }
        grey.MoveTo(*this);
    } else if (bitCount == 24) {
        int bc = h->biBitCount;
        // A picture that already has 24 bits is refused too, which is why the 8-bit branch calls
        // this step for other depths alone.
        if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 32)
            return 0;
        CZQ_DIBBase out;
        if (!out.Create(w, height, 24, 0))
            return 0;
        const RGBQUAD* table = m_header->bmiColors;
        // With BI_BITFIELDS the words after the header are the red, green and blue masks, so the
        // same memory is read either as palette or as masks.
        const DWORD* masks = reinterpret_cast<const DWORD*>(m_header->bmiColors);
        DWORD rm, gm, bm;
        if (h->biCompression == BI_BITFIELDS) {
            rm = masks[0];
            gm = masks[1];
            bm = masks[2];
        } else if (bc == 16) {
            // Default layout of 16-bit pixels without masks: 5 bits for each colour.
            rm = 0x7C00;
            gm = 0x03E0;
            bm = 0x001F;
        } else {
            rm = 0xFF0000;
            gm = 0x00FF00;
            bm = 0x0000FF;
        }
        int colours = GetColorTableSize(h);
        // An index beyond the palette reads as black instead of running past the table: with 16
        // colours used, index 20 gives 0, 0, 0.
        auto entry = [&](int i) { return i < colours ? table[i] : RGBQUAD{0, 0, 0, 0}; };
        for (int y = 0; y < height; ++y) {
            const BYTE* s = GetRowAddress(y);
            BYTE* t = out.GetRowAddress(y);
            for (int x = 0; x < w; ++x, t += 3) {
                BYTE r = 0, g = 0, b = 0;
                if (bc == 1) {
                    // The leftmost pixel is the highest bit: for x = 10 that is byte 1 and mask
                    // 0x20.
                    r = g = b = (s[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
                } else if (bc == 4 || bc == 8) {
                    // At 4 bits the even pixel is the upper half of the byte: 0x3A holds index 3,
                    // then index 10.
                    int i = bc == 8 ? s[x] : (x % 2 ? s[x / 2] & 0x0F : s[x / 2] >> 4);
                    RGBQUAD q = entry(i);
                    r = q.rgbRed;
                    g = q.rgbGreen;
                    b = q.rgbBlue;
                } else {
                    DWORD v = 0;
                    if (bc == 16)
                        v = DWORD(s[x * 2]) | (DWORD(s[x * 2 + 1]) << 8);
                    else
                        std::memcpy(&v, s + x * 4, 4);
                    r = MaskedChannel(v, rm);
                    g = MaskedChannel(v, gm);
                    b = MaskedChannel(v, bm);
                }
                t[0] = b;
                t[1] = g;
                t[2] = r;
            }
        }
        // Frees the old blocks, so s and table are invalid from here on.
        out.MoveTo(*this);
    } else {
        return 0;
    }
    // The converted pixels no longer correspond to the named file, so the name goes and the rect
    // covers the new picture.
    m_name.clear();
    m_rect = RECT{0, 0, GetWidth(), GetHeight()};
    return 1;
}

// ---- resampling with pixman -------------------------------------------------------------------

static pixman_format_code_t PixmanFormatFor(int bitCount)
{
    // A depth without a match gives 0, which makes PixmanView return null and the callers skip
    // their work. An 8-bit picture is treated as one plain channel, so the byte values are
    // resampled as they stand.
    switch (bitCount) {
    case 8: return PIXMAN_a8;
    case 24: return PIXMAN_r8g8b8;
    case 32: return PIXMAN_a8r8g8b8;
    default: return pixman_format_code_t(0);
    }
}

// A pixman view of the picture in memory order (row 0 = first stored row).
static pixman_image_t* PixmanView(const CZQ_DIBBase& d)
{
    pixman_format_code_t f = PixmanFormatFor(d.GetBitCount());
    if (!f || d.IsEmpty() || d.GetWidth() < 1 || d.GetHeight() < 1)
        return nullptr;
    // pixman works directly in the picture's memory, so the picture must outlive the view.
    // Releasing the view does not free the pixels.
    return pixman_image_create_bits(f, d.GetWidth(), d.GetHeight(), reinterpret_cast<uint32_t*>(d.GetBits()),
                                    d.GetStride());
}

static bool BottomUp(const CZQ_DIBBase& d) { return d.GetHeader()->bmiHeader.biHeight > 0; }

// Swaps whole rows from both ends towards the middle, reversing the storage order without touching
// the header. With 5 rows, 0 swaps with 4 and 1 with 3; row 2 stays.
static void FlipRows(CZQ_DIBBase& d)
{
    int h = d.GetHeight();
    size_t stride = size_t(d.GetStride());
    std::vector<BYTE> tmp(stride);
    for (int y = 0; y < h / 2; ++y) {
        BYTE* a = d.GetBits() + y * stride;
        BYTE* b = d.GetBits() + (h - 1 - y) * stride;
        std::memcpy(tmp.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, tmp.data(), stride);
    }
}

// Sets how src is sampled: 0 takes the nearest pixel, 2 and 3 use a convolution, other values are
// bilinear. sx and sy are source size divided by target size, so they exceed 1 when shrinking.
static void SetResampleFilter(pixman_image_t* src, int interpolation, double sx, double sy)
{
    switch (interpolation) {
    case 0: pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0); break;
    case 2:
    case 3: {
        // cubic: a Catmull-Rom-like kernel; super-sample: area averaging.
        pixman_kernel_t recon = interpolation == 2 ? PIXMAN_KERNEL_CUBIC : PIXMAN_KERNEL_BOX;
        int n = 0;
        // The scale is held at 1 or more, so the kernel widens when shrinking and keeps its normal
        // width when enlarging. At 3 to 1 it spans three times the pixels, so none are skipped.
        pixman_fixed_t* params = pixman_filter_create_separable_convolution(
            &n, pixman_double_to_fixed(std::max(sx, 1.0)), pixman_double_to_fixed(std::max(sy, 1.0)), recon, recon,
            PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
        if (params) {
            pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
            // pixman keeps its own copy of the parameters, and the caller has to free the array.
            std::free(params);
        } else {
            pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        }
        break;
    }
    default: pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0); break;
    }
}

// Scales the whole picture to the size target already has, so target must be created first with
// the same depth. A mismatch returns without touching it.
void CZQ_DIBBase::ResizeInto(CZQ_DIBBase& target, int interpolation) const
{
    if (IsEmpty() || target.IsEmpty() || GetBitCount() != target.GetBitCount())
        return;
    if (GetBitCount() != 8 && (GetWidth() < 2 || GetHeight() < 2))
        return;
    pixman_image_t* src = PixmanView(*this);
    pixman_image_t* dst = PixmanView(target);
    if (src && dst) {
        // pixman transforms map target positions back to the source, hence source over target:
        // going from 200 to 100 pixels gives 2.0.
        double sx = double(GetWidth()) / target.GetWidth();
        double sy = double(GetHeight()) / target.GetHeight();
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
        pixman_image_set_transform(src, &t);
        // Samples beyond the border repeat the edge pixels; otherwise the outer rows and columns
        // would mix with empty ones.
        pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
        SetResampleFilter(src, interpolation, sx, sy);
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, target.GetWidth(),
                                 target.GetHeight());
        // Scaling ran in storage order, so if the two pictures are stored in opposite directions
        // the result is upside down and its rows are reversed.
        if (BottomUp(*this) != BottomUp(target))
            FlipRows(target);
    }
    if (src)
        pixman_image_unref(src);
    if (dst)
        pixman_image_unref(dst);
}

// Fills this picture with source turned by angle, in degrees, about the centre point; a positive
// angle turns it clockwise on screen. Both need the same depth and at least 2 x 2 pixels. The
// alpha flag is taken over before those checks, so it can change even if nothing is drawn.
void CZQ_DIBBase::Rotate(const CZQ_DIBBase& source, int centreX, int centreY, double angle)
{
    if (source.HasAlpha())
        m_flags |= FLAG_ALPHA;
    if (IsEmpty() || source.IsEmpty() || GetBitCount() != source.GetBitCount() || GetWidth() < 2 || GetHeight() < 2 ||
        source.GetWidth() < 2 || source.GetHeight() < 2)
        return;
    pixman_image_t* src = PixmanView(source);
    pixman_image_t* dst = PixmanView(*this);
    if (src && dst) {
        // Work in top-down coordinates; a bottom-up buffer is viewed flipped.
        bool srcUp = BottomUp(source), dstUp = BottomUp(*this);
        double a = angle * M_PI / 180.0;
        double c = std::cos(a), s = std::sin(a);
        // Destination point (x, y) takes the source at R(-a) about the centre.
        pixman_f_transform_t ft;
        pixman_f_transform_init_identity(&ft);
        // Puts n in front of m, so the steps act on a point in the order of the calls: flip to
        // top-down, move the centre to the origin, rotate, move back, flip to the source's storage
        // order.
        auto mul = [](pixman_f_transform_t& m, const pixman_f_transform_t& n) {
            pixman_f_transform_t r;
            pixman_f_transform_multiply(&r, &n, &m);
            m = r;
        };
        int sh = source.GetHeight(), dh = GetHeight();
        if (dstUp) {
            pixman_f_transform_t f;
            pixman_f_transform_init_identity(&f);
            // Turns a stored row into a distance from the top: y becomes dh - y. With 100 rows the
            // middle of stored row 0, at 0.5, becomes 99.5, the bottom line.
            f.m[1][1] = -1;
            f.m[1][2] = dh;
            mul(ft, f);
        }
        pixman_f_transform_t tr;
        pixman_f_transform_init_translate(&tr, -centreX, -centreY);
        mul(ft, tr);
        pixman_f_transform_t rot;
        // The sine is negated because the mapping goes from target to source. At 90 degrees a
        // target point one step right of the centre reads the source one step above it.
        pixman_f_transform_init_rotate(&rot, c, -s);
        mul(ft, rot);
        pixman_f_transform_init_translate(&tr, centreX, centreY);
        mul(ft, tr);
        if (srcUp) {
            pixman_f_transform_t f;
            pixman_f_transform_init_identity(&f);
            f.m[1][1] = -1;
            f.m[1][2] = sh;
            mul(ft, f);
        }
        pixman_transform_t t;
        pixman_transform_from_pixman_f_transform(&t, &ft);
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        // Target pixels whose source lies outside the picture come out as zero, so the corners
        // become transparent, or black without alpha.
        pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, GetWidth(), GetHeight());
    }
    if (src)
        pixman_image_unref(src);
    if (dst)
        pixman_image_unref(dst);
}

// ---- drawing ------------------------------------------------------------------------------------

int CZQ_DIBBase::StretchDraw(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                             int sourceHeight, DWORD rop) const
{
    if (!dc || IsEmpty())
        return 0;
    SetStretchBltMode(dc, HALFTONE);
    // AlphaBlend counts source rows from the top, whereas sourceY counts from the bottom, so it is
    // converted: with height 100, sourceY 0 and sourceHeight 30 the top row is 70. On this route
    // rop is ignored and the result is 0 even after drawing, so 0 does not prove failure.
    if (HasAlpha()) {
        AlphaBlendDraw(dc, x, y, width, height, sourceX, GetHeight() - sourceY - sourceHeight, sourceWidth,
                       sourceHeight, 255);
        return 0;
    }
    SetBrushOrgEx(dc, 0, 0, nullptr);
    return StretchDIBits(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, m_bits, m_header,
                         DIB_RGB_COLORS, rop);
}

int CZQ_DIBBase::Draw(HDC dc, int x, int y, DWORD rop) const
{
    return StretchDraw(dc, x, y, GetWidth(), GetHeight(), 0, 0, GetWidth(), GetHeight(), rop);
}

int CZQ_DIBBase::DrawRect(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY) const
{
    return StretchDraw(dc, x, y, width, height, sourceX, sourceY, width, height, SRCCOPY);
}

// Blends the picture through a temporary section, since AlphaBlend needs a DC as its source. The
// pixels must be 32-bit and premultiplied; alpha fades the whole picture further, with 255 leaving
// it unchanged.
bool CZQ_DIBBase::AlphaBlendDraw(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                                 int sourceHeight, BYTE alpha) const
{
    if (!dc || !HasAlpha() || IsEmpty())
        return false;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = GetWidth();
    // Keeps the sign of the height, so the section stores its rows in the same order and a single
    // memcpy is enough.
    bi.bmiHeader.biHeight = m_header->bmiHeader.biHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    HBITMAP section = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    if (!section || !p) {
        if (section)
            DeleteObject(section);
        return false;
    }
    std::memcpy(p, m_bits, size_t(GetStride()) * GetHeight());
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, section);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    BOOL ok = AlphaBlend(dc, x, y, width, height, mem, sourceX, sourceY, sourceWidth, sourceHeight, bf);
    // The section must be out of the DC before it can be deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(section);
    return ok != FALSE;
}

void CZQ_DIBBase::DrawOpaque24(HDC dc, int x, int y) const
{
    if (!dc || IsEmpty())
        return;
    if (GetBitCount() != 24) {
        Draw(dc, x, y, SRCCOPY);
        return;
    }
    for (int i = 0; i < GetHeight(); ++i) {
        const BYTE* p = GetRowAddress(i);
        // Leaves out magenta pixels, tested in stored order: blue 255, green 0, red 255. Other
        // depths are drawn whole above.
        for (int j = 0; j < GetWidth(); ++j, p += 3)
            if (!(p[0] == 255 && p[1] == 0 && p[2] == 255))
                SetPixel(dc, x + j, y + i, RGB(p[2], p[1], p[0]));
    }
}

void CZQ_DIBBase::DrawTransparent(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height,
                                  COLORREF key) const
{
    if (!dc || IsEmpty())
        return;
    if (GetBitCount() != 24) {
        DrawRect(dc, x, y, width, height, sourceX, sourceY);
        return;
    }
    // A size of -1 means the full width or height.
    if (width == -1)
        width = GetWidth();
    if (height == -1)
        height = GetHeight();
    // A source area that reaches outside the picture is not clipped; nothing is drawn at all.
    if (sourceX < 0 || sourceY < 0 || sourceX + width > GetWidth() || sourceY + height > GetHeight())
        return;
    size_t stride = size_t(GetStride());
    for (int i = 0; i < height; ++i) {
        const BYTE* row = m_bits + size_t(sourceY + i) * stride;
        // Stored row 0 is the bottom line, so it lands on the last screen row: with y = 10 and
        // height 4, the rows go to 13, 12, 11 and 10.
        int sy = y + height - 1 - i;
        for (int j = 0; j < width; ++j) {
            const BYTE* p = row + size_t(sourceX + j) * 3;
            COLORREF c = RGB(p[2], p[1], p[0]);
            if (c != key) {
                // A solid brush fills each 1 x 1 square with its colour; it is deleted straight
                // away, or a large picture would use up the GDI handles.
                HBRUSH b = CreateSolidBrush(c);
                RECT r{x + j, sy, x + j + 1, sy + 1};
                FillRect(dc, &r, b);
                DeleteObject(b);
            }
        }
    }
}

void CZQ_DIBBase::DrawAlphaKeyed(HDC dc, int x, int y, COLORREF key, BYTE alpha) const
{
    if (!dc || IsEmpty() || GetBitCount() != 24 || alpha == 0)
        return;
    size_t stride = size_t(GetStride());
    int h = GetHeight(), w = GetWidth();
    // Describes one stored row as a bitmap of its own, so each line can be passed to GDI
    // separately.
    BITMAPINFO row{};
    row.bmiHeader = m_header->bmiHeader;
    row.bmiHeader.biHeight = 1;
    row.bmiHeader.biSizeImage = 0;
    for (int k = 0; k < h; ++k) {
        const BYTE* line = m_bits + size_t(k) * stride;
        int sy = y + h - k;
        auto isKey = [&](int j) { return RGB(line[j * 3 + 2], line[j * 3 + 1], line[j * 3]) == key; };
        // Opaque drawing sends each run of non-key pixels in one call. In a row of key, key, three
        // pixels, key, pixel, the calls cover columns 2 to 4 and column 6.
        if (alpha == 255) {
            int j = 0;
            while (j < w) {
                while (j < w && isKey(j))
                    ++j;
                int start = j;
                while (j < w && !isKey(j))
                    ++j;
                if (j > start)
                    SetDIBitsToDevice(dc, x + start, sy, DWORD(j - start), 1, start, 0, 0, 1, line, &row,
                                      DIB_RGB_COLORS);
            }
        } else {
            for (int j = 0; j < w; ++j) {
                if (isKey(j))
                    continue;
                COLORREF s = GetPixel(dc, x + j, sy);
                const BYTE* p = line + j * 3;
                // Mixes one channel with the screen, dividing by 256 as an approximation: alpha
                // 128 with picture 200 and screen 100 gives 38300 / 256 = 149.
                auto mix = [&](BYTE pic, BYTE scr) { return BYTE((alpha * pic + (255 - alpha) * scr) / 256); };
                SetPixel(dc, x + j, sy, RGB(mix(p[2], GetRValue(s)), mix(p[1], GetGValue(s)), mix(p[0], GetBValue(s))));
            }
        }
    }
}

void CZQ_DIBBase::DrawDesaturated(HDC dc, int x, int y, int factor) const
{
    if (!dc || IsEmpty())
        return;
    if (GetBitCount() != 24) {
        Draw(dc, x, y, SRCCOPY);
        return;
    }
    for (int i = 0; i < GetHeight(); ++i) {
        const BYTE* p = GetRowAddress(i);
        for (int j = 0; j < GetWidth(); ++j, p += 3) {
            int grey = (p[0] + p[1] + p[2]) / 3;
            // Weighs the grey level factor times against the original once. Factor 0 keeps the
            // colour; factor 3 turns channel 200 with grey 100 into (300 + 200) / 4 = 125. Any
            // negative factor gives plain grey and keeps the divisor from reaching zero.
            auto ch = [&](int c) { return factor > -1 ? BYTE((factor * grey + c) / (factor + 1)) : BYTE(grey); };
            SetPixel(dc, x + j, y + i, RGB(ch(p[2]), ch(p[1]), ch(p[0])));
        }
    }
}

// ---- the masked picture ----------------------------------------------------------------------------

void CZQ_AlphaDIB::DrawMasked(HDC dc, int x, int y) const
{
    // The AND keeps the background where the mask is white and blacks it out where it is black;
    // the XOR then adds the picture. For a clean cut-out the picture must be black wherever the
    // mask is white.
    if (!m_mask.IsEmpty()) {
        m_mask.Draw(dc, x, y, SRCAND);
        Draw(dc, x, y, SRCINVERT);
    } else {
        Draw(dc, x, y, SRCCOPY);
    }
}

// Renders picture and mask over a plain background into a new bitmap. The masked route works at
// the picture's own size; a negative width or height selects that size, and any other size goes to
// ToBitmap, which does not use the mask.
int CZQ_AlphaDIB::ToBitmapMasked(HBITMAP* bitmap, int width, int height, COLORREF background) const
{
    if (width < 0 || height < 0) {
        width = GetWidth();
        height = GetHeight();
    }
    if (m_mask.IsEmpty() || width != GetWidth() || height != GetHeight())
        return ToBitmap(bitmap, width, height, background);
    if (!bitmap)
        return 0;
    HDC screen = GetDC(nullptr);
    if (!screen)
        return 0;
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP made = mem ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    if (made) {
        HGDIOBJ old = SelectObject(mem, made);
        HBRUSH brush = CreateSolidBrush(background);
        RECT all{0, 0, width, height};
        FillRect(mem, &all, brush);
        DeleteObject(brush);
        DrawMasked(mem, 0, 0);
        // The bitmap has to leave the memory DC before the caller gets it, as it could not be
        // selected elsewhere otherwise.
        SelectObject(mem, old);
        // The caller's old bitmap is deleted once its replacement is ready, so *bitmap must hold a
        // valid handle or null on entry, and a failure leaves it alone.
        if (*bitmap)
            DeleteObject(*bitmap);
        *bitmap = made;
    }
    if (mem)
        DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return made ? 1 : 0;
}

// Free clears the picture alone; the mask is a separate picture with its own blocks and keeps them
// until it is freed too.
void CZQ_AlphaDIB::FreeBoth()
{
    Free();
    m_mask.Free();
}
