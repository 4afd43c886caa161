// The disc maker in the real program on a private X display: a clip
// dropped on the movie, the burn screen's tab shows the disc-maker window
// with the movie, and its burn button writes the disc image, whose
// DVD-Video folder pycdlib finds.
#include "ExportRoadSupport.h"
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <regex>

using namespace tev::test;

namespace {

// The disc-maker window's surface and its burn button.
constexpr int kSurfaceX = 300, kSurfaceY = 300;
constexpr int kBurnButtonX = 661, kBurnButtonY = 438;

// The burn's question about the stretches without pictures (the empty
// movie the program started with is one): its face in the middle.
bool GapHintShown(const Screenshot& s) { return s.At(640, 400) == Rgb(240, 240, 240); }
bool DiscMakerShown(const Screenshot& s)
{
    return s.At(kBurnTabX - 38, kTopBarTabY - 8) == Rgb(38, 99, 204) && s.At(kSurfaceX, kSurfaceY) == Rgb(32, 38, 52);
}

class DiscMakerRoad : public ProgramOnDisplayTest {};

TEST_F(DiscMakerRoad, TheBurnScreenShowsTheMovieAndItsBurnWritesTheImage)
{
    for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg", "dvdauthor", "xorriso"})
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is needed";
    if (!InsideDisplay("1280x800x24"))
        return;
    const std::filesystem::path clip = m_dir.Path() / "Vacanze.avi";
    ASSERT_TRUE(MakeCounterClip(clip, 4));
    ASSERT_FALSE(StartWithNewMovie(kDropRow, {clip}).empty()) << ReadFileText(Log());
    ASSERT_TRUE(Click(kBurnTabX, kTopBarTabY));
    ASSERT_TRUE(WaitFor(DiscMakerShown)) << ReadFileText(Log());
    EXPECT_TRUE(SaveScreenPng("disc-maker"));
    ASSERT_TRUE(Click(kBurnButtonX, kBurnButtonY));
    ASSERT_TRUE(WaitFor(GapHintShown));
    ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0); // "Ignora"
    const bool written = WaitForLogLine(Log(), "disc image written to ");
    if (!written)
        SaveScreenPng("disc-maker-not-burnt");
    ASSERT_TRUE(written) << ReadFileText(Log());
    std::smatch found;
    const std::string log = ReadFileText(Log());
    ASSERT_TRUE(std::regex_search(log, found, std::regex("disc image written to (.*\\.iso)")));
    const CommandResult listed = RunCommand(
        {PythonInterpreter(), "-c",
         "import pycdlib,sys; i=pycdlib.PyCdlib(); i.open(sys.argv[1]); "
         "print(sorted(c.file_identifier().decode() for c in i.list_children(iso_path='/VIDEO_TS')))",
         found[1].str()});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("VTS_01_1.VOB"), std::string::npos) << listed.output;
    EXPECT_TRUE(SaveScreenPng("disc-maker-burnt"));
}

} // namespace
