// A directory row (T_Directory) with its volume row (T_Volume): found from
// a path on disk, from given parts or from a fetched row; inserted with its
// missing parents through SP_GET_DIRID; flags, creation time and owner
// changed; deleted with its files. The directory text is the path below the
// drive's root, beginning and ending with "/" (the root is "/"); the drive
// text is the drive's root ("X:" or a mount point) for a local volume and
// the share name ("//server/share/") for a network volume.
#pragma once

#include "mediadb/RefCounted.h"
#include "mediadb/SplitPath.h"
#include "platform/ibpp/Ibpp.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zqdba {

// Bits of C_DirectoryFlags.
constexpr int32_t zqdbdfInvisible = 0x01; // system folders; everything on removable media and discs
constexpr int32_t zqdbdfHidden = 0x02;
constexpr int32_t zqdbdfExcluded = 0x20; // no sub-directory may be inserted
// The bits a new directory takes over from its registered parent.
constexpr int32_t kInheritedDirectoryFlags = 0x3F;
// Directory type of a row that may name a file, not a folder.
constexpr int32_t kDirectoryTypeOfFile = 2;
// Characters of C_Directory, and of the volume's text columns.
constexpr size_t kMaxDirectoryText = 252;
constexpr size_t kMaxVolumeText = 250;

// The characters of a UTF-8 text, as the text columns count them.
inline size_t CharacterCount(const std::string& text)
{
    size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

class IZQDBVolume : public IZQDBA {
public:
    virtual int32_t GetLocation(int32_t& location) = 0;
    virtual int32_t GetVolumeSerial(int32_t& serial) = 0;
    virtual int32_t GetVolumeName(std::string& name) = 0;
    virtual int32_t GetFileSystemName(std::string& name) = 0;
    // The root of the drive that holds the volume now; 0x80000014 when it
    // is not mounted.
    virtual int32_t GetDrive(CSplitPath& drive) = 0;
    virtual int32_t GetDrive(std::string& drive) = 0;
    // The share of a network volume; 0x80000015 for a local one.
    virtual int32_t GetUNCName(std::string& name) = 0;
    virtual int32_t GetVolumeID(int32_t& id) = 0;
};

class IZQDBDirectory : public IZQDBVolume {
public:
    virtual int32_t GetDirectory(std::string& directory) = 0;
    // The drive root now joined with the directory text.
    virtual int32_t GetPath(CSplitPath& path) = 0;
    virtual int32_t GetPath(std::string& path) = 0;
    virtual int32_t GetDirectoryType(int32_t& type) = 0;
    virtual int32_t GetDirectoryFlags(int32_t& flags) = 0;
    virtual int32_t GetDirectoryID(int32_t& id) = 0;
    // 0x80000000 when the row has none.
    virtual int32_t GetFolderCreationTime(int64_t& time) = 0;
    virtual int32_t SetFolderCreationTime(int64_t time) = 0;
    virtual int32_t SetUser(bool currentUser, bool recursive) = 0;
    virtual int32_t IsOwnedByCurrentUser(int32_t& owned) = 0;
    virtual int32_t GetOwnerName(std::string& name) = 0;
    // Whether everything at and below the directory belongs to the current
    // user; the other owners' names are collected, ", " between them.
    virtual int32_t GetOtherUsers(int32_t& onlyCurrentUser, std::string* names) = 0;
    virtual int32_t SetFlags(int32_t bits) = 0;
    virtual int32_t ClearFlags(int32_t bits) = 0;
    // Inserts the row with its missing parents and writes the pending
    // changes, in a transaction of its own.
    virtual int32_t Commit() = 0;
    // Deletes the row and its file rows, not the rows below it.
    virtual int32_t Delete() = 0;
};

class IZQDBDirIterator : public IZQDBA {
public:
    virtual int32_t Execute() = 0;
    // The next row with one reference; 0x80000000 after the last.
    virtual int32_t Fetch(IZQDBDirectory** out) = 0;
};

// The parts that pick a directory row.
struct DirectoryKey {
    std::string directory;
    int32_t type = 0;
    std::string drive;
    std::string volumeName;
    std::string fileSystemName;
    uint32_t serial = 0;
    int32_t location = 0;
};

class CDBDirectory : public CRefCounted<IZQDBDirectory> {
public:
    // A folder on disk (a trailing separator is not needed); looked up in a
    // read transaction of its own.
    explicit CDBDirectory(const std::string& path);
    // Given parts, looked up on the caller's statement.
    CDBDirectory(const DirectoryKey& key, IBPP::IStatement& statement);
    // The current row of a statement running DirectorySelect().
    explicit CDBDirectory(IBPP::IStatement& row);

    int32_t GetLocation(int32_t& location) override;
    int32_t GetVolumeSerial(int32_t& serial) override;
    int32_t GetVolumeName(std::string& name) override;
    int32_t GetFileSystemName(std::string& name) override;
    int32_t GetDrive(CSplitPath& drive) override;
    int32_t GetDrive(std::string& drive) override;
    int32_t GetUNCName(std::string& name) override;
    int32_t GetVolumeID(int32_t& id) override;
    int32_t GetDirectory(std::string& directory) override;
    int32_t GetPath(CSplitPath& path) override;
    int32_t GetPath(std::string& path) override;
    int32_t GetDirectoryType(int32_t& type) override;
    int32_t GetDirectoryFlags(int32_t& flags) override;
    int32_t GetDirectoryID(int32_t& id) override;
    int32_t GetFolderCreationTime(int64_t& time) override;
    int32_t SetFolderCreationTime(int64_t time) override;
    int32_t SetUser(bool currentUser, bool recursive) override;
    int32_t IsOwnedByCurrentUser(int32_t& owned) override;
    int32_t GetOwnerName(std::string& name) override;
    int32_t GetOtherUsers(int32_t& onlyCurrentUser, std::string* names) override;
    int32_t SetFlags(int32_t bits) override;
    int32_t ClearFlags(int32_t bits) override;
    int32_t Commit() override;
    int32_t Delete() override;

    int32_t GetResult() const { return m_result; }
    bool InDatabase() const { return m_inDatabase; }
    // Inserts the row on the caller's statement (not committed) when it is
    // missing; then the id.
    int32_t GetDirectoryID_insert(int32_t& id, IBPP::IStatement& statement);
    // Inserts and updates on the caller's statement; throws
    // CIBPPExtensionException when the row cannot be written.
    void Commit(IBPP::IStatement& statement);

    // The select list and joins of a directory row, before the condition.
    static const char* DirectorySelect();

private:
    void Init(const DirectoryKey& key, IBPP::IStatement& statement);
    int32_t Lookup(const DirectoryKey& key, IBPP::IStatement& statement);
    void ReadRow(IBPP::IStatement& row);
    void InheritFromParent(IBPP::IStatement& statement);
    void ReadFolderAttributes();
    void CheckBeforeInsert() const;
    void Insert(IBPP::IStatement& statement);
    void Update(IBPP::IStatement& statement);
    void AddOtherUsersOfFiles(int32_t& onlyCurrentUser, std::string* names, int32_t& result);
    template <typename T>
    int32_t Answer(T& out, const T& value)
    {
        out = value;
        return m_result;
    }

    DirectoryKey m_key;
    int32_t m_flags = 0;
    int32_t m_flagsToSet = 0;
    int32_t m_flagsToClear = 0;
    int32_t m_result = 0;
    int32_t m_directoryId = -1;
    int32_t m_volumeId = -1;
    bool m_inDatabase = false;
    std::optional<int64_t> m_creationTime;
    std::optional<int64_t> m_newCreationTime;
    bool m_excludedParent = false;
    std::optional<bool> m_ownedByCurrentUser; // set when the row has an owner
    bool m_ownerChangePending = false;
    bool m_assignToCurrentUser = false;
    bool m_recursiveOwnerChange = false;
    std::optional<std::string> m_ownerName;
};

// The registered directories at and below a directory on its volume.
class CDBDirIterator : public CRefCounted<IZQDBDirIterator> {
public:
    explicit CDBDirIterator(IZQDBDirectory& directory);
    ~CDBDirIterator() override;
    int32_t Execute() override;
    int32_t Fetch(IZQDBDirectory** out) override;

private:
    std::string m_directory;
    int32_t m_volumeId = -1;
    IBPP::Transaction m_transaction;
    IBPP::Statement m_statement;
};

// The drive, directory text and volume of a folder on disk (or of a share
// path); 0, or 0x80000000 when the volume is not known.
int32_t DirectoryKeyOfPath(const std::string& path, DirectoryKey& key);

// The parent of a directory text ("/a/b/" gives "/a/"); empty for the root.
std::string ParentDirectoryText(const std::string& directory);

} // namespace zqdba
