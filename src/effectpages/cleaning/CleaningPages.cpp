/*
 * Turns input on the pages of the video cleaning dialog into calls on that dialog, which changes
 * the effects of the current object. Edit fields and preset lists are routed through the tables
 * m_edits and m_lists, button clicks go to the page's own OnButton, and faders report straight to
 * the dialog as their listener. The constructors fill the tables, and OnInitDialog then binds the
 * control names, loads the layout and connects the faders. A page finds its dialog through its
 * window parents on every use and ignores the input when there is none. The automatic corrections
 * borrow a frame from the dialog, compute percentages from it and hand the frame back.
 */
#include "effectpages/cleaning/CleaningPages.h"

#include "effectpages/cleaning/CleaningDialog.h"
#include "effectpages/cleaning/CleaningIds.h"
#include "effectpages/ColorPage.h"

#include "model/EffectValues.h"
#include "pictures/ColorCorrection.h"
#include "video/SourcePreparation.h"
#include "video/VideoOutput.h"
#include "ResourceIds.h"

#include <cmath>
#include <mutex>

using namespace cleaning;

namespace {

constexpr const char* kCaptionFont = "zqgui4_0_caption";
// The level below which the colour tone stays off (about 0.78 % of the
// wheel's radius).
constexpr double kToneLevelThreshold = 256;
// The gamma kind the automatic contrast chooses.
constexpr int32_t kAutoContrastGamma = 2;

// A correction of -32768..32767 as a percent.
int CorrectionPercent(int32_t correction) { return static_cast<int>((correction + 32768) * 100 / 65536); }

// The brightness and contrast already applied to an object, for the
// colour analysis.
ColorToneRecord ToneOf(const PlayListEntry* o)
{
    // The switches and values are filled in only for active effects; for an inactive one the
    // record keeps its own defaults. The object is read without a null check, so callers must test
    // it first.
    ColorToneRecord tone;
    tone.brightnessActive = SFXIsActive(o, RFX_BRIGHTNESS);
    if (tone.brightnessActive) {
        const int32_t gamma = o->ple_FXValues[FX_GAMMA_TYPE];
        // The mask 0x8F leaves out the band bits 0x70, so the base mode does not depend on a band.
        // A gamma type of 0x21 first gives mode 1 here; the loop below then finds band 0x20 and
        // replaces it with mode 6, centre 128 and width 32.
        tone.brightnessMode = (gamma & 0x8F) == 1 ? 1 : 2;
        // A selective gamma brightens a band of levels only.
        struct Band {
            int32_t kind, centre, width;
        };
        // The three kinds are compared with the same masked bits, so at most one band matches and
        // the order of the list does not matter. Without a match the mode chosen above stays.
        for (const Band& band : {Band{0x10, 223, 48}, Band{0x20, 128, 32}, Band{0x30, 32, 48}})
            if ((gamma & 0x70) == band.kind) {
                tone.brightnessMode = 6;
                tone.centre = band.centre;
                tone.width = band.width;
            }
        tone.brightness = o->ple_FXValues[RFX_BRIGHTNESS];
    }
    tone.contrastActive = SFXIsActive(o, RFX_CONTRAST);
    if (tone.contrastActive) {
        tone.contrastMode = 5;
        tone.contrast = o->ple_FXValues[RFX_CONTRAST];
    }
    return tone;
}

} // namespace

// Climbs two levels: the page's parent is the tab control, and the parent of that is the dialog.
// The result is null before the page has a window or when the second parent is of another class,
// so callers test it each time.
CVideoCleaningDlg* GetCleaningDialog(CWnd* page)
{
    CWnd* tabs = page && page->GetSafeHwnd() ? page->GetParent() : nullptr;
    return tabs ? dynamic_cast<CVideoCleaningDlg*>(tabs->GetParent()) : nullptr;
}

// ---- the page base ----

CCleaningPage::CCleaningPage(UINT templateId, const char* layoutFile)
    : CZQPako_BeautyDialog(templateId, nullptr), m_templateId(templateId), m_layoutFile(layoutFile)
{
}

// Names come before the layout, because loading the layout has to tie its named controls to the
// ids and member windows given here. FALSE reports a layout or caption font that failed to load,
// and CVCColors stops its own setup on it.
BOOL CCleaningPage::OnInitDialog()
{
    if (InitialisesSkinFirst())
        CZQPako_BeautyDialog::OnInitDialog();
    for (const NamedControl& n : NamedControls())
        RegisterControlName(n.name, n.id, n.window, nullptr);
    if (!LoadDialogLayout(GetLayoutFileName(), false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", kCaptionFont, false, true))
        return FALSE;
    // The dialog is added as listener only after range and start position are set, so this setup
    // does not reach it as a movement by the user. The cast picks the fader interface among the
    // several listener bases of the dialog.
    if (CVideoCleaningDlg* dialog = GetCleaningDialog(this))
        for (const NamedControl& n : NamedControls())
            if (CZQ_Fader* fader = Fader(n.id)) {
                fader->SetRange(0, 100, kNeutralPercent);
                fader->SetPos(0, FALSE, FALSE);
                fader->CZQ_FaderListenerAccu::AddListener(static_cast<CZQ_FaderListener*>(dialog));
            }
    return TRUE;
}

// The type check matters because ids are unique only within a page: 1191 is the threshold fader on
// the sharpness page but a button on the colours page, where this returns null. Zero, a page
// without a window and a fader without a window give null too.
CZQ_Fader* CCleaningPage::Fader(int id)
{
    if (!id || !GetSafeHwnd())
        return nullptr;
    auto* fader = dynamic_cast<CZQ_Fader*>(GetDlgItem(id));
    return fader && fader->GetSafeHwnd() ? fader : nullptr;
}

// CheckDlgButton sends no BN_CLICKED, so OnButton does not run and no effect changes. Code that
// also wants the effect switched has to call OnButton or the dialog itself, as the reset methods
// do.
void CCleaningPage::SetChecked(int id, bool checked)
{
    if (HasControl(id))
        CheckDlgButton(id, checked ? BST_CHECKED : BST_UNCHECKED);
}

// A missing control answers 0, which is also a valid reply to many messages, for instance the
// first entry for CB_GETCURSEL. The caller cannot tell the two apart from the result.
LRESULT CCleaningPage::SendToItem(int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* item = HasControl(id) ? GetDlgItem(id) : nullptr;
    return item ? ::SendMessage(item->GetSafeHwnd(), message, wParam, lParam) : 0;
}

// Stores into the same variable that OnCommand passes to OnValueEdit by reference, so the next
// edit notification starts from this value. An id without a row in m_edits changes nothing.
void CCleaningPage::SetLastValue(int editId, int value)
{
    for (EditRow& row : m_edits)
        if (row.edit == editId)
            row.last = value;
}

// Input listed in the tables counts as handled even when no dialog is found, so it does not go on
// to the base class. Clicks that OnButton declines and all other notifications do.
BOOL CCleaningPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    CVideoCleaningDlg* dialog = GetCleaningDialog(this);
    if (code == EN_UPDATE) {
        // EN_UPDATE also arrives when the program sets the text of the field. The dialog's
        // IsShowingValues exists to tell that from typing; without the distinction, showing a
        // value would write it back into the object.
        for (EditRow& row : m_edits)
            if (row.edit == id) {
                if (dialog)
                    dialog->OnValueEdit(this, id, row.effect, row.last);
                return TRUE;
            }
    } else if (code == CBN_SELCHANGE) {
        for (const ListRow& row : m_lists)
            if (row.list == id) {
                if (dialog)
                    dialog->ApplyPreset(this, row.list, row.first, row.second, row.third);
                return TRUE;
            }
    } else if (code == BN_CLICKED && OnButton(id)) {
        return TRUE;
    }
    return CZQPako_BeautyDialog::OnCommand(wParam, lParam);
}

// ---- brightness and contrast ----

CVCBrightnessContrast::CVCBrightnessContrast() : CVCBrightnessContrast(IDD_VC_BRIGHTNESS, "CVCBrightnessContrast.ini")
{
}

CVCBrightnessContrast::CVCBrightnessContrast(UINT templateId, const char* layoutFile)
    : CCleaningPage(templateId, layoutFile)
{
    // Each row holds the edit field, the effect it changes and the last value, which starts at
    // neutral. SetLastValue and OnValueEdit go on from there.
    m_edits = {{kBrightnessEdit, RFX_BRIGHTNESS, kNeutralPercent},
               {kGammaEdit, FX_BRIGHT_GAMMA, kNeutralPercent},
               {kContrastEdit, RFX_CONTRAST, kNeutralPercent}};
    // A preset list can set up to three effects, and -1 marks an unused place. The gamma list sets
    // the gamma value and its type together.
    m_lists = {{kBrightnessList, RFX_BRIGHTNESS, -1, -1},
               {kGammaList, FX_BRIGHT_GAMMA, FX_GAMMA_TYPE, -1},
               {kContrastList, RFX_CONTRAST, -1, -1}};
}

// Only controls with a member object name a window; the others are reached by id. OnInitDialog
// walks this list twice, once to register the names and once to find the faders, so a fader
// missing here would never get its range or listener.
std::vector<CCleaningPage::NamedControl> CVCBrightnessContrast::NamedControls()
{
    return {{"IDC_IE_PRESET_BRIGHTNESS", kBrightnessList, nullptr},
            {"IDC_IE_PRESET_BRIGHTGAMMA", kGammaList, nullptr},
            {"IDC_IE_PRESET_CONTRAST", kContrastList, nullptr},
            {"IDC_IE_SLIDER_BRIGHTNESS", kBrightnessFader, &m_brightness},
            {"IDC_IE_SLIDER_BRIGHTGAMMA", kGammaFader, &m_gamma},
            {"IDC_IE_SLIDER_CONTRAST", kContrastFader, &m_contrast},
            {"IDC_ON_BRIGHTNESS", kBrightnessCheck, nullptr},
            {"IDC_ON_BRIGHTGAMMA", kGammaCheck, nullptr},
            {"IDC_ON_CONTRAST", kContrastCheck, nullptr},
            {"IDC_AUTO_CONTRAST", kAutoContrast, nullptr},
            {"IDC_IE_RST_BRIGHTCONTRAST", kResetBrightness, nullptr},
            {"IDC_AUTO_EXPOSURE", kAutoExposure, nullptr},
            {"IDC_AUTO_COLOR", kAutoColor, nullptr},
            {"IDC_IE_ED_BRIGHTNESS", kBrightnessEdit, nullptr},
            {"IDC_IE_ED_BRIGHTGAMMA", kGammaEdit, nullptr},
            {"IDC_IE_ED_CONTRAST", kContrastEdit, nullptr},
            {"IDC_HSEPERATOR1", 4789, nullptr},
            {"IDC_HSEPERATOR2", 4790, nullptr},
            {"IDC_HSEPERATOR3", 4791, nullptr},
            {"IDC_PRESET1_TEXT", 4792, nullptr},
            {"IDC_PRESET2_TEXT", 4794, nullptr},
            {"IDC_PRESET3_TEXT", 4793, nullptr}};
}

bool CVCBrightnessContrast::OnButton(int id)
{
    CVideoCleaningDlg* dialog = GetCleaningDialog(this);
    switch (id) {
    case kBrightnessCheck:
    case kContrastCheck:
        if (dialog)
            dialog->SetCleaningEffectActive(IsChecked(id), id == kBrightnessCheck ? RFX_BRIGHTNESS : RFX_CONTRAST);
        return true;
    // Switching gamma off also switches off its type. Switching it on leaves the type as it is,
    // since only the gamma effect itself is activated here.
    case kGammaCheck:
        if (dialog) {
            dialog->SetCleaningEffectActive(IsChecked(id), FX_BRIGHT_GAMMA);
            if (!IsChecked(id))
                dialog->Effects().SetActive(FX_GAMMA_TYPE, false);
        }
        return true;
    case kAutoContrast: OnAutoContrast(); return true;
    case kResetBrightness: OnReset(); return true;
    case kAutoExposure: OnAutoExposure(); return true;
    case kAutoColor: OnAutoColor(); return true;
    default: return false;
    }
}

void CVCBrightnessContrast::OnAutoContrast()
{
    CVideoCleaningDlg* dialog = GetCleaningDialog(this);
    // The pixels belong to the dialog's analysis frame and are valid only until
    // ReleaseAnalysisFrame. The early return needs no release, because no frame was obtained
    // there.
    const BITMAPINFOHEADER* header = nullptr;
    const uint8_t* bits = nullptr;
    if (!dialog || !dialog->GetAnalysisFrame(&header, &bits))
        return;
    int32_t brightness = 0, contrast = 0;
    CColorCorrection& tables = GetColorCorrection();
    tables.Reset();
    // A DIB that is stored top-down has a negative height, hence the absolute value. If the
    // analysis fails, the object and the controls stay unchanged and only the frame is released.
    if (tables.ComputeAutoBrightnessContrast(brightness, contrast, bits, header->biWidth, std::abs(header->biHeight))) {
        // The type is written before the gamma value it belongs to. CB_SETCURSEL sends no
        // CBN_SELCHANGE, so selecting the first list entry does not run ApplyPreset over the
        // values set here.
        dialog->Effects().SetRawValue(FX_GAMMA_TYPE, kAutoContrastGamma);
        SendToItem(kGammaList, CB_SETCURSEL, 0, 0);
        // The computed brightness goes into gamma, while the plain brightness effect returns to
        // neutral, so the two do not add up. CorrectionPercent maps -32768 to 0, 0 to 50 and 32767
        // to 99, as the division drops the remainder; 100 is never reached.
        dialog->SetEffectFromControl(this, FX_BRIGHT_GAMMA, CorrectionPercent(brightness), CleaningSource::Program);
        dialog->SetEffectFromControl(this, RFX_BRIGHTNESS, kNeutralPercent, CleaningSource::Program);
        dialog->SetEffectFromControl(this, RFX_CONTRAST, CorrectionPercent(contrast), CleaningSource::Program);
    }
    dialog->ReleaseAnalysisFrame();
}

void CVCBrightnessContrast::OnReset()
{
    // The faders move first and the switches go off afterwards, so an effect that the dialog turns
    // on because of a fader movement does not stay on.
    for (CZQ_Fader* fader : {&m_brightness, &m_gamma, &m_contrast})
        if (fader->GetSafeHwnd())
            fader->SetPos(kNeutralPercent, FALSE, TRUE);
    // The box must be cleared before OnButton is called, since OnButton reads the box to decide
    // between on and off. For gamma this also switches off the gamma type.
    for (int check : {kBrightnessCheck, kGammaCheck, kContrastCheck}) {
        SetChecked(check, false);
        OnButton(check);
    }
    if (CVideoCleaningDlg* dialog = GetCleaningDialog(this)) {
        for (int32_t id : {FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR, FX_COLOR_RED_AUTO_EXPOSURE})
            dialog->SetEffectFromControl(this, id, 0, CleaningSource::Program);
        dialog->RefreshPreview();
    }
    SetChecked(kAutoExposure, false);
    SetChecked(kAutoColor, false);
}

void CVCBrightnessContrast::OnAutoExposure()
{
    CVideoCleaningDlg* dialog = GetCleaningDialog(this);
    if (!dialog)
        return;
    // The button keeps its state until it is set here.
    const bool on = !IsChecked(kAutoExposure);
    // Automatic exposure uses the red switch alone, automatic colour uses all three. Pressing this
    // button while automatic colour is on therefore turns 1, 1, 1 for red, green and blue into 1,
    // 0, 0; pressing it again gives 0, 0, 0.
    dialog->SetEffectFromControl(this, FX_COLOR_GREEN_AUTO_COLOR, 0, CleaningSource::Program);
    dialog->SetEffectFromControl(this, FX_COLOR_BLUE_AUTO_COLOR, 0, CleaningSource::Program);
    SetChecked(kAutoColor, false);
    dialog->SetEffectFromControl(this, FX_COLOR_RED_AUTO_EXPOSURE, on ? 1 : 0, CleaningSource::Program);
    SetChecked(kAutoExposure, on);
    dialog->RefreshPreview();
}

void CVCBrightnessContrast::OnAutoColor()
{
    CVideoCleaningDlg* dialog = GetCleaningDialog(this);
    if (!dialog)
        return;
    SetChecked(kAutoExposure, false);
    const bool on = !IsChecked(kAutoColor);
    // The three switches take the same value, so turning automatic colour off also ends automatic
    // exposure, whose box was cleared above. The red switch is shared and cannot stay on for one
    // of them alone.
    for (int32_t id : {FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR, FX_COLOR_RED_AUTO_EXPOSURE})
        dialog->SetEffectFromControl(this, id, on ? 1 : 0, CleaningSource::Program);
    SetChecked(kAutoColor, on);
    dialog->RefreshPreview();
}

// ---- colours ----

CVCColors::CVCColors() : CVCColors(IDD_VC_COLORS, "CVCColors.ini") {}

CVCColors::CVCColors(UINT templateId, const char* layoutFile) : CCleaningPage(templateId, layoutFile)
{
    m_edits = {{kSaturationEdit, RFX_SATURATION, kNeutralPercent},
               {kRedEdit, RFX_RED, kNeutralPercent},
               {kGreenEdit, RFX_GREEN, kNeutralPercent},
               {kBlueEdit, RFX_BLUE, kNeutralPercent}};
    // One colour list drives red, green and blue together, so it fills all three effect places,
    // whereas saturation has a list of its own.
    m_lists = {{kSaturationList, RFX_SATURATION, -1, -1}, {kColorList, RFX_RED, RFX_GREEN, RFX_BLUE}};
}

// The ids of separators and texts are reused between pages: 4793 is a separator here and a preset
// text on the brightness page. They must be unique only within the list of one page.
std::vector<CCleaningPage::NamedControl> CVCColors::NamedControls()
{
    return {{"IDC_IE_PRESET_SATURATION", kSaturationList, nullptr},
            {"IDC_IE_PRESET_RGB", kColorList, nullptr},
            {"IDC_IE_SLIDER_SATURATION", kSaturationFader, &m_saturation},
            {"IDC_IE_SLIDER_RED", kRedFader, &m_red},
            {"IDC_IE_SLIDER_GREEN", kGreenFader, &m_green},
            {"IDC_IE_SLIDER_BLUE", kBlueFader, &m_blue},
            {"IDC_ON_SATURATION", kSaturationCheck, nullptr},
            {"IDC_ON_RED", kRedCheck, nullptr},
            {"IDC_ON_GREEN", kGreenCheck, nullptr},
            {"IDC_ON_BLUE", kBlueCheck, nullptr},
            {"IDC_AUTO_COLORS", kAutoColors, nullptr},
            {"IDC_IE_RST_COLORS", kResetColors, nullptr},
            {"IDC_FARBTON_ACTIVE", kColorToneCheck, nullptr},
            {"IDC_ON_REDEYE_CORRECTION", kRedEyeCheck, nullptr},
            {"IDC_ON_WHITE_BALANCE", kWhiteBalanceCheck, nullptr},
            {"IDC_REDEYE_RECTANCLE", kRedEyeRectangle, nullptr},
            {"IDC_WHITEBALANCE_PIPETTE", kWhiteBalancePipette, nullptr},
            {"IDC_IE_ED_SATURATION", kSaturationEdit, nullptr},
            {"IDC_IE_ED_RED", kRedEdit, nullptr},
            {"IDC_IE_ED_GREEN", kGreenEdit, nullptr},
            {"IDC_IE_ED_BLUE", kBlueEdit, nullptr},
            {"IDC_HSEPERATOR1", 4789, nullptr},
            {"IDC_HSEPERATOR2", 4790, nullptr},
            {"IDC_HSEPERATOR3", 4791, nullptr},
            {"IDC_HSEPERATOR4", 4805, nullptr},
            {"IDC_HSEPERATOR5", 4793, nullptr},
            {"IDC_PRESET_TEXT1", 4795, nullptr},
            {"IDC_PRESET_TEXT2", 4796, nullptr},
            {"IDC_COLORWHEEL", kColorWheel, &m_wheel}};
}

BOOL CVCColors::OnInitDialog()
{
    if (!CCleaningPage::OnInitDialog())
        return FALSE;
    // The wheel has a window only after the base class has loaded the layout, so the listener is
    // added last. A layout without a wheel leaves the rest of the page usable.
    if (m_wheel.GetSafeHwnd())
        m_wheel.CZQ_ColorWheelListenerAccu::AddListener(static_cast<CZQ_ColorWheelListener*>(this));
    return TRUE;
}

bool CVCColors::OnButton(int id)
{
    CVideoCleaningDlg* dialog = GetCleaningDialog(this);
    switch (id) {
    case kSaturationCheck:
    case kRedCheck:
    case kGreenCheck:
    case kBlueCheck: {
        // The effect is found by distance: the check ids 1097, 1098 and 1099 give RFX_RED plus 0,
        // 1 and 2. This holds only while the red, green and blue ids stay consecutive and in this
        // order in both sets.
        const int32_t effect = id == kSaturationCheck ? RFX_SATURATION : RFX_RED + (id - kRedCheck);
        if (dialog)
            dialog->SetCleaningEffectActive(IsChecked(id), effect);
        return true;
    }
    // Only the level carries the on and off state of the colour tone. The angle stays stored, so
    // switching the tone on again brings back the same hue.
    case kColorToneCheck:
        if (dialog)
            dialog->SetCleaningEffectActive(IsChecked(id), RFX_CLRCORR_LEVEL);
        return true;
    case kRedEyeCheck:
    case kWhiteBalanceCheck:
        if (dialog) {
            // The state is read before the effect is written and set again afterwards, so the box
            // ends up showing the user's choice whatever the dialog does to the controls in
            // between.
            const bool on = IsChecked(id);
            dialog->SetEffectFromControl(this, id == kRedEyeCheck ? FX_RED_EYE_FILTER : FX_WHITE_BALANCE, on ? 1 : 0,
                                         CleaningSource::Program);
            SetChecked(id, on);
            if (id == kRedEyeCheck)
                dialog->ShowPreviewFrame();
            else
                dialog->RefreshPreview();
        }
        return true;
    case kRedEyeRectangle: OnRectangleTool(); return true;
    case kWhiteBalancePipette: OnPipette(); return true;
    case kAutoColors: OnAutoColorBalance(); return true;
    case kResetColors: OnReset(); return true;
    default: return false;
    }
}

void CVCColors::OnWheelMoved()
{
    if (!m_wheel.GetSafeHwnd())
        return;
    float x = 0, y = 0;
    m_wheel.GetReticlePercent(&x, &y);
    OnWheelPoint(x, y);
}

void CVCColors::OnWheelPoint(float x, float y)
{
    CVideoCleaningDlg* dialog = GetCleaningDialog(this);
    if (!dialog)
        return;
    const ColorToneValue tone = WheelPointToColorTone(x, y);
    // Angle and level are stored even if the point is too close to the centre to count; the test
    // below decides only whether the tone is active.
    dialog->Effects().SetRawValue(RFX_CLRCORR_ANGLE, tone.angle);
    dialog->Effects().SetRawValue(RFX_CLRCORR_LEVEL, tone.level);
    // The coordinates are percentages of the radius, so a distance of 100 gives 32640. The point
    // 0.5, 0.6 lies 0.78 from the centre, gives about 255 and stays off; 0.6, 0.6 lies 0.85 away,
    // gives about 277 and switches the tone on.
    const bool on = std::sqrt(double(x) * x + double(y) * y) * 0.01 * 32640 > kToneLevelThreshold;
    dialog->SetCleaningEffectActive(on, RFX_CLRCORR_LEVEL);
    SetChecked(kColorToneCheck, on);
}

void CVCColors::OnAutoColorBalance()
{
    CVideoCleaningDlg* dialog = GetCleaningDialog(this);
    const BITMAPINFOHEADER* header = nullptr;
    const uint8_t* bits = nullptr;
    if (!dialog || !dialog->CurrentObject() || !dialog->GetAnalysisFrame(&header, &bits))
        return;
    // The analysis reads the picture together with the brightness and contrast already set on the
    // object, so the balance is computed for the picture with those settings. The object was
    // tested for null above, which ToneOf relies on.
    const ColorToneRecord tone = ToneOf(dialog->CurrentObject());
    int32_t red = 0, green = 0, blue = 0;
    if (GetColorCorrection().ComputeAutoColorBalance(red, green, blue, bits, header->biWidth,
                                                     std::abs(header->biHeight), &tone)) {
        // Each channel result becomes a percentage, so no correction gives 50, 8192 gives 62 and
        // -8192 gives 37. The three are set only together, after a successful analysis.
        dialog->SetEffectFromControl(this, RFX_RED, CorrectionPercent(red), CleaningSource::Program);
        dialog->SetEffectFromControl(this, RFX_GREEN, CorrectionPercent(green), CleaningSource::Program);
        dialog->SetEffectFromControl(this, RFX_BLUE, CorrectionPercent(blue), CleaningSource::Program);
    }
    dialog->ReleaseAnalysisFrame();
}

void CVCColors::OnReset()
{
    if (m_wheel.GetSafeHwnd())
        m_wheel.SetReticlePercent(0, 0);
    for (CZQ_Fader* fader : {&m_saturation, &m_red, &m_green, &m_blue})
        if (fader->GetSafeHwnd())
            fader->SetPos(kNeutralPercent, FALSE, TRUE);
    // All boxes are cleared in a first pass, and only then do the handlers run, each of which
    // reads its box and switches its effect off. Calling the handlers alone would repeat the old
    // states.
    for (int check : {kBlueCheck, kGreenCheck, kRedCheck, kSaturationCheck, kColorToneCheck})
        SetChecked(check, false);
    for (int check : {kSaturationCheck, kRedCheck, kGreenCheck, kBlueCheck, kColorToneCheck})
        OnButton(check);
    CVideoCleaningDlg* dialog = GetCleaningDialog(this);
    if (dialog && dialog->CurrentObject()) {
        {
            // The regions are removed under the drawing mutex, so that drawing which holds it does
            // not meet a list that is being cleared. The inner block ends the lock before the
            // effect and preview calls that follow.
            std::lock_guard hold(VideoDrawMutex());
            ClearRedEyeRegions(dialog->CurrentObject());
        }
        dialog->Effects().SetRawValue(FX_WHITE_BALANCE, 0);
        dialog->SetEffectFromControl(this, FX_RED_EYE_FILTER, 0, CleaningSource::Program);
        dialog->SetEffectFromControl(this, FX_WHITE_BALANCE, 0, CleaningSource::Program);
        dialog->ShowPreviewFrame();
    }
    SetChecked(kRedEyeCheck, false);
    SetChecked(kWhiteBalanceCheck, false);
}

void CVCColors::OnRectangleTool()
{
    CVideoCleaningDlg* dialog = GetCleaningDialog(this);
    // The hint comes first, and the tool is switched on only if it returns true. Without a dialog
    // the hint is not shown at all.
    if (dialog && ConfirmMonitorToolHint(5254, 5255, "RedEyeHint"))
        dialog->EnableRectangleTool(true);
}

void CVCColors::OnPipette()
{
    CVideoCleaningDlg* dialog = GetCleaningDialog(this);
    if (dialog && ConfirmMonitorToolHint(5252, 5253, "WhiteBalanceHint"))
        dialog->EnablePipette(true);
}

// ---- sharpness ----

CVCSharpness::CVCSharpness() : CCleaningPage(IDD_VC_SHARPNESS, "CVCSharpness.ini")
{
    // The sharpness field is bound to kSharpnessChoice instead of one effect, because the same
    // control covers both blur and sharpen. The threshold's last value starts at 100, not at
    // neutral.
    m_edits = {{kSharpnessEdit, kSharpnessChoice, kNeutralPercent}, {kThresholdEdit, FX_SEL_BLUR, 100}};
    m_lists = {{kSharpnessList, kSharpnessChoice, FX_SEL_BLUR, -1}};
}

std::vector<CCleaningPage::NamedControl> CVCSharpness::NamedControls()
{
    return {{"IDC_IE_PRESET_SHARPNESS", kSharpnessList, nullptr},
            {"IDC_IE_SLIDER_SHARPNESS", kSharpnessFader, &m_sharpness},
            {"IDC_IE_SLIDER_SHARP_THRESH", kThresholdFader, &m_threshold},
            {"IDC_IE_ON_SHARPNESS", kSharpnessCheck, nullptr},
            {"IDC_IE_ON_SHARP_THRESH", kThresholdCheck, nullptr},
            {"IDC_IE_RST_SHARPNESS", kResetSharpness, nullptr},
            {"IDC_IE_ED_SHARPNESS", kSharpnessEdit, nullptr},
            {"IDC_IE_ED_SHARP_THRESH", kThresholdEdit, nullptr},
            {"IDC_HSEPERATOR1", 4789, nullptr},
            {"IDC_HSEPERATOR2", 4790, nullptr},
            {"IDC_STATIC_PRESET", 4784, nullptr},
            {"IDC_STATIC_THRESHOLD_TEXT", 4786, nullptr},
            {"IDC_STATIC_ONLY_FACES", 4787, nullptr},
            {"IDC_STATIC_ALL", 4788, nullptr},
            {"IDC_STATIC_ONLY_EDGES", 4785, nullptr}};
}

bool CVCSharpness::OnButton(int id)
{
    CVideoCleaningDlg* dialog = GetCleaningDialog(this);
    switch (id) {
    case kSharpnessCheck:
        // The side of neutral on which the fader stands picks the effect: below it blur, above it
        // sharpen. Exactly at neutral there is no side to choose, so the click changes no effect
        // but still counts as handled.
        if (dialog && m_sharpness.GetSafeHwnd() && m_sharpness.GetPos() != kNeutralPercent)
            dialog->SetCleaningEffectActive(IsChecked(id),
                                            m_sharpness.GetPos() < kNeutralPercent ? RFX_BLUR : RFX_SHARPEN);
        return true;
    // This id, 1097, is the red check box on the colours page. The two do not collide because each
    // page handles its own clicks.
    case kThresholdCheck:
        if (dialog)
            dialog->SetCleaningEffectActive(IsChecked(id), FX_SEL_BLUR);
        return true;
    case kResetSharpness: OnReset(); return true;
    default: return false;
    }
}

// Writes no effect itself: the object follows only through the dialog, which listens to both
// faders since OnInitDialog. The check boxes are not touched here either.
void CVCSharpness::OnReset()
{
    for (CZQ_Fader* fader : {&m_sharpness, &m_threshold})
        if (fader->GetSafeHwnd())
            fader->SetPos(kNeutralPercent, FALSE, TRUE);
}

// ---- TV picture ----

CVCInterlace::CVCInterlace() : CCleaningPage(IDD_VC_TV_PICTURE, "CVCInterlace.ini") {}

// The page has no faders and fills neither m_edits nor m_lists, so its input arrives through
// OnButton alone.
std::vector<CCleaningPage::NamedControl> CVCInterlace::NamedControls()
{
    return {{"IDC_ANTI_INTERLACE", kInterlaceCheck, nullptr},
            {"IDC_POST_ANTI_INTERLACE", kFlickerCheck, nullptr},
            {"IDC_ANTI_CROPPING", kAntiCroppingCheck, nullptr},
            {"IDC_HSEPERATOR1", 4789, nullptr},
            {"IDC_HSEPERATOR2", 4790, nullptr},
            {"IDC_STATIC_TEXT1", 4797, nullptr},
            {"IDC_STATIC_TEXT2", 4798, nullptr},
            {"IDC_STATIC_TEXT3", 4799, nullptr},
            {"IDC_STATIC_TEXT4", 4800, nullptr},
            {"IDC_STATIC_TEXT5", 4801, nullptr},
            {"IDC_STATIC_TEXT6", 4802, nullptr}};
}

bool CVCInterlace::OnButton(int id)
{
    CVideoCleaningDlg* dialog = GetCleaningDialog(this);
    switch (id) {
    // A click on either box passes the state of both, since the dialog takes the two options in
    // one call. If one box is missing from the layout, nothing is passed on, so its option is not
    // overwritten.
    case kInterlaceCheck:
    case kFlickerCheck:
        if (dialog && HasControl(kInterlaceCheck) && HasControl(kFlickerCheck))
            dialog->SetInterlaceOptions(IsChecked(kInterlaceCheck), IsChecked(kFlickerCheck));
        return true;
    case kAntiCroppingCheck:
        if (dialog && HasControl(kAntiCroppingCheck))
            dialog->SetAntiCropping(IsChecked(kAntiCroppingCheck));
        return true;
    default: return false;
    }
}
