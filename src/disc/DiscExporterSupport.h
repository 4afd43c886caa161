// Small pieces the disc encodings share: an interface of the exporter held
// for one scope, the backup of an exporter's complete settings around an
// encoding, the 8-byte settings-host record, and the data sink an exporter
// writes into when the module takes the encoded data itself.
#pragma once

#include "core/InfoException.h"
#include "export/ExportInterfaces.h"

#include <cstdint>
#include <vector>

// Raises the code (with the text, when given) unless the condition holds.
inline void RequireThat(bool condition, HRESULT code, const char* text = nullptr)
{
    if (condition)
        return;
    if (text)
        THROW_INFO_EXCEPTION_TEXT(code, text);
    THROW_INFO_EXCEPTION(code);
}

// An interface asked of an object, released when the holder goes.
template <class T>
class HeldInterface {
public:
    HeldInterface(IUnknown* object, REFIID iid)
    {
        m_result = object ? object->QueryInterface(iid, reinterpret_cast<void**>(&m_interface)) : E_FAIL;
        if (FAILED(m_result))
            m_interface = nullptr;
    }
    ~HeldInterface()
    {
        if (m_interface)
            m_interface->Release();
    }
    HeldInterface(const HeldInterface&) = delete;
    HeldInterface& operator=(const HeldInterface&) = delete;
    T* operator->() const { return m_interface; }
    T* get() const { return m_interface; }
    explicit operator bool() const { return m_interface != nullptr; }
    // The query's code (E_FAIL without an object), or E_POINTER when it
    // answered no interface.
    HRESULT Failure() const { return FAILED(m_result) ? m_result : E_POINTER; }
    // Raises that failure as a CInfoException when there is no interface.
    void Require() const
    {
        if (!m_interface)
            THROW_INFO_EXCEPTION(Failure());
    }

private:
    T* m_interface = nullptr;
    HRESULT m_result = E_FAIL;
};

// An exporter's settings kept as one opaque blob and put back later.
class CExporterSettingsBackup {
public:
    virtual ~CExporterSettingsBackup() = default;
    HRESULT Store(IUnknown* exporter, uint32_t flag);
    // 1 when nothing is stored; with freeAfter the blob goes afterwards.
    HRESULT Restore(IUnknown* exporter, bool freeAfter);
    void Free();
    bool HasBlob() const { return !m_blob.empty(); }

private:
    std::vector<uint8_t> m_blob;
    uint32_t m_flag = 0;
};
CExporterSettingsBackup& ExporterSettingsBackup();

// The record an encoder settings store gets: whether the disc type is a
// standard one, which also decides the anti-flicker filter.
struct SettingsHost {
    uint32_t cbSize;
    uint8_t standardDiscType;
    uint8_t reserved[3];
};
static_assert(sizeof(SettingsHost) == 8);
bool IsStandardDiscType(int discType);
void InitSettingsHost(SettingsHost* record, int discType);
void BuildSettingsHost(SettingsHost* record, uint32_t profile);
// The current disc type's record.
SettingsHost& CurrentSettingsHost();

// The exporter's output handed piece by piece to a function of the module.
inline constexpr IID IID_IZQDataSink = {0x13CAA48D, 0x386E, 0x456D, {0x9A, 0x7F, 0x88, 0xDE, 0xEF, 0x74, 0x2B, 0x51}};
class IZQDataSink : public IUnknown {
public:
    virtual HRESULT PushData(const void* data, uint32_t size, uint32_t reserved) = 0;
};
// Where an exporter takes a data sink (slot 3: the sink or none, 0).
inline constexpr IID IID_IZQDataSinkAttachment = {
    0x6D233173, 0x123A, 0x4D73, {0xA8, 0xEC, 0x83, 0x1A, 0x0B, 0x92, 0x86, 0x68}};
class IZQDataSinkAttachment : public IUnknown {
public:
    virtual HRESULT AttachDataSink(IZQDataSink* sink, uint32_t reserved) = 0;
};

using DataSinkCallback = int (*)(const void* data, uint32_t size, void* user);
class CRarAzuviDataSink final : public IZQDataSink {
public:
    HRESULT Init(DataSinkCallback callback, void* user, int logLevel);
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT PushData(const void* data, uint32_t size, uint32_t reserved) override;
    bool DataReceived() const { return m_dataReceived; }

private:
    bool m_dataReceived = false;
    DataSinkCallback m_callback = nullptr;
    void* m_user = nullptr;
    int m_logLevel = 1;
};
CRarAzuviDataSink& DiscDataSink();
