/*
 * Lists the objects of one project and shows the whole model as a tree, both copied as text at
 * each rebuild. The tree control mirrors m_snapshot item by item, so a path of child indexes found
 * in the snapshot leads to the matching tree item. The selection functions rely on this, and do
 * nothing while no inspector is open.
 */
#include "diagnostics/VIPObjectsListDialog.h"

#include "listeners/ProgramNotify.h"
#include "ResourceIds.h"
#include "core/MainFrameServices.h"

namespace {

CVIPObjectsListDialog* g_inspector = nullptr;

ProjektInfo* CurrentProject() { return GetMainFrameServices().GetCurrentProject(); }

} // namespace

BEGIN_MESSAGE_MAP(CVIPObjectsListDialog, CZQ_DebugDialog)
    ON_BN_CLICKED(IDC_VIP_UPDATE, OnUpdate)
END_MESSAGE_MAP()

CVIPObjectsListDialog::CVIPObjectsListDialog(ProjektInfo* project)
    : CZQ_DebugDialog(IDD_VIP_OBJECTS_LIST, nullptr, DEBUGDLG_KEEP_PLACEMENT, "CVIPObjectsListDialog.ini"),
      m_project(project ? project : CurrentProject())
{
}

CVIPObjectsListDialog::~CVIPObjectsListDialog()
{
    // An instance that was never registered leaves the pointer alone.
    if (g_inspector == this)
        g_inspector = nullptr;
}

BOOL CVIPObjectsListDialog::OnInitDialog()
{
    CZQ_DebugDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_VIP_OBJECTS, this);
    m_tree.SubclassDlgItem(IDC_VIP_TREE, this);
    m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
    m_list.InsertColumn(1, "StartZeit", LVCFMT_LEFT, 100);
    m_list.InsertColumn(2, "EndZeit", LVCFMT_LEFT, 100);
    m_list.InsertColumn(3, "Track", LVCFMT_LEFT, 100);
    Rebuild();
    return TRUE;
}

void CVIPObjectsListDialog::InsertItem(const ModelTreeItem& item, HTREEITEM parent)
{
    HTREEITEM inserted = m_tree.InsertItem(item.text.c_str(), parent);
    // Children go in at the end in snapshot order, which SelectPath needs to count them.
    for (const ModelTreeItem& child : item.children)
        InsertItem(child, inserted);
}

void CVIPObjectsListDialog::Rebuild()
{
    m_list.DeleteAllItems();
    int row = 0;
    for (const ModelObjectRow& object : ListProjektObjects(m_project)) {
        m_list.InsertItem(row, object.name.c_str());
        m_list.SetItemText(row, 1, object.start.c_str());
        m_list.SetItemText(row, 2, object.end.c_str());
        m_list.SetItemText(row, 3, object.track.c_str());
        ++row;
    }
    // Without a project the tree and the snapshot both stay as they were, so they still match each
    // other.
    if (!m_project)
        return;
    m_tree.DeleteAllItems();
    // The snapshot is replaced along with the tree; paths from an older one could point to other
    // items.
    m_snapshot = BuildModelTree(m_project, 0);
    InsertItem(m_snapshot, TVI_ROOT);
}

// Each number is a child index one level further down: {2, 0} goes to the root's third child and
// then to that item's first child. Running out of children or siblings makes the item null and
// ends the search. An empty path also counts as not found, so the root itself is never selected.
bool CVIPObjectsListDialog::SelectPath(const std::vector<size_t>& path)
{
    HTREEITEM item = m_tree.GetRootItem();
    for (size_t step = 0; item && step < path.size(); ++step) {
        item = m_tree.GetChildItem(item);
        for (size_t n = 0; item && n < path[step]; ++n)
            item = m_tree.GetNextSiblingItem(item);
    }
    if (!item || path.empty())
        return false;
    m_tree.EnsureVisible(item);
    m_tree.Expand(item, TVE_EXPAND);
    m_tree.SelectItem(item);
    return true;
}

void CVIPObjectsListDialog::OnUpdate()
{
    // An update moves to the project that is current now, even if the window was opened for
    // another one.
    m_project = CurrentProject();
    Rebuild();
}

void CVIPObjectsListDialog::PostNcDestroy() { delete this; }

void ShowVIPObjectsListDialog(ProjektInfo* project)
{
    if (g_inspector)
        return;
    auto* inspector = new CVIPObjectsListDialog(project);
    if (!inspector->CreateModeless(nullptr)) {
        delete inspector;
        return;
    }
    g_inspector = inspector;
    inspector->ShowWindow(SW_SHOW);
}

bool IsVIPObjectsListOpen() { return g_inspector != nullptr; }

CVIPObjectsListDialog* GetVIPObjectsListDialog() { return g_inspector; }

void SelectObjectInInspector(PlayListEntry* object)
{
    if (g_inspector)
        g_inspector->SelectPath(FindObjectInTree(g_inspector->GetSnapshot(), object));
}

void SelectMarkerInInspector(MarkerListEntry* marker)
{
    if (g_inspector)
        g_inspector->SelectPath(FindMarkerInTree(g_inspector->GetSnapshot(), CurrentProject(), marker));
}
