// Command targets: the message maps every framework object carries, the
// routing of commands (menu items, accelerators, buttons) through them, and
// CCmdUI, by which the framework asks the targets whether a command's menu
// item or button is enabled, checked or named otherwise.
#pragma once

#include "platform/object/Object.h"
#include "platform/user/Messages.h"
#include "platform/user/UserTypes.h"

class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;

// ---- message maps ---------------------------------------------------------------
// An entry's thunk cracks the parameters, calls the handler and stores the
// result; it answers whether the message counts as handled.
using AFX_PMSG = bool (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;           // window message (WM_COMMAND and WM_NOTIFY with code and ids)
    UINT nCode;              // control notification code, CN_COMMAND or CN_UPDATE_COMMAND_UI
    UINT nID;                // first control id
    UINT nLastID;            // last control id (ranges)
    const UINT* pRegistered; // registered message number, read at dispatch time
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Codes of OnCmdMsg: a command, or the question how its user interface looks.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
// Sent by the idle loop to frames and their bars: update the command UI.
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;

// Filled by OnCmdMsg instead of calling when the caller only asks whether a
// handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                                  \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                                                   \
        using TheBaseClass = baseClass;                                                                                \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                                                              \
    {                                                                                                                  \
        0, 0, 0, 0, nullptr, nullptr                                                                                   \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, entries};                                  \
    return &messageMap;                                                                                                \
    }

#define TEV_MSG_ENTRY(msg, code, first, last, body)                                                                    \
    {msg, code, first, last, nullptr, [](CCmdTarget* w_, WPARAM wParam, LPARAM lParam, LRESULT* r_) -> bool {          \
         (void)wParam;                                                                                                 \
         (void)lParam;                                                                                                 \
         ThisClass* self = static_cast<ThisClass*>(w_);                                                                \
         (void)self;                                                                                                   \
         *r_ = 0;                                                                                                      \
         body;                                                                                                         \
         return true;                                                                                                  \
     }},

// Commands and the updates of their user interface.
#define ON_COMMAND(id, fn) TEV_MSG_ENTRY(WM_COMMAND, 0, (id), (id), self->fn())
#define ON_COMMAND_RANGE(id, last, fn) TEV_MSG_ENTRY(WM_COMMAND, 0, (id), (last), self->fn(LOWORD(wParam)))
#define ON_UPDATE_COMMAND_UI(id, fn)                                                                                   \
    TEV_MSG_ENTRY(WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), (id), (id),                                     \
                  self->fn(reinterpret_cast<CCmdUI*>(lParam)))
#define ON_UPDATE_COMMAND_UI_RANGE(id, last, fn)                                                                       \
    TEV_MSG_ENTRY(WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), (id), (last),                                   \
                  self->fn(reinterpret_cast<CCmdUI*>(lParam)))

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Looks the command up in the message map: CN_COMMAND calls its
    // handler, CN_UPDATE_COMMAND_UI its update handler with the CCmdUI in
    // `extra`, a control notification code the control entry. With
    // handlerInfo only reports who would handle it. Routing classes
    // (frames, views, documents) extend it to the targets behind them.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // The first entry of the map chain for the message (and for WM_COMMAND
    // and WM_NOTIFY the code and id), called; false when there is none.
    bool DispatchMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result);
    bool HasMapEntry(UINT message, UINT code, UINT id) const;
};

// The user interface of one command: a menu item (m_pMenu / m_nIndex) or
// another element, for example a bar's button (m_pOther).
class CCmdUI {
public:
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1); // 0 unchecked, 1 checked
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(const char* text);
    // Asks the target for the command's state; without an update handler,
    // a command nobody handles is greyed when disableIfNoHandler is set.
    // True when the target answered.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};

// Whether the target's command UI leaves the command enabled (a command
// without an update handler is enabled).
bool IsCommandEnabled(CCmdTarget* target, UINT id);
