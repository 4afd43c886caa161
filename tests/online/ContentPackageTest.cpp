// Content packages and their task.ini: the interpreter's variables, its
// task kinds on a table of scripts (ini files read back with Python's
// configparser), and packages made with Python's zipfile, benign and
// hostile, installed into the program's content folder.
#include "ConfigTestFixture.h"
#include "ArrangementBuilder.h"
#include "RequesterFixture.h"
#include "TestSupport.h"

#include "core/HeadlessUiSink.h"
#include "core/MainFrameServices.h"
#include "editing/EditingInstall.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "model/ModelServices.h"
#include "projectfiles/ProjectFileServices.h"
#include "audio/SampleBase.h"
#include "core/ProgramVersion.h"
#include "editing/RecordTakes.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "listeners/ViewServices.h"
#include "online/ContentPackages.h"
#include "online/TaskIniParser.h"
#include "platform/registry/Registry.h"
#include "platform/user/FileDialogs.h"
#include "platform/user/Window.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// Each test starts from an installed program with the skin linked in, the skinned controls
// registered and TMPDIR pointing below the test's own folder. A sink stands where the user
// interface would be: it records questions and message boxes as events and hands back queued
// answers, so the tests can decline a package or read what was shown without a screen.
class ContentPackageTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        // An unpack's progress window takes its layout from the skin.
        fs::create_directories(m_dir.Path() / "prog/Bitmaps");
        // The parent folder has to be there first, because create_symlink makes no parents and
        // throws. The skin is linked rather than copied, so nothing may be written through this
        // path: it would land in the source tree.
        fs::create_symlink(SourceDir() + "/resources/skin/zqgui.4.0", m_dir.Path() / "prog/Bitmaps/zqgui.4.0");
        RegisterSkinnedControlClasses();
        // Scripts unpack into private folders of the temporary folder: one
        // of the test's own, so other tests' packages never show there.
        if (const char* kept = std::getenv("TMPDIR"))
            m_keptTemp = kept;
        // The folder must exist before TMPDIR names it: std::filesystem::temp_directory_path,
        // which a later test uses to list the private folders, fails on a path that is not a
        // directory.
        fs::create_directories(m_dir.Path() / "tmp");
        setenv("TMPDIR", (m_dir.Path() / "tmp").c_str(), 1);
    }
    void TearDown() override
    {
        // The environment belongs to the whole process and outlives the fixture. A variable that
        // was not set at the start is removed again rather than set to an empty text, which
        // programs may read differently.
        if (m_keptTemp)
            setenv("TMPDIR", m_keptTemp->c_str(), 1);
        else
            unsetenv("TMPDIR");
        InstalledProgramTest::TearDown();
    }
    // A zip of (name, text) entries made by Python.
    fs::path Package(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        // The same name gives the same path, and Python's 'w' mode truncates, so a second call
        // with that name replaces the archive. The preview test relies on this to put a new
        // picture behind an unchanged path.
        const fs::path path = m_dir.Path() / "packages" / name;
        fs::create_directories(path.parent_path());
        std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n";
        // With -c, sys.argv[1] is the archive, so entry i has its name at 2 + 2i and its text at 3
        // + 2i: entry 0 uses 2 and 3, entry 1 uses 4 and 5. Passing them as arguments keeps names
        // such as ../../victim/evil.txt and texts with newlines or backslashes free of Python
        // quoting. The loop that fills the command below must keep this order.
        for (size_t i = 0; i < entries.size(); ++i)
            script += "z.writestr(sys.argv[" + std::to_string(2 + 2 * i) + "], sys.argv[" + std::to_string(3 + 2 * i) +
                      "])\n";
        script += "z.close()\n";
        std::vector<std::string> command{PythonInterpreter(), "-c", script, path.string()};
        for (const auto& [entry, text] : entries) {
            command.push_back(entry);
            command.push_back(text);
        }
        // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile in a
        // function that returns a path.
        EXPECT_EQ(RunCommand(command).exitCode, 0);
        return path;
    }
    HeadlessUiSink sink;
    // Declared after the sink because it is built from it. Members are destroyed in reverse order,
    // so the scope ends while the sink still exists.
    UiSinkScope scope{sink};

private:
    // Empty means TMPDIR was not set at all, which differs from set to an empty text.
    std::optional<std::string> m_keptTemp;
};

// The text ends by opening the section [p], so the first lines of the argument are keys of the
// product itself (count, task1, or a version range and id), until the argument opens a section of
// its own. A caller therefore begins with keys, not with a section header.
std::string TitleScript(const std::string& tasks) { return "[start]\ncount=1\nitem1=p\n[p]\n" + tasks; }

} // namespace

TEST_F(ContentPackageTest, AgreedPackageUnpacksItsTitlesIntoTheContentFolder)
{
    const fs::path package = Package("Titoli.MTP",
                                     {{"task.ini", TitleScript("count=1\ntask1=t1\n[t1]\ntask=Deflate\n"
                                                               "source=Titoli/*\ntarget=#installdir#\\\n")},
                                      {"Titoli/benvenuto.txt", "Benvenuto"}});
    EXPECT_EQ(InstallContentPackage(package.c_str(), nullptr), 1);
    EXPECT_EQ(ReadFileText(fs::path(m_content) / "Titoli/benvenuto.txt"), "Benvenuto");
    // Installing asks exactly one question, and its text lists the tasks by section name and kind,
    // so the user sees "t1: Deflate" before anything is unpacked. ASSERT guards the index in the
    // next line.
    ASSERT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
    EXPECT_NE(sink.Events(UiEventKind::TwoButtons)[0].text.find("t1: Deflate"), std::string::npos);
}

namespace {

struct VariableCase {
    const char* text;
    std::string expected; // "@" stands for the content folder without its separator
};

std::string ContentFolderOf(const std::string& content)
{
    // #installdir# expands without a trailing separator while m_content carries one, so
    // expectations are built from the stripped form. The size test leaves a lone "/" standing:
    // "/a/b//" becomes "/a/b", but "/" stays "/".
    std::string folder = content;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

TEST_F(ContentPackageTest, VariablesExpandToFoldersControlCharactersAndBytes)
{
    const std::string content = ContentFolderOf(m_content);
    // Two hexadecimal digits of either case give that byte, so 0d and 0D are both a carriage
    // return, while 0g and abc are no known names and vanish. The letters n and T give newline and
    // tab. A sign that is never closed swallows the rest, so "a#open" leaves "a", and the empty
    // name in "##x" leaves "x". A backslash outside the signs is kept as it is.
    const VariableCase cases[] = {
        {"#*installdir#\\x", content + "\\x"},
        {"#installdir#", content},
        {"#0d#|#0D#|#0g#|#abc#|#n#|#T#", "\r|\r|||\n|\t"},
        {"a#open", "a"},
        {"##x", "x"},
        {"#windir#|#winsysdir#", "|"},
        {"#ssb_UnknownField#", ""},
    };
    for (const VariableCase& c : cases) {
        CTaskIniParser parser;
        EXPECT_EQ(parser.ExpandVariables(c.text), c.expected) << c.text;
    }
    CTaskIniParser parser;
    // The backslash inside the signs asks for a closing separator. The two checks together demand
    // exactly one: the last character is a slash and the one before it is not.
    const std::string temp = parser.ExpandVariables("#\\tempdir#");
    EXPECT_EQ(temp.back(), '/');
    EXPECT_NE(temp.substr(0, temp.size() - 1).back(), '/');
    // A numbered temporary file belongs to the parser: the same number gives the same path again,
    // another number another path, and the file is there as soon as the variable has been
    // expanded. Tasks can thus hand a file on to each other by number.
    const std::string first = parser.ExpandVariables("#tempfile1#");
    EXPECT_EQ(parser.ExpandVariables("#tempfile1#"), first);
    EXPECT_NE(parser.ExpandVariables("#TEMPFILE2#"), first);
    EXPECT_TRUE(fs::exists(first));
    // A variable the script defines is looked up before the built-in ones and matched with its
    // exact case. #installdir# therefore gives /mine, while #Installdir# misses the definition and
    // falls through to the built-in name, which ignores case.
    parser.DefineVariable("installdir", "/mine");
    EXPECT_EQ(parser.ExpandVariables("#installdir#|#Installdir#"), "/mine|" + content);
}

namespace {

struct ScriptCase {
    const char* name;
    std::string tasks;     // the product's section onwards
    // False means that at least one task failed or was refused, not that nothing was done: a task
    // after a failed one still runs and its change stays.
    bool overall;          // what Parse answers
    std::string iniChecks; // python lines on `ini` (configparser of target.ini); empty: none
};

} // namespace

// Each script runs on a fresh folder holding target.ini (item1, item2 and a
// counter of 4) and a file a.txt; Python reads the ini back.
TEST_F(ContentPackageTest, ScriptsRunTheirTasksInOrder)
{
    const std::string folder = m_content + "work";
    // The text ends in a newline, so another section header or key can follow it directly. It is
    // used as the tail of an IniModify section and must not be split from it.
    const std::string ini = "file=" + folder + "/target.ini\nsection=List\n";
    // The case that jumps back shows the bound on a script that never ends by itself. Task a adds
    // item3 on its first run, then the AskUser with existing=1 answers ok without asking and jumps
    // to a again. The last entry is item502, so a ran 500 times (items 3 to 502) before the run
    // was stopped, and Parse answers false.
    const ScriptCase cases[] = {
        {"add and delete",
         "count=2\ntask1=a\ntask2=b\n[a]\ntask=IniModify\nop=add\nkey=k\nvalue=v\n" + ini +
             "[b]\ntask=IniModify\nop=delete\nkey=item1\n" + ini,
         true, "assert ini['List']['k'] == 'v' and 'item1' not in ini['List']"},
        {"addlist after the present items",
         "count=1\ntask1=a\n[a]\ntask=IniModify\nop=addlist\nkey=item%ld\n"
         "counterIdx=1\nvalue=third\n" +
             ini,
         true, "assert ini['List']['item3'] == 'third'"},
        {"addlist with a counter",
         "count=1\ntask1=a\n[a]\ntask=IniModify\nop=addlist\nkey=item%d\ncounterIdx=1\n"
         "countername=count\nvalue=fifth\n" +
             ini,
         true, "assert ini['List']['item5'] == 'fifth' and ini['List']['count'] == '5'"},
        {"a format beyond one number is refused",
         "count=1\ntask1=a\n[a]\ntask=IniModify\nop=addlist\n"
         "key=%s%n%ld\nvalue=x\n" +
             ini,
         false, "assert len(ini['List']) == 3"},
        {"end stops the run",
         "count=3\ntask1=a\ntask2=end\ntask3=b\n[a]\ntask=Define\nname=x\nvalue=1\n"
         "[b]\ntask=IniModify\nop=add\nkey=late\nvalue=1\n" +
             ini,
         true, "assert 'late' not in ini['List']"},
        {"existing answers ok and jumps back",
         "count=3\ntask1=a\ntask2=ask\ntask3=end\n"
         "[a]\ntask=IniModify\nop=addlist\nkey=item%ld\ncounterIdx=1\nvalue=x\n" +
             ini + "[ask]\ntask=AskUser\nexisting=1\naction_ok=a\n",
         false, "assert 'item502' in ini['List'] and 'item503' not in ini['List']"},
        {"an unknown kind fails and the run goes on",
         "count=2\ntask1=a\ntask2=b\n[a]\ntask=Nothing\n"
         "[b]\ntask=IniModify\nop=add\nkey=k\nvalue=v\n" +
             ini,
         false, "assert ini['List']['k'] == 'v'"},
        {"a file outside the content folders is refused",
         "count=1\ntask1=a\n[a]\ntask=IniModify\nop=add\nkey=k\n"
         "value=v\nsection=S\nfile=" +
             Root("outside.ini") + "\n",
         false, ""},
        {"delete keeps packages, move numbers into a free folder",
         "count=3\ntask1=a\ntask2=b\ntask3=c\n[a]\ntask=Fileop\nop=delete\nfile=" + folder +
             "/pack.mtp\n"
             "[b]\ntask=Fileop\nop=mkdir\nfile=" +
             folder + "/moved\n[c]\ntask=Fileop\nop=move\noverride=2\nfile=" + folder + "/a.txt\ntargetfile=" + folder +
             "/moved\n",
         true,
         "d = os.path.dirname(sys.argv[1])\nassert open(d + '/moved001').read() == 'a'\n"
         "assert os.path.exists(d + '/pack.mtp')"},
        {"an unknown operation moves nothing",
         "count=1\ntask1=a\n[a]\ntask=Fileop\nop=shred\nfile=" + folder + "/a.txt\ntargetfile=" + folder + "/b.txt\n",
         false,
         "d = os.path.dirname(sys.argv[1])\nassert os.path.exists(d + '/a.txt')\n"
         "assert not os.path.exists(d + '/b.txt')"},
        {"Execute never runs", "count=1\ntask1=a\n[a]\ntask=Execute\nfile=touch " + folder + "/ran\n", false, ""},
        {"rmdir removes a folder, never a file",
         "count=3\ntask1=a\ntask2=b\ntask3=c\n[a]\ntask=Fileop\nop=mkdir\nfile=" + folder +
             "/empty\n[b]\ntask=Fileop\nop=rmdir\nfile=" + folder +
             "/empty\n[c]\ntask=Fileop\nop=rmdir\nfile=" + folder + "/a.txt\n",
         true,
         "d = os.path.dirname(sys.argv[1])\nassert not os.path.exists(d + '/empty')\n"
         "assert os.path.exists(d + '/a.txt')"},
    };
    for (const ScriptCase& c : cases) {
        // The tasks change and delete files, so no case may see what an earlier one left. The
        // folder is emptied here and the four files are written anew below.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // These numbers fix the expected results. Without a countername, addlist takes the first
        // unused number from counterIdx upwards, and item1 and item2 make that 3. With
        // countername=count the stored 4 is raised to 5, which names item5 and is written back. A
        // refused format leaves the three entries found here.
        WriteFileText(folder + "/target.ini", "[List]\nitem1=a\nitem2=b\ncount=4\n");
        WriteFileText(folder + "/a.txt", "a");
        // The delete task is aimed at this file and yet counts as done while the file stays, so
        // that case expects true. The rmdir aimed at a.txt behaves likewise: true, with the file
        // kept.
        WriteFileText(folder + "/pack.mtp", "p");
        WriteFileText(folder + "/task.ini", TitleScript(c.tasks));
        CTaskIniParser parser;
        parser.LoadTaskIni(folder + "/task.ini");
        EXPECT_EQ(parser.Parse(), c.overall) << c.name;
        if (!c.iniChecks.empty()) {
            // A reader independent of the program judges the file. optionxform = str keeps the
            // case of the keys, which configparser otherwise lowers. A failed assert makes Python
            // exit with a code other than 0, and its traceback lands in the output shown with the
            // failure.
            const CommandResult check = RunCommand(
                {PythonInterpreter(), "-c",
                 "import configparser, os, sys\nini = configparser.ConfigParser()\nini.optionxform = str\n"
                 "ini.read(sys.argv[1])\n" +
                     c.iniChecks + "\n",
                 folder + "/target.ini"});
            EXPECT_EQ(check.exitCode, 0) << c.name << ": " << check.output << ReadFileText(folder + "/target.ini");
        }
    }
    // This path lies outside the folder that is emptied between cases, so one look after the loop
    // covers the whole run.
    EXPECT_FALSE(fs::exists(Root("outside.ini")));
    EXPECT_FALSE(fs::exists(folder + "/ran"));
}

TEST_F(ContentPackageTest, VersionRangesAndProductIdsChooseTheProduct)
{
    const uint64_t program = (4ull << 48) | 1; // 4.0.0.1
    struct {
        const char* product;
        bool runs;
    } cases[] = {
        {"versionstart=4.0.0.1\nversionend=4.0.0.1\n", true},
        {"versionstart=4.0.0.2\n", false},
        {"versionend=4.0\n", false},
        {"versionend=4.1\n", true},
        {"id=/VIDEO/CIN\n", true},
        {"id=/audio\n", false},
    };
    for (const auto& c : cases) {
        CTaskIniParser parser;
        // The id of a product need not be complete or in the same case: /VIDEO/CIN fits
        // /video/cinavo/std, /audio does not. The identity is set before the script is loaded and
        // run.
        parser.SetProgramIdentity(program, "/video/cinavo/std");
        // An entry reads section|key|value. An empty section means the one named last, so
        // "|item1|p" belongs to start and "|name|x" to t. The order of the entries therefore
        // matters, and the lists in these tests close with an empty entry.
        parser.LoadFromString({"start|count|1", "|item1|p", std::string("p|count|1"), "|task1|t", "t|task|Define",
                               "|name|x", "|value|y", ""});
        // The product's own keys, added through the file form.
        const std::string file = Root("v.ini");
        // The lines under test stand ahead of count, which puts them into [p], the section
        // TitleScript has just opened. After [t] they would be keys of the task and choose
        // nothing.
        WriteFileText(file,
                      TitleScript(std::string(c.product) + "count=1\ntask1=t\n[t]\ntask=Define\nname=x\nvalue=y\n"));
        parser.LoadTaskIni(file);
        EXPECT_EQ(parser.Parse(), c.runs) << c.product;
    }
}

TEST_F(ContentPackageTest, RegistryChangesStayBelowTheProgramsOwnKey)
{
    const std::string own = "Software\\ORVEX\\" + GetProductName();
    const std::string folder = m_content + "reg";
    fs::create_directories(folder);
    // Task a names the current user's root in full and b names none, which means the same root.
    // The value name @ stands for the key's default value. Task c tries the same subkey under the
    // machine's root and d a key beside the program's own. Both are refused, while the changes of
    // a and b remain.
    WriteFileText(folder + "/task.ini",
                  TitleScript("count=4\ntask1=a\ntask2=b\ntask3=c\ntask4=d\n"
                              "[a]\ntask=RegModify\nop=adddword\nkeyname=HKEY_CURRENT_USER\\" +
                              own +
                              "\\Pack\n"
                              "valname=Count\nvalue=10\n"
                              "[b]\ntask=RegModify\nop=addstring\nkeyname=" +
                              own +
                              "\\Pack\nvaluname=x\nvalname=@\nvalue=hi\n"
                              "[c]\ntask=RegModify\nop=addstring\nkeyname=HKEY_LOCAL_MACHINE\\" +
                              own +
                              "\\Pack\n"
                              "valname=Bad\nvalue=x\n"
                              "[d]\ntask=RegModify\nop=addstring\nkeyname=Software\\Other\nvalname=Bad\nvalue=x\n"));
    CTaskIniParser parser;
    parser.LoadTaskIni(folder + "/task.ini");
    EXPECT_FALSE(parser.Parse()); // c and d refused
    // The program's key itself is never deleted.
    WriteFileText(folder + "/own.ini",
                  TitleScript("count=1\ntask1=a\n[a]\ntask=RegModify\nop=delete\nkeyname=" + own + "\n"));
    // This script runs after the first one, so the program's key exists with Pack below it.
    // Opening Pack afterwards shows that the refused delete took no subkeys along either.
    CTaskIniParser deleter;
    deleter.LoadTaskIni(folder + "/own.ini");
    EXPECT_FALSE(deleter.Parse());
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, (own + "\\Pack").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    // RegQueryValueEx reads size as the room in the buffer and overwrites it with the bytes
    // delivered, so it has to be set before each call.
    DWORD count = 0, size = sizeof count, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size), ERROR_SUCCESS);
    EXPECT_EQ(count, 16u); // read as hexadecimal
    char text[16] = {};
    // The call before left the length of the DWORD here. The room of the new buffer is set anew,
    // and a null value name then reads the default value, the one the script called @.
    size = sizeof text;
    EXPECT_EQ(RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "hi");
    RegCloseKey(key);
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY bad = nullptr;
        // Each root is paired with the key its refused task wanted: the program's subkey under the
        // machine's root, Software\Other under the user's. A refusal must not leave even an empty
        // key behind, so opening has to fail.
        EXPECT_NE(RegOpenKeyEx(root, root == HKEY_CURRENT_USER ? "Software\\Other" : (own + "\\Pack").c_str(), 0,
                               KEY_READ, &bad),
                  ERROR_SUCCESS);
    }
}

namespace {

// Every path below the folder with its bytes (an os.walk of Python).
std::string TreeOf(const fs::path& folder)
{
    // Folders and file names are sorted, so two equal trees give equal text whatever order the
    // file system lists them in. A line holds a file's path and hash, so a changed, new or removed
    // file shows. A folder without files prints nothing and goes unseen.
    return RunCommand({PythonInterpreter(), "-c",
                       "import os, sys, hashlib\nfor d, ds, fs in sorted(os.walk(sys.argv[1])):\n"
                       "    ds.sort()\n    for f in sorted(fs):\n        p = os.path.join(d, f)\n"
                       "        print(p, hashlib.sha256(open(p, 'rb').read()).hexdigest())\n",
                       folder.string()})
        .output;
}

} // namespace

TEST_F(ContentPackageTest, HostilePackagesWriteNothingOutsideTheContentFolders)
{
    const std::string outside = Root("victim");
    fs::create_directories(outside);
    WriteFileText(outside + "/keep.txt", "keep");
    const std::string before = TreeOf(m_dir.Path());
    // Each package tries another way out: an entry name that climbs with ../, a command, the
    // machine's registry root, a format with more than one number, a question that jumps to
    // itself, and targets named outside. The loop package also has to come to an end, since its
    // question answers ok unasked and returns to its own task; otherwise the install would never
    // return.
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> packages = {
        {"slip.MTP",
         {{"task.ini", TitleScript("count=1\ntask1=a\n[a]\ntask=Deflate\ntarget=#installdir#\\\n")},
          {"../../victim/evil.txt", "evil"}}},
        {"exec.MTP",
         {{"task.ini", TitleScript("count=1\ntask1=a\n[a]\ntask=Execute\nfile=touch " + outside + "/ran\n")}}},
        {"hklm.MTP",
         {{"task.ini", TitleScript("count=1\ntask1=a\n[a]\ntask=RegModify\nop=addstring\n"
                                   "keyname=HKEY_LOCAL_MACHINE\\Software\\Evil\nvalname=v\nvalue=x\n")}}},
        {"format.MTP",
         {{"task.ini", TitleScript("count=1\ntask1=a\n[a]\ntask=IniModify\nop=addlist\nkey=%s%s%n\n"
                                   "section=S\nvalue=x\nfile=#installdir#\\x.ini\n")}}},
        {"loop.MTP", {{"task.ini", TitleScript("count=1\ntask1=a\n[a]\ntask=AskUser\nexisting=1\naction_ok=a\n")}}},
        {"outside.MTP",
         {{"task.ini", TitleScript("count=3\ntask1=a\ntask2=b\ntask3=c\n[a]\ntask=Deflate\ntarget=" + outside +
                                   "\n[b]\ntask=Fileop\nop=copy\nfile=#mtpname#\n"
                                   "targetfile=" +
                                   outside +
                                   "/copy.mtp\n[c]\ntask=Fileop\nop=delete\n"
                                   "file=" +
                                   outside + "/keep.txt\n")},
          {"inside.txt", "x"}}},
    };
    for (const auto& [name, entries] : packages) {
        const fs::path package = Package(name, entries);
        // The tree is taken after the package is written, because the archive lies below the same
        // folder. TMPDIR lies there too, so a script file left behind in a private folder would
        // also change the text.
        const std::string tree = TreeOf(m_dir.Path());
        EXPECT_EQ(InstallContentPackage(package.c_str(), nullptr), 1) << name; // the script ran, refused
        EXPECT_EQ(TreeOf(m_dir.Path()), tree) << name;
    }
    // This shows that the listing reaches the folder outside the content folders. Without it, the
    // comparisons above could agree simply because they never looked there.
    EXPECT_NE(before.find("keep.txt"), std::string::npos);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Evil", 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(ContentPackageTest, DeclinedOrScriptlessPackagesInstallNothing)
{
    const fs::path package = Package("Titoli.MTP", {{"task.ini", TitleScript("count=1\ntask1=t1\n[t1]\ntask=Deflate\n"
                                                                             "source=T/*\ntarget=#installdir#\\\n")},
                                                    {"T/a.txt", "a"}});
    // Lists the private folders by name in the temporary folder, which SetUp made the test's own.
    // rfind with position 0 compares only at the start, so it is a test for the prefix.
    const auto privateFolders = [] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
            if (entry.path().filename().string().rfind("tev-package-", 0) == 0)
                names.insert(entry.path().string());
        return names;
    };
    const std::set<std::string> before = privateFolders();
    // A queued 0 is the answer to the next question, here the package's own, and declines it. The
    // install then answers 0, the same as for a package without task.ini and for a .zip below, so
    // the result alone does not tell these apart.
    sink.QueueAnswer(0);
    EXPECT_EQ(InstallContentPackage(package.c_str(), nullptr), 0);
    EXPECT_FALSE(fs::exists(fs::path(m_content) / "T"));
    EXPECT_EQ(InstallContentPackage(Package("none.MIS", {{"a.txt", "a"}}).c_str(), nullptr), 0);
    EXPECT_EQ(InstallContentPackage(Package("plain.zip", {{"task.ini", "x"}}).c_str(), nullptr), 0);
    // The private folders the scripts were unpacked into are gone.
    EXPECT_EQ(privateFolders(), before);
}

// File > "Importa backup file multimediali": a chosen file that is missing,
// of another kind or a damaged archive is said so with its path; a package
// whose tasks the user declines adds no message.
TEST_F(ContentPackageTest, ABackupThatCannotBeImportedIsSaidSo)
{
    const fs::path folder = m_dir.Path() / "packages";
    fs::create_directories(folder);
    tev::test::WriteFileText(folder / "rotto.mtp", "no zip archive");
    tev::test::WriteFileText(folder / "note.txt", "text");
    // The callback takes the place of the file dialog: it fills in the path and returns true, as
    // if the user had confirmed. The path is captured by value because the callback is kept and
    // called after this function has returned. It stays in force until another is set, hence the
    // empty one set after the last import.
    const auto choose = [](const fs::path& chosen) {
        SetFileDialogAnswer([chosen](FileDialogRequest&, std::vector<std::string>* paths) {
            paths->push_back(chosen.string());
            return true;
        });
    };
    for (const fs::path& chosen : {folder / "manca.mtp", folder / "note.txt", folder / "rotto.mtp"}) {
        SCOPED_TRACE(chosen.string());
        choose(chosen);
        // The sink keeps its events over the whole test, so the count before the import is needed
        // to see that exactly one box was added. The ASSERT below also makes sure there is a last
        // box to read.
        const size_t shown = sink.Events(UiEventKind::Box).size();
        ImportMediaBackup();
        const auto boxes = sink.Events(UiEventKind::Box);
        ASSERT_EQ(boxes.size(), shown + 1);
        EXPECT_NE(boxes.back().text.find("Impossibile importare il backup\n" + chosen.string() + "\n"),
                  std::string::npos)
            << boxes.back().text;
    }
    choose(Package("Titoli.MTP", {{"task.ini", TitleScript("count=1\ntask1=t1\n[t1]\ntask=Deflate\n"
                                                           "source=T/*\ntarget=#installdir#\\\n")},
                                  {"T/a.txt", "a"}}));
    const size_t shown = sink.Events(UiEventKind::Box).size();
    sink.QueueAnswer(0); // "Annulla"
    ImportMediaBackup();
    SetFileDialogAnswer({});
    // One question in the whole test: the three files that could not be imported were turned away
    // before any question was asked.
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u) << "the package's question";
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), shown);
    EXPECT_FALSE(fs::exists(fs::path(m_content) / "T"));
}

TEST_F(ContentPackageTest, PackageNamesAndThePreviewPicture)
{
    EXPECT_EQ(IsContentPackageFile("backup.mtp"), 1);
    EXPECT_EQ(IsContentPackageFile("BACKUP.MTP"), 1);
    EXPECT_EQ(IsContentPackageFile("x.MIS"), 1);
    EXPECT_EQ(IsContentPackageFile("x.zip"), 0);
    EXPECT_EQ(IsContentPackageFile("noextension"), 0);
    EXPECT_EQ(IsContentPackageOrZip("x.zip"), 1);
    // The picture goes into a fresh file of the program's own cache folder,
    // named by the program, each time: a later package of the same name
    // shows its own picture, and the folder is closed to others.
    const fs::path previews = fs::path(std::getenv("XDG_CACHE_HOME")) / "tev4/package-previews";
    // Removing the parent as well makes the first extraction create both levels, so the check that
    // the folder is made closed does not pass on an older folder.
    fs::remove_all(previews.parent_path());
    // Closed means that exactly the owner's three rights are set, mode 0700. The mask leaves out
    // special bits such as setgid, which a folder can inherit.
    const auto closed = [&] { return (fs::status(previews).permissions() & fs::perms::all) == fs::perms::owner_all; };
    // The stale text is there to be removed: a failed extraction must empty the path it was given,
    // so a caller cannot go on showing the previous picture.
    std::string first, second, none = "stale";
    const fs::path package = Package("Preview.MTP", {{"Preview.JPG", "first"}});
    ASSERT_TRUE(ExtractPackagePreview(&first, package.string()));
    EXPECT_EQ(fs::path(first).parent_path(), previews);
    EXPECT_EQ(fs::path(first).filename().string().find("Preview"), std::string::npos);
    EXPECT_EQ(ReadFileText(first), "first");
    EXPECT_TRUE(closed()) << "made closed";
    // The folder is opened to others on purpose. The second extraction finds it existing and must
    // close it again, not only set the rights when it creates it.
    fs::permissions(previews, fs::perms(0755));
    Package("Preview.MTP", {{"Preview.JPG", "second"}});
    ASSERT_TRUE(ExtractPackagePreview(&second, package.string()));
    EXPECT_NE(second, first);
    EXPECT_EQ(ReadFileText(second), "second");
    EXPECT_EQ(ReadFileText(first), "first");
    EXPECT_TRUE(closed()) << "closed again";
    // No picture of the title, a plain archive, and a picture larger than
    // any preview (8 MiB and a byte, deflated to a few kilobytes).
    const auto filesKept = [&] { return std::distance(fs::directory_iterator(previews), fs::directory_iterator()); };
    // The picture has to carry the name of the package: Preview.JPG belongs to Preview.MTP, and
    // inside Other.MIS it is not found.
    EXPECT_FALSE(ExtractPackagePreview(&none, Package("Other.MIS", {{"Preview.JPG", "x"}}).string()));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(ExtractPackagePreview(&none, Package("Preview.zip", {{"Preview.JPG", "x"}}).string()));
    const fs::path large = m_dir.Path() / "packages/Large.MTP";
    // The entry unpacks to (8 << 20) + 1 = 8388609 bytes, one more than the limit, while the
    // archive is tiny. The limit must therefore hold for the unpacked size. Package is not used,
    // since it stores entries uncompressed and passes their text on the command line.
    ASSERT_EQ(RunCommand({PythonInterpreter(), "-c",
                          "import sys, zipfile\n"
                          "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "    z.writestr('Large.JPG', b'x' * ((8 << 20) + 1))\n",
                          large.string()})
                  .exitCode,
              0);
    EXPECT_FALSE(ExtractPackagePreview(&none, large.string()));
    // The two files are the first and second picture. None of the three failed extractions may
    // leave a file, not even a partly written one.
    EXPECT_EQ(filesKept(), 2);
}

TEST_F(ContentPackageTest, FolderSettingsChangeOnlyToContentFoldersAndNeverNamePrograms)
{
    const std::string styles = m_content + "Stili";
    fs::create_directories(styles);
    const std::string folder = m_content + "ssb";
    fs::create_directories(folder);
    // A known value is put in first, so the later comparison shows that the refused task left the
    // setting alone.
    std::strcpy(SaveSampleBase.PhotoEditorPath, "/usr/bin/editor");
    // Only task a is allowed: an existing folder among the content folders. Task b would set a
    // program's path, refused even though its value lies inside the content folders, and c names a
    // folder outside. Parse answers false for the two refusals, yet the change of a stays.
    WriteFileText(
        folder + "/task.ini",
        TitleScript("count=3\ntask1=a\ntask2=b\ntask3=c\n[a]\ntask=SsbModify\nfield=SSB_StyleDirectory\nvalue=" +
                    styles + "\n[b]\ntask=SsbModify\nfield=ssb_FileNameForExternBitmapEditor\nvalue=" + styles +
                    "/x\n[c]\ntask=SsbModify\nfield=ssb_TitleDirectory\nvalue=" + Root("outside") + "\n"));
    CTaskIniParser parser;
    parser.LoadTaskIni(folder + "/task.ini");
    EXPECT_FALSE(parser.Parse());
    EXPECT_EQ(std::string(SaveSampleBase.StyleDirectory), fs::path(styles).lexically_normal().string());
    EXPECT_STREQ(SaveSampleBase.PhotoEditorPath, "/usr/bin/editor");
    EXPECT_NE(std::string(SaveSampleBase.TitleDirectory), Root("outside"));
    // The variable reads the live setting, not a value the parser kept from the script.
    EXPECT_EQ(parser.ExpandVariables("#ssb_StyleDirectory#"), std::string(SaveSampleBase.StyleDirectory));
}

namespace {

struct SettingCase {
    const char* variable;
    std::string value;    // what the script sets; "@" stands for the content folder
    bool taken;           // SsbModify answers true
    std::string expanded; // the variable afterwards; "@" as above
};

// Takes the text by value so it can be changed in place. Only the first @ is replaced, and a text
// without one comes back unchanged, which is what the plain file names need.
std::string WithContent(std::string text, const std::string& content)
{
    if (const size_t at = text.find('@'); at != std::string::npos)
        text.replace(at, 1, content);
    return text;
}

} // namespace

// Folders and the mix file lie inside the content folders; the record and
// output names are plain file names; each expands to what was set.
TEST_F(ContentPackageTest, EverySettingOfTheRecordFolderAndNameKindsCanBeSetAndExpanded)
{
    // The mix file's setting lives in the engine's structure, and this fixture starts no engine,
    // so a zeroed one on the stack serves. The global pointer must be put back before the function
    // ends, or it would point to a dead local. Only EXPECT checks are used in between, so a failed
    // one does not skip that.
    SampleBaseInfo engine{};
    SampleBaseInfo* const kept = SampleBase;
    SampleBase = &engine;
    // A copy, although the function hands out a reference to the live settings. The record names
    // the cases set are undone from it at the end.
    const RecordTakeSettings keptNames = GetRecordTakeSettings();
    const std::string content = ContentFolderOf(m_content);
    fs::create_directories(content + "/Sint");
    // The order of the rows counts: a refused row expects the value an earlier row set, such as
    // @/Rec after /tmp/elsewhere was turned down. Folders are stored normalized, so
    // @/Sessioni/../Sessione reads back as @/Sessione. In the plain names both slash and backslash
    // count as separators, and ".." alone is refused too.
    const SettingCase cases[] = {
        {"ssb_MediaAndMovieDirectory", "@/Film", true, "@/Film"},
        {"ssb_RecordDirectory", "@/Rec", true, "@/Rec"},
        {"ssb_SessionDirectory", "@/Sessioni/../Sessione", true, "@/Sessione"},
        {"ssb_OutputDirectoryName", "@/Uscita", true, "@/Uscita"},
        {"ssb_SynthDirectory", "@/Sint", true, "@/Sint"},
        {"ssb_MixToFilePath", "@/mix.wav", true, "@/mix.wav"},
        {"ssb_PPIRecordName", "Presa.HDP", true, "Presa.HDP"},
        {"ssb_VPIRecordName", "Serata.VIP", true, "Serata.VIP"},
        {"ssb_OutputProjektName", "Finale", true, "Finale"},
        // refused: outside the content folders, or a name that leaves its folder
        {"ssb_RecordDirectory", "/tmp/elsewhere", false, "@/Rec"},
        {"ssb_MixToFilePath", "relative.wav", false, "@/mix.wav"},
        {"ssb_PPIRecordName", "../Presa.HDP", false, "Presa.HDP"},
        {"ssb_VPIRecordName", "sub/Serata.VIP", false, "Serata.VIP"},
        {"ssb_OutputProjektName", "..", false, "Finale"},
        {"ssb_OutputProjektName", "a\\b", false, "Finale"},
        {"ssb_ProjektName", "Altro", false, ""},
    };
    for (const SettingCase& c : cases) {
        CTaskIniParser parser;
        parser.LoadFromString({"start|count|1", "|item1|p", "p|count|1", "|task1|a", "a|task|SsbModify",
                               std::string("|field|") + c.variable, "|value|" + WithContent(c.value, content), ""});
        EXPECT_EQ(parser.Parse(), c.taken) << c.variable << " " << c.value;
        // Each row has a parser of its own, so a value seen after a refusal cannot come from the
        // parser: it is read from the settings themselves.
        EXPECT_EQ(parser.ExpandVariables(std::string("#") + c.variable + "#"), WithContent(c.expanded, content))
            << c.variable << " " << c.value;
    }
    EXPECT_STREQ(SaveSampleBase.SynthDirectory, (content + "/Sint").c_str());
    EXPECT_STREQ(engine.ssb_MixToFilePath, (content + "/mix.wav").c_str());
    EXPECT_STREQ(GetRecordTakeSettings().ppiRecordName, "Presa.HDP");
    SampleBase = nullptr;
    CTaskIniParser parser;
    EXPECT_EQ(parser.ExpandVariables("#ssb_MixToFilePath#"), "") << "without the audio engine there is no mix file";
    SampleBase = kept;
    GetRecordTakeSettings() = keptNames;
}

// createdirs 0 unpacks every file straight into the target folder.
TEST_F(ContentPackageTest, DeflateKeepsTheArchivesFoldersUnlessToldNot)
{
    const fs::path package = Package("flat.zip", {{"a/one.txt", "1"}, {"b/c/two.txt", "2"}});
    // The value becomes part of the folder's name, so the second run unpacks into a folder of its
    // own and does not find the files of the first.
    for (const std::string createdirs : {"1", "0"}) {
        const std::string folder = m_content + "unpacked" + createdirs;
        CTaskIniParser parser;
        // A script loaded from strings comes with no package, so zipfile has to name the archive.
        parser.LoadFromString({"start|count|1", "|item1|p", "p|count|1", "|task1|t", "t|task|Deflate",
                               "|zipfile|" + package.string(), "|target|" + folder, "|createdirs|" + createdirs, ""});
        EXPECT_TRUE(parser.Parse()) << createdirs;
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.insert(fs::relative(entry.path(), folder).string());
        // With 0 the folders a and b/c fall away and only the last part of each name is left. The
        // two entries have different file names, so they do not meet in the shared folder.
        EXPECT_EQ(files, (createdirs == "1" ? std::set<std::string>{"a/one.txt", "b/c/two.txt"}
                                            : std::set<std::string>{"one.txt", "two.txt"}));
    }
}

namespace {

// Notes at each unpacked entry whether the progress window is on the screen.
class WatchedTaskUnzip : public CTaskIniInfoZip {
public:
    using CTaskIniInfoZip::CTaskIniInfoZip;
    // One note per unpacked entry, in the order of unpacking, so its length also tells how many
    // entries were reported.
    std::vector<bool> shown;

protected:
    void OnEntryUnpacked(const std::string& name, bool error) override
    {
        // The base class does its part first, so the window is looked for after the entry has been
        // reported there. FindWindow goes by the exact title and gives null when there is no such
        // window, which is why the handle is tested before its visibility.
        CTaskIniInfoZip::OnEntryUnpacked(name, error);
        const HWND progress = FindWindow(nullptr, "I file verranno aperti...");
        shown.push_back(progress && IsWindowVisible(progress));
    }
};

} // namespace

TEST_F(ContentPackageTest, UnpackingShowsItsProgressWhenAskedAndClosesIt)
{
    const fs::path package = Package("two.zip", {{"one.txt", "1"}, {"two.txt", "2"}});
    for (const bool showProgress : {true, false}) {
        {
            // The inner block destroys the unzip object before the window is looked for again: the
            // check behind it demands that no progress window outlives the unpacking, whether it
            // was asked for or not.
            WatchedTaskUnzip unzip(showProgress);
            ASSERT_TRUE(unzip.LoadUnzipDll());
            EXPECT_EQ(unzip.Unzip(package.c_str(), (m_content + "progress").c_str()), 1);
            // The archive has two entries, so two notes are expected, both true or both false. A
            // missing or additional report fails here as well.
            EXPECT_EQ(unzip.shown, std::vector<bool>(2, showProgress));
            unzip.UnloadUnzipDll();
        }
        EXPECT_EQ(FindWindow(nullptr, "I file verranno aperti..."), nullptr);
    }
}

// The question's first button answers ok and jumps to action_ok, the second
// cancel; a question with only a cancel button always answers cancel.
TEST_F(ContentPackageTest, AskUserJumpsToTheTaskOfTheButtonPressed)
{
    tev::test::ScriptedAnswers script;
    // The setter returns the answers used until now. They are put back at the end, because the
    // script is a local object and the pointer to it must not outlive the test.
    IRequesterAnswers* before = SetRequesterAnswers(&script);
    struct Case {
        bool twoButtons;
        int press;
        const char* answer;
    };
    // Button 1 means different things: with two buttons it is ok, but when only the cancel button
    // is shown it is cancel.
    for (const Case c : {Case{true, 1, "ok"}, Case{true, 2, "cancel"}, Case{false, 1, "cancel"}}) {
        script.seen.clear();
        script.Queue({tev::test::Press(c.press)});
        CTaskIniParser parser;
        // Pressing ok jumps to task4 and passes over tasks 2 and 3, so answer becomes ok. Cancel
        // jumps to task2, which sets cancel, and task3, the end, stops the run before task4 could
        // overwrite it. The entry "unused" keeps the list at its length while leaving out name_ok,
        // which takes the ok button away.
        parser.LoadFromString({"start|count|1",
                               "|item1|p",
                               "p|count|4",
                               "|task1|ask",
                               "|task2|cancelled",
                               "|task3|end",
                               "|task4|okay",
                               "ask|task|AskUser",
                               "|question|Installare gli stili?",
                               c.twoButtons ? "|name_ok|Installa" : "|unused|",
                               "|name_cancel|Annulla",
                               "|action_ok|okay",
                               "|action_cancel|cancelled",
                               "cancelled|task|Define",
                               "|name|answer",
                               "|value|cancel",
                               "okay|task|Define",
                               "|name|answer",
                               "|value|ok",
                               ""});
        EXPECT_TRUE(parser.Parse());
        EXPECT_EQ(parser.ExpandVariables("#answer#"), c.answer) << c.twoButtons << c.press;
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].message, "Installare gli stili?");
        // Without name_ok the cancel caption moves to the first place and the second stays empty.
        EXPECT_EQ(script.seen[0].captions[0], c.twoButtons ? "Installa" : "Annulla");
        EXPECT_EQ(script.seen[0].captions[1], c.twoButtons ? "Annulla" : "");
    }
    SetRequesterAnswers(before);
}

// Styles a package unpacks into the program's folders go to the user's
// style and image-effects folders instead.
TEST_F(ContentPackageTest, DeflateMovesStylesIntoTheUsersFolders)
{
    SaveSampleBaseInfo& settings = SaveSampleBase;
    // Copied into strings because the character arrays themselves are overwritten two lines below.
    // They are settings of the whole program and are written back at the end.
    const std::string keptStyles = settings.StyleDirectory, keptEffects = settings.IFXDirectory;
    const std::string styles = Root("user/styles/"), effects = Root("user/effects/");
    std::strcpy(settings.StyleDirectory, styles.c_str());
    std::strcpy(settings.IFXDirectory, effects.c_str());
    const fs::path package = Package("styles.zip", {{"Styles/pop.sty", "pop"}, {"other.txt", "o"}});
    struct Case {
        const char* target;
        const char* source;
        fs::path expected;
    };
    for (const Case& c : {Case{"#installdir#", "Styles/*", fs::path(effects) / "Styles/pop.sty"},
                          Case{"#installdir#\\Styles\\Pop", "*.*", fs::path(styles) / "Pop/Styles/pop.sty"},
                          Case{"#installdir#", "*.*", fs::path(m_content) / "Styles/pop.sty"}}) {
        fs::remove_all(Root("user"));
        fs::create_directories(styles);
        fs::create_directories(effects);
        CTaskIniParser parser;
        parser.LoadFromString({"start|count|1", "|item1|p", "p|count|1", "|task1|t", "t|task|Deflate",
                               "|zipfile|" + package.string(), std::string("|target|") + c.target,
                               std::string("|source|") + c.source, ""});
        EXPECT_TRUE(parser.Parse()) << c.target << " " << c.source;
        EXPECT_EQ(ReadFileText(c.expected), "pop") << c.target << " " << c.source;
    }
    std::strcpy(settings.StyleDirectory, keptStyles.c_str());
    std::strcpy(settings.IFXDirectory, keptEffects.c_str());
}

namespace {

// A main window that notes the commands it is sent.
class CommandNotingWindow : public CWnd {
public:
    std::vector<WPARAM> commands;
    // Notes the command and still passes the message on, so the window behaves as usual. The whole
    // wParam is kept, which equals the command's number when its high word is 0.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

// Only the catalogue's commands reach the main window; a project a script
// opens is the one its last numbered move made.
TEST_F(ContentPackageTest, CommandsAndProjectsAScriptMayOpen)
{
    CWinApp app("tev4");
    CommandNotingWindow main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    app.m_pMainWnd = &main;
    // Static because the callback below captures nothing and can reach it only this way. Statics
    // survive a repeated run of the test in the same process, hence the clearing right after.
    static std::vector<std::string> opened;
    opened.clear();
    // Returning a project that is not null reports success to the script. The object is static
    // because the pointer is used after the callback has returned.
    GetViewServices().OpenProjectInteractive = [](const char* path) -> ProjektInfo* {
        opened.push_back(path);
        static ProjektInfo project{};
        return &project;
    };
    // The target folder exists before the script runs. The move with override=2 therefore may not
    // use that name and takes the next free one, Gita001.
    const std::string folder = m_content + "Gita";
    fs::create_directories(folder);
    fs::create_directories(Root("incoming/Gita"));
    WriteFileText(Root("incoming/Gita/gita.dvp"), "p");
    CTaskIniParser parser;
    // The folder the move starts from is not among the default content folders, so it is added to
    // a copy of that list. Without it the move's source would be refused.
    std::vector<std::string> roots = DefaultContentRoots();
    roots.push_back(Root("incoming"));
    parser.SetAllowedRoots(roots);
    // Task a's command is sent and b's is refused. Task c moves the folder to Gita001. Task d
    // still names Gita\gita.dvp, because a script cannot know the number, and is led to
    // Gita001/gita.dvp. Task e names a file outside the allowed folders and f the command 0, both
    // refused. Each refusal lets the next task run.
    parser.LoadFromString({"start|count|1",
                           "|item1|p",
                           "p|count|6",
                           "|task1|a",
                           "|task2|b",
                           "|task3|c",
                           "|task4|d",
                           "|task5|e",
                           "|task6|f",
                           "a|task|Cmdid",
                           "|cmdid|34408",
                           "b|task|Cmdid",
                           "|cmdid|57665",
                           "c|task|Fileop",
                           "|op|move",
                           "|override|2",
                           "|file|" + Root("incoming/Gita"),
                           "|targetfile|" + folder,
                           "d|task|OpenProject",
                           "|file|" + folder + "\\gita.dvp",
                           "e|task|OpenProject",
                           "|file|" + Root("elsewhere.dvp"),
                           "f|task|Cmdid",
                           "|cmdid|0",
                           ""});
    EXPECT_FALSE(parser.Parse()); // the refused command, the refused project and command 0
    EXPECT_EQ(main.commands, std::vector<WPARAM>{34408});
    EXPECT_EQ(parser.LastMoveTarget(), folder + "001");
    EXPECT_EQ(opened, std::vector<std::string>{folder + "001/gita.dvp"});
    EXPECT_TRUE(parser.ProjectOpened());
    GetViewServices().OpenProjectInteractive = nullptr;
    // The application lets go of the window before it is destroyed, so it never holds a pointer to
    // a window that is gone.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

namespace {

// A package's script with a running program: the model, the audio engine,
// media import and the editing services.
class DropFileTest : public ContentPackageTest {
protected:
    void SetUp() override
    {
        ContentPackageTest::SetUp();
        InstallModelServices();
        InstallAudioEngineLinks();
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // engine that did not start.
        ASSERT_EQ(InitAudioEngine(), 1);
        ASSERT_NE(CreateImportController(), nullptr);
        InstallImportServices();
        InstallProjectFileServices();
        InstallEditingServices();
        // Written only after the engine is up, since SampleBase is its structure. The path ends in
        // a slash, and snprintf cuts it at the field's size instead of writing past it.
        std::snprintf(SampleBase->ssb_HDDirectory, MODEL_NAME_LEN, "%s/", Root("work").c_str());
        fs::create_directories(Root("work"));
    }
    void TearDown() override
    {
        // The callbacks lead to a test's own project and status list, so they are taken away
        // before the projects are deleted and the services removed.
        GetMainFrameServices().GetCurrentProject = nullptr;
        GetMainFrameServices().SetStatusText = nullptr;
        RemoveEditingServices();
        // The projects hang in lists inside the engine's structure and must go before
        // ExitAudioEngine. The loop asks for the first entry again each time, because the one just
        // held is deleted; it ends only since DeleteProjekt also takes the project out of its
        // list.
        for (ListHeader* list : {&SampleBase->sb_PLProjektList, &SampleBase->sb_ProjektList})
            while (ProjektInfo* p = FirstEntry<ProjektInfo>(list))
                DeleteProjekt(p);
        DestroyImportController();
        ExitAudioEngine();
        RemoveAudioEngineLinks();
        RemoveProjectFileServices();
        RemoveImportServices();
        RemoveModelServices();
        ContentPackageTest::TearDown();
    }
};

// Counts the objects of all tracks together, so the test need not know on which track a dropped
// file lands.
size_t ObjectCount(ProjektInfo* vip)
{
    size_t count = 0;
    for (SampleInfo* track = FirstEntry<SampleInfo>(&vip->pi_SampleInfoList); track;
         track = NextEntry<SampleInfo>(track))
        for (PlayListEntry* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); o;
             o = NextEntry<PlayListEntry>(o))
            ++count;
    return count;
}

} // namespace

// A dropped file lands in the running arrangement unless the script leaves
// the choice to dodropfile and that is off; files outside the content
// folders are never dropped.
TEST_F(DropFileTest, ADownloadedFileIsDroppedIntoTheRunningArrangementAsTheOptionSays)
{
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    // Both are static so that the callbacks, which capture nothing, can reach them. They are set
    // afresh here, as a repeated run would find the old values.
    static ProjektInfo* current = nullptr;
    static std::vector<std::string> status;
    current = b.vip;
    status.clear();
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    GetMainFrameServices().SetStatusText = [](const char* text) { status.emplace_back(text); };
    const std::string wav = m_content + "Musica/brano.wav";
    const std::string outside = Root("elsewhere/brano.wav");
    // The two files have the same name and the same sound. Only the folder differs, so a refusal
    // can come from nothing else.
    for (const std::string& path : {wav, outside}) {
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_EQ(RunCommand({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", "0.2", "sine", "440"})
                      .exitCode,
                  0);
    }
    // The flag dropped is also what Parse is expected to answer: a file left out because
    // dodropfile is off makes the run false just like a refused one. A literal option of 0 still
    // drops the file; only the choice left to an empty dodropfile prevents it.
    const struct {
        const char* what;
        std::string option; // the section's option line; empty: none
        const char* dodropfile;
        std::string file;
        bool dropped;
    } cases[] = {
        {"no option", "", "", wav, true},
        {"left to dodropfile, on", "|option|#dodropfile#", "1", wav, true},
        {"left to dodropfile, off", "|option|#dodropfile#", "", wav, false},
        {"any other option", "|option|0", "", wav, true},
        {"outside the content folders", "", "1", outside, false},
    };
    // The arrangement is shared by all cases and keeps its objects, so the expected count runs on:
    // 1, 2, 2, 3, 3.
    size_t objects = 0;
    for (const auto& c : cases) {
        status.clear();
        CTaskIniParser parser;
        parser.DefineVariable("dodropfile", c.dodropfile);
        std::vector<std::string> entries{"start|count|1", "|item1|p",        "p|count|1",
                                         "|task1|a",      "a|task|DropFile", "|file|" + c.file};
        // The option has no section of its own and so belongs to a, the section named last. It has
        // to be added before the closing empty entry.
        if (!c.option.empty())
            entries.push_back(c.option);
        entries.emplace_back("");
        parser.LoadFromString(entries);
        EXPECT_EQ(parser.Parse(), c.dropped) << c.what;
        objects += c.dropped ? 1 : 0;
        EXPECT_EQ(ObjectCount(b.vip), objects) << c.what;
        // A drop first shows the message and then clears the line with an empty text, so nothing
        // stays behind. A file that is not dropped leaves the status line untouched.
        const std::vector<std::string> shown{"Importazione nell'arrangiamento dei file scaricati in corso...", ""};
        EXPECT_EQ(status, c.dropped ? shown : std::vector<std::string>()) << c.what;
    }
}
