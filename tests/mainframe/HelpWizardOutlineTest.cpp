// The help wizard's description file: entries, the outline and its
// numbers, escapes and the wrapping of the hover texts.
#include "mainframe/HelpWizardOutline.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Runs the three steps in the order they need: parsing makes the flat list, building the outline
// derives numbers and child counts, and the default heights come last because an entry with
// children gets the category height whatever its level.
std::vector<HelpWizardEntry> Outline(const std::string& contents)
{
    std::vector<HelpWizardEntry> entries = ParseHelpWizardEntries(contents);
    BuildHelpWizardOutline(entries);
    ApplyDefaultHeights(entries, kDefaultCategoryHeight, kDefaultTopicHeight);
    return entries;
}

// Writes one entry per level with IDs counting from 1, so the entry at index i has ID i + 1. The
// ID line must come first in each group, since it starts the entry that the other lines fill.
std::string Levels(const std::vector<int>& levels)
{
    std::string file;
    int id = 1;
    for (int level : levels)
        file += "ID=" + std::to_string(id++) + "\nLevel=" + std::to_string(level) + "\nTitle=T\n";
    return file;
}

} // namespace

TEST(HelpWizardOutline, EntryLinesFillTheEntryStartedLast)
{
    // The carriage return after 77 must not spoil the number, and "id=5" would start a third entry
    // if case were ignored.
    const auto entries = Outline(
        "[Layout]\nCHeight=40\nTitle=before any entry\nLevel=3\n"
        "ID=0\nTitle=Primi passi\nIcon=1 2 3 4 5 6\n"
        "ID=77\r\nLevel=1\nHeight=33\nTitle=Importare\nText=Carica\\tfile\n"
        "id=5\nTitle =not a key\nTitle=Esportare\n");
    // Stops the test here on a wrong count, as the checks below index both entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, 0);
    EXPECT_EQ(entries[0].level, 0) << "lines before the first ID are ignored";
    EXPECT_EQ(entries[0].title, "Primi passi");
    EXPECT_EQ(entries[0].icons[5], 6);
    // No Height line was given, and the level 1 entry after it makes this one a category. The
    // explicit 33 of the second entry outlives the defaults.
    EXPECT_EQ(entries[0].height, kDefaultCategoryHeight);
    EXPECT_EQ(entries[1].id, 77);
    EXPECT_EQ(entries[1].height, 33);
    EXPECT_EQ(entries[1].title, "Esportare") << "keys are case-sensitive and end at the equals sign";
    EXPECT_EQ(entries[1].text, "Carica\tfile");
    // The Icon line went to the first entry; an entry without one keeps -1.
    EXPECT_EQ(entries[1].icons[0], -1);
}

TEST(HelpWizardOutline, NumbersFollowTheLevelsAndJumpsNestOneLevel)
{
    struct Case {
        std::vector<int> levels;
        std::vector<std::string> numbers;
        std::vector<int> children;
    };
    // Child counts cover direct children only: in the second case the first entry has 2, not 4. In
    // {0, 2, 1} the level 2 entry becomes 1.1, and the level 1 entry after it is its sibling 1.2.
    // A file that starts at level 2 still starts at the top with "1.".
    const Case cases[] = {
        {{0, 1, 1, 0, 1}, {"1.", "1.1", "1.2", "2.", "2.1"}, {2, 0, 0, 1, 0}},
        {{0, 1, 2, 2, 1}, {"1.", "1.1", "1.1.1", "1.1.2", "1.2"}, {2, 2, 0, 0, 0}},
        {{0, 3, 3, 0}, {"1.", "1.1", "1.2", "2."}, {2, 0, 0, 0}}, // a jump of three nests one level
        {{0, 2, 1}, {"1.", "1.1", "1.2"}, {2, 0, 0}},
        {{2, 0}, {"1.", "2."}, {0, 0}},
    };
    for (const Case& c : cases) {
        const auto entries = Outline(Levels(c.levels));
        ASSERT_EQ(entries.size(), c.numbers.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].number, c.numbers[i]) << "entry " << i << " of case " << c.numbers.size();
            EXPECT_EQ(entries[i].childCount, c.children[i]) << "entry " << i;
        }
    }
    const auto entries = Outline(Levels({0, 1}));
    EXPECT_EQ(HelpWizardCaption(entries[1], true), "1.1 T");
    EXPECT_EQ(HelpWizardCaption(entries[1], false), "T");
    EXPECT_EQ(entries[0].height, kDefaultCategoryHeight);
    EXPECT_EQ(entries[1].height, kDefaultTopicHeight);
}

TEST(HelpWizardOutline, EscapesAndTrailingBlanks)
{
    struct Case {
        const char* raw;
        const char* shown;
    };
    // The compiler halves the backslashes first, so "A\\tB  " reaches the function as a backslash
    // and a t between A and B, with two trailing blanks. A lone backslash at the end has nothing
    // to escape and stays.
    const Case cases[] = {
        {"A\\tB  ", "A\tB"},          {"uno\\ndue", "uno\ndue"},
        {"C:\\\\Video", "C:\\Video"}, {"C:\\Video", "C:\\Video"}, // an unknown escape stays as it is
        {"fine\\", "fine\\"},         {"   ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnescapeHelpText(c.raw), c.shown) << c.raw;
}

TEST(HelpWizardOutline, LongTextsBreakNearTheSixtyFifthCharacterOutsideTags)
{
    // The single blank is the only place where these 100 characters may break, so its index alone
    // decides the result.
    const auto withBlankAt = [](size_t at) {
        std::string text(100, 'x');
        text[at] = ' ';
        return text;
    };
    std::string broken = withBlankAt(62);
    // The break goes in behind the blank, which is kept: index 62 holds the old blank, 63 the
    // added one and 64 the newline.
    broken.insert(63, " \n");
    EXPECT_EQ(WrapHelpText(withBlankAt(62)), broken) << "the blank at 62 lies among the six before 66";
    EXPECT_EQ(WrapHelpText(withBlankAt(50)), withBlankAt(50)) << "no break character near or after 66";
    EXPECT_EQ(WrapHelpText(withBlankAt(59)), withBlankAt(59)) << "59 lies seven before 66";
    EXPECT_NE(WrapHelpText(withBlankAt(60)), withBlankAt(60)) << "60 lies six before 66";

    // A break character after the position is taken when none is before it.
    std::string late = withBlankAt(80);
    std::string lateBroken = late;
    // With nothing to break at from 60 to 65, the search runs forward to the blank at 80 and
    // inserts behind it, at 81.
    lateBroken.insert(81, " \n");
    EXPECT_EQ(WrapHelpText(late), lateBroken);

    // In front of "<" the break goes before the tag; nothing breaks inside one.
    const std::string tag = std::string(67, 'y') + "<b>" + std::string(10, 'z');
    EXPECT_EQ(WrapHelpText(tag), std::string(67, 'y') + " \n<b>" + std::string(10, 'z'));
    const std::string inside = "<" + std::string(120, 'a') + " b>";
    // The blank at index 121 lies inside the tag, so the 124 characters stay on one line.
    EXPECT_EQ(WrapHelpText(inside), inside);

    // Every line break starts the count again.
    const std::string lines = std::string(60, 'a') + "\n" + std::string(60, 'b');
    EXPECT_EQ(WrapHelpText(lines), lines);
    // The limit holds for the finished text, with the inserted breaks counted in.
    EXPECT_EQ(WrapHelpText(std::string(5000, ' ')).size(), kHelpTextLimit);
}

TEST(HelpWizardOutline, ClosedCategoriesHideEverythingInsideThem)
{
    // Indexes 0, 1 and 4 have children and are categories; 2, 3 and 5 are topics. Entry 1 lies in
    // 0 and holds 2 and 3.
    auto entries = Outline(Levels({0, 1, 2, 2, 0, 1}));
    // All closed: the two top categories.
    EXPECT_EQ(HelpWizardContentHeight(entries), 2 * kDefaultCategoryHeight);
    // Opening the inner category opens the one it lies in.
    OpenHelpWizardCategory(entries, 1, true);
    EXPECT_TRUE(entries[0].open & HELP_ENTRY_OPEN);
    // Five of the six rows show; only entry 5 is hidden, in the closed category 4.
    EXPECT_EQ(HelpWizardContentHeight(entries), 3 * kDefaultCategoryHeight + 2 * kDefaultTopicHeight);
    // In floating mode opening another closes the rest, grandchildren included.
    OpenHelpWizardCategory(entries, 4, true);
    EXPECT_FALSE(entries[0].open & HELP_ENTRY_OPEN);
    EXPECT_EQ(HelpWizardContentHeight(entries), 2 * kDefaultCategoryHeight + kDefaultTopicHeight);
    // Outside floating mode, opening entry 0 leaves entry 4 open. Entry 1 was closed by the
    // floating step before, so its topics stay hidden.
    OpenHelpWizardCategory(entries, 0, false);
    EXPECT_TRUE(entries[4].open & HELP_ENTRY_OPEN);
    EXPECT_FALSE(IsHelpWizardRowShown(entries, 2)) << "the inner category stays closed";
}

TEST(HelpWizardOutline, AbsurdRowHeightsSaturateTheContentHeight)
{
    // The outline step is left out: without Level lines all four entries are top rows, and their
    // heights are given. Each pair adds up to 4000000000 in size, beyond what an int holds, so a
    // plain int sum would overflow.
    auto entries = ParseHelpWizardEntries(
        "ID=1\nHeight=-2000000000\nID=2\nHeight=-2000000000\n"
        "ID=3\nHeight=2000000000\nID=4\nHeight=2000000000\n");
    EXPECT_EQ(HelpWizardContentHeight({entries[0], entries[1]}), INT_MIN);
    EXPECT_EQ(HelpWizardContentHeight({entries[2], entries[3]}), INT_MAX);
}
