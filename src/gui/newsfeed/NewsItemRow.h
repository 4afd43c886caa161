// The rows of the news centre's list: one news item, or the hint that there
// is no news, as formatted text of the markup engine, kept until the item's
// state changes and drawn with fixed margins inside the row.
#pragma once

#include "gui/composite/TreeListViewItem.h"
#include "gui/newsfeed/NewsFeedItems.h"
#include "gui/render/GraphicalEntity.h"

#include <string>

class CZQ_ZQTLCView;

// Row kinds.
constexpr int32_t NEWS_ROW_ITEM = 1, NEWS_ROW_HINT = 2;
// Row state: the rendered text is valid.
constexpr uint32_t NEWS_ROW_RENDERED = 0x2;
// The margins of the text inside its row.
constexpr int kNewsRowMarginLeft = 12, kNewsRowMarginTop = 8;

class CZQ_NFC_ZQTLCViewItem : public CZQ_ZQTLCViewItem {
public:
    explicit CZQ_NFC_ZQTLCViewItem(int32_t kind = NEWS_ROW_ITEM) : m_kind(kind) {}

    void SetItem(INewsFeedItem* item) { m_item = item; }
    INewsFeedItem* GetItem() const { return m_item; }
    void SetRenderedText(const EntityPtr& text);
    EntityPtr GetRenderedText() const { return m_rendered; }
    void InvalidateRenderedText() { m_state &= ~NEWS_ROW_RENDERED; }
    uint32_t GetState() const { return m_state; }
    void SetTextRect(const RECT& rect) { m_textRect = rect; }
    RECT GetTextRect() const { return m_textRect; }
    bool IsItemRow() const { return (m_kind & 1) != 0; }

private:
    uint32_t m_state = 0;
    int32_t m_kind;
    EntityPtr m_rendered;
    RECT m_textRect{};
    INewsFeedItem* m_item = nullptr; // not owned; null for the hint row
};

// A colour of the system's blue-green-red order as "RRGGBB".
std::string NewsMarkupColor(COLORREF color);
// The list view's text colour in that form; black without a view.
std::string NewsMarkupColor(const CZQ_ZQTLCView* view);

// The markup of an item row, and of the hint row. A "<" in the feed's texts
// shows as "‹" (the markup cannot carry it), quotes and angle brackets
// of a link are percent-encoded, and a markup body that uses any element
// but the engine's text elements is not taken (the text is shown instead).
std::string BuildItemMarkupText(const INewsFeedItem& item, const std::string& color, const std::string& linkCaption);
std::string BuildHintMarkupText(const std::string& hint, const std::string& color);
// True when the body uses only textblock, bold, italic and linebreak.
bool IsPlainNewsMarkup(const std::string& body);

// The markup parsed and laid out for the rectangle; null when it does not parse.
EntityPtr LayOutNewsMarkup(const std::string& markup, const RenderTargetPtr& target, const RECT& rect);

// Draws the row into the rectangle (its text with the margins), building
// its markup when the rendered text is not valid; the listener hears the
// hyperlinks. False without a row or device context, or when the markup
// does not parse (the caller drops the row).
bool DrawNewsRow(CZQ_NFC_ZQTLCViewItem* row, HDC dc, const RECT& rect, const NewsFeedControlSettings& settings,
                 const std::string& color, IGraphicalEntityActionEventListener* listener);
