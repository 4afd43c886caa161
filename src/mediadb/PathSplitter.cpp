#include "mediadb/PathSplitter.h"

#include <cctype>

namespace zqdba {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The length of the drive part: "X:", or "\\server\share" of a UNC path.
size_t DriveLength(const std::string& path)
{
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return 2;
    if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1]))
        return 0;
    size_t server = path.find_first_of("/\\", 2);
    if (server == std::string::npos)
        return path.size();
    size_t share = path.find_first_of("/\\", server + 1);
    return share == std::string::npos ? path.size() : share;
}

} // namespace

void CPathSplitter::SetPath(const std::string& path)
{
    size_t drive = DriveLength(path);
    size_t lastSeparator = path.find_last_of("/\\");
    size_t nameStart = lastSeparator == std::string::npos || lastSeparator < drive ? drive : lastSeparator + 1;
    size_t dot = path.rfind('.');
    size_t extensionStart = dot == std::string::npos || dot < nameStart ? path.size() : dot;
    m_drive = path.substr(0, drive);
    m_directory = path.substr(drive, nameStart - drive);
    m_name = path.substr(nameStart, extensionStart - nameStart);
    m_extension = path.substr(extensionStart);
    m_full = path;
}

void CPathSplitter::JoinParts(const std::string& drive, const std::string& directory, const std::string& name,
                              const std::string& extension)
{
    m_drive = drive;
    m_directory = !drive.empty() && directory.empty() ? "\\" : directory;
    m_name = name;
    m_extension = extension;
    m_full = m_drive + m_directory + m_name + m_extension;
}

} // namespace zqdba
