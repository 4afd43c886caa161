// The modeless record window of the editor: a record dialog that also keeps
// the take it shows, lets the user cut and play it, picks the input device
// from a popup, and stops the recording when playback ends. One exists at a
// time; the functions below open, find and close it, and give it the
// recording keys while the main window has the focus.
#pragma once

#include "recording/RecordDialog.h"

struct MSG;

class CRecordPako : public Rec {
public:
    static constexpr UINT IDD_RECORD_WINDOW_ID = 1014;
    explicit CRecordPako(CWnd* parent, UINT templateId = IDD_RECORD_WINDOW_ID);

    void OnOK() override;
    void OnCancel() override;
    void StopRecording() override;
    virtual void RecordingStateChanged(bool) {}
    virtual bool GetItemRect(int id, RECT* rect);

    void RecordWindowCommand();
    void StopWindowCommand();
    void ChooseDevice(int index);

    bool stopping = false;
    int32_t savedPlayMode = -1;

protected:
    void OnRecordCommand() { RecordWindowCommand(); }
    void OnStopCommand() { StopWindowCommand(); }
    void OnDeviceCommand(UINT id) { ChooseDevice(static_cast<int>(id) - 32820); }
    void OnNcDestroy();
    DECLARE_MESSAGE_MAP()
};

// The record window (null when none).
CRecordPako* GetRecordPako();
// Opens or activates the record window for a project; the template id.
int OpenRecordDialog(ProjektInfo* project, CWnd* parent, int source, int mode);
void CloseRecordWindowFor(ProjektInfo* project);
void CloseRecordWindow();
// 'N' starts and 'S' stops a recording while the window is shown and the
// focus is not in its note field; true when the key was taken.
bool HandleRecordHotkey(const MSG* message);
// Playback of a project stopped: a running recording ends with the next
// buffer and its take ends at the arrangement's end.
void MarkRangeEndStop();
void ForgetTakeObject(PlayListEntry* object);
