// The news feed control's window side: the drop-down container below the
// host's opener button with the news centre dialog in its popup, filled
// from the collection; the popup's button commands become view events for
// the control, and the opener's text and animation follow the news.
#pragma once

#include "gui/composite/DropDownContainer.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "gui/newsfeed/NewsFeedCenterDlg.h"
#include "gui/newsfeed/NewsFeedItems.h"
#include "gui/newsfeed/NewsFeedListeners.h"

#include <memory>
#include <string>
#include <vector>

class INewsFeedView;

// What the view tells the control.
enum NewsViewEventType : int32_t {
    NEWS_VIEW_LINK = 1,
    NEWS_VIEW_HELP = 2,
    NEWS_VIEW_UPDATE = 4,
    NEWS_VIEW_DELETE = 8,
};

struct NewsViewEvent {
    int32_t type = 0;
    std::vector<INewsFeedItem*> items;
    int32_t result = 0; // the control: 1 a deletion was accepted, 0 refused
    std::string link;
};

class CZQ_NewsFeedViewListener {
public:
    virtual ~CZQ_NewsFeedViewListener() = default;
    virtual void OnViewEvent(INewsFeedView* sender, NewsViewEvent* event) = 0;
    virtual bool OnTooltipText(INewsFeedView* sender, UINT controlId, void* record, LRESULT* extra) = 0;
    // True when the listener shows the opener's text itself.
    virtual bool OnOpenerText(CZQ_DropDownContainerOpener* sender, int32_t category, const std::string& text) = 0;
};

// Listener masks.
constexpr uint32_t NEWS_VIEW_HEARS_EVENTS = 0x1, NEWS_VIEW_HEARS_TOOLTIPS = 0x2, NEWS_VIEW_HEARS_OPENER = 0x4;

using CZQ_NewsFeedViewListenerAccu = CZQ_MaskedListenerAccu<CZQ_NewsFeedViewListener>;

class INewsFeedView : public CZQ_NewsFeedViewListenerAccu {
public:
    virtual void NotifyViewEvent(INewsFeedView* sender, NewsViewEvent* event) = 0;
    virtual bool NotifyTooltipText(INewsFeedView* sender, UINT controlId, void* record, LRESULT* extra) = 0;
    virtual bool NotifyOpenerText(CZQ_DropDownContainerOpener* sender, int32_t category, const std::string& text) = 0;
    virtual bool Create(const NewsFeedControlSettings& settings, CWnd* parent) = 0;
    virtual void ReleaseOpener() = 0;
    virtual bool AttachOpener(CZQ_ListenerAccu* opener) = 0;
    virtual void DetachOpener() = 0;
    virtual CZQ_DropDownContainerOpener* GetOpener() const = 0;
    virtual bool SetDescriptionText(const std::string& text) = 0;
    virtual bool GetCurrentItemTitle(std::string* title) = 0;
    virtual bool Fill(INewsFeedItemsCollection* collection) = 0;
    virtual int32_t RefreshState() = 0;
    virtual void SetHighlight(bool on) = 0;
    virtual void UpdateOpener(bool noUnread) = 0;
    virtual void ShowPopup(bool show) = 0;
    virtual int GetItemCount() = 0;
};

// The opener's pictures while it shows a category, and how they alternate.
struct NewsOpenerLook {
    int first = 0, second = 0;
    std::string text;
};

class CZQ_NewsFeedCenterDlgView final : public INewsFeedView,
                                        public CZQ_DropDownContainerListener,
                                        public CZQ_BeautyDialogDesignerListener {
public:
    CZQ_NewsFeedCenterDlgView();
    ~CZQ_NewsFeedCenterDlgView() override;

    void NotifyViewEvent(INewsFeedView* sender, NewsViewEvent* event) override;
    bool NotifyTooltipText(INewsFeedView* sender, UINT controlId, void* record, LRESULT* extra) override;
    bool NotifyOpenerText(CZQ_DropDownContainerOpener* sender, int32_t category, const std::string& text) override;
    bool Create(const NewsFeedControlSettings& settings, CWnd* parent) override;
    void ReleaseOpener() override;
    bool AttachOpener(CZQ_ListenerAccu* opener) override;
    void DetachOpener() override;
    CZQ_DropDownContainerOpener* GetOpener() const override;
    bool SetDescriptionText(const std::string& text) override;
    bool GetCurrentItemTitle(std::string* title) override;
    bool Fill(INewsFeedItemsCollection* collection) override;
    int32_t RefreshState() override;
    void SetHighlight(bool on) override { m_highlight = on; }
    void UpdateOpener(bool noUnread) override;
    void ShowPopup(bool show) override;
    int GetItemCount() override { return m_dialog ? m_dialog->GetItemCount() : 0; }

    // The opener's pictures and text for a category (the caption when given).
    NewsOpenerLook OpenerLook(int32_t category, const std::string& caption) const;
    CZQ_NewsFeedCenterDlg* GetDialog() const { return m_dialog; }
    CZQ_DropDownContainer* GetContainer() const { return m_container.get(); }
    bool HasItems() const { return m_hasItems; }

    // The container's events.
    bool OnCommand(const CZQ_Sender& sender, int value) override;
    void OnOpened(const CZQ_Sender& sender, int value) override;
    // The dialog's tool-tip requests.
    bool OnToolTipNeedText(CZQ_Sender* sender, UINT id, void* record, LRESULT* result) override;

private:
    std::unique_ptr<CZQ_DropDownContainer> m_container;
    CZQ_NewsFeedCenterDlg* m_dialog = nullptr; // the popup's
    std::string m_generalText, m_saleText, m_updateText, m_workshopText;
    bool m_hasItems = false;
    bool m_highlight = false;
    uint32_t m_flags = 0;
};
