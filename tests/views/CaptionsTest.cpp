// The texts written into the strips: object captions, track captions and
// the hint of an empty movie, the last read back from the pixels.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "SolidDib.h"

#include "views/Captions.h"
#include "views/ObjectDrawing.h"
#include "views/ObjectHandles.h"
#include "views/SkinPieces.h"
#include "views/ViewModes.h"

#include "core/Messages.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/Projekt.h"
#include "shell/ProjectViewLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr COLORREF kHintBackground = RGB(255, 250, 250);
// Values for ple_VideoFXFlags[0]. On a video object the first adds nothing to the caption, the
// second gives " Alpha", and zero gives " Mix".
constexpr uint32_t kPlainMix = 0x400, kAlphaMix = 0x40000000;

// Two tracks laid out without a window: the tests draw into memory bitmaps and read the pixels
// back. The objects share one source, whose file name differs from the object name, so a caption
// shows which of the two it took.
struct Captions : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(2);
        p = built->vip;
        LayOutSingleView(p, 320, 20);
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = MF_MEMORY | MF_STEREO;
        params.nsp_Bits = 16;
        params.nsp_Length = 1000;
        params.npp_Name = "clip.wav";
        params.npp_Folder = "/media/Video";
        source = CreateProjekt(&params, 0);
        ASSERT_NE(source, nullptr);
        // Tests overwrite the flags of this shared mode entry, so the whole entry is copied here
        // and put back in TearDown.
        savedMode = *GetViewModeEntry(p->pi_DrawMode);
    }
    void TearDown() override
    {
        *GetViewModeEntry(p->pi_DrawMode) = savedMode;
        // The order matters: the mode entry is restored while p, taken from built, can still be
        // used, and the objects go before the source their ple_PI points at.
        built.reset();
        DeleteProjekt(source);
        ModelFixture::TearDown();
    }
    PlayListEntry* AddObject(int32_t track, uint32_t media)
    {
        // Placed at 0 with length 20000. Repeated calls on a track add further objects and leave
        // the earlier ones there.
        PlayListEntry* o = built->Add(track, 0, 20000, media);
        o->ple_PI = source;
        o->ple_VideoFXFlags[0] = kPlainMix; // as placed by the program
        std::snprintf(o->ple_Name, sizeof o->ple_Name, "Shot");
        return o;
    }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    ProjektInfo* source = nullptr;
    ViewModeEntry savedMode;
};

// Sets the object's place in the frame, and with `moving` a curve for its x.
void PlaceAt(PlayListEntry* o, bool moving)
{
    // Both positions become active effects, but a curve is added for x alone. That is why a moving
    // title is captioned with the x effect and not with y, while a placed clip, which is no title,
    // names both.
    SFXSetActive(o, RFX_X_POSITION);
    SFXSetActive(o, RFX_Y_POSITION);
    if (moving)
        RubberSetActive(o, RFX_X_POSITION);
}

TEST_F(Captions, TheCaptionNamesWhatTheModeAsksForAndTheObjectsState)
{
    struct Case {
        const char* name;
        uint32_t media;
        uint32_t modeFlags;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(PlayListEntry*);
        std::string caption;
    };
    // The effects' names follow the marks of the object's state.
    const std::string effect = "   " + GetEffectDisplayName(FX_COLOR_GREEN_AUTO_COLOR);
    // The first effect name follows three spaces and a further one two. Taking the names from
    // GetEffectDisplayName keeps the expected texts right whatever those names are.
    const std::string xMoving = "   " + GetEffectDisplayName(RFX_X_POSITION);
    const std::string placed = xMoving + "  " + GetEffectDisplayName(RFX_Y_POSITION);
    // The cases add their objects to the same track without removing the earlier ones. This does
    // no harm, as the caption is built from the object passed in and the mode flags are replaced
    // for each case.
    for (const Case& c : {
             // With no mode flag and no special state the caption is empty. State marks bring
             // their own leading space, so a caption without a name begins with one.
             Case{"plain", MF_MEMORY, 0, [](PlayListEntry*) {}, ""},
             Case{"muted", MF_MEMORY, VM_CAPTION_NAME, [](PlayListEntry* o) { o->ple_Flags |= PLE_MUTED; },
                  "MUTE Shot"},
             Case{"file name", MF_MEMORY, VM_CAPTION_FILE, [](PlayListEntry*) {}, "clip.wav"},
             Case{"an effect's own name", MF_EFFECT, VM_CAPTION_FILE, [](PlayListEntry*) {}, "Shot"},
             Case{"transposed MIDI", MF_MIDI, 0, [](PlayListEntry* o) { o->ple_Transpose = 3; }, " PS+3"},
             Case{"transposed down", MF_MIDI, 0, [](PlayListEntry* o) { o->ple_Transpose = -2; }, " PS-2"},
             Case{"transposed audio", MF_MEMORY, 0, [](PlayListEntry* o) { o->ple_Transpose = 3; }, ""},
             Case{"stretched video", MF_VIDEO, 0, [](PlayListEntry* o) { o->ple_Tsps.ts_TempoFactor = 1.5f; }, " TS"},
             Case{"unstretched video", MF_VIDEO, 0, [](PlayListEntry*) {}, ""},
             Case{"offset", MF_VIDEO, 0, [](PlayListEntry* o) { o->ple_AVOffset = 40; }, " AVOffset"},
             Case{"an alpha overlay", MF_VIDEO, 0, [](PlayListEntry* o) { o->ple_VideoFXFlags[0] = kAlphaMix; },
                  " Alpha"},
             Case{"a mix of no kind", MF_VIDEO, 0, [](PlayListEntry* o) { o->ple_VideoFXFlags[0] = 0; }, " Mix"},
             Case{"sound keeps no mix", MF_MEMORY, 0, [](PlayListEntry* o) { o->ple_VideoFXFlags[0] = 0; }, ""},
             Case{"stretched with an effect", MF_VIDEO, 0,
                  [](PlayListEntry* o) {
                      // Three states at once fix the order: the stretch mark, then the effect
                      // names, then the offset mark.
                      o->ple_Tsps.ts_TempoFactor = 1.5f;
                      o->ple_AVOffset = 40;
                      SFXSetActive(o, FX_COLOR_GREEN_AUTO_COLOR);
                  },
                  " TS" + effect + " AVOffset"},
             // A title's place in the frame is its layout; moving that place over time is an effect.
             Case{"a placed title", MF_TITLE, VM_CAPTION_NAME, [](PlayListEntry* o) { PlaceAt(o, false); }, "Shot"},
             Case{"a title moving", MF_TITLE, 0, [](PlayListEntry* o) { PlaceAt(o, true); }, xMoving},
             Case{"a placed clip", MF_VIDEO, 0, [](PlayListEntry* o) { PlaceAt(o, false); }, placed},
         }) {
        GetViewModeEntry(p->pi_DrawMode)->flags = c.modeFlags;
        PlayListEntry* o = AddObject(0, c.media);
        c.change(o);
        EXPECT_EQ(BuildObjectCaption(p, o), c.caption) << c.name;
    }
}

// The caption keeps clear of the start trim handle, which an object waiting
// for a new file does not show.
TEST_F(Captions, TheCaptionStartsPastTheStartHandleWhereOneIsShown)
{
    GetViewModeEntry(p->pi_DrawMode)->flags = VM_CAPTION_NAME;
    PlayListEntry* o = AddObject(0, MF_WAVEFILE);
    CDC screen, dc;
    CBitmap bitmap;
    ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    // The bitmap reaches from the window's origin to the strip's far corner, so the strip's window
    // coordinates can be used in it unchanged.
    const TrackViewRect strip = built->Track(0)->si_Views[0];
    const int width = strip.tv_X + strip.tv_Width, height = strip.tv_Top + strip.tv_Height;
    // Made compatible with the screen, not with the memory DC: that one still holds its default
    // monochrome bitmap, and the copy would be monochrome too.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, width, height));
    CBitmap* old = dc.SelectObject(&bitmap);
    ObjectHandles handles{};
    // A rectangle of -1 stands for a handle that is not shown; the start trim handle alone gets a
    // real one.
    for (RECT& r : handles.rects)
        r = RECT{-1, -1, -1, -1};
    handles.rects[HANDLE_START_TRIM] = RECT{0, 0, 8, 8};
    // Finds where the text begins: draws the caption on black and scans column by column through
    // the bottom 13 rows for the first pixel that is not black. Returns its x, or -1 if nothing
    // was drawn.
    const auto firstTextColumn = [&] {
        // Wiped on every call, or text left from the call before would be found again.
        dc.FillSolidRect(0, 0, width, height, 0);
        DrawObjectCaption(&dc, p, built->Track(0), strip, o, &handles);
        for (int x = 0; x < width; ++x)
            for (int y = height - 13; y < height; ++y)
                if (dc.GetPixel(x, y) != 0)
                    return x;
        return -1;
    };
    const int pastHandle = firstTextColumn();
    ASSERT_GE(pastHandle, 0);
    // The handle's rectangle is still set here, so the text moves left because of the flag alone.
    o->ple_Flags |= PLE_AWAITING_REPLACEMENT;
    EXPECT_EQ(firstTextColumn(), pastHandle - 10);
    // Now the other way round: the flag is cleared and the rectangle is gone, and the text must
    // start at the same column as with the flag.
    handles.rects[HANDLE_START_TRIM] = RECT{-1, -1, -1, -1};
    o->ple_Flags &= ~PLE_AWAITING_REPLACEMENT;
    EXPECT_EQ(firstTextColumn(), pastHandle - 10) << "no handle";
    // The bitmap is declared after the DC and so destroyed before it; it must not be selected any
    // more by then.
    dc.SelectObject(old);
}

TEST_F(Captions, ATrackTakesTheCategoryOfItsFirstObjectsFile)
{
    SampleInfo* track = built->Track(1);
    std::snprintf(track->si_Name, sizeof track->si_Name, "Old");
    // With no object on the track there is no category to take: the old name is emptied and the
    // number set to the track's index, 1.
    UpdateTrackCaption(p, track, nullptr);
    EXPECT_STREQ(track->si_Name, "");
    EXPECT_EQ(track->si_TrackNumber, 1);

    AddObject(1, MF_MEMORY);
    // The 7 is a marker. It turns back into 1 when the caption is written, and stays 7 further
    // down where the caption is left alone.
    track->si_TrackNumber = 7;
    UpdateTrackCaption(p, track, nullptr);
    // Matches the last part of the folder given to the source in SetUp, "/media/Video".
    EXPECT_STREQ(track->si_Name, "Video");
    EXPECT_EQ(track->si_TrackNumber, 1);

    // A caption that already holds the category stays as the user left it.
    std::snprintf(track->si_Name, sizeof track->si_Name, "My Video");
    track->si_TrackNumber = 7;
    UpdateTrackCaption(p, track, nullptr);
    EXPECT_STREQ(track->si_Name, "My Video");
    EXPECT_EQ(track->si_TrackNumber, 7);
}

TEST_F(Captions, AnEmptyMovieShowsTheHintOnItsFirstTrackOnly)
{
    // Without a text there would be no words in the hint to count below.
    ASSERT_STRNE(LoadResString(5697), "");
    CDC screen, dc;
    CBitmap bitmap;
    ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    const TrackViewRect strip = built->Track(0)->si_Views[0];
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, strip.tv_Width + strip.tv_HeaderWidth, strip.tv_Height));
    CBitmap* old = dc.SelectObject(&bitmap);
    // Counts along one row: first the pixels in the hint's background, second those of another
    // colour. Black ones, which the hint did not touch, are in neither.
    auto countColours = [&](int from, int to, int y) {
        std::pair<int, int> counts{};
        for (int x = from; x < to; ++x) {
            // The conditional picks the counter, and the comparison adds 1 or 0 to it.
            const COLORREF c = dc.GetPixel(x, y);
            (c == kHintBackground ? counts.first : counts.second) += c != 0;
        }
        return counts;
    };
    dc.FillSolidRect(0, 0, strip.tv_Width + strip.tv_HeaderWidth, strip.tv_Height, 0);
    EXPECT_FALSE(DrawEmptyProjectHint(p, built->Track(1), built->Track(1)->si_Views[0], &dc));
    EXPECT_TRUE(DrawEmptyProjectHint(p, built->Track(0), strip, &dc));

    // The hint is 100 pixels wide from the content area's left; the text lies
    // in its middle rows.
    const int left = strip.tv_HeaderWidth;
    // Row 1 lies above the text, so all 100 pixels are background, and the 50 to the right of the
    // hint are still black.
    EXPECT_EQ(countColours(left, left + 100, 1), std::make_pair(100, 0));
    EXPECT_EQ(countColours(left + 100, left + 150, 1), std::make_pair(0, 0));
    int textPixels = 0;
    for (int y = 0; y < strip.tv_Height - 12; ++y)
        textPixels += countColours(left, left + 100, y).second;
    // A lower bound, since the exact number depends on the font.
    EXPECT_GT(textPixels, 30);

    // An object on the second track is enough to end the hint on the first: what counts is the
    // movie, not the track.
    AddObject(1, MF_MEMORY);
    EXPECT_FALSE(DrawEmptyProjectHint(p, built->Track(0), strip, &dc));
    dc.SelectObject(old);
}

// In the storyboard an empty slide stands where the first slide will, in
// the middle of the strip's height, with the hint in its picture area.
TEST_F(Captions, AnEmptyStoryboardShowsTheHintInAnEmptySlide)
{
    constexpr COLORREF kCard = RGB(40, 40, 40);
    const StoryboardSlideMetrics savedMetrics = GetStoryboardSlideMetrics();
    const StoryboardSlideSkin savedSkin = GetStoryboardSkin();
    // A slide of 60 x 40 whose picture area covers columns 4 to 55 and rows 4 to 29, the right and
    // bottom edges being exclusive. The slide painted below uses the same limits.
    GetStoryboardSlideMetrics() = {60, 40, 10, {4, 4, 56, 30}};
    CDIB slide;
    // The key colour marks the picture area, which the hint must replace; the rest is card and
    // must come through unchanged.
    PaintDib(&slide, 60, 40,
             [](int x, int y) { return x >= 4 && x < 56 && y >= 4 && y < 30 ? kSlideKeyColour : kCard; });
    // The skin now points at a local picture, so the pointer has to be taken back before the test
    // returns.
    GetStoryboardSkin().slide = &slide;
    GetViewModeEntry(p->pi_DrawMode)->flags = VM_SLIDES;
    CDC screen, dc;
    CBitmap bitmap;
    ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    const TrackViewRect strip = built->Track(0)->si_Views[0];
    // The strip must be higher than the slide, or there would be no free row above it to check.
    ASSERT_GT(strip.tv_Height, 40);
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, strip.tv_Width + strip.tv_HeaderWidth, strip.tv_Height));
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, strip.tv_Width + strip.tv_HeaderWidth, strip.tv_Height, 0);
    EXPECT_TRUE(DrawEmptyProjectHint(p, built->Track(0), strip, &dc));

    // The slide is centred in the height: in a strip of 100 rows it would start at (100 - 40) / 2
    // = 30 and end at row 69.
    const int left = strip.tv_HeaderWidth, top = (strip.tv_Height - 40) / 2;
    EXPECT_EQ(dc.GetPixel(left + 1, top), kCard) << "the slide's top left";
    EXPECT_EQ(dc.GetPixel(left + 59, top + 39), kCard) << "its bottom right";
    EXPECT_EQ(dc.GetPixel(left + 1, top - 1), 0u) << "nothing above it";
    EXPECT_EQ(dc.GetPixel(left + 5, top + 5), kHintBackground) << "the hint in its picture area";
    // Column 55 and row 29 are the last inside the picture area, so the hint fills it to its far
    // corner.
    EXPECT_EQ(dc.GetPixel(left + 55, top + 29), kHintBackground);

    GetStoryboardSkin().slide = nullptr;
    EXPECT_FALSE(DrawEmptyProjectHint(p, built->Track(0), strip, &dc)) << "nothing without the slide";
    dc.SelectObject(old);
    GetStoryboardSkin() = savedSkin;
    GetStoryboardSlideMetrics() = savedMetrics;
}

// The storyboard shows the first track only: with the movie's material on
// another track, the empty slide says the first track is empty and a note
// beside it where the rest is seen. The time line shows the material itself.
TEST_F(Captions, AStoryboardWithAnEmptyFirstTrackSaysWhereTheMaterialIs)
{
    ASSERT_STRNE(LoadResString(62330), "");
    const StoryboardSlideMetrics savedMetrics = GetStoryboardSlideMetrics();
    const StoryboardSlideSkin savedSkin = GetStoryboardSkin();
    GetStoryboardSlideMetrics() = {60, 40, 10, {4, 4, 56, 30}};
    CDIB slide;
    // The card is black here, so the bitmap is cleared to RGB(1, 2, 3) instead: black words and
    // black card can then be told from pixels that were not drawn.
    PaintDib(&slide, 60, 40, [](int x, int y) { return x >= 4 && x < 56 && y >= 4 && y < 30 ? kSlideKeyColour : 0; });
    GetStoryboardSkin().slide = &slide;
    CDC screen, dc;
    CBitmap bitmap;
    ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    const TrackViewRect strip = built->Track(0)->si_Views[0];
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, strip.tv_Width + strip.tv_HeaderWidth, strip.tv_Height));
    CBitmap* old = dc.SelectObject(&bitmap);
    const int left = strip.tv_HeaderWidth, top = (strip.tv_Height - 40) / 2;
    // The hint's background and the words in it, along the slide's rows.
    auto hintAndWords = [&](int from, int to) {
        std::pair<int, int> counts{};
        for (int x = from; x < to; ++x)
            for (int y = top + 4; y < top + 30; ++y) {
                const COLORREF c = dc.GetPixel(x, y);
                (c == kHintBackground ? counts.first : counts.second) += c != RGB(1, 2, 3);
            }
        return counts;
    };
    auto draw = [&] {
        dc.FillSolidRect(0, 0, strip.tv_Width + strip.tv_HeaderWidth, strip.tv_Height, RGB(1, 2, 3));
        return DrawEmptyProjectHint(p, built->Track(0), strip, &dc);
    };
    AddObject(1, MF_MEMORY);
    // The mode still has the flags it came with; VM_SLIDES is set after this check.
    EXPECT_FALSE(draw()) << "the time line shows the object";
    GetViewModeEntry(p->pi_DrawMode)->flags = VM_SLIDES;
    EXPECT_FALSE(DrawEmptyProjectHint(p, built->Track(1), built->Track(1)->si_Views[0], &dc));
    ASSERT_TRUE(draw());
    // The next slide place starts at 60 + 10 = 70. Two places of 70 end at 210, and 4 pixels less
    // at both ends gives 74 to 206, which is 132 columns.
    const auto inSlide = hintAndWords(left + 4, left + 56), beside = hintAndWords(left + 74, left + 206);
    EXPECT_GT(inSlide.first, 0);
    EXPECT_GT(inSlide.second, 20) << "the first track is empty";
    // 52 x 26 = 1352 pixels, the whole picture area: none kept the clearing colour.
    EXPECT_EQ(inSlide.first + inSlide.second, 52 * 26);
    EXPECT_GT(beside.first, 0);
    EXPECT_GT(beside.second, 40) << "where the material is seen";
    EXPECT_EQ(beside.first + beside.second, 132 * 26) << "the note as wide as two slides";
    // Starts just past 210, where the two places end.
    EXPECT_EQ(hintAndWords(left + 212, left + 260), std::make_pair(0, 0)) << "and no wider";

    // With an object on the first track there are real slides to show, so neither the empty slide
    // nor the note is drawn.
    AddObject(0, MF_MEMORY);
    EXPECT_FALSE(draw()) << "slides on the first track";
    dc.SelectObject(old);
    // Also drops the pointer to the local slide before that picture is destroyed.
    GetStoryboardSkin() = savedSkin;
    GetStoryboardSlideMetrics() = savedMetrics;
}

} // namespace
