// The listener lists of the news feed's parts: each listener has a mask of
// the events it hears (0: all of them), and a nested dispatch of an event
// that is under way is dropped.
#pragma once

#include "gui/core/ListenerAccu.h"

#include <cstdint>
#include <map>

template <class Listener>
class CZQ_MaskedListenerAccu : public CListenerAccu<Listener> {
public:
    using CListenerAccu<Listener>::AddListener;
    void AddListener(Listener* listener, uint32_t mask)
    {
        if (!listener)
            return;
        m_masks[listener] = mask;
        AddListener(listener);
    }
    void RemoveListener(Listener* listener) override
    {
        m_masks.erase(listener);
        CListenerAccu<Listener>::RemoveListener(listener);
    }

protected:
    // Every listener that hears the event, in order; true when one answered true.
    template <class Call>
    bool Notify(uint32_t event, Call&& call)
    {
        if (m_busy & event)
            return false;
        m_busy |= event;
        bool answered = false;
        this->Walk([&](Listener* listener) {
            const auto found = m_masks.find(listener);
            const uint32_t mask = found == m_masks.end() ? 0 : found->second;
            if (mask == 0 || (mask & event))
                answered = call(listener) || answered;
            return true;
        });
        m_busy &= ~event;
        return answered;
    }

private:
    std::map<Listener*, uint32_t> m_masks;
    uint32_t m_busy = 0;
};
