// The export option rules and texts, free numbered names, the disk-space
// check, path prefixes and the external preview's start without a shell.
#include "ExportFixture.h"

#include "core/ProgramVersion.h"
#include "export/ExportConfigEasy.h"
#include "export/ExportHelpers.h"
#include "platform/registry/Registry.h"
#include "export/ExportOptions.h"
#include "export/ExportUtilities.h"
#include "audio/RequesterServices.h"
#include "platform/user/MessageQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Adds nothing of its own to the fixture. The tests below use its temp folder for files on disk
// and its sink for the user-interface events that were recorded.
class ExportRulesTest : public ExportFixture {};

TEST_F(ExportRulesTest, FrameSizeRateAspectAndSampleRateRules)
{
    CExportResolutionList sizes;
    EXPECT_EQ(sizes.GetCount(), 10); // PAL: three 576-line sizes
    int32_t w = 0, h = 0;
    ASSERT_TRUE(sizes.GetAt(0, w, h));
    // Width and height are folded into one number so that a single comparison checks both; 160 x
    // 120 becomes 1600120. This is unambiguous as long as heights stay below 10000.
    EXPECT_EQ(w * 10000 + h, 160 * 10000 + 120);
    ASSERT_TRUE(sizes.GetAt(9, w, h));
    EXPECT_EQ(w * 10000 + h, 1920 * 10000 + 1080);
    EXPECT_FALSE(sizes.GetAt(10, w, h));
    EXPECT_TRUE(sizes.Contains(768, 576));

    struct SizeCase {
        int32_t w, h;
        bool invalid;
        int32_t cw, ch;
    };
    // 1922 lies well inside the range but leaves 2 when divided by the 4 passed below, so it
    // counts as invalid and comes down to 1920. The next two rows meet the limits 16 and 9600, and
    // the last must pass through unchanged.
    for (const SizeCase& c : {SizeCase{1922, 1080, true, 1920, 1080}, SizeCase{8, 8, true, 16, 16},
                              SizeCase{9700, 9700, true, 9600, 9600}, SizeCase{720, 576, false, 720, 576}}) {
        EXPECT_EQ(IsInvalidExportFrameSize(c.w, c.h, 4), c.invalid) << c.w;
        int32_t cw = c.w, ch = c.h;
        // The clamp works in place and answers 1 only when it had to change something, so its
        // result must agree with the validity check on the same size.
        EXPECT_EQ(ClampExportFrameSize(cw, ch, 4), c.invalid ? 1 : 0);
        EXPECT_EQ(cw, c.cw);
        EXPECT_EQ(ch, c.ch);
    }
    EXPECT_LT(CompareFrameSizeData(PackFrameSizeData(768, 576), PackFrameSizeData(800, 600)), 0);

    double rate = 0.000009;
    EXPECT_TRUE(IsInvalidFrameRate(rate));
    EXPECT_EQ(ClampFrameRate(rate), 1);
    // Exact equality is intended: the clamp has to store the limit itself, not a value computed
    // near it. Both limits, 0.00001 and 100, are valid rates.
    EXPECT_EQ(rate, 0.00001);
    rate = 100.5;
    EXPECT_EQ(ClampFrameRate(rate), 1);
    EXPECT_EQ(rate, 100.0);
    EXPECT_FALSE(IsInvalidFrameRate(100.0));
    // 30000/1001 is about 29.97003, so a difference of 0.00003 still counts as the same rate,
    // while the 0.03 between 29.97 and 30 does not.
    EXPECT_TRUE(AreFrameRatesEquivalent(30000.0 / 1001.0, 29.97));
    EXPECT_FALSE(AreFrameRatesEquivalent(29.97, 30.0));
    EXPECT_EQ(FormatFrameRateText(25.0), "25.00");
    EXPECT_EQ(FormatFrameRateText(23.976), "23.98");
    EXPECT_FALSE(IsStandardFrameRate(23.976));
    // The way through the 32-bit data must give back the very same double. Storing the rate as a
    // plain float would return about 29.9699993 and fail here.
    EXPECT_EQ(RateDataToValue(static_cast<uint32_t>(RateValueToData(29.97))), 29.97);

    struct AspectCase {
        double ratio;
        const char* text;
    };
    // Ratios with a known name get it, and 1.6 stays 16:10 rather than being reduced to 8:5.
    // Others fall back to six decimals, as 2.35 does, yet 2.21 has a short text of its own. Zero
    // gives question marks.
    for (const AspectCase& c :
         {AspectCase{1.5, "3:2"}, AspectCase{0.0, "???"}, AspectCase{1.6, "16:10"}, AspectCase{2.35, "2.350000"},
          AspectCase{1.85, "1.850000"}, AspectCase{16.0 / 9.0, "16:9"}, AspectCase{2.21, "2.21"}})
        EXPECT_EQ(FormatAspectRatioText(c.ratio), c.text) << c.ratio;

    int32_t sampleRate = 96001;
    EXPECT_TRUE(IsInvalidSampleRate(7999));
    EXPECT_FALSE(IsInvalidSampleRate(8000));
    EXPECT_FALSE(IsInvalidSampleRate(96000));
    EXPECT_EQ(ClampSampleRate(sampleRate), 1);
    EXPECT_EQ(sampleRate, 96000);
    // A unit after the number is accepted here, unlike in ParseDecimalNumber below, where "12 fps"
    // is rejected as a whole.
    EXPECT_EQ(ParseSampleRateText("44100 Hz"), 44100);

    struct Number {
        const char* text;
        double value;
    };
    // A comma serves as the decimal point and an exponent is allowed. Text that is not entirely
    // one number gives -1, and so do empty and null text.
    for (const Number& n : {Number{"25,5", 25.5}, Number{"1e2", 100.0}, Number{"1.2.3", -1.0}, Number{"12 fps", -1.0},
                            Number{"", -1.0}, Number{nullptr, -1.0}})
        EXPECT_EQ(ParseDecimalNumber(n.text), n.value) << (n.text ? n.text : "null");

    EXPECT_EQ(GetInterlaceModeName(1), "Interlaced (Bottom field first)");
    EXPECT_EQ(GetInterlaceModeName(3), "");
    EXPECT_EQ(GetStreamKindName(2), "Audio");
    EXPECT_EQ(SettingCodeFromData(7), 0);
}

TEST_F(ExportRulesTest, FreeNumberedNamesAndDiskSpace)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    // A numeric ending is counted up with its width kept, so 007 becomes 008 although this test
    // creates no clip file. An ending that is not a number, such as abc, belongs to the name and
    // gets _001 appended.
    for (const Case& c : {Case{"clip_007.avi", "clip_008.avi"}, Case{"clip.avi", "clip_001.avi"},
                          Case{"clip_abc.avi", "clip_abc_001.avi"}}) {
        // The new name is written back over the old one and can be longer than it, so the buffer
        // has full path size instead of just fitting the input.
        char path[MAX_PATH];
        std::snprintf(path, sizeof path, "%s", (temp / c.name).c_str());
        ASSERT_EQ(MakeFreeNumberedPath(path, false), S_OK);
        EXPECT_EQ(std::string(path), temp / c.expected);
    }
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // search for a free number starts. Number 001 is then taken and the answer must be 002.
    std::ofstream(temp / "take_001.wav") << "x";
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s", (temp / "take.wav").c_str());
    ASSERT_EQ(MakeFreeNumberedPath(path, false), S_OK);
    EXPECT_EQ(std::string(path), temp / "take_002.wav");
    // The call above overwrote the buffer with take_002.wav, so the starting name has to be set
    // again for a fair comparison.
    std::snprintf(path, sizeof path, "%s", (temp / "take.wav").c_str());
    ASSERT_EQ(MakeFreeNumberedPath(path, true), S_OK); // an existing file that could go
    EXPECT_EQ(std::string(path), temp / "take_001.wav");
    EXPECT_EQ(MakeFreeNumberedPath(nullptr, false), E_POINTER);

    // Static, because the probe is a lambda without captures and could not read an ordinary local.
    // Changing the variable changes the free space reported to the next check.
    static uint64_t free;
    SetDiskFreeBytesProbe([](const char*) { return free; });
    int32_t interval = 0;
    // The shift by 20 turns megabytes into bytes, so this is 31457280. The cases show that 30 MB
    // is enough while 10 MB is refused as a full disk.
    free = 30u << 20;
    EXPECT_EQ(CheckTargetDiskSpace((temp / "x.wav").c_str(), &interval, -1), S_OK);
    EXPECT_EQ(interval, 20);
    free = 200u << 20;
    EXPECT_EQ(CheckTargetDiskSpace((temp / "x.wav").c_str(), &interval, -1), S_OK);
    // The product 66.7 is cut off, not rounded, so the interval is 66 and not 67.
    EXPECT_EQ(interval, 66); // 10 x 6.67
    free = 10u << 20;
    EXPECT_EQ(CheckTargetDiskSpace((temp / "x.wav").c_str(), &interval, -1), VID_E_EXP_DISK_FULL);
    EXPECT_EQ(CheckTargetDiskSpace("x.wav", &interval, -1), E_INVALIDARG); // no folder
    EXPECT_EQ(CheckTargetDiskSpace(nullptr, &interval, -1), E_POINTER);
}

TEST_F(ExportRulesTest, PrefixesFileKindsAndFolders)
{
    // The result is a code for the kind of prefix, not its length: both prefixes have four
    // characters but give 2 and 6. A prefix counts only at the very start, so one inside a path
    // gives 0.
    EXPECT_EQ(HasFileSystemPrefix("db::albums/1"), 2u);
    EXPECT_EQ(HasFileSystemPrefix("vi::x"), 6u);
    EXPECT_EQ(HasFileSystemPrefix("/home/db::x"), 0u);
    EXPECT_TRUE(IsAiffFile("a.AIFF"));
    EXPECT_FALSE(IsAiffFile("a.wav"));
    EXPECT_TRUE(IsWmDrmError(static_cast<int32_t>(0xC00D2712u)));
    EXPECT_FALSE(IsWmDrmError(static_cast<int32_t>(0xC00D271Au)));
    EXPECT_FALSE(IsExplorerExportKind(0x100000));

    const std::string deep = temp / "a/b/c";
    // Creates all three levels in one call. The ExportFolderExists checks further down rely on a
    // and a/b being there.
    EXPECT_TRUE(CreateDirectoryPath(deep.c_str()));
    EXPECT_TRUE(DirectoryExists((deep + "/").c_str()));
    EXPECT_FALSE(CreateDirectoryPath(""));
    std::ofstream(temp / "file") << "x";
    // A regular file stands where a parent folder would be needed, so the creation has to report
    // failure.
    EXPECT_FALSE(CreateDirectoryPath((temp / "file/below").c_str()));
    // The folder made of two parts, with or without a separator between them.
    std::string root = temp / "";
    // Strips trailing slashes so that the next check really passes a root without a separator; the
    // one after it adds the slash back on purpose.
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    EXPECT_TRUE(ExportFolderExists(root.c_str(), "a/b"));
    EXPECT_TRUE(ExportFolderExists((root + "/").c_str(), "a"));
    EXPECT_TRUE(ExportFolderExists((root + "/a").c_str(), ""));
    EXPECT_FALSE(ExportFolderExists(root.c_str(), "a/missing"));
    EXPECT_FALSE(ExportFolderExists(root.c_str(), "file")) << "a file is no folder";
    EXPECT_FALSE(ExportFolderExists(nullptr, "a"));
    EXPECT_FALSE(ExportFolderExists("", "a"));

    int32_t w = 720, h = 576;
    double aspect = 16.0 / 9.0;
    FitFrameSizeToAspect(&w, &h, &aspect, 2);
    // The height of 576 times 16/9 gives 1024. The aspect is written back too, as the ratio of the
    // final size, which is why it is compared with 1024/576.
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(aspect, 1024.0 / 576.0);
}

TEST_F(ExportRulesTest, ThePreviewProgramGetsThePathAsOneArgumentWithoutAShell)
{
    // A preview program that writes down the arguments it got.
    const std::string program = temp / "preview.sh";
    const std::string log = temp / "args.txt";
    // The shell's printf repeats its format for each argument, so every argument ends with a bar.
    // A path split at its spaces would be logged with several bars instead of the single one
    // expected below.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << log << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    SetExternalPreviewProgram(program.c_str());
    // The name contains spaces and a semicolon. A shell given it unquoted would cut it into words
    // and run the part after the semicolon as a second command.
    const std::string file = temp / "my film; touch injected.wav";
    std::ofstream(file) << "x";
    ASSERT_EQ(ExternalPreview(file.c_str(), false, false), S_OK);
    std::string seen;
    // The preview runs as a separate process, so its log may not exist yet. A failed read leaves
    // the text empty and the loop tries again, for about two seconds at most.
    for (int i = 0; i < 100 && seen.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(log);
        std::getline(in, seen);
    }
    EXPECT_EQ(seen, file + "|");
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "injected.wav"));

    EXPECT_EQ(ExternalPreview((temp / "film.MOV").c_str(), false, false), E_FAIL); // not for the player
    EXPECT_EQ(ExternalPreview(nullptr, false, false), E_INVALIDARG);
    SetExternalPreviewProgram(nullptr);
}

// The end of an export offers the file: a desktop whose opener cannot open
// it (no program for its type) is told to the user, one that opens it not.
TEST_F(ExportRulesTest, ADesktopThatCannotOpenTheExportedFileSaysSo)
{
    const std::filesystem::path bin = temp / "bin";
    std::filesystem::create_directories(bin);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The test's own folder comes first in the search path, so the xdg-open script written there
    // is found before any installed one.
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    static std::vector<std::string> told;
    static int answer;
    RequesterServices& requester = GetRequesterServices();
    requester.AskThreeButtonsAfterSuccess = [](const char*, UINT, UINT, UINT) { return answer; };
    requester.ShowMessageText = [](const char* text) { told.push_back(text); };
    const std::string film = temp / "film.mp4";
    std::ofstream(film) << "x";
    // A failing opener for the file must name the film, one for the folder must name the folder,
    // and exit code 0 must stay silent. The script's exit code differs between the two failures,
    // yet both must produce the message.
    struct Case {
        int answer; // 1 play, 3 open the folder
        int openerExit;
        std::string toldOf; // empty: nothing told
    } cases[] = {{1, 3, film}, {3, 4, temp.Path().string()}, {1, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer * 10 + c.openerExit);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit " << c.openerExit << "\n";
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        told.clear();
        answer = c.answer;
        OfferExportedFile(film.c_str());
        // The opener finishes in its own time, so messages are pumped while waiting for its
        // result. 1500 rounds of 20 milliseconds limit the wait to about 30 seconds.
        for (int i = 0; i < 1500 && DesktopOpenersWaiting() > 0; ++i) {
            PumpPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(DesktopOpenersWaiting(), 0u) << "the opener did not answer";
        if (c.toldOf.empty()) {
            EXPECT_TRUE(told.empty());
        } else {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find(c.toldOf), std::string::npos) << told[0];
            EXPECT_NE(told[0].find("Nessun programma"), std::string::npos) << told[0];
        }
    }

    // Two openers at once: the folder's fails while the file's still waits
    // (for a flag here), and the file's answer is still heard.
    const std::filesystem::path flag = temp / "flag";
    // This script fails at once for anything but the film, and for the film it waits until the
    // flag file appears. Rewriting the existing file keeps its execute permission, so it is not
    // set again.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\n[ \"$1\" = '" << film << "' ] || exit 3\n"
                                    << "while [ ! -e '" << flag.string() << "' ]; do sleep 0.05; done\nexit 0\n";
    told.clear();
    answer = 1;
    OfferExportedFile(film.c_str());
    // The answer is read during each offer, so changing it between the calls sends the first to
    // the file and the second to the folder. The file's opener must start first to be the older
    // one still waiting.
    answer = 3;
    OfferExportedFile(film.c_str());
    const auto pumpUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 1500 && !done(); ++i) {
            PumpPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The condition is asked once more, so a result that arrives in the last round still
        // counts.
        return done();
    };
    ASSERT_TRUE(pumpUntil([] { return !told.empty(); }));
    EXPECT_EQ(DesktopOpenersWaiting(), 1u);
    std::ofstream(flag) << "x";
    EXPECT_TRUE(pumpUntil([] { return DesktopOpenersWaiting() == 0; })) << "the file's opener was forgotten";
    // The count stays at the folder's one message, because the file's opener ended with 0 and has
    // nothing to report.
    EXPECT_EQ(told.size(), 1u);

    // The search path and the requester callbacks are shared beyond this test, so they are put
    // back before the next one runs.
    setenv("PATH", oldPath.c_str(), 1);
    requester.AskThreeButtonsAfterSuccess = nullptr;
    requester.ShowMessageText = nullptr;
}

TEST_F(ExportRulesTest, OnlineEncoderAndTheProgramsRegistryKey)
{
    // Without an installation setting the upload uses H.264 and nobody is asked.
    EXPECT_EQ(GetEncoderToUse(), 1);
    EXPECT_FALSE(IsFlvEncoderSelected());
    EXPECT_FALSE(UseMpeg4InsteadOfWmv());
    // The sink records the questions put to the user; an empty list proves that the encoder was
    // chosen without asking.
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());

    const std::string key = "Software\\" + GetVersionString("CompanyName") + "\\" + GetVersionString("InternalName");
    HKEY deep = nullptr;
    // One call also creates the missing keys on the way down, so the program's key gets nested
    // subkeys. The deletion below therefore has to remove a whole tree, not a single empty key.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, (key + "\\Export\\Presets").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &deep, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(deep);
    EXPECT_EQ(DeleteProgramRegistrySettings(), S_OK);
    HKEY gone = nullptr;
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &gone), ERROR_SUCCESS);
    EXPECT_EQ(DeleteUserRegistryKeyTree(0, "x"), E_INVALIDARG);
}

// The reset of the program's settings takes the export configurator's key
// with everything below it, and nothing beside it.
TEST_F(ExportRulesTest, TheSettingsResetDeletesTheExportConfiguratorKeyOnly)
{
    const std::string key = "Software\\" + GetVersionString("CompanyName") + "\\" + GetVersionString("InternalName");
    // Two neighbours under the program's key: one that the reset must remove although it has a
    // subkey, and one that must survive.
    for (const char* sub : {"\\ExportConfigurator\\DialogItems", "\\Logger"}) {
        HKEY made = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, (key + sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made,
                                 nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(made);
    }
    DeleteExportSettings();
    HKEY probe = nullptr;
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, (key + "\\ExportConfigurator").c_str(), 0, KEY_READ, &probe),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, (key + "\\Logger").c_str(), 0, KEY_READ, &probe), ERROR_SUCCESS);
    RegCloseKey(probe);
    EXPECT_EQ(DeleteExportConfiguratorKey(), E_FAIL) << "nothing left to delete";
    // Removes the Logger key that the reset rightly left behind, so that it does not remain for
    // other tests.
    EXPECT_EQ(DeleteProgramRegistrySettings(), S_OK);
}

} // namespace
