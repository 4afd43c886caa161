// Reference counting and QueryInterface shared by the audio readers: each
// answers IUnknown and IZQBasicAudioReader and deletes itself with its last
// reference.
#pragma once

#include "import/ImportInterfaces.h"
#include "platform/com/RefCounted.h"

class CAudioReaderBase : public RefCounted<IZQBasicAudioReader> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryOneInterface(this, IID_IZQBasicAudioReader, iid, object);
    }
};
