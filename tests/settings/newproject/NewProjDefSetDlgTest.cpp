// The new-project dialog on the offscreen screen with scripted input: the
// preset that matches the defaults, the demo projects listed with their
// movies, a hidden dialog that closes at once, OK storing the name, the
// format with its 16:9 shape, the photo time and the date, a taken name
// refused, and the tutorial video started through the main window.
#include "ConfigTestFixture.h"
#include "DialogScripts.h"
#include "InstalledSkin.h"
#include "TestSupport.h"

#include "audio/SampleBase.h"
#include "core/DateTime.h"
#include "core/HeadlessUiSink.h"
#include "gui/core/DIB.h"
#include "listeners/AudioEngineServices.h"
#include "model/ModelServices.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Input.h"
#include "settings/newproject/NewProjDefSetDlg.h"
#include "shell/LocalTimeTexts.h"
#include "shell/RequesterUiSink.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// The dialog, and whether it has been ended.
class EndingDefaults : public CNewProjDefSetDlg {
public:
    using CNewProjDefSetDlg::CNewProjDefSetDlg;
    // A modal result of -1 means the modal loop has not been told to stop. Scripts ask this right
    // after sending OK, because a refused OK leaves the value at -1 while an accepted one replaces
    // it.
    bool Ended() const { return m_nModalResult != -1; }
};
using ScriptedDefaults = Scripted<EndingDefaults>;

// The lookup needs size, shape and rate to agree, and gives -1 when no row does. 720x576 is a
// known size, but with 29.97 frames it matches nothing.
TEST(VideoFormatPresetTest, DefaultsFindTheirRow)
{
    struct Case {
        int width, height;
        double aspect, rate;
        int row;
    };
    // The first two cases differ only in how the rate is written: 30000/1001 is 29.97003, so the
    // comparison has to tolerate a small difference for both to reach row 2.
    const Case cases[] = {
        {720, 480, 4.0 / 3, 30000.0 / 1001, 2},
        {720, 480, 4.0 / 3, 29.97, 2},
        {720, 576, 16.0 / 9, 25, 1},
        {1440, 1080, 16.0 / 9, 29.97, 8},
        {720, 576, 4.0 / 3, 29.97, -1},
        {700, 500, 4.0 / 3, 25, -1},
        {640, 480, 4.0 / 3, 25, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindVideoFormatPreset(c.width, c.height, c.aspect, c.rate), c.row) << c.width << "x" << c.height;
    // Comparing whole vectors fixes the order of the disc types as well as their set, so
    // reordering the offer fails here.
    EXPECT_EQ(OfferedDiscTypes(), (std::vector<UINT>{2886, 2885, 2887, 2884, 5842, 7467}));
    // Digits are read from the front up to the first other character. "12x" gives 12, while "x1"
    // gives 0 because it does not begin with a digit.
    for (const auto& [text, value] : {std::pair{"12x", 12}, std::pair{"", 0}, std::pair{"x1", 0}, std::pair{"007", 7}})
        EXPECT_EQ(LeadingNumber(text), value) << text;
}

// Each test sets the defaults it needs, drives the dialog through Run, and then reads the outcome
// from the return value, m_result, m_request and the two global settings structures.
class NewProjectDialog : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        InstallModelServices();
        InstallAudioEngineLinks();
        // ASSERT leaves SetUp at once, so the defaults below are not written when the engine fails
        // to start.
        ASSERT_EQ(InitAudioEngine(), 1);
        SetDateNameProvider(ApplicationDateNameProvider);
        // The skin folder is one symbolic link to the source tree. A test that wants to add
        // pictures must replace this link first, or it would write into the sources.
        fs::create_directory_symlink(SourceDir() + "/resources/skin", m_dir.Path() / "prog/Bitmaps");
        ASSERT_TRUE(m_main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        // The tutorial tests depend on this: the dialog hands its command to the application's
        // main window.
        m_app.m_pMainWnd = &m_main;
        SaveSampleBase.NewProjDlgFlags = 2; // the extended view
        SaveSampleBase.DefaultSlideLength = 7;
        // The project folder is stored with a trailing slash, and the folder itself is created on
        // the next line so that names can be checked against its files.
        SetPathSetting(kWorkFolderProjects, nullptr, (Root("projects") + "/").c_str(), 0);
        fs::create_directories(Root("projects"));
        SetDefaults(720, 480, 4.0 / 3, 30000.0 / 1001);
        // The result text and the date start out as "nothing chosen", which lets the tests see
        // what the dialog itself has written.
        std::snprintf(m_result, sizeof m_result, "%s", CNewProjDefSetDlg::kNoProjectText);
        m_request.date = kNoProjectDate;
    }
    // This undoes SetUp roughly backwards: the application forgets the main window before that
    // window is destroyed, and the base class cleans up last, after everything installed on top of
    // it is gone.
    void TearDown() override
    {
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        SetDateNameProvider(nullptr);
        ExitAudioEngine();
        RemoveAudioEngineLinks();
        RemoveModelServices();
        ForgetWorkFolders();
        InstalledProgramTest::TearDown();
    }
    // These four values are what the dialog opens with, so a test must call this before Run. After
    // an accepted OK the same fields hold the user's choice.
    static void SetDefaults(int width, int height, double aspect, double rate)
    {
        SampleBase->sb_NewProjektRes[0] = width;
        SampleBase->sb_NewProjektRes[1] = height;
        SampleBase->sb_NewProjektAspectRatio = aspect;
        SampleBase->sb_NewProjektFrameRate = rate;
    }
    // Runs the dialog to its end whatever the script does. A script that only fills in fields gets
    // its OK pressed here; one that wants another ending calls EndDialog itself.
    INT_PTR Run(const std::function<void(ScriptedDefaults&)>& script)
    {
        ScriptedDefaults dialog(m_result, &m_request);
        dialog.script = [&](ScriptedDefaults& d) {
            script(d);
            // A script may already have ended the dialog, and a second OK would then act on a
            // dialog that is closing.
            if (!d.Ended())
                d.SendMessage(WM_COMMAND, IDOK, 0);
            // If OK was refused the dialog is still open, and without this cancel DoModal would
            // never return. A test therefore sees IDCANCEL instead of hanging.
            if (!d.Ended())
                d.EndDialog(IDCANCEL);
        };
        return dialog.DoModal();
    }
    // Returns an empty string when nothing is selected, since GetCurSel is then negative and the
    // text is never fetched.
    static std::string Selected(CWnd& dialog, int id)
    {
        auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(id));
        CString text;
        if (combo->GetCurSel() >= 0)
            combo->GetLBText(combo->GetCurSel(), text);
        return text.GetString();
    }
    // Selects an entry the way a user would. SetCurSel sends no notification, so CBN_SELCHANGE has
    // to follow by hand or the dialog would not react to the new choice.
    static void Choose(CWnd& dialog, int id, const char* text)
    {
        auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(id));
        // An unknown text makes FindStringExact return -1, which clears the selection instead of
        // failing; a misspelt entry therefore shows up only in the later expectations. Leading
        // blanks count in the comparison.
        combo->CComboBox::SetCurSel(combo->FindStringExact(-1, text));
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    }
    static bool Checked(CWnd& dialog, int id) { return dialog.IsDlgButtonChecked(id) == BST_CHECKED; }

    CWinApp m_app{"tev4"};
    CWnd m_main;
    HeadlessUiSink m_sink;
    // Declared after the sink it refers to, so it is destroyed first and the sink outlives its
    // use.
    UiSinkScope m_scope{m_sink};
    // The dialog gets pointers to this buffer and to the request below, and TakeNewProjectChoice
    // reads both after the dialog has gone. They must therefore live longer than the dialog, which
    // is local to Run.
    char m_result[MAX_PATH] = {};
    NewProjectRequest m_request{};
};

TEST_F(NewProjectDialog, TheDefaultsPreselectTheirPresetOrUserDefined)
{
    // The dialog opens in the mode for creating a project: the name can be edited and the list of
    // existing projects is off.
    Run([](ScriptedDefaults& d) {
        EXPECT_EQ(Selected(d, IDC_NEWPROJ_PRESETS), "NTSC  4:3 (720x480; 29.97fps)");
        EXPECT_FALSE(Checked(d, IDC_NEWPROJ_WIDE));
        EXPECT_TRUE(d.GetDlgItem(IDC_NEWPROJ_NAME)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(IDC_NEWPROJ_PROJECTS)->IsWindowEnabled());
        EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_NEWPROJ_DATE), "Senza data");
        EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_NEWPROJ_SLIDE_LENGTH), "7");
        // rfind with start position 0 can match only at the beginning, so a result of 0 means
        // "starts with". The program name that follows is left open.
        EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_NEWPROJ_WELCOME).rfind("Benvenuto in ", 0), 0u);
        EXPECT_FALSE(d.GetDlgItem(IDC_NEWPROJ_HIDDEN_NOTE)->IsWindowVisible());
        // Ending here keeps Run from pressing OK, which would store the fields and disturb the
        // defaults for the next part.
        d.EndDialog(IDCANCEL);
    });
    // 700x500 matches no preset, so the list falls back to the user-defined entry. The shape box
    // must then follow the stored aspect, as there is no row to take it from.
    SetDefaults(700, 500, 16.0 / 9, 25);
    Run([](ScriptedDefaults& d) {
        EXPECT_EQ(Selected(d, IDC_NEWPROJ_PRESETS), "Definito dall'utente");
        EXPECT_TRUE(Checked(d, IDC_NEWPROJ_WIDE)) << "the defaults' 16:9 shape";
        d.EndDialog(IDCANCEL);
    });
}

// The lists' item data are disc types and preset rows, not the skinned
// list's enable mark: no entry may come out grey or refused.
TEST_F(NewProjectDialog, EveryDiscTypeAndPresetCanBeChosen)
{
    Run([](ScriptedDefaults& d) {
        for (const int id : {IDC_NEWPROJ_DISC_TYPE, IDC_NEWPROJ_PRESETS}) {
            // The cast succeeds only if the dialog has attached its own list object to the
            // control. A plain temporary CWnd would give null here.
            auto* list = dynamic_cast<CZQ_ComboBox*>(d.GetDlgItem(id));
            ASSERT_NE(list, nullptr);
            // At least two entries are required, so that the loop below cannot pass on an empty
            // list.
            ASSERT_GT(list->CComboBox::GetCount(), 1);
            for (int i = 0; i < list->CComboBox::GetCount(); ++i)
                EXPECT_TRUE(list->IsItemEnabled(static_cast<UINT>(i))) << "list " << id << ", entry " << i;
        }
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(NewProjectDialog, OkStoresNameFormatShapePhotoTimeAndDate)
{
    const INT_PTR end = Run([](ScriptedDefaults& d) {
        d.SetDlgItemText(IDC_NEWPROJ_NAME, "Vacanze");
        // Choosing the row ticks the 16:9 box through the selection notification that Choose
        // sends; the script never touches the box itself.
        Choose(d, IDC_NEWPROJ_PRESETS, "PAL  16:9 (720x576; 25fps)");
        EXPECT_TRUE(Checked(d, IDC_NEWPROJ_WIDE)) << "the row's shape";
        // The text is kept as typed and also turned into a date: the named feast with the year
        // 2006 becomes 26 December 2006, using the date names installed in SetUp.
        d.SetDlgItemText(IDC_NEWPROJ_DATE, "Santo Stefano 2006");
        d.SetDlgItemText(IDC_NEWPROJ_SLIDE_LENGTH, "12x");
    });
    ASSERT_EQ(end, IDOK);
    // 1 stands for going on with a new project. The other outcomes in these tests are -1 for
    // loading an existing file and 0 for no project.
    EXPECT_EQ(TakeNewProjectChoice(end, m_result, &m_request), 1);
    EXPECT_EQ(SampleBase->sb_NewProjektRes[0], 720);
    EXPECT_EQ(SampleBase->sb_NewProjektRes[1], 576);
    EXPECT_DOUBLE_EQ(SampleBase->sb_NewProjektFrameRate, 25);
    EXPECT_DOUBLE_EQ(SampleBase->sb_NewProjektAspectRatio, 16.0 / 9);
    EXPECT_STREQ(SaveSampleBase.ProjectName, "Vacanze");
    EXPECT_EQ(SaveSampleBase.DefaultSlideLength, 12);
    // Only bit 2 is looked at, the extended view set in SetUp; other bits of the flags may change
    // without failing this.
    EXPECT_EQ(SaveSampleBase.NewProjDlgFlags & 2, 2);
    EXPECT_STREQ(m_request.date.text, "Santo Stefano 2006");
    EXPECT_EQ(m_request.date.ticks, CDateTime::TicksOfDate(2006, 12, 26));

    // Unticking the box after choosing the row makes the project 4:3; a
    // photo time counted in frames stays in frames.
    SaveSampleBase.DefaultSlideLength = -5;
    // The sign of the slide length carries its unit. -5 is shown with the unit "Frame", and typing
    // "12x" stores -12, whereas the same text under a positive setting gave 12 above.
    Run([](ScriptedDefaults& d) {
        EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_NEWPROJ_SLIDE_UNIT), "Frame");
        Choose(d, IDC_NEWPROJ_PRESETS, "PAL  16:9 (720x576; 25fps)");
        // CheckDlgButton sends no click, so the 4:3 result shows that OK reads the box's state at
        // that moment and lets it override the row's 16:9.
        d.CheckDlgButton(IDC_NEWPROJ_WIDE, BST_UNCHECKED);
        d.SetDlgItemText(IDC_NEWPROJ_SLIDE_LENGTH, "12x");
    });
    EXPECT_DOUBLE_EQ(SampleBase->sb_NewProjektAspectRatio, 4.0 / 3);
    EXPECT_EQ(SaveSampleBase.DefaultSlideLength, -12);
}

TEST_F(NewProjectDialog, ATakenNameIsRefusedWithTheUniqueOne)
{
    // An empty file is enough, because the name counts as taken by the file's existence and not by
    // its content.
    WriteFileText(Root("projects/Matrimonio.MFI"), "");
    bool stayed = false;
    Run([&](ScriptedDefaults& d) {
        d.SetDlgItemText(IDC_NEWPROJ_NAME, "Matrimonio");
        // This first OK is refused, and the field is rewritten with a free name. Run then finds
        // the dialog open and presses OK again, which succeeds with that name.
        d.SendMessage(WM_COMMAND, IDOK, 0);
        stayed = !d.Ended();
        EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_NEWPROJ_NAME), "Matrimonio - 02");
    });
    EXPECT_TRUE(stayed);
    const std::vector<UiEvent> boxes = m_sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Matrimonio."), std::string::npos) << boxes[0].text;
    EXPECT_STREQ(SaveSampleBase.ProjectName, "Matrimonio - 02") << "the second OK took the unique name";
}

TEST_F(NewProjectDialog, AnOwnProjectFolderIsCheckedForTheNameAndAskedAboutWhenNotEmpty)
{
    const std::string own = Root("own/");
    fs::create_directories(own);
    WriteFileText(own + "Viaggio.MFI", "");
    // The folder question is a requester the user may silence: the sink
    // answers it, and the boxes are counted.
    struct CountedAnswers : CSinkRequesterAnswers {
        using CSinkRequesterAnswers::CSinkRequesterAnswers;
        // Passes each question on to the sink's queued answers and counts it on the way. Only
        // round 0 is counted, so a box that asks for several actions still adds one.
        std::optional<RequesterAction> NextAction(const CReqZQGUI& box, int round) override
        {
            boxes += round == 0;
            return CSinkRequesterAnswers::NextAction(box, round);
        }
        int boxes = 0;
    } answers(m_sink);
    // The previous answers are kept and put back after the run, because the counting object is
    // local to this test and must not stay installed.
    IRequesterAnswers* before = SetRequesterAnswers(&answers);
    bool stayed = false;
    Run([&](ScriptedDefaults& d) {
        // Switching to loading and back leaves the folder's field usable.
        d.CheckRadioButton(IDC_NEWPROJ_LOAD, IDC_NEWPROJ_CREATE, IDC_NEWPROJ_LOAD);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEWPROJ_LOAD, BN_CLICKED), 0);
        EXPECT_FALSE(d.GetDlgItem(IDC_NEWPROJ_FOLDER)->IsWindowEnabled());
        d.CheckRadioButton(IDC_NEWPROJ_LOAD, IDC_NEWPROJ_CREATE, IDC_NEWPROJ_CREATE);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEWPROJ_CREATE, BN_CLICKED), 0);
        EXPECT_TRUE(d.GetDlgItem(IDC_NEWPROJ_FOLDER)->IsWindowEnabled());
        d.CheckDlgButton(IDC_NEWPROJ_OWN_FOLDER, BST_CHECKED);
        d.SetDlgItemText(IDC_NEWPROJ_FOLDER, own.c_str());
        d.SetDlgItemText(IDC_NEWPROJ_NAME, "Viaggio");
        // The name is checked against the user's own folder, where Viaggio.MFI lies. The refusal
        // happens before the folder question, so no queued answer is needed for this OK.
        d.SendMessage(WM_COMMAND, IDOK, 0);
        stayed = !d.Ended();
        EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_NEWPROJ_NAME), "Viaggio - 02");
        EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_NEWPROJ_FOLDER), own) << "the user's own folder stays";
        // The unique name is free, but the folder holds files: "No" keeps
        // the dialog open, "Sì" goes on.
        m_sink.QueueAnswer(2);
        // The name is now free, so this OK reaches the folder question and takes the queued 2,
        // "No".
        d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(d.Ended());
        // Queued for the OK that Run sends once the script returns; that third OK asks again and
        // goes on.
        m_sink.QueueAnswer(1);
    });
    SetRequesterAnswers(before);
    EXPECT_TRUE(stayed);
    const std::vector<UiEvent> boxes = m_sink.Events(UiEventKind::Box);
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Viaggio."), std::string::npos) << boxes[0].text;
    const std::vector<UiEvent> questions = m_sink.Events(UiEventKind::TwoButtons);
    // Three OKs lead to two questions, since the first one stopped at the taken name.
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_NE(questions[0].text.find(own), std::string::npos) << questions[0].text;
    // The message about the taken name is no requester question. If it went the same way, three
    // boxes would be counted.
    EXPECT_EQ(answers.boxes, 2) << "asked in the program's requester";
    EXPECT_STREQ(SaveSampleBase.ProjectName, "Viaggio - 02");
}

TEST_F(NewProjectDialog, TheThirdChoiceStartsANewProjectAndSurvivesTheViewSwitch)
{
    int choice = -1;
    const INT_PTR end = Run([&](ScriptedDefaults& d) {
        // From loading, where the projects list is on.
        d.CheckRadioButton(IDC_NEWPROJ_LOAD, IDC_NEWPROJ_START_NOW, IDC_NEWPROJ_LOAD);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEWPROJ_LOAD, BN_CLICKED), 0);
        // Confirms that the list is on before the third choice is made, so finding it off
        // afterwards shows a real change.
        ASSERT_TRUE(d.GetDlgItem(IDC_NEWPROJ_PROJECTS)->IsWindowEnabled());
        d.CheckRadioButton(IDC_NEWPROJ_LOAD, IDC_NEWPROJ_START_NOW, IDC_NEWPROJ_START_NOW);
        // CheckRadioButton only moves the mark; the click must be sent separately for the dialog
        // to switch its fields.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEWPROJ_START_NOW, BN_CLICKED), 0);
        EXPECT_FALSE(d.GetDlgItem(IDC_NEWPROJ_PROJECTS)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(IDC_NEWPROJ_CHOOSE_FILE)->IsWindowEnabled());
        d.CheckDlgButton(IDC_NEWPROJ_EXTENDED, BST_UNCHECKED);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEWPROJ_EXTENDED, BN_CLICKED), 0);
        // 2 is recorded only if the third button alone is marked after the view switch. A lost
        // mark, or a second one, leaves -1.
        choice = Checked(d, IDC_NEWPROJ_START_NOW) && !Checked(d, IDC_NEWPROJ_LOAD) && !Checked(d, IDC_NEWPROJ_CREATE)
                     ? 2
                     : -1;
        EXPECT_FALSE(d.GetDlgItem(IDC_NEWPROJ_PROJECTS)->IsWindowEnabled());
    });
    EXPECT_EQ(choice, 2);
    // Starting at once is reported in the same way as creating a project with the fields filled
    // in.
    EXPECT_EQ(TakeNewProjectChoice(end, m_result, &m_request), 1);
}

TEST_F(NewProjectDialog, DemoProjectsAreListedWithTheirMoviesAndCanBeLoaded)
{
    const std::string demo = m_content + "__Demo/";
    fs::create_directories(demo);
    WriteFileText(demo + "a.MVM", "");
    WriteFileText(demo + "b.MVM", "");
    // The disc names three movies, but gone.MVM is never written. The list therefore holds three
    // entries, the project and its two existing movies, and the text file beside them is left out.
    WriteFileText(demo + "Demo.MFI", "[COMMON]\nMovies=3\n[Movie0]\nMoviefile=" + demo + "a.MVM\n[Movie1]\nMoviefile=" +
                                         demo + "b.MVM\n[Movie2]\nMoviefile=" + demo + "gone.MVM\n");
    WriteFileText(demo + "notes.txt", "");
    const INT_PTR end = Run([&](ScriptedDefaults& d) {
        const std::vector<CNewProjDefSetDlg::ProjectItem> items = d.ProjectItems();
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].text, "Demo.MFI");
        EXPECT_FALSE(items[0].movieOfDisc);
        // Movies are indented by six blanks under their disc. The blanks belong to the entry's
        // text, so Choose must be given them too, while the path stays plain.
        EXPECT_EQ(items[1].text, "      a.MVM");
        EXPECT_TRUE(items[1].movieOfDisc);
        EXPECT_EQ(items[2].text, "      b.MVM");
        EXPECT_EQ(items[2].path, demo + "b.MVM");
        d.CheckRadioButton(IDC_NEWPROJ_LOAD, IDC_NEWPROJ_CREATE, IDC_NEWPROJ_LOAD);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEWPROJ_LOAD, BN_CLICKED), 0);
        EXPECT_TRUE(d.GetDlgItem(IDC_NEWPROJ_PROJECTS)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(IDC_NEWPROJ_NAME)->IsWindowEnabled());
        Choose(d, IDC_NEWPROJ_PROJECTS, "      b.MVM");
    });
    // The movie's own path is handed over, not that of the disc it was listed under, and the
    // project name becomes the file name without its extension.
    EXPECT_EQ(TakeNewProjectChoice(end, m_result, &m_request), -1);
    EXPECT_STREQ(m_request.path, (demo + "b.MVM").c_str());
    EXPECT_STREQ(SaveSampleBase.ProjectName, "b");
}

TEST_F(NewProjectDialog, TheProjectsListOpensAMenuWhoseEntriesShowTheirFilesIconAndTip)
{
    // The program's folder with the pictures the build draws (the explorer's icon strip).
    fs::remove(m_dir.Path() / "prog/Bitmaps");
    // Both trees are linked into the same folder, the sources' pictures first and the built ones
    // added to them. This is why the single link from SetUp was removed before.
    InstalledSkin::LinkTree(SourceDir() + "/resources/skin", m_dir.Path() / "prog/Bitmaps");
    InstalledSkin::LinkTree(BinaryDir() + "/skin", m_dir.Path() / "prog/Bitmaps");
    CZQ_DIB strip;
    ASSERT_TRUE(strip.LoadFile((m_dir.Path() / "prog/Bitmaps/zqgui.4.0/explorer/ImagesExplorer.bmp").c_str()));
    const std::string demo = m_content + "__Demo/";
    fs::create_directories(demo);
    WriteFileText(demo + "a.MVM", "");
    WriteFileText(demo + "Demo.MFI", "[COMMON]\nMovies=1\n[Movie0]\nMoviefile=" + demo + "a.MVM\n");
    // The time is 11:00 UTC, which leaves the local date at 24 December in zones from UTC-11 to
    // UTC+12.
    const time_t changed = 1166958000; // 24 Dec 2006
    // The file clock may count from another epoch than the system clock, so the distance from now
    // is carried over instead of the absolute time. The moment between the two now calls does not
    // matter for a date.
    const auto fileTime = fs::file_time_type::clock::now() +
                          std::chrono::duration_cast<fs::file_time_type::duration>(
                              std::chrono::system_clock::from_time_t(changed) - std::chrono::system_clock::now());
    fs::last_write_time(demo + "a.MVM", fileTime);
    Run([&](ScriptedDefaults& d) {
        CZQ_ComboBox& list = d.ProjectsList();
        ASSERT_TRUE(list.GetButton() && list.GetButton()->GetSafeHwnd()) << "the list opens as a menu";
        CString caption;
        list.GetButton()->GetWindowText(caption);
        EXPECT_STREQ(caption.GetString(), "Demo.MFI") << "the button names the chosen file";
        d.CheckRadioButton(IDC_NEWPROJ_LOAD, IDC_NEWPROJ_CREATE, IDC_NEWPROJ_LOAD);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEWPROJ_LOAD, BN_CLICKED), 0);
        Choose(d, IDC_NEWPROJ_PROJECTS, "      a.MVM");
        list.GetButton()->GetWindowText(caption);
        EXPECT_STREQ(caption.GetString(), "a.MVM") << "a disc's movie by its file name, not indented";
        // The entries as the open menu holds them.
        CZQ_Menu* menu = list.GetMenu();
        ASSERT_NE(menu, nullptr);
        // The ids of the entries begin one above the menu's base, so the entry at position 1 has
        // the id first + 1.
        const UINT first = static_cast<UINT>(list.GetMenuIdBase() + 1);
        menu->AppendItem(MF_STRING, first, "Demo.MFI");
        menu->AppendItem(MF_STRING, first + 1, "      a.MVM");
        EXPECT_EQ(d.GetMenuItemToolTip(*menu, 1), demo + "a.MVM\nUltima modifica: " + FormatShortDate(changed));
        // Only the beginning is compared, because this file keeps the time at which the test wrote
        // it.
        EXPECT_EQ(d.GetMenuItemToolTip(*menu, 0).rfind(demo + "Demo.MFI\nUltima modifica: ", 0), 0u);
        // The foreign menu uses the same id on purpose: the tip must depend on the menu it is
        // asked for, not on the id alone.
        CZQ_Menu other(nullptr, 0);
        other.AppendItem(MF_STRING, first, "Demo.MFI");
        EXPECT_EQ(d.GetMenuItemToolTip(other, 0), "") << "other menus have no tips";

        // Each entry's icon at its place: 16 x 16, centred in height, a disc's movie further in.
        ASSERT_TRUE(d.FileIcons().GetSafeHandle());
        constexpr COLORREF kBack = RGB(1, 2, 3);
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        HDC screen = ::GetDC(nullptr);
        // The bitmap is made for the screen, as one made for a fresh memory DC would be monochrome
        // and could not hold the icons' colours.
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(CDC::FromHandle(screen), 120, 30));
        ::ReleaseDC(nullptr, screen);
        CBitmap* old = dc.SelectObject(&bitmap);
        // A disc's icon starts at x = 2 and a movie's at x = 20, which is 18 pixels further in.
        const struct {
            UINT id;
            const char* file;
            int left;
        } entries[] = {{first, "Demo.MFI", 2}, {first + 1, "a.MVM", 20}};
        for (const auto& entry : entries) {
            SCOPED_TRACE(entry.file);
            const int icon = CNewProjDefSetDlg::ProjectFileIcon(entry.file);
            ASSERT_GT(icon, 0);
            dc.FillSolidRect(0, 0, 120, 30, kBack);
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_MENU;
            item.itemID = entry.id;
            item.hDC = dc.GetSafeHdc();
            // The row is 24 pixels high, from 3 to 27. Centring a 16 pixel icon leaves 4 above and
            // below, so it covers rows 7 to 22, and rows 6 and 23 must stay background.
            item.rcItem = {0, 3, 120, 27};
            d.DrawMenuItemIcon(dc.GetSafeHdc(), &item);
            int inked = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    // The icons lie side by side in the strip, each 16 pixels wide, so icon n
                    // begins at x = n * 16.
                    const COLORREF want = strip.GetPixelColorAt(icon * 16 + x, y);
                    const COLORREF drawn = dc.GetPixel(entry.left + x, 7 + y);
                    // Magenta marks the transparent parts of the strip, where the background must
                    // show through.
                    if (want == RGB(255, 0, 255))
                        EXPECT_EQ(drawn, kBack) << x << "," << y;
                    else
                        inked += drawn == want ? 1 : 0;
                }
            // Matching pixels are counted rather than demanded one by one. More than 40 of the 256
            // must agree, which an undrawn icon would not reach.
            EXPECT_GT(inked, 40);
            for (int y = 3; y < 27; ++y) {
                EXPECT_EQ(dc.GetPixel(entry.left - 1, y), kBack);
                EXPECT_EQ(dc.GetPixel(entry.left + 16, y), kBack);
            }
            EXPECT_EQ(dc.GetPixel(entry.left + 8, 6), kBack);
            EXPECT_EQ(dc.GetPixel(entry.left + 8, 23), kBack);
        }
        // The bitmap must be out of the DC before it is destroyed at the end of the script.
        dc.SelectObject(old);
        menu->DeleteAllItems();
    });
}

TEST_F(NewProjectDialog, AHiddenDialogClosesAtOnceWithTheDefaultsUnchanged)
{
    m_ini->WriteIniText("Hidden Dialogs", "0x0b17", "1");
    // The dialog ends itself before the script runs, so Run sends neither OK nor cancel, and the
    // result is what the setup chose.
    const INT_PTR end = Run([&](ScriptedDefaults& d) { EXPECT_TRUE(d.Ended()) << "ended while it was set up"; });
    EXPECT_EQ(TakeNewProjectChoice(end, m_result, &m_request), 1);
    EXPECT_EQ(SampleBase->sb_NewProjektRes[1], 480);
    EXPECT_DOUBLE_EQ(SampleBase->sb_NewProjektAspectRatio, 4.0 / 3);
    // A cancelled dialog gives 0 even though the hidden one just before gave 1 with the same
    // buffers.
    EXPECT_EQ(TakeNewProjectChoice(IDCANCEL, m_result, &m_request), 0);
}

TEST_F(NewProjectDialog, WithoutAScreenTheNewProjectKeepsTheDefaults)
{
    InstallNewProjectDefaults(false);
    // With false installed, the service answers 1 straight away and leaves the stored format
    // alone. Removing it empties the slot again, so callers must test the slot before calling.
    EXPECT_EQ(GetSettingsDialogServices().ShowNewProjectDefaultsDialog(&m_request), 1);
    EXPECT_EQ(SampleBase->sb_NewProjektRes[1], 480);
    RemoveNewProjectDefaults();
    EXPECT_FALSE(GetSettingsDialogServices().ShowNewProjectDefaultsDialog);
}

TEST_F(NewProjectDialog, OneTutorialVideoIsPlayedByTheMainWindow)
{
    WriteFileText(Root("prog/Install.cfg"),
                  "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\nTutorialVideo_1=intro.avi\n");
    WriteFileText(Root("prog/intro.avi"), "clip");
    const INT_PTR end = Run([](ScriptedDefaults& d) {
        EXPECT_EQ(d.CollectTutorialVideos(), std::vector<UINT>{33338});
        EXPECT_TRUE(d.GetDlgItem(IDC_NEWPROJ_SHOW_VIDEO)->IsWindowVisible());
        // With a single video there is nothing to choose: the click ends the dialog, and Run finds
        // it ended.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEWPROJ_SHOW_VIDEO, BN_CLICKED), 0);
    });
    EXPECT_EQ(TakeNewProjectChoice(end, m_result, &m_request), 0);
    MSG posted{};
    // The command is posted, not sent, so after DoModal it still waits in the queue. Taking it out
    // also keeps it from reaching a later test.
    ASSERT_TRUE(PeekMessage(&posted, m_main.GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(posted.wParam), 33338);
}

} // namespace

TEST_F(NewProjectDialog, SeveralTutorialsAreOfferedInAMenuAndPlayWhileTheDialogStays)
{
    // The first and the third tutorial are there, the second is not.
    WriteFileText(Root("prog/Install.cfg"),
                  "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n"
                  "TutorialVideo_1=intro.avi\nTutorialVideo_3=digital.avi\n");
    WriteFileText(Root("prog/intro.avi"), "clip");
    WriteFileText(Root("prog/digital.avi"), "clip");
    // Records the commands that arrive while the dialog is still running. They are dispatched by
    // the message loop then, so looking into the queue afterwards would come too late.
    struct CommandSink : CWnd {
        std::vector<UINT> commands;
        BOOL OnCommand(WPARAM wParam, LPARAM) override
        {
            commands.push_back(LOWORD(wParam));
            return TRUE;
        }
    } sink;
    ASSERT_TRUE(sink.CreateEx(0, "STATIC", "sink", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    m_app.m_pMainWnd = &sink;
    std::vector<std::string> offered;
    bool stayed = false;
    Run([&](ScriptedDefaults& d) {
        // Ids follow the tutorial's number, not its place in the list: the first is 33338, the
        // missing second leaves a gap, and the third is 33340.
        EXPECT_EQ(d.CollectTutorialVideos(), (std::vector<UINT>{33338, 33340}));
        // Down to the second entry of the menu.
        for (UINT key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
            // The keys are queued before the click, because the menu runs its own loop inside the
            // SendMessage below and the script cannot act until it closes.
            InjectKey(key, true);
            InjectKey(key, false);
        }
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NEWPROJ_SHOW_VIDEO, BN_CLICKED), 0);
        stayed = !d.Ended();
    });
    // The application is pointed back to the fixture's window before the local one is destroyed.
    m_app.m_pMainWnd = &m_main;
    sink.DestroyWindow();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(sink.commands, std::vector<UINT>{33340});
}
