// The questions the content catalogue asks of the page its browser shows:
// title, selected text and picture, and pictures of the page or the screen
// saved as JPEG files.
#pragma once

#include "explorer/album/BrowserInterfaces.h"

#include <string>

class CPageDocument;

class CZqHtmlParser {
public:
    // Takes a reference to the document (null: every answer is empty).
    explicit CZqHtmlParser(IUnknown* document);
    virtual ~CZqHtmlParser();
    CZqHtmlParser(const CZqHtmlParser&) = delete;
    CZqHtmlParser& operator=(const CZqHtmlParser&) = delete;

    std::string GetTitle() const;
    std::string GetSelectionText() const;
    // The selected picture's address, when the selection is one picture.
    bool GetSelectedImage(std::string* address) const;
    // The page as the browser's window shows it, or the part `rect` (an
    // empty one: all), as a JPEG file. An existing file is replaced only
    // when the user says so.
    bool SaveSnapshot(const std::string& path, zqkeb::IWebBrowser2* browser, const RECT& rect) const;
    // The screen from its top-left corner, the work area's size.
    static bool SaveDesktopSnapshot(const std::string& path);

private:
    CPageDocument* m_document = nullptr;
};

// The selected text of the page an element (of a context menu) belongs to,
// and the address of a picture element; empty for anything else.
std::string GetSelectionTextOfElement(IUnknown* element);
std::string GetImageUrl(IUnknown* element);

// The browser's page document (one reference), or false.
bool GetDocument(zqkeb::IWebBrowser2* browser, IUnknown** document);
bool IsBrowserBusy(zqkeb::IWebBrowser2* browser);
bool FocusDocument(zqkeb::IWebBrowser2* browser);
// The page zoom, or the text zoom with textZoom: its value, set to one,
// and one step in or out within the browser's range (at an end the end is
// set again).
bool GetZoomRange(zqkeb::IWebBrowser2* browser, bool textZoom, int* maximum, int* minimum);
bool GetZoom(zqkeb::IWebBrowser2* browser, bool textZoom, int* value);
bool SetZoom(zqkeb::IWebBrowser2* browser, bool textZoom, int value);
bool ZoomIn(zqkeb::IWebBrowser2* browser, bool textZoom);
bool ZoomOut(zqkeb::IWebBrowser2* browser, bool textZoom);
