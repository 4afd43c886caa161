// The recorder's small channel list, opened above the transport bar's
// channel button: the channels of the current device (its favourites when
// it has them); a choice tunes to the channel and closes the list, and
// "Elenco canali..." opens the full channel list.
#pragma once

#include "gui/controls/ListBox.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "shell/RemoteControlDialog.h"

#include "platform/win32/Geometry.h"

class CRecorder;
struct CHANNEL_LIST_ENTRY;

// The list is at least this high, and each channel takes a row of 31 pixels.
constexpr int kSmallChannelListMinHeight = 300;
constexpr int kSmallChannelListRowHeight = 31;

// The height of the list for the entries and the button: a row per entry
// and the button, no higher than the anchor's bottom, never under the minimum.
int SmallChannelListHeight(int entries, int buttonHeight, int anchorBottom);

// Opens the list modally above the transport bar's channel button (its
// screen rectangle); the modal result.
INT_PTR ShowRecorderChannelList(CRecorder* recorder, const RECT& channelButton);

class CVideoRecorderChannelList : public CRemoteControlDialog<CZQPako_BeautyDialog> {
public:
    explicit CVideoRecorderChannelList(CWnd* parent);

    // Screen rectangle the list stands on (its bottom at the rectangle's
    // bottom); empty: where the template puts it.
    RECT m_anchor{};
    CZQ_ListBox m_list;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    int PreRemoteCommand(int command, int state) override;
    void SetInitialRemoteFocus() override;

protected:
    virtual bool LoadSkin();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSelectionChange();
    void OnFullList();
    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    void SelectListed();
    void BackToLive();

    CRecorder* m_pRecorder = nullptr;
    bool m_closing = false;
};
