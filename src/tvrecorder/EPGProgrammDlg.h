// The programme grid: the panel of the guide overview that shows one guide
// day as a table with a column per channel and a block of rows per part of
// the day (05:00, 08:00, 12:00, 16:00, 20:00, 24:00), above it a choice of
// day and of time of day, beside it every channel by name. The table is the
// program's tree-list control: each of its rows belongs to one element of the
// day, and the panel measures and draws the rows in answer to the control's
// notifications. The user's column order lives in EPGChannelTable.ini.
#pragma once

#include "gui/composite/TreeListListBox.h"
#include "gui/composite/TreeListViewItem.h"
#include "gui/controls/ComboBox.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "ResourceIds.h"
#include "platform/mfc/Time.h"
#include "tvrecorder/EPGDrawing.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CChannelListStore;
class CZQEPG;
class CZQTreeListCtrl;
struct TZQEvent;
struct TreeElement;

// Made at run time: the channel list, the grid, and the grid's notification message.
constexpr UINT IDC_EPG_CHANNELLIST = 7131, IDC_EPG_PROGRAMM_GRID = 5270;
constexpr UINT WM_EPG_GRID_NOTIFY = 1794;

// Setting "RepresentingFlags" of section "EPG".
constexpr int EPG_REPRESENT_PICTURES = 0x1, EPG_REPRESENT_ALIGNED = 0x2, kEpgRepresentDefault = 3;

// Geometry of the grid.
constexpr int kEpgColumnWidth = 210, kEpgDefaultBandHeight = 600, kEpgRowWidth = 3000, kEpgMessageSize = 600,
              kEpgUnmeasuredHeight = 70, kEpgMessageRowHeight = 500, kEpgSlotSeconds = 1800;

// One entry of the channel table: column i of the grid shows entry i.
struct CHANNEL_ID {
    std::string strName; // "..." while the name is still to be looked up
    int32_t nKey = 0;
    int32_t nReserved = 0;
};

// Kinds of SUB_ELEMENT::nType.
constexpr int EPG_ELEMENT_PROGRAMME = 0, EPG_ELEMENT_DATE = 1, EPG_ELEMENT_CAPTION = 2, EPG_ELEMENT_NO_DATA = 3,
              EPG_ELEMENT_LOADING = 4;

// One element of the filled day: a programme (or empty cell) of a channel
// in a band, the date row, a band's caption row or a message.
struct SUB_ELEMENT {
    int32_t nType = EPG_ELEMENT_PROGRAMME;
    int32_t nChannel = 0;
    int32_t nReserved1 = 0, nReserved2 = 0;
    int32_t nBand = 0;
    RECT rc{};                  // inside its grid row
    TZQEvent* pEvent = nullptr; // borrowed from the data manager
    std::string strText1, strText2;
    int64_t tBandStart = 0, tBandEnd = 0;
    // On the first cell of a band: its own index and the band's last element.
    int32_t nFirst = -1, nLast = -1;
    int32_t nBandHeight = 0;
    int32_t nHeight = 0;
    TreeElement* hRow = nullptr;
    int32_t nReserved3 = 0;
};

// What the panel asks of the window that holds it (the guide overview).
class IProgrammeGridOwner {
public:
    virtual ~IProgrammeGridOwner() = default;
    virtual void SetSelectedDay(int day) = 0;
    // The guide closes with this channel as its result.
    virtual void CloseWithChannel(int channelKey) = 0;
    virtual void UpdateChannel(CHANNEL_ID channel) = 0;
    // Set while a combo box shows its list, so Exit closes the list first.
    virtual void SetMenuOpen(bool open) = 0;
    // The programme's details (record = false) or its scheduled recording (true).
    virtual void ShowProgrammeInfo(CWnd* panel, int channelKey, TZQEvent* event, bool recordNow) = 0;
    // The recorder's channel store, null without a recorder window.
    virtual CChannelListStore* ChannelStore() { return nullptr; }
    // The tree lists the owner's remote-control navigation enters, null
    // when the owner navigates none.
    virtual std::vector<CWnd*>* RemoteTreeLists() { return nullptr; }
};

// A channel-list entry that carries its channel key.
class CZQ_ZQTLCViewItemEx : public CZQ_ZQTLCViewItem {
public:
    CZQ_ZQTLCViewItemEx(const char* text, int32_t key) : CZQ_ZQTLCViewItem(text), m_key(key) {}
    int32_t Key() const { return m_key; }

private:
    int32_t m_key;
};

// A box moved by (dx, dy).
inline RECT OffsetBox(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Directions of the remote control.
constexpr int EPG_DIRECTION_LEFT = 0, EPG_DIRECTION_RIGHT = 1, EPG_DIRECTION_UP = 2, EPG_DIRECTION_DOWN = 3;

class CEPGProgrammDlg : public CZQPako_BeautyDialog,
                        public CZQ_BeautyDialogDesignerListener,
                        public CZQ_ZQTLCBaseListboxListener,
                        public CZQ_ComboBoxListener,
                        public CEPGDrawing {
public:
    CEPGProgrammDlg(CZQEPG* epg, CWnd* owner);
    ~CEPGProgrammDlg() override;

    // The owner's data requests.
    void OnRequestStarted();
    void OnRequestFinished();
    virtual void ClearOwnerMenuFlag(int, int);

    // Remote-control answers for the channel list or the grid.
    int ActivateList(CWnd* list);
    int StepListDown(CWnd* list);
    int StepListUp(CWnd* list);
    int StepListLeft(CWnd* list);
    int StepListRight(CWnd* list);
    int CanEnterList(CWnd* list);
    int EnterListDown(CWnd* list);
    int EnterListUp(CWnd* list);
    int EnterListLeft(CWnd* list);

    // ---- the day's model ----
    void FillDay(int nDay);
    void ClearGrid();
    void ShowMessage(int nType);
    void BuildRows(const std::vector<int>& heights, int nDefaultHeight, int64_t midnight);
    int CalcBandHeight(int nDay, int64_t bandStart, int64_t bandEnd, const std::map<TZQEvent*, int>& heights) const;
    void MeasureProgrammes(int nDay, std::map<TZQEvent*, int>& heights);
    bool AddProgramme(int nColumn, TZQEvent* event, int nHeight);
    // Many programmes at once, each placed as AddProgramme would place it
    // when called in the given order, the elements rebuilt in one pass.
    struct GridProgramme {
        int nColumn;
        TZQEvent* event;
        int nHeight;
    };
    void AddProgrammes(const std::vector<GridProgramme>& programmes);
    void ShiftGroupIndexes(int nBandHead);
    void LayoutProgrammes(int64_t dayStart);
    void LayoutAligned(int64_t dayStart);
    void LayoutStacked();
    void SwapChannels(int a, int b);
    // The channel table reconciled with the keys of the data (step of FillDay).
    void ReconcileChannels(std::vector<int32_t> keys);

    // ---- painting and interaction ----
    LRESULT OnGridNotify(WPARAM code, LPARAM record);
    int DrawProgramme(HDC dc, const SUB_ELEMENT* element, int l, int t, int r, int b, int state, const RECT* clip);
    void DrawMessage(HDC dc, int l, int t, int r, int b, int type);
    void DrawHeader(CHeaderCtrl* header);
    int FindNeighbour(int channel, int band, const RECT& box, int direction) const;
    bool MoveHighlight(int direction);
    void HighlightElement(int index);
    int FirstVisibleElement();
    int LastVisibleElement();
    bool EnterGrid(bool first);
    void ScrollToSelectedChannel();
    void OnSelchangeDayTimes();
    // The channel list and the grid join, or leave, the owner's remote
    // tree lists.
    void RegisterRemoteLists();
    void UnregisterRemoteLists();
    void OnSelchangeDays();
    // The band the time choice jumps to for hour H.
    static int BandForHour(const std::vector<int>& bandStartHours, int hour);

    // ---- for the owner and the tests ----
    std::vector<SUB_ELEMENT>& Elements() { return m_elements; }
    std::vector<CHANNEL_ID>& Channels() { return m_channels; }
    CZQTreeListCtrl* Grid() const { return m_pGrid; }
    CZQ_ZQTLCBaseListbox* ChannelList() const { return m_pChannelList; }
    int Highlight() const { return m_nHighlight; }
    int ChannelCount() const { return m_nChannels; }
    int DayCount() const { return m_nDays; }
    // Programme boxes drawn since construction (each highlight move draws two).
    int ProgrammeDrawCount() const { return m_nProgrammeDraws; }
    static std::string ChannelTablePath();
    std::vector<int64_t> BandStarts() const { return m_bandStarts; }

    // ---- designer and list events ----
    void OnTemplateFileLoaded(CZQ_Sender*, CZQIniFileReader*, CZQControlTemplateCacheEntry*,
                              CZQControlTemplateCacheEntry*) override;
    void OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object) override;
    void OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName, const RECT& rect,
                               bool, HWND* window, int* id, CZQControlTemplateCacheEntry* templateFile) override;
    void OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool) override;
    bool OnMeasureItem(const CZQ_Sender&, TLCMeasureInfo* info) override;
    bool OnDrawItem(const CZQ_Sender&, CDC* dc, const RECT& rect, DWORD state, CZQ_ZQTLCViewItem* item) override;
    bool OnSelectionChanged(const CZQ_Sender&, int cause) override;
    bool OnKey(const CZQ_Sender&, TLCKeyInfo* info) override;
    void OnDropDown(const CZQ_Sender&) override;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool LoadLayout();
    bool CreateChannelList(CZQControlTemplateCacheEntry* templateFile, const std::string& templateName);
    bool CreateGrid(CZQControlTemplateCacheEntry* templateFile, const std::string& templateName);
    void LayoutGrid();
    void FillSelectors(int day);
    void ShowChannelMenu(int x, int y, const std::string& name);
    void OnCommandId(UINT id);
    void OnPaintFirst();
    void ReadChannelTable();
    bool WriteChannelTable() const;
    std::string LookUpName(int32_t key) const;
    IProgrammeGridOwner* Owner() const;
    int RepresentingFlags() const;

    // Geometry helpers (grid-client coordinates, header included).
    RECT VisibleArea() const;
    int HeaderHeight() const { return m_rcHeader.bottom - m_rcHeader.top; }
    POINT ItemsOrigin() const;
    RECT RowRect(TreeElement* row) const;
    TreeElement* BandRow(int band) const;
    RECT BoxOf(int index) const;
    // The programme under a screen point; -1 for none, -2 on a row without a valid element.
    int HitElement(POINT screen, TreeElement** row);
    void DrawState(int index, int state, const RECT& box, const RECT* clip);
    bool ValidElement(int index) const { return index >= 0 && index < int(m_elements.size()); }
    bool ValidChannel(int index) const { return index >= 0 && index < int(m_channels.size()); }
    void OnRightButtonUp(POINT screen);
    void OnMouseMoved(POINT screen);
    void DrawRow(HDC dc, const RECT& row, TreeElement* item);

    CZQEPG* m_pEPG;
    CChannelListStore* m_pChannelStore = nullptr;
    int m_bFirstPaint = 0;
    int m_bSelectingChannel = 0;
    CZQ_ZQTLCBaseListbox* m_pChannelList = nullptr;
    int m_nChannelItemWidth = 0;
    CZQTreeListCtrl* m_pGrid = nullptr;
    int m_nDays = 1;
    int m_nChannels = 0;
    int m_nColumnWidth = kEpgColumnWidth;
    int m_nDefaultBandHeight = kEpgDefaultBandHeight;
    int m_nRowWidth = kEpgRowWidth;
    SIZE m_sizeMessage{kEpgMessageSize, kEpgMessageSize};
    std::vector<int64_t> m_bandStarts; // seconds from local midnight
    std::vector<SUB_ELEMENT> m_elements;
    std::vector<CHANNEL_ID> m_channels;
    TreeElement* m_hHitItem = nullptr;
    int m_nMenuChannel = -1;
    int m_nMenuElement = -1;
    int m_nHighlight = -1;
    int m_nPressed = -1;
    RECT m_rcHighlight{};
    RECT m_rcBorders{}, m_rcPlacement{}, m_rcGridWindow{}, m_rcGridArea{}, m_rcTreeList{}, m_rcHeader{}, m_rcVScroll{},
        m_rcFaderUp{}, m_rcFaderDown{}, m_rcHScroll{}, m_rcFaderLeft{}, m_rcFaderRight{};
    CZQ_DIB m_dibNormal, m_dibPressed;
    CZQ_ComboBox m_comboDays, m_comboDayTimes;
    int m_nProgrammeDraws = 0;
};
