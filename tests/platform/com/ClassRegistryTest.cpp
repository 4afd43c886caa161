/*
 * Follows a class through the in-process registry: unknown, registered with a maker function,
 * created through CoCreateInstance, and removed again. The failing calls check both the error code
 * and, where it matters, that the output pointer is cleared.
 */
#include "platform/com/ClassRegistry.h"
#include "platform/com/RefCounted.h"

#include <gtest/gtest.h>

namespace {

constexpr CLSID kClass = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

class CThing : public RefCounted<IUnknown> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!IsEqualIID(iid, IID_IUnknown))
            return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IUnknown*>(this);
        return S_OK;
    }
};

// The new object starts with one reference and QueryInterface adds the caller's. Dropping the
// first leaves the caller as sole owner, or destroys the object when the interface was refused.
HRESULT MakeThing(REFIID iid, void** object)
{
    auto* thing = new CThing;
    const HRESULT result = thing->QueryInterface(iid, object);
    thing->Release();
    return result;
}

} // namespace

TEST(ClassRegistry, MakesRegisteredClassesOnly)
{
    // A non-null start value shows that a failed creation writes null.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);

    CoRegisterInProcessClass(kClass, MakeThing);
    ASSERT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 0u);

    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    auto* outer = reinterpret_cast<IUnknown*>(&object);
    EXPECT_EQ(CoCreateInstance(kClass, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);

    // A null maker removes the class from the registry.
    CoRegisterInProcessClass(kClass, nullptr);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
}
