// Markup into entities: words and spaces in reading order, the styles the
// elements and attributes give, links, skipped unknown elements, the root's
// alignment, and the failures with their texts.
#include "gui/render/DefaultException.h"
#include "gui/render/EntityBuilder.h"
#include "gui/render/HyperLink.h"
#include "gui/render/SimpleFormatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each call uses a new builder, because a builder carries its root style over into the next markup
// and cases would otherwise affect each other.
std::shared_ptr<FormattingEntity> Build(const std::string& markup)
{
    EntityBuilder builder(std::make_shared<XAMLLanguageMapper>(), DEFAULT_CHARSET);
    return builder.generateEntities(markup);
}

// "word", "_" for a space, "|" for a line break, "[text>target]" for a link.
std::string Describe(const EntityPtr& root)
{
    std::string out;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        // The pointer casts try the special kinds first, and whatever is left must be a plain
        // string. The reference cast in the last branch throws on any other kind, so an unexpected
        // entity fails the test instead of being skipped.
        EntityPtr e = root->GetChildAt(i);
        if (!out.empty())
            out += ' ';
        if (auto* link = dynamic_cast<HyperLink*>(e.get()))
            out += "[" + link->GetText() + ">" + link->GetNavigateURL() + "]";
        else if (auto* special = dynamic_cast<SpecialCharacter*>(e.get()))
            out += special->IsLineBreak() ? "|" : "_";
        else
            out += "'" + dynamic_cast<SimpleString&>(*e).GetText() + "'";
    }
    return out;
}

// Links can be read here too, since they are strings as well. An entity that is no string makes
// the cast throw.
TextStyle StyleAt(const EntityPtr& root, int index)
{
    return dynamic_cast<SimpleString&>(*root->GetChildAt(index)).GetStyle();
}

TEST(EntityBuilder, TextBecomesWordsSpacesBreaksAndLinksInReadingOrder)
{
    struct Case {
        const char* markup;
        const char* entities;
    };
    // Every blank becomes an entity, so two in a row have an empty word between them, and a nested
    // block also puts an empty word before its content. A line feed stays as a blank in the lone
    // word of the third case but vanishes from the word in the fourth. Character references stay
    // as written. A declaration or comment ahead of the root leaves the result empty.
    const Case cases[] = {
        {"<textblock>one two</textblock>", "'one' _ 'two'"},
        {"<textblock>one  two </textblock>", "'one' _ '' _ 'two' _"},
        {"<textblock>solo\nline\tx</textblock>", "'solo linex'"},
        {"<textblock>a wo\nrd</textblock>", "'a' _ 'word'"},
        {"<textblock>A &amp; B</textblock>", "'A' _ '&amp;' _ 'B'"},
        {"<textblock>x & y</textblock>", "'x' _ '&' _ 'y'"},
        {"<textblock>1&lt;2</textblock>", "'1&lt;2'"},
        {"<textblock>a<linebreak/>b<LineBreak/></textblock>", "'a' | 'b' |"},
        {"<textblock>go <hyperlink NavigateURL=\"http://x/\" Content=\"here\">now</hyperlink></textblock>",
         "'go' _ [here>http://x/] 'now'"},
        {"<textblock><unknown>in</unknown><!--c--><![CDATA[hidden]]></textblock>", "'in'"},
        {"<textblock>a<textblock>b</textblock></textblock>", "'a' '' 'b'"},
        {"<?xml version=\"1.0\"?><textblock>lost</textblock>", ""},
        {"<!--c--><textblock>lost</textblock>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(Build(c.markup)), c.entities) << c.markup;
}

TEST(EntityBuilder, ElementsAndAttributesSetTheStyleOfTheirContentOnly)
{
    auto root = Build(
        "<textblock fontfamily=\"Serif\" fontsize=\"20px\" foreground=\"#FF8000\">"
        "<bold>b</bold><italic>i</italic>"
        "<textblock fontweight=\"bold\" fontsize=\"x\" foreground=\"Green\">n</textblock>"
        "<hyperlink NavigateURL=\"u\" Content=\"c\"/>p</textblock>");
    // The six children are b, i, the empty word from the nested block, n, the link and p. That is
    // why the indices below skip 2.
    ASSERT_EQ(root->GetChildCount(), 6);
    const TextStyle b = StyleAt(root, 0), i = StyleAt(root, 1), n = StyleAt(root, 3), link = StyleAt(root, 4),
                    plain = StyleAt(root, 5);
    EXPECT_EQ(b.faceName, "Serif");
    // Reading stops at the first character that is no digit, so 20px gives 20.
    EXPECT_EQ(b.height, 20);
    EXPECT_EQ(b.color, (ColorRGB{255, 128, 0}));
    EXPECT_EQ(b.weight, 700);
    EXPECT_EQ(i.weight, 400) << "a sibling's change does not carry over";
    EXPECT_EQ(i.italic, 1);
    EXPECT_EQ(n.weight, 700);
    EXPECT_EQ(n.height, 0) << "a size without digits";
    EXPECT_EQ(n.color, (ColorRGB{0, 255, 0}));
    // The link's own blue and underline win over the orange it would inherit from the outer block.
    EXPECT_EQ(link.color, (ColorRGB{0, 0, 255}));
    EXPECT_EQ(link.underline, 1);
    // Comparing the whole style of the last word shows that no sibling before it, neither bold,
    // italic, nested block nor link, left a trace in any field.
    EXPECT_EQ(plain, (TextStyle{20, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 5, 0, "Serif", {255, 128, 0}}));
    // Capitalised names make entities but their attributes are not read.
    auto capitals = Build("<textblock><TextBlock fontsize=\"40\">t</TextBlock><HyperLink Content=\"c\"/></textblock>");
    // The second element is recognised as a link but has neither text nor target, as its Content
    // is ignored. In the same way the size stays at the default 16 instead of 40, and the link is
    // black rather than blue.
    EXPECT_EQ(Describe(capitals), "'' 't' [>]");
    EXPECT_EQ(StyleAt(capitals, 1).height, 16);
    EXPECT_EQ(StyleAt(capitals, 2).color, (ColorRGB{0, 0, 0}));
}

TEST(EntityBuilder, ColoursSizesAndAlignments)
{
    // Names match in any letter case, and so do hex digits. An unknown name, or a hash followed by
    // four digits instead of six, gives black.
    const std::pair<const char*, ColorRGB> colours[] = {
        {"#FF0000", {255, 0, 0}}, {"RED", {255, 0, 0}}, {"blue", {0, 0, 255}},    {"#F00F", {0, 0, 0}},
        {"darkred", {0, 0, 0}},   {"", {0, 0, 0}},      {"#0a0B0c", {10, 11, 12}}};
    for (const auto& [text, colour] : colours)
        EXPECT_EQ(XAMLLanguageMapper::ParseColor(text), colour) << text;
    // Leading blanks are skipped, the sign is kept and reading ends at the first letter. The
    // second argument switches to hexadecimal, so ff gives 255.
    EXPECT_EQ(XAMLLanguageMapper::ParseNumber("  -12abc", false), -12);
    EXPECT_EQ(XAMLLanguageMapper::ParseNumber("ff", true), 255);
    // This number does not fit a 32-bit integer; the result is the upper bound of 1000 and not a
    // wrapped value.
    EXPECT_EQ(StyleAt(Build("<textblock fontsize=\"99999999999\">x</textblock>"), 0).height, 1000)
        << "sizes are bounded";

    // An unknown value gives 0, the same as none at all. In the last case the nested block asks
    // for right, but only the root's own attribute sets the formatter.
    const std::pair<const char*, int> alignments[] = {
        {"<textblock textalignment=\"center\">x</textblock>", 1},
        {"<textblock textalignment=\"right\">x</textblock>", 2},
        {"<textblock textalignment=\"justify\">x</textblock>", 0},
        {"<textblock>x<textblock textalignment=\"right\">y</textblock></textblock>", 0}};
    for (const auto& [markup, alignment] : alignments)
        EXPECT_EQ(Build(markup)->GetFormatter()->GetHorizontalAlignment(), alignment) << markup;
}

TEST(EntityBuilder, TheRootStyleCarriesIntoTheNextTextOfOneBuilder)
{
    // One builder is shared on purpose here, since Build would make a new one for each markup. The
    // second text names no size and still gets 30 from the first.
    EntityBuilder builder(std::make_shared<XAMLLanguageMapper>(), 0);
    (void)builder.generateEntities("<textblock fontsize=\"30\">a</textblock>");
    auto second = builder.generateEntities("<textblock>b</textblock>");
    EXPECT_EQ(StyleAt(second, 0).height, 30);
    EXPECT_EQ(StyleAt(second, 0).charSet, 0);
}

TEST(EntityBuilder, FailuresThrowWithTheirTexts)
{
    // The failure line is reached only if the constructor returns. An exception of another type
    // would pass the handler and fail the test in the framework.
    try {
        EntityBuilder builder(nullptr, 1);
        ADD_FAILURE() << "a null mapper was taken";
    } catch (const DefaultException& e) {
        EXPECT_EQ(e.GetMessage(), "EntityBuilder::EntityBuilder(): ILanguageMapper not instantiated.\n");
    }
    // The first markup leaves bold open when its block ends; the second has another element after
    // the root is closed.
    for (const std::string markup : {"<textblock><bold>x</textblock>", "<textblock>a</textblock><b/>"}) {
        try {
            (void)Build(markup);
            ADD_FAILURE() << markup;
        } catch (const DefaultException& e) {
            // Searching backwards from position 0 can match only at the start, so the result is 0
            // or npos. Only this prefix is fixed; what follows it is left open and printed on
            // failure.
            EXPECT_EQ(e.GetMessage().rfind("EntityBuilder::generateEntities()\nXMLReader::XMLReader () failed", 0), 0u)
                << e.GetMessage();
        }
    }
    // One byte more than the limit is the shortest length beyond it. Only the exception's type is
    // checked here.
    EXPECT_THROW((void)Build(std::string(EntityBuilder::kMaxMarkupBytes + 1, ' ')), DefaultException);
}

} // namespace
