// The media browser of the recorder screen: the explorer pane the recorder
// embeds to let the user pick videos, photos and music with the remote
// control. The pane lives above the recorder; it hands the recorder a
// maker of its browsers at start-up.
#pragma once

#include "platform/win32/Types.h"

class CRecorder;
class CWnd;

#include <functional>
#include <memory>
#include <string>

// The recorder's browsing modes, by the command of the control that chose them.
constexpr UINT ID_RECORDER_BROWSE_VIDEO = 6613, ID_RECORDER_BROWSE_PHOTO = 6614, ID_RECORDER_BROWSE_MUSIC = 6615;
// "Passa alla directory superiore".
constexpr UINT ID_RECORDER_BROWSE_UP = 7042;

class IRecorderMediaBrowser {
public:
    virtual ~IRecorderMediaBrowser() = default;
    // The browser's window inside the recorder window; false when it could not be made.
    virtual bool Create(CWnd* recorder) = 0;
    // A plain path is one of the file system.
    virtual void OpenLocation(std::string location) = 0;
    // Large icons stepped through with the arrow keys, or details.
    virtual void SetKeyNavigation(bool on) = 0;
    virtual std::string GetCurrentLocation() = 0;
    // True where "up" must not lead out of the current location.
    virtual bool IsAtTopDatabaseView() = 0;
    virtual void GoUpOneLevel() = 0;
    virtual bool CanGoBack() = 0;
    virtual bool CanGoForward() = 0;
};

using RecorderMediaBrowserMaker = std::function<std::unique_ptr<IRecorderMediaBrowser>(CRecorder*)>;
void SetRecorderMediaBrowserMaker(RecorderMediaBrowserMaker maker);
// A new browser, or null while nothing makes them.
std::unique_ptr<IRecorderMediaBrowser> MakeRecorderMediaBrowser(CRecorder* recorder);
