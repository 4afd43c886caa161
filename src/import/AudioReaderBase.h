// Reference counting and QueryInterface shared by the audio readers: each
// answers IUnknown and IZQBasicAudioReader and deletes itself with its last
// reference.
#pragma once

#include "import/ImportInterfaces.h"

#include <atomic>

template <class Derived>
class CAudioReaderBase : public IZQBasicAudioReader {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryOneInterface(this, IID_IZQBasicAudioReader, iid, object);
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG n = --m_refs;
        if (n == 0)
            delete static_cast<Derived*>(this);
        return n;
    }

protected:
    CAudioReaderBase() = default;
    ~CAudioReaderBase() = default;

private:
    std::atomic<ULONG> m_refs{1};
};
