// The bases of the effect area's effect pages. CEasyFx_Base shows a hint
// over the page while the selected object is no picture, video or title
// object, keeps the play cursor inside the object and gives its pages a
// preferred cursor position. CEasyFx_Base_EffectPage adds the IEffectPage
// interface and keeps every active page in the page registry.
#pragma once

#include "effectpages/EffectPage.h"
#include "effectpages/NonModalObjectDialog.h"
#include "gui/dialogs/BeautyDialogDesigner.h"

#include <memory>

class CZQ_Static;

// The hint shown over a page without a usable object.
constexpr UINT IDS_SELECT_PICTURE_OBJECT = 9228;
// While the preview state carries this bit the cursor stays where it is.
constexpr uint32_t PREVIEW_STATE_KEEP_CURSOR = 0x40000;
// Where the hint sits in the page.
constexpr RECT kHintPlacement = {50, 60, 250, 150};
constexpr const char* kHintTemplate = "ZQ_STC_EXP_DEFAULT_FRAME";

// The media the effect pages edit: video, picture and title objects.
bool IsVideoEffectObject(const PlayListEntry* object);

class CEasyFx_Base : public CNonModalObjectDialog, public CZQ_BeautyDialogDesignerListener {
public:
    explicit CEasyFx_Base(UINT templateId, CWnd* parent = nullptr);
    ~CEasyFx_Base() override;

    virtual void SetEditMode(bool) {}
    virtual void OnPageDestroyed() {}
    virtual int32_t GetPreferredCursorPos();
    virtual int QueryLayout(int a, int b, int c) { return c >= 2 && b >= a ? 1 : 0; }

    void UpdateControls() override;
    bool CreatePageControls() override { return true; }
    // The page keeps its object's source frames cached at its level while
    // it shows the object, and gives the source its old level back after.
    void SetActive(bool active) override;
    void OnBeforeObjectChange(int flag) override;
    void OnObjectChanged(ProjektInfo* project, PlayListEntry* object) override;
    int32_t GetFrameCacheLevel() const { return m_frameCacheLevel; }

    // The hint, for the pages that place their controls around it.
    CZQ_Static* GetHintWindow() const { return m_hint.get(); }
    bool HasUsableObject() const;

protected:
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    // The hint tells what it has to say itself.
    bool TakesToolTip(HWND window) const override;
    // Moves the play cursor into the object when it lies outside.
    void KeepCursorInObject();
    void SetFrameCacheLevel(int32_t level) { m_frameCacheLevel = level; }

private:
    void RestoreFrameCacheLevel();

    int32_t m_savedFrameCacheLevel = 0; // 0: nothing to give back
    int32_t m_frameCacheLevel = 1;
    std::unique_ptr<CZQ_Static> m_hint;
};

class CEasyFx_Base_EffectPage : public CEasyFx_Base, public IEffectPage {
public:
    explicit CEasyFx_Base_EffectPage(UINT templateId, CWnd* parent = nullptr);

    void SetActive(bool active) override;
    // The play cursor clamped into the object; 0 without object.
    virtual int32_t GetPositionInObject();

    // Curve events refresh the page only for an effect it edits (-1: any).
    void ObjectEffectValueSet(ProjektInfo* project, PlayListEntry* object, int32_t id) override;
    void ObjectCurveChanged(ProjektInfo* project, PlayListEntry* object, int32_t id) override;

    // IEffectPage defaults; the page families override what they serve.
    bool InsertKeysAtPosition(int32_t) override { return true; }
    bool SelectItem(CRefCountPtr<IEffectItem>) override { return true; }
    bool HasSelectedItem() override { return true; }
    bool SelectedItemHasRowFlag() override { return true; }
    bool ApplyKeyEdit(int) override { return true; }
    void ReloadValues() override {}
    void Notify(int, int) override {}
    bool ReloadAndUpdate() override { return true; }
    bool ConfirmEdit() override { return true; }
    PlayListEntry* GetObject() override { return m_object; }
    int GetFirstEffectId() override { return -1; }
    int GetNextEffectId(int) override { return -1; }
    bool ApplyToAllObjects(bool) override { return false; }
    bool SetActiveExternally(bool active) override;
    BOOL Redraw() override;

private:
    void UpdateForEffect(PlayListEntry* object, int32_t id);

    bool m_activatingThroughInterface = false;
};
