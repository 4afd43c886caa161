// The skinned transport panel: buttons, the shuttle and jog bands, the
// position slider and the time display, created from one fixed control
// table and a skin ini, placed by scaling the skin's coordinates to the
// host's size, painted over the skin background, and routing the commands
// of its controls. CNewTrakoWindowBase is the part a host window mixes in;
// CTransportPanel is the panel as a window of its own, for a host to dock.
#pragma once

#include "transport/TrakoSkin.h"

#include "pictures/DIB.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Wnd.h"
#include "transport/controls/PlayPositionWindows.h"
#include "transport/controls/SkinnedFader.h"

#include <memory>
#include <string>
#include <vector>

class CZQ_DialogToolTips;
class CZQ_ToolTip;
struct NMTTDISPINFO;

enum TrakoControlType : int {
    TRAKO_BUTTON = 1,
    TRAKO_JOG = 2,
    TRAKO_SHUTTLE = 3,
    TRAKO_SLIDER = 4,
    TRAKO_STATIC = 5,
};

// Flags of a control table row.
constexpr int TRAKO_EXTENDED_ONLY = 1;
constexpr int TRAKO_TEXT_BUTTON = 2;
constexpr int TRAKO_POSITION_DEPENDENT = 4;
constexpr int TRAKO_SHUTTLE_TIP = 8;
constexpr int TRAKO_NOT_ROUTED_ON_UPDATE = 16;

// The controls' ids.
enum TrakoControlId : UINT {
    ID_TRAKO_SCROLL = 52402,
    ID_TRAKO_ENHANCED = 52403,
    ID_TRAKO_EXPLORER = 52404,
    ID_TRAKO_FULLSCREEN = 52405,
    ID_TRAKO_GOTO_START = 52406,
    ID_TRAKO_REWIND = 52407,
    ID_TRAKO_STOP = 52408,
    ID_TRAKO_PLAY = 52409,
    ID_TRAKO_FORWARD = 52410,
    ID_TRAKO_RECORD = 52411,
    ID_TRAKO_TAKE_BUTTON = 52415,
    ID_TRAKO_TAKE_MENU = 52416,
    ID_TRAKO_JOG_STATUS = 52418,
    ID_TRAKO_JOG = 52419,
    ID_TRAKO_SHUTTLE_STATUS = 52420,
    ID_TRAKO_SHUTTLE = 52421,
    ID_TRAKO_TIME = 52422,
    ID_TRAKO_SELECT_PREVIOUS = 52423,
    ID_TRAKO_SELECT_NEXT = 52424,
    ID_TRAKO_FILE2ARR = 52433,
    ID_TRAKO_ENHANCED_NORMAL = 52434,
    ID_TRAKO_EXPLORER_ARR = 52435,
    ID_TRAKO_MUTE = 34962,
};

// The take menu's commands.
constexpr UINT ID_TAKE_SET_IN = 33396, ID_TAKE_SET_OUT = 33397, ID_TAKE_GOTO_IN = 33398, ID_TAKE_GOTO_OUT = 33399,
               ID_TAKE_PLAY_RANGE = 33400, ID_TAKE_SAVE = 33401, ID_TAKE_INSERT = 34663;

// The position slider's scale.
constexpr int TRAKO_SLIDER_RANGE = 32000;

struct TrakoControlRow {
    const char* name;
    UINT id;
    int type;
    int flags;
    UINT command;
    UINT second;
};
const TrakoControlRow* GetTrakoControlTable(size_t* count);
const TrakoControlRow* FindTrakoControlRow(UINT id);

// A control that deletes its own object once its window is gone.
template <class T>
class CAutoDeleteControl : public T {
protected:
    void PostNcDestroy() override { delete this; }
};

// The slider: with the wide thumb, a press up to 3 pixels beside the thumb takes it.
class CMyBigClickAreaThumbFader : public ZJ_Fader {
public:
    BOOL HitTestThumb(int x, int y) override;
    bool m_wideThumb = true;
};

class CNewTrakoWindowBase {
public:
    CNewTrakoWindowBase();
    virtual ~CNewTrakoWindowBase();
    CNewTrakoWindowBase(const CNewTrakoWindowBase&) = delete;
    CNewTrakoWindowBase& operator=(const CNewTrakoWindowBase&) = delete;

    virtual CWnd* GetHostWnd() = 0;
    virtual void GetSkinFileAndSection(std::string* file, std::string* section) = 0;
    virtual int GetLayoutHeight();
    virtual void PrepareControls() {}
    virtual void SetControlsVisible(bool visible);
    virtual void LayoutControls(CWnd* only);
    virtual bool ShowsTransportState() { return true; }
    virtual void GetLayoutRects(RECT* scale, RECT* align);
    virtual void GetScrollRange(double* min, double* max);
    virtual bool CreateControls();
    void Relayout() { LayoutControls(nullptr); }
    virtual void PaintBackground(HDC dc);
    // True when the id was the panel's; *result the routed command's answer.
    virtual bool OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo, int* result);
    // Where commands the panel does not handle itself go (the main frame).
    virtual CCmdTarget* GetCommandTarget();

    // What the host's message map does with its controls' messages.
    void OnControlCommand(UINT id);
    void OnControlPressed(UINT id);
    void OnControlReleased(UINT id);
    // Every control's update request (the host sends them while idle).
    void UpdateControls();
    // The time display and the slider follow a new play position.
    void RefreshPositionControls();

    void OnToggleLayout();
    void OnRewindPressed();
    void OnRewindReleased();
    void OnForwardPressed();
    void OnForwardReleased();
    void OnRecord();
    void OnGoToStart();
    int OnScrollPressed(UINT id);
    int OnScrollMoved(UINT id, int value);
    int OnScrollReleased(UINT id);
    void OnTakeButton();
    // The take menu below its button; its commands come back to the host.
    void OnTakeMenu();
    void OnFullScreen();
    // The main frame's insert-mode popup below the file-to-arrangement button.
    void OnFileToArrangementMenu();
    // Selects the object before (after) the current one and puts the cursor at its start.
    void OnSelectNeighbour(bool backwards);
    void OnExplorerPreview();

    // A control's tip: its command's tool tip text (the status text when it
    // has none) with the shortcut; the status text goes to the main frame.
    // Empty when the command has no text.
    std::string OnToolTipNeedText(UINT id);
    // Answers a control's tip request (TTN_NEEDTEXT naming the control by its
    // window): the frame's skinned tip shows the text at the control, else
    // the notification carries it. False when the control has no text.
    bool AnswerToolTip(NMTTDISPINFO* info);
    // The speed or jog offset of the running shuttle action; empty when none runs.
    std::string ShuttleToolTipText();
    // The tip appears on the second request with the same text and cursor
    // position; without show it goes once the left button is up.
    void ShowShuttleToolTip(bool show);
    bool IsShuttleToolTipShown() const { return m_tipShown; }

    // The slider's value of a position.
    int SliderValueOf(double position);
    CWnd* GetControl(UINT id);
    CTrakoSkinReader& Skin();
    static bool IsAltLayoutActive();
    // The panels that exist, in the order they were made.
    static const std::vector<CNewTrakoWindowBase*>& Panels();

protected:
    void UpdateControl(const TrakoControlRow& row, CCmdUI* ui);
    void UpdateVisibility(const TrakoControlRow& row, CWnd* control);
    CWnd* CreateControl(const TrakoControlRow& row, const RECT& rect, const RECT& inner, const RECT& source,
                        const CDIB* states[4]);
    RECT ReferenceRect();
    RECT ScaleRect(const TrakoControlRow& row, const RECT& scale, const RECT& align, const RECT& reference);
    bool ButtonActionShown(int action);
    void StartButtonShuttle(int action, double speed);
    void EndButtonShuttle(int action);

    std::unique_ptr<CDIB> m_background;
    CTrakoSkinReader m_skin;
    std::unique_ptr<CZQ_ToolTip> m_toolTip;
    std::string m_tipText;
    POINT m_tipCursor{0, 0};
    int m_tipRepeats = 0;
    bool m_tipShown = false;
    bool m_controlsVisible = true;
    int m_layoutPending = 0;
};

// The panel as a child window of its own, sized by its host.
class CTransportPanel : public CWnd, public CNewTrakoWindowBase {
public:
    CTransportPanel(std::string skinFile, std::string section);
    ~CTransportPanel() override;
    BOOL Create(CWnd* parent, const RECT& rect, UINT id);

    CWnd* GetHostWnd() override { return this; }
    void GetSkinFileAndSection(std::string* file, std::string* section) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The panel's routing first, then the window's own.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    using CNewTrakoWindowBase::OnCmdMsg;

private:
    std::string m_skinFile;
    std::string m_section;
    // Asks for a control's tip while the mouse rests on it.
    std::unique_ptr<CZQ_DialogToolTips> m_tips;
};

// The program's transport skin below the program folder, and its section.
constexpr const char* kTransportSkinFile = "Bitmaps/newtrako/trako.ini";
constexpr const char* kTransportSkinSection = "newtrako";
