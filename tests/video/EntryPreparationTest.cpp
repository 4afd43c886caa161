/*
 * Checks what the video engine decides about an entry before mixing it (placement, quality hints,
 * alpha, fades, frame format, background) and whether the mixed pixels agree. A test builds a
 * small arrangement, sets effect values on its objects and either inspects the entries of an
 * engine whose list was built and prepared, or renders a whole frame and reads pixels. Videos take
 * their pictures from the reader member, stills from a PNG file in the fixture's temporary
 * directory. Engines and frames are reference counted, and the test that receives one gives it
 * back.
 */
#include "VideoTestReader.h"

#include "audio/MixHooks.h"
#include "model/Curves.h"
#include "pictures/BitmapCache.h"
#include "pictures/PictureFiles.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "video/BitmapWarps.h"
#include "video/ObjectGeometry.h"
#include "video/VideoEffects.h"
#include "video/VideoMix.h"
#include "listeners/ExportServices.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

// The expected edges in the tests are worked out from this size by hand, for example 0.1 x 64 =
// 6.4 pixels or half the height = 18 rows, so a change here means deriving them again.
constexpr int kPreparedW = 64, kPreparedH = 36;

// A rectangle's edges, comparable and printable.
std::array<LONG, 4> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A flat curve: the effect counts as animated without changing its value.
void Animate(PlayListEntry* o, int32_t id) { RubberSetActive(o, id); }

// An effect value counts only while its effect is active, so both are set; the value is written
// last and therefore stands whatever the activation does to it.
void SetEffect(PlayListEntry* o, int32_t id, int32_t value)
{
    SFXSetActive(o, id);
    o->ple_FXValues[id] = value;
}

class EntryPreparationTest : public ModelFixture {
protected:
    void TearDown() override
    {
        // The export services are global. A test that pretends an export is running would
        // otherwise leave the anti-flicker filter switched on for the tests after it.
        GetExportServices().IsExportRunning = nullptr;
        ModelFixture::TearDown();
    }
    // The object covers samples 0 to 5000 of its track. Its picture comes from the reader, which
    // is told per object what to deliver; mix replaces the first word of the mix flags.
    PlayListEntry* Video(ArrangementBuilder& b, int track, uint32_t mix = MIX_PLAIN_ALPHA)
    {
        PlayListEntry* o = b.Add(track, 0, 5000, MF_VIDEO);
        o->ple_VideoFXFlags[0] = mix;
        return o;
    }
    // An engine whose entries are prepared (layers, occlusion) at the position.
    CVideoEngine* Prepared(ArrangementBuilder& b, int position, uint32_t flags = 0)
    {
        // The list has to be built before it can be prepared. The allocator reference obtained
        // here is given back right after Create, as the engine is asked for its allocator later on
        // its own; the engine itself belongs to the caller, who releases it.
        const VideoFrameInfo request = RequestOf(kPreparedW, kPreparedH);
        IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
        CVideoEngine* engine = CVideoEngine::Create(b.vip, position, request, flags, allocator);
        allocator->Release();
        engine->BuildList();
        engine->PrepareList();
        return engine;
    }
    // A still picture showing a PNG file of one colour.
    PlayListEntry* Still(ArrangementBuilder& b, int track, ProjektInfo& source, COLORREF color)
    {
        BITMAPINFOHEADER* picture = AllocDib(8, 4, 24);
        FillDibRectColor(picture, DibBits(picture), color, nullptr);
        const std::string path = (temp.Path() / "still.png").string();
        EXPECT_TRUE(WritePngFile(path, picture, DibBits(picture)));
        FreeDib(picture);
        // Each still is written to the same path, so a bitmap cached from an earlier table row
        // would show that row's colour instead of this one's.
        FreeCachedBitmaps();
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", path.c_str());
        PlayListEntry* o = b.Add(track, 0, 5000, MF_TITLE);
        // The object just points at the caller's source. Where that source is declared after the
        // arrangement it is destroyed first, so such tests clear ple_PI before they leave the
        // scope.
        o->ple_PI = &source;
        return o;
    }
    // Takes the whole road from arrangement to mixed picture, with an engine of its own, unlike
    // Prepared(), which stops before the mix. The caller releases the frame.
    IZQVideoFrame* Frame(ArrangementBuilder& b, int position, uint32_t flags = 0)
    {
        const VideoFrameInfo request = RequestOf(kPreparedW, kPreparedH);
        return GetVideoFrameFromVIP(b.vip, position, &request, flags, nullptr);
    }
    VideoTestReader reader;
};

// Each row changes one object and compares the hint bits and the placement rectangle. A still
// placement is rounded to whole pixels, 6.4 to 70.4 becoming 6 to 70, while a moving one takes in
// the pixels it touches, 6 to 71.
TEST_F(EntryPreparationTest, ScaleQualityHintsAndWholePixelPlacementFollowTheMoveAndTheTurn)
{
    const struct {
        const char* name;
        std::function<void(PlayListEntry*)> setup;
        uint32_t requestFlags;
        uint32_t hints;
        RECT placement;
    } rows[] = {
        {"still and whole", [](PlayListEntry*) {}, 0, 0, {0, 0, kPreparedW, kPreparedH}},
        // x = 0.1 of the width: 6.4 pixels, rounded unless the position moves.
        {"placed still", [](PlayListEntry* o) { SetEffect(o, RFX_X_POSITION, 3277); }, 0, 0, {6, 0, 70, kPreparedH}},
        {"moving sideways",
         [](PlayListEntry* o) {
             SetEffect(o, RFX_X_POSITION, 3277);
             Animate(o, RFX_X_POSITION);
         },
         0,
         MSF_AFFINE | MSF_SUBPIXEL_SAME_SIZE,
         {6, 0, 71, kPreparedH}},
        {"growing", [](PlayListEntry* o) { Animate(o, RFX_WIDTH); }, 0, MSF_AFFINE, {0, 0, kPreparedW, kPreparedH}},
        {"shrunk below half while growing, for picture geometry",
         [](PlayListEntry* o) {
             // A quarter of 64 is 16 pixels, centred: (64 - 16) / 2 = 24, so the picture spans 24
             // to 40. Below half size, the scaling also asks for high quality.
             SetEffect(o, RFX_WIDTH, EffectValueToPoint(0.25));
             Animate(o, RFX_WIDTH);
         },
         VRQ_PICTURE_GEOMETRY,
         MSF_AFFINE | MSF_HIGH_QUALITY,
         {24, 0, 40, kPreparedH}},
        {"turned about Z",
         [](PlayListEntry* o) { SetEffect(o, RFX_ROTATION_Z, 4096); },
         0,
         MSF_AFFINE,
         {0, 0, kPreparedW, kPreparedH}},
        {"quarter turn",
         [](PlayListEntry* o) { o->ple_PictureFlags = 1; },
         0,
         MSF_AFFINE | MSF_HIGH_QUALITY,
         {0, 0, kPreparedW, kPreparedH}},
    };
    for (const auto& row : rows) {
        ArrangementBuilder b(1);
        PlayListEntry* o = Video(b, 0);
        reader[o].color = kRed;
        row.setup(o);
        CVideoEngine* engine = Prepared(b, 100, row.requestFlags);
        CVideoListEntry* entry = engine->FindEntry(o);
        ASSERT_NE(entry, nullptr) << row.name;
        // The mask drops geometry flags that are not quality hints, so a row lists the hints
        // alone.
        EXPECT_EQ(entry->geometryFlags & MSF_QUALITY_HINTS, row.hints) << row.name;
        // For the turned rows this is still the upright rectangle: the turn is not part of
        // placementRect but shows in outputRect, which a later test checks.
        EXPECT_EQ(Edges(entry->placementRect), Edges(row.placement)) << row.name;
        engine->Release();
    }
}

// The left edge lies at 3379 / 32768 x 64 = 6.6 pixels. Standing still it is rounded to 7, so
// pixel 6 belongs to the layer below and pixel 7 to the one above. Moving, it keeps its fraction,
// and pixel 6 is covered from 6.6 to 7.
TEST_F(EntryPreparationTest, AStillPlacementHasAHardEdgeAndAMovingOneASubPixelEdge)
{
    for (const bool moving : {false, true}) {
        ArrangementBuilder b(2);
        PlayListEntry* below = Video(b, 0);
        PlayListEntry* above = Video(b, 1);
        reader[below].color = kBlue;
        reader[above].color = kRed;
        SetEffect(above, RFX_X_POSITION, 3379); // the left edge at 6.6
        if (moving)
            Animate(above, RFX_X_POSITION);
        IZQVideoFrame* f = Frame(b, 100);
        ASSERT_NE(f, nullptr);
        // Bgr lists blue first, so {255, 0, 0} is the blue layer below and {0, 0, 255} the red one
        // above.
        EXPECT_EQ(PixelAt(f, 5, 10), (Bgr{255, 0, 0})) << moving;
        EXPECT_NEAR(PixelAt(f, 8, 10).r, 255, 1) << moving; // the move interpolates
        const Bgr edge = PixelAt(f, 6, 10);
        if (moving) {
            // The pixel the edge crosses is mixed too: 40 % of it is red.
            EXPECT_NEAR(edge.r, 0.4 * 255, 3);
            EXPECT_NEAR(edge.b, 0.6 * 255, 3);
        } else {
            EXPECT_EQ(edge, (Bgr{255, 0, 0}));
            EXPECT_EQ(PixelAt(f, 7, 10), (Bgr{0, 0, 255}));
        }
        f->Release();
    }
}

// Seen in the picture's own axes, a frame corner 32 across and 18 down from the centre moves to as
// much as 32 cos 10 + 18 sin 10 = 34.6 across or 18 cos 10 + 32 sin 10 = 23.3 down. That is inside
// the doubled picture's half size of 64 x 36, but outside the 32 x 18 of the picture at its own
// size.
TEST_F(EntryPreparationTest, ATurnedPictureThatStillCoversTheFrameHidesWhatLiesBelow)
{
    // Twice as large and turned by 10 degrees it still covers the frame; at
    // its own size the corners of the layer below show.
    for (const bool zoomed : {false, true}) {
        ArrangementBuilder b(2);
        PlayListEntry* below = Video(b, 0);
        PlayListEntry* above = Video(b, 1);
        // Assigning a new pattern also sets its fetch count back to zero for this round.
        reader[below] = TestPattern{kBlue};
        reader[above] = TestPattern{kRed};
        SetEffect(above, RFX_ROTATION_Z, DegToEffectValue(10.0, ROTATION_Z_UNITS));
        if (zoomed)
            SetEffect(above, RFX_Z_POSITION, EffectValueToPoint(2.0));
        IZQVideoFrame* f = Frame(b, 100);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(PixelAt(f, kPreparedW / 2, kPreparedH / 2), (Bgr{0, 0, 255})) << zoomed;
        EXPECT_EQ(PixelAt(f, 0, 0), zoomed ? (Bgr{0, 0, 255}) : (Bgr{255, 0, 0})) << zoomed;
        // A hidden layer is not merely painted over: its frame is not even fetched.
        EXPECT_EQ(reader[below].fetches, zoomed ? 0 : 1) << zoomed;
        f->Release();
    }
}

TEST_F(EntryPreparationTest, ATurnedEntryLandsInItsBoundsAndAnAntiFlickeredOneOneRowBeyond)
{
    ArrangementBuilder b(3);
    PlayListEntry* turned = Video(b, 0);
    PlayListEntry* small = Video(b, 1);
    SetEffect(turned, RFX_ROTATION_Z, DegToEffectValue(45.0, ROTATION_Z_UNITS));
    SetEffect(turned, RFX_Z_POSITION, EffectValueToPoint(0.25));
    // Half of 36 is 18 rows, centred: (36 - 18) / 2 = 9, so the picture ends at row 27.
    SetEffect(small, RFX_HEIGHT, EffectValueToPoint(0.5)); // rows 9 to 27
    SFXSetActive(small, FX_ANTIFLIMMER);
    CVideoEngine* engine = Prepared(b, 100);
    CVideoListEntry* t = engine->FindEntry(turned);
    ASSERT_NE(t, nullptr);
    // A 16 x 9 rectangle turned by 45 degrees in square pixels: about 18 x 18 around the centre.
    EXPECT_NEAR(t->outputRect.right - t->outputRect.left, 18, 1);
    EXPECT_NEAR(t->outputRect.bottom - t->outputRect.top, 18, 1);
    EXPECT_NEAR((t->outputRect.left + t->outputRect.right) / 2.0, kPreparedW / 2.0, 1);
    // A turn in the picture plane alone does not make the entry a warped one.
    EXPECT_FALSE(t->flags & Warp);
    EXPECT_EQ(Edges(engine->FindEntry(small)->outputRect), Edges(RECT{0, 9, kPreparedW, 27})); // no export: no filter
    engine->Release();

    // The filter takes effect during an export, where it reaches one row beyond the picture above
    // and below: 9 to 27 becomes 8 to 28. The request flag further down switches it off even then.
    GetExportServices().IsExportRunning = [] { return true; };
    engine = Prepared(b, 100);
    EXPECT_EQ(Edges(engine->FindEntry(small)->outputRect), Edges(RECT{0, 8, kPreparedW, 28}));
    engine->Release();
    engine = Prepared(b, 100, FX_REQ_NO_ANTIFLICKER);
    EXPECT_EQ(Edges(engine->FindEntry(small)->outputRect), Edges(RECT{0, 9, kPreparedW, 27}));
    engine->Release();
}

// The left half is blue and gets keyed out, the right half is red and stays. The flags are checked
// on a prepared engine first; the pixels then come from a separate full render.
TEST_F(EntryPreparationTest, AKeyedLayerMixesThroughTheAlphaItsEffectPassBuilds)
{
    ArrangementBuilder b(2);
    PlayListEntry* below = Video(b, 0);
    PlayListEntry* above = Video(b, 1, MIX_BLUE_KEY);
    reader[below].color = 0x204060;
    reader[above].pixel = [](int x, int) { return x < kPreparedW / 2 ? kBlue : kRed; };
    above->ple_EffectDefaults[6] = 50; // transparent from 50 % of the blue measure
    above->ple_EffectDefaults[7] = 20;
    CVideoEngine* engine = Prepared(b, 100);
    CVideoListEntry* entry = engine->FindEntry(above);
    // Of the possible sources of alpha just the key is set; the mix then reads that alpha, which
    // MixByAlpha and mix type 1 stand for.
    EXPECT_EQ(entry->flags & AlphaAny, static_cast<uint32_t>(AlphaKey));
    EXPECT_TRUE(entry->flags & MixByAlpha);
    EXPECT_EQ(entry->mixType, 1);
    engine->Release();
    IZQVideoFrame* f = Frame(b, 100);
    ASSERT_NE(f, nullptr);
    // A COLORREF has red in its lowest byte, so 0x204060 is red 0x60, green 0x40 and blue 0x20,
    // listed here blue first.
    EXPECT_EQ(PixelAt(f, 2, 2), (Bgr{0x20, 0x40, 0x60})); // keyed out: the layer below
    EXPECT_EQ(PixelAt(f, kPreparedW - 2, 2), (Bgr{0, 0, 255}));
    f->Release();
}

// A turned still leaves corners uncovered, so it needs something beneath it and is mixed by alpha.
// That alpha comes with the picture: no shape, border or key flag is set that would have the
// effect pass build one.
TEST_F(EntryPreparationTest, ATurnedStillPictureNeedsItsBackgroundAndMixesByItsAlphaWithoutAShapeOfItsOwn)
{
    ArrangementBuilder b(1);
    ProjektInfo source{};
    PlayListEntry* still = Still(b, 0, source, 0x00FF00);
    SetEffect(still, RFX_ROTATION_Z, DegToEffectValue(30.0, ROTATION_Z_UNITS));
    CVideoEngine* engine = Prepared(b, 100);
    CVideoListEntry* entry = engine->FindEntry(still);
    ASSERT_NE(entry, nullptr);
    const uint32_t wanted = RotationZ | StillFrame | NeedsBackground | Layered | MixByAlpha;
    EXPECT_EQ(entry->flags & wanted, wanted);
    EXPECT_EQ(entry->flags & (AlphaShape | AlphaBorder | AlphaKey), 0u);
    EXPECT_EQ(entry->mixType, 1);
    engine->Release();
    // Drawn on black, the corners the turned picture leaves stay black.
    IZQVideoFrame* f = Frame(b, 100);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PixelAt(f, 0, 0), (Bgr{0, 0, 0}));
    EXPECT_EQ(PixelAt(f, kPreparedW / 2, kPreparedH / 2), (Bgr{0, 255, 0}));
    f->Release();
    // source goes out of scope before the arrangement does, so the object must not point at it any
    // longer.
    still->ple_PI = nullptr;
}

// At 500 of 1000 samples the fade weight is 128 of 256, and the grey 0xC8 = 200 becomes (200 x 128
// + 128) >> 8 = 100. Result 1 means there was nothing to do and the frame is as it was; S_OK means
// it was faded, in place or in a copy.
TEST_F(EntryPreparationTest, APictureFadesOnlyByItsFadeAndCopiesAReadOnlyFrame)
{
    ArrangementBuilder b(1);
    ProjektInfo source{};
    PlayListEntry* still = Still(b, 0, source, 0xFFFFFF);
    still->ple_StartOffset = 1000; // fades in over the first 1000 samples
    still->ple_Volume = 0x8000;    // a level of its own is not the picture's fade
    const struct {
        int position;
        bool fadeWithAlpha;
        bool readOnly;
        HRESULT result;
        int pixel;
    } rows[] = {
        {500, true, false, S_OK, (200 * 128 + 128) >> 8},
        {500, true, true, S_OK, (200 * 128 + 128) >> 8},
        {500, false, false, 1, 200}, // mixed by its alpha: the mix weight fades it
        {2000, true, false, 1, 200}, // not fading
    };
    for (const auto& row : rows) {
        CVideoEngine* engine = Prepared(b, row.position);
        CVideoListEntry* entry = engine->FindEntry(still);
        ASSERT_NE(entry, nullptr);
        // Without this flag a still is left to the mix to fade; setting it by hand puts the fade
        // into the frame's pixels.
        if (row.fadeWithAlpha)
            entry->flags |= FadeWithAlpha;
        const VideoFrameInfo info = RequestOf(4, 2);
        IZQVideoFrame* f = nullptr;
        ASSERT_EQ(engine->Allocator()->AllocVideoFrame(&f, &info, VFA_REUSABLE, __FILE__, __LINE__), S_OK);
        FillVideoFrame(f, 0xC8C8C8);
        // Set after the fill, since the fill writes into the frame.
        if (row.readOnly)
            f->SetFlags(VFI_READ_ONLY);
        IZQVideoFrame* original = f;
        // The call may put a copy into f and drop the reference it was handed. The extra reference
        // keeps the first frame readable for the comparison and balances both releases in either
        // case.
        original->AddRef();
        EXPECT_EQ(entry->DoSingleFXForPicture(&f, 0), row.result) << row.position;
        EXPECT_EQ(PixelAt(f, 1, 1).g, row.pixel) << row.position;
        EXPECT_EQ(f != original, row.readOnly) << row.position;
        EXPECT_EQ(PixelAt(original, 1, 1).g, row.readOnly ? 200 : row.pixel);
        original->Release();
        f->Release();
        engine->Release();
    }
    still->ple_PI = nullptr;
}

// KeepDstFormat lets an entry's frame stay in the requested format up to the output, NativeRead
// lets it be read in that format. A resize or a picture filter rules out both; a fade or an
// additive mix over another layer rules out just the first.
TEST_F(EntryPreparationTest, FramesTravelInTheRequestedFormatOnlyWhereNothingNeedsTheirPixels)
{
    const uint32_t both = KeepDstFormat | NativeRead;
    const struct {
        const char* name;
        std::function<void(PlayListEntry*)> setup;
        bool layerBelow;
        uint32_t flags; // of the upper entry
    } rows[] = {
        {"plain", [](PlayListEntry*) {}, false, both},
        {"resized", [](PlayListEntry* o) { SetEffect(o, RFX_WIDTH, EffectValueToPoint(0.5)); }, false, 0},
        {"red-eye fix", [](PlayListEntry* o) { SFXSetActive(o, FX_RED_EYE_FILTER); }, false, 0},
        {"fading", [](PlayListEntry* o) { o->ple_StartOffset = 1000; }, false, NativeRead},
        {"added over another layer", [](PlayListEntry* o) { o->ple_VideoFXFlags[0] = 0; }, true, NativeRead},
    };
    for (const auto& row : rows) {
        ArrangementBuilder b(2);
        PlayListEntry* below = row.layerBelow ? Video(b, 0) : nullptr;
        PlayListEntry* o = Video(b, 1);
        row.setup(o);
        VideoFrameInfo request{};
        // The engine is set up here rather than through Prepared(), because the request has to be
        // YUY2 and two more steps follow PrepareList: device entries first, then the choice of the
        // direct format.
        request.Set(MEDIASUBTYPE_YUY2, SIZE{kPreparedW, kPreparedH}, -1.0, 0);
        IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
        CVideoEngine* engine = CVideoEngine::Create(b.vip, 500, request, 0, allocator);
        allocator->Release();
        engine->BuildList();
        engine->PrepareList();
        engine->PrepareDeviceEntries();
        engine->PrepareDirectFormat();
        EXPECT_EQ(engine->FindEntry(o)->flags & both, row.flags) << row.name;
        // With a single visible entry, the format of the whole list follows from whether that
        // entry may keep it.
        EXPECT_EQ(engine->DirectFormat(), (row.flags & KeepDstFormat) != 0) << row.name;
        // A bottom made before the entry has its frame is RGB24; one made
        // under a frame kept in the requested format takes that format.
        CVideoListEntry* entry = engine->FindEntry(o);
        IZQVideoFrame* bottom = entry->NewDstFrame();
        ASSERT_NE(bottom, nullptr) << row.name;
        EXPECT_EQ(bottom->GetFormat()->biCompression, static_cast<DWORD>(BI_RGB)) << row.name;
        EXPECT_EQ(bottom->GetFormat()->biBitCount, 24) << row.name;
        bottom->Release();
        if (row.flags & KeepDstFormat) {
            // The frame is put into the entry by hand, so that NewDstFrame() finds one in the
            // requested format and makes its bottom to match.
            entry->frame = CreateVideoFrame(request, VFA_BLACK, FRAME_CATEGORY_POOLED, __FILE__, __LINE__);
            bottom = entry->NewDstFrame();
            ASSERT_NE(bottom, nullptr) << row.name;
            EXPECT_EQ(bottom->GetFormat()->biCompression, static_cast<DWORD>(FOURCC_YUY2)) << row.name;
            bottom->Release();
            // Released and cleared again, so that the entry holds no pointer to a given-back frame
            // when the engine ends.
            entry->frame->Release();
            entry->frame = nullptr;
        }
        if (below) { // direct format only works when everything below is direct too
            EXPECT_EQ(engine->FindEntry(below)->flags & KeepDstFormat, 0u) << row.name;
        }
        engine->Release();
    }
}

// The bottom of a mix that is missing: black, the background colour of the
// object, or white for a bright-keyed still picture; a layer-0 entry that
// needs no background becomes the bottom itself.
TEST_F(EntryPreparationTest, AMissingBottomIsMadeInTheColourTheObjectAsksFor)
{
    // As a COLORREF this is red 0x99, green 0x66 and blue 0x33, which the rows list blue first. A
    // background colour of the object wins over the white of a bright-keyed still.
    constexpr COLORREF kBackground = 0x336699;
    const struct {
        const char* name;
        bool still;
        uint32_t mix;
        bool background;
        Bgr colour;
    } rows[] = {
        {"a video", false, MIX_PLAIN_ALPHA, false, Bgr{0, 0, 0}},
        {"a bright-keyed video", false, MIX_BRIGHT_KEY, false, Bgr{0, 0, 0}},
        {"a still picture", true, MIX_PLAIN_ALPHA, false, Bgr{0, 0, 0}},
        {"a bright-keyed still picture", true, MIX_BRIGHT_KEY, false, Bgr{255, 255, 255}},
        {"a video with a background", false, MIX_PLAIN_ALPHA, true, Bgr{0x33, 0x66, 0x99}},
        {"a bright-keyed still with a background", true, MIX_BRIGHT_KEY, true, Bgr{0x33, 0x66, 0x99}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ArrangementBuilder b(1);
        ProjektInfo source{};
        PlayListEntry* o = row.still ? Still(b, 0, source, kRed) : Video(b, 0);
        o->ple_VideoFXFlags[0] = row.mix;
        if (row.background)
            SetEffect(o, FX_COLOR_BACKGROUND, static_cast<int32_t>(kBackground));
        CVideoEngine* engine = Prepared(b, 100);
        CVideoListEntry* entry = engine->FindEntry(o);
        ASSERT_NE(entry, nullptr);
        IZQVideoFrame* bottom = entry->NewDstFrame();
        ASSERT_NE(bottom, nullptr);
        EXPECT_EQ(bottom->GetFormat()->biWidth, kPreparedW);
        EXPECT_EQ(PixelAt(bottom, 0, 0), row.colour);
        // Two opposite corners are read, so a bottom filled just in part would show.
        EXPECT_EQ(PixelAt(bottom, kPreparedW - 1, kPreparedH - 1), row.colour);
        bottom->Release();
        engine->Release();
        o->ple_PI = nullptr;
    }

    // Rendered onto nothing, a layer-0 video is the bottom; above layer 0,
    // or when it needs a background, it is mixed onto a new bottom.
    ArrangementBuilder b(1);
    PlayListEntry* o = Video(b, 0);
    reader[o].color = kRed;
    const struct {
        const char* name;
        int32_t layer;
        bool needsBackground, newBottom;
    } cases[] = {{"on layer 0", 0, false, false}, {"needing a background", 0, true, true}, {"above", 1, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVideoEngine* engine = Prepared(b, 100);
        CVideoListEntry* entry = engine->FindEntry(o);
        ASSERT_NE(entry, nullptr);
        // The only entry of an arrangement is prepared on layer 0, so the other cases are made by
        // changing the prepared entry, anew for each engine.
        entry->mixLayer = c.layer;
        if (c.needsBackground)
            entry->flags |= NeedsBackground;
        // Fetches the entry's frame before rendering. The pointer is kept to tell whether the
        // destination is this very frame or a new one.
        IZQVideoFrame* own = entry->GetFrameForMix(0);
        ASSERT_NE(own, nullptr);
        IZQVideoFrame* destination = nullptr;
        EXPECT_TRUE(SUCCEEDED(entry->RenderEntry(&destination)));
        ASSERT_NE(destination, nullptr);
        // The pixels cannot tell the two cases apart, since an opaque red video looks the same on
        // a new bottom; only the pointers differ.
        EXPECT_EQ(destination != own, c.newBottom);
        EXPECT_EQ(PixelAt(destination, 3, 3), (Bgr{0, 0, 255}));
        destination->Release();
        own->Release();
        engine->Release();
    }
}

// -1 means there is no name to show. The kind of object matters as well as the mix: a blue key has
// a name on a video but none on a title, and an effect object has none even with mix flags of 0,
// which name a video's mix.
TEST_F(EntryPreparationTest, TheMixNameIsTheKindOfMixOfObjectsThatDoNotMixThePlainWay)
{
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
    EXPECT_EQ(GetObjectMixNameId(nullptr), -1);
    const struct {
        uint32_t media, mix, mix2;
        int32_t id;
    } rows[] = {
        {MF_VIDEO, MIX_PLAIN_ALPHA, 0, -1},
        {MF_VIDEO, 0, 0, kMixNameId},
        {MF_VIDEO, MIX_BLUE_KEY, 0, 3345},
        {MF_PICTURE, 0, MIX2_REMAP_0, 3342},
        {MF_TITLE, MIX_BLUE_KEY, 0, -1},
        {MF_TITLE, MIX_RELIEF, 0, 3344},
        {MF_EFFECT, 0, 0, -1},
    };
    SampleInfo sample{};
    // The media type is read from the sample the object points at. That sample is a local
    // variable, so the link is cut before the object is deleted.
    o->ple_SI = &sample;
    for (const auto& row : rows) {
        sample.si_MediaFlags = row.media;
        o->ple_VideoFXFlags[0] = row.mix;
        // The second set of mix flags sits in word 2; each row writes both words and the media
        // type, so nothing is carried over from the row before.
        o->ple_VideoFXFlags[2] = row.mix2;
        EXPECT_EQ(GetObjectMixNameId(o), row.id) << std::hex << row.media << " " << row.mix << " " << row.mix2;
    }
    o->ple_SI = nullptr;
    DeletePlayListEntry(o);
}

// The fade level runs to 256 for fully visible: 250 of 1000 samples give 256 / 4 = 64, and 2000
// lies past the fade. The factor is the same level divided by 256.
TEST_F(EntryPreparationTest, ThePictureRoadAsksForGeometrySizeTurnAndFadeAtTheEnginePosition)
{
    ArrangementBuilder b(1);
    ProjektInfo source{};
    PlayListEntry* still = Still(b, 0, source, 0xFFFFFF);
    still->ple_StartOffset = 1000;
    const struct {
        const char* name;
        std::function<void(PlayListEntry*)> setup;
        int position;
        uint32_t requestFlags;
        bool geometry, size, rotation;
        uint32_t fadeLevel;
    } rows[] = {
        {"plain, faded in", [](PlayListEntry*) {}, 2000, 0, true, false, false, 256},
        {"a quarter into its fade", [](PlayListEntry*) {}, 250, 0, true, false, false, 64},
        {"geometry left to the picture", [](PlayListEntry*) {}, 2000, VRQ_PICTURE_GEOMETRY, false, false, false, 256},
        {"3D placement needs it anyway", [](PlayListEntry* o) { SetEffect(o, FX_3D_VIDEO_LEFT, 100); }, 2000,
         VRQ_PICTURE_GEOMETRY, true, false, false, 256},
        {"sized", [](PlayListEntry* o) { SetEffect(o, RFX_WIDTH, EffectValueToPoint(0.5)); }, 2000, 0, true, true,
         false, 256},
        {"moved is not sized", [](PlayListEntry* o) { SetEffect(o, RFX_X_POSITION, 3277); }, 2000, 0, true, false,
         false, 256},
        {"a quarter turn", [](PlayListEntry* o) { o->ple_PictureFlags = 1; }, 2000, 0, true, false, true, 256},
    };
    for (const auto& row : rows) {
        // The rows share one still, so the turn and the active effects of the last row are cleared
        // before the next setup. Values stored earlier stay behind but do not count while their
        // effect is inactive.
        still->ple_PictureFlags = 0;
        still->ple_FXActive = EMPTY_EFFECT_SET;
        row.setup(still);
        CVideoEngine* engine = Prepared(b, row.position, row.requestFlags);
        CVideoListEntry* entry = engine->FindEntry(still);
        ASSERT_NE(entry, nullptr) << row.name;
        EXPECT_EQ(entry->NeedsPictureGeometry(), row.geometry) << row.name;
        EXPECT_EQ(entry->GetSizeEffectTest(), row.size) << row.name;
        EXPECT_EQ(entry->HasRotation(), row.rotation) << row.name;
        EXPECT_EQ(entry->GetFadeLevel(0), row.fadeLevel) << row.name;
        EXPECT_DOUBLE_EQ(entry->GetFadeFactor(0), row.fadeLevel / 256.0) << row.name;
        // A still mixes by its alpha: it fades only when its frame carries the fade.
        EXPECT_FALSE(entry->MayFade(0)) << row.name;
        entry->flags |= FadeWithAlpha;
        // This holds for the rows at 2000 too, where the fade is over: MayFade tells whether the
        // frame would carry a fade, not whether one is running.
        EXPECT_TRUE(entry->MayFade(0)) << row.name;
        EXPECT_FALSE(entry->MayFade(2)) << row.name;
        engine->Release();
    }
    still->ple_PI = nullptr;
}

// The video fades in over its first 1000 samples, so at 250 it needs the pass and at 2000 it does
// not. A request without fades spares it the pass at both positions.
TEST_F(EntryPreparationTest, AVideoNeedsItsEffectPassForItsFadeUnlessFadesAreLeftOut)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = Video(b, 0);
    reader[o].color = kRed;
    o->ple_StartOffset = 1000;
    for (const int position : {250, 2000}) {
        CVideoEngine* engine = Prepared(b, position);
        CVideoListEntry* entry = engine->FindEntry(o);
        ASSERT_NE(entry, nullptr);
        const bool fading = position < 1000;
        EXPECT_EQ(entry->NeedsFade(0), fading) << position;
        EXPECT_EQ(entry->NeedsEffectPass(0), fading) << position;
        EXPECT_FALSE(entry->NeedsFade(VRQ_NO_FADES)) << position;
        EXPECT_FALSE(entry->NeedsEffectPass(VRQ_NO_FADES)) << position;
        engine->Release();
    }
    // Brightness is no fade, so the request flag does not spare the pass; position 2000 is past
    // the fade, which leaves brightness as the one reason for it.
    SetEffect(o, RFX_BRIGHTNESS, 1000);
    CVideoEngine* engine = Prepared(b, 2000);
    EXPECT_TRUE(engine->FindEntry(o)->NeedsEffectPass(VRQ_NO_FADES));
    engine->Release();
}

// S_FALSE means the frame was writable and stays, S_OK that a copy took its place, and E_FAIL that
// there was no frame or no allocator to copy with.
TEST_F(EntryPreparationTest, EnsureWriteableKeepsAWritableFrameAndCopiesAReadOnlyOne)
{
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    const VideoFrameInfo info = RequestOf(4, 2);
    IZQVideoFrame* f = nullptr;
    ASSERT_EQ(allocator->AllocVideoFrame(&f, &info, VFA_REUSABLE, __FILE__, __LINE__), S_OK);
    FillVideoFrame(f, 0x306090);
    IZQVideoFrame* original = f;
    EXPECT_EQ(EnsureVideoFrameWriteable(&f, allocator, __FILE__, __LINE__), S_FALSE);
    EXPECT_EQ(f, original);
    f->SetFlags(VFI_READ_ONLY);
    // The copy replaces the pointer in f and uses up the reference behind it; this second
    // reference keeps the first frame alive for the comparison and the last check.
    original->AddRef();
    EXPECT_EQ(EnsureVideoFrameWriteable(&f, allocator, __FILE__, __LINE__), S_OK);
    ASSERT_NE(f, original);
    // The pixels are copied but the read-only flag is not, or the copy would be no more writable
    // than its source.
    EXPECT_EQ(f->GetFlags(), 0u);
    EXPECT_EQ(PixelAt(f, 3, 1).g, 0x60);
    IZQVideoFrame* missing = nullptr;
    EXPECT_EQ(EnsureVideoFrameWriteable(&missing, allocator, __FILE__, __LINE__), E_FAIL);
    original->SetFlags(VFI_READ_ONLY);
    // A second pointer to the same frame, without a reference of its own: the call fails before it
    // swaps anything, so none is used up.
    IZQVideoFrame* kept = original;
    EXPECT_EQ(EnsureVideoFrameWriteable(&kept, nullptr, __FILE__, __LINE__), E_FAIL);
    EXPECT_EQ(kept, original); // no copy: the frame stays
    original->Release();
    f->Release();
    allocator->Release();
}

// The checks read one pixel near the corner and the width of the new bottom. Its colour is decided
// by the entry alone, before any frame has been fetched or mixed.
TEST_F(EntryPreparationTest, AMissingBottomIsBlackTheBackgroundColourOrWhiteUnderAStillOnWhite)
{
    const struct {
        const char* name;
        bool still, onWhite, background;
        Bgr expected;
    } rows[] = {
        {"video", false, false, false, {0, 0, 0}},
        {"video on a background colour", false, false, true, {0x99, 0x66, 0x33}},
        {"still on white", true, true, false, {255, 255, 255}},
        {"still on white with a background colour", true, true, true, {0x99, 0x66, 0x33}},
        {"still", true, false, false, {0, 0, 0}},
    };
    for (const auto& row : rows) {
        ArrangementBuilder b(1);
        ProjektInfo source{};
        PlayListEntry* o = row.still ? Still(b, 0, source, kRed) : Video(b, 0);
        reader[o].color = kRed;
        if (row.onWhite)
            o->ple_VideoFXFlags[0] = MIX_BRIGHT_KEY;
        // Red 0x33, green 0x66 and blue 0x99; the rows expect them blue first as {0x99, 0x66,
        // 0x33}.
        if (row.background)
            SetEffect(o, FX_COLOR_BACKGROUND, 0x00996633);
        CVideoEngine* engine = Prepared(b, 100);
        CVideoListEntry* entry = engine->FindEntry(o);
        ASSERT_NE(entry, nullptr) << row.name;
        IZQVideoFrame* bottom = entry->NewDstFrame();
        ASSERT_NE(bottom, nullptr) << row.name;
        EXPECT_EQ(PixelAt(bottom, 3, 2), row.expected) << row.name;
        EXPECT_EQ(bottom->GetFrameSize().cx, kPreparedW) << row.name;
        bottom->Release();
        engine->Release();
        o->ple_PI = nullptr;
    }
}

// A destination handed to the mix may still be in use elsewhere, which its read-only flag says.
// The mix then has to work on a copy and hand that back through the same pointer.
TEST_F(EntryPreparationTest, AReadOnlyDestinationIsCopiedBeforeTheMixAndStaysAsItWas)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = Video(b, 0);
    reader[o].color = kRed;
    CVideoEngine* engine = Prepared(b, 100);
    CVideoListEntry* entry = engine->FindEntry(o);
    ASSERT_NE(entry, nullptr);
    IZQVideoFrame* own = entry->GetFrameForMix(0);
    ASSERT_NE(own, nullptr);
    // The entry keeps the fetched frame for the mix below; just the reference returned to the test
    // is given back.
    own->Release();
    const VideoFrameInfo info = RequestOf(kPreparedW, kPreparedH);
    IZQVideoFrame* below = nullptr;
    ASSERT_EQ(engine->Allocator()->AllocVideoFrame(&below, &info, VFA_REUSABLE, __FILE__, __LINE__), S_OK);
    FillVideoFrame(below, kBlue);
    below->SetFlags(VFI_READ_ONLY);
    IZQVideoFrame* original = below;
    // MixWithDst replaces below by the copy and drops its reference, so this one keeps the blue
    // frame alive for the pixel check.
    original->AddRef();
    EXPECT_EQ(entry->MixWithDst(&below), S_OK);
    ASSERT_NE(below, original);
    EXPECT_EQ(PixelAt(below, 5, 5), (Bgr{0, 0, 255}));    // the opaque red entry over it
    EXPECT_EQ(PixelAt(original, 5, 5), (Bgr{255, 0, 0})); // the read-only frame untouched
    original->Release();
    below->Release();
    engine->Release();
}

} // namespace
