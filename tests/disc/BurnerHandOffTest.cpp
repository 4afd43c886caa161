// The hand-off to the burning and shrinking programs: a recording burner
// installed beside the test program keeps its arguments and the exchange
// file it was given; a running partner takes the work instead of a start.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/MovieTestSupport.h"
#include "tests/support/TestSupport.h"

#include "disc/BurnerHandOff.h"
#include "disc/CompanionMessages.h"
#include "disc/DiscBurnerUI.h"
#include "disc/DiscTypes.h"
#include "disc/burner/DiscBurner.h"
#include "disc/PhotoDiscs.h"

#include "audio/RequesterServices.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/ProgramLaunch.h"
#include "core/ProgramVersion.h"
#include "core/RecordFields.h"
#include "core/SettingsServices.h"
#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "listeners/VideoServices.h"
#include "model/ExplorerServices.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/TrackOperations.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ProjectFileRecords.h"
#include "pictures/PictureFiles.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/ProgramWindows.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"
#include "video/VideoAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Keeps each argument on a line, and the exchange file's lines and mode,
// where the test that installed it says: another suite of this program that
// meets it beside the program while it is installed leaves no record.
constexpr const char* kRecordingBurner = R"(#!/bin/sh
[ -n "$TEV4_BURNER_RECORD" ] || exit 0
out="$TEV4_BURNER_RECORD"
: > "$out.argv"
for a in "$@"; do
  printf '%s\n' "$a" >> "$out.argv"
  case "$a" in /loadfilesfrom=*) f="${a#/loadfilesfrom=}"; cp "$f" "$out.list"; stat -c %a "$f" > "$out.mode";; esac
done
)";

// Lies outside the fixture because OpenDownloadLink takes a plain function, and a lambda that
// captures the fixture could not be assigned to it. SetUp empties it for each test.
std::string g_downloadKey;

// Gives each test an empty burner folder beside the test program, private temporary folders and a
// title for the burner's window. Tests then install a recording script, the real burner or
// nothing, make a call into the hand-off and read back what reached the other side.
class BurnerHandOffTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The hand-off looks for its partner programs beside the running program, which here is
        // the test program itself. The folder is therefore shared by the whole build and has to be
        // emptied again in TearDown.
        programFolder = fs::path(GetProgramFilePath()).parent_path();
        fs::create_directories(programFolder / "zqcdr");
        // Drops what an earlier test found out about installed burners, so that the next hand-off
        // looks at this test's folder.
        ForgetBurnerPrograms();
        std::strcpy(SaveSampleBase.ProgramTextShort, "Vandrel Studio");
        ::setenv("TMPDIR", (temp.Path() / "tmp").c_str(), 1);
        fs::create_directories(temp.Path() / "tmp");
        ::setenv("TEV4_BURNER_RECORD", (temp.Path() / "record").c_str(), 1);
        g_downloadKey.clear();
        GetMainFrameServices().OpenDownloadLink = [](const char* key) { g_downloadKey = key; };
    }
    void TearDown() override
    {
        // The work-folder scope ends first, while the temporary folder it points into is still
        // there.
        workFolder.reset();
        GetVideoServices().GetObjectTransition = nullptr;
        GetMainFrameServices().OpenDownloadLink = nullptr;
        // A real burner is installed as a symbolic link. remove_all deletes the link and does not
        // follow it, so the built program stays.
        fs::remove_all(programFolder / "zqcdr");
        fs::remove(programFolder / "shrinker_e");
        ForgetBurnerPrograms();
        ::unsetenv("TMPDIR");
        ::unsetenv("TEV4_BURNER_RECORD");
        SaveSampleBase.ProgramTextShort[0] = 0;
        ModelFixture::TearDown();
    }
    // The permissions matter as much as the text: a freshly written file has no execute bit, and
    // the script could not be started.
    void InstallProgram(const fs::path& path, const std::string& script)
    {
        tev::test::WriteFileText(path, script);
        fs::permissions(path, fs::perms::owner_all);
    }
    // The work folder a photo-disc run converts its slides in.
    std::optional<WorkFolderScope> workFolder;
    void InstallRecordingBurner() { InstallProgram(programFolder / "zqcdr/zqcdr_e", kRecordingBurner); }
    // A photo-disc run: the recording burner, the work folder slides are
    // converted in and the shows' folder. The photo tests are of this suite:
    // the burner folder beside the test program is one, and two suites run
    // side by side emptied it under each other.
    void PreparePhotoDisc()
    {
        InstallRecordingBurner();
        // The scope is bound to the path with its closing slash; the folder itself is created just
        // after. It lasts until TearDown, so slides converted during the burn can still be
        // examined by the test.
        workFolder.emplace(kWorkFolderTemp, ((temp.Path() / "work").string() + "/").c_str());
        fs::create_directories(temp.Path() / "work");
        fs::create_directories(temp.Path() / "shows");
    }
    // `what` is the ending the recording script gave its file: argv, list or mode. Each line is
    // one entry, so an argument with spaces comes back whole.
    std::vector<std::string> Recorded(const char* what)
    {
        std::vector<std::string> lines;
        std::istringstream in(tev::test::ReadFileText(temp.Path() / (std::string("record.") + what)));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::string Tmp() const { return (temp.Path() / "tmp").string(); }
    // The family's own burner, as the program finds it installed; the files
    // to burn and the folder its images go to.
    void InstallRealBurner()
    {
        // A link is enough to make the program appear installed, and the burner under test stays
        // the one that was built.
        fs::create_symlink(tev::test::BinaryDir() + "/app/zqcdr/zqcdr_e", programFolder / "zqcdr/zqcdr_e");
        fs::create_directories(Media() / "Album/inner");
    }
    // Every file of the image: its path, size and SHA-256; the volume id first.
    std::vector<std::string> ImageFiles(const fs::path& image)
    {
        // The script prints the volume id on the first line and one line for each file after it,
        // so an image with n files gives n + 1 lines.
        const tev::test::CommandResult r = tev::test::RunPythonScript("disc/iso_files.py", {image.string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::vector<std::string> lines;
        std::istringstream in(r.output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Builds a line in the form the image script prints: path, size and digest with tabs between.
    // The first 64 characters of sha256sum's output are the digest in hexadecimal; the file name
    // follows them and is cut off.
    static std::string Line(const std::string& isoPath, const fs::path& source)
    {
        const tev::test::CommandResult sum = tev::test::RunCommand({"sha256sum", source.string()});
        return isoPath + "\t" + std::to_string(fs::file_size(source)) + "\t" + sum.output.substr(0, 64);
    }
    fs::path Media() const { return temp.Path() / "media"; }
    fs::path Images() const { return temp.Path() / "home/Documents"; }

    fs::path programFolder;
};

TEST_F(BurnerHandOffTest, SwitchesFollowTheFlagsLowestBitFirst)
{
    struct Case {
        uint32_t flags;
        std::vector<std::string> expected;
    };
    // The flags are written from high to low, yet the switches come out from the lowest bit up:
    // 0x1, 0x4 and 0x100 give /burnvip, /backup and /disableJukebox. The bits 0x2 and 0x20 have no
    // switch and add nothing.
    const Case cases[] = {
        {0x100 | 0x4 | 0x1, {"/burnvip", "/backup", "/disableJukebox"}},
        {0x40000000 | 0x2000 | 0x80 | 0x10 | 0x8,
         {"/audiocd", "/fotocd", "/skipOptionsPage", "/cdcopy", "/startshrinker"}},
        {0x2 | 0x20, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args;
        AppendSwitches(args, c.flags);
        EXPECT_EQ(args, c.expected) << std::hex << c.flags;
    }
    std::vector<std::string> args;
    // This bit adds two arguments, the switch and the folder it works from. Only the beginning of
    // the second is compared, as the folder depends on the surroundings.
    AppendSwitches(args, 0x1000);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "/burndisktemp");
    EXPECT_EQ(args[1].rfind("/tempdir=", 0), 0u);
}

TEST_F(BurnerHandOffTest, TheListKeepsDistinctPathsAndJoinsThemQuoted)
{
    CBurnFileList list;
    // An empty list still gives a pair of quotes and not an empty text.
    EXPECT_EQ(list.Join(), "\"\"");
    EXPECT_TRUE(list.AddLast("/media/A.mpg"));
    // Paths are compared without regard to case, and the spelling that came first stays. An empty
    // path is refused too.
    EXPECT_FALSE(list.AddLast("/MEDIA/a.MPG"));
    EXPECT_FALSE(list.AddFirst(""));
    EXPECT_TRUE(list.AddFirst("/media/first.mpg"));
    // Only text between two quotes counts. /x/b.vob and /x/c.vob are new, /media/a.mpg is already
    // listed in another spelling, the junk lies outside quotes and the last quote is never closed,
    // so the result is 2.
    EXPECT_EQ(list.ParseQuoted("\"/x/b.vob\" junk \"/media/a.mpg\",\"/x/c.vob\" \"open"), 2);
    EXPECT_EQ(list.Join(), "\"/media/first.mpg\",\"/media/A.mpg\",\"/x/b.vob\",\"/x/c.vob\"");
    list.Clear();
    EXPECT_EQ(list.Join(), "\"\"");
}

TEST_F(BurnerHandOffTest, AStartedBurnerGetsItsArgumentsAndAPrivateExchangeFileThatIsGoneAfterwards)
{
    InstallRecordingBurner();
    CBurnFileList list;
    list.AddLast("/media/holiday one.mpg");
    list.AddLast("/media/second.vob");
    // The records are read straight after this call, which works because it returns only when the
    // started burner has ended.
    ASSERT_EQ(CallBurnerWithFlags(&list, burner::kBackup), 0);
    const std::vector<std::string> argv = Recorded("argv");
    ASSERT_EQ(argv.size(), 6u);
    EXPECT_EQ(argv[0], "/backup");
    EXPECT_EQ(argv[1], "/apptitle=Vandrel Studio");
    EXPECT_EQ(argv[2], "/tempdir=" + Tmp());
    // The name of the exchange file varies, so just its folder is checked: the runtime folder
    // under the test's temporary one.
    ASSERT_EQ(argv[3].rfind("/loadfilesfrom=" + (temp.Path() / "run").string() + "/", 0), 0u) << argv[3];
    EXPECT_EQ(argv[4], "/deletetextfile");
    EXPECT_EQ(argv[5], "Backup CD");
    // The script copied the exchange file while it ran. One path to a line keeps the space in
    // "holiday one.mpg" intact without any quotes.
    EXPECT_EQ(Recorded("list"), list.Entries());
    // The list names the user's files, so only its owner may read or write it.
    EXPECT_EQ(Recorded("mode"), std::vector<std::string>{"600"});
    // The recording burner copies the list but does not delete it, despite /deletetextfile. That
    // it is gone shows that the program cleans up after a burner it waited for.
    EXPECT_FALSE(fs::exists(argv[3].substr(std::strlen("/loadfilesfrom="))));
}

TEST_F(BurnerHandOffTest, WithoutARuntimeFolderEveryPathIsOneArgumentAfterTheDiscName)
{
    // Three things are missing in this test: the runtime folder for the exchange file, a title,
    // and a usable temporary folder. The first turns the list into arguments, the second leaves
    // /apptitle= empty and the third drops /tempdir.
    InstallRecordingBurner();
    ::unsetenv("XDG_RUNTIME_DIR");
    SaveSampleBase.ProgramTextShort[0] = 0;
    ::setenv("TMPDIR", ("/" + std::string(300, 't')).c_str(), 1); // longer than a temporary folder may be
    CBurnFileList list;
    // Quotes, spaces and a semicolon would split this name, or run its second half, if the command
    // line went through a shell. It has to arrive as one argument, and no pwned.mpg may appear in
    // either folder.
    const std::string tricky = temp / "it's a \"clip\"; touch pwned.mpg";
    list.AddLast(tricky);
    ASSERT_EQ(CallBurner(&list, {}, 1), 0);
    EXPECT_EQ(Recorded("argv"), (std::vector<std::string>{"/apptitle=", "Vandrel CD", tricky}));
    EXPECT_FALSE(fs::exists(programFolder / "zqcdr/pwned.mpg"));
    EXPECT_FALSE(fs::exists("pwned.mpg"));
}

// The module's projects: only the movies among those handed, from the
// export work folder, as a photo disc.
TEST_F(BurnerHandOffTest, TheModulesProjectsBurnOnlyTheMoviesHanded)
{
    InstallRecordingBurner();
    ProjektInfo movie{}, menu{}, later{};
    movie.pi_Kind = PROJEKT_KIND_VIP;
    std::strcpy(movie.pi_FileName, "Trip.MVM");
    menu.pi_Kind = 7;
    later.pi_Kind = PROJEKT_KIND_VIP;
    std::strcpy(later.pi_FileName, "NotHanded.MVM");
    // The order carries the test: a count of 1 covers only the menu, a count of 2 adds the movie,
    // and the third entry is a proper movie that must not be burnt because it lies beyond the
    // count.
    void* projects[] = {&menu, &movie, &later};
    EXPECT_EQ(CBBurnProjects(3, projects, 2), 1); // no third kind
    EXPECT_EQ(CBBurnProjects(1, projects, 0), 3);
    EXPECT_EQ(CBBurnProjects(1, projects, 1), 1); // no movie among them
    EXPECT_EQ(CBBurnProjects(1, projects, 2), 0);
    const std::vector<std::string> argv = Recorded("argv");
    ASSERT_GE(argv.size(), 2u);
    EXPECT_EQ(argv[0], "/dirMode=3");
    EXPECT_EQ(argv[1], "/fotocd");
    const std::vector<std::string> list = Recorded("list");
    ASSERT_EQ(list.size(), 1u);
    // Only the file name is compared, since its folder is the export work folder.
    EXPECT_EQ(fs::path(list[0]).filename(), "Trip.MVM");
}

TEST_F(BurnerHandOffTest, TheExplorersSelectionIsReadAsQuotedTextAndBurntWithoutSwitches)
{
    InstallRecordingBurner();
    // Static, so that the lambda can use it without a capture and still be assigned as a plain
    // function. It is set to 0 again below because a static keeps its value when the test is
    // repeated.
    static int offered = 0;
    offered = 0;
    GetExplorerServices().GetExplorerSelectionList = [](char* buffer, int size) {
        offered = size;
        const char text[] = "\"/media/one, two.mpg\",\"/media/three.vob\"";
        std::memcpy(buffer, text, sizeof text);
        // The terminator is copied along but not counted in the returned length.
        return int(sizeof text - 1);
    };
    BurnSelectedFiles();
    GetExplorerServices().GetExplorerSelectionList = nullptr;
    EXPECT_EQ(offered, 65535);
    // The comma inside the first name does not split it, because the quotes and not the commas
    // mark where a path ends.
    EXPECT_EQ(Recorded("list"), (std::vector<std::string>{"/media/one, two.mpg", "/media/three.vob"}));
    const std::vector<std::string> argv = Recorded("argv");
    ASSERT_FALSE(argv.empty());
    EXPECT_EQ(argv[0], "/apptitle=Vandrel Studio") << "no switch before the title";
    EXPECT_EQ(argv.back(), "Vandrel CD");
}

// A wave's sample project and header file go along after one question
// for the whole list; "Solo i file selezionati." keeps the list, and a
// caller that does not ask takes them.
TEST_F(BurnerHandOffTest, AWavesSampleProjectGoesAlongWhenTheUserSaysSo)
{
    ASSERT_NE(CreateImportController(), nullptr);
    const fs::path media = temp.Path() / "media";
    fs::create_directories(media);
    // These are real wave files with a header and 1600 zero bytes of sound, which at two bytes a
    // frame is 800 frames or a tenth of a second.
    for (const char* name : {"One.wav", "Two.wav", "Three.wav"})
        ASSERT_EQ(tev::test::RunCommand(
                      {"python3", "-c",
                       "import sys, wave; w = wave.open(sys.argv[1], 'wb'); w.setnchannels(1); w.setsampwidth(2); "
                       "w.setframerate(8000); w.writeframes(bytes(1600))",
                       (media / name).string()})
                      .exitCode,
                  0);
    // Three.wav gets neither file, so it shows that the question covers the list as a whole and
    // that nothing is added for a wave without a project.
    for (const char* name : {"One.HDP", "One.H0", "Two.HDP", "Two.H0"})
        tev::test::WriteFileText(media / name, "kept");
    struct Case {
        bool mayAsk;
        int answer;
        size_t questions;
        bool along;
    };
    // Answer 1 takes the files along and 2 keeps the selection. In the last case 2 is prepared but
    // nobody is asked, and the files still go along: silence counts as yes.
    const Case cases[] = {{true, 1, 1, true}, {true, 2, 1, false}, {false, 2, 0, true}};
    for (const Case& c : cases) {
        static int answer = 0, asked = 0;
        answer = c.answer;
        asked = 0;
        GetRequesterServices().AskTwoButtons = [](const char*, UINT yes, UINT selectedOnly) {
            ++asked;
            // The two numbers name the button texts, so the check fails if the buttons are swapped
            // or given other words.
            EXPECT_EQ(yes, 1638u);
            EXPECT_EQ(selectedOnly, 2526u);
            return answer;
        };
        CBurnFileList list;
        for (const char* name : {"One.wav", "Two.wav", "Three.wav"})
            list.AddLast((media / name).string());
        AddRelatedFiles(list, c.mayAsk);
        GetRequesterServices().AskTwoButtons = nullptr;
        std::vector<std::string> names;
        for (const std::string& entry : list.Entries())
            names.push_back(fs::path(entry).filename().string());
        // The chosen files keep their order at the front. What goes along is appended behind them,
        // the project before the header file, wave by wave.
        const std::vector<std::string> chosen{"One.wav", "Two.wav", "Three.wav"};
        std::vector<std::string> wanted = chosen;
        if (c.along)
            wanted.insert(wanted.end(), {"One.HDP", "One.H0", "Two.HDP", "Two.H0"});
        EXPECT_EQ(names, wanted) << c.mayAsk << c.answer;
        EXPECT_EQ(asked, int(c.questions)) << c.mayAsk << c.answer;
    }
    // Without a sample project beside it nothing is asked.
    static int asked = 0;
    asked = 0;
    GetRequesterServices().AskTwoButtons = [](const char*, UINT, UINT) { return ++asked; };
    CBurnFileList alone;
    alone.AddLast((media / "Three.wav").string());
    AddRelatedFiles(alone, true);
    GetRequesterServices().AskTwoButtons = nullptr;
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(alone.Entries().size(), 1u);
    // The explorer's burn asks too.
    InstallRecordingBurner();
    static std::string selection;
    // The selection is one quoted path, the form BurnSelectedFiles reads. Its project and header
    // file can therefore reach the burner only through the question answered with 1 below.
    selection = "\"" + (media / "One.wav").string() + "\"";
    GetExplorerServices().GetExplorerSelectionList = [](char* buffer, int size) {
        std::snprintf(buffer, size_t(size), "%s", selection.c_str());
        return int(selection.size());
    };
    GetRequesterServices().AskTwoButtons = [](const char*, UINT, UINT) { return 1; };
    BurnSelectedFiles();
    GetRequesterServices().AskTwoButtons = nullptr;
    GetExplorerServices().GetExplorerSelectionList = nullptr;
    DestroyImportController();
    std::vector<std::string> burnt;
    for (const std::string& line : Recorded("list"))
        burnt.push_back(fs::path(line).filename().string());
    EXPECT_EQ(burnt, (std::vector<std::string>{"One.wav", "One.HDP", "One.H0"}));
}

// A video's description file goes along after the question; without one
// (and without a sample project) nothing is asked.
TEST_F(BurnerHandOffTest, AVideosDescriptionGoesAlongAfterTheQuestion)
{
    ASSERT_NE(CreateImportController(), nullptr);
    static constexpr GUID kTestMpeg = {0x7E57F11E, 0x0003, 0x4000, {1, 2, 3, 4, 5, 6, 7, 8}};
    auto* module = new CImportModule({"Test MPEG Import", kTestMpeg, IPI_CAP_HANDLED_LIST, nullptr, "MPG"},
                                     IFK_ACCEPTED);
    // The test's videos hold a few letters instead of MPEG data, so this module recognises them by
    // their ending alone. Without it they would not count as videos and no description would be
    // looked for.
    module->m_testName = [](const char* path) { return HasExtension(path, ".mpg"); };
    ASSERT_TRUE(static_cast<CFileImportController*>(GetImportController())->AddModule(module, nullptr));
    const fs::path media = temp.Path() / "media";
    fs::create_directories(media);
    tev::test::WriteFileText(media / "Described.mpg", "video");
    tev::test::WriteFileText(media / "Described.avd", "description");
    tev::test::WriteFileText(media / "Plain.mpg", "video");
    static int asked = 0;
    asked = 0;
    GetRequesterServices().AskTwoButtons = [](const char*, UINT, UINT) { return ++asked; };
    CBurnFileList plain;
    plain.AddLast((media / "Plain.mpg").string());
    AddRelatedFiles(plain, true);
    // Runs before the described video, so a question asked for no reason shows up here as a count
    // of 1 and is not mixed with the justified one.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(plain.Entries().size(), 1u);
    CBurnFileList described;
    described.AddLast((media / "Described.mpg").string());
    AddRelatedFiles(described, true);
    GetRequesterServices().AskTwoButtons = nullptr;
    DestroyImportController();
    // The lambda returns the raised counter, so its first answer is 1, which means yes. One
    // question is therefore also the reason that the description joins the list.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(described.Entries(),
              (std::vector<std::string>{(media / "Described.mpg").string(), (media / "Described.avd").string()}));
}

// A video whose sample project the user has open takes the project and its
// header file along after the question, and the project stays open.
TEST_F(BurnerHandOffTest, AVideosOpenSampleProjectGoesAlongAndStaysOpen)
{
    ASSERT_NE(CreateImportController(), nullptr);
    static constexpr GUID kTestMpeg = {0x7E57F11E, 0x0004, 0x4000, {1, 2, 3, 4, 5, 6, 7, 8}};
    auto* module = new CImportModule({"Test MPEG Import", kTestMpeg, IPI_CAP_HANDLED_LIST, nullptr, "MPG"},
                                     IFK_ACCEPTED);
    module->m_testName = [](const char* path) { return HasExtension(path, ".mpg"); };
    ASSERT_TRUE(static_cast<CFileImportController*>(GetImportController())->AddModule(module, nullptr));
    const fs::path media = temp.Path() / "media";
    fs::create_directories(media);
    const std::string video = (media / "Sampled.mpg").string();
    tev::test::WriteFileText(video, "video");
    std::snprintf(SampleBase->ssb_HDDirectory, sizeof SampleBase->ssb_HDDirectory, "%s/", media.c_str());
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    // The sample is created in memory with ten samples of 16 bits, so it needs no sound file on
    // the disk.
    params.nsp_MediaFlags = MF_MEMORY;
    params.nsp_Bits = 16;
    params.nsp_Length = 10;
    params.npp_Name = "Sampled.HDP";
    const std::string folder = media.string();
    params.npp_Folder = folder.c_str();
    ProjektInfo* sample = CreateProjekt(&params, 0);
    ASSERT_NE(sample, nullptr);
    // The flag and the path together tie the open sample project to the video. Both are set by
    // hand because no import of the video takes place here.
    sample->pi_Flags |= PI_FLAG_PARENT_VIDEO;
    std::snprintf(sample->pi_ParentVideoFilePath, MODEL_NAME_LEN, "%s", video.c_str());
    // Both names are built with the program's own functions, so the expected list follows the same
    // rules for joining folders and naming header files as the code under test.
    const std::string project = JoinPathString(sample->pi_DirName, sample->pi_FileName);
    char header[MODEL_NAME_LEN];
    BuildHeaderFileName(project.c_str(), 0, header, false);
    // Only the files' presence matters to the list; the contents are placeholders.
    tev::test::WriteFileText(project, "project");
    tev::test::WriteFileText(header, "header");
    struct Case {
        int answer;
        bool along;
    };
    // The refusal runs first. If it had closed or changed the project, the second case would no
    // longer find it and would fail as well.
    for (const Case c : {Case{2, false}, Case{1, true}}) {
        static int answer = 0, asked = 0;
        answer = c.answer;
        asked = 0;
        GetRequesterServices().AskTwoButtons = [](const char*, UINT, UINT) {
            ++asked;
            return answer;
        };
        CBurnFileList list;
        list.AddLast(video);
        AddRelatedFiles(list, true);
        GetRequesterServices().AskTwoButtons = nullptr;
        EXPECT_EQ(asked, 1) << c.answer;
        std::vector<std::string> wanted{video};
        if (c.along)
            wanted.insert(wanted.end(), {project, header});
        EXPECT_EQ(list.Entries(), wanted) << c.answer;
        // The hand-off may look the project up and use it, but must leave it in the list of open
        // ones after either answer.
        EXPECT_TRUE(IsWaveProjektInList(sample)) << "the user's project stays open";
    }
    CloseProjekt(sample);
    DestroyImportController();
}

TEST_F(BurnerHandOffTest, TheProgramsBackupBurnsItsFolderWithTheBackupSwitches)
{
    InstallRecordingBurner();
    BurnProgramBackup();
    const std::vector<std::string> argv = Recorded("argv");
    // Guards the range below, which would run past the end if fewer than six arguments had
    // arrived.
    ASSERT_GE(argv.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + 6),
              (std::vector<std::string>{"/disableJukebox", "/fmaxsize=10485760", "/ffand", "/dirMode=3", "/lockDirMode",
                                        "/backup"}));
    EXPECT_EQ(argv.back(), "Vandrel CD");
    // The folder goes over as a single entry; going through its contents is left to the burner.
    EXPECT_EQ(Recorded("list"), std::vector<std::string>{programFolder.string()});
}

TEST_F(BurnerHandOffTest, WithoutABurnerItsDownloadIsOffered)
{
    // SetUp leaves the burner folder empty, so the search fails. The call answers -1 instead of 0
    // and accepts a null list, as copying a disc needs no files.
    EXPECT_EQ(CallBurnerWithFlags(nullptr, burner::kCdCopy), -1);
    EXPECT_EQ(g_downloadKey, "BurnerDownloadLink");
}

TEST_F(BurnerHandOffTest, ARunningBurnerTakesTheWorkAndNothingIsStarted)
{
    InstallRecordingBurner();
    // Has to come before the partner starts, as its announcement would otherwise find nobody
    // listening.
    ASSERT_TRUE(RegisterCompanionMessages(nullptr));
    const std::string log = temp / "partner.log";
    const pid_t partner = StartProgramProcess({tev::test::PythonInterpreter(),
                                               tev::test::SourceDir() + "/tests/disc/companion_partner.py", "--log",
                                               log, "--ready"},
                                              nullptr);
    // Messages arrive only while they are pumped, so the wait does it itself. The count shows that
    // this side has registered the partner, and the log shows that the partner has finished its
    // announcement.
    ASSERT_TRUE(tev::test::WaitUntil([&] {
        PumpPendingMessages();
        return GetPartnerCount() == 1 && tev::test::FileContains(log, "announced");
    }));
    std::vector<int64_t> focused;
    // Replaces the real change of focus with a note of the process id, so the test needs no
    // windows and can tell which program was to come to the front.
    SetProgramWindowFocuser([&](int64_t processId) {
        focused.push_back(processId);
        return true;
    });
    CBurnFileList list;
    list.AddLast("/media/one.mpg");
    EXPECT_EQ(CallBurnerWithFlags(&list, burner::kDisableJukebox), 0);
    SetProgramWindowFocuser(nullptr);
    EXPECT_EQ(focused, std::vector<int64_t>{partner}) << "the burner that took the work has the focus";
    const std::string heard = tev::test::ReadFileText(log);
    // The positions in the log stand for the order in time: first the question whether the partner
    // is ready, then the command, then the file.
    const size_t ask = heard.find("\"w\": 503"), command = heard.find("\"w\": 502"),
                 entry = heard.find("\"text\": \"/media/one.mpg\"");
    ASSERT_NE(ask, std::string::npos);
    ASSERT_NE(command, std::string::npos);
    EXPECT_LT(ask, command);
    EXPECT_LT(command, entry);
    EXPECT_NE(heard.find("/disableJukebox\\u0000/apptitle=Vandrel Studio"), std::string::npos) << heard;
    // A recording burner is installed and would have left this file, so its absence proves that no
    // second burner was started.
    EXPECT_FALSE(fs::exists(temp.Path() / "record.argv"));
    ::kill(partner, SIGTERM);
    // The ended partner has to be collected with waitpid, or it would stay behind as a zombie.
    // WNOHANG keeps the loop going, so its last messages are pumped meanwhile.
    ASSERT_TRUE(tev::test::WaitUntil([&] {
        PumpPendingMessages();
        return ::waitpid(partner, nullptr, WNOHANG) == partner;
    }));
    BroadcastCompanionClose();
}

// The program hands the files over in the exchange file; the burner writes
// them into an image that holds each as it is, and removes the list.
TEST_F(BurnerHandOffTest, TheBurnersImageHoldsTheHandedFilesAsTheyAre)
{
    const fs::path media = Media(), images = Images();
    InstallRealBurner();
    if (!tev::test::OnPath("xorriso"))
        GTEST_SKIP() << "the burner writes its images with xorriso";
    EXPECT_EQ(GetProgramFileMajorVersion((programFolder / "zqcdr/zqcdr_e").string()), kBurnerMajorVersion);
    // The quotes and spaces would mislead a shell, and the equals sign would mislead a
    // target=source pair. The name has to come out of the image unchanged.
    tev::test::WriteFileText(media / "it's a \"clip\" = 1.mpg", std::string(70000, 'v'));
    tev::test::WriteFileText(media / "Album/one.jpg", "jpeg bytes");
    tev::test::WriteFileText(media / "Album/inner/two.txt", "notes");
    tev::test::WriteFileText(media / "Album/inner/one.jpg", "another one");
    CBurnFileList list;
    list.AddLast((media / "it's a \"clip\" = 1.mpg").string());
    list.AddLast((media / "Album").string());
    list.AddLast((media / "Album/one.jpg").string()); // a second "one.jpg" in the root
    // This file does not exist. It is left out of the image and does not make the burn fail.
    list.AddLast((media / "gone.mpg").string());
    EXPECT_EQ(CallBurnerWithFlags(&list, burner::kBackup), 0);
    const fs::path image = images / "Backup CD.iso";
    ASSERT_TRUE(fs::exists(image));
    std::vector<std::string> files = ImageFiles(image);
    ASSERT_FALSE(files.empty());
    // The volume id is the disc name in capitals with an underscore for the space.
    EXPECT_EQ(files[0], "BACKUP_CD");
    // The volume id is taken off before sorting. The files' order in the image is not part of the
    // promise, so both sides are sorted before they are compared.
    files.erase(files.begin());
    std::sort(files.begin(), files.end());
    std::vector<std::string> wanted{
        Line("/Album/inner/one.jpg", media / "Album/inner/one.jpg"),
        Line("/Album/inner/two.txt", media / "Album/inner/two.txt"),
        Line("/Album/one.jpg", media / "Album/one.jpg"),
        Line("/it's a \"clip\" = 1.mpg", media / "it's a \"clip\" = 1.mpg"),
        Line("/one.jpg", media / "Album/one.jpg"),
    };
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(files, wanted);
    std::vector<std::string> left;
    // The list was written to this folder under a varying name, so the search goes by its
    // beginning.
    for (const fs::directory_entry& e : fs::directory_iterator(temp.Path() / "run"))
        left.push_back(e.path().filename().string());
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const std::string& n) {
        return n.rfind("tev4-burnlist", 0) == 0;
    })) << "the exchange file is gone";
    // A second burn of the same name does not replace the first image.
    CBurnFileList again;
    again.AddLast((media / "Album/one.jpg").string());
    EXPECT_EQ(CallBurnerWithFlags(&again, burner::kBackup), 0);
    // Two lines are the volume id and the one file of the second burn. The first image still has
    // its six, the id and five files, so it was neither replaced nor extended.
    EXPECT_EQ(ImageFiles(images / "Backup CD (2).iso").size(), 2u);
    EXPECT_EQ(ImageFiles(image).size(), 6u);
}

TEST_F(BurnerHandOffTest, BurnerWorkWithoutFilesOrDriveIsAnsweredAsSuch)
{
    const fs::path media = Media(), images = Images();
    fs::create_directories(temp.Path() / "work");
    fs::create_directories(images);
    tev::test::WriteFileText(temp.Path() / "work/Disc.iso", "an image");
    tev::test::WriteFileText(temp.Path() / "work/notes.txt", "not an image");
    tev::test::WriteFileText(images / "Disc.iso", "burnt before");
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Code 2 means that the work needs a disc drive, 1 that there is nothing to burn and 0 that it
    // was done. In the last case two folders are given and the first one counts: the image in it
    // is burnt, and /tmp is ignored.
    const Case cases[] = {
        {{"/cdcopy", "/apptitle=Vandrel Studio", "Vandrel CD"}, 2},
        {{"/startshrinker", "/apptitle=Vandrel Studio", "Vandrel CD"}, 2},
        {{"/apptitle=Vandrel Studio", "Vandrel CD", (media / "none.mpg").string()}, 1},
        {{"/burndisktemp", "/tempdir=" + (temp.Path() / "empty").string()}, 1},
        {{"/burndisktemp", "/tempdir=" + (temp.Path() / "work").string(), "/tempdir=/tmp"}, 0},
    };
    for (const Case& c : cases) {
        const BurnerJob job = ParseBurnerArguments(c.args);
        ASSERT_TRUE(HasBurnerWork(job));
        // The job runs inside the test program, so its outcome can be read directly without
        // starting a process.
        const BurnerOutcome outcome = RunBurnerJob(job, images.string());
        EXPECT_EQ(outcome.code, c.code) << c.args[0] << ": " << outcome.message;
    }
    EXPECT_EQ(tev::test::ReadFileText(images / "Disc.iso"), "burnt before");
    // Disc.iso was already there, so the new image gets the next free name. The text file beside
    // it in the work folder is not taken along.
    EXPECT_EQ(tev::test::ReadFileText(images / "Disc (2).iso"), "an image");
    EXPECT_FALSE(fs::exists(images / "notes.txt"));
    // Switches end at the disc name; every path after it is a file.
    const BurnerJob job = ParseBurnerArguments({"/fotocd", "/dirMode=3", "Vandrel CD", "/media/a.jpg", "/fotocd"});
    EXPECT_EQ(job.switches, (std::vector<std::string>{"/fotocd", "/dirMode=3"}));
    EXPECT_EQ(job.discName, "Vandrel CD");
    // The second /fotocd stands behind the disc name and is therefore a path, although it is
    // spelled like the switch at the front.
    EXPECT_EQ(job.entries, (std::vector<std::string>{"/media/a.jpg", "/fotocd"}));
    EXPECT_FALSE(HasBurnerWork(ParseBurnerArguments({"/apptitle=Vandrel Studio"})));
    // A program that starts it without work (and waits for it) hears at once.
    const tev::test::CommandResult idle = tev::test::RunCommand(
        {tev::test::BinaryDir() + "/app/zqcdr/zqcdr_e", "/apptitle=Vandrel Studio", "/tempdir=/tmp"});
    // A title and a temporary folder are not work. The burner ends with 1 instead of waiting,
    // since a caller waiting for it would otherwise hang.
    EXPECT_EQ(idle.exitCode, 1) << idle.output;
}

// A burner started without work stays and takes the program's burn through
// the companion messages; ended, it says goodbye.
TEST_F(BurnerHandOffTest, AResidentBurnerTakesTheProgramsBurn)
{
    const fs::path media = Media(), images = Images();
    InstallRealBurner();
    if (!tev::test::OnPath("xorriso"))
        GTEST_SKIP() << "the burner writes its images with xorriso";
    ASSERT_TRUE(RegisterCompanionMessages(nullptr));
    // Started without a single argument, which makes the burner stay. With a title and a temporary
    // folder but no work, the same program ends at once.
    const pid_t burnerProcess = StartProgramProcess({(programFolder / "zqcdr/zqcdr_e").string()}, nullptr);
    ASSERT_GT(burnerProcess, 0);
    ASSERT_TRUE(tev::test::WaitUntil([&] {
        PumpPendingMessages();
        return GetPartnerCount() == 1;
    }));
    // On a busy machine the burner may still be starting after it announced
    // itself, too busy to answer within the hand-off's wait.
    ASSERT_TRUE(tev::test::WaitUntil([] {
        // An earlier answer could still be standing, so it is withdrawn before each question; what
        // counts is that the burner answers now.
        SetBurnerReady(false);
        AskPartnersReady();
        return IsBurnerReady();
    })) << "the burner answers that it is ready";
    tev::test::WriteFileText(media / "clip.mpg", "moving pictures");
    CBurnFileList list;
    list.AddLast((media / "clip.mpg").string());
    std::vector<int64_t> focused;
    SetProgramWindowFocuser([&](int64_t processId) {
        focused.push_back(processId);
        return true;
    });
    // The 0 says that the burner accepted the work, not that the image is finished, so the test
    // has to wait for the image afterwards.
    EXPECT_EQ(CallBurnerWithFlags(&list, burner::kDisableJukebox), 0);
    SetProgramWindowFocuser(nullptr);
    EXPECT_EQ(focused, std::vector<int64_t>{burnerProcess}) << "the running burner took the work";
    EXPECT_TRUE(tev::test::WaitUntil([&] {
        PumpPendingMessages();
        return fs::exists(images / "Vandrel CD.iso");
    }));
    const std::vector<std::string> files = ImageFiles(images / "Vandrel CD.iso");
    EXPECT_EQ(files, (std::vector<std::string>{"VANDREL_CD", Line("/clip.mpg", media / "clip.mpg")}));
    for (const fs::directory_entry& e : fs::directory_iterator(temp.Path() / "run"))
        EXPECT_NE(e.path().filename().string().rfind("tev4-burnlist", 0), 0u) << "the burner removed the list it read";
    ::kill(burnerProcess, SIGTERM);
    int status = -1;
    // The loop goes on pumping so that the burner's goodbye is received while it shuts down.
    ASSERT_TRUE(tev::test::WaitUntil([&] {
        PumpPendingMessages();
        return ::waitpid(burnerProcess, &status, WNOHANG) == burnerProcess;
    }));
    // The burner has to catch the signal and leave through its own exit. Death by the signal
    // itself would make this false, and no goodbye would have been sent.
    EXPECT_TRUE(WIFEXITED(status));
    // Fetches a goodbye that arrived between the last pump and the end of the process; only then
    // is the count of partners final.
    PumpPendingMessages();
    EXPECT_EQ(GetPartnerCount(), 0);
    BroadcastCompanionClose();
}

// A burner of version 5 shrinks itself; an older one leaves it to the
// shrinking program, which gets the text as its argument.
TEST_F(BurnerHandOffTest, TheShrinkGoesToABurnerOfVersionFiveOrToTheShrinkingProgram)
{
    if (!tev::test::OnPath("objcopy"))
        GTEST_SKIP() << "objcopy makes the burners with version notes";
    InstallProgram(programFolder / "shrinker_e",
                   "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/zqcdr/record.shrinker\"\n");
    for (const uint32_t major : {5u, 4u}) {
        SCOPED_TRACE(major);
        // The burner is about to be replaced under the same path, so whatever is remembered about
        // the previous one has to go first.
        ForgetBurnerPrograms();
        fs::remove(programFolder / "zqcdr/record.shrinker");
        // The note "TEV4" of type 1 with the file version's words.
        const uint32_t note[] = {5, 8, 1, 0x34564554, 0 /* terminator and padding */, major << 16, 0};
        // The size is given explicitly because the note contains zero bytes, at which a plain text
        // would end.
        tev::test::WriteFileText(temp / "note.bin", std::string(reinterpret_cast<const char*>(note), sizeof note));
        // The copy of /bin/true is a real program that carries the note and ends with success
        // whatever its arguments are, so only its version decides where the shrink goes.
        const tev::test::CommandResult made = tev::test::RunCommand(
            {"objcopy", "--add-section", ".note.tev4.version=" + (temp / "note.bin"), "/bin/true",
             (programFolder / "zqcdr/zqcdr_e").string()});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        EXPECT_EQ(GetProgramFileMajorVersion((programFolder / "zqcdr/zqcdr_e").string()), static_cast<int>(major));
        CBurnFileList list;
        StartShrinker(&list, "/dev/sr0");
        // A started shrinking program is not waited for, so its record may come a moment later.
        // For version 5 the record must be absent.
        if (major == 5)
            EXPECT_FALSE(fs::exists(programFolder / "zqcdr/record.shrinker"));
        else
            EXPECT_TRUE(tev::test::WaitUntil(
                [&] { return tev::test::FileContains(programFolder / "zqcdr/record.shrinker", "/dev/sr0"); }));
    }
    // A program without the note has no version to report and gives -1.
    EXPECT_EQ(GetProgramFileMajorVersion("/bin/true"), -1);
}

// A picture file and a project standing for it as an object's source.
class PictureSource {
public:
    // Grey 90, or with `halves` dark grey (40) left and light grey (200) right.
    PictureSource(const fs::path& path, bool jpeg, int32_t width = 32, int32_t height = 24, bool halves = false)
    {
        // Rows of a bitmap are padded to a multiple of four bytes. At 32 pixels the 96 bytes fit
        // as they are; 33 pixels would need 99 and take 100.
        const size_t stride = size_t(width * 3 + 3) / 4 * 4;
        std::vector<BYTE> bits(stride * height, 90);
        // The border is counted in bytes, three to a pixel: at 32 pixels the first 48 bytes, or 16
        // pixels, are dark. With an odd width it would fall inside a pixel.
        for (int32_t y = 0; halves && y < height; ++y)
            for (int32_t x = 0; x < width * 3; ++x)
                bits[y * stride + x] = x < width * 3 / 2 ? 40 : 200;
        BITMAPINFOHEADER header{sizeof header, width, height, 1, 24, 0, 0, 0, 0, 0, 0};
        EXPECT_TRUE(jpeg ? SaveDibAsJpeg(path.string(), &header, bits.data(), 90)
                         : SaveDibAsBmp(path.string(), &header, bits.data()));
        NewProjektParams params;
        params.Init();
        // The parameters keep only pointers to these texts, so both have to live until
        // CreateProjekt has returned.
        const std::string name = path.filename().string(), folder = path.parent_path().string() + "/";
        params.npp_Name = name.c_str();
        params.npp_Folder = folder.c_str();
        project = CreateProjekt(&params, 0);
    }
    // The source owns its project. Slides merely point at it, so tests take the pointer out of
    // their objects before the show and the source are destroyed.
    ~PictureSource() { DeleteProjekt(project); }
    ProjektInfo* project = nullptr;
};

// Stands in for the lookup of an object's transition. Just the object at the start of the show
// gets one, as long as one second's periods, so that a slide with and one without a transition can
// be compared.
bool CrossFadeOfASecond(ProjektInfo* p, PlayListEntry* o, int32_t* length, int32_t* type, int32_t* sub)
{
    if (o->ple_StartZeit != 0)
        return false;
    *length = p->pi_Periods;
    *type = 0;
    *sub = 0;
    return true;
}

// An object of the show holding the picture from `from` to `to`.
PlayListEntry* Slide(ArrangementBuilder& show, const PictureSource& picture, int32_t from, int32_t to)
{
    // Puts the object on the first track and sets the picture's project directly, without any
    // import. The caller has to clear ple_PI again before the end.
    PlayListEntry* o = show.Add(0, from, to, MF_PICTURE);
    o->ple_PI = picture.project;
    return o;
}

// Two slides and a piece of music: the play list beside the show names the
// music, then each slide (a JPEG as it is, a bitmap converted) with its
// times; the side file goes to the burner and stays as it was.
TEST_F(BurnerHandOffTest, APhotoShowWritesItsPlayListAndHandsItsFilesToTheBurner)
{
    PreparePhotoDisc();
    GetVideoServices().GetObjectTransition = &CrossFadeOfASecond;
    const fs::path shows = temp.Path() / "shows";
    // The third source is there only to provide a project for the music. Its name has no ending,
    // and the play list adds .WAV to it.
    PictureSource sea(shows / "Mare.jpg", true), sand(shows / "Sabbia.bmp", false), waves(shows / "Onde", true);
    tev::test::WriteFileText(shows / "Mare.jpx", "the user's side file");
    ArrangementBuilder show(5);
    std::snprintf(show.vip->pi_DirName, sizeof show.vip->pi_DirName, "%s/", shows.c_str());
    const int32_t second = show.vip->pi_Periods;
    std::vector<PlayListEntry*> objects{Slide(show, sea, 0, 4 * second), Slide(show, sand, 4 * second, 8 * second)};
    PlayListEntry* music = show.Add(4, 0, 8 * second, MF_WAVEFILE);
    music->ple_PI = waves.project;
    std::string beyond;
    // The index counts from 0, so 1 asks for a second piece and has to fail.
    EXPECT_FALSE(GetSlideMusicInfo(show.vip, 1, &beyond)) << "one piece of music";
    ASSERT_EQ(BurnPhotoShows({show.vip}), 1);
    const std::string converted = (temp.Path() / "work/Sabbia000.jpg").string();
    // The first slide lasts 4 seconds and its crossfade adds one, which gives 5000; the second has
    // no transition and keeps 4000. The bitmap appears under the name of its converted copy in the
    // work folder.
    EXPECT_EQ(tev::test::ReadFileText(shows / "built.m3x"), (shows / "Onde.WAV").string() + "\n" +
                                                                (shows / "Mare.jpg").string() + ", 5000, 0, 1\n" +
                                                                converted + ", 4000, 0, 0\n");
    const auto opened = tev::test::RunCommand(
        {tev::test::PythonInterpreter(), "-c",
         "import sys; from PIL import Image; print(Image.open(sys.argv[1]).format)", converted});
    EXPECT_EQ(opened.output, "JPEG\n") << opened.output;
    // The order is the music, each slide with its side file right behind it, and the play list
    // last.
    EXPECT_EQ(Recorded("list"),
              (std::vector<std::string>{(shows / "Onde.WAV").string(), (shows / "Mare.jpg").string(),
                                        (shows / "Mare.jpx").string(), converted, (shows / "built.m3x").string()}));
    const std::vector<std::string> argv = Recorded("argv");
    EXPECT_EQ(argv.front(), "/fotocd");
    EXPECT_EQ(tev::test::ReadFileText(shows / "Mare.jpx"), "the user's side file");
    // Helper files of the show may lie here while it is burnt, but none may be left afterwards.
    for (const auto& entry : fs::directory_iterator(Tmp()))
        EXPECT_EQ(entry.path().filename().string().rfind("tev4-fotoshow", 0), std::string::npos) << entry.path();
    // The projects belong to the PictureSource objects, so the links are cut before the show is
    // torn down.
    for (PlayListEntry* o : objects)
        o->ple_PI = nullptr;
    music->ple_PI = nullptr;
}

// A bitmap slide larger than 640 x 480 is shown as a JPEG within that
// size, its proportions and its picture kept; a smaller one keeps its size.
TEST_F(BurnerHandOffTest, AConvertedSlideFitsIntoSixHundredFortyByFourHundredEighty)
{
    PreparePhotoDisc();
    const fs::path shows = temp.Path() / "shows";
    const struct {
        const char* name;
        int32_t width, height;
        const char* size;
    } cases[] = {{"Largo.bmp", 1280, 720, "(640, 360)"},
                 {"Alto.bmp", 300, 900, "(160, 480)"},
                 {"Piccolo.bmp", 32, 24, "(32, 24)"}};
    // One factor serves both sides, taken from the tighter limit: 1280 x 720 is halved to 640 x
    // 360, and 300 x 900 is scaled by 480/900 to 160 x 480. The small picture is not enlarged.
    for (const auto& c : cases) {
        PictureSource picture(shows / c.name, false, c.width, c.height, true);
        ArrangementBuilder show(5);
        PlayListEntry* slide = Slide(show, picture, 0, show.vip->pi_Periods);
        SlideInfo info;
        ASSERT_TRUE(GetSlideInfo(show.vip, 0, temp.Path().string(), &info)) << c.name;
        // Only the outer quarters are examined, because scaling and JPEG blur the border in the
        // middle. The limits 60 and 180 leave room around the greys 40 and 200, and swapped or
        // lost halves would fail.
        const auto read = tev::test::RunCommand(
            {tev::test::PythonInterpreter(), "-c",
             "import sys; from PIL import Image; i = Image.open(sys.argv[1]).convert('L'); w, h = i.size; "
             "left = [i.getpixel((x, y)) for x in range(w // 4) for y in range(h)]; "
             "right = [i.getpixel((x, y)) for x in range(w - w // 4, w) for y in range(h)]; "
             "print(Image.open(sys.argv[1]).format, i.size, max(left) < 60 and min(right) > 180)",
             info.file});
        EXPECT_EQ(read.output, std::string("JPEG ") + c.size + " True\n") << c.name << ": the picture's grey";
        slide->ple_PI = nullptr;
    }
}

TEST_F(BurnerHandOffTest, PlayListLinesLeaveTheDriveLetterOut)
{
    PreparePhotoDisc();
    SlideInfo slide;
    slide.file = "C:\\Shows\\Mare.jpg";
    slide.displayMs = 4000;
    slide.transitionMs = 250;
    slide.transitionKind = 12;
    // The letter and its colon go, while the backslashes stay. The times are written in the order
    // display, transition, kind.
    EXPECT_EQ(PlayListSlideLine(slide), "\\Shows\\Mare.jpg, 4000, 250, 12\n");
    EXPECT_EQ(PlayListMusicLine("D:\\Musica\\Onde.WAV"), "\\Musica\\Onde.WAV\n");
    EXPECT_EQ(PathWithoutDrive("/home/a/b.jpg"), "/home/a/b.jpg");
}

// Each movie in a view gives a folder of its pictures as JPEG files; two
// movies of one name get folders numbered apart. Without a picture the
// disc is refused.
TEST_F(BurnerHandOffTest, APictureDiscHoldsAFolderOfPicturesForEachMovie)
{
    PreparePhotoDisc();
    const fs::path shows = temp.Path() / "shows";
    PictureSource sea(shows / "Mare.jpg", true);
    // Both movies get the same name from the builder, which is what forces the numbered second
    // folder.
    ArrangementBuilder first(1), second(1);
    const int32_t length = 4 * first.vip->pi_Periods;
    PlayListEntry* a = Slide(first, sea, 0, length);
    PlayListEntry* b = Slide(second, sea, 0, length);
    static std::vector<std::string> progress;
    progress.clear();
    GetRequesterServices().ProgressOpen = [](const char* text, int) { progress.emplace_back(text); };
    GetRequesterServices().ProgressClose = [] { progress.emplace_back("closed"); };
    // Measured before the burn, so that frames still held afterwards show as a difference whatever
    // other parts of the program hold.
    const int64_t framesBefore = GetVideoFrameBytesTotal();
    ASSERT_EQ(BurnPictureDisc(), 1);
    GetRequesterServices().ProgressOpen = nullptr;
    GetRequesterServices().ProgressClose = nullptr;
    const std::string rendering = "Esecuzione dell'azione \"Mixdown\"...";
    // Each movie opens and closes its own progress display, so the pair appears twice and no
    // display stays open.
    EXPECT_EQ(progress, (std::vector<std::string>{rendering, "closed", rendering, "closed"}));
    // What rendered the pictures is gone with them.
    EXPECT_EQ(GetVideoFrameBytesTotal(), framesBefore);
    const std::list<std::string> allocators = GetVideoAllocatorNames();
    EXPECT_EQ(std::count(allocators.begin(), allocators.end(), "ExportJpegsFromVIP"), 0);
    const fs::path work = temp.Path() / "work";
    // The numbered folder comes first in the list handed to the burner.
    EXPECT_EQ(Recorded("list"), (std::vector<std::string>{(work / "built01").string(), (work / "built").string()}));
    EXPECT_EQ(Recorded("argv").front(), "/dirMode=4");
    // Each picture as the movie shows it: a frame of the movie's size that
    // the picture's grey fills.
    for (const char* folder : {"built", "built01"}) {
        // The three points lie near two opposite corners and in the middle, so a picture that does
        // not fill the frame is noticed. The tolerance of 4 covers the JPEG loss.
        const auto opened = tev::test::RunCommand(
            {tev::test::PythonInterpreter(), "-c",
             "import sys; from PIL import Image; i = Image.open(sys.argv[1]).convert('L'); "
             "print(i.size, all(abs(i.getpixel(p) - 90) <= 4 for p in ((20, 20), (360, 288), (700, 556))))",
             (work / folder / "built000.jpg").string()});
        EXPECT_EQ(opened.output, "(720, 576) True\n") << folder << opened.output;
    }
    a->ple_PI = b->ple_PI = nullptr;
    // With the objects gone neither movie has a picture, and the burn that follows answers 0.
    RemovePlayListEntry(first.Track(0), a);
    RemovePlayListEntry(second.Track(0), b);
    EXPECT_EQ(BurnPictureDisc(), 0);
}

// Kept outside the test because the lambda serving the settings cannot capture, and changed
// between two burns of the same movie.
uint32_t g_videoStandard = PROGRAM_FLAG_PAL;

// A picture disc for the TV holds its pictures at the disc's size for the
// video standard of the moment, the movie's grey filling each.
TEST_F(BurnerHandOffTest, APictureDiscForTheTvHoldsItsPicturesAtTheDiscsSize)
{
    PreparePhotoDisc();
    GetSettingsServices().GetWord = [](SettingWord word) {
        return word == SettingWord::FactorsFlags ? g_videoStandard : 0u;
    };
    // The disc type and the settings function are global. The destructor puts both back even when
    // an ASSERT leaves the test early, and the old type is read here, before the next statement
    // changes it.
    struct DiscTypeBack {
        int type = CurrentDisc().type;
        ~DiscTypeBack()
        {
            CurrentDisc().type = type;
            GetSettingsServices().GetWord = nullptr;
        }
    } typeBack;
    CurrentDisc().type = disctype::kJpegTv;
    PictureSource sea(temp.Path() / "shows/Mare.jpg", true);
    ArrangementBuilder movie(1);
    PlayListEntry* o = Slide(movie, sea, 0, 4 * movie.vip->pi_Periods);
    const fs::path work = temp.Path() / "work";
    struct Case {
        uint32_t standard;
        const char* folder;
        const char* size;
    };
    // The movie and its name stay the same, so each burn finds the earlier folder taken and uses
    // the next number: built, built01 and, for the last disc, built02.
    for (const Case& c :
         {Case{PROGRAM_FLAG_PAL, "built", "(1536, 1152)"}, Case{PROGRAM_FLAG_NTSC, "built01", "(1536, 960)"}}) {
        g_videoStandard = c.standard;
        ASSERT_EQ(BurnPictureDisc(), 1);
        const auto opened = tev::test::RunCommand(
            {tev::test::PythonInterpreter(), "-c",
             "import sys; from PIL import Image; i = Image.open(sys.argv[1]).convert('L'); w, h = i.size; "
             "print(i.size, all(abs(i.getpixel(p) - 90) <= 4 for p in ((20, 20), (w // 2, h // 2), (w - 20, h - 20))))",
             (work / c.folder / "built000.jpg").string()});
        EXPECT_EQ(opened.output, std::string(c.size) + " True\n") << c.folder << opened.output;
    }
    // A picture disc for the PC keeps the movie's frame.
    CurrentDisc().type = disctype::kJpegPc;
    ASSERT_EQ(BurnPictureDisc(), 1);
    const auto kept = tev::test::RunCommand({tev::test::PythonInterpreter(), "-c",
                                             "import sys; from PIL import Image; print(Image.open(sys.argv[1]).size)",
                                             (work / "built02/built000.jpg").string()});
    EXPECT_EQ(kept.output, "(720, 576)\n") << kept.output;
    o->ple_PI = nullptr;
}

// An object file takes its media along: the file its first media-file
// record names; an object file naming none adds nothing.
TEST_F(BurnerHandOffTest, AnObjectFileTakesItsMediaAlong)
{
    ASSERT_NE(CreateImportController(), nullptr);
    const fs::path media = temp.Path() / "media";
    fs::create_directories(media);
    // Both object files start with this same chunk, so the media list is the only thing in which
    // they differ.
    const auto header = [] {
        FileProjectInfo info;
        InitFileProjectInfoDefaults(&info, false);
        info.sampleRate = 48000;
        uint8_t bytes[FILE_PROJECT_INFO_SIZE];
        EncodeFileProjectInfo(info, bytes);
        return tev::test::Chunk("SOBJ", std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
    };
    PhysicalFileRecord record{};
    std::snprintf(record.dirName, sizeof record.dirName, "%s/", media.c_str());
    std::snprintf(record.fileName, sizeof record.fileName, "Clip.mpg");
    record.mediaKind = 1;
    uint8_t recordBytes[PHYSICAL_FILE_RECORD_SIZE];
    EncodePhysicalFileRecord(record, recordBytes);
    uint8_t object[FILE_OBJECT_SIZE];
    // The defaults go in first and the end is set over them; in the other order the end would be
    // lost. 48000 samples at the rate in the header are one second.
    PrefillFileObject(object);
    PutI32(object, FILE_OBJECT_END_SAMPLE, 48000);
    const std::string objects = tev::test::List(
        "objs", tev::test::Chunk("objc", std::string(reinterpret_cast<const char*>(object), sizeof object)));
    const std::string withMedia = tev::test::QowaFile(
        header() +
        tev::test::List("phys", tev::test::Chunk("file", std::string(reinterpret_cast<const char*>(recordBytes),
                                                                     sizeof recordBytes))) +
        objects);
    tev::test::WriteFileText(media / "Clip.obj", withMedia);
    tev::test::WriteFileText(media / "Empty.obj", tev::test::QowaFile(header() + objects));
    tev::test::WriteFileText(media / "Clip.mpg", "video");
    // A precondition of the test: if the file were not recognised as an object file, its media
    // would not be looked for and the failure below would mislead.
    ASSERT_EQ(GetImportFileType((media / "Clip.obj").c_str(), __FILE__, __LINE__), IFK_OBJECT_FILE);
    CBurnFileList list;
    for (const char* name : {"Clip.obj", "Empty.obj"})
        list.AddLast((media / name).string());
    // No question is installed here, and the media still goes along: an object file is of no use
    // without it.
    AddRelatedFiles(list, true);
    DestroyImportController();
    // The media is appended behind both chosen files, although it belongs to the first.
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{(media / "Clip.obj").string(), (media / "Empty.obj").string(),
                                                        (media / "Clip.mpg").string()}));
}

} // namespace
