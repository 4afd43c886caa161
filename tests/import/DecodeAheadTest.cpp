// The decoder running ahead on its worker gives the frames the decoder
// gives read directly, in order and to the end, and hands the decoder back
// usable when stopped half way.
#include "import/MediaDecoders.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A decoded frame as its time and the bytes of its planes' visible rows.
struct DecodedPicture {
    int64_t pts;
    std::vector<uint8_t> bytes;
    bool operator==(const DecodedPicture&) const = default;
};

DecodedPicture DecodedPictureOf(const AVFrame* f)
{
    DecodedPicture picture{f->best_effort_timestamp, {}};
    for (int plane = 0; plane < 3 && f->data[plane]; ++plane) {
        const int rows = plane ? (f->height + 1) / 2 : f->height;
        const int width = plane ? (f->width + 1) / 2 : f->width;
        for (int y = 0; y < rows; ++y) {
            const uint8_t* row = f->data[plane] + ptrdiff_t(y) * f->linesize[plane];
            picture.bytes.insert(picture.bytes.end(), row, row + width);
        }
    }
    return picture;
}

struct DecoderOfFile {
    OwnedContainer container;
    StreamDecoder decoder;
};

void OpenDecoderOf(const std::string& path, DecoderOfFile& opened)
{
    opened.container = OpenContainer(path.c_str());
    ASSERT_NE(opened.container, nullptr);
    ASSERT_TRUE(opened.decoder.Open(opened.container.get(), AVMEDIA_TYPE_VIDEO, 0));
}

// Every frame the source gives until it ends.
template <class Source>
std::vector<DecodedPicture> AllDecodedFrames(Source& source)
{
    std::vector<DecodedPicture> pictures;
    Frame frame(av_frame_alloc());
    while (source.Next(frame.get()))
        pictures.push_back(DecodedPictureOf(frame.get()));
    return pictures;
}

TEST(DecodeAhead, GivesTheDecodersFramesInOrderAndHandsTheDecoderBack)
{
    tev::test::TempDir dir;
    // Reordered frames (B frames) in both: the decoder's output order is what must hold.
    const std::vector<std::vector<std::string>> codecs = {
        {"-c:v", "libx264", "-bf", "2", "-g", "12", "clip.mp4"},
        {"-c:v", "mpeg2video", "-bf", "2", "-g", "12", "-f", "vob", "clip.mpg"},
    };
    for (const auto& codec : codecs) {
        const std::string path = dir / codec.back();
        SCOPED_TRACE(path);
        std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=2"};
        argv.insert(argv.end(), codec.begin(), codec.end() - 1);
        argv.push_back(path);
        ASSERT_EQ(tev::test::RunCommand(argv).exitCode, 0);

        DecoderOfFile direct, ahead;
        OpenDecoderOf(path, direct);
        OpenDecoderOf(path, ahead);
        const std::vector<DecodedPicture> expected = AllDecodedFrames(direct.decoder);
        ASSERT_EQ(expected.size(), 50u);
        {
            DecodeAhead queue(ahead.decoder);
            EXPECT_EQ(AllDecodedFrames(queue), expected);
            Frame frame(av_frame_alloc());
            EXPECT_FALSE(queue.Next(frame.get())) << "the end stays the end";
        }
        // Stopped with frames decoded and not taken: the decoder seeks and reads again.
        ahead.decoder.Rewind();
        {
            DecodeAhead queue(ahead.decoder);
            Frame frame(av_frame_alloc());
            ASSERT_TRUE(queue.Next(frame.get()));
            EXPECT_EQ(DecodedPictureOf(frame.get()), expected.front());
        }
        ahead.decoder.Rewind();
        EXPECT_EQ(AllDecodedFrames(ahead.decoder), expected);
    }
}

} // namespace
