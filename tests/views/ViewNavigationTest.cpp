// Moving the current view of a real view: to the markers around its centre
// (all or the commercial ones), to the start and end markers, to the used
// material and the first picture, onto a point picked in a view, the value
// window of a wave project, and the 2^30 limit while a DVB recording runs.
#include "ProjectViewFixture.h"

#include "views/PositionMapping.h"
#include "views/ViewNavigation.h"
#include "views/ViewWindows.h"
#include "views/ViewZoom.h"

#include "listeners/TvRecorderServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"

namespace {

using Span = std::pair<int32_t, int32_t>;

// Opens three tracks over 100000 samples and shows 30000 to 50000, so each test starts with a
// window 20000 long whose centre is 40000. The expected spans below follow from these numbers.
struct ViewNavigation : ProjectViewFixture {
    void SetUp() override
    {
        ProjectViewFixture::SetUp();
        OpenView(3);
        p->pi_Size = 100000;
        p->pi_Periods = 44100;
        DrawStrips();
        p->pi_FirstVisibleTrack[0] = 0;
        // The end track is exclusive: 0 to 3 shows tracks 0, 1 and 2.
        p->pi_EndVisibleTrack[0] = 3;
        SetWindow(30000, 50000);
    }
    void Add(int32_t type, int32_t position)
    {
        MarkerPlacement placement;
        placement.mp_Position = placement.mp_Position2 = position;
        placement.mp_Name = "";
        NewCursorEntry(p, type, &placement, nullptr);
    }
    std::pair<int32_t, int32_t> Values(int32_t track = 0)
    {
        return {Strip(track).tv_ValueTop, Strip(track).tv_ValueBottom};
    }
};

// A step starts from the window's centre. From 40000 the next marker is 60000, shown as 50000 to
// 70000; the step back from there passes over the marker standing at the centre itself and reaches
// 20000.
TEST_F(ViewNavigation, MarkerStepsCentreTheNextOrPreviousMarker)
{
    Add(MARKER_POSITION, 20000);
    Add(MARKER_POSITION, 60000);
    Add(MARKER_COMM_START, 80000);
    ScrollViewToNextMarker(p, MARKER_STEP_ANY);
    EXPECT_EQ(Span(50000, 70000), Window());
    EXPECT_EQ(Span(50000, 70000), Window(2)) << "every track";
    ScrollViewToPreviousMarker(p, MARKER_STEP_ANY);
    EXPECT_EQ(Span(10000, 30000), Window());
    // The centre is now 20000. A step to any marker would stop at 60000; the commercial filter
    // passes it by and takes 80000.
    ScrollViewToNextMarker(p, MARKER_STEP_COMMERCIALS);
    EXPECT_EQ(Span(70000, 90000), Window()) << "only commercial markers";

    // The document's commands reach them through the views' services.
    SetStartEndMarkers(p, 15000, 90000);
    GetViewServices().ShowFromStartMarker(p);
    EXPECT_EQ(Span(5000, 25000), Window());
    GetViewServices().ShowToEndMarker(p);
    // The end marker at 90000 lies exactly half a window before the project's end, so it can be
    // centred without pushing the window back.
    EXPECT_EQ(Span(80000, 100000), Window());
}

// The span runs from 0, not from the first object at 1000, to the last object end on any track,
// here 64000 on track 1.
TEST_F(ViewNavigation, TheUsedMaterialFillsTheView)
{
    built->Add(0, 1000, 25000);
    built->Add(1, 30000, 64000);
    ZoomToUsedLength(p, true);
    EXPECT_EQ(Span(0, 64000), Window());
}

TEST_F(ViewNavigation, TheFirstPictureIsShownNineTimesOver)
{
    ZoomToFirstPicture(p);
    EXPECT_EQ(Span(30000, 50000), Window()) << "no picture";
    built->Add(0, 40000, 40000 + 4410, MF_PICTURE);
    // The cursor stands away from the picture at 40000 to 44410, which shows that the window is
    // centred on the cursor: 9 * 4410 = 39690 samples from 30155 on.
    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 50000;
    ZoomToFirstPicture(p);
    EXPECT_EQ(Window().second - Window().first, 9 * 4410);
    EXPECT_EQ(Window().first, 50000 - 9 * 4410 / 2);
}

TEST_F(ViewNavigation, APointPickedInAViewCentresIt)
{
    const TrackViewRect& second = Strip(1);
    const int x = SampleToPixel(&second, 45000);
    EXPECT_TRUE(CentreViewOnPoint({p, 0, {x, second.tv_Top + 3}, 0}));
    // A pixel covers several samples, so the start may be a little off after the way through
    // SampleToPixel, while the length has to stay exact.
    EXPECT_NEAR(Window().first, 35000, 200);
    EXPECT_EQ(Window().second - Window().first, 20000);
    // Near the end the window stays inside the project.
    SetWindow(75000, 95000);
    // The reference follows the live record, so x is computed with the window just set. Centred on
    // 94000 it would span 84000 to 104000 and is moved back by 4000.
    EXPECT_TRUE(CentreViewOnPoint({p, 0, {SampleToPixel(&second, 94000), second.tv_Top + 3}, 0}));
    EXPECT_EQ(Span(80000, 100000), Window());
    EXPECT_FALSE(CentreViewOnPoint({p, 3, {x, second.tv_Top}, 0}));
    EXPECT_FALSE(CentreViewOnPoint({nullptr, 0, {x, second.tv_Top}, 0}));
}

TEST_F(ViewNavigation, AWaveProjectsValueWindowMovesInsideTheTrackBounds)
{
    p->pi_Kind = PROJEKT_KIND_WAVE;
    // Only the first track is given bounds here, yet the windows of all tracks have to stop at
    // them.
    SampleInfo* first = built->Track(0);
    first->si_MaxValue = 32767;
    first->si_MinValue = -32768;
    const auto show = [&](int32_t top, int32_t bottom) {
        for (int32_t n = 0; n < 3; ++n) {
            Strip(n).tv_ValueTop = top;
            Strip(n).tv_ValueBottom = bottom;
        }
    };
    // Scrolling moves by the window's full height and keeps it at a bound: 24000..8000 goes up
    // only 8767, to 32767..16767. Zooming out doubles the height around the centre but cuts at the
    // bound: 30000..0 would become 45000..-15000, and only the top is lowered to 32767.
    struct Row {
        void (*step)(ProjektInfo*);
        Span from, to;
    } rows[] = {
        {&ScrollWaveWindowUp, {8000, -8000}, {24000, 8000}},
        {&ScrollWaveWindowUp, {24000, 8000}, {32767, 16767}}, // against the upper bound
        {&ScrollWaveWindowDown, {8000, -8000}, {-8000, -24000}},
        {&ScrollWaveWindowDown, {-8000, -24000}, {-16768, -32768}},
        {&ZoomWaveWindowIn, {8000, -8000}, {4000, -4000}},
        {&ZoomWaveWindowOut, {8000, -8000}, {16000, -16000}},
        {&ZoomWaveWindowOut, {30000, 0}, {32767, -15000}},
    };
    for (const Row& row : rows) {
        show(row.from.first, row.from.second);
        row.step(p);
        EXPECT_EQ(row.to, Values()) << row.from.first << ".." << row.from.second;
        EXPECT_EQ(row.to, Values(2)) << "every track";
    }
    show(8000, -8000);
    ScrollRowsUp(p, 1);
    EXPECT_EQ(Span(24000, 8000), Values()) << "the row step of a wave project";
    p->pi_Kind = PROJEKT_KIND_VIP;
    ScrollWaveWindowUp(p);
    EXPECT_EQ(Span(24000, 8000), Values()) << "an arrangement has no value window";
}

TEST_F(ViewNavigation, ADvbRecordingIsResetInsteadOfTheZoomMessage)
{
    // The service entries are lambdas without captures, so they can reach only statics. The count
    // is zeroed for a repeated run in the same process.
    static int resets = 0;
    static int window = 0;
    resets = 0;
    TvRecorderServices& recorder = GetTvRecorderServices();
    // The recorder only has to look present; the address is no real window handle.
    recorder.GetRecorderWindow = [] { return reinterpret_cast<HWND>(&window); };
    recorder.IsDvbRecordingRunning = [] { return true; };
    recorder.ScheduleRecorderReset = [] { ++resets; };
    // Left-aligned 10 samples before the limit, a window of 20000 would end past it. A running
    // recording turns this into a scheduled reset, without a box and without moving the view.
    ScrollViewToPosition(p, &Strip(0), kMaxViewPosition - 10, SCROLL_ALIGN_LEFT, SCROLL_MAY_GROW);
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
    EXPECT_EQ(Span(30000, 50000), Window());
    recorder.IsDvbRecordingRunning = nullptr;
    ScrollViewToPosition(p, &Strip(0), kMaxViewPosition - 10, SCROLL_ALIGN_LEFT, SCROLL_MAY_GROW);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u) << "message 381";
    // The service table outlives the test, so the entries set here end as null.
    recorder.GetRecorderWindow = nullptr;
    recorder.ScheduleRecorderReset = nullptr;
}

// A draw-mode window that scrolls its own way takes the request.
struct OwnScroll : IProjectViewDrawing {
    int DrawTrack(SampleInfo*, TrackViewRect*, bool, uint32_t, int) override { return -1; }
    int DrawTrackQuick(SampleInfo*, TrackViewRect*, bool, int) override { return -1; }
    // Returning 0 marks the request as handled, which keeps the view from scrolling itself.
    int ScrollViewToPosition(TrackViewRect*, int64_t position, int, uint32_t) override
    {
        asked = position;
        return 0;
    }
    int64_t asked = -1;
};

TEST_F(ViewNavigation, TheDrawModeWindowScrollsFirst)
{
    OwnScroll own;
    SetProjectViewDrawing(p, &own);
    ScrollViewToPosition(p, &Strip(0), 70000, SCROLL_ALIGN_CENTRE, 0);
    EXPECT_EQ(own.asked, 70000);
    EXPECT_EQ(Span(30000, 50000), Window());
    // The project holds a pointer to a local object, so it is taken away before the scope ends.
    SetProjectViewDrawing(p, nullptr);
}

} // namespace
