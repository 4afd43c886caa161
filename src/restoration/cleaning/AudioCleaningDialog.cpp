/*
 * Runs a dialog whose four tab pages edit the cleaning effects of one project object at a time.
 * When an object is first shown, its chains are backed up in place and copied into a work chain
 * kept in m_WorkChains, and the pages receive their effects from that chain. Stepping sets
 * m_pObject first and then runs OnObjectChanged, which reuses a work chain already made. OK drops
 * the backups and can carry the effects over to the other selected objects, while Cancel restores
 * the backups. The destructor releases the work chains and frees the chains of visited objects
 * that have no effect switched on.
 */
#include "restoration/cleaning/AudioCleaningDialog.h"

#include "restoration/cleaning/CompressorPage.h"
#include "restoration/cleaning/DenoiserAdvancedDialog.h"
#include "restoration/cleaning/DenoiserPresets.h"
#include "restoration/cleaning/ProgramFlags.h"
#include "restoration/cleaning/EqualizerPage.h"
#include "restoration/cleaning/NoiseReductionPage.h"
#include "restoration/cleaning/StereoFXPage.h"

#include "audio/Playback.h"
#include "audio/ShellServices.h"
#include "audiofx/AudioEffChain.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/VirtualAudioEffect.h"
#include "core/MainFrameServices.h"
#include "core/SettingsServices.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "editing/Questions.h"
#include "editing/SystemHelpers.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "model/records/ModelRecords.h"
#include "monitor/AsyncVideoPlayer.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/FrameworkIds.h"
#include "platform/user/ToolTips.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// An object marked changed and to be redrawn; a selected one.
constexpr uint32_t kObjectChanged = 0x800, kObjectSelectedFlag = 1;
// Objects that apply to all reaches: memory, file and wave samples.
constexpr uint32_t kApplyToAllMedia = 0x23;
// The order in which apply to all carries the effects over.
constexpr int32_t kApplyToAllTypes[] = {350, 201, 101, 80, 235, 193};
// The effects bypass all switches.
constexpr int32_t kBypassedTypes[] = {193, 350, 201, 101, 80, 235};
// The tab buttons and the frame around the pages.
constexpr COLORREF kTabTextColor = RGB(67, 75, 85);
constexpr COLORREF kBevelDark = RGB(69, 69, 69), kBevelLight = RGB(133, 133, 133);
constexpr int kTabBand = 3;
// A stopped device is given this long before the chains change.
constexpr DWORD kStopSettleMs = 500;
// Names this long or longer are shown shortened in the label.
constexpr size_t kNameTipEllipsisFrom = 29;
// Denoiser commands: take and give the noise sample name.
constexpr int32_t kSetNoiseSampleName = 1, kGetNoiseSampleName = 2;

// 80 stands for the whole compressor family (the chains hold 84, "no
// compressor", until the user picks a function); every other type matches
// only itself.
CAudioEffect* Find(CAudioEffect* chain, int32_t type)
{
    // A null chain finds nothing, so callers may pass a work chain that could not be made.
    return chain ? chain->FindFirstEff(type, AFX_FIND_NO_CREATE | AFX_FIND_BY_FAMILY) : nullptr;
}

// The object's chains, made and brought to their configuration.
bool PrepareChains(ProjektInfo* project, PlayListEntry* object)
{
    // Chains are made only for an object that has none, but the update runs on every call. False
    // means that there is no slot to work on.
    if (!object->ple_AudioFX)
        InitObjectAudioFX(project, object, nullptr, -1);
    UpdateObjectAudioChain(object, project);
    return object->ple_AudioFX && object->ple_AudioFXCount > 0;
}

bool HasActiveEffect(PlayListEntry* object)
{
    // Looks through the slots for an effect that is switched on. Bypass does not count here, so a
    // bypassed effect that is on still keeps the object's chains.
    for (int32_t i = 0; i < AFX_SLOT_COUNT; ++i)
        if (CAudioEffChain* chain = GetObjectChain(object, i))
            for (int n = 0; n < chain->GetEffectCount(); ++n)
                if (CAudioEffect* e = chain->GetEffectAt(n); e && e->IsOn())
                    return true;
    return false;
}

template <class Visit>
void ForEachObject(ProjektInfo* project, Visit&& visit)
{
    // The next entry is read after the visit, so a visitor must not remove the object it is given.
    for (SampleInfo* track = FirstEntry<SampleInfo>(&project->pi_SampleInfoList); track; track = NextEntry(track))
        for (PlayListEntry* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); o; o = NextEntry(o))
            visit(o);
}

template <class Visit>
void ForEachSlot(PlayListEntry* object, Visit&& visit)
{
    int32_t count = 0;
    // The visitor gets the address of the slot and not just the effect, since making and restoring
    // a backup can put another effect into it. Empty slots are skipped.
    void** slots = GetObjectSlots(object, &count);
    for (int32_t i = 0; i < count; ++i)
        if (slots[i])
            visit(reinterpret_cast<CAudioEffect**>(&slots[i]));
}

} // namespace

// The title bar's close button is routed to OnCancel and so restores the backups just as the
// Cancel button does.
BEGIN_MESSAGE_MAP(CDlgAudioCleaning, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_ACD_FOR_ALL_OBJECTS, OnApplyToAll)
    ON_BN_CLICKED(IDC_ACD_BYPASS_ALL, OnBypassAll)
    ON_BN_CLICKED(IDC_ACD_NEXT_OBJECT, OnNextObject)
    ON_BN_CLICKED(IDC_ACD_PREV_OBJECT, OnPreviousObject)
    ON_BN_CLICKED(IDC_ACD_COPY_FROM_LAST, OnCopyFromLast)
    ON_BN_CLICKED(IDC_ACD_PLAY, OnPlay)
    ON_BN_CLICKED(IDC_ACD_STOP, OnStop)
    ON_BN_CLICKED(IDC_ACD_HOME, OnHome)
    ON_BN_CLICKED(IDC_ACD_SHOW_HINTS, OnToggleHints)
    ON_BN_CLICKED(IDC_ACD_HIDE_HINTS, OnHideHints)
    ON_BN_CLICKED(IDC_ACD_TITLE_X, OnCancel)
    ON_MESSAGE(ZJF_MSG_HORIZONTAL_VALUE, OnSliderMoved)
    ON_MESSAGE(ZJF_MSG_DRAG_START, OnSliderPressed)
    ON_MESSAGE(ZJF_MSG_DRAG_END, OnSliderReleased)
    ON_UPDATE_COMMAND_UI(IDC_ACD_POS_SLIDER, OnUpdatePositionSlider)
    ON_UPDATE_COMMAND_UI(IDC_ACD_TIME_DISPLAY, OnUpdateTimeDisplay)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgAudioCleaning::CDlgAudioCleaning(CWnd* parent) : CZQPako_BeautyDialog(IDD_AUDIO_CLEANING, parent)
{
    // The choice outlives the dialog in the program flags; ShowHints writes it back there.
    m_bHideHints = (ProgramFlags2() & kCleaningHintsHidden) ? 1 : 0;
}

CDlgAudioCleaning::~CDlgAudioCleaning()
{
    // Pages go before the work chains, because the effects they were given come from those chains.
    for (CAudioCleaningPage* page : m_Pages)
        if (page && page->GetSafeHwnd())
            page->DestroyWindow();
    m_pNoiseReduction.reset();
    m_pEqualizer.reset();
    m_pCompressor.reset();
    m_pStereo.reset();
    for (auto& [object, chain] : m_WorkChains) {
        // The map owns one work chain per visited object. Opening the dialog may have given an
        // object chains it did not have, so they are freed again when nothing in them is switched
        // on. The objects in the map must still exist at this point.
        chain->Release();
        if (!HasActiveEffect(object))
            FreeObjectAudioChain(object);
    }
}

// Still owned by m_WorkChains. Stepping to another object changes it, so ask again after
// OnObjectChanged.
CAudioEffect* CDlgAudioCleaning::WorkChain() { return m_pWorkChain; }

BOOL CDlgAudioCleaning::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    EnableStepButtons();
    struct Named {
        const char* name;
        int id;
        // Stays null for controls without a member object; only the five transport buttons pass
        // one.
        CWnd* window = nullptr;
    };
    const Named names[] = {
        {"IDC_STATIC_TITLE_LINE", IDC_ACD_TITLE_LINE},
        {"IDC_FRAME_KAVREL2", IDC_ACD_FRAME_KAVREL2},
        {"IDC_FRAME_SUBLINE", IDC_ACD_SUBLINE},
        {"IDC_PREVIEW_FRAME", IDC_ACD_PREVIEW_FRAME},
        {"IDC_FRAME_CLIENT", IDC_ACD_CLIENT},
        {"IDC_RECT_HINTS_FRAME", IDC_ACD_HINTS_FRAME},
        {"IDOK", IDOK},
        {"IDCANCEL", IDCANCEL},
        {"ID_HELP", static_cast<int>(ID_HELP)},
        {"IDC_B_FOR_ALL_OBJECTS", IDC_ACD_FOR_ALL_OBJECTS},
        {"IDC_BUTTON_PREV_OBJECT", IDC_ACD_PREV_OBJECT},
        {"IDC_BUTTON_NEXT_OBJECT", IDC_ACD_NEXT_OBJECT},
        {"IDC_BUTTON_COPY_FROM_LAST_OBJECT", IDC_ACD_COPY_FROM_LAST},
        {"IDC_SHOW_HINTS", IDC_ACD_SHOW_HINTS},
        {"IDC_IE_PLAY", IDC_ACD_PLAY, &m_BtnPlay},
        {"IDC_IE_STOP", IDC_ACD_STOP, &m_BtnStop},
        {"IDC_IE_FORWARD", IDC_ACD_FORWARD, &m_BtnForward},
        {"IDC_IE_REWIND", IDC_ACD_REWIND, &m_BtnRewind},
        {"IDC_IE_HOME", IDC_ACD_HOME, &m_BtnHome},
        {"IDC_TITLE_X", IDC_ACD_TITLE_X},
        {"IDC_CHK_BYPASS_ALL", IDC_ACD_BYPASS_ALL},
        {"IDC_IE_TIME_DISPLAY", IDC_ACD_TIME_DISPLAY},
        {"IDC_OBJECT_NAME", IDC_ACD_OBJECT_NAME},
        {"IDC_IE_POS_SLIDER", IDC_ACD_POS_SLIDER},
        {"IDC_TAB_AUDIO_CLEANING", IDC_ACD_TABS},
    };
    for (const Named& n : names)
        RegisterControlName(n.name, n.id, n.window, nullptr);
    // Events 6 (a control the layout does not know) and 19 (tool tip texts).
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), (1u << 5) | (1u << 18));
    // The listener has to be in place by now: the call to OnSetupUnknownControl that builds the
    // skinned tabs comes while the layout loads, and the test below relies on its result.
    if (!LoadDialogLayout("CDlgAudioCleaning.ini", true) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", true, true))
        return FALSE;
    if (!m_Tabs.GetSafeHwnd()) {
        // A layout without a button template keeps the plain tab row.
        m_Tabs.SubclassDlgItem(IDC_ACD_TABS, this);
        for (int tab = 0; tab < 4; ++tab)
            m_Tabs.InsertItem(tab, StringTableText(2085u + static_cast<UINT>(tab)).c_str());
    }
    SetUpTransportButtons();
    EnableToolTips(true);
    CreatePages();
    SetTimer(kPositionTimer, kPositionTimerMs, nullptr);
    // The pages must exist already, as this hands them their effects.
    OnObjectChanged(nullptr);
    // Forced, because the constructor has set m_bHideHints from the same flag. Without force the
    // state would look unchanged, and ShowHints would return before sizing the window or filling
    // in the text.
    ShowHints((ProgramFlags2() & kCleaningHintsHidden) == 0, true);
    m_bBypassAll = 0;
    UpdateData(FALSE);
    ApplyBypass();
    return TRUE;
}

void CDlgAudioCleaning::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_ACD_HIDE_HINTS, m_bHideHints);
    DDX_Check(dx, IDC_ACD_BYPASS_ALL, m_bBypassAll);
    // Runs in both directions of the exchange, so the arrows follow the check box after a save as
    // well as after a load.
    SetDlgItemText(IDC_ACD_SHOW_HINTS, m_bHideHints ? ">>" : "<<");
}

void CDlgAudioCleaning::CreatePages()
{
    m_Tabs.SetCurSel(0);
    CRect area;
    m_Tabs.GetClientRect(&area);
    // Skinned buttons cover the top of the tab control, so the page area starts one pixel below
    // them: a button 24 high moves the top from 0 to 25. The plain tab row lets AdjustRect work it
    // out.
    if (CZQ_UniButton* button = m_Tabs.GetTabButton(0); button && button->GetSafeHwnd()) {
        CRect face;
        button->GetWindowRect(&face);
        area.top += face.Height() + 1;
    } else {
        m_Tabs.AdjustRect(FALSE, &area);
    }
    m_pNoiseReduction = std::make_unique<CACDenoiserDehisser>(this);
    m_pEqualizer = std::make_unique<CACEqualizer>(this);
    m_pCompressor = std::make_unique<CACCompressor>(this);
    m_pStereo = std::make_unique<CACStereoFX>(this);
    // The order has to match the tabs, since ShowSelectedPage takes the index in m_Pages as the
    // tab number.
    const std::pair<CAudioCleaningPage*, UINT> pages[] = {{m_pNoiseReduction.get(), IDD_AC_NOISE_REDUCTION},
                                                          {m_pEqualizer.get(), IDD_AC_EQUALIZER},
                                                          {m_pCompressor.get(), IDD_AC_COMPRESSOR},
                                                          {m_pStereo.get(), IDD_AC_STEREO_FX}};
    for (size_t i = 0; i < m_Pages.size(); ++i) {
        auto [page, id] = pages[i];
        // A page that cannot be made still holds its place.
        if (page->Create(id, &m_Tabs))
            page->SetWindowPos(nullptr, area.left + 2, area.top, area.Width() - 4, area.Height() - 5,
                               SWP_NOZORDER | SWP_NOACTIVATE);
        m_Pages[i] = page;
    }
    ShowSelectedPage();
}

void CDlgAudioCleaning::ShowSelectedPage()
{
    // Without a selection this is -1, which matches no page and hides them all.
    const int selected = m_Tabs.GetCurSel();
    for (size_t i = 0; i < m_Pages.size(); ++i)
        if (m_Pages[i] && m_Pages[i]->GetSafeHwnd())
            m_Pages[i]->ShowWindow(static_cast<int>(i) == selected ? SW_SHOW : SW_HIDE);
}

BOOL CDlgAudioCleaning::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_ACD_TABS && header->code == TCN_SELCHANGE) {
        ShowSelectedPage();
        // AssignEffectsToPages passes null to the stereo page when the work chain has no effect of
        // type 235. The test comes after the switch, when the page's visibility is up to date.
        if (m_pStereo && m_pStereo->IsWindowVisible() && !m_pStereo->m_pStereoFX)
            ShowNotAvailableYet();
        return TRUE;
    }
    return CZQPako_BeautyDialog::OnNotify(wParam, lParam, result);
}

void CDlgAudioCleaning::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                              const RECT&, bool, HWND*, int*, CZQControlTemplateCacheEntry* file)
{
    if (name != "IDC_TAB_AUDIO_CLEANING" || !file)
        return;
    // A record of another kind leaves the tab control without a window, and OnInitDialog then
    // falls back to the plain row.
    if (auto* record = dynamic_cast<tagsZQUniButtonTemplate*>(file->FindRecord(templateName.c_str())))
        SetupAudioCleaningTabs(*record);
}

void CDlgAudioCleaning::SetupAudioCleaningTabs(const tagsZQUniButtonTemplate& buttonTemplate)
{
    if (!m_Tabs.GetSafeHwnd())
        m_Tabs.SubclassDlgItem(IDC_ACD_TABS, this);
    m_Tabs.SetStyleFlags(ZQTC_BUTTONS | ZQTC_PAINT_LAYOUT);
    for (int tab = 0; tab < 4; ++tab)
        m_Tabs.InsertItem(tab, "");
    // Four buttons share the row, each at most as wide as its template.
    CRect row;
    m_Tabs.GetWindowRect(&row);
    ScreenToClient(&row);
    const RECT& face = buttonTemplate.placement;
    // In a row 600 wide a template 180 wide is cut to 150, so that four buttons fit; one 120 wide
    // keeps its width. The lower limit of 1 avoids an empty button in a very narrow row.
    const int width = std::max(1, std::min(static_cast<int>(face.right - face.left), row.Width() / 4));
    const int height = std::max(1, static_cast<int>(face.bottom - face.top));
    for (int tab = 0; tab < 4; ++tab) {
        // Works on a copy, so the template that was passed in stays as it was loaded.
        tagsZQUniButtonTemplate record = buttonTemplate;
        record.options |= ZQB_OPT_CREATE;
        record.style = WS_CHILD | WS_VISIBLE;
        // Each lies on the tab row; the tab control lines them up when it paints.
        record.windowRect = {row.left, row.top, row.left + width, row.top + height};
        m_Tabs.SetupTabButton(tab, IDC_ACD_TAB_BUTTON1 + static_cast<UINT>(tab), &record);
        if (CZQ_UniButton* button = m_Tabs.GetTabButton(tab)) {
            button->SetTextColors(kTabTextColor);
            button->SetCaption(StringTableText(2085u + static_cast<UINT>(tab)).c_str());
        }
    }
    m_Tabs.CZQ_TabCtrlListenerAccu::AddListener(static_cast<CZQ_TabCtrlListener*>(this), 0);
    for (int tab = 0; tab < 4; ++tab) {
        const std::string text = StringTableText(2085u + static_cast<UINT>(tab));
        TCITEM item{};
        item.mask = TCIF_TEXT;
        // The cast is harmless, because setting an item only reads the text; the string lives
        // until SetItem has returned.
        item.pszText = const_cast<LPSTR>(text.c_str());
        m_Tabs.SetItem(tab, &item);
    }
}

void CDlgAudioCleaning::OnTabCtrlPaint(const CZQ_Sender& sender, CDC* dc, const RECT* area)
{
    if (sender.m_pSender != static_cast<const void*>(&m_Tabs) || !dc || !area)
        return;
    // The area starts with the band under the buttons (the region hides the tab row).
    const CRect r(*area);
    // COLORREF(-1) means that the dialog has no background colour of its own, so the system's
    // button colour is used.
    dc->FillSolidRect(&r, GetBackgroundColor() == COLORREF(-1) ? ::GetSysColor(COLOR_BTNFACE) : GetBackgroundColor());
    // Beside the buttons the frame's top edge runs on to the right.
    int buttonsEnd = r.left;
    for (int tab = 0; tab < m_Tabs.GetItemCount(); ++tab)
        if (CZQ_UniButton* button = m_Tabs.GetTabButton(tab); button && button->IsWindowVisible()) {
            CRect face;
            button->GetWindowRect(&face);
            m_Tabs.ScreenToClient(&face);
            buttonsEnd = std::max(buttonsEnd, static_cast<int>(face.right));
        }
    const auto line = [dc](int x0, int y0, int x1, int y1, COLORREF colour) {
        dc->FillSolidRect(CRect(x0, y0, x1, y1), colour);
    };
    if (buttonsEnd - r.left < r.Width() - kTabBand)
        line(buttonsEnd, r.top + 1, r.right, r.top + 2, kBevelDark);
    // Right and bottom are exclusive in these rectangles, so each line is one pixel thick. Dark
    // lies outside and light inside along the three sides.
    line(r.left, r.top, r.left + 1, r.bottom - 3, kBevelDark);
    line(r.left + 1, r.top, r.left + 2, r.bottom - 3, kBevelLight);
    line(r.right - 1, r.top + 2, r.right, r.bottom - 5, kBevelDark);
    line(r.right - 2, r.top + 2, r.right - 1, r.bottom - 5, kBevelLight);
    line(r.left + 1, r.bottom - 3, r.right - 1, r.bottom - 2, kBevelLight);
    line(r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, kBevelDark);
    // The two lower corners of the light line turn dark. This has to follow the lines, which would
    // paint over it.
    dc->SetPixel(r.left + 1, r.bottom - 3, kBevelDark);
    dc->SetPixel(r.right - 2, r.bottom - 3, kBevelDark);
}

bool CDlgAudioCleaning::OnToolTipNeedText(CZQ_Sender*, UINT id, void* notification, LRESULT*)
{
    if (id != IDC_ACD_OBJECT_NAME || !notification || !m_pObject)
        return false;
    std::string text = m_pObject->ple_Name;
    if (text.empty())
        return false;
    // The name itself is not cut: one of 28 characters is shown as it is, one of 29 gets the dots
    // added.
    if (text.size() >= kNameTipEllipsisFrom)
        text += "...";
    auto* info = static_cast<NMTTDISPINFO*>(notification);
    // The frame's skinned tip shows the name where it can; else this one.
    RECT label{};
    if (CWnd* name = GetDlgItem(IDC_ACD_OBJECT_NAME))
        name->GetWindowRect(&label);
    // An empty text keeps the standard tip from appearing next to the one the frame shows.
    if (GetMainFrameServices().ShowFrameToolText(text.c_str(), label))
        info->szText[0] = '\0';
    else
        std::snprintf(info->szText, sizeof info->szText, "%s", text.c_str());
    return true;
}

void CDlgAudioCleaning::StopAndSettle()
{
    // Asked before OnStop, which ends the playback that is being asked about. The wait blocks the
    // dialog's thread, so it is spent only when something was playing.
    const bool wasPlaying = m_pProject && IsPlaying(m_pProject, 0);
    OnStop();
    if (wasPlaying)
        Sleep(kStopSettleMs);
}

// To be called once per object. A second call would overwrite the map entry, so the first work
// chain would no longer be released, and it would back up chains that have already been edited.
CAudioEffChain* CDlgAudioCleaning::MakeWorkChain(PlayListEntry* object)
{
    auto* chain = static_cast<CAudioEffChain*>(CreateAudioEffect(1, nullptr, 0, nullptr));
    if (!chain)
        return nullptr;
    // Entered at once, so the destructor releases the chain whatever is added to it below.
    m_WorkChains[object] = chain;
    // Each chain of the object becomes a working copy that keeps the
    // unchanged one as its backup.
    ForEachSlot(object, [&](CAudioEffect** slot) {
        if (CAudioEffect* copy = (*slot)->BackupAtLocation(slot, false))
            chain->AddEffect(copy->Duplicate(0));
    });
    return chain;
}

// Works on m_pObject and ignores its argument, so the caller has to set the new object first.
// Returns false when there is no object or it has no chains.
bool CDlgAudioCleaning::OnObjectChanged(PlayListEntry*)
{
    if (!m_pObject)
        return false;
    StopPlaying();
    if (m_BtnPlay.GetSafeHwnd())
        m_BtnPlay.StopGuiAnimation();
    const bool hasChains = PrepareChains(m_pProject, m_pObject);
    // Comes before the test below, so that the label names the current object even when it has no
    // chains.
    ShowObjectName();
    if (!hasChains)
        return false;
    const auto known = m_WorkChains.find(m_pObject);
    // Coming back to an object finds its earlier work chain, which keeps the edits made there and
    // leaves the first backup in place.
    m_pWorkChain = known != m_WorkChains.end() ? known->second : MakeWorkChain(m_pObject);
    const int32_t start = m_pObject->ple_StartZeit;
    // For an object from 1000 to 5000, a mark at 3000 is taken, while one at 6000, or exactly at
    // 5000, falls back to 1000.
    const bool markInside = m_nNoiseSampleMark > start && m_nNoiseSampleMark < m_pObject->ple_EndZeit;
    g_nAudioCleaningSamplePos = markInside ? m_nNoiseSampleMark : start;
    if (m_pProject) {
        SetPlayCursorPosition(m_pProject, start, false);
        // Start and end marker are moved around the object before the preview starts, so that the
        // marked range is already the new one.
        if (MarkerListEntry* marker = FindStartMarker(m_pProject))
            MoveCursorEntry(m_pProject, marker, start, 0, MCE_NO_VIDEO_FRAME, nullptr);
        if (MarkerListEntry* marker = FindEndMarker(m_pProject))
            MoveCursorEntry(m_pProject, marker, m_pObject->ple_EndZeit, 0, MCE_NO_VIDEO_FRAME, nullptr);
    }
    StartPreview();
    AssignEffectsToPages();
    SetUpPositionSlider();
    ShowSliderFrame();
    return true;
}

void CDlgAudioCleaning::ShowObjectName()
{
    CWnd* label = GetDlgItem(IDC_ACD_OBJECT_NAME);
    if (!label)
        return;
    // Shortened at its end to the label's width.
    std::string name = m_pObject->ple_Name;
    CRect client;
    label->GetClientRect(&client);
    CClientDC dc(label);
    // A fresh device context holds the system font, and measuring with that would cut the name at
    // the wrong place.
    CFont* font = label->GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    FitTextWithEllipsis(dc.GetSafeHdc(), name, client.Width(), false);
    if (old)
        dc.SelectObject(old);
    label->SetWindowText(name.c_str());
}

void CDlgAudioCleaning::AssignEffectsToPages()
{
    CAudioEffect* denoiser = Find(m_pWorkChain, 350);
    CAudioEffect* dehisser = Find(m_pWorkChain, 201);
    CAudioEffect* declipper = Find(m_pWorkChain, 193);
    // One of the three is enough, so the page has to cope with null for the others.
    if (m_pNoiseReduction && m_pNoiseReduction->GetSafeHwnd() && (denoiser || dehisser || declipper))
        m_pNoiseReduction->SetEffects(denoiser, dehisser, declipper);
    if (CAudioEffect* e = Find(m_pWorkChain, 101); e && m_pEqualizer && m_pEqualizer->GetSafeHwnd())
        m_pEqualizer->SetEffect(e);
    if (CAudioEffect* e = Find(m_pWorkChain, 80); e && m_pCompressor && m_pCompressor->GetSafeHwnd())
        m_pCompressor->SetEffect(e);
    // Null is passed on here on purpose: OnNotify tells from it that the stereo page has nothing
    // to edit.
    if (m_pStereo && m_pStereo->GetSafeHwnd())
        m_pStereo->SetEffect(Find(m_pWorkChain, 235));
}

void CDlgAudioCleaning::CopyFromObject(PlayListEntry* other)
{
    // Only an object already visited in this dialog has a work chain to copy from. A null object
    // is not in the map either and ends here.
    const auto theirs = m_WorkChains.find(other);
    if (theirs == m_WorkChains.end() || !m_pWorkChain)
        return;
    for (int32_t type : AudioCleaningEffectTypes) {
        CAudioEffect* mine = Find(m_pWorkChain, type);
        CAudioEffect* source = Find(theirs->second, type);
        // A duplicate goes in, so the two work chains do not share an effect. Types missing on
        // either side are left alone.
        if (mine && source)
            m_pWorkChain->ReplaceEffect(mine, source->Duplicate(4), true, true);
    }
}

void CDlgAudioCleaning::OnCopyFromLast()
{
    CopyFromObject(m_pPrevObject);
    // The copy has replaced effects in the work chain, so the pages must be given the new ones.
    OnObjectChanged(nullptr);
}

void CDlgAudioCleaning::ApplyToObject(PlayListEntry* object)
{
    PrepareChains(m_pProject, object);
    // The result of PrepareChains is not needed, since the null test on the chain covers an object
    // without one.
    CAudioEffChain* chain = GetObjectChain(object, 0);
    if (chain && m_pWorkChain)
        for (int32_t type : AudioCleaningEffectTypes) {
            CAudioEffect* old = Find(chain, type);
            CAudioEffect* mine = Find(m_pWorkChain, type);
            if (old && mine)
                chain->ReplaceEffect(old, mine->Duplicate(4), true, true);
        }
    // Chains made just for this call are not kept if nothing in them ended up switched on.
    if (!HasActiveEffect(object))
        FreeObjectAudioChain(object);
}

void CDlgAudioCleaning::OnApplyToAll()
{
    // Only answer 1, the first button, goes on.
    if (AskTwoButtonsId(2070, 1633, 1506) != 1 || !m_pProject || !m_pObject || !m_pWorkChain)
        return;
    GetShellServices().SetWaitCursor(true);
    const int noiseType = m_pNoiseReduction ? m_pNoiseReduction->m_NoiseTypeCombo.GetSelectedEntry() : -1;
    ForEachObject(m_pProject, [&](PlayListEntry* object) {
        // One of the three media bits is enough: flags 0x21 pass the mask 0x23, flags 0x10 do not.
        // The current object is left out, as it is the source.
        if (object == m_pObject || !object->ple_SI || !(object->ple_SI->si_MediaFlags & kApplyToAllMedia) ||
            !PrepareChains(m_pProject, object))
            return;
        CAudioEffChain* chain = GetObjectChain(object, 0);
        for (int32_t type : kApplyToAllTypes) {
            CAudioEffect* mine = Find(m_pWorkChain, type);
            CAudioEffect* theirs = Find(chain, type);
            if (!mine || !theirs)
                continue;
            if (type == 350) {
                char name[256] = {};
                if (auto* denoiser = dynamic_cast<CVirtualDenoiser*>(mine))
                    denoiser->SpecialCommand(kGetNoiseSampleName, name);
                if (auto* denoiser = dynamic_cast<CVirtualDenoiser*>(theirs))
                    denoiser->SpecialCommand(kSetNoiseSampleName, name);
                if (noiseType >= 0) {
                    // The preset is chosen before CopyEffectSettings, so the settings copied from
                    // the work chain are written last and win.
                    SelectDspPreset(theirs, noiseType);
                    theirs->SetBypass(false);
                }
            }
            theirs->CopyEffectSettings(mine, 0);
            // The target ends up switched on exactly when the source is. Its bypass is then
            // cleared regardless, so a ticked bypass box in this dialog is not carried over to
            // other objects.
            theirs->SwitchOn(false);
            if (mine->IsOn())
                theirs->SwitchOn(true);
            theirs->SetBypass(false);
        }
    });
    GetShellServices().SetWaitCursor(false);
}

void CDlgAudioCleaning::ApplyBypass()
{
    // Bypass is kept apart from the on state, so clearing it later brings back what was switched
    // on before. Types missing from the work chain are skipped.
    for (int32_t type : kBypassedTypes)
        if (CAudioEffect* e = Find(m_pWorkChain, type))
            e->SetBypass(m_bBypassAll != 0);
}

void CDlgAudioCleaning::OnBypassAll()
{
    UpdateData(TRUE);
    ApplyBypass();
}

bool CDlgAudioCleaning::SetBypassAll(bool bypass)
{
    // Fetching first keeps the current state of the hints box, which the UpdateData(FALSE) below
    // would otherwise overwrite. The return value lets a caller put the old state back later;
    // false can also mean that the fetch failed.
    if (!UpdateData(TRUE))
        return false;
    const bool previous = m_bBypassAll != 0;
    m_bBypassAll = bypass ? 1 : 0;
    UpdateData(FALSE);
    ApplyBypass();
    return previous;
}

void CDlgAudioCleaning::EnableStepButtons()
{
    if (!m_pTrack)
        return;
    const auto enable = [this](int id, bool on) {
        if (CWnd* item = GetDlgItem(id))
            item->EnableWindow(on);
    };
    const bool here = m_pObject && m_pProject;
    // The same search as in StepToObject, so a button is enabled only when a step in that
    // direction finds an object.
    enable(IDC_ACD_NEXT_OBJECT, here && GetNextObjectWithFlags(m_pObject, m_nMediaMask, false));
    enable(IDC_ACD_PREV_OBJECT, here && GetNextObjectWithFlags(m_pObject, m_nMediaMask, true));
    enable(IDC_ACD_COPY_FROM_LAST, here && m_pPrevObject);
    enable(IDC_ACD_OBJECT_NAME, here);
}

void CDlgAudioCleaning::InitSelection()
{
    // Built from scratch from the project's selection flags. The current object is left out
    // because its own chains are being edited; the list is for the objects OnOK may apply the
    // effects to. m_pObject and m_nMediaMask have to be set before.
    m_Selected.clear();
    if (!m_pProject)
        return;
    ForEachObject(m_pProject, [&](PlayListEntry* object) {
        if (object != m_pObject && (object->ple_Flags & kObjectSelectedFlag) && object->ple_SI &&
            (object->ple_SI->si_MediaFlags & m_nMediaMask))
            m_Selected.push_back(object);
    });
}

void CDlgAudioCleaning::StepToObject(bool backward)
{
    if (!m_pTrack || !m_pObject || !m_pProject)
        return;
    // Stepping gives up the multiple selection.
    if (m_bMultiSelection && !m_Selected.empty()) {
        // Any answer but 1 cancels the step and keeps the selection. After a yes the list is
        // empty, so the next step does not ask again.
        if (AskYesNoRemembered("HandleMultiselectionNextObject", StringTableText(4264), 4265, 1583, false) != 1)
            return;
        m_Selected.clear();
    }
    if (PlayListEntry* next = GetNextObjectWithFlags(m_pObject, m_nMediaMask, backward)) {
        // m_pObject is switched before OnObjectChanged, which reads it. The object just left
        // becomes the source for OnCopyFromLast.
        PlayListEntry* left = std::exchange(m_pObject, next);
        m_pPrevObject = left;
        OnObjectChanged(left);
    }
    EnableStepButtons();
}

BOOL CDlgAudioCleaning::PreTranslateMessage(MSG* msg)
{
    // Caught before the dialog handles the key, where a focused button would take Space as a
    // click. This holds for every control of the dialog, text fields included.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE) {
        TogglePlayback(m_pProject, 0);
        return TRUE;
    }
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

void CDlgAudioCleaning::ShowHints(bool show, bool force)
{
    CWnd* frame = GetDlgItem(IDC_ACD_HINTS_FRAME);
    CWnd* line = GetDlgItem(IDC_ACD_FRAME_KAVREL2);
    CWnd* ok = GetDlgItem(IDOK);
    // The heights are measured once, on the first call, while the window still has its full size;
    // -1 marks them as unknown. A later measurement could take the collapsed height for the full
    // one.
    if (m_nExpandedHeight == -1 && frame && line && ok) {
        CRect window, lineRect, okRect, panel;
        GetWindowRect(&window);
        line->GetWindowRect(&lineRect);
        ok->GetWindowRect(&okRect);
        m_nExpandedHeight = window.Height();
        // Measured from the window's top to the line's bottom edge, plus the height of the OK
        // button and 8 pixels. With the top at 100, the line's bottom at 500 and a button 25 high,
        // this gives 433.
        m_nCollapsedHeight = lineRect.bottom - window.top + okRect.Height() + 8;
        frame->GetWindowRect(&panel);
        ScreenToClient(&panel);
        int boxHeight = 20;
        if (CWnd* box = GetDlgItem(IDC_ACD_HIDE_HINTS)) {
            CRect r;
            box->GetWindowRect(&r);
            boxHeight = r.Height();
            box->SetWindowPos(nullptr, panel.right - 9 - r.Width(), panel.bottom - 9 - boxHeight, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (CWnd* text = GetDlgItem(IDC_ACD_HINTS_TEXT))
            text->SetWindowPos(nullptr, panel.left + 9, panel.top + 9, panel.Width() - 18,
                               panel.Height() - 9 - boxHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_nExpandedHeight == -1 || m_nCollapsedHeight == -1)
        return;
    // A request for the state already shown does nothing unless forced.
    if (show == (m_bHideHints == 0) && !force)
        return;
    m_bHideHints = show ? 0 : 1;
    UpdateData(FALSE);
    CRect window;
    GetWindowRect(&window);
    const uint32_t flags = ProgramFlags2();
    if (show) {
        // Only the hints bit changes; the other program flags in the word are written back as they
        // were read.
        GetSettingsServices().SetWord(SettingWord::FactorsFlags2, flags & ~kCleaningHintsHidden);
        SetWindowPos(nullptr, 0, 0, window.Width(), m_nExpandedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        std::string hints;
        // The five texts are joined with a blank line after each, and an empty one is left out
        // together with its blank line.
        for (UINT id = 2064; id <= 2068; ++id)
            if (const std::string text = StringTableText(id); !text.empty())
                hints += text + "\n\n";
        SetDlgItemText(IDC_ACD_HINTS_TEXT, hints.c_str());
    } else {
        GetSettingsServices().SetWord(SettingWord::FactorsFlags2, flags | kCleaningHintsHidden);
        SetWindowPos(nullptr, 0, 0, window.Width(), m_nCollapsedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The height has changed while the top stayed in place, so the window is centred again.
    CenterWindow();
}

void CDlgAudioCleaning::OnOK()
{
    StopAndSettle();
    // Bypass is only a listening aid of the dialog and is cleared before the edits are accepted,
    // so it does not stay on in the effects.
    m_bBypassAll = 0;
    UpdateData(FALSE);
    ApplyBypass();
    if (m_pObject)
        m_pObject->ple_Flags |= kObjectChanged;
    // Dropping the backups makes the edits final for the objects visited, not just for the one on
    // show.
    for (auto& [object, chain] : m_WorkChains)
        ForEachSlot(object, [](CAudioEffect** slot) { (*slot)->DropBackup(); });
    if (m_pProject) {
        // Comes before ApplyToObject changes the other selected objects.
        CreateUndoProjekt(m_pProject);
        MarkProjektChanged(m_pProject, __FILE__, __LINE__);
    }
    if (m_bMultiSelection && !m_Selected.empty()) {
        // The question names the two buttons, in their order.
        std::string question = StringTableText(4268);
        for (UINT button : {4266u, 4267u})
            if (const size_t at = question.find("%s"); at != std::string::npos)
                question.replace(at, 2, StringTableText(button));
        if (AskYesNoRemembered("HandleMultiselectionDialog", question, 4266, 4267, false) == 1)
            for (PlayListEntry* object : m_Selected) {
                ApplyToObject(object);
                object->ple_Flags |= kObjectChanged;
            }
        // Runs after the loop, so that the objects flagged in it are redrawn too.
        GetViewServices().RedrawDirtyTracks(m_pProject);
    }
    EndDialog(IDOK);
}

void CDlgAudioCleaning::OnCancel()
{
    // Playback has to end before the chains in the slots are exchanged below.
    StopAndSettle();
    m_bBypassAll = 0;
    UpdateData(FALSE);
    ApplyBypass();
    // Covers every object visited, since stepping may have left edits in several. They are flagged
    // as changed because their effects are replaced once more.
    for (auto& [object, chain] : m_WorkChains) {
        object->ple_Flags |= kObjectChanged;
        ForEachSlot(object, [](CAudioEffect** slot) { (*slot)->RestoreAudioEffectBackup(slot); });
    }
    EndDialog(IDCANCEL);
}
