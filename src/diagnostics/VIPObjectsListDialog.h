// The model inspector: the objects of one arrangement in a list and the
// whole model (SampleBase with every project, track, object, marker, range
// and undo copy) as a tree of its fields; a snapshot taken at each update.
#pragma once

#include "diagnostics/DebugDialog.h"
#include "model/ModelDump.h"
#include "platform/mfc/CommonControls.h"

class CVIPObjectsListDialog : public CZQ_DebugDialog {
public:
    explicit CVIPObjectsListDialog(ProjektInfo* project);
    ~CVIPObjectsListDialog() override;

    BOOL OnInitDialog() override;
    // Rebuilds the list and, when the listed project exists, the tree.
    void Rebuild();
    // Selects, expands and shows the item at the path below the root; false
    // when the path leads nowhere.
    bool SelectPath(const std::vector<size_t>& path);
    const ModelTreeItem& GetSnapshot() const { return m_snapshot; }
    ProjektInfo* GetListedProject() const { return m_project; }
    CTreeCtrl& GetTree() { return m_tree; }
    CListCtrl& GetList() { return m_list; }

protected:
    void OnUpdate();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    void InsertItem(const ModelTreeItem& item, HTREEITEM parent);

    ProjektInfo* m_project;
    ModelTreeItem m_snapshot;
    CListCtrl m_list;
    CTreeCtrl m_tree;
};

// The single inspector: made and shown when none is open, else nothing.
void ShowVIPObjectsListDialog(ProjektInfo* project);
bool IsVIPObjectsListOpen();
CVIPObjectsListDialog* GetVIPObjectsListDialog();
void SelectObjectInInspector(PlayListEntry* object);
void SelectMarkerInInspector(MarkerListEntry* marker);
