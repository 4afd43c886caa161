// The base of the object dialogs that step through the objects of an
// arrangement without closing: the object shown, the one left behind, the
// kind of objects visited (a media mask), the undo copy taken at opening and
// the objects selected besides the shown one, which OK may change too.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/Wnd.h"

#include <cstdint>
#include <set>
#include <vector>

// Commands of the stepping buttons.
constexpr UINT IDC_PREVNEXT_NEXT = 4224;
constexpr UINT IDC_PREVNEXT_PREVIOUS = 4546;
constexpr UINT IDC_PREVNEXT_FROM_PREVIOUS = 4256;
// Controls enabled while an object is shown.
constexpr UINT IDC_PREVNEXT_OBJECT_NAME = 2490;
constexpr UINT IDC_PREVNEXT_OBJECT_INFO = 4806;

// Init flags.
constexpr uint32_t PREVNEXT_UNDO = 0x1;
constexpr uint32_t PREVNEXT_MULTISELECTION = 0x2;

struct PrevNextState {
    ProjektInfo* project = nullptr;
    PlayListEntry* current = nullptr;
    PlayListEntry* previous = nullptr;
    SampleInfo* track = nullptr;
    uint32_t mediaMask = 0;
    bool undo = false;
    ProjektInfo* undoCopy = nullptr;
    // The caller's record of the objects the dialog showed (may be null).
    std::set<PlayListEntry*>* edited = nullptr;
    bool multiSelection = false;
    std::vector<PlayListEntry*> selected;
};

// A selected object of the media mask other than the shown one.
bool IsPrevNextCandidate(const PrevNextState& state, PlayListEntry* object);
// The stepping buttons enabled as the shown object allows; nothing before
// its track is known.
void EnablePrevNextButtons(CWnd& dialog, const PrevNextState& state);
// Before stepping away from a multiple selection: true to go on (the
// selection is then given up).
bool AskLeaveMultiSelection(PrevNextState& state);
// At OK with a multiple selection: true when the changes go to every
// selected object.
bool AskApplyToSelection();
// The remembered question of a multiple selection whose first button is
// "Modifica selezionati": the text names both buttons, in their order; true
// for the first.
bool AskEditSelected(UINT textId, UINT secondButton);
// The object reached by stepping becomes, with its group, the
// arrangement's only selected object, in view.
void SelectSteppedObject(const PrevNextState& state);
// The object's first frame in the video monitor; nothing for a null object.
void ShowObjectStartFrame(PlayListEntry* object);
// The object's start centred in the project's current view; nothing when
// either is null.
void ScrollViewToObject(ProjektInfo* project, PlayListEntry* object);

// The model calls behind the template, kept out of the header.
namespace prevnext {
SampleInfo* FindTrackOf(ProjektInfo* project, PlayListEntry* object);
PlayListEntry* GetNext(PlayListEntry* object, uint32_t mask, bool backward);
void RedrawDirtyTracks(ProjektInfo* project);
ProjektInfo* TakeUndoCopy(ProjektInfo* project);
void CommitUndo(ProjektInfo* project, ProjektInfo* copy);
void RevertUndo(ProjektInfo* project, ProjektInfo* copy);
} // namespace prevnext

template <class Dialog>
class CBasePrevNextDialog : public Dialog {
public:
    using Dialog::Dialog;

    // After a step (from `left`, null when the dialog binds its first
    // object or applied from the previous one): the shown object goes into
    // the caller's record. False without object or project.
    virtual BOOL RememberCurrentObject(PlayListEntry* /*left*/)
    {
        if (!m_prevNext.current || !m_prevNext.project)
            return FALSE;
        if (m_prevNext.edited)
            m_prevNext.edited->insert(m_prevNext.current);
        return TRUE;
    }
    virtual void ApplyFromPrevious(PlayListEntry* /*previous*/) {}
    // Copies the dialog's change onto another selected object at OK.
    virtual void ApplyToObject(PlayListEntry* /*object*/) {}
    // Offered to the selection only when the shown object was changed: its
    // redraw mark is set.
    virtual bool HasChanges() { return m_prevNext.current && (m_prevNext.current->ple_Flags & PLE_REDRAW); }
    virtual void ShowCurrentObject() { ShowObjectStartFrame(m_prevNext.current); }
    virtual BOOL InitSelection(ProjektInfo* project, PlayListEntry* object, uint32_t mediaMask, uint32_t flags,
                               std::set<PlayListEntry*>* edited)
    {
        // The object left by the last step stays offered to apply from.
        PlayListEntry* previous = m_prevNext.previous;
        m_prevNext = PrevNextState{};
        m_prevNext.previous = previous;
        m_prevNext.project = project;
        m_prevNext.current = object;
        m_prevNext.mediaMask = mediaMask;
        m_prevNext.undo = (flags & PREVNEXT_UNDO) != 0;
        m_prevNext.multiSelection = (flags & PREVNEXT_MULTISELECTION) != 0;
        m_prevNext.edited = edited;
        m_prevNext.track = prevnext::FindTrackOf(project, object);
        if (project && m_prevNext.multiSelection)
            for (SampleInfo* track : TracksOf(project))
                for (PlayListEntry* o : ObjectsOf(track))
                    if (IsSelectionCandidate(o))
                        m_prevNext.selected.push_back(o);
        return TRUE;
    }
    virtual bool IsSelectionCandidate(PlayListEntry* object) { return IsPrevNextCandidate(m_prevNext, object); }

    // Steps to the next (or previous) object of the mask; false when there
    // is none or the user keeps the multiple selection.
    bool StepToObject(bool backward)
    {
        PrevNextState& s = m_prevNext;
        if (!s.track || !s.current || !s.project || !AskLeaveMultiSelection(s))
            return false;
        PlayListEntry* next = prevnext::GetNext(s.current, s.mediaMask, backward);
        if (next) {
            PlayListEntry* left = s.current;
            s.previous = left;
            s.current = next;
            s.track = prevnext::FindTrackOf(s.project, next);
            RememberCurrentObject(left);
            SelectSteppedObject(s);
            ShowCurrentObject();
        }
        EnablePrevNextButtons(*this, s);
        return next != nullptr;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == 0)
            switch (LOWORD(wParam)) {
            case IDC_PREVNEXT_NEXT: (void)StepToObject(false); return TRUE;
            case IDC_PREVNEXT_PREVIOUS: (void)StepToObject(true); return TRUE;
            case IDC_PREVNEXT_FROM_PREVIOUS:
                if (m_prevNext.previous) {
                    ApplyFromPrevious(m_prevNext.previous);
                    RememberCurrentObject(nullptr);
                }
                return TRUE;
            default: break;
            }
        return Dialog::OnCommand(wParam, lParam);
    }

    // The base dialog, the undo copy (with the undo switch) and the
    // stepping buttons.
    BOOL OnInitDialog() override
    {
        Dialog::OnInitDialog();
        TakeUndoCopy();
        EnablePrevNextButtons(*this, m_prevNext);
        return TRUE;
    }
    void OnOK() override
    {
        ApplyToSelection();
        CommitUndo();
        Dialog::OnOK();
    }
    void OnCancel() override
    {
        if (m_prevNext.undo && m_prevNext.undoCopy)
            prevnext::RevertUndo(m_prevNext.project, m_prevNext.undoCopy);
        Dialog::OnCancel();
    }

protected:
    // The multiple-selection step of OK: with the user's consent every
    // selected object takes the change and is marked, with the shown one.
    void ApplyToSelection()
    {
        PrevNextState& s = m_prevNext;
        if (!s.multiSelection || s.selected.empty() || !HasChanges())
            return;
        if (AskApplyToSelection()) {
            for (PlayListEntry* o : s.selected) {
                ApplyToObject(o);
                o->ple_Flags |= PLE_REDRAW;
            }
            if (s.current)
                s.current->ple_Flags |= PLE_REDRAW;
        }
        // Either answer: the shown object's change is drawn.
        prevnext::RedrawDirtyTracks(s.project);
    }
    // The undo copy the dialog's edit starts from (with the undo switch).
    void TakeUndoCopy()
    {
        if (m_prevNext.undo && m_prevNext.project)
            m_prevNext.undoCopy = prevnext::TakeUndoCopy(m_prevNext.project);
    }
    void CommitUndo()
    {
        if (m_prevNext.undo && m_prevNext.undoCopy)
            prevnext::CommitUndo(m_prevNext.project, m_prevNext.undoCopy);
    }

    PrevNextState m_prevNext;
};
