// The file and folder requesters over a temporary tree, answered by a
// script: open or save form, places, the remembered file type, several
// files, folders created with their parents (checked from python), refusals
// and the completion of typed folder names.
#include "KeptWorkFolders.h"
#include "RequesterFixture.h"
#include "shell/DirDialog.h"
#include "editing/EditingServices.h"
#include "shell/FileRequesters.h"
#include "shell/FolderCreation.h"
#include "shell/ModelRequesters.h"
#include "model/ModelServices.h"
#include "shell/RequesterUiSink.h"
#include "shell/WorkFolders.h"

#include "platform/com/Com.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/ControlSupport.h"
#include "platform/user/FileDialogs.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Window.h"
#include "audio/RequesterServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// Answers the choosers from a queue and notes what each asked.
struct ScriptedChooser {
    // Installs itself as the answer to the file and folder choosers. A request is noted before it
    // is answered, so cancelled ones count too. An empty queue and an empty entry both mean
    // cancel.
    ScriptedChooser()
    {
        SetFileDialogAnswer([this](const FileDialogRequest& request, std::vector<std::string>* paths) {
            asked.push_back(request);
            if (answers.empty())
                return false;
            *paths = answers.front();
            answers.erase(answers.begin());
            return !paths->empty();
        });
    }
    // The hook holds `this`, so it has to go before the object does.
    ~ScriptedChooser() { SetFileDialogAnswer(nullptr); }
    std::vector<std::vector<std::string>> answers; // empty: cancel
    std::vector<FileDialogRequest> asked;
};

// Base for the requester tests: a small video folder with one file, the project and video folders
// set to known places, and both choosers and message boxes answered from scripts.
struct FileRequesters : Requester {
    KeptWorkFolders keptFolders; // the project folder set below
    void SetUp() override
    {
        // The base comes first, since the lines below use its `home` and `app`.
        Requester::SetUp();
        fs::create_directories(home.Path() / "video" / "clips");
        std::ofstream(home.Path() / "video" / "clip.avi") << "x";
        SetPathSetting(kWorkFolderProjects, nullptr, (home.Path() / "progetti").c_str(), 0);
        app.WriteIniText("ContentPath", "VideoPath", (home.Path() / "video").c_str(), nullptr);
        // The last file type is remembered between choosers, so the tests set it to a known start.
        SetRememberedFilterIndex(1);
        InstallRequesterUiSink(false); // the program's questions on the scripted requester
    }
    void TearDown() override
    {
        RemoveRequesterUiSink();
        Requester::TearDown();
    }
    std::string Home() const { return home.Path().string(); }
    ScriptedChooser chooser;
};

// The title sets the default form and a flag can turn it round: 1526 opens unless the save flag is
// given, 402 saves unless the open flag is given, and no title at all opens.
TEST_F(FileRequesters, TitleAndFlagsChooseTheOpenOrSaveForm)
{
    struct Case {
        UINT title;
        DWORD flags;
        FileDialogRequest::Kind kind;
    } cases[] = {
        {1526, 0, FileDialogRequest::Kind::Open}, {1526, ASKFILE_SAVE_FORM, FileDialogRequest::Kind::Save},
        {402, 0, FileDialogRequest::Kind::Save},  {402, ASKFILE_OPEN_FORM, FileDialogRequest::Kind::Open},
        {0, 0, FileDialogRequest::Kind::Open},
    };
    for (const Case& c : cases) {
        std::string path, folder = Home() + "/video";
        // An empty answer cancels the chooser, so the result is 0 and `path` keeps its empty text.
        // What counts here is the request that was noted.
        chooser.answers.push_back({});
        EXPECT_EQ(AskFileName(&path, c.title, &folder, nullptr, 1518, c.flags), 0) << "cancelled";
        ASSERT_FALSE(chooser.asked.empty());
        EXPECT_EQ(chooser.asked.back().kind, c.kind) << c.title << " " << std::hex << c.flags;
        EXPECT_EQ(path, "");
    }
    // The first request, the plain 1526 case, is looked at more closely. Its places are the
    // project and video folders set in SetUp.
    const FileDialogRequest& asked = chooser.asked.front();
    EXPECT_EQ(asked.title, "Carica progetto...");
    EXPECT_EQ(asked.places, (std::vector<std::string>{Home() + "/progetti", Home() + "/video"}));
    ASSERT_EQ(asked.filters.size(), 2u) << "wave files, all files";
    EXPECT_EQ(asked.filters[1].second, "*.*");
}

TEST_F(FileRequesters, ChosenPathComesBackWithItsFolderAndName)
{
    // The blanks and the percent sign must come through unchanged, so the path may not end up
    // being used as a format.
    const std::string chosen = Home() + "/video/clips/Il mio 100% film.avi";
    chooser.answers.push_back({chosen});
    // The start is a file and not a folder. The request has to take it apart into the folder to
    // open in and the name to propose.
    std::string path, folder = Home() + "/video/clip.avi", name;
    ASSERT_EQ(AskFileName(&path, 402, &folder, &name, 1518, 0), 1);
    EXPECT_EQ(chooser.asked[0].folder, Home() + "/video") << "a file as start is split";
    EXPECT_EQ(chooser.asked[0].fileName, "clip.avi");
    EXPECT_EQ(path, chosen);
    // The folder is given back with a slash at the end, while the chooser's request carries it
    // without one.
    EXPECT_EQ(folder, Home() + "/video/clips/");
    EXPECT_EQ(name, "") << "no name given: none written back";

    std::string missing;
    // With a null start folder the call gives 0 before any chooser opens, so the number of
    // requests stays at one.
    EXPECT_EQ(AskFileName(&path, 402, nullptr, &missing, 1518, 0), 0) << "no start folder";
    EXPECT_EQ(chooser.asked.size(), 1u);
}

TEST_F(FileRequesters, SeveralFilesComeInTheirOrderWithTheirFolder)
{
    // Each name alone has at least 40 characters, so the 600 of them pass 24,000 even before their
    // folders are counted.
    std::vector<std::string> many;
    for (int i = 0; i < 600; ++i) // far beyond a fixed name buffer
        many.push_back(Home() + "/video/ripresa numero " + std::to_string(i) + " del giorno di festa.avi");
    chooser.answers.push_back(many);
    // The entry already in the list shows that results are appended: it stays at index 0, many[0]
    // lands at 1 and many[599] at 600, which makes 601.
    std::vector<std::string> files{"already there"};
    ASSERT_EQ(AskOpenFileNames(&files, "Importa", (Home() + "/video/").c_str(), nullptr, "Video|*.avi||", 0), 1);
    ASSERT_EQ(files.size(), 601u);
    EXPECT_EQ(files[1], many[0]);
    EXPECT_EQ(files[600], many[599]);
    EXPECT_TRUE(chooser.asked[0].flags & OFN_ALLOWMULTISELECT);
    EXPECT_EQ(chooser.asked[0].folder, Home() + "/video");
    // A null list leaves nowhere to put the result, and the answer is 0.
    EXPECT_EQ(AskOpenFileNames(nullptr, "Importa", "/", nullptr, nullptr, 0), 0);
}

// A described file: the row shows in the open form or with a description,
// a file's own description (its ISBJ chunk) fills it and the edited text
// comes back; saving without one asks first.
TEST_F(FileRequesters, DescribedFilesCarryTheirDescriptionBothWays)
{
    const std::string title = Home() + "/video/Tramonto.tit";
    // Python builds the file, so the reader is checked against bytes the program did not write.
    // The text with its zero is 14 bytes and the chunk with its 8-byte header 22, so the RIFF size
    // field holds 26: the chunk and the 4 bytes of the form type. An even text length needs no
    // padding byte.
    RunCommand({PythonInterpreter(), "-c",
                "import struct, sys\n"
                "d = b'Sole sul mare\\0'\n"
                "c = b'ISBJ' + struct.pack('<I', len(d)) + d\n"
                "open(sys.argv[1], 'wb').write(b'RIFF' + struct.pack('<I', 4 + len(c)) + b'QOWA' + c)\n",
                title});
    std::vector<FileDialogRequest> asked;
    std::string described;
    // Takes the place of the fixture's scripted chooser, because this test has to change the
    // request itself. The requests therefore land in the local `asked`, and chooser.asked stays
    // empty.
    SetFileDialogAnswer([&](FileDialogRequest& request, std::vector<std::string>* paths) {
        // The copy is made before the description is overwritten, so `asked` keeps what the
        // program proposed and not what was typed.
        asked.push_back(request);
        // The callback reads the description out of the file it is given, as the chooser needs it
        // when a file is picked.
        if (request.describe)
            described = request.describe(title);
        request.description = "Tramonto rosso"; // typed into the row
        *paths = {title};
        return true;
    });
    std::string path, folder = Home() + "/video/", name, description = "vecchia";
    ASSERT_EQ(AskFileNameWithDescriptionId(&path, 1525, &folder, &name, 1518, 0, &description, nullptr), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, FileDialogRequest::Kind::Open);
    EXPECT_EQ(asked[0].descriptionLabel, "Descrizione");
    EXPECT_EQ(asked[0].description, "vecchia");
    EXPECT_EQ(asked[0].folder, Home() + "/video");
    EXPECT_EQ(described, "Sole sul mare");
    EXPECT_EQ(description, "Tramonto rosso");
    EXPECT_EQ(path, title);
    // An empty name is filled in here, unlike in AskFileName, which leaves it empty.
    EXPECT_EQ(name, "Tramonto.tit");
    EXPECT_EQ(folder, Home() + "/video/");

    // The save form (title 277 opens files elsewhere, not here) shows the
    // row only with a description given.
    ASSERT_EQ(AskFileNameWithDescriptionId(&path, 277, &folder, nullptr, 1518, 0, nullptr, nullptr), 1);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].kind, FileDialogRequest::Kind::Save);
    EXPECT_TRUE(asked[1].descriptionLabel.empty());
    // With one given, saving without a description asks first.
    description = "vecchia";
    ASSERT_EQ(AskFileNameWithDescriptionId(&path, 277, &folder, nullptr, 1518, 0, &description, nullptr), 1);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].descriptionLabel, "Descrizione");
    EXPECT_EQ(asked[2].description, "vecchia");
    EXPECT_EQ(description, "Tramonto rosso");
    ASSERT_TRUE(asked[2].acceptDescription);
    // A description that is not empty is accepted without a question. An empty one asks: button 2
    // gives false and keeps the chooser open, button 1 gives true. That makes two boxes for three
    // calls.
    EXPECT_TRUE(asked[2].acceptDescription("Alba"));
    EXPECT_TRUE(script.seen.empty());
    script.Queue({Press(2)}); // "No": back to the chooser
    EXPECT_FALSE(asked[2].acceptDescription(""));
    script.Queue({Press(1)});
    EXPECT_TRUE(asked[2].acceptDescription(""));
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_NE(script.seen[0].message.find("descrizione"), std::string::npos) << script.seen[0].message;
}

TEST_F(FileRequesters, AnOwnFileTypeIsRememberedApart)
{
    // `pick` is the file type the user chooses in the next chooser, and `started` notes the type
    // with which each chooser opens.
    int pick = 1;
    std::vector<int> started;
    SetFileDialogAnswer([&](FileDialogRequest& request, std::vector<std::string>* paths) {
        started.push_back(request.filterIndex);
        // An open chooser, with the description row of one.
        EXPECT_EQ(request.kind, FileDialogRequest::Kind::Open);
        EXPECT_EQ(request.descriptionLabel, "Descrizione");
        request.filterIndex = pick;
        *paths = {Home() + "/video/clip.avi"};
        return true;
    });
    std::string path, folder = Home() + "/video", name = "vecchio.avi";
    ASSERT_TRUE(AskOpenFileNameOwnIndex(&path, "Apri", &folder, &name, "Titoli|*.tit|Video|*.avi||"));
    EXPECT_EQ(path, Home() + "/video/clip.avi");
    EXPECT_EQ(name, "clip.avi");
    EXPECT_EQ(GetRememberedFilterIndex(), 1) << "the common one is untouched";
    // Picking 0 the second time leaves the remembered index as the first chooser of this test
    // expects to find it.
    pick = 0;
    // The name may be null when the caller wants the path alone.
    ASSERT_TRUE(AskOpenFileNameOwnIndex(&path, "Apri", &folder, nullptr, "Titoli|*.tit|Video|*.avi||"));
    EXPECT_EQ(started, (std::vector<int>{0, 1})) << "the second starts with the type chosen first";
}

TEST_F(FileRequesters, FolderTreeIsCreatedWithItsParents)
{
    const std::string deep = Home() + "/a/b/c";
    EXPECT_FALSE(IsExistingDirectory(deep));
    // The slash at the end must not count as one more, empty folder. Python then looks at the
    // result, so the check does not rest on the program's own IsExistingDirectory.
    EXPECT_TRUE(CreateDirectoryTree(deep + "/"));
    const auto check = RunCommand(
        {PythonInterpreter(), "-c", "import os,sys; print(os.path.isdir(sys.argv[1]))", deep});
    EXPECT_EQ(check.output, "True\n");
    EXPECT_TRUE(IsExistingDirectory(deep + "/"));
    EXPECT_TRUE(IsExistingDirectory("/"));
    EXPECT_FALSE(IsExistingDirectory(Home() + "/video/clip.avi")) << "a file";
    int error = 0;
    // A parent that is a file makes the creation fail, and the optional second argument receives a
    // code other than 0.
    EXPECT_FALSE(CreateDirectoryTree(Home() + "/video/clip.avi/sotto", &error));
    EXPECT_NE(error, 0);

    // The question: OK creates, Annulla leaves it.
    script.Queue({Press(2)});
    EXPECT_FALSE(AskCreateDirectory(Home() + "/nuova/cartella"));
    // After Annulla not even the parent "nuova" may exist, so the question comes before the first
    // folder is made.
    EXPECT_FALSE(fs::exists(home.Path() / "nuova"));
    script.Queue({Press(1)});
    EXPECT_TRUE(AskCreateDirectory(Home() + "/nuova/cartella"));
    EXPECT_TRUE(fs::is_directory(home.Path() / "nuova" / "cartella"));
    EXPECT_EQ(script.seen.size(), 2u);
    EXPECT_NE(script.seen[0].message.find("La cartella non esiste."), std::string::npos);
}

// Enter in the path field on a missing folder asks the folder question
// first: Annulla leaves the chooser as it is, OK makes the folder.
TEST_F(FileRequesters, EnterOnAMissingFolderAsksToMakeItFirst)
{
    const std::string missing = Home() + "/export/premuto";
    std::vector<bool> prepared;
    // Stands for a user who presses Enter twice in the open chooser and then accepts the folder.
    // Without a prepareFolder callback it cancels, so the test fails on the ASSERT below and does
    // not call an empty function.
    SetFileDialogAnswer([&](FileDialogRequest& request, std::vector<std::string>* paths) {
        if (!request.prepareFolder)
            return false;
        prepared.push_back(request.prepareFolder(missing));
        prepared.push_back(request.prepareFolder(missing));
        *paths = {missing};
        return true;
    });
    script.Queue({Press(2), Press(1)}); // Annulla, then OK
    std::string folder = Home() + "/video";
    ASSERT_EQ(AskDirectory(1526, &folder, nullptr), 1);
    EXPECT_EQ(prepared, (std::vector<bool>{false, true}));
    EXPECT_TRUE(fs::is_directory(missing));
    EXPECT_EQ(folder, missing);
    // Two questions for two presses of Enter. When the chooser then returns the folder it already
    // exists, so no third question comes.
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_NE(script.seen[0].message.find("La cartella non esiste."), std::string::npos);
}

TEST_F(FileRequesters, FolderRequesterRefusesFilesAndCreatesMissingFolders)
{
    // A file is refused and the chooser opens again; then a missing folder
    // is created on OK.
    chooser.answers = {{Home() + "/video/clip.avi"}, {Home() + "/export/nuovo"}};
    script.Queue({Press(1), Press(1)}); // the refusal's OK, then OK to create
    // Neither "manca" nor "ancora" exists, so the chooser starts two levels higher, in "clips".
    std::string folder = Home() + "/video/clips/manca/ancora";
    ASSERT_EQ(AskDirectory(1526, &folder, nullptr), 1);
    EXPECT_EQ(folder, Home() + "/export/nuovo");
    EXPECT_TRUE(fs::is_directory(home.Path() / "export" / "nuovo"));
    ASSERT_EQ(chooser.asked.size(), 2u);
    EXPECT_EQ(chooser.asked[0].folder, Home() + "/video/clips") << "shortened to what exists";
    EXPECT_EQ(chooser.asked[0].kind, FileDialogRequest::Kind::Folder);
    ASSERT_GE(script.seen.size(), 2u);
    EXPECT_NE(script.seen[0].message.find("Questo è un file, non una directory."), std::string::npos);

    // On a cancel the caller's folder must keep its last value.
    chooser.answers = {{}};
    EXPECT_EQ(AskDirectory(1526, &folder, nullptr), 0);
    EXPECT_EQ(folder, Home() + "/export/nuovo") << "unchanged on cancel";
}

TEST_F(FileRequesters, TypedFoldersAreJudgedByDriveAndNetworkForm)
{
    // Drive E: is a CD-ROM holding the video folder; Q: does not exist.
    SetDriveRoot('E', (Home() + "/video").c_str(), DRIVE_CDROM);
    const char* notValid = "Questo non è una cartella valida.";
    const char* badDrive = "Il drive non è valido.";
    // `message` is a part of the last box expected, or null where the path is accepted without
    // one. `create` marks the path that is asked about first and refused afterwards, which takes
    // two boxes.
    struct Case {
        std::string typed;
        bool accepted;
        const char* message; // null: none shown
        bool create = false; // OK to the creation question first
    } cases[] = {
        {"\\\\", false, notValid},
        {"\\\\server\\share", false, notValid},
        {"\\\\server\\share\\", false, notValid},
        {"Q:", false, badDrive},
        {"Q:\\nuova", false, badDrive},
        {"E:", true, nullptr},
        {"E:\\", true, nullptr},
        {"", true, nullptr},
        {"\\", true, nullptr},
        {"E:\\clips\\", true, nullptr},
        {"E:\\clip.avi", false, "Questo è un file, non una directory."},
        {"E:\\clip.avi\\sotto", false, "Poiché il CD-ROM è di sola lettura.", true},
    };
    CDirDialog dialog(Home().c_str(), nullptr, DirOption::PathEdit, nullptr);
    // One dialog judges the paths one after the other, so a refused path must not influence the
    // next.
    for (const Case& k : cases) {
        script.seen.clear();
        if (k.create)
            script.Queue({Press(1), Press(1)});
        else
            script.Queue({Press(1)});
        EXPECT_EQ(dialog.ChoosePath(k.typed), k.accepted) << k.typed;
        // The last box holds the verdict. In the `create` case the question comes first and the
        // reason for the failure after it, so front and back differ.
        const std::string shown = script.seen.empty() ? "" : script.seen.back().message;
        if (k.message) {
            EXPECT_NE(shown.find(k.message), std::string::npos) << k.typed << ": " << shown;
        } else {
            EXPECT_TRUE(script.seen.empty()) << k.typed << ": " << shown;
        }
        if (k.create && !script.seen.empty()) {
            EXPECT_NE(script.seen.front().message.find("Desideri crearla?"), std::string::npos);
        }
        // An accepted path shows no box and leaves its press in the queue, where the next case
        // would take it for its own answer.
        script.actions.clear();
    }

    // Drive paths name the drive's folders.
    EXPECT_TRUE(IsExistingDirectory("E:"));
    EXPECT_TRUE(IsExistingDirectory("E:\\clips\\"));
    EXPECT_FALSE(IsExistingDirectory("Q:\\"));
    // The drive's type does not stop CreateDirectoryTree: the path is turned into the mapped
    // folder, and the new folders appear below "video".
    EXPECT_TRUE(CreateDirectoryTree("E:\\nuova\\sotto"));
    EXPECT_TRUE(fs::is_directory(home.Path() / "video" / "nuova" / "sotto"));

    // A chosen drive opens at its root.
    chooser.answers = {{"E:\\"}};
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The selected path is the folder behind the drive, without the drive letter and without a
    // slash at the end.
    EXPECT_EQ(dialog.GetSelectedPath(), Home() + "/video");
    SetDriveRoot('E', nullptr);
}

TEST_F(FileRequesters, FolderOptionsImplyTheirLinesAndCreateTheStart)
{
    // The larger unit brings the options it builds on: 0x80 adds 0x40, 0x20 and 0x8, which gives
    // 0xE8. In the same way 0x10 brings 0x8.
    EXPECT_EQ(NormalizeDirOptions(0x80), 0x80u | 0x40 | 0x20 | 0x8);
    EXPECT_EQ(NormalizeDirOptions(0x10), 0x18u);
    // The mask is 0xC0FF, and 0x10300 has bits just outside it, so nothing is left.
    EXPECT_EQ(NormalizeDirOptions(0x10300), 0u) << "only 0x00FF and 0xC000 are kept";
    EXPECT_EQ(FormatInformationLine("Libero: %d", 0x20 | 0x8, 1234567890ull), "Libero: 1.234.567.890");
    EXPECT_EQ(FormatInformationLine("Libero: %d KB", NormalizeDirOptions(0x40), 2048ull * 1024), "Libero: 2.048 KB");
    EXPECT_EQ(FormatInformationLine("Libero: %d MB", NormalizeDirOptions(0x80), 3ull << 20), "Libero: 3 MB");
    // Without 0x20 no number is filled in and the template stays as it is, "%d" included.
    EXPECT_EQ(FormatInformationLine("Nessun %d", 0x8, 5), "Nessun %d");

    chooser.answers = {{}};
    CDirDialog dialog((Home() + "/nuovo/inizio").c_str(), nullptr,
                      DirOption::CreateStart | DirOption::ExtraRow | DirOption::InfoLine2, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The start folder is made even though the chooser is cancelled, so creating it does not wait
    // for an OK.
    EXPECT_TRUE(fs::is_directory(home.Path() / "nuovo" / "inizio"));
    EXPECT_EQ(dialog.extraLabel, "EXTRA:");
    // The extra row and two information lines: asking for the second line brings the first with
    // it.
    EXPECT_EQ(dialog.GetOptionalRowCount(), 3);
}

// The optional rows reach the chooser: the default file types, the extra
// field (its text comes back) and the lines with the free space of the
// folder the chooser is in.
TEST_F(FileRequesters, FolderRequesterRowsCarryTypesExtraTextAndFreeSpace)
{
    std::vector<std::string> lines;
    // Puts the request into the fixture's own list, so it can be checked in the usual way, and
    // then plays a user who edits the extra field.
    SetFileDialogAnswer([&](FileDialogRequest& request, std::vector<std::string>* paths) {
        chooser.asked.push_back(request);
        // The lines are a callback because the free space depends on the folder the chooser shows
        // at that moment.
        if (request.informationLines)
            lines = request.informationLines(Home() + "/video");
        request.extraText = "Serie 2";
        *paths = {Home() + "/video/clips"};
        return true;
    });
    CDirDialog dialog(Home().c_str(), nullptr,
                      DirOption::TypeList | DirOption::ExtraRow | DirOption::InfoLine2 | DirOption::InKB, nullptr);
    dialog.informationTemplates[0] = "Liberi: %d KB";
    dialog.informationTemplates[1] = "Seconda riga";
    dialog.extraText = "Serie 1";
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(chooser.asked.size(), 1u);
    const FileDialogRequest& asked = chooser.asked[0];
    using Types = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(asked.filters, (Types{{"Mostra solo le cartelle", "."}, {"Tutti i file (*.*)", "*.*"}}));
    EXPECT_EQ(asked.extraLabel, "EXTRA:");
    EXPECT_EQ(asked.extraText, "Serie 1");
    EXPECT_EQ(dialog.extraText, "Serie 2");
    EXPECT_EQ(dialog.GetSelectedPath(), Home() + "/video/clips");

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Seconda riga");
    ASSERT_EQ(lines[0].rfind("Liberi: ", 0), 0u) << lines[0];
    // "Liberi: " takes 8 characters and " KB" another 3, so the number starts at index 8 and is 11
    // shorter than the line.
    const std::string grouped = lines[0].substr(8, lines[0].size() - 11);
    std::string digits;
    // Counting from the right, each fourth character must be a dot. In "2.048" the dot is at index
    // 1 of 5, and 5 - 1 = 4. The rest are collected as digits.
    for (size_t i = 0; i < grouped.size(); ++i)
        if ((grouped.size() - i) % 4 == 0)
            EXPECT_EQ(grouped[i], '.') << lines[0];
        else
            digits += grouped[i];
    const auto free = RunCommand({PythonInterpreter(), "-c",
                                  "import os,sys; s=os.statvfs(sys.argv[1]); print(s.f_bavail*s.f_frsize//1024)",
                                  Home() + "/video"});
    const double python = std::stod(free.output);
    // Other programs may write to the disk between the two readings, so one percent and another
    // 1024 KB of difference are allowed.
    EXPECT_NEAR(std::stod(digits), python, python / 100 + 1024) << lines[0];

    // Without the options the chooser has none of the rows.
    chooser.asked.clear();
    CDirDialog plain(Home().c_str(), nullptr, DirOption::PathEdit, nullptr);
    ASSERT_EQ(plain.DoModal(), IDOK);
    EXPECT_TRUE(chooser.asked[0].filters.empty());
    EXPECT_TRUE(chooser.asked[0].extraLabel.empty());
    EXPECT_FALSE(chooser.asked[0].informationLines);
}

TEST_F(FileRequesters, SeveralChosenFoldersAreKeptSorted)
{
    for (const char* name : {"beta", "Alfa", "gamma"})
        fs::create_directories(home.Path() / "scelte" / name);
    // Chosen in the order gamma, beta, Alfa; the dialog returns the names sorted, and the selected
    // path is the first after sorting, not the first chosen.
    chooser.answers = {{Home() + "/scelte/gamma", Home() + "/scelte/beta", Home() + "/scelte/Alfa"}};
    CDirDialog dialog(Home().c_str(), nullptr, DirOption::Multiple, nullptr);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetChosenNames(), (std::vector<std::string>{"Alfa", "beta", "gamma"}));
    EXPECT_EQ(dialog.GetSelectedPath(), Home() + "/scelte/Alfa");
}

TEST_F(FileRequesters, TypedFolderNamesComplete)
{
    fs::create_directories(home.Path() / "c" / "WINDOWS");
    fs::create_directories(home.Path() / "c" / "Programmi");
    // "progetti" and "Programmi" differ in their first letter's case, which lets the cases below
    // show that "pro" and "Pro" find different folders. "prova.txt" would match "pro" as well if
    // files were counted.
    fs::create_directories(home.Path() / "c" / "progetti");
    std::ofstream(home.Path() / "c" / "prova.txt") << "x";
    const std::string c = Home() + "/c/";
    struct Case {
        std::string typed, completed;
    } cases[] = {
        {c + "WIN", c + "WINDOWS"},  // made "Windows", then all capitals after the capital N
        {c + "Win", c + "Win"},      // the typed text must begin the path with its case
        {c + "W", c + "Windows"},    // the capital matches: the name reads as a name
        {c + "pro", c + "progetti"}, // folders only, not the file
        {c + "Pro", c + "Programmi"}, {c + "x", c + "x"},
    };
    for (const Case& k : cases) {
        const FolderCompletion completion = CompleteFolderPath(k.typed);
        EXPECT_EQ(completion.text, k.completed) << k.typed;
        // The selection starts right after the typed text, so the added part is marked and further
        // typing replaces it. Where nothing matches, as with "x", this is the end of the text.
        EXPECT_EQ(completion.selectionStart, k.typed.size());
    }
}

} // namespace

namespace {

TEST_F(FileRequesters, ModelRequestersAnswerThroughTheShell)
{
    // Fills the hooks in the shared services table, through which the calls below are made.
    // RemoveModelRequesters must set them back to null, as the last lines check through the same
    // table.
    InstallModelRequesters();
    RequesterServices& services = GetRequesterServices();
    const std::string proposal = Home() + "/video/clip.avi";
    // The second name has 300 letters, more than MAX_PATH can hold, whatever folder stands before
    // it.
    chooser.answers = {{Home() + "/video/nuovo.wav"}, {Home() + "/video/" + std::string(300, 'n') + ".wav"}};
    char path[MAX_PATH] = {};
    bool changed = false;
    ASSERT_TRUE(services.AskFileName(402, 1518, proposal.c_str(), path, sizeof path, &changed));
    EXPECT_STREQ(path, (Home() + "/video/nuovo.wav").c_str());
    EXPECT_TRUE(changed);
    EXPECT_EQ(chooser.asked[0].fileName, "clip.avi");
    EXPECT_FALSE(services.AskFileName(402, 1518, proposal.c_str(), path, sizeof path, &changed))
        << "a path longer than the caller's buffer is refused, not cut";

    chooser.answers = {{Home() + "/video/clips"}};
    char folder[MAX_PATH] = {};
    ASSERT_TRUE(services.AskDirectory(1526, 200, Home().c_str(), folder, sizeof folder));
    EXPECT_STREQ(folder, (Home() + "/video/clips").c_str());

    script.Queue({Press(2)});
    // The answer is the number of the button, counted from 1, so the second button gives 2.
    EXPECT_EQ(services.AskTwoButtons("Sovrascrivere?", 1638, 1940), 2);

    // Title and group files: the subject is the chooser's description row.
    SetFileDialogAnswer([this](FileDialogRequest& request, std::vector<std::string>* paths) {
        // Noted before the text is replaced, so the request still shows the subject passed in,
        // "Titoli", while the caller gets the new one.
        chooser.asked.push_back(request);
        request.description = "Titoli di coda";
        *paths = {Home() + "/video/coda.tfx"};
        return true;
    });
    std::string subject = "Titoli";
    ASSERT_TRUE(GetRequesterServices().AskFileNameWithSubject(144, 146, (Home() + "/video/titolo.tfx").c_str(), path,
                                                              sizeof path, &subject));
    EXPECT_STREQ(path, (Home() + "/video/coda.tfx").c_str());
    EXPECT_EQ(subject, "Titoli di coda");
    EXPECT_EQ(chooser.asked.back().description, "Titoli");
    EXPECT_EQ(chooser.asked.back().fileName, "titolo.tfx");

    // A notice the user hides (ticked) is not shown again.
    const size_t seen = script.seen.size();
    // The tick in the second argument hides the notice for good under its key. One press is queued
    // for two calls, and the window count may rise by one only.
    script.Queue({Press(1, 1)});
    GetRequesterServices().ShowHideableNotice("Serie 3D fuori posto", 2719, "TEXT_DONT_SHOW_3D_SERIES_DROP_ERROR");
    GetRequesterServices().ShowHideableNotice("Serie 3D fuori posto", 2719, "TEXT_DONT_SHOW_3D_SERIES_DROP_ERROR");
    ASSERT_EQ(script.seen.size(), seen + 1);
    EXPECT_NE(script.seen.back().message.find("Serie 3D"), std::string::npos);
    RemoveModelRequesters();
    EXPECT_EQ(services.AskFileName, nullptr);
    EXPECT_EQ(GetRequesterServices().AskFileNameWithSubject, nullptr);
    EXPECT_EQ(GetRequesterServices().ShowHideableNotice, nullptr);
}

// The windows as a person sees them: a timer in their loops notes each
// window's title and texts, answers a question with No and closes the
// chooser; with `typed`, the chooser's OK first takes that name.
std::vector<std::string> g_chooserTexts, g_questionTexts;
// The name to type into the chooser, used once: the timer clears it as it types, and an empty text
// means that nothing is left to type.
std::string g_typed;

BOOL CALLBACK NoteText(HWND child, LPARAM into)
{
    // The parameter carries the address of the list to fill. Returning TRUE keeps the enumeration
    // going to the last child.
    reinterpret_cast<std::vector<std::string>*>(into)->push_back(tev::user::WindowTextOf(child));
    return TRUE;
}

std::vector<std::string> TextsOf(HWND window)
{
    std::vector<std::string> texts{tev::user::WindowTextOf(window)};
    EnumChildWindows(window, NoteText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// The question is looked for first, because the chooser stays open behind it and would be found as
// well. With a name to type, the ticks go like this: type it and press OK, answer the question
// with No, then read the chooser that is still open and close it.
void CALLBACK LookAndAnswer(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (HWND question = FindWindow("TevMessageBox", nullptr)) {
        g_questionTexts = TextsOf(question);
        // Posted and not sent, so the window handles the answer in its own loop after this
        // callback has returned.
        PostMessage(question, WM_COMMAND, IDNO, 0);
    } else if (HWND chooser = FindWindow("TevFileDialog", nullptr); chooser && !g_typed.empty()) {
        SetDlgItemText(chooser, 101, g_typed.c_str());
        g_typed.clear();
        PostMessage(chooser, WM_COMMAND, IDOK, 0);
    } else if (chooser) {
        // The timer stops before the chooser is told to close, so no later tick can overwrite the
        // texts just read.
        KillTimer(nullptr, timer);
        g_chooserTexts = TextsOf(chooser);
        PostMessage(chooser, WM_CLOSE, 0, 0);
    }
}

TEST_F(FileRequesters, ChoosersSpeakTheProgramsLanguage)
{
    InstallFileRequesterTexts();
    SetFileDialogAnswer(nullptr); // the real windows
    using Texts = std::vector<std::string>;
    const auto contains = [](const Texts& texts, const Texts& wanted) {
        return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& w) {
            return std::find(texts.begin(), texts.end(), w) != texts.end();
        });
    };
    const std::string existing = "clip.avi";
    char file[512] = {};
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    // The filter list ends with two zeros: the one written here and the one the compiler adds to
    // the literal.
    ofn.lpstrFilter = "Video\0*.avi\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    // The structure keeps a plain pointer to this text, so the string has to live as long as `ofn`
    // is used.
    const std::string video = Home() + "/video";
    ofn.lpstrInitialDir = video.c_str();
    struct Case {
        std::function<void()> open;
        Texts chooser;
    } cases[] = {
        {[&] { GetOpenFileName(&ofn); }, {"Apri", "Cerca in:", "Nome file:", "Tipo file:", "&Apri", "Annulla"}},
        {[&] { GetSaveFileName(&ofn); }, {"Salva con nome", "Cerca in:", "Nome file:", "Tipo file:", "&Salva"}},
        {[&] {
             BROWSEINFO folder{nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
             // The returned item belongs to the caller. The timer closes the chooser, so it is
             // null here, which CoTaskMemFree accepts.
             CoTaskMemFree(SHBrowseForFolder(&folder));
         },
         {"Scegli una cartella", "Cartella:", "OK", "Annulla"}},
    };
    for (const Case& c : cases) {
        g_chooserTexts.clear();
        // The call that opens the chooser blocks, so the timer has to run before it; its ticks
        // arrive through the chooser's own message loop.
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, LookAndAnswer);
        c.open();
        // Normally the timer has ended itself by now. This covers the case that no chooser was
        // found, so that it does not tick on into the next one.
        KillTimer(nullptr, timer);
        EXPECT_TRUE(contains(g_chooserTexts, c.chooser)) << c.chooser[0];
    }

    // Saving over a file asks in the program's words; No keeps the chooser open.
    g_questionTexts.clear();
    // The name belongs to a file that exists in the start folder, and OFN_OVERWRITEPROMPT turns
    // that into the question.
    g_typed = existing;
    ofn.Flags = OFN_OVERWRITEPROMPT;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, LookAndAnswer);
    // No sends the user back to the chooser, which the timer then closes, so the call ends as a
    // cancel.
    EXPECT_FALSE(GetSaveFileName(&ofn));
    KillTimer(nullptr, timer);
    EXPECT_TRUE(
        contains(g_questionTexts, {"Salva con nome", "il file \n'clip.avi' \nesiste già! Sovrascrivere?", "Sì", "No"}));
    EXPECT_TRUE(contains(g_chooserTexts, {"Salva con nome"})) << "still open after No";
    // The texts are shared by the whole process and are set back to the defaults for later tests.
    SetFileDialogTexts({});
}

// The buttons of the system box on the screen, and the box answered with
// its last one.
void CALLBACK LookAndAnswerSystemBox(HWND, UINT, UINT_PTR, DWORD)
{
    if (HWND box = FindWindow("TevMessageBox", nullptr)) {
        g_questionTexts = TextsOf(box);
        // The box is not asked which buttons it has, so three answers are posted: IDNO fits the
        // yes/no box, IDCANCEL the OK/cancel box and IDIGNORE the one with three buttons.
        for (const int answer : {IDNO, IDCANCEL, IDIGNORE})
            PostMessage(box, WM_COMMAND, answer, 0);
    }
}

// The system's own boxes (the first start's question among them) answer in
// the program's words too, each choice with its first letter underlined.
TEST_F(FileRequesters, SystemBoxesSpeakTheProgramsLanguage)
{
    InstallSystemBoxTexts();
    struct Case {
        UINT type;
        // The bytes C3 AC are the UTF-8 form of "ì", so the first caption reads "&Sì".
        std::vector<std::string> buttons;
    } cases[] = {{MB_YESNO, {"&S\xC3\xAC", "&No"}},
                 {MB_OKCANCEL, {"OK", "Annulla"}},
                 {MB_ABORTRETRYIGNORE, {"&Interrompi", "&Riprova", "&Ignora"}}};
    for (const Case& c : cases) {
        g_questionTexts.clear();
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, LookAndAnswerSystemBox);
        // MessageBox gives 0 when it fails, so any other value means that a button answered the
        // box.
        EXPECT_NE(MessageBox(nullptr, "Continuare?", "tev4", c.type | MB_ICONQUESTION), 0);
        KillTimer(nullptr, timer);
        for (const std::string& button : c.buttons)
            EXPECT_NE(std::find(g_questionTexts.begin(), g_questionTexts.end(), button), g_questionTexts.end())
                << button << " of " << c.type;
    }
    SetMessageBoxTexts({});
}

} // namespace
