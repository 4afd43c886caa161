// The photo overview shows the first track's video objects as thumbnails
// that the frame cache's worker reads; they are drawn on the window's thread
// when they arrive, and a window closed while frames are queued is left alone.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/LoaderFixture.h"
#include "tests/support/OpenPopupMenu.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

#include "views/windows/FotoOverView.h"

#include "views/ObjectDrawing.h"
#include "views/DropPositions.h"
#include "views/PicturePainter.h"

#include "core/MainFrameServices.h"
#include "listeners/ViewServices.h"
#include "model/ExplorerServices.h"
#include "editing/AddFile.h"
#include "editing/EditingInstall.h"
#include "editing/WaveProjektObjects.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/TrackObjects.h"
#include "pictures/FrameCache.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Compositor.h"
#include "video/SourceFrames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Gives the tests a real overview window made from a template in memory, plus helpers that send it
// the list's notifications and find screen points in its items.
class CTestOverview : public CFotoOverViewBase {
public:
    explicit CTestOverview(ProjektInfo* project) : CFotoOverViewBase(0, nullptr, project) {}
    bool Make(bool withZoomCombo = false)
    {
        // The template is built at run time, so no resource is needed. Its one fixed child is a
        // static with the id IDC_FOV_CONTENT, as large as the dialog itself.
        DialogTemplate t;
        t.style = WS_POPUP | WS_VISIBLE;
        t.cx = 300;
        t.cy = 200;
        t.items.push_back({"STATIC", "", WS_CHILD, 0, 0, 0, 300, 200, static_cast<WORD>(IDC_FOV_CONTENT)});
        if (withZoomCombo) {
            // Set before CreateIndirect, because the zoom test reads the combo's entries and
            // selection as soon as Make returns. Without the combo both the zoom state and the
            // template stay as they are by default.
            m_zoom = {2, 9, 2, 90, 180};
            t.items.push_back(
                {"ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 0, 60, 80, static_cast<WORD>(IDC_FOV_ZOOM_COMBO)});
        }
        return CreateIndirect(t) != FALSE;
    }
    // The list's context-menu request over its first item.
    void RightClickOnFirstItem(POINT screen = POINT{-1, -1})
    {
        // The record and its item array live on this stack frame. That is enough because
        // SendMessage returns only after the handler has run.
        TLCNotifyInfo onItem;
        TreeElement* items[] = {GetControl()->GetChildItem(TLI_ROOT)};
        onItem.count = 1;
        onItem.items = items;
        onItem.point = screen;
        SendMessage(WM_FOV_TREELIST_EVENT, TLN_RBUTTONUP, reinterpret_cast<LPARAM>(&onItem));
    }
    // The screen point in the middle of an item's thumbnail.
    POINT ThumbnailMiddle(int index)
    {
        // Items are reached by walking from the root's first child, so index 1 takes one
        // GetNextItem step. The caller must ask for an item that exists.
        HTLITEM item = GetControl()->GetChildItem(TLI_ROOT);
        for (int k = 0; item && k < index; ++k)
            item = GetControl()->GetNextItem(item, TLGN_NEXT);
        RECT cell{};
        GetControl()->GetItemRect(item, &cell, 0);
        // The point lies a third of the item height below the cell's top, not half way down, so
        // that it falls on the thumbnail.
        POINT p{(cell.left + cell.right) / 2, cell.top + GetItemSize().cy / 3};
        // Item rectangles are in the list's client coordinates, while ScreenAt and the
        // notifications take screen points.
        GetControl()->ClientToScreen(&p);
        return p;
    }
};

// Compares channel by channel with a tolerance, since the clip's frames are lossy and come back
// slightly off. For a wanted 255 a channel of 232 passes (difference 23) and 231 does not (24).
bool Near(COLORREF c, COLORREF want)
{
    return std::abs(GetRValue(c) - GetRValue(want)) < 24 && std::abs(GetGValue(c) - GetGValue(want)) < 24 &&
           std::abs(GetBValue(c) - GetBValue(want)) < 24;
}

// Composes the screen anew on each call, so it sees what has been painted up to that moment and
// not an earlier state.
COLORREF ScreenAt(POINT p) { return ComposeScreen().ColorAt(p.x, p.y); }

// The service lambda in SetUp captures nothing, so it reaches the running test's project through
// this global.
ProjektInfo* g_current = nullptr;

// Sets up one track with two video objects cut from the same clip: red begins in its red second,
// blue in its blue second. The frame cache's maker function is wrapped so that a test can hold it
// back through release and see in makers which thread it ran on.
struct FotoOverView : loader::LoaderTest {
    void SetUp() override
    {
        LoaderTest::SetUp();
        // A skip in SetUp leaves out the test body, but TearDown still runs. That is why TearDown
        // checks whether there is a cache at all.
        if (!tev::test::OnPath("ffmpeg"))
            GTEST_SKIP() << "ffmpeg is needed";
        InstallEditingServices();
        // One second red, then one second blue.
        const std::string clip = dir / "media/clip.avi";
        // Two one-second colour sources at 25 frames a second are joined into a clip of 50 frames.
        // MJPEG codes every frame on its own, so a frame in the blue part does not depend on the
        // red ones.
        ASSERT_TRUE(loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=160x120:r=25:d=1",
                                 "-f", "lavfi", "-i", "color=c=blue:s=160x120:r=25:d=1", "-filter_complex",
                                 "[0][1]concat=n=2:v=1", "-c:v", "mjpeg", "-q:v", "2", clip}));
        built = std::make_unique<ArrangementBuilder>(1);
        p = built->vip;
        p->pi_Periods = 48000;
        red = AddFileToArrangement(clip.c_str(), clip.c_str(), 0, ENDLESS, p, INSERT_OPTION_UPDATE_END,
                                   IsInsertableFileType(40), 0, 0, -1);
        ASSERT_NE(red, nullptr);
        // Inserted at red's end time, so the objects follow each other on the track and the
        // overview lists red first.
        blue = AddFileToArrangement(clip.c_str(), clip.c_str(), red->ple_EndZeit, ENDLESS, p, INSERT_OPTION_UPDATE_END,
                                    IsInsertableFileType(40), 0, 0, -1);
        ASSERT_NE(blue, nullptr);
        // The second object starts one and a half seconds into its clip.
        const int32_t shift = (blue->ple_EndSample - blue->ple_StartSample) * 3 / 4;
        // Start sample and end time move by the same amount, which keeps source range and length
        // in step. If the clip spans 96000 samples, the shift is 72000: blue then starts 1.5
        // seconds in and plays the remaining 24000.
        blue->ple_StartSample += shift;
        blue->ple_EndZeit -= shift;
        g_current = p;
        GetMainFrameServices().GetCurrentProject = [] { return g_current; };
        const std::thread::id main = std::this_thread::get_id();
        // The main thread's id is captured by value here, on the test's thread, so that the maker
        // can compare it with the thread it is called on.
        cache = std::make_unique<CDynamicFrameCache>(
            [this, main](ProjektInfo* source, int64_t time, const VideoFrameInfo& wanted, PlayListEntry*) {
                // Holds the worker while a test keeps release false. The flag is atomic because
                // the test's thread sets it while the worker is polling.
                while (!release)
                    std::this_thread::yield();
                {
                    // The lock covers only the insertion, not the slow frame reading after it. The
                    // tests look at makers without the lock, but only after WaitIdle.
                    std::lock_guard hold(lock);
                    makers.insert(std::this_thread::get_id() == main);
                }
                // The request is const, while the reading function takes a pointer to a writable
                // info, so it gets a copy.
                VideoFrameInfo info = wanted;
                return GetVideoFrameFromPhysicalPI(source, time, 0, &info, 0, nullptr);
            },
            FrameCacheSettings{});
        SetVideoFrameCache(cache.get());
    }
    void TearDown() override
    {
        // Must come before WaitIdle: a test that ended early may have left release false, and the
        // worker would then spin for ever while this thread waits for it.
        release = true;
        if (cache)
            cache->WaitIdle();
        // The cache is taken out of the global access before it is destroyed, and the project goes
        // only after the cache, since the maker reads from project sources.
        SetVideoFrameCache(nullptr);
        cache.reset();
        built.reset();
        RemoveEditingServices();
        LoaderTest::TearDown();
    }

    KeptServiceTables kept;
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    PlayListEntry* red = nullptr;
    PlayListEntry* blue = nullptr;
    std::unique_ptr<CDynamicFrameCache> cache;
    // Starts true, so frames are made at once unless a test asks to hold them back.
    std::atomic<bool> release{true};
    std::mutex lock;
    std::set<bool> makers; // true: a frame was made on the test's own thread
};

} // namespace

TEST_F(FotoOverView, ThumbnailsArriveOnTheCachesThreadAndAreDrawnOnTheWindowsThread)
{
    release = false; // the worker holds the requests until the window has painted
    CTestOverview window(p);
    ASSERT_TRUE(window.Make());
    ASSERT_NE(window.GetControl(), nullptr);
    // Both objects already have items when creation returns; no explicit SyncItems is needed.
    EXPECT_EQ(window.GetControl()->GetCount(), 2);
    // Painting is what asks for the frames. The worker takes the requests but stays in its loop,
    // so the thumbnails have nothing to show yet.
    window.UpdateWindow();
    PumpWindowMessages();
    const POINT first = window.ThumbnailMiddle(0), second = window.ThumbnailMiddle(1);
    EXPECT_FALSE(Near(ScreenAt(first), RGB(255, 0, 0))) << "no frame before the worker has read it";

    release = true;
    // Now the frames are read, but this thread has not handled any message since. The screen must
    // therefore be unchanged until the next PumpWindowMessages.
    cache->WaitIdle();
    // Comparing with exactly {false} also fails when the set is empty, so it proves that the
    // worker did make frames.
    EXPECT_EQ(makers, std::set<bool>{false}) << "frames are read on the cache's thread";
    EXPECT_FALSE(Near(ScreenAt(first), RGB(255, 0, 0))) << "nothing drawn from the worker's thread";
    PumpWindowMessages();
    SaveWindowScreenshot(window.m_hWnd, "foto_overview");
    EXPECT_TRUE(Near(ScreenAt(first), RGB(255, 0, 0)))
        << "the first object starts in the red second: " << std::hex << ScreenAt(first) << " at " << std::dec << first.x
        << "," << first.y;
    EXPECT_TRUE(Near(ScreenAt(second), RGB(0, 0, 255))) << "the second starts in the blue second";
    SaveWindowScreenshot(window.m_hWnd, "foto_overview");

    // Painted again from the kept frames, without asking the worker.
    makers.clear();
    // The list is a child window with its own update region, so dialog and list are invalidated
    // separately.
    window.Invalidate(TRUE);
    window.GetControl()->Invalidate(TRUE);
    window.GetControl()->UpdateWindow();
    // Gives any wrongly queued request the time to reach the maker, where it would show up in
    // makers.
    cache->WaitIdle();
    EXPECT_TRUE(makers.empty());
    EXPECT_TRUE(Near(ScreenAt(first), RGB(255, 0, 0)));
    window.DestroyWindow();
}

TEST_F(FotoOverView, AClosedWindowDropsTheFramesStillQueuedForIt)
{
    release = false; // the worker holds the requests
    // Held by pointer so that the window object can be destroyed in the middle of the test, while
    // the cache still has its requests.
    auto window = std::make_unique<CTestOverview>(p);
    ASSERT_TRUE(window->Make());
    window->UpdateWindow();
    window->GetControl()->UpdateWindow();
    PumpWindowMessages();
    // The shared pointer keeps the arrivals object alive beyond the window, as a frame callback
    // still queued would need it to.
    const std::shared_ptr<OverviewFrameArrivals> arrivals = window->GetFrameArrivals();
    ASSERT_TRUE(arrivals->IsAttached());
    // Destroying the window and deleting its object are two steps. The arrivals must be detached
    // after the first one, because a frame could come in between.
    window->DestroyWindow();
    EXPECT_FALSE(arrivals->IsAttached()) << "detached when the window goes, before its object does";
    window.reset();

    release = true;
    cache->WaitIdle();
    PumpWindowMessages();
    EXPECT_TRUE(arrivals->Take().empty()) << "nothing is kept for the closed window";

    // Stands for a callback that delivers only after the window has gone. It is reference counted,
    // so it is given up with Release and not with delete.
    CThreadeGetFrameDrawItemCB* late = new CThreadeGetFrameDrawItemCB(p, arrivals);
    // The frame is in the cache although its window was closed: closing drops the delivery, not
    // the reading. The reference obtained here is released below.
    IZQVideoFrame* frame = cache->FindCachedFrame(red->ple_PI, OverviewFrameTime(red));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(late->OnFrame(red->ple_PI, OverviewFrameTime(red), frame), E_INVALIDARG);
    // The arrivals are detached here too, yet the answer is E_POINTER, so a missing frame is
    // reported ahead of a missing window.
    EXPECT_EQ(late->OnFrame(red->ple_PI, OverviewFrameTime(red), nullptr), E_POINTER);
    frame->Release();
    late->Release();
}

TEST_F(FotoOverView, OnlyVideoAndPictureObjectsOfRealMaterialAreShown)
{
    EXPECT_TRUE(IsShownInOverview(red));
    // Each row names one flag word of the object or its sample and the bit that alone must hide
    // it.
    struct Case {
        const char* what;
        uint32_t* word;
        uint32_t bit;
    };
    const Case hidden[] = {
        {"parked", &red->ple_Flags2, PLE2_PARKED},
        {"third flag word's 0x40000000", &red->ple_Flags3, 0x40000000},
        {"a generated source", &red->ple_SI->si_MediaFlags, MF_EFFECT},
    };
    // One bit is set at a time and cleared again, so no row can pass because of another. Clearing
    // restores the word, since the object was shown before and so had none of these bits.
    for (const Case& c : hidden) {
        *c.word |= c.bit;
        EXPECT_FALSE(IsShownInOverview(red)) << c.what;
        *c.word &= ~c.bit;
    }
    // The media word is replaced as a whole, not by single bits, so it is kept and put back
    // afterwards.
    const uint32_t media = red->ple_SI->si_MediaFlags;
    red->ple_SI->si_MediaFlags = MF_WAVEFILE | MF_STEREO;
    EXPECT_FALSE(IsShownInOverview(red)) << "audio";
    red->ple_SI->si_MediaFlags = MF_PICTURE | MF_FILE;
    EXPECT_TRUE(IsShownInOverview(red)) << "a picture";
    red->ple_SI->si_MediaFlags = media;
    EXPECT_FALSE(IsShownInOverview(nullptr));
}

TEST_F(FotoOverView, SelectionGoesBothWaysAndSyncFollowsTheTrack)
{
    // Set before the window exists, because the items take over the objects' selection when they
    // are made.
    red->ple_Flags |= PLE_SELECTED;
    CTestOverview window(p);
    ASSERT_TRUE(window.Make());
    CZQTreeListBaseV1_16* control = window.GetControl();
    HTLITEM first = control->GetChildItem(TLI_ROOT);
    HTLITEM second = control->GetNextItem(first, TLGN_NEXT);
    EXPECT_TRUE(control->GetItemState(first) & TLIS_SELECTED) << "a selected object's item starts selected";
    EXPECT_EQ(window.ObjectOfItem(second), blue);

    // The second argument holds the states to set and the third those to clear, so these two calls
    // move the selection from the first item to the second.
    control->ModifyItemState(first, 0, TLIS_SELECTED);
    control->ModifyItemState(second, TLIS_SELECTED, 0);
    // The result is 1 although the flags of both objects change, so it does not count changed
    // objects.
    EXPECT_EQ(window.ApplySelectionToProject(), 1);
    EXPECT_FALSE(red->ple_Flags & PLE_SELECTED);
    EXPECT_TRUE(blue->ple_Flags & PLE_SELECTED);

    // A renamed object is refreshed; a parked one leaves the items.
    std::strcpy(red->ple_Name, "Spiaggia");
    blue->ple_Flags2 |= PLE2_PARKED;
    window.SyncItems();
    EXPECT_EQ(control->GetCount(), 1);
    EXPECT_EQ(std::string(window.ItemDataOf(control->GetChildItem(TLI_ROOT))->name), "Spiaggia");
    blue->ple_Flags2 &= ~PLE2_PARKED;
    window.SyncItems();
    EXPECT_EQ(control->GetCount(), 2);
    // The object that was parked gets its item back in track order, behind the first one.
    EXPECT_EQ(window.ObjectOfItem(control->GetNextItem(control->GetChildItem(TLI_ROOT), TLGN_NEXT)), blue);
    window.DestroyWindow();
}

TEST_F(FotoOverView, ADeleteRequestDeletesTheSelectedItemsObjects)
{
    static ProjektInfo* deletedIn = nullptr;
    static bool blueWasSelected = false;
    static PlayListEntry* g_blue = nullptr;
    // The callback captures nothing, so the object it looks at is handed over in a static.
    g_blue = blue;
    GetViewServices().StoryboardDeleteSelection = [](ProjektInfo* project) {
        deletedIn = project;
        // The flag is sampled inside the callback. Checked only afterwards, it could not show
        // whether the selection was applied before the delete or after it.
        blueWasSelected = (g_blue->ple_Flags & PLE_SELECTED) != 0;
    };
    CTestOverview window(p);
    ASSERT_TRUE(window.Make());
    CZQTreeListBaseV1_16* control = window.GetControl();
    control->ModifyItemState(control->GetNextItem(control->GetChildItem(TLI_ROOT), TLGN_NEXT), TLIS_SELECTED, 0);
    window.SendMessage(WM_FOV_TREELIST_EVENT, TLN_DELETE_REQUEST, 0);
    EXPECT_EQ(deletedIn, p);
    EXPECT_TRUE(blueWasSelected) << "the items' selection reaches the objects first";
    window.DestroyWindow();
}

TEST_F(FotoOverView, TheZoomComboStepsFromTwoBelowToThreeAboveTheBaseLevel)
{
    CTestOverview window(p);
    ASSERT_TRUE(window.Make(true));
    HWND combo = ::GetDlgItem(window.m_hWnd, static_cast<int>(IDC_FOV_ZOOM_COMBO));
    ASSERT_NE(combo, nullptr);
    // Two steps below the base, the base itself and three above make six entries. With a base
    // level of 2, entry i stands for level i: entry 5 is 2 - 2 + 5 = 5.
    EXPECT_EQ(::SendMessage(combo, CB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(::SendMessage(combo, CB_GETCURSEL, 0, 0), 2) << "100% is selected";
    const auto choose = [&](int step) {
        ::SendMessage(combo, CB_SETCURSEL, step, 0);
        // CB_SETCURSEL does not make the combo notify its parent, so the selection change is sent
        // by hand.
        window.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FOV_ZOOM_COMBO, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        return window.GetZoom().level;
    };
    EXPECT_EQ(choose(5), 5);
    EXPECT_EQ(choose(3), 3);
    EXPECT_EQ(choose(1), 1);
    // Entry 0 would give level 0. It is turned down and the level chosen just before, 1, stays.
    EXPECT_EQ(choose(0), 1) << "level 0 is refused";
    window.DestroyWindow();
}

TEST_F(FotoOverView, ThePointerFramesTheItemUnderItAndTheFrameFollowsIt)
{
    CTestOverview window(p);
    ASSERT_TRUE(window.Make());
    CZQTreeListBaseV1_16* control = window.GetControl();
    control->UpdateWindow();
    PumpWindowMessages();
    // The hover mark is kept in the object, as the bit of value 2 in its third state word, and not
    // in the list item.
    auto hovered = [](const PlayListEntry* object) { return (object->ple_StateWords[2] & 2) != 0; };
    auto frameColour = [&](int index) {
        HTLITEM item = control->GetChildItem(TLI_ROOT);
        for (int k = 0; k < index; ++k)
            item = control->GetNextItem(item, TLGN_NEXT);
        RECT cell{}, frame{};
        control->GetItemRect(item, &cell, 0);
        // Only the frame rectangle is wanted; the other results are passed as null.
        window.GetItemRects(item, cell, &frame, nullptr, nullptr, nullptr, nullptr);
        // Half way along the frame's top edge, a place that shows the frame's own colour and not
        // the thumbnail's.
        POINT edge{(frame.left + frame.right) / 2, frame.top};
        control->ClientToScreen(&edge);
        // Messages are pumped first, so that any repaint caused by the hover change is on the
        // screen before it is read.
        PumpWindowMessages();
        return ScreenAt(edge);
    };
    POINT over = window.ThumbnailMiddle(0);
    // The handler gets the pointer's position as a screen point through lParam and must answer 0.
    EXPECT_EQ(window.SendMessage(WM_FOV_TREELIST_EVENT, TLN_QUERY_CURSOR, reinterpret_cast<LPARAM>(&over)), 0);
    EXPECT_TRUE(hovered(red));
    EXPECT_FALSE(hovered(blue));
    EXPECT_TRUE(Near(frameColour(0), RGB(255, 255, 255))) << "the hover colour";

    over = window.ThumbnailMiddle(1);
    window.SendMessage(WM_FOV_TREELIST_EVENT, TLN_QUERY_CURSOR, reinterpret_cast<LPARAM>(&over));
    EXPECT_FALSE(hovered(red));
    EXPECT_TRUE(hovered(blue));
    // Compared exactly, without Near, because the frame is drawn in a plain colour and does not
    // come from a lossy frame.
    EXPECT_EQ(frameColour(0), RGB(0, 0, 0)) << "the frame drawn away in the background colour";

    // While something is dragged the frame stays.
    window.SendMessage(WM_FOV_TREELIST_EVENT, TLN_LBUTTONDOWN, 0);
    // The pointer is over the first item again, which would normally move the frame there. After
    // the button went down blue must keep it.
    over = window.ThumbnailMiddle(0);
    window.SendMessage(WM_FOV_TREELIST_EVENT, TLN_QUERY_CURSOR, reinterpret_cast<LPARAM>(&over));
    EXPECT_TRUE(hovered(blue));
    window.DestroyWindow();
}

TEST_F(FotoOverView, AContextMenuRequestOnNoItemClearsTheSelection)
{
    red->ple_Flags |= PLE_SELECTED;
    // The current mark is put on the object that is not clicked, which shows that the request
    // clears it on the others as well.
    blue->ple_Flags3 |= PLE3_CURRENT;
    CTestOverview window(p);
    ASSERT_TRUE(window.Make());
    CZQTreeListBaseV1_16* control = window.GetControl();
    window.RightClickOnFirstItem();
    EXPECT_TRUE(red->ple_Flags & PLE_SELECTED) << "over an item the selection stays";
    EXPECT_FALSE(blue->ple_Flags3 & PLE3_CURRENT) << "and no object stays the current one";

    // Left as constructed, without items, which is how a request beside all items looks to the
    // window.
    TLCNotifyInfo onNothing;
    window.SendMessage(WM_FOV_TREELIST_EVENT, TLN_RBUTTONUP, reinterpret_cast<LPARAM>(&onNothing));
    EXPECT_FALSE(red->ple_Flags & PLE_SELECTED);
    // Both sides are checked: the object's flag and the state of its item have to be cleared
    // together.
    EXPECT_FALSE(control->GetItemState(control->GetChildItem(TLI_ROOT)) & TLIS_SELECTED);
    window.DestroyWindow();
}

TEST_F(FotoOverView, AContextMenuOnAPhotoOpensThePhotoMenuOnlyWithAMainFrame)
{
    CTestOverview window(p);
    ASSERT_TRUE(window.Make());
    tev::test::OpenPopupMenu menu;
    // The click is given a real screen point on the thumbnail, unlike the context-menu test above,
    // which uses the default point.
    const auto rightClick = [&] { window.RightClickOnFirstItem(window.ThumbnailMiddle(0)); };
    menu.Open(rightClick);
    EXPECT_TRUE(menu.commands.empty()) << "no main frame, no menu";

    static HWND frame = nullptr;
    // Any window handle will do as the main frame, so a small plain popup is made. The static lets
    // the service lambda return it without a capture.
    frame = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
    GetMainFrameServices().GetMainFrameHwnd = [] { return frame; };
    menu.Open(rightClick);
    // The whole list is compared in order, so adding, removing or moving a menu entry means
    // changing this expectation too.
    EXPECT_EQ(menu.commands, (std::vector<int>{33213, 34505, 0, -1, -1, 0, 33584, 33585, 0, 33509, 33510, 0, 33485,
                                               33486, 33120, 0, 33072}));
    window.DestroyWindow();
    DestroyWindow(frame);
}

TEST_F(FotoOverView, ActivationLooksForMaterialEditedOutside)
{
    CTestOverview window(p);
    ASSERT_TRUE(window.Make());
    red->ple_PI->pi_Flags |= PI_FLAG_EDITED_OUTSIDE;
    // Starting from zero makes any time noted later visible as a value above it.
    red->ple_ExternalEditTime = 0;
    window.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(red->ple_ExternalEditTime, 0u) << "losing the activation looks for nothing";
    // Only this message may cause the look. The flag was already set during the inactive one, so
    // the activation state is what makes the difference.
    window.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_GT(red->ple_ExternalEditTime, 0u) << "the clip's write time is noted; a clip is not reloaded";
    red->ple_PI->pi_Flags &= ~PI_FLAG_EDITED_OUTSIDE;
    window.DestroyWindow();
}

TEST_F(FotoOverView, DroppedItemsAreCutAndPastedBeforeTheObjectThatFollowsThem)
{
    static std::vector<std::pair<std::vector<PlayListEntry*>, std::vector<PlayListEntry*>>> moves;
    static std::vector<PlayListEntry*> cut;
    // The record is static and outlives the test body, so it is emptied before use.
    moves.clear();
    auto selected = [this] {
        std::vector<PlayListEntry*> out;
        // Walks the first track's objects in order, so the expected lists below are in track order
        // as well.
        for (PlayListEntry* object : ObjectsOf(FirstEntry<SampleInfo>(&p->pi_SampleInfoList)))
            if (object->ple_Flags & PLE_SELECTED)
                out.push_back(object);
        return out;
    };
    static std::function<std::vector<PlayListEntry*>()> now;
    // The service callbacks cannot capture, but the selection helper needs the fixture. The static
    // function object links the two.
    now = selected;
    GetViewServices().StoryboardCut = [](ProjektInfo*) { cut = now(); };
    // Each entry pairs the selection at the cut with the selection at the paste: what is moved,
    // and the object it goes in front of. The track itself is not changed, so all three moves
    // start from red, blue.
    GetViewServices().StoryboardPaste = [](ProjektInfo*) { moves.push_back({cut, now()}); };

    CTestOverview window(p);
    ASSERT_TRUE(window.Make());
    CZQTreeListBaseV1_16* control = window.GetControl();
    HTLITEM first = control->GetChildItem(TLI_ROOT);

    // One item: a notification record; the object after it is the insertion point.
    TLCNotifyInfo one;
    TreeElement* onlyFirst[] = {first};
    one.count = 1;
    one.items = onlyFirst;
    // Cut sees red selected. Then the selection passes to blue, the object after it, and that is
    // what paste finds.
    window.SendMessage(WM_FOV_TREELIST_EVENT, TLN_ITEMS_MOVED, reinterpret_cast<LPARAM>(&one));
    // The last item: nothing follows, so the objects go to the track's end.
    TreeElement* onlySecond[] = {control->GetNextItem(control->GetChildItem(TLI_ROOT), TLGN_NEXT)};
    one.items = onlySecond;
    window.SendMessage(WM_FOV_TREELIST_EVENT, TLN_ITEMS_MOVED, reinterpret_cast<LPARAM>(&one));
    // Several items: the drag's snapshot.
    TLCDragInfo several;
    // The items are fetched again from the root instead of reusing first, because each move makes
    // the list's items anew.
    TreeElement* both[] = {control->GetChildItem(TLI_ROOT),
                           control->GetNextItem(control->GetChildItem(TLI_ROOT), TLGN_NEXT)};
    several.count = 2;
    several.items = both;
    window.SendMessage(WM_FOV_TREELIST_EVENT, TLN_ITEMS_MOVED, reinterpret_cast<LPARAM>(&several));

    using Objects = std::vector<PlayListEntry*>;
    // An assertion, not an expectation, because the lines below index into the three entries.
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].first, Objects{red});
    EXPECT_EQ(moves[0].second, Objects{blue}) << "pasted before the next object";
    EXPECT_EQ(moves[1].first, Objects{blue});
    EXPECT_EQ(moves[1].second, Objects{}) << "nothing selected: at the track's end";
    EXPECT_EQ(moves[2].first, (Objects{red, blue}));
    EXPECT_EQ(control->GetCount(), 2) << "the items are made again";
    window.DestroyWindow();
    // The function holds the this pointer of a fixture that ends with this test, so it must not
    // stay in the static.
    now = nullptr;
}

TEST_F(FotoOverView, ADoubleClickOnTheFirstSelectedPhotoShowsThePictureTab)
{
    static int tab = 0;
    tab = 0;
    GetExplorerServices().ActivateExplorerTab = [](int id) {
        tab = id;
        return 0;
    };
    blue->ple_Flags |= PLE_SELECTED;
    CTestOverview window(p);
    ASSERT_TRUE(window.Make());
    TLCNotifyInfo click;
    click.count = 1;
    // The two clicks differ only in this point, so the window has to find the item from it.
    click.point = window.ThumbnailMiddle(0);
    window.SendMessage(WM_FOV_TREELIST_EVENT, TLN_LBUTTONDBLCLK, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(tab, 0) << "the first item is not selected";
    click.point = window.ThumbnailMiddle(1);
    window.SendMessage(WM_FOV_TREELIST_EVENT, TLN_LBUTTONDBLCLK, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(tab, 1394);
    window.DestroyWindow();
}

// A photo's thumbnail is its picture over the item's frame; a photo without
// its file leaves the frame as it was.
TEST_F(FotoOverView, APhotosThumbnailShowsItsPictureOverTheFrame)
{
    const std::string png = dir / "media/green.png";
    ASSERT_TRUE(loader::Run(
        {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=lime:s=160x120", "-frames:v", "1", png}));
    // The painter table is global, so the earlier entry is kept and put back at the end.
    const ContentPainter kept = GetObjectPainters().picture;
    InstallPicturePainter();
    ProjektInfo picture{};
    std::snprintf(picture.pi_SourceFileName, sizeof picture.pi_SourceFileName, "%s", png.c_str());
    SampleInfo sample{};
    sample.si_MediaFlags = MF_PICTURE | MF_FILE;
    PlayListEntry photo{};
    // The photo, its sample and its source are locals that are in no track. DrawThumbnail gets the
    // object directly and needs no item for it.
    photo.ple_SI = &sample;
    photo.ple_PI = &picture;
    CTestOverview window(p);
    ASSERT_TRUE(window.Make());
    CClientDC screen(&window);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 100, 80));
    CBitmap* old = dc.SelectObject(&bitmap);
    // The thumbnail lies 10 pixels inside the frame on every side. Pixel (50, 40) is in both, (12,
    // 12) only in the frame and (5, 5) in neither.
    const RECT frame{10, 10, 90, 70}, thumbnail{20, 20, 80, 60};
    for (const bool withFile : {true, false}) {
        // Changing the first character is enough: a zero there makes the name empty, and the real
        // character makes it the full path.
        picture.pi_SourceFileName[0] = withFile ? png[0] : '\0';
        // Magenta appears neither in the lime picture nor in its surroundings, so an untouched
        // pixel can be told from a painted one.
        dc.FillSolidRect(0, 0, 100, 80, RGB(255, 0, 255));
        window.DrawThumbnail(&dc, thumbnail, frame, &photo);
        const COLORREF middle = dc.GetPixel(50, 40), corner = dc.GetPixel(12, 12);
        if (withFile) {
            EXPECT_GT(GetGValue(middle), 200);
            EXPECT_LT(GetRValue(middle), 60);
            EXPECT_GT(GetGValue(corner), 200) << "the whole frame";
        } else {
            EXPECT_EQ(middle, RGB(255, 0, 255)) << "no file, no picture";
        }
        EXPECT_EQ(dc.GetPixel(5, 5), RGB(255, 0, 255)) << "outside the frame";
    }
    // The bitmap must be out of the device context before its object is destroyed at the end of
    // the test.
    dc.SelectObject(old);
    window.DestroyWindow();
    GetObjectPainters().picture = kept;
}

// The thumbnail shows the object as it plays: its effects over a copy of the
// cached frame, which stays as it was read.
TEST_F(FotoOverView, AThumbnailShowsTheObjectsEffectsOverACopyOfTheCachedFrame)
{
    SFXSetActive(red, RFX_BRIGHTNESS);
    // The lowest value a signed 16-bit number can hold; it turns the red frame black.
    red->ple_FXValues[RFX_BRIGHTNESS] = -32768;
    CTestOverview window(p);
    ASSERT_TRUE(window.Make());
    // Works in two rounds: the first painting asks for frames that are not cached yet, and once
    // the worker is idle the second pump draws those that have arrived.
    const auto paint = [&] {
        window.Invalidate(TRUE);
        window.GetControl()->Invalidate(TRUE);
        window.UpdateWindow();
        window.GetControl()->UpdateWindow();
        PumpWindowMessages();
        cache->WaitIdle();
        PumpWindowMessages();
    };
    paint();
    const POINT first = window.ThumbnailMiddle(0), second = window.ThumbnailMiddle(1);
    EXPECT_TRUE(Near(ScreenAt(first), RGB(0, 0, 0))) << "darkened: " << std::hex << ScreenAt(first);
    EXPECT_TRUE(Near(ScreenAt(second), RGB(0, 0, 255))) << "the other object has no effect";
    SFXSetPassive(red, RFX_BRIGHTNESS);
    paint();
    // Had the effect been applied to the cached frame itself, the thumbnail would still be black
    // after the effect was switched off.
    EXPECT_TRUE(Near(ScreenAt(first), RGB(255, 0, 0))) << "the cached frame kept its colours";
    window.DestroyWindow();
}

// Across a cross-fade the play cursor frames the object it is in, counting
// the second from the fade's end; without a predecessor from the start.
TEST_F(FotoOverView, ThePlayCursorFramesOneItemAcrossACrossFade)
{
    CTestOverview window(p);
    ASSERT_TRUE(window.Make());
    CZQTreeListBaseV1_16* control = window.GetControl();
    HTLITEM first = control->GetChildItem(TLI_ROOT), second = control->GetNextItem(first, TLGN_NEXT);
    PlayListEntry* a = window.ObjectOfItem(first);
    PlayListEntry* b = window.ObjectOfItem(second);
    // The cross-fade is judged against the predecessor on the track, so the two items must really
    // be neighbours there.
    ASSERT_EQ(PrevEntry(b), a);
    const int32_t fade = 4800;
    a->ple_StartZeit = 0;
    a->ple_StartOffset = 2400; // counts only after a predecessor
    a->ple_EndZeit = 48000;
    // Blue now starts at 48000 - 4800 = 43200 while red runs to 48000, so both objects cover 43200
    // to 47999.
    b->ple_StartZeit = a->ple_EndZeit - fade;
    b->ple_EndZeit = 96000;
    b->ple_Flags |= PLE_CROSSFADE_PREV;
    CClientDC dc(control);
    const RECT cell{0, 0, 80, 60};
    struct Case {
        int32_t position;
        bool inFirst, inSecond;
    };
    // The cases sit on the borders: inside the overlap (43200 and 47999) only the first item
    // counts, at 48000 only the second, and the end, 96000, belongs to neither.
    const Case cases[] = {
        {0, true, false},     {48000 - fade, true, false}, {48000 - 1, true, false},
        {48000, false, true}, {96000 - 1, false, true},    {96000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // A null result means that the position is not in this item. Both items are asked for
        // every position, so a cursor drawn in two places would be noticed.
        EXPECT_EQ(window.DrawPlayCursorInItem(&dc, c.position, RGB(255, 0, 0), first, &cell) != nullptr, c.inFirst);
        EXPECT_EQ(window.DrawPlayCursorInItem(&dc, c.position, RGB(255, 0, 0), second, &cell) != nullptr, c.inSecond);
    }
    window.DestroyWindow();
}

// The list marks drops in the arranger's destination colour, and a click or
// a wheel turn beside it leaves the keys with it.
TEST_F(FotoOverView, TheListTakesTheDestinationColourAndTheFocusAfterAClickBesideIt)
{
    CTestOverview window(p);
    ASSERT_TRUE(window.Make());
    CZQTreeListBaseV1_16* control = window.GetControl();
    TLCLook look;
    // The mask selects which fields of the look are asked for; only the drop marker colour is
    // needed.
    look.mask = TLLK_DROP_MARKER;
    ASSERT_TRUE(control->GetLook(&look));
    EXPECT_EQ(look.dropMarker, DestinationMarkerColour());
    for (const UINT message : {WM_LBUTTONUP, WM_RBUTTONUP, WM_MOUSEWHEEL}) {
        SCOPED_TRACE(message);
        // The focus is first moved to the dialog and checked there, otherwise a list that already
        // had it would pass without doing anything.
        window.SetFocus();
        ASSERT_EQ(::GetFocus(), window.m_hWnd);
        // Sent to the dialog itself, as if the click or wheel turn had happened beside the list.
        window.SendMessage(message, 0, MAKELPARAM(2, 2));
        EXPECT_EQ(::GetFocus(), control->m_hWnd);
    }
    window.DestroyWindow();
}
