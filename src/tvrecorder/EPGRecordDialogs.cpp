/*
 * Implements two recorder dialogs, one for the recording options and one for editing a timer
 * entry, along with the helpers they share for paths, numbers and window placement. The options
 * dialog moves values between its controls and SaveSampleBase. The entry editor fills its controls
 * from the entry, keeps title, path and calendars in step while the user types, and on OK reads
 * everything into a ManualEntryFields. ValidateManualEntry checks these fields without touching a
 * window and writes a copy, which replaces the caller's entry only if nothing was refused. While
 * the editor is being filled, m_filling keeps its own changes from being taken for the user's.
 */
#include "tvrecorder/EPGRecordDialogs.h"

#include "ResourceIds.h"
#include "capture/CaptureEngine.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Edit.h"
#include "platform/user/Messages.h"
#include "platform/user/MonthCalendar.h"
#include "platform/user/Window.h"
#include "shell/FileRequesters.h"
#include "shell/LocalTimeTexts.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"
#include "tvcapture/ChannelListStore.h"
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderState.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr const char* kOptionsLayout = "vcr\\CAdvancedRecordOptions.ini";
constexpr const char* kEditLayout = "vcr\\CEPGManualEditDlg.ini";
constexpr UINT IDS_ENTRY_NO_TITLE = 4274, IDS_ENTRY_BAD_NAME = 4943, IDS_ENTRY_NO_FILE = 4275,
               IDS_ENTRY_FILE_TAKEN = 4944, IDS_ENTRY_NO_CHANNEL = 4280, IDS_ENTRY_END_BEFORE_START = 4278,
               IDS_ENTRY_START_PASSED = 4279, IDS_ENTRY_MOVE_RECORDINGS = 7292, IDS_ENTRY_YES = 1638,
               IDS_ENTRY_NO = 1940, IDS_ENTRY_SHUTDOWN_WARNING = 7496, IDS_ENTRY_OK = 2719,
               IDS_ENTRY_CHOOSE_FOLDER = 2128, IDS_ENTRY_MEGABYTES = 3252;
// The date calendars below their buttons, in pixels.
constexpr int kCalendarWidth = 231, kCalendarHeight = 180;
// The repetitions, REPEAT_ONCE first.
constexpr const char* kRepeatNames[] = {"Nessuna serie", "giornaliera", "giorni feriali", "settimanale", "mensile"};

// Accepts both kinds of slash and keeps the last one, so a name can be appended directly:
// "D:\TV\film.ZQV" gives "D:\TV\". A path without a slash has no folder and gives an empty string.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Puts a clock time on the local calendar date of another time and drops the seconds. The time of
// day in date itself has no influence.
CTime OnDate(const CTime& date, int hour, int minute)
{
    const std::tm day = date.GetLocalTm();
    return CTime(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, hour, minute, 0);
}

// Reads at most 1023 characters; longer text is cut. A control that is empty or does not exist
// gives an empty string.
std::string ItemText(HWND dialog, int id)
{
    char text[1024] = {};
    ::GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

} // namespace

// Reads the number at the start of a text and stops at the first other character: "45 min" gives
// 45, while "", "abc" and "-5" give 0. Callers therefore get no sign of bad input and never a
// negative value.
int LeadingDigits(const std::string& text)
{
    int value = 0;
    for (const char c : text) {
        // The limit is tested before the multiplication. The largest value that still passes is
        // 100,000,000, and one more digit makes at most 1,000,000,009, which fits an int.
        if (!std::isdigit(static_cast<unsigned char>(c)) || value > 100'000'000)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string ShortDayName(const CTime& time) { return LocaleDayNameOf(time_t(time.GetTime()), true); }

std::string FormatRecordingDate(const CTime& time) { return ShortDayName(time) + ", " + time.Format("%d.%m."); }

// Places a dialog to the left of the list if there is room, else to the right, else on the side
// with more room, where a tie goes left. For a list from 300 to 900 on a screen from 0 to 1920, a
// dialog 400 wide does not fit into the 300 on the left and goes to 900.
RECT PlaceBesideList(const RECT& list, SIZE dialog, const RECT& screen)
{
    const int w = dialog.cx, h = dialog.cy;
    const int roomLeft = list.left - screen.left, roomRight = screen.right - list.right;
    const bool left = roomLeft >= w ? true : roomRight >= w ? false : roomRight <= roomLeft;
    RECT d{left ? list.left - w : list.right, list.top, 0, 0};
    if (d.left < screen.left)
        d.left = screen.left;
    if (d.top < screen.top)
        d.top = screen.top;
    // The right and bottom limits are applied after the left and top ones, so they win for a
    // dialog larger than the screen: its right and bottom edges stay visible and the opposite ones
    // hang over.
    if (d.left + w > screen.right)
        d.left = screen.right - w;
    if (d.top + h > screen.bottom)
        d.top = screen.bottom - h;
    d.right = d.left + w;
    d.bottom = d.top + h;
    return d;
}

// Covers all monitors together. Left and top can be negative when a monitor stands to the left of
// or above the primary one, so 0 must not be assumed as the origin.
RECT VirtualScreenRect()
{
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN), top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN), top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// Packs the choices into the SuspendMode bits and sees to it that at most one update source is
// set. If both are on, the one clicked last stays; with internetClickedLast false that is DVB.
int32_t SuspendModeOf(bool shutdown, bool viaDvb, bool viaInternet, bool internetClickedLast)
{
    if (viaDvb && viaInternet)
        (internetClickedLast ? viaDvb : viaInternet) = false;
    return (shutdown ? SUSPEND_SHUTDOWN_AFTER_LAST : 0) | (viaDvb ? SUSPEND_EPG_VIA_DVB : 0) |
           (viaInternet ? SUSPEND_EPG_VIA_INTERNET : 0);
}

// Returns 0 and fills out, or returns the string id of the refusal and leaves out as it was. self
// is the entry being edited, which may keep its own file name; now is passed in, so the result
// depends on the arguments alone.
UINT ValidateManualEntry(const ManualEntryFields& f, const CExtRecCtrl* list, const struct_ExtendedRecordList* self,
                         const CTime& now, struct_ExtendedRecordList* out)
{
    if (f.title.empty())
        return IDS_ENTRY_NO_TITLE;
    std::string path = f.path;
    // A problem with the name is held back so that a file already used by another entry is
    // reported first. An empty path replaces the bad-name message, since it is the more exact
    // reason.
    UINT pending = 0;
    const std::string name = NameOf(path), folder = FolderOf(path);
    std::string cleaned = name;
    RemoveInvalidFileNameChars(cleaned.data());
    // The call works in place on the string's buffer and may shorten the text, while the string
    // keeps its old length. Without the resize the comparison with name could differ because of
    // leftover characters behind the terminator.
    cleaned.resize(std::strlen(cleaned.c_str()));
    if (cleaned != name || !IsPlainFileName(name.c_str()) || !IsDirectory(folder.c_str()))
        pending = IDS_ENTRY_BAD_NAME;
    if (path.empty())
        pending = IDS_ENTRY_NO_FILE;
    else if (std::filesystem::path(name).extension().empty())
        path += ".ZQV";
    struct_ExtendedRecordList* taken = nullptr;
    if (list && list->FindEntryByFileName(path, &taken) && taken != self)
        return IDS_ENTRY_FILE_TAKEN;
    if (pending)
        return pending;
    if (!f.hasChannel)
        return IDS_ENTRY_NO_CHANNEL;
    const CTime start = OnDate(f.startDate, LeadingDigits(f.startHour), LeadingDigits(f.startMinute));
    int endHour = LeadingDigits(f.endHour), endMinute = LeadingDigits(f.endMinute);
    // Minutes past the hour carry over: 20:75 becomes 21:15. This runs before the hour test, so
    // that 23:60 first becomes 24:00 and then hour 0 with a day added to the date.
    if (endMinute >= 60) {
        endMinute -= 60;
        ++endHour;
    }
    CTime endDate = f.endDate;
    if (endHour >= 24) {
        endHour = 0;
        endDate = endDate + CTimeSpan(86400);
    }
    const CTime end = OnDate(endDate, endHour, endMinute);
    // Equal times are refused too, so a stored recording has a length above zero.
    if (start >= end)
        return IDS_ENTRY_END_BEFORE_START;
    // The start has no seconds, so the current minute already counts as past: at 20:15:30 a start
    // of 20:15 is refused.
    if (start < now)
        return IDS_ENTRY_START_PASSED;
    // Reached only after all checks have passed, so out is written completely or not at all.
    out->pStartTime = start;
    out->pEndTime = end;
    out->nRepeat = f.repeat;
    out->pszTitle = f.title;
    out->pszFileName = path;
    out->nChannelKey = f.channelKey;
    StrCopySafe(out->szChannelName, f.channelName.c_str(), sizeof out->szChannelName);
    // Changes the one bit and keeps the entry's other flags, which the dialog does not show.
    out->dwFlags = f.timeshift ? (out->dwFlags | RECF_TIMESHIFT) : (out->dwFlags & ~RECF_TIMESHIFT);
    return 0;
}

// ---- the recording options -------------------------------------------------------------------------

CAdvancedRecordOptions::CAdvancedRecordOptions(CWnd* parent)
    : CRemoteControlDialog<CZQPako_BeautyDialog>(UINT(IDD_ADVANCED_RECORD_OPTIONS), parent)
{
}

// The base class runs first, so the controls exist when they are named and filled. If the layout
// cannot be loaded, the method ends early and the fields stay unfilled.
BOOL CAdvancedRecordOptions::OnInitDialog()
{
    CRemoteControlDialog<CZQPako_BeautyDialog>::OnInitDialog();
    RegisterControlName("IDOK", IDOK, nullptr, nullptr);
    RegisterControlName("IDCANCEL", IDCANCEL, nullptr, nullptr);
    if (!LoadDialogLayout(kOptionsLayout, false))
        return TRUE;
    SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    // The box is hidden but still gets its check mark below, and OnOK reads it back. This way a
    // stored internet setting survives the dialog although the user cannot see it.
    if (CWnd* internet = GetDlgItem(IDC_ARO_EPG_INTERNET))
        internet->ShowWindow(SW_HIDE);
    SetDlgItemText(IDC_ARO_END_CORRECTION, std::to_string(SaveSampleBase.RecordEndTimeCorrection).c_str());
    SetDlgItemText(IDC_ARO_START_CORRECTION, std::to_string(SaveSampleBase.RecordStartTimeCorrection).c_str());
    const int32_t mode = SaveSampleBase.SuspendMode;
    CheckDlgButton(IDC_ARO_SHUTDOWN, mode & SUSPEND_SHUTDOWN_AFTER_LAST ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ARO_EPG_DVB, mode & SUSPEND_EPG_VIA_DVB ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ARO_EPG_INTERNET, mode & SUSPEND_EPG_VIA_INTERNET ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// Lets the base class handle the message first and then corrects the two update boxes, so that
// clicking one clears the other.
LRESULT CAdvancedRecordOptions::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CRemoteControlDialog<CZQPako_BeautyDialog>::WindowProc(message, wParam, lParam);
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED &&
        (LOWORD(wParam) == IDC_ARO_EPG_DVB || LOWORD(wParam) == IDC_ARO_EPG_INTERNET)) {
        // One update source at most: the box clicked last stays.
        const bool internetLast = LOWORD(wParam) == IDC_ARO_EPG_INTERNET;
        // shutdown is passed as false because only the two source bits of the result are used
        // here; the shutdown box itself is not touched.
        const int32_t mode = SuspendModeOf(false, ::IsDlgButtonChecked(m_hWnd, IDC_ARO_EPG_DVB) == BST_CHECKED,
                                           ::IsDlgButtonChecked(m_hWnd, IDC_ARO_EPG_INTERNET) == BST_CHECKED,
                                           internetLast);
        CheckDlgButton(IDC_ARO_EPG_DVB, mode & SUSPEND_EPG_VIA_DVB ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_ARO_EPG_INTERNET, mode & SUSPEND_EPG_VIA_INTERNET ? BST_CHECKED : BST_UNCHECKED);
    }
    return result;
}

// Shows a notice if shutdown is chosen and then stores the settings. The notice's result is not
// used, so it does not hold up the saving.
void CAdvancedRecordOptions::OnOK()
{
    const bool shutdown = ::IsDlgButtonChecked(m_hWnd, IDC_ARO_SHUTDOWN) == BST_CHECKED;
    if (shutdown)
        ShowFlexMessageKeyed(StringTableText(IDS_ENTRY_SHUTDOWN_WARNING).c_str(), IDS_ENTRY_OK, true, "EPGDlg", 5547,
                             this, MB_ICONWARNING);
    // With no click to go by, false lets DVB win if both boxes are checked, which can be the case
    // when both bits were already stored. The handling of clicks allows only one.
    SaveSampleBase.SuspendMode = SuspendModeOf(shutdown, ::IsDlgButtonChecked(m_hWnd, IDC_ARO_EPG_DVB) == BST_CHECKED,
                                               ::IsDlgButtonChecked(m_hWnd, IDC_ARO_EPG_INTERNET) == BST_CHECKED,
                                               false);
    SaveSampleBase.RecordEndTimeCorrection = LeadingDigits(ItemText(m_hWnd, IDC_ARO_END_CORRECTION));
    SaveSampleBase.RecordStartTimeCorrection = LeadingDigits(ItemText(m_hWnd, IDC_ARO_START_CORRECTION));
    CRemoteControlDialog<CZQPako_BeautyDialog>::OnOK();
}

// ---- the timer entry editor -------------------------------------------------------------------------

CEPGManualEditDlg::CEPGManualEditDlg(struct_ExtendedRecordList* entry, CWnd* parent)
    : CRemoteControlDialog<CZQPako_BeautyDialog>(UINT(IDD_EPG_MANUAL_EDIT), parent), m_entry(entry)
{
    // Without a recorder window m_store is not set here, so each later use of the channel store
    // tests it for null first.
    if (CRecorder* recorder = GetRecorderWindow())
        m_store = &recorder->ChannelStore();
}

// Works out where new recordings go when the path field gives no folder. The result ends with a
// slash unless it is empty, because OnTitleUpdate appends the title to it directly.
std::string CEPGManualEditDlg::DefaultFolder() const
{
    std::string folder;
    GetPathSettingStr(kWorkFolderTvRecords, nullptr, &folder, 0);
    // With the recorder open its engine decides: the list's one folder, or
    // the TV folder and, when that is not set, the capture folder.
    if (GetRecorderWindow()) {
        const CExtRecCtrl* list = GetScheduledRecordings();
        const bool oneFolder = (SaveSampleBase.VidRecFlags & VRF_RECORD_TO_CAPTURE_FOLDER) && list &&
                               !list->RecordFolder().empty();
        folder = oneFolder ? list->RecordFolder() : CCaptureEngine::GetCaptureFolder(folder);
    }
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

// Fills the controls from m_entry. An entry without a start time counts as new: its times show the
// present moment and its repetition starts at the first choice. The dialog is also placed beside
// the recordings list here, if that window exists.
BOOL CEPGManualEditDlg::OnInitDialog()
{
    CRemoteControlDialog<CZQPako_BeautyDialog>::OnInitDialog();
    if (!m_entry)
        return FALSE;
    RegisterControlName("IDOK", IDOK, nullptr, nullptr);
    RegisterControlName("IDCANCEL", IDCANCEL, nullptr, nullptr);
    if (!LoadDialogLayout(kEditLayout, false))
        return TRUE;
    SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    // Setting a text sends EN_CHANGE just as typing does. Without this flag, filling the title
    // would run OnTitleUpdate and overwrite the path that belongs to the entry.
    m_filling = true;
    // The correction is hidden and disabled, yet it is filled further down and read again by
    // ReadFields. Leaving it empty would make ValidateAndStore save a correction of 0.
    for (int id : {IDC_EPGM_CORRECTION, IDC_EPGM_CORRECTION_LABEL})
        if (CWnd* control = GetDlgItem(id)) {
            control->EnableWindow(FALSE);
            control->ShowWindow(SW_HIDE);
        }
    CRecorder* recorder = GetRecorderWindow();
    const bool digital = recorder && recorder->IsDVBDevice();
    // A digital entry records on its own channel: there is nothing to choose.
    if (digital)
        if (CWnd* channels = GetDlgItem(IDC_EPGM_CHANNEL))
            channels->ShowWindow(SW_HIDE);
    if (CExtRecCtrl* list = GetScheduledRecordings(); list && list->GetSafeHwnd()) {
        RECT listRect{}, frame{};
        list->GetWindowRect(&listRect);
        GetWindowRect(&frame);
        const RECT d = PlaceBesideList(listRect, SIZE{frame.right - frame.left, frame.bottom - frame.top},
                                       VirtualScreenRect());
        SetWindowPos(nullptr, d.left, d.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    const bool isNew = !m_entry->pStartTime;
    const CTime now = CTime::GetCurrentTime();
    const CTime startDate = m_entry->pStartTime.value_or(now), endDate = m_entry->pEndTime.value_or(now);
    // The calendars open over other fields: those must leave them the pixels.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::SetWindowLong(child, GWL_STYLE, ::GetWindowLong(child, GWL_STYLE) | WS_CLIPSIBLINGS);
    for (const bool start : {true, false}) {
        RECT button{};
        ::GetWindowRect(::GetDlgItem(m_hWnd, start ? IDC_EPGM_SS_START : IDC_EPGM_SS_END), &button);
        // The button's rectangle is needed in dialog coordinates, because a child window is
        // positioned relative to its parent.
        ScreenToClient(&button);
        HWND calendar = Calendar(start);
        ::SetWindowPos(calendar, nullptr, button.left, button.bottom + 2, kCalendarWidth, kCalendarHeight,
                       SWP_NOZORDER | SWP_HIDEWINDOW);
        SetCalendarDate(start, start ? startDate : endDate);
    }
    SetDlgItemText(IDC_EPGM_SS_START, FormatRecordingDate(startDate).c_str());
    SetDlgItemText(IDC_EPGM_SS_END, FormatRecordingDate(endDate).c_str());
    CheckDlgButton(IDC_EPGM_TS_RECORD, m_entry->dwFlags & RECF_TIMESHIFT ? BST_CHECKED : BST_UNCHECKED);
    CHANNEL_LIST_ENTRY* channel = !m_store ? nullptr
                                  : isNew  ? m_store->GetCurrentChannel()
                                           : m_store->FindChannelById(m_entry->nChannelKey, 0);
    char text[16];
    // All calls share one buffer, so each result has to be used before the next call. Passing it
    // straight to SetDlgItemText does that; keeping two pointers would show the same digits twice.
    const auto two = [&](int value) {
        std::snprintf(text, sizeof text, "%02d", value);
        return text;
    };
    SetDlgItemText(IDC_EPGM_HH_START, two(startDate.GetHour()));
    SetDlgItemText(IDC_EPGM_MM_START, two(startDate.GetMinute()));
    SetDlgItemText(IDC_EPGM_HH_END, two(endDate.GetHour()));
    SetDlgItemText(IDC_EPGM_MM_END, two(endDate.GetMinute()));
    SetDlgItemText(IDC_EPGM_CORRECTION, std::to_string(SaveSampleBase.RecordEndTimeCorrection).c_str());
    SetDlgItemText(IDC_EPGM_TITLE, m_entry->pszTitle.c_str());
    SetDlgItemText(IDC_EPGM_DEST_PATH, m_entry->pszFileName.c_str());
    // Gives OnDestPathChange its starting point. An entry without a folder leaves it empty, and
    // the first folder typed then does not count as a change.
    m_rememberedFolder = FolderOf(m_entry->pszFileName);
    HWND repeat = ::GetDlgItem(m_hWnd, IDC_EPGM_CONTINUITY);
    // The index in the combo box is the entry's nRepeat value, both here and in ReadFields.
    // Reordering kRepeatNames would change the meaning of stored entries.
    for (const char* name : kRepeatNames)
        ::SendMessage(repeat, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    ::SendMessage(repeat, CB_SETCURSEL, WPARAM(isNew ? 0 : m_entry->nRepeat), 0);
    HWND channels = ::GetDlgItem(m_hWnd, IDC_EPGM_CHANNEL);
    const auto addChannel = [&](const char* name, CHANNEL_LIST_ENTRY* c) {
        const LRESULT index = ::SendMessage(channels, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        ::SendMessage(channels, CB_SETITEMDATA, WPARAM(index), reinterpret_cast<LPARAM>(c));
        return index;
    };
    if (channel && (channel->flags & 0x80000))
        if (CWnd* box = GetDlgItem(IDC_EPGM_TS_RECORD))
            box->EnableWindow(FALSE);
    if (digital && m_store) {
        if (isNew && channel)
            m_entry->nChannelKey = m_store->GetChannelId(channel);
        // The digital case has exactly one item, which is selected and locked. If the channel was
        // not found, the entry's stored name is shown and the item carries null, which ReadFields
        // answers with the entry's own key and name.
        addChannel(isNew && channel ? channel->name : m_entry->szChannelName, channel);
        ::SendMessage(channels, CB_SETCURSEL, 0, 0);
        ::EnableWindow(channels, FALSE);
    } else if (m_store) {
        // The store keeps the position of the iteration itself, so it must be reset before the
        // loop, or the list could start in the middle.
        m_store->ResetChannelIterator();
        while (CHANNEL_LIST_ENTRY* c = m_store->NextChannelOfDevice(0)) {
            const LRESULT index = addChannel(c->name, c);
            // Only an existing entry has its channel selected. For a new one the box stays without
            // a selection, and ValidateManualEntry refuses the entry until a channel is chosen.
            if (!isNew && m_store->GetChannelId(c) == m_entry->nChannelKey)
                ::SendMessage(channels, CB_SETCURSEL, WPARAM(index), 0);
        }
    }
    // Cleared after the last control is filled; from here on changes are the user's and reach the
    // handlers.
    m_filling = false;
    UpdateFreeSpace();
    return TRUE;
}

// Makes the file name follow the title while folder and extension stay: with "D:\TV\film.ZQV", the
// title "News" gives "D:\TV\News.ZQV". An empty title empties the path, and the next character
// typed then starts from DefaultFolder.
void CEPGManualEditDlg::OnTitleUpdate()
{
    const std::string title = ItemText(m_hWnd, IDC_EPGM_TITLE);
    std::string path;
    if (!title.empty()) {
        const std::string current = ItemText(m_hWnd, IDC_EPGM_DEST_PATH);
        if (!current.empty())
            path = FolderOf(current) + title + std::filesystem::path(NameOf(current)).extension().string();
        else
            path = DefaultFolder() + title;
    }
    SetDlgItemText(IDC_EPGM_DEST_PATH, path.c_str());
}

// Notes whether the folder has changed since the dialog opened; ValidateAndStore uses this to
// offer moving the recordings. An empty path is ignored, so clearing the title, which also clears
// the path, is not taken for a change of folder.
void CEPGManualEditDlg::OnDestPathChange()
{
    const std::string path = ItemText(m_hWnd, IDC_EPGM_DEST_PATH);
    if (path.empty())
        return;
    const std::string folder = FolderOf(path);
    if (!m_rememberedFolder.empty() && folder != m_rememberedFolder)
        m_folderChanged = true;
    m_rememberedFolder = folder;
}

void CEPGManualEditDlg::OnBrowseDestination()
{
    const std::string path = ItemText(m_hWnd, IDC_EPGM_DEST_PATH);
    std::string folder = path.empty() ? DefaultFolder() : FolderOf(path);
    if (AskDirectory(IDS_ENTRY_CHOOSE_FOLDER, &folder, this) != 1)
        return;
    std::string stem = std::filesystem::path(NameOf(path)).stem().string();
    // The extension is dropped with the stem; ValidateManualEntry adds ".ZQV" again when the name
    // has none.
    SetDlgItemText(IDC_EPGM_DEST_PATH, JoinPathString(folder.c_str(), stem.c_str()).c_str());
    // Called here because OnDestPathChange does not refresh the figure, so typing in the path
    // field leaves it as it was.
    UpdateFreeSpace();
}

// Shows the free space of the path's folder, or of the TV recordings folder if the path names
// none. Whole megabytes of 1048576 bytes are shown, rounded down: 5,000,000,000 bytes give 4768.
void CEPGManualEditDlg::UpdateFreeSpace()
{
    std::string folder = FolderOf(ItemText(m_hWnd, IDC_EPGM_DEST_PATH));
    if (folder.empty())
        GetPathSettingStr(kWorkFolderTvRecords, nullptr, &folder, 0);
    char number[64] = {}, text[96] = {};
    FormatInt64Thousands(int64_t(GetDiskFreeBytes(folder.c_str()) / 1048576), number);
    std::snprintf(text, sizeof text, StringTableText(IDS_ENTRY_MEGABYTES).c_str(), number);
    SetDlgItemText(IDC_EPGM_FREE_SPACE, text);
}

// Collects the controls' contents without judging them. Hours and minutes stay text, and the dates
// are read without a time, because ValidateManualEntry combines the two and handles values such as
// minute 75.
ManualEntryFields CEPGManualEditDlg::ReadFields()
{
    ManualEntryFields f;
    f.title = ItemText(m_hWnd, IDC_EPGM_TITLE);
    f.path = ItemText(m_hWnd, IDC_EPGM_DEST_PATH);
    f.startHour = ItemText(m_hWnd, IDC_EPGM_HH_START);
    f.startMinute = ItemText(m_hWnd, IDC_EPGM_MM_START);
    f.endHour = ItemText(m_hWnd, IDC_EPGM_HH_END);
    f.endMinute = ItemText(m_hWnd, IDC_EPGM_MM_END);
    f.correction = ItemText(m_hWnd, IDC_EPGM_CORRECTION);
    f.startDate = CalendarDate(true, false);
    f.endDate = CalendarDate(false, false);
    const LRESULT repeat = ::SendMessage(::GetDlgItem(m_hWnd, IDC_EPGM_CONTINUITY), CB_GETCURSEL, 0, 0);
    // No selection comes back as a negative index and is read as a single recording.
    f.repeat = repeat < 0 ? REPEAT_ONCE : int32_t(repeat);
    f.timeshift = ::IsDlgButtonChecked(m_hWnd, IDC_EPGM_TS_RECORD) == BST_CHECKED;
    HWND channels = ::GetDlgItem(m_hWnd, IDC_EPGM_CHANNEL);
    const LRESULT index = ::SendMessage(channels, CB_GETCURSEL, 0, 0);
    if (index >= 0) {
        auto* channel = reinterpret_cast<CHANNEL_LIST_ENTRY*>(::SendMessage(channels, CB_GETITEMDATA, index, 0));
        f.hasChannel = true;
        // An item without a channel stands for one the store did not find, so the entry keeps the
        // key and name it had.
        f.channelKey = channel && m_store ? m_store->GetChannelId(channel) : m_entry->nChannelKey;
        f.channelName = channel ? channel->name : m_entry->szChannelName;
    }
    return f;
}

// Checks the fields and, if they pass, replaces the entry. On a refusal it shows the reason and
// returns false, with the entry unchanged.
bool CEPGManualEditDlg::ValidateAndStore()
{
    const ManualEntryFields fields = ReadFields();
    // This setting belongs to the program and not to the entry; it is stored before the check, so
    // it is kept even if the entry is refused.
    SaveSampleBase.RecordEndTimeCorrection = LeadingDigits(fields.correction);
    CExtRecCtrl* list = GetScheduledRecordings();
    // Working on a copy preserves the members the dialog does not edit and keeps the original
    // intact until the check has succeeded.
    struct_ExtendedRecordList stored = *m_entry;
    if (const UINT refusal = ValidateManualEntry(fields, list, m_entry, CTime::GetCurrentTime(), &stored)) {
        ShowMessageId(refusal, MB_OK);
        return false;
    }
    if (GetRecorderWindow())
        stored.pszVideoDevice.clear(), stored.pszAudioDevice.clear();
    *m_entry = stored;
    // The question comes after the entry is stored, and only if recordings go to one common folder
    // and that folder was changed. Answering no leaves the other recordings where they are but
    // keeps this entry's new path.
    if ((SaveSampleBase.VidRecFlags & VRF_RECORD_TO_CAPTURE_FOLDER) && m_folderChanged && list &&
        AskTwoButtonsId(IDS_ENTRY_MOVE_RECORDINGS, IDS_ENTRY_YES, IDS_ENTRY_NO) == 1)
        list->MoveRecordingsToFolder(FolderOf(fields.path));
    return true;
}

HWND CEPGManualEditDlg::Calendar(bool start) const
{
    return ::GetDlgItem(m_hWnd, start ? IDC_EPGM_START_CALENDAR : IDC_EPGM_END_CALENDAR);
}

// Reads the day from a calendar and, if asked, the time from the fields beside it. Without the
// time the result is midnight.
CTime CEPGManualEditDlg::CalendarDate(bool start, bool withTime)
{
    SYSTEMTIME day{};
    ::SendMessage(Calendar(start), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&day));
    const int hour = withTime ? LeadingDigits(ItemText(m_hWnd, start ? IDC_EPGM_HH_START : IDC_EPGM_HH_END)) : 0;
    const int minute = withTime ? LeadingDigits(ItemText(m_hWnd, start ? IDC_EPGM_MM_START : IDC_EPGM_MM_END)) : 0;
    // CTime needs a valid clock time, so larger input is cut here: 24:75 becomes 23:59. This
    // serves the display and OnStartDateChanged; the check on OK reads the raw fields instead.
    return CTime(day.wYear, day.wMonth, day.wDay, std::min(hour, 23), std::min(minute, 59), 0);
}

void CEPGManualEditDlg::SetCalendarDate(bool start, const CTime& date)
{
    const std::tm t = date.GetLocalTm();
    // tm counts years from 1900 and months from 0, SYSTEMTIME does neither. The day of the week
    // comes before the day of the month in SYSTEMTIME, so the order of the values matters.
    const SYSTEMTIME day{WORD(t.tm_year + 1900), WORD(t.tm_mon + 1), WORD(t.tm_wday), WORD(t.tm_mday), 0, 0, 0, 0};
    ::SendMessage(Calendar(start), MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&day));
}

// Opens a closed calendar or closes an open one, and brings title field, button text, check mark
// and focus in line with it.
void CEPGManualEditDlg::ToggleCalendar(bool start)
{
    // Keeps at most one calendar open. The recursion ends after one step, because the inner call
    // finds this calendar closed. It must come first: closing the other shows the title field
    // again, which opening this one then hides.
    if (::IsWindowVisible(Calendar(!start)))
        ToggleCalendar(!start);
    HWND calendar = Calendar(start);
    // The focus is looked up before the calendar is hidden, since hiding the window that has it
    // can take it away. The button gets the keys only if the calendar had them, so a click
    // elsewhere keeps its focus.
    const bool open = !::IsWindowVisible(calendar), hadKeys = ::GetFocus() == calendar;
    if (open)
        ::SetWindowPos(calendar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    else
        ::ShowWindow(calendar, SW_HIDE);
    if (CWnd* title = GetDlgItem(IDC_EPGM_TITLE))
        title->ShowWindow(open ? SW_HIDE : SW_SHOW);
    const int button = start ? IDC_EPGM_SS_START : IDC_EPGM_SS_END;
    SetDlgItemText(button, FormatRecordingDate(CalendarDate(start, true)).c_str());
    CheckDlgButton(button, open ? BST_CHECKED : BST_UNCHECKED);
    // The keys pick the day while the calendar is open; closed, its button has them again.
    if (open)
        ::SetFocus(calendar);
    else if (hadKeys)
        ::SetFocus(::GetDlgItem(m_hWnd, button));
}

// Does nothing for a closed calendar, which lets callers close both without checking; a bare
// ToggleCalendar would open it.
void CEPGManualEditDlg::CloseCalendar(bool start)
{
    if (::IsWindowVisible(Calendar(start)))
        ToggleCalendar(start);
}

// Moves the end to the new start date and keeps its clock time. If that would lie before the
// start, 24 hours are added: a recording from 23:30 to 00:45 starting on the 4th ends on the 5th.
// This replaces an end date chosen earlier.
void CEPGManualEditDlg::OnStartDateChanged()
{
    CloseCalendar(true);
    const CTime start = CalendarDate(true, true), endTime = CalendarDate(false, true);
    const std::tm day = start.GetLocalTm();
    CTime end(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, endTime.GetHour(), endTime.GetMinute(), 0);
    if (end < start)
        end = end + CTimeSpan(86400);
    SetCalendarDate(false, end);
    SetDlgItemText(IDC_EPGM_SS_END, FormatRecordingDate(end).c_str());
}

// Closes the dialog only if the entry could be stored.
void CEPGManualEditDlg::OnOK()
{
    if (!ValidateAndStore()) {
        // A refused Next or Previous must not linger, or a later plain OK would still carry the
        // navigation request.
        m_navigation = 0;
        return;
    }
    CRemoteControlDialog<CZQPako_BeautyDialog>::OnOK();
}

// Handles the calendars, the text changes and the dialog's own buttons before the base class.
// Messages fully dealt with return 0; the text changes go on to the base class as well.
LRESULT CEPGManualEditDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == MCN_SELECT) {
        const UINT_PTR id = reinterpret_cast<NMHDR*>(lParam)->idFrom;
        if (id == UINT_PTR(IDC_EPGM_START_CALENDAR))
            OnStartDateChanged();
        else if (id == UINT_PTR(IDC_EPGM_END_CALENDAR))
            CloseCalendar(false);
        return 0;
    }
    // A click on the dialog's own surface closes whichever calendar is open. The message is still
    // passed on, so the click keeps its usual effect.
    if (message == WM_LBUTTONDOWN) {
        CloseCalendar(true);
        CloseCalendar(false);
    }
    if (message == WM_COMMAND && !m_filling) {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (code == EN_CHANGE && id == UINT(IDC_EPGM_TITLE))
            OnTitleUpdate();
        else if (code == EN_CHANGE && id == UINT(IDC_EPGM_DEST_PATH))
            OnDestPathChange();
        else if (code == BN_CLICKED && (id == UINT(IDC_EPGM_SS_START) || id == UINT(IDC_EPGM_SS_END))) {
            ToggleCalendar(id == UINT(IDC_EPGM_SS_START));
            return 0;
        } else if (code == BN_CLICKED && id == UINT(IDC_EPGM_BROWSE)) {
            OnBrowseDestination();
            return 0;
        } else if (code == BN_CLICKED && (id == UINT(IDC_EPGM_NEXT) || id == UINT(IDC_EPGM_PREVIOUS))) {
            // Set before OnOK, so that the button pressed is still known once the dialog has
            // closed. OnOK sets it back to 0 if the entry is refused.
            m_navigation = id;
            OnOK();
            return 0;
        }
    }
    return CRemoteControlDialog<CZQPako_BeautyDialog>::WindowProc(message, wParam, lParam);
}
