// Shuttling and jogging: one program-wide handler moves the play position
// continuously at a signed speed (multiples of real time) plus a jog offset,
// for the shuttle and jog bands, the rewind and forward buttons, the
// position slider and the arrow keys. It renders the movement as cursor
// moves, video scrub, master-tempo playback, audio scrub or real playback,
// and advances on every main-frame timer tick.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The movement modes; the allowed-modes mask uses the same bits.
constexpr int SHUTTLE_IDLE = 0;
constexpr int SHUTTLE_CURSOR = 1;
constexpr int SHUTTLE_VIDEO_SCRUB = 2;
constexpr int SHUTTLE_VARISPEED = 4;
constexpr int SHUTTLE_AUDIO_SCRUB = 8;
constexpr int SHUTTLE_PLAYBACK = 16;

// The text of the shuttle speed, a format of one double.
constexpr UINT IDS_SHUTTLE_SPEED = 5278;

// Start flags: stop by itself at either end of the project.
constexpr int SHUTTLE_STOP_AT_ENDS = 0x1;

// Who drives the handler.
enum ShuttleAction : int {
    SHUTTLE_ACTION_NONE = 0,
    SHUTTLE_ACTION_SHUTTLE = 1, // shuttle band or keyboard shuttle
    SHUTTLE_ACTION_JOG = 2,
    SHUTTLE_ACTION_REWIND = 3,
    SHUTTLE_ACTION_FORWARD = 4,
    SHUTTLE_ACTION_SLIDER = 5,
    SHUTTLE_ACTION_LEFT_KEY = 6,
    SHUTTLE_ACTION_RIGHT_KEY = 7,
};

// What the handler asks of the engine, the views and the preview. Each
// entry starts as the program's own call; a test may script one.
struct ShuttleEnvironment {
    uint32_t (*previewState)();
    bool (*resolvePendingPreview)();
    void (*requestPreviewState)(uint32_t target);
    ProjektInfo* (*playbackProject)(); // the project activated for playback
    ProjektInfo* (*currentProject)();
    ProjektInfo* (*monitorProject)(); // the video monitor's preview project
    int32_t (*enginePosition)(ProjektInfo* project);
    int32_t (*playCursor)(const ProjektInfo* project);
    void (*setPlayCursor)(ProjektInfo* project, int32_t position);
    void (*startPlayback)(ProjektInfo* project, int32_t position);
    void (*stopPlaying)();
    // 0 when the project keeps no master tempo.
    double (*masterTempo)(ProjektInfo* project);
    void (*setMasterTempo)(ProjektInfo* project, double tempo);
    // Draws the frame at `position` and moves the views' position line from `last` (-1: draws none).
    void (*drawVideo)(ProjektInfo* project, int32_t position, int32_t last);
    // Shows the picture of a preview project that is no arrangement in the monitor.
    void (*showPreviewPicture)(ProjektInfo* project, int32_t position);
    void (*idle)();
    unsigned (*keyRepeatInterval)(); // milliseconds
};
ShuttleEnvironment& GetShuttleEnvironment();
void ResetShuttleEnvironment();

// Rounds a speed to the shuttle's steps: hundredths below 0.1, tenths below
// 0.5, quarters below 2, halves below 5, whole numbers above; halves away
// from zero, the sign kept.
double QuantizeShuttleSpeed(double speed);

class CTransportShuttleHandling {
public:
    CTransportShuttleHandling() = default;
    virtual ~CTransportShuttleHandling();

    // One timer tick: advance and render.
    virtual void Step();
    bool CanShuttle();
    ProjektInfo* GetShuttleProject(bool* isPreview);
    int32_t GetRangeStart() const;
    int32_t GetRangeEnd(const ProjektInfo* project) const;
    void SetRange(int32_t old[2], const int32_t range[2]);
    void ResetRange();
    void GetRange(int32_t range[2]) const;
    void SetBusy(bool busy) { m_busy = busy; }
    bool IsBusy() const { return m_busy; }
    bool Start(const int* mode, int flags);
    void Stop();
    bool IsActive() const { return m_mode != SHUTTLE_IDLE; }
    bool IsVideoScrub() const { return m_mode == SHUTTLE_VIDEO_SCRUB; }
    bool IsAudioScrub() const { return m_mode == SHUTTLE_AUDIO_SCRUB; }
    ProjektInfo* GetProject() const { return m_project; }
    bool IsPlaybackRunning();
    void SetSpeed(double speed);
    double GetSpeed() const { return m_speed; }
    void SetOffset(double seconds);
    double GetOffset() const { return m_jogOffset; }
    void Locate(double position);
    double GetStartPosition();
    double ComputePosition();
    bool ChangeMode(int from, int to);
    static void GetSpeedLimits(double* min, double* max);

    int GetMode() const { return m_mode; }
    int GetAllowedModes() const { return m_allowedModes; }
    void SetAllowedModes(int modes) { m_allowedModes = modes; }

protected:
    // Ends the movement when it came to rest at an end; true when it did.
    virtual bool EndAtRest() { return false; }
    double Now() const;
    int32_t ProjectLength() const;
    int32_t SampleRate() const;

    int m_mode = SHUTTLE_IDLE;
    int m_allowedModes = SHUTTLE_CURSOR | SHUTTLE_VIDEO_SCRUB;
    double m_speed = 1.0;
    double m_jogOffset = 0; // seconds
    double m_lastTick = 0;  // milliseconds
    double m_position = 0;  // samples
    ProjektInfo* m_project = nullptr;
    bool m_isPreview = false;
    bool m_stopAtEnds = false;
    int32_t m_lastVideoPosition = -1;
    double m_savedMasterTempo = 1.0;
    int32_t m_rangeStart = 0;
    int32_t m_rangeEnd = 0;
    bool m_busy = false;
};

class CTransportShuttleButtons : public CTransportShuttleHandling {
public:
    ~CTransportShuttleButtons() override;
    // The timer tick: arrow-key release and repeat, Shift acceleration, then the step.
    void Step() override;
    void OnTimer() { Step(); }

    // The requested speed scaled by how long Shift is held, quantised.
    double GetSpeedFactor();
    void SetRequestedSpeed(double speed);
    void StepFrames(double frames);
    // A held button or a dragged slider takes the handler over, ending the
    // running action first: a button runs at its base speed (Shift
    // accelerates), a slider keeps the speed aside and stands still between
    // its locates. False when no run can start.
    bool BeginButtonAction(int action, double baseSpeed);
    bool BeginSliderAction();
    // Ends the named action when it runs (restoring the saved speed of jog and slider).
    void EndAction(int action);
    void EndCurrentAction();

    int GetButtonAction() const { return m_buttonAction; }
    void SetButtonAction(int action) { m_buttonAction = action; }
    double GetSavedSpeed() const { return m_savedSpeed; }
    void SetSavedSpeed(double speed) { m_savedSpeed = speed; }
    void ClearShiftHeld() { m_shiftHeld = false; }
    // Arms the arrow-key repeat: continuous shuttle once the key is held 250 ms.
    void SetPressTime(double ms) { m_pressTime = ms; }

protected:
    bool EndAtRest() override;

private:
    int m_buttonAction = SHUTTLE_ACTION_NONE;
    double m_savedSpeed = 0;
    double m_requestedSpeed = 0;
    bool m_shiftHeld = false;
    double m_shiftStart = 0;
    double m_pressTime = 0;
};

// The program's one handler.
CTransportShuttleButtons& GetShuttleButtons();
