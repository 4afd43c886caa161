/*
 * Edits a denoiser in place: a change of the list, a fader, an edit or an option goes straight to
 * the effect, and the controls are then read back from it. Work on noise samples goes through
 * Command, which reaches only a CVirtualDenoiser. Whenever the stored samples change, the
 * denoiser's list is refreshed before the combo is filled again, because entries are used as
 * preset indexes. UpdateControls derives the enabled buttons from the finder, the default index
 * and the selection, and ends by writing the members to the boxes. Closing by OK or Cancel keeps
 * the other changes but switches the removed-noise option off.
 */
#include "restoration/cleaning/DenoiserAdvancedDialog.h"

#include "restoration/DenoiserPanel.h"
#include "restoration/DspFXObject.h"
#include "restoration/NoiseSampleAdditions.h"
#include "restoration/SpectrumView.h"
#include "restoration/cleaning/DenoiserPresets.h"
#include "restoration/cleaning/ProgramFlags.h"

#include "audiofx/VirtualAudioEffect.h"
#include "core/Messages.h"
#include "core/SettingsServices.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "gui/controls/ColorFrame.h"
#include "gui/controls/NumberText.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/StandardControls.h"
#include "ResourceIds.h"

#include <cmath>

// Starts at 1, so the first dialog of a run opens in search mode; UpdateControls stores the later
// choice here.
int32_t g_nNoiseSampleExtractMode = 1;
int32_t g_nAudioCleaningSamplePos = 0;

namespace {

// The denoiser parameters by id.
constexpr int kLevel = 0, kReduction = 1, kRemovedOnly = 12, kCamcorder = 26, kVoice = 27;
// Sent to the cleaning dialog right after its stop command.
constexpr int kHomeCommand = 1131;
// The finder's search: windows of 500 ms, levels 5 dB apart.
constexpr int32_t kSearchWindowMs = 500, kSearchLevelStep = 5;

bool Checked(CWnd* dialog, int id)
{
    return ::SendMessage(::GetDlgItem(dialog->GetSafeHwnd(), id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(CWnd* dialog, int id, bool on)
{
    ::SendMessage(::GetDlgItem(dialog->GetSafeHwnd(), id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgDenoisAdv, CZQPako_BeautyDialog)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_PAINT()
    ON_MESSAGE(WM_VSCROLL, OnVScroll)
    ON_BN_CLICKED(IDC_DNA_HIDE_HINTS, OnHideHints)
    ON_BN_CLICKED(IDC_DNA_HINTS_TOGGLE, OnToggleHints)
    ON_BN_CLICKED(IDC_DNA_PLAY_SAMPLE, OnPlaySample)
    ON_BN_CLICKED(IDC_DNA_AT_CURSOR, OnExtractMode)
    ON_BN_CLICKED(IDC_DNA_SEARCH, OnExtractMode)
    ON_BN_CLICKED(IDC_DNA_MAKE_SAMPLE, OnMakeSample)
    ON_BN_CLICKED(IDC_DNA_SAVE_SAMPLE, OnSaveSample)
    ON_BN_CLICKED(IDC_DNA_SET_DEFAULT, OnSetDefault)
    ON_BN_CLICKED(IDC_DNA_NEXT, OnNext)
    ON_BN_CLICKED(IDC_DNA_PREVIOUS, OnPrevious)
    ON_BN_CLICKED(IDC_DNA_PLAY_FOUND, OnPlayFound)
    ON_BN_CLICKED(IDC_DNA_REMOVED_ONLY, OnRemovedOnly)
    ON_BN_CLICKED(IDC_DNA_CAMCORDER, OnCamcorder)
    ON_BN_CLICKED(IDC_DNA_VOICE, OnVoice)
    ON_BN_CLICKED(IDC_DNA_STOP, OnStop)
    ON_BN_CLICKED(IDC_DNA_PLAY, OnPlay)
    ON_BN_CLICKED(IDC_DNA_RESET, OnReset)
    ON_CONTROL(CBN_SELCHANGE, IDC_DNA_NOISE_SAMPLE, OnNoiseSampleSelected)
    ON_CONTROL(EN_KILLFOCUS, IDC_DNA_LEVEL_EDIT, OnLevelEdited)
    ON_CONTROL(EN_KILLFOCUS, IDC_DNA_REDUCTION_EDIT, OnReductionEdited)
END_MESSAGE_MAP()

CDlgDenoisAdv::CDlgDenoisAdv(CAudioEffect* effect, PlayListEntry* object, CWnd* cleaningDlg)
    : CZQPako_BeautyDialog(IDD_DENOISER_ADVANCED, cleaningDlg), m_pEffect(effect), m_pObject(object),
      m_pCleaningDlg(cleaningDlg)
{
    // The members start from the saved setting; ShowHints later changes both together.
    m_bHideHints = (ProgramFlags2() & kDenoiserHintsHidden) ? 1 : 0;
    // The brushes are members because OnCtlColor returns their handles and Windows paints with
    // them after the call has ended.
    m_whiteBrush.CreateSolidBrush(RGB(255, 255, 255));
    m_captionBrush.CreateSolidBrush(RGB(0x7C, 0x7C, 0x7C));
}

// Returns -10 when the effect is no CVirtualDenoiser. The data is then untouched, so callers set
// it beforehand to the value that means nothing was found.
int CDlgDenoisAdv::Command(int32_t code, void* data)
{
    auto* denoiser = dynamic_cast<CVirtualDenoiser*>(m_pEffect);
    return denoiser ? denoiser->SpecialCommand(code, data) : -10;
}

int CDlgDenoisAdv::DefaultIndex()
{
    // Stays -1, meaning no default sample, when the command writes nothing.
    int32_t index = -1;
    Command(kDenoiserDefaultIndex, &index);
    return index;
}

void CDlgDenoisAdv::RefillCombo() { FillDspPresetCombo(&m_NoiseSampleCombo, m_pEffect); }

void CDlgDenoisAdv::SetParameter(int index, float value) { m_pEffect->SetParameterValueById(index, value); }

BOOL CDlgDenoisAdv::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterControlName("IDC_CB_NOISE_SAMPLE", IDC_DNA_NOISE_SAMPLE, &m_NoiseSampleCombo, nullptr);
    RegisterControlName("IDC_EDIT_NL", IDC_DNA_LEVEL_EDIT, &m_EditNoiseLevel, nullptr);
    RegisterControlName("IDC_FADE_DENOIS_NL", IDC_DNA_LEVEL_FADER, &m_FaderNoiseLevel, nullptr);
    RegisterControlName("IDC_EDIT_NR", IDC_DNA_REDUCTION_EDIT, &m_EditNoiseReduction, nullptr);
    RegisterControlName("IDC_FADE_DENOIS_NR", IDC_DNA_REDUCTION_FADER, &m_FaderNoiseReduction, nullptr);
    RegisterControlName("IDC_IE_STOP", IDC_DNA_STOP, &m_BtnStop, nullptr);
    RegisterControlName("IDC_IE_PLAY", IDC_DNA_PLAY, &m_BtnPlay, nullptr);
    if (!LoadDialogLayout("CDlgDenoisAdv.ini", false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", true, true))
        return TRUE;
    // FromHandlePermanent returns only an object already attached to the window and creates no
    // temporary one, so the cast can find the real frame class.
    if (auto* frame = dynamic_cast<CZQ_ColorFrame*>(
            CWnd::FromHandlePermanent(::GetDlgItem(GetSafeHwnd(), IDC_DNA_PHASE1_FRAME))))
        frame->AddClipWindow(GetDlgItem(IDC_DNA_PRINT_VIEW), nullptr);
    if (!m_pEffect) {
        ShowMessage("No effect...");
        return TRUE;
    }
    // The panel works on the movie shown: a noise sample is grabbed from it.
    if (CDSP1* panel = DenoiserPanelOf(m_pEffect))
        panel->ActivatePanel();
    // Forced, because the constructor has already set m_bHideHints from the same flag; without
    // force ShowHints would see no change and neither size the window nor fill in the text.
    ShowHints((ProgramFlags2() & kDenoiserHintsHidden) == 0, true);
    m_nExtractMode = g_nNoiseSampleExtractMode;
    // The levels are taken before the sample list is refreshed, so that the loop after the refresh
    // can put them back.
    float values[2] = {};
    CZQ_Fader* faders[2] = {&m_FaderNoiseLevel, &m_FaderNoiseReduction};
    // The loop counts parameter ids and also indexes both arrays, which needs kLevel to be 0 and
    // kReduction to be 1.
    for (int p = kLevel; p <= kReduction; ++p) {
        float minimum = 0, maximum = 100, defaultValue = 0;
        if (m_pEffect->GetParameterRangeById(p, &minimum, &maximum, &defaultValue))
            values[p] = m_pEffect->GetParameterValueById(p);
        faders[p]->SetRange(0, static_cast<long>(maximum - minimum), static_cast<long>(defaultValue));
        faders[p]->SetPos(static_cast<long>(values[p]), FALSE, FALSE);
    }
    Command(kDenoiserRefreshList);
    RefillCombo();
    int32_t option = 16;
    Command(kDenoiserSetOption, &option);
    DrawNoisePrintView(nullptr);
    // Selecting the noise sample in the list may have brought its own levels.
    for (int p = kLevel; p <= kReduction; ++p)
        if (m_pEffect->GetParameterValueById(p) != values[p])
            SetParameter(p, values[p]);
    ShowValueText(IDC_DNA_LEVEL_EDIT, kLevel);
    ShowValueText(IDC_DNA_REDUCTION_EDIT, kReduction);
    // The options are read into the members first, since UpdateData(FALSE) only copies members to
    // the boxes.
    ReadChecks();
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
}

// Runs in both directions: UpdateData(TRUE) reads the controls into the members, UpdateData(FALSE)
// writes them back. The mode becomes 0, 1, or -1 when neither radio button is set.
void CDlgDenoisAdv::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_DNA_HIDE_HINTS, m_bHideHints);
    // The radio group of the extraction mode.
    if (dx->m_bSaveAndValidate)
        m_nExtractMode = Checked(this, IDC_DNA_AT_CURSOR) ? 0 : Checked(this, IDC_DNA_SEARCH) ? 1 : -1;
    else {
        SetChecked(this, IDC_DNA_AT_CURSOR, m_nExtractMode == 0);
        SetChecked(this, IDC_DNA_SEARCH, m_nExtractMode == 1);
    }
    DDX_Check(dx, IDC_DNA_REMOVED_ONLY, m_bRemovedNoiseOnly);
    DDX_Check(dx, IDC_DNA_CAMCORDER, m_bCamcorderNoise);
    DDX_Check(dx, IDC_DNA_VOICE, m_bVoiceOptimized);
    SetDlgItemText(IDC_DNA_HINTS_TOGGLE, m_bHideHints ? ">>" : "<<");
}

void CDlgDenoisAdv::ReadChecks()
{
    // The options are float parameters used as switches, written as 0 or 1; the middle value
    // separates the two.
    m_bRemovedNoiseOnly = m_pEffect->GetParameterValueById(kRemovedOnly) > 0.5f;
    m_bCamcorderNoise = m_pEffect->GetParameterValueById(kCamcorder) > 0.5f;
    m_bVoiceOptimized = m_pEffect->GetParameterValueById(kVoice) > 0.5f;
}

// Call this after anything that changes the finder, the selection, the default sample or the mode.
// Since it writes the members to the controls, a click must first be read in with UpdateData(TRUE)
// or it would be undone.
void CDlgDenoisAdv::UpdateControls()
{
    int32_t hasTemp = 0;
    Command(kDenoiserHasTempSample, &hasTemp);
    const int count = static_cast<int>(m_Finder.Found().size());
    const int index = m_Finder.GetCurrentIndex();
    const int level = m_Finder.m_nCurrentLevel;
    const int defaultIndex = DefaultIndex();
    const int selected = m_NoiseSampleCombo.GetSelectedEntry();
    const bool search = m_nExtractMode == 1;
    g_nNoiseSampleExtractMode = search ? 1 : 0;
    const auto enable = [this](int id, bool on) { ::EnableWindow(::GetDlgItem(GetSafeHwnd(), id), on); };
    // Next is disabled on the last stretch once the finder's level is 0 or more. With three found,
    // index 1 leaves it enabled; index 2 disables it at level 0 but not at level -10, where the
    // button still works.
    enable(IDC_DNA_NEXT, search && !(index >= count - 1 && level >= 0));
    enable(IDC_DNA_PLAY_FOUND, search && index >= 0);
    enable(IDC_DNA_PREVIOUS, search && index > 0);
    // Search mode needs a current stretch to take the sample from; at the play cursor the button
    // is always available.
    enable(IDC_DNA_MAKE_SAMPLE, !(search && index < 0));
    enable(IDC_DNA_SAVE_SAMPLE, hasTemp != 0);
    // The test for -1 matters when there is neither a default nor a selection: both are then -1
    // and would count as equal.
    enable(IDC_DNA_SET_DEFAULT, defaultIndex == -1 || defaultIndex != selected);
    enable(IDC_DNA_PLAY_SAMPLE, selected != -1);
    ReadChecks();
    UpdateData(FALSE);
}

void CDlgDenoisAdv::ShowValueText(int item, int parameter)
{
    SetDlgItemText(item, FormatNumber("%4.2f", m_pEffect->GetParameterValueById(parameter)).c_str());
}

void CDlgDenoisAdv::ShowLevels()
{
    ShowValueText(IDC_DNA_LEVEL_EDIT, kLevel);
    ShowValueText(IDC_DNA_REDUCTION_EDIT, kReduction);
    m_FaderNoiseLevel.SetPos(static_cast<long>(m_pEffect->GetParameterValueById(kLevel)), FALSE, FALSE);
    m_FaderNoiseReduction.SetPos(static_cast<long>(m_pEffect->GetParameterValueById(kReduction)), FALSE, FALSE);
}

// Shows or hides the hints by resizing the dialog and stores the choice in the program flags.
// Without force, a call for the state already shown does nothing.
void CDlgDenoisAdv::ShowHints(bool show, bool force)
{
    CWnd* frame = GetDlgItem(IDC_DNA_HINTS_FRAME);
    // Measured once, while the window still has its full height. With the window from 100 to 600
    // on the screen and the frame's top at 480, the full height is 500 and the collapsed one 380,
    // which cuts the window off where the frame begins.
    if (m_nFullHeight == -1 && frame) {
        CRect window, panel;
        GetWindowRect(&window);
        frame->GetWindowRect(&panel);
        m_nFullHeight = window.Height();
        m_nCollapsedHeight = panel.top - window.top;
        ScreenToClient(&panel);
        int boxHeight = 20;
        if (CWnd* box = GetDlgItem(IDC_DNA_HIDE_HINTS)) {
            CRect r;
            box->GetWindowRect(&r);
            boxHeight = r.Height();
            box->SetWindowPos(nullptr, panel.right - 5 - r.Width(), panel.bottom - 5 - boxHeight, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // The text leaves room for the box below it: in a panel 120 high with a box of 20 it gets
        // 120 - 5 - 30 = 85, ending at 90, and the box starts at 95.
        if (CWnd* text = GetDlgItem(IDC_DNA_HINTS_TEXT))
            text->SetWindowPos(nullptr, panel.left + 5, panel.top + 5, panel.Width() - 10,
                               panel.Height() - 5 - (boxHeight + 10), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_nFullHeight == -1 || m_nCollapsedHeight == -1)
        return;
    if (show == (m_bHideHints == 0) && !force)
        return;
    m_bHideHints = show ? 0 : 1;
    UpdateData(FALSE);
    CRect window;
    GetWindowRect(&window);
    // Only the hints bit is changed below; the other bits of the setting are written back as they
    // were read.
    const uint32_t flags = ProgramFlags2();
    if (show) {
        GetSettingsServices().SetWord(SettingWord::FactorsFlags2, flags & ~kDenoiserHintsHidden);
        SetWindowPos(nullptr, 0, 0, window.Width(), m_nFullHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        std::string hints;
        for (const auto& [id, separator] :
             {std::pair{2080u, "\n\n"}, {2081u, "\n"}, {2082u, "\n\n"}, {2083u, "\n\n"}}) {
            // A missing or empty string is left out together with its separator, so no gap appears
            // in the text.
            const std::string text = StringTableText(id);
            if (!text.empty())
                hints += text + separator;
        }
        SetDlgItemText(IDC_DNA_HINTS_TEXT, hints.c_str());
    } else {
        GetSettingsServices().SetWord(SettingWord::FactorsFlags2, flags | kDenoiserHintsHidden);
        SetWindowPos(nullptr, 0, 0, window.Width(), m_nCollapsedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The background panels follow the new client area.
    CRect client;
    GetClientRect(&client);
    if (CWnd* background = GetDlgItem(IDC_DNA_BACKGROUND))
        background->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (CWnd* lower = GetDlgItem(IDC_DNA_LOWER_BACKGROUND)) {
        CRect r;
        lower->GetWindowRect(&r);
        ScreenToClient(&r);
        // The height is held at 0 or more, because the collapsed client area may end above this
        // panel.
        lower->SetWindowPos(nullptr, 0, r.top, client.Width(), std::max(0L, long(client.bottom - r.top)),
                            SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CenterWindow();
}

bool CDlgDenoisAdv::CanMakeNoiseSample(PlayListEntry* object, bool showMessage)
{
    if (!object || !object->ple_PI)
        return false;
    if (object->ple_PI->pi_BytesPerSample == 1) {
        if (showMessage)
            ShowMessageId(287, MB_ICONWARNING);
        return false;
    }
    return true;
}

void CDlgDenoisAdv::OnNoiseSampleSelected()
{
    const int entry = m_NoiseSampleCombo.GetSelectedEntry();
    if (entry < 0)
        return;
    // The choice is applied first, since the print and the levels shown next are read from the
    // denoiser.
    SelectDspPreset(m_pEffect, entry);
    DrawNoisePrintView(nullptr);
    ShowLevels();
    UpdateControls();
}

void CDlgDenoisAdv::OnSetDefault()
{
    // The default is saved before the list is refreshed and the combo refilled; UpdateControls
    // then compares the new default index with the selection.
    Command(kDenoiserSaveDefaultSample);
    Command(kDenoiserRefreshList);
    RefillCombo();
    UpdateControls();
}

void CDlgDenoisAdv::OnReset()
{
    // With a default sample, its entry is selected; otherwise the effect is reset. Both ways end
    // in OnNoiseSampleSelected, which applies the selected entry and updates the view.
    const int defaultIndex = DefaultIndex();
    if (defaultIndex == -1)
        m_pEffect->Reset();
    else
        m_NoiseSampleCombo.SetCurSel(m_NoiseSampleCombo.GetItemOfEntry(defaultIndex));
    OnNoiseSampleSelected();
}

void CDlgDenoisAdv::OnSaveSample()
{
    int32_t value = 1;
    Command(kDenoiserSavePrivateSample, &value);
    Command(kDenoiserRefreshList);
    RefillCombo();
}

void CDlgDenoisAdv::OnMakeSample()
{
    // UpdateData comes first so that m_nExtractMode matches the radio buttons when the source is
    // chosen.
    if (!UpdateData(TRUE) || !CanMakeNoiseSample(m_pObject, true))
        return;
    if (auto* denoiser = dynamic_cast<CVirtualDenoiser*>(m_pEffect)) {
        // A searched sample comes from the finder's project at position 0; otherwise no project is
        // passed and the position is g_nAudioCleaningSamplePos.
        if (m_nExtractMode == 1)
            denoiser->UpdateNoiseSample(m_Finder.SampleProject(), m_pObject, 0);
        else
            denoiser->UpdateNoiseSample(nullptr, m_pObject, g_nAudioCleaningSamplePos);
    }
    Command(kDenoiserRefreshList);
    RefillCombo();
    DrawNoisePrintView(nullptr);
    UpdateControls();
}

void CDlgDenoisAdv::OnNext()
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    // Index -1 means no search has given a stretch yet, so the first click starts one and plays
    // its result. Later clicks move on, or jump to the last stretch with Shift held.
    if (m_Finder.GetCurrentIndex() != -1) {
        if (shift)
            m_Finder.Last(true);
        else
            m_Finder.Next(true);
    } else if (CanMakeNoiseSample(m_pObject, true)) {
        if (m_Finder.Start(m_pObject, kSearchWindowMs, kSearchLevelStep, true))
            m_Finder.PlayCurrent();
        else
            ShowMessageId(2071, MB_ICONINFORMATION);
    }
    UpdateControls();
}

void CDlgDenoisAdv::OnPrevious()
{
    if (m_Finder.GetCurrentIndex() > 0) {
        if (GetKeyState(VK_SHIFT) < 0)
            m_Finder.First(true);
        else
            m_Finder.Previous(true);
    }
    UpdateControls();
}

void CDlgDenoisAdv::OnExtractMode()
{
    // Reads the clicked radio button before UpdateControls writes the mode back to the group.
    UpdateData(TRUE);
    UpdateControls();
}

void CDlgDenoisAdv::ApplyTypedValue(int item, int parameter, CZQ_Fader& fader)
{
    CString text;
    GetDlgItemText(item, text);
    // Read as atof reads: a text that does not start with a number is 0.
    double value = 0;
    (void)ReadNumber(text, &value);
    // The fader and the edit are then set from the effect's own value, not from the typed one.
    m_pEffect->SetParameterValueById(parameter, static_cast<float>(value));
    fader.SetPosInternal(static_cast<long>(m_pEffect->GetParameterValueById(parameter)), FALSE, FALSE);
    ShowValueText(item, parameter);
}

// The value is a reference to the option's member, so after UpdateData(TRUE) it holds the state
// just clicked.
void CDlgDenoisAdv::ApplyCheck(int parameter, int& value)
{
    if (!UpdateData(TRUE))
        return;
    SetParameter(parameter, value ? 1.0f : 0.0f);
}

LRESULT CDlgDenoisAdv::OnVScroll(WPARAM, LPARAM lParam)
{
    const auto bar = reinterpret_cast<HWND>(lParam);
    if (bar == m_FaderNoiseLevel.GetSafeHwnd()) {
        SetParameter(kLevel, static_cast<float>(m_FaderNoiseLevel.GetPos()));
        ShowValueText(IDC_DNA_LEVEL_EDIT, kLevel);
    } else if (bar == m_FaderNoiseReduction.GetSafeHwnd()) {
        SetParameter(kReduction, static_cast<float>(m_FaderNoiseReduction.GetPos()));
        ShowValueText(IDC_DNA_REDUCTION_EDIT, kReduction);
    }
    return Default();
}

void CDlgDenoisAdv::OnStop()
{
    if (!m_pCleaningDlg)
        return;
    // SendMessage returns only when the command has been handled, so the stop is finished before
    // the second command is sent.
    m_pCleaningDlg->SendMessage(WM_COMMAND, IDC_DNA_STOP);
    m_pCleaningDlg->SendMessage(WM_COMMAND, kHomeCommand);
}

void CDlgDenoisAdv::OnPlay()
{
    if (m_pCleaningDlg)
        m_pCleaningDlg->SendMessage(WM_COMMAND, IDC_DNA_PLAY);
}

BOOL CDlgDenoisAdv::PreTranslateMessage(MSG* msg)
{
    // Caught before the message reaches the focused control, so space starts PLAY instead of
    // pressing a button or being typed into an edit.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE) {
        OnPlay();
        return TRUE;
    }
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

// Draws into the given paint context, or into the dialog's own client area when it is null, which
// lets handlers refresh the print without waiting for WM_PAINT.
void CDlgDenoisAdv::DrawNoisePrintView(CDC* paintDc)
{
    CDspFXObject* fx = nullptr;
    CWnd* view = GetDlgItem(IDC_DNA_PRINT_VIEW);
    if (!dynamic_cast<CVirtualDenoiser*>(m_pEffect) || Command(kDenoiserGetFXObject, &fx) != 0 || !fx || !view)
        return;
    CClientDC own(this);
    CDC* dc = paintDc ? paintDc : &own;
    CRect rect;
    view->GetWindowRect(&rect);
    ScreenToClient(&rect);
    // Leaves out the one-pixel border that OnEraseBkgnd draws.
    rect.DeflateRect(1, 1);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap bitmap;
    // Made compatible with the target and not with the memory context, whose initial bitmap is
    // monochrome and would lose the colours.
    bitmap.CreateCompatibleBitmap(dc, rect.Width(), rect.Height());
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.BitBlt(0, 0, rect.Width(), rect.Height(), dc, rect.left, rect.top, SRCCOPY);
    memory.FillSolidRect(0, 0, rect.Width(), rect.Height(), RGB(0, 0, 0));
    fx->DrawEngineSpectrum(memory.GetSafeHdc(), RECT{0, 0, rect.Width(), rect.Height()});
    dc->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap must be deselected before it is destroyed, because GDI does not delete one that
    // is still selected.
    memory.SelectObject(old);
}

void CDlgDenoisAdv::OnPaint()
{
    CPaintDC dc(this);
    DrawNoisePrintView(&dc);
}

BOOL CDlgDenoisAdv::OnEraseBkgnd(CDC* dc)
{
    const BOOL result = CZQPako_BeautyDialog::OnEraseBkgnd(dc);
    if (CWnd* view = GetDlgItem(IDC_DNA_PRINT_VIEW)) {
        CRect rect;
        view->GetWindowRect(&rect);
        ScreenToClient(&rect);
        dc->Draw3dRect(&rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    return result;
}

HBRUSH CDlgDenoisAdv::OnCtlColor(CDC* dc, CWnd* window, UINT type)
{
    switch (window ? window->GetDlgCtrlID() : 0) {
    case IDC_DNA_HINTS_TEXT:
    // The text background gets the same colour as the returned brush, so no differently coloured
    // strip appears behind the letters.
    case IDC_DNA_HINTS_FRAME: dc->SetBkColor(RGB(255, 255, 255)); return m_whiteBrush;
    case IDC_DNA_HIDE_HINTS: dc->SetBkMode(TRANSPARENT); return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case IDC_DNA_PHASE1_LABEL:
    case IDC_DNA_PHASE2_LABEL:
        dc->SetBkColor(RGB(0x7C, 0x7C, 0x7C));
        dc->SetTextColor(RGB(255, 255, 255));
        return m_captionBrush;
    default: return CZQPako_BeautyDialog::OnCtlColor(dc, window, type);
    }
}

void CDlgDenoisAdv::OnOK()
{
    // Listening to the removed noise alone is a help while adjusting and must not stay on after
    // the dialog; Cancel does the same.
    SetParameter(kRemovedOnly, 0.0f);
    const int defaultIndex = DefaultIndex();
    // The additions are written only when the selected sample is the default one. The test for 0
    // or more keeps -1 for no default from matching -1 for no selection.
    if (defaultIndex >= 0 && defaultIndex == m_NoiseSampleCombo.GetSelectedEntry())
        WriteNoiseSampleAdditions(m_pEffect);
    EndDialog(IDOK);
}

void CDlgDenoisAdv::OnCancel()
{
    SetParameter(kRemovedOnly, 0.0f);
    EndDialog(IDCANCEL);
}
