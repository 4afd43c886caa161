// The time-code edit: a one-line edit of a position or a length in samples,
// shown in one of the project's time formats as numeric fields between
// separators. Digits run into the fields from the right; the arrow and page
// keys, the wheel and vertical drags step the field under the caret and
// carry into its neighbours; a leading + or - makes the entry relative to
// the base value. A unit button at the right edge opens the menu of formats
// and step lengths, the right button the menu of the last ten values.
#pragma once

#include "gui/controls/Edit.h"

#include <cstdint>

struct ProjektInfo;

// Option bits of CSmpteEdit::Init.
constexpr uint32_t SME_LENGTH_FORM = 0x1; // format flag 1 always passed
constexpr uint32_t SME_OWNER_KEYS = 0x2;  // Enter and Escape are left to the owner
constexpr uint32_t SME_ALLOW_EMPTY = 0x4; // an empty text means 0 and stays empty
constexpr uint32_t SME_NO_UNIT_BUTTON = 0x8;
constexpr uint32_t SME_NEGATIVE = 0x10;          // negative values allowed
constexpr uint32_t SME_OWNER_KEYS_NOTIFY = 0x20; // with 0x2: Enter and Escape send EN_CHANGE
constexpr uint32_t SME_SHORT_FORM = 0x80;        // the formatter's full-form flag 4 is not passed
constexpr uint32_t SME_ACTIVE_PROJECT = 0x100;   // the playing project; step entries in the units menu
constexpr uint32_t SME_TIME_OF_DAY = 0x200;      // hours at most 23, no units menu
constexpr uint32_t SME_MINUS_RELATIVE = 0x400;   // a leading - makes the entry relative
constexpr uint32_t SME_MS_HUNDREDTHS = 0x800;    // formats 2 and 21: last field at most 99, carry 5
constexpr uint32_t SME_KILLFOCUS_ON_RELEASE = 0x2000;
constexpr uint32_t SME_MUSICAL = 0x4000;          // bars:beats:ticks through the musical formatter
constexpr uint32_t SME_FORMAT_FLAG_20 = 0x8000;   // the formatter flag 0x20 is passed as well
constexpr uint32_t SME_ENTER_PRESSED = 0x10000;   // set by the control
constexpr uint32_t SME_ESCAPE_PRESSED = 0x20000;  // set by the control
constexpr uint32_t SME_PRESS_TO_PARENT = 0x40000; // presses also go to the parent; drags keep the capture
constexpr uint32_t SME_ENTER_KILLFOCUS = 0x80000; // Enter sends EN_KILLFOCUS instead of moving on
constexpr uint32_t SME_FIELD_ONLY = 0x100000;     // steps and drags change the field alone, no carry

// The value of no value: high word 0x80000000, low word 0.
constexpr int64_t SME_UNSET = INT64_MIN;
// Sent to the parent after a format change: wParam the format, lParam the control.
constexpr UINT WM_SMPTE_FORMAT_CHANGED = 1182;
// A mouse wheel forwarded by the skinned dialogs: wParam the signed delta.
constexpr UINT WM_SMPTE_FORWARDED_WHEEL = 1248;
// The field-drag cursor.
constexpr int SME_DRAG_CURSOR = 288;

// The recent-values menu's entries and the fixed ones of the right-button menu.
constexpr UINT SME_CMD_RESTORE = 33392;
constexpr UINT SME_CMD_SELECT_ALL = 33393;
constexpr UINT SME_CMD_RECENT_FIRST = 2928;
constexpr int SME_RECENT_COUNT = 10;

// The field a caret lies in: its value, its index from the left, its digit
// range [start, end) and its digit count. index -1 when there is none.
struct SmpteField {
    int value = 0;
    int index = -1;
    int start = 0;
    int end = 0;
    int width = 0;
};

// The process-wide list of the last values entered, most recent first.
struct SmpteRecentValues {
    int64_t values[SME_RECENT_COUNT] = {};
    int count = 0;
};
SmpteRecentValues& GetSmpteRecentValues();

class CSmpteEdit : public CZQ_Edit {
    DECLARE_DYNAMIC(CSmpteEdit)
public:
    CSmpteEdit();
    ~CSmpteEdit() override;

    void Init(ProjektInfo* project, int64_t value, uint32_t options, CFont* font);
    int64_t GetValue();
    void SetValue(int64_t value);
    void SetTimeFormat(int32_t format);
    int32_t GetTimeFormat() const { return m_format; }
    ProjektInfo* GetProject() const;
    void SetSampleRateOverride(int32_t rate) { m_rateOverride = rate; }
    uint32_t GetOptions() const { return m_options; }
    bool IsModified() const { return m_modified; }
    bool IsDragging() const { return m_dragging; }
    int64_t GetStoredValue() const { return m_storedValue; }
    int64_t GetBaseValue() const { return m_baseValue; }
    int32_t GetRelativeMode() const { return m_relativeMode; }
    int GetUnitButtonWidth() const { return m_unitButtonWidth; }

    // ---- the value model ----
    uint32_t GetFormatFlags() const;
    // The text of a value in the control's format; empty without a project.
    CString FormatValue(int64_t value, uint32_t flags, bool suffix) const;
    int64_t ParseText(const char* text, uint32_t flags) const;
    void DisplayValue(int64_t value);
    // The step lengths of the units menu (all divisions are integer ones).
    int64_t StepEntryLength(UINT command) const;
    void RememberRecentValue();

    // ---- field editing ----
    int CountFields(const char* text) const;
    // The carry (-5, -1, 0, +1, +5) of holding `value` in its field.
    int ClampField(int indexFromRight, int& value) const;
    SmpteField LocateField(const char* text, int caret) const;
    // key 0 and no drag: only locates the field at the caret.
    int StepField(UINT key, bool drag, int dragDelta);
    bool OnEditChar(UINT character);
    bool OnEditKey(UINT key);
    void BeginFieldDrag(int y);

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnSetCursor();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnKillFocus();
    void OnReflectSetFocus();
    void OnMouseWheel(short delta);
    void OnEditCommand(UINT id);

private:
    char Separator() const;
    bool HasFields() const { return Separator() != 0; }
    // Formats 1, 2 and 21: the first field is free to grow.
    bool IsGroupedFormat() const;
    // Formats 1, 2, 21 and the feet: the edit itself types into the first field.
    bool HasFreeFirstField() const;
    int32_t EffectiveRate() const;
    CString Text() const;
    void SetText(const CString& text);
    void GetSelection(int& start, int& end) const;
    void SelectRange(int start, int end);
    bool CoversWholeText(int start, int end) const;
    void SelectAll();
    // Selects the field at `caret`, as Home, End, Left and Right do.
    void SelectFieldAt(int caret);
    static CString WriteField(const CString& text, const SmpteField& field, int value);
    void NotifyChange(bool withFormat);
    void NotifyParent(WORD code);
    void RestoreAndLeave();
    void MoveToNextTabStop();
    void DrawUnitButton(CDC* dc);
    // The unit button's ground and icon.
    void DrawUnitStrip(CDC* dc);
    void OnUnitButton(const POINT* point);
    void ShowUnitsPopup(const POINT* point);
    void ShowRecentPopup(CPoint point);
    bool OnEditCharInField(char character);
    void RunDigitIntoText(CString& text, char character) const;
    void BackspaceSelection(bool clear);
    bool StepFromKey(int direction);
    bool OnDragMove(CPoint point);
    bool IsReadOnly() const { return (GetStyle() & ES_READONLY) != 0; }

    int32_t m_rateOverride = 0;
    int32_t m_format = 18;
    uint32_t m_options = 0;
    int64_t m_baseValue = SME_UNSET;
    ProjektInfo* m_project = nullptr;
    int64_t m_storedValue = SME_UNSET;
    bool m_dragging = false;
    bool m_modified = false;
    bool m_allSelected = false;
    bool m_hasFocus = false;
    bool m_justFocused = false;
    bool m_minusTyped = false;
    int32_t m_relativeMode = 0;
    int32_t m_dragStartValue = 0;
    int32_t m_dragStartY = -1;
    int32_t m_digitsTyped = 0;
    int32_t m_unitButtonWidth = 19;
    POINT m_pressPoint{-1, -1};
};
