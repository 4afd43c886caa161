/*
 * Puts Windows-style file work on top of POSIX calls and the mmio layer: opening, reading,
 * writing, renaming, deleting, attributes, folders and drive queries. Handles come from OpenFile
 * and go back through CloseFile, which together keep one shared count of open files. Failures
 * become string-table messages built by FormatString, and reads and writes share one flag so that
 * their error boxes do not pile up. Free-space and file-system queries first reduce a path with a
 * drive letter to its drive root. Success values differ from function to function, so look at each
 * one before testing its result.
 */
#include "core/File.h"

#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "platform/mmio/RiffChunks.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Time.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// Most of these name printf formats, whose conversions must agree in number and type with the
// arguments given to FormatString; a changed text can break the call. IDS_OVERWRITE, IDS_CONTINUE
// and IDS_CANCEL are passed as ids for the buttons of a question instead.
constexpr UINT IDS_RENAME_FAILED = 1484;
constexpr UINT IDS_CANNOT_OPEN = 1485;
constexpr UINT IDS_WRITE_ERROR = 1486;
constexpr UINT IDS_READ_ERROR = 1487;
constexpr UINT IDS_CANNOT_DELETE = 1514;
constexpr UINT IDS_CANCEL = 1583;
constexpr UINT IDS_RENAME_TARGET_EXISTS = 1599;
constexpr UINT IDS_CANNOT_SET_LENGTH = 1613;
constexpr UINT IDS_OVERWRITE_QUESTION = 1642;
constexpr UINT IDS_OVERWRITE = 1643;
constexpr UINT IDS_CDROM_NOT_WRITABLE = 1645;
constexpr UINT IDS_CONTINUE = 3976;
constexpr UINT IDS_DISK_SPACE_SHORT = 7178;

std::atomic<LONG> g_openFiles{0};
// In megabytes; zero or less means no limit is set and GetMaxFileSizeForVolume goes by the file
// system.
std::atomic<LONG> g_maxFileSizeInMegaByte{0};
// Taken while a read or write failure is formatted and shown; a failure
// meanwhile (another thread, or the same one from inside the box) stays
// silent.
std::atomic_flag g_reportInProgress = ATOMIC_FLAG_INIT;

// The string-table text of the id filled like printf. The format comes from
// our own table; only the arguments carry outside text. The table is read
// directly (not through the shared text buffer) because worker threads
// report too.
std::string FormatString(UINT id, ...)
{
    const char* text = FindStringTableText(id);
    std::string format = text ? text : "";
    va_list args;
    va_start(args, id);
    // The measuring pass uses up its argument list, so it works on a copy and leaves args fresh
    // for the pass that writes.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format.c_str(), copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // The extra character is room for the terminator vsnprintf writes; the second resize drops
        // it again. A text of 12 characters is written into 13 and returned as 12.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format.c_str(), args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

void ShowText(const std::string& text) { ShowMessage(text.c_str()); }

// Translates the origins 1, 2 and 3 used by SeekFile, which are one higher than SEEK_SET, SEEK_CUR
// and SEEK_END. Anything else, 0 included, gives -1.
int MmioOrigin(int origin)
{
    switch (origin) {
    case 1: return SEEK_SET;
    case 2: return SEEK_CUR;
    case 3: return SEEK_END;
    default: return -1;
    }
}

bool IsDriveLetterPath(const char* path)
{
    // The cast matters: isalpha is undefined for a negative char, which a non-ASCII first byte
    // would be. An empty text stops at its terminator, before path[1] is read.
    return path && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// "X:\" for a path with a drive letter, else the path itself: plain paths
// answer for the mount that holds them.
std::string VolumeQueryPath(const char* path)
{
    // "d:\music\a.wav" becomes "d:\". The path must not be null, since it would be made into a
    // string below; callers test that first.
    if (IsDriveLetterPath(path))
        return std::string{path[0], ':', '\\'};
    return path;
}

FILETIME ToFileTime(int64_t seconds, uint32_t nanoseconds)
{
    ULONGLONG ticks = UnixTimeToFileTimeTicks(seconds, nanoseconds);
    // The first cast keeps the low 32 bits and the shift brings down the high ones: ticks of
    // 0x100000005 give low 5 and high 1. GetLastWriteTime joins the halves again.
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

} // namespace

LONG GetOpenFileCount() { return g_openFiles.load(); }

// Opens through mmio and counts the handle. A plain read-write open that fails on an existing file
// is tried again for reading only, so a non-null result does not prove that the file can be
// written.
HMMIO OpenFile(const char* path, DWORD mmioFlags, bool report)
{
    if (!path)
        return nullptr;
    const DWORD flags = mmioFlags | MMIO_DENYNONE;
    HMMIO file = mmioOpen(path, nullptr, flags);
    if (!file && (flags & 0x3) == MMIO_READWRITE && !(flags & (MMIO_CREATE | MMIO_EXIST | MMIO_DELETE))) {
        // A read-only file still serves a reader; a writer finds out when it
        // writes. Its attributes stay as the user set them.
        DWORD openError = GetLastError();
        // Only a file that exists is worth a second try. The error of the first open is put back
        // if that fails too, because the calls in between may have replaced it.
        if (mmioOpen(path, nullptr, MMIO_EXIST)) {
            file = mmioOpen(path, nullptr, (flags & ~0x3u) | MMIO_READ);
            if (!file)
                SetLastError(openError);
        }
    }
    if (!file) {
        if (report)
            ShowText(FormatString(IDS_CANNOT_OPEN, path));
        return nullptr;
    }
    // Existence tests and deletions answer yes or no and leave nothing to close, so counting them
    // would make the number drift upwards.
    if (!(flags & (MMIO_EXIST | MMIO_DELETE)))
        ++g_openFiles;
    return file;
}

MMRESULT CloseFile(HMMIO file)
{
    if (!file) {
        ShowInternalError("No FileHandle in Close", __FILE__, __LINE__);
        return MMSYSERR_INVALHANDLE;
    }
    MMRESULT result = mmioClose(file, 0);
    // Lowered whatever mmioClose answers, so a handle must come from OpenFile and be closed once;
    // one from a bare mmioOpen would unbalance the count.
    --g_openFiles;
    return result;
}

bool FileExists(const char* path) { return OpenFile(path, MMIO_EXIST, false) != nullptr; }

bool PathExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

bool FolderExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// Folders searched by name without case, as listed when their change time
// was last seen: the program's reads of its settings ask for the same few
// paths thousands of times at start-up. A folder changed in the last two
// seconds is listed each time, since a change within the file system's
// time step would leave its change time as it was.
class FolderListings {
public:
    // Answers the name as spelt on disk, or an empty string. A kept listing is used only while
    // device, inode and change time all agree with the folder's present state.
    std::string Find(const std::string& folder, const std::string& name)
    {
        struct stat st {};
        const std::string path = folder.empty() ? "." : folder;
        if (stat(path.c_str(), &st) != 0)
            return {};
        const std::string key = Folded(name);
        // Held during the directory read as well, so threads asking for the same folder wait for
        // one listing instead of each making their own.
        std::lock_guard<std::mutex> hold(m_lock);
        auto kept = m_listings.find(path);
        if (kept != m_listings.end() && kept->second.Matches(st)) {
            auto entry = kept->second.names.find(key);
            return entry == kept->second.names.end() ? std::string() : entry->second;
        }
        // The stamp is from the stat made before the folder is read. A change during the reading
        // then shows as a newer time at the next call, and the folder is listed again.
        Listing listing{st.st_dev, st.st_ino, st.st_mtim, {}};
        if (DIR* dir = opendir(path.c_str())) {
            while (dirent* entry = readdir(dir))
                listing.names.emplace(Folded(entry->d_name), entry->d_name); // the first of equal names
            closedir(dir);
        }
        auto entry = listing.names.find(key);
        std::string found = entry == listing.names.end() ? std::string() : entry->second;
        // Whole seconds are compared, so a folder changed 2 seconds ago is still not kept and one
        // changed 3 seconds ago is.
        if (std::time(nullptr) - st.st_mtim.tv_sec > 2) {
            // A full table is emptied as a whole; the only cost is that folders are listed again
            // when next asked for.
            if (m_listings.size() >= kMaxListings)
                m_listings.clear();
            m_listings[path] = std::move(listing);
        }
        return found;
    }

private:
    static constexpr size_t kMaxListings = 256;
    struct Listing {
        dev_t device;
        ino_t inode;
        timespec changed;
        std::unordered_map<std::string, std::string> names; // folded as strcasecmp compares
        bool Matches(const struct stat& st) const
        {
            return device == st.st_dev && inode == st.st_ino && changed.tv_sec == st.st_mtim.tv_sec &&
                   changed.tv_nsec == st.st_mtim.tv_nsec;
        }
    };
    static std::string Folded(std::string text)
    {
        // Folds only ASCII letters and does not depend on the locale. Bytes of UTF-8 letters stay
        // as they are, so accented capitals do not match their small forms.
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + ('a' - 'A'));
        return text;
    }
    std::mutex m_lock;
    std::unordered_map<std::string, Listing> m_listings;
};

// The entry of the folder spelt like `name` but for case; empty when none.
std::string EntryIgnoringCase(const std::string& folder, const std::string& name)
{
    static FolderListings listings;
    return listings.Find(folder, name);
}

} // namespace

// Corrects the relative part one component at a time. With "skins/main.bmp" on disk under
// "/opt/app", asking for "Skins/Main.bmp" finds "skins" first, then "main.bmp" inside it. The
// folder's own spelling is not corrected, and a path is returned even when nothing matches.
std::string FindPathIgnoringCase(const std::string& folder, const std::string& relative)
{
    std::string path = WithTrailingSlash(ForwardSlashes(folder));
    const std::string rest = ForwardSlashes(relative);
    // A path there as written has every component there as written: one
    // look-up stands for one per component (the program's skin and settings
    // files are looked up this way hundreds of times a start).
    if (!rest.empty() && PathExists(path + rest))
        return path + rest;
    size_t at = 0;
    bool found = true;
    while (at <= rest.size()) {
        size_t end = rest.find('/', at);
        if (end == std::string::npos)
            end = rest.size();
        std::string name = rest.substr(at, end - at);
        // After the first component without a match the rest is appended as written, with no more
        // look-ups, since nothing can exist below a missing folder. The result can still name a
        // file about to be created.
        if (found && !name.empty() && !PathExists(path + name)) {
            const std::string spelt = EntryIgnoringCase(path, name);
            found = !spelt.empty();
            if (found)
                name = spelt;
        }
        path += name;
        if (end < rest.size())
            path += '/';
        // Steps over the slash. After the last component this goes past rest.size() and ends the
        // loop; an empty rest passes through once and adds nothing.
        at = end + 1;
    }
    return path;
}

LONGLONG SeekFile(HMMIO file, LONGLONG offset, int origin)
{
    // Origin is 1 for the start, 2 for the current position and 3 for the end. An unknown origin
    // answers 0 without moving, which looks the same as a seek to the start.
    int mmioOrigin = MmioOrigin(origin);
    if (mmioOrigin < 0)
        return 0;
    return mmioSeek64(file, offset, mmioOrigin);
}

// Measures by opening the file and seeking to its end. A file that cannot be opened gives 0, just
// like an empty one; GetFileSize64 tells the two apart with -1.
LONGLONG GetFileLength(const char* path)
{
    HMMIO file = OpenFile(path, MMIO_READ, false);
    if (!file)
        return 0;
    LONGLONG length = mmioSeek64(file, 0, SEEK_END);
    CloseFile(file);
    return length < 0 ? 0 : length;
}

LONGLONG GetFileSize64(const char* path)
{
    if (!path)
        return -1;
    struct stat st {};
    if (stat(ToNativePath(path).c_str(), &st) != 0)
        return -1;
    // A folder counts as size 0, so IsFileEmpty is true for it, while a missing path gives -1 and
    // is not empty.
    return S_ISDIR(st.st_mode) ? 0 : static_cast<LONGLONG>(st.st_size);
}

bool IsRegularFile(const char* path)
{
    struct stat st {};
    return path && stat(ToNativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFileEmpty(const char* path) { return GetFileSize64(path) == 0; }

// Answers count when all bytes came, otherwise the number mmioRead gave. Asking for 100 bytes with
// 40 left in the file returns 40, and shows the message if report is set.
LONG ReadFromFile(HMMIO file, void* buffer, LONG count, const char* fileName, bool report)
{
    if (count < 0 || (!buffer && count > 0))
        return -1;
    LONG got = mmioRead(file, buffer, count);
    if (got == count)
        return count;
    // While another failure is being reported this answers -1 in place of the short count, so
    // callers should compare the result with count and not rely on the exact number.
    if (g_reportInProgress.test_and_set())
        return -1;
    std::string text = FormatString(IDS_READ_ERROR, fileName ? fileName : "", static_cast<long>(count),
                                    static_cast<long>(got));
    if (report)
        ShowText(text);
    g_reportInProgress.clear();
    return got;
}

bool ReadChunkRecord(HMMIO file, const MMCKINFO& ck, void* record, LONG count, const char* fileName)
{
    const LONG n = ChunkReadLength(ck, count);
    // A failed seek skips the read. Success is measured against n, the length ChunkReadLength
    // allowed, and not against the count asked for.
    return SeekChunkData(file, ck) && ReadFromFile(file, record, n, fileName, true) == n;
}

LONG WriteToFile(HMMIO file, const void* buffer, LONG count, const char* fileName, bool report)
{
    if (count < 0 || (!buffer && count > 0))
        return -1;
    LONG put = mmioWrite(file, buffer, count);
    if (put == count)
        return count;
    // Unlike ReadFromFile, a short write without report gives -1 and not the number of bytes
    // written.
    if (!report || g_reportInProgress.test_and_set())
        return -1;
    ShowText(FormatString(IDS_WRITE_ERROR, fileName ? fileName : "", static_cast<long>(count), static_cast<long>(put)));
    g_reportInProgress.clear();
    return put;
}

// Changes the length through a second, plain descriptor, then reopens the mmio handle. The
// caller's old handle is closed in every case, and file is null afterwards if either open fails.
// Answers the new length, 0 when the file cannot be opened, or -1 for a later failure.
LONGLONG SetFileLength(HMMIO& file, LONGLONG newLength, const char* path)
{
    if (file) {
        CloseFile(file);
        file = nullptr;
    }
    CFile64 f;
    if (!f.Open(path, CFile64::modeReadWrite | CFile64::shareDenyNone)) {
        ShowText(FormatString(IDS_CANNOT_OPEN, path ? path : ""));
        return 0;
    }
    // The sign is tested before the cast, which would turn -1 into an enormous unsigned length.
    bool failed = newLength < 0 || !f.SetLength(static_cast<ULONGLONG>(newLength));
    f.Close();
    // Reopened even when the length could not be set, so that the caller gets a working handle
    // back along with the failure.
    file = OpenFile(path, MMIO_READWRITE, false);
    if (!file) {
        ShowMessage("Reopen fails");
        return -1;
    }
    SeekFile(file, 0, 1);
    // The end position is the proof that the change took effect, and it supplies the actual length
    // for the message. It also leaves the file positioned at its end.
    LONGLONG end = SeekFile(file, 0, 3);
    if (end == newLength && !failed)
        return newLength;
    ShowText(FormatString(IDS_CANNOT_SET_LENGTH, path, static_cast<long>(newLength), static_cast<long>(end)));
    return -1;
}

// Answers -1 for success and 0 for failure, so the result works as a truth value but must not be
// read as an error code.
int RenameFile(const char* oldPath, const char* newPath, bool report)
{
    if (!oldPath || !newPath)
        return 0;
    // Has to come before the test for an existing target: a file renamed to its own name would
    // otherwise be refused because of itself.
    if (ComparePaths(oldPath, "", newPath, "") == 0)
        return -1;
    std::string from = ToNativePath(oldPath), to = ToNativePath(newPath);
    struct stat st {};
    // lstat does not follow links, so a symbolic link whose target is gone still counts as an
    // existing name.
    if (lstat(to.c_str(), &st) == 0) {
        if (report)
            ShowText(FormatString(IDS_RENAME_TARGET_EXISTS, oldPath, newPath, newPath));
        return 0;
    }
    // Never replace a target that appeared after the check.
    int rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL)
        rc = rename(from.c_str(), to.c_str()); // file system without RENAME_NOREPLACE
    // errno belongs to whichever rename call ran last, so the plain rename can lead here too. The
    // original is removed only after the copy succeeded; if removing it fails, the whole rename is
    // reported as failed.
    if (rc != 0 && errno == EXDEV) {
        // Another volume: copy, then remove the original.
        rc = CopyFileEx(from.c_str(), to.c_str(), nullptr, nullptr, nullptr, COPY_FILE_FAIL_IF_EXISTS) &&
                     unlink(from.c_str()) == 0
                 ? 0
                 : -1;
    }
    if (rc != 0) {
        if (report)
            ShowText(FormatString(IDS_RENAME_FAILED, oldPath, newPath));
        return 0;
    }
    return -1;
}

bool RemoveFile(const char* path, bool report)
{
    // Calls mmioOpen directly, so only the message about deleting can appear and not the one about
    // opening.
    if (path && mmioOpen(path, nullptr, MMIO_DELETE))
        return true;
    if (report)
        ShowText(FormatString(IDS_CANNOT_DELETE, path ? path : ""));
    return false;
}

bool ReadFileTimes(const char* path, FileTimes* times)
{
    if (!path || !times)
        return false;
    int fd = open(ToNativePath(path).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The empty name with AT_EMPTY_PATH asks about the descriptor itself, so the times belong to
    // the file just opened even if its path is renamed meanwhile.
    struct statx sx {};
    bool ok = statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0;
    close(fd);
    if (!ok)
        return false;
    // File systems without a birth time give the last change instead.
    const statx_timestamp& born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    times->creationTime = ToFileTime(born.tv_sec, born.tv_nsec);
    times->lastAccessTime = ToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    times->lastWriteTime = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    return true;
}

uint64_t GetLastWriteTime(const char* path)
{
    struct stat st {};
    if (!path || ::stat(ToNativePath(path).c_str(), &st) != 0)
        return 0;
    const FILETIME t = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

BOOL CopyFileWithProgress(const char* source, const char* target, LPPROGRESS_ROUTINE progress, void* data, BOOL* cancel,
                          DWORD copyFlags)
{
    return CopyFileEx(source, target, progress, data, cancel, copyFlags);
}

CFile64::~CFile64() { Close(); }

bool CFile64::Open(const char* path, UINT flags)
{
    // An object can be opened again without closing it first; the earlier file is gone even if the
    // new open fails.
    Close();
    if (!path)
        return false;
    int oflags = O_CLOEXEC;
    switch (flags & 0x3) {
    case modeWrite: oflags |= O_WRONLY; break;
    case modeReadWrite: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
    }
    // modeNoTruncate has an effect only together with modeCreate, where it keeps the content of an
    // existing file. The 0666 below is narrowed by the process's umask.
    if (flags & modeCreate)
        oflags |= O_CREAT | ((flags & modeNoTruncate) ? 0 : O_TRUNC);
    m_fd = open(ToNativePath(path).c_str(), oflags, 0666);
    if (m_fd < 0)
        SetLastError(Win32ErrorFromErrno(errno));
    return m_fd >= 0;
}

void CFile64::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    // Resetting to -1 makes a repeated Close harmless, which the destructor depends on after an
    // explicit one.
    m_fd = -1;
}

// One read call and no loop, so fewer bytes than asked for can come back; 0 is the end of the file
// and -1 an error or a closed object.
LONG CFile64::Read(void* buffer, LONG count)
{
    if (m_fd < 0 || count < 0)
        return -1;
    ssize_t n = read(m_fd, buffer, static_cast<size_t>(count));
    return static_cast<LONG>(n);
}

LONG CFile64::Write(const void* buffer, LONG count)
{
    if (m_fd < 0 || count < 0)
        return -1;
    ssize_t n = write(m_fd, buffer, static_cast<size_t>(count));
    return static_cast<LONG>(n);
}

// A longer length fills the new part with zeros, and the file position stays where it was.
bool CFile64::SetLength(ULONGLONG length) { return m_fd >= 0 && ftruncate(m_fd, static_cast<off_t>(length)) == 0; }

LONGLONG CFile64::Seek64(LONGLONG offset, UINT from)
{
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // The test on from also guards the whence table below, which has entries for 0 to 2 only.
    if (m_fd < 0 || from > end)
        return -1;
    off_t pos = lseek(m_fd, static_cast<off_t>(offset), whence[from]);
    if (pos < 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return -1;
    }
    return pos;
}

// Moves the file position to the end, so a caller that goes on reading must seek back.
LONGLONG CFile64::GetLength64() { return Seek64(0, end); }

DWORD GetPathAttributes(const char* path)
{
    if (!path)
        return 0;
    std::string p(path);
    // Drops a closing separator but spares roots: "C:\" has 3 characters and stays, while
    // "C:\Music\" becomes "C:\Music".
    if (p.size() > 3 && IsPathSeparator(p.back()))
        p.pop_back();
    DWORD attrs = GetFileAttributes(p.c_str());
    // The invalid value has every bit set, so without this a missing path would pass as a
    // directory, read-only, compressed and encrypted all at once.
    return attrs == INVALID_FILE_ATTRIBUTES ? 0 : attrs;
}

// Answers the masked bit, not 1, so test it for non-zero; the three functions after it do the
// same.
DWORD IsDirectory(const char* path) { return GetPathAttributes(path) & FILE_ATTRIBUTE_DIRECTORY; }

DWORD IsFileReadOnly(const char* path) { return GetPathAttributes(path) & FILE_ATTRIBUTE_READONLY; }

DWORD IsFileCompressed(const char* path) { return GetPathAttributes(path) & FILE_ATTRIBUTE_COMPRESSED; }

DWORD IsFileEncrypted(const char* path) { return GetPathAttributes(path) & FILE_ATTRIBUTE_ENCRYPTED; }

int GetFileAttributesChecked(const char* path, DWORD* attributes)
{
    DWORD attrs = GetFileAttributes(path);
    if (attrs == INVALID_FILE_ATTRIBUTES) {
        if (attributes)
            *attributes = 0;
        return -1;
    }
    if (attributes)
        *attributes = attrs;
    return 0;
}

int SetFileAttributesChecked(const char* path, DWORD attributes)
{
    return SetFileAttributes(path, attributes) ? 0 : -1;
}

bool IsOnSystemDrive(const char* path)
{
    if (!path || !*path)
        return false;
    if (IsDriveLetterPath(path))
        return std::toupper(static_cast<unsigned char>(path[0])) == GetSystemDriveLetter();
    // A plain path is on the system drive when it lies on the root file
    // system; a path not created yet answers for its nearest folder.
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(ToNativePath(path), ec);
    struct stat root {
    }, st{};
    if (ec || stat("/", &root) != 0)
        return false;
    // Climbs until a folder exists: for "/home/new/a.wav" with "new" missing, "/home" answers. The
    // test for the root ends the loop if nothing can be reached.
    while (stat(p.c_str(), &st) != 0) {
        if (p == p.root_path() || !p.has_parent_path())
            return false;
        p = p.parent_path();
    }
    return st.st_dev == root.st_dev;
}

bool IsDirectoryEmpty(const char* folder)
{
    if (!folder)
        return false;
    DIR* dir = opendir(ToNativePath(folder).c_str());
    // A folder that cannot be opened counts as empty, so true does not prove that it exists.
    if (!dir)
        return true;
    bool empty = true;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    closedir(dir);
    return empty;
}

// Makes only the last folder of the path; its parents must exist. The buffer is changed in place
// by the added backslash and must hold MAX_PATH characters. Answers 1 when the folder is there
// afterwards.
int CreateFileDirectory(char* pathBuffer)
{
    if (!pathBuffer || !*pathBuffer)
        return 0;
    AppendBackslashBuf(pathBuffer, MAX_PATH);
    std::string native = ToNativePath(pathBuffer);
    struct stat st {};
    if (stat(native.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 1 : 0;
    // EEXIST means something took the name since the first stat, so a second one decides whether
    // it is a folder.
    if (mkdir(native.c_str(), 0777) == 0 || errno == EEXIST)
        return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
    SetLastError(Win32ErrorFromErrno(errno));
    return 0;
}

int CreateFolderOfPath(const char* path, char* buffer)
{
    if (!buffer)
        return 0;
    std::string folder = GetDirectoryString(path);
    // Two places stay free, for the backslash CreateFileDirectory adds and for the terminator. A
    // longer folder name is cut.
    size_t n = std::min(folder.size(), static_cast<size_t>(MAX_PATH - 2));
    std::memmove(buffer, folder.data(), n);
    buffer[n] = '\0';
    return CreateFileDirectory(buffer);
}

int EnsureDirectoryExists(const char* path, char* buffer)
{
    // The buffer is input as well as output: a folder already in it that exists wins and path is
    // ignored; otherwise it is overwritten with the folder of path.
    if (buffer && IsDirectory(buffer))
        return 1;
    return CreateFolderOfPath(path, buffer);
}

void DeleteDirectoryTree(const char* folder)
{
    if (!folder || !*folder)
        return;
    std::string native = ToNativePath(folder);
    if (DIR* dir = opendir(native.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string child = native + "/" + e->d_name;
            struct stat st {};
            // lstat shows a link as a link, so a symbolic link to a folder is unlinked below and
            // the folder it points to is not entered.
            if (lstat(child.c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                // Keeps "." and ".." out of the recursion, which would otherwise re-enter this
                // folder and climb into its parent.
                if (e->d_name[0] != '.')
                    DeleteDirectoryTree(child.c_str());
            } else {
                unlink(child.c_str());
            }
        }
        closedir(dir);
    }
    // Must come last, since rmdir removes only an empty folder.
    rmdir(native.c_str());
}

bool ConfirmOverwriteFile(const char* path)
{
    if (!path)
        return false;
    if (IsCdromPath(path)) {
        ShowText(FormatString(IDS_CDROM_NOT_WRITABLE, path));
        return true;
    }
    if (FileExists(path)) {
        std::string text = FormatString(IDS_OVERWRITE_QUESTION, path);
        // 1 is the go-ahead, as in CheckDiskSpace, so true tells the caller to hold back and false
        // that it may write.
        return AskTwoButtons(text.c_str(), IDS_OVERWRITE, IDS_CANCEL, MB_ICONEXCLAMATION) != 1;
    }
    return false;
}

bool IsValidDriveRoot(const char* text)
{
    if (!IsDriveLetterPath(text))
        return false;
    size_t len = std::strlen(text);
    // Lets through "C:" and "C:\" but neither "C:x" nor "C:\x".
    if (len > 3 || (len == 3 && !IsPathSeparator(text[2])))
        return false;
    switch (GetDriveType(std::string{text[0], ':', '\\'}.c_str())) {
    case DRIVE_REMOVABLE:
    case DRIVE_FIXED:
    case DRIVE_REMOTE:
    case DRIVE_CDROM:
    case DRIVE_RAMDISK: return true;
    default: return false;
    }
}

bool IsCdromDriveIndex(int driveIndex)
{
    if (driveIndex < 0 || driveIndex >= 26)
        return false;
    // Counts from 0, so 2 is "C:\"; GetDriveFreeBytesByIndex counts from 1 and takes 3 for the
    // same drive.
    char root[4] = {static_cast<char>('A' + driveIndex), ':', '\\', '\0'};
    return GetDriveType(root) == DRIVE_CDROM;
}

bool IsRemovableDrive(const char* path)
{
    if (!path || !*path)
        return false;
    return GetDriveType(VolumeQueryPath(path).c_str()) == DRIVE_REMOVABLE;
}

bool MakeNetworkFileWritable(const char* path)
{
    if (!path || !*path || GetDriveType(VolumeQueryPath(path).c_str()) != DRIVE_REMOTE || !FileExists(path))
        return false;
    DWORD attrs = 0;
    if (GetFileAttributesChecked(path, &attrs) != 0)
        return false;
    return SetFileAttributesChecked(path, attrs & ~FILE_ATTRIBUTE_READONLY) != 0;
}

// Space available to the calling user, which can be less than what GetDriveFreeBytes reports for
// the whole volume. Failure gives 0 here but -1 there.
ULONGLONG GetDiskFreeBytes(const char* path)
{
    if (!path || !*path)
        return 0;
    ULARGE_INTEGER freeToCaller{};
    if (!GetDiskFreeSpaceEx(VolumeQueryPath(path).c_str(), &freeToCaller, nullptr, nullptr))
        return 0;
    return freeToCaller.QuadPart;
}

LONGLONG GetDriveFreeBytes(const char* path)
{
    if (!path || !*path)
        return -1;
    ULARGE_INTEGER totalFree{};
    if (!GetDiskFreeSpaceEx(VolumeQueryPath(path).c_str(), nullptr, nullptr, &totalFree))
        return -1;
    return static_cast<LONGLONG>(totalFree.QuadPart);
}

LONGLONG GetDriveFreeBytesByIndex(int driveNumber)
{
    if (driveNumber < 1 || driveNumber > 26)
        return -1;
    char root[4] = {static_cast<char>('A' + driveNumber - 1), ':', '\\', '\0'};
    return GetDriveFreeBytes(root);
}

void SetMaxFileSizeInMegaByte(LONG megabytes) { g_maxFileSizeInMegaByte = megabytes; }

LONG GetMaxFileSizeInMegaByte() { return g_maxFileSizeInMegaByte.load(); }

ULONGLONG GetMaxFileSizeForVolume(const char* path)
{
    constexpr ULONGLONG kFat32 = 4278190080ull;
    constexpr ULONGLONG kFat = 2139095040ull;
    constexpr ULONGLONG kLarge = 1ull << 40;
    if (!path)
        return 0;
    // A set limit overrides the file system: 700 gives 734003200 bytes. Widening before the
    // multiplication keeps large values from overflowing a 32-bit LONG.
    if (LONG mb = GetMaxFileSizeInMegaByte(); mb > 0)
        return static_cast<ULONGLONG>(mb) * 1048576ull;
    std::string name = GetVolumeFileSystemName(*path ? VolumeQueryPath(path).c_str() : ".");
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Has to precede the test for "FAT", which "FAT32" also contains. EXFAT is kept out of that
    // test by name and gets the large limit from the list.
    if (name.find("FAT32") != std::string::npos)
        return kFat32;
    if (name.find("FAT") != std::string::npos && name != "EXFAT")
        return kFat;
    if (name.find("NTFS") != std::string::npos)
        return kLarge;
    // The native file systems hold files far beyond 2 GB, like NTFS.
    static const char* const largeFileSystems[] = {"EXT2", "EXT3", "EXT4",  "XFS",   "BTRFS",   "ZFS",
                                                   "F2FS", "JFS",  "EXFAT", "TMPFS", "OVERLAY", "NFS",
                                                   "NFS4", "CIFS", "SMB3",  "9P",    "VIRTIOFS"};
    for (const char* fs : largeFileSystems)
        if (name == fs)
            return kLarge;
    // An unknown file system gets the smallest limit.
    return kFat;
}

bool CheckDiskSpace(const char* path, ULONGLONG neededBytes)
{
    if (!path || !*path)
        return false;
    // Asks again after each go-ahead, so the user can free space while the question is open; only
    // enough space or a refusal ends the loop. A failed query counts as 0 bytes free and leads to
    // the question too.
    for (;;) {
        ULONGLONG freeBytes = GetDiskFreeBytes(path);
        if (freeBytes >= neededBytes)
            return true;
        char freeText[256] = "", neededText[256] = "";
        FormatByteSize(static_cast<int64_t>(freeBytes), sizeof freeText, freeText, 100.0f, 1);
        FormatByteSize(static_cast<int64_t>(neededBytes), sizeof neededText, neededText, 100.0f, 1);
        std::string text = FormatString(IDS_DISK_SPACE_SHORT, path[0], freeText, neededText);
        if (AskTwoButtons(text.c_str(), IDS_CONTINUE, IDS_CANCEL, MB_ICONEXCLAMATION) != 1)
            return false;
    }
}
