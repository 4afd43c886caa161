// Panels of the recorder window: the media-centre start screen with the
// recorder's pages, the start screens of the media pages with the ways into
// their explorer, and the window buttons shown over the picture in full
// screen. All are part of the recorder's remote navigation; their keys go
// to the recorder.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "shell/RemoteControlDialog.h"

#include <string>

class CRecorder;

// The page buttons stand for the recorder's page commands: page = button - 339.
constexpr UINT kStartPageButtonOffset = 339;

// What the start screens share: their skin, the recorder as the owner of
// their remote navigation, and the recorder's keys.
class CVCRStartScreen : public CRemoteControlSubDialog<CZQPako_BeautyDialog> {
public:
    CVCRStartScreen(UINT templateId, CWnd* parent);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    virtual bool LoadSkin() = 0;

    CRecorder* m_pRecorder = nullptr;
};

class CVCRMediaCenterStartDialog : public CVCRStartScreen {
public:
    explicit CVCRMediaCenterStartDialog(CWnd* parent);
    ~CVCRMediaCenterStartDialog() override;

    int GetDefaultRemoteFocusId() override { return 6950; }
    // Asked by the recorder while the screen is shown: Exit closes the
    // recorder; Enter notes the focused control.
    int PreRemoteCommand(int command, int state);

protected:
    bool LoadSkin() override;
    void OnPage(UINT id);
    DECLARE_MESSAGE_MAP()
};

// The start screen of a media page: the media database's views of the
// page's kind and the page's folder, each opening the recorder's explorer
// there; "Indietro" goes back to the TV page. The generic template stands
// in until a page has shown its own.
class CVCRExplorerStartDialog : public CVCRStartScreen {
public:
    CVCRExplorerStartDialog(UINT templateId, CWnd* parent);

    // "Directory" of the page's screen.
    int GetDefaultRemoteFocusId() override;
    // Asked by the recorder while the screen is shown: Exit goes back to
    // the TV page; Enter notes the focused control.
    int PreRemoteCommand(int command, int state);
    UINT TemplateId() const { return m_templateId; }

    // The explorer location of a choice: a media database view
    // ("db::\n<medium>\n<view>") or the page's folder; empty for an id
    // that is no choice.
    static std::string ChoiceLocation(UINT id);
    // Opens the recorder's explorer at the choice and leaves the screen.
    void OnChoice(UINT id);
    void OnBack();

protected:
    // False without recorder or without its controls container.
    bool LoadSkin() override;
    DECLARE_MESSAGE_MAP()

private:
    UINT m_templateId;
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
