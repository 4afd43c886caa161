// The screen capture dialog on the offscreen screen: the area fitted to the
// aspect ratio and centred on the desktop, the size it is recorded with in
// each fit mode, the area kept inside the screen when recording starts,
// the frame drawn around it, and the notification-area icon that stops.
#include "capture/ScreenCaptureDlg.h"

#include "tests/support/DialogScripts.h"
#include "tests/support/InstalledSkin.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/RectCompare.h"
#include "tests/support/TestSupport.h"

#include "ResourceIds.h"
#include "capture/CaptureDlgControls.h"
#include "core/HeadlessUiSink.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/user/Compositor.h"
#include "platform/user/NotifyIcon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace tev::test;

namespace {

constexpr UINT kNotifyMessage = 2080;

// The codes the dialog posts and sends to its owner.
std::vector<WPARAM>& OwnerCodes()
{
    static std::vector<WPARAM> codes;
    return codes;
}

// What an owner with a selection of its own answers (codes 3 and 6); none when empty.
RECT s_ownerParent{}, s_ownerSelection{};

// Stands in for the dialog's owner: it records each code it is sent and, for the two codes that
// ask for a rectangle, answers through lParam, which then holds the address of a RECT pointer. The
// answer is a new heap RECT that this procedure keeps no pointer to, so it belongs to the
// receiver.
LRESULT CALLBACK RecordingOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kNotifyMessage) {
        OwnerCodes().push_back(wParam);
        const RECT& given = wParam == SCREEN_CODE_PARENT_RECT ? s_ownerParent : s_ownerSelection;
        // For an empty rectangle the caller's pointer is left untouched, which is how an owner
        // without a selection answers. The test on the code is needed too, because given falls
        // back to the selection for every other code.
        if ((wParam == SCREEN_CODE_PARENT_RECT || wParam == SCREEN_CODE_SELECTION) && given.right > given.left)
            *reinterpret_cast<RECT**>(lParam) = new RECT(given);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeRecordingOwner()
{
    // A window class name can be registered once per process, and several tests call this, so the
    // registration sits in a static's initialiser that runs on the first call alone.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &RecordingOwnerProc;
        wc.lpszClassName = "ScreenCaptureOwner";
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    return CreateWindowEx(0, "ScreenCaptureOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

class ScreenCaptureDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The virtual screen size outlives a test, so it is saved here and put back in TearDown.
        // The expected rectangles below are worked out from 1280 x 1024.
        before = GetVirtualScreenSize();
        SetVirtualScreenSize(1280, 1024);
        OwnerCodes().clear();
        s_ownerParent = s_ownerSelection = RECT{};
    }
    void TearDown() override
    {
        // The dialog holds the owner's handle, so it goes first, while that window still exists.
        dialog.reset();
        if (owner)
            DestroyWindow(owner);
        SetVirtualScreenSize(before.cx, before.cy);
    }
    // The two -1 arguments leave the start code at 1 and the stop code at 0, as the tests below
    // expect; the last test passes 21 instead and sees 21 at the start.
    CScreenCaptureDlg& Open(HWND withOwner = nullptr)
    {
        owner = withOwner;
        dialog = std::make_unique<CScreenCaptureDlg>(nullptr, owner, kNotifyMessage, -1, -1, 0, "");
        EXPECT_TRUE(dialog->Create(IDD_SCREEN_CAPTURE_DIALOG, nullptr));
        CString caption;
        dialog->GetWindowText(caption);
        EXPECT_EQ(std::string(caption.GetString()), "Registrazione Screen");
        return *dialog;
    }

    SIZE before{};
    // The order of these members matters: skin takes its folder from dir and sinkScope refers to
    // sink, and members are built from top to bottom and destroyed in reverse.
    KeptServiceTables kept;
    TempDir dir;
    InstalledSkin skin{dir.Path()};
    HeadlessUiSink sink;
    UiSinkScope sinkScope{sink};
    HWND owner = nullptr;
    std::unique_ptr<CScreenCaptureDlg> dialog;
};

TEST_F(ScreenCaptureDlgTest, TheAreaIsFittedAndCentredOnTheDesktopWithTheFramesMargin)
{
    struct Case {
        RECT given;
        double aspect;
        RECT fitted;
    };
    // On the 1280 x 1024 desktop the first area starts at (1280 - 1024) / 2 = 128 and (1024 - 768)
    // / 2 = 128. In the third, 480 x 16 / 9 = 853 is lowered to 852, so left is (1280 - 852) / 2 =
    // 214. Halves are cut: (1280 - 1025) / 2 = 127.
    const Case cases[] = {
        {{0, 0, 1024, 768}, 4.0 / 3.0, {128, 128, 1152, 896}},
        // Taller than the desktop: the height taken from it, then the width cut and the height after it.
        {{0, 0, 1600, 1200}, 4.0 / 3.0, {1, 33, 1278, 990}},
        // Another ratio: the width follows the height, lowered to a multiple of 4.
        {{0, 0, 640, 480}, 16.0 / 9.0, {214, 272, 1066, 752}},
        // Within a thousandth of the ratio: kept as it is.
        {{0, 0, 1025, 769}, 4.0 / 3.0, {127, 127, 1152, 896}},
    };
    CScreenCaptureDlg& d = Open();
    for (const Case& c : cases) {
        d.SetScreenCaptureRect(&c.given, c.aspect);
        // While the frame is up the raw rectangle includes its 3 pixel band, so 128 reads as 125
        // and 1152 as 1155. UpdateScreenCaptureSrcRect takes the band off again, hence the check
        // of the margin before that call and of the bare area after it.
        const RECT withMargin{c.fitted.left - 3, c.fitted.top - 3, c.fitted.right + 3, c.fitted.bottom + 3};
        EXPECT_EQ(d.GetRawCaptureRect(), withMargin);
        ASSERT_NE(d.Tracker(), nullptr);
        // One dialog serves all the cases, so the first makes the frame and the later ones find it
        // there. Comparing addresses works because the loop variable is a reference into the
        // array.
        EXPECT_EQ(d.HasOwnTracker(), &c == &cases[0]) << "only the call that made the frame counts it as its own";
        EXPECT_EQ(d.Tracker()->GetInvalidRect(), withMargin) << "the frame is drawn around the area";
        d.UpdateScreenCaptureSrcRect();
        EXPECT_EQ(d.GetRawCaptureRect(), c.fitted);
    }
}

TEST_F(ScreenCaptureDlgTest, TheRecordedSizeFollowsTheFitMode)
{
    struct Case {
        GUID subtype;
        int fitControl; // 0: automatic adaptation off
        RECT area;
        int width, height;
    };
    // The area of the last two cases is 641 x 483. Fitted to a resolution it gives 640 x 480; with
    // adaptation off its size does not count, and the 320 x 240 of the source comes back.
    const Case cases[] = {
        {MEDIASUBTYPE_MPEG2_VIDEO, IDC_SCR_FIT_SELECTION, {0, 0, 640, 480}, 352, 480},
        {MEDIASUBTYPE_MPEG2_VIDEO, IDC_SCR_FIT_SELECTION, {0, 0, 768, 576}, 720, 576},
        {GUID{}, IDC_SCR_FIT_SELECTION, {0, 0, 600, 480}, 640, 480},
        {GUID{}, IDC_SCR_FIT_RESOLUTION, {10, 10, 651, 493}, 640, 480},
        {GUID{}, 0, {10, 10, 651, 493}, 320, 240},
    };
    CScreenCaptureDlg& d = Open();
    for (const Case& c : cases) {
        d.SetVideoSubtype(c.subtype);
        const RECT source{0, 0, 320, 240};
        d.SetScreenCaptureRect(&source, 4.0 / 3.0);
        // This has to follow SetScreenCaptureRect, which centres an area of its own on the desktop
        // and would replace the one set here.
        d.SetTrackerRect(c.area);
        SetDlgItemChecked(&d, IDC_SCR_AUTO_ADAPT, c.fitControl != 0);
        SetDlgItemChecked(&d, IDC_SCR_FIT_SELECTION, c.fitControl == IDC_SCR_FIT_SELECTION);
        SetDlgItemChecked(&d, IDC_SCR_FIT_RESOLUTION, c.fitControl == IDC_SCR_FIT_RESOLUTION);
        const RECT output = d.GetOutputRect();
        EXPECT_EQ(output.right - output.left, c.width) << c.area;
        EXPECT_EQ(output.bottom - output.top, c.height) << c.area;
    }
}

TEST_F(ScreenCaptureDlgTest, StartingKeepsTheAreaOnTheScreenAndTellsTheOwner)
{
    struct Case {
        RECT area;
        RECT recorded;
    };
    // An overrun of 5 pixels shifts the area and keeps its size: 1285 goes back to 1280 and the
    // left side from 1000 to 995. Overruns of 16, 20 and 40 are cut instead, so the last case
    // loses 40 pixels at the right and 16 at the bottom.
    const Case cases[] = {
        {{100, -5, 420, 235}, {100, 0, 420, 240}},       // a little above: moved down
        {{100, -20, 420, 220}, {100, 0, 420, 220}},      // far above: cut
        {{1000, 500, 1285, 700}, {995, 500, 1280, 700}}, // a little right of it: moved left
        {{1100, 900, 1320, 1040}, {1100, 900, 1280, 1024}},
    };
    CScreenCaptureDlg& d = Open(MakeRecordingOwner());
    for (const Case& c : cases) {
        const RECT source{0, 0, 320, 240};
        d.SetScreenCaptureRect(&source, 4.0 / 3.0);
        d.ApplyOptionFlags(SCREEN_OPTION_SHOW_FRAME);
        d.SetTrackerRect(c.area);
        // Cleared after the set-up calls, so that what is compared below comes from the start
        // alone. The Pump after StartCapture is needed because some codes are posted and not sent.
        OwnerCodes().clear();
        d.StartCapture();
        Pump();
        EXPECT_EQ(d.GetRawCaptureRect(), c.recorded);
        EXPECT_EQ(OwnerCodes(), std::vector<WPARAM>{1}) << "the start code";
        ASSERT_NE(d.Tracker(), nullptr) << "the frame stays while recording";
        const RECT framed{c.recorded.left - 3, c.recorded.top - 3, c.recorded.right + 3, c.recorded.bottom + 3};
        EXPECT_EQ(d.Tracker()->GetInvalidRect(), framed) << "around what is recorded";
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_SCR_RECORD)));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_SCR_KEEP_ASPECT)));
        // Stopping also drops the frame, so the next case gets a new one from its own
        // SetScreenCaptureRect.
        d.StopCapture();
        Pump();
        EXPECT_EQ(d.Tracker(), nullptr);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_SCR_RECORD)));
    }
}

TEST_F(ScreenCaptureDlgTest, TheFrameShowsOnTheScreenAroundTheAreaAndIsDraggedByItsHandle)
{
    CScreenCaptureDlg& d = Open();
    // Hidden so that the dialog's own window can neither cover the sampled pixels nor catch the
    // mouse.
    d.ShowWindow(SW_HIDE);
    const RECT source{0, 0, 320, 240};
    d.SetScreenCaptureRect(&source, 4.0 / 3.0);
    // Flags of 0 stand for the defaults, which include keeping the ratio; the ratio check at the
    // end relies on that.
    d.ApplyOptionFlags(0);
    d.SetTrackerRect(RECT{200, 200, 520, 440});
    Pump();
    const ScreenImage& screen = ComposeScreen();
    const COLORREF desktop = screen.ColorAt(100, 100);
    // The area starts at y = 200, so the 3 pixel band covers rows 197 to 199: row 198 lies in it,
    // row 190 beyond it, and (360, 320) is the middle of the area.
    EXPECT_NE(screen.ColorAt(360, 198), desktop) << "the band above the area";
    EXPECT_EQ(screen.ColorAt(360, 320), desktop) << "the area itself stays clear";
    EXPECT_EQ(screen.ColorAt(360, 190), desktop) << "nothing beyond the band";

    // The bottom-right handle dragged by 40 pixels makes the area larger, in its ratio.
    const RECT before = d.Tracker()->GetInvalidRect();
    // Right and bottom are exclusive, so the handle's last pixel is one less: (522, 442) for a
    // frame of {197, 197, 523, 443}.
    InjectMouseMove(before.right - 1, before.bottom - 1);
    Pump();
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZENWSE)) << "the corner's cursor over it";
    InjectMouseButton(MouseButton::Left, true, before.right - 1, before.bottom - 1);
    Pump();
    // From (522, 442) to (562, 472) is 40 across and 30 down, already 4 : 3, so the ratio does not
    // work against the drag.
    InjectMouseMove(before.right + 39, before.bottom + 29);
    Pump();
    InjectMouseButton(MouseButton::Left, false, before.right + 39, before.bottom + 29);
    Pump();
    d.UpdateScreenCaptureSrcRect();
    const RECT after = d.GetRawCaptureRect();
    EXPECT_EQ(after.left, 200);
    EXPECT_EQ(after.top, 200);
    EXPECT_GT(after.right, 540) << after;
    EXPECT_NEAR(double(after.right - after.left) / (after.bottom - after.top), 4.0 / 3.0, 0.01);
}

TEST_F(ScreenCaptureDlgTest, AClickOnTheNotificationIconStopsTheRecording)
{
    CScreenCaptureDlg& d = Open(MakeRecordingOwner());
    const RECT source{0, 0, 320, 240};
    d.SetScreenCaptureRect(&source, 4.0 / 3.0);
    d.StartCapture();
    d.AddTrayIcon();
    Pump();
    HWND icon = FindNotifyIconWindow(d.GetSafeHwnd(), kScreenCaptureTrayIconId);
    ASSERT_NE(icon, nullptr);
    RECT at{};
    GetWindowRect(icon, &at);
    // The screen is 1280 x 1024, so the icon has to start within 80 pixels of the right edge and
    // 44 of the bottom.
    EXPECT_GT(at.left, 1200) << "at the screen's bottom right";
    EXPECT_GT(at.top, 980);
    // The start code is already in the list and would otherwise stand before the stop code.
    OwnerCodes().clear();
    ClickAt((at.left + at.right) / 2, (at.top + at.bottom) / 2);
    Pump();
    EXPECT_EQ(OwnerCodes(), std::vector<WPARAM>{0}) << "the stop code";
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_SCR_RECORD)));
    d.RemoveTrayIcon();
    EXPECT_EQ(FindNotifyIconWindow(d.GetSafeHwnd(), kScreenCaptureTrayIconId), nullptr);
}

TEST_F(ScreenCaptureDlgTest, AnEmptyPhotoNameKeepsTheDialogIdle)
{
    CScreenCaptureDlg& d = Open(MakeRecordingOwner());
    ::ShowWindow(::GetDlgItem(d.GetSafeHwnd(), IDC_SCR_PHOTO_NAME), SW_SHOW);
    // The other tests start with no name given and leave the name box as it is. Here the box has
    // been made visible, so the empty name has to hold the start back.
    ASSERT_EQ(d.SetPhotoFileName("", 64), S_OK);
    d.StartCapture();
    Pump();
    // Counts the start code instead of expecting an empty list, so other codes sent to the owner
    // do not matter.
    EXPECT_EQ(std::count(OwnerCodes().begin(), OwnerCodes().end(), WPARAM(1)), 0) << "no start";
    ASSERT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    EXPECT_EQ(sink.Events(UiEventKind::Box)[0].text, "Inserisci il nome del file!");
    ASSERT_EQ(d.SetPhotoFileName("Foto.png", 64), S_OK);
    d.StartCapture();
    std::string name;
    ASSERT_EQ(d.GetPhotoFileName(&name), S_OK);
    // The extension given was .png; by the time the start has run, the name reads back with .jpg.
    EXPECT_EQ(name, "Foto.jpg");
}

TEST_F(ScreenCaptureDlgTest, TheOptionsSetHowTheFrameKeepsItsRatioAndSnapsToStandardSizes)
{
    CScreenCaptureDlg& d = Open();
    d.ShowWindow(SW_HIDE);
    const RECT source{0, 0, 320, 240};
    d.SetScreenCaptureRect(&source, 4.0 / 3.0);
    const int flags = SCREEN_OPTION_SHOW_FRAME | SCREEN_OPTION_AUTO_ADAPT | SCREEN_OPTION_FIT_SELECTION;
    d.ApplyOptionFlags(flags);
    // This pointer is used to the end of the test, across the changes of option, so those calls
    // must keep the same frame object and not make a new one.
    CQuadrangleScreenTracker* tracker = d.Tracker();
    ASSERT_NE(tracker, nullptr);
    EXPECT_TRUE(tracker->SnapsToStandardSizes());
    EXPECT_TRUE(tracker->KeepsAspectRatio());
    EXPECT_TRUE(IsDlgItemChecked(&d, IDC_SCR_KEEP_ASPECT));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_SCR_KEEP_ASPECT)));
    EXPECT_EQ(d.GetFitMode(), SCREEN_FIT_SELECTION);
    // The ratio flag was not passed in. Fitting the selection forces it on, which is also why its
    // check box is checked but disabled above.
    EXPECT_EQ(d.GetOptionFlags(), flags | SCREEN_OPTION_KEEP_ASPECT);

    // A corner dragged close to 640 x 480 ends on it exactly.
    d.SetTrackerRect(RECT{100, 100, 420, 340});
    Pump();
    const RECT before = tracker->GetInvalidRect();
    InjectMouseButton(MouseButton::Left, true, before.right - 1, before.bottom - 1);
    Pump();
    // No move is injected; the release point alone sets the size. The 6 is the band on both sides,
    // so the area would become 646 x 477, which is 6 too wide and 3 too low, and snaps to 640 x
    // 480.
    InjectMouseButton(MouseButton::Left, false, before.left + 640 + 6 + 5, before.top + 480 + 6 - 4);
    Pump();
    d.UpdateScreenCaptureSrcRect();
    EXPECT_EQ(d.GetRawCaptureRect(), (RECT{100, 100, 740, 580}));
    // Free of the ratio: 12 pixels off on both sides still snaps, 13 do not.
    tracker->KeepAspectRatio(false);
    // The frame around 640 x 480 measures 646 x 486. Released 12 off it comes back to that size;
    // released 13 off it stays 659 x 473. The second drag starts from the snapped frame of the
    // first.
    for (const int off : {12, 13}) {
        const RECT now = tracker->GetInvalidRect();
        InjectMouseButton(MouseButton::Left, true, now.right - 1, now.bottom - 1);
        Pump();
        InjectMouseButton(MouseButton::Left, false, now.left + 646 + off - 1, now.top + 486 - off - 1);
        Pump();
        const RECT snapped = tracker->GetInvalidRect();
        EXPECT_EQ(snapped.right - snapped.left, off == 12 ? 646 : 646 + off) << off;
        EXPECT_EQ(snapped.bottom - snapped.top, off == 12 ? 486 : 486 - off) << off;
    }

    // Fitting the resolution instead: no snapping, and the ratio is the box's.
    SetDlgItemChecked(&d, IDC_SCR_FIT_SELECTION, false);
    SetDlgItemChecked(&d, IDC_SCR_FIT_RESOLUTION, true);
    // Setting the check states does not reach the tracker by itself, so the button's handler is
    // called by hand, as with OnKeepAspect and OnAutoAdapt below.
    d.OnFitResolution();
    EXPECT_FALSE(tracker->SnapsToStandardSizes());
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_SCR_KEEP_ASPECT)));
    SetDlgItemChecked(&d, IDC_SCR_KEEP_ASPECT, false);
    d.OnKeepAspect();
    EXPECT_FALSE(tracker->KeepsAspectRatio());
    EXPECT_EQ(d.GetOptionFlags(), SCREEN_OPTION_SHOW_FRAME | SCREEN_OPTION_AUTO_ADAPT | SCREEN_OPTION_FIT_RESOLUTION);

    // Without automatic adaptation the fit buttons are off.
    SetDlgItemChecked(&d, IDC_SCR_AUTO_ADAPT, false);
    d.OnAutoAdapt();
    EXPECT_EQ(d.GetFitMode(), SCREEN_FIT_NONE);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_SCR_FIT_SELECTION)));

    // The defaults: adaptation on, fitting the resolution; a layout without the adaptation fits nothing.
    d.ApplyOptionFlags(0);
    // Passing 0 does not switch everything off: it brings back the adaptation and the ratio that
    // were turned off just above. With the adaptation's box hidden, the same call leaves it
    // unchecked.
    EXPECT_TRUE(IsDlgItemChecked(&d, IDC_SCR_FIT_RESOLUTION));
    EXPECT_EQ(d.GetFitMode(), SCREEN_FIT_RESOLUTION);
    EXPECT_TRUE(tracker->KeepsAspectRatio());
    ::ShowWindow(::GetDlgItem(d.GetSafeHwnd(), IDC_SCR_AUTO_ADAPT), SW_HIDE);
    d.ApplyOptionFlags(0);
    EXPECT_FALSE(IsDlgItemChecked(&d, IDC_SCR_AUTO_ADAPT));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_SCR_FIT_RESOLUTION)));
}

TEST_F(ScreenCaptureDlgTest, AnOwnerWithItsOwnSelectionFitsTheAreaAndIsToldOfTheStart)
{
    // The owner answers the parent rectangle and its selection; the dialog makes no frame.
    s_ownerParent = RECT{100, 100, 740, 580};
    s_ownerSelection = RECT{150, 150, 470, 390};
    // Built without Open because this test needs other codes and the owner-selection flag. The
    // fixture's members are used all the same, so TearDown destroys both windows.
    owner = MakeRecordingOwner();
    dialog = std::make_unique<CScreenCaptureDlg>(nullptr, owner, kNotifyMessage, 21, 20, SCREEN_CAPTURE_OWNER_SELECTION,
                                                 "");
    ASSERT_TRUE(dialog->Create(IDD_SCREEN_CAPTURE_DIALOG, nullptr));
    CScreenCaptureDlg& d = *dialog;
    OwnerCodes().clear();
    // Narrower than the ratio: widened to it first.
    const RECT source{0, 0, 300, 240};
    // The width becomes 240 x 4 / 3 = 320. The owner's rectangle is 640 x 480 at (100, 100), so
    // the area starts at 100 + 160 = 260 and 100 + 120 = 220. No band is added, as there is no
    // frame.
    d.SetScreenCaptureRect(&source, 4.0 / 3.0);
    EXPECT_EQ(d.Tracker(), nullptr);
    EXPECT_EQ(d.GetRawCaptureRect(), (RECT{260, 220, 580, 460})) << "centred in the owner's rectangle";
    EXPECT_EQ(OwnerCodes(), (std::vector<WPARAM>{3, 9, 4, 5}));
    OwnerCodes().clear();
    d.StartCapture();
    Pump();
    // The start asks the owner again, and its answer replaces the centred area from before.
    EXPECT_EQ(d.GetRawCaptureRect(), s_ownerSelection);
    EXPECT_EQ(OwnerCodes(), (std::vector<WPARAM>{6, 7, 21})) << "the selection asked, then the start without its frame";
}

} // namespace
