/*
 * Turns, mirrors and levels the selected object from knobs, angle edits, a horizon fader, buttons
 * and preset files, and shows its outline in the video monitor. Input arrives through
 * PreTranslateMessage, OnCommand, WindowProc and the edits' Commit; the handlers write the
 * object's effects and read the controls back from the object. Knob and fader movements redraw
 * only the video, and CommitChange follows when the mouse button is released. BindGeometry has to
 * run before the outline is shown, and EnterMonitorMode and LeaveMonitorMode work as a pair around
 * the tracker mode saved between them.
 */
#include "effectpages/RotationPage.h"

#include "core/ResourceString.h"
#include "core/IniFileReader.h"
#include "core/Rounding.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "editing/EffectFileCommands.h"
#include "effectpages/EffectItems.h"
#include "effectpages/SizePosEditing.h"
#include "listeners/PictureServices.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "video/ObjectGeometry.h"
#include "video/ObjectVideoCommands.h"
#include "video/Quadrangles.h"
#include "video/VideoObjects.h"
#include "video/VideoOutput.h"
#include "views/RangeCursor.h"
#include "ResourceIds.h"
#include "effectpages/RedrawAtCursor.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

namespace {

constexpr const char* kRotationLayoutFile = "CEasyFx_RotSubPage.ini";
constexpr UINT IDS_SOURCE_TOO_LARGE = 7466;
// This table, kKnobIds, kAngleEditIds and kKnobNames are parallel: one index stands for the same
// axis in all four, so their order may only be changed together.
constexpr int kAngleEffects[3] = {FX_ROTATION_X, FX_ROTATION_Y, RFX_ROTATION_Z};
constexpr unsigned kKnobIds[3] = {IDC_EASYFXROT_ROTX, IDC_EASYFXROT_ROTY, IDC_EASYFXROT_ROTZ};
constexpr unsigned kAngleEditIds[3] = {IDC_EASYFXROT_EDT_ROTX, IDC_EASYFXROT_EDT_ROTY, IDC_EASYFXROT_EDT_ROTZ};
constexpr int kCopiedRotationEffects[] = {FX_ROTATION_X, FX_ROTATION_Y, RFX_ROTATION_Z, FX_MIRROR_VERT,
                                          FX_MIRROR_HORIZ};
constexpr uint32_t ROTATION_CURVE_FLAG = 0x1;
constexpr int FRAME_CACHE_OBJECT_CHANGED = 3;
constexpr size_t MAX_PRESET_NAME = 260;
constexpr const char* kKnobNames[3] = {"IDC_EASYFXROT_ROTX", "IDC_EASYFXROT_ROTY", "IDC_EASYFXROT_ROTZ"};

const std::map<int, UINT> kRotationToolTips = {
    {IDC_EASYFXROT_ROTX, 7260},         {IDC_EASYFXROT_ROTY, 7259},    {IDC_EASYFXROT_ROTZ, 7261},
    {IDC_EASYFXROT_LOAD, 7267},         {IDC_EASYFXROT_SAVE, 7268},    {IDC_EASYFXROT_LEFT90, 7269},
    {IDC_EASYFXROT_RIGHT90, 7258},      {IDC_EASYFXROT_PRESETS, 7266}, {IDC_EASYFXROT_MIRROR_VERT, 7257},
    {IDC_EASYFXROT_MIRROR_HORIZ, 7256}, {IDC_EASYFXROT_RESET, 7265},
};

// The result -1 for an id that is no knob makes OnKnobChanged ignore the message.
int EffectOfKnob(int knobId)
{
    for (int i = 0; i < 3; ++i)
        if (static_cast<int>(kKnobIds[i]) == knobId)
            return kAngleEffects[i];
    return -1;
}

int RoundedAngle(double degrees) { return static_cast<int>(RoundToLong(degrees, 0.5)); }

} // namespace

// Reads the leading whole number and drops the rest: " -12,7 " is trimmed, loses its sign, becomes
// "12.7", stops at the point and returns -12. Blank text, or text that starts with neither a digit
// nor a minus, gives 0.
int ParseAngleText(const std::string& text)
{
    size_t begin = text.find_first_not_of(' '), end = text.find_last_not_of(' ');
    if (begin == std::string::npos)
        return 0;
    std::string s = text.substr(begin, end - begin + 1);
    const bool negative = !s.empty() && s[0] == '-';
    if (negative)
        s.erase(0, 1);
    for (char& c : s)
        if (c == ',')
            c = '.';
    int value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

double GetHorizonZoom(double degrees, double width, double height)
{
    if (std::fabs(degrees) < 1e-6 || width < 1e-6 || height < 1e-6)
        return 0.0;
    const double r = width / height, m = std::min(r, 1.0 / r);
    const double a = std::fabs(degrees) * 0.017453292222222222;
    // Yields only the part above 1 of the scale at which a turned picture still fills its frame,
    // enlarged by 8 percent as a margin. For 1920 x 1080 and 10 degrees, m is 0.5625 and the
    // result (0.3087 + 0.9848 - 1) * 1.08, about 0.317. The sign of the angle makes no difference.
    return (std::sin(a) / m + std::cos(a) - 1.0) * 1.08;
}

// Maps the name shown to the path of each .ifx file; a folder that does not exist gives an empty
// map. The name comes from the key "name" in the section of translation.ini called like the file
// without its extension. If that is empty, the file name itself serves, so "Left.ifx" appears as
// "Left".
std::map<std::string, std::string> ReadRotationPresets(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> presets;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return presets;
    CZQIniFileReader translation;
    const bool translated = translation.Open((fs::path(folder) / "translation.ini").string().c_str());
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && entry.path().extension() == ".ifx")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end()); // the first file of a name wins in a fixed order
    for (const fs::path& file : files) {
        const std::string title = file.stem().string();
        std::string name;
        if (translated) {
            std::vector<char> buffer(4096);
            translation.GetString(title.c_str(), "name", "", buffer.data(), static_cast<int>(buffer.size()));
            name = buffer.data();
        }
        presets.emplace(name.empty() ? title : name, file.string());
    }
    return presets;
}

// The edit shows the parsed number before the page hears of it, so "12,7" turns into 12 on screen
// and in the object alike. Under a parent of another class the text is tidied and nothing more
// happens.
void CEasyFx_RotEdit::Commit()
{
    CString text;
    GetWindowText(text);
    const int value = ParseAngleText(static_cast<const char*>(text));
    SetWindowText(std::to_string(value).c_str());
    if (auto* page = dynamic_cast<CEasyFx_RotSubPage*>(GetParent()))
        page->CommitRotationEdit(GetDlgCtrlID(), std::to_string(value));
}

// Enter belongs to the edit: it commits the angle instead of reaching the
// page as its default button, which would close the page.
BOOL CEasyFx_RotEdit::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        SendMessage(msg->message, msg->wParam, msg->lParam);
        return TRUE;
    }
    return CZQ_Edit::PreTranslateMessage(msg);
}

LRESULT CEasyFx_RotEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CZQ_Edit::WindowProc(message, wParam, lParam);
    // The default handling runs first, then the commit. Loss of focus commits even if the text was
    // not touched, which is why CommitRotationEdit compares angles before it writes one.
    if ((message == WM_KEYDOWN && wParam == VK_RETURN) || message == WM_KILLFOCUS)
        Commit();
    return result;
}

CEasyFx_RotSubPage::CEasyFx_RotSubPage() : CEasyFx_Base_SizePos(IDD_EASYFX_ROT) {}

std::string CEasyFx_RotSubPage::PresetFolder()
{
    char folder[4096] = {};
    GetProgramFolderPath(folder, "Default", nullptr, false);
    return (std::filesystem::path(folder) / "Talewright" / "RotationPresets").string();
}

void CEasyFx_RotSubPage::FillPresetList()
{
    // The map is read even while the page has no window, since OnPresetSelected looks names up
    // there and not in the list box.
    m_presets = ReadRotationPresets(PresetFolder());
    CWnd* box = m_hWnd ? GetDlgItem(IDC_EASYFXROT_PRESETS) : nullptr;
    if (!box)
        return;
    box->SendMessage(CB_RESETCONTENT, 0, 0);
    for (const auto& [name, path] : m_presets)
        box->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

void CEasyFx_RotSubPage::OnPageInitialised()
{
    m_effectIds = {FX_ROTATION_X, FX_ROTATION_Y,  RFX_ROTATION_Z, RFX_WIDTH,
                   RFX_HEIGHT,    RFX_X_POSITION, RFX_Y_POSITION, RFX_Z_POSITION};
}

// The knobs turn a whole circle; 180 is no rotation.
BOOL CEasyFx_RotSubPage::OnInitDialog()
{
    CEasyFx_Base_SizePos::OnInitDialog();
    for (CZQ_Knob& knob : m_knobs) {
        knob.Maximum.Set(360);
        knob.Default.Set(180);
        knob.SetValue(180, TRUE);
    }
    FillPresetList();
    RefreshRotationControls(0);
    return TRUE;
}

bool CEasyFx_RotSubPage::CreatePageControls()
{
    RegisterControlName("IDC_EASYFXROT_ROTZ_FDR", IDC_EASYFXROT_ROTZ_FDR, &m_horizonFader, nullptr);
    static constexpr const char* kEditNames[4] = {"IDC_EASYFXROT_EDT_ROTX", "IDC_EASYFXROT_EDT_ROTY",
                                                  "IDC_EASYFXROT_EDT_ROTZ", "IDC_EASYFXROT_ROTHORI_EDT"};
    static constexpr unsigned kEditIds[4] = {IDC_EASYFXROT_EDT_ROTX, IDC_EASYFXROT_EDT_ROTY, IDC_EASYFXROT_EDT_ROTZ,
                                             IDC_EASYFXROT_ROTHORI_EDT};
    for (int i = 0; i < 4; ++i)
        RegisterControlName(kEditNames[i], static_cast<int>(kEditIds[i]), &m_edits[i], nullptr);
    for (int i = 0; i < 3; ++i)
        RegisterControlName(kKnobNames[i], static_cast<int>(kKnobIds[i]), &m_knobs[i], nullptr);
    if (!LoadDialogLayout(kRotationLayoutFile, false, EASYFX_LAYOUT_FOLDER))
        return false;
    // The fader counts hundredths of a degree, so this range is -15 to 15 degrees; OnHorizonFader
    // multiplies by 0.01 to get back to degrees.
    if (m_horizonFader.m_hWnd)
        m_horizonFader.SetRangeChecked(-1500, 1500);
    return true;
}

void CEasyFx_RotSubPage::GetToolTipText(CString& text, int controlId)
{
    const auto tip = kRotationToolTips.find(controlId);
    // A tip the table lacks stays empty.
    text = tip == kRotationToolTips.end() ? "" : StringTableText(tip->second).c_str();
}

bool CEasyFx_RotSubPage::IsUsable() const
{
    return m_project && m_object && (ObjectMediaFlags(m_object) & SIZEPOS_MEDIA);
}

// A curve on one axis is enough: the page treats the whole rotation as animated and then offers
// neither quarter turns nor the horizon display.
bool CEasyFx_RotSubPage::HasRotationCurve() const
{
    for (int id : kAngleEffects)
        if (SimpleFxItem(m_object, id).HasCurve())
            return true;
    return false;
}

double CEasyFx_RotSubPage::AngleAt(int id) const
{
    return m_object
               ? GetObjectRotationDegrees(m_object, const_cast<CEasyFx_RotSubPage*>(this)->GetPositionInObject(), id)
               : 0.0;
}

void CEasyFx_RotSubPage::SetAngle(int id, double degrees)
{
    SetObjectRotationDegrees(m_object, GetPositionInObject(), id, degrees);
}

// No flag records that the horizon was used; it is inferred from a fixed z angle other than 0
// together with a changed z position effect. A z position changed by other means therefore counts
// as well.
bool CEasyFx_RotSubPage::IsHorizonActive() const
{
    return m_object && !HasRotationCurve() && AngleAt(RFX_ROTATION_Z) != 0.0 &&
           SimpleFxItem(m_object, RFX_Z_POSITION).IsModified();
}

// Handlers call this before they write an angle, because it also tells the user why the turn is
// refused. A side of exactly ROTATION_MAX_SOURCE_SIDE still passes, and so does a page without an
// object.
bool CEasyFx_RotSubPage::CheckRotationSourceSize() const
{
    if (!m_object)
        return true;
    const SIZE s = GetSourceVideoSize(m_object);
    if (s.cx <= ROTATION_MAX_SOURCE_SIDE && s.cy <= ROTATION_MAX_SOURCE_SIDE)
        return true;
    char text[512];
    std::snprintf(text, sizeof text, LoadStringChecked(IDS_SOURCE_TOO_LARGE).c_str(), ROTATION_MAX_SOURCE_SIDE);
    ShowMessageText(text, MB_OK);
    return false;
}

// The zoom is stored in the z position effect, which is off at its default.
void CEasyFx_RotSubPage::StoreHorizonZoom(double degrees)
{
    const SIZE res{m_project->pi_Res[0], m_project->pi_Res[1]};
    const double display = GetScaledObjectAspect(m_object);
    // The height is rescaled by the ratio of the project's aspect to the object's: if the
    // project's is 1.5 times as large, 1080 lines count as 1620. An aspect of 0 or less leaves the
    // project's height and avoids the division.
    const double height = display > 0 ? res.cy * GetProjektAspectRatio(m_project) / display : res.cy;
    const double zoom = GetHorizonZoom(degrees, res.cx, height);
    SFXSetActive(m_object, RFX_Z_POSITION);
    // GetHorizonZoom returns only the excess, so 1.0 is added: an angle of 0 stores a factor of
    // exactly 1.
    m_object->ple_FXValues[RFX_Z_POSITION] = EffectValueToPoint(zoom + 1.0);
    if (m_object->ple_FXValues[RFX_Z_POSITION] == GetEffectDefaultValue(RFX_Z_POSITION, 0))
        SFXSetPassive(m_object, RFX_Z_POSITION);
}

void CEasyFx_RotSubPage::SetText(int id, int value)
{
    if (m_hWnd)
        SetDlgItemText(id, std::to_string(value).c_str());
}

void CEasyFx_RotSubPage::UpdateControls()
{
    if (m_hWnd) {
        // True only with both object and project set. The expression for the quarter turns tests
        // it first, so that the effect queries after it never see a null object.
        const bool usable = IsUsable();
        // The reset button is only disabled and stays in view, while the controls in the list
        // below disappear altogether.
        if (CWnd* reset = GetDlgItem(IDC_EASYFXROT_RESET))
            reset->EnableWindow(usable);
        for (int id : {IDC_EASYFXROT_ROTZ,         IDC_EASYFXROT_EDT_ROTZ,    IDC_EASYFXROT_LOAD,
                       IDC_EASYFXROT_SAVE,         IDC_EASYFXROT_PRESETS,     IDC_EASYFXROT_MIRROR_VERT,
                       IDC_EASYFXROT_MIRROR_HORIZ, IDC_EASYFXROT_LEFT90,      IDC_EASYFXROT_RIGHT90,
                       IDC_EASYFXROT_ROTZ_FDR,     IDC_EASYFXROT_ROTHORI_EDT, IDC_EASYFXROT_HORIZON_LABEL,
                       IDC_EASYFXROT_MIRROR_LABEL, IDC_EASYFXROT_RETICULE,    IDC_EASYFXSP_EMPTY1,
                       IDC_EASYFXSP_EMPTY2,        IDC_EASYFXROT_ROTX,        IDC_EASYFXROT_ROTY,
                       IDC_EASYFXROT_EDT_ROTX,     IDC_EASYFXROT_EDT_ROTY})
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(usable ? SW_SHOW : SW_HIDE);
        // Quarter turns only for pictures not turned about x or y.
        const bool turns = usable && !SFXIsActive(m_object, FX_ROTATION_X) && !SFXIsActive(m_object, FX_ROTATION_Y) &&
                           !HasRotationCurve() && (ObjectMediaFlags(m_object) & MF_PICTURE);
        for (int id : {IDC_EASYFXROT_LEFT90, IDC_EASYFXROT_RIGHT90})
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(turns);
    }
    RefreshRotationControls(0);
    ShowQuadInTracker(GetPositionInObject());
    CEasyFx_Base_SizePos::UpdateControls();
}

// Brings knobs, edits and fader in line with the object at the current position. exceptId is an
// effect id, not a control id: OnKnobChanged passes the effect it has just written, so the knob
// being turned is not set against the user's hand. The edits are rewritten in any case.
void CEasyFx_RotSubPage::RefreshRotationControls(int exceptId)
{
    if (!m_hWnd)
        return;
    // A knob's middle stands for no rotation, so 180 is added: an angle of 0 shows as 180 and 90
    // as 270. Without an object the knobs go to 0.
    for (int i = 0; i < 3; ++i)
        if (kAngleEffects[i] != exceptId && m_knobs[i].m_hWnd)
            m_knobs[i].SetValue(
                m_object ? static_cast<long>(RoundedAngle(NormalizeDegrees(AngleAt(kAngleEffects[i]) + 180))) : 0,
                FALSE);
    for (int i = 0; i < 3; ++i)
        SetText(static_cast<int>(kAngleEditIds[i]), RoundedAngle(AngleAt(kAngleEffects[i])));
    const bool horizon = IsHorizonActive();
    double h = AngleAt(RFX_ROTATION_Z);
    // The fader has its zero in the middle, so angles beyond half a turn become negative: 350
    // turns into -10 and position -1000.
    if (h > 180)
        h -= 360;
    SetText(IDC_EASYFXROT_ROTHORI_EDT, horizon ? RoundedAngle(AngleAt(RFX_ROTATION_Z)) : 0);
    if (m_horizonFader.m_hWnd)
        m_horizonFader.SetPos(horizon ? RoundedAngle(h * 100) : 0, FALSE, FALSE);
}

void CEasyFx_RotSubPage::BindGeometry()
{
    if (!m_object)
        return;
    m_geometry.SetObject(m_object, FindVIPOfObject(m_object), FindTrackOfObjectInProjekt(nullptr, m_object),
                         m_object->ple_StartZeit);
}

void CEasyFx_RotSubPage::ShowQuadInTracker(int32_t position)
{
    if (!m_object || !m_project || !m_trackerOwner || !m_geometry.Object)
        return;
    m_geometry.Position = position;
    m_geometry.DstRect = m_geometry.GetDstRect();
    const IntQuad q = m_geometry.GetDstQuadInUnits(SIZEPOS_MONITOR);
    TrackerQuad t{};
    for (int i = 0; i < 4; ++i)
        t.p[i] = q.p[i];
    m_trackerOwner->SetTrackerQuad(t, true);
}

void CEasyFx_RotSubPage::EnterMonitorMode()
{
    // A second entry would save TRACKER_MODE_SHOW_ONLY as the former mode, and LeaveMonitorMode
    // would then restore that instead of the mode found at first.
    if (m_monitorModeOn)
        return;
    if (!m_trackerOwner)
        AttachToMonitor();
    // Titles keep the tracker's mode. The flag stays false on this path, so a later call for
    // another object can still enter.
    if (!m_trackerOwner || !IsUsable() || (ObjectMediaFlags(m_object) & MF_TITLE))
        return;
    m_savedTrackerMode = m_trackerOwner->SetTrackerMode(TRACKER_MODE_SHOW_ONLY);
    m_monitorModeOn = true;
    RECT monitor{};
    if (m_trackerOwner->GetTrackerMonitorRect(&monitor))
        m_geometry.SetPreviewRect(monitor);
}

void CEasyFx_RotSubPage::LeaveMonitorMode()
{
    if (!m_monitorModeOn)
        return;
    if (!m_trackerOwner)
        AttachToMonitor();
    if (m_trackerOwner)
        m_trackerOwner->SetTrackerMode(m_savedTrackerMode);
    // The flag is cleared even if no tracker could be reached, otherwise the next EnterMonitorMode
    // would return at its first test.
    m_monitorModeOn = false;
}

void CEasyFx_RotSubPage::SetActive(bool active)
{
    if (active) {
        CEasyFx_Base_SizePos::SetActive(true);
        if (m_hWnd && IsDlgButtonChecked(IDC_EASYFXROT_RETICULE) == BST_CHECKED)
            SetReticuleShown(true);
        // The geometry is bound before the mode is entered, because EnterMonitorMode gives it the
        // monitor's rectangle and ShowQuadInTracker then computes the outline from both.
        BindGeometry();
        EnterMonitorMode();
        ShowQuadInTracker(GetPositionInObject());
    } else {
        // The grid is hidden but kept, and its check box stays as it is, so the next activation
        // brings it back.
        if (m_reticule && m_reticule->m_hWnd)
            m_reticule->ShowWindow(SW_HIDE);
        RefreshRotationControls(0);
        LeaveMonitorMode();
        CEasyFx_Base_SizePos::SetActive(false);
    }
}

void CEasyFx_RotSubPage::OnObjectChanged(ProjektInfo* project, PlayListEntry* object)
{
    CEasyFx_Base_SizePos::OnObjectChanged(project, object);
    // A hidden page leaves geometry and tracker alone; SetActive catches up on both when the page
    // is shown.
    if (m_hWnd && IsPageVisible()) {
        BindGeometry();
        EnterMonitorMode();
    }
    if (m_hWnd)
        UpdateControls();
}

void CEasyFx_RotSubPage::OnBeforeObjectChange(int flag)
{
    CEasyFx_Base_SizePos::OnBeforeObjectChange(flag);
    // The tracker gets its former mode back before the object changes; OnObjectChanged enters
    // again if the page is visible and the new object suits it.
    LeaveMonitorMode();
    if (m_project && m_object)
        GetPictureServices().InvalidateObjectFrameCache(m_object, FRAME_CACHE_OBJECT_CHANGED);
}

void CEasyFx_RotSubPage::PlaybackStarted(ProjektInfo* project)
{
    CEasyFx_Base_SizePos::PlaybackStarted(project);
    // m_monitorModeOn stays set during playback although the former mode is back, which tells
    // PlaybackStopped to switch to show-only again.
    if (m_trackerOwner && m_monitorModeOn)
        m_trackerOwner->SetTrackerMode(m_savedTrackerMode);
}

void CEasyFx_RotSubPage::PlaybackStopped(ProjektInfo* project)
{
    CEasyFx_Base_SizePos::PlaybackStopped(project);
    // The mode is saved anew, since it may have changed while the arrangement played.
    if (m_trackerOwner && m_monitorModeOn)
        m_savedTrackerMode = m_trackerOwner->SetTrackerMode(TRACKER_MODE_SHOW_ONLY);
}

void CEasyFx_RotSubPage::MarkerChanged(ProjektInfo* project, MarkerListEntry* marker)
{
    // A cursor move is reported as a change of the start marker, as PLERangeObject::SetCursor
    // does. An animated angle can differ at the new position, so the controls and the outline are
    // read again.
    CEasyFx_Base_SizePos::MarkerChanged(project, marker);
    RefreshRotationControls(0);
    ShowQuadInTracker(GetPositionInObject());
}

// Turning counts the shorter way round: from 350 to 10 is 20 degrees on.
void CEasyFx_RotSubPage::OnKnobChanged(int knobId, int value)
{
    // The flag is static, so it holds for all calls: a knob message raised while one is being
    // handled returns at once and leaves m_lastKnobValue alone.
    static bool running = false;
    const int effect = EffectOfKnob(knobId);
    if (running || effect < 0)
        return;
    FlagScope guard(running);
    int delta = value - m_lastKnobValue;
    if (delta > 180)
        delta -= 360;
    else if (delta < -180)
        delta += 360;
    if (m_object) {
        if (!CheckRotationSourceSize()) {
            // The knob's position is recorded even when the turn is refused, so that the refused
            // distance is not added to the next movement.
            m_lastKnobValue = value;
            return;
        }
        const int current = RoundedAngle(AngleAt(effect));
        // Normally the movement is added to the angle: 40 degrees and a delta of 20 give 60. After
        // m_absoluteNext was set, the knob's own value counts once, so 270 gives 90 degrees
        // whatever the angle was.
        const int wanted = m_absoluteNext ? value - 180 : current + delta;
        m_absoluteNext = false;
        if (wanted != current) {
            SetAngle(effect, wanted);
            // Without a curve the effect is on exactly while its angle is not 0.
            if (!HasRotationCurve())
                wanted != 0 ? SFXSetActive(m_object, effect) : SFXSetPassive(m_object, effect);
            RedrawVideoAtCursor(m_project);
            if (SimpleFxItem(m_object, effect).HasCurve())
                InsertKeysAtPosition(GetPositionInObject());
            RefreshRotationControls(effect);
        }
    }
    m_lastKnobValue = value;
}

void CEasyFx_RotSubPage::OnHorizonFader(int hundredths)
{
    static bool running = false;
    if (running || !m_object || !m_project)
        return;
    FlagScope guard(running);
    const double c = hundredths * 0.01;
    // The angle is rewritten only if it differs after rounding to whole degrees, and normalising
    // makes -10 and 350 compare as equal. The zoom below is stored on each movement.
    if (RoundedAngle(NormalizeDegrees(AngleAt(RFX_ROTATION_Z))) != RoundedAngle(NormalizeDegrees(c))) {
        SetAngle(RFX_ROTATION_Z, c);
        RefreshRotationControls(0);
    }
    StoreHorizonZoom(c);
    RedrawVideoAtCursor(m_project);
}

void CEasyFx_RotSubPage::CommitRotationEdit(int editId, const std::string& text)
{
    if (!m_object || !m_project)
        return;
    if (!CheckRotationSourceSize()) {
        // A refused entry puts the three edits to 0 and ends before the commit, so the object
        // stays as it was.
        for (unsigned id : kAngleEditIds)
            SetText(static_cast<int>(id), 0);
        return;
    }
    const int value = ParseAngleText(text);
    if (editId == IDC_EASYFXROT_ROTHORI_EDT) {
        // For a picture turned without the horizon, RefreshRotationControls shows 0 in this edit.
        // Leaving the edit commits that 0, and without this test it would wipe out the rotation.
        if (value == 0 && !IsHorizonActive() && GetStaticRotationDegrees(m_object, RFX_ROTATION_Z) != 0.0)
            return;
        if (RoundedAngle(NormalizeDegrees(AngleAt(RFX_ROTATION_Z))) != RoundedAngle(NormalizeDegrees(value)))
            SetAngle(RFX_ROTATION_Z, value);
        StoreHorizonZoom(value);
    } else {
        int effect = -1;
        for (int i = 0; i < 3; ++i)
            if (static_cast<int>(kAngleEditIds[i]) == editId)
                effect = kAngleEffects[i];
        // An edit that belongs to no axis ends here, with nothing written or committed.
        if (effect < 0)
            return;
        if (RoundedAngle(AngleAt(effect)) != value)
            SetAngle(effect, value);
        if (HasRotationCurve())
            InsertKeysAtPosition(GetPositionInObject());
    }
    RefreshRotationControls(0);
    CommitChange(true);
}

// One undo step for a mirror, taken by the commit.
void CEasyFx_RotSubPage::SetReticuleShown(bool shown)
{
    if (shown && !m_reticule) {
        if (!m_trackerOwner)
            AttachToMonitor();
        HWND picture = m_trackerOwner ? m_trackerOwner->GetTrackerPictureWindow() : nullptr;
        auto reticule = std::make_unique<CEasyFx_Reticule>();
        // The window is kept only once it exists; after a failure the pointer stays empty and the
        // next request tries again.
        if (picture && reticule->Create(CWnd::FromHandle(picture)))
            m_reticule = std::move(reticule);
    }
    // SW_SHOWNA shows the grid without activating it, so the focus stays where the user is
    // working.
    if (m_reticule && m_reticule->m_hWnd)
        m_reticule->ShowWindow(shown ? SW_SHOWNA : SW_HIDE);
    if (!shown)
        RefreshRotationControls(0);
}

void CEasyFx_RotSubPage::OnMirror(int buttonId)
{
    if (!m_object || !m_project)
        return;
    const int id = buttonId == IDC_EASYFXROT_MIRROR_VERT ? FX_MIRROR_VERT : FX_MIRROR_HORIZ;
    // The button is a toggle that takes its state from the object, so pressing it twice restores
    // the picture.
    SFXIsActive(m_object, id) ? SFXSetPassive(m_object, id) : SFXSetActive(m_object, id);
    CommitChange(true);
}

void CEasyFx_RotSubPage::OnQuarterTurn(bool right)
{
    if (!m_object || !m_project)
        return;
    // The test is for equality: only an object whose sole media flag is MF_PICTURE turns by its
    // quarter-turn code, all others by degrees about z.
    if (ObjectMediaFlags(m_object) == MF_PICTURE) {
        // A left turn adds three right turns, which keeps the unsigned count from dropping below
        // 0: code 0 turned left gives 3, and code 3 turned right gives 4 % 4 = 0.
        const uint32_t count = RotationCode(m_object->ple_PictureFlags) + (right ? 1u : 3u);
        SetObjectRotation(m_object, count % 4);
    } else {
        SetObjectRotationDegrees(m_object, -1, RFX_ROTATION_Z,
                                 GetStaticRotationDegrees(m_object, RFX_ROTATION_Z) + (right ? 90.0 : -90.0));
    }
    RefreshRotationControls(0);
    CommitChange(true);
}

void CEasyFx_RotSubPage::OnReset()
{
    if (!m_object || !m_project)
        return;
    // Only the three angles are reset; mirrors, size and position keep their values.
    for (int id : kAngleEffects)
        SimpleFxItem(m_object, id).Reset();
    RefreshRotationControls(0);
    CommitChange(true);
}

void CEasyFx_RotSubPage::OnMonitorResized(int cx, int cy)
{
    if (!m_trackerOwner)
        AttachToMonitor();
    if (!m_project || !m_object || !m_trackerOwner)
        return;
    // The new size is stored even while the page is inactive, and only the drawing of the outline
    // depends on its being active.
    m_geometry.SetPreviewRect(RECT{0, 0, cx, cy});
    if (IsActive())
        ShowQuadInTracker(GetPositionInObject());
}

void CEasyFx_RotSubPage::CopyToObject(PlayListEntry* target)
{
    for (int id : kCopiedRotationEffects)
        SimpleFxItem(target, id).CopyFromObject(m_object);
}

// Dropping the animation resets the rotations and the geometry's key
// frames and ends there.
bool CEasyFx_RotSubPage::InsertKeysAtPosition(int32_t position)
{
    static bool running = false;
    if (running || !IsUsable())
        return false;
    FlagScope guard(running);
    if (HasRotationCurve()) {
        if (AskTwoButtonsId(IDS_ANIMATION_PRESENT, IDS_DELETE_ANIMATION, IDS_KEEP_ANIMATION) == 1) {
            for (int id : kAngleEffects)
                SimpleFxItem(m_object, id).Reset();
            m_geometry.DeleteAllKeyframes();
        } else {
            // Any answer but 1 leaves the curves in place and sets the three effects passive. Both
            // answers return false, since no key was inserted.
            for (int id : kAngleEffects)
                SFXSetPassive(m_object, id);
        }
        return false;
    }
    for (int id : kAngleEffects) {
        // The value is read first, then written as a curve point, and only then is the effect set
        // passive; in another order the reading would come after the switch-off.
        const int64_t total = GetObjectRotationValue(m_object, position, id);
        RubberSetPointValue(m_object, id, position, static_cast<int32_t>(CheckRotationValue(total, id)));
        SFXSetPassive(m_object, id);
    }
    if (ObjectMediaFlags(m_object) & MF_PICTURE)
        for (int id : kAngleEffects)
            SetRubberCurveFlags(m_object, id, ROTATION_CURVE_FLAG);
    ReloadValues();
    return true;
}

void CEasyFx_RotSubPage::ReloadValues()
{
    // Selection -1 empties the box, because the object's new values no longer stand for the preset
    // chosen before.
    if (CWnd* presets = m_hWnd ? GetDlgItem(IDC_EASYFXROT_PRESETS) : nullptr)
        presets->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

bool CEasyFx_RotSubPage::ReloadAndUpdate()
{
    m_geometry.DstRect = m_geometry.GetDstRect();
    ShowQuadInTracker(GetPositionInObject());
    return true;
}

void CEasyFx_RotSubPage::OnPresetSelected(const std::string& name)
{
    // The lookup needs the exact name from the list, that is the translated one if there is one.
    // An unknown name leaves the object untouched.
    const auto preset = m_presets.find(name);
    if (!m_object || !m_project || preset == m_presets.end() || name.size() > MAX_PRESET_NAME)
        return;
    if (CWnd* box = m_hWnd ? GetDlgItem(IDC_EASYFXROT_PRESETS) : nullptr)
        box->SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
    (void)LoadEffectFileDefault(m_object, preset->second.c_str(), true);
    CommitChange(true);
}

void CEasyFx_RotSubPage::OnLoadEffects()
{
    if (!m_object || !m_project)
        return;
    (void)LoadImageEffectsCommand(m_object, false);
    RedrawVideoAtCursor(m_project);
}

// A preset's rotations are curves marked as a preset's.
void CEasyFx_RotSubPage::OnSavePreset()
{
    if (!m_object || !m_project)
        return;
    for (int id : kAngleEffects)
        SetRubberCurveFlags(m_object, id, ROTATION_CURVE_FLAG);
    // The list is read again only after a successful save, so that the new preset can be chosen at
    // once.
    if (SaveImageEffectPreset(m_object, PresetFolder().c_str()))
        FillPresetList();
}

BOOL CEasyFx_RotSubPage::PreTranslateMessage(MSG* msg)
{
    const HWND target = msg->hwnd;
    for (CZQ_Knob& knob : m_knobs) {
        if (!knob.m_hWnd || target != knob.m_hWnd)
            continue;
        // The value is read before the press is passed on, so OnKnobPressed gets the knob's
        // position from before the click can move it.
        if (msg->message == WM_LBUTTONDOWN)
            OnKnobPressed(static_cast<int>(knob.GetValue()));
        else if (msg->message == WM_LBUTTONDBLCLK)
            OnKnobDoubleClicked();
    }
    // One drag causes many change messages that write and redraw; the commit waits for the
    // button's release and so happens once for the whole drag.
    if (msg->message == WM_LBUTTONUP && target &&
        (target == m_horizonFader.m_hWnd || target == m_knobs[0].m_hWnd || target == m_knobs[1].m_hWnd ||
         target == m_knobs[2].m_hWnd))
        CommitChange(true);
    return CEasyFx_Base_SizePos::PreTranslateMessage(msg);
}

BOOL CEasyFx_RotSubPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_EASYFXROT_PRESETS:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            CWnd* box = GetDlgItem(IDC_EASYFXROT_PRESETS);
            const LRESULT index = box ? box->SendMessage(CB_GETCURSEL, 0, 0) : -1;
            // Without a selection the index is negative, which makes the length -1 as well, so no
            // preset is loaded.
            const LRESULT length = index >= 0 ? box->SendMessage(CB_GETLBTEXTLEN, index, 0) : -1;
            if (length >= 0) {
                // The extra character takes the terminating null that CB_GETLBTEXT writes; resize
                // then cuts it off so that the name matches its key in m_presets.
                std::string name(static_cast<size_t>(length) + 1, '\0');
                box->SendMessage(CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(name.data()));
                name.resize(static_cast<size_t>(length));
                OnPresetSelected(name);
            }
            return TRUE;
        }
        return CEasyFx_Base_SizePos::OnCommand(wParam, lParam);
    case IDC_EASYFXROT_LOAD: OnLoadEffects(); return TRUE;
    case IDC_EASYFXROT_SAVE: OnSavePreset(); return TRUE;
    case IDC_EASYFXROT_RESET: OnReset(); return TRUE;
    case IDC_EASYFXROT_MIRROR_VERT:
    case IDC_EASYFXROT_MIRROR_HORIZ: OnMirror(LOWORD(wParam)); return TRUE;
    case IDC_EASYFXROT_RETICULE:
        SetReticuleShown(IsDlgButtonChecked(IDC_EASYFXROT_RETICULE) == BST_CHECKED);
        return TRUE;
    case IDC_EASYFXROT_LEFT90:
    case IDC_EASYFXROT_RIGHT90: OnQuarterTurn(LOWORD(wParam) == IDC_EASYFXROT_RIGHT90); return TRUE;
    default: return CEasyFx_Base_SizePos::OnCommand(wParam, lParam);
    }
}

LRESULT CEasyFx_RotSubPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KNOB_CHANGED) {
        OnKnobChanged(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    }
    // A scroll message from a window's own scroll bar carries a null handle. The last test keeps
    // it from matching a fader that has no window.
    if (message == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == m_horizonFader.m_hWnd && m_horizonFader.m_hWnd) {
        OnHorizonFader(static_cast<int>(m_horizonFader.GetPos()));
        return 0;
    }
    return CEasyFx_Base_SizePos::WindowProc(message, wParam, lParam);
}
