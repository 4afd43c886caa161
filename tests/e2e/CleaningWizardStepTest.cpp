// The hard-disk cleaning wizard in the real program on a private display: a
// home with a saved movie that uses its medium and superfluous derived
// files beside it; File > "Assistente all'eliminazione", "Cerca ed elimina
// file superflui", "Avanti": the list offers only what no project uses, and
// "Cancella" with its question answered from the remote control removes
// exactly the checked files.
#include "MovieTestSupport.h"
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

using namespace tev::test;

namespace {

namespace fs = std::filesystem;

// The wizard centred on a 1280x800 display: two points of its face, its
// second choice, its Next button (which reads "Cancella" on the list page)
// and a point of the list's rows right of their texts.
constexpr int kCleaningWizardLeft = 356, kCleaningWizardTop = 176;
constexpr int kWasteChoiceX = kCleaningWizardLeft + 36, kWasteChoiceY = kCleaningWizardTop + 216;
constexpr int kCleaningNextX = kCleaningWizardLeft + 390, kCleaningNextY = kCleaningWizardTop + 424;
constexpr int kCleaningListX = kCleaningWizardLeft + 450, kCleaningListY = kCleaningWizardTop + 160;

bool CleaningWizardShown(const Screenshot& s)
{
    return IsDialogFace(s.At(kCleaningWizardLeft + 20, kCleaningWizardTop + 350)) &&
           IsDialogFace(s.At(kCleaningWizardLeft + 560, kCleaningWizardTop + 200));
}
bool CleaningListShown(const Screenshot& s) { return s.At(kCleaningListX, kCleaningListY) == Rgb(255, 255, 255); }
constexpr int kCleaningEntryX = 112;

// A movie whose one media record (2296 bytes: its folder at 1520, its name
// at 1780) names the medium.
std::string CleaningMovieUsing(const fs::path& medium)
{
    std::string bytes(2296, '\0');
    const std::string folder = medium.parent_path().string() + "/", name = medium.filename().string();
    bytes.replace(1520, folder.size(), folder);
    bytes.replace(1780, name.size(), name);
    return QowaFile(Chunk("SVIP", std::string(64, '\0')) + List("phys", Chunk("file", bytes)));
}

bool Exists(const fs::path& p) { return fs::exists(fs::symlink_status(p)); }

class CleaningWizardStep : public ProgramOnDisplayTest {};

} // namespace

TEST_F(CleaningWizardStep, TheWasteSearchOffersOnlyUnusedFilesAndCancellaRemovesTheChecked)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    const fs::path videos = m_dir.Path() / "home/Videos";
    fs::create_directories(videos);
    WriteFileText(videos / "holiday.mpg", "the medium of the movie");
    WriteFileText(videos / "Holiday.MVM", CleaningMovieUsing(videos / "holiday.mpg"));
    WriteFileText(videos / "holiday_mpg.H0", "peaks");
    WriteFileText(videos / "deleted_clip_mpg.H0", "peaks of a clip that went");
    WriteFileText(videos / "deleted_clip.PRV", "preview of a clip that went");
    WriteFileText(ProgramIni(m_dir.Path()),
                  kNewProjectDialogHidden + "[Paths]\nExportDirectory=" + videos.string() + "/\n");

    // The remote answers the deletion question, the first window that listens
    // to it: CursorRight to "No", CursorLeft back to "Sì", Enter.
    WriteFileText(m_dir.Path() / "remote.txt", "dialog\nkey 27\nkey 25\nkey 0D\n");
    RunningProgram program(m_dir.Path() / "out.txt", {},
                           {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy",
                            "TEV4_SIMULATED_REMOTE=" + (m_dir.Path() / "remote.txt").string()},
                           true);
    ASSERT_FALSE(WaitForMainScreen(m_dir.Path()).empty()) << Output();
    bool menu = false;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt)
        menu = Click(kFileMenuX, kFileMenuY) &&
               WaitForScreen(m_dir.Path() / "screen.rgb", FileMenuOpen, std::chrono::seconds(10));
    ASSERT_TRUE(menu) << "the File menu";
    SaveScreenPng("cleaning-wizard-menu", "400x360+0+0");
    ASSERT_TRUE(Click(kCleaningEntryX, kFileMenuCleaningY));
    ASSERT_TRUE(WaitFor(CleaningWizardShown)) << "the wizard";
    ASSERT_TRUE(Click(kWasteChoiceX, kWasteChoiceY));
    ASSERT_TRUE(Click(kCleaningNextX, kCleaningNextY));
    // The list page once the search ended.
    ASSERT_TRUE(WaitFor(CleaningListShown)) << "the list page";
    SaveScreenPng("cleaning-wizard", "580x456+354+174");
    ASSERT_TRUE(Click(kCleaningNextX, kCleaningNextY));
    // The question "Vuoi davvero eliminare i file 2 selezionati?" darkens the
    // wizard or covers it; the remote answers it once it listens.
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return !CleaningListShown(s); })) << "the question";
    SaveScreenPng("cleaning-wizard-question");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Exists(videos / "deleted_clip_mpg.H0") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(Exists(videos / "deleted_clip_mpg.H0"));
    EXPECT_TRUE(Exists(videos / "deleted_clip.PRV")) << "offered with a note, so not checked";
    EXPECT_FALSE(Exists(videos / "holiday_mpg.H0")) << "derived files are made again when needed";
    EXPECT_TRUE(Exists(videos / "holiday.mpg")) << "the movie's medium stays";
    EXPECT_TRUE(Exists(videos / "Holiday.MVM"));
    EXPECT_EQ(program.Terminate(), 0) << Output();
}
