// The four pages of the video cleaning dialog: brightness and contrast,
// colours, sharpness and the TV picture. Each is a modeless child of the
// dialog's tab control; every change goes through the dialog, which writes
// the current object's effects and refreshes the preview. The pages hold
// no effect state, only the last number of each edit field.
#pragma once

#include "gui/controls/ColorWheel.h"
#include "gui/controls/Fader.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <vector>

class CVideoCleaningDlg;

// The dialog that hosts a page: the parent of the page's parent (the tab
// control); null for a page elsewhere.
CVideoCleaningDlg* GetCleaningDialog(CWnd* page);

class CCleaningPage : public CZQPako_BeautyDialog {
public:
    CCleaningPage(UINT templateId, const char* layoutFile);

    BOOL OnInitDialog() override;
    UINT TemplateId() const { return m_templateId; }

    // The page's fader with that id; null when the page has none (or no
    // window for it).
    CZQ_Fader* Fader(int id);
    bool HasControl(int id) { return GetSafeHwnd() && GetDlgItem(id) != nullptr; }
    bool IsChecked(int id) { return HasControl(id) && IsDlgButtonChecked(id) == BST_CHECKED; }
    void SetChecked(int id, bool checked);
    // A message to a control of the page; 0 when the page has none.
    LRESULT SendToItem(int id, UINT message, WPARAM wParam, LPARAM lParam);
    // The last number of an edit field of the page (50 at construction)
    // becomes value; nothing for an edit the page has no row for.
    void SetLastValue(int editId, int value);

protected:
    struct NamedControl {
        const char* name;
        int id;
        CWnd* window;
    };
    struct EditRow {
        int edit;
        int effect;
        int last;
    };
    struct ListRow {
        int list, first, second, third;
    };
    // The designer's names of the page's controls.
    virtual std::vector<NamedControl> NamedControls() = 0;
    virtual const char* GetLayoutFileName() const { return m_layoutFile; }
    // A click on a button of the page; false when it is not the page's.
    virtual bool OnButton(int /*id*/) { return false; }
    // Runs the skinned dialog's own initialisation first.
    virtual bool InitialisesSkinFirst() const { return true; }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    std::vector<EditRow> m_edits;
    std::vector<ListRow> m_lists;

private:
    UINT m_templateId;
    const char* m_layoutFile;
};

class CVCBrightnessContrast : public CCleaningPage {
public:
    CVCBrightnessContrast();
    void OnAutoContrast();
    virtual void OnReset();
    void OnAutoExposure();
    void OnAutoColor();

protected:
    // A page of another dialog over the same controls.
    CVCBrightnessContrast(UINT templateId, const char* layoutFile);
    std::vector<NamedControl> NamedControls() override;
    bool OnButton(int id) override;

private:
    CZQ_Fader m_brightness, m_gamma, m_contrast;
};

class CVCColors : public CCleaningPage, public CZQ_ColorWheelListener {
public:
    CVCColors();
    BOOL OnInitDialog() override;
    // The wheel's point in percent of its radius, x to the right, y up.
    void OnWheelPoint(float x, float y);
    void OnAutoColorBalance();
    void OnReset();
    void OnRectangleTool();
    void OnPipette();
    CZQ_ColorWheel& Wheel() { return m_wheel; }

    void OnColorChanged(CZQ_Sender*) override { OnWheelMoved(); }
    void OnColorPicked(CZQ_Sender*) override { OnWheelMoved(); }

protected:
    CVCColors(UINT templateId, const char* layoutFile);
    std::vector<NamedControl> NamedControls() override;
    bool OnButton(int id) override;

private:
    void OnWheelMoved();
    // Asks the hint of a preview tool; true for OK.

    CZQ_Fader m_saturation, m_red, m_green, m_blue;
    CZQ_ColorWheel m_wheel;
};

class CVCSharpness : public CCleaningPage {
public:
    CVCSharpness();
    void OnReset();

protected:
    std::vector<NamedControl> NamedControls() override;
    bool OnButton(int id) override;

private:
    CZQ_Fader m_sharpness, m_threshold;
};

class CVCInterlace : public CCleaningPage {
public:
    CVCInterlace();

protected:
    std::vector<NamedControl> NamedControls() override;
    bool OnButton(int id) override;
    bool InitialisesSkinFirst() const override { return false; }
};
