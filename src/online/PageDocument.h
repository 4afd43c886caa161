// A page of the content catalogue as the program's page view shows it: the
// title, the words of headings, paragraphs and links, and the pictures of
// the same service, parsed from HTML without scripts, plug-ins or frames.
// The document keeps its layout for the view's width and zoom, the scroll
// position and the user's selection (a run of words, or one picture), and
// draws what the view shows into any device context.
#pragma once

#include "platform/com/Com.h"
#include "platform/gdi/GdiTypes.h"

#include <string>
#include <vector>

inline constexpr IID IID_IPageDocument = {0x6A1F3C20, 0x5B7E, 0x4C11, {0x9A, 0x42, 0x1E, 0x77, 0x30, 0xC5, 0x0B, 0x61}};
inline constexpr IID IID_IPageElement = {0x6A1F3C21, 0x5B7E, 0x4C11, {0x9A, 0x42, 0x1E, 0x77, 0x30, 0xC5, 0x0B, 0x61}};

// The text zoom steps (smallest to largest) and the page zoom in percent.
constexpr int kPageTextZoomMin = 0, kPageTextZoomMax = 4, kPageTextZoomDefault = 2;
constexpr int kPageZoomMin = 10, kPageZoomMax = 1000;

class CPageDocument final : public IUnknown {
public:
    struct Picture {
        std::string address;
        BITMAPINFOHEADER* dib = nullptr; // 24-bit, or null while not loaded
    };
    // A word (text) or a picture, in reading order.
    struct Item {
        std::string text;
        int heading = 0; // 1 to 6 for headings, 0 body text
        int link = -1;   // into links
        int picture = -1;
        int block = 0; // the paragraph it belongs to
    };

    // Parses the page; `address` resolves relative links and decides which
    // pictures belong to the same service.
    static CPageDocument* Parse(const std::string& html, const std::string& address);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;

    const std::string& Title() const { return m_title; }
    const std::string& Address() const { return m_address; }
    const std::vector<Item>& Items() const { return m_items; }
    const std::vector<std::string>& Links() const { return m_links; }
    std::vector<Picture>& Pictures() { return m_pictures; }

    // Lays the page out for a width in pixels, the text zoom step and the
    // page zoom in percent; the height of the whole page.
    int LayOut(HDC dc, int width, int textZoom, int pageZoom);
    int ContentHeight() const { return m_contentHeight; }
    int ScrollY() const { return m_scrollY; }
    void SetScrollY(int y) { m_scrollY = y; }
    // The view's area of the page: what it shows from the scroll position.
    void Draw(HDC dc, const RECT& area) const;

    // The item at a point of the view (the nearest one before it), or -1.
    int ItemAt(POINT viewPoint) const;
    void Select(int first, int last);
    void ClearSelection() { Select(-1, -1); }
    // The selected words with blanks between them, a line break between
    // paragraphs; empty when a picture or nothing is selected.
    std::string SelectionText() const;
    // The selected picture when the selection is one picture, else -1.
    int SelectedPicture() const;
    // The first item of the selection, or -1.
    int SelectionStart() const { return m_selectFirst; }

private:
    CPageDocument() = default;
    ~CPageDocument();
    struct Box {
        RECT rect;
        int item;
    };

    ULONG m_references = 1;
    std::string m_title, m_address;
    std::vector<Item> m_items;
    std::vector<std::string> m_links;
    std::vector<Picture> m_pictures;
    std::vector<Box> m_boxes;
    int m_titleHeight = 0;
    int m_contentHeight = 0;
    int m_scrollY = 0;
    int m_textZoom = kPageTextZoomDefault, m_pageZoom = 100;
    int m_selectFirst = -1, m_selectLast = -1;
    friend struct PageDocumentBuilder;
};

// A place of a page the context menu was opened on: a picture or text.
class CPageElement final : public IUnknown {
public:
    CPageElement(CPageDocument* document, int item);
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;

    CPageDocument* Document() const { return m_document; }
    // The picture's address when the element is a picture, else empty.
    std::string PictureAddress() const;
    int Item() const { return m_item; }

private:
    ~CPageElement();
    ULONG m_references = 1;
    CPageDocument* m_document;
    int m_item;
};

// Whether two addresses lie on the same service (scheme, host and port).
bool IsSameService(const std::string& a, const std::string& b);
// An address the page names, resolved against the page's; empty unless it
// is http or https.
std::string ResolvePageAddress(const std::string& base, const std::string& reference);
