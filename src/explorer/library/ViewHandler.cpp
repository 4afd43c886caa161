/*
 * Keeps a view number per explorer path; a lookup tries the exact path first, then registered
 * folders above it, and gives 0 when none fits.
 */
#include "explorer/library/ViewHandler.h"

#include "explorer/library/FileEntry.h"

std::string NormalisedExplorerPath(const std::string& path)
{
    ExplorerPathKind kind = PathKindOf(path.c_str());
    std::string normal = kind == NoPathKind ? "fs::" + path : path;
    kind = PathKindOf(normal.c_str());
    const char separator = PathKindSeparator(kind);
    // The closing separator confines the prefix test in GetViewForPath to whole levels: a folder
    // "/a" does not cover "/ab".
    if (normal.back() != separator)
        normal += separator;
    return normal;
}

void CZQExplorerViewHandler::SetViewForPath(const std::string& path, int32_t view)
{
    // An existing entry keeps its sub-folder flag; only its view changes.
    if (!path.empty())
        m_views.try_emplace(NormalisedExplorerPath(path), RegisteredView{view, true}).first->second.view = view;
}

void CZQExplorerViewHandler::SetViewForFolderAlone(const std::string& path, int32_t view)
{
    if (!path.empty())
        m_views[NormalisedExplorerPath(path)] = {view, false};
}

int32_t CZQExplorerViewHandler::GetViewForPath(const std::string& path) const
{
    const std::string normal = NormalisedExplorerPath(path);
    if (auto found = m_views.find(normal); found != m_views.end())
        return found->second.view;
    for (const auto& [registered, entry] : m_views)
        if (entry.coversSubFolders && normal.starts_with(registered))
            return entry.view;
    return 0;
}
