// The live picture stream over a ring buffer that a test fills with an
// MPEG program stream made by ffmpeg, block by block as a writer would:
// the stream opens only once enough is buffered, a time the buffer has not
// reached shows the newest picture there is, and once the buffer has the
// time the picture is the one a reader of the whole file shows.
#include "import/LiveStreamInput.h"

#include "tests/import/MediaFiles.h"

#include "platform/com/RefCounted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// A ring buffer that keeps the bytes from `base` on of what was added.
class TestRing final : public RefCounted<IZQAbstractStreamRead> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IZQAbstractStreamRead))
            return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IZQAbstractStreamRead*>(this);
        return S_OK;
    }
    HRESULT GetStreamCount(uint32_t* count, uint32_t) override { return *count = 1, S_OK; }
    HRESULT GetStreamInfo(uint32_t, uint32_t*, StreamInfo** out, uint32_t) override
    {
        if (silent)
            return E_FAIL;
        *out = static_cast<StreamInfo*>(CoTaskMemAlloc(sizeof(StreamInfo)));
        **out = StreamInfo{{0, 0}, 0, base, uint64_t(kept.size())};
        return S_OK;
    }
    HRESULT GetData(uint32_t, void* destination, uint64_t position, uint64_t length, uint32_t) override
    {
        if (position < base || position + length > kept.size())
            return ++refused, E_FAIL;
        std::memcpy(destination, kept.data() + position, length);
        ++reads;
        return S_OK;
    }
    void Add(const std::string& bytes, size_t count)
    {
        const size_t take = std::min(count, bytes.size() - kept.size());
        kept.insert(kept.end(), bytes.begin() + long(kept.size()), bytes.begin() + long(kept.size() + take));
    }

    std::vector<uint8_t> kept; // all bytes added; those before base count as overwritten
    uint64_t base = 0;
    bool silent = false; // tells nothing of what it keeps
    int reads = 0, refused = 0;
};

class LiveStreamInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir / "live.mpg";
        ASSERT_TRUE(media::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25",
                                "-t", "8", "-c:v", "mpeg2video", "-b:v", "400k", "-g", "12", "-f", "vob", path}));
        bytes = tev::test::ReadFileText(path);
        ASSERT_GT(bytes.size(), 200'000u);
        ring = new TestRing;
    }
    void TearDown() override { ring->Release(); }
    // The picture a reader of the whole file shows at the time.
    std::vector<uint8_t> FilePicture(int64_t ms)
    {
        VideoDecoder file;
        EXPECT_EQ(file.Open(path.c_str()), S_OK);
        return Pixels(file.FrameAt(ms, false, FramePixels::Bgr24));
    }
    static std::vector<uint8_t> Pixels(const BITMAPINFOHEADER* frame)
    {
        if (!frame)
            return {};
        const auto* first = reinterpret_cast<const uint8_t*>(frame + 1);
        return {first, first + frame->biSizeImage};
    }

    tev::test::TempDir dir;
    std::string path, bytes;
    TestRing* ring = nullptr;
};

TEST_F(LiveStreamInputTest, ItOpensOnceEnoughIsBufferedAndShowsATimeOnceTheBufferHasIt)
{
    LiveVideoDecoder live(ring);
    ring->Add(bytes, 32 * 1024);
    EXPECT_FALSE(live.Open()) << "too little to know the streams";
    ring->Add(bytes, 96 * 1024);
    ring->silent = true;
    LiveVideoDecoder blind(ring);
    EXPECT_FALSE(blind.Open()) << "a buffer that does not tell its range";
    ring->silent = false;

    LiveVideoDecoder opened(ring);
    ASSERT_TRUE(opened.Open());
    const auto early = Pixels(opened.FrameAt(4000, FramePixels::Bgr24));
    ASSERT_FALSE(early.empty());
    EXPECT_LT(opened.DecodedMs(), 4000) << "the buffer does not reach four seconds yet";
    EXPECT_NE(early, FilePicture(4000));

    ring->Add(bytes, bytes.size());
    EXPECT_EQ(Pixels(opened.FrameAt(4000, FramePixels::Bgr24)), FilePicture(4000));
    EXPECT_EQ(opened.DecodedMs(), 4000);
    EXPECT_EQ(Pixels(opened.FrameAt(4000, FramePixels::Bgra32)).size(), 160u * 120u * 4u) << "the layout asked";
}

// The writer overtook the reader: it reads on at the oldest byte kept and
// never asks for bytes the buffer no longer holds.
TEST_F(LiveStreamInputTest, ABufferThatMovedOnIsReadOnFromItsOldestByte)
{
    ring->Add(bytes, 128 * 1024);
    LiveVideoDecoder live(ring);
    ASSERT_TRUE(live.Open());
    ASSERT_FALSE(Pixels(live.FrameAt(0, FramePixels::Bgr24)).empty());
    const int64_t before = live.DecodedMs();
    ring->Add(bytes, bytes.size());
    ring->base = ring->kept.size() / 2;
    const int readsBefore = ring->reads;
    EXPECT_FALSE(Pixels(live.FrameAt(5000, FramePixels::Bgr24)).empty());
    EXPECT_GT(ring->reads, readsBefore);
    EXPECT_EQ(ring->refused, 0);
    EXPECT_GT(live.DecodedMs(), before);
}

} // namespace
