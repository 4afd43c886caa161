// The entries of the channel store: unique names, an equal entry found
// again instead of added, links kept whole on removal with the subtree
// going along, the pure input entries that stay, a removed favourite copy
// that hands the current channel to its original, devices registered and
// switched, channels selected and stepped, ids, sorting.
#include "ChannelStoreFixture.h"

#include "listeners/TvRecorderServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The recorder window as the store asks it, noting what it is told.
struct RecorderStandIn {
    RecorderStandIn()
    {
        states.clear();
        reopened.clear();
        shown.clear();
        network = 0;
        tunerAnswer = 0;
        analog = false;
        auto& recorder = GetTvRecorderServices();
        // The address of a static int passes for the window handle. It is not null, but no window
        // stands behind it.
        recorder.GetRecorderWindow = [] { return reinterpret_cast<HWND>(&window); };
        recorder.SetRecorderVideoState = [](int state) { states.push_back(state); };
        recorder.ShowRecorderChannelName = [](const char* name, bool) { shown = name; };
        // The engine rebuilds the device's controller, which registers itself again.
        recorder.ReopenRecorderDevice = [](const TSettings* settings) {
            reopened = settings->videoDriver;
            // Calls back into the store while SwitchToDevice is still running. This registration
            // is what makes the reopened device the current one.
            store->RegisterDevice(tuner, settings);
        };
        recorder.GetRecorderNetworkType = [] { return network; };
        recorder.GetRecorderTunerAnswer = [] { return tunerAnswer; };
        recorder.RecorderHasAnalogTuner = [] { return analog; };
    }
    ~RecorderStandIn()
    {
        // The services belong to the whole process. Without this reset a later test would find a
        // recorder window that should not be there.
        auto& recorder = GetTvRecorderServices();
        recorder.GetRecorderWindow = nullptr;
        recorder.SetRecorderVideoState = nullptr;
        recorder.ShowRecorderChannelName = nullptr;
        recorder.ReopenRecorderDevice = nullptr;
        recorder.GetRecorderNetworkType = nullptr;
        recorder.GetRecorderTunerAnswer = nullptr;
        recorder.RecorderHasAnalogTuner = nullptr;
    }
    static inline int window;
    static inline std::vector<int> states;
    static inline std::string reopened, shown;
    static inline CChannelListStore* store;
    static inline IZQTuner* tuner;
    static inline int32_t network;
    static inline uint32_t tunerAnswer;
    static inline bool analog;
};

TEST_F(ChannelStoreFixture, NewNamesAreUniqueAndAnEqualEntryIsFoundAgain)
{
    CHANNEL_LIST_ENTRY* device = Add(CHANNEL_ENTRY_DEVICE, "Tuner", 0, nullptr);
    Add(CHANNEL_ENTRY_CHANNEL, "Canale 2", 5, device);
    Add(CHANNEL_ENTRY_CHANNEL, "Canale 3", 6, device);
    CHANNEL_LIST_ENTRY* fourth = Add(CHANNEL_ENTRY_CHANNEL, "", 7, device, 0, true);
    // The empty name is replaced by a numbered one: with 2 and 3 taken it becomes 4, whatever the
    // channel's own number, here 7.
    EXPECT_STREQ(fourth->name, "Canale 4");
    EXPECT_EQ(store->EntryCount(), 4);

    auto again = std::make_unique<CHANNEL_LIST_ENTRY>();
    again->type = CHANNEL_ENTRY_CHANNEL;
    again->number = 6;
    SetChannelEntryName(*again, "Canale 3");
    // The pointer goes in by reference. AddEntry takes the entry over when it adds it and leaves
    // it with the caller when it finds an equal one.
    CHANNEL_LIST_ENTRY* found = store->AddEntry(again, device, false);
    ASSERT_TRUE(again) << "the caller keeps the entry it gave";
    // Index 0 is the device and 1 is Canale 2, so Canale 3 is at 2.
    EXPECT_EQ(found, store->EntryAt(2));
    again->number = 8;
    // The number counts for equality: the same name with 8 in place of 6 is a new entry, and the
    // list grows from 4 to 5.
    EXPECT_NE(store->AddEntry(again, device, false), found);
    EXPECT_EQ(store->EntryCount(), 5);

    // Under another device of another name the same channel is another entry.
    CHANNEL_LIST_ENTRY* other = Add(CHANNEL_ENTRY_DEVICE, "Other", 0, nullptr);
    EXPECT_NE(Add(CHANNEL_ENTRY_CHANNEL, "Canale 2", 5, other), store->EntryAt(1));
    EXPECT_EQ(store->GetDeviceOf(fourth), device);
    EXPECT_EQ(store->IndexOfEntry(fourth), 3);
    // An index past the end gives null.
    EXPECT_EQ(store->EntryAt(99), nullptr);
}

TEST_F(ChannelStoreFixture, RemovingAnEntryJoinsItsSiblingsTakesItsSubtreeAndInputsStay)
{
    CHANNEL_LIST_ENTRY* device = Add(CHANNEL_ENTRY_DEVICE, "Tuner", 0, nullptr);
    CHANNEL_LIST_ENTRY* input = Add(CHANNEL_ENTRY_CHANNEL, "S-Video", 18, device, CHANNEL_FLAG_SVIDEO_INPUT);
    CHANNEL_LIST_ENTRY* a = Add(CHANNEL_ENTRY_CHANNEL, "A", 5, device);
    CHANNEL_LIST_ENTRY* bouquet = Add(CHANNEL_ENTRY_BOUQUET, "Rai", 0, device);
    CHANNEL_LIST_ENTRY* inBouquet = Add(CHANNEL_ENTRY_CHANNEL, "Rai 1", 0x10000, bouquet);
    Add(CHANNEL_ENTRY_CHANNEL, "Rai 2", 0x10001, bouquet);
    CHANNEL_LIST_ENTRY* b = Add(CHANNEL_ENTRY_CHANNEL, "B", 6, device);
    // An input cannot be removed on its own.
    EXPECT_EQ(store->RemoveEntry(input), E_FAIL);
    EXPECT_EQ(store->RemoveEntry(nullptr), E_FAIL);
    ASSERT_EQ(store->RemoveEntry(a), S_OK);
    // With A gone its two neighbours point at each other; both directions of the link are checked.
    EXPECT_EQ(input->next, bouquet);
    EXPECT_EQ(bouquet->previous, input);
    // The chain's head was not removed, so the device still starts with the input.
    EXPECT_EQ(device->firstChild, input);

    // The store owns the window object it is given, while the calls are noted in the fixture's
    // window, which the test can still read.
    store->SetDialog(std::make_unique<RecordingWindow>(window));
    ASSERT_EQ(store->RemoveEntry(bouquet), S_OK);
    // One rebuild for the whole removal, not one for each channel below the bouquet.
    EXPECT_EQ(window.rebuilds, 1) << "the open window shows the new tree";
    // The device, the input and B are left.
    EXPECT_EQ(store->EntryCount(), 3) << "the bouquet's channels went with it";
    // The pointer is only compared with the list's entries here; the entry itself is gone and must
    // not be read.
    EXPECT_EQ(store->IndexOfEntry(inBouquet), -1);
    EXPECT_EQ(input->next, b);
    // The refusal holds for the input itself. As part of the device's subtree it does go.
    ASSERT_EQ(store->RemoveEntry(device), S_OK);
    EXPECT_EQ(store->EntryCount(), 0) << "the input went with its device";
}

TEST_F(ChannelStoreFixture, ARemovedFavouriteCopyMakesItsOriginalCurrent)
{
    CHANNEL_LIST_ENTRY* device = Add(CHANNEL_ENTRY_DEVICE, "Tuner", 0, nullptr);
    CHANNEL_LIST_ENTRY* original = Add(CHANNEL_ENTRY_CHANNEL, "Rai Uno", 5, device);
    Add(CHANNEL_ENTRY_CHANNEL, "Rai Due", 6, device);
    CHANNEL_LIST_ENTRY* favourites = Add(CHANNEL_ENTRY_FAVOURITES, "Preferiti", 0, device, CHANNEL_FLAG_FAVOURITE);
    CHANNEL_LIST_ENTRY* copy = Add(CHANNEL_ENTRY_CHANNEL, "Rai Uno", 5, favourites, CHANNEL_FLAG_FAVOURITE);
    // Name, number and device are the same as the original's, yet the copy in the favourites is an
    // entry of its own and not the original found again.
    ASSERT_NE(copy, original);
    ASSERT_EQ(store->RemoveEntry(copy), S_OK);
    // No channel was selected in this test; removing the copy is what makes the original current.
    EXPECT_EQ(store->CurrentChannel(), original);
    EXPECT_TRUE(original->flags & CHANNEL_FLAG_ACTIVE);
    // Index 2 is Rai Due, after the device and the original, so the mark did not go to just any
    // channel of the device.
    EXPECT_FALSE(store->EntryAt(2)->flags & CHANNEL_FLAG_ACTIVE);
    EXPECT_EQ(favourites->firstChild, nullptr);
}

TEST_F(ChannelStoreFixture, TheSelectedEntryIsDeletedWithItsSubtreeAndInputsStay)
{
    CHANNEL_LIST_ENTRY* device = Register(tuner, "Tuner");
    CHANNEL_LIST_ENTRY* input = Add(CHANNEL_ENTRY_CHANNEL, "Composite", 28, device, 0x2 | CHANNEL_FLAG_ACTIVE);
    CHANNEL_LIST_ENTRY* bouquet = Add(CHANNEL_ENTRY_BOUQUET, "Mediaset", 0, device);
    CHANNEL_LIST_ENTRY* inside = Add(CHANNEL_ENTRY_CHANNEL, "Canale 5", 0x10002, bouquet);
    // Makes a channel inside the bouquet current, so that deleting the bouquet has to deal with
    // it.
    ASSERT_EQ(store->SelectChannel(inside, true), S_OK);

    // Takes the data of the deleted entry, which can no longer be read from the store afterwards.
    CHANNEL_LIST_ENTRY copy;
    EXPECT_EQ(store->DeleteSelectedEntry(&copy), E_FAIL) << "no window";
    store->SetDialog(std::make_unique<RecordingWindow>(window));
    EXPECT_EQ(store->DeleteSelectedEntry(&copy), E_FAIL) << "nothing selected";
    window.selected = input;
    EXPECT_EQ(store->DeleteSelectedEntry(&copy), E_FAIL) << "an input";
    window.selected = bouquet;
    ASSERT_EQ(store->DeleteSelectedEntry(&copy), S_OK);
    EXPECT_STREQ(copy.name, "Mediaset");
    EXPECT_EQ(window.takenOut, bouquet);
    EXPECT_EQ(store->EntryCount(), 2);
    // The current channel is cleared, not moved to another: the input is still there with its
    // active flag and is not chosen.
    EXPECT_EQ(store->CurrentChannel(), nullptr) << "the current channel was below it";
    EXPECT_EQ(input->next, nullptr);
    EXPECT_EQ(device->firstChild, input);
}

TEST_F(ChannelStoreFixture, DevicesGetRecordsIdsAndNamesOfTheirOwn)
{
    CHANNEL_LIST_ENTRY* first = Register(tuner, "USB Tuner", "first");
    // Slot 0 of the settings is a placeholder, so the first device is at 1.
    EXPECT_EQ(first->settingsIndex, 1) << "behind the placeholder";
    EXPECT_EQ(store->GetCurrentDeviceObject(), &tuner);
    const TSettings* stored = store->SettingsAt(1);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->deviceId, 1);
    // The id is part of the file's name: device 1 has ChannelList1.dat.
    EXPECT_EQ(store->GetChannelListFile(*stored), MediaCenter("ChannelList1.dat"));

    TestTuner second, third;
    // Same name but another driver, so this is a second device, and its name gets a number to tell
    // the two apart.
    EXPECT_STREQ(Register(second, "USB Tuner", "second")->name, "USB Tuner (2)");
    // A single entry holds the live device: registering the second takes it from the first.
    EXPECT_EQ(first->device, nullptr) << "the device object moved on";
    EXPECT_STREQ(Register(third, "USB Tuner", "third")->name, "USB Tuner (3)");
    EXPECT_EQ(store->SettingsAt(3)->deviceId, 3);
    // Ids 1 to 3 are taken, so the next is 4.
    EXPECT_EQ(store->NextDeviceId(), 4);

    // Registering a known device again takes its entry and stores the new settings.
    TSettings again = Settings("USB Tuner", "first");
    again.deviceId = 1;
    again.quality = 77;
    const int before = store->EntryCount();
    ASSERT_EQ(store->RegisterDevice(&tuner, &again), S_OK);
    EXPECT_EQ(store->EntryCount(), before);
    // Registering a known device also makes it current again, here in place of the third.
    EXPECT_EQ(store->GetCurrentDevice(), first);
    EXPECT_EQ(store->SettingsAt(1)->quality, 77);

    TSettings asked = Settings("USB Tuner", "second");
    // The record is both question and answer: the driver tells the two equal names apart, and the
    // stored id 2 is filled in.
    ASSERT_TRUE(store->GetDeviceSettings(&asked));
    EXPECT_EQ(asked.deviceId, 2);
    TSettings unknown = Settings("Other", "none");
    EXPECT_FALSE(store->GetDeviceSettings(&unknown));
    EXPECT_EQ(store->GetChannelListFile(unknown), "");
    EXPECT_EQ(store->RegisterDevice(nullptr, &again), E_FAIL);
    EXPECT_EQ(store->RegisterDevice(&tuner, nullptr), E_FAIL);

    // Clears the device in both places, in the store and in the entry, so neither keeps a pointer
    // to an object that may go away.
    store->DetachDevice(&tuner);
    EXPECT_EQ(store->GetCurrentDeviceObject(), nullptr);
    EXPECT_EQ(first->device, nullptr);
}

TEST_F(ChannelStoreFixture, ChannelIdsNameTheDevicesRecordAndTheNumber)
{
    Register(tuner, "A");
    TestTuner second, third;
    Register(second, "B");
    CHANNEL_LIST_ENTRY* device = Register(third, "C");
    CHANNEL_LIST_ENTRY* five = Add(CHANNEL_ENTRY_CHANNEL, "Cinque", 5, device);
    CHANNEL_LIST_ENTRY* wide = Add(CHANNEL_ENTRY_CHANNEL, "Wide", 0x7123456, device, CHANNEL_FLAG_RADIO);
    // The third record gives the top byte, the channel number the other three: 0x03 and 5 make
    // 0x03000005.
    EXPECT_EQ(store->GetChannelId(five), 0x03000005);
    // 0x7123456 loses its top digit and leaves 0x123456, so two numbers that differ above 24 bits
    // would share an id.
    EXPECT_EQ(store->GetChannelId(wide), 0x03123456) << "the number's low 24 bits";
    // 0 stands for no channel, both for null and for an entry outside the list.
    EXPECT_EQ(store->GetChannelId(nullptr), 0);
    CHANNEL_LIST_ENTRY loose;
    EXPECT_EQ(store->GetChannelId(&loose), 0) << "not in the list";

    // A flag mask of 0 puts no condition on the entry.
    EXPECT_EQ(store->FindChannelById(0x03000005, 0), five);
    EXPECT_EQ(store->FindChannelById(0x02000005, 0), nullptr) << "another device";
    EXPECT_EQ(store->FindChannelById(0x03123456, CHANNEL_FLAG_RADIO), wide);
    // Here the entry must have all the flags of the mask; Wide is a radio channel but not marked.
    // NextChannelOfDevice is content with one of them.
    EXPECT_EQ(store->FindChannelById(0x03123456, CHANNEL_FLAG_RADIO | CHANNEL_FLAG_MARKED), nullptr);
    // A top byte of 0xFD is widened to 0xFFFD, while 0xFC below stays as it is.
    EXPECT_EQ(CChannelListStore::ChannelIdDevice(int32_t(0xFD000001)), 0xFFFDu);
    EXPECT_EQ(CChannelListStore::ChannelIdDevice(int32_t(0xFC000001)), 0xFCu);
    EXPECT_EQ(CChannelListStore::ChannelIdNumber(0x03123456), 0x123456);
}

TEST_F(ChannelStoreFixture, SelectingTunesTheCurrentDeviceAndSteppingWraps)
{
    CHANNEL_LIST_ENTRY* first = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, nullptr);
    EXPECT_EQ(store->SelectChannel(first, false), E_FAIL) << "no current device";
    EXPECT_EQ(store->NextChannel(), E_FAIL) << "no current channel";
    CHANNEL_LIST_ENTRY* device = Register(tuner, "Tuner");
    // This channel was added without a device, so it goes before the device's own three are added.
    ASSERT_EQ(store->RemoveEntry(first), S_OK);
    CHANNEL_LIST_ENTRY* uno = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, device);
    CHANNEL_LIST_ENTRY* due = Add(CHANNEL_ENTRY_CHANNEL, "Due", 2, device);
    CHANNEL_LIST_ENTRY* tre = Add(CHANNEL_ENTRY_CHANNEL, "Tre", 3, device);
    TestTuner otherTuner;
    // Register runs before Add, as its result is the parent, and it leaves Other as the current
    // device.
    CHANNEL_LIST_ENTRY* elsewhere = Add(CHANNEL_ENTRY_CHANNEL, "Altro", 4, Register(otherTuner, "Other"));
    // Makes the first tuner current again by registering it with the settings it had the first
    // time.
    ASSERT_EQ(store->RegisterDevice(&tuner, &registered[0]), S_OK);

    EXPECT_EQ(store->SelectChannel(elsewhere, false), E_FAIL) << "not the current device's";
    EXPECT_TRUE(tuner.tuned.empty());
    ASSERT_EQ(store->SelectChannel(tre, false), S_OK);
    EXPECT_EQ(tuner.tuned, (std::vector<CHANNEL_LIST_ENTRY*>{tre}));
    EXPECT_EQ(store->CurrentChannel(), tre);
    EXPECT_TRUE(tre->flags & CHANNEL_FLAG_ACTIVE);

    ASSERT_EQ(store->SelectChannel(tre, false), S_OK);
    EXPECT_EQ(tuner.tuned.size(), 1u) << "the current channel is not tuned again";
    ASSERT_EQ(store->NextChannel(), S_OK);
    // The walk wraps from Tre to Uno inside the current device; the other device's Altro is not
    // visited.
    EXPECT_EQ(store->CurrentChannel(), uno) << "past the last the first";
    // PreviousChannelEntry is the channel that was current before the change, whereas
    // PreviousChannel steps back through the list.
    EXPECT_EQ(store->PreviousChannelEntry(), tre);
    EXPECT_FALSE(tre->flags & CHANNEL_FLAG_ACTIVE);
    ASSERT_EQ(store->PreviousChannel(), S_OK);
    EXPECT_EQ(store->CurrentChannel(), tre) << "before the first the last";
    ASSERT_EQ(store->PreviousChannel(), S_OK);
    EXPECT_EQ(store->CurrentChannel(), due);

    tuner.answer = E_ACCESSDENIED;
    EXPECT_EQ(store->SelectChannel(uno, true), E_ACCESSDENIED);
    // The tuner is asked first, and the current channel and its flag change after it has agreed.
    EXPECT_EQ(store->CurrentChannel(), due) << "a failed tuning changes nothing";
    EXPECT_FALSE(uno->flags & CHANNEL_FLAG_ACTIVE);
    // S_FALSE is a success code, so the change goes through and the caller gets the tuner's own
    // answer.
    tuner.answer = S_FALSE;
    EXPECT_EQ(store->SelectChannel(uno, true), S_FALSE) << "the tuner's answer";
    EXPECT_EQ(store->CurrentChannel(), uno);
    EXPECT_EQ(store->FindActiveChannel(), uno);
}

TEST_F(ChannelStoreFixture, SwitchingDevicesReopensTheRecorderAndTunesItsActiveChannel)
{
    TestTuner otherTuner;
    CHANNEL_LIST_ENTRY* analog = Register(tuner, "Analog");
    CHANNEL_LIST_ENTRY* analogChannel = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, analog);
    ASSERT_EQ(store->SelectChannel(analogChannel, true), S_OK);
    CHANNEL_LIST_ENTRY* digital = Register(otherTuner, "Digital");
    Add(CHANNEL_ENTRY_CHANNEL, "Rai 1", 0x10000, digital);
    EXPECT_EQ(store->SwitchToDevice(nullptr), E_FAIL);
    // The answer is S_OK although nothing was switched, so a caller has to ask for the current
    // device to know.
    EXPECT_EQ(store->SwitchToDevice(analog), S_OK);
    EXPECT_EQ(store->GetCurrentDevice(), digital) << "without a recorder window nothing happens";

    RecorderStandIn recorder;
    // Both are set before the switch, because the reopening hook registers this tuner with this
    // store.
    recorder.store = store.get();
    recorder.tuner = &tuner;
    EXPECT_EQ(store->SwitchToDevice(analog), S_OK);
    EXPECT_EQ(recorder.reopened, "Analog");
    // Two calls in this order, 0 and then 1, for one switch.
    EXPECT_EQ(recorder.states, (std::vector<int>{0, 1}));
    EXPECT_EQ(store->GetCurrentDevice(), analog);
    EXPECT_EQ(store->CurrentChannel(), analogChannel) << "the device's active channel";
    EXPECT_EQ(recorder.shown, "Uno");
    // The one tuning is from the SelectChannel at the start; the switch added none.
    EXPECT_EQ(tuner.tuned.size(), 1u) << "the current channel is shown, not tuned again";
}

TEST_F(ChannelStoreFixture, OnlyTheCurrentDevicesChannelsAreWalkedAndRemoved)
{
    TestTuner otherTuner;
    CHANNEL_LIST_ENTRY* other = Register(otherTuner, "Other");
    Add(CHANNEL_ENTRY_CHANNEL, "Altro", 9, other);
    CHANNEL_LIST_ENTRY* device = Register(tuner, "Tuner");
    // The first argument limits the question to the current device: the other one has a channel
    // and the answer is still empty. The second leaves the inputs out.
    EXPECT_TRUE(store->IsChannelListEmpty(true, false));
    Add(CHANNEL_ENTRY_CHANNEL, "S-Video", 18, device, CHANNEL_FLAG_SVIDEO_INPUT);
    EXPECT_FALSE(store->IsChannelListEmpty(true, false));
    EXPECT_TRUE(store->IsChannelListEmpty(true, true)) << "inputs only";
    CHANNEL_LIST_ENTRY* bouquet = Add(CHANNEL_ENTRY_BOUQUET, "Rai", 0, device);
    Add(CHANNEL_ENTRY_CHANNEL, "Rai 1", 0x10000, bouquet, CHANNEL_FLAG_MARKED);
    Add(CHANNEL_ENTRY_CHANNEL, "Rai 3", 0x10002, bouquet, CHANNEL_FLAG_RADIO);
    EXPECT_FALSE(store->IsChannelListEmpty(true, true));

    auto walk = [this](uint32_t mask) {
        std::string names;
        // The store itself holds the place in the walk, so it is reset before each one.
        store->ResetChannelIterator();
        while (CHANNEL_LIST_ENTRY* c = store->NextChannelOfDevice(mask))
            names += std::string(c->name) + ",";
        return names;
    };
    EXPECT_EQ(walk(0), "S-Video,Rai 1,Rai 3,");
    // One flag of the mask is enough: Rai 1 is marked, Rai 3 is a radio channel, and neither has
    // both. A mask of 0 lets every channel through, and the bouquet itself does not appear in
    // either walk.
    EXPECT_EQ(walk(CHANNEL_FLAG_MARKED | CHANNEL_FLAG_RADIO), "Rai 1,Rai 3,");

    EXPECT_EQ(store->RemoveDeviceChannels(&otherTuner), E_FAIL) << "not the current device";
    EXPECT_EQ(store->RemoveDeviceChannels(nullptr), E_FAIL);
    // Takes the input along too, unlike RemoveEntry, and leaves the device's own entry.
    ASSERT_EQ(store->RemoveDeviceChannels(&tuner), S_OK);
    EXPECT_EQ(device->firstChild, nullptr);
    EXPECT_EQ(store->EntryCount(), 3) << "two devices and the other's channel";
    EXPECT_TRUE(store->IsChannelListEmpty(true, false));
    EXPECT_FALSE(store->IsChannelListEmpty(false, false));
}

TEST_F(ChannelStoreFixture, SortingOrdersEveryChainByNameAndKind)
{
    struct Case {
        int order;
        const char* device;
        const char* bouquet;
    };
    // Names sort without regard to case, so delta stands between Beta and Mediaset. With the
    // TV-first order alone the bouquet leads and the names are sorted within television and radio;
    // with both orders the bouquet takes its place by name among the television channels. Order 0
    // leaves the order of adding.
    for (const Case& c : {
             Case{0, "Mediaset,r:Zeta,Beta,r:Alfa,delta,", "r:Zeta,Beta,r:Alfa,delta,"},
             Case{CHANNEL_SORT_BY_NAME, "r:Alfa,Beta,delta,Mediaset,r:Zeta,", "r:Alfa,Beta,delta,r:Zeta,"},
             Case{CHANNEL_SORT_TV_FIRST, "Mediaset,Beta,delta,r:Alfa,r:Zeta,", "Beta,delta,r:Alfa,r:Zeta,"},
             Case{CHANNEL_SORT_BY_NAME | CHANNEL_SORT_TV_FIRST, "Beta,delta,Mediaset,r:Alfa,r:Zeta,",
                  "Beta,delta,r:Alfa,r:Zeta,"},
         }) {
        // Each order starts from a new store, so one case does not sort what the last one left
        // behind.
        Fresh();
        CHANNEL_LIST_ENTRY* device = Add(CHANNEL_ENTRY_DEVICE, "Tuner", 0, nullptr);
        CHANNEL_LIST_ENTRY* bouquet = Add(CHANNEL_ENTRY_BOUQUET, "Mediaset", 0, device);
        int number = 0;
        for (const char* name : {"Zeta", "Beta", "Alfa", "delta"}) {
            // Zeta and Alfa become radio channels, which appear with r: in the expected chains.
            const uint32_t flags = name[0] == 'Z' || name[0] == 'A' ? CHANNEL_FLAG_RADIO : 0;
            Add(CHANNEL_ENTRY_CHANNEL, name, ++number, device, flags);
            Add(CHANNEL_ENTRY_CHANNEL, name, 0x10000 + number, bouquet, flags);
        }
        store->SortChannelEntries(device->firstChild, c.order);
        // The first child is read again after the sort, because another entry may now head the
        // chain.
        EXPECT_EQ(Chain(device->firstChild), c.device) << "order " << c.order;
        EXPECT_EQ(Chain(bouquet->firstChild), c.bouquet) << "order " << c.order;
        // The new head must have nothing before it, or a walk backwards would run on from it.
        EXPECT_EQ(device->firstChild->previous, nullptr);
    }
}

TEST_F(ChannelStoreFixture, TextsSplitAtTheFirstColon)
{
    struct Case {
        const char* text;
        bool result;
        const char* rest;
        const char* prefix;
    };
    // The split is at the first colon, so a:b:c gives a and b:c. A text without a colon counts as
    // a success but empties both strings, while an empty text fails and leaves the prefix at old.
    for (const Case& c : {Case{"S19.2E:Rai 1", true, "Rai 1", "S19.2E"}, Case{"a:b:c", true, "b:c", "a"},
                          Case{"no colon", true, "", ""}, Case{"", false, "", "old"}}) {
        std::string text = c.text, prefix = "old";
        EXPECT_EQ(CChannelListStore::SplitAtColon(&text, &prefix), c.result) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
        EXPECT_EQ(prefix, c.prefix) << c.text;
    }
    std::string text = "a:b";
    // Without a place for the prefix the call fails, even though the text has a colon.
    EXPECT_FALSE(CChannelListStore::SplitAtColon(&text, nullptr));
}

TEST_F(ChannelStoreFixture, TheDeviceKindComesFromTheRecordersLiveDevice)
{
    EXPECT_EQ(CChannelListStore::GetDeviceKindCode(), DEVICE_KIND_OTHER) << "no recorder window";
    RecorderStandIn recorder;
    struct Case {
        int32_t network;
        uint32_t tunerAnswer;
        bool analog;
        uint32_t expected;
    };
    // For networks 1 and 0 the upper half of the tuner's answer is kept: 0x50001 gives 0x50000,
    // which with 0xFFFC makes 0x5FFFC. For network 2 the same answer adds nothing and the code is
    // plain 0xFFFA.
    for (const Case& c : {Case{2, 0x50001, true, 0xFFFA}, Case{3, 0, false, 0xFFFB}, Case{1, 0x50001, true, 0x5FFFC},
                          Case{0, 0x50001, false, 0x5FFFD}, Case{0, 0, true, 0xFFFD}}) {
        recorder.network = c.network;
        recorder.tunerAnswer = c.tunerAnswer;
        recorder.analog = c.analog;
        EXPECT_EQ(CChannelListStore::GetDeviceKindCode(), c.expected) << c.network << " " << c.tunerAnswer;
    }
}

} // namespace
