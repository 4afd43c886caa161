// Work folders, path and name helpers, sorted string arrays and the names
// of hard-disk copies of media.
#include "KeptWorkFolders.h"
#include "RequesterFixture.h"
#include "TestSupport.h"
#include "core/ServiceCall.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/WinApp.h"
#include "platform/mmio/FileSystem.h"
#include "platform/win32/Errors.h"
#include "shell/CompactPath.h"
#include "shell/MediaCopyNames.h"
#include "shell/PathHelpers.h"
#include "shell/ProgramIni.h"
#include "shell/SaveSampleBase.h"
#include "shell/SortableStringArray.h"
#include "shell/WorkFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// Tests the folder settings, the file name helpers, path shortening, the sortable string array and
// the questions asked when media is copied to hard disk. Much of this works on global state: the
// settings record SaveSampleBase, the remembered project folder, the drive map and the question
// hooks. A test that changes the drive map or the hooks clears them again at its end or in
// TearDown. Files are created in temporary folders, and the saved program ini is read back through
// a python script rather than through the code under test.
std::vector<std::string> Items(const CStringArray& array)
{
    std::vector<std::string> items;
    for (const CString& s : array)
        items.emplace_back(s.GetString());
    return items;
}

} // namespace

TEST(WorkFolders, BufferFormChecksKindAndSize)
{
    const KeptWorkFolders kept;
    std::strcpy(SaveSampleBase.ExportDirectory, "/data/export/");
    char buffer[32];
    // The filler shows which calls touch the buffer: a first byte of 0 means cleared, an x means
    // left alone.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetPathSetting(8, nullptr, buffer, sizeof buffer, 0), E_INVALIDARG);
    EXPECT_EQ(buffer[0], 0) << "cleared before the kind is checked";
    EXPECT_EQ(GetPathSetting(kWorkFolderExport, nullptr, nullptr, 10, 0), E_INVALIDARG);
    EXPECT_EQ(GetPathSetting(kWorkFolderExport, nullptr, buffer, -1, 0), E_INVALIDARG);
    // "/data/export/" has 13 characters and needs 14 bytes with its terminating zero, so 13 is
    // refused and 14 is enough.
    EXPECT_EQ(GetPathSetting(kWorkFolderExport, nullptr, buffer, 13, 0), E_INVALIDARG) << "one byte short";
    EXPECT_EQ(buffer[0], 0);
    std::memset(buffer, 'x', sizeof buffer);
    // With kPathKeepBuffer a failing call leaves the old content in place instead of clearing it.
    EXPECT_EQ(GetPathSetting(kWorkFolderExport, nullptr, buffer, 13, kPathKeepBuffer), E_INVALIDARG);
    EXPECT_EQ(buffer[0], 'x');
    ASSERT_EQ(GetPathSetting(kWorkFolderExport, nullptr, buffer, 14, 0), S_OK);
    EXPECT_STREQ(buffer, "/data/export/");
    // Only the first character is compared: the path must be absolute, wherever the temporary
    // folder lies.
    EXPECT_EQ(GetTempReplayPath("_1.wav").substr(0, 1), "/");
}

TEST(WorkFolders, LongFoldersAreKeptWholeAndReachTheProgramIni)
{
    const KeptWorkFolders kept;
    TempDir home;
    TestApp app;
    app.SetProgramIniPath((home / "tev4.ini").c_str());
    // 317 characters in all, more than the 260 of a classic Windows path buffer, so any cut on the
    // way shows up.
    const std::string longFolder = "/media/" + std::string(300, 'a') + "/projects/";
    ASSERT_EQ(SetPathSetting(kWorkFolderProjects, nullptr, longFolder.c_str(), 0), S_OK);
    std::string out;
    // Reading with kPathRememberProject also stores the folder that was read as the remembered
    // one.
    ASSERT_EQ(GetPathSettingStr(kWorkFolderProjects, nullptr, &out, kPathRememberProject), S_OK);
    EXPECT_EQ(out, longFolder);
    EXPECT_EQ(GetRememberedProjectFolder(), longFolder);
    // The same flag on a set works the other way round: it changes the folder and empties the
    // remembered one.
    EXPECT_EQ(SetPathSetting(kWorkFolderProjects, nullptr, "/short/", kPathRememberProject), S_OK);
    EXPECT_EQ(GetRememberedProjectFolder(), "");
    EXPECT_STREQ(SaveSampleBase.VipDirectory, "/short/");
    // An unknown kind and a null folder are both refused with E_INVALIDARG.
    EXPECT_EQ(SetPathSetting(8, nullptr, "/x", 0), E_INVALIDARG);
    EXPECT_EQ(SetPathSetting(kWorkFolderTakes, nullptr, nullptr, 0), E_INVALIDARG);

    ASSERT_EQ(SetPathSetting(kWorkFolderTvRecords, nullptr, longFolder.c_str(), 0), S_OK);
    // The settings reach the file only with this call, so it has to come before the dump.
    app.SaveProgramIni();
    // The script prints one Section.Key=value line for each entry; the line break in the searched
    // text makes sure that the value ends there.
    const std::string ini = RunPythonScript("shell/dump_ini.py", {home / "tev4.ini"}).output;
    EXPECT_NE(ini.find("Paths.VipDirectory=/short/\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("VideoCapture.MyTVPath=" + longFolder + "\n"), std::string::npos) << ini;
}

TEST(WorkFolders, ForgottenFoldersGiveTheSettingsRecordBack)
{
    const KeptWorkFolders kept;
    for (const int kind : {kWorkFolderProjects, kWorkFolderPictures})
        ASSERT_EQ(SetPathSetting(kind, nullptr, "/set/while/running/", 0), S_OK);
    std::string folder;
    // Fills the remembered folder, so that the check for an empty one after ForgetWorkFolders has
    // something to prove.
    ASSERT_EQ(GetPathSettingStr(kWorkFolderProjects, nullptr, &folder, kPathRememberProject), S_OK);
    ForgetWorkFolders();
    EXPECT_EQ(GetRememberedProjectFolder(), "");
    // The record is written after the folders were forgotten. If a folder set earlier were still
    // in force, the reads below would return "/set/while/running/".
    std::strcpy(SaveSampleBase.VipDirectory, "/record/projects/");
    std::strcpy(SaveSampleBase.PicturePath, "/record/pictures/");
    for (const auto& [kind, expected] :
         {std::pair{kWorkFolderProjects, "/record/projects/"}, std::pair{kWorkFolderPictures, "/record/pictures/"}}) {
        ASSERT_EQ(GetPathSettingStr(kind, nullptr, &folder, 0), S_OK);
        EXPECT_EQ(folder, expected) << kind;
    }
}

// A load from a folder of its own sets the project folder for its time
// and gives back exactly what was there: a folder set while the program
// ran, or no folder set at all, the program ini saved without the key it
// did not have.
TEST(WorkFolders, AProjectFolderScopeGivesTheSettingBackAsItWas)
{
    struct Case {
        const char* name;
        const char* ini;       // the program ini before
        const char* setBefore; // a folder set while the program runs, or none
        const char* after;     // the folder in force afterwards
        const char* saved;     // the saved [Paths] VipDirectory, or none
    };
    for (const Case& c : {
             // In the second row the stored key differs from the folder in force: the settings
             // record decides what is read, while the ini keeps "/stored/" and must still hold it
             // after the scope.
             Case{"no setting", "[Paths]\nHDDirectory=/hd/\n", nullptr, "/record/projects/", nullptr},
             Case{"a stored key", "[Paths]\nVipDirectory=/stored/\n", nullptr, "/record/projects/", "/stored/"},
             Case{"set while running", "[Paths]\nHDDirectory=/hd/\n", "/mine/", "/mine/", "/mine/"},
         }) {
        SCOPED_TRACE(c.name);
        const KeptWorkFolders kept;
        TempDir home;
        const std::string path = home / "tev4.ini";
        WriteFileText(path, c.ini);
        TestApp app;
        app.SetProgramIniPath(path.c_str());
        // Gives the record a known folder before the scope begins; it is what the rows without
        // setBefore must come back to.
        std::strcpy(SaveSampleBase.VipDirectory, "/record/projects/");
        if (c.setBefore) {
            ASSERT_EQ(SetPathSetting(kWorkFolderProjects, nullptr, c.setBefore, 0), S_OK);
        }
        std::string folder;
        {
            // The folder holds only inside this block; the destructor gives the old setting back
            // at the closing brace.
            const ProjectFolderScope scope("/previews/");
            ASSERT_EQ(GetPathSettingStr(kWorkFolderProjects, nullptr, &folder, 0), S_OK);
            EXPECT_EQ(folder, "/previews/");
        }
        ASSERT_EQ(GetPathSettingStr(kWorkFolderProjects, nullptr, &folder, 0), S_OK);
        EXPECT_EQ(folder, c.after);
        // The scope must restore the record's own copy too, not only the answer of
        // GetPathSettingStr.
        EXPECT_STREQ(SaveSampleBase.VipDirectory, c.setBefore ? c.setBefore : "/record/projects/");
        if (!c.setBefore) { // none is set: the settings record's copy is in force
            // Changing the record now shows that the scope left no folder set behind: such a
            // folder would hide "/record/later/".
            std::strcpy(SaveSampleBase.VipDirectory, "/record/later/");
            ASSERT_EQ(GetPathSettingStr(kWorkFolderProjects, nullptr, &folder, 0), S_OK);
            EXPECT_EQ(folder, "/record/later/");
        }
        app.SaveProgramIni();
        const std::string ini = RunPythonScript("shell/dump_ini.py", {path}).output;
        const std::string saved = c.saved ? std::string("Paths.VipDirectory=") + c.saved + "\n" : "";
        // Compares whether the key is there at all, in both directions, so a key that the scope
        // added to an ini without one is noticed.
        EXPECT_EQ(ini.find("Paths.VipDirectory=") != std::string::npos, c.saved != nullptr) << ini;
        EXPECT_NE(ini.find(saved), std::string::npos) << ini;
        // The neighbouring key must survive the save in the rows that had it and must not appear
        // in the other.
        EXPECT_EQ(ini.find("Paths.HDDirectory=/hd/\n") != std::string::npos,
                  std::strstr(c.ini, "HDDirectory") != nullptr)
            << ini;
    }
}

TEST(PathHelpers, AppendFileExtensionKeepsOrReplacesTheOldOne)
{
    // The size decides between adding and replacing. "/v/clip.avi" with ".mpg" makes 15
    // characters: with size 260 the extension is added, with size 18 the old one is replaced. An
    // extension that is already there, in either case, changes nothing, and the dot in "/v.d/clip"
    // belongs to the folder and does not count as an extension.
    struct Case {
        const char* path;
        int size;
        const char* extension;
        HRESULT result;
        const char* expected;
    } cases[] = {
        {"/v/clip.avi", 260, "mpg", S_OK, "/v/clip.avi.mpg"},
        {"/v/clip.avi", 18, ".mpg", S_OK, "/v/clip.mpg"}, // 15 characters are not shorter than 18 - 4
        {"/v/clip.avi", 260, "AVI", S_OK, "/v/clip.avi"},
        {"/v.d/clip", 260, "wav", S_OK, "/v.d/clip.wav"},
        {"/v/clip.avi", 11, "mpg", E_FAIL, "/v/clip.avi"}, // no room even to replace
        {"/v/clip.avi", 260, "", E_FAIL, "/v/clip.avi"},
        {"", 260, "mpg", E_FAIL, ""},
    };
    for (const Case& c : cases) {
        // The real buffer always has 260 bytes; only the size told to the function varies. On
        // failure the text must be unchanged.
        char buffer[260];
        std::strcpy(buffer, c.path);
        EXPECT_EQ(AppendFileExtension(buffer, c.size, c.extension), c.result) << c.path << " " << c.size;
        EXPECT_STREQ(buffer, c.expected);
    }
    char buffer[16] = "/v/clip.avi";
    // An extension of 257 characters is refused outright; here the size passed is the true size of
    // the buffer.
    EXPECT_EQ(AppendFileExtension(buffer, sizeof buffer, std::string(257, 'x').c_str()), E_FAIL);
}

TEST(PathHelpers, DvdTitleFileNames)
{
    // A title file is recognised by its VTS_tt_p name with either kind of separator and in either
    // case. "VTS_12_3" gives title 12 and part 3. A copy that carries an id suffix, such as
    // vts_01_1_0000ABCD, no longer counts as one.
    struct Case {
        const char* path;
        int result;
        long title, part;
    } cases[] = {
        {"D:\\VIDEO_TS\\VTS_01_1.VOB", 1, 1, 1},
        {"/media/dvd/video_ts/vts_12_3.vob", 1, 12, 3},
        {"/copies/vts_01_1_0000ABCD.vob", 0, 0, 0},
        {"/copies/movie.vob", 0, 0, 0},
        {"VIDEO_TS.VOB", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Set to 0 for each row, so that numbers from the row before cannot pass for a result.
        long title = 0, part = 0;
        EXPECT_EQ(ParseDvdTitleFileName(c.path, &title, &part), c.result) << c.path;
        EXPECT_EQ(title, c.title) << c.path;
        EXPECT_EQ(part, c.part) << c.path;
    }
}

TEST(PathHelpers, FileIdSuffixCarriesTheMiddleBitsOfTheSize)
{
    TempDir dir;
    const std::string file = dir / "a.vob";
    // The comma expression creates the empty file first and then hands its path to resize_file,
    // which needs an existing file.
    fs::resize_file((WriteFileText(file, ""), file), 0x123456);
    const std::string suffix = MakeFileIdSuffix(file.c_str());
    // An underscore and eight characters. The last four come from the size without its lowest
    // eight bits: 0x123456 gives 1234. The first four are not compared.
    ASSERT_EQ(suffix.size(), 9u);
    EXPECT_EQ(suffix[0], '_');
    EXPECT_EQ(suffix.substr(5), "1234");
    // A file that cannot be found gives an empty suffix, so a caller can append the result without
    // asking first.
    EXPECT_EQ(MakeFileIdSuffix((dir / "missing").c_str()), "");
}

TEST(PathHelpers, DeletingAMediaFileTakesItsCompanionsAlong)
{
    TempDir dir;
    // The companions share the name before the dot; other.HDP has a companion's extension but
    // another name and must stay.
    for (const char* name : {"clip.mpg", "clip.WAV", "clip.HDP", "clip.H0", "other.HDP"})
        WriteFileText(dir / name, "x");
    EXPECT_TRUE(DeleteMediaFileWithCompanions((dir / "clip.mpg").c_str()));
    for (const char* name : {"clip.mpg", "clip.WAV", "clip.HDP", "clip.H0"})
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::exists(dir / "other.HDP"));
    // The media file is gone by now, and deleting it again reports false.
    EXPECT_FALSE(DeleteMediaFileWithCompanions((dir / "clip.mpg").c_str()));
}

TEST(PathHelpers, SameMediaPathAllowsAnotherDriveOnlyForDiscs)
{
    TempDir dir;
    fs::create_directories(dir.Path() / "d");
    fs::create_directories(dir.Path() / "e");
    fs::create_directories(dir.Path() / "f");
    // Two disc drives and one fixed drive, each with its own folder, so that only the drive type
    // can explain the different answers below.
    SetDriveRoot('D', (dir / "d").c_str(), DRIVE_CDROM);
    SetDriveRoot('E', (dir / "e").c_str(), DRIVE_CDROM);
    SetDriveRoot('F', (dir / "f").c_str(), DRIVE_FIXED);
    EXPECT_TRUE(IsSameMediaPath("D:\\Video\\a.mpg", "d:\\video\\A.MPG"));
    // The same path on two disc drives counts as the same media, since a disc may be put into
    // another drive; the fixed drive F does not get this allowance.
    EXPECT_TRUE(IsSameMediaPath("D:\\Video\\a.mpg", "E:\\Video\\a.mpg"));
    EXPECT_FALSE(IsSameMediaPath("D:\\Video\\a.mpg", "F:\\Video\\a.mpg"));
    EXPECT_FALSE(IsSameMediaPath("D:\\Video\\a.mpg", "E:\\Video\\b.mpg"));
    // The drive map is global; without this the letters would stay mapped to a temporary folder
    // that is about to go.
    SetDriveMap("");
}

TEST(PathHelpers, TranslatedNamesComeFromTheFoldersTranslationIni)
{
    TempDir dir;
    fs::create_directories(dir.Path() / "_Stili");
    WriteFileText(dir / "fade.vfx", "");
    WriteFileText(dir / "plain.vfx", "");
    // The section is the file name without its extension, or the folder name.
    WriteFileText(dir / "translation.ini", "[_Stili]\nname=Stili video\n[fade]\nname=Dissolvenza\n");
    EXPECT_EQ(GetTranslatedName((dir / "_Stili/").c_str()), "Stili video");
    EXPECT_EQ(GetTranslatedName((dir / "fade.vfx").c_str()), "Dissolvenza");
    // A file without a section falls back to its own name without the extension, but a file that
    // does not exist gives an empty text.
    EXPECT_EQ(GetTranslatedName((dir / "plain.vfx").c_str()), "plain");
    EXPECT_EQ(GetTranslatedName((dir / "missing.vfx").c_str()), "");
}

TEST(CompactPath, MiddleFoldersGiveWayUntilThePathFits)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SIZE one{};
    // Widths are measured in the font of this device context, so the test does not depend on which
    // font is installed.
    GetTextExtentPoint32(dc, "x", 1, &one);
    const int w = one.cx;
    std::string single = "/averyveryverylongfilename.wav";
    // Far too narrow for the name, which still comes back whole: the function may then return a
    // text wider than asked for.
    CompactPathText(dc, nullptr, 3 * w, single, 0);
    EXPECT_EQ(single, "/averyveryverylongfilename.wav") << "a single separator leaves nothing to drop";

    const std::string deep = "/home/user/videos/holiday/2024/clip.avi";
    std::string fits = deep + "/";
    CompactPathText(dc, nullptr, 1000 * w, fits, 0);
    EXPECT_EQ(fits, deep) << "only the trailing separator goes";

    SIZE whole{};
    GetTextExtentPoint32(dc, deep.c_str(), int(deep.size()), &whole);
    std::string narrow = deep;
    // One unit less than the full width, so dropping a single folder is enough. Of the five
    // folders the middle one, videos, gives way to "...", and the file name stays.
    CompactPathText(dc, nullptr, whole.cx - 1, narrow, 0);
    EXPECT_EQ(narrow, "/home/user/.../holiday/2024/clip.avi");
    DeleteDC(dc);
}

TEST(SortableStringArray, InsertSortedAndSortIgnoreCase)
{
    CSortableStringArray array;
    for (const char* s : {"A", "B", "c"})
        array.Add(s);
    // Case is ignored and an equal entry goes behind the one already there: "b" lands after "B" at
    // index 2. The result is the index of the new entry.
    EXPECT_EQ(array.InsertSorted("b"), 2);
    EXPECT_EQ(Items(array), (std::vector<std::string>{"A", "B", "b", "c"}));
    EXPECT_EQ(array.InsertSorted("zz"), 4);

    CSortableStringArray unsorted;
    for (const char* s : {"delta", "Alpha", "charlie", "alpha", "Bravo"})
        unsorted.Add(s);
    unsorted.Sort();
    EXPECT_EQ(Items(unsorted), (std::vector<std::string>{"Alpha", "alpha", "Bravo", "charlie", "delta"}));

    // The third argument is the index to start from, the fourth asks for a match of the whole
    // entry. From 0 the search finds "Alpha", from 1 it finds "alpha".
    EXPECT_EQ(FindStringInArray(unsorted, "ALPHA", 0, true), 0);
    EXPECT_EQ(FindStringInArray(unsorted, "ALPHA", 1, true), 1);
    // Without the whole match a part is enough: "ARL" is found in "charlie" at index 3. The same
    // letters as a whole entry are not found, which gives -1.
    EXPECT_EQ(FindStringInArray(unsorted, "ARL", 0, false), 3);
    EXPECT_EQ(FindStringInArray(unsorted, "arl", 0, true), -1);
}

TEST(SortableStringArray, SortByFileTypePutsFoldersFirstAndBareNamesLast)
{
    // Without patterns the wav names come first, the mp3 name next and the name without a type
    // last. With two patterns the name c matches neither and drops out, and the wav group still
    // leads although its pattern is listed second. "*" alone leaves only the folder.
    struct Case {
        std::vector<const char*> patterns;
        std::vector<std::string> expected;
    } cases[] = {
        {{}, {"dir", "b.wav", "zz.WAV", "a.mp3", "c"}},
        {{"*.mp3", "*.wav"}, {"dir", "b.wav", "zz.WAV", "a.mp3"}},
        {{"*"}, {"dir"}},
        {{"*.wav"}, {"dir", "b.wav", "zz.WAV", "a.mp3", "c"}}, // one pattern: types come from the names
    };
    for (const Case& c : cases) {
        CSortableStringArray names;
        std::vector<WIN32_FIND_DATA> data;
        for (const char* name : {"b.wav", "a.mp3", "dir", "c", "zz.WAV"}) {
            names.Add(name);
            WIN32_FIND_DATA found{};
            // 0x10 is the Win32 directory attribute; it marks the folder, not the missing
            // extension, since c has none either.
            found.dwFileAttributes = std::strcmp(name, "dir") == 0 ? 0x10u : 0u;
            // The length of the name serves as the file size, so that after sorting each record
            // can be matched with its name.
            found.nFileSizeLow = DWORD(std::strlen(name));
            data.push_back(found);
        }
        CStringArray patterns;
        for (const char* p : c.patterns)
            patterns.Add(p);
        // No patterns are passed as a null pointer, not as an empty array.
        names.SortByFileTypeTooWithWFD(c.patterns.empty() ? nullptr : &patterns, &data);
        EXPECT_EQ(Items(names), c.expected);
        // Names that drop out must take their find data with them, or the two lists would no
        // longer run in step.
        ASSERT_EQ(data.size(), c.expected.size());
        for (size_t i = 0; i < data.size(); ++i)
            EXPECT_EQ(data[i].nFileSizeLow, c.expected[i].size()) << "find data moved along with " << c.expected[i];
    }
}

namespace {

std::deque<std::string> g_fileAnswers; // "" cancels
// Both button questions take their answers from this one queue, so a test lists them in the order
// in which the boxes appear.
std::deque<int> g_buttonAnswers;
std::vector<std::string> g_asked;

// Stands in for the file dialog and logs title id, folder and suggested name as one line. A test
// must queue an answer for each question it expects, because front() needs a queue that is not
// empty.
bool ScriptedFileName(UINT titleId, const char* folder, const char* name, UINT, std::string* path)
{
    g_asked.push_back(std::to_string(titleId) + " " + folder + " " + name);
    std::string answer = g_fileAnswers.front();
    g_fileAnswers.pop_front();
    *path = answer;
    // False tells the caller that the user cancelled; the path has been emptied by then.
    return !answer.empty();
}
int ScriptedThree(const std::string& text, UINT, UINT, UINT)
{
    g_asked.push_back(text);
    int answer = g_buttonAnswers.front();
    g_buttonAnswers.pop_front();
    return answer;
}
int ScriptedTwo(const std::string& text, UINT, UINT, UINT)
{
    g_asked.push_back(text);
    int answer = g_buttonAnswers.front();
    g_buttonAnswers.pop_front();
    return answer;
}

// Replaces the dialogs with scripted answers and maps drive D to a folder that looks like a DVD
// with one title file.
struct MediaCopyNamesTest : ::testing::Test {
    void SetUp() override
    {
        // The queues and the log are globals and would otherwise carry leftovers from the test
        // before.
        g_fileAnswers.clear();
        g_buttonAnswers.clear();
        g_asked.clear();
        GetMediaCopyQuestions() = {ScriptedFileName, ScriptedThree, ScriptedTwo};
        fs::create_directories(dir.Path() / "disc/VIDEO_TS");
        fs::create_directories(dir.Path() / "copies");
        WriteFileText(dir / "disc/VIDEO_TS/VTS_02_1.VOB", "vob");
        // With this "D:\\VIDEO_TS\\VTS_02_1.VOB" leads to the file written above.
        SetDriveRoot('D', (dir / "disc").c_str(), DRIVE_CDROM);
    }
    void TearDown() override
    {
        // The hooks are global too; later tests must not end up in the scripted functions.
        GetMediaCopyQuestions() = {};
        SetDriveMap("");
    }
    TempDir dir;
};

} // namespace

TEST_F(MediaCopyNamesTest, DvdCopyIsNamedAfterTheDiscAndAnExistingFileMayBeOverwritten)
{
    // The colon and the question mark do not reach the suggested name: with title 02 and part 1 it
    // becomes "Our Holiday_02_1".
    WriteFileText(dir / "disc/Content.plv", "[DISK]\nName=Our: Holiday?\n");
    const std::string existing = dir / "copies/Our Holiday_02_1.vob";
    WriteFileText(existing, "old copy");
    std::string path = dir / "copies/VTS_02_1.VOB";
    g_fileAnswers = {existing, existing};
    g_buttonAnswers = {2, 3}; // "Annulla" asks again, "Sovrascrivi" deletes
    EXPECT_EQ(AskDvdVobCopyName(path, "D:\\VIDEO_TS\\VTS_02_1.VOB"), 1);
    EXPECT_EQ(path, existing);
    EXPECT_FALSE(fs::exists(existing));
    // Two rounds of two questions each: file name, existing file, file name again, existing file
    // again.
    ASSERT_EQ(g_asked.size(), 4u);
    EXPECT_EQ(g_asked[0], "3934 " + (dir / "copies/") + " Our Holiday_02_1");
    EXPECT_EQ(g_asked[1], "Utilizzare il file video esistente\n'" + existing + "'\ncome copia?");
}

// The source is given by its real path and the disc has no Content.plv, so the id made from the
// file tells copies of different discs apart.
TEST_F(MediaCopyNamesTest, DvdCopyWithoutDiscNameUsesTheSourcesIdAndCancelReturnsZero)
{
    std::string path = dir / "copies/VTS_02_1.VOB";
    g_fileAnswers = {""};
    EXPECT_EQ(AskDvdVobCopyName(path, (dir / "disc/VIDEO_TS/VTS_02_1.VOB").c_str()), 0);
    // After a cancel the caller's path must still be what it passed in.
    EXPECT_EQ(path, dir / "copies/VTS_02_1.VOB");
    ASSERT_EQ(g_asked.size(), 1u);
    EXPECT_EQ(g_asked[0], "3934 " + (dir / "copies/") + " VTS_02_1" +
                              MakeFileIdSuffix((dir / "disc/VIDEO_TS/VTS_02_1.VOB").c_str()));

    std::string plain = dir / "copies/movie.mpg";
    // The source is no DVD title file, so nothing is asked and the path is accepted as it stands;
    // the queue of answers is empty at this point.
    EXPECT_EQ(AskDvdVobCopyName(plain, "D:\\movie.mpg"), 1);
    EXPECT_EQ(plain, dir / "copies/movie.mpg");
}

TEST_F(MediaCopyNamesTest, SoundtrackNameIsAutomaticUnlessTheUserChoosesOne)
{
    // Supplies the folder for a video copy whose name has no folder of its own.
    const WorkFolderScope hardDisk(kWorkFolderHardDisk, (dir / "hd/").c_str());
    const std::string video = dir / "disc/VIDEO_TS/VTS_02_1.VOB";
    const std::string id = MakeFileIdSuffix(video.c_str());
    // The third argument allows questions and the fourth asks for the id suffix. With both off the
    // result is the copy's path without its extension.
    EXPECT_EQ(AskOriginalSoundtrackName((dir / "copies/holiday.mpg").c_str(), video.c_str(), false, false),
              dir / "copies/holiday");
    EXPECT_EQ(AskOriginalSoundtrackName((dir / "copies/holiday.mpg").c_str(), video.c_str(), false, true),
              dir / "copies/holiday" + id);
    // A bare title file name goes to the hard-disk folder and gets the id even though the suffix
    // was not asked for, as discs share names like VTS_02_1.
    EXPECT_EQ(AskOriginalSoundtrackName("VTS_02_1.VOB", video.c_str(), false, false), dir / "hd/VTS_02_1" + id);

    // Button 1 takes the automatic name, so the result is the same as without the question.
    g_buttonAnswers = {1};
    EXPECT_EQ(AskOriginalSoundtrackName((dir / "copies/holiday.mpg").c_str(), video.c_str(), true, false),
              dir / "copies/holiday");

    const std::string chosen = dir / "copies/mine.wav";
    WriteFileText(chosen, "RIFF");
    WriteFileText(dir / "copies/mine.HDP", "HDP");
    g_buttonAnswers = {2, 1}; // user-defined, then use the existing file
    g_fileAnswers = {chosen};
    EXPECT_EQ(AskOriginalSoundtrackName((dir / "copies/holiday.mpg").c_str(), video.c_str(), true, false), chosen);
    // Using the existing file must not delete it, unlike the overwrite answer in the DVD copy
    // test.
    EXPECT_TRUE(fs::exists(chosen));
}
