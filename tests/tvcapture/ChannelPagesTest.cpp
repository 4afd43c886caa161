// The channel pages the tuners' controllers put into the channel-list
// window: the analog page's channel numbers, names and scan on the
// simulated converter, a broken import, the station-name table, and the
// digital page's scan of the fixture broadcast, the list of new services
// and the Up/Down auto-repeat.
#include "tests/support/AnalogTunerFixture.h"
#include "tests/support/DialogScripts.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/InstalledSkin.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/BdaTunerFixture.h"

#include "ResourceIds.h"
#include "audio/RequesterServices.h"
#include "core/HeadlessUiSink.h"
#include "export/MpegMuxExport.h"
#include "gui/controls/ProgressCtrl.h"
#include "platform/user/FileDialogs.h"
#include "listeners/TvRecorderServices.h"
#include "tvcapture/BDAAdvanced.h"
#include "tvcapture/ChannelPropertyPageDVB.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace tev::test;

// The store's window as the pages see it: a plain window they sit in.
class PageHostWindow : public IChannelListWindow {
public:
    // Keeps the handle without owning it; the fixtures create the window and destroy it in
    // TearDown.
    explicit PageHostWindow(HWND window) : m_window(window) {}
    bool IsVisible() const override { return true; }
    void BringToTop() override {}
    void RebuildTree() override { ++rebuilds; }
    void MarkEntry(CHANNEL_LIST_ENTRY*) override {}
    CHANNEL_LIST_ENTRY* SelectedEntry() const override { return nullptr; }
    void TakeOutEntry(CHANNEL_LIST_ENTRY*) override {}
    HWND__* WindowHandle() const override { return m_window; }
    // Notes the user clock's time instead of moving anything, so the auto-repeat test can check
    // when each move came. The other direction records nothing.
    HRESULT MoveSelectedUp() override
    {
        moves.push_back(GetUserClockTime());
        return S_OK;
    }
    HRESULT MoveSelectedDown() override { return S_OK; }
    std::vector<CHANNEL_LIST_ENTRY*> DisplayedEntries() const override { return shown; }

    // Counts the rebuild requests. Tests that need an exact number take the value before the step
    // and compare the difference.
    int rebuilds = 0;
    // What the export sees as the window's order. The pointers are not owned, so the entries must
    // outlive the export.
    std::vector<CHANNEL_LIST_ENTRY*> shown;
    std::vector<DWORD> moves;

private:
    HWND m_window;
};

// The message carries no buffer size, so the item must fit into 255 characters and a terminator.
// The buffer starts zeroed and reads as an empty text if nothing is copied.
std::string ComboItemText(HWND combo, int index)
{
    char text[256] = {};
    SendMessage(combo, CB_GETLBTEXT, WPARAM(index), LPARAM(text));
    return text;
}

// The host has to be visible itself, because IsWindowVisible is false for a child whose parent is
// hidden and the tests ask it about the page's controls.
HWND MakeHost()
{
    return CreateWindowEx(0, PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 620, nullptr, nullptr, nullptr,
                          nullptr);
}

// The 0 after the host asks for the page to open; the TearDown methods send the same request with
// 1 to close it. The rectangle lies inside the 320 by 620 host.
ChannelPageRequest OpenRequest(HWND host)
{
    return {sizeof(ChannelPageRequest), host, 0, RECT{10, 10, 300, 600}, nullptr};
}

// Steps the user clock until the condition holds (at most `steps` times).
template <class Condition>
bool StepUntil(Condition done, int steps, DWORD stepMs)
{
    // The condition is tested before each step and once more at the end, so it may run again after
    // it has come true. Callers use it to collect what the page shows on the way, and that must
    // bear being repeated.
    for (int i = 0; i < steps && !done(); ++i) {
        AdvanceUserClock(stepMs);
        Pump();
    }
    return done();
}

// Puts the analog page on a plain host window. Each test calls Open for the tuner and then
// OpenPage, because the page comes from the controller and reports to the window given to the
// store.
class AnalogPageTest : public AnalogTunerFixture {
protected:
    void SetUp() override { host = MakeHost(); }
    void TearDown() override
    {
        // The page is closed while its host and the controller still exist; then the host goes,
        // and the base fixture is torn down last. A test that made no controller has no page to
        // close.
        if (controller) {
            ChannelPageRequest close{sizeof(ChannelPageRequest), host, 1, RECT{}, nullptr};
            static_cast<IZQTuner*>(controller)->ShowChannelPage(&close);
        }
        DestroyWindow(host);
        AnalogTunerFixture::TearDown();
    }
    CChannelPropertyPage_Analog* OpenPage()
    {
        // The store takes ownership in the next line. The raw pointer is kept so that tests can
        // read the counters, and it is good only as long as the store keeps this window.
        window = new PageHostWindow(host);
        store.SetDialog(std::unique_ptr<IChannelListWindow>(window));
        ChannelPageRequest request = OpenRequest(host);
        EXPECT_EQ(static_cast<IZQTuner*>(controller)->ShowChannelPage(&request), S_OK);
        // A failed request is reported without ending the test here, so callers check the pointer
        // before they use it.
        return controller->ChannelPage();
    }
    // Looks the control up through the open page on every call, so it must not be used before
    // OpenPage has succeeded.
    HWND Item(int id) const { return GetDlgItem(controller->ChannelPage()->GetSafeHwnd(), id); }

    // Must stay above the skin: members are initialised in the order of declaration, and the skin
    // is built from this folder's path.
    TempDir folder;
    InstalledSkin skin{folder.Path()};
    HWND host = nullptr;
    PageHostWindow* window = nullptr;
};

TEST_F(AnalogPageTest, ThePageListsTheTunersChannelsAndTunesTheChosenOne)
{
    Open();
    CChannelPropertyPage_Analog* page = OpenPage();
    ASSERT_NE(page, nullptr);
    LONG lowest = 0, highest = 0;
    ASSERT_EQ(controller->GetChannelRange(&lowest, &highest), S_OK);
    HWND numbers = Item(IDC_ANALOG_NUMBER);
    // One item for each channel number, without gaps, so item i stands for lowest + i. The
    // selection of item 3 further down relies on this.
    ASSERT_EQ(SendMessage(numbers, CB_GETCOUNT, 0, 0), highest - lowest + 1);
    EXPECT_EQ(ComboItemText(numbers, 0), std::to_string(lowest));
    EXPECT_EQ(ComboItemText(numbers, int(highest - lowest)), std::to_string(highest));
    EXPECT_EQ(DlgItemText(page->GetSafeHwnd(), IDC_ANALOG_COUNTRY).empty(), false);

    // A second request while the page is open keeps the one page.
    ChannelPageRequest again = OpenRequest(host);
    EXPECT_EQ(static_cast<IZQTuner*>(controller)->ShowChannelPage(&again), S_OK);
    EXPECT_EQ(controller->ChannelPage(), page);

    // The input entries are not tuned by number.
    CHANNEL_LIST_ENTRY* input = device->firstChild;
    ASSERT_TRUE(input && (input->flags & CHANNEL_FLAG_INPUT));
    page->ShowChannel(input);
    EXPECT_FALSE(IsWindowEnabled(numbers));
    // CB_ERR means that no item is selected, so the number of an earlier channel does not stay in
    // the box beside an input.
    EXPECT_EQ(SendMessage(numbers, CB_GETCURSEL, 0, 0), CB_ERR);

    // A channel: choosing a number tunes it and shows the tuner's frequency.
    auto made = std::make_unique<CHANNEL_LIST_ENTRY>();
    made->type = CHANNEL_ENTRY_CHANNEL;
    made->number = lowest;
    SetChannelEntryName(*made, "Canale");
    // The pointer returned here is the one to use from now on. Adding puts the entry into the
    // store; the link below the device is a separate step.
    CHANNEL_LIST_ENTRY* channel = store.AddEntry(made, device, false);
    store.LinkChild(device, nullptr, channel);
    page->ShowChannel(channel);
    EXPECT_TRUE(IsWindowEnabled(numbers));
    // Setting the selection by message sends no CBN_SELCHANGE, so the notification a user's choice
    // would cause is sent by hand. Without it the page would not learn of the new number.
    SendMessage(numbers, CB_SETCURSEL, 3, 0);
    SendMessage(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_ANALOG_NUMBER, CBN_SELCHANGE), LPARAM(numbers));
    EXPECT_EQ(channel->number, lowest + 3);
    // The number is asked of the tuner as well as of the entry, since the entry alone could change
    // without the tuner having moved.
    LONG tuned = 0;
    EXPECT_EQ(controller->GetCurrentChannel(&tuned), S_OK);
    EXPECT_EQ(tuned, lowest + 3);
    EXPECT_NE(channel->tuningValue, 0);
    EXPECT_EQ(DlgItemText(page->GetSafeHwnd(), IDC_ANALOG_FINE_VALUE), std::to_string(channel->tuningValue) + " Hz");

    // Fine tuning moves one step each way.
    const int32_t before = channel->tuningValue;
    ClickDlgItem(page->GetSafeHwnd(), IDC_ANALOG_FINE_UP);
    const int32_t up = channel->tuningValue;
    EXPECT_GT(up, before);
    ClickDlgItem(page->GetSafeHwnd(), IDC_ANALOG_FINE_DOWN);
    EXPECT_EQ(channel->tuningValue, before);
    // The reset goes back to where the tuner puts the channel.
    ClickDlgItem(page->GetSafeHwnd(), IDC_ANALOG_FINE_UP);
    // Two steps up take the value away from where it was, so that a reset which did nothing, or
    // undid a single step, would fail.
    ClickDlgItem(page->GetSafeHwnd(), IDC_ANALOG_FINE_UP);
    ClickDlgItem(page->GetSafeHwnd(), IDC_ANALOG_FINE_RESET);
    EXPECT_EQ(channel->tuningValue, before);
    Screenshot(host, "channel_page_analog");
}

TEST_F(AnalogPageTest, AScanFromThePageRunsItsMeterToTheEndAndGivesTheControlsBack)
{
    Open();
    CChannelPropertyPage_Analog* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // Taken before the scan, because the device already has its input entries and the scan's
    // result is measured as a difference.
    const size_t before = Children(false).size();
    ClickDlgItem(page->GetSafeHwnd(), IDC_ANALOG_SCAN);
    ASSERT_EQ(page->ScanState(), PAGE_SCAN_STARTED);
    EXPECT_EQ(DlgItemText(page->GetSafeHwnd(), IDC_ANALOG_SCAN), "Interrompi scansione canale");
    EXPECT_TRUE(IsWindowVisible(Item(IDC_CHANNEL_PAGE_PROGRESS)));
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_ANALOG_ADD)));
    // The meter is hidden when the scan is over, so its highest position is gathered while the
    // clock is stepped. It is read before the state is tested, which lets the last step count too.
    int highest = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
            if (auto* meter = dynamic_cast<CZQ_ProgressCtrl*>(
                    CWnd::FromHandlePermanent(Item(IDC_CHANNEL_PAGE_PROGRESS))))
                highest = std::max(highest, meter->GetPos());
            return page->ScanState() == PAGE_SCAN_IDLE;
        },
        200, 1000));
    // The meter has to arrive at its end, not merely be hidden when the scan stops.
    EXPECT_EQ(highest, 100);
    EXPECT_EQ(controller->ScanState(), 0) << "the tuner was told to stop";
    EXPECT_EQ(DlgItemText(page->GetSafeHwnd(), IDC_ANALOG_SCAN), "Avvia processo ricerca emittenti");
    EXPECT_FALSE(IsWindowVisible(Item(IDC_CHANNEL_PAGE_PROGRESS)));
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_ANALOG_ADD)));
    EXPECT_EQ(Children(false).size(), before + 3) << "the simulated converter's three stations";
    EXPECT_GE(window->rebuilds, 1);
}

// Opening or closing the page forgets the range a scan read, the page
// opens only beside the recorder's window and tunes the tuner's input; a
// channel added by a scan or an archive shows in the channel list at once.
TEST_F(AnalogPageTest, ThePageRereadsTheRangeTunesTheTunerAndNeedsTheRecorderWindow)
{
    Open();
    IZQTuner* const tuner = controller;
    // The third value tells the commands apart: 1 starts a scan and 3 stops it. The pair leaves
    // the controller holding the range the scan read, without a page having been opened.
    CDirectShowController::ScanCommand start{20, 0, 1, {}}, stop{20, 0, 3, {}};
    ASSERT_EQ(tuner->SetScanState(&start, 0), S_OK);
    ASSERT_EQ(tuner->SetScanState(&stop, 0), S_OK);
    // Moves the input away from the tuner, so that a later range can come only from what was kept
    // and a change of routing can be seen.
    ASSERT_TRUE(controller->SetVideoSource(PhysConn_Video_Composite, 1));
    LONG lowest = 0, highest = 0;
    EXPECT_EQ(controller->GetChannelRange(&lowest, &highest), S_OK) << "the scan's range, kept";

    // With no function to ask for the recorder's window, the page must refuse to open. The refused
    // request still forgets the range but leaves the input at composite.
    GetTvRecorderServices().GetRecorderWindow = nullptr;
    ChannelPageRequest request = OpenRequest(host);
    EXPECT_EQ(tuner->ShowChannelPage(&request), E_FAIL);
    EXPECT_EQ(controller->ChannelPage(), nullptr);
    EXPECT_EQ(controller->GetRoutedVideoInputType(), PhysConn_Video_Composite);
    EXPECT_EQ(controller->GetChannelRange(&lowest, &highest), E_FAIL) << "forgotten, and the tuner not routed";

    // Only the address is used, as a handle that is not null. It is static because the function
    // below captures nothing.
    static int recorder;
    GetTvRecorderServices().GetRecorderWindow = [] { return reinterpret_cast<HWND>(&recorder); };
    ASSERT_NE(OpenPage(), nullptr);
    EXPECT_EQ(controller->GetRoutedVideoInputType(), PhysConn_Video_Tuner);

    // Read again before each step, since opening the page or an earlier step may have rebuilt the
    // list already.
    int rebuilds = window->rebuilds;
    ASSERT_EQ(controller->AddScannedChannel(7, 189'250'000), S_OK);
    EXPECT_EQ(window->rebuilds, rebuilds + 1) << "after a scanned channel";
    const std::string archive = (folder.Path() / "channels.dat").string();
    ASSERT_EQ(controller->ExportChannelList(archive.c_str()), S_OK);
    rebuilds = window->rebuilds;
    ASSERT_EQ(controller->ImportChannelList(archive.c_str()), S_OK);
    // The list holds channel 7 when the archive is read, which gives one rebuild for its removal
    // and one for the import.
    EXPECT_EQ(window->rebuilds, rebuilds + 2) << "once for the channel taken out, once with the imported ones";
}

TEST_F(AnalogPageTest, ABrokenImportNamesTheFileAndAFailedExportIsReported)
{
    Open();
    CChannelPropertyPage_Analog* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // Static, because the function that answers the file question captures nothing. The path is
    // assigned separately, as a static is initialised once but the folder is new for each run of
    // the test.
    static std::string broken;
    broken = (folder.Path() / "Sender.dat").string();
    WriteFileText(broken, "not a channel list");
    auto& requesters = GetRequesterServices();
    requesters.AskFileNameEx = [](char* path, const char*, const char*, const char*, const char*, int, DWORD, void*) {
        std::snprintf(path, MAX_PATH, "%s", broken.c_str());
        return 1;
    };
    // Gathers the message boxes as events while the scope lasts, so the test can read their texts.
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    const size_t channels = Children().size();
    ClickDlgItem(page->GetSafeHwnd(), IDC_CHANNEL_PAGE_IMPORT);
    requesters.AskFileNameEx = nullptr;
    std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    // The message names the file without folder and extension: Sender.dat appears as "Sender".
    EXPECT_EQ(boxes[0].text,
              "Si è verificato un errore. Il file Sender è danneggiato o non include una lista di "
              "canali valida.");
    EXPECT_EQ(Children().size(), channels) << "nothing was taken";

    // An export into a folder that does not exist tells the user.
    const std::string nowhere = (folder.Path() / "missing" / "list.dat").string();
    SetFileDialogAnswer([nowhere](FileDialogRequest&, std::vector<std::string>* paths) {
        paths->push_back(nowhere);
        return true;
    });
    ClickDlgItem(page->GetSafeHwnd(), IDC_CHANNEL_PAGE_EXPORT);
    SetFileDialogAnswer(nullptr);
    boxes = sink.Events(UiEventKind::Box);
    // The sink keeps its earlier events, so the import's box is still the first and the export's
    // is the second.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].text.find(nowhere), std::string::npos) << boxes[1].text;
}

// EntrySize promises two records but the file holds only section INTERNAL0. The second record is
// kept with dashes for its names, so the count follows EntrySize and the positions do not shift.
TEST(StationNames, RecordsComeFromTheirSectionsAndAMissingOneIsNamedDash)
{
    TempDir folder;
    const std::string path = (folder.Path() / "ZQ_ChannelList.ini").string();
    WriteFileText(path, "[INTERNAL]\nEntrySize=2\n[INTERNAL0]\nTVUID=7\nCH_SHORT=RAI1\nCH_LONG=Rai Uno\n");
    const std::vector<StationName> stations = LoadStationNames(path);
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0].tvUid, 7);
    EXPECT_EQ(stations[0].shortName, "RAI1");
    EXPECT_EQ(stations[0].longName, "Rai Uno");
    EXPECT_EQ(stations[1].shortName, "-");
    EXPECT_EQ(stations[1].longName, "-");
    EXPECT_TRUE(LoadStationNames((folder.Path() / "none.ini").string()).empty());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "none.ini")) << "the table is not made";
}

TEST(DvbPageTexts, TheNewServicesListStopsAfterItsLinesAndTheRepeatSpeedsUpToItsFloor)
{
    // Owns the programs; the list passed to NewServicesText holds plain pointers to them.
    std::vector<std::unique_ptr<DVB_PROGRAM>> held;
    std::vector<DVB_PROGRAM*> services;
    for (int i = 0; i < 25; ++i) {
        held.push_back(std::make_unique<DVB_PROGRAM>());
        held.back()->name = "S" + std::to_string(i);
        held.back()->provider = "P";
        services.push_back(held.back().get());
    }
    const std::string text = NewServicesText(services);
    // Of 25 services the lines S0 to S20 are written, each ending in a newline. The row of dots
    // that follows has none, so 21 newlines mean 21 services.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
    EXPECT_EQ(text.substr(0, 9), "S0 ... P\n");
    EXPECT_EQ(text.substr(text.size() - 14), "..............");
    // Exactly 21 services fill the list with nothing left over, which is the largest number that
    // must not bring the dots.
    services.resize(21);
    EXPECT_EQ(NewServicesText(services).find(".............."), std::string::npos);
    // The delays fit 230 minus ten times the counter: 1 gives 220, 5 gives 180 and 21 gives 20.
    // From 22 on the result stays at 10 and must not fall to zero or wrap around as an unsigned
    // number.
    const struct {
        int counter;
        UINT delay;
    } cases[] = {{1, 220}, {3, 200}, {5, 180}, {21, 20}, {22, 10}, {41, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(AutoRepeatDelayMs(c.counter), c.delay) << c.counter;
}

// The digital counterpart: the skin is linked into the fixture's own program folder, and both the
// terrestrial and the satellite page are opened through the same OpenPage.
class DvbPageTest : public BdaTunerFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, as the skin is linked into a folder below its root. The
        // control classes are registered before a page is made.
        BdaTunerFixture::SetUp();
        InstalledSkin::LinkSkin(SourceDir() + "/resources/skin", Root("prog/Bitmaps"));
        RegisterSkinnedControlClasses();
        host = MakeHost();
    }
    void TearDown() override
    {
        if (controller) {
            ChannelPageRequest close{sizeof(ChannelPageRequest), host, 1, RECT{}, nullptr};
            controller->ShowChannelPage(&close);
        }
        DestroyWindow(host);
        // Taken back after the page has closed. The function belongs to one test and must not be
        // called by the next.
        GetTvRecorderServices().SetRecorderBusy = nullptr;
        BdaTunerFixture::TearDown();
    }
    CChannelPropertyPage_DVB* OpenPage()
    {
        window = new PageHostWindow(host);
        store.SetDialog(std::unique_ptr<IChannelListWindow>(window));
        ChannelPageRequest request = OpenRequest(host);
        EXPECT_EQ(controller->ShowChannelPage(&request), S_OK);
        // Returned as the base page type. Satellite tests cast it to the derived page to reach the
        // preset question.
        return controller->DvbChannelPage();
    }
    HWND host = nullptr;
    PageHostWindow* window = nullptr;
};

TEST_F(DvbPageTest, AScanOfTheTerrestrialFixtureCountsItsServicesAndFillsTheStore)
{
    Open(DVB_NETWORK_T, DVB_NETWORK_T);
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    CChannelPropertyPage_DVB* page = OpenPage();
    ASSERT_NE(page, nullptr);
    UseFixtureFrequencies(); // the page chose its region; the fixture's frequencies stand for it
    // The recorder is busy from the scan's start to its end.
    static std::vector<std::tuple<bool, DWORD, UINT>> busy;
    // Static data outlives a run of the test, so calls from an earlier run are cleared.
    busy.clear();
    GetTvRecorderServices().SetRecorderBusy = [](bool on, DWORD timeoutMs, UINT pollMs) {
        busy.emplace_back(on, timeoutMs, pollMs);
    };
    ClickDlgItem(page->GetSafeHwnd(), IDC_DVB_SCAN);
    ASSERT_EQ(page->ScanState(), PAGE_SCAN_STARTED);
    EXPECT_EQ(controller->PreviewFlags(), BDA_PREVIEW_NEEDS_CHANNEL);
    // A single call up to here: busy was set once when the scan started, and nothing has ended it
    // yet.
    EXPECT_EQ(busy, (std::vector<std::tuple<bool, DWORD, UINT>>{{true, 0xFFFFFFFu, 500u}}));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page->GetSafeHwnd(), IDC_CHANNEL_PAGE_IMPORT)));
    // Keeps the successive texts without repeats. The text "3 (3)" is shown only in passing and
    // could not be found in the final state.
    std::vector<std::string> counts;
    ASSERT_TRUE(StepUntil(
        [&] {
            const std::string shown = DlgItemText(page->GetSafeHwnd(), IDC_DVB_FOUND);
            if (counts.empty() || counts.back() != shown)
                counts.push_back(shown);
            // Waits for the button's label as well as for the idle state, so the checks below see
            // the page after it has given its controls back.
            return page->ScanState() == PAGE_SCAN_IDLE &&
                   DlgItemText(page->GetSafeHwnd(), IDC_DVB_SCAN) == "Avvia processo ricerca emittenti";
        },
        200, 500))
        << ::testing::PrintToString(counts) << " state " << page->ScanState();
    EXPECT_NE(std::find(counts.begin(), counts.end(), "Emittenti trovate: 3 (3)"), counts.end());
    EXPECT_EQ(counts.back(), "Emittenti trovate: 0 (7)");
    // The second call ends the busy time with a timeout of 10000, and there is none in between.
    EXPECT_EQ(busy, (std::vector<std::tuple<bool, DWORD, UINT>>{{true, 0xFFFFFFFu, 500u}, {false, 10000u, 500u}}));
    EXPECT_TRUE(ChannelNamed("Rete Uno"));
    // Live again after the scan: the multiplexer fills its ring buffer for the picture.
    EXPECT_EQ(controller->PreviewFlags() & (BDA_PREVIEW_LIVE | BDA_PREVIEW_NEEDS_CHANNEL), BDA_PREVIEW_LIVE);
    // The cast checks that the writer is the multiplexer; only that type is asked for its ring
    // buffer.
    auto* mux = dynamic_cast<CMPEGMuxExport*>(controller->Writer());
    ASSERT_NE(mux, nullptr);
    EXPECT_NE(mux->RingBuffer(), nullptr);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page->GetSafeHwnd(), IDC_CHANNEL_PAGE_IMPORT)));
    EXPECT_GE(window->rebuilds, 1);
    Screenshot(host, "channel_page_dvbt");

    // The current channel's marks and order: the alphabetical order is the device's, toggled back and forth.
    CHANNEL_LIST_ENTRY* channel = ChannelNamed("Rete Uno");
    ASSERT_TRUE(channel);
    controller->ToggleFavourite(channel);
    // Tuning a channel shows its marks on the open page.
    ASSERT_EQ(store.SelectChannel(channel, true), S_OK);
    EXPECT_EQ(IsDlgButtonChecked(page->GetSafeHwnd(), IDC_DVB_FAVOURITE), UINT(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(page->GetSafeHwnd(), IDC_DVB_ALPHABETICAL), UINT(BST_UNCHECKED));
    // Kept for comparison: two toggles of the order must bring back the very same flags, with no
    // other bit changed.
    const uint32_t flags = device->flags;
    for (UINT shown : {BST_CHECKED, BST_UNCHECKED}) {
        // Only the notification is sent, so the box does not change by itself. The refresh that
        // follows has to set it from the device's state.
        SendMessage(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_DVB_ALPHABETICAL, BN_CLICKED), 0);
        page->UpdateChannelControls(nullptr);
        EXPECT_EQ(IsDlgButtonChecked(page->GetSafeHwnd(), IDC_DVB_ALPHABETICAL), shown);
    }
    EXPECT_EQ(device->flags, flags);

    // "Favorito" on the page takes the mark away and gives it back.
    for (UINT shown : {BST_UNCHECKED, BST_CHECKED}) {
        SendMessage(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_DVB_FAVOURITE, BN_CLICKED), 0);
        EXPECT_EQ(IsDlgButtonChecked(page->GetSafeHwnd(), IDC_DVB_FAVOURITE), shown);
        // The guide box follows the favourite box in both directions, and the program's own flag
        // is checked against the same value.
        EXPECT_EQ(IsDlgButtonChecked(page->GetSafeHwnd(), IDC_DVB_GUIDE), shown);
        EXPECT_EQ((controller->ProgramOfCode(channel->number)->flags & DVB_PROGRAM_FAVOURITE) != 0,
                  shown == BST_CHECKED);
    }
    EXPECT_EQ(controller->favourites.size(), 1u);

    // A second scan counts from nothing again.
    controller->SetScanListQuestion([] { return 1; }); // keep the lists
    UseFixtureFrequencies();
    ClickDlgItem(page->GetSafeHwnd(), IDC_DVB_SCAN);
    EXPECT_EQ(page->ScanState(), PAGE_SCAN_STARTED);
    // The count of 7 from the first scan must not be carried over, neither in front of the
    // brackets nor inside them.
    EXPECT_EQ(DlgItemText(page->GetSafeHwnd(), IDC_DVB_FOUND), "Emittenti trovate: 0 (0)");
}

TEST_F(DvbPageTest, AnExportWritesTheWindowsOrderAndItsFavouriteCopies)
{
    Open(DVB_NETWORK_T, DVB_NETWORK_T);
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    UseFixtureFrequencies();
    // Scans before a page exists. The page opened later has to take its marks from the current
    // channel, not from a scan of its own.
    Scan();
    CHANNEL_LIST_ENTRY* favourite = ChannelNamed("Rete Due");
    ASSERT_TRUE(favourite);
    controller->ToggleFavourite(favourite);
    ASSERT_EQ(store.SelectChannel(favourite, true), S_OK);
    CChannelPropertyPage_DVB* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(page->GetSafeHwnd(), IDC_DVB_FAVOURITE), UINT(BST_CHECKED)) << "the current channel's";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page->GetSafeHwnd(), IDC_DVB_AUDIO))) << "one sound track: no choice";
    CHANNEL_LIST_ENTRY* twoTracks = ChannelNamed("Canale Èmme");
    ASSERT_TRUE(twoTracks);
    ASSERT_EQ(store.SelectChannel(twoTracks, true), S_OK);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page->GetSafeHwnd(), IDC_DVB_AUDIO)));
    EXPECT_EQ(SendMessage(GetDlgItem(page->GetSafeHwnd(), IDC_DVB_AUDIO), CB_GETCOUNT, 0, 0), 2);
    // The terrestrial modulations carry the tuner's numbers.
    HWND modulation = GetDlgItem(page->GetSafeHwnd(), IDC_DVB_MODULATION);
    ASSERT_EQ(SendMessage(modulation, CB_GETCOUNT, 0, 0), 3);
    // As with any combo box set by message, the page hears of the choice only through the
    // notification sent next.
    SendMessage(modulation, CB_SETCURSEL, 2, 0);
    SendMessage(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_DVB_MODULATION, CBN_SELCHANGE), LPARAM(modulation));
    // Item 2 gives the value 3, so the modulation is not the item's position. Storing the position
    // would tune wrongly.
    EXPECT_EQ(controller->dvbtcModulation, 3) << "64QAM";
    // The window shows a bouquet, two channels in its own order and a favourite copy.
    CHANNEL_LIST_ENTRY favourites, copy, bouquet;
    favourites.type = CHANNEL_ENTRY_FAVOURITES;
    favourites.flags = CHANNEL_FLAG_FAVOURITE;
    copy.type = CHANNEL_ENTRY_CHANNEL;
    copy.flags = CHANNEL_FLAG_FAVOURITE;
    copy.parent = &favourites;
    copy.number = DvbChannelCode(1, 0);
    bouquet.type = CHANNEL_ENTRY_BOUQUET;
    // Both copies keep the favourite flag, yet they are expected as ordinary list lines. What
    // makes a favourite copy in the export is its parent, not the flag alone.
    CHANNEL_LIST_ENTRY second = copy, first = copy;
    second.parent = first.parent = &bouquet;
    second.number = DvbChannelCode(2, 1);
    first.number = DvbChannelCode(0, 2);
    // The favourite copy stands between the two channels. The archive is expected to list 2/1 and
    // 0/2 first, in the window's order, and the favourite 1/0 after them.
    window->shown = {&bouquet, &second, &favourites, &copy, &first};
    // A copy of the list, not a reference, so that a change made by the export would show.
    const std::vector<DVB_SIMPLE_LIST> own = controller->channelList;
    static std::string target;
    target = Root("order"); // without an extension: ".dat" is added
    SetFileDialogAnswer([](FileDialogRequest&, std::vector<std::string>* paths) {
        paths->push_back(target);
        return true;
    });
    ClickDlgItem(page->GetSafeHwnd(), IDC_CHANNEL_PAGE_EXPORT);
    SetFileDialogAnswer(nullptr);
    auto read = RunPythonScript("support/zq_archive.py", {"channels", target + ".dat"});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    // Pairs as transponder and service.
    EXPECT_NE(read.output.find("list\t2\t1\nlist\t0\t2\nfavourite\t1\t0\n"), std::string::npos)
        << read.output.substr(read.output.find("list"));
    EXPECT_EQ(controller->channelList, own) << "the controller's own list stays";
}

TEST_F(DvbPageTest, TheSearchListFollowsTheTypedNameAndTunesOnlyOnEnter)
{
    Open(DVB_NETWORK_T, DVB_NETWORK_T);
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    UseFixtureFrequencies();
    Scan();
    CChannelPropertyPage_DVB* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // Whatever the scan left as current; moving through the results must not change it.
    CHANNEL_LIST_ENTRY* current = store.CurrentChannel();
    HWND search = GetDlgItem(page->GetSafeHwnd(), IDC_DVB_SEARCH);
    SetWindowText(search, "rete");
    SendMessage(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_DVB_SEARCH, EN_CHANGE), LPARAM(search));
    CDVBsearch_ZQ_ListBox* list = page->SearchList();
    ASSERT_TRUE(list && IsWindowVisible(list->GetSafeHwnd()));
    // The scan's "Rete Uno" and "Rete Due" both start with the lower-case text.
    ASSERT_EQ(list->GetCount(), 2) << "names that start with the text, without regard to case";
    EXPECT_EQ(list->GetCurSel(), 0);
    // As the message loop hands keys on: through the page first.
    const auto key = [&](WPARAM code) {
        MSG message{list->GetSafeHwnd(), WM_KEYDOWN, code, 0, 0, {}};
        // A message the page has not used up goes on to its window. The page may also change the
        // target, which is why the handle is read back from the message afterwards.
        if (!page->PreTranslateMessage(&message))
            DispatchMessage(&message);
        return message.hwnd;
    };
    EXPECT_EQ(key(VK_DOWN), list->GetSafeHwnd());
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(store.CurrentChannel(), current) << "moving through the results tunes nothing";
    EXPECT_EQ(key('X'), search) << "typing goes on in the search box";
    // Read before Enter is pressed, because Enter closes the list and the tuned channel is
    // compared with this text.
    CString second;
    list->GetText(1, second);
    key(VK_RETURN);
    ASSERT_TRUE(store.CurrentChannel());
    EXPECT_STREQ(store.CurrentChannel()->name, second.GetString());
    EXPECT_FALSE(IsWindowVisible(list->GetSafeHwnd()));
}

TEST_F(DvbPageTest, AFileWithoutChannelLinesIsReportedAndChangesNothing)
{
    Open(DVB_NETWORK_T, DVB_NETWORK_T);
    ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
    UseFixtureFrequencies();
    Scan();
    CChannelPropertyPage_DVB* page = OpenPage();
    ASSERT_NE(page, nullptr);
    static std::string broken;
    // The extension matters: the question's filter must offer *.conf, which is checked inside the
    // answering function.
    broken = Root("Canali.conf");
    WriteFileText(broken, "no channel here\n:a group line\n");
    GetRequesterServices().AskFileNameEx = [](char* path, const char*, const char*, const char*, const char* filter,
                                              int, DWORD, void*) {
        EXPECT_NE(std::string(filter).find("*.conf"), std::string::npos) << "a terrestrial device offers channel files";
        std::snprintf(path, MAX_PATH, "%s", broken.c_str());
        return 1;
    };
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    // Both the store's entries and the controller's services are counted, since a failed import
    // could alter one and not the other.
    const int entries = store.EntryCount();
    const size_t services = controller->channelList.size();
    ClickDlgItem(page->GetSafeHwnd(), IDC_CHANNEL_PAGE_IMPORT);
    GetRequesterServices().AskFileNameEx = nullptr;
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    // The space after the name shows that the extension was left out; "Canali.conf" would not
    // match.
    EXPECT_NE(boxes[0].text.find("Il file Canali "), std::string::npos) << boxes[0].text;
    EXPECT_EQ(store.EntryCount(), entries);
    EXPECT_EQ(controller->channelList.size(), services);
    EXPECT_TRUE(ChannelNamed("Rete Uno"));
}

TEST_F(DvbPageTest, APendingNetworkStartsTheScanWhenThePageOpens)
{
    Open(DVB_NETWORK_T, DVB_NETWORK_T);
    controller->pendingNetwork = 0;
    CChannelPropertyPage_DVB* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // Opening the page does not start the scan at once. It begins when the messages are pumped, so
    // the request has returned and the page exists by then.
    EXPECT_EQ(page->ScanState(), PAGE_SCAN_IDLE);
    Pump();
    // The value -1 means that no network is waiting, so opening the page again would not start
    // another scan.
    EXPECT_EQ(controller->pendingNetwork, -1) << "taken once";
    EXPECT_NE(page->ScanState(), PAGE_SCAN_IDLE);
}

TEST_F(DvbPageTest, ASatelliteScanGoesOnToTheSatelliteOfTheNextLnb)
{
    Open(DVB_NETWORK_S, DVB_NETWORK_S);
    auto* page = dynamic_cast<CChannelPropertyPage_DVBS*>(OpenPage());
    ASSERT_NE(page, nullptr);
    // The answer No means a real scan. Without it the question would stand between the button and
    // the scan.
    page->SetPresetQuestion([] { return IDNO; });
    // The second LNB is given satellite 1, and the count of tries starts at the first LNB. The
    // scan is expected to end on network 1.
    controller->useLnb2 = 1;
    controller->lnbTryCount = 0;
    UseFixtureFrequencies();
    // Kept to show at the end that the list of transponders was replaced when the satellite
    // changed.
    const int first = controller->GetNetworkTransponderCount();
    ClickDlgItem(page->GetSafeHwnd(), IDC_DVB_SCAN);
    ASSERT_EQ(page->ScanState(), PAGE_SCAN_STARTED);
    std::vector<int> networks;
    std::set<std::string> firstFrequencies;
    ASSERT_TRUE(StepUntil(
        [&] {
            if (networks.empty() || networks.back() != controller->selectedNetwork)
                networks.push_back(controller->selectedNetwork);
            // Frequencies are gathered only while the first LNB is in use, so one shown during the
            // second satellite cannot stand in for one the first pass left out.
            if (controller->lnbTryCount == 0)
                firstFrequencies.insert(DlgItemText(page->GetSafeHwnd(), IDC_DVB_FREQUENCY));
            return page->ScanState() == PAGE_SCAN_IDLE &&
                   DlgItemText(page->GetSafeHwnd(), IDC_DVB_SCAN) == "Avvia processo ricerca emittenti";
        },
        400, 500));
    EXPECT_EQ(networks.back(), 1) << "the second LNB's satellite was scanned";
    // Every frequency of the first satellite, as the tuner takes it, comes before the next satellite.
    for (const auto& transponder : TsTunerBroadcast::Transponders())
        EXPECT_EQ(firstFrequencies.count(std::to_string(transponder.frequency * 1000LL)), 1u)
            << transponder.frequency << ": " << ::testing::PrintToString(firstFrequencies);
    EXPECT_GE(controller->lnbTryCount, 1);
    EXPECT_NE(controller->GetNetworkTransponderCount(), first);
}

TEST_F(DvbPageTest, TheSatellitePresetQuestionScansOnlyOnNo)
{
    Open(DVB_NETWORK_S, DVB_NETWORK_S);
    CChannelPropertyPage_DVB* opened = OpenPage();
    auto* page = dynamic_cast<CChannelPropertyPage_DVBS*>(opened);
    ASSERT_NE(page, nullptr);
    // Yes with no preset list installed, and Cancel: the page stays idle.
    for (int answer : {IDYES, IDCANCEL}) {
        // Adds the answer to a failure message, since both turns of the loop run the same lines.
        SCOPED_TRACE(answer);
        page->SetPresetQuestion([answer] { return answer; });
        ClickDlgItem(page->GetSafeHwnd(), IDC_DVB_SCAN);
        EXPECT_EQ(page->ScanState(), PAGE_SCAN_IDLE);
    }
    // Yes with the satellite's preset list installed: the list, then the live picture again, no scan.
    ASSERT_TRUE(controller->SaveDatabase(Root("prog/Bitmaps/default/SatFiles/DVBS_Def_Astra.dat")));
    // Puts the preview back to waiting for a channel. The live flag found after the click must
    // then come from loading the preset list.
    controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0);
    page->SetPresetQuestion([] { return IDYES; });
    ClickDlgItem(page->GetSafeHwnd(), IDC_DVB_SCAN);
    EXPECT_EQ(page->ScanState(), PAGE_SCAN_IDLE);
    EXPECT_EQ(controller->PreviewFlags() & (BDA_PREVIEW_LIVE | BDA_PREVIEW_NEEDS_CHANNEL), BDA_PREVIEW_LIVE);
    // The preset list is still installed, so the scan started here is due to the answer alone.
    page->SetPresetQuestion([] { return IDNO; });
    UseFixtureFrequencies();
    ClickDlgItem(page->GetSafeHwnd(), IDC_DVB_SCAN);
    EXPECT_EQ(page->ScanState(), PAGE_SCAN_STARTED);
}

TEST_F(DvbPageTest, HoldingUpMovesAfterHalfASecondThenFasterAndAClickMovesOnce)
{
    Open(DVB_NETWORK_S, DVB_NETWORK_S);
    CChannelPropertyPage_DVB* page = OpenPage();
    ASSERT_NE(page, nullptr);
    Screenshot(host, "channel_page_dvbs");
    HWND up = GetDlgItem(page->GetSafeHwnd(), IDC_DVB_UP);
    MSG press{up, WM_LBUTTONDOWN, MK_LBUTTON, 0, 0, {}};
    // The page notes the press but does not use it up, so the button would still get its message.
    EXPECT_TRUE(page->PreTranslateMessage(&press) == FALSE);
    const DWORD start = GetUserClockTime();
    // At most 1600 ms in steps of 10, enough for the fifth move at 1260. The expected times are
    // multiples of 10, so each can be met exactly.
    for (int i = 0; i < 160 && window->moves.size() < 5; ++i) {
        AdvanceUserClock(10);
        Pump();
    }
    ASSERT_EQ(window->moves.size(), 5u);
    // The first move comes after 500 ms, the next ones after 220, 200, 180 and 160 more: 500 + 220
    // = 720, then 920, 1100 and 1260.
    const DWORD expected[] = {500, 720, 920, 1100, 1260};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(window->moves[i] - start, expected[i]) << i;
    // The release after the repeats moves no more; a short click moves once.
    SendMessage(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_DVB_UP, BN_CLICKED), LPARAM(up));
    EXPECT_EQ(window->moves.size(), 5u);
    // The click that ends the holding is swallowed and sets the counter back, so the next click
    // counts as a short one and moves.
    EXPECT_EQ(page->RepeatCounter(), 0);
    SendMessage(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_DVB_UP, BN_CLICKED), LPARAM(up));
    EXPECT_EQ(window->moves.size(), 6u);
}

} // namespace

// "Configurazione Multi-LNB": the dialog shows the device's LNB, a frequency
// typed before a tick is kept, and "Applica" gives every transponder the
// LNB's words and the second LNB its satellite.
TEST_F(DvbPageTest, TheLnbDialogShowsTheLnbAndAppliesItToEveryTransponder)
{
    Open(DVB_NETWORK_S, DVB_NETWORK_S);
    // Two transponders, so that applying the dialog to just one of them would be noticed.
    for (int frequency : {11766000, 12111000}) {
        controller->transponders.push_back(std::make_unique<DVB_STREAM_INFO>());
        controller->transponders.back()->tuning[TUNE_FREQUENCY] = frequency;
    }
    CChannelPropertyPage_DVB* page = OpenPage();
    ASSERT_NE(page, nullptr);
    DvbTuningBlock tuning{};
    // Starts from the controller's present tuning and replaces only the LNB's words, so the rest
    // goes back unchanged.
    controller->GetTuning(&tuning);
    tuning[TUNE_INVERSION] = 1, tuning[TUNE_LNB_LOW] = 9750000, tuning[TUNE_LNB_HIGH] = 10600000,
    tuning[TUNE_LNB_SWITCH] = 11700000;
    controller->SetTuning(tuning, false);
    // A satellite's index switches an LNB on and -1 switches it off: the dialog must open with the
    // third ticked and the second and fourth unused.
    controller->useLnb2 = -1, controller->useLnb3 = 2, controller->useLnb4 = -1;
    // Set up before the button is clicked, because the dialog runs inside that click. The step
    // works in the open dialog and ends it with OK.
    tev::test::DialogSteps steps(
        "Configurazione LNB", {[&](HWND dialog) {
            EXPECT_EQ(DlgItemText(dialog, IDC_LNB_HIGH_OSCILLATOR), std::to_string(tuning[TUNE_LNB_HIGH]));
            EXPECT_EQ(DlgItemText(dialog, IDC_LNB_SWITCH), std::to_string(tuning[TUNE_LNB_SWITCH]));
            EXPECT_EQ(DlgItemText(dialog, IDC_LNB_LOW_OSCILLATOR), std::to_string(tuning[TUNE_LNB_LOW]));
            const HWND inversion = GetDlgItem(dialog, IDC_LNB_INVERSION);
            EXPECT_EQ(SendMessage(inversion, CB_GETCOUNT, 0, 0), 5);
            EXPECT_TRUE(IsWindowEnabled(inversion));
            // The list's items lie one above the stored value: 1 is shown as item 2, and item 3,
            // chosen below, is stored as 2.
            EXPECT_EQ(SendMessage(inversion, CB_GETCURSEL, 0, 0), tuning[TUNE_INVERSION] + 1);
            EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_LNB_USE_SECOND), UINT(BST_UNCHECKED));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_LNB_SATELLITE_SECOND)));
            EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_LNB_USE_THIRD), UINT(BST_CHECKED));
            EXPECT_EQ(SendMessage(GetDlgItem(dialog, IDC_LNB_SATELLITE_THIRD), CB_GETCURSEL, 0, 0), 2);
            Screenshot(dialog, "lnb_dialog");

            SetDlgItemText(dialog, IDC_LNB_HIGH_OSCILLATOR, "10700000");
            SetDlgItemText(dialog, IDC_LNB_SWITCH, "11800000");
            SetDlgItemText(dialog, IDC_LNB_LOW_OSCILLATOR, "9800000");
            SendMessage(inversion, CB_SETCURSEL, 3, 0);
            // Chosen while the box is still disabled. The tick that follows must enable it and
            // keep the choice, just as it keeps the typed oscillator values.
            SendMessage(GetDlgItem(dialog, IDC_LNB_SATELLITE_SECOND), CB_SETCURSEL, 1, 0);
            ClickDlgItem(dialog, IDC_LNB_USE_SECOND);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_LNB_SATELLITE_SECOND)));
            EXPECT_EQ(DlgItemText(dialog, IDC_LNB_HIGH_OSCILLATOR), "10700000") << "the typed value stays";
            ClickDlgItem(dialog, IDC_LNB_USE_THIRD);
            ClickDlgItem(dialog, IDOK);
        }});
    ClickDlgItem(page->GetSafeHwnd(), IDC_DVB_MULTI_LNB);
    // Shows that the step really ran; if no dialog had opened, the checks inside it would have
    // been passed over in silence.
    EXPECT_EQ(steps.opened, 1);
    for (const auto& transponder : controller->transponders) {
        EXPECT_EQ(transponder->tuning[TUNE_INVERSION], 2);
        EXPECT_EQ(transponder->tuning[TUNE_LNB_LOW], 9800000);
        EXPECT_EQ(transponder->tuning[TUNE_LNB_HIGH], 10700000);
        EXPECT_EQ(transponder->tuning[TUNE_LNB_SWITCH], 11800000);
    }
    // Satellite 1 was chosen for the second LNB and is stored by its index in the list.
    EXPECT_EQ(controller->useLnb2, 1);
    EXPECT_EQ(controller->useLnb3, -1) << "its tick taken away";
    EXPECT_EQ(controller->useLnb4, -1);
}
