// Services of the video output and preview monitors (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "listeners/ListenerEvents.h"
#include "model/records/ModelRecords.h"
#include "platform/com/Com.h"
#include "platform/shell/Shell.h"
#include "platform/win32/Geometry.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IZqVideoMode;
struct VideoOutputDevice;

struct MonitorPicturePreview {
    ProjektInfo* project;
    uint32_t startTick; // milliseconds; 0 while not started
    bool deadlinePassed;
};

// A video output mode as the settings edit it: the mode id and its usage
// (2 playback, 1 capture preview), its deinterlace mode (the first 32 bits
// name it, all zero for none), field order (129 bottom field first, 133 top
// field first) and flags (bit 0: wait for the vertical blank).
struct VideoModeChoice {
    int32_t modeId = -1;
    int32_t usage = 0;
    GUID deinterlaceMode{};
    int32_t fieldOrder = 0;
    int32_t flags = 0;
    bool operator==(const VideoModeChoice&) const = default;
};
struct VideoModeListItem {
    int32_t modeId;
    uint32_t nameId; // string table
};
struct DeinterlaceListItem {
    std::string name;
    GUID mode;
};

struct MonitorServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"MonitorServices", 18, "video output and preview monitors"};

    // Empty: No video monitor to reset.
    SERVICE(ResetVideoMonitor, void());

    // Opens the video monitor window (shown when asked); 0 when there is none.
    // Empty: No video monitor to open.
    SERVICE(OpenVideoMonitorWindow, int(bool show), 0);

    // The open project of a media file, else a new preview project made
    // from it by the import module; it becomes the monitor's project.
    // Empty: No monitor, so no preview project is made.
    SERVICE(OpenPreviewProject, ProjektInfo*(const char* path, const GUID& module), nullptr);

    // Empty: No monitor, so it shows no project.
    SERVICE(SetVideoMonitorProject, bool(ProjektInfo* project), false);

    // Empty: No monitor, so no project to forget.
    SERVICE(ClearVideoMonitorProject, void());

    // The plain file preview shows video in the monitor, or the monitor's preview flag is set.
    // Empty: No monitor, so no monitor preview runs.
    SERVICE(IsVideoMonitorPreviewActive, bool(), false);

    // Empty: No monitor follows the new format.
    SERVICE(ApplyProjectVideoFormat, void(ProjektInfo* project));

    // Empty: No video monitor to fit.
    SERVICE(FitVideoMonitor, void());

    // The picture size of a monitor size command; false for a command of no size.
    // Empty: No video monitor: no command has a size.
    SERVICE(LookupFormatSize, bool(UINT command, SIZE* size), false);

    // Sizes the monitor's picture for a project, asking first about a size beyond the screen and then
    // offering the project the aspect of a standard picture.
    // Empty: No video monitor to size.
    SERVICE(ResizeVideoMonitorTo, void(ProjektInfo* project, int width, int height));

    // The size dialog; on OK the monitor takes the size as above.
    // Empty: No video monitor: nothing to ask a size for.
    SERVICE(AskVideoMonitorSize, void(ProjektInfo* project));

    // The monitor back to the size its pane has in the active layout.
    // Empty: No video monitor to size.
    SERVICE(ResizeVideoMonitorToLayout, void());

    // Shows or hides the monitor's pane in the active layout.
    // Empty: No video monitor to show or hide.
    SERVICE(ShowVideoMonitorPane, void(bool show));

    // The monitor window stays above the other windows.
    // Empty: No video monitor: nothing stays on top.
    SERVICE(IsVideoMonitorTopmost, bool(), false);
    // Empty: No video monitor to place.
    SERVICE(SetVideoMonitorTopmost, void(bool topmost));

    // A full-screen monitor places its picture and controls again after a change of their settings.
    // Empty: No video monitor to arrange.
    SERVICE(RearrangeVideoMonitor, void());

    // Sizes the video monitor for a movie (flag bit 0: to the monitor size table); false without monitor or movie.
    // Empty: No video monitor to fit.
    SERVICE(FitVideoMonitorToProject, bool(ProjektInfo* project, uint32_t flags), false);

    // Asks the active video mode for its state after the picture's aspect changed.
    // Empty: No video output: no active mode to ask.
    SERVICE(QueryActiveVideoMode, void());

    // Empty: No video monitor.
    SERVICE(IsVideoMonitorWindow, bool(void* window), false);

    // Empty: No monitor, so no previewed project.
    SERVICE(GetMonitorProject, ProjektInfo*(), nullptr);

    // Empty: No video monitor exists, so the full-screen playout cannot start.
    SERVICE(HasVideoMonitor, bool(), false);

    // Empty: No monitor: nothing is full screen, so nothing is restored.
    SERVICE(IsMonitorFullScreen, bool(), false);

    // Empty: No monitor to switch.
    SERVICE(SetMonitorFullScreen, void(bool fullScreen));

    // Empty: No monitor, so no layout flag is set.
    SERVICE(IsVideoMonitorLayoutFlagSet, bool(), false);

    // The video output's default modes (name=value), before the stored ones.
    // Empty: No video output defaults: only the stored modes are read.
    SERVICE(GetDefaultVideoModeSettings, void(std::map<std::string, std::string>& modes));

    // Empty: Without the video output no monitor is open, so the flag is saved cleared.
    SERVICE(IsVideoMonitorOpen, int(), 0);

    // Empty: No in-point is set.
    SERVICE(SetVideoInPoint, void(ProjektInfo* project));

    // Empty: No out-point is set.
    SERVICE(SetVideoOutPoint, void(ProjektInfo* project));

    // Empty: The cursor stays.
    SERVICE(GoToVideoInPoint, void(ProjektInfo* project));

    // Empty: The cursor stays.
    SERVICE(GoToVideoOutPoint, void(ProjektInfo* project));

    // Empty: No range between the in and out points plays.
    SERVICE(PlayVideoInOutRange, void(ProjektInfo* project));

    // Empty: No take file is written.
    SERVICE(SaveVideoTake, void(ProjektInfo* project));

    // Empty: Nothing is inserted into the arrangement.
    SERVICE(InsertVideoTake, void(ProjektInfo* project));

    // Empty: No monitor window to call.
    SERVICE(VideoMonitorDefaultAction, void());

    // Empty: No monitor: nothing to draw again. The monitor draws the frame at the play cursor of the movie it
    // shows, or the empty frame when it shows none.
    SERVICE(RefreshVideoMonitorPicture, void());

    // Empty: No monitor tools: nothing counts as changed, so the remove and reset commands stay disabled.
    SERVICE(IsObjectModified, bool(PlayListEntry* object), false);

    // Empty: No monitor tools: no zoom command is ticked.
    SERVICE(IsObjectToolChecked, bool(PlayListEntry* object, int tool), false);

    // Empty: The object keeps its size and position.
    SERVICE(SetObjectTool, void(PlayListEntry* object, ProjektInfo* project, int tool));

    // Empty: No video output: no mode, so the report's VideoOptiMode stays empty.
    SERVICE(GetVideoOutputMode, int(), -1);

    // Empty: No video output mode to tell.
    SERVICE(ApplyOutputFormatToVideoMode, void(ProjektInfo* project));

    // Play-state follow-ups.
    // Empty: No video output device to tell.
    SERVICE(NotifyVideoOutputPlayState, void(ProjektInfo* project, PlayStateEvent event));

    // The active video mode's owner exists and lacks the 3D interface: errors are not ours.
    // Empty: No video mode owner: errors are ours to report.
    SERVICE(IsForeignVideoModeOwner, bool(), false);

    // Empty: No video output: no mode to re-create.
    SERVICE(RecreateDefaultVideoMode, void(bool hardwareMessage));

    // Empty: No video output: the switch fails, so the fall-back creation is tried.
    SERVICE(SwitchActiveVideoMode, bool(int32_t mode), false);

    // The modes of the mode table that serve a usage (2 playback, 1 capture), in table order.
    // Empty: No video output: no mode to offer.
    SERVICE(ListVideoModesFor, std::vector<VideoModeListItem>(int32_t usage), std::vector<VideoModeListItem>{});
    // The stored settings of a mode for a usage.
    // Empty: No video output: the mode with nothing stored.
    SERVICE(LoadVideoModeChoice, VideoModeChoice(int32_t modeId, int32_t usage), [](int32_t modeId, int32_t usage) {
        return VideoModeChoice{modeId, usage};
    });
    // The capability bits of a mode (bit 0 deinterlaces, 4 waits for the vertical blank, 0x20 asks the display).
    // Empty: No video output: the mode offers nothing.
    SERVICE(ProbeVideoModeCaps, int32_t(int32_t modeId, int32_t usage), 0);
    // Empty: No video output: no deinterlace mode.
    SERVICE(ListDeinterlaceModes, std::vector<DeinterlaceListItem>(int32_t modeId, int32_t usage),
            std::vector<DeinterlaceListItem>{});
    // The active mode's settings; false without an active mode.
    // Empty: No video output: no active mode.
    SERVICE(GetActiveVideoModeChoice, bool(VideoModeChoice* choice), false);
    // After the settings' OK: stores and switches to a changed arranger mode
    // (with the fall-back and its usage record), applies the project's output
    // format and stores a changed capture preview mode; null keeps the mode.
    // Empty: No video output: nothing to switch.
    SERVICE(ApplyVideoModeChoices,
            void(const VideoModeChoice* arranger, const VideoModeChoice* capture, ProjektInfo* project));

    // Empty: The default video mode id stays unchanged.
    SERVICE(SetDefaultVideoModeId, void(int32_t mode));

    // Empty: No video output: no mode is created.
    SERVICE(CreateVideoMode, void(int32_t mode));

    // No player window
    // Empty: No video monitor: no player window.
    SERVICE(GetPlayerWindow, bool(HWND* window, RECT* rect), false);

    // Empty: No video monitor: nothing to draw into.
    SERVICE(GetVideoMonitorWindow, HWND(ProjektInfo* project), nullptr);

    // The size of the video monitor's picture.
    // Empty: No video monitor: its size is unknown (0).
    SERVICE(GetVideoMonitorWidth, int(), 0);

    // Empty: No video monitor: its size is unknown (0).
    SERVICE(GetVideoMonitorHeight, int(), 0);

    // The output capabilities (OUTPUT_CAP_*) of a device without a video
    // mode, and the area it shows pictures in: its picture rectangle, or its
    // full rectangle.
    // Empty: No output device: no capabilities.
    SERVICE(GetVideoOutputCaps, uint32_t(VideoOutputDevice* device), 0u);

    // Empty: No monitor: no display area, so the project size is used.
    SERVICE(GetDisplayArea, bool(VideoOutputDevice* device, bool fullRect, RECT* area), false);

    // The active video mode of the most recent video mode owner, with a
    // reference; null when there is no owner with a mode.
    // Empty: No video mode owner: no active mode.
    SERVICE(GetActiveVideoMode, IZqVideoMode*(), nullptr);

    // Empty: No mode table: no name, the caller shows "unknown".
    SERVICE(GetVideoModeName, const char*(int32_t modeId), nullptr);

    // The picture preview that the plain file preview shows in the monitor:
    // its project, the tick it started at (0: not yet) and whether its
    // deadline has passed; false when none runs.
    // Empty: No monitor: no picture preview runs.
    SERVICE(GetMonitorPicturePreview, bool(MonitorPicturePreview* preview), false);
    // Shows the picture at the position and keeps it as the preview's
    // position; a title object (may be null) shows its title.
    // Empty: No monitor to show the picture in.
    SERVICE(ShowPreviewPictureInMonitor, bool(ProjektInfo* project, int32_t position, PlayListEntry* object), false);
    // The position a little after `position` whose picture the monitor shows for it.
    // Empty: No monitor: no picture is shown at any position.
    SERVICE(NudgePreviewPosition, int32_t(const ProjektInfo* project, int32_t position), 0);
    // Ends the plain file preview's deadline, MIDI and stream player when Escape is pressed.
    // Empty: No monitor preview: nothing else plays to be stopped.
    SERVICE(StopFilePreviewOutput, void());
};

inline MonitorServices& GetMonitorServices() { return ServiceTable<MonitorServices>(); }
