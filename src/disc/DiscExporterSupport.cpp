#include "disc/DiscExporterSupport.h"

#include "disc/DiscTypes.h"

#include "core/InfoException.h"
#include "core/Logger.h"
#include "export/ExportUtilities.h"

#include <cstring>

CExporterSettingsBackup& ExporterSettingsBackup()
{
    static CExporterSettingsBackup backup;
    return backup;
}

void CExporterSettingsBackup::Free()
{
    m_blob.clear();
    m_blob.shrink_to_fit();
    m_flag = 0;
}

HRESULT CExporterSettingsBackup::Store(IUnknown* exporter, uint32_t flag)
{
    try {
        HeldInterface<IZQStatus> status(exporter, IID_IZQStatus);
        status.Require();
        Free();
        uint64_t size = 0;
        if (const HRESULT asked = status->GetStatus(nullptr, &size, 0); FAILED(asked))
            THROW_INFO_EXCEPTION(asked);
        if (size == 0 || size > UINT32_MAX)
            THROW_INFO_EXCEPTION(E_FAIL);
        m_blob.resize(static_cast<size_t>(size));
        if (const HRESULT got = status->GetStatus(m_blob.data(), &size, 0); FAILED(got))
            THROW_INFO_EXCEPTION(got);
        m_flag = flag & 0xFF;
        return S_OK;
    } catch (const CInfoException& e) {
        Free();
        LogPrintf(GetExportLogLevel(), "CExporterSettingsBackup::Store failed!");
        e.Trace(GetExportLogLevel());
        return e.GetResult();
    }
}

HRESULT CExporterSettingsBackup::Restore(IUnknown* exporter, bool freeAfter)
{
    if (m_blob.empty())
        return S_FALSE;
    try {
        HeldInterface<IZQStatus> status(exporter, IID_IZQStatus);
        status.Require();
        if (const HRESULT set = status->SetStatus(m_blob.data(), m_blob.size(), m_flag); FAILED(set))
            THROW_INFO_EXCEPTION(set);
        if (freeAfter)
            Free();
        return S_OK;
    } catch (const CInfoException& e) {
        LogPrintf(GetExportLogLevel(), "CExporterSettingsBackup::Restore failed!");
        e.Trace(GetExportLogLevel());
        return e.GetResult();
    }
}

bool IsStandardDiscType(int discType) { return (discType >= 0 && discType <= 4) || discType == disctype::kNone; }

void InitSettingsHost(SettingsHost* record, int discType)
{
    if (!record)
        return;
    std::memset(record, 0, sizeof *record);
    record->cbSize = sizeof *record;
    record->standardDiscType = IsStandardDiscType(discType) ? 1 : 0;
}

void BuildSettingsHost(SettingsHost* record, uint32_t profile)
{
    InitSettingsHost(record, DiscTypeOfProfile(static_cast<int>(profile & 0xFF)));
}

SettingsHost& CurrentSettingsHost()
{
    static SettingsHost host = [] {
        SettingsHost made{};
        BuildSettingsHost(&made, 0);
        return made;
    }();
    return host;
}

CRarAzuviDataSink& DiscDataSink()
{
    static CRarAzuviDataSink sink;
    return sink;
}

HRESULT CRarAzuviDataSink::Init(DataSinkCallback callback, void* user, int logLevel)
{
    m_callback = callback;
    m_user = user;
    m_logLevel = logLevel;
    return S_OK;
}

HRESULT CRarAzuviDataSink::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IZQDataSink) || IsEqualIID(iid, IID_IUnknown)) {
        *out = static_cast<IZQDataSink*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT CRarAzuviDataSink::PushData(const void* data, uint32_t size, uint32_t)
{
    if (!m_callback)
        return E_FAIL;
    const int rc = m_callback(data, size, m_user);
    if (rc == 0) {
        m_dataReceived = true;
        return S_OK;
    }
    LogPrintf(m_logLevel, "CRarAzuviDataSink::PushData failed (Callback returned with %d)", rc);
    return E_FAIL;
}
