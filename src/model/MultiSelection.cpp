/*
 * Keeps the single record behind GlobalMultiSelection, which callers change in place through the
 * reference.
 */
#include "model/MultiSelection.h"

namespace {

MultiSelectionRecord g_multiSelection;

} // namespace

MultiSelectionRecord& GlobalMultiSelection() { return g_multiSelection; }

void ClearGlobalMultiSelection() { g_multiSelection = MultiSelectionRecord{}; }

void MarkDvdSelectionFile(int32_t index)
{
    if (index == 0)
        g_multiSelection.batch = 1;
    else
        g_multiSelection.options |= MULTI_SELECTION_DVD_FOLLOWER;
}

CZqMultiSelectionInfo::~CZqMultiSelectionInfo()
{
    // Either way, changes made to the record since the constructor took its copy are lost.
    if (m_keep)
        g_multiSelection = m_copy;
    else
        ClearGlobalMultiSelection();
}
