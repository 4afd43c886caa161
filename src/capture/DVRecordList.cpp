#include "capture/DVRecordList.h"

#include "capture/CaptureDlgControls.h"
#include "capture/DVRecordFields.h"
#include "capture/DVRecord.h"
#include "capture/DVRecordJobs.h"

#include "core/ResourceString.h"
#include "export/ExportOptions.h"
#include "core/UiSink.h"
#include "import/ProgressCallback.h"
#include "model/Projekt.h"
#include "pictures/PaintVideo.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/ListBox.h"
#include "projectfiles/LoadedProjects.h"
#include "projectfiles/ProjectLoader.h"
#include "tvcapture/DShowHelpers.h"
#include "video/ReaderFrames.h"

#include <cstdio>
#include <filesystem>

namespace {

constexpr UINT kTextRecorded = 150, kTextScheduled = 149;
constexpr UINT_PTR kDvlKeyDelete = 0x2E;
// The reader's time of a row's picture.
constexpr LONGLONG kDvThumbnailTime = 120;
// Where a row draws its title, its two time lines and its picture.
constexpr POINT kDvRowTitleAt{3, 3}, kDvRowStartAt{58, 21}, kDvRowStopAt{58, 36}, kDvRowPictureAt{3, 18};

// The drawn size of a frame of that aspect ratio: the picture's width or height, the other one at least as large.
SIZE ThumbnailDrawnSize(double aspect)
{
    if (aspect <= 0)
        return {kDvThumbnailWidth, kDvThumbnailHeight};
    if (aspect >= 1)
        return {kDvThumbnailWidth, std::max(LONG(kDvThumbnailWidth / aspect), LONG(kDvThumbnailHeight))};
    return {std::max(LONG(kDvThumbnailHeight / aspect), LONG(kDvThumbnailWidth)), kDvThumbnailHeight};
}

} // namespace

std::string DvRecordTimeLine(const char* label, uint32_t atn, double frameRate)
{
    int h = 0, m = 0, s = 0, f = 0;
    TicksToTimecode(atn, frameRate, &h, &m, &s, &f);
    char text[96];
    std::snprintf(text, sizeof text, "%s: %d : %d : %d : %d", label, h, m, s, f);
    return text;
}

std::string DvRecordRowTitle(const RecordItem& job, const std::string& fileName)
{
    return std::filesystem::path(fileName).filename().string() +
           LoadStringChecked(CDVRecordJobList::IsJobRecorded(&job) ? kTextRecorded : kTextScheduled);
}

std::string DvRecordRowText(const RecordItem& job, const std::string& fileName, double frameRate)
{
    return DvRecordRowTitle(job, fileName) + "   " + DvRecordTimeLine("Start Time", job.start, frameRate) + "   " +
           DvRecordTimeLine("Stop Time", job.end, frameRate);
}

HBITMAP MakeDvThumbnail(const std::string& fileName)
{
    // A project of the program stays; one loaded here goes again.
    ProjektInfo* project = FindProjektByPath(fileName.c_str());
    const bool loadedHere = !project;
    if (loadedHere)
        project = LoadProject(fileName.c_str(), 5, nullptr, 0, 0, 0, 120.0f, nullptr);
    if (!project)
        return nullptr;
    LONGLONG time = kDvThumbnailTime;
    IZQVideoFrame* frame = nullptr;
    HBITMAP thumbnail = nullptr;
    if (SUCCEEDED(ProjektReader_GetFrameRGB24(project, &time, &frame, 0, "DVRecord", __LINE__)) && frame) {
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        thumbnail = CreateCompatibleBitmap(screen, kDvThumbnailWidth, kDvThumbnailHeight);
        HGDIOBJ old = SelectObject(memory, thumbnail);
        const SIZE drawn = ThumbnailDrawnSize(frame->GetAspectRatio());
        const LONG left = (kDvThumbnailWidth - drawn.cx) / 2, top = (kDvThumbnailHeight - drawn.cy) / 2;
        const RECT place{left, top, left + drawn.cx, top + drawn.cy};
        if (!DrawFrameToDC(memory, place, frame)) {
            SelectObject(memory, old);
            DeleteObject(thumbnail);
            thumbnail = nullptr;
        } else {
            SelectObject(memory, old);
        }
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        frame->Release();
    }
    if (loadedHere)
        DeleteProjekt(project);
    return thumbnail;
}

// ---- the record list ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDVRecordList, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_DVL_DELETE, DeleteSelected)
    TEV_MSG_ENTRY(WM_COMMAND, BN_CLICKED, IDC_DVL_CLOSE, IDC_DVL_CLOSE, self->ShowWindow(SW_HIDE))
    TEV_MSG_ENTRY(WM_VKEYTOITEM, 0, 0, 0, (*r_ = LOWORD(wParam) == kDvlKeyDelete ? (self->DeleteSelected(), -2) : -1))
    TEV_MSG_ENTRY(WM_MEASUREITEM, 0, 0, 0,
                  (reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kDvRowHeight, *r_ = TRUE))
    TEV_MSG_ENTRY(WM_DRAWITEM, 0, 0, 0, (self->DrawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)), *r_ = TRUE))
END_MESSAGE_MAP()

CDVRecordList::CDVRecordList(CWnd* owner, IZQUserInterfaceCallback* callback)
    : CZQPako_BeautyDialog(IDD_DV_RECORD_LIST, owner), m_owner(owner), m_callback(callback)
{
}

CDVRecordList::~CDVRecordList()
{
    while (!m_rows.IsEmpty())
        FreeRow(m_rows.RemoveHead());
}

void CDVRecordList::FreeRow(Row* row)
{
    row->job->Release();
    if (row->thumbnail)
        DeleteObject(row->thumbnail);
    delete row;
}

HBITMAP CDVRecordList::RowThumbnail(int row)
{
    POSITION at = row >= 0 ? m_rows.FindIndex(INT_PTR(row)) : nullptr;
    return at ? m_rows.GetAt(at)->thumbnail : nullptr;
}

double CDVRecordList::FrameRate() const
{
    auto* dialog = dynamic_cast<CDVRecord*>(m_owner);
    return dialog ? dialog->GetFrameRate() : 25.0;
}

void CDVRecordList::DrawRow(const DRAWITEMSTRUCT& item)
{
    POSITION at = item.itemID != UINT(-1) ? m_rows.FindIndex(INT_PTR(item.itemID)) : nullptr;
    const Row* row = at ? m_rows.GetAt(at) : nullptr;
    if (!row || !item.hDC)
        return;
    const HDC dc = item.hDC;
    const RECT& r = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    if (item.itemAction & ODA_DRAWENTIRE) {
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &r, white);
        DeleteObject(white);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        const double rate = FrameRate();
        const std::pair<POINT, std::string> lines[] = {
            {kDvRowTitleAt, DvRecordRowTitle(*row->job, row->fileName)},
            {kDvRowStartAt, DvRecordTimeLine("Start Time", row->job->start, rate)},
            {kDvRowStopAt, DvRecordTimeLine("Stop Time", row->job->end, rate)}};
        for (const auto& [at, text] : lines)
            TextOut(dc, r.left + at.x, r.top + at.y, text.c_str(), int(text.size()));
        if (row->thumbnail) {
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(memory, row->thumbnail);
            BitBlt(dc, r.left + kDvRowPictureAt.x, r.top + kDvRowPictureAt.y, kDvThumbnailWidth, kDvThumbnailHeight,
                   memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
    }
    // A whole row shows its selection; a change of selection turns it.
    if (((item.itemAction & ODA_DRAWENTIRE) && selected) || (item.itemAction & ODA_SELECT))
        InvertRect(dc, &r);
}

BOOL CDVRecordList::Create() { return CZQPako_BeautyDialog::Create(IDD_DV_RECORD_LIST, m_owner); }

BOOL CDVRecordList::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (LoadDialogLayout("CDVRecordList.ini", false))
        SetCaptionTexFont("IDC_STATIC_TITLE_CAPTION", "zqgui4_0_caption", true, true);
    return TRUE;
}

int CDVRecordList::AddRecording(const char* fileName, RecordItem* job, int mode)
{
    if (!job)
        return -1;
    int index = 0;
    for (POSITION p = m_rows.GetHeadPosition(); p; ++index) {
        Row* row = m_rows.GetNext(p);
        if (row->job == job) {
            row->fileName = fileName ? fileName : "";
            if (mode != 1)
                if (HBITMAP thumbnail = MakeDvThumbnail(row->fileName)) {
                    if (row->thumbnail)
                        DeleteObject(row->thumbnail);
                    row->thumbnail = thumbnail;
                }
            Refill();
            return index;
        }
    }
    if (mode == 2)
        return -1;
    HBITMAP thumbnail = nullptr;
    if (mode != 1 && !(thumbnail = MakeDvThumbnail(fileName ? fileName : "")))
        return -1;
    job->AddRef();
    m_rows.AddTail(new Row{job, fileName ? fileName : "", thumbnail});
    Refill();
    return RowCount() - 1;
}

void CDVRecordList::RedrawRows() { Refill(); }

void CDVRecordList::Refill()
{
    CWnd* list = GetSafeHwnd() ? GetDlgItem(IDC_DVL_LIST) : nullptr;
    if (!list)
        return;
    const LRESULT selected = list->SendMessage(LB_GETCURSEL);
    list->SendMessage(LB_RESETCONTENT);
    for (POSITION p = m_rows.GetHeadPosition(); p;) {
        const Row* row = m_rows.GetNext(p);
        const std::string text = DvRecordRowText(*row->job, row->fileName, FrameRate());
        list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    list->SendMessage(LB_SETCURSEL, WPARAM(selected >= 0 && selected < RowCount() ? selected : RowCount() - 1));
}

void CDVRecordList::DeleteSelected()
{
    CWnd* list = GetDlgItem(IDC_DVL_LIST);
    const LRESULT selected = list ? list->SendMessage(LB_GETCURSEL) : LB_ERR;
    POSITION at = selected >= 0 ? m_rows.FindIndex(INT_PTR(selected)) : nullptr;
    if (!at || !m_callback)
        return;
    Row* row = m_rows.GetAt(at);
    // The recording dialog removes the job and deletes its files.
    DvRemoveNotice notice{1, row->job};
    if (FAILED(m_callback->SetMode(DV_MODE_REMOVE_JOB, &notice, sizeof notice)))
        return;
    m_rows.RemoveAt(at);
    FreeRow(row);
    Refill();
}

void CDVRecordList::PlaceBeside(CWnd& owner)
{
    RECT dialog{}, list{};
    owner.GetWindowRect(&dialog);
    GetWindowRect(&list);
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    const int width = dialog.right - dialog.left, listWidth = list.right - list.left;
    if (width + listWidth > screen)
        return;
    if (dialog.left + width + listWidth > screen) {
        const int left = screen - width - listWidth;
        owner.MoveWindow(left, dialog.top, width, dialog.bottom - dialog.top);
        owner.GetWindowRect(&dialog);
    }
    MoveWindow(dialog.right, dialog.top, listWidth, list.bottom - list.top);
}

// ---- the start and end time dialog --------------------------------------------------------

namespace {

constexpr int IDC_DVT_START_ATN_RADIO = 8551, IDC_DVT_START_TC_RADIO = 8557, IDC_DVT_START_ATN = 8528,
              IDC_DVT_END_KIND = 8534, IDC_DVT_END_ATN_RADIO = 8552, IDC_DVT_END_TC_RADIO = 8553,
              IDC_DVT_END_ATN = 8535;
constexpr int kStartFields[4] = {8530, 8538, 8539, 8531};
constexpr int kEndFields[4] = {8536, 8550, 8555, 8537};
constexpr DvTimeField kFieldKinds[4] = {DvTimeField::Hours, DvTimeField::Minutes, DvTimeField::Seconds,
                                        DvTimeField::Frames};

} // namespace

BEGIN_MESSAGE_MAP(CDVRecordTime, CZQPako_BeautyDialog)
    TEV_MSG_ENTRY(WM_COMMAND, EN_CHANGE, 8528, 8531, self->OnStartChanged())
    TEV_MSG_ENTRY(WM_COMMAND, EN_CHANGE, 8538, 8539, self->OnStartChanged())
    TEV_MSG_ENTRY(WM_COMMAND, EN_CHANGE, 8535, 8537, self->OnEndChanged())
    TEV_MSG_ENTRY(WM_COMMAND, EN_CHANGE, 8550, 8550, self->OnEndChanged())
    TEV_MSG_ENTRY(WM_COMMAND, EN_CHANGE, 8555, 8555, self->OnEndChanged())
    ON_CONTROL(CBN_SELCHANGE, IDC_DVT_END_KIND, OnEndKindChanged)
    TEV_MSG_ENTRY(WM_COMMAND, BN_CLICKED, 8551, 8553,
                  (self->OnRadioChanged(), self->OnStartChanged(), self->OnEndChanged()))
    TEV_MSG_ENTRY(WM_COMMAND, BN_CLICKED, 8557, 8557, (self->OnRadioChanged(), self->OnStartChanged()))
END_MESSAGE_MAP()

CDVRecordTime::CDVRecordTime(CWnd* parent) : CZQPako_BeautyDialog(IDD_DV_RECORD_TIME, parent) {}

BOOL CDVRecordTime::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (LoadDialogLayout("CDVRecordTime.ini", false))
        SetCaptionTexFont("IDC_STATIC_TITLE_CAPTION", "zqgui4_0_caption", true, true);
    const std::pair<int, int> limits[] = {{8528, 10}, {8535, 10}, {8530, 1}, {8536, 1}, {8538, 2},
                                          {8550, 2},  {8539, 2},  {8555, 2}, {8531, 2}, {8537, 2}};
    for (const auto& [id, limit] : limits)
        if (CWnd* edit = GetDlgItem(id))
            edit->SendMessage(EM_LIMITTEXT, WPARAM(limit));
    SetDlgItemChecked(this, IDC_DVT_START_ATN_RADIO, true);
    SetDlgItemChecked(this, IDC_DVT_END_ATN_RADIO, true);
    m_updating = true;
    SetDlgItemText(IDC_DVT_START_ATN, std::to_string(m_start).c_str());
    SetDlgItemText(IDC_DVT_END_ATN, std::to_string(m_end).c_str());
    m_updating = false;
    OnStartChanged();
    OnEndChanged();
    // Entry 0 takes the end as a point on the tape, entry 1 as a length after the start.
    if (CWnd* kind = GetDlgItem(IDC_DVT_END_KIND)) {
        for (const char* text : {"Punti di fine del registrazione", "Lunghezza del registrazione"})
            kind->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        kind->SendMessage(CB_SETCURSEL, 0);
    }
    OnEndKindChanged();
    OnRadioChanged();
    return TRUE;
}

int CDVRecordTime::Field(int id)
{
    CString text;
    GetDlgItemText(id, text);
    return LeadingNumber(text.GetString());
}

void CDVRecordTime::ShowField(int id, int64_t value)
{
    CString shown;
    GetDlgItemText(id, shown);
    const std::string text = std::to_string(value);
    if (text != shown.GetString()) {
        const bool updating = m_updating;
        m_updating = true;
        SetDlgItemText(id, text.c_str());
        m_updating = updating;
    }
}

// The four fields clamped as typed; the ATN of their time code.
int CDVRecordTime::ClampedTimecode(const int (&ids)[4], int (&values)[4])
{
    for (int i = 0; i < 4; ++i) {
        CString text;
        GetDlgItemText(ids[i], text);
        values[i] = ClampDvTimeField(kFieldKinds[i], text.GetString(), m_frameRate);
        if (LeadingNumber(text.GetString()) != values[i])
            ShowField(ids[i], values[i]);
    }
    return int(TimecodeToTicks(values[0], values[1], values[2], values[3], m_frameRate));
}

void CDVRecordTime::OnStartChanged()
{
    if (m_updating)
        return;
    if (IsDlgItemChecked(this, IDC_DVT_START_ATN_RADIO)) {
        m_start = Field(IDC_DVT_START_ATN);
        int tc[4] = {};
        TicksToTimecode(uint32_t(std::max(m_start, 0)), m_frameRate, &tc[0], &tc[1], &tc[2], &tc[3]);
        for (int i = 0; i < 4; ++i)
            ShowField(kStartFields[i], tc[i]);
        return;
    }
    int values[4] = {};
    const int ticks = ClampedTimecode(kStartFields, values);
    if (ticks != m_start) {
        m_start = ticks;
        ShowField(IDC_DVT_START_ATN, m_start);
    }
}

void CDVRecordTime::OnEndChanged()
{
    if (m_updating)
        return;
    CWnd* kind = GetDlgItem(IDC_DVT_END_KIND);
    if (kind && kind->SendMessage(CB_GETCURSEL) == 1)
        EndAsLength();
    else
        EndAsPosition();
}

void CDVRecordTime::EndAsPosition()
{
    if (IsDlgItemChecked(this, IDC_DVT_END_ATN_RADIO) || m_endShowsLength) {
        m_end = Field(IDC_DVT_END_ATN);
        int tc[4] = {};
        TicksToTimecode(uint32_t(std::max(m_end, 0)), m_frameRate, &tc[0], &tc[1], &tc[2], &tc[3]);
        for (int i = 0; i < 4; ++i)
            ShowField(kEndFields[i], tc[i]);
    } else {
        int values[4] = {};
        const int ticks = ClampedTimecode(kEndFields, values);
        if (ticks != m_end) {
            m_end = ticks;
            ShowField(IDC_DVT_END_ATN, m_end);
        }
    }
    m_endShowsLength = false;
}

void CDVRecordTime::EndAsLength()
{
    if (m_endShowsLength) {
        // The length is taken as typed: a field out of range makes the end fall before the start.
        const int64_t length = TimecodeToTicks(Field(kEndFields[0]), Field(kEndFields[1]), Field(kEndFields[2]),
                                               Field(kEndFields[3]), m_frameRate);
        const int32_t end = int32_t(m_start + length);
        if (end != m_end) {
            m_end = end;
            ShowField(IDC_DVT_END_ATN, m_end);
        }
    } else {
        m_start = Field(IDC_DVT_START_ATN);
        m_end = Field(IDC_DVT_END_ATN);
        int tc[4] = {};
        if (m_start < m_end)
            TicksToTimecode(uint32_t(m_end - m_start), m_frameRate, &tc[0], &tc[1], &tc[2], &tc[3]);
        for (int i = 0; i < 4; ++i)
            ShowField(kEndFields[i], tc[i]);
    }
    m_endShowsLength = true;
}

void CDVRecordTime::OnEndKindChanged()
{
    CWnd* kind = GetDlgItem(IDC_DVT_END_KIND);
    const bool length = kind && kind->SendMessage(CB_GETCURSEL) == 1;
    EnableDlgItems(this, {IDC_DVT_END_ATN_RADIO, IDC_DVT_END_TC_RADIO}, !length);
    if (length) {
        EnableDlgItems(this, {IDC_DVT_END_ATN}, false);
        EnableDlgItems(this, {kEndFields[0], kEndFields[1], kEndFields[2], kEndFields[3]}, true);
    } else {
        OnRadioChanged();
    }
    OnEndChanged();
}

void CDVRecordTime::OnRadioChanged()
{
    const bool startAtn = IsDlgItemChecked(this, IDC_DVT_START_ATN_RADIO);
    EnableDlgItems(this, {IDC_DVT_START_ATN}, startAtn);
    EnableDlgItems(this, {kStartFields[0], kStartFields[1], kStartFields[2], kStartFields[3]}, !startAtn);
    CWnd* kind = GetDlgItem(IDC_DVT_END_KIND);
    if (kind && kind->SendMessage(CB_GETCURSEL) == 1)
        return;
    const bool endAtn = IsDlgItemChecked(this, IDC_DVT_END_ATN_RADIO);
    EnableDlgItems(this, {IDC_DVT_END_ATN}, endAtn);
    EnableDlgItems(this, {kEndFields[0], kEndFields[1], kEndFields[2], kEndFields[3]}, !endAtn);
}

void CDVRecordTime::OnOK()
{
    if (m_start < m_end) {
        EndDialog(IDOK);
        return;
    }
    ShowMessageId(DV_MSG_END_BEFORE_START, MB_OK);
}
