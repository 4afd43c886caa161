// Video off a DVD copied before it is edited: the title set (or the whole
// disc) into a folder named after the disc, its parts joined in the
// explorer's DVD mode; refusals for incomplete title sets; the transition
// modules and the import statistics keys.
#include "projectfiles/DvdCopies.h"

#include "projectfiles/ProjectLoader.h"

#include "model/ModelServices.h"
#include "platform/mmio/FileSystem.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/TestSupport.h"
#include "model/ExplorerServices.h"
#include "audio/RequesterServices.h"

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The folder and button that the replaced requesters answer with. The tests change g_scope between
// calls: 1 takes the whole disc, 2 the title set, and 3 declines the folder copy.
std::string g_copies;
int g_scope = 2;

std::string Text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sets up a folder that plays the DVD in drive E: and replaces the requesters with fixed answers,
// so that ImportDvdFolder runs without a dialog. The copies go to a second folder in the same
// temporary directory.
class DvdCopies : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        disc = temp / "disc";
        fs::create_directories(disc + "/VIDEO_TS");
        // Each file contains its own name in angle brackets, so the content of a copy shows which
        // parts went into it and in what order. Title set 1 has one video part, title set 2 has
        // three.
        for (const char* name : {"VTS_01_0.IFO", "VTS_01_1.VOB", "VTS_02_0.IFO", "VTS_02_0.BUP", "VTS_02_1.VOB",
                                 "VTS_02_2.VOB", "VTS_02_3.VOB", "VIDEO_TS.IFO", "VIDEO_TS.BUP", "VIDEO_TS.VOB"})
            std::ofstream(disc + "/VIDEO_TS/" + name) << "<" << name << ">";
        // The drive is registered as a CD-ROM, and paths such as E:\VIDEO_TS\VTS_02_1.VOB then
        // lead into the disc folder.
        SetDriveRoot('E', disc.c_str(), DRIVE_CDROM);
        g_copies = temp / "copies";
        fs::create_directories(g_copies);
        g_scope = 2;
        GetRequesterServices().AskThreeButtons = [](const char*, UINT, UINT, UINT) { return g_scope; };
        GetRequesterServices().AskDirectory = [](UINT, UINT, const char*, char* folder, int size) {
            std::snprintf(folder, size, "%s", g_copies.c_str());
            return true;
        };
    }
    void TearDown() override
    {
        // The drive mapping and the service callbacks outlive the fixture object. They are cleared
        // here so that a later test neither reaches the deleted folder nor gets these answers.
        SetDriveRoot('E', nullptr);
        GetRequesterServices().AskDvdVobCopyName = nullptr;
        GetRequesterServices().AskThreeButtons = nullptr;
        GetRequesterServices().AskDirectory = nullptr;
        GetExplorerServices().IsExplorerInDvdMode = nullptr;
        ModelFixture::TearDown();
    }
    std::vector<std::string> Folder(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // The directory iterator gives no particular order, so the names are sorted before they
        // are compared with a list.
        std::sort(names.begin(), names.end());
        return names;
    }
    tev::test::TempDir temp;
    std::string disc;
};

TEST_F(DvdCopies, ATitleSetOrTheWholeDiscIsCopiedIntoAFolderOfItsOwn)
{
    // The target goes in as the name for a single copy and comes back as the first part inside the
    // new folder.
    std::string target = g_copies + "/VTS_02_2.VOB";
    bool copied = false;
    // The request names part 2, yet the set is copied from part 1 on, and the returned target
    // points to part 1.
    ASSERT_EQ(ImportDvdFolder("E:\\VIDEO_TS\\VTS_02_2.VOB", &target, &copied), 1);
    EXPECT_TRUE(copied);
    const std::string folder = g_copies + "/Immagine/";
    EXPECT_EQ(target, folder + "VTS_02_1.VOB");
    // The .BUP file of the title set is not copied here, but it is when the whole disc is chosen
    // below.
    EXPECT_EQ(Folder(folder),
              (std::vector<std::string>{"VTS_02_0.IFO", "VTS_02_1.VOB", "VTS_02_2.VOB", "VTS_02_3.VOB"}));
    EXPECT_EQ(Text(folder + "VTS_02_3.VOB"), "<VTS_02_3.VOB>");

    // The whole disc goes into the next free folder.
    g_scope = 1;
    ASSERT_EQ(ImportDvdFolder("E:\\VIDEO_TS\\VTS_02_1.VOB", &target, &copied), 1);
    // Immagine exists from the first copy, so this one goes to Immagine01. VIDEO_TS.VOB is on the
    // disc but not among the copied files, although its .IFO and .BUP are.
    EXPECT_EQ(Folder(g_copies + "/Immagine01"),
              (std::vector<std::string>{"VIDEO_TS.BUP", "VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_01_1.VOB", "VTS_02_0.BUP",
                                        "VTS_02_0.IFO", "VTS_02_1.VOB", "VTS_02_2.VOB", "VTS_02_3.VOB"}));
}

TEST_F(DvdCopies, InDvdModeTheTitlesPartsAreJoinedIntoOneFile)
{
    GetExplorerServices().IsExplorerInDvdMode = [] { return true; };
    std::string target = g_copies + "/VTS_02_1.VOB";
    bool copied = false;
    ASSERT_EQ(ImportDvdFolder("E:\\VIDEO_TS\\VTS_02_1.VOB", &target, &copied), 1);
    EXPECT_TRUE(copied);
    // The file is numbered after the title set, 02, and the blank before Film belongs to the name.
    EXPECT_EQ(target, g_copies + "/Immagine/ Film 02.VOB");
    EXPECT_EQ(Text(target), "<VTS_02_1.VOB><VTS_02_2.VOB><VTS_02_3.VOB>");
    // Present already: nothing is copied again.
    ASSERT_EQ(ImportDvdFolder("E:\\VIDEO_TS\\VTS_02_1.VOB", &target, &copied), 1);
    EXPECT_TRUE(copied);
    // Appending the parts a second time would double this text. The copied flag is true in this
    // case too, so it does not tell whether bytes were written just now.
    EXPECT_EQ(Text(target), "<VTS_02_1.VOB><VTS_02_2.VOB><VTS_02_3.VOB>");
}

TEST_F(DvdCopies, IncompleteTitleSetsAndRefusalsAreLeftToTheSingleFileCopy)
{
    std::string target = g_copies + "/x.VOB";
    // Starts as true so that the false checked below must have been set by the call.
    bool copied = true;
    EXPECT_EQ(ImportDvdFolder("E:\\VIDEO_TS\\VIDEO_TS.VOB", &target, &copied), 0); // no title set file
    EXPECT_FALSE(copied);
    g_scope = 3;
    EXPECT_EQ(ImportDvdFolder("E:\\VIDEO_TS\\VTS_02_1.VOB", &target, &copied), 0);
    // Back to the title set answer, so that the next two refusals come from the files on the disc
    // and not from the button.
    g_scope = 2;
    // The request is for part 1, which is still there; the gap before part 3 is enough to refuse
    // the set.
    fs::remove(disc + "/VIDEO_TS/VTS_02_2.VOB");
    EXPECT_EQ(ImportDvdFolder("E:\\VIDEO_TS\\VTS_02_1.VOB", &target, &copied), 0); // part 2 missing
    // Title set 1 consists of a single part, so no gap is possible and the missing .IFO file
    // decides.
    fs::remove(disc + "/VIDEO_TS/VTS_01_0.IFO");
    EXPECT_EQ(ImportDvdFolder("E:\\VIDEO_TS\\VTS_01_1.VOB", &target, &copied), 0); // no information file
    // A refusal must not leave an empty folder behind either.
    EXPECT_TRUE(Folder(g_copies).empty());
}

TEST_F(DvdCopies, TransitionModulesAndImportStatisticsKeys)
{
    EXPECT_TRUE(GetTransitionModulePath(206).ends_with("RegModule/morph.dll"));
    EXPECT_TRUE(GetTransitionModulePath(207).ends_with("RegModule/tiles.dll"));
    // A number without a module of its own gives an empty path.
    EXPECT_EQ(GetTransitionModulePath(51), "");
    const std::string jpg = temp / "sea.jpg";
    std::ofstream(jpg) << "x";
    EXPECT_EQ(ImportTypeKey(jpg.c_str()), ".jpg");
    // A .jpx file with the same title beside the picture changes the key, although the path asked
    // for is the same.
    std::ofstream(temp / "sea.jpx") << "x";
    EXPECT_EQ(ImportTypeKey(jpg.c_str()), ".jpg-jpx");
    const std::string surround = temp / "six.wav";
    // sox writes a real six-channel wave file of a hundredth of a second, since the key depends on
    // the file's content here and not just on its name.
    ASSERT_EQ(tev::test::RunCommand({"sox", "-n", "-r", "8000", "-c", "6", "-b", "16", surround, "trim", "0", "0.01"})
                  .exitCode,
              0);
    EXPECT_EQ(ImportTypeKey(surround.c_str()), ".wav_Surround");
    // A file that does not exist still gets the key of its extension.
    EXPECT_EQ(ImportTypeKey("/nowhere/clip.avi"), ".avi");
}

} // namespace
