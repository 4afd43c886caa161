// The channel-list window: its lines from the store, the order the tree
// list keeps, the context menu by the device's flags, reordering, tuning
// by Enter but not by the arrow keys, and closing held while a scan runs.
#include "InstalledSkin.h"
#include "PlainWindowClass.h"
#include "TestSupport.h"
#include "WindowScreenshot.h"

#include "listeners/TvRecorderServices.h"
#include "platform/user/Menu.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/CaptureControllerInterface.h"
#include "tvrecorder/VCRChannelList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// A tuner that notes what it tunes and answers its scan state.
class NotingTuner : public IZQTuner {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT SetChannel(const void* request) override
    {
        tuned.push_back(static_cast<const ChannelRequest*>(request)->entry);
        return S_OK;
    }
    HRESULT SetScanState(const void*, int32_t) override { return S_OK; }
    HRESULT GetTuningState(void* state, int32_t) override
    {
        auto* words = static_cast<uint32_t*>(state);
        if (words[0] != 20)
            return E_FAIL;
        words[2] = scanning ? 2 : 0;
        return S_OK;
    }
    HRESULT ShowChannelPage(void* request) override
    {
        pages.push_back(*static_cast<const ChannelPageRequest*>(request));
        return pageAnswer;
    }

    std::vector<CHANNEL_LIST_ENTRY*> tuned;
    std::vector<ChannelPageRequest> pages;
    HRESULT pageAnswer = S_OK;
    bool scanning = false;
};

class ChannelListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::snprintf(settings.videoDriver, sizeof settings.videoDriver, "%s", "tuner");
        store->RegisterDevice(&tuner, &settings);
        device = store->GetCurrentDevice();
    }
    CHANNEL_LIST_ENTRY* Add(int32_t type, const char* name, int32_t number, CHANNEL_LIST_ENTRY* parent,
                            uint32_t flags = 0)
    {
        auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
        entry->type = type;
        entry->flags = flags;
        entry->number = number;
        SetChannelEntryName(*entry, name);
        CHANNEL_LIST_ENTRY* held = store->AddEntry(entry, device, false);
        store->LinkChild(parent, nullptr, held);
        return held;
    }
    std::string Names(const std::vector<ChannelListRow>& rows) const
    {
        std::string names;
        for (const ChannelListRow& row : rows)
            names += (row.entry ? std::string(row.entry->name) : "-") + "@" + std::to_string(row.parentRow) + ",";
        return names;
    }

    std::unique_ptr<CChannelListStore> store = std::make_unique<CChannelListStore>("");
    NotingTuner tuner;
    TSettings settings;
    CHANNEL_LIST_ENTRY* device = nullptr;
};

TEST_F(ChannelListTest, TheLinesFollowTheDeviceAndItsOrder)
{
    EXPECT_EQ(Names(ChannelListRows(*store)), "-@-1,");

    CHANNEL_LIST_ENTRY* bouquet = Add(CHANNEL_ENTRY_BOUQUET, "Provider", 0, device);
    Add(CHANNEL_ENTRY_CHANNEL, "beta", 1, bouquet);
    Add(CHANNEL_ENTRY_CHANNEL, "Alpha", 2, bouquet);
    CHANNEL_LIST_ENTRY* favourites = Add(CHANNEL_ENTRY_FAVOURITES, "Favoriti", 0, device, CHANNEL_FLAG_FAVOURITE);
    Add(CHANNEL_ENTRY_CHANNEL, "Alpha", 2, favourites, CHANNEL_FLAG_FAVOURITE);
    Add(CHANNEL_ENTRY_CHANNEL, "Beta", 3, device);
    EXPECT_EQ(Names(ChannelListRows(*store)), "Provider@-1,beta@0,Alpha@0,Favoriti@-1,Alpha@3,Beta@-1,");

    // Alphabetical: channels only, no favourite copies, equal names in store order.
    device->flags |= CHANNEL_FLAG_ALPHABETICAL;
    EXPECT_EQ(Names(ChannelListRows(*store)), "Alpha@-1,beta@-1,Beta@-1,");
}

TEST_F(ChannelListTest, InputsAndTheFavouritesStayOnTopWhicheverSideTheyAreOn)
{
    CHANNEL_LIST_ENTRY input, favourites, provider, channel;
    input.flags = CHANNEL_FLAG_COMPOSITE_INPUT;
    favourites.type = CHANNEL_ENTRY_FAVOURITES;
    provider.type = CHANNEL_ENTRY_BOUQUET;
    channel.type = CHANNEL_ENTRY_CHANNEL;
    const struct {
        const CHANNEL_LIST_ENTRY *a, *b;
        int text, expected;
    } cases[] = {
        {&input, &channel, 1, -1},       {&channel, &input, -1, 1},   {&favourites, &provider, 1, -1},
        {&provider, &favourites, -1, 1}, {&provider, &channel, 1, 1}, {&channel, &provider, -1, -1},
        {&input, &favourites, 1, 1},     {&channel, &channel, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareChannelListEntries(c.a, c.b, c.text), c.expected) << c.a->type << "/" << c.b->type;
}

TEST_F(ChannelListTest, TheMenuOffersWhatTheDeviceAllows)
{
    CHANNEL_LIST_ENTRY* one = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, device, CHANNEL_FLAG_MARKED);
    CHANNEL_LIST_ENTRY* two = Add(CHANNEL_ENTRY_CHANNEL, "Due", 2, device);
    CHANNEL_LIST_ENTRY* favourites = Add(CHANNEL_ENTRY_FAVOURITES, "Favoriti", 0, device, CHANNEL_FLAG_FAVOURITE);
    Add(CHANNEL_ENTRY_CHANNEL, "Due", 2, favourites, CHANNEL_FLAG_FAVOURITE);
    // The favourites bouquet is not the device's first child with the mark yet: the first is "Uno".
    store->SwapWithSibling(favourites, true);
    store->SwapWithSibling(favourites, true);
    ASSERT_EQ(device->firstChild, favourites);

    const struct {
        uint32_t deviceFlags;
        CHANNEL_LIST_ENTRY* entry;
        bool shown, favourite, favouriteChecked, guide, guideChecked;
    } cases[] = {
        {0, one, false, false, false, false, false},
        {CHANNEL_FLAG_OFFERS_FAVOURITES, one, true, true, false, false, false},
        {CHANNEL_FLAG_OFFERS_FAVOURITES, two, true, true, true, false, false},
        {CHANNEL_FLAG_OFFERS_GUIDE, one, true, false, false, true, true},
        {CHANNEL_FLAG_OFFERS_GUIDE | CHANNEL_FLAG_OFFERS_FAVOURITES, two, true, true, true, true, false},
        {CHANNEL_FLAG_OFFERS_GUIDE | CHANNEL_FLAG_OFFERS_FAVOURITES, favourites, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        device->flags = c.deviceFlags;
        const ChannelMenuChoice choice = ChannelMenuFor(*store, c.entry);
        SCOPED_TRACE(std::string(c.entry->name) + " " + std::to_string(c.deviceFlags));
        EXPECT_EQ(choice.shown, c.shown);
        EXPECT_EQ(choice.favourite, c.favourite);
        EXPECT_EQ(choice.favouriteChecked, c.favouriteChecked);
        EXPECT_EQ(choice.guide, c.guide);
        EXPECT_EQ(choice.guideChecked, c.guideChecked);
    }

    // The favourites bouquet is found behind the device's plain channels too.
    device->flags = CHANNEL_FLAG_OFFERS_FAVOURITES;
    store->SwapWithSibling(favourites, false);
    store->SwapWithSibling(favourites, false);
    ASSERT_EQ(device->firstChild, one);
    EXPECT_TRUE(ChannelMenuFor(*store, two).favouriteChecked);
    EXPECT_FALSE(ChannelMenuFor(*store, one).favouriteChecked);
}

TEST_F(ChannelListTest, MovingTheFirstUpFailsAndTheSecondUpBecomesTheFirstChild)
{
    CHANNEL_LIST_ENTRY* one = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, device);
    CHANNEL_LIST_ENTRY* two = Add(CHANNEL_ENTRY_CHANNEL, "Due", 2, device);
    CHANNEL_LIST_ENTRY* three = Add(CHANNEL_ENTRY_CHANNEL, "Tre", 3, device);
    EXPECT_EQ(store->SwapWithSibling(one, true), E_FAIL);
    EXPECT_EQ(store->SwapWithSibling(three, false), E_FAIL);
    EXPECT_EQ(store->SwapWithSibling(two, true), S_OK);
    EXPECT_EQ(Names(ChannelListRows(*store)), "Due@-1,Uno@-1,Tre@-1,");
    EXPECT_EQ(device->firstChild, two);
    EXPECT_EQ(one->previous, two);
    EXPECT_EQ(three->previous, one);
    EXPECT_EQ(store->SwapWithSibling(one, false), S_OK);
    EXPECT_EQ(Names(ChannelListRows(*store)), "Due@-1,Tre@-1,Uno@-1,");
    EXPECT_EQ(one->next, nullptr);
}

// The window over a stand-in recorder window, made as the store makes it.
class ChannelListWindowTest : public ChannelListTest {
protected:
    void SetUp() override
    {
        ChannelListTest::SetUp();
        parent = CreateWindowEx(0, PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                nullptr, nullptr);
        recorderWindow = parent;
        // Beside the recorder's monitor, centred on its height.
        SaveSampleBase.VidRecVideoMonitorXPos = 20;
        SaveSampleBase.VidRecVideoMonitorYPos = 10;
        SaveSampleBase.VidRecVideoMonitorHeight = 630;
        auto& recorder = GetTvRecorderServices();
        recorder.GetRecorderWindow = [] { return recorderWindow; };
        recorder.CreateChannelListWindow = [](CChannelListStore* s, HWND p) -> IChannelListWindow* {
            return CVCRChannelList::Open(s, p);
        };
    }
    void TearDown() override
    {
        store.reset();
        auto& recorder = GetTvRecorderServices();
        recorder.GetRecorderWindow = nullptr;
        recorder.CreateChannelListWindow = nullptr;
        DestroyWindow(parent);
    }
    void ExpectPlacedBesideTheMonitor() const
    {
        RECT rect{};
        GetWindowRect(Window()->GetSafeHwnd(), &rect);
        EXPECT_EQ(rect.left, 20);
        EXPECT_EQ(rect.top, 10 + (630 - 10 - (rect.bottom - rect.top)) / 2);
    }
    CVCRChannelList* Window() const { return dynamic_cast<CVCRChannelList*>(store->Dialog()); }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        CChannelListZQTLC* tree = Window()->Tree();
        for (CZQ_ZQTLCViewItem* i = tree->GetItemAt(0); i; i = tree->GetNextItem(i))
            lines.push_back(i->GetText().GetString());
        return lines;
    }

    TempDir folder;
    InstalledSkin skin{folder.Path()};
    HWND parent = nullptr;
    static inline HWND recorderWindow = nullptr;
};

TEST_F(ChannelListWindowTest, ADeviceWithoutChannelsShowsOneLine)
{
    store->ShowDialog(true);
    ASSERT_NE(Window(), nullptr);
    ASSERT_NE(Window()->Tree(), nullptr);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Nessun canale definito"});
    ExpectPlacedBesideTheMonitor();
    EXPECT_FALSE(Window()->GetSelectedEntry(nullptr));
    PumpWindowMessages();
    SaveWindowScreenshot(Window()->GetSafeHwnd(), "channel-list-empty");
}

TEST_F(ChannelListWindowTest, ArrowKeysMoveWithoutTuningAndEnterTunes)
{
    CHANNEL_LIST_ENTRY* one = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, device);
    CHANNEL_LIST_ENTRY* two = Add(CHANNEL_ENTRY_CHANNEL, "Due", 2, device);
    Add(CHANNEL_ENTRY_CHANNEL, "Tre", 3, device);
    store->SelectChannel(one, true);
    tuner.tuned.clear();
    store->ShowDialog(true);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Uno", "Due", "Tre"}));
    // Opening selects the current channel without tuning it again.
    EXPECT_EQ(Window()->SelectedEntry(), one);
    EXPECT_TRUE(tuner.tuned.empty());

    CChannelListZQTLC* tree = Window()->Tree();
    EXPECT_TRUE(tree->HandleKey(VK_DOWN, 1, 0, true));
    EXPECT_EQ(Window()->SelectedEntry(), two);
    EXPECT_TRUE(tuner.tuned.empty());
    EXPECT_TRUE(tree->HandleKey(VK_RETURN, 1, 0, true));
    ASSERT_EQ(tuner.tuned.size(), 1u);
    EXPECT_EQ(tuner.tuned[0], two);
    EXPECT_EQ(store->CurrentChannel(), two);

    // A selection made by the list itself (a click) tunes at once.
    CZQ_ZQTLCViewItem* third = tree->GetNextItem(tree->GetFirstSelectedItem());
    tree->SelectItemNotify(third, true, false);
    ASSERT_EQ(tuner.tuned.size(), 2u);
    EXPECT_STREQ(tuner.tuned[1]->name, "Tre");

    // Moving up rebuilds the lines in the store's new order with the moved channel chosen.
    EXPECT_EQ(Window()->MoveSelectedUp(), S_OK);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Uno", "Tre", "Due"}));
    EXPECT_STREQ(Window()->SelectedEntry()->name, "Tre");
    PumpWindowMessages();
    SaveWindowScreenshot(Window()->GetSafeHwnd(), "channel-list");
}

TEST_F(ChannelListWindowTest, TheMenuHoldsOnlyTheOfferedMarks)
{
    CHANNEL_LIST_ENTRY* one = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, device, CHANNEL_FLAG_MARKED);
    store->ShowDialog(true);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->BuildContextMenu(one), nullptr);
    device->flags = CHANNEL_FLAG_OFFERS_GUIDE;
    HMENU menu = Window()->BuildContextMenu(one);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 1);
    EXPECT_EQ(GetMenuItemID(menu, 0), ID_CHANNEL_GUIDE_REQUEST);
    EXPECT_EQ(GetMenuState(menu, ID_CHANNEL_GUIDE_REQUEST, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    DestroyMenu(menu);
}

TEST_F(ChannelListWindowTest, AvanzateWidensTheWindowForTheDevicesPageAndNarrowsItAgain)
{
    CHANNEL_LIST_ENTRY* one = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, device);
    store->SelectChannel(one, true);
    store->ShowDialog(true);
    ASSERT_NE(Window(), nullptr);
    HWND window = Window()->GetSafeHwnd();
    const auto width = [&] {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect.right - rect.left;
    };
    const int narrow = width();
    SendMessage(window, WM_COMMAND, IDC_CHANNEL_LIST_ADVANCED, 0);
    EXPECT_TRUE(Window()->IsChannelPageOpen());
    EXPECT_EQ(width(), narrow + kChannelPageWidth);
    EXPECT_EQ(IsDlgButtonChecked(window, IDC_CHANNEL_LIST_ADVANCED), UINT(BST_CHECKED));
    ASSERT_EQ(tuner.pages.size(), 1u);
    EXPECT_EQ(tuner.pages[0].size, sizeof(ChannelPageRequest));
    EXPECT_EQ(tuner.pages[0].parent, window);
    EXPECT_EQ(tuner.pages[0].close, 0u);
    EXPECT_GT(tuner.pages[0].rect.right, tuner.pages[0].rect.left);

    SendMessage(window, WM_COMMAND, IDC_CHANNEL_LIST_ADVANCED, 0);
    EXPECT_FALSE(Window()->IsChannelPageOpen());
    EXPECT_EQ(width(), narrow);
    ASSERT_EQ(tuner.pages.size(), 2u);
    EXPECT_EQ(tuner.pages[1].close, 1u);

    // A device without a page leaves the window as it was.
    tuner.pageAnswer = E_NOTIMPL;
    SendMessage(window, WM_COMMAND, IDC_CHANNEL_LIST_ADVANCED, 0);
    EXPECT_FALSE(Window()->IsChannelPageOpen());
    EXPECT_EQ(width(), narrow);
    EXPECT_EQ(IsDlgButtonChecked(window, IDC_CHANNEL_LIST_ADVANCED), UINT(BST_UNCHECKED));
}

TEST_F(ChannelListWindowTest, ClosingWaitsForTheScanToEnd)
{
    store->ShowDialog(true);
    ASSERT_NE(Window(), nullptr);
    HWND window = Window()->GetSafeHwnd();
    tuner.scanning = true;
    for (UINT message : {UINT(WM_CLOSE), UINT(WM_COMMAND)}) {
        SendMessage(window, message, message == WM_COMMAND ? WPARAM(IDC_CHANNEL_LIST_CLOSE) : 0, 0);
        EXPECT_TRUE(IsWindow(window));
    }
    Window()->OnCancel();
    Window()->OnOK();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_NE(store->Dialog(), nullptr);

    tuner.scanning = false;
    SendMessage(window, WM_COMMAND, IDC_CHANNEL_LIST_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(store->Dialog(), nullptr);
}

} // namespace
