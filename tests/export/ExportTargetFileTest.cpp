// The export target's checks before the quick configuration's OK: the
// forced extension, a folder that cannot take files, the two-step path
// correction, an existing file that stays until the export writes it, and
// the bit rate with its size estimate and fit to size.
#include "PrivateMounts.h"
#include "TestSupport.h"

#include "audio/RequesterServices.h"
#include "core/HeadlessUiSink.h"
#include "export/ExportBitrate.h"
#include "export/ExportHelpers.h"
#include "export/ExportTargetFile.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Edit.h"
#include "platform/user/FileDialogs.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Helper = CExportFileDlgHelper;

// The fixture gives each test a fresh temporary folder and a UI sink that takes the program's
// questions and messages. Answers must be queued in the sink before the call that asks. Tests read
// the sink's events to see which questions and messages came up.
class ExportTargetFileTest : public ::testing::Test {
protected:
    // An empty name gives the temporary folder with a trailing slash, because joining a path with
    // "" appends the separator. Later tests rely on this when they compare folders or append a
    // name by hand.
    std::string Path(const char* name) const { return (m_dir.Path() / name).string(); }
    // What check says of a file on a folder mounted read-only ("" for
    // right), in a mount space of its own.
    std::string OnReadOnlyFile(const char* name, const std::function<std::string(const std::string& file)>& check)
    {
        // The file's full path is worked out before the private mount space is entered, so check
        // gets an absolute path that lies on the new mount and not in the ordinary folder of that
        // name.
        const std::string point = Path("ro"), file = point + "/" + name;
        return tev::test::InPrivateMounts([&]() -> std::string {
            if (std::string mounted = tev::test::MountTmpfs(point); !mounted.empty())
                return mounted;
            // The file has to be written while the mount still takes writes. After the remount
            // below, nothing could create it.
            tev::test::WriteFileText(file, "x");
            // The remount turns the same tmpfs read-only and keeps its content. A read-only mount
            // refuses writes even to root, which clearing permission bits would not do, so the
            // result does not depend on the user running the tests.
            if (mount(nullptr, point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return "no read-only remount";
            // The check runs in a child process, so variables it changes and messages it causes
            // stay there. The returned string is the only thing that reaches the test, which is
            // why the checks report failures as text.
            return check(file);
        });
    }

    // Members are built in this order and destroyed in reverse, so the scope that refers to m_sink
    // ends before the sink itself goes.
    tev::test::TempDir m_dir;
    HeadlessUiSink m_sink;
    UiSinkScope m_scope{m_sink};
};

TEST_F(ExportTargetFileTest, TheExtensionIsForcedAndComparedWithoutCase)
{
    std::string path = "/x/clip.txt";
    // A different extension is appended, not exchanged: clip.txt becomes clip.txt.mpg. The next
    // call passes ".MPG" and changes nothing, so the leading dot is optional and case is ignored.
    ForceFileExtension(path, "mpg");
    EXPECT_EQ(path, "/x/clip.txt.mpg");
    ForceFileExtension(path, ".MPG");
    EXPECT_EQ(path, "/x/clip.txt.mpg");
    EXPECT_TRUE(Helper::PathHasExtension("/a.b/clip.MpG", ".mpg"));
    // Only the last path component counts. The dot in the folder name /a.mpg does not give the
    // file clip an extension.
    EXPECT_FALSE(Helper::PathHasExtension("/a.mpg/clip", "mpg"));
    // SetExtension exchanges the last extension where ForceFileExtension would append:
    // clip.txt.mpg becomes clip.txt.avi and keeps the inner .txt.
    Helper::SetExtension(path, "avi");
    EXPECT_EQ(path, "/x/clip.txt.avi");

    // Appending would not fit the job's record: the extension is replaced.
    std::string longPath = "/" + std::string(250, 'n') + ".txt";
    // The path is 1 + 250 + 4 = 255 characters long. Appending .mpeg would make 260, while
    // replacing .txt gives 256, which still fits.
    ForceFileExtension(longPath, "mpeg");
    EXPECT_EQ(longPath, "/" + std::string(250, 'n') + ".mpeg");
}

TEST_F(ExportTargetFileTest, AFolderIsUsableOnlyWhenAFileCanBeMadeInIt)
{
    // The argument is a file path and only its folder part is judged. The file itself need not
    // exist, and a bare name without a folder fails, as does an empty path.
    EXPECT_TRUE(Helper::CheckFolder(Path("clip.mpg")));
    EXPECT_FALSE(Helper::CheckFolder("clip.mpg")) << "no folder";
    EXPECT_FALSE(Helper::CheckFolder(""));
    EXPECT_FALSE(Helper::CheckFolder(Path("") + std::string(300, 'n') + ".mpg")) << "does not fit the record";
    // A missing folder is made when the user agrees, and not otherwise.
    m_sink.QueueAnswer(0);
    // Answer 0 declines the offer to make the folder. The check then fails and must leave nothing
    // behind on disk.
    EXPECT_FALSE(Helper::CheckFolder(Path("new/clip.mpg")));
    EXPECT_FALSE(std::filesystem::exists(Path("new")));
    m_sink.QueueAnswer(1);
    // Two levels are missing here, new and new/deeper, and one agreement makes both.
    EXPECT_TRUE(Helper::CheckFolder(Path("new/deeper/clip.mpg")));
    EXPECT_TRUE(std::filesystem::is_directory(Path("new/deeper")));

    // A read-only mount is refused, and its mode stays as it was.
    const std::string point = Path("ro");
    const std::string failure = tev::test::InPrivateMounts([&]() -> std::string {
        if (std::string mounted = tev::test::MountTmpfs(point); !mounted.empty())
            return mounted;
        // The mode is taken before the remount and again after the check. A check that tried to
        // make the folder writable by changing its permission bits would show up as a difference
        // between the two.
        struct stat before {};
        stat(point.c_str(), &before);
        if (mount(nullptr, point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return "no read-only remount";
        // The folder exists, so no question about making it is due and no answer is queued. The
        // refusal has to come from the mount being read-only.
        if (Helper::CheckFolder(point + "/clip.mpg"))
            return "a read-only folder passed";
        struct stat after {};
        stat(point.c_str(), &after);
        return before.st_mode == after.st_mode ? "" : "the folder's mode changed";
    });
    EXPECT_EQ(failure, "");
}

// The helper remembers which edit failed last, and that memory outlives a single call. The steps
// below therefore depend on their order: a failure in one edit resets the count for the other.
TEST_F(ExportTargetFileTest, AWrongPathIsMarkedFirstAndMendedOnTheSecondTry)
{
    CWnd edit, other;
    ASSERT_TRUE(edit.CreateEx(0, "Edit", "", WS_POPUP, RECT{0, 0, 50, 20}, nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, "Edit", "", WS_POPUP, RECT{0, 0, 50, 20}, nullptr, 0));
    // The name ends in a slash, so the expected path further down can be built by plain
    // concatenation: fallback + "film.mpg".
    const std::string fallback = Path("exports/");
    std::filesystem::create_directory(fallback);
    std::string unchecked = "/proc/clip.mpg";
    // Without an edit there is nothing to mark, so the call fails with E_POINTER instead of
    // S_FALSE, the result for a wrong path.
    EXPECT_EQ(Helper::CheckPathAndSetFocusIfWrong(nullptr, fallback, "/p/film.tev", "mpg", unchecked), E_POINTER);

    // A folder the user will not have made.
    const std::string missing = Path("missing/clip.mpg"), missingOther = Path("missing/other.mpg");
    std::string path = missing;
    // Each try on a missing folder asks again whether to make it, so each of the three calls on
    // missing folders needs its own queued refusal.
    m_sink.QueueAnswer(0);
    EXPECT_EQ(Helper::CheckPathAndSetFocusIfWrong(&edit, fallback, "/p/film.tev", "mpg", path), S_FALSE);
    EXPECT_EQ(path, missing) << "the first try only marks";
    // A failure in another edit does not count as the second try.
    std::string elsewhere = missingOther;
    m_sink.QueueAnswer(0);
    // The last failure was in edit, so this one counts as the first for other and leaves the path
    // alone. Only the next call, again on other, is a second try in a row.
    EXPECT_EQ(Helper::CheckPathAndSetFocusIfWrong(&other, fallback, "/p/film.tev", "mpg", elsewhere), S_FALSE);
    EXPECT_EQ(elsewhere, missingOther);
    m_sink.QueueAnswer(0);
    EXPECT_EQ(Helper::CheckPathAndSetFocusIfWrong(&other, fallback, "/p/film.tev", "mpg", elsewhere), S_FALSE);
    // The mended name is put together from three parts: the fallback folder, the stem of
    // /p/film.tev and the extension mpg. The name other.mpg that was typed is dropped.
    EXPECT_EQ(elsewhere, fallback + "film.mpg") << "moved into the export folder under the project's name";

    std::string wrongExtension = Path("clip.avi");
    // The folder exists this time and only the extension is wrong, so nothing is asked. The first
    // call marks, since other failed last, and the second turns clip.avi into clip.mpg in the same
    // folder.
    EXPECT_EQ(Helper::CheckPathAndSetFocusIfWrong(&edit, fallback, "/p/film.tev", "mpg", wrongExtension), S_FALSE);
    EXPECT_EQ(Helper::CheckPathAndSetFocusIfWrong(&edit, fallback, "/p/film.tev", "mpg", wrongExtension), S_FALSE);
    EXPECT_EQ(wrongExtension, Path("clip.mpg"));
    // The call that mends a path still returns S_FALSE, so the user sees the new path before it is
    // used. It takes a third call with the mended path to get S_OK.
    EXPECT_EQ(Helper::CheckPathAndSetFocusIfWrong(&edit, fallback, "/p/film.tev", "mpg", wrongExtension), S_OK);
    edit.DestroyWindow();
    other.DestroyWindow();
}

// A folder that is there but takes no files: every OK says so, and the
// path stays as the user typed it.
TEST_F(ExportTargetFileTest, AReadOnlyFolderIsToldEveryTimeAndThePathStays)
{
    CWnd edit;
    ASSERT_TRUE(edit.CreateEx(0, "Edit", "", WS_POPUP, RECT{0, 0, 50, 20}, nullptr, 0));
    const std::string fallback = Path("exports/");
    std::filesystem::create_directory(fallback);
    const std::string failure = OnReadOnlyFile("old.mpg", [&](const std::string& file) -> std::string {
        // old.mpg only serves to set up the mount. The path under test is a new name beside it, so
        // the refusal concerns the folder and not an existing file.
        const std::string typed = std::filesystem::path(file).replace_filename("clip.mpg").string();
        std::string path = typed;
        // Two tries are needed, because the second is the one that would move a path with a
        // missing folder to the fallback. Here both must return S_FALSE and leave the path alone.
        for (int attempt = 0; attempt < 2; ++attempt)
            if (Helper::CheckPathAndSetFocusIfWrong(&edit, fallback, "/p/film.tev", "mpg", path) != S_FALSE)
                return "a read-only folder passed";
        if (path != typed)
            return "the path moved to " + path;
        // The checks ran in this child: its sink heard them.
        const auto events = m_sink.Events();
        // One message per try is expected. A single message would mean the second try stayed
        // silent, and more would mean a try also asked something else.
        if (events.size() != 2)
            return std::to_string(events.size()) + " messages";
        for (const UiEvent& event : events)
            if (event.text != "La directory prescelta è protetta da scrittura.\nImpossibile salvare dati.")
                return "told " + event.text;
        return "";
    });
    EXPECT_EQ(failure, "");
    edit.DestroyWindow();
}

TEST_F(ExportTargetFileTest, AnExistingTargetIsAskedAboutAndKeptUntilTheExportWritesIt)
{
    const std::string target = Path("clip.mpg");
    tev::test::WriteFileText(target, "the old export");
    // A target that does not exist may be written at once, even with the question enabled by the
    // false argument.
    EXPECT_TRUE(Helper::MayReplaceFile(Path("none.mpg"), false));
    EXPECT_TRUE(m_sink.Events().empty()) << "no question for a new file";

    m_sink.QueueAnswer(0); // "Annulla"
    EXPECT_FALSE(Helper::MayReplaceFile(target, false));
    m_sink.QueueAnswer(1); // "Sovrascrivi"
    EXPECT_TRUE(Helper::MayReplaceFile(target, false));
    // With true the question is skipped and an existing, writable file is accepted directly. No
    // answer is queued for this call, and the event count below stays at the two questions from
    // the calls with false.
    EXPECT_TRUE(Helper::MayReplaceFile(target, true));
    const auto events = m_sink.Events();
    ASSERT_EQ(events.size(), 2u) << "the overwrite check asks nothing";
    EXPECT_NE(events[0].text.find(target), std::string::npos);
    EXPECT_EQ(events[0].firstButton, "Sovrascrivi");
    // Agreeing to overwrite must neither delete nor empty the file. If the export fails later, the
    // old one is still there.
    EXPECT_EQ(tev::test::ReadFileText(target), "the old export");

    // A file we could not write over is reported and refused.
    EXPECT_EQ(OnReadOnlyFile("clip.mpg",
                             [](const std::string& file) -> std::string {
                                 // Passing true skips only the question and not the test for write
                                 // access, so the read-only file is still refused.
                                 return Helper::MayReplaceFile(file, true) ? "a read-only file may be replaced" : "";
                             }),
              "");
}

// The save chooser starts at the path's folder and name with the
// extension's filter, and comes back while the chosen file may not be
// written; a cancel empties the path.
TEST_F(ExportTargetFileTest, TheSaveChooserComesBackUntilTheChosenFileMayBeWritten)
{
    std::vector<FileDialogRequest> asked;
    std::vector<std::string> answers;
    // The chooser is replaced by a callback that records each request and hands out the prepared
    // answers in order. Once they run out it returns false, which counts as a cancel.
    SetFileDialogAnswer([&](FileDialogRequest& request, std::vector<std::string>* paths) {
        asked.push_back(request);
        if (answers.empty())
            return false;
        paths->assign(1, answers.front());
        answers.erase(answers.begin());
        return true;
    });
    std::string path = Path("old.pru");
    answers = {Path("new.pru")};
    // The starting path is split into the folder and the name old.pru. The pattern "*.pru" also
    // yields the filter's label "(*.pru)", since no text is given for it.
    EXPECT_TRUE(Helper::BrowseSaveFile(path, "*.pru", "", 0, 0x2080E, true));
    EXPECT_EQ(path, Path("new.pru"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(asked[0].folder, Path(""));
    EXPECT_EQ(asked[0].fileName, "old.pru");
    ASSERT_EQ(asked[0].filters.size(), 1u);
    EXPECT_EQ(asked[0].filters[0], std::make_pair(std::string("(*.pru)"), std::string("*.pru")));
    // The chooser has to be asked for its own overwrite prompt, so the flag must be present in the
    // request it receives.
    EXPECT_TRUE(asked[0].flags & OFN_OVERWRITEPROMPT);

    asked.clear();
    // The first call used up the only answer, so this one is cancelled. An empty pattern falls
    // back to the filter *.* for all files.
    EXPECT_FALSE(Helper::BrowseSaveFile(path, "", "", 0, 0, true));
    EXPECT_EQ(path, "") << "cancelled";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].filters[0].second, "*.*");

    // A file on a read-only folder is reported and the chooser comes back.
    std::string failure = OnReadOnlyFile("kept.pru", [&](const std::string& file) -> std::string {
        asked.clear();
        // The first answer is the file on the read-only mount and the second a new file in the
        // ordinary folder. The call has to refuse the first, ask again and take the second.
        answers = {file, Path("fine.pru")};
        std::string chosen = Path("old.pru");
        if (!Helper::BrowseSaveFile(chosen, "pru", "", 0, 0x2080E, true) || chosen != Path("fine.pru"))
            return "took " + chosen;
        int reports = 0;
        // Each matching box adds one, since the condition counts as 0 or 1. Looking for part of
        // the text keeps the test independent of the path named in the message.
        for (const UiEvent& e : m_sink.Events())
            reports += e.kind == UiEventKind::Box && e.text.find("Impossibile eliminare") != std::string::npos;
        if (reports != 1)
            return std::to_string(reports) + " reports";
        return asked.size() == 2 ? "" : "asked " + std::to_string(asked.size()) + " times";
    });
    // The callback refers to this test's local vectors, so it has to be removed before they go out
    // of scope.
    SetFileDialogAnswer(nullptr);
    EXPECT_EQ(failure, "");
}

// The target's "DIR..." asks the program's requester with title 402 and the
// job's filter; the chosen file takes the export's extension.
TEST_F(ExportTargetFileTest, TheTargetChooserGivesTheChosenFileTheExtension)
{
    // The values are static so that a lambda without captures can reach them.
    static UINT title, filter;
    static std::string proposal;
    GetRequesterServices().AskFileName = [](UINT titleId, UINT filterId, const char* proposed, char* path, int size,
                                            bool*) {
        title = titleId;
        filter = filterId;
        proposal = proposed;
        std::snprintf(path, size_t(size), "/elsewhere/chosen.txt");
        return true;
    };
    std::string path = "/x/clip.mpg";
    EXPECT_TRUE(Helper::BrowseTargetFile(path, "mpg", 4711));
    // The extension is exchanged and not appended: chosen.txt becomes chosen.mpg, not
    // chosen.txt.mpg.
    EXPECT_EQ(path, "/elsewhere/chosen.mpg");
    EXPECT_EQ(title, 402u);
    EXPECT_EQ(filter, 4711u);
    EXPECT_EQ(proposal, "/x/clip.mpg");
    GetRequesterServices().AskFileName = [](UINT, UINT, const char*, char*, int, bool*) { return false; };
    // This chooser leaves the path as it was on a cancel, whereas BrowseSaveFile empties it.
    // Callers cannot treat the two alike.
    EXPECT_FALSE(Helper::BrowseTargetFile(path, "mpg", 4711));
    EXPECT_EQ(path, "/elsewhere/chosen.mpg") << "a cancel keeps the path";
    GetRequesterServices().AskFileName = nullptr;
}

// A rate interface answering the selectors it is given.
class FakeRates final : public IZQBitrateInfoAndControl {
public:
    // The fields stand in the order in which GetBitrate hands them out: current value, default,
    // minimum, maximum.
    struct Answer {
        uint32_t value, defaultValue, minimum, maximum;
    };
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // No references are counted, because the tests keep the object on the stack. Release must
    // never delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // A selector without an entry fails and leaves the four outputs untouched. This is how a test
    // says which rates a module offers.
    HRESULT GetBitrate(uint32_t* value, uint32_t* d, uint32_t* lo, uint32_t* hi, uint32_t which) override
    {
        const auto found = answers.find(which);
        if (found == answers.end())
            return E_FAIL;
        *value = found->second.value;
        *d = found->second.defaultValue;
        *lo = found->second.minimum;
        *hi = found->second.maximum;
        return S_OK;
    }
    HRESULT SetBitrate(const uint32_t* value, uint32_t which) override
    {
        // The last rate written to each selector is kept, so a test can see both the value and
        // which selector received it.
        set[which] = *value;
        return S_OK;
    }
    std::map<uint32_t, Answer> answers;
    std::map<uint32_t, uint32_t> set;
};

TEST(ExportBitrateTest, VideoWithAudioGivesTheRangeTheSizeAndTheFittedRate)
{
    FakeRates rates;
    // Selector 2 carries the video rate and selector 1 the audio rate. The audio is fixed at
    // 192000 in all four fields, so it shifts each video figure by that amount: the minimum is
    // 500000 + 192000 = 692000.
    rates.answers = {{2, {2000000, 2500000, 500000, 8000000}}, {1, {192000, 192000, 192000, 192000}}};
    ExportBitrate b = ExportBitrate::Read(&rates);
    EXPECT_EQ(b.mode, ExportBitrate::VideoAndAudio);
    EXPECT_EQ(b.minimum, 692000u);
    EXPECT_EQ(b.maximum, 8192000u);
    EXPECT_EQ(b.defaultValue, 2692000u);
    EXPECT_EQ(b.total, 2192000u);
    // 2192000 bits a second are 274000 bytes, times 60 seconds 16440000 bytes. The overhead of 1.1
    // for the argument 4 brings this to 18084000.
    EXPECT_EQ(b.EstimateFileSize(60, ExportSizeOverhead(4)), 18084000);
    // Without a length there is no size to estimate, and -1 says so.
    EXPECT_EQ(b.EstimateFileSize(0, ExportSizeOverhead(4)), -1);
    EXPECT_GT(b.EstimateFileSize(60, ExportSizeOverhead(32)), b.EstimateFileSize(60, ExportSizeOverhead(4)));

    // The wanted size counts in thousands of bytes: 10000000 / (60 * 1.1) is 151515 whole bytes a
    // second, times 8 gives 1212120 bits. This lies within the range, so the result is 0.
    EXPECT_EQ(b.FitToSize(10000, 60, ExportSizeOverhead(4)), 0u);
    EXPECT_EQ(b.total, 1212120u);
    b.Apply(&rates);
    EXPECT_EQ(rates.set.at(2), 1212120u - 192000u) << "the module gets the video part";

    // The minimum is raised by hand above the fitted 1212120 to force the lower limit. The rate is
    // then clamped to 1500000 and the result 1025 reports it. The larger size below runs into the
    // maximum in the same way and gives 1026.
    b.minimum = 1500000;
    EXPECT_EQ(b.FitToSize(10000, 60, ExportSizeOverhead(4)), 1025u);
    EXPECT_EQ(b.total, 1500000u);
    EXPECT_EQ(b.FitToSize(1000000, 60, ExportSizeOverhead(4)), 1026u);
    EXPECT_EQ(b.total, 8192000u);
    // An empty range (0 s) or no sample rate (-1 s): nothing to divide by.
    for (double seconds : {0.0, -1.0}) {
        // The result 1024 means that nothing was fitted. The total keeps the 8192000 left by the
        // call before it.
        EXPECT_EQ(b.FitToSize(10000, seconds, ExportSizeOverhead(4)), 1024u) << seconds;
        EXPECT_EQ(b.total, 8192000u);
    }
}

TEST(ExportBitrateTest, OnlyTheSecondPairGivesOneValueWithoutSizeOrFitting)
{
    FakeRates rates;
    // Selectors 6 and 5 form the second pair. The second one answers with zeros only, yet it has
    // to answer for the pair to count.
    rates.answers = {{6, {3000000, 4000000, 1000000, 9000000}}, {5, {0, 0, 0, 0}}};
    ExportBitrate b = ExportBitrate::Read(&rates);
    EXPECT_EQ(b.mode, ExportBitrate::Single);
    EXPECT_EQ(b.total, 3000000u);
    EXPECT_EQ(b.minimum, 1000000u);
    // In this mode neither the estimate nor the fitting works, even with a valid length and
    // overhead: the results are -1 and 1024.
    EXPECT_EQ(b.EstimateFileSize(60, 1.1f), -1);
    EXPECT_EQ(b.FitToSize(10000, 60, 1.1f), 1024u);
    b.Apply(&rates);
    // The whole value goes to selector 6. No audio part is taken off, unlike with the first pair.
    EXPECT_EQ(rates.set.at(6), 3000000u);

    // Halves of different pairs, or none: no bit-rate control.
    rates.answers = {{2, {1, 1, 1, 1}}, {5, {1, 1, 1, 1}}};
    EXPECT_EQ(ExportBitrate::Read(&rates).mode, ExportBitrate::None);
    rates.answers.clear();
    EXPECT_EQ(ExportBitrate::Read(&rates).mode, ExportBitrate::None);
    // A module without the rate interface is passed as null and treated like one that answers no
    // selector.
    EXPECT_EQ(ExportBitrate::Read(nullptr).mode, ExportBitrate::None);
}

} // namespace
