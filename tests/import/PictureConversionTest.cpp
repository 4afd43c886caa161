// Decoded pictures reach the reader's RGB layouts with their colours in
// place and bottom-up.
#include "import/MediaFileReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PictureConversion, ColoursKeepTheirPlaceInBothRgbLayouts)
{
    tev::test::TempDir dir;
    const std::string clip = dir / "red_over_blue.mkv";
    // A red upper half over a blue lower half, in 4:2:0 as most clips are.
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                     "color=blue:s=320x240:r=25:d=1,drawbox=x=0:y=0:w=320:h=120:color=red:t=fill",
                                     "-c:v", "ffv1", "-pix_fmt", "yuv420p", clip})
                  .exitCode,
              0);
    for (const GUID& subtype : {MEDIASUBTYPE_RGB24, MEDIASUBTYPE_RGB32}) {
        const bool rgb32 = IsEqualGUID(subtype, MEDIASUBTYPE_RGB32);
        SCOPED_TRACE(rgb32 ? "RGB32" : "RGB24");
        IZQVideoImportPlugIn* module = CreateX3dReaderModule();
        ASSERT_NE(module, nullptr);
        IZQVideoStream* stream = nullptr;
        ASSERT_EQ(module->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream)), S_OK);
        ASSERT_EQ(stream->InitVideoStream(clip.c_str(), subtype, 0), S_OK);
        ASSERT_EQ(stream->BeginFrameRead(0, 0, 0), S_OK);
        LONGLONG time = 0, duration = 0;
        BITMAPINFOHEADER* dib = nullptr;
        ASSERT_EQ(stream->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &time, &duration, &dib, 0, 0), S_OK);
        ASSERT_NE(dib, nullptr);
        ASSERT_EQ(dib->biBitCount, rgb32 ? 32 : 24);
        ASSERT_EQ(dib->biHeight, 240);
        const size_t stride = ((size_t(dib->biWidth) * dib->biBitCount + 31) / 32) * 4;
        const auto* bits = reinterpret_cast<const uint8_t*>(dib) + dib->biSize;
        const uint8_t* top = bits + stride * 239; // bottom-up: the picture's top row is the last
        const uint8_t* bottom = bits;
        // Blue, green, red.
        EXPECT_GT(top[2], 220);
        EXPECT_LT(top[0], 40);
        EXPECT_GT(bottom[0], 220);
        EXPECT_LT(bottom[2], 40);
        stream->EndFrameRead();
        stream->ExitVideoStream();
        stream->Release();
        module->Release();
    }
}

} // namespace
