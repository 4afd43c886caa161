// The capture tools of the online content browser: plain functions that keep
// one modeless screen capture dialog and one modeless capture dialog, hand
// the recorded files over, and prepare the video output mode that screen
// capture needs. All answer S_OK, E_FAIL (no such dialog open, or it
// failed) or E_OUTOFMEMORY (also when the dialog is already open).
#pragma once

#include "platform/user/UserTypes.h"

#include <list>
#include <string>

class CScreenCaptureDlg;
class CWnd;

HRESULT BrowserOpenScreenCapture(CWnd* parent, HWND owner, UINT message, int startCode, int stopCode, int dialogOptions,
                                 const char* layoutFile, UINT captionId);
HRESULT BrowserCloseScreenCapture();
HRESULT BrowserSetPhotoFileName(const char* name, int maxLength);
HRESULT BrowserGetPhotoFileName(std::string* name);
HRESULT BrowserGetScreenCaptureOptions(int* options);
HRESULT BrowserApplyScreenCaptureDefaults();
// templateId and reserved are not used: the capture dialog's own template is taken.
HRESULT BrowserOpenCapture(UINT templateId, CWnd* parent, int reserved, int modeFlags, const char* recordFolder);
// The recordings with files, oldest first, onto the end of the list; the
// folder becomes the newest one's. Closes the dialog.
HRESULT BrowserCloseCapture(std::string* folder, std::list<std::string>* files);
HRESULT PrepareScreenCaptureVideoMode(HWND window);
HRESULT ReleaseScreenCaptureVideoMode();

// The dialog the entry points keep: null when none.
CScreenCaptureDlg* BrowserScreenCaptureDialog();
// Called as a dialog's window goes: true (and the reference cleared) when
// it was the one the entry points keep, which then frees itself.
bool ForgetBrowserScreenCapture(CScreenCaptureDlg* dialog);
// Called as a capture dialog goes.
void ForgetBrowserCapture(const void* dialog);

// The capture services' entries of the content browser, these functions.
void InstallBrowserCaptureServices();
void RemoveBrowserCaptureServices();
