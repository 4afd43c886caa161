// The skinned dialog: a dialog that paints its background from skin
// bitmaps, may drop the system frame and take any shape, draws its caption
// with a bitmap font, has its own caption buttons, is moved and resized by
// its own hit-testing, darkens while disabled, and carries the designer
// that loads its layout file and skins its controls.
#pragma once

#include "gui/core/ControlBase.h"
#include "gui/core/DCLayer.h"
#include "gui/core/DialogMenuTemplates.h"
#include "gui/core/MemoryRCDrawing.h"
#include "gui/core/TexFontMapper.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "gui/dialogs/DarkenWndProvider.h"
#include "gui/dialogs/DialogToolTips.h"
#include "gui/dialogs/MenuToolTip.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/GdiObject.h"

#include <map>
#include <memory>

constexpr DWORD ZQBDLG_FLG_NONE = 0x0;
constexpr DWORD ZQBDLG_FLG_CUSTOMBKGND = 0x2;
constexpr DWORD ZQBDLG_FLG_HANDLE_KEYS = 0x8;
constexpr DWORD ZQBDLG_FLG_HANDLE_FOCUS = 0x10;
constexpr DWORD ZQBDLG_FLG_MOUSE_REFLECT = 0x20;
constexpr DWORD ZQBDLG_FLG_NO_NONCLIENT = 0x40;
constexpr DWORD ZQBDLG_FLG_CLOSE_BUTTON = 0x80;
constexpr DWORD ZQBDLG_FLG_MAXIMIZE_BUTTON = 0x100;
constexpr DWORD ZQBDLG_FLG_RESTORE_BUTTON = 0x200;
constexpr DWORD ZQBDLG_FLG_MINIMIZE_BUTTON = 0x400;
constexpr DWORD ZQBDLG_FLG_ALL_MENU_BUTTONS = 0x780;
constexpr DWORD ZQBDLG_FLG_NO_DRAGNDROP = 0x800;
constexpr DWORD ZQBDLG_FLG_SOLIDERASEBKGND = 0x1000;
constexpr DWORD ZQBDLG_FLG_GENERICDRAWING = 0x2000;
constexpr DWORD ZQBDLG_FLG_NO_DLGFRAME = 0x8000;
constexpr DWORD ZQBDLG_FLG_IMITATE_CAPTION = 0x10000;
constexpr DWORD ZQBDLG_FLG_CACHE_BACKGROUND = 0x20000;
constexpr DWORD ZQBDLG_FLG_DONOTSWALLOWKEYS = 0x80000;
constexpr DWORD ZQBDLG_FLG_BACKBUFFERERASEBKGND = 0x100000;
constexpr DWORD ZQBDLG_FLG_DRAGNDROP = 0x200000;
constexpr DWORD ZQBDLG_FLG_MEASUREPOPUPITEMS = 0x400000;
constexpr DWORD ZQBDLG_FLG_USE_CONTROL_BLITTING = 0x800000;
constexpr DWORD ZQBDLG_FLG_NOTIFY_WINDOW_PROC = 0x1000000;
constexpr DWORD ZQBDLG_FLG_CREATE_DECORATIONWINDOW = 0x2000000;
constexpr DWORD ZQBDLG_FLG_DRAGNDROP_EVERYWHERE = 0x4000000;
constexpr DWORD ZQBDLG_FLG_PARENT_NOTIFY_HITTEST = 0x8000000;
constexpr DWORD ZQBDLG_FLG_DO_NOT_CLOSE_ON_ENTER = 0x10000000;
constexpr DWORD ZQBDLG_FLG_DO_NOT_CLOSE_ON_ESCAPE = 0x20000000;
constexpr DWORD ZQBDLG_DEFAULT_FLAGS = 0x0;
constexpr DWORD ZQBDLG_PAKODEFAULT_FLAGS = 0x2A;
constexpr DWORD ZQBDLG_TEVDEFAULT_FLAGS = 0x3A;

constexpr DWORD ZQBDLG_OPT_ENABLE_TOOLTIPS = 0x200;

constexpr DWORD ZQBDLG_CFM_USECONTROLTEXT = 0x0;
constexpr DWORD ZQBDLG_CFM_USEDIALOGTEXT = 0x1;
constexpr DWORD ZQBDLG_CFM_ERASECTRLBKGND = 0x2;
constexpr DWORD ZQBDLG_CFM_SETBACKGROUND = 0x4;

// The wheel turn the dialog forwards to the window under the cursor
// (wParam: delta, sign-extended; lParam: the key flags).
constexpr UINT WM_ZQ_FORWARDED_WHEEL = 0x04E0;

class CZQ_BeautyDialog : public CDialog,
                         public CZQ_ControlBase,
                         public CZQ_BeautyDialogDesigner,
                         public CZQMemoryRCDrawingHandler,
                         public CZQ_DarkenWndProvider {
    DECLARE_DYNAMIC(CZQ_BeautyDialog)

public:
    // constructionOptions bit 0: the dialog is made from a copy of its
    // template with the library's dialog font; bit 1: rescale to the
    // library's dialog units at OnInitDialog.
    explicit CZQ_BeautyDialog(UINT templateId, CWnd* parent = nullptr, DWORD constructionOptions = 0);
    CZQ_BeautyDialog();
    ~CZQ_BeautyDialog() override;

    // Modeless creation, from the copy with the library font when
    // construction option bit 0 asks for it and the copy can be had.
    using CDialog::Create;
    BOOL Create(UINT templateId, CWnd* parent = nullptr);

    // ---- menu tooltips: a derived dialog's WM_MENUSELECT passes the item
    // selected; the designer's listeners give its text. Flags 0xFFFF with no
    // menu (the menu closed) hide the tip.
    void OnMenuSelectToolTip(IZQMenuToolTip* tip, UINT itemId, UINT menuFlags, HMENU menu);
    void ShowMenuToolTip(IZQMenuToolTip* tip, const char* text, const RECT& rect);

    // ---- flags, colours and geometry ----
    DWORD ModifyDialogFlags(DWORD bits, bool clear);
    DWORD GetDialogFlags() const { return m_flags; }
    COLORREF SetBackgroundColor(COLORREF color);
    COLORREF GetBackgroundColor() const { return m_backgroundColor; }
    // A rectangle given as the visible area (widened by the hidden frame).
    BOOL SetWindowPosFramed(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetFrameWindowRect(RECT* out) const;
    void SetCaptionBarHeight(int height);
    int GetCaptionBarHeight() const { return m_captionBarHeight; }
    void SetCaptionButtonOffset(const POINT* offset);
    bool GetCaptionButton(DWORD which, CWnd** button, int* controlId) const;
    bool SetNcCursor(int key, int cursorResourceId);
    void RemoveDialogFrame();
    void SetResizeBorder(RECT border) { m_resizeBorder = border; }
    // Tooltips for the dialog's controls, their texts asked with
    // TTN_NEEDTEXT (the designer's listeners answer, see OnNotify).
    void EnableToolTips(bool enable = true);
    CZQ_DialogToolTips* GetToolTips() const { return m_toolTips.get(); }

    // ---- the dialog template ----
    bool ApplyTemplate(const tagsZQBDLGTemplate* t);
    void SetBackgroundGenericOptions(const tagsZQGUIGenericOptions* options);
    bool InitDialogStyle(DWORD flags, COLORREF color, const CZQ_DIB* dib, const RECT* placement);
    void SetBackgroundDib(const CZQ_DIB* dib, const RECT* placement);
    bool SetRegionDib(const CZQ_DIB* dib, const tagsZQGUIGenericOptions* options);
    bool SetRegionCorners(const POINT* size);
    bool SetRegionPoints(const RegionPointList* points);
    bool SetCaptionFont(const tagsZQBDLGCaptionFont* description);

    // ---- overridable ----
    virtual int OnLayoutLoadResult(bool loaded, int errorMode, const char* folder, const char* file);
    virtual bool IsResizable() const;
    virtual void DrawBackground(CDC* dc, const RECT* area, const RECT* source, const POINT* destination,
                                bool drawCaption);
    virtual void DrawMemoryRCBackground(CDC* dc, const RECT* client, const RECT* clip);
    virtual void DrawCaption(CDC* dc);
    virtual bool OnKeyDown(UINT virtualKey);
    virtual bool OnSpaceKey(int controlId);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // ---- control blitting ----
    bool IsControlBlittingEnabled() override { return (m_flags & ZQBDLG_FLG_USE_CONTROL_BLITTING) != 0; }
    void OnInvalidateRect(const RECT* rect) override;
    void InvalidateAll() override;
    void OnDrawBackground(CDC* dc, const RECT* rect) override;

    // ---- the control base maps position and size onto the window ----
    CZQPoint<int> GetPosition() const override;
    void SetPosition(CZQPoint<int> position) override;
    CZQSize<int> GetSize() const override;
    void SetSize(CZQSize<int> size) override;

    // The window shape last given to the window (null when none).
    bool HasWindowShape() const { return m_hasShape; }
    const RECT& GetFrameMargins() const { return m_frameMargins; }

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    LRESULT OnNcHitTest(CPoint point);
    void OnNcPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnNcLButtonDown(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnEnable(BOOL enable);
    void OnDestroy();
    void OnWindowPosChanging(WINDOWPOS* pos);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT type);
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
    void OnNcMouseMove(UINT hitTest, CPoint point);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    DECLARE_MESSAGE_MAP()

    // The template copy with the library font (construction option bit 0).
    bool LoadTemplateWithFont();
    void ReleaseTemplateMemory();

    // Draws the background bitmap (or colour) into area; false for a null dc.
    bool DrawBackgroundBitmap(CDC* dc, const RECT* area);
    bool UpdateLayoutOnSize(UINT type, int cx, int cy);
    void UpdateWindowShape();
    void UpdateFrameRegion();
    void CreateCaptionButtons();
    void PositionCaptionButtons();
    void DeleteCaptionButtons();
    void RebuildBackgroundCache();
    void RenderMemoryContext(CDC* reference, const RECT& client);
    void CopyMemoryContext(CDC* dc, POINT to, const RECT& from);
    // The visible controls of the layout that are drawers of the memory
    // context, redrawn at once.
    void RedrawMemoryRCDrawers();

private:
    void InitFields();
    bool Has(DWORD flag) const { return (m_flags & flag) != 0; }

    UINT m_templateId = 0;
    DWORD m_constructionOptions = 0;
    DWORD m_flags = 0;
    bool m_stylesSaved = false;
    DWORD m_savedStyle = 0;
    DWORD m_savedExStyle = 0;
    CBrush m_backgroundBrush;
    COLORREF m_backgroundColor = COLORREF(-1);
    std::unique_ptr<CZQ_DIB> m_backgroundDib;
    RECT m_backgroundPlacement{};
    RECT m_frameRegionRect{};
    RECT m_frameMargins{};
    bool m_hasShape = false;
    std::unique_ptr<CZQ_DIB> m_regionDib;
    tagsZQGUIGenericOptions m_regionOptions;
    POINT m_regionCorners{};
    RegionPointList m_regionPoints;
    int m_captionBarHeight = 19;
    RECT m_resizeBorder{3, 3, 3, 3};
    std::unique_ptr<CWnd> m_closeButton, m_maximizeButton, m_restoreButton, m_minimizeButton;
    POINT m_captionButtonOffset{};
    tagsZQBDLGCaptionFont m_captionFont;
    std::string m_captionFontPath;
    std::unique_ptr<CZQTexFontMapper> m_captionFontMapper;
    tagsZQGUIGenericOptions m_backgroundOptions;
    std::unique_ptr<CZQDCLayer> m_backgroundCache;
    CZQControlRC m_renderContext;
    bool m_backgroundDirty = true;
    std::map<int, int> m_ncCursors;
    std::unique_ptr<CZQ_DialogToolTips> m_toolTips;
    bool m_templateOwned = false;
    const void* m_dialogInitData = nullptr;
    void* m_dialogInitResource = nullptr;
};
