// "Video Cleaning": brightness, contrast and gamma, colours, sharpness and
// the TV picture of one video, picture or title object at a time, with a
// live preview of the object, its transport and position slider, stepping
// to the previous or next object, copying from the previous one, applying
// to all objects and a bypass for comparison. Every change is written into
// the object at once; OK keeps the changes, Cancel brings the arrangement
// back from the undo copy taken at opening.
#pragma once

#include "effectpages/CleaningEffects.h"
#include "effectpages/cleaning/CleaningPages.h"
#include "effectpages/cleaning/CleaningPreview.h"

#include "gui/controls/TabCtrl.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "settings/BasePrevNextDialog.h"
#include "platform/mfc/StandardControls.h"
#include "transport/controls/PlayPositionWindows.h"
#include "transport/controls/SkinnedFader.h"

#include <array>
#include <memory>

class CVideo;

// Where a value comes from: the program, an edit field, a preset list or
// a fader.
enum class CleaningSource { Program = 0, Edit = 1, PresetList = 2, Fader = 3 };

// The media of the objects the dialog steps through: video, picture, title.
constexpr uint32_t kCleaningMediaMask = 0x12010;
// The scrub timer and its pace.
constexpr UINT_PTR kScrubTimer = 2059;
constexpr UINT kScrubTimerMs = 25;
// Scrubbing starts this far from the slider's value.
constexpr int32_t kScrubOffset = 3000;

class CVideoCleaningDlg : public CBasePrevNextDialog<CZQPako_BeautyDialog>,
                          public CZQ_FaderListener,
                          public CZQ_TabCtrlListener,
                          public CZQ_BeautyDialogDesignerListener {
public:
    enum class Scrub { None = 0, RewindHeld = 1, RewindReleased = 2, ForwardHeld = 3, ForwardReleased = 4 };

    CVideoCleaningDlg();
    CVideoCleaningDlg(UINT templateId, CWnd* parent);
    ~CVideoCleaningDlg() override;

    // Binds project and object; false when either is missing.
    bool Open(ProjektInfo* project, PlayListEntry* object);

    PlayListEntry* CurrentObject() const { return m_prevNext.current; }
    ProjektInfo* Project() const { return m_prevNext.project; }
    CCleaningEffects& Effects() { return m_effects; }
    // The project the dialog shows (a test project of a page for a while).
    void ShowProject(ProjektInfo* project);
    virtual CCleaningPage* GetPage(int index) const;
    // The page of the movie's TV margins among the pages; null without one.
    CCleaningPage* TvCroppingPage() const;
    CVCBrightnessContrast* BrightnessPage() const { return m_brightness.get(); }
    CVCColors* ColorsPage() const { return m_colors.get(); }
    CVCSharpness* SharpnessPage() const { return m_sharpness.get(); }
    CVCInterlace* InterlacePage() const { return m_interlace.get(); }
    CVideo* Player() const { return m_player.get(); }
    CPreviewMonitorVideoCleaning& Monitor() { return m_monitor; }
    ZJ_Fader& PositionSlider() { return m_slider; }
    Scrub ScrubState() const { return m_scrub; }
    // True while the dialog shows values in a page: the page's edit
    // notifications then write nothing.
    bool IsShowingValues() const { return m_showing > 0; }

    // The mediation between the pages' controls and the object's effects.
    void SetEffectFromControl(CCleaningPage* page, int32_t id, int value, CleaningSource source);
    void SetCleaningEffectActive(bool active, int32_t id);
    void ApplyPreset(CCleaningPage* page, int listId, int32_t first, int32_t second, int32_t third);
    virtual void OnValueEdit(CCleaningPage* page, int editId, int32_t id, int& last);
    virtual void UpdateControlsFromObject();
    void FillPresetLists();
    void SetGammaTypeList(CCleaningPage* page, int32_t type);
    void SetBypass(bool on);
    void EndBypass(bool refresh);
    void CopySettingsFrom(PlayListEntry* source);
    void CopySettingsTo(PlayListEntry* target);
    // A fader of a page (or the position slider) moved to value.
    void OnFaderMoved(int faderId, long value);

    // TV picture page.
    void SetInterlaceOptions(bool interlace, bool flicker);
    void SetAntiCropping(bool on);

    // The preview.
    void ShowPreviewFrame();
    virtual void RefreshPreview();
    void SeekPreview(int32_t position);
    int32_t SliderPosition() const { return m_slider.GetSafeHwnd() ? m_slider.GetValue() : m_sliderValue; }

    // The frame the analyses and the pipette read: of the current object
    // at the slider position.
    bool GetAnalysisFrame(const BITMAPINFOHEADER** header, const uint8_t** bits);
    void ReleaseAnalysisFrame() { m_analysis.reset(); }
    void EnableRectangleTool(bool on);
    void EnablePipette(bool on);
    void OnRedEyeRectangle();
    void OnWhiteBalancePoint();

    // Transport.
    void OnPlay();
    void OnStop();
    void OnHome();
    // The player stopped at the position: the slider, the preview and the
    // transport buttons show it.
    void ShowStoppedAt(int32_t position);
    void SetScrub(Scrub state);
    void OnScrubTick();
    virtual void ApplyToAll();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL RememberCurrentObject(PlayListEntry* previous) override;
    void ApplyFromPrevious(PlayListEntry* previous) override { CopySettingsFrom(previous); }
    void ApplyToObject(PlayListEntry* object) override { CopySettingsTo(object); }

    void OnFaderPositionChanged(const CZQ_Sender& sender, long position, int) override;
    void OnTabCtrlPaint(const CZQ_Sender& sender, CDC* dc, const RECT* area) override;
    void OnSetupUnknownControl(CZQ_Sender* sender, const std::string& name, const std::string& templateName,
                               const RECT&, bool, HWND*, int*, CZQControlTemplateCacheEntry* file) override;
    bool OnToolTipNeedText(CZQ_Sender* sender, UINT id, void* notification, LRESULT* result) override;
    // The object name's tool tip: the name, with "..." once it is long.
    static std::string ObjectNameText(const char* name);
    // The same shortened to fit the standard record, its "..." kept.
    static std::string ObjectNameTip(const char* name);
    virtual void ShowSelectedPage();
    // The tab the pages open with.
    void SetOpenTab(int tab) { m_openTab = tab; }

protected:
    virtual void CreatePages();
    virtual void LayoutPages();
    virtual void SetupTabs(const tagsZQUniButtonTemplate* buttonTemplate);
    virtual void CreatePlayer();
    // The string of a tab's text.
    virtual unsigned TabTextId(int tab) const;
    // The width the tab control gives its items.
    virtual int TabItemWidth();
    int FirstTabTextWidth();
    void DeletePlayer();
    void PlacePreview();
    const RECT& PreviewRect() const { return m_previewRect; }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The pages in their fixed order; the movie's dialogs put their own in.
    std::unique_ptr<CVCBrightnessContrast> m_brightness;
    std::unique_ptr<CVCColors> m_colors;
    std::unique_ptr<CVCSharpness> m_sharpness;
    std::unique_ptr<CVCInterlace> m_interlace;
    CZQ_TabCtrl m_tabs;
    CControlIsPlayPositionDependant<ZJ_Fader> m_slider;
    CControlIsPlayPositionDependant<CStatic> m_timeDisplay;
    std::unique_ptr<CVideo> m_player;
    int m_shownTab = 0;

private:
    struct ControlRow;
    static const ControlRow* FindRow(int32_t id);
    // The row's controls in the page show percent and active; the control
    // the value came from keeps its own.
    void ShowRow(CCleaningPage* page, const ControlRow& row, int percent, bool active, CleaningSource source);
    void ShowEffect(CCleaningPage* page, int32_t id, int percent, bool active);
    SIZE TabButtonSize(const tagsZQUniButtonTemplate* buttonTemplate);
    void SetUpPositionSlider(const CDIB* picture, const RECT& placement, const RECT& thumb, const RECT& margins);
    void ShowObjectName();
    void EnableTransport(bool enable);

    CCleaningEffects m_effects;
    CPreviewMonitorVideoCleaning m_monitor;
    int32_t m_sliderValue = 0;
    std::unique_ptr<CCleaningFrame> m_analysis;
    RECT m_previewArea{0, 0, 0, 0};
    bool m_previewAreaKnown = false;
    RECT m_previewRect{0, 0, 0, 0};
    int m_openTab = 0;
    Scrub m_scrub = Scrub::None;
    bool m_wasPlaying = false;
    int m_showing = 0;
};

// The entry of the document command "Video Cleaning".
void OpenVideoCleaningDialog(ProjektInfo* project, PlayListEntry* object);
// The dialog while it runs, else null.
CVideoCleaningDlg* GetOpenVideoCleaningDialog();
// The movie's dialogs take the same place while they run.
void SetOpenVideoCleaningDialog(CVideoCleaningDlg* dialog);
void InstallVideoCleaningServices();
void RemoveVideoCleaningServices();
