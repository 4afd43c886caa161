// The news centre: the skinned dialog in the drop-down below the news
// button. It lists the news as tall rows of formatted text, one selected
// at a time, paged with previous and next; a row selected for three ticks
// of a one-second timer while the centre is shown becomes read. Help,
// update, delete and a row's hyperlink reach the view as button commands.
#pragma once

#include "gui/composite/TreeListListBox.h"
#include "gui/controls/UniButton.h"
#include "gui/dialogs/BeautyDialog.h"
#include "gui/newsfeed/NewsFeedItems.h"
#include "gui/newsfeed/NewsItemRow.h"
#include "gui/render/GraphicalEntity.h"

#include <map>
#include <memory>
#include <string>

// The dialog template of the centre (also its help context).
constexpr UINT kNewsCentreTemplateId = 7051;

// The centre's list state.
constexpr uint32_t NEWS_LIST_HINT = 0x2;
constexpr uint32_t NEWS_LIST_ITEMS = 0x4;

// The read timer; a row becomes read at the tick after the third shown one.
constexpr UINT_PTR kNewsReadTimer = 1;
constexpr UINT kNewsReadTickMs = 1000;
constexpr int kNewsReadTicks = 3;
constexpr int kNewsItemWidth = 355, kNewsItemHeight = 70;

struct NewsActivatedLink {
    int32_t kind = NEWS_LINK_NONE;
    std::string text;
};

class CZQ_NewsFeedCenterDlg : public CZQ_BeautyDialog,
                              public CZQ_BeautyDialogDesignerListener,
                              public CZQ_ZQTLCBaseListboxListener,
                              public CZQ_UniButtonListener,
                              public IGraphicalEntityActionEventListener {
public:
    explicit CZQ_NewsFeedCenterDlg(const NewsFeedControlSettings& settings);
    ~CZQ_NewsFeedCenterDlg() override;

    BOOL OnInitDialog() override;

    // Rows: an item row per item, the hint row for null.
    void AddRow(INewsFeedItem* item);
    void RemoveRow(INewsFeedItem* item);
    void Clear();
    // The hint row when there are no item rows; true when items show.
    bool RefreshState();
    int GetItemCount();
    INewsFeedItem* GetCurrentItem();
    INewsFeedItem* GetFirstSelectedItem();
    INewsFeedItem* GetNextSelectedItem();
    NewsActivatedLink GetActivatedLink() const { return m_activated; }
    uint32_t GetListState() const { return m_listState; }
    int GetReadCounter() const { return m_readCounter; }
    CZQ_ZQTLCBaseListbox* GetList() const { return m_list.get(); }
    int ControlId(const char* name) const;
    // Steps the selection to the neighbour row (previous or next).
    void StepSelection(bool next);
    void OnReadTimer();

    // The designer's controls.
    void OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object) override;
    void OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName, const RECT& rect,
                               bool, HWND* window, int* id, CZQControlTemplateCacheEntry* templateFile) override;
    void OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool) override;

    // The list's events.
    bool OnMeasureItem(const CZQ_Sender&, TLCMeasureInfo* info) override;
    bool OnDrawItem(const CZQ_Sender&, CDC* dc, const RECT& rect, DWORD, CZQ_ZQTLCViewItem* item) override;
    bool OnDrawColumn(const CZQ_Sender&, CDC* dc, const RECT& rect, int part, bool, CZQ_ZQTLCViewItem* item) override;
    bool OnSelectionChanged(const CZQ_Sender&, int cause) override;
    bool OnLButtonDown(const CZQ_Sender&, POINT point, CZQ_ZQTLCViewItem* item) override;
    // The pointer over the list: the row under it sees the move, so that a
    // hyperlink there lights up and asks for its cursor.
    bool OnMouseOver(const CZQ_Sender&, POINT* screen) override;
    bool OnDeleteRequest(const CZQ_Sender&, TLCDragInfo* info) override;

    // Previous and next.
    void OnClicked(const CZQ_Sender& sender, UINT, POINT*) override;

    // The rows' hyperlinks.
    void OnHover(const EntityHoverEvent& event) override;
    void OnAction(const EntityActionEvent& event) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CZQ_NFC_ZQTLCViewItem* RowOf(INewsFeedItem* item);
    CZQ_NFC_ZQTLCViewItem* CurrentRow();
    int SelectedIndex();
    void UpdateCaptions(int index, int count);
    void ScrollToSelection();
    void DropRenderedText(CZQ_NFC_ZQTLCViewItem* row);
    // A click or a move at `point` (the list's client coordinates) handed to
    // the row's rendered text; false when the row has none.
    bool PassPointer(CZQ_NFC_ZQTLCViewItem* row, POINT point, int kind);

    NewsFeedControlSettings m_settings;
    std::unique_ptr<CZQ_ZQTLCBaseListbox> m_list;
    std::string m_captionDescription;
    std::map<std::string, int> m_controls;
    NewsActivatedLink m_activated;
    int m_readCounter = 0;
    CZQ_ZQTLCViewItem* m_selectionCursor = nullptr;
    // The row the pointer was last over, and whether a hyperlink there
    // asked for its cursor during the move being handled.
    CZQ_NFC_ZQTLCViewItem* m_pointerRow = nullptr;
    bool m_overLink = false;
    uint32_t m_listState = NEWS_LIST_HINT;
};

// The date of a row, "%d.%d.%d" (day, month, year) in local time.
std::string NewsRowDate(NewsTime start);
