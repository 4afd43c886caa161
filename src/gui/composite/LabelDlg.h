// The in-place label editor: a borderless child window with one edit field
// laid over a control whose label the user renames. It opens with the label
// selected, ends on Enter (kept), Escape (cancelled) or loss of focus
// (kept), tells its listeners, and then deletes itself: users create it with
// new and never delete it.
#pragma once

#include "gui/core/ListenerAccu.h"
#include "platform/mfc/Dialog.h"

#include <memory>

class CEdit;

constexpr int ZQLD_STATE_DESTROYED = 0x1;
constexpr int ZQLD_STATE_CANCELLED = 0x2;
constexpr int ZQLD_EDIT_ID = 101;

class CZQ_LabelDlgListener : public virtual CZQ_Listener {
public:
    virtual void zqldLabelDlgClosed(const CZQ_Sender&) {}
};

class CZQ_LabelDlgListenerAccu : public CZQ_ListenerAccu {
public:
    static constexpr DWORD EVENT_CLOSED = 0x1;
    void DispatchClosed(const CZQ_Sender& sender);

private:
    DWORD m_busy = 0;
};

class CZQ_LabelDlg : public CDialog, public CZQ_LabelDlgListenerAccu {
public:
    CZQ_LabelDlg();
    ~CZQ_LabelDlg() override;

    bool Create(void* target, const char* text, const RECT& rect, CWnd* parent, DWORD style, DWORD exStyle);
    void Close(bool cancel);
    void* GetTarget() const { return m_target; }
    CString GetText();
    int GetState() const { return m_state; }
    void ModifyState(int set, int clear) { m_state = set | (m_state & ~clear); }
    CEdit* GetEdit() const { return m_edit.get(); }

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override { Close(false); }
    void OnCancel() override { Close(true); }

protected:
    void PostNcDestroy() override;

private:
    void OnCreated();

    void* m_target = nullptr;
    CString m_text;
    int m_state = 0;
    std::unique_ptr<CEdit> m_edit;
};
