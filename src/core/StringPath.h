// A path string that knows its parts (drive, directory, file title,
// extension), so that one part can be replaced and the whole rebuilt; and a
// path that also knows the display name of its innermost folder.
#pragma once

#include <string>

class CStringPath : public std::string {
public:
    CStringPath() = default;
    CStringPath(const char* path) : std::string(path ? path : "") { Split(); }
    CStringPath(const std::string& path) : std::string(path) { Split(); }
    CStringPath& operator=(const std::string& path)
    {
        std::string::operator=(path);
        Split();
        return *this;
    }

    // A path whose last component has no extension counts as a folder.
    void Split();
    // Called by the disc scanner (not built yet).
    void ClearParts();

    std::string GetDrive() const { return m_drive; }
    bool SetDrive(const char* drive);
    std::string GetPath() const { return std::string(m_drive) + m_directory; }
    std::string GetDirectory() const { return m_directory; }
    bool SetDirectory(const char* path);
    std::string GetFileName() const { return std::string(m_title) + m_extension; }
    std::string GetFileTitle() const { return m_title; }
    bool SetFileName(const char* name);
    bool SetFileTitle(const char* title);
    std::string GetExtension() const { return m_extension; }
    // The innermost folder of drive and directory (blanks trimmed with the
    // flag); empty without a separator.
    std::string GetLastFolderName(bool trim) const;

private:
    void Rebuild();

    char m_drive[3] = {};
    char m_directory[256] = {};
    char m_title[256] = {};
    char m_extension[256] = {};
};

// The display name of a folder as the desktop shows it: the folder's
// ".directory" entry (Name[language], Name), else its desktop.ini
// LocalizedResourceName when that names a text of the program's string
// table. Answers are cached for all instances until the last one goes.
class CZqLocalizedPath : public CStringPath {
public:
    CZqLocalizedPath();
    CZqLocalizedPath(const char* path);
    CZqLocalizedPath(const CZqLocalizedPath& other);
    CZqLocalizedPath& operator=(const CZqLocalizedPath& other) = default;
    virtual ~CZqLocalizedPath();

    // The localized name of the innermost folder, or empty.
    std::string GetDisplayName();
    // The folder path with its innermost folder replaced by the localized
    // name and a trailing separator; empty when the folder has none.
    std::string ResolveLocalizedName();

    // Folders whose desktop.ini or .directory was read (for tests).
    static int GetLookupCount();

private:
    static void LoadLocalizedNameSupport();
};
