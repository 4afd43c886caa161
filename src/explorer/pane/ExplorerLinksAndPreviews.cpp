// Shell links to folders and files, project files told from the rest, the
// preview of a clicked file, the look of the folder shown and the pane's two
// switches.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "explorer/library/FileList.h"
#include "explorer/library/ViewHandler.h"

#include "core/File.h"
#include "core/PathNames.h"
#include "core/Shortcut.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "editing/TemplateSlots.h"
#include "import/FileKinds.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MonitorServices.h"
#include "core/MainFrameServices.h"
#include "listeners/TransportServices.h"
#include "listeners/TvRecorderServices.h"
#include "model/Queries.h"
#include "projectfiles/FileTypes.h"
#include "transport/PreviewTakes.h"

#include <filesystem>
#include <strings.h>

namespace {

constexpr UINT IDS_FOLDER_TYPE = 1765;
// Preview states in which a file is armed before it plays: nothing is
// previewed, or a file is armed already.
constexpr uint32_t kLinksNothingPreviewed = 0x1;
constexpr uint32_t kLinksPreviewArmed = 0x120001;
// The transport's action that previews a given file.
constexpr int kMediaPreviewClass = 0;

bool HasLinkExtension(const std::string& path)
{
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".lnk") == 0;
}

std::string LinkTarget(const std::string& path) { return CShortcut(path.c_str(), true).GetTarget(); }

// The picture an effect of the program's video effects is shown by: its
// title with "preview" after it, as a JPEG beside it.
std::string EffectPreviewPicture(const std::string& path)
{
    std::filesystem::path picture(path);
    picture.replace_filename(picture.stem().string() + "preview.jpg");
    return picture.string();
}

bool HasIfxExtension(const std::string& path)
{
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".ifx") == 0;
}

} // namespace

void CExplorerConfigEasy::GetFolderTypeText(CString* text) { *text = StringTableText(IDS_FOLDER_TYPE).c_str(); }

bool CExplorerConfigEasy::GetFolderLinkTarget(const CZQExplorerFileEntry* entry, std::string* target)
{
    const std::string path = entry ? entry->GetFullPath().GetString() : "";
    if (path.empty() || !HasLinkExtension(path))
        return false;
    const std::string linked = LinkTarget(path);
    if (linked.empty() || !IsDirectory(linked.c_str()))
        return false;
    if (target)
        *target = linked;
    return true;
}

namespace {

bool IsFolderLinkItem(CZQExplorerZqtlcFileEntry* item)
{
    return item && CExplorerConfigEasy::GetFolderLinkTarget(item->GetEntry(), nullptr);
}

// The sorts by name (columns 0 and 4) and by type (2) place the links to folders.
bool SortPlacesFolderLinks(int column) { return column == 0 || column == 2 || column == 4; }

} // namespace

int CExplorerConfigEasy::CompareFileEntries(CZQExplorerZqtlcFileEntry* a, CZQExplorerZqtlcFileEntry* b, int column,
                                            int direction, int nameMode)
{
    const bool aLink = IsFolderLinkItem(a), bLink = IsFolderLinkItem(b);
    if (aLink == bLink || !SortPlacesFolderLinks(column))
        return CZQExplorerConfig::CompareFileEntries(a, b, column, direction, nameMode);
    const CZQExplorerFileEntry* other = (aLink ? b : a)->GetEntry();
    const bool otherIsFolder = other && (other->IsDirectory() || other->IsDrive());
    // The link after a folder, before a file.
    const int linkFirst = otherIsFolder ? 1 : -1;
    return aLink ? linkFirst : -linkFirst;
}

bool CExplorerConfigEasy::AppendFileEntrySortKey(CZQExplorerZqtlcFileEntry* entry, int column, int nameMode,
                                                 std::string& bytes)
{
    return !IsFolderLinkItem(entry) && CZQExplorerConfig::AppendFileEntrySortKey(entry, column, nameMode, bytes);
}

bool CExplorerConfigEasy::IsFileLink(const std::string& folder, const std::string& name)
{
    const std::string path = (std::filesystem::path(folder) / name).string();
    if (!HasLinkExtension(path))
        return false;
    const std::string target = LinkTarget(path);
    return !target.empty() && FileExists(target.c_str()) && !IsDirectory(target.c_str());
}

bool CExplorerConfigEasy::IsNonProjectFile(const char* path)
{
    if (!path || !*path || !FileExists(path) || IsDirectory(path))
        return false;
    const CProjectFileName name(path);
    // A disc project counts by its content, the others by their extension.
    if (name.IsDipFile() || name.IsDiscProjectFile(1))
        return false;
    const bool albumOrPlayList = name.HasExtension(".ALB") || name.HasExtension(".ZAV");
    return name.IsCtfFile() || !(name.IsMovieFile(0) || name.IsLmsFile() || albumOrPlayList);
}

bool CExplorerConfigEasy::PreviewFile(std::string path, bool skipTypeCheck, const CZQExplorerZqtlcFileEntry* entry)
{
    if (path.empty())
        return false;
    char effects[MAX_PATH] = {};
    GetStandardVideoEffectsFolder(effects, sizeof effects);
    if (*effects && path.find(effects) != std::string::npos) {
        // An effect is shown on the selected object when there is one, else
        // through its picture.
        ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
        const bool onObject = project && GetFirstVisualObjectIfShown(project) && HasIfxExtension(path);
        if (!onObject && FileExists(EffectPreviewPicture(path).c_str()))
            path = EffectPreviewPicture(path);
    }
    if (GetTvRecorderServices().IsRecorderMode())
        return false;
    TransportServices& transport = GetTransportServices();
    if (!skipTypeCheck) {
        const int type = GetImportFileType(path.c_str(), __FILE__, __LINE__);
        const uint32_t state = transport.GetPreviewState();
        // A media file clicked anew while nothing plays starts at once: the
        // first hand-over only arms it.
        if (transport.GetPreviewFileClass(type, path.c_str()) == kMediaPreviewClass &&
            !GetAudioEngineServices().IsPlaying() && (!entry || entry != m_lastPreviewed) &&
            (state == kLinksNothingPreviewed || state == kLinksPreviewArmed))
            transport.StartPreviewPlayback(path.c_str());
    }
    transport.StartPreviewPlayback(path.c_str());
    return true;
}

HRESULT CExplorerConfigEasy::PreviewEffectOnObject(ProjektInfo* project, int32_t position, int32_t length,
                                                   const std::string& path)
{
    const HWND monitor = GetMonitorServices().GetVideoMonitorWindow(nullptr);
    if (!project || !monitor || !IsTemplateArrangement(project) || path.empty() || !FileExists(path.c_str()))
        return E_FAIL;
    GetPreviewInsertRun() = {project, position, length};
    ::PostMessage(monitor, WM_COMMAND, ID_PREVIEW_INSERT_STARTED, 0);
    return PreviewFile(path, false, nullptr) ? S_OK : E_FAIL;
}

int CExplorerConfigEasy::GetCurrentFolderViewMode()
{
    CZQExplorerViewHandler* views = GetViewHandler();
    CZQExplorerZqtlcFileList* list = views ? GetActiveExplorerFileList() : nullptr;
    std::string location = list ? list->GetCurrentPath().GetString() : "";
    if (location.empty())
        return -1;
    if (location.find("::") == 2)
        location.erase(0, 4);
    return views->GetViewForPath(location);
}

bool CExplorerConfigEasy::SetStateSwitch(uint32_t offFlag, bool on)
{
    const bool wasOn = !(m_stateFlags & offFlag);
    m_stateFlags = on ? m_stateFlags & ~offFlag : m_stateFlags | offFlag;
    return wasOn;
}
