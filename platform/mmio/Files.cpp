/*
 * Serves file calls on POSIX descriptors, each wrapped in a kernel object whose address is the
 * handle. Opening turns access and disposition into open flags, maps the path to a native one and
 * refuses directories; the other calls first resolve the handle back to its object and stop with
 * FALSE if that fails. No position or data is cached here: the descriptor's own offset is the file
 * pointer, so reads, writes, seeks and the end-of-file call all share it. Failures leave a Windows
 * code in the last error.
 */
#include "platform/mmio/Files.h"

#include "platform/mmio/FileSystem.h"
#include "platform/win32/Errors.h"
#include "platform/win32/KernelObject.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns the descriptor from construction on and closes it on destruction. It always counts as
// signalled, since the calls here finish their work before returning.
struct FileObject : KernelObject {
    int fd;
    explicit FileObject(int descriptor) : fd(descriptor) {}
    ~FileObject() override { ::close(fd); }
    bool IsSignalled(DWORD) const override { return true; }
};

BOOL Fail(int err)
{
    SetLastError(Win32ErrorFromErrno(err));
    return FALSE;
}

FileObject* FileOf(HANDLE h)
{
    FileObject* f = HandleAs<FileObject>(h);
    if (!f)
        SetLastError(ERROR_INVALID_HANDLE);
    return f;
}

// Returns -1 for an unknown disposition, which no valid flag set can equal. GENERIC_WRITE with
// CREATE_NEW, for example, gives O_CLOEXEC | O_WRONLY | O_CREAT | O_EXCL.
int OpenFlags(DWORD access, DWORD disposition)
{
    int flags = O_CLOEXEC;
    const bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    switch (disposition) {
    case CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_ALWAYS: return flags | O_CREAT;
    case TRUNCATE_EXISTING: return flags | O_TRUNC;
    case OPEN_EXISTING: return flags;
    default: return -1;
    }
}

} // namespace

HANDLE CreateFile(const char* path, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE)
{
    const int flags = OpenFlags(access, disposition);
    if (!path || !*path || flags < 0 || (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string native = ToNativePath(path);
    const int fd = ::open(native.c_str(), flags, 0666);
    if (fd < 0) {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : Win32ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st {};
    // POSIX lets a directory be opened read-only, so a successful open does not yet prove that
    // this is a file.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // The handle must hold the address of the KernelObject base, because the derived type is lost
    // in it.
    return static_cast<KernelObject*>(new FileObject(fd));
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void*)
{
    if (done)
        *done = 0;
    FileObject* f = FileOf(file);
    if (!f)
        return FALSE;
    auto* at = static_cast<char*>(buffer);
    DWORD total = 0;
    // A short read is not yet the end: with 60 bytes left and a count of 100, one pass may add 60,
    // the next gets 0 and the call succeeds with 60.
    while (total < count) {
        const ssize_t n = ::read(f->fd, at + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (done)
                *done = total;
            return Fail(errno);
        }
        if (n == 0)
            break;
        total += DWORD(n);
    }
    if (done)
        *done = total;
    return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void*)
{
    if (done)
        *done = 0;
    FileObject* f = FileOf(file);
    if (!f)
        return FALSE;
    const auto* at = static_cast<const char*>(buffer);
    DWORD total = 0;
    while (total < count) {
        const ssize_t n = ::write(f->fd, at + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as a full disk; looping on it might never end.
        if (n <= 0) {
            if (done)
                *done = total;
            return Fail(n == 0 ? ENOSPC : errno);
        }
        total += DWORD(n);
    }
    if (done)
        *done = total;
    return TRUE;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method)
{
    FileObject* f = FileOf(file);
    if (!f)
        return FALSE;
    const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    if (method > FILE_END) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const off_t at = ::lseek(f->fd, off_t(distance.QuadPart), whence);
    if (at < 0) {
        // The origin was checked above, so EINVAL is taken to mean a target before the start, such
        // as -20 from position 10.
        if (errno == EINVAL) {
            SetLastError(ERROR_NEGATIVE_SEEK);
            return FALSE;
        }
        return Fail(errno);
    }
    if (newPosition)
        newPosition->QuadPart = at;
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size)
{
    FileObject* f = FileOf(file);
    if (!f)
        return FALSE;
    struct stat st {};
    if (::fstat(f->fd, &st) != 0)
        return Fail(errno);
    if (size)
        size->QuadPart = st.st_size;
    return TRUE;
}

BOOL SetEndOfFile(HANDLE file)
{
    FileObject* f = FileOf(file);
    if (!f)
        return FALSE;
    // Seeking by 0 only asks for the position. At 100 in a 40-byte file, ftruncate extends it with
    // zeros to 100 and leaves the pointer there.
    const off_t at = ::lseek(f->fd, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(f->fd, at) != 0)
        return Fail(errno);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file)
{
    FileObject* f = FileOf(file);
    if (!f)
        return FALSE;
    return ::fsync(f->fd) == 0 ? TRUE : Fail(errno);
}
