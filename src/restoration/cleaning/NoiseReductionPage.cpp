/*
 * Runs the noise reduction page with its declipper, denoiser and dehisser, each an effect with a
 * fader, an edit and an on/off box. SetEffects supplies the effects, fills the controls and starts
 * the clip indicator; from then on the handlers write a change to the effect and show what the
 * effect holds. m_bReady keeps the filling from switching effects on, and m_nScrollCount does the
 * same for early fader messages. OnAdvanced can replace effects in the chain, so it fetches the
 * denoiser and dehisser pointers again. OnDestroy ends the timer and the metering.
 */
#include "restoration/cleaning/NoiseReductionPage.h"

#include "restoration/DenoiserPanel.h"
#include "restoration/NoiseSampleAdditions.h"
#include "restoration/cleaning/DenoiserAdvancedDialog.h"
#include "restoration/cleaning/DenoiserPresets.h"
#include "restoration/cleaning/FaderScale.h"

#include "audiofx/AudioEffChain.h"
#include "audiofx/AudioEffect.h"
#include "audiofx/VirtualAudioEffect.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/StringTable.h"
#include "ResourceIds.h"

#include <cmath>

namespace {

// Ids shared by the denoiser and the dehisser, whose reduction is handled by the same code below.
constexpr int32_t kLevelParameter = 0, kReductionParameter = 1;
constexpr UINT_PTR kClipTimer = 1;
constexpr UINT kClipTimerMs = 50;
// Declipper commands: the clipping level analysis, clip metering on and off.
constexpr int32_t kAnalyseClipLevel = 1, kMeteringOn = 2, kMeteringOff = 3;
// Denoiser commands: clear its internal flag; its current noise sample's index.
constexpr int32_t kClearDenoiserFlag = 5, kDenoiserSampleIndex = 19;
// The effects' lock around backups.
constexpr int kBackupLock = 132;
// The clip indicator falls by this much per tick.
constexpr float kClipFall = 15.0f;

// The command goes to the concrete class, denoiser or declipper. A null pointer or another kind of
// effect fails both casts and gives -10, which callers can test as a negative result.
int SpecialCommand(CAudioEffect* effect, int32_t code, void* data = nullptr)
{
    if (auto* denoiser = dynamic_cast<CVirtualDenoiser*>(effect))
        return denoiser->SpecialCommand(code, data);
    if (auto* declipper = dynamic_cast<CAEDeclipper*>(effect))
        return declipper->SpecialCommand(code, data);
    return -10;
}

int CurrentNoiseSample(CAudioEffect* denoiser)
{
    // The index starts at -1, so a command that leaves it untouched reads as no current sample.
    int32_t index = -1;
    SpecialCommand(denoiser, kDenoiserSampleIndex, &index);
    return index;
}

// The effect must not be null; callers check it first.
float Parameter(CAudioEffect* effect, int32_t id) { return effect->GetParameterValueById(id); }

} // namespace

BEGIN_MESSAGE_MAP(CACDenoiserDehisser, CAudioCleaningPage)
    ON_BN_CLICKED(IDC_ACN_DECLIPPER_ON, OnDeclipperBox)
    ON_BN_CLICKED(IDC_ACN_DENOISER_ON, OnDenoiserBox)
    ON_BN_CLICKED(IDC_ACN_DEHISSER_ON, OnDehisserBox)
    ON_BN_CLICKED(IDC_ACN_DENOISER_RESET, OnResetDenoiser)
    ON_BN_CLICKED(IDC_ACN_DEHISSER_RESET, OnResetDehisser)
    ON_BN_CLICKED(IDC_ACN_DECLIPPER_RESET, OnResetDeclipper)
    ON_BN_CLICKED(IDC_ACN_DENOISER_ADVANCED, OnAdvanced)
    ON_BN_CLICKED(IDC_ACN_GET_CLIP_LEVEL, OnGetClipLevel)
    ON_CONTROL(CBN_SELCHANGE, IDC_ACN_NOISE_TYPE, OnNoiseTypeSelected)
    ON_CONTROL(CBN_SELCHANGE, IDC_ACN_NOISE_LEVEL, OnNoiseLevelSelected)
    ON_CONTROL(EN_KILLFOCUS, IDC_ACN_DENOISER_EDIT, OnDenoiserEdited)
    ON_CONTROL(EN_KILLFOCUS, IDC_ACN_DEHISSER_EDIT, OnDehisserEdited)
    ON_CONTROL(EN_KILLFOCUS, IDC_ACN_DECLIPPER_EDIT, OnDeclipperEdited)
    ON_MESSAGE(WM_HSCROLL, OnHScroll)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CACDenoiserDehisser::CACDenoiserDehisser(CWnd* owner) : CAudioCleaningPage(IDD_AC_NOISE_REDUCTION, owner) {}

BOOL CACDenoiserDehisser::OnInitDialog()
{
    m_nScrollCount = 0;
    CAudioCleaningPage::OnInitDialog();
    const bool skinned = SetUpSkin("CACDenoiserDehisser.ini",
                                   {{"IDC_CHK_ON_DECLIPPER", IDC_ACN_DECLIPPER_ON, nullptr},
                                    {"IDC_FADE_DECLIPPER", IDC_ACN_DECLIPPER_FADER, &m_FaderDeclipper},
                                    {"IDC_ED_DECLIPPER", IDC_ACN_DECLIPPER_EDIT, &m_EditDeclipper},
                                    {"IDC_B_DECLIPPER_GET_CLIP_LEVEL", IDC_ACN_GET_CLIP_LEVEL, nullptr},
                                    {"IDC_B_RESET_DECLIPPER", IDC_ACN_DECLIPPER_RESET, nullptr},
                                    {"IDC_LED_DECLIPPER", IDC_ACN_CLIP_LED, &m_ClipLed},
                                    {"IDC_HSEPERATOR2", IDC_AC_SEPARATOR2, nullptr},
                                    {"IDC_CHK_ON_DENOISER", IDC_ACN_DENOISER_ON, nullptr},
                                    {"IDC_FADE_DENOIS_NR", IDC_ACN_DENOISER_FADER, &m_FaderDenoiser},
                                    {"IDC_ED_DENOISER", IDC_ACN_DENOISER_EDIT, &m_EditDenoiser},
                                    {"IDC_STATIC_NOISE_TEXT", IDC_ACN_NOISE_TEXT, nullptr},
                                    {"IDC_CB_PRESET_DENOISER", IDC_ACN_NOISE_TYPE, &m_NoiseTypeCombo},
                                    {"IDC_B_DENOISER_ADV", IDC_ACN_DENOISER_ADVANCED, nullptr},
                                    {"IDC_B_RESET_DENOISER", IDC_ACN_DENOISER_RESET, nullptr},
                                    {"IDC_HSEPERATOR1", IDC_AC_SEPARATOR1, nullptr},
                                    {"IDC_CHK_ON_DEHISSER", IDC_ACN_DEHISSER_ON, nullptr},
                                    {"IDC_FADE_DEHISS_NR", IDC_ACN_DEHISSER_FADER, &m_FaderDehisser},
                                    {"IDC_ED_DEHISSER", IDC_ACN_DEHISSER_EDIT, &m_EditDehisser},
                                    {"IDC_STATIC_DEHISSER_TEXT", IDC_ACN_DEHISSER_TEXT, nullptr},
                                    {"IDC_CB_PRESET_DEHISSER", IDC_ACN_NOISE_LEVEL, &m_NoiseLevelCombo},
                                    {"IDC_B_RESET_DEHISSER", IDC_ACN_DEHISSER_RESET, nullptr}});
    if (!skinned)
        return FALSE;
    AttachBoxes({{&m_BoxDeclipper, IDC_ACN_DECLIPPER_ON},
                 {&m_BoxDenoiser, IDC_ACN_DENOISER_ON},
                 {&m_BoxDehisser, IDC_ACN_DEHISSER_ON}});
    // These ranges are provisional: UpdateFaderRanges replaces them with the parameters' own once
    // the effects are known.
    m_FaderDenoiser.SetRange(0, 100, 0);
    m_FaderDenoiser.SetPos(0, FALSE, FALSE);
    m_FaderDehisser.SetRange(0, 100, 50);
    m_FaderDehisser.SetPos(0, FALSE, FALSE);
    m_FaderDeclipper.SetRange(0, 150, 149);
    m_FaderDeclipper.SetPos(149, FALSE, FALSE);
    m_ClipLed.SetRangeSpan(100.0f);
    m_ClipLed.SetLevel(0.0f, TRUE, 0, TRUE);
    return TRUE;
}

void CACDenoiserDehisser::SetEffects(CAudioEffect* denoiser, CAudioEffect* dehisser, CAudioEffect* declipper)
{
    m_pDenoiser = denoiser;
    m_pDehisser = dehisser;
    m_pDeclipper = declipper;
    // While this is false, the two selection handlers called below apply a preset without going on
    // to switch the effect on.
    m_bReady = false;
    m_nScrollCount = 0;
    // The ranges come first, so the positions set later in this method are measured on the right
    // scale.
    UpdateFaderRanges();
    SetBox(m_BoxDenoiser, m_pDenoiser && m_pDenoiser->IsOn());
    SetBox(m_BoxDehisser, m_pDehisser && m_pDehisser->IsOn());
    // The noise types are the denoiser's noise prints: shown here, its list
    // is read again from the print folder, with the prints that ship.
    if (CDSP1* panel = DenoiserPanelOf(m_pDenoiser))
        panel->RefreshPanel();
    // This step is for a filled list in which nothing is selected: the first noise type is then
    // chosen and loaded. A selection made by the fill itself is shown without loading it again.
    if (FillDspPresetCombo(&m_NoiseTypeCombo, m_pDenoiser) > 0 && m_pDenoiser &&
        m_NoiseTypeCombo.GetSelectedEntry() < 0) {
        m_NoiseTypeCombo.SetCurSel(m_NoiseTypeCombo.GetItemOfEntry(0));
        OnNoiseTypeSelected();
    }
    FillDspPresetCombo(&m_NoiseLevelCombo, m_pDehisser);
    if (m_pDehisser) {
        // Showing the noise level must not change the reduction.
        const float reduction = Parameter(m_pDehisser, kReductionParameter);
        OnNoiseLevelSelected();
        m_pDehisser->SetParameterValueById(kReductionParameter, reduction);
        ShowReduction(m_pDehisser, m_FaderDehisser, m_EditDehisser);
        // Done last, because the fill matched by the preset's name, while this search compares the
        // values and leaves the reduction out.
        UpdateNoiseLevelCombo();
    }
    SetBox(m_BoxDeclipper, m_pDeclipper && m_pDeclipper->IsOn());
    if (m_pDeclipper) {
        // The clipping level is read before the limiter is turned on and written back afterwards,
        // so it survives whatever that change does to it.
        const float level = Parameter(m_pDeclipper, DECLIP_CLIPPING_LEVEL);
        // The limiter is a switch kept as a float: up to 0.5 counts as off and is raised to 1.
        if (Parameter(m_pDeclipper, DECLIP_LIMITER) <= 0.5f)
            m_pDeclipper->SetParameterValueById(DECLIP_LIMITER, 1.0f);
        m_pDeclipper->SetParameterValueById(DECLIP_CLIPPING_LEVEL, level);
        ShowDeclipper();
        SpecialCommand(m_pDeclipper, kMeteringOn);
        // Setting a timer with an id already in use on the window replaces it, so calling
        // SetEffects again does not add a second one.
        SetTimer(kClipTimer, kClipTimerMs, nullptr);
    }
    m_bReady = true;
}

void CACDenoiserDehisser::UpdateFaderRanges()
{
    if (m_pDeclipper) {
        // The declipper uses the common 0..240 scale, while the two reductions below have faders
        // that count in the parameter's own units.
        m_FaderDeclipper.SetRange(0, kFaderSteps, GetFaderDefault(m_pDeclipper, DECLIP_CLIPPING_LEVEL));
        ShowDeclipper();
    }
    for (auto [effect, fader, edit] : {std::tuple{m_pDenoiser, &m_FaderDenoiser, &m_EditDenoiser},
                                       std::tuple{m_pDehisser, &m_FaderDehisser, &m_EditDehisser}}) {
        float minimum = 0, maximum = 100, defaultValue = 0;
        // An effect that is missing or lacks the parameter is passed over, and its fader keeps the
        // range it had.
        if (!effect || !effect->GetParameterRangeById(kReductionParameter, &minimum, &maximum, &defaultValue))
            continue;
        fader->SetRange(static_cast<long>(minimum), static_cast<long>(maximum), static_cast<long>(defaultValue));
        ShowReduction(effect, *fader, *edit);
    }
}

void CACDenoiserDehisser::ShowReduction(CAudioEffect* effect, CZQ_Fader& fader, CZQ_Edit& edit)
{
    // The fader takes whole units and the edit the full value: a reduction of 37.8 puts the fader
    // at 37 while the edit is given 37.8.
    fader.SetPos(static_cast<long>(Parameter(effect, kReductionParameter)), FALSE, FALSE);
    ShowValue(edit, Parameter(effect, kReductionParameter));
}

void CACDenoiserDehisser::ShowDeclipper()
{
    // The fader goes first, because finding its position may pull the level into range; the edit
    // then reads the corrected level. The declipper must be set.
    m_FaderDeclipper.SetPos(GetFaderFromParameter(m_pDeclipper, DECLIP_CLIPPING_LEVEL), FALSE, FALSE);
    ShowValue(m_EditDeclipper, Parameter(m_pDeclipper, DECLIP_CLIPPING_LEVEL));
}

void CACDenoiserDehisser::OnNoiseTypeSelected()
{
    const int entry = m_NoiseTypeCombo.GetSelectedEntry();
    if (!m_pDenoiser || entry < 0)
        return;
    // The entry is the preset index here, with no offset, since the denoiser's list is offered
    // from its first preset on.
    SelectDspPreset(m_pDenoiser, entry);
    ShowReduction(m_pDenoiser, m_FaderDenoiser, m_EditDenoiser);
    // A choice made by the user switches the denoiser on; one made while SetEffects fills the page
    // does not. The box then shows the state the effect reports.
    if (m_bReady) {
        m_pDenoiser->SwitchOn(true);
        SetBox(m_BoxDenoiser, m_pDenoiser->IsOn());
    }
}

void CACDenoiserDehisser::OnNoiseLevelSelected()
{
    const int entry = m_NoiseLevelCombo.GetSelectedEntry();
    if (!m_pDehisser || entry < 0)
        return;
    // The list skips the dehisser's first preset; the reduction survives a
    // change of noise level.
    const float reduction = Parameter(m_pDehisser, kReductionParameter);
    SelectDspPreset(m_pDehisser, entry + 1);
    m_pDehisser->SetParameterValueById(kReductionParameter, reduction);
    ShowReduction(m_pDehisser, m_FaderDehisser, m_EditDehisser);
    if (m_bReady) {
        m_pDehisser->SwitchOn(true);
        SetBox(m_BoxDehisser, m_pDehisser->IsOn());
    }
}

void CACDenoiserDehisser::UpdateNoiseLevelCombo()
{
    // The reduction is left out of the comparison, so a noise level is still recognised after the
    // user has changed the reduction.
    const int preset = GetCurrentPresetIndex(m_pDehisser, {kReductionParameter});
    // Preset 0 is not in the list and shows as no preset. The others sit one entry lower: preset 3
    // is entry 2, and the last preset equals the number of entries.
    if (preset >= 1 && preset <= m_NoiseLevelCombo.GetEntryCount())
        m_NoiseLevelCombo.SetCurSel(m_NoiseLevelCombo.GetItemOfEntry(preset - 1));
    else
        ShowNoPreset(m_NoiseLevelCombo);
}

LRESULT CACDenoiserDehisser::OnHScroll(WPARAM, LPARAM lParam)
{
    // Each scroll message counts, whichever fader sent it; SetEffects starts the count again.
    ++m_nScrollCount;
    const auto bar = reinterpret_cast<HWND>(lParam);
    CAudioEffect* moved = nullptr;
    CButton* box = nullptr;
    if (bar == m_FaderDenoiser.GetSafeHwnd() && m_pDenoiser) {
        m_pDenoiser->SetParameterValueById(kReductionParameter, static_cast<float>(m_FaderDenoiser.GetPos()));
        // The edit shows the value read back from the effect, not the fader's position, so it
        // follows what the effect has stored.
        ShowValue(m_EditDenoiser, Parameter(m_pDenoiser, kReductionParameter));
        moved = m_pDenoiser, box = &m_BoxDenoiser;
    } else if (bar == m_FaderDehisser.GetSafeHwnd() && m_pDehisser) {
        m_pDehisser->SetParameterValueById(kReductionParameter, static_cast<float>(m_FaderDehisser.GetPos()));
        ShowValue(m_EditDehisser, Parameter(m_pDehisser, kReductionParameter));
        moved = m_pDehisser, box = &m_BoxDehisser;
    } else if (bar == m_FaderDeclipper.GetSafeHwnd() && m_pDeclipper) {
        SetParameterFromFader(m_pDeclipper, DECLIP_CLIPPING_LEVEL, m_FaderDeclipper.GetPos());
        ShowValue(m_EditDeclipper, Parameter(m_pDeclipper, DECLIP_CLIPPING_LEVEL));
        moved = m_pDeclipper, box = &m_BoxDeclipper;
    }
    // Faders report their first positions right after a refresh: those do
    // not count as the user's change.
    if (moved && m_nScrollCount > 3)
        SwitchOnAfterChange(moved, *box);
    return Default();
}

void CACDenoiserDehisser::OnDenoiserEdited()
{
    if (!m_pDenoiser)
        return;
    if (ApplyTypedValue(m_pDenoiser, kReductionParameter, m_EditDenoiser)) {
        const int sample = CurrentNoiseSample(m_pDenoiser);
        // The additions are written only if the denoiser's current sample is the one the combo
        // shows; with no sample the index is -1 and nothing is written.
        if (sample >= 0 && sample == m_NoiseTypeCombo.GetSelectedEntry())
            WriteNoiseSampleAdditions(m_pDenoiser);
    }
    // Runs whether or not the typed value was taken, so the edit ends up showing the effect's
    // actual reduction.
    ShowReduction(m_pDenoiser, m_FaderDenoiser, m_EditDenoiser);
}

void CACDenoiserDehisser::OnDehisserEdited()
{
    if (!m_pDehisser)
        return;
    ApplyTypedValue(m_pDehisser, kReductionParameter, m_EditDehisser);
    ShowReduction(m_pDehisser, m_FaderDehisser, m_EditDehisser);
}

void CACDenoiserDehisser::OnDeclipperEdited()
{
    if (!m_pDeclipper)
        return;
    ApplyTypedValue(m_pDeclipper, DECLIP_CLIPPING_LEVEL, m_EditDeclipper);
    ShowDeclipper();
}

void CACDenoiserDehisser::OnResetDenoiser()
{
    if (!m_pDenoiser)
        return;
    float defaultValue = 0;
    if (m_pDenoiser->GetParameterRangeById(kReductionParameter, nullptr, nullptr, &defaultValue))
        m_pDenoiser->SetParameterValueById(kReductionParameter, defaultValue);
    const int sample = CurrentNoiseSample(m_pDenoiser);
    // Without a current sample the selection is cleared; otherwise the combo returns to the sample
    // the denoiser is using.
    m_NoiseTypeCombo.SetCurSel(sample < 0 ? -1 : m_NoiseTypeCombo.GetItemOfEntry(sample));
    // Loads the selected noise type again, and with m_bReady set it also switches the denoiser on.
    // That is why SwitchOn(false) has to come after it.
    OnNoiseTypeSelected();
    // Needed for the case without a sample, in which the call above returns before showing the
    // default reduction.
    ShowReduction(m_pDenoiser, m_FaderDenoiser, m_EditDenoiser);
    m_pDenoiser->SwitchOn(false);
    SetBox(m_BoxDenoiser, false);
}

void CACDenoiserDehisser::OnResetDehisser()
{
    if (!m_pDehisser)
        return;
    ResetEffect(m_pDehisser, 1, m_BoxDehisser);
    ShowReduction(m_pDehisser, m_FaderDehisser, m_EditDehisser);
    // The combo follows the values the reset has left, so this has to come after it.
    UpdateNoiseLevelCombo();
}

void CACDenoiserDehisser::OnResetDeclipper()
{
    if (!m_pDeclipper)
        return;
    ResetEffect(m_pDeclipper, 0, m_BoxDeclipper);
    ShowDeclipper();
}

void CACDenoiserDehisser::OnGetClipLevel()
{
    if (!m_pDeclipper)
        return;
    // Any negative result counts as failure, including the -10 for an effect that takes no
    // commands. The level and the on state are then left as they were.
    if (SpecialCommand(m_pDeclipper, kAnalyseClipLevel) < 0) {
        const std::string text = StringTableText(361);
        ShowMessage(text.empty() ? "Error while clipping level analysis!" : text.c_str());
        return;
    }
    if (m_bReady) {
        m_pDeclipper->SwitchOn(true);
        SetBox(m_BoxDeclipper, m_pDeclipper->IsOn());
    }
    const float level = Parameter(m_pDeclipper, DECLIP_LEVEL_FOUND);
    // A found level of 0.1 is not taken over, and one equal to the present setting needs no write.
    // Both are compared within a small margin because they are floats. The declipper has been
    // switched on before this check, so it stays on in either case.
    if (std::fabs(level - 0.1f) < 1e-6f || std::fabs(level - Parameter(m_pDeclipper, DECLIP_CLIPPING_LEVEL)) < 1e-6f)
        return;
    m_pDeclipper->SetParameterValueById(DECLIP_CLIPPING_LEVEL, level);
    ShowDeclipper();
}

void CACDenoiserDehisser::OnClipTimer()
{
    if (!m_pDeclipper)
        return;
    // With the declipper off the indicator goes dark, and the stored clip value is left alone.
    if (!m_pDeclipper->IsOn()) {
        m_ClipLed.SetLevel(0.0f, TRUE, 0, TRUE);
        return;
    }
    float minimum = -100.0f;
    // The minimum is set again on failure, in case the call has changed it before giving up.
    if (!m_pDeclipper->GetParameterRangeById(DECLIP_CLIPPING, &minimum, nullptr, nullptr))
        minimum = -100.0f;
    float clip = Parameter(m_pDeclipper, DECLIP_CLIPPING);
    // Lit while the stored value lies above its minimum; the indicator knows just full and dark.
    const bool lit = clip > minimum;
    m_ClipLed.SetLevel(lit ? 100.0f : 0.0f, TRUE, 0, TRUE);
    if (lit)
        clip -= kClipFall;
    // The lowered value is written back, so the light fades out over several ticks. From 0 with a
    // minimum of -100 it takes seven ticks: six lead to -90, and the seventh would give -105 and
    // is held at -100. At 50 ms per tick that is about 350 ms.
    m_pDeclipper->SetParameterValueById(DECLIP_CLIPPING, std::max(clip, minimum));
}

void CACDenoiserDehisser::OnTimer(UINT_PTR id)
{
    if (id == kClipTimer)
        OnClipTimer();
}

void CACDenoiserDehisser::OnDestroy()
{
    // Undoes the two steps SetEffects took for the declipper; the timer stops first, so no tick
    // follows the end of metering.
    KillTimer(kClipTimer);
    if (m_pDeclipper)
        SpecialCommand(m_pDeclipper, kMeteringOff);
    CAudioCleaningPage::OnDestroy();
}

// Lets the user edit the denoiser in a dialog, with a backup of the compound effect around it to
// take the changes back. Cancel restores the backup, any other result drops it. Without an owner,
// a chain or the compound effect the dialog is left out, and just the pointers and the noise type
// list are refreshed.
void CACDenoiserDehisser::OnAdvanced()
{
    TracePrintf("DENOISER ADVANCED BEGIN -->\n");
    CAudioCleaningOwner* owner = Owner();
    CAudioEffect* chain = owner ? owner->WorkChain() : nullptr;
    CAudioEffect* compound = chain ? chain->FindFirstEff(353, AFX_FIND_NO_CREATE) : nullptr;
    if (compound) {
        PlayListEntry* object = owner->CurrentObject();
        TracePrintf("BACKUP BEGIN -->\n");
        // The chain is locked for the exchange alone and released before the dialog opens, so the
        // lock is not held while the user works.
        chain->Lock(kBackupLock);
        CAudioEffect* copy = compound->BackupInChain(chain, false);
        chain->Unlock(kBackupLock);
        TracePrintf("<-- BACKUP END\n");
        if (copy) {
            // Starting from cancel sends the cases without a dialog, no denoiser or one that
            // cannot be switched on, to the restore branch below.
            INT_PTR result = IDCANCEL;
            bool wasOn = false;
            CAudioEffect* denoiser = copy->FindFirstEff(350, AFX_FIND_NO_CREATE);
            if (denoiser) {
                SpecialCommand(denoiser, kClearDenoiserFlag);
                CDlgDenoisAdv dialog(denoiser, object, m_pOwner);
                // The state is noted before the denoiser is switched on for the dialog, because
                // the final state depends on it.
                wasOn = denoiser->IsOn();
                if (denoiser->SwitchOn(true)) {
                    SetBox(m_BoxDenoiser, denoiser->IsOn());
                    // The bypass is lifted while the dialog is open and set again afterwards only
                    // if this call returned true.
                    const bool bypassed = owner->SetBypassAll(false);
                    result = dialog.DoModal();
                    if (bypassed)
                        owner->SetBypassAll(true);
                }
            }
            if (denoiser && result != IDCANCEL) {
                copy->DropBackup();
            } else {
                TracePrintf("RESTORE BEGIN -->\n");
                chain->Lock(kBackupLock);
                copy->RestoreAudioEffectBackup(nullptr);
                chain->Unlock(kBackupLock);
                TracePrintf("<-- RESTORE END\n");
            }
            // The denoiser is looked up anew, since the restore may have put another object in the
            // chain than the one the dialog worked on.
            if (CAudioEffect* now = chain->FindFirstEff(350, AFX_FIND_NO_CREATE)) {
                // It ends up on if it was on before or the user confirmed with OK: off before and
                // cancelled gives off, off before and OK gives on.
                now->SwitchOn(wasOn || result == IDOK);
                SetBox(m_BoxDenoiser, now->IsOn());
                ShowReduction(now, m_FaderDenoiser, m_EditDenoiser);
            }
        }
    }
    TracePrintf("<-- DENOISER ADVANCED END\n");
    // The page's pointers are renewed even if no dialog was shown; the ones held from before may
    // no longer belong to the chain.
    if (chain) {
        m_pDenoiser = chain->FindFirstEff(350, AFX_FIND_NO_CREATE);
        m_pDehisser = chain->FindFirstEff(201, AFX_FIND_NO_CREATE);
    }
    // The list is built again from the current denoiser. The fill selects an entry without loading
    // a preset, so the values from the dialog stay.
    FillDspPresetCombo(&m_NoiseTypeCombo, m_pDenoiser);
}
