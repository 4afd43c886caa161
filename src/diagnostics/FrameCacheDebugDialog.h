// The frame cache's debug window (dialog 2475): how full the program's
// frame cache is, whether playback found it overloaded, and the frames it
// keeps, most recently used first.
#pragma once

#include "diagnostics/DebugDialog.h"
#include "platform/mfc/StandardControls.h"

#include <string>
#include <vector>

class CDynamicFrameCache;

// The state line and the frame lines the window shows for a cache (null:
// the program made none).
std::string FrameCacheStateLine(const CDynamicFrameCache* cache);
std::vector<std::string> FrameCacheFrameLines(const CDynamicFrameCache* cache);

class CFrameCacheDebugDlg : public CZQ_DebugDialog {
public:
    CFrameCacheDebugDlg();
    ~CFrameCacheDebugDlg() override;

    BOOL OnInitDialog() override;
    // Shows the cache's state and frames anew.
    void Refill();
    CListBox& GetFrames() { return m_frames; }

protected:
    void OnUpdate();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    CListBox m_frames;
};

// Makes the single window on first use, shows it and gives the focus back
// to the main frame.
void ShowFrameCacheDebugWindow();
CFrameCacheDebugDlg* GetFrameCacheDebugDialog();
