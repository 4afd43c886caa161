/*
 * Checks how a video allocator hands out, pools, adopts and drops reference-counted frames. Most
 * tests ask the fixture's allocator for a small 24-bit frame, release it, and then watch the free
 * and in-use counts or the address of the pixels to tell a reused buffer from a new one. Releasing
 * a reusable frame puts it among the free ones, and the next allocation decides what is reused and
 * what is thrown away. The last tests cover the list of allocator names and the plain buffer
 * allocators.
 */
#include "core/LogChannels.h"
#include "core/Memory.h"
#include "pictures/DibToolkit.h"
#include "video/VideoAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A buffer width of 0 leaves the buffer as wide as the picture; a larger one describes a narrow
// picture inside a wider buffer, as Request(12, 8, 16) does.
VideoFrameInfo Request(int32_t w, int32_t h, int32_t bufferWidth = 0)
{
    VideoFrameInfo info;
    info.Clear();
    info.Set(MEDIASUBTYPE_RGB24, SIZE{w, h}, -1.0, bufferWidth);
    return info;
}

// Googletest builds the fixture anew for every test, so the counts start without frames of an
// earlier test. The destructor gives back the reference from Create; the frames are for each test
// to release.
struct AllocatorTest : ::testing::Test {
    CZQVideoAllocator* allocator = CZQVideoAllocator::Create("Test");
    ~AllocatorTest() override { allocator->Release(); }
    IZQVideoFrame* Alloc(const VideoFrameInfo& info, DWORD flags = VFA_REUSABLE)
    {
        // EXPECT_EQ does not leave the function, so after a failed allocation the caller may get
        // this null back.
        IZQVideoFrame* f = nullptr;
        EXPECT_EQ(allocator->AllocVideoFrame(&f, &info, flags, __FILE__, __LINE__), S_OK);
        return f;
    }
};

TEST_F(AllocatorTest, AFreeFrameOfTheSameFormatIsReusedWithTheNewDescription)
{
    IZQVideoFrame* first = Alloc(Request(16, 8));
    BYTE* bits = first->GetBits();
    first->Release();
    EXPECT_EQ(allocator->GetFreeCount(), 1u);
    // 12 visible pixels in a buffer 16 wide need the same memory as the 16 x 8 frame just
    // released, so the free buffer fits although the visible size differs.
    VideoFrameInfo narrower = Request(12, 8, 16);
    narrower.SetAspectRatio(16.0 / 9.0);
    IZQVideoFrame* again = Alloc(narrower);
    // The same address shows that the buffer was taken over; the checks after it show that size,
    // rectangle and aspect ratio come from the new request and not from the old frame.
    EXPECT_EQ(again->GetBits(), bits);
    EXPECT_EQ(again->GetFrameSize().cx, 12);
    EXPECT_EQ(again->GetRect().right, 12);
    EXPECT_NEAR(again->GetAspectRatio(), 16.0 / 9.0, 1e-9);
    again->Release();
}

TEST_F(AllocatorTest, AReaderFrameHeldOnlyByTheCallerIsAdoptedAsAWritableFrame)
{
    CZQVideoAllocator* other = CZQVideoAllocator::Create("Other");
    // The flags are set after the allocation, because read-only bits in a request are cleared by
    // the allocator.
    const auto readerFrame = [](IZQVideoAllocator* from, DWORD flags) {
        IZQVideoFrame* f = nullptr;
        const VideoFrameInfo info = Request(16, 8);
        EXPECT_EQ(from->AllocVideoFrame(&f, &info, VFA_REUSABLE, __FILE__, __LINE__), S_OK);
        EXPECT_EQ(f->SetFlags(flags), S_OK);
        return f;
    };
    IZQVideoFrame* sole = readerFrame(allocator, VFI_READER_FRAME);
    EXPECT_TRUE(AdoptReaderFrame(allocator, sole));
    EXPECT_EQ(sole->GetFlags(), 0u);
    EXPECT_EQ(sole->SetFlags(0), S_OK) << "no read-only bit is left";

    IZQVideoFrame* shared = readerFrame(allocator, VFI_READER_FRAME);
    // The count is now 2. Adoption has to fail here, since writing into the frame would change
    // what the other holder sees.
    shared->AddRef(); // the reader keeps one
    EXPECT_FALSE(AdoptReaderFrame(allocator, shared));
    EXPECT_EQ(shared->GetFlags(), VFI_READER_FRAME);
    shared->Release();

    // One holder and the right allocator are not enough: the additional VFI_READ_ONLY bit rules
    // the adoption out.
    IZQVideoFrame* readOnly = readerFrame(allocator, VFI_READ_ONLY | VFI_READER_FRAME);
    EXPECT_FALSE(AdoptReaderFrame(allocator, readOnly));
    IZQVideoFrame* foreign = readerFrame(other, VFI_READER_FRAME);
    EXPECT_FALSE(AdoptReaderFrame(allocator, foreign)) << "a frame of another allocator";
    EXPECT_EQ(foreign->GetFlags(), VFI_READER_FRAME);
    // Each of the four frames has one reference left here: the extra one on the shared frame went
    // back above, and adoption took none.
    for (IZQVideoFrame* f : {sole, shared, readOnly, foreign})
        f->Release();
    other->Release();
}

TEST_F(AllocatorTest, AlphaDecidesReuseBothWays)
{
    Alloc(Request(16, 8), VFA_REUSABLE | VFA_ALPHA)->Release();
    // The free frame has an alpha plane and this request wants none, so a new frame is made and
    // the free one stays in the pool, which the count of 1 confirms.
    IZQVideoFrame* plain = Alloc(Request(16, 8));
    EXPECT_EQ(plain->GetAlphaFormat(), nullptr);
    EXPECT_EQ(allocator->GetFreeCount(), 1u);
    plain->Release();
    // Now a frame with alpha and one without are both free. The result must have a plane, filled
    // with 255, while the picture itself is cleared to 0.
    IZQVideoFrame* opaque = Alloc(Request(16, 8), VFA_REUSABLE | VFA_ALPHA_OPAQUE | VFA_BLACK);
    ASSERT_NE(opaque->GetAlphaFormat(), nullptr);
    EXPECT_EQ(opaque->GetAlphaBits()[0], 255);
    EXPECT_EQ(opaque->GetBits()[0], 0);
    opaque->Release();
}

TEST_F(AllocatorTest, ReadOnlyBitsOfTheRequestAreCleared)
{
    VideoFrameInfo info = Request(4, 4);
    info.flags = VFI_READ_ONLY_MASK;
    IZQVideoFrame* f = Alloc(info);
    EXPECT_EQ(f->GetFlags(), 0u);
    f->Release();
    IZQVideoFrame* out = nullptr;
    // A height of 0 is refused with an error code, as is a missing output pointer.
    VideoFrameInfo invalid = Request(4, 0);
    EXPECT_EQ(allocator->AllocVideoFrame(&out, &invalid, 0, __FILE__, __LINE__), E_INVALIDARG);
    EXPECT_EQ(allocator->AllocVideoFrame(nullptr, &info, 0, __FILE__, __LINE__), E_INVALIDARG);
}

TEST_F(AllocatorTest, AtMostFiveReusableFramesSurviveTheNextAllocation)
{
    std::vector<IZQVideoFrame*> frames;
    for (int i = 0; i < 6; ++i)
        frames.push_back(Alloc(Request(8, 8)));
    // Kept for comparing addresses and not for reading, since the block may be freed by the next
    // allocation.
    const BYTE* oldest = frames[0]->GetBits();
    for (IZQVideoFrame* f : frames)
        f->Release();
    EXPECT_EQ(allocator->GetFreeCount(), 6u);    // giving back does not collect
    IZQVideoFrame* other = Alloc(Request(8, 9)); // a new reusable frame of another format
    // One frame in use and four free ones: of the six free frames two were dropped to come down to
    // five in total.
    EXPECT_EQ(allocator->GetFreeCount() + allocator->GetInUseCount(), 5u);
    IZQVideoFrame* reused = Alloc(Request(8, 8));
    EXPECT_NE(reused->GetBits(), oldest); // the oldest free one went first
    reused->Release();
    other->Release();
}

TEST_F(AllocatorTest, CollectionCannotGoBelowTheFramesInUse)
{
    std::vector<IZQVideoFrame*> frames;
    for (int i = 0; i < 7; ++i)
        frames.push_back(Alloc(Request(8, 8)));
    frames.back()->Release();
    frames.pop_back();
    // The height of 7 fits no pooled frame, so a new one is made. Six frames were in use and one
    // was free; the total may stay above five because frames in use cannot be dropped.
    IZQVideoFrame* more = Alloc(Request(8, 7)); // 7 in use, the free one goes
    EXPECT_EQ(allocator->GetFreeCount(), 0u);
    EXPECT_EQ(allocator->GetInUseCount(), 7u);
    more->Release();
    for (IZQVideoFrame* f : frames)
        f->Release();
}

TEST_F(AllocatorTest, AFrameOutlivesItsAllocator)
{
    CZQVideoAllocator* own = CZQVideoAllocator::Create("Export");
    IZQVideoFrame* f = nullptr;
    const VideoFrameInfo info = Request(4, 4);
    ASSERT_EQ(own->AllocVideoFrame(&f, &info, VFA_REUSABLE | VFA_BLACK, __FILE__, __LINE__), S_OK);
    // The total is read while the frame lives, and its size before the last release, as the frame
    // must not be touched after that.
    const int64_t total = GetVideoFrameBytesTotal();
    const LONG bytes = f->GetImageSize();
    own->Release();
    EXPECT_EQ(f->GetBits()[0], 0); // still usable
    f->Release();
    // With its allocator released, the frame has no pool to return to, so its memory is freed and
    // the total falls by exactly its image size.
    EXPECT_EQ(GetVideoFrameBytesTotal(), total - bytes);
}

TEST_F(AllocatorTest, TheDeveloperViewHoldsAReferenceToEachFrameWhileItLives)
{
    IZQVideoFrame* f = Alloc(Request(4, 4));
    ASSERT_NE(f, nullptr);
    {
        // The inner block ends the life of the views, and with them their references, before the
        // counts are taken again.
        const std::vector<VideoAllocatorView> views = ViewVideoAllocators();
        const auto own = std::find_if(views.begin(), views.end(),
                                      [](const VideoAllocatorView& v) { return v.name == "Test"; });
        ASSERT_NE(own, views.end());
        ASSERT_EQ(own->inUse.size(), 1u);
        EXPECT_EQ(own->inUse[0], f);
        EXPECT_EQ(f->AddRef(), 3u) << "ours, the view's, and this one";
        f->Release();
    }
    // This AddRef adds a reference of its own, which is why two releases of the frame follow at
    // the end.
    EXPECT_EQ(f->AddRef(), 2u) << "the view gave its reference back";
    EXPECT_EQ(allocator->AddRef(), 2u) << "and the one it took to its allocator";
    allocator->Release();
    f->Release();
    f->Release();
}

TEST(VideoAllocatorRegistryTest, DefaultComesFirstAndOthersFollow)
{
    // Created before this test asks for the default allocator, so the order of the names does not
    // simply follow the order of the calls here.
    CZQVideoAllocator* own = CZQVideoAllocator::Create("ExportJpegsFromVIP");
    IZQVideoAllocator* def = GetDefaultVideoAllocator();
    const std::list<std::string> names = GetVideoAllocatorNames();
    EXPECT_EQ(names.front(), "Default");
    EXPECT_EQ(names.back(), "ExportJpegsFromVIP");
    // The allocators' channel is offered in the logging console at level 1.
    LoggerConsoleRecord record;
    GetLoggerRegistry().ReadConsoleRecord(record);
    const auto channel = std::find_if(record.entries.begin(), record.entries.end(), [](const LoggerConsoleEntry& e) {
        return std::string(e.name) == "Video Allocator";
    });
    ASSERT_NE(channel, record.entries.end());
    EXPECT_EQ(channel->level, 1);
    own->Release();
    def->Release();
}

TEST(BufferAllocatorTest, KindsAndTheAccountedBlock)
{
    EXPECT_EQ(CreateBufferAllocator(3), nullptr);
    std::unique_ptr<IBufferAllocator> accounted(CreateBufferAllocator(1));
    // The counter is global, so the test compares against its value beforehand instead of against
    // 0.
    const LONG before = g_AllocCategoryBytes[20].load();
    void* block = accounted->Alloc(100, 20, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    // 100 bytes were asked for and 104 are booked. Free has to name the same category, or the
    // amount would not come off this counter.
    EXPECT_EQ(g_AllocCategoryBytes[20].load(), before + 104);
    accounted->Free(block, 20);
    EXPECT_EQ(g_AllocCategoryBytes[20].load(), before);
    for (int kind : {0, 2}) {
        std::unique_ptr<IBufferAllocator> plain(CreateBufferAllocator(kind));
        void* p = plain->Alloc(64, 0, nullptr, 0);
        EXPECT_NE(p, nullptr);
        plain->Free(p, 0);
    }
}

} // namespace
