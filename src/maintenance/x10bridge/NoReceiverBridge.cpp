// The X10 bridge the program ships: no radio receiver is supported on this
// system, so it reports none and never calls back.
#include "maintenance/X10Bridge.h"

#define TEV_EXPORT extern "C" __attribute__((visibility("default")))

TEV_EXPORT HRESULT X10SetEventCallback(X10EventCallback, void*) { return S_OK; }

TEV_EXPORT HRESULT X10GetReceiverPresent(VARIANT_BOOL* present)
{
    if (!present)
        return E_POINTER;
    *present = VARIANT_FALSE;
    return S_OK;
}
