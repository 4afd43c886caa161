/*
 * Checks how raw sample files of 8, 16 and 24 bits become floats and return to disk. Each test
 * writes a small file, opens it with OpenRaw and goes through a pointer to read or change its
 * values. WriteAllPagesForSI then puts the pages back, after the pointer is freed, and the bytes
 * of the file show the result.
 */
#include "ModelFixture.h"

#include "audio/SamplePages.h"
#include "audio/VPointer.h"
#include "model/Sample.h"

#include <cstring>
#include <fstream>

namespace {

using PageConversionTest = ModelFixture;

// Opens an existing file as a sample without a project. The length counts values, not bytes: 3
// values of 24 bits are 9 bytes.
SampleInfo* OpenRaw(const std::string& path, int32_t values, int32_t bits)
{
    NewSampleParams r;
    r.Init();
    r.nsp_MediaFlags = MF_FILE | MF_EXISTS;
    r.nsp_Length = values;
    r.nsp_Bits = bits;
    return CreateSample(nullptr, &r, path.c_str(), false);
}

TEST_F(PageConversionTest, TwentyFourBitValuesReadAsFloats)
{
    const std::string path = temp / "raw24.S0";
    {
        std::ofstream f(path, std::ios::binary);
        const unsigned char bytes[] = {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0, 0, 0};
        f.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    SampleInfo* s = OpenRaw(path, 3, 24);
    ASSERT_NE(s, nullptr);
    VPointer* p = CreateFloatPointer(s, 0, VP_READ, __FILE__, __LINE__);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ReadSampleAsFloat(p), 1.0f);
    // The largest value, 8388607, reads as exactly 1, so the most negative one, -8388608, lands
    // one float step below -1.
    EXPECT_EQ(ReadSampleAsFloat(p), -(1.0f + 1.0f / 8388608.0f));
    EXPECT_EQ(ReadSampleAsFloat(p), 0.0f);
    FreeVPointer(p, __FILE__, __LINE__);
    // Writing the page back leaves the file as it was.
    VPointer* w = CreateFloatPointer(s, 0, VP_WRITE, __FILE__, __LINE__);
    FreeVPointer(w, __FILE__, __LINE__);
    ASSERT_EQ(WriteAllPagesForSI(nullptr, s), 1);
    const std::string data = tev::test::ReadFileText(path);
    EXPECT_EQ(data, std::string("\xFF\xFF\x7F\x00\x00\x80\x00\x00\x00", 9));
    DeleteSample(nullptr, s);
}

TEST_F(PageConversionTest, EightBitFilesHoldUnsignedValues)
{
    const std::string path = temp / "raw8.S0";
    {
        std::ofstream f(path, std::ios::binary);
        const unsigned char bytes[] = {0x80, 0x00, 0xFF};
        f.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    SampleInfo* s = OpenRaw(path, 3, 8);
    ASSERT_NE(s, nullptr);
    VPointer* p = CreateBytePointer(s, 0, VP_READ | VP_WRITE, __FILE__, __LINE__);
    // Bytes are centred on 0x80 and not scaled to 1: 0x80 reads as 0, 0x00 as -128 and 0xFF as
    // 127.
    EXPECT_EQ(ReadSampleAsFloat(p), 0.0f);
    EXPECT_EQ(ReadSampleAsFloat(p), -128.0f);
    EXPECT_EQ(ReadSampleAsFloat(p), 127.0f);
    ASSERT_EQ(MovePointer(p, 0), 1);
    // Writing 1 stores 128 + 1 = 0x81. The pointer was moved back to 0, so the other two bytes
    // stay.
    WriteSampleFromFloat(p, 1.0f);
    FreeVPointer(p, __FILE__, __LINE__);
    ASSERT_EQ(WriteAllPagesForSI(nullptr, s), 1);
    EXPECT_EQ(tev::test::ReadFileText(path), std::string("\x81\x00\xFF", 3));
    DeleteSample(nullptr, s);
}

TEST_F(PageConversionTest, BlocksMarkedForOverwriteAreNotRead)
{
    const std::string path = temp / "skip.S0";
    {
        std::ofstream f(path, std::ios::binary);
        const std::string ones(4, '\x01');
        f.write(ones.data(), 4);
    }
    SampleInfo* s = OpenRaw(path, 2, 16);
    ASSERT_NE(s, nullptr);
    // Both values of the file are announced as about to be overwritten, so its old content is not
    // needed.
    MarkPagesDirty(s, 0, 2);
    EXPECT_TRUE(FirstEntry<BlockEntry>(&s->si_Blocks)->be_Flags & BE_NO_FILE_DATA);
    VPointer* w = CreateShortPointer(s, 0, VP_WRITE, __FILE__, __LINE__);
    WriteSampleFromFloat(w, 5.0f);
    WriteSampleFromFloat(w, 6.0f);
    FreeVPointer(w, __FILE__, __LINE__);
    ASSERT_EQ(WriteAllPagesForSI(nullptr, s), 1);
    // Once written, the file holds valid data for the block and the flag is gone.
    EXPECT_FALSE(FirstEntry<BlockEntry>(&s->si_Blocks)->be_Flags & BE_NO_FILE_DATA);
    EXPECT_EQ(tev::test::ReadFileText(path), std::string("\x05\x00\x06\x00", 4));
    DeleteSample(nullptr, s);
}

} // namespace
