/*
 * Runs the emotion dialog, of which one at most is open, and joins the style list, the engine and
 * the wrapper. OpenEmotionGenerator builds wrapper, engine and dialog. Choosing a style hands its
 * emotions to the engine, inserting puts emotion markers into the arrangement, and generating lets
 * the engine write the music through the wrapper. The style copy in the dialog only points at
 * emotion records the engine owns, so its list is emptied and never freed here. A close during a
 * generation is noted and carried out after the run, because Close deletes the engine and the
 * wrapper the run works with.
 */
#include "music/EmotionDialog.h"
#include "music/EmotionMarkers.h"
#include "music/EmotionProgress.h"
#include "music/MusicTexts.h"

#include "ResourceIds.h"

#include "shell/ArrangementCommands.h"
#include "shell/OnlineServices.h"

#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/ListenerInterfaces.h"
#include "listeners/ProgramNotify.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "core/ResourceString.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "core/UsageCounterServices.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/ToolTips.h"
#include "platform/win32/MessageBoxCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Null while no dialog is open. The free functions at the end reach the dialog through this
// pointer alone, and Close clears it before the window is destroyed.
CEmotionControlDlg* g_dialog = nullptr;

// While the dialog is open the deletion of its arrangement ends it, and the
// play positions the transport publishes move its slider.
class EmotionDialogWatch : public IProjectListener, public IPlayPositionListener {
public:
    void ProjectDeleted(ProjektInfo* project) override { EmotionDialogCloseForProject(project); }
    void PlayPositionBroadcast(ProjektInfo* project, int32_t position) override
    {
        EmotionDialogSetPosition(project, position);
    }
};

// One object for the program's whole run, so that Watch(false) takes out the same address that
// Watch(true) registered.
EmotionDialogWatch g_watch;

void Watch(bool on)
{
    CGeneralProgramListenerAccu* accu = GetProgramListenerAccu();
    if (!accu)
        return;
    if (on) {
        accu->AddProjectListener(&g_watch);
        accu->AddPlayPositionListener(&g_watch);
    } else {
        accu->RemoveProjectListener(&g_watch);
        accu->RemovePlayPositionListener(&g_watch);
    }
}

// The views know while the generator works on their arrangement.
void MarkViewsWhileOpen(ProjektInfo* arrangement, bool open)
{
    if (!arrangement)
        return;
    ViewServices& views = GetViewServices();
    const uint64_t options = views.GetViewDisplayOptions(arrangement);
    // The former options are read first and only the one bit changes, so whatever else the view
    // shows stays as it is.
    views.SetViewDisplayOptions(arrangement, open ? options | kViewDisplayEmotionGenerator
                                                  : options & ~kViewDisplayEmotionGenerator);
    views.RefreshProjectViews(arrangement, 0);
}

// The arrangement updates itself once on a grid of sixteenths of its grid
// type, and keeps its own grid, in whole samples.
void UpdateOnGridOfSixteenths(ProjektInfo* arrangement)
{
    // With 44100 samples per second and type 4 the temporary grid is 44100 * 60 / 16 = 165375
    // samples. A type of 0 or less counts as 4, which also keeps the division from meeting a zero.
    // The former grid comes back without its fraction: 22050.7 returns as 22050.
    const double former = arrangement->pi_GridLength;
    const int32_t type = arrangement->pi_RasterType > 0 ? arrangement->pi_RasterType : 4;
    arrangement->pi_GridLength = arrangement->pi_Periods * 60.0 / (4.0 * type);
    UpdateProjectAfterChange(arrangement);
    arrangement->pi_GridLength = std::trunc(former);
}

constexpr UINT kSelectEmotionText = 6032;
constexpr UINT kCreateText = 6033, kVaryText = 6034;
constexpr UINT kShopText = 6216;
constexpr UINT kPlayText = 1974, kStopText = 1975;
constexpr UINT kInstallQuestion = 6571, kNextButton = 1633;
constexpr uint32_t kCursorMoveFlags = 10;
constexpr int kExplorerLayoutWindow = 4;
constexpr UINT kDialogIcon = 101;
constexpr uint32_t kToolTipEvent = 1u << 18; // the designer's event 19: a tool's text

struct ControlTip {
    UINT control;
    UINT text;
};
// OnToolTipNeedText looks a control up here; one without an entry gets no tip text.
constexpr ControlTip kControlTips[] = {
    {IDC_ECA_STYLE_LIST, 6026}, {IDC_ECA_EMOTION_LIST, 6261}, {IDC_ECA_CUT_ADAPTATION, 6262},  {IDC_ECA_INSERT, 6263},
    {IDC_ECA_GENERATE, 6264},   {IDC_ECA_DELETE, 6265},       {IDC_ECA_BETWEEN_MARKERS, 6266},
};
constexpr double kNextInsertSeconds = 64.0; // the next emotion starts near a cut this far on
constexpr double kAutomaticStepSeconds = 90.0;

// Whether the cuts of some object can move onto the music's beats: video,
// pictures, effects or titles.
bool HoldsCutMaterial(ProjektInfo* arrangement)
{
    for (SampleInfo* track : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(track))
            if (ObjectMediaFlags(o) & (MF_VIDEO_PICTURE_TITLE_MASK | MF_EFFECT))
                return true;
    return false;
}

// A position as the dialog shows it: the arrangement's time code.
std::string TimeText(ProjektInfo* arrangement, int32_t position)
{
    // Without an arrangement, or with a rate of 0, the split is left out and the text is
    // 00:00:00:00.
    int32_t h = 0, m = 0, s = 0, f = 0;
    if (arrangement && arrangement->pi_Periods > 0)
        SplitSmpteTime(arrangement, position, &h, &m, &s, &f);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", h, m, s, f);
    return text;
}

// Every object of the arrangement by its start (its first object first).
std::vector<PlayListEntry*> ObjectsByStart(ProjektInfo* arrangement)
{
    std::vector<PlayListEntry*> objects;
    for (SampleInfo* track : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(track))
            objects.push_back(o);
    // The stable sort keeps objects with the same start in track order, so the choice among
    // simultaneous cuts does not vary from call to call.
    std::stable_sort(objects.begin(), objects.end(), [](const PlayListEntry* a, const PlayListEntry* b) {
        return a->ple_StartZeit < b->ple_StartZeit;
    });
    return objects;
}

// The first object, in track order, that ends after the start marker
// becomes the only selected one.
void SelectObjectAtStartMarker(ProjektInfo* arrangement)
{
    if (!IsVIPInList(arrangement))
        return;
    // The old selection goes first, so that one object at most is selected afterwards, and none if
    // everything ends at or before the marker.
    ClearObjectFlagsInVIP(arrangement, PLE_SELECTED, false);
    const int32_t start = GetStartMarkerPosition(arrangement);
    for (SampleInfo* track : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(track))
            if (o->ple_EndZeit > start) {
                o->ple_Flags |= PLE_SELECTED;
                RefreshProjektViews(arrangement);
                return;
            }
    RefreshProjektViews(arrangement);
}

// The cursor is the start marker. Where there is none yet, both markers are set, with the end at
// least one sample behind the start: position 500 with an end at 300 gives 500 and 501.
void MoveCursor(ProjektInfo* arrangement, int32_t position)
{
    if (MarkerListEntry* start = FindStartMarker(arrangement))
        MoveCursorEntry(arrangement, start, position, 0, kCursorMoveFlags, nullptr);
    else
        SetStartEndMarkers(arrangement, position, std::max(position + 1, GetEndMarkerPosition(arrangement)));
}

} // namespace

BEGIN_MESSAGE_MAP(CEmotionControlDlg, CZQPako_BeautyDialog)
    ON_CONTROL(CBN_SELCHANGE, IDC_ECA_STYLE_LIST, OnStyleChanged)
    ON_CONTROL(LBN_SELCHANGE, IDC_ECA_EMOTION_LIST, OnEmotionChanged)
    ON_BN_CLICKED(IDC_ECA_GENERATE, OnGenerate)
    ON_BN_CLICKED(IDC_ECA_INSERT, OnInsert)
    ON_BN_CLICKED(IDC_ECA_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_ECA_PREVIEW, OnPreview)
    ON_BN_CLICKED(IDC_ECA_AUTO_PREVIEW, OnAutoPreview)
    ON_BN_CLICKED(IDC_ECA_BETWEEN_MARKERS, OnBetweenMarkers)
    ON_BN_CLICKED(IDC_ECA_VARY_SELECTED, OnVarySelected)
    ON_BN_CLICKED(IDC_ECA_CUT_ADAPTATION, OnCutAdaptation)
END_MESSAGE_MAP()

CEmotionControlDlg::CEmotionControlDlg(CECAEngine* engine, CECAWrapper* wrapper, CWnd* parent)
    : CZQPako_BeautyDialog(IDD_EMOTION_CONTROL, parent), m_engine(engine), m_wrapper(wrapper), m_parent(parent)
{
}

// Close has already deleted the wrapper and cleared the pointer, so the delete here matters for a
// dialog that goes without Close, as after a failed Show.
CEmotionControlDlg::~CEmotionControlDlg()
{
    m_styleCopy.emotions.RemoveAll(); // the engine's records
    delete m_wrapper;
    if (g_dialog == this)
        g_dialog = nullptr;
}

// On false OpenEmotionGenerator takes the engine and the dialog down again.
bool CEmotionControlDlg::Show() { return Create(IDD_EMOTION_CONTROL, m_parent) && ShowWindow(SW_SHOW) >= 0; }

// The engine must be attached before the window is created: FillStyleList selects the first style,
// and that selection already calls the engine. The two bars are registered before the layout is
// loaded. Without a layout the setup ends early, with no style scanned.
BOOL CEmotionControlDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterControlName("IDC_ECA_POS_SLIDER", IDC_ECA_POS_SLIDER, &m_slider, nullptr);
    RegisterControlName("IDC_ECA_PROGRESS", IDC_ECA_PROGRESS, &m_progress, nullptr);
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), kToolTipEvent);
    if (!LoadDialogLayout("CEmotionControlDlg.ini", false))
        return TRUE;
    m_slider.CZQ_FaderListenerAccu::AddListener(this);
    if (HICON icon = ::LoadIcon(nullptr, MAKEINTRESOURCE(kDialogIcon))) {
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    m_styles.GetLanguageIndex();
    ReadEmotionMarkerColours();
    m_styles.ScanStyles(m_wrapper->GetStyleFolder().c_str());
    FillStyleList();
    SetDlgItemText(IDC_ECA_GENERATE, LoadStringChecked(kCreateText).c_str());
    EnableToolTips(true);
    UpdateSliderRange(-1);
    // CheckDlgButton sends no click message, so these calls change only what the boxes show; the
    // members behind them follow in the click handlers.
    CheckDlgButton(IDC_ECA_AUTO_PREVIEW, BST_UNCHECKED);
    CheckDlgButton(IDC_ECA_BETWEEN_MARKERS, BST_UNCHECKED);
    CheckDlgButton(IDC_ECA_VARY_SELECTED, BST_UNCHECKED);
    CheckDlgButton(IDC_ECA_CUT_ADAPTATION, BST_CHECKED);
    m_progress.SetRange32(0, 100);
    // The listener holds a pointer to this dialog, so Close has to take it out before the dialog
    // is destroyed.
    SetEmotionProgressListener([this](int percent) { ShowProgress(percent); });
    PlaceAtExplorerCorner();
    return TRUE;
}

void CEmotionControlDlg::PlaceAtExplorerCorner()
{
    HWND explorer = GetMainFrameServices().GetLayoutWindowHandle(kExplorerLayoutWindow);
    RECT own{}, corner{};
    if (!explorer || !::GetWindowRect(explorer, &corner))
        return;
    GetWindowRect(&own);
    // The dialog's lower right corner goes to that of the explorer window, and only if this moves
    // it both right and down. With the corners at (1000, 700) and (600, 500) it moves by 399 and
    // 202; otherwise it stays where it is.
    const int dx = corner.right - own.right - 1;
    const int dy = corner.bottom - own.bottom + 2;
    if (dx > 0 && dy > 0)
        SetWindowPos(nullptr, own.left + dx, own.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CEmotionControlDlg::FillStyleList()
{
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_ECA_STYLE_LIST));
    if (!list)
        return;
    // Goes round until a scan finds a style or the user declines the question. Rows must keep the
    // order of Styles(), because CurrentStyle uses the row as an index and OnStyleChanged takes
    // the row after the last style for the shop.
    while (true) {
        if (m_styles.Styles().empty())
            TracePrintf("Didn't found any Styles in directory %s\n", m_wrapper->GetStyleFolder().c_str());
        list->ResetContent();
        for (const SECAStyleInfo* style : m_styles.Styles())
            list->AddString(style->styleName);
        if (const std::string shop = LoadStringChecked(kShopText); !shop.empty())
            list->AddString(shop.c_str());
        list->SetCurSel(0);
        if (!m_styles.Styles().empty()) {
            // SetCurSel sends no change message, so the handler is called by hand. Row 0 is a real
            // style here, so the call cannot end up in the shop branch and come back to this
            // function.
            OnStyleChanged();
            return;
        }
        char question[1024];
        // The question's text is a format that takes the button's caption; a result longer than
        // the buffer is cut off.
        std::snprintf(question, sizeof question, LoadStringChecked(kInstallQuestion).c_str(),
                      LoadStringChecked(kNextButton).c_str());
        if (AskTwoButtons(question, kNextButton, kCancelButton, MB_ICONQUESTION) != 1)
            return;
        m_styles.FreeStyles();
        m_styles.ScanStyles(m_wrapper->GetStyleFolder().c_str());
    }
}

const SECAStyleInfo* CEmotionControlDlg::CurrentStyle(bool firstWithoutSelection) const
{
    const std::vector<SECAStyleInfo*>& styles = m_styles.Styles();
    const auto* list = static_cast<const CComboBox*>(GetDlgItem(IDC_ECA_STYLE_LIST));
    if (styles.empty() || !list)
        return nullptr;
    int selected = list->GetCurSel();
    if (selected < 0 && !firstWithoutSelection)
        return nullptr;
    // The shop row lies one past the styles and is pulled back to the last one: with 3 styles, row
    // 3 gives style 2. No selection, -1, gives style 0 if the caller allowed that.
    selected = std::clamp(selected, 0, static_cast<int>(styles.size()) - 1);
    return styles[static_cast<size_t>(selected)];
}

int CEmotionControlDlg::SelectedEmotion() const
{
    const auto* list = static_cast<const CListBox*>(GetDlgItem(IDC_ECA_EMOTION_LIST));
    return list ? list->GetCurSel() : -1;
}

void CEmotionControlDlg::OnStyleChanged()
{
    auto* styles = static_cast<CComboBox*>(GetDlgItem(IDC_ECA_STYLE_LIST));
    auto* emotions = static_cast<CListBox*>(GetDlgItem(IDC_ECA_EMOTION_LIST));
    if (!styles || !emotions)
        return;
    emotions->ResetContent();
    const int selected = styles->GetCurSel();
    if (selected < 0)
        return;
    // The entry after the styles is the shop: styles bought there join the
    // list; a cancelled visit leaves the emotion list empty.
    if (selected >= static_cast<int>(m_styles.Styles().size())) {
        if (GetOnlineServices().RunContentServiceDialog(AfxGetMainWnd(), 1, CONTENT_SERVICE_REQUEST_SIZE,
                                                        CONTENT_KIND_EMOTION_STYLES, 1)) {
            // FreeStyles ends the style records, so no pointer from CurrentStyle may be kept
            // across it. FillStyleList then selects again from the new scan.
            m_styles.FreeStyles();
            m_styles.ScanStyles(m_wrapper->GetStyleFolder().c_str());
            FillStyleList();
        }
        return;
    }
    const SECAStyleInfo* style = CurrentStyle(true);
    for (const auto& emotion : style->emotions)
        if (emotion.displayName[0])
            emotions->AddString(emotion.displayName);
    SelectStyle();
    char file[MAX_PATH] = {};
    GetVIPFile(file);
    GetPreviewFile(file);
    // The emotion list was just refilled and has no selection yet, so GetPreviewFile falls back to
    // emotion 0, the row that is selected at the end of this method. A running preview of the
    // former style is stopped first.
    if (m_previewRunning)
        StopPreview();
    if (m_autoPreview)
        StartPreview();
    // Must follow SelectStyle, which fills the style copy with the emotions of the new style.
    std::vector<std::string> names;
    for (POSITION p = m_styleCopy.emotions.GetHeadPosition(); p;)
        names.emplace_back(m_styleCopy.emotions.GetNext(p)->displayName);
    m_wrapper->SetEmotionNames(names);
    SetDlgItemText(IDC_ECA_GENERATE, LoadStringChecked(kCreateText).c_str());
    if (CWnd* vary = GetDlgItem(IDC_ECA_VARY_SELECTED))
        vary->ShowWindow(SW_HIDE);
    emotions->SetCurSel(0);
}

void CEmotionControlDlg::SelectStyle()
{
    m_styleCopy.emotions.RemoveAll();
    const SECAStyleInfo* style = CurrentStyle(true);
    if (!style || !m_engine)
        return;
    m_styleCopy.tempo = style->bpm;
    StrCopySafe(m_styleCopy.name, style->styleName, sizeof m_styleCopy.name);
    for (const auto& e : style->emotions) {
        // Emotions without a key name are left out and the index counts only those taken, so
        // indexes have no gaps: the keys "a", "" and "b" give the indexes 0 and 1. Index and place
        // in the list therefore agree.
        if (!e.keyName[0])
            continue;
        auto* emotion = new SECAEmotion;
        emotion->index = static_cast<int16_t>(m_styleCopy.emotions.GetCount());
        StrCopySafe(emotion->name, e.keyName, sizeof emotion->name);
        StrCopySafe(emotion->displayName, e.displayName, sizeof emotion->displayName);
        m_styleCopy.emotions.AddTail(emotion);
    }
    m_engine->UseStyle(&m_styleCopy, style->vipFile);
    // Offered again, the style stays as it was and the offer's records are
    // gone: the dialog works on the engine's emotions either way.
    m_styleCopy.emotions.RemoveAll();
    for (POSITION p = m_engine->Style().emotions.GetHeadPosition(); p;)
        m_styleCopy.emotions.AddTail(m_engine->Style().emotions.GetNext(p));
}

// The buffer must hold MAX_PATH characters. Without a selected style it is left untouched, so a
// caller has to empty it beforehand to recognise that case; GetPreviewFile behaves alike.
void CEmotionControlDlg::GetVIPFile(char* buffer) const
{
    if (const SECAStyleInfo* style = buffer ? CurrentStyle(false) : nullptr)
        StrCopySafe(buffer, style->vipFile, MAX_PATH);
}

void CEmotionControlDlg::GetPreviewFile(char* buffer) const
{
    const SECAStyleInfo* style = buffer ? CurrentStyle(false) : nullptr;
    if (!style)
        return;
    const int emotion = SelectedEmotion();
    CopyStylePreviewFile(*style, emotion < 0 || emotion > kStyleEmotions ? 0 : emotion, buffer);
}

// The limits are in samples at the arrangement's rate, or at 44100 without one. Both are -1 when
// no emotion is selected, which is why callers test for values above 0 before they clamp with
// them. Either pointer may be null.
void CEmotionControlDlg::GetEmotionLengthLimits(int32_t* minOut, int32_t* maxOut) const
{
    int32_t min = -1, max = -1;
    const SECAStyleInfo* style = CurrentStyle(true);
    const ProjektInfo* arrangement = Arrangement();
    const int32_t rate = arrangement ? arrangement->pi_Periods : 44100;
    if (style && SelectedEmotion() >= 0)
        StyleEmotionLengthLimits(*style, SelectedEmotion(), rate, &min, &max);
    if (minOut)
        *minOut = min;
    if (maxOut)
        *maxOut = max;
}

void CEmotionControlDlg::OnEmotionChanged()
{
    const int selected = SelectedEmotion();
    if (!m_wrapper || selected < 0 || selected > kStyleEmotions)
        return;
    // A running preview changes over to the new emotion even when the automatic preview is off; a
    // silent one starts only when it is on.
    if (m_previewRunning) {
        StopPreview();
        StartPreview();
    } else if (m_autoPreview) {
        StartPreview();
    }
}

void CEmotionControlDlg::StartPreview()
{
    char file[MAX_PATH] = {};
    GetPreviewFile(file);
    // The buffer stays empty when no style is selected; then nothing starts and the button keeps
    // its text.
    if (!m_wrapper || !file[0])
        return;
    m_wrapper->StartPreview(file);
    m_previewRunning = true;
    SetDlgItemText(IDC_ECA_PREVIEW, LoadStringChecked(kStopText).c_str());
}

void CEmotionControlDlg::StopPreview()
{
    if (m_wrapper)
        m_wrapper->StopPreview();
    m_previewRunning = false;
    SetDlgItemText(IDC_ECA_PREVIEW, LoadStringChecked(kPlayText).c_str());
}

void CEmotionControlDlg::OnPreview()
{
    if (!m_wrapper)
        return;
    if (m_previewRunning)
        StopPreview();
    else
        StartPreview();
}

// The check box switches the automatic preview, which starts at once.
void CEmotionControlDlg::OnAutoPreview()
{
    // Clearing the box does not stop a preview that is already running.
    m_autoPreview = IsDlgButtonChecked(IDC_ECA_AUTO_PREVIEW) == BST_CHECKED;
    if (m_autoPreview && !m_previewRunning)
        StartPreview();
}

void CEmotionControlDlg::OnBetweenMarkers()
{
    m_betweenMarkersOnly = IsDlgButtonChecked(IDC_ECA_BETWEEN_MARKERS) == BST_CHECKED;
    ComputeRange();
}

void CEmotionControlDlg::OnVarySelected()
{
    const bool selectedOnly = IsDlgButtonChecked(IDC_ECA_VARY_SELECTED) == BST_CHECKED;
    if (m_wrapper)
        m_wrapper->SetVaryAll(!selectedOnly);
}

void CEmotionControlDlg::OnCutAdaptation()
{
    m_cutAdaptation = IsDlgButtonChecked(IDC_ECA_CUT_ADAPTATION) == BST_CHECKED;
}

// Without an arrangement the former range stays. Markers can move between two uses, so the range
// is computed again at each insert.
void CEmotionControlDlg::ComputeRange()
{
    ProjektInfo* arrangement = Arrangement();
    if (!arrangement)
        return;
    if (m_betweenMarkersOnly) {
        m_rangeStart = GetStartMarkerPosition(arrangement);
        m_rangeEnd = GetEndMarkerPosition(arrangement);
    } else {
        m_rangeStart = 0;
        m_rangeEnd = GetProjektEnd(arrangement, false);
    }
}

void CEmotionControlDlg::OnInsert() { InsertEmotion(); }

void CEmotionControlDlg::InsertEmotion()
{
    // OnGenerate and OnOK fill the range by themselves only while this is false. The automatic
    // fill comes through here too and so sets it as well.
    m_emotionsPlaced = true;
    ComputeRange();
    if (m_styleCopy.emotions.IsEmpty()) {
        ShowMessageId(kNoStyleText, MB_OK);
        return;
    }
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_ECA_EMOTION_LIST));
    if (!list)
        return;
    const int selected = list->GetCurSel();
    if (selected < 0) {
        AskTwoButtons(LoadStringChecked(kSelectEmotionText).c_str(), kOkButton, kCancelButton, MB_ICONWARNING);
        return;
    }
    // -1 stands for the cursor. CheckEmotionLength may replace it, and the marker then goes to the
    // place it chose. A row beyond the style's emotions yields no list position, and no marker is
    // set.
    int32_t position = -1;
    if (POSITION at = selected < kStyleEmotions ? m_styleCopy.emotions.FindIndex(selected) : nullptr; at && m_wrapper) {
        SECAEmotion* emotion = m_styleCopy.emotions.GetAt(at);
        m_wrapper->CheckEmotionLength(CurrentStyle(true), emotion, m_rangeStart, m_rangeEnd, &position);
        m_wrapper->InsertEmotionMarker(emotion, m_rangeStart, m_rangeEnd, position);
    }
    // Must come before the selection moves on: the length limits it reads are those of the
    // selected emotion, which has to be the one just placed.
    PrepareNextInsert(position);
    if (list->GetCount() > 0)
        list->SetCurSel((selected + 1) % list->GetCount());
    if (CWnd* vary = GetDlgItem(IDC_ECA_VARY_SELECTED))
        vary->EnableWindow(TRUE);
    if (CWnd* generate = GetDlgItem(IDC_ECA_GENERATE))
        generate->EnableWindow(TRUE);
}

// The next emotion starts at a cut of the picture material about a minute
// on, within the emotion's good lengths.
void CEmotionControlDlg::PrepareNextInsert(int32_t position)
{
    ProjektInfo* arrangement = Arrangement();
    if (!arrangement)
        return;
    const std::vector<PlayListEntry*> objects = ObjectsByStart(arrangement);
    if (objects.empty())
        return;
    SelectObjectAtStartMarker(arrangement);
    // At 44100 samples per second this is 2822400 samples, then drawn into the emotion's limits if
    // both are known. The sums are in 64 bits, since a position plus the step can pass the 32-bit
    // range.
    int64_t step = static_cast<int64_t>(arrangement->pi_Periods * kNextInsertSeconds);
    int32_t min = -1, max = -1;
    GetEmotionLengthLimits(&min, &max);
    if (min > 0 && max > 0)
        step = std::clamp<int64_t>(step, min, max);
    const int64_t p = position >= 0 ? position : GetStartMarkerPosition(arrangement);
    PlayListEntry* next = nullptr;
    // The objects are sorted by start, so the first hit is the nearest cut at least one step on.
    // Index 0 is skipped: the earliest object follows no cut.
    for (size_t i = 1; i < objects.size() && !next; ++i)
        if (objects[i]->ple_StartZeit >= p + step)
            next = objects[i];
    // The cursor stays put if the cut would make the placed emotion longer than its maximum or
    // leave less than the minimum before the range's end. From position 0 with a maximum of
    // 4000000, a cut at 4500000 is refused.
    if (!next || (max > 0 && p + max < next->ple_StartZeit) || m_rangeEnd < int64_t(next->ple_StartZeit) + min)
        return;
    ClearObjectFlagsInVIP(arrangement, PLE_SELECTED, false);
    next->ple_Flags |= PLE_SELECTED;
    SetCurrentObject(arrangement, next, false);
    RefreshProjektViews(arrangement);
    // The next insert starts out from the cursor, so this move is what places it on the cut.
    MoveCursor(arrangement, next->ple_StartZeit);
}

void CEmotionControlDlg::FillAutomatically()
{
    ProjektInfo* arrangement = Arrangement();
    if (!arrangement)
        return;
    ComputeRange();
    int64_t step = static_cast<int64_t>(arrangement->pi_Periods * kAutomaticStepSeconds);
    int32_t min = -1, max = -1;
    GetEmotionLengthLimits(&min, &max);
    if (min > 0 && max > 0)
        step = std::clamp<int64_t>(step, min, max);
    // A step of 0, as from a rate of 0, would keep the loop below from ever ending.
    if (step <= 0)
        return;
    // The loop works on copies because InsertEmotion computes the range anew each time, and
    // between the markers that range begins at the cursor, which the loop itself moves.
    const int32_t start = m_rangeStart, end = m_rangeEnd;
    // Each round sets the cursor again, since InsertEmotion has already moved it to a cut of its
    // own choice. At 44100 samples per second with no limits, a range from 0 to 10000000 gets
    // inserts at 0, 3969000 and 7938000.
    for (int64_t p = start; p < end; p += step) {
        MoveCursor(arrangement, static_cast<int32_t>(p));
        InsertEmotion();
    }
}

void CEmotionControlDlg::OnDelete()
{
    if (m_wrapper)
        m_wrapper->DeleteEmotionMarker(-1);
}

bool CEmotionControlDlg::Generate()
{
    // The engine's progress reports come back into ShowProgress, which dispatches messages, so a
    // close can arrive in the middle of the call. While the flag is set RequestClose only notes
    // it.
    m_generating = true;
    const bool generated = m_engine && m_engine->Generate();
    m_generating = false;
    return generated;
}

void CEmotionControlDlg::OnGenerate()
{
    if (m_styleCopy.emotions.IsEmpty()) {
        ShowMessageId(kNoStyleText, MB_OK);
        return;
    }
    if (!m_emotionsPlaced)
        FillAutomatically();
    m_wrapper->CheckOverwrittenObjects();
    const bool generated = Generate();
    // A negative value means no close was asked for, 0 discards and 1 keeps. Close may free this
    // object, so the method has to return without touching a member.
    if (m_pendingClose >= 0) { // closed during the run: the dialog goes now
        Close(m_pendingClose == 1);
        return;
    }
    if (!generated)
        return;
    m_soundtrackCreated = true;
    SetDlgItemText(IDC_ECA_GENERATE, LoadStringChecked(kVaryText).c_str());
    if (CWnd* vary = GetDlgItem(IDC_ECA_VARY_SELECTED))
        vary->ShowWindow(SW_SHOW);
}

void CEmotionControlDlg::OnOK()
{
    if (!m_styleCopy.emotions.IsEmpty()) {
        if (!m_emotionsPlaced)
            FillAutomatically();
        if (!m_soundtrackCreated) {
            m_wrapper->CheckOverwrittenObjects();
            Generate();
            // A close asked for during the run wins over the OK: with 0 pending the music is
            // discarded, and the cuts are not moved.
            if (m_pendingClose >= 0) {
                Close(m_pendingClose == 1);
                return;
            }
        }
        if (ProjektInfo* arrangement = Arrangement(); m_cutAdaptation && arrangement && HoldsCutMaterial(arrangement))
            GetVideoServices().CutsToBeats(arrangement);
        GetUsageCounterServices().CountUse("BarcadonOK", "MODULES", 0, 1, 1);
    } else {
        // Without a style the dialog still closes after the message, by way of the keeping close
        // below.
        ShowMessageId(kNoStyleText, MB_OK);
    }
    Close(true);
}

void CEmotionControlDlg::OnCancel() { RequestClose(false); }

void CEmotionControlDlg::RequestClose(bool keep)
{
    if (m_generating) {
        // The last request counts: a discard that follows a keep during the same run replaces it.
        m_pendingClose = keep ? 1 : 0;
        return;
    }
    Close(keep);
}

void CEmotionControlDlg::ArrangementDeleted()
{
    // The music goes now, while the arrangement is still there; a run going
    // on leaves it alone from now on.
    if (m_wrapper) {
        // Finish needs the arrangement and so comes before ForgetArrangement. The close that
        // follows calls Finish a second time, which then finds no arrangement to change.
        m_wrapper->Finish(false);
        m_wrapper->ForgetArrangement();
    }
    RequestClose(false);
}

// The order matters: Finish, the preview and the views still need the wrapper, and the style copy
// drops its pointers before DeleteEngine ends the records behind them. With the wrapper and
// g_dialog cleared, the destructor has nothing left to release twice. Callers must leave the
// object alone afterwards.
void CEmotionControlDlg::Close(bool keep)
{
    if (m_wrapper)
        m_wrapper->Finish(keep);
    if (m_previewRunning)
        StopPreview();
    MarkViewsWhileOpen(Arrangement(), false);
    SetEmotionProgressListener(nullptr);
    m_styleCopy.emotions.RemoveAll();
    DeleteEngine(); // before the wrapper it closes the style project on
    m_engine = nullptr;
    delete m_wrapper;
    m_wrapper = nullptr;
    m_styles.FreeStyles();
    if (g_dialog == this) {
        g_dialog = nullptr;
        Watch(false);
    }
    DestroyWindow(); // the dialog deletes itself with its window
}

BOOL CEmotionControlDlg::PreTranslateMessage(MSG* msg)
{
    // The space key plays or stops the arrangement in the active view, not
    // the preview; without a view it goes nowhere.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == VK_SPACE) {
        if (HWND view = GetMainFrameServices().GetActiveViewHwnd()) {
            m_previewRunning = false;
            SetDlgItemText(IDC_ECA_PREVIEW, LoadStringChecked(kPlayText).c_str());
            ::PostMessage(view, msg->message, msg->wParam, msg->lParam);
        }
        // The key is used up here in either case, so a button that has the focus is not pressed by
        // it.
        return TRUE;
    }
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

LRESULT CEmotionControlDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low four bits of a system command belong to Windows and are masked off: 0xF063 becomes
    // 0xF060, which is SC_CLOSE. Returning here keeps the base class from closing the window
    // itself, past the delay in RequestClose.
    if (message == WM_CLOSE || (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)) {
        RequestClose(false);
        return 0;
    }
    if (message == WM_QUERYDRAGICON)
        return reinterpret_cast<LRESULT>(::LoadIcon(nullptr, MAKEINTRESOURCE(kDialogIcon)));
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

void CEmotionControlDlg::UpdateSliderRange(int32_t position)
{
    ProjektInfo* arrangement = Arrangement();
    if (!arrangement)
        return;
    // The last position is one before the end: a length of 1000 gives 999. An empty arrangement
    // gives 0, so the clamp below always has a valid range.
    m_sliderMax = std::max(GetProjektEnd(arrangement, false) - 1, 0);
    if (position < 0)
        position = GetStartMarkerPosition(arrangement);
    position = std::clamp(position, 0, m_sliderMax);
    if (!m_slider.GetSafeHwnd())
        return;
    // The flag tells OnFaderPositionChanged that the program moves the slider; otherwise each
    // position shown during playback would move the cursor as well.
    m_settingSlider = true;
    m_slider.SetRange(0, m_sliderMax, 0);
    m_slider.SetPos(position, FALSE, FALSE);
    m_settingSlider = false;
}

void CEmotionControlDlg::ShowPosition(int32_t position)
{
    // A negative position leaves the slider alone, but the time text is written all the same.
    if (position >= 0)
        UpdateSliderRange(position);
    SetDlgItemText(IDC_ECA_POS_TIME, TimeText(Arrangement(), position).c_str());
}

void CEmotionControlDlg::OnFaderPositionChanged(const CZQ_Sender&, long position, int)
{
    ProjektInfo* arrangement = Arrangement();
    if (!arrangement || m_settingSlider)
        return;
    // Moved onto the arrangement's end, the playback has nothing left: it
    // stops where it is.
    if (position >= m_sliderMax && GetAudioEngineServices().IsPlaying())
        GetAudioEngineServices().StopPlaying();
    // The minimum is taken before the cast, so a large value cannot wrap. With a maximum of 999,
    // 1200 becomes 999 and -5 becomes 0.
    const int32_t p = std::clamp(static_cast<int32_t>(std::min<long>(position, m_sliderMax)), 0, m_sliderMax);
    MoveCursor(arrangement, p);
    SetDlgItemText(IDC_ECA_POS_TIME, TimeText(arrangement, p).c_str());
}

bool CEmotionControlDlg::OnToolTipNeedText(CZQ_Sender*, UINT id, void* notification, LRESULT*)
{
    const auto tip = std::find_if(std::begin(kControlTips), std::end(kControlTips),
                                  [id](const ControlTip& t) { return t.control == id; });
    if (tip == std::end(kControlTips) || !notification)
        return false;
    // The tool tip receives a pointer, not a copy, so the text lives in a member that outlasts
    // this call.
    m_tipText = LoadStringChecked(tip->text);
    if (m_tipText.empty())
        return false;
    static_cast<NMTTDISPINFO*>(notification)->lpszText = m_tipText.data();
    return true;
}

void CEmotionControlDlg::ShowProgress(int percent)
{
    if (m_progress.GetSafeHwnd())
        m_progress.SetPos(percent);
    // The bar is seen during long work: waiting paints, system commands and
    // timers run now (a close among them waits for the run's end).
    MSG msg;
    // Mouse, key and command messages stay in the queue, so no second generation can start from
    // within the first. Peeking does not remove a WM_PAINT; it goes when its window has painted,
    // so a window that does not validate itself would hold the loop here.
    for (const UINT kind : {WM_ERASEBKGND, WM_PAINT, WM_SYSCOMMAND, WM_TIMER})
        while (PeekMessage(&msg, nullptr, kind, kind, PM_REMOVE))
            DispatchMessage(&msg);
}

bool OpenEmotionGenerator(ProjektInfo* arrangement)
{
    if (!arrangement)
        return false;
    // The marker positions are read before anything below moves them, because KeepMarkersOfBefore
    // needs the ones the user had set.
    const int32_t length = GetProjektEnd(arrangement, false);
    const int32_t start = GetStartMarkerPosition(arrangement);
    const int32_t end = GetEndMarkerPosition(arrangement);
    UpdateOnGridOfSixteenths(arrangement);
    if (start > length)
        MoveCursor(arrangement, 0);
    if (MarkerListEntry* endMarker = FindEndMarker(arrangement); endMarker && end > length)
        MoveCursorEntry(arrangement, endMarker, length, 0, kCursorMoveFlags, nullptr);
    SelectObjectAtStartMarker(arrangement);
    // With a dialog already open the call only brings markers and selection into order.
    if (g_dialog)
        return false;
    auto* wrapper = new CECAWrapper(arrangement);
    wrapper->KeepMarkersOfBefore(start, end);
    CECAEngine* engine = GetEngine();
    if (!engine) {
        delete wrapper;
        return false;
    }
    GetUsageCounterServices().CountUse("Barcadon", "MODULES", 0, 1, 1);
    // The wrapper serves as both the style side and the user side of the engine. From the next
    // line on the dialog owns it, so the failure path below deletes the dialog and not the
    // wrapper.
    engine->Attach(wrapper, wrapper);
    g_dialog = new CEmotionControlDlg(engine, wrapper, AfxGetMainWnd());
    if (!g_dialog->Show()) {
        CEmotionControlDlg* failed = g_dialog;
        g_dialog = nullptr;
        // The engine goes before the dialog, whose destructor deletes the wrapper the engine is
        // attached to.
        DeleteEngine();
        delete failed;
        return false;
    }
    // Listening starts only once the window stands, so a failed opening has nothing to take back.
    Watch(true);
    EmotionDialogSetPosition(arrangement, GetStartMarkerPosition(arrangement));
    MarkViewsWhileOpen(arrangement, true);
    return false;
}

void EmotionDialogSetPosition(ProjektInfo* project, int32_t position)
{
    // Positions of other arrangements are published too and must not move this slider.
    if (g_dialog && project && g_dialog->Arrangement() == project)
        g_dialog->ShowPosition(position);
}

void EmotionDialogCloseForProject(ProjektInfo* project)
{
    if (g_dialog && project && g_dialog->Arrangement() == project)
        g_dialog->ArrangementDeleted();
}

void EmotionDialogClose()
{
    if (g_dialog)
        g_dialog->RequestClose(false);
}

bool EmotionDialogIsOpen() { return g_dialog != nullptr; }

CEmotionControlDlg* GetEmotionDialog() { return g_dialog; }

bool IsInEmotionRange(ProjektInfo* arrangement, int32_t position)
{
    if (!g_dialog || !arrangement)
        return false;
    // Searching forward from the lowest position finds the first emotion marker, backward from the
    // highest the last; a negative result means there is none. Both ends count: with markers at
    // 1000 and 5000, 5000 is inside and 5001 is not.
    const int32_t first = FindAdjacentMarkerPosition(arrangement, INT32_MIN, 1, MARKER_EMOTION, MARKER_EMOTION);
    const int32_t last = FindAdjacentMarkerPosition(arrangement, INT32_MAX, -1, MARKER_EMOTION, MARKER_EMOTION);
    return first >= 0 && last >= 0 && first <= position && position <= last;
}
