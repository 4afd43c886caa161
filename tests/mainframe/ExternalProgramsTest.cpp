// Programs beside this one: why a start failed, a companion started or its
// download offered (the desktop opener and the companion are recording
// scripts), and a picture edited outside read again by the idle check.
#include "mainframe/ExternalPrograms.h"
#include "mainframe/MainFrameInstall.h"

#include "tests/support/ArrangementBuilder.h"
#include "tests/support/LoaderFixture.h"
#include "tests/support/RecordingScript.h"
#include "tests/support/RequesterFixture.h"
#include "tests/support/ToneArrangement.h"

#include "core/File.h"
#include "core/HeadlessUiSink.h"
#include "core/MainFrameServices.h"
#include "core/UiSink.h"
#include "core/UsageCounterServices.h"
#include "export/ModuleHost.h"
#include "model/ExplorerServices.h"
#include "mainframe/PictureExport.h"
#include "video/ObjectGeometry.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "platform/user/FileDialogs.h"
#include "projectfiles/ProjectLoader.h"
#include "shell/OnlineCommands.h"
#include "core/ProgramLaunch.h"
#include "shell/OnlineServices.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"
#include "video/SettingsDialogServices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utime.h>
#include "TestSupport.h"

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// Covers what happens around programs started from this one: the message for a failed start, the
// download offered for a missing companion, the mixdown handed to the music editor, and a picture
// read again after it was written outside. Saving picture objects as JPEG files and choosing audio
// export modules are tested here too. The music editor and the desktop opener are scripts that
// write down their arguments, so a test learns of a start from the file they leave. Requester
// answers are queued before the call that asks, and global settings and hooks are put back
// afterwards.
TEST(StartFailures, TheReasonFollowsTheCommandLine)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    // error is the errno of the failed start, result the code made from it, and reason the
    // beginning of the text shown for that code.
    struct Case {
        int error, result;
        const char* reason;
    };
    for (const Case& c : {Case{ENOENT, 2, "Impossibile trovare il file"}, Case{ENOTDIR, 3, "Path non valido"},
                          Case{EACCES, 5, "Attempt was made"}, Case{ENOMEM, 8, "Memoria insufficiente"},
                          Case{ENOEXEC, 11, "File eseguibile non valido"}, Case{EIO, 0, "La memoria del sistema"}}) {
        EXPECT_EQ(StartResultOf(c.error), c.result) << c.error;
        ShowWinExecError(c.result, "/opt/editor");
        const auto boxes = sink.Events(UiEventKind::Box);
        ASSERT_FALSE(boxes.empty());
        // Finding the text at position 0 makes this a prefix test: the box must open with the
        // command line, a line break and the reason, while the rest of the text is left open.
        EXPECT_EQ(boxes.back().text.rfind(std::string("/opt/editor\n") + c.reason, 0), 0u) << boxes.back().text;
    }
    // Counted before the two calls, so that the size check below shows both that 32 added no box
    // and that 7 added exactly one.
    const size_t shown = sink.Events(UiEventKind::Box).size();
    EXPECT_EQ(ShowWinExecError(32, "/opt/editor"), 0); // a start
    ShowWinExecError(7, "/opt/editor");                // no text of its own
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), shown + 1);
    EXPECT_EQ(boxes.back().text, "/opt/editor\n");
}

TEST(StartFailures, AMissingMusicEditorIsToldWithItsPath)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    std::snprintf(SaveSampleBase.MusicEditorPath, sizeof SaveSampleBase.MusicEditorPath, "/nonexistent/editor");
    // The call returns 1 even though nothing could be started; the failure shows only in the box.
    EXPECT_EQ(RunMusicEditorAndSendFile("/tmp/mix.wav"), 1);
    auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "/nonexistent/editor\nImpossibile trovare il file");

    // Set up in the settings after the failure, the editor starts with the file.
    const TempDir home;
    const fs::path started = home.Path() / "started.txt";
    // Static, because the lambda below captures nothing and still has to read the path.
    static std::string editor;
    editor = WriteRecordingScript(home.Path() / "editor", started);
    static int offers;
    offers = 0;
    // Plays the part of the settings dialog: it stores a path that works and returns true, after
    // which the same call tries the start again.
    GetSettingsDialogServices().AskThenOpenExternalAudioEditorSetting = [] {
        ++offers;
        std::snprintf(SaveSampleBase.MusicEditorPath, sizeof SaveSampleBase.MusicEditorPath, "%s", editor.c_str());
        return true;
    };
    EXPECT_EQ(RunMusicEditorAndSendFile("/tmp/mix.wav"), 1);
    GetSettingsDialogServices().AskThenOpenExternalAudioEditorSetting = nullptr;
    SaveSampleBase.MusicEditorPath[0] = '\0';
    EXPECT_EQ(offers, 1);
    // One box from the first call and one from the failed first try of the second call. The retry
    // succeeds and adds none.
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 2u);
    EXPECT_EQ(RecordedArguments(started), std::vector<std::string>{"/tmp/mix.wav"});
}

// The desktop opener and the companions replaced by recording scripts; the
// download question answered by a script.
struct CompanionTest : RequesterWithMainWindow {
    void SetUp() override
    {
        RequesterWithMainWindow::SetUp();
        fs::create_directories(home.Path() / "bin");
        // The script bears the name of the desktop's opener, and its folder goes to the front of
        // PATH, so it is found first. The old entries stay behind it so that other programs can
        // still be found.
        WriteRecordingScript(home.Path() / "bin/xdg-open", opened);
        oldPath = std::getenv("PATH");
        setenv("PATH", ((home.Path() / "bin").string() + ":" + oldPath).c_str(), 1);
        // A use is kept as group/name; the three numbers passed with it are dropped.
        GetUsageCounterServices().CountUse = [](const char* name, const char* group, uint32_t, int32_t, int32_t) {
            uses.push_back(std::string(group) + "/" + name);
        };
        uses.clear();
    }
    void TearDown() override
    {
        // PATH, the hooks and the editor setting belong to the whole process, so they would
        // otherwise reach into the tests that follow.
        setenv("PATH", oldPath.c_str(), 1);
        GetUsageCounterServices().CountUse = nullptr;
        GetOnlineServices().QueryRedirectValue = nullptr;
        GetOnlineServices().OpenWebLink = nullptr;
        SaveSampleBase.MusicEditorPath[0] = '\0';
        RequesterWithMainWindow::TearDown();
    }
    // Static so that the hook, which captures nothing, can reach it. It therefore survives from
    // test to test and is cleared in SetUp.
    static inline std::vector<std::string> uses;
    // This can use home because the base fixture is constructed before this member.
    fs::path opened = home.Path() / "opened.txt";
    std::string oldPath;
};

TEST_F(CompanionTest, AnInstalledCompanionIsStartedAndCounted)
{
    const fs::path started = home.Path() / "started.txt";
    // The space in the file name shows that the stored path is run as one program and not split
    // into a program and an argument.
    const std::string editor = WriteRecordingScript(home.Path() / "music editor", started);
    std::snprintf(SaveSampleBase.MusicEditorPath, sizeof SaveSampleBase.MusicEditorPath, "%s", editor.c_str());
    OpenDownloadLinkOfKey("MusicEditorDownloadLink");
    // The empty list shows that no arguments were passed, and the existence of the file shows that
    // the script did run.
    EXPECT_EQ(RecordedArguments(started), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(started));
    // The use is counted under the program's file name, without its folder.
    EXPECT_EQ(uses, std::vector<std::string>{"EXTERNAL_PROGRAM/music editor"});
    EXPECT_TRUE(script.seen.empty()) << "nothing asked";
}

TEST_F(CompanionTest, AMissingCompanionOffersItsDownloadPage)
{
    // The link table knows the cover editor's page; other keys keep the
    // fallback.
    GetOnlineServices().OpenWebLink = [](const char* key, const char* fallback, const char* query) {
        EXPECT_EQ(query, nullptr);
        (void)OpenWebAddress(std::strcmp(key, "CoverEditorDownloadLink") == 0 ? "https://dl.example/cover" : fallback);
    };
    script.Queue({Press(1)}); // "Download"
    OpenDownloadLinkOfKey("CoverEditorDownloadLink");
    EXPECT_EQ(RecordedArguments(opened), std::vector<std::string>{"https://dl.example/cover"});
    // An accepted download is counted under the key of its link, not under a program name.
    EXPECT_EQ(uses, std::vector<std::string>{"EXTERNAL_PROGRAM/call download: CoverEditorDownloadLink"});
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_NE(script.seen[0].message.find("Il programma aggiuntivo non è installato"), std::string::npos);
    EXPECT_EQ(script.seen[0].captions[0], "Download");

    // Cancelled: nothing opens, nothing is counted; the burner's key falls
    // back to the maker's home page.
    fs::remove(opened);
    // Emptied so that the check after the cancelled question sees only what that question caused.
    uses.clear();
    script.Queue({Press(2)});
    OpenDownloadLinkOfKey("BurnerDownloadLink");
    EXPECT_TRUE(uses.empty());
    script.Queue({Press(1)});
    OpenDownloadLinkOfKey("BurnerDownloadLink");
    EXPECT_EQ(RecordedArguments(opened), std::vector<std::string>{kMakerHomePage});
    EXPECT_EQ(uses, std::vector<std::string>{"EXTERNAL_PROGRAM/call download: FlarnixDownloadLink"});
}

TEST_F(CompanionTest, TheMusicEditorGetsTheMixdownPathWholeAsItsOwnArgument)
{
    const fs::path started = home.Path() / "started.txt";
    const std::string editor = WriteRecordingScript(home.Path() / "music editor", started);
    std::snprintf(SaveSampleBase.MusicEditorPath, sizeof SaveSampleBase.MusicEditorPath, "%s", editor.c_str());
    // A shell would split this name at the space and the semicolon and run the part in $( ).
    // Arriving unchanged as a single argument, it shows that the path is passed to the editor
    // directly. The file itself needn't exist, as only its path is handed over.
    const std::string mixdown = "/tmp/my \"mix\" $(touch x); 1.wav";
    EXPECT_EQ(RunMusicEditorAndSendFile(mixdown), 1);
    EXPECT_EQ(RecordedArguments(started), std::vector<std::string>{mixdown});
    EXPECT_TRUE(script.seen.empty()) << "nothing to report";
}

TEST_F(CompanionTest, TheMovieIsMixedIntoAWaveFileTheUserNamesAndHandedToTheMusicEditor)
{
    const fs::path started = home.Path() / "started.txt";
    const std::string editor = WriteRecordingScript(home.Path() / "music editor", started);
    std::snprintf(SaveSampleBase.MusicEditorPath, sizeof SaveSampleBase.MusicEditorPath, "%s", editor.c_str());
    const fs::path exports = home.Path() / "exports";
    fs::create_directories(exports);
    // The requester is expected to open in this folder, which is checked on the first request
    // below.
    SetPathSetting(kWorkFolderExport, nullptr, exports.c_str(), 0);
    static std::vector<std::string> shown;
    shown.clear();
    GetExplorerServices().ShowFileInExplorer = [](const char* path) { shown.push_back(path); };
    // 24000 samples at 48000 per second make half a second of sound. The same two numbers are read
    // back from the finished wave file.
    ToneArrangement tones{1, 48000, 24000};
    tones.AddTone(0, 0, 24000, 440.0);
    // The name proposed in the requester is made from this one by changing its extension, so
    // Holiday.mvm becomes Holiday.WAV.
    std::snprintf(tones.project.pi_FileName, sizeof tones.project.pi_FileName, "Holiday.mvm");

    // The first name is taken; the overwrite question is declined, and the
    // second name, typed without extension, becomes a .WAV file.
    const fs::path taken = exports / "taken.WAV";
    WriteFileText(taken, "keep me");
    std::vector<FileDialogRequest> asked;
    // The request is stored before the size is looked at, so the first call sees 1 and answers
    // with the taken name; any later call answers with the new one.
    SetFileDialogAnswer([&](FileDialogRequest& request, std::vector<std::string>* paths) {
        asked.push_back(request);
        *paths = {asked.size() == 1 ? taken.string() : (exports / "fresh").string()};
        return true;
    });
    // This answers the overwrite question, not the file requester. Declining it must bring the
    // requester up again instead of ending the export.
    script.Queue({Press(2)}); // "Annulla"
    EXPECT_TRUE(EditMixdownInMusicEditor(&tones.project));
    SetFileDialogAnswer(nullptr);

    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "Esporta film...");
    EXPECT_EQ(asked[0].fileName, "Holiday.WAV");
    EXPECT_EQ(fs::path(asked[0].folder), exports);
    EXPECT_EQ(asked[1].fileName, "taken.WAV") << "asked again with the refused name";
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_NE(script.seen[0].message.find(taken.string()), std::string::npos);
    EXPECT_EQ(script.seen[0].captions[0], "Sovrascrivi");
    // The declined file still has its old content, so nothing was written to it before the
    // question was answered.
    EXPECT_EQ(ReadFileText(taken), "keep me");

    const std::string wave = (exports / "fresh.WAV").string();
    // The sound tool reads the header back: 24000 samples, 2 channels, 16 bits and 48000 samples
    // per second.
    for (const auto& [option, wanted] :
         std::vector<std::pair<std::string, std::string>>{{"-s", "24000"}, {"-c", "2"}, {"-b", "16"}, {"-r", "48000"}})
        EXPECT_EQ(RunCommand({"soxi", option, wave}).output, wanted + "\n") << option;
    // The finished file is both shown in the explorer and given to the editor, each time under the
    // name with the added extension.
    EXPECT_EQ(shown, std::vector<std::string>{wave});
    EXPECT_EQ(RecordedArguments(started), std::vector<std::string>{wave});

    // Cancelling the requester, and a project that is not a movie, make nothing.
    fs::remove(started);
    // A cancelled requester makes the call return false, with no file and no start.
    SetFileDialogAnswer([](FileDialogRequest&, std::vector<std::string>*) { return false; });
    EXPECT_FALSE(EditMixdownInMusicEditor(&tones.project));
    // The kind of project is checked before a name is asked for, so the requester's answer must
    // not be called at all. If it is, the test fails there.
    tones.project.pi_Kind = PROJEKT_KIND_WAVE;
    SetFileDialogAnswer([&](FileDialogRequest&, std::vector<std::string>*) {
        ADD_FAILURE() << "no name is asked outside video mode";
        return false;
    });
    EXPECT_FALSE(EditMixdownInMusicEditor(&tones.project));
    SetFileDialogAnswer(nullptr);
    EXPECT_FALSE(fs::exists(started));
    GetExplorerServices().ShowFileInExplorer = nullptr;
    ForgetWorkFolders();
}

// A picture object's material open in another program: two objects use it.
struct EditedOutsideTest : loader::LoaderTest {
    void SetUp() override
    {
        LoaderTest::SetUp();
        path = dir / "media/photo.png";
        // The picture has to exist before it is loaded. Its 64 x 48 size is also what the saving
        // test compares with.
        Draw("red", 64, 48, 0);
        material = LoadProject(path.c_str(), LOAD_MODE_STANDALONE, nullptr, 2, 0, -1, 120.0f, nullptr);
        ASSERT_NE(material, nullptr);
        SampleInfo* sample = FirstEntry<SampleInfo>(&material->pi_SampleInfoList);
        ASSERT_NE(sample, nullptr);
        arrangement = std::make_unique<ArrangementBuilder>(2);
        for (int track = 0; track < 2; ++track) {
            PlayListEntry* o = arrangement->Add(track, 0, 22050, MF_PICTURE);
            // The object gives up the sample it was built with before its pointer is replaced, and
            // then locks the shared one. Each object thus holds one lock on the sample it points
            // to.
            UnLockSample(o->ple_SI);
            o->ple_PI = material;
            o->ple_SI = sample;
            LockSample(sample);
            // The check compares the file's write time with this one to tell whether the picture
            // was written since.
            o->ple_ExternalEditTime = GetLastWriteTime(path.c_str());
            objects.push_back(o);
        }
        ASSERT_TRUE(ObjectMediaFlags(objects[0]) & MF_PICTURE);
        // Marks the material as open in another program. The material read in its place later
        // doesn't carry the flag.
        material->pi_Flags |= PI_FLAG_EDITED_OUTSIDE;
    }
    void TearDown() override
    {
        // The objects point into the loaded material, so they go before the base fixture is torn
        // down.
        arrangement.reset();
        LoaderTest::TearDown();
    }
    // The editor writes the picture, `later` seconds on.
    void Draw(const char* colour, int width, int height, int later)
    {
        // Writes a single frame of plain colour over the old file; -y keeps ffmpeg from asking.
        loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                     std::string("color=c=") + colour + ":s=" + std::to_string(width) + "x" + std::to_string(height),
                     "-frames:v", "1", path});
        // The times are set by hand, so a rewrite counts as newer at once without the test having
        // to wait for the clock.
        struct utimbuf times {};
        times.modtime = times.actime = std::time(nullptr) + later;
        utime(path.c_str(), &times);
    }
    std::string path;
    ProjektInfo* material = nullptr;
    std::unique_ptr<ArrangementBuilder> arrangement;
    std::vector<PlayListEntry*> objects;
};

TEST_F(EditedOutsideTest, AWrittenPictureIsReadAgainOnceAndBothObjectsFollowIt)
{
    // The file still has the time noted at loading, so this check must leave the objects alone.
    CheckExternallyEditedFiles();
    EXPECT_EQ(objects[0]->ple_PI, material) << "not written since";
    Draw("blue", 80, 60, 5);
    Draw("green", 96, 72, 10); // twice before the check: read once, with the later time
    CheckExternallyEditedFiles();
    // Both objects must end up on the same new material and its sample, not on a copy each.
    ProjektInfo* fresh = objects[0]->ple_PI;
    ASSERT_NE(fresh, material);
    EXPECT_EQ(objects[1]->ple_PI, fresh);
    EXPECT_EQ(objects[1]->ple_SI, FirstEntry<SampleInfo>(&fresh->pi_SampleInfoList));
    EXPECT_FALSE(fresh->pi_Flags & PI_FLAG_EDITED_OUTSIDE);
    // The noted time moves on to that of the second write. Without this the next check would take
    // the picture for changed again.
    EXPECT_EQ(objects[0]->ple_ExternalEditTime, GetLastWriteTime(path.c_str()));
    EXPECT_TRUE(objects[1]->ple_Flags & PLE_REDRAW);
    CheckExternallyEditedFiles();
    EXPECT_EQ(objects[0]->ple_PI, fresh) << "read once";
}

TEST_F(EditedOutsideTest, AFileThatIsGoneIsNotReadAgain)
{
    fs::remove(path);
    // With the file gone there is nothing to read, and the objects keep the material they have.
    CheckExternallyEditedFiles();
    EXPECT_EQ(objects[0]->ple_PI, material);
}

} // namespace

// The width x height ffprobe reads from a picture file.
std::string ProbedSize(const std::string& file)
{
    // The options leave just the two numbers with an x between them, as in 64x48, which can be
    // compared directly with the expected size.
    const std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 '" + file + "'";
    // Stays empty if the program can't be run or prints nothing, and the comparison in the test
    // then fails.
    std::string size;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[64] = {};
        if (fgets(line, sizeof line, pipe))
            size = line;
        pclose(pipe);
    }
    // The output ends in a line break, which would spoil the comparison.
    while (!size.empty() && (size.back() == '\n' || size.back() == '\r'))
        size.pop_back();
    return size;
}

TEST_F(EditedOutsideTest, PictureObjectsAreSavedTurnedAsJpegFilesBesideTheirSource)
{
    struct Case {
        uint32_t quarterTurns;
        const char* size; // of the 64 x 48 picture
    };
    // Each save takes the next number that is free, so the three turns below end up in photo_1,
    // photo_2 and photo_3.
    int n = 0;
    for (const Case& c : {Case{0, "64x48"}, Case{1, "48x64"}, Case{2, "64x48"}}) {
        // Only the rotation bits are replaced; the object's other picture flags stay. One quarter
        // turn swaps the sides, so 64 x 48 becomes 48 x 64, while two turns keep them.
        objects[0]->ple_PictureFlags = (objects[0]->ple_PictureFlags & ~PICTURE_ROTATION_MASK) | c.quarterTurns;
        PlayListEntry* chosen[] = {objects[0]};
        ASSERT_TRUE(SaveObjectsAsPictures(chosen, 1, true)) << c.quarterTurns;
        const std::string written = dir / ("media/photo_" + std::to_string(++n) + ".jpg");
        EXPECT_EQ(ProbedSize(written), c.size) << c.quarterTurns;
    }
    objects[1]->ple_PictureFlags &= ~PICTURE_ROTATION_MASK;
    // Three files exist by now, so the two objects get photo_4 and photo_5, and there must be no
    // sixth. The last argument, true, takes the names without asking.
    EXPECT_TRUE(SaveObjectsAsPictures(objects.data(), 2, true)) << "both objects";
    EXPECT_TRUE(fs::exists(dir / "media/photo_5.jpg"));
    EXPECT_FALSE(fs::exists(dir / "media/photo_6.jpg"));
}

// As the audio save-as dialog asks for them, through the frame's services.
TEST(AudioExportModules, EachSoundKindGetsTheModuleWritingItsFormat)
{
    // The modules are looked for in this folder, so it is set before the first one is asked for.
    SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
    InstallMainFrameServices();
    struct Case {
        int kind;
        const char* extension; // nullptr: no module
    };
    // Kind 2 lies between two kinds that have a module and still gives null, as do the values past
    // either end. A caller has to test the result before using it.
    for (const Case& c :
         {Case{0, "wav"}, Case{1, "mp3"}, Case{3, "wmv"}, Case{2, nullptr}, Case{4, nullptr}, Case{-1, nullptr}}) {
        IZQVideoExport* module = GetMainFrameServices().CreateAudioExportModule(c.kind);
        if (!c.extension) {
            EXPECT_EQ(module, nullptr) << c.kind;
            continue;
        }
        ASSERT_NE(module, nullptr) << c.kind;
        FormatInfo info = MakeFormatInfo(VSI_ALL);
        EXPECT_EQ(module->GetFormatInfo(&info, nullptr), S_OK);
        EXPECT_STREQ(info.vsi_Extension, c.extension) << c.kind;
        // The caller holds a reference to the module it was given and has to release it.
        module->Release();
    }
    RemoveMainFrameServices();
    SetModuleLibraryFolder(nullptr);
}

TEST_F(EditedOutsideTest, EachPictureNameIsConfirmedRenamedOrAllTakenAutomatically)
{
    ScriptedAnswers script;
    // The previous answerer is kept and put back at the end, because the scripted one lives only
    // as long as this test.
    IRequesterAnswers* before = SetRequesterAnswers(&script);
    std::vector<std::string> renamed, titles;
    // An empty list stands for a cancelled requester. The title is noted either way, so a
    // cancelled call still shows up in titles.
    SetFileDialogAnswer([&](const FileDialogRequest& request, std::vector<std::string>* paths) {
        titles.push_back(request.title);
        if (renamed.empty())
            return false;
        *paths = renamed;
        return true;
    });
    script.Queue({Press(4)}); // "Annulla"
    // Cancelling at the first object ends the whole run: two objects were passed, but only one
    // question is seen.
    EXPECT_FALSE(SaveObjectsAsPictures(objects.data(), 2, false));
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].message, "Salvare l'oggetto \"" + std::string(objects[0]->ple_Name) + "\" come foto?\r\n" +
                                          fs::path(dir / "media/photo_1.jpg").string());
    script.Queue({Press(2)}); // "Rinomina", and the file requester cancelled
    // Cancelling the file requester after choosing to rename also ends the run, and the proposed
    // file isn't written.
    EXPECT_FALSE(SaveObjectsAsPictures(objects.data(), 2, false));
    EXPECT_FALSE(fs::exists(dir / "media/photo_1.jpg"));
    EXPECT_EQ(titles, std::vector<std::string>{"Salva foto come..."});
    renamed = {dir / "media/chosen.png"};
    // The first object goes to the chosen name. For the second, all automatic takes the proposed
    // name, which is still photo_1 since nothing has used it yet.
    script.Queue({Press(2), Press(3)}); // renamed, then "Tutto automatico"
    EXPECT_TRUE(SaveObjectsAsPictures(objects.data(), 2, false));
    EXPECT_TRUE(fs::exists(dir / "media/chosen.jpg")) << "the extension is made .jpg";
    EXPECT_TRUE(fs::exists(dir / "media/photo_1.jpg"));
    script.Queue({Press(1), Press(1)}); // "OK" twice
    EXPECT_TRUE(SaveObjectsAsPictures(objects.data(), 2, false));
    // The count runs over the whole test: 1 for the cancel, 1 for the cancelled rename, 2 for the
    // rename with all automatic, and 2 for the last run. That run asks again, so the automatic
    // choice held only for its own call.
    EXPECT_EQ(script.seen.size(), 6u) << "none after all automatic";
    // photo_1 was already there, so the two confirmed names are photo_2 and photo_3.
    EXPECT_TRUE(fs::exists(dir / "media/photo_3.jpg"));
    SetFileDialogAnswer(nullptr);
    SetRequesterAnswers(before);
}
