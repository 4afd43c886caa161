// Volumes that come and go while the explorer shows them: the media
// database reads the drive's volume again, and the active list shows a
// video disc that arrived, or reads its location again.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "explorer/library/FileList.h"
#include "explorer/library/FolderWatch.h"
#include "explorer/library/VideoDiscScanner.h"
#include "mediadb/VolumeManager.h"
#include "platform/mmio/FileSystem.h"

void CExplorerConfigEasy::OnDeviceChange(UINT event, DEV_BROADCAST_HDR* data)
{
    CZQExplorerConfig::OnDeviceChange(event, data);
    if ((event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) || !data ||
        data->dbch_devicetype != DBT_DEVTYP_VOLUME)
        return;
    char letter = 'A';
    for (DWORD units = static_cast<DEV_BROADCAST_VOLUME*>(data)->dbcv_unitmask; units; units >>= 1, ++letter)
        if (units & 1)
            OnVolumeChanged(letter);
    // The pane's host window has no volume handling of its own.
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
    (void)list->Refresh();
}
