// The length of a picture on screen, or of the transition behind an
// object: typed as a time code or set on a slider whose scale is linear in
// three pieces (a second at a tenth of the way, a minute a fifth below the
// top, an hour at the top). OK sets the shown object (or the objects
// between the markers) and may carry the length to the other selected
// ones; "Applica a tutti" sets every picture or transition of the movie.
#pragma once

#include "gui/controls/Fader.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "settings/BasePrevNextDialog.h"
#include "views/timecode/SmpteEdit.h"

#include <cstdint>
#include <optional>

// The slider's knots: positions and the lengths (samples) they stand for.
struct LengthSliderScale {
    static constexpr int32_t kMaximum = 1000;
    int32_t position[4] = {};
    int32_t length[4] = {};
    int32_t minimum = 0; // one frame at 25 frames per second

    explicit LengthSliderScale(int32_t rate);
    // The position of a length; none below 0 or beyond the top.
    std::optional<int32_t> PositionOf(int64_t length) const;
    // The length of a position, never below the minimum.
    int32_t LengthAt(int32_t position) const;
};

// The rate the lengths are counted in: the arrangement's, else 48000.
int32_t ObjectLengthRate(ProjektInfo* project);

class CObjectLengthDlg : public CBasePrevNextDialog<CZQPako_BeautyDialog> {
public:
    enum Mode : int32_t { OBJECT_LENGTH = 0, TRANSITION_LENGTH = 1 };
    CObjectLengthDlg(Mode mode, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void ApplyToObject(PlayListEntry* object) override;
    bool HasChanges() override { return true; }

    // The applied length: the edit's value.
    int64_t EditedLength() { return m_edit.GetValue(); }
    long SliderPosition() const { return m_slider.GetPos(); }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void LengthToSliderPos(int64_t length);
    void SliderPosToLength();
    void OnLengthEdited();
    void OnApplyToAll();
    // 1 OK, 2 cancel.
    void EndLengthDialog(int result);
    bool MarkerRangeTicked();
    // The length snapped to the raster of the current view.
    int32_t SnappedLength(int mode);

    CZQ_Fader m_slider;
    CSmpteEdit m_edit;
    Mode m_mode;
    LengthSliderScale m_scale{48000};
    bool m_writingEdit = false;
};

// Both false (nothing shown) without project or object; the object length
// only for a picture.
bool ShowObjectLengthDialog(ProjektInfo* project, PlayListEntry* object);
bool ShowTransitionLengthDialog(ProjektInfo* project, PlayListEntry* object);
