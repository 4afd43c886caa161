// What the four pages of the audio cleaning dialog share: their skin set-up,
// the on/off check box of an effect, the automatic switch-on when the user
// changes a value of an effect that is off, the value texts and the space
// bar, which plays or stops through the owner's play button.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

#include <initializer_list>
#include <utility>
#include <vector>

class CAudioEffect;
class CButton;
struct PlayListEntry;

// The owner's play button, also the target of the pages' space bar.
constexpr int kCleaningPlayCommand = 1128;

// What the pages need of the audio cleaning dialog that owns them.
class CAudioCleaningOwner {
public:
    virtual ~CAudioCleaningOwner() = default;
    // The current object's working chain, null before the first object.
    virtual CAudioEffect* WorkChain() = 0;
    virtual PlayListEntry* CurrentObject() = 0;
    // The previous setting.
    virtual bool SetBypassAll(bool bypass) = 0;
};

class CAudioCleaningPage : public CZQPako_BeautyDialog {
public:
    // owner: the audio cleaning dialog that creates the page, its parent.
    CAudioCleaningPage(UINT templateId, CWnd* owner);

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    struct SkinControl {
        const char* name;
        int id;
        CWnd* window;
    };
    // Registers the controls under their skin names, loads the layout file
    // and gives the caption its bitmap font; false when either fails.
    bool SetUpSkin(const char* layoutFile, std::initializer_list<SkinControl> controls,
                   const std::vector<SkinControl>& more = {});
    // A click on an effect's on/off box: the effect decides, the box follows.
    static void ApplyOnOffBox(CAudioEffect* effect, CButton& box);
    // Once the page is ready, a value changed on an effect that is off
    // switches it on.
    void SwitchOnAfterChange(CAudioEffect* effect, CButton& box) const;
    // The effect's reset preset, switched off with its box cleared.
    static void ResetEffect(CAudioEffect* effect, int preset, CButton& box);
    // "%4.2f", as every value edit of the pages shows it.
    static void ShowValue(CWnd& edit, double value);
    // The number typed into the edit; false when its text is no number.
    static bool ReadTypedValue(CWnd& edit, double* value);
    // The typed number becomes the parameter; a text that is no number
    // leaves it as it was (false).
    static bool ApplyTypedValue(CAudioEffect* effect, int32_t id, CWnd& edit);
    static void SetBox(CButton& box, bool checked);
    // The combo shows no preset: nothing selected, the text "Nessuno".
    static void ShowNoPreset(class CDsp_ComboBox& combo);
    // Check boxes are plain buttons of the page's template.
    void AttachBoxes(std::initializer_list<std::pair<CButton*, int>> boxes);
    // The dialog that owns the page, null for another parent.
    CAudioCleaningOwner* Owner() const { return dynamic_cast<CAudioCleaningOwner*>(m_pOwner); }

    CWnd* m_pOwner;
    bool m_bReady = false;
};
