// A path kept whole and split into drive, directory, name and extension.
// Three kinds are known: local paths (no drive, a mapped drive letter "D:",
// or a mount point given as drive), UNC paths ("//server/share", the
// server and share standing for the drive) and URLs ("scheme://host" as
// the drive). Both separators are accepted; the parts and the whole path
// always use "/". The whole path is the four parts joined after every
// change. Separators never occur inside a UTF-8 sequence, so byte searches
// are character searches here.
#pragma once

#include <string>

namespace zqdba {

// Each of these changes the string in place and leaves an empty one alone.
// Removes the separators at the end (when it ends with one), then the
// white space at the end.
void StripTrailingBackslashes(std::string& s);
// Appends "/" unless the text ends with a separator.
void AddTrailingSeparator(std::string& s);
// Puts "/" in front unless the text begins with a separator.
void EnsureLeadingBackslash(std::string& s);
void EnsureLeadingDot(std::string& s);
// A drive letter ends with ":" and no separator; a mount point loses its
// final separators; UNC and URL drives stay as they are.
void NormalizeDrivePart(std::string& s);

// Case-sensitive; an empty or over-long pattern never matches.
bool StartsWith(const std::string& s, const std::string& prefix);
bool EndsWith(const std::string& s, const std::string& suffix);
// The folder with one "/" at its end (an empty one stays empty).
inline std::string FolderWithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// Two separators and a server name.
bool IsUncPath(const std::string& path);
// A scheme of two or more letters, digits, "+", "-" or ".", then "://";
// a scheme with a colon alone is not taken for a URL, as "D:" is a drive.
bool IsUrlPath(const std::string& path);

class CSplitPath {
public:
    CSplitPath() = default;
    CSplitPath(const char* path) { SetPath(path); }
    CSplitPath(const std::string& path) { SetPath(path); }
    CSplitPath(const CSplitPath& other) = default;
    CSplitPath& operator=(const CSplitPath& other) = default;
    virtual ~CSplitPath() = default;

    virtual CSplitPath& CopyFrom(const CSplitPath& other);
    virtual void SetPath(const std::string& path);
    virtual void SetPath(const char* path) { SetPath(std::string(path ? path : "")); }

    // Normalises the parts and takes their join apart again, so a dot in
    // the name of a part list without extension starts the extension.
    bool SetParts(std::string drive, std::string directory, std::string name, std::string extension);
    bool SetParts(const char* drive, const char* directory, const char* name, const char* extension);
    bool GetParts(std::string& drive, std::string& directory, std::string& name, std::string& extension) const;
    // Replaces name and extension; the text from the last dot on is the
    // extension.
    bool SetFileName(const std::string& fileName);
    bool SetDrive(const std::string& drive);

    const std::string& GetDrive() const { return m_drive; }
    const std::string& GetDirectory() const { return m_directory; }
    const std::string& GetExtension() const { return m_extension; }
    const std::string& GetFullPath() const { return m_fullPath; }
    const char* GetPathText() const { return m_fullPath.c_str(); }
    std::string GetFolder() const { return m_drive + m_directory; }
    std::string GetFileName() const { return m_name + m_extension; }
    bool IsUNC() const { return IsUncPath(m_fullPath); }
    // Resolves "." and ".." steps of the directory; false when the
    // directory is empty or the root, or climbs above its root.
    bool Canonicalize();

private:
    void SplitLocal(const std::string& path, size_t driveLength);
    void SplitUnc(const std::string& path);
    void SplitUrl(const std::string& path);
    void JoinFullPath() { m_fullPath = m_drive + m_directory + m_name + m_extension; }

    std::string m_drive, m_directory, m_name, m_extension, m_fullPath;
};

} // namespace zqdba
