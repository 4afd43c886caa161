// Sorting by byte keys gives the order of a stable sort of the same texts,
// ascending and descending, however long the start the keys share.
#include "gui/composite/SortKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint32_t> StableOrder(const std::vector<std::string>& keys, bool ascending)
{
    std::vector<uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });
    return order;
}

TEST(SortKeys, OrderIsThatOfAStableSortOfTheBytes)
{
    using namespace std::string_literals;
    const std::vector<std::vector<std::string>> tables = {
        {},
        {"only"},
        // a shared start longer than eight bytes, keys that begin others,
        // zero bytes where a shorter key ends, bytes above 0x7F, equal keys
        {"clip 0000010", "clip 0000002", "clip 00000", "clip 0000010", "clip 00000\0"s, "clip 00000\0\0"s,
         "clip 0000\xE9", "clip 0000A"},
        {"b", "a", "", "ab", "a", "\x01", "\xFF"},
    };
    for (const std::vector<std::string>& table : tables)
        for (bool ascending : {true, false}) {
            SortKeys keys(table.size());
            for (const std::string& key : table) {
                keys.Bytes() += key;
                keys.EndKey();
            }
            EXPECT_EQ(keys.Count(), table.size());
            EXPECT_EQ(keys.Order(ascending), StableOrder(table, ascending))
                << table.size() << " keys, ascending " << ascending;
        }
}

TEST(SortKeys, ManyKeysOfFewAndOfAllByteValuesSortAsAStableSortDoes)
{
    // Names alike but for some digits, and raw bytes of every value and
    // length, with repeats: the radix passes, the bytes all keys share and
    // the runs of equal prefixes all come into play.
    std::mt19937 rng(7);
    for (int alphabet : {3, 256})
        for (size_t count : {size_t{300}, size_t{5000}}) {
            std::vector<std::string> table(count);
            for (std::string& key : table) {
                key = alphabet == 3 ? "clip " : "";
                const size_t length = rng() % 14;
                for (size_t i = 0; i < length; ++i)
                    key += static_cast<char>(alphabet == 3 ? '0' + rng() % 3 : rng() % 256);
            }
            for (size_t i = 0; i < count / 10; ++i)
                table[rng() % count] = table[rng() % count];
            for (bool ascending : {true, false}) {
                SortKeys keys(table.size());
                for (const std::string& key : table) {
                    keys.Bytes() += key;
                    keys.EndKey();
                }
                EXPECT_EQ(keys.Order(ascending), StableOrder(table, ascending))
                    << count << " keys of " << alphabet << " byte values, ascending " << ascending;
            }
        }
}

TEST(SortKeys, ValuesCompareAsSignedNumbers)
{
    const std::vector<int32_t> values = {7, -5, 0, INT_MIN, INT_MAX, -1, 1};
    SortKeys keys(values.size());
    for (int32_t value : values) {
        AppendSortKeyValue(keys.Bytes(), value);
        keys.EndKey();
    }
    std::vector<int32_t> sorted;
    for (uint32_t index : keys.Order(true))
        sorted.push_back(values[index]);
    EXPECT_EQ(sorted, (std::vector<int32_t>{INT_MIN, -5, -1, 0, 1, 7, INT_MAX}));
}

} // namespace
