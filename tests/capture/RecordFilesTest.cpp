/*
 * Checks which extension a recording's video format gives and whether a folder may take the
 * recording. The extension test compares plain return values. The folder tests share a fixture
 * that puts a headless sink in place of the user interface, so a message box becomes a recorded
 * event and a question takes its reply from a queue. A reply must therefore be queued before the
 * call that asks.
 */
#include "capture/RecordFiles.h"

#include "capture/CaptureFolderCheck.h"
#include "core/HeadlessUiSink.h"
#include "core/PathNames.h"
#include "platform/mmio/FileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(RecordFiles, TheExtensionFollowsTheWritersVideoFormat)
{
    const GUID zqv = {0xAFA28FD6, 0x006B, 0x49B9, {0xB6, 0x75, 0xE7, 0xE4, 0xAB, 0x39, 0xCB, 0xF9}};
    const GUID mpeg2 = {0xE06D8026, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
    const GUID avi = {0xE436EB88, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
    EXPECT_STREQ(RecordFileExtension(zqv), ".ZQV");
    EXPECT_STREQ(RecordFileExtension(mpeg2), ".MPG");
    EXPECT_STREQ(RecordFileExtension(avi), ".AVI");
    // A format without a match gives an empty string, not a null pointer, which EXPECT_STREQ would
    // tell apart.
    EXPECT_STREQ(RecordFileExtension(GUID{}), "");
}

struct CaptureFolderCheckTest : ::testing::Test {
    HeadlessUiSink sink;
    // Declared after the sink it uses: members are destroyed in reverse order, so the sink
    // outlives the scope.
    UiSinkScope scope{sink};
    tev::test::TempDir dir;
};

TEST_F(CaptureFolderCheckTest, TheRecordTargetMustBeAnExistingWritableFolder)
{
    // Read and search rights stay, so the folder is found and only writing into it is refused.
    std::filesystem::create_directory(dir / "locked");
    std::filesystem::permissions(dir / "locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const struct {
        std::string path;
        RecordTargetProblem problem;
    } cases[] = {
        {"", RecordTargetProblem::InvalidPath},
        {"Registra", RecordTargetProblem::InvalidPath},
        {dir / "missing/Registra", RecordTargetProblem::InvalidPath},
        {dir / "locked/Registra", RecordTargetProblem::ReadOnly},
        {dir / "Registra", RecordTargetProblem::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckRecordTarget(c.path), c.problem) << c.path;
    ReportRecordTargetProblem(RecordTargetProblem::ReadOnly);
    ReportRecordTargetProblem(RecordTargetProblem::None);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "La directory prescelta è protetta da scrittura.\nImpossibile salvare dati.");
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
}

TEST_F(CaptureFolderCheckTest, AFolderOnARemovableDriveIsUsedOnlyWhenTheUserSaysYes)
{
    EXPECT_EQ(CheckCaptureFolder(dir.Path().string()), IDYES);
    EXPECT_TRUE(sink.Events().empty()) << "an ordinary folder asks nothing";

    // The folder that asked nothing above now lies on a removable drive, and its plain path is
    // enough to bring up the question.
    SetDriveRoot('R', dir.Path().c_str(), DRIVE_REMOVABLE);
    sink.QueueAnswer(IDNO);
    EXPECT_EQ(CheckCaptureFolder(dir.Path().string()), IDNO);
    sink.QueueAnswer(IDYES);
    EXPECT_EQ(CheckCaptureFolder("R:\\"), IDYES);
    // The mapping goes before the ASSERT below, which would leave the test on failure and keep
    // drive R for later tests.
    SetDriveRoot('R', nullptr);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              "La directory Supporto dati removibile non è adatta per la registrazione.\n"
              "Continuare comunque?");
    EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONSTOP));
}

} // namespace
