/*
 * Builds small project, object, take and curve files chunk by chunk and checks the functions that
 * read single facts from them. The helpers at the top encode one record each, QowaFile wraps the
 * chunks into a file, and the fixtures write it to the temporary folder. The files hold just the
 * chunks a question needs, so a reader may not depend on the others being present. Files of
 * another kind, or none at all, must give a definite negative answer.
 */
#include "projectfiles/ProjectFilePeeks.h"

#include "RiffDump.h"
#include "core/File.h"
#include "core/RecordFields.h"
#include "model/Curves.h"
#include "projectfiles/CurveChunks.h"
#include "projectfiles/CurveFiles.h"
#include "projectfiles/ObjectChunks.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/MovieTestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using tev::test::Chunk;
using tev::test::List;
using tev::test::QowaFile;

// The size is passed along because the records contain zero bytes, at which a plain C string would
// end.
std::string Bytes(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// The chunk id tells the kind of file: the tests use SCFX, SIFX, SOBJ and SVIP. The remaining
// fields keep their defaults, so the sample rate is the one value set per file.
std::string Header(const char* id, int32_t sampleRate)
{
    FileProjectInfo header;
    InitFileProjectInfoDefaults(&header, false);
    header.sampleRate = sampleRate;
    uint8_t bytes[FILE_PROJECT_INFO_SIZE];
    EncodeFileProjectInfo(header, bytes);
    return Chunk(id, Bytes(bytes, sizeof bytes));
}

std::string MediaRecord(const char* folder, const char* name, int16_t kind = 1)
{
    // Zeroing the record fills the unused rest of the name fields. strcpy does not check lengths,
    // so folder and name must fit into them.
    PhysicalFileRecord r{};
    std::strcpy(r.dirName, folder);
    std::strcpy(r.fileName, name);
    r.mediaKind = kind;
    uint8_t bytes[PHYSICAL_FILE_RECORD_SIZE];
    EncodePhysicalFileRecord(r, bytes);
    return Chunk("file", Bytes(bytes, sizeof bytes));
}

std::string ObjectList(int32_t start, int32_t end)
{
    uint8_t record[FILE_OBJECT_SIZE];
    // The prefill comes first, as it would overwrite the two positions set after it.
    PrefillFileObject(record);
    PutI32(record, FILE_OBJECT_START_SAMPLE, start);
    PutI32(record, FILE_OBJECT_END_SAMPLE, end);
    return List("objs", Chunk("objc", Bytes(record, sizeof record)));
}

std::string GroupBlock(int32_t firstTrack, int32_t tracks)
{
    // The track count is the second number; twelve zero bytes bring the block to 20 bytes.
    std::string bytes = tev::test::LittleEndian32(firstTrack) + tev::test::LittleEndian32(tracks);
    return Chunk("SCOI", bytes + std::string(12, '\0'));
}

class Peeks : public ModelFixture {
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = temp / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(Peeks, GroupBlockAndHeaderQuestions)
{
    const std::string group = Write("group.cfx", QowaFile(Header("SCFX", 48000) + GroupBlock(2, 3)));
    const std::string plain = Write("plain.ifx", QowaFile(Header("SIFX", 32000)));
    // A valid file without a header, for the case in which there is no sample rate to read.
    const std::string empty = Write("empty.mvm", QowaFile(Chunk("junk", "1234")));
    EXPECT_TRUE(IsGroupEffectFile(group.c_str()));
    // The 3 is the number of tracks; a reader taking the first number would give 2.
    EXPECT_EQ(ReadGroupTrackCount(group.c_str()), 3);
    EXPECT_FALSE(IsGroupEffectFile(plain.c_str()));
    EXPECT_EQ(ReadGroupTrackCount(plain.c_str()), 0);
    EXPECT_FALSE(IsGroupEffectFile((temp / "missing").c_str()));
    EXPECT_EQ(GetProjectFileSampleRate(group.c_str()), 48000);
    EXPECT_EQ(GetProjectFileSampleRate(plain.c_str()), 32000);
    // -1 says that no header was found, so callers have to test for it before calculating with the
    // rate.
    EXPECT_EQ(GetProjectFileSampleRate(empty.c_str()), -1);

    HMMIO file = OpenFile(plain.c_str(), MMIO_READ, false);
    // This function works on a file that is already open, and the caller closes it afterwards.
    EXPECT_EQ(ReadProjectHeaderValue(file, ProjectHeaderValue::MediaFlags), 0);
    CloseFile(file);
}

TEST_F(Peeks, ObjectFileFirstObjectAndMediaRecords)
{
    // Each media record sits in a phys list of its own, so a reader has to go on after the first
    // list to find both.
    const std::string path = Write(
        "two.obj", QowaFile(Header("SOBJ", 44100) + List("phys", MediaRecord("/m/", "clip.avi")) +
                            List("phys", MediaRecord("/m/", "song.wav")) + ObjectList(100, 600) + ObjectList(0, 5)));
    ObjectFileFirstObject first;
    ASSERT_TRUE(ReadObjectFileFirstObject(path.c_str(), &first));
    EXPECT_EQ(first.mediaPath, "/m/clip.avi");
    // 600 less 100 is 500. The second object would give 5, so the first one in the file must win.
    EXPECT_EQ(first.endSample - first.startSample, 500);
    std::vector<PhysicalFileRecord> records;
    ASSERT_TRUE(ReadObjectFilePhysicalList(path.c_str(), &records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[1].fileName, "song.wav");
    EXPECT_EQ(CountObjectFilePhysicalFiles(path.c_str()), 2);
    // Two media files, one of them a video, so this is not a single sound.
    EXPECT_FALSE(IsSingleAudioObjectFile(path.c_str()));

    // The extension is in capitals and there is no objs list; the one wave file alone decides.
    const std::string single = Write("one.obj",
                                     QowaFile(Header("SOBJ", 44100) + List("phys", MediaRecord("/m/", "song.WAV"))));
    EXPECT_TRUE(IsSingleAudioObjectFile(single.c_str()));
    // Has a media list like the object files, but the header is SVIP. The header must be checked
    // first, or the count would be 1.
    const std::string movie = Write("movie.mvm",
                                    QowaFile(Header("SVIP", 44100) + List("phys", MediaRecord("/m/", "song.wav"))));
    EXPECT_EQ(CountObjectFilePhysicalFiles(movie.c_str()), 0);
    EXPECT_FALSE(ReadObjectFilePhysicalList(movie.c_str(), &records));
}

TEST_F(Peeks, TakeWithTitleRecordIsReadOnceForTheSamePath)
{
    // The second record, t.tfx of kind 5, is the title. plain.tak below has just the clip of kind
    // 3.
    const std::string take = Write(
        "scene.TAK", QowaFile(Header("SOBJ", 44100) +
                              List("phys", MediaRecord("/m/", "clip.avi", 3) + MediaRecord("/m/", "t.tfx", 5))));
    const std::string plain = Write("plain.tak", QowaFile(List("phys", MediaRecord("/m/", "clip.avi", 3))));
    EXPECT_TRUE(TakeFileHasTitle(take.c_str()));
    std::filesystem::remove(take);
    EXPECT_TRUE(TakeFileHasTitle(take.c_str())); // kept, not read again
    // The answer kept for scene.TAK must not be given for another path.
    EXPECT_FALSE(TakeFileHasTitle(plain.c_str()));
    EXPECT_FALSE(TakeFileHasTitle((temp / "scene.avi").c_str()));
}

// Owns the curves of a test: Keep registers each one as it is created or loaded, and TearDown
// frees them even when an assertion ended the test early.
class CurveFiles : public ModelFixture {
protected:
    void TearDown() override
    {
        // c is a copy of the stored pointer, so the vector still holds the old addresses after
        // this loop and must not be used again.
        for (RubberCurve* c : curves)
            FreeRubberCurve(&c);
        ModelFixture::TearDown();
    }
    RubberCurve* Keep(RubberCurve* c)
    {
        curves.push_back(c);
        return c;
    }
    std::vector<RubberCurve*> curves;
};

TEST_F(CurveFiles, RoundTripGivesRelativePositionsFromTheSpan)
{
    RubberCurve* curve = Keep(AllocRubberCurve(0));
    // The points span 100 to 300, so the relative positions expected below are 0/200, 100/200 and
    // 200/200, that is 0, 0.5 and 1.
    for (int32_t position : {100, 200, 300})
        AppendCurvePoint(curve, position, position * 2, 0, -1.0);
    const std::string path = temp / "volume.MOK";
    ASSERT_TRUE(SaveCurveFile(curve, path.c_str()));
    const RiffDump dump = DumpRiff(path, "SMOK");
    // One orul chunk for the curve, followed by one orup chunk per point.
    EXPECT_EQ(dump.Paths(), (std::vector<std::string>{"orul", "orup", "orup", "orup"}));

    RubberCurve* read = Keep(LoadObjectRubberBandFromFile(path.c_str(), true));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->rb_Flags & RBF_REL_SOURCE_LENGTH);
    std::vector<double> relative;
    for (RubberPoint* p = FirstEntry<RubberPoint>(&read->rb_Points); p; p = NextEntry(p))
        relative.push_back(p->rp_RelPosition);
    EXPECT_EQ(relative, (std::vector<double>{0.0, 0.5, 1.0}));

    // A single point has a span of 0, by which its position cannot be divided; it must come back
    // as 0.0. Saving to the same path replaces the three-point file.
    RubberCurve* one = Keep(AllocRubberCurve(0));
    AppendCurvePoint(one, 700, 1, 0, -1.0);
    ASSERT_TRUE(SaveCurveFile(one, path.c_str()));
    RubberCurve* single = Keep(LoadObjectRubberBandFromFile(path.c_str(), false));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(FirstEntry<RubberPoint>(&single->rb_Points)->rp_RelPosition, 0.0);
}

TEST_F(CurveFiles, ForeignFilesGiveNoCurve)
{
    const std::string path = temp / "movie.MOK";
    // The orul chunk is one that curve files have too, but the file around it is not of the type
    // SMOK, so finding the chunk is not enough.
    std::ofstream(path, std::ios::binary) << QowaFile(Chunk("orul", std::string(48, '\0')));
    EXPECT_EQ(LoadObjectRubberBandFromFile(path.c_str(), false), nullptr);
    EXPECT_EQ(LoadObjectRubberBandFromFile((temp / "missing.MOK").c_str(), false), nullptr);
    EXPECT_FALSE(LoadCurveFile(nullptr, path.c_str(), false, -1));
}

} // namespace
