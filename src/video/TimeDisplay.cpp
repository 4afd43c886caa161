/*
 * Draws a project's time position into video frames with glyph bitmaps made once through GDI.
 * DrawTime makes the frame writable and hands it to the shared CVideoTimeDisplay, whose Draw
 * formats the position, creates the glyphs on first use and blends them one by one. The glyphs are
 * RGB24 frames of white text on black, whose grey serves as coverage, so the text colour can
 * change without new glyphs. Their size comes from the frame that caused their creation. A null
 * first glyph means throughout that no set exists.
 */
#include "video/TimeDisplay.h"

#include "core/Logger.h"
#include "model/TimeFormats.h"
#include "pictures/DibToolkit.h"
#include "platform/gdi/Gdi.h"
#include "video/VideoEngine.h"
#include "video/VideoListEntry.h"
#include "video/TraceSources.h"

#include <algorithm>
#include <cctype>

namespace {

// Whatever is not a digit maps to the last glyph, the colon, so other separators are drawn as
// colons too. The cast is needed because isdigit is undefined for negative char values.
int GlyphIndex(char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 10; }

// Rows of a glyph that hold text (top inclusive, bottom exclusive); an
// empty range for a black glyph.
std::pair<int32_t, int32_t> TextRows(IZQVideoFrame* glyph)
{
    const BITMAPINFOHEADER* h = glyph->GetFormat();
    const int32_t height = DibHeight(h);
    int32_t top = height, bottom = 0;
    for (int32_t y = 0; y < height; ++y) {
        const BYTE* row = DibRowAddress(h, glyph->GetBits(), y);
        // Only the three bytes of each visible pixel are tested, not the padding at the end of the
        // row.
        if (std::any_of(row, row + 3 * h->biWidth, [](BYTE b) { return b != 0; })) {
            top = std::min(top, y);
            bottom = y + 1;
        }
    }
    return {top, bottom};
}

// The glyph's grey as coverage of the text colour over the frame.
void BlendGlyph(const BITMAPINFOHEADER* header, BYTE* bits, int32_t left, int32_t top, IZQVideoFrame* glyph,
                COLORREF color)
{
    const BITMAPINFOHEADER* g = glyph->GetFormat();
    // The bytes are ordered blue, green, red, as RGB24 bitmaps store them.
    const BYTE ink[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
    for (int32_t y = 0; y < DibHeight(g); ++y) {
        // Clipping is done per row and per pixel, so a glyph may hang over any edge of the frame.
        if (top + y < 0 || top + y >= DibHeight(header))
            continue;
        const BYTE* src = DibRowAddress(g, glyph->GetBits(), y);
        BYTE* dst = DibRowAddress(header, bits, top + y);
        for (int32_t x = 0; x < g->biWidth; ++x) {
            if (left + x < 0 || left + x >= header->biWidth)
                continue;
            // The brightest channel is the coverage: 0 leaves the pixel alone. With 128, a channel
            // of 100 and ink of 200 it gives 100 + (100 * 128 + 127) / 255 = 150.
            const int cover = std::max({src[3 * x], src[3 * x + 1], src[3 * x + 2]});
            BYTE* d = dst + 3 * (left + x);
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<BYTE>(d[c] + ((ink[c] - d[c]) * cover + 127) / 255);
        }
    }
}

void Fail(const char* what, int line)
{
    TracePrintf("%s(%ld) CVideoTimeDisplay::CreateAlphaBitmaps ERROR - %s\n", kVideo0TimeSource,
                static_cast<long>(line), what);
}

} // namespace

// Returns the string itself so that it can be changed. A new face takes effect only when glyphs
// are next created.
std::string& DisplayFontFace()
{
    static std::string face = "DejaVu Sans";
    return face;
}

CVideoTimeDisplay& GetTimeDisplay()
{
    static CVideoTimeDisplay display;
    return display;
}

void CVideoTimeDisplay::ReleaseGlyphs()
{
    // The slots have to be null afterwards, since the other methods read them to see whether
    // glyphs exist.
    for (IZQVideoFrame*& g : m_glyphs)
        SafeRelease(g);
}

int32_t CVideoTimeDisplay::GetGlyphHeight() const { return m_glyphs[0] ? DibHeight(m_glyphs[0]->GetFormat()) : 0; }

int32_t CVideoTimeDisplay::GetTextWidth(const std::string& text) const
{
    if (text.empty() || !m_glyphs[0])
        return 0;
    // The text counts as monospaced: the first glyph's width applies to every character, the colon
    // included.
    return static_cast<int32_t>(text.size()) * m_glyphs[0]->GetFormat()->biWidth;
}

RECT CVideoTimeDisplay::GetTextRect(const BITMAPINFOHEADER* frameHeader, const std::string& text) const
{
    const uint32_t flags = GetVideoEngineSettings().timeWindowFlags;
    const int32_t width = GetTextWidth(text), height = GetGlyphHeight();
    const int32_t frameHeight = DibHeight(frameHeader);
    RECT r;
    r.left = (frameHeader->biWidth - width) / 2;
    // Flag 0x4 puts the text at the top and wins over 0x8, which centres it; otherwise it sits at
    // the bottom. In a 720 x 576 frame, eleven glyphs of 40 x 100 span 140 to 580, with top at 0,
    // 238 or 476.
    r.top = (flags & 0x4) ? 0 : (flags & 0x8) ? frameHeight / 2 - height / 2 : frameHeight - height;
    r.right = r.left + width;
    r.bottom = r.top + height;
    return r;
}

HRESULT CVideoTimeDisplay::EnsureGlyphs(IZQVideoAllocator* allocator, int32_t width, int32_t height)
{
    // An existing set is kept whatever size is asked for, and 1 tells that nothing was made.
    // Another size takes effect only after the glyphs are released.
    if (m_glyphs[0])
        return 1;
    if (width <= 0 || height <= 0)
        return E_INVALIDARG;
    m_width = width;
    m_height = height;
    // The products are truncated: a 720 x 576 frame asks for a font width of 46 and a height of
    // 172.
    return CreateAlphaBitmaps(allocator, static_cast<int32_t>(width * 0.0641025641),
                              static_cast<int32_t>(height * 1.2 * 0.25));
}

HRESULT CVideoTimeDisplay::CreateAlphaBitmaps(IZQVideoAllocator* allocator, int32_t fontWidth, int32_t fontHeight)
{
    if (!allocator)
        return E_INVALIDARG;
    ReleaseGlyphs();
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    if (!screen) {
        Fail("failed to create screen dc", __LINE__);
        return E_FAIL;
    }
    HRESULT hr = S_OK;
    // Each handle is created only if the one before it exists. The checks below can thus name the
    // first failure, and the cleanup can go by null tests.
    HDC memory = CreateCompatibleDC(screen);
    HFONT font = memory ? CreateFont(fontHeight, fontWidth, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                     ANTIALIASED_QUALITY, 0, DisplayFontFace().c_str())
                        : nullptr;
    HGDIOBJ oldFont = font ? SelectObject(memory, font) : nullptr;
    SIZE glyph{};
    HBITMAP bitmap = nullptr;
    if (!memory) {
        Fail("failed to create mem dc", __LINE__);
        hr = E_FAIL;
    } else if (!font || !oldFont) {
        Fail(font ? "failed to select font into dc" : "failed to create font", __LINE__);
        hr = E_FAIL;
    } else if (!GetTextExtentPoint32(memory, "0", 1, &glyph) ||
               !(bitmap = CreateCompatibleBitmap(screen, glyph.cx, glyph.cy))) {
        Fail("failed to create bitmap", __LINE__);
        hr = E_FAIL;
    }
    if (SUCCEEDED(hr)) {
        // White on black makes the antialiased edges come out as grey levels, which BlendGlyph
        // reads as coverage.
        SetTextColor(memory, 0xFFFFFF);
        SetBkColor(memory, 0);
        VideoFrameInfo info;
        info.Clear();
        info.Set(MEDIASUBTYPE_RGB24, glyph, -1.0, 0);
        static const char kChars[kGlyphs + 1] = "0123456789:";
        for (int i = 0; i < kGlyphs && SUCCEEDED(hr); ++i) {
            IZQVideoFrame* frame = nullptr;
            if (FAILED(allocator->AllocVideoFrame(&frame, &info, VFA_BLACK, kVideo0TimeSource, __LINE__)) || !frame) {
                Fail("failed to allocate bitmap", __LINE__);
                hr = i == 0 ? E_OUTOFMEMORY : E_FAIL;
                break;
            }
            // A copy, so that biSize can be set for GDI without touching the frame's own format.
            BITMAPINFO header{};
            header.bmiHeader = *frame->GetFormat();
            header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            const UINT rows = static_cast<UINT>(glyph.cy);
            HGDIOBJ old = nullptr;
            // Copying the black frame in wipes the previous character from the shared bitmap.
            // SetDIBits and GetDIBits require that the bitmap is not selected into a device
            // context, hence the selecting in and out around TextOut.
            if (SetDIBits(memory, bitmap, 0, rows, frame->GetBits(), &header, DIB_RGB_COLORS) == 0) {
                Fail("failed to SetDIBits", __LINE__);
                hr = E_FAIL;
            } else if (!(old = SelectObject(memory, bitmap))) {
                Fail("failed to select bitmap into dc", __LINE__);
                hr = E_FAIL;
            } else if (!TextOut(memory, 0, 0, &kChars[i], 1)) {
                Fail("failed to TextOut", __LINE__);
                hr = E_FAIL;
            } else if (!SelectObject(memory, old)) {
                Fail("failed to select bitmap out of dc", __LINE__);
                hr = E_FAIL;
            } else if (GetDIBits(memory, bitmap, 0, rows, frame->GetBits(), &header, DIB_RGB_COLORS) == 0) {
                Fail("failed to GetDIBits", __LINE__);
                hr = E_FAIL;
            }
            if (FAILED(hr)) {
                // The bitmap must not stay selected, or it could not be deleted below. This frame
                // is not in m_glyphs yet, so ReleaseGlyphs would miss it.
                if (old)
                    SelectObject(memory, old);
                frame->Release();
                break;
            }
            m_glyphs[i] = frame;
        }
    }
    // Cleanup runs after success and failure alike, and its own errors are only logged. The font
    // is selected out before it is deleted, and the device contexts go last.
    if (bitmap && !DeleteObject(bitmap))
        Fail("failed to delete bitmap", __LINE__);
    if (oldFont && !SelectObject(memory, oldFont))
        Fail("failed to select font out of dc", __LINE__);
    if (font && !DeleteObject(font))
        Fail("failed to delete font", __LINE__);
    if (memory && !DeleteDC(memory))
        Fail("failed to delete mem dc", __LINE__);
    if (!DeleteDC(screen))
        Fail("failed to delete screen dc", __LINE__);
    if (FAILED(hr)) {
        // The set is all or nothing: with the first slot empty again, the next Draw makes another
        // attempt.
        ReleaseGlyphs();
        return hr;
    }
    TrimGlyphs(allocator);
    return S_OK;
}

// Cuts the same empty rows off the glyphs, so that they keep a common height and baseline. With a
// height of 100 and text in rows 20 to 80, the margin is 5 and rows 15 to 85 remain.
void CVideoTimeDisplay::TrimGlyphs(IZQVideoAllocator* allocator)
{
    if (!m_glyphs[0] || !allocator)
        return;
    const int32_t height = GetGlyphHeight();
    const int32_t margin = height * 5 / 100;
    RECT trim{0, 0, 0, 0};
    bool any = false;
    for (IZQVideoFrame* g : m_glyphs) {
        if (!g)
            continue;
        const auto [top, bottom] = TextRows(g);
        // A black glyph has no text rows and must not influence the common range.
        if (top >= bottom)
            continue;
        if (top == 0 && bottom == height)
            return; // text touching both edges: no trimming at all
        if (!any)
            trim = RECT{0, top, g->GetFormat()->biWidth, bottom};
        trim.top = std::min<LONG>(trim.top, top);
        trim.bottom = std::max<LONG>(trim.bottom, bottom);
        any = true;
    }
    trim.top = std::max<LONG>(0, trim.top - margin);
    trim.bottom = std::min<LONG>(height, trim.bottom + margin);
    if (!any || trim.right <= trim.left || trim.bottom <= trim.top)
        return;
    VideoFrameInfo info;
    info.Clear();
    info.Set(MEDIASUBTYPE_RGB24, SIZE{trim.right - trim.left, trim.bottom - trim.top}, -1.0, 0);
    for (IZQVideoFrame*& g : m_glyphs) {
        IZQVideoFrame* cut = nullptr;
        // No black fill is requested here, because the copy covers the whole new frame.
        if (!g || FAILED(allocator->AllocVideoFrame(&cut, &info, 0, kVideo0TimeSource, __LINE__)) || !cut)
            continue;
        const RECT whole{0, 0, trim.right - trim.left, trim.bottom - trim.top};
        CopyBitmap(cut->GetFormat(), cut->GetBits(), &whole, g->GetFormat(), g->GetBits(), &trim);
        g->Release();
        g = cut;
    }
}

HRESULT CVideoTimeDisplay::Draw(const BITMAPINFOHEADER* header, BYTE* bits, IZQVideoAllocator* allocator,
                                ProjektInfo* project, int32_t position)
{
    if (!header || !bits || !project)
        return E_INVALIDARG;
    const VideoEngineSettings& settings = GetVideoEngineSettings();
    // A switched-off display returns 1, which is a success code, so DrawTime does not report an
    // error.
    if (!(settings.timeWindowFlags & 1))
        return 1;
    char text[64] = {};
    FormatPositionByUnit(project, position, text, project->pi_TimeUnit == 3 ? 4 : 0, false);
    const std::string shown = text;
    if (!m_glyphs[0])
        (void)EnsureGlyphs(allocator, std::max<int32_t>(0, header->biWidth), DibHeight(header));
    if (!m_glyphs[0])
        return E_FAIL;
    const RECT r = GetTextRect(header, shown);
    // The text is wider than the frame: 440 pixels in a frame of 400 give a left edge of -20, and
    // nothing is drawn.
    if (r.left < 0)
        return E_FAIL;
    // Flag 2 leaves the picture visible behind the text instead of filling the rectangle first.
    if (!(settings.timeWindowFlags & 2))
        FillDibRectColor(header, bits, settings.timeWindowBack, &r);
    HRESULT hr = S_OK;
    int32_t x = r.left;
    for (char c : shown) {
        IZQVideoFrame* glyph = m_glyphs[GlyphIndex(c)];
        if (glyph)
            BlendGlyph(header, bits, x, r.top, glyph, settings.timeWindowFont);
        else
            hr = E_FAIL;
        x += m_glyphs[0]->GetFormat()->biWidth;
    }
    return hr;
}

HRESULT DrawTime(IZQVideoFrame** frame, IZQVideoAllocator* allocator, ProjektInfo* project, int32_t position)
{
    // This has to come first: it may replace the frame, so format and bits are read through the
    // pointer only afterwards.
    HRESULT hr = frame && *frame ? MakeFrameWritable(frame, allocator) : E_INVALIDARG;
    if (SUCCEEDED(hr))
        hr = GetTimeDisplay().Draw((*frame)->GetFormat(), (*frame)->GetBits(), allocator, project, position);
    if (FAILED(hr)) {
        TracePrintf("%s(%ld) DrawTime: failed\n", kVideo0TimeSource, 0L + __LINE__);
        return E_FAIL;
    }
    return S_OK;
}
