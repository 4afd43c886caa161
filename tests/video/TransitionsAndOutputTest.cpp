// Transitions of solid clips through the engine, source frame preparation,
// and drawing finished frames into an output: fitted into an offscreen
// bitmap and painted into a window of the window layer.
#include "VideoTestReader.h"

#include "model/ModelServices.h"
#include "pictures/FrameCache.h"
#include "pictures/VideoFrameInfo.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Compositor.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "video/ObjectGeometry.h"
#include "video/SourcePreparation.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"
#include "video/VideoOutput.h"
#include "listeners/ViewServices.h"
#include "model/DocumentServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "audio/ShellServices.h"
#include "model/ExplorerServices.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/VideoServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"
#include "listeners/DiscServices.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/ExportServices.h"
#include "import/ImportInterfaces.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// The width is even so that a mask split at kOutputW / 2 = 24 gives two equal halves; the tests
// sample well away from that edge, at x 2 or 3 on the left and x 45 on the right.
constexpr int kOutputW = 48, kOutputH = 32;

// Runs stacked clips through the engine with a reader that supplies each clip's picture. A test
// sets a colour or a pixel function per clip, asks for one mixed frame and compares single pixels
// of it.
class TransitionsTest : public ModelFixture {
protected:
    // The mix result cache is reached through free functions and does not belong to the fixture,
    // so its records would still be there for the next test. They are dropped before the base
    // fixture takes its own state down.
    void TearDown() override
    {
        ClearMixResultCache();
        ModelFixture::TearDown();
    }
    // Adds an object to a track and puts its mix mode into the first effect slot. A caller that
    // names no mode gets a plain alpha clip; MIX_ALPHA_TRANSITION turns the object into a mask for
    // the tracks around it.
    PlayListEntry* Video(ArrangementBuilder& b, int track, int start, int end, uint32_t mix = MIX_PLAIN_ALPHA,
                         uint32_t media = MF_VIDEO)
    {
        PlayListEntry* o = b.Add(track, start, end, media);
        o->ple_VideoFXFlags[0] = mix;
        return o;
    }
    // Mixes the arrangement at one position in the test's output size. The caller owns the
    // returned frame and must release it; the result can be null, so the tests assert on it before
    // they read pixels.
    IZQVideoFrame* Frame(ArrangementBuilder& b, int position)
    {
        const VideoFrameInfo request = RequestOf(kOutputW, kOutputH);
        return GetVideoFrameFromVIP(b.vip, position, &request, 0, nullptr);
    }
    VideoTestReader reader;
};

// The mask covers tracks 0 and 2 from the track between them. At x 3 the mask is white and the red
// upper clip shows; at x 45 it is black and the blue lower clip stays.
TEST_F(TransitionsTest, AnAlphaTransitionShowsTheUpperClipWhereItsMaskIsBright)
{
    ArrangementBuilder b(3);
    PlayListEntry* lower = Video(b, 0, 0, 5000);
    PlayListEntry* mask = Video(b, 1, 0, 5000, MIX_ALPHA_TRANSITION);
    PlayListEntry* upper = Video(b, 2, 0, 5000);
    mask->ple_EffectDefaults[15] = 100; // luma 0..100 % opens the mask
    reader[lower].color = kBlue;
    reader[upper].color = kRed;
    reader[mask].pixel = [](int x, int) { return x < kOutputW / 2 ? 0xFFFFFFu : 0u; };
    IZQVideoFrame* f = Frame(b, 100);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PixelAt(f, 3, 5), (Bgr{0, 0, 255}));
    EXPECT_EQ(PixelAt(f, kOutputW - 3, 5), (Bgr{255, 0, 0}));
    f->Release();
    // Without an upper clip the mask darkens the lower one where it is bright.
    upper->ple_Flags |= PLE_MUTED;
    // The same position is mixed again after muting. The bright half at x 3 now has nothing to
    // show and turns black, while the dark half still lets the lower clip through, so a muted
    // upper clip does not switch the mask off.
    f = Frame(b, 100);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PixelAt(f, 3, 5), (Bgr{0, 0, 0}));
    EXPECT_EQ(PixelAt(f, kOutputW - 3, 5), (Bgr{255, 0, 0}));
    f->Release();
}

// The movie's master effects act on every mixed frame of the movie, at its
// position; a movie without them gets its frames unchanged.
TEST_F(TransitionsTest, TheMasterEffectsActOnEveryFrameOfTheMovie)
{
    ArrangementBuilder b(1);
    PlayListEntry* clip = Video(b, 0, 0, 5000);
    reader[clip].color = kBlue;
    // The handlers below are lambdas without captures, stored as plain callbacks, so what they
    // share with the test body must be static. For that reason the list is also emptied at the
    // start, in case the test is run repeatedly in one process.
    static bool masterEffects = false;
    static std::vector<int32_t> applied;
    applied.clear();
    EditingServices& editing = GetEditingServices();
    editing.ArrangementHasMasterEffects = [](ProjektInfo*) { return masterEffects; };
    editing.ApplyMasterEffects = [](ProjektInfo*, BITMAPINFOHEADER* h, uint8_t* bits, int32_t position) {
        applied.push_back(position);
        // Rows of a 24 bit DIB are padded to four bytes: 48 * 3 = 144 is already a multiple, so
        // 144 * 32 = 4608 bytes are filled. The height is taken as an absolute value because it is
        // negative in a top-down bitmap.
        std::fill(bits, bits + ((h->biWidth * 3 + 3) & ~3) * std::abs(h->biHeight), uint8_t{64});
    };
    for (const bool on : {false, true}) {
        masterEffects = on;
        // Both passes ask for position 200 of an unchanged arrangement. Clearing the cache makes
        // the second pass mix anew, so that it cannot be answered with the frame made while the
        // effects were off.
        ClearMixResultCache();
        IZQVideoFrame* f = Frame(b, 200);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(PixelAt(f, 3, 5), on ? (Bgr{64, 64, 64}) : (Bgr{255, 0, 0})) << on;
        f->Release();
    }
    // One entry for two mixed frames: the pass without effects must not call the handler, and the
    // pass with them calls it once, with the position that was asked for.
    EXPECT_EQ(applied, (std::vector<int32_t>{200}));
    // The service table outlives the test, so both handlers are taken out again;
    // TransitionsTest::TearDown itself clears just the mix cache before it passes on to the base.
    editing.ArrangementHasMasterEffects = nullptr;
    editing.ApplyMasterEffects = nullptr;
}

// Steps through the arrangement in quarters of a thousand samples: the lower clip alone up to
// 1000, the transition from 1000 to 3000, and the upper clip from 3000 on. The sampled pixel at x
// 2 lies in the bright half of the mask.
TEST_F(TransitionsTest, EveryTransitionKindRunsOverItsWholeDuration)
{
    struct Kind {
        uint32_t mix;
        uint32_t media;
    };
    // The first kind is a video clip used as a mask, the second an effect object with a plain mix
    // mode. The media type also selects which expectation applies inside the transition.
    for (const Kind kind : {Kind{MIX_ALPHA_TRANSITION, MF_VIDEO}, Kind{MIX_PLAIN_ALPHA, MF_EFFECT}}) {
        ArrangementBuilder b(3);
        PlayListEntry* lower = Video(b, 0, 0, 4000);
        PlayListEntry* transition = Video(b, 1, 1000, 3000, kind.mix, kind.media);
        PlayListEntry* upper = Video(b, 2, 1000, 4000);
        // The fade starts with the upper clip at 1000 and lasts 2000, so it ends at 3000, exactly
        // with the transition. From there on the upper clip is opaque and hides the lower one,
        // which runs on to 4000.
        upper->ple_StartOffset = 2000; // fades in over the transition
        transition->ple_EffectDefaults[15] = 100;
        reader[lower].color = 0x404040;
        reader[upper].color = 0xC0C0C0;
        reader[transition].pixel = [](int x, int) { return x < kOutputW / 2 ? 0xFFFFFFu : 0u; };
        for (int position = 0; position < 4000; position += 250) {
            IZQVideoFrame* f = Frame(b, position);
            ASSERT_NE(f, nullptr) << position;
            // The value is copied out before the frame is released, so the checks below do not
            // touch the frame's memory afterwards. One channel is enough because both clips are
            // grey.
            const int g = PixelAt(f, 2, 2).g;
            f->Release();
            SCOPED_TRACE(position);
            if (position < 1000) {
                EXPECT_EQ(g, 0x40);
            } else if (position >= 3000) {
                EXPECT_EQ(g, 0xC0);
            } else if (kind.media == MF_EFFECT) {
                // Without a plug-in host the transition falls back to the upper clip fading in.
                EXPECT_NEAR(g, 0xC0 * (position - 1000) / 2000, 3);
            } else {
                EXPECT_GE(g, 0x40 - 2); // the mask lets the fading upper clip over the lower one
                EXPECT_LE(g, 0xC0);
            }
        }
    }
}

// Frames 0 to 5 serve as differing first sources, frame 6 as the common second source and frame 7
// as the mixed result. Six records are added, one more than the cache holds, so the size must stop
// at five.
TEST_F(TransitionsTest, TheMixResultCacheKeepsFiveRecords)
{
    const VideoFrameInfo info = RequestOf(4, 4);
    std::vector<IZQVideoFrame*> frames;
    for (int i = 0; i < 8; ++i)
        frames.push_back(CreateVideoFrame(info, 0, 18, __FILE__, __LINE__));
    for (int i = 0; i < 6; ++i)
        AddMixResultToCache(frames[7], frames[i], frames[6], 7, i, 0);
    EXPECT_EQ(MixResultCacheSize(), 5);
    // The newest record must have survived the overflow. A hit comes back with a reference of its
    // own, which is released separately from the one the test holds in its list.
    IZQVideoFrame* hit = FindCachedMixResult(frames[5], frames[6], 7, 5, 0);
    EXPECT_EQ(hit, frames[7]);
    SafeRelease(hit);
    // Frame 5 was stored with the number 5, so asking for it with 4 must miss although both source
    // frames match: the number is part of the key.
    EXPECT_EQ(FindCachedMixResult(frames[5], frames[6], 7, 4, 0), nullptr);
    // The cache is emptied while the test still holds its references, so no record remains that
    // names a frame released in the loop below.
    ClearMixResultCache();
    for (IZQVideoFrame* f : frames)
        f->Release();
}

// ---- source preparation -------------------------------------------------------------------

TEST(SourcePreparation, InterpolatesOneFieldAndIgnoresRedEyeRegionsAtTheBorder)
{
    // The four lines get the red values 0, 40, 80 and 120, so each result tells which lines it was
    // made from. Index 2 of a row is the red byte of its first pixel, since 24 bit DIBs store
    // blue, green, red.
    BITMAPINFOHEADER* h = AllocDib(2, 4, 24);
    BYTE* bits = DibBits(h);
    for (int line = 0; line < 4; ++line) {
        const RECT row{0, line, 2, line + 1};
        FillDibRectColor(h, bits, RGB(static_cast<BYTE>(line * 40), 0, 0), &row);
    }
    InterpolateField(h, bits, 0);
    EXPECT_EQ(DibRowAddress(h, bits, 1)[2], (0 + 80) / 2);
    EXPECT_EQ(DibRowAddress(h, bits, 3)[2], 80); // the last line copies the one above
    EXPECT_EQ(DibRowAddress(h, bits, 2)[2], 80);
    FreeDib(h);

    BITMAPINFOHEADER* eye = AllocDib(20, 20, 24);
    FillDibRectColor(eye, DibBits(eye), RGB(220, 40, 40), nullptr);
    RedEyeEllipse(eye, DibBits(eye), 5, 5, 20, 15); // right = width: ignored
    EXPECT_EQ(DibRowAddress(eye, DibBits(eye), 10)[2], 220);
    // This region ends inside the 20 pixel wide picture, so it is treated. Its ellipse is centred
    // near pixel 10 of row 10, which starts at byte 30, while the corner at 5, 5 lies inside the
    // rectangle but outside the ellipse.
    RedEyeEllipse(eye, DibBits(eye), 5, 5, 15, 15);
    const BYTE* centre = DibRowAddress(eye, DibBits(eye), 10) + 30;
    EXPECT_LT(centre[2], 120);                                      // the red loses most of its saturation
    EXPECT_EQ(DibRowAddress(eye, DibBits(eye), 5)[2 + 3 * 5], 220); // the corner stays
    FreeDib(eye);
    // The region is given in fractions of the picture: 0.25 of the width 40 gives the left edge
    // 10, and 1.0 of the height 30 gives the bottom edge 30.
    const double region[4] = {0.25, 0.5, 0.75, 1.0};
    const RECT r = RedEyeRectToPixels(40, 30, region);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 30);
}

// ---- output drawing --------------------------------------------------------------------------

// A source stream of 25 frames a second whose fields are interlaced in the
// given order (1 top field first, 2 bottom field first, 0 progressive).
class InterlacedStream final : public IZQVideoStream {
public:
    explicit InterlacedStream(DWORD order) : order(order) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryOneInterface(this, IID_IZQVideoStream, iid, object);
    }
    // The stream lives on the test's stack, so references are not counted: fixed values are
    // returned and no Release can delete it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CheckFile(const char*, DWORD*, DWORD*) override { return S_OK; }
    HRESULT InitVideoStream(const char*, GUID, DWORD) override { return E_NOTIMPL; }
    HRESULT ExitVideoStream() override { return S_OK; }
    HRESULT GetStreamInfo(VideoStreamInfo* info) override
    {
        // The mask names the two fields filled in here. With 25 frames a second a frame lasts 40
        // ms and each of its fields 20 ms, which is what the positions in the restore test are
        // built on.
        info->vsi_Mask = VSI_MASK_FRAME_RATE | VSI_MASK_INTERLACE;
        info->vsi_FramesPerSecond = 25.0;
        info->vsi_Interlace = order;
        return S_OK;
    }
    HRESULT BeginFrameRead(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT EndFrameRead() override { return S_OK; }
    HRESULT GetVideoFrame(DWORD, LONGLONG*, LONGLONG*, BITMAPINFOHEADER**, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT HasAudio(const char*, void*, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetStreamTime(DWORD, DWORD, LONGLONG*) override { return E_NOTIMPL; }

private:
    DWORD order;
};

// A frame of another program that asks not to be restored: it shows the
// frame it wraps.
class NoRestoreFrame final : public IZQVideoFrame {
public:
    // Keeps a plain pointer without adding a reference, so the wrapped frame must outlive the
    // wrapper. Like the stream above, the wrapper sits on the stack and does not count references.
    explicit NoRestoreFrame(IZQVideoFrame* inner) : inner(inner) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // The interface answered here is the marker for frames that must not be restored; the
        // query for it is how the request becomes visible. Everything else is passed on to the
        // wrapped frame.
        return QueryOneInterface(this, IID_IZQVideoFrameNoRestore, iid, object);
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    BITMAPINFOHEADER* GetFormat() override { return inner->GetFormat(); }
    BYTE* GetBits() override { return inner->GetBits(); }
    BITMAPINFOHEADER* GetAlphaFormat() override { return inner->GetAlphaFormat(); }
    BYTE* GetAlphaBits() override { return inner->GetAlphaBits(); }
    LONG GetImageSize() override { return inner->GetImageSize(); }
    HRESULT GetVideoFrameInfo(VideoFrameInfo* info) override { return inner->GetVideoFrameInfo(info); }
    SIZE GetFrameSize() override { return inner->GetFrameSize(); }
    double GetAspectRatio() override { return inner->GetAspectRatio(); }
    LONG GetBufferWidth() override { return inner->GetBufferWidth(); }
    RECT GetRect() override { return inner->GetRect(); }
    DWORD GetFlags() override { return inner->GetFlags(); }
    HRESULT SetRect(const RECT* rect) override { return inner->SetRect(rect); }
    HRESULT SetFlags(DWORD flags) override { return inner->SetFlags(flags); }

private:
    IZQVideoFrame* inner;
};

// Base of the tests for source frame preparation. They change the export handler and the restore
// flags, both of which lie outside the fixture, so the handler is removed and the flags go back to
// the value of a fresh settings object.
class SourceRestoreTest : public ModelFixture {
protected:
    void TearDown() override
    {
        GetExportServices().IsExportRunning = nullptr;
        GetVideoGeometrySettings().veFlags = VideoGeometrySettings{}.veFlags;
        ModelFixture::TearDown();
    }
};

// Four picture lines of different colours; a restore keeps the field shown
// at the frame's time and rebuilds the other lines from it.
TEST_F(SourceRestoreTest, AYuy2SourceKeepsTheFieldOfItsTimeAndRebuildsTheOther)
{
    const std::array<Bgr, 4> lines{Bgr{60, 20, 200}, Bgr{90, 150, 10}, Bgr{240, 60, 100}, Bgr{0, 250, 30}};
    const std::array<Bgr, 4> firstKept{lines[0], Bgr{150, 40, 150}, lines[2], lines[2]};
    const std::array<Bgr, 4> secondKept{lines[1], lines[1], Bgr{45, 200, 20}, lines[3]};
    enum Kept { None, First, Second };
    // The time is the position plus one millisecond, so position 18 means 19 ms, still the first
    // field, and 19 means 20 ms, where the second begins. Position 40 is 41 ms in the next frame,
    // and 59 is 60 ms, its second field. The rows from "outside exports" on each take away one
    // condition of a restore and expect the frame untouched.
    const struct {
        const char* name;
        bool exporting;
        uint32_t veFlags;
        BYTE fieldRestore;
        DWORD order;
        int32_t position; // samples at 1000 a second: the time is one millisecond more
        Kept kept;
        bool asksNoRestore = false;
    } rows[] = {
        {"start of the first field", true, 0, 0x11, 1, 0, First},
        {"end of the first field", true, 0, 0x11, 1, 18, First},
        {"start of the second field", true, 0, 0x11, 1, 19, Second},
        {"first field of the second frame", true, 0, 0x11, 1, 40, First},
        {"second field of the second frame", true, 0, 0x11, 1, 59, Second},
        {"bottom field first", true, 0, 0x11, 2, 0, Second},
        {"outside exports when allowed", false, VE_RESTORE_OUTSIDE_EXPORT, 0x11, 1, 0, First},
        {"outside exports", false, 0, 0x11, 1, 0, None},
        {"no upper half", true, 0, 0x01, 1, 0, None},
        {"no lower half", true, 0, 0x10, 1, 0, None},
        {"progressive", true, 0, 0x11, 0, 0, None},
        {"a frame that asks not to be", true, 0, 0x11, 1, 0, None, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The unary plus turns each lambda into a function pointer. Two lambdas have unrelated
        // types, and the conditional operator needs one common type for both branches.
        GetExportServices().IsExportRunning = row.exporting ? +[] { return true; } : +[] { return false; };
        GetVideoGeometrySettings().veFlags = row.veFlags;
        InterlacedStream stream(row.order);
        ProjektInfo source{};
        source.pi_VideoReader = &stream;
        source.pi_Periods = 1000;
        ArrangementBuilder b(1);
        PlayListEntry* o = b.Add(0, 0, 5000, MF_VIDEO);
        o->ple_PI = &source;
        o->ple_FieldRestore = row.fieldRestore;
        VideoFrameInfo info;
        info.Set(MEDIASUBTYPE_RGB24, SIZE{2, 4}, 1.0, 0);
        IZQVideoFrame* original = CreateVideoFrame(info, VFA_BLACK, 18, __FILE__, __LINE__);
        for (int y = 0; y < 4; ++y) {
            const RECT line{0, y, 2, y + 1};
            FillDibRectColor(original->GetFormat(), original->GetBits(), RGB(lines[y].r, lines[y].g, lines[y].b),
                             &line);
        }
        // Wraps the original for the last row; in the other rows the wrapper is built but not
        // handed over. It borrows the original, which is released only after the comparisons.
        NoRestoreFrame foreign(original);
        IZQVideoFrame* given = row.asksNoRestore ? &foreign : original;
        // The added reference goes into the call. If the same frame comes back, releasing the
        // result gives it up, and the test's first reference keeps the original alive for the
        // comparison of its lines.
        given->AddRef();
        IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
        IZQVideoFrame* out = PrepareSourceFrame({given, o->ple_FXActive, 0, 0, o, row.position, allocator});
        allocator->Release();
        ASSERT_NE(out, nullptr);
        // A restore must deliver a new frame marked VFI_RESTORED, because the source frame may not
        // change; the loop below checks the original's lines too. Without a restore the very frame
        // that was given comes back, unmarked.
        EXPECT_EQ(out != given, row.kept != None);
        EXPECT_EQ((out->GetFlags() & VFI_RESTORED) != 0, row.kept != None);
        const std::array<Bgr, 4>& expected = row.kept == First ? firstKept : row.kept == Second ? secondKept : lines;
        for (int y = 0; y < 4; ++y) {
            EXPECT_EQ(PixelAt(out, 1, y), expected[y]) << "line " << y;
            EXPECT_EQ(PixelAt(original, 1, y), lines[y]) << "line " << y;
        }
        out->Release();
        original->Release();
        // The source project is a local of this loop pass, not an object of the arrangement. The
        // entry is detached from it before the builder goes out of scope and cleans up.
        o->ple_PI = nullptr;
    }
}

// The recorder draws into every source frame while its hook is active; the
// position reaches it through the source's frame-to-sample conversion.
TEST_F(SourceRestoreTest, TheRecordersHookDrawsIntoTheFrameWithThePositionAsFrames)
{
    static std::vector<int64_t> drawn;
    drawn.clear();
    static bool active = false;
    VideoRecorderHook& hook = GetVideoRecorderHook();
    hook.IsActive = [] { return active; };
    // Writes a byte the black frame does not contain and notes the sample position, so both the
    // drawing and the conversion can be checked afterwards.
    hook.Draw = [](const BITMAPINFOHEADER*, BYTE* bits, int64_t samples) {
        bits[0] = 0x7F;
        drawn.push_back(samples);
    };
    ProjektInfo source{};
    source.pi_Periods = 48000;
    // Here the position is a frame number: 3 * 48000 / 29.97 = 4804.8. A rate that does not divide
    // evenly is needed to show how the fraction is treated.
    source.pi_FrameRate = 29.97; // frame 3 starts at 4804.8 samples
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 5000, MF_VIDEO);
    o->ple_PI = &source;
    VideoFrameInfo info;
    info.Set(MEDIASUBTYPE_RGB24, SIZE{2, 2}, 1.0, 0);
    for (const bool on : {false, true}) {
        active = on;
        IZQVideoFrame* frame = CreateVideoFrame(info, VFA_BLACK, 18, __FILE__, __LINE__);
        IZQVideoFrame* out = PrepareSourceFrame({frame, o->ple_FXActive, 0, 0, o, 3, nullptr});
        // The hook draws into the frame itself, so the same pointer must come back whether the
        // hook is active or not. The single reference from the creation travels through the call
        // and is released through the result.
        ASSERT_EQ(out, frame);
        EXPECT_EQ(out->GetBits()[0], on ? 0x7F : 0) << on;
        out->Release();
    }
    EXPECT_EQ(drawn, (std::vector<int64_t>{4804})) << "rounded down";
    // The hook was fetched by reference, so this assignment empties the shared one; otherwise
    // later source frames would still reach the lambdas of this test.
    hook = VideoRecorderHook{};
    o->ple_PI = nullptr;
}

class VideoOutputTest : public ModelFixture {
protected:
    // Makes a frame of one colour whose display aspect is set apart from its pixel size, so 720 x
    // 576 can stand for a 4:3 or a 16:9 picture. The caller releases it.
    IZQVideoFrame* Solid(int w, int h, COLORREF colour, double aspect)
    {
        VideoFrameInfo info = RequestOf(w, h);
        info.SetAspectRatio(aspect);
        CZQVideoFrame* f = CreateVideoFrame(info, 0, 18, __FILE__, __LINE__);
        FillVideoFrame(f, colour);
        return f;
    }
};

// The aspect ratio decides about bars, not the pixel size: 720 x 576 is 1.25 in pixels, but shown
// as 4:3 it fills 640 x 480 up to the corners.
TEST_F(VideoOutputTest, FitsFramesIntoTheOutputWithBars)
{
    IZQVideoFrame* pal = Solid(720, 576, 0x00FF00, 4.0 / 3);
    IZQVideoFrame* fitted = FitVideo(RECT{0, 0, 640, 480}, pal, true, nullptr);
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(fitted->GetFrameSize().cx, 640);
    EXPECT_EQ(PixelAt(fitted, 0, 0), (Bgr{0, 255, 0}));
    EXPECT_EQ(PixelAt(fitted, 639, 479), (Bgr{0, 255, 0}));
    fitted->Release();
    pal->Release();
    IZQVideoFrame* wide = Solid(720, 576, 0x00FF00, 16.0 / 9);
    fitted = FitVideo(RECT{0, 0, 640, 480}, wide, true, nullptr);
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(PixelAt(fitted, 320, 10), (Bgr{0, 0, 0})); // letterbox band
    EXPECT_EQ(PixelAt(fitted, 320, 240), (Bgr{0, 255, 0}));
    fitted->Release();
    // This bit paints the bands white instead of black, so the same pixel as before changes its
    // colour. The setting is shared and is put back to 0 below.
    GetVideoEngineSettings().debugMarkFrames = 0x4;
    fitted = FitVideo(RECT{0, 0, 640, 480}, wide, true, nullptr);
    EXPECT_EQ(PixelAt(fitted, 320, 10), (Bgr{255, 255, 255}));
    fitted->Release();
    GetVideoEngineSettings().debugMarkFrames = 0;
    // A frame of the output's size is not copied.
    IZQVideoFrame* same = FitVideo(RECT{0, 0, 720, 576}, wide, false, nullptr);
    EXPECT_EQ(same, wide);
    // The returned pointer equals the input but carries a reference of its own. Releasing it here
    // leaves the caller's reference valid for the next call.
    same->Release();
    // An empty output rectangle gives no frame, and the input still belongs to the caller, who
    // releases it as usual.
    EXPECT_EQ(FitVideo(RECT{0, 0, 0, 0}, wide, true, nullptr), nullptr);
    wide->Release();
}

TEST_F(VideoOutputTest, TheSafeFrameAndTheDebugMarksAreDrawnOnTheFrame)
{
    ProjektInfo project{};
    for (int i = 0; i < 4; ++i)
        project.pi_SafeAreaMargins[i] = 10;
    GetVideoEngineSettings().antiCroppingShowFrame = 1;
    IZQVideoFrame* f = Solid(720, 576, 0, 4.0 / 3);
    IZQVideoFrame* framed = DrawTVCropFrame(&project, f, nullptr);
    EXPECT_EQ(PixelAt(framed, 36, 300), (Bgr{255, 255, 255}));
    EXPECT_EQ(PixelAt(framed, 35, 300), (Bgr{0, 0, 0}));
    EXPECT_EQ(PixelAt(framed, 100, 28), (Bgr{255, 255, 255}));
    GetVideoEngineSettings().antiCroppingShowFrame = 0;
    IZQVideoFrame* marked = MarkFramesForDebugging(framed, nullptr, nullptr);
    int green = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 120; ++x)
            green += PixelAt(marked, x, y) == Bgr{0, 255, 0};
    EXPECT_GT(green, 20);
    marked->Release();
    framed->Release();
    f->Release();
}

// A 64 x 36 arrangement of one clip, and the video monitor's window at
// (20, 10) on the screen.
class VideoWindowTest : public VideoOutputTest {
protected:
    // Builds the screen, the window and the arrangement, in that order. The virtual screen of 320
    // x 240 is larger than the windows the tests open at 20, 10, and a popup without border makes
    // window and picture coordinates agree.
    void Open(int width, int height)
    {
        reader = std::make_unique<VideoTestReader>();
        SetVirtualScreenSize(320, 240);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "TevVideoOutputTest";
        RegisterClass(&wc);
        s_window = CreateWindowEx(0, "TevVideoOutputTest", "video", WS_POPUP | WS_VISIBLE, 20, 10, width, height,
                                  nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(s_window, nullptr);
        // The handler has no captures, so the window handle it returns must be a static member.
        GetMonitorServices().GetVideoMonitorWindow = [](ProjektInfo*) { return s_window; };
        b = std::make_unique<ArrangementBuilder>(1);
        // 64 x 36 is 16:9 in square pixels, so a window of the same shape, such as 160 x 90, is
        // filled without bars.
        b->vip->pi_Res[0] = 64;
        b->vip->pi_Res[1] = 36;
        b->vip->pi_AspectRatio = 16.0 / 9;
        clip = b->Add(0, 0, 5000, MF_VIDEO);
        clip->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
    }
    // The handlers go first, so nothing can ask for the window once it is destroyed. The
    // arrangement is then dropped before the reader that supplies its clip's pictures, and the
    // base fixture comes last.
    void TearDown() override
    {
        GetDiscServices().IsDiscMakerVisible = nullptr;
        GetDiscServices().GetDiscMakerPreview = nullptr;
        GetMonitorServices().GetPlayerWindow = nullptr;
        GetTitleServices().GetStylePreviewWindow = nullptr;
        GetMonitorServices().GetVideoMonitorWindow = nullptr;
        GetTvRecorderServices().IsRecorderMode = nullptr;
        GetViewServices().GetPlayCursorPos = nullptr;
        GetAudioEngineServices().IsPlaying = nullptr;
        GetMonitorServices().GetVideoOutputCaps = nullptr;
        GetMonitorServices().GetDisplayArea = nullptr;
        GetMonitorServices().GetActiveVideoMode = nullptr;
        GetMonitorServices().GetVideoModeName = nullptr;
        if (s_window)
            DestroyWindow(s_window);
        s_window = nullptr;
        b.reset();
        reader.reset();
        VideoOutputTest::TearDown();
    }
    // Composes the screen anew on each call, so it sees what has been painted up to that moment.
    // Coordinates are relative to the window; its place on the screen is added here.
    static COLORREF ScreenAt(int x, int y) { return ComposeScreen().ColorAt(20 + x, 10 + y); }

    std::unique_ptr<VideoTestReader> reader;
    std::unique_ptr<ArrangementBuilder> b;
    PlayListEntry* clip = nullptr;
    static inline HWND s_window = nullptr;
};

TEST_F(VideoWindowTest, AnArrangementFrameIsPaintedIntoAWindow)
{
    Open(160, 90);
    (*reader)[clip].pixel = [](int x, int) { return x < 32 ? 0x0000FFu : 0xFF0000u; };
    // The window is 2.5 times as wide as the arrangement: x 10 shows source column 4, left of the
    // split at 32, and x 150 shows column 60, right of it.
    EXPECT_EQ(DrawVideoAtPosition(b->vip, 100, 0), S_OK);
    EXPECT_EQ(ScreenAt(10, 45), RGB(255, 0, 0));
    EXPECT_EQ(ScreenAt(150, 45), RGB(0, 0, 255));
    // A preview at a quarter of the size asks for a 16 x 9 frame (whose
    // pixels all lie left of x 32) and scales it up to the window.
    GetVideoGeometrySettings().realtimePrecision = 4;
    EXPECT_EQ(DrawVideoAtPosition(b->vip, 100, 0), S_OK);
    EXPECT_EQ(ScreenAt(10, 45), RGB(255, 0, 0));
    EXPECT_EQ(ScreenAt(150, 45), RGB(255, 0, 0));
    GetVideoGeometrySettings().realtimePrecision = 0;
}

TEST_F(VideoWindowTest, AnObjectFrameArrivingInTheFrameCacheIsDrawnWhenItComes)
{
    // The window has the arrangement's own size, so the picture is not scaled. The test follows
    // one frame from the first miss over the cache's worker to the later drawing.
    Open(64, 36);
    (*reader)[clip].color = 0x00FF00;
    static ProjektInfo* current;
    static PlayListEntry* original;
    current = b->vip;
    original = clip;
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    // The object's frame is drawn from the engine's own copy of the object;
    // the cache reads the original's pattern for it. It makes the frame only
    // once the first drawing is over: a frame arriving while the drawing
    // still holds its engine is left to that drawing.
    static std::atomic<bool> drawn;
    drawn = false;
    CDynamicFrameCache cache(
        [](ProjektInfo* source, int64_t time, const VideoFrameInfo& wanted, PlayListEntry*) {
            // Waits in steps of 10 ms for the test to report that its drawing is over, but at most
            // 500 times, about five seconds, so a failed test cannot block the worker for good.
            // The flag is atomic because two threads use it.
            for (int i = 0; i < 500 && !drawn; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
            IZQVideoFrame* f = GetVideoServices().GetVideoFrameFromPhysicalPI(source, time, 0, &wanted, 0u, original,
                                                                              allocator);
            allocator->Release();
            return f;
        },
        FrameCacheSettings{});
    // Makes a cache on this test's stack the shared one. It has to be unset again before the
    // function ends and the object is gone.
    SetVideoFrameCache(&cache);
    // The first drawing finds nothing in the cache and paints black.
    EXPECT_EQ(DrawObjectVideoFrame(clip, 100, VRQ_SINGLE_OBJECT), S_OK);
    EXPECT_EQ(ScreenAt(30, 18), RGB(0, 0, 0));
    // Lets the worker go on. Setting the flag before waiting matters, since otherwise WaitIdle
    // would sit through the worker's whole waiting time.
    drawn = true;
    // The cache's worker makes the frame, and its callback draws it.
    cache.WaitIdle();
    EXPECT_EQ(ScreenAt(30, 18), RGB(0, 255, 0));
    // A single fetch shows that the first drawing did not read the clip itself and that the
    // arriving frame was drawn from the cache, not read again.
    EXPECT_EQ((*reader)[clip].fetches, 1);
    // Not the current project: the frame arrives but nothing is drawn.
    current = nullptr;
    (*reader)[clip].color = 0x0000FF;
    drawn = false;
    // A new position, 2000, is used so the frame cached for 100 cannot answer. The drawing paints
    // black over the green picture, and since no project is current, black must remain after the
    // new frame has arrived.
    EXPECT_EQ(DrawObjectVideoFrame(clip, 2000, VRQ_SINGLE_OBJECT), S_OK);
    drawn = true;
    cache.WaitIdle();
    EXPECT_EQ(ScreenAt(30, 18), RGB(0, 0, 0));
    // The shared pointer is cleared while the cache still exists. The handlers below are not
    // covered by VideoWindowTest::TearDown, so they are emptied here.
    SetVideoFrameCache(nullptr);
    GetDocumentServices().GetActiveDocumentProjekt = nullptr;
    GetMainFrameServices().GetCurrentProject = nullptr;
    GetDocumentServices().GetProjectFrameRate = nullptr;
    GetDocumentServices().GetProjectSampleRate = nullptr;
    GetDocumentServices().UpdateProjektTitleWindows = nullptr;
    GetMainFrameServices().RefreshMainFrame = nullptr;
    GetDocumentServices().CloseFrameWindow = nullptr;
    GetMusicServices().EndSmartPreview = nullptr;
    GetDocumentServices().ActivateMdiWindow = nullptr;
    GetDocumentServices().SetDocumentPath = nullptr;
    GetShellServices().AddToRecentFileList = nullptr;
    GetViewServices().NotifyVipSelectors = nullptr;
    GetExplorerServices().RefreshExplorerUsedFiles = nullptr;
    GetMainFrameServices().UpdateCaptionTexts = nullptr;
    GetDocumentServices().SendMainWindowCommand = nullptr;
    GetEditingServices().RunBlockCommand = nullptr;
}

// Works out the size by table: the project's 720 x 576 is divided by the preview divisor, or
// fitted into the area of the output, and then rounded if the output demands it.
TEST_F(VideoOutputTest, TheDisplaySizeFollowsTheOutputCapabilitiesAndThePreviewDivisor)
{
    ProjektInfo project{};
    project.pi_Res[0] = 720;
    project.pi_Res[1] = 576;
    project.pi_AspectRatio = 16.0 / 9;
    static uint32_t caps;
    GetMonitorServices().GetVideoOutputCaps = [](VideoOutputDevice*) { return caps; };
    GetMonitorServices().GetDisplayArea = [](VideoOutputDevice*, bool full, RECT* area) {
        *area = full ? RECT{0, 0, 1920, 1200} : RECT{10, 10, 650, 490};
        return true;
    };
    const struct {
        uint32_t caps;
        int32_t precision;
        SIZE size;
    } cases[] = {
        {0, 0, {720, 576}},
        {0, 2, {360, 288}},
        {0, 8, {90, 72}},
        {0, 3, {720, 576}}, // bit 0x1: no preview divisor
        {0, 5, {720, 576}}, // not a divisor
        {OUTPUT_CAP_FIT_AREA, 2, {640, 360}},
        {OUTPUT_CAP_FIT_AREA | OUTPUT_CAP_FULL_RECT, 0, {1920, 1080}},
        {OUTPUT_CAP_MULTIPLE_OF_4, 8, {88, 72}},
    };
    // The last row combines two steps: 720 / 8 = 90 is rounded down to 88, the next multiple of 4,
    // while 576 / 8 = 72 already is one.
    for (const auto& c : cases) {
        caps = c.caps;
        GetVideoGeometrySettings().realtimePrecision = c.precision;
        const SIZE size = GetObjectDisplaySize(&project);
        EXPECT_EQ(size.cx, c.size.cx) << c.caps << "/" << c.precision;
        EXPECT_EQ(size.cy, c.size.cy) << c.caps << "/" << c.precision;
    }
    // An output that fits its area is never divided, even while the monitor
    // has no area to give.
    GetMonitorServices().GetDisplayArea = [](VideoOutputDevice*, bool, RECT*) { return false; };
    caps = OUTPUT_CAP_FIT_AREA;
    GetVideoGeometrySettings().realtimePrecision = 2;
    EXPECT_EQ(GetObjectDisplaySize(&project).cx, 720);
    EXPECT_EQ(GetObjectDisplaySize(&project).cy, 576);
    project.pi_Res[0] = 6;
    GetVideoGeometrySettings().realtimePrecision = 8; // 6 / 8 would be empty: kept
    caps = OUTPUT_CAP_MULTIPLE_OF_4;
    // The width of 6 stays undivided and is then rounded down to a multiple of 4, which gives 4.
    EXPECT_EQ(GetObjectDisplaySize(&project).cx, 4);
    // VideoOutputTest has no TearDown of its own, so the divisor and the handlers set above are
    // put back here before the next test uses the same shared settings.
    GetVideoGeometrySettings().realtimePrecision = 0;
    GetDiscServices().IsDiscMakerVisible = nullptr;
    GetDiscServices().GetDiscMakerPreview = nullptr;
    GetMonitorServices().GetPlayerWindow = nullptr;
    GetTitleServices().GetStylePreviewWindow = nullptr;
    GetMonitorServices().GetVideoMonitorWindow = nullptr;
    GetTvRecorderServices().IsRecorderMode = nullptr;
    GetViewServices().GetPlayCursorPos = nullptr;
    GetAudioEngineServices().IsPlaying = nullptr;
    GetMonitorServices().GetVideoOutputCaps = nullptr;
    GetMonitorServices().GetDisplayArea = nullptr;
    GetMonitorServices().GetActiveVideoMode = nullptr;
    GetMonitorServices().GetVideoModeName = nullptr;
}

} // namespace
