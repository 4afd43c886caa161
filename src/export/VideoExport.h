// The base of the export modules compiled into the program: the reference
// count of IZQVideoExport and the interface table a module answers.
#pragma once

#include "export/ExportInterfaces.h"
#include "platform/com/RefCounted.h"
#include "platform/win32/Errors.h"

#include <cstring>

class VideoExport : public RefCounted<IZQVideoExport> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;

protected:
    VideoExport() = default;
    // The module's further interfaces (null when it has none of that id).
    virtual void* FindInterface(REFIID iid);
};

// GetStatus of a module whose state is one record: its size for a null
// buffer, else the record copied into a buffer of exactly that size.
template <class Settings>
HRESULT CopyStatusBlob(const Settings& settings, void* buffer, uint64_t* size)
{
    if (!buffer) {
        *size = sizeof settings;
        return S_OK;
    }
    if (*size != sizeof settings)
        return E_INVALIDARG;
    std::memcpy(buffer, &settings, sizeof settings);
    return S_OK;
}

// The IUnknown of a module's further interfaces: all share the module's count.
#define TEV_FORWARD_IUNKNOWN_TO(Base)                                                                                  \
    HRESULT QueryInterface(REFIID iid, void** object) override { return Base::QueryInterface(iid, object); }           \
    ULONG AddRef() override { return Base::AddRef(); }                                                                 \
    ULONG Release() override { return Base::Release(); }
