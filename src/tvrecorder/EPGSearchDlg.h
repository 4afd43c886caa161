// The guide overview's search panel: a text searched in every programme of
// the guide (or, in tips mode, the day's tips), the hits listed with their
// channel, title, date, time and length, and a hit's details opened (and
// recorded from there).
#pragma once

#include "gui/composite/TreeListListBox.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "shell/RemoteControlDialog.h"
#include "platform/mfc/Time.h"

#include <cstdint>
#include <memory>
#include <string>

class CZQEPG;
class CChannelListStore;
class CRemoteControlNavigator;
struct EventListEntry;

// Search flags of the panel: the text, the tip mark and the time window.
constexpr int EPG_SEARCH_TEXT = 1, EPG_SEARCH_TIPS = 2, EPG_SEARCH_WINDOW = 4;

// One hit: its programme (none for the row that says there is none), its channel.
class CEPGSearchDlgZQTLCItem : public CZQ_ZQTLCViewItem {
public:
    CEPGSearchDlgZQTLCItem(EventListEntry* entry, int32_t channelKey, const std::string& channelName);
    EventListEntry* Entry() const { return m_entry; }
    int32_t ChannelKey() const { return m_channelKey; }
    bool WantsCheckBox() override { return false; }
    bool CanExpand() override { return false; }
    // 1 title, 2 channel, 3 start time, 4 start date, 5 length in minutes.
    bool GetColumnText(int key, char* buffer, int size) override;

private:
    EventListEntry* m_entry;
    int32_t m_channelKey;
    std::string m_channelName;
};

class CEPGSearchDlgZQTLC : public CZQ_ZQTLCBaseListbox {
public:
    int CompareItems(CZQ_ZQTLCViewItem* a, CZQ_ZQTLCViewItem* b, int key, bool descending) override;
    // A sort the panel asks for runs even when it repeats the last one.
    void SortByEx(int key, bool descending, bool once) override;
    bool sorting = false;
};

// The columns of a result list of that width: order, widths and headers.
struct SearchColumns {
    std::string order, widths, headers;
};
SearchColumns SearchResultColumns(int width);

// A panel of the overview: the remote's keys typed in it are the overview's.
class CEPGSearchDlg : public CRemoteControlSubDialog<CZQPako_BeautyDialog>,
                      public CZQ_BeautyDialogDesignerListener,
                      public CZQ_ZQTLCBaseListboxListener {
public:
    CEPGSearchDlg(CZQEPG* guide, CWnd* owner, int searchFlags);
    ~CEPGSearchDlg() override;

    void SetTimeWindow(const CTime& start, const CTime& end);
    // The result list joins (leaves) the owner's remotely navigated lists.
    void SetRemoteOwner(CRemoteControlNavigator* owner) { m_remoteOwner = owner; }
    void RegisterResultList();
    void UnregisterResultList();
    // The remote's Enter on a list: on the result list it is "Ulteriori informazioni...".
    void ActivateResultList(CWnd* list);

    // Every event the flags and the window allow (tips mode), or the field's text.
    void RunWindowSearch();
    void RunTextSearch();
    void AddResult(EventListEntry* entry, int32_t channelKey);
    void ShowResultInfo(CEPGSearchDlgZQTLCItem* item);
    CEPGSearchDlgZQTLC* ResultList() const { return m_results.get(); }
    CEPGSearchDlgZQTLCItem* SelectedResult() const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object) override;
    void OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName, const RECT& rect,
                               bool, HWND* window, int* id, CZQControlTemplateCacheEntry* templateFile) override;
    void OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool) override;
    bool OnSelectionChanged(const CZQ_Sender&, int cause) override;
    bool OnDoubleClick(const CZQ_Sender&, CZQ_ZQTLCViewItem* item, POINT) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Search(int flags, const std::string& text);
    void ClearResults();
    void ShowResults();
    void EnableSearchControls(bool on);
    void UpdateInfoButton();
    void LayoutResults();
    void OnSearchFieldFocus(bool focused);

    CChannelListStore* m_store = nullptr;
    std::unique_ptr<CEPGSearchDlgZQTLC> m_results;
    CZQEPG* m_guide;
    CRemoteControlNavigator* m_remoteOwner = nullptr;
    int m_nSearchFlags;
    int m_bHasSearchText = 0;
    CTime m_windowStart, m_windowEnd;
};
