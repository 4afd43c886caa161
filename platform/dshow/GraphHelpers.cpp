/*
 * Keeps one process-wide list of module names with the class ids they hold, and does the pin and
 * filter work on DirectShow graphs. A filter from a module is first checked against that list and
 * then made by class id like any other. Connecting goes through the pin search, which hands out
 * referenced pins that the connecting code drops again. Taking a filter out undoes its connections
 * before the graph lets it go.
 */
#include "platform/dshow/GraphHelpers.h"

#include "platform/com/ClassRegistry.h"
#include "platform/win32/Errors.h"

#include <mutex>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {
std::mutex g_modulesLock;
// Built on first use, so a registration running during static initialisation finds the list ready.
// Callers hold g_modulesLock for as long as they use the reference.
std::vector<std::pair<std::string, CLSID>>& FilterModules()
{
    static std::vector<std::pair<std::string, CLSID>> modules;
    return modules;
}
} // namespace

void RegisterFilterModule(const char* module, REFCLSID clsid)
{
    std::lock_guard lock(g_modulesLock);
    // One entry stands for one module and class pair: a module with three classes takes three
    // entries, and a repeated pair adds nothing.
    for (const auto& [name, id] : FilterModules())
        if (id == clsid && strcasecmp(name.c_str(), module) == 0)
            return;
    FilterModules().emplace_back(module, clsid);
}

bool IsFilterModuleHeld(const char* module)
{
    // GUID_NULL only probes for the name. A known module answers CLASS_E_CLASSNOTAVAILABLE, which
    // still counts as held.
    return module && CheckFilterModuleClass(module, GUID_NULL) != HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
}

HRESULT CheckFilterModuleClass(const char* module, REFCLSID clsid)
{
    if (!module)
        return E_POINTER;
    bool moduleKnown = false, classKnown = false;
    {
        std::lock_guard lock(g_modulesLock);
        for (const auto& [known, id] : FilterModules())
            if (strcasecmp(known.c_str(), module) == 0) {
                moduleKnown = true;
                // Keeps an earlier match, since further entries of the same module carry other
                // class ids.
                classKnown = classKnown || id == clsid;
            }
    }
    if (!moduleKnown)
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    return classKnown ? S_OK : CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT AddFilterFromModule(IGraphBuilder* graph, const char* module, REFCLSID clsid, IBaseFilter** filter,
                            const char* name)
{
    if (!graph || !module || !filter)
        return E_POINTER;
    *filter = nullptr;
    const HRESULT hr = CheckFilterModuleClass(module, clsid);
    return FAILED(hr) ? hr : AddFilterByCLSID(graph, clsid, filter, name);
}

HRESULT GetFilterPin(IBaseFilter* filter, PIN_DIRECTION direction, bool unconnectedOnly, IPin** pin)
{
    if (!filter || !pin)
        return E_POINTER;
    *pin = nullptr;
    for (int i = 0;; ++i) {
        IPin* candidate = nullptr;
        if (filter->GetPin(i, &candidate) != S_OK)
            return E_FAIL;
        PIN_DIRECTION own;
        IPin* peer = nullptr;
        // Success alone marks the pin as connected; the peer's reference is not needed and goes at
        // once.
        const bool connected = SUCCEEDED(candidate->ConnectedTo(&peer));
        SafeRelease(peer);
        if (SUCCEEDED(candidate->QueryDirection(&own)) && own == direction && !(unconnectedOnly && connected)) {
            *pin = candidate;
            // The reference from GetPin passes to the caller; pins that do not fit are released
            // below.
            return S_OK;
        }
        candidate->Release();
    }
}

HRESULT GetUnconnectedOutputPin(IBaseFilter* filter, IPin** pin)
{
    if (!filter || !pin)
        return S_FALSE;
    return SUCCEEDED(GetFilterPin(filter, PINDIR_OUTPUT, true, pin)) ? S_OK : S_FALSE;
}

HRESULT ConnectFilters(IGraphBuilder* graph, IBaseFilter* upstream, IBaseFilter* downstream, const AM_MEDIA_TYPE* type,
                       bool direct)
{
    if (!graph || !upstream || !downstream)
        return E_POINTER;
    IPin* output = nullptr;
    IPin* input = nullptr;
    HRESULT hr = GetFilterPin(upstream, PINDIR_OUTPUT, true, &output);
    if (SUCCEEDED(hr))
        hr = GetFilterPin(downstream, PINDIR_INPUT, true, &input);
    if (SUCCEEDED(hr))
        hr = direct ? graph->ConnectDirect(output, input, type) : graph->Connect(output, input);
    // Input is still null here when upstream had no free output.
    SafeRelease(output);
    SafeRelease(input);
    return hr;
}

HRESULT AddFilterByCLSID(IGraphBuilder* graph, REFCLSID clsid, IBaseFilter** filter, const char* name)
{
    if (!graph || !filter)
        return E_POINTER;
    *filter = nullptr;
    IBaseFilter* made = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(&made));
    if (FAILED(hr))
        return hr;
    // The graph takes its own reference, so the one from creation goes to the caller, or is
    // dropped when adding fails.
    hr = graph->AddFilter(made, name);
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    *filter = made;
    return S_OK;
}

HRESULT DisconnectFilterPins(IGraphBuilder* graph, IBaseFilter* filter)
{
    if (!graph || !filter)
        return E_POINTER;
    // Holds the filter while its connections, which may own references to it, come apart.
    filter->AddRef();
    HRESULT last = S_OK;
    for (int i = 0;; ++i) {
        IPin* pin = nullptr;
        if (filter->GetPin(i, &pin) != S_OK)
            break;
        IPin* peer = nullptr;
        if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
            // Disconnect clears only the pin it is called on, so both ends need it; the peer was
            // fetched first because the link is gone afterwards.
            last = pin->Disconnect();
            if (SUCCEEDED(last))
                last = peer->Disconnect();
            peer->Release();
        }
        pin->Release();
    }
    filter->Release();
    return last;
}

HRESULT RemoveFilterFromGraph(IGraphBuilder* graph, IBaseFilter* filter)
{
    if (!graph || !filter)
        return E_POINTER;
    filter->AddRef();
    // The result is not looked at: removal is tried even when a pin refuses to disconnect.
    DisconnectFilterPins(graph, filter);
    const HRESULT hr = graph->RemoveFilter(filter);
    filter->Release();
    return hr;
}

bool AreFiltersConnected(IBaseFilter* upstream, IBaseFilter* downstream)
{
    if (!upstream || !downstream)
        return false;
    IPin* first = nullptr;
    if (downstream->GetPin(0, &first) != S_OK)
        return false;
    bool connected = false;
    IPin* peer = nullptr;
    if (SUCCEEDED(first->ConnectedTo(&peer)) && peer) {
        PIN_INFO info{};
        if (SUCCEEDED(peer->QueryPinInfo(&info))) {
            connected = info.pFilter == upstream;
            // QueryPinInfo returns the owning filter with a reference.
            SafeRelease(info.pFilter);
        }
        peer->Release();
    }
    first->Release();
    return connected;
}
