// The reference count of objects that delete themselves with their last
// Release: a class derives from RefCounted<I1, I2...> in place of the
// interfaces it implements, and one count serves them all. The count starts
// with the creator's reference unless the class says otherwise.
#pragma once

#include "platform/com/Com.h"

#include <atomic>

template <class... Interfaces>
class RefCounted : public Interfaces... {
public:
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    explicit RefCounted(ULONG references = 1) : m_references(references) {}
    virtual ~RefCounted() = default;

private:
    std::atomic<ULONG> m_references;
};
