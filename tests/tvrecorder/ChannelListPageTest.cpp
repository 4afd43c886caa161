// The channel-list window with the analog tuner's own page: "Avanzate"
// opens the page of the simulated converter beside the list, its Up button
// moves the selected channel in the window, and "Avanzate" again takes the
// page away.
#include "AnalogTunerFixture.h"
#include "DialogScripts.h"
#include "DialogSteps.h"
#include "InstalledSkin.h"
#include "KeptSettings.h"
#include "PlainWindowClass.h"
#include "WindowScreenshot.h"
#include "tests/support/BdaTunerFixture.h"

#include "ResourceIds.h"
#include "listeners/TvRecorderServices.h"
#include "platform/user/ComboBox.h"
#include "shell/SaveSampleBase.h"
#include "tvrecorder/VCRChannelList.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// Runs the channel-list window on the analog converter. The store creates the window through the
// recorder's service table, so the tests reach it through the store and not through a pointer of
// their own.
class ChannelListPageTest : public AnalogTunerFixture {
protected:
    void SetUp() override
    {
        parent = CreateWindowEx(0, PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr,
                                nullptr, nullptr);
        s_parent = parent;
        SaveSampleBase.VidRecVideoMonitorXPos = 20;
        SaveSampleBase.VidRecVideoMonitorYPos = 10;
        SaveSampleBase.VidRecVideoMonitorHeight = 630;
    }
    void TearDown() override
    {
        // The dialog is closed while the store, the controller and its parent window still exist.
        // The parent goes last.
        store.CloseDialog();
        GetTvRecorderServices().CreateChannelListWindow = nullptr;
        AnalogTunerFixture::TearDown();
        DestroyWindow(parent);
    }
    // Must run before a test shows the dialog, because it installs the function that creates the
    // window. A failed assertion in here ends this method but not the test that called it.
    void OpenWindow()
    {
        Open();
        // The converter becomes the store's current device (its entry is the first that names it).
        TSettings settings;
        std::snprintf(settings.videoDriver, sizeof settings.videoDriver, "%s", "converter");
        ASSERT_EQ(store.RegisterDevice(controller, &settings), S_OK);
        ASSERT_EQ(store.GetCurrentDevice(), device);
        auto& recorder = GetTvRecorderServices();
        // The functions placed in the service table capture nothing, so they find the parent
        // window through the static copy that SetUp stored.
        recorder.GetRecorderWindow = [] { return s_parent; };
        recorder.CreateChannelListWindow = [](CChannelListStore* s, HWND p) -> IChannelListWindow* {
            return CVCRChannelList::Open(s, p);
        };
    }
    CHANNEL_LIST_ENTRY* AddChannel(const char* name, int32_t number)
    {
        auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
        entry->type = CHANNEL_ENTRY_CHANNEL;
        entry->number = number;
        SetChannelEntryName(*entry, name);
        // AddEntry returns the pointer to work with from here on. Adding does not put the entry
        // under its device: LinkChild does that as a second step.
        CHANNEL_LIST_ENTRY* held = store.AddEntry(entry, device, false);
        store.LinkChild(device, nullptr, held);
        return held;
    }
    // Gives null while no dialog is open or when the dialog is of another class, so the tests
    // assert it before they use it.
    CVCRChannelList* Window() const { return dynamic_cast<CVCRChannelList*>(store.Dialog()); }

    TempDir folder;
    InstalledSkin skin{folder.Path()};
    KeptSettings keptSettings;
    HWND parent = nullptr;
    static inline HWND s_parent = nullptr;
};

TEST_F(ChannelListPageTest, AvanzateOpensTheTunersPageWhoseButtonsMoveTheChosenChannel)
{
    OpenWindow();
    AddChannel("Uno", 5);
    CHANNEL_LIST_ENTRY* two = AddChannel("Due", 6);
    // The channel is chosen in the store before the window exists, and the page opened later must
    // already be editing it.
    store.SelectChannel(two, true);
    store.ShowDialog(true);
    ASSERT_NE(Window(), nullptr);
    HWND window = Window()->GetSafeHwnd();
    // SendMessage returns after the command has been handled, so the page can be checked at once.
    // The same command sent again at the end closes it.
    SendMessage(window, WM_COMMAND, IDC_CHANNEL_LIST_ADVANCED, 0);
    ASSERT_TRUE(Window()->IsChannelPageOpen());
    CChannelPropertyPage_Analog* page = controller->ChannelPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetParent(page->GetSafeHwnd()), window);
    EXPECT_TRUE(IsWindowVisible(page->GetSafeHwnd()));
    EXPECT_EQ(page->EditedEntry(), two);
    EXPECT_EQ(DlgItemText(page->GetSafeHwnd(), IDC_ANALOG_NAME_SHOWN), "Due");

    // Up moves the selected channel before the one above it, in the store and the window.
    CHANNEL_LIST_ENTRY* before = two->previous;
    // Up needs a neighbour above to change places with. From "before, two" the order becomes "two,
    // before", which is why two->next is compared below.
    ASSERT_TRUE(before);
    ClickDlgItem(page->GetSafeHwnd(), IDC_ANALOG_UP);
    EXPECT_EQ(two->next, before);
    EXPECT_EQ(Window()->SelectedEntry(), two);

    // A typed name becomes the line's text.
    SetDlgItemText(page->GetSafeHwnd(), IDC_ANALOG_NAME, "Rete Due");
    // The notification that a combo box sends when the user types is sent by hand here, with the
    // control's id in the low word and the code in the high word. It carries the new text into the
    // entry and the tree line.
    SendMessage(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_ANALOG_NAME, CBN_EDITCHANGE),
                LPARAM(GetDlgItem(page->GetSafeHwnd(), IDC_ANALOG_NAME)));
    EXPECT_STREQ(two->name, "Rete Due");
    EXPECT_STREQ(Window()->Tree()->GetFirstSelectedItem()->GetText().GetString(), "Rete Due");
    Pump();
    SaveWindowScreenshot(window, "channel-list-analog-page");

    // Closing also clears the controller's page, so the page pointer taken above must not be used
    // after this.
    SendMessage(window, WM_COMMAND, IDC_CHANNEL_LIST_ADVANCED, 0);
    EXPECT_FALSE(Window()->IsChannelPageOpen());
    EXPECT_EQ(controller->ChannelPage(), nullptr);
}

} // namespace

namespace {

// The digital tuner on the fixture broadcast in the window: its satellite
// page beside the channels, and the LNB configuration from the page.
class DigitalChannelListPageTest : public BdaTunerFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, as the skin is linked into its folder tree. The skin and
        // the control classes are in place before a test opens the window.
        BdaTunerFixture::SetUp();
        InstalledSkin::LinkSkin(SourceDir() + "/resources/skin", Root("prog/Bitmaps"));
        RegisterSkinnedControlClasses();
        parent = CreateWindowEx(0, PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr,
                                nullptr, nullptr);
        s_parent = parent;
        auto& recorder = GetTvRecorderServices();
        recorder.GetRecorderWindow = [] { return s_parent; };
        recorder.CreateChannelListWindow = [](CChannelListStore* s, HWND p) -> IChannelListWindow* {
            return CVCRChannelList::Open(s, p);
        };
    }
    void TearDown() override
    {
        // The window closes before the two service functions are cleared and before the fixture
        // takes down what the window works on.
        store.CloseDialog();
        auto& recorder = GetTvRecorderServices();
        recorder.CreateChannelListWindow = nullptr;
        recorder.GetRecorderWindow = nullptr;
        BdaTunerFixture::TearDown();
        DestroyWindow(parent);
    }
    CVCRChannelList* Window() const { return dynamic_cast<CVCRChannelList*>(store.Dialog()); }
    HWND parent = nullptr;
    static inline HWND s_parent = nullptr;
};

TEST_F(DigitalChannelListPageTest, TheSatellitePageOpensBesideTheChannelsAndItsButtonShowsTheLnbDialog)
{
    Open(DVB_NETWORK_S, DVB_NETWORK_S);
    controller->SetUseDefaultTuningValues(true);
    // The preview is started before the window opens, so the tuner is already running when its
    // page is asked for.
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    for (const char* name : {"Rete Uno", "Rete Due"}) {
        auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
        entry->type = CHANNEL_ENTRY_CHANNEL;
        SetChannelEntryName(*entry, name);
        CHANNEL_LIST_ENTRY* held = store.AddEntry(entry, device, false);
        store.LinkChild(device, nullptr, held);
    }
    // The entry is looked up by name because the loop above does not keep the pointers it gets.
    CHANNEL_LIST_ENTRY* channel = ChannelNamed("Rete Uno");
    ASSERT_TRUE(channel);
    store.ShowDialog(true);
    ASSERT_NE(Window(), nullptr);
    HWND window = Window()->GetSafeHwnd();
    // Here the selection is made in the window itself once it is shown, not in the store
    // beforehand as in the analog test.
    Window()->SelectChannel(channel, true);
    ASSERT_EQ(Window()->SelectedEntry(), channel);
    SendMessage(window, WM_COMMAND, IDC_CHANNEL_LIST_ADVANCED, 0);
    ASSERT_TRUE(Window()->IsChannelPageOpen());
    CChannelPropertyPage_DVB* page = controller->DvbChannelPage();
    ASSERT_NE(page, nullptr);
    // The network type passed to Open decides the class of the page: a satellite tuner must give
    // the DVB-S one.
    EXPECT_NE(dynamic_cast<CChannelPropertyPage_DVBS*>(page), nullptr);
    EXPECT_EQ(GetParent(page->GetSafeHwnd()), window);
    // The page sits inside the window.
    RECT pageRect{}, windowRect{};
    // Both rectangles are in screen coordinates, so their edges can be compared directly.
    GetWindowRect(page->GetSafeHwnd(), &pageRect);
    GetWindowRect(window, &windowRect);
    EXPECT_LE(pageRect.right, windowRect.right);
    EXPECT_LE(pageRect.bottom, windowRect.bottom);
    Pump();
    SaveWindowScreenshot(window, "channel-list-satellite-page");

    int opened = 0;
    // The steps must be set up before the click, because the dialog is answered while the click is
    // being handled. Cancel closes it again, and opened stays 0 if no dialog with this title
    // appears.
    DialogSteps steps("Configurazione LNB", {[&](HWND dialog) {
                          ++opened;
                          Screenshot(dialog, "channel-list-lnb-dialog");
                          ClickDlgItem(dialog, IDCANCEL);
                      }});
    ClickDlgItem(page->GetSafeHwnd(), IDC_DVB_MULTI_LNB);
    EXPECT_EQ(opened, 1);
}

} // namespace
