/*
 * Shows a volume fader and a mute box whose changes are written to the objects at once.
 * ShowObjectVolumeDialog stores the wished corner and creates the window, and OnInitDialog loads
 * the object's state and places the window. Fader and mute changes reach the objects through
 * ForEachTarget. Losing the activation destroys a modeless window, after which PostNcDestroy
 * deletes the dialog; a modal dialog stays its caller's property.
 */
#include "editing/ObjectVolumeDialog.h"

#include "editing/ObjectVolume.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "ResourceIds.h"

#include <cmath>

namespace {

constexpr uint32_t kAudioOrMidi = MF_AUDIO_MASK | MF_MIDI;
constexpr int kNoCoordinate = 2147483647;

} // namespace

long ObjectVolumeFaderPosition(double db)
{
    // A level that is no number (a silent object's log) counts as the bottom.
    if (std::isnan(db) || db < -40.0)
        return 0;
    if (db > 20.0)
        return kObjectVolumeFaderMaximum;
    // Ten positions per decibel, counted from -40: 0 dB is position 400, +6 dB is 460.
    return std::lround((db + 40.0) * 10.0);
}

// Position 0 is -40 dB, a gain of 0.01, so the bottom of the fader is not silence.
double ObjectVolumeFaderDb(long position) { return static_cast<double>(position) * 0.1 - 40.0; }

BEGIN_MESSAGE_MAP(CObjectVolumeDlg, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_OBJECT_VOLUME_MUTE, OnMuteClicked)
END_MESSAGE_MAP()

CObjectVolumeDlg::CObjectVolumeDlg(ProjektInfo* project, PlayListEntry* object, CWnd* parent, bool showMuteBox)
    : CZQPako_BeautyDialog(IDD_OBJECT_VOLUME, parent), m_project(project), m_object(object), m_showMuteBox(showMuteBox)
{
    // The first audio object supplies the values to display, while changes go to all of them. If
    // there is none, m_object stays null and WindowProc refuses the window.
    if (!m_object) {
        m_object = FindFirstAudioObject(project);
        m_allObjects = true;
    }
}

INT_PTR CObjectVolumeDlg::DoModal()
{
    // Set before the loop starts, because the activation, cancel and destroy handlers all ask for
    // it.
    m_modal = true;
    return CZQPako_BeautyDialog::DoModal();
}

// A window that fails to come up goes before the flag is set, so the caller
// still owns the dialog then.
BOOL CObjectVolumeDlg::Create(UINT templateId, CWnd* parent)
{
    if (!CZQPako_BeautyDialog::Create(templateId, parent))
        return FALSE;
    m_ownsItself = true;
    return TRUE;
}

void CObjectVolumeDlg::DoDataExchange(CDataExchange* dx)
{
    CZQPako_BeautyDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_OBJECT_VOLUME_MUTE, m_mute);
}

BOOL CObjectVolumeDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterControlName("IDC_SCROLLBAR_VERTICAL", IDC_OBJECT_VOLUME_FADER, &m_fader, nullptr);
    if (!LoadDialogLayout("CObjectVolumeDlg.ini", false))
        return FALSE;
    m_fader.SetRange(0, kObjectVolumeFaderMaximum, ObjectVolumeFaderPosition(0.0));
    if (m_object) {
        // Silence shows at the bottom, not at the 0 dB its tiny level would give.
        const long position = m_object->ple_Volume == 0 ? 0 : ObjectVolumeFaderPosition(GetObjectVolumeDb(m_object));
        m_fader.SetPos(position, FALSE, FALSE);
        m_mute = (m_object->ple_Flags & PLE_MUTED) ? 1 : 0;
    }
    PlaceWindow();
    // Carries m_mute into the check box, so it has to come after the object's flag was read.
    UpdateData(FALSE);
    return TRUE;
}

void CObjectVolumeDlg::PlaceWindow()
{
    // Centring comes first so that a coordinate without a wish keeps its centred value. A wished
    // left of 500 with the window at 300 shifts it by 200.
    CenterWindow();
    CRect window;
    GetWindowRect(&window);
    window.OffsetRect(m_left ? *m_left - window.left : 0, m_top ? *m_top - window.top : 0);
    if (!m_showMuteBox) {
        CWnd* box = GetDlgItem(IDC_OBJECT_VOLUME_MUTE);
        CRect client;
        box->GetClientRect(&client);
        box->ShowWindow(SW_HIDE);
        // The window shrinks by the height of the hidden box, before the test against the work
        // area uses its bottom edge.
        window.bottom -= client.Height();
    }
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // Opened near the bottom of the screen, the pop-up stands above the point.
    if (window.bottom > work.bottom)
        window.OffsetRect(0, -window.Height());
    MoveWindow(&window, FALSE);
}

template <class Change>
void CObjectVolumeDlg::ForEachTarget(Change&& change)
{
    // A single object is changed whatever its media type; the audio and MIDI test applies only to
    // all-objects mode.
    if (!m_allObjects) {
        change(m_object);
        return;
    }
    if (!m_project)
        return;
    for (SampleInfo* track : TracksOf(m_project))
        for (PlayListEntry* object : ObjectsOf(track))
            if (ObjectMediaFlags(object) & kAudioOrMidi)
                change(object);
}

void CObjectVolumeDlg::OnVolumeChanged()
{
    const double db = ObjectVolumeFaderDb(m_fader.GetPos());
    ForEachTarget([db](PlayListEntry* object) { SetObjectVolumeDb(object, db, false, true); });
}

void CObjectVolumeDlg::OnMuteClicked()
{
    UpdateData(TRUE);
    const bool mute = m_mute != 0;
    // Every target takes the state of the box instead of being flipped, so objects with differing
    // mutes end up alike.
    ForEachTarget([mute](PlayListEntry* object) {
        object->ple_Flags = (mute ? object->ple_Flags | PLE_MUTED : object->ple_Flags & ~PLE_MUTED) | PLE_REDRAW;
    });
}

LRESULT CObjectVolumeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Answering WM_CREATE with -1 makes the window creation fail; Create then returns FALSE and
    // ShowObjectVolumeDialog deletes the dialog.
    if (message == WM_CREATE && !HasVolumeTarget())
        return -1;
    // The second handle test matters before the fader exists: a null lParam would otherwise equal
    // its null handle.
    if (message == WM_VSCROLL && reinterpret_cast<HWND>(lParam) == m_fader.GetSafeHwnd() && m_fader.GetSafeHwnd())
        OnVolumeChanged();
    const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
    // A click elsewhere closes the pop-up.
    if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE && !m_modal && !m_closing) {
        // Set before OnCancel, since destroying the window can bring another deactivation. The
        // dialog may be deleted when OnCancel returns, so only the local result is used after it.
        m_closing = true;
        OnCancel();
    }
    return result;
}

// A modeless pop-up goes with its window; a modal one ends its loop.
void CObjectVolumeDlg::OnCancel()
{
    if (m_modal)
        CZQPako_BeautyDialog::OnCancel();
    else
        DestroyWindow();
}

void CObjectVolumeDlg::PostNcDestroy()
{
    CZQPako_BeautyDialog::PostNcDestroy();
    // While Create has not succeeded the flag is false, so a failed window does not delete the
    // dialog here and the caller's delete is the only one.
    if (m_ownsItself && !m_modal)
        delete this;
}

int ShowObjectVolumeDialog(ProjektInfo* project, PlayListEntry* object, CWnd* window, int x, int y, bool showMuteBox)
{
    if (!project)
        return 0;
    auto* dialog = new CObjectVolumeDlg(project, object, window, showMuteBox);
    CWnd* origin = window ? window : static_cast<CWnd*>(project->pi_View);
    POINT point{x, y};
    if (origin && origin->GetSafeHwnd())
        origin->ClientToScreen(&point);
    // The test uses the argument, not the converted point, because ClientToScreen has already
    // altered the marker value there. Both corners must be set before Create, which runs
    // PlaceWindow.
    if (x != kNoCoordinate)
        dialog->m_left = point.x;
    if (y != kNoCoordinate)
        dialog->m_top = point.y;
    if (!dialog->Create(IDD_OBJECT_VOLUME, window)) {
        delete dialog;
        return 0;
    }
    dialog->ShowWindow(SW_SHOW);
    return 1;
}
