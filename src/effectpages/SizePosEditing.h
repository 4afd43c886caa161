// What the size and position page and the 3D distortion page share: the
// edit mode in which the video monitor shows the page's tracker, the
// quadrangle shown there, tracker drags written through the geometry, the
// monitor's size, and the first key frame taken from the current placement.
#pragma once

#include "effectpages/SizePosPageBase.h"
#include "model/records/ModelRecords.h"

// The objects the size and position pages work on: video, picture and title objects.
constexpr uint32_t SIZEPOS_MEDIA = MF_VIDEO | MF_PICTURE | MF_TITLE;
// The anchor a width or a height typed into its edit box keeps.
constexpr uint32_t ANCHOR_WIDTH_EDITED = 0x52, ANCHOR_HEIGHT_EDITED = 0x53;

// The tracker mode the monitor shows while the page edits.
constexpr int TRACKER_MODE_SIZEPOS = 2;

class CEasyFx_SizePosEditing : public CEasyFx_Base_SizePos {
public:
    CEasyFx_SizePosEditing(UINT templateId, int previewButtonId, int editButtonId);

    void SetActive(bool active) override;
    void SetEditMode(bool on) override;
    void OnObjectChanged(ProjektInfo* project, PlayListEntry* object) override;
    void OnBeforeObjectChange(int flag) override;
    // Playing gives the monitor back; the page edits again when it stops.
    void PlaybackStarted(ProjektInfo* project) override;
    void PlaybackStopped(ProjektInfo* project) override;
    void MarkerChanged(ProjektInfo* project, MarkerListEntry* marker) override;

    virtual void RefreshValueEdits() = 0;
    void ShowQuadInTracker(int32_t position);
    bool EnterEditMode();
    bool LeaveEditMode(bool quiet, bool redrawMonitor, bool updateControls);
    virtual bool AttachGeometry();
    bool IsEditing() const { return m_editing; }

    bool OnQuadrangleTracking(uint8_t handle, const TrackerQuad& old, TrackerQuad* now) override;
    void OnMonitorResized(int cx, int cy) override;

    bool ApplyKeyEdit(int) override;
    void ReloadValues() override { ReloadGeometry(); }
    bool ReloadAndUpdate() override;
    bool ConfirmEdit() override { return ReloadAndUpdate(); }

protected:
    // The tracker's flags for a dragged handle.
    virtual uint32_t TrackerFlags(uint8_t handle) const = 0;
    bool IsUsable() const;
    bool HasKeyframes() const;
    bool InUse() const;
    void ReloadGeometry();
    // Resets the static size, position and corners under the key frames.
    void ResetStaticGeometry();
    void ShowQuadInMonitorCoordinates();
    TrackerQuad ShownQuad() const;
    void ShowEditButtons(bool editing);
    // The object's current placement as its first key frame at the
    // position, the rotations kept; false when the page cannot write.
    bool WriteFirstKeyframe(int32_t position);
    // A page's key frames at the position: the first one from the current
    // placement, else the animation question. False when refused, re-entered
    // (through the page's own flag) or asked.
    bool InsertFirstKeysOrAsk(int32_t position, bool& running);
    virtual void OnDroppingAnimation() {}
    // The animation question before a static change of an animated
    // object; true when the user drops the animation.
    static bool AskDropAnimation();

    IntQuad m_currentQuad{};
    bool m_editing = false;
    int m_savedTrackerMode = 0;
    bool m_busy = false;
    bool m_keyGuard = false;

private:
    int m_previewButtonId;
    int m_editButtonId;
};

// Sets a flag for a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

// The rotation effects that were on, switched off for the scope of a
// placement change, so that the picture is placed unturned, and on again.
class RotationsSuspended {
public:
    explicit RotationsSuspended(PlayListEntry* object);
    ~RotationsSuspended();
    RotationsSuspended(const RotationsSuspended&) = delete;
    RotationsSuspended& operator=(const RotationsSuspended&) = delete;

private:
    PlayListEntry* m_object;
    bool m_wasOn[3] = {false, false, false};
};

// The rotation effects about X, Y and Z.
extern const int kRotationEffects[3];
