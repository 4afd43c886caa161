// The root object and its run-time class records: each class that declares
// itself dynamic gets a static CRuntimeClass naming its base, so that
// IsKindOf and the checked down-casts work without compiler RTTI on the
// hierarchy. Header only, in a folder of its own below the class framework
// (platform/mfc), so that the core's exceptions can stand on it.
#pragma once

#include <new>

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)(); // null when the class cannot be created dynamically
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class, or null.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const
    {
        for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
            if (c == base)
                return true;
        return false;
    }
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    bool IsKindOf(const CRuntimeClass* runtimeClass) const
    {
        return runtimeClass && GetRuntimeClass()->IsDerivedFrom(runtimeClass);
    }

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

inline const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), nullptr, nullptr};

#define RUNTIME_CLASS(name) (&name::class##name)

// In the class body. Definitions go to one source file with IMPLEMENT_*.
#define DECLARE_DYNAMIC(name)                                                                                          \
public:                                                                                                                \
    static const CRuntimeClass class##name;                                                                            \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(name)                                                                                        \
    DECLARE_DYNAMIC(name)                                                                                              \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS(name, base, create)                                                                     \
    const CRuntimeClass name::class##name = {#name, static_cast<int>(sizeof(name)), create, RUNTIME_CLASS(base)};      \
    const CRuntimeClass* name::GetRuntimeClass() const { return &name::class##name; }

#define IMPLEMENT_DYNAMIC(name, base) IMPLEMENT_RUNTIMECLASS(name, base, nullptr)

#define IMPLEMENT_DYNCREATE(name, base)                                                                                \
    CObject* name::CreateObject() { return new (std::nothrow) name; }                                                  \
    IMPLEMENT_RUNTIMECLASS(name, base, &name::CreateObject)

// The object as `type*` when it is one (run-time class test), else null.
template <class T>
T* DynamicDowncast(const CRuntimeClass* cls, CObject* object)
{
    return object && object->IsKindOf(cls) ? static_cast<T*>(object) : nullptr;
}
#define DYNAMIC_DOWNCAST(type, object) DynamicDowncast<type>(RUNTIME_CLASS(type), object)
#define STATIC_DOWNCAST(type, object) static_cast<type*>(object)
