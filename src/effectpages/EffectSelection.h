// The choice of which video effects of an object a copy to the effect
// clipboard, a copy onto other objects or an effect file takes: a dialog
// with one check box per effect, and the selection that keeps the object's
// effects twice, one set to restore and one the unticked effects leave.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "listeners/ListenerInterfaces.h"
#include "projectfiles/VideoEffects.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CZQ_Static;
class CZQ_UniButton;
struct tagsZQStaticTemplate;
struct tagsZQUniButtonTemplate;

class EffectSelectionDialog : public CZQPako_BeautyDialog {
public:
    struct Row {
        std::string text;
        std::unique_ptr<CZQ_Static> label;
        int labelId = -1;
        std::unique_ptr<CZQ_UniButton> check;
        int checkId = -1;
        bool checked = true;
    };

    explicit EffectSelectionDialog(UINT templateId, CWnd* parent = nullptr);
    ~EffectSelectionDialog() override;

    void AddRow(const std::string& text);
    void GetUncheckedTexts(std::vector<std::string>& list) const;
    // The indices of the unticked rows, in row order.
    std::vector<size_t> GetUncheckedRows() const;
    const std::vector<Row>& GetRows() const { return m_rows; }
    void SetAllChecked(bool checked);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void BuildRows(const tagsZQStaticTemplate& label, const tagsZQUniButtonTemplate& check);
    void DestroyRows();

    std::vector<Row> m_rows;
};

class AdvancedEffectSelection : public IProjectListener {
public:
    explicit AdvancedEffectSelection(PlayListEntry* object);
    virtual ~AdvancedEffectSelection();
    AdvancedEffectSelection(const AdvancedEffectSelection&) = delete;
    AdvancedEffectSelection& operator=(const AdvancedEffectSelection&) = delete;

    // True when the user left the dialog with "Avanti": the unticked
    // effects are gone from the working set. Both sets stay on cancel.
    bool DoModal();
    // The working set into the object.
    bool Apply();
    // The restore set back into the object; the working set is freed.
    bool Cancel();
    std::unique_ptr<CVideoEffects> GetWorkingSnapshot() { return std::move(m_working); }

    // Applied until the end of its scope: the object gets its own effects
    // back however the scope is left.
    class Applied {
    public:
        explicit Applied(AdvancedEffectSelection& selection) : m_selection(selection) { (void)m_selection.Apply(); }
        ~Applied() { (void)m_selection.Cancel(); }
        Applied(const Applied&) = delete;
        Applied& operator=(const Applied&) = delete;

    private:
        AdvancedEffectSelection& m_selection;
    };

protected:
    // Runs the dialog modally; the answer of DoModal.
    virtual INT_PTR RunDialog(EffectSelectionDialog& dialog) { return dialog.DoModal(); }

private:
    PlayListEntry* m_object;
    // The entries the dialog's rows stand for, in row order.
    std::vector<VideoEffectsEntry> m_rowEntries;
    std::unique_ptr<CVideoEffects> m_restore;
    std::unique_ptr<CVideoEffects> m_working;
};

// The chosen subset of the object's video effects, the caller's; null when
// the user cancelled. The object is not changed.
std::unique_ptr<CVideoEffects> SelectObjectEffects(PlayListEntry* object);
// An effect file of the chosen effects: the object carries them while
// `save` runs and its own effects again afterwards, also when the save
// fails or throws. The save's answer; false when the choice was cancelled.
bool SaveWithSelectedEffects(PlayListEntry* object, const std::function<bool()>& save);

// Fills the effect pages' seam that asks which effects a copy or an effect
// file takes.
void InstallEffectSelection();
void RemoveEffectSelection();
