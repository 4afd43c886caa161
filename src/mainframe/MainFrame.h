// The program's one multi-document frame window: the menu, the project
// windows in its client area, the main screen's bars and the status line
// with the progress display of long operations.
#pragma once

#include "platform/mfc/Frame.h"
#include "shell/RichEditCtrlEx.h"

#include <cstdint>
#include <string>

class COldWorkDisplay;
struct ProjektInfo;

// What the frame draws of the long operation running now: its range and
// value, set by the operation that starts it.
struct ProgressValues {
    bool running = false;
    int64_t start = 0;
    int64_t end = 0;
    int64_t current = 0;
    // The bar's right end as last drawn, in pixels.
    int lastBarX = 0;
    // The status text from before the remaining time was shown.
    char rememberedText[1024] = {};
};
ProgressValues& GetProgressValues();

// An object's share of a progress: two values of the object, and the two
// bounds of the object it is measured against.
struct ObjectProgress {
    bool enabled = false;
    int64_t first = 0;
    int64_t second = 0;
};

// The progress kinds of SetProgressStatus.
constexpr int PROGRESS_KIND_TIMED = 1;
constexpr int PROGRESS_KIND_COUNTED = 2;
// The reset reason that also empties the status text.
constexpr int PROGRESS_RESET_ALL = 1574;

class CMainFrame : public CMDIFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    // The arrangement shown in the active project window.
    ProjektInfo* GetActiveProject() const;

    void SetStatusText(const char* text);
    const char* GetStatusText() const { return m_statusText; }
    // The previous lock.
    bool LockStatusText(bool lock);
    void SetProgressTitle(const char* title) { m_progressTitle = title ? title : ""; }
    void SetProgressStatus(const char* text, int current, int total, int kind);
    int ResetProgressStatus(int reason);
    // A negative position is an increment.
    LRESULT OnProgressPosition(int64_t position);
    void ShowObjectProgress(const ObjectProgress& object, const ObjectProgress& reference);
    void HideFloatingTips();
    // The application's idle work: wave-out units left open but idle are
    // closed while nothing plays.
    void OnIdleWork();

    // The bottom tool bar's status area; none until the bar exists.
    void SetWorkDisplay(COldWorkDisplay* display) { m_workDisplay = display; }

protected:
    int OnCreate(LPCREATESTRUCT cs);
    // The program-wide brushes go with the window.
    void OnDestroy();
    // With a round-corner size from the skin, the window's corners are rounded.
    void OnSize(UINT type, int cx, int cy);
    // A second start recognises a running program by this answer: the
    // message's own registered number.
    LRESULT OnCheckMultipleInstances(WPARAM, LPARAM);
    LRESULT OnProgressPositionMessage(WPARAM position, LPARAM);
    LRESULT OnStatusTextMessage(WPARAM, LPARAM text);
    // Only the first query of a session asks the projects.
    LRESULT OnQueryEndSession(WPARAM, LPARAM);
    LRESULT OnAnswerTrue(WPARAM, LPARAM) { return 1; }
    LRESULT OnAnswerZero(WPARAM, LPARAM) { return 0; }
    LRESULT OnIgnore(WPARAM, LPARAM) { return 0; }

    DECLARE_MESSAGE_MAP()

private:
    void ShowStatus(const char* text, bool redraw);
    void ShowRemainingTime(const ProgressValues& progress, uint32_t now);
    // Draws the bar up to x; false when the 25 ms since the last drawing
    // have not passed.
    bool DrawProgressBar(int x);

    char m_statusText[1024] = {};
    bool m_statusLocked = false;
    std::string m_progressTitle;
    // 0: no remaining time is estimated.
    uint32_t m_progressStartTime = 0;
    int m_lastPercent = 0;
    uint32_t m_lastBarDrawTime = 0;
    COldWorkDisplay* m_workDisplay = nullptr;
    int m_endSessionQueries = 0;
    CRichEditCtrlEx m_richEdit;
    // The ellipse of the window's rounded corners; none without a skin value.
    SIZE m_roundCorner{0, 0};
};

// The screen's bits per pixel, read when the main frame's window is made.
int GetScreenColorDepth();

// Registered once: the message a second start sends to find this one.
UINT GetCheckMultipleInstancesMessage();
