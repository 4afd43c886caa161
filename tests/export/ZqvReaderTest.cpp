// ZQV files written by the program's writer and read back through its reader:
// frames, fields, colour formats, sound, a repaired file and a file read
// while it is being written.
#include "export/ZqvExport.h"

#include "PackedPictures.h"
#include "TestSupport.h"
#include "core/DebugFlags.h"
#include "import/MemJpeg.h"
#include "import/Riff64.h"
#include "import/VideoStream.h"
#include "import/ZQVReader.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrameInfo.h"
#include "pictures/VideoStreamFrameConverter.h"
#include "platform/mmio/Files.h"
#include "platform/win32/Errors.h"
#include "audio/CaptureServices.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

// The mean colour of picture rows [first, last) of a 24-bit or YUY2 frame.
Rgb MeanColour(const BITMAPINFOHEADER* dib, int first = 0, int last = -1)
{
    // A negative last means the bottom of the picture. Rows are counted as DibRowAddress counts
    // them for the header in use, and the range must hold at least one row because the sum is
    // divided by the pixel count.
    const int h = DibHeight(dib), w = dib->biWidth;
    last = last < 0 ? h : last;
    std::vector<BYTE> rgb;
    const BYTE* bits = DibBits(dib);
    BITMAPINFOHEADER rgbHeader = *dib;
    // YUY2 is first turned into a 24-bit picture of its own, with a matching header, so the
    // summing below deals with one pixel layout only.
    if (dib->biCompression == FOURCC_YUY2) {
        InitDibHeader(&rgbHeader, w, h, 24);
        rgb.resize(size_t(DibRowBytes(w, 24)) * size_t(h));
        // The output starts at the last row in memory and steps backwards, which gives the
        // bottom-up order that a positive height stands for. The width goes in as pixel pairs, and
        // the last argument is the padding after each source row's w * 2 bytes.
        ConvertYUY2ToRGB24(rgb.data() + size_t(h - 1) * size_t(DibRowBytes(w, 24)), bits, w / 2, h, -DibRowBytes(w, 24),
                           DibRowBytes(w, 16) - w * 2);
        bits = rgb.data();
    }
    double sum[3] = {};
    for (int y = first; y < last; ++y) {
        const BYTE* row = DibRowAddress(&rgbHeader, bits, y);
        // 24-bit pixels lie in memory as blue, green, red, so index 2 - c puts red in channel 0
        // and blue in channel 2.
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += row[x * 3 + 2 - c];
    }
    const double n = double(w) * (last - first);
    return {int(sum[0] / n + 0.5), int(sum[1] / n + 0.5), int(sum[2] / n + 0.5)};
}

// Colours are compared with a tolerance because the pictures have been through JPEG, which does
// not keep exact values.
void ExpectColour(const Rgb& got, const Rgb& want, const char* what, int tolerance = 8)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], tolerance) << what << " channel " << c;
}

// The reference that QueryInterface adds passes to the caller, who must release it. A failed query
// is reported but does not stop the test, and part then holds whatever the call left in it.
template <class T>
T* Query(IUnknown* object, REFIID iid)
{
    T* part = nullptr;
    EXPECT_EQ(object->QueryInterface(iid, reinterpret_cast<void**>(&part)), S_OK);
    return part;
}

// One reader with its three parts.
struct Reader {
    // Members are initialised in the order they are declared, so plugIn has to stay ahead of the
    // three parts that are queried from it.
    IZQVideoImportPlugIn* plugIn = CreateZqvReader();
    IZQVideoStream* video = Query<IZQVideoStream>(plugIn, IID_IZQVideoStream);
    IZQBasicAudioReader* audio = Query<IZQBasicAudioReader>(plugIn, IID_IZQBasicAudioReader);
    IZQColorFormatSupport* colours = Query<IZQColorFormatSupport>(plugIn, IID_IZQColorFormatSupport);
    // The parts go first, then the plug-in. Its last Release must return 0, so a reference that
    // the reader or a test keeps by mistake fails every test that uses this struct.
    ~Reader()
    {
        colours->Release();
        audio->Release();
        video->Release();
        EXPECT_EQ(plugIn->Release(), 0u);
    }
    // The time is taken by value, so the address handed to the reader is that of a local copy. The
    // picture stays the reader's: no test frees it, and each uses it before asking for the next
    // one.
    const BITMAPINFOHEADER* FrameAt(LONGLONG ms)
    {
        BITMAPINFOHEADER* frame = nullptr;
        EXPECT_EQ(video->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &ms, nullptr, &frame, 0, 0), S_OK) << ms;
        return frame;
    }
    // Starts at -1, which no test expects, so a call that leaves the value untouched cannot pass
    // for a real end time.
    LONGLONG End()
    {
        LONGLONG end = -1;
        EXPECT_EQ(video->GetStreamTime(2, ZQ_TIME_FORMAT_MILLISECONDS, &end), S_OK);
        return end;
    }
};

class ZqvReader : public ::testing::Test {
protected:
    tev::test::TempDir dir;
    CJpegVideoExport* writer = new CJpegVideoExport;
    // TearDown runs before the fixture's members are destroyed, so the writer is released while
    // its temporary directory still exists.
    void TearDown() override { writer->Release(); }

    // Interlace 0 is used here for whole frames and 2 for field files. The ASSERT in this helper,
    // like the one in Write, only leaves the helper: the calling test carries on after a failure.
    void Configure(int w, int h, int interlace, int audioMode)
    {
        ZqvSettings s = DefaultZqvSettings();
        s.width = w;
        s.height = h;
        s.interlaceMode = interlace;
        s.audioMode = audioMode;
        s.nSamplesPerSec = 48000;
        s.aspectRatio = 1.5;
        ASSERT_EQ(writer->SetStatus(&s, sizeof s, 0), S_OK);
    }
    void Write(int64_t ms, const std::vector<BYTE>& picture)
    {
        ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_MILLISECONDS, ms, Header(picture), nullptr, 0), S_OK) << ms;
    }
};

// Stereo 16-bit samples that tell their own index.
std::vector<int16_t> Samples(int64_t first, int frames)
{
    // Left holds the index and right its negative, so index 1000 gives 1000 and -1000, and swapped
    // channels or a shifted position show up at once. The modulo keeps values within 16 bits.
    std::vector<int16_t> s(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        s[size_t(i) * 2] = int16_t((first + i) % 30000);
        s[size_t(i) * 2 + 1] = int16_t(-((first + i) % 30000));
    }
    return s;
}

} // namespace

TEST_F(ZqvReader, FramesDroppedFramesAndSoundReadBackAsWritten)
{
    Configure(64, 48, 0, 0);
    const std::string path = dir / "clip.zqv";
    const std::vector<Rgb> colours{kRed, kGreen, kBlue, kWhite, kGrey};
    ASSERT_EQ(writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), S_OK);
    const int64_t times[] = {0, 40, 80, 200, 240}; // two periods missed before 200 ms
    for (size_t i = 0; i < colours.size(); ++i) {
        Write(times[i], Picture(64, 48, colours[i], colours[i]));
        // 1920 samples at 48000 per second last 40 ms, one frame period. The sound runs on without
        // the gap that the picture times have, so it ends up 200 ms long while the video is 280 ms
        // long.
        const std::vector<int16_t> sound = Samples(int64_t(i) * 1920, 1920);
        ASSERT_EQ(writer->WriteAudioBuffer(TIME_FORMAT_SAMPLES, int64_t(i) * 1920, sound.data(), 1920, nullptr, 0),
                  S_OK);
    }
    ASSERT_EQ(writer->CloseWriter(), S_OK);

    Reader r;
    DWORD reserved = 1, code = 1;
    EXPECT_EQ(r.video->CheckFile(path.c_str(), &reserved, &code), S_OK);
    EXPECT_EQ(r.video->CheckFile((dir / "missing.zqv").c_str(), &reserved, &code), E_FAIL);
    ASSERT_EQ(r.video->InitVideoStream(path.c_str(), MEDIASUBTYPE_RGB24, 0), S_OK);
    // The zeroed record has a size of 0, which must be refused. Callers have to set vsi_Size
    // before GetStreamInfo fills anything in.
    VideoStreamInfo info{};
    EXPECT_EQ(r.video->GetStreamInfo(&info), E_INVALIDARG) << "the record's size is checked";
    info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    ASSERT_EQ(r.video->GetStreamInfo(&info), S_OK);
    EXPECT_EQ(info.vsi_Kind, VSI_KIND_ZQV);
    EXPECT_EQ(info.vsi_Mask, 0x61Fu);
    EXPECT_EQ(info.vsi_Frame[2], 64);
    EXPECT_EQ(info.vsi_Frame[3], 48);
    EXPECT_DOUBLE_EQ(info.vsi_FramesPerSecond, 25.0);
    EXPECT_DOUBLE_EQ(info.vsi_AspectRatio, 1.5);
    EXPECT_EQ(info.vsi_Interlace, 0u);
    EXPECT_EQ(info.vsi_SourceFlags, 0u);
    // The last frame starts at 240 ms and lasts one period, so the end is 280 ms. The two missed
    // periods at 120 and 160 ms count as well, which makes seven periods from five pictures.
    EXPECT_EQ(r.End(), 7 * 40);

    BITMAPINFOHEADER* none = nullptr;
    LONGLONG at = 0;
    EXPECT_EQ(r.video->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &at, nullptr, &none, 0, 0), HRESULT(OLE_E_ADVF))
        << "frames need BeginFrameRead";
    ASSERT_EQ(r.video->BeginFrameRead(0, 0, 0), S_OK);
    EXPECT_EQ(r.video->GetVideoFrame(1, &at, nullptr, &none, 0, 0), ZQ_E_TIME_FORMAT);
    // With 40 ms periods, 39 falls in period 0 and 40 in period 1. 130 falls in period 3, which
    // was never written, so the blue picture from 80 ms is given again. 280 would be period 7, one
    // past the last, and is accepted only as the exact end.
    const struct {
        LONGLONG ms;
        Rgb colour;
        const char* what;
    } frames[] = {{0, kRed, "first"},
                  {39, kRed, "within the first period"},
                  {40, kGreen, "second"},
                  {130, kBlue, "a dropped frame repeats the one before it"},
                  {200, kWhite, "after the gap"},
                  {280, kGrey, "the exact end time gives the last frame"}};
    for (const auto& f : frames) {
        const BITMAPINFOHEADER* frame = r.FrameAt(f.ms);
        ASSERT_NE(frame, nullptr) << f.what;
        EXPECT_EQ(frame->biCompression, DWORD(BI_RGB));
        EXPECT_EQ(frame->biWidth, 64);
        ExpectColour(MeanColour(frame), f.colour, f.what);
    }
    // Well past the end at 280 ms, so the request fails instead of repeating the last picture.
    at = 400;
    EXPECT_EQ(r.video->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &at, nullptr, &none, 0, 0), E_FAIL);
    EXPECT_EQ(r.video->EndFrameRead(), S_OK);

    ASSERT_EQ(r.audio->InitAudioStream(path.c_str(), nullptr, 0, nullptr), S_OK);
    AudioStreamInfo sound{};
    ASSERT_EQ(r.audio->GetAudioInfo(&sound, 0), S_OK);
    EXPECT_EQ(sound.asi_Length, 5 * 1920);
    EXPECT_EQ(sound.asi_Format.nSamplesPerSec, 48000u);
    EXPECT_EQ(sound.asi_Format.nChannels, 2u);
    EXPECT_EQ(sound.asi_StateFlags, 0u);
    ASSERT_EQ(r.audio->BeginAudioRead(0, 0), S_OK);
    // Across three audio frames, then across the end of the material.
    std::vector<int16_t> got(4000 * 2);
    DWORD result = 0;
    // The position counts stereo samples but the size counts bytes: 8000 values are 16000 bytes,
    // or 4000 stereo samples. They run from 1000 to 4999, and the audio frames meet at 1920 and
    // 3840.
    EXPECT_EQ(r.audio->GetAudioBuffer(1000, got.data(), DWORD(got.size() * 2), &result), S_OK);
    EXPECT_EQ(got, Samples(1000, 4000));
    // Filled with 7 beforehand, so zeros after the end can only come from the reader. The read
    // starts 100 samples before the end at 9600 and asks for 400, which leaves 300 to pad. The
    // result 1 tells a short read from a full one.
    std::vector<int16_t> tail(400 * 2, 7);
    EXPECT_EQ(r.audio->GetAudioBuffer(5 * 1920 - 100, tail.data(), DWORD(tail.size() * 2), &result), 1);
    std::vector<int16_t> expected = Samples(5 * 1920 - 100, 100);
    expected.resize(tail.size(), 0);
    EXPECT_EQ(tail, expected) << "padded with zeros beyond the end";
    // Unlike the video side, which accepts its exact end time, a sound read that starts at the end
    // is refused.
    EXPECT_EQ(r.audio->GetAudioBuffer(5 * 1920, tail.data(), DWORD(tail.size() * 2), &result), E_INVALIDARG);
    r.audio->EndAudioRead();
    r.audio->ExitAudioStream();
    r.video->ExitVideoStream();
}

TEST_F(ZqvReader, ColourFormatsFollowTheRequestMadeAfterBeginFrameRead)
{
    Configure(64, 48, 0, 1);
    const std::string path = dir / "colours.zqv";
    ASSERT_EQ(writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), S_OK);
    Write(0, Picture(64, 48, kGreen, kGreen));
    ASSERT_EQ(writer->CloseWriter(), S_OK);

    Reader r;
    ASSERT_EQ(r.video->InitVideoStream(path.c_str(), MEDIASUBTYPE_RGB24, 0), S_OK);
    ASSERT_EQ(r.audio->BeginAudioRead(0, 0), S_OK) << "reads the frame table";
    EXPECT_EQ(r.colours->SetColorFormat(MEDIASUBTYPE_YUY2, -1, COLOR_FORMAT_SELECT), S_OK);
    ASSERT_EQ(r.video->BeginFrameRead(0, 0, 0), S_OK);
    EXPECT_EQ(r.FrameAt(0)->biCompression, DWORD(BI_RGB)) << "BeginFrameRead resets the request";
    // The refusal is 1, which is S_FALSE and passes SUCCEEDED, so callers have to compare with
    // S_OK to notice it.
    EXPECT_EQ(r.colours->SetColorFormat(MEDIASUBTYPE_RGB32, -1, COLOR_FORMAT_SELECT), 1) << "not offered";

    // The pitch is counted in pixels: 80 makes biWidth 80, although a 64-pixel YUY2 row already
    // takes 128 bytes. -1 leaves the width alone.
    const struct {
        GUID subtype;
        LONG pitch;
        DWORD compression;
        LONG width;
        const char* what;
    } cases[] = {
        {MEDIASUBTYPE_YV12, -1, FOURCC_YV12, 64, "4:2:0 straight from the codec"},
        {MEDIASUBTYPE_YUY2, -1, FOURCC_YUY2, 64, "4:2:0 decoded and converted"},
        {MEDIASUBTYPE_YUY2, 80, FOURCC_YUY2, 80, "a wider pitch widens the rows"},
        {MEDIASUBTYPE_YUY2, 32, BI_RGB, 64, "a pitch below the width forces RGB"},
        {MEDIASUBTYPE_RGB24, -1, BI_RGB, 64, "RGB"},
    };
    // Each round asks for the same time again, so a new request must take effect on a frame
    // already delivered, without another BeginFrameRead.
    for (const auto& c : cases) {
        ASSERT_EQ(r.colours->SetColorFormat(c.subtype, c.pitch, COLOR_FORMAT_SELECT_PITCH), S_OK) << c.what;
        const BITMAPINFOHEADER* frame = r.FrameAt(0);
        ASSERT_NE(frame, nullptr) << c.what;
        EXPECT_EQ(frame->biCompression, c.compression) << c.what;
        EXPECT_EQ(frame->biWidth, c.width) << c.what;
        // A YV12 picture starts with its luma plane, so the first byte can be checked directly.
        // For the colour 40, 200, 60 the formula gives about 133, while full-range luma is about
        // 136, hence the tolerance of 6. The widened picture gets no colour check, since its extra
        // columns would enter the mean.
        if (c.compression == FOURCC_YV12) {
            EXPECT_NEAR(DibBits(frame)[0], 0.257 * 40 + 0.504 * 200 + 0.098 * 60 + 16, 6) << "luma";
        } else if (c.width == 64) {
            // The JPEG's full-range YCbCr passes through as YUY2, which
            // the picture code reads as studio range.
            ExpectColour(MeanColour(frame), kGreen, c.what, c.compression == FOURCC_YUY2 ? 20 : 8);
        }
    }
    // The last case left RGB24 selected, so a query that changed the format would show up as YV12
    // in the next frame.
    EXPECT_EQ(r.colours->SetColorFormat(MEDIASUBTYPE_YV12, -1, COLOR_FORMAT_QUERY), S_OK);
    EXPECT_EQ(r.FrameAt(0)->biCompression, DWORD(BI_RGB)) << "mode 4 only asks";
    r.video->EndFrameRead();
    r.video->ExitVideoStream();
}

TEST_F(ZqvReader, FieldFilesAreWovenOrGiveOneFieldByTime)
{
    Configure(48, 32, 2, 1); // top field first: field A on the even rows
    const std::string path = dir / "fields.zqv";
    ASSERT_EQ(writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), S_OK);
    // The first colour fills the even rows and the second the odd ones, so field A is red and
    // field B is blue in both frames.
    Write(0, Picture(48, 32, kRed, kBlue));
    Write(40, Picture(48, 32, kRed, kBlue));
    ASSERT_EQ(writer->CloseWriter(), S_OK);

    // Each 40 ms period splits into two fields of 20 ms. 5 lies in the first half and 25 in the
    // second, and 60 is 20 ms into the second frame, so it gives field B. Half-field pictures have
    // 16 rows, while line doubling brings one field back to 32.
    const struct {
        DWORD initFlags;
        LONGLONG ms;
        int height;
        Rgb row0, row1;
        const char* what;
    } cases[] = {
        {0, 0, 32, kRed, kBlue, "woven"},
        {ZQV_INIT_HALF_FIELD, 5, 16, kRed, kRed, "first half of the period: field A alone"},
        {ZQV_INIT_HALF_FIELD, 25, 16, kBlue, kBlue, "second half: field B"},
        {ZQV_INIT_LINE_DOUBLE, 60, 32, kBlue, kBlue, "field B line-doubled"},
        {ZQV_INIT_FIELD_A_FIXED | ZQV_INIT_HALF_FIELD, 25, 16, kRed, kRed, "field A whatever the time"},
        {ZQV_INTERLACE_A_ODD, 0, 32, kBlue, kRed, "the order overridden"},
    };
    for (const auto& c : cases) {
        // The field flags are given to InitVideoStream, so each case opens the file with a new
        // reader.
        Reader r;
        ASSERT_EQ(r.video->InitVideoStream(path.c_str(), MEDIASUBTYPE_RGB24, c.initFlags), S_OK) << c.what;
        VideoStreamInfo info{};
        info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
        ASSERT_EQ(r.video->GetStreamInfo(&info), S_OK);
        EXPECT_DOUBLE_EQ(info.vsi_FramesPerSecond, 50.0) << "fields count as pictures";
        EXPECT_EQ(info.vsi_Interlace, (c.initFlags & ZQV_INTERLACE_A_ODD) ? 2u : 1u);
        ASSERT_EQ(r.video->BeginFrameRead(0, 0, 0), S_OK);
        const BITMAPINFOHEADER* frame = r.FrameAt(c.ms);
        ASSERT_NE(frame, nullptr) << c.what;
        EXPECT_EQ(DibHeight(frame), c.height) << c.what;
        // The rows away from the JPEG's chroma bleeding at the edges.
        ExpectColour(MeanColour(frame, 4, 5), c.row0, c.what);
        // Rows 4 and 5 are neighbours from different fields in a woven picture, so they differ
        // there. In a single-field picture both come from the same field and must match.
        ExpectColour(MeanColour(frame, 5, 6), c.row1, c.what);
        r.video->EndFrameRead();
        r.video->ExitVideoStream();
    }
}

TEST_F(ZqvReader, AnInterruptedFileGetsItsTableRebuiltAndItsHeaderCorrected)
{
    Configure(32, 32, 0, 1);
    const std::string path = dir / "cut.zqv";
    ASSERT_EQ(writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), S_OK);
    // Frames alternate red, blue, red, blue. Once the fourth is lost, the last one left is red,
    // which tells it apart from the lost one.
    for (int i = 0; i < 4; ++i)
        Write(i * 40, Picture(32, 32, i % 2 ? kBlue : kRed, i % 2 ? kBlue : kRed));
    ASSERT_EQ(writer->CloseWriter(), S_OK);
    // Cut inside the fourth frame chunk: the table and the frame are gone,
    // the header still counts four frames.
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    R64ListDesc* root = R64FindRiff(file, "ZQJVID64");
    R64ListDesc* frames = R64FindList64(file, root, "ZQJVFL64");
    ASSERT_NE(frames, nullptr);
    R64ListDesc chunk{};
    int64_t fourth = 0;
    // Each pass enters the next chunk, notes where it starts and leaves it again, so that the
    // following Descend finds its successor. No sound was written, so the fourth chunk is the
    // fourth picture.
    for (int i = 0; i < 4 && R64Descend(file, &chunk, frames); ++i) {
        fourth = chunk.offset;
        R64Ascend(file, &chunk);
    }
    // SetEndOfFile cuts at the current file position, so the seek has to come first. Keeping 30
    // bytes leaves a chunk that has begun but is incomplete.
    R64Seek(file, fourth + 30, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    delete frames;
    delete root;

    // Until BeginFrameRead the first pass still sees the header's four frames, 160 ms. Afterwards
    // three remain, 120 ms. The second pass opens the repaired file again and must come to the
    // same end.
    for (int pass = 0; pass < 2; ++pass) {
        Reader r;
        ASSERT_EQ(r.video->InitVideoStream(path.c_str(), MEDIASUBTYPE_RGB24, 0), S_OK);
        if (pass == 0) {
            EXPECT_EQ(r.End(), 160) << "the old header";
        }
        ASSERT_EQ(r.video->BeginFrameRead(0, 0, 0), S_OK);
        EXPECT_EQ(r.End(), 120) << "pass " << pass;
        // 119 is the last millisecond of the third frame, which covers 80 to 119 ms.
        ExpectColour(MeanColour(r.FrameAt(119)), kRed, "the last whole frame");
        r.video->EndFrameRead();
        r.video->ExitVideoStream();
    }
}

TEST_F(ZqvReader, HandMadeVersion0FilesWithScrambledFramesAndShortHeaders)
{
    // A version-0 file: the short header only, then a wave format, the
    // scramble record, and frames without a table.
    for (uint32_t word : {0u, 0x5AA5C33Cu}) {
        const std::string path = dir / ("v0_" + std::to_string(word) + ".zqv");
        const std::vector<BYTE> picture = Picture(32, 16, kGreen, kGreen);
        MemJpegCodec* codec = nullptr;
        ASSERT_TRUE(CreateJpegCodec(&codec));
        void* jpeg = nullptr;
        int size = 0;
        ASSERT_TRUE(CopyDibToJpegBuff(codec, &jpeg, &size, Header(picture), DibBits(Header(picture)), 90));
        std::vector<BYTE> payload(static_cast<BYTE*>(jpeg), static_cast<BYTE*>(jpeg) + size);
        DeleteJpegCodec(&codec);
        // Each whole group of four bytes is XORed with the word, lowest byte first: for
        // 0x5AA5C33C, byte 0 gets 0x3C and byte 3 gets 0x5A. One to three bytes left over at the
        // end stay as they are. The word 0 changes nothing and covers the plain case.
        for (size_t i = 0; i + 4 <= payload.size(); i += 4)
            for (int b = 0; b < 4; ++b)
                payload[i + size_t(b)] ^= BYTE(word >> (8 * b));

        HANDLE f = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // Writes one complete chunk at the current position of the file, so the order of the calls
        // below is the order in the file. An ASSERT in here leaves only the lambda.
        auto chunk = [&](const char* id, const void* data, size_t n) {
            R64ChunkDesc* c = nullptr;
            DWORD done = 0;
            ASSERT_TRUE(R64CreateChunk(f, &c, id));
            WriteFile(f, data, DWORD(n), &done, nullptr);
            ASSERT_TRUE(R64CloseChunk(f, c));
            R64FreeDesc(&c);
        };
        R64ListDesc* root = nullptr;
        ASSERT_TRUE(R64CreateList(f, &root, "ZQRIFF64", "ZQJVID64"));
        ZqvHeader h{};
        h.jpgvh_ulVersion = 0;
        h.jpgvh_ui64NumVideoFrames = 1;
        h.jpgvh_ulMaxVideoFrameSizeV0 = uint32_t(payload.size());
        h.jpgvh_dFrameRate = 10;
        h.jpgvh_ulWidth = 32;
        h.jpgvh_ulHeight = 16;
        // Only the first ZQV_HEADER_V0_SIZE bytes go out, so the fields of the structure beyond
        // them never reach the file.
        chunk("ZQJVHD64", &h, ZQV_HEADER_V0_SIZE);
        const WAVEFORMATEX mono{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
        chunk("ZQWFMT64", &mono, WAVEFORMATEX_BYTES);
        // The word sits at byte 16 of the 24-byte record, and the rest stays zero.
        BYTE scramble[24] = {};
        std::memcpy(scramble + 16, &word, 4);
        chunk("ZQRVPI64", scramble, sizeof scramble);
        ASSERT_TRUE(R64CloseList(f, root));
        R64ListDesc* list = nullptr;
        ASSERT_TRUE(R64CreateList(f, &list, "ZQLIST64", "ZQJVFL64"));
        chunk("ZQJVVF64", payload.data(), payload.size());
        // A 16-byte head, then 800 mono samples of two bytes. At 8000 per second that is 100 ms,
        // exactly one picture period at 10 frames per second.
        std::vector<BYTE> audio(16 + 2 * 800);
        const ZqvAudioHead head{16, 0, 800};
        std::memcpy(audio.data(), &head, sizeof head);
        // Every sound byte holds the low eight bits of its own offset in the chunk, so a value
        // read back tells where it came from.
        for (size_t i = 16; i < audio.size(); ++i)
            audio[i] = BYTE(i);
        chunk("ZQJVAF64", audio.data(), audio.size());
        ASSERT_TRUE(R64CloseList(f, list));
        ASSERT_TRUE(R64CloseList(f, root));
        R64FreeDesc(&list);
        R64FreeDesc(&root);
        CloseHandle(f);

        Reader r;
        ASSERT_EQ(r.video->InitVideoStream(path.c_str(), MEDIASUBTYPE_RGB24, 0), S_OK) << word;
        ASSERT_EQ(r.video->BeginFrameRead(0, 0, 0), S_OK);
        ExpectColour(MeanColour(r.FrameAt(0)), kGreen, "descrambled");
        // 50 ms lies in the same 100 ms frame as 0. XORing a second time would bring the scrambled
        // bytes back, so with the non-zero word this fails if the buffered data is processed
        // again.
        ExpectColour(MeanColour(r.FrameAt(50)), kGreen, "the buffered frame is not descrambled twice");
        ASSERT_EQ(r.audio->InitAudioStream(path.c_str(), nullptr, 0, nullptr), S_OK);
        AudioStreamInfo sound{};
        ASSERT_EQ(r.audio->GetAudioInfo(&sound, 0), S_OK) << "a wave format marks a short header's file as audio";
        EXPECT_EQ(sound.asi_Length, 800);
        EXPECT_EQ(sound.asi_Format.nSamplesPerSec, 8000u);
        BYTE samples[16] = {};
        DWORD result = 0;
        // BeginFrameRead is the only begin call made here, and sound can be read after it. Sample
        // 10 starts 20 bytes behind the 16-byte head, at offset 36, which is the value expected
        // below.
        ASSERT_EQ(r.audio->GetAudioBuffer(10, samples, sizeof samples, &result), S_OK);
        EXPECT_EQ(samples[0], BYTE(16 + 20));
        r.audio->ExitAudioStream();
        r.video->EndFrameRead();
        r.video->ExitVideoStream();
    }
}

namespace {
// Lets the lambda below reach the fixture's writer without a capture. It holds no reference of its
// own, so it is valid only while the fixture keeps the writer alive.
IUnknown* g_captureWriter = nullptr;
}

TEST_F(ZqvReader, AFileBeingCapturedIsReadThroughTheWritersTableAsItGrows)
{
    Configure(32, 32, 0, 0);
    const std::string path = dir / "capture.zqv";
    ASSERT_EQ(writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), S_OK);
    g_captureWriter = static_cast<IZQVideoExport*>(writer);
    // Must be in place before the reader opens the file. Each call adds a reference for whoever
    // asked, who then has to release it.
    GetCaptureServices().GetCaptureWriter = [] {
        g_captureWriter->AddRef();
        return g_captureWriter;
    };
    const std::vector<BYTE> red = Picture(32, 32, kRed, kRed), blue = Picture(32, 32, kBlue, kBlue);
    Write(0, red);
    {
        // The inner block destroys the reader, with any reference it took to the writer, before
        // the service is withdrawn and the writer closed.
        Reader r;
        ASSERT_EQ(r.video->InitVideoStream(path.c_str(), MEDIASUBTYPE_RGB24, 0), S_OK);
        VideoStreamInfo info{};
        info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
        ASSERT_EQ(r.video->GetStreamInfo(&info), S_OK);
        EXPECT_EQ(info.vsi_SourceFlags, 0x2000u) << "still being written";
        ASSERT_EQ(r.video->BeginFrameRead(0, 0, 0), S_OK);
        EXPECT_EQ(r.End(), 40);

        // The writer appends on its own thread while the reader follows.
        std::atomic<bool> done{false};
        // Frame 0 is already in the file, so this adds 29 more for a total of 30. The flag is set
        // after the last Write, so once the loop below sees it, all frames are in.
        std::thread capture([&] {
            for (int i = 1; i < 30; ++i)
                Write(i * 40, i % 2 ? blue : red);
            done = true;
        });
        int reads = 0;
        // The second condition guarantees one read even if the thread finishes first. end - 1 lies
        // in the last frame known at that moment, and a frame appended between the two calls only
        // makes the file longer, so the time stays valid.
        while (!done || reads == 0) {
            const LONGLONG end = r.End();
            const BITMAPINFOHEADER* frame = r.FrameAt(end - 1);
            ASSERT_NE(frame, nullptr) << end;
            ++reads;
        }
        capture.join();
        // With the thread joined nothing grows any more, so the end is exactly 1200 ms. The last
        // frame has the odd index 29 and is therefore blue.
        EXPECT_EQ(r.End(), 30 * 40);
        ExpectColour(MeanColour(r.FrameAt(29 * 40)), kBlue, "the last frame appended");
        r.video->EndFrameRead();
        r.video->ExitVideoStream();
    }
    // The services are shared beyond this test, and the writer is released in TearDown, so the
    // hook must not outlive it.
    GetCaptureServices().GetCaptureWriter = nullptr;
    ASSERT_EQ(writer->CloseWriter(), S_OK);
}

TEST_F(ZqvReader, TheFrameStampSwitchDrawsATextStampIntoRecordedFrames)
{
    Configure(160, 120, 0, 1);
    const std::string path = dir / "stamped.zqv";
    ASSERT_EQ(writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), S_OK);
    const std::vector<BYTE> grey = Picture(160, 120, kGrey, kGrey);
    Write(0, grey);
    // The switch is program-wide and read while a frame is written, so it is on for the second
    // frame only and cleared again before other tests run.
    ProgramDebugFlags() |= DEBUG_FRAME_STAMPS;
    Write(40, grey);
    ProgramDebugFlags() &= ~DEBUG_FRAME_STAMPS;
    ASSERT_EQ(writer->CloseWriter(), S_OK);
    // The same buffer is passed to both writes, so the stamp has to go into a copy and not into
    // the caller's pixels.
    ExpectColour(MeanColour(Header(grey), 0, 16), kGrey, "the caller's picture is left as it was");

    Reader r;
    ASSERT_EQ(r.video->InitVideoStream(path.c_str(), MEDIASUBTYPE_RGB24, 0), S_OK);
    ASSERT_EQ(r.video->BeginFrameRead(0, 0, 0), S_OK);
    ExpectColour(MeanColour(r.FrameAt(0), 0, 16), kGrey, "without the switch");
    const Rgb stamped = MeanColour(r.FrameAt(40), 0, 16);
    // Channel 2 is blue, which both the dark box and the yellow text lower, so it shows the stamp
    // most clearly even when averaged over 16 full rows.
    EXPECT_LT(stamped[2], kGrey[2] - 20) << "the stamp's dark box and yellow text in the top rows";
    ExpectColour(MeanColour(r.FrameAt(40), 60, 120), kGrey, "the rest of the picture");
    r.video->EndFrameRead();
    r.video->ExitVideoStream();
}
