// Volumes that come and go while the explorer shows them: the media
// database reads the drive's volume again, and the active list shows a
// video disc that arrived, or reads its location again. Files whose volume
// is not there are reported to the user.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "effectpages/EffectAreaHost.h"
#include "explorer/library/FileList.h"
#include "explorer/library/FolderWatch.h"
#include "explorer/library/MainWindow.h"
#include "explorer/library/Scanner.h"
#include "explorer/library/VideoDiscScanner.h"
#include "mediadb/VolumeManager.h"
#include "shell/FlexReq.h"

#include "core/StringTable.h"
#include "platform/mmio/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// Why a file cannot be had: its network share, its removable volume or its
// disc is not there.
constexpr UINT IDS_SHARE_MISSING = 6364;
constexpr UINT IDS_ASK_NEXT_FILE = 6365;
constexpr UINT IDS_VOLUME_MISSING = 6366;
constexpr UINT IDS_DISC_MISSING = 6367;
constexpr UINT IDS_YES = 1638, IDS_NO = 1940, IDS_OK = 2719;
constexpr DWORD kQuestionStyle = 0x2400, kNoticeStyle = 0x2000;

// The message of a file that cannot be had now; empty when it can, or its
// volume is none of those the message knows.
std::string UnavailableFileMessage(IScannerResult* result)
{
    auto* file = dynamic_cast<IFileResultBase*>(result);
    if (!result || !file || file->IsAvailable(false))
        return {};
    std::string where;
    UINT format = 0;
    if (file->IsNetworkDrive()) {
        format = IDS_SHARE_MISSING;
        (void)file->GetNetworkPath(where);
    } else if (file->IsRemovableDrive() || file->IsCdDrive()) {
        format = file->IsCdDrive() ? IDS_DISC_MISSING : IDS_VOLUME_MISSING;
        (void)file->GetVolumeName(where);
    }
    const char* text = format ? FindStringTableText(format) : nullptr;
    if (!text)
        return {};
    const char* name = result->GetName() ? result->GetName() : "";
    const int length = std::snprintf(nullptr, 0, text, name, where.c_str());
    std::string message(size_t(std::max(length, 0)), '\0');
    (void)std::snprintf(message.data(), message.size() + 1, text, name, where.c_str());
    return message;
}

} // namespace

void CExplorerConfigEasy::OnDeviceChange(UINT event, DEV_BROADCAST_HDR* data)
{
    CZQExplorerConfig::OnDeviceChange(event, data);
    if ((event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE) && data &&
        data->dbch_devicetype == DBT_DEVTYP_VOLUME) {
        char letter = 'A';
        for (DWORD units = static_cast<DEV_BROADCAST_VOLUME*>(data)->dbcv_unitmask; units; units >>= 1, ++letter)
            if (units & 1)
                OnVolumeChanged(letter);
    }
    // The Media Pool hears every device change, after its lists.
    if (CExplorerLayoutWindow* pane = GetExplorerLayoutWindow(); pane && pane->m_hWnd)
        pane->SendMessage(WM_DEVICECHANGE, event, LPARAM(data));
}

void CExplorerConfigEasy::OnVolumeChanged(char letter)
{
    const std::string root = std::string(1, letter) + ":\\";
    (void)zqdba::InvalidateDrive(root.c_str());
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    if (!list)
        return;
    std::string disc;
    const std::string mount = GetDriveRoot(letter);
    if (!mount.empty() && IsVideoDiscFolder(mount, disc))
        list->Navigate(("vb::\n" + disc).c_str());
    RefreshActiveList();
}

bool CExplorerConfigEasy::ReportUnavailableFiles(const std::vector<CZQExplorerFileEntry*>& entries)
{
    const char* question = FindStringTableText(IDS_ASK_NEXT_FILE);
    // A file that can be had, or whose volume the messages do not know, is
    // not reported.
    std::vector<std::string> messages;
    for (CZQExplorerFileEntry* entry : entries)
        if (std::string message = entry ? UnavailableFileMessage(entry->ScannerItem()) : ""; !message.empty())
            messages.push_back(std::move(message));
    for (size_t i = 0; i < messages.size(); ++i) {
        const bool last = i + 1 == messages.size();
        CFlexReq box(GetMainWindow(), last ? 1 : 2);
        box.SetStyle(last ? kNoticeStyle : kQuestionStyle);
        if (last) {
            box.SetText("%s", messages[i].c_str());
            box.SetButtonTextId(0, IDS_OK);
        } else {
            box.SetText("%s\n\n%s", messages[i].c_str(), question ? question : "");
            box.SetButtonTextId(0, IDS_YES);
            box.SetButtonTextId(1, IDS_NO);
        }
        // "No" ends the report.
        if (box.DoModal() == 1 && !last)
            break;
    }
    return true;
}
