// The news feed control of the top bar: its opener button opens the news
// centre, a drop-down that shows one message of the feed at a time with
// its category, the link that runs it, and buttons to page through the
// messages, clear the ones read and fetch the feed again. The feed is
// fetched on a thread of its own; its listener window hears of the
// control's events through kNewsFeedEventMessage.
#pragma once

#include "mainframe/NewsFeed.h"

#include "gui/composite/DropDownContainer.h"
#include "platform/user/UserTypes.h"

#include <memory>
#include <string>
#include <vector>

class CZQ_BeautyDialog;

// The opener's control id in the top bar.
constexpr UINT ID_MAIN_LED = 7055;
// To the frame: start the separate updater program.
constexpr UINT kStartUpdaterMessage = 0x8CF;
// To the listener: (event, argument); answers 0, or E_FAIL for an item
// event without an item.
constexpr UINT kNewsFeedEventMessage = 0x814;
// To the listener: open the news centre (0x815 tells the frame the online
// services were updated).
constexpr UINT kOpenNewsCentreMessage = 0x816;

// Events of kNewsFeedEventMessage and their arguments.
enum NewsFeedEvent {
    NEWS_EVENT_ITEM_CLICKED = 1, // a const NewsItem*
    NEWS_EVENT_HELP = 3,         // the help context less 0x20000
    NEWS_EVENT_OPEN = 5,
    NEWS_EVENT_UPDATE_DONE = 6, // NewsUpdateFlags
    NEWS_EVENT_TOOL_TEXT = 7,   // a tool-text request (NMTTDISPINFO*)
};
// Flags of an update: the feed was fetched, it was read, the user asked.
constexpr int NEWS_UPDATE_FETCHED = 0x1;
constexpr int NEWS_UPDATE_READ = 0x2;
constexpr int NEWS_UPDATE_BY_USER = 0x4;

// Category labels of the settings.
enum NewsLabel { NEWS_LABEL_ALL, NEWS_LABEL_SALE, NEWS_LABEL_UPDATE, NEWS_LABEL_WORKSHOP, kNewsLabelCount };

struct NewsFeedSettings {
    HWND listener = nullptr;
    std::string labels[kNewsLabelCount];
    // The news centre's layout: a folder with a trailing separator and a file in it.
    std::string folder;
    std::string dialogFile;
    std::string hintText;  // shown while there is no message
    std::string linkLabel; // the button that runs a message
    std::string address;   // of the feed; empty: no news
    std::string productNumber;
    std::string installDate;
};

class CTopBarNewsFeedControl : public CZQ_DropDownContainerListener {
public:
    CTopBarNewsFeedControl();
    ~CTopBarNewsFeedControl() override;
    CTopBarNewsFeedControl(const CTopBarNewsFeedControl&) = delete;
    CTopBarNewsFeedControl& operator=(const CTopBarNewsFeedControl&) = delete;

    // The news centre made on the opener; false without an opener or a layout.
    bool Start(const NewsFeedSettings& settings, CZQ_ListenerAccu* opener);
    bool IsStarted() const { return m_started; }
    // Another opener (the top bar rebuilt its controls).
    void AttachOpener(CZQ_ListenerAccu* opener);
    void DetachOpener();
    CZQ_DropDownContainerOpener* GetOpener() const { return m_container.GetOpener(); }
    void SetOpenerShown(bool shown) { m_openerShown = shown; }
    bool IsOpenerShown() const { return m_openerShown; }
    // 1 opens the news centre, 0 closes it.
    void Open(int open);
    bool IsOpen() const;
    CZQ_BeautyDialog* GetNewsCentre() const { return m_container.GetPopupDialog(); }

    // Another address of the feed, from the next fetch on.
    void SetFeedAddress(const std::string& address) { m_settings.address = address; }
    // Fetches the feed on a thread; the listener hears NEWS_EVENT_UPDATE_DONE.
    // False while a fetch runs or without an address (the user who asked
    // then hears that nothing came).
    bool Synchronise(bool byUser);
    // Takes what the last fetch brought (on the listener's thread).
    void ApplyFetched();
    const CNewsFeed& Feed() const { return m_feed; }

    bool HasMessages() const { return !m_feed.Items().empty(); }
    // The message shown now (its title); empty without messages.
    std::string CurrentText() const;
    const NewsFeedEntry* CurrentEntry() const;
    void ShowNext();
    void ShowPrevious();
    // Removes the messages shown so far.
    void ClearShown();
    // The link of the message shown: the listener runs its item.
    void RunCurrent();

    bool OnCommand(const CZQ_Sender&, int value) override;

private:
    struct FetchState;
    void ShowCurrent();
    void MarkCurrentShown();

    NewsFeedSettings m_settings;
    CZQ_DropDownContainer m_container;
    bool m_started = false;
    bool m_openerShown = false;
    CNewsFeed m_feed;
    size_t m_current = 0;
    std::vector<bool> m_shown;
    std::shared_ptr<FetchState> m_fetch;
};
