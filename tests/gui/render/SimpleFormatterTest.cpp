// Line breaking, alignment and baselines with a measurer of one unit per
// character, so every position is exact.
#include "FixedWidthTarget.h"

#include "gui/render/FormattingEntity.h"
#include "gui/render/SimpleFormatter.h"
#include "gui/render/SimpleString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tev::test::FixedWidthTarget;

namespace {

// A source of entities: "|" is a line break, "_" a space, anything else a
// word; every entity in a style of the given height.
EntityPtr Source(const std::vector<std::string>& items, int height = 8)
{
    // This entity only holds the input; the lines are built in the separate owner that formats it.
    auto source = std::make_shared<FormattingEntity>();
    for (const std::string& item : items) {
        std::shared_ptr<SimpleString> e;
        if (item == "|")
            e = std::make_shared<SpecialCharacter>(SpecialCharacter::kLineBreak);
        else if (item == "_")
            e = std::make_shared<SpecialCharacter>(SpecialCharacter::kSpace);
        else
            e = std::make_shared<SimpleString>(item);
        // The height does double duty with the fixed-width target: it is the height of the text,
        // and a quarter of it is the descent.
        TextStyle style;
        style.height = height;
        e->SetStyle(style);
        source->AddChild(e);
    }
    return source;
}

// Each line as "y: text@x text@x ...".
std::vector<std::string> Lines(int alignment, const EntityPtr& source, int width)
{
    // The owner carries the formatter and with it the alignment. The area starts at (5, 5), yet
    // the expected lines start at 0, because positions are relative to the area's corner, which is
    // added only when drawing.
    auto owner = std::make_shared<FormattingEntity>(std::make_shared<SimpleFormatter>(alignment, 0));
    RECT area{5, 5, 5 + width, 100};
    owner->Format(source, std::make_shared<FixedWidthTarget>(), &area);
    std::vector<std::string> out;
    if (owner->GetChildCount() == 0)
        return out;
    // The owner's first child holds the lines, and each line holds its entities.
    EntityPtr lines = owner->GetChildAt(0);
    for (int l = 0; l < lines->GetChildCount(); ++l) {
        EntityPtr line = lines->GetChildAt(l);
        std::string text = std::to_string(line->GetPosition().y) + ":";
        for (int i = 0; i < line->GetChildCount(); ++i) {
            // A space entity prints its own blank after the separator, which is why the expected
            // lines show two blanks before its position.
            auto& e = dynamic_cast<SimpleString&>(*line->GetChildAt(i));
            text += " " + e.GetText() + "@" + std::to_string(e.GetPosition().x);
        }
        out.push_back(text);
    }
    return out;
}

using Texts = std::vector<std::string>;

TEST(SimpleFormatter, BreaksLinesWhereTheNextEntityDoesNotFit)
{
    struct Case {
        const char* name;
        Texts items;
        int width;
        Texts lines;
    };
    // At width 6, ab and the space end at 3, so the word of 8 moves to a line of its own and
    // sticks out. The space after it no longer fits and opens the third line: spaces at a break
    // are kept, not swallowed. A line break ahead of all entities adds no empty line, but the
    // second of two in a row does. Each line is 8 high, hence y 0, 8 and 16.
    const Case cases[] = {
        {"all fit", {"ab", "_", "cd"}, 10, {"0: ab@0  @2 cd@3"}},
        {"wide word alone", {"ab", "_", "wordwide", "_", "x"}, 6, {"0: ab@0  @2", "8: wordwide@0", "16:  @0 x@1"}},
        {"wide first word", {"wordwide", "x"}, 4, {"0: wordwide@0", "8: x@0"}},
        {"space starts the line", {"abc", "_", "d"}, 3, {"0: abc@0", "8:  @0 d@1"}},
        {"break before any entity", {"|", "ab"}, 10, {"0: ab@0"}},
        {"two breaks leave an empty line", {"ab", "|", "|", "cd"}, 10, {"0: ab@0", "8:", "16: cd@0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(SimpleFormatter::kLeft, Source(c.items), c.width), c.lines) << c.name;
}

TEST(SimpleFormatter, AlignsEachLineInTheAreaWidth)
{
    // The same source is formatted again and again, so every pass has to place its entities anew.
    // The word is 11 wide: centred in 20 it starts at 9 / 2, cut to 4, and on the right at 20 - 11
    // = 9.
    const EntityPtr eleven = Source({"elevenchars"});
    EXPECT_EQ(Lines(SimpleFormatter::kCenter, eleven, 20), Texts{"0: elevenchars@4"});
    EXPECT_EQ(Lines(SimpleFormatter::kRight, eleven, 20), Texts{"0: elevenchars@9"});
    EXPECT_EQ(Lines(7, eleven, 20), Texts{"0: elevenchars@0"}) << "unknown alignments place left";
    // Nothing holds the start at 0: (5 - 11) / 2 = -3, so the word overhangs both sides.
    EXPECT_EQ(Lines(SimpleFormatter::kCenter, eleven, 5), Texts{"0: elevenchars@-3"}) << "wider than the area";
    // Each line is aligned by its own width: 10 - 5 gives 5 for the first and 10 - 1 gives 9 for
    // the second. The break itself takes up no room.
    EXPECT_EQ(Lines(SimpleFormatter::kRight, Source({"ab", "_", "cd", "|", "e"}), 10),
              (Texts{"0: ab@5  @7 cd@8", "8: e@9"}));
}

TEST(SimpleFormatter, EntitiesOfALineShareTheBaselineOfTheLargestDescentSoFar)
{
    // Heights 16 (descent 4) and 8 (descent 2): the band is 16 high, the
    // baseline 4 above its bottom; the small word's top is 16 - 4 - 8 + 2.
    auto source = Source({"big"}, 16);
    // Source gives all its entities one height, so a line of mixed heights is put together from
    // two sources.
    auto small = Source({"sm", "|", "low"}, 8);
    for (int i = 0; i < small->GetChildCount(); ++i)
        source->AddChild(small->GetChildAt(i));
    auto owner = std::make_shared<FormattingEntity>();
    RECT area{0, 0, 100, 100};
    owner->Format(source, std::make_shared<FixedWidthTarget>(), &area);
    EntityPtr lines = owner->GetChildAt(0);
    ASSERT_EQ(lines->GetChildCount(), 2);
    EXPECT_EQ(lines->GetChildAt(0)->GetChildAt(0)->GetPosition().y, 0);
    EXPECT_EQ(lines->GetChildAt(0)->GetChildAt(1)->GetPosition().y, 6);
    // The second line starts 16 down; its band is 8 high, yet the descent 4
    // of the first line still holds: 16 + 8 - 4 - 8 + 2.
    EXPECT_EQ(lines->GetChildAt(1)->GetPosition().y, 16);
    // An entity's y counts from the top of the area and not from its line, so the line's 16 is
    // already in it.
    EXPECT_EQ(lines->GetChildAt(1)->GetChildAt(0)->GetPosition().y, 14);
}

TEST(SimpleFormatter, ContainersMoveToTheOwnerAndFormattingAgainReplacesTheLines)
{
    auto source = Source({"a"});
    // A container is no text and takes no place in a line; the formatter hands it to the owner,
    // behind the lines.
    auto container = std::make_shared<FormattingEntity>();
    source->AddChild(container);
    auto owner = std::make_shared<FormattingEntity>();
    RECT area{0, 0, 10, 10};
    auto target = std::make_shared<FixedWidthTarget>();
    owner->Format(source, target, &area);
    // If the second pass added to the first, the owner would have more than two children or the
    // line would hold the word twice.
    owner->Format(source, target, &area);
    ASSERT_EQ(owner->GetChildCount(), 2);
    EXPECT_EQ(owner->GetChildAt(1), container);
    EXPECT_EQ(owner->GetChildAt(0)->GetChildAt(0)->GetChildCount(), 1);
    // Drawing adds the area's corner to the positions.
    owner->Draw(target, RECT{30, 40, 0, 0});
    // The target records only real draws, not the measuring calls made while formatting, so the
    // one entry comes from this draw.
    ASSERT_EQ(target->drawn.size(), 1u);
    EXPECT_EQ(target->drawn[0].rect.left, 30);
    EXPECT_EQ(target->drawn[0].rect.top, 40);
    // The given rectangle's right and bottom are 0 and play no part; the right edge is the corner
    // 30 plus the word's width of 1.
    EXPECT_EQ(target->drawn[0].rect.right, 31);
}

} // namespace
