/*
 * Reads frames from generated media clips through the import controller's readers and checks which
 * frame came back. The clips' pictures carry their frame number as a grey, so a test turns the
 * green byte at the frame's centre back into a number and compares it with the media time divided
 * by 40 ms. Some tests ask a reader directly; others hang it on a source project and let the
 * position arithmetic or the engine choose the time. The clip folder and path cache last for one
 * suite, while the readers belong to the fixture and are released after each test. Tests that
 * change the global service tables put them back themselves.
 */
#include "ArrangementBuilder.h"
#include "MediaClips.h"
#include "ModelFixture.h"

#include "import/ImportController.h"
#include "import/MediaFileReader.h"
#include "import/ReaderWrapper.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/StretchPositions.h"
#include "pictures/DibToolkit.h"
#include "video/ObjectGeometry.h"
#include "video/ReaderFrames.h"
#include "video/SourceFrames.h"
#include "video/VideoEngine.h"
#include "pictures/FrameCache.h"
#include "listeners/VideoServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <thread>

namespace {

// Exists only between the suite's set-up and tear-down; ClipPath dereferences it unchecked, so it
// must not be called outside a test of these suites.
std::unique_ptr<tev::test::TempDir> g_clips;
// Keyed by clip name. The paths point into g_clips, so both are dropped together; a path kept
// longer would lead the next suite into the folder of the one before.
std::map<std::string, std::string> g_paths;

// The clip of that name, made on first use.
const std::string& ClipPath(const std::string& name)
{
    // The subscript inserts an empty string for a new name, and empty means not made yet. A name
    // that ContainerClips does not list stays empty. The returned reference survives later
    // insertions into the map and ends with the clear in TearDownTestSuite.
    std::string& path = g_paths[name];
    for (const MediaClip& clip : ContainerClips())
        if (path.empty() && clip.name == name)
            path = MakeClip(g_clips->Path().string(), clip);
    return path;
}

// The grey of the frame's centre, and whether every pixel has it.
int CentreGrey(IZQVideoFrame* frame, bool* uniform = nullptr)
{
    BITMAPINFOHEADER* h = frame->GetFormat();
    const int height = DibHeight(h);
    // Three bytes a pixel, so the frame must be 24-bit. For a frame 160 pixels wide the centre
    // starts at byte 80 * 3 = 240 of its row.
    const BYTE* centre = DibRowAddress(h, frame->GetBits(), height / 2) + (h->biWidth / 2) * 3;
    if (uniform) {
        *uniform = true;
        // Samples every third pixel of every third row and leaves out a border of two pixels. A
        // sample may differ from the centre by up to 3 grey levels, which lets small coding
        // differences pass.
        for (int y = 2; y < height - 2; y += 3)
            for (int x = 2; x < h->biWidth - 2; x += 3) {
                const BYTE* p = DibRowAddress(h, frame->GetBits(), y) + x * 3;
                if (std::abs(p[1] - centre[1]) > 3)
                    *uniform = false;
            }
    }
    // The green byte stands for the grey, since the three channels of a grey pixel are alike.
    return centre[1];
}

// Owns one reference to each reader opened through it. The pointers that Open and OpenPath hand
// out are borrowed: a test must not release them and must not use them after TearDown.
class SourceFrames : public ModelFixture {
protected:
    // Runs once for a suite, not for each test. ContainerFrames is a suite of its own and so gets
    // its own folder and makes its clips again.
    static void SetUpTestSuite() { g_clips = std::make_unique<tev::test::TempDir>(); }
    static void TearDownTestSuite()
    {
        g_paths.clear();
        g_clips.reset();
    }
    void SetUp() override
    {
        ModelFixture::SetUp();
        controller = CreateImportController();
    }
    void TearDown() override
    {
        // Readers go before the controller that created them, and both before the model fixture is
        // taken down.
        for (IZQVideoImportPlugIn* r : readers)
            r->Release();
        DestroyImportController();
        ModelFixture::TearDown();
    }
    // A wrapped (pooled where the module is) reader opened on the clip.
    IUnknown* Open(const std::string& name, GUID* module = nullptr, DWORD initFlags = 0)
    {
        return OpenPath(ClipPath(name), module, initFlags);
    }
    // Reports a problem with ADD_FAILURE and returns null, because the fatal assertions of
    // googletest cannot be used in a function that returns a value. Callers therefore assert the
    // result before going on.
    IUnknown* OpenPath(const std::string& path, GUID* module = nullptr, DWORD initFlags = 0)
    {
        const std::string& name = path;
        GUID found = GUID_NULL;
        const int code = controller->FindModuleForFile(path.c_str(), &found, 0);
        // Zero counts as a failure here too; only a positive code means that found holds a module.
        if (code <= 0) {
            ADD_FAILURE() << name << ": no module, " << code;
            return nullptr;
        }
        IZQVideoImportPlugIn* reader = nullptr;
        if (FAILED(controller->CreateReader(found, &reader, CREATE_READER_WRAPPED)) || !reader) {
            ADD_FAILURE() << name << ": no reader of " << GuidToString(found);
            return nullptr;
        }
        // Stored before the stream is opened, so a reader whose file fails to open below is still
        // released in TearDown.
        readers.push_back(reader);
        IZQVideoStream* stream = nullptr;
        reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream));
        // The order matters: the stream is initialised with the path and the 24-bit format first,
        // and frame reading begins on the initialised stream. The first failure skips the rest.
        if (!stream || FAILED(stream->InitVideoStream(path.c_str(), MEDIASUBTYPE_RGB24, initFlags)) ||
            FAILED(stream->BeginFrameRead(0, 0, 0))) {
            ADD_FAILURE() << name << ": not opened";
            SafeRelease(stream);
            return nullptr;
        }
        // Drops just the reference that QueryInterface added; the one in readers keeps the object
        // alive for the caller.
        stream->Release();
        if (module)
            *module = found;
        return reader;
    }
    // The frame number shown at the media time.
    int FrameAt(IUnknown* reader, LONGLONG ms)
    {
        // A failed read gives -1, which cannot match an expected frame, as those count from 0. The
        // number is worked out before the release because the pixels belong to the frame.
        IZQVideoFrame* frame = nullptr;
        if (VideoReader_GetFrameRGB24(reader, &ms, &frame, 0, __FILE__, __LINE__) != S_OK || !frame)
            return -1;
        const int n = FrameNumberOfGrey(CentreGrey(frame));
        frame->Release();
        return n;
    }

    iFileImportController* controller = nullptr;
    std::vector<IZQVideoImportPlugIn*> readers;
};

// The pixels of a frame.
std::vector<BYTE> PixelsOf(IZQVideoFrame* frame)
{
    const BYTE* bits = frame->GetBits();
    // Copies the bytes, so the result can still be compared after the frame has been released.
    return {bits, bits + DibImageBytes(frame->GetFormat())};
}

// The reader's own picture at the time, which a frame request used to copy.
std::vector<BYTE> ReaderPicture(IUnknown* reader, LONGLONG ms, DWORD flags = 0)
{
    // Gives an empty vector when there is no stream or no picture, which makes a comparison with a
    // real frame's pixels fail instead of crash.
    IZQVideoStream* stream = nullptr;
    reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream));
    BITMAPINFOHEADER* dib = nullptr;
    if (stream)
        stream->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &ms, nullptr, &dib, 0, flags);
    SafeRelease(stream);
    if (!dib)
        return {};
    // The pixels are taken from directly behind the header, so this suits pictures without a
    // colour table. The memory stays the reader's: it is copied here and not freed.
    const BYTE* bits = reinterpret_cast<const BYTE*>(dib) + dib->biSize;
    return {bits, bits + DibImageBytes(dib)};
}

// Checks that a 24-bit request gives the same bytes as the reader's own picture, in a frame that
// is reused once it has been given back.
TEST_F(SourceFrames, TheReaderConvertsIntoAWritableFrameOfThePool)
{
    for (const char* clip : {"clip.mpg", "clip.mp4", "clip.avi", "clip.mov"}) {
        IUnknown* reader = Open(clip);
        ASSERT_NE(reader, nullptr) << clip;
        const BYTE* pooled = nullptr;
        // At 40 ms a frame these are the frames 0, 1, 13, 2 and 2: a step, a jump ahead, a jump
        // back and a repeat.
        for (const LONGLONG t : {1, 41, 521, 81, 81}) {
            // The call takes the time by pointer, so it gets a copy and t stays usable for the
            // checks below.
            LONGLONG at = t;
            IZQVideoFrame* frame = nullptr;
            ASSERT_EQ(VideoReader_GetFrameRGB24(reader, &at, &frame, 0, __FILE__, __LINE__), S_OK) << clip << t;
            EXPECT_EQ(frame->GetFlags(), 0u) << clip << ": the caller may write into it";
            EXPECT_EQ(PixelsOf(frame), ReaderPicture(reader, t)) << clip << " at " << t;
            EXPECT_EQ(FrameNumberOfGrey(CentreGrey(frame)), int(t / 40)) << clip << " at " << t;
            EXPECT_DOUBLE_EQ(frame->GetAspectRatio(), GetReaderAspectRatio(reader)) << clip;
            if (pooled) {
                EXPECT_EQ(frame->GetBits(), pooled) << clip << ": the frame given back is taken again";
            }
            // Remembers the address only to compare it on the next pass. The frame is released
            // right after, so the pointer must not be read through. Holding the frame longer would
            // also make the reuse check fail, as the next request could not take it.
            pooled = frame->GetBits();
            frame->Release();
        }
        LONGLONG at = 1;
        IZQVideoFrame* frame = nullptr;
        // An aspect ratio given by the caller wins over the reader's own, which the loop above saw
        // when none was passed.
        ASSERT_EQ(VideoReader_GetFrame(reader, ZQ_TIME_FORMAT_MILLISECONDS, &at, nullptr, &frame, 0, 0,
                                       &MEDIASUBTYPE_RGB24, 0, __FILE__, __LINE__, 2.0),
                  S_OK);
        EXPECT_DOUBLE_EQ(frame->GetAspectRatio(), 2.0) << clip << ": the caller's aspect ratio";
        frame->Release();
        // Another colour format comes from the reader's own picture.
        ASSERT_EQ(VideoReader_GetFrame(reader, ZQ_TIME_FORMAT_MILLISECONDS, &at, nullptr, &frame, 0, 0,
                                       &MEDIASUBTYPE_RGB32, 0, __FILE__, __LINE__, -1.0),
                  S_OK)
            << clip;
        EXPECT_NE(frame->GetAlphaFormat(), nullptr) << clip << ": its alpha split off";
        EXPECT_EQ(FrameNumberOfGrey(CentreGrey(frame)), 0) << clip;
        frame->Release();
    }
}

// Compares a frame request on a stream opened in field mode with the reader's filtered picture,
// and then with the picture as decoded.
TEST_F(SourceFrames, AFieldModeFrameIsTheFieldFiltersPicture)
{
    // A picture whose neighbouring rows differ, read by the stream module
    // of the camera files.
    const std::string path = (g_clips->Path() / "fields.mp4").string();
    // Needs the ffmpeg program on the machine; the test stops here if the command does not exit
    // with 0.
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=1",
                                     "-c:v", "libx264", "-crf", "5", path})
                  .exitCode,
              0);
    IUnknown* reader = OpenPath(path, nullptr, 0x10); // each field line-doubled
    ASSERT_NE(reader, nullptr);
    // 1 and 21 lie in the two halves of frame 0, which lasts 40 ms, and 61 lies in the second half
    // of frame 1.
    for (const LONGLONG t : {1, 21, 61}) {
        LONGLONG at = t;
        IZQVideoFrame* frame = nullptr;
        ASSERT_EQ(VideoReader_GetFrameRGB24(reader, &at, &frame, 0, __FILE__, __LINE__), S_OK) << t;
        const std::vector<BYTE> shown = PixelsOf(frame);
        frame->Release();
        EXPECT_EQ(shown, ReaderPicture(reader, t)) << t;
        // Without this check the equality above would also hold if no field filter ran at all,
        // since both sides would then be the plain decoded picture.
        EXPECT_NE(shown, ReaderPicture(reader, t, VIDEO_FRAME_AS_DECODED)) << t << ": the fields were filtered";
    }
}

struct ContainerRow {
    const char* clip;
    // The module the controller is expected to pick for the file; the test compares it with the
    // one Open reports.
    GUID module;
};

// Adds the clip table to the fixture, so each row runs as a test with its own readers.
class ContainerFrames : public SourceFrames, public ::testing::WithParamInterface<ContainerRow> {};

// Checks the choice of module, exact seeking in any direction, reading in sequence and the
// reported length of the stream.
TEST_P(ContainerFrames, TheModuleOfTheFileSeeksToTheExactFrame)
{
    const ContainerRow& row = GetParam();
    // Forwards, far ahead, backwards, and twice the same frame; times late in
    // a frame still show it, not the next one.
    const LONGLONG times[] = {1, 21, 30, 39, 41, 61, 79, 521, 1021, 1961, 401, 1201, 81, 1999, 1999, 0};
    ASSERT_FALSE(ClipPath(row.clip).empty()) << row.clip;
    GUID module = GUID_NULL;
    IUnknown* reader = Open(row.clip, &module);
    ASSERT_NE(reader, nullptr) << row.clip;
    EXPECT_EQ(GuidToString(module), GuidToString(row.module)) << row.clip;
    // The expected number is the time divided by 40, rounded down: 39 is still frame 0, 41 is
    // frame 1, and 1999 is frame 49, the last of the 50.
    for (LONGLONG t : times)
        EXPECT_EQ(FrameAt(reader, t), int(t / 40)) << row.clip << " at " << t << " ms";
    // Frame after frame across the key frames, as playback reads.
    for (int n = 0; n < 50; ++n)
        EXPECT_EQ(FrameAt(reader, n * 40 + 1), n) << row.clip << " frame " << n;
    IZQVideoStream* stream = nullptr;
    reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream));
    LONGLONG end = 0;
    EXPECT_EQ(stream->GetStreamTime(2, ZQ_TIME_FORMAT_MILLISECONDS, &end), S_OK);
    // 50 frames of 40 ms make 2000 ms; the containers may report up to two frames more or less.
    EXPECT_NEAR(double(end), 2000.0, 80.0) << row.clip;
    // A time format the stream does not offer must be refused with its own error code, not
    // answered in another unit.
    EXPECT_EQ(stream->GetStreamTime(2, 1, &end), ZQ_E_TIME_FORMAT);
    stream->Release();
}

INSTANTIATE_TEST_SUITE_P(Clips, ContainerFrames,
                         ::testing::Values(ContainerRow{"clip.avi", CLSID_AviReaderModule},
                                           ContainerRow{"clip.mp4", CLSID_DirectShowAviImport},
                                           ContainerRow{"clip.mts", CLSID_DirectShowAviImport},
                                           ContainerRow{"clip.mpg", CLSID_Mpeg2ReaderModule},
                                           ContainerRow{"clip.mov", CLSID_QtmReaderModule},
                                           ContainerRow{"clip.dv", CLSID_AviReaderModule}),
                         [](const auto& info) {
                             std::string name = info.param.clip;
                             // Keeps what follows the dot, so clip.mpg becomes mpg. A googletest
                             // parameter name may not contain a dot and must be unique in the
                             // suite, so two rows with the same extension would clash.
                             return name.substr(name.find('.') + 1);
                         });

// Follows the way a position in an object becomes a media picture: position to local sample, local
// sample to milliseconds, milliseconds to frame. Each row sets one property of the object and
// leaves the others alone.
TEST_F(SourceFrames, ObjectsShowTheFrameOfTheirOffsetLoopReverseStretchAndSpeed)
{
    IUnknown* reader = Open("clip.mpg");
    ASSERT_NE(reader, nullptr);
    ArrangementBuilder source(1, false);
    source.vip->pi_VideoReader = reader;
    std::snprintf(source.vip->pi_FileName, sizeof source.vip->pi_FileName, "%s", ClipPath("clip.mpg").c_str());
    source.Track(0)->si_MediaFlags = MF_VIDEO;
    const int32_t rate = source.vip->pi_Periods;
    // Positions are counted in samples, so the table's frame counts are multiplied by this. With
    // 48000 samples a second it would be 1920.
    const int32_t frame = rate / 25; // samples of one video frame

    enum class Kind { Plain, Offset, Reverse, Loop, Stretch, Speed };
    // Offset starts 25 frames in, so 12 shows 25 + 12 = 37. The loop is 10 frames long, so 25
    // folds to 5 while 7 stays. Stretch by 2 shows frame 12 at 24, double speed shows frame 24 at
    // 12, and reverse begins with the last frame, 49.
    const struct {
        Kind kind;
        int32_t position; // frames into the object
        int expected;     // frame of the media shown
    } table[] = {
        {Kind::Plain, 12, 12}, {Kind::Offset, 12, 37}, {Kind::Reverse, 12, 38}, {Kind::Reverse, 0, 49},
        {Kind::Loop, 25, 5},   {Kind::Loop, 7, 7},     {Kind::Stretch, 24, 12}, {Kind::Speed, 12, 24},
    };
    for (const auto& row : table) {
        ArrangementBuilder arrangement(1);
        // The sample numbers below are worked out from the source's rate but used in the
        // arrangement, so both must run at the same rate.
        ASSERT_EQ(arrangement.vip->pi_Periods, rate);
        PlayListEntry* o = arrangement.Add(0, 0, 250 * frame, MF_VIDEO);
        o->ple_PI = source.vip;
        // The last sample of the two-second clip, counted inclusively, hence the minus 1.
        o->ple_EndSample = o->ple_OrigEndSample = 2 * rate - 1;
        switch (row.kind) {
        case Kind::Offset: o->ple_StartSample = o->ple_OrigStartSample = 25 * frame; break;
        case Kind::Reverse: SFXSetActive(o, FX_REVERSE); break;
        case Kind::Loop:
            // The end is moved out to the object's full 250 frames, so that position 25 is reached
            // by repeating the 10-frame loop and not cut off by the end of the clip.
            o->ple_EndSample = 250 * frame;
            o->ple_Flags |= PLE_LOOP_INIT;
            o->ple_OrigLoopStart = 0;
            o->ple_OrigLoopEnd = 10 * frame;
            break;
        case Kind::Stretch:
            o->ple_Tsps.ts_TempoFactor = 2.0f;
            // At half tempo the material lasts twice as long, so the end moves out by the same
            // factor.
            o->ple_EndSample = 2 * o->ple_OrigEndSample;
            break;
        case Kind::Speed: SFXSetActive(o, FX_SPEED_DOUBLE); break;
        case Kind::Plain: break;
        }
        const int32_t position = row.position * frame;
        const int32_t local = CalcLocalPosition(o, position);
        const int64_t ms = SamplesToMilliSecondsForGetVideoFrame(o, local);
        VideoFrameInfo info{};
        info.Set(MEDIASUBTYPE_RGB24, SIZE{160, 120}, -1.0, 0);
        IZQVideoFrame* shown = GetVideoFrameFromPhysicalPI(source.vip, ms, position, &info, 0, o);
        ASSERT_NE(shown, nullptr) << int(row.kind);
        EXPECT_EQ(FrameNumberOfGrey(CentreGrey(shown)), row.expected) << int(row.kind) << " at " << row.position;
        shown->Release();
    }
    // The project merely borrowed the reader; the reference is the fixture's, so the pointer is
    // taken out before the project goes.
    source.vip->pi_VideoReader = nullptr;
}

// Asks for the rate once directly, without a reader, and once through the service table, the way
// the model reaches it.
TEST_F(SourceFrames, TheModelLearnsTheFrameRateOfTheMaterialFromItsReader)
{
    ArrangementBuilder source(1, false);
    EXPECT_EQ(GetSourceFrameRate(source.vip), 0.0); // no reader
    IUnknown* reader = Open("clip.mpg");
    ASSERT_NE(reader, nullptr);
    source.vip->pi_VideoReader = reader;
    InstallVideoGeometryServices();
    ASSERT_NE(GetVideoServices().GetSourceFrameRate, nullptr);
    EXPECT_NEAR(GetVideoServices().GetSourceFrameRate(source.vip), 25.0, 1e-6);
    RemoveVideoGeometryServices();
    source.vip->pi_VideoReader = nullptr;
}

// An ordinary source is scaled to the requested size, while a live one imposes its own size on the
// request, the movie and the object.
TEST_F(SourceFrames, ALiveSourceSetsTheFormatOfTheFrameThatShowsIt)
{
    IUnknown* reader = Open("clip.mpg");
    ASSERT_NE(reader, nullptr);
    ArrangementBuilder source(1, false);
    source.vip->pi_VideoReader = reader;
    source.Track(0)->si_MediaFlags = MF_VIDEO;
    VideoStreamInfo info;
    ASSERT_TRUE(ReadStreamInfo(source.vip, &info));
    // The stream's frame is a rectangle of left, top, right and bottom, so the size is the
    // difference of opposite edges.
    const SIZE clip{info.vsi_Frame[2] - info.vsi_Frame[0], info.vsi_Frame[3] - info.vsi_Frame[1]};
    // If the clip were as wide as the request, the live and the ordinary case could not be told
    // apart.
    ASSERT_NE(clip.cx, 64);
    InstallVideoSourceServices();
    VideoFrameInfo request{};
    request.Set(MEDIASUBTYPE_RGB24, SIZE{64, 36}, -1.0, 0);
    // The live pass comes second because it leaves the clip's size in the source project, which
    // both passes share.
    for (const bool live : {false, true}) {
        source.vip->pi_ExtraFlags = live ? PI_EXTRA_LIVE_RECORDING : 0;
        EXPECT_EQ(IsLiveVideoProject(source.vip), live);
        ArrangementBuilder movie(1);
        PlayListEntry* o = movie.Add(0, 0, source.vip->pi_Periods, MF_VIDEO);
        o->ple_PI = source.vip;
        o->ple_VideoFXFlags[0] = 0x400;
        IZQVideoFrame* f = GetVideoFrameFromVIP(movie.vip, 0, &request, 0, nullptr);
        ASSERT_NE(f, nullptr);
        const SIZE shown = f->GetFrameSize();
        EXPECT_EQ(shown.cx, live ? clip.cx : 64) << live;
        EXPECT_EQ(shown.cy, live ? clip.cy : 36) << live;
        if (live) {
            EXPECT_EQ(FrameNumberOfGrey(CentreGrey(f)), 0); // the clip's own picture, unscaled
            // The clip's size must have reached the movie, the object that shows the source and
            // the source project itself.
            EXPECT_EQ(movie.vip->pi_Res[0], clip.cx);
            EXPECT_EQ(o->ple_FrameSize[0], clip.cx);
            EXPECT_EQ(source.vip->pi_Res[1], clip.cy);
        }
        f->Release();
    }
    RemoveVideoSourceServices();
    source.vip->pi_VideoReader = nullptr;
}

// Whether the open reader wrappers were in a multi-entry run while a frame was read.
bool g_readInRun = false;
// Stands in for the physical read in the service table. It notes the state at the moment of the
// read and delivers no picture; the engine still returns a frame, as the test asserts.
IZQVideoFrame* ReadNoteRun(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo*, uint32_t, PlayListEntry*,
                           IZQVideoAllocator*)
{
    g_readInRun = IsVideoEngineRunActive();
    return nullptr;
}

TEST_F(SourceFrames, TheReaderWrappersKnowWhileSeveralEntriesAreMixed)
{
    IUnknown* reader = Open("clip.mpg");
    ASSERT_NE(reader, nullptr);
    GetVideoServices().GetVideoFrameFromPhysicalPI = ReadNoteRun;
    VideoFrameInfo request{};
    request.Set(MEDIASUBTYPE_RGB24, SIZE{64, 36}, -1.0, 0);
    // One object needs no run; two on separate tracks at the same position do.
    for (const int objects : {1, 2}) {
        ArrangementBuilder movie(2);
        for (int track = 0; track < objects; ++track)
            movie.Add(track, 0, 1000, MF_VIDEO)->ple_VideoFXFlags[0] = 0; // added: nothing is covered
        // Cleared on each pass, so a value left from the pass before cannot pass for a new
        // observation.
        g_readInRun = false;
        IZQVideoFrame* f = GetVideoFrameFromVIP(movie.vip, 0, &request, 0, nullptr);
        ASSERT_NE(f, nullptr);
        f->Release();
        EXPECT_EQ(g_readInRun, objects > 1) << objects;
        // The run must have ended by the time the request returns, not merely when the next one
        // starts.
        EXPECT_FALSE(IsVideoEngineRunActive());
    }
    GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
}

// Covers the edge cases of the position arithmetic and the error codes for absent objects,
// projects and readers.
TEST_F(SourceFrames, LoopsFoldAndEmptyLoopsAndMissingSourcesAreReported)
{
    ArrangementBuilder arrangement(1);
    PlayListEntry* o = arrangement.Add(0, 0, 100000, MF_PICTURE);
    o->ple_Flags |= PLE_LOOP_INIT;
    o->ple_OrigLoopStart = 100;
    o->ple_OrigLoopEnd = 200;
    int32_t v = 99;
    // The loop runs from 100 to 200. 99 is one sample before its start, and a plain remainder
    // would be negative; folded by the length of 100 it becomes 199.
    DoLoopingForCalcLocalPosition(o, &v, LOCAL_HONOUR_LOOPING);
    EXPECT_EQ(v, 199) << "a position before the loop folds in from its end";
    v = 99;
    DoLoopingForCalcLocalPosition(o, &v, 0);
    EXPECT_EQ(v, 99) << "looping not honoured";
    o->ple_OrigLoopEnd = 100;
    // Start and end are equal, so the length is 0 and there is nothing to divide by; the position
    // becomes 0.
    DoLoopingForCalcLocalPosition(o, &v, LOCAL_HONOUR_LOOPING);
    EXPECT_EQ(v, 0) << "an empty loop";
    EXPECT_EQ(SamplesToMilliSecondsForGetVideoFrame(nullptr, 10), -1);
    EXPECT_EQ(SamplesToMilliSecondsForGetVideoFrame(o, 10), -1) << "no source project";
    IZQVideoFrame* frame = nullptr;
    LONGLONG t = 0;
    EXPECT_EQ(ProjektReader_GetFrameRGB24(arrangement.vip, &t, &frame, 0, __FILE__, __LINE__), E_INVALIDARG);
    EXPECT_EQ(GetVideoFrame(nullptr, &t, &frame, nullptr, 0, 0, __FILE__, __LINE__, -1.0), E_POINTER);
}

// Several wrappers share one reader underneath, so a read in one thread can move that reader while
// another thread still looks at its frame.
TEST_F(SourceFrames, ThreadsSharingOnePooledReaderGetNoTornFrames)
{
    constexpr int kThreads = 4, kReads = 6;
    std::vector<IUnknown*> wrappers;
    // The wrappers are opened before any thread starts, because Open appends to the fixture's list
    // without a lock.
    for (int i = 0; i < kThreads; ++i) {
        IUnknown* r = Open("clip.mpg");
        ASSERT_NE(r, nullptr);
        wrappers.push_back(r);
    }
    // Threads only count; the expectations are checked after the join.
    std::atomic<int> wrong{0}, torn{0}, failed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value, since the loop variable moves on while the thread runs.
        threads.emplace_back([&, i] {
            // Seeded with the thread's index, so each run of the test asks for the same frames.
            std::mt19937 random(i);
            for (int n = 0; n < kReads; ++n) {
                const int expected = int(random() % 50);
                // One millisecond into the frame: frame 13 is asked for at 521.
                LONGLONG t = expected * 40 + 1;
                IZQVideoFrame* frame = nullptr;
                IZQVideoStreamWrapperSafeBuffer* safe = nullptr;
                wrappers[i]->QueryInterface(IID_IZQVideoStreamWrapperSafeBuffer, reinterpret_cast<void**>(&safe));
                // The wrapper's own frame: its bits stay while it is held.
                if (!safe || safe->GetSafeVideoFrame(2, &t, nullptr, &frame, 0, &MEDIASUBTYPE_RGB24, 0, 0) != S_OK) {
                    ++failed;
                    SafeRelease(safe);
                    continue;
                }
                bool uniform = false;
                if (FrameNumberOfGrey(CentreGrey(frame)) != expected)
                    ++wrong;
                // Gives the other threads a chance to move the shared reader on. The second look
                // then finds a frame whose bits were replaced, wholly or in part.
                std::this_thread::yield();
                if (FrameNumberOfGrey(CentreGrey(frame, &uniform)) != expected || !uniform)
                    ++torn;
                frame->Release();
                safe->Release();
            }
        });
    }
    // The threads use the local vectors and counters by reference, so they must end before the
    // counters are read and the function returns.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(GetReaderPool()->CountClassReaders(CLSID_Mpeg2ReaderModule, 2), 1)
        << "outside a run one reader serves the class";
}

} // namespace
