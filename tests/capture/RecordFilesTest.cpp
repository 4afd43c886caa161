#include "capture/RecordFiles.h"

#include "capture/CaptureFolderCheck.h"
#include "core/HeadlessUiSink.h"
#include "core/PathNames.h"
#include "platform/mmio/FileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

void WriteBytes(const std::string& path, size_t size) { std::ofstream(path, std::ios::binary) << std::string(size, 'v'); }

TEST(RecordFiles, TheExtensionFollowsTheWritersVideoFormat)
{
    const GUID zqv = {0xAFA28FD6, 0x006B, 0x49B9, {0xB6, 0x75, 0xE7, 0xE4, 0xAB, 0x39, 0xCB, 0xF9}};
    const GUID mpeg2 = {0xE06D8026, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
    const GUID avi = {0xE436EB88, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
    EXPECT_STREQ(RecordFileExtension(zqv), ".ZQV");
    EXPECT_STREQ(RecordFileExtension(mpeg2), ".MPG");
    EXPECT_STREQ(RecordFileExtension(avi), ".AVI");
    EXPECT_STREQ(RecordFileExtension(GUID{}), "");
}

TEST(RecordFiles, OnlyThePartsThisRecordingWroteAreAttachedOrDeleted)
{
    tev::test::TempDir dir;
    // Before the recording: an old small part and an old large one, and a file of another name.
    WriteBytes(dir / "clipC.AVI", 100);
    WriteBytes(dir / "clipD.AVI", 5000);
    WriteBytes(dir / "other.AVI", 10);
    RecordFolderSnapshot before;
    before.Take(dir / "clip.AVI");

    // The recording writes the record file and two parts, and rewrites the old small one.
    WriteBytes(dir / "clip.AVI", 2048);
    WriteBytes(dir / "clipA.AVI", 4096);
    WriteBytes(dir / "clipB.AVI", 100);
    std::filesystem::remove(dir / "clipC.AVI");
    WriteBytes(dir / "clipC.AVI", 3000);

    const RecordPartsOutcome outcome = SortRecordParts({dir / "clip.AVI"}, before);
    EXPECT_EQ(outcome.attach, (std::vector<std::string>{dir / "clip.AVI", dir / "clipA.AVI", dir / "clipC.AVI"}));
    EXPECT_EQ(outcome.remove, (std::vector<std::string>{dir / "clipB.AVI"}));
    EXPECT_FALSE(before.WrittenSince(dir / "clipD.AVI")) << "the old part is not this recording's";
    EXPECT_FALSE(before.WrittenSince(dir / "clipZ.AVI")) << "a missing file was not written";
}

TEST(RecordFiles, TheLastLetteredPartIsTheTwentieth)
{
    tev::test::TempDir dir;
    RecordFolderSnapshot before;
    before.Take(dir / "take.MPG");
    WriteBytes(dir / "takeT.MPG", 3000);
    WriteBytes(dir / "takeU.MPG", 3000);
    EXPECT_EQ(SortRecordParts({dir / "take.MPG"}, before).attach, (std::vector<std::string>{dir / "takeT.MPG"}));
}

struct CaptureFolderCheckTest : ::testing::Test {
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    tev::test::TempDir dir;
};

TEST_F(CaptureFolderCheckTest, TheRecordTargetMustBeAnExistingWritableFolder)
{
    std::filesystem::create_directory(dir / "locked");
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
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

    SetDriveRoot('R', dir.Path().c_str(), DRIVE_REMOVABLE);
    sink.QueueAnswer(IDNO);
    EXPECT_EQ(CheckCaptureFolder(dir.Path().string()), IDNO);
    sink.QueueAnswer(IDYES);
    EXPECT_EQ(CheckCaptureFolder("R:\\"), IDYES);
    SetDriveRoot('R', nullptr);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "La directory Supporto dati removibile non è adatta per la registrazione.\n"
                             "Continuare comunque?");
    EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONSTOP));
}

} // namespace
