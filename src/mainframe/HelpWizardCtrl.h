// The help wizard panel: the topics of its description file as an outline
// of categories that open and close and topics inside them, in the
// program's tree list. Its owner hears through posted messages which topic
// was chosen, which text to show under the pointer and when it was hidden.
#pragma once

#include "mainframe/HelpWizardOutline.h"

#include "gui/composite/TreeListBase.h"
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

// The look of section Layout that the outline needs.
struct HelpWizardLook {
    RECT margins{0, 10, 0, 10};
    int categoryHeight = kDefaultCategoryHeight;
    int topicHeight = kDefaultTopicHeight;
    bool categoryIndexing = true;
    bool topicIndexing = false;
    COLORREF background = RGB(228, 227, 232);
    COLORREF categoryText = RGB(34, 45, 160);
    COLORREF topicText = RGB(35, 51, 213);
};
HelpWizardLook ReadHelpWizardLook(const std::string& file);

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
    // Escape hides the panel, as closed by the user.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void BuildList();
    void LayoutList();
    LRESULT OnListEvent(int type, LPARAM record);
    void DrawRow(const TLCDrawInfo& info);
    size_t EntryOfItem(HTLITEM item) const;
    void ToggleCategory(size_t index);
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
};
