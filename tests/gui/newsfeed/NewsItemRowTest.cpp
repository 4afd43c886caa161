// The news centre's rows: the markup they hand the engine, hostile feed
// texts kept from the markup, and rows drawn on a real device context.
#include "GdiCanvas.h"

#include "gui/newsfeed/NewsItemRow.h"

#include <gtest/gtest.h>

#include <string>

using tev::test::GdiCanvas;

namespace {

// The defaults give an unread item with no markup body, so a case spells out only what differs.
// With no body, the builder shows the plain text instead.
CZQ_NewsFeedItem Item(const std::string& title, const std::string& text, const std::string& link,
                      const std::string& markup = "", bool read = false)
{
    CZQ_NewsFeedItem item;
    item.SetTitle(title);
    item.SetText(text);
    item.SetLink(link);
    item.SetMarkup(markup);
    item.SetRead(read);
    return item;
}

} // namespace

TEST(NewsItemRowTest, AnUnreadItemWithACommandLink)
{
    // The whole string is compared, so attribute order, the blank before the inner line break and
    // the blank between text and link all count. The title sits in a block of size 16, and the
    // text and link in a nested one of size 15.
    EXPECT_EQ(BuildItemMarkupText(Item("Nuovo", "Prova", "CMD_AUTOUPDATE"), "000000", "Avanti"),
              "<textblock foreground=\"#000000\" fontsize=\"16\" fontfamily=\"Orvex Corpid\"><bold>Nuovo</bold>"
              "<linebreak /><textblock fontsize=\"15\" fontfamily=\"Orvex Corpid\"> <linebreak />Prova "
              "<hyperlink NavigateURL=\"CMD_AUTOUPDATE\" Content=\"Avanti\"/></textblock></textblock>");
    EXPECT_EQ(BuildHintMarkupText("Nessuna notizia", "1A2B3C"),
              "<textblock foreground=\"#1A2B3C\" fontsize=\"15\" fontfamily=\"Orvex Corpid\">Nessuna notizia"
              "</textblock>");
}

TEST(NewsItemRowTest, MarkupOfReadLinkedBodiedAndHostileItems)
{
    // These pieces fit the items that show their plain text. The title goes between head and body,
    // and tail closes both blocks. Bold is left out of head because the read item must not have
    // it. An item with an accepted markup body is spelled out in full, since there foreground
    // comes last and no blank precedes the inner line break.
    const std::string head = "<textblock foreground=\"#FF0000\" fontsize=\"16\" fontfamily=\"Orvex Corpid\">";
    const std::string body = "<linebreak /><textblock fontsize=\"15\" fontfamily=\"Orvex Corpid\"> <linebreak />";
    const std::string tail = "</textblock></textblock>";
    const struct {
        const char* what;
        CZQ_NewsFeedItem item;
        std::string markup;
    } cases[] = {
        {"read: no bold", Item("Letto", "Testo", "", "", true), head + "Letto" + body + "Testo" + tail},
        {"no link: no hyperlink", Item("T", "x & y", ""), head + "<bold>T</bold>" + body + "x & y" + tail},
        {"a body shows, with no hyperlink",
         Item("T", "ignored", "https://x.example/", "<bold>Sconto</bold> & <italic>20%</italic>"),
         "<textblock fontsize=\"16\" fontfamily=\"Orvex Corpid\" foreground=\"#FF0000\"><bold>T</bold><linebreak />"
         "<textblock fontsize=\"15\" fontfamily=\"Orvex Corpid\"><linebreak /><bold>Sconto</bold> & "
         "<italic>20%</italic>" +
             tail},
        {"a title with markup shows as text", Item("<b>1 < 2</b>", "a<hyperlink/>", ""),
         head + "<bold>\u2039b>1 \u2039 2\u2039/b></bold>" + body + "a\u2039hyperlink/>" + tail},
        {"a forged link in a body: the text instead",
         Item("T", "Testo", "", "Vai <hyperlink NavigateURL=\"https://evil.example/\" Content=\"qui\"/>"),
         head + "<bold>T</bold>" + body + "Testo" + tail},
        {"a body that is no markup: the text instead", Item("T", "Testo", "", "1 < 2"),
         head + "<bold>T</bold>" + body + "Testo" + tail},
        {"quotes and brackets of a link are encoded", Item("T", "", "https://x.example/\"a b\"<c>"),
         head + "<bold>T</bold>" + body +
             " <hyperlink NavigateURL=\"https://x.example/%22a%20b%22%3Cc%3E\" Content=\"Link\"/>" + tail},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildItemMarkupText(c.item, "FF0000", "Li\"<nk>"), c.markup) << c.what;
    // A COLORREF keeps red in its lowest byte, while markup wants red first, so the bytes swap
    // ends: 0x563412 has red 12, green 34 and blue 56 and becomes 123456.
    for (const auto& [bgr, rgb] : {std::pair{COLORREF(255), "FF0000"}, std::pair{COLORREF(0xFF0000), "0000FF"},
                                   std::pair{COLORREF(0x00FF00), "00FF00"}, std::pair{COLORREF(0x563412), "123456"}})
        EXPECT_EQ(NewsMarkupColor(bgr), rgb) << bgr;
    // Without a view the colour falls back to black. The cast names the overload that takes a
    // view.
    EXPECT_EQ(NewsMarkupColor(static_cast<const CZQ_ZQTLCView*>(nullptr)), "000000");
}

TEST(NewsItemRowTest, RowsDrawTheirTextInsideTheMarginsAndKeepItUntilTheStateChanges)
{
    NewsFeedControlSettings settings;
    settings.noNewsHint = "Nessuna notizia";
    GdiCanvas canvas(400, 80);
    const RECT rect{0, 0, 400, 80};
    // The row works through a pointer to this item and sees later changes to it, so the item is
    // declared first and outlives the row.
    CZQ_NewsFeedItem item = Item("Nuovo aggiornamento", "Prova il programma", "CMD_AUTOUPDATE");
    CZQ_NFC_ZQTLCViewItem row;
    row.SetItem(&item);
    // A null device context is refused, and the refusal leaves the row able to draw in the next
    // call.
    EXPECT_FALSE(DrawNewsRow(&row, nullptr, rect, settings, "000000", nullptr));
    ASSERT_TRUE(DrawNewsRow(&row, canvas.dc, rect, settings, "000000", nullptr));
    EXPECT_TRUE(row.GetState() & NEWS_ROW_RENDERED);
    // The text rectangle starts exactly at the margins, but the ink is only bounded by them,
    // because a glyph may begin a little inside its cell.
    const RECT text = row.GetTextRect();
    EXPECT_EQ(text.left, kNewsRowMarginLeft);
    EXPECT_EQ(text.top, kNewsRowMarginTop);
    const RECT ink = canvas.InkBox();
    EXPECT_GE(ink.left, kNewsRowMarginLeft);
    EXPECT_GE(ink.top, kNewsRowMarginTop);
    // This count of the bold title's ink is the yardstick for both redraws below.
    const int unread = canvas.Ink();
    EXPECT_GT(unread, 0);

    // The kept text draws again as it was, even after the item was read...
    const EntityPtr kept = row.GetRenderedText();
    // Holding the old entity in kept also keeps it alive, so a new one cannot reuse its address
    // and the later pointer comparison means something.
    item.SetRead(true);
    // Without clearing, the new ink would lie over the old and the counts would say nothing about
    // this draw.
    canvas.Clear();
    ASSERT_TRUE(DrawNewsRow(&row, canvas.dc, rect, settings, "000000", nullptr));
    EXPECT_EQ(row.GetRenderedText(), kept);
    EXPECT_EQ(canvas.Ink(), unread);
    // ...until it is dropped: the title loses its bold face.
    row.InvalidateRenderedText();
    canvas.Clear();
    ASSERT_TRUE(DrawNewsRow(&row, canvas.dc, rect, settings, "000000", nullptr));
    EXPECT_NE(row.GetRenderedText(), kept);
    // Regular strokes cover fewer pixels than bold ones, so less ink shows that the markup was
    // built anew from the item, which is now read.
    EXPECT_LT(canvas.Ink(), unread);

    // A hostile title still gives a row; the hint row shows the hint.
    CZQ_NewsFeedItem hostile = Item("<textblock>", "", "");
    // Put into the markup as it stands, this title would open a block that nothing closes, and the
    // parser rejects unbalanced elements.
    CZQ_NFC_ZQTLCViewItem hostileRow;
    hostileRow.SetItem(&hostile);
    canvas.Clear();
    EXPECT_TRUE(DrawNewsRow(&hostileRow, canvas.dc, rect, settings, "000000", nullptr));
    EXPECT_GT(canvas.Ink(), 0);
    // A hint row needs no item; its text comes from the settings.
    CZQ_NFC_ZQTLCViewItem hint(NEWS_ROW_HINT);
    EXPECT_FALSE(hint.IsItemRow());
    canvas.Clear();
    EXPECT_TRUE(DrawNewsRow(&hint, canvas.dc, rect, settings, "0000FF", nullptr));
    int blue = 0, other = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 400; ++x) {
            // Smoothed glyph edges blend with the white ground, so a pixel counts as blue only
            // when blue leads both other channels by more than 64. An edge of (128, 128, 255)
            // leads by 127 and counts, while (200, 200, 255) leads by 55 and goes to other.
            const COLORREF c = canvas.At(x, y);
            if (c != GdiCanvas::kWhite)
                ++(GetBValue(c) > GetRValue(c) + 64 && GetBValue(c) > GetGValue(c) + 64 ? blue : other);
        }
    EXPECT_GT(blue, other) << "the hint in the view's colour";
    // A row built without a kind is an item row, so unlike the hint it has nothing to show until
    // it gets an item.
    CZQ_NFC_ZQTLCViewItem empty;
    EXPECT_FALSE(DrawNewsRow(&empty, canvas.dc, rect, settings, "000000", nullptr)) << "an item row without item";
}
