// The help wizard panel: the topics of its description file as an outline
// of categories that open and close and topics inside them, in the
// program's tree list. Its owner hears through posted messages which topic
// was chosen, which text to show under the pointer and when it was hidden.
#pragma once

#include "mainframe/HelpWizardLook.h"
#include "mainframe/HelpWizardOutline.h"

#include "gui/composite/TreeListBase.h"
#include "gui/core/DIB.h"
#include "gui/composite/TreeListEvents.h"
#include "platform/mfc/Dialog.h"

#include <string>
#include <vector>

// Posted to the owner. wParam: the chosen entry.
constexpr UINT WM_HELPWIZARD_CHOOSE = 0x49A;
// wParam: the entry whose text to show, 0 to hide; lParam: the screen
// point, x in the low word.
constexpr UINT WM_HELPWIZARD_SHOW_TEXT = 0x49B;
// wParam: 1 when the user closed the panel.
constexpr UINT WM_HELPWIZARD_HIDDEN = 0x49C;
// The list's notifications to the panel.
constexpr UINT WM_HELPWIZARD_LIST = 0x499;
constexpr DWORD HELPWIZARD_FLOATING = 0x1;

class CHelpWizardCtrl : public CDialog {
public:
    // description: relative to the program folder.
    CHelpWizardCtrl(const char* description, DWORD mode);
    ~CHelpWizardCtrl() override;

    BOOL Create(UINT templateId, CWnd* parent);
    // Width kept; height of the rows that show and the margins.
    void FitHeightToContent(int x, int y, bool keepPosition);
    const std::vector<HelpWizardEntry>& Entries() const { return m_entries; }
    const HelpWizardLook& Look() const { return m_look; }
    CZQTreeListBase* GetList() const { return m_list; }
    // A topic (id not 0) is counted and posted to the owner; a category of
    // id 0 opens or closes.
    void ChooseEntry(size_t index);
    // Escape hides the panel, as closed by the user; Delete and the keypad's
    // plus and minus never reach the list, nor the wheel a floating panel.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void BuildList();
    // The list covers the client area (a docked one at least 50 x 150); its
    // rows lie inside the margins.
    RECT ListFrame() const;
    RECT ItemArea() const;
    void LayoutList();
    LRESULT OnListEvent(int type, LPARAM record);
    void DrawRow(const TLCDrawInfo& info);
    size_t EntryOfItem(HTLITEM item) const;
    void ToggleCategory(size_t index);
    // The list opened or closed a category itself.
    void OnCategoryToggled(size_t index, bool opened);
    // Drives the list's rows to the entries' open bits.
    void ExpandListToEntries();
    void OnKey(const TLCKeyInfo& key);
    void ShowSelectedText();
    void HideAndTell(WPARAM byUser);
    void CreateFonts();
    void DeleteFonts();
    void LoadIconStrip();
    void DrawStrokes(CDC& dc, const HelpWizardEntry& entry, const RECT& row, int captionLeft, int captionRight) const;
    void PostToOwner(UINT message, WPARAM wParam, LPARAM lParam = 0);
    // A floating panel goes once another window takes the activation.
    void OnDeactivated();
    // The pointer over a row asks the owner for the row's text, with the
    // pointer's screen point, in floating mode moved to the panel's right
    // edge.
    void OnPointerMoved(POINT screen);

    std::string m_file;
    DWORD m_mode;
    HWND m_owner = nullptr;
    POINT m_lastPoint{0, 0}; // client coordinates
    HelpWizardLook m_look;
    std::vector<HelpWizardEntry> m_entries;
    std::vector<HTLITEM> m_items;
    CZQTreeListBase* m_list = nullptr;
    HTLITEM m_hotItem = nullptr;
    // While the panel drives the list, the list's open and close events are
    // its own echo.
    bool m_drivingList = false;
    HFONT m_fonts[2][3] = {}; // [category][state]
    CZQ_DIB m_iconStrip;
    int m_iconWidth = 0;
};
