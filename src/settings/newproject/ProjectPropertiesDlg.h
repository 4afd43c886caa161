// "Impostazione del progetto": the settings of an open project on tabbed
// pages: the arrangement's properties (name, folder, tracks, video size,
// aspect and frame rate, automatic saving, the defaults of new projects),
// what the project holds, and the movie's name, date and preview. OK
// carries the values into the project and, with the custom settings, into
// the defaults of new projects.
#pragma once

#include "editing/ArrangementProperties.h"
#include "settings/newproject/EpisodeProperties.h"
#include "settings/newproject/VirtualProjectInformation.h"
#include "gui/controls/TabCtrl.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <memory>
#include <string>

// The track counts the page offers, chosen 0 to 7; -1 and 0 for others.
int TrackChoiceOfCount(int32_t count);
int32_t TrackCountOfChoice(int choice);
// The aspect a typed text stands for: 16:9 within 0.01, else 4:3.
double ProjectAspectOfText(const char* text);
// Whether the monitor may be fitted to a project's new aspect: not when
// its layout keeps it, nor when the user said no once ([Hidden Dialogs]
// ReallyAdjustVideoRes 2).
bool ReallyAdjustVideoRes(ProjektInfo* project, double aspect);
// The project's track count made `wanted`: new tracks appended; before
// tracks with objects go, the user is asked (false when he keeps them).
// A change takes an undo step.
bool ChangeTrackCount(ProjektInfo* project, int32_t wanted);

class ProjectPropertiesDlg : public CZQPako_BeautyDialog,
                             public CZQ_TabCtrlListener,
                             public CZQ_BeautyDialogDesignerListener {
public:
    // Mode 2: the current disc project's properties (the arrangement's page
    // alone); else also the project's information and the movie's page.
    ProjectPropertiesDlg(CWnd* parent, const char* name, const char* folder, int initialTab, int mode);
    ~ProjectPropertiesDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTabCtrlPaint(const CZQ_Sender& sender, CDC* dc, const RECT* area) override;
    void OnSetupUnknownControl(CZQ_Sender* sender, const std::string& name, const std::string& templateName,
                               const RECT&, bool, HWND*, int*, CZQControlTemplateCacheEntry* file) override;

    CArrangementProperties& ArrangementPage() { return m_arrangement; }
    CVirtualProjectInformation& InformationPage() { return m_information; }
    CEpisodeProperties& MoviePage() { return m_movie; }
    // 0 the arrangement's page, 1 the information, 2 the movie; else none.
    CWnd* GetPage(int index);
    int TabCount() const { return m_tabCount; }
    CZQ_TabCtrl& Tabs() { return m_tabs; }

private:
    static constexpr int kArrangementPage = 0x1, kInformationPage = 0x2, kMoviePage = 0x4;

    void CreatePages();
    void SetupTabs(const tagsZQUniButtonTemplate* buttonTemplate);
    // Hides the page shown last and shows the one of the selected tab.
    void ShowCurrentPage();

    CArrangementProperties m_arrangement;
    CVirtualProjectInformation m_information;
    CEpisodeProperties m_movie;
    CZQ_TabCtrl m_tabs;
    int m_tabCount = 0;
    int m_shownPage = 0;
    int m_initialTab;
    int m_mode;
    int m_pageFlags = kArrangementPage;
};

// The dialog for a project on a tab (0 the arrangement's page), then its
// values in the project; nothing for a null project or without OK.
void ApplyProjectVideoSettings(ProjektInfo* project, int initialTab, int mode);
