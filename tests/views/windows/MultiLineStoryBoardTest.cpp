// The multi-line storyboard as the view creates it: by class id, answering
// the five draw-mode interfaces, zooming between its levels, keeping the
// zoom of each view and showing the empty-project hint.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/OpenPopupMenu.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

#include "listeners/MonitorServices.h"
#include "views/windows/MultiLineStoryBoard.h"
#include "views/TrackOverlaps.h"
#include "views/windows/ViewContextMenus.h"

#include "audio/Playback.h"
#include "core/MainFrameServices.h"
#include "core/TextFormat.h"
#include "gui/dialogs/MenuToolTip.h"
#include "model/Markers.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "platform/com/ClassRegistry.h"
#include "platform/user/Compositor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tests call Make themselves, since some need their objects in the arrangement before the window
// exists and others add them afterwards and synchronise.
struct MultiLineStoryBoard : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        // Registration makes the class id known to CoCreateInstance, so it has to precede the
        // first Make.
        RegisterMultiLineStoryboard();
        built = std::make_unique<ArrangementBuilder>(2);
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 400, nullptr,
                                nullptr, nullptr, nullptr);
    }
    // The order runs backwards through the dependencies: the storyboard is released while its
    // parent window and project still exist, and its class is unregistered after the object is
    // gone.
    void TearDown() override
    {
        SafeRelease(window);
        DestroyWindow(parent);
        built.reset();
        UnregisterMultiLineStoryboard();
        ModelFixture::TearDown();
    }
    // The reference obtained here is kept in the fixture and given back by TearDown, so tests use
    // the pointer without releasing it. The 1 passed to Create is the key that GetDrawModeKey
    // reports.
    IDrawModeWindow* Make()
    {
        void* made = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_CMultiLineSBDrawModeWindow, nullptr, CLSCTX_INPROC_SERVER, IID_IDrawModeWindow,
                                   &made),
                  S_OK);
        window = static_cast<IDrawModeWindow*>(made);
        if (window && window->Create(built->vip, parent, 1) == S_OK)
            window->Show(SW_SHOW);
        return window;
    }
    // The downcast holds because Make creates the object from this class's own id. It needs Make
    // to have run, as the pointer is null until then.
    CMultiLineSBDrawModeWindow* Storyboard() { return static_cast<CMultiLineSBDrawModeWindow*>(window); }
    // The slide of the object at a position shows in the first row.
    bool InFirstRow(int32_t position)
    {
        // This needs slides in the control, because the hint of an empty project is an item
        // without an object. The walk passes slides that end at or before the position, so with
        // slides 0-48000 and 48000-96000 the position 48000 finds the second.
        CZQTreeListBaseV1_16* control = Storyboard()->GetControl();
        HTLITEM item = control->GetChildItem(TLI_ROOT);
        while (item && Storyboard()->ObjectOfItem(item)->ple_EndZeit <= position)
            item = control->GetNextItem(item, TLGN_NEXT);
        // The top row: the highest cells that meet the window.
        RECT client{}, cell{}, inside{};
        control->GetClientRect(&client);
        // Starting from the largest value lets the first cell that meets the window set the top. A
        // row that is partly scrolled out still counts as the top row.
        LONG top = INT_MAX;
        for (HTLITEM i = control->GetChildItem(TLI_ROOT); i; i = control->GetNextItem(i, TLGN_NEXT))
            if (control->GetItemRect(i, &cell, 0) && IntersectRect(&inside, &cell, &client))
                top = std::min(top, cell.top);
        // A position past the last slide leaves no item, and the answer is then false.
        return item && control->GetItemRect(item, &cell, 0) && cell.top == top;
    }

    // The control's client pixels as the screen shows them, row by row.
    static std::vector<COLORREF> ClientPixels(CZQTreeListBaseV1_16* control)
    {
        // The pixel at x, y ends up at index y * width + x, and callers index the result that way.
        // In a client area 700 wide, the pixel 5, 2 is at 1405.
        RECT r{};
        control->GetClientRect(&r);
        control->ClientToScreen(&r);
        std::vector<COLORREF> out;
        // The screen is composed once for the whole read, so the pixels all belong to the same
        // moment.
        const ScreenImage& screen = ComposeScreen();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.push_back(screen.ColorAt(x, y));
        return out;
    }

    KeptServiceTables kept;
    std::unique_ptr<ArrangementBuilder> built;
    HWND parent = nullptr;
    IDrawModeWindow* window = nullptr;
};

} // namespace

TEST_F(MultiLineStoryBoard, AnswersTheFiveInterfacesWithOneCount)
{
    ASSERT_NE(Make(), nullptr);
    ASSERT_NE(window->GetHwnd(), nullptr);
    EXPECT_EQ(window->GetDrawModeKey(), 1);
    EXPECT_TRUE(GetWindowLongPtr(window->GetHwnd(), GWL_STYLE) & WS_CHILD);
    const IID* ids[] = {&IID_IDrawModeWindowHandler, &IID_IDrawModeWindowNotification, &IID_IDrawModeWindowMouseHandler,
                        &IID_IDrawModeWindowStatic, &IID_IDrawModeWindow};
    // Each query adds a reference and the Release that follows must bring the count back to 1, the
    // one Make holds. An interface with a count of its own would not show this.
    for (const IID* id : ids) {
        IUnknown* part = nullptr;
        ASSERT_EQ(window->QueryInterface(*id, reinterpret_cast<void**>(&part)), S_OK) << GuidToString(*id);
        EXPECT_EQ(part->Release(), 1u);
    }
    // The pointer starts as its own address, which is not null, so the check below proves that the
    // refused query cleared it.
    void* none = &none;
    EXPECT_EQ(window->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    // Create is refused without a project and without a parent. The final Release returning 0
    // shows that the refused calls left no extra reference behind.
    void* second = nullptr;
    ASSERT_EQ(
        CoCreateInstance(CLSID_CMultiLineSBDrawModeWindow, nullptr, CLSCTX_INPROC_SERVER, IID_IDrawModeWindow, &second),
        S_OK);
    auto* other = static_cast<IDrawModeWindow*>(second);
    EXPECT_EQ(other->Create(nullptr, parent, 1), E_FAIL);
    EXPECT_EQ(other->Create(built->vip, nullptr, 1), E_FAIL);
    EXPECT_EQ(other->Release(), 0u);
}

// Context help over the draw-mode window names a shown control under the
// point, else the window itself.
TEST_F(MultiLineStoryBoard, TheHelpHitTestNamesTheControlUnderThePointOrTheWindow)
{
    ASSERT_NE(Make(), nullptr);
    HWND board = window->GetHwnd();
    // The id 78 makes the window's own answer recognisable: 78 + 0x50000, against the 0x10000 base
    // used for a control.
    SetWindowLongPtr(board, GWLP_ID, 78);
    HWND control = nullptr;
    // Takes the first visible child with a positive id. Children with id 0 or a negative one could
    // not be named in the answer.
    for (HWND c = GetWindow(board, GW_CHILD); c && !control; c = GetWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c) && GetDlgCtrlID(c) > 0)
            control = c;
    ASSERT_NE(control, nullptr);
    RECT r{};
    GetWindowRect(control, &r);
    POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(board, &middle);
    // The expected id is looked up at the point instead of taken from the chosen control, since
    // siblings can overlap and another one may lie on top there.
    EXPECT_EQ(::SendMessage(board, WM_HELPHITTEST, 0, MAKELPARAM(middle.x, middle.y)),
              LRESULT(GetDlgCtrlID(ChildWindowFromPointEx(board, middle, CWP_SKIPINVISIBLE)) + 0x10000));
    // The point is outside the client area. MAKELPARAM packs it into two 16-bit words, so the
    // receiver has to read them as signed to get -3 back.
    EXPECT_EQ(::SendMessage(board, WM_HELPHITTEST, 0, MAKELPARAM(-3, -3)), LRESULT(78 + 0x50000));
}

TEST_F(MultiLineStoryBoard, ZoomStepsStayBetweenTheFirstAndTheHighestLevel)
{
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    // A new storyboard stands at level 2, so seven steps reach 9.
    EXPECT_EQ(board->GetZoom().level, 2);
    // The last entry repeats 9: a step at the highest level still returns S_OK but changes
    // nothing.
    const int expected[] = {3, 4, 5, 6, 7, 8, 9, 9};
    for (int level : expected) {
        EXPECT_EQ(board->ZoomIn(), S_OK);
        EXPECT_EQ(board->GetZoom().level, level);
    }
    // Eight steps lead from 9 down to 1, and the other two check that the level stays there.
    for (int k = 0; k < 10; ++k)
        board->ZoomOut();
    EXPECT_EQ(board->GetZoom().level, 1);
    // Levels outside 1 to 9 are ignored, not clamped. Clamping would turn the 10 into 9, but the
    // level stays 1.
    board->SetZoomLevel(0, true);
    board->SetZoomLevel(10, true);
    EXPECT_EQ(board->GetZoom().level, 1);
    EXPECT_EQ(board->SelectAll(), E_FAIL);
}

TEST_F(MultiLineStoryBoard, EachOwnerViewKeepsItsZoom)
{
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    // The handles are made-up values that serve here just as keys for the stored settings.
    HWND first = reinterpret_cast<HWND>(0x10), second = reinterpret_cast<HWND>(0x20);
    board->SetZoomLevel(5, true);
    // A change of parent stores the zoom under the view being left and fetches that of the view
    // being entered. A view without settings inherits the current level, here 5. Later 7 is stored
    // for the second view, 5 returns with the first, and 7 with the second.
    board->OnParentChanged(first, second); // the second view has no settings yet
    EXPECT_EQ(board->GetZoom().level, 5);
    board->SetZoomLevel(7, true);
    board->OnParentChanged(second, first);
    EXPECT_EQ(board->GetZoom().level, 5);
    board->OnParentChanged(first, second);
    EXPECT_EQ(board->GetZoom().level, 7);
    // A change from a view to itself must not create another record, so the count stays at two.
    board->OnParentChanged(second, second);
    EXPECT_EQ(board->CountOwnerViewSettings(), 2u);
    // Settings live until their view is reported destroyed. Without that call a later window with
    // the same handle value would inherit an old zoom.
    board->OnViewDestroyed(first);
    board->OnViewDestroyed(second);
    EXPECT_EQ(board->CountOwnerViewSettings(), 0u);
}

TEST_F(MultiLineStoryBoard, HitTestsBelongToItsOwnWindowOnly)
{
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    HWND own = window->GetHwnd();
    // The rectangle is fetched in screen coordinates and mapped into the storyboard's client area,
    // the coordinates in which the hit test takes its point.
    RECT content{};
    ::GetWindowRect(::GetDlgItem(own, static_cast<int>(IDC_FOV_CONTENT)), &content);
    ::MapWindowPoints(nullptr, own, reinterpret_cast<POINT*>(&content), 2);
    struct Case {
        POINT point;
        HWND window;
        HRESULT result;
        int32_t index;
    };
    // The right and bottom edges count as inside, unlike in PtInRect, while one pixel left of the
    // area does not. A point well inside is still refused when it comes with another window or
    // none.
    const Case cases[] = {
        {{content.left, content.top}, own, S_OK, 0},
        {{content.right, content.bottom}, own, S_OK, 0},
        {{content.left - 1, content.top}, own, E_FAIL, -1},
        {{content.left + 5, content.top + 5}, parent, E_FAIL, -1},
        {{content.left + 5, content.top + 5}, nullptr, E_FAIL, -1},
    };
    for (const Case& c : cases) {
        // 7 is neither of the expected results, so the check shows that a refused point also
        // writes its -1.
        int32_t index = 7;
        EXPECT_EQ(board->TrackFromPoint(c.point.x, c.point.y, c.window, 0, &index), c.result)
            << c.point.x << "," << c.point.y;
        EXPECT_EQ(index, c.index);
    }
    // A foreign window is refused with E_FAIL. The second call names the right window, so the
    // missing result pointer is what it reports.
    int64_t insert = -5;
    EXPECT_EQ(board->InsertIndexFromPoint(nullptr, 0, 0, parent, 0, &insert), E_FAIL);
    EXPECT_EQ(board->InsertIndexFromPoint(nullptr, 0, 0, own, 0, nullptr), E_POINTER);
}

TEST_F(MultiLineStoryBoard, AnEmptyProjectShowsTheHintAndObjectsReplaceIt)
{
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    CZQTreeListBaseV1_16* control = board->GetControl();
    ASSERT_NE(control, nullptr);
    // The hint is itself an item, so a count of 1 does not mean one slide. What tells them apart
    // is the item data, which is null for the hint.
    ASSERT_EQ(control->GetCount(), 1);
    HTLITEM hint = control->GetChildItem(TLI_ROOT);
    EXPECT_EQ(std::string(control->GetItemText(hint)), kEmptyProjectHint);
    EXPECT_EQ(board->ItemDataOf(hint), nullptr);
    // UpdateWindow paints at once and the pump handles what was posted, so the pixel read below
    // sees the finished hint.
    control->UpdateWindow();
    PumpWindowMessages();
    RECT cell{};
    ASSERT_TRUE(control->GetItemRect(hint, &cell, 0));
    // Three pixels in from the lower left corner the cell shows its background and not the text.
    POINT inside{cell.left + 3, cell.bottom - 3};
    control->ClientToScreen(&inside);
    EXPECT_EQ(ComposeScreen().ColorAt(inside.x, inside.y), RGB(255, 250, 250)) << "the hint's own background";
    SaveWindowScreenshot(window->GetHwnd(), "multiline_storyboard_hint");

    // Audio alone: no slides, and no hint either.
    built->Add(1, 0, 48000, MF_WAVEFILE | MF_STEREO);
    // Objects added to the model reach the control through this call. The project now has an
    // object, so the hint goes, but audio makes no slide, which leaves no items.
    board->SyncStoryboard();
    EXPECT_EQ(control->GetCount(), 0);

    PlayListEntry* clip = built->Add(0, 0, 48000, MF_VIDEO);
    PlayListEntry* photo = built->Add(0, 48000, 96000, MF_PICTURE);
    board->SyncStoryboard();
    // The audio object on track 1 is still there and is not counted; the two items are the video
    // and the picture, in time order.
    ASSERT_EQ(control->GetCount(), 2);
    EXPECT_EQ(board->ObjectOfItem(control->GetChildItem(TLI_ROOT)), clip);
    EXPECT_EQ(board->ObjectOfItem(control->GetNextItem(control->GetChildItem(TLI_ROOT), TLGN_NEXT)), photo);

    ::UpdateWindow(window->GetHwnd());
    control->Invalidate(TRUE);
    control->UpdateWindow();
    PumpWindowMessages();
    SaveWindowScreenshot(window->GetHwnd(), "multiline_storyboard");
    // A white grid line between the cells, and the skin's slide around its
    // black thumbnail area.
    const SIZE item = board->GetItemSize();
    POINT line{item.cx + 1, item.cy / 2};
    control->ClientToScreen(&line);
    EXPECT_EQ(ComposeScreen().ColorAt(line.x, line.y), RGB(255, 255, 255));
    RECT slide{};
    ASSERT_TRUE(control->GetItemRect(control->GetChildItem(TLI_ROOT), &slide, 0));
    // One point lies in the strip below the thumbnail, eight pixels above the slide's bottom, and
    // the other a third of an item down, within the thumbnail area.
    POINT face{slide.left + (slide.right - slide.left) / 2, slide.bottom - 8};
    POINT thumb{face.x, slide.top + item.cy / 3};
    control->ClientToScreen(&face);
    control->ClientToScreen(&thumb);
    EXPECT_EQ(ComposeScreen().ColorAt(face.x, face.y), RGB(54, 60, 70)) << "the slide bitmap at rest";
    EXPECT_EQ(ComposeScreen().ColorAt(thumb.x, thumb.y), RGB(0, 0, 0));
    // A selected slide is drawn from the selected bitmap.
    control->SelectItem(control->GetChildItem(TLI_ROOT));
    control->Invalidate(TRUE);
    control->UpdateWindow();
    PumpWindowMessages();
    EXPECT_EQ(ComposeScreen().ColorAt(face.x, face.y), RGB(44, 96, 186)) << "the selected slide bitmap";
}

TEST_F(MultiLineStoryBoard, SlidesTakeTheirSizeFromTheLayoutsSkin)
{
    // A layout file that does not exist gives a skin of zero sizes rather than an error.
    const SlideSkin none = ReadSlideSkin("/nonexistent/CMLStoryBoardDrawModeWindow.ini");
    EXPECT_EQ(none.pictureSlide.cx, 0);
    EXPECT_EQ(none.thumb.bottom, 0);

    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    RECT area{};
    ::GetClientRect(::GetDlgItem(window->GetHwnd(), static_cast<int>(IDC_FOV_CONTENT)), &area);
    // The shipped layout: slides of 160 x 120 with thumbnail borders 4 4 4 20.
    const SIZE base = SlideBaseSize(area.bottom, {160, 120});
    const SIZE slide = SlideSize(base.cx, {160, 120}, {4, 4, 4, 20});
    EXPECT_EQ(board->GetPictureSlideSize().cx, 160);
    EXPECT_EQ(board->GetPictureSlideSize().cy, 120);
    EXPECT_EQ(board->GetThumbBorders().bottom, 20);
    EXPECT_EQ(board->GetItemSize().cy, base.cx);
    EXPECT_EQ(board->GetItemSize().cx, FitItemWidthToColumns(slide.cx, area.right));
    // From level 2 this goes to level 3, and the cell must become taller than the base size.
    board->ZoomIn();
    EXPECT_GT(board->GetItemSize().cy, base.cx);
}

TEST_F(MultiLineStoryBoard, TheEndMarkerGoesToTheMovieEndAndComesBack)
{
    built->Add(0, 0, 48000, MF_VIDEO);
    PlayListEntry* last = built->Add(0, 48000, 96000, MF_PICTURE);
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    ProjektInfo* p = built->vip;
    // The project's length is set by hand to the end of the last object, so the movie end and the
    // objects agree.
    p->pi_Size = 96000;
    SetStartEndMarkers(p, 0, 30000);
    ASSERT_EQ(GetEndMarkerPosition(p), 30000);
    const int32_t end = GetProjektEnd(p, false);

    // The first argument is the window being switched to and the second the one being left.
    // Entering the storyboard moves the end marker to the movie end, and leaving it brings back
    // 30000.
    board->OnDrawModeWindowChanged(window, nullptr);
    EXPECT_EQ(GetEndMarkerPosition(p), end);
    board->OnDrawModeWindowChanged(nullptr, window);
    EXPECT_EQ(GetEndMarkerPosition(p), 30000) << "back where it was";

    // Switched while at the end, it comes back at the end of that moment.
    SetStartEndMarkers(p, 0, end);
    board->OnDrawModeWindowChanged(window, nullptr);
    // Both end fields are moved together, since the edited end and the one worked out from the
    // neighbours would otherwise disagree.
    last->ple_EndZeit = last->ple_TempEndZeit = 120000; // the movie grew meanwhile
    p->pi_Size = 120000;
    const int32_t longer = GetProjektEnd(p, false);
    ASSERT_GT(longer, end);
    board->OnDrawModeWindowChanged(nullptr, window);
    EXPECT_EQ(GetEndMarkerPosition(p), longer);

    // A switch between two other windows changes nothing.
    SetStartEndMarkers(p, 0, 20000);
    board->OnDrawModeWindowChanged(nullptr, nullptr);
    EXPECT_EQ(GetEndMarkerPosition(p), 20000);
}

TEST_F(MultiLineStoryBoard, ThePlayCursorFramesTheSlideThatHoldsIt)
{
    built->Add(0, 0, 48000, MF_VIDEO);
    built->Add(0, 48000, 96000, MF_PICTURE);
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    CZQTreeListBaseV1_16* control = board->GetControl();
    // A position of -1 lies in no slide, so the first paint frames nothing and the checks start
    // from a clean picture.
    built->vip->RangeInfo.ri_Left = -1; // no play cursor to keep framed
    board->SyncStoryboard();
    control->Invalidate(TRUE);
    control->UpdateWindow();
    PumpWindowMessages();
    HTLITEM first = control->GetChildItem(TLI_ROOT);
    HTLITEM second = control->GetNextItem(first, TLGN_NEXT);
    // Reads one pixel just inside the picture's left edge at half its height, where the frame's
    // left side runs when the slide is framed.
    const auto frameLeft = [&](HTLITEM item) {
        RECT picture{};
        EXPECT_TRUE(board->GetItemPicture(item, &picture));
        POINT p{picture.left + 1, (picture.top + picture.bottom) / 2};
        control->ClientToScreen(&p);
        return ComposeScreen().ColorAt(p.x, p.y);
    };
    const COLORREF cursor = GetCursorColor();
    // If the cursor colour were white, pixels that are white without any frame could pass for one.
    ASSERT_NE(cursor, RGB(255, 255, 255));
    EXPECT_NE(frameLeft(second), cursor);
    // Nothing is invalidated or pumped after this call, so it has to put the frame on the screen
    // itself.
    board->OnPlayPosition(60000, 0);
    EXPECT_EQ(frameLeft(second), cursor) << "the second slide holds 60000";
    EXPECT_NE(frameLeft(first), cursor);
    // The result is the item that was framed, or null when nothing was drawn, as here without a
    // device context.
    EXPECT_EQ(board->DrawPlayCursorInItem(nullptr, 60000, cursor, second), nullptr);
    // The span of a slide includes its start but not its end. At 48000, where two slides meet,
    // only the second is framed, never both.
    CClientDC dc(control);
    EXPECT_EQ(board->DrawPlayCursorInItem(&dc, 96000, cursor, second), nullptr) << "the end is outside";
    EXPECT_EQ(board->DrawPlayCursorInItem(&dc, 48000, cursor, second), second) << "the start is inside";

    // A full paint frames the slide under the play cursor, and only that one.
    built->vip->RangeInfo.ri_Left = 10000;
    control->Invalidate(TRUE);
    control->UpdateWindow();
    PumpWindowMessages();
    EXPECT_EQ(frameLeft(first), cursor) << "the first slide holds the play cursor";
    EXPECT_NE(frameLeft(second), cursor);
}

TEST_F(MultiLineStoryBoard, TheVisibleSlidesSpanTheFirstTracksViewRecords)
{
    built->Add(0, 0, 48000, MF_VIDEO);
    built->Add(0, 48000, 96000, MF_PICTURE);
    built->Add(0, 96000, 150000, MF_AUDIO_MASK & MF_WAVEFILE); // not a slide
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    board->SyncStoryboard();
    SampleInfo* first = built->Track(0);
    // -5 cannot be the start or end of a slide here, so any value left unwritten shows. The
    // expected end is 96000 and not 150000, because the last object on the track makes no slide.
    first->si_Views[0].tv_FirstPos = first->si_Views[0].tv_LastPos = -5;
    board->WriteBackVisibleRange();
    EXPECT_EQ(first->si_Views[0].tv_FirstPos, 0);
    EXPECT_EQ(first->si_Views[0].tv_LastPos, 96000) << "the end of the last visible slide";

    // After a paint the control reports, the records follow again.
    first->si_Views[0].tv_FirstPos = -5;
    // This time WriteBackVisibleRange is not called by the test. The paint has to lead to it
    // through the control's report to the storyboard.
    board->GetControl()->Invalidate(TRUE);
    board->GetControl()->UpdateWindow();
    EXPECT_EQ(first->si_Views[0].tv_FirstPos, 0);
}

// Of many slides, scrolled by rows, the records span the slides the window
// shows, in either flow of the cells.
TEST_F(MultiLineStoryBoard, TheRecordsSpanTheShownSlidesOfManyScrolledByRows)
{
    // Slide number i covers i * 4000 up to (i + 1) * 4000, so the movie ends at 480000 and needs
    // far more rows than the window shows.
    for (int32_t i = 0; i < 120; ++i)
        built->Add(0, i * 4000, (i + 1) * 4000, MF_PICTURE);
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    const RECT place{0, 0, 800, 400};
    board->Move(&place);
    board->SyncStoryboard();
    CZQTreeListBaseV1_16* control = board->GetControl();
    const TrackViewRect& records = built->Track(0)->si_Views[0];
    // The flow decides which way the cells wrap and therefore which way the control scrolls: down
    // for rows, sideways for columns.
    for (const int flow : {TLFLOW_ROWS, TLFLOW_COLUMNS}) {
        control->SetFlow(flow);
        for (const int rows : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << "flow " << flow << ", " << rows << " rows on");
            // The scroll offset goes into y or x according to the flow. A step is the cell plus
            // one pixel of grid line, so three rows of 100-pixel cells are 303 pixels.
            POINT at{0, 0};
            (flow == TLFLOW_ROWS
                 ? at.y
                 : at.x) = rows * int((flow == TLFLOW_ROWS ? board->GetItemSize().cy : board->GetItemSize().cx) + 1);
            control->SetScrollPosition(at, TRUE);
            board->WriteBackVisibleRange();
            // Every slide whose cell meets the window, looked at one by one.
            RECT client{};
            control->GetClientRect(&client);
            // The first slide met sets the start and each later one replaces the end. That works
            // because the items are walked in time order.
            int32_t first = -1, last = -1;
            for (HTLITEM item = control->GetChildItem(TLI_ROOT); item; item = control->GetNextItem(item, TLGN_NEXT)) {
                RECT cell{}, inside{};
                PlayListEntry* object = board->ObjectOfItem(item);
                if (object && control->GetItemRect(item, &cell, 0) && IntersectRect(&inside, &cell, &client)) {
                    first = first < 0 ? object->ple_StartZeit : first;
                    last = object->ple_EndZeit;
                }
            }
            ASSERT_GT(last, 0);
            // If the window held the whole movie, the records would be right even without
            // following the scroll.
            EXPECT_LT(last, 120 * 4000) << "not every slide shows";
            // Compares two truths: unscrolled, the first shown slide must start at 0, and
            // scrolled, it must start later.
            EXPECT_EQ(first > 0, rows > 0) << "scrolled past the first row";
            EXPECT_EQ(records.tv_FirstPos, first);
            EXPECT_EQ(records.tv_LastPos, last);
        }
    }
}

namespace {

// The project's tool tip, as the slides drive it.
struct RecordingToolTip : IZQMenuToolTip {
    void TrackMouse() override {}
    void Activate() override {}
    bool Deactivate() override { return true; }
    void HideAndSuspend() override { ++hidden; }
    // A slide's tip must come with a delay, so a request to show it at once fails the test.
    void ShowToolText(const char*, DWORD, const RECT&) override { ADD_FAILURE() << "a slide's tip waits"; }
    // The texts pile up, so their number tells how often a tip was asked for, while the rectangle
    // and the delay are those of the latest request.
    void ShowToolTextAfter(const char* text, const RECT& screen, UINT delayMs) override
    {
        shown.push_back(text);
        at = screen;
        delay = delayMs;
    }
    int hidden = 0;
    UINT delay = 0;
    std::vector<std::string> shown;
    RECT at{};
};

} // namespace

TEST_F(MultiLineStoryBoard, ASlideAwaitingItsRecordingAsksForItInTheToolTip)
{
    PlayListEntry* slot = built->Add(0, 0, 48000, MF_VIDEO);
    built->Add(0, 48000, 96000, MF_VIDEO);
    // The record marks the object as a slot that still waits for its recording. The second object
    // has none and counts as real material.
    slot->ple_PlaceHolder = NewPlaceHolderRecord();
    RecordingToolTip tip;
    // The project holds a plain pointer to this local object, so it is cleared again at the end,
    // before the tip goes out of scope and TearDown releases the storyboard.
    built->vip->pi_ToolTip = static_cast<IZQMenuToolTip*>(&tip);
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    CZQTreeListBaseV1_16* control = board->GetControl();
    board->SyncStoryboard();
    ASSERT_EQ(control->GetCount(), 2);
    auto middleOf = [&](HTLITEM item) {
        RECT cell{};
        control->GetItemRect(item, &cell, 0);
        POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        control->ClientToScreen(&p);
        return p;
    };
    // Sends the storyboard the event that the slide control sends to ask about the cursor, with
    // the point in screen coordinates.
    auto pointAt = [&](POINT p) {
        return board->SendMessage(WM_FOV_TREELIST_EVENT, TLN_QUERY_CURSOR, reinterpret_cast<LPARAM>(&p));
    };
    const POINT overSlot = middleOf(control->GetChildItem(TLI_ROOT));
    EXPECT_EQ(pointAt(overSlot), 0);
    ASSERT_EQ(tip.shown, std::vector<std::string>{"Si prega inserire qui la registrazione."});
    // The rectangle is 100 by 100 pixels and starts 2 left of and 18 above the pointer. For a
    // pointer at 300, 200 it runs from 298, 182 to 398, 282.
    EXPECT_EQ(tip.at.left, overSlot.x - 2);
    EXPECT_EQ(tip.at.top, overSlot.y - 18);
    EXPECT_EQ(tip.at.right, overSlot.x + 98);
    EXPECT_EQ(tip.at.bottom, overSlot.y + 82);
    EXPECT_EQ(tip.delay, 1000u);
    // The first query hid any old tip once and then asked for the new one. Repeating the point
    // must neither hide nor ask again, or the delay would start over while the pointer rests.
    pointAt(overSlot);
    EXPECT_EQ(tip.shown.size(), 1u) << "the same point again changes nothing";
    EXPECT_EQ(tip.hidden, 1);

    pointAt(middleOf(control->GetNextItem(control->GetChildItem(TLI_ROOT), TLGN_NEXT)));
    EXPECT_EQ(tip.hidden, 2) << "over real material the tip goes";
    EXPECT_EQ(tip.shown.size(), 1u);
    // A filled slot has its material.
    slot->ple_PlaceHolder->ph_Word |= PLACE_HOLDER_FILLED;
    // The flag just set turns the slot into ordinary material, so the new point hides the tip a
    // third time and asks for none.
    pointAt(POINT{overSlot.x + 1, overSlot.y});
    EXPECT_EQ(tip.shown.size(), 1u);
    EXPECT_EQ(tip.hidden, 3);

    // The test made the place holder record, so it releases it too, and clears the field so that
    // the object is not left with a pointer to a released record.
    built->vip->pi_ToolTip = nullptr;
    ReleasePlaceHolder(slot->ple_PlaceHolder);
    slot->ple_PlaceHolder = nullptr;
}

TEST_F(MultiLineStoryBoard, ARightClickOnASlideOpensTheVideoObjectMenuAndOnNothingClearsTheSelection)
{
    PlayListEntry* first = built->Add(0, 0, 48000, MF_VIDEO);
    PlayListEntry* second = built->Add(0, 48000, 96000, MF_VIDEO);
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    CZQTreeListBaseV1_16* control = board->GetControl();
    board->SyncStoryboard();
    ASSERT_EQ(control->GetCount(), 2);
    // The service function is a lambda without captures and can reach only static data. The
    // assignment stands apart because a static's initialiser would run just once, while the
    // project is a new one each time.
    static ProjektInfo* current = nullptr;
    current = built->vip;
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    GetMainFrameServices().GetMainFrameHwnd = [] { return GetDesktopWindow(); };
    second->ple_Flags |= PLE_SELECTED;
    // The expected commands come from the same builder the storyboard's menu should match, so a
    // change to the menu resource does not break the test.
    JX_Menu expected;
    ASSERT_TRUE(BuildObjectContextMenu(expected, IDR_POPUPMENU_AVI_DISC, nullptr));
    // A submenu has no command of its own and is noted as -1, which matches the way the opened
    // menu lists its commands.
    std::vector<int> offered;
    for (UINT i = 0; i < expected.GetMenuItemCount(); ++i)
        offered.push_back(::GetSubMenu(expected, static_cast<int>(i)) ? -1
                                                                      : static_cast<int>(expected.GetMenuItemID(i)));

    TLCNotifyInfo record;
    // The record points at this array, so changing items[0] later changes what the next right
    // click reports.
    TreeElement* items[] = {control->GetChildItem(TLI_ROOT)};
    record.count = 1;
    record.items = items;
    record.point = POINT{20, 20};
    tev::test::OpenPopupMenu menu;
    const auto rightClick = [&] {
        board->SendMessage(WM_FOV_TREELIST_EVENT, TLN_RBUTTONUP, reinterpret_cast<LPARAM>(&record));
    };
    menu.Open(rightClick);
    EXPECT_EQ(menu.commands, offered) << "over a slide";
    // A record without the item under the pointer takes the first selected slide.
    control->SelectItem(control->GetNextItem(control->GetChildItem(TLI_ROOT), TLGN_NEXT));
    items[0] = nullptr;
    menu.Open(rightClick);
    EXPECT_EQ(menu.commands, offered) << "the first selected slide";
    EXPECT_TRUE(second->ple_Flags & PLE_SELECTED);

    // With a count of zero the click lies on no slide at all. This differs from the case before,
    // where the count was 1 but the item was null.
    record.count = 0;
    menu.Open(rightClick);
    EXPECT_TRUE(menu.commands.empty());
    EXPECT_FALSE(first->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(second->ple_Flags & PLE_SELECTED) << "a right click on nothing clears the selection";
}

TEST_F(MultiLineStoryBoard, TheSlidesFillTheWindowBelowTheViewSwitches)
{
    ASSERT_NE(Make(), nullptr);
    HWND board = window->GetHwnd();
    for (int command : {34734, 34735, 34736})
        EXPECT_NE(::GetDlgItem(board, command), nullptr) << command;
    // The margins are 4 pixels at the sides and the bottom and 28 at the top, whatever the size.
    // At 700 by 300 the slides fill 4, 28 to 696, 296.
    for (const SIZE size : {SIZE{700, 300}, SIZE{1100, 420}}) {
        ::MoveWindow(board, 0, 0, size.cx, size.cy, TRUE);
        RECT content{};
        ::GetWindowRect(Storyboard()->GetControl()->GetSafeHwnd(), &content);
        ::MapWindowPoints(nullptr, board, reinterpret_cast<POINT*>(&content), 2);
        EXPECT_EQ(content.left, 4);
        EXPECT_EQ(content.top, 28);
        EXPECT_EQ(content.right, size.cx - 4);
        EXPECT_EQ(content.bottom, size.cy - 4);
    }
}

// The view's layout: every shown track lies on the slides' area, only the
// first with a height; a view count other than one or two is refused.
TEST_F(MultiLineStoryBoard, TheLayoutPutsTheFirstTrackOnTheSlidesAndFoldsTheOthers)
{
    built->Add(0, 0, 48000, MF_VIDEO);
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    ProjektInfo* p = built->vip;
    // The end index is exclusive, so 0 and 2 show the tracks 0 and 1.
    p->pi_FirstVisibleTrack[0] = 0;
    p->pi_EndVisibleTrack[0] = 2;
    RECT out[3];
    for (const int32_t count : {0, 3}) {
        p->pi_ViewCount = count;
        EXPECT_EQ(board->CalcViewLayout(nullptr, out, 3), E_FAIL) << count << " views";
    }
    p->pi_ViewCount = 1;
    EXPECT_EQ(board->CalcViewLayout(nullptr, nullptr, 3), E_FAIL);
    // A header width that is not zero makes it visible that the layout resets it.
    for (SampleInfo* track : TracksOf(p))
        track->si_Views[0].tv_HeaderWidth = 77;
    ASSERT_EQ(board->CalcViewLayout(nullptr, out, 3), S_OK);
    RECT content{};
    // The window rectangle is in screen coordinates and is brought into the storyboard's own, in
    // which the layout's results are given.
    board->GetDlgItem(static_cast<int>(IDC_FOV_CONTENT))->GetWindowRect(&content);
    board->ScreenToClient(&content);
    EXPECT_TRUE(EqualRect(&out[0], &content));
    // Both tracks get the same place and width, but the second has height 0. It stays in the
    // layout without covering the slides.
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TrackViewRect& strip = built->Track(i)->si_Views[0];
        EXPECT_EQ(strip.tv_X, content.left);
        EXPECT_EQ(strip.tv_Top, content.top);
        EXPECT_EQ(strip.tv_Width, content.right - content.left);
        EXPECT_EQ(strip.tv_Height, i == 0 ? content.bottom - content.top : 0);
        EXPECT_EQ(strip.tv_HeaderWidth, 0);
        EXPECT_EQ(strip.tv_Level, TV_LEVEL_STRIP);
        EXPECT_EQ(strip.tv_Origin, TV_ORIGIN_VIEW);
    }

    // With two views the second place is the video monitor's, in the board's
    // coordinates; with one it stays empty.
    static HWND s_monitor;
    s_monitor = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 30, 40, 200, 100, board->m_hWnd, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(s_monitor, nullptr);
    GetMonitorServices().GetVideoMonitorWindow = [](ProjektInfo*) { return s_monitor; };
    // The monitor exists already, but with a view count of 1 its rectangle must still stay empty.
    ASSERT_EQ(board->CalcViewLayout(nullptr, out, 3), S_OK);
    EXPECT_TRUE(IsRectEmpty(&out[1])) << "one view";
    p->pi_ViewCount = 2;
    ASSERT_EQ(board->CalcViewLayout(nullptr, out, 3), S_OK);
    // Created at 30, 40 with a size of 200 by 100, the monitor ends at 230, 140.
    const RECT monitor{30, 40, 230, 140};
    EXPECT_TRUE(EqualRect(&out[1], &monitor));
    // The service is taken back first, since it would otherwise hand out the handle of a destroyed
    // window.
    GetMonitorServices().GetVideoMonitorWindow = nullptr;
    DestroyWindow(s_monitor);
}

// Leaving the storyboard, a selected slide of a group selects the group.
TEST_F(MultiLineStoryBoard, APressBesideTheSlidesClearsTheSelection)
{
    for (UINT press : {WM_LBUTTONDOWN, WM_RBUTTONDOWN}) {
        SCOPED_TRACE(press);
        PlayListEntry* object = built->Add(0, 0, 48000, MF_VIDEO);
        object->ple_Flags |= PLE_SELECTED;
        // The second round uses the window of the first. Another Make would replace the fixture's
        // pointer, and TearDown releases just one.
        if (!window) {
            ASSERT_NE(Make(), nullptr);
        }
        // The new object must be among the slides before the press. The press goes to the
        // storyboard at 2, 2, which is outside the slides' area starting at 4, 28.
        Storyboard()->SyncStoryboard();
        ::SendMessage(Storyboard()->GetSafeHwnd(), press, 0, MAKELPARAM(2, 2));
        EXPECT_FALSE(object->ple_Flags & PLE_SELECTED);
    }
}

TEST_F(MultiLineStoryBoard, LeavingItSelectsTheWholeGroupOfASelectedSlide)
{
    // The 7 is the group that the video shares with the audio on the other track. The picture is
    // added without it and must stay unselected.
    PlayListEntry* first = built->Add(0, 0, 48000, MF_VIDEO, 7);
    PlayListEntry* partner = built->Add(1, 0, 48000, MF_AUDIO_MASK & MF_WAVEFILE, 7);
    PlayListEntry* alone = built->Add(0, 48000, 96000, MF_PICTURE);
    ASSERT_NE(Make(), nullptr);
    first->ple_Flags |= PLE_SELECTED;
    // Leaving is what completes the selection: the storyboard shows no slide for the audio
    // partner, so selecting the video slide alone leaves it out until then.
    Storyboard()->OnDrawModeWindowChanged(nullptr, window);
    EXPECT_TRUE(partner->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(alone->ple_Flags & PLE_SELECTED);
}

// After a resize the slides scroll to the part of the movie the other
// modes showed: its first object leads, unless a selected object inside
// it is already in the window.
TEST_F(MultiLineStoryBoard, AfterAResizeTheSlidesScrollToWhatTheOtherModesShowed)
{
    for (int32_t i = 0; i < 400; ++i)
        built->Add(0, i * 4000, (i + 1) * 4000, MF_PICTURE);
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    ProjektInfo* p = built->vip;
    p->pi_ViewCount = 1;
    p->pi_FirstVisibleTrack[0] = 0;
    p->pi_EndVisibleTrack[0] = 1;
    const RECT place{0, 0, 800, 400};
    board->Move(&place);
    board->SyncStoryboard();
    ASSERT_TRUE(InFirstRow(0));
    TrackViewRect& view = built->Track(0)->si_Views[0];
    // The start, 800100, lies inside slide 200, which covers 800000 to 804000. The slide that
    // holds the start must lead, not the next one to begin after it.
    view.tv_FirstPos = 200 * 4000 + 100;
    view.tv_LastPos = 210 * 4000;
    // The size has to differ from the one before. The resize makes a scroll pending, and the next
    // CalcViewLayout carries it out.
    const RECT smaller{0, 0, 780, 390};
    board->Move(&smaller);
    RECT out[3];
    ASSERT_EQ(board->CalcViewLayout(nullptr, out, 3), S_OK);
    EXPECT_TRUE(InFirstRow(200 * 4000)) << "the object at the window's start leads";

    // Not pending: nothing moves.
    view.tv_FirstPos = 10 * 4000;
    // The records name slides 10 to 20, but there was no resize since the last layout, so the
    // slides must stay at 200.
    view.tv_LastPos = 20 * 4000;
    ASSERT_EQ(board->CalcViewLayout(nullptr, out, 3), S_OK);
    EXPECT_TRUE(InFirstRow(200 * 4000));

    // With the storyboard's own window kept, that window comes back, and a
    // selected object inside the other modes' window keeps the slides where
    // they are.
    p->pi_SavedViewStates[2][2] = 4000;
    p->pi_SavedViewStates[2][3] = 8000;
    view.tv_FirstPos = 300 * 4000;
    view.tv_LastPos = 310 * 4000;
    // The selected slide starts at 1220000, between the window's limits of 1200000 and 1240000.
    for (PlayListEntry* object : ObjectsOf(built->Track(0)))
        if (object->ple_StartZeit == 305 * 4000)
            object->ple_Flags |= PLE_SELECTED;
    // Going back to the first size is a resize again, so a scroll is pending once more. Without
    // the selected slide the window's start would call for slide 300.
    board->Move(&place);
    ASSERT_EQ(board->CalcViewLayout(nullptr, out, 3), S_OK);
    EXPECT_TRUE(InFirstRow(200 * 4000));
    EXPECT_EQ(view.tv_FirstPos, 4000);
    EXPECT_EQ(view.tv_LastPos, 8000);
}

// Scrolling to a position shows the slide that holds it, first in its row
// or just in sight, and leaves the slides alone while the movie plays.
TEST_F(MultiLineStoryBoard, ScrollingToAPositionShowsItsSlideUnlessTheMoviePlays)
{
    for (int32_t i = 0; i < 400; ++i)
        built->Add(0, i * 4000, (i + 1) * 4000, MF_PICTURE);
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    const RECT place{0, 0, 800, 400};
    board->Move(&place);
    board->SyncStoryboard();
    ASSERT_TRUE(InFirstRow(0));
    EXPECT_EQ(board->ScrollToPosition(nullptr, 0, 0), E_POINTER);
    // The flag is global, so it is cleared right after the one call it concerns. While it is set
    // the call still returns S_OK, and just the unmoved slides show that it did nothing.
    SetPlayingFlag(true);
    EXPECT_EQ(board->ScrollToPosition(built->vip, 200 * 4000 + 10, 0), S_OK);
    SetPlayingFlag(false);
    EXPECT_TRUE(InFirstRow(0)) << "playing";
    // The same call without the flag: 800010 lies in slide 200, and that slide comes to the top
    // row.
    EXPECT_EQ(board->ScrollToPosition(built->vip, 200 * 4000 + 10, 0), S_OK);
    EXPECT_TRUE(InFirstRow(200 * 4000));
}

// Time edited in the arrangement: the slides' objects end where their
// neighbours let them.
TEST_F(MultiLineStoryBoard, AnEditedRangeRecomputesWhereTheObjectsEnd)
{
    PlayListEntry* first = built->Add(0, 0, 48000, MF_VIDEO);
    // The second object starts at 40000, before the first ends at 48000, so the overlap has a say
    // in where the first one ends.
    PlayListEntry* second = built->Add(0, 40000, 96000, MF_VIDEO);
    ASSERT_NE(Make(), nullptr);
    UpdateTrackOverlaps(built->vip, built->Track(0));
    // The right ends are noted first and then spoilt with 12345, a value neither object can get by
    // itself, so a match afterwards means that both were worked out anew.
    const int32_t end = first->ple_TempEndZeit, secondEnd = second->ple_TempEndZeit;
    first->ple_TempEndZeit = second->ple_TempEndZeit = 12345;
    EXPECT_EQ(Storyboard()->OnRangeEdited(0, 0, 0, 1, 0), S_OK);
    EXPECT_EQ(first->ple_TempEndZeit, end);
    EXPECT_EQ(second->ple_TempEndZeit, secondEnd);
}

// Scrolled by rows, the slides look as a full paint at the same place
// draws them, and a one-row scroll leaves only that row to paint.
TEST_F(MultiLineStoryBoard, ScrolledByRowsTheSlidesLookAsAFullPaintDrawsThem)
{
    for (int32_t i = 0; i < 120; ++i)
        built->Add(0, i * 4000, (i + 1) * 4000, i % 3 ? MF_PICTURE : MF_VIDEO);
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    const RECT place{0, 0, 800, 400};
    board->Move(&place);
    board->SyncStoryboard();
    CZQTreeListBaseV1_16* control = board->GetControl();
    int n = 0;
    // Selects the slides 2, 9, 16 and so on, which gives selected and resting slides in the rows
    // that scroll in.
    for (HTLITEM item = control->GetChildItem(TLI_ROOT); item; item = control->GetNextItem(item, TLGN_NEXT), ++n)
        if (n % 7 == 2)
            control->ModifyItemState(item, TLIS_SELECTED, 0);
    PumpWindowMessages();
    control->UpdateWindow();
    RECT client{};
    control->GetClientRect(&client);
    auto pixels = [&] { return ClientPixels(control); };
    // One row is the cell plus its grid line. A scroll by cy alone would drift by a pixel per row.
    const int row = board->GetItemSize().cy + 1;
    // The steps lead to the rows 1, 2, 1, 3, 1, 0 and 1, so they cover both directions and single
    // and double rows without running past the top.
    for (const int rows : {1, 1, -1, 2, -2, -1, 1}) {
        SCOPED_TRACE(testing::Message() << "by " << rows << " rows to " << control->GetScrollPosition().y);
        POINT at = control->GetScrollPosition();
        at.y += rows * row;
        // With FALSE the uncovered part is left unpainted, which lets the update region be
        // examined before UpdateWindow empties it.
        control->SetScrollPosition(at, FALSE);
        HRGN left = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetUpdateRgn(control->GetSafeHwnd(), left, FALSE), NULLREGION);
        // Scrolling down uncovers the bottom of the window and scrolling up its top, so the probe
        // point moves with the direction.
        const int uncovered = rows > 0 ? client.bottom - row : 0;
        EXPECT_TRUE(PtInRegion(left, 5, uncovered + 5));
        // This holds for single rows. Two rows may reach the middle of the window, so larger steps
        // are not asked.
        if (rows == 1 || rows == -1) {
            EXPECT_FALSE(PtInRegion(left, client.right / 2, client.bottom / 2)) << "only the uncovered row is left";
        }
        DeleteObject(left);
        control->UpdateWindow();
        // The first picture holds the shifted pixels plus the newly painted rows, the second a
        // paint of everything at the same place. A wrong shift or a leftover shows as a
        // difference.
        const std::vector<COLORREF> scrolled = pixels();
        control->Invalidate(FALSE);
        control->UpdateWindow();
        const std::vector<COLORREF> full = pixels();
        ASSERT_EQ(scrolled.size(), full.size());
        const auto differ = std::mismatch(scrolled.begin(), scrolled.end(), full.begin());
        if (differ.first != scrolled.end()) {
            // An index turns back into a point by the width: x is the remainder and y the
            // quotient. With a width of 700, index 1405 is 5, 2.
            const auto at = differ.first - scrolled.begin();
            ADD_FAILURE() << std::count_if(scrolled.begin(), scrolled.end(),
                                           [&, k = size_t(0)](COLORREF c) mutable { return c != full[k++]; })
                          << " pixels differ, the first at " << at % client.right << ", " << at / client.right;
        }
    }
    // Bands through the slides' pictures and names paint what a full paint
    // draws there.
    for (int y = 0; y < row; y += 6) {
        SCOPED_TRACE(testing::Message() << "a band at " << y);
        const std::vector<COLORREF> full = pixels();
        // Clearing the update region first makes sure that the band is the only thing painted. The
        // bands are 3 pixels high and 6 apart, down through one row.
        control->ValidateRect(nullptr);
        RECT band{0, y, client.right, y + 3};
        control->InvalidateRect(&band, FALSE);
        control->UpdateWindow();
        EXPECT_TRUE(pixels() == full);
    }
}

// Every slide around its picture area and name looks as its skin bitmap
// drawn bordered at the slide's place: at rest and selected, for pictures
// and videos, after a zoom step, in a row a scroll uncovers and after new
// slide bitmaps.
TEST_F(MultiLineStoryBoard, SkinnedSlidesLookAsTheirBitmapDrawnAtTheirPlace)
{
    // The first four slides already give the four looks: 0 is a resting video, 1 a selected
    // picture, 2 a resting picture and 3 a selected video.
    for (int32_t i = 0; i < 40; ++i)
        if (PlayListEntry* o = built->Add(0, i * 4000, (i + 1) * 4000, i % 3 ? MF_PICTURE : MF_VIDEO);
            i % 5 == 1 || i % 5 == 3)
            o->ple_Flags |= PLE_SELECTED;
    built->vip->RangeInfo.ri_Left = -1; // the play cursor's frame is not the skin's
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    const RECT place{0, 0, 800, 400};
    board->Move(&place);
    ASSERT_TRUE(board->HasSlideBitmaps());
    CZQTreeListBaseV1_16* control = board->GetControl();
    PumpWindowMessages();
    RECT client{};
    control->GetClientRect(&client);

    // The slide bitmaps with rest and selection swapped, each a copy.
    auto swapped = [&] {
        auto copy = [](const CZQ_DIB* from) {
            auto dib = std::make_unique<CZQ_DIB>();
            const RECT all{0, 0, from->GetWidth(), from->GetHeight()};
            dib->CopyFrom(*from, &all);
            return dib;
        };
        SlideBitmaps bitmaps;
        bitmaps.video = copy(board->SlideBitmap(true, true));
        bitmaps.videoSelected = copy(board->SlideBitmap(true, false));
        bitmaps.picture = copy(board->SlideBitmap(false, true));
        bitmaps.pictureSelected = copy(board->SlideBitmap(false, false));
        board->SetSlideBitmaps(std::move(bitmaps), board->GetPlacementBorders());
    };
    // A row scrolled in is painted alone; the other steps paint all.
    auto scrollByRow = [&] {
        POINT at = control->GetScrollPosition();
        at.y += board->GetItemSize().cy + 1;
        control->SetScrollPosition(at, FALSE);
    };
    // The flag resizes tells whether the cell size must change in a step. paintAll is off for the
    // scrolls, since a full paint would hide a row that was painted wrongly on its own.
    const struct {
        const char* step;
        std::function<void()> apply;
        bool resizes, paintAll;
    } steps[] = {
        {"as made", [] {}, false, true},
        {"a zoom step in", [&] { board->ZoomIn(); }, true, true},
        {"a row scrolled in", scrollByRow, false, false},
        {"new slide bitmaps", swapped, false, true},
        {"a zoom step out", [&] { board->ZoomOut(); }, true, true},
        {"another row scrolled in", scrollByRow, false, false},
    };
    SIZE lastItem = board->GetItemSize();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.apply();
        PumpWindowMessages();
        if (step.paintAll)
            control->Invalidate(FALSE);
        control->UpdateWindow();
        const std::vector<COLORREF> shown = ClientPixels(control);
        const SIZE slideCell = board->GetItemSize();
        // The comparison works both ways: a zoom step must change the cell, and the other steps
        // must leave it alone.
        EXPECT_EQ(slideCell.cx != lastItem.cx || slideCell.cy != lastItem.cy, step.resizes);
        lastItem = slideCell;

        // The bitmaps drawn the way a slide's skin is drawn, straight at
        // each slide's place.
        HDC screen = ::GetDC(nullptr);
        HDC drawn = CreateCompatibleDC(screen);
        // The bitmap is made to match the screen's DC, because a new memory DC holds a monochrome
        // bitmap and would give a monochrome surface.
        HBITMAP surface = CreateCompatibleBitmap(screen, client.right, client.bottom);
        HGDIOBJ old = SelectObject(drawn, surface);
        const SlideBorders& b = board->GetPlacementBorders();
        const RECT borders{b.left, b.top, b.right, b.bottom};
        int slides = 0, kinds = 0, differ = 0;
        POINT first{-1, -1};
        for (HTLITEM item = control->GetChildItem(TLI_ROOT); item; item = control->GetNextItem(item, TLGN_NEXT)) {
            RECT cell{}, inside{}, slide{}, area{}, name{};
            // A slide cut by the window's edge is passed over, so each compared pixel has its
            // counterpart in the captured client area.
            if (!control->GetItemRect(item, &cell, 0) || !IntersectRect(&inside, &cell, &client) ||
                !EqualRect(&inside, &cell))
                continue;
            // The slide is drawn in the cell less its grid line.
            cell.right = cell.left + slideCell.cx;
            cell.bottom = cell.top + slideCell.cy;
            ASSERT_TRUE(board->GetItemRects(item, cell, nullptr, &slide, nullptr, &name, &area));
            const PlayListEntry* object = board->ObjectOfItem(item);
            const bool video = object->ple_SI && (object->ple_SI->si_MediaFlags & MF_VIDEO);
            const bool selected = (object->ple_Flags & PLE_SELECTED) != 0;
            // Each look sets one bit: resting picture 1, selected picture 2, resting video 4 and
            // selected video 8. Together they make the 15 expected below.
            kinds |= 1 << (int(video) * 2 + int(selected));
            const CZQ_DIB* bitmap = board->SlideBitmap(video, selected);
            const RECT source{0, 0, bitmap->GetWidth(), bitmap->GetHeight()};
            bitmap->DrawBordered(drawn, &slide, &source, &borders, 1, nullptr, nullptr, 0xFFFFFFFF);
            ++slides;
            // The picture area and the name are left out because the slide draws its own content
            // there. What remains must equal the bitmap exactly.
            for (int y = slide.top; y < slide.bottom; ++y)
                for (int x = slide.left; x < slide.right; ++x) {
                    const POINT p{x, y};
                    if (!PtInRect(&area, p) && !PtInRect(&name, p) &&
                        GetPixel(drawn, x, y) != shown[size_t(y) * client.right + x])
                        if (differ++ == 0)
                            first = p;
                }
        }
        // The old bitmap goes back in first, as a bitmap cannot be deleted while it is selected
        // into a DC.
        SelectObject(drawn, old);
        DeleteObject(surface);
        DeleteDC(drawn);
        ::ReleaseDC(nullptr, screen);
        // A lower limit on the slides compared keeps the test from passing on a nearly empty
        // window.
        EXPECT_GE(slides, 8);
        EXPECT_EQ(kinds, 15) << "slides of both kinds, at rest and selected";
        EXPECT_EQ(differ, 0) << "pixels of the slides that differ from their bitmap, the first at " << first.x << ", "
                             << first.y;
    }
}

TEST_F(MultiLineStoryBoard, AnEditBetweenTwoScrollsShowsAfterTheSecond)
{
    std::vector<PlayListEntry*> objects;
    for (int32_t i = 0; i < 120; ++i)
        objects.push_back(built->Add(0, i * 4000, (i + 1) * 4000, MF_PICTURE));
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    const RECT place{0, 0, 800, 400};
    board->Move(&place);
    CZQTreeListBaseV1_16* control = board->GetControl();
    PumpWindowMessages();
    control->UpdateWindow();
    const int row = board->GetItemSize().cy + 1;
    // Without an Invalidate, this paints just what the scroll uncovered and what the storyboard
    // itself marked as out of date.
    auto scrollBy = [&](int rows) {
        POINT at = control->GetScrollPosition();
        at.y += rows * row;
        control->SetScrollPosition(at, FALSE);
        control->UpdateWindow();
    };
    // Two rows down, the first object lies above the window, and the steps of one row on and back
    // below stay within the scroll range.
    scrollBy(2);
    HTLITEM top = control->GetNextItem(nullptr, TLGN_FIRSTVISIBLE);
    ASSERT_NE(top, nullptr);
    // The second visible slide is in the top row, so scrolling on by one row takes it out of sight
    // and scrolling back brings it in again.
    PlayListEntry* shown = board->ObjectOfItem(control->GetNextItem(top, TLGN_NEXT));
    ASSERT_NE(shown, nullptr);
    // Each edit reaches the model alone, the way an edit elsewhere does,
    // with nothing told to the storyboard.
    const struct {
        // The first two edits change one slide's look. Parking an object above the window takes
        // its slide away, so the slides after it move up by one place and the whole window has to
        // change.
        const char* edit;
        void (*apply)(PlayListEntry* shown, PlayListEntry* before);
    } edits[] = {
        {"a shown slide renamed", [](PlayListEntry* o, PlayListEntry*) { StrCopySafe(o->ple_Name, "Renamed", 8); }},
        {"a shown slide selected", [](PlayListEntry* o, PlayListEntry*) { o->ple_Flags ^= PLE_SELECTED; }},
        {"an object above parked", [](PlayListEntry*, PlayListEntry* b) { b->ple_Flags2 |= PLE2_PARKED; }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.edit);
        // Taken at the same scroll position as the picture after the edit, so a difference between
        // the two comes from the edit and not from the scroll.
        const std::vector<COLORREF> before = ClientPixels(control);
        scrollBy(1);
        e.apply(shown, objects.front());
        scrollBy(-1);
        const std::vector<COLORREF> scrolled = ClientPixels(control);
        // This full paint is the yardstick. It would itself repair a stale window, so the scrolled
        // picture is captured before it.
        control->Invalidate(FALSE);
        control->UpdateWindow();
        EXPECT_TRUE(scrolled == ClientPixels(control)) << "the scrolled window looks as a full paint draws it";
        EXPECT_FALSE(scrolled == before) << "the edit shows";
    }
}

// Without the skin's slide bitmaps a slide is a plain face around its black
// picture area: every side of the face shows, in a full paint and in a row
// that a scroll uncovers.
TEST_F(MultiLineStoryBoard, AnUnskinnedSlideIsAFaceAroundItsBlackPictureArea)
{
    for (int32_t i = 0; i < 60; ++i)
        built->Add(0, i * 4000, (i + 1) * 4000, MF_PICTURE);
    ASSERT_NE(Make(), nullptr);
    CMultiLineSBDrawModeWindow* board = Storyboard();
    const RECT place{0, 0, 800, 400};
    board->Move(&place);
    // An empty set of bitmaps and zero borders take the skin away, and the slide falls back to its
    // plain drawing.
    board->SetSlideBitmaps({}, {});
    ASSERT_FALSE(board->HasSlideBitmaps());
    CZQTreeListBaseV1_16* control = board->GetControl();
    PumpWindowMessages();
    control->Invalidate(FALSE);
    control->UpdateWindow();
    RECT client{};
    control->GetClientRect(&client);
    const int row = board->GetItemSize().cy + 1;
    // The second round goes on from the window the first one left, so a single row of paint is
    // added to a correct full paint.
    for (const bool scrolled : {false, true}) {
        SCOPED_TRACE(scrolled ? "a row scrolled in" : "a full paint");
        if (scrolled) {
            POINT at = control->GetScrollPosition();
            at.y += row;
            control->SetScrollPosition(at, FALSE);
            control->UpdateWindow();
        }
        // The first slide of the lowest row wholly in the window: after the
        // scroll, the row that was painted alone.
        HTLITEM lowest = nullptr;
        // Among the cells wholly in the window, the greatest top wins, and within that row the
        // smallest left.
        RECT cell{}, inside{}, best{};
        for (HTLITEM item = control->GetChildItem(TLI_ROOT); item; item = control->GetNextItem(item, TLGN_NEXT))
            if (control->GetItemRect(item, &cell, 0) && IntersectRect(&inside, &cell, &client) &&
                EqualRect(&inside, &cell) &&
                (!lowest || cell.top > best.top || (cell.top == best.top && cell.left < best.left))) {
                lowest = item;
                best = cell;
            }
        ASSERT_NE(lowest, nullptr);
        cell = best;
        // Less than a row's height remains below the chosen cell, so no further whole row can lie
        // beneath it.
        EXPECT_GT(cell.bottom, client.bottom - row) << "in the lowest row";
        RECT slide{}, area{};
        ASSERT_TRUE(board->GetItemRects(lowest, cell, nullptr, &slide, nullptr, nullptr, &area));
        // The picture area must leave a margin on all four sides, or the points halfway between
        // the two rectangles would not lie on the face.
        ASSERT_TRUE(slide.left < area.left && area.right < slide.right && slide.top < area.top &&
                    area.bottom < slide.bottom);
        auto at = [&](int x, int y) {
            POINT p{x, y};
            control->ClientToScreen(&p);
            return ComposeScreen().ColorAt(p.x, p.y);
        };
        // The middle of each side of the face.
        const int left = (slide.left + area.left) / 2, right = (area.right + slide.right) / 2;
        const int top = (slide.top + area.top) / 2, bottom = (area.bottom + slide.bottom) / 2;
        const struct {
            const char* side;
            int x, y;
        } faces[] = {
            {"left", left, area.top + 2},
            {"right", right, area.top + 2},
            {"top", area.left + 2, top},
            {"bottom", left, bottom},
        };
        for (const auto& f : faces)
            EXPECT_EQ(at(f.x, f.y), RGB(255, 255, 255)) << f.side;
        EXPECT_EQ(at((area.left + area.right) / 2, (area.top + area.bottom) / 2), RGB(0, 0, 0)) << "the picture area";
    }
}
