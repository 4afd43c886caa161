/*
 * Answers Windows-style questions about paths, drives, volumes and attributes from Linux system
 * calls, and copies files. ToNativePath swaps a drive letter for its root in the process-wide
 * drive map. Volume questions mostly reduce a path to its nearest existing canonical folder, then
 * consult declared drives before the mount table. That table is cached, and CMountTableWatch tells
 * when it must be read again. The drive map and the cache each have their own mutex. BOOL and
 * attribute functions leave the reason for a failure in the last error, while string functions
 * return an empty string.
 */
#include "platform/mmio/FileSystem.h"

#include "platform/win32/Errors.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

struct Drive {
    // Held without a trailing slash unless it is "/" itself. The prefix tests look for a slash
    // right after the root, so "/mnt/stick/" would not match "/mnt/stick/a".
    std::string root;
    UINT type = DRIVE_UNKNOWN;
    std::string label; // declared; empty: the volume's own
};

// Ignores case. An unknown or empty name gives DRIVE_UNKNOWN, which leaves the type to be found
// from the mount instead of rejecting the drive.
UINT ParseDriveTypeName(const std::string& name)
{
    static const std::pair<const char*, UINT> names[] = {
        {"fixed", DRIVE_FIXED},   {"removable", DRIVE_REMOVABLE}, {"cdrom", DRIVE_CDROM},
        {"optical", DRIVE_CDROM}, {"remote", DRIVE_REMOTE},       {"ramdisk", DRIVE_RAMDISK},
    };
    for (const auto& [n, t] : names)
        if (strcasecmp(n, name.c_str()) == 0)
            return t;
    return DRIVE_UNKNOWN;
}

// Stops at one character so that "/" survives: "/mnt/stick//" becomes "/mnt/stick", and "//"
// becomes "/".
std::string StripTrailingSlashes(std::string root)
{
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

// The letter-to-root table behind the drive functions. Letters are stored in upper case and looked
// up the same way, so "d:" and "D:" are one drive.
class DriveMap {
public:
    DriveMap()
    {
        // Entered before the environment list is parsed, so a "C=..." item there replaces this
        // default.
        m_drives['C'] = Drive{"/", DRIVE_UNKNOWN, {}};
        if (const char* driveList = std::getenv("TEV4_DRIVES"))
            Parse(driveList);
    }

    void Reset()
    {
        std::lock_guard lock(m_mutex);
        m_drives.clear();
        m_drives['C'] = Drive{"/", DRIVE_UNKNOWN, {}};
    }

    // Replaces the whole entry, label included, so a label has to be given after the root. A null
    // root removes the letter, even 'C'.
    void Set(char letter, const char* root, UINT type)
    {
        std::lock_guard lock(m_mutex);
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        if (!root)
            m_drives.erase(letter);
        else
            m_drives[letter] = Drive{StripTrailingSlashes(root), type, {}};
    }

    void SetLabel(char letter, const char* label)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_drives.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
        // A label for an undeclared letter is dropped; it does not create a drive.
        if (it != m_drives.end())
            it->second.label = label ? label : "";
    }

    bool Get(char letter, Drive& out)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_drives.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
        if (it == m_drives.end())
            return false;
        out = it->second;
        return true;
    }

    // The declared type of the longest declared root holding `path`.
    UINT DeclaredTypeOf(const std::string& path)
    {
        const Drive* d = DeclaredDriveOf(path, [](const Drive& drive) { return drive.type != DRIVE_UNKNOWN; });
        return d ? d->type : DRIVE_UNKNOWN;
    }

    // The declared label of the longest labelled root holding `path`.
    std::string DeclaredLabelOf(const std::string& path)
    {
        const Drive* d = DeclaredDriveOf(path, [](const Drive& drive) { return !drive.label.empty(); });
        return d ? d->label : std::string();
    }

    // Adds to the map or replaces letters in it, without clearing it first. For
    // "D=/media/cdrom:cdrom:DISC", D gets root "/media/cdrom", type DRIVE_CDROM and label "DISC".
    // A malformed item is skipped and the rest still count. A root cannot contain ':' or ';',
    // because both are separators.
    void Parse(const std::string& driveList)
    {
        std::lock_guard lock(m_mutex);
        std::stringstream ss(driveList);
        std::string item;
        while (std::getline(ss, item, ';')) {
            if (item.size() < 3 || item[1] != '=' || !std::isalpha(static_cast<unsigned char>(item[0])))
                continue;
            // root[:type[:label]]
            std::string root = item.substr(2), label;
            UINT type = DRIVE_UNKNOWN;
            auto colon = root.find(':');
            if (colon != std::string::npos) {
                std::string rest = root.substr(colon + 1);
                root.erase(colon);
                const auto labelColon = rest.find(':');
                if (labelColon != std::string::npos) {
                    // Everything after the second colon is the label, so a label may itself
                    // contain colons.
                    label = rest.substr(labelColon + 1);
                    rest.erase(labelColon);
                }
                type = ParseDriveTypeName(rest);
            }
            if (!root.empty())
                m_drives[static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])))] = Drive{
                    StripTrailingSlashes(root), type, label};
        }
    }

private:
    // Picks the longest root that holds the path among drives passing the filter. Filtering comes
    // first, so a drive without the wanted fact does not hide a shorter root that has it. When two
    // roots are the same, the later letter wins.
    template <class Wanted>
    const Drive* DeclaredDriveOf(const std::string& path, Wanted wanted)
    {
        std::lock_guard lock(m_mutex);
        const Drive* best = nullptr;
        for (const auto& [letter, d] : m_drives) {
            if (!wanted(d) || (best && d.root.size() < best->root.size()))
                continue;
            // The character after the prefix must be a slash, or root "/mnt/a" would claim
            // "/mnt/ab". "/" is tested separately because it already ends in that slash.
            const bool inside = path == d.root || d.root == "/" ||
                                (path.compare(0, d.root.size(), d.root) == 0 && path.size() > d.root.size() &&
                                 path[d.root.size()] == '/');
            if (inside)
                best = &d;
        }
        return best;
    }

    std::mutex m_mutex;
    std::map<char, Drive> m_drives;
};

// Built on first use, which is when the environment list is read; later changes to the environment
// have no effect on it.
DriveMap& Drives()
{
    static DriveMap map;
    return map;
}

bool HasDriveLetter(const char* path)
{
    return path && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

struct Mount {
    std::string mountPoint;
    std::string fsType;
    std::string source;
    UINT driveType = DRIVE_UNKNOWN;
};

// Declared early because ParseMountTable stores the type with each mount, sparing later queries
// the look into /sys.
UINT DriveTypeOfMount(const Mount& m);

// mountinfo escapes blanks and a few other bytes as \ooo.
std::string UnescapeMountField(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape needs three more characters: "\040" is read as octal 40, which is 32, a blank.
        // A backslash without a digit after it is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// udev writes unsafe characters of a label as "\\xNN".
std::string UnescapeUdevName(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must be hexadecimal: "\x20" gives byte 32, a blank. Incomplete sequences are
        // copied unchanged.
        if (s.compare(i, 2, "\\x") == 0 && i + 3 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
            out += static_cast<char>(std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The nearest existing ancestor of `path`, made absolute and canonical.
std::string CanonicalExisting(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec)
        return {};
    // Climbs one folder at a time: if "/mnt/stick/new/a.txt" and "/mnt/stick/new" are both
    // missing, "/mnt/stick" is returned. The test against the root path ends the climb, since the
    // parent of "/" is "/" again.
    while (!p.empty()) {
        auto c = std::filesystem::canonical(p, ec);
        if (!ec)
            return c.string();
        if (p == p.root_path())
            break;
        p = p.parent_path();
    }
    return {};
}

// The nearest existing folder of a path in the program's spelling; empty
// for a letter that names no drive.
std::string ResolveExisting(const char* path)
{
    Drive d;
    // ToNativePath leaves an unmapped "Q:\x" as "Q:/x", a relative path. Without this test the
    // climb would end in the current folder and describe the wrong volume.
    if (HasDriveLetter(path) && !Drives().Get(path[0], d))
        return {};
    return CanonicalExisting(ToNativePath(path));
}

std::vector<Mount> ParseMountTable()
{
    std::vector<Mount> mounts;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::vector<std::string> fields;
        std::string f;
        while (ls >> f)
            fields.push_back(f);
        // A varying number of optional fields precedes the lone "-", so the type and source are
        // found by counting from it, while the mount point has a fixed place. Splitting at blanks
        // works because blanks inside names are still escaped here.
        auto dash = std::find(fields.begin(), fields.end(), "-");
        // At least three fields from the dash on guarantee that the type and source exist before
        // they are read.
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 3)
            continue;
        mounts.push_back(Mount{UnescapeMountField(fields[4]), *(dash + 1), UnescapeMountField(*(dash + 2))});
        mounts.back().driveType = DriveTypeOfMount(mounts.back());
    }
    return mounts;
}

// The mount table as last read (with each mount's drive type), read again
// when the watch tells a change (another mount namespace counts as one).
using MountTable = std::shared_ptr<const std::vector<Mount>>;

// Callers share ownership of an unchanging table, so they can go through it after the lock is
// released even if another thread replaces the cached one meanwhile.
MountTable ReadMountTable()
{
    struct Cache {
        std::mutex lock;
        std::unique_ptr<CMountTableWatch> watch;
        MountTable mounts;
    };
    static Cache cache;
    std::lock_guard<std::mutex> guard(cache.lock);
    if (!cache.watch || cache.watch->Changed()) {
        // Watched from before the read, so that a change while reading
        // is told at the next question.
        cache.watch = std::make_unique<CMountTableWatch>();
        cache.mounts = std::make_shared<const std::vector<Mount>>(ParseMountTable());
        if (!cache.watch->IsOpen()) {
            // Without a working watch a change would go unnoticed, so nothing stays cached: the
            // table is handed out once and the next call reads it afresh.
            cache.watch.reset();
            return std::move(cache.mounts);
        }
    }
    return cache.mounts;
}

// The longest mount point holding the path wins: "/media/card/x" matches both "/" and
// "/media/card" and gets the latter. The path must be canonical, because a symbolic link could
// lead to another mount. When nothing matches, out is left untouched.
bool FindMount(const std::string& canonicalPath, Mount& out)
{
    size_t best = 0;
    bool found = false;
    const MountTable table = ReadMountTable();
    for (const Mount& m : *table) {
        const std::string& mp = m.mountPoint;
        bool inside = mp == "/" || canonicalPath == mp ||
                      (canonicalPath.compare(0, mp.size(), mp) == 0 && canonicalPath.size() > mp.size() &&
                       canonicalPath[mp.size()] == '/');
        // Later lines win on equal length: they are mounted over earlier ones.
        if (inside && mp.size() >= best) {
            best = mp.size();
            out = m;
            found = true;
        }
    }
    return found;
}

bool IsRemovableBlockDevice(const std::string& source)
{
    if (source.rfind("/dev/", 0) != 0)
        return false;
    std::string name = std::filesystem::path(source).filename().string();
    // A partition has no removable file of its own. Its entry in /sys/class/block is a link into
    // the disk's folder, so ".." reaches the disk: for sdb1 the second name reads the flag of sdb.
    for (const std::string& file :
         {"/sys/class/block/" + name + "/removable", "/sys/class/block/" + name + "/../removable"}) {
        std::ifstream in(file);
        int value = 0;
        if (in >> value)
            return value == 1;
    }
    return false;
}

UINT DriveTypeOfMount(const Mount& m)
{
    static const char* const remote[] = {"nfs",  "nfs4",      "cifs",       "smb3",  "smbfs", "9p",        "afs",
                                         "ceph", "glusterfs", "fuse.sshfs", "sshfs", "davfs", "fuse.davfs"};
    static const char* const ram[] = {"tmpfs", "ramfs"};
    // Optical media are tested first, since a disc drive may also be flagged removable and would
    // otherwise be reported as DRIVE_REMOVABLE.
    if (m.fsType == "iso9660" || m.fsType == "udf" || m.source.rfind("/dev/sr", 0) == 0)
        return DRIVE_CDROM;
    for (const char* r : remote)
        if (m.fsType == r)
            return DRIVE_REMOTE;
    for (const char* r : ram)
        if (m.fsType == r)
            return DRIVE_RAMDISK;
    // DRIVE_FIXED is the fallback, so file systems without a block device that are in neither list
    // also count as fixed.
    return IsRemovableBlockDevice(m.source) ? DRIVE_REMOVABLE : DRIVE_FIXED;
}

} // namespace

// Copies the entries out of the shared table, so the caller's list does not follow later mounts.
std::vector<MountEntry> ListMounts()
{
    std::vector<MountEntry> entries;
    const MountTable table = ReadMountTable();
    for (const Mount& m : *table)
        entries.push_back(MountEntry{m.mountPoint, m.fsType, m.source, m.driveType});
    return entries;
}

CMountTableWatch::CMountTableWatch() { Open(); }

void CMountTableWatch::Open()
{
    if (m_fd >= 0)
        close(m_fd);
    struct stat space {};
    // Device and inode together identify the mount namespace. If it cannot be read, both are
    // stored as zero and Changed compares against that.
    const bool known = stat("/proc/self/ns/mnt", &space) == 0;
    m_spaceDevice = known ? space.st_dev : 0;
    m_space = known ? space.st_ino : 0;
    // An open table keeps showing the namespace it was opened in.
    m_fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
}

CMountTableWatch::~CMountTableWatch()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool CMountTableWatch::Changed()
{
    struct stat space {};
    // Checked before polling, because the open file still belongs to the old namespace and would
    // not report changes in the new one.
    if (stat("/proc/self/ns/mnt", &space) == 0 && (space.st_ino != m_space || space.st_dev != m_spaceDevice)) {
        Open();
        return true;
    }
    // The kernel flags a changed table once per open file as an error or
    // priority event; reading the table is not needed to clear it.
    pollfd watched{m_fd, POLLPRI, 0};
    // The zero timeout makes this a question without waiting. POLLERR is reported although it was
    // not requested, so both bits are tested.
    return m_fd >= 0 && poll(&watched, 1, 0) > 0 && (watched.revents & (POLLERR | POLLPRI)) != 0;
}

// With D at "/media/cdrom", "D:\a\b" becomes "/media/cdrom/a/b". The path need not exist and links
// are not followed. Null gives an empty string.
std::string ToNativePath(const char* path)
{
    if (!path)
        return {};
    std::string out;
    const char* rest = path;
    if (!HasDriveLetter(path)) {
        // Most paths are native already: copied whole, separators turned.
        out = path;
        std::replace(out.begin(), out.end(), '\\', '/');
        return out;
    }
    Drive d;
    if (Drives().Get(path[0], d)) {
        // A root of "/" is left out because the rest brings its own slash; "C:\x" would otherwise
        // become "//x".
        out = d.root == "/" ? std::string() : d.root;
        rest = path + 2;
        // "D:x" is taken from the drive's root, as there is no current folder per drive, and a
        // bare "C:" becomes "/".
        if (*rest != '\\' && *rest != '/')
            out += '/';
    }
    for (const char* p = rest; *p; ++p)
        out += *p == '\\' ? '/' : *p;
    if (out.empty() && rest != path)
        out.push_back('/');
    return out;
}

void SetDriveMap(const char* driveList)
{
    // Resetting first drops drives from the environment or earlier calls. Null therefore leaves
    // just C at "/".
    Drives().Reset();
    if (driveList)
        Drives().Parse(driveList);
}

void SetDriveRoot(char letter, const char* root, UINT type) { Drives().Set(letter, root, type); }

void SetDriveLabel(char letter, const char* label) { Drives().SetLabel(letter, label); }

std::string GetDriveRoot(char letter)
{
    Drive d;
    return Drives().Get(letter, d) ? d.root : std::string();
}

char GetSystemDriveLetter() { return 'C'; }

// Compares spellings without resolving links or asking the disk. With C at "/" and D at
// "/media/cdrom", "/media/cdrom/a" matches lengths 1 and 12, so D wins. Equal roots go to the
// earlier letter, and a path under no root gets 'C'.
char GetDriveLetterOfPath(const char* path)
{
    const std::string native = ToNativePath(path ? path : "");
    char best = GetSystemDriveLetter();
    size_t bestLength = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = GetDriveRoot(letter);
        // "/media/card" holds "/media/card/x", not "/media/cardigan".
        const bool holds = !root.empty() && native.compare(0, root.size(), root) == 0 &&
                           (native.size() == root.size() || root.back() == '/' || native[root.size()] == '/');
        if (holds && root.size() > bestLength) {
            best = letter;
            bestLength = root.size();
        }
    }
    return best;
}

UINT GetDriveType(const char* rootOrPath)
{
    if (!rootOrPath || !*rootOrPath)
        return DRIVE_NO_ROOT_DIR;
    if (HasDriveLetter(rootOrPath)) {
        Drive d;
        if (!Drives().Get(rootOrPath[0], d))
            return DRIVE_NO_ROOT_DIR;
        // A declared type is returned without looking at the disk, so it holds even while the root
        // folder is absent.
        if (d.type != DRIVE_UNKNOWN)
            return d.type;
    }
    // A file that does not exist yet is on the drive of its nearest folder.
    std::string canonical = CanonicalExisting(ToNativePath(rootOrPath));
    if (canonical.empty())
        return DRIVE_NO_ROOT_DIR;
    // Declarations come before mounts, so a plain folder declared as cdrom is reported as such
    // whatever file system it lies on.
    if (UINT declared = Drives().DeclaredTypeOf(canonical); declared != DRIVE_UNKNOWN)
        return declared;
    Mount m;
    if (!FindMount(canonical, m))
        return DRIVE_UNKNOWN;
    return m.driveType;
}

BOOL GetDiskFreeSpaceEx(const char* path, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* totalBytes,
                        ULARGE_INTEGER* totalFree)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Drive drive;
    // Tested up front, because an unmapped letter would otherwise be asked as a relative path.
    if (HasDriveLetter(path) && !Drives().Get(path[0], drive)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // An existing path is asked as it stands; one not there yet by its
    // nearest existing folder.
    struct statvfs vfs {};
    if (statvfs(ToNativePath(path).c_str(), &vfs) != 0) {
        const std::string native = ResolveExisting(path);
        if (native.empty() || statvfs(native.c_str(), &vfs) != 0) {
            SetLastError(native.empty() ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
            return FALSE;
        }
    }
    // f_bavail leaves out blocks reserved for privileged users, whereas f_bfree below includes
    // them. Counts are in units of f_frsize: 1000 blocks of 4096 give 4096000 bytes. The cast
    // comes first so that the product is computed in 64 bits.
    if (freeToCaller)
        freeToCaller->QuadPart = static_cast<ULONGLONG>(vfs.f_bavail) * vfs.f_frsize;
    if (totalBytes)
        totalBytes->QuadPart = static_cast<ULONGLONG>(vfs.f_blocks) * vfs.f_frsize;
    if (totalFree)
        totalFree->QuadPart = static_cast<ULONGLONG>(vfs.f_bfree) * vfs.f_frsize;
    return TRUE;
}

std::string GetVolumeFileSystemName(const char* path)
{
    if (!path)
        return {};
    std::string canonical = ResolveExisting(path);
    Mount m;
    if (canonical.empty() || !FindMount(canonical, m))
        return {};
    std::string type = m.fsType;
    // Drops the prefix so that "fuse.sshfs" ends as "SSHFS". "fuseblk" has no dot and becomes
    // "FUSEBLK".
    if (type.rfind("fuse.", 0) == 0)
        type.erase(0, 5);
    if (type == "vfat")
        return "FAT32";
    if (type == "msdos" || type == "fat")
        return "FAT";
    if (type == "ntfs" || type == "ntfs3" || type == "ntfs-3g")
        return "NTFS";
    if (type == "exfat")
        return "exFAT";
    for (char& c : type)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return type;
}

std::string GetVolumeRoot(const char* path)
{
    if (!path)
        return {};
    Drive d;
    // A mapped letter gives its declared root without checking that it exists. An unmapped one
    // falls through and ends as an empty string, since ResolveExisting refuses it.
    if (HasDriveLetter(path) && Drives().Get(path[0], d))
        return d.root;
    std::string canonical = ResolveExisting(path);
    Mount m;
    if (canonical.empty() || !FindMount(canonical, m))
        return {};
    return m.mountPoint;
}

std::string GetVolumeLabel(const char* path)
{
    std::string canonical = path ? ResolveExisting(path) : std::string();
    if (canonical.empty())
        return {};
    if (std::string declared = Drives().DeclaredLabelOf(canonical); !declared.empty())
        return declared;
    Mount m;
    // Sources outside /dev, such as network shares and tmpfs, have no entry among the disk labels,
    // so the search is skipped.
    if (!FindMount(canonical, m) || m.source.rfind("/dev/", 0) != 0)
        return {};
    std::error_code error;
    const auto device = std::filesystem::canonical(m.source, error);
    // The entries are links named after labels, so both sides are resolved before comparing. The
    // error test matters: a failed resolution gives an empty path, which would equal a device that
    // failed to resolve too.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/disk/by-label", error))
        if (std::filesystem::canonical(entry.path(), error) == device && !error)
            return UnescapeUdevName(entry.path().filename().string());
    return {};
}

DWORD GetFileAttributes(const char* path)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string native = ToNativePath(path);
    struct statx sx {};
    // Flags of zero follow symbolic links, so the attributes are those of the target, while the
    // hidden test below uses the name as given.
    if (statx(AT_FDCWD, native.c_str(), 0, STATX_TYPE | STATX_MODE, &sx) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attrs = 0;
    if (S_ISDIR(sx.stx_mode))
        attrs |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(sx.stx_mode & S_IWUSR))
        attrs |= FILE_ATTRIBUTE_READONLY;
    // The slash must go first, as the file name of "/home/.cache/" would be empty. "." and ".."
    // are not counted as hidden.
    std::string name = std::filesystem::path(StripTrailingSlashes(native)).filename().string();
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attrs |= FILE_ATTRIBUTE_HIDDEN;
    // The mask tells whether the file system reports this attribute at all; a clear bit means
    // something only when the mask bit is set.
    if ((sx.stx_attributes_mask & STATX_ATTR_COMPRESSED) && (sx.stx_attributes & STATX_ATTR_COMPRESSED))
        attrs |= FILE_ATTRIBUTE_COMPRESSED;
    if ((sx.stx_attributes_mask & STATX_ATTR_ENCRYPTED) && (sx.stx_attributes & STATX_ATTR_ENCRYPTED))
        attrs |= FILE_ATTRIBUTE_ENCRYPTED;
    return attrs ? attrs : FILE_ATTRIBUTE_NORMAL;
}

// Setting read-only removes write permission for owner, group and others, but clearing it gives
// back the owner's alone: 0664 becomes 0444, then 0644.
BOOL SetFileAttributes(const char* path, DWORD attributes)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string native = ToNativePath(path);
    struct stat st {};
    if (stat(native.c_str(), &st) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    // An unchanged mode skips chmod, which could fail for a caller who does not own the file
    // although nothing had to change.
    if (mode != (st.st_mode & 07777) && chmod(native.c_str(), mode) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

// The source is opened and checked before the target, so a missing source does not truncate an
// existing target. Once the target is open, an error or a stop deletes it, including a file that
// was there before.
BOOL CopyFileEx(const char* source, const char* target, LPPROGRESS_ROUTINE progress, void* data, BOOL* cancel,
                DWORD copyFlags)
{
    if (!source || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string from = ToNativePath(source), to = ToNativePath(target);
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    struct stat st {};
    // Opening a folder for reading succeeds on Linux, so it is refused here. The record starts
    // zeroed, so a failed fstat does not look like a folder and reports errno instead. The last
    // error is set before close, which may change errno.
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        SetLastError(S_ISDIR(st.st_mode) ? ERROR_ACCESS_DENIED : Win32ErrorFromErrno(errno));
        close(in);
        return FALSE;
    }
    int oflags = O_WRONLY | O_CREAT | O_CLOEXEC | ((copyFlags & COPY_FILE_FAIL_IF_EXISTS) ? O_EXCL : O_TRUNC);
    int out = open(to.c_str(), oflags, st.st_mode & 0777);
    if (out < 0) {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : Win32ErrorFromErrno(errno));
        close(in);
        return FALSE;
    }

    constexpr size_t kBlock = 4u << 20;
    LARGE_INTEGER total{}, done{};
    total.QuadPart = st.st_size;
    DWORD error = ERROR_SUCCESS;
    bool quiet = !progress;
    // Returns whether to go on. PROGRESS_QUIET ends the calls but not the copy; cancel, stop and
    // unknown answers end the copy.
    auto report = [&](DWORD reason) {
        if (quiet)
            return true;
        DWORD answer = progress(total, done, total, done, 1, reason, nullptr, nullptr, data);
        if (answer == PROGRESS_QUIET)
            quiet = true;
        return answer == PROGRESS_CONTINUE || answer == PROGRESS_QUIET;
    };
    if (!report(CALLBACK_STREAM_SWITCH))
        error = ERROR_REQUEST_ABORTED;
    std::vector<char> buffer;
    while (error == ERROR_SUCCESS) {
        if (cancel && *cancel) {
            error = ERROR_REQUEST_ABORTED;
            break;
        }
        // Null offsets make the kernel advance both file positions, so the read and write fallback
        // resumes exactly where the last block ended. The fallback covers file pairs or kernels
        // that do not support the direct copy.
        ssize_t n = copy_file_range(in, nullptr, out, nullptr, kBlock, 0);
        if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            if (buffer.empty())
                buffer.resize(kBlock);
            n = read(in, buffer.data(), buffer.size());
            // write may take less than it was given, so the rest is offered again. A failure sets
            // n to -1 and so reaches the common error branch below.
            for (ssize_t w = 0; n > 0 && w < n;) {
                ssize_t m = write(out, buffer.data() + w, static_cast<size_t>(n - w));
                if (m <= 0) {
                    n = -1;
                    break;
                }
                w += m;
            }
        }
        if (n < 0) {
            error = errno == ENOSPC ? ERROR_DISK_FULL : Win32ErrorFromErrno(errno);
            break;
        }
        if (n == 0)
            break;
        done.QuadPart += n;
        // Asked after the last block too, so a refusal there still discards a target whose bytes
        // are complete.
        if (!report(CALLBACK_CHUNK_FINISHED))
            error = ERROR_REQUEST_ABORTED;
    }
    close(in);
    // Some file systems report a failed write only at close, so its result counts. An earlier
    // error is kept, as it is the real cause.
    if (close(out) != 0 && error == ERROR_SUCCESS)
        error = Win32ErrorFromErrno(errno);
    if (error != ERROR_SUCCESS) {
        unlink(to.c_str());
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
