// The program's requester: one skinned box for every message and simple
// question, with up to four buttons, an icon, a check box ("do not show
// again") and a help button. A box asked for on a thread other than the UI
// thread is shown by the main window on the UI thread.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "shell/RemoteControlDialog.h"
#include "shell/RequesterLayout.h"
#include "shell/RequesterStyle.h"

#include <functional>
#include <optional>
#include <string>

// The main window's message that shows a worker's requester on the UI
// thread (lParam: the CReqZQGUI; the answer is the modal result).
constexpr UINT WM_SHOW_REQUESTER = 0x41A;

// The requester's template, 275 x 114 dialog units.
constexpr UINT kRequesterTemplateId = 168;

class CReqZQGUI : public CRemoteControlDialog<CZQPako_BeautyDialog> {
public:
    explicit CReqZQGUI(CWnd* owner = nullptr);
    ~CReqZQGUI() override;

    // Hands the caller's texts out to the slots the style uses (message,
    // check box, shown buttons, then the title), in slot order.
    void SetContent(const char* const* texts, int count, DWORD style, UINT iconId, DWORD helpId);

    // On the UI thread (or without an application or its main window) the
    // box runs here; from another thread the main window runs a copy.
    INT_PTR DoModal() override;
    virtual INT_PTR DoModalHere();

    DWORD GetStyle() const { return m_style; }
    DWORD GetResult() const { return m_result; }
    int GetCheckState() const { return m_checkState; }
    UINT GetIconId() const { return m_iconId; }
    DWORD GetHelpId() const { return m_helpId; }
    const std::string& GetText(int slot) const { return m_texts[slot]; }
    const RequesterOffsets& GetOffsets() const { return m_offsets; }
    // The 1-based number of the default button.
    int GetDefaultButton() const;
    // The MessageBox type the box stands for (boxes of ShowRequesterBox);
    // answering from a script maps that type's answers onto the buttons.
    std::optional<UINT> boxType;

    // Ends the box with one of the result bits of how it ended.
    void EndWithButton(DWORD how);
    // Ends the box for a click, key or close command (one of the result bits
    // of how it ended) when the box accepts it.
    void Finish(DWORD how);

    // The box's default button keeps the focus where the plain rule of the
    // remote control would take IDOK or the leftmost button.
    void SetInitialRemoteFocus() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    void DispatchTemplateFileLoaded(CZQIniFileReader* reader, CZQControlTemplateCacheEntry* shared,
                                    CZQControlTemplateCacheEntry* own) override;
    void DrawBackground(CDC* dc, const RECT* area, const RECT* source, const POINT* destination,
                        bool drawCaption) override;

protected:
    // How a click, key or close command ends the box (result bits of how it
    // ended), or 0 when the box stays. Here the numbered buttons always end
    // it and the others unless only the buttons may.
    virtual DWORD AcceptEnd(DWORD how);
    // Called once the skin is loaded and before the parts are placed: a box
    // that sizes itself to its texts grows its controls here.
    virtual void FitToTexts() {}
    // The thread that shows the box runs here: the box is placed and ready.
    virtual void OnShown() {}
    // Plays the scripted answers again after the box dropped its queued
    // messages.
    void ResumeAnswers();

    void OnClose();
    void OnNumberedButton(UINT id);
    void OnCloseButton();
    void OnHelpButton();
    LRESULT OnPlayAnswer(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void LoadIcon();
    void ShowControls();
    void SetTexts();
    bool LoadSkin();
    void LayoutControls();
    void PlaceOnScreen();

    DWORD m_style = ReqStyle::Icon | ReqStyle::Message | ReqStyle::Button1;
    DWORD m_result = 0;
    int m_checkState = 0;
    UINT m_iconId = ReqIcon::Asterisk;
    HICON m_icon = nullptr;
    SIZE m_iconSize{};
    std::string m_texts[ReqSlot::Count];
    RequesterOffsets m_offsets;
    DWORD m_helpId = 0;
    int m_answerRound = 0;
};

// Builds a requester without a parent, gives it the content and runs it;
// the result flags. boxType: the MessageBox type the box stands for.
DWORD RunReqZQGUI(const char* const* texts, int count, DWORD style, UINT iconId, DWORD helpId,
                  std::optional<UINT> boxType = {});

// The main window's answer to WM_SHOW_REQUESTER: runs the requester here;
// 2 without one.
LRESULT ShowRequesterForThread(CReqZQGUI* requester);

// Waits on the UI thread until finished() is true, showing meanwhile the
// requesters that worker threads hand over (a plain join would leave a
// worker's question waiting for this thread for ever).
void WaitAnsweringRequesters(const std::function<bool()>& finished);

// Who answers a requester on the screen. Without one, a person does; with
// one (tests, the program without a display) the box is still made and laid
// out, then each action is played on it like a click or a key.
struct RequesterAction {
    enum class Kind { Button, CloseButton, Ok, Cancel, Close };
    Kind kind = Kind::Button;
    int button = 1; // Kind::Button: 1 to 4
    int tick = -1;  // 0 or 1 sets the check box first; -1 leaves it
};
class IRequesterAnswers {
public:
    virtual ~IRequesterAnswers() = default;
    // The next action on the box (round 0 when it has just opened); none
    // presses its default button.
    virtual std::optional<RequesterAction> NextAction(const CReqZQGUI& box, int round) = 0;
};
// Installs the answers (null: a person answers); returns the ones before.
IRequesterAnswers* SetRequesterAnswers(IRequesterAnswers* answers);
