// Security identifiers and access lists, standing on POSIX users, groups
// and mode bits: a CSID names one of the well-known identities, and a
// CSecurityAttributes holds an access list that folders and files created
// with it receive as mode bits. Shared access never makes anything
// world-writable: "everyone" and "local users" get read (and traverse)
// rights; write access for other users goes only through a group the
// installation names (SetSharedAccessGroup), as group-write bits.
#pragma once

#include "platform/win32/SecurityTypes.h"
#include "platform/win32/Types.h"

#include <string>
#include <sys/types.h>
#include <vector>

// Well-known identifier types of CSID::Create.
constexpr int SID_EVERYONE = 0;       // S-1-1-0
constexpr int SID_LOCAL = 1;          // S-1-2-0, users logged on locally
constexpr int SID_CREATOR_OWNER = 2;  // S-1-3-0
constexpr int SID_ADMINISTRATORS = 3; // S-1-5-32-544
constexpr int SID_SYSTEM = 4;         // S-1-5-18

class CSID {
public:
    explicit CSID(int type = -1);
    virtual ~CSID();
    CSID(const CSID&) = default;
    CSID& operator=(const CSID&) = default;

    // False (and an empty identifier) for types other than 0 to 4.
    bool Create(int type);
    bool IsEmpty() const { return m_sid.empty(); }
    // "S-1-1-0" and so on; null when empty.
    const char* GetSid() const { return m_sid.empty() ? nullptr : m_sid.c_str(); }
    TRUSTEE_TYPE GetTrusteeType() const { return m_trusteeType; }
    int GetType() const { return m_type; }

private:
    std::string m_sid;
    TRUSTEE_TYPE m_trusteeType = TRUSTEE_IS_INVALID;
    int m_type = -1;
};

// One entry of an access list.
struct SecurityAccessEntry {
    std::string sid;
    TRUSTEE_TYPE trusteeType = TRUSTEE_IS_INVALID;
    DWORD rights = 0;
    ACCESS_MODE mode = GRANT_ACCESS; // GRANT_ACCESS for allowed entries, DENY_ACCESS for denied ones
    DWORD inheritance = NO_INHERITANCE;
};

// The descriptor behind SECURITY_ATTRIBUTES::lpSecurityDescriptor.
struct SecurityDescriptor {
    bool daclPresent = false;
    bool daclNull = false; // present but null: everybody has every right
    std::vector<SecurityAccessEntry> dacl;
    std::string ownerSid;
    std::string groupSid;
};

class CSecurityAttributes {
public:
    CSecurityAttributes();
    CSecurityAttributes(int sidType, DWORD rights, ACCESS_MODE mode, DWORD inheritance);
    // Reads the access list of a named object (for files: from owner, group
    // and mode bits); the object stays empty when it cannot be read.
    CSecurityAttributes(LPCSTR objectName, SE_OBJECT_TYPE objectType);
    virtual ~CSecurityAttributes();
    CSecurityAttributes(const CSecurityAttributes&) = delete;
    CSecurityAttributes& operator=(const CSecurityAttributes&) = delete;

    bool AddAccess(int sidType, DWORD rights, ACCESS_MODE mode, DWORD inheritance);
    bool AddAccessForSid(const CSID& sid, DWORD rights, ACCESS_MODE mode, DWORD inheritance);
    // Merges the entry as the system's list functions do: SET_ACCESS replaces
    // the trustee's entries, GRANT_ACCESS adds its rights to them,
    // DENY_ACCESS adds a denied entry, REVOKE_ACCESS removes the trustee.
    bool AddEntry(const SecurityAccessEntry& entry);

    LPSECURITY_ATTRIBUTES GetSecurityAttributes();
    bool IsEmpty() const { return m_descriptor == nullptr; }
    const SecurityDescriptor* GetDescriptor() const { return m_descriptor; }

    // Files and folders get the mode bits of the held list (and the shared
    // group when the list grants write access to other users); registry keys
    // have no access lists here and answer false.
    bool ApplyToNamedObject(LPCSTR objectName, SE_OBJECT_TYPE objectType);
    // 0 with the rights the list gives the identifier, 6 (invalid handle)
    // for an empty CSID.
    DWORD GetEffectiveRights(const CSID& sid, DWORD* rights) const;

    // The mode bits a folder or file created with this list receives.
    mode_t GetPosixMode(bool directory) const;

private:
    SECURITY_ATTRIBUTES m_attributes{};
    SecurityDescriptor* m_descriptor = nullptr;
};

// The group whose members share write access to the program's shared
// folders and files (empty: none; other users then only read). Unknown
// groups are ignored.
void SetSharedAccessGroup(const char* groupName);
std::string GetSharedAccessGroup();

// Applies a list (null: nothing to do, true) to a path we just created:
// mode bits set exactly (the umask does not weaken or widen them), group
// changed to the shared group when the list asks for it. Symbolic links are
// never followed.
bool ApplySecurityToPath(const char* path, const SECURITY_ATTRIBUTES* attributes);
// mkdir with the attributes' mode bits (without attributes the umask
// decides, less the world-write bit). False with errno set when the folder
// was not created.
bool CreateDirectoryWithSecurity(const char* path, const SECURITY_ATTRIBUTES* attributes);

// True when the current user belongs to the built-in group: 544
// (administrators) is the superuser or a member of the sudo, wheel or admin
// group; 545 (users) is every user; any other group, and any case that cannot
// be checked, answers false.
bool IsUserInBuiltinGroup(DWORD rid);

// The current user's identifier in string form, "S-1-22-1-<uid>" (the usual
// mapping of POSIX user ids to identifiers).
std::string GetCurrentUserSidString();
// The user name of the current user (empty when unknown).
std::string GetCurrentUserName();
