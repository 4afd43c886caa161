// The preview graph's MPEG decoders ("MC Video", "MC Audio") on streams
// ffmpeg writes, pushed in pieces that cut frames apart: every picture the
// stream holds comes out as YUY2 with ffmpeg's own luma, and the sound comes
// out at 48,000 Hz with its tone unchanged.
#include "platform/dshow/Bda.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/Mpeg2Decoders.h"
#include "platform/win32/Errors.h"

#include "tests/platform/dshow/PushedStreamFilters.h"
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
void Decode(REFCLSID decoderClass, const AM_MEDIA_TYPE& input, const std::vector<BYTE>& stream,
            CollectingSink& sink)
{
    RegisterFilterGraphClasses();
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    IBaseFilter* decoder = nullptr;
    ASSERT_EQ(AddFilterByCLSID(graph, decoderClass, &decoder, "Decoder"), S_OK);
    auto* source = new PushedStreamSource(input);
    graph->AddFilter(source, "source");
    graph->AddFilter(&sink, "sink");
    ASSERT_EQ(ConnectFilters(graph, source, decoder, nullptr, true), S_OK);
    ASSERT_EQ(ConnectFilters(graph, decoder, &sink, nullptr, true), S_OK);

    IMediaControl* media = nullptr;
    ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&media)), S_OK);
    ASSERT_EQ(media->Run(), S_OK);
    for (size_t at = 0; at < stream.size(); at += 1000)
        ASSERT_EQ(source->Send(stream.data() + at, LONG(std::min<size_t>(1000, stream.size() - at))), S_OK);
    media->Stop();
    media->Release();
    graph->RemoveFilter(&sink);
    graph->RemoveFilter(source);
    source->Release();
    graph->RemoveFilter(decoder);
    decoder->Release();
    graph->Release();
}

} // namespace

TEST(Mpeg2DecodersTest, VideoDecoderGivesEveryPictureAsYuy2WithFfmpegsLuma)
{
    if (!tev::test::OnPath("ffmpeg"))
        GTEST_SKIP() << "no ffmpeg";
    tev::test::TempDir dir;
    const std::string video = dir / "video.m2v", planes = dir / "planes.yuv";
    // 50 pictures with B-frames, so the decoder hands out pictures out of its input's order.
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc=size=176x144:rate=25:duration=2", "-c:v", "mpeg2video", "-bf", "2",
                                     "-g", "12", "-f", "mpeg2video", video})
                  .exitCode,
              0);
    ASSERT_EQ(tev::test::RunCommand(
                  {"ffmpeg", "-loglevel", "error", "-y", "-i", video, "-f", "rawvideo", "-pix_fmt", "yuv420p", planes})
                  .exitCode,
              0);

    AM_MEDIA_TYPE input{};
    input.majortype = MEDIATYPE_Video;
    input.subtype = MEDIASUBTYPE_MPEG2_VIDEO;
    input.formattype = FORMAT_MPEG2Video;
    ASSERT_TRUE(AllocFormatBlock(input, sizeof(VIDEOINFOHEADER2)));
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(input.pbFormat);
    info->bmiHeader.biWidth = 176;
    info->bmiHeader.biHeight = 144;
    info->AvgTimePerFrame = 400000;
    auto* sink = new CollectingSink;
    Decode(CLSID_McVideoDecoder, input, ReadBytes(video), *sink);
    FreeMediaType(input);

    EXPECT_EQ(sink->Type().subtype, MEDIASUBTYPE_YUY2);
    const VIDEOINFOHEADER2* out = VideoInfo2Of(sink->Type());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->bmiHeader.biWidth, 176);
    EXPECT_EQ(std::abs(out->bmiHeader.biHeight), 144);
    // The parser keeps the last picture until a start code follows it, and the
    // decoder holds one back for its B-frames: at most two are still inside at the end.
    const std::vector<BYTE> expected = ReadBytes(planes);
    const size_t pictureSize = 176 * 144, planesSize = pictureSize * 3 / 2;
    ASSERT_EQ(expected.size(), 50 * planesSize);
    ASSERT_GE(sink->samples.size(), 48u);
    ASSERT_LE(sink->samples.size(), 50u);
    for (size_t n = 0; n < sink->samples.size(); ++n) {
        const std::vector<BYTE>& picture = sink->samples[n];
        ASSERT_EQ(picture.size(), 2 * pictureSize) << "picture " << n;
        int worst = 0;
        for (size_t i = 0; i < pictureSize; ++i)
            worst = std::max(worst, std::abs(int(picture[2 * i]) - int(expected[n * planesSize + i])));
        EXPECT_LE(worst, 1) << "picture " << n;
    }
    sink->Release();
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
            const std::string tone = "duration=2:sample_rate=" + rate;
            const std::string graph = stereo ? "sine=frequency=1000:" + tone + "[l];sine=frequency=1500:" + tone +
                                                   "[r];[l][r]amerge=inputs=2"
                                             : "sine=frequency=1000:" + tone;
            ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-filter_complex", graph, "-c:a",
                                             "mp2", "-b:a", "192k", "-f", "mp2", sound})
                          .exitCode,
                      0);
            AM_MEDIA_TYPE input{};
            input.majortype = MEDIATYPE_Audio;
            input.subtype = MEDIASUBTYPE_MPEG2_AUDIO;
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
            EXPECT_GE(frames, 2 * 48000u - 2 * 1152 * 48000 / std::stoul(rate));
            EXPECT_LE(frames, 2 * 48000u + 48000 / 10);
            // A tone crosses zero twice a period; a rate left unconverted would be off by 9 % or more.
            for (int channel = 0; channel < 2; ++channel) {
                int crossings = 0, loudest = 0;
                for (size_t i = 1; i < frames; ++i) {
                    crossings += (pcm[2 * i - 2 + channel] < 0) != (pcm[2 * i + channel] < 0);
                    loudest = std::max(loudest, int(std::abs(pcm[2 * i + channel])));
                }
                const double hertz = crossings / 2.0 / (double(frames) / 48000);
                EXPECT_NEAR(hertz, stereo && channel == 1 ? 1500 : 1000, 15) << "channel " << channel;
                EXPECT_GT(loudest, 3000) << "channel " << channel;
            }
            sink->Release();
        }
    }
}
