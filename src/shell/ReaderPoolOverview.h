// The developer's live view of the media reader pool: its readers with
// their positions, a map of the playing project's objects and a field that
// forces the number of readers the pool keeps.
#pragma once

#include "platform/mfc/Dialog.h"

#include <cstdint>

class CReaderPoolOverviewDialog : public CDialog {
public:
    CReaderPoolOverviewDialog();
    BOOL OnInitDialog() override;
    // At most every 500 ms and only while visible; force skips the wait.
    void Refresh(bool force = false);

    int32_t forcedReaderCount = 0;
    float zoom = 1.0f; // pixels per second
    int32_t offset = 0;

protected:
    void OnTimer(UINT_PTR id);
    void OnForcedCountChanged();
    BOOL OnMouseWheel(UINT flags, short delta, POINT point);
    void OnClose();
    void PostNcDestroy() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void PaintObjectMap(HDC dc, const RECT& area);

    DWORD m_lastRefresh = 0;

    DECLARE_MESSAGE_MAP()
};

// The main-menu command: one overview at most.
void ShowReaderPoolOverview();
// Called from the frame-cache preparation on the main frame's timer.
void RefreshReaderPoolOverview();
CReaderPoolOverviewDialog* GetReaderPoolOverview();
// The readers the pool keeps: the forced count when above 1, else 2.
int GetForcedReaderCount();
