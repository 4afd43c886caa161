/*
 * Presents two opposed effects, RFX_SHARPEN and RFX_BLUR, as one focus value around 50, and steers
 * a third, FX_SEL_BLUR, through an apply value from 0 to 50. Fader scrolls and edit messages
 * arrive in WindowProc, which writes to the object through SetFocusValue or SetApplyValue and then
 * calls RedrawFrame. UpdateControls reads the values back from the object into the controls, so
 * the object and not the page holds the state. OnObjectChanged binds m_sharpen and m_blur to the
 * object; the focus methods work through these two items, while the selective effect is read and
 * written on m_object directly.
 */
#include "effectpages/SharpenPage.h"

#include "core/ResourceString.h"
#include "model/EffectValues.h"
#include "video/VideoOutput.h"
#include "views/RangeCursor.h"
#include "ResourceIds.h"
#include "effectpages/RedrawAtCursor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSharpenLayoutFile = "CEasyFx_SharpenSubPage.ini";
// The scaled range of both effects: their -32768..32767 onto 0..50.
constexpr int kEffectRange = 50;
constexpr int kFocusNeutral = 50;
constexpr int kFocusMaximum = 100;
constexpr int kApplyMaximum = 50;
// "Applica a:" bends at 40: 0..40 covers the selective effect's lower part.
constexpr int kApplyBend = 40;
constexpr int32_t kSelectiveBend = -7068;
constexpr int32_t kSelectiveMinimum = -32768;
constexpr int32_t kSelectiveMaximum = 32767;

// The selective effect's value of an "Applica a:" position; beyond 50 the
// given value.
int32_t SelectiveValue(int apply, int32_t beyond)
{
    // Two straight pieces meet at the bend. Position 20 gives 20 * 25700 / 40 above -32768, about
    // -19917; position 45 gives 5 * 39835 / 10 above -7068, which rounds to 12850. GetApplyValue
    // uses the same two pieces backwards and must change together with this.
    if (apply <= kApplyBend)
        return MapRange(0, kApplyBend, kSelectiveMinimum, kSelectiveBend, apply);
    if (apply <= kApplyMaximum)
        return MapRange(kApplyBend, kApplyMaximum, kSelectiveBend, kSelectiveMaximum, apply);
    return beyond;
}

} // namespace

int32_t MapRange(int32_t sourceMinimum, int32_t sourceMaximum, int32_t targetMinimum, int32_t targetMaximum,
                 int32_t value)
{
    if (value < sourceMinimum || value > sourceMaximum || sourceMaximum == sourceMinimum)
        return -1;
    // The product is formed in 32 bits, so the two spans multiplied have to fit. The largest
    // product on this page is 25700 * 40 = 1028000.
    const int32_t scaled = (value - sourceMinimum) * (targetMaximum - targetMinimum);
    return static_cast<int32_t>(static_cast<double>(scaled) / (sourceMaximum - sourceMinimum) + 0.5 + targetMinimum);
}

CEasyFxSharpenPage::CEasyFxSharpenPage() : CEasyFx_Base_VideoFx(IDD_EASYFX_SHARPEN) {}

bool CEasyFxSharpenPage::CreatePageControls()
{
    CEasyFx_Base_VideoFx::CreatePageControls();
    RegisterControlName("IDC_EASYFX_SHA_SHAEDIT", IDC_EASYFX_SHA_SHAEDIT, &m_focusEdit, nullptr);
    RegisterControlName("IDC_EASYFX_SHA_PROPEDIT", IDC_EASYFX_SHA_PROPEDIT, &m_applyEdit, nullptr);
    RegisterControlName("IDC_EASYFX_SHA_FOCUSFADER", IDC_EASYFX_SHA_FOCUSFADER, &m_focusFader, nullptr);
    RegisterControlName("IDC_EASYFX_SHA_APPLYFADER", IDC_EASYFX_SHA_APPLYFADER, &m_applyFader, nullptr);
    if (!LoadPageLayout(kSharpenLayoutFile))
        return false;
    if (m_focusFader.m_hWnd) {
        m_focusFader.SetRangeChecked(0, kFocusMaximum);
        m_focusFader.SetDefaultPos(kFocusNeutral);
    }
    return true;
}

void CEasyFxSharpenPage::GetToolTipText(CString& text, int controlId)
{
    ControlToolTip(text, controlId, IDC_EASYFX_SHA_RESET);
}

void CEasyFxSharpenPage::OnObjectChanged(ProjektInfo* project, PlayListEntry* object)
{
    // Both items are bound before the base handler runs, so anything it reads through them already
    // belongs to the new object.
    m_sharpen.SetObject(object);
    m_blur.SetObject(object);
    CEasyFx_Base_VideoFx::OnObjectChanged(project, object);
}

int CEasyFxSharpenPage::GetFocusValue()
{
    const int32_t position = GetPositionInObject();
    const double sharpen = m_sharpen.GetScaledValue(position, kEffectRange);
    const double blur = m_blur.GetScaledValue(position, kEffectRange);
    double focus = kFocusNeutral;
    // With a curve on either effect the value at the cursor decides, and a positive sharpen value
    // wins over blur. A sharpen value of 20 reads as 70, a blur value of 20 as 30, and with
    // neither above zero the focus is 50.
    if (m_sharpen.HasCurve() || m_blur.HasCurve()) {
        if (sharpen > 0)
            focus = sharpen + kFocusNeutral;
        else if (blur > 0)
            focus = kFocusNeutral - blur;
    } else {
        // Without curves the active state decides. Blur is tested last, so it wins if both effects
        // are active.
        if (IsSharpening())
            focus = sharpen + kFocusNeutral;
        if (IsBlurring())
            focus = kFocusNeutral - blur;
    }
    return static_cast<int>(std::lround(focus));
}

void CEasyFxSharpenPage::SetFocusValue(int focus)
{
    const int32_t position = GetPositionInObject();
    // As soon as one effect has a curve, both are written at the cursor with opposite values:
    // focus 70 stores 20 for sharpen and -20 for blur. GetFocusValue then finds one positive value
    // at most.
    if (m_sharpen.HasCurve() || m_blur.HasCurve()) {
        m_sharpen.SetScaledValue(position, focus - kFocusNeutral, kEffectRange, true);
        m_blur.SetScaledValue(position, kFocusNeutral - focus, kEffectRange, true);
    } else if (focus > kFocusNeutral) {
        // Without curves the two effects exclude each other. The opposite one is reset first,
        // because a blur left active would override the sharpen value in GetFocusValue.
        m_blur.Reset();
        m_sharpen.SetScaledValue(position, focus - kFocusNeutral, kEffectRange, false);
    } else if (focus == kFocusNeutral) {
        m_sharpen.Reset();
        m_blur.Reset();
    } else {
        m_sharpen.Reset();
        m_blur.SetScaledValue(position, kFocusNeutral - focus, kEffectRange, false);
    }
}

int CEasyFxSharpenPage::GetApplyValue()
{
    const bool selective = SFXIsActive(m_object, FX_SEL_BLUR);
    // A passive selective effect stands for the end of the range where it does not limit anything:
    // 0 while sharpening, 50 while blurring. With neither effect active the answer is 0.
    // SetApplyValue switches the effect off at these same ends.
    if (!IsBlurring()) {
        if (!IsSharpening() || !selective)
            return 0;
    } else if (!selective) {
        return kApplyMaximum;
    }
    const int32_t value = SFXGetValue(m_object, FX_SEL_BLUR);
    if (value <= kSelectiveBend)
        return MapRange(kSelectiveMinimum, kSelectiveBend, 0, kApplyBend, value);
    return MapRange(kSelectiveBend, kSelectiveMaximum, kApplyBend, kApplyMaximum, value);
}

int32_t CEasyFxSharpenPage::SetApplyValue(int apply)
{
    // Blur is asked first, as in GetApplyValue, so both methods agree on the direction. With
    // neither effect active the maximum is stored and the selective effect is made passive.
    int32_t value = kSelectiveMaximum;
    bool on = false;
    if (IsBlurring()) {
        value = SelectiveValue(apply, kSelectiveMaximum);
        on = apply != kApplyMaximum;
    } else if (IsSharpening()) {
        value = SelectiveValue(apply, kSelectiveMinimum);
        on = apply != 0;
    }
    // The value is stored even when the effect is then switched off; the active state alone tells
    // GetApplyValue whether to use it.
    SFXSetValue(m_object, FX_SEL_BLUR, value, false);
    if (on)
        SFXSetActive(m_object, FX_SEL_BLUR);
    else
        SFXSetPassive(m_object, FX_SEL_BLUR);
    return value;
}

void CEasyFxSharpenPage::UpdateControls()
{
    if (m_hWnd) {
        const bool enabled = HasUsableObject();
        const int focus = GetFocusValue();
        m_focusEdit.SetValue(focus, false);
        if (m_focusFader.m_hWnd)
            m_focusFader.SetPos(focus, FALSE, FALSE);
        const bool sharpening = IsSharpening(), blurring = IsBlurring();
        // The third argument is the end at which the active effect has no selective limit. The
        // range is set before the position below, so that the position is placed in the range now
        // valid.
        if (m_applyFader.m_hWnd && (sharpening || blurring))
            m_applyFader.SetRange(0, kApplyMaximum, sharpening ? 0 : kApplyMaximum);
        const int apply = GetApplyValue();
        m_applyEdit.SetValue(apply, false);
        if (m_applyFader.m_hWnd)
            m_applyFader.SetPos(apply, FALSE, FALSE);
        if (CWnd* reset = GetDlgItem(IDC_EASYFX_SHA_RESET))
            reset->EnableWindow(enabled);
        const auto show = [this](int id, bool shown) {
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        };
        // Without a usable object these controls are hidden, while the reset button above is
        // merely disabled.
        for (int id :
             {IDC_EASYFX_SHA_FOCUSFADER, IDC_EASYFX_SHA_APPLYFADER, IDC_EASYFX_SHA_SHAEDIT, IDC_EASYFX_SHA_PROPEDIT,
              IDC_EASYFX_SHA_LAYOUTLABEL, IDC_EASYFX_SHA_FOCUSLABEL, IDC_EASYFX_SHA_APPLYLABEL})
            show(id, enabled);
        // The end labels tell which way the selective effect works.
        show(IDC_EASYFX_SHA_SHARPEN_LEFT, enabled && sharpening);
        show(IDC_EASYFX_SHA_SHARPEN_RIGHT, enabled && sharpening);
        show(IDC_EASYFX_SHA_BLUR_LEFT, enabled && blurring && !sharpening);
        show(IDC_EASYFX_SHA_BLUR_RIGHT, enabled && blurring && !sharpening);
    }
    CEasyFx_Base_VideoFx::UpdateControls();
}

void CEasyFxSharpenPage::CreateItemMap()
{
    CEasyFx_Base_VideoFx::CreateItemMap();
    // Sharpen and blur share one frame because one slider drives both.
    AddToItemMap(RFX_SHARPEN, IDC_EASYFX_SHA_FOCUSFRAME);
    AddToItemMap(RFX_BLUR, IDC_EASYFX_SHA_FOCUSFRAME);
    AddToItemMap(FX_SEL_BLUR, IDC_EASYFX_SHA_APPLYFRAME);
}

void CEasyFxSharpenPage::CollectEffectIds()
{
    CEasyFx_Base_VideoFx::CollectEffectIds();
    for (int32_t id : {RFX_SHARPEN, RFX_BLUR, FX_SEL_BLUR})
        m_effectIds.insert(id);
}

bool CEasyFxSharpenPage::InsertKeysAtPosition(int32_t)
{
    if (!HasUsableObject())
        return false;
    // The focus is read before the first write, since storing the sharpen value could already
    // change what GetFocusValue returns. Both curves get a value at the object's current position,
    // not at the passed one; the selective effect gets none.
    const int focus = GetFocusValue();
    const int32_t position = GetPositionInObject();
    m_sharpen.SetScaledValue(position, focus - kFocusNeutral, kEffectRange, true);
    m_blur.SetScaledValue(position, kFocusNeutral - focus, kEffectRange, true);
    return true;
}

void CEasyFxSharpenPage::OnCopiedToObject(PlayListEntry* target)
{
    for (int32_t id : {RFX_SHARPEN, RFX_BLUR, FX_SEL_BLUR})
        SimpleFxItem(target, id).CopyFromObject(m_object);
}

void CEasyFxSharpenPage::OnReset()
{
    if (!m_object || !m_project)
        return;
    m_sharpen.Reset();
    m_blur.Reset();
    SFXSetValue(m_object, FX_SEL_BLUR, GetEffectDefaultValue(FX_SEL_BLUR, 0), false);
    SFXSetPassive(m_object, FX_SEL_BLUR);
    CommitChange(true);
}

void CEasyFxSharpenPage::SelectFocusItem() { SelectEffectAlone(IsBlurring() ? RFX_BLUR : RFX_SHARPEN); }

void CEasyFxSharpenPage::RedrawFrame()
{
    UpdateControls();
    RedrawVideoAtCursor(m_project);
}

BOOL CEasyFxSharpenPage::PreTranslateMessage(MSG* msg)
{
    // Scrolling a fader changes the object and redraws, but the change is committed when the
    // button is released. The base class still receives the message.
    if (msg->message == WM_LBUTTONUP && msg->hwnd &&
        (msg->hwnd == m_focusFader.m_hWnd || msg->hwnd == m_applyFader.m_hWnd))
        CommitChange(true);
    return CEasyFx_Base_VideoFx::PreTranslateMessage(msg);
}

BOOL CEasyFxSharpenPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Using a focus control selects the effect behind it. The label has to be clicked for this,
    // whereas the fader, the edit and the frame do so on any notification.
    if (id == IDC_EASYFX_SHA_FOCUSFADER || id == IDC_EASYFX_SHA_SHAEDIT || id == IDC_EASYFX_SHA_FOCUSFRAME ||
        (id == IDC_EASYFX_SHA_FOCUSLABEL && HIWORD(wParam) == STN_CLICKED)) {
        SelectFocusItem();
        return TRUE;
    }
    if (id == IDC_EASYFX_SHA_RESET && HIWORD(wParam) == BN_CLICKED) {
        OnReset();
        return TRUE;
    }
    return CEasyFx_Base_VideoFx::OnCommand(wParam, lParam);
}

LRESULT CEasyFxSharpenPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL) {
        const auto bar = reinterpret_cast<HWND>(lParam);
        if (!m_object || !m_project || !bar)
            return 0;
        // A position equal to the current focus is not written again, because with curves each
        // write sets values at the cursor. The picture is redrawn in either case.
        if (bar == m_focusFader.m_hWnd && m_focusFader.GetPos() != GetFocusValue())
            SetFocusValue(static_cast<int>(m_focusFader.GetPos()));
        else if (bar == m_applyFader.m_hWnd)
            SetApplyValue(static_cast<int>(m_applyFader.GetPos()));
        RedrawFrame();
        return 0;
    }
    if (message == WM_EASYFX_EDIT_VALUE) {
        if (!m_object || !m_project)
            return 1;
        const auto edit = reinterpret_cast<HWND>(wParam);
        if (edit == m_focusEdit.m_hWnd) {
            // Typed numbers outside the slider's range are pulled to its ends, so 130 becomes 100,
            // before the comparison with the current focus.
            const int focus = std::clamp(static_cast<int>(lParam), 0, kFocusMaximum);
            if (focus != GetFocusValue())
                SetFocusValue(focus);
        } else if (edit == m_applyEdit.m_hWnd) {
            SetApplyValue(static_cast<int>(lParam));
        }
        RedrawFrame();
        return 1;
    }
    return CEasyFx_Base_VideoFx::WindowProc(message, wParam, lParam);
}
