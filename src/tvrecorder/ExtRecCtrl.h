// The TV recorder's scheduled recordings (timer recordings): the list owns
// its entries, reads them from "ZQ_RecEventList.log" in the user's
// media-centre folder when it is made and writes them back when it goes,
// keeps them in start order, drops finished single recordings, moves
// repeating ones to their next occurrence (on the same clock time, across
// changes of daylight saving time too) and names their files after their
// start. The programme guide's dialog is built on it; the program holds one.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/Time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Repeat modes.
constexpr int32_t REPEAT_ONCE = 0, REPEAT_DAILY = 1, REPEAT_WEEKDAYS = 2, REPEAT_WEEKLY = 3, REPEAT_MONTHLY = 4;
// dwFlags: record as a timeshift recording.
constexpr uint32_t RECF_TIMESHIFT = 0x1;
// The most entries the file is read for.
constexpr int kMaxScheduledEntries = 10'000;
constexpr const char* kRecEventFileName = "ZQ_RecEventList.log";

struct struct_ExtendedRecordList {
    std::optional<CTime> pStartTime; // local time, whole minutes
    std::optional<CTime> pEndTime;
    int32_t nChannelKey = -1;
    char szChannelName[256] = {};
    int32_t nRepeat = REPEAT_ONCE;
    std::string pszTitle;
    // Folder, file title and normally an extension.
    std::string pszFileName;
    // Empty: the device of the recorder settings.
    std::string pszVideoDevice, pszAudioDevice;
    uint32_t dwFlags = 0;
};

// The next occurrence of a repeating recording's time: daily, weekly and on
// weekdays the same clock time days later; monthly the same day and clock
// time of the next month, or its last day when it has no such day. A
// single recording does not move.
CTime NextRepeatTime(const CTime& time, int32_t repeat);

class CExtRecCtrl : public CZQPako_BeautyDialog {
public:
    explicit CExtRecCtrl(CWnd* parent = nullptr);
    // The window of the template shows the list (the guide's dialog).
    CExtRecCtrl(UINT templateId, CWnd* parent);
    // Writes the file.
    ~CExtRecCtrl() override;
    CExtRecCtrl(const CExtRecCtrl&) = delete;
    CExtRecCtrl& operator=(const CExtRecCtrl&) = delete;

    BOOL OnInitDialog() override;

    // The list shown anew with the entry selected; the guide's dialog shows it.
    virtual void RefreshList(struct_ExtendedRecordList*) {}
    // "+" adds, "-" removes the single recording the strings describe:
    // element 4 and 5 the start date and time, 6 and 7 the end, 8 the title.
    virtual BOOL HandleRecordRequest(const std::vector<std::string>& request);
    // The entry with that start and end was recorded (or given up): it goes,
    // or moves on to its next occurrence.
    virtual void OnRecordingDone(const CTime* start, const CTime* end);
    virtual void CloseList();

    BOOL LoadRecEvents();
    BOOL SaveRecEvents();
    const std::string& RecEventFile() const { return m_szRecEventFile; }

    // The next scheduled recording; null when none.
    struct_ExtendedRecordList* GetFirstEntry() const;
    const CList<struct_ExtendedRecordList*>& Entries() const { return m_RecEventList; }
    // Takes the entry over; its place in the list.
    int InsertEntry(struct_ExtendedRecordList* entry);
    // Its former place; -1 when it is not in the list (then it is not freed).
    int RemoveEntry(struct_ExtendedRecordList* entry);
    struct_ExtendedRecordList* FindEntry(const struct_ExtendedRecordList& probe) const;
    BOOL FindEntryByFileName(const std::string& path, struct_ExtendedRecordList** found) const;
    // Some entry overlaps (from, to).
    BOOL IsTimeScheduled(const CTime& from, const CTime& to) const;
    BOOL IsOverlapping(const struct_ExtendedRecordList* entry) const;
    // Warns when the second recording starts less than two hours after the first ends.
    void CheckRecordingGap() const;
    void SortEntries();
    // Past single recordings go, past repeating ones move on.
    void UpdateEntries();
    // The entry's file named after its start (the stamp of the previous
    // start taken out), numbered while the name is taken.
    void MakeEntryFileName(struct_ExtendedRecordList* entry, const CTime* previousStart) const;
    void MoveRecordingsToFolder(const std::string& folder);
    const std::string& RecordFolder() const { return m_strRecordFolder; }
    // "day.month.year" and "hour:minute"; nothing for a value out of range.
    static std::optional<CTime> ParseDateTime(const std::string& date, const std::string& time);
    // From now until the end, on the recorder's current channel and devices,
    // into a file named after the title; false when it cannot be scheduled.
    bool AddRecordingUntil(const std::string& title, const CTime& end);

private:
    // Moves a repeating entry on to its first occurrence not before now
    // (with atLeastOnce to the next one in any case).
    void StepRepeatingEntry(struct_ExtendedRecordList* entry, const CTime& now, bool atLeastOnce) const;
    // Tells the recorder to arm the first entry.
    static void ArmRecorder();

    CList<struct_ExtendedRecordList*> m_RecEventList;
    std::string m_szRecEventFile;
    std::string m_strRecordFolder;
};

// The program's list (the programme guide's dialog); null before start-up
// made it and after exit.
CExtRecCtrl* GetScheduledRecordings();
void CreateScheduledRecordings();
void DeleteScheduledRecordings();
// A title made one safe file name component (no separators, NUL, "." or
// "..", at most 255 bytes); empty when nothing of it is left.
std::string TitleAsFileName(const std::string& title);
