// What a filter graph holds, for tests that check which filters a
// controller put into it.
#pragma once

#include "platform/dshow/DShow.h"

namespace tev::test {

inline bool GraphHolds(IGraphBuilder* graph, REFCLSID clsid)
{
    for (int i = 0;; ++i) {
        IBaseFilter* filter = nullptr;
        if (graph->GetFilter(i, &filter) != S_OK)
            return false;
        CLSID id{};
        const bool same = SUCCEEDED(filter->GetClassID(&id)) && id == clsid;
        filter->Release();
        if (same)
            return true;
    }
}

} // namespace tev::test
