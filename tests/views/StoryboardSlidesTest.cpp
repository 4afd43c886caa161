// Storyboard slides under the mouse, read back from the view window: a
// fixture skin of one solid colour per picture shows which picture each
// part was drawn from; a recording tooltip shows what it was told.
#include "ProjectViewFixture.h"
#include "RecordingToolTip.h"
#include "SolidDib.h"

#include "views/ObjectColours.h"
#include "views/SkinPieces.h"
#include "views/StoryboardSlides.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"

#include "listeners/MixerServices.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The colours differ from one another, so a single pixel read back names the picture it came from.
constexpr COLORREF kSlide = RGB(40, 40, 40), kSlideMouse = RGB(200, 200, 0), kSelected = RGB(0, 0, 160),
                   kSelectedMouse = RGB(0, 160, 160), kStill = RGB(90, 0, 0), kStillMouse = RGB(250, 120, 0),
                   kKey = RGB(255, 0, 255);

// Kept outside the fixture so that the mixer hook set in SetUp can return it without capturing
// anything.
ProjektInfo* g_mixerProject = nullptr;

TrackViewRect ObjectRect(int x, int top, int width, int height)
{
    TrackViewRect r{};
    r.tv_X = x;
    r.tv_Top = top;
    r.tv_Width = width;
    r.tv_Height = height;
    return r;
}

// A memory DC of 100 x 60 pixels that slides are drawn into.
struct SlideCanvas {
    // The bitmap is made compatible with the screen, because a new memory DC holds a monochrome
    // bitmap and one made from it would have no colours. If a step fails, made stays false and the
    // tests stop on it before drawing.
    SlideCanvas()
    {
        made = screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr) && dc.CreateCompatibleDC(&screen) &&
               bitmap.CreateCompatibleBitmap(&screen, 100, 60);
        if (made)
            old = dc.SelectObject(&bitmap);
    }
    // The bitmap must be out of the DC before the members are destroyed, since GDI does not delete
    // a bitmap that is still selected. It goes first, being declared after the DC.
    ~SlideCanvas()
    {
        if (old)
            dc.SelectObject(old);
    }
    CDC screen, dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    bool made = false;
};

struct StoryboardSlides : ProjectViewFixture {
    void SetUp() override
    {
        // Calls the base of ProjectViewFixture directly; the view is opened further down by
        // OpenView, once the metrics and the skin are in place.
        ModelFixture::SetUp();
        // Metrics and skin are global; TearDown writes these copies back.
        savedMetrics = GetStoryboardSlideMetrics();
        savedSkin = GetStoryboardSkin();
        // Slides of 60 x 50 pixels with 10 between them, and the picture area from (4, 4) to (56,
        // 30). An object's rectangle is therefore 70 wide, with the slide 5 pixels in.
        GetStoryboardSlideMetrics() = {60, 50, 10, {4, 4, 56, 30}};
        // The slide's picture area is cut out in the key colour.
        PaintDib(&slide, 60, 50, [](int x, int y) { return x >= 4 && x < 56 && y >= 4 && y < 30 ? kKey : kSlide; });
        FillDib(&slideMouse, 60, 50, kSlideMouse);
        FillDib(&selected, 60, 50, kSelected);
        FillDib(&selectedMouse, 60, 50, kSelectedMouse);
        FillDib(&still, 60, 50, kStill);
        FillDib(&stillMouse, 60, 50, kStillMouse);
        StoryboardSlideSkin& skin = GetStoryboardSkin();
        // The skin keeps pointers to the fixture's pictures, so it must be restored before the
        // fixture goes. The pictures for stills are not set here; the test of states and selection
        // puts them in itself.
        skin.slide = &slide;
        skin.slideMouse = &slideMouse;
        skin.slideSelected = &selected;
        skin.slideSelectedMouse = &selectedMouse;
        // The buttons are 10 pixels square with gaps of 2, in rows 32 to 41; the time area begins
        // at row 43. No two parts overlap, so a point belongs to one part at most.
        skin.effectsButton = {4, 32, 14, 42};
        skin.audioButton = {16, 32, 26, 42};
        skin.rotateButton = {28, 32, 38, 42};
        skin.titleButton = {40, 32, 50, 42};
        skin.time = {4, 43, 56, 50};

        OpenView(2);
        // The entry is found through the arrangement's draw mode, so it can be saved only after
        // the view has been opened.
        savedMode = *GetViewModeEntry(p->pi_DrawMode);
        GetViewModeEntry(p->pi_DrawMode)->flags = VM_SLIDES;
        video = built->Add(0, 0, 44100, MF_VIDEO);
        picture = built->Add(0, 44100, 88200, MF_PICTURE);
        // Several tests read pixels before the mouse has moved, so the strips are drawn once the
        // objects exist and the slide layout is on.
        DrawStrips();
        p->pi_ToolTip = static_cast<IZQMenuToolTip*>(&tip);
        g_mixerProject = p;
        GetMixerServices().GetMixerProject = [] { return g_mixerProject; };
    }
    void TearDown() override
    {
        // The hook, the tooltip and the view mode are undone while p is still valid, before the
        // base takes the view down. The tooltip is a member of this fixture, and the arrangement
        // must not keep a pointer to it.
        GetMixerServices().GetMixerProject = nullptr;
        p->pi_ToolTip = nullptr;
        *GetViewModeEntry(p->pi_DrawMode) = savedMode;
        GetStoryboardSkin() = savedSkin;
        GetStoryboardSlideMetrics() = savedMetrics;
        ProjectViewFixture::TearDown();
    }
    // The centre of a skin rectangle on the object's slide, in the window.
    POINT On(PlayListEntry* o, const RECT& part)
    {
        TrackViewRect r{};
        EXPECT_TRUE(GetObjectViewRect(&r, Strip(0), o, built->Track(0), p, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW,
                                      VIEW_RECT_UNCLIPPED));
        // The 5 is half the spacing. For the effects button, (4, 32) to (14, 42), the point is 5 +
        // 9 = 14 pixels right of the object's left edge and 37 below its top.
        return POINT{r.tv_X + 5 + (part.left + part.right) / 2, r.tv_Top + (part.top + part.bottom) / 2};
    }
    // True when the move lights a part. Staying on the same part gives false, and so does leaving
    // a lit one, although that part goes dark.
    bool Move(POINT at) { return UpdateStoryboardMouseOver(p, at.x, at.y); }
    // Hides the base's version with two coordinates, hence the qualified call.
    COLORREF Pixel(POINT at) { return ProjectViewFixture::Pixel(at.x, at.y); }
    const StoryboardSlideSkin& Skin() { return GetStoryboardSkin(); }

    StoryboardSlideMetrics savedMetrics;
    StoryboardSlideSkin savedSkin;
    ViewModeEntry savedMode;
    CDIB slide, slideMouse, selected, selectedMouse, still, stillMouse;
    RecordingToolTip tip;
    PlayListEntry* video = nullptr;
    PlayListEntry* picture = nullptr;
};

// The slide's picture lies around the body, whose black shows through the
// cut-out; the strip shows through the spacing between the slides.
TEST_F(StoryboardSlides, ASlideFramesItsBodyAndLeavesTheSpacingToTheStrip)
{
    TrackViewRect r{};
    ASSERT_TRUE(GetObjectViewRect(&r, Strip(0), video, built->Track(0), p, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW,
                                  VIEW_RECT_UNCLIPPED));
    // Row 17 crosses the middle of the picture area, so going along it passes the spacing, the
    // frame, the body and the frame again.
    const int left = r.tv_X + 5, top = r.tv_Top, y = top + 17;
    const COLORREF strip = Pixel(POINT{r.tv_X + 1, y});
    // If the strip had one of these colours, finding it again beside the slide would prove
    // nothing.
    EXPECT_NE(strip, kKey);
    EXPECT_NE(strip, kSlide);
    EXPECT_EQ(Pixel(POINT{left + 1, y}), kSlide) << "the frame left of the body";
    EXPECT_EQ(Pixel(POINT{left + 30, top + 2}), kSlide) << "above it";
    EXPECT_EQ(Pixel(POINT{left + 58, y}), kSlide) << "right of it";
    EXPECT_EQ(Pixel(POINT{left + 30, y}), RGB(0, 0, 0)) << "the body";
    EXPECT_EQ(Pixel(POINT{left + 61, y}), strip) << "the spacing behind the slide";
}

// The name is centred on the skin's name band, the duration written on its
// time area, both in the slide text colour; nothing else of the slide changes.
TEST_F(StoryboardSlides, TheCaptionAndTheDurationStandOnTheirBands)
{
    SlideCanvas canvas;
    ASSERT_TRUE(canvas.made);
    CDC& dc = canvas.dc;
    GetViewModeEntry(p->pi_DrawMode)->flags |= VM_CAPTION_NAME;
    std::snprintf(video->ple_Name, sizeof video->ple_Name, "W");
    video->ple_BGColor = RGB(0, 0, 200); // the timeline's caption takes another colour
    // The search for the slide text colour below means something only while the two caption
    // colours differ.
    ASSERT_NE(GetObjectCaptionTextColor(video), GetObjectTextColor(video));
    StoryboardSlideSkin& skin = GetStoryboardSkin();
    skin.text = {4, 32, 56, 42};
    const RECT time = skin.time;
    // The first and last column written in an area of the slide drawn at
    // (15, 5); -1 for none.
    auto written = [&](const RECT& area) {
        // The slide was filled with kSlide, so a pixel of another colour is writing. One such
        // pixel is enough for a column: the first hit fixes the left end, each later one moves the
        // right end on.
        std::pair<int, int> columns{-1, -1};
        for (int x = area.left; x < area.right; ++x)
            for (int y = area.top; y < area.bottom; ++y)
                if (dc.GetPixel(15 + x, 5 + y) != kSlide) {
                    columns = {columns.first < 0 ? x - area.left : columns.first, x - area.left};
                    break;
                }
        return columns;
    };
    const RECT nothingElse{0, 0, 60, 32};
    // The name alone, then the duration alone.
    for (bool name : {true, false}) {
        SCOPED_TRACE(name);
        // A rectangle of -1 switches a band off, so the name and the duration are looked at one at
        // a time.
        skin.time = name ? RECT{-1, -1, -1, -1} : time;
        skin.text = name ? RECT{4, 32, 56, 42} : RECT{-1, -1, -1, -1};
        dc.FillSolidRect(0, 0, 100, 60, kSlide);
        DrawSlideCaption(&dc, p, built->Track(0), ObjectRect(10, 5, 70, 50), video);
        const std::pair<int, int> band = written(name ? skin.text : time);
        ASSERT_GE(band.first, 0);
        if (name) {
            // The band is 52 wide, so its last column is 51. Writing from column 20 to 31 would
            // leave 20 free on both sides; a difference of up to 2 is let pass.
            EXPECT_NEAR(band.first, 52 - 1 - band.second, 2) << "centred";
        }
        int inSlideColour = 0;
        for (int y = 32; y < 50; ++y)
            for (int x = 4; x < 56; ++x)
                inSlideColour += dc.GetPixel(15 + x, 5 + y) == GetObjectTextColor(video);
        EXPECT_GT(inSlideColour, 0) << "in the skin's colour of slide texts";
        EXPECT_EQ(written(nothingElse).first, -1);
    }
}

TEST_F(StoryboardSlides, FromTheEffectsToTheTitleButtonOnlyTheTitleButtonStaysLit)
{
    // Taken before the first move, so that a redraw of the strip by either move would show at the
    // end.
    const int64_t drawn = GetStripDrawCount();
    const POINT effects = On(video, Skin().effectsButton), title = On(video, Skin().titleButton);
    EXPECT_TRUE(Move(effects));
    EXPECT_EQ(video->ple_MouseOverPart, SLIDE_PART_EFFECTS);
    EXPECT_EQ(Pixel(effects), kSlideMouse);
    EXPECT_EQ(tip.activated, 1);

    // One pixel further is still inside the button. The tooltip follows the mouse but is not
    // activated again, which the count of 2 after the next part confirms.
    EXPECT_FALSE(Move(POINT{effects.x + 1, effects.y})) << "the same part";
    EXPECT_EQ(tip.tracked, 1);

    EXPECT_TRUE(Move(title));
    EXPECT_EQ(video->ple_MouseOverPart, SLIDE_PART_TITLE);
    EXPECT_EQ(Pixel(title), kSlideMouse);
    EXPECT_NE(Pixel(effects), kSlideMouse);
    EXPECT_EQ(tip.deactivated, 1);
    EXPECT_EQ(tip.activated, 2);
    EXPECT_EQ(tip.texts, (std::vector<std::string>{"Effetti", "Titel Editor"}));
    EXPECT_EQ(GetStripDrawCount(), drawn) << "the strip is not drawn again";
}

TEST_F(StoryboardSlides, EachPartLightsWithItsTextAndTheTimeAreaOnlyOnPictureSlides)
{
    // Members are named by pointer, so one table covers both objects and the skin's rectangles. A
    // null text means that the tooltip gets no text at all, even where the part lights up, as the
    // rotate button does on the video.
    const struct {
        PlayListEntry* StoryboardSlides::*object;
        RECT StoryboardSlideSkin::*part;
        int32_t lit;
        const char* text;
    } cases[] = {
        {&StoryboardSlides::video, &StoryboardSlideSkin::audioButton, SLIDE_PART_AUDIO, "Volume"},
        {&StoryboardSlides::picture, &StoryboardSlideSkin::audioButton, SLIDE_PART_AUDIO, "Rotazione immagine 90°"},
        {&StoryboardSlides::video, &StoryboardSlideSkin::rotateButton, SLIDE_PART_ROTATE, nullptr},
        {&StoryboardSlides::video, &StoryboardSlideSkin::time, SLIDE_PART_NONE, nullptr},
        {&StoryboardSlides::picture, &StoryboardSlideSkin::time, SLIDE_PART_TIME, "Adatta lunghezza oggetto"},
    };
    for (const auto& c : cases) {
        PlayListEntry* o = this->*c.object;
        tip.texts.clear();
        EXPECT_EQ(Move(On(o, Skin().*c.part)), c.lit != SLIDE_PART_NONE) << c.lit;
        EXPECT_EQ(o->ple_MouseOverPart, c.lit);
        EXPECT_EQ(tip.texts, c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{}) << c.lit;
        // Moving off the slides darkens the part, so the next case starts with nothing lit.
        Move(POINT{0, 0});
    }
}

TEST_F(StoryboardSlides, TheDurationStandsInTheTimeAreaLitOrNot)
{
    const POINT time = On(picture, Skin().time);
    const RECT& area = Skin().time;
    // Counts the pixels along the middle row of the time area that differ from the ground. Half
    // the width is 26, so the offsets -26 to 25 cover its 52 columns.
    auto changed = [&](COLORREF ground) {
        int pixels = 0;
        const int half = (area.right - area.left) / 2;
        for (int dx = -half; dx < half; ++dx)
            pixels += Pixel(POINT{time.x + dx, time.y}) != ground;
        return pixels;
    };
    // Read in the top row of the time area, 3 above its middle, before the mouse moves. Both
    // counts use this colour, so a row left without it would be counted in full.
    const COLORREF ground = Pixel(POINT{time.x, time.y - 3});
    const int written = changed(ground);
    EXPECT_GT(written, 0);
    ASSERT_TRUE(Move(time));
    EXPECT_EQ(changed(ground), written) << "lit, the same duration is written over it";
}

TEST_F(StoryboardSlides, LeavingTheFirstTrackClearsEveryLitPart)
{
    const POINT onVideo = On(video, Skin().effectsButton);
    ASSERT_TRUE(Move(onVideo));
    // Same column, but on the second track's strip. The answer is false because no new part
    // lights, so the state and the pixel have to show that the old one was cleared.
    EXPECT_FALSE(Move(POINT{onVideo.x, Strip(1).tv_Top + 5}));
    EXPECT_EQ(video->ple_MouseOverPart, SLIDE_PART_NONE);
    EXPECT_NE(Pixel(onVideo), kSlideMouse);
    // Outside the slide layout nothing lights.
    GetViewModeEntry(p->pi_DrawMode)->flags = 0;
    EXPECT_FALSE(Move(onVideo));
    EXPECT_EQ(video->ple_MouseOverPart, SLIDE_PART_NONE);
}

TEST_F(StoryboardSlides, LeavingTheWindowDarkensTheLitPart)
{
    const POINT title = On(picture, Skin().titleButton);
    ASSERT_TRUE(Move(title));
    ASSERT_EQ(Pixel(title), kSlideMouse);
    ClearStoryboardMouseOver(p);
    EXPECT_EQ(picture->ple_MouseOverPart, SLIDE_PART_NONE);
    EXPECT_NE(Pixel(title), kSlideMouse);
    // Had the part stayed recorded as lit, this move would count as the same part and return
    // false.
    EXPECT_TRUE(Move(title)) << "coming back lights it again";
}

TEST_F(StoryboardSlides, APartIsDrawnFromThePictureOfTheSlidesStateAndSelection)
{
    SlideCanvas canvas;
    ASSERT_TRUE(canvas.made);
    CDC& dc = canvas.dc;
    const TrackViewRect rect = ObjectRect(10, 5, 70, 50);
    const RECT& fx = Skin().effectsButton;
    // One pixel inside the button: 10 for the object, 5 for half the spacing, 4 for the button and
    // 1 more give x = 20; y is 5 + 32 + 1 = 38.
    const POINT at{10 + 5 + fx.left + 1, 5 + fx.top + 1};
    StoryboardSlideSkin& skin = GetStoryboardSkin();
    // The video takes the slide pictures even while the pictures for stills are set. The last row
    // takes those away, and the picture object falls back to the plain slide.
    const struct {
        PlayListEntry* StoryboardSlides::*object;
        bool selected, highlighted, stillSet;
        COLORREF colour;
    } cases[] = {
        {&StoryboardSlides::video, false, false, true, kSlide},
        {&StoryboardSlides::video, false, true, true, kSlideMouse},
        {&StoryboardSlides::video, true, false, true, kSelected},
        {&StoryboardSlides::video, true, true, true, kSelectedMouse},
        {&StoryboardSlides::picture, false, false, true, kStill},
        {&StoryboardSlides::picture, false, true, true, kStillMouse},
        {&StoryboardSlides::picture, false, false, false, kSlide},
    };
    for (const auto& c : cases) {
        PlayListEntry* o = this->*c.object;
        skin.still = c.stillSet ? &still : nullptr;
        skin.stillMouse = c.stillSet ? &stillMouse : nullptr;
        // Sets or clears the flag explicitly, as the rows share the same objects.
        o->ple_Flags = c.selected ? (o->ple_Flags | PLE_SELECTED) : (o->ple_Flags & ~PLE_SELECTED);
        dc.FillSolidRect(0, 0, 100, 60, 0);
        DrawSlidePart(&dc, o, rect, SLIDE_PART_EFFECTS, c.highlighted);
        EXPECT_EQ(dc.GetPixel(at), c.colour) << c.selected << c.highlighted << c.stillSet;
        // Two rows up is slide row 31, just above the button, and must keep the black of the fill.
        EXPECT_EQ(dc.GetPixel(at.x, at.y - 2), 0u) << "only the part";
    }
    // A whole slide lies half the spacing into its place.
    video->ple_Flags |= PLE_SELECTED;
    // Cleared first, so that finding the flag afterwards shows that DrawSlide set it.
    video->ple_Flags &= ~PLE_SELECTED2;
    dc.FillSolidRect(0, 0, 100, 60, 0);
    DrawSlide(&dc, p, built->Track(0), rect, video);
    EXPECT_EQ(dc.GetPixel(15, 6), kSelected);
    EXPECT_EQ(dc.GetPixel(14, 6), 0u);
    EXPECT_TRUE(video->ple_Flags & PLE_SELECTED2) << "drawn as selected";
}

TEST_F(StoryboardSlides, APointHitsThePartsInTheirOrderAndAnUnknownPartHasNoRectangle)
{
    ObjectHandles handles{};
    // Rectangles that the next call does not fill must not be hit by a point of the test.
    for (RECT& r : handles.rects)
        r = RECT{-1, -1, -1, -1};
    SetSlidePartHandles(&handles, ObjectRect(100, 0, 70, 50));
    const struct {
        RECT StoryboardSlideSkin::*rect;
        int32_t part;
    } cases[] = {{&StoryboardSlideSkin::effectsButton, SLIDE_PART_EFFECTS},
                 {&StoryboardSlideSkin::audioButton, SLIDE_PART_AUDIO},
                 {&StoryboardSlideSkin::rotateButton, SLIDE_PART_ROTATE},
                 {&StoryboardSlideSkin::titleButton, SLIDE_PART_TITLE},
                 {&StoryboardSlideSkin::time, SLIDE_PART_TIME}};
    for (const auto& c : cases) {
        const RECT& r = Skin().*c.rect;
        // Left and top belong to a part, right and bottom no longer do. With the slide at x = 105
        // the effects button is hit from (109, 32) to (118, 41), and (119, 42) is outside.
        EXPECT_EQ(HitTestSlidePart(handles, 105 + r.left, r.top), c.part);
        EXPECT_EQ(HitTestSlidePart(handles, 105 + r.right - 1, r.bottom - 1), c.part);
        EXPECT_EQ(HitTestSlidePart(handles, 105 + r.right, r.bottom), SLIDE_PART_NONE) << c.part;
        RECT found{};
        EXPECT_TRUE(GetSBRectFromMouseOver(c.part, Skin(), &found));
        // The rectangle comes back in the skin's own coordinates: 4 for the effects button, not
        // 109.
        EXPECT_EQ(found.left, r.left);
    }
    EXPECT_EQ(HitTestSlidePart(handles, 105 + 30, 10), SLIDE_PART_NONE) << "the picture area";
    RECT none{};
    EXPECT_FALSE(GetSBRectFromMouseOver(SLIDE_PART_NONE, Skin(), &none));
    EXPECT_FALSE(GetSBRectFromMouseOver(6, Skin(), &none));
}

} // namespace
