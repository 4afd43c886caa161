// The shipped transitions: each preset dropped on a junction of two video
// objects lays out the transition of the engine its description names, at
// its length and balance; each wipe is a mask that an independent decoder
// reads as its shape draws it and that the engine lays over the junction,
// showing the later clip where the shape has reached. Each has its name in
// the folder's translation.
#include "ArrangementBuilder.h"
#include "ContentFixture.h"

#include "content/TransitionSet.h"
#include "content/WipeMasks.h"
#include "editing/AddFile.h"
#include "editing/WaveProjektObjects.h"
#include "editing/TransitionPresets.h"
#include "model/TimeFormats.h"
#include "titles/TitleFiles.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrameInfo.h"
#include "video/SourceFrames.h"
#include "video/TransitionInfo.h"
#include "video/VideoEngine.h"
#include "video/VideoObjects.h"

#include <cmath>
#include <cstdlib>

namespace {

namespace fs = std::filesystem;

// Three tests look at the shipped set from different sides: the preset files as applied to a
// junction, the wipe masks as decoded outside the engine, and the same masks as rendered inside
// it. They walk the tables from ShippedTransitions and ShippedWipes, so an entry added there is
// tested without a change here.
class Transitions : public ContentTest {};

// Goes through milliseconds because the arrangement's own conversion takes them, then rounds to
// the nearest sample, so a fraction such as 0.9999 is not cut down to a sample less.
int32_t Samples(ProjektInfo* arrangement, double seconds)
{
    return static_cast<int32_t>(std::lround(ProjektMillisecondsToSamples(arrangement, seconds * 1000)));
}

TEST_F(Transitions, EachLaysOutTheEngineTransitionItsDescriptionNames)
{
    for (const TransitionLook& look : ShippedTransitions()) {
        SCOPED_TRACE(look.stem);
        const fs::path file = Content() / kTransitionsFolder / (std::string(look.stem) + ".TRP");
        // A fresh arrangement for each look, so no preset meets the overlap or offsets that the
        // one before it laid out.
        ArrangementBuilder b(1);
        const int32_t second = Samples(b.vip, 1);
        PlayListEntry* earlier = b.Add(0, 0, 10 * second);
        PlayListEntry* later = b.Add(0, 10 * second, 20 * second);
        // Starts at a value no transition has, so a call that succeeds without writing the length
        // still fails the comparison below.
        int32_t length = -1;
        ASSERT_TRUE(ApplyTransitionPresetFile(earlier, file.c_str(), &length));
        CTransitionInfo laid;
        (void)laid.ReadFromObject(earlier);
        EXPECT_EQ(laid.type, look.type);
        // The tolerance is a twenty-fifth of a second, which at 48000 samples a second would be
        // 1920 samples.
        EXPECT_NEAR(length, Samples(b.vip, look.seconds), second / 25) << "to a frame";
        // For this type the passage is divided between the two objects, and the earlier one's part
        // is read from its end offset: a look of 2 seconds with a share of 0.5 would put 1 second
        // there.
        if (look.type == CTransitionInfo::kThroughBlack) {
            EXPECT_NEAR(earlier->ple_EndOffset, Samples(b.vip, look.seconds * look.earlierShare), second / 25)
                << "the earlier object's share of the passage";
        }
        // Before the preset the objects only touch at 10 seconds. The overlap is compared with the
        // length the call returned, not the nominal one, so it can be exact where the length
        // itself is only checked to a frame.
        if (look.type == CTransitionInfo::kCrossFade) {
            EXPECT_EQ(later->ple_StartZeit, earlier->ple_EndZeit - length) << "the objects overlap";
        }
        EXPECT_EQ(GetPresetTranslation(file.c_str(), false, false), look.name);
    }
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

fs::path WipeFile(const fs::path& content, const WipeShape& wipe)
{
    return content / kTransitionsFolder / (std::string(wipe.stem) + ".zqv");
}

TEST_F(Transitions, EachWipeDecodesAsItsShapeDrawsIt)
{
    // One byte a pixel, matching the gray pixel format asked of ffmpeg below. Raw video has no
    // header, so frame n starts at n times this size.
    constexpr size_t kFrameBytes = size_t(kWipeWidth) * kWipeHeight;
    for (const WipeShape& wipe : ShippedWipes()) {
        SCOPED_TRACE(wipe.stem);
        const fs::path file = WipeFile(Content(), wipe);
        const std::string gray = dir / "mask.gray";
        const tev::test::CommandResult r = tev::test::RunCommand(
            {"ffmpeg", "-v", "error", "-y", "-i", file.string(), "-f", "rawvideo", "-pix_fmt", "gray", gray});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const std::string frames = tev::test::ReadFileText(gray);
        // Must stop the test on a mismatch, because the loops below index the string by frame, row
        // and column without a further bound check.
        ASSERT_EQ(frames.size(), kFrameBytes * kWipeFrames);
        // JPEG keeps the shape to a few levels; the wipe opens frame by frame.
        double firstOpen = -1, lastOpen = -1, previousOpen = -1;
        for (int n = 0; n < kWipeFrames; ++n) {
            long difference = 0, open = 0;
            for (int y = 0; y < kWipeHeight; ++y)
                for (int x = 0; x < kWipeWidth; ++x) {
                    // A plain char may be signed, in which case a fully open pixel of 255 would
                    // read as -1.
                    const int decoded = static_cast<unsigned char>(
                        frames[n * kFrameBytes + size_t(y) * kWipeWidth + x]);
                    // The shape is asked at the pixel's centre in fractions of the frame, which
                    // lets the engine test below ask the same function at a different picture
                    // size.
                    difference += std::abs(decoded -
                                           WipeMaskValue(wipe, n, (x + 0.5) / kWipeWidth, (y + 0.5) / kWipeHeight));
                    open += decoded;
                }
            EXPECT_LT(double(difference) / kFrameBytes, 4.0) << "frame " << n;
            const double share = double(open) / (255.0 * kFrameBytes);
            // The open share may fall back by at most one hundredth, which leaves room for coding
            // noise. The first frame passes because previousOpen starts at -1.
            EXPECT_GE(share, previousOpen - 0.01) << "frame " << n;
            previousOpen = share;
            (n == 0 ? firstOpen : lastOpen) = share;
        }
        // By now lastOpen has been overwritten by each frame after the first and holds the final
        // frame's share.
        EXPECT_LT(firstOpen, 0.06) << "the first frame shows the earlier clip";
        EXPECT_GT(lastOpen, 0.94) << "the last frame shows the later clip";
        EXPECT_EQ(GetPresetTranslation(file.c_str(), false, false), wipe.name);
    }
    EXPECT_GE(ShippedTransitions().size() + ShippedWipes().size(), 30u);
}

// Red and blue clips made by ffmpeg, each wipe laid over their junction:
// the engine's frames show blue where the mask's frame of the moment is
// open and red where it is shut.
class WipesInTheEngine : public Transitions {
protected:
    // These must agree with the 80x60 written into the ffmpeg command in Clip, as they set both
    // the arrangement's resolution and the size of the requested frame.
    static constexpr int kW = 80, kH = 60;
    static constexpr int32_t kRate = 48000;
    void SetUp() override
    {
        Transitions::SetUp();
        InstallVideoSourceServices();
        InstallTransitionPresets();
    }
    // Undoes SetUp in reverse order, with the cached mix results dropped while the video services
    // are still installed.
    void TearDown() override
    {
        ClearMixResultCache();
        RemoveTransitionPresets();
        RemoveVideoSourceServices();
        Transitions::TearDown();
    }
    // Makes a two-second clip of one colour and adds it at ENDLESS, so a second call puts its clip
    // behind the first. The exit code is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value; callers check the pointer.
    PlayListEntry* Clip(ArrangementBuilder& b, const char* colour)
    {
        const std::string path = dir / (std::string(colour) + ".avi");
        const tev::test::CommandResult r = tev::test::RunCommand(
            {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
             std::string("color=") + colour + ":size=80x60:rate=25:duration=2", "-an", "-c:v", "mjpeg", "-q:v", "2",
             path});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return AddFileToArrangement(path.c_str(), path.c_str(), 0, ENDLESS, b.vip, INSERT_OPTION_UPDATE_END,
                                    IsInsertableFileType(40), 0, 0, -1);
    }
};

TEST_F(WipesInTheEngine, EachShowsTheLaterClipWhereItsShapeHasReached)
{
    for (const WipeShape& wipe : ShippedWipes()) {
        SCOPED_TRACE(wipe.stem);
        ArrangementBuilder b(2);
        b.vip->pi_Periods = kRate;
        b.vip->pi_FrameRate = 25.0;
        b.vip->pi_Res[0] = kW;
        b.vip->pi_Res[1] = kH;
        PlayListEntry* earlier = Clip(b, "red");
        ASSERT_NE(earlier, nullptr);
        ASSERT_NE(Clip(b, "blue"), nullptr);
        int32_t length = -1;
        ASSERT_TRUE(ApplyTransitionPresetFile(earlier, WipeFile(Content(), wipe).c_str(), &length));
        EXPECT_EQ(length, kRate) << "one second";
        CTransitionInfo laid;
        (void)laid.ReadFromObject(earlier);
        EXPECT_EQ(laid.type, CTransitionInfo::kAlphaFile);
        for (int n : {6, 12, 18}) {
            VideoFrameInfo request;
            request.Clear();
            request.Set(MEDIASUBTYPE_RGB24, SIZE{kW, kH}, -1.0, 0);
            // Without this a result kept from an earlier position or wipe could answer the request
            // instead of a new rendering.
            ClearMixResultCache();
            // The clips last two seconds and overlap by one, so the wipe starts at kRate. For n =
            // 6 this gives 48000 + 13 * 960 = 60480, half a frame past the start of mask frame 6,
            // clear of rounding at the frame's edges.
            const int32_t position = kRate + (2 * n + 1) * kRate / 50; // the middle of mask frame n
            IZQVideoFrame* f = GetVideoFrameFromVIP(b.vip, position, &request, 0, nullptr);
            ASSERT_NE(f, nullptr);
            int checked = 0, wrong = 0;
            // Samples a grid of 12 rows by 16 columns, 192 points, of which more than 80 must
            // remain once the soft edge is left out.
            for (int y = 2; y < kH; y += 5)
                for (int x = 2; x < kW; x += 5) {
                    const int mask = WipeMaskValue(wipe, n, (x + 0.5) / kW, (y + 0.5) / kH);
                    if (mask > 25 && mask < 230)
                        continue; // the soft edge
                    // RGB24 stores blue first and red third, so p[0] is blue and p[2] is red.
                    const BYTE* p = DibRowAddress(f->GetFormat(), f->GetBits(), y) + 3 * x;
                    const bool blue = p[0] > 180 && p[2]<80, red = p[2]> 180 && p[0] < 80;
                    ++checked;
                    // A mixed colour is neither blue nor red and counts as wrong on both sides of
                    // the shape. Up to a twentieth of the points may be wrong, for instance 5 of
                    // 100.
                    wrong += mask >= 230 ? !blue : !red;
                }
            f->Release();
            EXPECT_GT(checked, 80) << "frame " << n;
            EXPECT_LE(wrong, checked / 20) << "frame " << n;
        }
    }
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

} // namespace
