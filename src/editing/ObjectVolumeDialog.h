// The volume pop-up: a vertical fader from -40 dB to +20 dB in steps of
// 0.1 dB and the mute box "Off", for one object or for every audio object
// of an arrangement. It opens at the mouse, stays modeless and closes when
// it loses the activation; no undo snapshot is taken.
#pragma once

#include "gui/controls/Fader.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "model/records/ModelRecords.h"

#include <optional>

// Fader positions 0..600 stand for -40 dB .. +20 dB.
constexpr long kObjectVolumeFaderMaximum = 600;
long ObjectVolumeFaderPosition(double db);
double ObjectVolumeFaderDb(long position);

class CObjectVolumeDlg : public CZQPako_BeautyDialog {
public:
    // Without object the dialog works on every audio object of the
    // project and shows the first one's volume.
    CObjectVolumeDlg(ProjektInfo* project, PlayListEntry* object, CWnd* parent, bool showMuteBox);

    INT_PTR DoModal() override;
    // Modeless: from here on the dialog deletes itself with its window.
    BOOL Create(UINT templateId, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CZQ_Fader m_fader;
    int m_mute = 0;
    // The screen position wished for the top-left corner, per coordinate.
    std::optional<int> m_left, m_top;

protected:
    void PostNcDestroy() override;
    void OnMuteClicked();
    // The fader moved: the objects take its volume.
    virtual void OnVolumeChanged();
    // Whether the dialog has something to set; without, its window is not made.
    virtual bool HasVolumeTarget() const { return m_object != nullptr; }
    DECLARE_MESSAGE_MAP()

private:
    // The one object, or every audio or MIDI object in all-objects mode.
    template <class Change>
    void ForEachTarget(Change&& change);
    void PlaceWindow();

    ProjektInfo* m_project;
    PlayListEntry* m_object;
    bool m_allObjects = false;
    bool m_showMuteBox;
    bool m_closing = false;
    bool m_modal = false;
    bool m_ownsItself = false;
};

// Opens the modeless pop-up with its top-left corner at (x, y) in client
// coordinates of the window (without window, of the project's view); a
// coordinate of 2147483647 stays centred. 1 when it is shown.
int ShowObjectVolumeDialog(ProjektInfo* project, PlayListEntry* object, CWnd* window, int x, int y, bool showMuteBox);
