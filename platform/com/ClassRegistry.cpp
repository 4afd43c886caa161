#include "platform/com/ClassRegistry.h"

#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex lock;
    std::map<CLSID, InProcessClassMaker> makers;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

void CoRegisterInProcessClass(REFCLSID clsid, InProcessClassMaker maker)
{
    Registry& registry = TheRegistry();
    std::lock_guard hold(registry.lock);
    if (maker)
        registry.makers[clsid] = maker;
    else
        registry.makers.erase(clsid);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    InProcessClassMaker maker = nullptr;
    {
        Registry& registry = TheRegistry();
        std::lock_guard hold(registry.lock);
        const auto found = registry.makers.find(clsid);
        if (found != registry.makers.end())
            maker = found->second;
    }
    return maker ? maker(iid, object) : REGDB_E_CLASSNOTREG;
}
