// The run's questions about the chosen style, its entries and the styled
// objects, and its random choices under a seeded generator.
#include "ModelFixture.h"
#include "tests/support/ArrangementBuilder.h"

#include "stylewizard/StyleQueries.h"
#include "stylewizard/StyleRandom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// The style list owns the new entry through a unique_ptr, so the returned pointer stays usable
// while further styles are added, until the style is freed. The name is copied without a length
// check and has to fit vsle_Name.
VideoStyleListEntry* AddStyle(const char* name, int32_t intensity = 50)
{
    auto style = std::make_unique<VideoStyleListEntry>();
    std::strcpy(style->vsle_Name, name);
    style->vsle_Intensity = intensity;
    style->vsle_IntensityFactor = 1.0;
    GetStyleList().push_back(std::move(style));
    return GetStyleList().back().get();
}

// The defaults describe an entry that can be picked at once: active, use level 1, full weight and,
// with -1, neither a minimum nor a maximum length. Tests that need another use level or weight
// change it afterwards through the returned pointer, which the style keeps owning.
VideoStyleEffectEntry* AddEntry(VideoStyleListEntry* style, int32_t type, int32_t frequency = 1,
                                uint32_t flags = VSEE_ACTIVE, int32_t minLength = -1, int32_t maxLength = -1)
{
    auto entry = std::make_unique<VideoStyleEffectEntry>();
    entry->vsee_Type = type;
    entry->vsee_Frequency = frequency;
    entry->vsee_Flags = flags;
    entry->vsee_MinLength = minLength;
    entry->vsee_MaxLength = maxLength;
    entry->vsee_Availability = 1;
    entry->vsee_Weight = 1.0;
    style->vsle_Effects.push_back(std::move(entry));
    return style->vsle_Effects.back().get();
}

class StyleQueriesTest : public ModelFixture {
protected:
    // The style list is global and would carry its entries into the next test; the first test
    // below starts by expecting no chosen style at all.
    void TearDown() override
    {
        FreeAllStyles();
        ModelFixture::TearDown();
    }
    // Styled objects of 1000 samples one after another on the run's track.
    std::vector<PlayListEntry*> Run(ArrangementBuilder& arrangement, const std::vector<uint32_t>& marks)
    {
        std::vector<PlayListEntry*> objects;
        int32_t start = 0;
        for (uint32_t mark : marks) {
            // Each object begins where the previous one ends, so object i covers i * 1000 to (i +
            // 1) * 1000 and the tests can work out positions from the index.
            objects.push_back(arrangement.Add(0, start, start + 1000));
            objects.back()->ple_StyleFlags = mark;
            start += 1000;
        }
        return objects;
    }
};

TEST_F(StyleQueriesTest, ChosenStyleIsTheMarkedOneElseTheFirst)
{
    // With an empty list there is no first style to fall back on, so the answer is null, and
    // choosing by name reports 0.
    EXPECT_EQ(GetChosenStyle(), nullptr);
    EXPECT_EQ(ChooseStyleByName("Any"), 0);
    VideoStyleListEntry* a = AddStyle("Alpha");
    VideoStyleListEntry* b = AddStyle("Beta");
    EXPECT_EQ(GetChosenStyle(), a);
    EXPECT_EQ(ChooseStyleByName("Beta"), 1);
    EXPECT_EQ(GetChosenStyle(), b);
    EXPECT_EQ(a->vsle_Flags & VSLE_CURRENT, 0u);
    // A name that is not found still takes the mark away from the style that had it, as the next
    // check on Beta shows.
    EXPECT_EQ(ChooseStyleByName("beta"), 0) << "names compare exactly";
    EXPECT_EQ(b->vsle_Flags & VSLE_CURRENT, 0u);
    EXPECT_EQ(ChooseStyleByName("Beta"), 1);
    // The result is 1 here too although no style is marked afterwards, so a nonzero result alone
    // does not prove that a style was chosen.
    EXPECT_EQ(ChooseStyleByName(""), 1);
    EXPECT_EQ(GetChosenStyle(), a) << "an empty name chooses none";
    // Freeing Alpha takes it out of the list as well. Beta carries no mark at this point and is
    // returned because it is now the first.
    FreeStyle(a);
    ASSERT_EQ(GetStyleList().size(), 1u);
    EXPECT_EQ(GetChosenStyle(), b);
}

TEST_F(StyleQueriesTest, StyledObjectsAreFoundAndCountedAlongTheRun)
{
    ArrangementBuilder arrangement(5);
    ProjektInfo* p = arrangement.vip;
    const auto objects = Run(arrangement,
                             {0, STYLE_MARK_STYLED, STYLE_MARK_INSERT, STYLE_MARK_STYLED, 0, STYLE_MARK_STYLED});
    // Object 2 carries only the insert mark. It is not found as a styled object at 2500, yet it
    // does not break the run when objects are counted.
    objects[2]->ple_SI = arrangement.SampleOf(MF_PICTURE);
    EXPECT_EQ(GetFirstStyledObject(p), objects[1]);
    EXPECT_EQ(GetLastStyledObject(p), objects[5]);
    EXPECT_EQ(FindStyledObjectAt(p, 3000), objects[3]) << "the first whose range holds the position";
    EXPECT_EQ(FindStyledObjectAt(p, 2500), nullptr);
    // The odd start value shows that the count overwrites the total. Counting begins at object 1,
    // takes 1, 2 and 3, and ends at the unmarked object 4, so object 5 is left out: 3 objects of
    // 1000 samples.
    int32_t total = -5;
    EXPECT_EQ(CountStyledObjects(p, -1, &total), 3) << "the run stops at the first unmarked object";
    EXPECT_EQ(total, 3000);
    EXPECT_EQ(CountStyledObjects(p, MF_PICTURE, &total), 1);
    EXPECT_EQ(total, 1000);

    VideoStyleListEntry* style = AddStyle("S", 0);
    // Intensity 0 still yields one effect. At 70 percent, three objects give 2.1, which is cut to
    // 2.
    EXPECT_EQ(GetEffectObjectCount(p, style), 1);
    style->vsle_Intensity = 70;
    EXPECT_EQ(GetEffectObjectCount(p, style), 2);

    PlayListEntry* song = arrangement.Add(4, 0, 500, MF_WAVEFILE);
    PlayListEntry* clip = arrangement.Add(4, 600, 900, MF_VIDEO);
    PlayListEntry* tail = arrangement.Add(4, 1000, 1500, MF_WAVEFILE);
    song->ple_StyleFlags = clip->ple_StyleFlags = tail->ple_StyleFlags = STYLE_MARK_STYLED;
    EXPECT_EQ(GetFirstStyledAudioObject(p), song);
    EXPECT_EQ(GetLastStyledAudioObject(p), tail);
}

TEST_F(StyleQueriesTest, EffectCountOfFiveObjectsFollowsTheIntensity)
{
    ArrangementBuilder arrangement(1);
    Run(arrangement, std::vector<uint32_t>(5, STYLE_MARK_STYLED));
    VideoStyleListEntry* style = AddStyle("S", 0);
    EXPECT_EQ(GetEffectObjectCount(arrangement.vip, style), 1);
    style->vsle_Intensity = 50;
    // Half of five objects is 2.5 and is cut to 2. The minimum of one effect does not hold for an
    // arrangement without objects, which gives 0.
    EXPECT_EQ(GetEffectObjectCount(arrangement.vip, style), 2);
    ArrangementBuilder empty(1);
    EXPECT_EQ(GetEffectObjectCount(empty.vip, style), 0);
}

TEST_F(StyleQueriesTest, EntriesAreCountedByTypeFrequencyAndUseLevel)
{
    VideoStyleListEntry* s = AddStyle("S");
    AddEntry(s, 6, 1, VSEE_ACTIVE, 100, 400);
    // Every entry here differs from its neighbours in one or two properties, so each count below
    // shows which property excludes an entry. This one has no minimum length, which later brings
    // in the caller's default.
    AddEntry(s, 6, 2, VSEE_ACTIVE, -1, 200)->vsee_Availability = 2;
    AddEntry(s, 6, 2, VSEE_ACTIVE | VSEE_POSITIONED, 50, 60);
    AddEntry(s, 6, 1, 0, 900, 900); // inactive
    AddEntry(s, 5, 1, VSEE_ACTIVE | VSEE_FIRST_OBJECT, 1000, -1)->vsee_Availability = 0;
    AddEntry(s, 5, 1, VSEE_LAST_OBJECT, 30, -1);

    EXPECT_EQ(FindEntryOfType(s, 5), s->vsle_Effects[4].get());
    EXPECT_EQ(FindEntryInUse(s), s->vsle_Effects[0].get());
    EXPECT_EQ(CountEntriesOfType(s, 6), 3);
    // Type -1 stands for every type. The four are the three active entries of type 6 and the
    // active one of type 5; the two without VSEE_ACTIVE do not count.
    EXPECT_EQ(CountEntriesOfType(s, -1), 4);
    // Frequency 0 accepts every frequency, so the entries with 1 and 2 both count.
    EXPECT_EQ(CountEntriesMatching(s, 6, 0), 2) << "positioned entries do not match";
    EXPECT_EQ(CountEntriesMatching(s, 6, 2), 1);
    EXPECT_EQ(CountEntriesMatching(s, -1, 1), 2);
    EXPECT_EQ(CountEntriesAtUseLevel(s, 5, 0, 0), 0) << "first-object entries are left out";
    int32_t level = 0;
    // The return value is the number of entries at the level found, and the level itself comes
    // back through the pointer. Only the second entry has frequency 2 and no fixed position, and
    // its use level is 2. When nothing is found, the result is 0 and the level ends at 3.
    EXPECT_EQ(FindLowestUseLevel(s, 6, &level, 2), 1);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(FindLowestUseLevel(s, 9, &level, 0), 0);
    EXPECT_EQ(level, 3);

    // The missing minimum is replaced by the passed 40, giving 190 / 3 = 63 in whole numbers.
    // Positioned entries take part here, unlike in CountEntriesMatching.
    EXPECT_EQ(GetAverageMinLength(s, 6, 0, 40), (100 + 40 + 50) / 3);
    EXPECT_EQ(GetAverageMinLength(s, 9, 0, 40), 0);
    EXPECT_EQ(GetAverageMaxLength(s, 6, 0), (400 + 200 + 60) / 3);
    // A missing maximum means unlimited, so no average can be given and the result is 0 instead of
    // a mean of the others.
    EXPECT_EQ(GetAverageMaxLength(s, -1, 0), 0) << "one entry without a maximum";
    EXPECT_EQ(SumMinLengthOfFlagged(s, VSEE_FIRST_OBJECT, 7), 1000);
    // The sum includes the entry of 30 that is not active; either of the two flags is enough to be
    // counted.
    EXPECT_EQ(SumMinLengthOfFlagged(s, VSEE_FIRST_OBJECT | VSEE_LAST_OBJECT, 7), 1030);
    // This entry has no minimum, so the passed 7 stands in for it: 30 + 7 = 37.
    AddEntry(s, 4, 1, VSEE_LAST_OBJECT);
    EXPECT_EQ(SumMinLengthOfFlagged(s, VSEE_LAST_OBJECT, 7), 37);
}

TEST_F(StyleQueriesTest, AnEntryIsReadyOnlyAtFullWeightAndInsideItsLengths)
{
    VideoStyleListEntry* s = AddStyle("S");
    VideoStyleEffectEntry* e = AddEntry(s, 5, 1, VSEE_ACTIVE, 100, 200);
    EXPECT_TRUE(IsEntryReady(e, 150, 5, 1, true));
    EXPECT_FALSE(IsEntryReady(e, 99, 5, 1, true));
    EXPECT_FALSE(IsEntryReady(e, 201, 5, 1, true));
    // The same length of 201 failed against the maximum of 200 just above; with false as the last
    // argument it passes. Frequency -1 accepts the entry's frequency.
    EXPECT_TRUE(IsEntryReady(e, 201, 5, -1, false));
    EXPECT_FALSE(IsEntryReady(e, 150, 6, 1, true));
    EXPECT_FALSE(IsEntryReady(e, 150, 5, 2, true));
    e->vsee_Weight = 0.0;
    // Ten raises from 0.0 must not be enough and the eleventh must be. Ten additions of 0.1 in
    // double end just below 1.0, so a step of that size behaves this way; a changed step or
    // comparison shifts the count.
    for (int round = 1; round <= 10; ++round) {
        RaiseEntryWeights(s);
        EXPECT_FALSE(IsEntryReady(e, 150, 5, 1, true)) << round;
    }
    RaiseEntryWeights(s);
    EXPECT_TRUE(IsEntryReady(e, 150, 5, 1, true));
    // The flag alone blocks the entry, even at full weight and with a fitting length.
    e->vsee_Flags |= VSEE_LAST_OBJECT;
    EXPECT_FALSE(IsEntryReady(e, 150, 5, 1, true));

    e->vsee_Weight = 0.3;
    e->vsee_Availability = 3;
    // Only a non-null value is needed to see the reset clear it. It does not point to a real
    // object, so nothing may follow it.
    e->vsee_LinkedObject = reinterpret_cast<PlayListEntry*>(e);
    ResetStyleEntries(s);
    EXPECT_EQ(e->vsee_Weight, 1.0);
    EXPECT_EQ(e->vsee_Availability, 1);
    EXPECT_EQ(e->vsee_LinkedObject, nullptr);
    ClearEntryFlags(s, VSEE_LAST_OBJECT);
    EXPECT_EQ(e->vsee_Flags, VSEE_ACTIVE);
}

TEST_F(StyleQueriesTest, RandomEntryIsTakenFromTheLowestUseLevel)
{
    VideoStyleListEntry* s = AddStyle("S");
    VideoStyleEffectEntry* low = AddEntry(s, 6);
    // The type 5 entry below has use level 1, lower than both entries of type 6, and must still
    // not be picked. Repeated picks return the same entry, so picking does not raise the use level
    // by itself.
    low->vsee_Availability = 2;
    VideoStyleEffectEntry* high = AddEntry(s, 6);
    high->vsee_Availability = 3;
    AddEntry(s, 5);
    SeedStyleRandom(7);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(PickRandomEntry(s, 0, 6, false), low);
    // Below full weight the entry drops out and the search goes on to the next level, 3. With the
    // other entry at level 0 nothing is left to pick.
    low->vsee_Weight = 0.5;
    EXPECT_EQ(PickRandomEntry(s, 0, 6, false), high);
    high->vsee_Availability = 0;
    EXPECT_EQ(PickRandomEntry(s, 0, 6, false), nullptr);

    std::set<VideoStyleEffectEntry*> seen;
    VideoStyleListEntry* even = AddStyle("Even");
    for (int i = 0; i < 3; ++i)
        AddEntry(even, 6);
    // The three entries share one level. The seed set above fixes the sequence of draws, so this
    // check gives the same result on every run.
    for (int i = 0; i < 60; ++i)
        seen.insert(PickRandomEntry(even, 0, 6, false));
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(StyleQueriesTest, RandomEntryLengthIsWholeSecondsInsideTheRange)
{
    ArrangementBuilder arrangement(1);
    arrangement.vip->pi_Periods = 1000;
    VideoStyleListEntry* s = AddStyle("S");
    VideoStyleEffectEntry* open = AddEntry(s, 6, 1, VSEE_ACTIVE, 2500, -1);
    // Without a maximum the minimum is returned as it is, not rounded to whole seconds.
    EXPECT_EQ(RandomEntryLength(arrangement.vip, open), 2500);
    EXPECT_EQ(RandomEntryLength(arrangement.vip, nullptr), 0);
    EXPECT_EQ(RandomEntryLength(nullptr, open), 0);
    VideoStyleEffectEntry* e = AddEntry(s, 6, 1, VSEE_ACTIVE, 2000, 5000);
    std::set<int32_t> lengths;
    SeedStyleRandom(1);
    // At 1000 samples per second the range of 2000 to 5000 holds four whole seconds, and both ends
    // must be reachable.
    for (int i = 0; i < 200; ++i)
        lengths.insert(RandomEntryLength(arrangement.vip, e));
    EXPECT_EQ(lengths, (std::set<int32_t>{2000, 3000, 4000, 5000}));
}

TEST_F(StyleQueriesTest, PickedObjectsAreDistinctStyledAndRespectTheMode)
{
    ArrangementBuilder arrangement(2);
    ProjektInfo* p = arrangement.vip;
    const auto objects = Run(arrangement,
                             {STYLE_MARK_STYLED, STYLE_MARK_STYLED, STYLE_MARK_STYLED | STYLE_MARK_INSERT,
                              STYLE_MARK_STYLED | STYLE_MARK_COMBI, STYLE_MARK_STYLED | STYLE_MARK_FINISHED, 0,
                              STYLE_MARK_STYLED, STYLE_MARK_STYLED});
    // Object 6 becomes 6000 samples long, so the length limit of 1000 in the second pick leaves it
    // out while the unlimited first pick keeps it.
    objects[6]->ple_EndZeit += 5000;
    // Left out are the first and last styled objects (0 and 7), the insert (2), the finished one
    // (4) and the unmarked one (5). The combi mark on 3 does not matter in this mode.
    const std::set<PlayListEntry*> inner{objects[1], objects[3], objects[6]};
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SeedStyleRandom(seed);
        // Ten are asked for and three exist; the result is shorter instead of repeating an object.
        const std::vector<PlayListEntry*> picked = PickStyledObjects(p, nullptr, PICK_INNER_OBJECTS, -1, -1, 10);
        EXPECT_EQ(std::set<PlayListEntry*>(picked.begin(), picked.end()), inner) << seed;
        EXPECT_EQ(picked.size(), 3u);
        // This mode admits the outer objects and the insert, but neither the combi object nor the
        // finished one.
        const std::vector<PlayListEntry*> two = PickStyledObjects(p, nullptr, PICK_FREE_OF_EFFECTS, -1, 1000, 2);
        ASSERT_EQ(two.size(), 2u);
        EXPECT_NE(two[0], two[1]);
        for (PlayListEntry* o : two)
            EXPECT_TRUE(o == objects[0] || o == objects[1] || o == objects[2] || o == objects[7]) << seed;
    }
    SeedStyleRandom(5);
    const auto first = PickStyledObjects(p, nullptr, PICK_INNER_OBJECTS, -1, -1, 3);
    SeedStyleRandom(5);
    EXPECT_EQ(PickStyledObjects(p, nullptr, PICK_INNER_OBJECTS, -1, -1, 3), first) << "a seed replays the choice";
    std::set<PlayListEntry*> leaders;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SeedStyleRandom(seed);
        leaders.insert(PickOneRandomObject(p, nullptr, PICK_INNER_OBJECTS, -1, -1));
    }
    EXPECT_EQ(leaders, inner) << "every candidate can come first";
    // Each of these leaves no candidates in its own way: a mode number other than the two used
    // above, a count of zero, a track without objects, and a media kind none of the objects has.
    EXPECT_TRUE(PickStyledObjects(p, nullptr, 3, -1, -1, 5).empty());
    EXPECT_TRUE(PickStyledObjects(p, nullptr, PICK_INNER_OBJECTS, -1, -1, 0).empty());
    EXPECT_TRUE(PickStyledObjects(p, arrangement.Track(1), PICK_INNER_OBJECTS, -1, -1, 5).empty());
    EXPECT_EQ(PickOneRandomObject(p, nullptr, PICK_INNER_OBJECTS, MF_PICTURE, -1), nullptr);
}

} // namespace
