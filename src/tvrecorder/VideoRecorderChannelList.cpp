/*
 * Fills a popup with the current device's channels, each row carrying its CHANNEL_LIST_ENTRY
 * pointer as item data, and tunes to the one picked. ShowRecorderChannelList sets the anchor and
 * runs the dialog; OnInitDialog then loads the layout, fills the rows and sizes the window last,
 * because the height depends on the row count. Mouse, Enter key and remote control all end in
 * SelectListed, which leaves playback, tunes and closes.
 */
#include "tvrecorder/VideoRecorderChannelList.h"

#include "ResourceIds.h"
#include "platform/user/Input.h"
#include "platform/user/ListBox.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "tvcapture/ChannelListStore.h"
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/RecorderChildWindows.h"

#include <algorithm>

namespace {

// The messages after which the list closes: its frame going inactive, and
// the one a menu loop sends as it starts.
constexpr UINT kNcActivate = 0x86, kMenuLoopEnter = 0x118;

// Where the list's channels come from: the device's favourites folder when
// it leads, the device itself for an analog device, else none (the
// device's channels are walked).
CHANNEL_LIST_ENTRY* ChannelSource(CHANNEL_LIST_ENTRY* root, bool digital)
{
    if (!root)
        return nullptr;
    // Only the first child's type decides whether the device is organised in favourites folders.
    // If it is but no folder carries the flag, null sends FillList to the iterator walk.
    if (root->firstChild && root->firstChild->type == CHANNEL_ENTRY_FAVOURITES) {
        for (CHANNEL_LIST_ENTRY* child = root->firstChild; child; child = child->next)
            if (child->type == CHANNEL_ENTRY_FAVOURITES && (child->flags & CHANNEL_FLAG_FAVOURITE))
                return child;
        return nullptr;
    }
    return digital ? nullptr : root;
}

} // namespace

int SmallChannelListHeight(int entries, int buttonHeight, int anchorBottom)
{
    // With a 24-pixel button, 12 entries need 31 * 12 + 24 = 396 and an anchor bottom of 350 cuts
    // that to 350; 5 entries need 179 and get 300. The minimum is applied last, so it wins even
    // over a lower anchor bottom.
    int height = kSmallChannelListRowHeight * entries + buttonHeight;
    height = std::min(height, anchorBottom);
    return std::max(height, kSmallChannelListMinHeight);
}

BEGIN_MESSAGE_MAP(CVideoRecorderChannelList, CZQPako_BeautyDialog)
    ON_CONTROL(LBN_SELCHANGE, IDC_VIDREC_CHANNEL_LIST_BOX, OnSelectionChange)
    ON_BN_CLICKED(IDC_VIDREC_CHANNEL_LIST_FULL, OnFullList)
END_MESSAGE_MAP()

CVideoRecorderChannelList::CVideoRecorderChannelList(CWnd* parent)
    : CRemoteControlDialog(IDD_VCR_CHANNEL_LIST_SMALL, parent), m_pRecorder(RecorderOfChild(parent))
{
}

bool CVideoRecorderChannelList::LoadSkin()
{
    RegisterControlName("IDC_VIDREC_CHANNEL_LIST_BOX", IDC_VIDREC_CHANNEL_LIST_BOX, &m_list, nullptr);
    return LoadDialogLayout("vcr\\CVCRChannelListSmall.ini", false) &&
           SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
}

void CVideoRecorderChannelList::FillList()
{
    if (!m_pRecorder)
        return;
    CChannelListStore& store = m_pRecorder->ChannelStore();
    CHANNEL_LIST_ENTRY* current = store.GetCurrentChannel();
    const bool digital = m_pRecorder->IsDVBDevice();
    auto add = [&](CHANNEL_LIST_ENTRY* entry) {
        // The index AddString returns, not a counter, ties the pointer to the row that holds its
        // text.
        const int row = m_list.AddString(entry->name);
        m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(entry));
        if (entry == current)
            m_list.SetCurSel(row);
    };
    if (CHANNEL_LIST_ENTRY* source = ChannelSource(store.GetCurrentDevice(), digital)) {
        for (CHANNEL_LIST_ENTRY* entry = source->firstChild; entry; entry = entry->next)
            add(entry);
        return;
    }
    // The store keeps the iterator's position, so the walk must start with a reset. A digital
    // device passes the favourite flag as its filter, an analog one passes 0.
    store.ResetChannelIterator();
    while (CHANNEL_LIST_ENTRY* entry = store.NextChannelOfDevice(digital ? CHANNEL_FLAG_FAVOURITE : 0))
        add(entry);
}

BOOL CVideoRecorderChannelList::OnInitDialog()
{
    if (!CZQPako_BeautyDialog::OnInitDialog())
        return FALSE;
    LoadSkin();
    // Loading the layout may already have given m_list its window; it is attached here only if
    // not, so FillList can also work when the layout fails.
    if (!m_list.GetSafeHwnd())
        m_list.SubclassDlgItem(IDC_VIDREC_CHANNEL_LIST_BOX, this);
    FillList();
    RECT button{};
    if (CWnd* full = GetDlgItem(IDC_VIDREC_CHANNEL_LIST_FULL))
        full->GetWindowRect(&button);
    RECT window{};
    GetWindowRect(&window);
    // Without an anchor the height has no upper limit here, and the computed size is not applied.
    const int anchorBottom = IsRectEmpty(&m_anchor) ? INT32_MAX : int(m_anchor.bottom);
    const int height = SmallChannelListHeight(m_list.GetCount(), button.bottom - button.top, anchorBottom);
    if (!IsRectEmpty(&m_anchor))
        MoveWindow(m_anchor.left, m_anchor.bottom - height, window.right - window.left, height);
    return TRUE;
}

void CVideoRecorderChannelList::BackToLive()
{
    // States other than playback are left as they are, so choosing a channel does not itself
    // switch them to live.
    if (m_pRecorder && RecorderState() == VRS_PLAYBACK)
        m_pRecorder->SetRecorderState(VRS_LIVE);
}

void CVideoRecorderChannelList::SelectListed()
{
    const int row = m_list.GetCurSel();
    auto* entry = row < 0 ? nullptr : reinterpret_cast<CHANNEL_LIST_ENTRY*>(m_list.GetItemData(row));
    if (!entry || !m_pRecorder)
        return;
    BackToLive();
    m_pRecorder->ChannelStore().SelectChannel(entry, false);
    OnCancel();
}

void CVideoRecorderChannelList::OnSelectionChange() { SelectListed(); }

void CVideoRecorderChannelList::OnFullList()
{
    if (!m_pRecorder)
        return;
    // The message is posted, not sent, so this handler can close the small list before the
    // recorder gets to the full one.
    BackToLive();
    ::PostMessage(m_pRecorder->GetSafeHwnd(), WM_RECORDER_CHANNEL_LIST, 0, 0);
    OnCancel();
}

// Closing twice (a choice, then the deactivation it brings) ends it once.
void CVideoRecorderChannelList::OnCancel()
{
    if (m_closing)
        return;
    m_closing = true;
    CRemoteControlDialog::OnCancel();
}

int CVideoRecorderChannelList::PreRemoteCommand(int command, int state)
{
    // Enter is used up only while the list has the focus; 0 leaves it to others, for example when
    // the button is focused.
    if (command != REMOTE_NAV_ENTER || state != REMOTE_NAV_PRESS || ::GetFocus() != m_list.GetSafeHwnd())
        return 0;
    SelectListed();
    return 1;
}

void CVideoRecorderChannelList::SetInitialRemoteFocus()
{
    // With no row selected the focus goes to the button, as Enter in the list would do nothing.
    if (m_list.GetSafeHwnd() && m_list.GetCurSel() >= 0)
        ::SetFocus(m_list.GetSafeHwnd());
    else if (CWnd* full = GetDlgItem(IDC_VIDREC_CHANNEL_LIST_FULL))
        ::SetFocus(full->GetSafeHwnd());
}

BOOL CVideoRecorderChannelList::PreTranslateMessage(MSG* msg)
{
    if (msg->message == kNcActivate || msg->message == kMenuLoopEnter) {
        OnCancel();
        return TRUE;
    }
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == m_list.GetSafeHwnd()) {
        m_nLastRemoteFocusId = ::GetDlgCtrlID(::GetFocus());
        SelectListed();
        return TRUE;
    }
    return CRemoteControlDialog::PreTranslateMessage(msg);
}

LRESULT CVideoRecorderChannelList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class handles the activation change before the dialog is told to end.
    const LRESULT result = CRemoteControlDialog::WindowProc(message, wParam, lParam);
    if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE)
        OnCancel();
    return result;
}

INT_PTR ShowRecorderChannelList(CRecorder* recorder, const RECT& channelButton)
{
    if (!recorder || !recorder->GetSafeHwnd())
        return IDCANCEL;
    CVideoRecorderChannelList list(recorder);
    list.m_anchor = channelButton;
    // Moves the rectangle up by its own height: a button from 700 to 730 gives an anchor from 670
    // to 700, so the list's bottom meets the button's top. It must be set before DoModal, since
    // OnInitDialog reads it.
    OffsetRect(&list.m_anchor, 0, -(channelButton.bottom - channelButton.top));
    return list.DoModal();
}
