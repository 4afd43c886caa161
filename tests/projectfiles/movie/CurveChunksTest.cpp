// Envelope curves and link records through their chunks, and the flag-word
// conversions between reader, loader and import.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "audio/LinkRecords.h"
#include "projectfiles/CurveChunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using CurveChunksTest = ModelFixture;

// Writes chunks with `write` into a RIFF QOWA file, then visits its
// top-level chunks in order with `read`.
template <class Write, class Read>
void WriteThenRead(const std::string& path, Write write, Read read)
{
    // The ASSERT macros return from this helper alone, not from the test that called it. The
    // failure is recorded, but the caller's next statement still runs.
    MMIOINFO info{};
    HMMIO file = mmioOpen(path.c_str(), &info, MMIO_CREATE | MMIO_READWRITE);
    ASSERT_NE(file, nullptr);
    MMCKINFO riff{};
    riff.fccType = FORM_QOWA;
    ASSERT_EQ(mmioCreateChunk(file, &riff, MMIO_CREATERIFF), MMSYSERR_NOERROR);
    write(file);
    ASSERT_EQ(mmioAscend(file, &riff, 0), MMSYSERR_NOERROR);
    mmioClose(file, 0);

    file = mmioOpen(path.c_str(), &info, MMIO_READ);
    ASSERT_NE(file, nullptr);
    MMCKINFO form{};
    form.fccType = FORM_QOWA;
    ASSERT_EQ(mmioDescend(file, &form, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    // The RIFF data begins with the four-byte form type, so the first chunk starts 4 bytes in, and
    // cksize counts those bytes too. The pos + 8 test asks for room for a complete chunk header
    // before descending.
    for (ULONGLONG pos = form.dwDataOffset + 4; pos + 8 <= form.dwDataOffset + form.cksize;) {
        mmioSeek64(file, static_cast<LONGLONG>(pos), SEEK_SET);
        MMCKINFO ck{};
        ASSERT_EQ(mmioDescend(file, &ck, &form, 0), MMSYSERR_NOERROR);
        read(file, ck);
        // The next position comes from the chunk header, whatever the callback has read. RIFF pads
        // odd chunks to an even length: a 3-byte chunk with its data at 20 is followed by one at
        // 24.
        pos = ck.dwDataOffset + ck.cksize + (ck.cksize & 1);
    }
    mmioClose(file, 0);
}

TEST_F(CurveChunksTest, CurvesAndLinkRecordsComeBack)
{
    ArrangementBuilder b(1);
    PlayListEntry* source = b.Add(0, 0, 48000);
    PlayListEntry* target = b.Add(0, 48000, 96000);
    RubberCurve* curve = AppendNewCurveToObject(source, 5);
    curve->rb_Flags = 0x21;
    // The points span the object's length of 48000, so the relative positions are 0, 24000 / 48000
    // = 0.5 and 1.
    AppendCurvePoint(curve, 0, 100, 1, 0.0);
    AppendCurvePoint(curve, 24000, -200, 2, 0.5);
    AppendCurvePoint(curve, 48000, 300, 0, 1.0);
    const int32_t link1[8] = {1, 2, 3, 4, 5, 6, 7, 8}, link2[8] = {-1, 0, 0, 0, 0, 0, 0, 9};
    AppendLinkRecord(source, link1);
    AppendLinkRecord(source, link2);

    std::vector<std::pair<std::string, DWORD>> chunks;
    CurveReadContext context;
    WriteThenRead(
        temp / "curves.qowa",
        [&](HMMIO file) {
            ASSERT_TRUE(WriteCurveChunks(curve, "x", file));
            ASSERT_TRUE(WriteRecsChunks(source, "x", file));
        },
        [&](HMMIO file, const MMCKINFO& ck) {
            chunks.emplace_back(std::string(reinterpret_cast<const char*>(&ck.ckid), 4), ck.cksize);
            bool read = false;
            // An id that matches no branch leaves read false, so an unexpected chunk fails the
            // test just as a refused one does.
            if (ck.ckid == CK_ORUL)
                read = ReadObjectCurve(target, ck, "x", file, context);
            else if (ck.ckid == CK_ORUP)
                read = ReadObjectCurvePoint(target, ck, "x", file, context);
            else if (ck.ckid == CK_RECS)
                read = ReadRecsChunk(target, ck, "x", file);
            EXPECT_TRUE(read);
        });
    // The curve chunk comes before its points, and the link records follow. A recs chunk holds
    // eight int32 values, 8 * 4 = 32 bytes.
    const std::vector<std::pair<std::string, DWORD>> want = {{"orul", 48}, {"orup", 32}, {"orup", 32},
                                                             {"orup", 32}, {"recs", 32}, {"recs", 32}};
    EXPECT_EQ(chunks, want);

    RubberCurve* back = GetRubberCurve(target, 5, false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->rb_Flags, 0x21u);
    // The loop below stops at the end of the shorter list, so it is this count that shows a lost
    // or extra point.
    ASSERT_EQ(back->rb_PointCount, 3);
    auto* p = FirstEntry<RubberPoint>(&curve->rb_Points);
    for (auto* q = FirstEntry<RubberPoint>(&back->rb_Points); p && q; p = NextEntry(p), q = NextEntry(q)) {
        EXPECT_EQ(q->rp_Position, p->rp_Position);
        EXPECT_EQ(q->rp_Value, p->rp_Value);
        EXPECT_EQ(q->rp_Flags, p->rp_Flags);
        EXPECT_EQ(q->rp_RelPosition, p->rp_RelPosition);
    }
    ASSERT_EQ(target->ple_LinkCount, 2);
    auto* r = FirstEntry<LinkRecord>(&target->ple_LinkList);
    EXPECT_EQ(std::memcmp(r->lr_Values, link1, sizeof link1), 0);
    EXPECT_EQ(std::memcmp(NextEntry(r)->lr_Values, link2, sizeof link2), 0);
}

TEST_F(CurveChunksTest, OldTransitionTypesAndForeignPoints)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 48000);
    RubberCurve three{}, five{};
    // The curves live on the stack and not in an object, so their point lists are set up by hand
    // before the writer walks them.
    NewList(&three.rb_Points, &three.rb_PointCount);
    NewList(&five.rb_Points, &five.rb_PointCount);
    three.rb_EffectId = 3;
    five.rb_EffectId = 5;
    CurveReadContext v3;
    // With this version the reader takes a curve's effect id as an old transition type: 3 gives
    // 70, while 5 is refused.
    v3.fileVersion = 3;
    int curves = 0;
    WriteThenRead(
        temp / "old.qowa",
        [&](HMMIO file) {
            ASSERT_TRUE(WriteCurveChunks(&three, "x", file));
            ASSERT_TRUE(WriteCurveChunks(&five, "x", file));
        },
        [&](HMMIO file, const MMCKINFO& ck) {
            if (ck.ckid == CK_ORUL)
                curves += ReadObjectCurve(o, ck, "x", file, v3);
        });
    EXPECT_EQ(curves, 1); // 3 became 70; 5 is no transition type
    EXPECT_NE(GetRubberCurve(o, 70, false), nullptr);
    EXPECT_TRUE(RubberIsActive(o, 70, 0));
    EXPECT_EQ(TransitionEffectForType(4), 71);

    // A point whose effect id is not its curve's is not added.
    RubberCurve* curve = AllocRubberCurve(9);
    // The record names effect 8 and the curve effect 9. Later just the id is changed, so the
    // refusal rests on it alone.
    PointRecord foreign{100, 1, 0, 8, 0.0};
    EXPECT_EQ(AddPointFromRecord(curve, foreign), nullptr);
    foreign.effectId = 9;
    EXPECT_NE(AddPointFromRecord(curve, foreign), nullptr);
    FreeRubberCurve(&curve);
}

TEST(LoadFlagConversions, Tables)
{
    // Reader bit 0x20 is the inverse of load bit 0x8: in these tables one is set when the other is
    // clear.
    EXPECT_EQ(LoadFlagsToReaderFlags(0, 0), 0x20u);
    EXPECT_EQ(LoadFlagsToReaderFlags(0x8, 0), 0u);
    EXPECT_EQ(LoadFlagsToReaderFlags(0x8 | 0x2000000 | 0x200, 0x100000 | 0x8000), 0x4u | 0x80u | 0x20000u | 0x400u);
    EXPECT_EQ(ReaderFlagsToLoadFlags(0x20).flags, 0u);
    EXPECT_EQ(ReaderFlagsToLoadFlags(0).flags, 0x8u);
    const LoadFlagWords w = ReaderFlagsToLoadFlags(0x20 | 0x4 | 0x40 | 0x400);
    EXPECT_EQ(w.flags, 0x2000000u | 0x100u);
    EXPECT_EQ(w.options, 0x8000u);
    EXPECT_EQ(ImportFlagsToLoadFlags(0x20000 | 0x1 | 0x10000), 0x1000000u | 0x20u);
    EXPECT_EQ(ImportFlagsToLoadFlags(0), 0x8u);
    // Reader flags survive the trip through the loader's words.
    for (uint32_t f : {0x1u, 0x4u, 0x8u, 0x10u, 0x80u, 0x100u, 0x200u, 0x400u, 0x20u}) {
        // 0x20 is added to each flag so that load bit 0x8 stays clear; the last list entry tests
        // 0x20 alone. 0x40 and 0x20000, converted above in one direction, are not among the flags
        // that must return unchanged.
        const LoadFlagWords lw = ReaderFlagsToLoadFlags(f | 0x20);
        EXPECT_EQ(LoadFlagsToReaderFlags(lw.flags, lw.options), f | 0x20) << f;
    }
}

TEST(FileRecordNames, ShortFormsFillEmptyLongOnes)
{
    PhysicalFileRecord r{};
    std::strcpy(r.shortFolder, "C:/old");
    std::strcpy(r.shortName, "clip.avi");
    std::strcpy(r.fileName, "long.avi");
    // An empty long field takes its short form: dirName gets C:/old. fileName keeps long.avi
    // although shortName differs, and volumeName stays empty because both of its forms are.
    CompleteFileRecordNames(&r);
    EXPECT_STREQ(r.dirName, "C:/old");
    EXPECT_STREQ(r.fileName, "long.avi");
    EXPECT_STREQ(r.volumeName, "");
}

} // namespace
