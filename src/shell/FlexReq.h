// A request to the user described piece by piece (texts, buttons, icon,
// style, the "do not show again" mode) and shown on the self-sizing
// requester. In hide mode 2 the answer is remembered in the section
// "Hidden Dialogs" of the program ini under the request's key, and a
// remembered answer is given without showing anything.
#pragma once

#include "core/Logger.h"
#include "platform/win32/Types.h"

#include <cstdarg>
#include <optional>
#include <string>

class CWnd;

// What a stored answer holds when none is stored.
constexpr int kNoHiddenAnswer = -9;

// Sent to the main window by a request with style 0x400000; the word
// parameter is the request. The main window answers with
// AnswerFlexRequest, so the request is shown on the main window's thread.
constexpr UINT WM_FLEX_REQUEST = 0x417;

class CFlexReq {
public:
    explicit CFlexReq(CWnd* owner = nullptr, int buttonCount = 1);
    virtual ~CFlexReq() = default;
    CFlexReq(const CFlexReq&) = delete;
    CFlexReq& operator=(const CFlexReq&) = delete;

    // 1..4; other counts are ignored.
    virtual void SetButtonCount(int count);
    virtual int GetButtonCount() const { return m_buttonCount; }
    virtual void SetOwner(CWnd* owner) { m_owner = owner; }
    virtual CWnd* GetOwner() const { return m_owner; }
    // 0: no check box; 1: a check box whose state is only reported; 2: the
    // answer is remembered under key (which must not be empty). False (and
    // nothing changed) for other modes or mode 2 without a key.
    virtual bool SetHideMode(int mode, const char* key);
    virtual bool GetHideMode(int* mode, void* unused, int* second) const;
    virtual int GetHideModeValue() const { return m_hideMode; }

    // The setters format with printf rules (never pass outside text as the
    // format: "%s" and the text). The id setters take the format from the
    // string table; a missing id leaves the text empty.
    virtual void SetText(const char* format, ...) TEV_PRINTF_FORMAT(2, 3);
    virtual void SetTextId(UINT id, ...);
    // Copies into buffer; false without a buffer, with *size below 1, without
    // a text or when the text and its zero do not fit.
    virtual bool GetText(char* buffer, const int* size) const;
    // index is 0-based; indexes outside the button count are ignored.
    virtual void SetButtonText(int index, const char* format, ...) TEV_PRINTF_FORMAT(3, 4);
    virtual void SetButtonTextId(int index, UINT id, ...);
    virtual bool GetButtonText(int index, char* buffer, const int* size) const;
    virtual void SetButtonHelpId(int index, DWORD helpId);
    virtual void SetCheckBoxText(const char* format, ...) TEV_PRINTF_FORMAT(2, 3);
    virtual void SetCheckBoxTextId(UINT id, ...);
    virtual bool GetCheckBoxText(char* buffer, const int* size) const;
    virtual void SetHideChecked(bool ticked) { m_hideTicked = ticked; }
    // After showing: the check box was ticked (or the answer was remembered).
    virtual bool IsHideChecked() const { return m_hideTicked; }
    // After showing: the answer came from the program ini.
    virtual bool IsAnswerRemembered() const { return m_answerRemembered; }
    virtual void SetStyle(DWORD style) { m_style = style; }
    virtual DWORD GetStyle() const { return m_style; }
    virtual void SetIcon(DWORD iconBits) { m_icon = iconBits; }

    // value := the stored result code, or kNoHiddenAnswer; true when one is
    // stored. False without an application object or without a key.
    virtual bool ReadHiddenAnswer(int* value) const;
    virtual void ClearHiddenAnswer();
    // 0..3 for buttons 1 to 4, 4 for a close without an Escape button, -1
    // when no box could be shown (or without the main window for a request
    // that must go through it, or with a bad hide mode).
    virtual int DoModal();
    virtual void Reset();
    virtual void StoreHiddenAnswer(int value);
    virtual int Show();

protected:
    // Replaces a text: formatted when args are given, else copied as it is.
    void StoreString(std::optional<std::string>& field, const char* format, va_list* args);

private:
    CWnd* m_owner = nullptr;
    int m_buttonCount = 1;
    DWORD m_style = 0;
    DWORD m_icon = 0;
    int m_hideMode = 0;
    bool m_hideTicked = false;
    bool m_answerRemembered = false;
    std::optional<std::string> m_text;
    std::optional<std::string> m_buttonTexts[4];
    std::optional<std::string> m_checkBoxText;
    std::optional<std::string> m_hideKey;
    DWORD m_helpIds[4]{};
};

// The main window's answer to WM_FLEX_REQUEST: the request's Show, -1 for
// none.
LRESULT AnswerFlexRequest(WPARAM request);
