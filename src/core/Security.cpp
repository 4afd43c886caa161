/*
 * Translates between access lists of identities and POSIX mode bits. A list is built entry by
 * entry through AddEntry, or read from the owner, group and mode of an existing path. GetPosixMode
 * reduces it to mode bits, and ApplySecurityToPath puts those on an opened descriptor. Only
 * entries for everyone and local users shape the bits beyond the owner's. Their write access
 * depends on the shared group, the one piece of state common to all objects, so
 * SetSharedAccessGroup has to run before the paths that need it are created.
 */
#include "core/Security.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct WellKnown {
    const char* sid;
    TRUSTEE_TYPE trustee;
};
// The position in this table is the type number given to CSID::Create, so the order has to match
// the SID_ constants: type 3 is S-1-5-32-544.
const WellKnown kWellKnown[] = {
    {"S-1-1-0", TRUSTEE_IS_WELL_KNOWN_GROUP},  // Everyone
    {"S-1-2-0", TRUSTEE_IS_WELL_KNOWN_GROUP},  // LOCAL
    {"S-1-3-0", TRUSTEE_IS_WELL_KNOWN_GROUP},  // CREATOR OWNER
    {"S-1-5-32-544", TRUSTEE_IS_GROUP},        // BUILTIN\Administrators
    {"S-1-5-18", TRUSTEE_IS_WELL_KNOWN_GROUP}, // SYSTEM
};
const char* const kEveryone = "S-1-1-0";
const char* const kLocal = "S-1-2-0";

// These masks are tested with a plain AND, so a single matching right is enough. GENERIC_ALL is in
// all three and by itself counts as reading, writing and executing.
constexpr DWORD kReadRights = GENERIC_READ | GENERIC_ALL | FILE_READ_DATA;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kExecuteRights = GENERIC_EXECUTE | GENERIC_ALL | FILE_EXECUTE;

// Guards g_sharedGroup. The getter hands out a copy, so callers hold no lock while using the name.
std::mutex g_groupLock;
std::string g_sharedGroup;

bool IsOtherUsers(const std::string& sid) { return sid == kEveryone || sid == kLocal; }

bool LookupGroup(const std::string& name, gid_t& gid)
{
    if (name.empty())
        return false;
    std::vector<char> buffer(16384);
    group gr{};
    group* result = nullptr;
    // An unknown group is reported as success with a null result, so both are checked. gid is
    // written only when the group was found.
    if (getgrnam_r(name.c_str(), &gr, buffer.data(), buffer.size(), &result) != 0 || !result)
        return false;
    gid = result->gr_gid;
    return true;
}

std::string UserSid(uid_t uid) { return "S-1-22-1-" + std::to_string(uid); }

std::string GroupSid(gid_t gid) { return "S-1-22-2-" + std::to_string(gid); }

// Expects one octal digit of the mode, already shifted down to 0 to 7. A 5 gives read and execute
// rights. Write on a directory includes deleting its children, since POSIX ties removal to the
// directory's write bit.
DWORD RightsOfBits(mode_t bits, bool directory)
{
    DWORD rights = 0;
    if (bits & 4)
        rights |= FILE_GENERIC_READ;
    if (bits & 2)
        rights |= FILE_GENERIC_WRITE | (directory ? FILE_DELETE_CHILD : 0);
    if (bits & 1)
        rights |= FILE_GENERIC_EXECUTE;
    return rights;
}

} // namespace

CSID::CSID(int type)
{
    if (type >= 0)
        Create(type);
}

CSID::~CSID() = default;

bool CSID::Create(int type)
{
    // Cleared before the range check, so a failed Create does not leave the previous identity in
    // place.
    m_sid.clear();
    m_trusteeType = TRUSTEE_IS_INVALID;
    m_type = -1;
    if (type < 0 || type >= int(std::size(kWellKnown)))
        return false;
    m_sid = kWellKnown[type].sid;
    m_trusteeType = kWellKnown[type].trustee;
    m_type = type;
    return true;
}

CSecurityAttributes::CSecurityAttributes() = default;

CSecurityAttributes::CSecurityAttributes(int sidType, DWORD rights, ACCESS_MODE mode, DWORD inheritance)
{
    AddAccess(sidType, rights, mode, inheritance);
}

CSecurityAttributes::CSecurityAttributes(LPCSTR objectName, SE_OBJECT_TYPE objectType)
{
    if (!objectName || objectType != SE_FILE_OBJECT)
        return;
    struct stat st {};
    // lstat describes a symbolic link itself, not its target. On failure no descriptor is made and
    // IsEmpty stays true.
    if (lstat(objectName, &st) != 0)
        return;
    const bool directory = S_ISDIR(st.st_mode);
    m_descriptor = new SecurityDescriptor;
    m_descriptor->daclPresent = true;
    m_descriptor->ownerSid = UserSid(st.st_uid);
    m_descriptor->groupSid = GroupSid(st.st_gid);
    const std::pair<std::string, mode_t> parts[] = {{m_descriptor->ownerSid, (st.st_mode >> 6) & 7},
                                                    {m_descriptor->groupSid, (st.st_mode >> 3) & 7},
                                                    {kEveryone, st.st_mode & 7}};
    for (const auto& [sid, bits] : parts) {
        // A zero digit adds no entry at all, not a denied one: mode 0640 gives an owner entry from
        // 6, a group entry from 4 and nothing for everyone.
        if (!bits)
            continue;
        SecurityAccessEntry e;
        e.sid = sid;
        e.trusteeType = sid == kEveryone                ? TRUSTEE_IS_WELL_KNOWN_GROUP
                        : sid == m_descriptor->ownerSid ? TRUSTEE_IS_USER
                                                        : TRUSTEE_IS_GROUP;
        e.rights = RightsOfBits(bits, directory);
        e.mode = GRANT_ACCESS;
        m_descriptor->dacl.push_back(e);
    }
}

CSecurityAttributes::~CSecurityAttributes() { delete m_descriptor; }

bool CSecurityAttributes::AddAccess(int sidType, DWORD rights, ACCESS_MODE mode, DWORD inheritance)
{
    CSID sid;
    if (!sid.Create(sidType))
        return false;
    return AddAccessForSid(sid, rights, mode, inheritance);
}

bool CSecurityAttributes::AddAccessForSid(const CSID& sid, DWORD rights, ACCESS_MODE mode, DWORD inheritance)
{
    if (sid.IsEmpty())
        return false;
    SecurityAccessEntry e;
    e.sid = sid.GetSid();
    e.trusteeType = sid.GetTrusteeType();
    e.rights = rights;
    e.mode = mode;
    e.inheritance = inheritance;
    return AddEntry(e);
}

bool CSecurityAttributes::AddEntry(const SecurityAccessEntry& entry)
{
    if (entry.sid.empty() || entry.mode == NOT_USED_ACCESS || entry.mode > REVOKE_ACCESS)
        return false;
    // The change is worked out on a copy and stored only at the end, so a rejected mode leaves the
    // object as it was.
    std::vector<SecurityAccessEntry> list = m_descriptor ? m_descriptor->dacl : std::vector<SecurityAccessEntry>{};
    auto sameTrustee = [&](const SecurityAccessEntry& e) { return e.sid == entry.sid; };
    switch (entry.mode) {
    // Drops the trustee's denied entries as well as the allowed ones. The new entry is stored as
    // GRANT_ACCESS so that later grants can merge into it.
    case SET_ACCESS: {
        list.erase(std::remove_if(list.begin(), list.end(), sameTrustee), list.end());
        SecurityAccessEntry e = entry;
        e.mode = GRANT_ACCESS;
        list.push_back(e);
        break;
    }
    // Merges only into an allowed entry with the same inheritance. Granting GENERIC_READ and then
    // GENERIC_WRITE alike leaves one entry with both rights; a different inheritance gets an entry
    // of its own.
    case GRANT_ACCESS: {
        auto it = std::find_if(list.begin(), list.end(), [&](const SecurityAccessEntry& e) {
            return sameTrustee(e) && e.mode == GRANT_ACCESS && e.inheritance == entry.inheritance;
        });
        if (it != list.end())
            it->rights |= entry.rights;
        else
            list.push_back(entry);
        break;
    }
    case DENY_ACCESS:
        // Denied entries come first, as the system orders them.
        list.insert(list.begin(), entry);
        break;
    case REVOKE_ACCESS: list.erase(std::remove_if(list.begin(), list.end(), sameTrustee), list.end()); break;
    default: return false;
    }
    // Even a revoke on an empty object ends with a descriptor, whose list is empty.
    // ApplySecurityToPath then sets owner-only bits, whereas without a descriptor it leaves the
    // path alone.
    if (!m_descriptor)
        m_descriptor = new SecurityDescriptor;
    m_descriptor->dacl = std::move(list);
    m_descriptor->daclPresent = true;
    m_descriptor->daclNull = false;
    return true;
}

// The result points into this object and at its descriptor, so it is valid only while the object
// lives and must not be freed by the caller.
LPSECURITY_ATTRIBUTES CSecurityAttributes::GetSecurityAttributes()
{
    if (!m_descriptor)
        return nullptr;
    m_attributes.nLength = sizeof(SECURITY_ATTRIBUTES);
    m_attributes.lpSecurityDescriptor = m_descriptor;
    m_attributes.bInheritHandle = FALSE;
    return &m_attributes;
}

DWORD CSecurityAttributes::GetEffectiveRights(const CSID& sid, DWORD* rights) const
{
    if (sid.IsEmpty())
        return 6; // ERROR_INVALID_HANDLE
    DWORD allowed = 0, denied = 0;
    if (m_descriptor) {
        for (const auto& e : m_descriptor->dacl) {
            // Entries for everyone count for whichever identifier is asked about.
            if (e.sid != sid.GetSid() && e.sid != kEveryone)
                continue;
            if (e.mode == DENY_ACCESS)
                denied |= e.rights;
            else
                allowed |= e.rights;
        }
    }
    // Denied rights are taken off after the whole list is read, so the order of the entries does
    // not change the answer.
    if (rights)
        *rights = allowed & ~denied;
    return 0;
}

// Everyone with GENERIC_READ gives a folder 0755 and a file 0644. With GENERIC_WRITE added and a
// shared group set, the folder gets 02775 and the file 0664; without a shared group the write
// right has no effect.
mode_t CSecurityAttributes::GetPosixMode(bool directory) const
{
    // The creator keeps full access to what it made.
    mode_t mode = directory ? 0700 : 0600;
    if (!m_descriptor)
        return mode;
    DWORD allowed = 0, denied = 0;
    for (const auto& e : m_descriptor->dacl) {
        if (!IsOtherUsers(e.sid))
            continue;
        if (e.mode == DENY_ACCESS)
            denied |= e.rights;
        else
            allowed |= e.rights;
    }
    allowed &= ~denied;
    mode_t other = 0;
    if (allowed & kReadRights)
        other |= 4;
    // A folder that can be read but not traversed would show names without giving access to what
    // they stand for, so read rights bring the execute bit along.
    if (directory && (allowed & (kReadRights | kExecuteRights)))
        other |= 1;
    // Other users may read and traverse; writing is given to the shared
    // group only, never to the world.
    mode_t group = other;
    if ((allowed & kWriteRights) && !GetSharedAccessGroup().empty())
        group |= 2 | (directory ? 1 : 0);
    mode |= (group << 3) | other;
    if (directory && (group & 2))
        mode |= S_ISGID; // new files inherit the shared group
    return mode;
}

bool CSecurityAttributes::ApplyToNamedObject(LPCSTR objectName, SE_OBJECT_TYPE objectType)
{
    if (!objectName || objectType != SE_FILE_OBJECT || !m_descriptor)
        return false;
    return ApplySecurityToPath(objectName, GetSecurityAttributes());
}

void SetSharedAccessGroup(const char* groupName)
{
    std::lock_guard<std::mutex> guard(g_groupLock);
    gid_t gid;
    // A null or unknown name clears the setting instead of keeping the earlier group.
    g_sharedGroup = groupName && LookupGroup(groupName, gid) ? groupName : "";
}

std::string GetSharedAccessGroup()
{
    std::lock_guard<std::mutex> guard(g_groupLock);
    return g_sharedGroup;
}

bool ApplySecurityToPath(const char* path, const SECURITY_ATTRIBUTES* attributes)
{
    if (!path)
        return false;
    if (!attributes || !attributes->lpSecurityDescriptor)
        return true;
    // Open without following a symbolic link, then change the object itself.
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        fd = open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // O_PATH together with O_NOFOLLOW opens a symbolic link itself instead of failing, so links
    // have to be turned away here.
    if (fstat(fd, &st) != 0 || S_ISLNK(st.st_mode)) {
        close(fd);
        return false;
    }
    const bool directory = S_ISDIR(st.st_mode);
    CSecurityAttributes view; // reads the list without owning it
    const auto* descriptor = static_cast<const SecurityDescriptor*>(attributes->lpSecurityDescriptor);
    for (const auto& e : descriptor->dacl)
        view.AddEntry(e);
    mode_t mode = view.GetPosixMode(directory);
    bool ok = true;
    if (mode & 020) {
        gid_t gid;
        // The group changes before fchmod adds the group-write bit, so the former group does not
        // gain write access in between. If fchown is refused, a folder's 02775 falls back to 0755.
        if (LookupGroup(GetSharedAccessGroup(), gid) && st.st_gid != gid && fchown(fd, uid_t(-1), gid) != 0)
            mode &= ~mode_t(020 | S_ISGID); // not a member: other users only read
    }
    if (fchmod(fd, mode) != 0)
        ok = false;
    close(fd);
    return ok;
}

bool CreateDirectoryWithSecurity(const char* path, const SECURITY_ATTRIBUTES* attributes)
{
    if (!path || !*path) {
        errno = EINVAL;
        return false;
    }
    // Starts with owner-only access, so nobody else gets in before the final mode is set. An
    // existing folder makes mkdir fail and keeps its mode.
    if (mkdir(path, 0700) != 0) {
        return false;
    }
    if (!attributes || !attributes->lpSecurityDescriptor) {
        // No list: the usual mode under the umask, but never writable for
        // every user, whatever the umask says.
        mode_t mask = umask(0);
        umask(mask);
        // A mask of 022 gives 0755, and a mask of 0 gives 0775.
        chmod(path, 0775 & ~mask);
        return true;
    }
    ApplySecurityToPath(path, attributes);
    return true;
}

bool IsUserInBuiltinGroup(DWORD rid)
{
    if (rid == DOMAIN_ALIAS_RID_USERS)
        return true;
    if (rid != DOMAIN_ALIAS_RID_ADMINS)
        return false;
    if (geteuid() == 0)
        return true;
    int count = getgroups(0, nullptr);
    if (count < 0)
        return false;
    std::vector<gid_t> groups(size_t(count) + 1);
    count = getgroups(count, groups.data());
    // The second call also fails if the user's groups have outgrown the first count; the answer is
    // then false.
    if (count < 0)
        return false;
    groups.resize(size_t(count));
    // Whether getgroups reports the effective group is left to the system, so it is added here; a
    // duplicate does no harm to the search.
    groups.push_back(getegid());
    for (const char* name : {"sudo", "wheel", "admin"}) {
        gid_t gid;
        if (LookupGroup(name, gid) && std::find(groups.begin(), groups.end(), gid) != groups.end())
            return true;
    }
    return false;
}

std::string GetCurrentUserSidString() { return UserSid(getuid()); }

std::string GetCurrentUserName()
{
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* result = nullptr;
    // The name lies inside buffer, so it is returned as a string copy. The environment is asked
    // only when the user database has no answer.
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name)
        return result->pw_name;
    const char* env = getenv("USER");
    return env ? env : "";
}
