// Services of the transport window for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

struct MSG;
struct TransportControlRecord;

struct TransportServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"TransportServices", 19, "transport window"};

    // Empty: No transport: no position display to update.
    SERVICE(BroadcastPlayPosition, void(ProjektInfo* project, int32_t position, bool redrawVideo));

    // A colour (red | green << 8 | blue << 16) or a rectangle; false: the
    // skin does not set it.
    // Empty: No main-frame skin: the colour is not found and callers keep their defaults.
    SERVICE(ReadSkinColor, int(const char* section, const char* key, COLORREF* out), 0);

    // Empty: No main-frame skin: the rectangle is not found and callers keep their defaults.
    SERVICE(GetSkinRect, bool(const char* section, const char* key, int32_t rect[4]), 0);

    // No preview source
    // Empty: No preview source.
    SERVICE(GetPreviewSourceFile, bool(std::string* path), false);

    // Empty: Not handled, so the range goes to the insert mode.
    SERVICE(InsertPreviewIntoTemplate, bool(const char* path, int32_t start, int32_t end), false);

    // Empty: No preview to tell.
    SERVICE(EndPreviewInsert, void());

    // Empty: No preview state machine, so nothing is reset.
    SERVICE(PreviewControlAction, void(int action));

    // Empty: No preview state machine: the file is not played.
    SERVICE(StartPreviewPlayback, void(const char* path));

    // Plays a file as video in the monitor; false when it does not play.
    // Empty: No preview state machine: nothing plays.
    SERVICE(PlayPreviewVideo, bool(const char* path), false);

    // Non-zero when the skin has a four-number entry for section and key.
    // Empty: No main-frame skin: the rectangle is not found and callers keep their defaults.
    SERVICE(ReadSkinRect, int(const char* section, const char* key, RECT* out), 0);

    // The skin's "minScreenSize" rectangle of the main frame; false: none.
    // Empty: No skin rectangle: the built-in 1019 x 763 minimum applies.
    SERVICE(GetMinimumScreenRect, bool(RECT* rect), false);

    // Not used up
    // Empty: No transport window to take the key, so it goes on to the accelerators.
    SERVICE(HandleTransportKeys, bool(MSG* message), false);

    // Empty: Nothing hides commands, so every accelerator is allowed.
    SERVICE(IsMenuCommandAvailable, bool(UINT command), true);

    // The transport window's control table; null (and count 0) when none.
    // Empty: No transport window: no control table, so no extra shortcuts.
    SERVICE(GetTransportControls, const TransportControlRecord*(size_t* count), nullptr);

    // Empty: Playback does not start from the transport.
    SERVICE(TransportPlay, void(ProjektInfo* project));

    // Empty: Nothing is stopped from the transport.
    SERVICE(TransportStop, void(ProjektInfo* project));

    // Stops every playback and preview; whether anything played.
    // Empty: Nothing plays, so nothing was stopped.
    SERVICE(StopAllPlayback, bool(), false);

    // Ends any preview and lets the user choose what to record.
    // Empty: No preview or record session to end.
    SERVICE(TransportCancel, void(ProjektInfo* project));

    // Empty: The play cursor stays.
    SERVICE(TransportStopAndRewind, void(ProjektInfo* project));

    // Empty: The end marker stays.
    SERVICE(TransportMoveEndToProjektEnd, void(ProjektInfo* project));

    // Empty: The play cursor stays.
    SERVICE(TransportFastForward, void(ProjektInfo* project));

    // Empty: The play cursor stays.
    SERVICE(TransportRewind, void(ProjektInfo* project));

    // Empty: No shuttle step.
    SERVICE(TransportShuttleForward, void(int fast, int step));

    // Empty: No shuttle step.
    SERVICE(TransportShuttleBackward, void(int fast, int step));

    // The preview state of the transport; 0.
    // Empty: No transport: no preview runs, so the plain arranger rules apply.
    SERVICE(GetPreviewState, uint32_t(), 0u);

    // The preview class of an import file type: -1 none, 0 a media file, 1 a
    // picture, 2 a project or plug-in.
    // Empty: No transport: no file has a preview.
    SERVICE(GetPreviewFileClass, int(int type, const char* path), -1);

    // The transport's run mode (2: loop play); 0.
    // Empty: No transport: not in loop-play mode (2), so play is not ticked.
    SERVICE(GetRunMode, int(), 0);

    // Empty: No shuttle runs.
    SERVICE(UpdateTransportShuttleState, void());

    // The main frame's timers drive the transport's repeats: one step of the
    // shuttle buttons on every tick, the monitor's file preview every 10 ms.
    // Empty: No transport window: no shuttle button or preview to step.
    SERVICE(ShuttleButtonsTimerStep, void());
    // Empty: No transport window: no preview runs.
    SERVICE(MonitorPreviewStep, void());

    // The play cursor follows the video monitor's position slider (commit:
    // the last call of a drag).
    // Empty: No transport: the slider does not move the play cursor.
    SERVICE(LocateFromSlider, void(ProjektInfo* project, int32_t value, int32_t minimum, int32_t maximum, bool commit,
                                   int32_t rangeStart, int32_t rangeEnd));
};

inline TransportServices& GetTransportServices() { return ServiceTable<TransportServices>(); }
