/*
 * Takes paths apart and puts them together again for CSplitPath, with free string helpers that
 * other code can call too. SetPath turns every separator into "/", picks the local, UNC or URL
 * split and then joins the whole path from the parts. SetParts, and through it SetFileName and
 * SetDrive, normalises the parts, joins them and hands the text back to SetPath, so the stored
 * parts come from one parser. Canonicalize is the exception: it replaces the directory alone and
 * joins again without a new split.
 */
#include "mediadb/SplitPath.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace zqdba {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The cast matters: bytes of a UTF-8 sequence can be negative as char, and std::isspace is
// undefined for negative values other than EOF.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool IsSchemeChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }

std::string WithForwardSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The directory's steps with "." dropped and ".." taking back the step
// before; false when a ".." has nothing left to take back.
bool ResolveSteps(const std::string& directory, std::string& resolved)
{
    // "/a/./b/../c/" collects a and b, drops b at the "..", adds c and comes out as "/a/c/". The
    // directory may not be empty, because front() is read before the loop.
    std::vector<std::string> steps;
    size_t start = directory.front() == '/' ? 1 : 0;
    while (start < directory.size()) {
        size_t end = directory.find('/', start);
        if (end == std::string::npos)
            end = directory.size();
        std::string step = directory.substr(start, end - start);
        if (step == "..") {
            // "/a/../../" fails here: the second ".." finds no step. The output string has not
            // been written yet at this point.
            if (steps.empty())
                return false;
            steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = end + 1;
    }
    // Keeps the kind of directory: one with a leading "/" stays absolute, and a relative "a/../"
    // becomes empty and not "/".
    resolved = directory.front() == '/' ? "/" : "";
    for (const std::string& step : steps)
        resolved += step + "/";
    return true;
}

} // namespace

// The order shows in the result: "a /" becomes "a", but "a/ " becomes "a/", because the separators
// are not looked at again after the white space is gone.
void StripTrailingBackslashes(std::string& s)
{
    while (!s.empty() && IsSeparator(s.back()))
        s.pop_back();
    while (!s.empty() && IsSpace(s.back()))
        s.pop_back();
}

void AddTrailingSeparator(std::string& s)
{
    if (!s.empty() && !IsSeparator(s.back()))
        s += '/';
}

// Either separator at the front counts as present; the one inserted is "/".
void EnsureLeadingBackslash(std::string& s)
{
    if (!s.empty() && !IsSeparator(s.front()))
        s.insert(s.begin(), '/');
}

// "jpg" becomes ".jpg". An empty extension stays empty, so a name without one gets no dot at its
// end.
void EnsureLeadingDot(std::string& s)
{
    if (!s.empty() && s.front() != '.')
        s.insert(s.begin(), '.');
}

// "D" and "D:\" both become "D:", and "/mnt/usb/" becomes "/mnt/usb".
void NormalizeDrivePart(std::string& s)
{
    if (s.empty() || IsUncPath(s) || IsUrlPath(s))
        return;
    // Read before the separators are removed, as a drive of "/" is empty afterwards and would have
    // no first character to look at.
    const bool mountPoint = IsSeparator(s.front());
    while (!s.empty() && IsSeparator(s.back()))
        s.pop_back();
    // The test for an empty string comes before size() - 1, which would wrap around. "D" has no
    // colon and gets one; "D:" has it in the last place and stays.
    if (!mountPoint && !s.empty() && s.find(':') != s.size() - 1)
        s += ':';
}

bool StartsWith(const std::string& s, const std::string& prefix)
{
    return !prefix.empty() && prefix.size() <= s.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& s, const std::string& suffix)
{
    // The length test comes first, since the subtraction below it would wrap around for a suffix
    // longer than the text.
    return !suffix.empty() && suffix.size() <= s.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsUncPath(const std::string& path)
{
    // "//server" matches; "//" is too short, and "///x" has no server name after its two
    // separators.
    return path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
}

bool IsUrlPath(const std::string& path)
{
    size_t colon = path.find("://");
    return colon != std::string::npos && colon >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) &&
           std::all_of(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(colon), IsSchemeChar);
}

CSplitPath& CSplitPath::CopyFrom(const CSplitPath& other)
{
    *this = other;
    return *this;
}

// Replaces all parts and the whole path. When a constructor calls it, this version runs even for a
// derived class, because the derived part does not exist yet.
void CSplitPath::SetPath(const std::string& text)
{
    const std::string path = WithForwardSlashes(text);
    if (IsUncPath(path))
        SplitUnc(path);
    else if (IsUrlPath(path))
        SplitUrl(path);
    else
        SplitLocal(path, path.size() >= 2 && path[1] == ':' ? 2 : 0);
    JoinFullPath();
}

// Splits behind a drive of the given length: 0 or 2 for local paths, the end of the share for UNC
// paths. "D:/a.b/c.tar.gz" gives "D:", "/a.b/", "c.tar" and ".gz".
void CSplitPath::SplitLocal(const std::string& path, size_t driveLength)
{
    m_drive = path.substr(0, driveLength);
    size_t lastSeparator = path.rfind('/');
    // A separator inside the drive does not count, which keeps nameStart from falling below
    // driveLength and the length of the directory from wrapping around. "D:file" has a name and no
    // directory.
    size_t nameStart = lastSeparator == std::string::npos || lastSeparator < driveLength ? driveLength
                                                                                         : lastSeparator + 1;
    size_t dot = path.rfind('.');
    // A dot in a folder name is ignored. A name that begins with its only dot, such as ".cfg",
    // becomes an empty name with the extension ".cfg"; SplitUrl treats that case differently.
    size_t extensionStart = dot == std::string::npos || dot < nameStart ? path.size() : dot;
    m_directory = path.substr(driveLength, nameStart - driveLength);
    m_name = path.substr(nameStart, extensionStart - nameStart);
    m_extension = path.substr(extensionStart);
}

void CSplitPath::SplitUnc(const std::string& path)
{
    // Starts at 2 to pass the two leading separators. For "//srv/share/dir/f.txt" the server ends
    // at 5 and the share at 11, so the drive is "//srv/share" and the directory "/dir/".
    size_t serverEnd = path.find('/', 2);
    // Without a server end the second search is skipped: npos + 1 is 0, and the search would find
    // the first leading separator.
    size_t shareEnd = serverEnd == std::string::npos ? std::string::npos : path.find('/', serverEnd + 1);
    if (serverEnd == std::string::npos || serverEnd + 1 == path.size() || shareEnd == std::string::npos) {
        // Only a server, or a server and its share: all of it is the drive.
        const bool withShare = serverEnd != std::string::npos && serverEnd + 1 < path.size();
        // "//srv" and "//srv/" both give the drive "//srv" and no directory; "//srv/share" is the
        // drive whole, with "/" as its directory.
        m_drive = withShare ? path : path.substr(0, serverEnd);
        m_directory = withShare ? "/" : "";
        m_name.clear();
        m_extension.clear();
        return;
    }
    SplitLocal(path, shareEnd);
}

void CSplitPath::SplitUrl(const std::string& path)
{
    const size_t rest = path.find("://") + 3;
    size_t firstSeparator = path.find('/', rest);
    m_name.clear();
    m_extension.clear();
    // A URL of scheme and host alone is all drive, and the dots of a host name start no extension.
    if (firstSeparator == std::string::npos) {
        m_drive = path;
        m_directory.clear();
        return;
    }
    size_t lastSeparator = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot < lastSeparator)
        dot = std::string::npos;
    m_drive = path.substr(0, firstSeparator);
    m_directory = path.substr(firstSeparator, lastSeparator - firstSeparator + 1);
    if (lastSeparator + 1 < path.size()) {
        // A last step that begins with a dot is the name, so no step is lost.
        const bool extension = dot != std::string::npos && dot >= lastSeparator + 2;
        m_name = path.substr(lastSeparator + 1, (extension ? dot : path.size()) - lastSeparator - 1);
        if (extension)
            m_extension = path.substr(dot);
    }
}

// Takes its strings by value and works on the copies, so callers may pass the object's own members
// although SetPath overwrites them. The answer is always true.
bool CSplitPath::SetParts(std::string drive, std::string directory, std::string name, std::string extension)
{
    drive = WithForwardSlashes(std::move(drive));
    directory = WithForwardSlashes(std::move(directory));
    // Noted before the clean-up, which turns a directory of separators alone into an empty one
    // that could not be told from no directory.
    const bool root = !directory.empty() && directory.find_first_not_of('/') == std::string::npos;
    StripTrailingBackslashes(directory);
    AddTrailingSeparator(directory);
    if (root)
        directory = "/"; // without a drive the root is all a local path has
    // With a drive the directory becomes absolute: "D", "music", "a" and "mp3" give
    // "D:/music/a.mp3". Without a drive, a relative directory stays relative.
    if (!drive.empty()) {
        if (directory.empty())
            directory = "/";
        EnsureLeadingBackslash(directory);
        NormalizeDrivePart(drive);
        // A drive of "//srv/" with the directory "/share/" would join to "//srv//share/", where
        // the share is empty. Dropping the leading slashes gives "//srv/share/".
        if (IsUncPath(drive) && drive.back() == '/')
            directory.erase(0, directory.find_first_not_of('/'));
    }
    EnsureLeadingDot(extension);
    name.erase(0, std::find_if_not(name.begin(), name.end(), IsSpace) - name.begin());
    // The parts can move in the new split. A mount point "/mnt/usb" given as drive, with the
    // directory "a", ends up in the directory "/mnt/usb/a/" and leaves the drive empty.
    SetPath(drive + directory + name + extension);
    return true;
}

bool CSplitPath::SetParts(const char* drive, const char* directory, const char* name, const char* extension)
{
    // A null pointer counts as an empty part.
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    return SetParts(text(drive), text(directory), text(name), text(extension));
}

bool CSplitPath::GetParts(std::string& drive, std::string& directory, std::string& name, std::string& extension) const
{
    drive = m_drive;
    directory = m_directory;
    name = m_name;
    extension = m_extension;
    return true;
}

// "song.live.mp3" gives the name "song.live" and the extension ".mp3". Without a dot the former
// extension is cleared, not kept.
bool CSplitPath::SetFileName(const std::string& fileName)
{
    size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return SetParts(m_drive, m_directory, fileName, "");
    return SetParts(m_drive, m_directory, fileName.substr(0, dot), fileName.substr(dot));
}

bool CSplitPath::SetDrive(const std::string& drive) { return SetParts(drive, m_directory, m_name, m_extension); }

bool CSplitPath::Canonicalize()
{
    std::string resolved;
    // The empty test also guards ResolveSteps, which reads the first character. On false nothing
    // has changed, as the steps are resolved into a local string: "D:/a/../b/x.txt" becomes
    // "D:/b/x.txt", while "D:/../x.txt" stays as it is.
    if (m_directory.empty() || m_directory == "/" || !ResolveSteps(m_directory, resolved))
        return false;
    AddTrailingSeparator(resolved);
    m_directory = resolved;
    // Joins without SetPath, so drive, name and extension stay exactly as they were split before.
    JoinFullPath();
    return true;
}

} // namespace zqdba
