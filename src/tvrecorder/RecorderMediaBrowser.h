// The media browser of the recorder screen: the explorer pane the recorder
// embeds to let the user pick videos, photos and music with the remote
// control. The pane lives above the recorder; it hands the recorder a
// maker of its browsers at start-up.
#pragma once

#include "platform/win32/Geometry.h"
#include "platform/user/UserTypes.h"
#include "platform/win32/Types.h"

class CRecorder;
class CWnd;

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The recorder's browsing modes, by the command of the control that chose them.
constexpr UINT ID_RECORDER_BROWSE_VIDEO = 6613, ID_RECORDER_BROWSE_PHOTO = 6614, ID_RECORDER_BROWSE_MUSIC = 6615;
// "Passa alla directory superiore", back and forward through the locations seen.
constexpr UINT ID_RECORDER_BROWSE_UP = 7042, ID_RECORDER_BROWSE_BACK = 7108, ID_RECORDER_BROWSE_FORWARD = 7109;
// The line above the explorer that names its location.
constexpr UINT ID_RECORDER_BROWSE_TITLE = 7110;
// The page's own folder; the four buttons share one place and show one at a time.
constexpr UINT ID_RECORDER_BROWSE_ROOT = 7104, ID_RECORDER_BROWSE_ROOT_PHOTOS = 7105,
               ID_RECORDER_BROWSE_ROOT_MUSIC = 7106, ID_RECORDER_BROWSE_ROOT_VIDEOS = 7107;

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
    // One step back or forward in the locations seen.
    virtual void StepHistory(bool forward) = 0;
    // The details view of the music page: the name as wide as the list leaves it.
    virtual void SetupDetailColumns() = 0;
    // The browser's window shows in the recorder window.
    virtual bool IsShown() = 0;
    virtual void Show(bool show) = 0;
    // Places the browser's window in the recorder's client coordinates.
    virtual void Place(const RECT& rect) = 0;
    // The files of the current entry's kind in the current folder (only the
    // selected ones of a multi-selection), the current entry's place among
    // them and the kind (29 music, 30 and 34 video, 31 picture); false
    // without a current file.
    virtual bool BuildPlayList(std::vector<std::string>* files, int* index, int* kind) = 0;
    // The path of the selected entry; empty for none.
    virtual std::string GetSelectedPath() = 0;
    // Selects the entry of the file in the current folder.
    virtual void SelectFile(std::string path) = 0;
    // The next or previous entry becomes the selected one; 1 when the selection moved.
    virtual int SelectNext(bool keyMode) = 0;
    virtual int SelectPrevious(bool keyMode) = 0;
    // The entry above or below; 1 when the selection moved.
    virtual int NavigateUp() { return 0; }
    virtual int NavigateDown() { return 0; }
    // Opens the current entry: a file starts the recorder's viewer, a folder opens.
    virtual int NavigateOk() { return 0; }
    // A first entry is selected when none is.
    virtual void EnsureSelection() {}
    // The list the remote control steps through; null without one.
    virtual CWnd* ListWindow() { return nullptr; }
    // The focus lies on the browser's window or on its list.
    virtual bool HasFocus(HWND) { return false; }
};

using RecorderMediaBrowserMaker = std::function<std::unique_ptr<IRecorderMediaBrowser>(CRecorder*)>;
void SetRecorderMediaBrowserMaker(RecorderMediaBrowserMaker maker);
// A new browser, or null while nothing makes them.
std::unique_ptr<IRecorderMediaBrowser> MakeRecorderMediaBrowser(CRecorder* recorder);
