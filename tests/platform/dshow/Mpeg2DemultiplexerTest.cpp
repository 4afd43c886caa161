// The MPEG-2 demultiplexer on program streams: ffmpeg writes a stream with
// video and sound, the demultiplexer takes it in pieces that cut packs and
// packets apart, and each mapped stream id's pin must deliver exactly the
// elementary stream ffmpeg itself extracts from the same file.
#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/Bda.h"
#include "platform/dshow/BdaPins.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/Mpeg2Filters.h"
#include "platform/win32/Errors.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// A source pin offering a program stream, pushed by the test.
class StreamSource final : public CBaseFilter {
public:
    StreamSource() : CBaseFilter("Program Stream"), m_pin(*this) {}
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_pin : nullptr; }
    HRESULT Send(const BYTE* data, LONG size) { return m_pin.Deliver(data, size); }

private:
    class Pin final : public CBasePin {
    public:
        explicit Pin(CBaseFilter& owner) : CBasePin(owner, PINDIR_OUTPUT, "Output") {}
        HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
        {
            return type.subtype == MEDIASUBTYPE_MPEG2_PROGRAM ? S_OK : S_FALSE;
        }
        HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
        {
            if (index != 0)
                return S_FALSE;
            *type = AM_MEDIA_TYPE{};
            type->majortype = MEDIATYPE_Stream;
            type->subtype = MEDIASUBTYPE_MPEG2_PROGRAM;
            return S_OK;
        }
    } m_pin;
};

// A sink that keeps every byte it receives.
class CollectingSink final : public CBaseFilter {
public:
    CollectingSink()
        : CBaseFilter("Collector"), m_pin(
                                        *this, "Input", [](const AM_MEDIA_TYPE&) { return true; },
                                        [this](const BYTE* data, LONG size) {
                                            received.insert(received.end(), data, data + size);
                                            return S_OK;
                                        })
    {
    }
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_pin : nullptr; }
    std::vector<BYTE> received;

private:
    bda::CCallbackInputPin m_pin;
};

} // namespace

TEST(Mpeg2DemultiplexerTest, EachMappedStreamIdDeliversTheElementaryStreamFfmpegExtracts)
{
    if (!tev::test::OnPath("ffmpeg"))
        GTEST_SKIP() << "no ffmpeg";
    RegisterFilterGraphClasses();
    RegisterMpeg2FilterClasses();
    tev::test::TempDir dir;
    // MPEG-2 packs (the "vob" muxer) and MPEG-1 packs with MPEG-1 packet headers.
    for (const char* muxer : {"vob", "mpeg"}) {
        SCOPED_TRACE(muxer);
        const std::string program = dir / "program.mpg", video = dir / "video.m2v", sound = dir / "sound.mp2";
        ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                         "testsrc=size=176x144:rate=25:duration=2", "-f", "lavfi", "-i",
                                         "sine=frequency=440:duration=2", "-c:v", "mpeg2video", "-c:a", "mp2", "-f",
                                         muxer, program})
                      .exitCode,
                  0);
        ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-i",         program, "-map",
                                         "0:v",    "-c",        "copy",  "-f", "mpeg2video", video,   "-map",
                                         "0:a",    "-c",        "copy",  "-f", "mp2",        sound})
                      .exitCode,
                  0);

        IGraphBuilder* graph = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        IBaseFilter* demux = nullptr;
        ASSERT_EQ(AddFilterByCLSID(graph, CLSID_MPEG2Demultiplexer, &demux, "Demultiplexer"), S_OK);
        auto* source = new StreamSource;
        graph->AddFilter(source, "source");
        ASSERT_EQ(ConnectFilters(graph, source, demux, nullptr, true), S_OK);

        IMpeg2Demultiplexer* control = nullptr;
        ASSERT_EQ(demux->QueryInterface(IID_IMpeg2Demultiplexer, reinterpret_cast<void**>(&control)), S_OK);
        CollectingSink* sinks[2] = {new CollectingSink, new CollectingSink};
        const ULONG streamIds[2] = {0xE0, 0xC0};
        for (int i = 0; i < 2; ++i) {
            AM_MEDIA_TYPE type{};
            type.majortype = i == 0 ? MEDIATYPE_Video : MEDIATYPE_Audio;
            IPin* pin = nullptr;
            ASSERT_EQ(control->CreateOutputPin(&type, i == 0 ? "video" : "sound", &pin), S_OK);
            IMPEG2StreamIdMap* map = nullptr;
            ASSERT_EQ(pin->QueryInterface(IID_IMPEG2StreamIdMap, reinterpret_cast<void**>(&map)), S_OK);
            ASSERT_EQ(map->MapStreamId(streamIds[i], MPEG2_PROGRAM_ELEMENTARY_STREAM, 0, 0), S_OK);
            map->Release();
            graph->AddFilter(sinks[i], i == 0 ? "video sink" : "sound sink");
            ASSERT_EQ(graph->ConnectDirect(pin, sinks[i]->PinAt(0), nullptr), S_OK);
            pin->Release();
        }
        control->Release();

        IMediaControl* media = nullptr;
        ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&media)), S_OK);
        ASSERT_EQ(media->Run(), S_OK);
        // Pieces of 1000 bytes cut packs, start codes and packets apart.
        const std::vector<BYTE> stream = ReadBytes(program);
        ASSERT_GT(stream.size(), 10000u);
        for (size_t at = 0; at < stream.size(); at += 1000)
            ASSERT_EQ(source->Send(stream.data() + at, LONG(std::min<size_t>(1000, stream.size() - at))), S_OK);
        media->Stop();
        media->Release();

        EXPECT_TRUE(sinks[0]->received == ReadBytes(video))
            << sinks[0]->received.size() << " video bytes, ffmpeg " << ReadBytes(video).size();
        EXPECT_TRUE(sinks[1]->received == ReadBytes(sound))
            << sinks[1]->received.size() << " sound bytes, ffmpeg " << ReadBytes(sound).size();
        for (CollectingSink* sink : sinks)
            graph->RemoveFilter(sink), sink->Release();
        graph->RemoveFilter(source);
        source->Release();
        graph->RemoveFilter(demux);
        demux->Release();
        graph->Release();
    }
}
