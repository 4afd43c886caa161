// The layer's path: drive (a drive letter with its colon, or the share
// root of a UNC path), directory with leading and final separator, file
// name, extension (with its dot) and the whole path. Both separators are
// accepted; the separators of the text are kept.
#pragma once

#include <string>

namespace zqdba {

class CPathSplitter {
public:
    CPathSplitter() = default;
    explicit CPathSplitter(const std::string& path) { SetPath(path); }
    virtual ~CPathSplitter() = default;

    virtual void SetPath(const std::string& path);
    // Sets the four parts; a drive without a directory gets the root
    // directory. The full path is the four written one after another.
    void JoinParts(const std::string& drive, const std::string& directory, const std::string& name,
                   const std::string& extension);
    void ReplaceDrive(const std::string& drive) { JoinParts(drive, m_directory, m_name, m_extension); }

    const std::string& Drive() const { return m_drive; }
    const std::string& Directory() const { return m_directory; }
    const std::string& Name() const { return m_name; }
    const std::string& Extension() const { return m_extension; }
    const std::string& FullPath() const { return m_full; }
    std::string NameWithExtension() const { return m_name + m_extension; }

private:
    std::string m_drive, m_directory, m_name, m_extension, m_full;
};

} // namespace zqdba
