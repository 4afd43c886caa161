/*
 * Runs the programme guide window, which shows a channel's broadcasts beside the list of planned
 * recordings and turns a chosen broadcast into a recording. Window messages and list callbacks are
 * turned into commands in WindowProc, and these act on whichever line is selected in the programme
 * or recordings list. Guide data is fetched in the background: timers poll the guide object, and
 * UpdateDone unlocks the controls and refills the programme list. The recordings belong to the
 * base class and outlive the window, so a copy made at start-up lets Cancel put them back. Changes
 * to the recordings are followed by a sort, a rebuild of the lines and a call to the recorder's
 * NextRecord. The free functions at the end offer the same recording path to other windows, even
 * when the guide window is not open.
 */
#include "tvrecorder/EPGDlg.h"

#include "ResourceIds.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "gui/composite/TreeListView.h"
#include "gui/controls/ProgressCtrl.h"
#include "pictures/DIB.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Menu.h"
#include "platform/user/Messages.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "platform/win32/Time.h"
#include "shell/LocalTimeTexts.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"
#include "tvcapture/BDACaptureCtrl.h"
#include "tvcapture/ChannelListStore.h"
#include "tvcapture/ProgrammeGuideEvent.h"
#include "tvrecorder/EPGRecordDialogs.h"
#include "tvrecorder/EpgExtendedInfoDlg.h"
#include "tvrecorder/ProgrammeGuideData.h"
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/TrayServer.h"
#include "tvrecorder/VideoRecorderRecordArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// These two names tie the layout to the lists: they are registered in LoadGuideLayout and compared
// again when the designer creates, sets up and releases its controls, so the spelling must agree
// in all of those places.
constexpr const char* kProgrammeListName = "IDC_EPG_PROGRAMM";
constexpr const char* kRecordListName = "IDC_EPG_RECORD_LIST";
constexpr const char* kDigitalLayout = "vcr\\CEPGDlg.ini";
constexpr const char* kAnalogLayout = "vcr\\CEPGDlgAnalog.ini";
constexpr UINT IDS_GUIDE_TIMER = 5407, IDS_GUIDE_RECORD_LIST = 5408, IDS_GUIDE_UPDATE = 5852, IDS_GUIDE_CANCEL = 1506,
               IDS_GUIDE_UNDO_CHANGES = 6074, IDS_GUIDE_OVERLAP = 5874, IDS_GUIDE_RECORD_ADDED = 5881,
               IDS_GUIDE_OK = 2719, IDS_GUIDE_STARTED = 212, IDS_GUIDE_YES = 1638, IDS_GUIDE_NO = 1940,
               IDS_GUIDE_CHANNEL_MISSING = 5884;
// Time without key or mouse movement after which CloseIfIdle closes the window: at 4999 ms it
// stays open, at 5000 ms it goes.
constexpr DWORD kIdleCloseMs = 5000;
// The record items' text sizes (points): channel, title, repetition.
constexpr int kRecordChannelPoints = 10, kRecordTitlePoints = 16, kRecordRepeatPoints = 8;
// The channel's name starts this far right of its logo, and keeps this room at the right.
constexpr int kChannelLogoGap = 10, kChannelRightMargin = 5;
// 24 * 60 * 60 seconds, the step from one day button to the next.
constexpr int64_t kGuideDaySeconds = 86400;

// Both lists send their events to the same handlers, so the dynamic type of a line tells a
// recording from a programme. A line of the other kind, or a null one, gives null.
CEPGRecordItem* RecordItemOf(CZQ_ZQTLCViewItem* item) { return dynamic_cast<CEPGRecordItem*>(item); }
CEPGProgrammeItem* ProgrammeItemOf(CZQ_ZQTLCViewItem* item) { return dynamic_cast<CEPGProgrammeItem*>(item); }

// The program's dialog font at the size, normal weight.
LOGFONT DialogFontAt(HWND dialog, int points)
{
    LOGFONT font{};
    // The dialog's own font supplies the face; without a window or a font set on it, the stock GUI
    // font is used instead.
    HGDIOBJ dialogFont = dialog ? reinterpret_cast<HGDIOBJ>(::SendMessage(dialog, WM_GETFONT, 0, 0)) : nullptr;
    if (!dialogFont || !::GetObject(dialogFont, sizeof font, &font))
        ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    // A negative lfHeight asks for character height rather than cell height. At 96 dots per inch
    // 16 points give -16 * 96 / 72 = -21 after integer division, and 10 points give -13.
    font.lfHeight = -points * 96 / 72;
    font.lfWidth = 0;
    font.lfWeight = FW_NORMAL;
    return font;
}

// Draws one vertically centred line in a font made just for this call. DT_NOPREFIX keeps an
// ampersand in a title from turning into an underline.
void DrawLine(HDC dc, const std::string& text, RECT box, UINT format, const LOGFONT& description)
{
    HFONT font = ::CreateFontIndirect(&description);
    // The previous font is kept so that it can be selected back before the new one is deleted; a
    // font must not be deleted while a device context still holds it.
    HGDIOBJ old = ::SelectObject(dc, font);
    ::DrawText(dc, text.c_str(), -1, &box, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
}

} // namespace

// ---- the rules of the window ---------------------------------------------------------------------

RECT PlaceBesideParent(const RECT& parent, SIZE dialog, const RECT& screen)
{
    // The left side is preferred. The right side is taken when the left is too narrow and the
    // right either fits or has more room. With a screen of 0 to 1920, a parent from 500 to 1400
    // and a dialog 600 wide, the rooms are 500 and 520, so the dialog starts at 1400.
    const int w = dialog.cx, h = dialog.cy;
    const int roomLeft = parent.left - screen.left, roomRight = screen.right - parent.right;
    RECT d{};
    if (roomLeft < w && (roomRight >= w || roomLeft < roomRight))
        d.left = parent.right;
    else
        d.left = parent.left - w;
    d.top = parent.top;
    // The clamps then pull the dialog onto the screen, overlapping the parent if need be: in the
    // example above 1400 becomes 1920 - 600 = 1320. The right and bottom limits are applied last
    // and so win for a dialog larger than the screen.
    d.left = std::max(d.left, screen.left);
    d.top = std::max(d.top, screen.top);
    d.left = std::min(d.left, screen.right - w);
    d.top = std::min(d.top, screen.bottom - h);
    d.right = d.left + w;
    d.bottom = d.top + h;
    return d;
}

// Gathers the current channel's programmes for one day button, day 0 being today. The returned
// pointers still belong to the guide, so the caller must not free them.
std::vector<EventListEntry*> GuideDayProgrammes(const CZQEPG& guide, int day, CTime now)
{
    std::vector<EventListEntry*> programmes;
    // The guide's tree is walked under its lock, which is held until the list of pointers is
    // complete.
    std::lock_guard<std::recursive_mutex> hold(guide.TreeLock());
    if (day > 0) {
        // A guide day can run past midnight, so programmes filed under the previous day but
        // starting on the wanted date are put first. If today is the 14th and day is 1, the
        // entries of day 0 that start on the 15th come before those of day 1. Today has no earlier
        // day to look at.
        const int dayOfMonth = (now + CTimeSpan(int64_t(day) * kGuideDaySeconds)).GetLocalTm().tm_mday;
        if (const EventListChannel* previous = guide.FindCurrentChannel(guide.FindDay(day - 1)))
            for (const auto& entry : previous->events)
                if (entry->pEvent->tStart.GetLocalTm().tm_mday == dayOfMonth)
                    programmes.push_back(entry.get());
    }
    if (const EventListChannel* channel = guide.FindCurrentChannel(guide.FindDay(day)))
        for (const auto& entry : channel->events)
            programmes.push_back(entry.get());
    return programmes;
}

// Widens the broadcast by the corrections, given in minutes. A programme from 20:15 to 21:00 with
// corrections of 5 and 10 is recorded from 20:10 to 21:10; a negative correction shortens the
// recording instead.
void GuideRecordingTimes(const TZQEvent& event, int startCorrection, int endCorrection, CTime* start, CTime* end)
{
    *start = event.tStart - CTimeSpan(int64_t(startCorrection) * 60);
    *end = event.tEnd + CTimeSpan(int64_t(endCorrection) * 60);
}

// Builds the path of a recording from its title. An empty result means the title gives no usable
// name, and the caller has to find another one.
std::string GuideRecordingFileName(const CExtRecCtrl& list, const std::string& folder, const std::string& title,
                                   const CTime& start)
{
    std::string name = TitleAsFileName(title);
    RemoveInvalidFileNameChars(name.data());
    // The clean-up works on the character buffer, so the string's length is brought back in line
    // with its terminator.
    name.resize(std::strlen(name.c_str()));
    if (name.empty() || !IsPlainFileName(name.c_str()))
        return {};
    // The title is the whole name: a dot inside it ("Dr. House") is no extension.
    const std::string stem = JoinPathString(folder.c_str(), name.c_str());
    // A second check on the joined path: whatever the title contains, the recording has to stay
    // inside the given folder.
    if (!IsPathInsideFolder(stem.c_str(), folder.c_str()))
        return {};
    const std::string zqv = stem + ".ZQV", mpg = stem + ".MPG";
    struct_ExtendedRecordList* taken = nullptr;
    const bool zqvExists = FileExists(zqv.c_str());
    // The plain name is used when no file of either type exists and no planned recording has
    // claimed it. The list has to be asked too, since a planned recording has no file on disk yet.
    if (!zqvExists && !FileExists(mpg.c_str()) && !list.FindEntryByFileName(mpg, &taken))
        return mpg;
    // For a name already taken, a temporary entry with the same start and path is handed to
    // MakeEntryFileName, and the name that it leaves in the entry is returned. An existing ZQV
    // file makes that type the starting point.
    struct_ExtendedRecordList probe;
    probe.pStartTime = start;
    probe.pszFileName = zqvExists ? zqv : mpg;
    list.MakeEntryFileName(&probe, nullptr);
    return probe.pszFileName;
}

// Values outside 1 to 5 share the last text, so an unexpected repeat value still gives a label.
std::string RecordingRepeatText(int32_t repeat)
{
    switch (repeat) {
    case 1: return StringTableText(5006);
    case 2: return StringTableText(5007);
    case 3: return StringTableText(5008);
    case 4: return StringTableText(5010);
    case 5: return StringTableText(5012);
    default: return StringTableText(5014);
    }
}

// ---- the object ------------------------------------------------------------------------------------

CEPGDlg::CEPGDlg() : CRemoteControlDialog<CExtRecCtrl>(UINT(IDD_EPG_DIALOG), nullptr), m_dwLastInput(GetUserClockTime())
{
    // The recorder window may not exist yet when this object is made; Store() asks for it again
    // later.
    if (CRecorder* recorder = GetRecorderWindow())
        m_pChannelStore = &recorder->ChannelStore();
}

CEPGDlg::~CEPGDlg()
{
    // The window is destroyed while the object is still a CEPGDlg, so that WM_DESTROY reaches this
    // class's WindowProc and OnDestroyWindow. From a base destructor the virtual call would no
    // longer arrive here.
    if (m_hWnd)
        DestroyWindow();
    FreeSavedRecordings();
}

// Gives null when there is no recordings object or when it is of another class, so callers must
// test the result.
CEPGDlg* GetProgrammeGuideDialog() { return dynamic_cast<CEPGDlg*>(GetScheduledRecordings()); }

// Fetches the store on demand and remembers it. OnDestroyWindow clears the pointer, so the next
// use asks the recorder again; without a recorder the result is null.
CChannelListStore* CEPGDlg::Store()
{
    if (!m_pChannelStore)
        if (CRecorder* recorder = GetRecorderWindow())
            m_pChannelStore = &recorder->ChannelStore();
    return m_pChannelStore;
}

// Opens the window, or brings the existing one up to date, and places it beside the recorder.
// Returns 0 when there is no recorder or the window cannot be created.
int CEPGDlg::ShowGuide()
{
    CRecorder* recorder = GetRecorderWindow();
    if (!recorder)
        return 0;
    recorder->ArmTuningGuard(true, kTuningGuardMs, kTuningGuardPollMs);
    m_pChannelStore = &recorder->ChannelStore();
    if (!m_hWnd && !Create(IDD_EPG_DIALOG, recorder))
        return 0;
    // Start with a clean flag, so that OnCancel asks its question just for changes made from here
    // on.
    m_bListEdited = 0;
    SortEntries();
    RefreshList(nullptr);
    RECT parent{}, frame{};
    recorder->GetWindowRect(&parent);
    GetWindowRect(&frame);
    const RECT screen = VirtualScreenRect();
    const RECT placed = PlaceBesideParent(parent, SIZE{frame.right - frame.left, frame.bottom - frame.top}, screen);
    // Only the position is applied; SWP_NOSIZE makes the two zeros for the size irrelevant.
    SetWindowPos(nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(SW_SHOW);
    recorder->UpdateBottomBarControls();
    SetFocus();
    return 1;
}

// Closing from outside counts as accepting: OnOK keeps the recordings as they stand and writes
// them.
void CEPGDlg::CloseList()
{
    if (m_hWnd) {
        CancelUpdate();
        OnOK();
    }
}

// Returns true when the window was idle long enough and has been closed. PreTranslateMessage
// supplies the time of the last input.
bool CEPGDlg::CloseIfIdle()
{
    if (GetUserClockTime() - m_dwLastInput < kIdleCloseMs)
        return false;
    CancelUpdate();
    // An open child dialog is ended first, since CloseList destroys the window it was opened from.
    // IDCANCEL keeps OnDetails, OnManual and OnEdit from acting on its contents.
    if (m_pModalChild && m_pModalChild->GetSafeHwnd())
        m_pModalChild->EndDialog(IDCANCEL);
    m_pModalChild = nullptr;
    CloseList();
    if (CRecorder* recorder = GetRecorderWindow())
        recorder->CancelLiveBufferWait();
    return true;
}

BOOL CEPGDlg::HandleRecordRequest(const std::vector<std::string>& request)
{
    // Must be set before the base class handles the request: while the flag is set, OnInitDialog
    // leaves m_bDigital as it is instead of asking the recorder. OnDestroyWindow clears it again.
    m_bStringEntry = 1;
    return CExtRecCtrl::HandleRecordRequest(request);
}

void CEPGDlg::OnRecordingDone(const CTime* start, const CTime* end)
{
    // OnEdit gives its editor a pointer to an entry of the list, so an open child dialog is ended
    // as cancelled before the base class deals with the finished recording.
    if (m_pModalChild && m_pModalChild->GetSafeHwnd())
        m_pModalChild->EndDialog(IDCANCEL);
    CExtRecCtrl::OnRecordingDone(start, end);
}

// ---- start-up of the window ------------------------------------------------------------------------

BOOL CEPGDlg::OnInitDialog()
{
    CRemoteControlDialog<CExtRecCtrl>::OnInitDialog();
    CZQPako_BeautyDialog::OnInitDialog();
    CRecorder* recorder = GetRecorderWindow();
    // The kind of device decides which layout LoadGuideLayout takes: the one with the guide, or
    // the one with just the recordings.
    if (!m_bStringEntry)
        m_bDigital = recorder && recorder->IsDVBDevice() ? 1 : 0;
    if (!LoadGuideLayout())
        return TRUE;
    if (m_pEPG) {
        auto* progress = dynamic_cast<CZQ_ProgressCtrl*>(GetDlgItem(IDC_EPG_UPDATE_PROGRESS));
        if (progress)
            progress->SetRange32(0, 100);
        // While the guide is still being loaded, remapping its channel keys has to wait. The timer
        // set here does it in OnGuideTimer once the loader is done.
        if (m_pEPG->LoaderRunning()) {
            SetTimer(ID_EPG_LOADER_TIMER, kEpgLoaderTickMs);
            ShowProgress(0);
        } else {
            m_pEPG->RemapChannelKeys();
        }
        // The flag lets ShowCurrentChannel put up name and logo without starting a request. If
        // programmes for the channel are already there, or there is no digital device, UpdateDone
        // shows what exists; otherwise the second call, with the flag cleared, starts the request.
        m_bChannelInit = 1;
        ShowCurrentChannel();
        m_bChannelInit = 0;
        if (m_pEPG->HasCurrentChannelEvents() || !m_bDigital)
            UpdateDone();
        else
            ShowCurrentChannel();
    }
    // This copy is what RestoreRecordings goes back to on Cancel, so it is made before the user
    // can change anything.
    SaveRecordings();
    UpdateProgrammeButtons();
    UpdateRecordButtons();
    return TRUE;
}

bool CEPGDlg::LoadGuideLayout()
{
    // Names and listener have to be in place before LoadDialogLayout, because the designer's
    // callbacks, which create the two lists, depend on them.
    RegisterControlName(kProgrammeListName, IDC_EPG_PROGRAMM, nullptr, nullptr);
    RegisterControlName(kRecordListName, IDC_EPG_RECORD_LIST, nullptr, nullptr);
    RegisterControlName("IDOK", IDOK, nullptr, nullptr);
    RegisterControlName("IDCANCEL", IDCANCEL, nullptr, nullptr);
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    if (m_bDigital) {
        RegisterControlName("IDC_EPG_CHANNEL", IDC_EPG_CHANNEL, &m_channelStatic, this);
        if (!LoadDialogLayout(kDigitalLayout, false))
            return false;
        SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
        // The listener on the channel field lets OnStaticPainted add the logo after the field has
        // drawn its text.
        if (m_channelStatic.GetSafeHwnd()) {
            m_channelStatic.CZQ_StaticListenerAccu::AddListener(static_cast<CZQ_StaticListener*>(this));
            m_channelStatic.SetStaticTextFormat(DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX, false);
        }
        SetDayButtonTexts();
        SetWindowText(StringTableText(IDS_GUIDE_TIMER).c_str());
        return true;
    }
    // Without a digital device there is no guide to show, so the controls that serve it are hidden
    // and just the recordings remain.
    for (int id :
         {IDC_EPG_DAY_TODAY, IDC_EPG_DAY_1, IDC_EPG_DAY_2, IDC_EPG_DAY_3, IDC_EPG_DAY_4, IDC_EPG_DAY_5, IDC_EPG_DAY_6,
          IDC_EPG_CHANNEL, IDC_EPG_CHANNEL_LIST, IDC_EPG_PROGRAMM, IDC_EPG_RECORD, IDC_EPG_DETAILS, IDC_EPG_UPDATE_DATA,
          IDC_EPG_UPDATE_PROGRESS, IDC_EPG_GUIDE_LABEL, IDC_EPG_UPDATE_PERCENT})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    if (!LoadDialogLayout(kAnalogLayout, false))
        return false;
    SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    SetWindowText(StringTableText(IDS_GUIDE_RECORD_LIST).c_str());
    return true;
}

// Today's button keeps its own caption and is checked; the other six get the short name of their
// day. This relies on the seven button ids being consecutive, as do OnDayButton and
// EnableGuideControls.
void CEPGDlg::SetDayButtonTexts()
{
    CheckDlgButton(IDC_EPG_DAY_TODAY, BST_CHECKED);
    const CTime now = CTime::GetCurrentTime();
    for (int i = 1; i < 7; ++i)
        SetDlgItemText(IDC_EPG_DAY_TODAY + i, ShortDayName(now + CTimeSpan(int64_t(i) * kGuideDaySeconds)).c_str());
}

void CEPGDlg::OnTemplateFileLoaded(CZQ_Sender*, CZQIniFileReader*, CZQControlTemplateCacheEntry* shared,
                                   CZQControlTemplateCacheEntry* own)
{
    // The shared template is read first and the control's own second, so where both define an item
    // image, the own one wins.
    for (CZQControlTemplateCacheEntry* templ : {shared, own}) {
        CZQIniFileReader* ini = templ ? templ->GetIniReader() : nullptr;
        if (!ini)
            continue;
        LoadProgramItemSkin(templ);
        LoadColorsAndFonts(templ);
        CZQ_DIB* normal = templ->GetStateDib(ZQ_STATE_STANDARD);
        CZQ_DIB* pressed = templ->GetStateDib(ZQ_STATE_PRESSED);
        RECT part{};
        // One rectangle cuts the same part out of the standard and the pressed picture, giving the
        // plain and the selected look. A template without the rectangle leaves the images loaded
        // earlier untouched.
        if (normal && pressed && ReadSkinRect(ini, "placementRecordListItem", &part)) {
            m_recordSkin.normal.CopyFrom(*normal, &part);
            m_recordSkin.selected.CopyFrom(*pressed, &part);
        }
        // The conflict images are the ones DrawRecordItem uses for recordings that overlap
        // another.
        if (normal && pressed && ReadSkinRect(ini, "placementRecordListItemConflict", &part)) {
            m_recordSkin.conflict.CopyFrom(*normal, &part);
            m_recordSkin.conflictSelected.CopyFrom(*pressed, &part);
        }
        ReadSkinRect(ini, "bordersRecordListItem", &m_recordSkin.borders);
        ReadSkinRect(ini, "drawingBordersRecordListItem", &m_recordSkin.margins);
    }
}

// Supplies the two list controls that the designer cannot make itself. The dialog keeps ownership,
// and the designer gets a plain pointer through object.
void CEPGDlg::OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object)
{
    if (!object)
        return;
    std::unique_ptr<CZQ_ZQTLCBaseListbox>* list = name == kProgrammeListName ? &m_pProgrammeList
                                                  : name == kRecordListName  ? &m_pRecordList
                                                                             : nullptr;
    // An unknown name is left to others, and a list that already exists is not replaced, as that
    // would destroy a control still in use.
    if (!list || *list)
        return;
    *list = std::make_unique<CZQ_ZQTLCBaseListbox>();
    (*list)->CZQ_ZQTLCBaseListboxListenerAccu::AddListener(static_cast<CZQ_ZQTLCBaseListboxListener*>(this), 0);
    *object = list->get();
}

// Creates the list's window in place of its placeholder and reports window and id back to the
// designer. The item width kept for measuring is the list's width less the scroll bar and 4
// pixels: 300 with a 17 pixel scroll bar leaves 279. It is held to at least 1.
void CEPGDlg::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                    const RECT& rect, bool, HWND* window, int* id,
                                    CZQControlTemplateCacheEntry* templateFile)
{
    const bool programmes = name == kProgrammeListName;
    CZQ_ZQTLCBaseListbox* list = programmes                ? m_pProgrammeList.get()
                                 : name == kRecordListName ? m_pRecordList.get()
                                                           : nullptr;
    if (!list || !window || !id)
        return;
    // The list takes over the placeholder's id, so code that looks up the control by id finds it
    // under the same number.
    const int placeholderId = programmes ? IDC_EPG_PROGRAMM : IDC_EPG_RECORD_LIST;
    RECT place{};
    if (HWND placeholder = ::GetDlgItem(m_hWnd, placeholderId)) {
        ::GetWindowRect(placeholder, &place);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
        ::ShowWindow(placeholder, SW_HIDE);
    }
    // Without a placeholder, or with an empty one, the rectangle from the layout decides.
    if (::IsRectEmpty(&place))
        place = rect;
    // Any result but 0 stops here, with window and id left unset for the caller.
    if (list->Create(this, UINT(placeholderId), place) != 0)
        return;
    list->SetNotifyWindow(this);
    tagsZQTLCViewTemplate settings;
    if (templateFile && LoadTreeListViewTemplate(templateFile, templateName.c_str(), &settings)) {
        // Each line is as high as its painter measures it, drawn cut to what the list shows.
        settings.treeFlagsToAdd |= TLS_OWNER_ITEMS | TLS_OWNER_MEASURE;
        settings.extendedFlagsToAdd |= TLXS_CLIP_OWNER_DRAW;
        list->ApplyViewSettings(&settings);
    }
    // The items take the list's width, less its scroll bar.
    (programmes ? m_nProgrammeWidth
                : m_nRecordWidth) = std::max<int>(place.right - place.left - ::GetSystemMetrics(SM_CXVSCROLL) - 4, 1);
    if (CZQ_ZQTLCView* view = list->GetView())
        view->SetViewMode(1);
    // Registers the list for the remote control; OnReleaseUnknownControl has to take it out again
    // before the list is freed.
    m_RemoteTreeLists.push_back(list);
    *id = placeholderId;
    *window = list->GetSafeHwnd();
}

// Undoes creation and set-up. It may run twice for the same name, from the designer and from
// OnDestroyWindow: the second call finds the pointer empty and returns.
void CEPGDlg::OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool)
{
    std::unique_ptr<CZQ_ZQTLCBaseListbox>* list = name == kProgrammeListName ? &m_pProgrammeList
                                                  : name == kRecordListName  ? &m_pRecordList
                                                                             : nullptr;
    if (!list || !*list)
        return;
    // Removed first, so that no pointer to the freed list stays behind.
    std::erase(m_RemoteTreeLists, static_cast<CWnd*>(list->get()));
    (*list)->DeleteAllItems();
    if ((*list)->GetSafeHwnd())
        (*list)->DestroyWindow();
    list->reset();
}

// ---- the channel and its programmes -------------------------------------------------------------------

void CEPGDlg::ShowCurrentChannel()
{
    CChannelListStore* store = Store();
    if (!m_hWnd || !GetDlgItem(IDC_EPG_CHANNEL) || !store)
        return;
    // Cleared before the checks, so that an early return leaves no logo of the former channel to
    // be painted.
    m_pChannelLogo = nullptr;
    CHANNEL_LIST_ENTRY* channel = store->GetCurrentChannel();
    if (store->IsChannelListEmpty(true, true) || !channel || channel->type != CHANNEL_ENTRY_CHANNEL)
        return;
    m_pChannelLogo = store->GetChannelLogo(channel);
    // The text starts behind the logo: a logo 40 pixels wide gives an offset of 10 + 40 = 50, and
    // no logo gives 10.
    if (m_channelStatic.GetSafeHwnd())
        m_channelStatic.SetTextOffset(
            RECT{kChannelLogoGap + (m_pChannelLogo ? m_pChannelLogo->GetWidth() : 0), 0, kChannelRightMargin, 0});
    SetDlgItemText(IDC_EPG_CHANNEL, channel->name);
    // While m_bChannelInit is set the display changes but no request is started.
    if (!m_bChannelInit)
        StartUpdate(0, 0);
}

void CEPGDlg::OnStaticPainted(const CZQ_Sender& sender, CDC* dc)
{
    // The field has already painted itself when this is called. The sender is compared because the
    // listener could be told about other controls.
    if (sender.m_pSender != static_cast<void*>(&m_channelStatic) || !dc || !m_pChannelLogo)
        return;
    RECT client{};
    m_channelStatic.GetClientRect(&client);
    // Centres the logo vertically: in a field 30 pixels high a logo of 20 starts 5 pixels down.
    const int top = client.top + (client.bottom - client.top - m_pChannelLogo->GetHeight()) / 2;
    m_pChannelLogo->DrawAt(dc->GetSafeHdc(), client.left, top);
}

void CEPGDlg::OnChannelList()
{
    CChannelListStore* store = Store();
    if (!store)
        return;
    // Channel changes reported while ShowDialog runs update the display without starting a guide
    // request for each one.
    m_bChannelInit = 1;
    store->ShowDialog(true);
    m_bChannelInit = 0;
}

void CEPGDlg::OnDayButton(UINT id)
{
    CChannelListStore* store = Store();
    CHANNEL_LIST_ENTRY* channel = store ? store->GetCurrentChannel() : nullptr;
    if (!channel || channel->type != CHANNEL_ENTRY_CHANNEL)
        return;
    // The ids are consecutive, so the distance from today's button is the day number, 0 to 6.
    // WindowProc has checked that range.
    m_nSelectedDay = int(id) - IDC_EPG_DAY_TODAY;
    for (int i = 0; i < 7; ++i)
        CheckDlgButton(IDC_EPG_DAY_TODAY + i, i == m_nSelectedDay ? BST_CHECKED : BST_UNCHECKED);
    FillProgrammeList();
}

void CEPGDlg::FillProgrammeList()
{
    // As long as the loader or a request is at work the list is left alone; OnGuideTimer fills it
    // when they have finished.
    if (!m_pProgrammeList || !m_pEPG || m_pEPG->LoaderRunning() || m_pEPG->RequestActive())
        return;
    const EventListDay* day = m_pEPG->FindDay(m_nSelectedDay);
    // A day the guide does not have gets its button disabled.
    if (!day) {
        if (CWnd* button = GetDlgItem(IDC_EPG_DAY_TODAY + m_nSelectedDay))
            button->EnableWindow(FALSE);
        UpdateProgrammeButtons();
        return;
    }
    // Has to be read before the lines are deleted. The entry itself belongs to the guide, not to
    // the line, so the pointer can still be compared afterwards.
    EventListEntry* selected = SelectedProgramme();
    m_pProgrammeList->DeleteAllItems();
    // With nothing selected before, the programme now running or the next one is chosen.
    if (!selected)
        selected = m_pEPG->GetCurrentOrNextEvent(day, m_nSelectedDay);
    CZQ_ZQTLCViewItem* chosen = nullptr;
    for (EventListEntry* entry : GuideDayProgrammes(*m_pEPG, m_nSelectedDay, CTime::GetCurrentTime())) {
        auto item = std::make_unique<CEPGProgrammeItem>(entry->pEvent->Text(2).c_str(), entry);
        // A line the list does not accept is freed by its unique_ptr; release comes only after the
        // list has taken it over.
        if (!m_pProgrammeList->AddItem(item.get()))
            continue;
        // The first line stands in until the wanted entry turns up. If that entry is not among
        // this day's programmes, the first line stays chosen.
        if (entry == selected || !chosen)
            chosen = item.get();
        item.release(); // the list owns its lines
    }
    if (chosen) {
        m_pProgrammeList->SelectItem(chosen, true, false);
        m_pProgrammeList->SetFocusItem(chosen);
        if (CZQ_ZQTLCView* view = m_pProgrammeList->GetView())
            view->EnsureItemVisible(chosen);
    }
    UpdateProgrammeButtons();
}

// Null when there is no list, nothing is selected or the line is of another kind. The entry
// returned belongs to the guide.
EventListEntry* CEPGDlg::SelectedProgramme() const
{
    CEPGProgrammeItem* item = m_pProgrammeList ? ProgrammeItemOf(m_pProgrammeList->GetFirstSelectedItem()) : nullptr;
    return item ? item->Entry() : nullptr;
}

struct_ExtendedRecordList* CEPGDlg::SelectedRecording() const
{
    CEPGRecordItem* item = m_pRecordList ? RecordItemOf(m_pRecordList->GetFirstSelectedItem()) : nullptr;
    return item ? item->Entry() : nullptr;
}

// Record and Details need a selected programme and no update under way. Call this after anything
// that changes the selection or m_bUpdating.
void CEPGDlg::UpdateProgrammeButtons()
{
    if (!m_hWnd)
        return;
    const BOOL on = SelectedProgramme() != nullptr && !m_bUpdating;
    for (int id : {IDC_EPG_RECORD, IDC_EPG_DETAILS})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(on);
    // Enabling or disabling buttons changes what the remote control can reach, so its navigation
    // items are dropped and marked to be built anew.
    FreeNavItems();
    m_bNavBuilt = false;
    FocusList(m_pProgrammeList.get());
}

// Counterpart of UpdateProgrammeButtons for the recordings: Remove and Edit follow the selection,
// and the focus goes to the recordings list.
void CEPGDlg::UpdateRecordButtons()
{
    if (!m_hWnd)
        return;
    const BOOL on = SelectedRecording() != nullptr;
    for (int id : {IDC_EPG_REMOVE, IDC_EPG_EDIT})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(on);
    FreeNavItems();
    m_bNavBuilt = false;
    FocusList(m_pRecordList.get());
}

// The list just acted on takes the keys, so the remote walks its lines next.
void CEPGDlg::FocusList(CZQ_ZQTLCBaseListbox* list)
{
    // In the layout without a guide there is no programme list, so a null list is normal here and
    // leaves the focus where it is.
    CZQ_ZQTLCView* view = list ? list->GetView() : nullptr;
    CWnd* control = view ? view->GetControl() : nullptr;
    if (control && ::IsWindowVisible(control->GetSafeHwnd()))
        control->SetFocus();
}

// Locks the window during an update and unlocks it afterwards. The update button is not in the
// list, because it has to stay usable: its text changes to the cancel text and OnUpdate then stops
// the request.
void CEPGDlg::EnableGuideControls(bool enable)
{
    for (int id : {int(IDOK), int(IDCANCEL), int(IDC_EPG_HELP), int(IDC_EPG_CHANNEL_LIST)})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
    // Even when unlocking, a day button becomes usable just where the guide has the current
    // channel for that day.
    for (int i = 0; i < 7; ++i)
        if (CWnd* button = GetDlgItem(IDC_EPG_DAY_TODAY + i))
            button->EnableWindow(enable && m_pEPG && m_pEPG->FindCurrentChannel(m_pEPG->FindDay(i)));
    SetDlgItemText(IDC_EPG_UPDATE_DATA, StringTableText(enable ? IDS_GUIDE_UPDATE : IDS_GUIDE_CANCEL).c_str());
}

// ---- guide updates --------------------------------------------------------------------------------------

void CEPGDlg::OnUpdate()
{
    // The same button starts and stops an update, depending on whether one is running.
    if (m_bUpdating) {
        CancelUpdate();
        return;
    }
    CChannelListStore* store = Store();
    CHANNEL_LIST_ENTRY* channel = store ? store->GetCurrentChannel() : nullptr;
    if (!store || store->IsChannelListEmpty(true, true) || !channel || channel->type != CHANNEL_ENTRY_CHANNEL)
        return;
    if (CRecorder* recorder = GetRecorderWindow())
        if (auto* digital = dynamic_cast<CBDACaptureCtrl*>(recorder->Controller()))
            digital->ClearEPGInfo(false);
    // keepRunning is 1 because the user asked for new data: the request goes on even if the guide
    // already knows the channel.
    StartUpdate(0, 1);
}

// Locks the controls, empties the programme list and starts a request for the selected day. With
// keepRunning 0 the request is given up if the guide already knows the current channel.
void CEPGDlg::StartUpdate(int checkResult, int keepRunning)
{
    if (!m_pEPG)
        return;
    ShowProgress(0);
    EnableGuideControls(false);
    UpdateProgrammeButtons();
    if (m_pProgrammeList)
        m_pProgrammeList->DeleteAllItems();
    m_bUpdating = m_pEPG->StartRequest(checkResult, m_nSelectedDay) ? 1 : 0;
    if (m_bUpdating) {
        // From here on the timer follows the request: OnGuideTimer shows its progress and calls
        // UpdateDone when it has ended.
        SetTimer(ID_EPG_REQUEST_TIMER, kEpgRequestTickMs);
        if (keepRunning || !m_pEPG->CancelIfCurrentChannelKnown())
            return;
    }
    // Reached when no request could be started or none is needed. CancelUpdate acts only on a
    // request that is still active, so UpdateDone is called in any case; otherwise the controls
    // would stay locked.
    CancelUpdate();
    UpdateDone();
}

void CEPGDlg::CancelUpdate()
{
    // If FinishRequest does not succeed, the timer goes on and OnGuideTimer winds the update up
    // later. With no active request nothing happens, so the closing methods can call this
    // unconditionally.
    if (m_pEPG && m_pEPG->RequestActive() && m_pEPG->FinishRequest()) {
        KillTimer(ID_EPG_REQUEST_TIMER);
        UpdateDone();
    }
}

void CEPGDlg::UpdateDone()
{
    // Cleared first, because UpdateProgrammeButtons keeps Record and Details disabled while it is
    // set.
    m_bUpdating = 0;
    ShowProgress(0);
    EnableGuideControls(true);
    UpdateProgrammeButtons();
    FillProgrammeList();
}

// A percentage of 0 hides the bar and its text, so ShowProgress(0) both starts and ends a display.
// Without a digital device they stay hidden at any value.
void CEPGDlg::ShowProgress(int percent)
{
    if (!m_hWnd)
        return;
    if (auto* progress = dynamic_cast<CZQ_ProgressCtrl*>(GetDlgItem(IDC_EPG_UPDATE_PROGRESS)))
        progress->SetPos(percent);
    for (int id : {IDC_EPG_UPDATE_PERCENT, IDC_EPG_UPDATE_PROGRESS})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(m_bDigital && percent > 0 ? SW_SHOW : SW_HIDE);
    char text[16];
    if (percent > 0)
        std::snprintf(text, sizeof text, "%d%%", percent);
    else
        std::snprintf(text, sizeof text, " ");
    SetDlgItemText(IDC_EPG_UPDATE_PERCENT, text);
}

void CEPGDlg::OnGuideTimer(UINT id)
{
    if (!m_pEPG)
        return;
    auto* progress = dynamic_cast<CZQ_ProgressCtrl*>(GetDlgItem(IDC_EPG_UPDATE_PROGRESS));
    if (id == ID_EPG_REQUEST_TIMER) {
        // While the request runs, the display is touched just when the value has changed, which
        // avoids redrawing the same percentage at each tick.
        if (m_pEPG->RequestActive()) {
            if (!progress || progress->GetPos() != m_pEPG->Progress())
                ShowProgress(m_pEPG->Progress());
            return;
        }
        // The timer is stopped before UpdateDone, as the request is over and nothing is left to
        // poll.
        KillTimer(ID_EPG_REQUEST_TIMER);
        UpdateDone();
    } else if (id == ID_EPG_LOADER_TIMER) {
        if (m_pEPG->LoaderRunning()) {
            ShowProgress(m_pEPG->Progress());
            return;
        }
        KillTimer(ID_EPG_LOADER_TIMER);
        ShowProgress(0);
        // Makes up for what OnInitDialog put off while the loader was running; the keys have to be
        // remapped before the programmes are looked up.
        m_pEPG->RemapChannelKeys();
        FillProgrammeList();
    }
}

// ---- the recordings ---------------------------------------------------------------------------------------

void CEPGDlg::RefreshList(struct_ExtendedRecordList* entry)
{
    if (!m_pRecordList)
        return;
    m_pRecordList->DeleteAllItems();
    CZQ_ZQTLCViewItem *chosen = nullptr, *last = nullptr;
    for (POSITION p = CExtRecCtrl::Entries().GetHeadPosition(); p;) {
        struct_ExtendedRecordList* recording = CExtRecCtrl::Entries().GetNext(p);
        auto item = std::make_unique<CEPGRecordItem>(recording->pszTitle.c_str(), recording);
        if (!m_pRecordList->AddItem(item.get()))
            continue;
        last = item.get();
        if (recording == entry)
            chosen = last;
        // The list owns the line from here on; a line it refused was freed by the unique_ptr.
        item.release();
    }
    // An entry that is no longer listed leaves the last one selected.
    if (!chosen)
        chosen = last;
    if (chosen) {
        m_pRecordList->SelectItem(chosen, true, false);
        if (CZQ_ZQTLCView* view = m_pRecordList->GetView())
            view->EnsureItemVisible(chosen);
    }
    UpdateRecordButtons();
}

// Paints one recording in three columns: date above times at the left, channel above title in the
// middle, and the repetition at the right. The skin's margins also set the column widths. Colour
// and background mode of the device context are put back at the end.
void CEPGDlg::DrawRecordItem(HDC dc, const RECT& rect, const struct_ExtendedRecordList& entry, bool selected)
{
    const RECT box{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    // The overlap is worked out at each painting, so a change of times shows as soon as the line
    // is redrawn.
    const bool conflict = IsOverlapping(&entry) != 0;
    const CZQ_DIB& face = conflict ? (selected ? m_recordSkin.conflictSelected : m_recordSkin.conflict)
                                   : (selected ? m_recordSkin.selected : m_recordSkin.normal);
    // Without a skin image the background is left out and the text is still drawn.
    if (!face.IsEmpty()) {
        const RECT source{0, 0, face.GetWidth(), face.GetHeight()};
        face.DrawBordered(dc, &box, &source, &m_recordSkin.borders, 1, nullptr, nullptr, 0xFFFFFFFF);
    }
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = ::SetTextColor(dc, selected ? m_clrProgramTextSelected : m_clrProgramText);
    const RECT& m = m_recordSkin.margins;
    // The middle splits the height into two text rows: a top of 4 and a bottom of 44 give rows
    // from 4 to 24 and from 24 to 44.
    const int top = box.top + m.top, bottom = box.bottom - m.bottom, middle = (top + bottom) / 2;
    const int textLeft = box.left + m.left, textRight = box.right - m.right;
    const LOGFONT small = DialogFontAt(m_hWnd, kRecordChannelPoints), large = DialogFontAt(m_hWnd, kRecordTitlePoints),
                  tiny = DialogFontAt(m_hWnd, kRecordRepeatPoints);
    // Stays in place when the store does not know the entry's channel key.
    std::string channel = "...";
    if (CChannelListStore* store = Store())
        if (const CHANNEL_LIST_ENTRY* c = store->FindChannelById(entry.nChannelKey, 0))
            channel = c->name;
    DrawLine(dc, channel, RECT{textLeft + 8, top, textRight, middle}, DT_LEFT, small);
    DrawLine(dc, entry.pszTitle, RECT{textLeft + 8, middle, textRight, bottom}, DT_LEFT | DT_END_ELLIPSIS, large);
    if (entry.pStartTime && entry.pEndTime) {
        // The left column ends 5 pixels before the text margin, so right-aligned times do not
        // touch the title.
        const int columnRight = box.left + m.left - 5;
        DrawLine(dc, FormatShortDate(time_t(entry.pStartTime->GetTime())), RECT{box.left, top, columnRight, middle},
                 DT_RIGHT, small);
        const std::string times = FormatShortTime(entry.pStartTime->GetTime(), TIME_NOSECONDS | TIME_NOTIMEMARKER) +
                                  " - " +
                                  FormatShortTime(entry.pEndTime->GetTime(), TIME_NOSECONDS | TIME_NOTIMEMARKER);
        DrawLine(dc, times, RECT{box.left, middle, columnRight, bottom}, DT_RIGHT, small);
    }
    const RECT repeat{textRight - 8, middle, box.right, bottom};
    DrawLine(dc, RecordingRepeatText(entry.nRepeat), repeat, DT_LEFT, tiny);
    // The time-shift label sits 10 pixels above the repetition text, in the same column.
    if (entry.dwFlags & RECF_TIMESHIFT)
        DrawLine(dc, StringTableText(5989), RECT{repeat.left, repeat.top - 10, repeat.right, repeat.bottom - 10},
                 DT_LEFT, tiny);
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
}

// Recordings have a fixed height, while a programme is as high as its text needs at the list's
// width. The default height remains if the line has no programme or the measurement gives less
// than 1.
bool CEPGDlg::OnMeasureItem(const CZQ_Sender& sender, TLCMeasureInfo* info)
{
    if (!info)
        return false;
    if (m_pRecordList && sender.m_pSender == m_pRecordList.get()) {
        info->width = m_nRecordWidth;
        info->height = kRecordItemHeight;
        return true;
    }
    info->width = m_nProgrammeWidth;
    info->height = kDefaultProgrammeHeight;
    CZQ_ZQTLCView* view = m_pProgrammeList ? m_pProgrammeList->GetView() : nullptr;
    CEPGProgrammeItem* programme = view ? ProgrammeItemOf(view->ItemOf(info->item)) : nullptr;
    if (programme && programme->Entry()) {
        // Measured with a device context of the list itself, which has to be given back after use.
        HWND list = m_pProgrammeList->GetSafeHwnd();
        HDC dc = ::GetDC(list);
        const int height = MeasureProgramItem(dc, programme->Entry()->pEvent.get(), m_nProgrammeWidth);
        ::ReleaseDC(list, dc);
        if (height >= 1)
            info->height = height;
    }
    return true;
}

bool CEPGDlg::OnDrawItem(const CZQ_Sender&, CDC* dc, const RECT& rect, DWORD, CZQ_ZQTLCViewItem* item)
{
    if (!dc)
        return false;
    HDC hdc = dc->GetSafeHdc();
    // The type of the line decides who paints it, as both lists share this handler.
    if (CEPGRecordItem* record = RecordItemOf(item)) {
        CZQ_ZQTLCView* view = m_pRecordList ? m_pRecordList->GetView() : nullptr;
        DrawRecordItem(hdc, rect, *record->Entry(), view && view->IsItemSelected(item));
        return true;
    }
    CEPGProgrammeItem* programme = ProgrammeItemOf(item);
    CZQ_ZQTLCView* view = m_pProgrammeList ? m_pProgrammeList->GetView() : nullptr;
    if (!programme || !programme->Entry() || !view)
        return false;
    // Painting gets the full rectangle, so the layout of a line does not shift when it is partly
    // scrolled out; just the clipping region is cut to the visible area.
    RECT clipped = rect;
    if (CWnd* control = view->GetControl()) {
        RECT client{};
        ::GetClientRect(control->GetSafeHwnd(), &client);
        ::IntersectRect(&clipped, &clipped, &client);
    }
    // Saves the state so that RestoreDC can take the narrower clipping region away again;
    // otherwise the lines drawn next would be cut as well.
    const int saved = ::SaveDC(hdc);
    ::IntersectClipRect(hdc, clipped.left, clipped.top, clipped.right, clipped.bottom);
    PaintProgramItem(hdc, view->IsItemSelected(item) ? EPG_ITEM_SELECTED : EPG_ITEM_NORMAL, rect,
                     programme->Entry()->pEvent.get(), true);
    ::RestoreDC(hdc, saved);
    return true;
}

bool CEPGDlg::OnSelectionChanged(const CZQ_Sender& sender, int)
{
    // The update also moves the focus to the list whose selection changed.
    if (m_pRecordList && sender.m_pSender == m_pRecordList.get())
        UpdateRecordButtons();
    else
        UpdateProgrammeButtons();
    return false;
}

// The command is posted, not called, so the list can finish handling the click before a modal
// dialog opens.
bool CEPGDlg::OnDoubleClick(const CZQ_Sender& sender, CZQ_ZQTLCViewItem*, POINT)
{
    if (m_pRecordList && sender.m_pSender == m_pRecordList.get())
        PostMessage(WM_COMMAND, IDC_EPG_EDIT);
    else
        PostMessage(WM_COMMAND, IDC_EPG_DETAILS);
    return true;
}

bool CEPGDlg::OnRButtonDown(const CZQ_Sender& sender, POINT point, CZQ_ZQTLCViewItem* item)
{
    if (!m_pProgrammeList || sender.m_pSender != m_pProgrammeList.get() || !ProgrammeItemOf(item))
        return false;
    // The menu's commands arrive as WM_COMMAND and act on the selected programme, so the line
    // under the pointer is selected first.
    m_pProgrammeList->SelectItem(item, true, false);
    HMENU menu = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDM_EPG_PROGRAMME));
    HMENU popup = menu ? ::GetSubMenu(menu, 0) : nullptr;
    if (popup) {
        POINT screen = point;
        ::ClientToScreen(m_pProgrammeList->GetSafeHwnd(), &screen);
        ::TrackPopupMenu(popup, TPM_LEFTALIGN, screen.x, screen.y, 0, m_hWnd, nullptr);
    }
    // Destroying the loaded menu also frees its submenu, so popup needs no call of its own.
    if (menu)
        ::DestroyMenu(menu);
    return true;
}

bool CEPGDlg::OnLButtonUp(const CZQ_Sender& sender, POINT point, CZQ_ZQTLCViewItem*)
{
    // A programme dragged from its list and let go over the recordings is recorded.
    if (!m_pProgrammeList || sender.m_pSender != m_pProgrammeList.get() || !m_pRecordList)
        return false;
    // The two lists have different client areas, so the point is compared in screen coordinates.
    POINT screen = point;
    ::ClientToScreen(m_pProgrammeList->GetSafeHwnd(), &screen);
    RECT records{};
    ::GetWindowRect(m_pRecordList->GetSafeHwnd(), &records);
    if (SelectedProgramme() && ::PtInRect(&records, screen))
        PostMessage(WM_COMMAND, IDC_EPG_RECORD);
    return false;
}

// ---- the buttons ------------------------------------------------------------------------------------------

void CEPGDlg::OnRecord()
{
    if (EventListEntry* entry = SelectedProgramme()) {
        // With no channel given, the recording is made for the store's current channel.
        AddProgrammeToRecordList(entry, nullptr, nullptr, this);
        m_bListEdited = 1;
    }
}

void CEPGDlg::OnDetails()
{
    EventListEntry* entry = SelectedProgramme();
    if (!entry)
        return;
    CEPGExtendedInfoDlg details(entry, this);
    CChannelListStore* store = Store();
    CHANNEL_LIST_ENTRY* channel = store ? store->GetCurrentChannel() : nullptr;
    if (channel)
        details.SetChannelText(channel->name);
    details.SetChannel(channel);
    // Known here for as long as the dialog is open, so that CloseIfIdle and OnRecordingDone can
    // end it. It must be cleared right after DoModal, because the dialog is a local object.
    m_pModalChild = &details;
    const INT_PTR result = details.DoModal();
    m_pModalChild = nullptr;
    if (result != EPG_RESULT_RECORD)
        return;
    // Checked after the dialog has closed, since it may have been open for a while. A programme
    // that starts at this very second already counts as started.
    if (entry->pEvent->tStart <= CTime::GetCurrentTime()) {
        ShowMessageId(IDS_GUIDE_STARTED, MB_OK);
        return;
    }
    AddProgrammeToRecordList(entry, details.GetChannel(), nullptr, this);
    m_bListEdited = 1;
}

// Plans a recording entered by hand. The new entry stays outside the list while it is edited, and
// on anything but OK the unique_ptr frees it.
void CEPGDlg::OnManual()
{
    const int before = int(CExtRecCtrl::Entries().GetCount());
    auto entry = std::make_unique<struct_ExtendedRecordList>();
    CEPGManualEditDlg editor(entry.get(), this);
    m_pModalChild = &editor;
    const INT_PTR result = editor.DoModal();
    m_pModalChild = nullptr;
    if (result == IDOK) {
        // The recordings list takes the entry over, while the plain pointer is still needed to
        // select its line.
        struct_ExtendedRecordList* added = entry.release();
        InsertEntry(added);
        SortEntries();
        RefreshList(added);
        if (CRecorder* recorder = GetRecorderWindow())
            recorder->NextRecord();
    }
    // Comparing the counts sets the flag just when the list has grown or shrunk while the dialog
    // was open.
    if (int(CExtRecCtrl::Entries().GetCount()) != before)
        m_bListEdited = 1;
    UpdateRecordButtons();
}

void CEPGDlg::OnRemove()
{
    if (struct_ExtendedRecordList* entry = SelectedRecording()) {
        // A negative result means nothing was removed, so the lines are still valid. After a
        // removal they are rebuilt, because one of them points to the entry that has gone.
        if (RemoveEntry(entry) >= 0) {
            SortEntries();
            RefreshList(nullptr);
        }
        if (CRecorder* recorder = GetRecorderWindow())
            recorder->NextRecord();
    }
    m_bListEdited = 1;
    UpdateRecordButtons();
}

void CEPGDlg::OnEdit()
{
    struct_ExtendedRecordList* entry = SelectedRecording();
    if (!entry)
        return;
    // The editor works on the entry in the list itself, so nothing has to be inserted afterwards.
    // A new start time can change its place, hence the sort on OK.
    CEPGManualEditDlg editor(entry, this);
    m_pModalChild = &editor;
    const INT_PTR result = editor.DoModal();
    m_pModalChild = nullptr;
    if (result == IDOK) {
        SortEntries();
        RefreshList(entry);
        m_bListEdited = 1;
    }
    if (CRecorder* recorder = GetRecorderWindow())
        recorder->NextRecord();
    // If the user asked for the neighbouring entry, the request is posted: this call ends and its
    // editor is gone before WindowProc moves the selection and opens the next one.
    if (const UINT step = editor.GetNavigationRequest(); result == IDOK && step)
        PostMessage(WM_EPG_EDIT_NEIGHBOUR, step);
}

void CEPGDlg::OnAdvanced()
{
    CAdvancedRecordOptions options(this);
    m_pModalChild = &options;
    options.DoModal();
    m_pModalChild = nullptr;
}

// ---- a programme into the list -----------------------------------------------------------------------------

void CEPGDlg::AddProgrammeToRecordList(EventListEntry* entry, CHANNEL_LIST_ENTRY* channel, const char* channelName,
                                       CWnd* parent)
{
    if (!entry || !entry->pEvent)
        return;
    const TZQEvent& event = *entry->pEvent;
    CTime start, end;
    // The overlap test uses the widened times, so two programmes that merely follow each other can
    // clash through their corrections.
    GuideRecordingTimes(event, SaveSampleBase.RecordStartTimeCorrection, SaveSampleBase.RecordEndTimeCorrection, &start,
                        &end);
    if (IsTimeScheduled(start, end) && AskTwoButtonsId(IDS_GUIDE_OVERLAP, IDS_GUIDE_YES, IDS_GUIDE_NO) != 1)
        return;
    // With the window open the new line is visible; without it this message tells the user.
    if (!m_hWnd)
        ShowFlexMessage(StringTableText(IDS_GUIDE_RECORD_ADDED).c_str(), IDS_GUIDE_OK, true, "IDS_EPG_RECORD_ADDED",
                        parent, MB_ICONINFORMATION);
    auto recording = std::make_unique<struct_ExtendedRecordList>();
    recording->pStartTime = start;
    recording->pEndTime = end;
    recording->nRepeat = REPEAT_ONCE;
    CChannelListStore* store = Store();
    // A channel given by the caller comes before the store's current one.
    CHANNEL_LIST_ENTRY* recorded = channel ? channel : store ? store->GetCurrentChannel() : nullptr;
    if (recorded && store) {
        recording->nChannelKey = store->GetChannelId(recorded);
        StrCopySafe(recording->szChannelName, recorded->name, sizeof recording->szChannelName);
    }
    // A name given by the caller replaces the displayed name but not the key; null or an empty
    // text leaves the channel's own name.
    if (channelName && *channelName)
        StrCopySafe(recording->szChannelName, channelName, sizeof recording->szChannelName);
    // The same text index supplies the caption of the programme's line. It is cleaned of
    // characters that a file name cannot hold and cut to its new length.
    std::string title = event.Text(2);
    RemoveInvalidFileNameChars(title.data());
    title.resize(std::strlen(title.c_str()));
    recording->pszTitle = title;
    CRecorder* recorder = GetRecorderWindow();
    if (recorder) {
        const TSettings& devices = GetCaptureEngineSettings();
        recording->pszVideoDevice = devices.videoDriver;
        recording->pszAudioDevice = devices.audioDriver;
    }
    std::string folder;
    // With the flag set, the recorder's folder is used and, if that is empty, the capture folder.
    // Otherwise, or without a recorder, it is the folder set for TV recordings.
    if (recorder && (SaveSampleBase.VidRecFlags & VRF_RECORD_TO_CAPTURE_FOLDER))
        folder = !RecordFolder().empty() ? RecordFolder() : CCaptureEngine::GetCaptureFolder("");
    else
        GetPathSettingStr(kWorkFolderTvRecords, nullptr, &folder, 0);
    // This object is passed as the list, so names already claimed by other planned recordings are
    // avoided too.
    recording->pszFileName = GuideRecordingFileName(*this, folder, title, start);
    // A title that leaves no file name is recorded under the list's name of its start.
    if (recording->pszFileName.empty()) {
        recording->pszFileName = JoinPathString(folder.c_str(), ".MPG");
        MakeEntryFileName(recording.get(), nullptr);
    }
    // The list takes the entry over. Everything that fills it has to happen before this, as
    // sorting and file name checks then see it.
    struct_ExtendedRecordList* added = recording.release();
    InsertEntry(added);
    SortEntries();
    RefreshList(added);
    if (recorder)
        recorder->NextRecord();
    UpdateRecordButtons();
}

// ---- closing ------------------------------------------------------------------------------------------------

void CEPGDlg::SaveRecordings()
{
    // Makes independent copies, so changes that OnEdit makes directly in the entries do not reach
    // them. An earlier copy is dropped first.
    FreeSavedRecordings();
    for (POSITION p = CExtRecCtrl::Entries().GetHeadPosition(); p;)
        m_savedRecordings.push_back(std::make_unique<struct_ExtendedRecordList>(*CExtRecCtrl::Entries().GetNext(p)));
}

void CEPGDlg::FreeSavedRecordings() { m_savedRecordings.clear(); }

void CEPGDlg::RestoreRecordings()
{
    // Empties the list from the front, then hands the copies over to it. Afterwards the vector
    // holds just empty pointers and is cleared; a second call would therefore have nothing to put
    // back.
    while (GetFirstEntry())
        RemoveEntry(GetFirstEntry());
    for (auto& saved : m_savedRecordings)
        InsertEntry(saved.release());
    m_savedRecordings.clear();
    SortEntries();
    if (CRecorder* recorder = GetRecorderWindow())
        recorder->NextRecord();
}

void CEPGDlg::WriteTrayServerSettings()
{
    // The recordings are saved before the tray server's settings are written. The result of that
    // write is dropped, so a failure does not keep the window from closing.
    SaveRecEvents();
    static_cast<void>(WriteTrayServerIni());
}

void CEPGDlg::OnOK()
{
    CancelUpdate();
    // The changes are accepted, so the copy is no longer needed.
    FreeSavedRecordings();
    WriteTrayServerSettings();
    if (m_hWnd)
        DestroyWindow();
}

void CEPGDlg::OnCancel()
{
    CancelUpdate();
    // Without changes the copy is put back without a question. After changes the user is asked,
    // and the second button, answer 2, keeps the edited list.
    if (!m_bListEdited || AskTwoButtonsId(IDS_GUIDE_UNDO_CHANGES, IDS_GUIDE_YES, IDS_GUIDE_NO) != 2)
        RestoreRecordings();
    FreeSavedRecordings();
    // Written after the decision, so the stored list matches what was restored or kept.
    WriteTrayServerSettings();
    if (m_hWnd)
        DestroyWindow();
}

// Returns the object to its state before the window existed, since the object stays alive and the
// window can be created again.
void CEPGDlg::OnDestroyWindow()
{
    KillTimer(ID_EPG_REQUEST_TIMER);
    KillTimer(ID_EPG_LOADER_TIMER);
    CZQ_Sender none;
    // The lists are released here by hand, with a dummy sender, so they are gone before the
    // designer loses its listener.
    OnReleaseUnknownControl(&none, kProgrammeListName, RECT{}, false);
    OnReleaseUnknownControl(&none, kRecordListName, RECT{}, false);
    CZQ_BeautyDialogDesigner::RemoveListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this));
    // These values belong to one showing of the window; the next one starts with today's
    // programmes and decides anew about the device.
    m_nProgrammeWidth = m_nRecordWidth = kDefaultListWidth;
    m_bDigital = m_nSelectedDay = m_bStringEntry = 0;
    m_bUpdating = 0;
    m_pChannelLogo = nullptr;
    m_pChannelStore = nullptr;
    if (CRecorder* recorder = GetRecorderWindow())
        recorder->UpdateBottomBarControls();
}

BOOL CEPGDlg::PreTranslateMessage(MSG* msg)
{
    // Keys and mouse movement restart the idle time that CloseIfIdle measures.
    if (msg->message == WM_KEYDOWN || msg->message == WM_MOUSEMOVE)
        m_dwLastInput = GetUserClockTime();
    // Delete removes the selected recording whichever control of the window has the focus, the
    // programme list included.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_DELETE && m_hWnd && ::IsChild(m_hWnd, msg->hwnd)) {
        OnRemove();
        return TRUE;
    }
    return CRemoteControlDialog<CExtRecCtrl>::PreTranslateMessage(msg);
}

LRESULT CEPGDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The second condition lets in commands from the context menu and those posted by this class,
    // which carry no control handle.
    if (message == WM_COMMAND && (HIWORD(wParam) == BN_CLICKED || lParam == 0)) {
        const UINT id = LOWORD(wParam);
        if (id >= UINT(IDC_EPG_DAY_TODAY) && id <= UINT(IDC_EPG_DAY_6)) {
            OnDayButton(id);
            return 0;
        }
        switch (id) {
        case IDC_EPG_MANUAL: OnManual(); return 0;
        case IDC_EPG_REMOVE: OnRemove(); return 0;
        case IDC_EPG_EDIT: OnEdit(); return 0;
        case IDC_EPG_UPDATE_DATA: OnUpdate(); return 0;
        case IDC_EPG_CHANNEL_LIST: OnChannelList(); return 0;
        case IDC_EPG_DETAILS:
        case ID_EPG_MENU_DETAILS: OnDetails(); return 0;
        case IDC_EPG_RECORD:
        case ID_EPG_MENU_RECORD: OnRecord(); return 0;
        case IDC_EPG_ADVANCED: OnAdvanced(); return 0;
        default: break;
        }
    }
    if (message == WM_TIMER && (wParam == ID_EPG_REQUEST_TIMER || wParam == ID_EPG_LOADER_TIMER)) {
        OnGuideTimer(UINT(wParam));
        return 0;
    }
    // Second half of the step begun in OnEdit: the selection moves to the next or previous line
    // and the editor is opened again by a posted command. At either end of the list there is no
    // neighbour, and the editing stops.
    if (message == WM_EPG_EDIT_NEIGHBOUR && m_pRecordList) {
        CZQ_ZQTLCViewItem* current = m_pRecordList->GetFirstSelectedItem();
        CZQ_ZQTLCViewItem* next = !current                        ? nullptr
                                  : wParam == UINT(IDC_EPGM_NEXT) ? m_pRecordList->GetNextItem(current)
                                                                  : m_pRecordList->GetPrevItem(current);
        if (next) {
            m_pRecordList->SelectItem(current, false, false);
            m_pRecordList->SelectItem(next, true, false);
            PostMessage(WM_COMMAND, IDC_EPG_EDIT);
        }
        return 0;
    }
    // Runs before the base class handles the message, while the child windows still exist.
    if (message == WM_DESTROY)
        OnDestroyWindow();
    return CRemoteControlDialog<CExtRecCtrl>::WindowProc(message, wParam, lParam);
}

// ---- the programme from other windows ---------------------------------------------------------------------

namespace {

// Compares without regard to case. If several channels bear the name, the last one in the store
// wins.
CHANNEL_LIST_ENTRY* LastChannelNamed(CChannelListStore& store, const char* name)
{
    CHANNEL_LIST_ENTRY* found = nullptr;
    for (int i = 0; i < store.EntryCount(); ++i)
        if (CHANNEL_LIST_ENTRY* c = store.EntryAt(i);
            c->type == CHANNEL_ENTRY_CHANNEL && strcasecmp(c->name, name) == 0)
            found = c;
    return found;
}

// The top byte marks a key of the channel table and the lower 24 bits are the number in it. The
// cast to unsigned keeps the comparison right for keys with the highest bit set.
bool IsChannelTableKey(int32_t key) { return (uint32_t(key) & 0xFF000000) == kChannelTableKey; }

// The store channel of a guide key: a channel-table key by the table's name
// for the source kind, any other key as the store's own id.
CHANNEL_LIST_ENTRY* KeyChannel(CZQEPG* guide, CChannelListStore& store, int32_t key, uint32_t kind)
{
    if (!IsChannelTableKey(key))
        return store.FindChannelById(key, 0);
    char name[256] = {};
    return guide->GetChannelTableNameForSource(name, int(kind), int(key & 0xFFFFFF)) ? LastChannelNamed(store, name)
                                                                                     : nullptr;
}

// What the detail window shows for the programme's channel, and the channel
// it proposes. Without `shown` the programme is not offered at all.
struct DetailsChannel {
    bool shown = true;
    std::string text;
    CHANNEL_LIST_ENTRY* channel = nullptr;
};

// An analog tuner gets the name from the table or the store and then the store's last channel of
// that name. The other source gets a name but no channel, and without a name the programme is not
// offered. For the remaining kinds the key leads straight to a channel; if none is found, the text
// stays empty but the details are still shown.
DetailsChannel ChannelForDetails(CZQEPG* guide, CChannelListStore& store, int32_t key, uint32_t kind)
{
    char name[256] = {};
    if (kind == DEVICE_KIND_ANALOG_TUNER) {
        if (IsChannelTableKey(key))
            guide->GetChannelTableName(name, int(key & 0xFFFFFF));
        else if (const CHANNEL_LIST_ENTRY* c = store.FindChannelById(key, 0))
            return {true, c->name, LastChannelNamed(store, c->name)};
        // The buffer starts out empty, so an unknown key leads to an empty text and no channel.
        return {true, name, *name ? LastChannelNamed(store, name) : nullptr};
    }
    if (kind == DEVICE_KIND_OTHER) {
        // This source knows a channel only by the table's common name.
        if (!IsChannelTableKey(key) || !guide->GetChannelTableName(name, int(key & 0xFFFFFF)) || !*name)
            return {false, {}, nullptr};
        return {true, name, nullptr};
    }
    CHANNEL_LIST_ENTRY* channel = KeyChannel(guide, store, key, kind);
    return {true, channel ? channel->name : "", channel};
}

} // namespace

// Shows a programme's details for another window and records it if the user asks for that. With
// recordNow set the details are skipped and the proposed channel is used directly.
void ShowProgrammeInfo(CWnd* parent, CZQEPG* guide, int32_t channelKey, EventListEntry* entry, int recordNow)
{
    CRecorder* recorder = GetRecorderWindow();
    if (!guide || !channelKey || !entry || !entry->pEvent || !recorder)
        return;
    CChannelListStore& store = recorder->ChannelStore();
    const uint32_t kind = CChannelListStore::GetDeviceKindCode() & 0xFFFF;
    const DetailsChannel shown = ChannelForDetails(guide, store, channelKey, kind);
    if (!shown.shown)
        return;
    CHANNEL_LIST_ENTRY* chosen = shown.channel;
    if (!recordNow) {
        CEPGExtendedInfoDlg details(entry, parent);
        details.SetChannelText(shown.text);
        details.SetChannel(chosen);
        if (details.DoModal() != EPG_RESULT_RECORD)
            return;
        chosen = details.GetChannel();
    }
    // The end counts here, so a programme already running can still be recorded: one from 20:15 to
    // 21:00 is accepted at 20:30 and refused at 21:00.
    if (entry->pEvent->tEnd <= CTime::GetCurrentTime()) {
        ShowMessageId(IDS_GUIDE_STARTED, MB_OK);
        return;
    }
    // The object is enough; its window need not be open for the recording to be added.
    CEPGDlg* dialog = GetProgrammeGuideDialog();
    if (!dialog)
        return;
    // An analog tuner records on the channel chosen in the details; a DVB
    // device always on the programme's own channel.
    CHANNEL_LIST_ENTRY* channel = nullptr;
    if (recorder->QueryTunerSupport(nullptr))
        channel = chosen;
    else if (recorder->IsDVBDevice())
        channel = KeyChannel(guide, store, channelKey, kind);
    else
        return;
    // The channel may be missing because none was chosen or because the key matches nothing in the
    // store. Stopping here keeps AddProgrammeToRecordList from falling back on the current
    // channel.
    if (!channel) {
        ShowMessageId(IDS_GUIDE_CHANNEL_MISSING, MB_OK);
        return;
    }
    dialog->AddProgrammeToRecordList(entry, channel, "", parent);
}

void ShowRecordInfo(CWnd* parent, CRecordArchiveZQTLCItem* item)
{
    if (!item)
        return;
    // A finished recording has no guide entry, so null is passed and the text comes from the
    // description stored in the archive line. The result of the dialog is ignored, as there is
    // nothing left to record.
    CEPGExtendedInfoDlg details(nullptr, parent);
    details.SetRecordInfo(&item->m_Description);
    details.SetChannelText(item->ChannelName());
    details.DoModal();
}
