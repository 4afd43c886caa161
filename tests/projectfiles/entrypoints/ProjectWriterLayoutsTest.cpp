// The sample, range and disc project layouts and saving a movie with its
// media: each file is walked by an independent RIFF checker.
#include "ArrangementBuilder.h"
#include "KeptServiceTables.h"
#include "ModelFixture.h"
#include "EntryTestSupport.h"

#include "audio/SampleBase.h"
#include "import/SampleData.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/Ranges.h"
#include "projectfiles/FileChecksum.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "listeners/DiscServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// Saves sample, range, movie and disc projects and compares the written chunks with the values put
// in. CheckLayout walks a file and returns its findings as strings under keys such as "top" for
// the outer chunk order, so numbers are compared as text. Checksums are computed again from the
// source files and turned into hex here, low byte of each word first: 0x67452301 becomes
// "01234567". Movies and media are separate projects, so objects must let go of their media before
// the media are deleted.
std::string Hex(const CFileChecksum& sum)
{
    std::string out;
    char byte[3];
    for (DWORD word : sum.m_Words)
        for (int i = 0; i < 4; ++i) {
            std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned>((word >> (8 * i)) & 0xFF));
            out += byte;
        }
    return out;
}

size_t IndexOf(const std::string& list, const std::string& id)
{
    // Commas on both sides let the first and last id match like the others and keep "crs" from
    // matching inside "crss".
    const std::string padded = "," + list + ",";
    const size_t at = padded.find("," + id + ",");
    if (at == std::string::npos)
        return std::string::npos;
    // Counts the commas up to and including the one before the id. For "SHDP,brcs,PROI" and "brcs"
    // the match is at 5, two commas are counted, and the index is 1.
    return static_cast<size_t>(std::count(padded.begin(), padded.begin() + static_cast<long>(at) + 1, ',')) - 1;
}

class WriterLayouts : public ModelFixture {
protected:
    std::string Folder() const { return temp.Path().string() + "/"; }

    // A sample project on disk with a marker, a range and the three names.
    ProjektInfo* SampleProject(const char* source, const char* original)
    {
        // The caller deletes the returned project. Null means that it could not be made, and
        // callers assert on that.
        ProjektInfo* p = MakeWaveProject(Folder(), "Voice.hdp", 1000, MF_FILE);
        if (!p)
            return nullptr;
        // The two files differ in content, so a checksum taken from the wrong one is noticed.
        tev::test::WriteFileText(temp / "source.wav", "source bytes");
        tev::test::WriteFileText(temp / "original.wav", "original bytes, longer");
        // The names come from the caller and need not be those of the files just written: they may
        // be empty or differ in case.
        std::snprintf(p->pi_SourceFileName, sizeof p->pi_SourceFileName, "%s", source);
        std::snprintf(p->pi_OriginalFileNameForHDP, sizeof p->pi_OriginalFileNameForHDP, "%s", original);
        MarkerPlacement at;
        at.mp_Position = 500;
        at.mp_Name = "Breath";
        NewCursorEntry(p, 4, &at, nullptr);
        // The marker at 500 and the range from 100 to 400 both lie inside the 1000 samples and
        // give the marker and range lists something to hold.
        RangeDescription chorus{100, 400, "Chorus", "C"};
        SetRangeListEntry(p, &chorus);
        return p;
    }
};

TEST_F(WriterLayouts, SampleProjectHasItsChunksInOrderAndNamesItsParentVideo)
{
    const std::string source = temp / "source.wav", original = temp / "original.wav";
    ProjektInfo* p = SampleProject(source.c_str(), original.c_str());
    ASSERT_NE(p, nullptr);
    const std::string clip = temp / "clip.mpg";
    tev::test::WriteFileText(clip, "video");
    // The flag, together with the path below, brings the HOVN chunk into the file. The next test
    // sets the path alone and gets none.
    p->pi_Flags = PI_FLAG_PARENT_VIDEO;
    std::snprintf(p->pi_ParentVideoFilePath, sizeof p->pi_ParentVideoFilePath, "%s", clip.c_str());

    const std::string path = temp / "Voice.hdp";
    ASSERT_TRUE(SaveProjectFile(p, path.c_str(), false, 0));
    EXPECT_TRUE(IsProjectNamed(p));

    auto f = CheckLayout(path);
    const std::string top = f["top"];
    // Start and end of the chunk order are checked apart, so chunks between "baup" and "HOVN" are
    // left open.
    EXPECT_EQ(top.rfind("SHDP,brcs,crss,PROI,ofnm,atcr,baup,", 0), 0u) << top;
    EXPECT_EQ(top.substr(top.size() - std::strlen("HOVN,mcso,mcao")), "HOVN,mcso,mcao") << top;
    EXPECT_EQ(f["list.brcs.0"], "brch");
    EXPECT_EQ(f["list.crss.0"], "crsr");
    EXPECT_EQ(f["shdp.size"], "1000");
    EXPECT_EQ(f["shdp.samples"], "1");
    EXPECT_EQ(f["shdp.bits"], "16");
    EXPECT_EQ(f["shdp.bits2"], "16");
    // 16 bits take 2 bytes.
    EXPECT_EQ(f["shdp.bytes"], "2");
    EXPECT_EQ(f["shdp.rate"], "44100");
    EXPECT_EQ(f["shdp.media"], std::to_string(p->pi_MediaFlags));
    EXPECT_EQ(f["shdp.sample"], FirstEntry<SampleInfo>(&p->pi_SampleInfoList)->si_Extension->fsi_Name);
    EXPECT_EQ(f["shdp.source"], source);
    EXPECT_EQ(f["shdp.original"], original);
    EXPECT_EQ(f["shdp.reservedZero"], "1");
    EXPECT_EQ(f["hovn"], clip);
    CFileChecksum sourceSum, originalSum;
    ASSERT_EQ(sourceSum.Compute(source.c_str(), nullptr), S_OK);
    ASSERT_EQ(originalSum.Compute(original.c_str(), nullptr), S_OK);
    EXPECT_EQ(f["sum.mcso"], Hex(sourceSum));
    EXPECT_EQ(f["sum.mcao"], Hex(originalSum));

    // The quick look at the written file follows the parent video.
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    ASSERT_NE(file, nullptr);
    // Asked twice through the same handle: the file stays as it is and only the clip disappears,
    // so the answer depends on the parent video being on disk. The second call starts wherever the
    // first left the handle.
    EXPECT_TRUE(IsSampleProjectWithSource(path.c_str(), file));
    std::filesystem::remove(clip);
    EXPECT_FALSE(IsSampleProjectWithSource(path.c_str(), file));
    mmioClose(file, 0);
    DeleteProjekt(p);
}

TEST_F(WriterLayouts, SampleProjectWithoutParentVideoIsNoSampleProjectWithSource)
{
    // Original and source differ only in case: one checksum; no HOVN without the flag.
    const std::string original = temp / "original.wav";
    std::string shouted = original;
    // "original.wav" has 12 characters, so just the file name is put in capitals and the folder
    // stays as it is.
    shouted.replace(shouted.size() - 12, 12, "ORIGINAL.WAV");
    tev::test::WriteFileText(shouted, "another file on a case-sensitive disk");
    ProjektInfo* p = SampleProject(shouted.c_str(), original.c_str());
    ASSERT_NE(p, nullptr);
    // A path without the flag must not be enough for a HOVN chunk.
    std::snprintf(p->pi_ParentVideoFilePath, sizeof p->pi_ParentVideoFilePath, "%s", original.c_str());
    const std::string path = temp / "Plain.hdp";
    ASSERT_TRUE(SaveProjectFile(p, path.c_str(), true, 0));
    auto f = CheckLayout(path);
    // The source's checksum is the one that stays; the original's is left out because the names
    // count as equal.
    EXPECT_NE(IndexOf(f["top"], "mcso"), std::string::npos) << f["top"];
    EXPECT_EQ(IndexOf(f["top"], "mcao"), std::string::npos) << f["top"];
    EXPECT_EQ(IndexOf(f["top"], "HOVN"), std::string::npos) << f["top"];
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    EXPECT_FALSE(IsSampleProjectWithSource(path.c_str(), file));
    mmioClose(file, 0);
    DeleteProjekt(p);
}

TEST_F(WriterLayouts, UnchangedSampleProjectIsWrittenOnlyWhenForcedOrWithoutOwnFile)
{
    // The written column tells whether the old content must be gone. Force or a project without
    // its own file leads to writing, but a .PRV name prevents it even when forced.
    struct Case {
        const char* name;
        bool force;
        uint32_t extraMedia;
        bool written;
    } cases[] = {
        {"kept.hdp", false, 0, false},
        {"forced.hdp", true, 0, true},
        {"noownfile.hdp", false, MF_NO_OWN_FILE, true},
        {"preview.PRV", true, 0, false},
    };
    ProjektInfo* p = SampleProject("", "");
    ASSERT_NE(p, nullptr);
    const uint32_t media = p->pi_MediaFlags;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp / c.name;
        // The preview gets no old file, so the check after the loop can show that none was
        // created.
        if (std::strcmp(c.name, "preview.PRV") != 0)
            tev::test::WriteFileText(path, "old");
        // Set anew for each case, because a save that writes may change the flags and would spoil
        // the next case.
        p->pi_Flags = 0x10; // nothing changed since the last save
        p->pi_MediaFlags = media | c.extraMedia;
        // Skipping an unneeded save counts as success too, so the result alone does not tell
        // whether a file was written.
        EXPECT_TRUE(SaveProjectFile(p, path.c_str(), c.force, 0));
        if (c.written) {
            EXPECT_EQ(CheckLayout(path)["top"].substr(0, 4), "SHDP");
        } else if (std::filesystem::exists(path)) {
            EXPECT_EQ(tev::test::ReadFileText(path), "old");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "preview.PRV"));
    // The project gets its real media flags back before it is deleted, without the last case's
    // extra bit.
    p->pi_MediaFlags = media;
    DeleteProjekt(p);
}

TEST_F(WriterLayouts, RangeProjectCarriesItsSampleDataAtTheProjectLength)
{
    ProjektInfo* p = MakeWaveProject(Folder(), "Cut.rap", 6, MF_MEMORY);
    ASSERT_NE(p, nullptr);
    const std::string raw = temp / "values.raw";
    const int16_t values[6] = {1, -2, 300, -400, 5000, 32767};
    // Raw 16-bit values without any header, read straight into the sample by ReadSampleData.
    tev::test::WriteFileText(raw, std::string(reinterpret_cast<const char*>(values), sizeof values));
    HMMIO in = mmioOpen(raw.c_str(), nullptr, MMIO_READ);
    SampleInfo* sample = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    ASSERT_EQ(ReadSampleData(sample, in, raw.c_str(), SDC_NONE), SampleRead::Read);
    mmioClose(in, 0);
    // The sample holds 6 values and the project claims 8, so the data chunk must have 8 times 2
    // bytes, which is the 16 expected below.
    p->pi_Size = 8; // longer than the sample: it grows to the project length
    std::snprintf(p->pi_BaseFileName, sizeof p->pi_BaseFileName, "Cut");

    const std::string path = temp / "Cut.rap";
    ASSERT_TRUE(SaveProjectFile(p, path.c_str(), false, 0));
    auto f = CheckLayout(path);
    EXPECT_EQ(f["top"], "SRAP,data,brcs,crss,PROI,ofnm,atcr,baup");
    EXPECT_EQ(f["srap.size"], "8");
    EXPECT_EQ(f["srap.bits"], "16");
    EXPECT_EQ(f["srap.reservedZero"], "1");
    EXPECT_EQ(f["srap.sample"], "");
    EXPECT_EQ(f["data.size"], "16");
    // The six values, low byte first: 300 is 0x012c and gives "2c01", -400 is 0xfe70 and gives
    // "70fe". They fill 12 bytes or 24 digits; the content of the added part is not checked.
    EXPECT_EQ(f["data.bytes"].substr(0, 24), "0100feff2c0170fe8813ff7f");
    DeleteProjekt(p);
}

TEST_F(WriterLayouts, MovieWithoutMediaListFlagHasNoPhys)
{
    ArrangementBuilder movie(2);
    ProjektInfo* media = MakeWaveProject(Folder(), "Music.hdp", 100, MF_MEMORY);
    ASSERT_NE(media, nullptr);
    // The movie needs an object with media, or there would be nothing to list in a phys chunk.
    movie.Add(0, 0, 100, MF_STEREO)->ple_PI = media;
    // The same movie is saved with and without the flag, so the phys chunk is the difference
    // looked for.
    for (uint32_t flags : {0u, SAVE_NO_MEDIA_LIST}) {
        const std::string path = temp / (flags ? "nophys.mvm" : "phys.mvm");
        ASSERT_TRUE(SaveProjectFile(movie.vip, path.c_str(), false, flags));
        auto qowa = tev::test::RunPythonScript("projectfiles/movie/check_qowa.py", {path});
        EXPECT_EQ(qowa.exitCode, 0) << qowa.output;
        const std::string top = CheckLayout(path)["top"];
        EXPECT_EQ(IndexOf(top, "phys") != std::string::npos, flags == 0) << top;
    }
    // The movie outlives the media here, as the builder is destroyed at the end of the test. Its
    // objects must not point to a deleted project by then.
    for (auto* t = FirstEntry<SampleInfo>(&movie.vip->pi_SampleInfoList); t; t = NextEntry(t))
        for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o; o = NextEntry(o))
            o->ple_PI = nullptr;
    DeleteProjekt(media);
}

// Adds a disc project with its movies and media. Movie and Media hand out what the fixture owns,
// so tests do not delete them.
class DiscLayout : public WriterLayouts {
protected:
    void SetUp() override
    {
        WriterLayouts::SetUp();
        disc.pi_ProjectDate = kNoProjectDate; // as a made record has it: no pdat
    }
    void TearDown() override
    {
        // The order matters: objects let go of their media first, then the movies are destroyed,
        // and the media go last.
        for (auto& b : builders)
            for (auto* t = FirstEntry<SampleInfo>(&b->vip->pi_SampleInfoList); t; t = NextEntry(t))
                for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o; o = NextEntry(o))
                    o->ple_PI = nullptr;
        builders.clear();
        for (ProjektInfo* m : media)
            DeleteProjekt(m);
        WriterLayouts::TearDown();
    }
    ArrangementBuilder& Movie(const char* name, bool shown = true)
    {
        // Builders are held by pointer, so the returned reference stays valid when a later call
        // makes the vector grow.
        builders.push_back(std::make_unique<ArrangementBuilder>(2, shown));
        RenameProjekt(builders.back()->vip, name);
        return *builders.back();
    }
    ProjektInfo* Media(const char* name)
    {
        media.push_back(MakeWaveProject(Folder(), name, 100, MF_MEMORY));
        return media.back();
    }
    static void InstallDiscModule()
    {
        DiscServices& s = GetDiscServices();
        // The service reports success with 0, so the comparison turns a full write of 3 bytes into
        // 0 and anything else into 1.
        s.SaveVideoDiscToChunk = [](HMMIO file, ProjektInfo*, int) { return mmioWrite(file, "abc", 3) == 3 ? 0 : 1; };
        s.SaveEncoderSettingsChunks = [](HMMIO file, ProjektInfo*) {
            // Size 2 takes in the closing zero of the string.
            EXPECT_EQ(WriteChunk(file, mmioFOURCC('D', 'P', 'L', 'S'), "7", 2), MMSYSERR_NOERROR);
        };
    }

    KeptServiceTables keptTables;
    std::vector<std::unique_ptr<ArrangementBuilder>> builders;
    std::vector<ProjektInfo*> media;
    ProjektInfo disc{};
};

TEST_F(DiscLayout, MoviesAndMenusGoIntoTheirListsAndNumberTheirMediaFromZero)
{
    InstallDiscModule();
    ProjektInfo* a = Media("a.hdp");
    ProjektInfo* b = Media("b.hdp");
    ProjektInfo* shared = Media("shared.hdp");
    ArrangementBuilder& first = Movie("First.MVM");
    first.Add(0, 0, 100, MF_STEREO)->ple_PI = a;
    first.Add(1, 0, 100, MF_STEREO)->ple_PI = shared;
    // These come back in the DTIO chunk as "11,12,Intro,13": the text stands between the second
    // and third value.
    first.vip->pi_DiscEntry.value1 = 11;
    first.vip->pi_DiscEntry.value2 = 12;
    first.vip->pi_DiscEntry.value3 = 13;
    std::strcpy(first.vip->pi_DiscEntry.text, "Intro");
    ArrangementBuilder& second = Movie("Second.MVM");
    second.Add(0, 0, 100, MF_STEREO)->ple_PI = b;
    second.Add(1, 0, 100, MF_STEREO)->ple_PI = shared;
    ArrangementBuilder& excluded = Movie("Excluded.MVM");
    // A movie may be shown and still be left out of the disc, so the list below has two VIPL
    // entries and not three.
    excluded.vip->pi_ExtraFlags |= PI_EXTRA_NOT_ON_DISC;
    ArrangementBuilder& menu = Movie("Menu.MVM", false);
    // Both menus are hidden movies with the menu state, but only this one has the keep-open state
    // as well. It is written as MENL, and the draft is passed over.
    menu.vip->pi_StateFlags |= PI_STATE_DISC_MENU | PI_STATE_KEEP_OPEN;
    ArrangementBuilder& draft = Movie("Draft menu.MVM", false);
    draft.vip->pi_StateFlags |= PI_STATE_DISC_MENU;
    // The menu starts unnamed, so its named state at the end must come from the save. The two
    // movies are set to named, which keeps their own names out of question.
    for (ProjektInfo* m : {first.vip, second.vip, menu.vip})
        SetProjectNamed(m, 0);
    SetProjectNamed(first.vip, 1);
    SetProjectNamed(second.vip, 1);
    disc.pi_StateFlags = 0x1234;
    disc.pi_ChangeCount = 3;
    first.vip->pi_ChangeCount = 2;

    // The numbers each movie's media have while its tracks are written.
    static std::vector<std::vector<int32_t>> numbers;
    numbers.clear();
    static ProjektInfo* watched[3];
    watched[0] = a, watched[1] = b, watched[2] = shared;
    MovieFrameWriters writers;
    // Notes the media numbers at the moment a movie's tracks would be written, as they hold for
    // that movie only. It writes nothing and reports success, so the save goes on.
    writers.WriteTracks = [](HMMIO, ProjektInfo*, uint32_t, void*) {
        numbers.push_back(
            {watched[0]->pi_MediaFileIndex, watched[1]->pi_MediaFileIndex, watched[2]->pi_MediaFileIndex});
        return MMSYSERR_NOERROR;
    };
    const std::string path = temp / "Disc.mfi";
    ASSERT_TRUE(SaveDiscProjectFile(&disc, path.c_str(), 0, 0, &writers));
    auto f = CheckLayout(path);
    // The entry record of the first movie shown, then its picture's
    // position (no picture: nothing renders frames here).
    EXPECT_EQ(f["top"], "MVPH,MVPL,SDIP,DTIO,tmpd");
    // 4660 is the state value 0x1234 in decimal.
    EXPECT_EQ(f["mvph"], "0,4660");
    EXPECT_EQ(f["list.MVPL.0"], "VIPL,VIPL,MENL");
    EXPECT_EQ(f["list.VIPL.0"].substr(0, 10), "SVIP,phys,");
    EXPECT_EQ(f["list.phys.0"], "file,file");
    EXPECT_EQ(f["list.phys.1"], "file,file");
    EXPECT_EQ(f["list.SDIP.0"], "DPIN,DPLS");
    EXPECT_EQ(f["dtio"], "11,12,Intro,13,0");
    // Each movie numbers its media from 0 (the menu uses none).
    ASSERT_EQ(numbers.size(), 3u);
    // The order is a, b, shared. The first movie numbers a and shared as 0 and 1, and b stays at
    // -1. For the second, a is back at -1 and b starts again from 0.
    EXPECT_EQ(numbers[0], (std::vector<int32_t>{0, -1, 1}));
    EXPECT_EQ(numbers[1], (std::vector<int32_t>{-1, 0, 1}));
    EXPECT_EQ(numbers[2], (std::vector<int32_t>{-1, -1, -1}));
    // Saving the disc project resets its own count of 3 and the contained movie's count of 2.
    EXPECT_EQ(disc.pi_ChangeCount, 0);
    EXPECT_EQ(first.vip->pi_ChangeCount, 0);
    EXPECT_TRUE(IsProjectNamed(menu.vip));
    EXPECT_EQ(menu.vip->pi_StateFlags & PI_STATE_KEEP_OPEN, PI_STATE_KEEP_OPEN) << "restored after writing";
    EXPECT_FALSE(IsProjectNamed(draft.vip));
}

TEST_F(DiscLayout, SoleUnnamedMovieTakesTheDiscProjectsName)
{
    InstallDiscModule();
    ArrangementBuilder& only = Movie("Untitled.MVM");
    // Being unnamed is the condition for taking over the name: the disc project becomes
    // "Holiday.mfi" and the movie "Holiday.MVM".
    SetProjectNamed(only.vip, 0);
    const std::string path = temp / "Holiday.mfi";
    ASSERT_TRUE(SaveDiscProjectFile(&disc, path.c_str(), 0, 0));
    EXPECT_STREQ(disc.pi_FileName, "Holiday.mfi");
    EXPECT_STREQ(only.vip->pi_FileName, "Holiday.MVM");
    EXPECT_TRUE(IsProjectNamed(only.vip));
    // The new name must be in the file as well, so the renaming has to come before the movie is
    // written.
    EXPECT_EQ(CheckLayout(path)["svip.name"], "Holiday.MVM");

    // With the disc project's keep-names state the movie keeps its name.
    SetProjectNamed(only.vip, 0);
    RenameProjekt(only.vip, "Mine.MVM");
    disc.pi_StateFlags |= PI_STATE_KEEP_MOVIE_NAME;
    ASSERT_TRUE(SaveDiscProjectFile(&disc, path.c_str(), 0, 0));
    EXPECT_STREQ(only.vip->pi_FileName, "Mine.MVM");
}

TEST_F(DiscLayout, DiscLayoutIsNeededOnlyWhenAMovieIsShown)
{
    // Without the disc module a disc project with a shown movie fails and
    // keeps the file it had; with no movie shown it needs no DPIN.
    ArrangementBuilder& hidden = Movie("Hidden.MVM", false);
    (void)hidden;
    const std::string path = temp / "Empty.mfi";
    ASSERT_TRUE(SaveDiscProjectFile(&disc, path.c_str(), 0, 0));
    auto f = CheckLayout(path);
    EXPECT_EQ(f["list.MVPL.0"], "");
    EXPECT_EQ(f["list.SDIP.0"], "");
    // With no movie shown there is no entry record to copy, so the first two numbers are -1 and
    // the text is empty.
    EXPECT_EQ(f["dtio"], "-1,-1,,0,0");

    // Known content in place of the file just saved, so that a failed save can be seen to leave it
    // alone.
    tev::test::WriteFileText(path, "old");
    Movie("Shown.MVM");
    EXPECT_FALSE(SaveDiscProjectFile(&disc, path.c_str(), 0, 0));
    EXPECT_EQ(tev::test::ReadFileText(path), "old");
}

TEST_F(WriterLayouts, SaveProjectCheckedSavesMediaFirstAndRefusesWhatCannotBeSaved)
{
    ProjektInfo* wave = MakeWaveProject(Folder(), "Lone.hdp", 100, MF_MEMORY);
    ASSERT_NE(wave, nullptr);
    // A wave project is refused: this call saves movies together with their media.
    EXPECT_FALSE(SaveProjectChecked(wave, 0));
    EXPECT_TRUE(ShowedBoxContaining("Solo con progetti reali!"));

    ArrangementBuilder movie(2);
    RenameProjekt(movie.vip, "Checked.mvm");
    std::snprintf(movie.vip->pi_DirName, sizeof movie.vip->pi_DirName, "%s", Folder().c_str());
    PlayListEntry* o = movie.Add(0, 0, 100, MF_STEREO);
    o->ple_PI = wave;
    // Media that are unnamed but have no changes to save block the movie. The box names the media
    // file, and the movie's own file must not appear.
    SetProjectNamed(wave, 0);
    SetProjektChangeCount(wave, 0);
    const std::string target = temp / "Checked.mvm";
    EXPECT_FALSE(SaveProjectChecked(movie.vip, 0));
    EXPECT_TRUE(ShowedBoxContaining("Il file \"Lone.hdp\" non può essere salvato!"));
    EXPECT_FALSE(std::filesystem::exists(target));

    // Unsaved media in memory are written as wave files first.
    SetProjektChangeCount(wave, 1);
    // Set beforehand to show that a successful save clears this bit.
    movie.vip->pi_ExtraFlags |= 0x100000;
    ASSERT_TRUE(SaveProjectChecked(movie.vip, 0));
    EXPECT_TRUE(IsProjectNamed(wave));
    EXPECT_EQ(movie.vip->pi_ExtraFlags & 0x100000, 0);
    const std::string wavePath = temp / "Lone.hdp";
    ASSERT_TRUE(std::filesystem::exists(wavePath));
    // A RIFF file has its tag in bytes 0 to 3 and its size in 4 to 7, so the form type starts at
    // 8. "WAVE" proves that a wave file was written under the .hdp name.
    EXPECT_EQ(tev::test::ReadFileText(wavePath).substr(8, 4), "WAVE");
    auto qowa = tev::test::RunPythonScript("projectfiles/movie/check_qowa.py", {target});
    EXPECT_EQ(qowa.exitCode, 0) << qowa.output;

    // The builder still holds the movie, so the object lets go of the media before they are
    // deleted.
    o->ple_PI = nullptr;
    DeleteProjekt(wave);
}

} // namespace
