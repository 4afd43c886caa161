// Source frames handed to the module as the reader delivers them (YUY2)
// instead of being drawn: a ZQV clip of four colours, read by the ZQV reader,
// exported to ZQV; each written frame decoded by the reference JPEG decoder.
#include "ArrangementBuilder.h"
#include "ExportFixture.h"
#include "FakeExporter.h"

#include "export/ExportSegmenter.h"
#include "export/ZqvExport.h"
#include "import/ImportInterfaces.h"
#include "import/ZQVReader.h"
#include "audio/ImportServices.h"
#include "listeners/VideoServices.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

namespace {

using Rgb = std::array<int, 3>;

// Builds a packed 24-bit picture, the header directly followed by the rows. DibRowBytes gives the
// row length including padding; a width of 64 needs 192 bytes, already a multiple of four.
std::vector<BYTE> Plain(int w, int h, Rgb colour)
{
    std::vector<BYTE> bytes(sizeof(BITMAPINFOHEADER) + size_t(DibRowBytes(w, 24)) * size_t(h));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes.data());
    InitDibHeader(header, w, h, 24);
    FillDibRectColor(header, bytes.data() + sizeof *header, RGB(colour[0], colour[1], colour[2]), nullptr);
    return bytes;
}

// The mean colour of a JPEG through djpeg.
Rgb DecodedMean(const std::string& jpg, const std::string& ppm)
{
    // djpeg writes a binary PPM: a short text header with magic, width, height and maximum, then
    // three bytes per pixel in the order red, green, blue.
    EXPECT_EQ(tev::test::RunCommand({"djpeg", "-outfile", ppm, jpg}).exitCode, 0) << jpg;
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // Skips the single whitespace byte that ends the header, which the formatted reads leave in
    // the stream. Without this the pixel data would start one byte early and each channel would be
    // summed from its neighbour's values.
    in.get();
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    double sum[3] = {};
    for (size_t i = 0; i < rgb.size(); ++i)
        sum[i % 3] += rgb[i];
    // The number of pixels, or 1 for an empty picture so that the division below stays defined.
    // Adding 0.5 rounds the mean to the nearest whole number.
    const double n = rgb.empty() ? 1.0 : double(rgb.size() / 3);
    return {int(sum[0] / n + 0.5), int(sum[1] / n + 0.5), int(sum[2] / n + 0.5)};
}

ZqvSettings Settings(int audioMode)
{
    ZqvSettings s = DefaultZqvSettings();
    s.width = 64;
    s.height = 48;
    s.frameRate = 25.0;
    s.interlaceMode = 0;
    s.audioMode = audioMode;
    s.nSamplesPerSec = 48000;
    return s;
}

// Stands in for the drawing of a source frame and fills the frame with 0. Were the exporter to
// draw instead of passing the reader's frame on, the clip's colours would be missing from the
// output and the comparison of the means would fail.
IZQVideoFrame* BlackFrame(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted, uint32_t, PlayListEntry*,
                          IZQVideoAllocator* allocator)
{
    return FilledFrame(wanted, allocator, 0);
}

class SourceFramePassThrough : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        s_source = &source;
        GetVideoServices().GetVideoFrameFromPhysicalPI = &BlackFrame;
        GetImportServices().GetVideoReader = [](ProjektInfo* p) -> IUnknown* {
            return p == s_source ? static_cast<IUnknown*>(p->pi_VideoReader) : nullptr;
        };
        // Reports the size and frame rate that Settings gives to both the clip and the export.
        GetImportServices().GetStreamInfo = [](ProjektInfo*, FormatInfo* info) -> HRESULT {
            *info = VideoFormat(0x1000, 64, 48, 25.0);
            return S_OK;
        };
    }
    void TearDown() override
    {
        GetImportServices().GetVideoReader = nullptr;
        GetImportServices().GetStreamInfo = nullptr;
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        // The reader is null when a test has not opened a clip. Reading ends before the stream is
        // closed, and both come before the releases: one for each of the two queried interfaces
        // and one for the reader itself.
        if (reader) {
            video->EndFrameRead();
            video->ExitVideoStream();
            video->Release();
            audio->Release();
            reader->Release();
        }
        s_source = nullptr;
        ExportFixture::TearDown();
    }
    // Writes the clip, one frame per colour at 25 frames/s, and opens it.
    void OpenClip(const std::vector<Rgb>& colours)
    {
        const std::string path = temp / "clip.zqv";
        auto* writer = new CJpegVideoExport;
        const ZqvSettings s = Settings(1);
        ASSERT_EQ(writer->SetStatus(&s, sizeof s, 0), S_OK);
        ASSERT_EQ(writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), S_OK);
        for (size_t i = 0; i < colours.size(); ++i) {
            const std::vector<BYTE> picture = Plain(64, 48, colours[i]);
            ASSERT_EQ(writer->WriteVideoFrame(TIME_FORMAT_MILLISECONDS, int64_t(i) * 40,
                                              reinterpret_cast<const BITMAPINFOHEADER*>(picture.data()), nullptr, 0),
                      S_OK);
        }
        // The clip must be finished before the reader opens it by the same path.
        ASSERT_EQ(writer->CloseWriter(), S_OK);
        writer->Release();

        reader = CreateZqvReader();
        ASSERT_EQ(reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&video)), S_OK);
        ASSERT_EQ(reader->QueryInterface(IID_IZQBasicAudioReader, reinterpret_cast<void**>(&audio)), S_OK);
        // The stream is opened first; the audio and frame reads begin on the opened file.
        ASSERT_EQ(video->InitVideoStream(path.c_str(), MEDIASUBTYPE_RGB24, 0), S_OK);
        ASSERT_EQ(audio->BeginAudioRead(0, 0), S_OK);
        ASSERT_EQ(video->BeginFrameRead(0, 0, 0), S_OK);
        source.pi_Periods = 48000;
        source.pi_AspectRatio = 4.0 / 3.0;
        source.pi_VideoReader = reader;
        std::snprintf(source.pi_DirName, sizeof source.pi_DirName, "%s", temp.Path().c_str());
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "clip.zqv");
    }

    ProjektInfo source{};
    IZQVideoImportPlugIn* reader = nullptr;
    IZQVideoStream* video = nullptr;
    IZQBasicAudioReader* audio = nullptr;
    static inline ProjektInfo* s_source = nullptr;
};

TEST_F(SourceFramePassThrough, EachFrameIsTheSourceFrameAtItsPosition)
{
    // Neighbouring colours differ in at least one channel by far more than the tolerance of 24. A
    // frame delivered one position off is therefore noticed: red in frame 0 is 220, in frame 1
    // only 40.
    const std::vector<Rgb> colours{{220, 30, 30}, {40, 200, 60}, {30, 30, 220}, {235, 235, 235}};
    OpenClip(colours);
    ArrangementBuilder b(1);
    PlayListEntry* object = b.Add(0, 0, 4 * 1920, MF_VIDEO);
    object->ple_PI = &source;
    object->ple_Volume = 0xFFFF;
    // Object and arrangement both last 4 * 1920 = 7680 samples, which is 160 ms or exactly four
    // frames at 25 a second.
    b.vip->pi_Size = 4 * 1920;
    b.vip->pi_FrameRate = 25.0;

    auto* module = new CJpegVideoExport;
    const ZqvSettings s = Settings(1);
    ASSERT_EQ(module->SetStatus(&s, sizeof s, 0), S_OK);
    const std::string target = temp / "out.zqv";
    ExportParams p = Job(b.vip, module, target);
    CExport front;
    ASSERT_EQ(front.Export(&p), S_OK);
    module->Release();

    const std::string frames = temp / "frames";
    std::filesystem::create_directory(frames);
    // The script is given the exported file and a folder; the loop below expects the frames there
    // as 0.jpg, 1.jpg and so on.
    const auto checked = tev::test::RunPythonScript("export/zqv_check.py", {target, frames});
    ASSERT_EQ(checked.exitCode, 0) << checked.output;
    EXPECT_NE(checked.output.find("frames=4"), std::string::npos) << checked.output;
    for (size_t i = 0; i < colours.size(); ++i) {
        const Rgb mean = DecodedMean(frames + "/" + std::to_string(i) + ".jpg", temp / "decoded.ppm");
        // Exact equality cannot be expected, because the picture has been through lossy JPEG
        // compression twice, once for the clip and once for the export.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(mean[size_t(c)], colours[i][size_t(c)], 24) << "frame " << i << " channel " << c;
    }
}

} // namespace
