#include "explorer/library/PathHistory.h"

#include "explorer/library/DirectoryScanner.h"

namespace {

constexpr DWORD kTruncated = 1;
constexpr DWORD kPathAdded = 2;
constexpr DWORD kPositionChanged = 4;

} // namespace

template <class Call>
void CZQExplorerPathHistory::Notify(DWORD eventBit, Call&& call)
{
    CZQ_Sender sender(this);
    Dispatch<CZQExplorerPathHistoryListener>(m_notifying, ~DWORD{0}, eventBit, EListenerRule::None,
                                             [&](CZQExplorerPathHistoryListener* listener) {
                                                 call(listener, &sender);
                                                 return true;
                                             });
}

bool CZQExplorerPathHistory::AddPath(const char* path, CZQExplorerScannerFactory* factory)
{
    if (!path || !*path || !factory)
        return false;
    if (CZQExplorerFileEntry* current = GetCurrentEntry(); current && current->IsSamePath(path))
        return false;
    if (m_current < GetCount() - 1) {
        m_entries.erase(m_entries.begin() + m_current + 1, m_entries.end());
        Notify(kTruncated, [](CZQExplorerPathHistoryListener* l, CZQ_Sender* s) { l->OnHistoryTruncated(s); });
    }
    auto entry = std::make_shared<CZQExplorerFileEntry>();
    entry->m_pConfig = m_pConfig;
    entry->Clear();
    WIN32_FIND_DATA findData{};
    findData.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    entry->FillFromResult(new Win32FileResult(path, findData, Folder), path);
    m_entries.push_back(std::move(entry));
    m_current = GetCount() - 1;
    if (m_maximum > 0 && GetCount() > m_maximum) {
        m_entries.pop_front();
        --m_current;
    }
    Notify(kPathAdded, [path](CZQExplorerPathHistoryListener* l, CZQ_Sender* s) { l->OnHistoryPathAdded(s, path); });
    return true;
}

bool CZQExplorerPathHistory::CanStep(bool forward) const
{
    return forward ? m_current < GetCount() - 1 : m_current > 0;
}

bool CZQExplorerPathHistory::Step(bool forward)
{
    if (!CanStep(forward))
        return false;
    m_current += forward ? 1 : -1;
    const int position = Position();
    Notify(kPositionChanged,
           [position](CZQExplorerPathHistoryListener* l, CZQ_Sender* s) { l->OnHistoryPositionChanged(s, position); });
    return true;
}

bool CZQExplorerPathHistory::GoToPosition(int position)
{
    if (position < 0 || position >= GetCount() || position == Position())
        return false;
    m_current = GetCount() - position - 1;
    Notify(kPositionChanged,
           [position](CZQExplorerPathHistoryListener* l, CZQ_Sender* s) { l->OnHistoryPositionChanged(s, position); });
    return true;
}

CZQExplorerFileEntry* CZQExplorerPathHistory::GetEntryAt(int position) const
{
    if (position < 0 || position >= GetCount())
        return nullptr;
    return m_entries[static_cast<size_t>(GetCount() - position - 1)].get();
}

CZQExplorerFileEntry* CZQExplorerPathHistory::GetCurrentEntry() const
{
    return m_current < GetCount() ? m_entries[static_cast<size_t>(m_current)].get() : nullptr;
}
