// Rows of the album download dialog's lists, found by their text or by
// the thumbnail they show.
#pragma once

#include "online/AlbumSyncDialog.h"
#include "online/AlbumSyncList.h"

#include <string>

namespace tev::test {

inline CZqKEBSyncDlgTreeViewItem* AlbumRowNamed(CZqKEBSyncDlgBaseListbox* list, const std::string& name)
{
    for (CZQ_ZQTLCViewItem* at = list->GetItemAt(0); at; at = list->GetNextItem(at))
        if (name == at->GetText().GetString())
            return dynamic_cast<CZqKEBSyncDlgTreeViewItem*>(at);
    return nullptr;
}

// The rows with a thumbnail: the right list's media, not an album's own row.
inline int AlbumRowsWithThumbnails(CZqKEBSyncDlgBaseListbox* list)
{
    int count = 0;
    for (CZQ_ZQTLCViewItem* at = list->GetItemAt(0); at; at = list->GetNextItem(at))
        if (auto* item = dynamic_cast<CZqKEBSyncDlgTreeViewItem*>(at); item && item->Thumbnail())
            ++count;
    return count;
}

} // namespace tev::test
