/*
 * Builds small RIFF files with the writer helpers and reads them back two ways: through the chunk
 * walker and finder, and through a Python script whose listing does not depend on the reader under
 * test. WriteSample makes the file that three of the tests share, and Names turns a walk into a
 * list of chunk names. Each reading test first calls FindRiffForm, because the form it fills in is
 * the parent that bounds later walks and searches.
 */
#include "platform/mmio/RiffChunks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using tev::test::TempDir;

constexpr FOURCC kTest = mmioFOURCC('T', 'E', 'S', 'T');

// RIFF 'TEST' { 'odd1'(3) LIST 'sub ' { 'evn2'(4) } 'emp4'(0) } through the
// writer helpers.
void WriteSample(const std::string& path)
{
    // gtest's fatal assertions need a function that returns void, and a failure here leaves only
    // this helper, not the calling test.
    HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
    ASSERT_NE(h, nullptr);
    MMCKINFO form, list;
    ASSERT_EQ(BeginRiffForm(h, &form, kTest), MMSYSERR_NOERROR);
    ASSERT_EQ(WriteChunk(h, mmioFOURCC('o', 'd', 'd', '1'), "abc", 3), MMSYSERR_NOERROR);
    ASSERT_EQ(BeginListChunk(h, &list, mmioFOURCC('s', 'u', 'b', ' ')), MMSYSERR_NOERROR);
    ASSERT_EQ(WriteChunk(h, mmioFOURCC('e', 'v', 'n', '2'), "wxyz", 4), MMSYSERR_NOERROR);
    // Chunks close from the inside out: ascending fixes the size of the list, and emp4 then
    // becomes its sibling. Left open, the list would take emp4 in as well.
    ASSERT_EQ(mmioAscend(h, &list, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(WriteChunk(h, mmioFOURCC('e', 'm', 'p', '4'), nullptr, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioAscend(h, &form, 0), MMSYSERR_NOERROR);
    mmioClose(h, 0);
}

std::vector<std::string> Names(HMMIO h, const MMCKINFO& parent, ChunkWalk* walked, ChunkBounds bounds,
                               ChunkDamage* damage = nullptr)
{
    std::vector<std::string> names;
    *walked = WalkChunks(
        h, parent,
        [&](const MMCKINFO& ck) {
            // Every list has the id LIST, so its type tells more: the sample's list appears as
            // "sub ".
            names.push_back(FourCCText(ck.ckid == FOURCC_LIST ? ck.fccType : ck.ckid));
            return true;
        },
        bounds, damage);
    return names;
}

TEST(RiffChunks, WriterOutputIsWalkedInOrderWithPadding)
{
    TempDir dir;
    const std::string path = dir / "sample.riff";
    WriteSample(path);
    auto result = tev::test::RunPythonScript("platform/mmio/riff_walk.py", {path});
    // The form's 48 is 4 for its type, 12 for odd1 with its pad byte, 24 for the list and 8 for
    // emp4. The pad is not counted in odd1's own 3.
    EXPECT_EQ(result.output,
              "RIFF 48 TEST\n"
              "  odd1 3\n"
              "  LIST 16 sub \n"
              "    evn2 4\n"
              "  emp4 0\n");

    HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    MMCKINFO form;
    ASSERT_TRUE(FindRiffForm(h, kTest, &form));
    ChunkWalk walked;
    EXPECT_EQ(Names(h, form, &walked, ChunkBounds::Checked), (std::vector<std::string>{"odd1", "sub ", "emp4"}));
    EXPECT_EQ(walked, ChunkWalk::Done);

    // A read stops at the chunk's end; the rest keeps what the caller put there.
    char bytes[6] = "-----";
    MMCKINFO odd;
    ASSERT_TRUE(FindChunk(h, form, mmioFOURCC('o', 'd', 'd', '1'), &odd));
    // Asking for 5 bytes of a 3-byte chunk is no error, and the array's sixth byte stays zero to
    // end the string.
    EXPECT_EQ(ReadChunkData(h, odd, bytes, 5), MMSYSERR_NOERROR);
    EXPECT_STREQ(bytes, "abc--");
    mmioClose(h, 0);
}

TEST(RiffChunks, StringChunkHoldsTheTextAndItsZeroAndAnEmptyTextWritesNone)
{
    TempDir dir;
    const std::string path = dir / "text.riff";
    HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
    ASSERT_NE(h, nullptr);
    MMCKINFO form;
    ASSERT_EQ(BeginRiffForm(h, &form, kTest), MMSYSERR_NOERROR);
    EXPECT_EQ(WriteStringChunk(h, mmioFOURCC('t', 'x', 't', '1'), "ab"), MMSYSERR_NOERROR);
    EXPECT_EQ(WriteStringChunk(h, mmioFOURCC('e', 'm', 'p', 't'), ""), MMSYSERR_NOERROR);
    EXPECT_EQ(WriteStringChunk(h, mmioFOURCC('n', 'u', 'l', 'l'), nullptr), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioAscend(h, &form, 0), MMSYSERR_NOERROR);
    mmioClose(h, 0);
    auto result = tev::test::RunPythonScript("platform/mmio/riff_walk.py", {path});
    // 16 is 4 for the form type, 8 for the chunk header, 3 for "ab" with its zero, and 1 pad byte.
    EXPECT_EQ(result.output,
              "RIFF 16 TEST\n"
              "  txt1 3\n");
}

TEST(RiffChunks, FindChunkLooksAmongDirectSubChunksFromTheGivenPosition)
{
    TempDir dir;
    const std::string path = dir / "sample.riff";
    WriteSample(path);
    HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    MMCKINFO form, ck;
    ASSERT_TRUE(FindRiffForm(h, kTest, &form));

    ASSERT_TRUE(FindChunk(h, form, mmioFOURCC('e', 'm', 'p', '4'), &ck));
    EXPECT_EQ(ck.cksize, 0u);
    // A found chunk leaves the file position at the start of its data, ready for reading.
    EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), static_cast<LONG>(ck.dwDataOffset));
    // evn2 lies inside the LIST, not directly in the form.
    EXPECT_FALSE(FindChunk(h, form, mmioFOURCC('e', 'v', 'n', '2'), &ck));
    // Behind odd1 there is no odd1.
    ASSERT_TRUE(FindChunk(h, form, mmioFOURCC('o', 'd', 'd', '1'), &ck));
    // Without a start offset the search begins at the form's first chunk, which is why odd1 was
    // found even after emp4.
    EXPECT_FALSE(FindChunk(h, form, mmioFOURCC('o', 'd', 'd', '1'), &ck, NextChunkOffset(ck)));
    mmioClose(h, 0);
}

TEST(RiffChunks, AChunkRunningPastItsParentIsDamageUnlessLenient)
{
    TempDir dir;
    const std::string path = dir / "cut.riff";
    WriteSample(path);
    // odd1 claims 200 bytes.
    HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_READWRITE);
    const BYTE size[4] = {200, 0, 0, 0};
    // Offset 16 is odd1's size field, after the 12-byte form header and the 4-byte id. Its data
    // starts at 20, so 200 bytes would end at 220, far beyond the form's end at 56.
    ASSERT_EQ(mmioSeek(h, 16, SEEK_SET), 16);
    ASSERT_EQ(mmioWrite(h, size, 4), 4);
    MMCKINFO form;
    ASSERT_TRUE(FindRiffForm(h, kTest, &form));

    ChunkWalk walked;
    ChunkDamage damage;
    EXPECT_TRUE(Names(h, form, &walked, ChunkBounds::Checked, &damage).empty());
    EXPECT_EQ(walked, ChunkWalk::Damaged);
    EXPECT_EQ(damage.fault, ChunkDamage::RunsPastParent);
    // The position reported is that of the chunk's header, not its data.
    EXPECT_EQ(damage.position, 12u);
    EXPECT_EQ(FourCCText(damage.ckid), "odd1");

    // The lenient walk hands over the overlong chunk and then ends normally, since its claimed end
    // leaves no room for a sibling.
    EXPECT_EQ(Names(h, form, &walked, ChunkBounds::Lenient), (std::vector<std::string>{"odd1"}));
    EXPECT_EQ(walked, ChunkWalk::Done);
    mmioClose(h, 0);
}

TEST(RiffChunks, FourCCTextShowsUnprintableBytesAsQuestionMarks)
{
    EXPECT_EQ(FourCCText(mmioFOURCC('a', 1, 'c', 127)), "a?c?");
}

} // namespace
