// Panels of the recorder window: the media-centre start screen with the
// recorder's pages, and the window buttons shown over the picture in full
// screen. Both are part of the recorder's remote navigation; their keys go
// to the recorder.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "shell/RemoteControlDialog.h"

class CRecorder;

// The page buttons stand for the recorder's page commands: page = button - 339.
constexpr UINT kStartPageButtonOffset = 339;

class CVCRMediaCenterStartDialog : public CRemoteControlSubDialog<CZQPako_BeautyDialog> {
public:
    explicit CVCRMediaCenterStartDialog(CWnd* parent);
    ~CVCRMediaCenterStartDialog() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    int GetDefaultRemoteFocusId() override { return 6950; }
    // Asked by the recorder while the screen is shown: Exit closes the
    // recorder; Enter notes the focused control.
    int PreRemoteCommand(int command, int state);

    // Whether a start screen of the recorder is alive and whether one is shown.
    static bool AnyExists(const CRecorder* recorder);
    static bool AnyShown(const CRecorder* recorder);

protected:
    virtual bool LoadSkin();
    void OnPage(UINT id);
    DECLARE_MESSAGE_MAP()

    CRecorder* m_pRecorder = nullptr;
};

class CVCRControlsFullscreen : public CRemoteControlSubDialog<CZQPako_BeautyDialog> {
public:
    explicit CVCRControlsFullscreen(CWnd* parent);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Shows or hides the buttons (SW_SHOW, SW_HIDE); false without recorder.
    bool ShowControls(int show);
    void SetCaptionText(const char* text);

protected:
    virtual bool LoadSkin();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLeaveFullScreen();
    void OnCloseRecorder();
    void OnMinimise();
    void OnHelp();
    void OnLeaveForEditing();
    DECLARE_MESSAGE_MAP()

private:
    CRecorder* m_pRecorder = nullptr;
};

// The rule of the recorder's child panels in front of their own: the "s"
// key and Escape swallowed, right-button releases passed to the recorder,
// and Enter noted as the recorder's last remote focus.
bool PreTranslateRecorderPanel(MSG* msg, HWND panel, CRecorder* recorder);
