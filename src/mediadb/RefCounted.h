// The layer's reference-counted objects: a count changed atomically, and
// deletion at the last release.
#pragma once

#include <atomic>
#include <cstdint>

namespace zqdba {

class IZQDBA {
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

protected:
    // Protected, so holders of an interface pointer can't delete the object and have to call
    // Release.
    virtual ~IZQDBA() = default;
};

template <typename Interface>
class CRefCounted : public Interface {
public:
    int32_t AddRef() override { return ++m_references; }
    int32_t Release() override
    {
        // The count is kept in a local because the member is gone after the delete. The atomic
        // decrement lets just one thread see 0.
        int32_t left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    // Starts at 0: a new object has no owner until the first AddRef.
    std::atomic<int32_t> m_references{0};
};

// Holds one reference while it lives.
template <typename Object>
class CReference {
public:
    CReference() = default;
    explicit CReference(Object* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    CReference(const CReference& other) : CReference(other.m_object) {}
    // The by-value parameter takes its reference before the old one is released, so
    // self-assignment goes from 1 to 2 and back.
    CReference& operator=(CReference other)
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~CReference()
    {
        if (m_object)
            m_object->Release();
    }
    // Adds no reference; the pointer is good only while some reference is held.
    Object* get() const { return m_object; }
    Object* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    Object* m_object = nullptr;
};

} // namespace zqdba
