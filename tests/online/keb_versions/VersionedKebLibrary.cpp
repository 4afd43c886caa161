// A component library that tells another version than the program's own
// component, so the bridge's version check meets a real library. Its
// version comes from the build (KEB_TEST_MAJOR, KEB_TEST_MINOR); it answers
// the info interface as far as loading asks and nothing more.
#include "explorer/album/KebInterfaces.h"

namespace {

class VersionedKeb final : public zqkeb::IZqKEB, public zqkeb::IZqKEBInfo {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == zqkeb::IID_IZqKEBInfo)
            *object = static_cast<zqkeb::IZqKEBInfo*>(this);
        else if (iid == IID_IUnknown)
            *object = static_cast<zqkeb::IZqKEB*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetVersion(zqkeb::KebVersion* version) override
    {
        version->major = KEB_TEST_MAJOR;
        version->minor = KEB_TEST_MINOR;
        version->build = 7;
        version->revision = 3;
        return S_OK;
    }
    HRESULT Run(IUnknown*, int32_t, uint32_t) override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT QueryInfo(IUnknown*, zqkeb::KebComponentInfo*) override { return E_NOTIMPL; }

    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT GetModeRecord(int32_t, const zqkeb::KebModeRecord** record) override
    {
        m_modes.size = sizeof m_modes;
        *record = &m_modes;
        return S_OK;
    }
    HRESULT GetRecord(zqkeb::KebComponentRecord* record) override
    {
        record->size = sizeof *record;
        return S_OK;
    }

private:
    ULONG m_references = 1;
    zqkeb::KebModeRecord m_modes{};
};

} // namespace

extern "C" __attribute__((visibility("default"))) zqkeb::IZqKEB* CreateKEBInstance() { return new VersionedKeb; }
