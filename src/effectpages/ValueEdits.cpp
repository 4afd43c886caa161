/*
 * Turns typed text into values when Enter is pressed or the focus leaves, and then rewrites the
 * field from the stored value. The number edits share that path and leave parsing and formatting
 * to their subclasses, telling the parent of a change by message. The length edit writes to the
 * project's objects instead and finds edits by comparing with the text it last showed. The undo
 * edit only compares its text between gaining and losing the focus.
 */
#include "effectpages/ValueEdits.h"

#include "core/MainFrameServices.h"
#include "core/ResourceString.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "model/Undo.h"
#include "video/ObjectLengths.h"
#include "video/TransitionInfo.h"

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstdlib>

namespace {

std::string WithoutOuterSpaces(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string WindowTextOf(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return static_cast<const char*>(text);
}

constexpr UINT IDS_SECONDS_WITH_UNIT = 4489;
constexpr UINT IDS_SECONDS_ONE_DECIMAL = 4484;

} // namespace

// No flag records typing: text that is put back to the formatted value counts as untouched.
bool CEasyFxNumberEdit::IsTyped() const { return WindowTextOf(*this) != FormatValue(); }

void CEasyFxNumberEdit::ShowValue()
{
    SetEditText(FormatValue().c_str());
    SetSel(0, -1);
    ::SendMessage(m_hWnd, EM_SCROLLCARET, 0, 0);
}

void CEasyFxNumberEdit::ConfirmTyping()
{
    // Blank text keeps the old value. After Enter the field stays blank; on leaving it, WindowProc
    // shows the value again.
    const std::string text = WithoutOuterSpaces(WindowTextOf(*this));
    if (text.empty())
        return;
    // The message is sent synchronously and only for a changed value, so a value the parent sets
    // while handling it is the one shown below.
    if (TakeText(text))
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_EASYFX_EDIT_VALUE, reinterpret_cast<WPARAM>(m_hWnd), MessageValue());
    // "12abc" reads 12 afterwards.
    ShowValue();
}

BOOL CEasyFxNumberEdit::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN) {
        if (msg->wParam == VK_RETURN) {
            // Enter and Escape are swallowed even when nothing was typed, so they do not go on to
            // the dialog's default handling.
            if (IsTyped())
                ConfirmTyping();
            return TRUE;
        }
        if (msg->wParam == VK_ESCAPE) {
            if (IsTyped())
                ShowValue();
            return TRUE;
        }
    }
    return CZQ_Edit::PreTranslateMessage(msg);
}

LRESULT CEasyFxNumberEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class goes first, so its own focus handling cannot undo the selection made here.
    const LRESULT result = CZQ_Edit::WindowProc(message, wParam, lParam);
    if (message == WM_SETFOCUS) {
        SetSel(0, -1);
    } else if (message == WM_KILLFOCUS) {
        if (IsTyped())
            ConfirmTyping();
        ShowValue();
    }
    return result;
}

void CEasyFxEditIntValue::SetValue(int value, bool force)
{
    // Without `force` an equal value leaves the field alone, including text still being typed;
    // with it the text is rewritten.
    if (!force && value == m_value)
        return;
    m_value = value;
    if (m_hWnd)
        ShowValue();
}

std::string CEasyFxEditIntValue::FormatValue() const
{
    return m_value == kNoValue ? std::string() : std::to_string(m_value);
}

bool CEasyFxEditIntValue::TakeText(const std::string& text)
{
    // Text without a leading number reads as 0.
    const auto value = static_cast<int32_t>(std::atol(text.c_str()));
    if (value == m_value)
        return false;
    m_value = value;
    return true;
}

void CEasyFxEditFloatValue::SetValue(float value, bool force)
{
    if (!force && value == m_value)
        return;
    m_value = value;
    if (m_hWnd)
        ShowValue();
}

std::string CEasyFxEditFloatValue::FormatValue() const
{
    if (m_value == kNoValue)
        return {};
    char text[64];
    // A value of 1.234 shows as "1.23". As IsTyped compares formatted texts, passing through the
    // field does not cut the value down to 1.23.
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(m_value));
    return text;
}

bool CEasyFxEditFloatValue::TakeText(const std::string& text)
{
    const auto value = static_cast<float>(std::atof(text.c_str()));
    if (value == m_value)
        return false;
    m_value = value;
    return true;
}

LRESULT CEasyFx_UndoEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // One undo call is made for a whole visit to the field, however many keys were pressed, and
    // none if the text ends as it began.
    if (message == WM_SETFOCUS) {
        m_textAtFocus = WindowTextOf(*this);
    } else if (message == WM_KILLFOCUS && WindowTextOf(*this) != m_textAtFocus) {
        if (ProjektInfo* project = GetMainFrameServices().GetCurrentProject())
            CreateUndoProjekt(project);
    }
    return CZQ_Edit::WindowProc(message, wParam, lParam);
}

void CEasyFx_LengthEdit::Clear()
{
    // The text stays as it is until the next Refresh, which blanks it.
    m_project = nullptr;
    m_object = nullptr;
}

void CEasyFx_LengthEdit::SetObject(ProjektInfo* project, PlayListEntry* object)
{
    m_project = project;
    m_object = object;
    Refresh();
}

bool CEasyFx_LengthEdit::IsEdited() const { return m_hWnd && WindowTextOf(*this) != m_shown; }

// The unit is left out while the user is in the field, so that only the number is there to edit.
void CEasyFx_LengthEdit::Refresh() { Show(!m_hWnd || ::GetFocus() != m_hWnd); }

int32_t CEasyFx_LengthEdit::LengthInSamples() const
{
    if (m_mode == OBJECT_LENGTH)
        return m_object->ple_EndZeit - m_object->ple_StartZeit;
    CTransitionInfo transition;
    // A transition is stored with the object before this one, so the first object on a track has
    // length 0.
    PlayListEntry* previous = GetPrevTrackObject(m_object);
    if (!previous)
        return 0;
    transition.ReadFromObject(previous);
    return transition.GetLength(m_project);
}

void CEasyFx_LengthEdit::Show(bool withUnit)
{
    std::string text;
    if (m_project && m_object) {
        const double seconds = ProjektSamplesToMilliseconds(m_project, LengthInSamples()) * 0.001;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer,
                      LoadStringChecked(withUnit ? IDS_SECONDS_WITH_UNIT : IDS_SECONDS_ONE_DECIMAL).c_str(), seconds);
        text = buffer;
    }
    // Equal text is not set again, which leaves the caret and selection where they are.
    if (m_hWnd && WindowTextOf(*this) != text)
        SetEditText(text.c_str());
    // Has to follow each write to the field, or IsEdited would take the program's own text for
    // typing.
    m_shown = text;
}

void CEasyFx_LengthEdit::Commit()
{
    if (!m_project || !m_object || !m_hWnd)
        return;
    std::string text = WithoutOuterSpaces(WindowTextOf(*this));
    // A decimal comma works too: "1,5" becomes 1.5 seconds, which is 1500 ms before the conversion
    // to samples.
    std::replace(text.begin(), text.end(), ',', '.');
    const double seconds = std::atof(text.c_str());
    if (seconds > 0) {
        const auto samples = static_cast<int32_t>(std::lround(ProjektMillisecondsToSamples(m_project, seconds * 1000)));
        // A tiny positive time can still round to 0 samples; it is dropped like zero, negative or
        // unreadable input.
        if (samples > 0) {
            if (m_mode == TRANSITION_LENGTH)
                SetObjectTransitionLength(m_project, GetPrevTrackObject(m_object), samples, 1);
            else
                SetObjectLength(m_project, m_object, samples, true, false);
        }
    }
    // Reads the length back from the object, so rejected input disappears and the field shows what
    // is really set.
    Refresh();
}

BOOL CEasyFx_LengthEdit::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN) {
        if (msg->wParam == VK_RETURN) {
            if (IsEdited())
                Commit();
            return TRUE;
        }
        if (msg->wParam == VK_ESCAPE) {
            if (IsEdited())
                Refresh();
            return TRUE;
        }
    }
    return CZQ_Edit::PreTranslateMessage(msg);
}

LRESULT CEasyFx_LengthEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CZQ_Edit::WindowProc(message, wParam, lParam);
    if (message == WM_SETFOCUS) {
        Show(false);
        SetSel(0, -1);
    } else if (message == WM_KILLFOCUS) {
        // Has to come before Show(true), which would overwrite the typed text. Unedited text is
        // not committed, so merely visiting the field does not change the length.
        if (IsEdited())
            Commit();
        Show(true);
    }
    return result;
}
