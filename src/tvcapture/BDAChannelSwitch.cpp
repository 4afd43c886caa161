// Zapping on the digital tuner: the switch to another channel of the
// channel list, quick (the graph stays, the tuner retunes or the
// demultiplexer only remaps its PIDs, the writer restarts) or by a rebuild
// of the graph when the kind of channel changes; the audio tracks of the
// active channel and the writer queries the recorder asks while it records.
#include "tvcapture/BDACaptureCtrl.h"

#include "core/Logger.h"
#include "export/MpegMuxExport.h"
#include "gui/controls/ComboBox.h"
#include "listeners/TvRecorderServices.h"
#include "platform/mfc/StandardControls.h"
#include "platform/win32/Time.h"
#include "shell/SaveSampleBase.h"

#include <cstdio>

namespace {

bool RecorderFlagSet(int32_t flag) { return (SaveSampleBase.VidRecFlags & flag) != 0; }

DWORD MillisecondsSince(DWORD t0) { return GetTickCount() - t0; }

const DVB_SERVICE* StreamWithPid(const DVB_PROGRAM* program, int32_t pid)
{
    for (const DVB_SERVICE& stream : program->streams)
        if (stream.pid == pid)
            return &stream;
    return nullptr;
}

const DVB_SERVICE* FirstAc3Stream(const DVB_PROGRAM* program)
{
    for (const DVB_SERVICE& stream : program->streams)
        if (IsAc3Stream(stream))
            return &stream;
    return nullptr;
}

} // namespace

void CBDACaptureCtrl::SwitchChannel(int listIndex, bool byStoreCurrent)
{
    if (byStoreCurrent) {
        if (!Store()) {
            lastTransponder = lastProgram = -1;
            return;
        }
        if (const CHANNEL_LIST_ENTRY* current = Store()->GetCurrentChannel())
            for (size_t i = 0; i < channelList.size(); ++i)
                if (DvbChannelCode(channelList[i].transponderIndex, channelList[i].programIndex) == current->number)
                    listIndex = int(i);
    }
    if (listIndex == -1) {
        lastTransponder = lastProgram = -1;
        return;
    }
    if (listIndex < 0 || size_t(listIndex) >= channelList.size())
        return;
    const bool tv = IsTVChannel(listIndex);
    const DVB_SIMPLE_LIST entry = channelList[size_t(listIndex)];
    if (!byStoreCurrent && entry.transponderIndex == lastTransponder && entry.programIndex == lastProgram)
        return;
    const DVB_PROGRAM* program = GetChannelListProgram(listIndex);
    if (!program)
        return;
    currentTuning = transponders[size_t(entry.transponderIndex)]->tuning;
    currentTuning[TUNE_AUDIO_PID] = program->audioPid;
    currentTuning[TUNE_VIDEO_PID] = program->videoPid;
    const DWORD t0 = GetTickCount();
    const bool sameTransponder = !byStoreCurrent && lastTransponder == entry.transponderIndex;
    if (IsScrambledChannel(listIndex) || (CountVideoStreams(program) == 0 && CountAudioStreams(program) == 0))
        return;
    lastTransponder = entry.transponderIndex;
    lastProgram = entry.programIndex;

    const int wanted = tv ? BDA_GRAPH_TV : BDA_GRAPH_RADIO;
    // Every track's sound needs a graph built for it: that flag rebuilds on each switch.
    if (!RecorderFlagSet(VIDREC_AUDIO_CHANNEL_INFO) && graphMode == wanted)
        QuickSwitch(tv, sameTransponder, t0);
    else if (m_graphBuilt)
        RebuildPreviewGraph(wanted, m_previewFlags);
}

void CBDACaptureCtrl::QuickSwitch(bool tv, bool sameTransponder, DWORD t0)
{
    // The programme-guide worker reads no sections while the tuning changes.
    EndEventThread();
    TvRecorderServices& recorder = GetTvRecorderServices();
    recorder.CloseRecorderDigitalLive(RecorderFlagSet(VIDREC_AUDIO_CHANNEL_INFO));
    TracePrintf("StopFiltergraph needs: %d ms\n", int(MillisecondsSince(t0)));
    if (IZQVideoExport* writer = Writer()) {
        writer->CloseWriter();
        TracePrintf("m_pVideoExporteur->EndWriting() needs: %d ms\n", int(MillisecondsSince(t0)));
    }
    if (sameTransponder)
        UpdatePids();
    else
        Retune();
    TracePrintf("UpdateDeviceSettings needs: %d ms\n", int(MillisecondsSince(t0)));
    if (WriterInUse()) {
        Writer()->PrepareSettings(nullptr, 0, 0, 0, nullptr);
        TracePrintf(tv ? "set tv channel\n" : "set radio channel\n");
        graphMode = tv ? BDA_GRAPH_TV : BDA_GRAPH_RADIO;
        const uint32_t mode = tv ? BDA_LIVE_TV_WRITER_MODE : BDA_LIVE_RADIO_WRITER_MODE;
        if (FAILED(Writer()->InitWriter(nullptr, nullptr, BDA_WRITER_BLOCK, nullptr, mode))) {
            if (m_dsCaptureControl)
                m_dsCaptureControl->SetWriter(nullptr);
            SafeRelease(m_writer);
        } else {
            TracePrintf("m_pVideoExporteur->InitWriter needs: %d ms\n", int(MillisecondsSince(t0)));
            recorder.RestartRecorderLiveBuffering();
            TracePrintf("StartFilterGraph needs: %d ms\n", int(MillisecondsSince(t0)));
        }
    }
    SYSTEMTIME now{};
    GetSystemTime(&now);
    TracePrintf("tuningend  :(%d ms) %u/%u/%u  %u:%u:%u:%u\n", int(MillisecondsSince(t0)), now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

void CBDACaptureCtrl::RebuildPreviewGraph(int mode, uint32_t flags)
{
    TracePrintf(mode == BDA_GRAPH_RADIO ? "reinit for radio channel\n" : "reinit for tv channel\n");
    // The preview stops and tears down the graph it finds, and decides the
    // writer's mode from the channel it now shows.
    if (SUCCEEDED(SetupPreview(flags & ~BDA_PREVIEW_FLAG_RADIO, 0)))
        RunGraph();
    graphMode = mode;
}

HRESULT CBDACaptureCtrl::UpdatePids()
{
    const DVB_PROGRAM* program = CurrentService();
    if (!program)
        return E_FAIL;
    int32_t audioPid = currentTuning[TUNE_AUDIO_PID];
    if (RecorderFlagSet(VIDREC_PREFER_AC3))
        if (const DVB_SERVICE* ac3 = FirstAc3Stream(program))
            audioPid = ac3->pid;
    return SetStreamPids(currentTuning[TUNE_VIDEO_PID], audioPid);
}

void CBDACaptureCtrl::FillAudioCombo(CComboBox* combo)
{
    combo->ResetContent();
    const DVB_PROGRAM* program = CurrentService();
    if (!program)
        return;
    const DVB_SERVICE* preferred = RecorderFlagSet(VIDREC_PREFER_AC3) ? FirstAc3Stream(program) : nullptr;
    for (const DVB_SERVICE& stream : program->streams) {
        if (!IsAudioStream(stream))
            continue;
        char text[32];
        std::snprintf(text, sizeof text, "Audio %d%s", combo->GetCount(), IsAc3Stream(stream) ? " (AC3)" : "");
        const int item = combo->AddString(text);
        // Enabled, so the page's skinned box draws it dark.
        combo->SetItemData(item, ZQCB_DATA_ENABLE | DWORD_PTR(stream.pid));
        if (preferred ? &stream == preferred : stream.pid == program->audioPid)
            combo->SetCurSel(item);
    }
}

void CBDACaptureCtrl::ChangeAudioTrack(CComboBox* combo)
{
    DVB_PROGRAM* program = CurrentService();
    if (!program)
        return;
    const int32_t oldPid = ActiveAudioPid();
    const int32_t newPid = int32_t(combo->GetItemData(combo->GetCurSel()) & ~ZQCB_DATA_ENABLE);
    program->audioPid = uint16_t(newPid);
    currentTuning[TUNE_AUDIO_PID] = newPid;
    const DVB_SERVICE* oldStream = StreamWithPid(program, oldPid);
    const DVB_SERVICE* newStream = StreamWithPid(program, newPid);
    const int32_t oldType = oldStream ? oldStream->streamType : 0;
    const int32_t newType = newStream ? newStream->streamType : 0;
    const bool ac3Chosen = newStream && IsAc3Stream(*newStream);
    // Between MPEG audio and AC-3 the writer starts again for the new kind of sound.
    if ((oldType != 0 && newType != 0 && oldType != newType) ||
        (ac3Chosen && RecorderFlagSet(VIDREC_AUDIO_CHANNEL_INFO))) {
        SwitchChannel(0, true);
        return;
    }
    SetStreamPids(currentTuning[TUNE_VIDEO_PID], newPid);
}

bool CBDACaptureCtrl::HasCurrentChannelAC3StreamSelected()
{
    const DVB_PROGRAM* program = CurrentService();
    if (!program)
        return false;
    const DVB_SERVICE* stream = StreamWithPid(program, ActiveAudioPid());
    const bool ac3 = stream && IsAc3Stream(*stream);
    TracePrintf(ac3 ? "HasCurrentChannelAC3StreamSelected = true\n" : "HasCurrentChannelAC3StreamSelected = false\n");
    return ac3;
}

bool CBDACaptureCtrl::HasWrittenEnough()
{
    auto* multiplexer = dynamic_cast<CMPEGMuxExport*>(Writer());
    uint64_t written = 0;
    if (!multiplexer || FAILED(multiplexer->GetWrittenBytes(&written)))
        return false;
    TracePrintf("nWrittenBytes = %X:%X\n", unsigned(written & 0xFFFFFFFFu), unsigned(written >> 32));
    return multiplexer->WritesToFile() && written > kBdaEnoughWrittenBytes;
}
