// File information into titles: the lines of a song's and a recorded
// programme's information, a title fitted to its music, and copies for the
// other songs of the track.
#include "DialogScripts.h"
#include "InstalledSkin.h"
#include "ModelFixture.h"
#include "TitleObject.h"
#include "tests/support/ArrangementBuilder.h"

#include "gui/controls/ScrollBar.h"
#include "listeners/MonitorServices.h"
#include "listeners/TvRecorderServices.h"
#include "model/ObjectAudioInfo.h"
#include "model/ProjectFileServices.h"
#include "model/TrackObjects.h"
#include "projectfiles/VideoDescription.h"
#include "platform/mfc/WinApp.h"
#include "ResourceIds.h"
#include "titles/FileInfoDialog.h"
#include "titles/FileInfoTitles.h"
#include "titles/TitleEditing.h"
#include "titles/TitleMotion.h"
#include "platform/user/Window.h"
#include "titles/TitleText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds songs, recordings and titles on a small arrangement and checks how information about the
// first two becomes title text, title length and further titles. Track 1 holds the songs, track 2
// the titles, and track 0 the videos and pictures. Song information is stored on the object
// itself, while a recording's comes from this one record through the recorder service. The
// service's lambda captures nothing, so the record has to be global. The dialog tests at the end
// run the same data through the file information dialog.
ProgramGuideRecord g_guide;

// Services are process-wide, so whatever a test or SetUp installs has to be taken out again before
// the next test.
class FileInfoTitlesTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        arrangement = std::make_unique<ArrangementBuilder>(3);
        p = arrangement->vip;
        // With 1000 units to the second, positions read as milliseconds: 5000 is five seconds.
        p->pi_Periods = 1000;
        // The record outlives each test, so texts and numbers of the previous one are wiped here.
        g_guide = {};
        GetTvRecorderServices().GetProjektEpgInfo = [](ProjektInfo*) { return &g_guide; };
    }
    void TearDown() override
    {
        GetTvRecorderServices().GetProjektEpgInfo = nullptr;
        arrangement.reset();
        ModelFixture::TearDown();
    }
    // The information is given as title, album, artist, so {"Summer", "", "Nina"} is a song
    // without an album.
    PlayListEntry* Song(int32_t start, int32_t end, ObjectAudioInfo info)
    {
        PlayListEntry* o = arrangement->Add(1, start, end, MF_WAVEFILE);
        SetObjectAudioInfo(o, info);
        return o;
    }
    PlayListEntry* Title(int32_t start, int32_t end, const std::string& text)
    {
        PlayListEntry* t = arrangement->Add(2, start, end, MF_TITLE);
        // The title data is created before the text is set. EXPECT is used because ASSERT can only
        // stand in a function returning void.
        EXPECT_TRUE(CreateTitleData(t));
        SetText(t, text);
        return t;
    }
    static std::string Words(PlayListEntry* title)
    {
        // Longer texts are cut at 255 characters, which is ample for the short lines compared
        // here.
        char text[256] = {};
        ::GetWindowText(GetTitleRichEdit(title), text, sizeof text);
        return text;
    }

    std::unique_ptr<ArrangementBuilder> arrangement;
    ProjektInfo* p = nullptr;
};

TEST_F(FileInfoTitlesTest, TheChosenPiecesGiveTheTitlesLines)
{
    PlayListEntry* song = Song(0, 5000, {"Summer", "", "Nina"});
    // This project lives on the test's stack while the arrangement lasts until TearDown, so the
    // object's pointer to it is cleared at the end.
    ProjektInfo recorded{};
    PlayListEntry* programme = arrangement->Add(0, 0, 5000, MF_VIDEO);
    programme->ple_PI = &recorded;
    g_guide.texts[0] = "News";
    g_guide.texts[1] = "Evening";
    g_guide.values[0] = 3;
    // The first line belongs to the name of the song or programme. When that piece is not asked
    // for, the line stays empty and the text begins with a line break. A piece that is asked for
    // but has no content, such as the album or the description here, adds no line at all.
    const struct {
        PlayListEntry* source;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {song, FILE_INFO_SONG | FILE_INFO_ARTIST | FILE_INFO_ALBUM, "Summer\nArtista: Nina"},
        {song, FILE_INFO_ARTIST, "\nArtista: Nina"},
        {programme, FILE_INFO_PROGRAMME | FILE_INFO_SUBTITLE | FILE_INFO_EPISODE, "News\nEvening\nEpisodio 3"},
        {programme, FILE_INFO_SUBTITLE | FILE_INFO_DESCRIPTION, "\nEvening"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildInfoText(c.source, c.flags), c.text) << c.flags;
    std::vector<std::string> labels;
    for (const FileInfoPiece& piece : FileInfoPieces(song))
        labels.push_back(piece.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Nome del brano musicale", "Artista"})) << "no album";
    labels.clear();
    for (const FileInfoPiece& piece : FileInfoPieces(programme))
        labels.push_back(piece.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Nome del programma", "Sottotitoli", "Numero della puntata"}));
    SetObjectAudioInfo(song, {});
    programme->ple_PI = nullptr;
}

TEST_F(FileInfoTitlesTest, EveryOtherSongGetsACopyWhereTheTitleTrackIsFree)
{
    // Four songs follow one another: the first is the title's own, the second has a free place
    // above it, the third lies under the blocker and the last carries no information.
    PlayListEntry* first = Song(0, 4000, {"One", "", "A"});
    Song(4000, 9000, {"Two", "", "B"});
    Song(9000, 12000, {"Three", "", "C"});
    Song(12000, 15000, {});
    PlayListEntry* title = Title(500, 2500, "Old");
    PlayListEntry* blocker = Title(9000, 11000, "Taken");
    // Over a song the title takes the song's span, so 500 to 2500 becomes 0 to 4000. No text
    // control is needed for that.
    AdaptTitleToObject(p, first, title, nullptr);
    EXPECT_EQ(title->ple_StartZeit, 0);
    EXPECT_EQ(title->ple_EndZeit, 4000);
    CreateTitlesForOtherObjects(p, first, title, FILE_INFO_SONG | FILE_INFO_ARTIST);
    std::vector<std::string> made;
    // With the original and the blocker left out, whatever remains on the title track was made by
    // the call above.
    for (PlayListEntry* t : ObjectsOf(arrangement->Track(2)))
        if (t != title && t != blocker) {
            made.push_back(std::to_string(t->ple_StartZeit) + "-" + std::to_string(t->ple_EndZeit) + " " + Words(t));
            EXPECT_TRUE(GetTitleData(t)->td_Flags & TD_NOT_CONFIRMED);
        }
    EXPECT_EQ(made, (std::vector<std::string>{"4000-9000 Two\nArtista: B"}))
        << "the third song's place is taken, the fourth has no information";
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(1)))
        SetObjectAudioInfo(o, {});
}

// A title that leads a linked series is copied only where the tracks of
// its series are free too.
TEST_F(FileInfoTitlesTest, ASeriesTitleIsCopiedOnlyWhereItsSeriesTracksAreFree)
{
    // Objects count as one series here when they share the same ple_Link. The count stops at max,
    // so the caller's array is never overrun.
    GetProjectFileServices().FindObjectsWithEffect = [](ProjektInfo* project, PlayListEntry* object,
                                                        PlayListEntry** out, int32_t max) {
        int32_t n = 0;
        for (SampleInfo* t : TracksOf(project))
            for (PlayListEntry* o : ObjectsOf(t))
                if (o->ple_Link == object->ple_Link && n < max)
                    out[n++] = o;
        return n;
    };
    PlayListEntry* first = Song(0, 4000, {"One", "", "A"});
    Song(4000, 9000, {"Two", "", "B"});
    Song(9000, 12000, {"Three", "", "C"});
    PlayListEntry* title = Title(0, 4000, "Old");
    // The member covers 9500 to 10500 on track 0, inside the third song's 9000 to 12000, while the
    // title track itself is free there.
    PlayListEntry* member = arrangement->Add(0, 9500, 10500, MF_PICTURE);
    int key = 0;
    // Only the address of key matters, as a mark shared by both objects. It ends with the test, so
    // the links are cleared below.
    title->ple_Link = member->ple_Link = &key;
    title->ple_LinkMaster = 1;
    const auto made = [&] {
        std::vector<std::string> copies;
        for (PlayListEntry* t : ObjectsOf(arrangement->Track(2)))
            if (t != title)
                copies.push_back(std::to_string(t->ple_StartZeit) + " " + Words(t));
        return copies;
    };
    CreateTitlesForOtherObjects(p, first, title, FILE_INFO_SONG);
    EXPECT_EQ(made(), (std::vector<std::string>{"4000 Two"})) << "the member lies under the third song";
    title->ple_LinkMaster = 0; // no longer the series' lead: its track alone counts
    // The second run adds only the title at 9000. The one at 4000 is not doubled, because the copy
    // from the first run already occupies that place.
    CreateTitlesForOtherObjects(p, first, title, FILE_INFO_SONG);
    EXPECT_EQ(made(), (std::vector<std::string>{"4000 Two", "9000 Three"}));
    // The whole title track is walked, so the copies cannot keep a link to the local key either.
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(2)))
        o->ple_Link = nullptr;
    member->ple_Link = nullptr;
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(1)))
        SetObjectAudioInfo(o, {});
    GetProjectFileServices().FindObjectsWithEffect = nullptr;
}

TEST_F(FileInfoTitlesTest, ARecordingWithOnlyAnEpisodeNumberHasInformation)
{
    ProjektInfo recorded{};
    PlayListEntry* programme = arrangement->Add(0, 0, 5000, MF_VIDEO);
    PlayListEntry* title = Title(0, 5000, "Hello");
    EXPECT_FALSE(HasEpgInfo(p, programme, title, true)) << "no source project";
    programme->ple_PI = &recorded;
    EXPECT_FALSE(HasEpgInfo(p, programme, title, true)) << "an empty block";
    // The texts stay empty, so the episode number alone has to turn the answer to true.
    g_guide.values[0] = 4;
    EXPECT_TRUE(HasEpgInfo(p, programme, title, true));
    EXPECT_EQ(FindObjectForFileInfo(p, title), programme);
    EXPECT_EQ(BuildInfoText(programme, FILE_INFO_EPISODE), "\nEpisodio 4");
    programme->ple_PI = nullptr;
}

// A moving title over a video gets seven seconds for each monitor its
// text crosses (the monitor 720 x 576, the text measured in the 180-high
// reference box of a 96-dpi screen and scaled), five at least.
TEST_F(FileInfoTitlesTest, AMovingTitleOverAVideoTakesTheTimeItsTextNeedsToCross)
{
    PlayListEntry* video = arrangement->Add(0, 0, 4000, MF_VIDEO);
    PlayListEntry* title = Title(0, 2000, "Hello");
    HWND control = GetTitleRichEdit(title);
    // Each call starts again from 0 to 2000, because AdaptTitleToObject changes the end and one
    // measurement would otherwise leak into the next.
    auto lengthFor = [&](int32_t motion, const std::string& text, int pixels, HWND in) {
        SetText(title, text, pixels);
        title->ple_TitleMotion = motion;
        title->ple_EndZeit = 2000;
        AdaptTitleToObject(p, video, title, in);
        return title->ple_EndZeit - title->ple_StartZeit;
    };
    // This has to run before the monitor services are installed below. The video is 4000 long, so
    // the unchanged 2000 also shows that a title does not take a video's span as it takes a
    // song's.
    EXPECT_EQ(lengthFor(TITLE_MOTION_VERTICAL, "Hello", 30, control), 2000) << "no monitor: the length stays";

    // The monitor's window is not what counts: its picture size is.
    static HWND monitor;
    // At 300 x 100 the window differs clearly from the reported 720 x 576, so using its size by
    // mistake would change the lengths.
    monitor = ::CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(monitor, nullptr);
    GetMonitorServices().GetVideoMonitorWindow = [](ProjektInfo*) { return monitor; };
    GetMonitorServices().GetVideoMonitorWidth = [] { return 720; };
    GetMonitorServices().GetVideoMonitorHeight = [] { return 576; };
    EXPECT_EQ(lengthFor(TITLE_MOTION_VERTICAL, "Hello", 170, nullptr), 2000) << "no text control: no measure";
    EXPECT_EQ(lengthFor(TITLE_MOTION_NONE, "Hello", 30, control), 2000) << "a still title keeps its length";
    // A line of 170-pixel letters stands a little over the 180-pixel box:
    // a little over one monitor, eight seconds, on any size of monitor.
    EXPECT_EQ(lengthFor(TITLE_MOTION_VERTICAL, "Hello", 170, control), 8000);
    // Both sides of the monitor double and the scaled text doubles with them, so the share of the
    // monitor it crosses stays the same.
    GetMonitorServices().GetVideoMonitorWidth = [] { return 1440; };
    GetMonitorServices().GetVideoMonitorHeight = [] { return 1152; };
    EXPECT_EQ(lengthFor(TITLE_MOTION_VERTICAL, "Hello", 170, control), 8000);
    GetMonitorServices().GetVideoMonitorWidth = [] { return 720; };
    GetMonitorServices().GetVideoMonitorHeight = [] { return 576; };
    // A 30-pixel line is about a sixth of the 180-high box, little more than one second at seven
    // per monitor, so the minimum of five seconds applies.
    EXPECT_EQ(lengthFor(TITLE_MOTION_VERTICAL, "Hello", 30, control), 5000) << "one small line: the shortest";
    const int32_t tall = lengthFor(TITLE_MOTION_VERTICAL, "Hello", 170, control);
    EXPECT_GT(tall, 5000) << "a line almost a reference box high";
    EXPECT_LT(tall, 12000);
    const std::string words = "A ticker that runs across the screen with a good many words";
    const int32_t across = lengthFor(TITLE_MOTION_HORIZONTAL, words, 30, control);
    const int32_t twice = lengthFor(TITLE_MOTION_HORIZONTAL, words + " " + words, 30, control);
    EXPECT_GT(across, 5000);
    // Lengths are whole seconds, so a tolerance of 1500 accepts a difference of at most one
    // second, which leaves room for rounding and for the space joining the two halves.
    EXPECT_NEAR(twice, 2 * across, 1500) << "twice the words take twice the time";
    for (int32_t length : {tall, across, twice})
        EXPECT_EQ(length % 1000, 0) << "whole seconds";
    EXPECT_GT(lengthFor(TITLE_MOTION_VERTICAL, words, 30, control), 5000)
        << "the words wrap in the box and their lines stack up";
    GetMonitorServices().GetVideoMonitorWidth = nullptr;
    GetMonitorServices().GetVideoMonitorHeight = nullptr;
    // The service is removed before the window is destroyed, so it never hands out a dead handle.
    GetMonitorServices().GetVideoMonitorWindow = nullptr;
    ::DestroyWindow(monitor);
}

TEST(FileInfoTitles, TheReferenceBoxIsTallerOnAFinerScreen)
{
    // The step lies just above 96 dpi: 96 still gives 180 and 97 already 216. An unknown
    // resolution of 0 counts as the coarse screen.
    const std::pair<int, int32_t> cases[] = {{72, 180}, {96, 180}, {97, 216}, {120, 216}, {144, 216}, {0, 180}};
    for (const auto& [dpi, height] : cases)
        EXPECT_EQ(TitleReferenceHeightForDpi(dpi), height) << dpi;
}

// Adds what the dialog needs around it: an installed skin and an application with a visible main
// window.
class FileInfoDialogTest : public FileInfoTitlesTest {
protected:
    void SetUp() override
    {
        FileInfoTitlesTest::SetUp();
        ASSERT_TRUE(m_main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
    }
    void TearDown() override
    {
        GetTvRecorderServices().ShowEpgInfoDialog = nullptr;
        // The application lets go of the window before it is destroyed.
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        FileInfoTitlesTest::TearDown();
    }

    // The folder is declared before the skin because the skin is built from its path. Destruction
    // runs the other way, so the skin goes first.
    tev::test::TempDir folder;
    InstalledSkin skin{folder.Path()};
    CWinApp m_app{"fileinfo"};
    CWnd m_main;
};

TEST_F(FileInfoDialogTest, AdvancedShowsTheProgrammeGuidesOwnDialogForARecording)
{
    // The service's lambda captures nothing and can only reach a static list, which is emptied in
    // case the test runs more than once in a process.
    static std::vector<const ProgramGuideRecord*> shown;
    shown.clear();
    GetTvRecorderServices().ShowEpgInfoDialog = [](HWND, ProgramGuideRecord* record) { shown.push_back(record); };
    ProjektInfo recorded{};
    std::snprintf(recorded.pi_FileName, sizeof recorded.pi_FileName, "%s", "News.mpg");
    PlayListEntry* programme = arrangement->Add(0, 0, 5000, MF_VIDEO);
    programme->ple_PI = &recorded;
    g_guide.texts[0] = "News";
    PlayListEntry* title = Title(0, 5000, "Old");
    std::string chosen;
    bool advancedOn = false;
    tev::test::Scripted<CTtlAddFileInfoDlg> dialog(p, title, GetTitleRichEdit(title));
    // The script runs while DoModal is active and copies what it sees into locals, which are
    // checked once the dialog has closed. The click on Cancel at its end is what lets DoModal
    // return.
    dialog.script = [&](tev::test::Scripted<CTtlAddFileInfoDlg>& d) {
        CString text;
        d.GetDlgItemText(IDC_FILE_INFO_SOURCE, text);
        chosen = text.GetString();
        advancedOn = d.GetDlgItem(IDC_FILE_INFO_ADVANCED)->IsWindowEnabled();
        d.GetDlgItem(IDC_FILE_INFO_ADVANCED)->SendMessage(BM_CLICK);
        d.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    };
    (void)dialog.DoModal();
    EXPECT_EQ(chosen, "News.mpg");
    EXPECT_TRUE(advancedOn);
    // Comparing the pointer shows that the dialog was opened exactly once and with the service's
    // own record, not a copy.
    EXPECT_EQ(shown, std::vector<const ProgramGuideRecord*>{&g_guide});
}

TEST_F(FileInfoDialogTest, TheSourcesAreInTheSkinnedComboAndTheListScrollsWithTheLayoutsBar)
{
    PlayListEntry* song = Song(0, 5000, {"Summer", "", "Nina"});
    PlayListEntry* title = Title(0, 5000, "Old");
    HWND combo = nullptr, comboShown = nullptr;
    CWnd* bar = nullptr;
    int entries = 0;
    bool laidOut = false;
    tev::test::Scripted<CTtlAddFileInfoDlg> dialog(p, title, GetTitleRichEdit(title));
    dialog.script = [&](tev::test::Scripted<CTtlAddFileInfoDlg>& d) {
        combo = d.files.GetSafeHwnd();
        comboShown = d.GetDlgItem(IDC_FILE_INFO_SOURCE)->GetSafeHwnd();
        laidOut = d.GetControlWindow("IDC_TTL_FILE_LIST") == &d.files;
        // The qualified call asks the combo box base class for its count, whatever the skinned
        // type may define itself.
        entries = d.files.CComboBox::GetCount();
        bar = d.list.GetScrollBar(false);
        d.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    };
    (void)dialog.DoModal();
    EXPECT_NE(combo, nullptr);
    EXPECT_EQ(combo, comboShown);
    EXPECT_TRUE(laidOut) << "the layout's combo is the dialog's";
    EXPECT_EQ(entries, 1);
    EXPECT_NE(dynamic_cast<CZQ_ScrollBar*>(bar), nullptr) << "the list keeps a bar of its own";
    SetObjectAudioInfo(song, {});
}

// Choosing another source shows its pieces, the first entry too; without a
// source nothing can be chosen or applied.
TEST_F(FileInfoDialogTest, EachChosenSourceShowsItsPiecesAndWithoutOneNothingIsOffered)
{
    // Each song has two filled fields, title and artist or title and album. The piece count is
    // therefore 2 for both, and Selected tells the sources apart.
    PlayListEntry* one = Song(0, 4000, {"One", "", "A"});
    PlayListEntry* two = Song(4000, 8000, {"Two", "Album", ""});
    PlayListEntry* title = Title(0, 8000, "Old");
    std::vector<PlayListEntry*> chosen;
    std::vector<int> pieces;
    tev::test::Scripted<CTtlAddFileInfoDlg> dialog(p, title, GetTitleRichEdit(title));
    dialog.script = [&](tev::test::Scripted<CTtlAddFileInfoDlg>& d) {
        for (int index : {0, 1, 0}) {
            // Setting the selection from code sends no notification, so the change message is sent
            // by hand as a user's choice would cause it.
            d.files.SetCurSel(index);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FILE_INFO_SOURCE, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(d.files.GetSafeHwnd()));
            chosen.push_back(d.Selected());
            pieces.push_back(d.list.GetItemCount());
        }
        d.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    };
    (void)dialog.DoModal();
    EXPECT_EQ(chosen, (std::vector<PlayListEntry*>{one, two, one}));
    EXPECT_EQ(pieces, (std::vector<int>{2, 2, 2}));
    // Clearing both songs does more than tidy up: it leaves the second dialog without any source.
    SetObjectAudioInfo(one, {});
    SetObjectAudioInfo(two, {});

    // These start as the opposite of what is expected, so the checks fail if the script never
    // runs.
    bool advancedOn = true, listOn = true;
    PlayListEntry* selected = title;
    tev::test::Scripted<CTtlAddFileInfoDlg> empty(p, title, GetTitleRichEdit(title));
    empty.script = [&](tev::test::Scripted<CTtlAddFileInfoDlg>& d) {
        advancedOn = d.GetDlgItem(IDC_FILE_INFO_ADVANCED)->IsWindowEnabled();
        listOn = d.list.IsWindowEnabled();
        selected = d.Selected();
        // OK still closes the dialog without a source, and the title's text has to come through
        // unchanged.
        d.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    };
    EXPECT_EQ(empty.DoModal(), IDOK);
    EXPECT_EQ(selected, nullptr);
    EXPECT_FALSE(advancedOn);
    EXPECT_FALSE(listOn);
    EXPECT_EQ(Words(title), "Old");
}

} // namespace
