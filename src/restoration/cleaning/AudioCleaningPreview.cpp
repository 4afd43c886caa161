// The audio cleaning dialog's position slider over the whole arrangement
// and its time display, both following the play cursor.
#include "restoration/cleaning/AudioCleaningDialog.h"

#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/records/ModelRecords.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct SliderRange {
    int32_t first, end;
};

SliderRange RangeOf(ProjektInfo* project) { return {GetFirstObjectStart(project), GetProjektEnd(project, true)}; }

} // namespace

void CDlgAudioCleaning::SetUpPositionSlider()
{
    if (!m_Slider.GetSafeHwnd() || !m_pProject || !m_pObject)
        return;
    const SliderRange range = RangeOf(m_pProject);
    m_Slider.SetRange(range.first, std::max(range.first, range.end - 1), range.first);
    m_Slider.SetPos(m_pObject->ple_StartZeit, FALSE, FALSE);
    m_Slider.EnableWindow(TRUE);
    for (int id : {IDC_ACD_HOME, IDC_ACD_REWIND, IDC_ACD_FORWARD})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(TRUE);
}

int32_t CDlgAudioCleaning::SliderToPosition(long value) const
{
    const SliderRange range = RangeOf(m_pProject);
    const long minimum = m_Slider.GetMinValue(), maximum = m_Slider.GetMaxValue();
    if (maximum <= minimum)
        return range.first;
    const double position = range.first +
                            double(range.end - range.first) * double(value - minimum) / double(maximum - minimum);
    return std::clamp(static_cast<int32_t>(std::lround(position)), range.first, range.end);
}

void CDlgAudioCleaning::UpdatePositionControls()
{
    if (!m_pProject)
        return;
    const int32_t position = GetViewServices().GetPlayCursorPos(m_pProject);
    if (m_Slider.GetSafeHwnd())
        m_Slider.SetPos(position, FALSE, FALSE);
    int32_t h = 0, m = 0, s = 0, f = 0;
    SplitSmpteTime(m_pProject, position, &h, &m, &s, &f);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", h, m, s, f);
    CString shown;
    GetDlgItemText(IDC_ACD_TIME_DISPLAY, shown);
    if (shown != text)
        SetDlgItemText(IDC_ACD_TIME_DISPLAY, text);
}

LRESULT CDlgAudioCleaning::OnHScroll(WPARAM, LPARAM lParam)
{
    if (reinterpret_cast<HWND>(lParam) == m_Slider.GetSafeHwnd() && m_pProject) {
        SetPlayCursorPosition(m_pProject, SliderToPosition(m_Slider.GetPos()), false);
        UpdatePositionControls();
    }
    return Default();
}

void CDlgAudioCleaning::OnTimer(UINT_PTR id)
{
    if (id == kPositionTimer)
        UpdatePositionControls();
}

void CDlgAudioCleaning::OnDestroy()
{
    KillTimer(kPositionTimer);
    CZQPako_BeautyDialog::OnDestroy();
}
