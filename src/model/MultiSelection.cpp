#include "model/MultiSelection.h"

namespace {

MultiSelectionRecord g_multiSelection;

} // namespace

MultiSelectionRecord& GlobalMultiSelection() { return g_multiSelection; }

void ClearGlobalMultiSelection() { g_multiSelection = MultiSelectionRecord{}; }

CZqMultiSelectionInfo::~CZqMultiSelectionInfo()
{
    if (m_keep)
        g_multiSelection = m_copy;
    else
        ClearGlobalMultiSelection();
}
