/*
 * Runs the album access object and its scanners against a small Python service on the loopback,
 * inside a temporary folder that stands in for the user's machine. A test logs in through a
 * scripted password dialog, asks for the base scanner and walks from folder to album to item, each
 * level's elements handing out the scanner of the next. What reached the service is read back from
 * its log, and what reached the user from the download, cache and settings folders. The last two
 * tests need no service: one scans a hand-written component that fails midway, the other checks
 * fixed rules on an access object without a component.
 */
#include "LoopbackServer.h"
#include "TestSupport.h"
#include "core/SpecialFolders.h"
#include "explorer/library/DatabaseConfig.h"
#include "explorer/library/OnlineAlbum.h"
#include "explorer/library/ScannerFactory.h"
#include "gui/core/DIB.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace zqkeb;
using tev::test::LoopbackServer;
using tev::test::ReadFileText;
using tev::test::TempDir;
using tev::test::WriteFileText;

// One user's machine with the album service on the loopback.
class OnlineAlbum : public ::testing::Test {
protected:
    // The user folders are redirected before anything else, so settings, cache and downloads land
    // under m_root. The port check is fatal: when it fails here, googletest skips the test body.
    void SetUp() override
    {
        tev::test::IsolateUserFolders(m_root.Path());
        SetDownloadDirectory(Downloads().c_str());
        std::filesystem::create_directories(Downloads());
        m_server = std::make_unique<LoopbackServer>(std::vector<std::string>{
            tev::test::PythonInterpreter(), tev::test::SourceDir() + "/tests/explorer/library/album_server.py", Log()});
        ASSERT_GT(m_server->Port(), 0);
    }

    // Ends in a slash because the tests append relative paths such as "Trips/Summer/holiday.jpg"
    // directly.
    std::string Downloads() const { return m_root / "downloads/"; }
    std::string Log() const { return m_root / "service.log"; }
    std::string Address() const { return m_server->Url(""); }

    // An access object whose user answers with these passwords, in turn,
    // and gives up after them; the requests are noted.
    std::unique_ptr<COAScanner> Access(std::vector<std::string> passwords)
    {
        auto access = std::make_unique<COAScanner>(CreateAlbumComponent());
        // The password list and the counter live inside the callback, so each access object starts
        // at its first password. The callback also holds the fixture's this pointer, so an access
        // object must not outlive the test.
        access->SetLoginDialog(
            [this, passwords, asked = size_t{0}](KebCredentials* credentials, int32_t*, int32_t request) mutable {
                // Noted before the check for giving up, so a prompt the user declines counts too:
                // with {"wrong"} the list becomes 0, 2, although only one password was given.
                m_requests.push_back(request);
                if (asked == passwords.size())
                    return E_FAIL;
                std::strcpy(credentials->email, "me@example.org");
                std::strcpy(credentials->password, passwords[asked++].c_str());
                return S_OK;
            });
        return access;
    }
    // EXPECT is used because ASSERT needs a function returning void; after a failed login the
    // caller still gets an object, one that is not logged in.
    std::unique_ptr<COAScanner> LoggedIn()
    {
        auto access = Access({"right"});
        EXPECT_TRUE(access->Login(Address()));
        return access;
    }

    // The elements a scanner lists, by name.
    static std::vector<std::unique_ptr<COAScannerElement>> List(IScanner& scanner)
    {
        // The caller takes ownership of each entry the scanner returns, and a null ends the
        // listing. Works only for scanners whose entries are COAScannerElement objects, as the
        // cast gives null for others.
        std::vector<std::unique_ptr<COAScannerElement>> elements;
        for (IScannerResult* item = scanner.GetFirst(); item; item = scanner.GetNext())
            elements.emplace_back(dynamic_cast<COAScannerElement*>(item));
        return elements;
    }
    // Keeps the scanner's order, so comparing the result also checks the order of the listing.
    static std::vector<std::string> Names(const std::vector<std::unique_ptr<COAScannerElement>>& elements)
    {
        std::vector<std::string> names;
        for (const auto& element : elements)
            names.push_back(element->GetName());
        return names;
    }
    // The pointer belongs to the vector and is valid only as long as that lives. The first match
    // wins, and null means no such name.
    static COAScannerElement* Named(const std::vector<std::unique_ptr<COAScannerElement>>& elements,
                                    const std::string& name)
    {
        for (const auto& element : elements)
            if (element->GetName() == name)
                return element.get();
        return nullptr;
    }

    // Declared before the server, so it is destroyed after it: members go in reverse order, and
    // the service's log lies in this folder.
    TempDir m_root;
    std::unique_ptr<LoopbackServer> m_server;
    // Request codes in the order the dialog was asked: the tests expect 0 for the first prompt and
    // 2 for the one after a refused password.
    std::vector<int32_t> m_requests;
};

TEST_F(OnlineAlbum, ARefusedLoginIsAskedAgainAndOnlyTheAlbumCacheIsEmptied)
{
    // Where the access object must put its cache once XDG_CACHE_HOME points at the cache folder of
    // m_root. The neighbour's file beside it shows whether the emptying goes too far.
    const std::string cache = m_root / "cache/tev4/album-cache/";
    const std::string other = m_root / "cache/other-program/keep.png";
    std::filesystem::create_directories(std::filesystem::path(other).parent_path());
    WriteFileText(other, "kept");
    std::filesystem::create_directories(cache + "sub");
    WriteFileText(cache + "old.png", "old");
    ::setenv("XDG_CACHE_HOME", (m_root / "cache").c_str(), 1);

    auto access = Access({"wrong", "right"});
    EXPECT_TRUE(access->Login(Address()));
    EXPECT_EQ(m_requests, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(access->CacheFolder(), cache);
    // Emptying takes the files directly in the album cache; a subfolder and another program's
    // folder stay.
    EXPECT_FALSE(std::filesystem::exists(cache + "old.png"));
    EXPECT_TRUE(std::filesystem::is_directory(cache + "sub"));
    EXPECT_EQ(ReadFileText(other), "kept");
    // The login sends the component's parameters with the address.
    EXPECT_NE(ReadFileText(Log()).find("login client=tev4%20album"), std::string::npos) << ReadFileText(Log());

    // Logged in already: nothing is asked and the cache stays.
    WriteFileText(cache + "new.png", "new");
    // Both scripted passwords are used up by now, so a prompt here would be answered with E_FAIL.
    EXPECT_TRUE(access->Login(Address()));
    EXPECT_TRUE(std::filesystem::exists(cache + "new.png"));
    EXPECT_TRUE(access->Logout());

    // The credentials the user gave are kept for the next login, the
    // owner's alone, and nowhere else.
    m_requests.clear();
    // With no passwords a prompt can only fail, so this login succeeds on the stored credentials
    // alone.
    auto again = Access({});
    EXPECT_TRUE(again->Login(Address()));
    EXPECT_TRUE(m_requests.empty());
    const std::string store = m_root / "home/.config/tev4/album-credentials";
    // An exact comparison: read and write for the owner, with no execute bit and nothing for group
    // or others.
    EXPECT_EQ(std::filesystem::status(store).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Searches all regular files below the root, the service's log included, for the password.
    // Anything else this test writes there must therefore not contain the text "right".
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root.Path())) {
        if (entry.is_regular_file() && entry.path() != store) {
            EXPECT_EQ(ReadFileText(entry.path().string()).find("right"), std::string::npos) << entry.path();
        }
    }
}

TEST_F(OnlineAlbum, AUserWhoGivesUpIsNotLoggedIn)
{
    auto access = Access({"wrong"});
    EXPECT_FALSE(access->Login(Address()));
    EXPECT_FALSE(access->LoggedIn());
    EXPECT_EQ(m_requests, (std::vector<int32_t>{0, 2}));
    EXPECT_FALSE(access->CreateFolderOrAlbum("New", nullptr)) << "commands need the login";
    // Without a component the login fails, yet a base scanner is still handed out; it simply lists
    // nothing, so callers need no special case.
    COAScanner missing(nullptr);
    EXPECT_FALSE(missing.Login(Address()));
    std::unique_ptr<IScanner> nothing(missing.CreateBaseScanner());
    EXPECT_EQ(nothing->GetFirst(), nullptr);
}

// Each level's scanner and elements are locals declared after those of the level above, so they
// are destroyed from the innermost outwards and a parent scanner outlives the ones that point to
// it.
TEST_F(OnlineAlbum, FoldersAlbumsAndItemsAreListedAndFetchedIntoTheDownloadFolder)
{
    auto access = LoggedIn();
    std::unique_ptr<IScanner> base(access->CreateBaseScanner());
    auto folders = List(*base);
    ASSERT_EQ(folders.size(), 3u);
    // The third folder really is named ".." by the service. Listings show names unchanged; only
    // local paths are altered.
    EXPECT_EQ(Names(folders), (std::vector<std::string>{"Trips", "Loose", ".."}));
    COAScannerElement* trips = folders[0].get();
    EXPECT_TRUE(trips->IsDirectory());
    EXPECT_EQ(trips->GetPath(), "Trips");
    // The local folder exists as soon as the entry is listed, before anything is fetched into it.
    EXPECT_TRUE(std::filesystem::is_directory(Downloads() + "Trips"));
    // A top-level entry of id 0 is an album.
    std::unique_ptr<IScanner> loose(folders[1]->GetSubScanner());
    EXPECT_NE(dynamic_cast<COAAlbumScanner*>(loose.get()), nullptr);
    EXPECT_EQ(Names(List(*loose)), (std::vector<std::string>{"loose.mp3"}));

    std::unique_ptr<IScanner> tripsAlbums(trips->GetSubScanner());
    ASSERT_NE(dynamic_cast<COAFolderScanner*>(tripsAlbums.get()), nullptr);
    // The element returns the same scanner again, and tripsAlbums already owns it. Putting this
    // second result in another unique_ptr would delete the scanner twice.
    EXPECT_EQ(trips->GetSubScanner(), tripsAlbums.get()) << "made once";
    EXPECT_EQ(tripsAlbums->GetParentScanner(), base.get());
    auto albums = List(*tripsAlbums);
    ASSERT_EQ(Names(albums), (std::vector<std::string>{"Summer", "../../escape"}));
    std::unique_ptr<IScanner> summer(albums[0]->GetSubScanner());
    auto items = List(*summer);
    ASSERT_EQ(items.size(), 3u);
    COAScannerElement* holiday = Named(items, "holiday");
    ASSERT_NE(holiday, nullptr);
    EXPECT_EQ(holiday->GetSubScanner(), nullptr);
    // Before the fetch the path is only a file name. "holiday" gains its extension here, while
    // "clip.wmv" already has one and stays as it is.
    EXPECT_EQ(holiday->GetPath(), "holiday.jpg");
    EXPECT_EQ(Named(items, "clip.wmv")->GetPath(), "clip.wmv");
    uint64_t size = 0;
    EXPECT_TRUE(holiday->GetSize(size));
    // The length of "holiday picture bytes", the content checked after the fetch below.
    EXPECT_EQ(size, 21u);
    FILETIME time{};
    holiday->GetTime(&time);
    // FILETIME splits a 64-bit count of 100-nanosecond steps into two halves; the high one is
    // widened before the shift, as shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime, 132000000000000000u);

    // With false the call only asks whether the file is here; with true it fetches it. After that
    // GetPath gives the full local path in place of the bare name.
    EXPECT_FALSE(holiday->IsAvailable(false));
    EXPECT_TRUE(holiday->IsAvailable(true));
    const std::string fetched = Downloads() + "Trips/Summer/holiday.jpg";
    EXPECT_EQ(holiday->GetPath(), fetched);
    EXPECT_EQ(ReadFileText(fetched), "holiday picture bytes");
    std::unique_ptr<CZQ_AlphaDIB> thumbnail(holiday->GetThumbnail());
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->GetWidth(), 2);
    // rfind at position 0 can match only at the start, so this tests that the thumbnail lies under
    // the cache folder.
    EXPECT_EQ(holiday->GetThumbnailFile().rfind(access->CacheFolder(), 0), 0u) << holiday->GetThumbnailFile();
}

// A file lands whole or not at all: its bytes go into a new file as they
// come, while one already there is replaced only by a whole answer.
TEST_F(OnlineAlbum, AFetchedFileIsWholeOrAbsentAndAnOldOneGoesOnlyForAWholeAnswer)
{
    // Beside the fixture's service, one with two items of 300,000 bytes.
    LoopbackServer bulk({tev::test::PythonInterpreter(),
                         tev::test::SourceDir() + "/tests/explorer/library/album_server.py", m_root / "bulk.log", "2",
                         "300000"});
    ASSERT_GT(bulk.Port(), 0);
    // Fetched with curl rather than the component, so the comparison below has an independent
    // source. The size check keeps a short error answer from passing as the reference.
    const std::string reference = m_root / "reference";
    tev::test::RunCommand(
        {"curl", "-s", "-H", "Authorization: Bearer t0ken", "-o", reference, bulk.Url("/items/1000/file")});
    ASSERT_EQ(std::filesystem::file_size(reference), 300000u);
    IZqKEBAlbumAccess* component = CreateAlbumComponent();
    ASSERT_EQ(component->Login(nullptr, bulk.Url("").c_str(), "me@example.org", "right"), S_OK);
    struct Case {
        int32_t item;
        const char* before; // the file there before, if any
        HRESULT result;
        bool whole; // the file then holds the item; otherwise what was there
    };
    // Item 1000 is one the service delivers and 999 one it does not; each is fetched once with no
    // file at the target and once over an old one.
    const Case cases[] = {
        {1000, nullptr, S_OK, true},
        {1000, "older bytes", S_OK, true},
        {999, nullptr, E_FAIL, false},
        {999, "older bytes", E_FAIL, false},
    };
    const std::string target = Downloads() + "fetched.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + (c.before ? " over a file" : ""));
        // Clears what the previous case left; removing a file that is not there is no error.
        std::filesystem::remove(target);
        if (c.before)
            WriteFileText(target, c.before);
        // The buffer is passed in already holding the target path, and must hold the same path
        // afterwards, after a failed fetch too.
        char path[260] = "";
        std::strcpy(path, target.c_str());
        EXPECT_EQ(component->FetchItemFile(13, c.item, Downloads().c_str(), kFetchFile, path, sizeof path), c.result);
        EXPECT_EQ(path, target);
        if (c.whole)
            EXPECT_EQ(tev::test::RunCommand({"cmp", reference, target}).exitCode, 0);
        else if (c.before)
            EXPECT_EQ(ReadFileText(target), c.before);
        else
            EXPECT_FALSE(std::filesystem::exists(target));
    }
    // Released by hand, as this test uses the component directly with no COAScanner around it.
    component->Release();
}

// Names from the service never lead out of the download folder.
TEST_F(OnlineAlbum, HostileNamesStayInsideTheDownloadFolder)
{
    auto access = LoggedIn();
    std::unique_ptr<IScanner> base(access->CreateBaseScanner());
    auto folders = List(*base);
    // lexically_normal resolves ".." in the text alone, so the path need not exist. The length
    // test rules out the download folder itself: "downloads/Trips/.." becomes "downloads/", which
    // has the prefix but is no longer than it.
    const auto inside = [&](const std::string& path) {
        const std::string normal = std::filesystem::path(path).lexically_normal().string();
        return normal.rfind(std::filesystem::path(Downloads()).lexically_normal().string(), 0) == 0 &&
               normal.size() > Downloads().size();
    };
    EXPECT_TRUE(inside(folders[2]->GetLocalPath())) << folders[2]->GetLocalPath();
    std::unique_ptr<IScanner> trips(folders[0]->GetSubScanner());
    auto albums = List(*trips);
    const std::string escape = albums[1]->GetLocalPath();
    EXPECT_TRUE(inside(escape)) << escape;
    // The path ends in a slash, so the first parent_path only strips that and the second gives
    // Trips. The whole of "../../escape" has thus become one folder name directly below Trips.
    EXPECT_EQ(std::filesystem::path(escape).parent_path().parent_path(), std::filesystem::path(Downloads() + "Trips"));
    std::unique_ptr<IScanner> summer(albums[0]->GetSubScanner());
    auto items = List(*summer);
    COAScannerElement* evil = Named(items, "../../../evil");
    ASSERT_NE(evil, nullptr);
    ASSERT_TRUE(evil->IsAvailable(true));
    EXPECT_EQ(std::filesystem::path(evil->GetPath()).parent_path(),
              std::filesystem::path(Downloads() + "Trips/Summer"));
    EXPECT_EQ(ReadFileText(evil->GetPath()), "evil bytes");
    // Looks beyond the reported path: an entry with "evil" in its name may exist under the
    // downloads only, wherever else below the root it might have been written.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root.Path())) {
        EXPECT_TRUE(entry.path().string().rfind(m_root / "downloads", 0) == 0 ||
                    entry.path().filename().string().find("evil") == std::string::npos)
            << entry.path();
    }
}

TEST_F(OnlineAlbum, UploadsGoWhereTheAlbumTakesTheirKindAndArriveWhole)
{
    auto access = LoggedIn();
    std::unique_ptr<IScanner> base(access->CreateBaseScanner());
    auto folders = List(*base);
    std::unique_ptr<IScanner> trips(folders[0]->GetSubScanner());
    auto albums = List(*trips);
    std::string bytes;
    // Steps of 7 modulo 256 run through all byte values, zero and line ends included, so a
    // transfer that treats the data as text or stops at a zero changes the hash.
    for (int i = 0; i < 70000; ++i)
        bytes += static_cast<char>(i * 7);
    const std::string picture = m_root / "pic.jpg", flash = m_root / "clip.flv", song = m_root / "song.mp3";
    // The path is appended to make each file's content, and so its hash, different. The logged
    // size of the picture is therefore 70000 plus the length of its path.
    for (const std::string& path : {picture, flash, song})
        WriteFileText(path, bytes + path);
    // sha256sum prints 64 hex digits and then the file name; only the digits are kept.
    auto sha = [](const std::string& path) { return tev::test::RunCommand({"sha256sum", path}).output.substr(0, 64); };
    // Returns true although Summer does not take the .flv, which is left out, as the log shows.
    // The same file sent alone gives false.
    EXPECT_TRUE(access->UploadFiles(albums[0].get(), {picture, flash, song}));
    EXPECT_FALSE(access->UploadFiles(albums[0].get(), {flash})) << "no content type of Summer takes .flv";
    EXPECT_TRUE(access->UploadFiles(albums[1].get(), {flash}));
    EXPECT_FALSE(access->UploadFiles(folders[0].get(), {picture})) << "a folder is no album";
    const std::string log = ReadFileText(Log());
    EXPECT_NE(log.find("upload 10 pic.jpg 1 " + std::to_string(bytes.size() + picture.size()) + " " + sha(picture)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("upload 10 song.mp3 2 "), std::string::npos) << log;
    EXPECT_NE(log.find(sha(song)), std::string::npos);
    EXPECT_EQ(log.find("upload 10 clip.flv"), std::string::npos) << log;
    EXPECT_NE(log.find("upload 11 clip.flv 6 "), std::string::npos) << log;
    EXPECT_NE(log.find(sha(flash)), std::string::npos);
}

TEST_F(OnlineAlbum, FoldersAndAlbumsAreMadeAndItemsDeleted)
{
    auto access = LoggedIn();
    std::unique_ptr<IScanner> base(access->CreateBaseScanner());
    auto folders = List(*base);
    std::unique_ptr<IScanner> trips(folders[0]->GetSubScanner());
    auto albums = List(*trips);
    std::unique_ptr<IScanner> summer(albums[0]->GetSubScanner());
    auto items = List(*summer);
    // Without a parent a top-level folder is made; with a folder as parent, as for "Winter", an
    // album in it. An album as parent and an empty name are refused.
    EXPECT_TRUE(access->CreateFolderOrAlbum("A new folder whose name is longer than thirty", nullptr));
    EXPECT_TRUE(access->CreateFolderOrAlbum("Winter", folders[0].get()));
    EXPECT_FALSE(access->CreateFolderOrAlbum("Inside an album", albums[0].get()));
    EXPECT_FALSE(access->CreateFolderOrAlbum("", nullptr));
    EXPECT_FALSE(access->DeleteAlbumItem(albums[0].get()));
    EXPECT_TRUE(access->DeleteAlbumItem(Named(items, "clip.wmv")));
    const std::string log = ReadFileText(Log());
    // The logged name is cut to its first 30 characters; the line end in the search text proves
    // that nothing follows "lon".
    EXPECT_NE(log.find("folder A new folder whose name is lon\n"), std::string::npos) << log;
    EXPECT_NE(log.find("album 1 Winter 1,2,3\n"), std::string::npos) << log;
    EXPECT_NE(log.find("delete 101\n"), std::string::npos) << log;
    // The refused name never shows up in the service's log.
    EXPECT_EQ(log.find("Inside"), std::string::npos);
}

// The explorer's "oa::" paths walk down the album from the configuration's root.
TEST_F(OnlineAlbum, AlbumPathsOfTheExplorerListTheirLevel)
{
    // The returned access object is destroyed at once; the factory below has no login dialog set
    // and relies on what this login stored.
    LoggedIn(); // the credentials are stored
    CZQExplorerDatabaseConfig config;
    config.SetAlbumAddress(Address());
    CZQExplorerScannerFactory factory(&config);
    // Each level of the path ends in a line feed rather than a slash, as album names may contain
    // slashes themselves.
    IScanner* summer = factory.GetScanner("oa::\nTrips\nSummer\n");
    ASSERT_NE(summer, nullptr);
    EXPECT_EQ(Names(List(*summer)), (std::vector<std::string>{"holiday", "clip.wmv", "../../../evil"}));
}

// A component that lists five folders and fails on the third.
class FailingOnTheThird final : public IZqKEBAlbumAccess {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The object lives on the test's stack, so the reference count is a constant and Release never
    // deletes.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Login(IZqKEBCB_SyncInfo*, const char*, const char*, const char*) override { return E_FAIL; }
    HRESULT Logout() override { return S_OK; }
    // Stores the count, then yields S_OK through the comma operator. Five is more than the failing
    // index, so the scan has a reason to go past it.
    HRESULT GetFolderCount(uint32_t* count) override { return *count = 5, S_OK; }
    HRESULT GetFolderEntry(uint32_t index, KebFolder* folder) override
    {
        // Folders are asked for from index 1, so entries 1 and 2 succeed before this one fails.
        if (index == 3)
            return E_FAIL;
        folder->id = static_cast<int32_t>(index);
        std::snprintf(folder->name, sizeof folder->name, "folder %u", index);
        return S_OK;
    }
    HRESULT GetAlbumItemCount(int32_t, uint32_t*) override { return E_FAIL; }
    HRESULT GetAlbumEntry(int32_t, uint32_t, KebAlbum*) override { return E_FAIL; }
    HRESULT GetAlbumItem(int32_t, uint32_t, KebItem*) override { return E_FAIL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT FetchItemFile(int32_t, int32_t, const char*, int32_t, char*, uint32_t) override { return E_FAIL; }
    HRESULT UploadFile(int32_t, const char*, KebItem*) override { return E_FAIL; }
    HRESULT DeleteItem(int32_t) override { return E_FAIL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT CreateAlbum(KebAlbum*) override { return E_FAIL; }
    HRESULT CreateFolder(KebFolder*) override { return E_FAIL; }
    HRESULT GetItemInfo(int32_t, KebItem*) override { return E_FAIL; }
    HRESULT GetWebPageUrl(char*, uint32_t) override { return E_FAIL; }
    HRESULT GetAlbumCount(int32_t, uint32_t*) override { return E_FAIL; }
    HRESULT Reserved20() override { return E_NOTIMPL; }
    HRESULT Reserved21() override { return E_NOTIMPL; }
    HRESULT Reserved22() override { return E_NOTIMPL; }
    HRESULT Reserved23() override { return E_NOTIMPL; }
    HRESULT OpenVandrel() override { return E_FAIL; }
};

TEST(OnlineAlbumRules, AScanThatFailsHandsOutTheEntriesMadeBeforeTheFailure)
{
    TempDir root;
    tev::test::IsolateUserFolders(root.Path());
    // Set here because listing folders also creates them locally, and this test has no fixture to
    // prepare a place.
    SetDownloadDirectory((root / "downloads/").c_str());
    FailingOnTheThird component;
    COABaseScanner scanner(&component, "");
    std::vector<std::string> names;
    // The name is copied before reset deletes the entry, and GetNext runs before that deletion.
    for (std::unique_ptr<IScannerResult> item(scanner.GetFirst()); item; item.reset(scanner.GetNext()))
        names.push_back(item->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"folder 1", "folder 2"}));
    // GetFirst and GetNext end the same way for a complete list and a broken one; only the result
    // of Scan tells them apart.
    EXPECT_FALSE(scanner.Scan());
}

TEST(OnlineAlbumRules, KindsContentTypesAndAnswersToTheComponent)
{
    struct Case {
        const char* path;
        AlbumMediaKind kind;
    };
    // Extensions match in any case, and only the file name counts: the ".jpg" in "dir.jpg/none"
    // belongs to a folder.
    for (const Case& c :
         {Case{"a.JPG", AlbumMediaPicture}, Case{"b.mp3", AlbumMediaAudio}, Case{"c.wmv", AlbumMediaVideo},
          Case{"d.Flv", AlbumMediaFlashVideo}, Case{"e.png", AlbumMediaNone}, Case{"dir.jpg/none", AlbumMediaNone}})
        EXPECT_EQ(COAScanner::GetMediaKind(c.path), c.kind) << c.path;
    // The index is the content type and the entry the kinds it takes: type 5 takes 4 and 6, while
    // types 0, 4 and 6 take none. The loops try all 35 pairs, so refusals are checked as well.
    const std::vector<std::vector<int32_t>> accepted = {{}, {1}, {4}, {2}, {}, {4, 6}, {}};
    for (int32_t type = 0; type <= 6; ++type)
        for (int32_t kind : {0, 1, 2, 4, 6}) {
            const auto& takes = accepted[static_cast<size_t>(type)];
            EXPECT_EQ(COAScanner::IsKindAllowed(type, kind), std::find(takes.begin(), takes.end(), kind) != takes.end())
                << type << " " << kind;
        }
    COAScanner access(nullptr);
    char buffer[8] = {};
    // A null buffer is reported even before a value is set. Once it is, the size must cover the
    // terminator: "orvex" has five characters, so 5 is too small and 6 fits.
    EXPECT_EQ(access.GetMandant(nullptr, 8), E_INVALIDARG);
    EXPECT_EQ(access.GetMandant(buffer, 8), E_FAIL);
    access.SetMandant("orvex");
    EXPECT_EQ(access.GetMandant(buffer, 5), TYPE_E_BUFFERTOOSMALL);
    EXPECT_EQ(access.GetMandant(buffer, 6), S_OK);
    EXPECT_STREQ(buffer, "orvex");
    EXPECT_EQ(access.CheckContinue(0, 0), E_FAIL) << "not logged in";
    void* part = nullptr;
    EXPECT_EQ(access.QueryInterface(IID_IZqUserDataCB, &part), S_OK);
    // Compared through a cast, as a base class part may start at another address than the object
    // itself.
    EXPECT_EQ(part, static_cast<IZqUserDataCB*>(&access));
    // The object is on the stack, so Release must only report a count and not delete it.
    EXPECT_EQ(access.Release(), 1u);
    // An interface the object does not offer and a null output pointer both give E_FAIL, not the
    // usual E_NOINTERFACE or E_POINTER.
    EXPECT_EQ(access.QueryInterface(IID_IZqKEBAlbumAccess, &part), E_FAIL);
    EXPECT_EQ(access.QueryInterface(IID_IZqUserDataCB, nullptr), E_FAIL);
}

} // namespace
