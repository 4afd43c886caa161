// The small edits of the effect pages. Each keeps a value of its own,
// shows it formatted and takes typed text only when the user confirms it
// (Enter or leaving the field); Escape brings the shown value back.
#pragma once

#include "gui/controls/Edit.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>

// Sent to the edit's parent with the edit's window (wParam) and the new
// value (lParam; hundredths for the real-valued edit) after a confirmed
// change.
constexpr UINT WM_EASYFX_EDIT_VALUE = 1744;

// What a number edit shares: showing, confirming and the keys.
class CEasyFxNumberEdit : public CZQ_Edit {
public:
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The value as the edit shows it; empty for no value.
    virtual std::string FormatValue() const = 0;
    // Takes the confirmed text (trimmed, not empty); true when the value
    // changed.
    virtual bool TakeText(const std::string& text) = 0;
    virtual LPARAM MessageValue() const = 0;

    void ShowValue();
    // Takes the typed text when it differs from the shown value.
    void ConfirmTyping();

protected:
    bool IsTyped() const;
};

class CEasyFxEditIntValue : public CEasyFxNumberEdit {
public:
    static constexpr int32_t kNoValue = static_cast<int32_t>(0x80000000u);

    void SetValue(int value, bool force);
    int32_t GetIntValue() const { return m_value; }

    std::string FormatValue() const override;
    bool TakeText(const std::string& text) override;
    LPARAM MessageValue() const override { return m_value; }

private:
    int32_t m_value = kNoValue;
};

class CEasyFxEditFloatValue : public CEasyFxNumberEdit {
public:
    static constexpr float kNoValue = -128.0f;

    void SetValue(float value, bool force);
    float GetFloatValue() const { return m_value; }

    std::string FormatValue() const override;
    bool TakeText(const std::string& text) override;
    LPARAM MessageValue() const override { return static_cast<LPARAM>(static_cast<int32_t>(m_value * 100)); }

private:
    float m_value = kNoValue;
};

// A free text edit whose page applies the text while the user types: the
// undo snapshot of the active arrangement is taken when the edit loses the
// focus with a text other than the one it had when it got it.
class CEasyFx_UndoEdit : public CZQ_Edit {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::string m_textAtFocus;
};

// The length of an object, or of the transition in front of it, in
// seconds: whole seconds with the unit while the field is left alone, one
// decimal while the user types. A confirmed length (greater than 0) is
// written into the arrangement at once; a video object keeps the length of
// its material.
class CEasyFx_LengthEdit : public CZQ_Edit {
public:
    enum Mode { OBJECT_LENGTH = 0, TRANSITION_LENGTH = 1 };

    explicit CEasyFx_LengthEdit(Mode mode = OBJECT_LENGTH) : m_mode(mode) {}

    virtual void Clear();
    virtual void Commit();
    virtual void Show(bool withUnit);

    void SetObject(ProjektInfo* project, PlayListEntry* object);
    bool IsEdited() const;
    void Refresh();

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int32_t LengthInSamples() const;

    ProjektInfo* m_project = nullptr;
    PlayListEntry* m_object = nullptr;
    std::string m_shown;
    Mode m_mode;
};
