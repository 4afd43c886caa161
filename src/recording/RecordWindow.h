// The modeless record window of the editor: a record dialog that also keeps
// the take it shows, lets the user cut and play it, picks the input device
// from a popup, and stops the recording when playback ends. One exists at a
// time; the functions below open, find and close it, and give it the
// recording keys while the main window has the focus.
#pragma once

#include "recording/RecordDialog.h"

struct MSG;

// Posted to the record window's parent when OK ends it after a recording
// (wParam: the window's project).
constexpr UINT kRecordingFinishedMessage = 0x823;

class CRecordPako : public Rec {
public:
    static constexpr UINT IDD_RECORD_WINDOW_ID = 1014;
    explicit CRecordPako(CWnd* parent, UINT templateId = IDD_RECORD_WINDOW_ID);
    UINT TemplateId() const { return templateId_; }

    void OnOK() override;
    void OnCancel() override;
    void StopRecording() override;
    virtual void RecordingStateChanged(bool) {}
    // The command of the window's record button, which the record key sends.
    virtual UINT RecordButtonCommand() const;
    virtual bool GetItemRect(int id, RECT* rect);

    void RecordWindowCommand();
    void StopWindowCommand();
    void ChooseDevice(int index);
    // The input devices as a popup menu under the device button; the
    // chosen one comes back as command 32820 + its number.
    void ShowDeviceMenu();
    // The take shown: zoomed in at the range start or out around the
    // centre; played from the range start (or stopped); its marked range
    // cut out, the take's object following, and then offered as a wave file.
    void ZoomTakeIn();
    void ZoomTakeOut();
    void PlayTake();
    void PlayRecordProject();
    void CutTakeRange();
    // Deletes the take's marked range; its object follows. False when
    // nothing was deleted.
    bool DeleteTakeRange();

    bool stopping = false;
    int32_t savedPlayMode = -1;

protected:
    void OnRecordCommand() { RecordWindowCommand(); }
    void OnStopCommand() { StopWindowCommand(); }
    void OnDeviceCommand(UINT id) { ChooseDevice(static_cast<int>(id) - 32820); }
    void OnNcDestroy();
    // In the take's area the left button drags the range's start or end
    // when it grabs one, else it marks a new range from the clicked frame.
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    enum class Drag { None, Start, End, NewRange };
    // The range border under the point (Start or End), or None.
    Drag BorderAt(CPoint point);
    void RedrawTake();

    UINT templateId_;
    Drag drag_ = Drag::None;
    int32_t dragAnchor_ = 0;
};

// The record window (null when none).
CRecordPako* GetRecordPako();
// Opens or activates the record window for a project: the capture's audio
// recording dialog, given the record folder (when not null) and its
// play-during-recording default (unless -1), or without one the editor's
// own window. The template id, 0 when the window could not be made.
int OpenRecordDialog(ProjektInfo* project, CWnd* parent, const char* source, int mode);
// The same for a window of the record window's kind that `make` builds with
// `templateId`; one of another kind that is open closes first. The
// template id, 0 when the window could not be made.
using RecordWindowMaker = CRecordPako* (*)(CWnd* parent);
int OpenRecordWindowOfKind(ProjektInfo* project, CWnd* parent, UINT templateId, RecordWindowMaker make);
void CloseRecordWindowFor(ProjektInfo* project);
void CloseRecordWindow();
// 'N' starts and 'S' stops a recording while the window is shown and the
// focus is not in its note field; true when the key was taken.
bool HandleRecordHotkey(const MSG* message);
// Playback of a project stopped: a running recording ends with the next
// buffer and its take ends at the arrangement's end.
void MarkRangeEndStop();
void ForgetTakeObject(PlayListEntry* object);
