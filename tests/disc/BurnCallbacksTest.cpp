// The progress object of the disc encodings and the module's small service
// callbacks: movie facts, a moved movie found again, error texts, burning,
// the split over several discs and the backup.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/TestSupport.h"

#include "disc/DiscBurnerUI.h"
#include "disc/DiscProject.h"

#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "platform/mmio/FileSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Collects the percentages in call order and holds the answer that goes back to the caller. A test
// sets `answer` before it moves the progress; the default 0 means go on.
struct ProgressLog {
    std::vector<int> percents;
    int answer = 0;
};

// Gets its log through the user pointer, so the cast holds only as long as SetModuleProgress is
// given a ProgressLog as its third argument, as SetUp does.
int Record(int percent, void* user)
{
    auto* log = static_cast<ProgressLog*>(user);
    log->percents.push_back(percent);
    return log->answer;
}

class BurnCallbacksTest : public ModelFixture {
protected:
    // The burner object is shared through GetBurnerUI, so each test installs its own log and opens
    // a plain 0 to 100 range before it starts.
    void SetUp() override
    {
        ModelFixture::SetUp();
        ui.SetModuleProgress(&Record, nullptr, &progress);
        ui.OpenProgress(nullptr, 0, 100);
    }
    void TearDown() override
    {
        // The shared object outlives the fixture. Without this it would keep a pointer to a
        // destroyed log and write into it at the next progress call.
        ui.SetModuleProgress(nullptr, nullptr, nullptr);
        ReleaseDiscProjectRecord();
        ModelFixture::TearDown();
    }

    DVDBurnerUI& ui = GetBurnerUI();
    ProgressLog progress;
};

TEST_F(BurnCallbacksTest, ProgressStepsAndPositionsBecomeTheModulesPercentages)
{
    struct Case {
        const char* name;
        int32_t start, end;
        double scale;
        int32_t low, high;
        std::vector<int32_t> calls;
        std::vector<int> percents;
        int32_t position;
    };
    // A positive call is a position and a negative one a step of that size times the scale. Steps
    // add up before they are cut to whole numbers: at 0.5, two steps of -3 give 1.5 and 3.0,
    // reported as 1 and 3. In the range 200 to 400, position 300 is 50 percent; in the sub-range
    // 20 to 40, half way is 20 + 10 = 30. An empty range reports nothing and stays at its start.
    const Case cases[] = {
        {"absolute", 0, 100, 1.0, 0, 100, {50, 20}, {50, 20}, 20},
        {"back to the start", 0, 100, 1.0, 0, 100, {50, 0}, {50, 0}, 0},
        {"steps", 0, 100, 1.0, 0, 100, {-3, -4}, {3, 7}, 7},
        {"half steps", 0, 100, 0.5, 0, 100, {-3, -3}, {1, 3}, 3},
        {"capped at the end", 0, 100, 1.0, 0, 100, {150}, {100}, 100},
        {"own range", 200, 400, 1.0, 0, 100, {300}, {50}, 300},
        {"sub-range", 0, 100, 1.0, 20, 40, {50}, {30}, 50},
        {"empty range", 5, 5, 1.0, 0, 100, {7}, {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        progress.percents.clear();
        ui.OpenProgress("ignored", c.start, c.end);
        ui.SetSubRange(c.low, c.high);
        // The scale has to follow OpenProgress, because opening sets it back to 1.
        EXPECT_EQ(ui.SetMode(0x20, const_cast<double*>(&c.scale), sizeof c.scale), S_OK);
        for (int32_t call : c.calls)
            EXPECT_EQ(ui.SetProgress(call), S_OK);
        EXPECT_EQ(progress.percents, c.percents);
        EXPECT_EQ(ui.Position(), c.position);
        // The sub-range lives in the shared object, so the full one is put back for whoever uses
        // it next.
        ui.SetSubRange(0, 100);
    }
}

TEST_F(BurnCallbacksTest, TheModulesAnswerBecomesTheCancelTheEngineReads)
{
    struct Case {
        int answer;
        HRESULT status;
    };
    // Answers 1 and 3 have a status of their own; 2 stands for the other non-zero answers and
    // becomes E_FAIL.
    for (const Case& c : {Case{0, S_OK}, Case{1, static_cast<HRESULT>(0x80040006)},
                          Case{3, static_cast<HRESULT>(0x80040007)}, Case{2, E_FAIL}}) {
        SCOPED_TRACE(c.answer);
        // Opening clears the cancel left by the previous case. The answer is then fetched during
        // SetProgress, and CheckContinue gives back what was kept from it.
        ui.OpenProgress(nullptr, 0, 100);
        progress.answer = c.answer;
        ui.SetProgress(10);
        EXPECT_EQ(ui.CheckContinue(), c.status);
    }
    // Without the module's function nothing is called and nothing moves.
    ui.SetModuleProgress(nullptr, nullptr, nullptr);
    ui.OpenProgress(nullptr, 0, 100);
    progress.percents.clear();
    EXPECT_EQ(ui.SetProgress(40), S_OK);
    EXPECT_TRUE(progress.percents.empty());
    EXPECT_EQ(ui.Position(), 0);
}

TEST_F(BurnCallbacksTest, SetModeTakesOnlyItsTwoSettings)
{
    HRESULT cancel = static_cast<HRESULT>(0x80040006);
    double scale = 2.0;
    struct Case {
        uint32_t flags;
        void* data;
        uint32_t size;
        HRESULT result;
    };
    // Each setting needs its flag, a non-null pointer and the exact size of its type: 4 bytes for
    // the HRESULT, 8 for the double.
    for (const Case& c : {Case{0x10, &cancel, 4, S_OK}, Case{0x20, &scale, 8, S_OK},
                          Case{0x10, &scale, 8, E_INVALIDARG}, Case{0x20, &cancel, 4, E_INVALIDARG},
                          Case{0x40, &cancel, 4, E_INVALIDARG}, Case{0x10, nullptr, 4, E_INVALIDARG}})
        EXPECT_EQ(ui.SetMode(c.flags, c.data, c.size), c.result) << c.flags << " " << c.size;
    // The cancel from the first case still stands, so none of the refused calls after it overwrote
    // it.
    EXPECT_EQ(ui.CheckContinue(), cancel);
    ui.OpenProgress(nullptr, 0, 100); // the open resets cancel and scale
    EXPECT_EQ(ui.CheckContinue(), S_OK);
    // A step of 3 lands on 3 and not on 6, which shows that the scale of 2.0 is gone.
    ui.SetProgress(-3);
    EXPECT_EQ(ui.Position(), 3);
    EXPECT_EQ(ui.AddRef(), 2u);
    EXPECT_EQ(ui.Release(), 1u);
    void* out = nullptr;
    EXPECT_EQ(ui.QueryInterface(IID_IZQUserInterfaceCallback, &out), S_OK);
    // The object has two interface bases that may lie at different addresses, so each result is
    // compared with the matching cast and not with the object's own address.
    EXPECT_EQ(out, static_cast<IZQUserInterfaceCallback*>(&ui));
    EXPECT_EQ(ui.QueryInterface(IID_IZQProprietaryDataSource, &out), S_OK);
    EXPECT_EQ(out, static_cast<IZQProprietaryDataSource*>(&ui));
    EXPECT_EQ(ui.QueryInterface(IID_IZQStatus, &out), E_NOINTERFACE);
    EXPECT_EQ(ui.QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(BurnCallbacksTest, TheMovieInfoFillsOnlyTheRecordItKnows)
{
    ArrangementBuilder movie(1);
    std::snprintf(movie.vip->pi_FileName, sizeof movie.vip->pi_FileName, "%s", "Holiday.mvm");
    movie.vip->pi_AspectRatio = 16.0 / 9.0;
    movie.Add(0, 0, 441000, MF_VIDEO);
    // Three markers are set, but the middle one is of another kind, which is why two chapters are
    // expected below.
    for (int32_t at : {0, 44100, 88200}) {
        MarkerPlacement placement;
        placement.mp_Position = at;
        ASSERT_NE(NewCursorEntry(movie.vip, at == 44100 ? MARKER_CHAPTER + 1 : MARKER_CHAPTER, &placement, nullptr),
                  nullptr);
    }

    // The buffer is larger than the 120 bytes of the record, and its 0xEE filling shows any write
    // past them. The call accepts the larger cbSize and sets it to 120.
    std::vector<uint8_t> bytes(200, 0xEE);
    auto* info = reinterpret_cast<TMovieInfo*>(bytes.data());
    info->cbSize = 200;
    ASSERT_EQ(CBGetMovieInfo(movie.vip, info), 0);
    EXPECT_EQ(info->cbSize, 120u);
    EXPECT_STREQ(info->name, "Holiday");
    EXPECT_EQ(info->chapters, 2u);
    EXPECT_EQ(info->length.unit, 0);
    // The length is counted in 48000ths of a second: at 44100 periods a second, 441000 would
    // become 480000. The product exceeds 32 bits, hence the LL.
    EXPECT_EQ(info->length.value, 441000LL * 48000 / movie.vip->pi_Periods);
    EXPECT_FLOAT_EQ(info->aspect, 16.0f / 9.0f);
    EXPECT_EQ(info->onDisc, 0);
    for (size_t i = 120; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], 0xEE) << i;
    // A movie restored from its disc says so.
    movie.vip->pi_Flags2 |= PI_FLAG2_ON_DISC;
    // cbSize is 120 since the first call, so this also covers a record of exactly the needed size.
    ASSERT_EQ(CBGetMovieInfo(movie.vip, info), 0);
    EXPECT_EQ(info->onDisc, 1);
    movie.vip->pi_Flags2 &= ~PI_FLAG2_ON_DISC;

    TMovieInfo small{};
    small.cbSize = 100;
    EXPECT_EQ(CBGetMovieInfo(movie.vip, &small), 3);
    EXPECT_EQ(CBGetMovieInfo(movie.vip, nullptr), 3);
    TMovieInfo other{};
    other.cbSize = sizeof other;
    // The record is fine here but the first pointer is no movie, which has its own answer 5, apart
    // from the 3 for a bad record.
    EXPECT_EQ(CBGetMovieInfo(&other, &other), 5);
}

// A movie recorded on drive D whose disc now sits in drive E is found there.
TEST_F(BurnCallbacksTest, AMovedMovieIsFoundOnTheNextDriveOfTheMap)
{
    const fs::path d = temp.Path() / "d", e = temp.Path() / "e";
    fs::create_directories(d / "films");
    fs::create_directories(e / "films");
    std::ofstream(e / "films" / "Trip.mvm") << "movie";
    SetDriveRoot('D', d.string().c_str());
    SetDriveRoot('E', e.string().c_str());
    TMovieRef reference{};
    std::snprintf(reference.path, sizeof reference.path, "%s", "D:\\films\\Trip.mvm");
    // Drive D has no such file, neither at the path nor beside the reference, so the search goes
    // on to E and returns the path on the host.
    EXPECT_EQ(FindMovedMovieFile(reference.path, &reference), (e / "films" / "Trip.mvm").string());
    // Without the disc project's reference only the path itself counts.
    EXPECT_EQ(FindMovedMovieFile(reference.path, nullptr), "");
    // Beside the reference's file comes before another drive.
    std::ofstream(d / "Trip.mvm") << "movie";
    std::snprintf(reference.path, sizeof reference.path, "%s", "D:\\Trip.mvm");
    // E still holds its copy, so getting the one on D proves the order of the search.
    EXPECT_EQ(FindMovedMovieFile("D:\\films\\Trip.mvm", &reference), (d / "Trip.mvm").string());
    // The drive map is global and must not keep folders of this test. With both drives gone the
    // load below has nothing to find.
    SetDriveRoot('D', nullptr);
    SetDriveRoot('E', nullptr);
    EXPECT_EQ(CBLoadMovie("D:\\films\\Trip.mvm", 1, nullptr), nullptr);
}

TEST_F(BurnCallbacksTest, SmallServicesAnswerAsTheModuleExpects)
{
    EXPECT_STREQ(CBGetErrorText(42), "Error 42");
    EXPECT_STREQ(CBGetErrorText(-7), "Error -7");
    const char* files[] = {"a.jpg"};
    EXPECT_EQ(CBBurnPictureDisc(2, nullptr, 1), 3);
    EXPECT_EQ(CBBurnPictureDisc(2, files, 0), 3);
    EXPECT_EQ(CBBurnPictureDisc(1, files, 1), 1);
    void* projects[] = {nullptr};
    EXPECT_EQ(CBBurnProjects(0, nullptr, 1), 3);
    EXPECT_EQ(CBBurnProjects(0, projects, 0), 3);
    // A backup path the 260-byte buffer cannot hold is refused, not cut.
    EXPECT_EQ(CBBackupDiscProject((temp.Path() / std::string(300, 'b')).string().c_str(), 0), 1);
    EXPECT_EQ(CBBackupDiscProject(nullptr, 0), 1);
}

// After a split the record names the numbered disc projects that follow
// each other in the disc project's folder.
TEST_F(BurnCallbacksTest, TheSplitNamesTheNumberedDiscProjects)
{
    SetCurrentDiscProject(DiscProjectRecord());
    SetDiscProjectName(GetCurrentDiscProject(), "Summer.MFI");
    SetDiscProjectFolder(GetCurrentDiscProject(), (temp.Path().string() + "/").c_str());
    // Number 4 is left out on purpose: counting stops at the first gap, so disc 5 does not count
    // and the result is 3.
    for (const char* name : {"Summer_disc1.MFI", "Summer_disc2.MFI", "Summer_disc3.MFI", "Summer_disc5.MFI"})
        std::ofstream(temp.Path() / name) << "disc";
    TMultiDiscNames names{};
    names.cbSize = sizeof names;
    ASSERT_EQ(CBSplitMovieForDiscs(&names, 0, 4'700'000'000), 0);
    EXPECT_EQ(names.count, 3u);
    EXPECT_STREQ(names.baseName, "Summer_disc");
    EXPECT_EQ(names.value256, 256u);
    EXPECT_EQ(std::string(names.folder), temp.Path().string() + "/");
    EXPECT_STREQ(names.extension, ".MFI");

    // The buffer is only as long as the real record while cbSize claims 1000, so the call has to
    // refuse before it writes anything; the copy proves that no byte changed.
    std::vector<uint8_t> shortRecord(sizeof(TMultiDiscNames), 0xAB);
    reinterpret_cast<TMultiDiscNames*>(shortRecord.data())->cbSize = 1000;
    const std::vector<uint8_t> before = shortRecord;
    EXPECT_EQ(CBSplitMovieForDiscs(reinterpret_cast<TMultiDiscNames*>(shortRecord.data()), 0, 4'700'000'000), 1);
    EXPECT_EQ(shortRecord, before);

    // With disc 1 gone the count ends before it begins, although disc 5 is still there. The call
    // fails and sets the count of 3 from the first split to 0.
    for (const char* name : {"Summer_disc1.MFI", "Summer_disc2.MFI", "Summer_disc3.MFI"})
        fs::remove(temp.Path() / name);
    EXPECT_EQ(CBSplitMovieForDiscs(&names, 1, 0), 1);
    EXPECT_EQ(names.count, 0u);
}

} // namespace
