// The COM part of an object that lives by other rules than its reference
// count (a dialog its opener deletes): it counts references for its users
// but never deletes itself. It answers IUnknown itself; every other
// interface is asked of the owner interface it holds, and when the owner
// answers the object also takes a reference on itself.
#pragma once

#include "platform/com/Com.h"

#include <atomic>
#include <string>
#include <utility>

template <class Interface>
class CZQUnknown : public Interface {
public:
    explicit CZQUnknown(std::string name, IUnknown* owner = nullptr) : m_name(std::move(name)), m_owner(owner)
    {
        if (m_owner)
            m_owner->AddRef();
    }
    virtual ~CZQUnknown()
    {
        if (m_owner)
            m_owner->Release();
    }
    CZQUnknown(const CZQUnknown&) = delete;
    CZQUnknown& operator=(const CZQUnknown&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        if (!m_owner)
            return E_NOINTERFACE;
        const HRESULT hr = m_owner->QueryInterface(iid, object);
        if (SUCCEEDED(hr))
            AddRef();
        return hr;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override { return m_references > 0 ? --m_references : 0; }

    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    IUnknown* m_owner;
    std::atomic<ULONG> m_references{0};
};
