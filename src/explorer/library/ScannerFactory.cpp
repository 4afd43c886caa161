#include "explorer/library/ScannerFactory.h"

#include "explorer/library/DirectoryScanner.h"
#include "explorer/library/FileEntry.h"

#include <strings.h>

namespace {

std::string TrimmedNewlines(std::string text)
{
    const size_t first = text.find_first_not_of('\n');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of('\n') - first + 1);
}

// The sub-scanner of the first item named `name`; with `caseBlind`, an
// exact name still goes before one that differs only in case.
IScanner* SubScannerOf(IScanner& scanner, const std::string& name, bool caseBlind)
{
    std::unique_ptr<IScannerResult> blindMatch;
    for (std::unique_ptr<IScannerResult> item(scanner.GetFirst()); item; item.reset(scanner.GetNext())) {
        if (name == item->GetName())
            return item->GetSubScanner();
        if (caseBlind && !blindMatch && strcasecmp(name.c_str(), item->GetName()) == 0)
            blindMatch = std::move(item);
    }
    return blindMatch ? blindMatch->GetSubScanner() : nullptr;
}

} // namespace

CZQExplorerScannerFactory::~CZQExplorerScannerFactory()
{
    for (auto& [path, scanner] : m_cache)
        delete scanner;
    m_cache.clear();
}

IScanner* CZQExplorerScannerFactory::Replace(const std::string& path, IScanner* scanner)
{
    IScanner*& cached = m_cache[path];
    if (cached && cached != scanner)
        m_displaced.emplace_back(cached);
    cached = scanner;
    return scanner;
}

IScanner* CZQExplorerScannerFactory::GetScanner(const std::string& path)
{
    if (path.size() < 4)
        return nullptr;
    const int kind = PathKindOf(path.c_str());
    switch (kind) {
    case FileSystemPath: {
        if (auto found = m_cache.find(path); found != m_cache.end())
            return found->second;
        const std::string folder = path.size() == 4 ? kDriveListPath : path.substr(4);
        return m_cache[path] = new Win32DirectoryScanner(folder.c_str());
    }
    case DatabasePath:
    case AlbumPath: return WalkDown(path, PathKindPrefix(static_cast<ExplorerPathKind>(kind)), '\n');
    case VideoDiscPath:
        return Replace(path, m_owner ? m_owner->CreateVideoDiscScanner(TrimmedNewlines(path.substr(4))) : nullptr);
    case VideoImagePath: return Replace(path, m_owner ? m_owner->CreateViScanner() : nullptr);
    default: return nullptr;
    }
}

IScanner* CZQExplorerScannerFactory::Root(const std::string& rootPath, int kind)
{
    if (auto found = m_cache.find(rootPath); found != m_cache.end() && found->second)
        return found->second;
    if (!m_owner)
        return nullptr;
    IScanner* root = kind == DatabasePath ? m_owner->CreateDatabaseRootScanner()
                                          : m_owner->CreateOnlineAlbumRootScanner();
    if (root)
        m_cache[rootPath] = root;
    return root;
}

IScanner* CZQExplorerScannerFactory::WalkDown(const std::string& path, const std::string& prefix, char separator)
{
    if (path.size() < 4 || path.compare(0, prefix.size(), prefix) != 0)
        return nullptr;
    std::string normal = path;
    if (normal.back() != separator)
        normal += separator;
    if (auto found = m_cache.find(normal); found != m_cache.end() && found->second)
        return found->second;
    const int kind = PathKindOf(path.c_str());
    const std::string rootPath = prefix + separator;
    if (normal.size() == rootPath.size())
        return normal == rootPath ? Root(rootPath, kind) : nullptr;

    std::string trimmed = normal;
    while (trimmed.size() > prefix.size() && trimmed.back() == separator)
        trimmed.pop_back();
    const size_t last = trimmed.rfind(separator);
    const std::string parentText = last == std::string::npos ? prefix : trimmed.substr(0, last);
    const std::string parentPath = parentText + separator;
    const std::string child = trimmed.substr(parentText.size() + 1);
    if (auto parent = m_cache.find(parentPath); parent != m_cache.end() && parent->second) {
        IScanner* below = SubScannerOf(*parent->second, child, true);
        return below ? Replace(normal, below) : nullptr;
    }

    // From the root, level by level, with exact names; levels not found are passed over.
    IScanner* current = Root(rootPath, kind);
    std::unique_ptr<IScanner> held;
    std::string reached = rootPath;
    for (size_t start = rootPath.size(); current && start < normal.size();) {
        const size_t end = normal.find(separator, start);
        const std::string level = normal.substr(start, end - start);
        reached += level + separator;
        start = end + 1;
        IScanner* below = SubScannerOf(*current, level, false);
        if (!below)
            continue;
        if (reached == normal)
            return Replace(normal, below);
        held.reset(below);
        current = below;
    }
    return nullptr;
}
