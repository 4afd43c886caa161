/*
 * Runs the modal dialog that applies a video style to a project, previews the outcome and keeps it
 * or takes it back. OpenVideoStyleWizard checks the project, takes an undo snapshot and shows the
 * dialog, whose handlers copy the controls into the shared run state before ApplyStyle works on
 * it. The run reports back through callbacks set in OnInitDialog, and vsw_Busy holds off transport
 * and timers meanwhile. Two static pointers let free functions and the preview monitor find the
 * open wizard. OnOK commits against the opening snapshot, OnCancel reverts to it.
 */
#include "stylewizard/VideoStyleWizard.h"

#include "audio/Playback.h"
#include "audio/RequesterServices.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/UsageCounterServices.h"
#include "gui/core/GuiLibrary.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ViewServices.h"
#include "import/ImportFileFilters.h"
#include "model/DocumentServices.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "monitor/PlayerGeometry.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "model/Undo.h"
#include "core/SpecialFolders.h"
#include "platform/user/Input.h"
#include "stylewizard/CompanionFiles.h"
#include "stylewizard/EffectTuningDialog.h"
#include "stylewizard/IntroEditDialog.h"
#include "stylewizard/StyleAdditions.h"
#include "stylewizard/StyleFiles.h"
#include "stylewizard/StyleObjectSteps.h"
#include "stylewizard/StylePlacement.h"
#include "stylewizard/StyleQueries.h"
#include "video/VideoOutput.h"
#include "shell/OnlineServices.h"
#include "shell/SaveSampleBase.h"
#include "titles/TitleTextLines.h"
#include "transport/ShuttleHandler.h"
#include "model/ObjectExtras.h"
#include "platform/mfc/WinApp.h"
#include "ResourceIds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr UINT IDS_NO_OBJECTS = 3583;
constexpr UINT IDS_FIRST_TRACK_EMPTY = 3612;
constexpr UINT IDS_NO_VIDEO_ON_FIRST_TRACK = 5985;
constexpr UINT IDS_TRACK_LOCKED = 5990;
constexpr UINT IDS_FEW_TRACKS = 3634;
constexpr UINT IDS_FEW_TRACKS_PROPERTIES = 3635;
constexpr UINT IDS_FEW_TRACKS_GO_ON = 3637;
constexpr UINT IDS_FEW_TRACKS_STOP = 3636;
constexpr UINT IDS_MORE_STYLES = 5715;
constexpr UINT IDS_CHOOSE_MUSIC = 2714;
constexpr int32_t IDS_MUSIC_SUGGESTION = 5718, IDS_SEARCH_ONLINE = 5717;
constexpr const char* kMusicSuggestionKey = "ShowSuggestionOpenJVQ";
constexpr UINT kProjectPropertiesCommand = 33310;
constexpr uint32_t kTrackLocked = 0x40;
constexpr int32_t kNeededTracks = 5;
constexpr int kShownMusicLength = 36;
constexpr COLORREF kAnimationKey = 0xFF00;
// The apply button's blinking: a blit between its pictures each second.
constexpr int kBlinkAnimation = 11, kBlinkInterval = 1000;
constexpr int kIdleProgressRange = 10;
// The bits OnOK clears from ple_StyleFlags on each object once the result is kept; other bits of
// that field stay.
constexpr uint32_t kAllStyleMarks = 0x33C;
constexpr UINT_PTR kTimerStep = 1000;
constexpr int32_t kNoSmartPreviewTempoMatch = 0x8000; // in Flags6
constexpr int32_t kArrangementViewMode = 0;
// Milliseconds. Setting a timer that is already running starts its wait again, so a stream of
// moves or erasures ends in one redraw after the last of them.
constexpr UINT kPreviewDelay = 150;
constexpr int32_t kPreviewPlayMode = 8;
constexpr int kFaderButtonDown = 1, kFaderButtonUp = 3;
constexpr double kShuttleButtonSpeed = 2.0; // times real time

// The slot is null while no wizard exists. The constructor fills it and the destructor empties it,
// so callers have to test it at each use.
CVideoStyleWizard*& OpenWizard()
{
    static CVideoStyleWizard* wizard = nullptr;
    return wizard;
}

// Points into the open wizard's own previewFrame member, so it must not outlive that wizard; the
// destructor resets it.
const StylePreviewFrame*& CurrentPreviewFrame()
{
    static const StylePreviewFrame* frame = nullptr;
    return frame;
}

// Why a project cannot be styled; 0 when it can.
UINT RefusalOf(ProjektInfo* project)
{
    // The first reason that applies is the one reported, so the tests go from the whole project to
    // its first track and then to the locks.
    if (CountObjects(project) == 0)
        return IDS_NO_OBJECTS;
    // A missing first track passes this test and is left to the picture count below.
    SampleInfo* first = GetProjektTrackAt(project, STYLE_RUN_TRACK);
    if (first && first->si_PlayListEntryCount == 0)
        return IDS_FIRST_TRACK_EMPTY;
    if (CountFirstTrackPictureObjects(project) == 0)
        return IDS_NO_VIDEO_ON_FIRST_TRACK;
    // One locked track anywhere refuses the project, not just a locked first track.
    for (SampleInfo* track : TracksOf(project))
        if (track->si_Flags & kTrackLocked)
            return IDS_TRACK_LOCKED;
    return 0;
}

// The markers are gathered first and deleted afterwards, because deleting the entry the walk
// stands on would take away its way to the next one.
void RemoveBeatMarkers(ProjektInfo* source)
{
    std::vector<MarkerListEntry*> beats;
    for (MarkerListEntry* m : ListWalk<MarkerListEntry>(&source->pi_CursorList))
        if (m->mle_Type == MARKER_TYPE_BAR || m->mle_Type == MARKER_TYPE_QUARTER)
            beats.push_back(m);
    for (MarkerListEntry* m : beats)
        DeleteCursorEntry(source, m);
}

} // namespace

// IDC_VSW_CLOSE shares OnCancel, so closing with it reverts the arrangement as well. The faders,
// the edit boxes and the rewind and forward buttons have no entries here: they report through the
// listeners added in OnInitDialog.
BEGIN_MESSAGE_MAP(CVideoStyleWizard, CZQPako_BeautyDialog)
    ON_CONTROL(CBN_SELCHANGE, IDC_VSW_STYLE, OnStyleChosen)
    ON_BN_CLICKED(IDC_VSW_ADVANCED, OnAdvanced)
    ON_BN_CLICKED(IDC_VSW_EDIT_INTRO, OnEditIntro)
    ON_BN_CLICKED(IDC_VSW_INTRO_TEXT_ON, OnIntroSwitch)
    ON_BN_CLICKED(IDC_VSW_CHOOSE_MUSIC, OnChooseMusic)
    ON_BN_CLICKED(IDC_VSW_USE_MUSIC, OnUseMusic)
    ON_BN_CLICKED(IDC_VSW_FIT_TO_MUSIC, OnFitToMusic)
    ON_BN_CLICKED(IDC_VSW_MARKER_RANGE, OnMarkerRange)
    ON_BN_CLICKED(IDC_VSW_DETECT_SCENES, OnDetectScenes)
    ON_BN_CLICKED(IDC_VSW_APPLY_VIDEO_STYLE, OnApply)
    ON_BN_CLICKED(IDC_VSW_TEST, OnTest)
    ON_BN_CLICKED(IDC_VSW_CLOSE, OnCancel)
    ON_WM_TIMER()
    ON_WM_MOVE()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(IDC_IE_PLAY, OnPlay)
    ON_BN_CLICKED(IDC_IE_STOP, OnStop)
    ON_BN_CLICKED(IDC_IE_HOME, OnHome)
END_MESSAGE_MAP()

CVideoStyleWizard::CVideoStyleWizard(ProjektInfo* project, const StyleWizardParams* params,
                                     const std::vector<std::string>* musicList, uint32_t mode, CWnd* parent)
    : CZQPako_BeautyDialog(IDD_VIDEO_STYLE_WIZARD, parent)
{
    run.vsw_Project = project;
    run.vsw_Mode = mode;
    run.vsw_ApplyState = VSW_APPLY_CLEAR_RANGE;
    run.vsw_UseMusic = run.vsw_FitToMusic = 1;
    run.vsw_DetectScenes = run.vsw_AnalyseScenes = 1;
    // The choice of an earlier wizard is dropped first, so that the style named below, or the one
    // FillStyleList selects, is the current one.
    ClearStyleFlags(VSLE_CURRENT);
    if (params) {
        // A caller's record starts at full intensity instead of the run's default of 50.
        run.vsw_Intensity = 100;
        (void)ChooseStyleByName(params->style.c_str());
        if (!params->introText.empty()) {
            vsw_IntroTextValue = params->introText;
            run.vsw_IntroText = 1;
        }
        // A list from the caller takes precedence over the record's single file, even when that
        // list is empty; the style's own music is then used.
        if (!params->music.empty() && !musicList) {
            run.vsw_MusicFiles = {params->music};
            vsw_MusicGiven = 1;
        }
        // Both ends must be 0 or more, so a record with a negative end leaves the range to the
        // markers. VSW_MODE_RANGE_GIVEN later keeps OnInitDialog from replacing these values by
        // the marker positions.
        if (params->rangeStart >= 0 && params->rangeEnd >= 0) {
            run.vsw_MarkerStart = run.vsw_RangeStart = run.vsw_FirstStart = params->rangeStart;
            run.vsw_MarkerEnd = run.vsw_RangeEnd = run.vsw_LastEnd = params->rangeEnd;
            run.vsw_UseMarkerRange = 1;
            run.vsw_Mode |= VSW_MODE_RANGE_GIVEN;
        }
    }
    // vsw_MusicGiven keeps SelectStyle from putting a style's own sound files in place of the
    // caller's.
    if (musicList && !musicList->empty()) {
        run.vsw_MusicFiles = *musicList;
        vsw_MusicGiven = 1;
    }
    OpenWizard() = this;
}

CVideoStyleWizard::~CVideoStyleWizard()
{
    StopPreview();
    if (GetSafeHwnd())
        KillTimer(kPreviewTimer);
    animation.Close();
    // The library-wide animation switch was changed only if the layout loaded. OnOK and OnCancel
    // have put it back already; setting the same value again changes nothing.
    if (m_loaded)
        (void)EnableGuiAnimations(m_guiAnimationsBefore);
    // Both shared pointers are cleared only while they still refer to this wizard, so that another
    // one registered since stays reachable.
    if (OpenWizard() == this)
        OpenWizard() = nullptr;
    if (CurrentPreviewFrame() == &previewFrame)
        CurrentPreviewFrame() = nullptr;
    SetStyleWizardWindow(nullptr);
}

BOOL CVideoStyleWizard::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterControlName("IDC_VSW_STYLE", IDC_VSW_STYLE, &styles, nullptr);
    RegisterControlName("IDC_VSW_EFFECT_INTENSITY", IDC_VSW_EFFECT_INTENSITY, &intensityBox, nullptr);
    RegisterControlName("IDC_IE_TIME_DISPLAY", IDC_IE_TIME_DISPLAY, &timeDisplay, nullptr);
    RegisterControlName("IDC_VSW_ACTIVE_PROGRESS", IDC_VSW_ACTIVE_PROGRESS, &stepText, nullptr);
    RegisterControlName("IDC_VSW_SLIDER_BALANCE", IDC_VSW_SLIDER_BALANCE, &balance, nullptr);
    RegisterControlName("IDC_VSW_SLIDER_VIP_LENGTH", IDC_VSW_SLIDER_VIP_LENGTH, &length, nullptr);
    RegisterControlName("IDC_VSW_SLIDER_EFFECT_INTENSITY", IDC_VSW_SLIDER_EFFECT_INTENSITY, &intensity, nullptr);
    RegisterControlName("IDC_IE_POS_SLIDER", IDC_IE_POS_SLIDER, &position, nullptr);
    RegisterControlName("IDC_VSW_APPLY_VIDEO_STYLE", IDC_VSW_APPLY_VIDEO_STYLE, &apply, nullptr);
    RegisterControlName("IDC_VSW_PROGRESS_BAR", IDC_VSW_PROGRESS_BAR, &progress, nullptr);
    RegisterControlName("IDC_IE_REWIND", IDC_IE_REWIND, &rewind, nullptr);
    RegisterControlName("IDC_IE_FFORWARD", IDC_IE_FFORWARD, &forward, nullptr);
    const char* layout = (run.vsw_Mode & VSW_MODE_AUTOMATIC) ? "CVideoStyleWizardSmall.ini" : "CVideoStyleWizard.ini";
    // Without its layout the dialog ends as cancelled and OpenVideoStyleWizard returns 0. m_loaded
    // stays false then, which also keeps the destructor from restoring an animation state that was
    // never saved.
    if (!LoadDialogLayout(layout, false)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    (void)SetCaptionTexFont("IDC_STATIC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    m_loaded = true;
    SetStyleWizardWindow(GetSafeHwnd());
    // The music file's name has no place in the layout; it is skinned here
    // so that its changes reach the listener as the intensity box's do.
    (void)musicFile.SubclassDlgItem(IDC_VSW_MUSIC_FILE, this);
    progress.SetRange32(0, kIdleProgressRange);
    balance.SetRange(0, 100, 50);
    balance.SetPos(run.vsw_Balance, FALSE, FALSE);
    length.SetRange(0, 200, 100);
    length.SetPos(100, FALSE, FALSE);
    intensity.SetRange(0, 100, 50);
    intensity.SetPos(run.vsw_Intensity, FALSE, FALSE);
    for (CZQ_UniButton* button : {&rewind, &forward})
        button->CZQ_UniButtonListenerAccu::AddListener(this);
    styles.CZQ_ComboBoxListenerAccu::AddListener(static_cast<CZQ_ComboBoxListener*>(this),
                                                 CZQ_ComboBoxListenerAccu::kSelectionChanged);
    for (CZQ_Edit* edit : {&intensityBox, &musicFile})
        edit->CZQ_EditListenerAccu::AddListener(static_cast<CZQ_EditListener*>(this), CZQ_EditListenerAccu::kChanged);
    for (CZQ_Fader* fader : {&balance, &length, &intensity, &position}) {
        fader->CZQ_FaderListenerAccu::AddListener(this);
        fader->CWnd::Invalidate();
    }
    apply.SetAnimation(kBlinkAnimation, kBlinkInterval, 0, 0, true);
    m_guiAnimationsBefore = EnableGuiAnimations(true);
    // The callbacks capture this dialog's address. They live in run, which is a member of the
    // dialog, so a copy of run must not be used after the dialog is gone.
    run.vsw_ShowProgress = [this](const StyleRunState& state) { ShowProgress(state); };
    run.vsw_EnableButtons = [this](bool enable) { EnableRunButtons(enable); };
    run.vsw_StopAnimation = [this] { (void)animation.Stop(false); };

    run.vsw_SampleRate = run.vsw_Project->pi_Periods;
    // A range given by the caller is not overwritten. The check box goes away when the markers
    // enclose the whole movie, where it would make no difference.
    if (!(run.vsw_Mode & VSW_MODE_RANGE_GIVEN) && InitRangeFromMarkers(run))
        GetDlgItem(IDC_VSW_MARKER_RANGE)->ShowWindow(SW_HIDE);
    // The frame is emptied before it is published, and PlacePreviewMonitor then fills in window
    // and rectangle. Until that happens GetStylePreviewWindow finds no window in it and returns
    // false.
    previewFrame = StylePreviewFrame{};
    CurrentPreviewFrame() = &previewFrame;
    PlacePreviewMonitor();
    vsw_IntensityShown = run.vsw_Intensity;
    ShowNumber(run.vsw_Intensity);
    // There is nothing to keep yet; EnableRunButtons switches OK on when a run hands the buttons
    // back.
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    (void)animation.SubclassDlgItem(IDC_VSW_ANIMATION, this);
    // Selecting a style opens its animation, so the animation control must be subclassed before
    // the list is filled.
    FillStyleList();
    progress.SetRange32(0, 1);
    progress.SetPos(1);
    ResetPreview();

    char value[16] = "0";
    // Without access to the ini file the preset "0" stays and the test button is hidden; a value
    // that reads as a nonzero number shows it.
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->ReadIniText("Special", "EnableTestBtnForStyleWizard", "0", value, sizeof value);
    GetDlgItem(IDC_VSW_TEST)->ShowWindow(std::atoi(value) ? SW_SHOW : SW_HIDE);
    if (run.vsw_Mode & VSW_MODE_NO_ADVANCED)
        GetDlgItem(IDC_VSW_ADVANCED)->ShowWindow(SW_HIDE);
    // These modes override the constructor's defaults and must do so before ShowSettings copies
    // the run into the check boxes.
    if (run.vsw_Mode & VSW_MODE_NO_MUSIC)
        run.vsw_UseMusic = 0;
    if (run.vsw_Mode & VSW_MODE_NO_MUSIC_FIT)
        run.vsw_FitToMusic = 0;
    ShowSettings();
    StartPreviewTimer();
    // The first tick, a second from now, starts the run from OnTimer, when the dialog is already
    // up and handling messages.
    if (run.vsw_Mode & VSW_MODE_AUTOMATIC)
        SetTimer(kAutomaticTimer, kTimerStep, nullptr);
    MarkChanged();
    return TRUE;
}

void CVideoStyleWizard::PlacePreviewMonitor()
{
    CWnd* item = GetDlgItem(IDC_VSW_PREVIEW);
    if (!item)
        return;
    // The control is subclassed once; a later call only places it again.
    if (!preview.GetSafeHwnd())
        (void)preview.SubclassWindow(item->GetSafeHwnd());
    // MoveWindow expects a child's position in its parent's client coordinates, so the control's
    // own client area goes to the screen and from there into the dialog.
    CRect area;
    item->GetClientRect(&area);
    item->ClientToScreen(&area);
    ScreenToClient(&area);
    const ProjektInfo* project = run.vsw_Project;
    const RECT fitted = CalcAspectCorrectRect(area, SIZE{project->pi_Res[0], project->pi_Res[1]},
                                              GetProjektAspectRatio(project));
    // When no rectangle can be fitted, the whole control is used, so the preview does not shrink
    // to nothing.
    vsw_PreviewRect = IsRectEmpty(&fitted) ? RECT(area) : fitted;
    const RECT& r = vsw_PreviewRect;
    item->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    // The picture fills the moved control.
    previewFrame.window = item->GetSafeHwnd();
    (void)SetRectValues(&previewFrame.rect, 0, 0, r.right - r.left, r.bottom - r.top);
}

void CVideoStyleWizard::FillStyleList()
{
    std::vector<std::string> names;
    std::string current;
    GetSortedStyles(&names, &current, nullptr);
    styles.ResetContent();
    // Each item is one to choose: the skinned list greys an item and
    // ignores its choice unless its data says it is enabled.
    const auto add = [this](const char* text) {
        const int index = styles.AddString(text);
        if (index >= 0)
            styles.SetItemData(index, ZQCB_DATA_ENABLE);
        return index;
    };
    // If the current style is not among the names, the first item is selected.
    int selected = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        add(names[i].c_str());
        if (names[i] == current)
            selected = static_cast<int>(i);
    }
    // The last item is no style but the way to get more. Its index is kept because OnStyleChosen
    // and SelectStyle must tell it from the styles; with 7 styles at 0 to 6 it is 7, and each
    // refill sets it anew.
    vsw_MoreStylesIndex = add(LoadResString(IDS_MORE_STYLES));
    styles.SetCurSel(selected);
    SelectStyle(selected);
}

void CVideoStyleWizard::SelectStyle(int index)
{
    CString name;
    // For the item that offers more styles, or an index below 0, the name stays empty and the
    // method returns early with music, entries and animation as they were.
    if (index >= 0 && index != vsw_MoreStylesIndex)
        styles.GetLBText(index, name);
    ClearStyleFlags(VSLE_CURRENT);
    (void)ChooseStyleByName(name.GetString());
    // Both are taken from the new style's entries below; a style without a first or last entry
    // leaves them 0.
    run.vsw_UseFirst = run.vsw_UseLast = 0;
    VideoStyleListEntry* style = name.IsEmpty() ? nullptr : GetChosenStyle();
    if (!style)
        return;
    // The style's music is a default only: files picked by the user or passed in by the caller
    // survive a change of style.
    if (!vsw_MusicGiven)
        run.vsw_MusicFiles.assign(style->vsle_SoundFiles, style->vsle_SoundFiles + style->vsle_SoundCount);
    SetDlgItemText(IDC_VSW_MUSIC_FILE,
                   run.vsw_MusicFiles.empty()
                       ? ""
                       : ShortenPathForDisplay(run.vsw_MusicFiles.front().c_str(), kShownMusicLength, false).c_str());
    // With these flags gone, the entries within the current intensity count as newly shown and are
    // switched on, whatever was set when this style was last chosen.
    ClearEntryFlags(style, VSEE_SHOWN | VSEE_ACTIVE | VSEE_SHOWN_TOO);
    ApplyIntensityToEntries(style);
    // The box follows the style's own preference until the user clicks it for the first time.
    if (!vsw_ScenesTouched) {
        run.vsw_DetectScenes = (style->vsle_Flags & VSLE_NO_VIDEO_PROCESSING) ? 0 : 1;
        CheckDlgButton(IDC_VSW_DETECT_SCENES, run.vsw_DetectScenes ? BST_CHECKED : BST_UNCHECKED);
    }
    // Opening closes the animation shown before, also for a style without one.
    const std::string preview = JoinStyleValue(style->vsle_Folder, style->vsle_ThumbAvi);
    if (SUCCEEDED(animation.Open(preview.c_str(), AVI_STRETCH, kAnimationKey)))
        (void)animation.Play(false);
}

// Switches a style's entries on or off by the intensity, yet leaves alone what was switched off by
// hand. Take an entry for 30 to 60: at 40 it is shown and active. If its active flag is then
// cleared, 50 leaves it off, because VSEE_SHOWN_TOO says it was shown before. At 70 the flags are
// all cleared, so going back to 50 makes it active again.
void CVideoStyleWizard::ApplyIntensityToEntries(VideoStyleListEntry* style)
{
    if (!style)
        return;
    // Once the slider exists, its position wins over the value in the run, so callers have to move
    // the slider before they call.
    run.vsw_Intensity = intensity.GetSafeHwnd() ? intensity.GetPos() : run.vsw_Intensity;
    for (const auto& e : style->vsle_Effects) {
        if (run.vsw_Intensity < e->vsee_MinVal || run.vsw_Intensity > e->vsee_MaxVal) {
            e->vsee_Flags &= ~(VSEE_SHOWN | VSEE_ACTIVE | VSEE_SHOWN_TOO);
        } else {
            if (!(e->vsee_Flags & VSEE_SHOWN_TOO))
                e->vsee_Flags |= VSEE_ACTIVE;
            e->vsee_Flags |= VSEE_SHOWN | VSEE_SHOWN_TOO;
        }
        // The run's first and last switches mirror the entries with those flags. If several carry
        // the same flag, the last one in the list decides.
        const int32_t active = (e->vsee_Flags & VSEE_ACTIVE) ? 1 : 0;
        if (e->vsee_Flags & VSEE_FIRST_OBJECT)
            run.vsw_UseFirst = active;
        else if (e->vsee_Flags & VSEE_LAST_OBJECT)
            run.vsw_UseLast = active;
    }
}

void CVideoStyleWizard::ShowSettings()
{
    const std::pair<int, int32_t> boxes[] = {{IDC_VSW_USE_MUSIC, run.vsw_UseMusic},
                                             {IDC_VSW_FIT_TO_MUSIC, run.vsw_FitToMusic},
                                             {IDC_VSW_INTRO_TEXT_ON, run.vsw_IntroText},
                                             {IDC_VSW_MARKER_RANGE, run.vsw_UseMarkerRange},
                                             {IDC_VSW_DETECT_SCENES, run.vsw_DetectScenes}};
    for (const auto& [id, on] : boxes)
        CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(IDC_VSW_EDIT_INTRO)->EnableWindow(run.vsw_IntroText != 0);
    for (int id : {IDC_VSW_CHOOSE_MUSIC, IDC_VSW_FIT_TO_MUSIC})
        GetDlgItem(id)->EnableWindow(run.vsw_UseMusic != 0);
    // Scaling the lengths is not offered while the style is limited to the marker range.
    length.EnableWindow(!run.vsw_UseMarkerRange);
}

// Intensity, music files and the scene analysis switch are not read here, since their own handlers
// store them as they change.
void CVideoStyleWizard::ReadSettings()
{
    run.vsw_UseMusic = IsDlgButtonChecked(IDC_VSW_USE_MUSIC) == BST_CHECKED;
    run.vsw_FitToMusic = IsDlgButtonChecked(IDC_VSW_FIT_TO_MUSIC) == BST_CHECKED;
    run.vsw_IntroText = IsDlgButtonChecked(IDC_VSW_INTRO_TEXT_ON) == BST_CHECKED;
    run.vsw_UseMarkerRange = IsDlgButtonChecked(IDC_VSW_MARKER_RANGE) == BST_CHECKED;
    run.vsw_DetectScenes = IsDlgButtonChecked(IDC_VSW_DETECT_SCENES) == BST_CHECKED;
    run.vsw_Balance = balance.GetPos();
    run.vsw_IntroTitle = vsw_IntroTextValue;
}

// Only the first change after a run starts the apply button's animation; later ones return early
// until RunStyle clears vsw_Dirty. In blink mode each change starts it again.
void CVideoStyleWizard::MarkChanged()
{
    if (vsw_Dirty && !(run.vsw_Mode & VSW_MODE_BLINK))
        return;
    vsw_Dirty = 1;
    if (apply.GetSafeHwnd())
        (void)apply.StartGuiAnimation(true);
}

void CVideoStyleWizard::ShowProgress(const StyleRunState& state)
{
    SetDlgItemText(IDC_VSW_ACTIVE_PROGRESS, state.vsw_StatusText.empty() ? " " : state.vsw_StatusText.c_str());
    if (!progress.GetSafeHwnd())
        return;
    int lower = 0, upper = 0;
    progress.GetRange(&lower, &upper);
    // The range is set only when it differs, so that steps within one range merely move the bar.
    if (lower != state.vsw_BarLower || upper != state.vsw_BarUpper)
        progress.SetRange32(state.vsw_BarLower, state.vsw_BarUpper);
    progress.SetPos(state.vsw_BarPos);
}

void CVideoStyleWizard::EndAnimations()
{
    if (apply.GetSafeHwnd())
        (void)apply.StopGuiAnimation();
    if (m_loaded)
        (void)EnableGuiAnimations(m_guiAnimationsBefore);
}

void CVideoStyleWizard::ResetPreview()
{
    GetAudioEngineServices().StopPlaying();
    vsw_PreviewPos = vsw_PreviewStart = run.vsw_RangeStart;
    vsw_PreviewEnd = run.vsw_RangeEnd;
    // The markers follow the range being previewed. OnCancel later moves them back to
    // vsw_MarkerStart and vsw_MarkerEnd.
    MoveRangeMarkers(run.vsw_Project, vsw_PreviewStart, vsw_PreviewEnd);
    // The end is exclusive: a range from 1000 to 5000 gives slider positions 1000 to 4999, the
    // same bounds ShowTimeCode tests. An empty range leaves the slider as it was.
    if (position.GetSafeHwnd() && vsw_PreviewEnd > vsw_PreviewStart)
        position.SetRange(vsw_PreviewStart, vsw_PreviewEnd - 1, vsw_PreviewStart);
    ShowTimeCode(vsw_PreviewStart);
}

void CVideoStyleWizard::ShowTimeCode(int32_t at)
{
    // During a run the arrangement is changing, so the display keeps its last time.
    if (!run.vsw_Project || at < 0 || run.vsw_Busy)
        return;
    int32_t h = 0, m = 0, s = 0, f = 0;
    SplitSmpteTime(run.vsw_Project, at, &h, &m, &s, &f);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", int(h), int(m), int(s), int(f));
    SetDlgItemText(IDC_IE_TIME_DISPLAY, text);
    // A cursor outside the previewed range still shows its time, but the slider stays where it is.
    if (position.GetSafeHwnd() && at >= vsw_PreviewStart && at < vsw_PreviewEnd)
        position.SetPos(at, FALSE, FALSE);
}

void CVideoStyleWizard::ShowNumber(int32_t value) { intensityBox.SetEditText(std::to_string(value).c_str()); }

void CVideoStyleWizard::SetIntensity(int32_t value, bool show)
{
    run.vsw_Intensity = std::max(1, value);
    // Stored before the box is written: should writing it report a change, OnIntensityTyped finds
    // the same number and stops there instead of setting the intensity again.
    vsw_IntensityShown = run.vsw_Intensity;
    if (show)
        ShowNumber(run.vsw_Intensity);
    ApplyIntensityToEntries(GetChosenStyle());
}

void CVideoStyleWizard::OnFaderPositionChanged(const CZQ_Sender& sender, long at, int)
{
    if (sender.m_pSender == &position) {
        // A drag shows the frame under the slider; a move without the mouse
        // held (the wheel) goes there at once.
        if (m_sliderHeld)
            ShowPreviewFrame(static_cast<int32_t>(at));
        else
            MovePreviewTo(static_cast<int32_t>(at));
        return;
    }
    // This is all a move of the balance fader does at once; its position is read by ReadSettings
    // when a run starts.
    MarkChanged();
    if (sender.m_pSender == &intensity)
        SetIntensity(at);
    else if (sender.m_pSender == &length && run.vsw_LengthSliderOn) {
        // The scaling may settle on another slider value or change the fit to the music, so both
        // controls are set again from the run. vsw_LengthSliderOn is 0 while OnFitToMusic resets
        // the slider, which keeps that reset from scaling anything.
        ScaleObjectLengths(run, at);
        length.SetPos(run.vsw_LengthSlider, FALSE, FALSE);
        CheckDlgButton(IDC_VSW_FIT_TO_MUSIC, run.vsw_FitToMusic ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CVideoStyleWizard::OnEditChanged(const CZQ_Sender& sender)
{
    // Every change of the two boxes marks the settings changed, a refused
    // intensity put back too; the intensity box first takes or refuses what
    // was typed.
    if (sender.m_pSender == &intensityBox)
        OnIntensityTyped();
    if (sender.m_pSender == &intensityBox || sender.m_pSender == &musicFile)
        MarkChanged();
}

void CVideoStyleWizard::OnSelectionChanged(const CZQ_Sender& sender)
{
    if (sender.m_pSender == &styles)
        MarkChanged();
}

void CVideoStyleWizard::OnStyleChosen()
{
    ReadSettings();
    int index = styles.GetCurSel();
    // Filling the list again moves the extra item behind the added styles and renews
    // vsw_MoreStylesIndex, so the index read above is no longer valid and is replaced by 0.
    if (index == vsw_MoreStylesIndex) {
        // Styles the content service brought join the list; either way the
        // first style is chosen.
        if (GetOnlineServices().RunContentServiceDialog(AfxGetMainWnd(), 1, CONTENT_SERVICE_REQUEST_SIZE,
                                                        CONTENT_KIND_MORE_STYLES, 1)) {
            (void)ScanStyleFolders(run.vsw_Project, GetStyleRoot().c_str(), 0);
            FillStyleList();
        }
        index = 0;
        styles.SetCurSel(index);
    }
    SelectStyle(index);
}

void CVideoStyleWizard::OnIntensityTyped()
{
    // Changes reported while the controls are still being set up are not the user's typing.
    if (!m_loaded)
        return;
    CString typed;
    intensityBox.GetEditText(typed);
    const char* text = typed.GetString();
    // The leading digits, a sign or a space being none; past 100 they stop
    // counting.
    int32_t value = 0;
    // "12a" gives 12 and "-5" gives 0. "2500" stops at 250, the first value past 100, so a long
    // row of digits cannot overflow: the largest value possible here is 1009.
    for (const char* c = text; *c >= '0' && *c <= '9' && value <= 100; ++c)
        value = value * 10 + (*c - '0');
    // An empty box is accepted as it is, so the user can delete the old number before typing a new
    // one. "0", "abc" or "101" puts the last valid number back.
    if (value >= 1 && value <= 100) {
        if (value != vsw_IntensityShown) {
            intensity.SetPos(value, FALSE, FALSE);
            // The box shows it already: written again, it would put the
            // caret back before the digits typed so far.
            SetIntensity(value, false);
        }
    } else if (value > 100 || (value == 0 && text[0])) {
        ShowNumber(vsw_IntensityShown);
    }
}

void CVideoStyleWizard::OnAdvanced()
{
    VideoStyleListEntry* style = GetChosenStyle();
    if (!style)
        return;
    StopPreview();
    ReadSettings();
    CEffectTuningDlg tuning(this);
    tuning.style = style;
    tuning.intensity = run.vsw_Intensity;
    tuning.sceneOption = run.vsw_DetectScenes != 0;
    tuning.sceneChecked = run.vsw_AnalyseScenes != 0;
    // Leaving the tuning dialog any other way keeps the run's intensity, first and last switches
    // and scene analysis.
    if (tuning.DoModal() != IDOK)
        return;
    // The slider has to move first, because SetIntensity ends in ApplyIntensityToEntries, which
    // reads the slider.
    intensity.SetPos(tuning.intensity, FALSE, FALSE);
    SetIntensity(tuning.intensity);
    // Set after SetIntensity, which derives the same two switches from the entries and would
    // overwrite the choice made in the dialog.
    run.vsw_UseFirst = tuning.firstEnabled;
    run.vsw_UseLast = tuning.lastEnabled;
    run.vsw_AnalyseScenes = tuning.sceneChecked;
    MarkChanged();
}

void CVideoStyleWizard::SetIntroTitleText()
{
    // Without an intro title in the arrangement nothing happens here; the text waits in
    // vsw_IntroTextValue for the next run.
    if (PlayListEntry* title = FindIntroTitle(run)) {
        if (TitleData* data = GetTitleData(title))
            data->td_Flags |= 0x10000000;
        SetTitleTextLines(run.vsw_Project, title, vsw_IntroTextValue);
    }
}

void CVideoStyleWizard::OnEditIntro()
{
    StopPreview();
    CIntroEditDlg editor(this);
    editor.text = vsw_IntroTextValue.c_str();
    if (editor.DoModal() == IDOK)
        vsw_IntroTextValue = editor.text.GetString();
    run.vsw_IntroTitle = vsw_IntroTextValue;
    // This also runs after a cancelled editor, then with the old text. A title already laid takes
    // the text even if it is empty; with no title, an empty text switches the intro off again.
    if (FindIntroTitle(run)) {
        SetIntroTitleText();
    } else if (vsw_IntroTextValue.empty()) {
        run.vsw_IntroText = 0;
        CheckDlgButton(IDC_VSW_INTRO_TEXT_ON, BST_UNCHECKED);
        GetDlgItem(IDC_VSW_EDIT_INTRO)->EnableWindow(FALSE);
    }
}

void CVideoStyleWizard::OnIntroSwitch()
{
    ReadSettings();
    // Switching the intro on without a text opens the editor at once, and that may switch it back
    // off. The edit button is therefore set afterwards, from what the run then says.
    if (run.vsw_IntroText) {
        if (!vsw_IntroTextValue.empty())
            SetIntroTitleText();
        else
            OnEditIntro();
    }
    GetDlgItem(IDC_VSW_EDIT_INTRO)->EnableWindow(run.vsw_IntroText != 0);
    MarkChanged();
}

void CVideoStyleWizard::OnChooseMusic()
{
    std::string folder, name;
    if (!run.vsw_MusicFiles.empty()) {
        const std::string& first = run.vsw_MusicFiles.front();
        // The file chooser opens where the current music lies: "D:/Music/a.wav" gives the folder
        // "D:/Music/" and the name "a.wav". A path without a slash is all name, with an empty
        // folder.
        const size_t slash = first.find_last_of('/');
        folder = slash == std::string::npos ? std::string() : first.substr(0, slash + 1);
        name = slash == std::string::npos ? first : first.substr(slash + 1);
    }
    char path[MAX_PATH] = {};
    if (!AskImportFileName(path, StringTableText(IDS_CHOOSE_MUSIC).c_str(), folder.c_str(), name.c_str(), FILTER_AUDIO,
                           0, nullptr) ||
        !*path) {
        // No music of his own: the online library is offered.
        const int32_t buttons[] = {IDS_SEARCH_ONLINE, int32_t(IDS_CANCEL)};
        // The answer 0 is the first button, the online search; with the other one the music stays
        // as it was.
        if (GetRequesterServices().AskMessage(IDS_MUSIC_SUGGESTION, buttons, 2, kMusicSuggestionKey) == 0)
            (void)GetOnlineServices().RunContentServiceDialog(AfxGetMainWnd(), 1, CONTENT_SERVICE_REQUEST_SIZE,
                                                              CONTENT_KIND_MUSIC, 1);
        return;
    }
    SetDlgItemText(IDC_VSW_MUSIC_FILE, ShortenPathForDisplay(path, kShownMusicLength, false).c_str());
    // The file enters the run only while a style is chosen. It replaces the whole list, and
    // vsw_MusicGiven then protects it from the next choice of a style.
    if (GetChosenStyle()) {
        run.vsw_MusicFiles = {path};
        vsw_MusicGiven = 1;
    }
    MarkChanged();
}

void CVideoStyleWizard::OnUseMusic()
{
    ReadSettings();
    // The controls are merely greyed; the list of files stays and is there again when music is
    // switched back on.
    for (int id : {IDC_VSW_MUSIC_FILE, IDC_VSW_CHOOSE_MUSIC, IDC_VSW_FIT_TO_MUSIC})
        GetDlgItem(id)->EnableWindow(run.vsw_UseMusic != 0);
    MarkChanged();
}

void CVideoStyleWizard::OnFitToMusic()
{
    ReadSettings();
    // Fitting to the music undoes the lengths the slider scaled: the
    // slider is off while it goes back to 100.
    if (run.vsw_FitToMusic && run.vsw_UndoSnapshot) {
        run.vsw_LengthSliderOn = 0;
        // The arrangement goes back to the snapshot first; then a new snapshot is made of that
        // state and becomes the run's own, so that a later run or scaling starts from the unscaled
        // lengths.
        RevertToUndoProjekt(run.vsw_Project, run.vsw_UndoSnapshot);
        GetDocumentServices().UpdateProjectAfterChange(run.vsw_Project, 0, 0, 1);
        (void)CreateUndoProjekt(run.vsw_Project);
        run.vsw_UndoSnapshot = MarkCurrentUndoProjekt(run.vsw_Project);
        length.SetPos(100, FALSE, FALSE);
        run.vsw_LengthPrevious = 100;
        run.vsw_LengthSliderOn = 1;
    }
    MarkChanged();
}

void CVideoStyleWizard::OnMarkerRange()
{
    ReadSettings();
    length.EnableWindow(!run.vsw_UseMarkerRange);
    MarkChanged();
}

void CVideoStyleWizard::OnDetectScenes()
{
    ReadSettings();
    // From here on SelectStyle leaves the box as the user set it.
    vsw_ScenesTouched = 1;
}

// The apply button, the test button and the automatic timer meet here. The controls are read right
// before ApplyStyle, so the run sees the settings as they stand at that moment; the outcome is
// then read from the run flags, not from a return value.
void CVideoStyleWizard::RunStyle()
{
    if (apply.GetSafeHwnd())
        (void)apply.StopGuiAnimation();
    ReadSettings();
    run.vsw_StatusText.clear();
    // The flags say how this run ended.
    run.vsw_RunFlags &= ~(VSW_RUN_FINISHED | VSW_RUN_NOT_STARTED);
    ApplyStyle(run);
    // What the run itself changed in the controls is no change to try.
    vsw_Dirty = 0;
    if (apply.GetSafeHwnd())
        (void)apply.StopGuiAnimation();
    SetDlgItemText(IDC_VSW_ACTIVE_PROGRESS, " ");
    if (progress.GetSafeHwnd()) {
        progress.SetRange32(0, 1);
        progress.SetPos(0);
    }
    // A run that went through shows its movie from the start; one that
    // stopped early changed nothing to show.
    if (run.vsw_RunFlags & VSW_RUN_FINISHED) {
        // The run may have moved the range, so start, end, markers and slider are taken from it
        // again before the first frame is drawn.
        ResetPreview();
        ShowPreviewFrame(vsw_PreviewStart);
        // In automatic mode the next timer tick closes the dialog, so playback is not started.
        if (!(run.vsw_Mode & VSW_MODE_AUTOMATIC) && TransportAllowed())
            PlayPreview();
    }
    // In blink mode the button goes on blinking after a run as well, though no setting has changed
    // since.
    if ((run.vsw_Mode & VSW_MODE_BLINK) && apply.GetSafeHwnd())
        (void)apply.StartGuiAnimation(true);
}

// Calls come in pairs, off and then on. The first records which buttons were enabled, so a second
// call with false before the matching true would record them as already greyed.
void CVideoStyleWizard::EnableRunButtons(bool enable)
{
    constexpr int kHeld[] = {IDOK, IDCANCEL, IDC_VSW_CHOOSE_MUSIC, IDC_VSW_ADVANCED, IDC_VSW_EDIT_INTRO};
    if (!enable) {
        m_buttonsBeforeRun.clear();
        for (int id : kHeld) {
            CWnd* button = GetDlgItem(id);
            // A button missing from the layout is recorded as disabled, which keeps the positions
            // in step with kHeld.
            m_buttonsBeforeRun.push_back(button && button->IsWindowEnabled());
            if (button)
                button->EnableWindow(FALSE);
        }
        return;
    }
    // A run leaves a result to keep: OK comes on.
    const bool held = m_buttonsBeforeRun.size() == std::size(kHeld);
    // Without a matching record only OK is switched on; the others have no known state to go back
    // to and are left alone.
    for (size_t i = 0; i < std::size(kHeld); ++i)
        if (CWnd* button = GetDlgItem(kHeld[i]); button && (kHeld[i] == IDOK || held))
            button->EnableWindow(kHeld[i] == IDOK || m_buttonsBeforeRun[i]);
    m_buttonsBeforeRun.clear();
}

void CVideoStyleWizard::OnApply()
{
    run.vsw_RunFlags &= ~VSW_RUN_TEST;
    RunStyle();
}

void CVideoStyleWizard::OnTest()
{
    run.vsw_RunFlags |= VSW_RUN_TEST;
    RunStyle();
    // The flag covers just this run, so that neither the next apply nor the automatic timer
    // becomes a test.
    run.vsw_RunFlags &= ~VSW_RUN_TEST;
}

// During playback no timer is needed, since playing draws the frames itself.
void CVideoStyleWizard::StartPreviewTimer()
{
    if (!GetAudioEngineServices().IsPlaying())
        SetTimer(kPreviewTimer, kPreviewDelay, nullptr);
}

void CVideoStyleWizard::OnMove(int x, int y)
{
    CZQPako_BeautyDialog::OnMove(x, y);
    // Windows sends WM_MOVE to the window that moved, not to its children, so the preview has to
    // be told that its place on the screen changed.
    if (preview.GetSafeHwnd())
        preview.SendMessage(WM_MOVE, 0, MAKELPARAM(x, y));
    StartPreviewTimer();
}

BOOL CVideoStyleWizard::OnEraseBkgnd(CDC* dc)
{
    const BOOL erased = CZQPako_BeautyDialog::OnEraseBkgnd(dc);
    StartPreviewTimer();
    // Laying a music file in takes long enough for the wiped preview to
    // show; its frame goes back at once.
    if ((run.vsw_RunFlags & VSW_RUN_MUSIC_INSERT) && run.vsw_Project) {
        // Drawn directly and not by the timer, whose delay would leave the preview blank for as
        // long as the insertion holds up the message loop.
        const int32_t at = GetViewServices().GetPlayCursorPos(run.vsw_Project);
        (void)DrawVideoAtPosition(run.vsw_Project, at, 0);
        UpdateStyleWizardTimeCode(at);
    }
    return erased;
}

// Compares window handles so that only the open wizard's monitor asks for a repaint. The result
// stays false even then: it tells the caller that the base class had no picture to paint.
bool CStylePreviewMonitor::DrawPicture(HDC dc)
{
    if (CPreviewMonitor::DrawPicture(dc))
        return true;
    // Painted black: the frame at the play cursor goes back at once, as
    // playback would draw it, unless a run is changing the arrangement.
    if (CVideoStyleWizard* wizard = OpenWizard(); wizard && wizard->preview.GetSafeHwnd() == GetSafeHwnd())
        wizard->RepaintPreview();
    return false;
}

void CVideoStyleWizard::RepaintPreview()
{
    if (!run.vsw_Project || run.vsw_Busy)
        return;
    (void)DrawVideoAtPosition(run.vsw_Project, GetViewServices().GetPlayCursorPos(run.vsw_Project), 0);
}

void CVideoStyleWizard::ShowPreviewFrame(int32_t at)
{
    // The cursor moves before the drawing, because RepaintPreview, OnEraseBkgnd and the preview
    // timer all take their position from it and would otherwise bring the old frame back.
    GetViewServices().SetPlayCursorPos(run.vsw_Project, at, -1, 0);
    (void)DrawVideoAtPosition(run.vsw_Project, at, 0);
    ShowTimeCode(at);
}

void CVideoStyleWizard::MovePreviewTo(int32_t at)
{
    // As a drag: only on a movie still in the list.
    if (!IsVIPInList(run.vsw_Project))
        return;
    // Playback is stopped for the jump and taken up at the new position, but only if it was
    // running before.
    const bool playing = GetAudioEngineServices().IsPlaying();
    if (playing)
        GetAudioEngineServices().StopPlaying();
    vsw_PreviewPos = at;
    ShowPreviewFrame(at);
    if (playing)
        (void)StartPlayback(run.vsw_Project, 0, 0, at);
}

// The project may have left the list of open ones while the dialog stands, and a run must not have
// its arrangement played in the middle of a change.
bool CVideoStyleWizard::TransportAllowed() const { return IsVIPInList(run.vsw_Project) && !run.vsw_Busy; }

void CVideoStyleWizard::StopPreview()
{
    if (GetAudioEngineServices().IsPlaying())
        GetAudioEngineServices().StopPlaying();
}

void CVideoStyleWizard::OnPlay()
{
    if (!TransportAllowed())
        return;
    ProjektInfo* project = run.vsw_Project;
    // Pressed during playback the button acts as a pause: the position reached becomes the new
    // preview position. OnStop in contrast goes back to where playing began.
    if (GetAudioEngineServices().IsPlaying()) {
        StopPlaybackAndLocate(project, true);
        vsw_PreviewPos = GetViewServices().GetPlayCursorPos(project);
        ShowTimeCode(vsw_PreviewPos);
        return;
    }
    PlayPreview();
}

void CVideoStyleWizard::PlayPreview()
{
    ProjektInfo* project = run.vsw_Project;
    // OpenVideoStyleWizard saves the project's play mode before the dialog and puts it back
    // afterwards.
    project->pi_PlayMode = kPreviewPlayMode;
    vsw_PreviewPos = GetViewServices().GetPlayCursorPos(project);
    (void)StartPlayback(project, 0, 0, vsw_PreviewPos);
}

void CVideoStyleWizard::OnStop()
{
    if (!TransportAllowed() || !GetAudioEngineServices().IsPlaying())
        return;
    GetAudioEngineServices().StopPlaying();
    // vsw_PreviewPos was last set when playback started or the slider was moved, so the preview
    // returns there and not to the frame just reached.
    ShowPreviewFrame(vsw_PreviewPos);
}

void CVideoStyleWizard::OnHome()
{
    if (!TransportAllowed())
        return;
    vsw_PreviewPos = vsw_PreviewStart;
    if (GetAudioEngineServices().IsPlaying())
        GetAudioEngineServices().StopPlaying();
    ShowPreviewFrame(vsw_PreviewPos);
}

void CVideoStyleWizard::OnButtonDown(const CZQ_Sender& sender, UINT, POINT*)
{
    if (!IsVIPInList(run.vsw_Project))
        return;
    // The sign gives the direction: -2.0 runs backwards at twice real time, 2.0 forwards. The run
    // lasts until OnButtonUp ends the same action.
    if (sender.m_pSender == &rewind)
        (void)GetShuttleButtons().BeginButtonAction(SHUTTLE_ACTION_REWIND, -kShuttleButtonSpeed);
    else if (sender.m_pSender == &forward)
        (void)GetShuttleButtons().BeginButtonAction(SHUTTLE_ACTION_FORWARD, kShuttleButtonSpeed);
}

void CVideoStyleWizard::OnButtonUp(const CZQ_Sender& sender, UINT, POINT*)
{
    // Ends only the run this button began.
    if (sender.m_pSender == &rewind)
        GetShuttleButtons().EndAction(SHUTTLE_ACTION_REWIND);
    else if (sender.m_pSender == &forward)
        GetShuttleButtons().EndAction(SHUTTLE_ACTION_FORWARD);
}

void CVideoStyleWizard::OnFaderMouseButton(const CZQ_Sender& sender, int action, int)
{
    if (sender.m_pSender != &position || !IsVIPInList(run.vsw_Project))
        return;
    // While the slider is held, OnFaderPositionChanged only shows frames. Playback is stopped for
    // that time and remembered, so that the release can resume it.
    if (action == kFaderButtonDown) {
        m_sliderHeld = true;
        if (GetAudioEngineServices().IsPlaying()) {
            GetAudioEngineServices().StopPlaying();
            m_resumeAfterDrag = true;
        }
    } else if (action == kFaderButtonUp && m_sliderHeld) {
        // A release without a press seen before is ignored by the test above. The slider's last
        // position becomes the preview position.
        m_sliderHeld = false;
        vsw_PreviewPos = static_cast<int32_t>(position.GetPos());
        GetViewServices().SetPlayCursorPos(run.vsw_Project, vsw_PreviewPos, -1, 0);
        ShowTimeCode(vsw_PreviewPos);
        // The flag is read and cleared in one step, so that a later drag begun with playback
        // stopped does not start it.
        if (std::exchange(m_resumeAfterDrag, false))
            (void)StartPlayback(run.vsw_Project, 0, 0, vsw_PreviewPos);
    }
}

void CVideoStyleWizard::OnTimer(UINT_PTR id)
{
    if (id == kPreviewTimer) {
        // Windows timers repeat, so this one is ended at its first tick; StartPreviewTimer sets it
        // again when needed.
        KillTimer(kPreviewTimer);
        if (GetAudioEngineServices().IsPlaying())
            return;
        const int32_t at = GetViewServices().GetPlayCursorPos(run.vsw_Project);
        // During a drag the frame under the slider is already on show.
        if (!m_sliderHeld)
            (void)DrawVideoAtPosition(run.vsw_Project, at, 0);
        UpdateStyleWizardTimeCode(at);
        vsw_PreviewValid = 1;
        return;
    }
    // PumpTimerMessages lets timers through during a run, so this tick can arrive inside
    // ApplyStyle. The busy test keeps it from starting a second run within the first.
    if (id != kAutomaticTimer || run.vsw_Busy)
        return;
    // Three cases: a finished run is kept as if OK had been pressed, one that could not start ends
    // the dialog as failed, and with neither flag set the style is run. A run that ended without
    // either flag is thus tried again at the next tick.
    if (run.vsw_RunFlags & VSW_RUN_FINISHED) {
        KillTimer(kAutomaticTimer);
        OnOK();
    } else if (run.vsw_RunFlags & VSW_RUN_NOT_STARTED) {
        KillTimer(kAutomaticTimer);
        StopPreview();
        EndAnimations();
        // OpenVideoStyleWizard turns this result into 0, as it does a cancel.
        EndDialog(STYLE_WIZARD_AUTOMATIC_FAILED);
    } else {
        RunStyle();
    }
}

BOOL CVideoStyleWizard::PreTranslateMessage(MSG* message)
{
    // Escape would normally close a dialog through IDCANCEL. Here it only marks the run as
    // cancelled, and the message goes no further.
    if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
        run.vsw_RunFlags |= VSW_RUN_CANCELLED;
        return TRUE;
    }
    return CZQPako_BeautyDialog::PreTranslateMessage(message);
}

void CVideoStyleWizard::OnOK()
{
    // Playback and animations end before the objects are touched. The beat markers are then
    // removed from the music's wave projects, never from the styled project itself, even if an
    // object on the music track refers to it.
    GetAudioEngineServices().StopPlaying();
    animation.Close();
    EndAnimations();
    ProjektInfo* project = run.vsw_Project;
    // A movie of fewer tracks than a style fills may have no music track.
    if (SampleInfo* music = GetProjektTrackAt(project, STYLE_MUSIC_TRACK))
        for (PlayListEntry* o : ObjectsOf(music))
            if (o->ple_PI && o->ple_PI != project)
                RemoveBeatMarkers(o->ple_PI);
    // The marks serve the wizard only while it is open; left in place, they would still count as
    // styled objects when it is opened next.
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            o->ple_StyleFlags &= ~kAllStyleMarks;
    // Uses the snapshot from before the dialog opened, not the run's own, which a run or
    // OnFitToMusic may have replaced since.
    CommitUndoProjekt(project, vsw_OpenSnapshot);
    if (VideoStyleListEntry* style = GetChosenStyle())
        GetUsageCounterServices().CountUse(style->vsle_Name, "CADRELLE", 0, 1, 1);
    EndDialog(IDOK);
}

void CVideoStyleWizard::OnCancel()
{
    GetAudioEngineServices().StopPlaying();
    animation.Close();
    EndAnimations();
    // Takes back all runs at once. The markers are moved after the revert, so that their final
    // positions are the ones recorded in the run.
    if (vsw_OpenSnapshot)
        RevertToUndoProjekt(run.vsw_Project, vsw_OpenSnapshot);
    MoveRangeMarkers(run.vsw_Project, run.vsw_MarkerStart, run.vsw_MarkerEnd);
    EndDialog(IDCANCEL);
}

// Returns 1 when the user or the automatic run kept a result and 0 for a refusal, a failure or a
// cancel. A caller passing a record gets its refusals silently, as the 0 alone.
int OpenVideoStyleWizard(ProjektInfo* project, const StyleWizardParams* params,
                         const std::vector<std::string>* musicList, uint32_t mode)
{
    if (!project)
        return 0;
    GetUsageCounterServices().CountUse("UseVideoStyleWizard", "MODULES", 0, 1, 1);
    GetAudioEngineServices().StopPlaying();
    (void)ScanStyleFolders(project, GetStyleRoot().c_str(), 0);
    // A named style must exist; otherwise the wizard would open on another one than the caller
    // asked for.
    if (GetStyleList().empty() || (params && !StyleExists(params->style.c_str())))
        return 0;
    if (const UINT refusal = RefusalOf(project)) {
        if (!params)
            GetRequesterServices().ShowMessageId(refusal);
        return 0;
    }
    if (project->pi_SampleInfoCount < kNeededTracks) {
        // Only a user who opened the wizard is asked; a caller's record and
        // the automatic mode stop here.
        if (params || (mode & VSW_MODE_AUTOMATIC))
            return 0;
        const int answer = GetRequesterServices().AskThreeButtons(
            LoadResString(IDS_FEW_TRACKS), IDS_FEW_TRACKS_PROPERTIES, IDS_FEW_TRACKS_GO_ON, IDS_FEW_TRACKS_STOP);
        // The answer 1 opens the project properties and ends the wizard. The command is posted, so
        // it is handled after this function has returned. Only the answer 2 goes on with fewer
        // than five tracks.
        if (answer == 1)
            GetMainFrameServices().PostToMainFrame(WM_COMMAND, kProjectPropertiesCommand, 0);
        if (answer != 2)
            return 0;
    }
    CVideoStyleWizard wizard(project, params, musicList, mode, AfxGetMainWnd());
    // Taken before DoModal, since OnCancel and OnOK both work against the arrangement as it was
    // before the dialog could change it.
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(project);
    // The wizard shows the plain arrangement; the option word and the play
    // mode its preview changes are put back (Flags6's bit stays).
    const int32_t viewMode = project->pi_DrawMode;
    GetViewServices().SwitchViewMode(project, kArrangementViewMode, 1);
    SaveSampleBase.Flags6 |= kNoSmartPreviewTempoMatch;
    const int32_t flags = SaveSampleBase.Flags, playMode = project->pi_PlayMode;
    const int result = static_cast<int>(wizard.DoModal());
    SaveSampleBase.Flags = flags;
    project->pi_PlayMode = playMode;
    GetViewServices().SwitchViewMode(project, viewMode, 1);
    GetMainFrameServices().UpdateDiscFillLevel();
    // DoModal gives -1 when the dialog could not be created, which counts as nothing applied.
    return result == IDCANCEL || result == STYLE_WIZARD_AUTOMATIC_FAILED || result == -1 ? 0 : 1;
}

// IsWindowVisible also looks at the parents, so a hidden dialog counts as no preview even if the
// control itself is switched on.
bool CVideoStyleWizard::PreviewOn() const
{
    HWND preview = GetSafeHwnd() ? ::GetDlgItem(GetSafeHwnd(), IDC_VSW_PREVIEW) : nullptr;
    return preview && ::IsWindowVisible(preview);
}

// Either output may be null if the caller does not need it, and on false both are left untouched.
// The rectangle is in the preview window's own client coordinates, so it starts at 0, 0.
bool GetStylePreviewWindow(HWND* window, RECT* rect)
{
    const StylePreviewFrame* frame = CurrentPreviewFrame();
    if (!frame || !IsTimeCodeWindowVisible() || !frame->window || !::IsWindow(frame->window) ||
        IsRectEmpty(&frame->rect))
        return false;
    if (window)
        *window = frame->window;
    if (rect)
        *rect = frame->rect;
    return true;
}

// Can be called at any time: with no wizard open or its preview hidden it does nothing, and
// ShowTimeCode drops negative positions and those arriving during a run.
void UpdateStyleWizardTimeCode(int32_t position)
{
    if (CVideoStyleWizard* wizard = OpenWizard(); wizard && IsTimeCodeWindowVisible() && wizard->PreviewOn())
        wizard->ShowTimeCode(position);
}
