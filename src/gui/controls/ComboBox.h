// The skinned combo box: a system combo box that draws its items itself
// (text items that can be disabled one by one, or bitmap items), or hides
// itself behind a skinned button that opens a skinned popup menu of its
// items (the menu style), or keeps working as it is with a border from a
// skin picture and a skinned arrow button (the custom combo). Separator
// items and selection by an index that skips them, listener events and the
// parent's notifications.
#pragma once

#include "gui/controls/Edit.h"
#include "gui/controls/Menu.h"
#include "gui/controls/UniButton.h"
#include "gui/core/SafeWindow.h"
#include "platform/mfc/StandardControls.h"

// Combo flags.
constexpr unsigned ZQCB_STYLE_NONE = 0x0;
constexpr unsigned ZQCB_STYLE_ENABLE_DISABLE = 0x1;
constexpr unsigned ZQCB_STYLE_BITMAP = 0x2;
constexpr unsigned ZQCB_STYLE_OTHER = 0x4;
constexpr unsigned ZQCB_DISABLE_MESSAGES = 0x8;
constexpr unsigned ZQCB_LEAVE_SELECTION = 0x10;
constexpr unsigned ZQCB_CHANGE_BUTTONNOTIFYID = 0x20;
constexpr unsigned ZQCB_FIXED_TEXT = 0x40;
constexpr unsigned ZQCB_CUSTOMCOMBO = 0x80;
constexpr unsigned ZQCB_INTERPRET_MENUBREAK = 0x100;
constexpr unsigned ZQCB_INTERPRET_SEPARATOR = 0x200;
constexpr unsigned ZQCB_BUTTON_PICTURE = 0x400;
constexpr unsigned ZQCB_NO_UNIBUTTON_KEYNAVI = 0x800;
constexpr unsigned ZQCB_IGNORE_SEPARATORS_ON_SEL = 0x1000;
constexpr DWORD_PTR ZQCB_DATA_ENABLE = 0x10000000;
constexpr unsigned ZQCB_DEFAULT_BUTTONFLAGS = 0xE8100008;
constexpr unsigned ZQCB_DEFAULT_BUTTONXFLAGS = 0x1;
constexpr int ZQCB_MENUALIGN_BUTTONTOPLEFT = 0;
constexpr int ZQCB_MENUALIGN_BOTTOMLEFT = 2;

// Options of the description record besides those of its template reader.
constexpr DWORD ZQCB_OPT_NONE = 0x0;
constexpr DWORD ZQCB_OPT_SUBCLASS = 0x1;
constexpr DWORD ZQCB_OPT_CREATE = 0x2;
constexpr DWORD ZQCB_OPT_MOVEWINDOW = 0x4;
constexpr DWORD ZQCB_OPT_GETBUTTONID = 0x8;
constexpr DWORD ZQCB_OPT_INIT = 0x10;
constexpr DWORD ZQCB_OPT_TEXTCOLOR = 0x40;
constexpr DWORD ZQCB_OPT_BORDERSTYLE = 0x800;
constexpr DWORD ZQCB_OPT_MENUALIGN = 0x1000;
constexpr DWORD ZQCB_OPT_MENUPOPUPFLAGS = 0x80000;

// The message an enabled item confirmed in the system list sends the parent.
constexpr UINT ZQCB_MSG_ITEMCONFIRMED = 0x55E;

using tagsZQCBDescription = tagsZQComboBoxTemplate;

class CZQ_ComboBoxListener : public virtual CZQ_Listener {
public:
    virtual void OnSelectionChanged(const CZQ_Sender&) {}
    virtual void OnMenuCommand(const CZQ_Sender&, UINT) {}
    virtual bool OnSetupCustomButton(const CZQ_Sender&, CZQ_UniButton*, const tagsZQBDescription*) { return false; }
    virtual void OnDropDown(const CZQ_Sender&) {}
    virtual bool OnQueryItemText(const CZQ_Sender&, int, CString&) { return false; }
};

// One running bit per event, equal to its mask bit.
class CZQ_ComboBoxListenerAccu : public CZQ_ListenerAccu {
public:
    enum Event : DWORD {
        kSelectionChanged = 0x1,
        kMenuCommand = 0x2,
        kSetupCustomButton = 0x8,
        kDropDown = 0x10,
        kQueryItemText = 0x20,
    };
    template <class Call>
    bool Raise(Event event, EListenerRule rule, Call&& call)
    {
        return Dispatch<CZQ_ComboBoxListener>(m_busy, event, event, rule, call);
    }

private:
    DWORD m_busy = 0;
};

class CZQ_ComboBox : public CComboBox,
                     public IZQCustomShowWindow,
                     public CZQ_UniButtonListener,
                     public CZQ_ComboBoxListenerAccu,
                     public CZQ_ControlBase {
public:
    CZQ_ComboBox();
    ~CZQ_ComboBox() override;

    bool Setup(CWnd* parent, UINT id, const tagsZQCBDescription* record);
    void InitDropButton(CWnd* parent, CZQ_DIB* standard, CZQ_DIB* pressed, RECT comboPlacement, RECT buttonPlacement,
                        int buttonId, unsigned comboFlags, unsigned buttonFlags, unsigned buttonXFlags);

    // Selection by an index that, with both separator flags, skips separators.
    int SetCurSel(int index);
    int GetCurSel() const;
    void ResetContent();
    // In the menu style only the drop-down button is shown or hidden.
    BOOL ShowWindow(int showCommand) override;
    void SetTextFromResource(UINT stringId);
    void SetTextColors(COLORREF text, COLORREF selected, COLORREF disabled);
    COLORREF GetTextColor(bool selected) const { return selected ? m_selectedTextColor : m_textColor; }
    COLORREF GetDisabledTextColor() const { return m_disabledTextColor; }
    void SetBackgroundColors(COLORREF background, COLORREF selected);
    COLORREF GetBackgroundColor(bool selected) const { return selected ? m_selectedBackground : m_background; }
    void SetFont(const LOGFONT* font);
    int GetLogFont(LOGFONT* out) const;
    int GetButtonId() const { return m_buttonId; }
    CZQ_UniButton* GetButton() const { return m_button.get(); }
    CZQ_UniButton* GetCustomDropButton() const { return m_customButton.get(); }
    CZQ_Menu* GetMenu() const { return m_menu.get(); }
    unsigned GetComboFlags() const { return m_comboFlags; }
    int SetLeftPixels(int pixels);
    CMenu* SetExtraMenu(CMenu* menu, bool useFirstSubMenu);
    void SetMenuIdBase(int id) { m_menuIdBase = id; }
    int GetMenuIdBase() const { return m_menuIdBase; }
    void UpdateMenuIdBase();
    int SetMenuAlign(int align);
    void ModifyMenuPopupFlags(unsigned add, unsigned remove);
    unsigned GetMenuPopupFlags() const { return m_popupFlags; }
    int AddBitmapItem(CBitmap* bitmap, const char* text);
    int InsertBitmapItem(int index, CBitmap* bitmap, const char* text);
    virtual bool IsItemEnabled(UINT index) const;

    // ---- menu style ----
    void ShowDropDownMenu();
    void SelectNext(int step);
    void SelectPrevious(int step);
    void NotifySelectionChanged();
    void NotifyMenuCommand(UINT command);
    // Where the drop-down menu opens for a button at `button` (screen).
    POINT MenuPoint(const RECT& button) const;

    // ---- custom combo ----
    bool SetupCustomCombo(const tagsZQBDescription* buttonTemplate, const tagsZQEDescription* editTemplate);
    void GetInnerRect(RECT* rect) const;
    void GetDropButtonRect(RECT* rect) const;
    bool SetCustomBackground(CZQ_DIB* picture, const tagsZQGUIGenericOptions* options);

    BOOL Redraw() override;
    BOOL DestroyWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    void PreSubclassWindow() override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- events of the drop-down and custom drop buttons ----
    bool OnPreTranslateKey(const CZQ_Sender& sender, MSG* msg) override;
    void OnButtonDown(const CZQ_Sender& sender, UINT keys, POINT* point) override;
    void OnButtonUp(const CZQ_Sender& sender, UINT keys, POINT* point) override;
    void OnDraw(const CZQ_Sender& sender, CDC* dc, RECT* rect) override;
    bool OnQueryMove(const CZQ_Sender& sender, int x, int y) override;

private:
    CZQ_Sender Sender(DWORD id) const { return CZQ_Sender(const_cast<CZQ_ComboBox*>(this), id); }
    DWORD DialogId() const;
    bool IsMenuStyle() const { return (m_comboFlags & ZQCB_STYLE_OTHER) != 0; }
    bool HasButtonWindow() const { return m_button && m_button->GetSafeHwnd(); }
    bool SkipsSeparators() const;
    bool IsSeparator(int position) const;
    CString ItemText(int position, size_t limit) const;
    void SelectPosition(int position) { CComboBox::SetCurSel(position); }
    void ComposeButtonPictures(CZQ_DIB* standard, CZQ_DIB* pressed, const RECT& combo, const RECT& button, int width,
                               int height);
    void UpdateCaptionFromPosition(int position);
    void SetButtonCaption(CString text);
    void CopyExtraMenuItems();
    void DrawBitmapItem(const DRAWITEMSTRUCT* item);
    void UpdateItemHeight(int width, int height);
    bool CreateCustomParts(const tagsZQBDescription* buttonTemplate, const tagsZQEDescription* editTemplate);
    void PlaceCustomButton();
    void PaintCustomBorder();
    void SendButtonPress(UINT message, UINT keys, POINT point);

    unsigned m_comboFlags = 0;
    CWnd* m_parent = nullptr;
    int m_widestBitmap = 0, m_highestBitmap = 0;
    COLORREF m_textColor = 0, m_selectedTextColor = 0, m_disabledTextColor = 0;
    COLORREF m_background = 0, m_selectedBackground = 0;
    CFont m_font;
    std::unique_ptr<CZQ_UniButton> m_button;
    std::unique_ptr<CZQ_DIB> m_normalPicture, m_pressedPicture;
    int m_buttonWidth = 0;
    int m_buttonId = 0;
    int m_leftPixels = 6;
    std::unique_ptr<CZQ_Menu> m_menu;
    CMenu* m_extraMenu = nullptr;
    bool m_useFirstSubMenu = false;
    int m_menuIdBase = 0;
    int m_menuAlign = 0;
    unsigned m_popupFlags = TPM_RIGHTALIGN | TPM_NONOTIFY | TPM_RETURNCMD;
    CString m_menuBreak;
    CString m_separator = "$----------$";
    int m_pictureOffsetX = 0, m_pictureOffsetY = 0;
    DWORD m_subclassStyle = 0;
    std::unique_ptr<CZQ_UniButton> m_customButton;
    std::unique_ptr<CZQ_Edit> m_customEdit;
    CZQ_DIB m_customBackground;
    tagsZQGUIGenericOptions m_customOptions{};
};
