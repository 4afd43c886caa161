// The base of the effect pages made of slider rows: each row binds one
// effect of the object (an effect item) to a label, a fader, a value edit
// and a frame that shows while the row is selected. Fader moves write the
// value and redraw the frame at the play cursor; the release (or a typed
// value) commits with one undo step.
#pragma once

#include "effectpages/EasyFxBase.h"
#include "effectpages/EffectItems.h"
#include "effectpages/ValueEdits.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CZQ_Fader;

class CEasyFx_Base_VideoFx : public CEasyFx_Base_EffectPage {
public:
    struct EasyFxSliderEffect {
        virtual ~EasyFxSliderEffect() = default;
        std::shared_ptr<SimpleFxItem> item;
        int32_t labelId = 0;
        int32_t faderId = 0;
        int32_t editId = 0;
        int32_t frameId = 0;
        std::shared_ptr<CEasyFxEditIntValue> edit;
        float minimum = 0;
        float maximum = 100;
        std::string editName;
        // The layout makes the fader as this object, by this name.
        std::shared_ptr<CZQ_Fader> fader;
        std::string faderName;
    };

    explicit CEasyFx_Base_VideoFx(UINT templateId, CWnd* parent = nullptr);
    ~CEasyFx_Base_VideoFx() override;

    virtual void CreateSliderRows() {}
    virtual void CreateItemMap();
    virtual void ClearSelection();
    virtual bool SelectEffectItem(CRefCountPtr<IEffectItem> item, bool keepOthers);
    virtual void UpdateSelectionFrames();
    virtual void CollectEffectIds();
    virtual void OnCopiedToObject(PlayListEntry*) {}
    // Opens the online content catalogue for a category; when it closes,
    // OnContentServiceClosed lets the page take in what it brought.
    void OpenContentService(int category);
    virtual void OnContentServiceClosed() {}

    // Every row's effect back to its default, off, without curve.
    void ResetSliderRows();

    bool CreatePageControls() override;
    void UpdateControls() override;
    void OnObjectChanged(ProjektInfo* project, PlayListEntry* object) override;
    void OnPageDestroyed() override;
    void MarkerChanged(ProjektInfo*, MarkerListEntry*) override { UpdateControls(); }

    bool InsertKeysAtPosition(int32_t position) override;
    bool SelectItem(CRefCountPtr<IEffectItem> item) override;
    bool HasSelectedItem() override { return !m_selection.empty(); }
    // Whether the selection holds the same item (kind, object and effect).
    bool IsItemSelected(const IEffectItem& item) const;
    bool SelectedItemHasRowFlag() override;
    int GetFirstEffectId() override;
    int GetNextEffectId(int id) override;
    bool ApplyToAllObjects(bool onlySelected) override;

    const std::vector<EasyFxSliderEffect>& GetRows() const { return m_rows; }
    // A release of a row's fader commits the drag.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // A row of the page: effect, label, fader, edit, frame, edit name.
    void AddSliderRow(int32_t effectId, int32_t labelId, int32_t faderId, int32_t editId, int32_t frameId,
                      const char* editName, const char* faderName);
    CZQ_Fader* FaderOf(const EasyFxSliderEffect& row) const;
    // The row's value at the position inside the object on the fader's range.
    long ScaledPosition(const EasyFxSliderEffect& row) const;
    void SelectRow(const EasyFxSliderEffect& row);
    // An item of the object with the effect, selected alone.
    void SelectEffectAlone(int32_t effectId);
    // An entry of the item map: a new item of the object, shown by a frame.
    void AddToItemMap(int32_t effectId, int32_t frameId);
    // The page's layout from the effect pages' folder of the skin.
    bool LoadPageLayout(const char* file);
    // The tool tip of a control: the string of its id; the reset button's
    // is the reset text.
    static void ControlToolTip(CString& text, int controlId, int resetId);
    void ShowControls(std::initializer_list<int> ids, bool show);

    std::vector<EasyFxSliderEffect> m_rows;
    std::set<int32_t> m_effectIds;
    bool m_busy = false;

private:
    struct AddressLess {
        bool operator()(const CRefCountPtr<IEffectItem>& a, const CRefCountPtr<IEffectItem>& b) const
        {
            return a.get() < b.get();
        }
    };
    void OnFaderMoved(HWND fader, long position);
    void OnValueTyped(HWND edit, LPARAM value);

    std::map<CRefCountPtr<IEffectItem>, int32_t, AddressLess> m_itemMap;
    std::set<CRefCountPtr<IEffectItem>, AddressLess> m_selection;
};
