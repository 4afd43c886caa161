// Dialogs from in-memory templates (there are no resource files): the
// template records, a registry of templates by id or name, and CDialog with
// its modal run, the dialog keyboard and the dialog units.
#pragma once

#include "platform/mfc/Wnd.h"

#include <memory>
#include <string>
#include <vector>

// Dialog styles.
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CENTER = 0x0800;

// One control: class name, text, styles, place in dialog units, id.
struct DialogItemTemplate {
    std::string className;
    std::string text;
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
};

// The dialog: styles, place and size in dialog units, caption, font (point
// size 0 = the default dialog font) and its controls in tab order.
struct DialogTemplate {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string title;
    std::string fontFace = "Tahoma";
    WORD pointSize = 8;
    std::vector<DialogItemTemplate> items;
};

// The process's dialog templates, by numeric id or by name.
void RegisterDialogTemplate(UINT id, const DialogTemplate& dialogTemplate);
void RegisterDialogTemplate(const char* name, const DialogTemplate& dialogTemplate);
const DialogTemplate* FindDialogTemplate(UINT id);
const DialogTemplate* FindDialogTemplate(const char* name);
void UnregisterDialogTemplate(UINT id);

// Dialog base units (average character width and height) of a font.
SIZE GetFontDialogBaseUnits(HFONT font);
// The dialog-unit rectangle of a dialog in pixels (its own font's units;
// any other window uses the default dialog font's units).
BOOL MapDialogRect(HWND dialog, RECT* rect);

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    bool m_failed = false;
};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, int& value);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(const char* templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modal: the template comes from the id or name given at construction,
    // or from InitModalIndirect (copied).
    BOOL InitModalIndirect(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    // Modeless.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(const char* templateName, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange*) {}
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    void MapDialogRect(RECT* rect) const;
    SIZE GetBaseUnits() const { return m_baseUnits; }
    void SetDefID(UINT id) { m_defId = id; }
    DWORD GetDefID() const;
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDHelp = 0;
    const char* m_lpszTemplateName = nullptr; // set to null when a memory template takes over
    CWnd* m_pParentWnd = nullptr;

protected:
    // Creates the window and its controls and sends WM_INITDIALOG.
    BOOL CreateDlgIndirect(const DialogTemplate& dialogTemplate, CWnd* parent);
    // A modal dialog is about to show, after OnInitDialog: the last moment
    // to place it unseen.
    virtual void OnModalShowing() {}
    // Whether the dialog still stands where its template placed it (its
    // own code has not moved it).
    bool StandsWhereCreated() const;
    LRESULT HandleInitDialog(WPARAM, LPARAM);
    const DialogTemplate* ResolveTemplate() const;

    UINT m_nIDTemplate = 0;
    std::unique_ptr<DialogTemplate> m_indirect;
    int m_nModalResult = -1;
    SIZE m_baseUnits{6, 13};
    CFont m_font;
    UINT m_defId = 0;
    POINT m_createdAt{};        // the window's top left corner as the template placed it
    HWND m_hWndFocus = nullptr; // the control to give the focus back to

    DECLARE_MESSAGE_MAP()
};
