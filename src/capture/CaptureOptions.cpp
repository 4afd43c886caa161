/*
 * Runs the options dialog on a private copy of the post-recording settings: the constructor loads
 * it, OnInitDialog shows it, and OnOK collects the controls and saves it. The toggle handlers keep
 * dependent controls consistent, with chapters on one side and scenes or commercials on the other.
 * OnInitDialog calls three of them itself, so the opening state follows the same rules as later
 * clicks. Burning is kept apart in burnAfterRecording, and switching it on or changing the disc
 * type acts on the disc services at once, before OK.
 */
#include "capture/CaptureOptions.h"

#include "ResourceIds.h"
#include "listeners/DiscServices.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "shell/ProgramIni.h"

#include "platform/user/ComboBox.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

#include <iterator>

namespace {

// The disc types of the list in their order: the type and its name.
struct DiscTypeEntry {
    int type;
    UINT name;
};
// The row order is part of the saved settings, because burnDiscType holds a row and not a type: a
// stored 1 means the second entry, type 3. Reordering the table would change what stored values
// select, and the list must show the rows in this order.
constexpr DiscTypeEntry kDiscTypes[] = {{0, 2884}, {3, 2887}, {2, 2885}, {1, 2886}};

// The position in the array is the commercial mode, both when the buttons are checked and when
// OnOK reads them.
constexpr int kCommercialRadios[] = {IDC_CAPOPT_MARK_ONLY, IDC_CAPOPT_CUT_AT_MARKERS, IDC_CAPOPT_CUT_AND_DELETE};
// Controls of the skin that this dialog leaves off.
constexpr int kSkinControlsOff[] = {6382, 6383, 6386};
constexpr UINT kDiscCapacityNotice = 2775;
// The TV recorder's flag word: its bit 4 is the first burn choice.
constexpr uint32_t kRecorderBurnFlag = 0x10;
constexpr int32_t kRecorderFlagsDefault = 1184;

} // namespace

BEGIN_MESSAGE_MAP(CCaptureOptions, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_CAPOPT_SCENES, OnScenesToggled)
    ON_BN_CLICKED(IDC_CAPOPT_COMMERCIALS, OnCommercialsToggled)
    ON_BN_CLICKED(IDC_CAPOPT_CHAPTERS, OnChaptersToggled)
    ON_BN_CLICKED(IDC_CAPOPT_BURN, OnBurnToggled)
    ON_CONTROL(CBN_SELCHANGE, IDC_COMBO_CAPTURE_BURNDISCTYPE, OnDiscTypeChanged)
    ON_BN_CLICKED(IDC_CAPOPT_CHAPTER_SETTINGS, OnChapterSettings)
    ON_BN_CLICKED(IDC_CAPOPT_DISC_SETTINGS, OnDiscSettings)
END_MESSAGE_MAP()

CCaptureOptions::CCaptureOptions(int mode, CWnd* parent)
    : CRemoteControlDialog(IDD_CAPTURE_OPTIONS, parent), m_mode(mode), m_settings(PostRecordingSettings::Load())
{
    CProgramIni* ini = GetAppIni();
    const int32_t recorderFlags = ini ? ini->GetIniInt("Video Settings", "VidRecFlags", kRecorderFlagsDefault)
                                      : kRecorderFlagsDefault;
    // Starting value for a caller that sets none. The default flag word 1184 is 0x4A0, in which
    // bit 0x10 is clear, so burning is off without an ini entry.
    burnAfterRecording = (uint32_t(recorderFlags) & kRecorderBurnFlag) ? 1 : 0;
    commercialModeIndex = m_settings.commercialMode;
}

CCaptureOptions::~CCaptureOptions() = default;

// The two kinds of recording keep separate bits, so changing one leaves the other's choice alone.
// Any mode other than kModeCapture uses the DV bit.
uint32_t CCaptureOptions::SceneRecognitionBit() const
{
    return m_mode == kModeCapture ? PostRecordingSettings::kSceneRecognition
                                  : PostRecordingSettings::kSceneRecognitionDv;
}

// Without the list control the result is CB_ERR, which SelectedDiscTypeIndex reports as no
// selection.
LRESULT CCaptureOptions::SendToDiscTypes(UINT message, WPARAM wParam, LPARAM lParam) const
{
    const HWND list = ::GetDlgItem(GetSafeHwnd(), IDC_COMBO_CAPTURE_BURNDISCTYPE);
    return list ? ::SendMessage(list, message, wParam, lParam) : CB_ERR;
}

void CCaptureOptions::Enable(int id, bool on)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(on);
}

BOOL CCaptureOptions::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (!LoadDialogLayout("CCaptureOptions.ini", false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return TRUE;
    for (const DiscTypeEntry& entry : kDiscTypes) {
        // The temporary string lives until the end of the whole statement, so its pointer stays
        // valid while the message is handled.
        const LRESULT at = SendToDiscTypes(CB_ADDSTRING, 0,
                                              LPARAM(StringTableText(entry.name).c_str()));
        SendToDiscTypes(CB_SETITEMDATA, WPARAM(at), LPARAM(entry.type));
    }
    Enable(IDC_COMBO_CAPTURE_BURNDISCTYPE, false);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so opening the dialog neither changes the disc type nor
    // shows the capacity notice.
    SendToDiscTypes(CB_SETCURSEL, WPARAM(m_settings.burnDiscType), 0);
    CheckDlgButton(IDC_CAPOPT_BURN, burnAfterRecording ? BST_CHECKED : BST_UNCHECKED);
    Enable(IDC_COMBO_CAPTURE_BURNDISCTYPE, burnAfterRecording != 0);
    Enable(IDC_CAPOPT_DISC_SETTINGS, burnAfterRecording != 0);
    for (int id : kSkinControlsOff)
        Enable(id, false);
    const uint32_t flags = m_settings.flags;
    CheckDlgButton(IDC_CAPOPT_SCENES, (flags & SceneRecognitionBit()) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CAPOPT_TAKES, (flags & PostRecordingSettings::kSaveScenesAsTakes) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CAPOPT_IMPORT_SCENES, (flags & PostRecordingSettings::kImportScenes) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CAPOPT_COMMERCIALS, (flags & PostRecordingSettings::kFindCommercials) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CAPOPT_CHAPTERS, (flags & PostRecordingSettings::kCreateChapters) ? BST_CHECKED : BST_UNCHECKED);
    // A stored mode outside 0 to 2 falls back to 2, so one button is always checked: a 7 selects
    // the third.
    const int mode = commercialModeIndex >= 0 && commercialModeIndex <= 2 ? commercialModeIndex : 2;
    for (int i = 0; i < 3; ++i)
        CheckDlgButton(kCommercialRadios[i], i == mode ? BST_CHECKED : BST_UNCHECKED);
    // The controls must already be checked, since the handlers derive every enabled state from
    // them.
    OnScenesToggled();
    OnCommercialsToggled();
    OnChaptersToggled();
    return TRUE;
}

void CCaptureOptions::OnScenesToggled()
{
    const bool scenes = Checked(IDC_CAPOPT_SCENES);
    Enable(IDC_CAPOPT_TAKES, scenes);
    Enable(IDC_CAPOPT_IMPORT_SCENES, scenes);
    // Chapters are available only while neither scenes nor commercials is ticked.
    // OnCommercialsToggled tests the same pair, so the result does not depend on which box was
    // clicked last.
    Enable(IDC_CAPOPT_CHAPTERS, !scenes && !Checked(IDC_CAPOPT_COMMERCIALS));
}

void CCaptureOptions::OnCommercialsToggled()
{
    const bool commercials = Checked(IDC_CAPOPT_COMMERCIALS);
    for (int id : kCommercialRadios)
        Enable(id, commercials);
    Enable(IDC_CAPOPT_CHAPTERS, !commercials && !Checked(IDC_CAPOPT_SCENES));
}

// The other half of the exclusion: ticking chapters locks scenes and commercials, and clearing it
// releases them.
void CCaptureOptions::OnChaptersToggled()
{
    const bool chapters = Checked(IDC_CAPOPT_CHAPTERS);
    Enable(IDC_CAPOPT_SCENES, !chapters);
    Enable(IDC_CAPOPT_COMMERCIALS, !chapters);
    Enable(IDC_CAPOPT_CHAPTER_SETTINGS, chapters);
    if (!chapters)
        return;
    // The scene rule runs last so that its own enabling holds for the scene controls.
    const bool scenes = Checked(IDC_CAPOPT_SCENES);
    Enable(IDC_CAPOPT_TAKES, scenes);
    Enable(IDC_CAPOPT_IMPORT_SCENES, scenes);
}

void CCaptureOptions::OnBurnToggled()
{
    burnAfterRecording = Checked(IDC_CAPOPT_BURN) ? 1 : 0;
    if (burnAfterRecording) {
        // The current project is saved before OnDiscTypeChanged sets another disc type.
        GetDiscServices().SaveCurrentDiscProject();
        // Restores the row from the settings, which change only in OnOK, so a row picked earlier
        // in this dialog is lost when burning is switched off and on again.
        SendToDiscTypes(CB_SETCURSEL, WPARAM(m_settings.burnDiscType), 0);
        // Called directly because setting the selection from code raises no notification.
        OnDiscTypeChanged();
    }
    Enable(IDC_COMBO_CAPTURE_BURNDISCTYPE, burnAfterRecording != 0);
    Enable(IDC_CAPOPT_DISC_SETTINGS, burnAfterRecording != 0);
}

int CCaptureOptions::SelectedDiscTypeIndex() const
{
    const LRESULT at = SendToDiscTypes(CB_GETCURSEL, 0, 0);
    // CB_ERR is negative and becomes -1. The upper bound protects the callers that index
    // kDiscTypes.
    return at >= 0 && at < LRESULT(std::size(kDiscTypes)) ? int(at) : -1;
}

void CCaptureOptions::OnDiscTypeChanged()
{
    const int at = SelectedDiscTypeIndex();
    if (at < 0)
        return;
    GetDiscServices().SetCurrentDiscType(kDiscTypes[at].name);
    // The counter lives as long as the dialog object, so the notice appears at the first change
    // and not at later ones.
    if (m_discTypeChanges++ == 0)
        ShowMessageId(kDiscCapacityNotice, MB_OK);
}

void CCaptureOptions::OnChapterSettings() { GetDiscServices().EditChapterMarkerDefaults(kChapterMarkerDiscType); }

void CCaptureOptions::OnDiscSettings()
{
    if (burnAfterRecording)
        GetDiscServices().ShowDiscMakerSettings();
}

void CCaptureOptions::OnOK()
{
    const int at = SelectedDiscTypeIndex();
    // Without a selection the stored row is kept.
    if (at >= 0)
        m_settings.burnDiscType = at;
    const bool scenes = Checked(IDC_CAPOPT_SCENES);
    // Changes one bit and leaves the rest of the word alone, including the scene bit of the other
    // mode.
    auto set = [this](uint32_t bit, bool on) { m_settings.flags = on ? m_settings.flags | bit : m_settings.flags & ~bit; };
    set(SceneRecognitionBit(), scenes);
    set(PostRecordingSettings::kSaveScenesAsTakes, Checked(IDC_CAPOPT_TAKES) && scenes);
    set(PostRecordingSettings::kImportScenes, Checked(IDC_CAPOPT_IMPORT_SCENES) && scenes);
    set(PostRecordingSettings::kFindCommercials, Checked(IDC_CAPOPT_COMMERCIALS));
    set(PostRecordingSettings::kCreateChapters, Checked(IDC_CAPOPT_CHAPTERS));
    // If no button is checked, commercialModeIndex keeps its previous value.
    for (int i = 0; i < 3; ++i)
        if (Checked(kCommercialRadios[i]))
            commercialModeIndex = i;
    m_settings.commercialMode = commercialModeIndex;
    // Saved before the base class ends the dialog, so the new settings are in place when the
    // caller continues.
    m_settings.Save();
    CZQPako_BeautyDialog::OnOK();
}
