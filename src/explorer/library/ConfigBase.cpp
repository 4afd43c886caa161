/*
 * Keeps the folder filters in a map ordered by path and gives file lists their default columns,
 * with the usual titles or the caller's.
 */
#include "explorer/library/ConfigBase.h"

#include "explorer/library/FileList.h"
#include "gui/composite/TreeListView.h"

bool CZQFolderFilterTable::Set(const std::string& path, const CZQFolderScannerFilter* filter)
{
    // Indexing makes a default entry for a new path, so a null filter still registers one and
    // leaves an existing entry as it was.
    CZQFolderScannerFilter& entry = m_filters[path];
    if (filter)
        entry.CopyFrom(*filter);
    return true;
}

CZQFolderScannerFilter* CZQFolderFilterTable::Find(const std::string& path)
{
    if (auto exact = m_filters.find(path); exact != m_filters.end())
        return &exact->second;
    // A shorter prefix sorts first: with the keys "a/" and "a/b/", the path "a/b/c" gets the
    // filter of "a/".
    for (auto& [key, filter] : m_filters)
        if (path.compare(0, key.size(), key) == 0)
            return &filter;
    return nullptr;
}

void CZQExplorerConfigBase::SetDefaultColumns(CZQ_ZQTLCView& view)
{
    // The headers are UTF-8, the code page the views draw.
    SetDefaultColumns(view, "\"\",\"Name\",\"Typ\",\"Größe\",\"geändert am\"");
}

void CZQExplorerConfigBase::SetDefaultColumns(CZQ_ZQTLCView& view, const char* titles)
{
    view.SetColumns("0,4,2,5,6", "0,200,50,100,200", titles);
}

void CZQExplorerConfigBase::SetupListColumns(CZQExplorerZqtlcFileList* list)
{
    if (CZQ_ZQTLCView* view = list ? list->GetView() : nullptr)
        SetDefaultColumns(*view);
}
