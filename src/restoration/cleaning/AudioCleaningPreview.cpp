// The audio cleaning dialog's preview of the arrangement's video, its
// position slider over the whole arrangement, the time display and the
// transport buttons. Playback is the arrangement's own (the cleaning acts
// through the object's working chains); slider drags and the held rewind
// and forward buttons go through the program's shuttle handler.
#include "restoration/cleaning/AudioCleaningDialog.h"

#include "gui/controls/ColorFrame.h"
#include "gui/core/GuiLibrary.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/records/ModelRecords.h"
#include "monitor/AsyncVideoPlayer.h"
#include "monitor/PlayerGeometry.h"
#include "pictures/DIB.h"
#include "platform/profile/Profile.h"
#include "transport/controls/PositionSliderSkin.h"
#include "transport/controls/SkinPictures.h"
#include "transport/ShuttleHandler.h"
#include "transport/TransportCommands.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The frame-cache level the player keeps the object at.
constexpr int kPreviewCacheLevel = 5;
// The preview frame lies this far outside the picture.
constexpr int kPreviewFrameMargin = 6;
// The PLAY button blinks between these two of its pictures while playing.
constexpr int kBlinkAnimation = 11, kBlinkIntervalMs = 500;
constexpr short kBlinkFrom = 0, kBlinkTo = 5;
// Rewind and forward run at twice real time (faster while Shift is held).
constexpr double kButtonShuttleSpeed = 2.0;
// The layout's entry of the position slider.
constexpr const char* kSliderSection = "IDC_IE_POS_SLIDER";
constexpr RECT kDefaultSliderPlacement{0, 50, 189, 210};

struct SliderRange {
    int32_t first, end;
};

SliderRange RangeOf(ProjektInfo* project) { return {GetFirstObjectStart(project), GetProjektEnd(project, true)}; }

void SetShuttleRange(int32_t first, int32_t end)
{
    int32_t old[2];
    const int32_t range[2] = {first, end};
    GetShuttleButtons().SetRange(old, range);
}

std::string SmpteText(ProjektInfo* project, int32_t position)
{
    int32_t h = 0, m = 0, s = 0, f = 0;
    SplitSmpteTime(project, position, &h, &m, &s, &f);
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", h, m, s, f);
    return text;
}

} // namespace

void CDlgAudioCleaning::SetupPositionSlider(const CDIB* picture, const RECT& placement, const RECT& thumb,
                                            const RECT& margins)
{
    if (!m_Slider.GetSafeHwnd())
        m_Slider.SubclassDlgItem(IDC_ACD_POS_SLIDER, this);
    if (!m_Slider.GetSafeHwnd())
        return;
    if (picture) {
        m_Slider.SetBitmapsEx(IDC_ACD_POS_SLIDER, 0, 0, 0, this, picture, ZJF_HORIZONTAL, placement.left, placement.top,
                              placement.right, placement.bottom, &margins);
        // The thumb at the default value lies beside the plain one.
        RECT atDefault = thumb;
        OffsetRect(&atDefault, thumb.right - thumb.left, 0);
        m_Slider.SetThumbBitmaps(picture, thumb, atDefault);
    } else {
        // Without a picture the slider keeps its classic look.
        m_Slider.SetBitmaps(IDC_ACD_POS_SLIDER, 0, 0, 0, this, nullptr, nullptr, ZJF_HORIZONTAL | ZJF_CLASSIC, 0, 0, 0,
                            0, 0, 0);
    }
    m_Slider.m_pageStep = kPositionSliderStep;
}

void CDlgAudioCleaning::SetUpTransportButtons()
{
    // The slider keeps its own cuts of the picture.
    const PositionSliderSkin skin = ReadPositionSliderSkin(GetLayoutFolder(), GetLayoutFile(), kSliderSection,
                                                           kDefaultSliderPlacement);
    SetupPositionSlider(skin.picture.get(), skin.placement, skin.thumb, skin.margins);
    for (CZQ_UniButton* button : {&m_BtnHome, &m_BtnRewind, &m_BtnForward})
        if (button->GetSafeHwnd())
            button->EnableWindow(TRUE);
    for (CZQ_UniButton* button : {&m_BtnRewind, &m_BtnForward})
        button->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this),
                                                       CZQ_UniButtonListenerAccu::kButtonDown |
                                                           CZQ_UniButtonListenerAccu::kButtonUp);
    EnableGuiAnimations(true);
    if (m_BtnPlay.GetSafeHwnd()) {
        m_BtnPlay.SetAnimation(kBlinkAnimation, kBlinkIntervalMs, 0, 0, true);
        m_BtnPlay.SetAnimationStates(kBlinkFrom, kBlinkTo);
    }
    if (CWnd* preview = GetDlgItem(IDC_ACD_PREVIEW); preview && !m_Preview.GetSafeHwnd())
        m_Preview.SubclassWindow(preview->GetSafeHwnd());
}

void CDlgAudioCleaning::SetUpPositionSlider()
{
    if (!m_Slider.GetSafeHwnd() || !m_pProject || !m_pObject)
        return;
    const SliderRange range = RangeOf(m_pProject);
    m_Slider.SetRange(range.first, std::max(range.first, range.end - 1));
    m_Slider.SetThumbPos(m_pObject->ple_StartZeit, FALSE, TRUE);
    m_Slider.SetEnabled(TRUE);
    for (CZQ_UniButton* button : {&m_BtnHome, &m_BtnRewind, &m_BtnForward})
        if (button->GetSafeHwnd())
            button->EnableWindow(TRUE);
}

int32_t CDlgAudioCleaning::SliderToPosition(long value) const
{
    const SliderRange range = RangeOf(m_pProject);
    const long minimum = m_Slider.GetRangeMin(), maximum = m_Slider.GetRangeMax();
    if (maximum <= minimum)
        return range.first;
    const double position = range.first +
                            double(range.end - range.first) * double(value - minimum) / double(maximum - minimum);
    return std::clamp(static_cast<int32_t>(std::lround(position)), range.first, range.end);
}

void CDlgAudioCleaning::StopPreview()
{
    SetShuttleRange(-1, -1);
    if (m_pVideo) {
        m_pVideo->Stop();
        m_pVideo.reset();
    }
}

void CDlgAudioCleaning::StartPreview()
{
    StopPreview();
    if (!m_pProject)
        return;
    const SliderRange range = RangeOf(m_pProject);
    if (m_pObject)
        SetShuttleRange(range.first, range.end);
    if (!m_Preview.GetSafeHwnd())
        return;
    HDC dc = ::GetDC(m_Preview.GetSafeHwnd());
    if (!dc)
        return;
    if (!PlacePreviewFrame()) {
        ::ReleaseDC(m_Preview.GetSafeHwnd(), dc);
        return;
    }
    PlacePreviewWindow();
    // The player owns the DC from here on.
    m_pVideo = std::make_unique<CVideo>(dc, m_rcPreview.left, m_rcPreview.top, m_rcPreview.right, m_rcPreview.bottom,
                                        m_pProject, m_pObject, range.first, range.end, kPreviewCacheLevel);
    m_pVideo->SetMode(CVideo::MODE_MAIN_TRANSPORT);
    m_pVideo->SetCallback(&m_Slider);
    if (CWnd* time = GetDlgItem(IDC_ACD_TIME_DISPLAY))
        m_pVideo->SetTimeDisplay(time->GetSafeHwnd());
}

bool CDlgAudioCleaning::PlacePreviewFrame()
{
    CWnd* item = GetDlgItem(IDC_ACD_PREVIEW);
    if (!item)
        return false;
    CRect area;
    item->GetClientRect(&area);
    item->ClientToScreen(&area);
    ScreenToClient(&area);
    m_rcPreview = area;
    if (m_pProject) {
        const SIZE picture{m_pProject->pi_Res[0], m_pProject->pi_Res[1]};
        const RECT fitted = CalcAspectCorrectRect(area, picture, GetProjektAspectRatio(m_pProject));
        if (!IsRectEmpty(&fitted)) {
            m_rcPreview.right = area.left + (fitted.right - fitted.left);
            m_rcPreview.bottom = area.top + (fitted.bottom - fitted.top);
        }
    }
    item->MoveWindow(&m_rcPreview, TRUE);
    return true;
}

void CDlgAudioCleaning::PlacePreviewWindow()
{
    CWnd* frame = GetDlgItem(IDC_ACD_PREVIEW_FRAME);
    const double aspect = GetProjektAspectRatio(m_pProject);
    if (!frame || aspect <= 0)
        return;
    const RECT& r = m_rcPreview;
    const int bottom = r.top + static_cast<int>((r.right - r.left) / aspect) + kPreviewFrameMargin;
    frame->MoveWindow(r.left - kPreviewFrameMargin, r.top - kPreviewFrameMargin,
                      r.right - r.left + 2 * kPreviewFrameMargin, bottom - (r.top - kPreviewFrameMargin), TRUE);
    // The frame paints around the picture, never over it.
    if (auto* colorFrame = dynamic_cast<CZQ_ColorFrame*>(CWnd::FromHandlePermanent(frame->GetSafeHwnd()));
        colorFrame && !m_bPreviewClipped) {
        colorFrame->AddClipArea(&m_rcPreview, nullptr);
        m_bPreviewClipped = true;
    }
}

void CDlgAudioCleaning::ShowSliderFrame()
{
    if (m_pVideo && m_pVideo->GetState() != CVideo::STATE_PLAYING)
        m_pVideo->ShowVideoAtPosition(m_Slider.GetValue());
}

void CDlgAudioCleaning::UpdatePositionControls()
{
    for (UINT id : {IDC_ACD_POS_SLIDER, IDC_ACD_TIME_DISPLAY}) {
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_pOther = GetDlgItem(static_cast<int>(id));
        if (ui.m_pOther)
            ui.DoUpdate(this, FALSE);
    }
}

void CDlgAudioCleaning::OnUpdatePositionSlider(CCmdUI*)
{
    if (m_Slider.GetSafeHwnd())
        m_Slider.SetValue(static_cast<int>(std::trunc(GetShuttleButtons().GetStartPosition())));
}

void CDlgAudioCleaning::OnUpdateTimeDisplay(CCmdUI* ui)
{
    if (!m_pProject || !ui->m_pOther)
        return;
    const std::string text = SmpteText(m_pProject,
                                       static_cast<int32_t>(std::lround(GetShuttleButtons().GetStartPosition())));
    CString shown;
    ui->m_pOther->GetWindowText(shown);
    if (std::string(shown) != text)
        ui->SetText(text.c_str());
}

LRESULT CDlgAudioCleaning::OnSliderPressed(WPARAM wParam, LPARAM)
{
    if (wParam == IDC_ACD_POS_SLIDER)
        GetShuttleButtons().BeginSliderAction();
    return 0;
}

LRESULT CDlgAudioCleaning::OnSliderMoved(WPARAM wParam, LPARAM lParam)
{
    if (wParam == IDC_ACD_POS_SLIDER && m_pProject)
        GetShuttleButtons().Locate(SliderToPosition(static_cast<long>(lParam)));
    return 0;
}

LRESULT CDlgAudioCleaning::OnSliderReleased(WPARAM wParam, LPARAM)
{
    if (wParam == IDC_ACD_POS_SLIDER)
        GetShuttleButtons().EndAction(SHUTTLE_ACTION_SLIDER);
    return 0;
}

void CDlgAudioCleaning::OnButtonDown(const CZQ_Sender& sender, UINT, POINT*)
{
    if (sender.m_pSender == static_cast<void*>(&m_BtnRewind))
        GetShuttleButtons().BeginButtonAction(SHUTTLE_ACTION_REWIND, -kButtonShuttleSpeed);
    else if (sender.m_pSender == static_cast<void*>(&m_BtnForward))
        GetShuttleButtons().BeginButtonAction(SHUTTLE_ACTION_FORWARD, kButtonShuttleSpeed);
}

void CDlgAudioCleaning::OnButtonUp(const CZQ_Sender& sender, UINT, POINT*)
{
    if (sender.m_pSender == static_cast<void*>(&m_BtnRewind))
        GetShuttleButtons().EndAction(SHUTTLE_ACTION_REWIND);
    else if (sender.m_pSender == static_cast<void*>(&m_BtnForward))
        GetShuttleButtons().EndAction(SHUTTLE_ACTION_FORWARD);
}

void CDlgAudioCleaning::OnPlay()
{
    if (m_BtnPlay.GetSafeHwnd())
        m_BtnPlay.StartGuiAnimation(true);
    TransportPlay(m_pProject);
}

void CDlgAudioCleaning::OnStop()
{
    if (m_BtnPlay.GetSafeHwnd())
        m_BtnPlay.StopGuiAnimation();
    TransportStop(m_pProject);
}

void CDlgAudioCleaning::OnHome()
{
    if (m_pProject && m_pObject)
        TransportLocate(m_pProject, GetFirstObjectStart(m_pProject));
}

LRESULT CDlgAudioCleaning::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOVE && m_Preview.GetSafeHwnd())
        m_Preview.SendMessage(WM_MOVE, wParam, lParam);
    const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
    if (message == WM_SHOWWINDOW || message == WM_ERASEBKGND || message == WM_PAINT)
        ShowSliderFrame();
    return result;
}

void CDlgAudioCleaning::OnTimer(UINT_PTR id)
{
    if (id == kPositionTimer)
        UpdatePositionControls();
}

void CDlgAudioCleaning::OnDestroy()
{
    KillTimer(kPositionTimer);
    StopPreview();
    EnableGuiAnimations(false);
    CZQPako_BeautyDialog::OnDestroy();
}
