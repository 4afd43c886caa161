// The picture optimisation page: gamma, contrast, sharpness and saturation
// rows on one 0..100 scale with 50 as neutral, each with an on/off box; an
// automatic gamma and contrast correction measured on the object's
// picture, the two automatic presets, a reset and apply-to-all.
#pragma once

#include "effectpages/VideoFxBase.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CZQ_Fader;

// One row of the page: its three controls and the effect it drives (the
// sharpness row drives sharpening and blurring together).
struct OptimizeRow {
    int32_t effectId;
    int32_t buttonId;
    int32_t faderId;
    int32_t editId;
    const char* buttonName;
    const char* faderName;
    const char* editName;
};
extern const std::array<OptimizeRow, 4> kOptimizeRows;

constexpr int32_t OPTIMIZE_NEUTRAL = 50;

// A row's 0..100 value of an object's effects.
int32_t GetOptimizeRowValue(const PlayListEntry* object, int32_t effectId);
// Writes a 0..100 row value (clamped) and the effects' on/off states; true
// when a value or a state changed.
bool SetOptimizeRowValue(PlayListEntry* object, int32_t effectId, int32_t value);
// The objects apply-to-all copies to: the other selected picture, video and
// title objects, or (none, or all of one group) every such object of the
// object's own track.
std::vector<PlayListEntry*> OptimizeApplyTargets(ProjektInfo* project, PlayListEntry* object);
// The full paths of the automatic colour and automatic exposure presets.
std::string AutoColorPresetPath();
std::string AutoExposurePresetPath();

class CEasyFx_OptimizeSubPage : public CEasyFx_Base_VideoFx {
public:
    CEasyFx_OptimizeSubPage();
    ~CEasyFx_OptimizeSubPage() override;

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void UpdateControls() override;
    void SetObject(ProjektInfo* project, PlayListEntry* object, int flag) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    int32_t GetRowValue(int32_t effectId, PlayListEntry* object = nullptr) const;
    void SetRowValue(int32_t effectId, int32_t value, bool quiet, PlayListEntry* object = nullptr);

    void OnRowButton(const OptimizeRow& row);
    void OnApplyToAll();
    void OnReset();
    void OnAuto();
    void OnAutoPreset(bool colour);
    // Applies one of the two presets to the page's object; false when the
    // file did not load (the object stays as it was).
    bool ApplyPresetFile(const std::string& path);

    CZQ_Fader* GetFader(size_t row) const;
    CEasyFxEditIntValue* GetEdit(size_t row) const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool IsUsable() const;
    void OnFaderMoved(HWND fader, long position);
    void OnValueTyped(HWND edit, LPARAM value);
    // The picture the automatic correction measures: the source frame at
    // the play cursor, else the object rendered with its effects off.
    std::unique_ptr<class CDIB> TakeObjectPicture();

    std::array<std::shared_ptr<CZQ_Fader>, 4> m_faders;
    std::array<std::shared_ptr<CEasyFxEditIntValue>, 4> m_edits;
    bool m_dragging = false;
};

// The quick picture switches of the object menus on the arrangement's
// current object: interlace interpolation, the anti-flicker filter and the
// crop edge stabilisation. Each marks the arrangement changed with an undo
// step and redraws; nothing without an object.
void ToggleInterlaceInterpolation(ProjektInfo* project);
void ToggleAntiFlickerFilter(ProjektInfo* project);
void ToggleCropEdgeStabilisation(ProjektInfo* project);
