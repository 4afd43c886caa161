// The hard-disk cleaner's file entries: one per file it considers, with the
// file's name and kind tests, its size, its flags, the projects that use it,
// the files it requires, its parent and its group.
#pragma once

#include "maintenance/HDCFileName.h"

#include <cstdint>
#include <set>
#include <string>

// Flag word of an entry.
constexpr uint32_t DELFILE_KEPT = 0x01;         // not offered for deletion
constexpr uint32_t DELFILE_WASTE_SEARCH = 0x02; // added by the search for superfluous files
constexpr uint32_t DELFILE_SAMPLE_DATA = 0x04;  // a sample project, description or overview file, or found through one
constexpr uint32_t DELFILE_OF_DISC = 0x08;      // part of a disc project
constexpr uint32_t DELFILE_OF_PROJECT = 0x10;   // a backup or a file found through a project
constexpr uint32_t DELFILE_MEDIA = 0x20;        // analysed as a media file
constexpr uint32_t DELFILE_IN_USE = 0x40;       // open in the program, locked or open in another process
constexpr uint32_t DELFILE_CHOSEN = 0x80;       // chosen by the user

class IDelFile;
using DelFileSet = std::set<IDelFile*>;

class IDelFile {
public:
    virtual ~IDelFile() = default;
    // Adds the entry and, transitively, its users; none is ignored.
    virtual void AddUser(IDelFile* user) = 0;
    virtual bool IsUsedBy(IDelFile* user) const = 0;
    virtual void RemoveUser(IDelFile* user) = 0;
    virtual const DelFileSet& GetUsers() const = 0;
    virtual const char* GetPath() const = 0;
    virtual uint32_t GetFlags() const = 0;
    virtual void SetFlags(uint32_t flags) = 0;
    virtual void SetParent(IDelFile* parent) = 0;
    virtual IDelFile* GetParent() const = 0;
    virtual const CHDCFileName* GetFileName() const = 0;
    virtual const std::string& GetComment() const = 0;
    virtual void SetComment(const char* text) = 0;
    virtual int64_t GetSize() const = 0;
    virtual void UpdateSize() = 0;
    virtual void SetGroup(int32_t group) = 0;
    virtual int32_t GetGroup() const = 0;
    virtual void AddRequired(IDelFile* entry) = 0;
    virtual const DelFileSet& GetRequired() const = 0;
};

class CDelFileBase : public IDelFile, public CHDCFileName {
public:
    explicit CDelFileBase(const char* path);
    ~CDelFileBase() override;

    void AddUser(IDelFile* user) override;
    bool IsUsedBy(IDelFile* user) const override { return m_users.count(user) != 0; }
    void RemoveUser(IDelFile* user) override { m_users.erase(user); }
    const DelFileSet& GetUsers() const override { return m_users; }
    const char* GetPath() const override { return Path(); }
    uint32_t GetFlags() const override { return m_flags; }
    void SetFlags(uint32_t flags) override { m_flags = flags; }
    void SetParent(IDelFile* parent) override;
    IDelFile* GetParent() const override { return m_parent; }
    const CHDCFileName* GetFileName() const override { return this; }
    const std::string& GetComment() const override { return m_comment; }
    void SetComment(const char* text) override;
    int64_t GetSize() const override { return 0; }
    void UpdateSize() override {}
    void SetGroup(int32_t group) override { m_group = group; }
    int32_t GetGroup() const override { return m_group; }
    void AddRequired(IDelFile* entry) override;
    const DelFileSet& GetRequired() const override { return m_required; }

private:
    DelFileSet m_users;
    DelFileSet m_required;
    uint32_t m_flags = 0;
    IDelFile* m_parent = nullptr;
    std::string m_comment;
    int32_t m_group = 0;
};

// An entry of a file on disk: its size is read at construction, and a
// file another process has locked is marked in use.
// A file identity: device and inode.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

class CDelFile : public CDelFileBase {
public:
    // With the files locked at the search's start the file is looked up
    // there, else it is asked for a lock of its own.
    explicit CDelFile(const char* path, const std::set<FileIdentity>* lockedFiles = nullptr);
    int64_t GetSize() const override { return m_size; }
    void UpdateSize() override;
    // The device and inode seen when the size was read (0 when none).
    uint64_t Device() const { return m_device; }
    uint64_t Inode() const { return m_inode; }
    // The last status change in nanoseconds: a file made anew in place of
    // the listed one may get its freed inode, never its change time.
    int64_t ChangeTime() const { return m_changeTime; }

private:
    void ReadStatus(const std::set<FileIdentity>* lockedFiles);

    int64_t m_size = -1;
    uint64_t m_device = 0;
    uint64_t m_inode = 0;
    int64_t m_changeTime = 0;
};

// The files the user's other processes hold open (their /proc fd links).
std::set<FileIdentity> FilesOpenInOtherProcesses();
struct stat;
// The status change time of a stat record in nanoseconds.
int64_t FileChangeTime(const struct stat& st);
// Whether another open file description holds a lock on part of the file.
bool IsFileLockedElsewhere(const char* path);
// The files another open file description holds a lock on now, all at once
// (/proc/locks): the locks IsFileLockedElsewhere would meet.
std::set<FileIdentity> FilesLockedElsewhere();
