// The base of every page of the effect area that works, without a modal
// loop, on the object selected in the arrangement. While active it listens
// to the program's events and follows the selection; it activates with the
// effect area's tab that holds it and deactivates when another tab shows or
// the area hides. An inactive or hidden page never holds an object.
#pragma once

#include "effectpages/EffectAreaHost.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "listeners/ListenerInterfaces.h"

#include <memory>
#include <string>

class CZQPako_ToolTip;

// Control id of a page's tool tip window.
constexpr UINT IDC_PAGE_TOOLTIP = 6147;
// The cursor the page shows over its frame.
constexpr int IDC_PAGE_CURSOR = 1030;
// Where the pages' layouts live, below the program folder.
constexpr const char* EASYFX_LAYOUT_FOLDER = "Bitmaps/zqgui.4.0/mainscreen/easyfx/";
// A tool tip line breaks at the first space after this many characters.
constexpr size_t TOOLTIP_LINE_LENGTH = 40;
// At most this many characters of a tool tip are shown.
constexpr size_t TOOLTIP_MAX_LENGTH = 255;
// The tool tip of a page's Reset button.
constexpr UINT IDS_RESET_TIP = 9127;

// The tool tip text broken into lines.
std::string WrapToolTipText(const std::string& text);
// The tool tip most pages give: the string whose number is the control's
// id, empty for none.
void ControlIdToolTip(CString& text, int controlId);

class CNonModalObjectDialog : public CZQPako_BeautyDialog,
                              public IObjectListener,
                              public IProjectListener,
                              public IPlayStateListener,
                              public IMarkerListener {
public:
    explicit CNonModalObjectDialog(UINT templateId, CWnd* parent = nullptr);
    ~CNonModalObjectDialog() override;

    // Creates the page's window as a child of the effect area.
    BOOL CreatePage(CWnd* parent) { return Create(m_nIDTemplate, parent); }
    void SetExplorerTabId(int tabId);
    int GetExplorerTabId() const;

    virtual void SetActive(bool active);
    virtual void RefreshObject(bool take) { TakeCurrentObject(take); }
    // The drag cursor of a page that a scroll view holds.
    virtual bool SetHostedCursor();
    virtual bool CreatePageControls() = 0;
    // The tool tip of a control; empty for none.
    virtual void GetToolTipText(CString& text, int controlId) = 0;
    virtual void SetObject(ProjektInfo* project, PlayListEntry* object, int flag);
    virtual void SetObjectIfChanged(ProjektInfo* project, PlayListEntry* object, int flag);
    // Marks the arrangement changed (with an undo snapshot when asked),
    // refreshes the controls and shows the object's new look.
    virtual void CommitChange(bool undo);
    virtual void OnBeforeObjectChange(int) {}
    virtual void OnObjectChanged(ProjektInfo*, PlayListEntry*) {}
    virtual void UpdateControls() {}
    // With take: the first selected object of the current arrangement.
    virtual void TakeCurrentObject(bool take);

    bool IsActive() const { return m_active; }
    PlayListEntry* GetPageObject() const { return m_object; }
    ProjektInfo* GetPageProject() const { return m_project; }
    // The page counts as visible while an activation asked by the effect
    // area runs, or while its window is visible.
    bool IsPageVisible() const;

    // Object events.
    void ObjectRemoved(ProjektInfo* project, PlayListEntry* object) override;
    void ObjectCurrentChanged(ProjektInfo* project, PlayListEntry* object) override;
    void ObjectChanged(ProjektInfo* project, PlayListEntry* object) override;
    void ObjectMidiDataDuplicated(ProjektInfo* project, PlayListEntry* object) override;
    void ObjectTempoPitchChanged(ProjektInfo* project, PlayListEntry* object) override;
    void ObjectEffectValueSet(ProjektInfo* project, PlayListEntry* object, int32_t id) override;
    void ObjectCurveChanged(ProjektInfo* project, PlayListEntry* object, int32_t id) override;
    // Project events.
    void ProjectDeleted(ProjektInfo* project) override;
    void ProjectWindowActivated(ProjektInfo* project) override;
    void ProjectRestoredFromUndo(ProjektInfo* project) override;

    // The arrangement's keys and the frames' shortcuts work while the page
    // has the focus; an edit keeps the keys it types and moves with.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Whether a child of the page asks for a tip by its control id; a
    // window made at run time holds a free id that no text belongs to.
    virtual bool TakesToolTip(HWND) const { return true; }
    // UpdateControls when the event's object is the page's and it shows.
    void UpdateIfShowing(PlayListEntry* object);
    // The arrangement's object with the id pair taken when it was attached.
    PlayListEntry* FindObjectAgain(ProjektInfo* project) const;

    PlayListEntry* m_object = nullptr;
    int32_t m_objectIdLow = 0;
    int32_t m_objectIdHigh = 0;
    ProjektInfo* m_project = nullptr;
    bool m_active = false;
    bool m_activating = false;

private:
    class pImpl;
    friend class pImpl;
    bool AnswerToolTip(LPARAM lParam);
    void RegisterListeners(bool add);

    std::unique_ptr<pImpl> m_impl;
    // The rich tip that shows the controls' texts; null when it could not
    // be made (the standard tip then shows them).
    std::unique_ptr<CZQPako_ToolTip> m_toolTip;
    // The control whose text the rich tip shows; it goes when the mouse leaves it.
    HWND m_toolTipTool = nullptr;
    char m_toolTipBuffer[TOOLTIP_MAX_LENGTH + 1] = {};
};

// Gives every page of the effect area its object anew (take: the current
// selection; else none).
void RefreshExplorerEffectPages(bool take);
