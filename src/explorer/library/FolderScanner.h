// The second way of listing a folder: entries built directly and kept when
// the filter accepts them; and the filter, with its listeners deciding last.
#pragma once

#include "gui/core/ListenerAccu.h"

#include <set>
#include <string>
#include <vector>

class CZQExplorerFileEntry;
class CZQFolderScannerFilter;

class CZQ_FolderScannerFilterListener : public CZQ_Listener {
public:
    // True keeps the entry; `folder` has no final separator.
    virtual bool OnFilterEntry(CZQ_Sender* sender, const char* folder, const char* name);
};

class CZQ_FolderScannerFilterListenerAccu : public CZQ_ListenerAccu {};

class CZQFolderScannerFilter : public CZQ_FolderScannerFilterListenerAccu {
public:
    CZQFolderScannerFilter() = default;
    CZQFolderScannerFilter(const CZQFolderScannerFilter& other) { CopyFrom(other); }
    CZQFolderScannerFilter& operator=(const CZQFolderScannerFilter&) = delete;
    // Takes over the other's listeners with their masks, flags and lists.
    void CopyFrom(const CZQFolderScannerFilter& other);
    enum Flags : int32_t {
        AcceptFiles = 1,
        AcceptFolders = 2,
        AcceptByExtension = 4,     // turns AcceptFiles off
        AcceptFoldersByPrefix = 8, // turns AcceptFolders off
        RejectFolders = 16,        // turns AcceptFolders and AcceptFoldersByPrefix off
    };
    // Null lists stay as they are; extensions are kept in lower case.
    void Configure(int32_t flags, const std::vector<std::string>* extensions, const std::vector<std::string>* prefixes);
    int32_t GetFlags() const { return m_flags; }
    bool SetFlags(int32_t flags);
    virtual bool Accept(const CZQExplorerFileEntry& entry);

private:
    int32_t m_flags = AcceptFiles | AcceptFolders;
    std::set<std::string> m_extensions;
    std::vector<std::string> m_prefixes;
    DWORD m_notifying = 0;
};

class CZQAbstractFolderScanner {
public:
    virtual ~CZQAbstractFolderScanner() = default;
    virtual void SetFilter(CZQFolderScannerFilter* filter) = 0;
    // A new entry owned by the caller, or null. The drive list (an empty
    // path or the single backslash) counts its drives in `driveCounter`.
    virtual CZQExplorerFileEntry* GetFirstEntry(std::string path, int* driveCounter) = 0;
    virtual CZQExplorerFileEntry* GetNextEntry(int* driveCounter) = 0;
    virtual bool CanOpenFolder(const std::string& path) = 0;
};

class CZQWin32FolderScanner : public CZQAbstractFolderScanner {
public:
    CZQWin32FolderScanner() = default;
    ~CZQWin32FolderScanner() override;
    CZQWin32FolderScanner(const CZQWin32FolderScanner&) = delete;
    CZQWin32FolderScanner& operator=(const CZQWin32FolderScanner&) = delete;

    void SetFilter(CZQFolderScannerFilter* filter) override { m_filter = filter; }
    CZQFolderScannerFilter* GetFilter() const { return m_filter; }
    CZQExplorerFileEntry* GetFirstEntry(std::string path, int* driveCounter) override;
    CZQExplorerFileEntry* GetNextEntry(int* driveCounter) override;
    bool CanOpenFolder(const std::string& path) override;

private:
    bool ListsDrives() const;
    CZQExplorerFileEntry* DriveEntry(int index);
    CZQExplorerFileEntry* ListedEntry();
    // The entry when the filter keeps it; otherwise deleted, and null.
    CZQExplorerFileEntry* Kept(CZQExplorerFileEntry* entry);
    void CloseListing();

    CZQFolderScannerFilter* m_filter = nullptr;
    void* m_find = nullptr;
    std::string m_path;
};

// A new entry for a drive, a folder, a file or the computer (the single
// backslash); `offline` takes the name from the path without looking.
CZQExplorerFileEntry* CreateEntryForPath(const std::string& path, bool offline);
