// The dialog "Impostazioni per un nuovo progetto" the user's work starts
// with: load a recent or demo disc project or movie, or set up a new disc
// project with its name, the date of its event, the video format, the disc
// type, the 16:9 shape and the photo display time; it also offers the
// tutorial videos and the demo project.
#pragma once

#include "gui/controls/ComboBox.h"
#include "gui/controls/DataComboBox.h"
#include "gui/controls/Menu.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "platform/mfc/CommonControls.h"
#include "settings/ProjectDate.h"
#include "video/SettingsDialogServices.h"

#include <memory>
#include <string>
#include <vector>

class CZQ_DIB;
class CZQ_ToolTip;

// The row of the program's video formats that the default format of new
// projects matches, -1 for none.
int FindVideoFormatPreset(int width, int height, double aspect, double frameRate);

// The disc types offered, in the order of the program's disc-type menu:
// menu command and string id.
struct DiscTypeMenuEntry {
    UINT command;
    UINT stringId;
};
constexpr int DISC_TYPE_MENU_COUNT = 9;
extern const DiscTypeMenuEntry DiscTypeMenuTable[DISC_TYPE_MENU_COUNT];
std::vector<UINT> OfferedDiscTypes();

// The value of the leading decimal digits ("12x" 12, "" 0).
int LeadingNumber(const char* text);

class CNewProjDefSetDlg : public CZQPako_BeautyDialog,
                          public CDateTimeManager,
                          public CZQ_BeautyDialogDesignerListener,
                          public CZQ_MenuListener {
public:
    static constexpr const char* kNoProjectText = " ----- ";

    CNewProjDefSetDlg(char* result, NewProjectRequest* request);
    ~CNewProjDefSetDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    const std::string& Name() const { return m_name; }
    // The projects list's entries: text shown and path held (empty: none).
    struct ProjectItem {
        std::string text;
        std::string path;
        bool movieOfDisc = false;
    };
    std::vector<ProjectItem> ProjectItems() const;
    // The tutorial commands offered (33338 to 33342).
    std::vector<UINT> CollectTutorialVideos() const;

    // ---- the projects list's drop-down menu ----
    CZQ_ComboBox& ProjectsList() { return m_projects; }
    // The tip of an entry of the projects menu: its path and, when the
    // file's times can be read, its last change; empty for other menus.
    std::string GetMenuItemToolTip(HMENU menu, int position) const;
    // Draws the icon of the entry's file into the drawn entry.
    void DrawMenuItemIcon(HDC dc, const DRAWITEMSTRUCT* item);
    // The explorer's icon of a project's file, -1 for none.
    static int ProjectFileIcon(const std::string& path);
    CImageList& FileIcons() { return m_fileIcons; }

protected:
    void OnLoadChoice();
    void OnCreateChoice();
    void OnStartNowChoice();
    void OnExtendedView();
    void OnProjectSelected();
    void OnChooseFile();
    void OnShowVideo();
    void OnDemoProject();
    void OnDiscTypeChanged();
    void OnPresetChanged();
    void OnNameSetFocus();
    void OnNameUpdate();
    void OnDateSetFocus();
    void OnDateKillFocus();
    void OnCloseButton();
    LRESULT OnMenuSelect(WPARAM item, LPARAM menu);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

    std::string OnMenuItemSelect(CZQ_Sender*, HMENU menu, int position, const RECT&) override;
    void OnItemDrawn(const CZQ_Sender&, HDC dc, const DRAWITEMSTRUCT* item, CZQ_MenuItem*) override;

private:
    void LoadLayout(bool small);
    void FillProjectsList();
    void SetupProjectsMenu();
    void CreateFileIconList();
    // The path an entry of the projects list stands for (its own, or the one chosen by file).
    std::string ProjectPathAt(int index) const;
    int AddProjectToList(const std::string& path, int flags);
    void AddDiscProjectWithMovies(const std::string& path);
    void AddDemoProjects();
    void TakeSelectedProject();
    void FillDiscTypeCombo();
    void FillVideoFormatPresets();
    void ShowExtendedControls(bool on);
    void RunChoiceHandler();
    void EndAndPost(UINT command);
    void SetWideBox(bool wide);
    void DoExchange(CDataExchange* dx);

    char* m_result;               // the caller's buffer of 260 characters
    NewProjectRequest* m_request; // may be null
    int m_autoTransitions = 0;
    std::string m_name;
    std::string m_slideText;
    bool m_frames = false;
    int m_choice = 1;
    int m_wide = 0;
    int m_hidden = 0;
    std::string m_selectedPath;
    std::string m_chosenByFile;
    bool m_nameEdited = false;
    bool m_exchanging = false; // within DoDataExchange
    CDataComboBox m_projects;
    CDataComboBox m_discTypes;
    CDataComboBox m_presets;
    std::vector<std::string> m_itemPaths; // item data n > 0 names m_itemPaths[n - 1]
    std::vector<bool> m_movieItems;
    std::unique_ptr<CZQ_DIB> m_listFace, m_listFacePressed; // the menu-style list's pictures
    CImageList m_fileIcons;
    std::unique_ptr<CZQ_ToolTip> m_menuTip;
};

// What a run of the dialog that ended with `end` and left `result` gives
// (and does to the settings and the current disc project).
int TakeNewProjectChoice(INT_PTR end, const char* result, NewProjectRequest* request);
// Runs the dialog: 0 cancelled, -1 the request's path names the project to
// load, 1 a new project with the defaults the dialog set.
int ShowNewProjectDefaultsDialog(NewProjectRequest* request, int unused);
// Opens a movie in a new view, or a disc project through the loader; the
// project opened or created, or null.
ProjektInfo* OpenProjectByFileType(const char* path);

// Without a screen nobody could answer the dialog: the new project then
// takes the defaults as they are.
void InstallNewProjectDefaults(bool onScreen);
void RemoveNewProjectDefaults();
