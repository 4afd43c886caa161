/*
 * Builds two dialogs from templates made in memory and connects the second one to the recorder.
 * Each constructor registers its template before the window is created, since creation finds the
 * template by its number. The worker window lives as long as its C++ object. The status window is
 * allocated on the heap and deletes itself after its window is destroyed. It and the recorder hold
 * pointers to each other, so its destructor has to tell the recorder to drop its pointer.
 */
#include "tvrecorder/RecorderWindows.h"

#include "tvrecorder/Recorder.h"

#include "core/MainFrameServices.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/View.h"

#include <iterator>

namespace {

constexpr short kInfoFieldLeft = 110, kInfoRowHeight = 12;
constexpr UINT IDC_RECINFO_AV_OFFSET = 4982;

DialogItemTemplate StaticItem(const char* text, UINT id, short x, short y, short cx, DWORD style = 0)
{
    DialogItemTemplate item;
    item.className = "STATIC";
    item.text = text;
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.x = x, item.y = y, item.cx = cx, item.cy = 10;
    item.id = WORD(id);
    return item;
}

DialogItemTemplate ButtonItem(const char* text, UINT id, short x, short y, short cx)
{
    // Starts from a static item, so the class name and the height must be replaced after the call.
    DialogItemTemplate item = StaticItem(text, id, x, y, cx, WS_TABSTOP | BS_PUSHBUTTON);
    item.className = "BUTTON";
    item.cy = 12;
    return item;
}

void RegisterWorkerTemplate()
{
    // The template is registered once per program run; later windows find it here and reuse it.
    if (FindDialogTemplate(IDD_RECORDER_WORKER))
        return;
    DialogTemplate t;
    t.style = WS_POPUP | WS_BORDER;
    t.cx = 200, t.cy = 40;
    t.items.push_back(StaticItem("Connessione all'hardware in corso!", 1000, 10, 14, 180, SS_CENTER));
    RegisterDialogTemplate(IDD_RECORDER_WORKER, t);
}

// A line of the status window: its caption and its value fields in the
// "Playback / TS" and "Record / Preview" columns (0 where the line has
// none), with their first texts. The capture dialog fills the record
// column while it is open.
struct InfoLine {
    const char* caption;
    UINT playback = 0, record = 0;
    const char* playbackText = "";
    const char* recordText = "";
};

// The order here is the order on screen, and the template's height follows the number of entries.
// An entry with both ids 0, such as "DVB RingBuffer Engine", becomes a caption without fields; "A
// - V" has a playback field only.
constexpr InfoLine kInfoLines[] = {
    {"Color:", 4965, 4964},
    {"Pitch:", 4966, 4963},
    {"Renderer:", 4967, 4969},
    {"Audio SampleRate:", 4970, 4971},
    {"Frames inserted:", 0, 4972},
    {"Frames dropped:", 0, 4973},
    {"VideoOptiMode:", 0, 4975},
    {"DVB RingBuffer Engine"},
    {"Start Offset Buffer", 4974, 4976, "StrBfPos", "StrBfPeak"},
    {"End Data Buffer", 4977, 4978, "StrBfFill", "StrBfReq"},
    {"Video Engine Request", 4980, 4981, "FutureCount", "FutureTime"},
    {"A - V", IDC_RECINFO_AV_OFFSET},
};

void RegisterInfoTemplate()
{
    if (FindDialogTemplate(IDD_RECORDER_INFO))
        return;
    constexpr short kColumnWidth = 70, kRecordLeft = kInfoFieldLeft + kColumnWidth + 2, kFirstLineTop = 18;
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.title = "VCR Status";
    // The template places the client area: its caption stays on the screen.
    t.x = 4, t.y = 16;
    t.cx = kRecordLeft + kColumnWidth + 8;
    // The extra row leaves room for the buttons. With the 12 lines above this gives 18 + 12 * 13 +
    // 10 = 184; the loop ends at y = 162, the buttons start at 166 and end at 178, inside the
    // client area.
    t.cy = kFirstLineTop + kInfoRowHeight * short(std::size(kInfoLines) + 1) + 10;
    t.items.push_back(StaticItem("Playback / TS", 0xFFFF, kInfoFieldLeft, 4, kColumnWidth));
    t.items.push_back(StaticItem("Record / Preview", 0xFFFF, kRecordLeft, 4, kColumnWidth));
    short y = kFirstLineTop;
    for (const InfoLine& line : kInfoLines) {
        t.items.push_back(StaticItem(line.caption, 0xFFFF, 6, y, kInfoFieldLeft - 10));
        // A zero id means no control at all, so a lookup of id 0 can't hit a field by accident.
        if (line.playback)
            t.items.push_back(StaticItem(line.playbackText, line.playback, kInfoFieldLeft, y, kColumnWidth));
        if (line.record)
            t.items.push_back(StaticItem(line.recordText, line.record, kRecordLeft, y, kColumnWidth));
        y += kInfoRowHeight;
    }
    y += 4;
    t.items.push_back(ButtonItem("Go", IDC_RECINFO_GO, 6, y, 30));
    t.items.push_back(ButtonItem(" + ", IDC_RECINFO_PLUS, 40, y, 20));
    t.items.push_back(ButtonItem(" - ", IDC_RECINFO_MINUS, 64, y, 20));
    // Two units lower than the buttons, because the text is less tall than they are.
    t.items.push_back(StaticItem("Korrektur", IDC_RECINFO_CORRECTION, kInfoFieldLeft, y + 2, kColumnWidth));
    RegisterDialogTemplate(IDD_RECORDER_INFO, t);
}

} // namespace

CVideoRecorderWorkerWindow::CVideoRecorderWorkerWindow(CWnd* owner)
{
    RegisterWorkerTemplate();
    if (!Create(IDD_RECORDER_WORKER, owner))
        return;
    if (owner && owner->GetSafeHwnd())
        CenterWindow(owner);
    ShowWindow(SW_SHOW);
    // Paints at once instead of waiting for the message loop, which may not run while the caller
    // is busy connecting.
    UpdateWindow();
}

CVideoRecorderWorkerWindow::~CVideoRecorderWorkerWindow()
{
    // There is no handle when Create failed in the constructor, so there is nothing to destroy
    // then.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CVideoRecorderWorkerWindow::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    // The caption font is set only when the layout was loaded; the dialog opens either way.
    if (LoadDialogLayout("vcr/CVideoRecorderWorkerWindow.ini", true))
        SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", true, true);
    return TRUE;
}

CVideoRecorderINFO::CVideoRecorderINFO()
    : CZQ_DebugDialog(int(IDD_RECORDER_INFO), nullptr, DEBUGDLG_KEEP_PLACEMENT, "vcr/CVideoRecorderINFO.ini")
{
    RegisterInfoTemplate();
}

CVideoRecorderINFO::~CVideoRecorderINFO()
{
    // The link is null when the window was made without a recorder or its creation failed before
    // linking.
    if (m_pRecorder)
        m_pRecorder->ForgetInfoWindow(this);
}

BOOL CVideoRecorderINFO::PreTranslateMessage(MSG* message)
{
    // Only WM_KEYDOWN is redirected. Other messages, with F4 and Escape, take the base class's
    // normal route.
    if (message->message != WM_KEYDOWN || message->wParam == VK_F4 || message->wParam == VK_ESCAPE)
        return CZQ_DebugDialog::PreTranslateMessage(message);
    if (message->wParam == VK_SPACE) {
        CFrameWnd* frame = GetMainFrameServices().GetMainFrame();
        if (CView* view = frame ? frame->GetActiveView() : nullptr)
            ::PostMessage(view->GetSafeHwnd(), message->message, message->wParam, message->lParam);
        // TRUE marks the key as handled even if there was no view to post it to, so this dialog's
        // own controls never receive Space, and a focused button isn't pressed by it.
        return TRUE;
    }
    if (HWND parent = ::GetParent(m_hWnd))
        ::PostMessage(parent, message->message, message->wParam, message->lParam);
    return TRUE;
}

BOOL CVideoRecorderINFO::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Without a linked recorder the three buttons fall through to the base class like other
    // commands.
    if (m_pRecorder && (id == IDC_RECINFO_GO || id == IDC_RECINFO_PLUS || id == IDC_RECINFO_MINUS)) {
        // The high bit of GetKeyState means that the key is down; the low bit is only the toggle
        // state and is masked out.
        m_pRecorder->OnInfoWindowButton(id, (::GetKeyState(VK_SHIFT) & 0x8000) != 0);
        return TRUE;
    }
    return CZQ_DebugDialog::OnCommand(wParam, lParam);
}

CVideoRecorderINFO* ShowRecorderInfoWindow()
{
    if (!GetVideoMonitor())
        return nullptr;
    auto* info = new CVideoRecorderINFO;
    if (!info->CreateModeless(nullptr)) {
        delete info;
        return nullptr;
    }
    // Above the recorder, which keeps the keyboard: the recorder takes the
    // activation again whenever it focuses a control, and an activated
    // window comes to the top of the windows that are not topmost.
    ::SetWindowPos(info->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    info->ShowWindow(SW_SHOWNOACTIVATE);
    // Both directions are set together: the window needs the recorder for its buttons, and the
    // recorder needs the window to fill it. Without a recorder the window is still returned,
    // unlinked.
    if (CRecorder* recorder = GetRecorderWindow()) {
        info->LinkRecorder(recorder);
        recorder->SetInfoWindow(info);
    }
    return info;
}
