// What other code may ask of an effect page without knowing its class: the
// previous/next row, the video monitor and the commercial-cut dialog reach
// the active pages through the messaging centre and this interface.
#pragma once

#include "effectpages/RefCountPtr.h"

#include <cstdint>

struct PlayListEntry;
class IEffectItem;

class IEffectPage {
public:
    virtual ~IEffectPage() = default;

    // Stores the selected items' values as key frames at the play position.
    virtual bool InsertKeysAtPosition(int32_t position) = 0;
    virtual bool SelectItem(CRefCountPtr<IEffectItem> item) = 0;
    virtual bool HasSelectedItem() = 0;
    virtual bool SelectedItemHasRowFlag() = 0;
    virtual bool ApplyKeyEdit(int value) = 0;
    virtual void ReloadValues() = 0;
    virtual void Notify(int what, int value) = 0;
    virtual bool ReloadAndUpdate() = 0;
    virtual bool ConfirmEdit() = 0;
    virtual PlayListEntry* GetObject() = 0;
    // The page's effect ids in ascending order; -1 after the last.
    virtual int GetFirstEffectId() = 0;
    virtual int GetNextEffectId(int id) = 0;
    virtual bool ApplyToAllObjects(bool onlySelected) = 0;
    // Activates or deactivates the page without touching its registration,
    // so that a walk over the registry never changes what it walks.
    virtual bool SetActiveExternally(bool active) = 0;
    // The same operation as the skinned controls' Redraw: invalidate, erase
    // and update at once.
    virtual int32_t Redraw() = 0;
};
