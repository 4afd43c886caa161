// The channel-list window: its lines from the store, the order the tree
// list keeps, the context menu by the device's flags, reordering, tuning
// by Enter but not by the arrow keys, and closing held while a scan runs.
#include "IdleTuner.h"
#include "KeptSettings.h"
#include "InstalledSkin.h"
#include "OpenPopupMenu.h"
#include "PlainWindowClass.h"
#include "TestSupport.h"
#include "WindowScreenshot.h"

#include "listeners/TvRecorderServices.h"
#include "gui/composite/TreeListView.h"
#include "platform/user/Compositor.h"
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
class NotingTuner : public IdleTuner {
public:
    // Keeps the pointer, not a copy, so tests can compare it with the entries of the store. It is
    // valid as long as the store holds the entry.
    HRESULT SetChannel(const void* request) override
    {
        tuned.push_back(static_cast<const ChannelRequest*>(request)->entry);
        return S_OK;
    }
    // The state is read as 32-bit words. A first word other than 20 is refused; otherwise the
    // third word answers 2 during a scan and 0 without one.
    HRESULT GetTuningState(void* state, int32_t) override
    {
        auto* words = static_cast<uint32_t*>(state);
        if (words[0] != 20)
            return E_FAIL;
        words[2] = scanning ? 2 : 0;
        return S_OK;
    }
    // Keeps a copy, since the request belongs to the caller and need not outlast the call. The
    // request is noted even when pageAnswer is a failure.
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

// Gives each test a store of its own with one registered tuner, whose entry is the root under
// which channels and groups are hung.
class ChannelListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::snprintf(settings.videoDriver, sizeof settings.videoDriver, "%s", "tuner");
        store->RegisterDevice(&tuner, &settings);
        device = store->GetCurrentDevice();
    }
    // Puts the entry behind the parent's existing children, so the order of the calls is the
    // sibling order the tests expect. A null previous sibling is passed for this.
    CHANNEL_LIST_ENTRY* Add(int32_t type, const char* name, int32_t number, CHANNEL_LIST_ENTRY* parent,
                            uint32_t flags = 0)
    {
        auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
        entry->type = type;
        entry->flags = flags;
        entry->number = number;
        SetChannelEntryName(*entry, name);
        // From here on the pointer returned by the store is used, not the local one, since the
        // store now keeps the entry.
        CHANNEL_LIST_ENTRY* held = store->AddEntry(entry, device, false);
        store->LinkChild(parent, nullptr, held);
        return held;
    }
    // Writes each row as name@parent row, with -1 for the top level and "-" for a row without an
    // entry. "Alpha@0," is thus a channel below the first row.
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
    // A device without channels still yields one row, which has no entry; the window shows its
    // text for an empty list there.
    EXPECT_EQ(Names(ChannelListRows(*store)), "-@-1,");

    CHANNEL_LIST_ENTRY* bouquet = Add(CHANNEL_ENTRY_BOUQUET, "Provider", 0, device);
    Add(CHANNEL_ENTRY_CHANNEL, "beta", 1, bouquet);
    Add(CHANNEL_ENTRY_CHANNEL, "Alpha", 2, bouquet);
    CHANNEL_LIST_ENTRY* favourites = Add(CHANNEL_ENTRY_FAVOURITES, "Favoriti", 0, device, CHANNEL_FLAG_FAVOURITE);
    Add(CHANNEL_ENTRY_CHANNEL, "Alpha", 2, favourites, CHANNEL_FLAG_FAVOURITE);
    Add(CHANNEL_ENTRY_CHANNEL, "Beta", 3, device);
    Add(CHANNEL_ENTRY_CHANNEL, "Composite", 10012, device, CHANNEL_FLAG_COMPOSITE_INPUT);
    // Row numbers count the output, not the store: Favoriti is 0, its Alpha 1, Composite 2 and
    // Provider 3, which is why beta and Alpha name 3 as their parent. Within the group beta stays
    // before Alpha, as added.
    EXPECT_EQ(Names(ChannelListRows(*store)), "Favoriti@-1,Alpha@0,Composite@-1,Provider@-1,beta@3,Alpha@3,Beta@-1,")
        << "the favourites and the input first, the rest in sibling order";

    // Alphabetical: channels only, no favourite copies, equal names in store order.
    device->flags |= CHANNEL_FLAG_ALPHABETICAL;
    // Case is ignored, so beta and Beta are equal and keep their store order. The groups vanish,
    // all rows move to the top level, and the input loses its place at the top.
    EXPECT_EQ(Names(ChannelListRows(*store)), "Alpha@-1,beta@-1,Beta@-1,Composite@-1,");
}

TEST_F(ChannelListTest, InputsAndTheFavouritesStayOnTopWhicheverSideTheyAreOn)
{
    CHANNEL_LIST_ENTRY input, favourites, provider, channel;
    input.flags = CHANNEL_FLAG_COMPOSITE_INPUT;
    favourites.type = CHANNEL_ENTRY_FAVOURITES;
    provider.type = CHANNEL_ENTRY_BOUQUET;
    channel.type = CHANNEL_ENTRY_CHANNEL;
    // The text value is the result of comparing the names. It stands when both entries are of the
    // top kind or neither is; when just one is, the answer is -1 or 1 by its side, whatever the
    // text says. An input against a channel with text 1 thus still gives -1.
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
    // Two steps are needed: Uno, Due, Favoriti becomes Uno, Favoriti, Due and then Favoriti, Uno,
    // Due.
    store->SwapWithSibling(favourites, true);
    ASSERT_EQ(device->firstChild, favourites);

    // Uno carries the guide mark itself, while Due counts as a favourite through the copy with its
    // number in the favourites group. A check mark appears only together with an offered item, so
    // Uno's guide mark does not show when just favourites are offered. The group itself gets no
    // menu even when both are offered.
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
        // Assigned, not added, so no flag of the previous case stays on.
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
    // Two steps down bring the group back to the end, behind both channels, so a search that looks
    // at the first child alone would miss it.
    store->SwapWithSibling(favourites, false);
    store->SwapWithSibling(favourites, false);
    ASSERT_EQ(device->firstChild, one);
    EXPECT_TRUE(ChannelMenuFor(*store, two).favouriteChecked);
    EXPECT_FALSE(ChannelMenuFor(*store, one).favouriteChecked);
}

// The notes of a line: a favourite or guide mark on any of the device's
// channels of its number; none for what is no channel.
TEST_F(ChannelListTest, TheNotesFollowEveryChannelOfTheNumber)
{
    CHANNEL_LIST_ENTRY* one = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, device);
    CHANNEL_LIST_ENTRY* two = Add(CHANNEL_ENTRY_CHANNEL, "Due", 2, device, CHANNEL_FLAG_MARKED);
    CHANNEL_LIST_ENTRY* favourites = Add(CHANNEL_ENTRY_FAVOURITES, "Favoriti", 0, device, CHANNEL_FLAG_FAVOURITE);
    Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, favourites, CHANNEL_FLAG_FAVOURITE);
    // Uno has no favourite flag of its own; the note comes from the copy with number 1 in the
    // favourites group. The group and a null entry answer with no notes.
    const struct {
        CHANNEL_LIST_ENTRY* entry;
        bool favourite, guide;
    } cases[] = {{one, true, false}, {two, false, true}, {favourites, false, false}, {nullptr, false, false}};
    for (const auto& c : cases) {
        const ChannelNotes notes = ChannelNotesFor(*store, c.entry);
        EXPECT_EQ(notes.favourite, c.favourite) << (c.entry ? c.entry->name : "none");
        EXPECT_EQ(notes.guide, c.guide) << (c.entry ? c.entry->name : "none");
    }
}

TEST_F(ChannelListTest, MovingTheFirstUpFailsAndTheSecondUpBecomesTheFirstChild)
{
    CHANNEL_LIST_ENTRY* one = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, device);
    CHANNEL_LIST_ENTRY* two = Add(CHANNEL_ENTRY_CHANNEL, "Due", 2, device);
    CHANNEL_LIST_ENTRY* three = Add(CHANNEL_ENTRY_CHANNEL, "Tre", 3, device);
    three->logoId = CHANNEL_LOGO_NONE;
    // There is no sibling to swap with at either end, and the failure leaves the order as it was.
    EXPECT_EQ(store->SwapWithSibling(one, true), E_FAIL);
    EXPECT_EQ(store->SwapWithSibling(three, false), E_FAIL);
    EXPECT_EQ(store->SwapWithSibling(two, true), S_OK);
    EXPECT_EQ(Names(ChannelListRows(*store)), "Due@-1,Uno@-1,Tre@-1,");
    EXPECT_EQ(device->firstChild, two);
    // The swap also has to mend the links around the pair: the parent's first child, and the back
    // link of the sibling behind them, here Tre, which now follows Uno.
    EXPECT_EQ(one->previous, two);
    EXPECT_EQ(three->previous, one);
    EXPECT_EQ(store->SwapWithSibling(one, false), S_OK);
    EXPECT_EQ(Names(ChannelListRows(*store)), "Due@-1,Tre@-1,Uno@-1,");
    EXPECT_EQ(one->next, nullptr);
}

// The window over a stand-in recorder window, made as the store makes it.
class ChannelListWindowTest : public ChannelListTest {
protected:
    // The store opens its window through the recorder services, so these are filled in before a
    // test calls ShowDialog. The visible popup takes the place of the recorder's window as owner
    // and as receiver of its messages.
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
        // The window is made by the store's own route, so its opening and closing are seen through
        // store->Dialog().
        recorder.CreateChannelListWindow = [](CChannelListStore* s, HWND p) -> IChannelListWindow* {
            return CVCRChannelList::Open(s, p);
        };
    }
    // The store goes first, while the services and the parent window it works with still exist.
    // The services are shared by the whole process, so every function a test may have set is
    // cleared for the next one.
    void TearDown() override
    {
        store.reset();
        auto& recorder = GetTvRecorderServices();
        recorder.GetRecorderWindow = nullptr;
        recorder.CreateChannelListWindow = nullptr;
        recorder.IsEpgDialogWindowOpen = nullptr;
        DestroyWindow(parent);
    }
    void ExpectPlacedBesideTheMonitor() const
    {
        RECT rect{};
        GetWindowRect(Window()->GetSafeHwnd(), &rect);
        EXPECT_EQ(rect.left, 20);
        // The list may use the monitor's height less 10 pixels, 620 here, and is centred in it. A
        // window 420 high would start at 10 + (620 - 420) / 2 = 110.
        EXPECT_EQ(rect.top, 10 + (630 - 10 - (rect.bottom - rect.top)) / 2);
    }
    // Null when no window is open, since casting a null pointer gives null; tests check it before
    // using the window.
    CVCRChannelList* Window() const { return dynamic_cast<CVCRChannelList*>(store->Dialog()); }
    // Reads the texts from the first item on until GetNextItem returns null, so the result follows
    // the order of the tree and not that of the store.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        CChannelListZQTLC* tree = Window()->Tree();
        for (CZQ_ZQTLCViewItem* i = tree->GetItemAt(0); i; i = tree->GetNextItem(i))
            lines.push_back(i->GetText().GetString());
        return lines;
    }

    // The folder is declared before the skin, which is installed into it and is destroyed before
    // it.
    TempDir folder;
    InstalledSkin skin{folder.Path()};
    KeptSettings keptSettings;
    HWND parent = nullptr;
    // Static, because the service function above captures nothing and so cannot reach a member of
    // the fixture.
    static inline HWND recorderWindow = nullptr;
};

TEST_F(ChannelListWindowTest, ADeviceWithoutChannelsShowsOneLine)
{
    store->ShowDialog(true);
    ASSERT_NE(Window(), nullptr);
    ASSERT_NE(Window()->Tree(), nullptr);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Nessun canale definito"});
    ExpectPlacedBesideTheMonitor();
    // The line for the empty list is there to be read but stands for no channel, so there is no
    // entry to return.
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
    // Whatever the selection above tuned is dropped, so the checks that follow see just what
    // opening the window and the keys cause.
    tuner.tuned.clear();
    store->ShowDialog(true);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Uno", "Due", "Tre"}));
    // Opening selects the current channel without tuning it again.
    EXPECT_EQ(Window()->SelectedEntry(), one);
    EXPECT_TRUE(tuner.tuned.empty());

    CChannelListZQTLC* tree = Window()->Tree();
    // The arrow key moves the choice alone; the tuner hears of it with the Enter key below, and
    // then exactly once.
    EXPECT_TRUE(tree->HandleKey(VK_DOWN, 1, 0, true));
    EXPECT_EQ(Window()->SelectedEntry(), two);
    EXPECT_TRUE(tuner.tuned.empty());
    EXPECT_TRUE(tree->HandleKey(VK_RETURN, 1, 0, true));
    ASSERT_EQ(tuner.tuned.size(), 1u);
    EXPECT_EQ(tuner.tuned[0], two);
    EXPECT_EQ(store->CurrentChannel(), two);

    // A selection made by the list itself (a click) tunes at once.
    CZQ_ZQTLCViewItem* third = tree->GetNextItem(tree->GetFirstSelectedItem());
    // The path of a click: the tree reports the change to the window, which tunes without waiting
    // for Enter.
    tree->SelectItemNotify(third, true, false);
    ASSERT_EQ(tuner.tuned.size(), 2u);
    EXPECT_STREQ(tuner.tuned[1]->name, "Tre");

    // Moving up rebuilds the lines in the store's new order with the moved channel chosen.
    EXPECT_EQ(Window()->MoveSelectedUp(), S_OK);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Uno", "Tre", "Due"}));
    // The entry is asked for anew, because the items taken before the move belong to the lines
    // that were replaced.
    EXPECT_STREQ(Window()->SelectedEntry()->name, "Tre");
    PumpWindowMessages();
    SaveWindowScreenshot(Window()->GetSafeHwnd(), "channel-list");
}

// An open programme guide that runs no update leaves the list's choice
// and its channel page to the user.
TEST_F(ChannelListWindowTest, AnOpenGuideWithoutAnUpdateLetsTheListTuneAndOpenThePage)
{
    CHANNEL_LIST_ENTRY* one = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, device);
    Add(CHANNEL_ENTRY_CHANNEL, "Due", 2, device);
    store->SelectChannel(one, true);
    auto& recorder = GetTvRecorderServices();
    // The tuner is not scanning here, so an open guide is the one thing that could hold the list
    // back.
    recorder.IsEpgDialogWindowOpen = [] { return true; };
    store->ShowDialog(true);
    ASSERT_NE(Window(), nullptr);
    tuner.tuned.clear();
    CChannelListZQTLC* tree = Window()->Tree();
    tree->SelectItemNotify(tree->GetNextItem(tree->GetFirstSelectedItem()), true, false);
    ASSERT_EQ(tuner.tuned.size(), 1u);
    EXPECT_STREQ(tuner.tuned[0]->name, "Due");
    // The button's command is sent directly, and the page has to open although the guide is open.
    SendMessage(Window()->GetSafeHwnd(), WM_COMMAND, IDC_CHANNEL_LIST_ADVANCED, 0);
    EXPECT_TRUE(Window()->IsChannelPageOpen());
}

// Each line drawn offscreen: the skin's picture for an expanded group, a
// collapsed group, a channel and the selected channel (each its own face
// colour), the channel's logo at its top left, and the notes at the right
// edge: "Favorito" 30 pixels below the top, "EPG" 20 pixels above it when
// both show, else in its place.
TEST_F(ChannelListWindowTest, EachLineShowsItsPictureLogoAndNotes)
{
    // A logo atlas whose one cell is the TV logo, plain red (colours as 0xBBGGRR).
    const auto atlas = folder.Path() / "prog" / "Bitmaps" / "default";
    WriteBmp(atlas / "dvblogo.bmp", 40, 30, [](int, int) { return uint32_t(RGB(200, 40, 40)); });
    WriteFileText(atlas / "logo.ini", "[Base]\nCountX=1\nCountY=1\nLastLine=1\nDimX=40\nDimY=30\nChannelID0000=1\n");
    // The store from SetUp was built before the atlas was written, so a new one is made. Its
    // entries are new too: the tuner is registered again and the device pointer fetched anew, as
    // the old one died with the old store.
    store = std::make_unique<CChannelListStore>("");
    store->RegisterDevice(&tuner, &settings);
    device = store->GetCurrentDevice();
    CHANNEL_LIST_ENTRY* national = Add(CHANNEL_ENTRY_BOUQUET, "Nazionali", 0, device);
    CHANNEL_LIST_ENTRY* one = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, national, CHANNEL_FLAG_MARKED);
    one->logoId = CHANNEL_LOGO_TV;
    CHANNEL_LIST_ENTRY* two = Add(CHANNEL_ENTRY_CHANNEL, "Due", 2, national, CHANNEL_FLAG_MARKED);
    CHANNEL_LIST_ENTRY* local = Add(CHANNEL_ENTRY_BOUQUET, "Locali", 0, device);
    Add(CHANNEL_ENTRY_CHANNEL, "Quattro", 4, local);
    CHANNEL_LIST_ENTRY* three = Add(CHANNEL_ENTRY_CHANNEL, "Tre", 3, device);
    three->logoId = CHANNEL_LOGO_NONE;
    CHANNEL_LIST_ENTRY* favourites = Add(CHANNEL_ENTRY_FAVOURITES, "Favoriti", 0, device, CHANNEL_FLAG_FAVOURITE);
    Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, favourites, CHANNEL_FLAG_FAVOURITE);
    store->SelectChannel(two, true);
    store->ShowDialog(true);
    ASSERT_NE(Window(), nullptr);
    CChannelListZQTLC* tree = Window()->Tree();
    CZQ_ZQTLCView* view = tree->GetView();
    // Finds a line by its entry with a walk over the tree. The cast at the end gives both returns
    // the same type; a bare nullptr would not let the lambda's return type be deduced.
    const auto itemOf = [&](const CHANNEL_LIST_ENTRY* entry) {
        for (CZQ_ZQTLCViewItem* i = tree->GetItemAt(0); i; i = tree->GetNextItem(i))
            if (static_cast<CChannelListItem*>(i)->Entry() == entry)
                return i;
        return static_cast<CZQ_ZQTLCViewItem*>(nullptr);
    };
    // One group is opened and one closed, so both pictures of a group are on the screen. Quattro
    // lies in the closed one and has no line to check.
    view->Expand(itemOf(national), true, false);
    view->Expand(itemOf(local), false, false);
    // The pending paint messages have to run before the screen is put together, or the lines would
    // not be drawn yet.
    PumpWindowMessages();
    const ScreenImage& screen = ComposeScreen();
    const auto onScreen = [&](const CHANNEL_LIST_ENTRY* entry) {
        RECT cell{};
        EXPECT_TRUE(view->GetItemRect(itemOf(entry), &cell)) << entry->name;
        // The rectangle comes in the coordinates of the view's control, while the screen image is
        // read in screen coordinates. Two points are mapped, the upper left and the lower right
        // corner.
        MapWindowPoints(view->GetControl()->GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&cell), 2);
        return cell;
    };
    // Taken at the middle, near the lower edge, where neither the logo at the left nor the notes
    // at the right cover the face.
    const auto face = [&](const RECT& line) { return screen.ColorAt((line.left + line.right) / 2, line.bottom - 4); };
    // Counts pixels of the notes' yellow in a strip 70 wide and 14 high that ends 10 pixels before
    // the right edge. The colour is matched by range, red above 200, green from 141 to 229 and
    // blue below 90, so none of the faces in the table counts.
    const auto notePixels = [&](const RECT& line, int top) {
        int count = 0;
        for (int y = line.top + top; y < line.top + top + 14; ++y)
            for (int x = line.right - 10 - 70; x < line.right - 10; ++x) {
                const COLORREF c = screen.ColorAt(x, y);
                count += GetRValue(c) > 200 && GetGValue(c) > 140 && GetGValue(c) < 230 && GetBValue(c) < 90;
            }
        return count;
    };

    // The two flags tell whether a note stands at 10 and at 30 pixels below the top. Uno has both
    // marks, so its guide note moves up to 10; Due has the guide mark alone, which then stands at
    // 30.
    const struct {
        const CHANNEL_LIST_ENTRY* entry;
        int height;
        COLORREF face;
        bool epgAbove, noteBelow;
    } lines[] = {
        {national, 32, RGB(44, 62, 98), false, false}, {local, 32, RGB(62, 50, 90), false, false},
        {one, 48, RGB(36, 44, 64), true, true},   // favourite and guide
        {two, 48, RGB(0, 120, 215), false, true}, // selected, guide only
        {three, 48, RGB(36, 44, 64), false, false},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.entry->name);
        const RECT cell = onScreen(line.entry);
        EXPECT_EQ(cell.bottom - cell.top, line.height);
        EXPECT_EQ(face(cell), line.face);
        // More than five pixels count as a note, so a few stray ones do not.
        EXPECT_EQ(notePixels(cell, 10) > 5, line.epgAbove);
        EXPECT_EQ(notePixels(cell, 30) > 5, line.noteBelow);
    }
    // The logo inside its borders at the top left; a channel without one shows its face there.
    const RECT first = onScreen(one), plain = onScreen(three);
    // The logo begins 6 pixels inside the line and measures 40 by 30, so its centre is at 6 + 20
    // across and 6 + 15 down.
    EXPECT_EQ(screen.ColorAt(first.left + 6 + 20, first.top + 6 + 15), RGB(200, 40, 40));
    EXPECT_EQ(screen.ColorAt(plain.left + 6 + 20, plain.top + 6 + 15), RGB(36, 44, 64));
    SaveWindowScreenshot(Window()->GetSafeHwnd(), "channel-list-lines");
}

TEST_F(ChannelListWindowTest, TheMenuHoldsOnlyTheOfferedMarks)
{
    CHANNEL_LIST_ENTRY* one = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, device, CHANNEL_FLAG_MARKED);
    store->ShowDialog(true);
    ASSERT_NE(Window(), nullptr);
    // The device offers nothing yet, and a channel with a mark of its own does not bring up a menu
    // by itself.
    EXPECT_EQ(Window()->BuildContextMenu(one), nullptr);
    device->flags = CHANNEL_FLAG_OFFERS_GUIDE;
    HMENU menu = Window()->BuildContextMenu(one);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 1);
    EXPECT_EQ(GetMenuItemID(menu, 0), ID_CHANNEL_GUIDE_REQUEST);
    // The item is checked because Uno was added with the mark.
    EXPECT_EQ(GetMenuState(menu, ID_CHANNEL_GUIDE_REQUEST, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    // BuildContextMenu leaves the menu to its caller, who has to destroy it.
    DestroyMenu(menu);
}

TEST_F(ChannelListWindowTest, AvanzateWidensTheWindowForTheDevicesPageAndNarrowsItAgain)
{
    CHANNEL_LIST_ENTRY* one = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, device);
    store->SelectChannel(one, true);
    store->ShowDialog(true);
    ASSERT_NE(Window(), nullptr);
    HWND window = Window()->GetSafeHwnd();
    // Measured anew at each call, so it can be compared before and after each press of the button.
    const auto width = [&] {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect.right - rect.left;
    };
    const int narrow = width();
    // The same command opens the page and, sent again, closes it; the window's own state decides
    // which. Each press reaches the tuner as one request, told apart by its close field.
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

// The device commands act on the line the menu was opened on: without one
// nothing happens; "Attiva dispositivo" closes the open channel page,
// switches and opens it again; "Impostazione dispositivo" asks the recorder
// for its device settings and closes the window, but not during a scan.
TEST_F(ChannelListWindowTest, TheDeviceCommandsActOnTheLineOfTheMenu)
{
    CHANNEL_LIST_ENTRY* one = Add(CHANNEL_ENTRY_CHANNEL, "Uno", 1, device);
    // Without an offered mark the channel has no menu, and the commands below would never get a
    // line to act on.
    device->flags |= CHANNEL_FLAG_OFFERS_GUIDE;
    store->SelectChannel(one, true);
    store->ShowDialog(true);
    ASSERT_NE(Window(), nullptr);
    HWND window = Window()->GetSafeHwnd();
    // Goes the way of a right click, which is what makes the window remember the line; the device
    // commands sent later carry no line themselves.
    const auto openMenuOnFirstLine = [&] {
        OpenPopupMenu popup;
        CZQ_Sender sender;
        popup.Open([&] { Window()->OnRButtonDown(sender, POINT{5, 5}, Window()->Tree()->GetItemAt(0)); });
        EXPECT_FALSE(popup.commands.empty()) << "the menu opened";
    };
    // Looks for this one message to the parent and removes it, so each question sees just what was
    // posted since the last.
    const auto settingsAsked = [&] {
        MSG msg;
        return PeekMessage(&msg, parent, WM_RECORDER_DEVICE_SETTINGS, WM_RECORDER_DEVICE_SETTINGS, PM_REMOVE) != 0;
    };

    SendMessage(window, WM_COMMAND, ID_CHANNEL_DEVICE_SETTINGS, 0);
    EXPECT_TRUE(IsWindow(window)) << "no line remembered";
    EXPECT_FALSE(settingsAsked());

    SendMessage(window, WM_COMMAND, IDC_CHANNEL_LIST_ADVANCED, 0);
    ASSERT_TRUE(Window()->IsChannelPageOpen());
    RECT wide{};
    GetWindowRect(window, &wide);
    openMenuOnFirstLine();
    SendMessage(window, WM_COMMAND, ID_CHANNEL_ACTIVATE_DEVICE, 0);
    // The first request came from opening the page by hand; the activation adds the closing one
    // and the one that opens the page again.
    ASSERT_EQ(tuner.pages.size(), 3u);
    EXPECT_EQ(tuner.pages[1].close, 1u);
    EXPECT_EQ(tuner.pages[2].close, 0u);
    EXPECT_TRUE(Window()->IsChannelPageOpen());
    RECT after{};
    GetWindowRect(window, &after);
    // Closing and reopening has to cancel out; a width added without being taken back would show
    // here.
    EXPECT_EQ(after.right - after.left, wide.right - wide.left);
    SendMessage(window, WM_COMMAND, ID_CHANNEL_ACTIVATE_DEVICE, 0);
    EXPECT_EQ(tuner.pages.size(), 3u) << "the line was used and forgotten";

    openMenuOnFirstLine();
    // The menu was opened just before, so the scan is the one reason left for the command to do
    // nothing.
    tuner.scanning = true;
    SendMessage(window, WM_COMMAND, ID_CHANNEL_DEVICE_SETTINGS, 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(settingsAsked()) << "not while the scan runs";
    tuner.scanning = false;
    // Opened again so that the command has a line to act on once the scan is over.
    openMenuOnFirstLine();
    SendMessage(window, WM_COMMAND, ID_CHANNEL_DEVICE_SETTINGS, 0);
    EXPECT_FALSE(IsWindow(window)) << "closed as with OK";
    // The message waits in the parent's queue, so it can still be read after the list window is
    // gone.
    EXPECT_TRUE(settingsAsked());
    EXPECT_EQ(store->Dialog(), nullptr);
}

TEST_F(ChannelListWindowTest, ClosingWaitsForTheScanToEnd)
{
    store->ShowDialog(true);
    ASSERT_NE(Window(), nullptr);
    HWND window = Window()->GetSafeHwnd();
    tuner.scanning = true;
    // WM_CLOSE and the close button are two ways out, and OnCancel and OnOK below are two more;
    // during the scan all four have to leave the window open. The button's identifier goes with
    // WM_COMMAND, while WM_CLOSE takes no parameters.
    for (UINT message : {UINT(WM_CLOSE), UINT(WM_COMMAND)}) {
        SendMessage(window, message, message == WM_COMMAND ? WPARAM(IDC_CHANNEL_LIST_CLOSE) : 0, 0);
        EXPECT_TRUE(IsWindow(window));
    }
    Window()->OnCancel();
    Window()->OnOK();
    EXPECT_TRUE(IsWindow(window));
    // The store must still know its window after the refusals, since it would otherwise lose hold
    // of one that is open.
    EXPECT_NE(store->Dialog(), nullptr);

    tuner.scanning = false;
    // The same command that was refused now closes the window, and the store lets go of it.
    SendMessage(window, WM_COMMAND, IDC_CHANNEL_LIST_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(store->Dialog(), nullptr);
}

} // namespace
