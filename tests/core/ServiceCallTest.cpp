// Service tables: an empty entry answers its declared neutral answer, a
// filled one the provider's; every table lists itself for the unwired list,
// and a snapshot puts back what tests filled.
#include "KeptServiceTables.h"
#include "core/ServiceCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The default 7 makes a provider's answer differ from the neutral one: position 40 gives 47
// instead of 40.
struct Record {
    int32_t left = 7;
};

// The entries cover the forms of a neutral answer: a function, none for a void call, and a fixed
// value. The order of declaration counts, since the listing test expects the names in this order.
struct SampleServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"SampleServices", 99, "sample provider"};

    SERVICE(Snap, int32_t(Record* record, int32_t position), [](Record*, int32_t position) { return position; });
    SERVICE(Redraw, void(Record* record, int mode));
    SERVICE(Current, Record*(), nullptr);
    SERVICE(Flags, uint32_t(int word), 0x20u);
    SERVICE(Name, std::string(), "none");
    // A unique_ptr cannot be copied out of a stored value, so a function makes a new one for the
    // call.
    SERVICE(Made, std::unique_ptr<int>(), [] { return std::make_unique<int>(3); });
};

// The table is returned by reference, so what a test fills here is what later calls and the lists
// see.
SampleServices& GetSampleServices() { return ServiceTable<SampleServices>(); }

// The lists also cover other tables, so entries are filtered by table name. Comparing as
// std::string compares the text, not the pointers.
std::vector<std::string> Listed(const std::vector<UnwiredService>& list)
{
    std::vector<std::string> names;
    for (const UnwiredService& entry : list)
        if (std::string(entry.provider->table) == "SampleServices")
            names.push_back(entry.entry);
    return names;
}

int g_redraws = 0;

} // namespace

TEST(ServiceCall, AnEmptyEntryGivesItsNeutralAnswerAndAFilledOneTheProviders)
{
    // Declared before anything is filled, so that its end of scope undoes the changes even when an
    // assertion returns early.
    KeptServiceTables kept;
    SampleServices& s = GetSampleServices();
    Record record;
    EXPECT_EQ(s.Snap(&record, 40), 40) << "the answer made from the arguments";
    EXPECT_EQ(s.Current(), nullptr);
    EXPECT_EQ(s.Flags(1), 0x20u) << "a fixed answer";
    EXPECT_EQ(s.Name(), "none");
    ASSERT_NE(s.Made(), nullptr);
    EXPECT_EQ(*s.Made(), 3) << "a result that cannot be copied comes from its function";
    s.Redraw(&record, 1); // nothing happens
    // An empty entry can be called, yet it tests false and equals null.
    EXPECT_FALSE(s.Snap);
    EXPECT_TRUE(s.Snap == nullptr);

    s.Snap = [](Record* r, int32_t position) { return position + r->left; };
    s.Redraw = [](Record*, int) { ++g_redraws; };
    s.Current = [] { return static_cast<Record*>(nullptr); };
    EXPECT_TRUE(s.Snap);
    EXPECT_EQ(s.Snap(&record, 40), 47);
    g_redraws = 0;
    s.Redraw(&record, 1);
    EXPECT_EQ(g_redraws, 1);
    EXPECT_EQ(s.Current(), nullptr) << "a provider's null is its answer";

    s.Snap = nullptr;
    EXPECT_EQ(s.Snap(&record, 40), 40) << "emptied again: neutral";
}

TEST(ServiceCall, EveryTableListsItsEmptyEntriesInTheirOrder)
{
    KeptServiceTables kept;
    SampleServices& s = GetSampleServices();
    // This needs all six entries to be empty at the start, which depends on other tests restoring
    // what they filled.
    EXPECT_EQ(Listed(ListUnwiredServices()),
              (std::vector<std::string>{"Snap", "Redraw", "Current", "Flags", "Name", "Made"}));
    s.Redraw = [](Record*, int) {};
    s.Flags = [](int) { return 1u; };
    // Filling two of the six moves them to the wired list; both lists keep the declared order.
    EXPECT_EQ(Listed(ListUnwiredServices()), (std::vector<std::string>{"Snap", "Current", "Name", "Made"}));
    EXPECT_EQ(Listed(ListWiredServices()), (std::vector<std::string>{"Redraw", "Flags"}));
    const std::string text = FormatUnwiredServices(ListUnwiredServices());
    EXPECT_NE(text.find("99 sample provider  SampleServices.Snap\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("SampleServices.Redraw"), std::string::npos) << text;
}

TEST(ServiceCall, CopiesAndSnapshotsPutBackWhatWasFilled)
{
    // The reference is taken outside the block so that the table can be examined after the
    // snapshot is gone.
    SampleServices& s = GetSampleServices();
    {
        KeptServiceTables kept;
        s.Flags = [](int) { return 5u; };
        // A copy of a table keeps the functions and is not listed itself.
        const size_t listed = ListUnwiredServices().size() + ListWiredServices().size();
        SampleServices copy = s;
        EXPECT_EQ(ListUnwiredServices().size() + ListWiredServices().size(), listed);
        // Assigning a fresh table empties the entries in place, so Flags falls from 5 back to
        // 0x20.
        s = SampleServices{};
        EXPECT_EQ(s.Flags(0), 0x20u);
        EXPECT_EQ(Listed(ListWiredServices()), std::vector<std::string>{}) << "the reset table is still the listed one";
        s = copy;
        EXPECT_EQ(s.Flags(0), 5u);
        // Left filled on purpose: the end of the block has to empty it, although it was set after
        // the snapshot.
        s.Snap = [](Record*, int32_t) { return -1; };
    }
    // The snapshot taken before the case puts every entry back.
    EXPECT_FALSE(s.Flags);
    EXPECT_FALSE(s.Snap);
    EXPECT_EQ(s.Flags(0), 0x20u);
}
