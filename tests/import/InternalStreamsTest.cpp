// The internal AVI and MP4/M2TS streams on the FFmpeg reader: field mode
// (one picture per field at twice the rate), the picture as decoded, and
// the transport-stream flag of camcorder files.
#include "MediaClips.h"

#include "import/MediaFileReader.h"
#include "import/VideoStream.h"
#include "pictures/DibToolkit.h"
#include "listeners/VideoServices.h"
#include "audio/CaptureServices.h"

#include <gtest/gtest.h>

namespace {

// 64x48 (or 64x480) pictures of white even rows and black odd rows,
// counted from the top, stored losslessly.
std::string MakeStripes(const tev::test::TempDir& dir, const char* name, const char* size)
{
    const std::string path = dir / name;
    const std::string source = std::string("color=black:s=") + size +
                               ":r=25:d=0.4,format=gray,geq=lum='if(mod(Y,2),0,255)'";
    EXPECT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-c:v", "rawvideo",
                                     "-pix_fmt", "bgr24", path})
                  .exitCode,
              0);
    return path;
}

struct OpenStream {
    OpenStream(IZQVideoImportPlugIn* (*create)(), const std::string& path, DWORD initFlags,
               const GUID& subtype = MEDIASUBTYPE_RGB24)
    {
        IZQVideoImportPlugIn* reader = create();
        EXPECT_NE(reader, nullptr);
        if (!reader)
            return;
        reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream));
        reader->Release();
        EXPECT_EQ(stream->InitVideoStream(path.c_str(), subtype, initFlags), S_OK);
        EXPECT_EQ(stream->BeginFrameRead(0, 0, 0), S_OK);
    }
    ~OpenStream()
    {
        if (stream)
            stream->Release();
    }
    VideoStreamInfo Info() const
    {
        VideoStreamInfo info{};
        info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
        EXPECT_EQ(stream->GetStreamInfo(&info), S_OK);
        return info;
    }
    // The rows of the picture at the time, top first: 'w' white, 'b' black,
    // '?' anything else.
    std::string Rows(LONGLONG ms, DWORD flags = 0)
    {
        BITMAPINFOHEADER* frame = nullptr;
        if (stream->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &ms, nullptr, &frame, 0, flags) != S_OK || !frame)
            return "none";
        std::string rows;
        for (int y = 0; y < std::min(DibHeight(frame), 8); ++y) {
            const BYTE* p = DibRowAddress(frame, DibBits(frame), y) + 10 * 3;
            rows += p[1] > 240 ? 'w' : p[1] < 15 ? 'b' : '?';
        }
        return rows;
    }
    // The frame number of a clip made by MakeClip shown at the time.
    int FrameNumber(LONGLONG ms, LONGLONG* duration = nullptr)
    {
        BITMAPINFOHEADER* frame = nullptr;
        if (stream->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &ms, duration, &frame, 0, 0) != S_OK || !frame)
            return -1;
        return FrameNumberOfGrey(
            DibRowAddress(frame, DibBits(frame), DibHeight(frame) / 2)[frame->biWidth / 2 * 3 + 1]);
    }
    IZQVideoStream* stream = nullptr;
};

std::string g_pluginFolder;

TEST(InternalStreams, FieldModeGivesOneFieldPerPictureAtTwiceTheRate)
{
    tev::test::TempDir dir;
    const std::string stripes = MakeStripes(dir, "stripes.avi", "64x48");
    const struct {
        DWORD initFlags;
        LONGLONG ms;
        DWORD frameFlags;
        const char* rows;
    } cases[] = {
        {0, 5, 0, "wbwbwbwb"},
        {0x10, 5, 0, "bbbbbbbb"},   // first half of the frame: the second field, doubled
        {0x10, 25, 0, "wwwwwwww"},  // second half: the first field
        {0x210, 5, 0, "wwwwwwww"},  // the first field comes first
        {0x80, 5, 0, "bbbbbbbb"},   // the first field rebuilt from the second
        {0x100, 25, 0, "wwwwwwww"}, // the second field rebuilt from the first
        {0x10, 5, VIDEO_FRAME_AS_DECODED, "wbwbwbwb"},
    };
    for (const auto& c : cases) {
        OpenStream open(&CreateAviDSStream, stripes, c.initFlags);
        ASSERT_NE(open.stream, nullptr);
        EXPECT_EQ(open.Rows(c.ms, c.frameFlags), c.rows) << std::hex << c.initFlags << " at " << std::dec << c.ms;
        EXPECT_DOUBLE_EQ(open.Info().vsi_FramesPerSecond, c.initFlags ? 50.0 : 25.0) << std::hex << c.initFlags;
    }
    // The field of one time does not stay in the picture for the other
    // half of the same frame.
    OpenStream fields(&CreateAviDSStream, stripes, 0x10);
    EXPECT_EQ(fields.Rows(5), "bbbbbbbb");
    EXPECT_EQ(fields.Rows(25), "wwwwwwww");
    EXPECT_EQ(fields.Rows(25, VIDEO_FRAME_AS_DECODED), "wbwbwbwb");
}

TEST(InternalStreams, ClipsOfThePlugInsShowTheirFrameNAsTheProjectsFrameN)
{
    tev::test::TempDir dir;
    const std::string path = MakeClip(dir.Path().string(), ContainerClips().front()); // clip.avi, 25 frames/s
    ASSERT_FALSE(path.empty());
    const double ntsc = 30000.0 / 1001.0;
    {
        OpenStream elsewhere(&CreateAviReaderModule, path, 0);
        EXPECT_EQ(elsewhere.FrameNumber(1002), 25) << "outside the plug-in folder the file's own rate counts";
    }
    g_pluginFolder = dir.Path().string() + "/";
    GetVideoServices().GetVfxPluginFolder = [] { return g_pluginFolder.c_str(); };
    SetLoadFrameRate(ntsc);
    OpenStream open(&CreateAviReaderModule, path, 0);
    for (const int n : {0, 12, 30, 49}) {
        const LONGLONG ms = LONGLONG(n * 1000 / ntsc + 0.5) + 1;
        LONGLONG duration = 0;
        EXPECT_EQ(open.FrameNumber(ms, &duration), n) << "project frame " << n << " at " << ms << " ms";
        EXPECT_EQ(duration, 33);
    }
    EXPECT_DOUBLE_EQ(open.Info().vsi_FramesPerSecond, ntsc);
    LONGLONG end = 0;
    ASSERT_EQ(open.stream->GetStreamTime(2, ZQ_TIME_FORMAT_MILLISECONDS, &end), S_OK);
    EXPECT_NEAR(double(end), 2000 * 25 / ntsc, 1.0) << "50 frames at the project's rate";
    SetLoadFrameRate(-1);
    GetVideoServices().GetVfxPluginFolder = nullptr;
    GetVideoServices().HasVfxPluginsFolder = nullptr;
    GetCaptureServices().GetCaptureWriter = nullptr;
}

TEST(InternalStreams, TheAviStreamKeepsFieldModeToTallPictures)
{
    tev::test::TempDir dir;
    OpenStream small(&CreateAviStreamReader, MakeStripes(dir, "small.avi", "64x48"), 0x10);
    EXPECT_EQ(small.Rows(5), "wbwbwbwb");
    EXPECT_DOUBLE_EQ(small.Info().vsi_FramesPerSecond, 25.0);
    OpenStream tall(&CreateAviStreamReader, MakeStripes(dir, "tall.avi", "64x480"), 0x10);
    EXPECT_EQ(tall.Rows(5), "bbbbbbbb");
    EXPECT_DOUBLE_EQ(tall.Info().vsi_FramesPerSecond, 50.0);
}

// Asked for YUY2 the DirectShow stream decodes YUY2 (top row first) and
// hands out RGB24 made from it, or the YUY2 picture when asked as decoded.
TEST(InternalStreams, TheDirectShowStreamDecodesYuy2AndHandsOutRgb24MadeFromIt)
{
    tev::test::TempDir dir;
    const std::string stripes = MakeStripes(dir, "stripes.avi", "64x48");
    OpenStream open(&CreateAviDSStream, stripes, 0, MEDIASUBTYPE_YUY2);
    ASSERT_NE(open.stream, nullptr);
    EXPECT_EQ(open.Rows(5), "wbwbwbwb");
    LONGLONG ms = 5;
    BITMAPINFOHEADER* frame = nullptr;
    ASSERT_EQ(open.stream->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &ms, nullptr, &frame, 0, 0), S_OK);
    EXPECT_EQ(frame->biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(frame->biBitCount, 24);
    ASSERT_EQ(open.stream->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &ms, nullptr, &frame, 0, VIDEO_FRAME_AS_DECODED),
              S_OK);
    ASSERT_EQ(frame->biCompression, FOURCC_YUY2);
    EXPECT_EQ(frame->biBitCount, 16);
    const BYTE* rows = reinterpret_cast<const BYTE*>(frame) + frame->biSize;
    EXPECT_GT(rows[20], 230) << "the top row is white";
    EXPECT_LT(rows[128 + 20], 30) << "the second one black";
    // The same frame asked again in another layout is decoded into that one.
    IZQColorFormatSupport* color = nullptr;
    open.stream->QueryInterface(IID_IZQColorFormatSupport, reinterpret_cast<void**>(&color));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->SetColorFormat(MEDIASUBTYPE_RGB32, 0, 0), S_OK);
    color->Release();
    ASSERT_EQ(open.stream->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &ms, nullptr, &frame, 0, VIDEO_FRAME_AS_DECODED),
              S_OK);
    EXPECT_EQ(frame->biBitCount, 32);
    OpenStream fields(&CreateAviDSStream, stripes, 0x10, MEDIASUBTYPE_YUY2);
    EXPECT_EQ(fields.Rows(5), "bbbbbbbb") << "the field filter on the RGB24 picture";
    EXPECT_EQ(fields.Rows(25), "wwwwwwww");
}

// The MP4 family and camcorder files are the DirectShow stream's by their
// name; other files must open. The internal AVI stream always opens them.
TEST(InternalStreams, TheDirectShowStreamTakesMp4AndCamcorderFilesByName)
{
    for (IZQVideoImportPlugIn* (*create)() : {&CreateAviDSStream, &CreateAviStreamReader}) {
        IZQVideoImportPlugIn* reader = create();
        ASSERT_NE(reader, nullptr);
        IZQVideoStream* stream = nullptr;
        reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream));
        reader->Release();
        ASSERT_NE(stream, nullptr);
        const bool byName = create == &CreateAviDSStream;
        for (const char* name : {"/no/such/clip.mp4", "/no/such/CLIP.MTS", "/no/such/clip.3g2"})
            EXPECT_EQ(stream->CheckFile(name, nullptr, nullptr), byName ? S_OK : S_FALSE) << name;
        EXPECT_EQ(stream->CheckFile("/no/such/clip.avi", nullptr, nullptr), S_FALSE);
        if (byName) {
            EXPECT_EQ(stream->CheckFile(nullptr, nullptr, nullptr), E_FAIL);
        }
        stream->Release();
    }
}

TEST(InternalStreams, CamcorderTransportStreamsAreFlagged)
{
    tev::test::TempDir dir;
    for (const MediaClip& clip : ContainerClips()) {
        const std::string name = clip.name;
        if (name != "clip.mts" && name != "clip.mp4")
            continue;
        const std::string path = MakeClip(dir.Path().string(), clip);
        OpenStream open(&CreateAviDSStream, path, 0);
        ASSERT_NE(open.stream, nullptr);
        EXPECT_EQ((open.Info().vsi_SourceFlags & VSI_FLAG_TRANSPORT_STREAM) != 0, name == "clip.mts") << name;
        // Times count from the first picture, whatever time stamp the file
        // starts at (a transport stream's first one lies past a second).
        LONGLONG start = -1, end = -1;
        ASSERT_EQ(open.stream->GetStreamTime(1, ZQ_TIME_FORMAT_MILLISECONDS, &start), S_OK);
        ASSERT_EQ(open.stream->GetStreamTime(2, ZQ_TIME_FORMAT_MILLISECONDS, &end), S_OK);
        EXPECT_EQ(start, 0) << name;
        EXPECT_NEAR(double(end), 2000.0, 40.0) << name;
        EXPECT_EQ(open.FrameNumber(0), 0) << name;
        EXPECT_EQ(open.FrameNumber(1999), 49) << name;
    }
}

// The field order a file states is reported; where it states none the
// decoder's marks on the first picture tell it (DV is bottom field first).
TEST(InternalStreams, TheFieldOrderIsTheFilesOrElseTheDecodedPicturesOne)
{
    tev::test::TempDir dir;
    const struct {
        const char* name;
        std::vector<std::string> codec;
        const char* size;
        IZQVideoImportPlugIn* (*create)();
        DWORD interlace;
    } rows[] = {
        {"top.mov", {"-c:v", "mjpeg", "-field_order", "tt"}, "64x48", &CreateQtmReaderModule, 1},
        {"bottom.mov", {"-c:v", "mjpeg", "-field_order", "bb"}, "64x48", &CreateQtmReaderModule, 2},
        {"frames.mov", {"-c:v", "mjpeg"}, "64x48", &CreateQtmReaderModule, 0},
        {"unstated.avi", {"-c:v", "mpeg4"}, "64x48", &CreateAviReaderModule, 0},
        {"camera.dv", {"-c:v", "dvvideo", "-f", "dv"}, "720x576", &CreateAviReaderModule, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir / row.name;
        std::vector<std::string> argv{"ffmpeg", "-v",    "error", "-y",
                                      "-f",     "lavfi", "-i",    std::string("color=black:r=25:d=0.2:s=") + row.size};
        argv.insert(argv.end(), row.codec.begin(), row.codec.end());
        argv.push_back(path);
        ASSERT_EQ(tev::test::RunCommand(argv).exitCode, 0);
        OpenStream open(row.create, path, 0);
        ASSERT_NE(open.stream, nullptr);
        const VideoStreamInfo info = open.Info();
        EXPECT_TRUE(info.vsi_Mask & VSI_MASK_INTERLACE);
        EXPECT_EQ(info.vsi_Interlace, row.interlace);
    }
}

} // namespace
