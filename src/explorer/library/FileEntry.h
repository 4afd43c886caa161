// The record through which every explorer level hands an item to lists,
// histories and the pane: paths, name, the directory-entry record, kind,
// and the scanner item it was made from; it turns them into column texts.
#pragma once

#include "explorer/library/Scanner.h"
#include "platform/mfc/String.h"
#include "platform/mmio/Find.h"

class CZQExplorerConfig;

// Derives from its argument and adds the explorer configuration (not owned).
template <class T>
class CZQExplorerHelpers : public T {
public:
    using T::T;
    CZQExplorerConfig* m_pConfig = nullptr;
};

// Kinds of explorer paths by their four-character prefix.
enum ExplorerPathKind : int32_t {
    NoPathKind = 0,
    FileSystemPath = 1, // "fs::"
    DatabasePath = 2,   // "db::"
    AlbumPath = 3,      // "oa::"
    CameraPath = 4,     // "cl::"
    VideoDiscPath = 5,  // "vb::"
    VideoImagePath = 6, // "vi::"
};
ExplorerPathKind PathKindOf(const char* path);
const char* PathKindPrefix(ExplorerPathKind kind);
// Levels of database, album and video-disc paths are lines; the others are folders.
char PathKindSeparator(ExplorerPathKind kind);

class CZQExplorerFileEntryBase {
public:
    virtual ~CZQExplorerFileEntryBase() = default;
    virtual CString GetDisplayPath() const = 0;
    virtual CString GetFolderPath() const = 0;
    virtual CString GetFullPath() const = 0;
    // Name and extension of the full path.
    virtual CString GetFileName() const;
    // The extension with its dot, in lower case.
    virtual CString GetExtension() const;
    virtual uint64_t GetFileSize() const;
    virtual FILETIME GetLastWriteTime() const;
    virtual void GetFindData(WIN32_FIND_DATA* findData) const = 0;
    // Texts of the list columns: 1 and 4 name, 2 type, 3 file name, 5 size,
    // 6 date, 7 location.
    virtual CString GetColumnText(int column) const;
    virtual bool IsDirectory() const;
    virtual bool IsFile() const;
    virtual bool IsFixedDrive() const { return m_kind == FixedDrive; }
    virtual bool IsNetworkDrive() const { return m_kind == NetworkDrive; }
    virtual bool IsRemovableDrive() const { return m_kind == RemovableDrive; }
    virtual bool IsComputer() const { return m_kind == Computer; }
    virtual bool IsCdDrive() const { return m_kind == CdDrive; }
    virtual bool IsDrive() const;
    virtual void SetFlags(int32_t flags) { m_flags = flags; }
    virtual bool IsOnNetworkDrive() const { return m_flags & 1; }
    virtual bool GetFlagBit1() const { return m_flags & 2; }
    virtual bool GetFlagBit2() const { return m_flags & 4; }
    virtual bool IsContainer() const;
    // A drive, a folder or another container takes new entries and lets its
    // entries go.
    virtual bool CanAddEntries() const { return IsContainer(); }
    virtual bool CanDeleteEntries() const { return IsContainer(); }
    virtual bool CanBrowseInto() const { return IsContainer(); }
    virtual bool HasSubfolders(bool check) = 0;
    virtual CString GetLocationText() const = 0;

    int32_t m_kind = 0;
    int32_t m_flags = 0;
    int32_t m_subfoldersKnown = 0;

protected:
    // The name the item goes by, before its extension is split off.
    virtual CString ItemName() const { return GetFullPath(); }
    // The type column's text for a folder; none without a configuration.
    virtual CString FolderTypeText() const { return CString(); }
    CString LocationText() const;
};

class CZQExplorerFileEntry : public CZQExplorerHelpers<CZQExplorerFileEntryBase> {
public:
    CZQExplorerFileEntry() = default;
    ~CZQExplorerFileEntry() override;
    CZQExplorerFileEntry(const CZQExplorerFileEntry&) = delete;
    CZQExplorerFileEntry& operator=(const CZQExplorerFileEntry&) = delete;

    CString GetDisplayPath() const override { return m_displayPath; }
    CString GetFolderPath() const override;
    CString GetFullPath() const override { return m_folderPath + m_findData.cFileName; }
    // The full path added to the text, without a string made for it alone.
    void AppendFullPath(std::string& text) const
    {
        text.append(m_folderPath.GetString(), static_cast<size_t>(m_folderPath.GetLength()));
        text.append(m_findData.cFileName);
    }
    void GetFindData(WIN32_FIND_DATA* findData) const override { *findData = m_findData; }
    bool HasSubfolders(bool check) override;
    CString GetLocationText() const override { return GetColumnText(7); }

    // Empties the folder path and the record; kind, flags, display path and
    // scanner item stay.
    virtual int Clear();
    virtual bool IsSamePath(const char* path) const;
    virtual bool GetParentPath(CString* out) const;

    // Fills the entry from a scanner item, which it keeps and deletes.
    void FillFromResult(IFileResultBase* result, const char* displayPath);
    // Sets the facts directly (the folder scanner and the roots of lists).
    void Set(const CString& folderPath, const WIN32_FIND_DATA& findData, int32_t kind);
    void SetDisplayPath(const CString& path) { m_displayPath = path; }
    IScannerResult* ScannerItem() const { return m_scannerItem; }

protected:
    CString ItemName() const override;
    CString FolderTypeText() const override;

private:
    CString m_folderPath;
    CString m_displayPath;
    WIN32_FIND_DATA m_findData{};
    IScannerResult* m_scannerItem = nullptr;
};

// Splits a path into its folder (with its final "/"), name and extension
// (with its dot); a name that begins with its only dot is all extension.
void SplitExplorerPath(const CString& path, CString* folder, CString* name, CString* extension);
