/*
 * Edits four crop margins as text and keeps them in step with a project record. kMarginEdits links
 * the edits, the effect codes and the project's margins: ShowMargins turns the project's numbers
 * into text, and ApplyMargins sends the edits back through the cleaning dialog. InitTestPicture
 * puts a temporary project into m_project and remembers the real one in m_movie; CloseTestPicture
 * undoes this, so the two belong together. The apply-to-all methods work on m_movie, not on the
 * project shown. While m_quiet is above zero, the edits' update notifications are swallowed.
 */
#include "effectpages/cleaning/TvCropPage.h"

#include "effectpages/CleaningEffects.h"
#include "effectpages/cleaning/CleaningDialog.h"
#include "effectpages/cleaning/CleaningIds.h"

#include "core/MainFrameServices.h"
#include "core/SettingsServices.h"
#include "core/SpecialFolders.h"
#include "gui/controls/ColorFrame.h"
#include "editing/AddFile.h"
#include "listeners/MixerServices.h"
#include "model/EffectValues.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "pictures/DIB.h"
#include "platform/mfc/DC.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace cleaning;

namespace {

constexpr int kResetCrop = 2199;
constexpr int kApplyPictures = 8199, kApplyVideos = 8200, kApplyTitles = 8201;
constexpr int kTestPictureStatic = 2195;
// The frame around the test picture, which paints around it.
constexpr int kTestPictureFrame = 5243;
// The margin edits in the order of m_margins, their codes and the
// project's margin each writes (left, top, right, bottom).
struct MarginEdit {
    int edit;
    int32_t code;
    size_t margin;
};
// A row's position is the index into m_margins, its last value the index into pi_SafeAreaMargins.
// Row 0 joins m_margins[0], the bottom edit, to the project's margin 3. DoDataExchange and
// ShowMargins both walk this table and so agree on the order.
constexpr MarginEdit kMarginEdits[] = {{kCropBottomEdit, kCropMarginBottom, 3},
                                       {kCropRightEdit, kCropMarginRight, 2},
                                       {kCropTopEdit, kCropMarginTop, 1},
                                       {kCropLeftEdit, kCropMarginLeft, 0}};
constexpr const char* kResetMargin = "10";
constexpr int kMarginDigits = 2;
// The kinds of the apply-to-all buttons: button, media flag, project bit.
struct KindRow {
    int button;
    uint32_t media;
    uint32_t projectBit;
};
// Indexed by CVCTVCrop::Kind, so the rows must stay in the order Pictures, Videos, Titles.
constexpr KindRow kKinds[] = {{kApplyPictures, MF_PICTURE, PI_FLAG_ANTI_CROP_PICTURES},
                              {kApplyVideos, MF_VIDEO, PI_FLAG_ANTI_CROP_VIDEOS},
                              {kApplyTitles, MF_TITLE, PI_FLAG_ANTI_CROP_TITLES}};
constexpr const char* kTestProjectName = "AntiCropping.prv";
constexpr const char* kTestPictureFile = "OrvexQuorbel.bmp";
constexpr const char* kTestPictureBitmap = "bitmaps\\AntiCropping.bmp";
// The option bit that inserts pictures with the program's newer insert flags.
constexpr uint32_t kNewerPictureInsert = 0x10000000;
constexpr uint32_t kPictureInsertNewer = 0x9000, kPictureInsert = 0x1000;
constexpr uint32_t kAntiCropSwitched = PLE_REDRAW;
// Where the program keeps the flag and the last margins (left, top, right,
// bottom); a margin is two digits.
constexpr const char* kSettingsSection = "TvCropping";
constexpr const char* kShowAreaKey = "ShowArea";
constexpr const char* kMarginKeys[] = {"MarginLeft", "MarginTop", "MarginRight", "MarginBottom"};
constexpr int32_t kMostMargin = 99;

} // namespace

TvCropSettings& GetTvCropSettings()
{
    // Loaded on the first call; later calls return the same object. A change to it reaches the
    // program settings only through SaveTvCropSettings.
    static TvCropSettings settings = LoadTvCropSettings();
    return settings;
}

TvCropSettings LoadTvCropSettings()
{
    SettingsServices& program = GetSettingsServices();
    TvCropSettings settings;
    settings.showArea = program.GetProgramSetting(kSettingsSection, kShowAreaKey, 0) != 0;
    for (size_t i = 0; i < settings.lastMargins.size(); ++i)
        settings.lastMargins[i] = std::clamp(program.GetProgramSetting(kSettingsSection, kMarginKeys[i], 0), 0,
                                             kMostMargin);
    return settings;
}

void SaveTvCropSettings()
{
    SettingsServices& program = GetSettingsServices();
    const TvCropSettings& settings = GetTvCropSettings();
    program.SetProgramSettingString(kSettingsSection, kShowAreaKey, settings.showArea ? "1" : "0");
    for (size_t i = 0; i < settings.lastMargins.size(); ++i)
        program.SetProgramSettingString(kSettingsSection, kMarginKeys[i],
                                        std::to_string(settings.lastMargins[i]).c_str());
}

CVCTVCrop::CVCTVCrop() : CCleaningPage(IDD_VC_TV_PICTURE, "CVCTVCrop.ini")
{
    m_showArea = GetTvCropSettings().showArea ? 1 : 0;
    // The last number starts at -1, outside the 0 to 99 that the stored margins use.
    for (const MarginEdit& e : kMarginEdits)
        m_edits.push_back({e.edit, e.code, -1});
}

// Defined here, where CDIB is a complete type, because the unique_ptr member has to delete it; the
// header only declares the class.
CVCTVCrop::~CVCTVCrop() = default;

std::vector<CCleaningPage::NamedControl> CVCTVCrop::NamedControls()
{
    return {{"IDC_MASTER_PREVIEW_TVCROPPING", kShowAreaCheck, nullptr},
            {"IDC_MASTER_RENDER_TVCROPPING", kRenderCheck, nullptr},
            {"IDC_MASTER_RESET_TVCROP", kResetCrop, nullptr},
            {"IDC_VC_APPLY_ALLBMPS", kApplyPictures, nullptr},
            {"IDC_VC_APPLY_ALLVIDEOS", kApplyVideos, nullptr},
            {"IDC_VC_APPLY_ALLTITLES", kApplyTitles, nullptr},
            {"IDC_STATIC_TEXT1", 4797, nullptr},
            {"IDC_STATIC_TEXT2", 4798, nullptr},
            {"IDC_STATIC_TEXT3", 4799, nullptr},
            {"IDC_STATIC_TEXT4", 4800, nullptr},
            {"IDC_STATIC_TEXT5", 4801, nullptr},
            {"IDC_STATIC_TEXT6", 4802, nullptr},
            {"IDC_STATIC_TEXT7", 4803, nullptr},
            {"IDC_HSEPERATOR1", 4789, nullptr},
            {"IDC_HSEPERATOR2", 4790, nullptr},
            {"IDC_MASTER_TVCROPPING_TOP", kCropTopEdit, nullptr},
            {"IDC_MASTER_TVCROPPING_LEFT", kCropLeftEdit, nullptr},
            {"IDC_MASTER_TVCROPPING_RIGHT", kCropRightEdit, nullptr},
            {"IDC_MASTER_TVCROPPING_BOTTOM", kCropBottomEdit, nullptr},
            {"IDC_TVCROP_FRAME", kTestPictureFrame, nullptr},
            {"IDC_MASTER_TVCROPPING_TESTPIC", kTestPictureStatic, &m_testPictureStatic}};
}

BOOL CVCTVCrop::OnInitDialog()
{
    // Showing the margins at creation writes nothing into the project.
    ++m_quiet;
    // The margin texts must be ready before SetUpPage, whose UpdateData copies them into the
    // edits.
    ShowMargins();
    // The result is kept so that the count is lowered after a failed set-up as well; otherwise the
    // edits' notifications would stay swallowed.
    const bool done = SetUpPage();
    --m_quiet;
    return done ? TRUE : FALSE;
}

bool CVCTVCrop::SetUpPage()
{
    // The page owns the loaded picture. Without one m_testPicture stays empty, the page still
    // opens and OnStaticPainted draws nothing.
    if (CDIB* picture = GetMainFrameServices().LoadFrameBitmap(kTestPictureBitmap))
        m_testPicture.reset(picture);
    if (!CCleaningPage::OnInitDialog())
        return false;
    HideForeignControls();
    if (m_testPictureStatic.GetSafeHwnd()) {
        m_testPictureStatic.CZQ_StaticListenerAccu::AddListener(static_cast<CZQ_StaticListener*>(this));
        if (auto* frame = dynamic_cast<CZQ_ColorFrame*>(GetDlgItem(kTestPictureFrame))) {
            frame->ClearClipAreas();
            frame->AddClipWindow(&m_testPictureStatic, nullptr);
        }
    }
    for (const MarginEdit& e : kMarginEdits)
        SendToItem(e.edit, EM_LIMITTEXT, kMarginDigits, 0);
    m_render = m_project ? m_project->pi_SafeAreaOn : 0;
    UpdateData(FALSE);
    return true;
}

void CVCTVCrop::HideForeignControls()
{
    // The page lies on the TV picture page's template; its three switches
    // are not the page's.
    for (int id : {kInterlaceCheck, kFlickerCheck, kAntiCroppingCheck})
        if (CWnd* item = GetDlgItem(id)) {
            item->ShowWindow(SW_HIDE);
            item->EnableWindow(FALSE);
        }
}

void CVCTVCrop::ShowValues()
{
    // Filling the edits makes them send EN_UPDATE, which OnCommand drops while the count is
    // raised. A count, unlike a flag, can be raised again inside another quiet stretch without
    // ending it early.
    ++m_quiet;
    UpdateData(FALSE);
    --m_quiet;
}

void CVCTVCrop::ApplyMargins()
{
    if (CVideoCleaningDlg* dialog = GetCleaningDialog(this))
        for (EditRow& row : m_edits) {
            // With -1 as the last number, a margin that has not changed is sent as well.
            row.last = -1;
            dialog->OnValueEdit(this, row.edit, row.effect, row.last);
        }
}

void CVCTVCrop::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, kShowAreaCheck, m_showArea);
    DDX_Check(dx, kRenderCheck, m_render);
    for (size_t i = 0; i < std::size(kMarginEdits); ++i)
        if (HasControl(kMarginEdits[i].edit))
            DDX_Text(dx, kMarginEdits[i].edit, m_margins[i]);
}

void CVCTVCrop::OnStaticPainted(const CZQ_Sender& sender, CDC* dc)
{
    if (sender.m_pSender != static_cast<void*>(&m_testPictureStatic) || !dc || !m_testPicture)
        return;
    // The size is asked at each painting, so the picture fills the control whatever its present
    // size.
    CRect client;
    m_testPictureStatic.GetClientRect(&client);
    m_testPicture->Draw(dc->GetSafeHdc(), 0, 0, client.Width(), client.Height(), 0, 0, TRUE);
}

BOOL CVCTVCrop::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Every accepted margin is written: the last number does not hold it back.
    if (HIWORD(wParam) == EN_UPDATE)
        for (EditRow& row : m_edits)
            if (row.edit == LOWORD(wParam)) {
                // The notification ends here, before the base class sees it.
                if (m_quiet)
                    return TRUE;
                row.last = -1;
            }
    return CCleaningPage::OnCommand(wParam, lParam);
}

LRESULT CVCTVCrop::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class handles the message first, so the preview is refreshed after the page has
    // painted.
    const LRESULT result = CCleaningPage::WindowProc(message, wParam, lParam);
    if (message == WM_PAINT)
        if (CVideoCleaningDlg* dialog = GetCleaningDialog(this))
            dialog->RefreshPreview();
    return result;
}

bool CVCTVCrop::OnButton(int id)
{
    switch (id) {
    case kShowAreaCheck: OnShowArea(); return true;
    case kRenderCheck: OnRender(); return true;
    case kResetCrop: OnReset(); return true;
    case kApplyPictures: OnApplyToAll(Pictures); return true;
    case kApplyVideos: OnApplyToAll(Videos); return true;
    case kApplyTitles: OnApplyToAll(Titles); return true;
    default: return false;
    }
}

void CVCTVCrop::OnShowArea()
{
    UpdateData(TRUE);
    // The settings object outlives the page, so the next page's constructor starts with this
    // choice.
    GetTvCropSettings().showArea = m_showArea != 0;
    SaveTvCropSettings();
    if (CVideoCleaningDlg* dialog = GetCleaningDialog(this))
        dialog->RefreshPreview();
}

void CVCTVCrop::OnRender()
{
    CVideoCleaningDlg* dialog = GetCleaningDialog(this);
    // Read before the object is tested, so RenderFlag follows the check even when there is no
    // object and nothing is written to the project.
    m_render = IsChecked(kRenderCheck) ? 1 : 0;
    if (!m_object)
        return;
    UpdateData(TRUE);
    if (m_project)
        m_project->pi_SafeAreaOn = m_render ? 1 : 0;
    // Switching on sends the margins in the edits again; switching off leaves the project's
    // numbers as they are.
    if (m_render)
        ApplyMargins();
    if (dialog)
        dialog->RefreshPreview();
}

void CVCTVCrop::OnReset()
{
    UpdateData(TRUE);
    m_showArea = 0;
    m_render = 0;
    for (CString& margin : m_margins)
        margin = kResetMargin;
    // The controls must show the new values first, because OnShowArea and OnRender read them back
    // from there. ApplyMargins is called separately: ShowValues keeps the edits quiet, and
    // OnRender sends margins only when rendering is on.
    ShowValues();
    ApplyMargins();
    OnShowArea();
    OnRender();
}

void CVCTVCrop::OnApplyToAll(Kind kind)
{
    // m_movie is set by InitTestPicture, so before that call the buttons change nothing.
    if (!m_movie)
        return;
    const KindRow& row = kKinds[kind];
    // The stored flag is the state before the click: from false, this call switches the whole kind
    // on.
    m_applyAll[kind] = !m_applyAll[kind];
    const bool on = m_applyAll[kind];
    for (SampleInfo* track : TracksOf(m_movie))
        for (PlayListEntry* o : ObjectsOf(track)) {
            // Objects already in the wanted state are passed over, so only those that change are
            // flagged for redrawing.
            if (!(ObjectMediaFlags(o) & row.media) || SFXIsActive(o, RFX_ANTI_CROPPING) == on)
                continue;
            if (on)
                SFXSetActive(o, RFX_ANTI_CROPPING);
            else
                SFXSetPassive(o, RFX_ANTI_CROPPING);
            o->ple_Flags |= kAntiCropSwitched;
        }
    if (on)
        m_movie->pi_Flags |= row.projectBit;
    else
        m_movie->pi_Flags &= ~row.projectBit;
    SetChecked(row.button, on);
}

void CVCTVCrop::SyncApplyAllButtons()
{
    if (!m_movie)
        return;
    if (!m_movie->pi_SafeAreaOn) {
        // A movie that never rendered its margins starts without anti-cropping.
        for (Kind kind : {Pictures, Videos, Titles}) {
            // OnApplyToAll flips the flag, so true here makes it switch the kind off.
            m_applyAll[kind] = true;
            OnApplyToAll(kind);
        }
        // With this set, the next call takes the comparing branch below and keeps the choices made
        // since.
        m_movie->pi_SafeAreaOn = 1;
        return;
    }
    for (Kind kind : {Pictures, Videos, Titles}) {
        const KindRow& row = kKinds[kind];
        bool some = false, lacking = false;
        for (SampleInfo* track : TracksOf(m_movie))
            for (PlayListEntry* o : ObjectsOf(track))
                if (ObjectMediaFlags(o) & row.media)
                    (SFXIsActive(o, RFX_ANTI_CROPPING) ? some : lacking) = true;
        const bool bit = (m_movie->pi_Flags & row.projectBit) != 0;
        m_applyAll[kind] = bit;
        // The button is undecided when the objects disagree among themselves or with the project
        // bit. With two pictures, one anti-cropped, both some and lacking are true; the flag then
        // goes to false, so the next click switches anti-cropping on for both. A movie without
        // objects of the kind shows the bit alone.
        if ((some && lacking) || (some && !bit) || (lacking && bit)) {
            m_applyAll[kind] = false;
            if (HasControl(row.button))
                CheckDlgButton(row.button, BST_INDETERMINATE);
            continue;
        }
        SetChecked(row.button, m_applyAll[kind]);
    }
}

void CVCTVCrop::ShowMargins()
{
    for (size_t i = 0; i < std::size(kMarginEdits); ++i) {
        // Sixteen characters hold any 32-bit number: the longest, -2147483648, takes eleven and
        // the closing zero.
        char text[16];
        std::snprintf(text, sizeof text, "%d", m_project ? m_project->pi_SafeAreaMargins[kMarginEdits[i].margin] : 0);
        m_margins[i] = text;
    }
}

void CVCTVCrop::InitTestPicture()
{
    CVideoCleaningDlg* dialog = GetCleaningDialog(this);
    if (!dialog || m_testShown)
        return;
    m_movie = dialog->Project();
    ProjektInfo* test = CreateProjektForFile(kTestProjectName, m_movie);
    if (!test)
        return;
    // Set only once the test project exists, so a failed creation can be tried again and leaves
    // CloseTestPicture nothing to undo.
    m_testShown = true;
    if (m_movie) {
        // The test project takes the movie's size, aspect ratio and frame rate, so the margins are
        // previewed on a picture of the same shape.
        test->pi_Res[0] = m_movie->pi_Res[0];
        test->pi_Res[1] = m_movie->pi_Res[1];
        test->pi_AspectRatio = m_movie->pi_AspectRatio;
        test->pi_FrameRate = m_movie->pi_FrameRate;
    }
    test->pi_Flags &= ~PI_FLAG_ANTI_CROP_PICTURES;
    char path[MAX_PATH] = {};
    GetProgramFolderPath(path, "Default", kTestPictureFile, false);
    const uint32_t insert = (GetSettingsServices().GetProgramOptionFlags() & kNewerPictureInsert) ? kPictureInsertNewer
                                                                                                  : kPictureInsert;
    if (PlayListEntry* picture = AddFileToArrangement(path, nullptr, 0, 0, test, 2, 1, 0, insert, 0);
        picture && m_object) {
        // The test picture carries the same effect switches as the current object.
        picture->ple_FXFlags = m_object->ple_FXFlags;
        picture->ple_FXFlags2 = m_object->ple_FXFlags2;
        picture->ple_FXActive = m_object->ple_FXActive;
    }
    test->pi_SafeAreaOn = m_movie ? m_movie->pi_SafeAreaOn : 0;
    m_render = 1;
    GetMixerServices().SetMixerProject(test);
    m_project = test;
    const bool movieHasMargins = m_movie &&
                                 std::any_of(std::begin(m_movie->pi_SafeAreaMargins),
                                             std::end(m_movie->pi_SafeAreaMargins), [](int32_t m) { return m != 0; });
    // The four margins are taken as one set. A movie with 0, 0, 0, 5 keeps all four, zeros
    // included; only 0, 0, 0, 0 falls back to the margins used last.
    for (size_t i = 0; i < 4; ++i)
        test->pi_SafeAreaMargins[i] = movieHasMargins ? m_movie->pi_SafeAreaMargins[i]
                                                      : GetTvCropSettings().lastMargins[i];
    dialog->ShowProject(test);
    // Reads m_project, so it has to follow the switch to the test project above.
    ShowMargins();
    SyncApplyAllButtons();
    SetProjektChangeCount(test, GetProjektChangeCount(test) - 1);
    ShowValues();
}

void CVCTVCrop::CloseTestPicture()
{
    if (!m_testShown)
        return;
    m_testShown = false;
    // UpdateData needs a window, and the page's window may already be gone.
    if (GetSafeHwnd())
        UpdateData(TRUE);
    ProjektInfo* test = m_project;
    // Taken before the test project is closed; the next InitTestPicture offers these margins to a
    // movie that has none.
    std::copy(std::begin(test->pi_SafeAreaMargins), std::end(test->pi_SafeAreaMargins),
              GetTvCropSettings().lastMargins.begin());
    // The page, the dialog and the mixer all go back to the movie before CloseProjekt, so that
    // none of them is left with the closed test project.
    m_project = m_movie;
    if (CVideoCleaningDlg* dialog = GetCleaningDialog(this))
        dialog->ShowProject(m_movie);
    GetMixerServices().SetMixerProject(m_movie);
    SetProjektChangeCount(test, 0);
    CloseProjekt(test);
    CloseUnusedWaveProjekte();
}
