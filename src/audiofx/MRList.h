// CMRList: the list of the effects framework. A circular doubly linked
// list of elements that each hold one payload pointer, with a current
// position that belongs to the list, a stack of saved positions and a
// recursive lock of its own. The list owns its elements, never the
// payloads. On a thread-safe list PushPosition keeps the lock until the
// matching PopPosition, so a walk is atomic against other threads.
#pragma once

#include <cstdint>
#include <mutex>

class CMRListElem {
public:
    CMRListElem() : prev(this), next(this), data(this) {}
    // Links the new element directly after `after`.
    CMRListElem(CMRListElem* after, void* payload) : prev(after), next(after->next), data(payload)
    {
        after->next->prev = this;
        after->next = this;
    }
    virtual ~CMRListElem()
    {
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
        data = nullptr;
    }
    CMRListElem(const CMRListElem&) = delete;
    CMRListElem& operator=(const CMRListElem&) = delete;

    CMRListElem* prev;
    CMRListElem* next;
    void* data;
};

template <class T>
class CMRList {
public:
    explicit CMRList(bool threadSafe = false) : threadSafe_(threadSafe) { root_.data = &root_; }
    virtual ~CMRList() = default;
    CMRList(const CMRList&) = delete;
    CMRList& operator=(const CMRList&) = delete;

    T* GetFirst()
    {
        std::lock_guard lock(lock_);
        if (root_.next != &root_)
            root_.data = root_.next;
        return PayloadOf(root_.next);
    }
    T* GetLast()
    {
        std::lock_guard lock(lock_);
        if (root_.prev != &root_)
            root_.data = root_.prev;
        return PayloadOf(root_.prev);
    }
    T* GetNext()
    {
        std::lock_guard lock(lock_);
        CMRListElem* next = Current()->next;
        if (next == &root_)
            return nullptr;
        root_.data = next;
        return PayloadOf(next);
    }
    T* GetPrev()
    {
        std::lock_guard lock(lock_);
        CMRListElem* prev = Current()->prev;
        if (prev == &root_)
            return nullptr;
        root_.data = prev;
        return PayloadOf(prev);
    }
    T* GetCurrent()
    {
        std::lock_guard lock(lock_);
        return PayloadOf(Current());
    }
    void AddHead(T* data)
    {
        std::lock_guard lock(lock_);
        new CMRListElem(&root_, data);
        ++count_;
    }
    void AddTail(T* data)
    {
        std::lock_guard lock(lock_);
        new CMRListElem(root_.prev, data);
        ++count_;
    }
    // After the current element; at the head when there is none.
    void InsertAfterCurrent(T* data)
    {
        std::lock_guard lock(lock_);
        new CMRListElem(Current(), data);
        ++count_;
    }
    T* ReplaceCurrent(T* data)
    {
        std::lock_guard lock(lock_);
        CMRListElem* current = Current();
        if (current == &root_)
            return nullptr;
        T* old = static_cast<T*>(current->data);
        current->data = data;
        return old;
    }
    // The predecessor becomes current, or the new first element.
    T* RemoveCurrent()
    {
        std::lock_guard lock(lock_);
        CMRListElem* current = Current();
        if (current == &root_)
            return nullptr;
        T* payload = static_cast<T*>(current->data);
        CMRListElem* prev = current->prev;
        delete current;
        --count_;
        root_.data = prev == &root_ ? root_.next : prev;
        return payload;
    }
    // Leaves no current element when the head was current.
    T* RemoveHead()
    {
        std::lock_guard lock(lock_);
        CMRListElem* head = root_.next;
        if (head == &root_)
            return nullptr;
        if (root_.data == head)
            root_.data = &root_;
        T* payload = static_cast<T*>(head->data);
        delete head;
        --count_;
        return payload;
    }
    int32_t GetCount() const { return count_; }
    void LockAll() { lock_.lock(); }
    void UnlockAll() { lock_.unlock(); }

    int32_t PushPosition()
    {
        if (threadSafe_)
            lock_.lock();
        std::lock_guard lock(lock_);
        new CMRListElem(stackRoot_.prev, root_.data);
        return ++depth_;
    }
    void PopPosition()
    {
        {
            std::lock_guard lock(lock_);
            if (depth_ > 0) {
                CMRListElem* saved = stackRoot_.prev;
                // The outermost pop leaves the position to the walker; an
                // inner one restores it unless its element was removed.
                if (depth_ > 1 && Contains(static_cast<CMRListElem*>(saved->data)))
                    root_.data = saved->data;
                --depth_;
                delete saved;
            }
        }
        if (threadSafe_)
            lock_.unlock();
    }

    bool quietReplace = false;
    void* host = nullptr;

private:
    CMRListElem* Current() { return static_cast<CMRListElem*>(root_.data); }
    T* PayloadOf(CMRListElem* e) const { return e == &root_ ? nullptr : static_cast<T*>(e->data); }
    bool Contains(CMRListElem* e) const
    {
        if (e == &root_)
            return true;
        for (CMRListElem* i = root_.next; i != &root_; i = i->next)
            if (i == e)
                return true;
        return false;
    }

    CMRListElem root_;
    int32_t count_ = 0;
    bool threadSafe_;
    CMRListElem stackRoot_;
    int32_t depth_ = 0;
    std::recursive_mutex lock_;
};
