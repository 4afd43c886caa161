// The back-and-forward history of a file list: each level kept as a folder
// entry, at most 15 of them, with listeners told of additions, of the
// forward part cut off and of the current position moving.
#pragma once

#include "explorer/library/FileEntry.h"
#include "gui/core/ListenerAccu.h"

#include <deque>
#include <memory>

class CZQExplorerScannerFactory;

class CZQExplorerPathHistoryListener : public virtual CZQ_Listener {
public:
    virtual void OnHistoryTruncated(CZQ_Sender*) {}
    virtual void OnHistoryPathAdded(CZQ_Sender*, const char* /*path*/) {}
    // The position counts from the newest entry (0).
    virtual void OnHistoryPositionChanged(CZQ_Sender*, int /*position*/) {}
};

class CZQExplorerPathHistoryListenerAccu : public CZQ_ListenerAccu {};

class CZQExplorerPathHistory : public CZQExplorerHelpers<CZQExplorerPathHistoryListenerAccu> {
public:
    explicit CZQExplorerPathHistory(CZQExplorerConfig* config) { m_pConfig = config; }

    bool AddPath(const char* path, CZQExplorerScannerFactory* factory);
    bool Step(bool forward);
    bool CanStep(bool forward) const;
    // Positions count from the newest entry (0).
    bool GoToPosition(int position);
    CZQExplorerFileEntry* GetEntryAt(int position) const;
    CZQExplorerFileEntry* GetCurrentEntry() const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    void SetMaximum(int maximum) { m_maximum = maximum; }

private:
    template <class Call>
    void Notify(DWORD eventBit, Call&& call);
    int Position() const { return GetCount() - m_current - 1; }

    std::deque<std::shared_ptr<CZQExplorerFileEntry>> m_entries;
    int m_current = 0;
    int m_maximum = 15;
    DWORD m_notifying = 0;
};
