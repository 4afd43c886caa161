// The entities themselves: hit tests at the edges, line breaks by kind, and
// a link's colours and events travelling up to the laid-out root.
#include "FixedWidthTarget.h"

#include "gui/render/EntityBuilder.h"
#include "gui/render/HyperLink.h"
#include "gui/render/MarkupTextDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tev::test::FixedWidthTarget;

namespace {

TEST(Entities, TextHitsInsideItsLeftAndTopEdgesOnly)
{
    auto target = std::make_shared<FixedWidthTarget>();
    SimpleString word("abcd");
    word.SetStyle(TextStyle{});
    // The hit test needs the size found here: four characters make 4 units of width, and the
    // default style is 16 high.
    word.Measure(target);
    word.SetPositionXY(10, 20);
    // From (10, 20) the word covers x 10 to 13 and y 20 to 35. The points at x 14 and y 36 are the
    // first ones outside, so the right and bottom edges do not belong to it.
    const std::pair<POINT, bool> points[] = {
        {{10, 20}, true}, {{13, 35}, true}, {{14, 20}, false}, {{10, 36}, false}, {{9, 25}, false}};
    for (const auto& [point, hit] : points)
        EXPECT_EQ(word.HitTest(point), hit) << point.x << "," << point.y;
    EXPECT_EQ(SimpleString().Measure(target).right, 0) << "never given a text";
    FormattingEntity empty;
    EXPECT_EQ(empty.Measure(target).right, 0);
    EXPECT_EQ(empty.Measure(target).bottom, 0);
    EXPECT_FALSE(SpecialCharacter(SpecialCharacter::kSpace).IsLineBreak());
    EXPECT_FALSE(SpecialCharacter(SpecialCharacter::kTab).IsLineBreak());
    EXPECT_TRUE(SpecialCharacter(SpecialCharacter::kLineBreak).IsLineBreak());
    // An index without a child reads as null, and setting a child there is refused rather than
    // appending it.
    EXPECT_EQ(empty.GetChildAt(0), nullptr);
    EXPECT_FALSE(empty.SetChildAt(std::make_shared<SimpleString>(), 0));
}

// Both kinds of event go into one list, so a comparison checks their order as well as their
// contents.
struct Recorder : IGraphicalEntityActionEventListener {
    void OnHover(const EntityHoverEvent& e) override { events.push_back("hover " + std::to_string(e.x)); }
    void OnAction(const EntityActionEvent& e) override { events.push_back("action " + e.target); }
    std::vector<std::string> events;
};

TEST(Entities, LinkChangesColourAndReportsToTheLaidOutRoot)
{
    EntityBuilder builder(std::make_shared<XAMLLanguageMapper>(), 1);
    auto root = builder.generateEntities(
        "<textblock>see <hyperlink NavigateURL=\"http://news/1\" Content=\"more\"/></textblock>");
    auto target = std::make_shared<FixedWidthTarget>();
    RECT area{0, 0, 100, 50};
    // Layout returns a root of its own but places the same entities in its lines. The link can
    // therefore still be looked up in the source root, and it shows the effect of events sent to
    // the laid-out one.
    EntityPtr laidOut = CZQMarkupTextDocument::Layout(target, root, &area);
    ASSERT_TRUE(laidOut);
    Recorder atRoot;
    laidOut->AddListener(&atRoot);
    auto* link = dynamic_cast<HyperLink*>(root->GetChildAt(2).get());
    ASSERT_NE(link, nullptr);
    // The three letters of the first word and one space come before the link, which then covers x
    // 4 to 7.
    EXPECT_EQ(link->GetPosition().x, 4);
    const auto colour = [&] { return link->GetStyle().color; };

    EXPECT_TRUE(laidOut->OnMouse({5, 3, EntityMouseEvent::kMove}));
    EXPECT_EQ(colour(), HyperLink::kHoverColor);
    EXPECT_TRUE(laidOut->OnMouse({6, 3, EntityMouseEvent::kClick}));
    EXPECT_EQ(colour(), HyperLink::kClickColor);
    // At x 50 the pointer is off the link, which takes back its normal blue but still reports the
    // event as handled. Leaving adds nothing to the recorder's list.
    EXPECT_TRUE(laidOut->OnMouse({50, 3, EntityMouseEvent::kMove})) << "a link answers every event";
    EXPECT_EQ(colour(), (ColorRGB{0, 0, 255}));
    EXPECT_EQ(atRoot.events, (std::vector<std::string>{"hover 5", "action http://news/1"}));
    // A plain word, by contrast, handles no mouse move here.
    EXPECT_FALSE(root->GetChildAt(0)->OnMouse({50, 3, EntityMouseEvent::kMove}));
}

} // namespace
