// The entries of the channel store: unique names, an equal entry found
// again instead of added, links kept whole on removal, the pure input
// entries that stay, and a removed favourite copy that hands the current
// channel to its original.
#include "tvcapture/ChannelListStore.h"

#include <gtest/gtest.h>

namespace {

class ChannelListStoreTest : public ::testing::Test {
protected:
    CHANNEL_LIST_ENTRY* Add(int32_t type, const char* name, int32_t number, CHANNEL_LIST_ENTRY* parent,
                            uint32_t flags = 0, bool unique = false)
    {
        auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
        entry->type = type;
        entry->flags = flags;
        entry->number = number;
        SetChannelEntryName(*entry, name);
        CHANNEL_LIST_ENTRY* held = store.AddEntry(entry, store.GetDeviceOf(parent), unique);
        if (!entry && parent)
            store.LinkChild(parent, nullptr, held);
        return held;
    }

    CChannelListStore store;
};

TEST_F(ChannelListStoreTest, NewNamesAreUniqueAndAnEqualEntryIsFoundAgain)
{
    CHANNEL_LIST_ENTRY* device = Add(CHANNEL_ENTRY_DEVICE, "Tuner", 0, nullptr);
    Add(CHANNEL_ENTRY_CHANNEL, "Canale 2", 5, device);
    Add(CHANNEL_ENTRY_CHANNEL, "Canale 3", 6, device);
    CHANNEL_LIST_ENTRY* fourth = Add(CHANNEL_ENTRY_CHANNEL, "", 7, device, 0, true);
    EXPECT_STREQ(fourth->name, "Canale 4");
    EXPECT_EQ(store.EntryCount(), 4);

    auto again = std::make_unique<CHANNEL_LIST_ENTRY>();
    again->type = CHANNEL_ENTRY_CHANNEL;
    again->number = 6;
    SetChannelEntryName(*again, "Canale 3");
    CHANNEL_LIST_ENTRY* found = store.AddEntry(again, device, false);
    ASSERT_TRUE(again) << "the caller keeps the entry it gave";
    EXPECT_EQ(found, store.EntryAt(2));
    again->number = 8;
    EXPECT_NE(store.AddEntry(again, device, false), found);
    EXPECT_EQ(store.EntryCount(), 5);

    // Under another device of another name the same channel is another entry.
    CHANNEL_LIST_ENTRY* other = Add(CHANNEL_ENTRY_DEVICE, "Other", 0, nullptr);
    EXPECT_NE(Add(CHANNEL_ENTRY_CHANNEL, "Canale 2", 5, other), store.EntryAt(1));
    EXPECT_EQ(store.GetDeviceOf(fourth), device);
    EXPECT_EQ(store.IndexOfEntry(fourth), 3);
    EXPECT_EQ(store.EntryAt(99), nullptr);
}

TEST_F(ChannelListStoreTest, RemovingAnEntryJoinsItsSiblingsAndInputsStay)
{
    CHANNEL_LIST_ENTRY* device = Add(CHANNEL_ENTRY_DEVICE, "Tuner", 0, nullptr);
    CHANNEL_LIST_ENTRY* input = Add(CHANNEL_ENTRY_CHANNEL, "S-Video", 10002, device, CHANNEL_FLAG_SVIDEO_INPUT);
    CHANNEL_LIST_ENTRY* a = Add(CHANNEL_ENTRY_CHANNEL, "A", 5, device);
    CHANNEL_LIST_ENTRY* b = Add(CHANNEL_ENTRY_CHANNEL, "B", 6, device);
    EXPECT_EQ(store.RemoveEntry(input), E_FAIL);
    EXPECT_EQ(store.RemoveEntry(nullptr), E_FAIL);
    ASSERT_EQ(store.RemoveEntry(a), S_OK);
    EXPECT_EQ(input->next, b);
    EXPECT_EQ(b->previous, input);
    EXPECT_EQ(device->firstChild, input);
    ASSERT_EQ(store.RemoveEntry(b), S_OK);
    EXPECT_EQ(input->next, nullptr);
    EXPECT_EQ(store.EntryCount(), 2);
    ASSERT_EQ(store.RemoveEntry(device), S_OK);
    EXPECT_EQ(input->parent, nullptr) << "no link to a removed entry";
}

TEST_F(ChannelListStoreTest, ARemovedFavouriteCopyMakesItsOriginalCurrent)
{
    CHANNEL_LIST_ENTRY* device = Add(CHANNEL_ENTRY_DEVICE, "Tuner", 0, nullptr);
    CHANNEL_LIST_ENTRY* original = Add(CHANNEL_ENTRY_CHANNEL, "Rai Uno", 5, device);
    Add(CHANNEL_ENTRY_CHANNEL, "Rai Due", 6, device);
    CHANNEL_LIST_ENTRY* favourites = Add(CHANNEL_ENTRY_FAVOURITES, "Preferiti", 0, device, CHANNEL_FLAG_FAVOURITE);
    CHANNEL_LIST_ENTRY* copy = Add(CHANNEL_ENTRY_CHANNEL, "Rai Uno", 5, favourites, CHANNEL_FLAG_FAVOURITE);
    ASSERT_NE(copy, original);
    ASSERT_EQ(store.RemoveEntry(copy), S_OK);
    EXPECT_EQ(store.CurrentChannel(), original);
    EXPECT_TRUE(original->flags & CHANNEL_FLAG_ACTIVE);
    EXPECT_FALSE(store.EntryAt(2)->flags & CHANNEL_FLAG_ACTIVE);
    EXPECT_EQ(favourites->firstChild, nullptr);
}

} // namespace

TEST_F(ChannelListStoreTest, KeysAndIterationFollowTheCurrentChannelsDevice)
{
    CHANNEL_LIST_ENTRY* analog = Add(CHANNEL_ENTRY_DEVICE, "Analog", 0, nullptr);
    CHANNEL_LIST_ENTRY* digital = Add(CHANNEL_ENTRY_DEVICE, "Digital", 0, nullptr);
    CHANNEL_LIST_ENTRY* uno = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 5, analog);
    CHANNEL_LIST_ENTRY* rai = Add(CHANNEL_ENTRY_CHANNEL, "Rai 1", 0x10000, digital);
    auto names = [this] {
        std::string out;
        store.ResetIteration();
        while (CHANNEL_LIST_ENTRY* c = store.NextChannel())
            out += std::string(c->name) + ",";
        return out;
    };
    EXPECT_EQ(names(), "Uno,") << "without a current channel the first device";
    store.SetCurrentChannel(rai);
    EXPECT_EQ(names(), "Rai 1,");
    EXPECT_EQ(store.GetChannelKey(uno), 0x01000005);
    EXPECT_EQ(store.GetChannelKey(rai), 0x02010000);
    EXPECT_EQ(store.FindChannelByKey(0x02010000, 0), rai);
    EXPECT_EQ(store.FindChannelByKey(0x02010000, CHANNEL_FLAG_FAVOURITE), nullptr);
    EXPECT_EQ(store.GetChannelKey(digital), 0) << "a device is no channel";
}
