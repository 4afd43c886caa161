// The two small windows of the DV recording dialog: the record list beside
// it, which lists the jobs (scheduled ones "(pianificato)" with their
// start and end time codes, recorded ones "(pronto)(pronto)") and removes
// a job with its files on the Delete key or its button; and the dialog in
// which the start and end of a scheduled recording are typed as absolute
// track numbers or time codes, the end as a point or as a length.
#pragma once

#include "capture/RecordItem.h"

#include "gui/dialogs/PakoBeautyDialog.h"
#include "platform/mfc/Collections.h"

#include <cstdint>
#include <string>

class IZQUserInterfaceCallback;

constexpr UINT IDD_DV_RECORD_LIST = 1027, IDD_DV_RECORD_TIME = 8548;
constexpr int IDC_DVL_LIST = 1252, IDC_DVL_DELETE = 1253, IDC_DVL_CLOSE = 4283;

// A row's text: the file title and the job's state, then its start and end.
std::string DvRecordRowText(const RecordItem& job, const std::string& fileName, double frameRate);
// The first of those: the file title and the job's state.
std::string DvRecordRowTitle(const RecordItem& job, const std::string& fileName);
// "Start Time: h : m : s : f" of a tape position.
std::string DvRecordTimeLine(const char* label, uint32_t atn, double frameRate);
// Size of a row's picture of its recording, and of a row.
constexpr int kDvThumbnailWidth = 48, kDvThumbnailHeight = 36, kDvRowHeight = 57;
// A 48x36 picture of the file's frame at 120 (the reader's time), the
// frame centred at its aspect ratio; null without a picture of the file.
HBITMAP MakeDvThumbnail(const std::string& fileName);

class CDVRecordList : public CZQPako_BeautyDialog {
public:
    // owner: the recording dialog, whose callback removes a job with its files.
    CDVRecordList(CWnd* owner, IZQUserInterfaceCallback* callback);
    ~CDVRecordList() override;

    BOOL Create();
    BOOL OnInitDialog() override;
    // Mode 2 gives the job's row the file's picture; mode 1 adds a row
    // without one; other modes add a row with its picture, none without a
    // picture. The row, or -1.
    int AddRecording(const char* fileName, RecordItem* job, int mode);
    void RedrawRows();
    // The selected row's job and files go.
    void DeleteSelected();
    // Beside the owner's right edge, the owner moved left when the screen ends first.
    void PlaceBeside(CWnd& owner);
    int RowCount() const { return int(m_rows.GetCount()); }
    // The row's picture; null while it has none.
    HBITMAP RowThumbnail(int row);

protected:
    DECLARE_MESSAGE_MAP()

private:
    struct Row {
        RecordItem* job; // one reference
        std::string fileName;
        HBITMAP thumbnail = nullptr;
    };
    static void FreeRow(Row* row);
    void Refill();
    void DrawRow(const DRAWITEMSTRUCT& item);
    double FrameRate() const;

    CWnd* m_owner;
    IZQUserInterfaceCallback* m_callback;
    CList<Row*> m_rows;
};

class CDVRecordTime : public CZQPako_BeautyDialog {
public:
    explicit CDVRecordTime(CWnd* parent);

    void SetStart(int32_t atn) { m_start = atn; }
    void SetEnd(int32_t atn) { m_end = atn; }
    void SetFrameRate(double rate) { m_frameRate = rate; }
    int32_t GetStart() const { return m_start; }
    int32_t GetEnd() const { return m_end; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnStartChanged();
    void OnEndChanged();
    void OnEndKindChanged();
    void OnRadioChanged();

protected:
    DECLARE_MESSAGE_MAP()

private:
    void EndAsPosition();
    void EndAsLength();
    int Field(int id);
    // Writes the value only when the field shows another.
    void ShowField(int id, int64_t value);
    int ClampedTimecode(const int (&ids)[4], int (&values)[4]);

    int32_t m_start = 0, m_end = 0;
    double m_frameRate = 25.0;
    bool m_endShowsLength = false;
    bool m_updating = false;
};
