// The DV smart copier: reference pieces of copied and rendered stretches,
// and compressed frames read from a DV source made by ffmpeg.
#include "ArrangementBuilder.h"
#include "ExportFixture.h"

#include "export/SmartCopier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

// COPY_EXPLICIT marks that the caller brings the decision along, and one of the two other bits
// states it. The first test checks that both bits together, or neither, are refused with E_FAIL.
constexpr uint32_t kRender = COPY_EXPLICIT | COPY_RENDER, kCopy = COPY_EXPLICIT | COPY_FRAME;

// Holds an arrangement of two tracks and one DV source at 48000 samples a second. The tests feed
// GetCopyFrame one frame position after the other, and then look at the collected pieces or at the
// bytes delivered.
class SmartCopierTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        b = std::make_unique<ArrangementBuilder>(2);
        b->vip->pi_Periods = 48000;
        source.pi_Periods = 48000;
        // Folder and file name are stored apart here; together they must name the same file as
        // SourcePath, which one test creates and another expects in the copied piece.
        std::snprintf(source.pi_DirName, sizeof source.pi_DirName, "%s", temp.Path().c_str());
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "source.dv");
    }
    void TearDown() override
    {
        b.reset();
        ExportFixture::TearDown();
    }
    PlayListEntry* Object(int32_t track, int32_t start, int32_t end)
    {
        PlayListEntry* o = b->Add(track, start, end);
        // All objects share the fixture's one source by pointer, so where a test has two objects
        // they differ in their place in the arrangement but not in their file.
        o->ple_PI = &source;
        return o;
    }
    std::string SourcePath() const { return temp / "source.dv"; }

    std::unique_ptr<ArrangementBuilder> b;
    ProjektInfo source{};
};

constexpr int32_t kFrame = 1920; // samples of one 25 fps frame at 48 kHz

TEST_F(SmartCopierTest, ReferencePiecesFollowCopiedAndRenderedStretches)
{
    PlayListEntry* object = Object(0, 0, 12 * kFrame);
    IZQVideoExport* dv = CreateDvExportModule();
    CSmartCopier copier(dv);
    ASSERT_TRUE(copier.SetFiles(COPY_MODE_REFERENCES, 40.0, "/out/render.avi", "/out/render.WAV"));
    // Two rendered frames, three copied, one rendered: three stretches, so three pieces are
    // expected.
    const uint32_t decisions[6] = {kRender, kRender, kCopy, kCopy, kCopy, kRender};
    // The range ends at frame 12 but only six frames are asked for, so the end of the range never
    // closes the last piece.
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(copier.GetCopyFrame(b->vip, object, i * kFrame, 12 * kFrame, nullptr, decisions[i]), S_OK) << i;
    // Closes the piece still open after frame 5. It has to come before the count, or the last
    // rendered stretch would be missing from it.
    copier.CloseReferences(b->vip);
    uint32_t count = 0;
    ASSERT_EQ(copier.GetCount(1, &count), S_OK);
    ASSERT_EQ(count, 3u);
    SourceVideoStream piece{};
    struct Expected {
        const char* path;
        double start, end;
    };
    // Times are in milliseconds, 40 per frame; an empty path stands for the source. A copied piece
    // carries its times in the source, frames 2 to 4 giving 80 to 200. A rendered piece carries
    // its times in the render file, which holds only rendered frames: the first two fill 0 to 80,
    // so frame 5 follows at 80 to 120 and not at 200.
    const Expected expected[3] = {{"/out/render.avi", 0, 80}, {"", 80, 200}, {"/out/render.avi", 80, 120}};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(copier.GetEntry(1, i, &piece), S_OK);
        EXPECT_EQ(std::string(piece.svs_Path), *expected[i].path ? expected[i].path : SourcePath());
        EXPECT_DOUBLE_EQ(piece.svs_Start, expected[i].start);
        EXPECT_DOUBLE_EQ(piece.svs_End, expected[i].end);
        EXPECT_EQ(piece.svs_Kind, SOURCE_STREAM_KIND);
    }
    // Stream 0 is the sound and refers to the wave file, while stream 1 above holds the picture
    // pieces.
    ASSERT_EQ(copier.GetEntry(0, 0, &piece), S_OK);
    EXPECT_STREQ(piece.svs_Path, "/out/render.WAV");
    EXPECT_EQ(piece.svs_Kind & SOURCE_STREAM_AUDIO, SOURCE_STREAM_AUDIO);
    EXPECT_EQ(copier.GetCopyFrame(b->vip, object, 0, 12 * kFrame, nullptr, COPY_EXPLICIT | COPY_FRAME | COPY_RENDER),
              E_FAIL);
    EXPECT_EQ(copier.GetCopyFrame(b->vip, object, 0, 12 * kFrame, nullptr, COPY_EXPLICIT), E_FAIL);
    dv->Release();
}

TEST_F(SmartCopierTest, AChangeOfObjectClosesThePieceAndTheLastFrameClosesItsOwn)
{
    PlayListEntry* first = Object(0, 0, 2 * kFrame);
    PlayListEntry* second = Object(0, 2 * kFrame, 4 * kFrame);
    // Collecting references for copied frames needs no export module, so none is given.
    CSmartCopier copier(nullptr);
    ASSERT_TRUE(copier.SetFiles(COPY_MODE_REFERENCES, 40.0, "/out/r.avi", "/out/r.WAV"));
    // Every frame is copied from the same source, and the second object begins where the first
    // ends. Only the change of object after frame 1 can split the run, and frame 3, the last of
    // the range, closes the second piece without CloseReferences.
    PlayListEntry* objects[4] = {first, first, second, second};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(copier.GetCopyFrame(b->vip, objects[i], i * kFrame, 4 * kFrame, nullptr, kCopy), S_OK);
    uint32_t count = 0;
    ASSERT_EQ(copier.GetCount(1, &count), S_OK);
    EXPECT_EQ(count, 2u) << "closed at the change and at the range's last frame";
    // A frame duration of 0 is refused.
    EXPECT_FALSE(copier.SetFiles(COPY_MODE_REFERENCES, 0, "/a", "/b"));
}

TEST_F(SmartCopierTest, CopiedFramesAreTheSourcesOwnBytes)
{
    // 0.2 seconds at 25 frames a second give five PAL frames. The raw dv format has no file
    // header, and each frame takes 144000 bytes, so frame i starts at byte i * 144000 of the file.
    const auto made = tev::test::RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                             "testsrc=size=720x576:rate=25:duration=0.2", "-c:v", "dvvideo", "-pix_fmt",
                                             "yuv420p", "-f", "dv", SourcePath()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    std::ifstream in(SourcePath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PlayListEntry* object = Object(0, 0, 5 * kFrame);
    IZQVideoExport* dv = CreateDvExportModule();
    CSmartCopier copier(dv);
    ASSERT_TRUE(copier.HasFrameBuffer());
    ASSERT_TRUE(copier.SetFiles(COPY_MODE_DELIVER, 40.0, "/out/r.avi", "/out/r.WAV"));
    for (int i = 0; i < 5; ++i) {
        CompressedFrameSample sample{};
        ASSERT_EQ(copier.GetCopyFrame(b->vip, object, i * kFrame, 5 * kFrame, &sample, kCopy), S_OK) << i;
        ASSERT_EQ(sample.size, 144000u);
        EXPECT_EQ(std::memcmp(sample.data, bytes.data() + i * 144000, 144000), 0) << "frame " << i;
    }
    CompressedFrameSample sample{};
    // S_FALSE is no error: it tells the caller that this frame has to be rendered, so no
    // compressed data is compared here.
    EXPECT_EQ(copier.GetCopyFrame(b->vip, object, 0, 5 * kFrame, &sample, kRender), S_FALSE) << "rendered";
    dv->Release();
}

TEST_F(SmartCopierTest, OnlyTheVisualObjectsOfTracksInUseCount)
{
    Object(0, 0, 4 * kFrame);
    // At frame 2 both visual objects are present, and the one on track 1 is returned with a count
    // of 2. At frame 3 this object has just ended, since an end position no longer belongs to the
    // object, and the audio object starts in its place; only the one on track 0 still counts.
    PlayListEntry* top = Object(1, kFrame, 3 * kFrame);
    b->Add(1, 3 * kFrame, 5 * kFrame, MF_MEMORY);
    int32_t count = 0;
    EXPECT_EQ(FindSingleVisualObjectAt(b->vip, 2 * kFrame, &count), top);
    EXPECT_EQ(count, 2);
    count = 0;
    FindSingleVisualObjectAt(b->vip, 3 * kFrame, &count);
    EXPECT_EQ(count, 1) << "the audio object is no visual one";
    EXPECT_EQ(AskSplitDvAndReferences(0, 10, "/tmp/x.avi"), E_FAIL) << "without DV smart copy";
    EXPECT_EQ(AskSplitDvAndReferences(JOB_DV_SMART_COPY, 10, (temp / "x.avi").c_str()), S_OK);
}

} // namespace
