/*
 * Reads and writes files through POSIX descriptors and turns failed system calls into exceptions
 * carrying both a portable cause and the raw errno. On top of that, an archive moves typed values
 * and strings through one buffer whose two counters mean different things by direction. When
 * storing, values gather in the buffer and reach the file on Flush, on Close or when it is full;
 * when loading, FillBuffer replaces the buffer once its bytes are handed out. The archive only
 * borrows its file, so the file must stay open and alive until the archive is closed, aborted or
 * destroyed.
 */
#include "platform/mfc/File.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFileException, CObject)
IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CArchiveException, CObject)

namespace {

// Folds errno values into the coarser causes; unlisted ones become genericException, so the raw
// number is kept beside the cause.
int CauseOf(int error)
{
    switch (error) {
    case ENOENT: return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return CFileException::badPath;
    case EACCES:
    case EPERM:
    case EROFS: return CFileException::accessDenied;
    case EMFILE:
    case ENFILE: return CFileException::tooManyOpenFiles;
    case ENOSPC: return CFileException::diskFull;
    case EIO: return CFileException::hardIO;
    default: return CFileException::genericException;
    }
}

[[noreturn]] void Throw(int error, const CString& path) { throw CFileException(CauseOf(error), error, path); }

// The program's paths may come with Windows separators.
std::string NativePath(const char* path)
{
    std::string native = path ? path : "";
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

} // namespace

// Open is used with an error object so that the constructor can throw the same cause Open would
// report.
CFile::CFile(const char* path, UINT flags)
{
    CFileException error;
    if (!Open(path, flags, &error))
        throw error;
}

CFile::~CFile() { Abort(); }

BOOL CFile::Open(const char* path, UINT flags, CFileException* error)
{
    // The previous file is closed first, so a failed Open leaves the object with no file open.
    Abort();
    int access = (flags & 3) == modeWrite ? O_WRONLY : (flags & 3) == modeReadWrite ? O_RDWR : O_RDONLY;
    // O_CLOEXEC keeps the descriptor from leaking into programs this process starts.
    int mode = access | O_CLOEXEC;
    // Creating empties an existing file unless modeNoTruncate is also given.
    if (flags & modeCreate)
        mode |= O_CREAT | ((flags & modeNoTruncate) ? 0 : O_TRUNC);
    int fd = ::open(NativePath(path).c_str(), mode, 0666);
    if (fd < 0) {
        if (error)
            *error = CFileException(CauseOf(errno), errno, path);
        return FALSE;
    }
    m_fd = fd;
    m_path = path ? path : "";
    return TRUE;
}

// Unlike Abort, this reports a failing close, which can be the first sign that written data was
// lost.
void CFile::Close()
{
    if (m_fd < 0)
        return;
    int fd = m_fd;
    // Cleared before the call, so after a failure the destructor does not close the same
    // descriptor number again, which might by then belong to another file.
    m_fd = -1;
    if (::close(fd) != 0)
        Throw(errno, m_path);
}

void CFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// A single read may return less than asked, so it loops until the count is met or the file ends; a
// short result therefore means the end of the file.
UINT CFile::Read(void* buffer, UINT count)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + done, count - done);
        // A signal interrupted the call before any byte moved, so it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Throw(errno, m_path);
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<UINT>(done);
}

void CFile::Write(const void* buffer, UINT count)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that makes no progress without an error is reported as a full disk, which also
        // keeps the loop from spinning.
        if (n <= 0)
            Throw(n < 0 ? errno : ENOSPC, m_path);
        done += static_cast<size_t>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    // Any origin other than end or current counts from the beginning.
    off_t at = ::lseek(m_fd, offset, from == end ? SEEK_END : from == current ? SEEK_CUR : SEEK_SET);
    if (at < 0)
        throw CFileException(CFileException::badSeek, errno, m_path);
    return static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetPosition() const
{
    // Moving by zero from the current place returns the offset without changing it.
    off_t at = ::lseek(m_fd, 0, SEEK_CUR);
    if (at < 0)
        Throw(errno, m_path);
    return static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        Throw(errno, m_path);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG length)
{
    // Cuts the file or extends it with zero bytes; the file position stays where it was.
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0)
        Throw(errno, m_path);
}

void CFile::Flush()
{
    // EINVAL means the descriptor does not support syncing, as with a pipe, and is not treated as
    // a failure.
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL)
        Throw(errno, m_path);
}

CString CFile::GetFileName() const
{
    std::string path = m_path.str();
    // m_path keeps the caller's spelling, so both separators count: "a\b.txt" gives "b.txt".
    size_t slash = path.find_last_of("/\\");
    return CString(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
}

void CFile::Remove(const char* path)
{
    if (::unlink(NativePath(path).c_str()) != 0)
        Throw(errno, path);
}

void CFile::Rename(const char* from, const char* to)
{
    // An existing file at the target is replaced; a failure names the source path.
    if (::rename(NativePath(from).c_str(), NativePath(to).c_str()) != 0)
        Throw(errno, from);
}

// ---- CArchive --------------------------------------------------------------------------

CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_file(file), m_mode(mode), m_buffer(static_cast<size_t>(std::max(bufferSize, 128)))
{
}

CArchive::~CArchive()
{
    if (!m_closed && IsStoring() && !(m_mode & bNoFlushOnDelete)) {
        try {
            Flush();
        } catch (...) {
            // A destructor must not throw; Close reports the failure to callers that want it.
        }
    }
}

void CArchive::Flush()
{
    if (IsStoring() && m_used > 0 && m_file) {
        m_file->Write(m_buffer.data(), static_cast<UINT>(m_used));
        // Reached only when the write did not throw, so a failed flush keeps the bytes counted as
        // waiting.
        m_used = 0;
    }
}

void CArchive::Close()
{
    Flush();
    m_closed = true;
}

// Drops waiting bytes, and marking the archive closed stops the destructor from flushing.
void CArchive::Abort()
{
    m_used = 0;
    m_closed = true;
}

// Overwrites the buffer, so call it only when m_next has reached m_used. Zero bytes, or no file,
// leaves m_used at 0, which Read takes as the end of the data.
void CArchive::FillBuffer()
{
    m_used = m_file ? m_file->Read(m_buffer.data(), static_cast<UINT>(m_buffer.size())) : 0;
    m_next = 0;
}

UINT CArchive::Read(void* buffer, UINT count)
{
    if (IsStoring())
        throw CArchiveException(CArchiveException::writeOnly);
    auto* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_next == m_used) {
            FillBuffer();
            if (m_used == 0)
                break;
        }
        size_t n = std::min<size_t>(count - done, m_used - m_next);
        std::memcpy(out + done, m_buffer.data() + m_next, n);
        m_next += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CArchive::Write(const void* buffer, UINT count)
{
    if (IsLoading())
        throw CArchiveException(CArchiveException::readOnly);
    const auto* in = static_cast<const BYTE*>(buffer);
    while (count > 0) {
        // Flushing waits until more bytes arrive. With a 4096-byte buffer, writing 5000 bytes
        // flushes 4096 and leaves 904 waiting.
        if (m_used == m_buffer.size())
            Flush();
        size_t n = std::min<size_t>(count, m_buffer.size() - m_used);
        std::memcpy(m_buffer.data() + m_used, in, n);
        m_used += n;
        in += n;
        count -= static_cast<UINT>(n);
    }
}

void CArchive::WriteString(const CString& text)
{
    // The length counts bytes. 300 is stored as FF 2C 01; 0xFFFE already takes the double word
    // form, because as a word it would read as the UTF-16 marker.
    const size_t length = static_cast<size_t>(text.GetLength());
    if (length < 0xFF) {
        *this << static_cast<BYTE>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(length);
    }
    Write(text.GetString(), static_cast<UINT>(length));
}

namespace {

// Puts the high bits in the lead byte and six bits in each following one: 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

CString CArchive::ReadCString()
{
    bool wide = false;
    auto readLength = [this, &wide]() -> DWORD {
        BYTE b = 0;
        *this >> b;
        if (b < 0xFF)
            return b;
        WORD w = 0;
        *this >> w;
        // For example FF FE FF 05 announces five UTF-16 units, so ten bytes follow.
        if (w == 0xFFFE) { // a UTF-16 string follows with a length of its own
            wide = true;
            *this >> b;
            if (b < 0xFF)
                return b;
            *this >> w;
        }
        if (w < 0xFFFF)
            return w;
        DWORD d = 0;
        *this >> d;
        return d;
    };
    DWORD length = readLength();
    // Never trust a length beyond what the file still holds.
    if (m_file && static_cast<ULONGLONG>(length) * (wide ? 2 : 1) > m_file->GetLength())
        throw CArchiveException(CArchiveException::badSchema, m_file->GetFilePath());
    // Allocated only after the length check, since a damaged double word could otherwise ask for
    // gigabytes.
    std::string bytes(static_cast<size_t>(length) * (wide ? 2 : 1), '\0');
    if (Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size())
        throw CArchiveException(CArchiveException::endOfFile, m_file ? m_file->GetFilePath().GetString() : "");
    if (!wide)
        return CString(bytes.c_str());
    std::string utf8;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t c = static_cast<BYTE>(bytes[i]) | (static_cast<BYTE>(bytes[i + 1]) << 8);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            uint32_t low = static_cast<BYTE>(bytes[i + 2]) | (static_cast<BYTE>(bytes[i + 3]) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                // A surrogate pair joins into one code point: D83D DE00 gives 0xF400 + 0x200 +
                // 0x10000 = 0x1F600. The extra step of two skips the low half.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(utf8, c);
    }
    return CString(utf8.c_str());
}
