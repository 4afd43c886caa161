/*
 * Copies a file in pieces at explicit offsets, either into a temporary file renamed over the
 * target or onto the end of an existing one. CopyFile64 first opens the source, fixes the number
 * of bytes, and checks the free space and the volume's file size limit; only then does it open a
 * target. PieceCopy does the transfer for both ways, skipping holes, showing progress and watching
 * for a cancel. It does not clean up after a failure: that is left to CopyFile64, which removes
 * the temporary file or cuts the target back.
 */
#include "projectfiles/FileCopy.h"

#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "projectfiles/ProjectFileTexts.h"
#include "projectfiles/ProjectWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr UINT IDS_FILE_TOO_LARGE_FOR_VOLUME = 8210;
// Progress counts blocks of 1024 bytes; the data moves in larger pieces.
constexpr int64_t kProgressBlock = 1024;
// One piece is 1 MiB, or 1024 progress blocks. It is also the unit in which zeros are detected and
// a cancel is noticed.
constexpr int64_t kPiece = 1 << 20;

// Owns a descriptor and closes it on every return path. Copying is forbidden because two owners
// would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool IsZero(const char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (data[i])
            return false;
    return true;
}

// pwrite may take fewer bytes than offered, so the loop goes on from where it stopped. A result of
// zero counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const char* data, size_t size, int64_t at)
{
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, at);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
        at += n;
    }
    return true;
}

// A path without a drive part yields its directory instead, so the message still names a place.
std::string DriveOf(const char* path)
{
    char drive[4] = {};
    SplitPathComponents(path, drive, nullptr, nullptr, nullptr);
    return drive[0] ? drive : GetDirectoryString(path);
}

void ShowTooLarge(const char* source, const char* target, int64_t size, uint64_t largest)
{
    char sizeText[64] = "", largestText[64] = "";
    FormatByteSize(size, sizeof sizeText, sizeText, 10.0f, 1);
    FormatByteSize(static_cast<int64_t>(largest), sizeof largestText, largestText, 10.0f, 1);
    char text[1024];
    std::snprintf(text, sizeof text, LoadStringChecked(IDS_FILE_TOO_LARGE_FOR_VOLUME).c_str(), source, sizeText,
                  DriveOf(target).c_str(), largestText);
    ShowMessageText(text, MB_OK | MB_ICONEXCLAMATION);
}

// Copies `size` bytes from the source's start to `at` in the target. Holes
// of the source (and pieces of zeros) stay holes, so a sparse file copies
// as one; the target's length is set at the end.
class PieceCopy {
public:
    PieceCopy(int in, int out, int64_t size, int64_t at, bool cancellable)
        : m_in(in), m_out(out), m_size(size), m_at(at), m_cancellable(cancellable)
    {
    }

    bool Run()
    {
        IUiSink& sink = GetUiSink();
        const bool progress = m_size >= kProgressBlock;
        if (progress)
            sink.ProgressBegin({LoadStringChecked(kLoadingFilesText), 100, m_cancellable});
        const bool ok = Copy(sink, progress);
        // Reached after a failed or cancelled copy too, so the progress display is closed in each
        // case.
        if (progress)
            sink.ProgressEnd();
        return ok;
    }

private:
    bool Copy(IUiSink& sink, bool progress)
    {
        // At least one byte even for an empty source, and never more than one piece.
        std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(kPiece, std::max<int64_t>(m_size, 1))));
        int lastPercent = -1;
        for (int64_t done = 0; done < m_size;) {
            const off_t data = lseek(m_in, done, SEEK_DATA);
            if (data < 0 && errno == ENXIO)
                break; // a hole to the end
            // A negative result other than ENXIO, as from a file system without hole support,
            // fails this test and the piece is read the plain way.
            if (data > done) {
                // With a limit, the next data may lie beyond the part to copy; the clamp ends the
                // loop exactly at m_size.
                done = std::min<int64_t>(data, m_size);
                continue;
            }
            if (progress) {
                // At 5 MiB of 10 MiB this is 5120 * 100 / 10241 = 49. The added 1 keeps the value
                // below 100 while data is still being copied.
                const int percent = static_cast<int>(done / kProgressBlock * 100 / (m_size / kProgressBlock + 1));
                if (percent != lastPercent)
                    sink.ProgressSetPercent(lastPercent = percent);
            }
            const size_t want = static_cast<size_t>(std::min<int64_t>(kPiece, m_size - done));
            const ssize_t got = pread(m_in, buffer.data(), want, done);
            // A short read counts as failure, for instance when the source shrank after its size
            // was taken.
            if (got != static_cast<ssize_t>(want))
                return false;
            if (m_cancellable && sink.ProgressCancelled())
                return false;
            // Skipping zeros is correct only because the target has no data in this range: the
            // temporary file starts empty and an append starts at the old end.
            if (!IsZero(buffer.data(), want) && !WriteAll(m_out, buffer.data(), want, m_at + done))
                return false;
            done += static_cast<int64_t>(want);
        }
        // Holes or zeros at the end wrote nothing, so without this call the target would be too
        // short.
        return ftruncate(m_out, m_at + m_size) == 0;
    }

    int m_in;
    int m_out;
    int64_t m_size;
    int64_t m_at;
    bool m_cancellable;
};

} // namespace

bool CopyFile64(const char* target, const char* source, uint8_t flags, int64_t limit)
{
    if (!target || !*target || !source || !*source)
        return false;
    const std::string from = ForwardSlashes(source);
    const std::string to = ForwardSlashes(target);
    Fd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        TracePrintf("Cannot open Source File %s\n", source);
        return false;
    }
    if (flags & COPY_SEQUENTIAL)
        posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    struct stat st {};
    int64_t size = fstat(in.get(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    if (size < 0)
        return false;
    if (limit > 0 && size >= limit)
        size = limit;
    // Holes stay holes, so the copy takes at most what the source occupies:
    // a sparse file copies onto a disk with less room than its length.
    const int64_t occupied = static_cast<int64_t>(st.st_blocks) * 512;
    // The smaller value counts because a short file occupies whole blocks: 100 bytes stored in a
    // 4096-byte block need only 100 here.
    if (!CheckDiskSpace(target, static_cast<ULONGLONG>(std::min(size, occupied))))
        return false;
    if (const ULONGLONG largest = GetMaxFileSizeForVolume(target); static_cast<ULONGLONG>(size) > largest) {
        ShowTooLarge(source, target, size, largest);
        return false;
    }
    if (flags & COPY_CANCELLABLE)
        GetUiSink().ProgressCancelled(); // forget a press from before the copy

    if (flags & COPY_APPEND) {
        Fd out(open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        struct stat old {};
        if (out.get() < 0 || fstat(out.get(), &old) != 0) {
            TracePrintf("Cannot open Dest File %s\n", target);
            return false;
        }
        // The old length is the write offset, so existing data is not overwritten and cutting back
        // to that length undoes a failed append.
        if (PieceCopy(in.get(), out.get(), size, old.st_size, flags & COPY_CANCELLABLE).Run())
            return true;
        if (ftruncate(out.get(), old.st_size) != 0)
            LogPrintf(2, "%s(%ld) CopyFile64 - ERROR cannot restore the length of %s\n", __FILE__, long(__LINE__),
                      target);
        return false;
    }
    // A file beside the target is on the same file system as a rule, which rename needs.
    const std::string temp = TemporaryPathBeside(to);
    Fd out(open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.get() < 0) {
        TracePrintf("Cannot open Dest File %s\n", target);
        return false;
    }
    // The order matters: the data is flushed before the rename, so the target's name does not come
    // to stand for content that is not yet on disk.
    const bool ok = PieceCopy(in.get(), out.get(), size, 0, flags & COPY_CANCELLABLE).Run() && fsync(out.get()) == 0 &&
                    std::rename(temp.c_str(), to.c_str()) == 0;
    if (!ok)
        std::remove(temp.c_str());
    return ok;
}
