// The decoration page: decorates the current video or picture object with a
// ready-made overlay from the catalogue. Tab buttons choose one of eight
// tabs, twelve content buttons show a page of its entries (with paging); a
// click inserts the entry's decoration, the reset removes it. While the
// object carries a decoration, the video monitor's tracker places the
// decoration's position member and the timeline shows and drags its range.
// A layout may embed a quick title page for the title over the object.
// Eight kinds of the page show one tab each.
#pragma once

#include "effectpages/DecoObjectRangeData.h"
#include "effectpages/DecorationCatalogue.h"
#include "effectpages/QuickTitlePage.h"
#include "effectpages/SizePos.h"
#include "effectpages/TimeLineCtrl.h"
#include "effectpages/VideoFxBase.h"
#include "gui/composite/WndEnclosingCWnd.h"
#include "gui/controls/UniButton.h"
#include "gui/core/TrackerOwnerListener.h"

#include <array>
#include <memory>
#include <string>

constexpr int DECORATION_PAGE_SIZE = 12;
// The monitor's tracker mode while the page places a decoration.
constexpr int TRACKER_MODE_DECORATION = 2;

class CEasyFx_DecorateSubPage : public CEasyFx_Base_VideoFx,
                                public CTimeLineCtrlListener,
                                public CTrackerOwnerListener {
public:
    CEasyFx_DecorateSubPage();
    ~CEasyFx_DecorateSubPage() override;

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void SetObject(ProjektInfo* project, PlayListEntry* object, int flag) override;
    void OnObjectChanged(ProjektInfo* project, PlayListEntry* object) override;
    void UpdateControls() override;
    void SetActive(bool active) override;
    // The embedded quick title takes the object too.
    void RefreshObject(bool take) override;
    int32_t GetPreferredCursorPos() override;
    // The page edits no effect items.
    void CreateItemMap() override {}
    // The online catalogue may have added decorations: the catalogue is
    // built again.
    void OnContentServiceClosed() override;
    // Undo and redo replace the members; a removed member is edited no more.
    void ObjectRemoved(ProjektInfo* project, PlayListEntry* object) override;
    void ProjectRestoredFromUndo(ProjektInfo* project) override;

    bool ApplyKeyEdit(int) override { return true; }
    void ReloadValues() override { RebindPositionMember(); }
    void Notify(int, int) override {}

    // A command of a tab or content button; false for any other.
    bool OnContentCommand(UINT id, UINT code);
    void OnBack();
    void OnNext();
    void OnReset();

    // ---- the timeline: a drag of the range moved the decoration ----
    bool OnKeyframeSet(int32_t) override { return true; }
    bool OnKeyframesDeleted(int32_t) override { return true; }
    bool OnCursorMoving(int32_t) override { return true; }
    bool OnCursorSet(int32_t) override { return true; }
    void OnDeleteAll() override {}
    void OnMarkerDragEnd() override { RebindPositionMember(); }
    void OnMarkersMoving(int32_t, int32_t) override {}
    void OnZoomChanged(double, double) override {}

    // ---- the monitor's tracker ----
    void QuadrangleChanged(CTrackerOwnerListenerAccu*, const TrackerQuad&, const TrackerQuad&, int) override;
    bool QuadrangleTracking(CTrackerOwnerListenerAccu*, int handle, const TrackerQuad& old, TrackerQuad* now) override;
    void MonitorResized(CTrackerOwnerListenerAccu*, int cx, int cy) override;
    void TrackerOwnerGone() override { m_trackerOwner = nullptr; }
    void ClickBesideQuadrangle(CTrackerOwnerListenerAccu*, POINT point, const RECT& client) override;

    // ---- the layout's own controls ----
    void OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT& rect, bool, CWnd**) override;
    void OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string&, const RECT&, bool,
                               HWND* window, int* id, CZQControlTemplateCacheEntry*) override;

    const DecorationContentItem& GetSelection() const { return m_selection; }
    int GetCurrentTab() const { return m_currentTab; }
    int GetPageOffset() const { return m_pageOffset; }
    PlayListEntry* GetEditedMember() const { return m_editedMember; }
    CTimeLineCtrl* GetTimeLine() const { return m_timeLine.get(); }
    CEasyFx_QuickTitleDialog* GetQuickTitle() const { return m_quickTitle.get(); }
    CWndEnclosingCWnd* GetQuickTitleHolder() const { return m_quickTitleHolder.get(); }
    const DecorationCatalogue* Catalogue() const { return m_catalogue.get(); }
    CSizePos& Geometry() { return m_geometry; }
    CZQ_UniButton& TabButton(int i) { return m_tabButtons[size_t(i)]; }
    CZQ_UniButton& ContentButton(int j) { return m_contentButtons[size_t(j)]; }

protected:
    // A kind: one tab, fixed.
    explicit CEasyFx_DecorateSubPage(int singleTab);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The settings file of the catalogue and the icons.
    static std::string EasyfxIniPath();
    void LoadContentLists();
    void ReadIconSettings();
    const std::vector<DecorationContentItem>* CurrentTab() const;
    bool IsUsable() const;
    bool IsDecorated() const;
    void UpdateContentButton(int j, const DecorationContentItem* entry, bool usable);
    void SetButtonIcon(CZQ_UniButton& button, const DecorationContentItem& entry);
    // False when the user keeps the object as it is.
    bool AcceptObjectLength(const DecorationContentItem& entry) const;
    // A title decoration needs the title track: the quick title's title
    // there goes when the user agrees. The requester's answer: 0 the track
    // is free, 1 the user keeps the title, any other none given.
    int FreeTitleTrack();
    // The control's holder: a child of the page at the layout's rectangle.
    CRefCountPtr<CWndEnclosingCWnd> Enclose(CWnd* hosted, const RECT& rect);
    void CreateTimeLine(const RECT& rect);
    void CreateQuickTitle(const RECT& rect);
    void RemovePresentDecoration();
    void Insert(const DecorationContentItem& entry);
    void BindGeometry(PlayListEntry* member);
    void TakeMonitor();
    void GiveMonitorBack();
    void AttachToMonitor();
    void DetachFromMonitor();
    void UpdateTrackerQuad();
    void RebindPositionMember();
    // The edited member, or null once it has left the arrangement.
    PlayListEntry* LiveEditedMember();

    std::array<CZQ_UniButton, DECORATION_TAB_COUNT> m_tabButtons;
    std::array<CZQ_UniButton, DECORATION_PAGE_SIZE> m_contentButtons;
    CZQ_UniButton m_resetButton;
    CZQ_UniButton m_backButton;
    CZQ_UniButton m_nextButton;
    CRefCountPtr<CTimeLineCtrl> m_timeLine;
    CRefCountPtr<CWndEnclosingCWnd> m_timeLineHolder;
    CRefCountPtr<CEasyFx_QuickTitleDialog> m_quickTitle;
    CRefCountPtr<CWndEnclosingCWnd> m_quickTitleHolder;
    int m_currentTab = 0;
    int m_pageOffset = 0;
    DecorationContentItem m_selection;
    std::unique_ptr<DecorationCatalogue> m_catalogue;
    std::vector<std::string> m_tabCaptions;
    bool m_singleKind = false;
    std::string m_standardIconFile;
    RECT m_iconOffset{};
    RECT m_iconSize{};
    CRefCountPtr<CTimeLineDecoObjectRangeData> m_rangeData;
    CTrackerOwnerListenerAccu* m_trackerOwner = nullptr;
    PlayListEntry* m_editedMember = nullptr;
    int64_t m_editedMemberId = 0;
    int m_savedTrackerMode = -1;
    CSizePos m_geometry;
};

// The kinds: the page with one tab.
template <int Tab>
class CEasyFx_DecorateSubPage_Kind : public CEasyFx_DecorateSubPage {
public:
    CEasyFx_DecorateSubPage_Kind() : CEasyFx_DecorateSubPage(Tab) {}
};
using CEasyFx_DecorateSubPage_Fun = CEasyFx_DecorateSubPage_Kind<0>;
using CEasyFx_DecorateSubPage_Deko = CEasyFx_DecorateSubPage_Kind<1>;
using CEasyFx_DecorateSubPage_Comic = CEasyFx_DecorateSubPage_Kind<2>;
using CEasyFx_DecorateSubPage_Pointer = CEasyFx_DecorateSubPage_Kind<3>;
using CEasyFx_DecorateSubPage_Text = CEasyFx_DecorateSubPage_Kind<4>;
using CEasyFx_DecorateSubPage_Border = CEasyFx_DecorateSubPage_Kind<5>;
using CEasyFx_DecorateSubPage_Full = CEasyFx_DecorateSubPage_Kind<6>;
using CEasyFx_DecorateSubPage_Mix = CEasyFx_DecorateSubPage_Kind<7>;
