// The database tree on the real server: music files of a temporary folder
// walked by genre, artist, album and folder, each level checked against the
// same GROUP BY in isql-fb; files without an artist and folders of the
// same name; the file results' facts.
#include "MediaDbFolderTest.h"
#include "explorer/library/DatabaseConfig.h"
#include "explorer/library/DatabaseTree.h"
#include "explorer/library/SearchResults.h"
#include "explorer/library/SearchDialog.h"
#include "mediadb/CategoryList.h"
#include "DialogScripts.h"
#include "core/HeadlessUiSink.h"
#include "InstalledSkin.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/CommonControls.h"
#include "platform/user/UpDown.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <tuple>

namespace {

using namespace zqdba;
using tev::test::WriteMediaFile;

// An extension of the tests' own lets their rows be found for the updates and deleted again in
// TearDown.
constexpr char kExtension[] = "tvmus";

// Lists the level from its start on every call, because GetFirst begins anew; the tests use this
// to list one scanner twice. The results are owned by the caller and freed here one by one.
std::vector<std::string> Names(IScanner& scanner)
{
    std::vector<std::string> names;
    // GetNext runs before reset frees the previous result, so the item just read is still alive
    // while the scanner moves on.
    for (std::unique_ptr<IScannerResult> item(scanner.GetFirst()); item; item.reset(scanner.GetNext()))
        names.push_back(item->GetName());
    return names;
}

// The scanner below the item of that name; null when none has it.
std::unique_ptr<IScanner> Below(IScanner& scanner, const std::string& name)
{
    // The first match wins. The answer is also null when the matching item has no scanner below
    // it, so callers assert before using it.
    for (std::unique_ptr<IScannerResult> item(scanner.GetFirst()); item; item.reset(scanner.GetNext()))
        if (name == item->GetName())
            return std::unique_ptr<IScanner>(item->GetSubScanner());
    return nullptr;
}

// The scanner at the end of the path of names from the tree's root.
std::unique_ptr<IScanner> Walk(CDBTSWholeTree& tree, const std::vector<std::string>& path)
{
    // An empty path returns the root scanner itself.
    std::unique_ptr<IScanner> scanner(tree.CreateScanner());
    for (const std::string& name : path) {
        // A name that was not found ends the walk with null, which the tests catch with
        // ASSERT_TRUE.
        if (!scanner)
            break;
        // Below finishes before the assignment frees the old scanner, so every step drops its
        // parent. A scanner therefore has to work after the one it came from is gone.
        scanner = Below(*scanner, name);
    }
    return scanner;
}

TEST(DatabaseTreeShape, KindsAndTheirGroupsKeepTheirOrder)
{
    CDBTSWholeTree tree;
    std::unique_ptr<IScanner> root(tree.CreateScanner());
    // The order is part of what is tested here, so nothing is sorted, unlike the names that come
    // from the database further down.
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"Foto", "Fotoalbum", "Video", "Musica", "Playlist"}));
    const std::pair<const char*, std::vector<std::string>> kinds[] = {
        {"Foto", {"Anno di creazione", "Cartella foto", "Categorie"}},
        {"Fotoalbum", {"Anno di creazione", "Cartella foto album", "Categorie"}},
        {"Video", {"Anno di creazione", "Cartella video", "Generi", "Categorie"}},
        {"Musica", {"Generi", "Artista", "Album", "Cartella musica", "Categorie"}},
        {"Playlist", {"Cartella  ", "Artista", "Anno di creazione", "Generi", "Categorie"}},
    };
    for (const auto& [kind, groups] : kinds) {
        std::unique_ptr<IScanner> below = Below(*root, kind);
        ASSERT_TRUE(below) << kind;
        EXPECT_EQ(Names(*below), groups) << kind;
        // Up from a group level comes back to the kind's level.
        std::unique_ptr<IScanner> group = Below(*below, groups.front());
        ASSERT_TRUE(group);
        // The parent scanner is a new object for the caller to free. It lists the groups of this
        // kind, not the kinds above them.
        std::unique_ptr<IScanner> up(group->GetParentScanner());
        ASSERT_TRUE(up);
        EXPECT_EQ(Names(*up), groups);
    }
}

TEST(SearchSpin, ValuesAndTypedTextsOfTheNumericColumns)
{
    // Pairs of column id and spin position with the text expected for them. A duration is in
    // seconds: 210 = 3 * 60 + 30 gives "00:03:30", and 5400 gives "01:30:00". Column 6274, the
    // artist, is no number and has no spin text.
    const std::tuple<UINT, int, std::optional<std::string>> texts[] = {
        {6316, 210, "00:03:30"}, {6316, 5400, "01:30:00"}, {6268, 2001, "2001"},    {6283, 128, "128"},
        {6324, 120, "120"},      {6326, 800, "800"},       {6274, 5, std::nullopt},
    };
    for (const auto& [column, position, text] : texts)
        EXPECT_EQ(SpinText(column, position), text) << column << " " << position;
    // The way back from typed text. "1:30" is read as hours and minutes, 3600 + 1800 = 5400.
    // "8:53:19" is 31999 and is taken, while "9:0:0" would be 32400 and falls to 61, as does zero.
    // A year that is out of range or no number falls to 2001. Column 6324 gives no position,
    // though it has a spin text above.
    const std::tuple<UINT, const char*, std::optional<int>> positions[] = {
        {6316, "1:30", 5400},     {6316, "0:0:0", 61},  {6316, "9:0:0", 61},
        {6316, "8:53:19", 31999}, {6268, "1999", 1999}, {6268, "3000", 2001},
        {6268, "0", 2001},        {6268, "abc", 2001},  {6324, "99", std::nullopt},
    };
    for (const auto& [column, text, position] : positions)
        EXPECT_EQ(SpinPositionOfText(column, text), position) << column << " " << text;
}

class DatabaseTree : public tev::test::MediaDbFolderTest {
protected:
    void SetUp() override
    {
        MediaDbFolderTest::SetUp();
        // The base class may skip or fail the test; its ASSERT leaves just its own function, so
        // this one has to check before it goes on.
        if (IsSkipped() || HasFatalFailure())
            return;
        MoveGeneratorsPastOtherSuites();
    }
    void TearDown() override
    {
        // T_Files rows refer to the extension through C_RefExtensionID, so the base class does its
        // part before the extension is deleted.
        MediaDbFolderTest::TearDown();
        // A skipped test leaves the server alone. The id range covers the categories 9101 to 9103
        // made below, and 'tvnone' is the extension that one test inserts itself.
        if (!IsSkipped())
            Isql(std::string("DELETE FROM T_Category WHERE C_CategoryID BETWEEN 9100 AND 9199;\nDELETE FROM "
                             "T_Extension WHERE C_Extension IN ('tvnone','") +
                 kExtension + "');\n");
    }

    // The folder is dereferenced at once and must not be null; an empty text is the way to name
    // the root.
    struct Song {
        const char* folder;
        const char* genre;
        const char* artist;
        const char* album;
    };
    // Music files of the extension, one byte longer each; an empty folder is
    // the volume's root, a null artist or album leaves that reference empty.
    void RegisterSongs(const std::vector<Song>& songs)
    {
        // The index ties everything together: song i is called "song<i>", is i + 1 bytes long, has
        // the time 5000 + i and has its id in m_ids[i]. The tests name their expected files by
        // this index.
        for (size_t i = 0; i < songs.size(); ++i) {
            const Song& song = songs[i];
            const std::string folder = *song.folder ? Folder(song.folder) : m_folder.Path().string();
            const std::string path = folder + "/song" + std::to_string(i) + "." + kExtension;
            tev::test::WriteFileText(path, std::string(i + 1, 'x'));
            // The fields are low part, then high part. A high part of 1 is 2^32 steps of 100 ns,
            // about 430 seconds, so all the files date from the first minutes of 1601. The date
            // search below relies on that.
            const FILETIME written{static_cast<DWORD>(5000 + i), 1};
            const tev::test::Written done = WriteMediaFile(path, [&](IZQDBWrite& w) {
                w.SetFilesize(static_cast<int64_t>(i + 1));
                w.SetLastWriteTime(&written);
                w.SetGenre(song.genre);
                // The setter is left out rather than called with null; such a file later appears
                // under "<unknown value>".
                if (song.artist)
                    w.SetArtist(song.artist);
                if (song.album)
                    w.SetAlbum(song.album);
            });
            // A fatal failure returns from this helper but not from the test that called it; m_ids
            // then ends at the last song written.
            ASSERT_EQ(done.result, 0) << path;
            m_ids.push_back(done.id);
        }
        // Music, and shown: written files take their folder's flags.
        const std::string extension = std::string("(SELECT C_ExtensionID FROM T_Extension WHERE C_Extension='") +
                                      kExtension + "')";
        // Both updates find their rows through the extension, so they follow the loop that writes
        // the files. Flag 1 is the one that Grouped tests with BIN_AND, and file flags of 0 pass
        // the mask that the genre query below applies.
        Isql("UPDATE T_Extension SET C_MediatypeFlags=1 WHERE C_ExtensionID=" + extension +
             ";\nUPDATE T_Files SET C_FileFlags=0 WHERE C_RefExtensionID=" + extension + ";\n");
    }
    // The music files' values of a column joined from its table, grouped.
    std::vector<std::string> Grouped(const std::string& column, const std::string& join,
                                     const std::string& where = "1=1") const
    {
        // Each row reads "name count", the same form that Counted makes, so that the two lists can
        // be compared directly. The inner joins drop files whose reference is empty, hence no line
        // for an unknown value. The default condition 1=1 keeps the AND valid when no filter is
        // given.
        return Rows("SELECT " + column + "||' '||COUNT(*) FROM T_Files F JOIN T_Extension E ON " +
                    "E.C_ExtensionID=F.C_RefExtensionID " + join + " WHERE BIN_AND(E.C_MediatypeFlags,1)!=0 AND " +
                    where + " GROUP BY " + column + " ORDER BY 1;\n");
    }
    // Each group of the level with the number of files below it.
    static std::vector<std::string> Counted(IScanner& level)
    {
        std::vector<std::string> lines;
        for (std::unique_ptr<IScannerResult> item(level.GetFirst()); item; item.reset(level.GetNext())) {
            std::unique_ptr<IScanner> files(item->GetSubScanner());
            // The number is that of the entries one level down. Below a genre these are albums:
            // Ann has One and Two with one file each, so her 2 equals the file count of the GROUP
            // BY. Test data with two files in one album would part the two numbers at that level.
            lines.push_back(std::string(item->GetName()) + " " + std::to_string(files ? Names(*files).size() : 0));
        }
        // Sorted because the level's own order is not what is compared.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // The ids of the written files in the order of the songs, for the statements and calls that
    // need a file's id.
    std::vector<int32_t> m_ids;
};

TEST_F(DatabaseTree, MusicGroupsByGenreArtistAndAlbumAsAGroupByDoes)
{
    // "One" is an album of both Ann and Bob, Bob is in both genres, and song 4 has neither artist
    // nor album. So merging, filtering and the unknown value each have a case.
    RegisterSongs({{"a", "Rock", "Ann", "One"},
                   {"a", "Rock", "Ann", "Two"},
                   {"b", "Rock", "Bob", "One"},
                   {"b", "Jazz", "Bob", "Three"},
                   {"c", "Jazz", nullptr, nullptr}});
    CDBTSWholeTree tree;
    std::unique_ptr<IScanner> genres = Walk(tree, {"Musica", "Generi"});
    ASSERT_TRUE(genres);
    const std::string genreJoin = "JOIN T_Genre G ON G.C_GenreID=F.C_RefGenreID";
    EXPECT_EQ(Names(*genres).size(), 2u);
    std::unique_ptr<IScanner> rockArtists = Walk(tree, {"Musica", "Generi", "Rock"});
    ASSERT_TRUE(rockArtists);
    const std::string artistJoin = genreJoin + " JOIN T_Artist A ON A.C_ArtistID=F.C_RefArtistID";
    // Both sides are "Ann 2" and "Bob 1": Bob's Jazz song must not be counted under Rock.
    EXPECT_EQ(Counted(*rockArtists), Grouped("A.C_Artist", artistJoin, "G.C_Genre='Rock'"));
    // Three levels chosen: the album level lists the files themselves.
    std::unique_ptr<IScanner> files = Walk(tree, {"Musica", "Generi", "Rock", "Ann", "Two"});
    ASSERT_TRUE(files);
    // Song 1 is the one song with Rock, Ann and Two together.
    EXPECT_EQ(Names(*files), (std::vector<std::string>{"song1." + std::string(kExtension)}));
    std::unique_ptr<IScanner> albums = Walk(tree, {"Musica", "Album"});
    ASSERT_TRUE(albums);
    // The album level joins equal names across artists, so "One" counts song 0 and song 2. The
    // unknown line is song 4, and '<' sorts before the letters.
    EXPECT_EQ(Counted(*albums), (std::vector<std::string>{"<unknown value> 1", "One 2", "Three 1", "Two 1"}));
    // The same grouping on the server lacks the unknown line, because the join finds no album for
    // song 4.
    EXPECT_EQ(Grouped("B.C_Album", "JOIN T_Album B ON B.C_AlbumID=F.C_RefAlbumID"),
              (std::vector<std::string>{"One 2", "Three 1", "Two 1"}));
    // Up from the files comes back to the artists of the genre.
    std::unique_ptr<IScanner> album = Walk(tree, {"Musica", "Generi", "Rock", "Ann"});
    ASSERT_TRUE(album);
    std::unique_ptr<IScanner> up(album->GetParentScanner());
    ASSERT_TRUE(up);
    // The choice of Rock is still in force one level up; without it the song without an artist
    // would add an unknown entry.
    EXPECT_EQ(Names(*up), (std::vector<std::string>{"Ann", "Bob"}));
    // Going up a second time leaves Rock behind, so both genres are listed again.
    std::unique_ptr<IScanner> genresAgain(up->GetParentScanner());
    ASSERT_TRUE(genresAgain);
    std::vector<std::string> genreNames = Names(*genresAgain);
    std::sort(genreNames.begin(), genreNames.end());
    EXPECT_EQ(genreNames, (std::vector<std::string>{"Jazz", "Rock"}));
}

TEST_F(DatabaseTree, TheConfigurationWalksDatabasePathsThroughOneTree)
{
    RegisterSongs({{"a", "Rock", "Ann", "One"}, {"b", "Jazz", "Bob", "Two"}});
    CZQExplorerDatabaseConfig config;
    CZQExplorerScannerFactory& factory = *config.GetScannerFactory();
    // Scanners asked from the factory by path are not freed here, unlike those from
    // CreateDatabaseRootScanner further down, which the test takes over.
    IScanner* root = factory.GetScanner("db::\n");
    ASSERT_TRUE(root);
    EXPECT_EQ(Names(*root).size(), 5u);
    // A path is "db::" followed by the names, with a line break after every part, the last one
    // included.
    IScanner* albums = factory.GetScanner("db::\nMusica\nGeneri\nRock\nAnn\n");
    ASSERT_TRUE(albums);
    EXPECT_EQ(Names(*albums), std::vector<std::string>{"One"});
    std::unique_ptr<IScanner> first(config.CreateDatabaseRootScanner());
    std::unique_ptr<IScanner> second(config.CreateDatabaseRootScanner());
    ASSERT_TRUE(first && second);
    // Each call makes a scanner of its own, so the two can be freed separately.
    EXPECT_NE(first.get(), second.get());
    std::unique_ptr<IScannerResult> a(first->GetFirst()), b(second->GetFirst());
    // One tree: both hand out the same node's own label text.
    EXPECT_EQ(a->GetName(), b->GetName());
}

TEST_F(DatabaseTree, AFileWithoutArtistIsFoundUnderTheUnknownValue)
{
    RegisterSongs({{"a", "Rock", "Ann", "One"}, {"c", "Jazz", nullptr, nullptr}});
    CDBTSWholeTree tree;
    std::unique_ptr<IScanner> artists = Walk(tree, {"Musica", "Artista"});
    ASSERT_TRUE(artists);
    // The level has one entry for the file with no artist, beside the named one.
    EXPECT_EQ(Counted(*artists), (std::vector<std::string>{"<unknown value> 1", "Ann 1"}));
    std::unique_ptr<IScanner> albums = Walk(tree, {"Musica", "Artista", "<unknown value>"});
    ASSERT_TRUE(albums);
    // Song 1 lacks the album as well, so the same label stands once at the artist level and again
    // at the album level.
    std::unique_ptr<IScanner> files = Below(*albums, "<unknown value>");
    ASSERT_TRUE(files);
    EXPECT_EQ(Names(*files), (std::vector<std::string>{"song1." + std::string(kExtension)}));
}

TEST_F(DatabaseTree, FoldersOfOneNameAreNumberedAnewOnEachListing)
{
    // Two different folders end in Holiday, z is unique, and the empty name puts the last song in
    // the volume's root.
    RegisterSongs({{"x/Holiday", "Rock", "Ann", "One"},
                   {"y/Holiday", "Rock", "Ann", "One"},
                   {"z", "Rock", "Ann", "One"},
                   {"", "Rock", "Ann", "One"}});
    // A file in the volume's root folder is labelled with the volume.
    const std::vector<std::string> volume = Rows(
        "SELECT DISTINCT '['||C_VolumeName||' ('||C_Drive||')' FROM T_Volume "
        "WHERE C_VolumeSerial=" +
        std::to_string(m_serial) + " AND C_Location=2;\n");
    // The '[' in front is cut off again below with substr(1). With it the row starts with a
    // visible character even when the volume has no name.
    ASSERT_EQ(volume.size(), 1u);
    CDBTSWholeTree tree;
    std::unique_ptr<IScanner> folders = Walk(tree, {"Musica", "Cartella musica"});
    ASSERT_TRUE(folders);
    std::vector<std::string> first = Names(*folders);
    std::sort(first.begin(), first.end());
    // Which of the two folders gets the number is left open; only the set of labels is fixed.
    EXPECT_EQ(first, (std::vector<std::string>{"Holiday", "Holiday (2)",
                                               "root directory on  " + volume.front().substr(1), "z"}));
    // The same scanner is listed a second time. Its count of equal names has to start over, or the
    // Holiday folders would get other numbers than before.
    std::vector<std::string> again = Names(*folders);
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, first);
}

TEST_F(DatabaseTree, CategoriesListTheirSubCategoriesThenTheirOwnFiles)
{
    // The three songs differ in nothing but their file, so the category is all that can tell them
    // apart.
    RegisterSongs({{"a", "Rock", "Ann", "One"}, {"a", "Rock", "Ann", "One"}, {"a", "Rock", "Ann", "One"}});
    // The insert trigger draws the id from the generator.
    auto insert = [this](int id, const char* name, const char* parent) {
        // The generator is set one below the wanted id, since the trigger takes the next value:
        // 9100 yields 9101. The parent goes into the statement without quotes, so both "NULL" and
        // a number work.
        Isql("SET GENERATOR G_CategoryID TO " + std::to_string(id - 1) +
             ";\nINSERT INTO T_Category (C_Category,C_ParentID) VALUES ('" + name + "'," + parent + ");\n");
    };
    // Songs goes in before Live, which names 9101 as its parent.
    insert(9101, "Songs", "NULL");
    insert(9102, "Live", "9101");
    insert(9103, "Empty", "NULL");
    IZQDBCategoryList* made = nullptr;
    ASSERT_EQ(CreateCategoryList(nullptr, &made), 0);
    CReference<IZQDBCategoryList> list(made);
    // The list reference holds on to the object by itself, so the one handed out by
    // CreateCategoryList is given up here.
    made->Release();
    ASSERT_EQ(list->Execute(1), 0);
    // Song 0 goes to Songs itself, songs 1 and 2 to Live below it; Empty gets no file and must
    // therefore stay out of the tree.
    for (auto [category, file] : {std::pair{9101, m_ids[0]}, std::pair{9102, m_ids[1]}, std::pair{9102, m_ids[2]}}) {
        IZQDBCategory* found = nullptr;
        ASSERT_EQ(list->GetCategory(static_cast<uint32_t>(category), &found), 0);
        EXPECT_EQ(found->AssignFile(file, nullptr), 0);
        // Every GetCategory hands out a reference that has to be released, once per round.
        found->Release();
    }
    auto song = [](int i) { return "song" + std::to_string(i) + "." + kExtension; };

    CDBTSWholeTree tree;
    std::unique_ptr<IScanner> top = Walk(tree, {"Musica", "Categorie"});
    ASSERT_TRUE(top);
    // Only what holds music, and no files at the top.
    EXPECT_EQ(Names(*top), (std::vector<std::string>{"Songs"}));
    std::unique_ptr<IScanner> songs = Below(*top, "Songs");
    ASSERT_TRUE(songs);
    // Not sorted, because the order counts: sub-categories come before files. Files of Live are
    // not repeated at this level.
    EXPECT_EQ(Names(*songs), (std::vector<std::string>{"Live", song(0)}));
    std::unique_ptr<IScanner> live = Below(*songs, "Live");
    ASSERT_TRUE(live);
    // The order of the two files within a category is left open, so they are sorted before the
    // comparison.
    std::vector<std::string> liveSongs = Names(*live);
    std::sort(liveSongs.begin(), liveSongs.end());
    EXPECT_EQ(liveSongs, (std::vector<std::string>{song(1), song(2)}));
    // Photos hold none of these files.
    std::unique_ptr<IScanner> photos = Walk(tree, {"Foto", "Categorie"});
    // The scanner exists even when there is nothing to list; the empty level shows in its names.
    ASSERT_TRUE(photos);
    EXPECT_EQ(Names(*photos), std::vector<std::string>{});
    std::unique_ptr<IScanner> up(top->GetParentScanner());
    ASSERT_TRUE(up);
    // These are the five groups of Musica, the level that holds Categorie.
    EXPECT_EQ(Names(*up).size(), 5u);
}

TEST_F(DatabaseTree, FileResultsTellTheirStoredFactsAndCurrentPath)
{
    RegisterSongs({{"a", "Rock", "Ann", "One"}});
    CDBTSWholeTree tree;
    std::unique_ptr<IScanner> files = Walk(tree, {"Musica", "Album", "One"});
    ASSERT_TRUE(files);
    std::unique_ptr<IScannerResult> item(files->GetFirst());
    ASSERT_TRUE(item);
    // The cast only looks at the result; item goes on owning it.
    auto* file = dynamic_cast<CDBFileResult*>(item.get());
    ASSERT_TRUE(file);
    uint64_t size = 0;
    EXPECT_TRUE(file->GetSize(size));
    // Song 0 is one byte long, and its time is the 5000 and 1 that RegisterSongs wrote.
    EXPECT_EQ(size, 1u);
    FILETIME time{};
    file->GetTime(&time);
    EXPECT_EQ(time.dwLowDateTime, 5000u);
    EXPECT_EQ(time.dwHighDateTime, 1u);
    // The test folder stands for drive V:, which is of the removable type, the same type it is
    // given back further down.
    EXPECT_TRUE(file->IsRemovableDrive());
    EXPECT_FALSE(file->IsFixedDrive() || file->IsCdDrive() || file->IsNetworkDrive() || file->IsDirectory());
    EXPECT_TRUE(file->IsFile());
    std::string share;
    // A file on a local drive has no network path, which is told by the return value.
    EXPECT_FALSE(file->GetNetworkPath(share));
    EXPECT_TRUE(file->IsAvailable(false));
    // The drive that holds the folder's volume now, as the stored texts join.
    const std::string path = std::string("V:/a/song0.") + kExtension;
    EXPECT_EQ(file->GetPath(), path);
    EXPECT_EQ(file->GetFullPath(), path);
    EXPECT_EQ(files->GetNext(), nullptr);

    // With the volume away the next result asks once and keeps its answer.
    std::unique_ptr<IScannerResult> again(files->GetFirst());
    auto* away = dynamic_cast<CDBFileResult*>(again.get());
    ASSERT_TRUE(away);
    // A null root takes drive V: away. InvalidateDrive follows each change of the root, so that
    // the next question is not answered from what was known before.
    SetDriveRoot('V', nullptr);
    zqdba::InvalidateDrive("V:");
    EXPECT_FALSE(away->IsAvailable(false));
    EXPECT_EQ(away->GetPath(), "");
    // The drive is back, yet the result repeats its first answer. A new listing is the way to get
    // a current one.
    SetDriveRoot('V', m_folder.Path().c_str(), DRIVE_REMOVABLE);
    zqdba::InvalidateDrive("V:");
    EXPECT_FALSE(away->IsAvailable(false));
}

TEST_F(DatabaseTree, AQuickSearchFindsTheTextInTheCheckedKindsUpToTheMaximum)
{
    // "lee" stands in the artist of song 0 and, with a capital, in the album of song 1, so both
    // columns and the letter case are covered. Song 3 has an artist with quotes and a statement in
    // it.
    RegisterSongs({{"a", "Rock", "Ann Lee", "One"},
                   {"b", "Jazz", "Bob", "Lee sides"},
                   {"c", "Jazz", "Cy", "Two"},
                   {"d", "Jazz", "Di's'; DELETE FROM T_Files; --", "Two"}});
    auto found = [](CDBSearchResultScanner& scanner) {
        std::vector<std::string> names = Names(scanner);
        std::sort(names.begin(), names.end());
        return names;
    };
    auto song = [](int i) { return "song" + std::to_string(i) + "." + kExtension; };
    // The expected names are ignored when the maximum is 1: two files match and either may be the
    // one returned, so only the number is checked.
    struct Case {
        bool audio, picture, video;
        int32_t maximum;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, true, true, 100, {song(0), song(1)}},
        {true, false, false, 100, {song(0), song(1)}},
        {false, true, true, 100, {}},
        {false, false, false, 100, {}},
        {true, true, true, 1, {"one"}},
    };
    for (const Case& c : cases) {
        CReference<IZQDBCondition> condition = QuickSearchCondition("lee", c.audio, c.picture, c.video);
        // A condition is made even with no kind checked; it just finds nothing.
        ASSERT_TRUE(condition);
        CDBSearchResultScanner scanner(condition.get());
        scanner.m_maximum = c.maximum;
        const std::vector<std::string> names = found(scanner);
        if (c.maximum == 1)
            EXPECT_EQ(names.size(), 1u);
        else
            EXPECT_EQ(names, c.expected) << c.audio << c.picture << c.video;
    }
    // A quote in the text is searched for as it stands.
    CDBSearchResultScanner quoted(QuickSearchCondition("s'; delete", true, true, true).get());
    EXPECT_EQ(found(quoted), std::vector<std::string>{song(3)});
    // All four files are still there, so the DELETE in the artist's name and in the searched text
    // was treated as text.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T_Files WHERE C_FileID>=" + std::to_string(m_ids[0]) + ";\n"),
              std::vector<std::string>{"4"});
    // The temporary reference ends with this statement, so the scanner has to keep the condition
    // by itself.
    CDBSearchResultScanner described(QuickSearchCondition("lee", true, true, true).get());
    // The description is made from this member, not from the condition, so it has to be set beside
    // it.
    described.m_quickText = "lee";
    EXPECT_STREQ(described.GetDescription(), "Cerca: \"lee\"");
}

TEST_F(DatabaseTree, AdvancedRowsJoinWithAndOrOrAndDescribeThemselves)
{
    RegisterSongs({{"a", "Rock", "Ann", "One"}, {"b", "Jazz", "Bob", "One"}, {"c", "Jazz", "Cy", "Two"}});
    // Three stars (153) take 152 out and 203 in, 204 out again.
    const int ratings[] = {152, 203, 204};
    // Songs 0, 1 and 2 get 152, 203 and 204, the values on either side of both limits of three
    // stars. "Equal" then finds song 1, "not equal" songs 0 and 2, "greater" song 2 and "less"
    // song 0.
    for (size_t i = 0; i < 3; ++i)
        Isql("UPDATE T_Files SET C_UserRating=" + std::to_string(ratings[i]) +
             " WHERE C_FileID=" + std::to_string(m_ids[i]) + ";\n");
    auto song = [](int i) { return "song" + std::to_string(i) + "." + kExtension; };
    // A row is what the search keeps and describes, its value is what the condition compares.
    // Combination 1 joins with or: Ann or Two finds songs 0 and 2. Combination 0 joins with and:
    // One and Jazz leaves song 1.
    struct Case {
        SearchRow first, second;
        SearchRowValue firstValue, secondValue;
        int32_t combination;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{6274, 0, "Ann"}, {6275, 0, "Two"}, {"Ann"}, {"Two"}, 1, {song(0), song(2)}},
        {{6275, 0, "One"}, {6279, 0, "Jazz"}, {"One"}, {"Jazz"}, 0, {song(1)}},
        {{6336, 0, ""}, {}, {"", 153}, {}, 0, {song(1)}},
        {{6336, 1, ""}, {}, {"", 153}, {}, 0, {song(0), song(2)}},
        {{6336, 3, ""}, {}, {"", 153}, {}, 0, {song(2)}},
        {{6336, 2, ""}, {}, {"", 153}, {}, 0, {song(0)}},
        {{6274, 6, "n"}, {6275, 1, "One"}, {"n"}, {"One"}, 0, {}},
    };
    for (const Case& c : cases) {
        CReference<IZQDBCondition> joined = RowCondition(c.first, c.firstValue);
        ASSERT_TRUE(joined);
        // An empty second row gives no condition, and the first then stands alone.
        // CombinedCondition is called only when there are two to join.
        if (CReference<IZQDBCondition> second = RowCondition(c.second, c.secondValue))
            joined = CombinedCondition(joined.get(), second.get(), c.combination);
        CDBSearchResultScanner scanner(joined.get());
        std::vector<std::string> names = Names(scanner);
        std::sort(names.begin(), names.end());
        // In the last case only Ann has an n in the artist, but her album is One, which the second
        // row excludes, so nothing remains.
        EXPECT_EQ(names, c.expected) << c.first.columnId << " " << c.first.comparator;
    }
    CDBSearchResultScanner described(RowCondition({6274, 0, "Ann"}, {"Ann"}).get());
    described.m_quickText.clear();
    described.m_combination = 1;
    // The empty row in the middle is passed over without leaving a second "o" in the text. The
    // description comes from these rows, although the scanner's condition knows just the first.
    described.m_rows = {SearchRow{6274, 0, "Ann"}, SearchRow{}, SearchRow{6268, 3, "2001"}};
    EXPECT_STREQ(described.GetDescription(),
                 "Cerca: Artista \xC3\xA8 uguale a \"Ann\" o Anno di creazione maggiore di \"2001\"");
    // Written on the first day of 1601 (the files' times are of then).
    SYSTEMTIME day{};
    // Only the date is filled in. The files are some minutes past midnight, yet "equal" finds all
    // three and "greater" none, so whole days are compared and not exact times.
    day.wYear = 1601;
    day.wMonth = 1;
    day.wDay = 1;
    for (auto [comparator, expected] : {std::pair{0, 3u}, std::pair{3, 0u}, std::pair{2, 0u}}) {
        CDBSearchResultScanner dated(RowCondition({6321, comparator, ""}, {"", 0, day}).get());
        EXPECT_EQ(Names(dated).size(), expected) << comparator;
    }
    // The genre combo holds each genre of the visible files once.
    std::vector<std::string> genres = DatabaseGenres();
    std::sort(genres.begin(), genres.end());
    // The expected list comes from the server, because genres of files other than these may be in
    // the database too.
    EXPECT_EQ(genres, Rows("SELECT DISTINCT G.C_Genre FROM T_Files F JOIN T_Genre G ON G.C_GenreID=F.C_RefGenreID "
                           "WHERE BIN_AND(F.C_FileFlags,11)=0 ORDER BY 1;\n"));
    // Two songs are Jazz, but the genre is listed once.
    EXPECT_EQ(std::count(genres.begin(), genres.end(), "Jazz"), 1);
    // The type combo holds the extensions files use, and finds their files by id.
    Isql("INSERT INTO T_Extension (C_ExtensionID,C_Extension) VALUES (9291,'tvnone');\n");
    // Makes sure that the unused extension is really there; otherwise its absence from the list
    // below would prove nothing.
    ASSERT_EQ(Rows("SELECT C_Extension FROM T_Extension WHERE C_ExtensionID=9291;\n"),
              std::vector<std::string>{"tvnone"});
    const auto extensions = UsedExtensions();
    const auto ours = std::find_if(extensions.begin(), extensions.end(),
                                   [](const auto& extension) { return extension.first == kExtension; });
    // Fatal, because the id is read through this iterator a few lines on.
    ASSERT_NE(ours, extensions.end());
    EXPECT_EQ(std::count_if(extensions.begin(), extensions.end(),
                            [](const auto& extension) { return extension.first == "tvnone"; }),
              0);
    // The value carries the extension's id next to its text; the id was drawn by the server, so it
    // is taken from the list and not written down here.
    CDBSearchResultScanner typed(RowCondition({6284, 0, kExtension}, {kExtension, ours->second}).get());
    EXPECT_EQ(Names(typed).size(), 3u);
    // A duration without a number makes no condition.
    EXPECT_FALSE(RowCondition({6316, 0, "x"}, {"x"}));
    // A row without a column makes no condition either, whatever its value.
    EXPECT_FALSE(RowCondition({kNoSearchColumn, 0, "x"}, {"x"}));
}

// The search dialog on the offscreen screen, run by its controls.
class SearchDialog : public DatabaseTree {
protected:
    void SetUp() override
    {
        // The base class SetUp may have stopped early; the skin and the main window are then not
        // made.
        DatabaseTree::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The skin lies inside the temporary folder, so it can be installed only after the base
        // class has made that folder.
        m_skin = std::make_unique<InstalledSkin>(m_folder.Path() / "skin");
        ASSERT_TRUE(m_main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
    }
    void TearDown() override
    {
        // The application lets go of the window before it is destroyed, and the skin goes before
        // the base class clears up the folder it lies in.
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        m_skin.reset();
        DatabaseTree::TearDown();
    }
    using Scripted = tev::test::Scripted<CDBSearchDlg>;

    // Selecting an entry by program sends no notification, so CBN_SELCHANGE is sent by hand;
    // without it the dialog would not adapt the row. SelectString takes the first entry that
    // begins with the text.
    static void Choose(CWnd& dialog, int comboId, const std::string& text)
    {
        auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(comboId));
        ASSERT_NE(combo->SelectString(-1, text.c_str()), CB_ERR) << text;
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
    }
    // Everything is selected first, so the first character replaces the old text. That is also how
    // a single backspace empties the field.
    static void Type(CWnd& dialog, int editId, const std::string& text)
    {
        CWnd* edit = dialog.GetDlgItem(editId);
        edit->SetFocus();
        edit->SendMessage(EM_SETSEL, 0, -1);
        // WM_CHAR is sent for each byte as a user's key would cause it. The cast keeps bytes above
        // 127 from turning into negative values.
        for (char c : text)
            edit->SendMessage(WM_CHAR, static_cast<unsigned char>(c), 0);
    }
    // For a combo box this is the text of the selected entry, which is how the restored columns
    // and comparisons are read.
    static std::string Text(CWnd& dialog, int id)
    {
        CString text;
        dialog.GetDlgItemText(id, text);
        return text.GetString();
    }
    static std::vector<std::string> Entries(CWnd& dialog, int comboId)
    {
        auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(comboId));
        std::vector<std::string> texts;
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString text;
            combo->GetLBText(i, text);
            texts.push_back(text.GetString());
        }
        return texts;
    }
    // The screen's colours over a control: what is drawn there.
    static std::vector<COLORREF> Pixels(CWnd& dialog, int id)
    {
        // Pending messages are worked off first, so that the controls have painted before the
        // screen is read.
        tev::test::Pump();
        CRect place;
        // The rectangle is in screen coordinates, as the composed screen needs them. Right and
        // bottom lie outside the control, hence the < in both loops.
        dialog.GetDlgItem(id)->GetWindowRect(&place);
        const ScreenImage& screen = ComposeScreen();
        std::vector<COLORREF> pixels;
        for (int y = place.top; y < place.bottom; ++y)
            for (int x = place.left; x < place.right; ++x)
                pixels.push_back(screen.ColorAt(x, y));
        return pixels;
    }

    std::unique_ptr<InstalledSkin> m_skin;
    CWinApp m_app{"search"};
    CWnd m_main;
    // Declared before the scope that refers to it, so the sink is still there when the scope ends.
    HeadlessUiSink m_sink;
    UiSinkScope m_scope{m_sink};
};

TEST_F(SearchDialog, AQuickSearchTypedAndConfirmedFindsTheTextInTheCheckedKinds)
{
    RegisterSongs({{"a", "Rock", "Ann Lee", "One"}, {"b", "Jazz", "Bob", "Lee sides"}, {"c", "Jazz", "Cy", "Two"}});
    std::vector<std::string> columns;
    bool audioChecked = false, andChecked = false;
    std::string maximum;
    Scripted dialog;
    // The script runs while DoModal holds the dialog open. It only gathers values into the locals
    // above; they are checked after the dialog has closed.
    dialog.script = [&](Scripted& d) {
        columns = Entries(d, IDC_DBS_COLUMN_2);
        audioChecked = d.IsDlgButtonChecked(IDC_DBS_AUDIO) == BST_CHECKED;
        andChecked = d.IsDlgButtonChecked(IDC_DBS_AND) == BST_CHECKED;
        maximum = Text(d, IDC_DBS_MAXIMUM);
        tev::test::Screenshot(d.m_hWnd, "db-search");
        Type(d, IDC_DBS_QUICK_TEXT, "lee");
        // The maximum starts as "100"; Type replaces it, so the field then holds 1 and not 1001.
        Type(d, IDC_DBS_MAXIMUM, "1");
        // The click ends the modal loop, so every script has to finish with one.
        d.GetDlgItem(IDOK)->SendMessage(BM_CLICK, 0, 0);
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The 22 entries include the first one, which stands for no search in that row.
    EXPECT_EQ(columns.size(), 22u);
    EXPECT_EQ(columns.front(), "- nessuna ricerca -");
    EXPECT_EQ(columns.back(), "kBit");
    EXPECT_TRUE(audioChecked);
    EXPECT_TRUE(andChecked);
    EXPECT_EQ(maximum, "100");
    std::unique_ptr<CDBSearchResultScanner> found(dialog.TakeResultScanner());
    ASSERT_TRUE(found);
    // The scanner is handed over once; a second call has nothing left to give.
    EXPECT_EQ(dialog.TakeResultScanner(), nullptr);
    EXPECT_EQ(found->m_maximum, 1);
    EXPECT_EQ(found->m_quickText, "lee");
    EXPECT_STREQ(found->GetDescription(), "Cerca: \"lee\"");
    // The maximum holds the two files with "lee" to one.
    EXPECT_EQ(Names(*found).size(), 1u);
    // The maximum is applied when listing, so raising it on the same scanner brings both files:
    // song 0 by its artist and song 1 by its album.
    found->m_maximum = 100;
    std::vector<std::string> names = Names(*found);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"song0.tvmus", "song1.tvmus"}));
}

TEST_F(SearchDialog, RowsShowTheirColumnsValueControlAndRunAsAnAdvancedSearch)
{
    RegisterSongs({{"a", "Rock", "Ann", "One"}, {"b", "Jazz", "Bob", "One"}, {"c", "Jazz", "Cy", "Two"}});
    std::vector<std::string> genres, comparisons, yearComparisons;
    std::string quickAfterChoice, yearText, durationText, spunText;
    int yearSpin = 0, durationSpin = 0;
    // These flags start with the opposite of what is expected, so a script that did not run could
    // not pass the test.
    bool spinShownForYear = false, spinShownForArtist = true, comparisonEnabledWithoutColumn = true;
    bool spinDrawnDiffers = false;
    Scripted dialog;
    dialog.script = [&](Scripted& d) {
        auto* spin = static_cast<CSpinButtonCtrl*>(d.GetDlgItem(IDC_DBS_SPIN_1));
        // The third row has no column chosen, so its comparison has to be disabled.
        comparisonEnabledWithoutColumn = d.GetDlgItem(IDC_DBS_COMPARISON_3)->IsWindowEnabled();
        // Taken while the spin control is still hidden, as the picture to compare with once it is
        // shown.
        const std::vector<COLORREF> hidden = Pixels(d, IDC_DBS_SPIN_1);
        // Any text will do: choosing a column in a row has to empty the quick search again.
        Type(d, IDC_DBS_QUICK_TEXT, "zzz");
        Choose(d, IDC_DBS_COLUMN_1, "Anno di creazione");
        quickAfterChoice = Text(d, IDC_DBS_QUICK_TEXT);
        yearText = Text(d, IDC_DBS_VALUE_1);
        yearComparisons = Entries(d, IDC_DBS_COMPARISON_1);
        spinShownForYear = d.GetDlgItem(IDC_DBS_SPIN_1)->IsWindowVisible();
        spinDrawnDiffers = Pixels(d, IDC_DBS_SPIN_1) != hidden;
        // 3000 is out of range, so the spin position falls back to 2001.
        Type(d, IDC_DBS_VALUE_1, "3000");
        yearSpin = spin->GetPos32();
        Choose(d, IDC_DBS_COLUMN_1, "Durata");
        durationText = Text(d, IDC_DBS_VALUE_1);
        // Read as hours and minutes, so the position becomes 5400 seconds.
        Type(d, IDC_DBS_VALUE_1, "1:30");
        durationSpin = spin->GetPos32();
        // One step up from 210 seconds.
        NMUPDOWN step{{spin->m_hWnd, IDC_DBS_SPIN_1, UDN_DELTAPOS}, 210, 1};
        // The new text comes from the notification itself, 210 + 1 = 211 seconds or "00:03:31",
        // and not from the 5400 that the control held after the typing.
        d.SendMessage(WM_NOTIFY, IDC_DBS_SPIN_1, reinterpret_cast<LPARAM>(&step));
        spunText = Text(d, IDC_DBS_VALUE_1);
        Choose(d, IDC_DBS_COLUMN_1, "Artista");
        spinShownForArtist = d.GetDlgItem(IDC_DBS_SPIN_1)->IsWindowVisible();
        comparisons = Entries(d, IDC_DBS_COMPARISON_1);
        Type(d, IDC_DBS_VALUE_1, "Ann");
        // With the genre column the row takes its value from a combo box instead of the edit
        // field.
        Choose(d, IDC_DBS_COLUMN_2, "Generi");
        genres = Entries(d, IDC_DBS_VALUE_COMBO_2);
        Choose(d, IDC_DBS_VALUE_COMBO_2, "Jazz");
        d.CheckRadioButton(IDC_DBS_AND, IDC_DBS_OR, IDC_DBS_OR);
        // CheckRadioButton sets the marks without a click message, so the command is sent
        // separately.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DBS_OR, BN_CLICKED), 0);
        tev::test::Screenshot(d.m_hWnd, "db-search-rows");
        d.GetDlgItem(IDOK)->SendMessage(BM_CLICK, 0, 0);
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(comparisonEnabledWithoutColumn);
    EXPECT_EQ(quickAfterChoice, "");
    EXPECT_EQ(yearText, "2001");
    EXPECT_EQ(yearComparisons,
              (std::vector<std::string>{"\xC3\xA8 uguale a", "non uguale", "maggiore di", "minore di"}));
    EXPECT_TRUE(spinShownForYear);
    EXPECT_TRUE(spinDrawnDiffers);
    EXPECT_EQ(yearSpin, 2001);
    EXPECT_EQ(durationText, "00:03:30");
    EXPECT_EQ(durationSpin, 5400);
    EXPECT_EQ(spunText, "00:03:31");
    EXPECT_FALSE(spinShownForArtist);
    // The text column ends with "contiene", which the year's four comparisons do not offer.
    EXPECT_EQ(comparisons.back(), "contiene");
    EXPECT_EQ(std::count(genres.begin(), genres.end(), "Jazz"), 1);
    std::unique_ptr<CDBSearchResultScanner> found(dialog.TakeResultScanner());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->m_combination, 1);
    // The rows count from 0, so this is the dialog's second row. The third was left alone and
    // keeps the value for no column.
    EXPECT_EQ(found->m_rows[1].columnId, 6279u);
    EXPECT_EQ(found->m_rows[2].columnId, kNoSearchColumn);
    EXPECT_STREQ(found->GetDescription(),
                 "Cerca: Artista \xC3\xA8 uguale a \"Ann\" o Generi \xC3\xA8 uguale a \"Jazz\"");
    std::vector<std::string> names = Names(*found);
    std::sort(names.begin(), names.end());
    // Joined with or: song 0 matches by Ann, songs 1 and 2 by Jazz.
    EXPECT_EQ(names, (std::vector<std::string>{"song0.tvmus", "song1.tvmus", "song2.tvmus"}));

    // The next dialog opens with this search and, unchanged, makes it again.
    std::string restoredArtist, restoredGenre, restoredColumn;
    bool orChecked = false;
    // The comparison comes back by its code: "non uguale" is the second entry.
    found->m_rows[0].comparator = 1;
    Scripted again;
    // The dialog is given a plain pointer; found stays the owner and outlives the dialog's run.
    again.SetPreviousSearch(found.get());
    again.script = [&](Scripted& d) {
        restoredColumn = Text(d, IDC_DBS_COLUMN_1);
        restoredArtist = Text(d, IDC_DBS_VALUE_1);
        restoredGenre = Text(d, IDC_DBS_VALUE_COMBO_2);
        orChecked = d.IsDlgButtonChecked(IDC_DBS_OR) == BST_CHECKED;
        d.GetDlgItem(IDOK)->SendMessage(BM_CLICK, 0, 0);
    };
    ASSERT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(restoredColumn, "Artista");
    EXPECT_EQ(restoredArtist, "Ann");
    EXPECT_EQ(restoredGenre, "Jazz");
    EXPECT_TRUE(orChecked);
    std::unique_ptr<CDBSearchResultScanner> repeated(again.TakeResultScanner());
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->m_rows[0].comparator, 1);
    // The changed comparison went through the combo box and back into the new search.
    EXPECT_STREQ(repeated->GetDescription(), "Cerca: Artista non uguale \"Ann\" o Generi \xC3\xA8 uguale a \"Jazz\"");
}

TEST_F(SearchDialog, ARestoredDateRowShowsItsStoredDayAndMakesItAgain)
{
    RegisterSongs({{"a", "Rock", "Ann", "One"}});
    // 14 March 2009, noon, as the row keeps it: a file time in decimal.
    SYSTEMTIME day{2009, 3, 0, 14, 12, 0, 0, 0};
    FILETIME stamp{};
    ASSERT_TRUE(SystemTimeToFileTime(&day, &stamp));
    // The high part is widened to 64 bits before the shift; as a 32-bit value it could not be
    // shifted by 32.
    const std::string stored = std::to_string((uint64_t{stamp.dwHighDateTime} << 32) | stamp.dwLowDateTime);
    // The condition only serves to make a scanner. What the dialog restores is the row set on the
    // next line.
    CDBSearchResultScanner previous(QuickSearchCondition("x", true, true, true).get());
    // Index 1 is the second row, so the script looks at the controls ending in _2.
    previous.m_rows[1] = {6321, 3, stored};
    SYSTEMTIME shown{};
    std::string comparison;
    bool pickerShown = false, editShown = true;
    Scripted dialog;
    dialog.SetPreviousSearch(&previous);
    dialog.script = [&](Scripted& d) {
        static_cast<CDateTimeCtrl*>(d.GetDlgItem(IDC_DBS_DATE_2))->GetTime(&shown);
        comparison = Text(d, IDC_DBS_COMPARISON_2);
        pickerShown = d.GetDlgItem(IDC_DBS_DATE_2)->IsWindowVisible();
        editShown = d.GetDlgItem(IDC_DBS_VALUE_2)->IsWindowVisible();
        d.GetDlgItem(IDOK)->SendMessage(BM_CLICK, 0, 0);
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown.wYear, 2009);
    EXPECT_EQ(shown.wMonth, 3);
    EXPECT_EQ(shown.wDay, 14);
    EXPECT_EQ(comparison, "maggiore di");
    // A date column shows the picker in place of the edit field.
    EXPECT_TRUE(pickerShown);
    EXPECT_FALSE(editShown);
    std::unique_ptr<CDBSearchResultScanner> again(dialog.TakeResultScanner());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->m_rows[1].columnId, 6321u);
    EXPECT_EQ(again->m_rows[1].comparator, 3);
    // The stored time was noon, and the whole number comes back, so the time of day survives
    // although the checks above read just the date.
    EXPECT_EQ(again->m_rows[1].value, stored);
}

TEST_F(SearchDialog, AMaximumOutOfRangeCancelsAndNoConditionKeepsNoScanner)
{
    // Too small, too large, and emptied by a backspace.
    for (const char* typed : {"0", "10000", "\b"}) {
        Scripted dialog;
        dialog.script = [&](Scripted& d) {
            Type(d, IDC_DBS_QUICK_TEXT, "lee");
            Type(d, IDC_DBS_MAXIMUM, typed);
            d.GetDlgItem(IDOK)->SendMessage(BM_CLICK, 0, 0);
        };
        // OK was clicked, yet a refused maximum ends the dialog as cancelled and leaves no
        // scanner.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << typed;
        EXPECT_EQ(dialog.TakeResultScanner(), nullptr) << typed;
    }
    // One message box for each of the three refused values, recorded by the sink.
    EXPECT_EQ(m_sink.Events(UiEventKind::Box).size(), 3u);
    // No quick text and no row: nothing to search for.
    Scripted empty;
    empty.script = [](Scripted& d) { d.GetDlgItem(IDOK)->SendMessage(BM_CLICK, 0, 0); };
    EXPECT_EQ(empty.DoModal(), IDOK);
    // Here the dialog does end with IDOK, so that result alone does not promise a scanner; callers
    // have to check for null.
    EXPECT_EQ(empty.TakeResultScanner(), nullptr);
}

} // namespace
