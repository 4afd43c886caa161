/*
 * Checks RIFF chunk reading and writing, buffered and direct transfers, and the mapping of Windows
 * drives and paths onto the native file system. The chunk tests share one sample file, written
 * with wrong sizes, and read it back both through mmio and with a separate Python script. The
 * write tests put a size limit on files to see how many bytes are reported and when a failure
 * shows. The drive tests change a process-wide drive table and put it back, and the mount tests
 * make their mounts inside a private mount namespace.
 */
#include "platform/mmio/FileSystem.h"
#include "platform/mmio/Mmio.h"
#include "platform/win32/Errors.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <sys/resource.h>

namespace {

using tev::test::TempDir;

// Answers what mmioWrite does: the number of bytes taken, or -1 when none could be written.
LONG WriteText(HMMIO h, const std::string& s) { return mmioWrite(h, s.data(), static_cast<LONG>(s.size())); }

// RIFF 'TEST' { 'odd1'(3) LIST 'sub ' { 'evn2'(4) 'odd3'(5) } 'emp4'(0) }
// written with created sizes of 0 and one wrong one, so ascend must fix them.
void WriteSampleWithWrongSizes(const std::string& path)
{
    // The finished file has 70 bytes: RIFF at 0, odd1 at 12, LIST at 24, evn2 at 36, odd3 at 48
    // and emp4 at 62. The tests below rely on these places.
    HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE | MMIO_DENYNONE);
    ASSERT_NE(h, nullptr);
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('T', 'E', 'S', 'T');
    ASSERT_EQ(mmioCreateChunk(h, &riff, MMIO_CREATERIFF), MMSYSERR_NOERROR);

    MMCKINFO ck{};
    ck.ckid = mmioFOURCC('o', 'd', 'd', '1');
    ASSERT_EQ(mmioCreateChunk(h, &ck, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(WriteText(h, "abc"), 3);
    // Ascending takes the size from the position reached, writes 3 over the 0 in the header, and
    // pads the odd length with one byte.
    ASSERT_EQ(mmioAscend(h, &ck, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(ck.cksize, 3u);

    MMCKINFO list{};
    list.fccType = mmioFOURCC('s', 'u', 'b', ' ');
    ASSERT_EQ(mmioCreateChunk(h, &list, MMIO_CREATELIST), MMSYSERR_NOERROR);
    // The structure still holds the last chunk's size and offsets, so it is emptied before it is
    // used again.
    ck = {};
    ck.ckid = mmioFOURCC('e', 'v', 'n', '2');
    ck.cksize = 99; // a wrong expected size is corrected on ascend
    ASSERT_EQ(mmioCreateChunk(h, &ck, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(WriteText(h, "wxyz"), 4);
    ASSERT_EQ(mmioAscend(h, &ck, 0), MMSYSERR_NOERROR);
    ck = {};
    ck.ckid = mmioFOURCC('o', 'd', 'd', '3');
    ASSERT_EQ(mmioCreateChunk(h, &ck, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(WriteText(h, "12345"), 5);
    ASSERT_EQ(mmioAscend(h, &ck, 0), MMSYSERR_NOERROR);
    // Chunks are closed from the inside out, since a parent's size is measured up to the end of
    // its last child.
    ASSERT_EQ(mmioAscend(h, &list, 0), MMSYSERR_NOERROR);

    ck = {};
    ck.ckid = mmioFOURCC('e', 'm', 'p', '4');
    ASSERT_EQ(mmioCreateChunk(h, &ck, 0), MMSYSERR_NOERROR);
    // The created size of 0 is already right here, so the ascend has nothing to correct.
    ASSERT_EQ(mmioAscend(h, &ck, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioAscend(h, &riff, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
}

TEST(Mmio, ChunksWithOddSizesAreReadByAnIndependentWalker)
{
    TempDir dir;
    std::string path = dir / "sample.riff";
    WriteSampleWithWrongSizes(path);
    auto result = tev::test::RunPythonScript("platform/mmio/riff_walk.py", {path});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Sizes leave out a chunk's own header and pad byte, but a parent counts those of its
    // children. LIST is 4 + (8 + 4) + (8 + 5 + 1) = 30, and RIFF is 4 + (8 + 3 + 1) + (8 + 30) + 8
    // = 62.
    EXPECT_EQ(result.output,
              "RIFF 62 TEST\n"
              "  odd1 3\n"
              "  LIST 30 sub \n"
              "    evn2 4\n"
              "    odd3 5\n"
              "  emp4 0\n");
}

TEST(Mmio, DescendFindsChunksInsideTheirParentAndAscendSkipsPadding)
{
    TempDir dir;
    std::string path = dir / "sample.riff";
    WriteSampleWithWrongSizes(path);
    HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_READ | MMIO_DENYNONE);
    ASSERT_NE(h, nullptr);

    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('T', 'E', 'S', 'T');
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    EXPECT_EQ(riff.cksize, 62u);
    // The data begins right after the id and the size, so it takes in the four bytes of the form
    // type.
    EXPECT_EQ(riff.dwDataOffset, 8u);

    MMCKINFO list{};
    list.fccType = mmioFOURCC('s', 'u', 'b', ' ');
    ASSERT_EQ(mmioDescend(h, &list, &riff, MMIO_FINDLIST), MMSYSERR_NOERROR); // skips odd1 and its pad
    MMCKINFO ck{};
    ck.ckid = mmioFOURCC('o', 'd', 'd', '3');
    // The search steps over evn2 and stays within the bounds given by the list.
    ASSERT_EQ(mmioDescend(h, &ck, &list, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    char buf[8] = {};
    EXPECT_EQ(mmioRead(h, buf, 8), 8); // unchecked read runs on into the pad and the next chunk
    EXPECT_EQ(std::string(buf, 5), "12345");
    // The read has run on to 64, past the end of this chunk. Ascending goes by the chunk's offset
    // and size, so it still lands on 62, just after the pad byte.
    ASSERT_EQ(mmioAscend(h, &ck, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioAscend(h, &list, 0), MMSYSERR_NOERROR);

    // A chunk that lies only outside the list is not found inside it.
    ASSERT_EQ(mmioSeek(h, static_cast<LONG>(list.dwDataOffset) + 4, SEEK_SET),
              static_cast<LONG>(list.dwDataOffset) + 4);
    // The position is now 36, at evn2, the first chunk of the list. A full search from here meets
    // both children but not emp4, which starts at 62, where the list ends.
    ck = {};
    ck.ckid = mmioFOURCC('e', 'm', 'p', '4');
    EXPECT_EQ(mmioDescend(h, &ck, &list, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    // The list's data starts at 32 and has 30 bytes, so its end at 62 is also the start of emp4.
    ASSERT_EQ(mmioSeek(h, static_cast<LONG>(list.dwDataOffset + list.cksize), SEEK_SET), 62);
    ck = {};
    ASSERT_EQ(mmioDescend(h, &ck, &riff, 0), MMSYSERR_NOERROR); // the next chunk, whatever it is
    EXPECT_EQ(ck.ckid, mmioFOURCC('e', 'm', 'p', '4'));
    EXPECT_EQ(ck.cksize, 0u);
    ASSERT_EQ(mmioAscend(h, &ck, 0), MMSYSERR_NOERROR);
    ck = {};
    // The position is 70, the end of the RIFF data (8 + 62), so the parent has no further chunk.
    EXPECT_EQ(mmioDescend(h, &ck, &riff, 0), MMIOERR_CHUNKNOTFOUND);
    mmioClose(h, 0);
}

TEST(Mmio, ReadsFileWrittenByPython)
{
    TempDir dir;
    std::string path = dir / "py.riff";
    auto made = tev::test::RunCommand(
        {tev::test::PythonInterpreter(), "-c",
         "import struct,sys\n"
         "body=b'WAVE'+b'fmt '+struct.pack('<I',3)+b'xyz\\0'+b'data'+struct.pack('<I',2)+b'\\1\\2'\n"
         "open(sys.argv[1],'wb').write(b'RIFF'+struct.pack('<I',len(body))+body)\n",
         path});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    ASSERT_NE(h, nullptr);
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    MMCKINFO ck{};
    ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    // 12 bytes of RIFF header and form type, 8 of fmt header, 3 of data, 1 pad byte and 8 of data
    // header make 32. A reader that forgot the pad byte would look for the chunk one byte too
    // early.
    EXPECT_EQ(ck.dwDataOffset, 32u);
    unsigned char data[2] = {};
    EXPECT_EQ(mmioRead(h, data, 4), 2); // short at the end of the file
    EXPECT_EQ(data[1], 2);
    mmioClose(h, 0);
}

TEST(Mmio, OpenModesExistAndDelete)
{
    TempDir dir;
    std::string path = dir / "f.bin";
    std::string winPath = path;
    for (char& c : winPath)
        if (c == '/')
            c = '\\';

    // A null handle alone does not tell the reason; the info structure carries it back in
    // wErrorRet.
    MMIOINFO info{};
    EXPECT_EQ(mmioOpen(path.c_str(), &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(mmioOpen(path.c_str(), nullptr, MMIO_EXIST), nullptr);

    HMMIO h = mmioOpen(winPath.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE); // backslashes accepted
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WriteText(h, "hello"), 5);
    // Asking for no bytes is answered with 0, even with no buffer and on a handle opened for
    // writing.
    EXPECT_EQ(mmioRead(h, nullptr, 0), 0);
    mmioClose(h, 0);
    // With MMIO_EXIST the result is a yes or no in the form of a handle. There is nothing open to
    // close.
    EXPECT_NE(mmioOpen(path.c_str(), nullptr, MMIO_EXIST), nullptr);
    EXPECT_EQ(mmioOpen(dir.Path().c_str(), nullptr, MMIO_EXIST), nullptr); // a folder is no file
    EXPECT_EQ(mmioOpen(dir.Path().c_str(), nullptr, MMIO_READ), nullptr);

    // Read-write without create keeps the content.
    h = mmioOpen(path.c_str(), nullptr, MMIO_READWRITE);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_END), 5);
    // From 5, two back is 3, so the read that asks for four bytes gets just the "lo" of "hello".
    EXPECT_EQ(mmioSeek(h, -2, SEEK_CUR), 3);
    char buf[4] = {};
    EXPECT_EQ(mmioRead(h, buf, 4), 2);
    EXPECT_EQ(std::string(buf, 2), "lo");
    EXPECT_EQ(mmioSeek(h, -10, SEEK_CUR), -1); // before the start
    // 7 is none of the three seek origins.
    EXPECT_EQ(mmioSeek(h, 0, 7), -1);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 5); // failed seeks left the position alone
    // A position beyond the end is allowed, and seeking there does not make the file longer.
    EXPECT_EQ(mmioSeek64(h, 0x100000000LL, SEEK_SET), 0x100000000LL);
    // The position is 4294967296 and a LONG ends at 2147483647. The 32-bit call can only answer
    // -1, but the position stays as it was, as the 64-bit call after it shows.
    EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), -1); // beyond what a LONG can say
    EXPECT_EQ(mmioSeek64(h, 0, SEEK_CUR), 0x100000000LL);
    EXPECT_EQ(mmioFlush(h, 0), MMSYSERR_NOERROR);
    mmioClose(h, 0);

    // A read-only open cannot write.
    h = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WriteText(h, "x"), -1);
    mmioClose(h, 0);

    // As with MMIO_EXIST, a result that is not null means success and is no open handle.
    EXPECT_NE(mmioOpen(winPath.c_str(), nullptr, MMIO_DELETE), nullptr);
    EXPECT_EQ(mmioOpen(path.c_str(), nullptr, MMIO_EXIST), nullptr);
    // The file is already gone, so a second delete reports it as not found.
    EXPECT_EQ(mmioOpen(path.c_str(), &info, MMIO_DELETE), nullptr);
    EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
}

TEST(Mmio, ChunkBeyondFourGigabytesAscendsToTheRightPlace)
{
    TempDir dir;
    std::string path = dir / "big.riff";
    HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
    ASSERT_NE(h, nullptr);
    // 16 bytes past 4 GiB. An offset cut to 32 bits would come out as 16, so every position
    // checked below would be wrong.
    const LONGLONG at = 0x100000010LL; // sparse: nothing before is written
    ASSERT_EQ(mmioSeek64(h, at, SEEK_SET), at);
    MMCKINFO ck{};
    ck.ckid = mmioFOURCC('h', 'i', 'g', 'h');
    ASSERT_EQ(mmioCreateChunk(h, &ck, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(ck.dwDataOffset, static_cast<ULONGLONG>(at + 8));
    EXPECT_EQ(WriteText(h, "xyz"), 3);
    ASSERT_EQ(mmioAscend(h, &ck, 0), MMSYSERR_NOERROR);
    // 8 bytes of header, 3 of data and 1 pad byte make 12.
    EXPECT_EQ(mmioSeek64(h, 0, SEEK_CUR), at + 12);
    EXPECT_EQ(mmioSeek64(h, 0, SEEK_END), at + 12); // pad byte written

    // Back to the header, to read the chunk again from the file with nothing carried over from ck.
    ASSERT_EQ(mmioSeek64(h, at, SEEK_SET), at);
    MMCKINFO back{};
    ASSERT_EQ(mmioDescend(h, &back, nullptr, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(back.ckid, ck.ckid);
    // The stored size is that of the data alone, without the pad byte.
    EXPECT_EQ(back.cksize, 3u);
    mmioClose(h, 0);
}

TEST(Mmio, PartialWriteReportsTheBytesThatReachedTheFile)
{
    TempDir dir;
    std::string path = dir / "limited.bin";
    HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE);
    ASSERT_NE(h, nullptr);
    std::string data(16, 'q');
    // Filled in under the limit and checked after it, so a failing check is not reported while
    // file writes are restricted.
    LONG first, second;
    {
        // The limit holds for this block only. Of the first 16 bytes 10 fit, and the second write
        // finds no room at all.
        const tev::test::FileSizeLimit disk(10);
        first = WriteText(h, data);
        second = WriteText(h, data);
    }
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, -1);
    mmioClose(h, 0);
}

// Small writes wait in a buffered handle's window, so a file that refuses them
// (here: a size limit) is noticed when the window is written: by mmioFlush
// and by mmioClose. A write larger than the window goes straight to the file
// and reports the bytes that reached it.
TEST(Mmio, AWriteTheFileRefusesIsAnsweredWhenItReachesTheFile)
{
    TempDir dir;
    std::string path = dir / "limited.bin";
    HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE | MMIO_ALLOCBUF);
    ASSERT_NE(h, nullptr);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going over the size limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails and returns instead.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Just the soft limit is lowered, so it can be raised to its old value afterwards.
    limited.rlim_cur = 70000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const LONG small = WriteText(h, std::string(16, 'q'));
    // Writes the 16 waiting bytes out while there is still room, so this flush succeeds and the
    // large write starts at 16.
    const MMRESULT flushed = mmioFlush(h, 0);
    const LONG large = WriteText(h, std::string(100000, 'z'));
    // The file is full at 70000 bytes by now, but this write fits the window and is not tried
    // against the file until the close.
    const LONG refused = WriteText(h, std::string(16, 'r'));
    const MMRESULT closed = mmioClose(h, 0);
    // The limit and the signal handler are put back before the results are checked, so they do not
    // reach the reporting or later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(small, 16);
    EXPECT_EQ(flushed, MMSYSERR_NOERROR);
    // The large write skips the window and at once reports the part that fitted: 69984 of 100000
    // bytes.
    EXPECT_EQ(large, 70000 - 16);
    EXPECT_EQ(refused, 16) << "taken into the window";
    EXPECT_EQ(closed, MMIOERR_CANNOTWRITE);
    // None of the last 16 bytes got through, so the file ends exactly at the limit.
    EXPECT_EQ(std::filesystem::file_size(path), 70000u);
}

// Reads and writes through the window meet what went straight to the file:
// a size fixed up behind the window, a large block across it, and a read
// that starts in the window and runs on into the file.
TEST(Mmio, WindowAndDirectTransfersSeeEachOthersBytes)
{
    TempDir dir;
    std::string path = dir / "mixed.bin";
    HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE | MMIO_ALLOCBUF);
    ASSERT_NE(h, nullptr);
    // A copy of what the file should hold. put changes both alike, so any byte lost between the
    // window and the file shows up as a difference.
    std::string expected(200000, '\0');
    auto put = [&](LONGLONG at, const std::string& bytes) {
        ASSERT_EQ(mmioSeek64(h, at, SEEK_SET), at);
        ASSERT_EQ(WriteText(h, bytes), static_cast<LONG>(bytes.size()));
        expected.replace(static_cast<size_t>(at), bytes.size(), bytes);
    };
    put(0, std::string(150000, 'a'));     // straight to the file
    put(100000, std::string(300, 'b'));   // a window inside it
    put(4, "SIZE");                       // behind the window
    // Runs from 99990 to exactly 200000 and covers the 300 bytes written through the window at
    // 100000. A stale window written out later would bring the b's back.
    put(99990, std::string(100010, 'c')); // large, across the window
    put(100100, "dd");                    // into the window again
    // The last byte of the file, so the size stays at 200000.
    put(199999, "e");
    EXPECT_EQ(mmioSeek64(h, 0, SEEK_END), 200000);
    // Filled with a character that is never written, so bytes that a read missed stand out.
    std::string back(expected.size(), '?');
    // Starts 50 bytes before the "dd" that went into the window and reads the remaining 99950
    // bytes up to the end.
    ASSERT_EQ(mmioSeek64(h, 100050, SEEK_SET), 100050);
    ASSERT_EQ(mmioRead(h, back.data(), 99950), 99950);
    EXPECT_EQ(back.substr(0, 99950), expected.substr(100050));
    ASSERT_EQ(mmioSeek64(h, 0, SEEK_SET), 0);
    ASSERT_EQ(mmioRead(h, back.data(), 200000), 200000);
    EXPECT_EQ(back, expected);
    ASSERT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
    // Read without mmio after the close, which shows that the window's contents really reached the
    // file.
    EXPECT_EQ(tev::test::ReadFileText(path), expected);

    HMMIO reader = mmioOpen(path.c_str(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    ASSERT_NE(reader, nullptr);
    // Refused at once: the window does not take bytes that could never be written.
    EXPECT_EQ(WriteText(reader, "x"), -1) << "opened for reading";
    mmioClose(reader, 0);
}

TEST(FileSystem, DriveLettersMapToRoots)
{
    TempDir dir;
    // Declared with a small letter and used with a capital below, as drive letters do not depend
    // on case.
    SetDriveRoot('q', dir.Path().c_str(), DRIVE_CDROM);
    EXPECT_EQ(ToNativePath("Q:\\a\\b.wav"), dir.Path().string() + "/a/b.wav");
    EXPECT_EQ(ToNativePath("q:"), dir.Path().string() + "/");
    // C: stands for the native root without being declared.
    EXPECT_EQ(ToNativePath("C:\\tmp\\x"), "/tmp/x");
    EXPECT_EQ(ToNativePath("C:"), "/");
    // A path without a drive letter stays relative; only its backslashes are turned.
    EXPECT_EQ(ToNativePath("rel\\x"), "rel/x");
    EXPECT_EQ(GetDriveType("Q:\\"), DRIVE_CDROM);
    EXPECT_EQ(GetDriveType((dir.Path() / "").c_str()), DRIVE_CDROM); // plain paths below a declared root
    EXPECT_EQ(GetDriveType("C:\\"), GetDriveType("/"));
    // A null root takes the letter out of the table again.
    SetDriveRoot('Q', nullptr);
    EXPECT_EQ(GetDriveType("Q:\\"), DRIVE_NO_ROOT_DIR);
    // With no root for the letter, the letter stays in the path and just the backslash changes.
    EXPECT_EQ(ToNativePath("Q:\\a"), "Q:/a");
}

// A path lies on the drive with the longest root that holds it, below the
// root or at it; a name that only begins like a root lies elsewhere.
TEST(FileSystem, APathLiesOnTheDriveWhoseRootHoldsItLongest)
{
    SetDriveRoot('D', "/media");
    SetDriveRoot('Z', "/media/card");
    // "/media/cardigan" begins with the text "/media/card" but is not inside it, so the shorter
    // root /media wins. "/mediation" is not under /media either and falls to C, whose root holds
    // every native path.
    for (const auto& [path, letter] :
         {std::pair("/media/card/DCIM/a.jpg", 'Z'), std::pair("/media/card", 'Z'), std::pair("/media/cardigan/x", 'D'),
          std::pair("/media/x", 'D'), std::pair("/mediation", 'C'), std::pair("Z:\\DCIM", 'Z'), std::pair("", 'C')})
        EXPECT_EQ(GetDriveLetterOfPath(path), letter) << path;
    // The drive table is shared by the whole process, so both letters are removed for the tests
    // that follow.
    SetDriveRoot('D', nullptr);
    SetDriveRoot('Z', nullptr);
}

TEST(FileSystem, DriveMapFromASpec)
{
    TempDir dir;
    TempDir disc;
    // Entries are split by semicolons and read as letter=root, then an optional type and an
    // optional label. "bad" and "G=" name no drive and are passed over without stopping the
    // entries after them.
    std::string driveList = "D=" + dir.Path().string() +
                            ":cdrom;e=/mnt/stick/:Removable;bad;G=;F=/srv;H=" + disc.Path().string() + ":cdrom:LOOPS 1";
    SetDriveMap(driveList.c_str());
    EXPECT_EQ(GetDriveRoot('d'), dir.Path().string());
    EXPECT_EQ(GetDriveType("D:\\"), DRIVE_CDROM);
    // A declared label names the folder's disc, down to its own folders.
    EXPECT_EQ(GetDriveType("H:\\"), DRIVE_CDROM);
    EXPECT_EQ(GetVolumeLabel((disc.Path() / "").c_str()), "LOOPS 1");
    EXPECT_EQ(GetVolumeLabel("H:\\"), "LOOPS 1");
    // D was declared without a label, so its folder gets the same answer as any folder beside it.
    EXPECT_EQ(GetVolumeLabel(dir.Path().c_str()), GetVolumeLabel("/tmp"));
    // The slash at the end of the declared root is dropped, and the type "Removable" is taken
    // despite its capital.
    EXPECT_EQ(GetDriveRoot('E'), "/mnt/stick");
    EXPECT_EQ(GetDriveType("E:"), DRIVE_REMOVABLE);
    EXPECT_EQ(GetDriveRoot('F'), "/srv");
    EXPECT_EQ(GetDriveRoot('G'), "");
    EXPECT_EQ(GetDriveRoot('C'), "/");
    // A null spec removes the declared drives; C keeps its root.
    SetDriveMap(nullptr);
    EXPECT_EQ(GetDriveRoot('D'), "");
    EXPECT_EQ(GetDriveType("D:\\"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(GetDriveRoot('C'), "/");
}

TEST(FileSystem, TheMountTableListsNewMountsAndTellsOfEachChange)
{
    TempDir dir;
    const std::string point = dir.Path().string();
    // Watched before the child moved into its own mount namespace.
    CMountTableWatch parents;
    // The body answers with a sentence saying what went wrong, or with an empty string when all
    // went well, and that text is compared outside.
    EXPECT_EQ(tev::test::InPrivateMounts([&]() -> std::string {
                  // Changed answers true once and then false until the next change, so the two
                  // calls in a row check for exactly one report. The condition's fixed order from
                  // left to right matters here.
                  if (!parents.Changed() || parents.Changed())
                      return "entering another mount namespace is not told exactly once";
                  CMountTableWatch watch;
                  // A new watch starts from the present table, so mounts from before it are not
                  // reported.
                  if (watch.Changed())
                      return "changed before any mount";
                  if (mount("none", point.c_str(), "tmpfs", 0, "size=64k") != 0)
                      return "tmpfs not mounted";
                  if (!watch.Changed() || watch.Changed())
                      return "a mount is not told exactly once";
                  // Each watch keeps its own account: the change already told by watch is still
                  // new to this one.
                  if (!parents.Changed())
                      return "a mount in the namespace entered is not told";
                  bool listed = false;
                  // The path, the file system and the drive type must match in the same entry.
                  for (const MountEntry& m : ListMounts())
                      listed = listed || (m.mountPoint == point && m.fsType == "tmpfs" && m.type == DRIVE_RAMDISK);
                  if (!listed)
                      return "the tmpfs mount is not listed as a ram disk";
                  if (umount(point.c_str()) != 0 || !watch.Changed())
                      return "an unmount is not told";
                  for (const MountEntry& m : ListMounts())
                      if (m.mountPoint == point)
                          return "listed after its unmount";
                  return {};
              }),
              "");
}

// The table is kept between questions: a mount, an unmount and another
// mount namespace (the child's, whose parent asked first) are each seen at
// the next question.
TEST(FileSystem, DriveTypesFollowMountsAfterTheTableWasRead)
{
    TempDir dir;
    const std::string point = dir.Path().string();
    // Asked before the child exists, so the child starts with a table that was read in another
    // mount namespace.
    const UINT before = GetDriveType(point.c_str());
    // On a ram disk the folder would give the same answer with and without the mount, and the test
    // could tell nothing.
    ASSERT_NE(before, UINT(DRIVE_RAMDISK));
    EXPECT_EQ(tev::test::InPrivateMounts([&]() -> std::string {
                  if (GetDriveType(point.c_str()) != before)
                      return "another type before the mount";
                  if (!tev::test::MountTmpfs(point).empty())
                      return "tmpfs not mounted";
                  if (GetDriveType(point.c_str()) != DRIVE_RAMDISK)
                      return "the mount is not seen";
                  // Nothing has changed since the last question, so this one checks the answer
                  // given from the table already kept.
                  if (GetDriveType(point.c_str()) != DRIVE_RAMDISK)
                      return "the mount is not seen twice";
                  if (umount(point.c_str()) != 0)
                      return "not unmounted";
                  // Back to the first answer, which means the entry for the mount was dropped from
                  // the kept table.
                  if (GetDriveType(point.c_str()) != before)
                      return "the unmount is not seen";
                  return {};
              }),
              "");
}

TEST(FileSystem, AttributesAndFreeSpace)
{
    TempDir dir;
    std::string file = dir / "f.txt";
    tev::test::WriteFileText(file, "x");
    DWORD a = GetFileAttributes(file.c_str());
    EXPECT_EQ(a & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(a & FILE_ATTRIBUTE_DIRECTORY, 0u);
    ASSERT_TRUE(SetFileAttributes(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(GetFileAttributes(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // Setting the normal attribute is how the read-only one is taken away.
    ASSERT_TRUE(SetFileAttributes(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributes(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_NE(GetFileAttributes(dir.Path().c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // Nothing sets the hidden attribute here; the leading dot in the name is enough.
    tev::test::WriteFileText(dir / ".hidden", "");
    EXPECT_NE(GetFileAttributes((dir / ".hidden").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(GetFileAttributes((dir / "missing").c_str()), INVALID_FILE_ATTRIBUTES);

    ULARGE_INTEGER freeBytes{}, total{};
    // The path does not exist yet, so the space is that of the file system it would be created on.
    // Outputs that are not wanted may be null.
    ASSERT_TRUE(GetDiskFreeSpaceEx((dir / "not-yet-there").c_str(), &freeBytes, &total, nullptr));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(freeBytes.QuadPart, total.QuadPart);
    // A folder there and a path below it not there yet both tell the size of
    // the folder's file system.
    const std::string size = tev::test::RunCommand(
                                 {tev::test::PythonInterpreter(), "-c",
                                  "import os,sys; s=os.statvfs(sys.argv[1]); print(s.f_blocks*s.f_frsize)",
                                  dir.Path().string()})
                                 .output;
    ULARGE_INTEGER folderTotal{};
    ASSERT_TRUE(GetDiskFreeSpaceEx(dir.Path().c_str(), nullptr, &folderTotal, nullptr));
    // Python works the size out on its own from block count and block size. print ends its line
    // with a newline, hence the one added here.
    EXPECT_EQ(std::to_string(folderTotal.QuadPart) + "\n", size);
    EXPECT_EQ(total.QuadPart, folderTotal.QuadPart);
    // Drops any declared drives, so that Q surely names none and the next call has to fail.
    SetDriveMap(nullptr);
    EXPECT_FALSE(GetDiskFreeSpaceEx("Q:\\", nullptr, &folderTotal, nullptr)) << "a letter that names no drive";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(GetVolumeFileSystemName(dir.Path().c_str()).empty());
}

} // namespace
