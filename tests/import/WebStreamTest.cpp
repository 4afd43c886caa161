// The web stream reader: playlists parsed, unsafe addresses refused, and a
// wave file streamed from a loopback HTTP server into the audio queue.
#include "import/WebStream.h"

#include "import/ReaderWrapper.h"

#include "LoopbackServer.h"
#include "MediaClips.h"
#include "TestSupport.h"
#include "platform/win32/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// python's http.server on 127.0.0.1 and a free port, serving one folder.
class LoopbackHttpServer : public tev::test::LoopbackServer {
public:
    // Port 0 lets the system choose, so the number is known only once the server runs. The -u
    // switch stops Python from buffering its output.
    explicit LoopbackHttpServer(const std::string& folder)
        : LoopbackServer({"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder})
    {
    }
    std::string Url(const std::string& name) const { return LoopbackServer::Url("/" + name); }
};

std::string WriteText(const std::string& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is returned. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A 16-bit stereo wave file at 22050 Hz whose samples tell their index.
std::vector<char> WaveFile(int frames, std::vector<char>* pcm)
{
    pcm->clear();
    // Left holds the index and right its negative, low byte first. The remainder by 32000 keeps
    // both within 16 bits, and a lost, repeated or shifted block would show up as a wrong value.
    for (int i = 0; i < frames; ++i)
        for (int16_t v : {int16_t(i % 32000), int16_t(-(i % 32000))}) {
            pcm->push_back(char(v & 0xFF));
            pcm->push_back(char((v >> 8) & 0xFF));
        }
    auto u32 = [](std::vector<char>& out, uint32_t v) {
        for (int b = 0; b < 4; ++b)
            out.push_back(char(v >> (8 * b)));
    };
    std::vector<char> file{'R', 'I', 'F', 'F'};
    // After this field come 36 header bytes, 4 for "WAVE", 24 for the format chunk and 8 for the
    // data header, and then the samples.
    u32(file, uint32_t(36 + pcm->size()));
    for (char c : std::string("WAVEfmt "))
        file.push_back(c);
    u32(file, 16);
    // Format tag 1, which is PCM, and 2 channels, each as a little-endian 16-bit value.
    for (char c : {1, 0, 2, 0})
        file.push_back(c);
    u32(file, 22050);
    u32(file, 22050 * 4);
    // 4 bytes per frame and 16 bits per sample.
    for (char c : {4, 0, 16, 0})
        file.push_back(c);
    for (char c : std::string("data"))
        file.push_back(c);
    u32(file, uint32_t(pcm->size()));
    file.insert(file.end(), pcm->begin(), pcm->end());
    return file;
}

// The reader itself, or the wrapper the import controller puts around it.
struct Stream {
    // Holds the reference the factory returned; video is a second one, taken in the constructor. A
    // test that asks for more interfaces must release them before this object goes.
    IZQVideoImportPlugIn* plugIn;
    IZQVideoStream* video = nullptr;
    explicit Stream(bool wrapped = false)
        : plugIn(wrapped ? CreateWrappedReader(CreateWebStreamPlugIn) : CreateWebStreamPlugIn())
    {
        plugIn->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&video));
    }
    ~Stream()
    {
        video->Release();
        // The count must reach zero here, so an interface a test forgot to release shows up as a
        // failure.
        EXPECT_EQ(plugIn->Release(), 0u);
    }
};

} // namespace

// With several entries the last href wins. A .url file leads to a playlist on the server, which is
// fetched and searched in turn, so short.url ends at the address inside remote.asx. The same
// playlist named by a file address yields nothing. The kind is audio for the .wma address and
// video for the others, also when no address was found.
TEST(WebStream, PlaylistsGiveTheirLastHrefAndOnlyNetworkAddresses)
{
    tev::test::TempDir dir;
    // Started before the table is built, because two of its texts contain the server's address and
    // port.
    LoopbackHttpServer server(dir.Path().string());
    ASSERT_GT(server.Port(), 0);
    WriteText(dir / "remote.asx", "<asx><entry><ref href=\"http://example.invalid/remote.wmv\"/></entry></asx>");
    const struct {
        const char* name;
        std::string text;
        std::string address;
        DWORD kind;
    } cases[] = {
        {"clip.asx", "<asx version=\"3.0\"><entry><ref href=\"http://media.invalid/clip.wmv\"/></entry></asx>",
         "http://media.invalid/clip.wmv", WEB_STREAM_KIND_VIDEO},
        {"radio.asx", "<ASX><ENTRY><REF HREF=\"mms://media.invalid/radio.wma\"/></ENTRY></ASX>",
         "mms://media.invalid/radio.wma", WEB_STREAM_KIND_AUDIO},
        {"title.xml", "<asx><entry><ref href=\"rtsp://a.invalid/x\" title=\"not this\"/></entry></asx>",
         "rtsp://a.invalid/x", WEB_STREAM_KIND_VIDEO},
        {"two.asx",
         "<asx><entry><ref href=\"http://a.invalid/1.wmv\"/></entry><entry><ref "
         "href=\"http://a.invalid/2.wmv\"/></entry></asx>",
         "http://a.invalid/2.wmv", WEB_STREAM_KIND_VIDEO},
        {"local.asx", "<asx><entry><ref href=\"file:///etc/passwd\"/></entry></asx>", "", WEB_STREAM_KIND_VIDEO},
        {"broken.xml", "<asx><entry>", "", WEB_STREAM_KIND_VIDEO},
        {"short.url", "[InternetShortcut]\nURL=" + server.Url("remote.asx") + "\n", "http://example.invalid/remote.wmv",
         WEB_STREAM_KIND_VIDEO},
        {"base.url", "[DEFAULT]\nbaseurl=" + server.Url("remote.asx") + "\n", "http://example.invalid/remote.wmv",
         WEB_STREAM_KIND_VIDEO},
        {"file.url", "[InternetShortcut]\nURL=file://" + (dir / "remote.asx") + "\n", "", WEB_STREAM_KIND_VIDEO},
    };
    Stream s;
    for (const auto& c : cases) {
        const std::string path = WriteText(dir / c.name, c.text);
        EXPECT_EQ(FindPlaylistAddress(path.c_str()), c.address) << c.name;
        DWORD kind = 0;
        // The check answers S_OK for a playlist even if it holds no usable address; the empty
        // string from FindPlaylistAddress is what tells the two apart.
        EXPECT_EQ(s.video->CheckFile(path.c_str(), nullptr, &kind), S_OK) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
    EXPECT_EQ(s.video->CheckFile((dir / "clip.wmv").c_str(), nullptr, nullptr), E_FAIL) << "not a playlist";
    EXPECT_EQ(s.video->InitVideoStream((dir / "local.asx").c_str(), GUID{}, 0), E_FAIL)
        << "a file address is never opened";
    EXPECT_FALSE(IsAllowedStreamAddress("ftp://a.invalid/x"));
    // A permitted scheme without a host is not an address.
    EXPECT_FALSE(IsAllowedStreamAddress("http://"));
    EXPECT_TRUE(IsVisualFile("song.VIS"));
}

TEST(WebStream, AStreamedWaveFileEndsInTheAudioQueueByteForByteAlsoThroughTheReaderWrapper)
{
    for (const bool wrapped : {false, true}) {
        SCOPED_TRACE(wrapped ? "wrapped" : "plain");
        tev::test::TempDir dir;
        std::vector<char> pcm;
        // 30000 frames of 4 bytes make 120000 bytes of sound, about 15 blocks of the size used for
        // draining below.
        const std::vector<char> wave = WaveFile(30000, &pcm);
        std::ofstream(dir / "tone.wav", std::ios::binary).write(wave.data(), std::streamsize(wave.size()));
        LoopbackHttpServer server(dir.Path().string());
        ASSERT_GT(server.Port(), 0);
        const std::string playlist = WriteText(dir / "tone.asx", "<asx><entry><ref href=\"" + server.Url("tone.wav") +
                                                                     "\"/></entry></asx>");

        Stream s(wrapped);
        ASSERT_EQ(s.video->InitVideoStream(playlist.c_str(), GUID{}, 0), S_OK);
        // Reading is begun before the audio interface is asked for its format.
        ASSERT_EQ(s.video->BeginFrameRead(0, 0, 0), S_OK);
        IZQAudioStream* audio = nullptr;
        ASSERT_EQ(s.plugIn->QueryInterface(IID_IZQAudioStream, reinterpret_cast<void**>(&audio)), S_OK);
        WAVEFORMATEX format{};
        ASSERT_EQ(audio->Op1(reinterpret_cast<DWORD_PTR>(&format)), S_OK);
        EXPECT_EQ(format.nSamplesPerSec, 22050u);
        EXPECT_EQ(format.nChannels, 2u);
        // The component reads the whole stream, then playback drains it block
        // by block until the reader says the stream has ended.
        DWORD state = WEB_STREAM_STATE_STREAMING;
        // Polls for at most 1000 * 10 ms, so a stream that never ends fails the assertion below
        // after some ten seconds instead of hanging the test.
        for (int i = 0; i < 1000 && state == WEB_STREAM_STATE_STREAMING; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            audio->Op3(reinterpret_cast<DWORD_PTR>(&state));
        }
        ASSERT_EQ(state, WEB_STREAM_STATE_ENDED);
        std::vector<char> received;
        bool stop = false;
        std::vector<BYTE> block(8192);
        for (int i = 0; i < 1000 && !stop; ++i) {
            std::fill(block.begin(), block.end(), BYTE(0));
            // The amount has to be read before the fill, which takes the bytes out of the queue.
            DWORD queued = 0;
            IZQStreamingBufferCallback* queue = nullptr;
            ASSERT_EQ(s.plugIn->QueryInterface(IID_IZQStreamingBufferCallback, reinterpret_cast<void**>(&queue)), S_OK);
            queue->QueuedBytes(reinterpret_cast<DWORD_PTR>(&queued));
            // Released in each round, or the count checked at the end of Stream would not reach
            // zero.
            queue->Release();
            // A short fill sits at the end of the block with silence before it. If the last 5312
            // bytes meet a block of 8192, they start at offset 2880, hence the range counted back
            // from the end.
            const DWORD n = std::min<DWORD>(queued, DWORD(block.size()));
            if (FillWebStreamAudio(s.plugIn, block.data(), DWORD(block.size()), &stop))
                received.insert(received.end(), block.end() - n, block.end());
        }
        EXPECT_TRUE(stop) << "the end of the stream stops playback";
        EXPECT_EQ(received.size(), pcm.size());
        EXPECT_TRUE(received == pcm);
        // Must come before the Stream object is destroyed, which expects to drop the last
        // reference.
        audio->Release();
        EXPECT_EQ(s.video->EndFrameRead(), S_OK);
    }
}

TEST(WebStream, PicturesOfAStreamedVideoAreTheFramesAtTheirTimesForwardAndBack)
{
    tev::test::TempDir dir;
    const MediaClip* mp4 = nullptr;
    for (const MediaClip& clip : ContainerClips())
        if (std::string(clip.name) == "clip.mp4")
            mp4 = &clip;
    ASSERT_FALSE(MakeClip(dir.Path().string(), *mp4).empty());
    tev::test::LoopbackServer server(
        {"python3", tev::test::SourceDir() + "/tests/import/range_http_server.py", dir.Path().string()});
    ASSERT_GT(server.Port(), 0);
    const std::string playlist = WriteText(dir / "clip.asx",
                                           "<asx><entry><ref href=\"" + server.Url("/clip.mp4") + "\"/></entry></asx>");
    Stream s;
    ASSERT_EQ(s.video->InitVideoStream(playlist.c_str(), MEDIASUBTYPE_RGB24, 0), S_OK);
    ASSERT_EQ(s.video->BeginFrameRead(0, 0, 0), S_OK);
    // Frame n is grey 16 + 4n: 40 ms apart, each one asked 1 ms in.
    for (const int n : {0, 5, 6, 30, 12, 49, 3}) {
        // Frame 5 covers 200 to 239 ms and is asked for at 201. A time just inside the frame
        // avoids a tie at its boundary.
        LONGLONG ms = n * 40 + 1, duration = 0;
        BITMAPINFOHEADER* frame = nullptr;
        ASSERT_EQ(s.video->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &ms, &duration, &frame, 0, 0), S_OK) << n;
        ASSERT_EQ(frame->biBitCount, 24);
        EXPECT_EQ(frame->biWidth, 160);
        // DIB rows are padded to a multiple of 4 bytes; 160 * 3 = 480 already is one.
        const LONG stride = ((frame->biWidth * 3 + 3) / 4) * 4;
        // A 24-bit picture has no colour table, so the pixels follow the header directly. The
        // pointer goes to the middle row and column 80, the centre of 160.
        const BYTE* centre = reinterpret_cast<const BYTE*>(frame + 1) + (frame->biHeight / 2) * stride + 80 * 3;
        EXPECT_EQ(FrameNumberOfGrey(centre[1]), n) << "asked at " << ms << " ms";
        EXPECT_EQ(duration, 40);
    }
    EXPECT_EQ(s.video->EndFrameRead(), S_OK);
}

TEST(WebStream, PreviewPlaylistsArePrivateAndOnlyForWindowsMediaStreams)
{
    // A local path and an address of another type come back as they are; the .wmv address below
    // gets a playlist file instead.
    EXPECT_EQ(MakeStreamPlaylistFile("/media/local.wmv"), "/media/local.wmv");
    EXPECT_EQ(MakeStreamPlaylistFile("http://a.invalid/clip.mpg"), "http://a.invalid/clip.mpg");
    const std::string playlist = MakeStreamPlaylistFile("http://a.invalid/a&b=\"2\"/clip.wmv");
    ASSERT_NE(playlist, "http://a.invalid/a&b=\"2\"/clip.wmv");
    EXPECT_EQ(FindPlaylistAddress(playlist.c_str()), "http://a.invalid/a&b=\"2\"/clip.wmv") << "read back whole";
    std::ifstream in(playlist);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Inside an XML attribute, & and the double quote must be escaped, or they would break the
    // markup and cut the address short.
    EXPECT_NE(text.find("a&amp;b=&quot;2&quot;/"), std::string::npos) << text;
    struct stat folder {};
    ASSERT_EQ(stat(std::filesystem::path(playlist).parent_path().c_str(), &folder), 0);
    // The mask 0077 picks the permission bits of group and others, all of which must be clear on
    // the folder.
    EXPECT_EQ(folder.st_mode & 0077, 0u) << "no other user may read or place it";
    // Takes no path: the module itself remembers which playlist it made.
    DeleteStreamPlaylistFile();
    EXPECT_FALSE(std::filesystem::exists(playlist));
}
