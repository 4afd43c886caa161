// "Ottimizzazione audio": the four cleaning pages of one object at a time,
// stepping to the previous or next audio object, copying the previous
// object's settings, applying them to all objects and bypassing them for a
// comparison. Every visited object's chains are edited as working copies
// whose backups keep the unchanged chains: OK drops the backups, Cancel
// puts the unchanged chains back.
#pragma once

#include "restoration/cleaning/CleaningPage.h"

#include "gui/controls/TabCtrl.h"
#include "gui/controls/UniButton.h"
#include "monitor/PreviewMonitor.h"
#include "platform/mfc/StandardControls.h"
#include "transport/controls/SkinnedFader.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

class CAudioEffChain;
class CACDenoiserDehisser;
class CACEqualizer;
class CACCompressor;
class CACStereoFX;
class CVideo;
class CDIB;
class CCmdUI;
struct ProjektInfo;
struct SampleInfo;

// The effect types carried between objects, in order.
constexpr std::array<int32_t, 6> AudioCleaningEffectTypes = {193, 203, 353, 101, 80, 235};

// The slider and time display follow the play position at this pace.
constexpr UINT_PTR kPositionTimer = 2;
constexpr UINT kPositionTimerMs = 100;
// The position slider steps by this much beside its thumb.
constexpr int32_t kPositionSliderStep = 500;

// Bit of the program setting Flags2: the dialog's hints panel is hidden.
constexpr uint32_t kCleaningHintsHidden = 0x10000000;

class CDlgAudioCleaning : public CZQPako_BeautyDialog,
                          public CAudioCleaningOwner,
                          public CZQ_TabCtrlListener,
                          public CZQ_UniButtonListener,
                          public CZQ_BeautyDialogDesignerListener {
public:
    explicit CDlgAudioCleaning(CWnd* parent);
    ~CDlgAudioCleaning() override;

    // The object dialog's state: the project and its object, the one left
    // by the last step, the media flags of objects to step to and the track
    // (stepping needs it).
    ProjektInfo* m_pProject = nullptr;
    PlayListEntry* m_pObject = nullptr;
    PlayListEntry* m_pPrevObject = nullptr;
    uint32_t m_nMediaMask = 43;
    SampleInfo* m_pTrack = nullptr;
    // With a multiple selection, OK may carry the edits over to the other
    // selected objects.
    bool m_bMultiSelection = false;
    std::vector<PlayListEntry*> m_Selected;
    // The start marker as the user left it before the dialog moved it:
    // inside the object being cleaned, the advanced denoiser takes its
    // noise sample from there, else from the object's start; -1 for none.
    int32_t m_nNoiseSampleMark = -1;

    // The other selected objects whose samples share a flag with the mask.
    void InitSelection();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    bool OnObjectChanged(PlayListEntry* previous);
    void CopyFromObject(PlayListEntry* other);
    void ApplyToObject(PlayListEntry* object);
    void AssignEffectsToPages();
    void ShowHints(bool show, bool force);

    // The layout's tab control: its tabs become skinned buttons of the
    // layout's button template.
    void OnSetupUnknownControl(CZQ_Sender* sender, const std::string& name, const std::string& templateName,
                               const RECT&, bool, HWND*, int*, CZQControlTemplateCacheEntry* file) override;
    // The tab control's background: the dialog's colour in a bevelled frame.
    void OnTabCtrlPaint(const CZQ_Sender& sender, CDC* dc, const RECT* area) override;
    // The object name's tool tip: the whole name.
    bool OnToolTipNeedText(CZQ_Sender* sender, UINT id, void* notification, LRESULT* result) override;
    void SetupAudioCleaningTabs(const tagsZQUniButtonTemplate& buttonTemplate);

    CAudioEffect* WorkChain() override;
    PlayListEntry* CurrentObject() override { return m_pObject; }
    bool SetBypassAll(bool bypass) override;

    int m_bHideHints = 0;
    int m_bBypassAll = 0;
    std::map<PlayListEntry*, CAudioEffChain*> m_WorkChains;
    CAudioEffChain* m_pWorkChain = nullptr;
    std::unique_ptr<CACDenoiserDehisser> m_pNoiseReduction;
    std::unique_ptr<CACEqualizer> m_pEqualizer;
    std::unique_ptr<CACCompressor> m_pCompressor;
    std::unique_ptr<CACStereoFX> m_pStereo;
    std::array<CAudioCleaningPage*, 4> m_Pages{};
    int32_t m_nCollapsedHeight = -1, m_nExpandedHeight = -1;
    CZQ_TabCtrl m_Tabs;
    // The preview of the arrangement's video and its player (null while
    // no preview runs); the picture's rectangle in dialog coordinates
    // (left -1 until placed).
    CPreviewMonitor m_Preview;
    std::unique_ptr<CVideo> m_pVideo;
    RECT m_rcPreview{-1, -1, -1, -1};
    bool m_bPreviewClipped = false;
    // The position slider over the whole arrangement and the transport.
    ZJ_Fader m_Slider;
    CZQ_UniButton m_BtnHome, m_BtnRewind, m_BtnStop, m_BtnPlay, m_BtnForward;

    // The slider cut from the skin's picture (classic without one): the
    // background's area, its fixed margins, the thumb with the thumb at the
    // default value beside it.
    void SetupPositionSlider(const CDIB* picture, const RECT& placement, const RECT& thumb, const RECT& margins);
    void StartPreview();
    void StopPreview();
    // Fits the project's picture into the preview item; false when the
    // item is missing.
    bool PlacePreviewFrame();
    void PlacePreviewWindow();
    // The frame and time code at the slider's position.
    void ShowSliderFrame();
    // The project position of a slider value: first object start to the
    // project's end, rounded and kept inside.
    int32_t SliderToPosition(long value) const;
    // The command state of the slider and the time display: both follow
    // the shuttle handler's position.
    void UpdatePositionControls();
    void OnUpdatePositionSlider(CCmdUI* ui);
    void OnUpdateTimeDisplay(CCmdUI* ui);

    // Rewind and forward run while they are held.
    void OnButtonDown(const CZQ_Sender& sender, UINT keys, POINT* point) override;
    void OnButtonUp(const CZQ_Sender& sender, UINT keys, POINT* point) override;

protected:
    void CreatePages();
    void ShowSelectedPage();
    void OnApplyToAll();
    void OnBypassAll();
    void OnNextObject() { StepToObject(false); }
    void OnPreviousObject() { StepToObject(true); }
    void OnCopyFromLast();
    void OnPlay();
    void OnStop();
    void OnHome();
    void OnToggleHints() { ShowHints(m_bHideHints != 0, false); }
    void OnHideHints() { ShowHints(false, false); }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT OnSliderMoved(WPARAM wParam, LPARAM lParam);
    LRESULT OnSliderPressed(WPARAM wParam, LPARAM lParam);
    LRESULT OnSliderReleased(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void StepToObject(bool backward);
    // Stops playback; when it ran, gives the device time to let go.
    void StopAndSettle();
    void EnableStepButtons();
    void ApplyBypass();
    CAudioEffChain* MakeWorkChain(PlayListEntry* object);
    void SetUpPositionSlider();
    void SetUpTransportButtons();
    void ShowObjectName();
};
