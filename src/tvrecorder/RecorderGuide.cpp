// The recorder's programme guide: its data, kept while the window lives,
// and the timer list beside the window.
#include "tvrecorder/EPGDlg.h"
#include "tvrecorder/EPGOverView.h"
#include "tvrecorder/ProgrammeGuideData.h"
#include "tvrecorder/Recorder.h"

#include "tvcapture/ChannelListStore.h"

namespace {

// What the guide's data reaches through the recorder.
class RecorderGuideHost final : public IGuideHost {
public:
    explicit RecorderGuideHost(CRecorder* recorder) : m_recorder(recorder) {}
    CChannelListStore* ChannelStore() override { return &m_recorder->ChannelStore(); }
    CEPGInterface* GuideInterface() override { return m_recorder->ProgrammeGuideInterface(); }
    int CurrentSourceKind() override { return m_recorder->IsDVBDevice() ? 0xFFFA : 0xFFFC; }
    bool GuideDialogOpen() override
    {
        CEPGDlg* dialog = GetProgrammeGuideDialog();
        return dialog && dialog->GetSafeHwnd();
    }

private:
    CRecorder* m_recorder;
};

} // namespace

void CRecorder::OpenGuideData()
{
    if (m_pGuide)
        return;
    m_guideHost = std::make_unique<RecorderGuideHost>(this);
    m_pGuide = std::make_unique<CZQEPG>(m_guideHost.get());
    m_pGuide->Initialize();
    if (CEPGDlg* dialog = GetProgrammeGuideDialog())
        dialog->SetGuide(m_pGuide.get());
}

void CRecorder::CloseGuideData()
{
    if (CEPGDlg* dialog = GetProgrammeGuideDialog()) {
        if (dialog->GetSafeHwnd())
            dialog->CloseList();
        if (dialog->Guide() == m_pGuide.get())
            dialog->SetGuide(nullptr);
    }
    m_pGuide.reset();
    m_guideHost.reset();
}

void CRecorder::ShowTimerList()
{
    CEPGDlg* dialog = GetProgrammeGuideDialog();
    if (!dialog)
        return;
    if (!dialog->Guide())
        dialog->SetGuide(m_pGuide.get());
    if (dialog->GetSafeHwnd())
        dialog->SetFocus();
    else
        dialog->ShowGuide();
}

void CRecorder::ShowProgrammeOverview()
{
    // The timer list the user is still working in stays, and the overview does not open.
    if (CEPGDlg* dialog = GetProgrammeGuideDialog(); dialog && dialog->GetSafeHwnd()) {
        if (!dialog->IsWindowVisible())
            dialog->CloseList();
        else if (!dialog->CloseIfIdle())
            return;
    }
    CHANNEL_LIST_ENTRY* before = ChannelStore().CurrentChannel();
    CEPGOverView overview(this);
    overview.m_pEPG = m_pGuide.get();
    m_pEPGOverView = &overview;
    overview.DoModal();
    m_pEPGOverView = nullptr;
    // A guide update took the live graph down and tuned other channels: the
    // stream starts again and waits for its buffer.
    const bool restarted = IsDVBDevice() && IsLiveState(RecorderState()) && overview.RebuiltGraph();
    if (restarted) {
        m_nLiveBufferStart = -1;
        CCaptureEngine::StopPreview();
        StartPreview(0);
    }
    CHANNEL_LIST_ENTRY* chosen = overview.m_nResultChannelKey
                                     ? ChannelStore().FindChannelById(overview.m_nResultChannelKey, 0)
                                     : nullptr;
    if (chosen)
        ChannelStore().SelectChannel(chosen, false);
    else if (before && (restarted || before != ChannelStore().CurrentChannel()))
        ChannelStore().SelectChannel(before, true);
}
