// Commercial detection on frames made here and on a programme ffmpeg
// generates (programme, black frames, letterboxed spots, black frames,
// programme, a letterboxed programme with a full-frame spot): the online
// analysis against ffmpeg's blackdetect, the stored results read back by an
// independent RIFF reader, the block search and merging as tables, and
// breaks marked and cut in a real arrangement.
#include "tvrecorder/CommercialAnalysis.h"
#include "tvrecorder/CutCommercial.h"
#include "tvrecorder/CutCommercialDlg.h"
#include "tvrecorder/EpgExtendedInfoDlg.h"
#include "core/ConfigurationManager.h"
#include "core/MainFrameServices.h"
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderProjectData.h"

#include "tests/support/ArrangementBuilder.h"
#include "tests/support/DialogScripts.h"
#include "tests/support/KeptSettings.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/InstalledSkin.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/GlobalLogCapture.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/MovieTestSupport.h"

#include "audio/RequesterServices.h"
#include "editing/AddFile.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "shell/SaveSampleBase.h"
#include "ResourceIds.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "tvcapture/ProgrammeGuideEvent.h"
#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/VideoDescription.h"
#include "video/ObjectGeometry.h"
#include "gui/core/GuiLibrary.h"
#include "video/SourceFrames.h"
#include "platform/user/ToolTips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <fstream>
#include <regex>

using namespace tev::test;

namespace {

// The raw frames are measured with these two values, while the ffmpeg sources and pads further
// down spell out 720 and 576 themselves. Changing one side alone breaks the size check on the
// decoded frames.
constexpr int32_t kWidth = 720, kHeight = 576;

// A packed YUY2 frame (rows from the top), grey chroma.
struct Yuy2Frame {
    BITMAPINFOHEADER header{};
    std::vector<BYTE> bits;

    // Fills both luma and chroma with 128, so an unpainted frame is mid-grey, neither black nor
    // banded. At the default size a row takes 720 * 2 = 1440 bytes and the frame 1440 * 576 =
    // 829440.
    Yuy2Frame(int32_t width = kWidth, int32_t height = kHeight)
    {
        header.biSize = sizeof header;
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = 16;
        header.biCompression = FOURCC_YUY2;
        header.biSizeImage = DWORD(DibRowBytes(width, 16) * height);
        bits.assign(header.biSizeImage, 128);
    }
    // Paints the half-open row range [from, to). YUY2 keeps luma in the even bytes, so pixel x is
    // at 2 * x; the odd bytes stay at 128 and the painted rows stay colourless.
    void Rows(int32_t from, int32_t to, BYTE luma)
    {
        for (int32_t y = from; y < to; ++y)
            for (int32_t x = 0; x < header.biWidth; ++x)
                bits[size_t(y) * size_t(DibRowBytes(&header)) + 2 * size_t(x)] = luma;
    }
    // A picture: a diagonal luma ramp that no region or stripe finds dark.
    void Picture(int32_t from, int32_t to)
    {
        // The luma runs from 60 to 219 and then jumps back: x + y = 159 gives 219, 160 gives 60
        // again. Its lowest value is therefore well above the threshold of 35 that the tests use.
        for (int32_t y = from; y < to; ++y)
            for (int32_t x = 0; x < header.biWidth; ++x)
                bits[size_t(y) * size_t(DibRowBytes(&header)) + 2 * size_t(x)] = BYTE(60 + (x + y) % 160);
    }
    static Yuy2Frame Normal()
    {
        Yuy2Frame f;
        f.Picture(0, kHeight);
        return f;
    }
    static Yuy2Frame Black()
    {
        Yuy2Frame f;
        f.Rows(0, kHeight, 16);
        return f;
    }
    static Yuy2Frame Letterboxed()
    {
        // The bands are rows 0 to 71 and 504 to 575, which leaves 432 rows of picture. This is the
        // same geometry that the generated recording gets by padding 432 rows to 576.
        Yuy2Frame f;
        f.Rows(0, 72, 16);
        f.Picture(72, kHeight - 72);
        f.Rows(kHeight - 72, kHeight, 16);
        return f;
    }
};

TEST(CommercialFrameTests, BlackFramesAndBandsAreToldApartInYuvAndRgb)
{
    // A black frame is expected to carry both flags, because its edges are as dark as the bands of
    // a letterboxed one. Code that looks for letterboxing alone must therefore test the black flag
    // too.
    struct Case {
        const char* name;
        Yuy2Frame frame;
        uint32_t flags;
    } cases[] = {
        {"picture", Yuy2Frame::Normal(), 0},
        {"black", Yuy2Frame::Black(), IMAGE_BLACK_FRAME | IMAGE_BLACK_BANDS},
        {"letterboxed", Yuy2Frame::Letterboxed(), IMAGE_BLACK_BANDS},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageInfo info;
        // One CImageInfo takes the YUY2 frame and then its RGB24 copy, so the second call also
        // shows that nothing measured for the first format leaks into the next. The mask names the
        // checks wanted, and 35 is the darkness limit.
        EXPECT_EQ(info.AnalyzeFormat(&c.frame.header, c.frame.bits.data(), IMAGE_BLACK_FRAME | IMAGE_BLACK_BANDS, 35),
                  c.flags);
        // The same picture as RGB24 through BT.601.
        BITMAPINFOHEADER* rgb = CopyDibAsRgb24(&c.frame.header, c.frame.bits.data());
        // This has to be fatal: the next line takes the address of the copy's bits. The copy
        // belongs to the test and is freed at the end of the round.
        ASSERT_NE(rgb, nullptr);
        EXPECT_EQ(info.AnalyzeFormat(rgb, DibBits(rgb), IMAGE_BLACK_FRAME | IMAGE_BLACK_BANDS, 35), c.flags);
        FreeDib(rgb);
    }
    // One light stripe of six on a side is allowed, two are not.
    for (const auto& [light, banded] : {std::pair{1, true}, std::pair{2, false}}) {
        Yuy2Frame f = Yuy2Frame::Letterboxed();
        for (int i = 1; i <= light; ++i) {
            // Places a 60 pixel wide light patch inside the i-th of six stripes of 120 pixels. For
            // i = 1, right is 120 - 30 = 90 and the patch covers x 30 to 89; for i = 2 it covers
            // 150 to 209. Neither touches a neighbouring stripe, so the number of patches equals
            // the number of light stripes, and just the top band gets them.
            const int32_t right = i * kWidth / 6 - kWidth / 24;
            for (int32_t y = 0; y < 72; ++y)
                for (int32_t x = right - kWidth / 12; x < right; ++x)
                    f.bits[size_t(y) * size_t(DibRowBytes(&f.header)) + 2 * size_t(x)] = 200;
        }
        CImageInfo info;
        EXPECT_EQ(info.AnalyzeFormat(&f.header, f.bits.data(), IMAGE_BLACK_BANDS, 35) != 0, banded) << light;
    }
    BITMAPINFOHEADER planar = Yuy2Frame().header;
    planar.biCompression = FOURCC_YV12;
    CImageInfo info;
    // The temporary frame lives until the end of the full expression, so its bits are still there
    // during the call.
    EXPECT_EQ(info.AnalyzeFormat(&planar, Yuy2Frame().bits.data(), IMAGE_BLACK_FRAME, 35), 0u) << "not analysed";
}

TEST(CommercialOnlineAnalysis, BlackRangesAndClassChangesOfASequence)
{
    // Walks the analysis through its states: frames are refused before Start, taken in rising
    // order between Start and Stop, and the results are read after Stop.
    CCutCommercialFrameAnalysis analysis;
    const Yuy2Frame normal = Yuy2Frame::Normal(), black = Yuy2Frame::Black(), boxed = Yuy2Frame::Letterboxed();
    EXPECT_FALSE(analysis.AnalyseFrame(&normal.header, normal.bits.data(), 0)) << "not started";
    // The flag of Start chooses the threshold, 5 when set and 35 when not. The second Start
    // replaces the first, and the order matters, because the frames below are judged against 35.
    analysis.Start(1, true);
    EXPECT_FLOAT_EQ(analysis.Threshold(), 5.0f);
    analysis.Start(1, false);
    EXPECT_FLOAT_EQ(analysis.Threshold(), 35.0f);
    // Feeds the half-open range [from, to) under consecutive numbers. An ASSERT in a lambda leaves
    // just the lambda, so a refused frame ends its own feed while the test goes on.
    const auto feed = [&](const Yuy2Frame& f, int32_t from, int32_t to) {
        for (int32_t n = from; n < to; ++n)
            ASSERT_TRUE(analysis.AnalyseFrame(&f.header, f.bits.data(), n));
    };
    // The sequence is full picture 0 to 99, black 100 to 102, one full frame 103, letterboxed 104
    // to 149, full 150 to 159, one black frame 160, full 161 to 169. The single frames at 103 and
    // 160 show that a change is taken over at once, without smoothing.
    feed(normal, 0, 100);
    feed(black, 100, 103);
    feed(normal, 103, 104);
    feed(boxed, 104, 150);
    feed(normal, 150, 160);
    feed(black, 160, 161);
    feed(normal, 161, 170);
    // Both calls must leave the state alone. Had frame 120 or 171 been counted, the closing event
    // below would not be at 169, the last frame accepted.
    EXPECT_FALSE(analysis.AnalyseFrame(&normal.header, normal.bits.data(), 120)) << "out of order";
    EXPECT_FALSE(analysis.AnalyseFrame(&normal.header, nullptr, 171));
    analysis.Stop();
    const BlackRangeList ranges = analysis.BlackRanges();
    ASSERT_EQ(ranges.size(), 2u);
    // The end of a range is inclusive: three black frames from 100 give 100 to 102, and a lone one
    // gives equal start and end.
    EXPECT_EQ(std::tie(ranges[0].start, ranges[0].end, ranges[0].flags), std::make_tuple(100, 102, 1));
    EXPECT_EQ(std::tie(ranges[1].start, ranges[1].end), std::make_tuple(160, 160)) << "a single black frame";
    std::vector<std::pair<int32_t, int32_t>> events;
    for (const CommercialEvent& e : analysis.Events())
        events.emplace_back(e.type, e.frame);
    // Type 1 opens a stretch of full picture and type 2 one with bands. Black frames have bands as
    // well, so they open a type 2 stretch at 100 and 160. Stop appends the opposite type at the
    // last frame: the final stretch is type 1, hence {2, 169}.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 0},   {2, 100}, {1, 103}, {2, 104},
                                                               {1, 150}, {2, 160}, {1, 161}, {2, 169}};
    EXPECT_EQ(events, expected) << "the stop closes the last class at the last frame";
}

TEST(CommercialOnlineAnalysis, ANewFrameSizeSetsTheRegionsUpAgain)
{
    // The capture has to exist before the analysis runs, as the message expected below is logged
    // while the second frame is analysed.
    GlobalLogCapture log;
    CCutCommercialFrameAnalysis analysis;
    analysis.Start(1, false);
    const Yuy2Frame large = Yuy2Frame::Normal();
    Yuy2Frame small(704, kHeight);
    // The narrower frame is black, so finding it black shows that its own width was used. It is
    // also the last frame, so the range is still open when Stop is called and must be closed
    // there.
    small.Rows(0, kHeight, 16);
    ASSERT_TRUE(analysis.AnalyseFrame(&large.header, large.bits.data(), 0));
    ASSERT_TRUE(analysis.AnalyseFrame(&small.header, small.bits.data(), 1));
    analysis.Stop();
    EXPECT_TRUE(log.WaitFor(
        "Online Werbeerkennung: reinit for search rects at frame 1 (old size: 720x576 - new size: 704x576"));
    ASSERT_EQ(analysis.BlackRanges().size(), 1u) << "the smaller frame is measured in its own regions";
}

// A block runs from the start of its first separator to the end of its last one, and it takes at
// least two separators.
TEST(CommercialBlockSearch, SeparatorsFormBreaks)
{
    const auto ranges = [](std::initializer_list<std::pair<int32_t, int32_t>> list) {
        BlackRangeList r;
        for (const auto& [s, e] : list)
            r.push_back(BlackRange{s, e, 0});
        return r;
    };
    using Blocks = std::vector<std::pair<int32_t, int32_t>>;
    // Ends are inclusive, so {2000, 2025} has 26 frames and {2000, 2024} has 25, the longest that
    // still separates. In the first row the gaps are 1476 and 1490 frames, which join, and 4988,
    // which does not; the last row joins over 790 and 990 and splits at 19090.
    struct Case {
        const char* name;
        BlackRangeList black;
        Blocks blocks;
    } cases[] = {
        {"three near, one far", ranges({{1000, 1024}, {2500, 2510}, {4000, 4012}, {9000, 9020}}), {{1000, 4012}}},
        {"a 26-frame range is no separator", ranges({{1000, 1010}, {2000, 2025}}), {}},
        {"25 frames still are", ranges({{1000, 1010}, {2000, 2024}}), {{1000, 2024}}},
        {"a lone separator", ranges({{1000, 1010}}), {}},
        {"two breaks", ranges({{100, 110}, {900, 910}, {20000, 20010}, {21000, 21005}}), {{100, 910}, {20000, 21005}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindBlackBlocks(c.black), c.blocks) << c.name;
}

TEST(CommercialBlockSearch, MergingGrowsTheLongestRangesWithinTheLimits)
{
    // A rate of 100 keeps the sample positions easy to read: 160 * s is second 160.
    constexpr int32_t s = 100; // samples a second
    // The gap runs from second 60 to second 160, so it is 100 s long. The last argument decides:
    // with true the 90 s limit on gaps applies and the ranges stay apart, with false they join.
    const BlackRangeList twoApart = {{0, 60 * s, 0}, {160 * s, 200 * s, 0}};
    EXPECT_EQ(MergeCandidateRanges(twoApart, s, false).size(), 1u) << "100 s apart merge in letterbox mode";
    EXPECT_EQ(MergeCandidateRanges(twoApart, s, true).size(), 2u) << "not over a gap above 90 s";
    // The gap is just 10 s, but joined the two would last 800 s, over the limit of 720 s. The
    // limit on the total length holds even where the gap is small.
    const BlackRangeList long_ = {{0, 400 * s, 0}, {410 * s, 800 * s, 0}};
    EXPECT_EQ(MergeCandidateRanges(long_, s, false).size(), 2u) << "nothing grows beyond 720 s";
    // The seed takes its nearer neighbour first: the farther one may still join.
    const BlackRangeList three = {{0, 10 * s, 0}, {30 * s, 100 * s, 0}, {105 * s, 110 * s, 0}};
    // The seed is the longest range, 30 to 100 s. Its right neighbour is 5 s away and its left one
    // 20 s, so it grows to 30 to 110 s first and then to 0 to 110 s, which leaves one range.
    const BlackRangeList merged = MergeCandidateRanges(three, s, true);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(std::make_pair(merged[0].start, merged[0].end), std::make_pair(0, 110 * s));

    // Neighbouring positions 15 s and 90 s apart stay together, so exactly 90 s still joins; the
    // 195 s between 105 and 300 start a new group. A group runs from its first to its last
    // position.
    const BlackRangeList groups = GroupMidPositions({0, 15 * s, 105 * s, 300 * s, 390 * s}, s);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(std::make_pair(groups[0].start, groups[0].end), std::make_pair(0, 105 * s));
    EXPECT_EQ(std::make_pair(groups[1].start, groups[1].end), std::make_pair(300 * s, 390 * s));
    // A share of 80 per cent counts as mostly banded and 70 per cent does not. With a total of
    // zero the answer is false, so a caller without samples needs no check of its own.
    EXPECT_TRUE(IsMostlyBanded(16, 20));
    EXPECT_FALSE(IsMostlyBanded(14, 20));
    EXPECT_FALSE(IsMostlyBanded(0, 0));
}

// The generated programme: where each part begins, in frames at 25 a second.
constexpr int32_t kFirstBlack = 100, kSpots = 112, kSecondBlack = 387, kProgramme = 399, kBoxedProgramme = 499,
                  kFullFrameSpot = 649, kBoxedAgain = 949, kFrames = 1049;

// Gives each test a freshly encoded MPEG-2 recording in its own directory, together with helpers
// that place it in an arrangement and read or set its break markers. The dialog tests further down
// build on the same recording.
class CommercialRecordingTest : public DocumentTest {
protected:
    // The base class comes first and the services before the recording is used. A failed ffmpeg
    // run is a fatal failure in SetUp, upon which gtest skips the test body, so the tests can rely
    // on the file being there.
    void SetUp() override
    {
        DocumentTest::SetUp();
        InstallRecorderServices();
        InstallVideoSourceServices();
        fixture = (dir.Path() / "media/recording.mpg").string();
        std::filesystem::create_directories(dir.Path() / "media");
        // Builds one ffmpeg input. A kind ending in a colon already has options, so the size is
        // appended directly; otherwise an equals sign opens the options. Twelve black frames
        // become "color=c=black:s=720x576:r=25:d=0.480000", and 100 frames of testsrc2 get
        // d=4.000000.
        const auto source = [](const char* kind, int32_t frames, int32_t height) {
            return std::vector<std::string>{"-f", "lavfi", "-i",
                                            std::string(kind) + (std::string(kind).back() == ':' ? "" : "=") +
                                                "s=720x" + std::to_string(height) +
                                                ":r=25:d=" + std::to_string(frames / 25.0)};
        };
        std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
        // The lengths are 100, 12, 275, 12, 100, 150, 300 and 100 frames, 1049 in total, so the
        // running sums are the constants above. The order matters, since the filter graph refers
        // to the inputs by position.
        for (const auto& input :
             {source("testsrc2", kFirstBlack, 576), source("color=c=black:", 12, 576),
              source("testsrc2", kSecondBlack - kSpots, 432), source("color=c=black:", 12, 576),
              source("testsrc2", kBoxedProgramme - kProgramme, 576),
              source("testsrc2", kFullFrameSpot - kBoxedProgramme, 432),
              source("testsrc", kBoxedAgain - kFullFrameSpot, 576), source("testsrc2", kFrames - kBoxedAgain, 432)})
            argv.insert(argv.end(), input.begin(), input.end());
        // Inputs 2, 5 and 7 are the ones made 432 rows high. They are padded by 72 rows above and
        // below because concat needs equal sizes, and the padding is what makes them letterboxed.
        // Inserting an input means renumbering both the pads and the concat list.
        argv.insert(argv.end(), {"-filter_complex",
                                 "[2]pad=720:576:0:72[c];[5]pad=720:576:0:72[f];[7]pad=720:576:0:72[h];"
                                 "[0][1][c][3][4][f][6][h]concat=n=8:v=1:a=0,format=yuv420p[v]",
                                 "-map", "[v]", "-c:v", "mpeg2video", "-q:v", "2", "-g", "12", fixture});
        ASSERT_TRUE(loader::Run(argv));
    }
    // The decoded frames, as the capture hands them over.
    std::vector<BYTE> RawFrames() const
    {
        // The yuyv422 output has the byte layout of Yuy2Frame and no headers between frames, so
        // frame n starts at n * 829440. The whole recording is held in memory, about 870 MB for
        // 1049 frames.
        const std::string raw = (dir.Path() / "media/recording.yuyv").string();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failure the caller's check of the size stops the test.
        EXPECT_TRUE(
            loader::Run({"ffmpeg", "-v", "error", "-y", "-i", fixture, "-pix_fmt", "yuyv422", "-f", "rawvideo", raw}));
        std::ifstream in(raw, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    }
    // ffmpeg's black ranges, as frames (inclusive).
    std::vector<std::pair<int32_t, int32_t>> Blackdetect() const
    {
        // The ranges are taken from blackdetect's log lines, which it writes at level info, so a
        // quieter level would give an empty list. With d=0 even the shortest black stretch is
        // reported.
        const CommandResult r = RunCommand(
            {"ffmpeg", "-v", "info", "-i", fixture, "-vf", "blackdetect=d=0:pix_th=0.1", "-an", "-f", "null", "-"});
        std::vector<std::pair<int32_t, int32_t>> ranges;
        const std::regex line(R"(black_start:([0-9.]+) black_end:([0-9.]+))");
        // The end time is that of the first frame that is no longer black, hence the minus 1.
        // Times of 4 and 4.48 s become frames 100 and 112 - 1 = 111. Rounding is needed, as the
        // printed decimals need not multiply to whole numbers.
        for (std::sregex_iterator it(r.output.begin(), r.output.end(), line), end; it != end; ++it)
            ranges.emplace_back(int32_t(std::lround(std::stod((*it)[1]) * 25)),
                                int32_t(std::lround(std::stod((*it)[2]) * 25)) - 1);
        return ranges;
    }
    // Sets the movie to 48000 samples a second, 25 frames a second and the recording's size before
    // the file is added. The result can be null, so callers assert on it before using the object.
    PlayListEntry* AddRecording(ArrangementBuilder& movie)
    {
        movie.vip->pi_Periods = 48000;
        movie.vip->pi_FrameRate = 25.0;
        movie.vip->pi_Res[0] = kWidth, movie.vip->pi_Res[1] = kHeight;
        return AddFileToArrangement(fixture.c_str(), fixture.c_str(), 0, 0, movie.vip, 10, 1, 0, 0x800001, -1);
    }
    // Samples in one frame: 48000 / 25 = 1920, without remainder. Marker and object positions are
    // in samples, so frame 100 is at 192000.
    static int32_t Frame(const ProjektInfo* project) { return project->pi_Periods / 25; }
    // Returns pointers into the project's own list, in list order, so they are good just as long
    // as those markers exist. With the two breaks of MarkTwoBreaks the tests count on index 0 and
    // 1 for the first break and 2 and 3 for the second.
    static std::vector<MarkerListEntry*> CommercialMarkers(ProjektInfo* project)
    {
        std::vector<MarkerListEntry*> found;
        for (auto* m : ListWalk<MarkerListEntry>(&project->pi_CursorList))
            if (IsCommercialMarker(m))
                found.push_back(m);
        return found;
    }

    // Breaks at frames 100 to 400 and 600 to 700, in place of any others.
    static void MarkTwoBreaks(ProjektInfo* wave, int32_t frame)
    {
        // Clearing first makes the count of four markers certain, whatever the recording brought
        // along when it was added.
        RemoveCommercialMarkers(wave, true);
        for (const auto& [start, end] : {std::pair{100, 400}, std::pair{600, 700}}) {
            AddCommercialMarker(wave, start * frame, true, -1);
            AddCommercialMarker(wave, end * frame, false, -1);
        }
    }

    // The recording on the movie with the two breaks, mirrored in the movie.
    PlayListEntry* AddRecordingWithTwoBreaks(ArrangementBuilder& movie)
    {
        // The markers belong to the recording's project; the sync then copies them into the
        // movie's list. The object starts at 0 and is uncut, so a mirrored marker has the same
        // position in both.
        PlayListEntry* object = AddRecording(movie);
        if (object) {
            MarkTwoBreaks(object->ple_PI, Frame(movie.vip));
            SyncCommercialMarkers(movie.vip, true);
        }
        return object;
    }

    // Members are built before SetUp and destroyed after TearDown, so these two enclose the
    // service installs, the callbacks that tests assign and the settings they change.
    KeptServiceTables kept;
    KeptSettings keptSettings;
    // Path of the recording that AddRecording places and from which the name of the description
    // file is made. A test may point it at another file, as long as it does so before adding the
    // recording.
    std::string fixture;
};

TEST_F(CommercialRecordingTest, TheOnlineAnalysisFindsBlackdetectsRangesAndTheLetterboxChangesAndKeepsThem)
{
    const std::vector<BYTE> raw = RawFrames();
    const size_t frameBytes = size_t(kWidth) * kHeight * 2;
    // Guards the pointer arithmetic below: with fewer bytes the loop would read past the end of
    // the buffer.
    ASSERT_EQ(raw.size(), frameBytes * kFrames);
    CCutCommercialFrameAnalysis analysis;
    analysis.Start(1, false);
    // Just the header of this frame is used, to describe the format; the pixels come straight from
    // the decoded buffer.
    Yuy2Frame format;
    for (int32_t n = 0; n < kFrames; ++n)
        ASSERT_TRUE(analysis.AnalyseFrame(&format.header, raw.data() + frameBytes * size_t(n), n));
    analysis.Stop();

    const auto peer = Blackdetect();
    const BlackRangeList ranges = analysis.BlackRanges();
    ASSERT_EQ(ranges.size(), peer.size());
    // Comparing with the peer alone would also pass if both found nothing, so the number of ranges
    // is fixed too. It also makes the index 1 used further down valid.
    ASSERT_EQ(ranges.size(), 2u);
    for (size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_NEAR(ranges[i].start, peer[i].first, 1);
        EXPECT_NEAR(ranges[i].end, peer[i].second, 1);
        EXPECT_EQ(ranges[i].flags, BLACK_RANGE_ONLINE);
    }
    std::vector<std::pair<int32_t, int32_t>> events;
    for (const CommercialEvent& e : analysis.Events())
        events.emplace_back(e.type, e.frame);
    // There is no event between frames 100 and 399: black, letterboxed spots and black again all
    // have bands and form one type 2 stretch. The recording ends letterboxed, so the closing event
    // at frame 1048 is of type 1.
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {1, 0},           {2, kFirstBlack}, {1, kProgramme}, {2, kBoxedProgramme}, {1, kFullFrameSpot},
        {2, kBoxedAgain}, {1, kFrames - 1}};
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].first, expected[i].first) << i;
        EXPECT_NEAR(events[i].second, expected[i].second, 1) << i;
    }

    // Kept with the recording, its frames relative to the object.
    ArrangementBuilder movie(2);
    PlayListEntry* object = AddRecording(movie);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(analysis.SaveToProject(movie.vip));
    const auto fields = RunPythonScript("tvrecorder/read_avd_lists.py", {MakeAvdFileName(fixture.c_str(), 1)});
    ASSERT_EQ(fields.exitCode, 0) << fields.output;
    EXPECT_NE(fields.output.find("fran.head=35 1 1 0"), std::string::npos) << fields.output;
    // Event 3 is the start of the letterboxed programme, near frame 499. The measured number is
    // searched for, not the nominal one, since the coding may shift it by a frame.
    EXPECT_NE(fields.output.find("fran.event=2 " + std::to_string(events[3].second)), std::string::npos);
    EXPECT_NE(fields.output.find("fran.black=" + std::to_string(ranges[1].start) + " " + std::to_string(ranges[1].end) +
                                 " 1"),
              std::string::npos)
        << fields.output;
    // Read back by the program's own reader into a fresh record.
    ProjektInfo* wave = object->ple_PI;
    // The record in memory is dropped first; otherwise the checks below could pass on the data
    // that SaveToProject had left there.
    ReleaseRecorderProjectData(wave);
    ASSERT_EQ(LoadVideoDescriptionFile(wave, nullptr, nullptr), DescriptionLoad::Loaded);
    const CommercialAnalysisInfo back = CommercialAnalysisInfo::From(*GetProjectFrameAnalysis(wave));
    EXPECT_EQ(back.events.size(), expected.size());
    ASSERT_EQ(back.blackRanges.size(), 2u);
    EXPECT_EQ(back.blackRanges[0].start, ranges[0].start);
    // Frames 100 to 398, 499 to 648 and 949 to 1048 have bands: 299 + 150 + 100 = 549 of 1049, a
    // little over half.
    EXPECT_TRUE(back.mostlyLetterboxed);
    EXPECT_TRUE(back.HasRecordedInfo());
}

TEST_F(CommercialRecordingTest, ALetterboxedRecordingWithEventsButNoBlackFramesIsKept)
{
    CCutCommercialFrameAnalysis analysis;
    analysis.Start(1, false);
    const Yuy2Frame boxed = Yuy2Frame::Letterboxed(), normal = Yuy2Frame::Normal();
    // Frames 0 to 29 are letterboxed and 30 to 49 are full picture. That gives three events: type
    // 2 at 0, type 1 at 30 and the closing one at 49. Saving must succeed on events alone, with an
    // empty list of black ranges.
    for (int32_t n = 0; n < 50; ++n)
        ASSERT_TRUE(analysis.AnalyseFrame(n < 30 ? &boxed.header : &normal.header,
                                          n < 30 ? boxed.bits.data() : normal.bits.data(), n));
    analysis.Stop();
    ASSERT_TRUE(analysis.BlackRanges().empty());
    ArrangementBuilder movie(2);
    PlayListEntry* object = AddRecording(movie);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(analysis.SaveToProject(movie.vip));
    EXPECT_EQ(CommercialAnalysisInfo::From(*GetProjectFrameAnalysis(object->ple_PI)).events.size(), 3u);
}

TEST_F(CommercialRecordingTest, TheBreakIsMarkedAtTheGeneratorsCutsAndCutOutOrKeptAsAnObject)
{
    for (const bool removeBreaks : {false, true}) {
        SCOPED_TRACE(removeBreaks);
        // A new arrangement for each round, because the first round cuts and undoes in its own.
        ArrangementBuilder movie(2);
        PlayListEntry* object = AddRecording(movie);
        ASSERT_NE(object, nullptr);
        ProjektInfo* wave = object->ple_PI;
        // Starts from a recording without break markers, so the two counted below can come from
        // the run alone.
        RemoveCommercialMarkers(wave, true);
        const int32_t frame = Frame(movie.vip);
        const int32_t length = object->ple_EndZeit;
        CCutCommercial detector;
        ASSERT_TRUE(detector.Init(movie.vip, nullptr, true, false, false, 35.0f));
        // This is a stricter measure than mostlyLetterboxed, which is true for the same programme.
        // False here means that the run goes by black frames and not by the bands.
        EXPECT_FALSE(detector.DetectLetterboxMode()) << "half of the recording has bands";
        // The result is the number of breaks found. The black stretches at 100 to 111 and 387 to
        // 398 enclose the spots and form one block, so the start marker is at frame 100 and the
        // end marker at 399, the first frame of the programme after it.
        ASSERT_EQ(detector.Run(), 1);
        const auto marks = CommercialMarkers(wave);
        ASSERT_EQ(marks.size(), 2u);
        EXPECT_EQ(marks[0]->mle_Type, MARKER_COMM_START);
        EXPECT_NEAR(marks[0]->mle_StartSample, kFirstBlack * frame, frame);
        EXPECT_NEAR(marks[1]->mle_StartSample, kProgramme * frame, frame);
        EXPECT_TRUE(CommercialMarkers(movie.vip).empty()) << "the arrangement only mirrors them when drawn";

        // The snapshot before the cut is what the undo at the end goes back to, so it has to be
        // taken while the recording is still in one piece.
        ASSERT_NE(CreateUndoProjekt(movie.vip), nullptr);
        ASSERT_TRUE(detector.CutAllCommercials(removeBreaks));
        ASSERT_NE(CreateUndoProjekt(movie.vip), nullptr) << "the cut's own snapshot";
        std::vector<PlayListEntry*> objects;
        for (PlayListEntry* o : ObjectsOf(movie.Track(0)))
            objects.push_back(o);
        // About 399 - 100 = 299 frames, or 574080 samples. With the break removed some 750 of the
        // 1049 frames remain; without removal the three objects still end at the old length.
        const int32_t breakLength = marks[1]->mle_StartSample - marks[0]->mle_StartSample;
        if (removeBreaks) {
            ASSERT_EQ(objects.size(), 2u);
            EXPECT_EQ(objects[1]->ple_StartZeit, objects[0]->ple_EndZeit) << "the gap is closed";
            EXPECT_NEAR(objects[1]->ple_EndZeit, length - breakLength, frame);
        } else {
            ASSERT_EQ(objects.size(), 3u) << "the break is an object of its own";
            EXPECT_NEAR(objects[1]->ple_EndZeit - objects[1]->ple_StartZeit, breakLength, frame);
            EXPECT_EQ(objects[2]->ple_EndZeit, length);
        }
        UndoProjekt(movie.vip);
        EXPECT_EQ(movie.Track(0)->si_PlayListEntryCount, 1) << "undo gives the whole recording back";
    }
}

// The frame scan shows its progress over the range; a cancel there (the
// progress's own button) stops the scan at that frame: no break is marked
// and the run tells it was cancelled.
TEST_F(CommercialRecordingTest, TheScansProgressRunsOverTheRangeAndItsCancelStopsTheRun)
{
    // Static, so that the callbacks below can reach them without a capture. They are reset by
    // hand, because statics outlive a single run of the test.
    static std::vector<std::string> titles;
    static int64_t last, to;
    titles.clear();
    last = to = -1;
    GetRequesterServices().ProgressOpen = [](const char* title, int) { titles.emplace_back(title); };
    GetRequesterServices().ProgressSetPos = [](int64_t position, int64_t, int64_t end) {
        // A result other than zero asks for the cancel, here from the middle of the range on.
        // Doubling the 64 bit position avoids the rounding of a division.
        last = position, to = end;
        return position * 2 >= end ? 1 : 0; // cancelled at half the range
    };
    ArrangementBuilder movie(2);
    PlayListEntry* object = AddRecording(movie);
    ASSERT_NE(object, nullptr);
    RemoveCommercialMarkers(object->ple_PI, true);
    CCutCommercial detector;
    ASSERT_TRUE(detector.Init(movie.vip, nullptr, true, false, false, 35.0f));
    // A cancelled run returns -1, which keeps it apart from a run that counts its breaks.
    EXPECT_EQ(detector.Run(), -1);
    EXPECT_TRUE(CommercialMarkers(object->ple_PI).empty());
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles[0], "Trova pubblicità...");
    EXPECT_EQ(to, object->ple_EndZeit) << "over the whole content";
    // The cancel is given at half the range; two thirds leaves room for the distance between two
    // progress calls and still proves that the scan did not run to the end.
    EXPECT_LT(last, object->ple_EndZeit * 2 / 3) << "the scan stopped at the cancel";
}

TEST_F(CommercialRecordingTest, DeletingAMirroredStartMarkerDeletesItsEndToo)
{
    ArrangementBuilder movie(2);
    PlayListEntry* object = AddRecordingWithTwoBreaks(movie);
    ASSERT_NE(object, nullptr);
    ProjektInfo* wave = object->ple_PI;
    const int32_t frame = Frame(movie.vip);
    const auto mirrored = CommercialMarkers(movie.vip);
    ASSERT_EQ(mirrored.size(), 4u);
    EXPECT_EQ(mirrored[2]->mle_StartSample, 600 * frame);
    // Link 0 of a mirrored marker holds its position in the recording. It is the way back from the
    // mirror to the source marker, and equals the movie position just because the object starts at
    // 0 and is uncut.
    EXPECT_EQ(mirrored[2]->mle_Links[0], 600 * frame);
    // The delete works on the movie's current marker, so this assignment is its real argument.
    // Choosing the start marker has to remove the end at frame 400 as well.
    movie.vip->pi_CurrentCursor = mirrored[0];
    ASSERT_TRUE(DeleteCommercialMarkerPair(movie.vip));
    const auto left = CommercialMarkers(wave);
    ASSERT_EQ(left.size(), 2u) << "the other break stays";
    EXPECT_EQ(left[0]->mle_StartSample, 600 * frame);
    // The deletion was checked in the recording's own list; a further sync must then bring the
    // movie's mirror down to the same two markers.
    SyncCommercialMarkers(movie.vip, true);
    EXPECT_EQ(CommercialMarkers(movie.vip).size(), 2u);
}

TEST_F(CommercialRecordingTest, DeletingTheBreakAtAMirroredMarkerCutsOutThatBreakOnly)
{
    ArrangementBuilder movie(2);
    PlayListEntry* object = AddRecordingWithTwoBreaks(movie);
    ASSERT_NE(object, nullptr);
    const int32_t frame = Frame(movie.vip);
    const int32_t length = object->ple_EndZeit;
    static int fillUpdates;
    fillUpdates = 0;
    GetMainFrameServices().UpdateDiscFillLevel = [] { ++fillUpdates; };
    // Index 2 is the start at frame 600. The first break, 100 to 400, stays in the movie and must
    // not be cut along with it.
    movie.vip->pi_CurrentCursor = CommercialMarkers(movie.vip)[2]; // the second break's start
    ASSERT_TRUE(DeleteCommercialBreakAtMarker(movie.vip));
    std::vector<PlayListEntry*> objects;
    for (PlayListEntry* o : ObjectsOf(movie.Track(0)))
        objects.push_back(o);
    ASSERT_EQ(objects.size(), 2u);
    // The cut takes out frames 600 to 699. The second object therefore starts at 600 * 1920 =
    // 1152000 in the movie but plays the recording from 700 * 1920 = 1344000, and the movie is 100
    // frames shorter.
    EXPECT_EQ(objects[1]->ple_StartZeit, 600 * frame) << "the gap is closed";
    EXPECT_EQ(objects[1]->ple_StartSample, 700 * frame) << "the movie goes on behind the second break";
    EXPECT_EQ(objects[1]->ple_EndZeit, length - 100 * frame);
    // The marker that was current belonged to the break just removed, so the movie must not keep
    // pointing at it.
    EXPECT_EQ(movie.vip->pi_CurrentCursor, nullptr);
    EXPECT_EQ(fillUpdates, 1);
}

TEST_F(CommercialRecordingTest, ADraggedMirroredMarkerMovesTheRecordingsMarkerAndIsWrittenWithIt)
{
    ArrangementBuilder movie(2);
    PlayListEntry* object = AddRecordingWithTwoBreaks(movie);
    ASSERT_NE(object, nullptr);
    ProjektInfo* wave = object->ple_PI;
    const int32_t frame = Frame(movie.vip);
    const auto mirrored = CommercialMarkers(movie.vip);
    ASSERT_EQ(mirrored.size(), 4u);
    object->ple_Flags |= PLE_SELECTED;
    // The second break's end, dragged to frame 650, and one dragged past the recording's end.
    for (const auto& [index, to, expected] : {std::tuple{3, 650 * frame, 650 * frame},
                                              std::tuple{0, object->ple_EndZeit + 50 * frame, object->ple_EndZeit}}) {
        SCOPED_TRACE(index);
        // Looked up again in each round, because the round before removed, reloaded and mirrored
        // the markers once more.
        MarkerListEntry* dragged = CommercialMarkers(movie.vip)[size_t(index)];
        const int type = dragged->mle_Type;
        movie.vip->pi_CurrentCursor = dragged;
        // This is what dragging amounts to: the mirrored marker already has its new position,
        // while its link still names the old one. The call below carries the move over to the
        // recording and brings the link up to date.
        dragged->mle_StartSample = to;
        MoveSourceCommercialMarker(movie.vip);
        EXPECT_EQ(dragged->mle_StartSample, expected) << "kept on the recording's object";
        EXPECT_EQ(dragged->mle_Links[0], expected);
        // Read back from the recording's description file.
        RemoveCommercialMarkers(wave, true);
        // The markers were taken out of memory just before, so the ones found after this load come
        // from the file. In the second round the start marker ends up at the object's end, as it
        // may not leave the recording.
        ASSERT_EQ(LoadVideoDescriptionFile(wave, nullptr, nullptr), DescriptionLoad::Loaded);
        bool found = false;
        for (MarkerListEntry* m : CommercialMarkers(wave))
            found = found || (m->mle_Type == type && m->mle_StartSample == expected);
        EXPECT_TRUE(found);
        EXPECT_EQ(CommercialMarkers(wave).size(), 4u) << "the other markers stay where they were";
        movie.vip->pi_CurrentCursor = nullptr;
        SyncCommercialMarkers(movie.vip, true);
    }
}

TEST_F(CommercialRecordingTest, TheJumpCentresTheNearestBreakMarkOfTheWholeMovieAndKeepsTheSelection)
{
    ArrangementBuilder movie(2);
    PlayListEntry* object = AddRecording(movie);
    ASSERT_NE(object, nullptr);
    ProjektInfo* wave = object->ple_PI;
    const int32_t frame = Frame(movie.vip);
    // The markers are set in the recording alone, without a sync and without selecting the object.
    // The search command has to mirror them itself.
    MarkTwoBreaks(wave, frame);
    SetStartEndMarkers(movie.vip, 200 * frame, 300 * frame);
    // The view shows 450 to 550 frames: its centre lies between the breaks.
    static int32_t visibleFrom, visibleTo, centred;
    static int marked;
    // The centre is frame 500. The nearest marker before it is the end of the first break at 400,
    // and the nearest after it the start of the second at 600.
    visibleFrom = 450 * frame, visibleTo = 550 * frame;
    int dummyView = 0;
    // A view must be set, but both view services used here are replaced below and ignore it, so
    // the address of a local will do. It is taken out again at the end, before the local goes
    // away.
    movie.vip->pi_View = &dummyView;
    GetViewServices().GetVisibleRange = [](ProjektInfo*, int32_t* from, int32_t* to) {
        *from = visibleFrom, *to = visibleTo;
        return true;
    };
    GetViewServices().ScrollViewToPosition = [](ProjektInfo* p, int32_t position, int) {
        centred = position;
        // Counted at the moment of scrolling, so the mirrored markers have to be there before the
        // view moves.
        marked = int(CommercialMarkers(p).size());
    };
    for (const auto& [forward, expected] : {std::pair{false, 400}, std::pair{true, 600}}) {
        // No marker is at -1, so a search that never scrolls is noticed, also in the second round.
        centred = -1;
        // As the marker menu's entries (33613, 33615) ask for it.
        GetTvRecorderServices().CommercialSearchWholeMovie(movie.vip, forward ? 1 : 0);
        EXPECT_EQ(centred, expected * frame) << forward;
        EXPECT_EQ(marked, 4) << "every break is mirrored, though no object is selected";
        EXPECT_FALSE(object->ple_Flags & PLE_SELECTED) << "the selection is given back";
        EXPECT_EQ(GetStartMarkerPosition(movie.vip), 200 * frame);
        EXPECT_EQ(GetEndMarkerPosition(movie.vip), 300 * frame);
    }
    // The search is strict: from the last marker at frame 700 itself there is nothing further
    // ahead, and -1 says so.
    EXPECT_EQ(NearestCommercialMarker(movie.vip, 700 * frame, true), -1);
    movie.vip->pi_View = nullptr;
}

} // namespace

namespace {

// Makes a guide event from numbered texts; texts not named stay as a new event has them. In the
// cases below 1 is the category, 2 the title, 4 and 5 the long and the short description, 6 the
// genre, 8 the country and 9 the year.
TZQEvent GuideEvent(std::initializer_list<std::pair<int, const char*>> texts)
{
    TZQEvent e;
    for (const auto& [number, text] : texts)
        e.Text(number) = text;
    e.tStart = CTime(int64_t(1709496000));
    e.tEnd = CTime(int64_t(1709499600));
    // These numbers come back in the written data chunk as "12 1280 3 2", where 1280 is 0x500 in
    // decimal. The third one, 3, is the episode. The end lies 3600 seconds after the start.
    e.nValue1 = 12, e.dwFlags = 0x500, e.nValue3 = 3, e.nValue4 = 2;
    return e;
}

TEST_F(CommercialRecordingTest, TheProgrammeBlockTakesTheEventsTextsByItsRules)
{
    ArrangementBuilder movie(2);
    PlayListEntry* object = AddRecording(movie);
    ASSERT_NE(object, nullptr);
    ProjektInfo* wave = object->ple_PI;
    // Category and genre are joined with a colon and either may stand alone; country and year are
    // joined with a space. The long description is taken before the short one, which serves when
    // there is no long one.
    struct Case {
        const char* name;
        TZQEvent event;
        std::string category, countryYear, description;
    } cases[] = {
        {"genre only", GuideEvent({{2, "Telegiornale"}, {6, "News"}}), "News", "", ""},
        {"category and genre", GuideEvent({{1, "Info"}, {6, "News"}, {5, "Short"}}), "Info: News", "", "Short"},
        {"category alone", GuideEvent({{1, "Info"}, {4, "Long"}, {5, "Short"}}), "Info", "", "Long"},
        {"country and year", GuideEvent({{8, "I"}, {9, "2024"}}), "", "I 2024", ""},
        {"year alone", GuideEvent({{9, "2024"}}), "", "2024", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed between the cases: setting an event keeps earlier texts that the new one does not
        // give, so the category of one row would show up in the next.
        ReleaseProjektEpgInfo(wave);
        SetProjektEpgInfo(wave, c.event, nullptr);
        const ProjektEpgInfo& info = *GetProjektEpgInfo(wave);
        EXPECT_EQ(info.texts[EPG_CATEGORY], c.category);
        EXPECT_EQ(info.texts[EPG_COUNTRY_YEAR], c.countryYear);
        EXPECT_EQ(info.texts[EPG_DESCRIPTION], c.description);
        EXPECT_EQ(info.values[EPG_EPISODE], 3);
        EXPECT_EQ(info.values[EPG_START], 1709496000);
    }
    // A second event keeps what it does not say and replaces the description.
    SetProjektEpgInfo(wave, GuideEvent({{2, "Meteo"}}), "Rete Uno");
    // The year comes from the last row of the table above, so a new last row without a year would
    // break this check.
    EXPECT_EQ(GetProjektEpgInfo(wave)->texts[EPG_COUNTRY_YEAR], "2024");
    EXPECT_EQ(GetProjektEpgInfo(wave)->texts[EPG_TITLE], "Meteo");
    EXPECT_EQ(GetProjektEpgInfo(wave)->texts[EPG_DESCRIPTION], "");

    // Title and genre only, written: EITI, EICG and eidt; no empty description.
    ReleaseProjektEpgInfo(wave);
    SetProjektEpgInfo(wave, GuideEvent({{2, "Telegiornale"}, {6, "News"}}), nullptr);
    ASSERT_EQ(WriteVideoDescriptionFile(wave, nullptr, nullptr), 0u);
    const auto read = RunPythonScript("tvrecorder/read_avd_lists.py", {MakeAvdFileName(fixture.c_str(), 1)});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    const auto fields = Fields(read.output);
    EXPECT_EQ(fields.at("epgi.chunks"), "EITI EICG eidt");
    EXPECT_EQ(fields.at("epgi.EITI"), "Telegiornale");
    // Six values of four bytes each: the four numbers of the event, then start and end.
    EXPECT_EQ(fields.at("epgi.eidt.size"), "24");
    EXPECT_EQ(fields.at("epgi.eidt"), "12 1280 3 2 1709496000 1709499600");
    EXPECT_EQ(ReleaseProjektEpgInfo(nullptr), 0);
}

TEST_F(CommercialRecordingTest, TheProgrammePictureIsKeptAtOneHundredTwentyByNinety)
{
    ArrangementBuilder movie(2);
    PlayListEntry* object = AddRecording(movie);
    ASSERT_NE(object, nullptr);
    ProjektInfo* wave = object->ple_PI;
    // 240 by 180 is exactly twice the size to be kept, so the proportions do not change on the way
    // to 120 by 90.
    BITMAPINFOHEADER* picture = AllocDib(240, 180, 24);
    ASSERT_NE(picture, nullptr);
    std::fill_n(DibBits(picture), DibImageBytes(picture), BYTE(200));
    const std::string png = (dir.Path() / "media/programme.png").string();
    ASSERT_TRUE(WritePngFile(png, picture, DibBits(picture)));
    FreeDib(picture);
    TZQEvent event = GuideEvent({{2, "Film"}});
    std::snprintf(event.szFile, sizeof event.szFile, "%s", png.c_str());
    SetProjektEpgInfo(wave, event, "Rete Uno");
    // A copy, so that it can be compared after the second event has been set. The size is checked
    // next, before its start is read as a bitmap header.
    const std::vector<uint8_t> kept = GetProjektEpgInfo(wave)->picture;
    ASSERT_GE(kept.size(), sizeof(BITMAPINFOHEADER));
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(kept.data());
    EXPECT_EQ(header->biWidth, 120);
    EXPECT_EQ(DibHeight(header), 90);
    std::snprintf(event.szFile, sizeof event.szFile, "%s", (dir.Path() / "media/none.png").c_str());
    // Neither the missing file nor the null channel may clear what is there: the picture and "Rete
    // Uno" both stay from the first event.
    SetProjektEpgInfo(wave, event, nullptr);
    EXPECT_EQ(GetProjektEpgInfo(wave)->picture, kept) << "a missing picture keeps the one before";
    EXPECT_EQ(GetProjektEpgInfo(wave)->texts[EPG_CHANNEL], "Rete Uno");
}

TEST_F(CommercialRecordingTest, ASixteenByteDataChunkLeavesTheTimesAtZero)
{
    ArrangementBuilder movie(2);
    PlayListEntry* object = AddRecording(movie);
    ASSERT_NE(object, nullptr);
    ProjektInfo* wave = object->ple_PI;
    std::string values;
    // Four values make 16 bytes, the chunk without its start and end times: age 7, flags 0x100,
    // episode 4 and a last value of 1.
    for (uint32_t v : {7u, 0x100u, 4u, 1u})
        values += LittleEndian32(v);
    // The explicit length of 5 keeps the zero after "Film" in the chunk; without it the string
    // would stop at four characters.
    const std::string file = QowaFile(List("epgi", Chunk("EITI", std::string("Film\0", 5)) + Chunk("eidt", values)));
    // Written after the recording was added, in place of any description file it has. The stream
    // is a temporary and closes at the end of the statement, so the file is complete before it is
    // loaded.
    std::ofstream(MakeAvdFileName(fixture.c_str(), 1), std::ios::binary) << file;
    // Gives the record a title and both times first. The zeros expected below then show that the
    // load replaced these values and did not just leave an empty record alone.
    SetProjektEpgInfo(wave, GuideEvent({{2, "Before"}}), nullptr);
    static_cast<void>(LoadVideoDescriptionFile(wave, nullptr, nullptr));
    const ProjektEpgInfo& info = *GetProjektEpgInfo(wave);
    EXPECT_EQ(info.texts[EPG_TITLE], "Film");
    EXPECT_EQ(info.values[EPG_AGE], 7);
    EXPECT_EQ(info.values[EPG_EPISODE], 4);
    EXPECT_EQ(info.values[EPG_START], 0);
    EXPECT_EQ(info.values[EPG_END], 0);
}

} // namespace

namespace {

// Drives the real dialog with commands and messages and reads the outcome from its controls, from
// the markers and from the texts the program showed.
class CommercialDialogTest : public CommercialRecordingTest {
protected:
    // The dialog on the recording, the steps played inside its modal loop.
    INT_PTR RunDialog(ProjektInfo* movie, std::deque<DialogSteps::Step> steps)
    {
        // DoModal does not return until the dialog closes, so the steps have to be set up before
        // it and run from inside its loop. They find the dialog by its title, and the last of them
        // has to close it.
        DialogSteps played("Riconoscimento pubblicitá", {[&](HWND dialog) {
                               for (auto& step : steps)
                                   step(dialog);
                           }});
        CCutCommercialDlg dialog(movie, nullptr);
        return dialog.DoModal();
    }
    // The recording on the movie, selected, without commercial markers: its
    // project, null when it was not added.
    ProjektInfo* SelectedRecording(ArrangementBuilder& movie)
    {
        PlayListEntry* object = AddRecording(movie);
        if (!object)
            return nullptr;
        object->ple_Flags |= PLE_SELECTED;
        RemoveCommercialMarkers(object->ple_PI, true);
        return object->ple_PI;
    }
    static void Click(HWND dialog, int id)
    {
        // SendMessage returns when the command has been handled. After a click on the start button
        // the whole run is over, so the next line can read its results.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
    }
    static void Check(HWND dialog, int id, bool on)
    {
        // CheckDlgButton changes the box without telling the dialog, and the command sent by Click
        // does not change the box. Both are needed for the effect of a user's click.
        CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
        Click(dialog, id);
    }
    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
    bool ShowedText(const std::string& part) const
    {
        for (const UiEvent& e : sink.Events())
            if (e.text.find(part) != std::string::npos)
                return true;
        return false;
    }
    void SetUp() override
    {
        // The preset values come after the base SetUp and before the dialog is created, which
        // takes its first state from them: 2 checks cut and delete, and the 1 checks the black
        // bars box.
        CommercialRecordingTest::SetUp();
        // The settings as the program reads them at start.
        SaveSampleBase.CommercialCut = 2;
        SaveSampleBase.CommercialSearchRange = 0;
        SaveSampleBase.CommercialBlackStripes = 1;
        SaveSampleBase.CommercialThreshold = 35.0f;
    }
    InstalledSkin skin{dir.Path()};
};

TEST_F(CommercialDialogTest, TheBlackValueIsKeptWithinItsRangeAndOkWithoutARunAsksFirst)
{
    ArrangementBuilder movie(2);
    ASSERT_NE(AddRecording(movie), nullptr);
    // Queued before the dialog opens, because the question comes up inside the click on OK and is
    // answered there.
    sink.QueueAnswer(2); // "Annulla": back to the dialog
    const INT_PTR result = RunDialog(
        movie.vip, {[&](HWND d) {
            EXPECT_FALSE(Enabled(d, IDC_CC_RECORDED_INFO)) << "the recording has no online results";
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_CC_FRAME_ANALYSIS)));
            EXPECT_EQ(IsDlgButtonChecked(d, IDC_CC_CUT_AND_DELETE), BST_CHECKED);
            Screenshot(d, "commercial-detection");
            // Values are held within 0 to 255: 300 becomes 255, -4 becomes 0 and an empty field
            // counts as 0. The text is corrected while it is being set, so it can be read back at
            // once.
            for (const auto& [typed, shown] :
                 {std::pair{"300", "255"}, std::pair{"", "0"}, std::pair{"-4", "0"}, std::pair{"120", "120"}}) {
                SetDlgItemText(d, IDC_CC_BLACK_VALUE, typed);
                EXPECT_EQ(DlgItemText(d, IDC_CC_BLACK_VALUE), shown) << typed;
            }
            SendMessage(d, WM_KEYDOWN, VK_ESCAPE, 0);
            Click(d, IDOK);
            EXPECT_TRUE(IsWindow(d)) << "answered \"Annulla\": the dialog stays";
            Click(d, IDCANCEL);
        }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(ShowedText("non è stata ancora effettuata la ricerca"));
}

TEST_F(CommercialDialogTest, TheCommandShowsTheDialogWithTheButtonAnimationsOffAndSetsThemBack)
{
    ArrangementBuilder movie(2);
    ASSERT_NE(SelectedRecording(movie), nullptr);
    // Switched on first, so that the check inside the dialog sees a real change. The former state
    // is returned and is restored at the end of the test.
    const bool before = EnableGuiAnimations(true);
    bool shown = false;
    {
        DialogSteps played("Riconoscimento pubblicitá", {[&](HWND d) {
                               // Without this flag the test would pass even if the command never
                               // opened a dialog.
                               shown = true;
                               EXPECT_FALSE(AreGuiAnimationsEnabled());
                               Click(d, IDCANCEL);
                           }});
        FindAndCutCommercials(movie.vip);
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(AreGuiAnimationsEnabled()) << "on again, as before the command";
    EnableGuiAnimations(before);
}

TEST_F(CommercialDialogTest, ARunMarksTheBreakAndCancelPutsBackTheMarkersOfTheOpening)
{
    ArrangementBuilder movie(2);
    ProjektInfo* wave = SelectedRecording(movie);
    ASSERT_NE(wave, nullptr);
    const int32_t frame = Frame(movie.vip);
    // A break that exists before the dialog opens, at frames 800 to 900, well away from the one
    // the run finds at 100. The positions alone then tell whether Cancel restored the old markers.
    AddCommercialMarker(wave, 800 * frame, true, -1);
    AddCommercialMarker(wave, 900 * frame, false, -1);
    RunDialog(movie.vip, {[&](HWND d) {
                  // With the black bars box off, the run looks for black frames and finds the
                  // break at frame 100.
                  Check(d, IDC_CC_BLACK_BARS, false);
                  Click(d, IDC_START_CUT_COMMERCIAL);
                  const auto marks = CommercialMarkers(wave);
                  ASSERT_EQ(marks.size(), 2u) << "the run replaced the markers of the range";
                  EXPECT_NEAR(marks[0]->mle_StartSample, kFirstBlack * frame, frame);
                  EXPECT_EQ(DlgItemText(d, IDC_START_CUT_COMMERCIAL), "Avvia riconoscimento pubblicitá");
                  Click(d, IDCANCEL);
              }});
    EXPECT_TRUE(ShowedText("rilevato e selezionato il 1 pause"));
    const auto back = CommercialMarkers(wave);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->mle_StartSample, 800 * frame) << "Cancel gives back the break of the opening";
    EXPECT_EQ(back[1]->mle_StartSample, 900 * frame);
}

// A press that waits in the queue when the run begins: on the start button
// ("Stop" while it runs) it cancels the run, which then tells nothing; on
// any other control it is dropped and the run goes on.
TEST_F(CommercialDialogTest, APressOnTheStartButtonStopsTheRunAndOneElsewhereIsDropped)
{
    for (const int pressed : {int(IDC_START_CUT_COMMERCIAL), int(IDOK)}) {
        SCOPED_TRACE(pressed);
        ArrangementBuilder movie(2);
        ASSERT_NE(SelectedRecording(movie), nullptr);
        // Drops the texts of the round before; otherwise the message of one round could decide the
        // check of the other.
        sink.Clear();
        RunDialog(movie.vip, {[&](HWND d) {
                      Check(d, IDC_CC_BLACK_BARS, false);
                      // Posted, not sent: the press stays in the queue until the run started by
                      // the next line looks at its messages.
                      PostMessage(GetDlgItem(d, pressed), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
                      Click(d, IDC_START_CUT_COMMERCIAL);
                      EXPECT_TRUE(IsWindow(d)) << "the press never reached OK";
                      EXPECT_EQ(DlgItemText(d, IDC_START_CUT_COMMERCIAL), "Avvia riconoscimento pubblicitá");
                      EXPECT_TRUE(Enabled(d, IDOK));
                      Click(d, IDCANCEL);
                  }});
        const bool stopped = pressed == IDC_START_CUT_COMMERCIAL;
        EXPECT_EQ(ShowedText("rilevato e selezionato il 1 pause"), !stopped);
        EXPECT_FALSE(ShowedText("Impossibile individuare")) << "a stopped run tells nothing";
    }
}

// A letterboxed recording of 820 s with full-frame spots at 20 to 50 s and
// 760 to 790 s: two breaks, too far apart to merge. "Stop" pressed while the
// second break's edges are searched ends the run; the first break found
// stays marked and OK keeps it in the recording's description file.
TEST_F(CommercialDialogTest, AStopDuringTheSecondBreakKeepsTheFirstBreaksMarkers)
{
    // Replaces the short recording made by SetUp. It has to happen before the recording is added,
    // and the description file read at the end takes its name from this path too.
    fixture = (dir.Path() / "media/long-recording.mpg").string();
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
    for (const char* source : {"color=c=0x808080:s=352x216:r=25:d=20", "testsrc=s=352x288:r=25:d=30",
                               "color=c=0x808080:s=352x216:r=25:d=710", "testsrc=s=352x288:r=25:d=30",
                               "color=c=0x808080:s=352x216:r=25:d=30"})
        argv.insert(argv.end(), {"-f", "lavfi", "-i", source});
    // Inputs 0, 2 and 4 are 216 rows high and get 36 above and below, 216 + 72 = 288, which
    // matches the two full-frame spots. Between the spots lie 710 s of letterboxed picture.
    argv.insert(argv.end(), {"-filter_complex",
                             "[0]pad=352:288:0:36[a];[2]pad=352:288:0:36[c];[4]pad=352:288:0:36[e];"
                             "[a][1][c][3][e]concat=n=5:v=1:a=0,format=yuv420p[v]",
                             "-map", "[v]", "-c:v", "mpeg2video", "-q:v", "4", "-g", "25", "-threads", "1", fixture});
    ASSERT_TRUE(loader::Run(argv));
    ArrangementBuilder movie(2);
    ProjektInfo* wave = SelectedRecording(movie);
    ASSERT_NE(wave, nullptr);
    const int32_t second = movie.vip->pi_Periods, frame = Frame(movie.vip);

    // The progress of each edge search is titled with its break's number:
    // the press on "Stop" comes with the second break's.
    static HWND stopButton;
    static std::vector<std::string> progressTitles;
    progressTitles.clear();
    // The scan opens a progress with a title of its own, and the edge searches have the break's
    // number in theirs. Waiting for "(2/2)" places the press after the first break is complete,
    // whatever the speed of the machine.
    GetRequesterServices().ProgressOpen = [](const char* title, int) {
        progressTitles.emplace_back(title);
        if (progressTitles.back().find("(2/2)") != std::string::npos)
            PostMessage(stopButton, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    };
    // The recording's marks after the run, as (type, position).
    std::vector<std::pair<int, int32_t>> marks;
    bool midsLeft = false, usable = false;
    RunDialog(movie.vip, {[&](HWND d) {
                  EXPECT_EQ(IsDlgButtonChecked(d, IDC_CC_BLACK_BARS), BST_CHECKED);
                  stopButton = GetDlgItem(d, IDC_START_CUT_COMMERCIAL);
                  Click(d, IDC_START_CUT_COMMERCIAL);
                  // Copied as values, because OK goes on to work with the markers after this.
                  for (MarkerListEntry* m : CommercialMarkers(wave))
                      marks.emplace_back(m->mle_Type, m->mle_StartSample);
                  for (auto* m : ListWalk<MarkerListEntry>(&movie.vip->pi_CursorList))
                      midsLeft = midsLeft || m->mle_Type == MARKER_COMM_MID;
                  usable = Enabled(d, IDOK);
                  // CheckDlgButton does not clear the other buttons of a group, so the old choice
                  // is unset by hand. With mark only chosen, OK writes the markers and leaves the
                  // movie uncut.
                  CheckDlgButton(d, IDC_CC_CUT_AND_DELETE, BST_UNCHECKED);
                  CheckDlgButton(d, IDC_CC_MARK_ONLY, BST_CHECKED);
                  Click(d, IDOK);
              }});
    ASSERT_EQ(marks.size(), 2u) << "the first break only";
    EXPECT_EQ(marks[0].first, MARKER_COMM_START);
    EXPECT_NEAR(marks[0].second, 20 * second, frame);
    EXPECT_EQ(marks[1].first, MARKER_COMM_END);
    EXPECT_NEAR(marks[1].second, 50 * second, frame);
    EXPECT_FALSE(midsLeft) << "the full-frame samples are gone with the run";
    EXPECT_TRUE(usable) << "the dialog is usable again";
    EXPECT_FALSE(ShowedText("Impossibile individuare")) << "a stopped run tells nothing";
    EXPECT_FALSE(ShowedText("rilevato e selezionato"));
    // Fatal, since the next two checks read entries 0 and 1: the scan, then the first edge search
    // of the first break.
    ASSERT_GE(progressTitles.size(), 4u);
    EXPECT_EQ(progressTitles[0], "Trova pubblicità...") << "the scan shows its progress first";
    EXPECT_NE(progressTitles[1].find("(1/2)"), std::string::npos) << "two breaks were searched";

    // Clears the markers in memory, so the two found after the load can come from the description
    // file alone.
    RemoveCommercialMarkers(wave, true);
    ASSERT_EQ(LoadVideoDescriptionFile(wave, nullptr, nullptr), DescriptionLoad::Loaded);
    const auto kept = CommercialMarkers(wave);
    ASSERT_EQ(kept.size(), 2u) << "OK wrote the first break";
    EXPECT_NEAR(kept[0]->mle_StartSample, 20 * second, frame);
    EXPECT_NEAR(kept[1]->mle_StartSample, 50 * second, frame);
}

TEST_F(CommercialDialogTest, TheDialogReadsAtPrecisionTwoTellsItsActionsAndItsStartButtonCallsUntilARun)
{
    ArrangementBuilder movie(2);
    ASSERT_NE(AddRecording(movie), nullptr);
    // The stored setting and the one in use are both put at 4, a value other than the 2 that the
    // dialog works with, so the change and the way back can both be seen.
    SaveSampleBase.RealtimePrecision = 4;
    GetVideoGeometrySettings().realtimePrecision = 4;
    const bool animations = EnableGuiAnimations(true);
    // Built here and not through RunDialog, as the steps ask the dialog object itself whether its
    // start button is still animating.
    CCutCommercialDlg dialog(movie.vip, nullptr);
    DialogSteps played("Riconoscimento pubblicitá", {[&](HWND d) {
                           EXPECT_EQ(GetVideoGeometrySettings().realtimePrecision, 2);
                           EXPECT_TRUE(dialog.IsStartButtonAnimating());
                           for (const auto& [radio, part] :
                                {std::pair{IDC_CC_CUT_AT_MARKERS, "posizionato ai punti di inizio"},
                                 std::pair{IDC_CC_CUT_AND_DELETE, "tagliato ai marker"},
                                 std::pair{IDC_CC_MARK_ONLY, "Come risultato, i marker"}}) {
                               // Asks for the tip text as a tooltip control would. With
                               // TTF_IDISHWND the id is the window handle of the control, not its
                               // number, and the handler puts the text into szText.
                               NMTTDISPINFO info{};
                               info.hdr.hwndFrom = d;
                               info.hdr.idFrom = UINT_PTR(GetDlgItem(d, radio));
                               info.hdr.code = TTN_NEEDTEXT;
                               info.uFlags = TTF_IDISHWND;
                               SendMessage(d, WM_NOTIFY, 0, LPARAM(&info));
                               EXPECT_NE(std::string(info.szText).find(part), std::string::npos) << radio;
                           }
                           Check(d, IDC_CC_BLACK_BARS, false);
                           Click(d, IDC_START_CUT_COMMERCIAL);
                           EXPECT_FALSE(dialog.IsStartButtonAnimating()) << "a run stops the call";
                           Click(d, IDCANCEL);
                       }});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EnableGuiAnimations(animations);
    EXPECT_EQ(GetVideoGeometrySettings().realtimePrecision, 4) << "the program's precision is back";
}

TEST_F(CommercialDialogTest, OkCutsTheBreaksOutAndTheSamplerTakesTheMeanOfTheBox)
{
    ArrangementBuilder movie(2);
    PlayListEntry* object = AddRecording(movie);
    ASSERT_NE(object, nullptr);
    RemoveCommercialMarkers(object->ple_PI, true);
    const int32_t length = object->ple_EndZeit;
    static int fillUpdates;
    fillUpdates = 0;
    GetMainFrameServices().UpdateDiscFillLevel = [] { ++fillUpdates; };
    RunDialog(movie.vip, {[&](HWND d) {
                  // The choice is stored on OK, so the setting that SetUp put at 1 is expected to
                  // be 0 afterwards.
                  Check(d, IDC_CC_BLACK_BARS, false);
                  Click(d, IDC_START_CUT_COMMERCIAL);
                  Click(d, IDOK);
              }});
    std::vector<PlayListEntry*> objects;
    for (PlayListEntry* o : ObjectsOf(movie.Track(0)))
        objects.push_back(o);
    ASSERT_EQ(objects.size(), 2u) << "cut at the markers and the break removed";
    EXPECT_LT(objects[1]->ple_EndZeit, length);
    EXPECT_EQ(SaveSampleBase.CommercialBlackStripes, 0) << "the settings keep the choices";
    EXPECT_EQ(fillUpdates, 1) << "the shorter movie's disc fill is shown";

    BITMAPINFOHEADER* grey = AllocDib(64, 48, 24);
    ASSERT_NE(grey, nullptr);
    std::fill_n(DibBits(grey), DibImageBytes(grey), BYTE(100));
    // Grey 100 in RGB is 16 + 100 * 219 / 255 = 101.9 as BT.601 luma, hence 102. At (2, 2) part of
    // the sampled box lies outside the picture and must not pull the mean down.
    EXPECT_EQ(SampleBlackValueOf(grey, DibBits(grey), POINT{2, 2}), 102) << "clipped at the corner";
    // The picture is 64 wide, so x = 64 is the first column outside it; -1 means no sample.
    EXPECT_EQ(SampleBlackValueOf(grey, DibBits(grey), POINT{64, 2}), -1);
    FreeDib(grey);
}

} // namespace

namespace {

TEST(EpgDetailTexts, TheFieldsFollowTheirRules)
{
    EpgDetailRoles equal;
    // Both texts have 11 characters. The longer of the two descriptions is shown, and a tie goes
    // to the first.
    equal.description = "Primo testo";
    equal.shortDescription = "Altro testo";
    EXPECT_EQ(MakeEpgDetailTexts(equal).description, "Primo testo") << "equally long: the first";
    equal.shortDescription = "Un testo più lungo";
    EXPECT_EQ(MakeEpgDetailTexts(equal).description, "Un testo più lungo");

    EpgDetailRoles episode;
    episode.episode = 3;
    // The theme stands in while there is no subtitle; once one is set, it takes the theme's place.
    // With a number alone the colon is left out too.
    episode.theme = "Il ritorno";
    EXPECT_EQ(MakeEpgDetailTexts(episode).episode, "Episodio 3: Il ritorno");
    episode.subtitle = "La partenza";
    EXPECT_EQ(MakeEpgDetailTexts(episode).episode, "Episodio 3: La partenza") << "the subtitle comes first";
    EpgDetailRoles alone;
    alone.episode = 2;
    EXPECT_EQ(MakeEpgDetailTexts(alone).episode, "Episodio 2");

    EpgDetailRoles timed;
    timed.start = 1709496000, timed.end = 1709499600;
    EXPECT_EQ(MakeEpgDetailTexts(timed).channelTime, "") << "no channel: an empty line beside the title";
    timed.channel = "Rete Uno";
    // rfind with position 0 tests for a beginning. The times that follow are left out of the
    // comparison.
    EXPECT_EQ(MakeEpgDetailTexts(timed).channelTime.rfind("Rete Uno ( ", 0), 0u);

    EpgDetailRoles people;
    people.director = "R. Rossi";
    people.guest = "G. Verdi";
    people.age = 14;
    people.category = "Film";
    people.genre = "Giallo";
    people.year = "1999";
    const EpgDetailTexts t = MakeEpgDetailTexts(people);
    // The parts present are joined by an empty line, and missing ones leave no gap. Fields without
    // a text of their own, such as the actors here, show the fixed notice.
    EXPECT_EQ(t.people, "Regista: R. Rossi\r\n\r\nOspite: G. Verdi\r\n\r\nEtà consigliata: superiore ai 14 anni");
    EXPECT_EQ(t.category, "Film: Giallo");
    EXPECT_EQ(t.countryYear, "1999");
    EXPECT_EQ(t.actors, "Non sono disponibili informazioni ulteriori");
    EXPECT_EQ(MakeEpgDetailTexts(EpgDetailRoles{}).description, "Non sono disponibili informazioni ulteriori");

    // The column starts at 10 and is 160 high. Flag 0x100 gives icon 1 with its top at 16, and
    // 0x400 gives icon 7 at 136, each placed 20 in from its end of the column and raised by 14.
    const auto icons = EpgFeatureIcons(0x100 | 0x400, 10, 160);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].index, 1);
    EXPECT_EQ(icons[0].top, 10 + 20 - 14) << "the top of the column";
    EXPECT_EQ(icons[1].index, 7);
    EXPECT_EQ(icons[1].top, 10 + 160 - 20 - 14) << "the bottom of the column";
}

// Uses the same recording as the tests above, plus an installed skin whose icon strip a test can
// replace.
class EpgDetailDialogTest : public CommercialRecordingTest {
protected:
    InstalledSkin skin{dir.Path()};
};

TEST_F(EpgDetailDialogTest, ARecordingsProgrammeShowsWithoutTheRecordButtonAndKeepsItsPicture)
{
    // An icon strip of solid colours: icon 1 red, icon 7 blue, the rest magenta (transparent).
    BITMAPINFOHEADER* strip = AllocDib(EPG_ICON_WIDTH * 10, EPG_ICON_HEIGHT, 24);
    ASSERT_NE(strip, nullptr);
    for (int32_t y = 0; y < EPG_ICON_HEIGHT; ++y) {
        BYTE* row = DibRowAddress(strip, DibBits(strip), y);
        for (int32_t x = 0; x < EPG_ICON_WIDTH * 10; ++x) {
            // The strip holds ten icons side by side, so the column divided by the icon width is
            // the icon's index.
            const int icon = x / EPG_ICON_WIDTH;
            const COLORREF c = icon == 1 ? 0x0000FF : icon == 7 ? 0xFF0000 : 0xFF00FF; // 0xBBGGRR
            // A COLORREF has blue in its highest byte, while a 24 bit row stores blue, green, red.
            // Red, 0x0000FF, therefore becomes the bytes 0, 0, 255.
            row[3 * x] = BYTE(c >> 16), row[3 * x + 1] = BYTE(c >> 8), row[3 * x + 2] = BYTE(c);
        }
    }
    // In place of the skin's own strip (a link into the skin folder).
    const std::string icons = CurrentProgramFolder() + "Bitmaps/EPGInfoIcons.bmp";
    // The link is removed before saving; writing through it would change the skin's own picture.
    std::filesystem::remove(icons);
    ASSERT_TRUE(SaveDibAsBmp(icons, strip, DibBits(strip)));
    FreeDib(strip);

    ArrangementBuilder movie(2);
    PlayListEntry* object = AddRecording(movie);
    ASSERT_NE(object, nullptr);
    ProjektInfo* wave = object->ple_PI;
    TZQEvent event = GuideEvent({{2, "Film della sera"}, {3, "Parte prima"}, {4, "Una lunga storia."}});
    // The two flags belong to the icons coloured above: 0x100 shows icon 1 and 0x400 icon 7.
    event.dwFlags = 0x100 | 0x400;
    SetProjektEpgInfo(wave, event, "Rete Uno");
    BITMAPINFOHEADER* picture = AllocDib(EPG_PICTURE_WIDTH, EPG_PICTURE_HEIGHT, 24);
    std::fill_n(DibBits(picture), DibImageBytes(picture), BYTE(0x80));
    const auto* bytes = reinterpret_cast<const uint8_t*>(picture);
    // The picture is kept as a packed bitmap, header and pixels in one block, so it can be copied
    // as plain bytes and the source freed right after.
    GetProjektEpgInfo(wave)->picture.assign(bytes, bytes + PackedDibSize(picture));
    FreeDib(picture);

    std::string title, episode;
    // Starts as true, so the check that the button is hidden fails if the steps never run.
    bool recordShown = true;
    COLORREF topColour = 0, middleColour = 0, bottomColour = 0, ratingColour = 0, besideRating = 0;
    DialogSteps steps("Informaziioni avanzate", {[&](HWND d) {
                          title = DlgItemText(d, IDC_EPGX_TITLE);
                          episode = DlgItemText(d, IDC_EPGX_EPISODE);
                          recordShown = IsWindowVisible(GetDlgItem(d, IDC_EPGX_RECORD)) != FALSE;
                          Screenshot(d, "programme-detail");
                          // The icon column: red at its top, blue at its bottom, nothing between.
                          RECT column{};
                          GetWindowRect(GetDlgItem(d, IDC_EPGX_ICONS), &column);
                          // The composed screen is addressed in screen coordinates, hence
                          // GetWindowRect for the controls and ClientToScreen for the star.
                          const ScreenImage& screen = ComposeScreen();
                          const int x = (column.left + column.right) / 2;
                          const int h = column.bottom - column.top;
                          topColour = screen.ColorAt(x, column.top + h / 8);
                          middleColour = screen.ColorAt(x, column.top + h / 2);
                          bottomColour = screen.ColorAt(x, column.bottom - h / 8);
                          // Rating 2: the one-star picture, 10 pixels in from the right, level with the title.
                          RECT client{}, titleRect{};
                          GetClientRect(d, &client);
                          GetWindowRect(GetDlgItem(d, IDC_EPGX_TITLE), &titleRect);
                          // The star is 16 pixels wide and ends 10 before the right edge, so
                          // adding 8 gives its middle. The second probe is 24 further left, 16
                          // beyond the star's left edge, where a rating with more stars would show
                          // colour.
                          POINT star{client.right - 10 - 16 + 8, 0};
                          ClientToScreen(d, &star);
                          ratingColour = screen.ColorAt(star.x, titleRect.top + 8);
                          besideRating = screen.ColorAt(star.x - 8 - 16, titleRect.top + 8);
                          // Posted, so that this step returns before the dialog begins to close.
                          PostMessage(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                      }});
    ShowEpgInfoDialog(nullptr, GetProjektEpgInfo(wave));
    EXPECT_EQ(steps.opened, 1);
    EXPECT_EQ(title, "Film della sera");
    EXPECT_EQ(episode, "Episodio 3: Parte prima");
    EXPECT_FALSE(recordShown);
    EXPECT_EQ(topColour, RGB(255, 0, 0)) << "wide screen, icon 1";
    EXPECT_EQ(bottomColour, RGB(0, 0, 255)) << "the guide's mark, icon 7";
    EXPECT_NE(middleColour, RGB(255, 0, 255)) << "magenta is transparent";
    EXPECT_EQ(ratingColour, RGB(232, 176, 32)) << "a star";
    EXPECT_NE(besideRating, RGB(232, 176, 32)) << "one star only";
    // The size computed from the stored header must still match the stored bytes, which shows that
    // the dialog neither emptied nor took over the recording's picture.
    EXPECT_EQ(GetProjektEpgInfo(wave)->picture.size(),
              size_t(PackedDibSize(reinterpret_cast<const BITMAPINFOHEADER*>(GetProjektEpgInfo(wave)->picture.data()))))
        << "the recording's picture stays with it";
}

} // namespace
