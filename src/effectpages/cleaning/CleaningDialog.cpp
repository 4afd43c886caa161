/*
 * Runs the modal dialog that adjusts brightness, colours, sharpness and interlacing of one object,
 * with a preview player of its own. Open must succeed before DoModal; OnInitDialog then takes the
 * undo copy, builds tabs and pages, and RememberCurrentObject loads the object and starts the
 * player. A change in a fader, list or edit goes through SetEffectFromControl to m_effects, after
 * which ShowRow aligns the row's other controls and the preview is refreshed. While m_showing is
 * above zero, reports from controls set by the program are ignored. The player is deleted before
 * OK or Cancel is carried out, and object flags are changed under VideoDrawMutex.
 */
#include "effectpages/cleaning/CleaningDialog.h"

#include "effectpages/cleaning/CleaningIds.h"
#include "effectpages/cleaning/MasterCleaningDialog.h"
#include "effectpages/CopyTargets.h"

#include "audio/Playback.h"
#include "audio/ShellServices.h"
#include "core/StringTable.h"
#include "core/UsageCounterServices.h"
#include "editing/SystemHelpers.h"
#include "gui/controls/ColorFrame.h"
#include "gui/core/GuiLibrary.h"
#include "listeners/EffectPageServices.h"
#include "listeners/ViewServices.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "model/EffectValues.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "monitor/AsyncVideoPlayer.h"
#include "monitor/PlayerGeometry.h"
#include "pictures/DIB.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/FrameworkIds.h"
#include "platform/profile/Profile.h"
#include "transport/controls/PositionSliderSkin.h"
#include "platform/user/ToolTips.h"
#include "titles/ComboDropWidth.h"
#include "transport/controls/SkinPictures.h"
#include "video/SourcePreparation.h"
#include "video/VideoOutput.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

using namespace cleaning;

namespace {

constexpr uint32_t kObjectChanged = PLE_REDRAW;
// The help topics of dialogs follow their template ids.
constexpr uint32_t kDialogHelpTopics = 0x20000;
constexpr COLORREF kTabTextColor = RGB(67, 75, 85);
constexpr COLORREF kBevelDark = RGB(69, 69, 69), kBevelLight = RGB(133, 133, 133);
// The upper bevel line beside the tab buttons is drawn only when more than this many pixels remain
// to their right.
constexpr int kTabBand = 3;
constexpr int kTabCount = 4;
// The pages a dialog may hold: the four tabs and the TV cropping of the
// movie's dialogs.
constexpr int kPageSlots = 5;
// The texts of the tabs must follow one another in the string table: tab 0 takes 813 and tab 3
// takes 816.
constexpr unsigned kFirstTabText = 813;
constexpr int kTabTextRoom = 30;
constexpr int kPreviewFrameMargin = 6;
// The frame-cache level the player keeps the object at.
constexpr int kPlayerCacheLevel = 4;
// The PLAY button blinks between two of its pictures while playing.
constexpr int kBlinkAnimation = 11, kBlinkIntervalMs = 500;
constexpr short kBlinkFrom = 0, kBlinkTo = 5;
constexpr const char* kSliderSection = "IDC_IE_POS_SLIDER";
constexpr RECT kDefaultSliderPlacement{0, 189, 50, 210};
// The standard tool-tip record holds this many characters.
constexpr size_t kToolTipLength = 79;
constexpr const char* kEllipsis = "...";
// Names this long or longer get the ellipsis.
constexpr size_t kNameTipEllipsisFrom = 29;

// Points to the dialog without owning it; OpenVideoCleaningDialog sets it for the time of the
// modal loop.
CVideoCleaningDlg* g_openDialog = nullptr;

void Enable(CWnd* dialog, int id, bool on)
{
    if (CWnd* item = dialog->GetDlgItem(id))
        item->EnableWindow(on);
}

} // namespace

// A control row: the controls of one effect in the page that shows it.
struct CVideoCleaningDlg::ControlRow {
    int32_t id;
    // Zero means that the row has no such control. Red, green and blue share one list, and so do
    // sharpness and threshold, which is why ShowRow has to combine several faders to find the
    // matching preset.
    int fader, list, check, edit;
};

const CVideoCleaningDlg::ControlRow* CVideoCleaningDlg::FindRow(int32_t id)
{
    static constexpr ControlRow kRows[] = {
        {kCropMarginTop, 0, 0, 0, kCropTopEdit},
        {kCropMarginLeft, 0, 0, 0, kCropLeftEdit},
        {kCropMarginRight, kCropRightFader, 0, 0, kCropRightEdit},
        {kCropMarginBottom, kCropBottomFader, 0, 0, kCropBottomEdit},
        {RFX_BRIGHTNESS, kBrightnessFader, kBrightnessList, kBrightnessCheck, kBrightnessEdit},
        {RFX_SATURATION, kSaturationFader, kSaturationList, kSaturationCheck, kSaturationEdit},
        {RFX_CONTRAST, kContrastFader, kContrastList, kContrastCheck, kContrastEdit},
        {kSharpnessChoice, kSharpnessFader, kSharpnessList, kSharpnessCheck, kSharpnessEdit},
        {RFX_RED, kRedFader, kColorList, kRedCheck, kRedEdit},
        {RFX_GREEN, kGreenFader, kColorList, kGreenCheck, kGreenEdit},
        {RFX_BLUE, kBlueFader, kColorList, kBlueCheck, kBlueEdit},
        {FX_SEL_BLUR, kThresholdFader, kSharpnessList, kThresholdCheck, kThresholdEdit},
        {FX_BRIGHT_GAMMA, kGammaFader, kGammaList, kGammaCheck, kGammaEdit},
    };
    // An id without a row gives null, and the callers then leave the controls alone.
    for (const ControlRow& row : kRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

CVideoCleaningDlg::CVideoCleaningDlg() : CVideoCleaningDlg(IDD_VIDEO_CLEANING, nullptr) {}

CVideoCleaningDlg::CVideoCleaningDlg(UINT templateId, CWnd* parent) : CBasePrevNextDialog(templateId, parent) {}

CVideoCleaningDlg::~CVideoCleaningDlg()
{
    // The player goes first because it draws into the monitor's DC and reports to the slider, both
    // of which belong to this dialog.
    DeletePlayer();
    for (int i = 0; i < kPageSlots; ++i)
        if (CCleaningPage* page = GetPage(i); page && page->GetSafeHwnd())
            page->DestroyWindow();
}

bool CVideoCleaningDlg::Open(ProjektInfo* project, PlayListEntry* object)
{
    if (!project || !object)
        return false;
    // The selection has to be set up before DoModal, because OnInitDialog already reads the
    // current object and the project from it.
    InitSelection(project, object, kCleaningMediaMask, PREVNEXT_UNDO | PREVNEXT_MULTISELECTION, nullptr);
    m_effects.SetObject(project, object);
    return true;
}

void CVideoCleaningDlg::ShowProject(ProjektInfo* project)
{
    m_prevNext.project = project;
    m_effects.SetObject(project, CurrentObject());
}

CCleaningPage* CVideoCleaningDlg::TvCroppingPage() const
{
    // Slots without a page give null, which the cast passes through. GetPage below has nothing for
    // the fifth slot, so with those four pages the result is null.
    for (int i = 0; i < kPageSlots; ++i)
        if (auto* page = dynamic_cast<CVCTVCrop*>(GetPage(i)))
            return page;
    return nullptr;
}

CCleaningPage* CVideoCleaningDlg::GetPage(int index) const
{
    switch (index) {
    case 0: return m_brightness.get();
    case 1: return m_colors.get();
    case 2: return m_sharpness.get();
    case 3: return m_interlace.get();
    default: return nullptr;
    }
}

// ---- initialisation ----

BOOL CVideoCleaningDlg::OnInitDialog()
{
    // Only the page objects are made here. Their windows follow in LayoutPages, once the tab
    // control that becomes their parent exists.
    CreatePages();
    CZQPako_BeautyDialog::OnInitDialog();
    // The copy is taken before any control can write to the object, so that Cancel can return to
    // the state at opening.
    TakeUndoCopy();
    EnablePrevNextButtons(*this, m_prevNext);
    const bool here = CurrentObject() && Project();
    Enable(this, kApplyToAll, here);
    Enable(this, kObjectName, here);
    struct Named {
        const char* name;
        int id;
        CWnd* window = nullptr;
    };
    const Named names[] = {
        {"IDC_STATIC_TITLE_LINE", 4282},
        {"IDC_FRAME_KAVREL2", 1227},
        {"IDC_FRAME_SUBLINE", 4223},
        {"IDC_PREVIEW_FRAME", kPreviewFrame},
        {"IDC_FRAME_CLIENT", 4285},
        {"IDOK", IDOK},
        {"IDCANCEL", IDCANCEL},
        {"ID_HELP", static_cast<int>(ID_HELP)},
        {"IDC_IE_APPLYTOALL", kApplyToAll},
        {"IDC_BUTTON_PREV_OBJECT", static_cast<int>(IDC_PREVNEXT_PREVIOUS)},
        {"IDC_BUTTON_NEXT_OBJECT", static_cast<int>(IDC_PREVNEXT_NEXT)},
        {"IDC_BUTTON_COPY_FROM_LAST_OBJECT", static_cast<int>(IDC_PREVNEXT_FROM_PREVIOUS)},
        {"IDC_IE_BYPASS_ALL", kBypassAll},
        {"IDC_IE_PLAY", kPlay},
        {"IDC_IE_STOP", kStop},
        {"IDC_IE_FFORWARD", kForward},
        {"IDC_IE_REWIND", kRewind},
        {"IDC_IE_HOME", kHome},
        {"IDC_TITLE_X", kCloseCross},
        {"IDC_STATIC_TEXT1", 4797},
        {"IDC_IE_TIME_DISPLAY", kTimeDisplay},
        {"IDC_OBJECT_NAME", kObjectName},
        {"IDC_IE_POS_SLIDER", kPositionSlider},
        {"IDC_IE_TABCTRL", kTabs},
    };
    // The layout finds its controls by these names, so they have to be registered before it is
    // loaded.
    for (const Named& n : names)
        RegisterControlName(n.name, n.id, n.window, nullptr);
    // Events 6 (a control the layout does not know) and 19 (tool tip texts).
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), (1u << 5) | (1u << 18));
    // Loading may call OnSetupUnknownControl, which sets up the tabs and the slider; the listener
    // therefore has to be in place already.
    if (!LoadDialogLayout("CVideoCleaningDlg.ini", true) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", true, true))
        return FALSE;
    if (!m_tabs.GetSafeHwnd())
        SetupTabs(nullptr);
    // The slider has no window yet when the layout did not name it or when there was no current
    // object; it then gets the built-in placement and no picture.
    if (!m_slider.GetSafeHwnd())
        SetUpPositionSlider(nullptr, kDefaultSliderPlacement, kDefaultPositionSliderThumb,
                            kDefaultPositionSliderMargins);
    EnableGuiAnimations(true);
    if (auto* play = dynamic_cast<CZQ_UniButton*>(GetDlgItem(kPlay))) {
        play->SetAnimation(kBlinkAnimation, kBlinkIntervalMs, 0, 0, true);
        play->SetAnimationStates(kBlinkFrom, kBlinkTo);
    }
    if (CWnd* monitor = GetDlgItem(kPreviewMonitor); monitor && !m_monitor.GetSafeHwnd())
        m_monitor.SubclassWindow(monitor->GetSafeHwnd());
    // A window that already belongs to a permanent CWnd cannot be subclassed by a second one, so
    // the time display is taken over only if no other object holds it.
    if (CWnd* time = GetDlgItem(kTimeDisplay);
        time && !m_timeDisplay.GetSafeHwnd() && !CWnd::FromHandlePermanent(time->GetSafeHwnd()))
        m_timeDisplay.SubclassWindow(time->GetSafeHwnd());
    EnableToolTips(TRUE);
    // The order matters: the preset lists need the page windows, and the player that
    // RememberCurrentObject creates needs the rectangle worked out by PlacePreview. The null
    // argument says that no earlier object has to be brought out of bypass.
    LayoutPages();
    FillPresetLists();
    PlacePreview();
    RememberCurrentObject(nullptr);
    m_monitor.SetTrackerStyle(CleaningTrackerStyle{});
    return TRUE;
}

void CVideoCleaningDlg::CreatePages()
{
    m_brightness = std::make_unique<CVCBrightnessContrast>();
    m_colors = std::make_unique<CVCColors>();
    m_sharpness = std::make_unique<CVCSharpness>();
    m_interlace = std::make_unique<CVCInterlace>();
}

void CVideoCleaningDlg::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                              const RECT&, bool, HWND*, int*, CZQControlTemplateCacheEntry* file)
{
    if (name == "IDC_IE_TABCTRL" && file) {
        if (auto* record = dynamic_cast<tagsZQUniButtonTemplate*>(file->FindRecord(templateName.c_str()))) {
            // The record is changed in a copy, because the original belongs to the template cache
            // of the layout file.
            tagsZQUniButtonTemplate marked = *record;
            marked.options |= ZQB_OPT_CREATE;
            SetupTabs(&marked);
        }
        return;
    }
    // Without a current object the slider is left for OnInitDialog to set up.
    if (name != kSliderSection || !CurrentObject())
        return;
    const PositionSliderSkin skin = ReadPositionSliderSkin(GetLayoutFolder(), GetLayoutFile(), kSliderSection,
                                                           kDefaultSliderPlacement);
    SetUpPositionSlider(skin.picture.get(), skin.placement, skin.thumb, skin.margins);
}

void CVideoCleaningDlg::SetUpPositionSlider(const CDIB* picture, const RECT& placement, const RECT& thumb,
                                            const RECT& margins)
{
    // The control is subclassed only once; a later call just gives it new pictures.
    if (!m_slider.GetSafeHwnd())
        m_slider.SubclassDlgItem(kPositionSlider, this);
    if (!m_slider.GetSafeHwnd())
        return;
    const int32_t start = CurrentObject() ? CurrentObject()->ple_StartZeit : 0;
    if (picture) {
        m_slider.SetBitmapsEx(kPositionSlider, 500, start, 0, this, picture, ZJF_HORIZONTAL, placement.left,
                              placement.top, placement.right, placement.bottom, &margins);
        // The picture of the thumb at its default position lies one thumb width to the right: a
        // thumb from 10 to 22 is followed by one from 22 to 34.
        RECT atDefault = thumb;
        OffsetRect(&atDefault, thumb.right - thumb.left, 0);
        m_slider.SetThumbBitmaps(picture, thumb, atDefault);
    } else {
        m_slider.SetBitmaps(kPositionSlider, 500, start, 0, this, nullptr, nullptr, ZJF_HORIZONTAL | ZJF_CLASSIC, 0, 0,
                            0, 0, 0, 0);
    }
}

int CVideoCleaningDlg::FirstTabTextWidth()
{
    // In Arial of 10 points at the screen's resolution.
    CClientDC dc(this);
    HDC hdc = dc.GetSafeHdc();
    // The height is 10 pixels at 96 dpi and grows with the resolution: 120 dpi gives 1200 / 96,
    // cut to 12. The minus sign asks for the height of the characters instead of the cell.
    HFONT font = ::CreateFont(-(10 * ::GetDeviceCaps(hdc, LOGPIXELSY) / 96), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                              0, 0, 0, 0, "Arial");
    // The old font is kept so that it can be selected again before the new one is deleted; a font
    // still selected into a DC must not be deleted.
    HGDIOBJ old = ::SelectObject(hdc, font);
    const std::string text = StringTableText(TabTextId(0));
    SIZE extent{0, 0};
    ::GetTextExtentPoint32(hdc, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(hdc, old);
    ::DeleteObject(font);
    return extent.cx;
}

// The same sum as in TabButtonSize, so that the items of the tab control and the buttons over them
// have one width.
int CVideoCleaningDlg::TabItemWidth() { return FirstTabTextWidth() + kTabTextRoom; }

SIZE CVideoCleaningDlg::TabButtonSize(const tagsZQUniButtonTemplate* buttonTemplate)
{
    // The first tab's text with room on both sides, by the template's height.
    const RECT& placement = buttonTemplate->placement;
    // The first text sets the width for all tabs: a text of 40 pixels gives buttons of 70. The
    // height is at least 1, even for an empty or reversed placement.
    return {FirstTabTextWidth() + kTabTextRoom, std::max(1, static_cast<int>(placement.bottom - placement.top))};
}

unsigned CVideoCleaningDlg::TabTextId(int tab) const { return kFirstTabText + static_cast<unsigned>(tab); }

void CVideoCleaningDlg::SetupTabs(const tagsZQUniButtonTemplate* buttonTemplate)
{
    if (!m_tabs.GetSafeHwnd())
        m_tabs.SubclassDlgItem(kTabs, this);
    if (!m_tabs.GetSafeHwnd())
        return;
    m_tabs.SetStyleFlags(buttonTemplate ? ZQTC_BUTTONS | ZQTC_PAINT_LAYOUT : 0);
    CRect row;
    m_tabs.GetWindowRect(&row);
    ScreenToClient(&row);
    const SIZE face = TabButtonSize(buttonTemplate);
    for (int tab = 0; tab < kTabCount; ++tab) {
        const std::string text = StringTableText(TabTextId(tab));
        // With a template the item itself stays without text, since the button laid over it
        // carries the caption.
        m_tabs.InsertItem(tab, buttonTemplate ? "" : text.c_str());
        if (!buttonTemplate)
            continue;
        // Each tab works on its own copy, so the style and rectangle set here never reach the
        // caller's template.
        tagsZQUniButtonTemplate record = *buttonTemplate;
        record.style = WS_CHILD | WS_VISIBLE;
        // Each lies on the tab row; the tab control lines them up when it paints.
        record.windowRect = {row.left, row.top, row.left + face.cx, row.top + face.cy};
        m_tabs.SetupTabButton(tab, static_cast<UINT>(kFirstTabButton + tab), &record);
        if (CZQ_UniButton* button = m_tabs.GetTabButton(tab)) {
            button->SetTextColors(kTabTextColor);
            button->SetCaption(text.c_str());
        }
    }
    m_tabs.CZQ_TabCtrlListenerAccu::AddListener(static_cast<CZQ_TabCtrlListener*>(this));
}

void CVideoCleaningDlg::LayoutPages()
{
    if (!m_tabs.GetSafeHwnd())
        return;
    m_tabs.SetCurSel(0);
    CRect area;
    m_tabs.GetClientRect(&area);
    // The buttons take their height off the top of the page area. Without buttons the tab control
    // works out its own display area.
    if (CZQ_UniButton* button = m_tabs.GetTabButton(0); button && button->GetSafeHwnd()) {
        CRect face;
        button->GetClientRect(&face);
        m_tabs.SetItemSize(SIZE{TabItemWidth(), face.Height()});
        area.top += face.Height();
    } else {
        m_tabs.AdjustRect(FALSE, &area);
    }
    // The conditions run in order: a page that already has a window is left alone, and only one
    // just created is placed. The inset keeps the pages off the two-pixel bevel of OnTabCtrlPaint:
    // an area of 300 by 200 gives a page of 296 by 195.
    for (int index = 0; index < kPageSlots; ++index)
        if (CCleaningPage* page = GetPage(index);
            page && !page->GetSafeHwnd() && page->Create(page->TemplateId(), &m_tabs))
            page->SetWindowPos(nullptr, 2, area.top + 2, area.Width() - 4, area.Height() - 5,
                               SWP_NOZORDER | SWP_NOACTIVATE);
    m_tabs.SetCurSel(m_openTab);
    ShowSelectedPage();
}

void CVideoCleaningDlg::ShowSelectedPage()
{
    // A rectangle or pipette started from one page must not stay active on the next, so both tools
    // end with every change of tab.
    EnableRectangleTool(false);
    EnablePipette(false);
    // m_shownTab still names the page on display and has to be hidden before the index is
    // replaced. If the tab control has no selection, no page is shown afterwards.
    if (CCleaningPage* page = GetPage(m_shownTab); page && page->GetSafeHwnd())
        page->ShowWindow(SW_HIDE);
    m_shownTab = m_tabs.GetSafeHwnd() ? m_tabs.GetCurSel() : 0;
    if (CCleaningPage* page = GetPage(m_shownTab); page && page->GetSafeHwnd())
        page->ShowWindow(SW_SHOW);
}

void CVideoCleaningDlg::OnTabCtrlPaint(const CZQ_Sender& sender, CDC* dc, const RECT* area)
{
    // Tab controls are told apart by the sender's address; a paint report from another one is not
    // answered.
    if (sender.m_pSender != static_cast<const void*>(&m_tabs) || !dc || !area)
        return;
    const CRect r(*area);
    dc->FillSolidRect(&r, GetBackgroundColor() == COLORREF(-1) ? ::GetSysColor(COLOR_BTNFACE) : GetBackgroundColor());
    int buttonsEnd = r.left;
    // The right end of the visible buttons is measured on screen and brought back into the tab
    // control's coordinates, because the line at the top may start only there.
    for (int tab = 0; tab < m_tabs.GetItemCount(); ++tab)
        if (CZQ_UniButton* button = m_tabs.GetTabButton(tab); button && button->IsWindowVisible()) {
            CRect face;
            button->GetWindowRect(&face);
            m_tabs.ScreenToClient(&face);
            buttonsEnd = std::max(buttonsEnd, static_cast<int>(face.right));
        }
    const auto line = [dc](int x0, int y0, int x1, int y1, COLORREF colour) {
        dc->FillSolidRect(CRect(x0, y0, x1, y1), colour);
    };
    // With a width of 300, buttons ending at 280 get a line from 280 to 300, while buttons ending
    // at 298 leave too little room and get none.
    if (buttonsEnd - r.left < r.Width() - kTabBand)
        line(buttonsEnd, r.top + 1, r.right, r.top + 2, kBevelDark);
    line(r.left, r.top, r.left + 1, r.bottom, kBevelDark);
    line(r.left + 1, r.top, r.left + 2, r.bottom - 1, kBevelLight);
    line(r.right - 1, r.top, r.right, r.bottom, kBevelDark);
    line(r.right - 2, r.top, r.right - 1, r.bottom - 1, kBevelLight);
    line(r.left, r.bottom - 1, r.right, r.bottom, kBevelDark);
    line(r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, kBevelLight);
    // The light inner lines meet in the two lower corners; a dark pixel is set over each meeting
    // point.
    dc->SetPixel(r.left + 1, r.bottom - 2, kBevelDark);
    dc->SetPixel(r.right - 2, r.bottom - 2, kBevelDark);
}

void CVideoCleaningDlg::PlacePreview()
{
    CWnd* item = GetDlgItem(kPreviewMonitor);
    if (!item)
        return;
    // The area is measured only once. The monitor is moved to the fitted rectangle below, so a
    // second measurement would take that smaller rectangle for the whole area and the preview
    // could shrink with each call.
    if (!m_previewAreaKnown) {
        CRect area;
        item->GetClientRect(&area);
        item->ClientToScreen(&area);
        ScreenToClient(&area);
        m_previewArea = area;
        m_previewAreaKnown = true;
    }
    m_previewRect = m_previewArea;
    double aspect = 4.0 / 3.0;
    if (ProjektInfo* project = Project()) {
        aspect = GetProjektAspectRatio(project);
        const SIZE picture{project->pi_Res[0], project->pi_Res[1]};
        // Only the size of the fitted rectangle is used; the preview is put at the upper left
        // corner of the area. An empty result keeps the whole area.
        const RECT fitted = CalcAspectCorrectRect(m_previewArea, picture, aspect);
        if (!IsRectEmpty(&fitted))
            m_previewRect = {m_previewArea.left, m_previewArea.top, m_previewArea.left + (fitted.right - fitted.left),
                             m_previewArea.top + (fitted.bottom - fitted.top)};
    }
    const RECT& p = m_previewRect;
    item->MoveWindow(p.left, p.top, p.right - p.left, p.bottom - p.top, TRUE);
    if (CWnd* frame = GetDlgItem(kPreviewFrame)) {
        // The frame's height follows from the preview's width: 320 pixels at 4:3 give 240, and
        // with a margin of 6 on each side the frame becomes 332 by 252.
        const int height = aspect > 0 ? static_cast<int>((p.right - p.left) / aspect) : p.bottom - p.top;
        frame->MoveWindow(p.left - kPreviewFrameMargin, p.top - kPreviewFrameMargin,
                          p.right - p.left + 2 * kPreviewFrameMargin, height + 2 * kPreviewFrameMargin, TRUE);
        // The frame paints around the preview, never over it: only the
        // preview's present place is left out.
        if (auto* colourFrame = dynamic_cast<CZQ_ColorFrame*>(frame)) {
            colourFrame->ClearClipAreas();
            colourFrame->AddClipArea(&p, nullptr);
        }
    }
}

// ---- objects ----

BOOL CVideoCleaningDlg::RememberCurrentObject(PlayListEntry* previous)
{
    // The object being left must get its active effects back while m_effects still works on it;
    // SetObject below moves on to the new one.
    if (previous && IsDlgButtonChecked(kBypassAll) == BST_CHECKED) {
        CheckDlgButton(kBypassAll, BST_UNCHECKED);
        m_effects.RestoreActiveEffects(previous);
    }
    m_effects.SetObject(Project(), CurrentObject());
    // The controls come before the player: this call sets the slider to the object's start, and
    // the new player shows its first frame at the slider's position.
    UpdateControlsFromObject();
    CreatePlayer();
    ShowObjectName();
    return TRUE;
}

void CVideoCleaningDlg::ShowObjectName()
{
    CWnd* label = GetDlgItem(kObjectName);
    if (!label)
        return;
    std::string name = CurrentObject() ? CurrentObject()->ple_Name : "";
    if (!name.empty()) {
        CRect client;
        label->GetClientRect(&client);
        CClientDC dc(label);
        FitTextWithEllipsis(dc.GetSafeHdc(), name, client.Width(), false);
    }
    label->SetWindowText(name.c_str());
}

std::string CVideoCleaningDlg::ObjectNameText(const char* name)
{
    const std::string text = name ? name : "";
    // The ellipsis is added to the full name and replaces nothing: 28 characters stay as they are,
    // and 29 become 32.
    return text.size() < kNameTipEllipsisFrom ? text : text + kEllipsis;
}

std::string CVideoCleaningDlg::ObjectNameTip(const char* name)
{
    std::string text = ObjectNameText(name);
    // A name of 76 characters with its ellipsis has 79 and just fits. One of 77 would have 80, so
    // the text is cut to 76 characters and gets the ellipsis again, which makes 79.
    if (text.size() <= kToolTipLength)
        return text;
    // The ellipsis stays inside the record: the name gives way to it.
    text.resize(kToolTipLength - std::strlen(kEllipsis));
    return text + kEllipsis;
}

bool CVideoCleaningDlg::OnToolTipNeedText(CZQ_Sender*, UINT id, void* notification, LRESULT*)
{
    if (id != static_cast<UINT>(kObjectName) || !notification || !CurrentObject())
        return false;
    const std::string text = ObjectNameText(CurrentObject()->ple_Name);
    if (text.empty())
        return false;
    auto* info = static_cast<NMTTDISPINFO*>(notification);
    // The program's own tooltip shows the whole text when it takes it.
    CMainFrame* frame = GetMainFrame();
    if (CZQPako_ToolTip* rich = frame ? frame->GetToolTip() : nullptr) {
        RECT place{};
        ::GetWindowRect(reinterpret_cast<HWND>(info->hdr.idFrom), &place);
        rich->ShowToolText(text.c_str(), 0, place);
        // If the program's tooltip is showing, the standard one gets an empty text so that the
        // name does not appear twice. Otherwise the shortened text below is used.
        if (rich->GetState() & TTF_VISIBLE) {
            info->szText[0] = 0;
            info->lpszText = info->szText;
            return true;
        }
    }
    // The length is bounded by the size of the record's own buffer, which ObjectNameTip already
    // respects with room for the closing zero.
    std::snprintf(info->szText, sizeof info->szText, "%s", ObjectNameTip(CurrentObject()->ple_Name).c_str());
    return true;
}

void CVideoCleaningDlg::CopySettingsFrom(PlayListEntry* source)
{
    if (source && CurrentObject())
        CopyCleaningSettings(CurrentObject(), source);
}

void CVideoCleaningDlg::CopySettingsTo(PlayListEntry* target)
{
    if (target && CurrentObject())
        CopyCleaningSettings(target, CurrentObject());
}

void CVideoCleaningDlg::ApplyToAll()
{
    PlayListEntry* current = CurrentObject();
    if (!current || !Project())
        return;
    CopyToEachTarget(Project(), current, false, FRAME_CACHE_EFFECTS_CHANGED,
                     [current](PlayListEntry* o) { CopyCleaningSettings(o, current); });
    // The objects have just received the settings, so the selection is emptied before OnOK, which
    // may otherwise hand the changes to the selected objects once more.
    m_prevNext.selected.clear();
    OnOK();
}

// ---- the controls and the effects ----

void CVideoCleaningDlg::SetEffectFromControl(CCleaningPage* page, int32_t id, int value, CleaningSource source)
{
    // Switch effects have no control row: the value is stored, on for anything but 0, and the
    // refresh is left to the caller.
    if (IsSwitchEffect(id)) {
        m_effects.SetEffectState(value, id, value != 0);
        return;
    }
    const ControlRow* row = FindRow(id);
    if (!row)
        return;
    // The value alone decides whether the effect is active, so moving a control to a percentage
    // without effect also switches the effect off.
    const bool active = IsActiveAtPercent(id, value);
    m_effects.SetEffectState(value, id, active);
    // The gamma type has no value control of its own and is switched off together with the gamma
    // value.
    if (id == FX_BRIGHT_GAMMA && !active)
        m_effects.SetActive(FX_GAMMA_TYPE, false);
    ShowRow(page, *row, value, active, source);
    RefreshPreview();
}

void CVideoCleaningDlg::ShowRow(CCleaningPage* page, const ControlRow& row, int percent, bool active,
                                CleaningSource source)
{
    if (!page || !page->GetSafeHwnd())
        return;
    // Setting a control can raise the same report as a user's change; OnValueEdit and
    // OnFaderPositionChanged ignore it while this is above zero. It is a counter because
    // UpdateControlsFromObject holds it as well while it calls down to here.
    ++m_showing;
    // The control that caused the change is left alone, so a fader is not moved under the user's
    // hand nor a text rewritten while it is typed.
    if (source != CleaningSource::Fader)
        if (CZQ_Fader* fader = page->Fader(row.fader))
            fader->SetPos(percent, FALSE, FALSE);
    // The gamma list holds the gamma type and not presets, so it is left to SetGammaTypeList.
    if (source != CleaningSource::PresetList && row.list && row.list != kGammaList && page->HasControl(row.list)) {
        int32_t packed = percent;
        // The colour presets pack red into the lowest byte, green into the second and blue into
        // the third: 50, 60 and 70 give 50 + 15360 + 4587520 = 4602930.
        if (row.list == kColorList) {
            CVCColors* colors = ColorsPage();
            if (colors && colors->GetSafeHwnd() && colors->Fader(kRedFader))
                packed = colors->Fader(kRedFader)->GetPos() | colors->Fader(kGreenFader)->GetPos() << 8 |
                         colors->Fader(kBlueFader)->GetPos() << 16;
            else
                packed = percent & 0xFF;
        } else if (row.list == kSharpnessList) {
            // Here the sharpness takes the lowest byte and the threshold the next: a threshold of
            // 20 with a sharpness of 55 gives 20 * 256 + 55 = 5175.
            CVCSharpness* sharpness = SharpnessPage();
            if (sharpness && sharpness->GetSafeHwnd() && sharpness->Fader(kSharpnessFader))
                packed = sharpness->Fader(kThresholdFader)->GetPos() << 8 | sharpness->Fader(kSharpnessFader)->GetPos();
        }
        page->SendToItem(row.list, CB_SETCURSEL, static_cast<WPARAM>(FindPresetIndex(row.list, packed)), 0);
    }
    if (source != CleaningSource::Edit && page->HasControl(row.edit)) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", percent);
        page->SetDlgItemText(row.edit, text);
        // OnValueEdit ignores the text set here, so the last value has to be noted separately;
        // otherwise the next typed number would be compared with an outdated one.
        page->SetLastValue(row.edit, percent);
    }
    if (row.check)
        page->SetChecked(row.check, active);
    --m_showing;
}

void CVideoCleaningDlg::ShowEffect(CCleaningPage* page, int32_t id, int percent, bool active)
{
    // Program is none of the sources that ShowRow leaves out, so all the controls of the row are
    // brought up to date.
    if (const ControlRow* row = FindRow(id))
        ShowRow(page, *row, percent, active, CleaningSource::Program);
}

void CVideoCleaningDlg::SetCleaningEffectActive(bool active, int32_t id)
{
    // The bypass ends first, because restoring the saved states afterwards could undo the switch
    // made here. Its own refresh is left out, since one follows below.
    EndBypass(false);
    m_effects.SetActive(id, active);
    RefreshPreview();
}

void CVideoCleaningDlg::ApplyPreset(CCleaningPage* page, int listId, int32_t first, int32_t second, int32_t third)
{
    if (!page || !page->HasControl(listId))
        return;
    const int index = static_cast<int>(page->SendToItem(listId, CB_GETCURSEL, 0, 0));
    const int32_t packed = FindPresetValue(listId, index);
    // A negative value means that no preset belongs to the chosen entry, and the effects stay as
    // they are.
    if (packed < 0)
        return;
    // The bytes come apart in the order in which ShowRow packs them: 4602930 gives 50 for the
    // first effect, 60 for the second and 70 for the third. An id of 0 or less means that the list
    // drives fewer effects.
    SetEffectFromControl(page, first, packed & 0xFF, CleaningSource::PresetList);
    if (second > 0)
        SetEffectFromControl(page, second, packed >> 8 & 0xFF, CleaningSource::PresetList);
    if (third > 0)
        SetEffectFromControl(page, third, packed >> 16 & 0xFF, CleaningSource::PresetList);
}

void CVideoCleaningDlg::OnValueEdit(CCleaningPage* page, int editId, int32_t id, int& last)
{
    if (!page || !page->HasControl(editId) || m_showing)
        return;
    CString text;
    page->GetDlgItemText(editId, text);
    int number = 0;
    // Reading stops at the first character that is not a digit, so an empty field counts as 0 and
    // 12a as 12. It also stops above 100, which keeps long input from overflowing: 9999 ends at
    // 999.
    for (const char* c = text.GetString(); *c >= '0' && *c <= '9' && number <= 100; ++c)
        number = number * 10 + (*c - '0');
    // A number that is too large is replaced by the last accepted one, and m_showing keeps that
    // replacement from being taken as typing.
    if (number > 100) {
        char previous[16];
        std::snprintf(previous, sizeof previous, "%d", last);
        ++m_showing;
        page->SetDlgItemText(editId, previous);
        --m_showing;
        return;
    }
    if (number == last)
        return;
    // The new value is noted before the effect is set, because ShowRow leaves the edit and its
    // last value alone when the edit is the source.
    last = number;
    SetEffectFromControl(page, id, number, CleaningSource::Edit);
}

void CVideoCleaningDlg::FillPresetLists()
{
    for (CCleaningPage* page :
         {static_cast<CCleaningPage*>(m_brightness.get()), static_cast<CCleaningPage*>(m_colors.get()),
          static_cast<CCleaningPage*>(m_sharpness.get())}) {
        if (!page || !page->GetSafeHwnd())
            continue;
        std::vector<int> filled;
        for (const CleaningPreset& row : CleaningPresets())
            if (page->HasControl(row.listId)) {
                page->SendToItem(row.listId, CB_ADDSTRING, 0,
                                 reinterpret_cast<LPARAM>(StringTableText(row.textId).c_str()));
                // Several presets fill the same list; each list is noted once, so that its width
                // is worked out a single time after all its entries are in.
                if (std::find(filled.begin(), filled.end(), row.listId) == filled.end())
                    filled.push_back(row.listId);
            }
        // Each list drops as wide as its longest entry.
        for (int list : filled)
            FitComboDropWidth(page->GetDlgItem(list)->GetSafeHwnd(), false);
    }
}

void CVideoCleaningDlg::SetGammaTypeList(CCleaningPage* page, int32_t type)
{
    if (page && page->HasControl(kGammaList))
        page->SendToItem(kGammaList, CB_SETCURSEL, static_cast<WPARAM>(GammaTypeListIndex(type)), 0);
}

void CVideoCleaningDlg::UpdateControlsFromObject()
{
    PlayListEntry* o = CurrentObject();
    if (!o)
        return;
    const auto percentOf = [o](int32_t id) { return EffectValueToPercent(o, o->ple_FXValues[id], id); };
    const auto on = [o](int32_t id) { return SFXIsActive(o, id); };
    // The pages show the object's values as they are: nothing is written.
    ++m_showing;
    if (CVCBrightnessContrast* page = BrightnessPage(); page && page->GetSafeHwnd()) {
        for (int32_t id : {RFX_BRIGHTNESS, FX_BRIGHT_GAMMA, RFX_CONTRAST})
            ShowEffect(page, id, percentOf(id), on(id));
        // Three effects together encode two check boxes: all three active mean automatic colour,
        // red alone means automatic exposure, and red with only one of the others shows neither.
        const bool red = on(FX_COLOR_RED_AUTO_EXPOSURE), green = on(FX_COLOR_GREEN_AUTO_COLOR),
                   blue = on(FX_COLOR_BLUE_AUTO_COLOR);
        page->SetChecked(kAutoColor, red && green && blue);
        page->SetChecked(kAutoExposure, red && !green && !blue);
        SetGammaTypeList(page, o->ple_FXValues[FX_GAMMA_TYPE]);
    }
    if (CVCColors* page = ColorsPage(); page && page->GetSafeHwnd()) {
        for (int32_t id : {RFX_SATURATION, RFX_RED, RFX_GREEN, RFX_BLUE})
            ShowEffect(page, id, percentOf(id), on(id));
        float x = 0, y = 0;
        // The object stores the colour tone as an angle and a level, while the wheel wants a
        // point, so the pair is converted before the reticle is set.
        ColorToneToWheelPoint(o->ple_FXValues[RFX_CLRCORR_ANGLE], o->ple_FXValues[RFX_CLRCORR_LEVEL], &x, &y);
        if (page->Wheel().GetSafeHwnd())
            page->Wheel().SetReticlePercent(x, y);
        page->SetChecked(kColorToneCheck, on(RFX_CLRCORR_LEVEL));
        page->SetChecked(kRedEyeCheck, on(FX_RED_EYE_FILTER));
        page->SetChecked(kWhiteBalanceCheck, on(FX_WHITE_BALANCE));
    }
    if (CVCSharpness* page = SharpnessPage(); page && page->GetSafeHwnd()) {
        // One fader stands for two effects, blurring and sharpening. If both are active the blur
        // is shown, and the choice is passed to m_effects so that it knows which of them was last
        // in use. With neither active, the fader rests at the neutral percentage.
        int sharpness = kNeutralPercent;
        if (on(RFX_BLUR)) {
            sharpness = percentOf(RFX_BLUR);
            m_effects.SetLastSharpnessChoice(RFX_BLUR);
        } else if (on(RFX_SHARPEN)) {
            sharpness = percentOf(RFX_SHARPEN);
            m_effects.SetLastSharpnessChoice(RFX_SHARPEN);
        }
        ShowEffect(page, kSharpnessChoice, sharpness, on(RFX_BLUR) || on(RFX_SHARPEN));
        ShowEffect(page, FX_SEL_BLUR, on(FX_SEL_BLUR) ? percentOf(FX_SEL_BLUR) : kNeutralPercent, on(FX_SEL_BLUR));
    }
    if (CVCInterlace* page = InterlacePage(); page && page->GetSafeHwnd()) {
        if (page->HasControl(kInterlaceCheck) && page->HasControl(kFlickerCheck)) {
            page->SetChecked(kInterlaceCheck, (o->ple_FXFlags & kInterlaceInterpolation) != 0);
            page->SetChecked(kFlickerCheck, on(FX_ANTIFLIMMER));
        }
        page->SetChecked(kAntiCroppingCheck, on(RFX_ANTI_CROPPING));
        Enable(page, kAntiCroppingCheck, true);
    }
    --m_showing;
    // The states just shown are saved as those that a later end of the bypass brings back, which
    // fits the bypass button being released here.
    m_effects.SaveActiveEffects();
    if (GetDlgItem(kBypassAll))
        CheckDlgButton(kBypassAll, BST_UNCHECKED);
    m_sliderValue = o->ple_StartZeit;
    if (m_slider.GetSafeHwnd()) {
        // The end time is exclusive, so the last position is one before it: 1000 to 5000 gives a
        // range of 1000 to 4999. The maximum keeps the range from turning round for an object
        // without length.
        m_slider.SetRange(o->ple_StartZeit, std::max(o->ple_StartZeit, o->ple_EndZeit - 1));
        m_slider.SetThumbPos(o->ple_StartZeit, FALSE, TRUE);
    }
}

void CVideoCleaningDlg::OnFaderMoved(int faderId, long value)
{
    if (faderId == kPositionSlider) {
        // Moving in time ends the bypass too, so the frames sought from here on show the effects
        // again.
        EndBypass(true);
        m_sliderValue = static_cast<int32_t>(value);
        SeekPreview(static_cast<int32_t>(value));
        return;
    }
    struct Route {
        int fader;
        int page;
        int32_t id;
    };
    // The TV cropping page has no tab of its own here: it is found among
    // the pages.
    constexpr int kTvCroppingPage = -1;
    static constexpr Route kRoutes[] = {
        {kBrightnessFader, 0, RFX_BRIGHTNESS},
        {kContrastFader, 0, RFX_CONTRAST},
        {kGammaFader, 0, FX_BRIGHT_GAMMA},
        {kSaturationFader, 1, RFX_SATURATION},
        {kRedFader, 1, RFX_RED},
        {kGreenFader, 1, RFX_GREEN},
        {kBlueFader, 1, RFX_BLUE},
        {kSharpnessFader, 2, kSharpnessChoice},
        {kThresholdFader, 2, FX_SEL_BLUR},
        {kCropRightFader, kTvCroppingPage, kCropMarginRight},
        {kCropBottomFader, kTvCroppingPage, kCropMarginBottom},
    };
    // The saved states are restored before the new value is set; the other way round, the
    // restoring could undo what the fader has just switched.
    EndBypass(true);
    for (const Route& route : kRoutes)
        if (route.fader == faderId) {
            CCleaningPage* page = route.page == kTvCroppingPage ? TvCroppingPage() : GetPage(route.page);
            // If the page is missing or has no window, the movement is dropped and no effect is
            // written.
            if (page && page->GetSafeHwnd())
                SetEffectFromControl(page, route.id, static_cast<int>(value), CleaningSource::Fader);
            return;
        }
}

void CVideoCleaningDlg::OnFaderPositionChanged(const CZQ_Sender& sender, long position, int)
{
    auto* fader = static_cast<CZQ_Fader*>(sender.m_pSender);
    // Positions set by ShowRow also arrive here and are ignored, or each update of the controls
    // would write to the effects again.
    if (fader && !m_showing)
        OnFaderMoved(fader->GetDlgCtrlID(), position);
}

void CVideoCleaningDlg::SetBypass(bool on)
{
    if (on) {
        m_effects.Suspend();
    } else {
        m_effects.RestoreActiveEffects(CurrentObject());
    }
    RefreshPreview();
}

void CVideoCleaningDlg::EndBypass(bool refresh)
{
    // Nothing happens unless the bypass button exists and is pressed, so callers may use this
    // before any change. Those that refresh the preview themselves pass false.
    if (!GetSafeHwnd() || !GetDlgItem(kBypassAll) || IsDlgButtonChecked(kBypassAll) != BST_CHECKED)
        return;
    CheckDlgButton(kBypassAll, BST_UNCHECKED);
    m_effects.RestoreActiveEffects(CurrentObject());
    if (refresh)
        RefreshPreview();
}

void CVideoCleaningDlg::SetInterlaceOptions(bool interlace, bool flicker)
{
    PlayListEntry* o = CurrentObject();
    if (!o)
        return;
    {
        // The drawing of frames uses the same mutex, so the flag and the cache change together and
        // no frame is drawn between the two.
        std::lock_guard hold(VideoDrawMutex());
        const bool was = (o->ple_FXFlags & kInterlaceInterpolation) != 0;
        // Cached frames were made with the old setting; they are dropped only when it really
        // changes, so switching the flicker option alone does not cost the cache.
        if (was != interlace)
            GetPictureServices().InvalidateObjectFrameCache(o, FRAME_CACHE_EFFECTS_CHANGED);
        if (interlace)
            o->ple_FXFlags |= kInterlaceInterpolation;
        else
            o->ple_FXFlags &= ~kInterlaceInterpolation;
    }
    m_effects.SetActive(FX_ANTIFLIMMER, flicker);
    RefreshPreview();
}

void CVideoCleaningDlg::SetAntiCropping(bool on)
{
    if (!CurrentObject())
        return;
    m_effects.SetActive(RFX_ANTI_CROPPING, on);
    {
        std::lock_guard hold(VideoDrawMutex());
        CurrentObject()->ple_Flags |= kObjectChanged;
    }
    RefreshPreview();
}

// ---- preview ----

void CVideoCleaningDlg::DeletePlayer()
{
    // Closing can reach this several times, from OnOK or OnCancel, from DestroyWindow and from the
    // destructor; after the first call the pointer is empty and the rest do nothing.
    if (m_player) {
        m_player->Stop();
        m_player->Shutdown();
        m_player.reset();
    }
}

void CVideoCleaningDlg::CreatePlayer()
{
    // The old player is removed even if no new one can be made, because it is bound to the object
    // shown before. Without an object, a monitor or a DC the dialog goes on without a player,
    // which is why the other methods test m_player.
    DeletePlayer();
    PlayListEntry* o = CurrentObject();
    if (!o || !m_monitor.GetSafeHwnd())
        return;
    HDC dc = ::GetDC(m_monitor.GetSafeHwnd());
    if (!dc)
        return;
    // The player owns the DC from here on.
    m_player = std::make_unique<CVideo>(dc, m_previewRect.left, m_previewRect.top, m_previewRect.right,
                                        m_previewRect.bottom, FindVIPOfObject(o), o, o->ple_StartZeit, o->ple_EndZeit,
                                        kPlayerCacheLevel);
    m_player->SetMode(CVideo::MODE_OBJECT);
    if (m_slider.GetSafeHwnd())
        m_player->SetCallback(&m_slider);
    if (CWnd* time = GetDlgItem(kTimeDisplay))
        m_player->SetTimeDisplay(time->GetSafeHwnd());
    ShowPreviewFrame();
}

void CVideoCleaningDlg::ShowPreviewFrame()
{
    // Draws at once and stays out of the way of a running playback, whereas RefreshPreview hands
    // the request to the player and is used after changes of the effects, even during playback.
    if (m_player && m_player->GetState() != CVideo::STATE_PLAYING)
        m_player->ShowVideoAtPosition(SliderPosition());
}

void CVideoCleaningDlg::RefreshPreview()
{
    if (m_player)
        m_player->ShowVideoAtPositionAsynch(SliderPosition());
}

void CVideoCleaningDlg::SeekPreview(int32_t position)
{
    if (!m_player)
        return;
    m_player->SeekTo(position);
    // While playing, the player shows the new position by itself; when it stands still, a frame
    // has to be asked for.
    if (m_player->GetState() != CVideo::STATE_PLAYING)
        RefreshPreview();
}

bool CVideoCleaningDlg::GetAnalysisFrame(const BITMAPINFOHEADER** header, const uint8_t** bits)
{
    // The header and bits handed out belong to m_analysis. They stay valid until
    // ReleaseAnalysisFrame or the next call here, and are not set at all when the result is false.
    m_analysis = std::make_unique<CCleaningFrame>();
    if (!m_analysis->Load(CurrentObject(), SliderPosition())) {
        m_analysis.reset();
        return false;
    }
    *header = m_analysis->Header();
    *bits = m_analysis->Bits();
    return true;
}

void CVideoCleaningDlg::EnableRectangleTool(bool on)
{
    // The rectangle and the pipette both use the mouse on the monitor, so switching one on
    // switches the other off. Switching one off leaves the other as it is.
    if (on)
        m_monitor.EnablePipette(false);
    m_monitor.EnableTracker(on);
}

void CVideoCleaningDlg::EnablePipette(bool on)
{
    if (on)
        m_monitor.EnableTracker(false);
    m_monitor.EnablePipette(on);
}

namespace {

SIZE ClientSize(CWnd& window)
{
    CRect client(0, 0, 0, 0);
    // A monitor without a window gives a size of 0 by 0.
    if (window.GetSafeHwnd())
        window.GetClientRect(&client);
    return {client.Width(), client.Height()};
}

} // namespace

void CVideoCleaningDlg::OnRedEyeRectangle()
{
    PlayListEntry* o = CurrentObject();
    if (!o)
        return;
    // The rectangle is read before the tool is switched off, as it belongs to the tracker that
    // ends on the next line.
    const RECT drawn = m_monitor.TrackerRect();
    EnableRectangleTool(false);
    const std::optional<CleaningPlacement> placement = PlaceObjectInMonitor(o, Project(), SliderPosition(),
                                                                            ClientSize(m_monitor));
    if (!placement)
        return;
    const std::optional<std::array<double, 4>> region = RedEyeRegionOf(*placement, drawn);
    if (!region)
        return;
    {
        // Both steps are made under one lock, so no frame is drawn with the effect passive and the
        // new region not yet added.
        std::lock_guard hold(VideoDrawMutex());
        SFXSetPassive(o, FX_RED_EYE_FILTER);
        AddRedEyeRegion(o, region->data());
    }
    if (CVCColors* page = ColorsPage())
        page->SetChecked(kRedEyeCheck, true);
    ShowPreviewFrame();
}

void CVideoCleaningDlg::OnWhiteBalancePoint()
{
    PlayListEntry* o = CurrentObject();
    if (!o)
        return;
    EnablePipette(false);
    const std::optional<CleaningPlacement> placement = PlaceObjectInMonitor(o, Project(), SliderPosition(),
                                                                            ClientSize(m_monitor));
    const BITMAPINFOHEADER* header = nullptr;
    const uint8_t* bits = nullptr;
    // Without a placement the frame is not even loaded; if loading fails, there is nothing to
    // release, so leaving here is complete.
    if (!placement || !GetAnalysisFrame(&header, &bits))
        return;
    if (const std::optional<COLORREF> colour = WhitePointOf(*placement, m_monitor.PipettePoint(), header, bits)) {
        // The picked colour is stored whole as a raw value, since a conversion to percent would
        // destroy it. It is written before the effect is activated, so no frame uses the effect
        // with the old colour.
        m_effects.SetRawValue(FX_WHITE_BALANCE, static_cast<int32_t>(*colour));
        m_effects.SetActive(FX_WHITE_BALANCE, true);
        if (CVCColors* page = ColorsPage())
            page->SetChecked(kWhiteBalanceCheck, true);
        RefreshPreview();
    }
    // The frame is released only after WhitePointOf has read it, and also when no colour was
    // found.
    ReleaseAnalysisFrame();
}

// ---- transport ----

void CVideoCleaningDlg::EnableTransport(bool enable)
{
    Enable(this, kRewind, enable);
    Enable(this, kForward, enable);
    if (m_slider.GetSafeHwnd())
        m_slider.SetEnabled(enable);
}

void CVideoCleaningDlg::OnPlay()
{
    if (!m_player)
        return;
    // The same button starts and pauses, so the player's state after the call decides which way
    // the controls go. Winding and the slider are locked during playback and freed when it pauses.
    m_player->PlayPause(SliderPosition());
    auto* play = dynamic_cast<CZQ_UniButton*>(GetDlgItem(kPlay));
    if (m_player->GetState() == CVideo::STATE_PLAYING) {
        if (play)
            play->StartGuiAnimation(true);
        EnableTransport(false);
    } else {
        RefreshPreview();
        if (play)
            play->StopGuiAnimation();
        EnableTransport(true);
    }
}

void CVideoCleaningDlg::OnStop()
{
    // The player returns the position at which it came to rest; OnHome differs only in going back
    // to the start first.
    if (m_player)
        ShowStoppedAt(m_player->StopAtCurrent());
}

void CVideoCleaningDlg::OnHome()
{
    if (m_player)
        ShowStoppedAt(m_player->GoToStart());
}

void CVideoCleaningDlg::ShowStoppedAt(int32_t position)
{
    // The position is stored before the refresh, because the refresh draws at the slider's
    // position.
    m_sliderValue = position;
    if (m_slider.GetSafeHwnd())
        m_slider.SetThumbPos(position, TRUE, TRUE);
    RefreshPreview();
    if (auto* play = dynamic_cast<CZQ_UniButton*>(GetDlgItem(kPlay)))
        play->StopGuiAnimation();
    EnableTransport(true);
}

void CVideoCleaningDlg::SetScrub(Scrub state)
{
    m_scrub = state;
    if (state == Scrub::RewindHeld || state == Scrub::ForwardHeld) {
        // Holding a winding button interrupts playback. The flag remembers this until the release,
        // which then resumes from the position reached; if the player was at rest, it stays so.
        m_wasPlaying = false;
        if (m_player && m_player->GetState() == CVideo::STATE_PLAYING) {
            m_player->StopAtCurrent();
            if (m_slider.GetSafeHwnd())
                m_slider.SetThumbPos(m_slider.GetValue(), FALSE, TRUE);
            m_wasPlaying = true;
        }
        SetTimer(kScrubTimer, kScrubTimerMs, nullptr);
    } else if (state == Scrub::RewindReleased || state == Scrub::ForwardReleased) {
        KillTimer(kScrubTimer);
        if (m_wasPlaying && m_player) {
            m_player->PlayPause(SliderPosition());
            m_wasPlaying = false;
        }
    }
}

void CVideoCleaningDlg::OnScrubTick()
{
    // The timer is stopped for each step and set again at the end, so the next tick is counted
    // from a finished step, however long it took. Leaving early, after a release or without a
    // player, ends the winding.
    KillTimer(kScrubTimer);
    if (!m_player || (m_scrub != Scrub::RewindHeld && m_scrub != Scrub::ForwardHeld))
        return;
    const int32_t value = SliderPosition();
    // The offset is applied in the direction of movement, and the position that the player returns
    // is taken instead of the one asked for.
    const int32_t position = m_scrub == Scrub::RewindHeld ? m_player->StepBack(value - kScrubOffset)
                                                          : m_player->StepForward(value + kScrubOffset);
    m_sliderValue = position;
    if (m_slider.GetSafeHwnd())
        m_slider.SetThumbPos(position, TRUE, TRUE);
    if (m_player->GetState() != CVideo::STATE_PLAYING)
        RefreshPreview();
    SetTimer(kScrubTimer, kScrubTimerMs, nullptr);
}

BOOL CVideoCleaningDlg::PreTranslateMessage(MSG* msg)
{
    // A button reports a click only after its release, but winding has to run while it is held, so
    // press and release are caught here before they are dispatched. The message goes on afterwards
    // and the button still behaves as usual.
    if (msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP) {
        const bool down = msg->message == WM_LBUTTONDOWN;
        const int id = msg->hwnd ? ::GetDlgCtrlID(msg->hwnd) : 0;
        // Control ids are unique only within one parent; the check keeps a control with the same
        // id on a page from starting the winding.
        if (id == kRewind && ::GetParent(msg->hwnd) == GetSafeHwnd())
            SetScrub(down ? Scrub::RewindHeld : Scrub::RewindReleased);
        else if (id == kForward && ::GetParent(msg->hwnd) == GetSafeHwnd())
            SetScrub(down ? Scrub::ForwardHeld : Scrub::ForwardReleased);
    }
    return CBasePrevNextDialog::PreTranslateMessage(msg);
}

// ---- messages and closing ----

BOOL CVideoCleaningDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED)
        switch (LOWORD(wParam)) {
        case kPlay: OnPlay(); return TRUE;
        case kStop: OnStop(); return TRUE;
        case kHome: OnHome(); return TRUE;
        case kBypassAll: SetBypass(IsDlgButtonChecked(kBypassAll) == BST_CHECKED); return TRUE;
        case kApplyToAll: ApplyToAll(); return TRUE;
        // The cross takes the way of WM_CLOSE, which WindowProc turns into OnCancel, so closing
        // the window discards the changes.
        case kCloseCross: SendMessage(WM_CLOSE); return TRUE;
        case ID_HELP: GetShellServices().ShowHelpTopic(kDialogHelpTopics + IDD_VIDEO_CLEANING); return TRUE;
        default: break;
        }
    return CBasePrevNextDialog::OnCommand(wParam, lParam);
}

BOOL CVideoCleaningDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == static_cast<UINT_PTR>(kTabs) && header->code == TCN_SELCHANGE) {
        ShowSelectedPage();
        return TRUE;
    }
    return CBasePrevNextDialog::OnNotify(wParam, lParam, result);
}

LRESULT CVideoCleaningDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam == kScrubTimer) {
            OnScrubTick();
            return 0;
        }
        break;
    case ZJF_MSG_HORIZONTAL_VALUE: OnFaderMoved(static_cast<int>(wParam), static_cast<long>(lParam)); return 0;
    case WM_CLEANING_RECTANGLE_DONE: OnRedEyeRectangle(); return 0;
    case WM_CLEANING_PIPETTE_CLICK: OnWhiteBalancePoint(); return 0;
    case WM_CLEANING_REPAINT: ShowPreviewFrame(); return 0;
    case WM_CLOSE: OnCancel(); return 0;
    case WM_SHOWWINDOW: {
        // The default handling runs first, so the frame is drawn when the change of visibility has
        // been dealt with.
        const LRESULT handled = CBasePrevNextDialog::WindowProc(message, wParam, lParam);
        ShowPreviewFrame();
        return handled;
    }
    default: break;
    }
    return CBasePrevNextDialog::WindowProc(message, wParam, lParam);
}

void CVideoCleaningDlg::OnOK()
{
    // The bypass has to end before anything is kept, or the object would be stored with its
    // effects switched off.
    if (GetDlgItem(kBypassAll) && IsDlgButtonChecked(kBypassAll) == BST_CHECKED) {
        CheckDlgButton(kBypassAll, BST_UNCHECKED);
        m_effects.RestoreActiveEffects(CurrentObject());
    }
    // OK may hand the changes to the selected objects: no frame is drawn
    // from here on.
    DeletePlayer();
    if (CurrentObject()) {
        std::lock_guard hold(VideoDrawMutex());
        CurrentObject()->ple_Flags |= kObjectChanged;
    }
    if (ProjektInfo* project = Project()) {
        CreateUndoProjekt(project);
        MarkProjektChanged(project, __FILE__, __LINE__);
    }
    CBasePrevNextDialog::OnOK();
}

void CVideoCleaningDlg::OnCancel()
{
    // Cancel brings back the undo copy, which replaces the objects: the
    // player's worker must not be drawing the old ones meanwhile.
    DeletePlayer();
    CBasePrevNextDialog::OnCancel();
}

BOOL CVideoCleaningDlg::DestroyWindow()
{
    // Also covers a window destroyed by neither OK nor Cancel: the player has to stop before the
    // monitor and the time display it uses are gone.
    DeletePlayer();
    return CBasePrevNextDialog::DestroyWindow();
}

// ---- the entry ----

void OpenVideoCleaningDialog(ProjektInfo* project, PlayListEntry* object)
{
    if (!project || !object)
        return;
    StopPlaying();
    GetUsageCounterServices().CountUse("OpenVideoCleaningDlg", "MODULES", 0, 1, 1);
    auto dialog = std::make_unique<CVideoCleaningDlg>();
    // The pointer is set before the modal loop, so that GetOpenVideoCleaningDialog answers while
    // the dialog runs, and is cleared after the dialog has been deleted.
    g_openDialog = dialog.get();
    if (dialog->Open(project, object))
        (void)dialog->DoModal();
    dialog.reset();
    g_openDialog = nullptr;
    // The redraw follows OK and Cancel alike. Only the project is used from here on, because
    // Cancel replaces the objects and the pointer passed in may then be outdated.
    GetViewServices().RedrawDirtyTracks(project);
    (void)DrawVideoAtPlayCursor(project);
}

CVideoCleaningDlg* GetOpenVideoCleaningDialog() { return g_openDialog; }

// Only the address is kept; whoever sets it must set it back to null before the dialog is deleted.
void SetOpenVideoCleaningDialog(CVideoCleaningDlg* dialog) { g_openDialog = dialog; }

void InstallVideoCleaningServices()
{
    GetEffectPageServices().OpenVideoCleaningDialog = OpenVideoCleaningDialog;
    // The page number is reduced to a yes or no: 0 passes false and any other number true.
    GetEffectPageServices().OpenMovieEffectsDialog = [](ProjektInfo* movie, PlayListEntry* master, int page) {
        OpenMasterEffectsDialog(movie, master, page != 0);
    };
}

void RemoveVideoCleaningServices()
{
    GetEffectPageServices().OpenVideoCleaningDialog = nullptr;
    GetEffectPageServices().OpenMovieEffectsDialog = nullptr;
}
