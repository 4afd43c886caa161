#include "online/HtmlParser.h"

#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "online/PageDocument.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Compositor.h"
#include "platform/user/Input.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kSnapshotQuality = 100;

// The device context's picture of width x height saved as a JPEG file,
// cut to the rectangle when it is not empty.
bool SaveDcAsJpeg(HDC source, int width, int height, const RECT& rect, const std::string& path)
{
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    InitDibHeader(&info.bmiHeader, width, height, 24);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool saved = false;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        RECT part{0, 0, width, height};
        if (!IsRectEmpty(&rect))
            IntersectRect(&part, &rect, &part);
        BITMAPINFOHEADER* picture = AllocDib(part.right - part.left, part.bottom - part.top, 24);
        if (picture) {
            const int32_t rowBytes = DibRowBytes(width, 24), partBytes = DibRowBytes(picture);
            for (int y = part.top; y < part.bottom; ++y) // both bottom-up
                std::memcpy(DibBits(picture) + static_cast<size_t>(part.bottom - 1 - y) * partBytes,
                            static_cast<BYTE*>(bits) + static_cast<size_t>(height - 1 - y) * rowBytes +
                                static_cast<size_t>(part.left) * 3,
                            static_cast<size_t>(part.right - part.left) * 3);
            saved = SaveDibAsJpeg(path, picture, DibBits(picture), kSnapshotQuality);
            FreeDib(picture);
        }
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    return saved;
}

} // namespace

CZqHtmlParser::CZqHtmlParser(IUnknown* document)
{
    void* page = nullptr;
    if (document && SUCCEEDED(document->QueryInterface(IID_IPageDocument, &page)))
        m_document = static_cast<CPageDocument*>(page);
}

CZqHtmlParser::~CZqHtmlParser()
{
    if (m_document)
        m_document->Release();
}

std::string CZqHtmlParser::GetTitle() const { return m_document ? m_document->Title() : std::string(); }

std::string CZqHtmlParser::GetSelectionText() const { return m_document ? m_document->SelectionText() : std::string(); }

bool CZqHtmlParser::GetSelectedImage(std::string* address) const
{
    const int picture = m_document ? m_document->SelectedPicture() : -1;
    if (picture < 0 || !address)
        return false;
    *address = m_document->Pictures()[static_cast<size_t>(picture)].address;
    return true;
}

bool CZqHtmlParser::SaveSnapshot(const std::string& path, zqkeb::IWebBrowser2* browser, const RECT& rect) const
{
    if (!m_document || path.empty() || !browser)
        return false;
    if (std::filesystem::exists(path)) {
        char question[1024] = {};
        std::snprintf(question, sizeof question, LoadStringChecked(1642).c_str(), path.c_str());
        if (ShowMessageText(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    int32_t width = 0, height = 0;
    if (FAILED(browser->get_Width(&width)) || FAILED(browser->get_Height(&height)) || width <= 0 || height <= 0)
        return false;
    HDC screen = GetDC(nullptr);
    HDC page = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(page, bitmap);
    m_document->Draw(page, RECT{0, 0, width, height});
    const bool saved = SaveDcAsJpeg(page, width, height, rect, path);
    SelectObject(page, old);
    DeleteObject(bitmap);
    DeleteDC(page);
    ReleaseDC(nullptr, screen);
    return saved;
}

bool CZqHtmlParser::SaveDesktopSnapshot(const std::string& path)
{
    RECT work{};
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0) || work.right <= work.left || work.bottom <= work.top)
        return false;
    const ScreenImage& screen = ComposeScreen();
    const int width = std::min<int>(work.right - work.left, screen.width);
    const int height = std::min<int>(work.bottom - work.top, screen.height);
    BITMAPINFOHEADER* picture = width > 0 && height > 0 ? AllocDib(width, height, 24) : nullptr;
    if (!picture)
        return false;
    for (int y = 0; y < height; ++y) {
        BYTE* row = DibBits(picture) + static_cast<size_t>(height - 1 - y) * DibRowBytes(picture);
        for (int x = 0; x < width; ++x) {
            const COLORREF c = screen.ColorAt(x, y);
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
    }
    const bool saved = SaveDibAsJpeg(path, picture, DibBits(picture), kSnapshotQuality);
    FreeDib(picture);
    return saved;
}

namespace {

// The element's page place, referenced, or null.
CPageElement* PageElementOf(IUnknown* element)
{
    void* place = nullptr;
    return element && SUCCEEDED(element->QueryInterface(IID_IPageElement, &place)) ? static_cast<CPageElement*>(place)
                                                                                   : nullptr;
}

} // namespace

std::string GetSelectionTextOfElement(IUnknown* element)
{
    CPageElement* place = PageElementOf(element);
    const std::string text = place ? place->Document()->SelectionText() : std::string();
    if (place)
        place->Release();
    return text;
}

std::string GetImageUrl(IUnknown* element)
{
    CPageElement* place = PageElementOf(element);
    const std::string address = place ? place->PictureAddress() : std::string();
    if (place)
        place->Release();
    return address;
}

bool GetDocument(zqkeb::IWebBrowser2* browser, IUnknown** document)
{
    return browser && document && SUCCEEDED(browser->get_Document(document)) && *document;
}

bool IsBrowserBusy(zqkeb::IWebBrowser2* browser)
{
    int16_t busy = 0;
    return browser && SUCCEEDED(browser->get_Busy(&busy)) && busy;
}

bool FocusDocument(zqkeb::IWebBrowser2* browser)
{
    HWND window = nullptr;
    if (!browser || FAILED(browser->get_HWND(&window)) || !window)
        return false;
    SetFocus(window);
    return GetFocus() == window;
}

bool GetZoomRange(zqkeb::IWebBrowser2* browser, bool textZoom, int* maximum, int* minimum)
{
    int32_t range = 0;
    if (!browser || !maximum || !minimum ||
        FAILED(browser->ExecWB(textZoom ? zqkeb::OLECMDID_GETZOOMRANGE : zqkeb::OLECMDID_OPTICAL_GETZOOMRANGE, nullptr,
                               &range)))
        return false;
    *minimum = LOWORD(range);
    *maximum = HIWORD(range);
    return true;
}

namespace {

bool ZoomValue(zqkeb::IWebBrowser2* browser, bool text, int* value)
{
    int32_t current = 0;
    if (FAILED(browser->ExecWB(text ? zqkeb::OLECMDID_ZOOM : zqkeb::OLECMDID_OPTICAL_ZOOM, nullptr, &current)))
        return false;
    *value = current;
    return true;
}

} // namespace

bool GetZoom(zqkeb::IWebBrowser2* browser, bool textZoom, int* value)
{
    return browser && value && ZoomValue(browser, textZoom, value);
}

bool SetZoom(zqkeb::IWebBrowser2* browser, bool textZoom, int value)
{
    const int32_t in = value;
    return browser &&
           SUCCEEDED(browser->ExecWB(textZoom ? zqkeb::OLECMDID_ZOOM : zqkeb::OLECMDID_OPTICAL_ZOOM, &in, nullptr));
}

bool ZoomIn(zqkeb::IWebBrowser2* browser, bool textZoom)
{
    int maximum = 0, minimum = 0, current = 0;
    if (!browser || !GetZoomRange(browser, textZoom, &maximum, &minimum) || !ZoomValue(browser, textZoom, &current))
        return false;
    return SetZoom(browser, textZoom, current < maximum ? current + 1 : maximum);
}

bool ZoomOut(zqkeb::IWebBrowser2* browser, bool textZoom)
{
    int maximum = 0, minimum = 0, current = 0;
    if (!browser || !GetZoomRange(browser, textZoom, &maximum, &minimum) || !ZoomValue(browser, textZoom, &current))
        return false;
    return SetZoom(browser, textZoom, minimum < current ? current - 1 : minimum);
}
