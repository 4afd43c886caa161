// The two small windows of the DV recording dialog: the record list beside
// it, which lists the jobs (scheduled ones "(pianificato)" with their
// start and end time codes, recorded ones "(pronto)(pronto)") and removes
// a job with its files on the Delete key or its button; and the dialog in
// which the start and end of a scheduled recording are typed as absolute
// track numbers or time codes, the end as a point or as a length.
#pragma once

#include "capture/RecordItem.h"

#include "gui/composite/TreeItemTree.h"
#include "gui/core/DIB.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "platform/mfc/StandardControls.h"
#include "platform/user/ImageList.h"
#include "platform/mfc/Collections.h"

#include <cstdint>
#include <string>

class IZQUserInterfaceCallback;

constexpr UINT IDD_DV_RECORD_LIST = 1027, IDD_DV_RECORD_TIME = 8548;
constexpr int IDC_DVL_LIST = 1252, IDC_DVL_DELETE = 1253, IDC_DVL_CLOSE = 4283;

// What a row tells of its job after the file title: recorded or scheduled.
std::string DvRecordStateText(const RecordItem& job);
// "Start Time: h : m : s : f" of a tape position.
std::string DvRecordTimeLine(const char* label, uint32_t atn, double frameRate);
// Size of a row's picture of its recording, and of a row.
constexpr int kDvThumbnailWidth = 48, kDvThumbnailHeight = 36, kDvRowHeight = 57;
// A 48x36 picture of the file's frame at 120 (the reader's time), the
// frame centred at its aspect ratio; null without a picture of the file.
HBITMAP MakeDvThumbnail(const std::string& fileName);

class CDVRecord;
class CZQTreeListBase;

// One row of the record list: its picture in the list's images (-1 for
// none), its row and its job (one reference).
struct VideoListEntry {
    int image = -1;
    int row = -1;
    RecordItem* job = nullptr;
};

// The owner-drawn list that keeps the rows: each row's data is its entry's
// node. It is hidden; the tree list beside it shows its rows.
class CJYDVListBox : public CListBox {
public:
    CJYDVListBox();
    ~CJYDVListBox() override;

    // callback: the recording dialog's, which removes a job with its files;
    // dialog: the recording dialog, whose frame rate times the rows.
    void SetOwner(IZQUserInterfaceCallback* callback, CDVRecord* dialog);
    // A row with the file title and the file's picture; -1 without a picture.
    int AddRecordingWithThumbnail(const char* fileName, RecordItem* job);
    // A row with the file title and no picture.
    int AddRecordingRow(const char* fileName, RecordItem* job);
    // The job's row gets the file's picture and the caret; the row, or -1.
    int UpdateThumbnail(const char* fileName, RecordItem* job);
    // Delete removes the caret row's job (asking the recording dialog) and
    // its row; up and down move the caret. Always -2.
    int VKeyToItem(UINT key, int caretRow);

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;

    int EntryCount() const { return int(m_entries.GetCount()); }
    // The row's entry; null for none.
    const VideoListEntry* EntryOfRow(int row);

private:
    int AddRow(const char* fileName, RecordItem* job, int image);
    int AddThumbnail(const char* fileName);

    HIMAGELIST m_thumbnails = nullptr;
    IZQUserInterfaceCallback* m_callback = nullptr;
    CDVRecord* m_dialog = nullptr;
    CList<VideoListEntry*> m_entries;
};

class CDVRecordList : public CZQPako_BeautyDialog, public CZQ_BeautyDialogDesignerListener {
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
    // The selected row's job and files go, then its row.
    void DeleteSelected();
    // Beside the owner's right edge, the owner moved left when the screen ends first.
    void PlaceBeside(CWnd& owner);
    CJYDVListBox& ListBox() { return m_listBox; }
    CZQTreeListBase* TreeList() const { return m_treeList; }

    void OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName, const RECT&, bool,
                               HWND* window, int* id, CZQControlTemplateCacheEntry* file) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void CreateTreeList(CZQControlTemplateCacheEntry* file, const std::string& templateName);
    void AddTreeRow(int row, const char* fileName);
    LRESULT OnTreeListEvent(WPARAM code, LPARAM record);
    // The list-box row of the tree item's data; -1 for none.
    int RowOfTreeItem(HTLITEM item);
    void DestroyTreeList();

    CWnd* m_owner;
    IZQUserInterfaceCallback* m_callback;
    CJYDVListBox m_listBox;
    CZQ_DIB m_rowsPicture, m_selectedRowsPicture;
    CZQTreeListBase* m_treeList = nullptr;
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
