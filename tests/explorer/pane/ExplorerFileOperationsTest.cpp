// The explorer's operations on real files: copies under free names, moves,
// the desktop's trash as another program reads it, deletion for good, the
// companions of media files, and the names and locations the pane accepts.
#include "explorer/pane/ExplorerFileOperations.h"
#include "explorer/pane/ExplorerLocationBar.h"

#include "MediaDbMachine.h"
#include "ModelFixture.h"
#include "TestSupport.h"

#include "audio/RequesterServices.h"
#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs copies, moves, deletions and renames on real files in a small tree that SetUp builds for
// each fixture test. A test fills in a request with Operation, hands it to RunFileOperation and
// checks both the outcomes returned and what is then on the disk. The questions asked on the way
// end in the sink, which answers from its queue, so an answer has to be queued before the call
// that asks. The tests at the end need no fixture: they check functions on names and locations,
// and the list of recent locations, which is shared and therefore cleared before and after use.
class ExplorerFileOperations : public ModelFixture {
public:
    // The base comes first because the tree is built below its temporary folder. The folders must
    // exist before the streams open, as an ofstream creates a file but not its folder and fails
    // silently. The contents matter later: "alpha" is the 5 bytes of the properties test, and the
    // trash test knows the hashes of "alpha" and "beta".
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The operations tell the media database, whose server this home starts.
        tev::test::UseFreeDatabasePort();
        source = temp.Path() / "source";
        target = temp.Path() / "target";
        fs::create_directories(source / "sub");
        fs::create_directories(target);
        std::ofstream(source / "a.avi") << "alpha";
        std::ofstream(source / "b.png") << "beta";
        std::ofstream(source / "sub" / "c.txt") << "gamma";
    }
    std::string Path(const fs::path& folder, const char* name) const { return (folder / name).string(); }
    // The trash and the folders as python lists them.
    std::string Listing() const
    {
        // A separate program reads the trash here, so the test doesn't check the trash with the
        // code that wrote it. A failing script is reported with its output, and the caller still
        // gets that text.
        const tev::test::CommandResult python = tev::test::RunPythonScript(
            "explorer/pane/trash_and_files.py", {Trash().string(), source.string(), target.string()});
        EXPECT_EQ(python.exitCode, 0) << python.output;
        return python.output;
    }
    // The trash folder of the desktop standard, below the home folder that lies inside the
    // fixture's temporary folder.
    fs::path Trash() const { return temp.Path() / "home/.local/share/Trash"; }
    // The two folders are locations, with "fs::" in front and a final "/", while the files stay
    // plain paths. Confirmation is on, so a test that wants no question has to switch it off in
    // the result.
    ExplorerFileOperation Operation(ExplorerFileOperationKind kind, std::vector<std::string> files,
                                    const fs::path& to) const
    {
        ExplorerFileOperation operation;
        operation.files = std::move(files);
        operation.sourceFolder = "fs::" + source.string() + "/";
        operation.targetFolder = "fs::" + to.string() + "/";
        operation.kind = kind;
        operation.confirm = true;
        return operation;
    }

    fs::path source, target;
    // The sink stands before its scope because members are built in this order and destroyed in
    // reverse: the scope refers to the sink and has to end first.
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
};

// Reduces each outcome to the last part of its target path. An outcome without a target gives "",
// so the result has as many entries as there were outcomes.
std::vector<std::string> Targets(const std::vector<ExplorerFileOutcome>& done)
{
    std::vector<std::string> names;
    for (const ExplorerFileOutcome& item : done)
        names.push_back(item.to.empty() ? "" : fs::path(item.to).filename().string());
    return names;
}

TEST_F(ExplorerFileOperations, ACopyIntoItsOwnFolderTakesTheFirstFreeNameAndElsewhereAsksBeforeReplacing)
{
    const std::vector<std::string> both{Path(source, "a.avi"), Path(source, "sub")};
    auto done = RunFileOperation(Operation(ExplorerFileOperationKind::Copy, both, source));
    EXPECT_EQ(Targets(done), (std::vector<std::string>{"a (2).avi", "sub (2)"}));
    // "a (2).avi" exists since the copy above, so the next free number is 3.
    done = RunFileOperation(Operation(ExplorerFileOperationKind::Copy, {Path(source, "a.avi")}, source));
    EXPECT_EQ(Targets(done), std::vector<std::string>{"a (3).avi"});
    EXPECT_EQ(tev::test::ReadFileText(source / "sub (2)" / "c.txt"), "gamma");

    std::ofstream(target / "a.avi") << "old";
    // Kept, then replaced; the question names the file.
    sink.QueueAnswer(IDNO);
    // A file the user chose to keep gives no outcome, hence the empty result.
    EXPECT_TRUE(RunFileOperation(Operation(ExplorerFileOperationKind::Copy, {Path(source, "a.avi")}, target)).empty());
    EXPECT_EQ(tev::test::ReadFileText(target / "a.avi"), "old");
    sink.QueueAnswer(IDYES);
    done = RunFileOperation(Operation(ExplorerFileOperationKind::Copy, {Path(source, "a.avi")}, target));
    EXPECT_EQ(Targets(done), std::vector<std::string>{"a.avi"});
    EXPECT_EQ(tev::test::ReadFileText(target / "a.avi"), "alpha");
    const std::vector<UiEvent> asked = sink.Events(UiEventKind::Box);
    // Two boxes for the two copies into the target: the copies into the files' own folder before
    // them asked nothing.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].text.find(Path(target, "a.avi")), std::string::npos);
    // Cancel stops before the files after it; without confirmation nothing is asked.
    std::ofstream(target / "b.png") << "old";
    sink.QueueAnswer(IDCANCEL);
    EXPECT_TRUE(RunFileOperation(
                    Operation(ExplorerFileOperationKind::Copy, {Path(source, "b.png"), Path(source, "sub")}, target))
                    .empty());
    EXPECT_FALSE(fs::exists(target / "sub"));
    ExplorerFileOperation quiet = Operation(ExplorerFileOperationKind::Copy, {Path(source, "b.png")}, target);
    quiet.confirm = false;
    EXPECT_EQ(Targets(RunFileOperation(quiet)), std::vector<std::string>{"b.png"});
    // No, Yes and Cancel above make three boxes; the quiet copy replaced b.png without adding a
    // fourth.
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 3u);
}

TEST_F(ExplorerFileOperations, AMoveLeavesNothingBehindAndAFolderNeverGoesIntoItself)
{
    auto done = RunFileOperation(
        Operation(ExplorerFileOperationKind::Move, {Path(source, "b.png"), Path(source, "sub")}, target));
    EXPECT_EQ(Targets(done), (std::vector<std::string>{"b.png", "sub"}));
    EXPECT_FALSE(fs::exists(source / "b.png"));
    EXPECT_FALSE(fs::exists(source / "sub"));
    EXPECT_EQ(tev::test::ReadFileText(target / "sub" / "c.txt"), "gamma");
    // Copying a folder into itself would meet its own copy again and again, so both kinds have to
    // refuse. Nothing changes on a refusal, which is why the second round can use the same folder.
    for (const auto kind : {ExplorerFileOperationKind::Move, ExplorerFileOperationKind::Copy}) {
        done = RunFileOperation(Operation(kind, {Path(target, "sub")}, target / "sub"));
        EXPECT_TRUE(done.empty());
        EXPECT_TRUE(fs::exists(target / "sub" / "c.txt"));
        EXPECT_FALSE(fs::exists(target / "sub" / "sub"));
    }
    // Onto another volume the file is copied and its original removed.
    struct stat here {
    }, there{};
    // A rename can't cross file systems, so this case needs a second one. Where /dev/shm is
    // missing or on the same device as the source, the block is passed over and the test still
    // succeeds.
    if (stat(source.c_str(), &here) == 0 && stat("/dev/shm", &there) == 0 && here.st_dev != there.st_dev) {
        // The process number keeps test runs at the same time out of each other's folder.
        const fs::path other = "/dev/shm/tev-explorer-move-" + std::to_string(getpid());
        fs::create_directories(other);
        done = RunFileOperation(Operation(ExplorerFileOperationKind::Move, {Path(source, "a.avi")}, other));
        EXPECT_EQ(Targets(done), std::vector<std::string>{"a.avi"});
        EXPECT_EQ(tev::test::ReadFileText(other / "a.avi"), "alpha");
        EXPECT_FALSE(fs::exists(source / "a.avi"));
        // This folder lies outside the fixture's temporary folder, so it has to be removed here.
        fs::remove_all(other);
    }
    // A file that went meanwhile is no item done.
    EXPECT_TRUE(
        RunFileOperation(Operation(ExplorerFileOperationKind::Move, {Path(source, "gone.avi")}, target)).empty());
}

TEST_F(ExplorerFileOperations, DeletedFilesGoIntoTheTrashAsOtherProgramsReadItAndShiftDeletesForGood)
{
    // The trash's info files store paths percent-encoded, so a space and a percent sign in the
    // name show whether the encoding is undone correctly by another reader.
    std::ofstream(source / "a b%.avi") << "alpha";
    ExplorerFileOperation deletion = Operation(ExplorerFileOperationKind::Delete,
                                               {Path(source, "a.avi"), Path(source, "a b%.avi")}, target);
    sink.QueueAnswer(IDNO);
    EXPECT_TRUE(RunFileOperation(deletion).empty()) << "the user said no";
    EXPECT_TRUE(fs::exists(source / "a.avi"));
    sink.QueueAnswer(IDYES);
    // One answer serves both files: a deletion asks once for the whole selection. The text gives
    // the count for several items and the name for a single one, as the next box shows.
    EXPECT_EQ(RunFileOperation(deletion).size(), 2u);
    EXPECT_EQ(sink.Events(UiEventKind::Box).back().text, "Spostare i 2 elementi selezionati nel cestino?");
    // A second file of the same name keeps the first in the trash.
    std::ofstream(source / "a.avi") << "beta";
    sink.QueueAnswer(IDYES);
    EXPECT_EQ(RunFileOperation(Operation(ExplorerFileOperationKind::Delete, {Path(source, "a.avi")}, target)).size(),
              1u);
    EXPECT_EQ(sink.Events(UiEventKind::Box).back().text, "Spostare \"a.avi\" nel cestino?");
    const std::string listing = Listing();
    // sha256 of "alpha" and "beta".
    const std::string alpha = "8ed3f6ad685b959ead7022518e1af76cd816f8e8ec7ccdda1ed4018e8f2223f8";
    const std::string beta = "f44e64e75f3948e9f73f8dfa94721c4ce8cbb4f265c4790c702b2d41cfbf2753";
    // Both deleted files called a.avi have the same former path, so only the hash of the content
    // tells their two entries apart.
    EXPECT_NE(listing.find("trash " + Path(source, "a.avi") + " " + alpha), std::string::npos) << listing;
    EXPECT_NE(listing.find("trash " + Path(source, "a.avi") + " " + beta), std::string::npos) << listing;
    EXPECT_NE(listing.find("trash " + Path(source, "a b%.avi") + " " + alpha), std::string::npos) << listing;
    EXPECT_FALSE(fs::exists(source / "a.avi"));

    // Shift: the folder goes for good, the trash keeps what it had.
    ExplorerFileOperation forGood = Operation(ExplorerFileOperationKind::Delete, {Path(source, "sub")}, target);
    forGood.permanent = true;
    forGood.confirm = false;
    EXPECT_EQ(RunFileOperation(forGood).size(), 1u);
    EXPECT_FALSE(fs::exists(source / "sub"));
    // The listing covers the source and target folders as well as the trash, so the folder's file
    // is in none of them.
    EXPECT_EQ(Listing().find("c.txt"), std::string::npos);
    // The three are a.avi with "alpha", "a b%.avi", and the later a.avi with "beta"; the folder
    // deleted for good added nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(Trash() / "files"), {}), 3);
}

TEST_F(ExplorerFileOperations, FreeCopyNames)
{
    std::ofstream(source / "a (2).avi") << "";
    std::ofstream(source / ".hidden") << "";
    std::ofstream(source / "archive.tar.gz") << "";
    // A name not yet taken comes back unchanged. Otherwise the number goes before the last
    // extension only, so "archive.tar.gz" becomes "archive.tar (2).gz", and a leading dot starts
    // no extension. "a.avi" gets 3 because "a (2).avi" was made above.
    struct Case {
        const char* name;
        const char* free;
    };
    for (const Case& c : {Case{"a.avi", "a (3).avi"}, Case{"new.avi", "new.avi"}, Case{"sub", "sub (2)"},
                          Case{".hidden", ".hidden (2)"}, Case{"archive.tar.gz", "archive.tar (2).gz"}})
        EXPECT_EQ(FreeCopyName(source.string(), c.name), c.free) << c.name;
}

TEST_F(ExplorerFileOperations, ACompanionFileIsAskedAboutAndFollowsARename)
{
    // Each file contains its own name, so after the rename the content tells which file it was.
    for (const char* name : {"take.wav", "take.HDP", "take.H0"})
        std::ofstream(source / name) << name;
    const std::vector<std::string> chosen{Path(source, "take.wav")};
    // The requester answers the number of the button pressed, 0 when closed.
    struct Asked {
        int answer = 0, questions = 0;
        std::vector<UINT> buttons;
    };
    // Static, because the lambda below captures nothing and could not reach an ordinary local. It
    // is reset on the next line since a static keeps its values when the test runs again in the
    // same process.
    static Asked asked;
    asked = {};
    GetRequesterServices().AskThreeButtons = [](const char*, UINT first, UINT second, UINT third) {
        ++asked.questions;
        asked.buttons = {first, second, third};
        return asked.answer;
    };
    // The expected result per button: 1 goes on with take.wav and its two companions, 2 goes on
    // with the chosen file alone, 3 and 0 stop and leave the list as it was.
    struct Case {
        int answer;
        bool goesOn;
        size_t files;
    };
    for (const Case& c : {Case{1, true, 3}, Case{2, true, 1}, Case{3, false, 1}, Case{0, false, 1}}) {
        // AddCompanionFiles extends the list it is given, so each round starts from a new copy.
        std::vector<std::string> files = chosen;
        asked.answer = c.answer;
        EXPECT_EQ(AddCompanionFiles(files), c.goesOn) << c.answer;
        EXPECT_EQ(files.size(), c.files) << c.answer;
    }
    // "Sì", "Solo i file selezionati.", "Annulla".
    EXPECT_EQ(asked.buttons, (std::vector<UINT>{1647, 2527, 1583}));
    // Only waves and videos have companions: a picture's or a song's
    // derived names belong to no one.
    for (const char* name : {"b.AVD", "b.HDP", "tune.mp3", "tune.HDP", "tune.H0"})
        std::ofstream(source / name) << name;
    for (const char* name : {"b.png", "tune.mp3"}) {
        std::vector<std::string> plain{Path(source, name)};
        EXPECT_TRUE(AddCompanionFiles(plain));
        EXPECT_EQ(plain.size(), 1u) << name;
    }
    // The four questions are those of the table above; the picture and the song added none.
    EXPECT_EQ(asked.questions, 4) << "no question without companions";
    // The services are shared by the whole program. Taking the handler out also leads the next
    // cases to the message box.
    GetRequesterServices().AskThreeButtons = nullptr;
    // Without a requester the question is a box the sink answers: as
    // scripted, else with its default button, "Sì".
    sink.Clear();
    // Here -1 is the test's own mark for queueing nothing, which brings the default button and so
    // all three files. No goes on with the chosen file alone, and Cancel stops.
    for (const Case& c : {Case{IDNO, true, 1}, Case{IDCANCEL, false, 1}, Case{-1, true, 3}}) {
        std::vector<std::string> files = chosen;
        if (c.answer != -1)
            sink.QueueAnswer(c.answer);
        EXPECT_EQ(AddCompanionFiles(files), c.goesOn) << c.answer;
        EXPECT_EQ(files.size(), c.files) << c.answer;
    }
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].text.find("project files"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].type, UINT(MB_YESNOCANCEL | MB_ICONQUESTION));
    std::ofstream(source / "clip.avi") << "clip";
    std::ofstream(source / "clip.AVD") << "clip.AVD";
    // Only the companions are returned, without the file they belong to.
    EXPECT_EQ(CollectCompanionFiles(Path(source, "clip.avi")), std::vector<std::string>{Path(source, "clip.AVD")});

    // The file itself is renamed first and its companions follow in a second call. By then
    // take.wav is gone, so the companions have to be found from the old path as a name, not from a
    // file there.
    ASSERT_TRUE(RenameExplorerFile(Path(source, "take.wav"), Path(source, "song.wav")));
    sink.QueueAnswer(1);
    RenameWithCompanions(Path(source, "take.wav"), Path(source, "song.wav"));
    EXPECT_EQ(tev::test::ReadFileText(source / "song.HDP"), "take.HDP");
    EXPECT_EQ(tev::test::ReadFileText(source / "song.H0"), "take.H0");
    // A plain POSIX rename would silently overwrite b.png; the refusal leaves its "beta" in place,
    // as the last check shows.
    EXPECT_FALSE(RenameExplorerFile(Path(source, "song.wav"), Path(source, "b.png"))) << "never replaces";
    EXPECT_FALSE(RenameExplorerFile(Path(source, "gone.wav"), Path(source, "here.wav")));
    EXPECT_EQ(tev::test::ReadFileText(source / "b.png"), "beta");
}

TEST_F(ExplorerFileOperations, PropertiesTellTheKindSizeAndTimesOfAFileOrFolder)
{
    const std::string file = ItemPropertiesText(Path(source, "a.avi"));
    // A search with rfind limited to position 0 tests that the text begins with the name.
    EXPECT_EQ(file.rfind("a.avi\n", 0), 0u) << file;
    EXPECT_NE(file.find("Tipo: File AVI\n"), std::string::npos) << file;
    // The path line names the folder that holds the file, without the file's name.
    EXPECT_NE(file.find("Percorso: " + source.string() + "\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Dimensioni: 5 byte\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Ultima modifica: "), std::string::npos) << file;
    const std::string folder = ItemPropertiesText(Path(source, "sub"));
    EXPECT_NE(folder.find("Tipo: Cartella\n"), std::string::npos) << folder;
    EXPECT_EQ(folder.find("Dimensioni"), std::string::npos) << folder;
    // A path with nothing behind it gives an empty text.
    EXPECT_EQ(ItemPropertiesText(Path(source, "gone")), "");
}

TEST(ExplorerNames, FileNamesAndTrailingSeparators)
{
    for (const char* name : {"a*b.avi", "say \"hi\".txt", ""})
        EXPECT_TRUE(IsValidFileName(name)) << name;
    for (const char* name : {"a=b", "a/b", "a:b", "a<b", "a>b", "a?b", "a\\b", "a|b"})
        EXPECT_FALSE(IsValidFileName(name)) << name;
    struct Case {
        const char* path;
        const char* stripped;
    };
    // Despite the function's name, either kind of separator is taken off. The roots keep theirs:
    // "C:" without it would mean the current folder of that drive, and "/" would become empty.
    for (const Case& c : {Case{"C:\\", "C:\\"}, Case{"/", "/"}, Case{"/media/clips/", "/media/clips"},
                          Case{"C:\\clips\\", "C:\\clips"}, Case{"/media", "/media"}}) {
        std::string path = c.path;
        StripTrailingBackslash(path);
        EXPECT_EQ(path, c.stripped) << c.path;
    }
}

TEST(ExplorerLocations, RecentLocationsKeepSixteenNewestFirstWithoutRepeats)
{
    ClearRecentExplorerLocations();
    // The places 0 to 16 are one more than the list holds, so 0 drops out and 16 down to 1 remain.
    for (int i = 0; i < 17; ++i)
        AddRecentExplorerLocation("fs::/media/" + std::to_string(i) + "/");
    // A reference to the list itself, so the checks below see each later addition without asking
    // for it again.
    const std::vector<std::string>& recent = RecentExplorerLocations();
    ASSERT_EQ(recent.size(), 16u);
    EXPECT_EQ(recent.front(), "fs::/media/16") << "no final separator";
    EXPECT_EQ(recent.back(), "fs::/media/1") << "the oldest went";
    // The comparison ignores case: the entry for 5 is replaced by the new spelling and moves to
    // the front, and the size stays 16.
    AddRecentExplorerLocation("FS::/MEDIA/5");
    EXPECT_EQ(recent.size(), 16u);
    EXPECT_EQ(recent.front(), "FS::/MEDIA/5");
    // "/5" is found in either spelling of that entry but not in "/media/15", so a count of 1 means
    // no repeat was left.
    EXPECT_EQ(std::ranges::count_if(recent, [](const std::string& l) { return l.find("/5") != l.npos; }), 1);
    AddRecentExplorerLocation("db::Year\n2009\n");
    EXPECT_EQ(recent.front(), "db::Year\n2009\n") << "kept as it is";
    AddRecentExplorerLocation("fs::/");
    EXPECT_EQ(recent.front(), "fs::/") << "the root keeps its separator";
    ClearRecentExplorerLocations();
}

TEST(ExplorerLocations, DisplayFormsParentsAndTitles)
{
    // The file system's root is shown under a title, and the flag turns that title back into the
    // location. A bare path gets the "fs::" prefix, while an empty text stays empty.
    EXPECT_EQ(ConvertLocationDisplay("fs::/", false), "Risorse del computer");
    EXPECT_EQ(ConvertLocationDisplay("Risorse del computer", true), "fs::/");
    EXPECT_EQ(ConvertLocationDisplay("/media/", false), "fs::/media/");
    EXPECT_EQ(ConvertLocationDisplay("", false), "");
    struct Case {
        const char* location;
        const char* parent;
    };
    // A final separator is ignored before the last part is cut, so "/media/clips/" leads to
    // "fs::/media/". In a "db::" location the line breaks separate the levels: from
    // "db::Year\n2009\n" the line "2009" goes, and from "db::Year" only the prefix remains.
    for (const Case& c :
         {Case{"fs::/media/a.avi", "fs::/media/"}, Case{"/media/clips/", "fs::/media/"}, Case{"fs::/a.avi", "fs::/"},
          Case{"db::Year\n2009\n", "db::Year\n"}, Case{"db::Year", "db::"}})
        EXPECT_EQ(LocationParent(c.location), c.parent) << c.location;
    std::string title;
    ASSERT_TRUE(GetContentModeTitle(3, &title));
    EXPECT_EQ(title, "Album Online");
    // The return value tells whether the mode is known, not whether it has a title: 5 succeeds and
    // empties the string that still held the previous title, while 4 fails.
    EXPECT_TRUE(GetContentModeTitle(5, &title));
    EXPECT_EQ(title, "");
    EXPECT_FALSE(GetContentModeTitle(4, &title));
}

} // namespace
