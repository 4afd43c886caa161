// The TV-cropping page of the movie's effect dialogs: the four margins a TV
// set cuts away, whether the preview shows that area and whether rendering
// applies the margins, and anti-cropping switched for all pictures, videos
// or titles of the movie at once. While the page is shown the dialog
// previews a test picture in a temporary project instead of the movie.
#pragma once

#include "effectpages/MasterEffects.h"
#include "effectpages/cleaning/CleaningPages.h"

#include "gui/controls/Static.h"
#include "model/records/ModelRecords.h"

#include <array>
#include <memory>

class CDIB;

// What the program keeps between the TV-cropping pages: whether the preview
// shows the TV area, the margins used last (left, top, right, bottom) and
// the objects they were applied to last (pictures, videos, titles).
struct TvCropSettings {
    bool showArea = false;
    std::array<int32_t, 4> lastMargins{};
    std::array<bool, 3> applyTo{};
};
// Read from the program settings on first use.
TvCropSettings& GetTvCropSettings();
TvCropSettings LoadTvCropSettings();
// The flag and the margins go to the program settings.
void SaveTvCropSettings();

class CVCTVCrop : public CCleaningPage, public CZQ_StaticListener {
public:
    // The kinds the three apply-to-all buttons reach.
    enum Kind { Pictures = 0, Videos = 1, Titles = 2 };

    CVCTVCrop();
    ~CVCTVCrop() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The project whose margins the page shows and the master dialog's
    // current object, set before the page is made.
    void SetProject(ProjektInfo* project) { m_project = project; }
    void SetObject(PlayListEntry* object) { m_object = object; }
    ProjektInfo* ShownProject() const { return m_project; }
    ProjektInfo* Movie() const { return m_movie; }

    // The dialog previews a test project with the test picture instead of
    // the movie, and back.
    void InitTestPicture();
    void CloseTestPicture();

    void OnShowArea();
    void OnRender();
    void OnReset();
    void OnApplyToAll(Kind kind);
    void SyncApplyAllButtons();
    bool ApplyToAllFlag(Kind kind) const { return m_applyAll[kind]; }
    bool RenderFlag() const { return m_render != 0; }

    void OnStaticPainted(const CZQ_Sender& sender, CDC* dc) override;

protected:
    std::vector<NamedControl> NamedControls() override;
    bool OnButton(int id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A repainted page repaints the dialog's preview too.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool SetUpPage();
    void HideForeignControls();
    void ShowMargins();
    // Shows the page's values; the edits' notifications write nothing meanwhile.
    void ShowValues();
    // Writes every margin edit's number into the shown project.
    void ApplyMargins();

    int m_showArea = 0;
    int m_render = 0;
    CString m_margins[4]; // bottom, right, top, left as their edits
    ProjektInfo* m_project = nullptr;
    PlayListEntry* m_object = nullptr;
    ProjektInfo* m_movie = nullptr;
    bool m_testShown = false;
    int m_quiet = 0;
    std::array<bool, 3> m_applyAll{};
    std::unique_ptr<CDIB> m_testPicture;
    CZQ_Static m_testPictureStatic;
};
