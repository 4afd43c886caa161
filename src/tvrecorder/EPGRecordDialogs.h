// The timer entry editor (one scheduled recording by hand: channel, start
// and end, repetition, title, file and the timeshift mark) and the
// recording options (the time corrections, switching the computer off
// after the last recording, where guide updates come from).
#pragma once

#include "shell/RemoteControlDialog.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "platform/mfc/Time.h"
#include "tvrecorder/ExtRecCtrl.h"

#include <cstdint>
#include <string>

class CChannelListStore;
struct CHANNEL_LIST_ENTRY;

// SuspendMode bits.
constexpr int32_t SUSPEND_SHUTDOWN_AFTER_LAST = 0x2, SUSPEND_EPG_VIA_DVB = 0x4, SUSPEND_EPG_VIA_INTERNET = 0x8;

// The run of decimal digits the text starts with; 0 for none.
int LeadingDigits(const std::string& text);
// The user's short weekday name; with ", " and "%d.%m.".
std::string ShortDayName(const CTime& time);
std::string FormatRecordingDate(const CTime& time);
// Where the editor goes beside the list: to the left when it fits there,
// else to the right when it fits there, else to the side with more room;
// top aligned and shifted back into the screen.
RECT PlaceBesideList(const RECT& list, SIZE dialog, const RECT& screen);
// The rectangle of all screens together.
RECT VirtualScreenRect();
// The SuspendMode of the three boxes; a second update source clears the other.
int32_t SuspendModeOf(bool shutdown, bool viaDvb, bool viaInternet, bool internetClickedLast);

// What the editor's fields hold.
struct ManualEntryFields {
    std::string title, path;
    std::string startHour, startMinute, endHour, endMinute, correction;
    CTime startDate, endDate; // their calendar dates count
    int32_t repeat = REPEAT_ONCE;
    bool timeshift = false;
    bool hasChannel = false;
    int32_t channelKey = 0;
    std::string channelName;
};

// The checks of the editor's OK in their order, the entry stored when they
// pass: 0, or the message that refused it (4274 no title, 4944 a file
// another entry records into, 4943 a name or folder that is not valid,
// 4275 no file, 4280 no channel, 4278 an end not after the start, 4279 a
// start that passed). The path gets ".ZQV" when it has no extension.
UINT ValidateManualEntry(const ManualEntryFields& fields, const CExtRecCtrl* list,
                         const struct_ExtendedRecordList* self, const CTime& now, struct_ExtendedRecordList* out);

class CAdvancedRecordOptions : public CRemoteControlDialog<CZQPako_BeautyDialog> {
public:
    explicit CAdvancedRecordOptions(CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CEPGManualEditDlg : public CRemoteControlDialog<CZQPako_BeautyDialog> {
public:
    CEPGManualEditDlg(struct_ExtendedRecordList* entry, CWnd* parent);
    // 5566 when the user left with ">", 5678 with "<", else 0.
    UINT GetNavigationRequest() const { return m_navigation; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool ValidateAndStore();
    ManualEntryFields ReadFields();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnTitleUpdate();
    void OnDestPathChange();
    void OnBrowseDestination();
    void UpdateFreeSpace();
    std::string DefaultFolder() const;
    // The date buttons open their calendar below them, one at a time, over
    // the title; a day picked in the start calendar moves the end with it.
    void ToggleCalendar(bool start);
    void CloseCalendar(bool start);
    void OnStartDateChanged();
    HWND Calendar(bool start) const;
    CTime CalendarDate(bool start, bool withTime);
    void SetCalendarDate(bool start, const CTime& date);

    struct_ExtendedRecordList* m_entry;
    CChannelListStore* m_store = nullptr;
    std::string m_rememberedFolder;
    bool m_folderChanged = false;
    bool m_filling = false;
    UINT m_navigation = 0;
};
