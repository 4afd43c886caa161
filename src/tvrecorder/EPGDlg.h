// The TV recorder's "Timer" window: the current channel's programmes for
// one of seven guide days beside the scheduled recordings. A programme is
// recorded by its button, the list's menu or by dragging it onto the
// recordings; recordings are added by hand, edited and removed; fresh guide
// data is asked of the digital tuner with its progress shown. Cancel puts
// the list back as it was when the window opened. With an analog device
// only the recordings show. The program holds one object from start-up to
// exit (it is the scheduled-recordings list); its window comes and goes.
#pragma once

#include "shell/RemoteControlDialog.h"
#include "gui/composite/TreeListListBox.h"
#include "gui/controls/Static.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "tvrecorder/EPGDrawing.h"
#include "tvrecorder/ExtRecCtrl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDIB;
class CRecordArchiveZQTLCItem;
class CZQEPG;
class CChannelListStore;
struct CHANNEL_LIST_ENTRY;
struct EventListDay;
struct EventListEntry;
struct TZQEvent;

// Timers of the window: a running request and the loader at start.
constexpr UINT ID_EPG_REQUEST_TIMER = 34706, ID_EPG_LOADER_TIMER = 34707;
constexpr UINT kEpgRequestTickMs = 50, kEpgLoaderTickMs = 1000;
// Posted to the window: edit the recording below (5566) or above (5678) the selected one.
constexpr UINT WM_EPG_EDIT_NEIGHBOUR = 1800;
// Item heights: a scheduled recording, and a programme whose title measures nothing.
constexpr int kRecordItemHeight = 60, kDefaultListWidth = 400, kDefaultProgrammeHeight = 70;

// Where the window goes beside its parent: to the right when the room on
// the left is too small and the right has room (or more of it), else to
// the left; top aligned, then shifted into the screen keeping its size.
RECT PlaceBesideParent(const RECT& parent, SIZE dialog, const RECT& screen);

// The programmes a guide day lists for the channel: those of the previous
// guide day that start on the day's own calendar date (between midnight
// and 05:00) first, then the day's own; `now` fixes the calendar dates.
std::vector<EventListEntry*> GuideDayProgrammes(const CZQEPG& guide, int day, CTime now);

// The time a programme is recorded: its start less the start correction,
// its end plus the end correction (minutes).
void GuideRecordingTimes(const TZQEvent& event, int startCorrection, int endCorrection, CTime* start, CTime* end);

// The file a programme is recorded into: the title made a file name in the
// folder with ".MPG", or, when a ".ZQV" or ".MPG" file of that name exists
// or an entry of the list records into it, the list's unique name made
// from it. Empty when the title leaves no name.
std::string GuideRecordingFileName(const CExtRecCtrl& list, const std::string& folder, const std::string& title,
                                   const CTime& start);

// The repetition shown with a scheduled recording.
std::string RecordingRepeatText(int32_t repeat);

// A programme line of the list.
class CEPGProgrammeItem : public CZQ_ZQTLCViewItem {
public:
    CEPGProgrammeItem(const char* text, EventListEntry* entry) : CZQ_ZQTLCViewItem(text), m_entry(entry) {}
    EventListEntry* Entry() const { return m_entry; }
    bool WantsCheckBox() override { return false; }

private:
    EventListEntry* m_entry;
};

// A scheduled recording of the list.
class CEPGRecordItem : public CZQ_ZQTLCViewItem {
public:
    CEPGRecordItem(const char* text, struct_ExtendedRecordList* entry) : CZQ_ZQTLCViewItem(text), m_entry(entry) {}
    struct_ExtendedRecordList* Entry() const { return m_entry; }
    bool WantsCheckBox() override { return false; }

private:
    struct_ExtendedRecordList* m_entry;
};

// The look of a scheduled recording: normal and selected pictures, each
// for an entry that clashes with another and one that does not, with the
// borders kept when stretching and the text margins.
struct EpgRecordItemSkin {
    CZQ_DIB normal, selected, conflict, conflictSelected;
    RECT borders{}, margins{};
};

class CEPGDlg : public CRemoteControlDialog<CExtRecCtrl>,
                public CZQ_BeautyDialogDesignerListener,
                public CZQ_ZQTLCBaseListboxListener,
                public CZQ_StaticListener,
                public CEPGDrawing {
public:
    CEPGDlg();
    ~CEPGDlg() override;
    // The scheduled recordings (not the remote control's entries).
    using CExtRecCtrl::Entries;

    // Opens the window beside the recorder (1), or does nothing without one (0).
    virtual int ShowGuide();
    void CloseList() override;
    // Closes the window unless the user used it in the last five seconds.
    bool CloseIfIdle();
    void ShowCurrentChannel();
    void RefreshList(struct_ExtendedRecordList* entry) override;
    BOOL HandleRecordRequest(const std::vector<std::string>& request) override;
    void OnRecordingDone(const CTime* start, const CTime* end) override;

    // The programme becomes a scheduled recording on the channel (null: the
    // current one), named after its title, with the time corrections.
    void AddProgrammeToRecordList(EventListEntry* entry, CHANNEL_LIST_ENTRY* channel, const char* channelName,
                                  CWnd* parent);

    void SetGuide(CZQEPG* guide) { m_pEPG = guide; }
    CZQEPG* Guide() const { return m_pEPG; }
    bool IsUpdating() const { return m_bUpdating != 0; }
    bool IsListEdited() const { return m_bListEdited != 0; }
    bool IsDigital() const { return m_bDigital != 0; }
    int SelectedDay() const { return m_nSelectedDay; }
    CZQ_ZQTLCBaseListbox* ProgrammeList() const { return m_pProgrammeList.get(); }
    CZQ_ZQTLCBaseListbox* RecordList() const { return m_pRecordList.get(); }
    EventListEntry* SelectedProgramme() const;
    struct_ExtendedRecordList* SelectedRecording() const;
    // The look of one scheduled recording in its rectangle.
    void DrawRecordItem(HDC dc, const RECT& rect, const struct_ExtendedRecordList& entry, bool selected);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void OnTemplateFileLoaded(CZQ_Sender*, CZQIniFileReader*, CZQControlTemplateCacheEntry* shared,
                              CZQControlTemplateCacheEntry* own) override;
    void OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object) override;
    void OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName, const RECT& rect,
                               bool, HWND* window, int* id, CZQControlTemplateCacheEntry* templateFile) override;
    void OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool) override;

    bool OnMeasureItem(const CZQ_Sender&, TLCMeasureInfo* info) override;
    bool OnDrawItem(const CZQ_Sender&, CDC* dc, const RECT& rect, DWORD flags, CZQ_ZQTLCViewItem* item) override;
    bool OnSelectionChanged(const CZQ_Sender&, int cause) override;
    bool OnDoubleClick(const CZQ_Sender&, CZQ_ZQTLCViewItem* item, POINT) override;
    bool OnRButtonDown(const CZQ_Sender&, POINT point, CZQ_ZQTLCViewItem* item) override;
    bool OnLButtonUp(const CZQ_Sender&, POINT point, CZQ_ZQTLCViewItem* item) override;
    // The channel's logo at the left of its name.
    void OnStaticPainted(const CZQ_Sender& sender, CDC* dc) override;
    const CDIB* ChannelLogo() const { return m_pChannelLogo; }
    const EpgRecordItemSkin& RecordItemSkin() const { return m_recordSkin; }

    // The buttons, by command.
    void OnDayButton(UINT id);
    void OnUpdate();
    void OnRecord();
    void OnDetails();
    void OnManual();
    void OnRemove();
    void OnEdit();
    void OnAdvanced();
    void OnChannelList();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool LoadGuideLayout();
    void SetDayButtonTexts();
    void FillProgrammeList();
    void UpdateProgrammeButtons();
    void UpdateRecordButtons();
    void FocusList(CZQ_ZQTLCBaseListbox* list);
    void EnableGuideControls(bool enable);
    void StartUpdate(int checkResult, int keepRunning);
    void CancelUpdate();
    void UpdateDone();
    void ShowProgress(int percent);
    void OnGuideTimer(UINT id);
    void OnDestroyWindow();
    void SaveRecordings();
    void RestoreRecordings();
    void FreeSavedRecordings();
    CChannelListStore* Store();
    void WriteTrayServerSettings();

    CZQEPG* m_pEPG = nullptr;
    CChannelListStore* m_pChannelStore = nullptr;
    std::unique_ptr<CZQ_ZQTLCBaseListbox> m_pProgrammeList, m_pRecordList;
    int32_t m_nSelectedDay = 0;
    int32_t m_bUpdating = 0;
    int32_t m_bDigital = 0;
    int32_t m_bListEdited = 0;
    int32_t m_bChannelInit = 0;
    int32_t m_bStringEntry = 0;
    uint32_t m_dwLastInput = 0;
    CDialog* m_pModalChild = nullptr;
    CDIB* m_pChannelLogo = nullptr;
    CZQ_Static m_channelStatic;
    EpgRecordItemSkin m_recordSkin;
    int32_t m_nProgrammeWidth = kDefaultListWidth, m_nRecordWidth = kDefaultListWidth;
    std::vector<std::unique_ptr<struct_ExtendedRecordList>> m_savedRecordings;
    bool m_bDraggingProgramme = false;
};

// The program's guide window object (the scheduled-recordings list), or null.
CEPGDlg* GetProgrammeGuideDialog();

// The programme in the detail dialog (or, with recordNow, at once) and,
// when the user records it, a scheduled recording on its channel.
void ShowProgrammeInfo(CWnd* parent, CZQEPG* guide, int32_t channelKey, EventListEntry* entry, int recordNow);

// A finished recording's programme information in the detail dialog, with
// the recording's channel; there is nothing to record from there.
void ShowRecordInfo(CWnd* parent, CRecordArchiveZQTLCItem* item);
