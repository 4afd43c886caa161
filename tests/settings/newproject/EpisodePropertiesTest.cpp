// The movie's properties on the offscreen screen with a disc project: the
// preview from a picture file (drawn as the file's colour), a cancelled
// picture requester falling back to the automatic preview, the position on
// the slider, a taken name numbered or kept, OK without changes, and a
// movie that already has a date asked nothing; the extended form's files
// appended to the movie and the chosen video style laid over them.
#include "DialogScripts.h"
#include "InstalledSkin.h"
#include "RequesterFixture.h"
#include "ModelFixture.h"
#include "PlainWindowClass.h"
#include "tests/support/ArrangementBuilder.h"

#include "core/DateTime.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "projectfiles/ProjectFileServices.h"
#include "audio/RequesterServices.h"
#include "listeners/DiscServices.h"
#include "model/TitleServices.h"
#include "model/Undo.h"
#include "platform/user/Timer.h"
#include "model/Projekt.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "settings/newproject/EpisodeProperties.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace tev::test;

namespace {

// Opens the movie's properties over a movie of two tracks, with a separate project standing as the
// current disc. Requesters, title styles and the disc project are services replaced in SetUp by
// lambdas without captures, which read their answers from globals and write their records there. A
// test therefore sets the answers, runs a script inside the modal dialog, and checks afterwards.
// The preview is stored in the disc project, a date in both projects, and the movie's change count
// tells whether OK changed it.
constexpr int IDC_NAME = 7728, IDC_DATE = 7650, IDC_AUTOMATIC = 7724, IDC_PICTURE = 7725, IDC_POSITION = 7726;
constexpr int IDC_SLIDER = 584, IDC_PATH = 7727;
constexpr int IDC_EXTENDED = 7944, IDC_ADD_FILES = 7867, IDC_ADDED_COUNT = 7946, IDC_APPLY_STYLE = 7949,
              IDC_STYLES = 7950;

// Points into the fixture's `disc` and owns nothing. TearDown clears it before that arrangement is
// released.
ProjektInfo* g_disc = nullptr;
// The path the picture requester returns. Empty stands for a cancelled requester.
std::string g_pictureAnswer;
int g_requesterAsked = 0;
// The files the requester for several files returns; an empty list cancels it as well.
std::vector<std::string> g_addAnswer;
// One call that lays a style over a range. The -1 values mark times that were never filled in.
struct StyleRequest {
    std::string style;
    int32_t start = -1, end = -1;
};
std::vector<StyleRequest> g_styleRuns;
int g_stylesLoaded = 0;

// Owns the skin, the main window, the projects and the scripted answers, and runs the dialog over
// `movie`.
class EpisodeProperties : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        skin = std::make_unique<InstalledSkin>(temp.Path() / "skin");
        // A real window, since the dialog takes it as its parent and the program object as its
        // main window.
        ASSERT_TRUE(
            main.CreateEx(0, PlainWindowClass(), "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 800), nullptr, 0));
        built = std::make_unique<ArrangementBuilder>(2);
        movie = built->vip;
        // The name is stored with its extension and the folder with a closing slash. The tests
        // type names without the extension and compare with it.
        std::snprintf(movie->pi_FileName, sizeof movie->pi_FileName, "Gita.MVM");
        std::snprintf(movie->pi_DirName, sizeof movie->pi_DirName, "%s/", temp.Path().c_str());
        disc = std::make_unique<ArrangementBuilder>(1);
        g_disc = disc->vip;
        GetDiscServices().GetCurrentDiscProject = [] { return g_disc; };
        g_pictureAnswer.clear();
        g_requesterAsked = 0;
        // Fills the caller's buffer even when cancelled, so what tells the cases apart is the
        // result: 0 for an empty answer, 1 otherwise.
        GetRequesterServices().AskFileNameEx = [](char* path, const char*, const char*, const char*, const char*, int,
                                                  DWORD, void*) {
            ++g_requesterAsked;
            std::strcpy(path, g_pictureAnswer.c_str());
            return g_pictureAnswer.empty() ? 0 : 1;
        };
        g_addAnswer.clear();
        g_styleRuns.clear();
        GetRequesterServices().AskFileNames = [](std::vector<std::string>* files, const char*, const char*, const char*,
                                                 const char*, DWORD, void*) {
            *files = g_addAnswer;
            return g_addAnswer.empty() ? 0 : 1;
        };
        g_stylesLoaded = 0;
        // Counts the call and reports success in one expression, as the count is above zero once
        // raised.
        GetTitleServices().LoadVideoStyles = [](ProjektInfo*) { return ++g_stylesLoaded > 0; };
        // The order matters: the extended form's test picks entry 1, which is "Festa".
        GetTitleServices().GetVideoStyleNames = [](std::vector<std::string>* names) { *names = {"Vacanze", "Festa"}; };
        GetTitleServices().ApplyVideoStyleToRange = [](ProjektInfo*, const char* style, int32_t start, int32_t end) {
            g_styleRuns.push_back({style, start, end});
            return 1;
        };
        // The previous answers are kept, so that TearDown can put them back.
        answersBefore = SetRequesterAnswers(&answers);
        // Keeps the program's ini file inside the temporary folder of the test.
        app.SetProgramIniPath((temp.Path() / "tev4.ini").c_str());
        app.m_pMainWnd = &main;
    }
    // Undoes SetUp with the users going before what they use: the services are taken back while
    // the projects exist, the projects go before the window, and the window before the skin.
    void TearDown() override
    {
        SetRequesterAnswers(answersBefore);
        app.m_pMainWnd = nullptr;
        GetRequesterServices().AskFileNameEx = nullptr;
        GetRequesterServices().AskFileNames = nullptr;
        GetTitleServices().LoadVideoStyles = nullptr;
        GetTitleServices().GetVideoStyleNames = nullptr;
        GetTitleServices().ApplyVideoStyleToRange = nullptr;
        GetDiscServices().GetCurrentDiscProject = nullptr;
        g_disc = nullptr;
        disc.reset();
        other.reset();
        built.reset();
        main.DestroyWindow();
        skin.reset();
        ModelFixture::TearDown();
    }
    using Dialog = Scripted<CEpisodeProperties>;
    // Runs the plain form unless a template is given. The result is the id that closed the dialog.
    INT_PTR Run(std::function<void(Dialog&)> script, UINT templateId = CEpisodeProperties::kTemplate)
    {
        Dialog dialog(templateId, movie, &main);
        dialog.script = std::move(script);
        return dialog.DoModal();
    }
    // The command is sent straight to the dialog, so the button does not check itself. The three
    // states are set first, leaving at most one checked, and then the dialog is told of the click.
    static void Click(CWnd& dialog, int id)
    {
        dialog.CheckDlgButton(IDC_AUTOMATIC, id == IDC_AUTOMATIC ? BST_CHECKED : BST_UNCHECKED);
        dialog.CheckDlgButton(IDC_PICTURE, id == IDC_PICTURE ? BST_CHECKED : BST_UNCHECKED);
        dialog.CheckDlgButton(IDC_POSITION, id == IDC_POSITION ? BST_CHECKED : BST_UNCHECKED);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    // A 40 x 30 picture file of one colour.
    std::string PictureFile(COLORREF colour, const char* name = "anteprima.png")
    {
        BITMAPINFOHEADER* dib = AllocDib(40, 30, 24);
        BYTE* bits = DibBits(dib);
        // Steps over the image three bytes at a time. This works because a row of 40 pixels takes
        // 120 bytes, a multiple of four, and so has no padding; a width of 41 would need 123 bytes
        // padded to 124, and the colours would drift.
        for (int i = 0; i < DibImageBytes(dib); i += 3) {
            // A 24-bit DIB stores blue, green, red, in that order.
            bits[i] = GetBValue(colour);
            bits[i + 1] = GetGValue(colour);
            bits[i + 2] = GetRValue(colour);
        }
        const std::string path = (temp.Path() / name).string();
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(WritePngFile(path, dib, bits));
        FreeDib(dib);
        return path;
    }

    std::unique_ptr<InstalledSkin> skin;
    CWnd main;
    // `other` stays empty except in the test that needs a second movie in the same folder.
    std::unique_ptr<ArrangementBuilder> built, disc, other;
    ProjektInfo* movie = nullptr;
    TestApp app;
    ScriptedAnswers answers;
    IRequesterAnswers* answersBefore = nullptr;
};

TEST_F(EpisodeProperties, APictureFileBecomesThePreviewOfTheDiscProject)
{
    // Three different channel values, so that red and blue swapped would show in the pixel checks.
    g_pictureAnswer = PictureFile(RGB(200, 40, 10));
    std::vector<uint8_t> shown;
    EXPECT_EQ(Run([&](Dialog& d) {
                  Click(d, IDC_PICTURE);
                  EXPECT_TRUE(d.GetDlgItem(IDC_PATH)->IsWindowEnabled());
                  EXPECT_FALSE(d.GetDlgItem(IDC_SLIDER)->IsWindowEnabled());
                  // Copied while the dialog is open, since it is gone by the time the checks below
                  // run.
                  shown = d.PreviewPicture();
                  d.SendMessage(WM_COMMAND, IDOK);
              }),
              IDOK);
    // The header is read from these bytes, so the test has to stop here if there are too few.
    ASSERT_GT(shown.size(), sizeof(BITMAPINFOHEADER));
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(shown.data());
    // Finds the pixel in the middle. Rows are rounded up to four bytes (40 pixels give 120), and
    // the height is taken without its sign because a DIB stored from the top down has a negative
    // one.
    const uint8_t* pixel = shown.data() + sizeof(BITMAPINFOHEADER) +
                           (std::abs(header->biHeight) / 2) * ((header->biWidth * 3 + 3) & ~3) +
                           header->biWidth / 2 * 3;
    EXPECT_EQ(pixel[2], 200);
    EXPECT_EQ(pixel[1], 40);
    EXPECT_EQ(pixel[0], 10);
    EXPECT_EQ(g_disc->pi_Thumbnail.pt_Mode, PREVIEW_PICTURE_FILE);
    EXPECT_STREQ(g_disc->pi_Thumbnail.pt_FileName, g_pictureAnswer.c_str());
    EXPECT_EQ(movie->pi_ChangeCount, 1) << "a new preview changes the movie";
}

TEST_F(EpisodeProperties, ACancelledPictureRequesterLeavesTheAutomaticPreview)
{
    int choice = -1;
    EXPECT_EQ(Run([&](Dialog& d) {
                  // SetUp left the picture answer empty, so the requester reports a cancel, and
                  // the dialog checks the automatic choice again by itself.
                  Click(d, IDC_PICTURE);
                  choice = d.PreviewChoice();
                  EXPECT_EQ(d.IsDlgButtonChecked(IDC_AUTOMATIC), BST_CHECKED);
                  d.SendMessage(WM_COMMAND, IDOK);
              }),
              IDOK);
    EXPECT_EQ(g_requesterAsked, 1);
    EXPECT_EQ(choice, PREVIEW_AUTOMATIC);
    EXPECT_EQ(g_disc->pi_Thumbnail.pt_Mode, PREVIEW_AUTOMATIC);
    // OK alone does not count as a change: the choice is the one the disc project already had.
    EXPECT_EQ(movie->pi_ChangeCount, 0) << "nothing changed: the movie is not marked";
    EXPECT_EQ(GetCurrentUndoProjekt(movie), nullptr) << "no files added: no undo step";
}

TEST_F(EpisodeProperties, ThePositionOnTheSliderIsThePreviewsPosition)
{
    // Gives the movie a length of 192000, so that the position 48000 used below lies inside it.
    built->Add(0, 0, 48000 * 4, MF_VIDEO);
    int32_t position = -1;
    uint32_t flags = 0;
    EXPECT_EQ(Run([&](Dialog& d) {
                  // Each choice enables its own controls only.
                  Click(d, IDC_AUTOMATIC);
                  EXPECT_FALSE(d.GetDlgItem(IDC_PATH)->IsWindowEnabled());
                  EXPECT_FALSE(d.GetDlgItem(IDC_SLIDER)->IsWindowEnabled());
                  Click(d, IDC_POSITION);
                  EXPECT_FALSE(d.GetDlgItem(IDC_PATH)->IsWindowEnabled());
                  EXPECT_TRUE(d.GetDlgItem(IDC_SLIDER)->IsWindowEnabled());
                  // The permanent lookup returns the object the dialog attached to the control,
                  // which the cast to the fader class needs; GetDlgItem may hand out a temporary
                  // wrapper.
                  auto* slider = dynamic_cast<CZQ_Fader*>(CWnd::FromHandlePermanent(d.GetDlgItem(IDC_SLIDER)->m_hWnd));
                  ASSERT_NE(slider, nullptr);
                  slider->SetPos(48000, FALSE, TRUE);
                  // Read straight after the move and before OK, so it is the working copy that is
                  // checked here and the disc project further down.
                  position = d.WorkingPreview().pt_Position;
                  flags = d.WorkingPreview().pt_Flags;
                  d.SendMessage(WM_COMMAND, IDOK);
              }),
              IDOK);
    EXPECT_EQ(position, 48000) << "the slider's move reaches the preview at once";
    EXPECT_TRUE(flags & THUMBNAIL_PICTURE_PENDING);
    EXPECT_EQ(g_disc->pi_Thumbnail.pt_Mode, PREVIEW_POSITION);
    EXPECT_EQ(g_disc->pi_Thumbnail.pt_Position, 48000);
}

TEST_F(EpisodeProperties, ANameAnotherMovieOfTheFolderHasIsNumberedOrKeptByTheUser)
{
    other = std::make_unique<ArrangementBuilder>(1);
    // The other movie exists as an open project alone; no file of that name is written. Its folder
    // is copied from the movie so that the two compare as equal.
    std::snprintf(other->vip->pi_FileName, sizeof other->vip->pi_FileName, "Mare.MVM");
    std::snprintf(other->vip->pi_DirName, sizeof other->vip->pi_DirName, "%s", movie->pi_DirName);

    sink.QueueAnswer(0); // "Annulla": the dialog stays
    bool kept = true;
    (void)Run([&](Dialog& d) {
        d.SetDlgItemText(IDC_NAME, "Mare");
        // Apply is called directly to get its result. It returns false after answer 0, and the
        // movie keeps its old name.
        kept = d.Apply();
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_FALSE(kept);
    EXPECT_STREQ(movie->pi_FileName, "Gita.MVM");

    sink.QueueAnswer(1); // "Assegna nomi automaticamente"
    EXPECT_EQ(Run([&](Dialog& d) {
                  d.SetDlgItemText(IDC_NAME, "Mare");
                  d.SendMessage(WM_COMMAND, IDOK);
              }),
              IDOK);
    // The taken name gets a number in front of the extension: "Mare" becomes "Mare - 02.MVM".
    EXPECT_STREQ(movie->pi_FileName, "Mare - 02.MVM");
    // One question from each run. The text checked next is that of the second.
    ASSERT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 2u);
    EXPECT_NE(sink.Events(UiEventKind::TwoButtons)[1].text.find("\"Mare.MVM\""), std::string::npos)
        << sink.Events(UiEventKind::TwoButtons)[1].text;
}

// The name is the movie's file name in its folder: one with a separator, or
// "." or "..", is refused with a message that names it, and the dialog stays
// with the movie's name as it was.
TEST_F(EpisodeProperties, ANameThatIsNoFileNameIsRefused)
{
    // A relative path, a backslash, the parent folder and an absolute path. No answer is queued,
    // as the refusal is a plain message.
    for (const char* typed : {"viaggio/../prova", "a\\b", "..", "/tmp/Mare"}) {
        SCOPED_TRACE(typed);
        // The sink keeps its events for the whole test, so the messages are counted before each
        // pass to show that it adds exactly one.
        const size_t shown = sink.Events(UiEventKind::Box).size();
        bool kept = true;
        (void)Run([&](Dialog& d) {
            d.SetDlgItemText(IDC_NAME, typed);
            kept = d.Apply();
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
        EXPECT_FALSE(kept);
        EXPECT_STREQ(movie->pi_FileName, "Gita.MVM");
        const auto messages = sink.Events(UiEventKind::Box);
        ASSERT_EQ(messages.size(), shown + 1);
        EXPECT_NE(messages.back().text.find(std::string("\"") + typed + "\" non è valido:"), std::string::npos)
            << messages.back().text;
    }
    // An apostrophe and a space are accepted, so the check does not refuse punctuation as such.
    EXPECT_EQ(Run([&](Dialog& d) {
                  d.SetDlgItemText(IDC_NAME, "Mare d'estate");
                  d.SendMessage(WM_COMMAND, IDOK);
              }),
              IDOK);
    EXPECT_STREQ(movie->pi_FileName, "Mare d'estate.MVM");
}

TEST_F(EpisodeProperties, ATypedDateGoesToTheDiscProjectAndTheMovie)
{
    EXPECT_EQ(Run([&](Dialog& d) {
                  // Setting the text does not move the focus, so the messages around it are sent
                  // by hand: the first makes room for the user's text, the second ends the entry.
                  d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DATE, EN_SETFOCUS), 0);
                  d.SetDlgItemText(IDC_DATE, "24/12/2006");
                  d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DATE, EN_KILLFOCUS), 0);
                  d.SendMessage(WM_COMMAND, IDOK);
              }),
              IDOK);
    EXPECT_EQ(g_disc->pi_ProjectDate.ticks, CDateTime::TicksOfDate(2006, 12, 24));
    EXPECT_EQ(movie->pi_ProjectDate.ticks, CDateTime::TicksOfDate(2006, 12, 24));
    // The date reaches two projects, yet the movie's count goes up by one.
    EXPECT_EQ(movie->pi_ChangeCount, 1);
}

TEST_F(EpisodeProperties, AMovieWithADateIsAskedNothingUnlessForced)
{
    // Without a movie the result is 0. With a date and 0 as the second argument it is 1 straight
    // away; no script is set here that could close a dialog.
    EXPECT_EQ(EditMovieProperties(nullptr, 1), 0);
    movie->pi_ProjectDate.ticks = CDateTime::TicksOfDate(2020, 1, 1);
    EXPECT_EQ(EditMovieProperties(movie, 0), 1);
    EXPECT_EQ(movie->pi_ChangeCount, 0);
}

// Files added twice: the style question comes once, the count adds up,
// and OK appends them to the movie; "Applica stile video" lays the chosen
// style from the first added object to the last, "Aggiungi soltanto" none.
TEST_F(EpisodeProperties, TheExtendedFormAppendsFilesAndLaysTheChosenStyleOverThem)
{
    // The pictures are read by the program's import.
    struct Import {
        // Installs the import for this test. The destructor takes it down in reverse order, also
        // when an ASSERT leaves the test early.
        Import()
        {
            (void)CreateImportController();
            InstallImportServices();
            InstallProjectFileServices();
        }
        ~Import()
        {
            RemoveProjectFileServices();
            RemoveImportServices();
            DestroyImportController();
        }
    } import;
    const std::string red = PictureFile(RGB(200, 0, 0), "rosso.png"), green = PictureFile(RGB(0, 200, 0), "verde.png"),
                      blue = PictureFile(RGB(0, 0, 200), "blu.png");
    // The question's answer, and whether the user then unticks the style.
    const struct {
        // Button 1 adds the files with a style, button 2 adds them alone.
        int button;
        bool untick;
    } runs[] = {{1, false}, {2, false}, {1, true}};
    // The runs share one movie, so its objects add up: 3, 6, then 9.
    for (size_t run = 0; run < std::size(runs); ++run) {
        const auto [button, untick] = runs[run];
        SCOPED_TRACE(run);
        answers.seen.clear();
        // One answer for two additions: the second must not ask again.
        answers.Queue({Press(button)});
        g_styleRuns.clear();
        std::string count;
        bool styleBoxBefore = true, styleBoxAfter = false, styleListOn = false;
        EXPECT_EQ(Run(
                      [&](Dialog& d) {
                          // Read before any file is added, when there is nothing a style could be
                          // laid over.
                          styleBoxBefore = d.GetDlgItem(IDC_APPLY_STYLE)->IsWindowEnabled();
                          g_addAnswer = {red, green};
                          d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ADD_FILES, BN_CLICKED), 0);
                          // The requester's answer changes between the two clicks, so the second
                          // addition brings one more file and the count reaches 3.
                          g_addAnswer = {blue};
                          d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ADD_FILES, BN_CLICKED), 0);
                          count = DlgItemText(d.m_hWnd, IDC_ADDED_COUNT);
                          styleBoxAfter = d.GetDlgItem(IDC_APPLY_STYLE)->IsWindowEnabled();
                          styleListOn = d.GetDlgItem(IDC_STYLES)->IsWindowEnabled();
                          if (untick) {
                              // Setting the check mark sends no notification, so the click is
                              // reported to the dialog separately. That is what disables the list
                              // of styles.
                              d.CheckDlgButton(IDC_APPLY_STYLE, BST_UNCHECKED);
                              d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_APPLY_STYLE, BN_CLICKED), 0);
                              EXPECT_FALSE(d.GetDlgItem(IDC_STYLES)->IsWindowEnabled());
                          }
                          ::SendMessage(::GetDlgItem(d.m_hWnd, IDC_STYLES), CB_SETCURSEL, 1, 0);
                          d.SendMessage(WM_COMMAND, IDOK);
                      },
                      CEpisodeProperties::kExtendedTemplate),
                  IDOK);
        ASSERT_EQ(answers.seen.size(), 1u) << "asked on the first addition only";
        // The question speaks of the two files of the first addition, not of the three there are
        // in the end.
        EXPECT_NE(answers.seen[0].message.find("2 file"), std::string::npos) << answers.seen[0].message;
        EXPECT_FALSE(styleBoxBefore);
        EXPECT_TRUE(styleBoxAfter);
        // The style box is enabled after either answer; the list follows the answer, on for 1 and
        // off for 2.
        EXPECT_EQ(styleListOn, button == 1);
        EXPECT_EQ(count, "File aggiunti: 3");
        std::vector<std::string> placed;
        const PlayListEntry *first = nullptr, *last = nullptr;
        for (SampleInfo* track : TracksOf(movie))
            for (PlayListEntry* o : ObjectsOf(track)) {
                // An object may have no file behind it. It is then noted with an empty name, and
                // still counts in `placed`.
                const std::string name = o->ple_PI ? o->ple_PI->pi_FileName : "";
                placed.push_back(name);
                if (name == "rosso.png")
                    first = o;
                if (name == "blu.png")
                    last = o;
            }
        ASSERT_EQ(placed.size(), 3u * (run + 1)) << "each run appends its three files";
        ASSERT_TRUE(first && last);
        EXPECT_NE(GetCurrentUndoProjekt(movie), nullptr) << "the files added take an undo step";
        // True in the first run alone, when the movie holds one red and one blue picture, so
        // `first` and `last` are certain.
        if (button == 1 && !untick) {
            ASSERT_EQ(g_styleRuns.size(), 1u);
            EXPECT_EQ(g_styleRuns[0].style, "Festa");
            // The range goes from the start of the red picture to the end of the blue one, so the
            // green one in between is covered as well.
            EXPECT_EQ(g_styleRuns[0].start, first->ple_StartZeit);
            EXPECT_EQ(g_styleRuns[0].end, last->ple_EndZeit);
            EXPECT_LT(g_styleRuns[0].start, g_styleRuns[0].end);
        } else {
            // The selection in the list is set in these runs too, but without the check mark it
            // has no effect.
            EXPECT_TRUE(g_styleRuns.empty());
        }
    }
}

// The button of the plain form opens the extended one over the same movie.
TEST_F(EpisodeProperties, TheButtonOfThePlainFormOpensTheExtendedForm)
{
    // Static because the timer's callback cannot capture, and set to false again because it would
    // keep its value if the test were repeated.
    static bool extendedShown = false;
    extendedShown = false;
    EXPECT_EQ(Run([&](Dialog& d) {
                  // Started before the click, since the extended form runs its own modal loop
                  // inside that click, and the callback is what reaches into it.
                  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
                      // Stops the timer at its first call; it would otherwise fire every 10 ms.
                      KillTimer(nullptr, id);
                      HWND shown = GetActiveWindow();
                      extendedShown = GetDlgItem(shown, IDC_ADD_FILES) && GetDlgItem(shown, IDC_STYLES);
                      // Cancels the inner dialog, which lets the click below return. The script
                      // then cancels the plain form too.
                      SendMessage(shown, WM_COMMAND, IDCANCEL, 0);
                  });
                  d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EXTENDED, BN_CLICKED), 0);
                  d.SendMessage(WM_COMMAND, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_TRUE(extendedShown);
    EXPECT_EQ(g_stylesLoaded, 1) << "the styles are read for the extended form only";
}

} // namespace
