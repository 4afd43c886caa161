// Still pictures from the capture dialog's live video: "Snapshot!" in the
// video kind, and in the single-frame kind one picture per press or per
// interval tick, each lasting the chosen number of frames or the interval.
// Every picture is a JPEG file in a record item of its own.
#include "capture/CaptureDlg.h"
#include "capture/CaptureDlgControls.h"
#include "capture/CaptureFolderCheck.h"
#include "capture/CapturePaths.h"
#include "capture/StillPictures.h"

#include "core/File.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/TextFormat.h"
#include "core/SettingsServices.h"
#include "core/SpecialFolders.h"
#include "model/DocumentServices.h"
#include "tvcapture/DirectShowController.h"

#include <cstdlib>

namespace {
constexpr UINT kStillFailed = 3521, kStillSetFull = 3656, kStillInvalidInterval = 3650;
// The timer ticks slightly more often than once a second, while the interval is given in whole
// seconds. The spacing of pictures comes from m_IntervalTicks and m_TimeLimit, not from this
// period.
constexpr UINT kStillIntervalMs = 990;
constexpr int kStillFaderPreviewEvent = 3;
constexpr int kStillIntervalLimit = 1000; // the interval lies in 1..999 seconds

// The newest record item, or null.
RecordItem* NewestStillItem(CRecordItemList& items)
{
    // Index 0 is taken as the newest item. CaptureFrame relies on this to find the picture that
    // CaptureStill has just added.
    RecordItem* item = nullptr;
    return items.GetItemAt(0, &item) ? item : nullptr;
}
} // namespace

// Static, so one lock serves every instance of the dialog. It is recursive, so the thread that
// holds it can enter CaptureStill again without deadlocking.
std::recursive_mutex CCaptureDlg::s_StillLock;

// Returns no result: a caller learns whether a picture was taken by comparing the number of record
// items before and after, as CaptureFrame does.
void CCaptureDlg::CaptureStill()
{
    UpdateData(TRUE);
    if (!m_Controller)
        return;
    std::lock_guard lock(s_StillLock);
    EnableControls(true);
    const RecordTargetProblem problem = CheckRecordTarget(m_RecordPath);
    if (problem != RecordTargetProblem::None) {
        EnableControls(false);
        ReportRecordTargetProblem(problem);
        StartPreview(true);
        return;
    }
    m_RecordPath = MakeUniqueCapturePath(m_RecordPath, true, true, false);
    ShowFileTitle();
    char picture[MAX_PATH];
    // The extension is changed in a copy, so m_RecordPath keeps its own and serves as the base for
    // the next unique name.
    StrCopySafe(picture, m_RecordPath.c_str(), sizeof picture);
    SetExtensionJpg(picture, true);

    // A failed picture adds no item and also ends an interval series, because OnIntervalTick does
    // nothing while m_Recording is false.
    if (FAILED(m_Controller->TakeSnapShot(picture))) {
        m_Recording = false;
        EnableControls(false);
        ShowMessage(LoadResString(kStillFailed));
        return;
    }
    if (SingleFrameOptions() & kSingleFrameClickSound)
        PlayClickSound({"Media"});
    // During an interval series the controls keep their recording state between pictures.
    if (!m_Recording)
        EnableControls(false);

    if (GetFileSize64(picture) >= 0) {
        const std::string folder = GetDirectoryString(picture);
        auto* item = new (std::nothrow) RecordItem;
        if (!item)
            return;
        StrCopySafe(item->filePath, picture, sizeof item->filePath);
        // Measured after the picture is written, so the new baseline already accounts for this
        // file.
        m_FreeSpaceBaseline = int64_t(GetDiskFreeBytes(folder.c_str()));
        item->freeSpace = uint64_t(m_FreeSpaceBaseline);
        item->flags = RECORD_ITEM_HAS_FILES;
        item->recordFlags = uint32_t(GetRecordFlags());
        RecordItems().AddItem(item);
        item->AddPhysFile(picture, 0);
        // Drops the reference held since creation. The item lives on through the list, where
        // CaptureFrame picks it up to set its length.
        item->Release();
    }
    // The name just used is taken now, so the title shown next is already that of the following
    // picture.
    m_RecordPath = MakeUniqueCapturePath(m_RecordPath, true, true, false);
    ShowFileTitle();
}

void CCaptureDlg::FillFrameLengthCombo()
{
    if (!m_FrameLengthCombo.GetSafeHwnd())
        return;
    m_FrameLengthCombo.ResetContent();
    for (const FrameLengthEntry& entry : FrameLengthEntries()) {
        // Each row carries its frame count as item data, so CaptureFrame never has to parse the
        // text.
        const int index = m_FrameLengthCombo.AddString(entry.text.c_str());
        m_FrameLengthCombo.SetItemData(index, DWORD_PTR(entry.framesPerPicture));
    }
    // The same index selects the combo row and the table entry, so the rows must stay in the
    // table's order.
    m_FrameLengthCombo.SetCurSel(kDefaultFrameLengthIndex);
    m_FramesPerPicture = FrameLengthEntries()[kDefaultFrameLengthIndex].framesPerPicture;
}

void CCaptureDlg::StopIntervalCapture()
{
    m_Recording = false;
    KillTimer(CAPTURE_TIMER_INTERVAL);
}

// With the time limit on, the button is a toggle: the first press starts the timer and takes a
// picture at once, the next one stops the series. Without it, each press takes one picture.
void CCaptureDlg::OnCaptureFrameButton()
{
    UpdateData(TRUE);
    if (m_TimeLimitOn) {
        CString typed;
        GetDlgItemText(IDC_CAP_TIME_LIMIT_EDIT, typed);
        // Empty or non-numeric text gives 0 and is refused; 1 and 999 pass, 1000 does not.
        m_TimeLimit = std::atoi(typed.GetString());
        if (m_TimeLimit <= 0 || m_TimeLimit >= kStillIntervalLimit) {
            ShowMessage(LoadResString(kStillInvalidInterval));
            SetDlgItemChecked(this, IDC_CAP_TIME_LIMIT, false);
            EnableControls(false);
            OnTimeLimitToggled();
            StartPreview(true);
            return;
        }
    }
    if (m_Recording) {
        StopIntervalCapture();
        EnableControls(false);
        return;
    }
    if (m_TimeLimitOn) {
        // Must be set before CaptureFrame runs, which otherwise would not treat the picture as
        // part of a series and would release the controls.
        m_Recording = true;
        m_IntervalTicks = 0;
        SetTimer(CAPTURE_TIMER_INTERVAL, kStillIntervalMs, nullptr);
        EnableControls(true);
    }
    CaptureFrame();
}

void CCaptureDlg::OnIntervalTick()
{
    CString typed;
    GetDlgItemText(IDC_CAP_TIME_LIMIT_EDIT, typed);
    // Read again on each tick, so an interval edited during the series takes effect without a
    // restart.
    m_TimeLimit = std::atoi(typed.GetString());
    if (!m_Recording)
        return;
    if (!m_TimeLimitOn) {
        // The limit was switched off during the series: a last picture still waiting for its
        // length gets it before the timer stops.
        SetIntervalDuration();
        StopIntervalCapture();
        EnableControls(false);
        return;
    }
    if (IntervalTickTakesPicture(m_IntervalTicks, m_TimeLimit))
        CaptureFrame();
}

void CCaptureDlg::CaptureFrame()
{
    UpdateData(TRUE);
    if (RecordItems().GetCount() > kMaxPicturesPerSet) {
        StopIntervalCapture();
        m_TimeLimitOn = false;
        ShowMessage(LoadResString(kStillSetFull));
        EnableControls(false);
        return;
    }
    // Without a combo or a selection the previous m_FramesPerPicture stays in force.
    const int selected = m_FrameLengthCombo.GetSafeHwnd() ? m_FrameLengthCombo.GetCurSel() : -1;
    if (selected >= 0)
        m_FramesPerPicture = int(m_FrameLengthCombo.GetItemData(selected));
    const INT_PTR before = RecordItems().GetCount();
    CaptureStill();
    if (RecordItems().GetCount() == before + 1) {
        RecordItem* newest = NewestStillItem(RecordItems());
        if (m_FramesPerPicture == kIntervalPicture) {
            // The whole flags word becomes a marker here, replacing the flags CaptureStill stored.
            // SetIntervalDuration compares it for equality, so no other bit may be added.
            newest->recordFlags = kPictureAwaitsLength;
        } else {
            const uint32_t flags = GetSettingsServices().GetWord(SettingWord::FactorsFlags);
            const double frameTime = PictureFrameTime(flags, GetDocumentServices().GetProjectFrameRate());
            newest->end = PictureLengthSamples(GetDocumentServices().GetProjectSampleRate(), frameTime,
                                               m_FramesPerPicture);
        }
    }
    SetIntervalDuration();
    if (m_Recording && m_TimeLimitOn)
        return;
    if (m_Recording)
        StopIntervalCapture();
    if (!m_TimeLimitOn)
        EnableControls(false);
}

// Clearing the marker makes a repeated call harmless: a picture gets its interval length once, and
// pictures with a fixed frame count are left alone.
void CCaptureDlg::SetIntervalDuration()
{
    RecordItem* newest = NewestStillItem(RecordItems());
    if (!newest || newest->recordFlags != kPictureAwaitsLength)
        return;
    newest->end = IntervalLengthSamples(GetDocumentServices().GetProjectSampleRate(), m_TimeLimit);
    newest->recordFlags = 0;
}

void CCaptureDlg::OnFaderChanged(int controlId, long position)
{
    if (controlId != IDC_CAP_QUALITY)
        return;
    // One fader position feeds two values, the stored setting and the working quality. Both are
    // set before the output format is stored.
    SingleFrameQuality() = StoredStillQuality(int(position));
    m_Quality = PictureQuality(int(position));
    StoreOutputFormat();
    SelectCurrentPreset();
}

void CCaptureDlg::OnFaderEvent(int event)
{
    if (event != kStillFaderPreviewEvent)
        return;
    m_PreviewRunning = false;
    StartPreview(true);
}

void CCaptureDlg::OnClickSoundToggled()
{
    if (IsDlgItemChecked(this, IDC_CAP_CLICK_SOUND))
        SingleFrameOptions() |= kSingleFrameClickSound;
    else
        SingleFrameOptions() &= ~kSingleFrameClickSound;
}
