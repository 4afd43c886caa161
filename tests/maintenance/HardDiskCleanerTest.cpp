// The hard-disk cleaner on a folder of real project files: movies that use
// media, derived files beside them, a disc project with its image folder,
// orphans, foreign files, a template, a link that points outside and a file
// another process holds open and locked. What each mode offers and checks,
// that no offered file is a medium of a kept project (read back by python),
// what "Cancella" removes, and a stop in the middle of a large search.
#include "CleanerFolder.h"

#include "RequesterFixture.h"

#include "core/HeadlessUiSink.h"
#include "shell/RequesterUiSink.h"

#include "listeners/DiscServices.h"
#include "maintenance/CleanerDeletion.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

TEST_F(CleanerFixture, WasteSearchOffersOnlyWhatNoKeptProjectUses)
{
    std::unique_ptr<FileHolder> holder = std::make_unique<FileHolder>(work + "/export/held.mp4");
    const std::map<std::string, bool> offered = Search(HDC_MODE_WASTE);
    // file -> checked by default; notes leave foreign and disc-image files
    // and files in use unchecked.
    const std::map<std::string, bool> expected = {
        {"capture/rec.MVM", true},     // a recording project
        {"capture/rec.avi", false},    // taken along by its recording project; foreign
        {"export/held.mp4", false},    // in use by another process
        {"export/link.mpg", false},    // a foreign file in the export folder
        {"export/out.mp4", false},     //
        {"media/a.PRV", false},        // previews are always offered here
        {"media/a_mpg.H0", true},      // derived files are made again when needed
        {"media/orphan_mpg.H0", true}, //
        {"projects/Other.MVM", true},  // one of its media files is gone
        {"temp/DVD Image My_Trip/VTS_01_1.VOB", false},
    };
    EXPECT_EQ(offered, expected);
    for (const std::string& medium : KeptProjectMedia())
        EXPECT_EQ(offered.count(medium), 0u) << medium;
    EXPECT_TRUE(KeptProjectMedia().count("media/b.mpg")); // Trip keeps it though Other goes
    // A shared medium names every movie that uses it, whichever was judged first.
    IDelFile* shared = cleaner.FindEntry(work + "/media/b.mpg");
    ASSERT_NE(shared, nullptr);
    for (const char* movie : {"/projects/Trip.MVM", "/projects/Other.MVM"})
        EXPECT_TRUE(shared->IsUsedBy(cleaner.FindEntry(work + movie))) << movie;
    const IDelFile* held = cleaner.FindEntry(work + "/export/held.mp4");
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->GetFlags() & DELFILE_IN_USE);
}

TEST_F(CleanerFixture, AFileLockedByAnotherUsersProcessIsInUse)
{
    if (getuid() != 0)
        GTEST_SKIP() << "a second user needs root";
    const std::string classic = work + "/export/locked.mp4", openFile = work + "/export/locked2.mp4";
    WriteFileText(classic, "held by a service");
    WriteFileText(openFile, "held by another service");
    FileHolder classicHolder(classic, true, FileHolder::Lock::Classic);
    FileHolder openFileHolder(openFile, true, FileHolder::Lock::OpenFile);
    Search(HDC_MODE_WASTE);
    for (const std::string& path : {classic, openFile}) {
        const IDelFile* entry = cleaner.FindEntry(path);
        ASSERT_NE(entry, nullptr) << path;
        EXPECT_TRUE(entry->GetFlags() & DELFILE_IN_USE) << path;
    }
    const IDelFile* free = cleaner.FindEntry(work + "/export/out.mp4");
    ASSERT_NE(free, nullptr);
    EXPECT_FALSE(free->GetFlags() & DELFILE_IN_USE);
}

// Each offered file's in-use mark as the owner receives it.
struct InUseWhenOffered : CHDCleanerListener {
    void OnFileOffered(CHardDiskCleaner*, IDelFile* entry) override
    {
        inUse[entry->GetFileName()->Path()] = CHardDiskCleaner::IsFileInUse(entry);
    }
    std::map<std::string, bool> inUse;
};

TEST_F(CleanerFixture, AFileAnotherProcessOnlyHoldsOpenReachesTheOwnerInUse)
{
    FileHolder holder(work + "/export/held.mp4", false, FileHolder::Lock::None);
    InUseWhenOffered listener;
    cleaner.AddListener(&listener, 0);
    // Chosen files are the search's first entries: nothing but the scan
    // of the other processes' open files marks them.
    const std::vector<std::string> chosen = {work + "/export/held.mp4", work + "/export/out.mp4"};
    cleaner.SetSearchInput(&chosen, &folders, true);
    ASSERT_EQ(cleaner.StartSearch(HDC_MODE_CHOSEN_FILES), 0);
    // Taken while the search runs, as the wizard takes them.
    while (cleaner.IsRunning())
        cleaner.DeliverEvents();
    cleaner.WaitUntilFinished();
    cleaner.RemoveListener(&listener);
    const std::string exported = fs::canonical(work + "/export").string();
    ASSERT_TRUE(listener.inUse.count(exported + "/held.mp4"));
    EXPECT_TRUE(listener.inUse[exported + "/held.mp4"]);
    EXPECT_FALSE(listener.inUse[exported + "/out.mp4"]);
}

TEST_F(CleanerFixture, ChosenFilesTakeTheirCompanionsAndNameTheProjectsThatStillUseThem)
{
    const std::map<std::string, bool> offered = Search(
        HDC_MODE_CHOSEN_FILES, {work + "/media/a.mpg", work + "/capture/rec.avi", work + "/media/none.mpg"});
    const std::map<std::string, bool> expected = {
        {"capture/rec.MVM", true},  // the recording's own project comes along
        {"capture/rec.avi", true},  //
        {"media/a.PRV", true},      //
        {"media/a.mpg", false},     // Trip still uses it: note, unchecked
        {"media/a_mpg.AVD", false}, // its description, reusable with it
    };
    EXPECT_EQ(offered, expected);
    IDelFile* a = cleaner.FindEntry(work + "/media/a.mpg");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cleaner.GetFileNotes(a), HDC_NOTE_KEPT_USER);
    IDelFile* trip = cleaner.FindEntry(work + "/projects/Trip.MVM");
    ASSERT_NE(trip, nullptr);
    EXPECT_TRUE(a->IsUsedBy(trip));
    // The backups belong to the project's group and are used by it.
    for (const char* backup : {"/projects/Trip_BAK.MV_", "/projects/Trip_BAK3.MV_"}) {
        IDelFile* b = cleaner.FindEntry(work + backup);
        ASSERT_NE(b, nullptr) << backup;
        EXPECT_EQ(b->GetGroup(), trip->GetGroup());
        EXPECT_TRUE(b->IsUsedBy(trip));
    }
}

TEST_F(CleanerFixture, MediaRecordsNameTheFileTheProjectUses)
{
    // A file of the same name beside the project is another file.
    WriteFileText(work + "/projects/a.mpg", "not the movie's medium");
    // A movie that names a lost movie as its medium has lost a medium.
    Movie("projects/Nested.MVM", {"media/lost.MVM"});
    const std::map<std::string, bool> offered = Search(HDC_MODE_WASTE);
    EXPECT_EQ(offered.count("projects/Nested.MVM"), 1u);
    // A lost medium of the program's own folder is not the movie's to lose.
    WriteFileText(work + "/projects/ProgramMedium.MVM", MovieWithMedia({Root("prog/lost.mpg")}));
    EXPECT_EQ(Search(HDC_MODE_WASTE).count("projects/ProgramMedium.MVM"), 0u);
    IDelFile* medium = cleaner.FindEntry(work + "/media/a.mpg");
    ASSERT_NE(medium, nullptr);
    EXPECT_TRUE(medium->IsUsedBy(cleaner.FindEntry(work + "/projects/Trip.MVM")));
    EXPECT_EQ(cleaner.FindEntry(work + "/projects/a.mpg"), nullptr);
}

TEST_F(CleanerFixture, AMovieUsesTheMediumOfTheExactCaseWhereTwoNamesDifferInCaseOnly)
{
    WriteFileText(work + "/media/A.mpg", "another medium");
    Movie("projects/Upper.MVM", {"media/A.mpg"});
    Search(HDC_MODE_WASTE);
    IDelFile* upper = cleaner.FindEntry(work + "/projects/Upper.MVM");
    IDelFile* named = cleaner.FindEntry(work + "/media/A.mpg");
    IDelFile* other = cleaner.FindEntry(work + "/media/a.mpg");
    ASSERT_NE(named, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(named->IsUsedBy(upper));
    EXPECT_FALSE(other->IsUsedBy(upper));
}

void SiblingKey(const std::string& name, const std::vector<std::pair<const char*, std::string>>& values)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, ("Software\\ORVEX\\" + name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& [value, text] : values)
        RegSetValueEx(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
    RegCloseKey(key);
}

TEST_F(CleanerFixture, SiblingProgramsKeepTheirFilesExceptInTheirWorkFolders)
{
    const std::string sibling = work + "/sibling";
    fs::create_directories(sibling + "/Vu Dezor Eduzu");
    WriteFileText(sibling + "/sib.ini", "[VideoCapture]\nCaptureDirectory=" + work + "/sibrec/\n");
    SiblingKey("Sib", {{"ProgramPath", sibling}, {"ProgramEXE", "sib.exe"}});
    SiblingKey("Broken", {{"ProgramPath", work + "/broken"}}); // no program file: nothing
    std::vector<std::string> capture, work1, plain;
    CollectSiblingProgramFolders(&capture, "My Record", "VideoCapture", "CaptureDirectory");
    CollectSiblingProgramFolders(&work1, "Vu Dezor Eduzu", "Paths", "VipDirectory");
    CollectSiblingProgramFolders(&plain, nullptr, nullptr, nullptr);
    EXPECT_EQ(capture, std::vector<std::string>{work + "/sibrec/"}) << "the ini's setting";
    EXPECT_EQ(work1, std::vector<std::string>{sibling + "/Vu Dezor Eduzu/"}) << "the default below its folder";
    EXPECT_EQ(plain, std::vector<std::string>{sibling + "/"});
    // file -> protected
    const std::pair<std::string, bool> cases[] = {
        {sibling + "/sib.dat", true},
        {sibling + "/Vu Dezor Eduzu/clip.mpg", false},
        {work + "/media/a.mpg", false},
        {work + "/media/Title.TFX", true},
    };
    for (const auto& [path, isProtected] : cases)
        EXPECT_EQ(CHDCFileName(path.c_str()).IsProtected(true), isProtected) << path;
    SHDeleteKey(HKEY_LOCAL_MACHINE, "Software\\ORVEX");
}

TEST_F(CleanerFixture, FolderSettingsMatchWholeFolderNamesOnly)
{
    EXPECT_TRUE(PathLiesInFolder(work + "/capture/rec.avi", work + "/capture"));
    EXPECT_FALSE(PathLiesInFolder(work + "/capture2/kept.avi", work + "/capture"));
    EXPECT_FALSE(PathLiesInFolder(work + "/capture/rec.avi", ""));
    EXPECT_FALSE(PathLiesInFolder(work + "/capture", work + "/capture"));
    // An empty search setting finds nothing at all.
    folders = {};
    EXPECT_TRUE(Search(HDC_MODE_WASTE).empty());
    folders = {""};
    EXPECT_TRUE(Search(HDC_MODE_WASTE).empty());
}

TEST_F(CleanerFixture, EntriesAreFoundByTheirExactPath)
{
    WriteFileText(work + "/media/A.mpg", "another file");
    Search(HDC_MODE_CHOSEN_FILES, {work + "/media/a.mpg", work + "/media/A.mpg"});
    IDelFile* lower = cleaner.FindEntry(work + "/media/a.mpg");
    IDelFile* upper = cleaner.FindEntry(work + "/media/A.mpg");
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(lower, upper);
    // A name that names no file finds its entry without regard to case.
    EXPECT_NE(cleaner.FindEntry(work + "/MEDIA/a.PRV"), nullptr);
}

TEST_F(CleanerFixture, DeletionRemovesExactlyTheListedFilesThatAreStillThem)
{
    Search(HDC_MODE_WASTE);
    std::vector<const CDelFile*> files;
    for (const char* name : {"/export/link.mpg", "/media/a_mpg.H0", "/media/orphan_mpg.H0", "/export/out.mp4"})
        files.push_back(dynamic_cast<const CDelFile*>(cleaner.FindEntry(work + name)));
    ASSERT_EQ(std::count(files.begin(), files.end(), nullptr), 0);
    // Replaced between listing and deleting: a new file stands there now.
    fs::remove(work + "/export/out.mp4");
    WriteFileText(work + "/export/out.mp4", "a new file");
    const CleanerDeletion result = DeleteListedFiles(files, cleaner.OpenInProgram());
    EXPECT_EQ(result.deleted.size(), 3u);
    EXPECT_EQ(result.kept, std::vector<std::string>{files[3]->GetPath()});
    const CommandResult gone = RunCommand(
        {PythonInterpreter(), "-c",
         "import os,sys\nfor p in sys.argv[1:]: print(p.split('/work/')[1], os.path.lexists(p))\n",
         work + "/export/link.mpg", work + "/outside/target.mpg", work + "/media/a_mpg.H0",
         work + "/media/orphan_mpg.H0", work + "/export/out.mp4", work + "/media/a.mpg"});
    EXPECT_EQ(gone.output,
              "export/link.mpg False\noutside/target.mpg True\nmedia/a_mpg.H0 False\n"
              "media/orphan_mpg.H0 False\nexport/out.mp4 True\nmedia/a.mpg True\n");
    EXPECT_FALSE(RemoveFolderWhenEmpty(work + "/media"));
    EXPECT_TRUE(RemoveFolderWhenEmpty(work + "/empty"));
    EXPECT_FALSE(fs::exists(work + "/empty"));
}

// The progress range of each phase.
struct PhaseRanges : CHDCleanerListener {
    void OnPhase(CHardDiskCleaner*, int phase) override { current = phase; }
    void OnProgressRange(CHardDiskCleaner*, int, int high) override { ranges[current] = high; }
    int current = -2;
    std::map<int, int> ranges;
};

TEST_F(CleanerFixture, TheFolderCountStopsFiveLevelsDown)
{
    std::string deep = work + "/deep";
    for (int level = 1; level <= 7; ++level)
        fs::create_directories(deep += "/" + std::to_string(level));
    WriteFileText(deep + "/lost_mpg.H0", "peaks");
    PhaseRanges ranges;
    cleaner.AddListener(&ranges, 0);
    folders = {work + "/deep/"};
    const std::map<std::string, bool> offered = Search(HDC_MODE_WASTE);
    EXPECT_EQ(ranges.ranges[HDC_PHASE_SEARCHING], 5) << "folders counted down to the fifth level";
    EXPECT_EQ(offered.count("deep/1/2/3/4/5/6/7/lost_mpg.H0"), 1u) << "the search itself goes deeper";
    cleaner.RemoveListener(&ranges);
}

size_t EntryCount(const char* folder)
{
    size_t count = 0;
    DIR* dir = opendir(folder);
    while (dirent* e = dir ? readdir(dir) : nullptr)
        count += e->d_name[0] != '.';
    if (dir)
        closedir(dir);
    return count;
}

size_t ThreadCount() { return EntryCount("/proc/self/task"); }

// Stops itself at the first file the walk offers.
struct StopAtFirstOffer : CHDCleanerListener {
    void OnFileOffered(CHardDiskCleaner* cleaner, IDelFile*) override
    {
        if (!stopped) {
            stopped = true;
            ++stops;
            cleaner->Stop();
        }
    }
    bool stopped = false;
    int stops = 0;
};

TEST_F(CleanerFixture, StopJoinsTheWorkerAndKeepsWhatWasFound)
{
    for (int f = 0; f < 40; ++f) {
        const std::string folder = work + "/many/" + std::to_string(f);
        fs::create_directories(folder);
        for (int i = 0; i < 100; ++i)
            WriteFileText(folder + "/clip" + std::to_string(i) + ".H0", "x");
    }
    const size_t threadsBefore = ThreadCount();
    StopAtFirstOffer listener;
    cleaner.AddListener(&listener, 0);
    cleaner.SetSearchInput(nullptr, &folders, true);
    ASSERT_EQ(cleaner.StartSearch(HDC_MODE_WASTE), 0);
    EXPECT_EQ(cleaner.StartSearch(HDC_MODE_WASTE), 1); // a second start while it runs starts nothing
    // The owner's thread takes the worker's events until the listener stops it.
    while (!listener.stopped && cleaner.IsRunning())
        cleaner.DeliverEvents();
    cleaner.DeliverEvents();
    EXPECT_EQ(listener.stops, 1);
    EXPECT_FALSE(cleaner.IsRunning());
    EXPECT_EQ(ThreadCount(), threadsBefore);
    EXPECT_GE(cleaner.Entries().size(), 1u);
    EXPECT_LT(cleaner.Entries().size(), 4000u);
    cleaner.RemoveListener(&listener);
}

// A stop in the middle of a folder listing leaves no folder open behind it.
TEST_F(CleanerFixture, StopInTheWalkClosesTheFolderItWasReading)
{
    for (int f = 0; f < 200; ++f)
        fs::create_directories(work + "/wide/" + std::to_string(f));
    folders = {work + "/wide/"};
    const size_t descriptorsBefore = EntryCount("/proc/self/fd");
    cleaner.SetSearchInput(nullptr, &folders, true);
    ASSERT_EQ(cleaner.StartSearch(HDC_MODE_WASTE), 0);
    // Two walks of 200 folders: the stop meets the worker inside one.
    EXPECT_EQ(cleaner.Stop(), 1);
    EXPECT_FALSE(cleaner.IsRunning());
    EXPECT_EQ(EntryCount("/proc/self/fd"), descriptorsBefore);
}

} // namespace

namespace {

ProjektInfo* g_openDisc = nullptr;
int g_newDiscProjects = 0;
bool g_newAskedDefaults = true;

} // namespace

// Naming the disc project the disc editor has open asks whether to close it
// before the search; "Sì" puts a new disc project in its place, without the
// new-project defaults, so that the file can go.
TEST_F(CleanerFixture, ChoosingTheOpenDiscProjectAsksToCloseIt)
{
    // Questions run on the main window's thread.
    tev::test::TestApp app;
    tev::test::CMainWindow main;
    ASSERT_TRUE(main.CreateEx(0, "STATIC", "tev4", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100}, nullptr, 0));
    app.m_pMainWnd = &main;
    app.SetProgramIniPath((m_dir / "home-tev4.ini").c_str());
    HeadlessUiSink sink;
    UiSinkScope sinkScope{sink};
    ProjektInfo open{};
    std::snprintf(open.pi_DirName, sizeof open.pi_DirName, "%s", (work + "/projects").c_str());
    std::snprintf(open.pi_FileName, sizeof open.pi_FileName, "%s", "Trip.DIP");
    DiscServices& disc = GetDiscServices();
    disc.GetCurrentDiscProject = [] { return g_openDisc; };
    disc.NewDiscProject = [](bool askDefaults) {
        ++g_newDiscProjects;
        g_newAskedDefaults = askDefaults;
        return 1;
    };
    const struct {
        std::string chosen;
        int button;
        size_t questions;
        int closed;
    } cases[] = {
        {work + "/projects/Trip.DIP", 1, 1, 1},
        {work + "/projects/../projects/Trip.DIP", 2, 1, 0}, // "No" keeps it open
        {work + "/media/a.mpg", 1, 0, 0},                   // not the open one: no question
    };
    for (const auto& c : cases) {
        CSinkRequesterAnswers script(sink);
        IRequesterAnswers* before = SetRequesterAnswers(&script);
        const size_t asked = sink.Events(UiEventKind::TwoButtons).size();
        sink.QueueAnswer(c.button == 1 ? 1 : 0);
        g_openDisc = &open;
        g_newDiscProjects = 0;
        Search(HDC_MODE_CHOSEN_FILES, {c.chosen});
        SetRequesterAnswers(before);
        const std::vector<UiEvent> questions = sink.Events(UiEventKind::TwoButtons);
        ASSERT_EQ(questions.size() - asked, c.questions) << c.chosen;
        if (c.questions) {
            EXPECT_NE(questions.back().text.find("Trip.DIP"), std::string::npos) << questions.back().text;
        }
        EXPECT_EQ(g_newDiscProjects, c.closed) << c.chosen;
        if (c.closed) {
            EXPECT_FALSE(g_newAskedDefaults);
        }
    }
    disc.GetCurrentDiscProject = nullptr;
    disc.NewDiscProject = nullptr;
    g_openDisc = nullptr;
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}
