// The dialog designer of a skinned dialog: reads the dialog's layout file
// (its size, flags and template files, one section per control and the
// alignment sections), creates or takes over the controls and skins them,
// fills the layout manager, keeps the registry of control names, tells its
// listeners what it does, and writes the layout back.
#pragma once

#include "gui/core/ControlTemplate.h"
#include "gui/core/LayoutManager.h"
#include "gui/core/ListenerAccu.h"
#include "gui/dialogs/DesignerControls.h"

#include <memory>
#include <string>
#include <vector>

constexpr DWORD ZQBDD_FLAG_NONE = 0;
constexpr DWORD ZQBDD_FLAG_USE_INI_Z_ORDER = 1;
constexpr DWORD ZQBDD_FLAG_USE_DIALOG_CLIENT_POSITION = 2;
constexpr DWORD ZQBDD_FLAG_IGNORE_VISTA_GLASS_FRAME = 4;
// Read in place of the named general controls file under the Vista look.
inline const std::string kVistaGeneralControlsFile = "generalControls_vistaDialog.ini";

class CZQ_BeautyDialog;

struct tagsZQBDDControlDesc {
    CWnd* object = nullptr;
    std::string type;
    std::string name;
    std::string templateName;
    RECT position{};
    bool create = false;
    bool valid = false;
    DWORD style = 0;
    DWORD styleEx = 0;
    std::string text;
    bool owned = false;
    bool fromGeneralFile = false;
    HWND window = nullptr;
};

struct tagsZQBDDDialogDesc {
    std::string name;
    std::string text;
    std::string templateName;
    RECT position{};
    RECT clientPosition{};
    std::string controlTemplateFile;
    std::string dialogControlTemplateFile;
    std::string generalControlsFile;
    std::string dialogIniFlags;
    DWORD reserved = 0;
};

struct tagsZQBDDControlName {
    std::string name;
    int id = -1;
    CWnd* window = nullptr;
    CWnd* parent = nullptr;
};

// Event n of the designer selects listeners with mask bit 1 << (n - 1).
class CZQ_BeautyDialogDesignerListener : public virtual CZQ_Listener {
public:
    virtual void OnDesignerNotify1(CZQ_Sender*, DWORD) {}
    virtual void OnDesignerNotify2(CZQ_Sender*) {}
    virtual void OnDialogSectionRead(CZQ_Sender*, tagsZQBDDDialogDesc*, CZQIniFileReader*) {}
    virtual void OnTemplateFileLoaded(CZQ_Sender*, CZQIniFileReader*, CZQControlTemplateCacheEntry*,
                                      CZQControlTemplateCacheEntry*)
    {
    }
    virtual void OnCreateUnknownControl(CZQ_Sender*, const std::string&, const RECT&, bool, CWnd**) {}
    virtual void OnSetupUnknownControl(CZQ_Sender*, const std::string& /*name*/, const std::string& /*templ*/,
                                       const RECT&, bool, HWND*, int*, CZQControlTemplateCacheEntry*)
    {
    }
    virtual void OnReleaseUnknownControl(CZQ_Sender*, const std::string&, const RECT&, bool) {}
    virtual bool OnAcceptControlType(CZQ_Sender*, const std::string&) { return true; }
    virtual void OnControlDescAdded(CZQ_Sender*, const tagsZQBDDControlDesc&, CZQIniFileReader*) {}
    // Events 10 to 13: before a button, static, edit or fader is set up.
    virtual void OnBeforeButtonSetup(CZQ_Sender*, DesignerControlSetup*, int*, const std::string&) {}
    virtual void OnBeforeStaticSetup(CZQ_Sender*, DesignerControlSetup*, int*, const std::string&) {}
    virtual void OnBeforeEditSetup(CZQ_Sender*, DesignerControlSetup*, int*, const std::string&) {}
    virtual void OnBeforeFaderSetup(CZQ_Sender*, DesignerControlSetup*, int*, const std::string&) {}
    virtual void OnLayoutLoaded(CZQ_Sender*, CZQIniFileReader*) {}
    virtual void OnDialogTextSet(CZQ_Sender*, CWnd*) {}
    virtual void OnDialogActivate(CZQ_Sender*, CWnd*, UINT, CWnd*, BOOL) {}
    virtual bool OnDialogWindowProc(CZQ_Sender*, LRESULT*, UINT, WPARAM, LPARAM) { return false; }
    virtual std::string OnMenuItemSelect(CZQ_Sender*, HMENU, int, const RECT&) { return {}; }
    virtual bool OnToolTipNeedText(CZQ_Sender*, UINT, void*, LRESULT*) { return false; }
    virtual void OnDialogWindowPosChanging(CZQ_Sender*, WINDOWPOS*) {}
};

class CZQ_BeautyDialogDesigner : public CZQ_ListenerAccu {
public:
    CZQ_BeautyDialogDesigner();
    ~CZQ_BeautyDialogDesigner() override;
    CZQ_BeautyDialogDesigner(const CZQ_BeautyDialogDesigner&) = delete;
    CZQ_BeautyDialogDesigner& operator=(const CZQ_BeautyDialogDesigner&) = delete;

    // ---- the events (dispatch n calls listener operation n) ----
    virtual void DispatchDialogSectionRead(tagsZQBDDDialogDesc* desc, CZQIniFileReader* reader);
    virtual void DispatchTemplateFileLoaded(CZQIniFileReader* reader, CZQControlTemplateCacheEntry* shared,
                                            CZQControlTemplateCacheEntry* own);
    void DispatchDialogTextSet(CWnd* dialog);
    void DispatchDialogActivate(CWnd* dialog, UINT state, CWnd* other, BOOL minimized);
    bool DispatchDialogWindowProc(LRESULT* result, UINT message, WPARAM wParam, LPARAM lParam);
    std::string DispatchMenuItemSelect(HMENU menu, int position, const RECT& rect);
    bool DispatchToolTipNeedText(UINT controlId, void* notification, LRESULT* result);
    void DispatchDialogWindowPosChanging(WINDOWPOS* pos);

    // ---- loading, writing, releasing ----
    bool LoadLayout(const char* folder, const char* file, CWnd* dialog);
    // Writes into the per-user overlay folder (never the installed skin);
    // an existing overlay file is kept under a time-stamped name.
    virtual bool WriteLayout(std::string* writtenPath, std::string* backupPath);
    virtual void ReleaseLayout();
    void ReleaseAllControls(bool unsubclass);
    bool ApplyLayout(int width, int height);
    CZQLayoutManager* GetLayoutManager() const { return m_layoutManager.get(); }

    // ---- descriptions ----
    int AddControlDesc(const tagsZQBDDControlDesc* desc);
    // Forgets a description whose control was released; the later ones move
    // down by one.
    bool RemoveControlDesc(int index);
    int FindControlDesc(const char* name, tagsZQBDDControlDesc* copy) const;
    bool GetControlDesc(int index, tagsZQBDDControlDesc* copy) const;
    // The window a description's rules place from now on.
    bool SetControlObject(int index, CWnd* object);
    bool GetDialogDesc(tagsZQBDDDialogDesc* copy) const;
    int GetControlDescCount() const { return static_cast<int>(m_descriptions.size()); }
    CZQControlTemplateCacheEntry* FindTemplateFile(const char* templateName) const;

    // ---- the name registry ----
    virtual bool RegisterControlName(const char* name, int id, CWnd* window, CWnd* parent);
    virtual bool UnregisterControlName(const char* name, int id);
    virtual int GetControlId(const char* name);
    virtual const char* GetControlName(int id) const;
    virtual CWnd* GetControlWindow(const char* name);
    virtual std::string GetControlNameOfObject(const CWnd* object) const;
    virtual CWnd* GetControlParent(const char* name) const;

    // ---- one control ----
    virtual bool CreateControlObject(int index);
    virtual bool SetupControl(int index);
    virtual bool ReleaseControl(int index, bool unsubclass);
    // A free id of the parent from 101 up; -1 when every id is taken.
    virtual int AllocateControlId(CWnd* parent, const char* name);

    DWORD GetDesignerFlags() const { return m_flags; }
    const std::string& GetLayoutFolder() const { return m_folder; }
    const std::string& GetLayoutFile() const { return m_file; }

    // The per-user folder that holds written layouts (default: the user's
    // configuration folder, tev4/layouts/); read before the skin folder.
    static void SetLayoutOverlayFolder(const char* folder);
    static std::string GetLayoutOverlayFolder();

protected:
    virtual bool ReadDialogSection(CZQIniFileReader* reader);
    virtual void ReadAlignmentRules(CZQIniFileReader* reader);
    // The rules of the general controls file, then the layout's own.
    void ReadAllAlignmentRules();

private:
    template <class Call>
    bool Raise(int event, EListenerRule rule, Call&& call)
    {
        const DWORD bit = 1u << (event - 1);
        return Dispatch<CZQ_BeautyDialogDesignerListener>(m_busy, bit, bit, rule, call);
    }
    // The reader of the layout file: the overlay's copy when there is one.
    CZQIniFileReader* OpenLayoutReader();
    void ReadControlSections(CZQIniFileReader* reader, bool fromGeneralFile);
    bool ObtainTemplateFiles();
    void ApplyDialogTemplate();
    void CollectAlignmentText();
    CZQIniFileReader* OpenGeneralControlsFile();
    // The Vista dialog look: the library's switch is on, the layout does not
    // refuse it and the dialog is a window of its own (not a child). It
    // keeps the system frame.
    bool UsesVistaLook() const;
    // Sets the dialog's close caption button up from the template that the
    // dialog template names as its closeButtonTemplate.
    void SkinCloseButton(CZQ_BeautyDialog* dialog, CZQControlTemplateCacheEntry* file, const char* dialogTemplate);
    CWnd* ResolveRuleWindow(const char* name);
    bool SetupUnknownControl(tagsZQBDDControlDesc& desc);

    std::vector<tagsZQBDDControlName> m_registry;
    std::vector<tagsZQBDDControlDesc> m_descriptions;
    CZQControlTemplateCacheEntry* m_controlTemplates = nullptr;
    CZQControlTemplateCacheEntry* m_dialogControlTemplates = nullptr;
    std::string m_folder;
    std::string m_file;
    std::unique_ptr<CZQLayoutManager> m_layoutManager;
    CWnd* m_dialog = nullptr;
    DWORD m_flags = 0;
    tagsZQBDDDialogDesc m_dialogDesc;
    std::vector<std::string> m_alignmentText;
    DWORD m_busy = 0;
};

// The record of a named template from the template files the designer's
// layout reads; null when none of them holds one of that kind.
template <class Record>
const Record* FindTemplateRecord(const CZQ_BeautyDialogDesigner& designer, const char* name)
{
    CZQControlTemplateCacheEntry* file = designer.FindTemplateFile(name);
    return file ? dynamic_cast<const Record*>(file->FindRecord(name)) : nullptr;
}
