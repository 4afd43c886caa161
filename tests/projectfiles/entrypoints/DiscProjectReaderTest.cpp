// Disc projects written by the disc writer and read back: every movie
// loaded with the disc header, entry and data handed over, the movies and
// menus listed from their headers, one loaded by position or by name, and
// a movie whose name clashes with a shown arrangement.
#include "ArrangementBuilder.h"
#include "KeptServiceTables.h"
#include "ModelFixture.h"

#include "core/File.h"
#include "model/Projekt.h"
#include "projectfiles/DiscProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "platform/mmio/RiffChunks.h"
#include "listeners/DiscServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <strings.h>

namespace {

// The service callbacks capture nothing, so the disc project and what the reader hands over are
// kept in globals. SetUp empties them for each test.
ProjektInfo g_disc{};
std::string g_discData, g_texts;

class DiscProjectReading : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        DiscServices& w = GetDiscServices();
        // This callback reports success as 0, while the reading one below reports it as 1.
        w.SaveVideoDiscToChunk = [](HMMIO file, ProjektInfo*, int) { return mmioWrite(file, "abc", 3) == 3 ? 0 : 1; };
        // Five bytes are written so that the ending zero of "list" goes along and the reader can
        // hand the chunk over as a text.
        w.SaveEncoderSettingsChunks = [](HMMIO file, ProjektInfo*) {
            EXPECT_EQ(WriteChunk(file, mmioFOURCC('D', 'P', 'L', 'S'), "list", 5), MMSYSERR_NOERROR);
        };
        DiscServices& r = GetDiscServices();
        r.GetCurrentDiscProject = [] { return &g_disc; };
        r.ReadDiscMakerDataChunk = [](const char*, HMMIO file, const MMCKINFO& ck) {
            // The string takes its length from the chunk, so the check against "abc" also proves
            // the size that was written.
            g_discData.assign(ck.cksize, '\0');
            return ReadChunkData(file, ck, g_discData.data(), LONG(ck.cksize)) == MMSYSERR_NOERROR ? 1 : 0;
        };
        // A missing text is recorded as "-", which keeps it apart from an empty one: "list|-" says
        // that the first came and the second did not.
        r.ApplyDiscProjectTexts = [](const char*, const char* dpls, const char* dpes, const char*) {
            g_texts = std::string(dpls ? dpls : "-") + "|" + (dpes ? dpes : "-");
        };
        g_disc = {};
        g_disc.pi_Kind = PROJEKT_KIND_DISC;
        g_discData.clear();
        g_texts.clear();
        path = temp.Path().string() + "/Disc.MFI";
    }
    void TearDown() override
    {
        // The builders let go of their arrangements first. The loop then takes the movies a load
        // has left, starting from the head each time because the deleted entry is no longer in the
        // list.
        builders.clear();
        while (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList))
            DeleteProjekt(p);
        ModelFixture::TearDown();
    }
    ArrangementBuilder& Movie(const char* name, bool shown = true)
    {
        // The builder is held by pointer, so the returned reference stays valid when later movies
        // make the vector grow.
        builders.push_back(std::make_unique<ArrangementBuilder>(2, shown));
        RenameProjekt(builders.back()->vip, name);
        return *builders.back();
    }
    // Three movies and a menu written, then every project closed.
    void WriteDisc()
    {
        // The entry is put on the first movie, not on the disc project; the loading test finds it
        // again in the disc.
        Movie("First.MVM").vip->pi_DiscEntry = {5, 6, "Entry", 7};
        Movie("Second.MVM");
        Movie("Third.MVM");
        // The menu is built as an arrangement that is not shown and is told from a movie by its
        // state flags. It is the fourth and last entry of the file.
        Movie("Menu.MVM", false).vip->pi_StateFlags |= PI_STATE_DISC_MENU | PI_STATE_KEEP_OPEN;
        g_disc.pi_StateFlags = 0x24;
        g_disc.pi_ProjectDate = ProjectDateInfo{732668LL * 864000000000LL, "Natale", 0, 0};
        g_disc.pi_Thumbnail.pt_Mode = PREVIEW_POSITION;
        g_disc.pi_Thumbnail.pt_Position = 12345;
        ASSERT_TRUE(SaveDiscProjectFile(&g_disc, path.c_str(), 0, 0));
        // The projects are closed and the disc fields emptied after the save, so whatever the
        // tests find later was read from the file.
        builders.clear();
        g_disc.pi_StateFlags = 0;
        g_disc.pi_DiscEntry = {};
        g_disc.pi_ProjectDate = kNoProjectDate;
        g_disc.pi_Thumbnail = {};
    }
    // The caller of the reader owns the file: it is opened and closed here whatever the load
    // returns.
    bool LoadAll(uint32_t flags)
    {
        HMMIO file = OpenFile(path.c_str(), MMIO_READ, false);
        EXPECT_NE(file, nullptr);
        const bool ok = LoadDiscProjectFromOpenFile(path.c_str(), file, false, flags, nullptr);
        CloseFile(file);
        return ok;
    }
    // Gives the names in list order, with a star behind each project that carries the disc movie
    // flag, so one comparison checks names, order and marking.
    static std::vector<std::string> LoadedMovies()
    {
        std::vector<std::string> names;
        for (auto* m = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); m; m = NextEntry(m))
            names.push_back(std::string(m->pi_FileName) + ((m->pi_ExtraFlags & PI_EXTRA_DISC_MOVIE) ? "*" : ""));
        return names;
    }

    KeptServiceTables keptTables;
    std::vector<std::unique_ptr<ArrangementBuilder>> builders;
    std::string path;
};

TEST_F(DiscProjectReading, EveryMovieLoadsAndTheDiscDataIsHandedOver)
{
    WriteDisc();
    ASSERT_TRUE(LoadAll(0));
    // The menu was written too but does not appear in this list.
    EXPECT_EQ(LoadedMovies(), (std::vector<std::string>{"First.MVM*", "Second.MVM*", "Third.MVM*"}));
    EXPECT_EQ(g_disc.pi_StateFlags, 0x24u);
    // These values were set on First.MVM before saving and reach the disc project through the
    // load.
    EXPECT_EQ(g_disc.pi_DiscEntry.value1, 5);
    EXPECT_EQ(g_disc.pi_DiscEntry.value3, 7);
    EXPECT_STREQ(g_disc.pi_DiscEntry.text, "Entry");
    EXPECT_EQ(g_disc.pi_ProjectDate.ticks, 732668LL * 864000000000LL) << "the date of the disc's event";
    EXPECT_STREQ(g_disc.pi_ProjectDate.text, "Natale");
    EXPECT_EQ(g_disc.pi_Thumbnail.pt_Mode, PREVIEW_POSITION) << "where its preview comes from";
    EXPECT_EQ(g_disc.pi_Thumbnail.pt_Position, 12345);
    EXPECT_EQ(g_discData, "abc");
    EXPECT_EQ(g_texts, "list|-");

    // Movies only: the disc header and disc data stay as they were.
    while (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList))
        DeleteProjekt(p);
    // The values of the first load are wiped, so that a load which wrongly touched them would
    // show.
    g_disc.pi_StateFlags = 0;
    g_discData.clear();
    ASSERT_TRUE(LoadAll(DISC_LOAD_MOVIES_ONLY));
    EXPECT_EQ(LoadedMovies().size(), 3u);
    EXPECT_EQ(g_disc.pi_StateFlags, 0u);
    EXPECT_EQ(g_discData, "");

    // Without the disc authoring the disc layout cannot be read.
    GetDiscServices().ReadDiscMakerDataChunk = nullptr;
    EXPECT_FALSE(LoadAll(0));
}

TEST_F(DiscProjectReading, ListingNumbersTheEntriesTheMaskSelects)
{
    WriteDisc();
    std::vector<VipInformation> list;
    ListDiscProjectMovies(path.c_str(), &list, DISC_LIST_MOVIES);
    ASSERT_EQ(list.size(), 3u);
    // The numbers start at 0 and count the selected entries. The menu below gets 3 because three
    // movies come before it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list[size_t(i)].listNumber, i);
    EXPECT_STREQ(list[1].header.fileName, "Second.MVM");
    list.clear();
    ListDiscProjectMovies(path.c_str(), &list, DISC_LIST_MOVIES | DISC_LIST_MENUS);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_STREQ(list[3].header.fileName, "Menu.MVM");
    EXPECT_EQ(list[3].listNumber, 3);
    list.clear();
    // A file that does not exist leaves the list empty.
    ListDiscProjectMovies((temp.Path().string() + "/none.MFI").c_str(), &list, 3);
    EXPECT_TRUE(list.empty());

    // The name is compared without regard to case, and menus are searched as well as movies.
    EXPECT_TRUE(DiscProjectContainsMovie(path.c_str(), "menu.mvm"));
    EXPECT_FALSE(DiscProjectContainsMovie(path.c_str(), "Fourth.MVM"));
    ProjektInfo* second = LoadDiscProjectMovieByName(path.c_str(), "SECOND.mvm", 0);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->pi_FileName, "Second.MVM");
    // Position 2 counts from 0 among the entries the mask selects, which makes it the third movie.
    ProjektInfo* third = LoadDiscProjectMovieByIndex(path.c_str(), 2, 0, DISC_LIST_MOVIES);
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(third->pi_FileName, "Third.MVM");
    EXPECT_EQ(LoadDiscProjectMovieByIndex(path.c_str(), -1, 0, 3), nullptr);
    // The file has four entries, so 4 is the first position behind the last one.
    EXPECT_EQ(LoadDiscProjectMovieByIndex(path.c_str(), 4, 0, 3), nullptr);
    EXPECT_EQ(LoadDiscProjectMovieByName(path.c_str(), "Fourth.MVM", 0), nullptr);
}

// A loaded disc movie whose folder and name are those of a shown
// arrangement: "Annulla" closes it, "Nuovo nome" numbers its name.
TEST_F(DiscProjectReading, AMovieNamedLikeAShownArrangementIsRenamedOrClosed)
{
    // A clash needs the same folder as well as the same name, so the shown arrangement gets the
    // folder of the disc project.
    std::snprintf(g_disc.pi_DirName, sizeof g_disc.pi_DirName, "%s/", temp.Path().c_str());
    ArrangementBuilder& shown = Movie("Trip.MVM");
    std::snprintf(shown.vip->pi_DirName, sizeof shown.vip->pi_DirName, "%s", g_disc.pi_DirName);

    // Makes a hidden arrangement with the clashing name and passes it on. The builder's pointer is
    // cleared so that its destructor leaves the movie alone. The returned pointer may belong to a
    // closed movie, so it is to be looked up in the list before it is read.
    auto loadCopy = [&] {
        ArrangementBuilder copy(2, false);
        RenameProjekt(copy.vip, "Trip.MVM");
        ProjektInfo* movie = copy.vip;
        copy.vip = nullptr; // handed to the resolution
        ResolveDuplicateDiscMovie(movie);
        return movie;
    };
    // The answer has to wait in the queue, because the question is asked inside the call.
    sink.QueueAnswer(2);
    ProjektInfo* closed = loadCopy();
    ASSERT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
    EXPECT_NE(sink.Events(UiEventKind::TwoButtons)[0].text.find("\"Trip.MVM\""), std::string::npos);
    EXPECT_FALSE(IsVIPInList(closed));

    sink.QueueAnswer(1);
    ProjektInfo* renamed = loadCopy();
    ASSERT_TRUE(IsVIPInList(renamed));
    // The number goes between the stem and the extension, and the folder stays the same.
    EXPECT_STREQ(renamed->pi_FileName, "Trip - 01.MVM");
    EXPECT_STREQ(renamed->pi_DirName, g_disc.pi_DirName);
}

} // namespace
