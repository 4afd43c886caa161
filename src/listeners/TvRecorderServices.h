// Services of the TV recorder and programme guide (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"
#include "platform/shell/Shell.h"

#include <cstdint>

class CChannelListStore;
class IChannelListWindow;
class IServiceEventSink;
struct BITMAPINFOHEADER;
struct FrameAnalysis;
struct TSettings;
struct ProgramGuideRecord;

struct TvRecorderServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"TvRecorderServices", 28, "TV recorder and programme guide"};

    // Empty: No TV recorder: the program never runs as the recorder.
    SERVICE(IsRecorderMode, bool(), false);

    // The recorder's status line shows the main frame's status texts.
    // Empty: No TV recorder window: no second status line.
    SERVICE(SetRecorderStatusText, void(const char* text));

    // Empty: No TV recorder: the program is never in its mode.
    SERVICE(LeaveRecorderMode, void());

    // Empty: No TV recorder window: the ring buffer is not renewed.
    SERVICE(GlobalResetDVBBuffer, void());

    // Empty: No TV recorder window: no play-in point moves.
    SERVICE(GlobalMoveDVBBuffer, void(int32_t milliseconds));

    // A digital recording's online commercial analysis runs and takes the
    // pictures of the recorded stream as they are decoded.
    // Empty: No TV recorder: no recording is analysed while it runs.
    SERVICE(IsCommercialAnalysisActive, bool(), false);

    // One decoded picture of the recorded stream, numbered from the
    // recording's first frame; the analysis's result (1 when measured).
    // Empty: No TV recorder: no picture is measured.
    SERVICE(ForwardFrameToRecorder, int(const BITMAPINFOHEADER* format, const BYTE* pixels, int32_t frame), 0);

    // Empty: No commercial detection, so no LIST fran is read or written.
    SERVICE(GetFrameAnalysis, FrameAnalysis*(ProjektInfo* project), nullptr);

    // Empty: No programme guide, so the project has no record.
    SERVICE(GetProjektEpgInfo, ProgramGuideRecord*(ProjektInfo* project), nullptr);

    // The project is being deleted: what the recorder keeps with it goes.
    // Empty: Without the recorder nothing is kept with a project.
    SERVICE(ReleaseProjektRecorderData, void(ProjektInfo* project));

    // The programme guide's dialog of the extended information of a record.
    // Empty: Without the recorder there is no programme-guide dialog.
    SERVICE(ShowEpgInfoDialog, void(HWND parent, ProgramGuideRecord* record));

    // Empty: No time-shift recording, so the checksum is checked.
    SERVICE(IsRecordingTimeShift, bool(), false);

    // The programme guide's window exists.
    // Empty: Without the recorder no programme-guide window exists.
    SERVICE(IsEpgDialogWindowOpen, bool(), false);

    // Empty: No TV recorder: no recorder window exists.
    SERVICE(GetRecorderWindow, HWND(), nullptr);

    // The recorder's "VCR Status" window, which the capture dialog fills
    // with what it records and previews.
    // Empty: No TV recorder: no status window exists.
    SERVICE(GetRecorderStatusWindow, HWND(), nullptr);

    // The channel-list store of the recorder window's capture engine.
    // Empty: No TV recorder window, so no store of its own.
    SERVICE(GetRecorderChannelStore, CChannelListStore*(), nullptr);

    // The programme guide's event list of the recorder, which takes a device's stored events.
    // Empty: No TV recorder: no event list takes them.
    SERVICE(GetRecorderEventList, IServiceEventSink*(), nullptr);

    // The channel-list window over the recorder, made, placed and shown for the store.
    // Empty: Without the recorder no channel-list window opens.
    SERVICE(CreateChannelListWindow, IChannelListWindow*(CChannelListStore* store, HWND parent), nullptr);

    // Empty: No recorder key counter to raise.
    SERVICE(CountKeyPress, void());

    // Empty: No recorder click counter to raise.
    SERVICE(CountLeftClick, void());

    // Empty: No programme-guide dialog object is made.
    SERVICE(CreateProgrammeGuide, void());

    // Empty: No programme-guide dialog object to delete.
    SERVICE(DeleteProgrammeGuide, void());

    // Empty: The program stays in the editor.
    SERVICE(SwitchToRecorderMode, void());

    // The start and end (seconds since 1970) of the first scheduled recording;
    // false when the list does not exist or is empty.
    // Empty: No scheduled recordings, so none is due.
    SERVICE(GetFirstScheduledRecording, bool(int64_t* start, int64_t* end), false);

    // Empty: No tray server to close.
    SERVICE(CloseRecorderTrayServer, void());

    // The main frame closes: the tray server takes over the scheduled recordings.
    // Empty: No tray server to start.
    SERVICE(StartRecorderTrayServer, void());

    // The tray server's and the capture filters' system registration.
    // Empty: The tray server is not registered.
    SERVICE(RegisterRecorderTrayServer, void());

    // Empty: The tray server is not unregistered.
    SERVICE(UnregisterRecorderTrayServer, void());

    // Empty: No commercial search.
    SERVICE(FindAndCutCommercials, void(ProjektInfo* project));

    // A pick in the video monitor while the commercial search samples the
    // black value (client coordinates of the monitor window); true when the
    // value was taken.
    // Empty: No commercial search, so a pick only ends the gesture.
    SERVICE(SampleBlackValue, bool(HWND monitor, int x, int y), false);

    // The commercial analysis of one track between the project's start and
    // end markers with the threshold; mode 0 marks the commercials, 1 cuts
    // at their markers, 2 also deletes the advertising blocks. With reuse the
    // first object's stored analysis is taken when it has one.
    // Empty: No commercial detection: nothing is marked or cut.
    SERVICE(CutCommercialsOnTrack, void(ProjektInfo* project, SampleInfo* track, double threshold, int mode));

    // With the whole movie marked and its objects selected, so that every
    // recording's break marks are shown, centres the view on the commercial
    // marker before (or, with 1, after) its centre; the range and the
    // selection are given back.
    // Empty: No commercial search: the view stays.
    SERVICE(CommercialSearchWholeMovie, void(ProjektInfo* project, int forward));

    // Empty: The commercial ranges stay.
    SERVICE(DeleteCommercialBreaks, void(ProjektInfo* project));

    // Empty: The commercial markers stay.
    SERVICE(DeleteCommercialMarkers, void(ProjektInfo* project));

    // Empty: No recorder bar to update.
    SERVICE(NotifyRecorderBarPlayStart, void(ProjektInfo* project));

    // Empty: No recorder bar to update.
    SERVICE(NotifyRecorderBarPlayStop, void(ProjektInfo* project));

    // Empty: No recorder: no media-centre start, so no project is live.
    SERVICE(IsMediaCenterStartMode, bool(), false);

    // Empty: No recorder window: idle.
    SERVICE(GetRecorderStateByte, uint8_t(), 0);

    // The movie format: the recorder's and the time-code window's consent,
    // the frame rate a video's reader gives (0 without one), the format
    // applied to the preview monitors and the monitor fitted to the current
    // project.
    // Empty: No recorder mode and no time-code window, so nothing vetoes the change.
    SERVICE(MayAdaptMovieFormat, bool(), true);

    // The recorder window's option switch (1 noise removal, 2 16:9); its value.
    // Empty: Without the recorder there is no option to switch.
    SERVICE(SetRecorderOption, void(int option));
    // Empty: Without the recorder no option is set.
    SERVICE(GetRecorderOption, int(), 0);

    // Shows the recorder's controls and status bar and the programme
    // guide's "now" information.
    // Empty: Without the recorder there is no programme guide to show.
    SERVICE(ShowRecorderNowInfo, void());
    // The recorder's capture size for the main frame's menu: the monitor
    // given the capture format's picture; whether the window for it is at
    // least the recorder's smallest size; whether the monitor shows it.
    // Empty: Without the recorder there is no capture size.
    SERVICE(ResizeRecorderToVideo, void());
    // Empty: Without the recorder the size does not fit.
    SERVICE(IsRecorderVideoSizeFitting, bool(), false);
    // Empty: Without the recorder the monitor does not show it.
    SERVICE(IsRecorderAtVideoSize, bool(), false);
    // The control window of the recorder's full-screen view: whether it is shown (-1 outside the full-screen
    // view or without one), and the switch that shows it when hidden and hides it when shown (false when
    // there is none to switch).
    // Empty: Without the recorder there is no full-screen view.
    SERVICE(GetRecorderControlsShown, int(), -1);
    // Empty: Without the recorder there is no control window to switch.
    SERVICE(ToggleRecorderControls, bool(), false);
    // The recorder window's standard placement again.
    // Empty: Without the recorder there is no placement to reset.
    SERVICE(ResetRecorderWindowPlacement, void());
    // Opens the recorder's newest recording of the command (34390 upwards) for playback.
    // Empty: Without the recorder there is no recording to open.
    SERVICE(OpenRecorderLastRecording, void(UINT command));

    // The length of the recording shown in the recorder window, 0 when it
    // reports none.
    // Empty: Without the recorder no recording length is reported.
    SERVICE(GetRecorderRecordingLength, int32_t(), 0);
    // Empty: Without the recorder nothing keeps it busy.
    SERVICE(IsRecorderBusy, bool(), false);
    // Marks the recorder window busy (a channel scan runs) until the time-out
    // or until called with false; the mark is checked every pollMs.
    // Empty: Without the recorder there is nothing to mark.
    SERVICE(SetRecorderBusy, void(bool on, DWORD timeoutMs, UINT pollMs));
    // The recorder window's position display (permille of the recording, -1
    // leaves it) and its time text.
    // Empty: Without the recorder there is no position display to move.
    SERVICE(ShowRecorderPlayPosition, void(int32_t permille, const char* text));

    // The recorder's capture engine records from a DVB device right now (recorder states 5 and 6).
    // Empty: Without the recorder no DVB recording runs.
    SERVICE(IsDvbRecordingRunning, bool(), false);
    // Empty: Without the recorder there is no recording to reset.
    SERVICE(ScheduleRecorderReset, void());

    // Recomputes the commercial markers of every object unless a commercial
    // marker is the current one.
    // Empty: Without the recorder the commercial markers stay as they are.
    SERVICE(RefreshCommercialMarkers, void(ProjektInfo* project, int flags));
    // At the end of a drag of a commercial marker of the arrangement, the
    // recording's own marker follows it and the recording is written.
    // Empty: Without the recorder the recording's markers stay where they are.
    SERVICE(MoveSourceCommercialMarker, void(ProjektInfo* arrangement));

    // Offers a message to the recorder window's bottom bars before the
    // project view handles it; true when a bar used it.
    // Empty: No TV recorder: no bar takes a message.
    SERVICE(ForwardBarKey, bool(UINT message, WPARAM key), false);
    // The channel-list store asks the recorder window: the bottom bar shows
    // the channel's name (refreshing the bar first with refresh), the
    // capture engine reopens the device of a settings record, the window's
    // video state, and what the engine's live device is (its digital
    // network type, 0 when analog; its answer to whether it drives a tuner,
    // 0 for none; whether that device has an analog TV tuner).
    // Empty: Without the recorder there is no bottom bar to show a name in.
    SERVICE(ShowRecorderChannelName, void(const char* name, bool refresh));
    // Empty: Without the recorder no device is reopened.
    SERVICE(ReopenRecorderDevice, void(const TSettings* settings));
    // Empty: Without the recorder there is no video state to set.
    SERVICE(SetRecorderVideoState, void(int state));
    // Empty: Without the recorder no digital device is live.
    SERVICE(GetRecorderNetworkType, int32_t(), 0);
    // Empty: Without the recorder no tuner is driven.
    SERVICE(GetRecorderTunerAnswer, uint32_t(), 0);
    // Empty: Without the recorder no analog tuner is live.
    SERVICE(RecorderHasAnalogTuner, bool(), false);
    // The digital capture controller around a channel switch: the recorder
    // lets go of its live picture (closing the live project with the flag,
    // else only ending the reader's follow) and then waits for the new
    // channel's buffer; true when the wait began.
    // Empty: Without the recorder no live picture reads the writer.
    SERVICE(CloseRecorderDigitalLive, void(bool closeProject));
    // Empty: Without the recorder there is no live buffering to restart.
    SERVICE(RestartRecorderLiveBuffering, bool(), false);
    // The digital capture controller's graph stopped: the live file no
    // longer grows, so its readers need not be made in their basic form.
    // Empty: Without the recorder nothing follows the graph.
    SERVICE(NotifyRecorderGraphStopped, void());
};

inline TvRecorderServices& GetTvRecorderServices() { return ServiceTable<TvRecorderServices>(); }
