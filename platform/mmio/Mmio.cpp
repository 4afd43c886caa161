#include "platform/mmio/Mmio.h"

#include "platform/mmio/FileSystem.h"
#include "platform/win32/Errors.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

// A handle opened with MMIO_ALLOCBUF keeps one window of the file in memory,
// as the buffered Windows handles do: chunk headers, small records and size
// fix-ups near the end of what was written cost no system call. The window
// holds the file's bytes from `start` on (`length` of them), changed ones
// between `dirtyFrom` and `dirtyTo` not yet written.
struct MmioHandle {
    static constexpr size_t kWindow = 64 * 1024;

    int fd = -1;
    bool writable = false;
    LONGLONG pos = 0;
    std::unique_ptr<BYTE[]> window; // none: unbuffered
    LONGLONG start = 0;
    size_t length = 0;
    size_t dirtyFrom = 0, dirtyTo = 0;
};

namespace {

// The non-handle answer of MMIO_EXIST and MMIO_DELETE.
HMMIO const kTrue = reinterpret_cast<HMMIO>(static_cast<uintptr_t>(1));

MMRESULT OpenErrorFromErrno(int err)
{
    switch (err) {
    case ENOENT: return MMIOERR_FILENOTFOUND;
    case ENOTDIR: return MMIOERR_PATHNOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return MMIOERR_ACCESSDENIED;
    case EMFILE:
    case ENFILE: return MMIOERR_TOOMANYOPENFILES;
    case ENOMEM: return MMIOERR_OUTOFMEMORY;
    default: return MMIOERR_CANNOTOPEN;
    }
}

HMMIO FailOpen(LPMMIOINFO info, int err)
{
    SetLastError(Win32ErrorFromErrno(err));
    if (info) {
        info->wErrorRet = OpenErrorFromErrno(err);
        info->hmmio = nullptr;
    }
    return nullptr;
}

bool ValidHandle(HMMIO h) { return h && h != kTrue && h->fd >= 0; }

// A thread that opens file after file reuses the window its last closed
// handle gave back rather than allocating one for each.
thread_local std::unique_ptr<BYTE[]> t_spareWindow;

std::unique_ptr<BYTE[]> TakeWindow()
{
    if (t_spareWindow)
        return std::move(t_spareWindow);
    return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[MmioHandle::kWindow]);
}

void GiveBackWindow(std::unique_ptr<BYTE[]> window)
{
    if (window && !t_spareWindow)
        t_spareWindow = std::move(window);
}

// Reads or writes count bytes at a position, going on after short
// transfers: the bytes moved, or -1 when an error came before any.
ssize_t TransferAt(HMMIO h, LONGLONG at, char* p, size_t count, bool write)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = write ? pwrite(h->fd, p + done, count - done, at + static_cast<LONGLONG>(done))
                          : pread(h->fd, p + done, count - done, at + static_cast<LONGLONG>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            SetLastError(Win32ErrorFromErrno(errno));
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        if (n == 0) {
            if (write)
                SetLastError(ERROR_DISK_FULL);
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Writes the changed bytes of the window; false (and the window kept dirty)
// when the file refused them.
bool Flush(HMMIO h)
{
    if (h->dirtyTo <= h->dirtyFrom)
        return true;
    const size_t n = h->dirtyTo - h->dirtyFrom;
    const ssize_t done = TransferAt(h, h->start + static_cast<LONGLONG>(h->dirtyFrom),
                                    reinterpret_cast<char*>(h->window.get() + h->dirtyFrom), n, true);
    if (done != static_cast<ssize_t>(n)) {
        if (done > 0)
            h->dirtyFrom += static_cast<size_t>(done);
        return false;
    }
    h->dirtyFrom = h->dirtyTo = 0;
    return true;
}

LONGLONG WindowEnd(HMMIO h) { return h->start + static_cast<LONGLONG>(h->length); }

// Reads up to count bytes at a position through the window: the bytes read
// (fewer at the end of the file), or -1 on an error before any.
ssize_t BufferedRead(HMMIO h, LONGLONG at, char* p, size_t count)
{
    if (!h->window)
        return TransferAt(h, at, p, count, false);
    size_t done = 0;
    while (done < count) {
        const LONGLONG here = at + static_cast<LONGLONG>(done);
        if (here >= h->start && here < WindowEnd(h)) {
            const size_t offset = static_cast<size_t>(here - h->start);
            const size_t n = std::min(count - done, h->length - offset);
            std::memcpy(p + done, h->window.get() + offset, n);
            done += n;
            continue;
        }
        if (!Flush(h))
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        if (count - done >= MmioHandle::kWindow) { // large reads go straight to the caller
            const ssize_t n = TransferAt(h, here, p + done, count - done, false);
            return n < 0 ? (done > 0 ? static_cast<ssize_t>(done) : -1) : static_cast<ssize_t>(done) + n;
        }
        const ssize_t n = TransferAt(h, here, reinterpret_cast<char*>(h->window.get()), MmioHandle::kWindow, false);
        h->start = here;
        h->length = n > 0 ? static_cast<size_t>(n) : 0;
        if (n <= 0)
            return n < 0 && done == 0 ? -1 : static_cast<ssize_t>(done);
    }
    return static_cast<ssize_t>(done);
}

// Writes count bytes at a position: into the window when they continue or
// change its bytes, straight to the file when they are large or lie before
// it (a chunk size fixed up behind a long chunk). Bytes that reached the
// window count as written; a refusal of the file shows when the window is
// flushed. Returns the bytes taken, or -1.
ssize_t BufferedWrite(HMMIO h, LONGLONG at, const char* p, size_t count)
{
    if (!h->window)
        return TransferAt(h, at, const_cast<char*>(p), count, true);
    if (!h->writable) {
        SetLastError(Win32ErrorFromErrno(EBADF));
        return -1;
    }
    const bool inside = at >= h->start && at <= WindowEnd(h) &&
                        at + static_cast<LONGLONG>(count) <= h->start + static_cast<LONGLONG>(MmioHandle::kWindow);
    if (!inside && (count >= MmioHandle::kWindow || at < h->start)) {
        // The window keeps the bytes it shares with the write.
        const LONGLONG from = std::max(at, h->start), to = std::min(at + static_cast<LONGLONG>(count), WindowEnd(h));
        if (from < to)
            std::memcpy(h->window.get() + (from - h->start), p + (from - at), static_cast<size_t>(to - from));
        return TransferAt(h, at, const_cast<char*>(p), count, true);
    }
    if (!inside) {
        if (!Flush(h))
            return -1;
        h->start = at;
        h->length = 0;
    }
    const size_t offset = static_cast<size_t>(at - h->start);
    std::memcpy(h->window.get() + offset, p, count);
    h->length = std::max(h->length, offset + count);
    if (h->dirtyTo <= h->dirtyFrom) {
        h->dirtyFrom = offset;
        h->dirtyTo = offset + count;
    } else {
        h->dirtyFrom = std::min(h->dirtyFrom, offset);
        h->dirtyTo = std::max(h->dirtyTo, offset + count);
    }
    return static_cast<ssize_t>(count);
}

bool ReadAt(HMMIO h, LONGLONG at, void* buffer, size_t count)
{
    return BufferedRead(h, at, static_cast<char*>(buffer), count) == static_cast<ssize_t>(count);
}

bool WriteAt(HMMIO h, LONGLONG at, const void* buffer, size_t count)
{
    return BufferedWrite(h, at, static_cast<const char*>(buffer), count) == static_cast<ssize_t>(count);
}

void PutLE32(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

DWORD GetLE32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

} // namespace

HMMIO mmioOpen(const char* path, LPMMIOINFO info, DWORD flags)
{
    if (info) {
        info->wErrorRet = 0;
        info->hmmio = nullptr;
    }
    if (!path || !*path)
        return FailOpen(info, ENOENT);
    std::string native = ToNativePath(path);

    if (flags & MMIO_EXIST) {
        struct stat st {};
        if (stat(native.c_str(), &st) != 0)
            return FailOpen(info, errno);
        if (S_ISDIR(st.st_mode))
            return FailOpen(info, EISDIR);
        return kTrue;
    }
    if (flags & MMIO_DELETE) {
        if (unlink(native.c_str()) != 0)
            return FailOpen(info, errno);
        return kTrue;
    }

    int oflags = O_CLOEXEC;
    switch (flags & 0x3) {
    case MMIO_WRITE: oflags |= O_WRONLY; break;
    case MMIO_READWRITE: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
    }
    if (flags & MMIO_CREATE) {
        oflags |= O_CREAT | O_TRUNC;
        if ((flags & 0x3) == MMIO_READ) // creating implies writing
            oflags = (oflags & ~O_ACCMODE) | O_RDWR;
    }
    int fd = open(native.c_str(), oflags, 0666);
    if (fd < 0)
        return FailOpen(info, errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        close(fd);
        return FailOpen(info, err);
    }
    auto* h = new (std::nothrow) MmioHandle;
    if (!h) {
        close(fd);
        return FailOpen(info, ENOMEM);
    }
    h->fd = fd;
    h->writable = (oflags & O_ACCMODE) != O_RDONLY;
    if (flags & MMIO_ALLOCBUF) {
        h->window = TakeWindow();
        if (!h->window) {
            close(fd);
            delete h;
            return FailOpen(info, ENOMEM);
        }
    }
    if (info)
        info->hmmio = h;
    return h;
}

MMRESULT mmioClose(HMMIO h, UINT flags)
{
    if (!ValidHandle(h))
        return MMSYSERR_INVALHANDLE;
    const bool flushed = Flush(h);
    int rc = (flags & MMIO_FHOPEN) ? 0 : close(h->fd);
    GiveBackWindow(std::move(h->window));
    delete h;
    if (!flushed)
        return MMIOERR_CANNOTWRITE;
    return rc == 0 ? MMSYSERR_NOERROR : MMIOERR_CANNOTCLOSE;
}

LONG mmioRead(HMMIO h, void* buffer, LONG count)
{
    if (!ValidHandle(h) || count < 0 || (!buffer && count > 0))
        return -1;
    ssize_t n = BufferedRead(h, h->pos, static_cast<char*>(buffer), static_cast<size_t>(count));
    if (n > 0)
        h->pos += n;
    return static_cast<LONG>(n);
}

// A partial write reports the bytes that reached the window or the file.
LONG mmioWrite(HMMIO h, const void* buffer, LONG count)
{
    if (!ValidHandle(h) || count < 0 || (!buffer && count > 0))
        return -1;
    ssize_t n = BufferedWrite(h, h->pos, static_cast<const char*>(buffer), static_cast<size_t>(count));
    if (n > 0)
        h->pos += n;
    return n == 0 && count > 0 ? -1 : static_cast<LONG>(n);
}

LONGLONG mmioSeek64(HMMIO h, LONGLONG offset, int origin)
{
    if (!ValidHandle(h))
        return -1;
    LONGLONG base = 0;
    switch (origin) {
    case SEEK_SET: break;
    case SEEK_CUR: base = h->pos; break;
    case SEEK_END: {
        struct stat st {};
        if (fstat(h->fd, &st) != 0)
            return -1;
        base = std::max<LONGLONG>(st.st_size, WindowEnd(h)); // written bytes may still wait in the window
        break;
    }
    default: return -1;
    }
    LONGLONG target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        return -1;
    h->pos = target;
    return target;
}

LONG mmioSeek(HMMIO h, LONG offset, int origin)
{
    if (!ValidHandle(h))
        return -1;
    LONGLONG saved = h->pos;
    LONGLONG pos = mmioSeek64(h, offset, origin);
    if (pos < 0)
        return -1;
    if (pos > INT32_MAX) { // would not fit the result: refuse rather than lie
        h->pos = saved;
        return -1;
    }
    return static_cast<LONG>(pos);
}

MMRESULT mmioFlush(HMMIO h, UINT)
{
    if (!ValidHandle(h))
        return MMSYSERR_INVALHANDLE;
    return Flush(h) ? MMSYSERR_NOERROR : MMIOERR_CANNOTWRITE;
}

MMRESULT mmioDescend(HMMIO h, LPMMCKINFO ck, const MMCKINFO* parent, UINT flags)
{
    if (!ValidHandle(h) || !ck)
        return MMSYSERR_INVALPARAM;
    const FOURCC wantId = ck->ckid;
    const FOURCC wantType = ck->fccType;
    LONGLONG end = LLONG_MAX;
    if (parent)
        end = static_cast<LONGLONG>(parent->dwDataOffset) + parent->cksize;
    LONGLONG pos = h->pos;
    for (;;) {
        BYTE header[12];
        if (pos + 8 > end || !ReadAt(h, pos, header, 8))
            return MMIOERR_CHUNKNOTFOUND;
        MMCKINFO found{};
        found.ckid = GetLE32(header);
        found.cksize = GetLE32(header + 4);
        found.dwDataOffset = static_cast<ULONGLONG>(pos + 8);
        bool isForm = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
        if (isForm) {
            if (found.cksize < 4 || !ReadAt(h, pos + 8, header + 8, 4))
                return MMIOERR_CHUNKNOTFOUND;
            found.fccType = GetLE32(header + 8);
        }
        bool match = true;
        if (flags & MMIO_FINDCHUNK)
            match = found.ckid == wantId;
        else if (flags & MMIO_FINDRIFF)
            match = found.ckid == FOURCC_RIFF && found.fccType == wantType;
        else if (flags & MMIO_FINDLIST)
            match = found.ckid == FOURCC_LIST && found.fccType == wantType;
        if (match) {
            *ck = found;
            h->pos = pos + 8 + (isForm ? 4 : 0);
            return MMSYSERR_NOERROR;
        }
        // Skip the chunk with its pad byte.
        pos += 8 + static_cast<LONGLONG>(found.cksize) + (found.cksize & 1);
        h->pos = pos;
    }
}

MMRESULT mmioAscend(HMMIO h, LPMMCKINFO ck, UINT)
{
    if (!ValidHandle(h) || !ck)
        return MMSYSERR_INVALPARAM;
    const LONGLONG dataStart = static_cast<LONGLONG>(ck->dwDataOffset);
    if (ck->dwFlags & MMIO_DIRTY) {
        LONGLONG written = h->pos - dataStart;
        if (written < 0 || written > 0xFFFFFFFFLL)
            return MMIOERR_CANNOTWRITE;
        if (static_cast<DWORD>(written) != ck->cksize) {
            BYTE size[4];
            PutLE32(size, static_cast<DWORD>(written));
            if (!WriteAt(h, dataStart - 4, size, 4))
                return MMIOERR_CANNOTWRITE;
            ck->cksize = static_cast<DWORD>(written);
        }
        if (ck->cksize & 1) {
            const BYTE pad = 0;
            if (!WriteAt(h, dataStart + ck->cksize, &pad, 1))
                return MMIOERR_CANNOTWRITE;
        }
        ck->dwFlags &= ~MMIO_DIRTY;
    }
    h->pos = dataStart + static_cast<LONGLONG>(ck->cksize) + (ck->cksize & 1);
    return MMSYSERR_NOERROR;
}

MMRESULT mmioCreateChunk(HMMIO h, LPMMCKINFO ck, UINT flags)
{
    if (!ValidHandle(h) || !ck)
        return MMSYSERR_INVALPARAM;
    bool isForm = false;
    if (flags & MMIO_CREATERIFF) {
        ck->ckid = FOURCC_RIFF;
        isForm = true;
    } else if (flags & MMIO_CREATELIST) {
        ck->ckid = FOURCC_LIST;
        isForm = true;
    }
    BYTE header[12];
    PutLE32(header, ck->ckid);
    PutLE32(header + 4, ck->cksize);
    PutLE32(header + 8, ck->fccType);
    size_t len = isForm ? 12 : 8;
    if (!WriteAt(h, h->pos, header, len))
        return MMIOERR_CANNOTWRITE;
    ck->dwDataOffset = static_cast<ULONGLONG>(h->pos + 8);
    ck->dwFlags = MMIO_DIRTY;
    h->pos += static_cast<LONGLONG>(len);
    return MMSYSERR_NOERROR;
}
