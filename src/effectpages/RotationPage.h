// The rotation page: turns the current video or picture object's picture
// about its x, y and z axes (knobs and angle edits), in quarter turns, by
// mirroring, and by a small horizon correction that zooms the picture so
// that the turned corners stay outside the frame. While it is active the
// video monitor's tracker only shows the object's quadrangle.
#pragma once

#include "effectpages/SizePosPageBase.h"
#include "effectpages/Reticule.h"
#include "gui/controls/Edit.h"
#include "gui/controls/Fader.h"
#include "gui/controls/Knob.h"

#include <map>
#include <memory>
#include <string>

// The tracker mode that only shows the quadrangle.
constexpr int TRACKER_MODE_SHOW_ONLY = 18;
// Sources wider or higher than this cannot be turned.
constexpr int32_t ROTATION_MAX_SOURCE_SIDE = 10920;
// The knobs' changed report: the knob's id and its new value 0..360.
constexpr UINT WM_KNOB_CHANGED = 0x9004;

// The number an angle edit shows for its text: a leading "-", then the
// decimal digits up to the first other character (commas count as points).
int ParseAngleText(const std::string& text);
// The zoom that keeps the corners of a width x height picture turned by
// the angle (degrees) outside the frame; 0 for no turn.
double GetHorizonZoom(double degrees, double width, double height);

// The rotation presets of a folder: display name to path of every ".ifx"
// file, the name from the "name" key of the file title's section of the
// folder's translation.ini, else the title. Names are ordered byte-wise; a
// name already taken keeps its first file.
std::map<std::string, std::string> ReadRotationPresets(const std::string& folder);

// An angle edit of the rotation page: Enter or leaving the field shows the
// text as the whole number it reads as and hands it to the page.
class CEasyFx_RotEdit : public CZQ_Edit {
public:
    void Commit();
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CEasyFx_RotSubPage : public CEasyFx_Base_SizePos {
public:
    CEasyFx_RotSubPage();

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void UpdateControls() override;
    void SetActive(bool active) override;
    void OnObjectChanged(ProjektInfo* project, PlayListEntry* object) override;
    void OnBeforeObjectChange(int flag) override;
    void PlaybackStarted(ProjektInfo* project) override;
    void PlaybackStopped(ProjektInfo* project) override;
    void MarkerChanged(ProjektInfo* project, MarkerListEntry* marker) override;

    void RefreshRotationControls(int exceptId);
    void ShowQuadInTracker(int32_t position);
    void EnterMonitorMode();
    void LeaveMonitorMode();
    // The user's text of an angle edit (7080 to 7082) or the horizon edit.
    void CommitRotationEdit(int editId, const std::string& text);
    void OnKnobChanged(int knobId, int value);
    void OnKnobPressed(int value) { m_lastKnobValue = value; }
    void OnKnobDoubleClicked() { m_absoluteNext = true; }
    void OnHorizonFader(int hundredths);
    void OnMirror(int buttonId);
    void OnQuarterTurn(bool right);
    void OnReset();
    bool IsMonitorModeOn() const { return m_monitorModeOn; }
    void FillPresetList();
    // A preset picked by its display name: its file loaded into the object.
    void OnPresetSelected(const std::string& name);
    // "Carica": an effect file the user chooses, loaded into this object.
    void OnLoadEffects();
    // "salva": the object's effects saved as a preset of the preset folder.
    void OnSavePreset();
    static std::string PresetFolder();
    // "Mostra linee d'aiuto": the help lines over the monitor's picture.
    void SetReticuleShown(bool shown);
    CEasyFx_Reticule* Reticule() const { return m_reticule.get(); }
    CEasyFx_RotEdit& Edit(int index) { return m_edits[index]; }
    CZQ_Knob& Knob(int index) { return m_knobs[index]; }
    const std::map<std::string, std::string>& Presets() const { return m_presets; }

    // A press on a knob starts a relative turn from its value; the release
    // of a knob or the fader commits.
    BOOL PreTranslateMessage(MSG* msg) override;

    void OnPageInitialised() override;
    void CopyToObject(PlayListEntry* target) override;
    // The tracker only shows the picture's place here: a drag leaves it where it was.
    bool OnQuadrangleTracking(uint8_t, const TrackerQuad& old, TrackerQuad* now) override
    {
        if (now)
            *now = old;
        return true;
    }
    void OnQuadrangleChanged() override {}
    void OnMonitorResized(int cx, int cy) override;

    bool InsertKeysAtPosition(int32_t position) override;
    bool ApplyKeyEdit(int) override { return true; }
    void ReloadValues() override;
    bool ReloadAndUpdate() override;
    bool ConfirmEdit() override { return ReloadAndUpdate(); }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool IsUsable() const;
    bool HasRotationCurve() const;
    bool IsHorizonActive() const;
    // False, with the message, for a source too large to turn.
    bool CheckRotationSourceSize() const;
    double AngleAt(int id) const;
    void SetAngle(int id, double degrees);
    void StoreHorizonZoom(double degrees);
    void BindGeometry();
    void SetText(int id, int value);

    int m_lastKnobValue = 180;
    bool m_absoluteNext = false;
    int m_savedTrackerMode = 0;
    bool m_monitorModeOn = false;
    CZQ_Fader m_horizonFader;
    CZQ_Knob m_knobs[3]; // x, y and z
    std::map<std::string, std::string> m_presets;
    std::unique_ptr<CEasyFx_Reticule> m_reticule;
    CEasyFx_RotEdit m_edits[4]; // x, y, z and the horizon
};
