/*
 * Answers interface queries: the base ids first, then the module's FindInterface; a hit adds one
 * reference, a miss leaves *object null and the count unchanged.
 */
#include "export/VideoExport.h"

HRESULT VideoExport::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZQVideoExport) ? static_cast<IZQVideoExport*>(this)
                                                                                   : FindInterface(iid);
    if (!*object)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

void* VideoExport::FindInterface(REFIID) { return nullptr; }
