// The motion page: the user picks the segment of a video or picture
// object's picture that fills the frame (edits, nudges, the monitor's
// tracker, an aspect and units) and turns it into a camera motion, a pan
// across the picture or a zoom, written as two key frames of the object's
// size and position. While the page edits, the monitor shows the whole
// source picture with the segment's tracker.
#pragma once

#include "effectpages/CameraMotions.h"
#include "effectpages/SizePosPageBase.h"
#include "effectpages/ValueEdits.h"

// Tracker modes of the motion page: the segment is the whole picture, or a
// part of it.
constexpr int TRACKER_MODE_MOTION_WHOLE = 15;
constexpr int TRACKER_MODE_MOTION_SEGMENT = 11;
// The curve mark of a motion the page generated (cleared by hand edits).
constexpr uint32_t MOTION_GENERATED_CURVES = 0x80000000u;
// The aspect boxes's items: the arrangement's, the picture's own, free.
constexpr int MOTION_ASPECT_ARRANGEMENT = 0, MOTION_ASPECT_PICTURE = 1, MOTION_ASPECT_FREE = 2;
constexpr int MOTION_ASPECT_ITEMS = 9;

class CEasyFx_MoveSubPage : public CEasyFx_Base_SizePos {
public:
    CEasyFx_MoveSubPage();

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void UpdateControls() override;
    void SetActive(bool active) override;
    void SetEditMode(bool on) override;
    int QueryLayout(int a, int b, int c) override;
    void OnObjectChanged(ProjektInfo* project, PlayListEntry* object) override;
    void OnBeforeObjectChange(int flag) override;
    void PlaybackStarted(ProjektInfo* project) override;
    void PlaybackStopped(ProjektInfo* project) override;
    void MarkerChanged(ProjektInfo* project, MarkerListEntry* marker) override;
    void ObjectEffectValueSet(ProjektInfo* project, PlayListEntry* object, int32_t id) override;
    void ObjectCurveChanged(ProjektInfo* project, PlayListEntry* object, int32_t id) override;

    bool EnterEditMode();
    bool LeaveEditMode(bool quiet, bool redrawMonitor, bool updateControls);
    bool IsEditing() const { return m_editing; }

    // Segments are rectangles of the source picture (pixels, or per cent
    // for units 1).
    RECT GetSegment(int units);
    void SetSegment(const RECT& rect, uint32_t anchorFlags, int units);
    void SetKeySegment(int32_t position, const RECT& rect, int units, uint32_t anchorFlags);
    RECT SetKeySegmentFromMonitor(const RECT& rect);
    RECT ApplyTrackerSegment(const RECT& rect, int handle, int mode);
    void ApplySegmentAspect(const RECT& rect);
    bool ResetAspectToArrangement(bool force, bool quiet);
    void RefreshValueEdits();
    void UpdateTracker();
    RECT ShowSegmentInTracker();
    void NudgeSegment(int direction, double step, int units);
    bool HasKeyFrames() const;

    // The controls' actions.
    void OnValueEdit(int controlId, int value);
    void OnAspectSelected(int index);
    void SetFullPicture(bool on);
    void OnReset();
    void OnRemoveMotion();
    void SetUnits(int units);
    void OnShrink() { ResizeSegment(-1); }
    void OnEnlarge() { ResizeSegment(1); }
    void OnEditToggle();

    // Camera motions. Start and end segments are given as the picture is
    // shown (after its quarter turns).
    int32_t GetKeyPosition(bool isStart) const;
    RECT GetFullPictureRect() const;
    RECT GetStartSegment(int32_t kind);
    void SetMotionKeys(const RECT& startSegment, int32_t startPosition, const RECT& endSegment, int32_t endPosition);
    // The command of a motion kind, as its button (one of the ten motion
    // commands) runs it.
    void RunMotion(int32_t kind);
    void OnTimeSpanChanged(int32_t timeSpan);
    bool RederiveMotion(const RECT& segment);

    double GetSegmentAspect() const { return m_segmentAspect; }
    int GetAspectIndex() const { return m_aspectIndex; }
    int32_t GetTimeSpan() const { return m_timeSpan; }
    int32_t GetLastMotion() const { return m_lastMotion; }
    bool HasUserSegment() const { return m_userSegment; }
    int GetUnits() const { return m_units; }
    bool IsFullPicture() const { return m_fullPicture; }
    CEasyFxEditIntValue& Edit(int index) { return m_edits[index]; }

    void OnPageInitialised() override;
    void CopyToObject(PlayListEntry* target) override;
    bool OnQuadrangleTracking(uint8_t handle, const TrackerQuad& old, TrackerQuad* now) override;
    void OnQuadrangleChanged() override;
    void OnMonitorResized(int cx, int cy) override;
    void KeyPressed(CTrackerOwnerListenerAccu*, UINT key, bool* handled) override;

    bool InsertKeysAtPosition(int32_t position) override;
    bool ApplyKeyEdit(int) override;
    void ReloadValues() override;
    bool ReloadAndUpdate() override;
    bool ConfirmEdit() override { return ApplyKeyEdit(0); }

    // For the quick motions: the page works on an object without a window
    // or monitor.
    void BindObject(ProjektInfo* project, PlayListEntry* object);
    void EditWithoutMonitor();
    // The end of an edit: the object's geometry shown again.
    void CommitAndRedraw(bool redrawMonitor);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool IsUsable() const;
    double EffectiveAspect() const;
    int32_t SegmentPosition();
    // The object's crop and destination read again; the full form also
    // its aspect and key frames.
    void Reread();
    void RereadFully();
    void MakeWholePictureSegment();
    void UnplaceWholePicture();
    // Prepares a key frame's segment at the selected key or the current
    // position, which it answers.
    int32_t BeginKeySegment();
    RECT WholePicture() const;
    bool TrackerHasArrangementAspect() const;
    RECT TrackerBounds() const;
    void AttachGeometry();
    void ResizeSegment(int direction);
    bool NudgeForKey(UINT key);
    void SelectAspectItem(int index);
    void ShowEditButtons(bool editing);
    void WriteTimeSpan();
    uint32_t StoreFlags() const { return m_fullPicture ? 0 : 1; }
    RECT ToShown(const RECT& source) const;
    RECT FromShown(const RECT& shown) const;

    CEasyFxEditIntValue m_edits[4]; // width, height, left, top
    bool m_editing = false;
    bool m_userSegment = false;
    bool m_busy = false;
    double m_segmentAspect = -1.0;
    int m_aspectIndex = MOTION_ASPECT_PICTURE;
    int m_units = 0;
    int32_t m_timeSpan = MOTION_SPAN_WHOLE;
    int32_t m_lastMotion = MOTION_RIGHT;
    int m_savedTrackerMode = 0;
    bool m_fullPicture = true;
    TrackerQuad m_shownQuad{};
    PlayListEntry* m_hiddenGeometry = nullptr; // the object whose geometry the preview leaves out
};

// The quick motion commands: the command's offset from the first one makes
// a motion of its kind on the object, any other offset removes its motion.
void ApplyQuickMotion(PlayListEntry* object, int32_t command);
// A motion of the kind with the page's default settings; 0 without an
// object in an arrangement.
int ApplyMotionToObject(PlayListEntry* object, int32_t kind);
// Removes the object's geometry key frames, keeping its segment.
void ResetObjectMotion(PlayListEntry* object);
