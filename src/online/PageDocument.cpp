/*
 * Turns HTML into a flat list of words and pictures, places them in lines, paints them and answers
 * questions about points and selections. CPageDocument::Parse has libxml2 build a tree, and
 * PageDocumentBuilder copies what it needs out of it, so the tree is gone when Parse returns.
 * LayOut gives each item one box in page coordinates; Draw and ItemAt work from those boxes and
 * shift by the scroll position, so they find items only after a LayOut. Boxes, the selection and
 * CPageElement all name an item by its index in m_items.
 */
#include "online/PageDocument.h"

#include "pictures/DibToolkit.h"
#include "platform/gdi/Gdi.h"

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kPageMargin = 12;
constexpr int kPageBlockGap = 8;
constexpr COLORREF kPageTextColor = RGB(0x20, 0x20, 0x20), kPageLinkColor = RGB(0x10, 0x40, 0xC0),
                   kPageSelectionColor = RGB(0x33, 0x86, 0xFF);
// Text sizes of body text and headings 1 to 6, and the text zoom steps.
constexpr int kPageTextHeights[7] = {14, 28, 22, 18, 16, 14, 13};
// Indexed by the text zoom step, so step 2, the default, is 100 percent.
constexpr int kPageTextZoomPercent[kPageTextZoomMax + 1] = {70, 85, 100, 120, 150};

bool IsElement(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && strcasecmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool IsAnyElement(const xmlNode* node, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [node](const char* name) { return IsElement(node, name); });
}

// xmlGetProp returns a copy that belongs to the caller, so it is freed here once the string has
// been made. A missing attribute reads the same as an empty one.
std::string AttributeOf(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::string SchemeHostPort(const std::string& address)
{
    xmlURIPtr uri = xmlParseURI(address.c_str());
    if (!uri)
        return {};
    std::string key = std::string(uri->scheme ? uri->scheme : "") + "://" + (uri->server ? uri->server : "") + ":" +
                      std::to_string(uri->port);
    xmlFreeURI(uri);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

// Scales in whole numbers from left to right, rounding down at each division: heading 1 at text
// step 3 and page zoom 50 is 28 * 120 / 100 = 33, then 33 * 50 / 100 = 16. textZoom indexes the
// table unchecked, so pass a step that LayOut has clamped. The caller deletes the font.
HFONT PageFont(int heading, int textZoom, int pageZoom, bool underline)
{
    const int height = kPageTextHeights[std::clamp(heading, 0, 6)] * kPageTextZoomPercent[textZoom] / 100 * pageZoom /
                       100;
    // In GDI a negative height means the character height, and 0 means a default size. The floor
    // of 4 keeps small zooms away from 0: body text at step 0 and page zoom 10 comes to 9 * 10 /
    // 100 = 0.
    return CreateFont(-std::max(height, 4), 0, 0, 0, heading ? FW_BOLD : FW_NORMAL, 0, underline, 0, 0, 0, 0, 0, 0,
                      "DejaVu Sans");
}

} // namespace

// Walks the parsed tree into the document's items.
struct PageDocumentBuilder {
    CPageDocument& document;
    // The block new items join. It only grows, so the items of one block lie next to each other in
    // m_items.
    int block = 0;
    int heading = 0;
    // Index into m_links of the link being walked, or -1 outside links; new items copy it.
    int link = -1;

    // Moves on only when the current block already has an item, so nested or empty block elements
    // use up no numbers. For a div holding the paragraph "a", followed by the paragraph "b", the
    // words get blocks 0 and 1 although four block borders lie around them.
    void NewBlock()
    {
        if (!document.m_items.empty() && document.m_items.back().block == block)
            ++block;
    }
    // Each run of non-blank characters becomes an item with the heading and link in force: "  Foo
    // bar " gives "Foo" and "bar". The blanks are dropped, and LayOut leaves a blank's width after
    // each word instead. The casts are needed because isspace is undefined for negative values,
    // which bytes above 127 can be as plain char.
    void AddWords(const char* text)
    {
        const char* p = text;
        while (*p) {
            while (*p && std::isspace(static_cast<unsigned char>(*p)))
                ++p;
            const char* start = p;
            while (*p && !std::isspace(static_cast<unsigned char>(*p)))
                ++p;
            if (p > start)
                document.m_items.push_back({std::string(start, p), heading, link, -1, block});
        }
    }
    // The item refers to its picture by index, so the picture is appended first and the index
    // taken from the new size. The bitmap stays null until someone fills it in through Pictures().
    // At most 64 pictures are taken from a page; further ones leave no item.
    void AddPicture(xmlNode* node)
    {
        const std::string address = ResolvePageAddress(document.m_address, AttributeOf(node, "src"));
        // Only pictures of the service itself are shown.
        if (address.empty() || !IsSameService(address, document.m_address) || document.m_pictures.size() >= 64)
            return;
        document.m_pictures.push_back({address, nullptr});
        document.m_items.push_back({{}, heading, link, static_cast<int>(document.m_pictures.size() - 1), block});
    }
    // Goes through siblings in a loop and children by recursion, which yields the items in reading
    // order. heading and link are inherited by the children and put back afterwards, so text after
    // a closed link is plain again.
    void Walk(xmlNode* node)
    {
        for (; node; node = node->next) {
            if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
                AddWords(reinterpret_cast<const char*>(node->content));
                continue;
            }
            if (node->type != XML_ELEMENT_NODE)
                continue;
            // These elements are dropped with everything inside them. head is listed too, but its
            // children are still walked, and scripts and styles among them fall to this same test.
            if (IsAnyElement(node, {"script", "style", "iframe", "frame", "frameset", "object", "embed", "applet",
                                    "noscript", "template", "head", "select", "textarea"})) {
                if (IsElement(node, "head"))
                    Walk(node->children); // only its title
                continue;
            }
            if (IsElement(node, "title")) {
                xmlChar* text = xmlNodeGetContent(node);
                document.m_title = text ? reinterpret_cast<const char*>(text) : "";
                xmlFree(text);
                continue;
            }
            if (IsElement(node, "img")) {
                AddPicture(node);
                continue;
            }
            const bool isBlock = IsAnyElement(
                node, {"p",       "div",    "br",     "li",  "ul",         "ol",  "tr",  "table", "section",
                       "article", "header", "footer", "nav", "blockquote", "pre", "hr",  "h1",    "h2",
                       "h3",      "h4",     "h5",     "h6",  "dt",         "dd",  "body"});
            const int savedHeading = heading, savedLink = link;
            if (isBlock)
                NewBlock();
            const char* name = reinterpret_cast<const char*>(node->name);
            // The tests stop at the first mismatch, so nothing past the terminator is read. "h2"
            // gives '2' - '0' = 2, while "hr" fails because 'r' is no digit.
            if ((name[0] == 'h' || name[0] == 'H') && name[1] >= '1' && name[1] <= '6' && name[2] == '\0')
                heading = name[1] - '0';
            if (IsElement(node, "a")) {
                const std::string target = ResolvePageAddress(document.m_address, AttributeOf(node, "href"));
                // Targets other than http and https resolve to an empty string, so the words of a
                // mailto link, for example, do not become a link of their own.
                if (!target.empty()) {
                    document.m_links.push_back(target);
                    link = static_cast<int>(document.m_links.size() - 1);
                }
            }
            Walk(node->children);
            heading = savedHeading;
            link = savedLink;
            if (isBlock)
                NewBlock();
        }
    }
};

// Returns a document with one reference that the caller must release. HTML from which no tree can
// be made still gives a document, one without items.
CPageDocument* CPageDocument::Parse(const std::string& html, const std::string& address)
{
    auto* document = new CPageDocument;
    // Must be set before the walk, as the builder resolves links and pictures against it.
    document->m_address = address;
    // The cap keeps the size within int. RECOVER makes libxml2 build a tree from faulty HTML as
    // well, and NONET forbids it network access.
    htmlDocPtr tree = htmlReadMemory(html.data(), static_cast<int>(std::min<size_t>(html.size(), 1u << 30)),
                                     address.c_str(), nullptr,
                                     HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (tree) {
        PageDocumentBuilder builder{*document};
        builder.Walk(xmlDocGetRootElement(tree));
        xmlFreeDoc(tree);
    }
    return document;
}

// The document owns the bitmaps put into its pictures. The destructor is private, so its life ends
// through Release.
CPageDocument::~CPageDocument()
{
    for (Picture& picture : m_pictures)
        FreeDib(picture.dib);
}

HRESULT CPageDocument::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IPageDocument)
        return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
}

ULONG CPageDocument::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

// Places the items from left to right and makes one box per item in the same order. Sizes are
// measured here and not again in Draw, so this must run again when the width, a zoom or a
// picture's bitmap changes.
int CPageDocument::LayOut(HDC dc, int width, int textZoom, int pageZoom)
{
    m_textZoom = std::clamp(textZoom, kPageTextZoomMin, kPageTextZoomMax);
    m_pageZoom = std::clamp(pageZoom, kPageZoomMin, kPageZoomMax);
    m_boxes.clear();
    const int margin = kPageMargin * m_pageZoom / 100;
    // Keeps the right edge beyond the left one in narrow windows: at width 100 and page zoom 1000
    // the margin is 120, width - margin is -20, and right becomes 121.
    const int right = std::max(width - margin, margin + 1);
    int x = margin, y = margin, lineHeight = 0, lastBlock = -1;
    if (!m_title.empty()) {
        HFONT font = PageFont(1, m_textZoom, m_pageZoom, false);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32(dc, m_title.c_str(), static_cast<int>(m_title.size()), &size);
        SelectObject(dc, old);
        DeleteObject(font);
        m_titleHeight = size.cy;
        y += size.cy + kPageBlockGap;
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        // A new block ends the line and adds a gap, while a wrap further down adds the line height
        // alone. lastBlock is -1 for the first item, so no gap comes before it.
        if (item.block != lastBlock && lastBlock >= 0) {
            y += lineHeight + kPageBlockGap * m_pageZoom / 100;
            x = margin;
            lineHeight = 0;
        }
        lastBlock = item.block;
        SIZE size{};
        int space = 0;
        if (item.picture >= 0) {
            const BITMAPINFOHEADER* dib = m_pictures[item.picture].dib;
            // A picture without a bitmap holds a place of 32 by 32 pixels, scaled like a loaded
            // one: 48 by 48 at page zoom 150.
            size.cx = (dib ? dib->biWidth : 32) * m_pageZoom / 100;
            size.cy = (dib ? DibHeight(dib) : 32) * m_pageZoom / 100;
            space = 4;
        } else {
            HFONT font = PageFont(item.heading, m_textZoom, m_pageZoom, false);
            HGDIOBJ old = SelectObject(dc, font);
            GetTextExtentPoint32(dc, item.text.c_str(), static_cast<int>(item.text.size()), &size);
            SIZE blank{};
            GetTextExtentPoint32(dc, " ", 1, &blank);
            space = blank.cx;
            SelectObject(dc, old);
            DeleteObject(font);
        }
        // An item at the left margin is not wrapped, so one wider than the page gets a line to
        // itself and runs past the right edge.
        if (x > margin && x + size.cx > right) {
            y += lineHeight;
            x = margin;
            lineHeight = 0;
        }
        m_boxes.push_back({{x, y, x + size.cx, y + size.cy}, static_cast<int>(i)});
        x += size.cx + space;
        lineHeight = std::max(lineHeight, static_cast<int>(size.cy));
    }
    m_contentHeight = y + lineHeight + margin;
    return m_contentHeight;
}

void CPageDocument::Draw(HDC dc, const RECT& area) const
{
    HBRUSH white = CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
    FillRect(dc, &area, white);
    DeleteObject(white);
    SetBkMode(dc, TRANSPARENT);
    // Added to a page coordinate this gives the device coordinate: with area.top 0 and a scroll
    // position of 100, a box at 130 is drawn at 30.
    const int top = area.top - m_scrollY;
    const int margin = kPageMargin * m_pageZoom / 100;
    if (!m_title.empty()) {
        HFONT font = PageFont(1, m_textZoom, m_pageZoom, false);
        HGDIOBJ old = SelectObject(dc, font);
        SetTextColor(dc, kPageTextColor);
        TextOut(dc, area.left + margin, top + margin, m_title.c_str(), static_cast<int>(m_title.size()));
        SelectObject(dc, old);
        DeleteObject(font);
    }
    // The ends are stored in the order of the drag, so they are sorted here. With nothing selected
    // both are -1, and the test first >= 0 fails for each box.
    const int first = std::min(m_selectFirst, m_selectLast), last = std::max(m_selectFirst, m_selectLast);
    HBRUSH selection = CreateSolidBrush(kPageSelectionColor);
    for (const Box& box : m_boxes) {
        RECT rect = box.rect;
        OffsetRect(&rect, area.left, top);
        if (rect.bottom < area.top || rect.top > area.bottom)
            continue;
        const Item& item = m_items[box.item];
        const bool selected = first >= 0 && box.item >= first && box.item <= last;
        if (item.picture >= 0) {
            const BITMAPINFOHEADER* dib = m_pictures[item.picture].dib;
            if (dib)
                StretchDIBits(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0,
                              dib->biWidth, DibHeight(dib), DibBits(dib), reinterpret_cast<const BITMAPINFO*>(dib),
                              DIB_RGB_COLORS, SRCCOPY);
            // A picture covers its whole box, so its selection shows as a frame two pixels
            // outside.
            if (selected) {
                RECT frame = rect;
                InflateRect(&frame, 2, 2);
                FrameRect(dc, &frame, selection);
            }
            continue;
        }
        if (selected)
            FillRect(dc, &rect, selection);
        HFONT font = PageFont(item.heading, m_textZoom, m_pageZoom, item.link >= 0);
        HGDIOBJ old = SelectObject(dc, font);
        SetTextColor(dc, selected ? RGB(0xFF, 0xFF, 0xFF) : item.link >= 0 ? kPageLinkColor : kPageTextColor);
        TextOut(dc, rect.left, rect.top, item.text.c_str(), static_cast<int>(item.text.size()));
        SelectObject(dc, old);
        DeleteObject(font);
    }
    DeleteObject(selection);
}

// The boxes' tops never decrease from one to the next, so the first box below the point ends the
// search. A point above the first box gives -1, and so does a page without boxes.
int CPageDocument::ItemAt(POINT viewPoint) const
{
    const POINT point{viewPoint.x, viewPoint.y + m_scrollY};
    int found = -1;
    for (const Box& box : m_boxes) {
        if (box.rect.top > point.y)
            break;
        if (point.y < box.rect.bottom && point.x < box.rect.left && found >= 0 &&
            m_boxes[static_cast<size_t>(found)].rect.bottom <= box.rect.top)
            break; // left of the line's first word: the word before it
        found = static_cast<int>(&box - m_boxes.data());
        if (PtInRect(&box.rect, point))
            break;
    }
    return found < 0 ? -1 : m_boxes[static_cast<size_t>(found)].item;
}

// An invalid first clears the selection; an invalid last shrinks it to the first item. last may be
// smaller than first, as in a drag backwards, and readers sort the two.
void CPageDocument::Select(int first, int last)
{
    const int count = static_cast<int>(m_items.size());
    m_selectFirst = first >= 0 && first < count ? first : -1;
    m_selectLast = m_selectFirst >= 0 && last >= 0 && last < count ? last : m_selectFirst;
}

// The separator depends on the block of the word added before: "a" and "b" in block 0 and "c" in
// block 1 give "a b", a line break and "c". Pictures are passed over and do not change that block.
std::string CPageDocument::SelectionText() const
{
    if (m_selectFirst < 0)
        return {};
    const int first = std::min(m_selectFirst, m_selectLast), last = std::max(m_selectFirst, m_selectLast);
    std::string text;
    int block = -1;
    for (int i = first; i <= last; ++i) {
        const Item& item = m_items[static_cast<size_t>(i)];
        if (item.picture >= 0)
            continue;
        if (!text.empty())
            text += item.block != block ? "\n" : " ";
        text += item.text;
        block = item.block;
    }
    return text;
}

// The picture index of a word is -1, so a single selected word needs no test of its own.
int CPageDocument::SelectedPicture() const
{
    if (m_selectFirst < 0 || m_selectFirst != m_selectLast)
        return -1;
    return m_items[static_cast<size_t>(m_selectFirst)].picture;
}

// Holds a reference, so the item index keeps its meaning after the view has moved to another page.
// item may be -1 for a spot without an item; PictureAddress checks the range.
CPageElement::CPageElement(CPageDocument* document, int item) : m_document(document), m_item(item)
{
    m_document->AddRef();
}

CPageElement::~CPageElement() { m_document->Release(); }

HRESULT CPageElement::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IPageElement)
        return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
}

ULONG CPageElement::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

std::string CPageElement::PictureAddress() const
{
    const auto& items = m_document->Items();
    if (m_item < 0 || m_item >= static_cast<int>(items.size()) || items[static_cast<size_t>(m_item)].picture < 0)
        return {};
    return m_document->Pictures()[static_cast<size_t>(items[static_cast<size_t>(m_item)].picture)].address;
}

bool IsSameService(const std::string& a, const std::string& b)
{
    const std::string first = SchemeHostPort(a);
    return !first.empty() && first == SchemeHostPort(b);
}

std::string ResolvePageAddress(const std::string& base, const std::string& reference)
{
    if (reference.empty())
        return {};
    xmlChar* built = xmlBuildURI(reinterpret_cast<const xmlChar*>(reference.c_str()),
                                 reinterpret_cast<const xmlChar*>(base.c_str()));
    std::string address = built ? reinterpret_cast<const char*>(built) : "";
    xmlFree(built);
    if (strncasecmp(address.c_str(), "http://", 7) != 0 && strncasecmp(address.c_str(), "https://", 8) != 0)
        return {};
    return address;
}
