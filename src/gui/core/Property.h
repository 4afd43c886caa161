// Observable properties: a member object that reads and writes a value of
// its owner through the owner's (usually virtual) getter and setter, and
// tells the objects that hold a reference to it when it goes away. Also the
// counted smart pointer that shares bitmaps, fonts and option records.
#pragma once

#include "gui/core/ListenerAccu.h"

#include <cstdint>
#include <functional>
#include <type_traits>

class IPropertyListener {
public:
    virtual ~IPropertyListener() = default;
    virtual void OnPropertyDestroyed() = 0;
};

namespace conceptual {

class PropertyListenerAccu : public CListenerAccu<IPropertyListener> {
protected:
    // Tells every listener, first to last, that the property is going away.
    void NotifyDestroyed()
    {
        if (IsEmpty())
            return;
        Walk([](IPropertyListener* l) {
            l->OnPropertyDestroyed();
            return true;
        });
    }
};

enum PropertyAccess { ReadOnly = 1, ReadWrite = 3 };

// Owner: the owning class; T: the value type; Access: ReadOnly or ReadWrite.
// The owner keeps one `Owner* ` slot that it fills as the last step of its
// constructor; until then Get answers the type's default and Set does nothing.
template <class Owner, class T, int Access = ReadWrite>
class Property : public PropertyListenerAccu {
public:
    using Getter = T (Owner::*)() const;
    using MutableGetter = T (Owner::*)();
    using Setter = void (Owner::*)(T);
    using RefSetter = void (Owner::*)(const T&);

    Property(Owner* const* ownerSlot, Getter getter, Setter setter = nullptr)
        : m_owner(ownerSlot), m_get(Bind(getter)), m_set(Bind(setter))
    {
    }
    Property(Owner* const* ownerSlot, Getter getter, RefSetter setter)
        : m_owner(ownerSlot), m_get(Bind(getter)), m_set(Bind(setter))
    {
    }
    Property(Owner* const* ownerSlot, MutableGetter getter, Setter setter = nullptr)
        : m_owner(ownerSlot), m_get(Bind(getter)), m_set(Bind(setter))
    {
    }
    ~Property() override { NotifyDestroyed(); }
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    T Get() const { return *m_owner ? m_get(*m_owner) : T{}; }
    T Set(T value)
    {
        if constexpr (Access == ReadWrite) {
            if (*m_owner && m_set)
                m_set(*m_owner, value);
        }
        return value;
    }
    operator T() const { return Get(); }
    T operator=(T value) { return Set(value); }

private:
    template <class F>
    static std::function<T(Owner*)> Bind(F getter)
    {
        return [getter](Owner* o) { return (o->*getter)(); };
    }
    template <class S>
    static std::function<void(Owner*, T)> BindSetter(S setter)
    {
        if (!setter)
            return {};
        return [setter](Owner* o, T v) { (o->*setter)(v); };
    }
    static std::function<void(Owner*, T)> Bind(Setter setter) { return BindSetter(setter); }
    static std::function<void(Owner*, T)> Bind(RefSetter setter) { return BindSetter(setter); }

    Owner* const* m_owner;
    std::function<T(Owner*)> m_get;
    std::function<void(Owner*, T)> m_set;
};

} // namespace conceptual

template <class T>
struct Deleter {
    void operator()(T* object) const { delete object; }
};

// A shared pointer with a separate plain count (one thread at a time).
// GCC cannot see that a count reaching 0 is never read again by another
// copy, and warns about each inlined release: the pragma keeps it quiet.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
template <class T, class D = Deleter<T>>
class SmartPointer {
public:
    SmartPointer() = default;
    explicit SmartPointer(T* object) : m_object(object), m_count(object ? new int32_t(1) : nullptr) {}
    SmartPointer(const SmartPointer& other) { CopyFrom(other); }
    SmartPointer& operator=(const SmartPointer& other) { return Assign(other); }
    ~SmartPointer() { Release(); }

    // Holds the object without counting it yet: the first copy makes the
    // count that both then share.
    static SmartPointer Uncounted(T* object)
    {
        SmartPointer p;
        p.m_object = object;
        return p;
    }

    void CopyFrom(const SmartPointer& other)
    {
        if (other.m_object && !other.m_count)
            other.m_count = new int32_t(1);
        m_object = other.m_object;
        m_count = other.m_count;
        if (m_count)
            ++*m_count;
    }
    // Takes the other's object before letting go of ours, so assigning a
    // pointer to itself (or to a copy of itself) never deletes the object.
    SmartPointer& Assign(const SmartPointer& other)
    {
        if (this == &other)
            return *this;
        if (other.m_object && !other.m_count)
            other.m_count = new int32_t(1);
        T* object = other.m_object;
        int32_t* count = other.m_count;
        if (count)
            ++*count;
        Release();
        m_object = object;
        m_count = count;
        return *this;
    }
    void Release()
    {
        if (m_count && --*m_count == 0) {
            D()(m_object);
            delete m_count;
        }
        m_object = nullptr;
        m_count = nullptr;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    int32_t GetCount() const { return m_count ? *m_count : 0; }
    bool operator==(const SmartPointer& other) const { return m_object == other.m_object; }

private:
    T* m_object = nullptr;
    mutable int32_t* m_count = nullptr;
};
#pragma GCC diagnostic pop
