/*
 * Writes the markup for a news item or for the hint, has the engine parse and lay it out, and
 * keeps the result in the row so that later paints only draw it. DrawNewsRow drives this: it
 * reuses the row's rendered text while NEWS_ROW_RENDERED is set, and otherwise picks the markup
 * builder, calls LayOutNewsMarkup and stores the outcome. The feed's strings enter the markup
 * through the small helpers at the top, each suited to the place where its text lands. Ampersands
 * pass through them untouched because EntityBuilder escapes them later.
 */
#include "gui/newsfeed/NewsItemRow.h"

#include "gui/composite/TreeListView.h"
#include "gui/render/DefaultException.h"
#include "gui/render/EntityBuilder.h"
#include "gui/render/FormattingEntity.h"
#include "gui/render/GDIRenderTarget.h"
#include "platform/xml/XmlDocument.h"

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kNewsFont = "Orvex Corpid";

// A text as the markup shows it. The markup has no way to write "<" as
// text (an ampersand always stands for itself, character data is not
// shown), so a "<" of the feed shows as the single angle quotation mark.
std::string MarkupText(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '<' ? std::string("\u2039") : std::string(1, c);
    return out;
}

// An attribute value cannot hold quotes or markup: a link gets them
// percent-encoded, a caption loses them.
std::string MarkupLink(const std::string& link)
{
    std::string out;
    // The byte is unsigned so that those above 0x7F compare greater than the blank and are copied
    // as they are. A percent sign is copied too, which keeps a link that is already encoded
    // intact: a b%20c becomes a%20b%20c.
    for (unsigned char c : link) {
        if (c <= ' ' || c == '"' || c == '<' || c == '>' || c == 0x7F) {
            // Room for the percent sign, two hex digits and the terminating zero.
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string MarkupCaption(const std::string& caption)
{
    std::string out;
    for (char c : caption)
        if (c != '"' && c != '<' && c != '>')
            out += c;
    return out;
}

// Checks the whole subtree by recursion and stops at the first node of another kind, so a
// hyperlink nested inside a bold is found as well. Only element names are compared, not
// attributes.
bool OnlyTextElements(const xmldom::Node& node)
{
    for (xmldom::Node n = node.FirstChild(); !n.IsEmpty(); n = n.NextSibling()) {
        const std::string name = n.Name();
        if (name == "#text")
            continue;
        if (name != "textblock" && name != "bold" && name != "italic" && name != "linebreak")
            return false;
        if (!OnlyTextElements(n))
            return false;
    }
    return true;
}

} // namespace

// Setting the flag belongs to storing the text: InvalidateRenderedText clears only the flag and
// leaves the old entity in place, so the pointer alone does not tell whether the text is current.
void CZQ_NFC_ZQTLCViewItem::SetRenderedText(const EntityPtr& text)
{
    m_rendered = text;
    m_state |= NEWS_ROW_RENDERED;
}

std::string NewsMarkupColor(COLORREF color)
{
    // Swaps the red and blue bytes and drops the top one. RGB(255, 128, 0) is stored as 0x0080FF
    // and comes out as FF8000.
    const unsigned rgb = (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

std::string NewsMarkupColor(const CZQ_ZQTLCView* view) { return NewsMarkupColor(view ? view->GetColor(1) : 0); }

bool IsPlainNewsMarkup(const std::string& body)
{
    xmldom::Document document;
    // The markup takes every ampersand as a character.
    std::string text;
    for (char c : body)
        text += c == '&' ? std::string("&amp;") : std::string(1, c);
    // The body comes after the root's start: its first node is the root.
    return document.LoadXml("<textblock>" + text + "</textblock>") && OnlyTextElements(document.FirstChild());
}

std::string BuildItemMarkupText(const INewsFeedItem& item, const std::string& color, const std::string& linkCaption)
{
    // Unread items get a bold title, so a row rendered before its item was read has to be
    // invalidated for the change to show.
    const bool bold = !item.IsRead();
    const std::string open = bold ? "<bold>" : "", close = bold ? "</bold>" : "";
    const std::string title = MarkupText(item.GetTitle());
    const std::string body = item.GetMarkup();
    // The body goes into the markup unescaped, so this test must come first. It treats ampersands
    // as generateEntities does, which makes both parse the same text. This form adds no hyperlink,
    // even when the item has a link.
    if (!body.empty() && IsPlainNewsMarkup(body))
        return "<textblock fontsize=\"16\" fontfamily=\"" + std::string(kNewsFont) + "\" foreground=\"#" + color +
               "\">" + open + title + close + "<linebreak /><textblock fontsize=\"15\" fontfamily=\"" + kNewsFont +
               "\"><linebreak />" + body + "</textblock></textblock>";
    std::string markup = "<textblock foreground=\"#" + color + "\" fontsize=\"16\" fontfamily=\"" + kNewsFont + "\">" +
                         open + title + close + "<linebreak /><textblock fontsize=\"15\" fontfamily=\"" + kNewsFont +
                         "\"> <linebreak />" + MarkupText(item.GetText());
    if (!item.GetLink().empty())
        markup += " <hyperlink NavigateURL=\"" + MarkupLink(item.GetLink()) + "\" Content=\"" +
                  MarkupCaption(linkCaption) + "\"/>";
    return markup + "</textblock></textblock>";
}

std::string BuildHintMarkupText(const std::string& hint, const std::string& color)
{
    return "<textblock foreground=\"#" + color + "\" fontsize=\"15\" fontfamily=\"" + kNewsFont + "\">" +
           MarkupText(hint) + "</textblock>";
}

EntityPtr LayOutNewsMarkup(const std::string& markup, const RenderTargetPtr& target, const RECT& rect)
{
    try {
        // The builder yields one flat list of entities. A second container then breaks that list
        // into lines for the rectangle, and this container is what gets drawn.
        EntityBuilder builder(std::make_shared<XAMLLanguageMapper>(), 1);
        const std::shared_ptr<FormattingEntity> parsed = builder.generateEntities(markup);
        auto laidOut = std::make_shared<FormattingEntity>();
        laidOut->Format(parsed, target, &rect);
        return laidOut;
    } catch (const DefaultException&) {
        return nullptr;
    }
}

bool DrawNewsRow(CZQ_NFC_ZQTLCViewItem* row, HDC dc, const RECT& rect, const NewsFeedControlSettings& settings,
                 const std::string& color, IGraphicalEntityActionEventListener* listener)
{
    if (!row || !dc)
        return false;
    // The margins apply at the left and top only: a row at (0, 100, 300, 160) gives the text (12,
    // 108, 300, 160).
    const RECT text{rect.left + kNewsRowMarginLeft, rect.top + kNewsRowMarginTop, rect.right, rect.bottom};
    const RenderTargetPtr target = std::make_shared<GDIRenderTarget>(dc);
    // A valid cached text is drawn as it was built, so a new colour, caption or row width takes
    // effect only after InvalidateRenderedText.
    EntityPtr rendered = (row->GetState() & NEWS_ROW_RENDERED) ? row->GetRenderedText() : nullptr;
    if (!rendered) {
        std::string markup;
        if (!row->IsItemRow())
            markup = BuildHintMarkupText(settings.noNewsHint, color);
        else if (row->GetItem())
            markup = BuildItemMarkupText(*row->GetItem(), color, settings.linkCaption);
        // An item row without an item leaves the markup empty and fails here like markup that does
        // not parse. Nothing is stored in either case, so the next call tries again.
        rendered = markup.empty() ? nullptr : LayOutNewsMarkup(markup, target, text);
        if (!rendered)
            return false;
        // The listener is added only when the text is newly built; doing it on each paint would
        // register it repeatedly on the same entity.
        row->SetRenderedText(rendered);
        if (listener)
            rendered->AddListener(listener);
    }
    rendered->Draw(target, text);
    row->SetTextRect(text);
    return true;
}
