// The MPEG-2 demultiplexer on program streams: ffmpeg writes a stream with
// video and sound, the demultiplexer takes it in pieces that cut packs and
// packets apart, and each mapped stream id's pin must deliver exactly the
// elementary stream ffmpeg itself extracts from the same file.
#include "platform/dshow/Bda.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/Mpeg2Filters.h"
#include "platform/win32/Errors.h"

#include "tests/support/PushedStreamFilters.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using tev::test::CollectingSink;
using tev::test::PushedStreamSource;
using tev::test::ReadBytes;

// Each pass encodes a short clip with ffmpeg, has ffmpeg copy its two streams out as reference
// files, and pushes the clip through a graph of source, demultiplexer and two sinks. The output
// pins are created, mapped and connected before the graph runs, and the sinks are compared after
// it stops. Both passes share the temporary directory and its file names, but each builds and
// releases its own graph.
TEST(Mpeg2DemultiplexerTest, EachMappedStreamIdDeliversTheElementaryStreamFfmpegExtracts)
{
    if (!tev::test::OnPath("ffmpeg"))
        GTEST_SKIP() << "no ffmpeg";
    // The graph and the demultiplexer are created by CLSID further down, so both sets of classes
    // have to be registered first.
    RegisterFilterGraphClasses();
    RegisterMpeg2FilterClasses();
    tev::test::TempDir dir;
    // MPEG-2 packs (the "vob" muxer) and MPEG-1 packs with MPEG-1 packet headers.
    for (const char* muxer : {"vob", "mpeg"}) {
        SCOPED_TRACE(muxer);
        // The second pass writes to the same three paths, which is why both ffmpeg commands carry
        // -y to overwrite without asking.
        const std::string program = dir / "program.mpg", video = dir / "video.m2v", sound = dir / "sound.mp2";
        ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                         "testsrc=size=176x144:rate=25:duration=2", "-f", "lavfi", "-i",
                                         "sine=frequency=440:duration=2", "-c:v", "mpeg2video", "-c:a", "mp2", "-f",
                                         muxer, program})
                      .exitCode,
                  0);
        // With "-c copy" nothing is encoded again, so the references hold the very bytes that were
        // muxed and can be compared exactly.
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
        AM_MEDIA_TYPE programStream{};
        programStream.majortype = MEDIATYPE_Stream;
        programStream.subtype = MEDIASUBTYPE_MPEG2_PROGRAM;
        auto* source = new PushedStreamSource(programStream);
        graph->AddFilter(source, "source");
        ASSERT_EQ(ConnectFilters(graph, source, demux, nullptr, true), S_OK);

        IMpeg2Demultiplexer* control = nullptr;
        ASSERT_EQ(demux->QueryInterface(IID_IMpeg2Demultiplexer, reinterpret_cast<void**>(&control)), S_OK);
        CollectingSink* sinks[2] = {new CollectingSink, new CollectingSink};
        // Index 0 is video and 1 is sound throughout. In a program stream the video ids start at
        // 0xE0 and the MPEG audio ids at 0xC0, so these are the first of each kind.
        const ULONG streamIds[2] = {0xE0, 0xC0};
        for (int i = 0; i < 2; ++i) {
            AM_MEDIA_TYPE type{};
            type.majortype = i == 0 ? MEDIATYPE_Video : MEDIATYPE_Audio;
            IPin* pin = nullptr;
            ASSERT_EQ(control->CreateOutputPin(&type, i == 0 ? "video" : "sound", &pin), S_OK);
            IMPEG2StreamIdMap* map = nullptr;
            ASSERT_EQ(pin->QueryInterface(IID_IMPEG2StreamIdMap, reinterpret_cast<void**>(&map)), S_OK);
            // The elementary stream content asks for the payload without its packet headers, which
            // matches the raw .m2v and .mp2 references.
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
        // More than 10000 bytes means at least eleven pieces, so a nearly empty file cannot pass
        // for a stream cut apart.
        ASSERT_GT(stream.size(), 10000u);
        // The last piece takes what is left: 10500 bytes go out as ten pieces of 1000 and one of
        // 500.
        for (size_t at = 0; at < stream.size(); at += 1000)
            ASSERT_EQ(source->Send(stream.data() + at, LONG(std::min<size_t>(1000, stream.size() - at))), S_OK);
        media->Stop();
        media->Release();

        // Comparing inside EXPECT_TRUE prints the two sizes on a mismatch instead of dumping the
        // contents, and the sound is still checked when the video differs.
        EXPECT_TRUE(sinks[0]->Bytes() == ReadBytes(video))
            << sinks[0]->Bytes().size() << " video bytes, ffmpeg " << ReadBytes(video).size();
        EXPECT_TRUE(sinks[1]->Bytes() == ReadBytes(sound))
            << sinks[1]->Bytes().size() << " sound bytes, ffmpeg " << ReadBytes(sound).size();
        // The test's own reference keeps each sink alive through RemoveFilter, so it is given up
        // last.
        for (CollectingSink* sink : sinks)
            graph->RemoveFilter(sink), sink->Release();
        graph->RemoveFilter(source);
        source->Release();
        graph->RemoveFilter(demux);
        demux->Release();
        graph->Release();
    }
}
