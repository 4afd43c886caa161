#include "tvrecorder/RecorderWindows.h"

#include "tvrecorder/Recorder.h"

#include "core/MainFrameServices.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/View.h"

#include <iterator>

namespace {

constexpr short kInfoFieldLeft = 110, kInfoRowHeight = 12;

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

void RegisterWorkerTemplate()
{
    if (FindDialogTemplate(IDD_RECORDER_WORKER))
        return;
    DialogTemplate t;
    t.style = WS_POPUP | WS_BORDER;
    t.cx = 200, t.cy = 40;
    t.items.push_back(StaticItem("Connessione all'hardware in corso!", 1000, 10, 14, 180, SS_CENTER));
    RegisterDialogTemplate(IDD_RECORDER_WORKER, t);
}

void RegisterInfoTemplate()
{
    if (FindDialogTemplate(IDD_RECORDER_INFO))
        return;
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.title = "VCR Status";
    t.cx = 260, t.cy = 20 + kInfoRowHeight * int(IDC_INFO_LAST_VALUE - IDC_INFO_FIRST_VALUE + 2);
    const auto text = [&t](const char* caption, short x, short y, short cx, UINT id) {
        t.items.push_back(StaticItem(caption, id, x, y, cx));
    };
    text("Playback / TS", kInfoFieldLeft, 4, 70, 0xFFFF);
    text("Record / Preview", kInfoFieldLeft + 72, 4, 70, 0xFFFF);
    static constexpr const char* kRows[] = {
        "Color:",           "Pitch:",          "Renderer:",      "Audio SampleRate:",
        "Frames inserted:", "Frames dropped:", "VideoOptiMode:", "DVB RingBuffer Engine"};
    short y = 18;
    for (const char* row : kRows) {
        text(row, 6, y, 100, 0xFFFF);
        y += kInfoRowHeight;
    }
    static constexpr const char* kValueTexts[] = {"StrBfPos", "StrBfPeak",   "StrBfFill",
                                                  "StrBfReq", "FutureCount", "FutureTime"};
    y = 18;
    for (UINT id = IDC_INFO_FIRST_VALUE, k = 0; id <= IDC_INFO_LAST_VALUE; ++id) {
        if (id == 4968 || id == 4979)
            continue;
        const bool secondColumn = (id - IDC_INFO_FIRST_VALUE) % 2 == 1;
        const char* initial = id >= 4975 && k < std::size(kValueTexts) ? kValueTexts[k++] : "";
        text(initial, short(secondColumn ? kInfoFieldLeft + 72 : kInfoFieldLeft), y, 70, id);
        if (secondColumn)
            y += kInfoRowHeight;
    }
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
    UpdateWindow();
}

CVideoRecorderWorkerWindow::~CVideoRecorderWorkerWindow()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CVideoRecorderWorkerWindow::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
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
    if (m_pRecorder)
        m_pRecorder->ForgetInfoWindow(this);
}

BOOL CVideoRecorderINFO::PreTranslateMessage(MSG* message)
{
    if (message->message != WM_KEYDOWN || message->wParam == VK_F4 || message->wParam == VK_ESCAPE)
        return CZQ_DebugDialog::PreTranslateMessage(message);
    if (message->wParam == VK_SPACE) {
        CFrameWnd* frame = GetMainFrameServices().GetMainFrame();
        if (CView* view = frame ? frame->GetActiveView() : nullptr)
            ::PostMessage(view->GetSafeHwnd(), message->message, message->wParam, message->lParam);
        return TRUE;
    }
    if (HWND parent = ::GetParent(m_hWnd))
        ::PostMessage(parent, message->message, message->wParam, message->lParam);
    return TRUE;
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
    info->ShowWindow(SW_SHOW);
    if (CRecorder* recorder = GetRecorderWindow()) {
        info->LinkRecorder(recorder);
        recorder->SetInfoWindow(info);
    }
    return info;
}
