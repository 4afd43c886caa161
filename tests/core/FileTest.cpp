/*
 * Exercises the file layer on real files in a temporary directory, with a headless sink recording
 * each message box and question it raises. The fixture supplies both, and most tests compare
 * return values, disk contents and the exact user texts. Several functions share process state,
 * such as the open file count, the drive table and the file size limit, so tests compare with a
 * starting value or reset what they set. The last two tests cover the lookup of paths regardless
 * of case and the cached folder listings behind it.
 */
#include "core/File.h"
#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Time.h"
#include "tests/support/AsNobody.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <cstring>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tev::test::TempDir;

// The framework builds a new fixture for each test, so every test starts with an empty directory
// and no recorded events.
class FileTest : public ::testing::Test {
protected:
    // Returns the events recorded so far by value; call it again after a further step to see new
    // ones.
    std::vector<UiEvent> Boxes() const { return m_sink.Events(UiEventKind::Box); }
    std::vector<UiEvent> Questions() const { return m_sink.Events(UiEventKind::TwoButtons); }

    TempDir m_dir;
    HeadlessUiSink m_sink;
    // Must be declared after the sink it refers to: members are destroyed in reverse order, so the
    // scope ends while the sink still exists.
    UiSinkScope m_scope{m_sink};
};

TEST_F(FileTest, OpenCountsAndReportsFailuresOnce)
{
    std::string missing = m_dir / "missing.wav";
    // The open count belongs to the whole process, so the test compares against this value instead
    // of zero.
    LONG before = GetOpenFileCount();
    EXPECT_EQ(OpenFile(missing.c_str(), MMIO_READ, true), nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Impossibile aprire il file\n" + missing + "\n!");
    EXPECT_FALSE(FileExists(missing.c_str()));
    // A null name fails without a message even though reporting is on; the box count stays at one.
    EXPECT_EQ(OpenFile(nullptr, MMIO_READ, true), nullptr);
    EXPECT_EQ(Boxes().size(), 1u);

    std::string path = m_dir / "a.bin";
    HMMIO f = OpenFile(path.c_str(), MMIO_CREATE | MMIO_WRITE, true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(GetOpenFileCount(), before + 1);
    EXPECT_TRUE(FileExists(path.c_str()));
    EXPECT_EQ(GetOpenFileCount(), before + 1); // existence tests are not counted
    EXPECT_EQ(CloseFile(f), MMSYSERR_NOERROR);
    EXPECT_EQ(GetOpenFileCount(), before);

    // Closing a null handle is a program error rather than a user error, so it raises a system box
    // and returns an error code.
    EXPECT_EQ(CloseFile(nullptr), MMSYSERR_INVALHANDLE);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].boxKind, UiBoxKind::System);
    EXPECT_NE(Boxes()[1].text.find("No FileHandle in Close"), std::string::npos);
}

TEST_F(FileTest, ReadOnlyFileIsOpenedForReadingAndKeepsItsAttribute)
{
    std::string path = m_dir / "locked.wav";
    tev::test::WriteFileText(path, "data");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Lets other users enter the directory, since the steps below run under a different account.
    ASSERT_EQ(chmod(m_dir.Path().c_str(), 0755), 0);
    if (geteuid() == 0) { // owned by the child's user, so it could clear the attribute
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    // The mode bits do not hold root back, so the steps run as an unprivileged user. Each failing
    // step returns its own number, which then shows up in the failed comparison; 0 means that all
    // of them passed.
    EXPECT_EQ(tev::test::RunAsNobody([&] {
                  HeadlessUiSink sink;
                  UiSinkScope scope(sink);
                  // Asking for read and write on a read-only file quietly gives a handle for
                  // reading: the read below succeeds, the write returns -1 and no box appears.
                  HMMIO f = OpenFile(path.c_str(), MMIO_READWRITE, true);
                  if (!f)
                      return 1;
                  char buf[4];
                  if (ReadFromFile(f, buf, 4, path.c_str(), true) != 4)
                      return 2;
                  if (WriteToFile(f, "x", 1, path.c_str(), false) != -1)
                      return 3;
                  CloseFile(f);
                  if (!sink.Events(UiEventKind::Box).empty())
                      return 4;
                  // A writer is refused with its message.
                  if (OpenFile(path.c_str(), MMIO_WRITE, true) != nullptr)
                      return 5;
                  if (sink.Events(UiEventKind::Box).size() != 1)
                      return 6;
                  // The attribute must still be set, which shows that opening did not clear it to
                  // gain write access.
                  return IsFileReadOnly(path.c_str()) ? 0 : 7;
              }),
              0);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u); // nobody changed the mode
}

TEST_F(FileTest, ShortReadAndWriteReports)
{
    std::string path = m_dir / "short.bin";
    tev::test::WriteFileText(path, "abc");
    HMMIO f = OpenFile(path.c_str(), MMIO_READ, false);
    ASSERT_NE(f, nullptr);
    char buf[10];
    // A null buffer gives -1 and, despite the report flag, no message; the empty box list below
    // covers this call too.
    EXPECT_EQ(ReadFromFile(f, nullptr, 10, "short.bin", true), -1);
    EXPECT_EQ(ReadFromFile(f, buf, 10, "short.bin", false), 3);
    EXPECT_TRUE(Boxes().empty());
    // Back to the start, because the previous read consumed all three bytes.
    SeekFile(f, 0, 1);
    // The name is pasted directly after the word "file" in the message, so the caller supplies the
    // separating blank.
    EXPECT_EQ(ReadFromFile(f, buf, 10, " short.bin", true), 3);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Errore di lettura nel file short.bin\nRichiesti: 10 Reali: 3\n");
    CloseFile(f);

    // Writes stop at a file size limit: a short write.
    f = OpenFile((m_dir / "limited.bin").c_str(), MMIO_CREATE | MMIO_WRITE, false);
    ASSERT_NE(f, nullptr);
    LONG quiet, silent, reported, partial;
    {
        // Results are stored here and checked after the block, so that the assertions run when the
        // limit no longer applies.
        const tev::test::FileSizeLimit disk(6);
        quiet = WriteToFile(f, "0123", 4, " limited.bin", false); // fits
        // Starts at offset 4 with the limit at 6, so only two of the four bytes fit. Without
        // reporting, a short write returns -1, unlike a short read, which returns its real count.
        silent = WriteToFile(f, "4567", 4, " limited.bin", false);
        reported = WriteToFile(f, "89", 2, " limited.bin", true);
        // Back to offset 4, where two of the next four bytes fit again. With reporting on, the
        // caller gets the real count of 2 along with the message.
        SeekFile(f, 4, 1);
        partial = WriteToFile(f, "abcd", 4, " limited.bin", true);
    }
    CloseFile(f);
    EXPECT_EQ(quiet, 4);
    EXPECT_EQ(silent, -1);   // short and not reported
    EXPECT_EQ(reported, -1); // nothing at all reached the file
    EXPECT_EQ(partial, 2);
    auto boxes = Boxes();
    // The first box is the read error from above; the silent write added none.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].text, "Errore di scrittura nel file limited.bin\nRichiesti: 2 Reali: -1\n");
    EXPECT_EQ(boxes[2].text, "Errore di scrittura nel file limited.bin\nRichiesti: 4 Reali: 2\n");
}

TEST_F(FileTest, SeekLengthAndSizes)
{
    std::string path = m_dir / "s.bin";
    tev::test::WriteFileText(path, "0123456789");
    HMMIO f = OpenFile(path.c_str(), MMIO_READ, false);
    ASSERT_NE(f, nullptr);
    // Origin 1 counts from the start, 2 from the current position and 3 from the end. On ten bytes
    // this gives 4, then 4 + 2 = 6, then 10 - 1 = 9. An unknown origin returns 0 and leaves the
    // position alone.
    EXPECT_EQ(SeekFile(f, 4, 1), 4);
    EXPECT_EQ(SeekFile(f, 2, 2), 6);
    EXPECT_EQ(SeekFile(f, -1, 3), 9);
    EXPECT_EQ(SeekFile(f, 1, 4), 0);
    EXPECT_EQ(SeekFile(f, 0, 2), 9); // origin 4 did not move
    CloseFile(f);
    EXPECT_EQ(GetFileLength(path.c_str()), 10);
    // A missing file has length 0 here, the same as an empty one; GetFileSize64 below tells them
    // apart by returning -1.
    EXPECT_EQ(GetFileLength((m_dir / "none").c_str()), 0);

    std::string big = m_dir / "big.bin";
    {
        CFile64 file;
        ASSERT_TRUE(file.Open(big.c_str(), CFile64::modeCreate | CFile64::modeReadWrite));
        // The size exceeds 32 bits: cut to 32 bits it would read as 705032704. Setting the length
        // also moves the position to the new end.
        ASSERT_TRUE(file.SetLength(5000000000ull)); // sparse
        EXPECT_EQ(file.GetLength64(), 5000000000LL);
        EXPECT_EQ(file.Seek64(0, CFile64::current), 5000000000LL);
        EXPECT_EQ(file.Seek64(-1, CFile64::begin), -1);
    }
    EXPECT_EQ(GetFileSize64(big.c_str()), 5000000000LL);
    EXPECT_EQ(GetFileSize64((m_dir / "none").c_str()), -1);
    EXPECT_FALSE(IsFileEmpty(big.c_str()));
    tev::test::WriteFileText(m_dir / "empty", "");
    EXPECT_TRUE(IsFileEmpty((m_dir / "empty").c_str()));
}

TEST_F(FileTest, SetFileLengthReopensTheCallersHandle)
{
    std::string path = m_dir / "len.bin";
    tev::test::WriteFileText(path, "0123456789");
    HMMIO f = OpenFile(path.c_str(), MMIO_READWRITE, false);
    LONG before = GetOpenFileCount();
    // The handle is passed by reference and may be a different one afterwards, so the caller must
    // go on with the updated variable. The path is needed to open the file again, and the open
    // count stays balanced.
    EXPECT_EQ(SetFileLength(f, 4, path.c_str()), 4);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(GetOpenFileCount(), before);
    EXPECT_EQ(SeekFile(f, 0, 2), 4); // left at the end
    // The position was left at the new end, so this write appends: "0123" becomes "0123xy".
    EXPECT_EQ(WriteToFile(f, "xy", 2, "", false), 2);
    CloseFile(f);
    EXPECT_EQ(tev::test::ReadFileText(path), "0123xy");

    HMMIO none = nullptr;
    // When the file cannot be opened, the result is 0 and the user sees the usual open error.
    EXPECT_EQ(SetFileLength(none, 4, (m_dir / "missing").c_str()), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Impossibile aprire il file\n" + (m_dir / "missing") + "\n!");
}

TEST_F(FileTest, RenameAndRemove)
{
    std::string a = m_dir / "take.wav", b = m_dir / "other.wav";
    tev::test::WriteFileText(a, "A");
    tev::test::WriteFileText(b, "B");
    std::string upper = m_dir / "TAKE.WAV";
    // For names that differ only in case, the call returns -1, its success value, but leaves the
    // file under its old name.
    EXPECT_EQ(RenameFile(a.c_str(), upper.c_str(), true), -1);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_FALSE(fs::exists(upper));

    // An existing target is never replaced: the result is 0, the message gives the reason and the
    // target keeps its content.
    EXPECT_EQ(RenameFile(a.c_str(), b.c_str(), true), 0);
    EXPECT_EQ(tev::test::ReadFileText(b), "B");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              "Errore nel rinominare\n" + a + " in " + b + "!\nMotivo: Il file " + b + " \n esiste già !");

    std::string c = m_dir / "moved.wav";
    EXPECT_EQ(RenameFile(a.c_str(), c.c_str(), true), -1);
    EXPECT_EQ(tev::test::ReadFileText(c), "A");
    // The source has already been moved away, so both of these calls fail; only the one with the
    // report flag adds a box.
    EXPECT_EQ(RenameFile(a.c_str(), (m_dir / "x").c_str(), false), 0);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(RenameFile(a.c_str(), (m_dir / "x").c_str(), true), 0);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, "Impossibile rinominare il file\n" + a + "\n in\n" + (m_dir / "x") + "\n");

    EXPECT_TRUE(RemoveFile(c.c_str(), true));
    EXPECT_FALSE(fs::exists(c));
    EXPECT_FALSE(RemoveFile(c.c_str(), true));
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[2].text, "Impossibile cancellare il file\n'" + c + "'\n!");
}

TEST_F(FileTest, FileTimesAndCopyWithProgress)
{
    std::string src = m_dir / "src.bin";
    tev::test::WriteFileText(src, std::string(9u << 20, 'z')); // three blocks
    FileTimes times{};
    ASSERT_TRUE(ReadFileTimes(src.c_str(), &times));
    struct stat st {};
    ASSERT_EQ(stat(src.c_str(), &st), 0);
    // The time arrives as two 32-bit halves. The high half must be widened before the shift, or
    // its bits would be lost.
    ULONGLONG write = (static_cast<ULONGLONG>(times.lastWriteTime.dwHighDateTime) << 32) |
                      times.lastWriteTime.dwLowDateTime;
    EXPECT_EQ(FileTimeTicksToUnixSeconds(write), st.st_mtime);
    EXPECT_FALSE(ReadFileTimes((m_dir / "none").c_str(), &times));

    // Shared between the test and the copy callback through the data pointer.
    struct Seen {
        int calls = 0;
        LONGLONG last = 0;
        bool stopAfterFirstBlock = false;
    } seen;
    // Captures nothing, so it can convert to the plain function pointer that the copy expects. The
    // second size argument is the number of bytes copied so far.
    auto routine = [](LARGE_INTEGER, LARGE_INTEGER done, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD reason, HANDLE,
                      HANDLE, void* data) -> DWORD {
        auto* s = static_cast<Seen*>(data);
        ++s->calls;
        s->last = done.QuadPart;
        // Cancels only once a block is finished, not on a call made for another reason, so some
        // data has been written by then.
        return s->stopAfterFirstBlock && reason == CALLBACK_CHUNK_FINISHED ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
    };
    std::string dst = m_dir / "dst.bin";
    ASSERT_TRUE(CopyFileWithProgress(src.c_str(), dst.c_str(), routine, &seen, nullptr, 0));
    EXPECT_EQ(tev::test::ReadFileText(dst), tev::test::ReadFileText(src));
    EXPECT_GE(seen.calls, 2);
    EXPECT_EQ(seen.last, 9 << 20);
    // The target exists from the copy above, so the flag must make this one fail.
    EXPECT_FALSE(CopyFileWithProgress(src.c_str(), dst.c_str(), nullptr, nullptr, nullptr, COPY_FILE_FAIL_IF_EXISTS));

    // The flag is set before the copy begins, which covers cancelling through the flag rather than
    // through the callback.
    BOOL cancel = TRUE;
    std::string cancelled = m_dir / "cancelled.bin";
    EXPECT_FALSE(CopyFileWithProgress(src.c_str(), cancelled.c_str(), nullptr, nullptr, &cancel, 0));
    EXPECT_EQ(GetLastError(), ERROR_REQUEST_ABORTED);
    EXPECT_FALSE(fs::exists(cancelled)); // no partial target left behind
    seen = Seen{0, 0, true};
    EXPECT_FALSE(CopyFileWithProgress(src.c_str(), cancelled.c_str(), routine, &seen, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_REQUEST_ABORTED);
    // Shows that data was copied before the stop, so the missing target below means that it was
    // removed and not that it was never started.
    EXPECT_GT(seen.last, 0);
    EXPECT_FALSE(fs::exists(cancelled));
}

TEST_F(FileTest, FoldersAndTreeDeletion)
{
    char buffer[MAX_PATH];
    // The path goes into a writable array because the function appends a separator to it; a string
    // literal would not do.
    std::snprintf(buffer, sizeof buffer, "%s", (m_dir / "new").c_str());
    EXPECT_NE(CreateFileDirectory(buffer), 0);
    EXPECT_EQ(std::string(buffer), m_dir / "new/");
    EXPECT_TRUE(IsDirectory((m_dir / "new").c_str()));
    EXPECT_TRUE(IsDirectoryEmpty((m_dir / "new").c_str()));
    // A folder that does not exist counts as empty, whereas a null name does not.
    EXPECT_TRUE(IsDirectoryEmpty((m_dir / "not-there").c_str()));
    EXPECT_FALSE(IsDirectoryEmpty(nullptr));

    std::snprintf(buffer, sizeof buffer, "%s", (m_dir / "a/b/c").c_str());
    EXPECT_EQ(CreateFileDirectory(buffer), 0); // only the last level is made

    std::string file = m_dir / "new/sub/take.wav";
    std::snprintf(buffer, sizeof buffer, "%s", file.c_str());
    // The same buffer serves as input and output. The last component is taken as a file name, so
    // only "new/sub" is created, including any missing level above it.
    EXPECT_NE(EnsureDirectoryExists(buffer, buffer), 0);
    EXPECT_TRUE(fs::is_directory(m_dir / "new/sub"));
    EXPECT_FALSE(IsDirectoryEmpty((m_dir / "new").c_str()));

    // A tree with a dot folder: the dot folder and so the root survive.
    // A link to a folder elsewhere is removed, not followed.
    std::string outside = m_dir / "outside";
    fs::create_directories(outside);
    tev::test::WriteFileText(outside + "/keep.txt", "k");
    std::string root = m_dir / "tree";
    fs::create_directories(root + "/sub/deeper");
    fs::create_directories(root + "/.cache");
    tev::test::WriteFileText(root + "/f1", "");
    tev::test::WriteFileText(root + "/sub/deeper/f2", "");
    tev::test::WriteFileText(root + "/.cache/f3", "");
    fs::create_directory_symlink(outside, root + "/link");
    DeleteDirectoryTree(root.c_str());
    EXPECT_TRUE(fs::exists(root + "/.cache/f3"));
    EXPECT_FALSE(fs::exists(root + "/sub"));
    EXPECT_FALSE(fs::exists(root + "/f1"));
    EXPECT_FALSE(fs::is_symlink(root + "/link"));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
    fs::remove_all(root + "/.cache");
    // With the dot folder gone, nothing holds the root back and a second run removes it too.
    DeleteDirectoryTree(root.c_str());
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(FileTest, AttributesChecked)
{
    std::string file = m_dir / "f.txt";
    tev::test::WriteFileText(file, "x");
    // An arbitrary start value, to show that a failed call overwrites it with 0.
    DWORD attrs = 1234;
    EXPECT_EQ(GetFileAttributesChecked((m_dir / "none").c_str(), &attrs), -1);
    EXPECT_EQ(attrs, 0u);
    EXPECT_EQ(GetPathAttributes((m_dir / "none").c_str()), 0u);
    EXPECT_EQ(GetPathAttributes(nullptr), 0u);
    EXPECT_EQ(SetFileAttributesChecked(file.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    EXPECT_NE(IsFileReadOnly(file.c_str()), 0u);
    EXPECT_EQ(SetFileAttributesChecked(file.c_str(), FILE_ATTRIBUTE_NORMAL), 0);
    EXPECT_EQ(IsFileReadOnly(file.c_str()), 0u);
    EXPECT_NE(IsDirectory((m_dir.Path().string() + "/").c_str()), 0u); // trailing separator ignored
    EXPECT_EQ(IsFileCompressed(file.c_str()), 0u);
    EXPECT_EQ(IsFileEncrypted(file.c_str()), 0u);
    EXPECT_TRUE(IsOnSystemDrive("c:\\windows"));
    EXPECT_FALSE(IsOnSystemDrive("D:\\media"));
    struct stat root {
    }, tmp{};
    ASSERT_EQ(stat("/", &root), 0);
    ASSERT_EQ(stat(m_dir.Path().c_str(), &tmp), 0);
    // A plain path that does not exist yet answers for its nearest folder.
    EXPECT_EQ(IsOnSystemDrive((m_dir / "not/yet/there.wav").c_str()), root.st_dev == tmp.st_dev);
    EXPECT_TRUE(IsOnSystemDrive("/"));
}

TEST_F(FileTest, DrivesAndOverwriteConfirmation)
{
    std::string cd = m_dir / "cd";
    fs::create_directories(cd);
    // Maps two drive letters to folders so that drive types can be tested without hardware. The
    // mappings outlast the test body, so its last lines remove them.
    SetDriveRoot('V', cd.c_str(), DRIVE_CDROM);
    SetDriveRoot('W', m_dir.Path().c_str(), DRIVE_REMOVABLE);
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"C:", true},   {"c:\\", true}, {"C:/", true}, {"V:", true}, {"W:\\", true},   {"C:\\x", false},
        {"C:x", false}, {"1:", false},  {"U:", false}, {"", false},  {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidDriveRoot(c.text), c.valid) << (c.text ? c.text : "null");
    // The index counts from zero with A as 0, so V is 21 and C is 2.
    EXPECT_TRUE(IsCdromDriveIndex('V' - 'A'));
    EXPECT_FALSE(IsCdromDriveIndex(2));
    EXPECT_TRUE(IsRemovableDrive("W:\\clip.avi"));
    EXPECT_FALSE(IsRemovableDrive("V:\\clip.avi"));
    EXPECT_FALSE(MakeNetworkFileWritable("W:\\clip.avi"));

    // The result is true when the file must not be written. A CD drive is refused with a plain
    // message, without a question.
    EXPECT_TRUE(ConfirmOverwriteFile("V:\\video_ts\\movie.vob"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              "Il percorso\nV:\\video_ts\\movie.vob\nsi riferisce a un lettore di CD ROM e non "
              "puoi utilizzarlo per scrivere!");

    std::string existing = m_dir / "exists.mvm";
    tev::test::WriteFileText(existing, "");
    // Answer 0 stands for the second button, which cancels, and 1 for the first, which overwrites.
    m_sink.QueueAnswer(0);
    EXPECT_TRUE(ConfirmOverwriteFile(existing.c_str())); // kept
    m_sink.QueueAnswer(1);
    EXPECT_FALSE(ConfirmOverwriteFile(existing.c_str())); // overwrite
    // Nothing to overwrite, so the user is not asked; only the two questions above are recorded.
    EXPECT_FALSE(ConfirmOverwriteFile((m_dir / "new.mvm").c_str()));
    auto questions = Questions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].text, "il file \n'" + existing + "' \nesiste già! Sovrascrivere?");
    EXPECT_EQ(questions[0].firstButton, "Sovrascrivi");
    EXPECT_EQ(questions[0].secondButton, "Annulla");
    EXPECT_EQ(questions[0].type, MB_ICONEXCLAMATION);
    SetDriveRoot('V', nullptr);
    SetDriveRoot('W', nullptr);
}

TEST_F(FileTest, FreeSpaceAndLargestFile)
{
    std::string path = m_dir / "x.wav";
    // The file itself does not exist; the free space is that of the volume it would lie on.
    ULONGLONG freeBytes = GetDiskFreeBytes(path.c_str());
    EXPECT_GT(freeBytes, 0u);
    EXPECT_GE(GetDriveFreeBytes(path.c_str()), static_cast<LONGLONG>(freeBytes));
    // Here the drive number counts from one, so C is 3 and U is 21, unlike the index passed to
    // IsCdromDriveIndex.
    EXPECT_GT(GetDriveFreeBytesByIndex(3), 0);   // C: is the root file system
    EXPECT_EQ(GetDriveFreeBytesByIndex(21), -1); // U: is not mapped
    EXPECT_EQ(GetDiskFreeBytes(""), 0u);

    EXPECT_TRUE(CheckDiskSpace(path.c_str(), 1));
    EXPECT_TRUE(Questions().empty());
    m_sink.QueueAnswer(1); // "Continua": still short, so asked again
    m_sink.QueueAnswer(0); // "Annulla"
    // 2 to the power of 62 bytes is far beyond any real disk, so the check stays short of space.
    // The first answer makes it test again, the second gives up, hence two questions and a false
    // result.
    EXPECT_FALSE(CheckDiskSpace(path.c_str(), 1ull << 62));
    auto questions = Questions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].text.rfind("L'unità / non ha abbastanza spazio libero (", 0), 0u) << questions[0].text;
    EXPECT_NE(questions[0].text.find("Quindi clicca su \"Continua\". "), std::string::npos);
    EXPECT_EQ(questions[0].firstButton, "Continua");
    EXPECT_FALSE(CheckDiskSpace("", 1));

    EXPECT_EQ(GetMaxFileSizeForVolume(nullptr), 0u);
    SetMaxFileSizeInMegaByte(2000);
    // The setting is in units of 1048576 bytes: 2000 of them make 2097152000. Setting it to 0
    // lifts the limit, after which the volume's own maximum of 2 to the power of 40 applies.
    EXPECT_EQ(GetMaxFileSizeForVolume(path.c_str()), 2097152000ull);
    SetMaxFileSizeInMegaByte(0);
    EXPECT_EQ(GetMaxFileSizeForVolume(path.c_str()), 1ull << 40); // a native file system
}

} // namespace

namespace {

// A folder tree spelt "Bitmaps/default/surface.ini": the names written in
// other cases find it, and what lies in no spelling stays as written.
TEST(FindPathIgnoringCase, TakesEachComponentAsItLiesOnDisk)
{
    TempDir dir;
    fs::create_directories(dir.Path() / "Bitmaps" / "default");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // lookups start.
    std::ofstream(dir.Path() / "Bitmaps" / "default" / "surface.ini") << "[MAINFRAME]\n";
    const std::string root = dir.Path().string();
    struct Case {
        const char* asked;
        const char* found;
    };
    // Separators come back as slashes and a trailing one is kept. Once a component is not found,
    // it and the rest stay as written, while those before it are still corrected:
    // "bitmaps/Missing" becomes "Bitmaps/Missing".
    for (const Case& c : {Case{"bitmaps\\default\\surface.ini", "Bitmaps/default/surface.ini"},
                          Case{"Bitmaps/Default/SURFACE.INI", "Bitmaps/default/surface.ini"},
                          Case{"BITMAPS/default/", "Bitmaps/default/"},
                          Case{"bitmaps/Missing/surface.ini", "Bitmaps/Missing/surface.ini"},
                          Case{"Other/Default", "Other/Default"}, Case{"", ""}})
        EXPECT_EQ(FindPathIgnoringCase(root, c.asked), root + "/" + c.found) << c.asked;
}

// Folders are listed again when they change: a listing kept for an old
// folder follows a rename, and a folder changed just now is never kept.
TEST(FindPathIgnoringCase, FollowsFoldersThatChange)
{
    TempDir dir;
    const fs::path skin = dir.Path() / "Skin";
    fs::create_directories(skin);
    std::ofstream(skin / "Surface.ini") << "[MAINFRAME]\n";
    // Moves a folder's change time a minute back. A freshly changed folder is never cached, so
    // without this the first lookup would keep no listing and the rename below would prove
    // nothing.
    const auto age = [](const fs::path& folder) {
        fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::seconds(60));
    };
    age(dir.Path());
    age(skin);
    const std::string root = dir.Path().string();
    EXPECT_EQ(FindPathIgnoringCase(root, "skin/surface.INI"), root + "/Skin/Surface.ini");
    // Renaming an entry updates the folder's change time, which is how the kept listing is
    // recognized as stale.
    fs::rename(skin / "Surface.ini", skin / "SURFACE.INI"); // the folder's change time is now
    EXPECT_EQ(FindPathIgnoringCase(root, "skin/surface.ini"), root + "/Skin/SURFACE.INI");
    // Now two files differ only in case; the exact spelling takes precedence over the other match.
    std::ofstream(skin / "surface.ini") << "[MAINFRAME]\n"; // spelt as asked: found as it stands
    EXPECT_EQ(FindPathIgnoringCase(root, "skin/surface.ini"), root + "/Skin/surface.ini");
    fs::remove(skin / "surface.ini");
    fs::remove(skin / "SURFACE.INI");
    // With both files gone, the folder part is still corrected to its spelling on disk and only
    // the file name stays as asked.
    EXPECT_EQ(FindPathIgnoringCase(root, "skin/surface.ini"), root + "/Skin/surface.ini") << "gone: as asked";
    // A name that was just looked up without success must be found as soon as it exists, so the
    // earlier miss may not be remembered.
    std::ofstream(skin / "Surface.Ini") << "[MAINFRAME]\n";
    EXPECT_EQ(FindPathIgnoringCase(root, "skin/surface.ini"), root + "/Skin/Surface.Ini");
}

} // namespace
