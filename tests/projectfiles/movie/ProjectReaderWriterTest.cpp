// Saving a movie with SaveProjectFile and reading it back with the project
// reader into a new arrangement; the file is also checked by an independent
// RIFF walker, and a save that fails midway keeps the last good file.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "model/Markers.h"
#include "model/ModelDump.h"
#include "model/Projekt.h"
#include "model/Ranges.h"
#include "model/Undo.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"

#include "core/DateTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using tev::test::ReadFileText;

// Each test starts from a three-track movie whose fields hold distinctive, mostly non-zero values,
// so a field lost on the way through the file shows up instead of matching a default by chance.
// The builder owns the movie; an arrangement put into loaded is deleted in TearDown, so a test
// must not delete it itself.
class ProjectReaderWriterTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        movie = std::make_unique<ArrangementBuilder>(3);
        ProjektInfo* m = movie->vip;
        m->pi_Size = 480000;
        m->pi_FrameRate = 25.0;
        m->pi_BPM = 133.5;
        m->pi_BPMInitial = 120.0;
        m->pi_BPMRaster = 7.5f;
        m->pi_Res[0] = 1280;
        m->pi_Res[1] = 720;
        m->pi_AspectRatio = 16.0 / 9.0;
        m->pi_BarMeasures[0] = 3;
        m->pi_BarMeasures[1] = 4;
        m->pi_NewProjectKind = 5;
        m->pi_WordD = 44;
        m->pi_ValueC = 12;
        m->pi_Levels[3] = 0.25f;
        std::strcpy(m->pi_ProjectText2, "notes");
        m->pi_SettingsWords[5] = 6;
        m->pi_DiscEntry.value3 = 9;
        std::strcpy(m->pi_DiscEntry.text, "Chapter menu");
        m->pi_AtcrWords[2] = 3;
        m->pi_BackupWord = 1;
        // The date carries ticks, text, flags and a reserved number; all four must survive the
        // round trip, the reserved 7 included, although the date is marked as unrecognised.
        m->pi_ProjectDate = ProjectDateInfo{CDateTime::TicksOfDate(2006, 12, 24), "Vigilia", PROJECT_DATE_UNRECOGNISED,
                                            7};
        m->pi_AuxRecordsUsed = 1u << 5;
        m->pi_AuxRecords[5][100] = 0x77;
        m->pi_MasterEffects[MASTER_PARAMETRIC_OFFSET + 1] = 0x42;

        MarkerPlacement at;
        at.mp_Position = 96000;
        at.mp_Name = "Scene 2";
        MarkerListEntry* scene = NewCursorEntry(m, 4, &at, nullptr);
        scene->mle_Word1 = 5;
        scene->mle_Group = 2;
        scene->mle_Links[0] = 8;
        scene->mle_Links[1] = 9;
        // The text slot holds a pointer and gets its own heap copy, while the number text below is
        // copied into room the entry already has.
        scene->mle_Texts[0] = strdup("second");
        std::strcpy(scene->mle_NumberText, "17");
        RangeDescription verse{4800, 9600, "Verse", "A"};
        SetRangeListEntry(m, &verse);
    }
    void TearDown() override
    {
        // loaded is null in tests that never load or whose load failed. It goes before the
        // builder, and the base fixture is torn down last, the reverse of the set-up.
        if (loaded)
            DeleteProjekt(loaded);
        movie.reset();
        ModelFixture::TearDown();
    }

    std::unique_ptr<ArrangementBuilder> movie;
    ProjektInfo* loaded = nullptr;
};

// The saved file is judged three ways: by a script that works without the reader, field by field
// after loading, and by comparing the model dumps of both arrangements. The script catches a
// mistake that writer and reader share and that would cancel out in a round trip.
TEST_F(ProjectReaderWriterTest, MovieComesBackIntoANewArrangement)
{
    const std::string path = temp / "Film.mvm";
    ASSERT_TRUE(SaveProjectFile(movie->vip, path.c_str(), false, 0));
    auto walk = tev::test::RunPythonScript("projectfiles/movie/check_qowa.py", {path});
    ASSERT_EQ(walk.exitCode, 0) << walk.output;
    EXPECT_NE(walk.output.find("pdat.ticks=" + std::to_string(CDateTime::TicksOfDate(2006, 12, 24)) +
                               "\npdat.text=Vigilia\npdat.flags=2\n"),
              std::string::npos)
        << walk.output;

    loaded = LoadRiffProjectFromPath(path.c_str(), LOAD_DIRECT_CREATION);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded, movie->vip);
    ProjektInfo* a = movie->vip;
    ProjektInfo* b = loaded;
    // The loaded movie has its first undo snapshot, which makes the zero
    // tempo multiple of the file 1.0; the built one gets its own to compare.
    EXPECT_EQ(b->pi_UndoPICount, 1);
    EXPECT_EQ(b->pi_BPMMultipleToVIP, 1.0);
    CreateUndoProjekt(a);
    EXPECT_EQ(b->pi_SampleInfoCount, 3);
    EXPECT_EQ(b->pi_Size, a->pi_Size);
    // The floating-point fields are compared exactly, which holds because values such as 133.5,
    // 7.5 and 0.25 have exact binary forms and lose nothing even in a narrower float.
    EXPECT_EQ(b->pi_BPM, a->pi_BPM);
    EXPECT_EQ(b->pi_BPMInitial, a->pi_BPMInitial);
    EXPECT_EQ(b->pi_BPMRaster, 7.5f);
    EXPECT_EQ(b->pi_FrameRate, 25.0);
    EXPECT_EQ(b->pi_Res[0], 1280);
    EXPECT_EQ(b->pi_Res[1], 720);
    EXPECT_EQ(b->pi_BarMeasures[0], 3);
    EXPECT_EQ(b->pi_NewProjectKind, 5);
    EXPECT_EQ(b->pi_FileVersion, PROJECT_FILE_VERSION);
    EXPECT_EQ(b->pi_WordD, 44);
    EXPECT_EQ(b->pi_ValueC, 12.0);
    EXPECT_EQ(b->pi_Levels[3], 0.25f);
    EXPECT_STREQ(b->pi_ProjectText2, "notes");
    EXPECT_EQ(b->pi_SettingsWords[5], 6);
    EXPECT_EQ(b->pi_DiscEntry.value3, 9);
    EXPECT_STREQ(b->pi_DiscEntry.text, "Chapter menu");
    EXPECT_EQ(b->pi_AtcrWords[2], 3);
    EXPECT_EQ(b->pi_BackupWord, 1);
    EXPECT_EQ(b->pi_ProjectDate.ticks, a->pi_ProjectDate.ticks);
    EXPECT_STREQ(b->pi_ProjectDate.text, "Vigilia");
    EXPECT_EQ(b->pi_ProjectDate.flags, PROJECT_DATE_UNRECOGNISED);
    EXPECT_EQ(b->pi_ProjectDate.reserved, 7u);
    EXPECT_EQ(b->pi_AuxRecordsUsed, 1u << 5);
    EXPECT_EQ(b->pi_AuxRecords[5][100], 0x77);
    EXPECT_EQ(b->pi_MasterEffects[MASTER_PARAMETRIC_OFFSET + 1], 0x42);
    EXPECT_FALSE(b->pi_ExtraFlags & PI_EXTRA_LOADING);

    // Markers and ranges, field by field.
    ASSERT_EQ(b->pi_CursorCount, a->pi_CursorCount);
    for (auto *x = FirstEntry<MarkerListEntry>(&a->pi_CursorList), *y = FirstEntry<MarkerListEntry>(&b->pi_CursorList);
         x && y; x = NextEntry(x), y = NextEntry(y)) {
        SCOPED_TRACE(x->mle_Name);
        EXPECT_EQ(y->mle_StartSample, x->mle_StartSample);
        EXPECT_EQ(y->mle_Type, x->mle_Type);
        EXPECT_STREQ(y->mle_Name, x->mle_Name);
        EXPECT_EQ(y->mle_Word1, x->mle_Word1);
        EXPECT_EQ(y->mle_Group, x->mle_Group);
        EXPECT_EQ(y->mle_Links[0], x->mle_Links[0]);
        EXPECT_EQ(y->mle_Links[1], x->mle_Links[1]);
        // A missing text and an empty one count as equal here, so the reader may leave the slot
        // null or fill it with an empty string.
        EXPECT_STREQ(y->mle_Texts[0] ? y->mle_Texts[0] : "", x->mle_Texts[0] ? x->mle_Texts[0] : "");
        EXPECT_EQ(std::atoi(y->mle_NumberText), std::atoi(x->mle_NumberText));
    }
    ASSERT_EQ(b->pi_RangeCount, 1);
    auto* range = FirstEntry<RangeListEntry>(&b->pi_RangeList);
    EXPECT_EQ(range->rle_Start, 4800);
    EXPECT_EQ(range->rle_End, 9600);
    EXPECT_STREQ(range->rle_LongName, "Verse");
    EXPECT_STREQ(range->rle_ShortName, "A");

    // What the model dump shows of both is the same, apart from the name
    // and the folder the file lies in.
    std::strcpy(a->pi_DirName, b->pi_DirName);
    std::string before = DumpProjekt(a, DUMP_CANONICAL | DUMP_NO_UNDO);
    std::string after = DumpProjekt(b, DUMP_CANONICAL | DUMP_NO_UNDO);
    // Going through pointers makes the replacement change the two strings themselves. Each search
    // starts again at the front and still comes to an end, since NAME contains neither file name.
    for (std::string* dump : {&before, &after})
        for (const char* name : {"built.mvm", "Film.mvm"})
            for (size_t at; (at = dump->find(name)) != std::string::npos;)
                dump->replace(at, std::strlen(name), "NAME");
    EXPECT_EQ(after, before);
}

// Two MIDI projects are loaded but an object plays only the second, so the file holds one project,
// which still carries number 2 instead of being counted again from 1.
TEST_F(ProjectReaderWriterTest, UsedMidiProjectsTravelWithTheirNumbers)
{
    ProjektInfo* m = movie->vip;
    MidiProjectRead unused{}, used{};
    std::strcpy(unused.header.fileName, "unused.mid");
    std::strcpy(used.header.fileName, "song.mid");
    used.header.bpm = 98.0;
    used.header.barNumerator = 6;
    used.header.barDenominator = 8;
    used.header.timeResolution = 480;
    used.header.size = 96000;
    used.events.push_back(MidiEventRecord{{1, 500, 0x90, 0x40}, 1.5, 0.25});
    used.events.push_back(MidiEventRecord{{2, 0, 0x80, 0x40}, 2.0, 0.0});
    ASSERT_TRUE(LoadMidiProject(m, unused));
    // The order matters: the second load gets number 2 and lands at the end of the list, where
    // LastEntry finds it for the object below.
    ASSERT_TRUE(LoadMidiProject(m, used));
    PlayListEntry* o = movie->Add(0, 0, 48000, MF_MIDI);
    o->ple_PI = LastEntry<ProjektInfo>(&m->pi_MidiProjects);

    const std::string path = temp / "Midi.mvm";
    ASSERT_TRUE(SaveProjectFile(m, path.c_str(), false, 0));
    loaded = LoadRiffProjectFromPath(path.c_str(), LOAD_DIRECT_CREATION);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->pi_MidiProjectCount, 1); // only what an object plays
    auto* back = FirstEntry<ProjektInfo>(&loaded->pi_MidiProjects);
    EXPECT_EQ(back->pi_MidiProjectNumber, 2);
    EXPECT_STREQ(back->pi_FileName, "song.mid");
    EXPECT_EQ(back->pi_BPM, 98.0);
    EXPECT_EQ(back->pi_BarMeasures[0], 6);
    EXPECT_EQ(back->pi_TicksPerBeat, 480);
    EXPECT_EQ(back->pi_Size, 96000);
    ASSERT_EQ(back->pi_MidiArraySize, 2 * sizeof(MidiEventEntry));
    const auto* events = static_cast<const MidiEventEntry*>(back->pi_MidiArray);
    EXPECT_EQ(events[0].me_Words[2], 0x90);
    EXPECT_EQ(events[0].me_Time, 1.5);
    EXPECT_EQ(events[1].me_Time, 2.0);
}

TEST_F(ProjectReaderWriterTest, FailedSaveKeepsTheLastGoodFile)
{
    const std::string path = temp / "Film.mvm";
    ASSERT_TRUE(SaveProjectFile(movie->vip, path.c_str(), false, 0));
    const std::string good = ReadFileText(path);

    // The track writer fails after the header and media list are written.
    MovieFrameWriters failing;
    // Only the track step is replaced; the other steps keep what a default MovieFrameWriters
    // holds, so the save gets some way before it fails.
    failing.WriteTracks = [](HMMIO, ProjektInfo*, uint32_t, void*) { return MMIOERR_CANNOTWRITE; };
    // The changed tempo makes a newly written file differ from the good one, so equal bytes prove
    // that the old file was not replaced by a new one.
    movie->vip->pi_BPM = 90.0;
    EXPECT_FALSE(SaveProjectFile(movie->vip, path.c_str(), false, 0, &failing));
    EXPECT_EQ(ReadFileText(path), good);
    // Film.mvm must be the only regular file in the folder; subfolders are neither entered nor
    // counted.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";

    // A path on a read-only medium or a preview path.
    EXPECT_TRUE(SaveProjectFile(movie->vip, (temp / "x.PRV").c_str(), false, 0));
    EXPECT_FALSE(std::filesystem::exists(temp / "x.PRV"));
}

TEST_F(ProjectReaderWriterTest, ReaderRules)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
    };
    // Wraps a body as a RIFF file. The size is little-endian and counts the form type as well as
    // the body: a lone header chunk of 8 + 24 bytes gives 32 + 4 = 36.
    auto riff = [](const std::string& body) {
        std::string r = "RIFF";
        const uint32_t size = static_cast<uint32_t>(body.size() + 4);
        for (int i = 0; i < 4; ++i)
            r.push_back(static_cast<char>(size >> (8 * i)));
        return r + "QOWA" + body;
    };
    // Builds one chunk from an id of exactly four characters. An odd body gets a zero pad byte
    // that the size leaves out: abc is stored with size 3 but takes 8 + 4 bytes.
    auto chunk = [](const char* id, const std::string& body) {
        std::string c(id, 4);
        const uint32_t size = static_cast<uint32_t>(body.size());
        for (int i = 0; i < 4; ++i)
            c.push_back(static_cast<char>(size >> (8 * i)));
        return c + body + (body.size() & 1 ? std::string(1, '\0') : std::string());
    };
    // The header needs only a few bytes set here: the track count at 8, the sample rate at 16 and
    // the file version at 20. 0xBB80 is 48000, low byte first.
    std::string svip(24, '\0');
    svip[8] = 2;                        // two tracks
    svip[16] = static_cast<char>(0x80); // 48000 Hz
    svip[17] = static_cast<char>(0xBB);
    svip[20] = 7; // an unsupported file version
    // The last case puts one zero byte behind the RIFF data, outside its size and too short for a
    // chunk header; the file still loads.
    const Case cases[] = {
        {"a list before any header", riff(chunk("LIST", std::string("trks"))), false},
        {"header only", riff(chunk("SVIP", svip)), true},
        {"unknown chunks are skipped", riff(chunk("SVIP", svip) + chunk("zzzz", "abc")), true},
        {"a chunk past its parent", riff(chunk("SVIP", svip)) + std::string("\0", 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = temp / "case.mvm";
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written out before the reader opens the path.
        std::ofstream(path, std::ios::binary) << c.bytes;
        ProjektInfo* p = LoadRiffProjectFromPath(path.c_str(), LOAD_DIRECT_CREATION);
        EXPECT_EQ(p != nullptr, c.loads);
        if (p) {
            EXPECT_EQ(p->pi_SampleInfoCount, 2);
            EXPECT_EQ(p->pi_Periods, 48000);
            DeleteProjekt(p);
        }
    }
    EXPECT_TRUE(ShowedBoxContaining("tev4")); // version 7: told, loaded anyway

    // Markers of a file from an early 4.0 build are renumbered (SCENE was 5
    // there); files of this build keep theirs (the round trip above).
    std::string old(60, '\0');
    old[8] = 1;
    old[16] = static_cast<char>(0x80);
    old[17] = static_cast<char>(0xBB);
    old[20] = 15;
    old[50] = 4; // file version 4.0 ...
    old[52] = 5; // ... build 0.5
    old[58] = 4; // product version 4.0 (build 0)
    std::string crsr(128, '\0');
    crsr[1] = 0x10; // position 4096
    std::memcpy(&crsr[12], "Old scene", 9);
    crsr[64] = 5;
    const std::string path = temp / "old.mvm";
    std::ofstream(path, std::ios::binary) << riff(chunk("SVIP", old) + chunk("LIST", "crss" + chunk("crsr", crsr)));
    ProjektInfo* p = LoadRiffProjectFromPath(path.c_str(), LOAD_DIRECT_CREATION);
    ASSERT_NE(p, nullptr);
    MarkerListEntry* m = nullptr;
    // The marker is found by its position, so further entries in the cursor list do not matter.
    for (auto* e = FirstEntry<MarkerListEntry>(&p->pi_CursorList); e; e = NextEntry(e))
        if (e->mle_StartSample == 4096)
            m = e;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mle_Type, 4);
    DeleteProjekt(p);
    EXPECT_TRUE(IsSupportedFileVersion(15));
    EXPECT_FALSE(IsSupportedFileVersion(14));
}

} // namespace
