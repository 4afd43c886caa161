/*
 * Checks editing helpers in small, fully known situations: text forms, dialog layout, window
 * order, frame rates, the offer to adapt a movie to its video, and the search for the wave project
 * behind a media file. Results are read back from return values, windows, the lists in SampleBase
 * and the sink that records user questions. Answers from other parts of the program come through
 * service tables whose function members a test sets and later clears; one left set would reach the
 * next test. The project searches run on projects created in the test, with the source names
 * written straight into the fields that the searches compare.
 */
#include "EditingFixture.h"

#include "editing/MovieFormat.h"
#include "editing/EditingServices.h"
#include "editing/SystemHelpers.h"

#include "projectfiles/MediaProjects.h"

#include "audio/SampleBase.h"
#include "core/List.h"
#include "core/Memory.h"
#include "model/ModelServices.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/Input.h"
#include "platform/user/Styles.h"
#include "listeners/MixerServices.h"

#include "model/TitleServices.h"

namespace editing {
namespace {

using HelpersTest = EditingTest;

TEST_F(HelpersTest, GuidTextHasTheSecondGroupInLowerCase)
{
    // Letters stand in every group after the first, so their case shows: the second comes out as
    // abcd, the third as EF01. The eight trailing bytes follow in one run, without the dash that
    // the usual GUID text has after the second of them.
    const GUID g = {0x12345678, 0xABCD, 0xEF01, {0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01}};
    EXPECT_EQ(FormatGuid(g), "12345678-abcd-EF01-23456789ABCDEF01");
    EXPECT_EQ(IsHelpTipControl(6018), 1);
    EXPECT_EQ(IsHelpTipControl(3), 0);
}

TEST_F(HelpersTest, CollapsingABandMovesShrinksAndRemovesControls)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TevBandTest";
    RegisterClass(&wc);
    HWND dialog = CreateWindowEx(0, "TevBandTest", "d", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    auto child = [&](int top, int bottom) {
        return CreateWindowEx(0, "TevBandTest", "c", WS_CHILD, 10, top, 50, bottom - top, dialog, nullptr, nullptr,
                              nullptr);
    };
    // The band to remove is 100 to 160, so 60 high, and each child meets it differently. below
    // starts under it and moves up: 200 - 60 = 140. frame spans it and loses 60 of its height: 300
    // - 60 = 240. across reaches into it from above and is cut off at 100. inside lies within it
    // and is destroyed.
    HWND below = child(200, 220), frame = child(50, 300), inside = child(120, 150), across = child(90, 130);
    CollapseWindowBand(dialog, 100, 160, true);
    // GetWindowRect answers in screen coordinates, while the children were placed relative to the
    // dialog. Mapping both corners back makes the numbers comparable with those given to child,
    // wherever the dialog stands.
    auto span = [&](HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
        MapWindowPoints(nullptr, dialog, p, 2);
        return std::make_pair(int(p[0].y), int(p[1].y));
    };
    EXPECT_EQ(span(below), std::make_pair(140, 160));
    EXPECT_EQ(span(frame), std::make_pair(50, 240));
    EXPECT_EQ(span(across), std::make_pair(90, 100));
    // The handle itself must be dead: a control that was merely hidden would still count as a
    // window here.
    EXPECT_FALSE(IsWindow(inside));
    // Destroying the parent also destroys the three children that are left.
    DestroyWindow(dialog);
}

TEST_F(HelpersTest, FileRecordsAreUnlinkedAndTheirMemoryGivenBack)
{
    ASSERT_NE(SampleBase, nullptr);
    // The category may already hold bytes from the set-up, so the end is compared with this level
    // and not with zero.
    const LONG before = g_AllocCategoryBytes[12];
    for (const char* path : {"a.wav", "b.avi", "c.png"}) {
        auto* r = static_cast<FileRecord*>(AllocMem(sizeof(FileRecord), 12));
        ASSERT_NE(r, nullptr);
        std::snprintf(r->fr_Path, sizeof r->fr_Path, "%s", path);
        // Linking also raises the count passed along. The loop keeps no pointer to the record, so
        // from here on the list is the only way to reach it and FreeFileRecords has to both unlink
        // and free it.
        AddTailNode(&SampleBase->sb_FileRecordList, &r->fr_Node, &SampleBase->sb_FileRecordCount, 0);
    }
    EXPECT_EQ(SampleBase->sb_FileRecordCount, 3);
    FreeFileRecords();
    EXPECT_EQ(SampleBase->sb_FileRecordCount, 0);
    EXPECT_EQ(GetFirstNode(&SampleBase->sb_FileRecordList), nullptr);
    EXPECT_EQ(g_AllocCategoryBytes[12], before);
}

TEST_F(HelpersTest, FloatingWindowsRiseWithoutTakingTheFocus)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TevRaiseTest";
    RegisterClass(&wc);
    auto popup = [] {
        return CreateWindowEx(0, "TevRaiseTest", "w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                              nullptr);
    };
    // The lambda given to the service table below captures nothing, so the handle it reads needs
    // static storage. It is assigned separately because a static initialiser would run only once,
    // and a repeated test would then see a destroyed window.
    static HWND mixer = nullptr;
    mixer = popup();
    HWND monitor = popup();
    // Activating monitor brings it to the front, so mixer starts out below the top. Without the
    // check that follows, a RaiseFloatingWindows that did nothing could pass.
    SetActiveWindow(monitor);
    ASSERT_NE(GetTopWindow(nullptr), mixer);
    GetMixerServices().GetFloatingWindows = [](std::vector<void*>* w) { w->push_back(mixer); };
    RaiseFloatingWindows();
    EXPECT_EQ(GetTopWindow(nullptr), mixer);
    EXPECT_EQ(GetActiveWindow(), monitor);
    // Cleared before the windows go, as the lambda would otherwise keep handing out the handle of
    // a destroyed window.
    GetMixerServices().GetFloatingWindows = nullptr;
    DestroyWindow(mixer);
    DestroyWindow(monitor);
}

TEST_F(HelpersTest, TextsAreShortenedWithDotsAtEitherEnd)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // All limits are multiples of a measured character or the width of a measured text, so the
    // test does not depend on the font the memory context happens to have.
    SIZE one{};
    GetTextExtentPoint32(dc, "W", 1, &one);
    std::string end = "WWWWWWWWWWWWWWWWWWWW", start = end, fits = "WW";
    FitTextWithEllipsis(dc, end, one.cx * 8, false);
    FitTextWithEllipsis(dc, start, one.cx * 8, true);
    FitTextWithEllipsis(dc, fits, one.cx * 8, false);
    EXPECT_EQ(end.substr(end.size() - 3), "...");
    EXPECT_EQ(start.substr(0, 3), "...");
    SIZE fitted{};
    GetTextExtentPoint32(dc, end.c_str(), int(end.size()), &fitted);
    EXPECT_LE(fitted.cx, one.cx * 8);
    // More than four characters means at least two letters beside the three dots. The width check
    // alone would also accept a text cut down much further than eight letters' width requires.
    EXPECT_GT(end.size(), 4u);
    EXPECT_EQ(fits, "WW");
    // Three dots in place of the last three characters may be all it takes.
    SIZE dotted{};
    // The limit is exactly the width of the expected result, so a text as wide as the limit must
    // count as fitting. Dropping one more letter than needed would give WW... and fail.
    GetTextExtentPoint32(dc, "WWW...", 6, &dotted);
    std::string almost = "WWWWWW";
    FitTextWithEllipsis(dc, almost, dotted.cx, false);
    EXPECT_EQ(almost, "WWW...");
    // Dots overwrite only the characters behind the first one, so a short
    // text that fits nowhere keeps its first (or last) character.
    for (const bool atStart : {false, true})
        for (const char* text : {"W", "WW", "WWW"}) {
            std::string shortened = text;
            FitTextWithEllipsis(dc, shortened, 0, atStart);
            EXPECT_EQ(shortened, "W") << text << " " << atStart;
        }
    DeleteDC(dc);
}

TEST_F(HelpersTest, FrameRatesShownForTheMovieFormatOffer)
{
    // Each pair is the rate read and the rate shown. 100 comes down to a quarter, 25, and 120 to a
    // fifth, 24, although 30 would divide it too. 59.94 and 29.97 stay as they are, and 75.5 and
    // 0.5 both end at 25.
    const std::pair<double, double> rates[] = {{100.0, 25.0}, {59.94, 59.94}, {120.0, 24.0},
                                               {75.5, 25.0},  {0.5, 25.0},    {29.97, 29.97}};
    for (const auto& [read, shown] : rates)
        EXPECT_NEAR(CorrectVideoFrameRate(read), shown, 1e-9) << read;
}

TEST_F(HelpersTest, AnHdVideoIntoASmallerMovieOffersTheAdaptation)
{
    ArrangementBuilder movie(2);
    movie.vip->pi_Res[0] = 720;
    movie.vip->pi_Res[1] = 576;
    movie.vip->pi_FrameRate = 25.0;
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_VIDEO;
    params.npp_Name = "clip.hdp";
    params.npp_Folder = work.c_str();
    ProjektInfo* video = CreateProjekt(&params, 0);
    ASSERT_NE(video, nullptr);
    video->pi_MediaFlags = MF_VIDEO;
    video->pi_Res[0] = 1920;
    video->pi_Res[1] = 1080;
    video->pi_AspectRatio = ASPECT_16_9;
    // While the floating time-code window shows, nothing is offered.
    GetTitleServices().IsTimeCodeWindowVisible = [] { return true; };
    EXPECT_FALSE(AdjustMovieFormatToVideo(movie.vip, video, true, true));
    // Cleared before the next calls, which would otherwise be refused for the same reason and
    // never reach the question.
    GetTitleServices().IsTimeCodeWindowVisible = nullptr;
    EXPECT_EQ(movie.vip->pi_Res[0], 720);
    // The answer must be queued before the call, since the question is asked and answered inside
    // it. The third argument is false here, so the user is asked, and the refusal makes the call
    // return false.
    sink.QueueAnswer(0); // "Non adatta"
    EXPECT_FALSE(AdjustMovieFormatToVideo(movie.vip, video, false, true));
    ASSERT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
    EXPECT_NE(sink.Events(UiEventKind::TwoButtons)[0].text.find("1920x1080 (16:9)"), std::string::npos);
    EXPECT_TRUE(AdjustMovieFormatToVideo(movie.vip, video, true, true)); // answered yes without asking
    EXPECT_EQ(movie.vip->pi_Res[0], 1920);
    EXPECT_NEAR(movie.vip->pi_AspectRatio, ASPECT_16_9, 1e-9);
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
    // Not a known HD format, and not bigger: never offered.
    video->pi_Res[0] = 1024;
    video->pi_Res[1] = 576;
    EXPECT_FALSE(AdjustMovieFormatToVideo(movie.vip, video, true, true));
    EXPECT_EQ(ShowHdDvdAspectHint(true), 2); // the default became 16:9
}

TEST_F(HelpersTest, WaveProjectsFoundForMediaFilesAndNamesakesRejected)
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_MEMORY;
    params.nsp_Length = 10;
    params.npp_Folder = work.c_str();
    params.npp_Name = "clip.PRV";
    ProjektInfo* preview = CreateProjekt(&params, 0);
    params.npp_Name = "clip.hdp";
    ProjektInfo* wave = CreateProjekt(&params, 0);
    ASSERT_TRUE(preview && wave);
    const std::string media = "/media/clip.avi";
    // Both projects name the same source, so only their own kind can tell them apart. The last
    // argument of the search decides: with 5 the .PRV project is passed over, with
    // NUMBERED_WITH_PREVIEWS it is the one returned.
    for (ProjektInfo* p : {preview, wave})
        std::snprintf(p->pi_SourceFileName, sizeof p->pi_SourceFileName, "%s", media.c_str());
    EXPECT_EQ(FindProjektByNumberedName(media.c_str(), nullptr, 1, 5), wave); // behind the preview
    EXPECT_EQ(FindProjektByNumberedName(media.c_str(), nullptr, 1, NUMBERED_WITH_PREVIEWS), preview);
    // This search goes by the original file name kept for the HDP, a different field from the
    // source name filled in above.
    std::snprintf(wave->pi_OriginalFileNameForHDP, MODEL_NAME_LEN, "%s", media.c_str());
    EXPECT_EQ(FindWaveProjektBySourceName(media.c_str(), nullptr), wave);
    // A disc's file is the same file in another disc drive, and only there.
    std::snprintf(wave->pi_OriginalFileNameForHDP, MODEL_NAME_LEN, "D:\\disc\\clip.avi");
    SetDriveRoot('D', work.c_str(), DRIVE_CDROM);
    SetDriveRoot('E', work.c_str(), DRIVE_CDROM);
    EXPECT_EQ(FindWaveProjektBySourceName("E:\\disc\\clip.avi", nullptr), wave);
    EXPECT_EQ(FindWaveProjektBySourceName("E:\\disc\\other.avi", nullptr), nullptr);
    // clip.av is the beginning of clip.avi, so a comparison that stopped at the shorter text would
    // wrongly find the project.
    EXPECT_EQ(FindWaveProjektBySourceName("E:\\disc\\clip.av", nullptr), nullptr);
    SetDriveRoot('E', work.c_str(), DRIVE_FIXED);
    EXPECT_EQ(FindWaveProjektBySourceName("E:\\disc\\clip.avi", nullptr), nullptr);
    SetDriveRoot('D', nullptr);
    SetDriveRoot('E', nullptr);
    // The disc path written above has replaced the original name, so it is put back before the
    // next search for the media file.
    std::snprintf(wave->pi_OriginalFileNameForHDP, MODEL_NAME_LEN, "%s", media.c_str());
    EXPECT_EQ(FindOrLoadProjektForFile(media.c_str(), "clip.avi", "/media", 0, nullptr, 1, 5), wave);
    EXPECT_EQ(FindProjektByPath((work + "/clip.hdp").c_str()), wave);

    // The project now names clip.mpg: the same name as clip.avi apart from the extension, so it is
    // a namesake. Once the source is the media file itself the answer is 0, even though the parent
    // path still names another video.
    std::snprintf(wave->pi_SourceFileName, MODEL_NAME_LEN, "/media/clip.mpg");
    std::snprintf(wave->pi_ParentVideoFilePath, MODEL_NAME_LEN, "/media/other.mpg");
    EXPECT_EQ(IsWaveProjectOfNamesakeFile(media.c_str(), wave), 1);
    std::snprintf(wave->pi_SourceFileName, MODEL_NAME_LEN, "%s", media.c_str());
    EXPECT_EQ(IsWaveProjectOfNamesakeFile(media.c_str(), wave), 0);
}

// The sample-project folder is the work folder for these searches.
class SampleProjectSearchTest : public HelpersTest {
protected:
    void SetUp() override
    {
        HelpersTest::SetUp();
        // The folder is stored with its closing slash, so the names built from it, such as the
        // clip_avi.HDP expected below, contain just one.
        std::snprintf(SampleBase->ssb_HDDirectory, sizeof SampleBase->ssb_HDDirectory, "%s/", work.c_str());
    }
    // Returns null when the project could not be made, so callers assert the result before using
    // it. The length of 10 given here is what the length check in the data-file test is measured
    // against.
    ProjektInfo* MemoryWave(const char* name, const char* source)
    {
        ProjektInfo* p = WaveProjekt(name, 10, MF_MEMORY, 16, 0);
        if (p)
            std::snprintf(p->pi_SourceFileName, sizeof p->pi_SourceFileName, "%s", source);
        return p;
    }
};

TEST_F(SampleProjectSearchTest, AMediaFileFindsItsSampleProjectAndNotANamesakes)
{
    const std::string media = "/media/clip.avi";
    ProjektInfo* other = MemoryWave("clip.HDP", "/media/old/clip.avi");
    ASSERT_TRUE(other);
    other->pi_Flags |= PI_FLAG_PARENT_VIDEO;
    std::snprintf(other->pi_ParentVideoFilePath, MODEL_NAME_LEN, "/media/old/clip.avi");
    // The namesake made for another video is refused, and the derived name handed back.
    char out[MODEL_NAME_LEN] = "stale";
    EXPECT_EQ(FindHdpProjectForMediaFile(media.c_str(), nullptr, out, false), nullptr);
    EXPECT_EQ(std::string(out), work + "/clip_avi.HDP");
    ProjektInfo* own = MemoryWave("clip_avi.HDP", media.c_str());
    ASSERT_TRUE(own);
    own->pi_Flags |= PI_FLAG_PARENT_VIDEO;
    std::snprintf(own->pi_ParentVideoFilePath, MODEL_NAME_LEN, "%s", media.c_str());
    EXPECT_EQ(FindHdpProjectForMediaFile(media.c_str(), nullptr, out, false), own);
    // Without the parent-video mark it is no sample project of the video.
    own->pi_Flags &= ~PI_FLAG_PARENT_VIDEO;
    EXPECT_EQ(FindHdpProjectForMediaFile(media.c_str(), nullptr, out, false), nullptr);
}

// take.avi belongs to another file, so the search goes on to takeA.avi, whose source is the wanted
// one. A length of -1 accepts any project, while 11 refuses this one because it is 10 long.
TEST_F(SampleProjectSearchTest, ADataFileTakesTheFirstNameNotUsedForAnotherFile)
{
    const std::string media = "/media/take.avi";
    char out[MODEL_NAME_LEN] = {};
    ASSERT_TRUE(MemoryWave("take.avi", "/media/other.avi"));
    ProjektInfo* own = MemoryWave("takeA.avi", media.c_str());
    ASSERT_TRUE(own);
    EXPECT_EQ(FindOrCreateHdpForDataFile(media.c_str(), -1, out), own);
    EXPECT_EQ(FindOrCreateHdpForDataFile(media.c_str(), 11, out), nullptr); // another length
    // Names after Z go on as ZA, ZB...
    own->pi_SourceFileName[0] = 0;
    for (char c = 'B'; c <= 'Z'; ++c)
        ASSERT_TRUE(MemoryWave((std::string("take") + c + ".avi").c_str(), "/media/other.avi"));
    out[0] = 0;
    EXPECT_EQ(FindOrCreateHdpForDataFile(media.c_str(), -1, out), nullptr);
    EXPECT_EQ(std::string(out), work + "/takeZA.avi");
}

} // namespace
} // namespace editing
