/*
 * Runs the cleaning pages on a movie's master object and previews the movie or, on the TV size
 * page, a test picture. ShowSelectedPage controls the change between the two: the player is
 * deleted before the project is exchanged and created again afterwards, and leaving the test
 * picture also stores the margins. There is no flag for this state; TvSizeShown compares the
 * current project with m_movie. InitObjects must therefore have bound the movie before the dialog
 * runs, as OpenMasterEffectsDialog does. The movie's range is saved in OnInitDialog and given back
 * in OnOK and OnCancel.
 */
#include "effectpages/cleaning/MasterCleaningDialog.h"

#include "effectpages/cleaning/CleaningIds.h"
#include "effectpages/cleaning/MasterPages.h"

#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "gui/controls/UniButton.h"
#include "gui/core/GuiLibrary.h"
#include "listeners/MixerServices.h"
#include "monitor/AsyncVideoPlayer.h"
#include "platform/mfc/FrameworkIds.h"
#include "platform/mfc/WinApp.h"
#include "ResourceIds.h"
#include "settings/BasePrevNextDialog.h"
#include "transport/controls/SkinnedFader.h"

#include <array>
#include <cctype>

using namespace cleaning;

namespace {

constexpr unsigned kMovieEffectsTitle = 4952;
// Indexed by tab, in the same order as GetPage; the entry at kTvSizeTab must stay the TV size
// page's.
constexpr std::array<unsigned, 4> kTabTexts{813, 814, 815, 3532};
constexpr int kTvSizeTab = 3;
// The movie's tabs are as narrow as the row of buttons needs them.
constexpr int kTabItemWidth = 30;
constexpr int kTitleStatic = 4284;
constexpr size_t kCaptionNameLength = 25;
// The frame-cache level the movie's player keeps its object at.
constexpr int kMoviePlayerCacheLevel = 5;
// The margin edits, left, top, right and bottom as the arrangement keeps them.
constexpr std::array<int, 4> kMarginEditIds{kCropLeftEdit, kCropTopEdit, kCropRightEdit, kCropBottomEdit};
// In the order of TvCropSettings::applyTo: pictures, videos, titles. StoreTvSizeSettings pairs the
// two by index.
constexpr std::array<uint32_t, 3> kApplyBits{PI_FLAG_ANTI_CROP_PICTURES, PI_FLAG_ANTI_CROP_VIDEOS,
                                             PI_FLAG_ANTI_CROP_TITLES};
constexpr std::array<int, 6> kTransportControls{kHome, kRewind, kStop, kPlay, kForward, kPositionSlider};

// The number of an edit's leading digits; 0 when it starts otherwise.
int32_t LeadingNumber(CWnd* page, int id)
{
    // Starts out empty, so a missing control also yields 0.
    char text[32] = {};
    ::GetDlgItemText(page->GetSafeHwnd(), id, text, sizeof text);
    int32_t value = 0;
    // "12 %" gives 12; "-5" and an empty field give 0. The cast is needed because isdigit is
    // undefined for negative char values.
    for (const char* c = text; std::isdigit(static_cast<unsigned char>(*c)); ++c)
        value = value * 10 + (*c - '0');
    return value;
}

} // namespace

// ---- what the movie-wide dialogs share ----

CMasterEffectDlg::CMasterEffectDlg(UINT templateId, CWnd* parent) : CVideoCleaningDlg(templateId, parent) {}

// The player goes first, as in LeaveTestPicture, and the page's window is destroyed while its page
// object still exists.
CMasterEffectDlg::~CMasterEffectDlg()
{
    DeletePlayer();
    if (m_tvSize && m_tvSize->GetSafeHwnd())
        m_tvSize->DestroyWindow();
}

bool CMasterEffectDlg::InitObjects(ProjektInfo* movie, PlayListEntry* master)
{
    // Checked before anything is bound, so a refused call leaves the dialog as it was. Until a
    // call succeeds, m_transport has no movie.
    if (!movie || !master)
        return false;
    InitSelection(movie, master, kCleaningMediaMask, 0, nullptr);
    Effects().SetObject(movie, master);
    m_movie = movie;
    m_master = master;
    m_transport = MasterEffectTransport(movie);
    return true;
}

// Turns false as soon as LeaveTestPicture has shown the movie again, so callers ask before they
// leave, not after.
bool CMasterEffectDlg::TvSizeShown() const { return m_tvSize && Project() != m_movie; }

// Requires the TV size page; callers make sure of it through TvSizeShown. The player must be gone
// before the test picture is closed. No new player is made here: ShowSelectedPage makes one, while
// OK and Cancel need none.
void CMasterEffectDlg::LeaveTestPicture()
{
    DeletePlayer();
    m_tvSize->CloseTestPicture();
    m_prevNext.current = m_master;
    ShowProject(m_movie);
    GetMixerServices().SetMixerProject(m_movie);
}

void CMasterEffectDlg::ShowSelectedPage()
{
    CCleaningPage* shown = GetPage(m_shownTab);
    // Before the tab control has a window, the first page counts as selected. Without a selection
    // GetCurSel returns -1, for which GetPage gives null, hence the tests of next below.
    const int selected = m_tabs.GetSafeHwnd() ? m_tabs.GetCurSel() : 0;
    CCleaningPage* next = GetPage(selected);
    const bool tvSizeNext = next && next == m_tvSize.get();
    // The test picture spans a single sample, so there is nothing to play or wind through.
    if (tvSizeNext)
        EnableTransportControls(false);
    else if (shown && shown == m_tvSize.get())
        EnableTransportControls(true);
    bool switched = false;
    if (shown && shown != next) {
        if (shown->GetSafeHwnd())
            shown->ShowWindow(SW_HIDE);
        // Choosing the tab is not enough: only when the test picture is really up is there
        // something to leave and store.
        if (shown == m_tvSize.get() && TvSizeShown()) {
            LeaveTestPicture();
            StoreTvSizeSettings();
            switched = true;
        }
    }
    // Selecting the TV size tab again while its picture is up does not set it up a second time.
    if (tvSizeNext && !TvSizeShown()) {
        DeletePlayer();
        m_tvSize->InitTestPicture();
        switched = true;
    }
    if (next && next->GetSafeHwnd())
        next->ShowWindow(SW_SHOW);
    m_shownTab = selected;
    // Only entering or leaving the test picture costs a new player; going from brightness to
    // colours keeps the running one. It is created after the project has changed, because it is
    // built from the current project and object.
    if (switched)
        CreatePlayer();
    RefreshPreview();
}

void CMasterEffectDlg::StoreTvSizeSettings()
{
    if (!m_movie || !m_tvSize)
        return;
    ShowProject(m_movie);
    GetMixerServices().SetMixerProject(m_movie);
    TvCropSettings& program = GetTvCropSettings();
    // Without a page window there is nothing to read; the movie keeps its values and the program
    // takes them over below.
    if (m_tvSize->GetSafeHwnd()) {
        program.showArea = m_tvSize->IsChecked(kShowAreaCheck);
        m_movie->pi_SafeAreaOn = m_tvSize->IsChecked(kRenderCheck) ? 1 : 0;
        for (size_t i = 0; i < kMarginEditIds.size(); ++i)
            m_movie->pi_SafeAreaMargins[i] = LeadingNumber(m_tvSize.get(), kMarginEditIds[i]);
    }
    // Copied from the movie and not from the edits, so both hold the same numbers whether or not
    // the page had a window.
    for (size_t i = 0; i < kMarginEditIds.size(); ++i)
        program.lastMargins[i] = m_movie->pi_SafeAreaMargins[i];
    for (size_t i = 0; i < kApplyBits.size(); ++i)
        program.applyTo[i] = (m_movie->pi_Flags & kApplyBits[i]) != 0;
    SaveTvCropSettings();
}

void CMasterEffectDlg::EnableTransportControls(bool on)
{
    for (int id : kTransportControls)
        if (CWnd* control = GetDlgItem(id)) {
            control->EnableWindow(on);
            control->Invalidate();
        }
    if (m_slider.GetSafeHwnd())
        m_slider.SetEnabled(on);
}

bool CMasterEffectDlg::GetPreviewRange(int32_t& start, int32_t& end)
{
    PlayListEntry* object = CurrentObject();
    if (!object || !Project())
        return false;
    // The end is exclusive of nothing but the one sample: an object starting at 480 gives 480 to
    // 481. On a false return start and end are untouched.
    if (TvSizeShown()) {
        start = object->ple_StartZeit;
        end = start + 1;
    } else {
        start = Project()->RangeInfo.ri_Left;
        end = Project()->RangeInfo.ri_Right;
    }
    return true;
}

void CMasterEffectDlg::ShowTransportPosition(int control)
{
    if (control == kPositionSlider && m_slider.GetSafeHwnd())
        m_slider.SetThumbPos(m_transport.SliderPosition(), FALSE, TRUE);
    else if (CWnd* time = control == kTimeDisplay ? GetDlgItem(kTimeDisplay) : nullptr)
        time->SetWindowText(m_transport.TimeText().c_str());
}

void CMasterEffectDlg::LendPositionControls()
{
    // DestroyWindow takes both windows off again; the two calls must stay paired with the ones
    // there.
    AddPlayPositionWindow(m_slider.GetSafeHwnd());
    AddPlayPositionWindow(m_timeDisplay.GetSafeHwnd());
}

BOOL CMasterEffectDlg::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (code == CN_UPDATE_COMMAND_UI && (id == kPositionSlider || id == kTimeDisplay)) {
        // With handlerInfo the framework only asks whether a handler exists and wants nothing
        // carried out; the answer is still TRUE.
        if (!handlerInfo)
            ShowTransportPosition(static_cast<int>(id));
        return TRUE;
    }
    return CVideoCleaningDlg::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CMasterEffectDlg::DestroyWindow()
{
    // Before the base call, because the handles are gone once the windows are destroyed.
    RemovePlayPositionWindow(m_slider.GetSafeHwnd());
    RemovePlayPositionWindow(m_timeDisplay.GetSafeHwnd());
    return CVideoCleaningDlg::DestroyWindow();
}

void CMasterEffectDlg::OnOK()
{
    // When the user has already gone to another tab, ShowSelectedPage has stored the values.
    // Otherwise it happens here, before the base closes the dialog, while the edits can still be
    // read.
    if (TvSizeShown()) {
        LeaveTestPicture();
        StoreTvSizeSettings();
    }
    CVideoCleaningDlg::OnOK();
}

void CMasterEffectDlg::OnCancel()
{
    if (TvSizeShown()) {
        // Leaving the test picture keeps its margins for the next time;
        // Cancel keeps the ones from before.
        const TvCropSettings before = GetTvCropSettings();
        LeaveTestPicture();
        GetTvCropSettings() = before;
        // The copy alone is not enough for this flag. If it was off at the start, switched on, and
        // stored by a visit to another tab, the copy taken on the second visit says on;
        // m_showAreaAtStart brings back off.
        GetTvCropSettings().showArea = m_showAreaAtStart;
        SaveTvCropSettings();
    }
    CVideoCleaningDlg::OnCancel();
}

BOOL CMasterEffectDlg::PreTranslateMessage(MSG* msg)
{
    // The buttons speak to the program's transport: no scrubbing of our own.
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

BOOL CMasterEffectDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    switch (HIWORD(wParam)) {
    case BN_CLICKED:
        switch (id) {
        case kPlay: m_transport.Play(); return TRUE;
        case kStop: m_transport.Stop(); return TRUE;
        case kHome: m_transport.Home(); return TRUE;
        default: break;
        }
        break;
    // Forward and rewind act while held, so they need the press and the release instead of the
    // click. TRUE keeps the base dialog from handling the same button as well.
    case ZQB_CMD_DOWN:
        if (id == kForward || id == kRewind) {
            id == kForward ? m_transport.PressForward() : m_transport.PressRewind();
            return TRUE;
        }
        break;
    case ZQB_CMD_UP:
        if (id == kForward || id == kRewind) {
            id == kForward ? m_transport.ReleaseForward() : m_transport.ReleaseRewind();
            return TRUE;
        }
        break;
    default: break;
    }
    return CVideoCleaningDlg::OnCommand(wParam, lParam);
}

LRESULT CMasterEffectDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Tested for every message, whatever its wParam means; the inner switch picks out the slider's
    // own, and a chance match falls through to the base.
    if (static_cast<int>(wParam) == kPositionSlider)
        switch (message) {
        case ZJF_MSG_DRAG_START: m_transport.PressSlider(); return 0;
        case ZJF_MSG_DRAG_END: m_transport.ReleaseSlider(); return 0;
        case ZJF_MSG_HORIZONTAL_VALUE:
            // lParam is a value on the slider's scale, so the transport gets both ends of that
            // scale with it.
            m_transport.SlideTo(static_cast<int>(lParam), m_slider.GetRangeMin(), m_slider.GetRangeMax());
            return 0;
        default: break;
        }
    return CVideoCleaningDlg::WindowProc(message, wParam, lParam);
}

// ---- the dialog that is opened ----

CMasterCleaningDlg::CMasterCleaningDlg() : CMasterEffectDlg(IDD_VIDEO_CLEANING, AfxGetMainWnd()) {}

// tab must be 0 to 3.
unsigned CMasterCleaningDlg::TabTextId(int tab) const { return kTabTexts[static_cast<size_t>(tab)]; }

int CMasterCleaningDlg::TabItemWidth() { return kTabItemWidth; }

void CMasterCleaningDlg::CreatePages()
{
    m_brightness = std::make_unique<CMasterBrightnessContrast>();
    m_colors = std::make_unique<CMasterColors>();
    m_sharpness = std::make_unique<CVCSharpness>();
    m_tvSize = std::make_unique<CVCTVCrop>();
    // The page gets the project and object bound by InitObjects, so that call has to come before
    // the pages are made.
    m_tvSize->SetProject(Project());
    m_tvSize->SetObject(CurrentObject());
    // Noted before the page can change it, for OnCancel.
    m_showAreaAtStart = GetTvCropSettings().showArea;
}

CCleaningPage* CMasterCleaningDlg::GetPage(int index) const
{
    switch (index) {
    case 0: return m_brightness.get();
    case 1: return m_colors.get();
    case 2: return m_sharpness.get();
    case kTvSizeTab: return m_tvSize.get();
    default: return nullptr;
    }
}

BOOL CMasterCleaningDlg::OnInitDialog()
{
    // Ahead of the base initialisation, so that a player created there already finds the spanned
    // range in GetPreviewRange.
    m_range.SaveAndSpanMovie(Movie());
    const std::string title = StringTableText(kMovieEffectsTitle);
    SetDlgItemText(kTitleStatic, title.c_str());
    SetWindowText(title.c_str());
    if (!CVideoCleaningDlg::OnInitDialog())
        return FALSE;
    // Needs the windows of the slider and the time display, so it follows the base initialisation.
    LendPositionControls();
    // Replaces the plain title set above; without a current project that title stays.
    ShowCaption();
    for (UINT id : {IDC_PREVNEXT_NEXT, IDC_PREVNEXT_PREVIOUS, IDC_PREVNEXT_FROM_PREVIOUS})
        if (CWnd* button = GetDlgItem(static_cast<int>(id)))
            button->ShowWindow(SW_HIDE);
    if (CWnd* name = GetDlgItem(kObjectName))
        name->ShowWindow(SW_HIDE);
    if (CWnd* all = GetDlgItem(kApplyToAll)) {
        // Hiding alone would leave the button's keyboard shortcut working, so it is disabled too.
        all->ShowWindow(SW_HIDE);
        all->EnableWindow(FALSE);
        const POINT gap{0, 4};
        if (CWnd* ok = GetDlgItem(IDOK); ok && GetDlgItem(IDCANCEL))
            PositionPopupWindow(ok, GetDlgItem(IDCANCEL), 1, 2, false, &gap);
    }
    return TRUE;
}

void CMasterCleaningDlg::ShowCaption()
{
    ProjektInfo* current = GetMainFrameServices().GetCurrentProject();
    if (!current)
        return;
    const std::string caption = StringTableText(kMovieEffectsTitle) + ": " +
                                ShortenPathForDisplay(current->pi_FileName, kCaptionNameLength, true);
    SetWindowText(caption.c_str());
}

void CMasterCleaningDlg::CreatePlayer()
{
    // Makes repeated calls possible; if one of the checks below fails, the dialog is left without
    // a player.
    DeletePlayer();
    CWnd* monitor = GetDlgItem(kPreviewMonitor);
    int32_t start = 0, end = 0;
    if (!monitor || !GetPreviewRange(start, end))
        return;
    // Fetched only after the checks on monitor and range. No return may be added between here and
    // the player's construction, or the DC would stay unreleased.
    HDC dc = ::GetDC(monitor->GetSafeHwnd());
    if (!dc)
        return;
    PlacePreview();
    if (m_slider.GetSafeHwnd()) {
        // The range is set before the thumb, whose position is a value within it.
        m_slider.SetRange(start, end);
        m_slider.SetThumbPos(start, FALSE, TRUE);
    }
    const RECT& r = PreviewRect();
    // The player owns the DC from here on.
    m_player = std::make_unique<CVideo>(dc, r.left, r.top, r.right, r.bottom, Project(), CurrentObject(), start, end,
                                        kMoviePlayerCacheLevel);
    m_player->SetMode(CVideo::MODE_MAIN_TRANSPORT);
    if (m_slider.GetSafeHwnd())
        m_player->SetCallback(&m_slider);
    if (CWnd* time = GetDlgItem(kTimeDisplay))
        m_player->SetTimeDisplay(time->GetSafeHwnd());
    ShowPreviewFrame();
}

void CMasterCleaningDlg::OnOK()
{
    CMasterEffectDlg::OnOK();
    // Last, after the base has left a test picture and made the movie the current project again.
    m_range.Restore(Movie());
}

void CMasterCleaningDlg::OnCancel()
{
    CMasterEffectDlg::OnCancel();
    m_range.Restore(Movie());
}

// ---- the entry ----

void OpenMasterEffectsDialog(ProjektInfo* movie, PlayListEntry* master, bool tvSize)
{
    RunMasterEffectsSession(movie, master, [&] {
        CMasterCleaningDlg dialog;
        // The dialog is never shown without a movie or master object; the session then ends as if
        // cancelled.
        if (!dialog.InitObjects(movie, master))
            return IDCANCEL;
        // Must be set before DoModal, which does not return until the dialog is closed.
        dialog.SetOpenTab(tvSize ? kTvSizeTab : 0);
        SetOpenVideoCleaningDialog(&dialog);
        const INT_PTR result = dialog.DoModal();
        // The registered pointer refers to a local object, so it is cleared before dialog goes out
        // of scope.
        SetOpenVideoCleaningDialog(nullptr);
        return static_cast<int>(result);
    });
}
