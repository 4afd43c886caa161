// Volumes that go while the explorer shows them.
#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "explorer/library/FolderWatch.h"
#include "mediadb/VolumeManager.h"

void CExplorerConfigEasyKRVT::OnDeviceChange(UINT event, DEV_BROADCAST_HDR* data)
{
    CZQExplorerConfig::OnDeviceChange(event, data);
    if (event == DBT_DEVICEREMOVECOMPLETE && data && data->dbch_devicetype == DBT_DEVTYP_VOLUME)
        (void)zqdba::InvalidateDrive(static_cast<DEV_BROADCAST_VOLUME*>(data)->mountPoint.c_str());
}
