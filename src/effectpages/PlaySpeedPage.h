// The play speed page: how fast a video object plays, backwards or not,
// or how long it lasts. A video's own sound (the grouped audio object on
// the next track) follows its speed and narrows the range to 0.5..2.0.
#pragma once

#include "effectpages/VideoFxBase.h"
#include "views/timecode/SmpteEdit.h"
#include "gui/controls/Fader.h"

struct SpeedRange {
    float minimum;
    float maximum;
};
constexpr SpeedRange kSpeedAlone{0.25f, 4.0f};
constexpr SpeedRange kSpeedWithSound{0.5f, 2.0f};
// Fader units per speed 1.0.
constexpr int SPEED_SLIDER_SCALE = 100;

// The speed clamped into the range (never 0).
float ClampSpeed(float speed, SpeedRange range);

class CEasyFxPlayspeedPage : public CEasyFx_Base_VideoFx {
public:
    CEasyFxPlayspeedPage();

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void OnObjectChanged(ProjektInfo* project, PlayListEntry* object) override;
    void UpdateControls() override;
    void OnCopiedToObject(PlayListEntry* target) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void ObjectRemoved(ProjektInfo* project, PlayListEntry* object) override;
    void ObjectGroupRestored(ProjektInfo*, PlayListEntry* object) override { OnGroupChanged(object); }
    void ObjectGrouped(ProjektInfo*, PlayListEntry* object) override { OnGroupChanged(object); }

    void ApplySpeed(PlayListEntry* object, float speed, PlayListEntry* partner);
    void FindAudioPartner();
    void OnSpeedTyped(LPARAM hundredths);
    // Leaving the duration edit: the speed that makes the object last it.
    void OnDurationKillFocus();
    void OnReverse();
    void OnReset();

    PlayListEntry* GetAudioPartner() const { return m_partner; }
    SpeedRange GetSpeedRange() const { return m_partner ? kSpeedWithSound : kSpeedAlone; }
    CZQ_Fader& GetSpeedFader() { return m_slider; }
    CEasyFxEditFloatValue& GetSpeedEdit() { return m_speedEdit; }
    CSmpteEdit& GetDurationEdit() { return m_durationEdit; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateSpeedRange();
    void OnGroupChanged(PlayListEntry* object);
    bool IsVideoObject() const;
    // The partner grouped with an object, by the rule of FindAudioPartner.
    PlayListEntry* PartnerOf(PlayListEntry* object) const;
    int64_t ObjectDuration() const;

    PlayListEntry* m_partner = nullptr;
    CZQ_Fader m_slider;
    // The duration on the timeline, in the arrangement's time display.
    CSmpteEdit m_durationEdit;
    CEasyFxEditFloatValue m_speedEdit;
};
