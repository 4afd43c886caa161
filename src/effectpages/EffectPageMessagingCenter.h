// The registry of the active effect pages. It sends nothing itself: callers
// walk it (GetFirstPage, then GetNextPage until null) and call each page.
// One instance lives in SampleBase (sb_EffectPageHub) from the engine's
// start to its end.
#pragma once

#include "effectpages/EffectPage.h"

#include <cstdint>
#include <set>

class EffectPageMessagingCenter {
public:
    EffectPageMessagingCenter() = default;
    virtual ~EffectPageMessagingCenter() = default;
    EffectPageMessagingCenter(const EffectPageMessagingCenter&) = delete;
    EffectPageMessagingCenter& operator=(const EffectPageMessagingCenter&) = delete;

    void Register(IEffectPage* page);
    void Unregister(IEffectPage* page);
    // Pages in address order; null when there are none.
    IEffectPage* GetFirstPage() const;
    // The page after the given one in address order; null after the last
    // and for a page that is not registered.
    IEffectPage* GetNextPage(IEffectPage* page) const;

    // The program's centre, null before the engine's start.
    static EffectPageMessagingCenter* Get();

private:
    struct AddressLess {
        bool operator()(const IEffectPage* a, const IEffectPage* b) const
        {
            return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
        }
    };
    std::set<IEffectPage*, AddressLess> m_pages;
};

// Fills the engine's seam that creates and destroys the centre, the
// picture switches and the quick motions.
void InstallEffectPageHub();
void RemoveEffectPageHub();
