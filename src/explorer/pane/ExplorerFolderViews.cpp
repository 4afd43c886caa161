// The looks of the content folders and the database's categories, and the
// user's choice of look remembered per content folder.
#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "explorer/library/FileList.h"
#include "explorer/library/ViewHandler.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"

#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"

namespace {

struct FolderView {
    const char* key;
    std::string location;
};

std::string WorkFolder(int kind)
{
    std::string folder;
    return SUCCEEDED(GetPathSettingStr(kind, nullptr, &folder, 0)) ? folder : std::string();
}

std::vector<FolderView> ContentFolderViews()
{
    return {
        {"View for AFX Directory", SaveSampleBase.AFXDirectory},
        {"View for Slides Directory", SaveSampleBase.SlideDirectory},
        {"View for Takes Directory", WorkFolder(kWorkFolderTakes)},
        {"View for Titles Directory", SaveSampleBase.TitleDirectory},
        {"View for IFX Directory", SaveSampleBase.IFXDirectory},
        {"View for Visuals Directory", SaveSampleBase.VisualsDirectory},
        {"View for My Audio Directory", GetMyAudioDirectory()},
        {"View for My Videos Directory", GetMyVideoDirectory()},
        {"View for My Pictures Directory", GetMyPictureDirectory()},
        {"View for PlayList Directory", WorkFolder(kWorkFolderProjects)},
        {"View for Capture Directory", WorkFolder(kWorkFolderCapture)},
        {"View for Styles Directory", SaveSampleBase.StyleDirectory},
        {"View for OverlayFX / Deko Directory", SaveSampleBase.OverlayFXDirectory},
        {"View for Episodes Directory", SaveSampleBase.EpisodesDirectory},
    };
}

// The database's categories by their string-table names, and their looks.
constexpr struct {
    UINT name;
    int view;
} kCategoryViews[] = {
    {6277, IconsMode}, {6278, IconsMode}, {6273, DetailsMode}, {6272, DetailsMode}, {6276, DetailsMode}};

bool IsLook(int mode) { return mode >= ListMode && mode <= IconsMode; }

} // namespace

bool CExplorerConfigEasyKRVT::ApplyFolderViews()
{
    CZQExplorerViewHandler* views = GetViewHandler();
    if (!views || !m_viewState)
        return false;
    m_folderViewKeys.clear();
    for (const FolderView& row : ContentFolderViews()) {
        // A folder without a setting is no content folder.
        int32_t& mode = m_viewState->directoryViews[row.key];
        if (row.location.empty())
            continue;
        const std::string location = NormalisedExplorerPath(ForwardSlashes(row.location));
        views->SetViewForPath(location, mode);
        m_folderViewKeys[location] = row.key;
    }
    for (const auto& category : kCategoryViews)
        views->SetViewForPath("db::\n" + StringTableText(category.name), category.view);
    return true;
}

int CExplorerConfigEasyKRVT::SelectViewForPath(std::string path)
{
    const int registered = CZQExplorerConfig::SelectViewForPath(path);
    if (registered)
        return registered;
    return m_viewState && IsLook(m_viewState->defaultView) ? m_viewState->defaultView : int(DetailsMode);
}

void CExplorerConfigEasyKRVT::SetListViewMode(CZQExplorerZqtlcFileList* list, int mode)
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
