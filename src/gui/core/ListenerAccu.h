// Listener lists: the list template shared by every event source of the GUI
// library, and the GUI event list with per-listener event masks and the
// dispatch walk that derived lists build their events on.
#pragma once

#include "platform/mfc/String.h"
#include "platform/mfc/Sync.h"
#include "platform/win32/Types.h"

#include <algorithm>
#include <list>
#include <utility>
#include <vector>

// A list of listener pointers in insertion order. The list never owns its
// listeners. Registration takes the list's lock; dispatch walks the list
// without it, on the thread that owns the source. Removing a listener while
// a walk is under way leaves a hole the walk skips, so the walk stays valid;
// the holes are dropped when the outermost walk ends.
template <class T>
class CListenerAccu {
public:
    CListenerAccu() = default;
    CListenerAccu(const CListenerAccu&) = delete;
    CListenerAccu& operator=(const CListenerAccu&) = delete;
    virtual ~CListenerAccu()
    {
        CSingleLock lock(&m_lock, TRUE);
        m_listeners.clear();
        m_count = 0;
    }

    virtual void RemoveAllListeners()
    {
        CSingleLock lock(&m_lock, TRUE);
        if (m_walkDepth > 0) {
            std::fill(m_listeners.begin(), m_listeners.end(), nullptr);
            m_holes = true;
        } else {
            m_listeners.clear();
        }
        m_count = 0;
    }
    virtual void AddListener(T* listener)
    {
        if (!listener)
            return;
        CSingleLock lock(&m_lock, TRUE);
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            return;
        m_listeners.push_back(listener);
        ++m_count;
    }
    virtual void RemoveListener(T* listener)
    {
        if (!listener)
            return;
        CSingleLock lock(&m_lock, TRUE);
        for (auto it = m_listeners.begin(); it != m_listeners.end();) {
            if (*it != listener) {
                ++it;
                continue;
            }
            --m_count;
            if (m_walkDepth > 0) {
                *it++ = nullptr;
                m_holes = true;
            } else {
                it = m_listeners.erase(it);
            }
        }
    }
    virtual CListenerAccu& Assign(const CListenerAccu& other)
    {
        CSingleLock lock(&m_lock, TRUE);
        CSingleLock otherLock(const_cast<CCriticalSection*>(&other.m_lock), TRUE);
        if (this == &other)
            return *this;
        std::vector<T*> items;
        for (T* l : other.m_listeners)
            if (l)
                items.push_back(l);
        if (m_walkDepth > 0) {
            std::fill(m_listeners.begin(), m_listeners.end(), nullptr);
            m_holes = true;
            m_listeners.insert(m_listeners.end(), items.begin(), items.end());
        } else {
            m_listeners.assign(items.begin(), items.end());
        }
        m_count = static_cast<int>(items.size());
        return *this;
    }
    bool IsEmpty() const
    {
        CSingleLock lock(const_cast<CCriticalSection*>(&m_lock), TRUE);
        return m_count == 0;
    }
    int GetCount() const
    {
        CSingleLock lock(const_cast<CCriticalSection*>(&m_lock), TRUE);
        return m_count;
    }

protected:
    // Calls visit(listener) for each listener, first to last, until visit
    // returns false. Listeners added meanwhile are reached by the same walk.
    template <class Visit>
    void Walk(Visit&& visit)
    {
        ++m_walkDepth;
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
            T* listener = *it;
            if (listener && !visit(listener))
                break;
        }
        if (--m_walkDepth == 0 && m_holes) {
            CSingleLock lock(&m_lock, TRUE);
            m_listeners.remove(nullptr);
            m_holes = false;
        }
    }

private:
    std::list<T*> m_listeners;
    int m_count = 0;
    int m_walkDepth = 0;
    bool m_holes = false;
    CCriticalSection m_lock;
};

// The root of every GUI listener interface.
class CZQ_Listener {
public:
    virtual ~CZQ_Listener() = default;
};

// Who raised an event: the source object and its control id (0 when the
// source has none). Lives on the dispatcher's stack for one dispatch.
class CZQ_Sender {
public:
    CZQ_Sender(void* sender = nullptr, DWORD id = 0) : m_pSender(sender), m_nID(id) {}
    virtual ~CZQ_Sender() = default;

    void* m_pSender;
    DWORD m_nID;
};

// How the results of the listeners of one event combine.
enum class EListenerRule {
    None,  // everybody is called, the result is 0
    Any,   // everybody is called; true when one answered true
    First, // called until one answers true
    All,   // called while all answer true; true for an empty or busy list
};

// The GUI event list: a mask of events per listener (0 = all events) and the
// dispatch walk. Derived lists add one dispatch operation per event.
class CZQ_ListenerAccu : public CListenerAccu<CZQ_Listener> {
public:
    using CListenerAccu<CZQ_Listener>::AddListener;
    void AddListener(CZQ_Listener* listener, DWORD mask);
    void SetListenerMask(CZQ_Listener* listener, DWORD mask);
    // Removes the listener; its mask stays recorded.
    void DetachListener(CZQ_Listener* listener);
    DWORD GetListenerMask(CZQ_Listener* listener) const;

protected:
    // One dispatch: busy holds the source's busy bits; busyBits are the bits
    // that mark this event as running (a single busy byte uses ~0), eventBit
    // selects listeners by mask. call(I*) runs the listener operation and
    // answers its result (ignored under EListenerRule::None).
    template <class I, class Call>
    bool Dispatch(DWORD& busy, DWORD busyBits, DWORD eventBit, EListenerRule rule, Call&& call)
    {
        const bool fallback = rule == EListenerRule::All;
        if ((busy & busyBits) != 0 || IsEmpty())
            return fallback;
        busy |= busyBits;
        bool result = fallback;
        Walk([&](CZQ_Listener* element) {
            I* target = Select<I>(element, eventBit);
            if (!target)
                return true;
            bool answer = static_cast<bool>(call(target));
            switch (rule) {
            case EListenerRule::None: return true;
            case EListenerRule::Any: result = result || answer; return true;
            case EListenerRule::First: result = answer; return !answer;
            case EListenerRule::All: result = answer; return answer;
            }
            return true;
        });
        busy &= ~busyBits;
        return result;
    }

    // The same walk for events whose listeners answer a text: the first
    // non-empty text is the result.
    template <class I, class Call>
    CString DispatchText(DWORD& busy, DWORD busyBits, DWORD eventBit, Call&& call)
    {
        CString result;
        if ((busy & busyBits) != 0 || IsEmpty())
            return result;
        busy |= busyBits;
        Walk([&](CZQ_Listener* element) {
            I* target = Select<I>(element, eventBit);
            if (!target)
                return true;
            result = call(target);
            return result.IsEmpty();
        });
        busy &= ~busyBits;
        return result;
    }

private:
    // The listener as the event's interface when its mask takes the event.
    template <class I>
    I* Select(CZQ_Listener* element, DWORD eventBit) const
    {
        DWORD mask = GetListenerMask(element);
        if (mask != 0 && (mask & eventBit) == 0)
            return nullptr;
        return dynamic_cast<I*>(element);
    }

    std::vector<std::pair<CZQ_Listener*, DWORD>> m_masks; // first registration order
};

// Told when a property of a control (or the dialog) changed.
class CZQPropertyChangedListener : public virtual CZQ_Listener {
public:
    virtual void OnPropertyChanged(CZQ_Sender* sender, int propertyId)
    {
        (void)sender;
        (void)propertyId;
    }
};

class CZQPropertyChangedListenerAccu : public CZQ_ListenerAccu {
public:
    static constexpr DWORD EVENT_PROPERTY_CHANGED = 0x1;

    virtual void NotifyPropertyChanged(CZQ_Sender* sender, int propertyId);

protected:
    DWORD m_dwBusy = 0;
};
