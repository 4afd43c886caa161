// Objects drawn into their strip: bodies in their fill colour, inverted
// separators between the repetitions of a short loop, saved pictures copied
// until something that shapes them changes, and the handles an object gets.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "TestSupport.h"

#include "views/DisplaySettings.h"
#include "views/DrawingDriver.h"
#include "views/ObjectDrawing.h"
#include "views/ObjectColours.h"
#include "views/ObjectHandles.h"
#include "views/PicturePainter.h"
#include "views/RedrawMarks.h"
#include "views/SkinPieces.h"
#include "views/StripRanges.h"
#include "views/TrackOverlaps.h"
#include "views/TrackViewGeometry.h"
#include "views/TransitionPictures.h"
#include "views/ViewModes.h"

#include "audio/MouseModes.h"
#include "audiofx/TempoSettings.h"
#include "listeners/TransportServices.h"
#include "model/Sample.h"
#include "Picture24.h"
#include "shell/ProjectViewLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Draws the objects of one track strip into a memory DC and checks the pixels, the saved picture's
// state and the places of the handles. ObjectDrawing builds the project, strip and DC; the
// fixtures derived from it add a scale of one position per pixel, transition pictures or a
// storyboard. A test changes the object or the view mode, calls Draw and reads the DC. View modes,
// painters, skin pictures and display settings are shared by the whole program, so whatever a test
// changes there must be put back by it or its fixture.
constexpr int kViewWidth = 320, kHeaderWidth = 20;
// The inverted colour is 255 minus each part of the fill: 0, 128, 0 becomes 255, 127, 255.
constexpr COLORREF kFill = RGB(0, 128, 0), kInvertedFill = RGB(255, 127, 255);

// A track strip of a movie drawn into a memory DC of its size, the whole
// strip showing positions 0..40000.
struct ObjectDrawing : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(2);
        p = built->vip;
        LayOutSingleView(p, kViewWidth, kHeaderWidth);
        strip = &built->Track(1)->si_Views[0];
        strip->tv_FirstPos = 0;
        strip->tv_LastPos = 40000;
        object = built->Add(1, 0, 20000, MF_MEMORY);
        object->ple_BGColor = kFill;
        // The entry belongs to a table shared by all projects. It is copied before the next line
        // overwrites its flags, and TearDown writes it back.
        savedMode = *GetViewModeEntry(p->pi_DrawMode);
        // With the background flag alone the body is plain fill, which makes pixels countable.
        // Tests that need content add VM_CONTENTS.
        GetViewModeEntry(p->pi_DrawMode)->flags = VM_OBJECT_BACKGROUND;
        ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
        ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
        // Made compatible with the screen and not with dc: a new memory DC holds a monochrome
        // bitmap, and one made to match it could not show the colours.
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, strip->tv_Width + strip->tv_HeaderWidth, strip->tv_Height));
        old = dc.SelectObject(&bitmap);
        GetObjectViewRect(&content, *strip, nullptr, built->Track(1), p, TV_LEVEL_CONTENT, TV_ORIGIN_STRIP, 0);
    }
    void TearDown() override
    {
        // Null if SetUp stopped at an assertion before selecting. The bitmap member is destroyed
        // before dc, and a bitmap still selected into a DC cannot be deleted, so it is taken out
        // here.
        if (old)
            dc.SelectObject(old);
        *GetViewModeEntry(p->pi_DrawMode) = savedMode;
        // Only now, since p points into this arrangement and the line above still reads the draw
        // mode through it.
        built.reset();
        ModelFixture::TearDown();
    }
    // As the driver does: the strip then counts as drawn with its ranges.
    void Draw(int mode = DRAW_MODE_NORMAL)
    {
        // The null stands where a caller can pass the DC of the view on screen; without one there
        // is no earlier image for an object to keep.
        DrawAllObjectsForOneView(nullptr, strip, &dc, content, p, built->Track(1), 0, mode);
        MarkTrackViewDrawn(strip, mode);
        // Tests hand content to ObjectNeedsRendering after a draw, so it is measured again here.
        GetObjectViewRect(&content, *strip, nullptr, built->Track(1), p, TV_LEVEL_CONTENT, TV_ORIGIN_STRIP, 0);
    }
    // The object becomes a video object whose content is drawn.
    void ShowVideoContent()
    {
        // The lock moves with the pointer: the old source is released before the swap and the new
        // one locked after it, so that the counts balance when the arrangement goes.
        UnLockSample(object->ple_SI);
        object->ple_SI = built->SampleOf(MF_VIDEO);
        LockSample(object->ple_SI);
        GetViewModeEntry(p->pi_DrawMode)->flags |= VM_CONTENTS;
    }
    // The object's body in strip coordinates.
    TrackViewRect Body()
    {
        TrackViewRect body{};
        GetObjectViewRect(&body, *strip, object, built->Track(1), p, TV_LEVEL_BODY, TV_ORIGIN_STRIP, 0);
        return body;
    }
    // Inside the frame (a pixel at each side).
    int CountInRow(const TrackViewRect& body, COLORREF colour)
    {
        // Counts along the middle row of the body. A body that is all fill gives its width less 2,
        // for the two frame columns left out.
        int count = 0;
        for (int x = body.tv_X + 1; x < body.tv_X + body.tv_Width - 1; ++x)
            count += dc.GetPixel(x, body.tv_Top + body.tv_Height / 2) == colour;
        return count;
    }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    TrackViewRect* strip = nullptr;
    TrackViewRect content{};
    PlayListEntry* object = nullptr;
    ViewModeEntry savedMode;
    CDC screen, dc;
    CBitmap bitmap;
    // Stays null until SetUp has selected the bitmap, which TearDown uses to tell whether there is
    // anything to put back.
    CBitmap* old = nullptr;
};

// A new picture need not be cleared where the drawing paints first: drawn
// over other pixels there, an object shows what it shows drawn on a cleared
// one, in every look, kind and form.
TEST_F(ObjectDrawing, WhereTheDrawingPaintsFirstThePicturesOldPixelsNeverShow)
{
    // The flags of the view mode, from fill alone through nothing at all to content with fill and
    // name.
    const uint32_t looks[] = {VM_OBJECT_BACKGROUND, 0, VM_CONTENTS | VM_CAPTION_NAME,
                              VM_CONTENTS | VM_OBJECT_BACKGROUND | VM_CAPTION_NAME};
    // An audio object, a video and a title side by side on the second track, and a video over the
    // whole range on the first.
    PlayListEntry* objects[] = {object, built->Add(1, 20000, 30000, MF_VIDEO), built->Add(1, 30000, 40000, MF_TITLE),
                                built->Add(0, 0, 40000, MF_VIDEO)};
    std::strcpy(objects[2]->ple_Name, "a title");
    for (const uint32_t look : looks)
        for (PlayListEntry* o : objects)
            for (const uint32_t flags : {0u, OBJECT_DRAW_BARE}) {
                SCOPED_TRACE(::testing::Message() << "look " << look << ", flags " << flags << ", "
                                                  << (o == objects[3] ? "first track " : "") << o->ple_StartZeit);
                GetViewModeEntry(p->pi_DrawMode)->flags = look;
                SampleInfo* track = o == objects[3] ? built->Track(0) : built->Track(1);
                TrackViewRect* on = &track->si_Views[0];
                on->tv_FirstPos = 0;
                on->tv_LastPos = 40000;
                TrackViewRect rect{};
                ASSERT_TRUE(GetObjectViewRect(&rect, *on, o, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_OBJECT, 0));
                // The area the drawing promises to cover before anything else. It must not be
                // empty, or both pictures below would start out alike and the comparison would
                // prove nothing.
                const RECT painted = ObjectPaintedFirst(on, o, track, p, flags);
                ASSERT_FALSE(::IsRectEmpty(&painted));
                // Renders the object into a new bitmap and returns every pixel. Only the promised
                // area is filled with the odd colour first; a trace of that colour in the result
                // means that the promise was too large.
                const auto drawn = [&](bool overOtherPixels) {
                    CDC picture;
                    picture.CreateCompatibleDC(&screen);
                    CBitmap pixels;
                    pixels.CreateCompatibleBitmap(&screen, rect.tv_Width, rect.tv_Height);
                    CBitmap* before = picture.SelectObject(&pixels);
                    if (overOtherPixels)
                        picture.FillSolidRect(&painted, RGB(1, 2, 3));
                    DrawObject(nullptr, on, &picture, rect, p, track, o, flags, DRAW_MODE_NORMAL);
                    std::vector<COLORREF> shown;
                    for (int y = 0; y < rect.tv_Height; ++y)
                        for (int x = 0; x < rect.tv_Width; ++x)
                            shown.push_back(picture.GetPixel(x, y));
                    // Takes the bitmap out again before it is destroyed, which happens ahead of
                    // the DC's own end.
                    picture.SelectObject(before);
                    return shown;
                };
                EXPECT_TRUE(drawn(true) == drawn(false));
            }
}

TEST_F(ObjectDrawing, ABodyShowsItsFillAndAShortLoopItsRepetitionsApart)
{
    Draw();
    const TrackViewRect body = Body();
    ASSERT_GT(body.tv_Width, 100);
    EXPECT_EQ(CountInRow(body, kFill), body.tv_Width - 2);

    // Twenty repetitions of 1000 positions, each about 7 pixels wide.
    object->ple_Flags |= PLE_LOOP_INIT | PLE_REDRAW;
    // 20000 positions in loops of 1000 make 20 repetitions with 19 borders between them, one
    // inverted pixel each in the row.
    object->ple_LoopStart = 0;
    object->ple_LoopEnd = 1000;
    Draw();
    EXPECT_EQ(CountInRow(body, kInvertedFill), 19);
    EXPECT_EQ(CountInRow(body, kFill), body.tv_Width - 2 - 19);
}

// An object that cross-fades into the next one is drawn under it to its own
// end, its frame cut where the next one starts: the cut edge stands just
// left of the next object, wherever the two land on the pixels.
TEST_F(ObjectDrawing, ACrossFadedObjectsCutEdgeStandsJustBeforeTheNextObject)
{
    // The object ends at 20070, well past each start tried for the next one, so the two overlap in
    // every round.
    object->ple_EndZeit = object->ple_TempEndZeit = object->ple_EndSample = 20070;
    object->ple_Flags |= PLE_CROSSFADE_NEXT;
    PlayListEntry* next = built->Add(1, 13000, 30000, MF_MEMORY);
    next->ple_BGColor = kFill;
    next->ple_Flags |= PLE_CROSSFADE_PREV;
    const COLORREF frame = GetObjectFrameColor(object);
    // With equal colours the pixel check below would pass without any edge being drawn.
    ASSERT_NE(frame, kFill);
    std::vector<int32_t> hidden;
    // A pixel covers more than a hundred positions at this scale. Steps of 10 over 400 positions
    // therefore try many roundings of the same few pixels, among them those where the two objects
    // round differently.
    for (int32_t start = 13000; start < 13400; start += 10) {
        next->ple_StartZeit = start;
        // The length stays at 17000, so the next object moves as a whole.
        next->ple_EndZeit = next->ple_TempEndZeit = start + 17000;
        object->ple_Flags |= PLE_REDRAW;
        next->ple_Flags |= PLE_REDRAW;
        Draw();
        // The column just before the next object's first pixel, where the cut frame has to stand.
        const int x = SampleToViewX(start, *strip, p) - 1;
        const int y = Body().tv_Top + Body().tv_Height / 2;
        // Failing starts are gathered so that one message shows them all, which tells a rounding
        // error from an edge that is missing altogether.
        if (dc.GetPixel(x, y) != frame)
            hidden.push_back(start);
    }
    EXPECT_TRUE(hidden.empty()) << "no cut edge before the next object starting at " << testing::PrintToString(hidden);
}

TEST_F(ObjectDrawing, TheSavedPictureIsCopiedUntilSomethingThatShapesItChanges)
{
    Draw();
    const TrackViewRect body = Body();
    int mode = DRAW_MODE_NORMAL;
    TrackViewRect rect{};
    GetObjectViewRect(&rect, *strip, object, built->Track(1), p, TV_LEVEL_OBJECT, TV_ORIGIN_OBJECT, 0);
    // The mode goes in by address, so the call can change it; the table below gives every case a
    // copy of its own.
    EXPECT_FALSE(ObjectNeedsRendering(object, rect, content, built->Track(1), p, &mode));
    // A colour alone does not reshape the picture: the saved one is copied.
    object->ple_BGColor = RGB(0, 0, 200);
    Draw();
    EXPECT_EQ(CountInRow(body, kFill), body.tv_Width - 2);

    // Each case makes one change to the state just drawn and says whether the saved picture is
    // then refused. A fast pass accepts a picture when the object has become a pixel narrower, but
    // not when it has become wider; a normal pass refuses the narrower one too.
    struct Case {
        const char* change;
        void (*apply)(PlayListEntry*, TrackViewRect*);
        int mode;
        bool renders;
    } cases[] = {
        {"nothing", [](PlayListEntry*, TrackViewRect*) {}, DRAW_MODE_NORMAL, false},
        {"redraw asked", [](PlayListEntry* o, TrackViewRect*) { o->ple_Flags |= PLE_REDRAW; }, DRAW_MODE_NORMAL, true},
        {"selected", [](PlayListEntry* o, TrackViewRect*) { o->ple_Flags |= PLE_SELECTED; }, DRAW_MODE_NORMAL, true},
        {"fade in", [](PlayListEntry* o, TrackViewRect*) { o->ple_StartOffset = 500; }, DRAW_MODE_NORMAL, true},
        {"taller", [](PlayListEntry*, TrackViewRect* r) { ++r->tv_Height; }, DRAW_MODE_NORMAL, true},
        {"wider", [](PlayListEntry*, TrackViewRect* r) { ++r->tv_Width; }, DRAW_MODE_FAST, true},
        {"narrower, fast", [](PlayListEntry*, TrackViewRect* r) { --r->tv_Width; }, DRAW_MODE_FAST, false},
        {"narrower", [](PlayListEntry*, TrackViewRect* r) { --r->tv_Width; }, DRAW_MODE_NORMAL, true},
        {"source start", [](PlayListEntry* o, TrackViewRect*) { o->ple_StartSample += 10; }, DRAW_MODE_NORMAL, true},
        // The source's end counts only in modes that cache the source range.
        {"source end", [](PlayListEntry* o, TrackViewRect*) { o->ple_EndSample -= 10; }, DRAW_MODE_NORMAL, false},
    };
    // Taken after the drawing and the new colour, so it holds a matching saved picture. It is put
    // back before each case, or the changes would add up.
    const PlayListEntry drawn = *object;
    for (const Case& c : cases) {
        *object = drawn;
        TrackViewRect changed = rect;
        c.apply(object, &changed);
        int caseMode = c.mode;
        EXPECT_EQ(ObjectNeedsRendering(object, changed, content, built->Track(1), p, &caseMode), c.renders) << c.change;
    }
    *object = drawn;
    // The redraw flag forces what the colour alone did not: a new picture, now in the blue set
    // further up.
    object->ple_Flags |= PLE_REDRAW;
    Draw();
    EXPECT_EQ(CountInRow(body, RGB(0, 0, 200)), body.tv_Width - 2) << "drawn again in its new colour";
}

TEST_F(ObjectDrawing, ATrackDrawnIntoAnotherDCShowsItsBareObjectsAndIsNoLongerMarked)
{
    // An extra flag that has to survive the call, which draws bare objects and so must put the
    // mode's flags back afterwards.
    GetViewModeEntry(p->pi_DrawMode)->flags |= VM_SLIDES;
    built->Track(1)->si_RedrawTrack |= TRACK_REDRAW;
    DrawObjectIntoDC(&dc, p, built->Track(1), strip);
    EXPECT_EQ(GetViewModeEntry(p->pi_DrawMode)->flags, VM_OBJECT_BACKGROUND | VM_SLIDES) << "restored";
    EXPECT_FALSE(built->Track(1)->si_RedrawTrack & TRACK_REDRAW);
    // The slide flag goes before the body is measured, so that Body() gives the place on the
    // timeline. The pixels below are found there although the drawing ran with the flag set.
    GetViewModeEntry(p->pi_DrawMode)->flags = VM_OBJECT_BACKGROUND;
    const TrackViewRect body = Body();
    // No frame: the fill reaches the body's edges, over the caption line too.
    EXPECT_EQ(dc.GetPixel(body.tv_X, body.tv_Top + body.tv_Height / 2), kFill);
    EXPECT_EQ(dc.GetPixel(body.tv_X + 5, body.tv_Top + body.tv_Height + 6), kFill);
    EXPECT_NE(dc.GetPixel(body.tv_X + body.tv_Width + 5, body.tv_Top + 2), kFill) << "the track's background";
}

TEST_F(ObjectDrawing, AFastPictureIsReplacedByTheNextCompleteDrawing)
{
    Draw(DRAW_MODE_FAST);
    TrackViewRect rect{};
    GetObjectViewRect(&rect, *strip, object, built->Track(1), p, TV_LEVEL_OBJECT, TV_ORIGIN_OBJECT, 0);
    // A picture made by a fast pass serves further fast passes, but a normal pass does not accept
    // it, even with nothing else changed.
    int mode = DRAW_MODE_FAST;
    EXPECT_FALSE(ObjectNeedsRendering(object, rect, content, built->Track(1), p, &mode));
    mode = DRAW_MODE_NORMAL;
    EXPECT_TRUE(ObjectNeedsRendering(object, rect, content, built->Track(1), p, &mode));
}

} // namespace

namespace {

// What the option hook answers. A global, so the lambda that reads it needs no capture.
uint32_t g_optionFlags = 0;

// The strip shows one position per pixel; the object starts 10 pixels in.
struct Handles : ObjectDrawing {
    void SetUp() override
    {
        ObjectDrawing::SetUp();
        // The last position equals the pixels beside the header, so a width or distance in these
        // tests is the same number in positions and in pixels.
        strip->tv_LastPos = strip->tv_Width - strip->tv_HeaderWidth;
        GetSettingsServices().GetProgramOptionFlags = [] { return g_optionFlags; };
    }
    void TearDown() override
    {
        g_optionFlags = 0;
        // The settings services outlive the fixture; the hook must not stay behind for later
        // tests.
        GetSettingsServices().GetProgramOptionFlags = nullptr;
        ObjectDrawing::TearDown();
    }
    // Places the object at 10..10 + width and then computes its handles. Several tests call it for
    // the placing alone and drop the result. Fades are left as they are, so a test sets them
    // before the call that should see them.
    ObjectHandles Of(int32_t width)
    {
        object->ple_StartZeit = 10;
        object->ple_EndZeit = object->ple_TempEndZeit = 10 + width;
        object->ple_EndSample = width;
        ObjectHandles h{};
        ComputeObjectHandles(&h, object, *strip, built->Track(1), p);
        return h;
    }
    // The handles present, as the letters of their numbers (a = 0).
    static std::string Present(const ObjectHandles& h)
    {
        // Handle numbers become letters in rising order, so a missing handle shows as a gap: the
        // two edges, 13 and 14, are "n" and "o".
        std::string letters;
        for (int i = 0; i < HANDLE_COUNT; ++i)
            if (h.Has(static_cast<ObjectHandle>(i)))
                letters += static_cast<char>('a' + i);
        return letters;
    }
};

TEST_F(Handles, AnObjectGetsItsHandlesByItsWidth)
{
    struct Case {
        int32_t width;
        const char* present;
    } cases[] = {
        {11, ""},         {12, "no"}, // the edges
        {24, "no"},                   // still too narrow for trim handles
        {25, "abcdeno"},              // trims, volume and fades
        {60, "abcdefno"},             // and the drop-down button
    };
    // Two trim handles of 12 pixels would fill an object of 24 completely; 25 is the first width
    // that gets them.
    for (const Case& c : cases)
        EXPECT_EQ(Present(Of(c.width)), c.present) << c.width;

    const ObjectHandles h = Of(60);
    const int32_t left = h.rects[HANDLE_START_EDGE].left;
    EXPECT_EQ(h.rects[HANDLE_START_TRIM].right - h.rects[HANDLE_START_TRIM].left, 12);
    EXPECT_EQ(h.rects[HANDLE_END_EDGE].right, left + 60);
    // Without fades the volume handle lies midway between the fade handles.
    EXPECT_EQ(h.rects[HANDLE_FADE_IN].left, left);
    EXPECT_EQ(h.rects[HANDLE_FADE_OUT].right, left + 60);
    // The fade handles take 8 pixels at each end and leave 8..52, whose middle is 30. The volume
    // handle starts 6 before it, at 24.
    EXPECT_EQ(h.rects[HANDLE_VOLUME].left, left + 24);
    EXPECT_EQ(h.rects[HANDLE_DROP_DOWN].right, h.rects[HANDLE_END_TRIM].left);
}

TEST_F(Handles, OverlappingFadesMeetMidwayAndLeaveNoVolumeHandle)
{
    // Two fades of 40 in an object of 60 overlap by 20. Their handles then meet at 8 + 22 = 30,
    // which leaves no room for one between them.
    object->ple_TempStartOffset = 40;
    object->ple_TempEndOffset = 40;
    const ObjectHandles h = Of(60);
    const int32_t left = h.rects[HANDLE_START_EDGE].left;
    EXPECT_FALSE(h.Has(HANDLE_VOLUME));
    EXPECT_EQ(h.rects[HANDLE_FADE_IN].right, h.rects[HANDLE_FADE_OUT].left);
    EXPECT_EQ(h.rects[HANDLE_FADE_IN].right, left + 8 + (52 - 8) / 2);
}

TEST_F(Handles, AnOverlappingNextObjectTakesTheEndHandlesAndMovesTheDropDownButton)
{
    built->Add(1, 90, 150, MF_MEMORY);
    const ObjectHandles h = Of(100); // 10..110, the next one from 90
    // Against a free object "b", "e" and "o" are gone: the trim, fade and edge handles of the
    // covered end.
    EXPECT_EQ(Present(h), "acdfn");
    const int32_t left = h.rects[HANDLE_START_EDGE].left;
    // It ends a trim handle's width before the overlap.
    EXPECT_EQ(h.rects[HANDLE_DROP_DOWN].right, left + 80 - 12);
}

TEST_F(Handles, ATrackThatShowsFadesDrawsTheFadeLineUnlessVolumeLinesAreHidden)
{
    built->Track(1)->si_Flags |= 0x1000;
    object->ple_StartOffset = object->ple_TempStartOffset = 40;
    // Called only to place the object at 10..110.
    Of(100);
    // Each count asks for a redraw first, so that it sees a picture rendered under the options now
    // in force and not a saved copy.
    const auto linePixels = [&] {
        object->ple_Flags |= PLE_REDRAW;
        Draw();
        const TrackViewRect body = Body();
        int count = 0;
        for (int y = body.tv_Top + 1; y < body.tv_Top + body.tv_Height - 1; ++y)
            for (int x = body.tv_X + 1; x < body.tv_X + body.tv_Width - 1; ++x)
                count += dc.GetPixel(x, y) == GetObjectVolumeLineColor(object);
        return count;
    };
    EXPECT_GT(linePixels(), 20);
    g_optionFlags = 0x1000000;
    EXPECT_EQ(linePixels(), 0);
}

// A crossfade is drawn as its two lines across the overlap whether or not
// the volume and fade lines are hidden; hidden, an object's own fade is not.
TEST_F(Handles, ACrossfadeShowsItsLinesEvenWithTheVolumeLinesHidden)
{
    built->Track(1)->si_Flags |= 0x1000;
    Of(100);
    object->ple_StartOffset = 30; // its own fade-in over 10..40
    object->ple_Flags |= PLE_CROSSFADE_NEXT;
    PlayListEntry* next = built->Add(1, 70, 170, MF_MEMORY);
    next->ple_BGColor = kFill;
    next->ple_Flags |= PLE_CROSSFADE_PREV;
    // Works out the fades that the overlap gives: the first object ends at 110 and the next starts
    // at 70, hence the 40 checked below. It has to run after the positions and crossfade flags are
    // set.
    UpdateTrackOverlaps(p, built->Track(1));
    ASSERT_EQ(next->ple_TempStartOffset, 40);
    const TrackViewRect body = Body();
    // In a body taller than the overlap is wide, a line from corner to corner is steep and has a
    // pixel in every row. That is what the count below relies on.
    ASSERT_GT(body.tv_Height, 40);
    // Line pixels inside the body (its frame left out) over positions from..to.
    const auto linePixels = [&](int32_t from, int32_t to) {
        // Both objects share the overlap, so both are rendered again.
        object->ple_Flags |= PLE_REDRAW;
        next->ple_Flags |= PLE_REDRAW;
        Draw();
        int count = 0;
        for (int32_t position = from; position < to; ++position)
            for (int y = body.tv_Top + 1; y < body.tv_Top + body.tv_Height - 1; ++y)
                count += dc.GetPixel(SampleToViewX(position, *strip, p), y) == GetObjectVolumeLineColor(next);
        return count;
    };
    // Positions 72 to 108 are nine tenths of the overlap. One line would give about 0.9 pixels per
    // row and two about 1.8, so the limit of 1.5 tells them apart. The range 12 to 38 lies inside
    // the object's own fade and clear of the crossfade.
    for (const uint32_t options : {0u, 0x1000000u}) {
        g_optionFlags = options;
        SCOPED_TRACE(options ? "volume lines hidden" : "volume lines shown");
        // Two lines corner to corner, where one would hold a pixel a row.
        EXPECT_GE(linePixels(72, 108), 3 * body.tv_Height / 2);
        EXPECT_EQ(linePixels(12, 38) > 0, options == 0) << "the object's own fade-in";
    }
    // Without the crossfade the next object cuts this one: no lines.
    object->ple_Flags &= ~PLE_CROSSFADE_NEXT;
    next->ple_Flags &= ~PLE_CROSSFADE_PREV;
    // The temporary fades still describe the crossfade until the overlaps are worked out again.
    UpdateTrackOverlaps(p, built->Track(1));
    EXPECT_EQ(linePixels(72, 108), 0);
}

TEST_F(Handles, HiddenVolumeLinesLeaveNoVolumeOrFadeHandles)
{
    g_optionFlags = 0x1000000;
    // Compared with the full set at this width, "c", "d" and "e" are missing, while trims, button
    // and edges stay.
    EXPECT_EQ(Present(Of(60)), "abfno");
}

} // namespace

namespace {

// A 24-bit picture of one colour.
struct SolidPicture : Picture24 {
    SolidPicture(int width, int height, COLORREF colour)
        : Picture24(width, height, [colour](int, int) { return colour; })
    {
    }
};

constexpr COLORREF kIconColour = RGB(250, 120, 10);

// Video objects with the transition pictures of the skin.
struct TransitionIcons : Handles {
    void SetUp() override
    {
        Handles::SetUp();
        // The table takes the addresses of pictures that live in this fixture, so TearDown has to
        // empty it before they go.
        GetTransitionPictures().arrangerDefault = &large.dib;
        GetTransitionPictures().arrangerSmall = &small.dib;
        // The fixture's object becomes a video object from 10 to 110.
        video = object;
        UnLockSample(video->ple_SI);
        video->ple_SI = built->SampleOf(MF_VIDEO);
        LockSample(video->ple_SI);
        Of(100);
    }
    void TearDown() override
    {
        GetTransitionPictures() = TransitionPictures{};
        // A test here turns on a program-wide display setting, and the base fixtures do not reset
        // it.
        ViewDisplaySettings() = 0;
        Handles::TearDown();
    }
    // Leaves the object where it is, unlike Of, and names the transition handles it would have.
    std::string IconsOf(PlayListEntry* o)
    {
        ObjectHandles h{};
        ComputeObjectHandles(&h, o, *strip, built->Track(1), p);
        return std::string(h.Has(HANDLE_TRANSITION_LEFT) ? "l" : "") + (h.Has(HANDLE_TRANSITION_RIGHT) ? "r" : "");
    }

    SolidPicture large{24, 24, kIconColour}, small{12, 12, kIconColour};
    PlayListEntry* video = nullptr;
};

TEST_F(TransitionIcons, ASelectedPictureObjectShowsTheTransitionsAtItsSides)
{
    EXPECT_EQ(IconsOf(video), "") << "not selected";
    video->ple_Flags |= PLE_SELECTED;
    EXPECT_EQ(IconsOf(video), "lr");
    video->ple_Flags &= ~PLE_SELECTED;
    ViewDisplaySettings() = DISPLAY_ALL_TRANSITIONS;
    EXPECT_EQ(IconsOf(video), "lr");
    // An audio object shows none; an object after it no left one, one
    // before another no right one.
    PlayListEntry* audio = built->Add(1, 120, 150, MF_MEMORY);
    PlayListEntry* second = built->Add(1, 160, 260, MF_VIDEO);
    // Selected as well, with the display setting still on, so that only the kind of object can
    // keep the icons away.
    audio->ple_Flags |= PLE_SELECTED;
    EXPECT_EQ(IconsOf(audio), "") << "audio";
    EXPECT_EQ(IconsOf(video), "l");
    EXPECT_EQ(IconsOf(second), "r") << "after an audio object";
    GetTransitionPictures().arrangerSmall = nullptr;
    EXPECT_EQ(IconsOf(video), "") << "without both pictures";
}

TEST_F(TransitionIcons, TheRightIconNeedsRoomForBoth)
{
    video->ple_Flags |= PLE_SELECTED;
    // The small pictures (12 wide) with 6 pixels at each side.
    struct Case {
        int32_t width;
        const char* icons;
    } cases[] = {{23, ""}, {24, ""}, {25, "l"}, {35, "l"}, {36, "lr"}};
    // One icon needs 6 + 12 + 6 = 24 pixels and shows only above that, from 25. Two need 6 + 12 +
    // 12 + 6 = 36 and show at exactly that width.
    for (const Case& c : cases) {
        Of(c.width);
        EXPECT_EQ(IconsOf(video), c.icons) << c.width;
    }
}

TEST_F(TransitionIcons, TheSmallPictureIsDrawnWhereTheDefaultOneDoesNotFit)
{
    video->ple_Flags |= PLE_SELECTED;
    ObjectHandles h{};
    ComputeObjectHandles(&h, video, *strip, built->Track(1), p);
    ASSERT_TRUE(h.Has(HANDLE_TRANSITION_LEFT));
    const RECT icon = h.rects[HANDLE_TRANSITION_LEFT];
    const int32_t left = h.rects[HANDLE_START_EDGE].left, bottom = h.rects[HANDLE_START_EDGE].bottom;
    // 64 pixels leave less than twice the default picture's height.
    EXPECT_EQ(icon.right - icon.left, 12);
    EXPECT_EQ(icon.left, left + 6);
    EXPECT_EQ(icon.bottom, bottom - 12);
    // Blackened first, so that whatever shows afterwards comes from the transition drawing alone.
    dc.FillSolidRect(0, 0, strip->tv_Width + strip->tv_HeaderWidth, strip->tv_Height, RGB(0, 0, 0));
    DrawTransitionsOfTrack(nullptr, strip, &dc, content, p, built->Track(1));
    EXPECT_EQ(dc.GetPixel(icon.left + 6, icon.top + 6), kIconColour);
    // Two pixels above the small picture. The 24-pixel one, standing on the same line, would cover
    // this place.
    EXPECT_NE(dc.GetPixel(icon.left + 6, icon.top - 2), kIconColour);
}

} // namespace

namespace {

// Pixels of the body's inner part (inside the frame, below the volume and
// fade handles) that are not the fill.
int NotFill(CDC& dc, const TrackViewRect& body)
{
    int count = 0;
    // Starts 9 rows down: one for the frame and 8 for the handles along the top.
    for (int y = body.tv_Top + 9; y < body.tv_Top + body.tv_Height - 1; ++y)
        for (int x = body.tv_X + 1; x < body.tv_X + body.tv_Width - 1; ++x)
            count += dc.GetPixel(x, y) != kFill;
    return count;
}

TEST_F(ObjectDrawing, AHintStandsForAMissingWaveformUnlessWaveformsAreOff)
{
    GetViewModeEntry(p->pi_DrawMode)->flags |= VM_CONTENTS;
    // Marks the source's waveform as not built yet, which is what brings up the hint.
    object->ple_SI->si_OverviewState |= SI_OVERVIEW_TO_BUILD;
    Draw();
    EXPECT_GT(NotFill(dc, Body()), 20) << "the hint's text";
    ViewDisplaySettings() = DISPLAY_NO_WAVEFORMS;
    // The saved picture still has the hint in it, so a new one is asked for.
    object->ple_Flags |= PLE_REDRAW;
    Draw();
    // This fixture does not reset the setting itself, and it would carry over into later tests.
    ViewDisplaySettings() = 0;
    EXPECT_EQ(NotFill(dc, Body()), 0);
    object->ple_SI->si_OverviewState &= ~SI_OVERVIEW_TO_BUILD;
}

TEST_F(ObjectDrawing, TheProgramsViewModesDrawTheContentOverTheObjectsColour)
{
    // SetDefaultViewModes works on the program's modes, while the fixture keeps only the one in
    // use. The whole table is therefore saved here and written back at the end.
    ViewModeEntry saved[kViewModeCount];
    for (int32_t mode = 0; mode < kViewModeCount; ++mode)
        saved[mode] = *GetViewModeEntry(mode);
    GetViewModeEntry(p->pi_DrawMode)->flags = 0;
    object->ple_SI->si_OverviewState |= SI_OVERVIEW_TO_BUILD;
    Draw();
    EXPECT_EQ(CountInRow(Body(), kFill), 0) << "a bare mode fills with no colour of the object's";
    SetDefaultViewModes();
    // The picture saved under the bare mode must not be taken for the new one.
    object->ple_Flags |= PLE_REDRAW;
    Draw();
    // More than half and not the full row, since the hint's text covers some of the fill.
    EXPECT_GT(CountInRow(Body(), kFill), Body().tv_Width / 2);
    EXPECT_GT(NotFill(dc, Body()), 20) << "the content: the missing waveform's hint";
    object->ple_SI->si_OverviewState &= ~SI_OVERVIEW_TO_BUILD;
    for (int32_t mode = 0; mode < kViewModeCount; ++mode)
        *GetViewModeEntry(mode) = saved[mode];
}

// A 4:3 picture in a wider body: the picture in the middle, the object's
// fill at the sides.
TEST_F(ObjectDrawing, APictureObjectShowsThePictureFittedOverItsFill)
{
    if (!tev::test::OnPath("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is needed";
    tev::test::TempDir temp;
    const std::string png = temp / "blue.png";
    // One frame of 160 by 120, which is 4:3 like the comment above says, written by ffmpeg's own
    // colour source.
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=blue:s=160x120",
                                     "-frames:v", "1", png})
                  .exitCode,
              0);
    auto picture = std::make_unique<ProjektInfo>();
    ProjektInfo* source = picture.get();
    // The format string keeps a percent sign in the temporary path from being read as a directive,
    // and the size keeps a long path inside the field.
    std::snprintf(source->pi_SourceFileName, sizeof source->pi_SourceFileName, "%s", png.c_str());
    // White is neither the fill nor the picture's colour, so pixels outside the body can be seen
    // to stay untouched.
    dc.FillSolidRect(0, 0, 200, 60, RGB(255, 255, 255));
    TrackViewRect body{};
    body.tv_X = 10;
    body.tv_Top = 5;
    body.tv_Width = 160;
    body.tv_Height = 40;
    EXPECT_EQ(DrawPictureContent(&dc, source, body, object, ContentPlace{}), 0);
    // The picture's own colour, as its encoder rounded it.
    const auto blue = [&](int x, int y) {
        const COLORREF c = dc.GetPixel(x, y);
        return GetRValue(c) < 8 && GetGValue(c) < 8 && GetBValue(c) > 247;
    };
    // A body 40 high gives a picture 40 * 160 / 120 = 53 wide. Centred on x = 10 + 80 = 90 it
    // covers about 64 to 116. The probes at 66 and 114 fall just inside, those at 60 and 120 just
    // outside.
    EXPECT_TRUE(blue(90, 25));
    EXPECT_TRUE(blue(90, 6)) << "the picture's full height";
    EXPECT_TRUE(blue(66, 25) && blue(114, 25)) << "its width at 4:3, 53 pixels";
    EXPECT_EQ(dc.GetPixel(60, 25), kFill);
    EXPECT_EQ(dc.GetPixel(120, 25), kFill);
    EXPECT_EQ(dc.GetPixel(12, 25), kFill);
    EXPECT_EQ(dc.GetPixel(167, 25), kFill);
    EXPECT_EQ(dc.GetPixel(5, 25), RGB(255, 255, 255)) << "nothing outside the body";
}

TEST_F(ObjectDrawing, AnObjectAwaitingItsReplacementShowsTheHintAndNoHandles)
{
    GetViewModeEntry(p->pi_DrawMode)->flags |= VM_CONTENTS;
    Draw();
    ObjectHandles h{};
    // Computed while the object still has its handles, to learn where one is drawn; the same pixel
    // is looked at again after the hint has replaced them.
    ComputeObjectHandles(&h, object, *strip, built->Track(1), p);
    ASSERT_TRUE(h.Has(HANDLE_END_TRIM));
    const RECT& trim = h.rects[HANDLE_END_TRIM];
    // The handle's black outline.
    EXPECT_EQ(dc.GetPixel(trim.left + 1, trim.bottom - 6), RGB(0, 0, 0));
    const auto white = [&] {
        const TrackViewRect body = Body();
        int count = 0;
        for (int y = body.tv_Top; y < body.tv_Top + body.tv_Height; ++y)
            for (int x = body.tv_X + 1; x < body.tv_X + body.tv_Width - 1; ++x)
                count += dc.GetPixel(x, y) == RGB(255, 255, 255);
        return count;
    };
    // No white beforehand, so the white counted later can only be the hint.
    EXPECT_EQ(white(), 0);
    object->ple_Flags |= PLE_AWAITING_REPLACEMENT | PLE_REDRAW;
    Draw();
    // Taken back once the drawing is done; the checks that follow read pixels that are already in
    // the DC.
    object->ple_Flags &= ~PLE_AWAITING_REPLACEMENT;
    EXPECT_GT(white(), 20) << "the hint's two lines";
    EXPECT_NE(dc.GetPixel(trim.left + 1, trim.bottom - 6), RGB(0, 0, 0));
}

} // namespace

namespace {

// The first track laid out as slides of the storyboard skin.
struct SlideHandles : ObjectDrawing {
    void SetUp() override
    {
        ObjectDrawing::SetUp();
        // Slide metrics, storyboard skin and transition pictures are shared by the program. The
        // first two are kept to be restored in TearDown, the pictures are simply emptied there.
        savedMetrics = GetStoryboardSlideMetrics();
        GetStoryboardSlideMetrics().slideWidth = 100;
        GetStoryboardSlideMetrics().slideHeight = 60;
        GetStoryboardSlideMetrics().spacing = 10;
        // Turns the layout into slides. The base fixture restores the entry, so TearDown here need
        // not.
        GetViewModeEntry(p->pi_DrawMode)->flags |= VM_SLIDES;
        GetTransitionPictures().storyboardDefault = &tile.dib;
        savedSkin = GetStoryboardSkin();
        // The storyboard skin the main frame loaded: three buttons (no rotate
        // or title button) and the transition tile's offset.
        StoryboardSlideSkin& skin = GetStoryboardSkin();
        // Button n is placed at left 10 * n and top n and is 8 pixels wide, so a handle taken from
        // the wrong button shows at once in the numbers.
        skin.effectsButton = {10, 1, 18, 9};
        skin.audioButton = {20, 2, 28, 10};
        skin.time = {30, 3, 38, 11};
        // Corners of -1 stand for a button that the skin does not have, and such a button gets no
        // handle.
        skin.rotateButton = skin.titleButton = {-1, -1, -1, -1};
        skin.transitionOffset = {40, 4};
        slide = built->Add(0, 0, 20000, MF_VIDEO);
    }
    void TearDown() override
    {
        GetStoryboardSkin() = savedSkin;
        GetTransitionPictures() = TransitionPictures{};
        GetStoryboardSlideMetrics() = savedMetrics;
        ObjectDrawing::TearDown();
    }
    StoryboardSlideMetrics savedMetrics;
    StoryboardSlideSkin savedSkin;
    SolidPicture tile{24, 30, RGB(1, 2, 3)};
    PlayListEntry* slide = nullptr;
};

TEST_F(SlideHandles, ASlidesButtonsComeFromTheSkinAtTheSlidesPlace)
{
    TrackViewRect& first = built->Track(0)->si_Views[0];
    ObjectHandles h{};
    ComputeObjectHandles(&h, slide, first, built->Track(0), p);
    TrackViewRect rect{};
    ASSERT_TRUE(GetObjectViewRect(&rect, first, slide, built->Track(0), p, TV_LEVEL_OBJECT, TV_ORIGIN_STRIP, 2));
    // The skin's places count from the slide itself, which begins 5 pixels into its rectangle,
    // half of the spacing of 10.
    const LONG x = rect.tv_X + 5, y = rect.tv_Top;
    const auto expect = [&](ObjectHandle handle, int n) {
        EXPECT_EQ(h.rects[handle].left, x + 10 * n) << handle;
        EXPECT_EQ(h.rects[handle].top, y + n) << handle;
        EXPECT_EQ(h.rects[handle].right, x + 10 * n + 8) << handle;
    };
    expect(HANDLE_DROP_DOWN, 1);
    expect(HANDLE_SLIDE_AUDIO, 2);
    expect(HANDLE_SLIDE_TIME, 3);
    EXPECT_FALSE(h.Has(HANDLE_SLIDE_ROTATE));
    EXPECT_FALSE(h.Has(HANDLE_SLIDE_TITLE));
    EXPECT_FALSE(h.Has(HANDLE_START_TRIM)) << "no timeline handles";
    // The transition tile straddles the gap after the slide.
    EXPECT_EQ(h.rects[HANDLE_TRANSITION_LEFT].left, rect.tv_X + 100 + 10 - 12);
    // The 4 is the height in the skin's transition offset.
    EXPECT_EQ(h.rects[HANDLE_TRANSITION_LEFT].top, rect.tv_Top + 4);
    EXPECT_EQ(h.rects[HANDLE_TRANSITION_LEFT].bottom - h.rects[HANDLE_TRANSITION_LEFT].top, 30);
}

} // namespace

namespace {

TEST_F(Handles, InDecibelsTheVolumeHandleSitsOnTheVolumeLineDrawnBetweenTheFades)
{
    object->ple_Volume = 65535 / 4;
    // Taken before decibels are turned on, as the height to compare with.
    const ObjectHandles flat = Of(100);
    ViewAudioDisplayFlags() = AUDIO_DISPLAY_DECIBEL;
    const int32_t y = GetVolumeLineY(*strip, object, built->Track(1), p);
    // The line must lie clearly lower than the handle's usual place, or the checks below would
    // also pass for a handle that had not moved.
    ASSERT_GT(y - 4, flat.rects[HANDLE_VOLUME].top + 4) << "a quarter of the volume lies below the object's top";
    const ObjectHandles h = Of(100);
    EXPECT_EQ(h.rects[HANDLE_VOLUME].top, y - 4);
    EXPECT_EQ(h.rects[HANDLE_VOLUME].bottom, y + 4);
    EXPECT_EQ(h.rects[HANDLE_FADE_IN].top, y - 4) << "the fade handles at the same height";
    // The line runs from the fade-in handle to the fade-out handle, hidden
    // where the volume handle covers it.
    const auto linePixels = [&] {
        object->ple_Flags |= PLE_REDRAW;
        Draw();
        int count = 0;
        // Walks the line's own row between the two fade handles, which are left out at both ends.
        for (LONG x = h.rects[HANDLE_FADE_IN].right; x < h.rects[HANDLE_FADE_OUT].left; ++x)
            count += dc.GetPixel(x, y) == GetObjectVolumeLineColor(object);
        return count;
    };
    const LONG between = h.rects[HANDLE_FADE_OUT].left - h.rects[HANDLE_FADE_IN].right;
    // Every pixel between the fade handles belongs to the line, except where the volume handle
    // hides it. A broken line would give fewer.
    EXPECT_EQ(linePixels(), between - (h.rects[HANDLE_VOLUME].right - h.rects[HANDLE_VOLUME].left));
    ViewAudioDisplayFlags() = 0;
    // Without decibels no line runs along this row any more; h still holds the places from before.
    EXPECT_EQ(linePixels(), 0);
}

// In the stretch mouse mode the volume handle of an audio object shows its
// pitch: its middle is the pitch's height on the strip's value scale.
TEST_F(Handles, InTheStretchModeTheVolumeHandleStandsAtThePitch)
{
    // The mouse mode is shared by the program and is put back at the end of the test.
    const uint32_t savedMode = GetMouseModeWord();
    const auto middle = [&](double pitch) {
        // For pitch 0 either answer will do: the object has no pitch at that point, so there may
        // be nothing to change.
        EXPECT_TRUE(SetPlayListEntryTSPSResParams(object, 0, pitch, 0x203, p) || pitch == 0.0);
        const RECT r = Of(100).rects[HANDLE_VOLUME];
        EXPECT_EQ(r.bottom - r.top, 8);
        return (r.top + r.bottom) / 2;
    };
    // The usual place, taken before the stretch mode is on; the later checks expect the handle to
    // return to it.
    const LONG objectTop = Of(100).rects[HANDLE_VOLUME].top;
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_STRETCH));
    const int32_t height = strip->tv_Height;
    // The scale has 0 in the middle and 7 semitones up to the top, so a semitone is a fourteenth
    // of the height. At -3.5 the handle is a quarter of the height below the middle, at three
    // quarters.
    EXPECT_NEAR(middle(0.0), height / 2, 1) << "no pitch: the middle of the strip";
    EXPECT_NEAR(middle(7.0), 0, 1) << "seven semitones up: the top";
    EXPECT_NEAR(middle(-3.5), height * 3 / 4, 1);
    // Nor while a tempo adaptation of the object is pending; its picture is
    // then drawn anew on every pass.
    ASSERT_TRUE(SetPlayListEntryTSPSResParams(object, 0.8, 0, 0x20D, p)); // by resampling
    ASSERT_TRUE(IsTempoAdaptationPending(object));
    EXPECT_EQ(Of(100).rects[HANDLE_VOLUME].top, objectTop);
    // Even right after a complete drawing the object asks to be rendered again while the
    // adaptation is pending.
    Draw();
    int mode = DRAW_MODE_NORMAL;
    TrackViewRect rect{};
    GetObjectViewRect(&rect, *strip, object, built->Track(1), p, TV_LEVEL_OBJECT, TV_ORIGIN_OBJECT, 0);
    EXPECT_TRUE(ObjectNeedsRendering(object, rect, content, built->Track(1), p, &mode));
    // Setting the factor back to 1 ends the adaptation, and the picture drawn above is then
    // accepted without another drawing.
    ASSERT_TRUE(SetPlayListEntryTSPSResParams(object, 1.0, 0, 0x20D, p));
    EXPECT_FALSE(ObjectNeedsRendering(object, rect, content, built->Track(1), p, &mode));
    // Other mouse modes, and video objects, keep it at the object's top.
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_OBJECT));
    EXPECT_EQ(Of(100).rects[HANDLE_VOLUME].top, objectTop);
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_STRETCH));
    ShowVideoContent();
    EXPECT_EQ(Of(100).rects[HANDLE_VOLUME].top, objectTop);
    SetMouseModeWord(savedMode);
}

} // namespace

namespace {

// Counts and answer of the painters below, whose lambdas capture nothing. Being globals they keep
// their values, so the test clears them first.
int g_painted = 0;
int g_answer = 0;
int g_curves = 0;

TEST_F(ObjectDrawing, ThumbnailsStillLoadingKeepTheObjectMarkedUntilTheyAreAllThere)
{
    g_painted = g_answer = g_curves = 0;
    ShowVideoContent();
    GetObjectPainters().videoThumbnails = [](CDC* dc, ProjektInfo*, const TrackViewRect& body, PlayListEntry*,
                                             const ContentPlace& place) {
        ++g_painted;
        dc->FillSolidRect(body.tv_X, body.tv_Top, body.tv_Width, body.tv_Height, RGB(0, 0, 255));
        // The object has no loop, so it is painted once, as repetition 0, and gets the chosen
        // answer.
        return place.repetition == 0 ? g_answer : -2;
    };
    GetObjectPainters().effectCurves = [](PlayListEntry*, CDC*, const TrackViewRect&, ProjektInfo*) { ++g_curves; };
    g_answer = OBJECT_CONTENT_INCOMPLETE;
    Draw();
    EXPECT_EQ(g_painted, 1);
    EXPECT_EQ(g_curves, 1);
    // The flag and the incomplete state outlast the drawing. That is why the next Draw renders
    // again although the test does not ask for it.
    EXPECT_TRUE(object->ple_Flags & PLE_REDRAW) << "to be rendered again";
    EXPECT_EQ(object->ple_PictureCache.pc_State, PICTURE_CACHE_INCOMPLETE);
    g_answer = 0;
    Draw();
    EXPECT_EQ(g_painted, 2);
    EXPECT_FALSE(object->ple_Flags & PLE_REDRAW);
    EXPECT_EQ(object->ple_PictureCache.pc_State, PICTURE_CACHE_COMPLETE);
    // The body shows the painter's pictures.
    const TrackViewRect body = Body();
    EXPECT_EQ(dc.GetPixel(body.tv_X + 30, body.tv_Top + body.tv_Height / 2 + 2), RGB(0, 0, 255));
    Draw();
    EXPECT_EQ(g_painted, 2) << "complete now: copied";
    // The painters are shared by the program and must not stay installed for the next test.
    GetObjectPainters() = ObjectPainters{};
}

// Drawn for the first time, a loading object has no image on the screen to
// keep: it shows what its painter drew. Drawn again while still loading, it
// keeps what the screen shows.
TEST_F(ObjectDrawing, ALoadingObjectShowsItsPlaceholdersFirstAndThenKeepsTheScreensImage)
{
    ShowVideoContent();
    GetObjectPainters().videoThumbnails = [](CDC* dc, ProjektInfo*, const TrackViewRect& body, PlayListEntry*,
                                             const ContentPlace&) {
        dc->FillSolidRect(body.tv_X, body.tv_Top, body.tv_Width, body.tv_Height, RGB(0, 0, 255));
        return OBJECT_CONTENT_INCOMPLETE;
    };
    // Stands for the view on screen. It reaches down to the strip's lower edge, because the view
    // is addressed from its own top while dc holds only the strip.
    CDC view;
    CBitmap viewBitmap;
    ASSERT_TRUE(view.CreateCompatibleDC(&screen));
    ASSERT_TRUE(
        viewBitmap.CreateCompatibleBitmap(&screen, kViewWidth + kHeaderWidth, strip->tv_Top + strip->tv_Height));
    CBitmap* oldView = view.SelectObject(&viewBitmap);
    // Red is not drawn by anything here, so finding it in dc means that it was copied from the
    // view.
    view.FillSolidRect(0, 0, kViewWidth + kHeaderWidth, strip->tv_Top + strip->tv_Height, RGB(255, 0, 0));
    const TrackViewRect body = Body();
    const auto drawn = [&] {
        // Called directly and not through Draw, which passes no view.
        DrawAllObjectsForOneView(&view, strip, &dc, content, p, built->Track(1), 0, DRAW_MODE_NORMAL);
        return dc.GetPixel(body.tv_X + 30, body.tv_Top + body.tv_Height / 2 + 2);
    };
    // The first pass shows the painter's blue; the second, still incomplete, takes the red from
    // the view although the painter has drawn blue again.
    EXPECT_EQ(drawn(), RGB(0, 0, 255));
    EXPECT_EQ(drawn(), RGB(255, 0, 0));
    view.SelectObject(oldView);
    GetObjectPainters() = ObjectPainters{};
}

} // namespace

namespace {

// Which painter drew, by the source's media.
std::string g_painter;
std::vector<int32_t> g_repetitions;

ContentPainter Named(const char* name)
{
    // Only the pointer is captured, so the name must outlive the painter; the callers pass
    // literals.
    return [name](CDC*, ProjektInfo*, const TrackViewRect&, PlayListEntry*, const ContentPlace& place) {
        g_painter += name;
        g_repetitions.push_back(place.repetition);
        return 0;
    };
}

TEST_F(ObjectDrawing, EachContentGoesToItsPainterAndTheOverlayIsDrawnWhenAsked)
{
    // Each painter leaves its own name, so the text collected shows which one ran, and an empty
    // text that none did. Titles and audio go to none of these four.
    GetObjectPainters().midi = Named("midi");
    GetObjectPainters().videoEffect = Named("effect");
    GetObjectPainters().videoThumbnails = Named("video");
    GetObjectPainters().picture = Named("picture");
    struct Case {
        uint32_t media;
        const char* painter;
    } cases[] = {{MF_MIDI, "midi"},       {MF_EFFECT, "effect"}, {MF_VIDEO, "video"},
                 {MF_PICTURE, "picture"}, {MF_TITLE, ""},        {MF_MEMORY, ""}};
    for (const Case& c : cases) {
        g_painter.clear();
        SampleInfo* source = built->SampleOf(c.media);
        EXPECT_EQ(DrawObjectContent(&dc, nullptr, source, Body(), object, built->Track(1), RGB(0, 0, 0), VM_CONTENTS,
                                    ContentPlace{}),
                  0);
        EXPECT_EQ(g_painter, c.painter) << c.media;
    }
    // A short loop of video: each repetition painted, the first as such.
    ShowVideoContent();
    object->ple_Flags |= PLE_LOOP_INIT | PLE_REDRAW;
    object->ple_LoopStart = 0;
    object->ple_LoopEnd = 1000;
    // The direct calls above have been recorded too and would spoil the comparison.
    g_repetitions.clear();
    int overlays = 0;
    // Holds a reference to a local variable, so the painters have to be emptied before the test
    // returns.
    GetObjectPainters().mouseHandlerOverlay = [&overlays](CDC*) { ++overlays; };
    Draw();
    // The number tells the first repetition from the later ones and does not count them: 0 once,
    // then 1 nineteen times.
    std::vector<int32_t> expected(20, 1);
    expected[0] = 0;
    EXPECT_EQ(g_repetitions, expected);
    EXPECT_EQ(overlays, 0);
    object->ple_Flags2 |= 0x4;
    object->ple_Flags |= PLE_REDRAW;
    Draw();
    // Once for the object, even though its content was painted twenty times.
    EXPECT_EQ(overlays, 1) << "the mouse handler's additions";
    GetObjectPainters() = ObjectPainters{};
}

} // namespace

namespace {

TEST_F(ObjectDrawing, APictureStillLoadingShowsThePlaceholderIcon)
{
    const Picture24 icon(16, 16, [](int, int) { return RGB(200, 10, 200); });
    GetObjectPainters().placeholderIcon = [&icon] { return &icon.dib; };
    bool loading = true;
    // Reads the local by reference, so the test can end the loading later without installing
    // another hook.
    GetObjectPainters().isPictureLoading = [&loading](const PlayListEntry*) { return loading; };
    GetObjectPainters().picture = Named("picture");
    UnLockSample(object->ple_SI);
    object->ple_SI = built->SampleOf(MF_PICTURE);
    LockSample(object->ple_SI);
    GetViewModeEntry(p->pi_DrawMode)->flags |= VM_CONTENTS;
    g_painter.clear();
    Draw();
    const TrackViewRect body = Body();
    const auto centre = [&] { return dc.GetPixel(body.tv_X + body.tv_Width / 2, body.tv_Top + body.tv_Height / 2); };
    EXPECT_EQ(centre(), RGB(200, 10, 200));
    // While the picture loads its painter is not called at all; the icon takes its place.
    EXPECT_EQ(g_painter, "");
    loading = false;
    // The picture saved with the icon in it has to be replaced, so a new rendering is asked for.
    object->ple_Flags |= PLE_REDRAW;
    Draw();
    EXPECT_EQ(g_painter, "picture");
    EXPECT_NE(centre(), RGB(200, 10, 200));
    GetObjectPainters() = ObjectPainters{};
}

} // namespace

namespace {

TEST_F(ObjectDrawing, AVideoEffectShowsItsSkinIconByItsSelection)
{
    // A taller strip leaves the body room for the icon.
    dc.SelectObject(old);
    strip->tv_Height = 110;
    // The first bitmap has just been taken out of the DC, without which it could not be deleted,
    // and it has to be gone before the same object can hold a new one.
    bitmap.DeleteObject();
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, strip->tv_Width + strip->tv_HeaderWidth, strip->tv_Height));
    old = dc.SelectObject(&bitmap);
    // The content's place was measured for the old height.
    GetObjectViewRect(&content, *strip, nullptr, built->Track(1), p, TV_LEVEL_CONTENT, TV_ORIGIN_STRIP, 0);
    UnLockSample(object->ple_SI);
    object->ple_SI = built->SampleOf(MF_EFFECT);
    LockSample(object->ple_SI);
    const Picture24 plain(10, 10, [](int, int) { return RGB(10, 200, 10); });
    const Picture24 selected(10, 10, [](int, int) { return RGB(200, 10, 10); });
    // The second index is the selection: 0 for the plain icon, 1 for the selected one.
    GetEffectIconPictures().icons[0][0] = &plain.dib;
    GetEffectIconPictures().icons[0][1] = &selected.dib;
    ObjectHandles h{};
    ComputeObjectHandles(&h, object, *strip, built->Track(1), p);
    ASSERT_TRUE(h.Has(HANDLE_EFFECT_ICON));
    ASSERT_GT(Body().tv_Height, 32);
    const RECT icon = h.rects[HANDLE_EFFECT_ICON];
    Draw();
    EXPECT_EQ(dc.GetPixel(icon.left + 5, icon.top + 5), RGB(10, 200, 10));
    // No redraw is asked for: selecting an object is by itself enough to have its picture rendered
    // again.
    object->ple_Flags |= PLE_SELECTED;
    Draw();
    EXPECT_EQ(dc.GetPixel(icon.left + 5, icon.top + 5), RGB(200, 10, 10));
    // The table points at pictures that are local to this test.
    GetEffectIconPictures() = EffectIconPictures{};
}

} // namespace
