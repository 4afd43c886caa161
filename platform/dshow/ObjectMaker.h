// The maker the class registry calls for a class of this layer: a new
// object, asked for the interface, and the creator's reference let go.
#pragma once

#include "platform/com/Com.h"

template <class T>
HRESULT MakeGraphObject(REFIID iid, void** object)
{
    T* made = new T;
    const HRESULT hr = made->QueryInterface(iid, object);
    made->Release();
    return hr;
}
