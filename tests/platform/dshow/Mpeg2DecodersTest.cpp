// The preview graph's MPEG decoders ("MC Video", "MC Audio") on streams
// ffmpeg writes, pushed in pieces that cut frames apart: every picture the
// stream holds comes out as YUY2 with ffmpeg's own luma, and the sound comes
// out at 48,000 Hz with its tone unchanged.
#include "platform/dshow/Bda.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/Mpeg2Decoders.h"
#include "platform/win32/Errors.h"

#include "tests/support/PushedStreamFilters.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tev::test::CollectingSink;
using tev::test::PushedStreamSource;
using tev::test::ReadBytes;

// Runs source -> decoder -> sink over the stream in 1000-byte pieces; the sink keeps what came out.
void Decode(REFCLSID decoderClass, const AM_MEDIA_TYPE& input, const std::vector<BYTE>& stream, CollectingSink& sink)
{
    // Must come before the CoCreateInstance below, which asks for the filter graph by its class
    // ID. It runs again with each Decode, so it has to bear repeated calls within one process.
    RegisterFilterGraphClasses();
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    IBaseFilter* decoder = nullptr;
    ASSERT_EQ(AddFilterByCLSID(graph, decoderClass, &decoder, "Decoder"), S_OK);
    // The pointer from new is this function's own reference. AddFilter gives the graph another, so
    // the source needs both RemoveFilter and Release at the end.
    auto* source = new PushedStreamSource(input);
    graph->AddFilter(source, "source");
    graph->AddFilter(&sink, "sink");
    // The input side is connected first because the decoder's output type depends on its input:
    // the picture size and frame time it offers the sink come from the type the source brings.
    ASSERT_EQ(ConnectFilters(graph, source, decoder, nullptr, true), S_OK);
    ASSERT_EQ(ConnectFilters(graph, decoder, &sink, nullptr, true), S_OK);

    IMediaControl* media = nullptr;
    ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&media)), S_OK);
    ASSERT_EQ(media->Run(), S_OK);
    // The last piece is cut to what is left, so 2500 bytes go out as 1000, 1000 and 500. The loop
    // sends no end-of-stream mark, so whatever the decoder still holds when the graph stops does
    // not reach the sink.
    for (size_t at = 0; at < stream.size(); at += 1000)
        ASSERT_EQ(source->Send(stream.data() + at, LONG(std::min<size_t>(1000, stream.size() - at))), S_OK);
    media->Stop();
    media->Release();
    // This drops only the graph's reference. The caller holds its own, reads the type and samples
    // after Decode returns, and then releases the sink itself.
    graph->RemoveFilter(&sink);
    graph->RemoveFilter(source);
    source->Release();
    graph->RemoveFilter(decoder);
    decoder->Release();
    graph->Release();
}

// 50 pictures of 176 x 144 with B-frames, so the decoder hands pictures out in another order than it takes them.
bool WriteTestVideo(const std::string& path)
{
    // 25 pictures a second for 2 seconds make the 50 pictures. The mpeg2video muxer writes the
    // bare elementary stream without a container, so the file's bytes can be pushed into the
    // decoder as they are.
    return tev::test::RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                  "testsrc=size=176x144:rate=25:duration=2", "-c:v", "mpeg2video", "-bf", "2", "-g",
                                  "12", "-f", "mpeg2video", path})
               .exitCode == 0;
}

// MPEG-2 video whose format names the picture size and frame time (no format block for a size of 0 x 0).
AM_MEDIA_TYPE Mpeg2VideoType(LONG width, LONG height, int64_t frameTime)
{
    AM_MEDIA_TYPE type{};
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_MPEG2_VIDEO;
    // Only a size with both sides 0 skips the block; 0 x 144 or 176 x 0 still gets one, so the
    // decoder sees the odd size. If the allocation fails, the type also goes back with its format
    // type unset.
    if ((width == 0 && height == 0) || !AllocFormatBlock(type, sizeof(VIDEOINFOHEADER2)))
        return type;
    type.formattype = FORMAT_MPEG2Video;
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type.pbFormat);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->AvgTimePerFrame = frameTime;
    return type;
}

} // namespace

TEST(Mpeg2DecodersTest, VideoDecoderGivesEveryPictureAsYuy2WithFfmpegsLuma)
{
    if (!tev::test::OnPath("ffmpeg"))
        GTEST_SKIP() << "no ffmpeg";
    tev::test::TempDir dir;
    const std::string video = dir / "video.m2v", planes = dir / "planes.yuv";
    ASSERT_TRUE(WriteTestVideo(video));
    ASSERT_EQ(tev::test::RunCommand(
                  {"ffmpeg", "-loglevel", "error", "-y", "-i", video, "-f", "rawvideo", "-pix_fmt", "yuv420p", planes})
                  .exitCode,
              0);

    AM_MEDIA_TYPE input = Mpeg2VideoType(176, 144, 400000);
    auto* sink = new CollectingSink;
    Decode(CLSID_McVideoDecoder, input, ReadBytes(video), *sink);
    // The format block belongs to input, so it is freed only after Decode has let go of the source
    // that was built on it.
    FreeMediaType(input);

    EXPECT_EQ(sink->Type().subtype, MEDIASUBTYPE_YUY2);
    const VIDEOINFOHEADER2* out = VideoInfo2Of(sink->Type());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->bmiHeader.biWidth, 176);
    EXPECT_EQ(std::abs(out->bmiHeader.biHeight), 144);
    // The parser keeps the last picture until a start code follows it, and the
    // decoder holds one back for its B-frames: at most two are still inside at the end.
    const std::vector<BYTE> expected = ReadBytes(planes);
    // In yuv420p a full luma plane is followed by two chroma planes of a quarter the size each:
    // 25344 bytes of luma, 38016 bytes for the whole picture.
    const size_t pictureSize = 176 * 144, planesSize = pictureSize * 3 / 2;
    ASSERT_EQ(expected.size(), 50 * planesSize);
    ASSERT_GE(sink->samples.size(), 48u);
    // The upper bound also keeps the index into expected inside the file, which holds exactly 50
    // pictures.
    ASSERT_LE(sink->samples.size(), 50u);
    for (size_t n = 0; n < sink->samples.size(); ++n) {
        const std::vector<BYTE>& picture = sink->samples[n];
        ASSERT_EQ(picture.size(), 2 * pictureSize) << "picture " << n;
        int worst = 0;
        // YUY2 stores a luma byte at every even offset, with chroma between them, so pixel i is at
        // 2 * i. In the planar file picture n starts at n * 38016 with its luma first. Running i
        // straight through both requires rows from the top down without padding, and comparing by
        // n requires display order: pictures left in coded order would differ by far more than 1.
        for (size_t i = 0; i < pictureSize; ++i)
            worst = std::max(worst, std::abs(int(picture[2 * i]) - int(expected[n * planesSize + i])));
        EXPECT_LE(worst, 1) << "picture " << n;
    }
    sink->Release();
}

TEST(Mpeg2DecodersTest, VideoDecodersPicturesTakeTheSizeAndFrameTimeItsInputNames)
{
    if (!tev::test::OnPath("ffmpeg"))
        GTEST_SKIP() << "no ffmpeg";
    tev::test::TempDir dir;
    const std::string video = dir / "video.m2v";
    ASSERT_TRUE(WriteTestVideo(video));
    std::vector<BYTE> start = ReadBytes(video);
    // Only the first picture is looked at below, so the start of the stream is enough. The min
    // matters because resize would otherwise pad a shorter stream with zeros.
    start.resize(std::min<size_t>(start.size(), 20000));
    struct Case {
        LONG width, height;
        // Frame times are in units of 100 ns: 400000 is 40 ms, or 25 pictures a second, and 333667
        // is about 29.97 a second.
        int64_t frameTime;
        LONG outWidth, outHeight;
        int64_t outFrameTime;
    };
    // The picture is scaled to the size the format names; without one it is 352 x 288 at 25 a second.
    for (const Case& c : {Case{176, 144, 333667, 176, 144, 333667}, Case{352, -288, 0, 352, 288, 400000},
                          Case{0, 0, 0, 352, 288, 400000}, Case{0, 144, 400000, 352, 288, 400000},
                          Case{-5, 144, 400000, 352, 288, 400000}, Case{176, 0, 400000, 352, 288, 400000}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + std::to_string(c.frameTime));
        AM_MEDIA_TYPE input = Mpeg2VideoType(c.width, c.height, c.frameTime);
        auto* sink = new CollectingSink;
        Decode(CLSID_McVideoDecoder, input, start, *sink);
        FreeMediaType(input);
        const VIDEOINFOHEADER2* out = VideoInfo2Of(sink->Type());
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->bmiHeader.biWidth, c.outWidth);
        EXPECT_EQ(std::abs(out->bmiHeader.biHeight), c.outHeight);
        EXPECT_EQ(out->AvgTimePerFrame, c.outFrameTime);
        ASSERT_FALSE(sink->samples.empty());
        // YUY2 takes two bytes a pixel, so a picture of 352 x 288 has 202752 bytes. This shows
        // that the picture itself was scaled, not just the type that describes it.
        EXPECT_EQ(sink->samples[0].size(), size_t(2 * c.outWidth * c.outHeight));
        sink->Release();
    }
}

TEST(Mpeg2DecodersTest, AudioDecoderGivesStereoAt48kHzWithEachChannelsCodedTone)
{
    if (!tev::test::OnPath("ffmpeg"))
        GTEST_SKIP() << "no ffmpeg";
    tev::test::TempDir dir;
    // Mono (its one tone on both sides) and stereo (1000 Hz left, 1500 Hz right) at the coded rates a card offers.
    for (const std::string rate : {"44100", "32000", "48000"}) {
        for (const bool stereo : {false, true}) {
            SCOPED_TRACE(rate + (stereo ? " Hz stereo" : " Hz mono"));
            const std::string sound = dir / "sound.mp2";
            // The tone is made at the rate it is coded at, so ffmpeg has nothing to resample and
            // any change of rate is the decoder's work.
            const std::string tone = "duration=2:sample_rate=" + rate;
            // amerge joins the two mono tones into one stream with [l] as the first channel and
            // [r] as the second, which lets the check below notice swapped channels.
            const std::string graph = stereo ? "sine=frequency=1000:" + tone + "[l];sine=frequency=1500:" + tone +
                                                   "[r];[l][r]amerge=inputs=2"
                                             : "sine=frequency=1000:" + tone;
            ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-filter_complex", graph, "-c:a",
                                             "mp2", "-b:a", "192k", "-f", "mp2", sound})
                          .exitCode,
                      0);
            AM_MEDIA_TYPE input{};
            // No format block is set, so the decoder can learn the coded rate and channel count
            // only from the stream itself. The two subtypes share the work: mono goes in as MPEG-1
            // payload, stereo as MPEG-2 audio.
            input.majortype = MEDIATYPE_Audio;
            input.subtype = stereo ? MEDIASUBTYPE_MPEG2_AUDIO : MEDIASUBTYPE_MPEG1Payload;
            auto* sink = new CollectingSink;
            Decode(CLSID_McAudioDecoder, input, ReadBytes(sound), *sink);

            ASSERT_EQ(sink->Type().formattype, FORMAT_WaveFormatEx);
            WAVEFORMATEX wave{};
            std::memcpy(&wave, sink->Type().pbFormat, sizeof wave);
            EXPECT_EQ(wave.nSamplesPerSec, 48000u);
            EXPECT_EQ(wave.nChannels, 2);
            EXPECT_EQ(wave.wBitsPerSample, 16);

            const std::vector<BYTE> bytes = sink->Bytes();
            std::vector<int16_t> pcm(bytes.size() / 2);
            std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
            // About two seconds: the parser keeps the last frame.
            const size_t frames = pcm.size() / 2;
            // Up to two coded frames of 1152 samples may be missing, counted at the output rate.
            // At 44100 Hz that is 2507 samples, so at least 93493 of the 96000 must arrive.
            EXPECT_GE(frames, 2 * 48000u - 2 * 1152 * 48000 / std::stoul(rate));
            EXPECT_LE(frames, 2 * 48000u + 48000 / 10);
            // A tone crosses zero twice a period; a rate left unconverted would be off by 9 % or more.
            for (int channel = 0; channel < 2; ++channel) {
                int crossings = 0, loudest = 0;
                for (size_t i = 1; i < frames; ++i) {
                    // Samples of the two channels alternate, so the previous one of the same
                    // channel is two places back; starting at i = 1 keeps that index in range.
                    crossings += (pcm[2 * i - 2 + channel] < 0) != (pcm[2 * i + channel] < 0);
                    loudest = std::max(loudest, int(std::abs(pcm[2 * i + channel])));
                }
                // Two seconds of 1000 Hz give about 4000 crossings, and 4000 / 2 / 2 is 1000.
                // Sound coded at 44100 Hz and passed on unconverted would measure about 1088, well
                // outside the 15 allowed.
                const double hertz = crossings / 2.0 / (double(frames) / 48000);
                EXPECT_NEAR(hertz, stereo && channel == 1 ? 1500 : 1000, 15) << "channel " << channel;
                // Counting crossings ignores loudness, so a very faint tone would pass the check
                // above; this one requires a real level.
                EXPECT_GT(loudest, 3000) << "channel " << channel;
            }
            sink->Release();
        }
    }
}

TEST(Mpeg2DecodersTest, EachDecoderTakesOnlyItsOwnStreamTypes)
{
    RegisterFilterGraphClasses();
    struct Case {
        const char* what;
        const CLSID& decoder;
        GUID major, subtype;
        bool taken;
    };
    // Two cases pair a decoder's own subtype with the other major type, so a decoder that looked
    // at the subtype alone would fail them.
    for (const Case& c :
         {Case{"MPEG-2 video", CLSID_McVideoDecoder, MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO, true},
          Case{"YUY2 video", CLSID_McVideoDecoder, MEDIATYPE_Video, MEDIASUBTYPE_YUY2, false},
          Case{"MPEG-2 sound as video", CLSID_McVideoDecoder, MEDIATYPE_Audio, MEDIASUBTYPE_MPEG2_VIDEO, false},
          Case{"MPEG-1 sound", CLSID_McAudioDecoder, MEDIATYPE_Audio, MEDIASUBTYPE_MPEG1Payload, true},
          Case{"MPEG-2 sound", CLSID_McAudioDecoder, MEDIATYPE_Audio, MEDIASUBTYPE_MPEG2_AUDIO, true},
          Case{"PCM sound", CLSID_McAudioDecoder, MEDIATYPE_Audio, MEDIASUBTYPE_PCM, false},
          Case{"MPEG-2 video as sound", CLSID_McAudioDecoder, MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_AUDIO, false}}) {
        SCOPED_TRACE(c.what);
        IGraphBuilder* graph = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        IBaseFilter* decoder = nullptr;
        ASSERT_EQ(AddFilterByCLSID(graph, c.decoder, &decoder, "Decoder"), S_OK);
        AM_MEDIA_TYPE type{};
        type.majortype = c.major;
        type.subtype = c.subtype;
        auto* source = new PushedStreamSource(type);
        graph->AddFilter(source, "source");
        // Any result other than S_OK counts as a refusal. EXPECT rather than ASSERT lets the
        // filters and the graph be released even when a case fails.
        EXPECT_EQ(ConnectFilters(graph, source, decoder, nullptr, true) == S_OK, c.taken);
        graph->RemoveFilter(source);
        source->Release();
        graph->RemoveFilter(decoder);
        decoder->Release();
        graph->Release();
    }
}
