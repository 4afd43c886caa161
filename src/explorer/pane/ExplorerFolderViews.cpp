// The looks of the content folders, the database's categories, the drives
// and the home folder, and the user's choice of look remembered per content
// folder.
#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "explorer/library/FileList.h"
#include "explorer/library/ViewHandler.h"

#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"

namespace {

// The database's categories by their string-table names, and their looks.
constexpr struct {
    UINT name;
    int view;
} kCategoryViews[] = {
    {6277, IconsMode}, {6278, IconsMode}, {6273, DetailsMode}, {6272, DetailsMode}, {6276, DetailsMode}};

bool IsLook(int mode) { return mode >= ListMode && mode <= IconsMode; }

} // namespace

bool CExplorerConfigEasy::ApplyFolderViews()
{
    if (!m_viewState)
        return false;
    // The tree keeps the record's word until the pane shows or hides it.
    m_treeShown = m_viewState->lastViewTree;
    CZQExplorerViewHandler* views = GetViewHandler();
    if (!views)
        return false;
    m_folderViewKeys.clear();
    for (const ExplorerContentFolder& row : ExplorerContentFolders()) {
        // A folder without a setting is no content folder.
        int32_t& mode = m_viewState->directoryViews[row.viewKey];
        if (row.location.empty())
            continue;
        const std::string location = NormalisedExplorerPath(ForwardSlashes(row.location));
        views->SetViewForPath(location, mode);
        m_folderViewKeys[location] = row.viewKey;
    }
    for (const auto& category : kCategoryViews)
        views->SetViewForPath("db::\n" + StringTableText(category.name), category.view);
    return true;
}

bool CExplorerConfigEasyKRVT::ApplyFolderViews()
{
    if (CZQExplorerViewHandler* views = m_viewState ? GetViewHandler() : nullptr) {
        views->SetViewForFolderAlone(PathKindPrefix(FileSystemPath), DetailsMode);
        views->SetViewForFolderAlone(GetSpecialFolderPath(CSIDL_PROFILE), DetailsMode);
    }
    return CExplorerConfigEasy::ApplyFolderViews();
}

int CExplorerConfigEasy::SelectViewForPath(std::string path)
{
    const int registered = CZQExplorerConfig::SelectViewForPath(path);
    if (registered)
        return registered;
    return m_viewState && IsLook(m_viewState->defaultView) ? m_viewState->defaultView : int(DetailsMode);
}

void CExplorerConfigEasy::SetListViewMode(CZQExplorerZqtlcFileList* list, int mode)
{
    if (!list || !IsLook(mode))
        return;
    if (list->GetViewMode() != mode)
        list->SetViewMode(mode);
    CZQExplorerFileEntry* shown = GetCurrentHistoryEntry(list);
    const std::string path = shown ? shown->GetFullPath().GetString() : list->GetCurrentPath().GetString();
    CZQExplorerViewHandler* views = GetViewHandler();
    if (path.empty() || !views)
        return;
    const std::string key = NormalisedExplorerPath(path);
    if (!views->GetViewForPath(key)) {
        if (m_viewState)
            m_viewState->defaultView = mode;
        return;
    }
    views->SetViewForPath(key, mode);
    if (const auto folder = m_folderViewKeys.find(key); folder != m_folderViewKeys.end() && m_viewState)
        m_viewState->directoryViews[folder->second] = mode;
}
