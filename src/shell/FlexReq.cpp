/*
 * Collects the parts of a user request, shows it and turns the dialog's result code into an answer
 * number. The setters fill the fields, DoModal picks the thread, and Show reads the fields and
 * runs the dialog. In hide mode 2, Show first looks for a result code in the program ini and may
 * answer from it without a dialog. The button count must be set before button texts and help ids,
 * because the setters drop indexes beyond it. After Show, the fields for the tick and the
 * remembered answer tell how the answer came about.
 */
#include "shell/FlexReq.h"

#include "core/StringTable.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Window.h"
#include "shell/ButtonTexts.h"
#include "shell/HiddenDialogs.h"
#include "shell/ProgramIni.h"
#include "shell/Req.h"
#include "shell/RequesterQuestions.h"

#include <cstdio>
#include <cstring>

namespace {

// Texts are cut to this many bytes, on a character boundary.
constexpr size_t kMaxRequestText = 3999;

// Formats in two passes: the first only measures, the second writes. An empty result and a
// formatting error both give an empty string.
std::string Formatted(const char* format, va_list args)
{
    va_list again;
    // Measuring uses up an argument list, so it runs on a copy and leaves args fresh for the
    // second pass.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    if (length <= 0)
        return {};
    // The extra byte takes the zero that vsnprintf writes; the resize afterwards drops it.
    std::string text(size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(length));
    if (text.size() > kMaxRequestText) {
        size_t cut = kMaxRequestText;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If a two-byte character sits at
        // 3998 and 3999, the cut moves back to 3998 and the whole character goes.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return text;
}

// Text and ending zero must both fit: "Yes" needs *size of at least 4. On false the buffer is
// untouched, and size is never updated with the length needed.
bool CopyOut(const std::optional<std::string>& text, char* buffer, const int* size)
{
    if (!buffer || !size || *size < 1 || !text || text->size() + 1 > size_t(*size))
        return false;
    std::memcpy(buffer, text->c_str(), text->size() + 1);
    return true;
}

// The answer of a result code: 0..3 for buttons 1 to 4, 4 for a close.
int AnswerOfCode(int code)
{
    switch (code & 7) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case ReqCode::Closed: return 4;
    default: return -1;
    }
}

} // namespace

CFlexReq::CFlexReq(CWnd* owner, int buttonCount)
{
    // Reset comes first because it clears the owner and sets one button. A count outside 1 to 4 is
    // then ignored and leaves that one button.
    Reset();
    m_owner = owner;
    SetButtonCount(buttonCount);
}

void CFlexReq::Reset()
{
    m_owner = nullptr;
    m_buttonCount = 1;
    m_style = 0;
    m_icon = 0;
    m_hideMode = 0;
    m_hideTicked = false;
    m_answerRemembered = false;
    m_text.reset();
    for (auto& text : m_buttonTexts)
        text.reset();
    m_checkBoxText.reset();
    m_hideKey.reset();
    std::fill(std::begin(m_helpIds), std::end(m_helpIds), 0);
}

void CFlexReq::SetButtonCount(int count)
{
    if (count >= 1 && count <= 4)
        m_buttonCount = count;
}

bool CFlexReq::SetHideMode(int mode, const char* key)
{
    // Modes 0 and 1 ignore the key argument and leave a key set earlier in place.
    if (mode == 0 || mode == 1) {
        m_hideMode = mode;
        return true;
    }
    if (mode != 2 || !key || !*key)
        return false;
    m_hideMode = 2;
    m_hideKey = key;
    return true;
}

bool CFlexReq::GetHideMode(int* mode, void*, int* second) const
{
    if (mode)
        *mode = m_hideMode;
    // There is no second value to report, so it is always 0.
    if (second)
        *second = 0;
    return true;
}

void CFlexReq::StoreString(std::optional<std::string>& field, const char* format, va_list* args)
{
    // A null format leaves the field without a text, for which the getters return false; an empty
    // format stores an empty text, which they copy out.
    field.reset();
    if (!format)
        return;
    field = args ? Formatted(format, *args) : std::string(format);
}

// The variadic setters differ only in the field; each hands its arguments on.
#define TEV_STORE_FORMATTED(field, format)                                                                             \
    do {                                                                                                               \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        StoreString(field, format, &args);                                                                             \
        va_end(args);                                                                                                  \
    } while (0)

// A macro because va_start must stand in the variadic function itself. A missing id passes no
// arguments, so an empty text is stored and nothing is formatted.
#define TEV_STORE_FROM_TABLE(field, id)                                                                                \
    do {                                                                                                               \
        va_list args;                                                                                                  \
        va_start(args, id);                                                                                            \
        const char* tableFormat = FindStringTableText(id);                                                             \
        StoreString(field, tableFormat ? tableFormat : "", tableFormat ? &args : nullptr);                             \
        va_end(args);                                                                                                  \
    } while (0)

void CFlexReq::SetText(const char* format, ...) { TEV_STORE_FORMATTED(m_text, format); }

void CFlexReq::SetTextId(UINT id, ...) { TEV_STORE_FROM_TABLE(m_text, id); }

void CFlexReq::SetButtonText(int index, const char* format, ...)
{
    // Checked against the current count: with one button, index 1 is dropped, and raising the
    // count later does not bring its text back.
    if (index >= 0 && index < m_buttonCount)
        TEV_STORE_FORMATTED(m_buttonTexts[index], format);
}

void CFlexReq::SetButtonTextId(int index, UINT id, ...)
{
    if (index >= 0 && index < m_buttonCount)
        TEV_STORE_FROM_TABLE(m_buttonTexts[index], id);
}

void CFlexReq::SetCheckBoxText(const char* format, ...) { TEV_STORE_FORMATTED(m_checkBoxText, format); }

void CFlexReq::SetCheckBoxTextId(UINT id, ...) { TEV_STORE_FROM_TABLE(m_checkBoxText, id); }

#undef TEV_STORE_FORMATTED
#undef TEV_STORE_FROM_TABLE

bool CFlexReq::GetText(char* buffer, const int* size) const { return CopyOut(m_text, buffer, size); }

bool CFlexReq::GetButtonText(int index, char* buffer, const int* size) const
{
    // Checked against the four slots, not the count, so a text set before the count was lowered
    // can still be read.
    return index >= 0 && index < 4 && CopyOut(m_buttonTexts[index], buffer, size);
}

bool CFlexReq::GetCheckBoxText(char* buffer, const int* size) const { return CopyOut(m_checkBoxText, buffer, size); }

void CFlexReq::SetButtonHelpId(int index, DWORD helpId)
{
    if (index >= 0 && index < m_buttonCount)
        m_helpIds[index] = helpId;
}

bool CFlexReq::ReadHiddenAnswer(int* value) const
{
    // Set before the early return, so the caller has a defined value even without an ini or a key.
    if (value)
        *value = kNoHiddenAnswer;
    CProgramIni* ini = GetAppIni();
    if (!ini || !m_hideKey)
        return false;
    const int stored = ini->GetIniInt(kHiddenDialogsSection, m_hideKey->c_str(), kNoHiddenAnswer);
    if (value)
        *value = stored;
    return stored != kNoHiddenAnswer;
}

void CFlexReq::StoreHiddenAnswer(int value)
{
    if (CProgramIni* ini = GetAppIni(); ini && m_hideKey)
        ini->WriteIniInt(kHiddenDialogsSection, m_hideKey->c_str(), value, nullptr);
}

// The entry is not removed but overwritten with -9, which ReadHiddenAnswer reports as nothing
// stored.
void CFlexReq::ClearHiddenAnswer() { StoreHiddenAnswer(kNoHiddenAnswer); }

int CFlexReq::DoModal()
{
    if (!(m_style & FlexStyle::ThroughMainWindow))
        return Show();
    // The whole request runs on the main window's thread: another thread
    // sends it there (a UI thread that waits for a worker answers it
    // meanwhile, WaitAnsweringRequesters); that thread shows it at once.
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->GetMainWnd() : nullptr;
    const HWND window = main ? main->GetSafeHwnd() : nullptr;
    if (!window || !::IsWindow(window))
        return -1;
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        return Show();
    // SendMessage waits for the answer, so this object stays alive while the other thread uses it
    // through the pointer. A posted message would not give that guarantee.
    return int(::SendMessage(window, WM_FLEX_REQUEST, reinterpret_cast<WPARAM>(this), 0));
}

LRESULT AnswerFlexRequest(WPARAM request) { return request ? reinterpret_cast<CFlexReq*>(request)->Show() : -1; }

int CFlexReq::Show()
{
    const std::string text = m_text.value_or("");
    std::string buttons[4];
    const char* buttonTexts[4] = {};
    // Slots from the button count on stay null. The pointers lead into buttons, which must outlive
    // the dialog call.
    for (int i = 0; i < m_buttonCount; ++i) {
        buttons[i] = m_buttonTexts[i].value_or("");
        // An empty caption still makes a button: the count decides.
        buttonTexts[i] = buttons[i].empty() ? " " : buttons[i].c_str();
    }
    m_answerRemembered = false;

    // Stays in place when the hide mode is none of the three, so such a request ends with -1.
    int code = ReqCode::Failed;
    if (m_hideMode == 0) {
        code = ShowReqDialog(m_style, text.c_str(), buttonTexts, m_helpIds, m_icon, m_owner);
    } else if (m_hideMode == 1) {
        const std::string check = m_checkBoxText.value_or("");
        code = ShowReqDialogEx(m_style, text.c_str(), check.c_str(), buttonTexts, m_helpIds, m_icon, m_owner);
        if (code >= 0)
            m_hideTicked = code & ReqCode::Ticked;
    } else if (m_hideMode == 2) {
        int stored = kNoHiddenAnswer;
        if (ReadHiddenAnswer(&stored)) {
            const int button = stored & 7;
            // A style bit can exclude a button from being remembered. If the ini still holds such
            // an answer, it is wiped and the user is asked again.
            if (button >= 1 && button <= 4 && (m_style & FlexStyle::NotRemembered(button))) {
                ClearHiddenAnswer();
                stored = kNoHiddenAnswer;
            }
        }
        // The ini holds the raw result code, so it goes through the same conversion as a fresh
        // one: a stored code whose low three bits are 2 answers 1, the second button. Negative
        // values lead to the dialog.
        if (stored >= 0) {
            m_answerRemembered = true;
            m_hideTicked = true;
            return AnswerOfCode(stored);
        }
        std::string check = m_checkBoxText.value_or("");
        if (check.empty())
            check = StringTableText(IDS_DO_NOT_SHOW_AGAIN);
        code = ShowReqDialogEx(m_style, text.c_str(), check.c_str(), buttonTexts, m_helpIds, m_icon, m_owner);
        const int button = code & 7;
        // Only buttons 1 to 4 can be excluded by style; a ticked close without a button is stored
        // as well.
        const bool keptButton = button >= 1 && button <= 4 && !(m_style & FlexStyle::NotRemembered(button));
        if (code >= 0 && (code & ReqCode::Ticked) && (keptButton || button < 1 || button > 4))
            StoreHiddenAnswer(code);
    }
    // A failed dialog returns before the tick is updated, so m_hideTicked keeps its earlier value.
    if (code < 0)
        return -1;
    m_hideTicked = code & ReqCode::Ticked;
    return AnswerOfCode(code);
}
